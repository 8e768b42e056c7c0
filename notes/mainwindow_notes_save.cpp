#include "mainwindow.h"

#include "notesstore.h"

void MainWindow::savePassage(QString selectedText)
{
    Q_UNUSED(selectedText);
}

void MainWindow::saveComment(QString selectedText)
{
    Q_UNUSED(selectedText);
}

void MainWindow::savePageNote()
{
}

void MainWindow::showPageContextMenu(QPoint pos)
{
    Q_UNUSED(pos);
}

void MainWindow::onSavePassageShortcut()
{
}

void MainWindow::onSaveCommentShortcut()
{
}

void MainWindow::onSavePageNoteShortcut()
{
}
