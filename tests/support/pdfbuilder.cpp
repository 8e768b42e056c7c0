/*
 * Builds a PDF in memory for the tests and the end-to-end scripts. The add methods queue Page
 * records (content stream, size, box-font and unloadable flags), while setOutline, the F2 mapping
 * calls and setEncryption set options for the whole document. build() hands these to Writer:
 * numbers are reserved first and bodies filled in later, so any object can refer to one written
 * after it. finish() then lays out the objects, the xref table and the trailer, encrypting stream
 * bytes when a password was set. write() stores the result.
 */
#include "pdfbuilder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtMath>

#include <cmath>
#include <utility>

void PdfBuilder::addTextPage(const QStringList &lines, double width, double height, double fontSize)
{
    QByteArray content;
    // The first line sits 72 points below the top edge and each next one 1.5 font sizes lower;
    // makepdf's 792-high pages at size 24 put lines at 720, 684, 648.
    double y = height - 72;
    for (const QString &line : lines) {
        // Each line is its own BT/ET block, so Td starts from the origin and 72 and y are absolute
        // positions; text goes through pdfString and is therefore Latin-1 only.
        content += "BT /F1 " + QByteArray::number(fontSize) + " Tf 72 " + QByteArray::number(y) + " Td "
            + pdfString(line) + " Tj ET\n";
        y -= fontSize * 1.5;
    }
    addContentPage(content, width, height);
}

void PdfBuilder::addContentPage(const QByteArray &content, double width, double height)
{
    Page page;
    page.content = content;
    page.width = width;
    page.height = height;
    pages.append(page);
}

void PdfBuilder::addBoxFontPage(const QByteArray &content, double width, double height)
{
    addContentPage(content, width, height);
    // Only a flag here: build() makes one Type3 font for all flagged pages and lists it as /F3 on
    // just those pages.
    pages.last().boxFont = true;
}

void PdfBuilder::addImagePage(double width, double height)
{
    // a 2 × 2 inline RGB image in hex, scaled up to 200 × 200 points
    addContentPage("q 200 0 0 200 100 300 cm\nBI /W 2 /H 2 /CS /RGB /BPC 8 /F /AHx ID\n"
                   "ff000000ff000000ffffff00>\nEI Q\n",
        width, height);
}

void PdfBuilder::addUnloadablePage()
{
    Page page;
    // No content and no size: build() writes this entry as a page-tree node instead of a page.
    page.unloadable = true;
    pages.append(page);
}

void PdfBuilder::setOutline(const QList<OutlineItem> &items)
{
    outline = items;
}

void PdfBuilder::setF2ToUnicode(const QMap<char, char32_t> &map)
{
    // Replaces the whole F2 mapping, one code point per code; one above U+FFFF becomes two UTF-16
    // units, and build() writes both.
    f2ToUnicode.clear();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const char32_t codePoint = it.value();
        f2ToUnicode.insert(it.key(), QString::fromUcs4(&codePoint, 1));
    }
}

void PdfBuilder::mapF2Code(char code, const QString &letters)
{
    // Adds or overwrites one code and may map it to several letters; call it after setF2ToUnicode,
    // which clears the map.
    f2ToUnicode.insert(code, letters);
}

void PdfBuilder::setEncryption(const QByteArray &user, const QByteArray &owner)
{
    encrypted = true;
    userPassword = user;
    ownerPassword = owner;
}

QByteArray PdfBuilder::pdfString(const QString &text)
{
    QByteArray out = "(";
    // toLatin1 turns characters outside Latin-1 into '?'; only parentheses and backslash are
    // escaped, and every other byte, newlines included, goes in raw.
    for (char c : text.toLatin1()) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + ")";
}

QByteArray PdfBuilder::pdfTextString(const QString &text)
{
    // The literal form is used when every UTF-16 unit is below 0x100, otherwise UTF-16BE hex
    // behind the FEFF mark: "Ω" (U+03A9) becomes <FEFF03A9>.
    bool latin1 = true;
    for (QChar c : text)
        latin1 = latin1 && c.unicode() < 0x100;
    if (latin1)
        return pdfString(text);
    QByteArray out = "<FEFF";
    for (QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + ">";
}

QByteArray PdfBuilder::textMatrix(double degrees, double shear, double x, double y)
{
    const double radians = qDegreesToRadians(degrees);
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    // six decimals make the quarter turns exact
    QByteArray out;
    // Entries a b c d e f: (c, s) is the rotated x axis, and the third and fourth entries are the
    // rotated y axis (-s, c) plus shear times (c, s). At 90° with no shear this prints 0.000000
    // 1.000000 -1.000000 0.000000 x y Tm.
    for (double value : {c, s, c * shear - s, s * shear + c, x, y})
        out += QByteArray::number(value, 'f', 6) + ' ';
    return out + "Tm";
}

namespace {

// One call both encrypts and decrypts, and the output is as long as the input; the key must not be
// empty, since its bytes cycle by i % key.size().
QByteArray rc4(const QByteArray &key, const QByteArray &data)
{
    unsigned char state[256];
    for (int i = 0; i < 256; ++i)
        state[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + state[i] + static_cast<unsigned char>(key.at(i % key.size()))) & 0xff;
        std::swap(state[i], state[j]);
    }
    QByteArray out = data;
    for (qsizetype n = 0, i = 0, j = 0; n < out.size(); ++n) {
        i = (i + 1) & 0xff;
        j = (j + state[i]) & 0xff;
        std::swap(state[i], state[j]);
        out[n] = static_cast<char>(out.at(n) ^ state[(state[i] + state[j]) & 0xff]);
    }
    return out;
}

QByteArray md5(const QByteArray &data)
{
    // Gives the 16 raw digest bytes, not hex.
    return QCryptographicHash::hash(data, QCryptographicHash::Md5);
}

// The standard security handler of revision 2: the O and U entries and the file key, from the passwords.
struct StandardSecurity
{
    QByteArray owner;
    QByteArray user;
    QByteArray key;
    QByteArray id;
    // Written as /P and also hashed into the file key as four little-endian bytes: -4 is
    // 0xFFFFFFFC, so FC FF FF FF.
    static constexpr int permissions = -4;

    static QByteArray padded(const QByteArray &password)
    {
        static const QByteArray padding
            = QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
        // Every password becomes exactly 32 bytes: a longer one is cut and a shorter one is filled
        // from the fixed padding, so an empty password yields the padding alone.
        return (password + padding).left(32);
    }

    StandardSecurity(const QByteArray &userPassword, const QByteArray &ownerPassword)
    {
        // A fixed input, so the same passwords give the same file bytes on every build.
        id = md5("tindrel test file");
        // The O entry: an empty owner password falls back to the user password, and the first 5
        // bytes of its hash key RC4 over the padded user password.
        owner = rc4(md5(padded(ownerPassword.isEmpty() ? userPassword : ownerPassword)).left(5), padded(userPassword));
        QByteArray p(4, 0);
        for (int i = 0; i < 4; ++i)
            p[i] = static_cast<char>((static_cast<quint32>(permissions) >> (8 * i)) & 0xff);
        // The 40-bit file key depends on the padded user password, O, P and the ID, in that order;
        // /Length 40 in finish() matches its 5 bytes.
        key = md5(padded(userPassword) + owner + p + id).left(5);
        // U is the padding encrypted under the file key, so a reader that derives the same key
        // from a user password can check it against U.
        user = rc4(key, padded(QByteArray()));
    }

    // the key of one object: the file key, then the object number in three bytes and generation 0 in two
    QByteArray objectKey(int number) const
    {
        // Three little-endian bytes of the object number, then two zero bytes for generation 0;
        // the result keeps 10 of the 16 digest bytes.
        QByteArray salt(5, 0);
        for (int i = 0; i < 3; ++i)
            salt[i] = static_cast<char>((number >> (8 * i)) & 0xff);
        return md5(key + salt).left(key.size() + 5);
    }
};

struct Writer
{
    // Reserving before setting lets a body name an object that is filled in later; a reserved
    // object never set is written with an empty body.
    QList<QByteArray> objects; // object n is objects[n - 1]

    int reserve()
    {
        objects.append(QByteArray());
        return objects.size();
    }
    void set(int n, const QByteArray &body) { objects[n - 1] = body; }

    static QByteArray ref(int n) { return QByteArray::number(n) + " 0 R"; }

    // Streams are encrypted when security is given; RC4 keeps their lengths.
    QByteArray finish(int root, const StandardSecurity *security = nullptr)
    {
        int encrypt = 0;
        if (security) {
            // Reserved last, so the encryption dictionary gets the highest number; it has no
            // stream marker and is not itself encrypted.
            encrypt = reserve();
            set(encrypt,
                "<< /Filter /Standard /V 1 /R 2 /Length 40 /O <" + security->owner.toHex() + "> /U <"
                    + security->user.toHex() + "> /P " + QByteArray::number(StandardSecurity::permissions) + " >>");
        }
        QByteArray out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
        QList<qsizetype> offsets;
        for (int i = 0; i < objects.size(); ++i) {
            // The offset is taken before the "n 0 obj" line, since the xref entry must point
            // there.
            offsets.append(out.size());
            QByteArray body = objects.at(i);
            const qsizetype start = body.indexOf(">>\nstream\n");
            const qsizetype end = body.lastIndexOf("\nendstream");
            if (security && start >= 0 && end > start) {
                // Ten bytes skip ">>\nstream\n"; only the bytes up to "\nendstream" change, and as
                // RC4 keeps lengths the /Length already written stays right.
                const qsizetype from = start + 10;
                body.replace(from, end - from, rc4(security->objectKey(i + 1), body.mid(from, end - from)));
            }
            out += QByteArray::number(i + 1) + " 0 obj\n" + body + "\nendobj\n";
        }
        const qsizetype xref = out.size();
        // The subsection starts at object 0, the free-list head, so it holds objects.size() + 1
        // entries, as /Size does.
        out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
        for (qsizetype offset : offsets)
            out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
        out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root " + ref(root);
        if (security)
            out += " /Encrypt " + ref(encrypt) + " /ID [<" + security->id.toHex() + "> <" + security->id.toHex() + ">]";
        out += " >>\n";
        out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return out;
    }
};

// Writes the items of one outline level and returns the first and last object numbers.
QPair<int, int> writeOutline(
    Writer &w, const QList<PdfBuilder::OutlineItem> &items, int parent, const QList<int> &pageObjects)
{
    QList<int> numbers;
    // All siblings are reserved before any is written so /Next can name a later one; children are
    // reserved inside the recursion, after them.
    for (int i = 0; i < items.size(); ++i)
        numbers.append(w.reserve());
    for (int i = 0; i < items.size(); ++i) {
        const PdfBuilder::OutlineItem &item = items.at(i);
        QByteArray body = "<< /Parent " + Writer::ref(parent);
        if (item.hasTitle)
            body += " /Title " + PdfBuilder::pdfTextString(item.title);
        if (i > 0)
            body += " /Prev " + Writer::ref(numbers.at(i - 1));
        if (i + 1 < items.size())
            body += " /Next " + Writer::ref(numbers.at(i + 1));
        // A page index in range gives a /Dest; otherwise a non-empty uri gives a URI action, and
        // an item with neither gets no target.
        if (item.page >= 0 && item.page < pageObjects.size())
            body += " /Dest [" + Writer::ref(pageObjects.at(item.page)) + " /XYZ 0 0 0]";
        else if (!item.uri.isEmpty())
            body += " /A << /S /URI /URI " + PdfBuilder::pdfString(item.uri) + " >>";
        if (!item.children.isEmpty()) {
            const QPair<int, int> range = writeOutline(w, item.children, numbers.at(i), pageObjects);
            // /Count is the number of immediate children only, positive, so the level shows open.
            body += " /First " + Writer::ref(range.first) + " /Last " + Writer::ref(range.second) + " /Count "
                + QByteArray::number(item.children.size());
        }
        w.set(numbers.at(i), body + " >>");
    }
    // For an empty list value() gives 0 for both ends; every caller here passes a non-empty list.
    return {numbers.value(0), numbers.value(numbers.size() - 1)};
}

} // namespace

QByteArray PdfBuilder::build() const
{
    Writer w;
    // Reserved first, so the catalog is object 1, the page-tree root 2 and the F1 font 3.
    const int catalog = w.reserve();
    const int pagesRoot = w.reserve();
    const int font = w.reserve();
    w.set(font, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");

    QByteArray fonts = "/F1 " + Writer::ref(font);
    // F2 draws the same Helvetica glyphs as F1, but its ToUnicode map gives the letters that text
    // extraction reports for each code.
    if (!f2ToUnicode.isEmpty()) {
        QByteArray chars;
        for (auto it = f2ToUnicode.cbegin(); it != f2ToUnicode.cend(); ++it) {
            QByteArray utf16;
            for (QChar unit : it.value())
                utf16 += QByteArray::number(unit.unicode(), 16).rightJustified(4, '0');
            // One line per code, for example 'a' mapped to "Ω" gives "<61> <03A9>".
            chars += "<" + QByteArray::number(static_cast<uchar>(it.key()), 16).rightJustified(2, '0') + "> <"
                + utf16.toUpper() + ">\n";
        }
        const QByteArray cmap = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                                "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                                "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                                "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
            + QByteArray::number(f2ToUnicode.size()) + " beginbfchar\n" + chars
            + "endbfchar\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend";
        const int toUnicode = w.reserve();
        w.set(toUnicode, "<< /Length " + QByteArray::number(cmap.size()) + " >>\nstream\n" + cmap + "\nendstream");
        const int font2 = w.reserve();
        w.set(font2,
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /ToUnicode "
                + Writer::ref(toUnicode) + " >>");
        fonts += " /F2 " + Writer::ref(font2);
    }
    int boxFont = 0;
    for (const Page &page : pages) {
        // boxFont stays 0 until the first flagged page, so the Type3 font and its glyph are made
        // at most once.
        if (!page.boxFont || boxFont)
            continue;
        boxFont = w.reserve();
        const int glyph = w.reserve();
        // d1 sets width 2.5 and the box from (0, -1) to (2.5, 5); the rectangle then fills that
        // whole box, and only code 65 ('A') draws it.
        const QByteArray proc = "2.5 0 0 -1 2.5 5 d1 0 -1 2.5 6 re f";
        w.set(glyph, "<< /Length " + QByteArray::number(proc.size()) + " >>\nstream\n" + proc + "\nendstream");
        w.set(boxFont,
            "<< /Type /Font /Subtype /Type3 /FontBBox [0 -1 2.5 5] /FontMatrix [1 0 0 1 0 0] /CharProcs << /A "
                + Writer::ref(glyph)
                + " >> /Encoding << /Type /Encoding /Differences [65 /A] >> /FirstChar 65 /LastChar 65 /Widths [2.5]"
                  " /Resources << >> >>");
    }

    QList<int> pageObjects;
    for (const Page &page : pages) {
        const int pageObject = w.reserve();
        pageObjects.append(pageObject);
        if (page.unloadable) {
            // A node of type Pages whose only kid is itself, so following its kids never reaches a
            // page; it still takes a slot in pageObjects and in /Count, keeping outline page
            // indexes aligned.
            w.set(pageObject,
                "<< /Type /Pages /Parent " + Writer::ref(pagesRoot) + " /Kids [" + Writer::ref(pageObject)
                    + "] /Count 1 >>");
            continue;
        }
        const int contents = w.reserve();
        w.set(contents,
            "<< /Length " + QByteArray::number(page.content.size()) + " >>\nstream\n" + page.content + "\nendstream");
        w.set(pageObject,
            "<< /Type /Page /Parent " + Writer::ref(pagesRoot) + " /MediaBox [0 0 " + QByteArray::number(page.width)
                + " " + QByteArray::number(page.height) + "] /Resources << /Font << " + fonts
                + (page.boxFont ? " /F3 " + Writer::ref(boxFont) : QByteArray()) + " >> >> /Contents "
                + Writer::ref(contents) + " >>");
    }

    QByteArray kids;
    for (int n : pageObjects)
        kids += Writer::ref(n) + " ";
    // Set only after every page object has its number; /Count includes unloadable entries.
    w.set(
        pagesRoot, "<< /Type /Pages /Kids [" + kids.trimmed() + "] /Count " + QByteArray::number(pages.size()) + " >>");

    QByteArray catalogBody = "<< /Type /Catalog /Pages " + Writer::ref(pagesRoot);
    if (!outline.isEmpty()) {
        const int outlines = w.reserve();
        const QPair<int, int> range = writeOutline(w, outline, outlines, pageObjects);
        w.set(outlines,
            "<< /Type /Outlines /First " + Writer::ref(range.first) + " /Last " + Writer::ref(range.second) + " /Count "
                + QByteArray::number(outline.size()) + " >>");
        catalogBody += " /Outlines " + Writer::ref(outlines);
    }
    w.set(catalog, catalogBody + " >>");
    if (!encrypted)
        return w.finish(catalog);
    // Built only here, so each build with the same passwords yields identical bytes.
    const StandardSecurity security(userPassword, ownerPassword);
    return w.finish(catalog, &security);
}

bool PdfBuilder::write(const QString &path) const
{
    QFile file(path);
    // The file is truncated before build runs; false comes from a failed open or a short write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = build();
    return file.write(data) == data.size();
}
