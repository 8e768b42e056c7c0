#include "mainwindow.h"

#include "mupdfdocument.h"
#include "viewerwidget.h"

#include <QDockWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

void MainWindow::createSearchDock()
{
    searchDock = new QDockWidget(QStringLiteral("Search"), this);
    auto *content = new QWidget(searchDock);
    auto *layout = new QVBoxLayout(content);
    searchEdit = new QLineEdit(content);
    searchResults = new QListWidget(content);
    layout->addWidget(searchEdit);
    layout->addWidget(searchResults);
    searchDock->setWidget(content);
    addDockWidget(Qt::RightDockWidgetArea, searchDock);
    searchDock->hide();
}

void MainWindow::executeSearch(QString text)
{
    Q_UNUSED(text);
}

void MainWindow::onSearchResultClicked(QListWidgetItem *item)
{
    Q_UNUSED(item);
}

void MainWindow::onSearchResultChanged(QListWidgetItem *current, QListWidgetItem *previous)
{
    Q_UNUSED(current);
    Q_UNUSED(previous);
}

void MainWindow::highlightSearchHits(const SearchResult &hit, ViewerWidget *view)
{
    Q_UNUSED(hit);
    Q_UNUSED(view);
}

void MainWindow::findNextSearchResult()
{
}

void MainWindow::findPrevSearchResult()
{
}

void MainWindow::clearSearch()
{
    searchResults->clear();
    if (ViewerWidget *view = currentView())
        view->clearSearchHighlights();
}
