#pragma once

#include <QRectF>

// MuPDF gives a ligature's first letter the glyph's box and each further letter an empty box on the
// glyph's far edge (zero width, or zero height in upright text): such a letter lies within the glyph.
// A little slack, since a box's far edge is its origin plus its width, rounded.
inline bool liesWithinGlyph(const QRectF &box, const QRectF &glyph)
{
    constexpr double slack = 1e-3;
    return box.left() >= glyph.left() - slack && box.right() <= glyph.right() + slack
        && box.top() >= glyph.top() - slack && box.bottom() <= glyph.bottom() + slack;
}
