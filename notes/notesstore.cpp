#include "notesstore.h"

#include <QDir>
#include <QFileInfo>

namespace NotesStore {

QString notesFileName(const QString &bookPath)
{
    return QFileInfo(bookPath).completeBaseName() + QStringLiteral("_NOTES.txt");
}

QString findNotesFile(const QString &bookPath, const QString &notesDirectory)
{
    Q_UNUSED(bookPath);
    Q_UNUSED(notesDirectory);
    return QString();
}

QString notesFilePathForWriting(const QString &bookPath, const QString &notesDirectory)
{
    Q_UNUSED(bookPath);
    Q_UNUSED(notesDirectory);
    return QString();
}

QList<Note> parseNotesFile(const QString &notesPath)
{
    Q_UNUSED(notesPath);
    return {};
}

} // namespace NotesStore
