#pragma once

#include "appsettings.h"

#include <QCache>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QString>

class MuPdfDocument;
class ViewerWidget;
struct SearchResult;
struct TocEntry;
struct Note;
struct fz_context;

class QAction;
class QDockWidget;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTextEdit;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The frameless reader window: tabs of documents, their docks, menus and the notes commands.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    void openDocument(const QString &path, int page);
    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void openFile();
    void openRecentFile();
    void openFavoriteFile();
    void addCurrentFileToFavorites();
    void manageFavorites();
    void showTableOfContents();
    void onTocItemClicked(QTreeWidgetItem *item, int column);
    void setNotesDirectory();
    void showNotes();
    void onNoteClicked(QListWidgetItem *item);
    void deleteSelectedNote();
    void saveNoteChanges();
    void onTabChanged(int index);
    void onTabCloseRequested(int index);
    void closeCurrentTab();
    void toggleStatusBar();
    void invertPageColors();
    void renderActivePage();
    void nextPage();
    void prevPage();
    void zoomIn();
    void zoomOut();
    void fitToWindow();
    void promptForPageNumber();
    void promptForZoomLevel();
    void toggleFullScreen();
    void onTextSelected(QRect rect, int first, int last);
    void copySelection(QString selectedText);
    void savePassage(QString selectedText);
    void saveComment(QString selectedText);
    void showPageContextMenu(QPoint pos);
    void savePageNote();
    void onSavePassageShortcut();
    void onSaveCommentShortcut();
    void onSavePageNoteShortcut();
    void restoreLastTabs();
    void executeSearch(QString text);
    void onSearchResultClicked(QListWidgetItem *item);
    void onSearchResultChanged(QListWidgetItem *current, QListWidgetItem *previous);
    void findNextSearchResult();
    void findPrevSearchResult();
    void clearSearch();

private:
    // window layout, actions, chrome and themes
    void setupUi();
    void createActions();
    void createTitleBar();
    void toggleMaximized();
    // before the program maximises the window or makes it full screen
    void keepNormalGeometry();
    // keeps or gives back the normal geometry as the window state changes, asked for by the program or not
    void followWindowState(bool fromWindowManager);
    // a mouse event as the window receives it, before any child: hovers and presses in the edge bands, the
    // resize they start, and the end of a drag; true when it was taken
    bool edgeMouseEvent(QMouseEvent *event);
    // back to idle from a move, a resize or a text selection under way, also when the window never saw the
    // release
    void endDrag();
    // a Wayland compositor places the window, tells no client where, and has the last word on its size
    static bool isWayland();
    void applyTheme();
    void setTheme(const QString &name);
    void applySettings();

    // tabs and the render path
    MuPdfDocument *currentDocument() const;
    ViewerWidget *currentView() const;
    void closeTab(int index);
    void clearSelectionState();
    // What a file on disk looked like; a rewritten or replaced file differs in at least one of these.
    struct FileState
    {
        qint64 size = -1;
        QDateTime modified;
        QDateTime changed;
        bool operator==(const FileState &other) const;
    };
    static FileState fileState(const QString &path);
    // Drops the cached pages of a path unless they were rendered from the file as it is now.
    void dropStalePages(const QString &path, const FileState &state);

    // navigation and status bar
    void updateStatusBar();
    void updateNavigationButtons();
    // a zoom factor as a percentage cut toward zero
    static double zoomPercent(double zoom);

    // search and outline docks
    void createSearchDock();
    void highlightSearchHits(const SearchResult &hit, ViewerWidget *view);
    void createTocDock();
    void updateTableOfContents();
    static void addTocChildren(QTreeWidgetItem *parent, const QList<TocEntry> &entries);

    // recent files and favourites
    void updateRecentFilesMenu();
    void updateFavoritesMenu();
    // writes the settings while the window goes on, and shows the lists as the file now holds them
    void saveSettings();

    // notes
    void createNotesDock();
    void refreshNotesList();
    QString findNotesFile(const QString &bookPath) const;
    QString notesFilePathForWriting(const QString &bookPath) const;
    QList<Note> parseNotesFile(const QString &notesPath) const;
    static bool noteOfItem(QListWidgetItem *item, Note *note);
    // empty without a current tab or without a notes file for its book
    QString currentNotesFile() const;
    QRectF selectionInPagePoints() const;
    bool promptForNoteText(const QString &title, const QString &label, QString *text);
    // warns and returns false when the record could not be written whole
    bool appendNoteRecord(MuPdfDocument *document, const QString &record);
    // warns and returns false when the typed text, as the text of a note of `type`, would read back as
    // more than one note, or could not be checked
    bool acceptsNoteText(const QString &text, int type);
    // the text of the kept selection as the copy and note keys see it: false without a kept selection or a
    // document, and while a new drag is under way
    bool keptSelectionText(QString *text) const;

    QWidget *titleBar;
    QToolButton *menuButton;
    QMenu *mainMenu;
    QMenu *recentMenu;
    QMenu *favoritesMenu;
    QTabWidget *tabWidget;
    QStatusBar *statusBar;
    QLabel *pageLabel;
    QLabel *zoomLabel;
    QToolButton *prevPageButton;
    QToolButton *nextPageButton;
    QDockWidget *searchDock;
    QListWidget *searchResults;
    QLineEdit *searchEdit;
    QDockWidget *tocDock;
    QTreeWidget *tocTree;
    QDockWidget *notesDock;
    QListWidget *notesList;
    QTextEdit *noteEditor;
    QPushButton *saveNoteButton;
    QListWidgetItem *selectedNoteItem;
    QAction *openAction;
    QAction *copyAction;
    QAction *searchAction;
    QAction *goToPageAction;
    QAction *invertAction;
    QAction *statusBarAction;
    QAction *darkThemeAction;
    QAction *lightThemeAction;
    QAction *tocAction;
    QAction *notesAction;
    QAction *exitAction;
    QList<MuPdfDocument *> documents;
    AppSettings settings;
    QCache<QString, QImage> pageCache;
    // per path, the state of the file that its cached pages were rendered from
    QHash<QString, FileState> cachedFileStates;
    // the kept text selection, in the current view's zoomed pixels
    QRect selectionRect;
    // its character boxes, first to last, -1 with no selection; the copied and saved text is theirs
    int selectionFirst;
    int selectionLast;
    // the zoom the current page is drawn at: the chosen one, or less where its image would be over the
    // document's limit; the view's boxes, highlights and the kept selection are in pixels of this zoom
    double pageZoom;
    QRect resizeStartGeometry;
    bool moving;
    // press offset while moving, global press point while resizing
    QPoint dragPoint;
    bool resizing;
    // edges under the cursor: 1 top, 2 left, 4 right, 8 bottom
    int resizeEdges;
    // kept from the last maximise or full screen until the window is normal again; null otherwise
    QRect normalGeometryToRestore;
    // the maximised or full-screen state last asked for until the window manager reports it; none otherwise
    Qt::WindowStates requestedState;
    // the geometry at the last move or resize while normal, and the last one the program gave the window or
    // that held for a moment; the settle timer runs from a geometry the window manager gave it
    QRect lastNormalGeometry;
    QRect settledNormalGeometry;
    QTimer *normalGeometrySettle;
    bool firstShow;
    // a maximise asked for in full screen on Wayland, given once the compositor reports the window out of it
    bool maximizeWhenNormal;
    fz_context *ctx;

    // each window test binary names its test class TestWindow
    friend class TestWindow;
};

// The file name of a path, written for a tab title or a menu entry, where the toolkit would take a
// single '&' for the mark of a mnemonic.
QString fileEntryText(const QString &path);
