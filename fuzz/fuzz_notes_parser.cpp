// Feeds arbitrary bytes to the notes-file parser as if they were a notes file on disk.
#include "notesstore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = NotesStore::decodeNotes(bytes);
    const QList<Note> notes = NotesStore::parseNotes(text);

    // every record lies inside the text, records follow one another without gaps, and each one
    // starts where a header starts; anything else would let an edit or a deletion cut the wrong text
    qint64 previousEnd = -1;
    for (const Note &note : notes) {
        if (note.start < 0 || note.start >= note.end || note.end > text.size())
            std::abort();
        if (previousEnd >= 0 && note.start != previousEnd)
            std::abort();
        if (text.mid(note.start, 7) != QLatin1String("\n\nPage "))
            std::abort();
        if (note.type < NoteType::Passage || note.type > NoteType::PageNote)
            std::abort();
        previousEnd = note.end;
    }
    if (!notes.isEmpty() && notes.last().end != text.size())
        std::abort();
    return 0;
}
