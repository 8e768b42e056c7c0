// libFuzzer target: any bytes, saved under one of the extensions the open dialog offers, go
// through everything the window asks of a document.
#include "mupdfdocument.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <mupdf/fitz.h>

#include <unistd.h>

namespace {

// One context, made on the first call, serves every input; registering the handlers lets every
// format offered here open.
fz_context *context()
{
    static fz_context *ctx = [] {
        fz_context *c = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        fz_register_document_handlers(c);
        // MuPDF's own warnings would drown the fuzzer's output
        fz_set_warning_callback(
            c, [](void *, const char *) {}, nullptr);
        // Errors are silenced too; the document's own catch blocks still handle them.
        fz_set_error_callback(
            c, [](void *, const char *) {}, nullptr);
        return c;
    }();
    return ctx;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const char *const extensions[] = {".pdf", ".epub", ".xps", ".cbz", ".fb2", ".svg", ".xhtml"};
    // Silences the qWarning output of failed document calls, installed once.
    static bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
        return true;
    }();
    Q_UNUSED(quiet);
    // An empty input has no first byte to choose the extension.
    if (size == 0)
        return 0;

    // The first byte picks the extension: 9 % 7 = 2 gives ".xps", and the remaining bytes become
    // the file. The pid keeps parallel fuzzer processes apart.
    const QString path = QDir::tempPath()
        + QStringLiteral("/tindrel-fuzz-%1%2")
              .arg(getpid())
              .arg(QLatin1String(extensions[data[0] % std::size(extensions)]));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        // The scope ends before the document opens the path, so QFile has closed the file first.
        file.write(reinterpret_cast<const char *>(data + 1), qint64(size - 1));
    }

    MuPdfDocument document(context(), path);
    if (document.load() && document.pageCount() > 0) {
        document.renderCurrentPage(0.25, true);
        const qsizetype chars = document.charRects(0, 1.0).size();
        // With no characters, last is -1, and selectedText returns at once because last < first.
        document.selectedText(0, int(chars) - 1);
        document.pageSize(0);
        document.tableOfContents();
        document.search(QStringLiteral("e"));
    }
    QFile::remove(path);
    return 0;
}
