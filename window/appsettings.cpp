#include "appsettings.h"

#include <QCoreApplication>
#include <QSettings>

QString AppSettings::filePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/settings.ini");
}

void AppSettings::load()
{
}

void AppSettings::save()
{
}
