#include "mainwindow.h"

#include "mupdfdocument.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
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
    // the window takes its minimum size from its layout only once it is polished and laid out
    ensurePolished();
    layout()->activate();
    resize(settings.windowSize);
    // A file from a larger screen or from a monitor that is gone would put the window out of reach. The size
    // the window took, bounded by its minimum, is the one to place; the record keeps what the file said.
    QList<QRect> availableAreas;
    for (const QScreen *screen : QGuiApplication::screens())
        availableAreas.append(screen->availableGeometry());
    const QScreen *primary = QGuiApplication::primaryScreen();
    const QRect placed = AppSettings::placeWithinScreens(
        QRect(settings.windowPosition, size()), availableAreas, primary ? primary->availableGeometry() : QRect());
    // the compositor places a Wayland window
    if (isWayland())
        resize(placed.size());
    else
        setGeometry(placed);
    statusBar->setVisible(settings.isStatusBarVisible);
    statusBarAction->setChecked(settings.isStatusBarVisible);
    invertAction->setChecked(settings.invertPageColors);
    updateFavoritesMenu();
    // after the normal geometry, so that restoring the window returns to it; the show that follows maps it
    // maximised
    if (settings.isMaximized) {
        normalGeometryToRestore = normalGeometry();
        setWindowState(windowState() | Qt::WindowMaximized);
    }
}

void MainWindow::setVisible(bool visible)
{
    // The toolkit creates the native window at the start of the first show. A geometry set after that, in the
    // show event, goes to the X server as a request whose answer the toolkit reads only once the window is
    // mapped; openbox has by then put the window into a frame not yet placed, and the toolkit believes the
    // window at 0,0, and sends menus there, until it next moves or resizes. A move to where the toolkit
    // already believes the window, 0,0, sends nothing at all, and the manager places the window itself.
    // Given before the native window exists, the geometry is created with it and announced as the window's own.
    if (visible && firstShow && !isVisible())
        applySettings();
    QMainWindow::setVisible(visible);
}

void MainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!firstShow)
        return;
    firstShow = false;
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
        // a Wayland client never learns where its window is: what it believes is not to be kept
        if (!isWayland())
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
