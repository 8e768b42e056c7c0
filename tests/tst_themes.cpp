/*
 * A Qt Test suite that drives MainWindow's theme switching and checks what each switch leaves
 * behind. Each test builds a MainWindow and calls setTheme or triggers one of the two theme
 * actions. It then checks the application palette, the window's style sheet, pixels in grabbed
 * widgets, which action is checked, and what reaches the INI settings file. The settings file is
 * deleted before and after every test, so each window starts from defaults and a test can see
 * whether a switch wrote anything. Rendering checks wait for the window to be exposed before
 * grabbing, and inkOf compares text colour within a tolerance.
 */
#include "appsettings.h"
#include "favoritesdialog.h"
#include "mainwindow.h"
#include "modalanswerer.h"
#include "pdfbuilder.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHash>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The dark and the light theme: palettes, style sheets, check marks and saving the choice.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsDark();
    void palette_data();
    void palette();
    void styleSheetPaintsChrome_data();
    void styleSheetPaintsChrome();
    void switchingSavesOnlyAChange();
    void leftOutRolesTakeToolkitDefaults();
    void themeActions();
    void capitalisedName();
    void unknownNameChangesNothing();
    void storedThemeDiffersInCase_data();
    void storedThemeDiffersInCase();
    void switchWritesWholeRecordAsLoaded();
    void messageBoxFollowsTheme_data();
    void messageBoxFollowsTheme();
    void disabledEntriesAreDimmed_data();
    void disabledEntriesAreDimmed();

private:
    static QVariant storedValue(const QString &key);
    static QColor pixelOf(QWidget *widget, QPoint at);
    static QColor inkOf(const QImage &image, const QRect &area);
};

// Deleting the settings file first means MainWindow finds no stored values; startsDark relies on
// this both to see the default theme and to prove that construction alone creates no file.
void TestWindow::init()
{
    QFile::remove(AppSettings::filePath());
}

void TestWindow::cleanup()
{
    // Reuses init so that a file written by one test, such as one holding UI/theme=light, cannot
    // decide how the next test's window starts.
    init();
}

QVariant TestWindow::storedValue(const QString &key)
{
    // Opens a new QSettings on the same path for each call, so it reads what is on disk at that
    // moment rather than the window's in-memory record; an absent key or file yields an invalid
    // QVariant, which converts to an empty string, false or zero.
    return QSettings(AppSettings::filePath(), QSettings::IniFormat).value(key);
}

QColor TestWindow::pixelOf(QWidget *widget, QPoint at)
{
    // Callers compare the result exactly, so the point has to fall on a flat part of the widget's
    // paint, not on text or a border.
    return widget->grab().toImage().pixelColor(at);
}

// The colour of the text drawn in an area: of its pixels, the one farthest from the area's commonest colour.
QColor TestWindow::inkOf(const QImage &image, const QRect &area)
{
    // Counting is by exact QRgb, so every antialiased shade at a glyph edge is its own entry.
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    // With an empty area the hash stays empty and black, 0, is returned; on a tie for commonest
    // the winner depends on QHash's unspecified order.
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    QRgb ink = background;
    int farthest = -1;
    // Distance is the sum of channel differences, alpha ignored; with background (248,245,236) and
    // ink (45,43,38) it is 203+202+198=603, while a half-blended edge pixel scores about 300, so
    // the full-strength glyph colour wins.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const int distance = qAbs(qRed(it.key()) - qRed(background)) + qAbs(qGreen(it.key()) - qGreen(background))
            + qAbs(qBlue(it.key()) - qBlue(background));
        // Since farthest starts at -1 and the background itself scores 0, an area of one colour
        // returns that colour.
        if (distance > farthest) {
            farthest = distance;
            ink = it.key();
        }
    }
    // The QRgb constructor sets full opacity, so callers compare only red, green and blue.
    return QColor(ink);
}

// With no settings file, construction applies dark: the dark action checked, palette Window
// (30,31,34) and the #2a2a2a title bar rule, and applying this default saves nothing.
void TestWindow::startsDark()
{
    MainWindow window;
    QCOMPARE(window.settings.theme, QStringLiteral("dark"));
    QVERIFY(window.darkThemeAction->isChecked());
    QVERIFY(!window.lightThemeAction->isChecked());
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(30, 31, 34));
    QVERIFY(window.styleSheet().contains(QStringLiteral("#customTitleBar { background-color: #2a2a2a;")));
    QVERIFY(!QFile::exists(AppSettings::filePath()));
}

void TestWindow::palette_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QPalette::ColorGroup>("group");
    QTest::addColumn<QPalette::ColorRole>("role");
    QTest::addColumn<QColor>("colour");

    const QColor white(255, 255, 255);
    // Rows name Active, Inactive or Disabled groups, so each expected colour has to be set in that
    // group, not only in the current one.
    QTest::newRow("dark window") << "dark" << QPalette::Active << QPalette::Window << QColor(30, 31, 34);
    QTest::newRow("dark text") << "dark" << QPalette::Inactive << QPalette::Text << white;
    QTest::newRow("dark base") << "dark" << QPalette::Active << QPalette::Base << QColor(20, 21, 23);
    QTest::newRow("dark tooltip") << "dark" << QPalette::Active << QPalette::ToolTipBase << QColor(42, 42, 42);
    QTest::newRow("dark highlight") << "dark" << QPalette::Active << QPalette::Highlight << QColor(65, 105, 75);
    QTest::newRow("dark placeholder") << "dark" << QPalette::Active << QPalette::PlaceholderText
                                      << QColor(150, 150, 150);
    // Only text roles are dimmed when disabled: Text, ButtonText and WindowText become
    // (110,110,110), while disabled Window keeps the active (30,31,34).
    QTest::newRow("dark disabled text") << "dark" << QPalette::Disabled << QPalette::Text << QColor(110, 110, 110);
    QTest::newRow("dark disabled button text")
        << "dark" << QPalette::Disabled << QPalette::ButtonText << QColor(110, 110, 110);
    QTest::newRow("dark disabled window") << "dark" << QPalette::Disabled << QPalette::Window << QColor(30, 31, 34);
    QTest::newRow("dark window text") << "dark" << QPalette::Active << QPalette::WindowText << white;
    QTest::newRow("dark alternate") << "dark" << QPalette::Active << QPalette::AlternateBase << QColor(53, 53, 53);
    QTest::newRow("dark tooltip text") << "dark" << QPalette::Active << QPalette::ToolTipText << white;
    QTest::newRow("dark button") << "dark" << QPalette::Inactive << QPalette::Button << QColor(53, 53, 53);
    QTest::newRow("dark button text") << "dark" << QPalette::Active << QPalette::ButtonText << white;
    QTest::newRow("dark highlighted text") << "dark" << QPalette::Active << QPalette::HighlightedText << white;
    QTest::newRow("dark disabled window text")
        << "dark" << QPalette::Disabled << QPalette::WindowText << QColor(110, 110, 110);

    QTest::newRow("light window") << "light" << QPalette::Active << QPalette::Window << QColor(248, 245, 236);
    QTest::newRow("light window text") << "light" << QPalette::Active << QPalette::WindowText << QColor(45, 43, 38);
    QTest::newRow("light alternate") << "light" << QPalette::Inactive << QPalette::AlternateBase
                                     << QColor(241, 236, 224);
    // BrightText, Light, Midlight, Dark, Mid and Shadow have rows only for light;
    // leftOutRolesTakeToolkitDefaults checks that dark does not carry these light values over.
    QTest::newRow("light bright text") << "light" << QPalette::Active << QPalette::BrightText << QColor(150, 35, 35);
    QTest::newRow("light highlighted text")
        << "light" << QPalette::Active << QPalette::HighlightedText << QColor(28, 45, 30);
    QTest::newRow("light light") << "light" << QPalette::Active << QPalette::Light << QColor(255, 254, 250);
    QTest::newRow("light midlight") << "light" << QPalette::Active << QPalette::Midlight << QColor(232, 226, 213);
    // lighter than Mid, used exactly so
    QTest::newRow("light dark") << "light" << QPalette::Active << QPalette::Dark << QColor(224, 217, 203);
    QTest::newRow("light mid") << "light" << QPalette::Active << QPalette::Mid << QColor(211, 203, 188);
    QTest::newRow("light shadow") << "light" << QPalette::Active << QPalette::Shadow << QColor(165, 156, 141);
    QTest::newRow("light placeholder") << "light" << QPalette::Active << QPalette::PlaceholderText
                                       << QColor(103, 98, 88);
    // The light theme's dimmed text is (145,139,128) in all three disabled text roles.
    QTest::newRow("light disabled window text")
        << "light" << QPalette::Disabled << QPalette::WindowText << QColor(145, 139, 128);
    QTest::newRow("light disabled text") << "light" << QPalette::Disabled << QPalette::Text << QColor(145, 139, 128);
    QTest::newRow("light disabled button text")
        << "light" << QPalette::Disabled << QPalette::ButtonText << QColor(145, 139, 128);
    QTest::newRow("light base") << "light" << QPalette::Active << QPalette::Base << QColor(252, 250, 244);
    QTest::newRow("light tooltip") << "light" << QPalette::Active << QPalette::ToolTipBase << QColor(252, 250, 244);
    QTest::newRow("light tooltip text") << "light" << QPalette::Active << QPalette::ToolTipText << QColor(45, 43, 38);
    QTest::newRow("light text") << "light" << QPalette::Inactive << QPalette::Text << QColor(45, 43, 38);
    QTest::newRow("light button") << "light" << QPalette::Active << QPalette::Button << QColor(241, 236, 224);
    QTest::newRow("light button text") << "light" << QPalette::Active << QPalette::ButtonText << QColor(45, 43, 38);
    QTest::newRow("light highlight") << "light" << QPalette::Active << QPalette::Highlight << QColor(198, 218, 197);
}

void TestWindow::palette()
{
    QFETCH(QString, theme);
    QFETCH(QPalette::ColorGroup, group);
    QFETCH(QPalette::ColorRole, role);
    QFETCH(QColor, colour);

    MainWindow window;
    // through the other theme first, so that nothing is left from the construction's own application
    window.setTheme(theme == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark"));
    window.setTheme(theme);
    const QPalette palette = QApplication::palette();
    QCOMPARE(palette.color(group, role), colour);
    // A gradient or texture brush of the same colour would pass the colour check, so the brush
    // style is compared as well.
    QCOMPARE(palette.brush(group, role).style(), Qt::SolidPattern);
}

void TestWindow::styleSheetPaintsChrome_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QColor>("titleBar");
    QTest::addColumn<QColor>("statusBar");

    // Dark title bar 0x2a equals (42,42,42), the #2a2a2a rule that startsDark finds; dark status
    // bar (0x1e,0x1f,0x22) is (30,31,34), the dark Window colour.
    QTest::newRow("dark") << "dark" << QColor(0x2a, 0x2a, 0x2a) << QColor(0x1e, 0x1f, 0x22);
    // Both light bars are (241,236,224), the same as the light Button and AlternateBase colours.
    QTest::newRow("light") << "light" << QColor(0xf1, 0xec, 0xe0) << QColor(0xf1, 0xec, 0xe0);
}

void TestWindow::styleSheetPaintsChrome()
{
    QFETCH(QString, theme);
    QFETCH(QColor, titleBar);
    QFETCH(QColor, statusBar);

    MainWindow window;
    window.setTheme(theme);
    window.resize(640, 480);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Applies the same theme again on the shown window; as switchingSavesOnlyAChange shows,
    // repeating a theme rebuilds the sheet and writes no file.
    window.setTheme(theme);

    // the 30 rules of the chrome and the two that dim disabled menu items and widgets
    QCOMPARE(window.styleSheet().count(QLatin1Char('{')), 32);
    // Counting closing braces as well catches a sheet whose rules are left unbalanced.
    QCOMPARE(window.styleSheet().count(QLatin1Char('}')), 32);
    // above the caption's text, below nothing but the bar itself
    QCOMPARE(pixelOf(window.titleBar, QPoint(window.titleBar->width() / 2, 2)), titleBar);
    // Sampled at mid width two pixels above the bar's bottom edge.
    QCOMPARE(
        pixelOf(window.statusBar, QPoint(window.statusBar->width() / 2, window.statusBar->height() - 2)), statusBar);
}

void TestWindow::switchingSavesOnlyAChange()
{
    MainWindow window;
    // Keeps the sheet made at construction so that the later switch back to dark can be shown to
    // rebuild exactly the same text.
    const QString darkSheet = window.styleSheet();

    window.setTheme(QStringLiteral("light"));
    QCOMPARE(window.settings.theme, QStringLiteral("light"));
    QVERIFY(window.lightThemeAction->isChecked());
    QVERIFY(!window.darkThemeAction->isChecked());
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(248, 245, 236));
    QVERIFY(window.styleSheet() != darkSheet);
    QVERIFY(window.styleSheet().contains(QStringLiteral("#customTitleBar { background-color: #f1ece0;")));
    // A real change is saved at once under UI/theme.
    QCOMPARE(storedValue(QStringLiteral("UI/theme")).toString(), QStringLiteral("light"));

    // choosing the current theme again re-applies it and writes nothing
    QVERIFY(QFile::remove(AppSettings::filePath()));
    window.setStyleSheet(QString());
    window.setTheme(QStringLiteral("light"));
    QVERIFY(!QFile::exists(AppSettings::filePath()));
    QVERIFY(window.styleSheet().contains(QStringLiteral("#f1ece0")));
    QVERIFY(window.lightThemeAction->isChecked());

    window.setTheme(QStringLiteral("dark"));
    // Light to dark yields a sheet equal to construction's, so nothing from the light sheet
    // survives.
    QCOMPARE(window.styleSheet(), darkSheet);
    QVERIFY(window.darkThemeAction->isChecked());
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(30, 31, 34));
    QCOMPARE(storedValue(QStringLiteral("UI/theme")).toString(), QStringLiteral("dark"));
}

void TestWindow::leftOutRolesTakeToolkitDefaults()
{
    MainWindow window;
    // The palette that construction gives in dark is the reference for the roles the dark theme
    // leaves out.
    const QPalette darkFirst = QApplication::palette();
    window.setTheme(QStringLiteral("light"));
    QCOMPARE(QApplication::palette().color(QPalette::Shadow), QColor(165, 156, 141));
    window.setTheme(QStringLiteral("dark"));
    const QPalette darkAgain = QApplication::palette();
    const QList<QPair<QPalette::ColorRole, QColor>> lightOnly
        = {{QPalette::BrightText, QColor(150, 35, 35)}, {QPalette::Light, QColor(255, 254, 250)},
            {QPalette::Midlight, QColor(232, 226, 213)}, {QPalette::Mid, QColor(211, 203, 188)},
            {QPalette::Dark, QColor(224, 217, 203)}, {QPalette::Shadow, QColor(165, 156, 141)}};
    // After light then dark, each light-only role must be back at construction's value rather than
    // kept from light, so the dark palette is built afresh and not edited from the current one.
    for (const auto &[role, lightColour] : lightOnly) {
        QCOMPARE(darkAgain.color(role), darkFirst.color(role));
        QVERIFY(darkAgain.color(role) != lightColour);
    }
}

void TestWindow::themeActions()
{
    MainWindow window;
    // Triggering the actions has to route through the same path as setTheme, updating settings and
    // the check marks.
    window.lightThemeAction->trigger();
    QCOMPARE(window.settings.theme, QStringLiteral("light"));
    QVERIFY(window.lightThemeAction->isChecked());
    // triggering the marked entry again leaves it marked
    window.lightThemeAction->trigger();
    QVERIFY(window.lightThemeAction->isChecked());
    QVERIFY(!window.darkThemeAction->isChecked());
    // The actions are mutually exclusive: checking dark unchecks light.
    window.darkThemeAction->trigger();
    QCOMPARE(window.settings.theme, QStringLiteral("dark"));
    QVERIFY(window.darkThemeAction->isChecked());
    QVERIFY(!window.lightThemeAction->isChecked());
}

void TestWindow::capitalisedName()
{
    MainWindow window;
    // Names match without regard to case, and the lower-case form is what ends up in the settings
    // and the file.
    window.setTheme(QStringLiteral("LiGHT"));
    QCOMPARE(window.settings.theme, QStringLiteral("light"));
    QVERIFY(window.lightThemeAction->isChecked());
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(248, 245, 236));
    QCOMPARE(storedValue(QStringLiteral("UI/theme")).toString(), QStringLiteral("light"));
}

void TestWindow::unknownNameChangesNothing()
{
    MainWindow window;
    const QString sheet = window.styleSheet();
    // An unknown word, a name with a leading space (not trimmed) and a null string are each
    // rejected with no change to theme, sheet, check mark, palette or file.
    for (const QString &name : {QStringLiteral("blue"), QStringLiteral(" light"), QString()}) {
        window.setTheme(name);
        QCOMPARE(window.settings.theme, QStringLiteral("dark"));
        QCOMPARE(window.styleSheet(), sheet);
        QVERIFY(window.darkThemeAction->isChecked());
        QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(30, 31, 34));
        QVERIFY(!QFile::exists(AppSettings::filePath()));
    }
}

void TestWindow::storedThemeDiffersInCase_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("light");

    // Stored values are matched without regard to case when loading: "Light" and "LIGHT" give
    // light, while "DARK" and the unknown "sepia" both end in dark.
    QTest::newRow("Light") << "Light" << true;
    QTest::newRow("LIGHT") << "LIGHT" << true;
    QTest::newRow("DARK") << "DARK" << false;
    QTest::newRow("other") << "sepia" << false;
}

void TestWindow::storedThemeDiffersInCase()
{
    QFETCH(QString, stored);
    QFETCH(bool, light);
    {
        // The inner scope destroys the QSettings, which writes its values to disk before
        // MainWindow reads the file.
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        file.setValue(QStringLiteral("UI/theme"), stored);
    }
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The check marks and the palette must agree with the loaded value once the window is shown.
    QCOMPARE(window.lightThemeAction->isChecked(), light);
    QCOMPARE(window.darkThemeAction->isChecked(), !light);
    QCOMPARE(QApplication::palette().color(QPalette::Window), light ? QColor(248, 245, 236) : QColor(30, 31, 34));
}

void TestWindow::switchWritesWholeRecordAsLoaded()
{
    QTemporaryDir dir;
    // The book lives in a temporary directory that is removed with the directory when the test
    // returns.
    const QString book = dir.filePath(QStringLiteral("book.pdf"));
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("one")});
    pdf.addTextPage({QStringLiteral("two")});
    QVERIFY(pdf.write(book));
    // A tab record with an empty path and page 3, stored as a one-element list.
    QVariantMap loadedTab;
    loadedTab.insert(QStringLiteral("filePath"), QString());
    loadedTab.insert(QStringLiteral("pageNum"), 3);
    {
        QSettings file(AppSettings::filePath(), QSettings::IniFormat);
        // Stored values that differ from what the live window will have at the switch: the window
        // is later resized to 500x400.
        file.setValue(QStringLiteral("Window/size"), QSize(420, 330));
        file.setValue(QStringLiteral("Window/position"), QPoint(11, 22));
        file.setValue(QStringLiteral("View/zoomFactor"), 1.5);
        file.setValue(QStringLiteral("General/notesDirectory"), QStringLiteral("/notes"));
        // skipped by the restore without a word, so the loaded list differs from the tabs open at the switch
        file.setValue(QStringLiteral("Session/lastOpenTabs"), QVariantList({loadedTab}));
    }
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Opening the book at page 1 must yield one document and put the book on the recent list.
    window.openDocument(book, 1);
    QCOMPARE(window.documents.size(), 1);
    window.resize(500, 400);
    window.setTheme(QStringLiteral("light"));
    QCOMPARE(storedValue(QStringLiteral("UI/theme")).toString(), QStringLiteral("light"));
    // The stored size and position stay at 420x330 and (11,22) despite the resize and show, so a
    // theme switch writes the record as it was loaded, not the live geometry.
    QCOMPARE(storedValue(QStringLiteral("Window/size")).toSize(), QSize(420, 330));
    QCOMPARE(storedValue(QStringLiteral("Window/position")).toPoint(), QPoint(11, 22));
    QCOMPARE(storedValue(QStringLiteral("View/zoomFactor")).toDouble(), 1.5);
    QCOMPARE(storedValue(QStringLiteral("General/notesDirectory")).toString(), QStringLiteral("/notes"));
    // A key the seeded file lacked is written as true, so the whole record, defaults included,
    // reaches the file.
    QCOMPARE(storedValue(QStringLiteral("UI/isStatusBarVisible")).toBool(), true);
    // The skipped tab record is written back unchanged, even though the tab open at the switch is
    // the book.
    QCOMPARE(storedValue(QStringLiteral("Session/lastOpenTabs")).toList(), QVariantList({loadedTab}));
    // The book's entry in the recent files list is a change made since loading that does reach the
    // file.
    QCOMPARE(storedValue(QStringLiteral("Session/recentFiles")).toStringList(), QStringList({book}));
}

void TestWindow::messageBoxFollowsTheme_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QColor>("window");
    QTest::addColumn<QColor>("text");

    // (0x2d,0x2b,0x26) is (45,43,38), the light theme's WindowText.
    QTest::newRow("light") << "light" << QColor(248, 245, 236) << QColor(0x2d, 0x2b, 0x26);
    QTest::newRow("dark") << "dark" << QColor(30, 31, 34) << QColor(255, 255, 255);
}

void TestWindow::messageBoxFollowsTheme()
{
    QFETCH(QString, theme);
    QFETCH(QColor, window);
    QFETCH(QColor, text);

    MainWindow mainWindow;
    mainWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&mainWindow));
    mainWindow.setTheme(theme == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark"));
    mainWindow.setTheme(theme);

    QColor boxWindow;
    QColor boxText;
    bool styled = false;
    bool answered = false;
    // QMessageBox::information blocks in its own modal loop; a zero timer fires inside that loop,
    // when the box is the active modal widget, and if none is found answered stays false and the
    // test fails.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        boxWindow = box->palette().color(QPalette::Window);
        boxText = box->palette().color(QPalette::WindowText);
        // the window's style sheet reaches the box through its parent
        styled = box->style()->inherits("QStyleSheetStyle");
        answered = true;
        // Accepting ends the modal loop so that information returns and the checks can run.
        box->accept();
    });
    QMessageBox::information(&mainWindow, QStringLiteral("Title"), QStringLiteral("Text"));
    QVERIFY(answered);
    QCOMPARE(boxWindow, window);
    QCOMPARE(boxText, text);
    QVERIFY(styled);
}

void TestWindow::disabledEntriesAreDimmed_data()
{
    QTest::addColumn<QString>("theme");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QColor>("enabled");
    QTest::addColumn<QColor>("disabled");

    // The expected colours are the theme palettes' WindowText and Disabled text colours from
    // palette_data.
    const QColor white(255, 255, 255);
    const QColor darkDimmed(110, 110, 110);
    const QColor ink(0x2d, 0x2b, 0x26);
    const QColor lightDimmed(145, 139, 128);
    // what is greyed out with no book open and nothing recent
    for (const char *entry : {"Open Recent", "Table of Contents", "Add Current to Favorites", "Remove"}) {
        // Each entry gets a row per theme, named like "dark, Open Recent".
        QTest::addRow("dark, %s", entry) << "dark" << entry << white << darkDimmed;
        QTest::addRow("light, %s", entry) << "light" << entry << ink << lightDimmed;
    }
}

void TestWindow::disabledEntriesAreDimmed()
{
    QFETCH(QString, theme);
    QFETCH(QString, entry);
    QFETCH(QColor, enabled);
    QFETCH(QColor, disabled);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setTheme(theme);

    // a grab holding the disabled entry and an enabled one beside it, and the areas of their text
    QImage shot;
    QRect enabledText;
    QRect disabledText;
    // Remove is a button in the favourites dialog, not a menu entry, so it is checked by answering
    // the modal dialog.
    if (entry == QLatin1String("Remove")) {
        bool answered = false;
        ModalAnswerer answerer;
        answerer.then([&](QWidget *w) {
            if (auto *dialog = qobject_cast<FavoritesDialog *>(w)) {
                // With no favourites stored Remove must be disabled; answered records that, so a
                // missing dialog or an enabled button fails.
                answered = !dialog->removeButton->isEnabled();
                shot = dialog->grab().toImage();
                const auto label = [dialog](QWidget *button) {
                    // Takes the middle half of each button in dialog coordinates: a 80x24 button
                    // at (10,100) gives 40x12 at (30,106), clear of frame and border.
                    const QRect r(button->mapTo(dialog, QPoint(0, 0)), button->size());
                    return r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4);
                };
                enabledText = label(dialog->closeDialogButton);
                disabledText = label(dialog->removeButton);
            }
            // Every modal widget the answerer sees is rejected, which closes the dialog so the
            // slot returns.
            qobject_cast<QDialog *>(w)->reject();
        });
        // Invoked by name on an object in the same thread, so manageFavorites runs at once and its
        // dialog is answered before the next line.
        QMetaObject::invokeMethod(&window, "manageFavorites");
        QVERIFY(answered);
    } else {
        // Each case pairs a disabled action with an enabled one from the same menu, so both are in
        // one grab: in the favourites menu the first action is off and the second on, and
        // elsewhere the main menu's Open action is the enabled one.
        const bool favorites = entry == QLatin1String("Add Current to Favorites");
        QMenu *menu = favorites ? window.favoritesMenu : window.mainMenu;
        QAction *on = favorites ? menu->actions().at(1) : window.openAction;
        QAction *off = favorites                    ? menu->actions().at(0)
            : entry == QLatin1String("Open Recent") ? window.recentMenu->menuAction()
                                                    : window.tocAction;
        QVERIFY(on->isEnabled());
        QVERIFY(!off->isEnabled());
        menu->popup(window.mapToGlobal(QPoint(20, 40)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        shot = menu->grab().toImage();
        // the text stands at the entry's left; its right holds a submenu arrow or a key
        const auto label = [menu](QAction *action) {
            // The left half of the action's rectangle holds its text; e.g. a 200-wide entry gives
            // a 100-wide area.
            const QRect r = menu->actionGeometry(action);
            return r.adjusted(0, 0, -r.width() / 2, 0);
        };
        enabledText = label(on);
        disabledText = label(off);
        // Closing the popup before returning keeps it from outliving the window.
        menu->close();
    }
    const auto near = [](const QColor &a, const QColor &b) {
        // Tolerance of 24 summed over the channels absorbs blending; (140,135,125) against
        // (145,139,128) differs by 5+4+3=12 and passes.
        return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue()) <= 24;
    };
    const QColor onInk = inkOf(shot, enabledText);
    const QColor offInk = inkOf(shot, disabledText);
    // On failure the message shows the measured colour as a hex name.
    QVERIFY2(near(onInk, enabled), qPrintable(QStringLiteral("enabled text %1").arg(onInk.name())));
    QVERIFY2(near(offInk, disabled), qPrintable(QStringLiteral("disabled text %1").arg(offInk.name())));
}

// QTEST_MAIN creates the QApplication and runs every private slot, with init and cleanup around
// each; the moc include supplies the meta-object for this Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(TestWindow)
#include "tst_themes.moc"
