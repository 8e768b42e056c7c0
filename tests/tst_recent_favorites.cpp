/*
 * Tests the main window's Open Recent and Favorites menus and the favourites dialog, each on a
 * fresh MainWindow whose settings file init deletes first. Documents are small two-page PDFs
 * written into one temporary directory that lasts the whole run. Menu state is read through
 * helpers that drop separators and collect each entry's text (the shown file name) or data (the
 * full path). Modal boxes and dialogs block the call that opens them, so whenModal must schedule
 * its handler before that call. The last test compares screenshots of tab and menu text against
 * plainly drawn text through inkDistance.
 */
#include "appsettings.h"
#include "favoritesdialog.h"
#include "mainwindow.h"
#include "mupdfdocument.h"
#include "pdfbuilder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHash>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <climits>
#include <functional>

// Each private slot is one QTest case. init runs before every one, so settings never carry over,
// but files in dir do: writePdf simply rewrites alpha.pdf and the like each time it is called.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void menusBeforeAnyDocument();
    void recentEntriesNewestFirst();
    void sixteenOpensKeepFifteen();
    void reopeningMovesToFront();
    void recentEntryOfOpenDocumentOnlySwitches();
    void recentEntryReopensClosedDocument();
    void storedLongListShownWhole();
    void storedDuplicatesCollapseOnOpen();
    void differentSpellingsAreDifferentEntries();
    void favouriteRecognisedOnlyByExactPath_data();
    void favouriteRecognisedOnlyByExactPath();
    void favouritesMenuLayout();
    void addCurrentToFavourites();
    void favouriteEntryOpensAndSwitches();
    void missingFavouriteStaysInList();
    void dialogLayout();
    void dialogRemovesCurrentFavourite();
    void dialogRemovesEveryEqualEntry();
    void dialogAddsThroughFileDialog();
    void dialogRefusesDuplicateAndCancel();
    void dialogEscapeKeepsChanges();
    void fileNameShownAsItIs_data();
    void fileNameShownAsItIs();

private:
    // Returns the path of the new document in dir, or an empty string when writing fails.
    QString writePdf(const QString &name);
    // Separators are skipped, so in the favourites menu entry 0 is Add, entry 1 is Manage and the
    // files start at entry 2, as the .mid(2) calls rely on.
    static QList<QAction *> entries(QMenu *menu);
    static QStringList texts(const QList<QAction *> &actions);
    static QStringList paths(const QList<QAction *> &actions);
    // Returns the first action whose text matches exactly, or nullptr when none does; callers
    // dereference the result directly.
    static QAction *findEntry(QMenu *menu, const QString &text);
    // Runs handler on the first modal widget of type T that appears, from a zero-delay timer.
    template<typename T> static void whenModal(std::function<void(T *)> handler, int attempts = 500);
    static void chooseFile(QFileDialog *dialog, const QString &path);
    // How far the text drawn in an area of a photograph is from the text drawn plainly in the font given:
    // the share of the plain text's ink that differs at the best place, 0 for a perfect match.
    static double inkDistance(const QImage &shot, const QRect &area, const QString &text, const QFont &font);

    // Created once with the test object; every written PDF and every missing-file path lives under
    // it.
    QTemporaryDir dir;
};

QString TestWindow::writePdf(const QString &name)
{
    PdfBuilder pdf;
    pdf.addTextPage({name});
    // A second page lets tests move to page 1 and then check which page a document opens or keeps.
    pdf.addTextPage({QStringLiteral("second page")});
    const QString path = dir.filePath(name);
    // The name is used as it stands, so a name such as "R&D notes.pdf" becomes the file name.
    return pdf.write(path) ? path : QString();
}

QList<QAction *> TestWindow::entries(QMenu *menu)
{
    QList<QAction *> out;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            out.append(action);
    }
    return out;
}

QStringList TestWindow::texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *action : actions)
        out.append(action->text());
    return out;
}

QStringList TestWindow::paths(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *action : actions)
        out.append(action->data().toString());
    return out;
}

// Separators are scanned too, but their text is empty, so they never match a file or command name.
QAction *TestWindow::findEntry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Works because the zero-delay timer fires only once an event loop runs, which for a modal dialog
// means inside its exec. If the wanted widget is not up yet, the check repeats every 10 ms up to
// attempts times. With the default of 500 that is about five seconds.
template<typename T> void TestWindow::whenModal(std::function<void(T *)> handler, int attempts)
{
    QTimer::singleShot(0, qApp, [handler, attempts] {
        // qobject_cast yields null both when no modal widget is active and when it has another
        // type, so a message box that shows up while a FavoritesDialog is awaited keeps the
        // polling going.
        if (T *widget = qobject_cast<T *>(QApplication::activeModalWidget())) {
            handler(widget);
            return;
        }
        if (attempts > 0)
            QTimer::singleShot(10, qApp, [handler, attempts] { whenModal<T>(handler, attempts - 1); });
        else if (QWidget *other = QApplication::activeModalWidget())
            other->close();
    });
}

void TestWindow::chooseFile(QFileDialog *dialog, const QString &path)
{
    // The name field exists only in Qt's own widget dialog, not in a native one, and is found by
    // its object name.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit) {
        // Rejecting first lets the dialog's exec return; QFAIL then records the failure and leaves
        // this helper.
        dialog->reject();
        QFAIL("the file dialog has no name field");
    }
    // The full path goes into the field, so the directory the dialog happens to show does not
    // matter.
    edit->setText(path);
    // QFileDialog narrows accept(); through the base it still runs its own check of the name
    static_cast<QDialog *>(dialog)->accept();
}

void TestWindow::initTestCase()
{
    // Every test that writes a PDF depends on this directory, so it is checked once before any of
    // them.
    QVERIFY(dir.isValid());
}

void TestWindow::init()
{
    // Without this a MainWindow could start with recent or favourite lists saved by an earlier
    // run, and addCurrentToFavourites could not check that nothing was written.
    QFile::remove(AppSettings::filePath());
}

// With no document, Open Recent is disabled and empty. Favorites holds only its two commands, and
// Add stays disabled while Manage stays enabled.
void TestWindow::menusBeforeAnyDocument()
{
    MainWindow window;
    QVERIFY(!window.recentMenu->isEnabled());
    QVERIFY(!window.recentMenu->menuAction()->isEnabled());
    QVERIFY(window.recentMenu->actions().isEmpty());

    const QList<QAction *> favourites = window.favoritesMenu->actions();
    QCOMPARE(texts(favourites), QStringList({"Add Current to Favorites", "Manage Favorites..."}));
    QVERIFY(!favourites.at(0)->isEnabled());
    QVERIFY(favourites.at(1)->isEnabled());
    QVERIFY(window.favoritesMenu->isEnabled());
}

void TestWindow::recentEntriesNewestFirst()
{
    const QString a = writePdf(QStringLiteral("alpha.pdf"));
    const QString b = writePdf(QStringLiteral("beta.pdf"));
    const QString c = writePdf(QStringLiteral("gamma.pdf"));
    MainWindow window;
    window.openDocument(a, 0);
    window.openDocument(b, 0);
    window.openDocument(c, 0);

    QVERIFY(window.recentMenu->isEnabled());
    QVERIFY(window.recentMenu->menuAction()->isEnabled());
    // Newest first: opening a, b, c in turn gives c, b, a, shown by file name with the full path
    // in each entry's data.
    QCOMPARE(window.recentMenu->actions().size(), 3);
    QCOMPARE(texts(window.recentMenu->actions()), QStringList({"gamma.pdf", "beta.pdf", "alpha.pdf"}));
    QCOMPARE(paths(window.recentMenu->actions()), QStringList({c, b, a}));
    QCOMPARE(window.settings.recentFiles, QStringList({c, b, a}));
    // Each entry is expected to have the window as its parent, not the menu.
    for (QAction *entry : window.recentMenu->actions())
        QCOMPARE(entry->parent(), &window);
}

void TestWindow::sixteenOpensKeepFifteen()
{
    QStringList opened;
    for (int i = 0; i < 16; ++i)
        opened.append(writePdf(QStringLiteral("doc%1.pdf").arg(i)));
    MainWindow window;
    for (const QString &path : opened)
        window.openDocument(path, 0);

    QStringList expected;
    // Sixteen opens keep fifteen: i runs from 15 down to 1, so doc15 leads and doc0, the oldest,
    // is dropped.
    for (int i = 15; i >= 1; --i)
        expected.append(opened.at(i));
    QCOMPARE(window.settings.recentFiles, expected);
    QCOMPARE(paths(window.recentMenu->actions()), expected);
}

void TestWindow::reopeningMovesToFront()
{
    const QString a = writePdf(QStringLiteral("alpha.pdf"));
    const QString b = writePdf(QStringLiteral("beta.pdf"));
    const QString c = writePdf(QStringLiteral("gamma.pdf"));
    MainWindow window;
    window.openDocument(a, 0);
    window.openDocument(b, 0);
    window.openDocument(c, 0);
    // Closes alpha's tab, which leaves beta and gamma open.
    window.onTabCloseRequested(0);
    QCOMPARE(window.tabWidget->count(), 2);

    findEntry(window.recentMenu, QStringLiteral("alpha.pdf"))->trigger();
    QCOMPARE(window.tabWidget->count(), 3);
    // Reopening a closed document moves it to the front: c, b, a becomes a, c, b.
    QCOMPARE(window.settings.recentFiles, QStringList({a, c, b}));
    QCOMPARE(paths(window.recentMenu->actions()), QStringList({a, c, b}));
}

void TestWindow::recentEntryOfOpenDocumentOnlySwitches()
{
    const QString a = writePdf(QStringLiteral("alpha.pdf"));
    const QString b = writePdf(QStringLiteral("beta.pdf"));
    MainWindow window;
    window.openDocument(a, 0);
    window.documents.first()->setCurrentPage(1);
    window.openDocument(b, 0);
    QCOMPARE(window.tabWidget->currentIndex(), 1);

    findEntry(window.recentMenu, QStringLiteral("alpha.pdf"))->trigger();
    QCOMPARE(window.tabWidget->count(), 2);
    QCOMPARE(window.tabWidget->currentIndex(), 0);
    // Page 1 survives, so the open document was only switched to and not reloaded.
    QCOMPARE(window.documents.first()->currentPage(), 1);
    // The list stays b, a. Switching to a tab that is already open does not reorder the list,
    // unlike reopening a closed document.
    QCOMPARE(window.settings.recentFiles, QStringList({b, a}));
}

void TestWindow::recentEntryReopensClosedDocument()
{
    const QString a = writePdf(QStringLiteral("alpha.pdf"));
    MainWindow window;
    window.openDocument(a, 1);
    window.closeCurrentTab();
    QCOMPARE(window.tabWidget->count(), 0);
    // The menu stays enabled with no tab open, because the list still holds alpha.
    QVERIFY(window.recentMenu->isEnabled());

    window.recentMenu->actions().first()->trigger();
    QCOMPARE(window.tabWidget->count(), 1);
    QCOMPARE(window.documents.first()->filePath(), a);
    // The document was opened at page 1 and closed, yet reopening it from the list starts at page
    // 0.
    QCOMPARE(window.documents.first()->currentPage(), 0);
}

void TestWindow::storedLongListShownWhole()
{
    const QString fresh = writePdf(QStringLiteral("fresh.pdf"));
    QStringList stored;
    for (int i = 0; i < 20; ++i)
        stored.append(QStringLiteral("/nowhere/stored%1.pdf").arg(i));
    MainWindow window;
    window.settings.recentFiles = stored;
    window.updateRecentFilesMenu();
    // A stored list longer than fifteen is shown whole; trimming happens only when a document is
    // opened.
    QCOMPARE(paths(window.recentMenu->actions()), stored);

    window.openDocument(fresh, 0);
    QCOMPARE(window.recentMenu->actions().size(), 15);
    QCOMPARE(window.settings.recentFiles.first(), fresh);
    // After the open, fresh is first, followed by stored 0 through 13, which makes fifteen.
    // stored.at(13) is therefore the last entry kept.
    QCOMPARE(window.settings.recentFiles.last(), stored.at(13));
}

void TestWindow::storedDuplicatesCollapseOnOpen()
{
    const QString a = writePdf(QStringLiteral("alpha.pdf"));
    MainWindow window;
    window.settings.recentFiles = {QStringLiteral("/nowhere/x.pdf"), a, QStringLiteral("/nowhere/y.pdf"), a};
    window.updateRecentFilesMenu();
    // Stored duplicates are shown as stored, one entry each.
    QCOMPARE(window.recentMenu->actions().size(), 4);

    window.openDocument(a, 0);
    // Opening a removes both of its copies and puts a single one first: x, a, y, a becomes a, x,
    // y.
    QCOMPARE(window.settings.recentFiles,
        QStringList({a, QStringLiteral("/nowhere/x.pdf"), QStringLiteral("/nowhere/y.pdf")}));
    QCOMPARE(paths(window.recentMenu->actions()), window.settings.recentFiles);
}

void TestWindow::differentSpellingsAreDifferentEntries()
{
    const QString a = writePdf(QStringLiteral("alpha.pdf"));
    // The same file under another spelling, with a doubled separator.
    const QString doubled = dir.path() + QStringLiteral("//alpha.pdf");
    MainWindow window;
    window.openDocument(a, 0);
    window.openDocument(doubled, 0);
    // Paths are compared as strings, so the second spelling opens a second tab and gets its own
    // recent entry with the same shown name.
    QCOMPARE(window.tabWidget->count(), 2);
    QCOMPARE(window.settings.recentFiles, QStringList({doubled, a}));
    QCOMPARE(texts(window.recentMenu->actions()), QStringList({"alpha.pdf", "alpha.pdf"}));

    // The tab opened last is current, so it is the doubled spelling that becomes a favourite.
    window.addCurrentFileToFavorites();
    QCOMPARE(window.settings.favoriteFiles, QStringList({doubled}));
    window.tabWidget->setCurrentIndex(0);
    // With tab 0 current, Add is enabled again, because a differs from the stored spelling.
    QVERIFY(findEntry(window.favoritesMenu, QStringLiteral("Add Current to Favorites"))->isEnabled());
    window.addCurrentFileToFavorites();
    QCOMPARE(window.settings.favoriteFiles, QStringList({doubled, a}));
}

// Only the identical string disables Add. Case, a doubled separator, "/./" and a backslash each
// count as a different path.
void TestWindow::favouriteRecognisedOnlyByExactPath_data()
{
    QTest::addColumn<QString>("favourite");
    QTest::addColumn<bool>("addEnabled");

    const QString base = dir.path();
    QTest::newRow("same path") << base + QStringLiteral("/alpha.pdf") << false;
    QTest::newRow("letter case") << base + QStringLiteral("/ALPHA.pdf") << true;
    QTest::newRow("doubled separator") << base + QStringLiteral("//alpha.pdf") << true;
    QTest::newRow("relative part") << base + QStringLiteral("/./alpha.pdf") << true;
    QTest::newRow("backslash") << base + QStringLiteral("\\alpha.pdf") << true;
}

void TestWindow::favouriteRecognisedOnlyByExactPath()
{
    QFETCH(QString, favourite);
    QFETCH(bool, addEnabled);

    const QString a = writePdf(QStringLiteral("alpha.pdf"));
    MainWindow window;
    window.settings.favoriteFiles = {favourite};
    window.openDocument(a, 0);
    QCOMPARE(findEntry(window.favoritesMenu, QStringLiteral("Add Current to Favorites"))->isEnabled(), addEnabled);
}

void TestWindow::favouritesMenuLayout()
{
    MainWindow window;
    window.settings.favoriteFiles
        = {QStringLiteral("/books/one.pdf"), QStringLiteral("/other/one.pdf"), QStringLiteral("/books/two.epub")};
    window.updateFavoritesMenu();

    const QList<QAction *> all = window.favoritesMenu->actions();
    // Two commands, one separator and three files make six actions; the files keep their stored
    // order even when two share a name.
    QCOMPARE(all.size(), 6);
    QVERIFY(all.at(2)->isSeparator());
    QCOMPARE(texts(all.mid(3)), QStringList({"one.pdf", "one.pdf", "two.epub"}));
    QCOMPARE(paths(all.mid(3)), window.settings.favoriteFiles);
    // Add stays disabled because no document is open, even though favourites exist.
    QVERIFY(!all.at(0)->isEnabled());
    for (QAction *entry : all.mid(3))
        QCOMPARE(entry->parent(), &window);
}

void TestWindow::addCurrentToFavourites()
{
    const QString a = writePdf(QStringLiteral("alpha.pdf"));
    MainWindow window;
    window.openDocument(a, 0);
    QAction *add = findEntry(window.favoritesMenu, QStringLiteral("Add Current to Favorites"));
    QVERIFY(add->isEnabled());
    add->trigger();

    // The menu is rebuilt right away: the new favourite appears after the two commands.
    QCOMPARE(window.settings.favoriteFiles, QStringList({a}));
    QCOMPARE(paths(entries(window.favoritesMenu).mid(2)), QStringList({a}));
    QVERIFY(!findEntry(window.favoritesMenu, QStringLiteral("Add Current to Favorites"))->isEnabled());
    // A second add of the same current document leaves the list unchanged.
    window.addCurrentFileToFavorites();
    QCOMPARE(window.settings.favoriteFiles, QStringList({a}));
    // nothing reaches the disk before the next save of the settings
    QVERIFY(!QFile::exists(AppSettings::filePath()));

    window.closeCurrentTab();
    // With no tab left, Add is disabled again, and a direct call does nothing.
    QVERIFY(!findEntry(window.favoritesMenu, QStringLiteral("Add Current to Favorites"))->isEnabled());
    window.addCurrentFileToFavorites();
    QCOMPARE(window.settings.favoriteFiles, QStringList({a}));
}

void TestWindow::favouriteEntryOpensAndSwitches()
{
    const QString a = writePdf(QStringLiteral("alpha.pdf"));
    const QString b = writePdf(QStringLiteral("beta.pdf"));
    MainWindow window;
    window.settings.favoriteFiles = {a};
    window.updateFavoritesMenu();

    findEntry(window.favoritesMenu, QStringLiteral("alpha.pdf"))->trigger();
    QCOMPARE(window.tabWidget->count(), 1);
    QCOMPARE(window.documents.first()->filePath(), a);
    // Opening a document through a favourite also records it in the recent list.
    QCOMPARE(window.settings.recentFiles, QStringList({a}));

    window.openDocument(b, 0);
    findEntry(window.favoritesMenu, QStringLiteral("alpha.pdf"))->trigger();
    QCOMPARE(window.tabWidget->count(), 2);
    QCOMPARE(window.tabWidget->currentIndex(), 0);
    // With a already open, its favourite only switches to tab 0, and the recent list keeps b, a.
    QCOMPARE(window.settings.recentFiles, QStringList({b, a}));
}

void TestWindow::missingFavouriteStaysInList()
{
    const QString missing = dir.filePath(QStringLiteral("gone.pdf"));
    MainWindow window;
    window.settings.favoriteFiles = {missing};
    window.settings.recentFiles = {missing};
    window.updateFavoritesMenu();
    window.updateRecentFilesMenu();

    QStringList boxes;
    // Records each box's title and text and accepts it, which ends its exec and lets trigger
    // return.
    auto answer = [&boxes](QMessageBox *box) {
        boxes.append(box->windowTitle() + QStringLiteral(": ") + box->text());
        box->accept();
    };
    for (QMenu *menu : {window.favoritesMenu, window.recentMenu}) {
        // Scheduled anew for each menu and before trigger, since trigger blocks inside the error
        // box.
        whenModal<QMessageBox>(answer);
        // QTest expects this warning once per trigger; if it is not logged, the test fails.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to load document:")));
        findEntry(menu, QStringLiteral("gone.pdf"))->trigger();
    }
    QCOMPARE(boxes, QStringList({"Error: Failed to load the document.", "Error: Failed to load the document."}));
    QCOMPARE(window.tabWidget->count(), 0);
    // A file that fails to load stays in both lists and in both menus.
    QCOMPARE(window.settings.favoriteFiles, QStringList({missing}));
    QCOMPARE(window.settings.recentFiles, QStringList({missing}));
    QVERIFY(findEntry(window.favoritesMenu, QStringLiteral("gone.pdf")));
    QVERIFY(findEntry(window.recentMenu, QStringLiteral("gone.pdf")));
}

void TestWindow::dialogLayout()
{
    QStringList favourites = {QStringLiteral("/books/one.pdf"), QStringLiteral("/books/two.pdf")};
    FavoritesDialog dialog(&favourites);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Manage Favorites"));
    QCOMPARE(dialog.minimumSize(), QSize(400, 300));
    QCOMPARE(dialog.addButton->text(), QStringLiteral("Add..."));
    QCOMPARE(dialog.removeButton->text(), QStringLiteral("Remove"));
    QCOMPARE(dialog.closeDialogButton->text(), QStringLiteral("Close"));
    QCOMPARE(dialog.listWidget->count(), 2);
    QCOMPARE(dialog.listWidget->item(0)->text(), QStringLiteral("one.pdf"));
    // Each row shows the file name and keeps the full path under Qt::UserRole.
    QCOMPARE(dialog.listWidget->item(1)->data(Qt::UserRole).toString(), QStringLiteral("/books/two.pdf"));
    QVERIFY(!dialog.removeButton->isEnabled());

    // Remove follows the selection: it is enabled while a row is selected and disabled again once
    // the selection is cleared.
    dialog.listWidget->item(1)->setSelected(true);
    QVERIFY(dialog.removeButton->isEnabled());
    dialog.listWidget->clearSelection();
    QVERIFY(!dialog.removeButton->isEnabled());
    // without a selection Remove does nothing, even when reached
    dialog.removeFavorite();
    QCOMPARE(favourites.size(), 2);

    // Shown at 500 by 400, so the layout is laid out before the geometry checks.
    dialog.resize(500, 400);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const int y = dialog.addButton->geometry().center().y();
    // The list sits above the buttons, and Add and Remove share one row, Add on the left.
    QVERIFY(dialog.listWidget->geometry().bottom() < dialog.addButton->geometry().top());
    QCOMPARE(dialog.removeButton->geometry().center().y(), y);
    QVERIFY(dialog.addButton->geometry().right() < dialog.removeButton->geometry().left());
    // "Close" sits at the right edge, past the stretch
    QVERIFY(dialog.closeDialogButton->geometry().left() - dialog.removeButton->geometry().right() > 100);
}

void TestWindow::dialogRemovesCurrentFavourite()
{
    const QString a = writePdf(QStringLiteral("alpha.pdf"));
    MainWindow window;
    window.settings.favoriteFiles = {QStringLiteral("/books/other.pdf"), a};
    window.openDocument(a, 0);
    // alpha is already a favourite, so Add starts out disabled.
    QVERIFY(!findEntry(window.favoritesMenu, QStringLiteral("Add Current to Favorites"))->isEnabled());

    QStringList seen;
    bool removeEnabledAfter = true;
    bool hadSelectionAfter = true;
    // Locals are captured by reference; the handler runs inside the trigger call below, while they
    // are still in scope.
    whenModal<FavoritesDialog>([&](FavoritesDialog *dialog) {
        seen.append(dialog->windowTitle());
        // Row 1 is alpha, since the rows follow the stored order.
        dialog->listWidget->setCurrentRow(1);
        QTest::mouseClick(dialog->removeButton, Qt::LeftButton);
        for (int i = 0; i < dialog->listWidget->count(); ++i)
            seen.append(dialog->listWidget->item(i)->text());
        removeEnabledAfter = dialog->removeButton->isEnabled();
        // After a removal, nothing is left selected and Remove is disabled.
        hadSelectionAfter = !dialog->listWidget->selectedItems().isEmpty();
        QTest::mouseClick(dialog->closeDialogButton, Qt::LeftButton);
    });
    findEntry(window.favoritesMenu, QStringLiteral("Manage Favorites..."))->trigger();

    QCOMPARE(seen, QStringList({"Manage Favorites", "other.pdf"}));
    QVERIFY(!removeEnabledAfter);
    QVERIFY(!hadSelectionAfter);
    QCOMPARE(window.settings.favoriteFiles, QStringList({"/books/other.pdf"}));
    // Removing the current document's favourite enables Add again and rebuilds the menu.
    QVERIFY(findEntry(window.favoritesMenu, QStringLiteral("Add Current to Favorites"))->isEnabled());
    QCOMPARE(paths(entries(window.favoritesMenu).mid(2)), QStringList({"/books/other.pdf"}));
}

void TestWindow::dialogRemovesEveryEqualEntry()
{
    const QString twice = QStringLiteral("/books/twice.pdf");
    QStringList favourites = {twice, QStringLiteral("/books/once.pdf"), twice};
    FavoritesDialog dialog(&favourites);
    QCOMPARE(dialog.listWidget->count(), 3);
    dialog.listWidget->setCurrentRow(2);
    // The current row is 2, yet both equal entries go, row 0 too: removal works by value, not by
    // row.
    dialog.removeFavorite();
    QCOMPARE(favourites, QStringList({"/books/once.pdf"}));
    QCOMPARE(dialog.listWidget->count(), 1);
    QVERIFY(!dialog.removeButton->isEnabled());
}

void TestWindow::dialogAddsThroughFileDialog()
{
    const QString a = writePdf(QStringLiteral("alpha.pdf"));
    const QString b = writePdf(QStringLiteral("beta.pdf"));
    MainWindow window;
    window.settings.favoriteFiles = {a};

    QString caption;
    QStringList filters;
    QStringList listed;
    whenModal<FavoritesDialog>([&](FavoritesDialog *dialog) {
        // The inner handler is scheduled before the click, because the click blocks inside the
        // file dialog's exec.
        whenModal<QFileDialog>([&](QFileDialog *files) {
            caption = files->windowTitle();
            filters = files->nameFilters();
            chooseFile(files, b);
        });
        QTest::mouseClick(dialog->addButton, Qt::LeftButton);
        for (int i = 0; i < dialog->listWidget->count(); ++i)
            listed.append(dialog->listWidget->item(i)->text());
        // Accepting ends manageFavorites, after which the window's list and menu show both files.
        dialog->accept();
    });
    window.manageFavorites();

    QCOMPARE(caption, QStringLiteral("Add Favorite"));
    // The expected filters: supported document types first, then every file.
    QCOMPARE(filters, QStringList({"Documents (*.pdf *.epub *.xps *.cbz *.fb2)", "All Files (*)"}));
    QCOMPARE(listed, QStringList({"alpha.pdf", "beta.pdf"}));
    QCOMPARE(window.settings.favoriteFiles, QStringList({a, b}));
    QCOMPARE(paths(entries(window.favoritesMenu).mid(2)), QStringList({a, b}));
}

void TestWindow::dialogRefusesDuplicateAndCancel()
{
    const QString a = writePdf(QStringLiteral("alpha.pdf"));
    QStringList favourites = {a};
    FavoritesDialog dialog(&favourites);

    bool quiet = true;
    whenModal<QFileDialog>([&](QFileDialog *files) {
        // Choosing a path that is already listed.
        chooseFile(files, a);
        // a refused duplicate says nothing: no box follows the file dialog
        QTimer::singleShot(50, qApp, [&quiet] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                quiet = false;
                modal->close();
            }
        });
    });
    // Returns once the file dialog closes.
    dialog.addFavorite();
    // Waits long enough for the 50 ms check above to run before quiet is read.
    QTest::qWait(100);
    QVERIFY(quiet);
    QCOMPARE(favourites, QStringList({a}));
    QCOMPARE(dialog.listWidget->count(), 1);

    // Cancelling the file dialog adds nothing.
    whenModal<QFileDialog>([](QFileDialog *files) { files->reject(); });
    dialog.addFavorite();
    QCOMPARE(favourites, QStringList({a}));
    QCOMPARE(dialog.listWidget->count(), 1);
}

void TestWindow::dialogEscapeKeepsChanges()
{
    MainWindow window;
    window.settings.favoriteFiles = {QStringLiteral("/books/one.pdf"), QStringLiteral("/books/two.pdf")};
    window.updateFavoritesMenu();

    // Escape closes the dialog without accepting it, yet the removal already made stays: the
    // dialog edits the list it was given as it goes.
    whenModal<FavoritesDialog>([](FavoritesDialog *dialog) {
        dialog->listWidget->setCurrentRow(0);
        dialog->removeFavorite();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    window.manageFavorites();
    QCOMPARE(window.settings.favoriteFiles, QStringList({"/books/two.pdf"}));
    QCOMPARE(paths(entries(window.favoritesMenu).mid(2)), QStringList({"/books/two.pdf"}));
}

namespace {

// The pixels of an image that stand out from its most frequent colour by more than half as much as
// the one that stands out most.
QList<QList<bool>> inkOf(const QImage &image)
{
    // Counts every pixel's colour; the most frequent one is taken as the background.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    // Any colour actually present beats the start value, whose count is 0 unless colour 0 is
    // present. A tie goes to whichever colour the hash visits first.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > counts.value(background))
            background = it.key();
    }
    // Sum of the three channel differences, from 0 to 765.
    auto distance = [background](QRgb c) {
        return qAbs(qRed(c) - qRed(background)) + qAbs(qGreen(c) - qGreen(background))
            + qAbs(qBlue(c) - qBlue(background));
    };
    int most = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            most = qMax(most, distance(image.pixel(x, y)));
    }
    QList<QList<bool>> ink(image.height(), QList<bool>(image.width(), false));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink[y][x] = most > 0 && distance(image.pixel(x, y)) * 2 > most;
    }
    return ink;
}

} // namespace

double TestWindow::inkDistance(const QImage &shot, const QRect &area, const QString &text, const QFont &font)
{
    // drawText takes '&' for itself; nothing but the widget's own drawing can read it as a mnemonic
    const QFontMetrics metrics(font);
    // Two pixels of margin on each side keep antialiased edges inside the image.
    QImage plain(metrics.horizontalAdvance(text) + 4, metrics.height() + 4, QImage::Format_RGB32);
    plain.fill(Qt::white);
    {
        QPainter painter(&plain);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // Baseline at 2 plus the ascent, so the text's top lies 2 pixels below the image's top.
        painter.drawText(2, 2 + metrics.ascent(), text);
    }
    // Each image gets its own background and threshold, so theme colours and text colour do not
    // affect the comparison.
    const QList<QList<bool>> want = inkOf(plain);
    // area must be in the grabbed widget's own coordinates, as tabRect and actionGeometry are.
    const QList<QList<bool>> have = inkOf(shot.copy(area));
    int wanted = 0;
    for (const QList<bool> &row : want)
        wanted += int(row.count(true));
    // With no ink to match, the result is the full share, 1.0.
    if (wanted == 0)
        return 1.0;
    int best = INT_MAX;
    // Tries every offset at which the plain image fits wholly inside the area. If it fits at none,
    // best stays INT_MAX and the result is far above any threshold.
    for (int dy = 0; dy + plain.height() <= area.height(); ++dy) {
        for (int dx = 0; dx + plain.width() <= area.width(); ++dx) {
            int differ = 0;
            // A row loop stops once the count reaches the best so far, since that offset can no
            // longer win.
            for (int y = 0; y < plain.height() && differ < best; ++y) {
                for (int x = 0; x < plain.width(); ++x)
                    differ += want.at(y).at(x) != have.at(y + dy).at(x + dx);
            }
            best = qMin(best, differ);
        }
    }
    // Missing and extra ink both count, so 30 differing pixels against 300 wanted gives 0.1, and
    // the value can exceed 1.
    return double(best) / wanted;
}

void TestWindow::fileNameShownAsItIs_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("tab title") << "tab";
    QTest::newRow("Open Recent entry") << "recent";
    QTest::newRow("Favorites entry") << "favorites";
}

void TestWindow::fileNameShownAsItIs()
{
    QFETCH(QString, where);

    // A name with '&', which widget text would otherwise treat as a mnemonic marker.
    const QString name = QStringLiteral("R&D notes.pdf");
    const QString path = writePdf(name);
    QVERIFY(!path.isEmpty());
    MainWindow window;
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openDocument(path, 0);
    // Set after opening, so the favourites menu shows the same path that the recent list holds.
    window.settings.favoriteFiles = QStringList {path};
    window.updateFavoritesMenu();

    QImage shot;
    QRect area;
    QFont font;
    if (where == QStringLiteral("tab")) {
        QTabBar *bar = window.tabWidget->tabBar();
        shot = bar->grab().toImage();
        area = bar->tabRect(0);
        font = bar->font();
    } else {
        QMenu *menu = where == QStringLiteral("recent") ? window.recentMenu : window.favoritesMenu;
        QAction *entry = nullptr;
        // Picks the entry by stored path, not by shown text, so that finding it does not depend on
        // how the text is shown.
        for (QAction *action : menu->actions()) {
            if (action->data().toString() == path)
                entry = action;
        }
        QVERIFY(entry);
        // Popped up so the menu is laid out and painted before it is grabbed.
        menu->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        shot = menu->grab().toImage();
        area = menu->actionGeometry(entry);
        font = menu->font();
        menu->hide();
    }
    QVERIFY(!shot.isNull());
    // the same measure tells the name with '&' from the name that the toolkit would make of it
    const double asItIs = inkDistance(shot, area, name, font);
    const double withoutAmpersand = inkDistance(shot, area, QStringLiteral("RD notes.pdf"), font);
    // Passes when the name matches within 15% and the name without '&' is at least twice as far
    // off. For example, 0.05 against 0.3 passes, while text with the '&' dropped would reverse the
    // two.
    QVERIFY2(asItIs < 0.15 && withoutAmpersand > asItIs * 2,
        qPrintable(QStringLiteral("%1 against %2").arg(asItIs).arg(withoutAmpersand)));
}

// Creates the QApplication the windows need and runs the slots.
QTEST_MAIN(TestWindow)
#include "tst_recent_favorites.moc"
