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
    // the new text could not be written, or another program held the file's lock past the wait; the old file
    // is left as it was. Or the new file took the old one's place, but the folder that names it could not be
    // synced: the path shows the change, which a power cut may still take back.
    WriteFailed,
    // the scan of the file stopped on an error, so its records are not known and nothing was touched
    ScanFailed,
    // another program changed the file while the edit ran; its change is kept and the edit not made
    Changed,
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
// Where `note`, as a list read earlier showed it, stands among `notes`: at its own range, or else, when
// another program moved it, the one record equal to it in every field but the range. -1 when it changed, is
// gone, or stands elsewhere more than once.
qsizetype findRecord(const QList<Note> &notes, const Note &note);
// The file has no escape: a line of the header's shape after an empty line starts a record. Gives the first
// such line of `text` once it stands as the text of a note of `type` (a page note or a comment), or an empty
// string when the text reads back as that one note. `complete` becomes false when that read stopped on an
// error (a line too long for the header pattern): the text is then not cleared, whatever is returned.
QString headerShapedLine(const QString &text, int type, bool *complete = nullptr);

// A coordinate in plain decimal form with six significant digits, never in exponent form.
QString formatNumber(double value);
QString formatRect(const QRectF &rect);
QString passageRecord(int page, const QString &timestamp, const QRectF &rect, const QString &text);
QString commentRecord(
    int page, const QString &timestamp, const QRectF &rect, const QString &text, const QString &comment);
QString pageNoteRecord(int page, const QString &timestamp, const QString &text);

// Appends at the end; a write that fails after the open is cut back, so no half record stays. Gives up
// when another program holds the file's lock for more than a few seconds.
bool appendRecord(const QString &notesPath, const QString &record);
// Both work on the file's bytes: everything outside what they change, bytes that are not UTF-8,
// carriage returns and a byte-order mark included, stays as it was.
// Replaces what follows a comment's first separator or a page note's header line by `text`, untrimmed;
// the header, the rectangle, the passage and the separator keep their bytes. A passage is left alone (Stale).
// Both act on the record where it now stands (findRecord), and give up as an append does on a held lock.
EditResult replaceNoteText(const QString &notesPath, const Note &note, const QString &text);
EditResult removeRecord(const QString &notesPath, const Note &note);

} // namespace NotesStore
