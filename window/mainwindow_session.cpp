#include "mainwindow.h"

#include "mupdfdocument.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QList>
#include <QRect>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QTimer>
#include <QVariantMap>

#include <utility>

void MainWindow::applySettings()
{
    settings.load();
    applyTheme();
    resize(settings.windowSize);
    // A file from a larger screen or from a monitor that is gone would put the window out of reach. The size
    // the window took, bounded by its minimum, is the one to place; the record keeps what the file said.
    QList<QRect> availableAreas;
    for (const QScreen *screen : QGuiApplication::screens())
        availableAreas.append(screen->availableGeometry());
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRect placed = AppSettings::placeWithinScreens(
        QRect(settings.windowPosition, size()), availableAreas, primary ? primary->availableGeometry() : QRect());
    resize(placed.size());
    move(placed.topLeft());
    statusBar->setVisible(settings.isStatusBarVisible);
    statusBarAction->setChecked(settings.isStatusBarVisible);
    invertAction->setChecked(settings.invertPageColors);
    updateFavoritesMenu();
    // after the normal geometry, so that restoring the window returns to it
    if (settings.isMaximized) {
        normalGeometryToRestore = normalGeometry();
        showMaximized();
    }
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!firstShow)
        return;
    firstShow = false;
    applySettings();
    updateRecentFilesMenu();
    // runs in the first event loop, after main has opened the command-line document
    QTimer::singleShot(0, this, &MainWindow::restoreLastTabs);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // full screen is not maximised, so a full-screen window stores its full-screen geometry
    settings.isMaximized = isMaximized();
    if (!settings.isMaximized) {
        settings.windowSize = size();
        settings.windowPosition = pos();
    }

    settings.lastOpenTabs.clear();
    for (const MuPdfDocument *document : std::as_const(documents)) {
        QVariantMap tab;
        tab.insert(QStringLiteral("filePath"), QVariant(document->filePath()));
        tab.insert(QStringLiteral("pageNum"), QVariant(document->currentPage()));
        settings.lastOpenTabs.append(QVariant(tab));
    }

    settings.save();
    event->accept();
}

void MainWindow::restoreLastTabs()
{
    // a copy: a close from inside an error box's nested loop rewrites the list
    const QVariantList tabs = settings.lastOpenTabs;
    for (const QVariant &entry : tabs) {
        const QVariantMap tab = entry.toMap();
        const QString path = tab.value(QStringLiteral("filePath")).toString();
        const int page = tab.value(QStringLiteral("pageNum")).toInt();
        if (path.isEmpty())
            continue;
        openDocument(path, page);
    }
}
