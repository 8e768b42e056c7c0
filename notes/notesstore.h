#pragma once

#include "note.h"

#include <QList>
#include <QString>

// The per-book notes file: where it lives, its records, parsing, and in-place edits.
namespace NotesStore {

QString notesFileName(const QString &bookPath);
QString findNotesFile(const QString &bookPath, const QString &notesDirectory);
QString notesFilePathForWriting(const QString &bookPath, const QString &notesDirectory);
QList<Note> parseNotesFile(const QString &notesPath);

} // namespace NotesStore
