/*
 * Builds the main window's widgets, actions, menus and keyboard shortcuts, and connects each one
 * to a MainWindow slot. setupUi places a custom title bar above a document-mode tab widget. It
 * adds a status bar with a page label, centred previous/next buttons and a permanent zoom label,
 * then creates the contents, search and notes docks. createActions fills mainMenu, which
 * createTitleBar creates from inside setupUi, so setupUi must run first. The remaining shortcuts
 * are window-wide QShortcut objects rather than menu entries.
 */
#include "mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

void MainWindow::setupUi()
{
    auto *central = new QWidget(this);
    // hover moves over the layout margins must reach the window, which shows the resize cursors
    central->setMouseTracking(true);
    auto *layout = new QVBoxLayout(central);
    // The 5-pixel margin matches the 5-pixel bands that edgesAt tests, so hovering the resize
    // edges lands on the central widget's margin and not on the title bar or tabs.
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(0);

    // Besides the title bar, this creates mainMenu and menuButton, which createActions relies on.
    createTitleBar();
    layout->addWidget(titleBar);

    tabWidget = new QTabWidget(this);
    tabWidget->setDocumentMode(true);
    tabWidget->setTabsClosable(true);
    layout->addWidget(tabWidget);

    setCentralWidget(central);

    statusBar = new QStatusBar(this);
    setStatusBar(statusBar);

    pageLabel = new QLabel(this);
    pageLabel->setToolTip(QStringLiteral("Click to jump to a page"));
    // The window's event filter opens the page-number prompt on a press on this label and swallows
    // the press; zoomLabel gets the zoom prompt the same way.
    pageLabel->installEventFilter(this);
    statusBar->addWidget(pageLabel);

    prevPageButton = new QToolButton(this);
    prevPageButton->setText(QStringLiteral("\u25C0"));
    prevPageButton->setToolTip(QStringLiteral("Previous Page"));
    nextPageButton = new QToolButton(this);
    nextPageButton->setText(QStringLiteral("\u25B6"));
    nextPageButton->setToolTip(QStringLiteral("Next Page"));

    // A stretch of 1 on each side keeps the two page buttons centred between the page label and
    // the permanent zoom label.
    statusBar->addWidget(new QWidget(this), 1);
    statusBar->addWidget(prevPageButton);
    statusBar->addWidget(nextPageButton);
    statusBar->addWidget(new QWidget(this), 1);

    zoomLabel = new QLabel(this);
    zoomLabel->setToolTip(QStringLiteral("Click to set zoom level"));
    zoomLabel->installEventFilter(this);
    statusBar->addPermanentWidget(zoomLabel);

    connect(prevPageButton, &QAbstractButton::clicked, this, &MainWindow::prevPage);
    connect(nextPageButton, &QAbstractButton::clicked, this, &MainWindow::nextPage);
    connect(tabWidget, &QTabWidget::currentChanged, this, &MainWindow::onTabChanged);
    connect(tabWidget, &QTabWidget::tabCloseRequested, this, &MainWindow::onTabCloseRequested);

    createTocDock();
    createSearchDock();
    createNotesDock();
}

void MainWindow::createActions()
{
    openAction = new QAction(QStringLiteral("&Open Document..."), this);

    copyAction = new QAction(QStringLiteral("&Copy"), this);
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(false);

    tocAction = new QAction(QStringLiteral("Table of &Contents\tCtrl+Shift+T"), this);
    tocAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    tocAction->setEnabled(false);

    notesAction = new QAction(QStringLiteral("View &Notes\tCtrl+Shift+N"), this);
    notesAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    notesAction->setEnabled(false);

    searchAction = new QAction(QStringLiteral("&Search..."), this);
    searchAction->setShortcut(QKeySequence::Find);

    goToPageAction = new QAction(QStringLiteral("&Go to Page..."), this);

    statusBarAction = new QAction(QStringLiteral("Toggle Status &Bar"), this);
    // toggleStatusBar sets this check mark from the status bar's actual visibility.
    statusBarAction->setCheckable(true);

    invertAction = new QAction(QStringLiteral("&Invert Page Colors\tCtrl+I"), this);
    invertAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    invertAction->setCheckable(true);

    darkThemeAction = new QAction(QStringLiteral("&Dark"), this);
    darkThemeAction->setCheckable(true);
    lightThemeAction = new QAction(QStringLiteral("&Light"), this);
    lightThemeAction->setCheckable(true);
    // Exclusive, so checking one theme unchecks the other; each action's trigger passes its theme
    // name to setTheme.
    auto *themeGroup = new QActionGroup(this);
    themeGroup->setExclusive(true);
    themeGroup->addAction(darkThemeAction);
    themeGroup->addAction(lightThemeAction);

    exitAction = new QAction(QStringLiteral("E&xit"), this);

    // No field keeps this action; the window owns it as its parent.
    auto *notesDirectoryAction = new QAction(QStringLiteral("Set Notes Directory..."), this);

    mainMenu->addAction(openAction);
    recentMenu = mainMenu->addMenu(QStringLiteral("Open &Recent"));
    favoritesMenu = mainMenu->addMenu(QStringLiteral("&Favorites"));
    mainMenu->addSeparator();
    mainMenu->addAction(tocAction);
    mainMenu->addAction(notesAction);
    mainMenu->addAction(searchAction);
    mainMenu->addAction(goToPageAction);
    mainMenu->addSeparator();
    mainMenu->addAction(invertAction);
    mainMenu->addAction(statusBarAction);
    QMenu *themeMenu = mainMenu->addMenu(QStringLiteral("&Theme"));
    themeMenu->addAction(darkThemeAction);
    themeMenu->addAction(lightThemeAction);
    mainMenu->addAction(notesDirectoryAction);
    mainMenu->addSeparator();
    mainMenu->addAction(exitAction);

    // The submenus were created just above, so they must exist before these calls clear and refill
    // them from settings. An empty recent list leaves its submenu disabled.
    updateRecentFilesMenu();
    updateFavoritesMenu();

    // in no menu: added to the window so that its shortcut acts while the window is active
    addAction(copyAction);

    connect(openAction, &QAction::triggered, this, &MainWindow::openFile);
    // Nothing is copied unless keptSelectionText reports that there is a selection.
    connect(copyAction, &QAction::triggered, this, [this] {
        QString text;
        if (keptSelectionText(&text))
            copySelection(text);
    });
    connect(tocAction, &QAction::triggered, this, &MainWindow::showTableOfContents);
    connect(notesAction, &QAction::triggered, this, &MainWindow::showNotes);
    connect(searchAction, &QAction::triggered, this, [this] {
        // The dock is shown and its edit's text selected, so new typing replaces the previous
        // query.
        searchDock->show();
        searchEdit->setFocus(Qt::OtherFocusReason);
        searchEdit->selectAll();
    });
    connect(goToPageAction, &QAction::triggered, this, &MainWindow::promptForPageNumber);
    connect(statusBarAction, &QAction::triggered, this, &MainWindow::toggleStatusBar);
    connect(invertAction, &QAction::triggered, this, &MainWindow::invertPageColors);
    connect(darkThemeAction, &QAction::triggered, this, [this] { setTheme(QStringLiteral("dark")); });
    connect(lightThemeAction, &QAction::triggered, this, [this] { setTheme(QStringLiteral("light")); });
    connect(exitAction, &QAction::triggered, this, &QWidget::close);
    connect(notesDirectoryAction, &QAction::triggered, this, &MainWindow::setNotesDirectory);

    // WindowShortcut fires while any widget in this window has focus, including the docks.
    auto shortcut = [this](const QKeySequence &keys) {
        auto *s = new QShortcut(keys, this);
        s->setContext(Qt::WindowShortcut);
        return s;
    };
    // setKeys with a standard key binds every sequence the platform lists for it, not only the
    // first, as the QShortcut(QKeySequence) constructor above would.
    auto standardShortcut = [this](QKeySequence::StandardKey key) {
        // every binding the platform gives the standard key
        auto *s = new QShortcut(this);
        s->setKeys(key);
        s->setContext(Qt::WindowShortcut);
        return s;
    };
    connect(standardShortcut(QKeySequence::Open), &QShortcut::activated, this, &MainWindow::openFile);
    connect(shortcut(QKeySequence(Qt::CTRL | Qt::Key_W)), &QShortcut::activated, this, &MainWindow::closeCurrentTab);
    connect(standardShortcut(QKeySequence::Quit), &QShortcut::activated, this, &QWidget::close);
    // Bare arrow keys turn pages from anywhere in the window, through nextPage and prevPage, which
    // re-render even on the last or first page.
    connect(shortcut(QKeySequence(Qt::Key_Right)), &QShortcut::activated, this, &MainWindow::nextPage);
    connect(shortcut(QKeySequence(Qt::Key_Left)), &QShortcut::activated, this, &MainWindow::prevPage);
    // Ctrl+0 fits the current page into the viewport, clamped to the zoom bounds in AppSettings.
    connect(shortcut(QKeySequence(Qt::CTRL | Qt::Key_0)), &QShortcut::activated, this, &MainWindow::fitToWindow);
    connect(
        shortcut(QKeySequence(Qt::CTRL | Qt::Key_H)), &QShortcut::activated, this, &MainWindow::onSavePassageShortcut);
    connect(
        shortcut(QKeySequence(Qt::CTRL | Qt::Key_J)), &QShortcut::activated, this, &MainWindow::onSaveCommentShortcut);
    connect(
        shortcut(QKeySequence(Qt::CTRL | Qt::Key_K)), &QShortcut::activated, this, &MainWindow::onSavePageNoteShortcut);
    // The window's event filter also handles Ctrl+= and Ctrl+- on key presses delivered to the
    // window.
    connect(shortcut(QKeySequence(Qt::CTRL | Qt::Key_Equal)), &QShortcut::activated, this, &MainWindow::zoomIn);
    connect(shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus)), &QShortcut::activated, this, &MainWindow::zoomOut);
    // toggleFullScreen saves the normal geometry before entering full screen, so leaving it can
    // restore the old size.
    connect(shortcut(QKeySequence(Qt::Key_F11)), &QShortcut::activated, this, &MainWindow::toggleFullScreen);
}
