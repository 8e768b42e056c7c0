#include "mainwindow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>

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
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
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

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || isMaximized() || isFullScreen())
        return;
    const QPoint global = event->globalPosition().toPoint();
    if (resizeEdges != 0) {
        resizing = true;
        dragPoint = global;
        resizeStartGeometry = geometry();
    } else if (titleBar->underMouse()) {
        moving = true;
        dragPoint = global - frameGeometry().topLeft();
    }
    event->accept();
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    moving = false;
    resizing = false;
    unsetCursor();
    event->accept();
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint global = event->globalPosition().toPoint();
    if (resizing) {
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
    } else if (moving && (event->buttons() & Qt::LeftButton)) {
        move(global - dragPoint);
    } else if (isMaximized() || isFullScreen()) {
        unsetCursor();
    } else {
        // unrounded: a sub-pixel position just inside a band still counts as in it
        const QPointF p = event->position();
        const int w = width();
        const int h = height();
        int edges = 0;
        if (p.y() < 5)
            edges |= 1;
        if (p.y() > h - 5)
            edges |= 8;
        if (p.x() < 5)
            edges |= 2;
        if (p.x() > w - 5)
            edges |= 4;
        resizeEdges = edges;
        if (edges == 0)
            unsetCursor();
        else
            setCursor(cursorForEdges(edges));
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
