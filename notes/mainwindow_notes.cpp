/*
 * Builds the notes dock and keeps its list in step with the notes file found for the current
 * document's book. Each list item carries its Note in Qt::UserRole, and noteOfItem reads it back
 * for the click, save and delete handlers. A click moves to the note's page and highlights its
 * box, and for comments and page notes it opens the editor. Save and delete go through NotesStore
 * and end in refreshNotesList, which rebuilds the list and clears selectedNoteItem. The list must
 * be rebuilt after any change to the file or to the notes directory, so that later edits act on
 * what the file now holds.
 */
#include "mainwindow.h"

#include "mupdfdocument.h"
#include "notesstore.h"
#include "viewerwidget.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

// The dock starts hidden, and so do the editor and its save button: only onNoteClicked shows them,
// and only for notes that can be edited. The delete button needs no member because it is connected
// once here.
void MainWindow::createNotesDock()
{
    notesDock = new QDockWidget(QStringLiteral("Notes"), this);
    notesDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    auto *content = new QWidget(notesDock);
    auto *layout = new QVBoxLayout(content);
    notesList = new QListWidget(content);
    noteEditor = new QTextEdit(content);
    noteEditor->setPlaceholderText(QStringLiteral("Select a Page Note or Comment to view and edit its text here..."));
    noteEditor->hide();
    saveNoteButton = new QPushButton(QStringLiteral("Save Changes"), content);
    saveNoteButton->hide();
    auto *deleteButton = new QPushButton(QStringLiteral("Delete Selected Note"), content);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(saveNoteButton);
    buttons->addStretch();
    buttons->addWidget(deleteButton);
    layout->addWidget(notesList);
    layout->addWidget(noteEditor);
    layout->addLayout(buttons);
    notesDock->setWidget(content);
    addDockWidget(Qt::RightDockWidgetArea, notesDock);
    notesDock->hide();

    connect(notesList, &QListWidget::itemClicked, this, &MainWindow::onNoteClicked);
    connect(deleteButton, &QPushButton::clicked, this, &MainWindow::deleteSelectedNote);
    connect(saveNoteButton, &QPushButton::clicked, this, &MainWindow::saveNoteChanges);
}

// Every rebuild drops the selection and hides the editor. With no document the action is disabled
// but the dock's visibility is left as it is. With no notes the dock is hidden too.
void MainWindow::refreshNotesList()
{
    notesList->clear();
    noteEditor->hide();
    saveNoteButton->hide();
    selectedNoteItem = nullptr;

    MuPdfDocument *document = currentDocument();
    if (tabWidget->currentIndex() < 0 || !document) {
        notesAction->setEnabled(false);
        return;
    }
    const QString notesPath = findNotesFile(document->filePath());
    // An empty path means no notes file was found, so there is nothing to parse.
    const QList<Note> notes = notesPath.isEmpty() ? QList<Note>() : parseNotesFile(notesPath);
    if (notes.isEmpty()) {
        notesAction->setEnabled(false);
        notesDock->hide();
        return;
    }

    notesAction->setEnabled(true);
    for (const Note &note : notes) {
        QString kind;
        // A type outside these three leaves kind empty, and the item gets an empty label.
        if (note.type == NoteType::Passage)
            kind = QStringLiteral("Passage (Page %1)");
        else if (note.type == NoteType::Comment)
            kind = QStringLiteral("Comment (Page %1)");
        else if (note.type == NoteType::PageNote)
            kind = QStringLiteral("Page Note (Page %1)");
        // pageText, when set, is shown in place of the number: note.page 12 with empty pageText
        // gives "Page 12".
        const QString page = note.pageText.isEmpty() ? QString::number(note.page) : note.pageText;
        auto *item = new QListWidgetItem(kind.isEmpty() ? QString() : kind.arg(page), notesList);
        // The "..." is appended even when the text is shorter than 200 characters.
        item->setToolTip(note.text.left(200) + QStringLiteral("..."));
        item->setData(Qt::UserRole, QVariant::fromValue(note));
    }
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

// Returns false for a null item, or for one whose data holds no Note; *note is then left
// untouched.
bool MainWindow::noteOfItem(QListWidgetItem *item, Note *note)
{
    if (!item)
        return false;
    const QVariant data = item->data(Qt::UserRole);
    if (data.metaType() != QMetaType::fromType<Note>())
        return false;
    *note = data.value<Note>();
    return true;
}

// The lookup uses the current settings.notesDirectory, so after the directory changes it may find
// a different file.
QString MainWindow::currentNotesFile() const
{
    const MuPdfDocument *document = currentDocument();
    return document ? findNotesFile(document->filePath()) : QString();
}

// Cancel, closing the box, or cancelling the folder dialog changes nothing and saves nothing.
// Reset clears the directory, which the box describes as saving notes alongside each book.
void MainWindow::setNotesDirectory()
{
    QMessageBox box(this);
    box.setWindowTitle(QStringLiteral("Set Notes Directory"));
    box.setText(QStringLiteral("Choose where to save new notes."));
    box.setInformativeText(QStringLiteral(
        "You can choose a custom folder, or reset to the default of saving notes alongside each book file."));
    QPushButton *choose = box.addButton(QStringLiteral("Choose Custom Folder..."), QMessageBox::ActionRole);
    QPushButton *reset = box.addButton(QStringLiteral("Reset to Default"), QMessageBox::ActionRole);
    box.addButton(QMessageBox::Cancel);
    box.exec();

    if (box.clickedButton() == choose) {
        const QString folder = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Select Notes Directory"), QDir::homePath(), QFileDialog::ShowDirsOnly);
        if (folder.isEmpty())
            return;
        settings.notesDirectory = folder;
    } else if (box.clickedButton() == reset) {
        settings.notesDirectory.clear();
    } else {
        return;
    }
    saveSettings();
    // the list must describe the file that the next edit or deletion will find
    refreshNotesList();
}

void MainWindow::showNotes()
{
    notesDock->setVisible(!notesDock->isVisible());
}

// selectedNoteItem is set even when the item holds no Note; save and delete then stop in
// noteOfItem. note.page is 1-based: page 5 is index 4, and the page is re-rendered only when that
// index is not the current page.
void MainWindow::onNoteClicked(QListWidgetItem *item)
{
    if (!item)
        return;
    selectedNoteItem = item;
    Note note;
    if (!noteOfItem(item, &note) || tabWidget->currentIndex() < 0)
        return;
    MuPdfDocument *document = currentDocument();
    if (document && document->currentPage() != note.page - 1) {
        document->setCurrentPage(note.page - 1);
        renderActivePage();
    }
    ViewerWidget *view = currentView();
    if (!view)
        return;
    view->clearSearchHighlights();
    // A null rect means the note has no box, so the old highlights are only cleared.
    if (!note.rect.isNull())
        view->setSearchHighlights({note.rect}, note.rect, pageZoom);

    // plain text both ways, so a note that looks like markup is kept as typed
    if (note.type == NoteType::Comment || note.type == NoteType::PageNote) {
        noteEditor->setPlainText(note.type == NoteType::Comment ? note.comment : note.text);
        noteEditor->show();
        saveNoteButton->show();
    } else {
        noteEditor->clear();
        noteEditor->hide();
        saveNoteButton->hide();
    }
}

// Only comments and page notes are edited; a passage has no editor text to save.
void MainWindow::saveNoteChanges()
{
    Note note;
    if (!noteOfItem(selectedNoteItem, &note))
        return;
    if (note.type != NoteType::Comment && note.type != NoteType::PageNote)
        return;
    const QString typed = noteEditor->toPlainText();
    // refused before anything is written, and with no refresh: the editor and the note stay as they are,
    // so the text can be changed and saved
    if (!acceptsNoteText(typed, note.type))
        return;
    // An empty path, meaning no document or no notes file, is reported as a failure just like a
    // failed replace.
    const QString notesPath = currentNotesFile();
    if (!notesPath.isEmpty() && NotesStore::replaceNoteText(notesPath, note, typed) == NotesStore::EditResult::Done) {
        refreshNotesList();
        return;
    }
    QMessageBox::warning(this, QStringLiteral("Error"), QStringLiteral("Could not save the change to the notes file."));
    // Read before the refresh, which may hide the dock when the file now has no notes.
    const bool dockShown = !notesDock->isHidden();
    refreshNotesList();
    // the refresh only hid the editor, so what was typed is still in it: keep it in view to be copied, and
    // the dock around it too, which the refresh hides when no note is left (the file gone)
    noteEditor->show();
    if (dockShown)
        notesDock->show();
    // a note still in the file stays chosen under the typed text, which a click on it would replace, so
    // that a second press saves it on purpose
    QList<Note> listed;
    listed.reserve(notesList->count());
    for (int i = 0; i < notesList->count(); ++i) {
        Note shown;
        if (noteOfItem(notesList->item(i), &shown))
            listed.append(shown);
    }
    // findRecord runs only when every item gave its Note, so an index into listed is also a row of
    // notesList; otherwise still is -1.
    const qsizetype still = listed.size() == notesList->count() ? NotesStore::findRecord(listed, note) : -1;
    if (still >= 0) {
        selectedNoteItem = notesList->item(int(still));
        notesList->setCurrentItem(selectedNoteItem);
        saveNoteButton->show();
    }
}

// The question comes before noteOfItem, so a selected item that holds no Note is confirmed and
// then dropped without a message.
void MainWindow::deleteSelectedNote()
{
    if (!selectedNoteItem) {
        QMessageBox::warning(
            this, QStringLiteral("No Note Selected"), QStringLiteral("Please select a note from the list to delete."));
        return;
    }
    if (QMessageBox::question(this, QStringLiteral("Delete Note"),
            QStringLiteral("Are you sure you want to delete this note permanently?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    Note note;
    if (!noteOfItem(selectedNoteItem, &note))
        return;
    const QString notesPath = currentNotesFile();
    // The highlight is cleared only when the note's page is on screen: note.page 3 matches current
    // index 2.
    if (notesPath.isEmpty() || NotesStore::removeRecord(notesPath, note) != NotesStore::EditResult::Done) {
        QMessageBox::warning(
            this, QStringLiteral("Error"), QStringLiteral("Could not delete the note from the notes file."));
    } else if (ViewerWidget *view = currentView();
               view && currentDocument() && currentDocument()->currentPage() == note.page - 1) {
        // the click on the note painted its rectangle on this page, and the note is gone
        view->clearHighlight(note.rect, pageZoom);
    }
    // Runs after both success and failure, so the list again describes the file.
    refreshNotesList();
}
