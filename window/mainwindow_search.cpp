#include "mainwindow.h"

#include "mupdfdocument.h"
#include "viewerwidget.h"

#include <QDockWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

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
    // every row is one line of text; the view then lays out a million rows without measuring each
    searchResults->setUniformItemSizes(true);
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

// With uniform item sizes the view sizes every row like its last one, which would cut the wider rows
// short; the last row is given the size of the widest. Widths are summed from each character's advance,
// far cheaper than laying out every row, and the row found is then measured exactly.
static void fitRowsToWidest(QListWidget *list, const QStringList &rows)
{
    const QFontMetrics metrics(list->font());
    // one slot for every UTF-16 unit, measured when first met
    std::vector<int> advances(0x10000, -1);
    qsizetype widest = 0;
    qint64 widestWidth = -1;
    for (qsizetype row = 0; row < rows.size(); ++row) {
        qint64 width = 0;
        for (const QChar c : rows.at(row)) {
            int &advance = advances[c.unicode()];
            if (advance < 0)
                advance = metrics.horizontalAdvance(c);
            width += advance;
        }
        if (width > widestWidth) {
            widestWidth = width;
            widest = row;
        }
    }
    QSize size = list->sizeHintForIndex(list->model()->index(int(widest), 0));
    // kerning can make the sum a little wider than the row's own layout; the wider of the two is kept
    size.rwidth() += int(std::max<qint64>(0, widestWidth - metrics.horizontalAdvance(rows.at(widest))));
    list->item(int(rows.size() - 1))->setSizeHint(size);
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
        // one insertion for all rows: added one by one, each row is announced to the view by itself
        QStringList rows;
        rows.reserve(results.size());
        for (const SearchResult &result : results) {
            // the snippet goes in last, so a '%' and digits inside it are never taken for a placeholder
            rows.append(QStringLiteral("Page %1: %2").arg(result.page + 1).arg(result.text));
        }
        searchResults->addItems(rows);
        for (int row = 0; row < results.size(); ++row)
            searchResults->item(row)->setData(Qt::UserRole, QVariant::fromValue(results.at(row)));
        fitRowsToWidest(searchResults, rows);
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

// The page of a hit row; -1 for a row without a hit.
static int listedPage(const QListWidget *list, int row)
{
    const QVariant data = list->item(row)->data(Qt::UserRole);
    return data.canConvert<SearchResult>() ? data.value<SearchResult>().page : -1;
}

void MainWindow::highlightSearchHits(const SearchResult &hit, ViewerWidget *view)
{
    // the rows stand in page order, so the page's hits are one run of rows, found by halving
    int first = 0;
    int past = searchResults->count();
    while (first < past) {
        const int middle = first + (past - first) / 2;
        if (listedPage(searchResults, middle) < hit.page)
            first = middle + 1;
        else
            past = middle;
    }
    QList<QRectF> rects;
    for (int row = first; row < searchResults->count(); ++row) {
        const QVariant data = searchResults->item(row)->data(Qt::UserRole);
        if (!data.canConvert<SearchResult>())
            break;
        const SearchResult listed = data.value<SearchResult>();
        if (listed.page != hit.page)
            break;
        rects.append(listed.rect);
    }
    view->setSearchHighlights(rects, hit.rect, pageZoom);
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
