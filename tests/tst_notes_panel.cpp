/*
 * Qt Test suite for the notes panel of MainWindow. It works against a real three-page PDF and a
 * notes file written next to it for each test. Each test writes records with the NotesStore
 * helpers, opens the book, then calls the window's slots directly (note click, save, delete, notes
 * folder) and checks the list, editor, dock, the painted page pixels and the exact bytes of the
 * file. ModalAnswerer stands in for the user at each message box or dialog: it records titles and
 * texts and answers in the order the answers were queued. WriteLimit makes writes fail as on a
 * full disk while it lives, and OrdinaryUser lets the folder-permission test run without root's
 * rights.
 */
#include "appsettings.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "mupdfdocument.h"
#include "notesfiles.h"
#include "notesstore.h"
#include "ordinaryuser.h"
#include "pdfbuilder.h"
#include "viewerwidget.h"
#include "writelimit.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <optional>

using namespace NotesStore;

namespace {

// Builds a book of `pages` pages with no text on them, so any unmarked spot renders white, which
// every pixel check relies on. Returns an empty string when writing fails, so callers can QVERIFY
// on it.
QString makeBook(const QTemporaryDir &dir, const QString &name, int pages)
{
    PdfBuilder pdf;
    for (int p = 0; p < pages; ++p)
        pdf.addTextPage({});
    const QString path = dir.filePath(name);
    return pdf.write(path) ? path : QString();
}

} // namespace

// The test object lives for the whole run, so its members outlast single tests. init() gives each
// test its own book and notes path inside the shared temporary folder.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void bookWithoutNotes();
    void listShowsEveryNote();
    void tooltips_data();
    void tooltips();
    void closingTheLastTab();
    void clickOnAnotherPage();
    void clickOnThisPageAndEditor();
    void clickOnAMissingPage();
    void markupCommentStaysPlain();
    void saveChanges_data();
    void saveChanges();
    void saveChangesOfAPassageDoesNothing();
    void deleteWithoutSelection();
    void deleteAnsweredNoAndYes();
    void deletionKeepsSearchHitsShownSince();
    void deleteTheLastNote();
    void deleteAfterTheFileChanged_data();
    void deleteAfterTheFileChanged();
    void editAfterTheFileChanged_data();
    void editAfterTheFileChanged();
    void failedChangeIsSaid_data();
    void failedChangeIsSaid();
    void headerShapedLineIsRefused_data();
    void headerShapedLineIsRefused();
    void changesInAFolderWithoutNewFiles();
    void notesDirectory();
    void notesDirectoryCancelled();
    void showNotesToggles();

private:
    // Holds every book made by init() for the whole run, and is removed with the test object.
    QTemporaryDir dir;
    QString book;
    // The path the program itself would write notes to for `book` when no custom folder is set.
    QString notesPath;
    // The parts last given to writeNotes, kept so a test can join, drop or replace parts to
    // rebuild the exact file it expects.
    QStringList records;

    // Joins with no separator because each record helper's output carries its own leading blank
    // lines, as the expected strings in saveChanges_data show.
    void writeNotes(const QStringList &parts)
    {
        records = parts;
        QVERIFY(writeBytes(notesPath, parts.join(QString()).toUtf8()));
    }
};

void TestWindow::init()
{
    // Starts each test from default settings, so no custom notes folder from an earlier test
    // applies. notesDirectoryCancelled also relies on the file being absent.
    QFile::remove(AppSettings::filePath());
    // The counter gives book1.pdf, book2.pdf and so on. Each test therefore gets a notes path no
    // earlier test has written, even though all books share one folder.
    static int run = 0;
    book = makeBook(dir, QStringLiteral("book%1.pdf").arg(++run), 3);
    QVERIFY(!book.isEmpty());
    // An empty folder argument means the default place beside the book.
    notesPath = notesFilePathForWriting(book, QString());
}

void TestWindow::bookWithoutNotes()
{
    MainWindow window;
    // With no notes file, nothing can be listed, so the notes action stays disabled.
    window.openDocument(book, 0);
    QVERIFY(!window.notesAction->isEnabled());
    QVERIFY(window.notesDock->isHidden());
    QCOMPARE(window.notesList->count(), 0);
}

void TestWindow::listShowsEveryNote()
{
    // One record of each kind, plus a hand-written page note whose page number has leading zeros
    // and does not fit an int.
    writeNotes({passageRecord(1, stamp, QRectF(1, 2, 3, 4), "p"), commentRecord(2, stamp, QRectF(1, 2, 3, 4), "c", "r"),
        pageNoteRecord(3, stamp, "n"), QStringLiteral("\n\nPage 0099999999999 NOTE (t)\nfar away")});
    MainWindow window;
    window.openDocument(book, 0);
    QVERIFY(window.notesAction->isEnabled());
    // the program never shows the dock on its own
    QVERIFY(window.notesDock->isHidden());
    // Items keep the order the records have in the file.
    QCOMPARE(window.notesList->count(), 4);
    QCOMPARE(window.notesList->item(0)->text(), QStringLiteral("Passage (Page 1)"));
    QCOMPARE(window.notesList->item(1)->text(), QStringLiteral("Comment (Page 2)"));
    QCOMPARE(window.notesList->item(2)->text(), QStringLiteral("Page Note (Page 3)"));
    // a number too large for an int is shown as written, not as 0
    QCOMPARE(window.notesList->item(3)->text(), QStringLiteral("Page Note (Page 99999999999)"));
    // Each item carries its parsed Note under Qt::UserRole. The type name check proves it is
    // stored as a Note and not converted to another variant type.
    const QVariant data = window.notesList->item(1)->data(Qt::UserRole);
    QCOMPARE(data.metaType().name(), "Note");
    QCOMPARE(data.value<Note>().comment, QStringLiteral("r"));
    // The editor and its save button appear only once a note that can be edited is clicked.
    QVERIFY(window.noteEditor->isHidden());
    QVERIFY(window.saveNoteButton->isHidden());
}

void TestWindow::tooltips_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("tooltip");
    // 150 'a' then 100 'b', 250 characters in all. The tooltip keeps the first 200, that is 150
    // 'a' and 50 'b', then "...".
    const QString longText = QString(150, QLatin1Char('a')) + QString(100, QLatin1Char('b'));
    // "..." is added even when nothing was cut, and a text of exactly 200 characters is shown
    // whole.
    QTest::newRow("short") << pageNoteRecord(1, stamp, "hi") << "hi...";
    QTest::newRow("exactly 200") << pageNoteRecord(1, stamp, QString(200, QLatin1Char('x')))
                                 << QString(200, QLatin1Char('x')) + "...";
    QTest::newRow("long") << pageNoteRecord(1, stamp, longText) << longText.left(200) + "...";
    // A comment's tooltip shows the passage it is attached to, not the remark.
    QTest::newRow("comment shows its passage")
        << commentRecord(1, stamp, QRectF(), "passage", "remark") << "passage...";
}

void TestWindow::tooltips()
{
    QFETCH(QString, record);
    QFETCH(QString, tooltip);
    writeNotes({record});
    MainWindow window;
    window.openDocument(book, 0);
    QCOMPARE(window.notesList->count(), 1);
    QCOMPARE(window.notesList->item(0)->toolTip(), tooltip);
}

void TestWindow::closingTheLastTab()
{
    writeNotes({pageNoteRecord(1, stamp, "n")});
    MainWindow window;
    window.openDocument(book, 0);
    window.notesDock->show();
    // Closing the only tab empties the list and disables the action, but leaves the dock shown as
    // the user had it.
    window.closeCurrentTab();
    QCOMPARE(window.notesList->count(), 0);
    QVERIFY(!window.notesAction->isEnabled());
    QVERIFY(!window.notesDock->isHidden());
}

// The colour of the page image under a point given in page points, as the user would see it.
static QColor pixelAt(ViewerWidget *view, const QPointF &point, double zoom)
{
    // Grabbing the widget the view shows gives what is painted on screen, highlights included.
    // Page points are scaled by the zoom to reach a pixel: the point (140,220) at zoom 1.5 is
    // pixel (210,330).
    QWidget *label = view->widget();
    const QImage image = label->grab().toImage();
    return image.pixelColor((point * zoom).toPoint());
}

void TestWindow::clickOnAnotherPage()
{
    const QRectF rect(100, 200, 80, 40);
    writeNotes({passageRecord(3, stamp, rect, "far away")});
    MainWindow window;
    // Set before opening so the page is rendered at 1.5, the same factor pixelAt is given below.
    window.settings.zoomFactor = 1.5;
    window.openDocument(book, 0);
    ViewerWidget *view = window.currentView();
    // The note is on page 3, so nothing is drawn at its spot on page 1 yet.
    QCOMPARE(pixelAt(view, rect.center(), 1.5), QColor(Qt::white));

    // Record pages count from 1 and currentPage() from 0, so page 3 shows up as 2.
    window.onNoteClicked(window.notesList->item(0));
    QCOMPARE(window.currentDocument()->currentPage(), 2);
    QVERIFY(window.selectedNoteItem == window.notesList->item(0));
    // The same view object is checked after the jump, so the view must repaint itself with the new
    // page and the highlight.
    const QColor marked = pixelAt(view, rect.center(), 1.5);
    QVERIFY2(marked != QColor(Qt::white), qPrintable(marked.name()));
    // outside the note's rectangle the page stays as it was
    QCOMPARE(pixelAt(view, rect.bottomRight() + QPointF(20, 20), 1.5), QColor(Qt::white));
    QVERIFY(window.noteEditor->isHidden());
    QVERIFY(window.saveNoteButton->isHidden());
}

void TestWindow::clickOnThisPageAndEditor()
{
    const QRectF first(50, 50, 30, 30);
    const QRectF second(300, 300, 30, 30);
    writeNotes({commentRecord(1, stamp, first, "passage one", "comment one"), passageRecord(1, stamp, second, "two"),
        pageNoteRecord(1, stamp, "page note")});
    MainWindow window;
    window.openDocument(book, 0);
    ViewerWidget *view = window.currentView();

    window.onNoteClicked(window.notesList->item(0));
    // The note is already on the shown page, so no page change happens.
    QCOMPARE(window.currentDocument()->currentPage(), 0);
    QVERIFY(pixelAt(view, first.center(), 1.0) != QColor(Qt::white));
    QVERIFY(!window.noteEditor->isHidden());
    QVERIFY(!window.saveNoteButton->isHidden());
    // For a comment, the editor holds the remark, not the passage.
    QCOMPARE(window.noteEditor->toPlainText(), QStringLiteral("comment one"));

    // the next click replaces the highlight and hides the editor for a passage
    window.onNoteClicked(window.notesList->item(1));
    QCOMPARE(pixelAt(view, first.center(), 1.0), QColor(Qt::white));
    QVERIFY(pixelAt(view, second.center(), 1.0) != QColor(Qt::white));
    QVERIFY(window.noteEditor->isHidden());
    QVERIFY(window.saveNoteButton->isHidden());
    QVERIFY(window.noteEditor->toPlainText().isEmpty());

    // A page note has no rectangle, but its text opens in the editor.
    window.onNoteClicked(window.notesList->item(2));
    QVERIFY(!window.noteEditor->isHidden());
    QCOMPARE(window.noteEditor->toPlainText(), QStringLiteral("page note"));

    // a refresh forgets the clicked note and hides the editor
    window.refreshNotesList();
    QVERIFY(window.selectedNoteItem == nullptr);
    QVERIFY(window.noteEditor->isHidden());
}

void TestWindow::clickOnAMissingPage()
{
    // a file edited by hand may name a page the book does not have
    const QRectF rect(100, 200, 80, 40);
    writeNotes({passageRecord(99, stamp, rect, "nowhere")});
    MainWindow window;
    // Opens on page index 1, so the test can see the page stay where it was.
    window.openDocument(book, 1);
    // A fake selection with copy enabled. Both are cleared only when the page is rendered again,
    // so they show whether a render happened.
    window.selectionRect = QRect(1, 2, 3, 4);
    window.copyAction->setEnabled(true);
    window.onNoteClicked(window.notesList->item(0));
    // Page 99 is not in the book, so the current page is kept.
    QCOMPARE(window.currentDocument()->currentPage(), 1);
    // rendered again, which forgets the selection, and the rectangle is shown on the page that stays
    QVERIFY(window.selectionRect.isNull());
    QVERIFY(!window.copyAction->isEnabled());
    QVERIFY(pixelAt(window.currentView(), rect.center(), 1.0) != QColor(Qt::white));
}

void TestWindow::markupCommentStaysPlain()
{
    // Markup and an entity must appear as their characters, not be interpreted as rich text.
    const QString markup = QStringLiteral("<b>bold</b> &amp; <i>more</i>");
    writeNotes({commentRecord(1, stamp, QRectF(1, 2, 3, 4), "passage", markup)});
    MainWindow window;
    window.openDocument(book, 0);
    window.onNoteClicked(window.notesList->item(0));
    QCOMPARE(window.noteEditor->toPlainText(), markup);
    // Saving unchanged text must write back the same bytes, which holds only if the text makes no
    // trip through HTML.
    const QByteArray before = readBytes(notesPath);
    window.saveNoteChanges();
    QCOMPARE(readBytes(notesPath), before);
}

void TestWindow::saveChanges_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // The header keeps the page and rectangle, and the passage keeps its leading spaces. The typed
    // text is written as typed, with its trailing space and a literal "%1".
    QTest::newRow("comment") << commentRecord(2, stamp, QRectF(1.5, 2, 3, 4), "  the passage", "old") << "new %1 text "
                             << "\n\nPage 2 (2024-05-06T07:08:09) [1.5,2,3,4]\n  the passage\n\nCOMMENT: new %1 text ";
    // A comment record written by hand without a rectangle keeps a header without one.
    QTest::newRow("comment without rectangle")
        << QStringLiteral("\n\nPage 2 (%1)\npassage\n\nCOMMENT: old").arg(stamp) << "new"
        << "\n\nPage 2 (2024-05-06T07:08:09)\npassage\n\nCOMMENT: new";
    QTest::newRow("page note") << pageNoteRecord(3, stamp, "old") << "line one\nline two"
                               << "\n\nPage 3 NOTE (2024-05-06T07:08:09)\nline one\nline two";
    // Emptying a page note keeps the record, ending right after its header line.
    QTest::newRow("page note emptied") << pageNoteRecord(3, stamp, "old") << ""
                                       << "\n\nPage 3 NOTE (2024-05-06T07:08:09)\n";
}

void TestWindow::saveChanges()
{
    QFETCH(QString, record);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // Text before the first record, and the same record on both sides of the edited one, check
    // that only the clicked record (item 1) is rewritten.
    const QString preamble = QStringLiteral("my heading\n");
    const QString other = passageRecord(1, stamp, QRectF(1, 2, 3, 4), "other");
    QVERIFY(writeBytes(notesPath, (preamble + other + record + other).toUtf8()));
    MainWindow window;
    window.openDocument(book, 0);
    QCOMPARE(window.notesList->count(), 3);
    window.onNoteClicked(window.notesList->item(1));
    window.noteEditor->setPlainText(typed);
    window.saveNoteChanges();
    QCOMPARE(QString::fromUtf8(readBytes(notesPath)), preamble + other + expected + other);
    // After a save the list is rebuilt from the file, the selection is dropped and the editor
    // hidden.
    QCOMPARE(window.notesList->count(), 3);
    QVERIFY(window.selectedNoteItem == nullptr);
    QVERIFY(window.noteEditor->isHidden());
}

void TestWindow::saveChangesOfAPassageDoesNothing()
{
    writeNotes({passageRecord(1, stamp, QRectF(1, 2, 3, 4), "p")});
    MainWindow window;
    window.openDocument(book, 0);
    window.onNoteClicked(window.notesList->item(0));
    // The editor is hidden for a passage, but text is put into it anyway. Saving must ignore it.
    window.noteEditor->setPlainText(QStringLiteral("sneaky"));
    window.saveNoteChanges();
    QCOMPARE(QString::fromUtf8(readBytes(notesPath)), records.join(QString()));
    // not even a refresh
    QVERIFY(window.selectedNoteItem == window.notesList->item(0));
}

void TestWindow::deleteWithoutSelection()
{
    writeNotes({pageNoteRecord(1, stamp, "n")});
    MainWindow window;
    window.openDocument(book, 0);
    // No answer is queued, because this box only informs and there is nothing to choose.
    ModalAnswerer answerer;
    window.deleteSelectedNote();
    QCOMPARE(answerer.titles, QStringList {QStringLiteral("No Note Selected")});
    QCOMPARE(answerer.texts, QStringList {QStringLiteral("Please select a note from the list to delete.")});
    // Nothing is deleted when no note is chosen.
    QCOMPARE(QString::fromUtf8(readBytes(notesPath)), records.join(QString()));
}

void TestWindow::deleteAnsweredNoAndYes()
{
    const QRectF marked(100, 200, 80, 40);
    // The first part is a heading, so records[1..3] are the three notes and list items 0..2 map to
    // records 1..3.
    writeNotes({QStringLiteral("kept heading\n"), passageRecord(1, stamp, QRectF(1, 2, 3, 4), "first"),
        commentRecord(2, stamp, marked, "second", "c"), pageNoteRecord(3, stamp, "third")});
    MainWindow window;
    window.openDocument(book, 0);
    window.onNoteClicked(window.notesList->item(1));
    ViewerWidget *view = window.currentView();
    QVERIFY(pixelAt(view, marked.center(), 1.0) != QColor(Qt::white));

    {
        ModalAnswerer answerer;
        answerer.then(ModalAnswerer::standardButton(QMessageBox::No));
        window.deleteSelectedNote();
        QCOMPARE(answerer.titles, QStringList {QStringLiteral("Delete Note")});
        QCOMPARE(
            answerer.texts, QStringList {QStringLiteral("Are you sure you want to delete this note permanently?")});
    }
    QCOMPARE(QString::fromUtf8(readBytes(notesPath)), records.join(QString()));
    QCOMPARE(window.notesList->count(), 3);
    // Answering No leaves the file, the list and the highlight as they were.
    QVERIFY(pixelAt(view, marked.center(), 1.0) != QColor(Qt::white));

    {
        ModalAnswerer answerer;
        answerer.then(ModalAnswerer::standardButton(QMessageBox::Yes));
        window.deleteSelectedNote();
        // Only the confirmation was shown, so the deletion raised no error.
        QCOMPARE(answerer.seen(), 1);
    }
    // the deleted note's rectangle goes from the page with it
    QCOMPARE(pixelAt(view, marked.center(), 1.0), QColor(Qt::white));
    // Index 2 is the comment, list item 1, because records[0] is the heading.
    records.removeAt(2);
    QCOMPARE(QString::fromUtf8(readBytes(notesPath)), records.join(QString()));
    QCOMPARE(window.notesList->count(), 2);
    QCOMPARE(window.notesList->item(0)->toolTip(), QStringLiteral("first..."));
    QCOMPARE(window.notesList->item(1)->toolTip(), QStringLiteral("third..."));
}

// A search hit clicked after the note has replaced the note's highlight: deleting the note leaves it painted.
void TestWindow::deletionKeepsSearchHitsShownSince()
{
    const QRectF marked(100, 200, 80, 40);
    const QRectF hit(300, 400, 60, 20);
    writeNotes({commentRecord(1, stamp, marked, "passage", "c"), pageNoteRecord(1, stamp, "other")});
    MainWindow window;
    window.openDocument(book, 0);
    window.onNoteClicked(window.notesList->item(0));
    ViewerWidget *view = window.currentView();
    // Search hits are set straight on the view, after the note's highlight was painted.
    view->setSearchHighlights({hit}, hit, window.settings.zoomFactor);
    ModalAnswerer answerer;
    answerer.then(ModalAnswerer::standardButton(QMessageBox::Yes));
    window.deleteSelectedNote();
    QCOMPARE(answerer.seen(), 1);
    QCOMPARE(window.notesList->count(), 1);
    // The search hit is still painted after the deletion and refresh.
    QVERIFY(pixelAt(view, hit.center(), 1.0) != QColor(Qt::white));
}

void TestWindow::deleteTheLastNote()
{
    writeNotes({QStringLiteral("heading\n"), pageNoteRecord(1, stamp, "only")});
    MainWindow window;
    window.openDocument(book, 0);
    window.notesDock->show();
    window.onNoteClicked(window.notesList->item(0));
    ModalAnswerer answerer;
    answerer.then(ModalAnswerer::standardButton(QMessageBox::Yes));
    window.deleteSelectedNote();
    // Deleting the last note keeps the file, with only the text before the records left in it.
    QVERIFY(QFile::exists(notesPath));
    QCOMPARE(readBytes(notesPath), QByteArray("heading\n"));
    QCOMPARE(window.notesList->count(), 0);
    // With nothing left to show, the dock is hidden and the action disabled.
    QVERIFY(window.notesDock->isHidden());
    QVERIFY(!window.notesAction->isEnabled());
}

// What another window or editor made of the file after the list was built, from the records "first" and
// "second" of the list: the one clicked, "second", only moved, or is changed or there twice.
static void fileChangedElsewhere_data()
{
    QTest::addColumn<QString>("changed");
    QTest::addColumn<bool>("moved");
    const QString first = passageRecord(1, stamp, QRectF(1, 2, 3, 4), "first");
    const QString second = pageNoteRecord(2, stamp, "second");
    // The rows flagged true keep the clicked record, unchanged and found once, at another place in
    // the file.
    QTest::newRow("text put before it") << "added by hand\n" + first + second << true;
    QTest::newRow("a record before it removed") << second << true;
    // The first record's text grows, so every later record starts further on.
    QTest::newRow("a record before it made longer") << first + " and more" + second << true;
    // Same page and kind, but the text differs, so the clicked note is no longer in the file as
    // listed.
    QTest::newRow("its text changed") << first + pageNoteRecord(2, stamp, "second, changed elsewhere") << false;
    // The clicked record appears twice, so it cannot be told which one was meant.
    QTest::newRow("moved, and there twice") << "added by hand\n" + first + second + second << false;
}

void TestWindow::deleteAfterTheFileChanged_data()
{
    fileChangedElsewhere_data();
}

void TestWindow::deleteAfterTheFileChanged()
{
    QFETCH(QString, changed);
    QFETCH(bool, moved);
    writeNotes({passageRecord(1, stamp, QRectF(1, 2, 3, 4), "first"), pageNoteRecord(2, stamp, "second")});
    MainWindow window;
    window.openDocument(book, 0);
    // Item 1 is "second", records[1].
    window.onNoteClicked(window.notesList->item(1));

    // Rewritten after the list was built, so what the list knows about the file no longer matches
    // it.
    QVERIFY(writeBytes(notesPath, changed.toUtf8()));
    ModalAnswerer answerer;
    answerer.then(ModalAnswerer::standardButton(QMessageBox::Yes));
    window.deleteSelectedNote();
    // Read after the deletion, so the list can be compared with what the file now holds.
    const QList<Note> left = parseNotesFile(notesPath);
    if (moved) {
        // gone from where it now stands, and everything else kept
        QCOMPARE(answerer.titles, QStringList {QStringLiteral("Delete Note")});
        // remove() drops every copy of the record, and in these rows there is exactly one.
        QCOMPARE(QString::fromUtf8(readBytes(notesPath)), QString(changed).remove(records.at(1)));
    } else {
        QCOMPARE(QString::fromUtf8(readBytes(notesPath)), changed);
        // The confirmation comes first, then the error, and the file is left as the other program
        // wrote it.
        QCOMPARE(answerer.titles, (QStringList {QStringLiteral("Delete Note"), QStringLiteral("Error")}));
        QCOMPARE(answerer.texts.last(), QStringLiteral("Could not delete the note from the notes file."));
    }
    // the list now describes the file as it is
    QCOMPARE(window.notesList->count(), left.size());
    // The list is rebuilt from the file even when the deletion was refused.
    for (int i = 0; i < left.size(); ++i)
        QCOMPARE(window.notesList->item(i)->data(Qt::UserRole).value<Note>().start, left.at(i).start);
}

void TestWindow::editAfterTheFileChanged_data()
{
    fileChangedElsewhere_data();
}

void TestWindow::editAfterTheFileChanged()
{
    QFETCH(QString, changed);
    QFETCH(bool, moved);
    writeNotes({passageRecord(1, stamp, QRectF(1, 2, 3, 4), "first"), pageNoteRecord(2, stamp, "second")});
    MainWindow window;
    window.openDocument(book, 0);
    // The window and dock are shown so isVisible() can report true for the editor further down.
    window.show();
    window.notesDock->show();
    window.onNoteClicked(window.notesList->item(1));
    QVERIFY(writeBytes(notesPath, changed.toUtf8()));
    window.noteEditor->setPlainText(QStringLiteral("mine"));
    ModalAnswerer answerer;
    window.saveNoteChanges();
    if (moved) {
        // A record found in its new place is rewritten there with no box at all.
        QCOMPARE(answerer.seen(), 0);
        QCOMPARE(QString::fromUtf8(readBytes(notesPath)),
            QString(changed).replace(records.at(1), pageNoteRecord(2, stamp, "mine")));
        QVERIFY(window.noteEditor->isHidden());
        return;
    }
    // A refused edit leaves the file as it was found.
    QCOMPARE(QString::fromUtf8(readBytes(notesPath)), changed);
    QCOMPARE(answerer.titles, QStringList {QStringLiteral("Error")});
    QCOMPARE(answerer.texts, QStringList {QStringLiteral("Could not save the change to the notes file.")});
    QCOMPARE(window.notesList->count(), parseNotesFile(notesPath).size());
    // the note the text was typed for is not there as it was: the text stays to be copied, with nothing that
    // would save it over another note
    QVERIFY(window.noteEditor->isVisible());
    QCOMPARE(window.noteEditor->toPlainText(), QStringLiteral("mine"));
    QVERIFY(window.saveNoteButton->isHidden());
    QVERIFY(window.selectedNoteItem == nullptr);
}

// Each row chooses deletion or edit, a full disk or a vanished file, and a second note long enough
// or short enough for the rewritten file to pass a write buffer.
void TestWindow::failedChangeIsSaid_data()
{
    QTest::addColumn<bool>("remove");
    // a disk too full for the new file, or else the file removed by another program
    QTest::addColumn<bool>("diskFull");
    // the length of the second note, which decides whether the new file fits a write buffer
    QTest::addColumn<int>("length");
    QTest::newRow("edit, disk full") << false << true << 20000;
    QTest::newRow("edit, file removed elsewhere") << false << false << 20000;
    QTest::newRow("deletion, disk full") << true << true << 20000;
    QTest::newRow("deletion, file removed elsewhere") << true << false << 20000;
    QTest::newRow("edit of a small file, disk full") << false << true << 8000;
    QTest::newRow("deletion from a small file, disk full") << true << true << 8000;
}

void TestWindow::failedChangeIsSaid()
{
    QFETCH(bool, remove);
    QFETCH(bool, diskFull);
    QFETCH(int, length);
    // The first note is short and is the one changed. The second only sets the file's size.
    writeNotes({pageNoteRecord(1, stamp, "short"), pageNoteRecord(2, stamp, QString(length, QLatin1Char('w')))});
    MainWindow window;
    window.openDocument(book, 0);
    window.show();
    window.notesDock->show();
    window.onNoteClicked(window.notesList->item(0));
    // keyClicks types as a user would, at the end of the existing text.
    window.noteEditor->moveCursor(QTextCursor::End);
    QTest::keyClicks(window.noteEditor, QStringLiteral(", and a thought worth keeping"));
    const QString typed = QStringLiteral("short, and a thought worth keeping");
    QCOMPARE(window.noteEditor->toPlainText(), typed);
    // This is the "removed elsewhere" case: the file goes after the note was opened, before the
    // change is attempted.
    if (!diskFull)
        QVERIFY(QFile::remove(notesPath));

    ModalAnswerer answerer;
    // Only a deletion asks for confirmation.
    if (remove)
        answerer.then(ModalAnswerer::standardButton(QMessageBox::Yes));
    {
        // the rewritten file needs more than this
        std::optional<WriteLimit> limit;
        if (diskFull) {
            // 4096 is below both file sizes, since each second note is 8000 or 20000 characters
            // long.
            limit.emplace(4096);
            QVERIFY(limit->isActive());
        }
        if (remove)
            window.deleteSelectedNote();
        else
            window.saveNoteChanges();
    }

    const QString said = remove ? QStringLiteral("Could not delete the note from the notes file.")
                                : QStringLiteral("Could not save the change to the notes file.");
    const QStringList titles = remove ? QStringList {QStringLiteral("Delete Note"), QStringLiteral("Error")}
                                      : QStringList {QStringLiteral("Error")};
    QCOMPARE(answerer.titles, titles);
    QCOMPARE(answerer.texts.last(), said);
    // On a full disk the old file must still be there whole, not cut short by the failed write.
    if (diskFull)
        QCOMPARE(QString::fromUtf8(readBytes(notesPath)), records.join(QString()));
    else
        QVERIFY(!QFile::exists(notesPath));

    // the list shows the file as it now is
    QCOMPARE(window.notesList->count(), diskFull ? 2 : 0);
    // On a full disk a failed edit keeps the choice. A deletion, or a vanished file, drops it.
    if (remove || !diskFull)
        QVERIFY(window.selectedNoteItem == nullptr);
    if (remove)
        return;
    // the text stays in view, to be copied
    QVERIFY(window.notesDock->isVisible());
    QVERIFY(window.noteEditor->isVisible());
    QCOMPARE(window.noteEditor->toPlainText(), typed);
    // With the file gone, nothing is left to save the text into, so the button is hidden.
    if (!diskFull) {
        QVERIFY(window.saveNoteButton->isHidden());
        return;
    }
    // the note is still in the file: it stays chosen, under the typed text, and a second press saves it
    QVERIFY(window.selectedNoteItem == window.notesList->item(0));
    QVERIFY(window.notesList->currentItem() == window.selectedNoteItem);
    QVERIFY(window.saveNoteButton->isVisible());
    // Without the limit the same press succeeds. The count staying 1 means no new box appeared.
    window.saveNoteChanges();
    QCOMPARE(answerer.seen(), 1);
    records[0] = pageNoteRecord(1, stamp, typed);
    QCOMPARE(QString::fromUtf8(readBytes(notesPath)), records.join(QString()));
}

void TestWindow::headerShapedLineIsRefused_data()
{
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QString>("changed");
    // The typed text has a blank line followed by a line shaped like a record header. "changed" is
    // an accepted version of it.
    QTest::newRow("page note") << pageNoteRecord(3, stamp, "old") << "Questions:\n\nPage 5 (the proof)\nwhy 3 colours?"
                               << headerLineWarning("Page 5 (the proof)")
                               << "Questions:\nPage 5 (the proof)\nwhy 3 colours?";
    // the editor's text is written untrimmed, right after the note's header line
    QTest::newRow("page note starting with an empty line")
        << pageNoteRecord(3, stamp, "old") << "\nPage 5 (the proof)" << headerLineWarning("Page 5 (the proof)")
        << "Page 5 (the proof)";
    // The blank line stays, but the line goes on past its closing parenthesis, and that text is
    // accepted.
    QTest::newRow("comment") << commentRecord(2, stamp, QRectF(1, 2, 3, 4), "passage", "old")
                             << "compare with\n\nPage 12 (table 3)\nrow 4" << headerLineWarning("Page 12 (table 3)")
                             << "compare with\n\nPage 12 (table 3), row 4";
    // named as typed, the markup shown as its characters
    const QString markup = QStringLiteral("Page 5 (<b>bold</b> <font color=red>red</font>)");
    QTest::newRow("comment, a line of markup")
        << commentRecord(2, stamp, QRectF(1, 2, 3, 4), "passage", "old") << "see\n\n" + markup + "\nwhy"
        << headerLineWarning(markup) << "see\n" + markup + "\nwhy";
}

void TestWindow::headerShapedLineIsRefused()
{
    QFETCH(QString, record);
    QFETCH(QString, typed);
    QFETCH(QString, warning);
    QFETCH(QString, changed);
    const QString other = passageRecord(1, stamp, QRectF(1, 2, 3, 4), "other");
    writeNotes({other, record, other});
    const QByteArray before = readBytes(notesPath);
    MainWindow window;
    window.openDocument(book, 0);
    window.show();
    window.notesDock->show();
    QCOMPARE(window.notesList->count(), 3);
    QListWidgetItem *item = window.notesList->item(1);
    window.onNoteClicked(item);
    window.noteEditor->setPlainText(typed);

    Qt::TextFormat format = Qt::AutoText;
    ModalAnswerer answerer;
    // Reads the box's text format before pressing Ok, since the box is gone once answered.
    answerer.then([&](QWidget *w) {
        format = qobject_cast<QMessageBox *>(w)->textFormat();
        ModalAnswerer::standardButton(QMessageBox::Ok)(w);
    });
    window.saveNoteChanges();
    QCOMPARE(answerer.titles, QStringList {QStringLiteral("Error")});
    QCOMPARE(answerer.texts.at(0), warning);
    // Plain text format makes a warning that quotes markup show it as characters.
    QCOMPARE(format, Qt::PlainText);
    // A refused save writes nothing.
    QCOMPARE(readBytes(notesPath), before);
    // nothing refreshed: the note stays chosen and the text in its editor, to be changed and saved
    QCOMPARE(window.notesList->count(), 3);
    QVERIFY(window.selectedNoteItem == item);
    QVERIFY(window.noteEditor->isVisible());
    QVERIFY(window.saveNoteButton->isVisible());
    QCOMPARE(window.noteEditor->toPlainText(), typed);

    // The accepted version is saved from the same editor with no new click.
    window.noteEditor->setPlainText(changed);
    window.saveNoteChanges();
    QCOMPARE(answerer.seen(), 1);
    const QList<Note> notes = parseNotesFile(notesPath);
    QCOMPARE(notes.size(), 3);
    const Note edited = notes.at(1);
    // A comment keeps the typed text in `comment`, a page note in `text`. Either one reads back as
    // the typed text trimmed.
    QCOMPARE(edited.type == NoteType::Comment ? edited.comment : edited.text, changed.trimmed());
    QCOMPARE(window.notesList->count(), 3);
}

// The book and its notes file lie in a folder that takes no new file; the notes file itself may be written.
void TestWindow::changesInAFolderWithoutNewFiles()
{
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("shut")));
    const QString shutBook = makeBook(root, QStringLiteral("shut/book.pdf"), 3);
    QVERIFY(!shutBook.isEmpty());
    const QString path = notesFilePathForWriting(shutBook, QString());
    QVERIFY(writeBytes(path,
        (pageNoteRecord(1, stamp, "first") + commentRecord(2, stamp, QRectF(1, 2, 3, 4), "passage", "second"))
            .toUtf8()));
    // Read, write and search for the owner. Read and search for group and others.
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    QVERIFY(QFile::setPermissions(root.path(), open));
    // The notes file itself stays writable by everyone.
    QVERIFY(QFile::setPermissions(path,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther
            | QFile::WriteOther));
    // The book's folder loses the owner's write right, so no file can be created or removed in it.
    // The test expects both the edit and the deletion to succeed regardless.
    QVERIFY(
        QFile::setPermissions(root.filePath(QStringLiteral("shut")), open & ~QFile::Permissions(QFile::WriteOwner)));

    MainWindow window;
    window.openDocument(shutBook, 0);
    QCOMPARE(window.notesList->count(), 2);
    ModalAnswerer answerer;
    answerer.then(ModalAnswerer::standardButton(QMessageBox::Yes));
    bool asOrdinaryUser;
    {
        // While it lives, isActive() tells whether the process acts as an ordinary user, for whom
        // the folder's mode applies.
        OrdinaryUser user;
        asOrdinaryUser = user.isActive();
        window.onNoteClicked(window.notesList->item(0));
        window.noteEditor->setPlainText(QStringLiteral("first, edited"));
        window.saveNoteChanges();
        window.onNoteClicked(window.notesList->item(1));
        window.deleteSelectedNote();
    }
    // The write right is given back before any skip, so the temporary folder can be removed.
    QVERIFY(QFile::setPermissions(root.filePath(QStringLiteral("shut")), open));
    if (!asOrdinaryUser)
        QSKIP("runs as root and cannot take an ordinary user's identity, so the folder's mode holds nothing back");

    // no warning: both changes were made
    QCOMPARE(answerer.titles, QStringList {QStringLiteral("Delete Note")});
    // After the edit and the deletion, only the edited first note is left.
    QCOMPARE(readBytes(path), pageNoteRecord(1, stamp, "first, edited").toUtf8());
    QCOMPARE(window.notesList->count(), 1);
}

void TestWindow::notesDirectory()
{
    QTemporaryDir folder;
    // The folder's file has one note and the file beside the book has two, so the counts show
    // which file is in use.
    const QString inFolder = notesFilePathForWriting(book, folder.path());
    QVERIFY(writeBytes(inFolder, pageNoteRecord(1, stamp, "in the folder").toUtf8()));
    writeNotes({pageNoteRecord(1, stamp, "beside"), pageNoteRecord(2, stamp, "beside too")});

    MainWindow window;
    window.openDocument(book, 0);
    // With no folder set, the notes beside the book are listed.
    QCOMPARE(window.notesList->count(), 2);
    // A note is chosen so the test can see the refresh drop it.
    window.onNoteClicked(window.notesList->item(0));

    {
        ModalAnswerer answerer;
        QStringList buttons;
        QDir pickerStart;
        bool dirsOnly = false;
        answerer
            .then([&](QWidget *w) {
                auto *box = qobject_cast<QMessageBox *>(w);
                QCOMPARE(box->informativeText(),
                    QStringLiteral("You can choose a custom folder, or reset to the default of saving notes "
                                   "alongside each book file."));
                // Every button except Cancel has ActionRole.
                for (QAbstractButton *b : box->buttons()) {
                    buttons.append(b->text());
                    if (b != box->button(QMessageBox::Cancel))
                        QCOMPARE(box->buttonRole(b), QMessageBox::ActionRole);
                }
                // The second queued answer handles the folder picker this button opens.
                ModalAnswerer::clickButton(QStringLiteral("Choose Custom Folder..."))(w);
            })
            .then([&](QWidget *w) {
                auto *picker = qobject_cast<QFileDialog *>(w);
                pickerStart = picker->directory();
                dirsOnly = picker->testOption(QFileDialog::ShowDirsOnly);
                ModalAnswerer::chooseFolder(folder.path())(w);
            });
        window.setNotesDirectory();
        QCOMPARE(answerer.titles,
            (QStringList {QStringLiteral("Set Notes Directory"), QStringLiteral("Select Notes Directory")}));
        QCOMPARE(answerer.texts.first(), QStringLiteral("Choose where to save new notes."));
        QVERIFY(buttons.contains(QStringLiteral("Choose Custom Folder...")));
        QVERIFY(buttons.contains(QStringLiteral("Reset to Default")));
        // Three buttons in all: the two actions and Cancel.
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(pickerStart, QDir::home());
        QVERIFY(dirsOnly);
    }
    // Comparing QDir values means two ways of writing the same path still match.
    QCOMPARE(QDir(window.settings.notesDirectory), QDir(folder.path()));
    // A fresh AppSettings loaded from disk shows the choice was stored, not only kept in memory.
    AppSettings stored;
    stored.load();
    QCOMPARE(stored.notesDirectory, window.settings.notesDirectory);
    // refreshed at once: the folder's file is the one a deletion would now act on
    QVERIFY(window.selectedNoteItem == nullptr);
    QCOMPARE(window.notesList->count(), 1);
    QCOMPARE(window.notesList->item(0)->toolTip(), QStringLiteral("in the folder..."));

    {
        ModalAnswerer answerer;
        answerer.then(ModalAnswerer::clickButton(QStringLiteral("Reset to Default")));
        window.setNotesDirectory();
        QCOMPARE(answerer.seen(), 1);
    }
    QVERIFY(window.settings.notesDirectory.isEmpty());
    stored.load();
    QVERIFY(stored.notesDirectory.isEmpty());
    // After the reset, the notes beside the book are listed again.
    QCOMPARE(window.notesList->count(), 2);
}

void TestWindow::notesDirectoryCancelled()
{
    MainWindow window;
    // Set in memory only. init() removed the settings file, so nothing is stored yet.
    window.settings.notesDirectory = dir.path();
    {
        ModalAnswerer answerer;
        answerer.then(ModalAnswerer::standardButton(QMessageBox::Cancel));
        window.setNotesDirectory();
    }
    QCOMPARE(window.settings.notesDirectory, dir.path());
    {
        // the folder picker cancelled changes nothing either
        ModalAnswerer answerer;
        answerer.then(ModalAnswerer::clickButton(QStringLiteral("Choose Custom Folder...")))
            .then(ModalAnswerer::reject());
        window.setNotesDirectory();
        // Both the message box and the picker were shown.
        QCOMPARE(answerer.seen(), 2);
    }
    QCOMPARE(window.settings.notesDirectory, dir.path());
    // Neither cancel wrote the settings file.
    QVERIFY(!QFile::exists(AppSettings::filePath()));

    // a reset is stored even when the notes already go beside each book
    window.settings.notesDirectory.clear();
    {
        ModalAnswerer answerer;
        answerer.then(ModalAnswerer::clickButton(QStringLiteral("Reset to Default")));
        window.setNotesDirectory();
    }
    // The reset writes the settings file although the value did not change.
    QVERIFY(QFile::exists(AppSettings::filePath()));
}

void TestWindow::showNotesToggles()
{
    MainWindow window;
    // Shown first, or isVisible() would stay false for the dock.
    window.show();
    QVERIFY(window.notesDock->isHidden());
    // Each call flips the dock: shown after the first, hidden after the second.
    window.showNotes();
    QVERIFY(window.notesDock->isVisible());
    window.showNotes();
    QVERIFY(window.notesDock->isHidden());
}

// QTEST_MAIN makes a main() with the application object the widgets need. The .moc include
// compiles the meta-object code for the Q_OBJECT class defined in this .cpp.
QTEST_MAIN(TestWindow)
#include "tst_notes_panel.moc"
