/*
 * Tests AppSettings, which loads and saves an INI file at AppSettings::filePath(), and how
 * MainWindow uses it to restore and store a session. The AppSettings-only tests cover defaults,
 * computed geometry, normalising theme and zoom, tolerance of damaged files, round trips, and
 * geometry kept while maximised. The window tests check that the first show applies the file, that
 * close writes geometry and tabs back, and that tabs restore after a command-line document. They
 * also check that two windows merge their lists into one file and that a save waits for another
 * process's lock. init and cleanup remove whatever sits at the settings path, so each test starts
 * without a file. The helpers write raw text, read single keys back, build PDFs in a temporary
 * folder and accept message boxes automatically.
 */
#include "appsettings.h"
#include "favoritesdialog.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "mupdfdocument.h"
#include "pdfbuilder.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

// The settings record and its file, and the session kept across runs by the window.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function; removes a file or a folder at the settings path, since
    // unreadableAndUnwritableFile leaves a folder there.
    void init();
    // Runs after each test function, so no settings file carries over into the next one.
    void cleanup();

    // Tests of AppSettings on its own, without a window.
    void defaultsWithoutFile();
    void defaultGeometry_data();
    void defaultGeometry();
    void storedSizeWithoutPositionIsCentred();
    void placeWithinScreens_data();
    void placeWithinScreens();
    void themeNormalisation_data();
    void themeNormalisation();
    void zoomFactorFromFile_data();
    void zoomFactorFromFile();
    void wrongTypesAndGarbage();
    void unreadableAndUnwritableFile();
    void twentyRecentFilesLoadWhole();
    void roundTripThroughIniFile();
    void maximisedSaveKeepsStoredGeometry();

    // Tests through MainWindow, which owns an AppSettings record as its settings member.
    void firstShowAppliesSettings();
    void firstShowMaximised();
    void firstShowBringsStoredGeometryOnScreen_data();
    void firstShowBringsStoredGeometryOnScreen();
    void firstShowRebuildsMenusFromFile();
    void nonFiniteZoomStillRenders_data();
    void nonFiniteZoomStillRenders();
    void closeStoresGeometryAndTabs();
    void closeWithoutTabsStoresEmptyList();
    void closeMaximisedLeavesOldGeometry();
    void closeFullScreenStoresItsGeometry();
    void restoresTabsAfterCommandLineDocument();
    void restoreSkipsBadEntries();
    void restoreReportsFailingPathAndGoesOn();
    void sessionSurvivesRestart();
    void twoWindowsShareTheFile_data();
    void twoWindowsShareTheFile();
    void saveWaitsForAnotherWindowsSave();

private:
    // Raw text, as an edited or damaged file holds it.
    static void writeRawSettings(const QByteArray &text);
    // Reads one key straight from the file with a new QSettings, so the tests see what actually
    // reached disk rather than what AppSettings holds in memory.
    static QVariant storedValue(const QString &key);
    // Writes a PDF with the given number of pages into the temporary folder and returns its path,
    // or an empty string when writing fails.
    QString makeBook(const QString &name, int pages);
    // One lastOpenTabs entry, with the two keys in the exact spelling the window reads;
    // restoreSkipsBadEntries shows that a wrongly cased key is ignored.
    static QVariantMap tab(const QString &path, int page);
    // Accepts every message box that opens until stopped; returns how many it closed.
    void startAnsweringBoxes();
    int stopAnsweringBoxes();

    // Temporary folder for the generated books, shared by every test function of this object and
    // removed with it.
    QTemporaryDir dir;
    // Non-null only between startAnsweringBoxes and stopAnsweringBoxes.
    QTimer *boxTimer = nullptr;
    int boxesAnswered = 0;
    // Text of each accepted box, in the order they appeared since the last start.
    QStringList boxTexts;
};

void TestWindow::init()
{
    // The same path every AppSettings and MainWindow in the tests reads and writes.
    const QString path = AppSettings::filePath();
    // A folder needs removeRecursively, because QFile::remove does not delete directories.
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

void TestWindow::cleanup()
{
    // The same removal as before the test, so a failing test leaves no file behind.
    init();
}

void TestWindow::writeRawSettings(const QByteArray &text)
{
    QFile file(AppSettings::filePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    // Flushed before the time is set, so a later write of buffered data cannot change the
    // modification time again.
    QVERIFY(file.flush());
    // QSettings keeps parsed files cached by size and time, so two raw writes in a row must differ in time
    static int writes = 0;
    // Each call moves the time one second further than the last (first call +1 s, second +2 s), so
    // two writes within the same second still get different times.
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(++writes), QFileDevice::FileModificationTime));
}

QVariant TestWindow::storedValue(const QString &key)
{
    // Returns an invalid QVariant when the key is absent; callers convert it with toBool, toSize
    // and similar.
    return QSettings(AppSettings::filePath(), QSettings::IniFormat).value(key);
}

QString TestWindow::makeBook(const QString &name, int pages)
{
    PdfBuilder pdf;
    for (int i = 0; i < pages; ++i)
        pdf.addTextPage({QStringLiteral("%1 page %2").arg(name).arg(i + 1)});
    const QString path = dir.filePath(name);
    // Callers that depend on the book check for the empty string, as nonFiniteZoomStillRenders
    // does.
    if (!pdf.write(path))
        return QString();
    return path;
}

QVariantMap TestWindow::tab(const QString &path, int page)
{
    QVariantMap map;
    map.insert(QStringLiteral("filePath"), path);
    map.insert(QStringLiteral("pageNum"), page);
    return map;
}

void TestWindow::startAnsweringBoxes()
{
    boxesAnswered = 0;
    boxTexts.clear();
    // Parented to the test object, so Qt deletes it along with the object if stopAnsweringBoxes is
    // never reached.
    boxTimer = new QTimer(this);
    // A zero interval fires on every pass of the event loop, including the nested loop a message
    // box runs while it waits for an answer.
    boxTimer->setInterval(0);
    connect(boxTimer, &QTimer::timeout, this, [this] {
        // Only a QMessageBox that is the active modal widget is answered; any other modal dialog
        // stays open.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            boxTexts.append(box->text());
            ++boxesAnswered;
            // Accepting ends the box's own event loop, so the code that opened it carries on.
            box->accept();
        }
    });
    boxTimer->start();
}

int TestWindow::stopAnsweringBoxes()
{
    // Deleting the timer stops it; the count stays available until the next startAnsweringBoxes
    // resets it.
    delete boxTimer;
    boxTimer = nullptr;
    return boxesAnswered;
}

void TestWindow::defaultsWithoutFile()
{
    AppSettings s;
    // After init no file exists, so every field must come out at its default.
    s.load();
    QCOMPARE(s.isStatusBarVisible, true);
    QCOMPARE(s.zoomFactor, 1.0);
    QCOMPARE(s.invertPageColors, false);
    QCOMPARE(s.theme, QStringLiteral("dark"));
    QCOMPARE(s.isMaximized, false);
    QVERIFY(s.recentFiles.isEmpty());
    QVERIFY(s.lastOpenTabs.isEmpty());
    QVERIFY(s.favoriteFiles.isEmpty());
    QVERIFY(s.notesDirectory.isEmpty());

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The default size is 80 % of the primary screen's available area, rounded to the nearest
    // pixel; 1920 by 1040 gives 1536 by 832.
    const QSize size(int(area.width() * 0.8 + 0.5), int(area.height() * 0.8 + 0.5));
    QCOMPARE(s.windowSize, size);
    // The window is centred by taking half its size, with integer division, from the centre of the
    // area.
    QCOMPARE(s.windowPosition, area.center() - QPoint(size.width() / 2, size.height() / 2));
    // Loading alone must not create the file.
    QVERIFY(!QFile::exists(AppSettings::filePath()));
}

void TestWindow::defaultGeometry_data()
{
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("position");

    // QRect::center of 0,0,1920,1040 is (959, 519), because right and bottom are 1919 and 1039;
    // minus half of 1536x832, (768, 416), that gives (191, 103).
    QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040) << QSize(1536, 832) << QPoint(191, 103);
    // the width's product 1092.8 rounds up, the height's 582.4 down; the centre is (682, 363)
    QTest::newRow("1366x728") << QRect(0, 0, 1366, 728) << QSize(1093, 582) << QPoint(136, 72);
    // Positions are absolute on the desktop: the centre (2559, 539) minus (512, 400) gives (2047,
    // 139).
    QTest::newRow("second screen") << QRect(1920, 40, 1280, 1000) << QSize(1024, 800) << QPoint(2047, 139);
}

void TestWindow::defaultGeometry()
{
    QFETCH(QRect, area);
    QFETCH(QSize, size);
    QFETCH(QPoint, position);
    // The computed size is fed into the position call, so a wrong size fails at the first compare
    // instead of producing a confusing position.
    const QSize computed = AppSettings::defaultWindowSize(area);
    QCOMPARE(computed, size);
    QCOMPARE(AppSettings::defaultWindowPosition(area, computed), position);
}

void TestWindow::storedSizeWithoutPositionIsCentred()
{
    // A stored size with no stored position is still centred: (959, 519) minus (500, 300) gives
    // (459, 219).
    QCOMPARE(AppSettings::defaultWindowPosition(QRect(0, 0, 1920, 1040), QSize(1000, 600)), QPoint(459, 219));

    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        // Only the size is written; the position key stays absent.
        file.setValue(QStringLiteral("Window/size"), QSize(301, 201));
    }
    AppSettings s;
    s.load();
    QCOMPARE(s.windowSize, QSize(301, 201));
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // 301 by 201 halves to 150 by 100 under integer division.
    QCOMPARE(s.windowPosition, centre - QPoint(150, 100));
}

void TestWindow::placeWithinScreens_data()
{
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("placed");

    // two screens side by side, the primary one on the left and taller; each row keeps the window's size unless
    // the screen it lands on is smaller
    QTest::newRow("within the second") << QRect(2000, 100, 600, 400) << QRect(2000, 100, 600, 400);
    // The window overlaps 220 px of the primary screen and 380 px of the second, so it is pushed
    // onto the second, to x 1920.
    QTest::newRow("across both, more on the second") << QRect(1700, 100, 600, 400) << QRect(1920, 100, 600, 400);
    // The second screen is 1000 high, so a 400-high window at y 900 is moved up to 600.
    QTest::newRow("below the shorter second") << QRect(2000, 900, 600, 400) << QRect(2000, 600, 600, 400);
    // A window bigger than the screen it mostly covers is shrunk to that screen's whole area.
    QTest::newRow("larger than the second") << QRect(1900, -50, 1500, 1200) << QRect(1920, 0, 1280, 1000);
    // A window on no screen goes to the fallback, clamped to its bottom-right corner: 1920 - 600 =
    // 1320, 1040 - 400 = 640.
    QTest::newRow("on neither: the primary") << QRect(5000, 3000, 600, 400) << QRect(1320, 640, 600, 400);
}

void TestWindow::placeWithinScreens()
{
    QFETCH(QRect, window);
    QFETCH(QRect, placed);
    const QRect primary(0, 0, 1920, 1040);
    const QRect second(1920, 0, 1280, 1000);
    // The screen list puts the second screen first; the third argument is the screen used when the
    // window overlaps none.
    QCOMPARE(AppSettings::placeWithinScreens(window, {second, primary}, primary), placed);
}

void TestWindow::themeNormalisation_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("loaded");

    // Case is ignored, but nothing else is forgiving: surrounding blanks, unknown names and the
    // empty string all fall back to dark.
    QTest::newRow("light") << "light"
                           << "light";
    QTest::newRow("Light") << "Light"
                           << "light";
    QTest::newRow("LIGHT") << "LIGHT"
                           << "light";
    QTest::newRow("dArK") << "dArK"
                          << "dark";
    QTest::newRow("leading blank") << " light"
                                   << "dark";
    QTest::newRow("trailing blank") << "light "
                                    << "dark";
    QTest::newRow("other name") << "solarized"
                                << "dark";
    QTest::newRow("empty") << ""
                           << "dark";
}

void TestWindow::themeNormalisation()
{
    QFETCH(QString, stored);
    QFETCH(QString, loaded);
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("UI/theme"), stored);
    }
    AppSettings s;
    s.load();
    QCOMPARE(s.theme, loaded);
    // the normalised name reaches the file only with the next save
    QCOMPARE(storedValue(QStringLiteral("UI/theme")).toString(), stored);
}

void TestWindow::zoomFactorFromFile_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<double>("zoom");

    // Non-finite, overflowing, unparsable or empty text falls back to the default 1.0.
    QTest::newRow("nan") << QByteArray("nan") << 1.0;
    QTest::newRow("inf") << QByteArray("inf") << 1.0;
    QTest::newRow("-inf") << QByteArray("-inf") << 1.0;
    QTest::newRow("overflowing") << QByteArray("1e999") << 1.0;
    QTest::newRow("not a number") << QByteArray("big") << 1.0;
    QTest::newRow("empty") << QByteArray("") << 1.0;
    // outside 10 %-1000 %: the nearest bound
    QTest::newRow("zero") << QByteArray("0") << 0.1;
    QTest::newRow("negative") << QByteArray("-2.5") << 0.1;
    QTest::newRow("just below 10 %") << QByteArray("0.0999") << 0.1;
    QTest::newRow("large") << QByteArray("40") << 10.0;
    // Any value above 10 is clamped to 10, however it came about.
    QTest::newRow("fitted to a 2 pt page") << QByteArray("347.5") << 10.0;
    // The bounds themselves are kept unchanged.
    QTest::newRow("10 %") << QByteArray("0.1") << 0.1;
    QTest::newRow("1000 %") << QByteArray("10") << 10.0;
    QTest::newRow("plain") << QByteArray("1.5") << 1.5;
}

void TestWindow::zoomFactorFromFile()
{
    QFETCH(QByteArray, text);
    QFETCH(double, zoom);
    // Written as raw text, so load sees the value exactly as spelled rather than as QSettings
    // would encode a double.
    writeRawSettings("[View]\nzoomFactor=" + text + "\n");
    AppSettings s;
    s.load();
    QVERIFY(std::isfinite(s.zoomFactor));
    QCOMPARE(s.zoomFactor, zoom);
}

void TestWindow::wrongTypesAndGarbage()
{
    // The file mixes lines without '=', an unclosed section header, an empty key, wrongly typed or
    // broken serialised values and an invalid variant; load must keep defaults for those and still
    // read the usable lines.
    writeRawSettings("\x01\x02garbage without equals\n"
                     "[UI\n"
                     "=\n"
                     "[Window]\n"
                     "size=wide\n"
                     "position=@Point(broken\n"
                     "isMaximized=false\n"
                     "[Session]\n"
                     "lastOpenTabs=@Variant(\\0\\0\\0\\xff)\n"
                     "recentFiles=/a.pdf, /b.pdf\n"
                     "[General]\n"
                     "notesDirectory=@Invalid()\n");
    AppSettings s;
    s.load();
    // A size key that is present but cannot be converted leaves the size invalid, unlike the
    // computed default seen when the key is missing.
    QVERIFY(!s.windowSize.isValid());
    QCOMPARE(s.isMaximized, false);
    QVERIFY(s.lastOpenTabs.isEmpty());
    // QSettings reads an unquoted comma-separated INI value as a string list, so this line gives
    // two recent files.
    QCOMPARE(s.recentFiles, QStringList({QStringLiteral("/a.pdf"), QStringLiteral("/b.pdf")}));
    QVERIFY(s.notesDirectory.isEmpty());
    QCOMPARE(s.theme, QStringLiteral("dark"));
    QCOMPARE(s.zoomFactor, 1.0);
}

void TestWindow::unreadableAndUnwritableFile()
{
    // a folder in the file's place can be neither read nor written
    QVERIFY(QDir().mkpath(AppSettings::filePath()));
    // Load must not fail on a folder at the settings path; it falls back to defaults.
    AppSettings s;
    s.load();
    QCOMPARE(s.theme, QStringLiteral("dark"));
    QCOMPARE(s.zoomFactor, 1.0);
    QVERIFY(s.recentFiles.isEmpty());

    s.theme = QStringLiteral("light");
    s.recentFiles = {QStringLiteral("/x.pdf")};
    // Saving onto a folder must not discard the values held in memory, and it leaves the folder in
    // place.
    s.save();
    QCOMPARE(s.theme, QStringLiteral("light"));
    QCOMPARE(s.recentFiles, QStringList({QStringLiteral("/x.pdf")}));
    QVERIFY(QFileInfo(AppSettings::filePath()).isDir());

    // A window must still show and close with the file in that state.
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.close());
}

void TestWindow::twentyRecentFilesLoadWhole()
{
    QStringList paths;
    for (int i = 0; i < 20; ++i)
        paths.append(QStringLiteral("/books/%1.pdf").arg(i));
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        // Written with QSettings, so this test checks the list length rather than any parsing.
        file.setValue(QStringLiteral("Session/recentFiles"), paths);
    }
    AppSettings s;
    s.load();
    // All twenty entries come back in order; load does not trim the list.
    QCOMPARE(s.recentFiles, paths);
}

void TestWindow::roundTripThroughIniFile()
{
    AppSettings s;
    s.load();
    s.isStatusBarVisible = false;
    s.zoomFactor = 1.1;
    s.invertPageColors = true;
    s.theme = QStringLiteral("light");
    s.windowSize = QSize(700, 500);
    s.windowPosition = QPoint(-20, 35);
    s.recentFiles = {QStringLiteral("/b.pdf"), QStringLiteral("/a.pdf")};
    // Percent signs, non-ASCII letters, commas, brackets, an equals sign, backslashes and a
    // relative path all need escaping in INI form, and each must come back unchanged.
    s.lastOpenTabs = {tab(QStringLiteral("/books/100%1 ünï, [x]=y.pdf"), 4), tab(QStringLiteral("C:\\a\\b.epub"), 0),
        tab(QStringLiteral("relative/c.pdf"), 12)};
    s.favoriteFiles = {QStringLiteral("/fav.pdf")};
    s.notesDirectory = QStringLiteral("/home/reader/notes");
    s.save();

    AppSettings back;
    back.load();
    QCOMPARE(back.isStatusBarVisible, false);
    QCOMPARE(back.zoomFactor, 1.1);
    QCOMPARE(back.invertPageColors, true);
    QCOMPARE(back.theme, QStringLiteral("light"));
    QCOMPARE(back.windowSize, QSize(700, 500));
    // A negative coordinate must survive the trip, since a window may sit partly left of the
    // screen.
    QCOMPARE(back.windowPosition, QPoint(-20, 35));
    QCOMPARE(back.recentFiles, s.recentFiles);
    QCOMPARE(back.lastOpenTabs, s.lastOpenTabs);
    // The page must still convert to the integer 4 after passing through the variant map.
    QCOMPARE(back.lastOpenTabs.at(0).toMap().value(QStringLiteral("pageNum")).toInt(), 4);
    QCOMPARE(back.favoriteFiles, s.favoriteFiles);
    QCOMPARE(back.notesDirectory, s.notesDirectory);
}

void TestWindow::maximisedSaveKeepsStoredGeometry()
{
    AppSettings s;
    s.load();
    s.windowSize = QSize(640, 400);
    s.windowPosition = QPoint(30, 40);
    // This first save is made while not maximised, so it writes the size and position.
    s.save();

    s.isMaximized = true;
    s.windowSize = QSize(800, 600);
    s.windowPosition = QPoint(0, 0);
    // While maximised, save writes the flag but leaves the size and position from the last normal
    // save, so the file keeps the geometry to return to.
    s.save();

    QCOMPARE(storedValue(QStringLiteral("Window/isMaximized")).toBool(), true);
    QCOMPARE(storedValue(QStringLiteral("Window/size")).toSize(), QSize(640, 400));
    QCOMPARE(storedValue(QStringLiteral("Window/position")).toPoint(), QPoint(30, 40));
}

void TestWindow::firstShowAppliesSettings()
{
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("UI/isStatusBarVisible"), false);
        file.setValue(QStringLiteral("View/invertPageColors"), true);
        file.setValue(QStringLiteral("UI/theme"), QStringLiteral("Light"));
        file.setValue(QStringLiteral("Window/size"), QSize(520, 410));
        file.setValue(QStringLiteral("Window/position"), QPoint(33, 44));
        file.setValue(QStringLiteral("View/zoomFactor"), 1.25);
    }
    MainWindow window;
    // Construction alone does not read the file: the theme action still shows the default while
    // the file says Light.
    QVERIFY(window.darkThemeAction->isChecked());
    // The first show loads the file and applies every value below.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(520, 410));
    QCOMPARE(window.pos(), QPoint(33, 44));
    QVERIFY(!window.statusBar->isVisible());
    QVERIFY(!window.statusBarAction->isChecked());
    QVERIFY(window.invertAction->isChecked());
    QVERIFY(window.lightThemeAction->isChecked());
    // The stored "Light" is normalised to lower case in the record.
    QCOMPARE(window.settings.theme, QStringLiteral("light"));
    QCOMPARE(window.settings.zoomFactor, 1.25);
    QVERIFY(!window.isMaximized());

    // a later show does not load the file again
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("View/zoomFactor"), 3.0);
    }
    window.hide();
    window.show();
    // The 3.0 written after the first show is never read.
    QCOMPARE(window.settings.zoomFactor, 1.25);
}

void TestWindow::firstShowMaximised()
{
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Window/isMaximized"), true);
        file.setValue(QStringLiteral("Window/size"), QSize(400, 300));
        file.setValue(QStringLiteral("Window/position"), QPoint(20, 30));
    }
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The maximised flag takes effect on show, even though a normal size and position are also
    // stored.
    QVERIFY(window.isMaximized());
    window.showNormal();
    // QTRY because the window system applies showNormal asynchronously; the window returns to the
    // stored normal geometry.
    QTRY_COMPARE(window.size(), QSize(400, 300));
    QCOMPARE(window.pos(), QPoint(20, 30));
}

void TestWindow::firstShowBringsStoredGeometryOnScreen_data()
{
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<QRect>("placed");

    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(400, 300);
    // The position that puts the window's bottom-right pixel on the area's bottom-right pixel; for
    // an area of 1920x1040 at the origin that is (1520, 740).
    const QPoint farCorner = area.bottomRight() - QPoint(size.width() - 1, size.height() - 1);
    QTest::newRow("fully off-screen") << area.bottomRight() + QPoint(100, 100) << size << false
                                      << QRect(farCorner, size);
    // Only the coordinate that runs off the screen is clamped; y stays where it was stored.
    QTest::newRow("partly off-screen") << QPoint(area.right() - 100, area.top() + 40) << size << false
                                       << QRect(farCorner.x(), area.top() + 40, size.width(), size.height());
    // Negative overflow is clamped to the area's top-left corner.
    QTest::newRow("above and left") << area.topLeft() - QPoint(50, 30) << size << false << QRect(area.topLeft(), size);
    // A window larger than the area is shrunk to exactly the area.
    QTest::newRow("larger than the screen")
        << area.topLeft() - QPoint(20, 10) << area.size() + QSize(200, 100) << false << area;
    QTest::newRow("fits and stays") << area.topLeft() + QPoint(33, 44) << size << false
                                    << QRect(area.topLeft() + QPoint(33, 44), size);
    // The same clamping applies to the normal geometry kept behind a maximised window.
    QTest::newRow("maximised, fully off-screen")
        << area.bottomRight() + QPoint(100, 100) << size << true << QRect(farCorner, size);
    QTest::newRow("maximised, fits and stays")
        << area.topLeft() + QPoint(20, 30) << size << true << QRect(area.topLeft() + QPoint(20, 30), size);
}

void TestWindow::firstShowBringsStoredGeometryOnScreen()
{
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    QFETCH(bool, maximised);
    QFETCH(QRect, placed);
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Window/isMaximized"), maximised);
        file.setValue(QStringLiteral("Window/size"), size);
        file.setValue(QStringLiteral("Window/position"), position);
    }
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.isMaximized(), maximised);
    if (maximised)
        window.showNormal();
    // Both the inner and the frame geometry must equal the clamped rectangle.
    QTRY_COMPARE(window.geometry(), placed);
    QCOMPARE(window.frameGeometry(), placed);
    // the record keeps what the file said, so a save before the close writes it back unchanged
    QCOMPARE(window.settings.windowPosition, position);
    QCOMPARE(window.settings.windowSize, size);
}

void TestWindow::firstShowRebuildsMenusFromFile()
{
    const QStringList recent({QStringLiteral("/nowhere/new.pdf"), QStringLiteral("/nowhere/old.epub")});
    const QStringList favourites({QStringLiteral("/nowhere/fav.pdf")});
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Session/recentFiles"), recent);
        file.setValue(QStringLiteral("Session/favoriteFiles"), favourites);
    }
    MainWindow window;
    // The recent menu stays empty until the first show builds it.
    QVERIFY(window.recentMenu->actions().isEmpty());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Files in the menus that do not exist are listed but never opened.
    QVERIFY(window.documents.isEmpty());

    QStringList shown;
    for (const QAction *entry : window.recentMenu->actions())
        shown.append(entry->data().toString());
    // Each menu entry carries its file's path as data, in the order of the stored list.
    QCOMPARE(shown, recent);
    QVERIFY(window.recentMenu->isEnabled());

    shown.clear();
    for (const QAction *entry : window.favoritesMenu->actions()) {
        // Entries without data are not favourites and are skipped.
        if (!entry->data().toString().isEmpty())
            shown.append(entry->data().toString());
    }
    QCOMPARE(shown, favourites);
}

void TestWindow::nonFiniteZoomStillRenders_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("nan") << QByteArray("nan");
    QTest::newRow("inf") << QByteArray("inf");
    QTest::newRow("-inf") << QByteArray("-inf");
}

void TestWindow::nonFiniteZoomStillRenders()
{
    QFETCH(QByteArray, text);
    const QString path = makeBook(QStringLiteral("zoom.pdf"), 1);
    QVERIFY(!path.isEmpty());
    // Written as raw text, because these values cannot be stored through QSettings as a plain
    // double.
    writeRawSettings("[View]\nzoomFactor=" + text + "\n");

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    startAnsweringBoxes();
    window.openDocument(path, 0);
    // Opening with such a zoom must not raise a message box.
    QCOMPARE(stopAnsweringBoxes(), 0);
    QCOMPARE(window.settings.zoomFactor, 1.0);
    // The page must have been rendered and cached under this key.
    const QImage *image = window.pageCache.object(path + QStringLiteral(":0:1:0"));
    QVERIFY(image);
    // The cached image has the size a zoom of 1.0 gives for this page.
    QCOMPARE(image->size(), QSize(612, 792));
}

void TestWindow::closeStoresGeometryAndTabs()
{
    const QString a = makeBook(QStringLiteral("a.pdf"), 3);
    const QString b = makeBook(QStringLiteral("b.pdf"), 5);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openDocument(a, 2);
    window.openDocument(b, 4);
    // Moving the current tab back to the first does not change the stored tab order.
    window.tabWidget->setCurrentIndex(0);
    window.resize(610, 420);
    window.move(17, 23);
    // QTRY because the window system applies the move asynchronously.
    QTRY_COMPARE(window.pos(), QPoint(17, 23));

    QVERIFY(window.close());

    QCOMPARE(storedValue(QStringLiteral("Window/isMaximized")).toBool(), false);
    QCOMPARE(storedValue(QStringLiteral("Window/size")).toSize(), QSize(610, 420));
    QCOMPARE(storedValue(QStringLiteral("Window/position")).toPoint(), QPoint(17, 23));
    const QVariantList tabs = storedValue(QStringLiteral("Session/lastOpenTabs")).toList();
    // Tabs are stored in tab order, each with the page it was opened at.
    QCOMPARE(tabs, QVariantList({tab(a, 2), tab(b, 4)}));
    // The page is stored as an int, not as text.
    QCOMPARE(tabs.at(1).toMap().value(QStringLiteral("pageNum")).typeId(), QMetaType::Int);
    // Recent files are stored newest first, so b, opened last, leads.
    QCOMPARE(storedValue(QStringLiteral("Session/recentFiles")).toStringList(), QStringList({b, a}));
}

void TestWindow::closeWithoutTabsStoresEmptyList()
{
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        // A tab whose file no longer exists, so restoring it fails.
        file.setValue(QStringLiteral("Session/lastOpenTabs"), QVariantList({tab(QStringLiteral("/gone.pdf"), 1)}));
    }
    MainWindow window;
    startAnsweringBoxes();
    window.show();
    // QTRY because the restore runs from the event loop after show; the one box is the failing
    // load.
    QTRY_COMPARE(boxesAnswered, 1);
    stopAnsweringBoxes();
    QVERIFY(window.close());
    // The key is written as an empty list rather than removed.
    QVERIFY(QSettings(AppSettings::filePath(), QSettings::IniFormat).contains(QStringLiteral("Session/lastOpenTabs")));
    QVERIFY(storedValue(QStringLiteral("Session/lastOpenTabs")).toList().isEmpty());
}

void TestWindow::closeMaximisedLeavesOldGeometry()
{
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Window/size"), QSize(450, 350));
        file.setValue(QStringLiteral("Window/position"), QPoint(12, 14));
    }
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Maximised after the first show, so the record still holds the geometry from the file.
    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    QTRY_VERIFY(window.size() != QSize(450, 350));

    QVERIFY(window.close());
    QCOMPARE(storedValue(QStringLiteral("Window/isMaximized")).toBool(), true);
    // A close while maximised stores the flag but leaves the normal geometry in the file
    // untouched.
    QCOMPARE(storedValue(QStringLiteral("Window/size")).toSize(), QSize(450, 350));
    QCOMPARE(storedValue(QStringLiteral("Window/position")).toPoint(), QPoint(12, 14));
}

void TestWindow::closeFullScreenStoresItsGeometry()
{
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Window/size"), QSize(450, 350));
        file.setValue(QStringLiteral("Window/position"), QPoint(12, 14));
    }
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Full screen is not maximised, so its geometry is stored.
    window.showFullScreen();
    QTRY_VERIFY(window.isFullScreen());
    const QRect screen = window.screen()->geometry();
    QTRY_COMPARE(window.size(), screen.size());

    QVERIFY(window.close());
    QCOMPARE(storedValue(QStringLiteral("Window/isMaximized")).toBool(), false);
    // The stored size is the full-screen size, and the stored flag stays false.
    QCOMPARE(storedValue(QStringLiteral("Window/size")).toSize(), screen.size());
    QCOMPARE(storedValue(QStringLiteral("Window/position")).toPoint(), window.pos());
}

void TestWindow::restoresTabsAfterCommandLineDocument()
{
    const QString a = makeBook(QStringLiteral("a.pdf"), 4);
    const QString b = makeBook(QStringLiteral("b.pdf"), 4);
    const QString c = makeBook(QStringLiteral("c.pdf"), 4);
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Session/lastOpenTabs"), QVariantList({tab(b, 1), tab(a, 3), tab(c, 2)}));
        file.setValue(QStringLiteral("Session/recentFiles"), QStringList({QStringLiteral("/old.pdf")}));
    }
    MainWindow window;
    window.show();
    // as main does: the command-line document opens before the event loop runs the restore
    window.openDocument(a, 0);
    // Restoring is deferred, so only the command-line document is open at this point.
    QCOMPARE(window.documents.size(), 1);
    QTRY_COMPARE(window.documents.size(), 3);

    QCOMPARE(window.documents.at(0)->filePath(), a);
    QCOMPARE(window.documents.at(1)->filePath(), b);
    QCOMPARE(window.documents.at(2)->filePath(), c);
    QCOMPARE(window.tabWidget->count(), 3);
    // a was already open, so its restore entry at page 3 neither duplicates the tab nor changes
    // its page.
    QCOMPARE(window.documents.at(0)->currentPage(), 0);
    QCOMPARE(window.documents.at(1)->currentPage(), 1);
    QCOMPARE(window.documents.at(2)->currentPage(), 2);
    // The last restored tab becomes the current one.
    QCOMPARE(window.tabWidget->currentIndex(), 2);
    // Each document opened goes to the front of the recent list, ahead of the old entry.
    QCOMPARE(window.settings.recentFiles, QStringList({c, b, a, QStringLiteral("/old.pdf")}));
}

void TestWindow::restoreSkipsBadEntries()
{
    const QString a = makeBook(QStringLiteral("a.pdf"), 3);
    const QString b = makeBook(QStringLiteral("b.pdf"), 3);
    const QString c = makeBook(QStringLiteral("c.pdf"), 3);
    const QString d = makeBook(QStringLiteral("d.pdf"), 3);
    // The entries cover a page past the end, something other than a map, a missing path, an empty
    // path, a negative page, a wrongly cased key, a missing page, a page given as a word, and a
    // bare number.
    QVariantMap noPath;
    noPath.insert(QStringLiteral("pageNum"), 1);
    QVariantMap noPage;
    noPage.insert(QStringLiteral("filePath"), c);
    QVariantMap wordPage = tab(d, 0);
    wordPage.insert(QStringLiteral("pageNum"), QStringLiteral("two"));
    QVariantMap wrongCase;
    wrongCase.insert(QStringLiteral("FilePath"), a);
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Session/lastOpenTabs"),
            QVariantList({tab(a, 99), QStringLiteral("not a map"), noPath, tab(QString(), 2), tab(b, -1), wrongCase,
                noPage, wordPage, 7}));
    }
    MainWindow window;
    startAnsweringBoxes();
    window.show();
    // Entries without a usable path are dropped silently, while a bad page opens the book at page
    // 0.
    QTRY_COMPARE(window.documents.size(), 4);
    // A short wait lets a late message box appear before boxes are counted.
    QTest::qWait(20);
    QCOMPARE(stopAnsweringBoxes(), 0);
    QCOMPARE(window.documents.size(), 4);
    const QStringList expected({a, b, c, d});
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(window.documents.at(i)->filePath(), expected.at(i));
        QCOMPARE(window.documents.at(i)->currentPage(), 0);
    }
}

void TestWindow::restoreReportsFailingPathAndGoesOn()
{
    const QString a = makeBook(QStringLiteral("a.pdf"), 2);
    const QString b = makeBook(QStringLiteral("b.pdf"), 2);
    const QString missing = dir.filePath(QStringLiteral("missing.pdf"));
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        // The middle entry names a file that does not exist.
        file.setValue(QStringLiteral("Session/lastOpenTabs"), QVariantList({tab(a, 1), tab(missing, 0), tab(b, 1)}));
    }
    MainWindow window;
    startAnsweringBoxes();
    window.show();
    QTRY_COMPARE(window.documents.size(), 2);
    // The failing path is reported once, and the restore goes on with the next entry.
    QCOMPARE(stopAnsweringBoxes(), 1);
    QCOMPARE(boxTexts, QStringList({QStringLiteral("Failed to load the document.")}));
    QCOMPARE(window.documents.at(0)->filePath(), a);
    QCOMPARE(window.documents.at(1)->filePath(), b);
    // A failed open is not added to the recent files.
    QVERIFY(!window.settings.recentFiles.contains(missing));

    QVERIFY(window.close());
    // The failed tab is not stored again, and the surviving tabs keep their pages.
    QCOMPARE(storedValue(QStringLiteral("Session/lastOpenTabs")).toList(), QVariantList({tab(a, 1), tab(b, 1)}));
}

void TestWindow::sessionSurvivesRestart()
{
    const QString a = makeBook(QStringLiteral("a.pdf"), 6);
    const QString b = makeBook(QStringLiteral("b.pdf"), 6);
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.openDocument(a, 0);
        window.openDocument(b, 0);
        // nextPage acts on the current tab: b, the latest opened, moves to page 2, then a, once
        // selected, moves to page 1.
        window.nextPage();
        window.nextPage();
        window.tabWidget->setCurrentIndex(0);
        window.nextPage();
        window.resize(500, 380);
        window.move(25, 35);
        QTRY_COMPARE(window.pos(), QPoint(25, 35));
        // Closing the first window writes the session the second window restores.
        QVERIFY(window.close());
    }
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // QTRY because the restore runs from the event loop after show.
    QTRY_COMPARE(window.documents.size(), 2);
    QCOMPARE(window.documents.at(0)->filePath(), a);
    QCOMPARE(window.documents.at(0)->currentPage(), 1);
    QCOMPARE(window.documents.at(1)->filePath(), b);
    QCOMPARE(window.documents.at(1)->currentPage(), 2);
    QCOMPARE(window.size(), QSize(500, 380));
    QCOMPARE(window.pos(), QPoint(25, 35));
}

void TestWindow::twoWindowsShareTheFile_data()
{
    // Number of extra recent entries, n0 onward, stored after a and b at the start.
    QTest::addColumn<int>("storedRecent");
    // Each step is "window action [argument]"; the final columns give the favourites, recent files
    // and theme the file must hold at the end.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("favorites");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QString>("theme");

    // Both windows start from a file with the favourites a, b and the recent files a, b followed by
    // storedRecent more; windows A and B then take the steps in order. Books a to d exist, n0, n1, ... do not.
    QTest::newRow("the other adds") << 0 << QStringList {"A open c", "A add", "A close", "B close"}
                                    << QStringList {"a", "b", "c"} << QStringList {"c", "a", "b"} << "dark";
    // A removal made by one window survives the other window's later close.
    QTest::newRow("the other removes") << 0 << QStringList {"A remove a", "A close", "B close"} << QStringList {"b"}
                                       << QStringList {"a", "b"} << "dark";
    QTest::newRow("both add") << 0 << QStringList {"A open c", "A add", "B open d", "B add", "A close", "B close"}
                              << QStringList {"a", "b", "c", "d"} << QStringList {"d", "c", "a", "b"} << "dark";
    // Each window's own change is kept: c added by A and b removed by B.
    QTest::newRow("this removes, the other adds")
        << 0 << QStringList {"A open c", "A add", "B remove b", "A close", "B close"} << QStringList {"a", "c"}
        << QStringList {"c", "a", "b"} << "dark";
    QTest::newRow("both open") << 0 << QStringList {"A open c", "B open d", "B open a", "A close", "B close"}
                               << QStringList {"a", "b"} << QStringList {"a", "d", "c", "b"} << "dark";
    // The file starts with fifteen recent entries; each open adds one at the front and the oldest
    // drops off, so after c and d the list ends at n10.
    QTest::newRow("both open, fifteen at most")
        << 13 << QStringList {"A open c", "A close", "B open d", "B close"} << QStringList {"a", "b"}
        << QStringList {"d", "c", "a", "b", "n0", "n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9", "n10"}
        << "dark";
    // a save that goes on with the window shows the lists as the file now has them, and the next save starts
    // from there
    QTest::newRow("a theme change here after the other closed")
        << 0 << QStringList {"A open c", "A add", "A close", "B theme light", "B menus", "B close"}
        << QStringList {"a", "b", "c"} << QStringList {"c", "a", "b"} << "light";
    QTest::newRow("the notes folder reset here after the other closed")
        << 0 << QStringList {"A open c", "A add", "A close", "B notes", "B menus", "B remove c", "B close"}
        << QStringList {"a", "b"} << QStringList {"c", "a", "b"} << "dark";
    // the window closed last gives its own theme, whatever the other did
    QTest::newRow("a theme change in the other, which closes last")
        << 0 << QStringList {"A open c", "A add", "A theme light", "B open d", "B add", "B close", "A close"}
        << QStringList {"a", "b", "c", "d"} << QStringList {"d", "c", "a", "b"} << "light";
    // A closes first with light, but B's later close writes its own dark over it.
    QTest::newRow("a theme change in the other, which closes first")
        << 0 << QStringList {"A theme light", "A close", "B close"} << QStringList {"a", "b"} << QStringList {"a", "b"}
        << "dark";
}

void TestWindow::twoWindowsShareTheFile()
{
    QFETCH(int, storedRecent);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, favorites);
    QFETCH(QStringList, recent);
    QFETCH(QString, theme);

    QHash<QString, QString> paths;
    // Only a to d are real books.
    for (const QString name : {"a", "b", "c", "d"})
        paths.insert(name, makeBook(name + QStringLiteral(".pdf"), 1));
    for (int i = 0; i < 15; ++i)
        paths.insert(QStringLiteral("n%1").arg(i), QStringLiteral("/nowhere/n%1.pdf").arg(i));
    auto pathsOf = [&paths](const QStringList &names) {
        QStringList out;
        for (const QString &name : names)
            out.append(paths.value(name));
        return out;
    };
    QStringList stored = pathsOf({"a", "b"});
    for (int i = 0; i < storedRecent; ++i)
        stored.append(paths.value(QStringLiteral("n%1").arg(i)));
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Session/favoriteFiles"), pathsOf({"a", "b"}));
        file.setValue(QStringLiteral("Session/recentFiles"), stored);
    }

    MainWindow a;
    MainWindow b;
    for (MainWindow *window : {&a, &b}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    for (const QString &step : steps) {
        const QStringList words = step.split(QLatin1Char(' '));
        // The first word picks the window, the second the action; value returns an empty string
        // when the third word is missing.
        MainWindow &window = words.at(0) == QLatin1String("A") ? a : b;
        const QString &what = words.at(1);
        const QString argument = words.value(2);
        if (what == QLatin1String("open")) {
            window.openDocument(paths.value(argument), 0);
        } else if (what == QLatin1String("add")) {
            window.addCurrentFileToFavorites();
        } else if (what == QLatin1String("remove")) {
            // The dialog is handed a pointer to the window's own favourites, so removeFavorite
            // changes window.settings directly.
            FavoritesDialog dialog(&window.settings.favoriteFiles, &window);
            // The row to remove is the path's position in the window's current favourites.
            dialog.listWidget->setCurrentRow(window.settings.favoriteFiles.indexOf(paths.value(argument)));
            dialog.removeFavorite();
        } else if (what == QLatin1String("theme")) {
            window.setTheme(argument);
        } else if (what == QLatin1String("notes")) {
            ModalAnswerer answerer;
            // Queues a click on this button for the next modal dialog that opens.
            answerer.then(ModalAnswerer::clickButton(QStringLiteral("Reset to Default")));
            window.setNotesDirectory();
            // setNotesDirectory must have shown exactly one modal dialog.
            QCOMPARE(answerer.seen(), 1);
        } else if (what == QLatin1String("menus")) {
            // Compares the window's menus with the file as it now stands, to check that the
            // previous save refreshed them.
            QStringList shown;
            for (const QAction *entry : window.favoritesMenu->actions()) {
                if (!entry->data().toString().isEmpty())
                    shown.append(entry->data().toString());
            }
            QCOMPARE(shown, storedValue(QStringLiteral("Session/favoriteFiles")).toStringList());
            shown.clear();
            for (const QAction *entry : window.recentMenu->actions())
                shown.append(entry->data().toString());
            QCOMPARE(shown, storedValue(QStringLiteral("Session/recentFiles")).toStringList());
        } else {
            // Any other action closes the window, which must accept the close.
            QVERIFY(window.close());
        }
    }

    QCOMPARE(storedValue(QStringLiteral("Session/favoriteFiles")).toStringList(), pathsOf(favorites));
    QCOMPARE(storedValue(QStringLiteral("Session/recentFiles")).toStringList(), pathsOf(recent));
    // The theme in the file is the one given by the window that closed last.
    QCOMPARE(storedValue(QStringLiteral("UI/theme")).toString(), theme);
}

void TestWindow::saveWaitsForAnotherWindowsSave()
{
    const QString a = QStringLiteral("/books/a.pdf");
    const QString there = QStringLiteral("/books/there.pdf");
    const QString here = QStringLiteral("/books/here.pdf");
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Session/favoriteFiles"), QStringList {a});
    }
    AppSettings settings;
    settings.load();
    // The in-memory change that must not overwrite the other window's addition.
    settings.favoriteFiles.append(here);

    // another window in the middle of its save: it holds the lock, has read the file and writes a moment later
    const int folder = ::open(QFile::encodeName(QCoreApplication::applicationDirPath()).constData(), O_RDONLY);
    QVERIFY(folder >= 0);
    QCOMPARE(::flock(folder, LOCK_EX), 0);
    std::atomic<bool> read {false};
    // The thread reads the favourites, signals, waits 300 ms, writes its own addition and syncs,
    // all while the lock is held.
    std::thread other([&] {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        const QStringList favorites = file.value(QStringLiteral("Session/favoriteFiles")).toStringList();
        read = true;
        QThread::msleep(300);
        file.setValue(QStringLiteral("Session/favoriteFiles"), favorites + QStringList {there});
        file.sync();
        ::close(folder);
    });
    // The main thread waits until the other read is done, so save starts while the lock is held
    // and the other write is still pending.
    while (!read)
        QThread::msleep(1);
    // save blocks until the lock is released, then re-reads the file and merges, keeping the other
    // thread's addition.
    settings.save();
    other.join();

    // The other window's addition comes before this one's, since it reached the file first.
    QCOMPARE(storedValue(QStringLiteral("Session/favoriteFiles")).toStringList(), QStringList({a, there, here}));
    // The record in memory is updated to the merged list as well.
    QCOMPARE(settings.favoriteFiles, QStringList({a, there, here}));
}

// Creates the application object and runs each private slot as a test, with init and cleanup
// around each one.
QTEST_MAIN(TestWindow)
#include "tst_settings.moc"
