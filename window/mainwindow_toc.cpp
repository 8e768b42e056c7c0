#include "mainwindow.h"

#include "mupdfdocument.h"

#include <QAction>
#include <QDockWidget>
#include <QTreeWidget>

void MainWindow::createTocDock()
{
    tocDock = new QDockWidget(QStringLiteral("Table of Contents"), this);
    tocTree = new QTreeWidget(tocDock);
    tocDock->setWidget(tocTree);
    addDockWidget(Qt::LeftDockWidgetArea, tocDock);
    tocDock->hide();
}

void MainWindow::updateTableOfContents()
{
}

void MainWindow::addTocChildren(QTreeWidgetItem *parent, const QList<TocEntry> &entries)
{
    Q_UNUSED(parent);
    Q_UNUSED(entries);
}

void MainWindow::onTocItemClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(item);
    Q_UNUSED(column);
}

void MainWindow::showTableOfContents()
{
}
