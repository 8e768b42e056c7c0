/*
 * Writes notes files of 1,000 and 10,000 records with NotesStore's own record writers and times
 * parseNotesFile on each. The large file's time, set against the small one's, must stay within 12,
 * so that parsing grows about in line with the number of records.
 */
#include "bench.h"

#include "notesstore.h"

#include <QFile>
#include <QTemporaryDir>

// A notes file of the given number of records, the three kinds in turn, as the program writes them.
static QString notesFile(const QTemporaryDir &dir, int records)
{
    // One stamp for every record, so that the files differ only in their count of records and
    // their passages.
    const QString stamp = QStringLiteral("2024-05-06T07:08:09");
    QString text;
    for (int i = 0; i < records; ++i) {
        const QString passage = QStringLiteral("Record %1: the quick brown fox jumps over the lazy dog,\n"
                                               "and a second line of the selected passage.")
                                    .arg(i);
        // The kinds cycle passage, comment and page note. The page number stays in 1 to 500:
        // record 4 is a comment on page 5, and record 502 a page note on page 3.
        if (i % 3 == 0)
            text += NotesStore::passageRecord(i % 500 + 1, stamp, QRectF(72.5, 100 + i % 600, 240.25, 28), passage);
        else if (i % 3 == 1)
            text += NotesStore::commentRecord(
                i % 500 + 1, stamp, QRectF(72.5, 100, 240.25, 28), passage, QStringLiteral("A remark on it."));
        else
            text += NotesStore::pageNoteRecord(i % 500 + 1, stamp, QStringLiteral("A note for the page."));
    }
    const QString path = dir.filePath(QStringLiteral("bench%1_NOTES.txt").arg(records));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(text.toUtf8());
    return path;
}

static Bench notes("notes", [] {
    QTemporaryDir dir;
    const QString small = notesFile(dir, 1000);
    // Both files live in the temporary folder, which is removed when this lambda returns.
    const QString large = notesFile(dir, 10000);
    int count = 0;
    const double smallMs = benchMilliseconds([&] { count += NotesStore::parseNotesFile(small).size(); });
    const double largeMs = benchMilliseconds([&] { count += NotesStore::parseNotesFile(large).size(); });
    // the same records ten times over may take at most twelve times as long
    benchRow(QStringLiteral("parseNotesFile, 10,000 against 1,000 records"), largeMs, smallMs, 12);
    // Each lambda runs five times, the default number of repeats, and each pair of runs parses
    // 1,000 + 10,000 records. So 55,000 means every record came back as one entry.
    if (count != 5 * 11000)
        benchNote(QStringLiteral("parseNotesFile record count"), QStringLiteral("WRONG: %1").arg(count));
});
