#pragma once
// Cuts an SQL script into single statements, one per call, for the repository database manager.
//
// Statements end with a delimiter (";" unless a directive changes it); comments run from "--" to the end
// of the line or from "/*" to "*/"; string literals stand between apostrophes. Directives in comments,
// introduced by "$DEFINE", change the delimiter, choose how a failing statement is treated, skip the
// next statement or include another script file. The parser executes nothing.
#include "Exception.h"

#include <QString>
#include <QStringList>
#include <vector>

class ESQLFileParserError : public Exception
{
public:
    using Exception::Exception;
};

// The error mode a directive sets.
enum class TSQLParserErrorCurrenModeKW {
    sqlErrCM_Allow_Off,
    sqlErrCM_Allow_On,
    sqlErrCM_Allow_On_WithW,
    sqlErrCM_Allow_Next,
    sqlErrCM_Allow_Next_WithW,
};

// What the caller is told about the statement read last.
enum class TSQLParserErrorModeKW {
    sqlErrMode_Allowed_Off,
    sqlErrMode_Allowed_On,
    sqlErrMode_Allowed_OnWithWarning,
};

class TSQLFileParserKW
{
public:
    // INCLUDE files nest at most this deep; a deeper one (a script that includes itself) is an error.
    static constexpr int MaxIncludeDepth = 16;

    TSQLFileParserKW() = default;

    const QString& SQLFileName() const { return FSQLFileName; }
    void SetSQLFileName(const QString& AValue);
    const QString& SQLDelimiter() const { return FSQLDelimiter; }
    void SetSQLDelimiter(const QString& AValue);
    const QString& SQLServerControlString() const { return FSQLServerControlString; }
    void SetSQLServerControlString(const QString& AValue) { FSQLServerControlString = AValue; }
    bool SkipNextCommand() const { return FSkipNextCommand; }
    void SetSkipNextCommand(bool AValue) { FSkipNextCommand = AValue; }
    bool Eof() const { return FEOF; }
    bool IsOpen() const { return FIsOpen; }
    int CurrentSQLStmtStartLineNr() const { return FStartLineNr; }
    TSQLParserErrorCurrenModeKW CurrentErrorMode() const { return FCurMode; }

    void Open();
    void InitFromSQLString(const QStringList& ASQLStrings);
    void Close();
    void GetNextSQLStmt(QStringList& ATargetStrings);
    void GetFirstComment(QStringList& ATargetStrings) const;
    TSQLParserErrorModeKW SQLErrorMode() const;

private:
    void Load(const QStringList& ALines);
    void CheckClosed() const;
    void CheckOpen() const;
    void ReadOneStmt(QStringList& ATarget);
    QString Masked(const QString& ALine, bool ACommentLine);
    bool EndsWithDelimiter(const QString& AText) const;
    // Applies the directives of AText; ALineIndex is the line being read (for INCLUDE), -1 in the header.
    void ApplyDirectives(const QString& AText, qsizetype ALineIndex, bool& AIncluded);
    void Include(const QString& AValue, qsizetype ALineIndex);
    QString ResolveIncludeFile(const QString& AValue) const;
    QStringList HeaderLines() const;

    QString FSQLFileName;
    QString FSQLDelimiter = QStringLiteral(";");
    QString FSQLServerControlString;
    QStringList FLines;
    std::vector<int> FDepth; // include depth of each line
    qsizetype FPosition = 0;
    bool FEOF = true;
    int FStartLineNr = 0;
    bool FSkipNextCommand = false;
    bool FInComment = false;
    bool FInString = false;
    TSQLParserErrorCurrenModeKW FCurMode = TSQLParserErrorCurrenModeKW::sqlErrCM_Allow_Off;
    TSQLParserErrorCurrenModeKW FSavedMode = TSQLParserErrorCurrenModeKW::sqlErrCM_Allow_Off;
    bool FIsOpen = false;
};

// The lines of a script file: a byte-order mark selects UTF-8 or UTF-16, otherwise UTF-8 with a fallback
// to Windows-1252 for bytes that are not UTF-8. Raises ESQLFileParserError when it cannot be read.
QStringList S_ReadSQLScriptLines(const QString& AFileName);
