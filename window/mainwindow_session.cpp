#include "mainwindow.h"

#include "mupdfdocument.h"

#include <QCloseEvent>
#include <QShowEvent>

void MainWindow::applySettings()
{
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (firstShow)
        firstShow = false;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
}

void MainWindow::restoreLastTabs()
{
}
