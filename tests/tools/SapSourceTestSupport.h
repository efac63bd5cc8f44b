/*
 * Opens a SQLite file as a source, gives query results as plain texts and builds the extraction's
 * statements for a chosen table owner. A test creates a Source, takes the statements from
 * SapStepStatements, passes each through ForRun and hands the result to Rows, on which Count and
 * Columns also rest. The owner given to Source and the prefix given to SapStepStatements must
 * agree, or the table names do not resolve. Statements keep their markers until ForRun replaces
 * them and are not valid SQL before that. Standard exceptions from opening or querying are turned
 * into GoogleTest failures, so a test goes on after them.
 */
#pragma once
// What the tests of SAP source databases share: a view of a source file through the data-access layer, and
// every SELECT that the SAP R/3 extraction sends to its source, written out as the extraction builds it.
#include "dac/DacConnection.h"
#include "dac/DacSQLiteCursor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace saptest {

// A source database; with an owner the file is attached read-only under that schema name, the way a source
// whose tables belong to a configured table owner is reached.
class Source
{
public:
    // Without an owner the file itself is the main database. With one, the main database is an
    // empty one in memory and the file is attached beside it, so a table is reached as
    // "SAPSR3.DD02L". The attachment is made on the open connection and so has to follow Open.
    explicit Source(const std::string& file, const std::string& owner = {})
    {
        const QString path = QString::fromStdString(file);
        try {
            db.Open(DacConnectionDef::FromConnectionString(QStringLiteral("SapTestSource"),
                                                           QStringLiteral("Provider=SQLite;Data Source=") +
                                                               (owner.empty() ? path : QStringLiteral(":memory:"))));
            if (!owner.empty())
                DacSQLiteAttachReadOnly(db, path, QString::fromStdString(owner));
        } catch (const std::exception& e) {
            // The constructor does not throw for such an error: the test is marked as failed, the
            // object still exists and the test's next lines run. The file name is added to show
            // which source could not be opened.
            ADD_FAILURE() << e.what() << "\n" << file;
        }
    }
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // All rows of a statement as texts ("<NULL>" for NULL); a statement that does not compile or fails
    // is a test failure and gives no rows.
    std::vector<std::vector<std::string>> Rows(const std::string& sql) const
    {
        std::vector<std::vector<std::string>> rows;
        try {
            DacSQLiteCursor stmt(db, QString::fromStdString(sql));
            while (stmt.Next()) {
                // The reference stays valid while this row is filled, as the outer vector grows
                // only at the next emplace_back.
                std::vector<std::string>& row = rows.emplace_back();
                for (int i = 0; i < stmt.ColumnCount(); ++i)
                    row.emplace_back(stmt.IsNull(i) ? std::string("<NULL>") : stmt.Utf8(i).toByteArray().toStdString());
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << sql;
            // Drops the rows read before the error, so a caller never takes part of a result for
            // the whole.
            rows.clear();
        }
        return rows;
    }

    // Reads the first cell as an integer. No row, or a failed statement, gives -1, which a COUNT
    // cannot return. A cell that is not a number makes std::stoll throw: a SUM over no rows is
    // NULL, arrives as "<NULL>" and ends the test with an exception.
    std::int64_t Count(const std::string& sql) const
    {
        const auto rows = Rows(sql);
        return rows.empty() || rows.front().empty() ? -1 : std::stoll(rows.front().front());
    }

    // The column names of a table, upper case as SAP names them.
    std::vector<std::string> Columns(const std::string& table) const
    {
        std::vector<std::string> names;
        for (const auto& row : Rows("PRAGMA table_info(" + table + ")"))
            names.push_back(row.at(1));
        return names;
    }

private:
    // Mutable so that Rows can be const and still run statements on the connection; that lets
    // tests hand a Source around by const reference.
    mutable DacConnection db;
};

struct StepStatement
{
    // The name of the step, not always that of the table read: TDEVT reads TDEVCT, DEVTB and DEVVW
    // read TADIR, and the TREE2_ names mark further statements, some of them on a table that
    // another step reads too.
    const char* Name;
    std::string Sql; // with the test-run markers %TESTA% and %TESTW% still in it
};

// The source statements of the SAP R/3 steps for a table-owner prefix (the owner and ".", or empty) and
// the extract languages E and D.
inline std::vector<StepStatement> SapStepStatements(const std::string& o)
{
    // Already quoted for use between the parentheses of an IN condition.
    const std::string L = "'E','D'";
    // The fragments start at FROM, so that the same text serves after different select lists, at
    // the top level or in a subquery. This one carries its own %TESTA%, so in a test run the
    // subqueries built on it are empty as well, and a statement can hold several markers.
    const std::string activeTables =
        "FROM " + o + "DD02L WHERE TABCLASS IN ('TRANSP','POOL','CLUSTER') AND AS4LOCAL = 'A'%TESTA%";
    // Contains activeTables and so has two markers, one inside the subquery and one behind it. The
    // second stands directly before AND and depends on the blanks that ForRun puts around its
    // replacement. Field names that start with a dot are left out.
    const std::string activeFields = "FROM " + o + "DD03L WHERE TABNAME IN (SELECT DISTINCT TABNAME " + activeTables +
                                     ")%TESTA%AND AS4LOCAL = 'A' AND FIELDNAME NOT LIKE '.%'";
    // A view counts when its root table is one of the extracted tables and its type is V. The only
    // marker here is the one inside the subquery; statements that use the fragment add another at
    // their end.
    const std::string activeViews = "FROM " + o + "DD25L WHERE ROOTTAB IN (SELECT DISTINCT TABNAME " + activeTables +
                                    ") AND AGGTYPE='V' AND AS4LOCAL = 'A'";
    // Leaves out objects whose package is blank or starts with two blanks. This fragment has no
    // marker, so each statement using it must bring its own.
    const std::string devClassesWithTablesOrViews =
        "FROM " + o + "TDEVC WHERE DEVCLASS IN (SELECT DISTINCT DEVCLASS FROM " + o +
        "TADIR WHERE OBJECT IN ('TABL','VIEW') AND DEVCLASS <> ' ' AND NOT DEVCLASS LIKE '  %' )";
    const std::string programsAndFunctionGroups = "FROM " + o + "TADIR WHERE OBJECT IN ('PROG','FUGR','FUGS','FUGX')";
    const std::string devClassesWithPrograms =
        "FROM " + o + "TDEVC WHERE DEVCLASS IN (SELECT DISTINCT DEVCLASS " + programsAndFunctionGroups + ")";
    // Narrower than the fragment for programs and function groups: only programs that D010TAB
    // lists as the MASTER of some table. The function groups below are not narrowed in this way.
    const std::string programsUsingTables =
        "FROM " + o + "TADIR WHERE OBJECT = 'PROG' AND OBJ_NAME IN (SELECT DISTINCT MASTER FROM " + o + "D010TAB)";
    const std::string functionGroups = "FROM " + o + "TADIR WHERE OBJECT IN ('FUGR','FUGS','FUGX')";
    // Unlike the other fragments this is a complete subquery with its parentheses, to be placed
    // directly after IN.
    const std::string activeDomains = "(SELECT DISTINCT DOMNAME FROM " + o + "DD01L WHERE AS4LOCAL = 'A')";
    // TREE2_TRAN is the one statement without a WHERE, so it needs %TESTW%, which brings the
    // keyword along; the others extend a condition with %TESTA%. An OR beside a marker has to stay
    // in parentheses, as in DF14L and TREE2_D010TAB: AND binds tighter, and a test run would
    // otherwise still return rows. DF14L asks for NULL separately because NULL <> 'D' is not true
    // in SQL and would drop those rows. In DD05S the unqualified names inside EXISTS mean DD08L,
    // the inner table.
    return {
        {"DD01L", "SELECT DOMNAME,DATATYPE,LENG,DECIMALS,ENTITYTAB FROM " + o +
                      "DD01L WHERE AS4LOCAL = 'A'%TESTA%ORDER BY DOMNAME"},
        {"DD01T", "SELECT DOMNAME,DDLANGUAGE,DDTEXT FROM " + o + "DD01T WHERE DOMNAME IN " + activeDomains +
                      " AND DDLANGUAGE IN (" + L + ") AND AS4LOCAL = 'A' %TESTA%ORDER BY DOMNAME,DDLANGUAGE"},
        {"DD07L", "SELECT DOMNAME,DOMVALUE_L,DOMVALUE_H,VALPOS FROM " + o + "DD07L WHERE DOMNAME IN " + activeDomains +
                      "  AND AS4LOCAL = 'A'%TESTA%ORDER BY DOMNAME"},
        {"DD07T", "SELECT DOMNAME,DDLANGUAGE,DOMVALUE_L,DDTEXT,VALPOS FROM " + o + "DD07T WHERE DOMNAME IN " +
                      activeDomains + " AND DDLANGUAGE IN (" + L +
                      ") AND AS4LOCAL = 'A'%TESTA%ORDER BY DOMNAME,DDLANGUAGE"},
        {"DD04L", "SELECT ROLLNAME,DOMNAME,DATATYPE,LENG,DECIMALS FROM " + o +
                      "DD04L WHERE ROLLNAME IN (SELECT DISTINCT ROLLNAME " + activeFields +
                      ") AND AS4LOCAL = 'A'%TESTA%ORDER BY ROLLNAME"},
        {"DD04T", "SELECT ROLLNAME,DDLANGUAGE,DDTEXT,SCRTEXT_S,SCRTEXT_M,SCRTEXT_L FROM " + o +
                      "DD04T WHERE ROLLNAME IN (SELECT DISTINCT ROLLNAME " + activeFields + ") AND DDLANGUAGE IN (" +
                      L + ") AND AS4LOCAL = 'A'%TESTA%ORDER BY ROLLNAME,DDLANGUAGE"},
        {"DD02L", "SELECT TABNAME,SQLTAB,TABCLASS FROM " + o +
                      "DD02L WHERE TABCLASS IN ('TRANSP','POOL','CLUSTER') AND AS4LOCAL = 'A'%TESTA% ORDER BY TABNAME"},
        {"DD02T", "SELECT TABNAME,DDLANGUAGE,DDTEXT FROM " + o + "DD02T WHERE TABNAME IN (SELECT DISTINCT TABNAME " +
                      activeTables + ") AND DDLANGUAGE IN (" + L +
                      ") AND AS4LOCAL = 'A'%TESTA%ORDER BY TABNAME,DDLANGUAGE"},
        {"DD03L", "SELECT TABNAME,FIELDNAME,POSITION,ROLLNAME,KEYFLAG,MANDATORY,DATATYPE,INTLEN,DECIMALS " +
                      activeFields + "%TESTA%ORDER BY TABNAME,POSITION"},
        {"DD03T", "SELECT TABNAME,FIELDNAME,DDLANGUAGE,DDTEXT FROM " + o +
                      "DD03T WHERE TABNAME IN (SELECT DISTINCT TABNAME " + activeTables + ") AND DDLANGUAGE IN (" + L +
                      ") AND AS4LOCAL = 'A' AND FIELDNAME NOT LIKE '.%'%TESTA%ORDER BY TABNAME,FIELDNAME,DDLANGUAGE"},
        {"DD12L", "SELECT SQLTAB,INDEXNAME,UNIQUEFLAG FROM " + o + "DD12L WHERE SQLTAB IN (SELECT DISTINCT TABNAME " +
                      activeTables + ") AND AS4LOCAL = 'A'%TESTA%ORDER BY SQLTAB,INDEXNAME"},
        {"DD17S", "SELECT SQLTAB,INDEXNAME,POSITION,FIELDNAME,DESCFLAG FROM " + o +
                      "DD17S WHERE SQLTAB IN (SELECT DISTINCT TABNAME " + activeTables +
                      ") AND AS4LOCAL = 'A'%TESTA%ORDER BY SQLTAB,INDEXNAME,POSITION"},
        {"DD08L", "SELECT TABNAME,FIELDNAME,CHECKTABLE,CARDLEFT,CARD FROM " + o +
                      "DD08L WHERE TABNAME IN (SELECT DISTINCT TABNAME " + activeTables +
                      ") AND CHECKTABLE IN (SELECT DISTINCT TABNAME " + activeTables +
                      ") AND AS4LOCAL = 'A'%TESTA%ORDER BY TABNAME,FIELDNAME"},
        {"DD05S", "SELECT S.TABNAME,S.FIELDNAME,S.PRIMPOS,S.FORTABLE,S.FORKEY FROM " + o +
                      "DD05S S WHERE TABNAME IN (SELECT DISTINCT TABNAME " + activeTables +
                      ") AND EXISTS ( SELECT TABNAME FROM " + o +
                      "DD08L   WHERE TABNAME = S.TABNAME AND FIELDNAME = S.FIELDNAME   AND CHECKTABLE IN (SELECT "
                      "DISTINCT TABNAME " +
                      activeTables + ") ) AND AS4LOCAL = 'A'%TESTA%ORDER BY TABNAME, FIELDNAME, PRIMPOS"},
        {"DD25L", "SELECT VIEWNAME " + activeViews + "%TESTA%ORDER BY VIEWNAME"},
        {"DD25T", "SELECT VIEWNAME,DDLANGUAGE,DDTEXT FROM " + o + "DD25T WHERE VIEWNAME IN (SELECT DISTINCT VIEWNAME " +
                      activeViews + ") AND DDLANGUAGE IN (" + L +
                      ") AND AS4LOCAL = 'A'%TESTA%ORDER BY VIEWNAME,DDLANGUAGE"},
        {"DD27S", "SELECT VIEWNAME,VIEWFIELD,OBJPOS,TABNAME,FIELDNAME,ROLLNAME FROM " + o +
                      "DD27S WHERE VIEWNAME IN (SELECT DISTINCT VIEWNAME " + activeViews +
                      ") AND AS4LOCAL = 'A'%TESTA%ORDER BY VIEWNAME,OBJPOS"},
        {"DF14L", "SELECT FCTR_ID,PS_POSID FROM " + o +
                      "DF14L WHERE AS4LOCAL = 'A' AND (SYNCH <> 'D' OR SYNCH IS NULL)%TESTA%ORDER BY FCTR_ID"},
        {"DF14T", "SELECT FCTR_ID,LANGU AS DDLANGUAGE,NAME AS DDTEXT FROM " + o + "DF14T WHERE LANGU IN (" + L +
                      ") AND AS4LOCAL = 'A'%TESTA%ORDER BY FCTR_ID,LANGU"},
        {"TDEVC", "SELECT DEVCLASS,COMPONENT " + devClassesWithTablesOrViews + "%TESTA%ORDER BY DEVCLASS"},
        {"TREE2_TDEVC", "SELECT DEVCLASS,COMPONENT " + devClassesWithPrograms + "%TESTA%ORDER BY DEVCLASS"},
        {"TDEVT", "SELECT DEVCLASS,SPRAS,CTEXT AS DDTEXT FROM " + o +
                      "TDEVCT WHERE DEVCLASS IN (SELECT DISTINCT DEVCLASS " + devClassesWithTablesOrViews +
                      ") AND SPRAS IN (" + L + ")%TESTA%ORDER BY DEVCLASS,SPRAS"},
        {"TREE2_TDEVT", "SELECT DEVCLASS,SPRAS,CTEXT AS DDTEXT FROM " + o +
                            "TDEVCT WHERE DEVCLASS IN (SELECT DISTINCT DEVCLASS " + devClassesWithPrograms +
                            ") AND SPRAS IN (" + L + ")%TESTA%ORDER BY DEVCLASS,SPRAS"},
        {"DEVTB",
         "SELECT DISTINCT DEVCLASS,OBJ_NAME FROM " + o + "TADIR WHERE OBJ_NAME IN (SELECT DISTINCT TABNAME " +
             activeTables +
             ") AND OBJECT = 'TABL' AND DEVCLASS <> ' ' AND NOT DEVCLASS LIKE '  %'%TESTA%ORDER BY DEVCLASS,OBJ_NAME"},
        {"DEVVW",
         "SELECT DEVCLASS,OBJ_NAME FROM " + o + "TADIR WHERE OBJ_NAME IN (SELECT DISTINCT VIEWNAME " + activeViews +
             ") AND OBJECT = 'VIEW' AND DEVCLASS <> ' ' AND NOT DEVCLASS LIKE '  %'%TESTA%ORDER BY DEVCLASS,OBJ_NAME"},
        {"TREE2_PROG", "SELECT OBJ_NAME,DEVCLASS " + programsUsingTables + "%TESTA%ORDER BY DEVCLASS,OBJ_NAME"},
        {"TREE2_PROGT", "SELECT NAME,SPRSL,TEXT FROM " + o + "TRDIRT WHERE NAME IN (SELECT DISTINCT OBJ_NAME " +
                            programsUsingTables + ")  AND SPRSL IN (" + L + ")%TESTA%ORDER BY NAME,SPRSL"},
        {"TREE2_FUGR", "SELECT OBJ_NAME,DEVCLASS " + functionGroups + "%TESTA%ORDER BY DEVCLASS,OBJ_NAME"},
        {"TREE2_FUGRT", "SELECT NAME,SPRSL,TEXT FROM " + o + "TRDIRT WHERE NAME IN (SELECT DISTINCT OBJ_NAME " +
                            functionGroups + ")  AND SPRSL IN (" + L + ")%TESTA%ORDER BY NAME,SPRSL"},
        {"TREE2_TRAN", "SELECT TCODE,PGMNA FROM " + o + "TSTC%TESTW%ORDER BY PGMNA,TCODE"},
        {"TREE2_TRANT", "SELECT TCODE,SPRSL,TTEXT FROM " + o + "TSTCT WHERE TCODE IN (SELECT DISTINCT TCODE FROM " + o +
                            "TSTC) AND SPRSL IN (" + L + ")%TESTA%ORDER BY TCODE,SPRSL"},
        {"TREE2_D010TAB", "SELECT MASTER,TABNAME FROM " + o + "D010TAB WHERE TABNAME IN (SELECT DISTINCT TABNAME " +
                              activeTables + ") %TESTA%AND (MASTER IN (SELECT DISTINCT OBJ_NAME FROM " + o +
                              "TADIR WHERE OBJECT = 'PROG') OR MASTER LIKE 'SAPL%') ORDER BY MASTER,TABNAME"},
    };
}

// A statement as a test run (every marker makes it return nothing) or a real run sends it.
inline std::string ForRun(std::string sql, bool testRun)
{
    // Replaces each occurrence, searching from the start again until none is left; this ends
    // because no replacement contains a marker. The blanks matter: "TSTC%TESTW%ORDER BY" becomes
    // "TSTC ORDER BY" in a real run and "TSTC WHERE 0=1 ORDER BY" in a test run, while an empty
    // replacement would join the table name and the keyword into "TSTCORDER".
    for (const auto& [marker, replacement] :
         {std::pair<std::string, std::string>{"%TESTA%", testRun ? " AND 0=1 " : " "},
          std::pair<std::string, std::string>{"%TESTW%", testRun ? " WHERE 0=1 " : " "}})
        for (size_t at; (at = sql.find(marker)) != std::string::npos;)
            sql.replace(at, marker.size(), replacement);
    return sql;
}

} // namespace saptest
