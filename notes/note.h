#pragma once

#include <QMetaType>
#include <QRectF>
#include <QString>

namespace NoteType {
enum : int {
    Passage = 0,
    Comment = 1,
    PageNote = 2,
};
}

// One record of a book's notes file, with its range in the decoded text.
struct Note
{
    int type = NoteType::Passage;
    // 1-based, as written in the file
    int page = -1;
    // the page number as written, without leading zeros, when it is too large for `page` (which is then 0)
    QString pageText;
    QString timestamp;
    QString text;
    QString comment;
    // page points; null when the record has none
    QRectF rect;
    // UTF-16 offsets into the decoded text, carriage returns dropped
    qint64 start = -1;
    qint64 end = -1;
};
Q_DECLARE_METATYPE(Note)
