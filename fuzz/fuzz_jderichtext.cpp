// RTFToPlainText: the long texts of a JD Edwards dictionary are RTF from outside; any text must convert
// without raising, crashing, deep recursion or unbounded memory, and never grow beyond its input by more
// than the characters its control words stand for.
//
// Input: the first byte chooses how the rest is read, as the dictionary stores texts: odd as UTF-16 (a blob
// whose second byte is zero), even as Latin-1 bytes.
#include "FuzzSupport.h"
#include "jde/RtfPlainText.h"

void talvex::fuzz::WriteSeeds(const QString& ADir)
{
    const QByteArray latin1 = QByteArray(1, '\0');
    const QByteArray seeds[] = {
        latin1 +
            QByteArray(
                "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red0\\green0\\blue0;}"
                "{\\*\\generator Riched20;}\\viewkind4\\uc1\\pard\\f0\\fs20 A number.\\par Use it.\\par}"),
        latin1 + QByteArray(
                     "{\\rtf1\\uc2 \\u8364??uro \\'e9t\\'e9 \\tab\\bullet {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt "
                     "link}}\\line}"),
        latin1 + QByteArray("{\\rtf1 {\\pict\\wmetafile8 0a0b} {{{{{{deep}}}}}} \\{ \\} \\\\ \\~\\_\\-}"),
    };
    int n = 0;
    for (const QByteArray& s : seeds)
        SaveFile(QStringLiteral("%1/seed%2").arg(ADir).arg(++n), s);
    // The same text as UTF-16, as the dictionary's blob column holds it.
    const QString utf16 = QString::fromLatin1(seeds[0].mid(1));
    SaveFile(QStringLiteral("%1/seed%2").arg(ADir).arg(++n),
             QByteArray(1, '\1') + QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest = talvex::fuzz::Bytes(data + 1, size - 1);
    const QString text = (data[0] & 1)
                             ? QString::fromUtf16(reinterpret_cast<const char16_t*>(rest.constData()), rest.size() / 2)
                             : QString::fromLatin1(rest);
    const QString plain = RTFToPlainText(text);
    // Every input character yields at most two output characters (a break is CR LF).
    if (plain.size() > 2 * text.size() + 2)
        std::abort();
    return 0;
}
