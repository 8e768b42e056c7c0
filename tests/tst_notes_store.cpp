#include "notesfiles.h"
#include "notesstore.h"
#include "ordinaryuser.h"
#include "writelimit.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <optional>
#include <thread>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// Runs once, right after the next file is synced to disk, as another program that writes the notes file
// at that moment. The test program's own fsync and fdatasync come before the C library's, for the calls
// that Qt makes as well.
static std::function<void(int fd)> afterSync;
// While not 0, every sync fails with this error, as on a disk that fails or a file system that cannot sync.
static int syncError = 0;
// The same for the syncs of a folder alone.
static int folderSyncError = 0;
// Runs at every sync of a folder, before it is made, with the folder's descriptor.
static std::function<void(int fd)> onFolderSync;

static int synced(int fd, long result)
{
    if (syncError) {
        errno = syncError;
        return -1;
    }
    if (afterSync) {
        const auto run = std::exchange(afterSync, nullptr);
        run(fd);
    }
    return int(result);
}

static bool isFolder(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

extern "C" int fsync(int fd)
{
    if (isFolder(fd)) {
        if (onFolderSync)
            onFolderSync(fd);
        const int error = syncError ? syncError : folderSyncError;
        if (error) {
            errno = error;
            return -1;
        }
        return int(syscall(SYS_fsync, fd));
    }
    return synced(fd, syncError ? 0 : syscall(SYS_fsync, fd));
}

extern "C" int fdatasync(int fd)
{
    return synced(fd, syncError ? 0 : syscall(SYS_fdatasync, fd));
}

// While set, flock() keeps the rule of Linux's NFS client, which emulates it with a byte-range lock: an
// exclusive lock needs a descriptor open for writing, and one open only for reading gets EBADF. The
// refusals are counted.
static bool locksAsOnNfs = false;
static int refusedLocks = 0;

extern "C" int flock(int fd, int operation)
{
    if (locksAsOnNfs && (operation & LOCK_EX) && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        ++refusedLocks;
        errno = EBADF;
        return -1;
    }
    return int(syscall(SYS_flock, fd, operation));
}

// Appends as a second window on the same book does, past the toolkit, so that nothing of this process
// stands between the two writers.
static bool appendAsAnotherProgram(const QByteArray &nativePath, const QByteArray &bytes)
{
    const int fd = ::open(nativePath.constData(), O_WRONLY | O_APPEND);
    const bool appended = fd >= 0 && ::write(fd, bytes.constData(), bytes.size()) == bytes.size();
    if (fd >= 0)
        ::close(fd);
    return appended;
}

// Whether the open folder `fd` is the one that holds `path`.
static bool holdsPath(int fd, const QString &path)
{
    struct stat held, folder;
    return ::fstat(fd, &held) == 0
        && ::stat(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &folder) == 0
        && held.st_dev == folder.st_dev && held.st_ino == folder.st_ino;
}
#endif

// How the path that a test hands the store reaches the notes file, as the table rows name it: "" (it is the
// file), "link" (a link into a folder below), "linked folder" (the book's folder is reached through a link to
// it, and there a relative link leads into a folder beside the real one, so that the link's text read from
// the linked path names another folder, which holds an unrelated file of the same name), "linked folder
// alone" (the same without that other folder), "chain" (a relative link to a link that lies in a linked
// folder, with an unrelated file where the second link's text names from the linked path).
struct NotesLayout
{
    // handed to the store
    QString path;
    // the file that the system opens for `path`
    QString file;
    // must keep its bytes; empty when there is none
    QString unrelated;
    // must stay links, each to what it led to when made
    QStringList links;
    QStringList linkTargets;

    bool make(const QString &root, const QString &through, const QString &name)
    {
        QDir top(root);
        auto link = [&](const QString &target, const QString &at) {
            links.append(top.filePath(at));
            linkTargets.append(target);
            return QFile::link(target, top.filePath(at));
        };
        if (through.isEmpty()) {
            path = file = top.filePath(name);
            return true;
        }
        if (through == QLatin1String("link")) {
            file = top.filePath(QStringLiteral("target/") + name);
            path = top.filePath(name);
            return top.mkpath(QStringLiteral("target")) && link(QStringLiteral("target/") + name, name);
        }
        if (!top.mkpath(QStringLiteral("real/books")) || !top.mkpath(QStringLiteral("real/store")))
            return false;
        if (through == QLatin1String("chain")) {
            file = top.filePath(QStringLiteral("deep/store/") + name);
            path = top.filePath(QStringLiteral("real/books/") + name);
            unrelated = top.filePath(QStringLiteral("real/store/") + name);
            return top.mkpath(QStringLiteral("deep/shelf")) && top.mkpath(QStringLiteral("deep/store"))
                && QFile::link(QStringLiteral("../deep/shelf"), top.filePath(QStringLiteral("real/shelf")))
                && link(QStringLiteral("../shelf/") + name, QStringLiteral("real/books/") + name)
                && link(QStringLiteral("../store/") + name, QStringLiteral("deep/shelf/") + name)
                && writeBytes(unrelated, "unrelated\n");
        }
        file = top.filePath(QStringLiteral("real/store/") + name);
        path = top.filePath(QStringLiteral("alias/") + name);
        if (!QFile::link(QStringLiteral("real/books"), top.filePath(QStringLiteral("alias")))
            || !link(QStringLiteral("../store/") + name, QStringLiteral("real/books/") + name))
            return false;
        if (through == QLatin1String("linked folder alone"))
            return true;
        unrelated = top.filePath(QStringLiteral("store/") + name);
        return top.mkpath(QStringLiteral("store")) && writeBytes(unrelated, "unrelated\n");
    }

    // Every file and link below `root` but folders and links to them, as paths below it: whatever a write
    // left behind, or made outside the file.
    static QStringList entries(const QString &root)
    {
        QStringList found;
        QDirIterator it(
            root, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(QDir(root).relativeFilePath(it.next()));
        found.sort();
        return found;
    }

    // What entries() must give: the links, the unrelated file and, when it is there, the notes file.
    QStringList expected(const QString &root, bool withFile) const
    {
        QStringList all = links;
        if (!unrelated.isEmpty())
            all.append(unrelated);
        if (withFile)
            all.append(file);
        for (QString &entry : all)
            entry = QDir(root).relativeFilePath(entry);
        all.sort();
        return all;
    }

    // The links are still links to where they led, and the unrelated file has its bytes.
    bool untouched() const
    {
        for (qsizetype i = 0; i < links.size(); ++i) {
            const QFileInfo link(links.at(i));
            if (!link.isSymLink()
                || link.symLinkTarget() != QDir::cleanPath(link.absolutePath() + u'/' + linkTargets.at(i)))
                return false;
        }
        return unrelated.isEmpty() || readBytes(unrelated) == "unrelated\n";
    }
};

// What a write to the notes file at `path` meets while it lives, as the table rows name it: "disk fails" or
// "cannot sync" (every sync fails with EIO or EINVAL), "folder fails" or "folder cannot sync" (the same for
// the sync of a folder alone), "disk full" (no room past the file's present size and a few bytes),
// "locked" or "locked briefly" (another process holds the file's lock for longer than a writer waits, or for
// a second), or "" for nothing.
class Trouble
{
public:
    explicit Trouble(const QString &what, const QString &path)
    {
        if (what.isEmpty())
            return;
#ifdef Q_OS_LINUX
        if (what == QLatin1String("disk fails"))
            syncError = EIO;
        else if (what == QLatin1String("cannot sync"))
            syncError = EINVAL;
        else if (what == QLatin1String("folder fails"))
            folderSyncError = EIO;
        else if (what == QLatin1String("folder cannot sync"))
            folderSyncError = EINVAL;
        else if (what == QLatin1String("locked") || what == QLatin1String("locked briefly"))
            holder.emplace(path, what == QLatin1String("locked") ? 30000 : 1000);
#endif
        if (what == QLatin1String("disk full"))
            limit.emplace(QFileInfo(path).size() + 10);
        ready = (holder && holder->isHolding()) || (limit && limit->isActive()) || syncError || folderSyncError;
    }
    ~Trouble()
    {
#ifdef Q_OS_LINUX
        syncError = 0;
        folderSyncError = 0;
#endif
    }
    Trouble(const Trouble &) = delete;
    Trouble &operator=(const Trouble &) = delete;

    // false when the trouble named could not be made here
    bool isReady(const QString &what) const
    {
        return what.isEmpty() || ready;
    }

private:
#ifdef Q_OS_UNIX
    std::optional<LockHolder> holder;
#endif
    std::optional<WriteLimit> limit;
    bool ready = false;
};

using namespace NotesStore;

// One window on a book for a third of a second, and on until it has done a few things (a busy machine can
// keep every edit of the first 300 ms coming too late): it appends page notes of its own ("append"), or edits
// ("edit"), deletes ("delete") or does both ("edit delete") to the notes whose texts it owns. Gives the
// texts of its notes that the file must hold afterwards, and counts what it was told was done.
static QStringList writeAsOneWindow(
    const QString &path, const QString &who, const QString &role, QStringList owned, int *done)
{
    QRandomGenerator random(qHash(who));
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; (clock.elapsed() < 300 || *done < 3) && clock.elapsed() < 20000; ++k) {
        if (role == QLatin1String("append")) {
            const QString text = QStringLiteral("%1 appended %2").arg(who).arg(k);
            if (appendRecord(path, pageNoteRecord(1, stamp, text))) {
                owned.append(text);
                ++*done;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        QList<Note> mine;
        for (const Note &note : parseNotesFile(path)) {
            if (owned.contains(note.text))
                mine.append(note);
        }
        if (mine.isEmpty())
            break;
        const Note note = mine.at(random.bounded(int(mine.size())));
        const bool remove = mine.size() > 5
            && (role == QLatin1String("delete") || (role == QLatin1String("edit delete") && k % 3 == 0));
        const QString text = QStringLiteral("%1 edit %2").arg(who).arg(k);
        if ((remove ? removeRecord(path, note) : replaceNoteText(path, note, text)) != EditResult::Done)
            continue;
        ++*done;
        owned.removeOne(note.text);
        if (!remove)
            owned.append(text);
    }
    return owned;
}

Q_DECLARE_METATYPE(NotesStore::EditResult)

class TestNotesStore : public QObject
{
    Q_OBJECT

private slots:
    void fileName_data();
    void fileName();
    void location_data();
    void location();

    void parse_data();
    void parse();
    void writtenRecordsReadBack();
    void crlfAndLfParseAlike();
    void offsetsCoverTheText();
    void unreadableFileGivesNothing();
    void headerShapedLine_data();
    void headerShapedLine();

    void formatNumber_data();
    void formatNumber();
    void tinyRectangleReadsBack();
    void editKeepsThePieces();

    void replaceAndRemove_data();
    void replaceAndRemove();
    void byteOrderMarkDoesNotShiftOffsets();
    void staleRecordIsLeftAlone_data();
    void staleRecordIsLeftAlone();
    void failedRewriteKeepsTheOldFile_data();
    void failedRewriteKeepsTheOldFile();
    void editsKeepWhatTheyDoNotOwn_data();
    void editsKeepWhatTheyDoNotOwn();
    void otherNotesReadBackAsBefore_data();
    void otherNotesReadBackAsBefore();
    void changeDuringTheEditIsCaught_data();
    void changeDuringTheEditIsCaught();
    void changeOnceTheNewFileIsOnDiskIsCaught_data();
    void changeOnceTheNewFileIsOnDiskIsCaught();
    void twoWindowsLoseNothing_data();
    void twoWindowsLoseNothing();
    void folderWithoutNewFiles_data();
    void folderWithoutNewFiles();

    void appendCreatesAndAppends();
    void appendToMissingFolderFails();
    void failedAppendIsCutBack();
    void failedAppendOfNewFileLeavesNoFile();
    void appendIsSavedOrTakenBack_data();
    void appendIsSavedOrTakenBack();
    void appendToFullDeviceFails();

    void mangledInputs();

private:
    QTemporaryDir dir;
};

void TestNotesStore::fileName_data()
{
    QTest::addColumn<QString>("book");
    QTest::addColumn<QString>("expected");
    QTest::newRow("several points") << "/books/thesis.final.pdf"
                                    << "thesis.final_NOTES.txt";
    QTest::newRow("no point") << "/books/README"
                              << "README_NOTES.txt";
    QTest::newRow("relative") << "novel.epub"
                              << "novel_NOTES.txt";
}

void TestNotesStore::fileName()
{
    QFETCH(QString, book);
    QFETCH(QString, expected);
    QCOMPARE(notesFileName(book), expected);
}

void TestNotesStore::location_data()
{
    QTest::addColumn<bool>("folderSet");
    QTest::addColumn<bool>("inFolder");
    QTest::addColumn<bool>("beside");
    // "folder", "beside" or "" for none
    QTest::addColumn<QString>("found");
    QTest::addColumn<QString>("forWriting");

    QTest::newRow("no folder, no file") << false << false << false << ""
                                        << "beside";
    QTest::newRow("no folder, file beside") << false << false << true << "beside"
                                            << "beside";
    QTest::newRow("no folder ignores the folder's file") << false << true << false << ""
                                                         << "beside";
    QTest::newRow("folder, no file") << true << false << false << ""
                                     << "folder";
    QTest::newRow("folder, only beside") << true << false << true << "beside"
                                         << "folder";
    QTest::newRow("folder, only in folder") << true << true << false << "folder"
                                            << "folder";
    QTest::newRow("folder, both") << true << true << true << "folder"
                                  << "folder";
}

void TestNotesStore::location()
{
    QFETCH(bool, folderSet);
    QFETCH(bool, inFolder);
    QFETCH(bool, beside);
    QFETCH(QString, found);
    QFETCH(QString, forWriting);

    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("books")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("notes")));
    const QString book = root.filePath(QStringLiteral("books/tale.of.two.pdf"));
    const QString folder = root.filePath(QStringLiteral("notes"));
    const QString besidePath = root.filePath(QStringLiteral("books/tale.of.two_NOTES.txt"));
    const QString folderPath = root.filePath(QStringLiteral("notes/tale.of.two_NOTES.txt"));
    if (inFolder)
        QVERIFY(writeBytes(folderPath, "x"));
    if (beside)
        QVERIFY(writeBytes(besidePath, "x"));

    const QString notesDirectory = folderSet ? folder : QString();
    auto pick = [&](const QString &which) {
        return which == QLatin1String("folder") ? folderPath
            : which == QLatin1String("beside")  ? besidePath
                                                : QString();
    };
    QCOMPARE(findNotesFile(book, notesDirectory), pick(found));
    QCOMPARE(notesFilePathForWriting(book, notesDirectory), pick(forWriting));
}

void TestNotesStore::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QRectF>("rect");

    const QRectF r(10, 20, 30, 40);
    QTest::newRow("passage trimmed both ends") << passageRecord(3, stamp, r, QStringLiteral("  \n hello world \n\n"))
                                               << 1 << int(NoteType::Passage) << 3 << "hello world" << QString() << r;
    QTest::newRow("comment passage keeps its trailing space")
        << commentRecord(2, stamp, r, QStringLiteral("\n  lead and trail  "), QStringLiteral("my comment")) << 1
        << int(NoteType::Comment) << 2 << "lead and trail  "
        << "my comment" << r;
    QTest::newRow("passage holding the separator reads as comment")
        << passageRecord(1, stamp, r, QStringLiteral("before\n\nCOMMENT: after")) << 1 << int(NoteType::Comment) << 1
        << "before"
        << "after" << r;
    QTest::newRow("comment holding the separator is kept whole")
        << commentRecord(1, stamp, r, QStringLiteral("text"), QStringLiteral("one\n\nCOMMENT: two")) << 1
        << int(NoteType::Comment) << 1 << "text"
        << "one\n\nCOMMENT: two" << r;
    QTest::newRow("empty comment reads as passage")
        << commentRecord(4, stamp, r, QStringLiteral("text"), QString()) << 1 << int(NoteType::Passage) << 4
        << "text\n\nCOMMENT:" << QString() << r;
    QTest::newRow("page note") << pageNoteRecord(5, stamp, QStringLiteral("a note")) << 1 << int(NoteType::PageNote)
                               << 5 << "a note" << QString() << QRectF();
    QTest::newRow("page note body trimmed") << QStringLiteral("\n\nPage 5 NOTE (%1)\n\n\n  typed  \n\n").arg(stamp) << 1
                                            << int(NoteType::PageNote) << 5 << "typed" << QString() << QRectF();
    QTest::newRow("negative rectangle") << QStringLiteral("\n\nPage 1 (t) [-5.5,2,3,4]\nx") << 1
                                        << int(NoteType::Passage) << 1 << "x" << QString() << QRectF(-5.5, 2, 3, 4);
    QTest::newRow("zero rectangle is null") << QStringLiteral("\n\nPage 1 (t) [0,0,0,0]\nx") << 1
                                            << int(NoteType::Passage) << 1 << "x" << QString() << QRectF();
    QTest::newRow("malformed numbers read as zero")
        << QStringLiteral("\n\nPage 1 (t) [1..2,-,3,4]\nx") << 1 << int(NoteType::Passage) << 1 << "x" << QString()
        << QRectF(0, 0, 3, 4);
    QTest::newRow("page too large for an int") << QStringLiteral("\n\nPage 99999999999 (t) [1,2,3,4]\nx") << 1
                                               << int(NoteType::Passage) << 0 << "x" << QString() << QRectF(1, 2, 3, 4);
    QTest::newRow("header-shaped line splits the text")
        << passageRecord(1, stamp, r, QStringLiteral("first\n\nPage 7 (see above)\nsecond")) << 2
        << int(NoteType::Passage) << 1 << "first" << QString() << r;
    QTest::newRow("header needs two line feeds before it")
        << passageRecord(1, stamp, r, QStringLiteral("first\nPage 7 (see above)\nsecond")) << 1
        << int(NoteType::Passage) << 1 << "first\nPage 7 (see above)\nsecond" << QString() << r;
    QTest::newRow("header must end after the rectangle")
        << QStringLiteral("\n\nPage 1 (t) [1,2,3,4] extra\nx") << 0 << 0 << 0 << QString() << QString() << QRectF();
    QTest::newRow("text before the first header") << QStringLiteral("my own heading\n") + pageNoteRecord(2, stamp, "n")
                                                  << 1 << int(NoteType::PageNote) << 2 << "n" << QString() << QRectF();
    // typed by the reader after a blank line, and left at the record's very end by the writer's trimming
    const QString typedHeader = QStringLiteral("\n\nPage 2 (t) [1,2,3,4]\npassage\n\nCOMMENT: compare with\n\n"
                                               "Page 12 (table 3)\n\nPage 5 NOTE (t)\na real page note");
    QTest::newRow("header-shaped last line leaves the next record whole")
        << typedHeader << 3 << int(NoteType::Comment) << 2 << "passage"
        << "compare with" << QRectF(1, 2, 3, 4);
    QTest::newRow("header right after another header's line")
        << typedHeader.mid(typedHeader.indexOf(QStringLiteral("\n\nPage 12"))) << 2 << int(NoteType::Passage) << 12
        << QString() << QString() << QRectF();
    QTest::newRow("unfinished character ends the comment")
        << decodeNotes("\n\nPage 3 (t) [1,2,3,4]\npassage\n\nCOMMENT: \xE9") << 1 << int(NoteType::Comment) << 3
        << "passage"
        << "\uFFFD" << QRectF(1, 2, 3, 4);
    QTest::newRow("file cut in the middle of a character")
        << decodeNotes("\n\nPage 3 (t) [1,2,3,4]\ncaf\xC3") << 1 << int(NoteType::Passage) << 3 << "caf\uFFFD"
        << QString() << QRectF(1, 2, 3, 4);
    QTest::newRow("nothing") << QString() << 0 << 0 << 0 << QString() << QString() << QRectF();
}

void TestNotesStore::parse()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    const QList<Note> notes = parseNotes(text);
    QCOMPARE(notes.size(), count);
    if (count == 0)
        return;
    QFETCH(int, type);
    QFETCH(int, page);
    QFETCH(QString, body);
    QFETCH(QString, comment);
    QFETCH(QRectF, rect);
    const Note &note = notes.first();
    QCOMPARE(note.type, type);
    QCOMPARE(note.page, page);
    QCOMPARE(note.text, body);
    QCOMPARE(note.comment, comment);
    QCOMPARE(note.rect, rect);
    QCOMPARE(note.rect.isNull(), rect.isNull());
}

void TestNotesStore::writtenRecordsReadBack()
{
    const QString path = dir.filePath(QStringLiteral("readback_NOTES.txt"));
    QFile::remove(path);
    QVERIFY(appendRecord(path, passageRecord(1, stamp, QRectF(90.9091, 0, 12.5, 7), QStringLiteral("one"))));
    QVERIFY(appendRecord(
        path, commentRecord(2, stamp, QRectF(1, 2, 3, 4), QStringLiteral("two"), QStringLiteral("50%1 done"))));
    QVERIFY(appendRecord(path, pageNoteRecord(3, stamp, QStringLiteral("three"))));

    const QByteArray bytes = readBytes(path);
    QVERIFY(bytes.startsWith("\n\nPage 1 (2024-05-06T07:08:09) [90.9091,0,12.5,7]\none"));

    const QList<Note> notes = parseNotesFile(path);
    QCOMPARE(notes.size(), 3);
    QCOMPARE(notes.at(0).rect, QRectF(90.9091, 0, 12.5, 7));
    QCOMPARE(notes.at(0).timestamp, stamp);
    QCOMPARE(notes.at(1).comment, QStringLiteral("50%1 done"));
    QCOMPARE(notes.at(2).type, int(NoteType::PageNote));
    QCOMPARE(notes.at(2).text, QStringLiteral("three"));
}

void TestNotesStore::crlfAndLfParseAlike()
{
    const QString text = QStringLiteral("preamble\n") + passageRecord(1, stamp, QRectF(1, 2, 3, 4), "a\nb")
        + commentRecord(2, stamp, QRectF(5, 6, 7, 8), "c", "d\ne") + pageNoteRecord(3, stamp, "f\n\ng");
    QByteArray lf = text.toUtf8();
    QByteArray crlf = lf;
    crlf.replace("\n", "\r\n");
    const QString lfPath = dir.filePath(QStringLiteral("lf_NOTES.txt"));
    const QString crlfPath = dir.filePath(QStringLiteral("crlf_NOTES.txt"));
    QVERIFY(writeBytes(lfPath, lf));
    QVERIFY(writeBytes(crlfPath, crlf));

    const QList<Note> a = parseNotesFile(lfPath);
    const QList<Note> b = parseNotesFile(crlfPath);
    QCOMPARE(a.size(), 3);
    QCOMPARE(b.size(), a.size());
    for (int i = 0; i < a.size(); ++i) {
        QCOMPARE(b.at(i).type, a.at(i).type);
        QCOMPARE(b.at(i).page, a.at(i).page);
        QCOMPARE(b.at(i).timestamp, a.at(i).timestamp);
        QCOMPARE(b.at(i).text, a.at(i).text);
        QCOMPARE(b.at(i).comment, a.at(i).comment);
        QCOMPARE(b.at(i).rect, a.at(i).rect);
        QCOMPARE(b.at(i).start, a.at(i).start);
        QCOMPARE(b.at(i).end, a.at(i).end);
    }

    // an edit of a CRLF file acts on the same ranges
    QCOMPARE(removeRecord(crlfPath, b.at(1)), EditResult::Done);
    const QList<Note> left = parseNotesFile(crlfPath);
    QCOMPARE(left.size(), 2);
    QCOMPARE(left.at(0).text, QStringLiteral("a\nb"));
    QCOMPARE(left.at(1).text, QStringLiteral("f\n\ng"));
}

void TestNotesStore::offsetsCoverTheText()
{
    // offsets count UTF-16 units, so characters outside the basic plane take two
    const QString preamble = QStringLiteral("\U0001F4D6 notes\n");
    const QString first = passageRecord(1, stamp, QRectF(1, 1, 1, 1), QStringLiteral("\U0001F600 wide"));
    const QString second = pageNoteRecord(2, stamp, QStringLiteral("end"));
    const QList<Note> notes = parseNotes(preamble + first + second);
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes.at(0).start, qint64(preamble.size()));
    QCOMPARE(notes.at(0).end, qint64(preamble.size() + first.size()));
    QCOMPARE(notes.at(1).start, notes.at(0).end);
    QCOMPARE(notes.at(1).end, qint64(preamble.size() + first.size() + second.size()));
}

void TestNotesStore::unreadableFileGivesNothing()
{
    QVERIFY(parseNotesFile(dir.filePath(QStringLiteral("missing_NOTES.txt"))).isEmpty());
    // a folder where the file should be does not open as a file
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("folder_NOTES.txt")));
    QVERIFY(parseNotesFile(dir.filePath(QStringLiteral("folder_NOTES.txt"))).isEmpty());
}

void TestNotesStore::headerShapedLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("line");
    // whether the read of the text came to an end, so that its answer can be trusted
    QTest::addColumn<bool>("complete");
    const int note = NoteType::PageNote;
    const int comment = NoteType::Comment;

    QTest::newRow("page note") << "Questions:\n\nPage 5 (the proof)\nwhy 3 colours?" << note << "Page 5 (the proof)"
                               << true;
    QTest::newRow("comment") << "compare with\n\nPage 12 (table 3)\nrow 4" << comment << "Page 12 (table 3)" << true;
    QTest::newRow("the last line") << "see below\n\nPage 3 (x)" << note << "Page 3 (x)" << true;
    QTest::newRow("with a rectangle") << "a\n\nPage 3 (x) [1,2,3,4]\nb" << comment << "Page 3 (x) [1,2,3,4]" << true;
    QTest::newRow("of a page note's shape") << "a\n\nPage 3 NOTE (x)" << comment << "Page 3 NOTE (x)" << true;
    QTest::newRow("the first of two") << "a\n\nPage 3 (x)\n\nPage 4 (y)" << note << "Page 3 (x)" << true;
    QTest::newRow("carriage returns") << "a\r\n\r\nPage 3 (x)\r\nb" << note << "Page 3 (x)" << true;
    // an edit keeps what the editor holds, untrimmed: the note's header line ends in a line feed of its own
    QTest::newRow("page note that starts with an empty line") << "\nPage 3 (x)\nb" << note << "Page 3 (x)" << true;
    QTest::newRow("comment that starts with two empty lines") << "\n\nPage 3 (x)" << comment << "Page 3 (x)" << true;

    QTest::newRow("comment that starts with an empty line") << "\nPage 3 (x)\nb" << comment << "" << true;
    QTest::newRow("no empty line before it") << "Questions:\nPage 5 (the proof)" << note << "" << true;
    QTest::newRow("a page note's first line") << "Page 5 (the proof)\nwhy" << note << "" << true;
    QTest::newRow("a comment's first line") << "Page 5 (the proof)\nwhy" << comment << "" << true;
    QTest::newRow("words after the parenthesis") << "a\n\nPage 5 (the proof) and more" << note << "" << true;
    QTest::newRow("no parenthesis") << "a\n\nPage 5\nb" << comment << "" << true;
    QTest::newRow("a word for the number") << "a\n\nPage five (x)" << note << "" << true;
    QTest::newRow("lower case") << "a\n\npage 5 (x)" << note << "" << true;
    QTest::newRow("indented") << "a\n\n Page 5 (x)" << note << "" << true;
    QTest::newRow("spaces on the empty line") << "a\n  \nPage 5 (x)" << comment << "" << true;

    // lines so long that the header pattern gives up on them: no header found, and none ruled out
    QTest::newRow("a header begun, closed by millions of parentheses")
        << QStringLiteral("a\n\nPage 5 (") + QString(5'000'000, QLatin1Char(')')) << note << "" << false;
    QTest::newRow("a header begun, never closed, in a comment")
        << QStringLiteral("a\n\nPage 5 (") + QString(10'000'000, QLatin1Char('x')) << comment << "" << false;
    // with no empty line before it, it is no header whatever its length
    QTest::newRow("a long line with no empty line before it")
        << QStringLiteral("Page 5 (") + QString(10'000'000, QLatin1Char('x')) << note << "" << true;
}

void TestNotesStore::headerShapedLine()
{
    QFETCH(QString, text);
    QFETCH(int, type);
    QFETCH(QString, line);
    QFETCH(bool, complete);
    bool checked = !complete;
    QCOMPARE(NotesStore::headerShapedLine(text, type, &checked), line);
    QCOMPARE(checked, complete);

    // the parser agrees: written with a record after it, the note splits first at that line
    const QString record = type == NoteType::PageNote ? pageNoteRecord(5, stamp, text)
                                                      : commentRecord(5, stamp, QRectF(1, 2, 3, 4), "passage", text);
    const QString content = decodeNotes((record + pageNoteRecord(6, stamp, QStringLiteral("next"))).toUtf8());
    bool read = !complete;
    const QList<Note> notes = parseNotes(content, &read);
    QCOMPARE(read, complete);
    if (!complete) {
        // unchecked, and rightly so: the note after it is lost to the read
        QVERIFY(notes.size() < 2);
        return;
    }
    QCOMPARE(notes.size() > 2, !line.isEmpty());
    if (!line.isEmpty()) {
        const qsizetype start = notes.at(1).start + 2;
        QCOMPARE(content.mid(start, content.indexOf(QLatin1Char('\n'), start) - start), line);
    }
}

void TestNotesStore::formatNumber_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zoomed") << 100 / 1.1 << "90.9091";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("whole") << 612.0 << "612";
    QTest::newRow("negative") << -3.25 << "-3.25";
    QTest::newRow("smallest plain") << 0.0001 << "0.0001";
    QTest::newRow("tiny") << 0.00001 << "0.00001";
    QTest::newRow("tiny with digits") << 1.234567e-7 << "0.000000123457";
    QTest::newRow("tiny negative") << -2.5e-6 << "-0.0000025";
    QTest::newRow("largest plain") << 999999.0 << "999999";
    QTest::newRow("huge") << 1234567.0 << "1234570";
    QTest::newRow("huge rounded up") << 999999.6 << "1000000";
    QTest::newRow("not a number") << qQNaN() << "0";
    QTest::newRow("infinite") << qInf() << "0";
}

void TestNotesStore::formatNumber()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(NotesStore::formatNumber(value), expected);
}

void TestNotesStore::tinyRectangleReadsBack()
{
    // in exponent form the header would no longer be recognised and the record would vanish from the list
    const QRectF tiny(0.00002, 3e-7, 2e6, 5);
    const QList<Note> notes = parseNotes(passageRecord(1, stamp, tiny, QStringLiteral("x")));
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes.at(0).rect, QRectF(0.00002, 3e-7, 2e6, 5));
}

void TestNotesStore::editKeepsThePieces()
{
    const QString comment = commentRecord(4, stamp, QRectF(), QStringLiteral("passage 100%2"), QStringLiteral("old"));
    const QString passage = passageRecord(2, stamp, QRectF(1, 2, 3, 4), QStringLiteral("p"));
    const QString path = dir.filePath(QStringLiteral("pieces_NOTES.txt"));
    QVERIFY(writeBytes(path, (comment + pageNoteRecord(1, stamp, QStringLiteral("old")) + passage).toUtf8()));

    // the new text goes in as it is: untrimmed, and with no place marker filled in
    QList<Note> notes = parseNotesFile(path);
    QCOMPARE(notes.size(), 3);
    QCOMPARE(replaceNoteText(path, notes.at(1), QStringLiteral(" untrimmed ")), EditResult::Done);
    notes = parseNotesFile(path);
    QCOMPARE(replaceNoteText(path, notes.at(0), QStringLiteral("new %1")), EditResult::Done);
    const QByteArray expected = "\n\nPage 4 (2024-05-06T07:08:09) [0,0,0,0]\npassage 100%2\n\nCOMMENT: new %1"
                                "\n\nPage 1 NOTE (2024-05-06T07:08:09)\n untrimmed "
        + passage.toUtf8();
    QCOMPARE(readBytes(path), expected);

    // a passage has no text of its own to edit
    notes = parseNotesFile(path);
    QCOMPARE(notes.size(), 3);
    QCOMPARE(replaceNoteText(path, notes.at(2), QStringLiteral("x")), EditResult::Stale);
    QCOMPARE(readBytes(path), expected);
}

void TestNotesStore::replaceAndRemove_data()
{
    QTest::addColumn<QString>("preamble");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("remove");
    // as Trouble takes it
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<EditResult>("result");
    // as NotesLayout takes it
    QTest::addColumn<QString>("through");

    QTest::newRow("remove the only record") << QString() << 1 << 0 << true << "" << EditResult::Done << "";
    QTest::newRow("remove the only record after a preamble")
        << QStringLiteral("mine\n") << 1 << 0 << true << "" << EditResult::Done << "";
    QTest::newRow("remove the middle one")
        << QStringLiteral("mine\n") << 3 << 1 << true << "" << EditResult::Done << "";
    QTest::newRow("remove the last one") << QString() << 3 << 2 << true << "" << EditResult::Done << "";
    QTest::newRow("replace the first one")
        << QStringLiteral("mine\n\n") << 3 << 0 << false << "" << EditResult::Done << "";
    QTest::newRow("replace the last one") << QString() << 2 << 1 << false << "" << EditResult::Done << "";
    // the new file is on the path, but its name may still go with a power cut: not done
    QTest::newRow("remove the middle one, the folder's sync fails")
        << QString() << 3 << 1 << true << "folder fails" << EditResult::WriteFailed << "";
    QTest::newRow("replace the last one, a folder that cannot sync")
        << QString() << 2 << 1 << false << "folder cannot sync" << EditResult::Done << "";
    QTest::newRow("replace the first one, locked for a second by another program")
        << QString() << 3 << 0 << false << "locked briefly" << EditResult::Done << "";
    QTest::newRow("replace the first one, locked by another program past the wait")
        << QString() << 3 << 0 << false << "locked" << EditResult::WriteFailed << "";
    // a relative link is followed from the real folder that holds it, not from the path that reached it
    QTest::newRow("remove the middle one through a link in a linked folder")
        << QString() << 3 << 1 << true << "" << EditResult::Done << "linked folder";
    QTest::newRow("replace the last one through a link in a linked folder")
        << QString() << 2 << 1 << false << "" << EditResult::Done << "linked folder";
    QTest::newRow("replace the first one through a link to a link in a linked folder")
        << QString() << 3 << 0 << false << "" << EditResult::Done << "chain";
}

void TestNotesStore::replaceAndRemove()
{
    QFETCH(QString, preamble);
    QFETCH(int, records);
    QFETCH(int, target);
    QFETCH(bool, remove);
    QFETCH(QString, trouble);
    QFETCH(EditResult, result);
    QFETCH(QString, through);

    // the comment or the page note's text of record i
    auto record = [](int i, const QString &text) {
        return i % 2 ? pageNoteRecord(i + 1, stamp, text)
                     : commentRecord(i + 1, stamp, QRectF(i, 1, 2, 3), QStringLiteral("passage %1").arg(i), text);
    };
    QStringList parts;
    for (int i = 0; i < records; ++i)
        parts.append(record(i, (i % 2 ? QStringLiteral("note %1") : QStringLiteral("comment %1")).arg(i)));
    QTemporaryDir root;
    NotesLayout layout;
    QVERIFY(layout.make(root.path(), through, QStringLiteral("edit_NOTES.txt")));
    const QString &path = layout.path;
    const QString old = preamble + parts.join(QString());
    QVERIFY(writeBytes(layout.file, old.toUtf8()));
    if (remove)
        parts.removeAt(target);
    else
        parts[target] = record(target, QStringLiteral("edited"));
    const QString changed = preamble + parts.join(QString());

    const QList<Note> before = parseNotesFile(path);
    QCOMPARE(before.size(), records);
    EditResult got;
#ifdef Q_OS_LINUX
    // what the file held whenever its folder was synced
    QByteArrayList namedAtFolderSync;
    onFolderSync = [&](int fd) {
        if (holdsPath(fd, layout.file))
            namedAtFolderSync.append(readBytes(layout.file));
    };
    const auto noFolderSyncHook = qScopeGuard([] { onFolderSync = nullptr; });
#endif
    {
        Trouble met(trouble, path);
        if (!met.isReady(trouble))
            QSKIP("that trouble cannot be made here");
        got = remove ? removeRecord(path, before.at(target))
                     : replaceNoteText(path, before.at(target), QStringLiteral("edited"));
    }
    QCOMPARE(got, result);
    const bool renamed = result == EditResult::Done || trouble == QLatin1String("folder fails");
    QCOMPARE(QString::fromUtf8(readBytes(layout.file)), renamed ? changed : old);
#ifdef Q_OS_LINUX
    // done only once the rename itself is on the disk
    if (renamed)
        QVERIFY(namedAtFolderSync.contains(changed.toUtf8()));
#endif
    QCOMPARE(NotesLayout::entries(root.path()), layout.expected(root.path(), true));
    QVERIFY(layout.untouched());
}

void TestNotesStore::byteOrderMarkDoesNotShiftOffsets()
{
    const QString first = passageRecord(1, stamp, QRectF(1, 2, 3, 4), QStringLiteral("first"));
    const QString second = passageRecord(2, stamp, QRectF(1, 2, 3, 4), QStringLiteral("second"));
    const QString path = dir.filePath(QStringLiteral("bom_NOTES.txt"));
    QVERIFY(writeBytes(path, QByteArray("\xEF\xBB\xBF") + (first + second).toUtf8()));

    const QList<Note> notes = parseNotesFile(path);
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes.at(0).start, qint64(0));
    QCOMPARE(removeRecord(path, notes.at(0)), EditResult::Done);
    // the mark stands before the record and is none of its bytes
    QCOMPARE(readBytes(path), QByteArray("\xEF\xBB\xBF") + second.toUtf8());
}

void TestNotesStore::staleRecordIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("changed");
    // the record only moved, and stands once in the file: it is edited and deleted where it now is
    QTest::addColumn<bool>("moved");
    const QString a = passageRecord(1, stamp, QRectF(1, 2, 3, 4), QStringLiteral("alpha"));
    const QString b = commentRecord(2, stamp, QRectF(1, 2, 3, 4), QStringLiteral("beta"), QStringLiteral("c"));
    QTest::newRow("text put before it") << (QStringLiteral("added\n") + a + b).toUtf8() << true;
    QTest::newRow("its text changed")
        << (a + QString(b).replace(QStringLiteral("beta"), QStringLiteral("bets"))).toUtf8() << false;
    QTest::newRow("its timestamp changed")
        << (a + QString(b).replace(stamp, QStringLiteral("2030-01-01T00:00:00"))).toUtf8() << false;
    QTest::newRow("a record before it removed") << b.toUtf8() << true;
    QTest::newRow("a record before it made longer") << (a + QStringLiteral(" and more") + b).toUtf8() << true;
    QTest::newRow("moved, and there twice") << (QStringLiteral("added\n") + a + b + b).toUtf8() << false;
    QTest::newRow("moved, and its comment changed")
        << (QStringLiteral("added\n") + a + QString(b).replace(QStringLiteral(" c"), QStringLiteral(" d"))).toUtf8()
        << false;
    QTest::newRow("emptied") << QByteArray() << false;
}

void TestNotesStore::staleRecordIsLeftAlone()
{
    QFETCH(QByteArray, changed);
    QFETCH(bool, moved);
    const QString a = passageRecord(1, stamp, QRectF(1, 2, 3, 4), QStringLiteral("alpha"));
    const QString b = commentRecord(2, stamp, QRectF(1, 2, 3, 4), QStringLiteral("beta"), QStringLiteral("c"));
    const QString path = dir.filePath(QStringLiteral("stale_NOTES.txt"));
    QVERIFY(writeBytes(path, (a + b).toUtf8()));
    const QList<Note> parsed = parseNotesFile(path);
    QCOMPARE(parsed.size(), 2);

    // another program rewrites the file after the list was built
    QVERIFY(writeBytes(path, changed));
    const QByteArray bBytes = b.toUtf8();
    const QByteArray edited
        = commentRecord(2, stamp, QRectF(1, 2, 3, 4), QStringLiteral("beta"), QStringLiteral("x")).toUtf8();
    const qsizetype at = changed.lastIndexOf(bBytes);
    QCOMPARE(removeRecord(path, parsed.at(1)), moved ? EditResult::Done : EditResult::Stale);
    QCOMPARE(readBytes(path), moved ? QByteArray(changed).remove(at, bBytes.size()) : changed);
    QVERIFY(writeBytes(path, changed));
    QCOMPARE(replaceNoteText(path, parsed.at(1), QStringLiteral("x")), moved ? EditResult::Done : EditResult::Stale);
    QCOMPARE(readBytes(path), moved ? QByteArray(changed).replace(at, bBytes.size(), edited) : changed);

    QVERIFY(QFile::remove(path));
    QCOMPARE(removeRecord(path, parsed.at(1)), EditResult::OpenFailed);
    QVERIFY(!QFile::exists(path));
}

void TestNotesStore::failedRewriteKeepsTheOldFile_data()
{
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("text");
    // the most a file may grow to, as on a disk with that much room left
    QTest::addColumn<int>("room");

    const QString longText(20000, QLatin1Char('w'));
    const QString large = pageNoteRecord(1, stamp, QStringLiteral("short")) + pageNoteRecord(2, stamp, longText)
        + pageNoteRecord(3, stamp, longText);
    QTest::newRow("deletion, large file") << true << large << 4096;
    QTest::newRow("edit, large file") << false << large << 4096;
    // smaller than the write buffer, whose failure shows only when it is emptied
    QString small;
    for (int i = 0; i < 25; ++i)
        small += pageNoteRecord(i + 1, stamp, QString(460, QLatin1Char('a' + i)));
    QTest::newRow("deletion, small file, disk full") << true << small << 0;
    QTest::newRow("edit, small file, disk full") << false << small << 0;
    QTest::newRow("deletion, small file, 8 KiB free") << true << small << 8192;
    QTest::newRow("edit, small file, 8 KiB free") << false << small << 8192;
}

void TestNotesStore::failedRewriteKeepsTheOldFile()
{
    QFETCH(bool, remove);
    QFETCH(QString, text);
    QFETCH(int, room);
    const QString path = dir.filePath(QStringLiteral("rewrite_NOTES.txt"));
    const QByteArray old = text.toUtf8();
    QVERIFY(old.size() > room);
    QVERIFY(writeBytes(path, old));
    const QList<Note> notes = parseNotesFile(path);
    QVERIFY(notes.size() >= 3);

    EditResult result;
    {
        WriteLimit limit(room);
        QVERIFY(limit.isActive());
        result
            = remove ? removeRecord(path, notes.at(0)) : replaceNoteText(path, notes.at(0), QStringLiteral("edited"));
    }
    QCOMPARE(result, EditResult::WriteFailed);
    QCOMPARE(readBytes(path), old);
    const QStringList leftovers = QDir(dir.path()).entryList({QStringLiteral("rewrite_NOTES.txt*")}, QDir::Files);
    QCOMPARE(leftovers, QStringList {QStringLiteral("rewrite_NOTES.txt")});
}

// A change of one record leaves every byte it does not own as it was, or it is refused and leaves
// the whole file as it was.
void TestNotesStore::editsKeepWhatTheyDoNotOwn_data()
{
    QTest::addColumn<QByteArray>("listed");
    // the file when the change is made, when another program changed it after the list was read
    QTest::addColumn<QByteArray>("present");
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("remove");
    // what the user adds to the text that the editor showed
    QTest::addColumn<QString>("typed");
    QTest::addColumn<EditResult>("result");
    QTest::addColumn<QByteArray>("expected");

    const QRectF r(1, 2, 3, 4);
    const QString comment = commentRecord(1, stamp, r, QStringLiteral("passage one"), QStringLiteral("comment one"));
    const QString pageNote = pageNoteRecord(3, stamp, QStringLiteral("page note"));
    // saved by another editor; its last byte, a lone lead byte in UTF-8, stands right before the next line feeds
    const QByteArray latin1 = passageRecord(2, stamp, r, QStringLiteral("caf\u00e9 na\u00efve caf\u00e9")).toLatin1();
    const QByteArray bom("\xEF\xBB\xBF");
    auto crlf = [](QByteArray bytes) { return bytes.replace("\n", "\r\n"); };

    const QByteArray mixed = comment.toUtf8() + latin1 + pageNote.toUtf8();
    QTest::newRow("Latin-1 record beside the deleted one")
        << mixed << mixed << 0 << true << QString() << EditResult::Done << latin1 + pageNote.toUtf8();
    QTest::newRow("Latin-1 record beside the edited one")
        << mixed << mixed << 2 << false << QStringLiteral(" edited") << EditResult::Done
        << comment.toUtf8() + latin1 + pageNoteRecord(3, stamp, QStringLiteral("page note edited")).toUtf8();
    const QByteArray windows = bom + crlf(mixed);
    QTest::newRow("Latin-1 record, CRLF and a mark beside the edited one")
        << windows << windows << 0 << false << QStringLiteral(" edited") << EditResult::Done
        << bom
            + crlf(
                commentRecord(1, stamp, r, QStringLiteral("passage one"), QStringLiteral("comment one edited")).toUtf8()
                + latin1 + pageNote.toUtf8());
    QTest::newRow("Latin-1 record, CRLF and a mark beside the deleted one")
        << windows << windows << 2 << true << QString() << EditResult::Done << bom + crlf(comment.toUtf8() + latin1);

    const QByteArray joined = (commentRecord(1, stamp, r, QStringLiteral("passage"),
                                   QStringLiteral("first thought\n\nCOMMENT: second thought"))
        + pageNote)
                                  .toUtf8();
    QTest::newRow("comment holding the separator, edited")
        << joined << joined << 0 << false << QStringLiteral(" and a third") << EditResult::Done
        << (commentRecord(1, stamp, r, QStringLiteral("passage"),
                QStringLiteral("first thought\n\nCOMMENT: second thought and a third"))
               + pageNote)
               .toUtf8();

    // a header begun and never closed on a line so long that the header pattern gives up on it
    const QByteArray unscanned
        = comment.toUtf8() + "\n\nPage 2 (" + QByteArray(11'000'000, 'x') + "\n" + pageNote.toUtf8();
    QTest::newRow("scan error, then a deletion")
        << unscanned << unscanned << 0 << true << QString() << EditResult::ScanFailed << unscanned;
    QTest::newRow("scan error, then an edit")
        << unscanned << unscanned << 0 << false << QStringLiteral(" edited") << EditResult::ScanFailed << unscanned;

    const QByteArray listed = (comment + pageNote).toUtf8();
    const QByteArray moved
        = (commentRecord(1, stamp, QRectF(5, 6, 7, 8), QStringLiteral("passage one"), QStringLiteral("comment one"))
            + pageNote)
              .toUtf8();
    QTest::newRow("stale record, its rectangle moved elsewhere, edited")
        << listed << moved << 0 << false << QStringLiteral(" edited") << EditResult::Stale << moved;
    const QByteArray reworded
        = (commentRecord(1, stamp, r, QStringLiteral("passage one"), QStringLiteral("comment won")) + pageNote)
              .toUtf8();
    QTest::newRow("stale record, its comment reworded elsewhere, deleted")
        << listed << reworded << 0 << true << QString() << EditResult::Stale << reworded;

    // a comment whose last line has the header's shape stands before a real page note
    const QByteArray typedHead = "\n\nPage 2 (t) [1,2,3,4]\npassage\n\nCOMMENT: compare with";
    const QByteArray typedHeader = "\n\nPage 12 (table 3)";
    const QByteArray realNote = "\n\nPage 5 NOTE (t)\na real page note";
    const QByteArray typedFile = typedHead + typedHeader + realNote;
    QTest::newRow("header-shaped line typed last, its entry deleted")
        << typedFile << typedFile << 1 << true << QString() << EditResult::Done << typedHead + realNote;
    QTest::newRow("header-shaped line typed last, the page note after it edited")
        << typedFile << typedFile << 2 << false << QStringLiteral(" edited") << EditResult::Done
        << typedFile + " edited";
    // the header's line feed is the first of the next record's two, so the text needs one of its own
    const QByteArray headerAlone = "\n\nPage 1 NOTE (t)\n\nPage 2 NOTE (t)\nsecond";
    QTest::newRow("page note of a header line alone, the note after it deleted")
        << headerAlone << headerAlone << 1 << true << QString() << EditResult::Done
        << QByteArray("\n\nPage 1 NOTE (t)\n");
    QTest::newRow("page note of a header line alone, given a text")
        << "\n\nPage 12 NOTE (t)" + realNote << "\n\nPage 12 NOTE (t)" + realNote << 0 << false
        << QStringLiteral("typed") << EditResult::Done << "\n\nPage 12 NOTE (t)\ntyped" + realNote;

    // records another program wrote: an edit changes the comment's or the note's own text and no other byte
    const QByteArray foreign = "\r\n\r\nPage 007 (2024-05-06 07:08 \xE9t\xE9) [12.3456789,0.000012345,1234567,-0]\r\n"
                               "\t  caf\xE9 au lait\r\n\r\nCOMMENT: too sweet";
    QTest::newRow("comment of another editor, edited")
        << foreign + pageNote.toUtf8() << foreign + pageNote.toUtf8() << 0 << false << QStringLiteral(" edited")
        << EditResult::Done << foreign + " edited" + pageNote.toUtf8();
    const QByteArray bare = "\n\nPage 2 (t)\n  indented passage\n\nCOMMENT: old";
    QTest::newRow("comment without a rectangle, edited")
        << bare + pageNote.toUtf8() << bare + pageNote.toUtf8() << 0 << false << QStringLiteral(" edited")
        << EditResult::Done << bare + " edited" + pageNote.toUtf8();
    const QByteArray farPage = "\n\nPage 0099999999999 NOTE (t)\r\nold";
    QTest::newRow("page note on a page number too large for an int, edited")
        << comment.toUtf8() + farPage << comment.toUtf8() + farPage << 1 << false << QStringLiteral(" edited")
        << EditResult::Done << comment.toUtf8() + farPage + " edited";

    // a character cut at the end of the file belongs to the last record's text
    const QByteArray cut = "\n\nPage 3 (t) [1,2,3,4]\npassage\n\nCOMMENT: \xE9";
    QTest::newRow("comment ending in an unfinished character, edited")
        << pageNote.toUtf8() + cut << pageNote.toUtf8() + cut << 1 << false << QStringLiteral(" edited")
        << EditResult::Done << pageNote.toUtf8() + "\n\nPage 3 (t) [1,2,3,4]\npassage\n\nCOMMENT: \uFFFD edited";
    QTest::newRow("record before one ending in an unfinished character, deleted")
        << pageNote.toUtf8() + cut << pageNote.toUtf8() + cut << 0 << true << QString() << EditResult::Done << cut;
}

void TestNotesStore::editsKeepWhatTheyDoNotOwn()
{
    QFETCH(QByteArray, listed);
    QFETCH(QByteArray, present);
    QFETCH(int, target);
    QFETCH(bool, remove);
    QFETCH(QString, typed);
    QFETCH(EditResult, result);
    QFETCH(QByteArray, expected);

    const QString path = dir.filePath(QStringLiteral("own_NOTES.txt"));
    QVERIFY(writeBytes(path, listed));
    const QList<Note> notes = parseNotesFile(path);
    QVERIFY(target < notes.size());
    const Note note = notes.at(target);
    if (present != listed)
        QVERIFY(writeBytes(path, present));

    const QString shown = note.type == NoteType::Comment ? note.comment : note.text;
    const EditResult got = remove ? removeRecord(path, note) : replaceNoteText(path, note, shown + typed);
    QCOMPARE(got, result);
    QCOMPARE(readBytes(path), expected);
}

// Files made by hand, in which a header line can stand with no line feed of its own, the first of the next
// record's two ending it.
void TestNotesStore::otherNotesReadBackAsBefore_data()
{
    QTest::addColumn<QByteArray>("file");
    const QByteArray twoHeaders = "\n\nPage 1 NOTE (t)\n\nPage 2 NOTE (t)\nsecond";
    QTest::newRow("a page note of its header alone, then another") << twoHeaders;
    QTest::newRow("the same with CRLF") << QByteArray(twoHeaders).replace("\n", "\r\n");
    QTest::newRow("headers alone, one after another")
        << QByteArray("\n\nPage 1 NOTE (t)\n\nPage 2 (t) [1,2,3,4]\n\nPage 3 NOTE (t)\n\nPage 4 (t) [5,6,7,8]\n");
    QTest::newRow("a header-shaped line typed last in a comment")
        << QByteArray("\n\nPage 2 (t) [1,2,3,4]\npassage\n\nCOMMENT: compare with\n\nPage 12 (table 3)\n\n"
                      "Page 5 NOTE (t)\na real page note");
    QTest::newRow("text before the first note, empty lines around the texts") << QByteArray(
        "my notes\n\n\nPage 1 (t) [1,2,3,4]\n  passage \n\n\n\n\nPage 2 (t) [1,2,3,4]\np\n\nCOMMENT: c\n\n"
        "\n\nPage 3 NOTE (t)\n");
}

// Whatever note is deleted or edited, with any text or none, every other note reads back as it did.
void TestNotesStore::otherNotesReadBackAsBefore()
{
    QFETCH(QByteArray, file);
    const QString path = dir.filePath(QStringLiteral("others_NOTES.txt"));
    QVERIFY(writeBytes(path, file));
    const QList<Note> before = parseNotesFile(path);
    QVERIFY(before.size() >= 2);
    auto same = [](const Note &a, const Note &b) {
        return a.type == b.type && a.page == b.page && a.timestamp == b.timestamp && a.text == b.text
            && a.comment == b.comment && a.rect == b.rect;
    };
    const QStringList edits {QString(), QStringLiteral("edited"), QStringLiteral("\ntwo\nlines\n")};
    auto withoutTrailingSpace = [](QString text) {
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        return text;
    };
    for (int target = 0; target < before.size(); ++target) {
        for (int edit = -1; edit < edits.size(); ++edit) {
            const bool remove = edit < 0;
            const QString what
                = QStringLiteral("note %1 %2")
                      .arg(target)
                      .arg(remove ? QStringLiteral("deleted") : QLatin1String("edited to ") + edits.at(edit));
            QVERIFY(writeBytes(path, file));
            const Note note = before.at(target);
            const EditResult result = remove ? removeRecord(path, note) : replaceNoteText(path, note, edits.at(edit));
            if (!remove && note.type == NoteType::Passage) {
                QVERIFY2(result == EditResult::Stale, qPrintable(what));
                continue;
            }
            QVERIFY2(result == EditResult::Done, qPrintable(what));
            QString text;
            QVERIFY(readNotesText(path, &text));
            bool complete = false;
            const QList<Note> after = parseNotes(text, &complete);
            QVERIFY2(complete, qPrintable(what));
            QVERIFY2(after.size() == before.size() - (remove ? 1 : 0), qPrintable(what));
            for (int i = 0, j = 0; i < before.size(); ++i) {
                if (i == target && remove)
                    continue;
                const Note &now = after.at(j++);
                if (i != target) {
                    QVERIFY2(same(now, before.at(i)), qPrintable(what + QStringLiteral(": note %1 changed").arg(i)));
                    continue;
                }
                // the edited note: its page and timestamp kept, its text as given, as the parse reads it
                QVERIFY2(now.page == note.page && now.timestamp == note.timestamp, qPrintable(what));
                if (note.type == NoteType::PageNote)
                    QVERIFY2(now.type == note.type && now.text == edits.at(edit).trimmed(), qPrintable(what));
                else if (!edits.at(edit).trimmed().isEmpty())
                    // only the end of the record is trimmed: a comment keeps what it begins with
                    QVERIFY2(
                        now.type == note.type && now.comment == withoutTrailingSpace(edits.at(edit)), qPrintable(what));
            }
        }
    }
}

void TestNotesStore::changeDuringTheEditIsCaught_data()
{
    QTest::addColumn<bool>("remove");
    QTest::newRow("deletion") << true;
    QTest::newRow("edit") << false;
}

// A second window on the same book appends a record while an edit of this one runs. Woken by the edit's
// first read of the file, its append lands while the edit still works on the text of a large file.
void TestNotesStore::changeDuringTheEditIsCaught()
{
#ifndef Q_OS_LINUX
    QSKIP("the other writer waits for the edit's read through inotify");
#else
    QFETCH(bool, remove);
    QString text;
    for (int i = 0; i < 20000; ++i)
        text += commentRecord(i % 300 + 1, stamp, QRectF(1, 2, 3, 4), QStringLiteral("passage of record %1").arg(i),
            QStringLiteral("a remark"));
    const QByteArray original = text.toUtf8();
    const QByteArray appended = pageNoteRecord(9, stamp, QStringLiteral("from the other window")).toUtf8();
    const QString path = dir.filePath(QStringLiteral("race_NOTES.txt"));
    const QByteArray nativePath = QFile::encodeName(path);
    const Note note = parseNotes(text).at(1);

    // the append can also come only after the new file is in place, when there is nothing to catch
    for (int attempt = 0; attempt < 5; ++attempt) {
        QVERIFY(writeBytes(path, original));
        const int watch = inotify_init1(IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(inotify_add_watch(watch, nativePath.constData(), IN_CLOSE_NOWRITE) >= 0);
        bool appendedOnce = false;
        std::thread other([&] {
            pollfd ready {watch, POLLIN, 0};
            if (poll(&ready, 1, 60000) != 1)
                return;
            appendedOnce = appendAsAnotherProgram(nativePath, appended);
        });
        const EditResult result
            = remove ? removeRecord(path, note) : replaceNoteText(path, note, QStringLiteral("changed"));
        other.join();
        ::close(watch);
        QVERIFY(appendedOnce);

        const QByteArray now = readBytes(path);
        if (result == EditResult::Done) {
            QVERIFY2(now.endsWith(appended), "the record appended during the edit is lost");
            continue;
        }
        QCOMPARE(result, EditResult::Changed);
        QCOMPARE(now, original + appended);
        return;
    }
    QSKIP("the other writer never came while the edit ran");
#endif
}

void TestNotesStore::changeOnceTheNewFileIsOnDiskIsCaught_data()
{
    changeDuringTheEditIsCaught_data();
}

// A second window on the same book appends a record just after the edit's new file has reached the disk,
// which is the last slow step: the look at the file that follows must still see it.
void TestNotesStore::changeOnceTheNewFileIsOnDiskIsCaught()
{
#ifndef Q_OS_LINUX
    QSKIP("the other writer comes in through the C library's sync calls");
#else
    QFETCH(bool, remove);
    const QString first = pageNoteRecord(1, stamp, QStringLiteral("first"));
    const QString last = pageNoteRecord(3, stamp, QStringLiteral("third"));
    const QString text = first + commentRecord(2, stamp, QRectF(1, 2, 3, 4), "passage", "old") + last;
    const QByteArray original = text.toUtf8();
    const QByteArray updated
        = (first + (remove ? QString() : commentRecord(2, stamp, QRectF(1, 2, 3, 4), "passage", "changed")) + last)
              .toUtf8();
    const QByteArray appended = pageNoteRecord(9, stamp, QStringLiteral("from the other window")).toUtf8();
    const QString path = dir.filePath(QStringLiteral("synced_NOTES.txt"));
    const QByteArray nativePath = QFile::encodeName(path);
    QVERIFY(writeBytes(path, original));
    const Note note = parseNotes(text).at(1);

    qint64 syncedSize = -1;
    bool appendedOnce = false;
    afterSync = [&](int fd) {
        struct stat synced;
        syncedSize = fstat(fd, &synced) == 0 ? qint64(synced.st_size) : -1;
        appendedOnce = appendAsAnotherProgram(nativePath, appended);
    };
    const EditResult result
        = remove ? removeRecord(path, note) : replaceNoteText(path, note, QStringLiteral("changed"));
    afterSync = nullptr;

    QVERIFY(appendedOnce);
    // the file synced was the new one, written whole
    QCOMPARE(syncedSize, qint64(updated.size()));
    QCOMPARE(result, EditResult::Changed);
    QCOMPARE(readBytes(path), original + appended);
    const QStringList leftovers = QDir(dir.path()).entryList({QStringLiteral("synced_NOTES.txt*")}, QDir::Files);
    QCOMPARE(leftovers, QStringList {QStringLiteral("synced_NOTES.txt")});
#endif
}

void TestNotesStore::twoWindowsLoseNothing_data()
{
    // what each of the two processes does, as writeAsOneWindow takes it
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("own");
    // flock() as Linux's NFS client has it
    QTest::addColumn<bool>("nfs");
    QTest::newRow("appends against edits and deletions") << "append"
                                                         << "edit delete" << false;
    QTest::newRow("appends against edits") << "append"
                                           << "edit" << false;
    QTest::newRow("edits and deletions on both sides") << "edit delete"
                                                       << "edit delete" << false;
    QTest::newRow("appends against edits and deletions, locks as on NFS") << "append"
                                                                          << "edit delete" << true;
}

// Two windows of this program, each in its own process, on one book: whatever either was told was saved,
// appended, edited or deleted, the file shows in the end.
void TestNotesStore::twoWindowsLoseNothing()
{
#ifndef Q_OS_LINUX
    QSKIP("the second window is a forked process");
#else
    QFETCH(QString, other);
    QFETCH(QString, own);
    QFETCH(bool, nfs);
    // the forked window keeps the same rule
    locksAsOnNfs = nfs;
    refusedLocks = 0;
    auto backToLocalLocks = qScopeGuard([] { locksAsOnNfs = false; });
    const QString path = dir.filePath(QStringLiteral("two_NOTES.txt"));
    QString text;
    QStringList ours, theirs;
    for (int i = 0; i < 60; ++i) {
        const QString original = QStringLiteral("original %1").arg(i);
        text += pageNoteRecord(i + 1, stamp, original);
        (i % 2 ? theirs : ours).append(original);
    }
    QVERIFY(writeBytes(path, text.toUtf8()));

    int report[2];
    QVERIFY(::pipe(report) == 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::close(report[0]);
        int done = 0;
        const QStringList left = writeAsOneWindow(path, QStringLiteral("other"), other, theirs, &done);
        const QByteArray said = (QString::number(done) + QLatin1Char('\n') + left.join(QLatin1Char('\n'))).toUtf8();
        const bool sent = ::write(report[1], said.constData(), said.size()) == said.size();
        ::_exit(sent ? 0 : 1);
    }
    ::close(report[1]);
    int ownDone = 0;
    const QStringList ownLeft = writeAsOneWindow(path, QStringLiteral("own"), own, ours, &ownDone);
    QByteArray said;
    char chunk[4096];
    for (ssize_t got; (got = ::read(report[0], chunk, sizeof chunk)) > 0;)
        said.append(chunk, got);
    ::close(report[0]);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    QStringList otherLeft = QString::fromUtf8(said).split(QLatin1Char('\n'));
    const int otherDone = otherLeft.takeFirst().toInt();
    // both had their turns, so the file was really shared
    QVERIFY(ownDone > 0);
    QVERIFY(otherDone > 0);
    // every writer here took its lock where an append can take one
    QCOMPARE(refusedLocks, 0);
    QString now;
    QVERIFY(readNotesText(path, &now));
    bool complete = false;
    QStringList found;
    for (const Note &note : parseNotes(now, &complete))
        found.append(note.text);
    QVERIFY(complete);
    QStringList expected = ownLeft + otherLeft;
    found.sort();
    expected.sort();
    QCOMPARE(found, expected);
#endif
}

void TestNotesStore::folderWithoutNewFiles_data()
{
    QTest::addColumn<bool>("remove");
    // the disk takes only part of the new text
    QTest::addColumn<bool>("diskFull");
    // what the sync fails with; 0 when it succeeds
    QTest::addColumn<int>("syncFails");
    QTest::addColumn<EditResult>("result");
    // the length of the second note's text, which decides how large the file is
    QTest::addColumn<int>("tailLength");
    // changed through a link to it that lies in a folder that takes new files
    QTest::addColumn<bool>("throughLink");
    QTest::newRow("deletion") << true << false << 0 << EditResult::Done << 20000 << false;
    QTest::newRow("edit") << false << false << 0 << EditResult::Done << 20000 << false;
    QTest::newRow("edit, disk full") << false << true << 0 << EditResult::WriteFailed << 20000 << false;
    // smaller than a write buffer, old file and new text alike
    QTest::newRow("edit of a small file, disk full") << false << true << 0 << EditResult::WriteFailed << 200 << false;
    QTest::newRow("edit, the disk fails") << false << false << EIO << EditResult::WriteFailed << 20000 << false;
    QTest::newRow("deletion, the disk fails") << true << false << EIO << EditResult::WriteFailed << 20000 << false;
    QTest::newRow("edit, file system that cannot sync")
        << false << false << EINVAL << EditResult::Done << 20000 << false;
    QTest::newRow("deletion through a link") << true << false << 0 << EditResult::Done << 20000 << true;
    QTest::newRow("edit through a link") << false << false << 0 << EditResult::Done << 20000 << true;
}

// A notes file that may be written, in a folder that takes no new file, so no new file can replace it.
void TestNotesStore::folderWithoutNewFiles()
{
    QFETCH(bool, remove);
    QFETCH(bool, diskFull);
    QFETCH(int, syncFails);
    QFETCH(EditResult, result);
    QFETCH(int, tailLength);
    QFETCH(bool, throughLink);
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("shut")));
    const QString folder = root.filePath(QStringLiteral("shut"));
    const QString path = root.filePath(QStringLiteral("shut/shut_NOTES.txt"));
    const QString tail(tailLength, QLatin1Char('w'));
    const int added = qMin(10000, tailLength * 5);
    const QString first = pageNoteRecord(1, stamp, QStringLiteral("short"));
    const QString second = pageNoteRecord(2, stamp, tail);
    const QByteArray old = (QStringLiteral("heading\n") + first + second).toUtf8();
    QVERIFY(writeBytes(path, old));
    const QList<Note> notes = parseNotesFile(path);
    QCOMPARE(notes.size(), 2);

    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
        | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    const QFile::Permissions shut = open & ~QFile::Permissions(QFile::WriteOwner);
    QVERIFY(QFile::setPermissions(root.path(), open));
    QVERIFY(QFile::setPermissions(path,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther
            | QFile::WriteOther));
    QVERIFY(QFile::setPermissions(folder, shut));
    // the link's own folder takes new files, the ordinary user's too
    const QString link = root.filePath(QStringLiteral("link_NOTES.txt"));
    if (throughLink) {
        QVERIFY(QFile::link(QStringLiteral("shut/shut_NOTES.txt"), link));
        QVERIFY(QFile::setPermissions(root.path(), open | QFile::WriteGroup | QFile::WriteOther));
    }

    EditResult got;
    bool asOrdinaryUser;
    {
        OrdinaryUser user;
        asOrdinaryUser = user.isActive();
        std::optional<WriteLimit> limit;
        if (diskFull) {
            limit.emplace(old.size() + 100);
            QVERIFY(limit->isActive());
        }
#ifdef Q_OS_LINUX
        syncError = syncFails;
#else
        if (syncFails)
            QSKIP("the sync fails through the C library's sync calls");
#endif
        const QString changed = throughLink ? link : path;
        got = remove ? removeRecord(changed, notes.at(0))
                     : replaceNoteText(changed, notes.at(0), QString(added, QLatin1Char('n')));
#ifdef Q_OS_LINUX
        syncError = 0;
#endif
    }
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QVERIFY(QFile::setPermissions(folder, open));
    if (!asOrdinaryUser)
        QSKIP("runs as root and cannot take an ordinary user's identity, so the folder's mode holds nothing back");

    QCOMPARE(got, result);
    QCOMPARE(entries, QStringList {QStringLiteral("shut_NOTES.txt")});
    if (throughLink)
        QCOMPARE(QFileInfo(link).symLinkTarget(), QFileInfo(path).absoluteFilePath());
    QByteArray expected = old;
    if (result == EditResult::Done)
        expected = (QStringLiteral("heading\n")
            + (remove ? QString() : pageNoteRecord(1, stamp, QString(added, QLatin1Char('n')))) + second)
                       .toUtf8();
    QCOMPARE(readBytes(path), expected);
}

void TestNotesStore::appendCreatesAndAppends()
{
    const QString path = dir.filePath(QStringLiteral("append_NOTES.txt"));
    QFile::remove(path);
    const QString first = pageNoteRecord(1, stamp, QStringLiteral("one"));
    const QString second = passageRecord(2, stamp, QRectF(1, 2, 3, 4), QStringLiteral("\u00e9t\u00e9 two"));
    QVERIFY(appendRecord(path, first));
    QVERIFY(appendRecord(path, second));
    QCOMPARE(readBytes(path), (first + second).toUtf8());
}

void TestNotesStore::appendToMissingFolderFails()
{
    const QString path = dir.filePath(QStringLiteral("no/such/folder/x_NOTES.txt"));
    QVERIFY(!appendRecord(path, pageNoteRecord(1, stamp, QStringLiteral("one"))));
    QVERIFY(!QFile::exists(path));
}

void TestNotesStore::failedAppendIsCutBack()
{
    const QString path = dir.filePath(QStringLiteral("cut_NOTES.txt"));
    const QByteArray old = pageNoteRecord(1, stamp, QStringLiteral("kept")).toUtf8();
    QVERIFY(writeBytes(path, old));
    bool appended;
    {
        // room for part of the record only, as on a disk that fills up during the write
        WriteLimit limit(old.size() + 10);
        QVERIFY(limit.isActive());
        appended = appendRecord(path, pageNoteRecord(2, stamp, QString(500, QLatin1Char('z'))));
    }
    QVERIFY(!appended);
    QCOMPARE(readBytes(path), old);
}

void TestNotesStore::failedAppendOfNewFileLeavesNoFile()
{
    const QString path = dir.filePath(QStringLiteral("fresh_NOTES.txt"));
    QFile::remove(path);
    bool appended;
    {
        WriteLimit limit(10);
        QVERIFY(limit.isActive());
        appended = appendRecord(path, pageNoteRecord(2, stamp, QString(500, QLatin1Char('z'))));
    }
    QVERIFY(!appended);
    QVERIFY(!QFile::exists(path));
}

void TestNotesStore::appendIsSavedOrTakenBack_data()
{
    QTest::addColumn<bool>("existing");
    // as NotesLayout takes it
    QTest::addColumn<QString>("through");
    // as Trouble takes it
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<bool>("appended");
    QTest::newRow("to a file, the disk fails") << true << ""
                                               << "disk fails" << false;
    QTest::newRow("new file, the disk fails") << false << ""
                                              << "disk fails" << false;
    QTest::newRow("file system that cannot sync") << true << ""
                                                  << "cannot sync" << true;
    QTest::newRow("new file") << false << ""
                              << "" << true;
    QTest::newRow("new file, its folder's sync fails") << false << ""
                                                       << "folder fails" << false;
    QTest::newRow("new file, a folder that cannot sync") << false << ""
                                                         << "folder cannot sync" << true;
    QTest::newRow("to a file locked by another program past the wait") << true << ""
                                                                       << "locked" << false;
    QTest::newRow("to a file locked for a second by another program") << true << ""
                                                                      << "locked briefly" << true;
    QTest::newRow("new file through a link") << false << "link"
                                             << "" << true;
    QTest::newRow("new file through a link, disk full") << false << "link"
                                                        << "disk full" << false;
    // a relative link is followed from the real folder that holds it, not from the path that reached it
    QTest::newRow("new file through a link in a linked folder") << false << "linked folder alone"
                                                                << "" << true;
    QTest::newRow("new file through a link in a linked folder, another file where its text names")
        << false << "linked folder"
        << "" << true;
    QTest::newRow("new file through a link in a linked folder, disk full") << false << "linked folder"
                                                                           << "disk full" << false;
}

// A record is saved once it is on the disk, and the name of a file it starts with it; one that is not goes
// again, and the file keeps its old bytes, or is not there.
void TestNotesStore::appendIsSavedOrTakenBack()
{
#ifndef Q_OS_LINUX
    QSKIP("the sync fails through the C library's sync calls");
#else
    QFETCH(bool, existing);
    QFETCH(QString, through);
    QFETCH(QString, trouble);
    QFETCH(bool, appended);
    QTemporaryDir root;
    NotesLayout layout;
    QVERIFY(layout.make(root.path(), through, QStringLiteral("unsynced_NOTES.txt")));
    const QString &file = layout.file;
    const QByteArray old = pageNoteRecord(1, stamp, QStringLiteral("kept")).toUtf8();
    if (existing)
        QVERIFY(writeBytes(file, old));
    const QByteArray record = pageNoteRecord(2, stamp, QStringLiteral("new")).toUtf8();
    const QByteArray saved = (existing ? old : QByteArray()) + record;
    bool namedWhenSynced = false;
    onFolderSync
        = [&](int fd) { namedWhenSynced = namedWhenSynced || (holdsPath(fd, file) && readBytes(file) == saved); };
    const auto noFolderSyncHook = qScopeGuard([] { onFolderSync = nullptr; });
    bool result;
    {
        Trouble met(trouble, file);
        if (!met.isReady(trouble))
            QSKIP("that trouble cannot be made here");
        result = appendRecord(layout.path, QString::fromUtf8(record));
    }
    QCOMPARE(result, appended);
    if (appended)
        QCOMPARE(readBytes(file), saved);
    else if (existing)
        QCOMPARE(readBytes(file), old);
    else
        QVERIFY(!QFile::exists(file));
    // a new file's name is in its folder, which goes to the disk with it
    if (appended && !existing)
        QVERIFY(namedWhenSynced);
    // the links are the reader's, whatever became of the append, and nothing else was written
    QCOMPARE(NotesLayout::entries(root.path()), layout.expected(root.path(), appended || existing));
    QVERIFY(layout.untouched());
#endif
}

void TestNotesStore::appendToFullDeviceFails()
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("this system has no /dev/full");
    const QString path = dir.filePath(QStringLiteral("full_NOTES.txt"));
    QFile::remove(path);
    QVERIFY(QFile::link(QStringLiteral("/dev/full"), path));
    QVERIFY(!appendRecord(path, pageNoteRecord(1, stamp, QStringLiteral("lost"))));
}

// The parser over a fixed set of damaged files: it must not crash, and every record it reports
// must lie within the text, in order, each beginning with its header.
void TestNotesStore::mangledInputs()
{
    const QByteArray valid
        = (QStringLiteral("intro\n") + passageRecord(1, stamp, QRectF(1.5, -2, 3, 4), QStringLiteral("p\n\ntext"))
            + commentRecord(22, stamp, QRectF(), QStringLiteral("c"), QStringLiteral("remark\n\nCOMMENT: again"))
            + pageNoteRecord(333, stamp, QStringLiteral("\u00fcber \U0001F600")))
              .toUtf8();

    QList<QByteArray> inputs;
    for (int cut = 0; cut <= valid.size(); ++cut)
        inputs.append(valid.left(cut));
    for (int at = 0; at < valid.size(); ++at) {
        inputs.append(QByteArray(valid).remove(at, 1));
        inputs.append(QByteArray(valid).insert(at, '\n'));
        inputs.append(QByteArray(valid).insert(at, '\r'));
        QByteArray flipped = valid;
        flipped[at] = char(flipped.at(at) ^ 0x80);
        inputs.append(flipped);
    }
    inputs.append(QByteArray("\xEF\xBB\xBF") + valid);
    inputs.append(valid + QByteArray("\xEF\xBB\xBF") + valid);
    inputs.append(QByteArray("\n\nPage 1 (").repeated(2000));
    inputs.append(QByteArray("\n\nPage 1 ()\n").repeated(2000));
    inputs.append(QByteArray("\n\n\n\n\n\n").repeated(500));
    inputs.append(QByteArray("\n\nPage ") + QByteArray(5000, '9') + " (t)\nx");
    inputs.append(QByteArray("\n\nPage 1 (t) [") + QByteArray(5000, '.') + ",-,-,-]\nx");
    inputs.append(QByteArray("\n\nPage 1 (t) [1,2,3,4\n\nPage 2 (t) [1,2,3,4]]\n"));
    inputs.append(QByteArray("\n\nPage 1 NOTE NOTE (t)\n\n\nPage 2 NOTE (t)\n"));
    inputs.append(QByteArray("\n\nPage 1 (a)b)c) [1,2,3,4]\n)\n"));
    inputs.append(QByteArray("\n\nPage 1 (t)\n\0\0\0\n\nPage 2 (t)\n", 30));
    inputs.append(QByteArray("\xC3\n\nPage 1 (\xF0\x9F)\n\xED\xA0\x80"));
    QRandomGenerator random(20240506);
    for (int i = 0; i < 200; ++i) {
        QByteArray noisy = valid;
        for (int k = 0; k < 8; ++k)
            noisy[random.bounded(int(noisy.size()))] = char(random.bounded(256));
        inputs.append(noisy);
    }

    for (const QByteArray &input : qAsConst(inputs)) {
        const QString text = decodeNotes(input);
        const QList<Note> notes = parseNotes(text);
        qint64 previousEnd = -1;
        for (const Note &note : notes) {
            QVERIFY2(note.start >= 0 && note.start < note.end && note.end <= text.size(), input.toPercentEncoding());
            QVERIFY2(previousEnd < 0 || note.start == previousEnd, input.toPercentEncoding());
            QVERIFY2(text.mid(note.start, 7) == QLatin1String("\n\nPage "), input.toPercentEncoding());
            QVERIFY(note.type >= NoteType::Passage && note.type <= NoteType::PageNote);
            previousEnd = note.end;
        }
        if (!notes.isEmpty())
            QCOMPARE(notes.last().end, qint64(text.size()));
    }
}

QTEST_GUILESS_MAIN(TestNotesStore)
#include "tst_notes_store.moc"
