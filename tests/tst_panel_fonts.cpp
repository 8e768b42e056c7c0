#include "appsettings.h"
#include "mainwindow.h"

#include <QFile>
#include <QGlyphRun>
#include <QLineEdit>
#include <QListWidget>
#include <QRawFont>
#include <QTest>
#include <QTextEdit>
#include <QTextLayout>
#include <QTreeWidget>

// The panels show a book's own titles and text; Chinese, Japanese and Korean ones must be drawn with
// real glyphs from some installed font, not the empty boxes of a font that lacks them.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void panelsDrawCjkGlyphs_data();
    void panelsDrawCjkGlyphs();

private:
    static QWidget *panel(MainWindow &window, const QString &name);
};

QWidget *TestWindow::panel(MainWindow &window, const QString &name)
{
    if (name == QLatin1String("outline"))
        return window.tocTree;
    if (name == QLatin1String("search field"))
        return window.searchEdit;
    if (name == QLatin1String("search snippets"))
        return window.searchResults;
    if (name == QLatin1String("notes list"))
        return window.notesList;
    if (name == QLatin1String("note editor"))
        return window.noteEditor;
    return nullptr;
}

void TestWindow::init()
{
    QFile::remove(AppSettings::filePath());
}

void TestWindow::panelsDrawCjkGlyphs_data()
{
    QTest::addColumn<QString>("panelName");
    QTest::addColumn<QString>("text");

    const QList<QPair<const char *, QString>> texts = {
        {"Chinese", QStringLiteral("一份不太简短的 LaTeX 介绍")},
        {"Japanese", QStringLiteral("日本語の文書、ひらがなとカタカナ")},
        {"Korean", QStringLiteral("한국어 문서의 차례")},
    };
    for (const char *name : {"outline", "search field", "search snippets", "notes list", "note editor"}) {
        for (const auto &text : texts)
            QTest::addRow("%s, %s", name, text.first) << QString::fromLatin1(name) << text.second;
    }
}

void TestWindow::panelsDrawCjkGlyphs()
{
    QFETCH(QString, panelName);
    QFETCH(QString, text);

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget *widget = panel(window, panelName);
    QVERIFY(widget);
    widget->ensurePolished();

    // laid out as the widget paints it: its font, with the toolkit's fallback to other installed fonts
    QTextLayout layout(text, widget->font(), widget);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();

    int glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns()) {
        const QString family = run.rawFont().familyName();
        for (quint32 index : run.glyphIndexes()) {
            // glyph 0 is the font's "missing glyph", the empty box
            if (index == 0)
                QFAIL(qPrintable(QStringLiteral("a missing glyph in %1 for \"%2\"").arg(family, text)));
            ++glyphs;
        }
    }
    const int spaces = int(text.count(QLatin1Char(' ')));
    QVERIFY2(glyphs >= text.size() - spaces, qPrintable(QStringLiteral("%1 glyphs for \"%2\"").arg(glyphs).arg(text)));
}

QTEST_MAIN(TestWindow)
#include "tst_panel_fonts.moc"
