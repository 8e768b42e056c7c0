#include "favoritesdialog.h"

#include <QListWidget>
#include <QPushButton>

FavoritesDialog::FavoritesDialog(QStringList *favorites, QWidget *parent)
    : QDialog(parent)
    , listWidget(nullptr)
    , addButton(nullptr)
    , removeButton(nullptr)
    , closeDialogButton(nullptr)
    , favorites(favorites)
{
}

FavoritesDialog::~FavoritesDialog() = default;

void FavoritesDialog::addFavorite()
{
}

void FavoritesDialog::removeFavorite()
{
}
