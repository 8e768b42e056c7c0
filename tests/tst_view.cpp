/*
 * Checks ViewerWidget and the SelectionLabel inside it. The tests cover how a page image sizes the
 * label at several device pixel ratios, centring inside a larger viewport, and scaling of search
 * hit rectangles by zoom. They also cover scrolling the current hit into view, including huge and
 * infinite coordinates, the paint order and colours of the hit, current-hit and selection layers,
 * repaints when highlights are cleared, and forwarding of the label's selection signal. Pixel
 * checks grab the label into an image and compare colours within a small tolerance, working out
 * expected blends with a plain alpha-over formula. Tests that depend on scroll bars or paint
 * events show the widget and wait for it to be exposed; the others use a hidden widget.
 */
#include "pixelratio.h"
#include "selectionlabel.h"
#include "viewerwidget.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// Lets QList<QRectF> be a QTest data column.
Q_DECLARE_METATYPE(QList<QRectF>)

namespace {

// Counts the paint events of the widget it watches.
class PaintCounter : public QObject
{
public:
    // Public so a test can read it and reset it to zero between steps.
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets every event through; the filter only counts.
        return false;
    }
};

QImage whitePage(int width, int height)
{
    // Opaque RGB888, the same format grabs are converted to before being compared with a page.
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    return image;
}

// The colour a translucent layer leaves over an opaque one.
QColor over(const QColor &below, const QColor &layer)
{
    // Per-channel straight alpha blend; for yellow (alpha 70) over white, blue becomes 255 * (1 -
    // 70/255) = 185, while red and green stay 255.
    const double a = layer.alpha() / 255.0;
    return QColor(qRound(below.red() * (1 - a) + layer.red() * a), qRound(below.green() * (1 - a) + layer.green() * a),
        qRound(below.blue() * (1 - a) + layer.blue() * a));
}

bool near(const QColor &actual, const QColor &expected)
{
    // Three units per channel absorb rounding differences in the painter's blending.
    return qAbs(actual.red() - expected.red()) <= 3 && qAbs(actual.green() - expected.green()) <= 3
        && qAbs(actual.blue() - expected.blue()) <= 3;
}

QString describe(const QColor &actual, const QColor &expected)
{
    // Failure text for QVERIFY2, so a wrong colour shows both values.
    return QStringLiteral("got %1,%2,%3 expected %4,%5,%6")
        .arg(actual.red())
        .arg(actual.green())
        .arg(actual.blue())
        .arg(expected.red())
        .arg(expected.green())
        .arg(expected.blue());
}

// The colours the label is expected to paint for hits, the current hit, the current hit's outline
// and the selection; only the outline colour is opaque.
const QColor yellow(255, 255, 0, 70);
const QColor orange(255, 140, 0, 90);
const QColor crimson(220, 20, 60);
const QColor blue(0, 100, 255, 70);

} // namespace

class TestView : public QObject
{
    Q_OBJECT

private slots:
    void labelTakesImageSize_data();
    void labelTakesImageSize();
    void smallPageIsCentred();
    void nullImageKeepsSizeAndLayers();
    void highlightsAreScaled_data();
    void highlightsAreScaled();
    void currentHitIsScrolledIntoView_data();
    void currentHitIsScrolledIntoView();
    void currentHitFarOffThePage_data();
    void currentHitFarOffThePage();
    void layersArePaintedInOrder();
    void zeroWidthCurrentHitShowsItsOutline();
    void clearingHighlightsRepaintsOnlyWhenNeeded();
    void selectionSignalIsForwarded();

private:
    static QColor pixelAt(SelectionLabel *label, int x, int y);
};

QColor TestView::pixelAt(SelectionLabel *label, int x, int y)
{
    // The grab renders the label with its pixmap and every overlay it paints, so one pixel shows
    // the combined result.
    return label->grab().toImage().pixelColor(x, y);
}

void TestView::labelTakesImageSize_data()
{
    // The image's size in device pixels.
    QTest::addColumn<QSize>("size");
    // the ratio the image was drawn for, and the label's size in logical pixels
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QSize>("labelSize");

    // Adds a row only when runsAtRatio accepts its ratio; the pixel-exact comparison below relies
    // on the screen's ratio matching the image's.
    const auto row = [](const char *name, QSize size, double ratio, QSize labelSize) {
        if (runsAtRatio(ratio))
            QTest::newRow(name) << size << ratio << labelSize;
    };
    row("portrait", QSize(600, 800), 1, QSize(600, 800));
    row("odd width", QSize(613, 401), 1, QSize(613, 401));
    row("one pixel", QSize(1, 1), 1, QSize(1, 1));
    row("larger than the viewport", QSize(2400, 3000), 1, QSize(2400, 3000));
    row("letter drawn for ratio 2", QSize(1224, 1584), 2, QSize(612, 792));
    // 1191 / 2 = 595.5 rounds up to 596, and 1684 / 2 = 842 exactly.
    row("odd pixels at ratio 2", QSize(1191, 1684), 2, QSize(596, 842));
    row("letter drawn for ratio 1.5", QSize(918, 1188), 1.5, QSize(612, 792));
    // 148 pixels are 98.67 logical ones: no whole logical size has as many pixels at this ratio
    row("a third of a pixel over at ratio 1.5", QSize(148, 99), 1.5, QSize(99, 66));
}

void TestView::labelTakesImageSize()
{
    QFETCH(QSize, size);
    QFETCH(double, ratio);
    QFETCH(QSize, labelSize);

    ViewerWidget view;
    // The view is smaller than most images, so the label must not be clamped to the view's size.
    view.resize(500, 500);
    // pixels that any resampling would blur: a chequerboard of single pixels
    QImage image(size, QImage::Format_RGB888);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, (x + y) % 2 ? Qt::black : Qt::white);
    }
    // The ratio sets the label's logical size: pixels divided by the ratio.
    image.setDevicePixelRatio(ratio);
    view.setImage(image);
    QCOMPARE(view.label->size(), labelSize);
    // The pixmap keeps every pixel of the image and its ratio, with no resampling.
    QCOMPARE(view.label->pixmap().size(), size);
    QCOMPARE(view.label->pixmap().devicePixelRatio(), ratio);
    // on a screen of the image's ratio each pixel of the image is one pixel of the screen, from the label's
    // top-left corner; a fractional ratio may leave part of a pixel at the far edges to the background
    const QImage shown = view.label->grab().toImage().convertToFormat(QImage::Format_RGB888);
    // Only the image's own area, from the top-left corner, is compared, so anything past it at the
    // far edges does not matter.
    QCOMPARE(shown.copy(QRect(QPoint(0, 0), size)), image);

    // a second, smaller image shrinks the label again: nothing but setImage sizes it
    view.setImage(whitePage(50, 70));
    // 50 by 70 at the default ratio 1.
    QCOMPARE(view.label->size(), QSize(50, 70));
}

void TestView::smallPageIsCentred()
{
    ViewerWidget view;
    view.resize(1000, 1000);
    view.setImage(whitePage(600, 800));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QRect viewport = view.viewport()->rect();
    // Confirms the viewport really is larger than the page, otherwise there would be nothing to
    // centre.
    QVERIFY(viewport.width() > 600 && viewport.height() > 800);
    QCOMPARE(view.label->size(), QSize(600, 800));
    const QPoint offset = view.label->geometry().center() - viewport.center();
    // One pixel of slack allows for an odd amount of spare space split between both sides.
    QVERIFY2(qAbs(offset.x()) <= 1 && qAbs(offset.y()) <= 1,
        qPrintable(QStringLiteral("offset %1,%2").arg(offset.x()).arg(offset.y())));
}

void TestView::nullImageKeepsSizeAndLayers()
{
    ViewerWidget view;
    view.setImage(whitePage(300, 200));
    const QList<QRectF> boxes {QRectF(1, 2, 3, 4), QRectF(5, 6, 7, 8)};
    view.setCharRects(boxes);
    view.setSearchHighlights({QRectF(10, 10, 20, 20)}, QRectF(40, 40, 10, 10), 1.0);

    // A null image drops only the pixmap; the label's size and every overlay list stay as they
    // were.
    view.setImage(QImage());
    QCOMPARE(view.label->size(), QSize(300, 200));
    QVERIFY(view.label->pixmap().isNull());
    QCOMPARE(view.label->charRects, boxes);
    QCOMPARE(view.label->highlightRects, QList<QRectF> {QRectF(10, 10, 20, 20)});
    QCOMPARE(view.label->currentHighlight, QRectF(40, 40, 10, 10));

    // the layers are still painted over the empty label
    const QColor hit = pixelAt(view.label, 20, 20);
    const QColor outside = pixelAt(view.label, 150, 150);
    // (20, 20) lies in the hit spanning 10 to 30; (150, 150) lies outside every layer.
    QVERIFY(hit != outside);
}

void TestView::highlightsAreScaled_data()
{
    QTest::addColumn<QList<QRectF>>("rects");
    QTest::addColumn<QRectF>("current");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QList<QRectF>>("expectedRects");
    QTest::addColumn<QRectF>("expectedCurrent");

    QTest::newRow("zoom 1.5, all four components")
        << QList<QRectF> {QRectF(10, 20, 30, 40), QRectF(1.5, 2.5, 3.5, 4.5)} << QRectF(2, 4, 6, 8) << 1.5
        << QList<QRectF> {QRectF(15, 30, 45, 60), QRectF(2.25, 3.75, 5.25, 6.75)} << QRectF(3, 6, 9, 12);
    QTest::newRow("current at zoom 2") << QList<QRectF> {QRectF(10, 20, 30, 40)} << QRectF(10, 20, 30, 40) << 2.0
                                       << QList<QRectF> {QRectF(20, 40, 60, 80)} << QRectF(20, 40, 60, 80);
    QTest::newRow("zoom 1 keeps them") << QList<QRectF> {QRectF(7, 8, 9, 10)} << QRectF(7, 8, 9, 10) << 1.0
                                       << QList<QRectF> {QRectF(7, 8, 9, 10)} << QRectF(7, 8, 9, 10);
    QTest::newRow("null current stays null")
        << QList<QRectF> {QRectF(1, 1, 1, 1)} << QRectF() << 3.0 << QList<QRectF> {QRectF(3, 3, 3, 3)} << QRectF();
    QTest::newRow("no hits") << QList<QRectF>() << QRectF(5, 5, 5, 5) << 0.5 << QList<QRectF>()
                             << QRectF(2.5, 2.5, 2.5, 2.5);
    QTest::newRow("order kept") << QList<QRectF> {QRectF(30, 0, 1, 1), QRectF(10, 0, 1, 1), QRectF(20, 0, 1, 1)}
                                << QRectF() << 2.0
                                << QList<QRectF> {QRectF(60, 0, 2, 2), QRectF(20, 0, 2, 2), QRectF(40, 0, 2, 2)}
                                << QRectF();
}

void TestView::highlightsAreScaled()
{
    QFETCH(QList<QRectF>, rects);
    QFETCH(QRectF, current);
    QFETCH(double, zoom);
    QFETCH(QList<QRectF>, expectedRects);
    QFETCH(QRectF, expectedCurrent);

    ViewerWidget view;
    view.setImage(whitePage(200, 200));
    // A first call with other values shows that each call replaces the earlier highlights instead
    // of adding to them.
    view.setSearchHighlights({QRectF(100, 100, 1, 1)}, QRectF(100, 100, 1, 1), 1.0);
    view.setSearchHighlights(rects, current, zoom);
    QCOMPARE(view.label->highlightRects, expectedRects);
    QCOMPARE(view.label->currentHighlight, expectedCurrent);
    // Checked on its own because QRectF equality is fuzzy and would not prove a rectangle is
    // exactly null.
    QCOMPARE(view.label->currentHighlight.isNull(), expectedCurrent.isNull());
}

void TestView::currentHitIsScrolledIntoView_data()
{
    QTest::addColumn<QRectF>("current");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("startAtEnd");
    QTest::addColumn<QPoint>("target");

    // The target is the hit's centre times zoom: 1000 + 50 and 1500 + 50.
    QTest::newRow("far down and right") << QRectF(1000, 1500, 100, 100) << 1.0 << false << QPoint(1050, 1550);
    // (10 + 15) * 2 = 50 and (20 + 20) * 2 = 80, reached from a view scrolled to its far end.
    QTest::newRow("zoomed back near the top") << QRectF(10, 20, 30, 40) << 2.0 << true << QPoint(50, 80);
    QTest::newRow("null current goes to the corner") << QRectF() << 2.0 << true << QPoint(0, 0);
    // The centre 700.8, 901.4 lands on 700, 901.
    QTest::newRow("centre truncated") << QRectF(700.3, 900.9, 1, 1) << 1.0 << false << QPoint(700, 901);
}

void TestView::currentHitIsScrolledIntoView()
{
    QFETCH(QRectF, current);
    QFETCH(double, zoom);
    QFETCH(bool, startAtEnd);
    QFETCH(QPoint, target);

    ViewerWidget view;
    view.resize(400, 400);
    // A 3000-pixel page in a 400-pixel view leaves room to scroll both ways.
    view.setImage(whitePage(3000, 3000));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar *h = view.horizontalScrollBar();
    QScrollBar *v = view.verticalScrollBar();
    if (startAtEnd) {
        h->setValue(h->maximum());
        v->setValue(v->maximum());
    }

    view.setSearchHighlights({}, current, zoom);
    const QSize viewport = view.viewport()->size();
    // The target's position inside the viewport after scrolling.
    const int x = target.x() - h->value();
    const int y = target.y() - v->value();
    // inside the viewport by the margin wherever the scroll range lets it be
    QVERIFY2(x >= qMin(100, target.x()) && x <= viewport.width() - 100,
        qPrintable(QStringLiteral("x %1 in a viewport %2 wide").arg(x).arg(viewport.width())));
    // qMin lets a target near the top-left sit closer than the 100 margin when scrolling cannot go
    // further; a target y of 80 only needs y >= 80.
    QVERIFY2(y >= qMin(100, target.y()) && y <= viewport.height() - 100,
        qPrintable(QStringLiteral("y %1 in a viewport %2 high").arg(y).arg(viewport.height())));
    // The null case must go fully back to the origin, not merely within the margin.
    if (target == QPoint(0, 0)) {
        QCOMPARE(h->value(), 0);
        QCOMPARE(v->value(), 0);
    }
}

void TestView::currentHitFarOffThePage_data()
{
    QTest::addColumn<QRectF>("current");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("startAtEnd");
    // where the scroll bars end: -1 at their minimum, 1 at their maximum
    QTest::addColumn<int>("horizontal");
    QTest::addColumn<int>("vertical");

    const double inf = qInf();
    // a notes file can hold any numbers; past the page's edge the view goes as far as it can
    QTest::newRow("far right") << QRectF(99999999999999, 50, 40, 20) << 1.0 << false << 1 << -1;
    QTest::newRow("far left") << QRectF(-99999999999999, 50, 40, 20) << 1.0 << true << -1 << -1;
    // 1e300 times zoom 2 is still finite and far below the page, so the vertical bar ends at its
    // maximum.
    QTest::newRow("far down, zoomed") << QRectF(50, 1e300, 40, 20) << 2.0 << false << -1 << 1;
    QTest::newRow("far up and right") << QRectF(3e9, -3e9, 40, 20) << 1.0 << false << 1 << -1;
    // An infinite centre pins both bars at their maximum.
    QTest::newRow("infinite") << QRectF(inf, inf, 40, 20) << 1.0 << false << 1 << 1;
    // an infinite side and an infinite width against it leave no centre at all: the page's corner
    QTest::newRow("no centre") << QRectF(inf, -inf, -inf, inf) << 1.0 << true << -1 << -1;
}

void TestView::currentHitFarOffThePage()
{
    QFETCH(QRectF, current);
    QFETCH(double, zoom);
    QFETCH(bool, startAtEnd);
    QFETCH(int, horizontal);
    QFETCH(int, vertical);

    ViewerWidget view;
    view.resize(400, 400);
    view.setImage(whitePage(1000, 1000));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QScrollBar *h = view.horizontalScrollBar();
    QScrollBar *v = view.verticalScrollBar();
    if (startAtEnd) {
        h->setValue(h->maximum());
        v->setValue(v->maximum());
    }

    view.setSearchHighlights({current}, current, zoom);
    // The value is clamped to the scroll range in each direction, whatever the starting position.
    QCOMPARE(h->value(), horizontal > 0 ? h->maximum() : h->minimum());
    QCOMPARE(v->value(), vertical > 0 ? v->maximum() : v->minimum());
    // and painting it leaves the page as it was
    const QImage shot = view.label->grab().toImage().convertToFormat(QImage::Format_RGB888);
    QCOMPARE(shot.pixelColor(500, 500), QColor(Qt::white));
}

void TestView::layersArePaintedInOrder()
{
    ViewerWidget view;
    view.setImage(whitePage(200, 100));
    // hits at x 0..60, the current hit at x 80..120 (outline excluded below), selection over both
    view.setSearchHighlights({QRectF(0, 0, 60, 100), QRectF(150, 0, 20, 100)}, QRectF(80, 10, 40, 80), 1.0);
    SelectionLabel *label = view.label;
    // The selection spans x 40 to 100, overlapping the hit's 40 to 60 and the current hit's 80 to
    // 100.
    label->selectedRects = {QRectF(40, 0, 60, 100)};
    const QImage shot = label->grab().toImage();

    const QColor white(Qt::white);
    // Each probe pairs a point with the colour expected there; where layers overlap, blue is
    // blended over yellow or orange, so the selection is painted last.
    const struct
    {
        QPoint at;
        QColor expected;
    } probes[] = {
        {QPoint(20, 50), over(white, yellow)},
        {QPoint(160, 50), over(white, yellow)},
        {QPoint(110, 50), over(white, orange)},
        {QPoint(50, 50), over(over(white, yellow), blue)},
        {QPoint(90, 50), over(over(white, orange), blue)},
        {QPoint(130, 50), white},
    };
    for (const auto &probe : probes) {
        const QColor actual = shot.pixelColor(probe.at);
        QVERIFY2(near(actual, probe.expected),
            qPrintable(
                QStringLiteral("at %1,%2: ").arg(probe.at.x()).arg(probe.at.y()) + describe(actual, probe.expected)));
    }
    // the current hit carries an opaque crimson outline
    QVERIFY2(near(shot.pixelColor(120, 50), crimson), qPrintable(describe(shot.pixelColor(120, 50), crimson)));
}

void TestView::zeroWidthCurrentHitShowsItsOutline()
{
    ViewerWidget view;
    view.setImage(whitePage(100, 100));
    // A zero width is not null, since QRectF::isNull needs both width and height to be zero, so
    // the outline is still drawn along x 50.
    view.setSearchHighlights({}, QRectF(50, 20, 0, 60), 1.0);
    QVERIFY(!view.label->currentHighlight.isNull());
    const QImage shot = view.label->grab().toImage();
    QVERIFY2(near(shot.pixelColor(50, 50), crimson), qPrintable(describe(shot.pixelColor(50, 50), crimson)));
    // x 70 is past the outline, so a zero-width hit fills nothing beside its outline.
    QCOMPARE(shot.pixelColor(70, 50), QColor(Qt::white));

    // a null current hit paints nothing at all
    view.setSearchHighlights({}, QRectF(), 1.0);
    const QImage plain = view.label->grab().toImage().convertToFormat(QImage::Format_RGB888);
    QCOMPARE(plain, whitePage(100, 100));
}

void TestView::clearingHighlightsRepaintsOnlyWhenNeeded()
{
    ViewerWidget view;
    view.resize(300, 300);
    view.setImage(whitePage(200, 200));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Counts paints of the label only, not of the view around it.
    PaintCounter counter;
    view.label->installEventFilter(&counter);
    // Flushes the first paints before the counter is reset.
    QCoreApplication::processEvents();

    counter.paints = 0;
    view.clearSearchHighlights();
    QCoreApplication::processEvents();
    // Nothing was highlighted, so clearing must not schedule any repaint.
    QCOMPARE(counter.paints, 0);

    // only a current hit shown: clearing removes it and repaints
    view.setSearchHighlights({}, QRectF(10, 10, 5, 5), 1.0);
    // QTRY waits for the queued paint event rather than expecting it at once.
    QTRY_VERIFY(counter.paints > 0);
    counter.paints = 0;
    view.clearSearchHighlights();
    QVERIFY(view.label->currentHighlight.isNull());
    QVERIFY(view.label->highlightRects.isEmpty());
    QTRY_VERIFY(counter.paints > 0);
}

void TestView::selectionSignalIsForwarded()
{
    ViewerWidget view;
    QSignalSpy spy(&view, &ViewerWidget::textSelected);
    // Emitted directly on the label, with no mouse involved; the view must re-emit each signal
    // with its arguments unchanged.
    emit view.label->selectionMade(QRect(3, 4, 50, 60), 7, 12);
    // A null rectangle and -1 indices pass through as well.
    emit view.label->selectionMade(QRect(), -1, -1);
    QCOMPARE(spy.size(), 2);
    QCOMPARE(spy.at(0).at(0).toRect(), QRect(3, 4, 50, 60));
    QCOMPARE(spy.at(0).at(1).toInt(), 7);
    QCOMPARE(spy.at(0).at(2).toInt(), 12);
    QVERIFY(spy.at(1).at(0).toRect().isNull());
    QCOMPARE(spy.at(1).at(1).toInt(), -1);
    QCOMPARE(spy.at(1).at(2).toInt(), -1);
}

QTEST_MAIN(TestView)
#include "tst_view.moc"
