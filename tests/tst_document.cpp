/*
 * Tests MuPdfDocument against small PDFs that PdfBuilder writes into a temporary directory.
 * initTestCase creates one MuPDF context with its document handlers registered, and most tests
 * construct a document on it. Those tests call load() before asking for pages, sizes, renders or
 * search hits. WarningLog captures Qt warnings while it lives, so tests can require that failures
 * warn exactly once with a known prefix and that valid calls stay silent. One test builds its own
 * context around a counting allocator to see how much memory a refused render asked for.
 */
#include "mupdfdocument.h"
#include "pdfbuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <mupdf/fitz.h>

#include <cstdlib>
#include <memory>

// Collects the program's debug warnings while it lives, so a test can check exactly what was said.
class WarningLog
{
public:
    WarningLog()
    {
        // The list is cleared first, so messages collected under an earlier log never count
        // against this one.
        messages().clear();
        // The handler being replaced is kept so the destructor can put it back.
        previous = qInstallMessageHandler(&WarningLog::handle);
    }
    // Only the handler is restored; the messages stay in the static list until the next log is
    // created, so they can still be read after this object is gone.
    ~WarningLog() { qInstallMessageHandler(previous); }

    // The list is a function-local static because handle() is a plain static function pointer with
    // no object to reach. log.messages() on any instance therefore reads this same shared list.
    static QStringList &messages()
    {
        static QStringList list;
        return list;
    }

private:
    // Debug, info, critical and fatal messages are dropped without reaching the previous handler;
    // only warnings are recorded.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            messages().append(message);
    }

    // Handler returned by qInstallMessageHandler at construction, reinstalled on destruction.
    QtMessageHandler previous;
};

class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void opensTextPdf();
    void emptyPathFailsSilently();
    void notADocumentFailsWithOneWarning_data();
    void notADocumentFailsWithOneWarning();
    void ownerPasswordOnlyOpens();
    void zeroPageDocument();
    void pageRange_data();
    void pageRange();
    void pagingStopsAtTheEnds();
    void pageSizeAndRenderSize_data();
    void pageSizeAndRenderSize();
    void outOfRangePageSizeIsSilent();
    void oddWidthHonoursStride();
    void blankPageWhiteAndInverted_data();
    void blankPageWhiteAndInverted();
    void brokenPageWarnsAndYieldsEmpty();
    void pixmapTooLargeWarnsAndYieldsNull();
    void pageImageOverTheLimitIsNeverAllocated_data();
    void pageImageOverTheLimitIsNeverAllocated();
    void imageOutlivesDocument();
    void pathIsKeptAsGiven();

private:
    QString writePdf(const PdfBuilder &pdf, const QString &name);
    static bool isUniform(const QImage &image, uchar value);

    // Shared by every test except the allocator test, which makes its own context; documents built
    // on it must be gone before cleanupTestCase drops it.
    fz_context *ctx = nullptr;
    // Holds every file the tests write. Names repeat across data rows, so each row overwrites the
    // previous row's file.
    QTemporaryDir dir;
};

void TestDocument::initTestCase()
{
    // A failing QVERIFY here aborts the whole test case, since nothing below can run without a
    // directory or a context.
    QVERIFY(dir.isValid());
    ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    QVERIFY(ctx);
    // MuPDF opens a file only through a registered handler; without this call every load would
    // fail.
    fz_register_document_handlers(ctx);
}

void TestDocument::cleanupTestCase()
{
    fz_drop_context(ctx);
}

QString TestDocument::writePdf(const PdfBuilder &pdf, const QString &name)
{
    const QString path = dir.filePath(name);
    // An empty string signals a failed write, so callers can QVERIFY on the result before using it
    // as a path.
    if (!pdf.write(path))
        return QString();
    return path;
}

bool TestDocument::isUniform(const QImage &image, uchar value)
{
    // Only width × 3 bytes of each line are checked, which are the RGB888 pixels. Qt pads each
    // scan line to a multiple of 4 bytes: at width 101 a line uses 303 bytes but holds 304, and
    // the spare byte is never compared. The helper therefore only makes sense for
    // three-byte-per-pixel images.
    const int bytes = image.width() * 3;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < bytes; ++x) {
            if (line[x] != value)
                return false;
        }
    }
    return true;
}

void TestDocument::opensTextPdf()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Hello")});
    pdf.addTextPage({QStringLiteral("World")});
    const QString path = writePdf(pdf, QStringLiteral("a.pdf"));
    QVERIFY(!path.isEmpty());

    WarningLog log;
    MuPdfDocument doc(ctx, path);
    // Construction alone reads nothing: the count stays 0 until load() has run.
    QCOMPARE(doc.pageCount(), 0);
    QVERIFY(doc.load());
    QCOMPARE(doc.pageCount(), 2);
    QCOMPARE(doc.currentPage(), 0);
    QCOMPARE(doc.filePath(), path);
    QVERIFY(log.messages().isEmpty());
}

void TestDocument::emptyPathFailsSilently()
{
    WarningLog log;
    // An empty path fails without any warning, unlike an unreadable file, which warns once.
    MuPdfDocument doc(ctx, QString());
    QVERIFY(!doc.load());
    QCOMPARE(doc.pageCount(), 0);
    QVERIFY(log.messages().isEmpty());

    // without a context nothing is tried either
    MuPdfDocument noContext(nullptr, dir.filePath(QStringLiteral("a.pdf")));
    QVERIFY(!noContext.load());
    QVERIFY(log.messages().isEmpty());
}

void TestDocument::notADocumentFailsWithOneWarning_data()
{
    // create false means nothing is written. The path is either missing or, for the row ending in
    // a slash, becomes a directory.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("create");

    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Some text that is long enough to be cut in half")});
    // A whole valid PDF; the truncated row keeps only its first 40 bytes.
    const QByteArray whole = pdf.build();

    QTest::newRow("missing file") << QStringLiteral("missing.pdf") << QByteArray() << false;
    QTest::newRow("directory") << QStringLiteral("folder.pdf/") << QByteArray() << false;
    QTest::newRow("zero bytes") << QStringLiteral("empty.pdf") << QByteArray() << true;
    QTest::newRow("text named .pdf") << QStringLiteral("text.pdf")
                                     << QByteArray("This is a plain text file.\nIt is not a PDF.\n") << true;
    QTest::newRow("truncated after the header") << QStringLiteral("truncated.pdf") << whole.left(40) << true;
    QTest::newRow("unknown format") << QStringLiteral("data.xyz") << QByteArray("\x01\x02\x03\x04 binary", 11) << true;

    // a whole PDF that only a password opens: without one it would show as blank pages
    PdfBuilder locked;
    locked.addTextPage({QStringLiteral("Behind a password")});
    locked.setEncryption("secret", "owner");
    QTest::newRow("needs a password") << QStringLiteral("locked.pdf") << locked.build() << true;
}

void TestDocument::notADocumentFailsWithOneWarning()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, create);

    QString path = dir.filePath(name);
    // The trailing slash marks the directory row. It is removed, and a folder of that name is
    // created so the path names a directory rather than a file.
    if (name.endsWith(QLatin1Char('/'))) {
        path.chop(1);
        QVERIFY(QDir().mkpath(path));
    }
    if (create) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(content), content.size());
    }

    // The log starts after the file is prepared, so only messages from load() and the calls below
    // are counted.
    WarningLog log;
    MuPdfDocument doc(ctx, path);
    QVERIFY(!doc.load());
    QCOMPARE(doc.pageCount(), 0);
    QCOMPARE(log.messages().size(), 1);
    QVERIFY2(log.messages().first().startsWith(QStringLiteral("Failed to load document: ")),
        qPrintable(log.messages().first()));
    // the rest of the object stays usable and empty
    QVERIFY(doc.renderCurrentPage(1.0, false).isNull());
    // Neither call may add a warning of its own: the count must still be the single one from
    // load().
    QVERIFY(!doc.pageSize(0).isValid());
    QCOMPARE(log.messages().size(), 1);
}

void TestDocument::ownerPasswordOnlyOpens()
{
    // the empty user password opens it: the file is encrypted all the same, so its text is read only
    // when the document really was decrypted
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Printing is restricted")});
    // An empty user password with an owner password set, so opening needs no password while the
    // content stays encrypted.
    pdf.setEncryption(QByteArray(), "owner");
    const QString path = writePdf(pdf, QStringLiteral("owner-only.pdf"));
    QVERIFY(!path.isEmpty());

    WarningLog log;
    MuPdfDocument doc(ctx, path);
    QVERIFY(doc.load());
    QCOMPARE(doc.pageCount(), 1);
    // The word is found on page 0, and the render contains non-white bytes. Both require the
    // encrypted text to have been read.
    const QList<SearchResult> hits = doc.search(QStringLiteral("restricted"));
    QCOMPARE(hits.size(), 1);
    QCOMPARE(hits.first().page, 0);
    const QImage image = doc.renderCurrentPage(1.0, false);
    QVERIFY(!image.isNull());
    QVERIFY(!isUniform(image, 255));
    QVERIFY(log.messages().isEmpty());
}

void TestDocument::zeroPageDocument()
{
    PdfBuilder pdf;
    // A builder with no pages still writes a file that loads, giving a document with a count of 0.
    const QString path = writePdf(pdf, QStringLiteral("zero.pdf"));
    QVERIFY(!path.isEmpty());

    WarningLog log;
    MuPdfDocument doc(ctx, path);
    QVERIFY(doc.load());
    QCOMPARE(doc.pageCount(), 0);
    QCOMPARE(doc.currentPage(), 0);
    // With no pages, next, previous and setCurrentPage(0) all leave the index at 0.
    doc.nextPage();
    QCOMPARE(doc.currentPage(), 0);
    doc.previousPage();
    QCOMPARE(doc.currentPage(), 0);
    doc.setCurrentPage(0);
    QCOMPARE(doc.currentPage(), 0);
    const QSizeF size = doc.pageSize(0);
    QVERIFY(!size.isValid());
    // QSizeF() is (-1, -1), which is invalid; returning this value, not a zero size, is the rule
    // being checked.
    QCOMPARE(size, QSizeF());
    QVERIFY(doc.renderCurrentPage(1.0, false).isNull());
    QVERIFY(doc.renderCurrentPage(1.0, true).isNull());
    // An empty document is not an error: neither render path nor pageSize warns.
    QVERIFY(log.messages().isEmpty());
}

void TestDocument::pageRange_data()
{
    // expected 1 means the request was ignored and the page set before it kept. Row "page count"
    // asks for index 3, one past the last of 0..2.
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("expected");

    // the document has three pages and starts on page 1
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("last") << 2 << 2;
    QTest::newRow("negative") << -1 << 1;
    QTest::newRow("page count") << 3 << 1;
    QTest::newRow("far beyond") << 1000 << 1;
    QTest::newRow("minimum int") << std::numeric_limits<int>::min() << 1;
}

void TestDocument::pageRange()
{
    QFETCH(int, request);
    QFETCH(int, expected);

    PdfBuilder pdf;
    for (int i = 0; i < 3; ++i)
        pdf.addTextPage({QStringLiteral("Page %1").arg(i + 1)});
    const QString path = writePdf(pdf, QStringLiteral("three.pdf"));
    MuPdfDocument doc(ctx, path);
    QVERIFY(doc.load());
    // Starting on page 1 tells an ignored request apart from a clamp: a clamp would give 0 for low
    // requests or 2 for high ones.
    doc.setCurrentPage(1);
    QCOMPARE(doc.currentPage(), 1);

    // Created after load, so only setCurrentPage and the render are counted.
    WarningLog log;
    doc.setCurrentPage(request);
    QCOMPARE(doc.currentPage(), expected);
    QVERIFY(!doc.renderCurrentPage(0.5, false).isNull());
    QVERIFY(log.messages().isEmpty());
}

void TestDocument::pagingStopsAtTheEnds()
{
    PdfBuilder pdf;
    for (int i = 0; i < 3; ++i)
        pdf.addTextPage({QStringLiteral("Page %1").arg(i + 1)});
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("paging.pdf")));
    QVERIFY(doc.load());

    // previous on page 0 and next on page 2 stay put, so paging never wraps around.
    doc.previousPage();
    QCOMPARE(doc.currentPage(), 0);
    doc.nextPage();
    doc.nextPage();
    QCOMPARE(doc.currentPage(), 2);
    doc.nextPage();
    QCOMPARE(doc.currentPage(), 2);
    doc.previousPage();
    QCOMPARE(doc.currentPage(), 1);
}

void TestDocument::pageSizeAndRenderSize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSize>("imageSize");

    // The image is the page size in points times the zoom, for example 612 × 2 = 1224 and 792 × 2
    // = 1584.
    QTest::newRow("letter at 1") << 612.0 << 792.0 << 1.0 << QSize(612, 792);
    QTest::newRow("letter at 2") << 612.0 << 792.0 << 2.0 << QSize(1224, 1584);
    QTest::newRow("letter at 0.5") << 612.0 << 792.0 << 0.5 << QSize(306, 396);
    QTest::newRow("landscape at 1") << 400.0 << 300.0 << 1.0 << QSize(400, 300);
    QTest::newRow("landscape at 2") << 400.0 << 300.0 << 2.0 << QSize(800, 600);
}

void TestDocument::pageSizeAndRenderSize()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, zoom);
    QFETCH(QSize, imageSize);

    PdfBuilder pdf;
    // A 100 × 100 first page shows that pageSize answers for the index it is given, independent of
    // the current page, which is still 0 at this point.
    pdf.addTextPage({QStringLiteral("Sized")}, 100, 100);
    pdf.addTextPage({QStringLiteral("Sized")}, width, height);
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("sized.pdf")));
    QVERIFY(doc.load());

    WarningLog log;
    QCOMPARE(doc.pageSize(0), QSizeF(100, 100));
    QCOMPARE(doc.pageSize(1), QSizeF(width, height));
    doc.setCurrentPage(1);
    const QImage image = doc.renderCurrentPage(zoom, false);
    QCOMPARE(image.size(), imageSize);
    // Three bytes per pixel, the layout that isUniform and the stride test read.
    QCOMPARE(image.format(), QImage::Format_RGB888);
    QVERIFY(log.messages().isEmpty());
}

void TestDocument::outOfRangePageSizeIsSilent()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("One")});
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("one.pdf")));

    WarningLog log;
    // not loaded yet: no document behind the object
    QCOMPARE(doc.pageSize(0), QSizeF());
    QVERIFY(doc.renderCurrentPage(1.0, false).isNull());
    QVERIFY(doc.load());
    QCOMPARE(doc.pageSize(-1), QSizeF());
    // Index -1 and index 1, one past the only page, both give QSizeF() silently.
    QCOMPARE(doc.pageSize(1), QSizeF());
    QVERIFY(log.messages().isEmpty());
}

void TestDocument::oddWidthHonoursStride()
{
    // a black bar from x = 100 to 110 over the whole height; any slip in the line length would
    // shear it sideways from one line to the next
    PdfBuilder pdf;
    // The content fills a 10-point-wide rectangle at x = 100, as tall as the page, in black. The
    // page width of 613 is odd, so a line needs 613 × 3 = 1839 bytes and Qt pads it to 1840.
    pdf.addContentPage("0 0 0 rg 100 0 10 400 re f\n", 613, 400);
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("odd.pdf")));
    QVERIFY(doc.load());

    const QImage image = doc.renderCurrentPage(1.0, false);
    QCOMPARE(image.size(), QSize(613, 400));
    QCOMPARE(image.format(), QImage::Format_RGB888);
    // The stride is at least the pixel bytes and a multiple of 4, so pixel rows do not start
    // exactly where the previous row's pixels end.
    QVERIFY(image.bytesPerLine() >= 613 * 3);
    QCOMPARE(image.bytesPerLine() % 4, 0);
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        // Columns 99 and 111 sit just outside the bar's 100..110 span, and column 612 is the last
        // one. Checking every row catches a drift that grows line by line.
        for (int x : {0, 99, 111, 300, 612}) {
            QVERIFY2(line[x * 3] == 255 && line[x * 3 + 1] == 255 && line[x * 3 + 2] == 255,
                qPrintable(QStringLiteral("white expected at %1,%2").arg(x).arg(y)));
        }
        // Columns well inside the bar, clear of its edges.
        for (int x : {101, 105, 108}) {
            QVERIFY2(line[x * 3] == 0 && line[x * 3 + 1] == 0 && line[x * 3 + 2] == 0,
                qPrintable(QStringLiteral("black expected at %1,%2").arg(x).arg(y)));
        }
    }
}

void TestDocument::blankPageWhiteAndInverted_data()
{
    QTest::addColumn<bool>("invert");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << false << 255;
    QTest::newRow("inverted") << true << 0;
}

void TestDocument::blankPageWhiteAndInverted()
{
    QFETCH(bool, invert);
    QFETCH(int, value);

    PdfBuilder pdf;
    // Empty content gives a blank page. Its width of 101 makes lines of 303 pixel bytes padded to
    // 304, so isUniform must skip padding.
    pdf.addContentPage(QByteArray(), 101, 57);
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("blank.pdf")));
    QVERIFY(doc.load());

    WarningLog log;
    const QImage image = doc.renderCurrentPage(1.0, invert);
    QCOMPARE(image.size(), QSize(101, 57));
    QVERIFY(isUniform(image, uchar(value)));
    QVERIFY(log.messages().isEmpty());
}

void TestDocument::brokenPageWarnsAndYieldsEmpty()
{
    // the page tree promises a second page that it does not hold
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Fine")});
    QByteArray source = pdf.build();
    // The trailing space makes the replace hit a count of exactly 1 and not, say, "/Count 10".
    QVERIFY(source.contains("/Count 1 "));
    source.replace("/Count 1 ", "/Count 2 ");
    const QString path = dir.filePath(QStringLiteral("promised.pdf"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(source), source.size());
    }
    MuPdfDocument doc(ctx, path);
    QVERIFY(doc.load());
    // load() accepts the declared count, so index 1 is a valid current page even though no page
    // object exists behind it.
    QCOMPARE(doc.pageCount(), 2);
    doc.setCurrentPage(1);
    QCOMPARE(doc.currentPage(), 1);

    WarningLog log;
    QCOMPARE(doc.pageSize(1), QSizeF());
    QVERIFY(doc.renderCurrentPage(1.0, false).isNull());
    QVERIFY(doc.renderCurrentPage(1.0, true).isNull());
    // One warning per call: the bounds lookup, then each of the two renders. The render messages
    // name the zero-based page index, 1.
    QCOMPARE(log.messages().size(), 3);
    QVERIFY2(log.messages().at(0).startsWith(QStringLiteral("Failed to get page bounds: ")),
        qPrintable(log.messages().at(0)));
    QVERIFY2(
        log.messages().at(1).startsWith(QStringLiteral("Error rendering page 1 : ")), qPrintable(log.messages().at(1)));
    QVERIFY2(
        log.messages().at(2).startsWith(QStringLiteral("Error rendering page 1 : ")), qPrintable(log.messages().at(2)));

    // the object stays usable after the failures
    QCOMPARE(doc.pageSize(0), QSizeF(612, 792));
    doc.setCurrentPage(0);
    QVERIFY(!doc.renderCurrentPage(1.0, false).isNull());
}

void TestDocument::pixmapTooLargeWarnsAndYieldsNull()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Huge")});
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("huge.pdf")));
    QVERIFY(doc.load());

    WarningLog log;
    // At zoom 100000 a Letter page would need 61,200,000 × 79,200,000 pixels; the render is
    // refused with a single warning.
    QVERIFY(doc.renderCurrentPage(100000.0, false).isNull());
    QCOMPARE(log.messages().size(), 1);
    QVERIFY2(
        log.messages().at(0).startsWith(QStringLiteral("Error rendering page 0 : ")), qPrintable(log.messages().at(0)));
    // A normal zoom right after the refusal renders without adding a warning.
    QVERIFY(!doc.renderCurrentPage(1.0, false).isNull());
    QCOMPARE(log.messages().size(), 1);
}

namespace {

// The default allocator, remembering the largest block that MuPDF asked for.
struct LargestAllocation
{
    // Largest size requested since the last reset to 0. It is static because MuPDF calls the
    // functions below through plain function pointers with no object.
    static size_t &largest()
    {
        static size_t value = 0;
        return value;
    }
    // The first parameter is the user pointer from fz_alloc_context, null here and unused.
    static void *allocate(void *, size_t size)
    {
        largest() = qMax(largest(), size);
        return std::malloc(size);
    }
    static void *reallocate(void *, void *old, size_t size)
    {
        largest() = qMax(largest(), size);
        return std::realloc(old, size);
    }
    // Frees without recording anything: only request sizes matter here.
    static void release(void *, void *block) { std::free(block); }
};

} // namespace

void TestDocument::pageImageOverTheLimitIsNeverAllocated_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QSize>("imageSize");

    // the limit is 512 MiB of RGB pixels, 536,870,912 bytes; an empty size stands for a refused page
    QTest::newRow("letter at 1000 %, the highest step") << 612.0 << 792.0 << 10.0 << QSize(6120, 7920);
    QTest::newRow("letter at 5000 %, a stored zoom") << 612.0 << 792.0 << 50.0 << QSize();
    QTest::newRow("poster at 100 %") << 14400.0 << 14400.0 << 1.0 << QSize();
    QTest::newRow("one line over the limit") << 13377.0 << 13378.0 << 1.0 << QSize();
    QTest::newRow("a sliver far past it") << 1.0 << 14400.0 << 2000.0 << QSize();
}

void TestDocument::pageImageOverTheLimitIsNeverAllocated()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, zoom);
    QFETCH(QSize, imageSize);

    fz_alloc_context counting
        = {nullptr, &LargestAllocation::allocate, &LargestAllocation::reallocate, &LargestAllocation::release};
    // A private context, so the allocator sees only this test's requests. The fz_alloc_context
    // fields are the user pointer, then malloc, realloc and free.
    fz_context *own = fz_new_context(&counting, nullptr, FZ_STORE_DEFAULT);
    QVERIFY(own);
    fz_register_document_handlers(own);
    {
        PdfBuilder pdf;
        pdf.addContentPage(QByteArray(), width, height);
        MuPdfDocument doc(own, writePdf(pdf, QStringLiteral("limit.pdf")));
        QVERIFY(doc.load());
        // Reset after load(), so only the render's requests are measured.
        LargestAllocation::largest() = 0;

        WarningLog log;
        const QImage image = doc.renderCurrentPage(zoom, false);
        // An empty expected size marks the rows whose render must be refused.
        if (imageSize.isEmpty()) {
            QVERIFY(image.isNull());
            QCOMPARE(log.messages().size(), 1);
            QVERIFY2(log.messages().first().startsWith(QStringLiteral("Error rendering page 0 : ")),
                qPrintable(log.messages().first()));
            // refused before the pixmap was asked for, not after MuPDF had taken the memory
            QVERIFY2(LargestAllocation::largest() < 16 * 1024 * 1024,
                qPrintable(QString::number(LargestAllocation::largest())));
        } else {
            QCOMPARE(image.size(), imageSize);
            QVERIFY(log.messages().isEmpty());
        }
        // a refusal leaves the document as usable as before
        QVERIFY(!doc.renderCurrentPage(0.01, false).isNull());
    }
    // Dropped only after the inner block has destroyed the document that used it.
    fz_drop_context(own);
}

void TestDocument::imageOutlivesDocument()
{
    PdfBuilder pdf;
    // The first page holds a black 20 × 20 square at (10, 10); the second is filled red.
    pdf.addContentPage("0 0 0 rg 10 10 20 20 re f\n", 64, 64);
    pdf.addContentPage("1 0 0 rg 0 0 64 64 re f\n", 64, 64);

    QImage image;
    {
        auto doc = std::make_unique<MuPdfDocument>(ctx, writePdf(pdf, QStringLiteral("outlive.pdf")));
        QVERIFY(doc->load());
        // The document is destroyed at the end of this block, while the image lives on outside it.
        image = doc->renderCurrentPage(1.0, false);
    }
    QVERIFY(!image.isNull());
    // A deep copy of the pixels, kept as the reference.
    const QImage before = image.copy();

    // a second render reuses memory that the first pixmap may have had
    {
        MuPdfDocument other(ctx, dir.filePath(QStringLiteral("outlive.pdf")));
        QVERIFY(other.load());
        other.setCurrentPage(1);
        QVERIFY(!other.renderCurrentPage(1.0, false).isNull());
    }
    // The image still equals its copy after the other render, so its pixels belong to the QImage
    // itself.
    QCOMPARE(image, before);
    // PDF y runs upwards: the square covers image lines 34 to 53
    QCOMPARE(image.pixelColor(20, 44), QColor(Qt::black));
    QCOMPARE(image.pixelColor(50, 10), QColor(Qt::white));
}

void TestDocument::pathIsKeptAsGiven()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Relative")});
    QVERIFY(!writePdf(pdf, QStringLiteral("kept.pdf")).isEmpty());

    // neither made absolute nor cleaned: the window compares these strings exactly
    const QString oddPath = dir.path() + QStringLiteral("/./kept.pdf");
    MuPdfDocument doc(ctx, oddPath);
    QVERIFY(doc.load());
    QCOMPARE(doc.filePath(), oddPath);

    const QString previous = QDir::currentPath();
    // Changing the working directory lets the bare name "kept.pdf" resolve inside the temporary
    // directory.
    QVERIFY(QDir::setCurrent(dir.path()));
    MuPdfDocument relative(ctx, QStringLiteral("kept.pdf"));
    const bool loaded = relative.load();
    // Restored before the QVERIFY, because a failing QVERIFY returns at once and would leave the
    // process in the temporary directory.
    QDir::setCurrent(previous);
    QVERIFY(loaded);
    QCOMPARE(relative.filePath(), QStringLiteral("kept.pdf"));
}

// A QCoreApplication is enough here: nothing in these tests needs widgets.
QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
