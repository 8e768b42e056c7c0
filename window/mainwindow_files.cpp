#include "mainwindow.h"

#include "favoritesdialog.h"
#include "mupdfdocument.h"

#include <QMenu>

void MainWindow::updateRecentFilesMenu()
{
}

void MainWindow::updateFavoritesMenu()
{
}

void MainWindow::openRecentFile()
{
}

void MainWindow::openFavoriteFile()
{
}

void MainWindow::addCurrentFileToFavorites()
{
}

void MainWindow::manageFavorites()
{
}
