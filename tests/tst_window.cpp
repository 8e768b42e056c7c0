#include "mainwindow.h"
#include "mupdfdocument.h"
#include "pdfbuilder.h"

#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void opensDocumentIntoTab();

private:
    QTemporaryDir dir;
};

void TestWindow::opensDocumentIntoTab()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Hello")});
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    QVERIFY(pdf.write(path));
    MainWindow window;
    window.openDocument(path, 0);
    QCOMPARE(window.documents.size(), 1);
    QCOMPARE(window.tabWidget->count(), 1);
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
