// The PowerDesigner export against the recording automation stand-in: the whole call log, the view's
// query, the model kind by source database, the diagrams, and the refusals before anything is made.
#include "AutomationTestSupport.h"

#include "skema2Pd.h"

#include <QDir>

using namespace exporttest;

namespace {

// Runs the export through Run and compares what it asked of the tool with what was expected. A
// test sets its inputs first, such as repository rows, SourceServer or the recorder's FailOn and
// PdVersion, because Run does the whole export and returns the finished exporter. Its log, its
// model and the recorded calls are read afterwards. Tests that run several cases call NewRecorder
// before each, so that their counts cover one run only. The calculated-column test needs no run:
// it builds a model by hand and calls TSkema2Pd::ViewQuery directly.
constexpr auto PdTarget = TERPModelExportTargetType::erp_modexp_targettype_Pd;

// TEST_F takes the suite name from the fixture class, so this subclass keeps the tests under a
// name of their own. The plain TEST below needs a different suite name, as gtest does not allow
// two fixture classes in one suite.
class PowerDesigner : public AutomationExport
{
};

TEST_F(PowerDesigner, WritesTheModelAndItsDiagramsAndSavesIt)
{
    const auto ex = Run(PdTarget, QStringLiteral("sales.pdm"));
    ASSERT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
    ExpectGolden(QStringLiteral("powerdesigner.calls.txt"));
    const QStringList& calls = Rec().Log;
    // Comparing with a list of one also proves that no second model is created.
    EXPECT_EQ(calls.filter(QStringLiteral("CreateModel(")),
              QStringList{QStringLiteral("CreateModel(CDE44E21, \"|DBMS=ORACLE Version 9i|Diagram=PhysicalDiagram\", 0) -> #1")});
    // The model's name is built from the target's file name, and the code has underscores where
    // the name has punctuation: "Talvex: sales.pdm" goes with TALVEX_sales_pdm.
    EXPECT_EQ(calls.filter(QStringLiteral("SetNameAndCode(#1,")),
              QStringList{QStringLiteral("SetNameAndCode(#1, \"Talvex: sales.pdm\", \"TALVEX_sales_pdm\")")});
    EXPECT_FALSE(calls.filter(QStringLiteral("\"SQLQuery\", \"SELECT VBAK.VBELN AS VBELN,KNA1.NAME1 AS NAME1,VBAK.NETWR AS NETWR "
                                             "FROM  VBAK , KNA1 \")"))
                     .isEmpty());
    // The whole model reuses the model's own diagram; each subject area gets a new one.
    EXPECT_EQ(calls.filter(QStringLiteral("\"Name\", \"default subject area\"")).size(), 1);
    EXPECT_EQ(calls.filter(QStringLiteral("\"Name\", \"subject area: ")).size(), 4);
    // One diagram for the whole model and four for the subject areas make 1 + 4 = 5.
    EXPECT_EQ(calls.filter(QStringLiteral("DiagramCompleteLinks(")).size(), 5);
    // The generic member has no child column.
    EXPECT_FALSE(calls.filter(QStringLiteral("\"ChildColumn\", none)")).isEmpty());
    EXPECT_EQ(calls.last(), QStringLiteral("Release application"));
    EXPECT_TRUE(QFile::exists(ex->TargetFileName));
    // Every object found by id is one the export made before.
    const TModelsmithERP& meta = *ex->Meta();
    for (int i = 0; i < meta.EntitiesCount(); ++i)
        EXPECT_FALSE(meta.GetEntities(i)->Skema_Export_APIModelObjectID.isEmpty());
    EXPECT_TRUE(calls.filter(QStringLiteral("-> raised")).isEmpty());
}

// Odd columns show VBAK.VBELN and even ones KNA1.KUNNR, so the tables alternate, yet FROM must
// list each once, in the order of first use. The line break follows the comma after columns 5 and
// 10; column 12 ends the list without one.
TEST_F(PowerDesigner, AViewQueryBreaksItsLinesEveryFiveColumnsAndNamesEachTableOnce)
{
    QStringList fields;
    // QString::arg replaces every occurrence of the lowest marker, so the column number fills both
    // the name and POSIT: 3 gives 'F3' at position 3, taken from VBAK.VBELN.
    for (int i = 1; i <= 12; ++i)
        fields << QStringLiteral("('DB','V_WIDE','F%1','TB',%1,'%2','%3')")
                      .arg(i)
                      .arg(i % 2 ? QStringLiteral("VBAK") : QStringLiteral("KNA1"))
                      .arg(i % 2 ? QStringLiteral("VBELN") : QStringLiteral("KUNNR"));
    Sql(QStringLiteral("INSERT INTO DD_VIEW (DD_VIEWTYPE,DD_VIEWNAME) VALUES ('DB','V_WIDE')"));
    Sql(QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE,DD_VIEWNAME,DD_VIEWFIELDNAME,DD_VIEWFIELDTYPE,POSIT,DD_TABLENAME,"
                       "DD_FIELDNAME) VALUES ") +
        fields.join(u','));
    Sql(QStringLiteral("INSERT INTO DD_SUBJECTAREA_VIEW (DD_SUBJECTAREA_ID,DD_VIEWTYPE,DD_VIEWNAME) VALUES (4,'DB','V_WIDE')"));
    const auto ex = Run(PdTarget);
    ASSERT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
    const TEntityGenERP* view = ex->Meta()->EntityByName(QStringLiteral("V_WIDE"));
    ASSERT_TRUE(view);
    EXPECT_EQ(TSkema2Pd::ViewQuery(*view), QStringLiteral("SELECT VBAK.VBELN AS F1,KNA1.KUNNR AS F2,VBAK.VBELN AS F3,KNA1.KUNNR AS F4,"
                                                          "VBAK.VBELN AS F5,\r\nKNA1.KUNNR AS F6,VBAK.VBELN AS F7,KNA1.KUNNR AS F8,"
                                                          "VBAK.VBELN AS F9,KNA1.KUNNR AS F10,\r\nVBAK.VBELN AS F11,KNA1.KUNNR AS F12"
                                                          " FROM  VBAK , KNA1 "));
    // The columns the tool derived from the query carry the view's names and ids.
    for (int i = 0; i < view->AttributeLinksCount(); ++i)
        EXPECT_FALSE(view->GetAttributeLinks(i)->Skema_Export_APIModelObjectID.isEmpty()) << i;
}

// A column that shows no table column is written as a text constant under its own name.
TEST(PowerDesignerViewQuery, ACalculatedColumnBecomesATextConstant)
{
    TModelsmithERP m;
    TMetaProjectDefKW def(QStringLiteral("CALC"));
    m.ModelCreationPrepare(def);
    auto* dom = m.AddDomainGen(QStringLiteral("CODE"));
    TEntityGenKW* table = m.AddEntityGen(QStringLiteral("T"));
    TAttributeLinkGenKW* a = m.AddColumn(table, QStringLiteral("A"), dom);
    TAttributeLinkGenKW* b = m.AddColumn(table, QStringLiteral("B"), dom);
    TEntityGenKW* view = m.AddEntityGen(QStringLiteral("V"));
    view->SetObjType(TEntityKW_ObjType::EntityKW_View);
    m.AddViewColumn(view, a);
    // With no source column to take a name from, the view column is named here; the call for A
    // above leaves the name out and the query uses the column's own.
    m.AddViewColumn(view, nullptr, QStringLiteral("CALC"));
    m.AddViewColumn(view, b, QStringLiteral("B2"));
    // The constant adds no table, so FROM lists T alone.
    EXPECT_EQ(TSkema2Pd::ViewQuery(*m.EntityByName(QStringLiteral("V"))),
              QStringLiteral("SELECT T.A AS A,'CalcExprSiebel' AS CALC,T.B AS B2 FROM  T "));
}

// SQL Anywhere and SQLite have no model kind of their own here and get the Oracle one; SQL Server
// and DB2 get theirs.
TEST_F(PowerDesigner, TheModelsDatabaseFollowsTheSourceDatabase)
{
    const std::pair<TSQLServerTypeKW, const char*> cases[] = {
        {TSQLServerTypeKW::SQLServerMSSQL, "|DBMS=Microsoft SQL Server 2000|Diagram=PhysicalDiagram"},
        {TSQLServerTypeKW::SQLServerDB2, "|DBMS=IBM DB2 UDB 8.x Common Server|Diagram=PhysicalDiagram"},
        {TSQLServerTypeKW::SQLServerSQLAnyWhere, "|DBMS=ORACLE Version 9i|Diagram=PhysicalDiagram"},
        {TSQLServerTypeKW::SQLServerSQLite, "|DBMS=ORACLE Version 9i|Diagram=PhysicalDiagram"},
    };
    for (const auto& [server, parameters] : cases) {
        NewRecorder();
        SourceServer = server;
        const auto ex = Run(PdTarget);
        ASSERT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
        // The closing quote is part of the filter, so the parameters have to match to their end
        // and not just at their start.
        EXPECT_EQ(Rec().Log.filter(QStringLiteral("CreateModel(CDE44E21, \"") + QString::fromLatin1(parameters) + u'"').size(), 1)
            << parameters;
    }
}

// The first case stops while the application is created, the second at the version check with
// 9.0.0 below 10, the third at the target that cannot be replaced. In the last two the application
// already exists, so exactly one release must follow; in the first there is nothing to release.
TEST_F(PowerDesigner, RefusalsEndTheExportBeforeAnyModel)
{
    struct Case
    {
        const char* FailOn;
        const char* Version;
        bool Directory; // the target is a folder, which cannot be deleted as a file
        const char* Expected;
    } cases[] = {
        {"CreatePdApplication", "16.5", false, "Export raised an Error: PowerDesigner API cannot be initialized correctly!"},
        {"", "9.0.0", false,
         "!\r\nInstalled PowerDesigner API version: 9.0.0\r\nShould be at least version: 10"},
        {"", "16.5", true, "\r\nIs the file opened in the workbench?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        NewRecorder();
        Rec().FailOn = {QString::fromLatin1(c.FailOn)};
        Rec().PdVersion = QString::fromLatin1(c.Version);
        if (c.Directory) {
            ASSERT_TRUE(QDir(Work.path()).mkpath(QStringLiteral("taken.pdm/inside")));
        }
        const auto ex = Run(PdTarget, c.Directory ? QStringLiteral("taken.pdm") : QStringLiteral("refused.pdm"));
        const QString log = LogText(*ex);
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.Expected))) << log.toStdString();
        EXPECT_TRUE(Rec().Log.filter(QStringLiteral("CreateModel")).isEmpty());
        EXPECT_EQ(Rec().Log.filter(QStringLiteral("Release application")).size(), QLatin1String(c.FailOn).isEmpty() ? 1 : 0);
        // Without PowerDesigner every class id is tried, newest first, before giving up.
        const QStringList tried = Rec().Log.filter(QStringLiteral("CreatePdApplication("));
        EXPECT_EQ(tried.size(), QLatin1String(c.FailOn).isEmpty() ? 1 : 5);
        EXPECT_TRUE(tried.first().startsWith(QLatin1String("CreatePdApplication(\"PowerDesigner.Application\")")));
        if (tried.size() == 5) {
            EXPECT_TRUE(tried.last().startsWith(QLatin1String("CreatePdApplication(\"{5663219C-AB33-4D9A-98C9-E1E7748FCF22}\")")));
        }
    }
}

// The save fails when the model already exists, so the model, #1 in the call log, and the
// application must still be released: the model once, the application as the very last call.
TEST_F(PowerDesigner, AFailedSaveReachesTheLogAndReleasesTheModel)
{
    Rec().FailOn = {QStringLiteral("SaveModel(")};
    const auto ex = Run(PdTarget);
    EXPECT_TRUE(LogText(*ex).contains(QStringLiteral("Export raised an Error: The tool refused: SaveModel(")));
    EXPECT_EQ(Rec().Log.filter(QStringLiteral("Release(#1)")).size(), 1);
    EXPECT_EQ(Rec().Log.last(), QStringLiteral("Release application"));
    EXPECT_FALSE(QFile::exists(ex->TargetFileName));
}

} // namespace
