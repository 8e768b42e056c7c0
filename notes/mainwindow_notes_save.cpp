#include "mainwindow.h"

#include "mupdfdocument.h"
#include "notesstore.h"
#include "viewerwidget.h"

#include <QAction>
#include <QDateTime>
#include <QInputDialog>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextCursor>

QRectF MainWindow::selectionInPagePoints() const
{
    const double zoom = pageZoom;
    return QRectF(double(selectionRect.x()) / zoom, double(selectionRect.y()) / zoom,
        double(selectionRect.width()) / zoom, double(selectionRect.height()) / zoom);
}

// The field opens holding `*text`; on OK, `*text` becomes what it holds then, trimmed.
bool MainWindow::promptForNoteText(const QString &title, const QString &label, QString *text)
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(title);
    dialog.setLabelText(label);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setOption(QInputDialog::UsePlainTextEditForTextInput);
    // the dialog's own layout would otherwise pull the minimum back to its contents on every show
    if (QLayout *layout = dialog.layout())
        layout->setSizeConstraint(QLayout::SetDefaultConstraint);
    dialog.setMinimumSize(500, 300);
    dialog.resize(650, 420);
    dialog.setSizeGripEnabled(true);
    dialog.setTextValue(*text);
    if (!text->isEmpty()) {
        // the dialog selects all its text as it shows, and the next key would replace a text brought back
        // whole: once it shows, the cursor goes to the end with nothing selected
        QMetaObject::invokeMethod(
            &dialog,
            [&dialog] {
                if (auto *edit = dialog.findChild<QPlainTextEdit *>())
                    edit->moveCursor(QTextCursor::End);
            },
            Qt::QueuedConnection);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *text = dialog.textValue().trimmed();
    return true;
}

bool MainWindow::appendNoteRecord(MuPdfDocument *document, const QString &record)
{
    QString notesPath = findNotesFile(document->filePath());
    if (notesPath.isEmpty())
        notesPath = notesFilePathForWriting(document->filePath());
    if (NotesStore::appendRecord(notesPath, record))
        return true;
    QMessageBox::warning(this, QStringLiteral("Error"), QStringLiteral("Could not write to notes file."));
    return false;
}

bool MainWindow::acceptsNoteText(const QString &text, int type)
{
    bool complete = false;
    QString line = NotesStore::headerShapedLine(text, type, &complete);
    if (line.isEmpty() && complete)
        return true;
    QString message;
    if (!line.isEmpty()) {
        // a pasted line can run to millions of characters: its start names it well enough
        const qsizetype shown = 80;
        if (line.size() > shown)
            line = line.left(line.at(shown - 1).isHighSurrogate() ? shown - 1 : shown) + QChar(0x2026);
        message = QStringLiteral("The line \"%1\" after an empty line would start a note of its own in the notes file. "
                                 "Change that line or remove the empty line before it.")
                      .arg(line);
    } else {
        // the check gave up, and a text it could not clear may still start a note of its own
        message = QStringLiteral("The text could not be checked for lines that would start a note of their own in "
                                 "the notes file, because one of its lines is too long. Shorten that line or break it "
                                 "into several.");
    }
    // the line as the reader typed it, never taken for markup
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Error"), message, QMessageBox::Ok, this);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return false;
}

void MainWindow::savePassage(QString selectedText)
{
    const int index = tabWidget->currentIndex();
    if (index < 0 || index >= documents.size() || selectedText.trimmed().isEmpty())
        return;
    MuPdfDocument *document = documents.at(index);
    const QString record = NotesStore::passageRecord(document->currentPage() + 1,
        QDateTime::currentDateTime().toString(Qt::ISODate), selectionInPagePoints(), selectedText);
    if (!appendNoteRecord(document, record))
        return;
    clearSelectionState();
    refreshNotesList();
}

void MainWindow::saveComment(QString selectedText)
{
    const int index = tabWidget->currentIndex();
    if (index < 0 || index >= documents.size() || selectedText.trimmed().isEmpty())
        return;
    QString comment;
    // after a failed write or a refused text the dialog comes back holding the text, to be changed, copied or
    // sent again; giving up then leaves everything as the failed write did, the selection kept for another try
    for (bool again = false;; again = true) {
        if (!promptForNoteText(QStringLiteral("Add Comment"), QStringLiteral("Enter your note:"), &comment)) {
            if (!again) {
                clearSelectionState();
                refreshNotesList();
            }
            return;
        }
        if (comment.isEmpty()) {
            if (!again)
                clearSelectionState();
            return;
        }
        if (index >= documents.size())
            return;
        if (!acceptsNoteText(comment, NoteType::Comment))
            continue;
        MuPdfDocument *document = documents.at(index);
        const QString record = NotesStore::commentRecord(document->currentPage() + 1,
            QDateTime::currentDateTime().toString(Qt::ISODate), selectionInPagePoints(), selectedText, comment);
        if (appendNoteRecord(document, record))
            break;
    }
    clearSelectionState();
    refreshNotesList();
}

void MainWindow::savePageNote()
{
    const int index = tabWidget->currentIndex();
    if (index < 0 || index >= documents.size())
        return;
    QString text;
    // as for a comment: back with the text after a failed write or a refused text, and giving up then changes
    // nothing more
    for (bool again = false;; again = true) {
        if (!promptForNoteText(
                QStringLiteral("Add Page Note"), QStringLiteral("Enter your note for this page:"), &text)) {
            if (!again)
                refreshNotesList();
            return;
        }
        if (text.isEmpty() || index >= documents.size())
            return;
        if (!acceptsNoteText(text, NoteType::PageNote))
            continue;
        MuPdfDocument *document = documents.at(index);
        const QString record = NotesStore::pageNoteRecord(
            document->currentPage() + 1, QDateTime::currentDateTime().toString(Qt::ISODate), text);
        if (appendNoteRecord(document, record))
            break;
    }
    refreshNotesList();
}

void MainWindow::showPageContextMenu(QPoint pos)
{
    if (tabWidget->currentIndex() < 0)
        return;
    ViewerWidget *view = currentView();
    if (!view)
        return;

    // the menu takes the mouse and the release with it: a drag under way ends with the run it shows
    view->endSelectionDrag();
    QMenu menu(this);
    MuPdfDocument *document = currentDocument();
    if (view->hasSelection() && document) {
        // taken now: the entries act on the text the user saw selected when the menu opened
        const QString text = document->selectedText(selectionFirst, selectionLast);
        if (!text.trimmed().isEmpty()) {
            connect(menu.addAction(QStringLiteral("Copy - ctrl + c")), &QAction::triggered, this,
                [this, text] { copySelection(text); });
            connect(menu.addAction(QStringLiteral("Save Passage - ctrl + h")), &QAction::triggered, this,
                [this, text] { savePassage(text); });
            connect(menu.addAction(QStringLiteral("Save Comment - ctrl + j")), &QAction::triggered, this,
                [this, text] { saveComment(text); });
            menu.addSeparator();
        }
    }
    connect(menu.addAction(QStringLiteral("Save Page Note - ctrl + k")), &QAction::triggered, this,
        &MainWindow::savePageNote);
    menu.exec(view->mapToGlobal(pos));
}

bool MainWindow::keptSelectionText(QString *text) const
{
    // the kept characters, not the view: a selection over blank text leaves none to save; and not the
    // rectangle, which one narrow letter at a small zoom rounds to no width
    if (selectionFirst < 0)
        return false;
    const MuPdfDocument *document = currentDocument();
    if (!document)
        return false;
    // a new drag has taken the kept selection's highlight away, and its own run is not finished yet
    if (const ViewerWidget *view = currentView(); view && view->isSelecting())
        return false;
    *text = document->selectedText(selectionFirst, selectionLast);
    return true;
}

void MainWindow::onSavePassageShortcut()
{
    QString text;
    if (keptSelectionText(&text))
        savePassage(text);
}

void MainWindow::onSaveCommentShortcut()
{
    QString text;
    if (keptSelectionText(&text))
        saveComment(text);
}

void MainWindow::onSavePageNoteShortcut()
{
    savePageNote();
}
