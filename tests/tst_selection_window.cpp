#include "appsettings.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "mupdfdocument.h"
#include "notesfiles.h"
#include "notesstore.h"
#include "pdfbuilder.h"
#include "selectionlabel.h"
#include "viewerwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <mupdf/fitz.h>

namespace {

// One character of a page as MuPDF's structured text gives it, read by the test itself.
struct PageChar
{
    QRectF box;
    char32_t code;
    int line;
    // where the test points at the character: the middle of its box, or in text turned off the page's
    // axes a point near its far end and its baseline, since there each box reaches over the middle of the
    // next character
    QPointF point;
};

} // namespace

// The window keeps a selection only over text, and what Ctrl+C copies and Ctrl+H saves is the
// text that is highlighted.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void selectionIsKeptOnlyOverText_data();
    void selectionIsKeptOnlyOverText();
    void ctrlCCopiesTheKeptSelection_data();
    void ctrlCCopiesTheKeptSelection();
    void copiedAndSavedTextIsTheHighlightedText_data();
    void copiedAndSavedTextIsTheHighlightedText();
    void dragEndingInAHiddenTabChangesNothing();
    void dragWhoseReleaseIsLostEndsThere();
    void menuDuringADragTakesItsRun();

private:
    // Shows a window at the given zoom with the document open; the caller owns it.
    MainWindow *openFixture(double zoom, const QString &path = QString());
    static SelectionLabel *labelOf(MainWindow *window);
    // the left button's press, a move with it held, and its release, sent to the label
    static void press(SelectionLabel *label, const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void moveHeld(SelectionLabel *label, const QPoint &to);
    static void release(SelectionLabel *label, const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    static void drag(SelectionLabel *label, const QPoint &from, const QPoint &to);
    static void shiftClick(SelectionLabel *label, const QPoint &at);
    static QPoint centreOf(const QRectF &box) { return box.center().toPoint(); }
    static QPoint pointOf(const PageChar &c) { return c.point.toPoint(); }
    static QList<PageChar> readPage(const QString &path, double zoom);
    // "phrase@n": the n-th character of the first place where the phrase stands on the page
    static int charAt(const QList<PageChar> &chars, const QString &spec);
    // The characters that show the selection's blue over their middle, as a range; false when the
    // highlighted ones do not follow each other in the page's order.
    static bool highlighted(SelectionLabel *label, const QList<PageChar> &chars, double zoom, int *first, int *last);
    static QString textOf(const QList<PageChar> &chars, int first, int last);

    QTemporaryDir dir;
    QString fixture;
    QString columns;
    QString other;
};

void TestWindow::initTestCase()
{
    QVERIFY(dir.isValid());
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Hello world"), QStringLiteral("          "), QStringLiteral("third line")});
    fixture = dir.filePath(QStringLiteral("book.pdf"));
    QVERIFY(pdf.write(fixture));

    // a book page: a title, a paragraph whose second line starts further right, two columns, and two
    // lines of Russian (Latin letters drawn, Cyrillic text through /F2's map). The title sits a fraction
    // of a point off the grid, as in real books, so rounding moves its rectangle's corners off its line.
    PdfBuilder book;
    QMap<char, char32_t> cyrillic {{' ', U' '}};
    const QString latin = QStringLiteral("abvgdeziklmnoprstufhcy");
    const QString russian = QStringLiteral("абвгдезиклмнопрстуфхцы");
    for (int i = 0; i < latin.size(); ++i)
        cyrillic.insert(latin.at(i).toLatin1(), russian.at(i).unicode());
    book.setF2ToUnicode(cyrillic);
    // and lines slanted or turned off the page's axes, each "office" with its ligature glyph, then a word
    const auto office = [](const QByteArray &word, double degrees, double shear, double x, double y) {
        return "BT /F1 12 Tf " + PdfBuilder::textMatrix(degrees, shear, x, y)
            + " (o) Tj /F2 12 Tf (J) Tj /F1 12 Tf (ce " + word + ") Tj ET\n";
    };
    book.addContentPage("BT /F1 20 Tf 72 720.2 Td (A Title Of The Book) Tj ET\n"
                        "BT /F1 12 Tf 72 690 Td (The first line of the paragraph runs on) Tj ET\n"
                        "BT /F1 12 Tf 90 675 Td (and the second line starts further right) Tj ET\n"
                        "BT /F1 12 Tf 72 660 Td (then a third line closes it.) Tj ET\n"
                        "BT /F1 12 Tf 72 600 Td (Left column one) Tj ET\n"
                        "BT /F1 12 Tf 72 585 Td (Left column two) Tj ET\n"
                        "BT /F1 12 Tf 72 570 Td (Left column three) Tj ET\n"
                        "BT /F1 12 Tf 320 600 Td (Right column one) Tj ET\n"
                        "BT /F1 12 Tf 320 585 Td (Right column two) Tj ET\n"
                        "BT /F1 12 Tf 320 570 Td (Right column three) Tj ET\n"
                        "BT /F2 12 Tf 72 520.3 Td (mir tesen i prekrasen) Tj ET\n"
                        "BT /F2 12 Tf 72 505.3 Td (kak dom i sad) Tj ET\n"
                        "BT /F1 12 Tf 72 470 Td (the interwordspaceo) Tj /F2 12 Tf (F) Tj /F1 12 Tf ( page 211) Tj ET\n"
                        "BT /F2 12 Tf 72 455 Td (I) Tj /F1 12 Tf (le.access in the o) Tj /F2 12 Tf (J) Tj /F1 12 Tf "
                        "(ce) Tj ET\n"
                        "BT /F1 12 Tf 72 430 Td (if in doubt) Tj ET\n"
                        "BT /F1 12 Tf 0 1 -1 0 560 150 Tm (rotated and o) Tj /F2 12 Tf (F) Tj ET\n"
        + office("slanted", 0, 0.2, 72, 400) + office("turned", 45, 0, 72, 260) + office("tilted", 30, 0, 300, 260));
    // and ligature glyphs, whose one code stands for several letters, as in real fonts
    book.mapF2Code('F', QStringLiteral("ff"));
    book.mapF2Code('I', QStringLiteral("fi"));
    book.mapF2Code('J', QStringLiteral("ffi"));
    // a second page whose image would pass the page-image budget, so it is never shown
    book.addTextPage(
        {QStringLiteral("The text of a page too large to show"), QStringLiteral("and a second line of it, never seen")},
        15000, 15000);
    columns = dir.filePath(QStringLiteral("columns.pdf"));
    QVERIFY(book.write(columns));

    PdfBuilder second;
    second.addTextPage({QStringLiteral("Another book entirely"), QStringLiteral("with its own lines")});
    other = dir.filePath(QStringLiteral("other.pdf"));
    QVERIFY(second.write(other));
}

void TestWindow::init()
{
    QFile::remove(AppSettings::filePath());
}

MainWindow *TestWindow::openFixture(double zoom, const QString &path)
{
    auto *window = new MainWindow;
    window->show();
    // after the first show, which loads the settings
    window->settings.zoomFactor = zoom;
    window->openDocument(path.isEmpty() ? fixture : path, 0);
    return window;
}

SelectionLabel *TestWindow::labelOf(MainWindow *window)
{
    auto *view = qobject_cast<ViewerWidget *>(window->tabWidget->currentWidget());
    return view ? qobject_cast<SelectionLabel *>(view->widget()) : nullptr;
}

void TestWindow::press(SelectionLabel *label, const QPoint &at, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), QPointF(label->mapToGlobal(at)), Qt::LeftButton,
        Qt::LeftButton, modifiers);
    QApplication::sendEvent(label, &event);
}

void TestWindow::moveHeld(SelectionLabel *label, const QPoint &to)
{
    QMouseEvent event(
        QEvent::MouseMove, QPointF(to), QPointF(label->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(label, &event);
}

void TestWindow::release(SelectionLabel *label, const QPoint &at, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(QEvent::MouseButtonRelease, QPointF(at), QPointF(label->mapToGlobal(at)), Qt::LeftButton,
        Qt::NoButton, modifiers);
    QApplication::sendEvent(label, &event);
}

void TestWindow::drag(SelectionLabel *label, const QPoint &from, const QPoint &to)
{
    press(label, from);
    moveHeld(label, to);
    release(label, to);
}

void TestWindow::shiftClick(SelectionLabel *label, const QPoint &at)
{
    press(label, at, Qt::ShiftModifier);
    release(label, at, Qt::ShiftModifier);
}

QList<PageChar> TestWindow::readPage(const QString &path, double zoom)
{
    QList<PageChar> chars;
    fz_context *ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    fz_register_document_handlers(ctx);
    const QByteArray file = path.toUtf8();
    fz_document *doc = fz_open_document(ctx, file.constData());
    fz_page *page = fz_load_page(ctx, doc, 0);
    fz_stext_page *text = fz_new_stext_page_from_page(ctx, page, nullptr);
    const float z = float(zoom);
    int line = 0;
    for (fz_stext_block *block = text->first_block; block; block = block->next) {
        if (block->type != FZ_STEXT_BLOCK_TEXT)
            continue;
        for (fz_stext_line *l = block->u.t.first_line; l; l = l->next, ++line) {
            const bool turned = l->dir.x != 0 && l->dir.y != 0;
            for (fz_stext_char *ch = l->first_char; ch; ch = ch->next) {
                const fz_rect r = fz_transform_rect(fz_rect_from_quad(ch->quad), fz_scale(z, z));
                const QRectF box(r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0);
                QPointF point = box.center();
                if (turned) {
                    const fz_quad q = fz_transform_quad(ch->quad, fz_scale(z, z));
                    point = QPointF(q.ll.x + 0.9 * (q.lr.x - q.ll.x) + 0.2 * (q.ul.x - q.ll.x),
                        q.ll.y + 0.9 * (q.lr.y - q.ll.y) + 0.2 * (q.ul.y - q.ll.y));
                }
                chars.append({box, char32_t(ch->c), line, point});
            }
        }
    }
    fz_drop_stext_page(ctx, text);
    fz_drop_page(ctx, page);
    fz_drop_document(ctx, doc);
    fz_drop_context(ctx);
    return chars;
}

int TestWindow::charAt(const QList<PageChar> &chars, const QString &spec)
{
    const QString phrase = spec.section(QLatin1Char('@'), 0, 0);
    const int offset = spec.section(QLatin1Char('@'), 1).toInt();
    QString page;
    for (const PageChar &c : chars)
        page += QChar(c.code);
    const int at = page.indexOf(phrase);
    return at < 0 ? -1 : at + offset;
}

bool TestWindow::highlighted(SelectionLabel *label, const QList<PageChar> &chars, double zoom, int *first, int *last)
{
    // drawn larger at small zooms, so that a letter less than a pixel wide still shows its colour
    const int scale = qMax(1, qCeil(2.0 / zoom));
    QImage shot(label->size() * scale, QImage::Format_RGB32);
    shot.fill(Qt::white);
    QPainter painter(&shot);
    painter.scale(scale, scale);
    label->render(&painter);
    painter.end();
    *first = -1;
    *last = -1;
    bool previous = false;
    for (int i = 0; i < chars.size(); ++i) {
        const QRectF &box = chars.at(i).box;
        bool lit = false;
        if (box.isEmpty() && i > 0 && chars.at(i - 1).line == chars.at(i).line) {
            // a letter with no area of its own is one of the glyph before it, and shows as that glyph does
            lit = previous;
        } else {
            // the selection lays a translucent blue over the page, which raises blue above red by the
            // same amount over white paper and over black ink alike
            const QColor colour = shot.pixelColor((chars.at(i).point * scale).toPoint());
            lit = colour.blue() - colour.red() >= 35;
        }
        previous = lit;
        if (!lit)
            continue;
        if (*last != -1 && *last != i - 1)
            return false;
        if (*first == -1)
            *first = i;
        *last = i;
    }
    return true;
}

QString TestWindow::textOf(const QList<PageChar> &chars, int first, int last)
{
    QString text;
    for (int i = first; i <= last && i >= 0; ++i) {
        if (i > first && chars.at(i).line != chars.at(i - 1).line)
            text += QLatin1Char('\n');
        text += QString::fromUcs4(&chars.at(i).code, 1);
    }
    return text;
}

void TestWindow::selectionIsKeptOnlyOverText_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("kept");

    // "Hello world" is boxes 0 to 10, the second line holds nothing but ten spaces, 11 to 20
    QTest::newRow("a line of spaces") << 1.0 << 11 << 20 << false;
    QTest::newRow("a line of spaces at zoom 2") << 2.0 << 11 << 20 << false;
    QTest::newRow("one space at zoom 1.5") << 1.5 << 15 << 15 << false;
    QTest::newRow("a letter") << 1.0 << 6 << 6 << true;
    QTest::newRow("a word at zoom 2") << 2.0 << 6 << 10 << true;
    QTest::newRow("empty space beside the text") << 1.0 << -1 << -1 << false;
}

void TestWindow::selectionIsKeptOnlyOverText()
{
    QFETCH(double, zoom);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, kept);

    QScopedPointer<MainWindow> window(openFixture(zoom));
    SelectionLabel *label = labelOf(window.data());
    QVERIFY(label);
    const QList<QRectF> boxes = window->documents.first()->charRects(0, zoom);
    QCOMPARE(boxes.size(), 31);

    // a kept selection first, so that the gesture under test must also clear it
    drag(label, centreOf(boxes.at(0)), centreOf(boxes.at(1)));
    QVERIFY(window->copyAction->isEnabled());

    QPoint from(boxes.at(0).left() - 200, boxes.at(0).center().y());
    QPoint to = from;
    QRectF united;
    if (first >= 0) {
        from = centreOf(boxes.at(first));
        to = centreOf(boxes.at(last));
        for (int i = first; i <= last; ++i)
            united = united.united(boxes.at(i));
    }
    drag(label, from, to);

    QCOMPARE(window->copyAction->isEnabled(), kept);
    QCOMPARE(window->selectionRect, kept ? united.toRect() : QRect());
    QCOMPARE(label->hasSelection(), kept);
}

void TestWindow::ctrlCCopiesTheKeptSelection_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<QString>("selected");

    QTest::newRow("a word at zoom 1") << 1.0 << 6 << 10 << QStringLiteral("world");
    QTest::newRow("a word at zoom 2") << 2.0 << 6 << 10 << QStringLiteral("world");
    QTest::newRow("a word at zoom 0.5") << 0.5 << 0 << 4 << QStringLiteral("Hello");
    QTest::newRow("a word on the third line at zoom 1.5") << 1.5 << 27 << 30 << QStringLiteral("line");
    QTest::newRow("from mid-word over the blank line") << 1.0 << 8 << 23 << QStringLiteral("rld\n          \nthi");
}

void TestWindow::ctrlCCopiesTheKeptSelection()
{
    QFETCH(double, zoom);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(QString, selected);

    QScopedPointer<MainWindow> window(openFixture(zoom));
    QVERIFY(QTest::qWaitForWindowActive(window.data()));
    SelectionLabel *label = labelOf(window.data());
    QVERIFY(label);
    const QList<QRectF> boxes = window->documents.first()->charRects(0, zoom);
    QCOMPARE(boxes.size(), 31);

    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    QTest::keyClick(window.data(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("before"));

    drag(label, centreOf(boxes.at(first)), centreOf(boxes.at(last)));
    QVERIFY(window->copyAction->isEnabled());
    QRectF united;
    for (int i = first; i <= last; ++i)
        united = united.united(boxes.at(i));
    QCOMPARE(window->selectionRect, united.toRect());
    QTest::keyClick(window.data(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), selected);

    // showing the page again drops the selection, and with it the copy
    clipboard->setText(QStringLiteral("after"));
    window->renderActivePage();
    QVERIFY(!window->copyAction->isEnabled());
    QVERIFY(!label->hasSelection());
    QTest::keyClick(window.data(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("after"));
}

// A row of the table below; the later columns are most often unused.
static void row(const char *name, double zoom, const QString &from, const QString &to, const QString &expected,
    const QString &shiftTo = QString(), const QString &held = QString(), int page = 0)
{
    QTest::newRow(name) << zoom << from << to << shiftTo << held << page << expected;
}

void TestWindow::copiedAndSavedTextIsTheHighlightedText_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    // where a Shift-click follows the drag, or nothing
    QTest::addColumn<QString>("shiftTo");
    // "from|to": a second drag whose button is still held while Ctrl+C and Ctrl+H are pressed
    QTest::addColumn<QString>("held");
    // the page shown while the mouse works, turned to with the Right key; the points are the first page's
    QTest::addColumn<int>("page");
    // what is highlighted in the end, and so copied and saved; nothing when empty
    QTest::addColumn<QString>("expected");

    const QString paragraph = QStringLiteral("line of the paragraph runs on\nand the second");
    row("mid-line to mid-line", 1.0, "first line@6", "the second@9", paragraph);
    row("mid-line to mid-line at zoom 2", 2.0, "first line@6", "the second@9", paragraph);
    row("backwards at zoom 1.5", 1.5, "the second@9", "first line@6", paragraph);
    row("one word", 1.0, "paragraph@0", "paragraph@8", QStringLiteral("paragraph"));
    row("last word of the title", 1.0, "Book@0", "Book@3", QStringLiteral("Book"));
    row("last word of the title at zoom 1.5", 1.5, "Book@0", "Book@3", QStringLiteral("Book"));
    row("Russian, mid-line to mid-line", 1.0, QStringLiteral("тесен@2"), QStringLiteral("дом@1"),
        QStringLiteral("сен и прекрасен\nкак до"));
    row("across the column gap", 1.0, "Left column two@12", "Right column one@4",
        QStringLiteral("two\nLeft column three\nRight"));
    row("Shift-click extends the drag", 1.0, "first@0", "first@4",
        QStringLiteral("first line of the paragraph runs on\nand the second line starts further right\nthen a third "
                       "line closes"),
        "closes@5");
    row("Shift-click back before the anchor", 1.0, "further@0", "further@6",
        QStringLiteral("The first line of the paragraph runs on\nand the second line starts f"), "The first@0");

    // a ligature glyph's letters after the first have empty boxes, and go with the glyph
    row("onto a ligature", 1.0, "wordspaceoff@0", "spaceoff@6", QStringLiteral("wordspaceoff"));
    row("backwards from a ligature", 1.0, "spaceoff@6", "wordspaceoff@0", QStringLiteral("wordspaceoff"));
    row("over a line end onto a ligature at zoom 2", 2.0, "211@0", "file.access@0", QStringLiteral("211\nfi"));
    row("a click on a ligature of three letters", 1.0, "office@1", "office@1", QStringLiteral("ffi"));
    row("Shift-click onto a ligature", 1.5, "interword@5", "interword@5", QStringLiteral("wordspaceoff"), "spaceoff@6");
    row("along rotated text onto a ligature", 1.5, "rotated@0", "and off@5", QStringLiteral("rotated and off"));
    // in slanted and turned text the boxes around those letters are slivers on the glyph's far edge
    row("slanted, onto a ligature", 1.0, "office slanted@0", "office slanted@1", QStringLiteral("offi"));
    row("turned 45 degrees, onto a ligature", 1.0, "office turned@0", "office turned@1", QStringLiteral("offi"));
    row("turned 30 degrees, backwards from a ligature at zoom 1.5", 1.5, "office tilted@1", "office tilted@0",
        QStringLiteral("offi"));
    // one narrow letter, whose rectangle rounds to no width at this zoom
    row("one narrow letter at zoom 0.15", 0.15, "if in@0", "if in@0", QStringLiteral("i"));
    // the keys while a new drag is still held act on nothing; its release makes the new selection
    row("keys during a new drag", 1.0, "first@0", "closes@5", QStringLiteral("paragraph runs on\nand the second"),
        QString(), QStringLiteral("paragraph@0|the second@9"));
    row("keys during a drag after a Shift-click", 1.5, "first@0", "first@4", QStringLiteral("Left column"), "closes@5",
        QStringLiteral("Left column one@0|Left column one@10"));
    // a page that is not shown has nothing to select where the page before had its text
    row("a page too large to show", 1.0, "first line@6", "the second@9", QString(), QString(), QString(), 1);
    row("a page too large to show, Shift-click", 1.0, "first line@6", "the second@9", QString(), "closes@5", QString(),
        1);
}

void TestWindow::copiedAndSavedTextIsTheHighlightedText()
{
    QFETCH(double, zoom);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, shiftTo);
    QFETCH(QString, held);
    QFETCH(int, page);
    QFETCH(QString, expected);

    const QString notesPath = NotesStore::notesFilePathForWriting(columns, QString());
    QFile::remove(notesPath);
    QScopedPointer<MainWindow> window(openFixture(zoom, columns));
    QVERIFY(QTest::qWaitForWindowActive(window.data()));
    SelectionLabel *label = labelOf(window.data());
    QVERIFY(label);
    const QList<PageChar> chars = readPage(columns, zoom);
    QCOMPARE(chars.size(), window->documents.first()->charRects(0, zoom).size());
    // the page is drawn for the screen, at every ratio; what the mouse selects, copies and saves is as at 1
    QCOMPARE(label->pixmap().devicePixelRatio(), label->devicePixelRatioF());
    for (int i = 0; i < page; ++i)
        QTest::keyClick(window->windowHandle(), Qt::Key_Right);
    QCOMPARE(window->documents.first()->currentPage(), page);
    QClipboard *clipboard = QGuiApplication::clipboard();

    const int fromChar = charAt(chars, from);
    const int toChar = charAt(chars, to);
    QVERIFY(fromChar >= 0 && toChar >= 0);
    drag(label, pointOf(chars.at(fromChar)), pointOf(chars.at(toChar)));
    if (!shiftTo.isEmpty()) {
        const int shiftChar = charAt(chars, shiftTo);
        QVERIFY(shiftChar >= 0);
        shiftClick(label, pointOf(chars.at(shiftChar)));
    }
    if (!held.isEmpty()) {
        const int heldFrom = charAt(chars, held.section(QLatin1Char('|'), 0, 0));
        const int heldTo = charAt(chars, held.section(QLatin1Char('|'), 1));
        QVERIFY(heldFrom >= 0 && heldTo >= 0);
        const QPoint at = pointOf(chars.at(heldFrom));
        const QPoint moved = pointOf(chars.at(heldTo));
        press(label, at);
        moveHeld(label, moved);
        // the selection before is no longer highlighted, and the new one is not made yet
        clipboard->setText(QStringLiteral("before"));
        QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        QTest::keyClick(window->windowHandle(), Qt::Key_H, Qt::ControlModifier);
        QVERIFY2(!QFile::exists(notesPath), readBytes(notesPath).constData());
        release(label, moved);
    }

    // what the reader sees highlighted
    int first = -1;
    int last = -1;
    QVERIFY2(highlighted(label, chars, zoom, &first, &last), "the highlight is not one run of characters");
    const QString shown = textOf(chars, first, last);
    QCOMPARE(shown, expected);
    QRectF united;
    for (int i = first; i <= last && i >= 0; ++i)
        united = united.united(chars.at(i).box);
    QCOMPARE(window->selectionRect, united.toRect());

    clipboard->setText(QStringLiteral("before"));
    QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), shown.isEmpty() ? QStringLiteral("before") : shown);

    QTest::keyClick(window->windowHandle(), Qt::Key_H, Qt::ControlModifier);
    if (shown.isEmpty()) {
        QVERIFY2(!QFile::exists(notesPath), readBytes(notesPath).constData());
        return;
    }
    const QByteArray saved = readBytes(notesPath);
    QVERIFY2(saved.endsWith("]\n" + shown.toUtf8()), saved.constData());
    // the record keeps the highlighted boxes' rectangle, in page points
    const QList<Note> notes = NotesStore::parseNotesFile(notesPath);
    QCOMPARE(notes.size(), 1);
    const QRect kept = united.toRect();
    const QRectF expectedRect(kept.x() / zoom, kept.y() / zoom, kept.width() / zoom, kept.height() / zoom);
    QVERIFY2(qAbs(notes.at(0).rect.x() - expectedRect.x()) < 1e-3
            && qAbs(notes.at(0).rect.y() - expectedRect.y()) < 1e-3
            && qAbs(notes.at(0).rect.width() - expectedRect.width()) < 1e-3
            && qAbs(notes.at(0).rect.height() - expectedRect.height()) < 1e-3,
        saved.constData());
}

void TestWindow::dragEndingInAHiddenTabChangesNothing()
{
    QScopedPointer<MainWindow> window(openFixture(1.0, other));
    QVERIFY(QTest::qWaitForWindowActive(window.data()));
    window->openDocument(columns, 0);
    QCOMPARE(window->tabWidget->currentIndex(), 1);
    auto *viewA = qobject_cast<ViewerWidget *>(window->tabWidget->widget(1));
    auto *labelA = labelOf(window.data());
    QVERIFY(viewA && labelA);
    const QList<PageChar> chars = readPage(columns, 1.0);
    const QPoint from = pointOf(chars.at(charAt(chars, "first@0")));
    const QPoint to = pointOf(chars.at(charAt(chars, "second@5")));
    const QString notesA = NotesStore::notesFilePathForWriting(columns, QString());
    const QString notesB = NotesStore::notesFilePathForWriting(other, QString());
    QFile::remove(notesA);
    QFile::remove(notesB);

    // the drag starts in the second book's tab; Ctrl+Tab shows the first book while the button is held
    press(labelA, from);
    moveHeld(labelA, to);
    QTest::keyClick(window->tabWidget, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(window->tabWidget->currentIndex(), 0);
    release(labelA, to);

    QVERIFY(window->selectionRect.isNull());
    QVERIFY(!window->copyAction->isEnabled());
    QVERIFY(!window->currentView()->hasSelection());
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("before"));
    QTest::keyClick(window->windowHandle(), Qt::Key_H, Qt::ControlModifier);
    QVERIFY(!QFile::exists(notesB));
    QVERIFY(!QFile::exists(notesA));

    // back in the tab where the drag ran, nothing of it is left either
    QTest::keyClick(window->tabWidget, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(window->tabWidget->currentIndex(), 1);
    QVERIFY(!viewA->hasSelection());
    QVERIFY(!window->copyAction->isEnabled());
}

void TestWindow::dragWhoseReleaseIsLostEndsThere()
{
    QScopedPointer<MainWindow> window(openFixture(1.0, columns));
    QVERIFY(QTest::qWaitForWindowActive(window.data()));
    SelectionLabel *label = labelOf(window.data());
    QVERIFY(label);
    const QList<PageChar> chars = readPage(columns, 1.0);
    const QPoint from = pointOf(chars.at(charAt(chars, "paragraph@0")));
    const QPoint to = pointOf(chars.at(charAt(chars, "paragraph@8")));

    // a dialog opens while the button is held, and takes its release
    press(label, from);
    moveHeld(label, to);
    {
        QDialog dialog(window.data());
        dialog.setModal(true);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    }
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.data()));

    int first = -1;
    int last = -1;
    QVERIFY(highlighted(label, chars, 1.0, &first, &last));
    QCOMPARE(textOf(chars, first, last), QStringLiteral("paragraph"));
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(clipboard->text(), QStringLiteral("paragraph"));
}

void TestWindow::menuDuringADragTakesItsRun()
{
    QScopedPointer<MainWindow> window(openFixture(1.0, columns));
    QVERIFY(QTest::qWaitForWindowActive(window.data()));
    SelectionLabel *label = labelOf(window.data());
    QVERIFY(label);
    const QList<PageChar> chars = readPage(columns, 1.0);
    drag(label, pointOf(chars.at(charAt(chars, "first@0"))), pointOf(chars.at(charAt(chars, "closes@5"))));

    // the page menu opens while a new drag is held; the menu takes the mouse, and with it the release
    const QPoint at = pointOf(chars.at(charAt(chars, "paragraph@0")));
    press(label, at);
    moveHeld(label, pointOf(chars.at(charAt(chars, "the second@9"))));
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    ModalAnswerer answerer;
    answerer.then(ModalAnswerer::chooseEntry(QStringLiteral("Copy - ctrl + c")));
    window->showPageContextMenu(at);

    int first = -1;
    int last = -1;
    QVERIFY(highlighted(label, chars, 1.0, &first, &last));
    const QString shown = textOf(chars, first, last);
    QCOMPARE(shown, QStringLiteral("paragraph runs on\nand the second"));
    QCOMPARE(clipboard->text(), shown);
}

QTEST_MAIN(TestWindow)
#include "tst_selection_window.moc"
