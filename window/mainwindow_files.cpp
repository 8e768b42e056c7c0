#include "mainwindow.h"

#include "favoritesdialog.h"
#include "mupdfdocument.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

namespace {

// Empties a submenu. Its entries belong to the window and are released here, later, since the entry
// that was chosen may still be delivering its signal; the separators belong to the menu, which deletes them.
void clearMenu(QMenu *menu, QObject *owner)
{
    QList<QAction *> owned;
    for (QAction *entry : menu->actions()) {
        if (entry->parent() == owner)
            owned.append(entry);
    }
    menu->clear();
    for (QAction *entry : owned)
        entry->deleteLater();
}

// One entry per path, named by the file name and carrying the full path.
void addPathEntries(QMenu *menu, const QStringList &paths, MainWindow *window, void (MainWindow::*slot)())
{
    for (const QString &path : paths) {
        auto *entry = new QAction(fileEntryText(path), window);
        entry->setData(path);
        QObject::connect(entry, &QAction::triggered, window, slot);
        menu->addAction(entry);
    }
}

} // namespace

QString fileEntryText(const QString &path)
{
    return QFileInfo(path).fileName().replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void MainWindow::updateRecentFilesMenu()
{
    clearMenu(recentMenu, this);
    if (settings.recentFiles.isEmpty()) {
        recentMenu->setEnabled(false);
        return;
    }
    recentMenu->setEnabled(true);
    addPathEntries(recentMenu, settings.recentFiles, this, &MainWindow::openRecentFile);
}

void MainWindow::updateFavoritesMenu()
{
    clearMenu(favoritesMenu, this);

    auto *addEntry = new QAction(QStringLiteral("Add Current to Favorites"), this);
    const MuPdfDocument *document = currentDocument();
    addEntry->setEnabled(document && !settings.favoriteFiles.contains(document->filePath()));
    connect(addEntry, &QAction::triggered, this, &MainWindow::addCurrentFileToFavorites);
    favoritesMenu->addAction(addEntry);

    auto *manageEntry = new QAction(QStringLiteral("Manage Favorites..."), this);
    connect(manageEntry, &QAction::triggered, this, &MainWindow::manageFavorites);
    favoritesMenu->addAction(manageEntry);

    if (settings.favoriteFiles.isEmpty())
        return;
    favoritesMenu->addSeparator();
    addPathEntries(favoritesMenu, settings.favoriteFiles, this, &MainWindow::openFavoriteFile);
}

void MainWindow::saveSettings()
{
    const QStringList recent = settings.recentFiles;
    const QStringList favorites = settings.favoriteFiles;
    settings.save();
    // another window may have saved its own changes to the lists, which the save took in
    if (settings.recentFiles != recent)
        updateRecentFilesMenu();
    if (settings.favoriteFiles != favorites)
        updateFavoritesMenu();
}

void MainWindow::openRecentFile()
{
    auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    openDocument(entry->data().toString(), 0);
}

void MainWindow::openFavoriteFile()
{
    auto *entry = qobject_cast<QAction *>(sender());
    if (!entry)
        return;
    openDocument(entry->data().toString(), 0);
}

void MainWindow::addCurrentFileToFavorites()
{
    const MuPdfDocument *document = currentDocument();
    if (!document)
        return;
    const QString path = document->filePath();
    if (settings.favoriteFiles.contains(path))
        return;
    settings.favoriteFiles.append(path);
    updateFavoritesMenu();
}

void MainWindow::manageFavorites()
{
    FavoritesDialog dialog(&settings.favoriteFiles, this);
    dialog.exec();
    updateFavoritesMenu();
}
