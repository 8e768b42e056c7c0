#include "mainwindow.h"

#include "mupdfdocument.h"
#include "viewerwidget.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

#include <climits>
#include <cmath>

namespace {

// A zoom below 1 % as the status bar reads it: two significant digits, rounded, so that a page drawn at all
// never reads 0 %, nor the 1 % of pages drawn at 1 % or more; empty for any other zoom.
QString belowOnePercent(double zoom)
{
    const double percent = zoom * 100.0;
    if (!(percent > 0 && percent < 1))
        return QString();
    const auto decimalsFor = [](double value) { return 1 - static_cast<int>(std::floor(std::log10(value))); };
    const double scale = std::pow(10.0, decimalsFor(percent));
    const double rounded = std::round(percent * scale) / scale;
    if (rounded >= 1)
        return QStringLiteral("0.99");
    // rounding up to a power of ten (0.0996 to 0.1) keeps two digits, 0.10
    return QString::number(rounded, 'f', decimalsFor(rounded));
}

} // namespace

void MainWindow::nextPage()
{
    if (MuPdfDocument *document = currentDocument()) {
        document->nextPage();
        // also on the last page: showing it again drops the selection and the search highlights
        renderActivePage();
    }
}

void MainWindow::prevPage()
{
    if (MuPdfDocument *document = currentDocument()) {
        document->previousPage();
        renderActivePage();
    }
}

void MainWindow::promptForPageNumber()
{
    MuPdfDocument *document = currentDocument();
    if (!document)
        return;
    bool ok = false;
    const int page = QInputDialog::getInt(this, QStringLiteral("Go to Page"), QStringLiteral("Enter page number:"),
        document->currentPage() + 1, 1, document->pageCount(), 1, &ok);
    if (!ok || page - 1 == document->currentPage())
        return;
    document->setCurrentPage(page - 1);
    renderActivePage();
}

void MainWindow::promptForZoomLevel()
{
    if (!currentDocument())
        return;
    // the chosen zoom, also while the page is drawn at less
    const double percent = zoomPercent(settings.zoomFactor);
    // beyond the int range the dialog's own clamp to 10..1000 gives the same start value
    const int shown = percent >= INT_MAX ? INT_MAX : percent <= INT_MIN ? INT_MIN : static_cast<int>(percent);
    bool ok = false;
    const int value = QInputDialog::getInt(
        this, QStringLiteral("Set Zoom"), QStringLiteral("Enter zoom level (%):"), shown, 10, 1000, 1, &ok);
    // accepting the shown value keeps every digit of a fitted zoom
    if (!ok || value == percent)
        return;
    settings.zoomFactor = value / 100.0;
    pageCache.clear();
    renderActivePage();
}

void MainWindow::zoomIn()
{
    // a step never leaves the dialog's range, and at its end a held key does nothing more
    const double zoom
        = qBound(AppSettings::minimumZoomFactor, settings.zoomFactor * 1.1, AppSettings::maximumZoomFactor);
    if (!(zoom > settings.zoomFactor))
        return;
    settings.zoomFactor = zoom;
    pageCache.clear();
    renderActivePage();
}

void MainWindow::zoomOut()
{
    const double zoom
        = qBound(AppSettings::minimumZoomFactor, settings.zoomFactor / 1.1, AppSettings::maximumZoomFactor);
    if (!(zoom < settings.zoomFactor))
        return;
    settings.zoomFactor = zoom;
    pageCache.clear();
    renderActivePage();
}

void MainWindow::fitToWindow()
{
    MuPdfDocument *document = currentDocument();
    ViewerWidget *view = currentView();
    if (!document || !view)
        return;
    const QSizeF size = document->pageSize(document->currentPage());
    if (size.isEmpty())
        return;
    // taken now: scroll bars that are shown take their room from the viewport
    const QRectF viewport = QRectF(view->viewport()->rect());
    if (viewport.isEmpty())
        return;
    // a stamp-sized page would fit at 34700 %, a poster at 5 %: both stop at the bounds of the steps
    settings.zoomFactor = qBound(AppSettings::minimumZoomFactor,
        qMin(viewport.height() / size.height(), viewport.width() / size.width()), AppSettings::maximumZoomFactor);
    pageCache.clear();
    renderActivePage();
}

void MainWindow::invertPageColors()
{
    settings.invertPageColors = !settings.invertPageColors;
    invertAction->setChecked(settings.invertPageColors);
    pageCache.clear();
    renderActivePage();
}

void MainWindow::toggleStatusBar()
{
    // the widget's own visibility, not the stored flag, decides
    settings.isStatusBarVisible = !statusBar->isVisible();
    statusBar->setVisible(settings.isStatusBarVisible);
    statusBarAction->setChecked(settings.isStatusBarVisible);
    updateStatusBar();
}

void MainWindow::toggleFullScreen()
{
    if (isFullScreen()) {
        showNormal();
    } else {
        keepNormalGeometry();
        showFullScreen();
    }
}

void MainWindow::updateStatusBar()
{
    MuPdfDocument *document = currentDocument();
    if (!document || !statusBar->isVisible()) {
        pageLabel->clear();
        zoomLabel->clear();
        return;
    }
    pageLabel->setText(QStringLiteral("Page %1 of %2").arg(document->currentPage() + 1).arg(document->pageCount()));
    QString percent = belowOnePercent(pageZoom);
    if (percent.isEmpty())
        percent = QString::number(zoomPercent(pageZoom), 'f', 0);
    zoomLabel->setText(QStringLiteral("Zoom: %1%").arg(percent));
}

double MainWindow::zoomPercent(double zoom)
{
    // adding 0.0 turns the -0 of a small negative factor into 0
    return std::trunc(zoom * 100.0) + 0.0;
}

void MainWindow::updateNavigationButtons()
{
    MuPdfDocument *document = currentDocument();
    prevPageButton->setEnabled(document && document->currentPage() > 0);
    nextPageButton->setEnabled(document && document->currentPage() < document->pageCount() - 1);
}
