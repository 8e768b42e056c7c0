/*
 * Tests for SelectionLabel's character hit-testing and mouse gestures, and for how ViewerWidget
 * passes them on. A fixed set of character boxes is loaded with setCharRects, and synthetic mouse
 * events are sent straight to the label. The test then reads the label's selecting,
 * selectionStart, selectionEnd and selectedRects fields, along with each selectionMade signal's
 * arguments: the union rectangle, the first index and the last index. runScript turns a short text
 * into such an event sequence, so one data row describes a whole gesture and can check the
 * selected box count partway through it.
 */
#include "selectionlabel.h"
#include "viewerwidget.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

// Hit-testing and the press, drag and Shift-click gestures of the page label.
class TestView : public QObject
{
    Q_OBJECT

private slots:
    void gestures_data();
    void gestures();
    void ligatureLettersGoWithTheirGlyph_data();
    void ligatureLettersGoWithTheirGlyph();
    void viewForwardsTheSelection();
    void clearingDuringADragKeepsTheGestureButSelectsNothing();
    void mouseEventsDoNotReachTheParent();
    void contextMenuRequestReachesTheView();

private:
    static bool runScript(SelectionLabel &label, const QString &script, QString *error);
};

namespace {

// Three rows of boxes in label pixels:
//   0..29  x = 100 + 10 i, 8 wide, y 100..120 (2-pixel gaps between neighbours)
//   30..39 x = 100 + 10 (i - 30), 8 wide, y 130..150
//   40, 41 overlapping 20 × 20 boxes at x 100 and 110, y 200..220; 42 a zero-width box at x 300,
//   y 200..220; 43 a null box at (350, 200)
QList<QRectF> fixtureBoxes()
{
    QList<QRectF> boxes;
    for (int i = 0; i < 30; ++i)
        boxes.append(QRectF(100 + 10 * i, 100, 8, 20));
    for (int i = 0; i < 10; ++i)
        boxes.append(QRectF(100 + 10 * i, 130, 8, 20));
    // Boxes 40 and 41 overlap on x 110..120, so a point there lies in both.
    boxes.append(QRectF(100, 200, 20, 20));
    boxes.append(QRectF(110, 200, 20, 20));
    // A zero-width box of height 20 is not a null QRectF, so united still counts it. The 0 by 0
    // box below is null, and united ignores it.
    boxes.append(QRectF(300, 200, 0, 20));
    boxes.append(QRectF(350, 200, 0, 0));
    return boxes;
}

QRect unionOf(int first, int last)
{
    const QList<QRectF> boxes = fixtureBoxes();
    // Starting from a null rectangle makes the first box the union as it is.
    QRectF r;
    for (int i = first; i <= last; ++i)
        r = r.united(boxes.at(i));
    // Rounding to QRect matches the integer rectangle the signal carries.
    return r.toRect();
}

void send(QWidget *widget, QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons,
    Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // The global position is derived from the widget, so handlers that read either position get
    // consistent values.
    QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons, modifiers);
    // sendEvent delivers the event synchronously to the label alone, so no event loop or visible
    // window is needed.
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Runs a gesture script: steps separated by ';', each a verb and, where it takes one, a point "x,y".
//   p press left   sp Shift+left   cp Ctrl+left   scp Shift+Ctrl+left   d double click of the left button
//   m move (left held)   r release left   rp press right   rr release right   c clearSelection
//   nN check that N boxes are selected at this moment
bool TestView::runScript(SelectionLabel &label, const QString &script, QString *error)
{
    for (const QString &rawStep : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // A step made only of spaces gives an empty verb, which falls through to the unknown-step
        // error.
        const QStringList parts = rawStep.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = parts.value(0);
        QPoint pos;
        if (parts.size() > 1) {
            const QStringList xy = parts.at(1).split(QLatin1Char(','));
            // Missing coordinates read as 0, and steps without a point, such as "r", are sent at
            // (0, 0).
            pos = QPoint(xy.value(0).toInt(), xy.value(1).toInt());
        }
        if (verb == QLatin1String("p"))
            send(&label, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
        else if (verb == QLatin1String("sp"))
            send(&label, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        else if (verb == QLatin1String("cp"))
            send(&label, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
        else if (verb == QLatin1String("scp"))
            send(&label, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton,
                Qt::ShiftModifier | Qt::ControlModifier);
        else if (verb == QLatin1String("d"))
            send(&label, QEvent::MouseButtonDblClick, pos, Qt::LeftButton, Qt::LeftButton);
        else if (verb == QLatin1String("m"))
            send(&label, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton);
        else if (verb == QLatin1String("r"))
            send(&label, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
        else if (verb == QLatin1String("rp"))
            send(&label, QEvent::MouseButtonPress, pos, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        else if (verb == QLatin1String("rr"))
            send(&label, QEvent::MouseButtonRelease, pos, Qt::RightButton, Qt::LeftButton);
        else if (verb == QLatin1String("c"))
            label.clearSelection();
        else if (verb.startsWith(QLatin1Char('n'))) {
            // "n5" expects five boxes; a bare "n" expects none.
            const int expected = verb.mid(1).toInt();
            if (label.selectedRects.size() != expected) {
                *error = QStringLiteral("at '%1': %2 boxes selected, expected %3")
                             .arg(rawStep.trimmed())
                             .arg(label.selectedRects.size())
                             .arg(expected);
                return false;
            }
        } else {
            *error = QStringLiteral("unknown step '%1'").arg(rawStep);
            return false;
        }
    }
    return true;
}

void TestView::gestures_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QList<QRect>>("reported");

    // One report with a null union: a left click on empty space still emits once.
    const QList<QRect> nothing {QRect()};
    const QRect box2 = unionOf(2, 2);

    // x 125 lies in box 2 (120..128) and y 110 in the first row (100..120).
    QTest::newRow("click on a character") << "p 125,110; r" << 2 << 2 << QList<QRect> {box2};
    QTest::newRow("click on a box edge") << "p 120,100; r" << 2 << 2 << QList<QRect> {box2};
    QTest::newRow("click far to the side") << "p 600,110; r" << -1 << -1 << nothing;
    QTest::newRow("click above the text") << "p 150,50; r" << -1 << -1 << nothing;
    // y 125 falls between the first row (up to 120) and the second row (from 130).
    QTest::newRow("click between lines") << "p 150,125; r" << -1 << -1 << nothing;
    QTest::newRow("click below the text") << "p 150,400; r" << -1 << -1 << nothing;
    // The first row ends at 398, the right edge of box 29, and 494 is 96 pixels past that.
    // Likewise 4 is 96 pixels left of box 0's edge at 100. These rows fix the sideways reach at 96
    // pixels.
    QTest::newRow("exactly 96 right of the line") << "p 494,110; r" << 29 << 29 << QList<QRect> {unionOf(29, 29)};
    QTest::newRow("97 right of the line") << "p 495,110; r" << -1 << -1 << nothing;
    QTest::newRow("exactly 96 left of the line") << "p 4,110; r" << 0 << 0 << QList<QRect> {unionOf(0, 0)};
    QTest::newRow("97 left of the line") << "p 3,110; r" << -1 << -1 << nothing;
    QTest::newRow("on the line's top edge, off to the side")
        << "p 450,100; r" << 29 << 29 << QList<QRect> {unionOf(29, 29)};
    // x 109 is one pixel past box 0 (ending at 108) and one short of box 1 (starting at 110), and
    // the tie goes to box 0.
    QTest::newRow("tie between neighbours") << "p 109,110; r" << 0 << 0 << QList<QRect> {unionOf(0, 0)};
    // x 115 lies in both box 40 (100..120) and box 41 (110..130); box 40 is chosen.
    QTest::newRow("overlapping boxes") << "p 115,210; r" << 40 << 40 << QList<QRect> {unionOf(40, 40)};
    // 165 lies in box 6 (160..168), so boxes 2..6 give the five checked by n5.
    QTest::newRow("drag forward") << "p 125,110; m 165,110; n5; r" << 2 << 6 << QList<QRect> {unionOf(2, 6)};
    // (205, 110) is box 10, and (125, 140) is box 32 on the second row, so 23 boxes are selected.
    QTest::newRow("drag onto the next line") << "p 205,110; m 125,140; r" << 10 << 32 << QList<QRect> {unionOf(10, 32)};
    QTest::newRow("drag back, then Shift-click further on")
        << "p 205,110; m 145,110; n7; r; sp 305,110; r" << 10 << 20 << QList<QRect> {unionOf(4, 10), unionOf(10, 20)};
    // Without an anchor, Shift-click moves only the end to box 2, selects nothing and reports a
    // null union.
    QTest::newRow("Shift-click without an anchor") << "sp 125,110; n0; r" << -1 << 2 << nothing;
    QTest::newRow("Shift-click after a clear")
        << "p 125,110; r; c; sp 205,110; r" << -1 << 10 << QList<QRect> {box2, QRect()};
    QTest::newRow("moving after a Shift-click changes nothing")
        << "p 125,110; r; sp 205,110; m 305,110; n9; r" << 2 << 10 << QList<QRect> {box2, unionOf(2, 10)};
    QTest::newRow("Shift with Ctrl is still a Shift-click")
        << "p 125,110; r; scp 205,110; r" << 2 << 10 << QList<QRect> {box2, unionOf(2, 10)};
    QTest::newRow("Ctrl-click is a plain press")
        << "p 125,110; r; cp 205,110; r" << 10 << 10 << QList<QRect> {box2, unionOf(10, 10)};
    // A press in empty space leaves no anchor, so dragging over text moves the end to box 10 but
    // selects nothing.
    QTest::newRow("drag starting in empty space") << "p 600,110; m 125,110; m 205,110; n0; r" << -1 << 10 << nothing;
    QTest::newRow("drag off the text and back")
        << "p 125,110; m 165,110; n5; m 165,300; n0; m 205,110; n9; r" << 2 << 10 << QList<QRect> {unionOf(2, 10)};
    QTest::newRow("right press during a left drag")
        << "p 125,110; m 205,110; rp 205,110; n9; rr 205,110; m 305,110; r" << 2 << 10 << QList<QRect> {unionOf(2, 10)};
    // No report at all, unlike a left click on empty space.
    QTest::newRow("right button alone") << "rp 125,110; rr 125,110" << -1 << -1 << QList<QRect> {};
    QTest::newRow("right click keeps the selection")
        << "p 125,110; m 165,110; r; rp 305,110; rr 305,110" << 2 << 6 << QList<QRect> {unionOf(2, 6)};
    QTest::newRow("move and release without a press") << "m 125,110; r" << -1 << -1 << QList<QRect> {};
    // The double click acts as a fresh press on box 2 and reports it after the earlier box 10.
    QTest::newRow("double click") << "p 205,110; r; d 125,110; r" << 2 << 2 << QList<QRect> {unionOf(10, 10), box2};
    QTest::newRow("zero-width box") << "p 300,210; r" << 42 << 42 << QList<QRect> {QRect(300, 200, 0, 20)};
    QTest::newRow("zero-width box widens the union")
        << "p 125,210; m 300,210; r" << 41 << 42 << QList<QRect> {QRect(110, 200, 190, 20)};
    QTest::newRow("null box adds nothing")
        << "p 300,210; m 350,200; n2; r" << 42 << 43 << QList<QRect> {QRect(300, 200, 0, 20)};
}

void TestView::gestures()
{
    QFETCH(QString, script);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QList<QRect>, reported);

    SelectionLabel label;
    label.resize(800, 600);
    label.setCharRects(fixtureBoxes());
    QSignalSpy spy(&label, &SelectionLabel::selectionMade);

    QString error;
    QVERIFY2(runScript(label, script, &error), qPrintable(error));

    // Every gesture in the table has finished by the end of its script, so no drag may remain in
    // progress.
    QCOMPARE(label.selecting, false);
    QCOMPARE(label.selectionStart, start);
    QCOMPARE(label.selectionEnd, end);
    QList<QRectF> expectedBoxes;
    if (start != -1 && end != -1) {
        const QList<QRectF> boxes = fixtureBoxes();
        // A backward drag leaves start above end, so the expected boxes run from the smaller index
        // to the larger.
        for (int i = qMin(start, end); i <= qMax(start, end); ++i)
            expectedBoxes.append(boxes.at(i));
    }
    QCOMPARE(label.selectedRects, expectedBoxes);
    QCOMPARE(label.hasSelection(), !expectedBoxes.isEmpty());

    QList<QRect> got;
    for (const QList<QVariant> &args : std::as_const(spy))
        got.append(args.at(0).toRect());
    QCOMPARE(got, reported);
    for (int i = 0; i < got.size(); ++i)
        QCOMPARE(got.at(i).isNull(), reported.at(i).isNull());

    // each report names its boxes in ascending order, the same ones whose union it carries
    for (const QList<QVariant> &args : std::as_const(spy)) {
        const int first = args.at(1).toInt();
        const int last = args.at(2).toInt();
        if (first == -1) {
            QCOMPARE(last, -1);
            QVERIFY(args.at(0).toRect().isNull());
        } else {
            QVERIFY(first <= last);
            QCOMPARE(unionOf(first, last), args.at(0).toRect());
        }
    }
    if (!spy.isEmpty()) {
        const QList<QVariant> &lastReport = spy.last();
        // The last report carries the final range in ascending order, or -1 and -1 when nothing is
        // selected.
        QCOMPARE(lastReport.at(1).toInt(), expectedBoxes.isEmpty() ? -1 : qMin(start, end));
        QCOMPARE(lastReport.at(2).toInt(), expectedBoxes.isEmpty() ? -1 : qMax(start, end));
    }
}

// MuPDF splits a ligature glyph into letters: the first has the glyph's box, the others empty boxes on
// its far edge. Here: "o", "ff" (boxes 1, 2), "o" on one line; "f" and an empty box at the start of the
// next line; and, in text set upwards, "o" and "fi" (boxes 7, 8) whose second letter has no height.
static QList<QRectF> ligatureBoxes()
{
    return {QRectF(100, 100, 10, 20), QRectF(110, 100, 12, 20), QRectF(122, 100, 0, 20), QRectF(122, 100, 10, 20),
        QRectF(132, 100, 6, 20), QRectF(100, 130, 0, 20), QRectF(300, 300, 20, 10), QRectF(300, 288, 20, 12),
        QRectF(300, 288, 20, 0)};
}

void TestView::ligatureLettersGoWithTheirGlyph_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");

    // x 116 lies in box 1, and the empty letter box 2 on its right edge is pulled in with it.
    QTest::newRow("a click on the glyph") << "p 116,110; r" << 1 << 2;
    QTest::newRow("a drag onto the glyph") << "p 105,110; m 120,110; r" << 0 << 2;
    QTest::newRow("backwards from the glyph") << "p 120,110; m 105,110; r" << 0 << 2;
    // x 127 lies in box 3 (122..132), past the glyph, so both of its letters are included.
    QTest::newRow("a drag over the glyph") << "p 105,110; m 127,110; r" << 0 << 3;
    QTest::newRow("a Shift-click onto the glyph") << "p 105,110; r; sp 116,110; r" << 0 << 2;
    // Box 4 ends the first line. The empty box 5 at the start of the next line is not pulled in.
    QTest::newRow("an empty box on the next line stays out") << "p 135,110; r" << 4 << 4;
    // y 305 lies in box 6 and y 295 in box 7. The height-less box 8 belongs to glyph 7 and joins
    // it.
    QTest::newRow("upwards text") << "p 310,305; m 310,295; r" << 6 << 8;
}

void TestView::ligatureLettersGoWithTheirGlyph()
{
    QFETCH(QString, script);
    QFETCH(int, first);
    QFETCH(int, last);

    SelectionLabel label;
    label.resize(800, 600);
    const QList<QRectF> boxes = ligatureBoxes();
    label.setCharRects(boxes);
    QSignalSpy spy(&label, &SelectionLabel::selectionMade);

    QString error;
    QVERIFY2(runScript(label, script, &error), qPrintable(error));
    QVERIFY(!spy.isEmpty());
    QCOMPARE(spy.last().at(1).toInt(), first);
    QCOMPARE(spy.last().at(2).toInt(), last);
    // the highlight holds the letters too, and looks as the glyph's own box does
    QCOMPARE(label.selectedRects, boxes.mid(first, last - first + 1));
    QRectF united;
    for (int i = first; i <= last; ++i)
        united = united.united(boxes.at(i));
    QCOMPARE(spy.last().at(0).toRect(), united.toRect());
}

void TestView::viewForwardsTheSelection()
{
    ViewerWidget view;
    QImage image(800, 600, QImage::Format_RGB888);
    image.fill(Qt::white);
    view.setImage(image);
    view.setCharRects(fixtureBoxes());
    QSignalSpy spy(&view, &ViewerWidget::textSelected);

    // A press alone already makes a selection on the view before any move or release.
    send(view.label, QEvent::MouseButtonPress, QPoint(125, 110), Qt::LeftButton, Qt::LeftButton);
    QVERIFY(view.hasSelection());
    send(view.label, QEvent::MouseMove, QPoint(145, 110), Qt::NoButton, Qt::LeftButton);
    send(view.label, QEvent::MouseButtonRelease, QPoint(145, 110), Qt::LeftButton, Qt::NoButton);
    // One textSelected for the whole drag, carrying the same union and indices as the label's
    // report.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toRect(), unionOf(2, 4));
    QCOMPARE(spy.at(0).at(1).toInt(), 2);
    QCOMPARE(spy.at(0).at(2).toInt(), 4);

    // Clearing through the view resets the label's anchor and end to -1.
    view.clearSelection();
    QVERIFY(!view.hasSelection());
    QCOMPARE(view.label->selectionStart, -1);
    QCOMPARE(view.label->selectionEnd, -1);
}

void TestView::clearingDuringADragKeepsTheGestureButSelectsNothing()
{
    SelectionLabel label;
    label.setCharRects(fixtureBoxes());
    QSignalSpy spy(&label, &SelectionLabel::selectionMade);

    send(&label, QEvent::MouseButtonPress, QPoint(125, 110), Qt::LeftButton, Qt::LeftButton);
    label.clearSelection();
    // Clearing removes the anchor but not the gesture, so the label is still selecting.
    QVERIFY(label.selecting);
    send(&label, QEvent::MouseMove, QPoint(205, 110), Qt::NoButton, Qt::LeftButton);
    QVERIFY(!label.hasSelection());
    // The move still updates the end to box 10, yet with no anchor nothing is selected.
    QCOMPARE(label.selectionEnd, 10);
    send(&label, QEvent::MouseButtonRelease, QPoint(205, 110), Qt::LeftButton, Qt::NoButton);
    QCOMPARE(spy.size(), 1);
    // The release still reports, with a null union.
    QVERIFY(spy.at(0).at(0).toRect().isNull());
}

void TestView::mouseEventsDoNotReachTheParent()
{
    QWidget parent;
    // Parenting the label means any mouse event it ignores would propagate to the parent, where
    // the filter would count it.
    auto *label = new SelectionLabel(&parent);
    label->setCharRects(fixtureBoxes());

    struct Counter : QObject
    {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
                ++presses;
            // Returning false only observes; it does not block delivery.
            return false;
        }
    } counter;
    parent.installEventFilter(&counter);

    send(label, QEvent::MouseButtonPress, QPoint(600, 110), Qt::LeftButton, Qt::LeftButton);
    send(label, QEvent::MouseButtonRelease, QPoint(600, 110), Qt::LeftButton, Qt::NoButton);
    send(label, QEvent::MouseButtonPress, QPoint(125, 110), Qt::RightButton, Qt::RightButton);
    send(label, QEvent::MouseButtonRelease, QPoint(125, 110), Qt::RightButton, Qt::NoButton);
    // Neither the empty-space left click nor the right click on text may be passed up to the
    // parent.
    QCOMPARE(counter.presses, 0);
}

void TestView::contextMenuRequestReachesTheView()
{
    // the page's context menu is the view's: the label must let the request pass to it
    ViewerWidget view;
    QImage image(800, 600, QImage::Format_RGB888);
    image.fill(Qt::white);
    view.setImage(image);
    view.setCharRects(fixtureBoxes());
    // With CustomContextMenu, the view emits customContextMenuRequested instead of opening a menu
    // itself.
    view.setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy requests(&view, &QWidget::customContextMenuRequested);

    send(view.label, QEvent::MouseButtonPress, QPoint(125, 110), Qt::LeftButton, Qt::LeftButton);
    send(view.label, QEvent::MouseButtonRelease, QPoint(125, 110), Qt::LeftButton, Qt::NoButton);
    send(view.label, QEvent::MouseButtonPress, QPoint(205, 110), Qt::RightButton, Qt::RightButton);
    send(view.label, QEvent::MouseButtonRelease, QPoint(205, 110), Qt::RightButton, Qt::NoButton);
    // The menu event goes to the label, so it reaches the view only if the label lets it pass.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(205, 110), view.label->mapToGlobal(QPoint(205, 110)));
    QApplication::sendEvent(view.label, &menuEvent);

    QCOMPARE(requests.size(), 1);
    QVERIFY(view.hasSelection());
    // The right click and the menu request leave the left click's one-box selection on box 2 as it
    // was.
    QCOMPARE(view.label->selectionStart, 2);
    QCOMPARE(view.label->selectionEnd, 2);
}

QTEST_MAIN(TestView)
#include "tst_selection_view.moc"
