#include "mupdfdocument.h"
#include "pdfbuilder.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <mupdf/fitz.h>

#include <memory>

// Whole-document search of the engine, on PDF files written by each test.
class TestSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void emptyNeedleFindsNothing_data();
    void emptyNeedleFindsNothing();
    void closedOrEmptyDocumentFindsNothing();
    void countsHits_data();
    void countsHits();
    void hitAcrossLineEndCoversBothLines();
    void rectIsInPagePointsFromTheTop();
    void snippets_data();
    void snippets();
    void hitWithOnlyEmptyBoxesYieldsNoRecord_data();
    void hitWithOnlyEmptyBoxesYieldsNoRecord();
    void ligatureLettersCountWithTheirGlyph_data();
    void ligatureLettersCountWithTheirGlyph();
    void skipsImageAndUnloadablePages();
    void resultsInPageAndTextOrder();
    void characterBeyondBmpKeepsTextAndBoxesAligned();
    void leavesCurrentPageAlone();

private:
    std::unique_ptr<MuPdfDocument> open(const PdfBuilder &pdf);
    static QList<int> pagesOf(const QList<SearchResult> &results);

    fz_context *ctx = nullptr;
    QTemporaryDir dir;
    int fileNumber = 0;
};

void TestSearch::initTestCase()
{
    QVERIFY(dir.isValid());
    ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    QVERIFY(ctx);
    fz_register_document_handlers(ctx);
}

void TestSearch::cleanupTestCase()
{
    fz_drop_context(ctx);
}

std::unique_ptr<MuPdfDocument> TestSearch::open(const PdfBuilder &pdf)
{
    const QString path = dir.filePath(QStringLiteral("doc%1.pdf").arg(++fileNumber));
    if (!pdf.write(path))
        return nullptr;
    auto document = std::make_unique<MuPdfDocument>(ctx, path);
    if (!document->load())
        return nullptr;
    return document;
}

QList<int> TestSearch::pagesOf(const QList<SearchResult> &results)
{
    QList<int> pages;
    for (const SearchResult &r : results)
        pages.append(r.page);
    return pages;
}

void TestSearch::emptyNeedleFindsNothing_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("   ");
    QTest::newRow("tabs and line feeds") << QStringLiteral("\t\n \r\n");
}

void TestSearch::emptyNeedleFindsNothing()
{
    QFETCH(QString, query);
    // the page is full of spaces, so a needle that kept a space would find them
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("a b c d"), QStringLiteral("e  f")});
    auto document = open(pdf);
    QVERIFY(document);
    QVERIFY(document->search(query).isEmpty());
}

void TestSearch::closedOrEmptyDocumentFindsNothing()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("word")});
    const QString path = dir.filePath(QStringLiteral("unopened.pdf"));
    QVERIFY(pdf.write(path));
    MuPdfDocument unopened(ctx, path);
    QVERIFY(unopened.search(QStringLiteral("word")).isEmpty());

    auto empty = open(PdfBuilder());
    QVERIFY(empty);
    QCOMPARE(empty->pageCount(), 0);
    QVERIFY(empty->search(QStringLiteral("word")).isEmpty());
}

void TestSearch::countsHits_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("hits");

    QTest::newRow("query is simplified") << QStringList {QStringLiteral("foo bar")} << QStringLiteral(" Foo   BAR ")
                                         << 1;
    QTest::newRow("page text is not simplified")
        << QStringList {QStringLiteral("foo  bar")} << QStringLiteral("foo bar") << 0;
    QTest::newRow("case-insensitive") << QStringList {QStringLiteral("Hello HELLO hello")} << QStringLiteral("hElLo")
                                      << 3;
    QTest::newRow("hits do not overlap") << QStringList {QStringLiteral("aaaa")} << QStringLiteral("aa") << 2;
    QTest::newRow("odd run of a needle") << QStringList {QStringLiteral("aaaaa")} << QStringLiteral("aa") << 2;
    QTest::newRow("across a line end") << QStringList {QStringLiteral("hello"), QStringLiteral("world")}
                                       << QStringLiteral("hello world") << 1;
    QTest::newRow("each line ends in one space")
        << QStringList {QStringLiteral("hello"), QStringLiteral("world")} << QStringLiteral("helloworld") << 0;
    QTest::newRow("one per line") << QStringList {QStringLiteral("one x"), QStringLiteral("two x"), QStringLiteral("x")}
                                  << QStringLiteral("x") << 3;
    QTest::newRow("absent") << QStringList {QStringLiteral("nothing here")} << QStringLiteral("missing") << 0;
}

void TestSearch::countsHits()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, query);
    QFETCH(int, hits);
    PdfBuilder pdf;
    pdf.addTextPage(lines);
    auto document = open(pdf);
    QVERIFY(document);
    const QList<SearchResult> results = document->search(query);
    QCOMPARE(results.size(), hits);
    for (const SearchResult &r : results) {
        QCOMPARE(r.page, 0);
        QVERIFY(!r.rect.isEmpty());
    }
}

void TestSearch::hitAcrossLineEndCoversBothLines()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("hello"), QStringLiteral("world")});
    auto document = open(pdf);
    QVERIFY(document);
    const QList<SearchResult> both = document->search(QStringLiteral("hello world"));
    const QList<SearchResult> first = document->search(QStringLiteral("hello"));
    const QList<SearchResult> second = document->search(QStringLiteral("world"));
    QCOMPARE(both.size(), 1);
    QCOMPARE(first.size(), 1);
    QCOMPARE(second.size(), 1);
    // the line separator has an empty box, so it neither widens nor shifts the union
    QVERIFY(first.at(0).rect.bottom() <= second.at(0).rect.top() + 0.01);
    QCOMPARE(both.at(0).rect, first.at(0).rect.united(second.at(0).rect));
}

void TestSearch::rectIsInPagePointsFromTheTop()
{
    // the text's baseline lies 100 points below the top edge of a 300 × 400 page
    PdfBuilder pdf;
    pdf.addContentPage("BT /F1 20 Tf 50 300 Td (Mark) Tj ET\n", 300, 400);
    auto document = open(pdf);
    QVERIFY(document);
    const QList<SearchResult> results = document->search(QStringLiteral("mark"));
    QCOMPARE(results.size(), 1);
    const QRectF rect = results.at(0).rect;
    QVERIFY2(qAbs(rect.left() - 50) < 0.5, qPrintable(QString::number(rect.left())));
    QVERIFY(rect.top() < 100 && rect.bottom() > 100);
    QVERIFY(rect.height() > 15 && rect.height() < 30);
    QVERIFY(rect.width() > 30 && rect.width() < 80);
}

void TestSearch::snippets_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("snippet");

    // page text: the line and its separator, 37 units
    const QStringList alphabet {QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789")};
    QTest::newRow("near the start") << alphabet << QStringLiteral("fgh")
                                    << QStringLiteral("...abcdefghijklmnopqrstuvwxyz01...");
    QTest::newRow("near the end") << alphabet << QStringLiteral("567")
                                  << QStringLiteral("...lmnopqrstuvwxyz0123456789...");
    QTest::newRow("twenty units on each side")
        << QStringList {QStringLiteral("0123456789012345678901234567890123456789HIT0123456789012345678901234567890")}
        << QStringLiteral("hit") << QStringLiteral("...01234567890123456789HIT01234567890123456789...");
    QTest::newRow("separators count as context and read as spaces")
        << QStringList {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")} << QStringLiteral("two")
        << QStringLiteral("...one two three...");
    QTest::newRow("inner spaces of the page are simplified")
        << QStringList {QStringLiteral("left    right")} << QStringLiteral("right")
        << QStringLiteral("...left right...");
    QTest::newRow("percent signs stay") << QStringList {QStringLiteral("100% %1 done")} << QStringLiteral("done")
                                        << QStringLiteral("...100% %1 done...");
}

void TestSearch::snippets()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, query);
    QFETCH(QString, snippet);
    PdfBuilder pdf;
    pdf.addTextPage(lines);
    auto document = open(pdf);
    QVERIFY(document);
    const QList<SearchResult> results = document->search(query);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.at(0).text, snippet);
}

void TestSearch::hitWithOnlyEmptyBoxesYieldsNoRecord_data()
{
    QTest::addColumn<QByteArray>("invisible");
    // MuPDF gives characters of size 0, or squeezed to zero width, boxes that are empty
    QTest::newRow("font size 0") << QByteArray("BT /F1 0 Tf 72 700 Td (ab) Tj ET\n");
    QTest::newRow("zero horizontal scaling") << QByteArray("BT /F1 12 Tf 0 Tz 72 700 Td (ab) Tj 100 Tz ET\n");
}

void TestSearch::hitWithOnlyEmptyBoxesYieldsNoRecord()
{
    QFETCH(QByteArray, invisible);
    PdfBuilder pdf;
    pdf.addContentPage(invisible + "BT /F1 12 Tf 72 650 Td (ab) Tj ET\n");
    auto document = open(pdf);
    QVERIFY(document);

    const QList<SearchResult> visible = document->search(QStringLiteral("ab"));
    QCOMPARE(visible.size(), 1);
    QVERIFY(!visible.at(0).rect.isEmpty());
    QVERIFY(visible.at(0).rect.top() > 110);

    // the empty-boxed 'a' comes first; the search goes on past it to the visible one
    const QList<SearchResult> letters = document->search(QStringLiteral("a"));
    QCOMPARE(letters.size(), 1);
    QCOMPARE(letters.at(0).rect.left(), visible.at(0).rect.left());
    QCOMPARE(letters.at(0).rect.top(), visible.at(0).rect.top());
}

void TestSearch::ligatureLettersCountWithTheirGlyph_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("query");
    // for each hit, the character boxes (indices into charRects) whose union is its rectangle
    QTest::addColumn<QList<QList<int>>>("hits");

    // /F2 draws 'J' as one glyph standing for "ffi" and 'I' for "fi"; MuPDF gives the glyph's box to
    // its first letter and empty boxes on its far edge to the others
    // boxes: o 0, f 1 (the glyph), f 2, i 3, c 4, i 5, a 6, l 7
    const QByteArray official("BT /F1 12 Tf 72 700 Td (o) Tj /F2 12 Tf (J) Tj /F1 12 Tf (cial) Tj ET\n");
    QTest::newRow("only the further letters") << official << QStringLiteral("fi") << QList<QList<int>> {{1}};
    QTest::newRow("one further letter, then a plain one")
        << official << QStringLiteral("i") << QList<QList<int>> {{1}, {5}};
    QTest::newRow("starts on the further letters") << official << QStringLiteral("fic") << QList<QList<int>> {{1, 4}};
    QTest::newRow("ends on the first letter") << official << QStringLiteral("of") << QList<QList<int>> {{0, 1}};

    // 'F' stands for "ff": boxes: o 0, f 1 (the glyph), f 2, space 3, then "ff" set as two glyphs: f 4, f 5
    const QByteArray off("BT /F1 12 Tf 72 700 Td (o) Tj /F2 12 Tf (F) Tj /F1 12 Tf ( ff) Tj ET\n");
    QTest::newRow("each letter of a glyph for two")
        << off << QStringLiteral("f") << QList<QList<int>> {{1}, {1}, {4}, {5}};

    // boxes: o 0, f 1 (the glyph), i 2, then the next line: n 3, e 4, x 5, t 6
    const QByteArray lineEnd("BT /F1 12 Tf 72 700 Td (o) Tj /F2 12 Tf (I) Tj ET\n"
                             "BT /F1 12 Tf 72 685 Td (next) Tj ET\n");
    QTest::newRow("further letter, the line-end space and the next line")
        << lineEnd << QStringLiteral("i next") << QList<QList<int>> {{1, 3, 4, 5, 6}};

    // squeezed to zero width, "c" and "d" sit on lines of their own, on the far edge of "b"
    // boxes: a 0, b 1, c 2, d 3, e 4, f 5
    const QByteArray squeezed("BT /F1 12 Tf 72 700 Td (ab) Tj 0 Tz (cd) Tj 100 Tz (ef) Tj ET\n");
    QTest::newRow("an empty box on the edge of the line before")
        << squeezed << QStringLiteral("c") << QList<QList<int>> {};
    QTest::newRow("empty boxes between take no part")
        << squeezed << QStringLiteral("b c d e") << QList<QList<int>> {{1, 4}};

    // "x" is squeezed to a box of no width on the glyph's edge, on the glyph's line, but twice as high
    // boxes: o 0, f 1 (the glyph), f 2, i 3, x 4, c 5, e 6
    const QByteArray taller("BT /F1 12 Tf 72 700 Td (o) Tj /F2 12 Tf (J) Tj /F1 24 Tf 0.00001 Tz (x) Tj 100 Tz "
                            "/F1 12 Tf (ce) Tj ET\n");
    QTest::newRow("an empty box beyond the glyph") << taller << QStringLiteral("x") << QList<QList<int>> {};
    QTest::newRow("starts on an empty box beyond the glyph")
        << taller << QStringLiteral("xc") << QList<QList<int>> {{5}};

    // set upwards, the further letters have zero height instead
    // boxes: u 0, p 1, space 2, o 3, f 4 (the glyph), f 5, i 6, c 7, e 8
    const QByteArray upright("BT /F1 12 Tf 0 1 -1 0 560 150 Tm (up o) Tj /F2 12 Tf (J) Tj /F1 12 Tf (ce) Tj ET\n");
    QTest::newRow("upright: only the further letters") << upright << QStringLiteral("fi") << QList<QList<int>> {{4}};
    QTest::newRow("upright: starts on the further letters")
        << upright << QStringLiteral("fice") << QList<QList<int>> {{4, 7, 8}};

    // slanted or turned by other angles, the further letters' quads still have no advance, but the boxes
    // around them are not empty: slivers on the glyph's far edge
    // boxes: o 0, f 1 (the glyph), f 2, i 3, c 4, e 5
    const auto office = [](double degrees, double shear) {
        return "BT /F2 24 Tf " + PdfBuilder::textMatrix(degrees, shear, 300, 400) + " (oJce) Tj ET\n";
    };
    QTest::newRow("slanted: only the further letters")
        << office(0, 0.2) << QStringLiteral("fi") << QList<QList<int>> {{1}};
    QTest::newRow("slanted: starts on the further letters")
        << office(0, 0.2) << QStringLiteral("fice") << QList<QList<int>> {{1, 4, 5}};
    QTest::newRow("turned 45 degrees: only the further letters")
        << office(45, 0) << QStringLiteral("fi") << QList<QList<int>> {{1}};
    QTest::newRow("turned 45 degrees: ends on the first letter")
        << office(45, 0) << QStringLiteral("of") << QList<QList<int>> {{0, 1}};
    QTest::newRow("turned 30 degrees: one further letter, then the rest")
        << office(30, 0) << QStringLiteral("ice") << QList<QList<int>> {{1, 4, 5}};
    QTest::newRow("turned 45 degrees and slanted: only the further letters")
        << office(45, -0.3) << QStringLiteral("fi") << QList<QList<int>> {{1}};
    QTest::newRow("upside down: only the further letters")
        << office(180, 0) << QStringLiteral("fi") << QList<QList<int>> {{1}};
    QTest::newRow("set downwards: only the further letters")
        << office(270, 0) << QStringLiteral("fi") << QList<QList<int>> {{1}};

    // marks of no width that are no letters of a glyph keep their own boxes, which are not empty here
    // either: "x" on the glyph's line but twice as high (boxes: o 0, f 1 (the glyph), f 2, i 3, x 4, c 5,
    // e 6), and "c" on a line of its own on the far edge of "b" (boxes: a 0, b 1, c 2, d 3, e 4, f 5)
    const auto tallerAt = [](double degrees, double shear) {
        return "BT /F1 12 Tf " + PdfBuilder::textMatrix(degrees, shear, 300, 400)
            + " (o) Tj /F2 12 Tf (J) Tj /F1 24 Tf 0.00001 Tz (x) Tj 100 Tz /F1 12 Tf (ce) Tj ET\n";
    };
    const auto squeezedAt = [](double degrees, double shear) {
        return "BT /F1 12 Tf " + PdfBuilder::textMatrix(degrees, shear, 300, 400)
            + " (ab) Tj 0 Tz (cd) Tj 100 Tz (ef) Tj ET\n";
    };
    QTest::newRow("slanted: a mark beyond the glyph")
        << tallerAt(0, 0.2) << QStringLiteral("x") << QList<QList<int>> {{4}};
    QTest::newRow("turned 45 degrees: a mark beyond the glyph")
        << tallerAt(45, 0) << QStringLiteral("x") << QList<QList<int>> {{4}};
    QTest::newRow("turned 45 degrees: a mark on the edge of the line before")
        << squeezedAt(45, 0) << QStringLiteral("c") << QList<QList<int>> {{2}};
}

void TestSearch::ligatureLettersCountWithTheirGlyph()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, query);
    QFETCH(QList<QList<int>>, hits);

    PdfBuilder pdf;
    pdf.mapF2Code('J', QStringLiteral("ffi"));
    pdf.mapF2Code('I', QStringLiteral("fi"));
    pdf.mapF2Code('F', QStringLiteral("ff"));
    pdf.addContentPage(content);
    auto document = open(pdf);
    QVERIFY(document);
    const QList<QRectF> boxes = document->charRects(0, 1.0);

    const QList<SearchResult> results = document->search(query);
    QCOMPARE(results.size(), hits.size());
    for (int i = 0; i < hits.size(); ++i) {
        // what the page view highlights for the hit
        QRectF united;
        for (int k : hits.at(i))
            united = united.united(boxes.value(k));
        QVERIFY(!united.isEmpty());
        QCOMPARE(results.at(i).rect, united);
    }
}

void TestSearch::skipsImageAndUnloadablePages()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("needle one")});
    pdf.addImagePage();
    pdf.addUnloadablePage();
    pdf.addTextPage({QStringLiteral("needle two")});
    auto document = open(pdf);
    QVERIFY(document);
    QCOMPARE(document->pageCount(), 4);

    // MuPDF really refuses the page, so the search has something to skip
    const QByteArray utf8 = document->filePath().toUtf8();
    bool failed = false;
    fz_document *doc = nullptr;
    fz_page *page = nullptr;
    fz_var(doc);
    fz_var(page);
    fz_try(ctx)
    {
        doc = fz_open_document(ctx, utf8.constData());
        page = fz_load_page(ctx, doc, 2);
    }
    fz_catch(ctx)
    {
        failed = true;
    }
    fz_drop_page(ctx, page);
    fz_drop_document(ctx, doc);
    QVERIFY(failed);

    // unlike the other operations, a page that fails is skipped without a word
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const QList<SearchResult> results = document->search(QStringLiteral("needle"));
    QCOMPARE(pagesOf(results), (QList<int> {0, 3}));
    QCOMPARE(results.at(1).text, QStringLiteral("...needle two..."));
}

void TestSearch::resultsInPageAndTextOrder()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("nothing")});
    pdf.addTextPage({QStringLiteral("x1 x2"), QStringLiteral("x3")});
    pdf.addTextPage({QStringLiteral("still nothing")});
    pdf.addTextPage({QStringLiteral("x4")});
    auto document = open(pdf);
    QVERIFY(document);
    const QList<SearchResult> results = document->search(QStringLiteral("x"));
    QCOMPARE(pagesOf(results), (QList<int> {1, 1, 1, 3}));
    QStringList snippets;
    for (const SearchResult &r : results)
        snippets.append(r.text);
    QCOMPARE(snippets,
        (QStringList {QStringLiteral("...x1 x2 x3..."), QStringLiteral("...x1 x2 x3..."),
            QStringLiteral("...x1 x2 x3..."), QStringLiteral("...x4...")}));
    QVERIFY(results.at(0).rect.left() < results.at(1).rect.left());
    QVERIFY(results.at(1).rect.bottom() <= results.at(2).rect.top() + 0.01);
}

void TestSearch::characterBeyondBmpKeepsTextAndBoxesAligned()
{
    // page 0 draws its middle letter with a font that maps it to U+1D400; page 1 is the same text
    // in the plain font, whose metrics are the same
    PdfBuilder pdf;
    pdf.setF2ToUnicode({{'A', U'\U0001D400'}});
    pdf.addContentPage("BT /F1 12 Tf 72 700 Td (ab) Tj /F2 12 Tf (A) Tj /F1 12 Tf (cd) Tj ET\n");
    pdf.addContentPage("BT /F1 12 Tf 72 700 Td (ab) Tj (A) Tj (cd) Tj ET\n");
    auto document = open(pdf);
    QVERIFY(document);

    const QList<SearchResult> tail = document->search(QStringLiteral("cd"));
    QCOMPARE(pagesOf(tail), (QList<int> {0, 1}));
    QCOMPARE(tail.at(0).rect, tail.at(1).rect);

    const QString replaced = QStringLiteral("ab") + QChar(QChar::ReplacementCharacter) + QStringLiteral("cd");
    const QList<SearchResult> whole = document->search(replaced);
    QCOMPARE(pagesOf(whole), (QList<int> {0}));
    QCOMPARE(whole.at(0).text, QStringLiteral("...") + replaced + QStringLiteral("..."));
    const QList<SearchResult> plain = document->search(QStringLiteral("abacd"));
    QCOMPARE(pagesOf(plain), (QList<int> {1}));
    QCOMPARE(whole.at(0).rect, plain.at(0).rect);
}

void TestSearch::leavesCurrentPageAlone()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("word")});
    pdf.addTextPage({QStringLiteral("word")});
    pdf.addTextPage({QStringLiteral("other")});
    auto document = open(pdf);
    QVERIFY(document);
    document->setCurrentPage(2);
    QCOMPARE(document->search(QStringLiteral("word")).size(), 2);
    QCOMPARE(document->currentPage(), 2);
}

QTEST_GUILESS_MAIN(TestSearch)
#include "tst_search.moc"
