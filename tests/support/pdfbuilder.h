#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// Writes small PDF files from source text, so that each test builds the fixture it needs.
class PdfBuilder
{
public:
    struct OutlineItem
    {
        QString title;
        bool hasTitle = true;
        // 0-based target page, or -1 for none
        int page = -1;
        // an external link such as a web address, used when page is -1
        QString uri;
        QList<OutlineItem> children;
    };

    // A page whose lines of Helvetica text start at (72, height - 72), one line every 1.5 × fontSize.
    void addTextPage(const QStringList &lines, double width = 612, double height = 792, double fontSize = 12);
    // A page that holds a raw content stream drawn with font /F1 (Helvetica) available.
    void addContentPage(const QByteArray &content, double width = 612, double height = 792);
    // A page whose content stream can also use /F3, a Type3 font with one glyph, "A": 2.5 units wide,
    // reaching from 1 unit below the baseline to 5 above it, with an identity font matrix, so that
    // MuPDF's character boxes come out in exact binary numbers.
    void addBoxFontPage(const QByteArray &content, double width = 612, double height = 792);
    // A page that holds nothing but a small image.
    void addImagePage(double width = 612, double height = 792);
    // A page entry that MuPDF cannot load at all: a page-tree node that lists itself as its kid.
    void addUnloadablePage();
    void setOutline(const QList<OutlineItem> &items);
    // Makes font /F2 (Helvetica, like /F1) available on every page, with a ToUnicode map that
    // gives each listed one-byte code the code point beside it; unlisted codes stay unmapped.
    void setF2ToUnicode(const QMap<char, char32_t> &map);
    // Adds one code to /F2's map, standing for all the letters given, as a ligature's code stands
    // for "ff" or "fi"; it makes /F2 available as setF2ToUnicode does.
    void mapF2Code(char code, const QString &letters);
    // Encrypts every stream with the standard security handler, revision 2 (RC4 with a 40-bit key), under
    // the given passwords; an empty user password opens the file without asking. Strings stay as written,
    // so an encrypted file should have no outline.
    void setEncryption(const QByteArray &userPassword, const QByteArray &ownerPassword);

    int pageCount() const { return pages.size(); }
    QByteArray build() const;
    bool write(const QString &path) const;

    // A PDF string literal with ( ) and \ escaped; text is taken as Latin-1.
    static QByteArray pdfString(const QString &text);
    // A PDF text string: the literal above when text fits Latin-1, else UTF-16BE with its byte order mark.
    static QByteArray pdfTextString(const QString &text);
    // A text matrix operator ("a b c d e f Tm") that slants the letters by shear (the tangent of their lean)
    // and then turns them by the angle in degrees, counter-clockwise, with the origin at (x, y).
    static QByteArray textMatrix(double degrees, double shear, double x, double y);

private:
    struct Page
    {
        QByteArray content;
        double width = 612;
        double height = 792;
        bool unloadable = false;
        bool boxFont = false;
    };
    QList<Page> pages;
    QList<OutlineItem> outline;
    QMap<char, QString> f2ToUnicode;
    bool encrypted = false;
    QByteArray userPassword;
    QByteArray ownerPassword;
};
