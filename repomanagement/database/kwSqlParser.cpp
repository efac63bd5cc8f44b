/*
 * Cuts a script, held as a list of lines, into statements. Open or InitFromSQLString loads the
 * lines and applies the directives of the first comment; each GetNextSQLStmt call then has
 * ReadOneStmt gather lines until one ends with the delimiter. Comments are cut out on the way, and
 * directives found in them change the delimiter, error mode or skip flag, or splice another
 * script's lines in behind the current one. Position, comment state and string state are members,
 * so a parser works on one script at a time.
 */
#include "kwSqlParser.h"

#include "utils/kwStrUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace {

using CM = TSQLParserErrorCurrenModeKW;

const QString ClassPrefix = QStringLiteral("TSQLFileParserKW: ");

bool IsBlank(const QString& s)
{
    return S_Trim(s).isEmpty();
}

QString TrimLeft(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).unicode() <= 0x20)
        ++i;
    return s.mid(i);
}

bool StartsComment(const QString& s)
{
    const QString t = TrimLeft(s);
    return t.startsWith(QLatin1String("--")) || t.startsWith(QLatin1String("/*"));
}

// The first AMarker of AMasked from AFrom that is no query hint ("/*+" or "--+" with more text after).
qsizetype CommentStart(const QString& AMasked, QLatin1String AMarker, qsizetype AFrom)
{
    const qsizetype at = AMasked.indexOf(AMarker, AFrom);
    if (at < 0)
        return -1;
    if (at + 2 < AMasked.size() && AMasked.at(at + 2) == u'+' && at + 3 < AMasked.size())
        return -1;
    return at;
}

qsizetype CommentEnd(const QString& AMasked, qsizetype AFrom)
{
    qsizetype at = AMasked.indexOf(QLatin1String("*/"), AFrom);
    if (at < 0)
        at = AMasked.indexOf(QLatin1String("*)"), AFrom);
    return at;
}

} // namespace

QStringList S_ReadSQLScriptLines(const QString& AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ESQLFileParserError(ClassPrefix + QStringLiteral("Cannot open file ") + AFileName + QStringLiteral(": ") +
                                  f.errorString());
    const QByteArray bytes = f.readAll();
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        text = QString::fromUtf8(bytes.mid(3));
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        text = dec(bytes.mid(2));
    } else {
        text = S_AnsiBytesToString(bytes);
    }
    return S_SplitLines(text);
}

void TSQLFileParserKW::CheckClosed() const
{
    if (FIsOpen)
        throw ESQLFileParserError(ClassPrefix + QStringLiteral("File has to be closed for this action!"));
}

void TSQLFileParserKW::CheckOpen() const
{
    if (!FIsOpen)
        throw ESQLFileParserError(ClassPrefix + QStringLiteral("File has to be open for this action!"));
}

// The name also supplies the directory in which INCLUDE files are looked up, so it must stay fixed
// while lines are loaded.
void TSQLFileParserKW::SetSQLFileName(const QString& AValue)
{
    CheckClosed();
    FSQLFileName = AValue;
}

// The value lasts through Open and Close, which do not reset it, until a directive replaces it.
void TSQLFileParserKW::SetSQLDelimiter(const QString& AValue)
{
    CheckClosed();
    FSQLDelimiter = AValue;
}

void TSQLFileParserKW::Open()
{
    // Closing first makes a reopened parser start at the top again, and leaves it closed, not
    // holding the former script's lines, when the file is missing or cannot be read.
    Close();
    if (!QFileInfo(FSQLFileName).isFile())
        throw ESQLFileParserError(ClassPrefix + QStringLiteral("File ") + FSQLFileName +
                                  QStringLiteral(" does not exist!"));
    Load(S_ReadSQLScriptLines(FSQLFileName));
}

void TSQLFileParserKW::InitFromSQLString(const QStringList& ASQLStrings)
{
    Close();
    Load(ASQLStrings);
}

void TSQLFileParserKW::Load(const QStringList& ALines)
{
    FLines = ALines;
    // FDepth runs parallel to FLines, one entry for each line; lines loaded here have depth 0.
    // Whatever inserts lines must insert as many depths at the same index.
    FDepth.assign(static_cast<size_t>(FLines.size()), 0);
    FIsOpen = true;
    FEOF = false;
    FPosition = 0;
    // Header directives: "-- {$DEFINE ...}" or "/* {$DEFINE ...} */" in the script's first comment.
    for (const QString& raw : HeaderLines()) {
        const QString line = S_Trim(raw);
        QString text;
        if (const qsizetype b = line.indexOf(QLatin1String("/*")); b >= 0) {
            text = S_Trim(line.mid(b + 2));
            if (const qsizetype e = text.indexOf(QLatin1String("*/")); e >= 0)
                text = text.left(e);
            text = S_Trim(text);
        } else if (const qsizetype d = line.indexOf(QLatin1String("--")); d >= 0) {
            text = S_Trim(line.mid(d + 2));
        }
        // In the header only text wholly enclosed in braces counts: "-- {$DEFINE
        // SQLERROR_ALLOW_ON}" is passed on as "$DEFINE SQLERROR_ALLOW_ON".
        if (text.size() >= 2 && text.startsWith(u'{') && text.endsWith(u'}')) {
            bool included = false;
            ApplyDirectives(text.mid(1, text.size() - 2), -1, included);
        }
    }
}

void TSQLFileParserKW::Close()
{
    FLines.clear();
    FDepth.clear();
    FIsOpen = false;
    FEOF = true;
    FPosition = 0;
    FStartLineNr = 0;
}

// Passes over blank and other lines up to the first one that starts with a comment marker, then
// takes lines as long as each starts with a marker itself. A line inside a block comment that has
// none ends the run.
QStringList TSQLFileParserKW::HeaderLines() const
{
    QStringList out;
    qsizetype i = 0;
    while (i < FLines.size() && (IsBlank(FLines.at(i)) || !StartsComment(FLines.at(i))))
        ++i;
    for (; i < FLines.size() && !IsBlank(FLines.at(i)) && StartsComment(FLines.at(i)); ++i)
        out << FLines.at(i);
    return out;
}

// Appends to ATargetStrings without clearing it.
void TSQLFileParserKW::GetFirstComment(QStringList& ATargetStrings) const
{
    CheckOpen();
    ATargetStrings << HeaderLines();
}

// Reports a mode set for one statement just like the lasting one. It has to be asked before the
// next GetNextSQLStmt call, which puts the one-statement modes back.
TSQLParserErrorModeKW TSQLFileParserKW::SQLErrorMode() const
{
    switch (FCurMode) {
    case CM::sqlErrCM_Allow_On:
    case CM::sqlErrCM_Allow_Next:
        return TSQLParserErrorModeKW::sqlErrMode_Allowed_On;
    case CM::sqlErrCM_Allow_On_WithW:
    case CM::sqlErrCM_Allow_Next_WithW:
        return TSQLParserErrorModeKW::sqlErrMode_Allowed_OnWithWarning;
    default:
        return TSQLParserErrorModeKW::sqlErrMode_Allowed_Off;
    }
}

// Looks only at the end of the text, so "SELECT 1; SELECT 2;" on one line is a single statement.
// Case is ignored because a delimiter read from a directive may have been upper-cased: "go"
// matches "GO". With an empty delimiter each line that has text is a statement.
bool TSQLFileParserKW::EndsWithDelimiter(const QString& AText) const
{
    if (FSQLDelimiter.isEmpty())
        return true;
    return S_Trim(AText).endsWith(FSQLDelimiter, Qt::CaseInsensitive);
}

// Returns the line upper-cased, with the contents of string literals blanked so that comment
// markers inside them are not found. Characters must keep their positions, since the caller cuts
// the original line by them. FInString carries an open literal over to the next line. A doubled
// apostrophe, as in 'it''s', needs no special case: it closes the literal and opens it again.
QString TSQLFileParserKW::Masked(const QString& ALine, bool ACommentLine)
{
    QString up = S_UpperCaseAZ(ALine);
    // An apostrophe in a comment line such as "-- don't" must not open a literal. Within an open
    // literal the line is masked even if it starts with "--", which is then plain text.
    if (ACommentLine && !FInString)
        return up;
    for (qsizetype i = 0; i < ALine.size(); ++i) {
        if (ALine.at(i) == u'\'') {
            if (!FInString) {
                FInString = true;
                up[i] = u' ';
            } else {
                FInString = false;
            }
        } else if (FInString) {
            up[i] = u' ';
        }
    }
    return up;
}

void TSQLFileParserKW::GetNextSQLStmt(QStringList& ATargetStrings)
{
    CheckOpen();
    for (;;) {
        // A one-statement mode is undone only here, not after the read, so the caller can still
        // query it while running that statement.
        if (FCurMode == CM::sqlErrCM_Allow_Next || FCurMode == CM::sqlErrCM_Allow_Next_WithW)
            FCurMode = FSavedMode;
        ReadOneStmt(ATargetStrings);
        // The flag is raised by a directive met during the read, so the statement just gathered is
        // the one dropped. At the end of the script ReadOneStmt leaves the flag cleared, which
        // ends the loop.
        if (!FSkipNextCommand)
            return;
        ATargetStrings.clear();
    }
}

// Reads from FPosition to the line that ends with the delimiter. An empty ATarget does not mean
// the end: a line holding only the delimiter gives an empty list with FEOF false. Conversely, a
// last statement without delimiter is delivered with FEOF true, so its text must be used before
// Eof is acted on.
void TSQLFileParserKW::ReadOneStmt(QStringList& ATarget)
{
    CheckOpen();
    ATarget.clear();
    FEOF = true;
    FSkipNextCommand = false;
    qsizetype i = FPosition;
    while (i < FLines.size() && IsBlank(FLines.at(i)))
        ++i;
    if (i >= FLines.size()) {
        FPosition = FLines.size();
        return;
    }
    const qsizetype first = i;
    qsizetype startLine = first;
    FInComment = false;
    FInString = false;
    bool ended = false;
    for (; i < FLines.size() && !ended; ++i) {
        // A copy is needed, because an INCLUDE on this line inserts into FLines while the text is
        // still in use.
        const QString line = FLines.at(i);
        const bool wasInComment = FInComment;
        const bool commentLine = wasInComment || StartsComment(line);
        const QString masked = Masked(line, commentLine);
        // Walk the line's comments from left to right: the text outside them is what the statement keeps.
        QString kept;
        bool opened = false;
        bool closed = false;
        qsizetype pos = 0;
        while (pos < masked.size()) {
            if (FInComment) {
                const qsizetype end = CommentEnd(masked, pos);
                if (end < 0)
                    break;
                FInComment = false;
                closed = true;
                pos = end + 2;
                continue;
            }
            // Whichever marker comes first decides, so a "/*" inside a "--" comment opens no block.
            const qsizetype block = CommentStart(masked, QLatin1String("/*"), pos);
            const qsizetype dash = CommentStart(masked, QLatin1String("--"), pos);
            if (dash >= 0 && (block < 0 || dash < block)) {
                kept += line.mid(pos, dash - pos);
                opened = true;
                break;
            }
            if (block < 0) {
                kept += line.mid(pos);
                break;
            }
            kept += line.mid(pos, block - pos);
            FInComment = true;
            opened = true;
            pos = block + 2;
        }
        bool included = false;
        const QString upper = S_UpperCaseAZ(line);
        // Directives are looked for only on lines touched by a comment. A line wholly inside a
        // block adds nothing else, one with a marker adds the text outside its comments, and a
        // plain line is taken over unchanged.
        if (wasInComment && !opened && !closed) {
            ApplyDirectives(upper, i, included);
        } else if (opened || closed) {
            ApplyDirectives(upper, i, included);
            if (!IsBlank(kept)) {
                ATarget << kept;
                if (EndsWithDelimiter(kept))
                    ended = true;
            }
        } else if (!IsBlank(line)) {
            ATarget << line;
            if (EndsWithDelimiter(line) || EndsWithDelimiter(masked))
                ended = true;
        }
        if (included && ATarget.isEmpty())
            startLine = i + 1;
    }
    if (!ATarget.isEmpty() && EndsWithDelimiter(ATarget.back())) {
        QString last = S_Trim(ATarget.back());
        last.chop(FSQLDelimiter.size());
        // A delimiter on a line of its own ("GO") leaves nothing of that line.
        if (IsBlank(last))
            ATarget.removeLast();
        else
            ATarget.back() = last;
    }
    if (!ended && FInString)
        throw ESQLFileParserError(ClassPrefix + QStringLiteral("Unterminated string literal in the statement that "
                                                               "starts at line %1!")
                                                    .arg(startLine + 1));
    // The loop has already stepped past the delimiter's line, and included lines lie behind their
    // directive, so no line is read twice.
    FPosition = i;
    if (ended)
        FEOF = false;
    FStartLineNr = static_cast<int>(startLine + 1);
}

// Applies at most one directive per text: the first keyword in table order that occurs after
// "$DEFINE". Its value is everything behind the keyword, so "$DEFINE DELIMITER GO" sets "GO".
void TSQLFileParserKW::ApplyDirectives(const QString& AText, qsizetype ALineIndex, bool& AIncluded)
{
    const qsizetype def = S_UpperCaseAZ(AText).indexOf(QLatin1String("$DEFINE"));
    if (def < 0)
        return;
    const QString rest = S_Trim(AText.mid(def + 7));
    const QString upper = S_UpperCaseAZ(rest);
    // The order matters twice. The switch below goes by index, and a longer keyword must precede
    // the one it contains, or SQLERROR_ALLOW_ON would match first in
    // SQLERROR_ALLOW_ON_WITH_WARNING.
    static const char* const keywords[] = {
        "DELIMITER",           "SQL_SERVER_CONTROLSTRING", "SQLERROR_ALLOW_ON_WITH_WARNING",
        "SQLERROR_ALLOW_ON",   "SQLERROR_ALLOW_OFF",       "SQLERROR_ALLOW_NEXT_WITH_WARNING",
        "SQLERROR_ALLOW_NEXT", "SKIP_NEXT_COMMAND",        "INCLUDE"};
    for (int k = 0; k < 9; ++k) {
        const QLatin1String kw(keywords[k]);
        const qsizetype at = upper.indexOf(kw);
        if (at < 0)
            continue;
        const QString value = S_Trim(rest.mid(at + kw.size()));
        switch (k) {
        case 0:
            FSQLDelimiter = value;
            break;
        case 1:
            FSQLServerControlString = value;
            break;
        case 2:
            FCurMode = CM::sqlErrCM_Allow_On_WithW;
            break;
        case 3:
            FCurMode = CM::sqlErrCM_Allow_On;
            break;
        case 4:
            FCurMode = CM::sqlErrCM_Allow_Off;
            break;
        case 5:
            FSavedMode = FCurMode;
            FCurMode = CM::sqlErrCM_Allow_Next_WithW;
            break;
        case 6:
            FSavedMode = FCurMode;
            FCurMode = CM::sqlErrCM_Allow_Next;
            break;
        case 7:
            FSkipNextCommand = true;
            break;
        default:
            // The header is read before any statement: its INCLUDE takes effect when the first statement
            // reads the same line.
            if (ALineIndex >= 0) {
                Include(value, ALineIndex);
                AIncluded = true;
            }
            break;
        }
        return;
    }
}

// Tries the name as given first, then below the main script's directory. Nested includes use that
// same directory, not the one of the script that includes them.
QString TSQLFileParserKW::ResolveIncludeFile(const QString& AValue) const
{
    QString name = AValue;
    name.replace(u'\\', u'/');
    // A comment that closes on the directive's line leaves its end marker in the value.
    if (name.endsWith(QLatin1String("*/")))
        name = S_Trim(name.chopped(2));
    if (name.isEmpty())
        throw ESQLFileParserError(ClassPrefix + QStringLiteral("INCLUDE without a file name!"));
    auto existing = [](const QString& path) -> QString {
        const QFileInfo fi(path);
        if (fi.isFile())
            return fi.filePath();
        // Directive values inside statements are upper-cased: find the file without regard to case.
        const QDir dir = fi.dir();
        // Only the file name is compared this way, not the directories before it.
        if (dir.exists()) {
            for (const QString& entry : dir.entryList(QDir::Files))
                if (entry.compare(fi.fileName(), Qt::CaseInsensitive) == 0)
                    return dir.filePath(entry);
        }
        return {};
    };
    if (QString found = existing(name); !found.isEmpty())
        return found;
    QString rel = name;
    if (rel.startsWith(u'/'))
        rel.remove(0, 1);
    // With the main script "C:\db\create.sql", the value "\T1.SQL" becomes "C:/db/T1.SQL".
    const QString main = QString(FSQLFileName).replace(u'\\', u'/');
    const qsizetype slash = main.lastIndexOf(u'/');
    if (slash < 0)
        throw ESQLFileParserError(ClassPrefix + QStringLiteral("INCLUDE file ") + AValue +
                                  QStringLiteral(" does not exist!"));
    const QString path = main.left(slash) + u'/' + rel;
    if (QString found = existing(path); !found.isEmpty())
        return found;
    throw ESQLFileParserError(ClassPrefix + QStringLiteral("INCLUDE file ") + path +
                              QStringLiteral(" does not exist!"));
}

// Inserts the file's lines right behind the directive, so the running read continues with them,
// even in mid-statement. Delimiter and error mode set there stay in force afterwards.
void TSQLFileParserKW::Include(const QString& AValue, qsizetype ALineIndex)
{
    // Depth comes from the line holding the directive: main script lines are 0, their includes 1,
    // and lines at depth 16 can include nothing further.
    const int depth = FDepth.at(static_cast<size_t>(ALineIndex)) + 1;
    if (depth > MaxIncludeDepth)
        throw ESQLFileParserError(ClassPrefix +
                                  QStringLiteral("INCLUDE nested deeper than %1 levels (a script that "
                                                 "includes itself?): ")
                                      .arg(MaxIncludeDepth) +
                                  AValue);
    QStringList lines = S_ReadSQLScriptLines(ResolveIncludeFile(AValue));
    lines << QString();
    const qsizetype at = ALineIndex + 1;
    for (qsizetype k = 0; k < lines.size(); ++k)
        FLines.insert(at + k, lines.at(k));
    FDepth.insert(FDepth.begin() + at, static_cast<size_t>(lines.size()), depth);
}
