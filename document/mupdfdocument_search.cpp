#include "mupdfdocument.h"

#include "glyphbox.h"

#include <QStringBuilder>

#include <mupdf/fitz.h>

namespace {

// The page text keeps one 16-bit unit per character box, so a hit's position in the text is also
// the index of its first box. A character beyond U+FFFF (and a lone surrogate code, which could
// pair with its neighbour) would need two units or none, so it enters the text as U+FFFD, the
// replacement character: it keeps its box and its place, and only a query containing U+FFFD
// matches it.
QChar textUnit(int c)
{
    if (c < 0 || c > 0xFFFF || QChar::isSurrogate(static_cast<char32_t>(c)))
        return QChar(QChar::ReplacementCharacter);
    return QChar(static_cast<char16_t>(c));
}

// Fills the page text and its boxes through raw pointers: every search builds the text of every
// page, and a library call per appended character costs as much as the matching.
class PageTextWriter
{
public:
    PageTextWriter(QString &text, QList<fz_rect> &boxes)
        : text(text)
        , boxes(boxes)
    { }
    ~PageTextWriter()
    {
        text.truncate(length);
        boxes.resize(length);
    }

    void put(QChar unit, const fz_rect &box)
    {
        if (length == text.size()) {
            const qsizetype grown = qMax<qsizetype>(1024, length * 2);
            text.resize(grown);
            boxes.resize(grown);
            textData = text.data();
            boxData = boxes.data();
        }
        textData[length] = unit;
        boxData[length] = box;
        ++length;
    }

private:
    QString &text;
    QList<fz_rect> &boxes;
    QChar *textData = nullptr;
    fz_rect *boxData = nullptr;
    qsizetype length = 0;
};

void buildPageText(fz_stext_page *stext, QString &text, QList<fz_rect> &boxes)
{
    text.truncate(0);
    boxes.resize(0);
    PageTextWriter writer(text, boxes);
    for (fz_stext_block *block = stext->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line *line = block->u.t.first_line; line; line = line->next) {
            // a ligature's further letters are found and highlighted with the glyph, as they are
            // selected with it; a letter with no advance outside every glyph keeps its own box
            const fz_stext_char *glyph = nullptr;
            for (fz_stext_char *ch = line->first_char; ch; ch = ch->next) {
                const fz_stext_char *boxed = ch;
                if (!hasNoAdvance(ch->quad))
                    glyph = ch;
                else if (glyph && liesWithinGlyph(glyphQuad(ch->quad), glyphQuad(glyph->quad)))
                    boxed = glyph;
                writer.put(textUnit(ch->c), fz_rect_from_quad(boxed->quad));
            }
            writer.put(QLatin1Char(' '), fz_empty_rect);
        }
    }
}

void collectHits(
    int page, const QString &needle, const QString &text, const QList<fz_rect> &boxes, QList<SearchResult> &results)
{
    const qsizetype length = needle.size();
    qsizetype pos = text.indexOf(needle, 0, Qt::CaseInsensitive);
    while (pos >= 0) {
        const qsizetype end = pos + length;
        fz_rect rect = fz_empty_rect;
        for (qsizetype k = pos; k < end; ++k) {
            const fz_rect &box = boxes.at(k);
            if (fz_is_empty_rect(box))
                continue;
            rect = fz_is_empty_rect(rect) ? box : fz_union_rect(rect, box);
        }
        if (!fz_is_empty_rect(rect)) {
            const qsizetype from = qMax<qsizetype>(pos - 20, 0);
            const qsizetype to = qMin<qsizetype>(end + 20, text.size());
            QString context = text.mid(from, to - from);
            context.replace(QLatin1Char('\n'), QLatin1Char(' '));
            context = std::move(context).simplified();
            SearchResult hit;
            hit.page = page;
            const float width = rect.x1 - rect.x0;
            const float height = rect.y1 - rect.y0;
            hit.rect = QRectF(rect.x0, rect.y0, width, height);
            hit.text = QStringView(u"...") % context % QStringView(u"...");
            results.append(std::move(hit));
        }
        pos = text.indexOf(needle, end, Qt::CaseInsensitive);
    }
}

} // namespace

QList<SearchResult> MuPdfDocument::search(const QString &query) const
{
    QList<SearchResult> results;
    if (!doc || query.isEmpty())
        return results;
    const QString needle = query.simplified();
    if (needle.isEmpty())
        return results;

    // reused from page to page for their capacity only; nothing carries over
    QString text;
    QList<fz_rect> boxes;
    for (int p = 0; p < numPages; ++p) {
        fz_page *page = nullptr;
        fz_stext_page *stext = nullptr;
        fz_var(page);
        fz_var(stext);
        fz_try(ctx)
        {
            page = fz_load_page(ctx, doc, p);
            stext = fz_new_stext_page_from_page(ctx, page, nullptr);
        }
        fz_catch(ctx)
        {
            // a page that cannot be read has no hits; the search goes on with the next one
        }

        // the walk and the matching call nothing that can throw, so they stay outside the try
        if (stext) {
            buildPageText(stext, text, boxes);
            collectHits(p, needle, text, boxes, results);
        }

        if (stext)
            fz_drop_stext_page(ctx, stext);
        if (page)
            fz_drop_page(ctx, page);
    }
    return results;
}
