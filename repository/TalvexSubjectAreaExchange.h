#pragma once
// Reading the subject-area exchange text, apart from storing it: the text becomes a list of areas with
// their member lines, or stops at the first format error with its line. Nothing here touches a database,
// so the reader can be tested and fuzzed on its own; TDD_SubjectArea stores what it returns.
//
// An area is either a header ("S;<name>", "S;V1.0;<member line count>") followed by that many member
// lines, or, in the older form without a header, all remaining lines. Member lines are "T;<type>;<table>"
// and "V;<type>;<view>" (anything after the name is its description), or the older "T:<table>" and
// "V:<database view>". Lines of any other form, and views of an unknown type, count but are skipped.
#include "TalvexDomainObj.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

struct TSubjectAreaExchangeMember
{
    bool IsView = false;
    TDD_ViewType ViewType = TDD_ViewType::dd_viewtype_Undefined; // undefined for tables
    QString Name;
    int Line = 0; // 1-based line of the text

    bool operator==(const TSubjectAreaExchangeMember&) const = default;
};

struct TSubjectAreaExchangeArea
{
    bool HasHeader = false;
    QString Name; // trimmed; empty without a header or with a blank name (the import then names it)
    QList<TSubjectAreaExchangeMember> Members;
};

struct TSubjectAreaExchangeText
{
    QList<TSubjectAreaExchangeArea> Areas; // the areas read before the error, if any
    QString Error;                         // empty when the whole text was read
    int ErrorLine = 0;                     // 1-based line the error was found at (one past the end if missing)
};

// The exporter's lines: the two header lines of an area of AMemberCount members, and one member line with
// the member's description.
QStringList SubjectAreaExchangeHeader(const QString& AName, qsizetype AMemberCount);
QString SubjectAreaExchangeMemberLine(const TSubjectAreaExchangeMember& AMember, const QString& ADesc);

// The lines of exchange-file bytes (UTF-8, else the ANSI code page): CR LF or LF ends a line, and trailing
// empty lines are dropped.
QStringList SubjectAreaExchangeLines(const QByteArray& ABytes);

// Reads the area starting at ALines[APos] into AArea and moves APos past its lines. False with AError and
// AErrorLine (1-based) on a format error; APos is then unchanged. APos must be inside ALines.
bool ParseSubjectAreaExchangeArea(const QStringList& ALines, qsizetype& APos, TSubjectAreaExchangeArea& AArea,
                                  QString& AError, int& AErrorLine);

// Reads all areas of ALines (of the bytes of an exchange file).
TSubjectAreaExchangeText ParseSubjectAreaExchange(const QStringList& ALines);
TSubjectAreaExchangeText ParseSubjectAreaExchange(const QByteArray& ABytes);
