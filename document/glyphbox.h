#pragma once

#include <QLineF>
#include <QPointF>
#include <QRectF>

// A character's quadrilateral, with MuPDF's names for its corners: upper and lower along the glyph's own
// up direction, left and right along its line.
struct GlyphQuad
{
    QPointF ul, ur, ll, lr;
};

// An axis-aligned box as a quad: the page view has only the boxes of charRects.
inline GlyphQuad glyphQuad(const QRectF &box)
{
    return {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()};
}

// From MuPDF's fz_quad, taken as a template so that this header needs no MuPDF.
template<typename Quad> GlyphQuad glyphQuad(const Quad &quad)
{
    return {QPointF(quad.ul.x, quad.ul.y), QPointF(quad.ur.x, quad.ur.y), QPointF(quad.ll.x, quad.ll.y),
        QPointF(quad.lr.x, quad.lr.y)};
}

// MuPDF gives a ligature's first letter the glyph's quad and each further letter a quad with no advance,
// whose top edge and bottom edge are each a single point on the glyph's far edge. For fz_quad, as above.
template<typename Quad> bool hasNoAdvance(const Quad &quad)
{
    return quad.ul.x == quad.ur.x && quad.ul.y == quad.ur.y && quad.ll.x == quad.lr.x && quad.ll.y == quad.lr.y;
}

// Whether every corner of the letter lies inside the glyph's quad, as a ligature's further letter does at
// any slant or angle; around a turned glyph, a box would also hold the edges of its neighbours. A little
// slack, since a far edge is an origin plus an advance, rounded.
inline bool liesWithinGlyph(const GlyphQuad &letter, const GlyphQuad &glyph)
{
    constexpr double slack = 1e-3;
    const QPointF corners[] = {glyph.ul, glyph.ur, glyph.lr, glyph.ll};
    // the signed area tells on which side of each edge the inside lies
    double area = 0;
    for (int i = 0; i < 4; ++i) {
        const QPointF &a = corners[i];
        const QPointF &b = corners[(i + 1) % 4];
        area += a.x() * b.y() - b.x() * a.y();
    }
    if (area == 0)
        return false;
    const double inside = area > 0 ? 1.0 : -1.0;
    for (int i = 0; i < 4; ++i) {
        const QPointF &a = corners[i];
        const QPointF &b = corners[(i + 1) % 4];
        const double length = QLineF(a, b).length();
        if (length == 0)
            continue;
        for (const QPointF &p : {letter.ul, letter.ur, letter.ll, letter.lr}) {
            const double cross = (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
            if (inside * cross / length < -slack)
                return false;
        }
    }
    return true;
}
