/*
 * Edits the favourites list in place through a pointer it does not own. Add appends a chosen path,
 * and Remove drops the selected one. After each change the list widget is rebuilt from that list,
 * showing file names while each row keeps its full path.
 */
#include "favoritesdialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

FavoritesDialog::FavoritesDialog(QStringList *favorites, QWidget *parent)
    : QDialog(parent)
    , listWidget(nullptr)
    , addButton(nullptr)
    , removeButton(nullptr)
    , closeDialogButton(nullptr)
    , favorites(favorites)
{
    setWindowTitle(QStringLiteral("Manage Favorites"));
    setMinimumSize(400, 300);

    listWidget = new QListWidget(this);
    addButton = new QPushButton(QStringLiteral("Add..."), this);
    removeButton = new QPushButton(QStringLiteral("Remove"), this);
    closeDialogButton = new QPushButton(QStringLiteral("Close"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(listWidget);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(addButton);
    buttons->addWidget(removeButton);
    buttons->addStretch();
    buttons->addWidget(closeDialogButton);
    layout->addLayout(buttons);

    connect(addButton, &QPushButton::clicked, this, &FavoritesDialog::addFavorite);
    connect(removeButton, &QPushButton::clicked, this, &FavoritesDialog::removeFavorite);
    connect(closeDialogButton, &QPushButton::clicked, this, &QDialog::accept);
    // The Remove button stays enabled only while some row is selected.
    connect(listWidget, &QListWidget::itemSelectionChanged, this,
        [this] { removeButton->setEnabled(!listWidget->selectedItems().isEmpty()); });

    refreshList();
    removeButton->setEnabled(false);
}

FavoritesDialog::~FavoritesDialog() = default;

void FavoritesDialog::addFavorite()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Add Favorite"), QString(),
        QStringLiteral("Documents (*.pdf *.epub *.xps *.cbz *.fb2);;All Files (*)"));
    // An empty path means the file dialog was cancelled; a path already listed is not added again.
    if (path.isEmpty() || favorites->contains(path))
        return;
    favorites->append(path);
    refreshList();
}

void FavoritesDialog::removeFavorite()
{
    const QList<QListWidgetItem *> selected = listWidget->selectedItems();
    if (selected.isEmpty())
        return;
    // Only the first selected row counts; the full path from UserRole is the key, since two
    // folders can hold the same file name.
    const QString path = selected.first()->data(Qt::UserRole).toString();
    favorites->removeAll(path);
    refreshList();
}

void FavoritesDialog::refreshList()
{
    listWidget->clear();
    for (const QString &path : std::as_const(*favorites)) {
        auto *item = new QListWidgetItem(QFileInfo(path).fileName(), listWidget);
        item->setData(Qt::UserRole, path);
    }
    // A rebuilt list has no selected row, so Remove starts disabled again.
    removeButton->setEnabled(false);
}
