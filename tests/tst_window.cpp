/*
 * Tests MainWindow from outside by reading its members (tabWidget, documents, pageCache, settings
 * and the status bar widgets) and by calling its slots directly, through key presses or by name
 * through the meta-object. QtTest runs initTestCase once, then init before each test slot, and
 * each slot that has a `_data` partner once per data row. pdf() and writeFile() create the
 * documents inside one temporary directory, so files stay there for the whole run and tests give
 * them distinct names. BoxAnswerer and ModalAnswerer close modal dialogs from inside their event
 * loops, so a call that opens a box returns and the test can inspect what was shown. Covered areas
 * are the window's structure and keys, opening and closing tabs, the recent list, page cache keys
 * and stale entries, drawing at a screen's pixel ratio, and text selection with the clipboard.
 */
#include "mainwindow.h"
#include "modalanswerer.h"
#include "mupdfdocument.h"
#include "pdfbuilder.h"
#include "pixelratio.h"
#include "selectionlabel.h"
#include "viewerwidget.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

namespace {

// Answers every message box that becomes modal while it lives, and remembers what each one said.
class BoxAnswerer
{
public:
    // Copy of one message box's title, text and icon, taken before the box is closed so the test
    // can read them after the box is gone.
    struct Box
    {
        QString title;
        QString text;
        QMessageBox::Icon icon;
    };

    // A zero-interval timer fires each time the event loop is idle, and that includes the nested
    // loop of a box's exec(), so a box is answered while the call that opened it is still blocked.
    BoxAnswerer()
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // Skips anything that is not a visible message box, and skips a box already answered
            // that has not finished closing, so one box is never recorded twice. Once a box is
            // deleted its QPointer entry becomes null, so a later box at the same address is not
            // taken for the old one.
            if (!box || !box->isVisible() || answered.contains(box))
                return;
            answered.append(box);
            boxes.append({box->windowTitle(), box->text(), box->icon()});
            // Ok is clicked when the box has one; otherwise reject() closes it, which also ends
            // its exec() loop.
            if (QAbstractButton *ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->reject();
        });
        // The timer starts in the constructor, so the answerer has to exist before the call that
        // shows a box. Destroying the answerer also destroys the timer.
        timer.start();
    }

    // One entry per box answered, in the order the boxes appeared; tests check both the count and
    // the first entry.
    QList<Box> boxes;

private:
    QTimer timer;
    // Boxes already answered, held as QPointer so that deleted boxes drop out of the match.
    QList<QPointer<QMessageBox>> answered;
};

// Returns the path only when every byte was written and an empty string otherwise, so callers
// catch a failed write with QVERIFY(!path.isEmpty()). Truncate lets a name be reused with new
// contents.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

// Every private slot is run as a test. The helpers at the end build documents and read the state
// back.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void constructedFrame();
    void slotsInDeclaredOrder();
    void mainMenuEntries();
    void actionsInitialState_data();
    void actionsInitialState();
    void shortcutKeys();
    void keysReachTheirCommands_data();
    void keysReachTheirCommands();
    void keysInertWhileDialogActive_data();
    void keysInertWhileDialogActive();
    void openFileAsksForADocument_data();
    void openFileAsksForADocument();

    void opensDocumentIntoTab_data();
    void opensDocumentIntoTab();
    void duplicatePathOnlySwitches();
    void samePathSpelledDifferentlyOpensTwice();
    void failedOpenShowsOneBox_data();
    void failedOpenShowsOneBox();
    void failedOpenInEmptyWindow();
    void recentFilesCappedAndReordered();
    void closingTabPicksNeighbour_data();
    void closingTabPicksNeighbour();
    void closingLastTabEmptiesWindow();
    void cacheKeyFormat_data();
    void cacheKeyFormat();
    void cacheHitServesStoredImage();
    void pageIsDrawnForTheScreenItMovesTo();
    void rewrittenBookShowsItsNewPages_data();
    void rewrittenBookShowsItsNewPages();
    void stalePagesMatchTheWholePath();
    void pageTooBigForCacheIsShownNotCached();
    void failedRenderEmptiesView();
    void viewHoldsBoxesAtTheCurrentZoom_data();
    void viewHoldsBoxesAtTheCurrentZoom();
    void blankOrNullSelectionIsDropped();
    void renderClearsSelectionState();
    void copySelectionPutsTextOnClipboard();

private:
    // The default size of 612 × 792 points gives a 612 × 792 pixel page at zoom 1 on a screen of
    // ratio 1, as opensDocumentIntoTab checks.
    QString pdf(const QString &name, int pages, double width = 612, double height = 792);
    static QImage shownImage(MainWindow &window, int tab);
    static QString key(const QString &path, int page, const QString &zoom, bool inverted);
    // A shown, active window with two three-page tabs, the second current on its second page.
    void openTwoTabs(MainWindow &window);
    // What the keys under test can change, in one line.
    static QString stateOf(MainWindow &window, const ModalAnswerer &answerer);

    // One directory for the whole run, removed when the test object is destroyed. Files written by
    // earlier tests remain, which is why failedOpenInEmptyWindow and the rewrite tests can create
    // or overwrite names on purpose.
    QTemporaryDir dir;
};

// Every path in the run is built under this directory, so the run stops here if the directory
// could not be made.
void TestWindow::initTestCase()
{
    QVERIFY(dir.isValid());
}

// Removes the file at AppSettings::filePath() before each test, so a new window does not read
// recent files, zoom or geometry saved by an earlier test's window.
void TestWindow::init()
{
    QFile::remove(AppSettings::filePath());
}

// Each page carries the file name and "Page N", so pages of different files, and different pages
// of one file, draw different pixels. Returns an empty string when the write fails.
QString TestWindow::pdf(const QString &name, int pages, double width, double height)
{
    PdfBuilder builder;
    for (int p = 0; p < pages; ++p)
        builder.addTextPage({name, QStringLiteral("Page %1").arg(p + 1)}, width, height);
    const QString path = dir.filePath(name);
    return builder.write(path) ? path : QString();
}

// Reads the view in the given tab through its first QLabel child. Gives a null image when the tab
// holds no ViewerWidget, the view has no label, or the label's pixmap is empty, which is how
// failedRenderEmptiesView recognises an empty view.
QImage TestWindow::shownImage(MainWindow &window, int tab)
{
    auto *view = qobject_cast<ViewerWidget *>(window.tabWidget->widget(tab));
    if (!view)
        return QImage();
    auto *label = view->findChild<QLabel *>();
    // the pixmap keeps the page image's format; the checks here compare in 32-bit RGB
    return label ? label->pixmap().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
}

// Builds the page cache key the tests expect, as path:page:zoom:invert. For example, "/d/a.pdf",
// page 1, "1.1" and inverted give "/d/a.pdf:1:1.1:1". It joins the parts by concatenation, so '%'
// signs in the path stay as written, and the zoom is passed as text because its spelling, such as
// "1@2", is part of what is checked.
QString TestWindow::key(const QString &path, int page, const QString &zoom, bool inverted)
{
    return path + QLatin1Char(':') + QString::number(page) + QLatin1Char(':') + zoom + QLatin1Char(':')
        + (inverted ? QLatin1Char('1') : QLatin1Char('0'));
}

void TestWindow::constructedFrame()
{
    MainWindow window;
    QVERIFY(window.ctx);
    // 104857600 is 100 × 1024 × 1024. The tests insert entries at a cost of sizeInBytes(), so this
    // limit is counted in bytes, and the too-big test goes over it.
    QCOMPARE(window.pageCache.maxCost(), qsizetype(104857600));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.testAttribute(Qt::WA_MouseTracking));
    QCOMPARE(window.statusBar, window.QMainWindow::statusBar());
    QVERIFY(window.tabWidget->documentMode());
    QVERIFY(window.tabWidget->tabsClosable());
    QVERIFY(!window.tabWidget->isMovable());
    QVERIFY(window.documents.isEmpty());
    QVERIFY(window.selectionRect.isNull());
    QVERIFY(window.firstShow);

    // three docks, all hidden, outline on the left, search above notes on the right
    QCOMPARE(window.dockWidgetArea(window.tocDock), Qt::LeftDockWidgetArea);
    QCOMPARE(window.dockWidgetArea(window.searchDock), Qt::RightDockWidgetArea);
    QCOMPARE(window.dockWidgetArea(window.notesDock), Qt::RightDockWidgetArea);
    // Listing only direct children and comparing the whole list checks that there are exactly
    // three docks and that they were created in this order.
    const QList<QDockWidget *> docks = window.findChildren<QDockWidget *>(QString(), Qt::FindDirectChildrenOnly);
    QCOMPARE(docks, (QList<QDockWidget *> {window.tocDock, window.searchDock, window.notesDock}));
    for (QDockWidget *dock : docks)
        QVERIFY(dock->isHidden());

    // status bar: page label, spacer, previous, next, spacer, then the zoom label at the right end
    QCOMPARE(window.pageLabel->toolTip(), QStringLiteral("Click to jump to a page"));
    QCOMPARE(window.zoomLabel->toolTip(), QStringLiteral("Click to set zoom level"));
    QCOMPARE(window.prevPageButton->text(), QStringLiteral("\u25C0"));
    QCOMPARE(window.nextPageButton->text(), QStringLiteral("\u25B6"));
    QCOMPARE(window.prevPageButton->toolTip(), QStringLiteral("Previous Page"));
    QCOMPARE(window.nextPageButton->toolTip(), QStringLiteral("Next Page"));
    // The status bar widgets only get real positions once the window is shown and exposed, so the
    // layout is measured after qWaitForWindowExposed.
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const int pageX = window.pageLabel->mapTo(&window, QPoint()).x();
    const int prevX = window.prevPageButton->mapTo(&window, QPoint()).x();
    const int nextX = window.nextPageButton->mapTo(&window, QPoint()).x();
    const int zoomX = window.zoomLabel->mapTo(&window, QPoint()).x();
    QVERIFY(pageX < prevX && prevX < nextX && nextX < zoomX);
    // The two gaps are the stretch on either side of the previous/next pair. If they differ by
    // less than 60 pixels, the pair sits near the middle. For example, page at 10 and previous at
    // 370 give 360, and next ending at 420 with zoom at 770 gives 350, so the check passes.
    const int leftGap = prevX - pageX;
    const int rightGap = zoomX - (nextX + window.nextPageButton->width());
    QVERIFY2(qAbs(leftGap - rightGap) < 60, qPrintable(QStringLiteral("%1 vs %2").arg(leftGap).arg(rightGap)));
    window.hide();
}

// moc lists a class's slots in the order they are declared, so this list also pins their order.
void TestWindow::slotsInDeclaredOrder()
{
    const QStringList expected {
        QStringLiteral("openFile()"),
        QStringLiteral("openRecentFile()"),
        QStringLiteral("openFavoriteFile()"),
        QStringLiteral("addCurrentFileToFavorites()"),
        QStringLiteral("manageFavorites()"),
        QStringLiteral("showTableOfContents()"),
        QStringLiteral("onTocItemClicked(QTreeWidgetItem*,int)"),
        QStringLiteral("setNotesDirectory()"),
        QStringLiteral("showNotes()"),
        QStringLiteral("onNoteClicked(QListWidgetItem*)"),
        QStringLiteral("deleteSelectedNote()"),
        QStringLiteral("saveNoteChanges()"),
        QStringLiteral("onTabChanged(int)"),
        QStringLiteral("onTabCloseRequested(int)"),
        QStringLiteral("closeCurrentTab()"),
        QStringLiteral("toggleStatusBar()"),
        QStringLiteral("invertPageColors()"),
        QStringLiteral("renderActivePage()"),
        QStringLiteral("nextPage()"),
        QStringLiteral("prevPage()"),
        QStringLiteral("zoomIn()"),
        QStringLiteral("zoomOut()"),
        QStringLiteral("fitToWindow()"),
        QStringLiteral("promptForPageNumber()"),
        QStringLiteral("promptForZoomLevel()"),
        QStringLiteral("toggleFullScreen()"),
        QStringLiteral("onTextSelected(QRect,int,int)"),
        QStringLiteral("copySelection(QString)"),
        QStringLiteral("savePassage(QString)"),
        QStringLiteral("saveComment(QString)"),
        QStringLiteral("showPageContextMenu(QPoint)"),
        QStringLiteral("savePageNote()"),
        QStringLiteral("onSavePassageShortcut()"),
        QStringLiteral("onSaveCommentShortcut()"),
        QStringLiteral("onSavePageNoteShortcut()"),
        QStringLiteral("restoreLastTabs()"),
        QStringLiteral("executeSearch(QString)"),
        QStringLiteral("onSearchResultClicked(QListWidgetItem*)"),
        QStringLiteral("onSearchResultChanged(QListWidgetItem*,QListWidgetItem*)"),
        QStringLiteral("findNextSearchResult()"),
        QStringLiteral("findPrevSearchResult()"),
        QStringLiteral("clearSearch()"),
    };

    const QMetaObject &meta = MainWindow::staticMetaObject;
    QCOMPARE(meta.className(), "MainWindow");
    QCOMPARE(meta.superClass(), &QMainWindow::staticMetaObject);
    // Property and enumerator counts equal to their offsets mean MainWindow adds none of its own.
    QCOMPARE(meta.propertyCount(), meta.propertyOffset());
    QCOMPARE(meta.enumeratorCount(), meta.enumeratorOffset());
    QStringList actual;
    // Every method after methodOffset must be a private slot returning void, so adding a signal, a
    // public slot or an invokable method makes this test fail.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        QCOMPARE(method.methodType(), QMetaMethod::Slot);
        QCOMPARE(method.access(), QMetaMethod::Private);
        QCOMPARE(method.returnType(), int(QMetaType::Void));
        actual.append(QString::fromLatin1(method.methodSignature()));
    }
    QCOMPARE(actual, expected);
}

void TestWindow::mainMenuEntries()
{
    MainWindow window;
    QStringList entries;
    // Separators are written as "-". An entry's shortcut is part of its text, after a tab.
    for (QAction *action : window.mainMenu->actions())
        entries.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    const QStringList expected {
        QStringLiteral("&Open Document..."),
        QStringLiteral("Open &Recent"),
        QStringLiteral("&Favorites"),
        QStringLiteral("-"),
        QStringLiteral("Table of &Contents\tCtrl+Shift+T"),
        QStringLiteral("View &Notes\tCtrl+Shift+N"),
        QStringLiteral("&Search..."),
        QStringLiteral("&Go to Page..."),
        QStringLiteral("-"),
        QStringLiteral("&Invert Page Colors\tCtrl+I"),
        QStringLiteral("Toggle Status &Bar"),
        QStringLiteral("&Theme"),
        QStringLiteral("Set Notes Directory..."),
        QStringLiteral("-"),
        QStringLiteral("E&xit"),
    };
    QCOMPARE(entries, expected);

    const QList<QAction *> actions = window.mainMenu->actions();
    QCOMPARE(actions.at(1)->menu(), window.recentMenu);
    QCOMPARE(actions.at(2)->menu(), window.favoritesMenu);
    // Indexes 1, 2 and 11 are the submenu entries in the expected list above, so moving entries in
    // the menu means updating these indexes.
    QMenu *theme = actions.at(11)->menu();
    QVERIFY(theme);
    QCOMPARE(theme->actions(), (QList<QAction *> {window.darkThemeAction, window.lightThemeAction}));
    QVERIFY(window.darkThemeAction->actionGroup());
    QCOMPARE(window.darkThemeAction->actionGroup(), window.lightThemeAction->actionGroup());
    QVERIFY(window.darkThemeAction->actionGroup()->isExclusive());

    // Copy is in no menu but on the window itself, and it is the only action there
    QVERIFY(!actions.contains(window.copyAction));
    QCOMPARE(window.actions(), QList<QAction *> {window.copyAction});
}

void TestWindow::actionsInitialState_data()
{
    // The member column names an action by string. The window is built inside the test, after the
    // data rows, and the name is looked up there.
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checkable");

    QTest::newRow("open") << "openAction"
                          << "&Open Document..." << QKeySequence() << true << false;
    QTest::newRow("copy") << "copyAction"
                          << "&Copy" << QKeySequence(QKeySequence::Copy) << false << false;
    QTest::newRow("toc") << "tocAction"
                         << "Table of &Contents\tCtrl+Shift+T" << QKeySequence("Ctrl+Shift+T") << false << false;
    QTest::newRow("notes") << "notesAction"
                           << "View &Notes\tCtrl+Shift+N" << QKeySequence("Ctrl+Shift+N") << false << false;
    QTest::newRow("search") << "searchAction"
                            << "&Search..." << QKeySequence(QKeySequence::Find) << true << false;
    QTest::newRow("go to page") << "goToPageAction"
                                << "&Go to Page..." << QKeySequence() << true << false;
    QTest::newRow("status bar") << "statusBarAction"
                                << "Toggle Status &Bar" << QKeySequence() << true << true;
    QTest::newRow("invert") << "invertAction"
                            << "&Invert Page Colors\tCtrl+I" << QKeySequence("Ctrl+I") << true << true;
    QTest::newRow("dark") << "darkThemeAction"
                          << "&Dark" << QKeySequence() << true << true;
    QTest::newRow("light") << "lightThemeAction"
                           << "&Light" << QKeySequence() << true << true;
    QTest::newRow("exit") << "exitAction"
                          << "E&xit" << QKeySequence() << true << false;
}

void TestWindow::actionsInitialState()
{
    QFETCH(QString, member);
    QFETCH(QString, text);
    QFETCH(QKeySequence, keys);
    QFETCH(bool, enabled);
    QFETCH(bool, checkable);

    MainWindow window;
    // Built after the window so the pointers are live. A name missing from the map gives a null
    // action, which fails the QVERIFY below.
    const QHash<QString, QAction *> byMember {
        {QStringLiteral("openAction"), window.openAction},
        {QStringLiteral("copyAction"), window.copyAction},
        {QStringLiteral("tocAction"), window.tocAction},
        {QStringLiteral("notesAction"), window.notesAction},
        {QStringLiteral("searchAction"), window.searchAction},
        {QStringLiteral("goToPageAction"), window.goToPageAction},
        {QStringLiteral("statusBarAction"), window.statusBarAction},
        {QStringLiteral("invertAction"), window.invertAction},
        {QStringLiteral("darkThemeAction"), window.darkThemeAction},
        {QStringLiteral("lightThemeAction"), window.lightThemeAction},
        {QStringLiteral("exitAction"), window.exitAction},
    };
    QAction *action = byMember.value(member);
    QVERIFY(action);
    QCOMPARE(action->parent(), &window);
    QCOMPARE(action->text(), text);
    // An empty sequence in a row means no shortcut, so the expected list is empty rather than
    // holding one empty sequence.
    QCOMPARE(action->shortcuts(), keys.isEmpty() ? QList<QKeySequence>() : QList<QKeySequence> {keys});
    QCOMPARE(action->shortcutContext(), Qt::WindowShortcut);
    QCOMPARE(action->isEnabled(), enabled);
    QCOMPARE(action->isCheckable(), checkable);
    // Of the checkable entries, only these two are checked for being unchecked at start.
    if (member == QLatin1String("statusBarAction") || member == QLatin1String("invertAction"))
        QVERIFY(!action->isChecked());
}

void TestWindow::shortcutKeys()
{
    MainWindow window;
    // Only direct QShortcut children are counted, in creation order, so the expected list also
    // fixes the order in which the shortcuts are made.
    const QList<QShortcut *> shortcuts = window.findChildren<QShortcut *>(QString(), Qt::FindDirectChildrenOnly);
    QList<QList<QKeySequence>> actual;
    for (QShortcut *shortcut : shortcuts) {
        QCOMPARE(shortcut->context(), Qt::WindowShortcut);
        QVERIFY(shortcut->isEnabled());
        QVERIFY(shortcut->autoRepeat());
        actual.append(shortcut->keys());
    }
    // Open and Quit are compared through keyBindings, so the expected keys follow whatever the
    // running platform binds to those standard keys.
    const QList<QList<QKeySequence>> expected {
        QKeySequence::keyBindings(QKeySequence::Open),
        {QKeySequence(Qt::CTRL | Qt::Key_W)},
        QKeySequence::keyBindings(QKeySequence::Quit),
        {QKeySequence(Qt::Key_Right)},
        {QKeySequence(Qt::Key_Left)},
        {QKeySequence(Qt::CTRL | Qt::Key_0)},
        {QKeySequence(Qt::CTRL | Qt::Key_H)},
        {QKeySequence(Qt::CTRL | Qt::Key_J)},
        {QKeySequence(Qt::CTRL | Qt::Key_K)},
        {QKeySequence(QStringLiteral("Ctrl+="))},
        {QKeySequence(QStringLiteral("Ctrl+-"))},
        {QKeySequence(Qt::Key_F11)},
    };
    QCOMPARE(actual, expected);
}

void TestWindow::openTwoTabs(MainWindow &window)
{
    window.show();
    // the first show applies the stored (here: default) geometry
    window.resize(800, 600);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Set directly so that stateOf reports "zoom=1" as the baseline, whatever zoom the window
    // started with.
    window.settings.zoomFactor = 1.0;
    // The first document opens on page 0 and the second on page 1. The second open makes its tab
    // current, which the next line checks.
    window.openDocument(pdf(QStringLiteral("keys-a.pdf"), 3), 0);
    window.openDocument(pdf(QStringLiteral("keys-b.pdf"), 3), 1);
    QCOMPARE(window.tabWidget->currentIndex(), 1);
    // Gives the key presses a definite focus widget inside the window.
    window.tabWidget->currentWidget()->setFocus();
    // A copy would overwrite this text, so "clip=before" in the state line shows that no copy took
    // place.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
}

QString TestWindow::stateOf(MainWindow &window, const ModalAnswerer &answerer)
{
    // currentDocument() is null once the last tab is closed, and the page is then reported as -1.
    MuPdfDocument *document = window.currentDocument();
    QStringList state;
    // The zoom is only reported as 1 or changed, so these tests do not depend on how big a zoom
    // step is. The dialogs field lists the titles the answerer recorded, joined by '|'.
    state << QStringLiteral("page=%1").arg(document ? document->currentPage() : -1)
          << QStringLiteral("tabs=%1").arg(window.tabWidget->count())
          << (window.settings.zoomFactor == 1.0 ? QStringLiteral("zoom=1") : QStringLiteral("zoom=changed"))
          << QStringLiteral("invert=%1").arg(int(window.settings.invertPageColors))
          << QStringLiteral("full=%1").arg(int(window.isFullScreen()))
          << QStringLiteral("shown=%1").arg(int(window.isVisible()))
          << QStringLiteral("search=%1").arg(int(window.searchDock->isVisible()))
          << QStringLiteral("toc=%1").arg(int(window.tocDock->isVisible()))
          << QStringLiteral("notes=%1").arg(int(window.notesDock->isVisible()))
          << QStringLiteral("clip=%1").arg(QGuiApplication::clipboard()->text())
          << QStringLiteral("dialogs=%1").arg(answerer.titles.join(QLatin1Char('|')));
    // One line for the whole state means a failing comparison prints every change a key made at
    // once.
    return state.join(QLatin1Char(' '));
}

void TestWindow::keysReachTheirCommands_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");

    const int none = int(Qt::NoModifier);
    const int ctrl = int(Qt::ControlModifier);
    const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    const QString rest = QStringLiteral("toc=0 notes=0 clip=before dialogs=");
    // the Quit key has no binding on the offscreen platform; the end-to-end scripts quit with it
    QTest::newRow("Right") << int(Qt::Key_Right) << none
                           << "page=2 tabs=2 zoom=1 invert=0 full=0 shown=1 search=0 " + rest;
    QTest::newRow("Left") << int(Qt::Key_Left) << none
                          << "page=0 tabs=2 zoom=1 invert=0 full=0 shown=1 search=0 " + rest;
    // the remaining tab sits on its first page
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << ctrl
                            << "page=0 tabs=1 zoom=1 invert=0 full=0 shown=1 search=0 " + rest;
    QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl
                            << "page=1 tabs=2 zoom=changed invert=0 full=0 shown=1 search=0 " + rest;
    QTest::newRow("F11") << int(Qt::Key_F11) << none << "page=1 tabs=2 zoom=1 invert=0 full=1 shown=1 search=0 " + rest;
    // the keys of the main menu's entries act while the menu is closed
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << ctrl
                            << "page=1 tabs=2 zoom=1 invert=1 full=0 shown=1 search=0 " + rest;
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << ctrl
                            << "page=1 tabs=2 zoom=1 invert=0 full=0 shown=1 search=1 " + rest;
    // Ctrl+O opens the file dialog, which the answerer closes; only its title shows in the state.
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl
                            << "page=1 tabs=2 zoom=1 invert=0 full=0 shown=1 search=0 toc=0 notes=0 clip=before "
                               "dialogs=Open Document";
    // disabled: no outline, no notes, no selection
    QTest::newRow("Ctrl+Shift+T") << int(Qt::Key_T) << ctrlShift
                                  << "page=1 tabs=2 zoom=1 invert=0 full=0 shown=1 search=0 " + rest;
    QTest::newRow("Ctrl+Shift+N") << int(Qt::Key_N) << ctrlShift
                                  << "page=1 tabs=2 zoom=1 invert=0 full=0 shown=1 search=0 " + rest;
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << ctrl
                            << "page=1 tabs=2 zoom=1 invert=0 full=0 shown=1 search=0 " + rest;
}

void TestWindow::keysReachTheirCommands()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);

    // Each row starts from a fresh window with the same two tabs, so rows do not affect each
    // other.
    MainWindow window;
    openTwoTabs(window);
    // Created before the key press so that a dialog the key opens is closed and its title
    // recorded.
    ModalAnswerer answerer;
    // Sending the key to the QWindow takes the same path as a real key press, so the window's
    // shortcuts and actions with WindowShortcut context get the chance to fire.
    QTest::keyClick(window.windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Lets queued events run before the state is read.
    QCoreApplication::processEvents();
    QCOMPARE(stateOf(window, answerer), expected);
    // Besides showing the dock, Ctrl+F must move the keyboard focus into the search field.
    if (key == Qt::Key_F)
        QCOMPARE(QApplication::focusWidget(), window.searchEdit);
}

// The keys that changed something in keysReachTheirCommands. The three disabled keys are left out
// because they change nothing even without a dialog.
void TestWindow::keysInertWhileDialogActive_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    const int none = int(Qt::NoModifier);
    const int ctrl = int(Qt::ControlModifier);
    QTest::newRow("Right") << int(Qt::Key_Right) << none;
    QTest::newRow("Left") << int(Qt::Key_Left) << none;
    QTest::newRow("Ctrl+W") << int(Qt::Key_W) << ctrl;
    QTest::newRow("Ctrl+0") << int(Qt::Key_0) << ctrl;
    QTest::newRow("F11") << int(Qt::Key_F11) << none;
    QTest::newRow("Ctrl+I") << int(Qt::Key_I) << ctrl;
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << ctrl;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << ctrl;
}

// The key is pressed inside the Go to Page dialog, which is then rejected. With WindowShortcut
// context the main window's shortcuts must not act while the dialog's window is active, so the
// state must match the baseline with only the dialog's title added.
void TestWindow::keysInertWhileDialogActive()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);

    MainWindow window;
    openTwoTabs(window);
    ModalAnswerer answerer;
    // The callback receives the dialog widget. It is cast to QDialog to reject it, so that the
    // prompt returns.
    answerer.then([key, modifiers](QWidget *dialog) {
        QTest::keyClick(dialog->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        qobject_cast<QDialog *>(dialog)->reject();
    });
    // Called by name because the slot is private. It does not return until the answerer has closed
    // the dialog.
    QMetaObject::invokeMethod(&window, "promptForPageNumber");
    QCoreApplication::processEvents();
    QCOMPARE(stateOf(window, answerer),
        QStringLiteral("page=1 tabs=2 zoom=1 invert=0 full=0 shown=1 search=0 toc=0 notes=0 clip=before "
                       "dialogs=Go to Page"));
}

void TestWindow::openFileAsksForADocument_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void TestWindow::openFileAsksForADocument()
{
    QFETCH(bool, choose);

    const QString path = pdf(QStringLiteral("chosen.pdf"), 2);
    MainWindow window;
    window.show();
    QStringList filters;
    QString title;
    QWidget *parent = nullptr;
    ModalAnswerer answerer;
    // Records the dialog's title, filters and parent, then either cancels or chooses the file.
    answerer.then([&, choose](QWidget *w) {
        auto *dialog = qobject_cast<QFileDialog *>(w);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        filters = dialog->nameFilters();
        parent = dialog->parentWidget();
        if (!choose) {
            dialog->reject();
            return;
        }
        // Types the path into the dialog's own file name field, found by its object name, and
        // accepts through the dialog's accept slot, as if the user had typed the path and pressed
        // Open.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    QMetaObject::invokeMethod(&window, "openFile");
    QCoreApplication::processEvents();

    // Exactly one dialog was shown, whether a file was chosen or not.
    QCOMPARE(answerer.seen(), 1);
    QCOMPARE(title, QStringLiteral("Open Document"));
    QCOMPARE(filters,
        (QStringList {QStringLiteral("Documents (*.pdf *.epub *.xps *.cbz *.fb2)"), QStringLiteral("All Files (*)")}));
    QCOMPARE(parent, &window);
    QCOMPARE(window.tabWidget->count(), choose ? 1 : 0);
    if (choose) {
        QCOMPARE(window.documents.first()->filePath(), path);
        QCOMPARE(window.documents.first()->currentPage(), 0);
    }
}

void TestWindow::opensDocumentIntoTab_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("expected");

    // Pages in range are kept, while a page past the last one (3 of a three-page file) or a
    // negative page falls back to page 0.
    QTest::newRow("first page") << 0 << 0;
    QTest::newRow("last page") << 2 << 2;
    QTest::newRow("beyond the end") << 3 << 0;
    QTest::newRow("negative") << -1 << 0;
}

void TestWindow::opensDocumentIntoTab()
{
    QFETCH(int, requested);
    QFETCH(int, expected);

    const QString path = pdf(QStringLiteral("open.pdf"), 3);
    QVERIFY(!path.isEmpty());
    MainWindow window;
    window.show(); // the status bar fills its labels only while it is visible
    // Created before the open so it counts the single currentChanged that comes from adding the
    // first tab.
    QSignalSpy changes(window.tabWidget, &QTabWidget::currentChanged);
    window.openDocument(path, requested);

    QCOMPARE(window.documents.size(), 1);
    QCOMPARE(window.tabWidget->count(), 1);
    QCOMPARE(window.tabWidget->currentIndex(), 0);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(window.tabWidget->tabText(0), QStringLiteral("open.pdf"));
    QCOMPARE(window.documents.first()->filePath(), path);
    QCOMPARE(window.documents.first()->currentPage(), expected);
    // A successful open adds its path to the recent list.
    QCOMPARE(window.settings.recentFiles, QStringList {path});

    auto *view = qobject_cast<ViewerWidget *>(window.tabWidget->widget(0));
    QVERIFY(view);
    // QTabWidget puts its pages inside a stacked widget of its own, so the view's grandparent is
    // the tab widget.
    QCOMPARE(view->parentWidget()->parentWidget(), window.tabWidget);
    QCOMPARE(view->contextMenuPolicy(), Qt::CustomContextMenu);
    // At the default zoom on a screen of ratio 1, a 612 × 792 point page becomes a 612 × 792 pixel
    // image.
    QCOMPARE(shownImage(window, 0).size(), QSize(612, 792));
    // Only the page shown gets rendered and cached, under the zoom field "1".
    QCOMPARE(window.pageCache.keys(), QStringList {key(path, expected, QStringLiteral("1"), false)});
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page %1 of 3").arg(expected + 1));
    // Previous is enabled unless the first page is shown, and next unless the last one is. For
    // expected 2, previous is on and next is off.
    QCOMPARE(window.prevPageButton->isEnabled(), expected > 0);
    QCOMPARE(window.nextPageButton->isEnabled(), expected < 2);
}

void TestWindow::duplicatePathOnlySwitches()
{
    const QString a = pdf(QStringLiteral("dup-a.pdf"), 3);
    const QString b = pdf(QStringLiteral("dup-b.pdf"), 3);
    MainWindow window;
    window.show(); // the status bar fills its labels only while it is visible
    window.openDocument(a, 0);
    window.openDocument(b, 1);
    QCOMPARE(window.tabWidget->currentIndex(), 1);
    QCOMPARE(window.settings.recentFiles, (QStringList {b, a}));

    // Asking for a path that is already open switches to its tab. The requested page (2) is
    // ignored and tab a stays on page 0, and the recent list keeps its order, because a switch
    // does not count as an open.
    window.openDocument(a, 2);
    QCOMPARE(window.documents.size(), 2);
    QCOMPARE(window.tabWidget->count(), 2);
    QCOMPARE(window.tabWidget->currentIndex(), 0);
    QCOMPARE(window.documents.at(0)->currentPage(), 0);
    QCOMPARE(window.settings.recentFiles, (QStringList {b, a}));
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page 1 of 3"));

    // already current: nothing at all happens
    QSignalSpy changes(window.tabWidget, &QTabWidget::currentChanged);
    // With a already current, there is no currentChanged and the page stays the same.
    window.openDocument(a, 1);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(window.documents.at(0)->currentPage(), 0);
    QCOMPARE(window.documents.size(), 2);
}

void TestWindow::samePathSpelledDifferentlyOpensTwice()
{
    const QString path = pdf(QStringLiteral("twice.pdf"), 1);
    // The same file under another spelling. Paths are compared as written, so this is a second
    // document.
    const QString other = dir.path() + QStringLiteral("/./twice.pdf");
    MainWindow window;
    window.openDocument(path, 0);
    window.openDocument(other, 0);
    QCOMPARE(window.documents.size(), 2);
    QCOMPARE(window.tabWidget->count(), 2);
    QCOMPARE(window.documents.at(1)->filePath(), other);
    // Both spellings go into the recent list, newest first.
    QCOMPARE(window.settings.recentFiles, (QStringList {other, path}));
}

void TestWindow::failedOpenShowsOneBox_data()
{
    QTest::addColumn<QString>("path");

    PdfBuilder builder;
    builder.addTextPage({QStringLiteral("A page that will be cut short")});
    const QByteArray whole = builder.build();
    // A directory with a .pdf name, so the path exists but cannot be read as a file.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("folder.pdf"))));

    QTest::newRow("missing file") << dir.filePath(QStringLiteral("nowhere.pdf"));
    QTest::newRow("directory") << dir.filePath(QStringLiteral("folder.pdf"));
    QTest::newRow("zero bytes") << writeFile(dir.filePath(QStringLiteral("zero.pdf")), QByteArray());
    // The first 40 bytes of a valid one-page PDF, too short to hold a document.
    QTest::newRow("truncated PDF") << writeFile(dir.filePath(QStringLiteral("cut.pdf")), whole.left(40));
    QTest::newRow("text named .pdf") << writeFile(
        dir.filePath(QStringLiteral("notes.pdf")), "Shopping list\n- bread\n- milk\n");
    // Encrypted, so opening needs a password that the window never supplies.
    PdfBuilder locked;
    locked.addTextPage({QStringLiteral("Behind a password")});
    locked.setEncryption("secret", "owner");
    QTest::newRow("needs a password") << writeFile(dir.filePath(QStringLiteral("locked.pdf")), locked.build());
}

void TestWindow::failedOpenShowsOneBox()
{
    QFETCH(QString, path);
    QVERIFY(!path.isEmpty());

    const QString good = pdf(QStringLiteral("good.pdf"), 3);
    MainWindow window;
    window.show(); // the status bar fills its labels only while it is visible
    // A working document open on page 1 beforehand shows that a failed open leaves the current
    // tab, its page and its label alone.
    window.openDocument(good, 1);
    // Snapshots taken before the failed open, compared whole afterwards.
    const QStringList recent = window.settings.recentFiles;
    const QStringList cached = window.pageCache.keys();
    QSignalSpy changes(window.tabWidget, &QTabWidget::currentChanged);

    // Created just before the failing call, so only boxes from that call are counted.
    BoxAnswerer answerer;
    // openDocument is blocked while its error box is modal. The answerer's timer closes the box
    // from inside the box's own loop, so this call returns.
    window.openDocument(path, 0);

    // Exactly one critical "Error" box, and nothing else changes: no new tab, no tab switch, the
    // recent list and the cache are as before.
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(answerer.boxes.first().title, QStringLiteral("Error"));
    QCOMPARE(answerer.boxes.first().text, QStringLiteral("Failed to load the document."));
    QCOMPARE(answerer.boxes.first().icon, QMessageBox::Critical);
    QCOMPARE(window.documents.size(), 1);
    QCOMPARE(window.tabWidget->count(), 1);
    QCOMPARE(window.tabWidget->currentIndex(), 0);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(window.documents.first()->currentPage(), 1);
    QCOMPARE(window.settings.recentFiles, recent);
    QCOMPARE(window.pageCache.keys(), cached);
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page 2 of 3"));
}

void TestWindow::failedOpenInEmptyWindow()
{
    MainWindow window;
    BoxAnswerer answerer;
    // With no tab open, a failed open still shows one box and adds nothing anywhere.
    window.openDocument(dir.filePath(QStringLiteral("absent.pdf")), 0);
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY(window.documents.isEmpty());
    QCOMPARE(window.tabWidget->count(), 0);
    QVERIFY(window.settings.recentFiles.isEmpty());
    QVERIFY(window.pageCache.isEmpty());

    // a failed attempt leaves nothing behind that would make a later open of the same path switch
    const QString path = pdf(QStringLiteral("absent.pdf"), 1);
    // Now that the file exists, the same path opens normally, with no further box.
    window.openDocument(path, 0);
    QCOMPARE(answerer.boxes.size(), 1);
    QCOMPARE(window.tabWidget->count(), 1);
}

void TestWindow::recentFilesCappedAndReordered()
{
    QStringList paths;
    // Sixteen one-page documents, one more than the recent list holds.
    for (int i = 0; i < 16; ++i)
        paths.append(pdf(QStringLiteral("recent-%1.pdf").arg(i), 1, 100, 100));

    MainWindow window;
    for (const QString &path : std::as_const(paths))
        window.openDocument(path, 0);
    QCOMPARE(window.tabWidget->count(), 16);

    QStringList newestFirst = paths;
    std::reverse(newestFirst.begin(), newestFirst.end());
    // The list keeps the 15 newest, newest first. With paths 0 to 15 opened in order, it holds 15
    // down to 1, and path 0 has dropped out.
    QCOMPARE(window.settings.recentFiles, newestFirst.mid(0, 15));

    // reopening a listed path after closing its tab moves it to the front, once
    const int index = paths.indexOf(paths.at(5));
    // Tabs are in opening order, so index 5 is the tab of paths.at(5).
    window.onTabCloseRequested(index);
    QCOMPARE(window.tabWidget->count(), 15);
    window.openDocument(paths.at(5), 0);
    QCOMPARE(window.settings.recentFiles.size(), 15);
    QCOMPARE(window.settings.recentFiles.first(), paths.at(5));
    QCOMPARE(window.settings.recentFiles.count(paths.at(5)), 1);
    QStringList rest = newestFirst.mid(0, 15);
    rest.removeAll(paths.at(5));
    QCOMPARE(window.settings.recentFiles.mid(1), rest);

    // the oldest path dropped out of the list but is still open: asking for it only switches
    window.openDocument(paths.at(0), 0);
    // Path 0 is still open in tab 0, so asking for it only switches tabs. A switch does not add a
    // path to the recent list.
    QCOMPARE(window.tabWidget->currentIndex(), 0);
    QVERIFY(!window.settings.recentFiles.contains(paths.at(0)));
}

void TestWindow::closingTabPicksNeighbour_data()
{
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("close");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<QStringList>("remaining");

    const QString a = QStringLiteral("tab-a.pdf");
    const QString b = QStringLiteral("tab-b.pdf");
    const QString c = QStringLiteral("tab-c.pdf");
    // Closing the current tab moves to its right-hand neighbour (close b gives c, close a gives
    // b), or to the left when it was the last tab (close c gives b).
    QTest::newRow("middle current, close it") << 1 << 1 << c << QStringList {a, c};
    // Closing a tab that is not current keeps the current document, even though its index moves (c
    // goes from 2 to 1).
    QTest::newRow("last current, close the first") << 2 << 0 << c << QStringList {b, c};
    QTest::newRow("first current, close the last") << 0 << 2 << a << QStringList {a, b};
    QTest::newRow("last current, close it") << 2 << 2 << b << QStringList {a, b};
    QTest::newRow("first current, close it") << 0 << 0 << b << QStringList {b, c};
}

void TestWindow::closingTabPicksNeighbour()
{
    QFETCH(int, current);
    QFETCH(int, close);
    QFETCH(QString, expectedName);
    QFETCH(QStringList, remaining);

    // each document sits on its own page: a on 1, b on 2, c on 3
    const QStringList names {QStringLiteral("tab-a.pdf"), QStringLiteral("tab-b.pdf"), QStringLiteral("tab-c.pdf")};
    // Document i opens on page i, so the page shown after the close identifies which document
    // became current.
    MainWindow window;
    window.show(); // the status bar fills its labels only while it is visible
    for (int i = 0; i < names.size(); ++i)
        window.openDocument(pdf(names.at(i), 3), i);
    window.tabWidget->setCurrentIndex(current);
    QCOMPARE(window.tabWidget->currentIndex(), current);

    // QPointer becomes null once the view is deleted, and no events are processed before the
    // check, so the view has to be destroyed during onTabCloseRequested itself.
    QPointer<QWidget> closedView = window.tabWidget->widget(close);
    window.onTabCloseRequested(close);

    QVERIFY(closedView.isNull());
    QCOMPARE(window.documents.size(), 2);
    QCOMPARE(window.tabWidget->count(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(window.tabWidget->tabText(i), remaining.at(i));
        QCOMPARE(QFileInfo(window.documents.at(i)->filePath()).fileName(), remaining.at(i));
    }
    MuPdfDocument *document = window.currentDocument();
    QVERIFY(document);
    QCOMPARE(QFileInfo(document->filePath()).fileName(), expectedName);
    // Page number of the new current document, from its place in names. For example, c is at index
    // 2, so it is on page 2 and the label reads "Page 3 of 3".
    const int page = names.indexOf(expectedName);
    QCOMPARE(document->currentPage(), page);
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page %1 of 3").arg(page + 1));

    // the current view shows the current document's own page
    const QImage *cached = window.pageCache.object(key(document->filePath(), page, QStringLiteral("1"), false));
    // Checks that the view shows the new current document's cached page rather than the closed
    // document's page.
    QVERIFY(cached);
    QCOMPARE(shownImage(window, window.tabWidget->currentIndex()), cached->convertToFormat(QImage::Format_RGB32));
}

void TestWindow::closingLastTabEmptiesWindow()
{
    MainWindow window;
    window.show(); // the status bar fills its labels only while it is visible
    const QString path = pdf(QStringLiteral("last.pdf"), 3);
    window.openDocument(path, 1);
    QVERIFY(!window.pageLabel->text().isEmpty());

    // Counted from here so that only the close's own signal is counted. It reports index -1
    // because no tab is left.
    QSignalSpy changes(window.tabWidget, &QTabWidget::currentChanged);
    window.closeCurrentTab();
    QCOMPARE(changes.size(), 1);
    QCOMPARE(changes.first().first().toInt(), -1);
    QVERIFY(window.documents.isEmpty());
    QCOMPARE(window.tabWidget->count(), 0);
    // With no document, the labels are cleared, both page buttons and the outline action are
    // disabled, and the search results are emptied.
    QVERIFY(window.pageLabel->text().isEmpty());
    QVERIFY(window.zoomLabel->text().isEmpty());
    QVERIFY(!window.prevPageButton->isEnabled());
    QVERIFY(!window.nextPageButton->isEnabled());
    QVERIFY(!window.tocAction->isEnabled());
    QCOMPARE(window.searchResults->count(), 0);
    // closing a tab keeps its pages in the cache
    QCOMPARE(window.pageCache.keys(), QStringList {key(path, 1, QStringLiteral("1"), false)});

    // nothing left to close
    window.closeCurrentTab();
    // Closing with nothing open, and asking to close the out-of-range indexes -1 and 3, emit no
    // signal and change nothing.
    window.onTabCloseRequested(-1);
    window.onTabCloseRequested(3);
    QCOMPARE(changes.size(), 1);
    QVERIFY(window.documents.isEmpty());
}

void TestWindow::cacheKeyFormat_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("invert");
    QTest::addColumn<QString>("zoomText");
    // the page image in pixels, and the label in the logical pixels of the page's boxes
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QSize>("labelSize");

    // the page is 90 x 60 points
    const auto row = [](const char *name, double ratio, const char *file, double zoom, bool invert,
                         const char *zoomText, QSize image, QSize label) {
        // Rows whose ratio runsAtRatio rejects are left out, so each run keeps only the rows it
        // can check.
        if (runsAtRatio(ratio))
            QTest::newRow(name) << ratio << file << zoom << invert << zoomText << image << label;
    };
    // A 90 × 60 point page gives 90 × 60 pixels at zoom 1. At zoom 1.1 that is 99 × 66, and at 0.5
    // it is 45 × 30.
    row("zoom 1", 1, "key.pdf", 1.0, false, "1", QSize(90, 60), QSize(90, 60));
    row("zoom 1.1 inverted", 1, "key.pdf", 1.1, true, "1.1", QSize(99, 66), QSize(99, 66));
    row("zoom 0.5", 1, "key.pdf", 0.5, false, "0.5", QSize(45, 30), QSize(45, 30));
    row("zoom 2", 1, "key.pdf", 2.0, false, "2", QSize(180, 120), QSize(180, 120));
    // The zoom field is written with six significant digits: 1/3 gives "0.333333", and 90/3 by
    // 60/3 gives 30 × 20 pixels.
    row("six significant digits", 1, "key.pdf", 1.0 / 3.0, false, "0.333333", QSize(30, 20), QSize(30, 20));
    // A path containing "%1" and "%2". A key built with QString::arg would replace them, so the
    // expected key keeps them as written.
    row("placeholder in the path", 1, "100%1 and %2.pdf", 1.0, true, "1", QSize(90, 60), QSize(90, 60));
    // drawn for the screen, shown at the size of the zoom; the zoom field keeps another ratio's images apart
    row("zoom 1 at ratio 2", 2, "key.pdf", 1.0, false, "1@2", QSize(180, 120), QSize(90, 60));
    // At ratio 2 the image has twice the pixels of the zoom's size (198 × 132 for zoom 1.1), while
    // the label stays at 99 × 66 logical pixels. The zoom field becomes "1.1@2".
    row("zoom 1.1 inverted at ratio 2", 2, "key.pdf", 1.1, true, "1.1@2", QSize(198, 132), QSize(99, 66));
    // At ratio 1.5, 90 × 60 points become 135 × 90 pixels, shown on a 90 × 60 label.
    row("zoom 1 at ratio 1.5", 1.5, "key.pdf", 1.0, false, "1@1.5", QSize(135, 90), QSize(90, 60));
    // 147.15 pixels wide, which MuPDF widens to 148: no whole logical size has as many pixels at this ratio
    row("zoom 1.09 at ratio 1.5", 1.5, "key.pdf", 1.09, false, "1.09@1.5", QSize(148, 99), QSize(99, 66));
}

void TestWindow::cacheKeyFormat()
{
    QFETCH(double, ratio);
    QFETCH(QString, name);
    QFETCH(double, zoom);
    QFETCH(bool, invert);
    QFETCH(QString, zoomText);
    QFETCH(QSize, imageSize);
    QFETCH(QSize, labelSize);

    // Two pages, with the second one opened, so the key's page field is 1 and not the default 0.
    const QString path = pdf(name, 2, 90, 60);
    QVERIFY(!path.isEmpty());
    MainWindow window;
    window.settings.zoomFactor = zoom;
    window.settings.invertPageColors = invert;
    window.openDocument(path, 1);

    const QString expected = key(path, 1, zoomText, invert);
    // The open rendered exactly one page, so the cache holds exactly one key.
    QCOMPARE(window.pageCache.keys(), QStringList {expected});
    const QImage *image = window.pageCache.object(expected);
    QVERIFY(image);
    // Cached images are 24-bit RGB, one byte per channel. This is the three bytes per pixel that
    // the too-big test's arithmetic uses.
    QCOMPARE(image->format(), QImage::Format_RGB888);
    // the corner of the page is paper: white, or black when inverted
    QCOMPARE(image->pixelColor(0, 0), invert ? QColor(Qt::black) : QColor(Qt::white));

    // The shown pixmap carries the screen's ratio. Its pixel size is the image size, while the
    // label's size is in logical pixels.
    const QImage shown = shownImage(window, 0);
    QCOMPARE(shown.size(), imageSize);
    QCOMPARE(shown.devicePixelRatio(), ratio);
    QWidget *label = window.currentView()->widget();
    QCOMPARE(label->size(), labelSize);
    // on the screen's own pixels the page is what MuPDF draws at the zoom times the ratio
    QImage drawn = window.currentDocument()->renderCurrentPage(zoom * ratio, invert);
    // Given the shown image's ratio so the comparison also holds on screens with a ratio above 1.
    drawn.setDevicePixelRatio(ratio);
    // The shown page must be exactly what MuPDF draws at the zoom times the ratio. For example,
    // zoom 1.1 at ratio 2 is drawn at 2.2.
    QCOMPARE(shown.convertToFormat(QImage::Format_RGB888), drawn);
}

void TestWindow::cacheHitServesStoredImage()
{
    const QString path = pdf(QStringLiteral("hit.pdf"), 2, 120, 80);
    MainWindow window;
    window.openDocument(path, 0);
    // The open cached page 0 at zoom 1 under this key.
    const QString first = key(path, 0, QStringLiteral("1"), false);
    QVERIFY(window.pageCache.contains(first));

    // an image that rendering would never produce shows whether the cache served the page
    QImage marker(120, 80, QImage::Format_RGB888);
    // A flat green image that no text page could produce. If the view shows it, the page came from
    // the cache and was not drawn again.
    marker.fill(QColor(10, 200, 30));
    // Inserting under an existing key replaces that entry, at the image's byte size as its cost.
    window.pageCache.insert(first, new QImage(marker), marker.sizeInBytes());
    window.renderActivePage();
    QCOMPARE(shownImage(window, 0).pixelColor(5, 5), QColor(10, 200, 30));

    // a page change keeps the other page's entry
    window.nextPage();
    // Moving to page 1 adds a second entry and keeps page 0's entry. The view now shows page 1's
    // real render.
    QCOMPARE(window.pageCache.count(), 2);
    QVERIFY(shownImage(window, 0).pixelColor(5, 5) != QColor(10, 200, 30));

    // a closed document's pages stay cached, and reopening the path finds them
    window.closeCurrentTab();
    // Closing the tab keeps both entries.
    QCOMPARE(window.pageCache.count(), 2);
    // The file has not changed since it was first opened, and reopening it shows the marker from
    // the cache again.
    window.openDocument(path, 0);
    QCOMPARE(shownImage(window, 0).pixelColor(5, 5), QColor(10, 200, 30));
}

void TestWindow::pageIsDrawnForTheScreenItMovesTo()
{
    QScreen *plain = nullptr;
    QScreen *dense = nullptr;
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() == 1)
            plain = screen;
        else if (screen->devicePixelRatio() == 2)
            dense = screen;
    }
    // Skipped unless there is one screen of ratio 1 and one of ratio 2.
    if (!plain || !dense)
        QSKIP("needs screens of ratios 1 and 2, as the entry tst_window_two_screens gives");
    const QString path = pdf(QStringLiteral("screens.pdf"), 2, 90, 60);
    MainWindow window;
    window.show(); // the status bar fills its labels only while it is visible
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Starts on the ratio 1 screen, so the first render is 90 × 60 pixels.
    window.windowHandle()->setScreen(plain);
    window.settings.zoomFactor = 1.0;
    window.openDocument(path, 0);
    QCOMPARE(shownImage(window, 0).size(), QSize(90, 60));

    // Moving the window to the ratio 2 screen; processEvents delivers the screen change, after
    // which the page is drawn again for that screen.
    window.windowHandle()->setScreen(dense);
    QCoreApplication::processEvents();
    const QImage drawn = shownImage(window, 0);
    // 90 × 60 points at zoom 1 and ratio 2 are 180 × 120 pixels, shown on a label that is still 90
    // × 60 logical pixels. The zoom text is unchanged because the zoom itself is unchanged.
    QCOMPARE(drawn.size(), QSize(180, 120));
    QCOMPARE(drawn.devicePixelRatio(), 2.0);
    QCOMPARE(window.currentView()->widget()->size(), QSize(90, 60));
    QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: 100%"));
    QCOMPARE(window.pageCache.count(), 2);
    // The ratio 2 render is cached next to the ratio 1 one under the "1@2" zoom field, so the two
    // never overwrite each other.
    QVERIFY(window.pageCache.contains(key(path, 0, QStringLiteral("1@2"), false)));

    // and back, served from the cache, which kept the two apart
    window.windowHandle()->setScreen(plain);
    // Back on the plain screen, the ratio 1 image comes back and no third entry is made.
    QCoreApplication::processEvents();
    QCOMPARE(shownImage(window, 0).size(), QSize(90, 60));
    QCOMPARE(shownImage(window, 0).devicePixelRatio(), 1.0);
    QCOMPARE(window.pageCache.count(), 2);
}

void TestWindow::rewrittenBookShowsItsNewPages_data()
{
    QTest::addColumn<QString>("newText");
    QTest::addColumn<bool>("keepTime");

    // the old text is "Old words"
    QTest::newRow("longer file") << "A longer line of new words" << false;
    // "New words" has as many characters as "Old words", so the rewritten file keeps the old size.
    // The test confirms this below when the new text is 9 characters long.
    QTest::newRow("same size, newer time") << "New words" << false;
    // a copy that keeps the time, such as cp -p or an unpacked download
    QTest::newRow("same size and time") << "New words" << true;
}

void TestWindow::rewrittenBookShowsItsNewPages()
{
    QFETCH(QString, newText);
    QFETCH(bool, keepTime);

    // Rewrites the same path each time. Each page carries the given text, so old and new pages
    // draw differently.
    auto write = [this](const QString &text, int pages) {
        PdfBuilder builder;
        for (int p = 0; p < pages; ++p)
            builder.addTextPage({text, QStringLiteral("Page %1").arg(p + 1)}, 200, 150);
        return builder.write(dir.filePath(QStringLiteral("rewritten.pdf")));
    };
    const QString path = dir.filePath(QStringLiteral("rewritten.pdf"));
    QVERIFY(write(QStringLiteral("Old words"), 2));
    // The file's time and size before any rewrite. The rewrite sets the time either back to this
    // value or 60 seconds later.
    const QFileInfo before(path);
    const QDateTime oldTime = before.lastModified();
    const qint64 oldSize = before.size();

    MainWindow window;
    // Visiting both pages and coming back caches two entries for the old file, and oldPage is its
    // first page.
    window.openDocument(path, 0);
    window.nextPage();
    window.prevPage();
    const QImage oldPage = shownImage(window, 0);
    QCOMPARE(window.pageCache.count(), 2);
    // Closing the tab keeps both old entries, so the reopen below is where they have to be found
    // stale.
    window.closeCurrentTab();

    // the file system's clock is coarse: let it move on before the file is written again
    QTest::qWait(50);
    QVERIFY(write(newText, 2));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // In the "same size and time" row, size and time match the old file exactly, and the window
    // must still show the new pages.
    QVERIFY(file.setFileTime(keepTime ? oldTime : oldTime.addSecs(60), QFileDevice::FileModificationTime));
    file.close();
    // Only the 9-character text produces a file of the old size, and this check confirms that.
    if (newText.size() == 9)
        QCOMPARE(QFileInfo(path).size(), oldSize);

    window.openDocument(path, 0);
    MuPdfDocument *document = window.currentDocument();
    QVERIFY(document);
    // A fresh render of the rewritten page, which has to differ from the old image and be exactly
    // what is shown.
    const QImage fresh = document->renderCurrentPage(1.0, false).convertToFormat(QImage::Format_RGB32);
    QVERIFY(fresh != oldPage);
    QCOMPARE(shownImage(window, 0), fresh);
    // the other page's old image went as well
    QCOMPARE(window.pageCache.keys(), QStringList {key(path, 0, QStringLiteral("1"), false)});
    // The second page is drawn anew from the new file, not taken from the old entry.
    window.nextPage();
    QCOMPARE(shownImage(window, 0), document->renderCurrentPage(1.0, false).convertToFormat(QImage::Format_RGB32));
}

void TestWindow::stalePagesMatchTheWholePath()
{
    // each path is the other's start, and the second one's ':' fields look like a key's
    const QString plain = pdf(QStringLiteral("colon.pdf"), 1, 100, 100);
    // With this name, the plain file's key "dir/colon.pdf:0:1:0" equals this second file's path,
    // and the second file's key begins with the plain file's path followed by ':'. A stale entry
    // matched on a prefix of the path would hit the wrong file's entry.
    const QString colons = pdf(QStringLiteral("colon.pdf:0:1:0"), 1, 100, 100);
    QVERIFY(!plain.isEmpty() && !colons.isEmpty());
    MainWindow window;
    window.openDocument(plain, 0);
    window.openDocument(colons, 0);
    window.closeCurrentTab();
    window.closeCurrentTab();
    const QString plainKey = key(plain, 0, QStringLiteral("1"), false);
    const QString colonsKey = key(colons, 0, QStringLiteral("1"), false);
    // After both tabs are closed, one entry per file is left.
    QCOMPARE(window.pageCache.count(), 2);

    // a marker in both entries shows which of them a reopening replaces
    QImage marker(100, 100, QImage::Format_RGB888);
    marker.fill(QColor(10, 200, 30));
    // True when the entry under the key still holds the green marker, meaning this reopening did
    // not replace it.
    auto marked = [&window](const QString &key) {
        const QImage *image = window.pageCache.object(key);
        return image && image->pixelColor(5, 5) == QColor(10, 200, 30);
    };
    // Each pass marks both entries again and rewrites one of the two files, which then gets
    // reopened.
    for (const QString &rewritten : {plain, colons}) {
        window.pageCache.insert(plainKey, new QImage(marker), marker.sizeInBytes());
        window.pageCache.insert(colonsKey, new QImage(marker), marker.sizeInBytes());
        // Lets the file time move on before the rewrite, as in rewrittenBookShowsItsNewPages.
        QTest::qWait(50);
        // pdf() writes to the same name in the directory, now with two pages, so this replaces the
        // file.
        QVERIFY(!pdf(QFileInfo(rewritten).fileName(), 2, 100, 100).isEmpty());
        window.openDocument(rewritten, 0);
        QCOMPARE(window.currentDocument()->pageCount(), 2);
        window.closeCurrentTab();
        // Still two entries: the rewritten file's entry was replaced with a fresh render, and only
        // that file's entry lost its marker.
        QCOMPARE(window.pageCache.count(), 2);
        QCOMPARE(marked(plainKey), rewritten != plain);
        QCOMPARE(marked(colonsKey), rewritten != colons);
    }
}

void TestWindow::pageTooBigForCacheIsShownNotCached()
{
    // 3000 points at zoom 2 give 6000 × 6000 pixels of three bytes: 108,000,000 bytes, over the limit
    const QString small = pdf(QStringLiteral("small.pdf"), 1, 100, 100);
    // At 3000 × 3000 points and zoom 2, the page needs 108,000,000 bytes, above the cache's limit
    // of 104,857,600.
    const QString big = pdf(QStringLiteral("big.pdf"), 1, 3000, 3000);
    MainWindow window;
    window.show(); // the status bar fills its labels only while it is visible
    // Set before either open, so the small page is also cached at zoom 2, as 200 × 200 pixels.
    window.settings.zoomFactor = 2.0;
    window.openDocument(small, 0);
    const QStringList before = window.pageCache.keys();
    QCOMPARE(before.size(), 1);

    // The big page is still shown at full size, but no cache entry is made for it.
    window.openDocument(big, 0);
    QCOMPARE(window.tabWidget->count(), 2);
    QCOMPARE(shownImage(window, 1).size(), QSize(6000, 6000));
    QCOMPARE(window.pageCache.keys(), before);

    // Rendering the big page again still shows it and still adds nothing to the cache.
    window.renderActivePage();
    QCOMPARE(shownImage(window, 1).size(), QSize(6000, 6000));
    QCOMPARE(window.pageCache.keys(), before);
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page 1 of 1"));
}

void TestWindow::failedRenderEmptiesView()
{
    // the page tree promises a second page that is not there
    PdfBuilder builder;
    builder.addTextPage({QStringLiteral("Only page")});
    QByteArray source = builder.build();
    // Changing the page count in the page tree makes the file claim two pages while holding only
    // one.
    source.replace("/Count 1 ", "/Count 2 ");
    const QString path = writeFile(dir.filePath(QStringLiteral("promise.pdf")), source);

    MainWindow window;
    window.show(); // the status bar fills its labels only while it is visible
    window.openDocument(path, 0);
    // The real first page renders and is cached normally.
    QCOMPARE(window.pageCache.count(), 1);
    QVERIFY(!shownImage(window, 0).isNull());

    // Declared before the call so the expected rendering warning is matched rather than printed.
    // The pattern requires the warning to begin with the page index 1.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error rendering page 1 : ")));
    // The page still advances to index 1, but rendering it fails. The view is left empty, nothing
    // new is cached, and the label and buttons show page 2 of 2.
    window.nextPage();
    QCOMPARE(window.documents.first()->currentPage(), 1);
    QVERIFY(shownImage(window, 0).isNull());
    QCOMPARE(window.pageCache.count(), 1);
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page 2 of 2"));
    QVERIFY(window.prevPageButton->isEnabled());
    QVERIFY(!window.nextPageButton->isEnabled());
}

void TestWindow::viewHoldsBoxesAtTheCurrentZoom_data()
{
    QTest::addColumn<bool>("fromCache");
    QTest::newRow("rendered anew after a zoom") << false;
    QTest::newRow("served from the cache") << true;
}

void TestWindow::viewHoldsBoxesAtTheCurrentZoom()
{
    QFETCH(bool, fromCache);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(800, 600);
    window.settings.zoomFactor = 1.0;
    window.openDocument(pdf(QStringLiteral("boxes.pdf"), 2), 0);
    // Two zoom steps from 1.0, which the check below requires to pass 1.2, so boxes at zoom 1
    // would sit in the wrong places.
    window.zoomIn();
    window.zoomIn();
    // Leaving the page and coming back serves page 0 from the cache, which is the path that must
    // also give the view the boxes at the current zoom.
    if (fromCache) {
        window.nextPage();
        QCOMPARE(window.pageCache.count(), 2);
        window.prevPage();
        QCOMPARE(window.pageCache.count(), 2);
    }
    const double zoom = window.settings.zoomFactor;
    QVERIFY(zoom > 1.2);

    // a drag between two characters' centres selects exactly the boxes between them, if the view
    // holds the boxes at the zoom the page is shown at
    auto *label = qobject_cast<SelectionLabel *>(window.currentView()->widget());
    QVERIFY(label);
    // Page 0's character boxes at the zoom shown, in the label's coordinates.
    const QList<QRectF> boxes = window.documents.first()->charRects(0, zoom);
    QVERIFY(boxes.size() > 5);
    // The selection from box 1 to box 4 should cover exactly the union of boxes 1 to 4.
    QRectF united;
    for (int i = 1; i <= 4; ++i)
        united = united.united(boxes.at(i));
    const QPoint from = boxes.at(1).center().toPoint();
    const QPoint to = boxes.at(4).center().toPoint();
    // A drag from the centre of box 1 to the centre of box 4. The window must record the union of
    // those boxes and enable Copy.
    QTest::mousePress(label, Qt::LeftButton, {}, from);
    QTest::mouseMove(label, to);
    QTest::mouseRelease(label, Qt::LeftButton, {}, to);
    QCOMPARE(window.selectionRect, united.toRect());
    QVERIFY(window.copyAction->isEnabled());
}

void TestWindow::blankOrNullSelectionIsDropped()
{
    PdfBuilder builder;
    // A page with an empty content stream, so it holds no text for a selection to cover.
    builder.addContentPage(QByteArray(), 200, 200);
    const QString path = writeFile(dir.filePath(QStringLiteral("blank.pdf")), builder.build());
    MainWindow window;
    window.openDocument(path, 0);

    // A rectangle over a page without text selects nothing. The selection stays null and Copy
    // stays disabled.
    window.onTextSelected(QRect(10, 10, 100, 100), 0, 5);
    QVERIFY(window.selectionRect.isNull());
    QVERIFY(!window.copyAction->isEnabled());

    // A selection held beforehand, then a null rectangle with indexes -1, which must clear it and
    // disable Copy.
    window.selectionRect = QRect(1, 1, 5, 5);
    window.copyAction->setEnabled(true);
    window.onTextSelected(QRect(), -1, -1);
    QVERIFY(window.selectionRect.isNull());
    QVERIFY(!window.copyAction->isEnabled());
}

void TestWindow::renderClearsSelectionState()
{
    MainWindow window;
    window.openDocument(pdf(QStringLiteral("clear.pdf"), 2), 0);
    window.selectionRect = QRect(1, 1, 5, 5);
    window.selectionFirst = 0;
    window.selectionLast = 3;
    window.copyAction->setEnabled(true);
    // Rendering resets the rectangle to null, both indexes to -1, and disables Copy, even on the
    // same page.
    window.renderActivePage();
    QVERIFY(window.selectionRect.isNull());
    QCOMPARE(window.selectionFirst, -1);
    QCOMPARE(window.selectionLast, -1);
    QVERIFY(!window.copyAction->isEnabled());

    // with no selection held, the Copy action leaves the clipboard alone
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    // Enabled by hand to show that the action itself does nothing when no selection is held.
    window.copyAction->setEnabled(true);
    window.copyAction->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

void TestWindow::copySelectionPutsTextOnClipboard()
{
    MainWindow window;
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    // An empty string leaves the clipboard as it was.
    window.copySelection(QString());
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    // Text is copied exactly as given, keeping its leading and trailing spaces and the newline.
    window.copySelection(QStringLiteral("  two lines\nof text  "));
    QCOMPARE(clipboard->text(), QStringLiteral("  two lines\nof text  "));
}

// QTEST_MAIN builds the application object and runs every test slot. The moc file is included here
// because TestWindow, a Q_OBJECT class, is declared in this .cpp file.
QTEST_MAIN(TestWindow)
#include "tst_window.moc"
