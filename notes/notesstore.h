#pragma once

#include "note.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

// The per-book notes file: where it lives, its records, parsing, and in-place edits.
namespace NotesStore {

// What became of a replacement or a removal.
enum class EditResult {
    Done,
    // the file did not open for reading
    OpenFailed,
    // the file no longer holds the record at its range, so nothing was touched
    Stale,
    // the new text could not be written; the old file is left as it was
    WriteFailed,
};

QString notesFileName(const QString &bookPath);
QString findNotesFile(const QString &bookPath, const QString &notesDirectory);
QString notesFilePathForWriting(const QString &bookPath, const QString &notesDirectory);

// The text every offset refers to: carriage returns dropped, UTF-8 with a leading byte-order mark skipped.
QString decodeNotes(const QByteArray &bytes);
bool readNotesText(const QString &notesPath, QString *text);
QList<Note> parseNotes(const QString &text);
QList<Note> parseNotesFile(const QString &notesPath);

// A coordinate in plain decimal form with six significant digits, never in exponent form.
QString formatNumber(double value);
QString formatRect(const QRectF &rect);
QString passageRecord(int page, const QString &timestamp, const QRectF &rect, const QString &text);
QString commentRecord(
    int page, const QString &timestamp, const QRectF &rect, const QString &text, const QString &comment);
QString pageNoteRecord(int page, const QString &timestamp, const QString &text);
// The record of a parsed comment or page note with its comment or text replaced; empty for a passage.
QString editedRecord(const Note &note, const QString &newText);

// Appends at the end; a write that fails after the open is cut back, so no half record stays.
bool appendRecord(const QString &notesPath, const QString &record);
EditResult replaceRecord(const QString &notesPath, const Note &note, const QString &record);
EditResult removeRecord(const QString &notesPath, const Note &note);

} // namespace NotesStore
