#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Writes a zip archive of stored (uncompressed) entries, enough for EPUB and CBZ fixtures.
class ZipBuilder
{
public:
    void add(const QString &name, const QByteArray &data);
    QByteArray build() const;

    // A one-chapter EPUB whose chapter holds the given paragraphs.
    static QByteArray epub(const QStringList &paragraphs);

private:
    QList<QPair<QByteArray, QByteArray>> entries;
};
