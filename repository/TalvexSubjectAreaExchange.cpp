/*
 * Turns subject-area exchange text into areas with their table and view members, and builds the
 * lines of the same format for writing. File bytes are first split into lines; areas are then read
 * one after the other from a position that each successful read moves on. A failed read leaves
 * that position where it was and ends the whole parse, keeping the areas completed before it.
 * Member lines the reader does not accept are dropped without an error.
 */
#include "TalvexSubjectAreaExchange.h"

#include "utils/kwStrUtils.h"

namespace {

const QString& FormatError()
{
    static const QString text = QStringLiteral("wrong internal format ... aborted");
    return text;
}

// A member line, or false for a line the import skips.
bool ParseMember(const QString& ALine, TSubjectAreaExchangeMember& AMember)
{
    // Example: in "T;xx;ORDERS;Customer orders" the name starts at offset 5 and ends at the next
    // semicolon, giving ORDERS.
    const QStringView prefix = QStringView(ALine).left(2);
    if (prefix == u"T;" || prefix == u"V;") {
        // "T;<type>;<name>;<description>": the type code takes two characters. The name is the field after
        // it even when empty, so a blank name never turns the description into a member.
        AMember.Name = ALine.mid(5).section(u';', 0, 0);
        AMember.IsView = prefix == u"V;";
        if (AMember.IsView) {
            AMember.ViewType = TDD_ViewType_Enum::StringToType(ALine.mid(2, 2));
            if (AMember.ViewType == TDD_ViewType::dd_viewtype_Undefined)
                return false;
        }
        return true;
    }
    if (prefix == u"T:" || prefix == u"V:") {
        // Empty parts are skipped here, so "T:;ORDERS" still gives ORDERS; a line without a name
        // yields a member with an empty one.
        const QStringList tokens = ALine.mid(2).split(u';', Qt::SkipEmptyParts);
        AMember.Name = tokens.isEmpty() ? QString() : tokens.first();
        AMember.IsView = prefix == u"V:";
        if (AMember.IsView)
            AMember.ViewType = TDD_ViewType::dd_viewtype_DBView;
        return true;
    }
    return false;
}

} // namespace

QStringList SubjectAreaExchangeHeader(const QString& AName, qsizetype AMemberCount)
{
    return {QStringLiteral("S;") + AName, QStringLiteral("S;V1.0;") + QString::number(AMemberCount)};
}

QString SubjectAreaExchangeMemberLine(const TSubjectAreaExchangeMember& AMember, const QString& ADesc)
{
    // Tables carry the undefined type's code, so both kinds share one layout.
    return (AMember.IsView ? QStringLiteral("V;") : QStringLiteral("T;")) +
           TDD_ViewType_Enum::TypeToString(AMember.IsView ? AMember.ViewType : TDD_ViewType::dd_viewtype_Undefined) +
           u';' + AMember.Name + u';' + ADesc;
}

QStringList SubjectAreaExchangeLines(const QByteArray& ABytes)
{
    // Splitting an empty text gives one empty line, which the loop at the end removes again.
    QStringList lines = S_AnsiBytesToString(ABytes).split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    // Empty lines in the middle stay, since they count towards a header's member count and the
    // line numbers.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool ParseSubjectAreaExchangeArea(const QStringList& ALines, qsizetype& APos, TSubjectAreaExchangeArea& AArea,
                                  QString& AError, int& AErrorLine)
{
    AArea = TSubjectAreaExchangeArea();
    // Work on a copy, so that APos stays unchanged on every failure.
    qsizetype pos = APos;
    const auto fail = [&](qsizetype ALineIndex) {
        AError = FormatError();
        AErrorLine = int(std::min<qsizetype>(ALineIndex, ALines.size()) + 1);
        return false;
    };
    if (pos < 0 || pos >= ALines.size())
        return fail(pos < 0 ? 0 : ALines.size());
    AArea.HasHeader = ALines[pos].startsWith(QLatin1String("S;"));
    qsizetype count = 0;
    if (AArea.HasHeader) {
        AArea.Name = ALines[pos].mid(2, 255).trimmed();
        ++pos;
        bool ok = false;
        // Offset 7 is the length of "S;V1.0;". A missing line and an unreadable number both leave
        // ok false.
        if (pos < ALines.size() && ALines[pos].startsWith(QLatin1String("S;V1.0;")))
            count = ALines[pos].mid(7, 255).toInt(&ok);
        if (!ok || count < 0)
            return fail(pos);
        // A count that promises more lines than the text holds is a format error of the count line.
        if (count > ALines.size() - pos - 1)
            return fail(pos);
        ++pos;
    } else {
        count = ALines.size() - pos;
    }
    // Skipped lines move pos too, so the next area starts after exactly count lines.
    for (qsizetype i = 0; i < count; ++i, ++pos) {
        TSubjectAreaExchangeMember member;
        member.Line = int(pos + 1);
        if (ParseMember(ALines[pos], member))
            AArea.Members << member;
    }
    APos = pos;
    return true;
}

TSubjectAreaExchangeText ParseSubjectAreaExchange(const QStringList& ALines)
{
    TSubjectAreaExchangeText result;
    qsizetype pos = 0;
    // Ends because every successful read consumes lines: a header takes two, and an area without
    // one takes the whole non-empty rest.
    while (pos < ALines.size()) {
        TSubjectAreaExchangeArea area;
        if (!ParseSubjectAreaExchangeArea(ALines, pos, area, result.Error, result.ErrorLine))
            break;
        result.Areas << area;
    }
    return result;
}

TSubjectAreaExchangeText ParseSubjectAreaExchange(const QByteArray& ABytes)
{
    return ParseSubjectAreaExchange(SubjectAreaExchangeLines(ABytes));
}
