#include "appsettings.h"
#include "mainwindow.h"
#include "mupdfdocument.h"
#include "pdfbuilder.h"
#include "selectionlabel.h"
#include "viewerwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

// The window keeps a selection only over text, and Ctrl+C copies what lies under it.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void selectionIsKeptOnlyOverText_data();
    void selectionIsKeptOnlyOverText();
    void ctrlCCopiesTheTextUnderTheKeptRectangle_data();
    void ctrlCCopiesTheTextUnderTheKeptRectangle();

private:
    // Shows a window at the given zoom with the fixture open; the caller owns it.
    MainWindow *openFixture(double zoom);
    static SelectionLabel *labelOf(MainWindow *window);
    static void drag(SelectionLabel *label, const QPoint &from, const QPoint &to);
    static QPoint centreOf(const QRectF &box) { return box.center().toPoint(); }

    QTemporaryDir dir;
    QString fixture;
};

void TestWindow::initTestCase()
{
    QVERIFY(dir.isValid());
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Hello world"), QStringLiteral("          "), QStringLiteral("third line")});
    fixture = dir.filePath(QStringLiteral("book.pdf"));
    QVERIFY(pdf.write(fixture));
}

void TestWindow::init()
{
    QFile::remove(AppSettings::filePath());
}

MainWindow *TestWindow::openFixture(double zoom)
{
    auto *window = new MainWindow;
    window->show();
    // after the first show, which loads the settings
    window->settings.zoomFactor = zoom;
    window->openDocument(fixture, 0);
    return window;
}

SelectionLabel *TestWindow::labelOf(MainWindow *window)
{
    auto *view = qobject_cast<ViewerWidget *>(window->tabWidget->currentWidget());
    return view ? qobject_cast<SelectionLabel *>(view->widget()) : nullptr;
}

void TestWindow::drag(SelectionLabel *label, const QPoint &from, const QPoint &to)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(label->mapToGlobal(from)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &press);
    QMouseEvent move(
        QEvent::MouseMove, QPointF(to), QPointF(label->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(label->mapToGlobal(to)), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &release);
}

void TestWindow::selectionIsKeptOnlyOverText_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("kept");

    // "Hello world" is boxes 0 to 10, the second line holds nothing but ten spaces, 11 to 20
    QTest::newRow("a line of spaces") << 1.0 << 11 << 20 << false;
    QTest::newRow("a line of spaces at zoom 2") << 2.0 << 11 << 20 << false;
    QTest::newRow("one space at zoom 1.5") << 1.5 << 15 << 15 << false;
    QTest::newRow("a letter") << 1.0 << 6 << 6 << true;
    QTest::newRow("a word at zoom 2") << 2.0 << 6 << 10 << true;
    QTest::newRow("empty space beside the text") << 1.0 << -1 << -1 << false;
}

void TestWindow::selectionIsKeptOnlyOverText()
{
    QFETCH(double, zoom);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, kept);

    QScopedPointer<MainWindow> window(openFixture(zoom));
    SelectionLabel *label = labelOf(window.data());
    QVERIFY(label);
    const QList<QRectF> boxes = window->documents.first()->charRects(0, zoom);
    QCOMPARE(boxes.size(), 31);

    // a kept selection first, so that the gesture under test must also clear it
    drag(label, centreOf(boxes.at(0)), centreOf(boxes.at(1)));
    QVERIFY(window->copyAction->isEnabled());

    QPoint from(boxes.at(0).left() - 200, boxes.at(0).center().y());
    QPoint to = from;
    QRectF united;
    if (first >= 0) {
        from = centreOf(boxes.at(first));
        to = centreOf(boxes.at(last));
        for (int i = first; i <= last; ++i)
            united = united.united(boxes.at(i));
    }
    drag(label, from, to);

    QCOMPARE(window->copyAction->isEnabled(), kept);
    QCOMPARE(window->selectionRect, kept ? united.toRect() : QRect());
    QCOMPARE(label->hasSelection(), kept);
}

void TestWindow::ctrlCCopiesTheTextUnderTheKeptRectangle_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("selected");

    QTest::newRow("a word at zoom 1") << 1.0 << 6 << 10 << QStringLiteral("world");
    QTest::newRow("a word at zoom 2") << 2.0 << 6 << 10 << QStringLiteral("world");
    QTest::newRow("a word at zoom 0.5") << 0.5 << 0 << 4 << QStringLiteral("Hello");
    QTest::newRow("a word on the third line at zoom 1.5") << 1.5 << 27 << 30 << QStringLiteral("line");
}

void TestWindow::ctrlCCopiesTheTextUnderTheKeptRectangle()
{
    QFETCH(double, zoom);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, selected);

    QScopedPointer<MainWindow> window(openFixture(zoom));
    QVERIFY(QTest::qWaitForWindowActive(window.data()));
    SelectionLabel *label = labelOf(window.data());
    QVERIFY(label);
    const QList<QRectF> boxes = window->documents.first()->charRects(0, zoom);
    QCOMPARE(boxes.size(), 31);

    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    QTest::keyClick(window.data(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("before"));

    drag(label, centreOf(boxes.at(first)), centreOf(boxes.at(last)));
    QVERIFY(window->copyAction->isEnabled());
    QRectF united;
    for (int i = first; i <= last; ++i)
        united = united.united(boxes.at(i));
    QCOMPARE(window->selectionRect, united.toRect());
    QTest::keyClick(window.data(), Qt::Key_C, Qt::ControlModifier);
    // MuPDF's selection between the rounded rectangle's corners may reach back to the start of the
    // line, but it always holds the selected word; at a wrong zoom the corners would fall elsewhere
    const QString copied = clipboard->text();
    QVERIFY2(copied.contains(selected), qPrintable(copied));
    QCOMPARE(copied, window->documents.first()->selectedText(QRectF(window->selectionRect), zoom));

    // showing the page again drops the selection, and with it the copy
    clipboard->setText(QStringLiteral("after"));
    window->renderActivePage();
    QVERIFY(!window->copyAction->isEnabled());
    QVERIFY(!label->hasSelection());
    QTest::keyClick(window.data(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("after"));
}

QTEST_MAIN(TestWindow)
#include "tst_selection_window.moc"
