#include "mainwindow.h"

#include <QEvent>
#include <QHBoxLayout>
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
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    QMainWindow::mouseReleaseEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::wheelEvent(QWheelEvent *event)
{
    QMainWindow::wheelEvent(event);
}
