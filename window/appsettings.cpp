#include "appsettings.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QtGlobal>

#include <cmath>

namespace {
const QString KeyStatusBarVisible = QStringLiteral("UI/isStatusBarVisible");
const QString KeyTheme = QStringLiteral("UI/theme");
const QString KeyZoomFactor = QStringLiteral("View/zoomFactor");
const QString KeyInvertPageColors = QStringLiteral("View/invertPageColors");
const QString KeyMaximized = QStringLiteral("Window/isMaximized");
const QString KeySize = QStringLiteral("Window/size");
const QString KeyPosition = QStringLiteral("Window/position");
const QString KeyRecentFiles = QStringLiteral("Session/recentFiles");
const QString KeyLastOpenTabs = QStringLiteral("Session/lastOpenTabs");
const QString KeyFavoriteFiles = QStringLiteral("Session/favoriteFiles");
const QString KeyNotesDirectory = QStringLiteral("General/notesDirectory");

const QString DarkTheme = QStringLiteral("dark");
const QString LightTheme = QStringLiteral("light");

QRect availableGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
} // namespace

QString AppSettings::filePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/settings.ini");
}

QSize AppSettings::defaultWindowSize(const QRect &available)
{
    return available.size() * 0.8;
}

QPoint AppSettings::defaultWindowPosition(const QRect &available, const QSize &size)
{
    const QPoint centre = available.center();
    return QPoint(centre.x() - size.width() / 2, centre.y() - size.height() / 2);
}

QRect AppSettings::placeWithinScreens(const QRect &window, const QList<QRect> &availableAreas, const QRect &primaryArea)
{
    QRect area = primaryArea;
    qint64 mostCovered = 0;
    for (const QRect &available : availableAreas) {
        if (available.contains(window))
            return window;
        const QRect covered = available.intersected(window);
        const qint64 coveredArea = qint64(covered.width()) * covered.height();
        if (coveredArea > mostCovered) {
            mostCovered = coveredArea;
            area = available;
        }
    }
    if (area.isEmpty())
        return window;
    QRect placed(window.topLeft(), window.size().boundedTo(area.size()));
    placed.moveLeft(qBound(area.left(), placed.left(), area.right() - placed.width() + 1));
    placed.moveTop(qBound(area.top(), placed.top(), area.bottom() - placed.height() + 1));
    return placed;
}

void AppSettings::load()
{
    QSettings file(filePath(), QSettings::IniFormat);

    isStatusBarVisible = file.value(KeyStatusBarVisible, true).toBool();

    bool isNumber = false;
    zoomFactor = file.value(KeyZoomFactor, 1.0).toReal(&isNumber);
    // an edited file can hold text, nan or inf, which name no factor at all; any other value outside the
    // range is read as its nearest bound, so that an old file's fitted 34700 % opens at 1000 %
    if (!isNumber || !std::isfinite(zoomFactor))
        zoomFactor = 1.0;
    zoomFactor = qBound(minimumZoomFactor, zoomFactor, maximumZoomFactor);

    invertPageColors = file.value(KeyInvertPageColors, false).toBool();

    theme = file.value(KeyTheme, DarkTheme).toString().toLower();
    if (theme != DarkTheme && theme != LightTheme)
        theme = DarkTheme;

    isMaximized = file.value(KeyMaximized, false).toBool();

    const QRect available = availableGeometry();
    windowSize = file.value(KeySize, defaultWindowSize(available)).toSize();
    // from the size just read, so that a stored size without a position is centred
    windowPosition = file.value(KeyPosition, defaultWindowPosition(available, windowSize)).toPoint();

    recentFiles = file.value(KeyRecentFiles).toStringList();
    lastOpenTabs = file.value(KeyLastOpenTabs).toList();
    favoriteFiles = file.value(KeyFavoriteFiles).toStringList();
    notesDirectory = file.value(KeyNotesDirectory, QString()).toString();
}

void AppSettings::save()
{
    QSettings file(filePath(), QSettings::IniFormat);
    file.setValue(KeyStatusBarVisible, isStatusBarVisible);
    file.setValue(KeyTheme, theme);
    file.setValue(KeyZoomFactor, zoomFactor);
    file.setValue(KeyInvertPageColors, invertPageColors);
    file.setValue(KeyRecentFiles, recentFiles);
    file.setValue(KeyLastOpenTabs, lastOpenTabs);
    file.setValue(KeyFavoriteFiles, favoriteFiles);
    file.setValue(KeyNotesDirectory, notesDirectory);
    file.setValue(KeyMaximized, isMaximized);
    // a maximised window keeps the normal geometry of an earlier close in the file
    if (!isMaximized) {
        file.setValue(KeySize, windowSize);
        file.setValue(KeyPosition, windowPosition);
    }
}
