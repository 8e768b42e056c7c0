/*
 * Drives a real, shown MainWindow and checks its state through members such as documents,
 * settings, pageCache, the labels and the actions. Private slots are called by name through
 * QMetaObject::invokeMethod. init deletes the settings file before each test, so every window
 * starts from defaults. Modal QInputDialogs are answered by answerPrompt, which queues a
 * zero-delay timer before the call that opens the dialog; the timer then fires inside the dialog's
 * own event loop. Books come from PdfBuilder in a temporary directory, and notes come from
 * NotesStore records.
 */
#include "appsettings.h"
#include "mainwindow.h"
#include "mupdfdocument.h"
#include "note.h"
#include "notesstore.h"
#include "pdfbuilder.h"
#include "pixelratio.h"
#include "viewerwidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

// What a modal input dialog showed when it was answered.
struct PromptSeen
{
    // Stays false when no modal QInputDialog was active as the queued answer ran.
    bool shown = false;
    QString title;
    QString label;
    int value = 0;
    int minimum = 0;
    int maximum = 0;
};

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and every data row. A window closed in one test writes its
    // settings, which would otherwise become the next window's starting zoom.
    void init();

    void pagingAtTheEndsStillRenders_data();
    void pagingAtTheEndsStillRenders();
    void goToPage_data();
    void goToPage();
    void goToCurrentPageKeepsSelection();
    void documentWithoutPages();
    void zoomSteps_data();
    void zoomSteps();
    void zoomStepsAtTheBounds_data();
    void zoomStepsAtTheBounds();
    void pageOverTheRenderLimitIsDrawnSmaller_data();
    void pageOverTheRenderLimitIsDrawnSmaller();
    void zoomDialog_data();
    void zoomDialog();
    void zoomLabelBeyondIntRange_data();
    void zoomLabelBeyondIntRange();
    void promptsNeedATab();
    void fitToWindow();
    void fitToWindowStaysInRange_data();
    void fitToWindowStaysInRange();
    void storedZoomOutOfRange_data();
    void storedZoomOutOfRange();
    void invertWithoutDocumentAppliesToNext();
    void invertActionKeepsMarkAndFlagTogether();
    void statusBarToggledTwice();
    void fullScreenLeavesToNormal();
    void pageTurnShowsTheTop_data();
    void pageTurnShowsTheTop();

private:
    // A positive side gives square pages of that many points; otherwise default-sized pages. The
    // default name holds the page count and side, e.g. "book3-0.pdf", so books of one shape reuse
    // one file. The write result is not checked; callers check documents.size() instead.
    QString writeBook(int pages, const QString &name = QString(), double side = 0);
    // Opens a shown window of a known size on a fresh document, of Letter pages or square ones.
    void openShown(MainWindow &window, int pages, double side = 0);
    // Answers the next modal input dialog: a value to set and accept, or -1 to cancel.
    static void answerPrompt(PromptSeen *seen, int value);
    // Fakes a held selection by setting the rectangle and enabling copy, without any mouse drag.
    static void holdSelection(MainWindow &window);
    // What the current tab's page label shows.
    static QImage shownImage(MainWindow &window);

    // Holds every written book and the notes file beside the tall book.
    QTemporaryDir dir;
};

void TestWindow::init()
{
    QFile::remove(AppSettings::filePath());
}

QString TestWindow::writeBook(int pages, const QString &name, double side)
{
    PdfBuilder pdf;
    for (int p = 0; p < pages; ++p) {
        if (side > 0)
            pdf.addTextPage({QStringLiteral("Page %1").arg(p + 1)}, side, side, 8);
        else
            pdf.addTextPage({QStringLiteral("Page %1 of the book").arg(p + 1)});
    }
    const QString path = dir.filePath(name.isEmpty() ? QStringLiteral("book%1-%2.pdf").arg(pages).arg(side) : name);
    pdf.write(path);
    return path;
}

void TestWindow::openShown(MainWindow &window, int pages, double side)
{
    // A fixed size and an exposed window give the view a real viewport before any page is laid
    // out.
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Set before opening, so the page renders at 100 % whatever default the settings would give.
    window.settings.zoomFactor = 1.0;
    window.openDocument(writeBook(pages, QString(), side), 0);
    QCOMPARE(window.documents.size(), 1);
}

void TestWindow::answerPrompt(PromptSeen *seen, int value)
{
    // Queued on qApp before the dialog exists. Once the dialog's exec() loop runs, this fires
    // while the dialog is the active modal widget.
    QTimer::singleShot(0, qApp, [seen, value] {
        auto *dialog = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
        // No modal input dialog means nothing to answer, and seen->shown stays false;
        // promptsNeedATab depends on this.
        if (!dialog)
            return;
        auto *spin = dialog->findChild<QSpinBox *>();
        seen->shown = true;
        seen->title = dialog->windowTitle();
        seen->label = dialog->labelText();
        seen->value = spin->value();
        seen->minimum = spin->minimum();
        seen->maximum = spin->maximum();
        // A negative value rejects the dialog after recording what it showed.
        if (value < 0) {
            dialog->reject();
            return;
        }
        // QSpinBox clamps the value into its range, so 11 on a 10-page book is accepted as 10.
        spin->setValue(value);
        dialog->accept();
    });
}

void TestWindow::holdSelection(MainWindow &window)
{
    // stands for a selection the view reported over real text
    window.selectionRect = QRect(10, 10, 50, 20);
    window.copyAction->setEnabled(true);
}

QImage TestWindow::shownImage(MainWindow &window)
{
    ViewerWidget *view = window.currentView();
    auto *label = view ? qobject_cast<QLabel *>(view->widget()) : nullptr;
    // A null image when there is no current view or its widget is not a QLabel.
    return label ? label->pixmap().toImage() : QImage();
}

void TestWindow::pagingAtTheEndsStillRenders_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("prevEnabled");
    QTest::addColumn<bool>("nextEnabled");

    // Three pages. The button flags describe the state after the move: on page index 2 next is
    // disabled, on index 0 previous is.
    QTest::newRow("next in the middle") << 1 << true << 2 << true << false;
    QTest::newRow("prev in the middle") << 1 << false << 0 << false << true;
    QTest::newRow("next on the last page") << 2 << true << 2 << true << false;
    QTest::newRow("prev on the first page") << 0 << false << 0 << false << true;
}

void TestWindow::pagingAtTheEndsStillRenders()
{
    QFETCH(int, start);
    QFETCH(bool, forward);
    QFETCH(int, expected);
    QFETCH(bool, prevEnabled);
    QFETCH(bool, nextEnabled);

    MainWindow window;
    openShown(window, 3);
    window.documents.first()->setCurrentPage(start);
    // Rendered once, so the label and buttons reflect the start page before the command.
    window.renderActivePage();
    holdSelection(window);

    // Invoked by name, so nextPage and prevPage must remain slots under these names; after a
    // rename the call does nothing and only the comparisons below fail.
    QMetaObject::invokeMethod(&window, forward ? "nextPage" : "prevPage");
    QCOMPARE(window.documents.first()->currentPage(), expected);
    // shown again, so the selection is gone even where the page did not move
    QVERIFY(window.selectionRect.isNull());
    QVERIFY(!window.copyAction->isEnabled());
    // The label counts pages from one while currentPage counts from zero.
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page %1 of 3").arg(expected + 1));
    QCOMPARE(window.prevPageButton->isEnabled(), prevEnabled);
    QCOMPARE(window.nextPageButton->isEnabled(), nextEnabled);
}

void TestWindow::goToPage_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("entered");
    QTest::addColumn<int>("expected");

    // entered is one-based and expected zero-based. 11 is clamped by the spin box to 10, i.e.
    // index 9; 0 is raised to the minimum 1, i.e. index 0; -1 cancels.
    QTest::newRow("10 pages at 4, enter 10") << 10 << 4 << 10 << 9;
    QTest::newRow("10 pages at 4, enter 1") << 10 << 4 << 1 << 0;
    QTest::newRow("10 pages at 4, cancel") << 10 << 4 << -1 << 4;
    QTest::newRow("past the end is held at the last") << 10 << 4 << 11 << 9;
    QTest::newRow("below 1 is held at 1") << 3 << 2 << 0 << 0;
}

void TestWindow::goToPage()
{
    QFETCH(int, pages);
    QFETCH(int, start);
    QFETCH(int, entered);
    QFETCH(int, expected);

    MainWindow window;
    openShown(window, pages);
    window.documents.first()->setCurrentPage(start);
    window.renderActivePage();

    PromptSeen seen;
    answerPrompt(&seen, entered);
    // Triggering the action runs the same prompt. The dialog starts at the current page plus one
    // and spans 1 to the page count.
    window.goToPageAction->trigger();
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Go to Page"));
    QCOMPARE(seen.label, QStringLiteral("Enter page number:"));
    QCOMPARE(seen.value, start + 1);
    QCOMPARE(seen.minimum, 1);
    QCOMPARE(seen.maximum, pages);
    QCOMPARE(window.documents.first()->currentPage(), expected);
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page %1 of %2").arg(expected + 1).arg(pages));
}

void TestWindow::goToCurrentPageKeepsSelection()
{
    MainWindow window;
    openShown(window, 5);
    window.documents.first()->setCurrentPage(2);
    window.renderActivePage();
    holdSelection(window);

    PromptSeen seen;
    // Entering 3 on index 2 names the current page, so nothing is re-rendered and the selection
    // and copy action survive.
    answerPrompt(&seen, 3);
    QMetaObject::invokeMethod(&window, "promptForPageNumber");
    QVERIFY(seen.shown);
    QCOMPARE(window.documents.first()->currentPage(), 2);
    QCOMPARE(window.selectionRect, QRect(10, 10, 50, 20));
    QVERIFY(window.copyAction->isEnabled());
}

void TestWindow::documentWithoutPages()
{
    MainWindow window;
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.settings.zoomFactor = 1.0;
    const QString path = dir.filePath(QStringLiteral("empty.pdf"));
    QVERIFY(PdfBuilder().write(path));
    window.openDocument(path, 0);
    QCOMPARE(window.documents.size(), 1);
    QCOMPARE(window.documents.first()->pageCount(), 0);

    // Index 0 shown one-based against a count of 0.
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page 1 of 0"));
    QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: 100%"));
    QVERIFY(!window.prevPageButton->isEnabled());
    QVERIFY(!window.nextPageButton->isEnabled());

    PromptSeen seen;
    answerPrompt(&seen, 5);
    QMetaObject::invokeMethod(&window, "promptForPageNumber");
    QVERIFY(seen.shown);
    QCOMPARE(seen.minimum, 1);
    // With no pages the dialog still spans 1..1. The entered 5 is clamped to 1, i.e. index 0,
    // which changes nothing.
    QCOMPARE(seen.maximum, 1);
    QCOMPARE(window.documents.first()->currentPage(), 0);
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page 1 of 0"));

    // no page size: the fit leaves the zoom alone
    QMetaObject::invokeMethod(&window, "fitToWindow");
    QCOMPARE(window.settings.zoomFactor, 1.0);
}

void TestWindow::zoomSteps_data()
{
    QTest::addColumn<int>("ins");
    QTest::addColumn<int>("outs");
    QTest::addColumn<QString>("label");
    // the factor where the steps stop, or 0 where they never reach a bound
    QTest::addColumn<double>("bound");

    // Each step multiplies or divides by 1.1: 1.1³ = 1.331 reads 133 %, and 1 / 1.1 = 0.909 reads
    // 90 %, since the label cuts toward zero.
    QTest::newRow("three in") << 3 << 0 << QStringLiteral("Zoom: 133%") << 0.0;
    QTest::newRow("one out") << 0 << 1 << QStringLiteral("Zoom: 90%") << 0.0;
    QTest::newRow("one in") << 1 << 0 << QStringLiteral("Zoom: 110%") << 0.0;
    QTest::newRow("in and out") << 1 << 1 << QStringLiteral("Zoom: 100%") << 0.0;
    // a held key: the steps stop at the zoom dialog's bounds
    QTest::newRow("forty out stop at 10 %") << 0 << 40 << QStringLiteral("Zoom: 10%") << 0.1;
    QTest::newRow("forty in stop at 1000 %") << 40 << 0 << QStringLiteral("Zoom: 1000%") << 10.0;
}

void TestWindow::zoomSteps()
{
    QFETCH(int, ins);
    QFETCH(int, outs);
    QFETCH(QString, label);
    QFETCH(double, bound);

    MainWindow window;
    // small pages, since forty steps in render ever larger images up to 1000 %
    openShown(window, 2, 100);
    // Built with the same operations in the same order as the window's steps, so an exact ==
    // comparison holds. Bound rows compare exactly to 0.1 and 10.0, so the clamp sets the bound
    // itself.
    double expected = 1.0;
    for (int i = 0; i < ins; ++i) {
        QMetaObject::invokeMethod(&window, "zoomIn");
        expected *= 1.1;
    }
    for (int i = 0; i < outs; ++i) {
        QMetaObject::invokeMethod(&window, "zoomOut");
        expected /= 1.1;
    }
    // step by step in double precision: three steps end a little above the exact cube
    QVERIFY(window.settings.zoomFactor == (bound > 0 ? bound : expected));
    if (ins == 3)
        QVERIFY(window.settings.zoomFactor > 1.331);
    QCOMPARE(window.zoomLabel->text(), label);
    QVERIFY(!shownImage(window).isNull());
}

void TestWindow::zoomStepsAtTheBounds_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<bool>("in");
    QTest::addColumn<double>("expected");

    QTest::newRow("in at 1000 %") << 10.0 << true << 10.0;
    QTest::newRow("out at 10 %") << 0.1 << false << 0.1;
    // 9.5 × 1.1 = 10.45 is held at 10, and 0.105 / 1.1 ≈ 0.0955 is raised to 0.1.
    QTest::newRow("in just below 1000 %") << 9.5 << true << 10.0;
    QTest::newRow("out just above 10 %") << 0.105 << false << 0.1;
    // neither the settings file nor a fit gives a factor outside any longer; should one come, a step never
    // moves it further out
    QTest::newRow("in from a stored 5000 %") << 50.0 << true << 50.0;
    // 50 / 1.1 ≈ 45.5 is pulled to 10, and 0.01 × 1.1 = 0.011 is raised to 0.1.
    QTest::newRow("out from a stored 5000 %") << 50.0 << false << 10.0;
    QTest::newRow("in from a stored 1 %") << 0.01 << true << 0.1;
    QTest::newRow("out from a stored 1 %") << 0.01 << false << 0.01;
}

void TestWindow::zoomStepsAtTheBounds()
{
    QFETCH(double, start);
    QFETCH(bool, in);
    QFETCH(double, expected);

    MainWindow window;
    openShown(window, 1, 100);
    window.settings.zoomFactor = start;
    window.renderActivePage();
    // A marker entry whose cost, 48, is its 4 × 4 × 3 bytes. It survives only when no zoom change
    // emptied the cache.
    window.pageCache.insert(QStringLiteral("other"), new QImage(4, 4, QImage::Format_RGB888), 48);

    QMetaObject::invokeMethod(&window, in ? "zoomIn" : "zoomOut");
    QVERIFY(window.settings.zoomFactor == expected);
    // a step that changes nothing does not render either: a held key at a bound costs nothing
    QCOMPARE(window.pageCache.contains(QStringLiteral("other")), expected == start);
    // qint64, not int, so the expected text is formed the way the label truncates the percentage.
    QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: %1%").arg(qint64(expected * 100.0)));
}

void TestWindow::pageOverTheRenderLimitIsDrawnSmaller_data()
{
    QTest::addColumn<double>("ratio");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<double>("side");
    QTest::addColumn<bool>("afterLetter");
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<QString>("zoomText");

    const auto row = [](const char *name, double ratio, double zoom, double side, bool afterLetter, QSize imageSize,
                         const char *zoomText) {
        // Rows are added only for the ratios that runsAtRatio accepts.
        if (runsAtRatio(ratio))
            QTest::newRow(name) << ratio << zoom << side << afterLetter << imageSize << QString::fromLatin1(zoomText);
    };
    // 512 MiB of RGB pixels is the most a page image may take: a square page is drawn 13377 pixels a side,
    // since 13377² × 3 bytes fit and 13378² × 3 do not
    row("letter at 5000 %", 1, 50.0, 0.0, false, QSize(11759, 15218), "Zoom: 1921%");
    // 13377 / 14400 ≈ 0.929 reads 92 %, and 13377 / 15000 ≈ 0.892 reads 89 %.
    row("poster page at 100 %", 1, 1.0, 14400.0, false, QSize(13377, 13377), "Zoom: 92%");
    row("drawing of 15000 pt after a letter, at 100 %", 1, 1.0, 15000.0, true, QSize(13377, 13377), "Zoom: 89%");
    // the limit counts the pixels drawn for the screen, and the status bar shows the zoom that leaves
    row("poster page at 100 %, ratio 2", 2, 1.0, 14400.0, false, QSize(13377, 13377), "Zoom: 46%");
    row("drawing of 15000 pt after a letter, ratio 1.5", 1.5, 1.0, 15000.0, true, QSize(13377, 13377), "Zoom: 59%");
}

void TestWindow::pageOverTheRenderLimitIsDrawnSmaller()
{
    QFETCH(double, ratio);
    QFETCH(double, zoom);
    QFETCH(double, side);
    QFETCH(bool, afterLetter);
    QFETCH(QSize, imageSize);
    QFETCH(QString, zoomText);

    MainWindow window;
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.settings.zoomFactor = zoom;
    PdfBuilder pdf;
    if (afterLetter)
        pdf.addTextPage({QStringLiteral("A letter")});
    const QString text = side > 0 ? QStringLiteral("A poster") : QStringLiteral("A letter");
    if (side > 0)
        pdf.addTextPage({text}, side, side);
    else
        pdf.addTextPage({text});
    // a book of its own, for a notes file of its own
    const QString path = dir.filePath(QStringLiteral("limit-%1-%2.pdf").arg(side).arg(zoom));
    QVERIFY(pdf.write(path));
    // The first page's expected image size in device pixels, e.g. 918 × 1188 at ratio 1.5.
    const QSize letter = (QSizeF(612, 792) * ratio).toSize();

    // Any "Error rendering page" warning fails the test, so an over-limit page must be drawn
    // smaller rather than refused.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^Error rendering page")));
    window.openDocument(path, 0);
    QCOMPARE(window.documents.size(), 1);
    MuPdfDocument *document = window.documents.first();
    if (afterLetter) {
        QCOMPARE(shownImage(window).size(), letter);
        window.nextPage();
    }
    const int page = document->currentPage();
    const QImage shown = shownImage(window);
    QCOMPARE(shown.size(), imageSize);
    QCOMPARE(shown.devicePixelRatio(), ratio);
    // The tested page is always the book's last, so its number and the page count are equal.
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page %1 of %1").arg(page + 1));
    QCOMPARE(window.zoomLabel->text(), zoomText);
    // the chosen zoom stays for the other pages, and the zoom dialog starts from it
    QVERIFY(window.settings.zoomFactor == zoom);
    PromptSeen seen;
    answerPrompt(&seen, -1);
    QMetaObject::invokeMethod(&window, "promptForZoomLevel");
    // The dialog starts from the stored zoom, truncated and capped: 50 × 100 = 5000 opens at 1000,
    // 1.0 opens at 100.
    QCOMPARE(seen.value, qMin(int(zoom * 100), 1000));

    // a drag across the ink of the line, as the reader sees it, selects that line and saves where it lies
    // on the page, in points
    const QImage corner
        = shown.copy(QRect(0, 0, 3000, 3000).intersected(shown.rect())).convertToFormat(QImage::Format_RGB32);
    QRect ink;
    for (int y = 0; y < corner.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(corner.constScanLine(y));
        for (int x = 0; x < corner.width(); ++x) {
            if (qGray(line[x]) < 128)
                ink = ink.united(QRect(x, y, 1, 1));
        }
    }
    QVERIFY(!ink.isEmpty());
    QWidget *label = window.currentView()->widget();
    // the image's pixels, in the label's logical ones
    const QPoint from = (QPointF(ink.left() + 1, ink.center().y()) / ratio).toPoint();
    const QPoint to = (QPointF(ink.right() - 1, ink.center().y()) / ratio).toPoint();
    QTest::mousePress(label, Qt::LeftButton, {}, from);
    QTest::mouseMove(label, to);
    QTest::mouseRelease(label, Qt::LeftButton, {}, to);
    QVERIFY(window.copyAction->isEnabled());
    window.copyAction->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);

    // where the line's characters lie in points, as the document gives them unzoomed
    QRectF inPoints;
    // Zoom 1.0 gives the character boxes in page points, the unit notes are saved in.
    for (const QRectF &box : document->charRects(page, 1.0))
        inPoints = inPoints.united(box);
    // Saves the current selection as a passage note, which is then read back from the book's notes
    // file.
    window.onSavePassageShortcut();
    const QList<Note> notes = window.parseNotesFile(window.findNotesFile(path));
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.first().text, text);
    QCOMPARE(notes.first().page, page + 1);
    const QRectF saved = notes.first().rect;
    // a logical pixel of rounding at the drawn zoom is little more than a point, or two at ratio 2
    const double slack = 1.5 * ratio;
    QString apart;
    QDebug(&apart) << "saved" << saved << "the line" << inPoints;
    QVERIFY2(qAbs(saved.left() - inPoints.left()) < slack && qAbs(saved.top() - inPoints.top()) < slack
            && qAbs(saved.right() - inPoints.right()) < slack && qAbs(saved.bottom() - inPoints.bottom()) < slack,
        qPrintable(apart));

    if (afterLetter) {
        // The letter page goes back to its normal size and 100 %, so the reduction applies only to
        // the page that needs it.
        window.prevPage();
        QCOMPARE(shownImage(window).size(), letter);
        QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: 100%"));
        return;
    }
    // a step out, or a fit, works from the chosen zoom; the fit stops at 10 %, short of the viewport
    QMetaObject::invokeMethod(&window, side > 0 ? "fitToWindow" : "zoomOut");
    if (side > 0) {
        // The fit on the poster is held at 10 %: 14400 / 10 = 1440 pixels a side, or 2880 at ratio
        // 2, well under the limit.
        QCOMPARE(shownImage(window).size(), QSize(int(side / 10 * ratio), int(side / 10 * ratio)));
        QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: 10%"));
    } else {
        // 50 / 1.1 ≈ 45.5 is pulled down to 10, and Letter at 1000 % fits.
        QCOMPARE(shownImage(window).size(), QSize(6120, 7920));
        QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: 1000%"));
    }
}

void TestWindow::zoomDialog_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("entered");
    QTest::addColumn<double>("expected");

    // The dialog opens at the factor × 100, truncated and held within 10..1000: 0.05 gives 5 and
    // opens at 10. Accepting that 10 stores 0.1, while accepting 123 over 1.2375 leaves the factor
    // exactly as it was.
    QTest::newRow("0.05 opens at 10") << 0.05 << 10 << 10 << 0.1;
    QTest::newRow("fitted factor kept") << 1.2375 << 123 << 123 << 1.2375;
    QTest::newRow("typed 250") << 1.0 << 100 << 250 << 2.5;
    QTest::newRow("cancelled") << 1.0 << 100 << -1 << 1.0;
    // The spin box clamps 5000 to 1000, stored as 10.0.
    QTest::newRow("above 1000 held") << 1.5 << 150 << 5000 << 10.0;
    // a percentage past the int range starts the dialog at its top, not wrapped round to its bottom
    QTest::newRow("beyond the int range") << 1e9 << 1000 << 100 << 1.0;
}

void TestWindow::zoomDialog()
{
    QFETCH(double, factor);
    QFETCH(int, shown);
    QFETCH(int, entered);
    QFETCH(double, expected);

    MainWindow window;
    openShown(window, 2);
    window.settings.zoomFactor = factor;
    window.renderActivePage();
    // a stale entry: every change of the zoom must empty the whole cache
    window.pageCache.insert(QStringLiteral("other"), new QImage(4, 4, QImage::Format_RGB888), 48);

    PromptSeen seen;
    answerPrompt(&seen, entered);
    // A press on the zoom label opens the zoom dialog.
    QTest::mousePress(window.zoomLabel, Qt::LeftButton);
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, QStringLiteral("Set Zoom"));
    QCOMPARE(seen.label, QStringLiteral("Enter zoom level (%):"));
    QCOMPARE(seen.value, shown);
    QCOMPARE(seen.minimum, 10);
    QCOMPARE(seen.maximum, 1000);

    QVERIFY(window.settings.zoomFactor == expected);
    // The marker is gone only when the factor actually changed.
    QCOMPARE(window.pageCache.contains(QStringLiteral("other")), expected == factor);
    QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: %1%").arg(int(expected * 100.0)));
}

void TestWindow::zoomLabelBeyondIntRange_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QString>("label");

    // no command and no stored value gives such factors; the label still shows them whole
    QTest::newRow("just past the int range") << 21474836.48 << QStringLiteral("Zoom: 2147483648%");
    QTest::newRow("far past it") << 1e9 << QStringLiteral("Zoom: 100000000000%");
    QTest::newRow("last int") << 21474836.47 << QStringLiteral("Zoom: 2147483647%");
    QTest::newRow("negative, cut toward zero") << -0.505 << QStringLiteral("Zoom: -50%");
    QTest::newRow("small negative shows 0") << -0.001 << QStringLiteral("Zoom: 0%");
    // a page drawn below 1 % (a map of 14400 points a side with a user unit of 100, at 10 %, drawn at the
    // image limit) reads two significant digits, never 0 % nor the 1 % of a page drawn at 1 % or more
    QTest::newRow("drawn at the limit below 1 %") << 13377.0 / 1440000.0 << QStringLiteral("Zoom: 0.93%");
    QTest::newRow("a tenth of a percent") << 0.001 << QStringLiteral("Zoom: 0.10%");
    QTest::newRow("far below 1 %") << 0.0000123 << QStringLiteral("Zoom: 0.0012%");
    QTest::newRow("rounded up to a tenth") << 0.000996 << QStringLiteral("Zoom: 0.10%");
    QTest::newRow("just below 1 %") << 0.009999 << QStringLiteral("Zoom: 0.99%");
    QTest::newRow("1 %, as before") << 0.01 << QStringLiteral("Zoom: 1%");
}

void TestWindow::zoomLabelBeyondIntRange()
{
    QFETCH(double, factor);
    QFETCH(QString, label);

    MainWindow window;
    openShown(window, 1);
    // the label shows the zoom the page is drawn at
    window.pageZoom = factor;
    // Only the label text is recomputed from pageZoom; nothing is rendered, so any factor can be
    // tried.
    window.updateStatusBar();
    QCOMPARE(window.zoomLabel->text(), label);
}

void TestWindow::promptsNeedATab()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.settings.zoomFactor = 1.0;

    PromptSeen seen;
    answerPrompt(&seen, 50);
    // With no document open, none of these commands opens a dialog or changes anything.
    QMetaObject::invokeMethod(&window, "promptForZoomLevel");
    QMetaObject::invokeMethod(&window, "promptForPageNumber");
    QMetaObject::invokeMethod(&window, "fitToWindow");
    QMetaObject::invokeMethod(&window, "nextPage");
    // Lets the queued answer run; it finds no modal dialog, so seen stays untouched.
    QCoreApplication::processEvents();
    QVERIFY(!seen.shown);
    QCOMPARE(window.settings.zoomFactor, 1.0);
    QVERIFY(window.pageLabel->text().isEmpty());
    QVERIFY(window.zoomLabel->text().isEmpty());
}

void TestWindow::fitToWindow()
{
    MainWindow window;
    openShown(window, 2);
    auto *view = qobject_cast<ViewerWidget *>(window.tabWidget->currentWidget());
    QVERIFY(view);

    // size the window so that the viewport, with the scroll bars the page needs, is 800 × 600
    for (int i = 0; i < 5 && view->viewport()->size() != QSize(800, 600); ++i) {
        const QSize gap = QSize(800, 600) - view->viewport()->size();
        window.resize(window.size() + gap);
        QCoreApplication::processEvents();
    }
    QCOMPARE(view->viewport()->size(), QSize(800, 600));
    window.pageCache.insert(QStringLiteral("other"), new QImage(4, 4, QImage::Format_RGB888), 48);

    QMetaObject::invokeMethod(&window, "fitToWindow");
    // The page height sets the fit: 600 / 792 ≈ 0.758, shown as 75 %. At that factor the 612-point
    // width needs about 464 pixels, within 800.
    QVERIFY(window.settings.zoomFactor == 600.0 / 792.0);
    QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: 75%"));
    QVERIFY(!window.pageCache.contains(QStringLiteral("other")));
}

void TestWindow::fitToWindowStaysInRange_data()
{
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("fitted");
    QTest::addColumn<QString>("label");
    // the step that would leave the range, and the factor after one step back
    QTest::addColumn<QString>("outward");
    QTest::addColumn<double>("stepBack");

    // the page alone would fit at some 28000 % and some 4 %
    QTest::newRow("2 x 2 pt page") << 2.0 << 10.0 << QStringLiteral("Zoom: 1000%") << QStringLiteral("zoomIn")
                                   << 10.0 / 1.1;
    QTest::newRow("14400 pt square page")
        << 14400.0 << 0.1 << QStringLiteral("Zoom: 10%") << QStringLiteral("zoomOut") << 0.1 * 1.1;
}

void TestWindow::fitToWindowStaysInRange()
{
    QFETCH(double, side);
    QFETCH(double, fitted);
    QFETCH(QString, label);
    QFETCH(QString, outward);
    QFETCH(double, stepBack);

    MainWindow window;
    openShown(window, 1, side);
    QMetaObject::invokeMethod(&window, "fitToWindow");
    QVERIFY(window.settings.zoomFactor == fitted);
    QCOMPARE(window.zoomLabel->text(), label);
    // 2 × 10 = 20 pixels for the tiny page, 14400 × 0.1 = 1440 for the large one.
    const int pixels = qRound(side * fitted);
    QCOMPARE(shownImage(window).size(), QSize(pixels, pixels));

    // the next book shows its page at the fitted factor
    window.openDocument(writeBook(1, QStringLiteral("next.pdf"), 100), 0);
    QCOMPARE(window.documents.size(), 2);
    QCOMPARE(shownImage(window).size(), QSize(qRound(100 * fitted), qRound(100 * fitted)));

    // at the bound a step outward does nothing, and one step back is one step
    QMetaObject::invokeMethod(&window, outward.toLatin1().constData());
    QVERIFY(window.settings.zoomFactor == fitted);
    QMetaObject::invokeMethod(&window, outward == QLatin1String("zoomIn") ? "zoomOut" : "zoomIn");
    QVERIFY(window.settings.zoomFactor == stepBack);

    // what the next start reads
    QMetaObject::invokeMethod(&window, "fitToWindow");
    window.tabWidget->setCurrentIndex(0);
    QMetaObject::invokeMethod(&window, "fitToWindow");
    QVERIFY(window.close());
    // Read back as the INI file stores it and compared exactly.
    QVERIFY(QSettings(AppSettings::filePath(), QSettings::IniFormat).value(QStringLiteral("View/zoomFactor")).toDouble()
        == fitted);
}

void TestWindow::storedZoomOutOfRange_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<double>("expected");

    // Values read from the settings file are held within 0.1..10 when the window starts; zero and
    // negatives rise to 0.1.
    QTest::newRow("34700 %, fitted by an older run") << QVariant(347.0) << 10.0;
    QTest::newRow("just above 1000 %") << QVariant(10.01) << 10.0;
    QTest::newRow("1000 %") << QVariant(10.0) << 10.0;
    QTest::newRow("250 %") << QVariant(2.5) << 2.5;
    QTest::newRow("10 %") << QVariant(0.1) << 0.1;
    QTest::newRow("just below 10 %") << QVariant(0.099) << 0.1;
    QTest::newRow("zero") << QVariant(0.0) << 0.1;
    QTest::newRow("negative") << QVariant(-3.0) << 0.1;
}

void TestWindow::storedZoomOutOfRange()
{
    QFETCH(QVariant, stored);
    QFETCH(double, expected);

    // The temporary QSettings is destroyed at the end of the statement, writing the value before
    // MainWindow reads the file.
    QSettings(AppSettings::filePath(), QSettings::IniFormat).setValue(QStringLiteral("View/zoomFactor"), stored);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.settings.zoomFactor == expected);

    window.openDocument(writeBook(1, QString(), 100), 0);
    QCOMPARE(window.documents.size(), 1);
    // 100 points times the held factor: 1000 pixels at 10, 10 at 0.1.
    QCOMPARE(shownImage(window).size(), QSize(qRound(100 * expected), qRound(100 * expected)));
    QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: %1%").arg(int(expected * 100.0)));

    // one step out is one step from the bound, not a jump to it
    QMetaObject::invokeMethod(&window, "zoomOut");
    // From 10 one step out gives 10 / 1.1; from 0.1 it would fall below, so it stays at 0.1.
    QVERIFY(window.settings.zoomFactor == qMax(expected / 1.1, 0.1));
}

void TestWindow::invertWithoutDocumentAppliesToNext()
{
    MainWindow window;
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.settings.zoomFactor = 1.0;
    QVERIFY(!window.settings.invertPageColors);

    // With no document open, the flag and the checked mark still change, and the next opened book
    // renders inverted.
    QMetaObject::invokeMethod(&window, "invertPageColors");
    QVERIFY(window.settings.invertPageColors);
    QVERIFY(window.invertAction->isChecked());

    const QString path = writeBook(1);
    window.openDocument(path, 0);
    // The cache key is the path followed by fields ending in the invert flag, 1 here; the 0
    // variant must not exist.
    const QImage *image = window.pageCache.object(path + QStringLiteral(":0:1:1"));
    QVERIFY(image);
    // a white page comes out black
    QCOMPARE(image->pixelColor(2, 2), QColor(Qt::black));
    QVERIFY(!window.pageCache.contains(path + QStringLiteral(":0:1:0")));
}

void TestWindow::invertActionKeepsMarkAndFlagTogether()
{
    MainWindow window;
    openShown(window, 1);
    const QString path = window.documents.first()->filePath();
    // The uninverted render was cached on open.
    QVERIFY(window.pageCache.contains(path + QStringLiteral(":0:1:0")));

    window.invertAction->trigger();
    QVERIFY(window.settings.invertPageColors);
    QVERIFY(window.invertAction->isChecked());
    QVERIFY(!window.pageCache.contains(path + QStringLiteral(":0:1:0")));
    QVERIFY(window.pageCache.contains(path + QStringLiteral(":0:1:1")));

    window.invertAction->trigger();
    QVERIFY(!window.settings.invertPageColors);
    QVERIFY(!window.invertAction->isChecked());
    // Toggling back leaves only the current render in the cache; the inverted one from before is
    // gone.
    QCOMPARE(window.pageCache.count(), 1);
}

void TestWindow::statusBarToggledTwice()
{
    MainWindow window;
    openShown(window, 3);
    QVERIFY(window.statusBar->isVisible());
    // the widget's visibility decides, not a stale flag
    window.settings.isStatusBarVisible = false;

    window.statusBarAction->trigger();
    QVERIFY(!window.statusBar->isVisible());
    QVERIFY(!window.settings.isStatusBarVisible);
    QVERIFY(!window.statusBarAction->isChecked());
    QVERIFY(window.pageLabel->text().isEmpty());
    QVERIFY(window.zoomLabel->text().isEmpty());
    // paging while hidden keeps the labels empty
    QMetaObject::invokeMethod(&window, "nextPage");
    QVERIFY(window.pageLabel->text().isEmpty());

    window.statusBarAction->trigger();
    QVERIFY(window.statusBar->isVisible());
    QVERIFY(window.settings.isStatusBarVisible);
    QVERIFY(window.statusBarAction->isChecked());
    // The nextPage made while hidden shows up once the bar is back: page 2 of 3.
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page 2 of 3"));
    QCOMPARE(window.zoomLabel->text(), QStringLiteral("Zoom: 100%"));
}

void TestWindow::fullScreenLeavesToNormal()
{
    MainWindow window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showMaximized();
    // Window state changes arrive asynchronously, so QTRY_VERIFY polls until they take effect.
    QTRY_VERIFY(window.isMaximized());

    QMetaObject::invokeMethod(&window, "toggleFullScreen");
    QTRY_VERIFY(window.isFullScreen());
    QMetaObject::invokeMethod(&window, "toggleFullScreen");
    QTRY_VERIFY(!window.isFullScreen());
    // Leaving full screen returns to a normal window, not to the maximized state held before.
    QVERIFY(!window.isMaximized());
}

void TestWindow::pageTurnShowsTheTop_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("fromTheFoot");
    QTest::addColumn<QString>("command");
    // "top" for the new page from its top, "kept" for the place as it was, "target" for the hit or note in view
    QTest::addColumn<QString>("expected");

    // Page indices start at 1, the second page; "target" rows aim at the word on the third page.
    QTest::newRow("next") << 1 << true << "next"
                          << "top";
    QTest::newRow("previous") << 1 << true << "previous"
                              << "top";
    QTest::newRow("next button") << 1 << true << "next button"
                                 << "top";
    QTest::newRow("previous button") << 1 << true << "previous button"
                                     << "top";
    QTest::newRow("go to page") << 1 << true << "go to page 3"
                                << "top";
    QTest::newRow("outline entry") << 1 << true << "outline entry 3"
                                   << "top";
    QTest::newRow("page note on another page") << 1 << true << "page note"
                                               << "top";
    QTest::newRow("passage on another page") << 1 << true << "passage"
                                             << "target";
    QTest::newRow("search hit on another page") << 1 << true << "search hit"
                                                << "target";
    QTest::newRow("search hit on this page") << 2 << false << "search hit"
                                             << "target";
    // On the last page, next moves nowhere, and the outline entry "2" names the current page, so
    // the view stays where it was.
    QTest::newRow("next on the last page") << 2 << true << "next"
                                           << "kept";
    QTest::newRow("outline entry of this page") << 1 << true << "outline entry 2"
                                                << "kept";
    QTest::newRow("zoom in") << 1 << true << "zoom in"
                             << "kept";
    QTest::newRow("invert") << 1 << true << "invert"
                            << "kept";
    QTest::newRow("tab switched back") << 1 << true << "other tab and back"
                                       << "kept";
}

void TestWindow::pageTurnShowsTheTop()
{
    QFETCH(int, start);
    QFETCH(bool, fromTheFoot);
    QFETCH(QString, command);
    QFETCH(QString, expected);

    // three Letter pages with their number at the top; the third holds a word at its foot, where a
    // passage note lies too
    const QRectF foot(72, 730, 60, 20);
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Page 1")});
    pdf.addTextPage({QStringLiteral("Page 2")});
    pdf.addContentPage("BT /F1 12 Tf 72 700 Td (Page 3) Tj ET\nBT /F1 12 Tf 72 50 Td (needle) Tj ET\n");
    pdf.setOutline({{QStringLiteral("One"), true, 0, {}, {}}, {QStringLiteral("Two"), true, 1, {}, {}},
        {QStringLiteral("Three"), true, 2, {}, {}}});
    const QString book = dir.filePath(QStringLiteral("tall.pdf"));
    QVERIFY(pdf.write(book));
    const QString notes = dir.filePath(QStringLiteral("tall_NOTES.txt"));
    // Removed so the file holds exactly the two records below, listed as item 0, the page note,
    // and item 1, the passage.
    QFile::remove(notes);
    QVERIFY(NotesStore::appendRecord(notes, NotesStore::pageNoteRecord(3, QStringLiteral("2024-05-06T07:08:09"), "n")));
    QVERIFY(NotesStore::appendRecord(
        notes, NotesStore::passageRecord(3, QStringLiteral("2024-05-06T07:08:09"), foot, "needle")));

    // at zoom 2 the page is 1224 × 1584 pixels, larger than the view both ways
    MainWindow window;
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.settings.zoomFactor = 2.0;
    // A first book makes the tall book tab 1, so switching to tab 0 and back is possible.
    if (command == QStringLiteral("other tab and back"))
        window.openDocument(writeBook(1), 0);
    window.openDocument(book, 0);
    window.documents.last()->setCurrentPage(start);
    window.renderActivePage();
    ViewerWidget *view = window.currentView();
    QScrollBar *vertical = view->verticalScrollBar();
    QScrollBar *horizontal = view->horizontalScrollBar();
    QVERIFY(vertical->maximum() > 500);
    QVERIFY(horizontal->maximum() > 100);
    // Scrolled to the foot, or to the top for the search hit on the current page, and halfway
    // across, so every outcome can be told apart.
    vertical->setValue(fromTheFoot ? vertical->maximum() : 0);
    horizontal->setValue(horizontal->maximum() / 2);
    const int before = vertical->value();
    const int across = horizontal->value();

    if (command == QStringLiteral("next")) {
        QMetaObject::invokeMethod(&window, "nextPage");
    } else if (command == QStringLiteral("previous")) {
        QMetaObject::invokeMethod(&window, "prevPage");
    } else if (command == QStringLiteral("next button")) {
        window.nextPageButton->click();
    } else if (command == QStringLiteral("previous button")) {
        window.prevPageButton->click();
    } else if (command == QStringLiteral("go to page 3")) {
        PromptSeen seen;
        answerPrompt(&seen, 3);
        QMetaObject::invokeMethod(&window, "promptForPageNumber");
        QVERIFY(seen.shown);
    } else if (command.startsWith(QStringLiteral("outline entry"))) {
        // The command's last character is the one-based outline entry.
        const int entry = command.right(1).toInt() - 1;
        window.onTocItemClicked(window.tocTree->topLevelItem(entry), 0);
    } else if (command == QStringLiteral("page note")) {
        window.onNoteClicked(window.notesList->item(0));
    } else if (command == QStringLiteral("passage")) {
        window.onNoteClicked(window.notesList->item(1));
    } else if (command == QStringLiteral("search hit")) {
        window.executeSearch(QStringLiteral("needle"));
        QCOMPARE(window.searchResults->count(), 1);
        window.onSearchResultClicked(window.searchResults->item(0));
    } else if (command == QStringLiteral("zoom in")) {
        QMetaObject::invokeMethod(&window, "zoomIn");
    } else if (command == QStringLiteral("invert")) {
        QMetaObject::invokeMethod(&window, "invertPageColors");
    } else if (command == QStringLiteral("other tab and back")) {
        window.tabWidget->setCurrentIndex(0);
        window.tabWidget->setCurrentIndex(1);
    }
    // The same view must stay current, so the scroll bars read below are the ones that were set.
    QCOMPARE(window.currentView(), view);

    if (expected == QStringLiteral("top")) {
        QVERIFY(window.documents.last()->currentPage() != start);
        QCOMPARE(vertical->value(), 0);
        // the side-to-side place stays
        QCOMPARE(horizontal->value(), across);
    } else if (expected == QStringLiteral("kept")) {
        QCOMPARE(vertical->value(), before);
        QCOMPARE(horizontal->value(), across);
    } else {
        const QRect visible(
            horizontal->value(), vertical->value(), view->viewport()->width(), view->viewport()->height());
        // The foot's centre (102, 740) at zoom 2 is pixel (204, 1480), which must lie inside the
        // visible region.
        const QPointF target = foot.center() * window.settings.zoomFactor;
        QVERIFY2(visible.contains(target.toPoint()),
            qPrintable(QStringLiteral("%1 not in %2,%3").arg(target.y()).arg(visible.top()).arg(visible.bottom())));
    }
}

// A full QApplication, since these tests show widgets and use the clipboard.
QTEST_MAIN(TestWindow)
#include "tst_navigation.moc"
