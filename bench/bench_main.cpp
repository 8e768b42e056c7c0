// Prints how the program's own paths compare with bare MuPDF loops over the same pages.
#include "bench.h"

#include "pdfbuilder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <mupdf/fitz.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <string>

namespace {

std::map<std::string, Bench::Function> &registry()
{
    static std::map<std::string, Bench::Function> benches;
    return benches;
}

int missed = 0;

} // namespace

Bench::Bench(const char *name, Function function)
{
    registry()[name] = std::move(function);
}

fz_context *benchContext()
{
    static fz_context *ctx = [] {
        fz_context *c = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
        fz_register_document_handlers(c);
        return c;
    }();
    return ctx;
}

QString benchDocument(int pages)
{
    static QTemporaryDir dir;
    static QHash<int, QString> made;
    if (made.contains(pages))
        return made.value(pages);
    PdfBuilder pdf;
    for (int p = 0; p < pages; ++p) {
        QStringList lines;
        for (int l = 0; l < 40; ++l)
            lines.append(
                QStringLiteral("Page %1 line %2: the quick brown fox jumps over the lazy dog").arg(p + 1).arg(l));
        pdf.addTextPage(lines, 612, 792, 11);
    }
    const QString path = dir.filePath(QStringLiteral("bench-%1.pdf").arg(pages));
    pdf.write(path);
    made.insert(pages, path);
    return path;
}

double benchMilliseconds(const std::function<void()> &work, int repeats)
{
    double best = 1e300;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

void benchAlternating(
    const std::function<void()> &ours, const std::function<void()> &bare, double *oursMs, double *bareMs)
{
    *oursMs = 1e300;
    *bareMs = 1e300;
    for (int round = 0; round < 7; ++round) {
        *oursMs = std::min(*oursMs, benchMilliseconds(ours, 1));
        *bareMs = std::min(*bareMs, benchMilliseconds(bare, 1));
    }
}

void benchRow(const QString &what, double oursMs, double bareMs, double target)
{
    const double ratio = bareMs > 0 ? oursMs / bareMs : 0;
    const bool ok = ratio <= target;
    if (!ok)
        ++missed;
    std::printf(
        "%-52s %10.2f %10.2f %8.3f %8.2f  %s\n", qPrintable(what), oursMs, bareMs, ratio, target, ok ? "ok" : "MISSED");
}

void benchLimit(const QString &what, double oursMs, double limitMs)
{
    const bool ok = oursMs <= limitMs;
    if (!ok)
        ++missed;
    const QByteArray limit = QByteArray::number(limitMs, 'f', 0) + " ms";
    std::printf(
        "%-52s %10.2f %10s %8s %8s  %s\n", qPrintable(what), oursMs, "", "", limit.constData(), ok ? "ok" : "MISSED");
}

void benchNote(const QString &what, const QString &value)
{
    std::printf("%-52s %s\n", qPrintable(what), qPrintable(value));
}

void benchInChild(const QString &name, const char *variable, const QByteArray &value)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), QString::fromLatin1(value));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {name});
    const bool finished = child.waitForFinished(-1);
    // the child's own header line is left out
    QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty())
            std::printf("%s\n", lines.at(i).constData());
    }
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        ++missed;
}

int main(int argc, char *argv[])
{
    // the paging measurement drives a real window, offscreen unless told otherwise
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // glibc hands the top of the heap back to the system once more than twice its mmap threshold
    // lies free there; a loop that frees a page image and a pixmap of the same size on every page
    // would then time page faults, not the code. Both sides of every ratio run with this setting.
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    QApplication app(argc, argv);
    const QStringList only = app.arguments().mid(1);
    std::printf("%-52s %10s %10s %8s %8s\n", "measurement", "ours ms", "bare ms", "ratio", "target");
    for (const auto &[name, function] : registry()) {
        if (only.isEmpty() || only.contains(QString::fromStdString(name)))
            function();
    }
    std::fflush(stdout);
    fz_drop_context(benchContext());
    return missed == 0 ? 0 : 1;
}
