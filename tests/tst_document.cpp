#include "mupdfdocument.h"
#include "pdfbuilder.h"

#include <QTemporaryDir>
#include <QTest>

#include <mupdf/fitz.h>

class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void opensTextPdf();

private:
    fz_context *ctx = nullptr;
    QTemporaryDir dir;
};

void TestDocument::initTestCase()
{
    ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
    QVERIFY(ctx);
    fz_register_document_handlers(ctx);
}

void TestDocument::cleanupTestCase()
{
    fz_drop_context(ctx);
}

void TestDocument::opensTextPdf()
{
    PdfBuilder pdf;
    pdf.addTextPage({QStringLiteral("Hello")});
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    QVERIFY(pdf.write(path));
    MuPdfDocument doc(ctx, path);
    QVERIFY(doc.load());
    QCOMPARE(doc.pageCount(), 1);
}

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
