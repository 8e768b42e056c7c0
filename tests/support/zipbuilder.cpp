/*
 * Builds zip archives in memory with every entry stored uncompressed, and assembles a one-chapter
 * EPUB from them. add only queues a UTF-8 name with its bytes; build then writes each local header
 * followed by its data, while collecting a matching central-directory record that points back at
 * that header's offset. After the last entry it appends the central directory and the end record
 * that locates it. Sizes and offsets are written as 32-bit fields and counts and name lengths as
 * 16-bit ones.
 */
#include "zipbuilder.h"

#include <QStringList>

namespace {

// The reflected CRC-32 that zip uses, computed a bit at a time: 0u - (crc & 1u) is all ones when
// the low bit is set and zero otherwise, so the polynomial is XORed in only on a set bit. It
// starts from all ones and is inverted at the end, so empty data gives 0.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (unsigned char byte : data) {
        crc ^= byte;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Zip fields are little-endian: 0x0102 goes out as the byte 0x02 and then 0x01; put32 writes the
// low half first in the same way.
void put16(QByteArray &out, quint16 v)
{
    out += char(v & 0xff);
    out += char(v >> 8);
}

void put32(QByteArray &out, quint32 v)
{
    put16(out, quint16(v & 0xffff));
    put16(out, quint16(v >> 16));
}

} // namespace

void ZipBuilder::add(const QString &name, const QByteArray &data)
{
    entries.append({name.toUtf8(), data});
}

QByteArray ZipBuilder::build() const
{
    QByteArray out;
    QByteArray central;
    for (const auto &[name, data] : entries) {
        // Where this entry's local header begins; its central-directory record stores this so a
        // reader can find the entry.
        const quint32 offset = quint32(out.size());
        const quint32 crc = crc32(data);
        put32(out, 0x04034b50);
        put16(out, 10); // version needed
        put16(out, 0); // flags
        put16(out, 0); // stored
        put16(out, 0); // time
        put16(out, 0x21); // date 1980-01-01
        // Compressed and uncompressed sizes follow the CRC and are equal, since the data is stored
        // as is.
        put32(out, crc);
        put32(out, quint32(data.size()));
        put32(out, quint32(data.size()));
        put16(out, quint16(name.size()));
        put16(out, 0);
        out += name;
        out += data;

        // The central-directory record repeats the local header's fields, adds "version made by"
        // 20 ahead of the needed version 10, and ends with the local header's offset.
        put32(central, 0x02014b50);
        put16(central, 20);
        put16(central, 10);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, quint32(data.size()));
        put32(central, quint32(data.size()));
        put16(central, quint16(name.size()));
        put16(central, 0); // extra
        put16(central, 0); // comment
        put16(central, 0); // disk
        put16(central, 0); // internal attributes
        put32(central, 0); // external attributes
        put32(central, offset);
        central += name;
    }
    // The central directory begins right after the last entry's data.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    // End record: disk numbers 0, the entry count on this disk and in total, the directory's size
    // and offset, and no archive comment.
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

QByteArray ZipBuilder::epub(const QStringList &paragraphs)
{
    ZipBuilder zip;
    // The mimetype entry goes first and stored, as the EPUB container format requires.
    zip.add(QStringLiteral("mimetype"), "application/epub+zip");
    // container.xml points readers at the package file, OEBPS/content.opf.
    zip.add(QStringLiteral("META-INF/container.xml"),
        "<?xml version=\"1.0\"?>\n<container version=\"1.0\" "
        "xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
        "<rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
        "</rootfiles></container>\n");
    // The package names the single chapter in both the manifest and the spine, so it is the only
    // item in reading order.
    zip.add(QStringLiteral("OEBPS/content.opf"),
        "<?xml version=\"1.0\"?>\n<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"2.0\" "
        "unique-identifier=\"id\"><metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
        "<dc:title>Fixture</dc:title><dc:identifier id=\"id\">fixture</dc:identifier></metadata>"
        "<manifest><item id=\"ch1\" href=\"ch1.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
        "<spine><itemref idref=\"ch1\"/></spine></package>\n");
    QByteArray body;
    // Each paragraph goes in as UTF-8 without escaping, so any markup inside it stays markup in
    // the chapter.
    for (const QString &p : paragraphs)
        body += "<p>" + p.toUtf8() + "</p>\n";
    zip.add(QStringLiteral("OEBPS/ch1.xhtml"),
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\">"
        "<head><title>Chapter</title></head><body>\n"
            + body + "</body></html>\n");
    return zip.build();
}
