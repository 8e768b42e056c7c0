#pragma once

#include <QImage>
#include <QList>
#include <QMetaType>
#include <QRectF>
#include <QSizeF>
#include <QString>

struct fz_context;
struct fz_document;
struct fz_outline;

// One search hit: the page, the box around the hit in page points, and a context snippet.
struct SearchResult
{
    int page = 0;
    QRectF rect;
    QString text;
};
Q_DECLARE_METATYPE(SearchResult)

// One table-of-contents entry with its sub-entries; page is 0-based.
struct TocEntry
{
    QString title;
    int page = 0;
    QList<TocEntry> children;
};

// The program's handle on one open MuPDF document; borrows the window's context.
class MuPdfDocument
{
public:
    MuPdfDocument(fz_context *ctx, const QString &path);
    ~MuPdfDocument();

    MuPdfDocument(const MuPdfDocument &) = delete;
    MuPdfDocument &operator=(const MuPdfDocument &) = delete;

    bool load();
    QString filePath() const;
    int pageCount() const;
    int currentPage() const;
    void nextPage();
    void previousPage();
    void setCurrentPage(int page);

    // The largest page image renderCurrentPage makes, in bytes of RGB pixels; a larger one is refused.
    static constexpr qint64 maxPageImageBytes = qint64(512) * 1024 * 1024;

    QSizeF pageSize(int page) const;
    // Drawn at zoom x pixelRatio device pixels per point, and tagged with that ratio, so that a screen of that
    // ratio shows it pixel for pixel at the size of the zoom alone.
    QImage renderCurrentPage(double zoom, bool invert, double pixelRatio = 1.0) const;
    // The zoom to draw the page at for the zoom chosen: that zoom, or the largest below it at which the page
    // image, drawn at pixelRatio, stays within maxPageImageBytes. Worked out from the page's bounds alone, so
    // every render of the page at one chosen zoom and ratio gives the same.
    double zoomWithinLimit(int page, double zoom, double pixelRatio = 1.0) const;
    // Boxes of every character of the page, in zoomed pixels, in structured-text order.
    QList<QRectF> charRects(int page, double zoom) const;
    // The text of the characters first to last (indices into charRects) of the current page, joined as
    // MuPDF's selection copy joins them: a line feed at each line end the run passes.
    QString selectedText(int first, int last) const;
    QList<TocEntry> tableOfContents() const;
    QList<SearchResult> search(const QString &query) const;

private:
    static void convertOutline(fz_context *ctx, fz_document *doc, fz_outline *first, QList<TocEntry> &out);

    fz_context *ctx;
    fz_document *doc;
    QString path;
    int pageIndex;
    int numPages;
};
