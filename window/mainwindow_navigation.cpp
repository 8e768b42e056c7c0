#include "mainwindow.h"

#include "mupdfdocument.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

void MainWindow::nextPage()
{
    if (MuPdfDocument *document = currentDocument()) {
        document->nextPage();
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
}

void MainWindow::promptForZoomLevel()
{
}

void MainWindow::zoomIn()
{
}

void MainWindow::zoomOut()
{
}

void MainWindow::fitToWindow()
{
}

void MainWindow::invertPageColors()
{
}

void MainWindow::toggleStatusBar()
{
}

void MainWindow::toggleFullScreen()
{
}

void MainWindow::updateStatusBar()
{
    MuPdfDocument *document = currentDocument();
    if (!document) {
        pageLabel->clear();
        zoomLabel->clear();
        return;
    }
    pageLabel->setText(QStringLiteral("Page %1 of %2").arg(document->currentPage() + 1).arg(document->pageCount()));
    zoomLabel->setText(QStringLiteral("Zoom: %1%").arg(static_cast<int>(settings.zoomFactor * 100.0)));
}

void MainWindow::updateNavigationButtons()
{
    MuPdfDocument *document = currentDocument();
    prevPageButton->setEnabled(document && document->currentPage() > 0);
    nextPageButton->setEnabled(document && document->currentPage() < document->pageCount() - 1);
}
