/*
 * Turns the text of an RTF document into plain text in one pass from left to right. The loop in
 * Run handles braces, raw line ends and plain characters itself and hands each backslash to
 * ControlSymbol, which deals with symbols and hex bytes and passes control words on to Word. They
 * share one output text, and hex bytes wait in a buffer of their own until FlushBytes decodes
 * them, so code that appends to the output has to flush first. What a group sets is kept on a
 * stack and ends with its closing brace, while the code page and the pending fallback count hold
 * across groups.
 */
#include "RtfPlainText.h"

#include "AnsiCodePage.h"

#include <QByteArray>
#include <QStringDecoder>
#include <vector>

namespace {

// Bounds the stack: the 200th nested group still gets its own entry, the 201st and deeper ones are
// only counted in FOver.
constexpr int MaxDepth = 200;

// Destinations whose content is no body text.
bool IsSkippedDestination(QStringView AWord)
{
    static const char* const words[] = {
        "fonttbl",       "colortbl",
        "stylesheet",    "info",
        "pict",          "header",
        "footer",        "headerl",
        "headerr",       "headerf",
        "footerl",       "footerr",
        "footerf",       "fldinst",
        "object",        "objdata",
        "themedata",     "colorschememapping",
        "latentstyles",  "datastore",
        "listtable",     "listoverridetable",
        "rsidtbl",       "generator",
        "xmlnstbl",      "filetbl",
        "revtbl",        "pgdsctbl",
        "nonshppict",    "bkmkstart",
        "bkmkend",       "footnote",
        "annotation",    "atnid",
        "atnauthor",     "mmathPr",
        "wgrffmtfilter", "passwordhash",
    };
    for (const char* w : words)
        if (AWord == QLatin1String(w))
            return true;
    return false;
}

// What a group inherits: an opening brace copies the parent's state, and the closing brace drops
// the copy with whatever the group changed.
struct State
{
    // Nothing sets this back within a group, and nested groups copy it, so a skipped destination
    // stays out of the text at whatever depth.
    bool Skip = false;
    int UnicodeSkip = 1;
};

// Good for one Run, since the output and counters are not reset. It keeps a reference to the
// input, which must outlive it.
class Converter
{
public:
    explicit Converter(const QString& AText) : FText(AText) {}

    QString Run()
    {
        // The first entry stands for the text outside all groups. It is not popped, because a pop
        // needs depth above 0, so stack.back() is valid even with surplus closing braces.
        std::vector<State> stack{State{}};
        int depth = 0;
        const qsizetype n = FText.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = FText.at(i);
            if (c == u'{') {
                FlushBytes();
                // "{\*\word" is an optional destination this reader does not know: skipped.
                const bool optional = FText.mid(i + 1, 2) == QLatin1String("\\*");
                if (depth < MaxDepth) {
                    stack.push_back(stack.back());
                    ++depth;
                    if (optional)
                        stack.back().Skip = true;
                } else {
                    // Deeper groups share the state of the deepest one kept; only where skipping began is
                    // remembered, so that their ends close exactly the groups they opened.
                    if (FOver == 0)
                        FOverSaved = stack.back();
                    // With 200 groups kept, two more opening braces bring FOver to 2; their ends
                    // bring it back to 0, and only the next end pops the stack.
                    ++FOver;
                    if (optional)
                        StartSkip(stack.back());
                }
                ++i;
                continue;
            }
            if (c == u'}') {
                FlushBytes();
                if (FOver > 0) {
                    // Has to be compared before FOver is lowered, while FOver is still the number
                    // of the group that is closing.
                    if (FSkipFrom == FOver)
                        FSkipFrom = 0;
                    if (--FOver == 0)
                        stack.back() = FOverSaved;
                } else if (depth > 0) {
                    stack.pop_back();
                    --depth;
                }
                ++i;
                continue;
            }
            if (c == u'\\') {
                i = ControlSymbol(i, stack.back());
                continue;
            }
            // Raw line ends are layout of the RTF source. They neither flush the bytes nor use up
            // a fallback character, so a multi-byte character may be split over two lines.
            if (c == u'\r' || c == u'\n') {
                ++i;
                continue;
            }
            if (FPendingSkip > 0) {
                --FPendingSkip;
                ++i;
                continue;
            }
            FlushBytes();
            if (!Skipping(stack.back()))
                FOut += c;
            ++i;
        }
        FlushBytes();
        return FOut;
    }

private:
    // Reads the control word or symbol at APos; answers the position after it.
    qsizetype ControlSymbol(qsizetype APos, State& AState)
    {
        const qsizetype n = FText.size();
        qsizetype i = APos + 1;
        if (i >= n)
            return i;
        const QChar c = FText.at(i);
        if (!c.isLetter()) {
            ++i;
            if (c == u'\'') {
                const bool ok = i + 1 < n;
                const int hiHex = ok ? HexDigit(FText.at(i)) : -1;
                const int lo = ok ? HexDigit(FText.at(i + 1)) : -1;
                if (hiHex >= 0 && lo >= 0) {
                    i += 2;
                    if (FPendingSkip > 0)
                        --FPendingSkip;
                    else if (!Skipping(AState))
                        FBytes += static_cast<char>(hiHex * 16 + lo);
                }
                return i;
            }
            FlushBytes();
            if (FPendingSkip > 0) {
                --FPendingSkip;
                return i;
            }
            if (Skipping(AState))
                return i;
            switch (c.unicode()) {
            case u'\\':
            case u'{':
            case u'}':
                FOut += c;
                break;
            case u'~':
                FOut += QChar(0xA0);
                break;
            case u'_':
                FOut += QChar(0x2011);
                break;
            // A backslash before a raw line end is a paragraph break. Of a CR LF pair the CR is
            // used here and Run drops the LF, so one break comes out.
            case u'\r':
            case u'\n':
                FOut += QStringLiteral("\r\n");
                break;
            case u'-':
            default:
                break;
            }
            return i;
        }
        const qsizetype wordStart = i;
        // A backslash before a non-ASCII letter gives an empty word, and the letter itself is then
        // read as text.
        while (i < n && FText.at(i).isLetter() && FText.at(i).unicode() < 128)
            ++i;
        const QStringView word = QStringView(FText).mid(wordStart, i - wordStart);
        bool hasParam = false;
        int param = 0;
        {
            qsizetype j = i;
            bool neg = false;
            if (j < n && FText.at(j) == u'-') {
                neg = true;
                ++j;
            }
            const qsizetype digits = j;
            // Takes ten digits at most; a number too large for int becomes 0. A minus sign without
            // digits is not consumed and stays text.
            while (j < n && FText.at(j).isDigit() && j - digits < 10)
                ++j;
            if (j > digits) {
                hasParam = true;
                param = QStringView(FText).mid(digits, j - digits).toInt();
                if (neg)
                    param = -param;
                i = j;
            }
        }
        // One space ends the control word and belongs to it; a second space is text.
        if (i < n && FText.at(i) == u' ')
            ++i;
        Word(word, hasParam, param, AState);
        return i;
    }

    static int HexDigit(QChar AChar)
    {
        const char16_t u = AChar.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        if (u >= u'a' && u <= u'f')
            return u - u'a' + 10;
        if (u >= u'A' && u <= u'F')
            return u - u'A' + 10;
        return -1;
    }

    void Word(QStringView AWord, bool AHasParam, int AParam, State& AState)
    {
        if (AWord == u"u" && AHasParam) {
            FlushBytes();
            // The parameter is a signed 16-bit number: -3913 + 65536 = 61623, which is U+F0B7. A
            // character beyond 16 bits comes as two such words, whose halves join in the UTF-16
            // output.
            if (!Skipping(AState))
                FOut += QChar(static_cast<char16_t>(AParam < 0 ? AParam + 65536 : AParam));
            FPendingSkip = AState.UnicodeSkip;
            return;
        }
        // Another control word ends the fallback, even when fewer characters than announced were
        // dropped.
        FPendingSkip = 0;
        if (AWord == u"uc") {
            AState.UnicodeSkip = AHasParam && AParam >= 0 && AParam < 10 ? AParam : 1;
            return;
        }
        if (AWord == u"ansicpg" && AHasParam) {
            // Windows-1252 is the program's own ANSI code page; others need a decoder Qt knows.
            const QByteArray name = "windows-" + QByteArray::number(AParam);
            FCodePage = AParam == 1252 || !QStringDecoder(name.constData()).isValid() ? QByteArray() : name;
            return;
        }
        if (IsSkippedDestination(AWord)) {
            StartSkip(AState);
            return;
        }
        if (Skipping(AState))
            return;
        FlushBytes();
        if (AWord == u"par" || AWord == u"line" || AWord == u"sect" || AWord == u"page")
            FOut += QStringLiteral("\r\n");
        else if (AWord == u"tab")
            FOut += u'\t';
        else if (AWord == u"emdash")
            FOut += QChar(0x2014);
        else if (AWord == u"endash")
            FOut += QChar(0x2013);
        else if (AWord == u"bullet")
            FOut += QChar(0x2022);
        else if (AWord == u"lquote")
            FOut += QChar(0x2018);
        else if (AWord == u"rquote")
            FOut += QChar(0x2019);
        else if (AWord == u"ldblquote")
            FOut += QChar(0x201C);
        else if (AWord == u"rdblquote")
            FOut += QChar(0x201D);
    }

    // Bytes from "\'hh" are decoded together, so a multi-byte code page keeps its characters whole.
    void FlushBytes()
    {
        if (FBytes.isEmpty())
            return;
        QStringDecoder d(FCodePage.constData());
        FOut += FCodePage.isEmpty() || !d.isValid() ? StringFromAnsi(FBytes) : QString(d.decode(FBytes));
        FBytes.clear();
    }

    bool Skipping(const State& AState) const { return AState.Skip || FSkipFrom > 0; }
    // Among the groups beyond MaxDepth the state is shared, so Skip is not set there. The number
    // of the outermost skipping group is kept instead, and Run clears it when that group closes.
    void StartSkip(State& AState)
    {
        if (FOver == 0)
            AState.Skip = true;
        else if (FSkipFrom == 0 && !AState.Skip)
            FSkipFrom = FOver;
    }

    const QString& FText;
    QString FOut;
    // Groups open beyond MaxDepth, the state of the deepest kept group before them, and the one of those groups
    // (counted from 1) in which skipping began (0: none).
    int FOver = 0;
    State FOverSaved;
    int FSkipFrom = 0;
    QByteArray FBytes;
    QByteArray FCodePage; // empty: the ANSI code page
    int FPendingSkip = 0;
};

} // namespace

QString RTFToPlainText(const QString& ARtf)
{
    return Converter(ARtf).Run();
}
