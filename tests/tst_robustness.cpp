// Damaged and odd files opened through the window: each either opens and survives every
// document operation, or gives exactly one error box and changes nothing.
#include "mainwindow.h"
#include "mupdfdocument.h"
#include "pdfbuilder.h"
#include "zipbuilder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Each data row runs in a fresh MainWindow, so one damaged file cannot affect the next.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void damagedFileNeverCrashes_data();
    void damagedFileNeverCrashes();

private:
    // The directory lasts for the whole test run, and every row writes under a different name.
    QTemporaryDir dir;
};

namespace {

// Two text pages and a two-entry outline give search, selection and the table of contents real
// content to work on.
QByteArray goodPdf()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Alpha beta gamma"), QStringLiteral("delta epsilon")});
    pdf.addTextPage({QStringLiteral("Second page text")});
    pdf.setOutline({{QStringLiteral("One"), true, 0, {}, {}}, {QStringLiteral("Two"), true, 1, {}, {}}});
    return pdf.build();
}

// Inverts every byte at index every/2, then every steps on: with every 7 that is bytes 3, 10, 17
// and so on. The array is taken by value, so the caller's copy stays intact.
QByteArray flipped(QByteArray data, int every)
{
    for (int i = every / 2; i < data.size(); i += every)
        data[i] = char(~data.at(i));
    return data;
}

// Answers every message box that shows up while the window works, and counts them.
struct BoxCounter
{
    int boxes = 0;
    QString lastText;
    QTimer timer;

    BoxCounter()
    {
        // With interval 0 the timeout fires whenever the event loop is idle, including inside a
        // modal box's own loop, so a box that openDocument shows is answered instead of blocking
        // the test.
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            // Only message boxes are counted and accepted; other modal widgets are left alone.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                ++boxes;
                lastText = box->text();
                box->accept();
            }
        });
        timer.start();
    }
};

} // namespace

void TestWindow::init()
{
    // Runs before every row so that recent files stored by an earlier row cannot fail the
    // empty-list check in the failure branch.
    QFile::remove(QCoreApplication::applicationDirPath() + QStringLiteral("/settings.ini"));
}

void TestWindow::damagedFileNeverCrashes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("data");
    // 1: must open, 0: must fail, -1: MuPDF may repair it or not
    QTest::addColumn<int>("opens");

    const QByteArray pdf = goodPdf();
    const QByteArray epub = ZipBuilder::epub({QStringLiteral("A chapter of an e-book."), QStringLiteral("More.")});
    QTest::newRow("intact pdf") << "intact.pdf" << pdf << 1;
    // Rows marked -1 assert no outcome, only that whichever outcome happens meets its branch's
    // rules.
    QTest::newRow("pdf cut in half") << "half.pdf" << pdf.left(pdf.size() / 2) << -1;
    QTest::newRow("pdf without its trailer") << "notrailer.pdf" << pdf.left(pdf.lastIndexOf("trailer")) << -1;
    QTest::newRow("pdf header only") << "header.pdf" << pdf.left(16) << 0;
    QTest::newRow("pdf bytes flipped") << "flipped.pdf" << flipped(pdf, 97) << -1;
    QTest::newRow("pdf bytes flipped densely") << "dense.pdf" << flipped(pdf, 7) << -1;
    QTest::newRow("zero bytes") << "empty.pdf" << QByteArray() << 0;
    QTest::newRow("text named pdf") << "notes.pdf" << QByteArray("just some words\nand more\n") << 0;
    QTest::newRow("pdf named epub") << "wrong.epub" << pdf << -1;
    QTest::newRow("epub named pdf") << "wrong.pdf" << epub << -1;
    QTest::newRow("intact epub") << "book.epub" << epub << 1;
    QTest::newRow("epub zip cut") << "cut.epub" << epub.left(epub.size() * 2 / 3) << -1;
    QTest::newRow("epub zip cut early") << "early.epub" << epub.left(60) << 0;
    // "<dir>" and "<missing>" are markers, not file contents: the test body creates a directory or
    // writes nothing.
    QTest::newRow("directory") << "folder.pdf" << QByteArray("<dir>") << 0;
    QTest::newRow("missing file") << "missing.pdf" << QByteArray("<missing>") << 0;
}

void TestWindow::damagedFileNeverCrashes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, data);
    QFETCH(int, opens);

    const QString path = dir.filePath(name);
    if (data == "<dir>") {
        QVERIFY(QDir(dir.path()).mkpath(name));
    } else if (data != "<missing>") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The QFile closes when it leaves this block, so the bytes are on disk before the window
        // opens the path.
        file.write(data);
    }

    MainWindow window;
    window.resize(900, 700);
    // The counter must be running before openDocument, since any error box appears during that
    // call.
    BoxCounter counter;
    window.openDocument(path, 0);

    if (opens >= 0)
        QCOMPARE(!window.documents.isEmpty(), opens == 1);
    // A failed open must leave exactly one box with this text, no tab and no recent-file entry.
    if (window.documents.isEmpty()) {
        QCOMPARE(counter.boxes, 1);
        QCOMPARE(counter.lastText, QStringLiteral("Failed to load the document."));
        QCOMPARE(window.tabWidget->count(), 0);
        QVERIFY(window.settings.recentFiles.isEmpty());
        return;
    }

    QCOMPARE(counter.boxes, 0);
    QCOMPARE(window.tabWidget->count(), 1);
    MuPdfDocument *document = window.documents.first();
    // Drives every page through rendering, character boxes at scale 1.5, page size and selecting
    // all its text. A page with no characters asks for selectedText(0, -1).
    for (int page = 0; page < document->pageCount(); ++page) {
        document->setCurrentPage(page);
        window.renderActivePage();
        const qsizetype chars = document->charRects(page, 1.5).size();
        document->pageSize(page);
        document->selectedText(0, int(chars) - 1);
    }
    document->search(QStringLiteral("a"));
    document->tableOfContents();
    // Any box raised by the page walk, search or outline makes this comparison fail.
    QCOMPARE(counter.boxes, 0);
}

QTEST_MAIN(TestWindow)
#include "tst_robustness.moc"
