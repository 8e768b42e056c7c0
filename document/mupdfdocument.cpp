#include "mupdfdocument.h"

#include <QDebug>
#include <QtGlobal>

#include <limits>

#include <mupdf/fitz.h>

MuPdfDocument::MuPdfDocument(fz_context *ctx, const QString &path)
    : ctx(ctx)
    , doc(nullptr)
    , path(path)
    , pageIndex(0)
    , numPages(0)
{ }

MuPdfDocument::~MuPdfDocument()
{
    if (doc)
        fz_drop_document(ctx, doc);
}

bool MuPdfDocument::load()
{
    if (!ctx || path.isEmpty())
        return false;

    // built before the try: an error jumps over destructors
    const QByteArray utf8 = path.toUtf8();
    bool ok = false;
    fz_var(ok);
    fz_try(ctx)
    {
        doc = fz_open_document(ctx, utf8.constData());
        // there is no password prompt: what the empty password does not open cannot be read, and would
        // otherwise show as blank pages
        if (fz_needs_password(ctx, doc) && !fz_authenticate_password(ctx, doc, ""))
            fz_throw(ctx, FZ_ERROR_GENERIC, "the document needs a password");
        numPages = fz_count_pages(ctx, doc);
        ok = true;
    }
    fz_catch(ctx)
    {
        qWarning().noquote() << "Failed to load document:" << fz_caught_message(ctx);
    }
    return ok;
}

QString MuPdfDocument::filePath() const
{
    return path;
}

int MuPdfDocument::pageCount() const
{
    return numPages;
}

int MuPdfDocument::currentPage() const
{
    return pageIndex;
}

void MuPdfDocument::nextPage()
{
    if (pageIndex < numPages - 1)
        ++pageIndex;
}

void MuPdfDocument::previousPage()
{
    if (pageIndex > 0)
        --pageIndex;
}

void MuPdfDocument::setCurrentPage(int page)
{
    if (page >= 0 && page < numPages)
        pageIndex = page;
}

namespace {

// The bounds of a page, or false with MuPDF's message in `error` when one is given.
bool boundPage(fz_context *ctx, fz_document *doc, int page, fz_rect *bounds, QString *error)
{
    fz_page *pg = nullptr;
    bool bounded = false;
    fz_var(pg);
    fz_var(bounded);
    fz_try(ctx)
    {
        pg = fz_load_page(ctx, doc, page);
        *bounds = fz_bound_page(ctx, pg);
        bounded = true;
    }
    fz_catch(ctx)
    {
        if (error)
            *error = QString::fromUtf8(fz_caught_message(ctx));
    }
    fz_drop_page(ctx, pg);
    return bounded;
}

// The pixel bounds of the pixmap that fz_new_pixmap_from_page makes of a page so bounded at zoom z.
fz_irect pixmapBox(const fz_rect &bounds, float z)
{
    return fz_round_rect(fz_transform_rect(bounds, fz_scale(z, z)));
}

qint64 rgbBytes(const fz_irect &box)
{
    // fz_round_rect keeps the corners within +-2^24, so each side fits an int and their product a qint64
    return (qint64(box.x1) - box.x0) * (qint64(box.y1) - box.y0) * 3;
}

} // namespace

QSizeF MuPdfDocument::pageSize(int page) const
{
    if (!doc || page < 0 || page >= numPages)
        return QSizeF();

    fz_rect bounds;
    QString error;
    if (!boundPage(ctx, doc, page, &bounds, &error)) {
        qWarning().noquote() << "Failed to get page bounds:" << error;
        return QSizeF();
    }
    return QSizeF(bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
}

double MuPdfDocument::zoomWithinLimit(int page, double zoom, double pixelRatio) const
{
    float high = static_cast<float>(zoom * pixelRatio);
    if (!doc || page < 0 || page >= numPages || !(high > 0) || !(pixelRatio > 0))
        return zoom;

    // no word on a failure here: the render that follows meets the same page and reports it
    fz_rect bounds;
    if (!boundPage(ctx, doc, page, &bounds, nullptr) || rgbBytes(pixmapBox(bounds, high)) <= maxPageImageBytes)
        return zoom;

    // halving between a scale that fits and one that does not, in the float that the page is drawn at,
    // until no float lies between them
    high = qMin(high, std::numeric_limits<float>::max());
    float low = 0;
    for (;;) {
        const float middle = low + (high - low) / 2;
        if (!(middle > low && middle < high))
            break;
        if (rgbBytes(pixmapBox(bounds, middle)) <= maxPageImageBytes)
            low = middle;
        else
            high = middle;
    }
    // the quotient times the ratio, narrowed to float, is that scale again: the render meets the same pixels
    return low / pixelRatio;
}

QImage MuPdfDocument::renderCurrentPage(double zoom, bool invert, double pixelRatio) const
{
    if (!doc || pageIndex < 0 || pageIndex >= numPages)
        return QImage();

    const float z = static_cast<float>(zoom * pixelRatio);
    const fz_matrix ctm = fz_scale(z, z);
    fz_page *pg = nullptr;
    fz_irect box = fz_empty_irect;
    bool bounded = false;
    fz_var(pg);
    fz_var(bounded);
    fz_try(ctx)
    {
        pg = fz_load_page(ctx, doc, pageIndex);
        // checked before anything is allocated: a zoom or page far too large would otherwise try to take
        // gigabytes at once
        box = pixmapBox(fz_bound_page(ctx, pg), z);
        if (rgbBytes(box) > maxPageImageBytes)
            fz_throw(ctx, FZ_ERROR_GENERIC, "a page image of %d x %d pixels is over the limit of %d MiB",
                box.x1 - box.x0, box.y1 - box.y0, static_cast<int>(maxPageImageBytes >> 20));
        bounded = true;
    }
    fz_catch(ctx)
    {
        qWarning().noquote() << "Error rendering page" << pageIndex << ":" << fz_caught_message(ctx);
    }

    // MuPDF draws straight into the image's own lines, so the pixels are never copied: a screen of ratio 2
    // shows four times as many on every page turn. The image is made between the two steps, since no C++
    // object may be made inside a try.
    QImage image;
    // a box that never got its page is the empty one, whose corners lie at the ends of int
    const int width = bounded ? box.x1 - box.x0 : 0;
    const int height = bounded ? box.y1 - box.y0 : 0;
    if (width > 0 && height > 0) {
        image = QImage(width, height, QImage::Format_RGB888);
        if (image.isNull())
            qWarning().noquote()
                << "Error rendering page" << pageIndex << ":"
                << QStringLiteral("no memory for a page image of %1 x %2 pixels").arg(width).arg(height);
    }
    if (!image.isNull()) {
        unsigned char *samples = image.bits();
        const int stride = static_cast<int>(image.bytesPerLine());
        fz_pixmap *pix = nullptr;
        fz_device *dev = nullptr;
        bool rendered = false;
        fz_var(pix);
        fz_var(dev);
        fz_var(rendered);
        fz_try(ctx)
        {
            pix = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), width, height, nullptr, 0, stride, samples);
            pix->x = box.x0;
            pix->y = box.y0;
            // as MuPDF makes a page's pixmap: opaque white paper, then the contents, annotations and widgets
            fz_clear_pixmap_with_value(ctx, pix, 0xff);
            dev = fz_new_draw_device(ctx, fz_identity, pix);
            fz_run_page(ctx, pg, dev, ctm, nullptr);
            fz_close_device(ctx, dev);
            if (invert) {
                // a failed inversion costs only the inversion: the page is still delivered
                fz_try(ctx)
                {
                    fz_invert_pixmap(ctx, pix);
                }
                fz_catch(ctx)
                {
                    qWarning().noquote() << "Failed to invert pixmap colors";
                }
            }
            rendered = true;
        }
        fz_catch(ctx)
        {
            qWarning().noquote() << "Error rendering page" << pageIndex << ":" << fz_caught_message(ctx);
        }
        fz_drop_device(ctx, dev);
        // the pixmap only borrows the image's lines
        fz_drop_pixmap(ctx, pix);
        if (rendered)
            image.setDevicePixelRatio(pixelRatio);
        else
            image = QImage();
    }
    fz_drop_page(ctx, pg);
    return image;
}
