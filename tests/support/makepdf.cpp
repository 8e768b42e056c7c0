// Writes a text PDF for the end-to-end scripts: makepdf OUT PAGES [LINE...]
// Every page holds the given lines followed by "Page N".
#include "pdfbuilder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: makepdf OUT PAGES [LINE...]\n");
        return 2;
    }
    const int pages = args.at(2).toInt();
    PdfBuilder builder;
    for (int p = 0; p < pages; ++p) {
        QStringList lines = args.mid(3);
        lines.append(QStringLiteral("Page %1").arg(p + 1));
        builder.addTextPage(lines, 612, 792, 24);
    }
    return builder.write(args.at(1)) ? 0 : 1;
}
