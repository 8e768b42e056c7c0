#include "mainwindow.h"

#include <QAction>

void MainWindow::setTheme(const QString &name)
{
    Q_UNUSED(name);
}

void MainWindow::applyTheme()
{
    darkThemeAction->setChecked(settings.theme == QLatin1String("dark"));
    lightThemeAction->setChecked(settings.theme == QLatin1String("light"));
}
