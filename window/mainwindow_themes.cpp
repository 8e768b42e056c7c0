/*
 * Switches the program between a dark and a light look by installing an application-wide palette
 * together with a matching style sheet on the window. setTheme checks a requested name and, when
 * it is new, stores it in settings and saves; applyTheme reads settings.theme and applies
 * everything. Palettes come from buildPalette over lists of role and colour pairs. The sheets
 * select some widgets by object names set elsewhere, such as dockWidgetCloseButton and
 * searchNavButton from the search dock, so renaming those objects silently drops their styling.
 */
#include "mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QPalette>

namespace {
// Colours repeat the dark palette's values so that styled and unstyled widgets match: #1e1f22 is
// Window (30, 31, 34), #141517 is Base (20, 21, 23), #41694b is Highlight (65, 105, 75) and
// #6e6e6e is the disabled text (110, 110, 110); a change to one side needs the same change on the
// other.
const char *const darkStyleSheet = R"(
QMainWindow, QWidget { color: white; }
QStatusBar { background-color: #1e1f22; color: lightgray; border-top: 1px solid #3a3a3a; }
QStatusBar QToolButton { border: none; background-color: transparent; color: lightgray; font-size: 14px; }
QStatusBar QToolButton:hover { color: white; background-color: #3a3a3a; }
QStatusBar QToolButton:disabled { color: #555555; }
QToolButton { border: none; padding: 2px; background-color: transparent; color: white; }
QToolButton:hover { background-color: #3a3a3a; }
QToolButton:pressed { background-color: #484848; }
QToolButton::menu-indicator { image: none; }
QToolButton#minimizeButton:hover, QToolButton#maximizeButton:hover { background-color: #226622; }
QToolButton#closeButton:hover, QToolButton#dockWidgetCloseButton:hover { background-color: #882222; color: white; }
QToolButton#dockWidgetCloseButton { font-weight: bold; }
QPushButton#searchNavButton { background-color: transparent; color: white; border: 1px solid #555555; border-radius: 3px; padding: 2px; min-width: 25px; }
QPushButton#searchNavButton:hover { background-color: #3a3a3a; border-color: #777777; }
QMenu { background-color: #2a2a2a; color: white; border: 1px solid #444444; }
QMenu::item { padding: 5px 24px 5px 24px; }
QMenu::item:selected { background-color: #444444; }
QMenu::separator { height: 1px; background-color: #555555; margin: 4px 8px; }
#customTitleBar { background-color: #2a2a2a; border-bottom: 1px solid #444444; }
QDockWidget { color: white; }
QDockWidget::title { background-color: #3a3a3a; border-bottom: 1px solid #4a4a4a; text-align: left; padding-left: 5px; }
QTabWidget::pane { border: 1px solid #444444; background-color: #1e1f22; }
QTabBar::tab { background-color: #353535; color: #cccccc; border: 1px solid #4a4a4a; border-bottom: none; padding: 6px 10px; }
QTabBar::tab:selected { background-color: #202123; color: white; }
QTabBar::tab:hover:!selected { background-color: #414141; }
QLineEdit, QTextEdit, QListWidget, QTreeWidget { background-color: #141517; color: white; border: 1px solid #4a4a4a; selection-background-color: #41694b; selection-color: white; }
QScrollArea { background-color: #252629; border: none; }
QScrollBar:vertical, QScrollBar:horizontal { background-color: #252629; border: none; }
QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background-color: #555555; border-radius: 4px; min-height: 24px; min-width: 24px; }
QScrollBar::handle:vertical:hover, QScrollBar::handle:horizontal:hover { background-color: #707070; }
QWidget:disabled { color: #6e6e6e; }
QMenu::item:disabled { color: #6e6e6e; }
)";

// Kept in step with lightPalette in the same way: #2d2b26 is the ink (45, 43, 38), #c6dac5 is
// Highlight (198, 218, 197) and #918b80 is the disabled text (145, 139, 128).
const char *const lightStyleSheet = R"(
QMainWindow, QWidget { color: #2d2b26; }
QStatusBar { background-color: #f1ece0; color: #676258; border-top: 1px solid #d3cbbc; }
QStatusBar QToolButton { border: none; background-color: transparent; color: #676258; font-size: 14px; }
QStatusBar QToolButton:hover { background-color: #e3eadf; color: #263b29; }
QStatusBar QToolButton:disabled { color: #aaa397; }
QToolButton { border: none; padding: 2px; background-color: transparent; color: #2d2b26; }
QToolButton:hover { background-color: #e3eadf; }
QToolButton:pressed { background-color: #cfddcb; }
QToolButton::menu-indicator { image: none; }
QToolButton#minimizeButton:hover, QToolButton#maximizeButton:hover { background-color: #dbe8d7; }
QToolButton#closeButton:hover, QToolButton#dockWidgetCloseButton:hover { background-color: #c95c54; color: white; }
QToolButton#dockWidgetCloseButton { font-weight: bold; }
QPushButton#searchNavButton { background-color: #fcfaf4; color: #2d2b26; border: 1px solid #d3cbbc; border-radius: 3px; padding: 2px; min-width: 25px; }
QPushButton#searchNavButton:hover { background-color: #e3eadf; border-color: #9caf9a; }
QMenu { background-color: #fcfaf4; color: #2d2b26; border: 1px solid #d3cbbc; }
QMenu::item { padding: 5px 24px 5px 24px; }
QMenu::item:selected { background-color: #c6dac5; color: #1c2d1e; }
QMenu::separator { height: 1px; background-color: #d3cbbc; margin: 4px 8px; }
#customTitleBar { background-color: #f1ece0; border-bottom: 1px solid #d3cbbc; }
QDockWidget { color: #2d2b26; }
QDockWidget::title { background-color: #e9e3d6; border-bottom: 1px solid #d3cbbc; text-align: left; padding-left: 5px; }
QTabWidget::pane { border: 1px solid #d3cbbc; background-color: #f8f5ec; }
QTabBar::tab { background-color: #e9e3d6; color: #575248; border: 1px solid #d3cbbc; border-bottom: none; padding: 6px 10px; }
QTabBar::tab:selected { background-color: #fcfaf4; color: #2d2b26; }
QTabBar::tab:hover:!selected { background-color: #f3eee3; }
QLineEdit, QTextEdit, QListWidget, QTreeWidget { background-color: #fcfaf4; color: #2d2b26; border: 1px solid #d3cbbc; selection-background-color: #c6dac5; selection-color: #1c2d1e; }
QScrollArea { background-color: #e0d9cb; border: none; }
QScrollBar:vertical, QScrollBar:horizontal { background-color: #eee9de; border: none; }
QScrollBar::handle:vertical, QScrollBar::handle:horizontal { background-color: #bcb4a6; border-radius: 4px; min-height: 24px; min-width: 24px; }
QScrollBar::handle:vertical:hover, QScrollBar::handle:horizontal:hover { background-color: #9f978a; }
QWidget:disabled { color: #918b80; }
QMenu::item:disabled { color: #918b80; }
)";

struct RoleColour
{
    // Applied to every colour group; buildPalette later overrides the disabled group for text
    // roles only.
    QPalette::ColorRole role;
    QColor colour;
};

// Order matters: the loop over all groups runs first, so the disabled text colour set after it
// survives; swapped, the entries for WindowText, Text and ButtonText would overwrite it.
QPalette buildPalette(const QList<RoleColour> &all, const QColor &disabledText)
{
    // from a default palette, so that roles left out take the toolkit's colours, not the previous theme's
    QPalette palette;
    for (const RoleColour &entry : all)
        palette.setBrush(QPalette::All, entry.role, QBrush(entry.colour, Qt::SolidPattern));
    // Only these three roles get the dimmed colour; every other role looks the same whether a
    // widget is enabled or disabled.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setBrush(QPalette::Disabled, role, QBrush(disabledText, Qt::SolidPattern));
    return palette;
}

// Roles not listed here, such as BrightText and the bevel roles Light, Mid, Dark and Shadow, keep
// the toolkit's defaults.
QPalette darkPalette()
{
    const QColor white(Qt::white);
    return buildPalette(
        {{QPalette::Window, QColor(30, 31, 34)}, {QPalette::WindowText, white}, {QPalette::Base, QColor(20, 21, 23)},
            {QPalette::AlternateBase, QColor(53, 53, 53)}, {QPalette::ToolTipBase, QColor(42, 42, 42)},
            {QPalette::ToolTipText, white}, {QPalette::Text, white}, {QPalette::Button, QColor(53, 53, 53)},
            {QPalette::ButtonText, white}, {QPalette::Highlight, QColor(65, 105, 75)},
            {QPalette::HighlightedText, white}, {QPalette::PlaceholderText, QColor(150, 150, 150)}},
        QColor(110, 110, 110));
}

// Unlike the dark list, this also sets BrightText and the bevel roles, so styles that draw frames
// from them get warm tones rather than the default greys.
QPalette lightPalette()
{
    const QColor ink(45, 43, 38);
    return buildPalette(
        {{QPalette::Window, QColor(248, 245, 236)}, {QPalette::WindowText, ink},
            {QPalette::Base, QColor(252, 250, 244)}, {QPalette::AlternateBase, QColor(241, 236, 224)},
            {QPalette::ToolTipBase, QColor(252, 250, 244)}, {QPalette::ToolTipText, ink}, {QPalette::Text, ink},
            {QPalette::Button, QColor(241, 236, 224)}, {QPalette::ButtonText, ink},
            {QPalette::BrightText, QColor(150, 35, 35)}, {QPalette::Highlight, QColor(198, 218, 197)},
            {QPalette::HighlightedText, QColor(28, 45, 30)}, {QPalette::Light, QColor(255, 254, 250)},
            {QPalette::Midlight, QColor(232, 226, 213)}, {QPalette::Mid, QColor(211, 203, 188)},
            {QPalette::Dark, QColor(224, 217, 203)}, {QPalette::Shadow, QColor(165, 156, 141)},
            {QPalette::PlaceholderText, QColor(103, 98, 88)}},
        QColor(145, 139, 128));
}
} // namespace

// Takes a theme name in any case; names other than dark and light are ignored and nothing changes.
void MainWindow::setTheme(const QString &name)
{
    const QString theme = name.toLower();
    if (theme != QLatin1String("dark") && theme != QLatin1String("light"))
        return;
    // An exact comparison against the lowercased name: a stored value in another case counts as a
    // change and is rewritten in lowercase and saved.
    if (theme == settings.theme) {
        // The same theme is still reapplied, which puts the menu checks back in line, but nothing
        // is written to disk.
        applyTheme();
        return;
    }
    settings.theme = theme;
    applyTheme();
    // Saved only after applying, so the file changes only for a theme that was actually switched.
    saveSettings();
}

// Also called by applySettings after loading, so it must not save; it only reflects
// settings.theme.
void MainWindow::applyTheme()
{
    // Any stored value other than light, in any case, selects the dark theme.
    const bool light = settings.theme.compare(QLatin1String("light"), Qt::CaseInsensitive) == 0;
    darkThemeAction->setChecked(!light);
    lightThemeAction->setChecked(light);
    // The palette is set for the whole application, while the style sheet belongs to this window
    // and its children only.
    QApplication::setPalette(light ? lightPalette() : darkPalette());
    // The sheets hold only ASCII text, so reading them as Latin-1 keeps every character.
    setStyleSheet(QString::fromLatin1(light ? lightStyleSheet : darkStyleSheet));
}
