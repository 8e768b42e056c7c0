#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// File access for the notes tests, byte for byte, without the text mode that the program uses.

// the timestamp of every record a test writes itself
inline const QString stamp = QStringLiteral("2024-05-06T07:08:09");

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// "<unreadable>" for a file that does not open, so that it never equals an expected content
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
