#include "appsettings.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "pdfbuilder.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QHBoxLayout>
#include <QHash>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <memory>

// Counts the presses of one key that reach the object it watches; the modifiers arrive as presses of their own.
class KeyCounter : public QObject
{
public:
    explicit KeyCounter(int key)
        : key(key)
    { }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == key)
            ++count;
        return false;
    }

private:
    int key;
};

// A window manager that, as icewm does once the minimum size changed while the window was maximised, gives the
// window back the size it had while maximised when it turns normal, before the window can ask for a geometry.
class SizeKeepingManager : public QObject
{
public:
    SizeKeepingManager(QWidget *window, QSize maximisedSize)
        : window(window)
        , maximisedSize(maximisedSize)
    {
        // the last application filter installed sees events first
        qApp->installEventFilter(this);
    }
    bool restored = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!restored && watched == window && event->type() == QEvent::WindowStateChange
            && !(window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
            restored = true;
            window->windowHandle()->resize(maximisedSize);
        }
        return false;
    }

private:
    QWidget *window;
    QSize maximisedSize;
};

// A window manager that, as openbox does on the way between full screen and maximised, reports the window normal
// for a moment before it reports the state asked for.
class NormalPassingManager : public QObject
{
public:
    explicit NormalPassingManager(QWidget *window)
        : window(window)
    {
        qApp->installEventFilter(this);
    }
    // both reports have reached the window
    bool done() const { return reports == 2; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        QWindow *handle = window->windowHandle();
        if (watched != handle || event->type() != QEvent::WindowStateChange)
            return false;
        if (asked) {
            ++reports;
            return false;
        }
        asked = handle->windowStates();
        handle->setWindowStates(Qt::WindowNoState);
        handle->setWindowStates(asked);
        // the toolkit's own report of the state asked for gives way to the two
        return true;
    }

private:
    QWidget *window;
    Qt::WindowStates asked;
    int reports = 0;
};

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void titleBarLayout();
    void hoverCursor_data();
    void hoverCursor();
    void hoverBandsAtSubPixelPositions_data();
    void hoverBandsAtSubPixelPositions();
    void narrowWindowFlagsBothSides();
    void edgeDrag_data();
    void edgeDrag();
    void resizeBelowMinimumFreezesGeometry();
    void pressBesidePageAfterCrossingBand();
    void bandOverChildResizes_data();
    void bandOverChildResizes();
    void noResizeBandWhenMaximisedOrFullScreen_data();
    void noResizeBandWhenMaximisedOrFullScreen();
    void titleBarDoubleClickTogglesMaximised();
    void restoreGivesBackNormalGeometry_data();
    void restoreGivesBackNormalGeometry();
    void titleBarDragMovesWindow();
    void lostReleaseEndsDrag_data();
    void lostReleaseEndsDrag();
    void labelPressOpensPrompt_data();
    void labelPressOpensPrompt();
    void ctrlWheelZooms_data();
    void ctrlWheelZooms();
    void ctrlKeysInDialogZoomOnce_data();
    void ctrlKeysInDialogZoomOnce();
    void ctrlEqualInMainWindowZoomsOnce();

private:
    QString writeBook(int pages);
    static void hover(MainWindow &window, QPoint pos);
    // origin: the window's top-left on screen when the gesture began; null for where it is now
    static void sendMouse(MainWindow &window, QEvent::Type type, QPoint pos, Qt::MouseButton button,
        Qt::MouseButtons buttons, QPoint origin = QPoint());
    static bool cursorUnset(const MainWindow &window);

    QTemporaryDir dir;
};

void TestWindow::init()
{
    QFile::remove(AppSettings::filePath());
}

QString TestWindow::writeBook(int pages)
{
    PdfBuilder pdf;
    for (int p = 0; p < pages; ++p)
        pdf.addTextPage({QStringLiteral("Page %1").arg(p + 1)});
    const QString path = dir.filePath(QStringLiteral("book%1.pdf").arg(pages));
    pdf.write(path);
    return path;
}

void TestWindow::sendMouse(
    MainWindow &window, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint origin)
{
    const QPoint global = origin.isNull() ? window.mapToGlobal(pos) : origin + pos;
    QMouseEvent event(type, QPointF(window.mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    // to the window's QWindow, as the platform delivers it: the window routes it on to the child under it
    QApplication::sendEvent(window.windowHandle(), &event);
}

bool TestWindow::cursorUnset(const MainWindow &window)
{
    // a top-level window keeps WA_SetCursor after unsetCursor; its cursor falls back to the arrow
    return window.cursor().shape() == Qt::ArrowCursor;
}

void TestWindow::hover(MainWindow &window, QPoint pos)
{
    sendMouse(window, QEvent::MouseMove, pos, Qt::NoButton, Qt::NoButton);
}

void TestWindow::titleBarLayout()
{
    MainWindow window;
    QCOMPARE(window.titleBar->objectName(), QStringLiteral("customTitleBar"));
    QCOMPARE(window.titleBar->height(), 32);
    QCOMPARE(window.titleBar->minimumHeight(), 32);
    QCOMPARE(window.titleBar->maximumHeight(), 32);
    QCOMPARE(window.titleBar->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QVERIFY(window.titleBar->testAttribute(Qt::WA_MouseTracking));

    auto *layout = qobject_cast<QHBoxLayout *>(window.titleBar->layout());
    QVERIFY(layout);
    QCOMPARE(layout->contentsMargins(), QMargins(5, 0, 5, 0));
    QCOMPARE(layout->spacing(), 5);
    QCOMPARE(layout->count(), 5);

    const QStringList texts {QStringLiteral("\u2630"), QStringLiteral("Tindrel"), QStringLiteral("_"),
        QStringLiteral("[]"), QStringLiteral("X")};
    const QStringList names {QString(), QString(), QStringLiteral("minimizeButton"), QStringLiteral("maximizeButton"),
        QStringLiteral("closeButton")};
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        QVERIFY(widget);
        QCOMPARE(widget->objectName(), names.at(i));
        QCOMPARE(layout->stretch(i), i == 1 ? 1 : 0);
        if (auto *button = qobject_cast<QToolButton *>(widget)) {
            QCOMPARE(button->text(), texts.at(i));
        } else {
            auto *caption = qobject_cast<QLabel *>(widget);
            QVERIFY(caption);
            QCOMPARE(caption->text(), texts.at(i));
            QCOMPARE(caption->alignment(), Qt::AlignCenter);
            QVERIFY(caption->testAttribute(Qt::WA_MouseTracking));
        }
    }
    QCOMPARE(layout->itemAt(0)->widget(), window.menuButton);
    QCOMPARE(window.menuButton->menu(), window.mainMenu);
    QCOMPARE(window.menuButton->popupMode(), QToolButton::InstantPopup);
    // the menu stays the window's child, not the title bar's
    QCOMPARE(window.mainMenu->parent(), &window);
}

void TestWindow::hoverCursor_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("cursor");

    const int none = -1;
    // the window is 400 × 300
    QTest::newRow("top-left (3,3)") << QPoint(3, 3) << 3 << int(Qt::SizeFDiagCursor);
    QTest::newRow("top-right (w-3,3)") << QPoint(397, 3) << 5 << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-left") << QPoint(3, 297) << 10 << int(Qt::SizeBDiagCursor);
    QTest::newRow("bottom-right") << QPoint(397, 297) << 12 << int(Qt::SizeFDiagCursor);
    QTest::newRow("left (4,100)") << QPoint(4, 100) << 2 << int(Qt::SizeHorCursor);
    QTest::newRow("right (w-4,100)") << QPoint(396, 100) << 4 << int(Qt::SizeHorCursor);
    QTest::newRow("top (100,4)") << QPoint(100, 4) << 1 << int(Qt::SizeVerCursor);
    QTest::newRow("bottom (100,h-4)") << QPoint(100, 296) << 8 << int(Qt::SizeVerCursor);
    QTest::newRow("left band ends at 5") << QPoint(5, 100) << 0 << none;
    QTest::newRow("(w-5,100)") << QPoint(395, 100) << 0 << none;
    QTest::newRow("(100,h-5)") << QPoint(100, 295) << 0 << none;
    QTest::newRow("inside") << QPoint(200, 150) << 0 << none;
}

void TestWindow::hoverCursor()
{
    QFETCH(QPoint, pos);
    QFETCH(int, edges);
    QFETCH(int, cursor);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // the first show applies the stored (here: default) geometry
    window.resize(400, 300);
    QCOMPARE(window.size(), QSize(400, 300));

    // a cursor left over from an earlier hover must be unset when the pointer leaves the band
    hover(window, QPoint(2, 150));
    QVERIFY(!cursorUnset(window));

    hover(window, pos);
    QCOMPARE(window.resizeEdges, edges);
    if (cursor < 0) {
        QVERIFY(cursorUnset(window));
    } else {
        QCOMPARE(int(window.cursor().shape()), cursor);
    }
}

void TestWindow::hoverBandsAtSubPixelPositions_data()
{
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<int>("edges");

    // the window is 400 × 300; a tablet or a high-resolution pointer reports fractions of a pixel
    QTest::newRow("left, 4.6") << QPointF(4.6, 100) << 2;
    QTest::newRow("top, 4.5") << QPointF(100, 4.5) << 1;
    QTest::newRow("right, w-4.6") << QPointF(395.4, 100) << 4;
    QTest::newRow("bottom, h-4.5") << QPointF(100, 295.5) << 8;
    QTest::newRow("left band ends at 5.0") << QPointF(5.0, 100) << 0;
    QTest::newRow("right band starts past w-5") << QPointF(395.0, 100) << 0;
}

void TestWindow::hoverBandsAtSubPixelPositions()
{
    QFETCH(QPointF, pos);
    QFETCH(int, edges);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // the first show applies the stored (here: default) geometry
    window.resize(400, 300);
    QMouseEvent event(QEvent::MouseMove, pos, window.mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(window.windowHandle(), &event);
    QCOMPARE(window.resizeEdges, edges);
}

void TestWindow::narrowWindowFlagsBothSides()
{
    MainWindow window;
    window.layout()->setSizeConstraint(QLayout::SetNoConstraint);
    window.setMinimumSize(0, 0);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // the first show applies the stored (here: default) geometry
    window.resize(8, 300);
    QCOMPARE(window.width(), 8);
    hover(window, QPoint(4, 100));
    QCOMPARE(window.resizeEdges, 2 | 4);
    QCOMPARE(window.cursor().shape(), Qt::SizeHorCursor);
}

void TestWindow::edgeDrag_data()
{
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QMargins>("change");

    // change: how far the left, top, right and bottom sides move
    QTest::newRow("left inwards") << QPoint(2, 150) << QPoint(50, 7) << QMargins(50, 0, 0, 0);
    QTest::newRow("left outwards") << QPoint(2, 150) << QPoint(-30, 0) << QMargins(-30, 0, 0, 0);
    QTest::newRow("right") << QPoint(398, 150) << QPoint(40, -9) << QMargins(0, 0, 40, 0);
    QTest::newRow("top") << QPoint(150, 1) << QPoint(3, 10) << QMargins(0, 10, 0, 0);
    QTest::newRow("bottom") << QPoint(150, 298) << QPoint(0, -20) << QMargins(0, 0, 0, -20);
    QTest::newRow("top-left") << QPoint(1, 1) << QPoint(-15, -25) << QMargins(-15, -25, 0, 0);
    QTest::newRow("bottom-right") << QPoint(398, 298) << QPoint(30, 20) << QMargins(0, 0, 30, 20);
    QTest::newRow("top-right") << QPoint(398, 1) << QPoint(30, 20) << QMargins(0, 20, 30, 0);
}

void TestWindow::edgeDrag()
{
    QFETCH(QPoint, press);
    QFETCH(QPoint, delta);
    QFETCH(QMargins, change);

    MainWindow window;
    window.setMinimumSize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // the first show applies the stored (here: default) geometry
    window.setGeometry(200, 150, 400, 300);
    const QRect start = window.geometry();
    QCOMPARE(start.size(), QSize(400, 300));

    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    hover(window, press);
    sendMouse(window, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton, origin);
    QVERIFY(window.resizing);
    // in steps: each one is measured from the press point, not from the previous step
    sendMouse(window, QEvent::MouseMove, press + delta / 2, Qt::NoButton, Qt::LeftButton, origin);
    sendMouse(window, QEvent::MouseMove, press + delta, Qt::NoButton, Qt::LeftButton, origin);
    const QRect expected(QPoint(start.left() + change.left(), start.top() + change.top()),
        QPoint(start.right() + change.right(), start.bottom() + change.bottom()));
    QCOMPARE(window.geometry(), expected);

    sendMouse(window, QEvent::MouseButtonRelease, press + delta, Qt::LeftButton, Qt::NoButton, origin);
    QVERIFY(!window.resizing);
    QVERIFY(cursorUnset(window));
    // after the release a move is a hover again and resizes nothing
    sendMouse(window, QEvent::MouseMove, press, Qt::NoButton, Qt::NoButton, origin);
    QCOMPARE(window.geometry(), expected);
}

void TestWindow::resizeBelowMinimumFreezesGeometry()
{
    MainWindow window;
    window.setMinimumSize(300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // the first show applies the stored (here: default) geometry
    window.setGeometry(100, 100, 500, 400);
    const QPoint corner(498, 398);

    hover(window, corner);
    QCOMPARE(window.resizeEdges, 12);
    sendMouse(window, QEvent::MouseButtonPress, corner, Qt::LeftButton, Qt::LeftButton);
    sendMouse(window, QEvent::MouseMove, corner + QPoint(-100, -50), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.geometry(), QRect(100, 100, 400, 350));

    // too narrow: the height does not follow either
    sendMouse(window, QEvent::MouseMove, corner + QPoint(-250, -80), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.geometry(), QRect(100, 100, 400, 350));
    // too low
    sendMouse(window, QEvent::MouseMove, corner + QPoint(-50, -250), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.geometry(), QRect(100, 100, 400, 350));
    // exactly the minimum is accepted
    sendMouse(window, QEvent::MouseMove, corner + QPoint(-200, -200), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.geometry(), QRect(100, 100, 300, 200));
    sendMouse(window, QEvent::MouseMove, corner + QPoint(-150, -80), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.geometry(), QRect(100, 100, 350, 320));
    sendMouse(window, QEvent::MouseButtonRelease, corner, Qt::LeftButton, Qt::NoButton);
}

void TestWindow::pressBesidePageAfterCrossingBand()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // the first show applies the stored (here: default) geometry
    window.setGeometry(100, 100, 900, 700);
    window.openDocument(writeBook(2), 0);
    const QRect start = window.geometry();
    // beside the page, in the scroll area's grey background
    const QPoint beside(30, 300);
    QVERIFY(window.childAt(beside));
    QVERIFY(window.tabWidget->currentWidget()->isAncestorOf(window.childAt(beside)));

    // the pointer crossed the left band on its way in; the moves over the page view that followed
    // took no part, as they never reach the window itself
    hover(window, QPoint(2, 300));
    QCOMPARE(window.resizeEdges, 2);
    sendMouse(window, QEvent::MouseButtonPress, beside, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!window.resizing);
    sendMouse(window, QEvent::MouseMove, beside + QPoint(60, 0), Qt::NoButton, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, beside + QPoint(60, 0), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(window.geometry(), start);
    // the next hover there shows the plain cursor again
    hover(window, beside + QPoint(60, 0));
    QVERIFY(cursorUnset(window));
}

void TestWindow::bandOverChildResizes_data()
{
    QTest::addColumn<QString>("over");
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<QMargins>("change");

    // the window is 600 × 400; change: how far the left, top, right and bottom sides move
    QTest::newRow("bottom, over the status bar")
        << "status bar" << QPoint(300, 398) << 8 << int(Qt::SizeVerCursor) << QPoint(0, -30) << QMargins(0, 0, 0, -30);
    QTest::newRow("bottom-left, over the page label")
        << "page label" << QPoint(2, 397) << 10 << int(Qt::SizeBDiagCursor) << QPoint(-20, 15)
        << QMargins(-20, 0, 0, 15);
    QTest::newRow("right, over the search panel") << "search panel" << QPoint(598, 200) << 4 << int(Qt::SizeHorCursor)
                                                  << QPoint(-40, 0) << QMargins(0, 0, -40, 0);
    QTest::newRow("left, over the outline panel")
        << "outline panel" << QPoint(1, 200) << 2 << int(Qt::SizeHorCursor) << QPoint(25, 0) << QMargins(25, 0, 0, 0);
}

void TestWindow::bandOverChildResizes()
{
    QFETCH(QString, over);
    QFETCH(QPoint, press);
    QFETCH(int, edges);
    QFETCH(int, cursor);
    QFETCH(QPoint, delta);
    QFETCH(QMargins, change);

    MainWindow window;
    window.setMinimumSize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openDocument(writeBook(2), 0);
    window.searchDock->show();
    window.tocDock->show();
    // the first show applies the stored (here: default) geometry
    window.setGeometry(100, 100, 600, 400);
    QCoreApplication::processEvents();
    const QRect start = window.geometry();
    const QHash<QString, QWidget *> children {{QStringLiteral("status bar"), window.statusBar},
        {QStringLiteral("page label"), window.pageLabel}, {QStringLiteral("search panel"), window.searchDock},
        {QStringLiteral("outline panel"), window.tocDock}};
    QWidget *child = children.value(over);
    QWidget *under = window.childAt(press);
    QVERIFY2(under && (under == child || child->isAncestorOf(under)),
        qPrintable(QStringLiteral("under the press: %1").arg(under ? under->metaObject()->className() : "nothing")));

    // a press that reached the page label would open the go-to-page dialog
    ModalAnswerer answerer;
    hover(window, press);
    QCOMPARE(int(window.cursor().shape()), cursor);
    sendMouse(window, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton, start.topLeft());
    QVERIFY(window.resizing);
    QCOMPARE(window.resizeEdges, edges);
    sendMouse(window, QEvent::MouseMove, press + delta, Qt::NoButton, Qt::LeftButton, start.topLeft());
    const QRect expected(QPoint(start.left() + change.left(), start.top() + change.top()),
        QPoint(start.right() + change.right(), start.bottom() + change.bottom()));
    QCOMPARE(window.geometry(), expected);
    sendMouse(window, QEvent::MouseButtonRelease, press + delta, Qt::LeftButton, Qt::NoButton, start.topLeft());
    QVERIFY(!window.resizing);
    QCoreApplication::processEvents();
    QCOMPARE(answerer.titles, QStringList());
}

void TestWindow::noResizeBandWhenMaximisedOrFullScreen_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("maximised") << false;
    QTest::newRow("full screen") << true;
}

void TestWindow::noResizeBandWhenMaximisedOrFullScreen()
{
    QFETCH(bool, fullScreen);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // the first show applies the stored (here: default) geometry
    window.resize(400, 300);
    hover(window, QPoint(2, 150));
    QCOMPARE(window.resizeEdges, 2);

    if (fullScreen)
        window.showFullScreen();
    else
        window.showMaximized();
    QTRY_VERIFY(fullScreen ? window.isFullScreen() : window.isMaximized());
    const QRect geometry = window.geometry();

    hover(window, QPoint(2, 150));
    QVERIFY(cursorUnset(window));
    // the flags of the last hover stay, but a press does not act on them
    QCOMPARE(window.resizeEdges, 2);
    sendMouse(window, QEvent::MouseButtonPress, QPoint(2, 150), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(!window.resizing);
    QVERIFY(!window.moving);
    sendMouse(window, QEvent::MouseMove, QPoint(80, 150), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.geometry(), geometry);
    sendMouse(window, QEvent::MouseButtonRelease, QPoint(80, 150), Qt::LeftButton, Qt::NoButton);
}

void TestWindow::titleBarDoubleClickTogglesMaximised()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // the first show applies the stored (here: default) geometry
    window.resize(400, 300);

    QTest::mouseDClick(window.titleBar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 16));
    QTRY_VERIFY(window.isMaximized());
    // the caption passes the double-click on to the title bar
    QWidget *caption = window.titleBar->layout()->itemAt(1)->widget();
    QTest::mouseDClick(caption, Qt::LeftButton, Qt::NoModifier);
    QTRY_VERIFY(!window.isMaximized());

    // a full-screen window counts as not maximised, so the toggle maximises it
    window.showFullScreen();
    QTRY_VERIFY(window.isFullScreen());
    QTest::mouseDClick(window.titleBar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 16));
    QTRY_VERIFY(window.isMaximized());

    // the "[]" button does the same
    auto *maximize = window.titleBar->findChild<QToolButton *>(QStringLiteral("maximizeButton"));
    QVERIFY(maximize);
    maximize->click();
    QTRY_VERIFY(!window.isMaximized());
    maximize->click();
    QTRY_VERIFY(window.isMaximized());
}

void TestWindow::restoreGivesBackNormalGeometry_data()
{
    QTest::addColumn<QString>("leave");
    QTest::addColumn<bool>("passingNormal");
    QTest::addColumn<QString>("back");

    QTest::newRow("maximise button twice") << "button" << false << "button";
    QTest::newRow("title-bar double-click twice") << "double-click" << false << "double-click";
    QTest::newRow("F11 twice from maximised") << "button" << false << "F11 F11";
    QTest::newRow("full screen and back") << "F11" << false << "F11";
    // the passing normal state comes on the last step of the way out
    QTest::newRow("full screen, then maximised through a passing normal") << "F11 button" << true << "button";
    QTest::newRow("maximised, then full screen through a passing normal") << "button F11" << true << "F11";
    QTest::newRow("the manager maximises and restores") << "manager" << false << "manager";
    QTest::newRow("the manager maximises, the button restores") << "manager" << false << "button";
    QTest::newRow("the manager maximises, then full screen and back by F11") << "manager F11" << false << "F11";
    QTest::newRow("the manager maximises, then full screen, the button twice")
        << "manager F11" << false << "button button";
    QTest::newRow("the manager maximises an axis at a time and restores") << "axes" << false << "manager";
    QTest::newRow("the manager maximises an axis at a time, the button restores") << "axes" << false << "button";
    QTest::newRow("the manager reports maximised after the first axis and restores")
        << "first-axis" << false << "manager";
    QTest::newRow("the manager reports maximised after the first axis, F11 twice")
        << "first-axis" << false << "F11 F11";
}

void TestWindow::restoreGivesBackNormalGeometry()
{
    QFETCH(QString, leave);
    QFETCH(bool, passingNormal);
    QFETCH(QString, back);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // the status bar's texts make it the widest part, so its size grip sets the minimum width
    window.openDocument(writeBook(12), 0);
    window.setGeometry(60, 50, 500, 360);
    // the layouts settle the minimum size from posted requests
    QCoreApplication::processEvents();
    const QRect normal = window.geometry();
    const QSize normalMinimum = window.minimumSize();

    auto *maximize = window.titleBar->findChild<QToolButton *>(QStringLiteral("maximizeButton"));
    QVERIFY(maximize);
    const auto step = [&](const QString &how) {
        if (how == QLatin1String("button"))
            maximize->click();
        else if (how == QLatin1String("double-click"))
            QTest::mouseDClick(window.titleBar, Qt::LeftButton, Qt::NoModifier, QPoint(200, 16));
        else if (how == QLatin1String("F11"))
            QTest::keyClick(&window, Qt::Key_F11);
        else if (window.isMaximized())
            window.windowHandle()->setWindowStates(Qt::WindowNoState);
        else {
            QWindow *handle = window.windowHandle();
            const QRect area = window.screen()->availableGeometry();
            if (how != QLatin1String("manager")) {
                // as fluxbox does: the height first, and it may report the window maximised before the width
                handle->resize(handle->width(), area.height());
                handle->setPosition(handle->x(), area.y());
                // the window system's reports of that step come in on their own
                QCoreApplication::processEvents();
            }
            // as icewm does: resized, then moved, and only then reported maximised
            if (how != QLatin1String("first-axis")) {
                handle->resize(area.size());
                handle->setPosition(area.topLeft());
            }
            handle->setWindowStates(Qt::WindowMaximized);
        }
    };
    const QStringList leaveSteps = leave.split(QLatin1Char(' '));
    for (const QString &how : leaveSteps) {
        std::unique_ptr<NormalPassingManager> passing;
        if (passingNormal && &how == &leaveSteps.last())
            passing = std::make_unique<NormalPassingManager>(&window);
        step(how);
        if (passing)
            QTRY_VERIFY(passing->done());
        QTRY_VERIFY(window.isMaximized() || window.isFullScreen());
        // the window system's reports of one step come in before the next, as between two keys of a reader
        QCoreApplication::processEvents();
    }
    QCOMPARE(window.isFullScreen(), leaveSteps.last() == QLatin1String("F11"));
    QTRY_VERIFY(window.minimumSize() != normalMinimum);
    const QSize maximisedSize = window.size();
    QVERIFY(maximisedSize != normal.size());

    SizeKeepingManager manager(&window, maximisedSize);
    for (const QString &how : back.split(QLatin1Char(' '))) {
        step(how);
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(!window.isMaximized() && !window.isFullScreen());
    QVERIFY(manager.restored);
    QTRY_COMPARE(window.geometry(), normal);
    QCOMPARE(window.minimumSize(), normalMinimum);

    // what Ctrl+Q stores is that normal geometry
    QVERIFY(window.close());
    QSettings file(AppSettings::filePath(), QSettings::IniFormat);
    QCOMPARE(file.value(QStringLiteral("Window/size")).toSize(), normal.size());
    QCOMPARE(file.value(QStringLiteral("Window/position")).toPoint(), normal.topLeft());
}

void TestWindow::titleBarDragMovesWindow()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // the first show applies the stored (here: default) geometry
    window.setGeometry(100, 100, 400, 300);

    const QPoint grip(150, 16);
    const QPoint inWindow = window.titleBar->mapTo(&window, grip);
    hover(window, inWindow);
    QCOMPARE(window.resizeEdges, 0);
    // the pointer really is over the title bar
    QTest::mouseMove(window.titleBar, grip);
    QTRY_VERIFY(window.titleBar->underMouse());

    QTest::mousePress(window.titleBar, Qt::LeftButton, Qt::NoModifier, grip);
    QVERIFY(window.moving);
    const QPoint startPos = window.pos();
    QTest::mouseMove(window.titleBar, grip + QPoint(40, 25));
    QCOMPARE(window.pos(), startPos + QPoint(40, 25));

    // another button's release does not end the drag
    QTest::mouseRelease(window.titleBar, Qt::RightButton, Qt::NoModifier, grip + QPoint(40, 25));
    QVERIFY(window.moving);
    // the window now sits 40, 25 further, so the same point of the title bar is 40, 25 further on screen
    QTest::mouseMove(window.titleBar, grip + QPoint(10, 0));
    QCOMPARE(window.pos(), startPos + QPoint(50, 25));

    QTest::mouseRelease(window.titleBar, Qt::LeftButton, Qt::NoModifier, grip + QPoint(10, 0));
    QVERIFY(!window.moving);
    const QPoint endPos = window.pos();
    sendMouse(window, QEvent::MouseMove, inWindow + QPoint(60, 0), Qt::NoButton, Qt::NoButton);
    QCOMPARE(window.pos(), endPos);
}

void TestWindow::lostReleaseEndsDrag_data()
{
    QTest::addColumn<bool>("resize");
    QTest::addColumn<QString>("loss");
    QTest::addColumn<bool>("ends");

    for (const bool resize : {true, false}) {
        const char *kind = resize ? "resize" : "move";
        // the release goes to the dialog, or nowhere, and never reaches the window
        QTest::addRow("%s, Open dialog mid-drag", kind) << resize << QStringLiteral("dialog") << true;
        QTest::addRow("%s, a move without the button", kind) << resize << QStringLiteral("hover") << true;
        QTest::addRow("%s, released over another window", kind) << resize << QStringLiteral("elsewhere") << true;
        // a fresh left press means the release in between was lost; it reaches the page label
        QTest::addRow("%s, pressed again", kind) << resize << QStringLiteral("press") << true;
        QTest::addRow("%s, right button pressed and released", kind) << resize << QStringLiteral("right") << false;
    }
}

void TestWindow::lostReleaseEndsDrag()
{
    QFETCH(bool, resize);
    QFETCH(QString, loss);
    QFETCH(bool, ends);

    MainWindow window;
    window.setMinimumSize(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openDocument(writeBook(2), 0);
    // the first show applies the stored (here: default) geometry
    window.setGeometry(200, 150, 400, 300);
    QCoreApplication::processEvents();
    const QPoint origin = window.mapToGlobal(QPoint(0, 0));
    const QPoint label = window.pageLabel->mapTo(&window, window.pageLabel->rect().center());
    ModalAnswerer answerer;

    const QPoint press = resize ? QPoint(398, 150) : window.titleBar->mapTo(&window, QPoint(150, 16));
    hover(window, press);
    if (!resize) {
        // the pointer really is over the title bar
        QTest::mouseMove(window.titleBar, QPoint(150, 16));
        QTRY_VERIFY(window.titleBar->underMouse());
    }
    sendMouse(window, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton, origin);
    QVERIFY(resize ? window.resizing : window.moving);
    sendMouse(window, QEvent::MouseMove, press - QPoint(20, 0), Qt::NoButton, Qt::LeftButton, origin);
    const QRect dragged = window.geometry();
    QCOMPARE(dragged, resize ? QRect(200, 150, 380, 300) : QRect(180, 150, 400, 300));

    QStringList dialogs;
    if (loss == QLatin1String("dialog")) {
        window.openAction->trigger();
        dialogs << QStringLiteral("Open Document");
    } else if (loss == QLatin1String("hover")) {
        // a move without the button is a hover: it flags the bands under it, here none
        sendMouse(window, QEvent::MouseMove, press - QPoint(80, 0), Qt::NoButton, Qt::NoButton, origin);
        QCOMPARE(window.resizeEdges, 0);
        QVERIFY(cursorUnset(window));
    } else if (loss == QLatin1String("elsewhere")) {
        QWidget other;
        other.setGeometry(700, 150, 100, 100);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 50), QPointF(750, 200), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(other.windowHandle(), &release);
    } else if (loss == QLatin1String("press")) {
        sendMouse(window, QEvent::MouseButtonPress, label, Qt::LeftButton, Qt::LeftButton);
        sendMouse(window, QEvent::MouseButtonRelease, label, Qt::LeftButton, Qt::NoButton);
        dialogs << QStringLiteral("Go to Page");
    } else {
        sendMouse(window, QEvent::MouseButtonPress, press, Qt::RightButton, Qt::LeftButton | Qt::RightButton, origin);
        sendMouse(window, QEvent::MouseButtonRelease, press, Qt::RightButton, Qt::LeftButton, origin);
    }
    QCoreApplication::processEvents();
    QCOMPARE(answerer.titles, dialogs);

    if (!ends) {
        QVERIFY(resize ? window.resizing : window.moving);
        sendMouse(window, QEvent::MouseMove, press - QPoint(40, 0), Qt::NoButton, Qt::LeftButton, origin);
        QCOMPARE(window.geometry(), resize ? QRect(200, 150, 360, 300) : QRect(160, 150, 400, 300));
        sendMouse(window, QEvent::MouseButtonRelease, press - QPoint(40, 0), Qt::LeftButton, Qt::NoButton, origin);
        QVERIFY(!window.resizing && !window.moving);
        return;
    }

    QVERIFY(!window.resizing);
    QVERIFY(!window.moving);
    // the pointer wanders with no button held: nothing follows it
    for (const int x : {300, 200, 100})
        sendMouse(window, QEvent::MouseMove, QPoint(x, 150), Qt::NoButton, Qt::NoButton);
    QCOMPARE(window.geometry(), dragged);

    // the next click is not swallowed: it reaches the page label
    sendMouse(window, QEvent::MouseButtonPress, label, Qt::LeftButton, Qt::LeftButton);
    sendMouse(window, QEvent::MouseButtonRelease, label, Qt::LeftButton, Qt::NoButton);
    QCoreApplication::processEvents();
    QCOMPARE(answerer.titles, dialogs << QStringLiteral("Go to Page"));
    QCOMPARE(window.geometry(), dragged);

    // and the bands resize again, not move
    const QPoint band(2, 150);
    const QPoint start = window.mapToGlobal(QPoint(0, 0));
    hover(window, band);
    sendMouse(window, QEvent::MouseButtonPress, band, Qt::LeftButton, Qt::LeftButton, start);
    QVERIFY(window.resizing);
    sendMouse(window, QEvent::MouseMove, band + QPoint(30, 0), Qt::NoButton, Qt::LeftButton, start);
    sendMouse(window, QEvent::MouseButtonRelease, band + QPoint(30, 0), Qt::LeftButton, Qt::NoButton, start);
    QCOMPARE(window.geometry(), dragged.adjusted(30, 0, 0, 0));
}

void TestWindow::labelPressOpensPrompt_data()
{
    QTest::addColumn<bool>("zoomLabel");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("title");

    const QString page = QStringLiteral("Go to Page");
    const QString zoom = QStringLiteral("Set Zoom");
    QTest::newRow("page, left") << false << int(Qt::LeftButton) << page;
    QTest::newRow("page, right") << false << int(Qt::RightButton) << page;
    QTest::newRow("page, middle") << false << int(Qt::MiddleButton) << page;
    QTest::newRow("zoom, left") << true << int(Qt::LeftButton) << zoom;
    QTest::newRow("zoom, right") << true << int(Qt::RightButton) << zoom;
    QTest::newRow("zoom, middle") << true << int(Qt::MiddleButton) << zoom;
}

void TestWindow::labelPressOpensPrompt()
{
    QFETCH(bool, zoomLabel);
    QFETCH(int, button);
    QFETCH(QString, title);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // the first show applies the stored (here: default) geometry
    window.resize(800, 600);
    window.openDocument(writeBook(3), 1);

    QStringList seen;
    QTimer::singleShot(0, &window, [&seen] {
        if (auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget())) {
            seen.append(dialog->windowTitle());
            dialog->reject();
        }
    });
    QTest::mousePress(zoomLabel ? window.zoomLabel : window.pageLabel, Qt::MouseButton(button));
    QCoreApplication::processEvents();
    QCOMPARE(seen, QStringList {title});
    QTest::mouseRelease(zoomLabel ? window.zoomLabel : window.pageLabel, Qt::MouseButton(button));
}

void TestWindow::ctrlWheelZooms_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<int>("steps");

    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("ctrl, up") << ctrl << QPoint(0, 120) << 1;
    QTest::newRow("ctrl, down") << ctrl << QPoint(0, -120) << -1;
    QTest::newRow("ctrl+shift, up") << int(Qt::ControlModifier | Qt::ShiftModifier) << QPoint(0, 120) << 1;
    QTest::newRow("ctrl, horizontal") << ctrl << QPoint(120, 0) << -1;
    QTest::newRow("ctrl, fine step up") << ctrl << QPoint(0, 1) << 1;
    QTest::newRow("no ctrl, up") << 0 << QPoint(0, 120) << 0;
    QTest::newRow("shift, down") << int(Qt::ShiftModifier) << QPoint(0, -120) << 0;
}

void TestWindow::ctrlWheelZooms()
{
    QFETCH(int, modifiers);
    QFETCH(QPoint, angle);
    QFETCH(int, steps);

    MainWindow window;
    window.settings.zoomFactor = 1.0;
    QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), angle, Qt::NoButton, Qt::KeyboardModifiers(modifiers),
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(&window, &event);
    const double expected = steps > 0 ? 1.0 * 1.1 : steps < 0 ? 1.0 / 1.1 : 1.0;
    QCOMPARE(window.settings.zoomFactor, expected);
    // without Ctrl the base handler leaves the event to the parent
    QCOMPARE(event.isAccepted(), steps != 0);
}

void TestWindow::ctrlKeysInDialogZoomOnce_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("steps");

    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("ctrl =") << int(Qt::Key_Equal) << ctrl << 1;
    QTest::newRow("ctrl -") << int(Qt::Key_Minus) << ctrl << -1;
    QTest::newRow("ctrl+shift =") << int(Qt::Key_Equal) << int(Qt::ControlModifier | Qt::ShiftModifier) << 0;
    QTest::newRow("ctrl+alt -") << int(Qt::Key_Minus) << int(Qt::ControlModifier | Qt::AltModifier) << 0;
    QTest::newRow("ctrl keypad -") << int(Qt::Key_Minus) << int(Qt::ControlModifier | Qt::KeypadModifier) << 0;
    QTest::newRow("plain =") << int(Qt::Key_Equal) << 0 << 0;
    QTest::newRow("ctrl +") << int(Qt::Key_Plus) << ctrl << 0;
}

void TestWindow::ctrlKeysInDialogZoomOnce()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, steps);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // the first show applies the stored (here: default) geometry
    window.resize(800, 600);
    window.openDocument(writeBook(2), 0);
    window.settings.zoomFactor = 1.0;

    double zoomWhileOpen = 0;
    int keysAtDialog = 0;
    bool answered = false;
    QTimer::singleShot(0, &window, [&] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answered = true;
        // sees the press after the application filter, so only when the filter let it go on
        KeyCounter counter(key);
        dialog->windowHandle()->installEventFilter(&counter);
        QTest::keyClick(dialog->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        dialog->windowHandle()->removeEventFilter(&counter);
        keysAtDialog = counter.count;
        zoomWhileOpen = window.settings.zoomFactor;
        dialog->reject();
    });
    QMetaObject::invokeMethod(&window, "promptForZoomLevel");
    QVERIFY(answered);

    const double expected = steps > 0 ? 1.0 * 1.1 : steps < 0 ? 1.0 / 1.1 : 1.0;
    QCOMPARE(zoomWhileOpen, expected);
    // the key press goes on to the dialog
    QCOMPARE(keysAtDialog, 1);
    QCOMPARE(window.settings.zoomFactor, expected);
}

void TestWindow::ctrlEqualInMainWindowZoomsOnce()
{
    MainWindow window;
    window.show();
    // the first show applies the stored (here: default) geometry
    window.resize(800, 600);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.openDocument(writeBook(2), 0);
    window.settings.zoomFactor = 1.0;

    QTest::keyClick(window.windowHandle(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(window.settings.zoomFactor, 1.0 * 1.1);
    QTest::keyClick(window.windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(window.windowHandle(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(window.settings.zoomFactor, 1.0 * 1.1 / 1.1 / 1.1);
}

QTEST_MAIN(TestWindow)
#include "tst_chrome.moc"
