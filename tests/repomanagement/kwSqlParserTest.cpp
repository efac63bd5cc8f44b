// The script parser: statements, literals, comments, hints, directives, INCLUDE files and their limits.
#include "database/kwSqlParser.h"

#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using talvex::test::MessageOf;
using EM = TSQLParserErrorModeKW;

namespace {

// Feeds scripts to the parser and checks, read by read, the statement lines, the end flag and the
// error mode in force. Most rules sit in a table whose rows pair a script with the reads expected
// from it; one parameterised test plays each row through a single parser. The remaining tests
// cover the header comment, calls in the wrong state, an unterminated literal and INCLUDE files on
// disk. A parser has to be opened, by file name and Open or straight from a list of lines, before
// a statement can be read.
struct Read
{
    QStringList Stmt;
    bool Eof;
    // The strict mode is the default, so a row names a mode only where a directive has changed it.
    EM Mode = EM::sqlErrMode_Allowed_Off;
};

struct ParserCase
{
    const char* Name;
    QStringList Script;
    std::vector<Read> Reads;
    // The mode before the first read, which differs from the default only if a directive already
    // works on opening.
    EM ModeAtOpen = EM::sqlErrMode_Allowed_Off;
};
using talvex::test::PrintTo;

class SqlParserCases : public ::testing::TestWithParam<ParserCase>
{
};

TEST_P(SqlParserCases, ReadsTheStatementsInTurn)
{
    const ParserCase& c = GetParam();
    TSQLFileParserKW p;
    p.InitFromSQLString(c.Script);
    EXPECT_EQ(p.SQLErrorMode(), c.ModeAtOpen);
    // The same list serves all reads, so a read expected to be empty also shows that the parser
    // clears what the previous one left.
    QStringList got;
    // Only the listed reads are made. A row may stop with the end flag still false.
    for (size_t k = 0; k < c.Reads.size(); ++k) {
        p.GetNextSQLStmt(got);
        // Joining with a bar keeps the line boundaries visible: two lines do not compare equal to
        // one line with the same text.
        EXPECT_EQ(got.join(u'|').toStdString(), c.Reads[k].Stmt.join(u'|').toStdString()) << "read " << k;
        EXPECT_EQ(p.Eof(), c.Reads[k].Eof) << "read " << k;
        EXPECT_EQ(p.SQLErrorMode(), c.Reads[k].Mode) << "read " << k;
    }
}

const QString S1 = QStringLiteral("select 1");
const QString S2 = QStringLiteral("select 2");

// The end flag is set only once a read runs into the end of the script: after "select 1;" it is
// still false, and the next read gives an empty statement and true. Continuation lines lose their
// leading blanks, while blanks before the delimiter stay, so "  from t ;  " gives "from t ". A
// NEXT directive falls back to the mode before it, which is On and not Off where ALLOW_ON was
// given earlier. With GO as delimiter, matched in either case, a semicolon is ordinary text. In
// the header, only a directive in braces works on opening.
INSTANTIATE_TEST_SUITE_P(
    Parser, SqlParserCases,
    ::testing::Values(
        ParserCase{"LastWithoutDelimiter", {"select 1;", "select 2"}, {{{S1}, false}, {{S2}, true}}},
        ParserCase{"TrailingDelimiterGivesEmptyEnd", {"select 1;", "  "}, {{{S1}, false}, {{}, true}}},
        ParserCase{
            "BlankLineInsideIsDropped", {"  select a,", "", "  from t ;  "}, {{{"  select a,", "from t "}, false}}},
        ParserCase{"HyphensInLiteral",
                   {"insert into t values ('a--b');", "select 2;"},
                   {{{"insert into t values ('a--b')"}, false}, {{S2}, false}}},
        ParserCase{"DelimiterInLiteral",
                   {"insert into t values ('a;b', 'it''s') ;"},
                   {{{"insert into t values ('a;b', 'it''s') "}, false}}},
        ParserCase{"LiteralOverTwoLines",
                   {"insert into t values ('a", "b');"},
                   {{{"insert into t values ('a", "b')"}, false}}},
        ParserCase{
            "QueryHintStays", {"select /*+ FIRST_ROWS */ a from t;"}, {{{"select /*+ FIRST_ROWS */ a from t"}, false}}},
        ParserCase{"TrailingLineComment", {"update t set a = 1; -- done"}, {{{"update t set a = 1"}, false}}},
        ParserCase{"BlockCommentAddsNothingButItsDirectives",
                   {"select 0;", "/* first", "  $DEFINE SQLERROR_ALLOW_ON", "*/", "drop table x;"},
                   {{{"select 0"}, false}, {{"drop table x"}, false, EM::sqlErrMode_Allowed_On}}},
        ParserCase{"CommentAroundStatementText",
                   {"/* a */ select 1 /* b", "c */ from t /* d */;"},
                   {{{" select 1 ", "from t "}, false}}},
        ParserCase{"DashesBeforeBlockMarkerOpenNoBlock",
                   {"select 0;", "-- see /* below", "select 1;"},
                   {{{"select 0"}, false}, {{S1}, false}}},
        ParserCase{
            "AllowNextCoversOneStatement",
            {"select 0;", "-- $DEFINE SQLERROR_ALLOW_NEXT", "drop table x;", "drop table y;"},
            {{{"select 0"}, false}, {{"drop table x"}, false, EM::sqlErrMode_Allowed_On}, {{"drop table y"}, false}}},
        ParserCase{"AllowNextWithWarningReturnsToOn",
                   {"select 0;", "-- $define sqlerror_allow_on", "select 1;",
                    "-- $DEFINE SQLERROR_ALLOW_NEXT_WITH_WARNING", "drop table x;", "select 2;"},
                   {{{"select 0"}, false},
                    {{S1}, false, EM::sqlErrMode_Allowed_On},
                    {{"drop table x"}, false, EM::sqlErrMode_Allowed_OnWithWarning},
                    {{S2}, false, EM::sqlErrMode_Allowed_On}}},
        ParserCase{"SkipNextCommand",
                   {"select 1;", "-- $DEFINE SKIP_NEXT_COMMAND", "drop table x;", "select 2;"},
                   {{{S1}, false}, {{S2}, false}}},
        ParserCase{"SkipAsLastLine", {"select 1;", "-- $DEFINE SKIP_NEXT_COMMAND"}, {{{S1}, false}, {{}, true}}},
        ParserCase{"DelimiterGo",
                   {"select 0;", "-- $DEFINE DELIMITER go", "select 1", "go", "select 2 GO", "select 3;"},
                   {{{"select 0"}, false}, {{S1}, false}, {{"select 2 "}, false}, {{"select 3;"}, true}}},
        ParserCase{"HeaderDirectiveAtOpen",
                   {"-- {$DEFINE SQLERROR_ALLOW_ON}", "select 1;"},
                   {{{S1}, false, EM::sqlErrMode_Allowed_On}},
                   EM::sqlErrMode_Allowed_On},
        ParserCase{"HeaderWithoutBracesWaitsForTheStatement",
                   {"-- $DEFINE SQLERROR_ALLOW_ON", "select 1;"},
                   {{{S1}, false, EM::sqlErrMode_Allowed_On}}}),
    talvex::test::ByName);

TEST(SqlParser, HeaderCommentAndControlString)
{
    TSQLFileParserKW p;
    // The header is the first block of comment lines, even behind a statement. The blank line ends
    // it, so "-- later" is left out.
    p.InitFromSQLString(
        {"create table t (a int);", "", "-- first", "/* {$DEFINE SQL_SERVER_CONTROLSTRING Abc} */", "", "-- later"});
    QStringList header;
    p.GetFirstComment(header);
    EXPECT_EQ(header, QStringList({"-- first", "/* {$DEFINE SQL_SERVER_CONTROLSTRING Abc} */"}));
    EXPECT_EQ(p.SQLServerControlString(), "Abc"); // header values keep their case
}

TEST(SqlParser, StateRules)
{
    TSQLFileParserKW p;
    EXPECT_EQ(MessageOf([&] {
                  QStringList t;
                  p.GetNextSQLStmt(t);
              }),
              "TSQLFileParserKW: File has to be open for this action!");
    // Setting a missing file is accepted; only Open checks for it, and the parser then stays
    // closed.
    p.SetSQLFileName("/nonexistent/x.sql");
    EXPECT_EQ(MessageOf([&] { p.Open(); }), "TSQLFileParserKW: File /nonexistent/x.sql does not exist!");
    EXPECT_FALSE(p.IsOpen());
    // Handing over the lines also opens the parser, so both setters must refuse from here on.
    p.InitFromSQLString({"select 1;"});
    EXPECT_EQ(MessageOf([&] { p.SetSQLDelimiter("GO"); }), "TSQLFileParserKW: File has to be closed for this action!");
    EXPECT_EQ(MessageOf([&] { p.SetSQLFileName("y.sql"); }),
              "TSQLFileParserKW: File has to be closed for this action!");
    p.Close();
    // A closed parser reports its end, so a loop that waits for it stops.
    EXPECT_TRUE(p.Eof());
    EXPECT_EQ(p.CurrentSQLStmtStartLineNr(), 0);
}

TEST(SqlParser, UnterminatedLiteralIsAnError)
{
    TSQLFileParserKW p;
    p.InitFromSQLString({"select 1;", "", "insert into t values ('abc", "  )"});
    QStringList t;
    // The statement before the faulty one is still delivered; the error comes with the read that
    // meets it.
    p.GetNextSQLStmt(t);
    EXPECT_EQ(MessageOf([&] { p.GetNextSQLStmt(t); }),
              "TSQLFileParserKW: Unterminated string literal in the statement that starts at line 3!");
    EXPECT_TRUE(p.Eof());
}

class SqlParserFiles : public ::testing::Test
{
protected:
    QString Write(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        // The file is flushed and closed when f goes out of scope, so its content is complete
        // before the caller opens the path.
        return f.fileName();
    }
    QStringList ReadAll(TSQLFileParserKW& p)
    {
        QStringList all;
        QStringList t;
        // Reads before testing the end, because the last statement can arrive together with the
        // end flag. The last entry may therefore be empty.
        do {
            p.GetNextSQLStmt(t);
            all << t.join(u'|');
        } while (!p.Eof());
        return all;
    }
    QTemporaryDir dir;
};

TEST_F(SqlParserFiles, IncludeReadsTheFileInPlaceWithItsDirectives)
{
    Write("sub.sql", "create table b (x int);\n-- $DEFINE SQLERROR_ALLOW_NEXT\ndrop table c;\n");
    TSQLFileParserKW p;
    // The script starts with a UTF-8 byte order mark that must not reach the first statement. The
    // literal is split after it because the "c" of "create" is a hex digit and would otherwise be
    // read as part of the escape.
    p.SetSQLFileName(Write("main.sql", "\xEF\xBB\xBF"
                                       "create table a (\xC3\xA4 int);\n"
                                       "-- $DEFINE INCLUDE sub.sql\ncreate table d (x int);\n"));
    p.Open();
    QStringList t;
    p.GetNextSQLStmt(t);
    EXPECT_EQ(t, QStringList{QString::fromUtf8("create table a (\xC3\xA4 int)")});
    p.GetNextSQLStmt(t);
    EXPECT_EQ(t, QStringList{"create table b (x int)"});
    EXPECT_EQ(p.CurrentSQLStmtStartLineNr(), 3);
    p.GetNextSQLStmt(t);
    EXPECT_EQ(t, QStringList{"drop table c"});
    // A directive inside the included file works on the statement after it, just as in the main
    // file.
    EXPECT_EQ(p.SQLErrorMode(), EM::sqlErrMode_Allowed_On);
    p.GetNextSQLStmt(t);
    EXPECT_EQ(t, QStringList{"create table d (x int)"});
    // The NEXT directive was used up by the DROP, so nothing carries over into the rest of the
    // main file.
    EXPECT_EQ(p.SQLErrorMode(), EM::sqlErrMode_Allowed_Off);
}

TEST_F(SqlParserFiles, IncludeFailuresAreTheParsersErrors)
{
    struct C
    {
        const char* Name;
        QByteArray Main;
        const char* Message;
    };
    // These files include themselves directly or through each other, so only the limit on nesting
    // ends the reading.
    Write("self.sql", "select 1;\n-- $DEFINE INCLUDE self.sql\nselect 2;\n");
    Write("ping.sql", "-- $DEFINE INCLUDE pong.sql\nselect 1;\n");
    Write("pong.sql", "-- $DEFINE INCLUDE ping.sql\nselect 2;\n");
    const C cases[] = {
        {"Missing", "select 0;\n-- $DEFINE INCLUDE nothere.sql\nselect 1;\n", "does not exist!"},
        {"NoName", "select 0;\n-- $DEFINE INCLUDE\nselect 1;\n", "INCLUDE without a file name!"},
        {"Itself", "select 0;\n-- $DEFINE INCLUDE self.sql\n", "INCLUDE nested deeper than 16 levels"},
        {"Cycle", "select 0;\n-- $DEFINE INCLUDE ping.sql\n", "INCLUDE nested deeper than 16 levels"},
    };
    for (const C& c : cases) {
        TSQLFileParserKW p;
        p.SetSQLFileName(Write(QStringLiteral("main_%1.sql").arg(c.Name), c.Main));
        // Opening succeeds in all four cases: the INCLUDE stands behind a first statement and is
        // reached only while reading.
        p.Open();
        const QString msg = MessageOf<ESQLFileParserError>([&] { ReadAll(p); });
        EXPECT_TRUE(msg.startsWith("TSQLFileParserKW: ") && msg.contains(c.Message))
            << c.Name << ": " << msg.toStdString();
        // A failed parser also counts as finished, so a caller that catches the error and tests
        // for the end does not loop on.
        EXPECT_TRUE(p.Eof()) << c.Name;
    }
}

TEST_F(SqlParserFiles, IncludeOfAHandedOverScriptNeedsAFolder)
{
    TSQLFileParserKW p;
    // Lines handed over directly come without a file name, so there is no script folder in which
    // to look for sub.sql.
    p.InitFromSQLString({"-- $DEFINE INCLUDE sub.sql", "select 1;"});
    EXPECT_TRUE(MessageOf([&] { ReadAll(p); }).contains("does not exist!"));
}

} // namespace
