/*
 * Drives the table-of-contents panel of MainWindow end to end. Each test writes a small PDF, with
 * or without an outline, into a temporary directory, opens it in a fresh window and inspects the
 * dock, its tree and the toggle action directly through the window's members. The tests cover how
 * the tree mirrors the outline, with each row's page stored under Qt::UserRole. They also cover
 * when the action is enabled and the dock shown as documents and tabs change, and how a mouse
 * click on a row moves the current document's page while keyboard movement does not. The settings
 * file is deleted before each test.
 */
#include "appsettings.h"
#include "mainwindow.h"
#include "mupdfdocument.h"
#include "pdfbuilder.h"

#include <QAction>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using Item = PdfBuilder::OutlineItem;

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void buildsDock();
    void treeMirrorsOutline();
    void documentWithoutOutlineHidesDock();
    void outlineEnablesActionButLeavesDockHidden();
    void actionTogglesDock();
    void closingLastTabKeepsDockOpenAndEmpty();
    void clickJumpsToPage_data();
    void clickJumpsToPage();
    void clickOnCurrentPageRendersAgain();
    void keyboardMovesWithoutJumping();
    void itemWithoutPageIsIgnored();

private:
    // Builds one outline item for a zero-based page, with optional children.
    static Item item(const QString &title, int page, const QList<Item> &children = {});
    QString writePdf(const QString &name, int pages, const QList<Item> &outline);
    QString withOutline();
    QString withoutOutline();
    static void show(MainWindow &window);
    static void click(QTreeWidget *tree, QTreeWidgetItem *item);

    QTemporaryDir dir;
};

Item TestWindow::item(const QString &title, int page, const QList<Item> &children)
{
    Item i;
    i.title = title;
    i.page = page;
    i.children = children;
    return i;
}

// Writes a PDF with the given number of text pages and the given outline into the temporary
// directory; returns an empty path if writing fails.
QString TestWindow::writePdf(const QString &name, int pages, const QList<Item> &outline)
{
    PdfBuilder pdf;
    for (int i = 0; i < pages; ++i)
        pdf.addTextPage({QStringLiteral("Page %1").arg(i + 1)});
    pdf.setOutline(outline);
    const QString path = dir.filePath(name);
    return pdf.write(path) ? path : QString();
}

// Five pages and three top-level items: Intro on 0, Body on 1 and an untitled item on 3. Body
// holds Part A on 2, which holds Deep on 4, and Part B on 3; the tree and click tests index into
// this shape by position.
QString TestWindow::withOutline()
{
    Item untitled = item(QString(), 3);
    untitled.hasTitle = false;
    return writePdf(QStringLiteral("outline.pdf"), 5,
        {item("Intro", 0), item("Body", 1, {item("Part A", 2, {item("Deep", 4)}), item("Part B", 3)}), untitled});
}

QString TestWindow::withoutOutline()
{
    return writePdf(QStringLiteral("plain.pdf"), 2, {});
}

// Gives the window a fixed size and waits until it is exposed, since visibility checks and mouse
// clicks need a window on screen; a failing QVERIFY here returns only from this helper, not from
// the calling test.
void TestWindow::show(MainWindow &window)
{
    window.resize(900, 700);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

// Scrolls the row into view first so it has a valid rectangle, then clicks that rectangle's centre
// on the viewport, which is the widget that receives the tree's mouse events.
void TestWindow::click(QTreeWidget *tree, QTreeWidgetItem *item)
{
    tree->scrollToItem(item);
    const QRect rect = tree->visualItemRect(item);
    QVERIFY(rect.isValid());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

void TestWindow::initTestCase()
{
    QVERIFY(dir.isValid());
}

void TestWindow::init()
{
    // Deleting the settings file before each test keeps anything one test's window saved from
    // changing the next test's starting state.
    QFile::remove(AppSettings::filePath());
}

void TestWindow::buildsDock()
{
    MainWindow window;
    QVERIFY(window.tocDock->isHidden());
    QCOMPARE(window.tocDock->windowTitle(), QStringLiteral("Table of Contents"));
    QCOMPARE(window.dockWidgetArea(window.tocDock), Qt::LeftDockWidgetArea);
    QCOMPARE(window.tocDock->allowedAreas(), Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    // the toolkit's own title bar, so the dock can be closed, moved and floated
    QVERIFY(!window.tocDock->titleBarWidget());
    QCOMPARE(window.tocDock->widget(), window.tocTree);
    QVERIFY(window.tocTree->isHeaderHidden());
    QCOMPARE(window.tocTree->columnCount(), 1);
    QVERIFY(!window.tocAction->isEnabled());
}

void TestWindow::treeMirrorsOutline()
{
    const QString path = withOutline();
    MainWindow window;
    window.openDocument(path, 0);

    QTreeWidget *tree = window.tocTree;
    QVERIFY(tree->isHeaderHidden());
    QCOMPARE(tree->columnCount(), 1);
    QCOMPARE(tree->topLevelItemCount(), 3);

    // The third row has no title, so its text is empty, yet it keeps its page, 3.
    const QStringList titles = {"Intro", "Body", ""};
    const QList<int> pages = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        QTreeWidgetItem *top = tree->topLevelItem(i);
        QCOMPARE(top->text(0), titles.at(i));
        QCOMPARE(top->data(0, Qt::UserRole).toInt(), pages.at(i));
        // Every top-level row starts collapsed.
        QVERIFY(!top->isExpanded());
    }
    QTreeWidgetItem *body = tree->topLevelItem(1);
    QCOMPARE(body->childCount(), 2);
    QCOMPARE(body->child(0)->text(0), QStringLiteral("Part A"));
    QCOMPARE(body->child(0)->data(0, Qt::UserRole), QVariant(2));
    QCOMPARE(body->child(1)->text(0), QStringLiteral("Part B"));
    QCOMPARE(body->child(0)->childCount(), 1);
    QCOMPARE(body->child(0)->child(0)->text(0), QStringLiteral("Deep"));
    QCOMPARE(body->child(0)->child(0)->data(0, Qt::UserRole), QVariant(4));
    QVERIFY(window.tocAction->isEnabled());
    // Loading an outline enables the action but does not open the dock by itself.
    QVERIFY(window.tocDock->isHidden());
}

void TestWindow::documentWithoutOutlineHidesDock()
{
    const QString outlined = withOutline();
    const QString plain = withoutOutline();
    MainWindow window;
    show(window);
    window.openDocument(outlined, 0);
    window.tocAction->trigger();
    QVERIFY(window.tocDock->isVisible());

    // Opening a document without an outline in a new tab hides the dock that was showing, disables
    // the action and empties the tree.
    window.openDocument(plain, 0);
    QVERIFY(!window.tocDock->isVisible());
    QVERIFY(!window.tocAction->isEnabled());
    QCOMPARE(window.tocTree->topLevelItemCount(), 0);
}

void TestWindow::outlineEnablesActionButLeavesDockHidden()
{
    const QString outlined = withOutline();
    const QString plain = withoutOutline();
    MainWindow window;
    show(window);
    window.openDocument(outlined, 0);
    window.openDocument(plain, 0);
    QVERIFY(!window.tocAction->isEnabled());

    // Going back to the first tab rebuilds the tree from that tab's document, three top-level
    // rows, and re-enables the action without reopening the dock.
    window.tabWidget->setCurrentIndex(0);
    QVERIFY(window.tocAction->isEnabled());
    QVERIFY(!window.tocDock->isVisible());
    QCOMPARE(window.tocTree->topLevelItemCount(), 3);
}

void TestWindow::actionTogglesDock()
{
    const QString outlined = withOutline();
    MainWindow window;
    show(window);
    window.openDocument(outlined, 0);
    QVERIFY(!window.tocDock->isVisible());
    window.tocAction->trigger();
    QVERIFY(window.tocDock->isVisible());
    QCOMPARE(window.dockWidgetArea(window.tocDock), Qt::LeftDockWidgetArea);
    window.tocAction->trigger();
    QVERIFY(!window.tocDock->isVisible());
}

void TestWindow::closingLastTabKeepsDockOpenAndEmpty()
{
    const QString outlined = withOutline();
    MainWindow window;
    show(window);
    window.openDocument(outlined, 0);
    window.tocAction->trigger();
    QVERIFY(window.tocDock->isVisible());

    // With no tab left the tree is cleared and the action disabled, yet the dock the user opened
    // stays visible.
    window.closeCurrentTab();
    QCOMPARE(window.tabWidget->count(), 0);
    QCOMPARE(window.tocTree->topLevelItemCount(), 0);
    QVERIFY(!window.tocAction->isEnabled());
    QVERIFY(window.tocDock->isVisible());
}

void TestWindow::clickJumpsToPage_data()
{
    // Route is the top-level row index followed by child indices down the tree; page is the
    // zero-based page a click on that row must reach.
    QTest::addColumn<QList<int>>("route");
    QTest::addColumn<int>("page");

    QTest::newRow("top level") << QList<int> {1} << 1;
    QTest::newRow("child") << QList<int> {1, 1} << 3;
    QTest::newRow("grandchild") << QList<int> {1, 0, 0} << 4;
    // The untitled row is still clickable and leads to page 3.
    QTest::newRow("untitled row") << QList<int> {2} << 3;
}

void TestWindow::clickJumpsToPage()
{
    QFETCH(QList<int>, route);
    QFETCH(int, page);

    const QString outlined = withOutline();
    MainWindow window;
    show(window);
    window.openDocument(outlined, 0);
    window.tocAction->trigger();

    QTreeWidgetItem *target = window.tocTree->topLevelItem(route.first());
    for (int i = 1; i < route.size(); ++i) {
        // Each parent on the route is expanded, so the next child is laid out and has a rectangle
        // to click.
        target->setExpanded(true);
        target = target->child(route.at(i));
    }
    click(window.tocTree, target);
    QCOMPARE(window.documents.first()->currentPage(), page);
    // The label counts from 1, so page 3 shows as "Page 4 of 5".
    QCOMPARE(window.pageLabel->text(), QStringLiteral("Page %1 of 5").arg(page + 1));
}

void TestWindow::clickOnCurrentPageRendersAgain()
{
    const QString outlined = withOutline();
    MainWindow window;
    show(window);
    window.openDocument(outlined, 1);
    window.tocAction->trigger();
    QCOMPARE(window.documents.first()->currentPage(), 1);

    // a kept selection is dropped only by a fresh render of the page
    window.selectionRect = QRect(10, 10, 50, 20);
    // Enabled by hand to stand for a live selection; only a fresh render is expected to disable it
    // again.
    window.copyAction->setEnabled(true);
    // Body points at page 1, which is already current, yet the click must still render the page
    // again and drop the selection.
    click(window.tocTree, window.tocTree->topLevelItem(1));
    QCOMPARE(window.documents.first()->currentPage(), 1);
    QVERIFY(window.selectionRect.isNull());
    QVERIFY(!window.copyAction->isEnabled());
}

void TestWindow::keyboardMovesWithoutJumping()
{
    const QString outlined = withOutline();
    MainWindow window;
    show(window);
    window.openDocument(outlined, 0);
    window.tocAction->trigger();

    QTreeWidget *tree = window.tocTree;
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));
    // Arrow keys only move the current row; they never change the page.
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
    tree->currentItem()->setExpanded(true);
    QTest::keyClick(tree, Qt::Key_Down);
    QCOMPARE(tree->currentItem(), tree->topLevelItem(1)->child(0));
    // Return on Part A, which points at page 2, still leaves page 0 current: only a mouse click
    // jumps.
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(window.documents.first()->currentPage(), 0);
}

void TestWindow::itemWithoutPageIsIgnored()
{
    const QString outlined = withOutline();
    MainWindow window;
    show(window);
    window.openDocument(outlined, 2);
    window.tocAction->trigger();

    // A row added by hand carries no Qt::UserRole data, like an outline item without a page.
    auto *stray = new QTreeWidgetItem(window.tocTree, {QStringLiteral("no page")});
    window.selectionRect = QRect(10, 10, 50, 20);
    click(window.tocTree, stray);
    QCOMPARE(window.documents.first()->currentPage(), 2);
    // The selection is also left as it was, so no render happened.
    QCOMPARE(window.selectionRect, QRect(10, 10, 50, 20));
    // A null item is ignored in the same way.
    window.onTocItemClicked(nullptr, 0);
    QCOMPARE(window.documents.first()->currentPage(), 2);
}

QTEST_MAIN(TestWindow)
#include "tst_toc_panel.moc"
