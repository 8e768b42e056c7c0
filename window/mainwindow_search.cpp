#include "mainwindow.h"

#include "mupdfdocument.h"
#include "viewerwidget.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

void MainWindow::createSearchDock()
{
    searchDock = new QDockWidget(this);
    searchDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);

    auto *titleWidget = new QWidget;
    auto *titleLayout = new QHBoxLayout(titleWidget);
    titleLayout->setContentsMargins(5, 0, 5, 0);
    titleLayout->addWidget(new QLabel(QStringLiteral("Search")));
    titleLayout->addStretch();
    auto *closeButton = new QToolButton;
    closeButton->setText(QStringLiteral("X"));
    closeButton->setObjectName(QStringLiteral("dockWidgetCloseButton"));
    connect(closeButton, &QToolButton::clicked, searchDock, &QDockWidget::close);
    titleLayout->addWidget(closeButton);
    searchDock->setTitleBarWidget(titleWidget);

    auto *content = new QWidget;
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(4, 4, 4, 4);
    contentLayout->setSpacing(4);
    auto *queryRow = new QHBoxLayout;
    searchEdit = new QLineEdit;
    searchEdit->setPlaceholderText(QStringLiteral("Search document..."));
    queryRow->addWidget(searchEdit);
    auto *prevButton = new QPushButton(QStringLiteral("\u25B2"));
    prevButton->setObjectName(QStringLiteral("searchNavButton"));
    prevButton->setToolTip(QStringLiteral("Previous result"));
    queryRow->addWidget(prevButton);
    auto *nextButton = new QPushButton(QStringLiteral("\u25BC"));
    nextButton->setObjectName(QStringLiteral("searchNavButton"));
    nextButton->setToolTip(QStringLiteral("Next result"));
    queryRow->addWidget(nextButton);
    searchResults = new QListWidget;
    contentLayout->addLayout(queryRow);
    contentLayout->addWidget(searchResults);

    searchDock->setWidget(content);
    addDockWidget(Qt::RightDockWidgetArea, searchDock);
    searchDock->hide();

    connect(searchEdit, &QLineEdit::returnPressed, this, [this] { executeSearch(searchEdit->text()); });
    connect(prevButton, &QPushButton::clicked, this, &MainWindow::findPrevSearchResult);
    connect(nextButton, &QPushButton::clicked, this, &MainWindow::findNextSearchResult);
    connect(searchResults, &QListWidget::itemClicked, this, &MainWindow::onSearchResultClicked);
    connect(searchResults, &QListWidget::currentItemChanged, this, &MainWindow::onSearchResultChanged);
}

void MainWindow::executeSearch(QString text)
{
    searchResults->clear();
    if (tabWidget->currentIndex() < 0 || text.isEmpty())
        return;
    MuPdfDocument *document = currentDocument();
    if (!document)
        return;

    const QList<SearchResult> results = document->search(text);
    if (results.isEmpty()) {
        searchResults->addItem(QStringLiteral("No results found."));
    } else {
        for (const SearchResult &result : results) {
            // the snippet goes in last, so a '%' and digits inside it are never taken for a placeholder
            auto *item = new QListWidgetItem(
                QStringLiteral("Page %1: %2").arg(result.page + 1).arg(result.text), searchResults);
            item->setData(Qt::UserRole, QVariant::fromValue(result));
        }
    }
    searchDock->show();
}

void MainWindow::onSearchResultClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    const QVariant data = item->data(Qt::UserRole);
    if (!data.canConvert<SearchResult>())
        return;
    const SearchResult hit = data.value<SearchResult>();

    if (tabWidget->currentIndex() < 0)
        return;
    MuPdfDocument *document = currentDocument();
    ViewerWidget *view = currentView();
    if (!document || !view)
        return;

    if (document->currentPage() != hit.page) {
        document->setCurrentPage(hit.page);
        renderActivePage();
    }
    highlightSearchHits(hit, view);
}

void MainWindow::onSearchResultChanged(QListWidgetItem *current, QListWidgetItem *previous)
{
    Q_UNUSED(previous);
    onSearchResultClicked(current);
}

void MainWindow::highlightSearchHits(const SearchResult &hit, ViewerWidget *view)
{
    QList<QRectF> rects;
    for (int row = 0; row < searchResults->count(); ++row) {
        const QVariant data = searchResults->item(row)->data(Qt::UserRole);
        if (!data.canConvert<SearchResult>())
            continue;
        const SearchResult listed = data.value<SearchResult>();
        if (listed.page == hit.page)
            rects.append(listed.rect);
    }
    view->setSearchHighlights(rects, hit.rect, settings.zoomFactor);
}

void MainWindow::findNextSearchResult()
{
    // a single row, hit or not, is reached only by choosing it
    const int count = searchResults->count();
    if (count <= 1)
        return;
    const int row = searchResults->currentRow();
    searchResults->setCurrentRow(row + 1 < count ? row + 1 : 0);
}

void MainWindow::findPrevSearchResult()
{
    const int count = searchResults->count();
    if (count <= 1)
        return;
    const int row = searchResults->currentRow();
    searchResults->setCurrentRow(row - 1 >= 0 ? row - 1 : count - 1);
}

void MainWindow::clearSearch()
{
    if (searchResults)
        searchResults->clear();
    if (ViewerWidget *view = currentView())
        view->clearSearchHighlights();
}
