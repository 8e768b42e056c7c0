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
    // the file did not open, or could not be read whole
    OpenFailed,
    // the file no longer holds the record at its range, so nothing was touched
    Stale,
    // the new text could not be written; the old file is left as it was
    WriteFailed,
    // the scan of the file stopped on an error, so its records are not known and nothing was touched
    ScanFailed,
};

QString notesFileName(const QString &bookPath);
QString findNotesFile(const QString &bookPath, const QString &notesDirectory);
QString notesFilePathForWriting(const QString &bookPath, const QString &notesDirectory);

// The text every offset refers to: carriage returns dropped, UTF-8 with a leading byte-order mark skipped.
QString decodeNotes(const QByteArray &bytes);
bool readNotesText(const QString &notesPath, QString *text);
// `complete` becomes false when the scan stopped on an error: the records after that point are unknown,
// and the last one listed may run on over them.
QList<Note> parseNotes(const QString &text, bool *complete = nullptr);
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
// Both work on the file's bytes: everything outside the record's range, bytes that are not UTF-8,
// carriage returns and a byte-order mark included, stays as it was.
EditResult replaceRecord(const QString &notesPath, const Note &note, const QString &record);
EditResult removeRecord(const QString &notesPath, const Note &note);

} // namespace NotesStore
