#include "appsettings.h"

#include "filelock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QtGlobal>

#include <cmath>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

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

// Held by a save from its read of the lists that it merges through the write, so that two windows saving at
// once do not both merge into the same old lists. It is the folder that is locked, since the write puts a new
// file in the old one's place.
class SaveLock
{
public:
    SaveLock()
    {
#ifndef Q_OS_WIN
        fd = ::open(
            QFile::encodeName(QCoreApplication::applicationDirPath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return;
        // another window holds it only while it writes a few hundred bytes: past the wait, or without locks, the
        // save goes on unguarded rather than freeze the window or lose its settings
        lockExclusive(fd, QDeadlineTimer(2000));
#endif
    }
    ~SaveLock()
    {
#ifndef Q_OS_WIN
        if (fd >= 0)
            ::close(fd);
#endif
    }
    SaveLock(const SaveLock &) = delete;
    SaveLock &operator=(const SaveLock &) = delete;

private:
    int fd = -1;
};

// The favourites that this record added and removed since it read the file, applied to the list in the file
// now; a file that still holds what was read gets this record's list as it is, in its order.
QStringList mergedFavorites(const QStringList &inFile, const QStringList &read, const QStringList &own)
{
    if (inFile == read)
        return own;
    QStringList merged = inFile;
    for (const QString &path : read) {
        if (!own.contains(path))
            merged.removeAll(path);
    }
    for (const QString &path : own) {
        if (!read.contains(path) && !merged.contains(path))
            merged.append(path);
    }
    return merged;
}

// The documents that this record opened since it read the file in front of the file's list now.
QStringList mergedRecentFiles(
    const QStringList &inFile, const QStringList &read, const QStringList &own, const QStringList &opened)
{
    if (inFile == read)
        return own;
    QStringList merged = inFile;
    for (const QString &path : opened)
        merged.removeAll(path);
    merged = opened + merged;
    // as an open cuts the list: one that opened nothing takes the file's list as a load would
    if (!opened.isEmpty()) {
        while (merged.size() > AppSettings::maximumRecentFiles)
            merged.removeLast();
    }
    return merged;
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

    favoriteFilesInFile = favoriteFiles;
    recentFilesInFile = recentFiles;
    openedSinceRead.clear();
}

void AppSettings::addRecentFile(const QString &path)
{
    for (QStringList *list : {&recentFiles, &openedSinceRead}) {
        list->removeAll(path);
        list->prepend(path);
        while (list->size() > maximumRecentFiles)
            list->removeLast();
    }
}

void AppSettings::save()
{
    // Opening QSettings reads the file as it is now. Its write takes a lock of its own, reads the file again if
    // it changed since, and replaces only the keys set here; the lists, merged from the first read, need the
    // lock held here from that read through the write.
    const SaveLock lock;
    QSettings file(filePath(), QSettings::IniFormat);
    const QStringList favorites
        = mergedFavorites(file.value(KeyFavoriteFiles).toStringList(), favoriteFilesInFile, favoriteFiles);
    const QStringList recent
        = mergedRecentFiles(file.value(KeyRecentFiles).toStringList(), recentFilesInFile, recentFiles, openedSinceRead);

    file.setValue(KeyStatusBarVisible, isStatusBarVisible);
    file.setValue(KeyTheme, theme);
    file.setValue(KeyZoomFactor, zoomFactor);
    file.setValue(KeyInvertPageColors, invertPageColors);
    file.setValue(KeyRecentFiles, recent);
    file.setValue(KeyLastOpenTabs, lastOpenTabs);
    file.setValue(KeyFavoriteFiles, favorites);
    file.setValue(KeyNotesDirectory, notesDirectory);
    file.setValue(KeyMaximized, isMaximized);
    // a maximised window keeps the normal geometry of an earlier close in the file
    if (!isMaximized) {
        file.setValue(KeySize, windowSize);
        file.setValue(KeyPosition, windowPosition);
    }
    file.sync();
    // a file that could not be written leaves the record as it was
    if (file.status() == QSettings::AccessError)
        return;
    favoriteFiles = favoriteFilesInFile = favorites;
    recentFiles = recentFilesInFile = recent;
    openedSinceRead.clear();
}
