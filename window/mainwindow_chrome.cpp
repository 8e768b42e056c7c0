#include "mainwindow.h"

#include "viewerwidget.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

#include <utility>

void MainWindow::createTitleBar()
{
    titleBar = new QWidget(this);
    titleBar->setAttribute(Qt::WA_MouseTracking);
    titleBar->setObjectName(QStringLiteral("customTitleBar"));
    titleBar->setFixedHeight(32);
    titleBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    titleBar->installEventFilter(this);

    auto *layout = new QHBoxLayout(titleBar);
    layout->setContentsMargins(5, 0, 5, 0);
    layout->setSpacing(5);

    mainMenu = new QMenu(this);
    menuButton = new QToolButton(this);
    menuButton->setText(QStringLiteral("\u2630"));
    menuButton->setMenu(mainMenu);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setArrowType(Qt::NoArrow);

    auto *caption = new QLabel(QStringLiteral("Tindrel"), this);
    caption->setAttribute(Qt::WA_MouseTracking);
    caption->setAlignment(Qt::AlignCenter);

    auto *minimizeButton = new QToolButton(this);
    minimizeButton->setText(QStringLiteral("_"));
    minimizeButton->setObjectName(QStringLiteral("minimizeButton"));
    auto *maximizeButton = new QToolButton(this);
    maximizeButton->setText(QStringLiteral("[]"));
    maximizeButton->setObjectName(QStringLiteral("maximizeButton"));
    auto *closeButton = new QToolButton(this);
    closeButton->setText(QStringLiteral("X"));
    closeButton->setObjectName(QStringLiteral("closeButton"));

    layout->addWidget(menuButton, 0);
    layout->addWidget(caption, 1);
    layout->addWidget(minimizeButton, 0);
    layout->addWidget(maximizeButton, 0);
    layout->addWidget(closeButton, 0);

    connect(minimizeButton, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(maximizeButton, &QToolButton::clicked, this, &MainWindow::toggleMaximized);
    connect(closeButton, &QToolButton::clicked, this, &QWidget::close);
}

void MainWindow::toggleMaximized()
{
    if (isMaximized()) {
        showNormal();
    } else if (isFullScreen() && isWayland()) {
        // Asked to maximise and then to leave full screen, as the toolkit asks for both at once, weston configures
        // the window maximised at 0 x 0 and ends the connection for the size it then has: it leaves full screen
        // first, and maximises when the compositor says it has.
        maximizeWhenNormal = true;
        showNormal();
    } else {
        keepNormalGeometry();
        showMaximized();
    }
}

bool MainWindow::isWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void MainWindow::keepNormalGeometry()
{
    // From full screen the window keeps the geometry kept when it left normal. The toolkit's normal geometry is
    // then the one it had when the window manager said it maximised it, which the manager may have resized by
    // then.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        normalGeometryToRestore = normalGeometry();
}

void MainWindow::followWindowState(bool fromWindowManager)
{
    // The compositor gives the normal size back by itself once it has confirmed the state; a geometry of the
    // program's own before that contradicts the configured state, and weston ends the connection for it.
    if (isWayland())
        return;
    const Qt::WindowStates shown = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (!fromWindowManager)
        requestedState = windowState() & shown;
    if (windowState() & shown) {
        // A manager that maximises the window by itself resizes and moves it before it says so, while the toolkit
        // takes the geometry the window has then as its normal one: icewm's Alt+F10 in one step, fluxbox one
        // axis at a time, and it may say so after the first. What the manager has just given the window is on
        // the way; the normal geometry is the one from before.
        normalGeometrySettle->stop();
        if (!normalGeometryToRestore.isValid())
            normalGeometryToRestore = settledNormalGeometry;
        return;
    }
    // A minimum size that changes while the window is maximised or full screen (the status bar hides its size
    // grip, a label grows) reaches the window manager with the size the window has then, and some managers keep
    // that as the size to restore to. Whoever brings the window back to normal, it gets the one it left. On its
    // way between full screen and maximised openbox reports the window normal for a moment: that restores
    // nothing, or the manager drops the state asked for.
    if (!(windowState() & Qt::WindowMinimized) && !requestedState && normalGeometryToRestore.isValid())
        setGeometry(std::exchange(normalGeometryToRestore, QRect()));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The window's own delivery comes before any child sees the event, whatever their mouse tracking: the
    // edge bands work over the page, the status bar and the docks alike.
    if (watched->isWindowType() && static_cast<QWindow *>(watched) == windowHandle()) {
        switch (event->type()) {
        case QEvent::MouseMove:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            if (edgeMouseEvent(static_cast<QMouseEvent *>(event)))
                return true;
            break;
        case QEvent::WindowBlocked:
            // a modal dialog opened mid-drag takes the release, or the toolkit drops it
            endDrag();
            break;
        default:
            break;
        }
    } else if (watched->isWindowType() && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        endDrag();
    }
    switch (event->type()) {
    case QEvent::WindowStateChange:
        if (watched == windowHandle() && event->spontaneous()) {
            if (maximizeWhenNormal && !(windowHandle()->windowStates() & Qt::WindowFullScreen)) {
                maximizeWhenNormal = false;
                showMaximized();
            }
            // the window manager's report, which the widget hears of only when it differs from what was asked
            if ((windowHandle()->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)) == requestedState)
                requestedState = {};
        } else if (watched == this) {
            followWindowState(event->spontaneous());
        }
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (watched == this && !(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
            lastNormalGeometry = geometry();
            // the program's own geometry is the window's at once, the manager's once it has held
            if (event->spontaneous()) {
                normalGeometrySettle->start();
            } else {
                normalGeometrySettle->stop();
                settledNormalGeometry = lastNormalGeometry;
            }
        }
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == titleBar) {
            toggleMaximized();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
        if (watched == pageLabel) {
            promptForPageNumber();
            return true;
        }
        if (watched == zoomLabel) {
            promptForZoomLevel();
            return true;
        }
        break;
    case QEvent::KeyPress:
        // A key press reaches the application filter once for its window and again for every widget it
        // propagates through; acting only on the window's delivery zooms once per press.
        if (watched->isWindowType()) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (key->modifiers() == Qt::ControlModifier) {
                if (key->key() == Qt::Key_Minus)
                    zoomOut();
                else if (key->key() == Qt::Key_Equal)
                    zoomIn();
            }
        }
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

static Qt::CursorShape cursorForEdges(int edges)
{
    if (edges == 3 || edges == 12)
        return Qt::SizeFDiagCursor;
    if (edges == 5 || edges == 10)
        return Qt::SizeBDiagCursor;
    if (edges & (2 | 4))
        return Qt::SizeHorCursor;
    return Qt::SizeVerCursor;
}

// Every move over the window passes here, so the cursor is touched only when its shape changes.
static void showEdgeCursor(QWidget *window, int edges)
{
    const Qt::CursorShape shape = edges == 0 ? Qt::ArrowCursor : cursorForEdges(edges);
    if (window->cursor().shape() == shape)
        return;
    if (edges == 0)
        window->unsetCursor();
    else
        window->setCursor(shape);
}

// Unrounded: a sub-pixel position just inside a band still counts as in it.
static int edgesAt(const QPointF &p, const QSize &size)
{
    int edges = 0;
    if (p.y() < 5)
        edges |= 1;
    if (p.y() > size.height() - 5)
        edges |= 8;
    if (p.x() < 5)
        edges |= 2;
    if (p.x() > size.width() - 5)
        edges |= 4;
    return edges;
}

// True when the event shows the left button up, or up since the drag began: a move without it, its release,
// or a fresh press of it, which can only follow a release that went elsewhere. The double-click that the
// toolkit sends after a second press belongs to that press, which may have begun a new drag.
static bool leftButtonCameUp(const QMouseEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
        return !(event->buttons() & Qt::LeftButton);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
        return event->button() == Qt::LeftButton;
    default:
        return false;
    }
}

void MainWindow::endDrag()
{
    // a text selection under way lost its release too
    if (ViewerWidget *view = currentView())
        view->endSelectionDrag();
    if (!moving && !resizing)
        return;
    moving = false;
    resizing = false;
    unsetCursor();
}

bool MainWindow::edgeMouseEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    if ((resizing || moving) && leftButtonCameUp(event)) {
        const bool endsResize = resizing && event->type() == QEvent::MouseButtonRelease;
        endDrag();
        // the release of a resize is its own, as its press was; anything else goes on as if no drag had been
        if (endsResize)
            return true;
    }
    if (resizing) {
        // no child saw the press, so none may see the drag or another button clicked during it
        if (event->type() == QEvent::MouseMove) {
            const int dx = global.x() - dragPoint.x();
            const int dy = global.y() - dragPoint.y();
            // every move starts from the press geometry, so the result depends only on the distance moved
            QRect r = resizeStartGeometry;
            if (resizeEdges & 2)
                r.setLeft(resizeStartGeometry.left() + dx);
            if (resizeEdges & 4)
                r.setRight(resizeStartGeometry.right() + dx);
            if (resizeEdges & 1)
                r.setTop(resizeStartGeometry.top() + dy);
            if (resizeEdges & 8)
                r.setBottom(resizeStartGeometry.bottom() + dy);
            if (r.width() >= minimumWidth() && r.height() >= minimumHeight())
                setGeometry(r);
        }
        return true;
    }
    if (moving)
        return false;

    const bool frameless = !isMaximized() && !isFullScreen();
    if (event->type() == QEvent::MouseMove) {
        // a drag that began on a child is no hover: its pointer may cross a band without resizing anything
        if (event->buttons() != Qt::NoButton)
            return false;
        if (frameless)
            resizeEdges = edgesAt(event->position(), size());
        showEdgeCursor(this, frameless ? resizeEdges : 0);
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress || event->button() != Qt::LeftButton || !frameless)
        return false;
    // the press's own position decides: the last hover may have been long ago, over another widget
    const int edges = edgesAt(event->position(), size());
    if (edges == 0)
        return false;
    resizeEdges = edges;
    showEdgeCursor(this, edges);
    // a Wayland client cannot place its window, so only the compositor can keep the opposite edge in place
    static_assert(Qt::TopEdge == 1 && Qt::LeftEdge == 2 && Qt::RightEdge == 4 && Qt::BottomEdge == 8);
    if (isWayland() && windowHandle()->startSystemResize(Qt::Edges::fromInt(edges)))
        return true;
    resizing = true;
    dragPoint = global;
    resizeStartGeometry = geometry();
    return true;
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || isMaximized() || isFullScreen())
        return;
    if (titleBar->underMouse()) {
        moving = true;
        dragPoint = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    event->accept();
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    moving = false;
    unsetCursor();
    event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (moving && (event->buttons() & Qt::LeftButton)) {
        const QPoint global = event->globalPosition().toPoint();
        if (isWayland()) {
            // Only the compositor moves a Wayland window, and once it has the pointer the title bar sees no
            // second click: it is handed the move only after the drag distance, so a double-click still maximises.
            if ((global - dragPoint - frameGeometry().topLeft()).manhattanLength()
                < QApplication::startDragDistance()) {
                event->accept();
                return;
            }
            if (windowHandle()->startSystemMove()) {
                moving = false;
                event->accept();
                return;
            }
        }
        move(global - dragPoint);
    }
    event->accept();
}

void MainWindow::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QMainWindow::wheelEvent(event);
        return;
    }
    if (event->angleDelta().y() > 0)
        zoomIn();
    else
        zoomOut();
    event->accept();
}
