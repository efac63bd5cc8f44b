/*
 * Converts, cuts, pads, searches and cleans text, and turns stored bytes into text. Most routines
 * return a new string and leave their argument alone; S_DeleteSubStr edits in place. The character
 * tests at the top work on fixed code ranges, so results do not depend on the locale. Field values
 * pass from S_FieldAsText to S_BlobAsText, which picks out UTF-16 by its second byte and leaves
 * the rest to S_AnsiBytesToString. The one state kept between calls is the counter in
 * S_TextToIdentifier.
 */
#include "AnsiCodePage.h"
#include "utils/kwStrUtils.h"

#include "Exception.h"
#include "db/Field.h"

#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QString CRLF = QStringLiteral("\r\n");

bool IsAZUpper(QChar c) { return c >= u'A' && c <= u'Z'; }
bool IsAZLower(QChar c) { return c >= u'a' && c <= u'z'; }
bool IsAZ(QChar c) { return IsAZUpper(c) || IsAZLower(c); }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
QChar UpperAZ(QChar c) { return IsAZLower(c) ? QChar(c.unicode() - 32) : c; }

// Returns -1 for a character that is no hex digit, which S_HexToBuffer turns into an exception.
int HexDigit(QChar c)
{
    if (IsDigit(c))
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    return -1;
}

// Letters that end a word in proper case: A-Z, a-z and a few accented Latin-1 letters.
bool IsProperCaseLetter(QChar c)
{
    // Without these, S_ProperCase would take an accented letter for a word break and make "MüLler"
    // of "müller".
    static constexpr char16_t Accented[] = {192, 196, 200, 201, 214, 220, 224, 228, 232, 233, 246, 252};
    return IsAZ(c) || std::find(std::begin(Accented), std::end(Accented), c.unicode()) != std::end(Accented);
}

// What a character contributes to an identifier; an empty text drops it.
QString IdentifierPart(QChar c, bool blankToUnderscore)
{
    if (IsAZ(c) || IsDigit(c) || c == u'_')
        return QString(c);
    if (c == u' ')
        return blankToUnderscore ? QStringLiteral("_") : QStringLiteral(" ");
    switch (c.unicode()) {
    case u'*': case u'/': case u'\\': return QStringLiteral("_");
    case 196: return QStringLiteral("Ae");
    case 214: return QStringLiteral("Oe");
    case 220: return QStringLiteral("Ue");
    case 223: return QStringLiteral("ss");
    case 228: return QStringLiteral("ae");
    case 246: return QStringLiteral("oe");
    case 252: return QStringLiteral("ue");
    case 224: case 225: case 226: case 227: return QStringLiteral("a");
    case 232: case 233: case 234: return QStringLiteral("e");
    case 236: case 237: case 238: return QStringLiteral("i");
    case 242: case 243: case 244: case 245: return QStringLiteral("o");
    case 249: case 250: case 251: return QStringLiteral("u");
    default: return {};
    }
}

// Bytes the code point takes in UTF-8. A lone surrogate falls in the three-byte range.
int Utf8Length(char32_t cp)
{
    if (cp < 0x80)
        return 1;
    if (cp < 0x800)
        return 2;
    return cp < 0x10000 ? 3 : 4;
}

} // namespace

QString S_UpperCaseAZ(const QString& AText)
{
    QString r = AText;
    for (QChar& c : r)
        c = UpperAZ(c);
    return r;
}

QString S_LowerCaseAZ(const QString& AText)
{
    QString r = AText;
    for (QChar& c : r)
        if (IsAZUpper(c))
            c = QChar(c.unicode() + 32);
    return r;
}

QString S_AnsiBytesToString(const QByteArray& ABytes)
{
    // A byte-order mark says what the text is, whatever the writer called it.
    if (ABytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(ABytes.mid(3));
    if (ABytes.startsWith("\xFF\xFE") || ABytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(ABytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return utf16.decode(ABytes.mid(2));
    }
    // Strict UTF-8 is tried before the fallback because accented single-byte text rarely forms
    // valid UTF-8 sequences, while plain ASCII reads the same either way. Stateless fits here
    // since the whole text arrives in one call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(ABytes);
    if (!utf8.hasError())
        return text;
    return StringFromAnsi(ABytes);
}

// Strips every character up to code 32 at both ends, so tabs and line breaks go too, but a
// no-break space stays. For a text of blanks only, first passes last and the length becomes 0.
QString S_Trim(const QString& AText)
{
    qsizetype first = 0;
    qsizetype last = AText.size() - 1;
    while (first <= last && AText[first].unicode() <= 32)
        ++first;
    while (last >= first && AText[last].unicode() <= 32)
        --last;
    return AText.mid(first, last - first + 1);
}

QString S_ReplaceAll(const QString& APattern, const QString& AText, const QString& AReplacement)
{
    // QString::replace with an empty pattern would insert the replacement between all characters.
    if (APattern.isEmpty() || AText.isEmpty())
        return AText;
    return QString(AText).replace(APattern, AReplacement, Qt::CaseSensitive);
}

QString S_ReplaceFirst(const QString& APattern, const QString& AText, const QString& AReplacement)
{
    // An empty pattern would be found at position 0 and put the replacement in front, so it counts
    // as not found.
    const qsizetype pos = APattern.isEmpty() ? -1 : AText.indexOf(APattern);
    if (pos < 0)
        return AText;
    return QString(AText).replace(pos, APattern.size(), AReplacement);
}

// Cuts at the first separator, as S_TextAfter does: "a=b=c" gives "a" here and "b=c" there. An
// empty separator counts as missing.
QString S_TextBefore(const QString& ASep, const QString& AText, bool AWholeIfMissing)
{
    const qsizetype pos = ASep.isEmpty() ? -1 : AText.indexOf(ASep);
    if (pos < 0)
        return AWholeIfMissing ? AText : QString();
    return AText.left(pos);
}

QString S_TextAfter(QChar ASep, const QString& AText, bool AWholeIfMissing)
{
    const qsizetype pos = AText.indexOf(ASep);
    if (pos < 0)
        return AWholeIfMissing ? AText : QString();
    return AText.mid(pos + 1);
}

QString S_PadRight(const QString& AText, int ALen)
{
    // Cuts a longer text to ALen, whereas the two routines below return it whole. A negative
    // length is taken as 0 and gives an empty text.
    return AText.leftJustified(std::max(ALen, 0), u' ', true);
}

QString S_PadLeftChar(const QString& AText, int ALen, QChar ACh) { return AText.rightJustified(ALen, ACh); }

QString S_PadRightChar(const QString& AText, int ALen, QChar ACh) { return AText.leftJustified(ALen, ACh); }

QString S_ReplaceLineBreaks(const QString& AText, const QString& AReplacement)
{
    // The pair must go first; otherwise one CR LF would yield two replacements.
    QString r = S_ReplaceAll(CRLF, AText, AReplacement);
    r = S_ReplaceAll(QStringLiteral("\r"), r, AReplacement);
    return S_ReplaceAll(QStringLiteral("\n"), r, AReplacement);
}

QString S_RemoveBlanks(const QString& AText) { return QString(AText).remove(u' '); }

// Removes the first occurrence only.
void S_DeleteSubStr(QString& AText, const QString& ASubStr)
{
    const qsizetype pos = ASubStr.isEmpty() ? -1 : AText.indexOf(ASubStr);
    if (pos >= 0)
        AText.remove(pos, ASubStr.size());
}

int S_LastPos(const QString& ASubStr, const QString& AText)
{
    if (ASubStr.isEmpty())
        return 0;
    // lastIndexOf counts from 0 and gives -1 for no match, so adding 1 yields a 1-based position,
    // or 0 when absent: "bc" in "abcabc" gives 5.
    return static_cast<int>(AText.lastIndexOf(ASubStr)) + 1;
}

QString S_ProperCase(const QString& AText)
{
    QString r = S_LowerCaseAZ(AText);
    // A letter is raised at the start and after anything that is not a letter, digits and
    // apostrophes included: "o'neil 3rd" becomes "O'Neil 3Rd".
    for (qsizetype i = 0; i < r.size(); ++i)
        if (i == 0 || !IsProperCaseLetter(r[i - 1]))
            r[i] = UpperAZ(r[i]);
    return r;
}

// The wildcard has meaning only as the first or last character: "ab*" tests the start, "*ab" the
// end, "*ab*" any place, and "*" alone matches everything. With one in the middle, as in "a*b",
// the pattern is compared literally. An empty pattern matches nothing, not even an empty text.
bool S_MatchesWildcard(const QString& APattern, const QString& AText, QChar AWildChar, bool ACaseSensitive)
{
    if (APattern.isEmpty())
        return false;
    QString rest = ACaseSensitive ? APattern : S_UpperCaseAZ(APattern);
    const QString text = ACaseSensitive ? AText : S_UpperCaseAZ(AText);
    const bool leading = rest.startsWith(AWildChar);
    if (leading)
        rest.remove(0, 1);
    // The first wildcard left must also be the last character, so "a*b*" does not count as
    // trailing and is compared whole.
    const bool trailing = rest.isEmpty() || rest.indexOf(AWildChar) == rest.size() - 1;
    if (trailing)
        rest.chop(1);
    if (leading && trailing)
        return rest.isEmpty() || text.contains(rest);
    if (trailing)
        return text.startsWith(rest);
    if (leading)
        return text.endsWith(rest);
    return text == rest;
}

QString S_BufferToHex(const QByteArray& ABytes, bool AWithBlanks)
{
    const QByteArray hex = AWithBlanks ? ABytes.toHex(' ') : ABytes.toHex();
    return QString::fromLatin1(hex).toUpper();
}

QByteArray S_HexToBuffer(const QString& AHex, bool AWithBlanks)
{
    if (AHex.isEmpty())
        return {};
    const qsizetype step = AWithBlanks ? 3 : 2;
    // The last pair has no blank after it, so one is added to the count: "0A FF" has 5 characters,
    // 6 / 3 gives 2 bytes. Characters between pairs are skipped unread.
    const qsizetype len = AWithBlanks ? AHex.size() + 1 : AHex.size();
    if (len % step != 0)
        throw Exception(QStringLiteral("wrong hex buffer to convert"));
    QByteArray bytes(len / step, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int hi = HexDigit(AHex[i * step]);
        const int lo = HexDigit(AHex[i * step + 1]);
        if (hi < 0 || lo < 0)
            throw Exception(QStringLiteral("wrong hex buffer to convert"));
        bytes[i] = static_cast<char>(hi * 16 + lo);
    }
    return bytes;
}

void S_SaveStringsAsUTF16File(const QString& AFileName, const QStringList& AStrings)
{
    // The encoder writes no byte-order mark by default, so it is put in by hand.
    QByteArray data("\xFF\xFE", 2);
    QStringEncoder utf16(QStringEncoder::Utf16LE);
    for (const QString& line : AStrings)
        data += utf16.encode(line + CRLF);
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot write file %1: %2").arg(AFileName, file.errorString()));
}

// Keeps as many whole characters as fit: "a€b" with a limit of 4 gives "a€" (1 + 3 bytes). A limit
// of 0 or less means no limit.
QString S_TruncateToUTF8Length(const QString& AText, int AMaxBytes)
{
    if (AMaxBytes <= 0)
        return AText;
    int bytes = 0;
    qsizetype i = 0;
    while (i < AText.size()) {
        const bool pair = AText[i].isHighSurrogate() && i + 1 < AText.size() && AText[i + 1].isLowSurrogate();
        const char32_t cp = pair ? QChar::surrogateToUcs4(AText[i], AText[i + 1]) : AText[i].unicode();
        bytes += Utf8Length(cp);
        if (bytes > AMaxBytes)
            break;
        i += pair ? 2 : 1;
    }
    return AText.left(i);
}

QString S_TruncateToLength(const QString& AText, int AMaxChars)
{
    if (AMaxChars < 0 || AText.size() <= AMaxChars)
        return AText;
    qsizetype n = AMaxChars;
    // AText[n] exists because the text is longer than AMaxChars here. Unlike the UTF-8 routine, a
    // limit of 0 gives an empty text; only a negative one means no limit.
    if (n > 0 && AText[n - 1].isHighSurrogate() && AText[n].isLowSurrogate())
        --n;
    return AText.left(n);
}

// With blanks turned to underscores, "Größe (m²)" becomes "Groesse_m": umlauts and ß are spelled
// out, brackets and ² dropped.
QString S_TextToIdentifier(const QString& AText, bool ABlankToUnderscore)
{
    static int Counter = 0; // process-wide, so generated names stay distinct
    QString r;
    for (QChar c : AText)
        r += IdentifierPart(c, ABlankToUnderscore);
    // One pass turns four underscores into two, so it repeats until no pair is left. That is why a
    // single chop is enough at the end.
    while (r.contains(QStringLiteral("__")))
        r.replace(QStringLiteral("__"), QStringLiteral("_"));
    while (r.startsWith(u'_'))
        r.remove(0, 1);
    if (r.endsWith(u'_'))
        r.chop(1);
    if (r.isEmpty())
        r = QStringLiteral("X_") + QString::number(++Counter);
    return r;
}

// Blanks vanish and each other unsuitable character becomes its own underscore: "Q1/2 a.txt" gives
// "Q1_2a.txt".
QString S_TextToFileName(const QString& AText)
{
    QString r;
    for (QChar c : AText)
        if (c != u' ')
            r += (IsAZ(c) || IsDigit(c) || c == u'.') ? c : QChar(u'_');
    return r;
}

QStringList S_SplitLines(const QString& AText)
{
    // CR LF stands first among the alternatives so that the pair counts as one break.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = AText.split(breaks);
    // split returns at least one element, so last() is valid even for an empty text. Only one
    // empty element goes: "a\n\n" gives "a" and an empty line.
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QString S_JoinLinesCrLf(const QStringList& ALines)
{
    QString text;
    for (const QString& line : ALines)
        text += line + CRLF;
    return text;
}

QString S_TrimLineBreaks(const QString& AText)
{
    const QString threeBreaks = CRLF + CRLF + CRLF;
    const QString twoBreaks = CRLF + CRLF;
    const QString breakBlank = CRLF + u' ';
    QString r = AText;
    QString before;
    // Each pass can expose new work, such as a blank behind a removed break, so passes repeat
    // until nothing changes. Every change shortens the text, so the loop ends. Between lines at
    // most one empty line remains.
    do {
        before = r;
        for (const QString& lead : {CRLF, QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral(" ")})
            if (r.startsWith(lead))
                r.remove(0, lead.size());
        r = S_ReplaceAll(threeBreaks, r, twoBreaks);
        r = S_ReplaceAll(breakBlank, r, CRLF);
        if (r.endsWith(CRLF))
            r.chop(CRLF.size());
    } while (r != before);
    return r;
}

QString S_IntToStrZeroPadded(int AValue, int AWidth)
{
    // Widened to 64 bits so that negating the smallest int cannot overflow. The minus sign counts
    // towards the width: -5 at width 3 gives "-05".
    const qint64 v = AValue;
    if (v < 0)
        return u'-' + QString::number(-v).rightJustified(AWidth - 1, u'0');
    return QString::number(v).rightJustified(AWidth, u'0');
}

QString S_BlobAsText(const QByteArray& ABytes)
{
    // UTF-16LE text that opens with a byte-order mark has a non-zero second byte and is recognised
    // in S_AnsiBytesToString instead. An odd last byte is dropped, as it is half a unit.
    if (ABytes.size() > 1 && ABytes[1] == '\0') {
        QStringDecoder utf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return utf16.decode(ABytes.left(ABytes.size() / 2 * 2));
    }
    return S_AnsiBytesToString(ABytes);
}

QString S_FieldAsText(const QVariant& AValue, TFieldType AType)
{
    if (IsBlobFieldType(AType) && AValue.typeId() == QMetaType::QByteArray)
        return S_BlobAsText(AValue.toByteArray());
    return AValue.toString();
}

QString S_FieldAsText(const db::Field& AField)
{
    const QVariant value = AField.Value();
    // Both tests are needed: a large-object field whose value is not a byte array falls through to
    // the field's own text conversion.
    if (IsBlobFieldType(AField.DataType()) && value.typeId() == QMetaType::QByteArray)
        return S_BlobAsText(value.toByteArray());
    return AField.AsString();
}
