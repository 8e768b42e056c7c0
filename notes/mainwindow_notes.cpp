#include "mainwindow.h"

#include "notesstore.h"

#include <QAction>
#include <QDockWidget>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

void MainWindow::createNotesDock()
{
    notesDock = new QDockWidget(QStringLiteral("Notes"), this);
    auto *content = new QWidget(notesDock);
    auto *layout = new QVBoxLayout(content);
    notesList = new QListWidget(content);
    noteEditor = new QTextEdit(content);
    saveNoteButton = new QPushButton(QStringLiteral("Save Changes"), content);
    layout->addWidget(notesList);
    layout->addWidget(noteEditor);
    layout->addWidget(saveNoteButton);
    notesDock->setWidget(content);
    addDockWidget(Qt::RightDockWidgetArea, notesDock);
    notesDock->hide();
}

void MainWindow::refreshNotesList()
{
    selectedNoteItem = nullptr;
}

QString MainWindow::findNotesFile(const QString &bookPath) const
{
    return NotesStore::findNotesFile(bookPath, settings.notesDirectory);
}

QString MainWindow::notesFilePathForWriting(const QString &bookPath) const
{
    return NotesStore::notesFilePathForWriting(bookPath, settings.notesDirectory);
}

QList<Note> MainWindow::parseNotesFile(const QString &notesPath) const
{
    return NotesStore::parseNotesFile(notesPath);
}

void MainWindow::setNotesDirectory()
{
}

void MainWindow::showNotes()
{
}

void MainWindow::onNoteClicked(QListWidgetItem *item)
{
    Q_UNUSED(item);
}

void MainWindow::saveNoteChanges()
{
}

void MainWindow::deleteSelectedNote()
{
}
