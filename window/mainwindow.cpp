#include "mainwindow.h"

#include "mupdfdocument.h"
#include "viewerwidget.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QTabWidget>
#include <QTimer>

#include <mupdf/fitz.h>

#include <stdexcept>

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , titleBar(nullptr)
    , menuButton(nullptr)
    , mainMenu(nullptr)
    , recentMenu(nullptr)
    , favoritesMenu(nullptr)
    , tabWidget(nullptr)
    , statusBar(nullptr)
    , pageLabel(nullptr)
    , zoomLabel(nullptr)
    , prevPageButton(nullptr)
    , nextPageButton(nullptr)
    , searchDock(nullptr)
    , searchResults(nullptr)
    , searchEdit(nullptr)
    , tocDock(nullptr)
    , tocTree(nullptr)
    , notesDock(nullptr)
    , notesList(nullptr)
    , noteEditor(nullptr)
    , saveNoteButton(nullptr)
    , selectedNoteItem(nullptr)
    , openAction(nullptr)
    , copyAction(nullptr)
    , searchAction(nullptr)
    , goToPageAction(nullptr)
    , invertAction(nullptr)
    , statusBarAction(nullptr)
    , darkThemeAction(nullptr)
    , lightThemeAction(nullptr)
    , tocAction(nullptr)
    , notesAction(nullptr)
    , exitAction(nullptr)
    , selectionFirst(-1)
    , selectionLast(-1)
    , pageZoom(1.0)
    , moving(false)
    , resizing(false)
    , resizeEdges(0)
    , normalGeometrySettle(nullptr)
    , firstShow(true)
    , maximizeWhenNormal(false)
    , ctx(nullptr)
{
    ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    if (!ctx)
        throw std::runtime_error("Failed to create MuPDF context.");
    bool registered = false;
    fz_var(registered);
    fz_try(ctx)
    {
        fz_register_document_handlers(ctx);
        registered = true;
    }
    fz_catch(ctx) { }
    if (!registered) {
        fz_drop_context(ctx);
        ctx = nullptr;
        throw std::runtime_error("Failed to register MuPDF document handlers.");
    }

    pageCache.setMaxCost(104857600);

    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_MouseTracking);
    setWindowIcon(QIcon(QStringLiteral(":/appicon.ico")));

    setupUi();
    createActions();
    applyTheme();

    normalGeometrySettle = new QTimer(this);
    normalGeometrySettle->setSingleShot(true);
    normalGeometrySettle->setInterval(500);
    connect(normalGeometrySettle, &QTimer::timeout, this, [this] { settledNormalGeometry = lastNormalGeometry; });

    QCoreApplication::instance()->installEventFilter(this);
}

MainWindow::~MainWindow()
{
    // the documents borrow the context, so they go first
    qDeleteAll(documents);
    documents.clear();
    if (ctx)
        fz_drop_context(ctx);
}

MuPdfDocument *MainWindow::currentDocument() const
{
    const int index = tabWidget->currentIndex();
    if (index < 0 || index >= documents.size())
        return nullptr;
    return documents.at(index);
}

ViewerWidget *MainWindow::currentView() const
{
    return qobject_cast<ViewerWidget *>(tabWidget->currentWidget());
}

void MainWindow::openFile()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open Document"), QString(),
        QStringLiteral("Documents (*.pdf *.epub *.xps *.cbz *.fb2);;All Files (*)"));
    if (!path.isEmpty())
        openDocument(path, 0);
}

void MainWindow::openDocument(const QString &path, int page)
{
    for (int i = 0; i < documents.size(); ++i) {
        if (documents.at(i)->filePath() == path) {
            tabWidget->setCurrentIndex(i);
            return;
        }
    }

    // taken before the load: a file rewritten while it is read then counts as changed at the next open
    const FileState state = fileState(path);
    auto *document = new MuPdfDocument(ctx, path);
    if (!document->load()) {
        QMessageBox::critical(this, QStringLiteral("Error"), QStringLiteral("Failed to load the document."));
        delete document;
        return;
    }
    dropStalePages(path, state);
    document->setCurrentPage(page);

    // the tab widget announces the new tab from inside addTab, so the list must already hold the document
    documents.append(document);

    settings.addRecentFile(path);
    updateRecentFilesMenu();

    auto *view = new ViewerWidget(this);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, &MainWindow::showPageContextMenu);
    // a drag can end after Ctrl+Tab has hidden its tab: only the shown page's selection counts
    connect(view, &ViewerWidget::textSelected, this, [this, view](QRect rect, int first, int last) {
        if (view == currentView())
            onTextSelected(rect, first, last);
    });
    // a hidden tab is drawn anew for the screen it is on when it is shown
    connect(view, &ViewerWidget::pixelRatioChanged, this, [this, view] {
        if (view == currentView())
            renderActivePage();
    });

    const int index = tabWidget->addTab(view, fileEntryText(path));
    tabWidget->setCurrentIndex(index);

    renderActivePage();
    updateTableOfContents();
    refreshNotesList();
}

void MainWindow::renderActivePage()
{
    clearSelectionState();
    if (ViewerWidget *view = currentView())
        view->clearSearchHighlights();

    if (tabWidget->currentIndex() < 0) {
        updateNavigationButtons();
        return;
    }

    MuPdfDocument *document = currentDocument();
    ViewerWidget *view = currentView();
    if (!document || !view)
        return;
    const int page = document->currentPage();
    view->setPageNumber(page);
    // drawn for the screen the window is on, shown at the size of the zoom: every other measure of the page
    // (boxes, highlights, selection, the status bar) stays in logical pixels
    const double ratio = view->devicePixelRatioF();
    // a page too large for the chosen zoom is drawn at the largest zoom the limit allows, and its boxes,
    // highlights and status go by that zoom; worked out anew each time, so a cache hit agrees with the miss
    pageZoom = document->zoomWithinLimit(page, settings.zoomFactor, ratio);

    // one arg() call, so a '%' followed by digits inside the path is never taken for a placeholder; images of
    // another ratio are kept apart by their zoom field, so the key keeps its four fields
    QString zoomField = QString::number(settings.zoomFactor);
    if (ratio != 1.0)
        zoomField += QLatin1Char('@') + QString::number(ratio);
    const QString key = QStringLiteral("%1:%2:%3:%4")
                            .arg(document->filePath(), QString::number(page), zoomField,
                                settings.invertPageColors ? QStringLiteral("1") : QStringLiteral("0"));

    if (const QImage *cached = pageCache.object(key)) {
        view->setImage(*cached);
        view->setCharRects(document->charRects(page, pageZoom));
    } else {
        const QImage image = document->renderCurrentPage(pageZoom, settings.invertPageColors, ratio);
        if (image.isNull()) {
            view->setImage(image);
            // the boxes of the page shown before would let a drag over the empty view select text of
            // this page, which the reader never saw
            view->setCharRects(QList<QRectF>());
        } else {
            pageCache.insert(key, new QImage(image), image.sizeInBytes());
            view->setImage(image);
            view->setCharRects(document->charRects(page, pageZoom));
        }
    }

    updateStatusBar();
    updateNavigationButtons();
}

bool MainWindow::FileState::operator==(const FileState &other) const
{
    return size == other.size && modified == other.modified && changed == other.changed;
}

MainWindow::FileState MainWindow::fileState(const QString &path)
{
    const QFileInfo info(path);
    FileState state;
    state.size = info.size();
    state.modified = info.lastModified();
    // a copy that keeps the old modification time and size still changes this one
    state.changed = info.metadataChangeTime();
    return state;
}

void MainWindow::dropStalePages(const QString &path, const FileState &state)
{
    const auto known = cachedFileStates.constFind(path);
    if (known != cachedFileStates.constEnd() && !(*known == state)) {
        const QStringList keys = pageCache.keys();
        for (const QString &key : keys) {
            // the path may hold ':' itself; the last three fields are page, zoom and inversion
            qsizetype end = key.size();
            for (int field = 0; field < 3 && end > 0; ++field)
                end = key.lastIndexOf(QLatin1Char(':'), end - 1);
            if (end > 0 && QStringView(key).left(end) == path)
                pageCache.remove(key);
        }
    }
    cachedFileStates.insert(path, state);
}

void MainWindow::onTabChanged(int index)
{
    clearSelectionState();
    updateNavigationButtons();
    if (index >= 0) {
        renderActivePage();
        clearSearch();
    } else {
        updateStatusBar();
    }
    updateFavoritesMenu();
    updateTableOfContents();
    refreshNotesList();
}

void MainWindow::onTabCloseRequested(int index)
{
    if (index < 0)
        return;
    closeTab(index);
}

void MainWindow::closeCurrentTab()
{
    if (tabWidget->count() == 0 || tabWidget->currentIndex() < 0)
        return;
    closeTab(tabWidget->currentIndex());
}

void MainWindow::closeTab(int index)
{
    // out of the list first: removeTab announces the new current tab, and onTabChanged reads the list
    MuPdfDocument *document = nullptr;
    if (index < documents.size())
        document = documents.takeAt(index);
    if (QWidget *view = tabWidget->widget(index)) {
        tabWidget->removeTab(index);
        delete view;
    }
    delete document;
    clearSearch();
}

void MainWindow::clearSelectionState()
{
    selectionRect = QRect();
    selectionFirst = -1;
    selectionLast = -1;
    copyAction->setEnabled(false);
    if (ViewerWidget *view = currentView())
        view->clearSelection();
}

void MainWindow::onTextSelected(QRect rect, int first, int last)
{
    // the characters decide, not the rectangle: at a small zoom one narrow letter rounds to nothing
    if (first < 0) {
        clearSelectionState();
        return;
    }
    MuPdfDocument *document = currentDocument();
    if (!document || document->selectedText(first, last).trimmed().isEmpty()) {
        clearSelectionState();
        return;
    }
    selectionRect = rect;
    selectionFirst = first;
    selectionLast = last;
    copyAction->setEnabled(true);
}

void MainWindow::copySelection(QString selectedText)
{
    if (selectedText.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(selectedText, QClipboard::Clipboard);
}
