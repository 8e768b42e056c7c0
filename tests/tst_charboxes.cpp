/*
 * Checks MuPdfDocument's character boxes and selected text against PDFs that each test builds with
 * PdfBuilder and writes into a temporary directory. One MuPDF context, made in initTestCase and
 * dropped in cleanupTestCase, serves every document of every test. Several tests open the same
 * file a second time straight through MuPDF's structured text and compare its quads or its
 * selection copy with what the document returns. Boxes are numbered across a page in MuPDF's
 * block, line and character order, with no entry for a line end, and selectedText takes an
 * inclusive range of those numbers on the current page.
 */
#include "mupdfdocument.h"
#include "pdfbuilder.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <mupdf/fitz.h>

// Character boxes and the text of a range of them, read through MuPDF's structured text.
class TestCharBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void imagePageHasNoBoxesAndNoText();
    void linesFollowEachOtherWithoutSeparators();
    void boxesAreScaledInSinglePrecision_data();
    void boxesAreScaledInSinglePrecision();
    void outOfRangeGivesNothingSilently_data();
    void outOfRangeGivesNothingSilently();
    void selectedTextIsTheRangeOfCharacters_data();
    void selectedTextIsTheRangeOfCharacters();
    void selectedTextJoinsLinesAsMuPdfDoes();
    void selectedTextReadsTheCurrentPage();
    void ligatureGlyphGivesOneBoxAndEmptyOnes_data();
    void ligatureGlyphGivesOneBoxAndEmptyOnes();
    void furtherLettersHaveEmptyBoxesAtAnyAngle_data();
    void furtherLettersHaveEmptyBoxesAtAnyAngle();
    void failingPageWarnsAndGivesNothing();

private:
    // Returns an empty path when writing fails, so the document's load fails and the test stops at
    // its QVERIFY.
    QString writePdf(const PdfBuilder &pdf, const QString &name);

    // Shared by every MuPdfDocument and every direct MuPDF call here; it must outlive them all.
    fz_context *ctx = nullptr;
    QTemporaryDir dir;
};

void TestCharBoxes::initTestCase()
{
    QVERIFY(dir.isValid());
    ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    QVERIFY(ctx);
    // Without the registered handlers fz_open_document would recognise no file type, in the
    // documents and in the direct reads alike.
    fz_register_document_handlers(ctx);
}

void TestCharBoxes::cleanupTestCase()
{
    fz_drop_context(ctx);
}

QString TestCharBoxes::writePdf(const PdfBuilder &pdf, const QString &name)
{
    const QString path = dir.filePath(name);
    if (!pdf.write(path))
        return QString();
    return path;
}

void TestCharBoxes::imagePageHasNoBoxesAndNoText()
{
    PdfBuilder pdf;
    pdf.addImagePage();
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("image.pdf")));
    QVERIFY(doc.load());
    // A page with only an image yields no characters, so no boxes, and any range of them selects
    // nothing.
    QVERIFY(doc.charRects(0, 1.0).isEmpty());
    QCOMPARE(doc.selectedText(0, 100), QString());
}

void TestCharBoxes::linesFollowEachOtherWithoutSeparators()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Hello world"), QStringLiteral("second line")});
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("lines.pdf")));
    QVERIFY(doc.load());

    const QList<QRectF> boxes = doc.charRects(0, 1.0);
    // one box per character, the space included, and nothing for the line end
    QCOMPARE(boxes.size(), 22);
    // Boxes 1 to 10 share box 0's top, and each starts at or after its neighbour's right edge,
    // allowing 0.01 for rounding.
    for (int i = 1; i < 11; ++i) {
        QCOMPARE(boxes.at(i).top(), boxes.at(0).top());
        QVERIFY(boxes.at(i).left() >= boxes.at(i - 1).right() - 0.01);
    }
    // Box 11 opens the second line: below the first line's boxes and at the same left margin.
    QVERIFY(boxes.at(11).top() > boxes.at(10).bottom() - 0.01);
    QCOMPARE(boxes.at(11).left(), boxes.at(0).left());
    for (int i = 12; i < 22; ++i)
        QCOMPARE(boxes.at(i).top(), boxes.at(11).top());
    // Box 5 is the space between "Hello" and "world", and it reads back as that space.
    QCOMPARE(doc.selectedText(5, 5), QStringLiteral(" "));
}

void TestCharBoxes::boxesAreScaledInSinglePrecision_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRectF>("expected");

    // At zoom 1 the box is the glyph's page-space box unchanged: left 10, top 20, 5 wide and 12
    // high.
    QTest::newRow("zoom 1") << 1.0 << QRectF(10, 20, 5, 12);
    QTest::newRow("zoom 2") << 2.0 << QRectF(20, 40, 10, 24);
    // 1.1 has no exact binary form: the float and double products differ in the low bits
    const float z = 1.1f;
    // The expected edges are float products such as 10 * 1.1f, and the width is their float
    // difference, not 5 times 1.1 in double.
    const float x0 = 10 * z, y0 = 20 * z, x1 = 15 * z, y1 = 32 * z;
    QTest::newRow("zoom 1.1") << 1.1 << QRectF(x0, y0, x1 - x0, y1 - y0);
}

void TestCharBoxes::boxesAreScaledInSinglePrecision()
{
    QFETCH(double, zoom);
    QFETCH(QRectF, expected);

    // the glyph's box spans x 10 to 15 and y 20 to 32 in page space
    PdfBuilder pdf;
    // At font size 2 the glyph is 5 wide and reaches 2 below to 10 above the baseline; y 762 on a
    // 792-high page puts the baseline at 30 from the top, so the box is x 10 to 15, y 20 to 32.
    // "AA" draws it twice, giving two boxes.
    pdf.addBoxFontPage("BT /F3 2 Tf 10 762 Td (AA) Tj ET", 612, 792);
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("box.pdf")));
    QVERIFY(doc.load());

    const QList<QRectF> boxes = doc.charRects(0, zoom);
    QCOMPARE(boxes.size(), 2);
    const QRectF box = boxes.first();
    // The comparison is exact, and the message prints 17 significant digits so a difference in the
    // last bit shows.
    QVERIFY2(box.x() == expected.x() && box.y() == expected.y() && box.width() == expected.width()
            && box.height() == expected.height(),
        qPrintable(QStringLiteral("got %1 %2 %3 %4")
                       .arg(box.x(), 0, 'g', 17)
                       .arg(box.y(), 0, 'g', 17)
                       .arg(box.width(), 0, 'g', 17)
                       .arg(box.height(), 0, 'g', 17)));
}

void TestCharBoxes::outOfRangeGivesNothingSilently_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("page");

    // Pages -1, 2 (one past the last of two) and 100 are out of range; the last row asks for page
    // 0 of a document never loaded.
    QTest::newRow("page -1") << true << -1;
    QTest::newRow("page count") << true << 2;
    QTest::newRow("far beyond") << true << 100;
    QTest::newRow("document not loaded") << false << 0;
}

void TestCharBoxes::outOfRangeGivesNothingSilently()
{
    QFETCH(bool, loaded);
    QFETCH(int, page);

    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("one")});
    pdf.addTextPage({QStringLiteral("two")});
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("range.pdf")));
    if (loaded)
        QVERIFY(doc.load());

    // Any warning at all fails the row: out-of-range requests must give nothing without a message.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY(doc.charRects(page, 1.0).isEmpty());
    // Only checked unloaded, because selectedText takes no page number and reads the current page.
    if (!loaded)
        QCOMPARE(doc.selectedText(0, 2), QString());
}

void TestCharBoxes::selectedTextIsTheRangeOfCharacters_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("expected");

    // "Hello world" is boxes 0 to 10, "second line" 11 to 21, "third and last" 22 to 35
    QTest::newRow("one word") << 6 << 10 << QStringLiteral("world");
    QTest::newRow("a space") << 5 << 5 << QStringLiteral(" ");
    // Boxes 8 to 10 are "rld" and 11 to 13 "sec"; the two lines are joined by one line feed.
    QTest::newRow("mid-line into the next line") << 8 << 13 << QStringLiteral("rld\nsec");
    QTest::newRow("a whole line, no line feed after it") << 11 << 21 << QStringLiteral("second line");
    QTest::newRow("from the last character of a line") << 10 << 11 << QStringLiteral("d\ns");
    QTest::newRow("three lines") << 0 << 35 << QStringLiteral("Hello world\nsecond line\nthird and last");
    // A last index past the page's 36 boxes stops at box 35, so 30 to 35 gives "d last".
    QTest::newRow("past the last character") << 30 << 1000 << QStringLiteral("d last");
    QTest::newRow("no first character") << -1 << 5 << QString();
    QTest::newRow("last before first") << 10 << 6 << QString();
    QTest::newRow("beyond the page's characters") << 40 << 50 << QString();
}

void TestCharBoxes::selectedTextIsTheRangeOfCharacters()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, expected);

    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Hello world"), QStringLiteral("second line"), QStringLiteral("third and last")});
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("select.pdf")));
    QVERIFY(doc.load());
    // 11 + 11 + 14 = 36 boxes, confirming the numbering the data rows rely on.
    QCOMPARE(doc.charRects(0, 1.0).size(), 36);

    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QCOMPARE(doc.selectedText(first, last), expected);
}

void TestCharBoxes::selectedTextJoinsLinesAsMuPdfDoes()
{
    // a title, an indented line, two columns side by side, and control characters mapped through
    // /F2 ('a' is U+0001, 'b' U+001F, 'c' a tab), so that every way of joining the text shows
    PdfBuilder pdf;
    pdf.setF2ToUnicode({{'a', U'\u0001'}, {'b', U'\u001F'}, {'c', U'\u0009'}});
    pdf.addContentPage("BT /F1 20 Tf 72 720 Td (A Title Of The Book) Tj ET\n"
                       "BT /F1 12 Tf 72 690 Td (The first line runs on) Tj ET\n"
                       "BT /F1 12 Tf 90 675 Td (and the second starts further right) Tj ET\n"
                       "BT /F2 12 Tf 72 660 Td (xaxbxcx) Tj ET\n"
                       "BT /F1 12 Tf 72 600 Td (Left column one) Tj ET\n"
                       "BT /F1 12 Tf 72 585 Td (Left column two) Tj ET\n"
                       "BT /F1 12 Tf 320 600 Td (Right column one) Tj ET\n"
                       "BT /F1 12 Tf 320 585 Td (Right column two) Tj ET\n");
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("mixed.pdf")));
    QVERIFY(doc.load());

    // the lines as MuPDF's own walk gives them: index of the first and last character, and the points
    // that MuPDF's selection copy is given for a run of whole lines
    struct Line
    {
        int first;
        int last;
        fz_point start;
        fz_point end;
    };
    QList<Line> lines;
    const QByteArray path = doc.filePath().toUtf8();
    // The same file opened apart from doc, so MuPDF's own selection copy can serve as the
    // reference.
    fz_document *raw = fz_open_document(ctx, path.constData());
    fz_page *page = fz_load_page(ctx, raw, 0);
    fz_stext_page *text = fz_new_stext_page_from_page(ctx, page, nullptr);
    int index = 0;
    for (fz_stext_block *block = text->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line *line = block->u.t.first_line; line; line = line->next) {
            const int first = index;
            for (fz_stext_char *ch = line->first_char; ch; ch = ch->next)
                ++index;
            // Start and end points sit 0.01 inside the first character's left edge and the last
            // one's right edge, at mid-height, so fz_copy_selection's hit test lands on these very
            // lines.
            const fz_rect head = fz_rect_from_quad(line->first_char->quad);
            const fz_rect tail = fz_rect_from_quad(line->last_char->quad);
            lines.append({first, index - 1, fz_make_point(head.x0 + 0.01f, (head.y0 + head.y1) / 2),
                fz_make_point(tail.x1 - 0.01f, (tail.y0 + tail.y1) / 2)});
        }
    }
    // The test requires MuPDF to split the page into eight lines; the pairs below rely on that
    // number.
    QCOMPARE(lines.size(), 8);

    bool sawReplacement = false;
    // Every run of whole lines, from line i through line j with i ≤ j, is compared: 36 runs for
    // eight lines.
    for (int i = 0; i < lines.size(); ++i) {
        for (int j = i; j < lines.size(); ++j) {
            char *copied = fz_copy_selection(ctx, text, lines.at(i).start, lines.at(j).end, 0);
            const QString theirs = QString::fromUtf8(copied);
            fz_free(ctx, copied);
            const QString ours = doc.selectedText(lines.at(i).first, lines.at(j).last);
            QVERIFY2(ours == theirs,
                qPrintable(
                    QStringLiteral("lines %1 to %2: '%3' against MuPDF's '%4'").arg(i).arg(j).arg(ours, theirs)));
            // Ours already equals MuPDF's here, so the replacement character's presence shows at
            // least one run took that path through the /F2 control characters.
            sawReplacement = sawReplacement || ours.contains(QChar(0xFFFD));
        }
    }
    QVERIFY(sawReplacement);
    // Dropped in the reverse order of creation, the text page before the page and the page before
    // the document.
    fz_drop_stext_page(ctx, text);
    fz_drop_page(ctx, page);
    fz_drop_document(ctx, raw);
}

void TestCharBoxes::selectedTextReadsTheCurrentPage()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("first")});
    pdf.addTextPage({QStringLiteral("other")});
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("pages.pdf")));
    QVERIFY(doc.load());

    // Before setCurrentPage is called, selectedText reads page 0.
    QCOMPARE(doc.selectedText(0, 4), QStringLiteral("first"));
    doc.setCurrentPage(1);
    QCOMPARE(doc.selectedText(0, 4), QStringLiteral("other"));
    // Boxes 1 and 2 of "other" are "th", showing the numbering restarts on each page.
    QCOMPARE(doc.selectedText(1, 2), QStringLiteral("th"));
}

void TestCharBoxes::ligatureGlyphGivesOneBoxAndEmptyOnes_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<double>("zoom");

    QTest::newRow("ff") << QStringLiteral("ff") << 1.0;
    // The zooms are chosen so the empty boxes' positions are checked away from zoom 1.
    QTest::newRow("fi at zoom 1.5") << QStringLiteral("fi") << 1.5;
    QTest::newRow("ffi at zoom 0.15") << QStringLiteral("ffi") << 0.15;
}

void TestCharBoxes::ligatureGlyphGivesOneBoxAndEmptyOnes()
{
    QFETCH(QString, letters);
    QFETCH(double, zoom);

    // /F2 draws the glyph 'F' for the code 'F' as /F1 does, but its ToUnicode map makes it stand for
    // several letters, as a real font's ligature glyph does
    PdfBuilder pdf;
    // The code 'F' now stands for all the letters, so one drawn glyph gives several characters.
    pdf.mapF2Code('F', letters);
    // Line one is o, the ligature glyph, o; line two draws "oFo" in /F1 so the same glyph can be
    // measured as a single letter.
    pdf.addContentPage("BT /F1 12 Tf 72 700 Td (o) Tj /F2 12 Tf (F) Tj /F1 12 Tf (o) Tj ET\n"
                       "BT /F1 12 Tf 72 680 Td (oFo) Tj ET\n");
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("ligature.pdf")));
    QVERIFY(doc.load());

    const QList<QRectF> boxes = doc.charRects(0, zoom);
    const int n = int(letters.size());
    // Line one gives 1 + n + 1 boxes and line two 3: for "ff", 2 + 2 + 3 = 7.
    QCOMPARE(boxes.size(), n + 2 + 3);
    // the glyph's first letter has the box of the same glyph set as one letter
    const QRectF glyph = boxes.at(1);
    // Line one takes boxes 0 to n + 1, so line two's 'F' is box n + 3.
    const QRectF alone = boxes.at(n + 3);
    QVERIFY(!glyph.isEmpty());
    QCOMPARE(glyph.left(), alone.left());
    // one line lower, the sums of single-precision coordinates differ in their last bits
    QVERIFY(qAbs(glyph.width() - alone.width()) < 1e-4 && qAbs(glyph.height() - alone.height()) < 1e-4);
    // each further letter has an empty box on the glyph's far edge, as high as the glyph
    for (int i = 2; i <= n; ++i)
        QCOMPARE(boxes.at(i), QRectF(glyph.right(), glyph.top(), 0, glyph.height()));
    // The 'o' after the glyph starts at the glyph's right edge, where the empty boxes sit.
    QCOMPARE(boxes.at(n + 1).left(), glyph.right());

    // Boxes 1 to n read back as the letters the glyph stands for, and with the o on each side as
    // the whole line.
    QCOMPARE(doc.selectedText(1, n), letters);
    QCOMPARE(doc.selectedText(0, n + 1), QLatin1Char('o') + letters + QLatin1Char('o'));
}

void TestCharBoxes::furtherLettersHaveEmptyBoxesAtAnyAngle_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<double>("shear");
    QTest::addColumn<double>("zoom");
    // the letters whose box around their quad is not empty, and which charRects makes empty
    QTest::addColumn<QList<int>>("emptied");

    // Upright and quarter turns give axis-aligned quads, so nothing is emptied; a slant or any
    // other angle makes the further letters' boxes around their quads non-empty, and those two get
    // emptied.
    QTest::newRow("upright") << 0.0 << 0.0 << 1.0 << QList<int> {};
    QTest::newRow("set upwards at zoom 1.5") << 90.0 << 0.0 << 1.5 << QList<int> {};
    QTest::newRow("upside down") << 180.0 << 0.0 << 1.0 << QList<int> {};
    QTest::newRow("set downwards at zoom 2") << 270.0 << 0.0 << 2.0 << QList<int> {};
    QTest::newRow("slanted at zoom 1.5") << 0.0 << 0.2 << 1.5 << QList<int> {2, 3};
    QTest::newRow("turned 45 degrees") << 45.0 << 0.0 << 1.0 << QList<int> {2, 3};
    QTest::newRow("turned 30 degrees at zoom 2") << 30.0 << 0.0 << 2.0 << QList<int> {2, 3};
    QTest::newRow("turned 120 degrees and slanted") << 120.0 << -0.25 << 1.0 << QList<int> {2, 3};
}

void TestCharBoxes::furtherLettersHaveEmptyBoxesAtAnyAngle()
{
    QFETCH(double, degrees);
    QFETCH(double, shear);
    QFETCH(double, zoom);
    QFETCH(QList<int>, emptied);

    // boxes: o 0, f 1 (the glyph 'J', standing for "ffi"), f 2, i 3, then "x", a mark of no width on the
    // glyph's line but twice as high, 4, and c 5, e 6
    PdfBuilder pdf;
    pdf.mapF2Code('J', QStringLiteral("ffi"));
    // 0.00001 Tz squeezes "x" to almost no advance while 24 Tf makes it twice as high; 100 Tz then
    // restores normal width for "ce".
    pdf.addContentPage("BT /F1 12 Tf " + PdfBuilder::textMatrix(degrees, shear, 300, 400)
        + " (o) Tj /F2 12 Tf (J) Tj /F1 24 Tf 0.00001 Tz (x) Tj 100 Tz /F1 12 Tf (ce) Tj ET\n");
    const QString path = writePdf(pdf, QStringLiteral("turned.pdf"));
    MuPdfDocument doc(ctx, path);
    QVERIFY(doc.load());

    // the boxes around MuPDF's quads, read here apart from the document
    QList<QRectF> around;
    fz_document *file = fz_open_document(ctx, path.toUtf8().constData());
    fz_page *page = fz_load_page(ctx, file, 0);
    fz_stext_page *text = fz_new_stext_page_from_page(ctx, page, nullptr);
    // Scaled in float, as the document's boxes are expected to be, so the unchanged boxes can be
    // compared exactly.
    const fz_matrix scale = fz_scale(float(zoom), float(zoom));
    for (fz_stext_block *block = text->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line *line = block->u.t.first_line; line; line = line->next) {
            for (fz_stext_char *ch = line->first_char; ch; ch = ch->next) {
                // The axis-aligned box around each quad, after scaling by the zoom.
                const fz_rect r = fz_transform_rect(fz_rect_from_quad(ch->quad), scale);
                around.append(QRectF(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0));
            }
        }
    }
    fz_drop_stext_page(ctx, text);
    fz_drop_page(ctx, page);
    fz_drop_document(ctx, file);

    const QList<QRectF> boxes = doc.charRects(0, zoom);
    // Seven characters: o, the three letters from 'J', x, c and e.
    QCOMPARE(boxes.size(), 7);
    QCOMPARE(around.size(), boxes.size());
    const QRectF glyph = boxes.at(1);
    for (int i = 0; i < boxes.size(); ++i) {
        // Letters not listed must match MuPDF's box around their quad exactly.
        if (!emptied.contains(i)) {
            QCOMPARE(boxes.at(i), around.at(i));
            continue;
        }
        // a sliver on the glyph's far edge becomes a box of no width, which stays inside the glyph's box
        const QRectF &box = boxes.at(i);
        QVERIFY(!around.at(i).isEmpty());
        QVERIFY(box.isEmpty() && !box.isNull());
        QCOMPARE(box.height(), around.at(i).height());
        QVERIFY(glyph.left() <= box.left() && box.right() <= glyph.right());
        QVERIFY(glyph.top() <= box.top() && box.bottom() <= glyph.bottom());
    }
    // The zero-width "x" still counts as a character, and the three letters of 'J' read back in
    // place.
    QCOMPARE(doc.selectedText(0, 6), QStringLiteral("offixce"));
}

void TestCharBoxes::failingPageWarnsAndGivesNothing()
{
    // the page tree claims a second page that is not there, so loading it fails inside MuPDF
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Hello")});
    QByteArray data = pdf.build();
    // The builder's page tree must declare its count exactly once, so the replace below changes
    // only that entry.
    QCOMPARE(data.count("/Count 1 >>"), 1);
    // The tree now claims two pages while holding one, so the page count reads 2 but loading page
    // 1 fails inside MuPDF.
    data.replace("/Count 1 >>", "/Count 2 >>");
    const QString path = dir.filePath(QStringLiteral("missing.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
    file.close();

    MuPdfDocument doc(ctx, path);
    QVERIFY(doc.load());
    QCOMPARE(doc.pageCount(), 2);

    // ignoreMessage also requires the warning: if charRects stayed silent, the test would fail.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to extract char rects: .+")));
    QVERIFY(doc.charRects(1, 1.0).isEmpty());

    doc.setCurrentPage(1);
    // selectedText reads the current page, so page 1 must be made current before its failure can
    // show.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to get selected text: .+")));
    QCOMPARE(doc.selectedText(0, 4), QString());

    // the object stays usable
    doc.setCurrentPage(0);
    // After both failures page 0 still gives its five boxes for "Hello" and its text.
    QCOMPARE(doc.charRects(0, 1.0).size(), 5);
    QCOMPARE(doc.selectedText(0, 4), QStringLiteral("Hello"));
}

// The tests need no GUI, only the core event loop QTest provides.
QTEST_GUILESS_MAIN(TestCharBoxes)
#include "tst_charboxes.moc"
