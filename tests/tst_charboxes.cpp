#include "mupdfdocument.h"
#include "pdfbuilder.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <mupdf/fitz.h>

// Character boxes and the text under a selection rectangle, read through MuPDF's structured text.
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
    void selectedTextRunsBetweenTheCorners_data();
    void selectedTextRunsBetweenTheCorners();
    void selectedTextReadsTheCurrentPage();
    void failingPageWarnsAndGivesNothing();

private:
    QString writePdf(const PdfBuilder &pdf, const QString &name);
    static QRectF unite(const QList<QRectF> &boxes, int first, int last);

    fz_context *ctx = nullptr;
    QTemporaryDir dir;
};

void TestCharBoxes::initTestCase()
{
    QVERIFY(dir.isValid());
    ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    QVERIFY(ctx);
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

QRectF TestCharBoxes::unite(const QList<QRectF> &boxes, int first, int last)
{
    QRectF r;
    for (int i = first; i <= last; ++i)
        r = r.united(boxes.at(i));
    return r;
}

void TestCharBoxes::imagePageHasNoBoxesAndNoText()
{
    PdfBuilder pdf;
    pdf.addImagePage();
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("image.pdf")));
    QVERIFY(doc.load());
    QVERIFY(doc.charRects(0, 1.0).isEmpty());
    QCOMPARE(doc.selectedText(QRectF(0, 0, 612, 792), 1.0), QString());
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
    for (int i = 1; i < 11; ++i) {
        QCOMPARE(boxes.at(i).top(), boxes.at(0).top());
        QVERIFY(boxes.at(i).left() >= boxes.at(i - 1).right() - 0.01);
    }
    QVERIFY(boxes.at(11).top() > boxes.at(10).bottom() - 0.01);
    QCOMPARE(boxes.at(11).left(), boxes.at(0).left());
    for (int i = 12; i < 22; ++i)
        QCOMPARE(boxes.at(i).top(), boxes.at(11).top());
    QCOMPARE(doc.selectedText(boxes.at(5), 1.0), QStringLiteral(" "));
}

void TestCharBoxes::boxesAreScaledInSinglePrecision_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRectF>("expected");

    QTest::newRow("zoom 1") << 1.0 << QRectF(10, 20, 5, 12);
    QTest::newRow("zoom 2") << 2.0 << QRectF(20, 40, 10, 24);
    // 1.1 has no exact binary form: the float and double products differ in the low bits
    const float z = 1.1f;
    const float x0 = 10 * z, y0 = 20 * z, x1 = 15 * z, y1 = 32 * z;
    QTest::newRow("zoom 1.1") << 1.1 << QRectF(x0, y0, x1 - x0, y1 - y0);
}

void TestCharBoxes::boxesAreScaledInSinglePrecision()
{
    QFETCH(double, zoom);
    QFETCH(QRectF, expected);

    // the glyph's box spans x 10 to 15 and y 20 to 32 in page space
    PdfBuilder pdf;
    pdf.addBoxFontPage("BT /F3 2 Tf 10 762 Td (AA) Tj ET", 612, 792);
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("box.pdf")));
    QVERIFY(doc.load());

    const QList<QRectF> boxes = doc.charRects(0, zoom);
    QCOMPARE(boxes.size(), 2);
    const QRectF box = boxes.first();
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

    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY(doc.charRects(page, 1.0).isEmpty());
    if (!loaded)
        QCOMPARE(doc.selectedText(QRectF(0, 0, 612, 792), 1.0), QString());
}

void TestCharBoxes::selectedTextRunsBetweenTheCorners_data()
{
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<QString>("expected");

    // "Hello world" is boxes 0 to 10, "second line" 11 to 21, "third and last" 22 to 35
    QTest::newRow("one word") << 6 << 10 << 1.0 << false << QStringLiteral("world");
    QTest::newRow("one word at zoom 2") << 6 << 10 << 2.0 << false << QStringLiteral("world");
    QTest::newRow("one word at zoom 0.5") << 6 << 10 << 0.5 << false << QStringLiteral("world");
    QTest::newRow("a space") << 5 << 5 << 1.0 << false << QStringLiteral(" ");
    // the enclosing rectangle reaches left to the start of the second line, so its top-left corner
    // lies before "Hello": the text runs from there, with one line feed per line end
    QTest::newRow("into the next line") << 8 << 14 << 1.0 << false << QStringLiteral("Hello world\nsecond line");
    QTest::newRow("into the next line, reversed")
        << 8 << 14 << 1.0 << true << QStringLiteral("Hello world\nsecond line");
    QTest::newRow("three lines") << 0 << 35 << 1.0 << false
                                 << QStringLiteral("Hello world\nsecond line\nthird and last");
}

void TestCharBoxes::selectedTextRunsBetweenTheCorners()
{
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(double, zoom);
    QFETCH(bool, reversed);
    QFETCH(QString, expected);

    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Hello world"), QStringLiteral("second line"), QStringLiteral("third and last")});
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("select.pdf")));
    QVERIFY(doc.load());

    const QList<QRectF> boxes = doc.charRects(0, zoom);
    QCOMPARE(boxes.size(), 36);
    QRectF rect = unite(boxes, first, last);
    if (reversed)
        rect = QRectF(rect.bottomRight(), rect.topLeft());
    const QString text = doc.selectedText(rect, zoom);
    QCOMPARE(text, expected);
    QVERIFY(!text.contains(QLatin1Char('\r')));
}

void TestCharBoxes::selectedTextReadsTheCurrentPage()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("first")});
    pdf.addTextPage({QStringLiteral("other")});
    MuPdfDocument doc(ctx, writePdf(pdf, QStringLiteral("pages.pdf")));
    QVERIFY(doc.load());

    const QList<QRectF> boxes = doc.charRects(0, 1.0);
    const QRectF rect = unite(boxes, 0, boxes.size() - 1);
    QCOMPARE(doc.selectedText(rect, 1.0), QStringLiteral("first"));
    doc.setCurrentPage(1);
    // the narrower word's rectangle covers only the start of the other page's word
    QCOMPARE(doc.selectedText(rect, 1.0), QStringLiteral("oth"));
}

void TestCharBoxes::failingPageWarnsAndGivesNothing()
{
    // the page tree claims a second page that is not there, so loading it fails inside MuPDF
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Hello")});
    QByteArray data = pdf.build();
    QCOMPARE(data.count("/Count 1 >>"), 1);
    data.replace("/Count 1 >>", "/Count 2 >>");
    const QString path = dir.filePath(QStringLiteral("missing.pdf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(data), data.size());
    file.close();

    MuPdfDocument doc(ctx, path);
    QVERIFY(doc.load());
    QCOMPARE(doc.pageCount(), 2);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to extract char rects: .+")));
    QVERIFY(doc.charRects(1, 1.0).isEmpty());

    doc.setCurrentPage(1);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to get selected text: .+")));
    QCOMPARE(doc.selectedText(QRectF(0, 0, 612, 792), 1.0), QString());

    // the object stays usable
    doc.setCurrentPage(0);
    QCOMPARE(doc.charRects(0, 1.0).size(), 5);
    QCOMPARE(doc.selectedText(QRectF(0, 0, 612, 792), 1.0), QStringLiteral("Hello"));
}

QTEST_GUILESS_MAIN(TestCharBoxes)
#include "tst_charboxes.moc"
