#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Every user setting, persisted in "settings.ini" beside the executable, which other windows of the program
// may write too.
struct AppSettings
{
    static constexpr int maximumRecentFiles = 15;

    // the zoom dialog's range, 10 % to 1000 %, as factors: no command and no stored value leaves it
    static constexpr double minimumZoomFactor = 0.1;
    static constexpr double maximumZoomFactor = 10.0;

    bool isStatusBarVisible = true;
    double zoomFactor = 1.0;
    bool invertPageColors = false;
    QString theme = QStringLiteral("dark");
    QSize windowSize;
    QPoint windowPosition;
    bool isMaximized = false;
    QStringList recentFiles;
    // one QVariantMap per tab: "filePath" (QString) and "pageNum" (0-based int)
    QVariantList lastOpenTabs;
    QStringList favoriteFiles;
    // empty: notes files go beside each book
    QString notesDirectory;

    // the lists as the file held them when this record last read or wrote it, and the documents opened since,
    // newest first: what a save needs to tell this window's changes from another window's
    QStringList favoriteFilesInFile;
    QStringList recentFilesInFile;
    QStringList openedSinceRead;

    void load();
    // Writes every setting as this record holds it, except that the recent files and favourites that another
    // window saved since this record last read the file are kept: this record's own changes are applied to
    // the lists that the file holds now. A save that reached the file leaves the record with those lists.
    void save();
    // a document that opened goes to the front of the recent files
    void addRecentFile(const QString &path);

    static QString filePath();
    // 80 % of the available area, rounded as QSize rounds a scaled size
    static QSize defaultWindowSize(const QRect &available);
    // centres size on the available area
    static QPoint defaultWindowPosition(const QRect &available, const QSize &size);
    // A window that lies within one of the available areas stays as it is; any other moves into the area
    // that holds most of it, or into the primary one when none holds any, and shrinks to it when larger.
    static QRect placeWithinScreens(const QRect &window, const QList<QRect> &availableAreas, const QRect &primaryArea);
};
