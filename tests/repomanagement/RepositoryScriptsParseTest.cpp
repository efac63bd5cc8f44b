// The repository scripts of every server kind, laid out beside the program, read by the script parser as the
// database manager reads them: each statement whole (a trigger body with its semicolons in one statement,
// the delimiter cut off), the drops of the server kinds allowed to fail, the creates not.
#include "settings/TalvexProgSettings.h"
#include "database/kwSqlParser.h"
#include "dataaware/kwSqlobj.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using K = TSQLServerTypeKW;

// Each script file is drained into a list of these pairs, and the parameterized test runs once per
// server kind over four such lists: creates, drops, views and view drops. The counts matter as
// much as the per-statement checks, because a loop over an empty list would pass unnoticed.
struct Statement
{
    QString Text;
    TSQLParserErrorModeKW Mode;
};

QList<Statement> Statements(const QString& AFile)
{
    TSQLFileParserKW p;
    p.SetSQLFileName(AFile);
    p.Open();
    QList<Statement> out;
    // The bound ends the loop even if the parser never reports the end of the file. Text is stored
    // before the end is tested, so a last statement read together with the end is kept, while an
    // empty read adds nothing.
    for (int guard = 0; guard < 10000; ++guard) {
        QStringList lines;
        p.GetNextSQLStmt(lines);
        if (!lines.isEmpty())
            out.append({lines.join(u'\n').trimmed(), p.SQLErrorMode()});
        if (p.Eof())
            break;
    }
    p.Close();
    return out;
}

class RepositoryScriptsParse : public ::testing::TestWithParam<K>
{};

TEST_P(RepositoryScriptsParse, EveryStatementIsReadWholeWithItsErrorMode)
{
    const K kind = GetParam();
    const QString code = S_SQLServerTypeShortId(kind);
    // This is a path prefix rather than a folder: each file suffix is appended directly, as in
    // TALVEX_ plus the short id plus _TABLES.SQL.
    const QString folder = TalvexExeFolder() + QStringLiteral("SQLScripts/TALVEX_") + code;
    const bool sqlite = kind == K::SQLServerSQLite;
    const bool triggers = kind != K::SQLServerAccess;
    static const QRegularExpression trigger(QStringLiteral("^CREATE (OR REPLACE )?TRIGGER TRG_DEL_DD_\\w+ "));
    // Without the multiline option, $ anchors at the end of the text, so only a last line holding
    // nothing but / or GO matches. "END\nGO" is caught, while a slash inside an expression is not.
    static const QRegularExpression leftDelimiter(QStringLiteral("(^|\\n)\\s*(/|GO)\\s*$"));

    const QList<Statement> create = Statements(folder + QStringLiteral("_TABLES.SQL"));
    int tables = 0, indexes = 0, triggerCount = 0;
    for (const Statement& s : create) {
        EXPECT_EQ(s.Mode, TSQLParserErrorModeKW::sqlErrMode_Allowed_Off) << s.Text.toStdString();
        EXPECT_FALSE(s.Text.contains(leftDelimiter)) << s.Text.toStdString();
        if (s.Text.startsWith(QLatin1String("CREATE TABLE ")))
            ++tables;
        else if (s.Text.contains(QRegularExpression(QStringLiteral("^CREATE (UNIQUE )?(DESCENDING )?INDEX "))))
            ++indexes;
        else if (s.Text.contains(trigger)) {
            ++triggerCount;
            // The whole body: every cascading delete and the end of the trigger.
            EXPECT_TRUE(s.Text.contains(QLatin1String("DELETE"))) << s.Text.toStdString();
            // The accepted ending depends on the dialect, so a body cut at an inner semicolon
            // fails here unless the cut happens to leave one of these three endings.
            EXPECT_TRUE(s.Text.endsWith(QLatin1String("END")) || s.Text.endsWith(QLatin1String("END;")) ||
                        s.Text.endsWith(QLatin1String(")")))
                << s.Text.toStdString();
        } else
            ADD_FAILURE() << "unexpected statement " << s.Text.toStdString();
    }
    EXPECT_EQ(tables, 34) << code.toStdString();
    EXPECT_GE(indexes, 34) << code.toStdString();
    EXPECT_EQ(triggerCount, triggers ? 13 : 0) << code.toStdString();

    const QList<Statement> drop = Statements(folder + QStringLiteral("_DROP.SQL"));
    // The sum is tables, views and the triggers counted above: 34 + 20 + 13 = 67, or 54 for
    // Access, which has no triggers. SQLite's script drops tables only, and its drops must not be
    // allowed to fail.
    EXPECT_EQ(drop.size(), sqlite ? 34 : 34 + 20 + triggerCount) << code.toStdString();
    for (const Statement& s : drop) {
        EXPECT_TRUE(s.Text.startsWith(QLatin1String("DROP "))) << s.Text.toStdString();
        EXPECT_EQ(s.Mode, sqlite ? TSQLParserErrorModeKW::sqlErrMode_Allowed_Off : TSQLParserErrorModeKW::sqlErrMode_Allowed_On)
            << s.Text.toStdString();
    }
    const QList<Statement> views = Statements(folder + QStringLiteral("_VIEWS.SQL"));
    EXPECT_EQ(views.size(), 20);
    for (const Statement& s : views)
        EXPECT_TRUE(s.Text.startsWith(QLatin1String("CREATE VIEW V_DD_"))) << s.Text.toStdString();
    const QList<Statement> viewsDrop = Statements(folder + QStringLiteral("_VIEWS_DROP.SQL"));
    EXPECT_EQ(viewsDrop.size(), 20);
    for (const Statement& s : viewsDrop)
        EXPECT_TRUE(s.Text.startsWith(QLatin1String("DROP VIEW "))) << s.Text.toStdString();
}

// The short id becomes the test name suffix, so it must be unique per kind and valid in a
// GoogleTest name.
INSTANTIATE_TEST_SUITE_P(Kinds, RepositoryScriptsParse,
                         ::testing::Values(K::SQLServerOracle, K::SQLServerSQLAnyWhere, K::SQLServerMSSQL, K::SQLServerDB2,
                                           K::SQLServerSQLite, K::SQLServerAccess, K::SQLServerSyBase,
                                           K::SQLServerInterBase, K::SQLServerInformix),
                         [](const ::testing::TestParamInfo<K>& info) { return S_SQLServerTypeShortId(info.param).toStdString(); });

} // namespace
