/*
 * Tests how the main window saves passages, comments and page notes to a notes file and what the
 * window shows afterwards. init builds a fresh three-page PDF under a new name for every test, so
 * each test starts with no notes file beside its book. A ModalAnswerer answers, in the order its
 * then() calls were made, each dialog, message box or menu the window opens, and records their
 * titles, texts and menu entries for comparison. Written bytes are checked whole with
 * matchesRecord or read back with parseNotesFile. Failed writes come from a WriteLimit or from a
 * notes folder that does not exist.
 */
#include "mainwindow.h"
#include "modalanswerer.h"
#include "mupdfdocument.h"
#include "notesfiles.h"
#include "notesstore.h"
#include "pdfbuilder.h"
#include "viewerwidget.h"
#include "writelimit.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace NotesStore;

namespace {

// Matches a date and time to the second, written as four-digit year, month and day, then "T" and
// hours, minutes and seconds, with no fraction or zone after it.
const QString timestampPattern = QStringLiteral("\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d");

// whole-match test of a notes file against a pattern in which "TS" stands for a timestamp
bool matchesRecord(const QByteArray &bytes, QString pattern)
{
    // Every "TS" is replaced, so a pattern must not hold those two capitals anywhere else; the
    // texts typed by these tests never do.
    pattern.replace(QStringLiteral("TS"), timestampPattern);
    // The anchored pattern must cover the whole decoded file, so any stray byte before or after
    // the expected records makes the match fail.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(QString::fromUtf8(bytes)).hasMatch();
}

// What a text dialog that came back shows: whether any of its text is selected, whether the cursor stands at
// its end, and its text once BackSpace is pressed there. The character taken back is typed again.
struct BroughtBack
{
    // Starts true, so a dialog with no plain text field reports a selection and fails the checks
    // that expect none.
    bool selected = true;
    // Starts false for the same reason: a field that was never found cannot pass an atEnd check.
    bool atEnd = false;
    QString afterBackspace;
};

// Backspace removes the character before the cursor when nothing is selected, so afterBackspace
// equals the text minus its last character only when the cursor stood at the end. For "a
// thought\nworth keeping" that gives "a thought\nworth keepin".
BroughtBack pressBackspace(QWidget *dialog)
{
    BroughtBack seen;
    auto *edit = dialog->findChild<QPlainTextEdit *>();
    if (!edit)
        return seen;
    seen.selected = edit->textCursor().hasSelection();
    seen.atEnd = edit->textCursor().atEnd();
    const QString text = edit->toPlainText();
    QTest::keyClick(edit, Qt::Key_Backspace);
    seen.afterBackspace = edit->toPlainText();
    // Types the removed character back, so that a dialog accepted afterwards sends exactly the
    // text it came back with; an empty text lost nothing and needs no retyping.
    if (!text.isEmpty())
        QTest::keyClicks(edit, text.right(1));
    return seen;
}

} // namespace

// Each slot that has a _data twin runs once for every row that twin adds, and init runs before
// each of those runs.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void refusesWithoutDocumentOrText_data();
    void refusesWithoutDocumentOrText();
    void passageRectangleInPagePoints_data();
    void passageRectangleInPagePoints();
    void passageKeepsItsText();
    void firstNoteCreatesTheFile_data();
    void firstNoteCreatesTheFile();
    void commentDialogAndRecord();
    void commentOutcomes_data();
    void commentOutcomes();
    void pageNoteOutcomes_data();
    void pageNoteOutcomes();
    void missingFolderWarns();
    void failedWriteLeavesTheFile_data();
    void failedWriteLeavesTheFile();
    void failedWriteBringsTheTextBack_data();
    void failedWriteBringsTheTextBack();
    void headerShapedLineIsRefused_data();
    void headerShapedLineIsRefused();
    void uncheckedTextIsRefused_data();
    void uncheckedTextIsRefused();

    void menuWithoutSelection();
    void menuEntries_data();
    void menuEntries();
    void menuEntriesUseTheCapturedText_data();
    void menuEntriesUseTheCapturedText();
    void shortcutsNeedAValidRectangle_data();
    void shortcutsNeedAValidRectangle();
    void passageShortcutSavesTheSelection();
    void pageNoteShortcut();

private:
    // Lives as long as the test object, so the books of earlier tests stay on disk next to the
    // current one.
    QTemporaryDir dir;
    QString book;
    QString notesPath;

    void openWithNotes(MainWindow &window, int page = 0);
    bool selectByMouse(MainWindow &window);
};

void TestWindow::init()
{
    // Removes the saved settings file before each test, so a zoom or notes folder set by an
    // earlier test is not carried into this one.
    QFile::remove(AppSettings::filePath());
    // The counter names the books book1.pdf, book2.pdf and so on, because the shared directory is
    // never emptied and a notes file left beside an earlier book must not count as this test's
    // file.
    static int run = 0;
    PdfBuilder pdf;
    for (int p = 0; p < 3; ++p)
        // the spaces around the first line make any trimming of a selection show
        pdf.addTextPage({QStringLiteral("   The quick brown fox jumps over the lazy dog   "),
            QStringLiteral("Page %1").arg(p + 1)});
    // Each of the three pages has the padded line first and "Page N" second, so tests can tell the
    // pages apart by the text of the second line.
    book = dir.filePath(QStringLiteral("book%1.pdf").arg(++run));
    QVERIFY(pdf.write(book));
    // An empty folder argument gives the path beside the book, the place the first note goes when
    // no notes folder is set.
    notesPath = notesFilePathForWriting(book, QString());
}

// Opens the book with one note in its file and clicks that note, so that a later refresh shows as
// the clicked note being forgotten.
void TestWindow::openWithNotes(MainWindow &window, int page)
{
    // Puts one page note for page 3 in the file before the book opens, so the list starts with
    // exactly one entry.
    QVERIFY(writeBytes(notesPath, pageNoteRecord(3, stamp, QStringLiteral("existing")).toUtf8()));
    window.openDocument(book, page);
    QCOMPARE(window.notesList->count(), 1);
    window.notesList->setCurrentRow(0);
    // The clicked item, a valid rectangle and an enabled Copy stand in for a user's selection;
    // after a save, a null selectedNoteItem shows that the list was rebuilt, and at the default
    // zoom the rectangle is written as [100,50,60,20].
    window.selectedNoteItem = window.notesList->item(0);
    window.selectionRect = QRect(100, 50, 60, 20);
    window.copyAction->setEnabled(true);
}

// Drags across the first line of text as a user would; true when the window kept the selection.
bool TestWindow::selectByMouse(MainWindow &window)
{
    QWidget *label = window.currentView()->widget();
    // The press and release happen on the view's inner widget, at a height within the first text
    // line; the two moves in between make the pointer travel across the text as a real drag would.
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(75, 68));
    QTest::mouseMove(label, QPoint(120, 68));
    QTest::mouseMove(label, QPoint(160, 68));
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(160, 68));
    // Both must hold: the view has to report highlighted text and the window has to keep a
    // rectangle for it.
    return window.currentView()->hasSelection() && window.selectionRect.isValid();
}

void TestWindow::refusesWithoutDocumentOrText_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    // The first three rows have no open document; the last three open the book but give text that
    // is empty or only whitespace.
    QTest::newRow("passage, no document") << false << "passage"
                                          << "text";
    QTest::newRow("comment, no document") << false << "comment"
                                          << "text";
    QTest::newRow("page note, no document") << false << "page note" << QString();
    QTest::newRow("blank passage") << true << "passage"
                                   << " \n\t ";
    QTest::newRow("blank comment") << true << "comment"
                                   << "  ";
    QTest::newRow("empty passage") << true << "passage" << QString();
}

void TestWindow::refusesWithoutDocumentOrText()
{
    QFETCH(bool, open);
    QFETCH(QString, command);
    QFETCH(QString, text);
    MainWindow window;
    if (open)
        window.openDocument(book, 0);
    // Set beforehand, so a refusal that still cleared the selection would show in the last check.
    window.selectionRect = QRect(10, 10, 20, 20);
    ModalAnswerer answerer;
    if (command == QLatin1String("passage"))
        window.savePassage(text);
    else if (command == QLatin1String("comment"))
        window.saveComment(text);
    else
        window.savePageNote();
    // A refusal opens nothing at all: no comment dialog, no page note dialog and no error box.
    QCOMPARE(answerer.seen(), 0);
    QVERIFY(!QFile::exists(notesPath));
    QCOMPARE(window.selectionRect, QRect(10, 10, 20, 20));
}

void TestWindow::passageRectangleInPagePoints_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QRect>("selection");
    QTest::addColumn<QString>("written");
    // The window divides the view rectangle by the zoom: 100/1.1 = 90.9091, 11/1.1 = 10, 55/1.1 =
    // 50 and 22/1.1 = 20; at zoom 3, 1/3 gives 0.333333 and 4/3 gives 1.33333, each written with
    // six significant digits.
    QTest::newRow("zoom 1.1") << 1.1 << QRect(100, 11, 55, 22) << "[90.9091,10,50,20]";
    QTest::newRow("zoom 1.1 from the edge") << 1.1 << QRect(0, 0, 11, 11) << "[0,0,10,10]";
    QTest::newRow("zoom 1") << 1.0 << QRect(72, 60, 120, 15) << "[72,60,120,15]";
    QTest::newRow("zoom 3") << 3.0 << QRect(1, 2, 3, 4) << "[0.333333,0.666667,1,1.33333]";
}

void TestWindow::passageRectangleInPagePoints()
{
    QFETCH(double, zoom);
    QFETCH(QRect, selection);
    QFETCH(QString, written);
    MainWindow window;
    // The zoom is set before the book opens, so the page is shown at that zoom when the rectangle
    // is taken.
    window.settings.zoomFactor = zoom;
    window.openDocument(book, 1);
    window.selectionRect = selection;
    window.savePassage(QStringLiteral("quick"));
    const QByteArray bytes = readBytes(notesPath);
    QVERIFY2(
        matchesRecord(bytes,
            QStringLiteral("\n\nPage 2 \\(TS\\) ") + QRegularExpression::escape(written) + QStringLiteral("\nquick")),
        bytes.constData());
}

void TestWindow::passageKeepsItsText()
{
    MainWindow window;
    openWithNotes(window);
    // Leading spaces, a trailing space and a final newline must all reach the file, since a
    // passage is written as it was selected, untrimmed.
    const QString text = QStringLiteral("  leading spaces\nand a second line \n");
    window.savePassage(text);
    const QByteArray bytes = readBytes(notesPath);
    QVERIFY(bytes.endsWith(") [100,50,60,20]\n" + text.toUtf8()));
    // after the write: the selection is cleared and the list shows the new note
    QVERIFY(window.selectionRect.isNull());
    QVERIFY(!window.copyAction->isEnabled());
    QVERIFY(window.selectedNoteItem == nullptr);
    QCOMPARE(window.notesList->count(), 2);
    // The new note is listed after the existing one and labelled with its kind and its one-based
    // page.
    QCOMPARE(window.notesList->item(1)->text(), QStringLiteral("Passage (Page 1)"));
}

void TestWindow::firstNoteCreatesTheFile_data()
{
    QTest::addColumn<bool>("folderSet");
    QTest::newRow("beside the book") << false;
    QTest::newRow("in the notes folder") << true;
}

void TestWindow::firstNoteCreatesTheFile()
{
    QFETCH(bool, folderSet);
    QTemporaryDir folder;
    MainWindow window;
    if (folderSet)
        window.settings.notesDirectory = folder.path();
    window.openDocument(book, 0);
    // Copy is not the only thing that depends on a file: the notes action stays off while the book
    // has no notes file.
    QVERIFY(!window.notesAction->isEnabled());
    window.selectionRect = QRect(1, 2, 3, 4);
    window.savePassage(QStringLiteral("first"));

    // With a folder set, the note goes only to the folder's file and no file appears beside the
    // book.
    const QString expected = folderSet ? notesFilePathForWriting(book, folder.path()) : notesPath;
    QVERIFY(QFile::exists(expected));
    QCOMPARE(QFile::exists(notesPath), !folderSet);
    QVERIFY(matchesRecord(readBytes(expected), QStringLiteral("\n\nPage 1 \\(TS\\) \\[1,2,3,4\\]\nfirst")));
    QCOMPARE(window.notesList->count(), 1);
    QVERIFY(window.notesAction->isEnabled());
    // The first note enables the notes action but does not open the dock.
    QVERIFY(window.notesDock->isHidden());
}

void TestWindow::commentDialogAndRecord()
{
    MainWindow window;
    window.openDocument(book, 2);
    window.selectionRect = QRect(20, 30, 40, 50);
    ModalAnswerer answerer;
    QSize minimum, size;
    bool plain = false, grip = false;
    QWidget *parent = nullptr;
    // Reads the dialog's state while it is open, before typing a text wrapped in newlines and
    // spaces.
    answerer.then([&](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        parent = dialog->parentWidget();
        minimum = dialog->minimumSize();
        size = dialog->size();
        plain = dialog->testOption(QInputDialog::UsePlainTextEditForTextInput);
        grip = dialog->isSizeGripEnabled();
        QVERIFY(dialog->textValue().isEmpty());
        ModalAnswerer::typeText(QStringLiteral("\n  my remark \n"))(w);
    });
    window.saveComment(QStringLiteral(" the passage "));
    QCOMPARE(answerer.titles, QStringList {QStringLiteral("Add Comment")});
    QCOMPARE(answerer.texts, QStringList {QStringLiteral("Enter your note:")});
    QCOMPARE(minimum, QSize(500, 300));
    QCOMPARE(size, QSize(650, 420));
    QVERIFY(plain);
    QVERIFY(grip);
    QVERIFY(parent == &window);
    // The passage keeps its surrounding spaces, while the comment is trimmed to "my remark" and
    // follows a blank line and "COMMENT: ".
    QVERIFY(matchesRecord(readBytes(notesPath),
        QStringLiteral("\n\nPage 3 \\(TS\\) \\[20,30,40,50\\]\n the passage \n\nCOMMENT: my remark")));
    QVERIFY(window.selectionRect.isNull());
    QCOMPARE(window.notesList->count(), 1);
    QCOMPARE(window.notesList->item(0)->text(), QStringLiteral("Comment (Page 3)"));
}

void TestWindow::commentOutcomes_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refreshed");
    // Cancelling rebuilds the list, so the clicked note is forgotten; a blank comment is accepted
    // but writes nothing and leaves the list as it was, so the clicked note stays.
    QTest::newRow("cancelled") << false << QString() << true;
    QTest::newRow("blank comment") << true << " \n \n " << false;
}

void TestWindow::commentOutcomes()
{
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QFETCH(bool, refreshed);
    MainWindow window;
    openWithNotes(window);
    const QByteArray before = readBytes(notesPath);
    ModalAnswerer answerer;
    answerer.then(accept ? ModalAnswerer::typeText(typed) : ModalAnswerer::reject());
    window.saveComment(QStringLiteral("selected"));
    QCOMPARE(answerer.seen(), 1);
    QCOMPARE(readBytes(notesPath), before);
    // Both outcomes clear the selection and disable Copy, even though nothing was written.
    QVERIFY(window.selectionRect.isNull());
    QVERIFY(!window.copyAction->isEnabled());
    QCOMPARE(window.selectedNoteItem == nullptr, refreshed);
}

void TestWindow::pageNoteOutcomes_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refreshed");
    QTest::addColumn<QString>("appended");
    // An empty appended pattern only matches when not one byte was added to the file.
    QTest::newRow("cancelled") << false << QString() << true << QString();
    QTest::newRow("blank") << true << "  \n\n  " << false << QString();
    // Blank lines and spaces around the note are trimmed, while the newline between its two lines
    // is kept.
    QTest::newRow("trimmed") << true << "\n\n  my note\nsecond line  \n\n"
                             << true << "\n\nPage 1 NOTE \\(TS\\)\nmy note\nsecond line";
}

void TestWindow::pageNoteOutcomes()
{
    QFETCH(bool, accept);
    QFETCH(QString, typed);
    QFETCH(bool, refreshed);
    QFETCH(QString, appended);
    MainWindow window;
    openWithNotes(window);
    const QByteArray before = readBytes(notesPath);
    ModalAnswerer answerer;
    answerer.then(accept ? ModalAnswerer::typeText(typed) : ModalAnswerer::reject());
    window.savePageNote();
    QCOMPARE(answerer.titles, QStringList {QStringLiteral("Add Page Note")});
    QCOMPARE(answerer.texts, QStringList {QStringLiteral("Enter your note for this page:")});
    const QByteArray after = readBytes(notesPath);
    // Existing records must stay byte for byte; only what follows them is matched.
    QVERIFY(after.startsWith(before));
    QVERIFY2(matchesRecord(after.mid(before.size()), appended), after.constData());
    // a page note never touches the selection
    QCOMPARE(window.selectionRect, QRect(100, 50, 60, 20));
    QVERIFY(window.copyAction->isEnabled());
    QCOMPARE(window.selectedNoteItem == nullptr, refreshed);
}

void TestWindow::missingFolderWarns()
{
    MainWindow window;
    // Two levels below the temporary directory, neither of which exists, so the file cannot be
    // opened for writing.
    window.settings.notesDirectory = dir.filePath(QStringLiteral("no/such/folder"));
    window.openDocument(book, 0);
    window.selectionRect = QRect(1, 2, 3, 4);
    window.copyAction->setEnabled(true);
    ModalAnswerer answerer;
    answerer.then(ModalAnswerer::standardButton(QMessageBox::Ok));
    window.savePassage(QStringLiteral("text"));
    QCOMPARE(answerer.titles, QStringList {QStringLiteral("Error")});
    QCOMPARE(answerer.texts, QStringList {QStringLiteral("Could not write to notes file.")});
    QCOMPARE(window.selectionRect, QRect(1, 2, 3, 4));
    QVERIFY(window.copyAction->isEnabled());
    // There is no fallback to the book's folder: no file appears in either place.
    QVERIFY(!QFile::exists(notesFilePathForWriting(book, window.settings.notesDirectory)));
    QVERIFY(!QFile::exists(notesPath));
}

void TestWindow::failedWriteLeavesTheFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("passage") << "passage";
    QTest::newRow("comment") << "comment";
    QTest::newRow("page note") << "page note";
}

void TestWindow::failedWriteLeavesTheFile()
{
    QFETCH(QString, command);
    MainWindow window;
    openWithNotes(window);
    const QByteArray before = readBytes(notesPath);
    // A record of 3000 characters cannot fit under a limit only 20 bytes above the file's current
    // size.
    const QString longText(3000, QLatin1Char('q'));

    ModalAnswerer answerer;
    // A passage opens no dialog, so only a comment or a page note needs the text typed in; the Ok
    // handler then closes the error box.
    if (command != QLatin1String("passage"))
        answerer.then(ModalAnswerer::typeText(longText));
    answerer.then(ModalAnswerer::standardButton(QMessageBox::Ok));
    {
        // the disk fills up part-way through the record
        WriteLimit limit(before.size() + 20);
        // The test stops here if the limit could not be put in place.
        QVERIFY(limit.isActive());
        if (command == QLatin1String("passage"))
            window.savePassage(longText);
        else if (command == QLatin1String("comment"))
            window.saveComment(longText);
        else
            window.savePageNote();
    }
    // a comment or a page note then comes back in its dialog, which the answerer closes
    const qsizetype error = answerer.titles.indexOf(QStringLiteral("Error"));
    QVERIFY(error >= 0);
    QCOMPARE(answerer.texts.at(error), QStringLiteral("Could not write to notes file."));
    // The failed write leaves the old file exactly as it was, with no part of the new record.
    QCOMPARE(readBytes(notesPath), before);
    QCOMPARE(window.selectionRect, QRect(100, 50, 60, 20));
    QVERIFY(window.copyAction->isEnabled());
    // not refreshed as if saved
    QVERIFY(window.selectedNoteItem == window.notesList->item(0));
}

void TestWindow::failedWriteBringsTheTextBack_data()
{
    QTest::addColumn<bool>("comment");
    // the folder is made while the warning shows, and the text is sent again
    QTest::addColumn<bool>("retried");
    QTest::newRow("comment, given up") << true << false;
    QTest::newRow("comment, tried again") << true << true;
    QTest::newRow("page note, given up") << false << false;
    QTest::newRow("page note, tried again") << false << true;
}

void TestWindow::failedWriteBringsTheTextBack()
{
    QFETCH(bool, comment);
    QFETCH(bool, retried);
    // The "removed" folder inside this directory is never made unless a row retries, so the first
    // write always fails.
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("removed"));
    MainWindow window;
    window.settings.notesDirectory = folder;
    window.openDocument(book, 0);
    window.selectionRect = QRect(10, 20, 30, 40);
    window.copyAction->setEnabled(true);
    const QString typed = QStringLiteral("  a thought\nworth keeping\n");
    const QString title = comment ? QStringLiteral("Add Comment") : QStringLiteral("Add Page Note");

    QString shownAgain;
    BroughtBack back;
    ModalAnswerer answerer;
    // Three widgets follow in order: the dialog where the text is typed, the error box, and the
    // same dialog opened again with the text.
    answerer.then(ModalAnswerer::typeText(typed))
        .then([&](QWidget *w) {
            if (retried)
                QDir().mkpath(folder);
            ModalAnswerer::standardButton(QMessageBox::Ok)(w);
        })
        .then([&](QWidget *w) {
            shownAgain = qobject_cast<QInputDialog *>(w)->textValue();
            back = pressBackspace(w);
            if (retried)
                qobject_cast<QDialog *>(w)->accept();
            else
                qobject_cast<QDialog *>(w)->reject();
        });
    if (comment)
        window.saveComment(QStringLiteral("the passage"));
    else
        window.savePageNote();

    QCOMPARE(answerer.titles, (QStringList {title, QStringLiteral("Error"), title}));
    QCOMPARE(answerer.texts.at(1), QStringLiteral("Could not write to notes file."));
    // The dialog comes back with the trimmed text, so the surrounding spaces and the final newline
    // are gone.
    QCOMPARE(shownAgain, typed.trimmed());
    // to be typed on where it ends, not replaced by the first key
    QVERIFY(!back.selected);
    QVERIFY(back.atEnd);
    QCOMPARE(back.afterBackspace, typed.trimmed().chopped(1));
    const QString path = notesFilePathForWriting(book, folder);
    if (!retried) {
        // given up as the failed write left it: the selection stays for another try
        QVERIFY(!QFile::exists(path));
        QCOMPARE(window.selectionRect, QRect(10, 20, 30, 40));
        QVERIFY(window.copyAction->isEnabled());
        return;
    }
    const QList<Note> notes = parseNotesFile(path);
    QCOMPARE(notes.size(), 1);
    // A comment's text lands in the note's comment, a page note's in its text; in both it is the
    // trimmed form.
    QCOMPARE(comment ? notes.at(0).comment : notes.at(0).text, typed.trimmed());
    QCOMPARE(window.notesList->count(), 1);
    // Once the retry succeeds, a comment clears the selection, while a page note leaves it as it
    // was.
    QCOMPARE(window.selectionRect.isNull(), comment);
}

void TestWindow::headerShapedLineIsRefused_data()
{
    QTest::addColumn<bool>("comment");
    QTest::addColumn<QString>("typed");
    // the warning's text; none for a text that is written as it is
    QTest::addColumn<QString>("warning");
    // sent when the dialog comes back; none to give up
    QTest::addColumn<QString>("changed");

    // A line after an empty line that starts "Page", a number and an optional "NOTE", and ends on
    // a parenthesis, is shaped like the first line of a record and is refused; the last four rows
    // break one of these conditions and are written.
    const QString questions = QStringLiteral("Questions:\n\nPage 5 (the proof)\nwhy 3 colours?");
    QTest::newRow("page note, given up") << false << questions << headerLineWarning("Page 5 (the proof)") << QString();
    QTest::newRow("page note, changed") << false << questions << headerLineWarning("Page 5 (the proof)")
                                        << "Questions:\nPage 5 (the proof)\nwhy 3 colours?";
    const QString compare = QStringLiteral("compare with\n\nPage 12 (table 3)\nrow 4");
    QTest::newRow("comment, given up") << true << compare << headerLineWarning("Page 12 (table 3)") << QString();
    QTest::newRow("comment, changed") << true << compare << headerLineWarning("Page 12 (table 3)")
                                      << "compare with\n\nPage 12, table 3\nrow 4";
    // Trimming removes the two final newlines, so the refused line ends the text.
    QTest::newRow("page note ending on the line") << false << "see\n\nPage 9 NOTE (later)\n\n"
                                                  << headerLineWarning("Page 9 NOTE (later)") << QString();
    // named as typed, the markup shown as its characters
    const QString markup = QStringLiteral("Page 5 (<b>bold</b> <font color=red>red</font>)");
    QTest::newRow("page note, a line of markup")
        << false << "Questions:\n\n" + markup + "\nwhy" << headerLineWarning(markup) << QString();
    // a line pasted whole: its start names it
    QTest::newRow("comment, a line of 100,000 characters")
        << true << "see\n\nPage 5 (" + QString(100'000, QLatin1Char('x')) + ")"
        << headerLineWarning("Page 5 (" + QString(72, QLatin1Char('x')) + QChar(0x2026)) << QString();

    // lines that begin with "Page" but cannot start a note
    QTest::newRow("page note, no empty line before it")
        << false << "Questions:\nPage 5 (the proof)\nwhy 3 colours?" << QString() << QString();
    QTest::newRow("page note, its first line") << false << "Page 5 (the proof)\nwhy" << QString() << QString();
    QTest::newRow("comment, words after the parenthesis")
        << true << "compare with\n\nPage 12 (table 3) row 4" << QString() << QString();
    QTest::newRow("comment, no parenthesis") << true << "compare with\n\nPage 12\nrow 4" << QString() << QString();
}

void TestWindow::headerShapedLineIsRefused()
{
    QFETCH(bool, comment);
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QFETCH(QString, changed);
    MainWindow window;
    window.openDocument(book, 0);
    window.selectionRect = QRect(10, 20, 30, 40);
    window.copyAction->setEnabled(true);
    const QString title = comment ? QStringLiteral("Add Comment") : QStringLiteral("Add Page Note");

    QString shownAgain;
    // Starts as AutoText, so an error box that never opened fails the check for plain text.
    Qt::TextFormat format = Qt::AutoText;
    BroughtBack back;
    ModalAnswerer answerer;
    answerer.then(ModalAnswerer::typeText(typed));
    if (!warning.isEmpty()) {
        answerer
            .then([&](QWidget *w) {
                // Plain text makes the warning show the markup row's tags as characters instead of
                // rendering them.
                format = qobject_cast<QMessageBox *>(w)->textFormat();
                ModalAnswerer::standardButton(QMessageBox::Ok)(w);
            })
            .then([&](QWidget *w) {
                auto *dialog = qobject_cast<QInputDialog *>(w);
                shownAgain = dialog->textValue();
                back = pressBackspace(w);
                if (changed.isEmpty()) {
                    dialog->reject();
                    return;
                }
                // Replaces the whole text sent back, so the BackSpace test above has no effect on
                // what is written.
                dialog->setTextValue(changed);
                dialog->accept();
            });
    }
    if (comment)
        window.saveComment(QStringLiteral("the passage"));
    else
        window.savePageNote();

    // An empty warning means the text is accepted at once, so only the first dialog opens.
    if (warning.isEmpty()) {
        // written as typed, and read back as that one note
        QCOMPARE(answerer.titles, QStringList {title});
        const QList<Note> notes = parseNotesFile(notesPath);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(comment ? notes.at(0).comment : notes.at(0).text, typed.trimmed());
        QCOMPARE(window.notesList->count(), 1);
        return;
    }
    QCOMPARE(answerer.titles, (QStringList {title, QStringLiteral("Error"), title}));
    QCOMPARE(answerer.texts.at(1), warning);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shownAgain, typed.trimmed());
    // to be typed on where it ends, not replaced by the first key
    QVERIFY(!back.selected);
    QVERIFY(back.atEnd);
    QCOMPARE(back.afterBackspace, typed.trimmed().chopped(1));
    if (changed.isEmpty()) {
        QVERIFY(!QFile::exists(notesPath));
        QCOMPARE(window.selectionRect, QRect(10, 20, 30, 40));
        QVERIFY(window.copyAction->isEnabled());
        return;
    }
    const QList<Note> notes = parseNotesFile(notesPath);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(comment ? notes.at(0).comment : notes.at(0).text, changed);
    QCOMPARE(window.notesList->count(), 1);
}

void TestWindow::uncheckedTextIsRefused_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("typed");
    QTest::newRow("page note, a header begun and closed by millions of parentheses")
        << int(NoteType::PageNote) << "a\n\nPage 5 (" + QString(5'000'000, QLatin1Char(')'));
    QTest::newRow("comment, a header begun and never closed")
        << int(NoteType::Comment) << "a\n\nPage 5 (" + QString(10'000'000, QLatin1Char('x'));
}

// Lines so long that the check gives up on them. The text goes to the check without a dialog, whose field
// takes many seconds to lay out such a line; a refused text comes back in its dialog as above.
void TestWindow::uncheckedTextIsRefused()
{
    QFETCH(int, type);
    QFETCH(QString, typed);
    MainWindow window;
    Qt::TextFormat format = Qt::AutoText;
    ModalAnswerer answerer;
    answerer.then([&](QWidget *w) {
        format = qobject_cast<QMessageBox *>(w)->textFormat();
        ModalAnswerer::standardButton(QMessageBox::Ok)(w);
    });
    // Calls the check directly with the note kind as an int; it refuses the text and shows one
    // plain-text error box with uncheckedTextWarning.
    QVERIFY(!window.acceptsNoteText(typed, type));
    QCOMPARE(answerer.titles, QStringList {QStringLiteral("Error")});
    QCOMPARE(answerer.texts, QStringList {uncheckedTextWarning});
    QCOMPARE(format, Qt::PlainText);
}

void TestWindow::menuWithoutSelection()
{
    MainWindow window;
    openWithNotes(window);
    const QByteArray before = readBytes(notesPath);
    ModalAnswerer answerer;
    // The view has no highlighted text, so the menu offers only the page note entry, which opens
    // the page note dialog.
    answerer.then(ModalAnswerer::chooseEntry(QStringLiteral("Save Page Note - ctrl + k")))
        .then(ModalAnswerer::typeText(QStringLiteral("from the menu")));
    window.showPageContextMenu(QPoint(30, 30));
    QCOMPARE(answerer.menuEntries, QStringList {QStringLiteral("Save Page Note - ctrl + k")});
    // The menu is recorded under the title "menu", ahead of the dialog it opened.
    QCOMPARE(answerer.titles, (QStringList {QStringLiteral("menu"), QStringLiteral("Add Page Note")}));
    QVERIFY(matchesRecord(
        readBytes(notesPath).mid(before.size()), QStringLiteral("\n\nPage 1 NOTE \\(TS\\)\nfrom the menu")));

    // no tab, no menu
    window.closeCurrentTab();
    ModalAnswerer none;
    window.showPageContextMenu(QPoint(30, 30));
    QCOMPARE(none.seen(), 0);
}

void TestWindow::menuEntries_data()
{
    // a null rectangle and an empty range leave the kept selection of the drag as it is
    QTest::addColumn<QRect>("kept");
    QTest::addColumn<QList<int>>("keptRange");
    QTest::addColumn<QStringList>("entries");
    const QStringList all {QStringLiteral("Copy - ctrl + c"), QStringLiteral("Save Passage - ctrl + h"),
        QStringLiteral("Save Comment - ctrl + j"), QStringLiteral("-"), QStringLiteral("Save Page Note - ctrl + k")};
    QTest::newRow("selection") << QRect() << QList<int>() << all;
    // the menu asks the view, not the validity of the kept rectangle
    QTest::newRow("zero-width kept rectangle over text") << QRect(75, 60, 0, 30) << QList<int>() << all;
    // the three spaces that open the first line
    QTest::newRow("kept selection of blank characters")
        << QRect(72, 60, 10, 14) << QList<int> {0, 2} << QStringList {QStringLiteral("Save Page Note - ctrl + k")};
}

void TestWindow::menuEntries()
{
    QFETCH(QRect, kept);
    QFETCH(QList<int>, keptRange);
    QFETCH(QStringList, entries);
    MainWindow window;
    // laid out, so that the view does not sit at the window's corner
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openDocument(book, 0);
    QVERIFY2(selectByMouse(window), "a drag over the first line selected no text");
    if (!kept.isNull())
        window.selectionRect = kept;
    if (!keptRange.isEmpty()) {
        // Indices 0 to 2 are the three spaces that open the first line.
        window.selectionFirst = keptRange.at(0);
        window.selectionLast = keptRange.at(1);
    }

    const QPoint pos(100, 68);
    QPoint shownAt;
    QWidget *parent = nullptr;
    bool preselected = true;
    ModalAnswerer answerer;
    answerer.then([&](QWidget *w) {
        auto *menu = qobject_cast<QMenu *>(w);
        shownAt = menu->pos();
        parent = menu->parentWidget();
        preselected = menu->activeAction() != nullptr;
        // Closed without choosing an entry, so nothing is saved and no notes file appears.
        menu->close();
    });
    window.showPageContextMenu(pos);
    QCOMPARE(answerer.menuEntries, entries);
    // The position is given in view coordinates and the menu appears at the same point mapped to
    // the screen.
    QCOMPARE(shownAt, window.currentView()->mapToGlobal(pos));
    QVERIFY(parent == &window);
    QVERIFY(!preselected);
    QVERIFY(!QFile::exists(notesPath));
}

void TestWindow::menuEntriesUseTheCapturedText_data()
{
    QTest::addColumn<QString>("entry");
    // the comment typed into the dialog; null cancels it
    QTest::addColumn<QString>("comment");
    QTest::addColumn<bool>("written");
    QTest::newRow("copy") << "Copy - ctrl + c" << QString() << false;
    QTest::newRow("save passage") << "Save Passage - ctrl + h" << QString() << true;
    QTest::newRow("save comment") << "Save Comment - ctrl + j"
                                  << "my remark" << true;
    QTest::newRow("save comment, cancelled") << "Save Comment - ctrl + j" << QString() << false;
}

void TestWindow::menuEntriesUseTheCapturedText()
{
    QFETCH(QString, entry);
    QFETCH(QString, comment);
    QFETCH(bool, written);
    MainWindow window;
    window.openDocument(book, 0);
    QVERIFY2(selectByMouse(window), "a drag over the first line selected no text");
    // what the drag highlights, from the line's opening spaces into "brown"
    const QString captured = QStringLiteral("   The quick brow");
    // while the menu is open the kept selection moves to the second line, "Page 1"
    const QRect moved(72, 80, 40, 14);
    ModalAnswerer answerer;
    answerer.then([&](QWidget *w) {
        // Moves the kept selection while the menu is open, before an entry is chosen; the first
        // line holds 49 characters, so index 49 starts the text that follows it.
        window.selectionRect = moved;
        window.selectionFirst = 49;
        window.selectionLast = 54;
        ModalAnswerer::chooseEntry(entry)(w);
    });
    if (!comment.isNull())
        answerer.then(ModalAnswerer::typeText(comment));
    // Known text on the clipboard beforehand, so only the Copy entry can change it.
    QGuiApplication::clipboard()->setText(QStringLiteral("old"));
    window.showPageContextMenu(QPoint(100, 68));

    const bool copy = entry.startsWith(QLatin1String("Copy"));
    // Copy and Save Passage open only the menu; both comment rows expect the comment dialog as a
    // second widget.
    QCOMPARE(answerer.seen(), copy || entry.contains(QLatin1String("Passage")) ? 1 : 2);
    QCOMPARE(QGuiApplication::clipboard()->text(), copy ? captured : QStringLiteral("old"));
    QCOMPARE(QFile::exists(notesPath), written);
    if (written) {
        // the rectangle is read when the record is written, the text when the menu was built
        QString record
            = QStringLiteral("\n\nPage 1 \\(TS\\) \\[72,80,40,14\\]\n") + QRegularExpression::escape(captured);
        if (!comment.isNull())
            record += QStringLiteral("\n\nCOMMENT: ") + QRegularExpression::escape(comment);
        QVERIFY2(matchesRecord(readBytes(notesPath), record), readBytes(notesPath).constData());
    }
}

void TestWindow::shortcutsNeedAValidRectangle_data()
{
    QTest::addColumn<QRect>("kept");
    QTest::addColumn<bool>("comment");
    QTest::newRow("passage, no rectangle") << QRect() << false;
    // A rectangle with zero width or zero height is not valid, so the shortcut does nothing even
    // on a page with text.
    QTest::newRow("passage, zero width") << QRect(75, 60, 0, 14) << false;
    QTest::newRow("comment, zero width") << QRect(75, 60, 0, 14) << true;
    QTest::newRow("comment, zero height") << QRect(75, 60, 80, 0) << true;
}

void TestWindow::shortcutsNeedAValidRectangle()
{
    QFETCH(QRect, kept);
    QFETCH(bool, comment);
    MainWindow window;
    window.openDocument(book, 0);
    window.selectionRect = kept;
    ModalAnswerer answerer;
    if (comment)
        window.onSaveCommentShortcut();
    else
        window.onSavePassageShortcut();
    // Nothing opens and nothing is written, not even the comment dialog.
    QCOMPARE(answerer.seen(), 0);
    QVERIFY(!QFile::exists(notesPath));
}

void TestWindow::passageShortcutSavesTheSelection()
{
    MainWindow window;
    window.show();
    // The window has to be active for the Ctrl+H key press to reach its shortcut.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.openDocument(book, 0);
    QVERIFY2(selectByMouse(window), "a drag over the first line selected no text");
    const QRect kept = window.selectionRect;
    QTest::keyClick(window.windowHandle(), Qt::Key_H, Qt::ControlModifier);
    // The text is written untrimmed, with the three opening spaces and the cut-off word.
    QVERIFY(readBytes(notesPath).endsWith("]\n   The quick brow"));
    QList<Note> notes = parseNotesFile(notesPath);
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.at(0).page, 1);
    // At the default zoom the stored rectangle equals the view rectangle, and the note's page
    // counts from one.
    QCOMPARE(notes.at(0).rect, QRectF(kept));
    QVERIFY(window.selectionRect.isNull());

    // the text is fetched when the key is pressed, from the page current then: the kept characters
    // that were "Page 1" are "Page 3" there
    window.selectionRect = QRect(72, 80, 40, 14);
    window.selectionFirst = 49;
    window.selectionLast = 54;
    // Moves to the third page with the same indices, so the text is taken from that page when the
    // key is pressed.
    window.currentDocument()->setCurrentPage(2);
    QTest::keyClick(window.windowHandle(), Qt::Key_H, Qt::ControlModifier);
    notes = parseNotesFile(notesPath);
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes.at(1).page, 3);
    // The same indices now yield the second line of page 3.
    QCOMPARE(notes.at(1).text, QStringLiteral("Page 3"));
}

void TestWindow::pageNoteShortcut()
{
    MainWindow window;
    {
        ModalAnswerer answerer;
        // With no document open the shortcut opens no dialog.
        window.onSavePageNoteShortcut();
        QCOMPARE(answerer.seen(), 0);
    }
    window.openDocument(book, 0);
    ModalAnswerer answerer;
    answerer.then(ModalAnswerer::typeText(QStringLiteral("by key")));
    window.onSavePageNoteShortcut();
    QCOMPARE(answerer.titles, QStringList {QStringLiteral("Add Page Note")});
    // The typed page note is the only record in the new file.
    QCOMPARE(parseNotesFile(notesPath).size(), 1);
}

// Creates the application the widgets need and runs every test slot; the moc file is included
// because the class is declared in this source file.
QTEST_MAIN(TestWindow)
#include "tst_notes_save.moc"
