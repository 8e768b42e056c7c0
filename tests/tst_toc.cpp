/*
 * Checks how MuPdfDocument::tableOfContents turns a PDF outline into a tree of TocEntry values.
 * Each data row builds a six-page PDF with PdfBuilder, writes it to a temporary directory and
 * loads it through one MuPDF context shared by the whole run. It then compares a flattened text
 * form of the result with an expected string. The rows fix which outline items survive: an item
 * with no page target, or one aimed at a URI, is dropped together with its children, while its
 * siblings stay. Two more cases check that an unloaded document gives an empty list without
 * warnings, and that a cyclic outline gives an empty list with exactly one warning.
 */
#include "mupdfdocument.h"
#include "pdfbuilder.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <mupdf/fitz.h>

using Item = PdfBuilder::OutlineItem;
using Outline = QList<Item>;
// Registers the outline list type so it can be a QTest data column; QFETCH of an Outline needs
// this.
Q_DECLARE_METATYPE(Outline)

namespace {

// Builds an outline item aimed at a zero-based page, with optional children; the rows use page -1
// for an item with no page target.
Item item(const QString &title, int page, const Outline &children = {})
{
    Item i;
    i.title = title;
    i.page = page;
    i.children = children;
    return i;
}

Item link(const QString &title, const QString &uri, const Outline &children = {})
{
    // Page -1 plus a URI gives an item whose only target lies outside the document.
    Item i = item(title, -1, children);
    i.uri = uri;
    return i;
}

// "title@page" per entry, siblings joined by ", ", children in parentheses
QString describe(const QList<TocEntry> &entries)
{
    QStringList parts;
    for (const TocEntry &e : entries) {
        // An empty title still prints, so an untitled entry on page 1 shows as "@1", and rows can
        // tell a lost title from a lost entry.
        QString part = e.title + QLatin1Char('@') + QString::number(e.page);
        if (!e.children.isEmpty())
            part += QLatin1Char('(') + describe(e.children) + QLatin1Char(')');
        parts.append(part);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

class TestToc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void convertsOutline_data();
    void convertsOutline();
    void noDocumentGivesNothing();
    void brokenOutlineWarnsOnce();

private:
    // Created in initTestCase and dropped in cleanupTestCase; every MuPdfDocument in these tests
    // is local, so each is gone before the context is dropped.
    fz_context *ctx = nullptr;
    // Holds the written PDFs and is removed together with the test object.
    QTemporaryDir dir;
};

void TestToc::initTestCase()
{
    QVERIFY(dir.isValid());
    ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    QVERIFY(ctx);
    // Registering the handlers lets the context open PDF files; load depends on it.
    fz_register_document_handlers(ctx);
}

void TestToc::cleanupTestCase()
{
    fz_drop_context(ctx);
}

void TestToc::convertsOutline_data()
{
    QTest::addColumn<Outline>("outline");
    QTest::addColumn<QString>("expected");

    Item untitled = item(QString(), 1);
    // hasTitle false models an item with no title entry at all, unlike the empty-title row below;
    // both are expected to come out as an empty title.
    untitled.hasTitle = false;

    QTest::newRow("no outline") << Outline {} << QString();
    QTest::newRow("flat") << Outline {item("One", 0), item("Two", 1), item("Three", 2)}
                          << QStringLiteral("One@0, Two@1, Three@2");
    // The parent has no page, so it and both of its children disappear; only C remains.
    QTest::newRow("item without target hides its linked children")
        << Outline {item("Part", -1, {item("A", 0), item("B", 1)}), item("C", 2)} << QStringLiteral("C@2");
    QTest::newRow("web address dropped with its children")
        << Outline {item("A", 0), link("Site", "https://example.com/", {item("B", 1)}), item("C", 2)}
        << QStringLiteral("A@0, C@2");
    QTest::newRow("dropped child keeps its siblings")
        << Outline {item("A", 0, {item("A1", 1), link("Mail", "mailto:someone@example.com"), item("A2", 3)})}
        << QStringLiteral("A@0(A1@1, A2@3)");
    QTest::newRow("item without title") << Outline {untitled} << QStringLiteral("@1");
    QTest::newRow("empty title") << Outline {item(QString(), 2)} << QStringLiteral("@2");
    QTest::newRow("three levels in order")
        << Outline {item("A", 0, {item("A1", 1, {item("A1a", 2), item("A1b", 3)}), item("A2", 4)}), item("B", 5)}
        << QStringLiteral("A@0(A1@1(A1a@2, A1b@3), A2@4), B@5");
    QTest::newRow("two items to one page")
        << Outline {item("First", 1), item("Second", 1)} << QStringLiteral("First@1, Second@1");
    QTest::newRow("latin title") << Outline {item(QStringLiteral("Caf\u00e9 \u00e0 la carte"), 0)}
                                 << QStringLiteral("Caf\u00e9 \u00e0 la carte@0");
    QTest::newRow("unicode title") << Outline {item(QStringLiteral("\u03b1\u03b2\u03b3 \u4e2d\u6587"), 3)}
                                   << QStringLiteral("\u03b1\u03b2\u03b3 \u4e2d\u6587@3");
}

void TestToc::convertsOutline()
{
    QFETCH(Outline, outline);
    QFETCH(QString, expected);

    PdfBuilder pdf;
    // Six pages make every page the rows name, 0 to 5, a valid target.
    for (int i = 0; i < 6; ++i)
        pdf.addTextPage({QStringLiteral("Page %1").arg(i + 1)});
    pdf.setOutline(outline);
    // One file per row, named after its data tag, so rows never overwrite each other's PDF.
    const QString path = dir.filePath(QStringLiteral("%1.pdf").arg(QTest::currentDataTag()));
    QVERIFY(pdf.write(path));

    MuPdfDocument doc(ctx, path);
    QVERIFY(doc.load());
    // Set after load, so only warnings raised while building the table fail the row.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QCOMPARE(describe(doc.tableOfContents()), expected);
    // nothing is cached between calls
    QCOMPARE(describe(doc.tableOfContents()), expected);
}

void TestToc::noDocumentGivesNothing()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // The file is never written and load is never called, so there is no document to read an
    // outline from.
    MuPdfDocument unloaded(ctx, dir.filePath(QStringLiteral("never-loaded.pdf")));
    QVERIFY(unloaded.tableOfContents().isEmpty());
}

void TestToc::brokenOutlineWarnsOnce()
{
    // two top-level items that name each other as the next one
    const QByteArray source = "%PDF-1.4\n"
                              "1 0 obj << /Type /Catalog /Pages 2 0 R /Outlines 4 0 R >> endobj\n"
                              "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                              "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >> endobj\n"
                              "4 0 obj << /Type /Outlines /First 5 0 R /Last 6 0 R /Count 2 >> endobj\n"
                              "5 0 obj << /Title (A) /Parent 4 0 R /Next 6 0 R /Dest [3 0 R /Fit] >> endobj\n"
                              "6 0 obj << /Title (B) /Parent 4 0 R /Prev 5 0 R /Next 5 0 R /Dest [3 0 R /Fit] >> "
                              "endobj\n"
                              "trailer << /Root 1 0 R >>\n%%EOF\n";
    const QString path = dir.filePath(QStringLiteral("cycle.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(source), source.size());
    file.close();

    MuPdfDocument doc(ctx, path);
    QVERIFY(doc.load());
    // One warning with a non-empty reason is allowed; the failOnWarning after it turns any other
    // warning, including a second copy of this one, into a failure.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to load table of contents: \\S")));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    // The result is empty, not a partial list of A and B.
    QVERIFY(doc.tableOfContents().isEmpty());
}

QTEST_GUILESS_MAIN(TestToc)
#include "tst_toc.moc"
