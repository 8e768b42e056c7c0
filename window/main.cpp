#include "mainwindow.h"

#include <QApplication>
#include <QFileInfo>

#include <csignal>

int main(int argc, char *argv[])
{
#ifdef SIGXFSZ
    // a write past the file-size limit must fail and be taken back, not end the program with a note half
    // written
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tindrel"));
    QApplication::setOrganizationName(QStringLiteral("Halvorne"));

    MainWindow window;
    window.show();

    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1)
        window.openDocument(QFileInfo(arguments.at(1)).absoluteFilePath(), 0);

    return app.exec();
}
