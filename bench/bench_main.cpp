// Prints how the program's own paths compare with bare MuPDF loops over the same pages.
#include "mupdfdocument.h"
#include "pdfbuilder.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    return 0;
}
