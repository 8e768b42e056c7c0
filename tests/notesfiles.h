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

// The warnings for a typed text that would not read back as that one note: a line that would start a note of
// its own, and a text that the check gave up on.
inline QString headerLineWarning(const QString &line)
{
    return QStringLiteral("The line \"%1\" after an empty line would start a note of its own in the notes file. "
                          "Change that line or remove the empty line before it.")
        .arg(line);
}
inline const QString uncheckedTextWarning
    = QStringLiteral("The text could not be checked for lines that would start a note of their own in the notes file, "
                     "because one of its lines is too long. Shorten that line or break it into several.");

// "<unreadable>" for a file that does not open, so that it never equals an expected content
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
