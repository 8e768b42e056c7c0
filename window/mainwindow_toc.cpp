#include "mainwindow.h"

#include "mupdfdocument.h"

#include <QAction>
#include <QDockWidget>
#include <QTabWidget>
#include <QTreeWidget>

void MainWindow::createTocDock()
{
    tocDock = new QDockWidget(QStringLiteral("Table of Contents"), this);
    tocDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    tocTree = new QTreeWidget(tocDock);
    tocTree->setHeaderHidden(true);
    tocDock->setWidget(tocTree);
    addDockWidget(Qt::LeftDockWidgetArea, tocDock);
    tocDock->hide();
    // itemClicked only: moving the current item with the keys must not turn pages
    connect(tocTree, &QTreeWidget::itemClicked, this, &MainWindow::onTocItemClicked);
}

void MainWindow::updateTableOfContents()
{
    tocTree->clear();
    MuPdfDocument *document = currentDocument();
    if (!document) {
        // an open dock stays open, and empty
        tocAction->setEnabled(false);
        return;
    }

    const QList<TocEntry> entries = document->tableOfContents();
    if (entries.isEmpty()) {
        tocAction->setEnabled(false);
        tocDock->hide();
        return;
    }

    // an outline only makes the action available; the dock is shown by the user alone
    tocAction->setEnabled(true);
    // children of the invisible root are the tree's top-level items
    addTocChildren(tocTree->invisibleRootItem(), entries);
}

void MainWindow::addTocChildren(QTreeWidgetItem *parent, const QList<TocEntry> &entries)
{
    for (const TocEntry &entry : entries) {
        auto *item = new QTreeWidgetItem(parent);
        item->setText(0, entry.title);
        item->setData(0, Qt::UserRole, QVariant(entry.page));
        if (!entry.children.isEmpty())
            addTocChildren(item, entry.children);
    }
}

void MainWindow::onTocItemClicked(QTreeWidgetItem *item, int column)
{
    Q_UNUSED(column);
    if (!item)
        return;
    bool ok = false;
    const int page = item->data(0, Qt::UserRole).toInt(&ok);
    if (!ok)
        return;
    MuPdfDocument *document = currentDocument();
    if (!document)
        return;
    document->setCurrentPage(page);
    // also for the page already shown: the render drops the selection and the search highlights
    renderActivePage();
}

void MainWindow::showTableOfContents()
{
    tocDock->setVisible(!tocDock->isVisible());
}
