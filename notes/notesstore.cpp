#include "notesstore.h"

#include "filelock.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace NotesStore {

static const QString commentSeparator = QStringLiteral("\n\nCOMMENT: ");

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
    // the decoder's default skips a leading byte-order mark, so it never takes an offset; stateless, it
    // turns a sequence cut off by the end of the file into replacement characters instead of holding it back
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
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

static const QRegularExpression &headerPattern()
{
    // the header's closing line feed is looked at, not taken, since it can also open the next record's two
    // (a header-shaped line typed last in a record stands right before the next header)
    static const QRegularExpression pattern(QStringLiteral(
        "\\n\\nPage (\\d+)( NOTE)? \\((.*?)\\)(?: \\[([\\d\\.-]+),([\\d\\.-]+),([\\d\\.-]+),([\\d\\.-]+)\\])?(?=\\n)"));
    return pattern;
}

QList<Note> parseNotes(const QString &text, bool *complete)
{
    // a record ends where the next one starts, so every match is needed before any record is built
    QList<QRegularExpressionMatch> matches;
    QRegularExpressionMatchIterator it = headerPattern().globalMatch(text);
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
        bool fits = false;
        note.page = m.captured(1).toInt(&fits);
        if (!fits) {
            const QString digits = m.captured(1);
            qsizetype zeros = 0;
            while (zeros + 1 < digits.size() && digits.at(zeros) == QLatin1Char('0'))
                ++zeros;
            note.pageText = digits.mid(zeros);
        }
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

QString headerShapedLine(const QString &text, int type, bool *complete)
{
    // the text as the parse will meet it: in a record of its kind, after a page note's header line or a
    // comment's separator, with the carriage returns dropped, and followed by a line feed, which the next
    // record brings if nothing else does
    QString placed = (type == NoteType::PageNote ? pageNoteRecord(1, QString(), text)
                                                 : commentRecord(1, QString(), QRectF(), QString(), text))
        + QLatin1Char('\n');
    placed.remove(QLatin1Char('\r'));
    const QList<Note> notes = parseNotes(placed, complete);
    if (notes.size() < 2)
        return QString();
    const qsizetype start = notes.at(1).start + 2;
    return placed.mid(start, placed.indexOf(QLatin1Char('\n'), start) - start);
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

// Whether what was written to the open file has reached the disk. A file system that cannot sync a file
// (EINVAL) has nothing more to give, so that counts as done.
static bool syncToDisk(QFileDevice &file)
{
    const int fd = file.handle();
    if (fd < 0)
        return false;
#ifdef Q_OS_WIN
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0 || errno == EINVAL;
#endif
}

// Whether the folder that holds `path` has its entries on the disk: a new name, or the one a rename gave,
// lives in the folder and not in the file, and a power cut takes it until the folder is synced too. A file
// system that cannot sync a folder (EINVAL) counts as done, as for a file.
static bool syncFolder(const QString &path)
{
#ifdef Q_OS_WIN
    // a folder cannot be opened for a sync there; NTFS journals its entries
    Q_UNUSED(path);
    return true;
#else
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return synced;
#endif
}

// The file that the system opens for `path`, with every link on the way followed, or an empty string when
// there is none to open or make: the links loop, or a folder on the way is missing. A relative link leads on
// from the real folder that holds it, not from the path it was reached by (the toolkit joins the two as
// text, which through a linked folder names another file), so each step starts from the canonical folder.
// The file need not exist yet: a link that leads nowhere gives the file that an append makes.
static QString resolvedPath(const QString &path)
{
#ifdef Q_OS_WIN
    QFileInfo info(path);
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
#else
    // the system's own bound on the links of one lookup
    constexpr int maxLinks = 40;
    QByteArray current = QFile::encodeName(QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path);
    for (int hops = 0; hops <= maxLinks; ++hops) {
        const qsizetype slash = current.lastIndexOf('/');
        const QByteArray folder = slash > 0 ? current.left(slash) : QByteArray("/");
        char *real = ::realpath(folder.constData(), nullptr);
        if (!real)
            return QString();
        QByteArray file(real);
        ::free(real);
        if (!file.endsWith('/'))
            file += '/';
        file += current.mid(slash + 1);
        struct stat st;
        if (::lstat(file.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return QFile::decodeName(file);
        QByteArray next(qMax<qsizetype>(st.st_size, 255) + 1, Qt::Uninitialized);
        const ssize_t length = ::readlink(file.constData(), next.data(), next.size());
        // a link made longer since its size was looked at would be followed cut short
        if (length <= 0 || length >= next.size())
            return QString();
        next.truncate(length);
        current = next.startsWith('/') ? next : file.left(file.lastIndexOf('/') + 1) + next;
    }
    return QString();
#endif
}

enum class Opened {
    // open, and locked where the file system has locks
    Yes,
    Failed,
    // open, but another program held the lock past the wait; the file is closed again
    Busy,
};

// another window holds the lock only while it writes and syncs one notes file, which a working disk does well
// within this
static constexpr int lockWaitMs = 5000;

// Opens the notes file and takes the lock that every writer of this program holds while it changes the
// file: an append around its write and sync, an edit from its last look at the file through the rename and
// the sync of its folder. The lock belongs to the file that was opened, and a rename can put another file in
// its place while the lock is waited for, so whoever gets it makes sure that the path still names that file,
// and opens the path again if not. Closing the file gives the lock up.
static Opened openLocked(QFile &file, QIODevice::OpenMode mode)
{
#ifdef Q_OS_WIN
    // no lock on Windows: there the change check alone stands between two windows
    return file.open(mode) ? Opened::Yes : Opened::Failed;
#else
    const QByteArray nativePath = QFile::encodeName(file.fileName());
    const QDeadlineTimer deadline(lockWaitMs);
    for (;;) {
        if (!file.open(mode))
            return Opened::Failed;
        const int fd = file.handle();
        const LockWait locked = lockExclusive(fd, deadline);
        if (locked == LockWait::Busy) {
            file.close();
            return Opened::Busy;
        }
        // a file system without locks leaves the change check alone
        if (locked == LockWait::Unsupported)
            return Opened::Yes;
        struct stat held, named;
        if (::fstat(fd, &held) == 0 && ::stat(nativePath.constData(), &named) == 0 && held.st_dev == named.st_dev
            && held.st_ino == named.st_ino)
            return Opened::Yes;
        file.close();
    }
#endif
}

bool appendRecord(const QString &notesPath, const QString &record)
{
    // through a link, the file that is written, synced, and made when there is none yet, is the one it leads to;
    // the lock and the check that the path still names the locked file look at that one too
    const QString target = resolvedPath(notesPath);
    if (target.isEmpty())
        return false;
    const bool existed = QFileInfo::exists(target);
    QFile file(target);
    // unbuffered, so that a short write shows in the count that write() returns
    if (openLocked(file, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text | QIODevice::Unbuffered)
        != Opened::Yes)
        return false;
    const qint64 before = file.size();
    const QByteArray bytes = record.toUtf8();
    // saved once it is on the disk, and so is the name of a file that it starts (or that another program made
    // just before): a power cut takes what only reached the cache
    const bool written = file.write(bytes) == bytes.size() && file.error() == QFileDevice::NoError && syncToDisk(file)
        && (before > 0 || syncFolder(target));
    if (!written) {
        // take back whatever part of the record reached the file; the lock kept every other append out
        if (!file.isSequential())
            file.resize(before);
        // a file that this call made is removed again, still under the lock, so that a waiting append opens
        // the path anew rather than writing into the removed file (Windows removes no open file)
        const bool made = !existed && before == 0;
#ifdef Q_OS_WIN
        file.close();
#endif
        if (made)
            QFile::remove(target);
        file.close();
        return false;
    }
    file.close();
    return true;
}

// Every field but the range: the record that the list showed, wherever it now stands.
static bool sameContent(const Note &a, const Note &b)
{
    return a.type == b.type && a.page == b.page && a.pageText == b.pageText && a.timestamp == b.timestamp
        && a.text == b.text && a.comment == b.comment && a.rect == b.rect;
}

qsizetype findRecord(const QList<Note> &notes, const Note &note)
{
    qsizetype found = -1;
    int elsewhere = 0;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (!sameContent(notes.at(i), note))
            continue;
        if (notes.at(i).start == note.start && notes.at(i).end == note.end)
            return i;
        found = i;
        ++elsewhere;
    }
    // of two copies, neither is known to be the one the reader meant
    return elsewhere == 1 ? found : -1;
}

// The byte of the line feed at `offset` of the decoded text, or -1. The decoder neither drops nor makes
// line feeds (a broken sequence before one turns into replacement characters and the line feed stays), so
// it is the line feed of the same count among the bytes.
static qsizetype lineFeedByte(const QByteArray &bytes, const QString &text, qint64 offset)
{
    if (offset < 0 || offset >= text.size() || text.at(offset) != QLatin1Char('\n'))
        return -1;
    qsizetype before = QStringView(text).left(offset).count(QLatin1Char('\n'));
    qsizetype at = -1;
    do
        at = bytes.indexOf('\n', at + 1);
    while (at >= 0 && before-- > 0);
    return at;
}

// Where a record boundary at `offset` of the decoded text lies among the file's bytes, or -1. A boundary
// is the end of the text or a line feed; carriage returns right before that line feed belong to its line break.
static qsizetype byteOffset(const QByteArray &bytes, const QString &text, qint64 offset)
{
    if (offset == text.size())
        return bytes.size();
    qsizetype at = lineFeedByte(bytes, text, offset);
    while (at > 0 && bytes.at(at - 1) == '\r')
        --at;
    return at;
}

// Where `offset` of the decoded text lies among the bytes, for an offset that only ASCII characters part
// from the line feed before it (the start of a comment's or a page note's text), or -1: each of them is
// one byte, with the carriage returns that decoding dropped stepped over.
static qsizetype byteOffsetAfterLineFeed(const QByteArray &bytes, const QString &text, qint64 offset)
{
    const qsizetype lineFeed = offset > 0 ? text.lastIndexOf(QLatin1Char('\n'), offset - 1) : -1;
    qsizetype at = lineFeedByte(bytes, text, lineFeed);
    if (at < 0)
        return -1;
    for (qsizetype i = lineFeed + 1; i < offset; ++i) {
        do
            ++at;
        while (at < bytes.size() && bytes.at(at) == '\r');
        if (at >= bytes.size() || text.at(i).unicode() > 0x7F || bytes.at(at) != char(text.at(i).unicode()))
            return -1;
    }
    return at + 1;
}

// Where the text that the editor shows begins in the record, found as the parse finds it: just past a page
// note's header line, or just past the first separator in a comment's trimmed body; -1 for a passage, or
// when what follows is not the text of the note.
static qsizetype editableStart(const QString &text, const Note &note)
{
    // no header line holds a line feed, so the first one after the record's own two ends it; it can also be
    // the first of the next record's two
    const qsizetype headerEnd = text.indexOf(QLatin1Char('\n'), note.start + 2);
    if (headerEnd < 0 || headerEnd > note.end)
        return -1;
    if (note.type == NoteType::PageNote) {
        const qsizetype start = qMin<qsizetype>(headerEnd + 1, note.end);
        return QStringView(text).mid(start, note.end - start).trimmed() == note.text ? start : -1;
    }
    if (note.type != NoteType::Comment)
        return -1;
    qsizetype bodyStart = headerEnd;
    while (bodyStart < note.end && text.at(bodyStart).isSpace())
        ++bodyStart;
    qsizetype bodyEnd = note.end;
    while (bodyEnd > bodyStart && text.at(bodyEnd - 1).isSpace())
        --bodyEnd;
    const qsizetype separator = QStringView(text).mid(bodyStart, bodyEnd - bodyStart).indexOf(commentSeparator);
    if (separator < 0)
        return -1;
    const qsizetype start = bodyStart + separator + commentSeparator.size();
    return QStringView(text).mid(start, bodyEnd - start) == note.comment ? start : -1;
}

// Whether the open file holds exactly `bytes`.
static bool holds(QFile &file, const QByteArray &bytes)
{
    if (file.size() != bytes.size() || !file.seek(0))
        return false;
    QByteArray chunk;
    for (qsizetype at = 0; at < bytes.size(); at += chunk.size()) {
        chunk = file.read(qMin<qsizetype>(qsizetype(1) << 20, bytes.size() - at));
        if (chunk.isEmpty() || QByteArrayView(chunk) != QByteArrayView(bytes.constData() + at, chunk.size()))
            return false;
    }
    // nothing added since its size was taken
    return file.read(1).isEmpty() && file.error() == QFileDevice::NoError;
}

static bool overwriteFrom(QFile &file, const QByteArray &bytes, qsizetype from)
{
    const qsizetype length = bytes.size() - from;
    return file.seek(from) && file.write(bytes.constData() + from, length) == length && file.resize(bytes.size());
}

// Puts `updated` in the place of `target`, a file and not a link (resolvedPath), as long as it still holds
// `original`, the bytes that the change was worked out on. The two agree up to `from`.
static EditResult writeOver(
    const QString &target, const QByteArray &original, const QByteArray &updated, qsizetype from)
{
    // a new file renamed over the old one: a failed write or a crash leaves the old text whole. Given the
    // file itself, not a link to it, so that the new file is made in its folder and the link stays a link
    QSaveFile file(target);
    // unbuffered, since a buffered write smaller than the buffer reports success and fails only inside
    // commit(), which renames the short file all the same
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // everything slow comes before the last look at the file, so that only the rename follows it
        if (file.write(updated) != updated.size() || !syncToDisk(file)) {
            file.cancelWriting();
            file.commit();
            return EditResult::WriteFailed;
        }
        // what another program (a second window on the same book) wrote since the read would go with the
        // old file, so a last look right before the rename. From that look through the rename the lock keeps
        // this program's other windows waiting; once it is given up they find the new file on the path. A
        // program that takes no lock and writes through a descriptor it opened before the rename writes into
        // the old file, which is no longer on the path: that cannot be helped from here.
        // Opened for writing too, since on NFS an exclusive lock needs a descriptor that may write; a file
        // that may not be written (the rename can still replace it) is looked at through a read-only one,
        // which NFS does not lock, and the change check alone stands.
        QFile present(target);
        Opened look = openLocked(present, QIODevice::ReadWrite | QIODevice::ExistingOnly);
        if (look == Opened::Failed)
            look = openLocked(present, QIODevice::ReadOnly);
        if (look != Opened::Yes || !holds(present, original)) {
            file.cancelWriting();
            file.commit();
            // a lock held past the wait says nothing of a change, only that none could be made
            return look == Opened::Busy ? EditResult::WriteFailed : EditResult::Changed;
        }
        // its own sync finds nothing left to write, so the rename follows at once. Once renamed, the new text
        // is on the path whatever follows; an unsynced folder can still give the old file back after a power
        // cut, so that is no Done. The lock is kept until then, so that no other window reports a record
        // saved in a file whose name can still go.
        const bool renamed = file.commit();
        const bool done = renamed && syncFolder(target);
        present.close();
        return done ? EditResult::Done : EditResult::WriteFailed;
    }
    if (QFileInfo(QFileInfo(target).absolutePath()).isWritable())
        return EditResult::WriteFailed;

    // the folder takes no new file, so there is none to rename: the file itself is written over, from the
    // first byte that changes, and given its old bytes back when that fails part-way
    QFile in(target);
    if (openLocked(in, QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered) != Opened::Yes)
        return EditResult::WriteFailed;
    if (!holds(in, original))
        return EditResult::Changed;
    if (overwriteFrom(in, updated, from) && syncToDisk(in))
        return EditResult::Done;
    overwriteFrom(in, original, from);
    syncToDisk(in);
    return EditResult::WriteFailed;
}

// Replaces the record's bytes, from its start or, when `text` is given, from the start of its comment's or
// note's text, up to its end, if the file still holds that very record (findRecord).
static EditResult rewriteRecord(const QString &notesPath, const Note &listed, const QString *text)
{
    // read, checked and replaced: the file that the path leads to, wherever its links go
    const QString target = resolvedPath(notesPath);
    QByteArray bytes;
    if (target.isEmpty() || !readNotesBytes(target, &bytes))
        return EditResult::OpenFailed;
    QByteArray updated;
    qsizetype from = -1;
    {
        // the decoded text is needed only to find the record's bytes
        const QString content = decodeNotes(bytes);
        bool complete = false;
        const QList<Note> present = parseNotes(content, &complete);
        if (!complete)
            return EditResult::ScanFailed;
        const qsizetype found = findRecord(present, listed);
        if (found < 0)
            return EditResult::Stale;
        const Note &note = present.at(found);

        QString replacement;
        from = byteOffset(bytes, content, note.start);
        // no header line holds a line feed, so the first one after the record before is where its header ends
        if (!text && note.end == content.size() && found > 0
            && content.indexOf(QLatin1Char('\n'), present.at(found - 1).start + 2) == note.start) {
            // the header line before has no line feed of its own: the first of this record's two ends it, and
            // stays, or that header would no longer be one
            from = lineFeedByte(bytes, content, note.start) + 1;
        }
        if (text) {
            const qsizetype textStart = editableStart(content, note);
            if (textStart < 0)
                return EditResult::Stale;
            from = textStart == note.end ? byteOffset(bytes, content, textStart)
                                         : byteOffsetAfterLineFeed(bytes, content, textStart);
            replacement = *text;
            // a header line that ends the record has left its line feed to the next record's two
            if (textStart == note.end && content.at(textStart - 1) != QLatin1Char('\n') && !text->isEmpty())
                replacement.prepend(QLatin1Char('\n'));
        }
        const qsizetype to = byteOffset(bytes, content, note.end);
        if (from < 0 || to < from)
            return EditResult::Stale;
        QByteArray replacementBytes = replacement.toUtf8();
#ifdef Q_OS_WIN
        // the line ends that text mode gives the records appended on this platform
        replacementBytes.replace("\n", "\r\n");
#endif
        updated = bytes.left(from) + replacementBytes + bytes.mid(to);
    }
    return writeOver(target, bytes, updated, from);
}

EditResult replaceNoteText(const QString &notesPath, const Note &note, const QString &text)
{
    return rewriteRecord(notesPath, note, &text);
}

EditResult removeRecord(const QString &notesPath, const Note &note)
{
    return rewriteRecord(notesPath, note, nullptr);
}

} // namespace NotesStore
