#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;

// Edits the window's list of favourite documents in place.
class FavoritesDialog : public QDialog
{
    Q_OBJECT

public:
    FavoritesDialog(QStringList *favorites, QWidget *parent = nullptr);
    ~FavoritesDialog() override;

private slots:
    void addFavorite();
    void removeFavorite();

private:
    void refreshList();

    QListWidget *listWidget;
    QPushButton *addButton;
    QPushButton *removeButton;
    QPushButton *closeDialogButton;
    // not owned: the window's favourites
    QStringList *favorites;

    friend class TestWindow;
};
