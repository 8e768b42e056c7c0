#include "notesstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace NotesStore {

QString notesFileName(const QString &bookPath)
{
    return QFileInfo(bookPath).completeBaseName() + QStringLiteral("_NOTES.txt");
}

QString findNotesFile(const QString &bookPath, const QString &notesDirectory)
{
    const QString name = notesFileName(bookPath);
    if (!notesDirectory.isEmpty()) {
        const QString inFolder = QDir(notesDirectory).filePath(name);
        if (QFile::exists(inFolder))
            return inFolder;
    }
    const QString beside = QFileInfo(bookPath).dir().filePath(name);
    if (QFile::exists(beside))
        return beside;
    return QString();
}

QString notesFilePathForWriting(const QString &bookPath, const QString &notesDirectory)
{
    const QString name = notesFileName(bookPath);
    if (notesDirectory.isEmpty())
        return QFileInfo(bookPath).dir().filePath(name);
    return QDir(notesDirectory).filePath(name);
}

QString decodeNotes(const QByteArray &bytes)
{
    QByteArray withoutReturns = bytes;
    withoutReturns.replace('\r', QByteArray());
    // the decoder's default skips a leading byte-order mark, so it never takes an offset
    QStringDecoder decoder(QStringDecoder::Utf8);
    return decoder.decode(withoutReturns);
}

// The file as it lies on disk, carriage returns and all; decodeNotes makes the text from it.
static bool readNotesBytes(const QString &notesPath, QByteArray *bytes)
{
    QFile file(notesPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    // a read that stopped part-way would hand an edit less than the whole file to write back
    return file.error() == QFileDevice::NoError;
}

bool readNotesText(const QString &notesPath, QString *text)
{
    QByteArray bytes;
    if (!readNotesBytes(notesPath, &bytes))
        return false;
    *text = decodeNotes(bytes);
    return true;
}

QList<Note> parseNotes(const QString &text, bool *complete)
{
    static const QRegularExpression headerPattern(QStringLiteral(
        "\\n\\nPage (\\d+)( NOTE)? \\((.*?)\\)(?: \\[([\\d\\.-]+),([\\d\\.-]+),([\\d\\.-]+),([\\d\\.-]+)\\])?\\n"));
    static const QString commentSeparator = QStringLiteral("\n\nCOMMENT: ");

    // a record ends where the next one starts, so every match is needed before any record is built
    QList<QRegularExpressionMatch> matches;
    QRegularExpressionMatchIterator it = headerPattern.globalMatch(text);
    while (it.hasNext())
        matches.append(it.next());
    // a match that fails on an error (the match limit, on a very long line) ends the loop just as the
    // end of the text does; only the iterator's validity tells the two apart
    if (complete)
        *complete = it.isValid();

    QList<Note> notes;
    notes.reserve(matches.size());
    for (int i = 0; i < matches.size(); ++i) {
        const QRegularExpressionMatch &m = matches.at(i);
        Note note;
        note.start = m.capturedStart(0);
        note.end = i + 1 < matches.size() ? matches.at(i + 1).capturedStart(0) : text.size();
        note.page = m.captured(1).toInt();
        note.timestamp = m.captured(3);
        if (m.hasCaptured(4)) {
            note.rect = QRectF(
                m.captured(4).toDouble(), m.captured(5).toDouble(), m.captured(6).toDouble(), m.captured(7).toDouble());
        }
        const qsizetype bodyStart = m.capturedEnd(0);
        const QString body = text.mid(bodyStart, note.end - bodyStart).trimmed();
        const qsizetype separator = m.hasCaptured(2) ? -1 : body.indexOf(commentSeparator);
        if (m.hasCaptured(2)) {
            note.type = NoteType::PageNote;
            note.text = body;
        } else if (separator >= 0) {
            note.type = NoteType::Comment;
            note.text = body.left(separator);
            // all the rest, further separators too: the editor shows it whole and an edit writes it back whole
            note.comment = body.mid(separator + commentSeparator.size());
        } else {
            note.type = NoteType::Passage;
            note.text = body;
        }
        notes.append(note);
    }
    return notes;
}

QList<Note> parseNotesFile(const QString &notesPath)
{
    QString text;
    if (!readNotesText(notesPath, &text))
        return {};
    return parseNotes(text);
}

QString formatNumber(double value)
{
    if (!std::isfinite(value))
        value = 0;
    const QString shortest = QString::number(value, 'g', 6);
    if (!shortest.contains(QLatin1Char('e')))
        return shortest;

    // the parser only knows plain decimals, so spell out the same six digits around the point
    const QString scientific = QString::number(std::fabs(value), 'e', 5);
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(e);
    digits.remove(QLatin1Char('.'));
    const int exponent = scientific.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    QString plain;
    if (exponent < 0) {
        plain = QStringLiteral("0.") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    } else if (digits.size() <= exponent + 1) {
        plain = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    } else {
        plain = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    }
    return value < 0 ? QLatin1Char('-') + plain : plain;
}

QString formatRect(const QRectF &rect)
{
    return QLatin1Char('[') + formatNumber(rect.x()) + QLatin1Char(',') + formatNumber(rect.y()) + QLatin1Char(',')
        + formatNumber(rect.width()) + QLatin1Char(',') + formatNumber(rect.height()) + QLatin1Char(']');
}

static QString header(int page, const QString &timestamp)
{
    return QStringLiteral("\n\nPage ") + QString::number(page) + QStringLiteral(" (") + timestamp
        + QStringLiteral(") ");
}

QString passageRecord(int page, const QString &timestamp, const QRectF &rect, const QString &text)
{
    return header(page, timestamp) + formatRect(rect) + QLatin1Char('\n') + text;
}

QString commentRecord(
    int page, const QString &timestamp, const QRectF &rect, const QString &text, const QString &comment)
{
    return passageRecord(page, timestamp, rect, text) + QStringLiteral("\n\nCOMMENT: ") + comment;
}

QString pageNoteRecord(int page, const QString &timestamp, const QString &text)
{
    return QStringLiteral("\n\nPage ") + QString::number(page) + QStringLiteral(" NOTE (") + timestamp
        + QStringLiteral(")\n") + text;
}

QString editedRecord(const Note &note, const QString &newText)
{
    if (note.type == NoteType::PageNote)
        return pageNoteRecord(note.page, note.timestamp, newText);
    if (note.type == NoteType::Comment)
        return commentRecord(note.page, note.timestamp, note.rect, note.text, newText);
    return QString();
}

bool appendRecord(const QString &notesPath, const QString &record)
{
    const bool existed = QFileInfo::exists(notesPath);
    QFile file(notesPath);
    // unbuffered, so that a short write shows in the count that write() returns
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered))
        return false;
    const qint64 before = file.size();
    const QByteArray bytes = record.toUtf8();
    const bool written = file.write(bytes) == bytes.size() && file.error() == QFileDevice::NoError;
    if (!written) {
        // take back whatever part of the record reached the file
        if (!file.isSequential())
            file.resize(before);
        file.close();
        if (!existed)
            QFile::remove(notesPath);
        return false;
    }
    file.close();
    return true;
}

// Every field: the user changes or deletes the record that the list showed, and an edit writes its passage
// and rectangle back as they were parsed.
static bool sameRecord(const Note &a, const Note &b)
{
    return a.start == b.start && a.end == b.end && a.type == b.type && a.page == b.page && a.timestamp == b.timestamp
        && a.text == b.text && a.comment == b.comment && a.rect == b.rect;
}

// Where a record boundary at `offset` of the decoded text lies among the file's bytes, or -1. A boundary
// is the end of the text or a line feed, and the decoder neither drops nor makes line feeds (a broken
// sequence before one turns into replacement characters and the line feed stays), so it is the line feed
// of the same count among the bytes; carriage returns right before it belong to that line break.
static qsizetype byteOffset(const QByteArray &bytes, const QString &text, qint64 offset)
{
    if (offset == text.size())
        return bytes.size();
    if (offset < 0 || offset > text.size() || text.at(offset) != QLatin1Char('\n'))
        return -1;
    qsizetype before = QStringView(text).left(offset).count(QLatin1Char('\n'));
    qsizetype at = -1;
    do
        at = bytes.indexOf('\n', at + 1);
    while (at >= 0 && before-- > 0);
    while (at > 0 && bytes.at(at - 1) == '\r')
        --at;
    return at;
}

// Replaces the note's range by the replacement, if the file still holds that very record there. Only the
// record's own bytes change.
static EditResult rewriteRange(const QString &notesPath, const Note &note, const QString &replacement)
{
    QByteArray bytes;
    if (!readNotesBytes(notesPath, &bytes))
        return EditResult::OpenFailed;
    const QString content = decodeNotes(bytes);
    bool complete = false;
    const QList<Note> present = parseNotes(content, &complete);
    if (!complete)
        return EditResult::ScanFailed;
    const bool stillThere
        = std::any_of(present.cbegin(), present.cend(), [&](const Note &n) { return sameRecord(n, note); });
    if (!stillThere)
        return EditResult::Stale;
    const qsizetype from = byteOffset(bytes, content, note.start);
    const qsizetype to = byteOffset(bytes, content, note.end);
    if (from < 0 || to < from)
        return EditResult::Stale;
    QByteArray replacementBytes = replacement.toUtf8();
#ifdef Q_OS_WIN
    // the line ends that text mode gives the records appended on this platform
    replacementBytes.replace("\n", "\r\n");
#endif
    bytes.replace(from, to - from, replacementBytes);

    // a new file renamed over the old one: a failed write or a crash leaves the old text whole
    QSaveFile file(notesPath);
    if (!file.open(QIODevice::WriteOnly))
        return EditResult::WriteFailed;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        return EditResult::WriteFailed;
    }
    return file.commit() ? EditResult::Done : EditResult::WriteFailed;
}

EditResult replaceRecord(const QString &notesPath, const Note &note, const QString &record)
{
    return rewriteRange(notesPath, note, record);
}

EditResult removeRecord(const QString &notesPath, const Note &note)
{
    return rewriteRange(notesPath, note, QString());
}

} // namespace NotesStore
