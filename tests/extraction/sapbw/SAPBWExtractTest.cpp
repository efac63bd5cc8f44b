// The SAP BW extractor: its step list, and whole runs from the sample SAP BW source (a copy of
// bin/Samples/SAPBWSample.db) into a new SQLite repository, checked at the edge cases the sample holds.
#include "sapbw/ExtractSAPBW.h"
#include "ExtractBaseGenericSteps.h"
#include "sap/ExtractSAPRFC.h"
#include "DemoRepository.h"
#include "TalvexViewObj.h"
#include "../ExtractionFixture.h"
#include "../ExtractWizardRun.h"
#include "SapBwSourceGenerator.h"
#include "windows/fExtractWizard.h"

#include "ScriptedDialogs.h"
#include "StatementTrace.h"
#include "cleanup/RepoCleanUp.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "kwVarnokBase.h"
#include "logging/kwLogTreeMsg.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QScopeGuard>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using talvex::test::ScriptedMessageBoxes;
using R = TLogTreeMessageResultKW;

namespace {

// The rows only one of two dumps holds, each marked with the dump's sign.
QString DumpDifference(const QStringList& AExpected, const QStringList& AActual)
{
    const QSet<QString> expected(AExpected.begin(), AExpected.end()), actual(AActual.begin(), AActual.end());
    QStringList out;
    for (const QString& r : AExpected)
        if (!actual.contains(r))
            out << u'-' + r;
    for (const QString& r : AActual)
        if (!expected.contains(r))
            out << u'+' + r;
    return out.join(u'\n');
}

// Asks for the stop as the given step starts: the step does its work (those that read the source read no
// row), and the run stops after it with the repository still marked as extracting.
class TExtractorSAPBWStoppedAt : public TExtractorSAPBW
{
public:
    explicit TExtractorSAPBWStoppedAt(std::function<bool(const TExtractorStepBase*)> AAt) : FAt(std::move(AAt)) {}
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorSAPBW::BeforeStep(AStep, AContinue);
        if (FAt(AStep))
            Terminate();
    }

private:
    std::function<bool(const TExtractorStepBase*)> FAt;
};

// The step of exactly that class (not of one derived from it).
template <class TStep> bool IsStep(const TExtractorStepBase* AStep)
{
    return typeid(*AStep) == typeid(TStep);
}

class SAPBWExtraction : public talvex::test::SampleSourceTest
{
protected:
    void SetUp() override
    {
        RegisterExtractSAPBWClasses();
        SetUpSample(TERPType::ERPTypeSAPBW, QStringLiteral("SAP BW Repo"), QStringLiteral(TALVEX_SAPBW_SAMPLE_DB),
                    QStringLiteral("SAPBWSRC"), [this](TTalvexRepoSetting& s) {
                        s.SourceSAPViaRFC = false;
                        s.SourceSAPRFCExtractPath = dir.path();
                    });
    }
    // Statements run on the sample source (attached to the repository as "bwsrc") before a test extracts it.
    void ChangeSource(const QStringList& AStatements)
    {
        talvex::test::ExecSQL(dm->dbRepo(), QStringLiteral("ATTACH DATABASE '") + dir.filePath("src.sqlite") +
                                                QStringLiteral("' AS bwsrc"));
        for (const QString& sql : AStatements)
            talvex::test::ExecSQL(dm->dbRepo(), sql);
        talvex::test::ExecSQL(dm->dbRepo(), QStringLiteral("DETACH DATABASE bwsrc"));
    }
    // An extractor of the test's languages, sent the row way where rowWay is set.
    std::unique_ptr<TExtractorSAPBW> NewExtractor() const
    {
        auto e = std::make_unique<TExtractorSAPBW>();
        e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
        e->SetRowWay(rowWay);
        return e;
    }
    static bool Run(TExtractorSAPBW& e)
    {
        QString err;
        EXPECT_TRUE(e.ExtractorStepsCheck(err)) << err.toStdString();
        ScriptedMessageBoxes boxes;
        return e.RunExtract();
    }
    static QStringList Entries(const TExtractorBase& e, R AAtLeast) { return talvex::test::LogEntries(e, AAtLeast); }
    // Every DD_ table the extraction writes, row by row in a fixed order.
    QStringList Dump() const
    {
        QStringList out;
        for (const char* t : {"DD_DOMAIN", "DD_DOMAIN_DESC", "DD_DOMAINVALUE", "DD_DOMAINVALUE_DESC", "DD_DATAELEMENT",
                              "DD_DATAELEMENT_DESC", "DD_TABLE", "DD_TABLE_DESC", "DD_FIELD", "DD_FIELD_DESC",
                              "DD_INDEX", "DD_INDEXITEM", "DD_RELATIONSHIP", "DD_RELATIONSHIPITEM", "DD_TREE",
                              "DD_TREE_DESC", "DD_TREENODECLASS", "DD_TREENODECLASS_DESC", "DD_TREENODE",
                              "DD_TREENODE_DESC", "DD_TREESTRUCT", "DD_TREENODE_TABLE"}) {
            QStringList rows = Rows(QStringLiteral("SELECT * FROM ") + QLatin1String(t));
            rows.sort();
            for (const QString& r : rows)
                out << QLatin1String(t) + u':' + r;
        }
        return out;
    }
    // Every DD_ table of the repository but the settings, each row with its rowid in rowid order (the order
    // the rows went in), every value as its SQL literal.
    QStringList DumpWithRowids() const
    {
        QStringList out;
        for (const QString& t : Rows("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE 'DD\\_%' "
                                     "ESCAPE '\\' AND name<>'DD_SETTING' ORDER BY name")) {
            QStringList quoted{QStringLiteral("rowid")};
            for (const QString& c :
                 Rows(QStringLiteral("SELECT name FROM pragma_table_info('") + t + QStringLiteral("') ORDER BY cid")))
                quoted << QStringLiteral("quote(") + c + u')';
            for (const QString& r : Rows(QStringLiteral("SELECT ") + quoted.join(QStringLiteral("||','||")) +
                                         QStringLiteral(" FROM ") + t + QStringLiteral(" ORDER BY rowid")))
                out << t + u':' + r;
        }
        return out;
    }
    // Runs the whole extraction; a failure fails the test with the run's errors.
    void Extract()
    {
        auto e = NewExtractor();
        const bool ok = Run(*e);
        ASSERT_TRUE(ok) << Entries(*e, R::ltrError).join('\n').toStdString();
        log = Entries(*e, R::ltrInfo);
    }
    // A restart from the step AFrom finds, over the repository as it is.
    void ExtractFrom(bool (*AFrom)(const TExtractorStepBase*))
    {
        auto e = NewExtractor();
        TExtractorStepList& steps = e->ExtractorSteps();
        for (int i = 0; i < steps.ExtractorStepsCount(); ++i)
            if (AFrom(steps.ExtractorSteps(i))) {
                steps.SelectForRestartFromStep(steps.ExtractorSteps(i));
                break;
            }
        const bool ok = Run(*e);
        ASSERT_TRUE(ok) << Entries(*e, R::ltrError).join('\n').toStdString();
        log = Entries(*e, R::ltrInfo);
    }
    // A run stopped after the logical tables: the repository as the reorganisation finds it.
    void ExtractUpToTheReorganisation()
    {
        TExtractorSAPBWStoppedAt stopped(IsStep<TExtractorStepSAPBW_LogicalTableCreate>);
        stopped.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
        EXPECT_FALSE(Run(stopped));
    }
    // The whole run over a repository a stopped run left marked as extracting (the restart offer answered yes).
    void ExtractAfterAStop()
    {
        auto e = NewExtractor();
        QString err;
        EXPECT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
        ScriptedMessageBoxes boxes({mrYes});
        EXPECT_TRUE(e->RunExtract()) << Entries(*e, R::ltrError).join('\n').toStdString();
        log = Entries(*e, R::ltrInfo);
    }
    // How many names the reorganisation's names pass of ATable's descriptions ("DD_TABLE_DESC", "DD_FIELD_DESC")
    // wrote in the last run's log: the pass is the last of its title (the run fills the descriptions earlier too).
    int NamesWritten(const QString& ATable) const
    {
        const QString title = ATable + QStringLiteral(": update empty description texts");
        const auto at = std::find_if(log.rbegin(), log.rend(), [&title](const QString& AEntry) {
                            return AEntry.startsWith(title);
                        }).base();
        const auto written = std::find_if(at, log.end(), [](const QString& AEntry) {
            return AEntry.startsWith(QLatin1String("names changed: "));
        });
        return written == log.end() ? -1 : written->mid(15).section(u' ', 0, 0).toInt();
    }
    // The simulated SAP BW system, serving the test's copy of the sample through its export module, as the
    // source of ASetting (its logon, the export module and the extract folder "extract" are set); the program
    // reaches it as it would reach SAP's library until the answer goes.
    [[nodiscard]] auto UseTheSimulatedBWSystem(TTalvexRepoSetting& ASetting)
    {
        InstallSAPRFCConnectivity();
        const QString password = QStringLiteral("bw-Pa55word");
        EXPECT_TRUE(talvex::test::ServeSimulatedSAPSystem(dir.filePath("users.txt"), password, dir.filePath("src.sqlite")));
        varnok::RfcLibraryName = QStringLiteral(TALVEX_RFCSIM_DIR "/librfcsim.so");
        QDir(dir.path()).mkpath(QStringLiteral("extract"));
        talvex::test::SetSimulatedSAPLogon(ASetting, password,
                                           TTalvexRepoSetting::SourceSAPRFCFuncNameDefaultByERPType(TERPType::ERPTypeSAPBW),
                                           dir.filePath("extract"));
        return qScopeGuard([] {
            qunsetenv("TALVEX_RFCSIM_SOURCE");
            varnok::RfcLibraryName = varnok::DefaultRfcLibraryName();
        });
    }
    // A whole run through the simulated SAP BW system into a new repository (the one open is closed), which
    // must succeed; its warnings.
    QString ExtractThroughTheSimulatedSystem()
    {
        dm->DBRepoClose();
        TTalvexRepoSetting s;
        s.Name = QStringLiteral("SAP BW RFC Repo %1").arg(++talvex::test::ProcessDataModule().Repos);
        s.ERPType = TERPType::ERPTypeSAPBW;
        s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.SourceDBConnectionDefName = "SAPBWSRC";
        const auto simulated = UseTheSimulatedBWSystem(s);
        talvex::test::CreateSQLiteRepository(*dm, s, dir.filePath("rfc.sqlite"));
        talvex::test::OpenRepository(*dm, s.IniFileSectionName);
        auto e = NewExtractor();
        const bool ok = Run(*e);
        EXPECT_TRUE(ok) << Entries(*e, R::ltrWarning).join('\n').toStdString();
        return Entries(*e, R::ltrWarning).join('\n');
    }
    QStringList log;
    bool rowWay = false;
};


TEST_F(SAPBWExtraction, StepListAndGrantList)
{
    auto e = NewExtractor();
    const TExtractorStepList& steps = e->ExtractorSteps();
    ASSERT_EQ(steps.ExtractorStepsCount(), 43);
    const std::pair<int, const char*> captions[] = {
        {6, "DD01L / Domain"},
        {12, "DD02L / Table"},
        {15, "DD03L / Field"},
        {18, "RSDCUBE / Cube"},
        {21, "RSDODSOT / ODS Description"},
        {22, "RSDDIME / Dimensions"},
        {24, "Delete Fact Tables Dimension Fields without Relationships"},
        {25, "RSDCHA / Dimension to R-Table Relationship"},
        {27, "RSDUNI / Dimension to R-Table Relationship"},
        {29, "Fill Dimension Table non PKFields Technical Hints for Relationships (Charact.)"},
        {31, "RSDIOBJT / InfoObject Texts"},
        {34, "Fill Relationships beetween Characteristics (SID to SID / Tim Attr) - Tables"},
        {37, "RSDAREA / InfoArea Tree"},
        {38, "RSDAREAT / InfoArea Tree Text"},
        {39, "RSDAREA / add Cube+ODS References"},
        {40, "Prefix all missing Table Descriptions"},
        {41, "Create Logical Facts, Dimension and Characteristics"},
        {42, "Reorganisation of Repository after Extract"},
    };
    for (const auto& [index, caption] : captions)
        EXPECT_EQ(steps.ExtractorSteps(index)->DescriptionText(), QString::fromUtf8(caption)) << index;
    for (int i = 0; i < steps.ExtractorStepsCount(); ++i)
        EXPECT_TRUE(steps.ExtractorSteps(i)->Selected()) << i;
    for (int i = 1; i < steps.ExtractorStepsCount(); ++i)
        EXPECT_LE(static_cast<int>(steps.ExtractorSteps(i - 1)->ExtractorRestartArea()),
                  static_cast<int>(steps.ExtractorSteps(i)->ExtractorRestartArea()))
            << i;
    EXPECT_EQ(steps.GetStepByClass<TExtractorStepSAPBW_RSDIOBJ_STOS>()->UniqueStepShortName(), "RSDIOBJ_STOS");
    auto grants = e->SourceGrantTableNameList();
    ASSERT_EQ(grants->size(), 29);
    EXPECT_EQ(grants->front(), "DD01L");
    EXPECT_EQ(grants->at(14), "RSDIOBJ");
    EXPECT_EQ(grants->back(), "RSDAREAT");
    EXPECT_NE(dynamic_cast<TExtractorSAPBW*>(ExtractorClassForERPType(TERPType::ERPTypeSAPBW)().get()), nullptr);
}

TEST_F(SAPBWExtraction, SampleSourceIntoANewRepository)
{
    Extract();
    // Only the active BW tables of the eight kinds: the tables of an inactive InfoCube and ODS object, the
    // dimension of a modified version, a table of an unknown kind and a non-BW table are not there.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME IN ('/BIC/FZOLDCUBE','/BIC/DZOLDCUBE1',"
                  "'/BIC/AZODSOLD00','/BI0/D0SD_C013','/BIC/XZCOLOR','RSDCUBE')"),
              "0");
    EXPECT_EQ(One("SELECT DD_TABLENAME || ':' || DD_TABLETYPE || ':' || TEMP_EXTRACT_INFO1 FROM DD_TABLE WHERE "
                  "TEMP_EXTRACT_INFO2 = 'X' AND DD_TABLENAME LIKE '/BI%' ORDER BY 1"),
              "/BI0/ASD_O0100:9:0SD,/BI0/F0SD_C01:0:0SD,/BIC/FZMULTI:1:ZNOAREA,/BIC/FZSALES:0:ZSALES_AREA");
    const std::pair<const char*, const char*> kinds[] = {
        {"/BIC/DZMULTI1", "3"}, {"/BI0/D0SD_C01P", "2"}, {"/BI0/RMATERIAL", "4"}, {"/BI0/SMATERIAL", "5"},
        {"/BI0/PMATERIAL", "6"}, {"/BI0/QMATERIAL", "7"}, {"/BI0/TMATERIAL", "8"}};
    for (const auto& [table, kind] : kinds)
        EXPECT_EQ(One(QStringLiteral("SELECT DD_TABLETYPE FROM DD_TABLE WHERE DD_TABLENAME = '%1'").arg(table)), kind)
            << table;
    // The fact key field of the dimension no active InfoCube uses is gone, and so is the RSSID field that is
    // no key of a fact table.
    EXPECT_EQ(One("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME = '/BI0/F0SD_C01' ORDER BY POSIT"),
              "KEY_0SD_C01P,KEY_0SD_C01T,KEY_0SD_C01U,KEY_0SD_C011,KEY_0SD_C012,AMOUNT,QUANTITY");
    EXPECT_EQ(One("SELECT DD_DATAELEMENTNAME FROM DD_FIELD WHERE DD_TABLENAME = '/BI0/D0SD_C011' AND DD_FIELDNAME = "
                  "'SID_0SOLD_TO'"),
              "RSSID");
    // Texts: InfoCube, MultiProvider, ODS object, dimension, InfoObject; an empty long text writes nothing and
    // the description without a BW text gets its prefix.
    EXPECT_EQ(Rows("SELECT DD_TABLENAME || '|' || DD_LANGUAGE_ID || '|' || SHORT_DESC || '|' || LONG_DESC FROM "
                   "DD_TABLE_DESC WHERE DD_TABLENAME IN ('/BI0/F0SD_C01','/BIC/FZSALES','/BIC/FZMULTI',"
                   "'/BI0/ASD_O0100','/BI0/D0SD_C011','/BI0/SMATERIAL') ORDER BY 1"),
              QStringList({"/BI0/ASD_O0100|D|(ODS)-Auftragspositionen|(ODS)-Auftragspositionen",
                           "/BI0/ASD_O0100|E|(ODS)-Sales order items|(ODS)-Sales order items",
                           "/BI0/D0SD_C011|D|(D)-Kunde/0SD_C011|(D)-Kunde/0SD_C011",
                           "/BI0/D0SD_C011|E|(D)-Customer/0SD_C011|(D)-Customer/0SD_C011",
                           "/BI0/F0SD_C01|D|(F)-Kundenumsatz|(F)-Kundenumsatz",
                           "/BI0/F0SD_C01|E|(F)-Customer sales|(F)-Customer sales",
                           "/BI0/SMATERIAL|D|(S)-Material/0MATERIAL|(S)-Material",
                           "/BI0/SMATERIAL|E|(S)-Material/0MATERIAL|(S)-Material",
                           "/BIC/FZMULTI|D|(FM)-/BIC/FZMULTI|(FM)-/BIC/FZMULTI",
                           "/BIC/FZMULTI|E|(FM)-Sales multi|(FM)-Sales multi",
                           "/BIC/FZSALES|D|(F)-/BIC/FZSALES|(F)-/BIC/FZSALES", "/BIC/FZSALES|E|(F)-Sales|(F)-Sales"}));
    EXPECT_EQ(Rows("SELECT DD_TABLENAME || '|' || DD_FIELDNAME || '|' || DD_LANGUAGE_ID || '|' || SHORT_DESC FROM "
                   "DD_FIELD_DESC WHERE DD_TABLENAME IN ('/BI0/F0SD_C01','/BI0/D0SD_C011','/BI0/D0SD_C012') AND "
                   "DD_FIELDNAME IN ('KEY_0SD_C011','DIMID','AMOUNT','SID_0SOLD_TO','SID_ZCOLOR') ORDER BY 1"),
              QStringList({"/BI0/D0SD_C011|DIMID|D|DimID-Kunde", "/BI0/D0SD_C011|DIMID|E|DimID-Customer",
                           "/BI0/D0SD_C011|SID_0SOLD_TO|D|SID-Kunde", "/BI0/D0SD_C011|SID_0SOLD_TO|E|SID-Customer",
                           "/BI0/D0SD_C012|DIMID|D|DimID-Material", "/BI0/D0SD_C012|DIMID|E|DimID-Material",
                           "/BI0/D0SD_C012|SID_ZCOLOR|D|Stammdaten-ID", "/BI0/D0SD_C012|SID_ZCOLOR|E|SID-Colour",
                           "/BI0/F0SD_C01|AMOUNT|D|Betrag", "/BI0/F0SD_C01|AMOUNT|E|Amount",
                           "/BI0/F0SD_C01|KEY_0SD_C011|D|DimID-Kunde", "/BI0/F0SD_C01|KEY_0SD_C011|E|DimID-Customer"}));
    EXPECT_TRUE(log.contains("no valid description text for the characteristic found: /BI0/D0SD_C012/SID_ZCOLOR/D :: "))
        << log.join('\n').toStdString();

    // Relationships: dimensions to their fact in the order of the source rows, numbered from 1.
    EXPECT_EQ(Rows("SELECT R.DD_RELATIONSHIP_ID || '|' || R.DD_PARENT_TABLENAME || '|' || I.DD_PARENT_FIELDNAME || "
                   "'|' || R.DD_CHILD_TABLENAME || '|' || I.DD_CHILD_FIELDNAME FROM DD_RELATIONSHIP R, "
                   "DD_RELATIONSHIPITEM I WHERE I.DD_RELATIONSHIP_ID = R.DD_RELATIONSHIP_ID AND "
                   "R.DD_CHILD_TABLENAME = '/BI0/F0SD_C01' ORDER BY R.DD_RELATIONSHIP_ID"),
              QStringList({"1|/BI0/D0SD_C01P|DIMID|/BI0/F0SD_C01|KEY_0SD_C01P",
                           "2|/BI0/D0SD_C01T|DIMID|/BI0/F0SD_C01|KEY_0SD_C01T",
                           "3|/BI0/D0SD_C01U|DIMID|/BI0/F0SD_C01|KEY_0SD_C01U",
                           "4|/BI0/D0SD_C011|DIMID|/BI0/F0SD_C01|KEY_0SD_C011",
                           "5|/BI0/D0SD_C012|DIMID|/BI0/F0SD_C01|KEY_0SD_C012"}));
    const QString items = QStringLiteral(
        "SELECT R.DD_PARENT_TABLENAME || '|' || I.DD_PARENT_FIELDNAME || '|' || R.DD_CHILD_TABLENAME || '|' || "
        "I.DD_CHILD_FIELDNAME FROM DD_RELATIONSHIP R, DD_RELATIONSHIPITEM I WHERE I.DD_RELATIONSHIP_ID = "
        "R.DD_RELATIONSHIP_ID AND R.DD_RELATIONSHIP_ID < 1000000 AND %1 ORDER BY 1");
    // SID views to dimensions: a reference characteristic through its basic characteristic, time and unit
    // dimensions by their own steps, the package dimension by none.
    EXPECT_EQ(Rows(items.arg("R.DD_CHILD_TABLENAME LIKE '/BI0/D0SD_C01_'")),
              QStringList({"/BI0/RCALDAY|SID|/BI0/D0SD_C01T|SID_0CALDAY",
                           "/BI0/RCALMONTH|SID|/BI0/D0SD_C01T|SID_0CALMONTH",
                           "/BI0/RCURRENCY|SID|/BI0/D0SD_C01U|SID_0CURRENCY",
                           "/BI0/RCUSTOMER|SID|/BI0/D0SD_C011|SID_0SOLD_TO",
                           "/BI0/RMATERIAL|SID|/BI0/D0SD_C012|SID_0MATERIAL",
                           "/BI0/RMAT_PLANT|SID|/BI0/D0SD_C012|SID_0MAT_PLANT",
                           "/BIC/RZCOLOR|SID|/BI0/D0SD_C012|SID_ZCOLOR"}));
    EXPECT_EQ(One("SELECT TEMP_EXTRACT_INFO2 FROM DD_FIELD WHERE DD_FIELDNAME = 'SID_0SOLD_TO'"), "0CUSTOMER");
    EXPECT_EQ(One("SELECT TECH_DESC FROM DD_FIELD WHERE DD_FIELDNAME = 'SID_0MAT_PLANT'"), "0PLANT=PLANT\r\n");
    // SID tables to the view, attribute, text and time-dependent tables that exist; compounding; navigation
    // attributes (no relationship for the one without an SID table, none for a display attribute).
    EXPECT_EQ(Rows(items.arg("R.DD_PARENT_TABLENAME IN ('/BI0/SMATERIAL','/BI0/SPLANT','/BI0/SMATL_GROUP',"
                             "'/BI0/SDIVISION','/BIC/SZCOLOR') AND R.DD_CHILD_TABLENAME NOT LIKE '/BI__R%' "
                             "AND R.DD_CHILD_TABLENAME NOT LIKE '/BI__T%'")),
              QStringList({"/BI0/SDIVISION|DIVISION|/BI0/QMATERIAL|DIVISION",
                           "/BI0/SMATERIAL|MATERIAL|/BI0/PMATERIAL|MATERIAL",
                           "/BI0/SMATERIAL|MATERIAL|/BI0/QMATERIAL|MATERIAL",
                           "/BI0/SMATL_GROUP|MATL_GROUP|/BI0/PMATERIAL|MATL_GROUP",
                           "/BI0/SMATL_GROUP|MATL_GROUP|/BI0/PMAT_PLANT|MATL_GROUP",
                           "/BI0/SPLANT|PLANT|/BI0/SMAT_PLANT|PLANT"}));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_PARENT_TABLENAME = '/BI0/SMATERIAL' AND "
                  "DD_CHILD_TABLENAME IN ('/BI0/RMATERIAL','/BI0/TMATERIAL')"),
              "2");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME IN ('/BI0/D0SD_C01P',"
                  "'/BI0/PCUSTOMER') AND DD_PARENT_TABLENAME NOT LIKE '/BI0/SCUSTOMER'"),
              "0");

    // The InfoArea tree: a parent that is no active InfoArea hangs its child under the root; a text without
    // long text leaves the InfoArea's name; ODS and fact tables under their InfoArea, none for an InfoArea
    // without a node.
    EXPECT_EQ(Rows("SELECT N.TEMP_EXTRACT_INFO1 || '<' || COALESCE(P.TEMP_EXTRACT_INFO1, 'root') FROM DD_TREESTRUCT S, "
                   "DD_TREENODE N LEFT JOIN DD_TREENODE P ON P.DD_TREE_ID = 1 AND P.DD_TREENODE_ID = "
                   "S.DD_PARENTNODE_ID WHERE S.DD_TREE_ID = 1 AND N.DD_TREE_ID = 1 AND N.DD_TREENODE_ID = "
                   "S.DD_CHILDNODE_ID ORDER BY 1"),
              QStringList({"0SALES<root", "0SD<0SALES", "ZSALES_AREA<root"}));
    EXPECT_EQ(Rows("SELECT N.TEMP_EXTRACT_INFO1 || '|' || D.DD_LANGUAGE_ID || '|' || D.SHORT_DESC FROM "
                   "DD_TREENODE_DESC D, DD_TREENODE N WHERE D.DD_TREE_ID = 1 AND N.DD_TREE_ID = 1 AND "
                   "N.DD_TREENODE_ID = D.DD_TREENODE_ID AND N.DD_TREENODE_ID > 1 ORDER BY 1"),
              QStringList({"0SALES|D|(0SALES)", "0SALES|E|Sales and Distribution (0SALES)",
                           "0SD|D|Verkaufsbelege (0SD)", "0SD|E|Sales Documents (0SD)",
                           "ZSALES_AREA|D|(ZSALES_AREA)", "ZSALES_AREA|E|Own sales analyses (ZSALES_AREA)"}));
    EXPECT_EQ(Rows("SELECT DD_TREE_ID || '|' || DD_LANGUAGE_ID || '|' || SHORT_DESC FROM DD_TREE_DESC ORDER BY 1"),
              QStringList({"1|D|Physical InfoArea Tree", "1|E|Physical InfoArea Tree", "2|D|Logical InfoArea Tree",
                           "2|E|Logical InfoArea Tree"}));
    EXPECT_EQ(Rows("SELECT L.DD_TREE_ID || '|' || N.TEMP_EXTRACT_INFO1 || '|' || L.DD_TABLENAME FROM "
                   "DD_TREENODE_TABLE L, DD_TREENODE N WHERE N.DD_TREE_ID = L.DD_TREE_ID AND N.DD_TREENODE_ID = "
                   "L.DD_TREENODE_ID ORDER BY 1"),
              QStringList({"1|0SD|/BI0/ASD_O0100", "1|0SD|/BI0/F0SD_C01", "1|ZSALES_AREA|/BIC/FZSALES",
                           "2|0SD|/LX0/F0SD_C01", "2|ZSALES_AREA|/LXC/FZSALES"}));
}

TEST_F(SAPBWExtraction, LogicalTablesPresentTheStarByInfoObject)
{
    Extract();
    EXPECT_EQ(Rows("SELECT T.DD_TABLENAME || '|' || T.DD_TABLETYPE || '|' || COALESCE(T.PHYSICAL_TABLENAME, 'null') "
                   "|| '|' || D.SHORT_DESC FROM DD_TABLE T, DD_TABLE_DESC D WHERE D.DD_TABLENAME = T.DD_TABLENAME AND "
                   "D.DD_LANGUAGE_ID = 'E' AND T.DD_TABLENAME IN ('/LX0/F0SD_C01','/LXC/FZMULTI','/LXC/FZSALES',"
                   "'/LX0/D0SD_C012','/LXC/DZMULTI1','/LX0/SMATERIAL') ORDER BY 1"),
              QStringList({"/LX0/D0SD_C012|X|null|(DV)-Material/0SD_C012", "/LX0/F0SD_C01|V|null|(FV)-Customer sales",
                           "/LX0/SMATERIAL|Z|null|(SV)-Material/0MATERIAL", "/LXC/DZMULTI1|Y|null|(DMV)-Material/ZMULTI1",
                           "/LXC/FZMULTI|W|null|(FMV)-Sales multi", "/LXC/FZSALES|V|null|(FV)-Sales"}));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME LIKE '/LX%' AND DD_TABLENAME LIKE '/LX_/A%'"), "0");
    // One characteristic table: the SID key at its place, texts at +1000, attributes at +2000, time-dependent
    // attributes at +3000, without CHANGED and DATEFROM.
    EXPECT_EQ(One("SELECT DD_FIELDNAME || ':' || POSIT FROM DD_FIELD WHERE DD_TABLENAME = '/LX0/SMATERIAL' ORDER BY "
                  "POSIT"),
              "MATERIAL:1,TXTMD:1003,MATL_GROUP:2004,/BIC/ZCOLOR:2005,DIVISION:3006");
    // A dimension: DIMID and one field per characteristic, typed like the characteristic's own key field.
    EXPECT_EQ(Rows("SELECT DD_FIELDNAME || '|' || POSIT || '|' || DD_DATAELEMENTNAME FROM DD_FIELD WHERE "
                   "DD_TABLENAME = '/LX0/D0SD_C012' ORDER BY POSIT"),
              QStringList({"DIMID|1|RSDIMID", "0MATERIAL|2|/BI0/OIMATERIAL", "ZCOLOR|3|/BIC/OIZCOLOR",
                           "0MAT_PLANT|4|/BI0/OIMAT_PLANT"}));
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_FIELD_DESC WHERE DD_TABLENAME = '/LX0/D0SD_C011' AND DD_FIELDNAME = "
                  "'0SOLD_TO' AND DD_LANGUAGE_ID = 'E'"),
              "Customer");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD_DESC WHERE DD_TABLENAME = '/LX0/D0SD_C01P' AND DD_FIELDNAME <> "
                  "'DIMID'"),
              "0");
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_FIELD_DESC WHERE DD_TABLENAME = '/LX0/SMATERIAL' AND DD_FIELDNAME = "
                  "'DIVISION' AND DD_LANGUAGE_ID = 'E'"),
              "(Q) Division");
    // Relationships with their ids + 1000000: no self-reference of a characteristic, compounding kept, the
    // characteristic to the dimension with its component fixed from the hints.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_PARENT_TABLENAME = DD_CHILD_TABLENAME"), "0");
    EXPECT_EQ(Rows("SELECT I.DD_RELATIONSHIP_ID || '|' || I.POSIT || '|' || I.DD_PARENT_TABLENAME || '|' || "
                   "I.DD_PARENT_FIELDNAME || '|' || I.DD_CHILD_TABLENAME || '|' || I.DD_CHILD_FIELDNAME FROM "
                   "DD_RELATIONSHIPITEM I WHERE I.DD_CHILD_TABLENAME IN ('/LX0/D0SD_C012','/LX0/SMAT_PLANT',"
                   "'/LX0/F0SD_C01') AND I.DD_PARENT_TABLENAME NOT LIKE '/LX0/D0SD_C01_' ORDER BY 1"),
              QStringList({"1000011|1|/LX0/SMATERIAL|MATERIAL|/LX0/D0SD_C012|0MATERIAL",
                           "1000012|1|/LX0/SMAT_PLANT|PLANT|/LX0/D0SD_C012|0PLANT",
                           "1000012|2|/LX0/SMAT_PLANT|MAT_PLANT|/LX0/D0SD_C012|0MAT_PLANT",
                           "1000013|1|/LXC/SZCOLOR|/BIC/ZCOLOR|/LX0/D0SD_C012|ZCOLOR",
                           "1000044|1|/LX0/SPLANT|PLANT|/LX0/SMAT_PLANT|PLANT",
                           "1000046|1|/LX0/SMATL_GROUP|MATL_GROUP|/LX0/SMAT_PLANT|MATL_GROUP"}));
    // An empty text is null, the same on every repository kind: no logical field names an empty parent.
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME LIKE '/LX%' AND (DD_PARENT_TABLENAME = '' OR "
                  "DD_PARENT_FIELDNAME = '' OR TEMP_EXTRACT_INFO1 = '' OR TEMP_EXTRACT_INFO2 = '')"),
              "0");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIPITEM WHERE DD_CHILD_FIELDVALUE_FIXED = ''"), "0");
}

TEST_F(SAPBWExtraction, ASecondExtractionGivesTheSameRepository)
{
    Extract();
    const QStringList first = Dump();
    Extract();
    EXPECT_GT(first.size(), 500);
    EXPECT_EQ(first, Dump());
}

// A repository kind whose schema does not delete dependent rows itself: the logical rebuild removes the
// descriptions, items and tree rows of what it drops, so nothing of an InfoCube that has gone stays behind
// and two rebuilds in a row give the same rows.
TEST_F(SAPBWExtraction, RebuildingTheLogicalTablesWithoutCascadingDeletesLeavesNoStrays)
{
    Extract();
    for (const QString& trigger : Rows("SELECT name FROM sqlite_master WHERE type = 'trigger'"))
        talvex::test::ExecSQL(dm->dbRepo(), QStringLiteral("DROP TRIGGER ") + trigger);
    // The InfoCube ZSALES goes from the physical model.
    for (const char* sql :
         {"DELETE FROM DD_RELATIONSHIPITEM WHERE DD_CHILD_TABLENAME = '/BIC/FZSALES'",
          "DELETE FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME = '/BIC/FZSALES'",
          "DELETE FROM DD_TREENODE_TABLE WHERE DD_TABLENAME = '/BIC/FZSALES'",
          "DELETE FROM DD_FIELD_DESC WHERE DD_TABLENAME = '/BIC/FZSALES'",
          "DELETE FROM DD_FIELD WHERE DD_TABLENAME = '/BIC/FZSALES'",
          "DELETE FROM DD_TABLE_DESC WHERE DD_TABLENAME = '/BIC/FZSALES'",
          "DELETE FROM DD_TABLE WHERE DD_TABLENAME = '/BIC/FZSALES'"})
        talvex::test::ExecSQL(dm->dbRepo(), QString::fromUtf8(sql));
    auto rebuild = [&] {
        auto e = NewExtractor();
        e->ExtractorSteps().SelectForRestartFromStep(
            e->ExtractorSteps().GetStepByClass<TExtractorStepSAPBW_LogicalTableCreate>());
        ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    };
    rebuild();
    const QStringList first = Dump();
    EXPECT_EQ(first.filter(QStringLiteral("/LXC/FZSALES")).join('\n').toStdString(), "");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_DESC WHERE DD_TREE_ID = 2"), "8");
    rebuild();
    EXPECT_EQ(first.join('\n').toStdString(), Dump().join('\n').toStdString());
}

// The two ways a SQLite repository is written, the statements of the set-based ways and the row way a server
// repository takes (asked for by SetRowWay), give the same repository, every table row for row (with rowids where
// both ways write in one order), on a table of sources: the sample, a small generated source holding the odd cases
// the BW rules know, and the sample with odd rows added to its source or to the repository a run left (then
// rebuilt from a later step, twice: the reorganisation after the step gives new tables their descriptions in its
// first run). The set way must have written in statements what the case names; after it the case checks the
// rules at its odd rows.
TEST_F(SAPBWExtraction, BothWaysGiveTheSameRepository)
{
    // A characteristic of odd rows written into the repository before the relationships of the SID tables and
    // the logical tables are rebuilt (see the checks of the case).
    const QString logicalLongText = QString(250, u'x') + QStringLiteral("äö");
    const QStringList logicalRows{
        // a characteristic with SID, attribute, time-dependent attribute and text tables
        "INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE,TEMP_EXTRACT_INFO1) VALUES ('/BIC/SZODD','5',''),"
        "('/BIC/PZODD','6',NULL),('/BIC/QZODD','7',NULL),('/BIC/TZODD','8',NULL)",
        "INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) VALUES "
        "('/BIC/SZODD','E','(S)-Odd (one)-two','')",
        "INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) VALUES "
        "('/BIC/SZODD','D','(S)-Übel','(S)-Lang')",
        // the key without a position and with an empty text; stamps that stay out; an attribute that the
        // text table defines once more (the first one stays) and one that differs in case only
        "INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,TEMP_EXTRACT_INFO2,DD_PARENT_TABLENAME) "
        "VALUES ('/BIC/SZODD','/BIC/ZODD',NULL,'Y','','/BIC/PZODD'),('/BIC/PZODD','/BIC/ZODD',1,'Y',NULL,NULL),"
        "('/BIC/PZODD','CHANGED',2,'N',NULL,NULL),('/BIC/PZODD','ATTR',3,'N','','X'),"
        "('/BIC/TZODD','ATTR',2,'N',NULL,NULL),('/BIC/TZODD','DATEFROM',3,'N',NULL,NULL),"
        "('/BIC/QZODD','attr',4,'N',NULL,NULL)",
        "INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) VALUES "
        "('/BIC/SZODD','/BIC/ZODD','E','',NULL),('/BIC/PZODD','ATTR','E','Attribute',''),"
        "('/BIC/TZODD','ATTR','E','','Text long'),('/BIC/TZODD','DATEFROM','E','Valid from',NULL),"
        "('/BIC/QZODD','attr','E','Lower',NULL),('/BIC/PNOKEY','PKEY','E','Key of P',NULL),"
        "('/BIC/PZODD','GHOST','E','No field',NULL)",
        // relationships of the characteristic to itself once logical
        "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME,DD_RELATTYPE) "
        "VALUES (900001,'/BIC/SZODD','/BIC/PZODD','N'),(900002,'/BIC/SZODD','/BIC/QZODD','')",
        "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
        "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME) VALUES (900001,1,'/BIC/SZODD','/BIC/ZODD','/BIC/PZODD',"
        "'/BIC/ZODD')",
        // SID tables: of a characteristic whose name starts with a digit (its tables are in the SAP
        // namespace), with two key fields and only a text table; of a short name; without key fields
        "INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE) VALUES ('/BIC/S0DIGIT','5'),('/BI0/TDIGIT','8'),"
        "('/BIC/T0DIGIT','8'),('/BIC/S','5'),('/BIC/R','1'),('/BIC/SNOKEY','5'),('/BIC/PNOKEY','6')",
        "INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG) VALUES ('/BIC/S0DIGIT','B',2,'Y'),"
        "('/BIC/S0DIGIT','A',1,'Y'),('/BIC/S0DIGIT','SID',3,'N'),('/BIC/S','S',1,'Y'),"
        "('/BIC/SNOKEY','SID',1,'N'),('/BIC/PNOKEY','PKEY',1,'Y')",
        // a characteristic whose name is not plain ASCII, with its key fields written last first
        "INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE) VALUES ('/BIC/SZÖL\U0001F600','5'),"
        "('/BIC/PZÖL\U0001F600','6')",
        "INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG) VALUES ('/BIC/SZÖL\U0001F600','Z',3,'Y'),"
        "('/BIC/SZÖL\U0001F600','Y',2,'Y'),('/BIC/SZÖL\U0001F600','X',1,'Y'),('/BIC/PZÖL\U0001F600','X',1,'Y'),"
        "('/BIC/PZÖL\U0001F600','Ä',2,'N')",
        // a text the limit cuts once prefixed
        "INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC) VALUES "
        "('/BIC/QZODD','attr','D','" +
            logicalLongText + "')"};
    // A characteristic with four key fields and its dimensions, written into the repository before the logical
    // tables are rebuilt.
    auto text = [](int AFill, const QString& AFollow) { return QString(AFill, u'x') + AFollow; };
    QStringList dimensionRows{
        "INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE) VALUES ('/BIC/SZQUAD','5'),('/BIC/RZQUAD','4'),"
        "('/BIC/TZQUAD','8'),('/BIC/DZQCUBE1','2'),('/BIC/DZQCUBEP','2')",
        // the SID table's key fields, each with its own data element; the view's; the dimensions'
        "INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,DD_DATAELEMENTNAME,TECH_DESC) VALUES "
        "('/BIC/SZQUAD','A',1,'Y','DEA',NULL),('/BIC/SZQUAD','B',2,'Y','DEB',NULL),"
        "('/BIC/SZQUAD','C',3,'Y','DEC',NULL),('/BIC/SZQUAD','ZQUAD',4,'Y','DEQ',NULL),"
        "('/BIC/DZQCUBE1','DIMID',1,'Y','RSDIMID',NULL),"
        "('/BIC/DZQCUBE1','SID_ZQUAD',2,'N','RSSID','ZCA=A' || char(13) || char(10) || 'ZCB=OTHER' || char(13) || "
        "char(10) || 'noequals' || char(13) || char(10)),"
        "('/BIC/DZQCUBE1','NOSID',3,'N','RSSID',NULL),('/BIC/DZQCUBEP','SID_ZQUAD',2,'N','RSSID',NULL)",
        "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME,DD_RELATTYPE,"
        "DD_CARDINALITY,DD_ORIGIN) VALUES (900010,'/BIC/SZQUAD','/BIC/RZQUAD','N','ZM','E'),"
        "(900011,'/BIC/RZQUAD','/BIC/DZQCUBE1','N','ZM','E'),(900012,'/BIC/RZQUAD','/BIC/DZQCUBE1','N','ZM','E'),"
        "(900013,'/BIC/RZQUAD','/BIC/DZQCUBEP','N','ZM','E')",
        "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
        "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME) VALUES (900010,1,'/BIC/SZQUAD','A','/BIC/RZQUAD','A'),"
        "(900010,2,'/BIC/SZQUAD','B','/BIC/RZQUAD','B'),(900010,3,'/BIC/SZQUAD','C','/BIC/RZQUAD','C'),"
        "(900010,4,'/BIC/SZQUAD','ZQUAD','/BIC/RZQUAD','ZQUAD'),"
        "(900011,1,'/BIC/RZQUAD','SID','/BIC/DZQCUBE1','SID_ZQUAD'),"
        "(900012,1,'/BIC/RZQUAD','SID','/BIC/DZQCUBE1','NOSID'),"
        "(900013,1,'/BIC/RZQUAD','SID','/BIC/DZQCUBEP','SID_ZQUAD')",
        "INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) VALUES "
        "('/BIC/DZQCUBE1','SID_ZQUAD','E','SID-Quad','SID-Quad long'),('/BIC/DZQCUBE1','NOSID','E','SID-','plain'),"
        "('/BIC/DZQCUBEP','SID_ZQUAD','E','SID-Pack',NULL)",
        // the SID table's descriptions, whose prefix grows by one character, end in a four- and a two-byte
        // character at the column's end
        "INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LONG_DESC) VALUES ('/BIC/SZQUAD','E','(S)-" +
            text(248, "😀") + "',NULL),('/BIC/SZQUAD','D','(S)-" + text(249, "é") + "','(S)-Lang')"};
    // text fields of the characteristic whose prefixed texts reach the column's end at every byte of é, € and 😀
    for (int fill = 242; fill <= 250; ++fill) {
        dimensionRows << QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG) VALUES "
                                        "('/BIC/TZQUAD','CUT%1',%1,'N')")
                             .arg(fill);
        dimensionRows << QStringLiteral(
                             "INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC) "
                             "VALUES ('/BIC/TZQUAD','CUT%1','E','%2')")
                             .arg(fill)
                             .arg(text(fill, QStringLiteral("é€😀")));
    }
    // A second SID table of the view ties the dimension join's rows.
    const QStringList tiedJoin =
        QString::fromUtf8(
            "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME) VALUES "
            "(900014,'/BIC/SZQUAD2','/BIC/RZQUAD');INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,"
            "DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME) VALUES "
            "(900014,1,'/BIC/SZQUAD2','A','/BIC/RZQUAD','A');INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,"
            "KEY_FLAG,DD_DATAELEMENTNAME) VALUES ('/BIC/SZQUAD2','A',1,'Y','DEA2')")
            .split(u';', Qt::SkipEmptyParts);
    // Twins among the data elements' texts (one text twice, texts differing only in case or blanks, long ones
    // whose names meet the column's length), empty and blank texts.
    const QString twinLongText = QString(50, u'L') + QStringLiteral(" long enough");
    const QStringList twinTexts{
        QStringLiteral("UPDATE bwsrc.DD04T SET DDTEXT = CASE rowid % 5 WHEN 0 THEN 'Amount' WHEN 1 THEN "
                       "'AMOUNT' WHEN 2 THEN 'Amount ' WHEN 3 THEN '") +
            twinLongText + QStringLiteral("' ELSE ' ' END WHERE rowid % 3 = 0"),
        QStringLiteral("UPDATE bwsrc.DD04T SET DDTEXT = '' WHERE rowid % 3 = 1 AND rowid % 7 = 1"),
        // The screen texts go first: the same as the text.
        QStringLiteral("UPDATE bwsrc.DD04T SET REPTEXT = DDTEXT, SCRTEXT_S = DDTEXT, SCRTEXT_M = DDTEXT, "
                       "SCRTEXT_L = DDTEXT WHERE rowid % 3 = 0 OR rowid % 7 = 1"),
        QStringLiteral("UPDATE bwsrc.RSDIOBJT SET TXTSH = ' ', TXTLG = ' ' WHERE rowid % 9 = 2")};
    // Fields the BW rule or the row way decides: a line-item SID column of a fact table left out, a key SID
    // column and a lower-case data element kept, a field without data element given the generic one, two names
    // that differ in case only, a position given as a number.
    const QStringList factFields{QStringLiteral(
        "INSERT INTO bwsrc.DD03L (TABNAME,FIELDNAME,AS4LOCAL,AS4VERS,POSITION,KEYFLAG,MANDATORY,ROLLNAME,INTLEN,"
        "DATATYPE,LENG,DECIMALS) VALUES "
        "('/BIC/FZSALES','SID_ZLINE','A','0000','0005',' ',' ','RSSID','000010','INT4','000010','000000'),"
        "('/BIC/FZSALES','SID_ZLOWER','A','0000','0006',' ',' ','rssid','000010','INT4','000010','000000'),"
        "('/BIC/FZSALES','KEY_ZSALESX','A','0000','0007','X','X','RSSID','000010','INT4','000010','000000'),"
        "('/BIC/FZSALES','NODE','A','0000','0008',' ','X',' ','000004','CHAR','000004','000000'),"
        "('/BIC/FZSALES','amount','A','0000','0009',' ',' ','/BI0/OIAMOUNT','000017','CURR','000017','000002'),"
        "('/BIC/DZSALES1','SID_ZEXTRA','A','0000',10,' ',' ','RSSID','000010','INT4','000010','000000')")};
    // Dictionary rows the active fields of the BW tables do not reach (a plain table's, an inactive field's or an
    // inactive data element's domain; a text of a language not extracted), two versions of one domain.
    const QStringList dictionaryRows{
        QStringLiteral("INSERT INTO bwsrc.DD02L (TABNAME,AS4LOCAL,AS4VERS,TABCLASS) VALUES "
                       "('ZPLAIN','A','0000','TRANSP')"),
        QStringLiteral(
            "INSERT INTO bwsrc.DD03L (TABNAME,FIELDNAME,AS4LOCAL,AS4VERS,POSITION,KEYFLAG,MANDATORY,ROLLNAME,"
            "INTLEN,DATATYPE,LENG,DECIMALS) VALUES "
            "('ZPLAIN','ZF','A','0000','0001','X','X','ZDE_PLAIN','000004','CHAR','000004','000000'),"
            "('/BIC/DZSALES1','ZBWFIELD','A','0000','0020',' ',' ','ZDE_BW','000004','CHAR','000004',"
            "'000000'),"
            "('/BIC/DZSALES1','ZOLDFIELD','N','0000','0021',' ',' ','ZDE_NFIELD','000004','CHAR','000004',"
            "'000000'),"
            "('/BIC/DZSALES1','.INCLUDE','A','0000','0022',' ',' ','ZDE_INCL','000004','CHAR','000004',"
            "'000000')"),
        QStringLiteral("INSERT INTO bwsrc.DD04L (ROLLNAME,AS4LOCAL,AS4VERS,DOMNAME,DATATYPE,LENG,DECIMALS) "
                       "VALUES ('ZDE_PLAIN','A','0000','ZDOM_PLAIN','CHAR','000004','000000'),"
                       "('ZDE_BW','A','0000','ZDOM_BW','CHAR','000004','000000'),"
                       "('ZDE_BW','N','0000','ZDOM_INACTIVE','CHAR','000004','000000'),"
                       "('ZDE_NFIELD','A','0000','ZDOM_NFIELD','CHAR','000004','000000'),"
                       "('ZDE_INCL','A','0000','ZDOM_INCL','CHAR','000004','000000')"),
        QStringLiteral("INSERT INTO bwsrc.DD04T (ROLLNAME,DDLANGUAGE,AS4LOCAL,AS4VERS,DDTEXT,SCRTEXT_M) "
                       "VALUES ('ZDE_BW','E','A','0000','BW element','BW el'),"
                       "('ZDE_BW','F','A','0000','element','el'),"
                       "('ZDE_PLAIN','E','A','0000','Plain element','Plain')"),
        QStringLiteral("INSERT INTO bwsrc.DD01L (DOMNAME,AS4LOCAL,AS4VERS,DATATYPE,LENG,DECIMALS) VALUES "
                       "('ZDOM_BW','A','0000','CHAR','000004','000000'),"
                       "('ZDOM_BW','A','0001','NUMC','000008','000000'),"
                       "('ZDOM_PLAIN','A','0000','CHAR','000004','000000'),"
                       "('ZDOM_INACTIVE','A','0000','CHAR','000004','000000'),"
                       "('ZDOM_NFIELD','A','0000','CHAR','000004','000000'),"
                       "('ZDOM_INCL','A','0000','CHAR','000004','000000')"),
        QStringLiteral("INSERT INTO bwsrc.DD01T (DOMNAME,DDLANGUAGE,AS4LOCAL,AS4VERS,DDTEXT) VALUES "
                       "('ZDOM_BW','E','A','0000','BW domain'),('ZDOM_BW','D','A','0000','BW-Domäne'),"
                       "('ZDOM_BW','F','A','0000','domaine'),('ZDOM_PLAIN','E','A','0000','Plain')"),
        QStringLiteral("INSERT INTO bwsrc.DD07L (DOMNAME,AS4LOCAL,VALPOS,AS4VERS,DOMVALUE_L) VALUES "
                       "('ZDOM_BW','A','0001','0000','X'),('ZDOM_BW','A','0002','0000','Y'),"
                       "('ZDOM_BW','N','0003','0000','Z'),('ZDOM_PLAIN','A','0001','0000','P')"),
        QStringLiteral("INSERT INTO bwsrc.DD07T (DOMNAME,DDLANGUAGE,AS4LOCAL,VALPOS,AS4VERS,DDTEXT,"
                       "DOMVALUE_L) VALUES ('ZDOM_BW','E','A','0001','0000','Ex','X'),"
                       "('ZDOM_BW','F','A','0002','0000','Why','Y'),"
                       "('ZDOM_PLAIN','E','A','0001','0000','Pe','P')")};
    // Domains and texts the row way decides: a blank text, one longer than its column, two versions of one key (also
    // where only one of them is plain), a length that is not plain digits; texts of a language not selected, of an
    // inactive version or of a domain not in use; a blank value table.
    const QString fields =
        QStringLiteral("INSERT INTO bwsrc.DD03L (TABNAME,FIELDNAME,AS4LOCAL,AS4VERS,POSITION,KEYFLAG,"
                       "MANDATORY,ROLLNAME,INTLEN,DATATYPE,LENG,DECIMALS) VALUES ");
    const QString elements =
        QStringLiteral("INSERT INTO bwsrc.DD04L (ROLLNAME,AS4LOCAL,AS4VERS,DOMNAME,DATATYPE,LENG,DECIMALS) VALUES ");
    const QString domains =
        QStringLiteral("INSERT INTO bwsrc.DD01L (DOMNAME,AS4LOCAL,AS4VERS,DATATYPE,LENG,DECIMALS,ENTITYTAB) VALUES ");
    const QString texts =
        QStringLiteral("INSERT INTO bwsrc.DD01T (DOMNAME,DDLANGUAGE,AS4LOCAL,AS4VERS,DDTEXT) VALUES ");
    QStringList domainRows{
        fields + QStringLiteral("('/BIC/DZSALES1','ZTXA','A','0000','0040',' ',' ','ZDE_TXA','000004','CHAR',"
                                "'000004','000000'),"
                                "('/BIC/DZSALES1','ZTXB','A','0000','0041',' ',' ','ZDE_TXB','000004','CHAR',"
                                "'000004','000000')"),
        elements + QStringLiteral("('ZDE_TXA','A','0000','ZDOM_TXA','CHAR','000004','000000'),"
                                  "('ZDE_TXB','A','0000','ZDOM_TXB','CHAR','000004','000000')"),
        domains + QStringLiteral("('ZDOM_TXA','A','0000','CHAR','000004','000000','/BIC/DZSALES1'),"
                                 "('ZDOM_TXB','A','0000','DEC','000015','000002','   '),"
                                 "('ZDOM_UNUSED','A','0000','CHAR','000004','000000',NULL)"),
        texts + QStringLiteral("('ZDOM_TXA','E','A','0000','Trailing blanks   '),"
                               "('ZDOM_TXA','D','A','0000','Domäne'),('ZDOM_TXA','F','A','0000','domaine'),"
                               "('ZDOM_TXB','E','N','0000','inactive'),('ZDOM_TXB','D','A','0000',NULL),"
                               "('ZDOM_UNUSED','E','A','0000','not in use')")};
    domainRows << QStringList{
        fields + QStringLiteral("('/BIC/DZSALES1','ZTXD','A','0000','0043',' ',' ','ZDE_TXD','000004','CHAR',"
                                "'000004','000000')"),
        elements + QStringLiteral("('ZDE_TXD','A','0000','ZDOM_TXD','CHAR','000004','000000')"),
        domains + QStringLiteral("('ZDOM_TXD','A','0000','NUMC',' 12','000000',NULL),"
                                 "('ZDOM_TXD','A','0001','CHAR','000004','000000',NULL)"),
        fields + QStringLiteral("('/BIC/DZSALES1','ZTXC','A','0000','0042',' ',' ','ZDE_TXC','000004','CHAR',"
                                "'000004','000000')"),
        elements + QStringLiteral("('ZDE_TXC','A','0000','ZDOM_TXC','CHAR','000004','000000')"),
        domains + QStringLiteral("('ZDOM_TXC','A','0000','NUMC',' 12','000000',NULL),"
                                 "('ZDOM_TXB','A','0001','CHAR','000008','000000',NULL)"),
        texts +
            QStringLiteral("('ZDOM_TXB','E','A','0000','   '),('ZDOM_TXA','E','A','0001','Second version'),"
                           "('ZDOM_TXB','D','A','0001','") +
            QString(61, u'x') + QStringLiteral("')")};
    // Fields whose source names a domain of their own, a data element the repository lacks, none.
    const QStringList fieldDomains{QStringLiteral(
        "INSERT INTO bwsrc.DD03L (TABNAME,FIELDNAME,AS4LOCAL,AS4VERS,POSITION,KEYFLAG,MANDATORY,ROLLNAME,INTLEN,"
        "DATATYPE,LENG,DECIMALS,DOMNAME) VALUES "
        "('/BIC/FZSALES','OWNDOM','A','0000','0005',' ',' ','/BI0/OIAMOUNT','000017','CURR','000017','000002',"
        "'ZOTHER'),"
        "('/BIC/FZSALES','NODE','A','0000','0006',' ',' ','ZNO_SUCH_DE','000004','CHAR','000004','000000','ZX'),"
        "('/BIC/FZSALES','PLAIN','A','0000','0007',' ',' ',' ','000004','CHAR','000004','000000',' ')")};
    // Each field whose domain is not its data element's, as the reorganisation compares them.
    const QString strays = QStringLiteral(
        "SELECT F.DD_TABLENAME || '/' || F.DD_FIELDNAME FROM DD_FIELD F WHERE F.DD_DOMAINNAME IS NOT (SELECT "
        "E.DD_DOMAINNAME FROM DD_DATAELEMENT E WHERE E.DD_DATAELEMENTNAME = F.DD_DATAELEMENTNAME)");
    // Fields the clause leaves out (an inactive field, an include line, a field of a table that is no BW table or
    // of a table class not read), two fields of one position, two versions of one field, a field without data
    // element and one named in lower case.
    const QStringList clauseFields{
        QStringLiteral("INSERT INTO bwsrc.DD02L (TABNAME,AS4LOCAL,AS4VERS,TABCLASS) VALUES "
                       "('ZPLAIN','A','0000','TRANSP'),('/BIC/DZCLUSTER','A','0000','CLUSTER')"),
        QStringLiteral(
            "INSERT INTO bwsrc.DD03L (TABNAME,FIELDNAME,AS4LOCAL,AS4VERS,POSITION,KEYFLAG,MANDATORY,ROLLNAME,INTLEN,"
            "DATATYPE,LENG,DECIMALS) VALUES "
            "('/BIC/DZSALES1','ZINACTIVE','N','0000','0030',' ',' ','RSSID','000010','INT4','000010','000000'),"
            "('/BIC/DZSALES1','.INCLU2','A','0000','0031',' ',' ','RSSID','000010','INT4','000010','000000'),"
            "('/BIC/DZSALES1','ZTIE_B','A','0000','0032',' ',' ','RSSID','000010','INT4','000010','000000'),"
            "('/BIC/DZSALES1','ZTIE_A','A','0000','0032',' ','X','RSSID','000010','INT4','000010','000000'),"
            "('/BIC/DZSALES1','ZVERS','A','0001','0033',' ',' ','RSSID','000010','INT4','000010','000000'),"
            "('/BIC/DZSALES1','ZVERS','A','0000','0034',' ',' ','/BI0/OIAMOUNT','000017','CURR','000017','000002'),"
            "('/BIC/DZSALES1','ZNODE','A','0000','0035',' ',' ',NULL,'000007','NUMC','000007','000000'),"
            "('/BIC/DZSALES1','zlower','A','0000','0036',' ',' ','RSSID','000010','INT4','000010','000000'),"
            "('ZPLAIN','ZF','A','0000','0001','X','X','ZDE_PLAIN','000004','CHAR','000004','000000'),"
            "('/BIC/DZCLUSTER','ZF','A','0000','0001','X','X','ZDE_CLUSTER','000004','CHAR','000004','000000')")};
    // An attribute the text table defines once more: the row way's repair skips the rejected row.
    const QStringList attributeTwice{QStringLiteral(
        "INSERT INTO bwsrc.DD03L (TABNAME,FIELDNAME,AS4LOCAL,AS4VERS,POSITION,KEYFLAG,MANDATORY,ROLLNAME,INTLEN,"
        "DATATYPE,LENG,DECIMALS) VALUES "
        "('/BI0/PMATERIAL','ZTWICE','A','0000','0090',' ',' ',NULL,'000004','CHAR','000004','000000'),"
        "('/BI0/TMATERIAL','ZTWICE','A','0000','0090',' ',' ',NULL,'000008','CHAR','000008','000000')")};
    // Relationships whose parent is an SID table at odd rows: a compounded SID table with two key fields that is the
    // navigation attribute of an attribute table and of a time-dependent one, an attribute without an SID table, a
    // child field padded with blanks, an empty child field (which leaves the time-dependent step to the row way).
    const QStringList sidParents{
        "INSERT INTO bwsrc.RSDBCHATR (CHABASNM,ATTRINM,OBJVERS,ATRTIMFL,ATTRITP) VALUES "
        "('0CUSTOMER','0MAT_PLANT','A',0,'NAV'),('0CUSTOMER','ZNOSID','A',0,'NAV'),"
        "('0MATERIAL','ZPADDED','A',0,'NAV'),('0MATERIAL','ZEMPTY','A',1,'NAV'),"
        "('0MATERIAL','0CUSTOMER','A',1,'NAV')",
        "INSERT INTO bwsrc.RSDIOBJ (IOBJNM,OBJVERS,IOBJTP,FIELDNM,OBJSTAT) VALUES "
        "('ZNOSID','A','CHA','/BIC/ZNOSID','ACT'),('ZPADDED','A','CHA','  /BIC/ZPADDED ','ACT'),"
        "('ZEMPTY','A','CHA','','ACT')",
        "INSERT INTO bwsrc.DD03L (TABNAME,FIELDNAME,AS4LOCAL,AS4VERS,POSITION,KEYFLAG,MANDATORY,ROLLNAME,INTLEN,"
        "DATATYPE,LENG,DECIMALS) VALUES "
        "('/BIC/SZPADDED','/BIC/ZPADDED','A','0000','0001','X','X','/BIC/OIZPADDED','000010','CHAR','000010',"
        "'000000'),('/BIC/SZEMPTY','/BIC/ZEMPTY','A','0000','0001','X','X','/BIC/OIZEMPTY','000010','CHAR',"
        "'000010','000000')",
        "INSERT INTO bwsrc.DD02L (TABNAME,AS4LOCAL,AS4VERS,TABCLASS,SQLTAB) SELECT '/BIC/SZPADDED',AS4LOCAL,AS4VERS,"
        "TABCLASS,'' FROM bwsrc.DD02L WHERE TABNAME='/BI0/SCUSTOMER' UNION ALL SELECT '/BIC/SZEMPTY',AS4LOCAL,"
        "AS4VERS,TABCLASS,'' FROM bwsrc.DD02L WHERE TABNAME='/BI0/SCUSTOMER'"};
    // InfoArea links of a fact table whose name comes before those of an earlier node's tables, and of InfoCubes
    // of an InfoArea without node.
    const QStringList lateLinks{
        "INSERT INTO bwsrc.DD02L (TABNAME,AS4LOCAL,AS4VERS,TABCLASS) VALUES ('/BI0/F0AA_C01','A','0000','TRANSP'),"
        "('/BIC/FZLATE','A','0000','TRANSP')",
        "INSERT INTO bwsrc.RSDCUBE (INFOCUBE,OBJVERS,CUBETYPE,INFOAREA) VALUES ('0AA_C01','A','B','ZSALES_AREA'),"
        "('ZLATE','A','B','0SALES')"};
    const QString links = QStringLiteral("SELECT DD_TREE_ID || '|' || DD_TREENODE_ID || '|' || DD_TABLENAME FROM "
                                         "DD_TREENODE_TABLE WHERE DD_TREE_ID = 1 ORDER BY rowid");
    // Tables the row way decides: a name with a trailing blank and the one it then shares, two versions of one
    // table, a name in small letters; tables of a MultiProvider, a blank physical name, a class the clause does
    // not read.
    const QStringList oddTables{QStringLiteral(
        "INSERT INTO bwsrc.DD02L (TABNAME,AS4LOCAL,AS4VERS,TABCLASS,SQLTAB) VALUES "
        "('/BIC/FZMPX','A','0000','INTTAB','  '),('/BIC/DZMPX1','A','0000','INTTAB',NULL),"
        "('/BIC/AZODSX00','A','0000','TRANSP','/BIC/AZODSX00'),('/BIC/SZTRAIL ','A','0000','TRANSP',NULL),"
        "('/BIC/SZTRAIL','A','0000','TRANSP',NULL),('/BIC/QZVERS','A','0001','TRANSP','V1'),"
        "('/BIC/QZVERS','A','0000','TRANSP','V0'),('/BIC/Pzsmall','A','0000','TRANSP',NULL),"
        "('/BIC/TZCLUSTER','A','0000','CLUSTER',NULL)")};
    // InfoObject texts of one language only, of an InfoObject without tables, with blanks around and with non-ASCII
    // letters; a text its column would cut once prefixed (which sends every kind the row way).
    const QString charLongText = QString(250, u'x') + QStringLiteral("äöü");
    const QString charTexts = QStringLiteral(
        "INSERT INTO bwsrc.RSDIOBJT (IOBJNM,LANGU,OBJVERS,TXTSH,TXTLG) VALUES ('ZNOTAB','E','A','No table',"
        "'No table'),('ZCOLOR','D','A','  Farbe  ','  Farbe grün  ')");
    const QString charTextCut =
        "UPDATE bwsrc.RSDIOBJT SET TXTLG = '" + charLongText + "' WHERE IOBJNM = '0PLANT' AND LANGU = 'D'";

    using TLogged = std::vector<std::pair<QStringList, int>>; // log filters in turn, and the entries (-1: some)
    struct TCase
    {
        const char* Name;
        QStringList Source = {}; // statements on the copy of the sample
        bool Generated = false;  // a generated source instead of the sample
        QStringList Repo = {};   // statements on the repository a run left, then rebuilt from RestartFrom
        bool (*RestartFrom)(const TExtractorStepBase*) = nullptr;
        TLogged Logged = {};        // what the set way wrote in statements
        bool Rowids = false;        // both ways write every table in one order
        QStringList Unordered = {}; // but these
        std::function<void()> Check = {};
    };
    const QString logicalLevels = QStringLiteral("Repository in one statement");
    const QString sidRelats = QStringLiteral("Relationships of SID tables written in one statement");
    const QString charTextsWritten = QStringLiteral("Characteristic table texts written in one statement");
    const TCase cases[] = {
        {.Name = "the sample", .Logged = {{{logicalLevels}, -1}}, .Rowids = true},
        {.Name = "a generated source",
         .Generated = true,
         .Logged = {{{logicalLevels}, -1}, {{sidRelats}, -1}},
         .Rowids = true},
        {.Name = "odd logical rows",
         .Repo = logicalRows,
         .RestartFrom = IsStep<TExtractorStepSAPBW_FillRelatTableSToRPTQ>,
         .Logged = {{{QStringLiteral("SID Tables in one statement")}, 4}, {{logicalLevels}, 34}},
         .Rowids = true,
         .Check =
             [&] {
                 EXPECT_EQ(Rows("SELECT I.POSIT || '|' || I.DD_PARENT_FIELDNAME FROM DD_RELATIONSHIP R JOIN "
                                "DD_RELATIONSHIPITEM I ON "
                                "I.DD_RELATIONSHIP_ID = R.DD_RELATIONSHIP_ID WHERE R.DD_PARENT_TABLENAME = "
                                "'/BIC/SZÖL\U0001F600' "
                                "AND R.DD_CHILD_TABLENAME = '/BIC/PZÖL\U0001F600' ORDER BY I.rowid"),
                           QStringList({"1|X", "2|Y", "3|Z"}));
                 EXPECT_EQ(
                     Rows(
                         "SELECT DD_FIELDNAME || '|' || POSIT FROM DD_FIELD WHERE DD_TABLENAME = '/LXC/SZÖL\U0001F600' "
                         "ORDER BY POSIT"),
                     QStringList({"X|1", "Y|2", "Z|3", "Ä|2002"}));
                 EXPECT_EQ(Rows("SELECT R.DD_CHILD_TABLENAME || '|' || I.POSIT || '|' || I.DD_PARENT_FIELDNAME FROM "
                                "DD_RELATIONSHIP R "
                                "JOIN DD_RELATIONSHIPITEM I ON I.DD_RELATIONSHIP_ID = R.DD_RELATIONSHIP_ID WHERE "
                                "R.DD_PARENT_TABLENAME IN ('/BIC/S0DIGIT','/BIC/S','/BIC/SNOKEY') ORDER BY 1"),
                           QStringList({"/BI0/RDIGIT|1|A", "/BI0/RDIGIT|2|B", "/BI0/TDIGIT|1|A", "/BI0/TDIGIT|2|B",
                                        "/BIC/R|1|S"}));
                 // The rules at the odd rows (the reorganisation after the step names a field without a text by its
                 // name).
                 EXPECT_EQ(Rows("SELECT DD_FIELDNAME || '|' || COALESCE(POSIT, 'null') || '|' || "
                                "COALESCE(TEMP_EXTRACT_INFO2, 'null') || '|' || "
                                "COALESCE(DD_PARENT_TABLENAME, 'null') FROM DD_FIELD WHERE DD_TABLENAME = '/LXC/SZODD' "
                                "ORDER BY 1"),
                           QStringList({"/BIC/ZODD|null|null|null", "ATTR|2003|null|null", "attr|3004|null|null"}));
                 EXPECT_EQ(Rows("SELECT DD_LANGUAGE_ID || '|' || SHORT_DESC || '|' || COALESCE(LONG_DESC, 'null') FROM "
                                "DD_TABLE_DESC WHERE DD_TABLENAME = '/LXC/SZODD' ORDER BY 1"),
                           QStringList({"D|(SV)-Übel|(SV)-Lang", "E|(SV)-Odd (one)-two|null"}));
                 EXPECT_EQ(
                     Rows("SELECT DD_FIELDNAME || '|' || DD_LANGUAGE_ID || '|' || COALESCE(SHORT_DESC, 'null') || '|' "
                          "|| "
                          "COALESCE(LONG_DESC, 'null') FROM DD_FIELD_DESC WHERE DD_TABLENAME = '/LXC/SZODD' AND "
                          "DD_LANGUAGE_ID = 'E' ORDER BY 1"),
                     QStringList({"/BIC/ZODD|E|/BIC/ZODD|null", "ATTR|E|Attribute|null", "attr|E|(Q) Lower|null"}));
                 EXPECT_EQ(One("SELECT LENGTH(CAST(SHORT_DESC AS BLOB)) BETWEEN 250 AND 255 FROM DD_FIELD_DESC WHERE "
                               "DD_TABLENAME = '/LXC/SZODD' AND DD_FIELDNAME = 'attr' AND DD_LANGUAGE_ID = 'D'"),
                           "1");
                 EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_RELATIONSHIP_ID IN (1900001, 1900002)"),
                           "0");
             }},
        {.Name = "dimension levels and cut texts",
         .Repo = dimensionRows,
         .RestartFrom = IsStep<TExtractorStepSAPBW_LogicalTableCreate>,
         .Logged = {{{logicalLevels}, 34}},
         .Rowids = true},
        {.Name = "tied dimension join rows",
         .Repo = dimensionRows + tiedJoin,
         .RestartFrom = IsStep<TExtractorStepSAPBW_LogicalTableCreate>,
         .Logged = {{{logicalLevels}, 31}},
         .Rowids = true,
         .Check =
             [&] {
                 // The rules at the odd rows (the last rebuild: the dimension levels by rows; a field without a text of
                 // its own is named by the reorganisation after the step).
                 EXPECT_EQ(
                     Rows("SELECT DD_RELATIONSHIP_ID || '|' || POSIT || '|' || DD_PARENT_FIELDNAME || '|' || "
                          "DD_CHILD_FIELDNAME || '|' || COALESCE(TECH_DESC, 'null') FROM DD_RELATIONSHIPITEM WHERE "
                          "DD_RELATIONSHIP_ID IN (1900011, 1900012) ORDER BY 1"),
                     QStringList({"1900011|1|A|0A|Fixed by InfoObject Component Group",
                                  "1900011|2|B|ZCB|Fixed by InfoObject Component Group",
                                  "1900011|3|C|0C|Fixed by InfoObject Component Group",
                                  "1900011|4|ZQUAD|ZQUAD|ZCA=A\r\nZCB=OTHER\r\nnoequals\r\n",
                                  "1900012|1|A|0A|Fixed by InfoObject Component Group",
                                  "1900012|2|B|0B|Fixed by InfoObject Component Group",
                                  "1900012|3|C|0C|Fixed by InfoObject Component Group",
                                  "1900012|4|ZQUAD|?"
                                  "?"
                                  "?-NOSID|null"}));
                 EXPECT_EQ(Rows("SELECT DD_FIELDNAME || '|' || DD_DATAELEMENTNAME FROM DD_FIELD WHERE DD_TABLENAME = "
                                "'/LXC/DZQCUBE1' ORDER BY POSIT"),
                           QStringList({"DIMID|RSDIMID", "ZQUAD|DEQ",
                                        "?"
                                        "?"
                                        "?-NOSID|DEQ"}));
                 EXPECT_EQ(
                     Rows("SELECT DD_TABLENAME || '|' || DD_FIELDNAME || '|' || COALESCE(SHORT_DESC, 'null') || '|' || "
                          "COALESCE(LONG_DESC, 'null') FROM DD_FIELD_DESC WHERE DD_TABLENAME LIKE '/LXC/DZQCUBE_' AND "
                          "DD_FIELDNAME <> 'DIMID' AND DD_LANGUAGE_ID = 'E' ORDER BY 1"),
                     QStringList({"/LXC/DZQCUBE1|?"
                                  "?"
                                  "?-NOSID|?"
                                  "?"
                                  "?-NOSID|plain",
                                  "/LXC/DZQCUBE1|ZQUAD|Quad|Quad long", "/LXC/DZQCUBEP|ZQUAD|ZQUAD|null"}));
                 // The cut texts end before the character the column's end falls into.
                 EXPECT_EQ(Rows("SELECT DD_FIELDNAME || '|' || LENGTH(CAST(SHORT_DESC AS BLOB)) || '|' || "
                                "SUBSTR(SHORT_DESC, -1) "
                                "FROM DD_FIELD_DESC WHERE DD_TABLENAME = '/LXC/SZQUAD' AND DD_FIELDNAME LIKE 'CUT%' "
                                "AND DD_LANGUAGE_ID = 'E' "
                                "ORDER BY 1"),
                           QStringList({"CUT242|255|😀", "CUT243|252|€", "CUT244|253|€", "CUT245|254|€", "CUT246|255|€",
                                        "CUT247|253|é", "CUT248|254|é", "CUT249|255|é", "CUT250|254|x"}));
                 EXPECT_EQ(Rows("SELECT DD_LANGUAGE_ID || '|' || LENGTH(CAST(SHORT_DESC AS BLOB)) || '|' || "
                                "SUBSTR(SHORT_DESC, 1, 6) "
                                "|| '|' || SUBSTR(SHORT_DESC, -1) FROM DD_TABLE_DESC WHERE DD_TABLENAME = "
                                "'/LXC/SZQUAD' ORDER BY 1"),
                           QStringList({"D|254|(SV)-x|x", "E|253|(SV)-x|x"}));
             }},
        {.Name = "fact fields the rules decide",
         .Source = factFields,
         .Logged = {{{QStringLiteral("DD_FIELD: "), QStringLiteral("records loaded in one statement")}, 1}},
         .Check =
             [&] {
                 EXPECT_EQ(
                     Rows(
                         "SELECT DD_FIELDNAME || '|' || KEY_FLAG FROM DD_FIELD WHERE DD_TABLENAME = '/BIC/FZSALES' AND "
                         "DD_FIELDNAME IN ('SID_ZLINE','SID_ZLOWER','KEY_ZSALESX') ORDER BY 1"),
                     QStringList({"SID_ZLOWER|N"}));
                 // The key SID column was loaded: the fact's keys without a dimension go later.
                 EXPECT_EQ(log.filter(QStringLiteral("DD_FIELD: /BIC/FZSALES/KEY_ZSALESX deleted")).size(), 1);
                 EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME = '/BIC/DZSALES1' AND DD_FIELDNAME = "
                               "'SID_ZEXTRA'"),
                           "1");
                 EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME = '/BIC/FZSALES' AND DD_FIELDNAME = "
                               "'NODE' AND "
                               "DD_DATAELEMENTNAME <> ''"),
                           "1");
             }},
        {.Name = "dictionary rows out of reach",
         .Source = dictionaryRows,
         .Logged = {{{QStringLiteral("domains of the data elements in use, kept for the dictionary steps")}, 1},
                    {{QStringLiteral("DD_DATAELEMENT: "), QStringLiteral("loaded in one statement")}, 1}},
         .Check =
             [&] {
                 EXPECT_EQ(One("SELECT DD_DOMAINNAME || '|' || DD_DATATYPE_ERP FROM DD_DOMAIN WHERE DD_DOMAINNAME LIKE "
                               "'ZDOM%'"),
                           "ZDOM_BW|CHAR");
                 EXPECT_EQ(One("SELECT DD_DATAELEMENTNAME FROM DD_DATAELEMENT WHERE DD_DATAELEMENTNAME LIKE 'ZDE%'"),
                           "ZDE_BW");
                 EXPECT_EQ(
                     Rows("SELECT DD_DOMAINNAME || '|' || DD_LANGUAGE_ID FROM DD_DOMAIN_DESC WHERE DD_DOMAINNAME LIKE "
                          "'ZDOM%' ORDER BY 1"),
                     QStringList({"ZDOM_BW|D", "ZDOM_BW|E"}));
                 EXPECT_EQ(Rows("SELECT DD_DOMAINNAME || '|' || DD_DOMAINVALUE_KEY FROM DD_DOMAINVALUE WHERE "
                                "DD_DOMAINNAME LIKE "
                                "'ZDOM%' ORDER BY 1"),
                           QStringList({"ZDOM_BW|X", "ZDOM_BW|Y"}));
                 EXPECT_EQ(Rows("SELECT DD_DOMAINNAME || '|' || DD_DOMAINVALUE_KEY || '|' || DD_LANGUAGE_ID || '|' || "
                                "SHORT_DESC "
                                "FROM DD_DOMAINVALUE_DESC WHERE DD_DOMAINNAME LIKE 'ZDOM%' AND SHORT_DESC IN "
                                "('Ex','Why','Pe') "
                                "ORDER BY 1"),
                           QStringList({"ZDOM_BW|X|E|Ex"}));
             }},
        {.Name = "domains the row way decides",
         .Source = domainRows,
         .Logged =
             {{{QStringLiteral("DD_DOMAIN: "), QStringLiteral("loaded in one statement, 5 left to the row way")}, 1},
              {{QStringLiteral("DD_DOMAIN_DESC: "), QStringLiteral("loaded in one statement, 5 left to the row way")},
               1}},
         .Rowids = true,
         .Unordered = {QStringLiteral("DD_DOMAIN"), QStringLiteral("DD_DOMAIN_DESC")},
         .Check =
             [&] {
                 EXPECT_EQ(
                     Rows(
                         "SELECT DD_DOMAINNAME || '|' || DD_DATATYPE_ERP || '|' || DATA_LENGTH || '|' || DATA_DECIMALS "
                         "|| "
                         "'|' || COALESCE(DD_LOOKUP_ENTITYNAME,'-') FROM DD_DOMAIN WHERE DD_DOMAINNAME LIKE 'ZDOM_TX%' "
                         "ORDER BY 1"),
                     QStringList({"ZDOM_TXA|CHAR|4|0|/BIC/DZSALES1", "ZDOM_TXB|DEC|15|2|-", "ZDOM_TXC|NUMC|12|0|-",
                                  "ZDOM_TXD|NUMC|12|0|-"}));
                 // The first version of a key; a text the row way leaves empty takes the domain's name in the
                 // reorganisation.
                 EXPECT_EQ(Rows("SELECT DD_DOMAINNAME || '|' || DD_LANGUAGE_ID || '|' || COALESCE(SHORT_DESC,'-') FROM "
                                "DD_DOMAIN_DESC WHERE DD_DOMAINNAME LIKE 'ZDOM%' ORDER BY 1"),
                           QStringList({"ZDOM_TXA|D|Domäne", "ZDOM_TXA|E|Trailing blanks", "ZDOM_TXB|D|ZDOM_TXB",
                                        "ZDOM_TXB|E|ZDOM_TXB", "ZDOM_TXC|D|ZDOM_TXC", "ZDOM_TXC|E|ZDOM_TXC",
                                        "ZDOM_TXD|D|ZDOM_TXD", "ZDOM_TXD|E|ZDOM_TXD"}));
             }},
        {.Name = "fields the clause leaves out",
         .Source = clauseFields,
         .Logged = {{{QStringLiteral("DD_FIELD: the fields of the BW tables kept for the walks over them")}, 1}},
         .Check =
             [&] {
                 // The fields the clause reads, and only those: the plain ones in the order of their positions (of one
                 // position in the order of their names), then those the row way takes (a name of two versions, the
                 // first version kept; a name in lower case).
                 EXPECT_EQ(Rows("SELECT DD_FIELDNAME || '|' || POSIT FROM DD_FIELD WHERE DD_TABLENAME = "
                                "'/BIC/DZSALES1' AND POSIT "
                                ">= 30 ORDER BY rowid"),
                           QStringList({"ZTIE_A|32", "ZTIE_B|32", "ZNODE|35", "ZVERS|33", "zlower|36"}));
                 EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME = '/BIC/DZSALES1' AND DD_FIELDNAME = "
                               "'ZNODE' AND "
                               "DD_DATAELEMENTNAME <> ''"),
                           "1");
                 EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME IN ('ZPLAIN','/BIC/DZCLUSTER')"), "0");
             }},
        {.Name = "fields with domains of their own",
         .Source = fieldDomains,
         .Logged = {{{QStringLiteral("DD_FIELD: "), QStringLiteral("records loaded in one statement")}, 1}},
         .Check =
             [&] {
                 // The repository as the reorganisation finds it: the run stopped after the logical tables.
                 ExtractUpToTheReorganisation();
                 EXPECT_EQ(Rows(strays).join(u','), QString());
                 EXPECT_EQ(
                     Rows("SELECT DD_TABLENAME || '|' || DD_FIELDNAME || '|' || COALESCE(DD_DOMAINNAME,'-') FROM "
                          "DD_FIELD "
                          "WHERE DD_TABLENAME IN ('/BIC/FZSALES','/LXC/FZSALES') AND DD_FIELDNAME IN ('OWNDOM','NODE',"
                          "'AMOUNT') ORDER BY 1")
                         .join(u','),
                     QStringLiteral(
                         "/BIC/FZSALES|AMOUNT|/BI0/OAMOUNT,/BIC/FZSALES|NODE|-,/BIC/FZSALES|OWNDOM|/BI0/OAMOUNT,"
                         "/LXC/FZSALES|AMOUNT|/BI0/OAMOUNT,/LXC/FZSALES|NODE|-,/LXC/FZSALES|OWNDOM|/BI0/OAMOUNT"));
                 EXPECT_EQ(
                     One("SELECT COUNT(*) FROM DD_FIELD F JOIN DD_DATAELEMENT E ON E.DD_DATAELEMENTNAME = "
                         "F.DD_DATAELEMENTNAME WHERE F.DD_FIELDNAME = 'PLAIN' AND F.DD_DOMAINNAME = E.DD_DOMAINNAME"),
                     "2");
             }},
        {.Name = "odd relationships of SID tables, InfoArea links, texts and attributes",
         .Source = twinTexts + attributeTwice + sidParents + lateLinks +
                   QStringList{QStringLiteral("INSERT INTO bwsrc.RSDBCHATR (CHABASNM,ATTRINM,OBJVERS,ATRTIMFL,ATTRITP) "
                                              "VALUES ('0MATERIAL','0MAT_PLANT','A',1,'NAV')")},
         // SID to SID and P to S in one statement each; Q to S by rows for its empty child field.
         .Logged = {{{sidRelats}, 2}},
         .Check =
             [&] {
                 EXPECT_EQ(Rows("SELECT R.DD_PARENT_TABLENAME || '|' || R.DD_RELATTYPE || '|' || I.POSIT || '|' || "
                                "I.DD_PARENT_FIELDNAME || '|' || COALESCE(I.DD_CHILD_FIELDNAME, 'null') FROM "
                                "DD_RELATIONSHIP R JOIN "
                                "DD_RELATIONSHIPITEM I ON I.DD_RELATIONSHIP_ID = R.DD_RELATIONSHIP_ID WHERE "
                                "R.DD_CHILD_TABLENAME = "
                                "'/BI0/PCUSTOMER' AND R.DD_PARENT_TABLENAME LIKE '/BI%/S%' ORDER BY 1"),
                           QStringList({"/BI0/SCUSTOMER|I|1|CUSTOMER|CUSTOMER", "/BI0/SMAT_PLANT|I|1|PLANT|PLANT",
                                        "/BI0/SMAT_PLANT|I|2|MAT_PLANT|MAT_PLANT"}));
                 EXPECT_EQ(One("SELECT I.DD_CHILD_FIELDNAME FROM DD_RELATIONSHIP R JOIN DD_RELATIONSHIPITEM I ON "
                               "I.DD_RELATIONSHIP_ID = R.DD_RELATIONSHIP_ID WHERE R.DD_PARENT_TABLENAME = "
                               "'/BIC/SZPADDED' AND "
                               "R.DD_CHILD_TABLENAME = '/BI0/PMATERIAL'"),
                           "/BIC/ZPADDED");
                 EXPECT_EQ(One("SELECT COUNT(*) FROM DD_RELATIONSHIP WHERE DD_PARENT_TABLENAME IN "
                               "('/BIC/SZNOSID','/BI0/SCOUNTRY')"),
                           "0");
                 EXPECT_EQ(Rows(links), QStringList({"1|2|/BIC/FZLATE", "1|3|/BI0/ASD_O0100", "1|3|/BI0/F0SD_C01",
                                                     "1|4|/BI0/F0AA_C01", "1|4|/BIC/FZSALES"}));
                 EXPECT_EQ(One("SELECT COUNT(*) FROM DD_FIELD WHERE DD_TABLENAME = '/LX0/SMATERIAL' AND DD_FIELDNAME = "
                               "'ZTWICE'"),
                           "1");
             }},
        {.Name = "tables the row way decides",
         .Source = oddTables,
         .Rowids = true,
         .Unordered = {QStringLiteral("DD_TABLE")},
         .Check =
             [&] {
                 EXPECT_EQ(log.filter(QStringLiteral("DD_TABLE: "))
                               .filter(QStringLiteral(" records loaded in one statement, 5 left to the row way"))
                               .size(),
                           1)
                     << log.join('\n').toStdString();
                 // The tables as the table step leaves them (the run stopped at the field step).
                 TExtractorSAPBWStoppedAt stopped(IsStep<TExtractorStepSAPBW_DD03L>);
                 stopped.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
                 EXPECT_FALSE(Run(stopped));
                 auto code = [](TDD_TableType AType) { return SAPBW_QuotedTableTypeCode(AType).remove(u'\''); };
                 EXPECT_EQ(
                     Rows("SELECT DD_TABLENAME || '|' || COALESCE(PHYSICAL_TABLENAME,'<none>') || '|' || DD_TABLETYPE "
                          "FROM "
                          "DD_TABLE WHERE DD_TABLENAME IN ('/BIC/FZMPX','/BIC/DZMPX1','/BIC/AZODSX00','/BIC/QZVERS',"
                          "'/BIC/TZCLUSTER') ORDER BY rowid"),
                     QStringList(
                         {QStringLiteral("/BIC/AZODSX00|/BIC/AZODSX00|") + code(TDD_TableType::dd_tabletype_SAPBW_ODS),
                          QStringLiteral("/BIC/DZMPX1|<none>|") + code(TDD_TableType::dd_tabletype_SAPBW_DimMP),
                          QStringLiteral("/BIC/FZMPX|<none>|") + code(TDD_TableType::dd_tabletype_SAPBW_FactMP),
                          QStringLiteral("/BIC/QZVERS|V0|") + code(TDD_TableType::dd_tabletype_SAPBW_CharAttrQ)}));
             }},
        {.Name = "characteristic texts",
         .Source = {charTexts},
         .Logged = {{{charTextsWritten}, 1}},
         .Check =
             [&] {
                 EXPECT_EQ(
                     Rows("SELECT DD_LANGUAGE_ID || '|' || SHORT_DESC || '|' || LONG_DESC FROM DD_TABLE_DESC WHERE "
                          "DD_TABLENAME = '/BIC/SZCOLOR' ORDER BY 1"),
                     QStringList({"D|(S)-Farbe grün/ZCOLOR|(S)-Farbe grün", "E|(S)-Colour/ZCOLOR|(S)-Colour"}));
             }},
        {.Name = "a characteristic text the column cuts",
         .Source = {charTexts, charTextCut},
         .Logged = {{{charTextsWritten}, 0}}},
    };
    // A fresh source and repository for each case.
    int no = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        dm->DBRepoClose();
        if (c.Generated) {
            dm->dbSource().Close();
            QFile::remove(dir.filePath(QStringLiteral("src.sqlite")));
            sapbwsource::GenerateSynthetic(dir.filePath(QStringLiteral("src.sqlite")).toStdString(), {3, 2, 60, true});
        } else
            FreshSource();
        ++no;
        NewRepository(QStringLiteral("SAP BW Both Ways %1").arg(no),
                      dir.filePath(QStringLiteral("both-%1.sqlite").arg(no)));
        if (!c.Source.isEmpty())
            ChangeSource(c.Source);
        if (!c.Repo.isEmpty()) {
            Extract();
            for (const QString& sql : c.Repo)
                talvex::test::ExecSQL(dm->dbRepo(), sql);
        }
        QStringList dumps[2], ordered[2];
        for (const bool asked : {true, false}) {
            SCOPED_TRACE(asked ? "row way" : "set-based ways");
            rowWay = asked;
            auto restore = qScopeGuard([this] { rowWay = false; });
            if (c.RestartFrom) {
                for (int run = 0; run < 2; ++run)
                    ExtractFrom(c.RestartFrom);
            } else
                Extract();
            dumps[asked] = Dump();
            for (const QString& row : DumpWithRowids())
                if (!c.Unordered.contains(row.section(u':', 0, 0)))
                    ordered[asked] << row;
            for (const auto& [filters, count] : c.Logged) {
                QStringList entries = log;
                for (const QString& f : filters)
                    entries = entries.filter(f);
                if (asked)
                    continue;
                if (count < 0) {
                    EXPECT_FALSE(entries.isEmpty()) << filters.join(u'/').toStdString();
                } else {
                    EXPECT_EQ(entries.size(), count)
                        << filters.join(u'/').toStdString() << log.join('\n').toStdString();
                }
            }
            if (asked) {
                // The BW steps' own statements are the set way's only.
                EXPECT_EQ(log.filter(logicalLevels).size() + log.filter(sidRelats).size() +
                              log.filter(charTextsWritten).size() +
                              log.filter(QStringLiteral("SID Tables in one statement")).size(),
                          0)
                    << log.join('\n').toStdString();
            }
        }
        EXPECT_GT(dumps[false].size(), 500);
        EXPECT_EQ(dumps[false], dumps[true]) << DumpDifference(dumps[true], dumps[false]).toStdString();
        if (c.Rowids) {
            EXPECT_EQ(ordered[false], ordered[true]) << DumpDifference(ordered[true], ordered[false]).toStdString();
        }
        if (c.Check)
            c.Check();
    }
}

// The steps that write table descriptions store each one's name as the reorganisation gives it, and the prefix
// step takes the descriptions still without a name as those left to it: for descriptions the BW steps prefix (an
// InfoCube's fact table, dimensions, a characteristic's tables; the prefix step must not prefix them again),
// descriptions left to the prefix step (a blank InfoCube text, a language without text), twins in names (two
// InfoCubes of one text, and a text equal to the name a description left to the prefix step gets) which the
// reorganisation numbers. The reorganisation then writes only the names it changes, the twins', not every row. A
// restart that keeps the table descriptions finds the names the reorganisation gave them, no names of its own run:
// it marks, and a description the reorganisation added since (a table's name as its text) is prefixed.
TEST_F(SAPBWExtraction, TableDescriptionsCarryTheirNamesAndTheReorganisationNumbersTheTwinsOnly)
{
    ChangeSource(
        {QStringLiteral("UPDATE bwsrc.RSDCUBET SET TXTLG = 'Sales' WHERE INFOCUBE = '0SD_C01' AND LANGU = 'E'"),
         QStringLiteral("UPDATE bwsrc.RSDCUBET SET TXTLG = '/BIC/FZSALES' WHERE INFOCUBE = '0SD_C01' AND "
                        "LANGU = 'D'")});
    Extract();
    // The twins' names and nothing else: both InfoCubes' fact tables and their logical tables, in each language.
    EXPECT_EQ(NamesWritten(QStringLiteral("DD_TABLE_DESC")), 8) << log.join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT DD_TABLENAME || '|' || DD_LANGUAGE_ID || '|' || SHORT_DESC || '|' || LOGICAL_UNIQUENAME "
                   "FROM DD_TABLE_DESC WHERE DD_TABLENAME LIKE '/%/F%' ORDER BY 1"),
              QStringList({"/BI0/F0SD_C01|D|(F)-/BIC/FZSALES|{F}-/BIC/FZSALES|/BI0/F0SD_C01",
                           "/BI0/F0SD_C01|E|(F)-Sales|{F}-Sales|/BI0/F0SD_C01",
                           "/BIC/FZMULTI|D|(FM)-/BIC/FZMULTI|{FM}-/BIC/FZMULTI",
                           "/BIC/FZMULTI|E|(FM)-Sales multi|{FM}-Sales multi",
                           "/BIC/FZSALES|D|(F)-/BIC/FZSALES|{F}-/BIC/FZSALES|/BIC/FZSALES",
                           "/BIC/FZSALES|E|(F)-Sales|{F}-Sales|/BIC/FZSALES",
                           "/LX0/F0SD_C01|D|(FV)-/BIC/FZSALES|{FV}-/BIC/FZSALES|/LX0/F0SD_C01",
                           "/LX0/F0SD_C01|E|(FV)-Sales|{FV}-Sales|/LX0/F0SD_C01",
                           "/LXC/FZMULTI|D|(FMV)-/BIC/FZMULTI|{FMV}-/BIC/FZMULTI",
                           "/LXC/FZMULTI|E|(FMV)-Sales multi|{FMV}-Sales multi",
                           "/LXC/FZSALES|D|(FV)-/BIC/FZSALES|{FV}-/BIC/FZSALES|/LXC/FZSALES",
                           "/LXC/FZSALES|E|(FV)-Sales|{FV}-Sales|/LXC/FZSALES"}));

    talvex::test::ExecSQL(dm->dbRepo(), "INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE) VALUES ('/BIC/SZNEW','5')");
    talvex::test::ExecSQL(dm->dbRepo(), "INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG) VALUES "
                                        "('/BIC/SZNEW','S',1,'Y')");
    for (int run = 0; run < 2; ++run)
        ExtractFrom(IsStep<TExtractorStepSAPBW_RSDIOBJT>);
    EXPECT_EQ(Rows("SELECT DD_LANGUAGE_ID || '|' || SHORT_DESC FROM DD_TABLE_DESC WHERE DD_TABLENAME = '/BIC/SZNEW' "
                   "ORDER BY 1"),
              QStringList({"D|(S)-/BIC/SZNEW", "E|(S)-/BIC/SZNEW"}));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE_DESC WHERE LOGICAL_UNIQUENAME IS NULL"), "0");
}

// The logical tables' copies of field descriptions whose text they change (the (T) and (Q) prefixes, "SID-" taken
// off) are written named after their new texts, as the reorganisation's names pass names them.
TEST_F(SAPBWExtraction, LogicalFieldDescriptionsAreNamedAfterTheirNewTexts)
{
    // The names of the copies whose text changes: the (T) and (Q) attribute texts, the dimensions' fields of
    // characteristics.
    auto changedCopies = [&] {
        return Rows("SELECT D.DD_TABLENAME || '|' || D.DD_FIELDNAME || '|' || D.DD_LANGUAGE_ID || '|' || "
                    "quote(D.LOGICAL_UNIQUENAME) FROM DD_FIELD_DESC D JOIN DD_FIELD F ON F.DD_TABLENAME = "
                    "D.DD_TABLENAME AND F.DD_FIELDNAME = D.DD_FIELDNAME WHERE D.DD_TABLENAME LIKE '/LX%' AND "
                    "(D.SHORT_DESC LIKE '(T) %' OR D.SHORT_DESC LIKE '(Q) %' OR (SUBSTR(D.DD_TABLENAME,6,1) = 'D' "
                    "AND F.KEY_FLAG = 'N')) ORDER BY 1");
    };
    // A run stopped after the logical tables (the copies as that step wrote them), then the whole run, which
    // finds the repository still marked as extracting.
    ExtractUpToTheReorganisation();
    const QStringList written = changedCopies();
    ExtractAfterAStop();
    const QStringList final = changedCopies();
    ASSERT_FALSE(final.isEmpty());
    EXPECT_EQ(written, final) << DumpDifference(final, written).toStdString();
}

// The steps that write their own texts over field descriptions (the dimension texts, the InfoObject texts of the
// dimensions' characteristic fields and of the key figures) name each text as they write it: those rows and the
// logical tables' copies of them carry their final names when the logical tables are written, but for the twins'
// numbers; on the sample with twins (two dimensions of one InfoCube of one text), a text cut to its column
// (characters of two bytes), a text its name spells otherwise (brackets).
TEST_F(SAPBWExtraction, FieldTextsAreNamedAsTheyAreWritten)
{
    const QString longText = QString(200, u'x') + QString(60, u'\u00e4');
    ChangeSource({QStringLiteral("UPDATE bwsrc.RSDDIMET SET TXTLG = 'Customer' WHERE DIMENSION = '0SD_C012' AND "
                                 "LANGU = 'E'"),
                  QStringLiteral("UPDATE bwsrc.RSDIOBJT SET TXTLG = '") + longText +
                      QStringLiteral("' WHERE IOBJNM = '0MATERIAL' AND LANGU = 'D'"),
                  QStringLiteral("UPDATE bwsrc.RSDIOBJT SET TXTLG = '()' WHERE IOBJNM = '0AMOUNT' AND LANGU = 'E'")});
    // The names of the descriptions of the fact and dimension tables and of their logical tables.
    auto starNames = [&] {
        return Rows("SELECT DD_TABLENAME || '|' || DD_FIELDNAME || '|' || DD_LANGUAGE_ID || '|' || quote(SHORT_DESC) "
                    "|| '|' || quote(LOGICAL_UNIQUENAME) FROM DD_FIELD_DESC WHERE SUBSTR(DD_TABLENAME,6,1) IN "
                    "('F','D') ORDER BY 1");
    };
    // A run stopped after the logical tables, then the whole run, which finds the repository still marked as
    // extracting.
    ExtractUpToTheReorganisation();
    const QStringList written = starNames();
    ExtractAfterAStop();
    const QStringList final = starNames();
    // The edge cases are there: the twins numbered, the long text cut, the brackets named otherwise.
    const QString finals = final.join(u'\n');
    EXPECT_TRUE(finals.contains(QStringLiteral("/BI0/F0SD_C01|KEY_0SD_C012|E|'DimID-Customer'|'DimID-Customer")))
        << finals.toStdString();
    EXPECT_TRUE(finals.contains(QStringLiteral("|D|'SID-") + QString(200, u'x'))) << finals.toStdString();
    EXPECT_TRUE(finals.contains(QStringLiteral("/BIC/FZSALES|AMOUNT|E|'()'|'{}'"))) << finals.toStdString();
    // Every row the steps wrote, and every copy, written with its final name but for the twins' numbers (the two
    // twins, in the InfoCube's fact table and in its logical table).
    ASSERT_EQ(written.size(), final.size());
    QStringList differing;
    for (qsizetype i = 0; i < final.size(); ++i)
        if (written.at(i) != final.at(i))
            differing << final.at(i);
    EXPECT_EQ(differing.size(), 4) << differing.join(u'\n').toStdString();
}

// A run stopped at a step that writes in a few statements (the SID tables' relationships to their view,
// attribute and text tables; the compoundings' and navigation attributes' relationships; the InfoObject
// texts) and restarted from that step gives, row for row, the repository that a restart from the step after
// an uninterrupted run gives, the restart writing in statements again. (Not the uninterrupted run's own:
// its relationship ids count the dimension tables that the run deletes later, which a restart no longer
// finds.)
TEST_F(SAPBWExtraction, ARunStoppedAtAOneStatementStepAndRestartedFromItGivesTheUninterruptedRunsRepository)
{
    struct TCase
    {
        const char* Name;
        bool (*At)(const TExtractorStepBase*);
        const char* Logged;
    };
    const TCase cases[] = {
        {"SID tables to their tables", IsStep<TExtractorStepSAPBW_FillRelatTableSToRPTQ>,
         "SID Tables in one statement"},
        {"compoundings", IsStep<TExtractorStepSAPBW_RSDIOBJ_STOS>,
         "Relationships of SID tables written in one statement"},
        {"navigation attributes", IsStep<TExtractorStepSAPBW_RSDIOBJ_PTOS_NAVATTR>,
         "Relationships of SID tables written in one statement"},
        {"InfoObject texts", IsStep<TExtractorStepSAPBW_RSDIOBJT>,
         "Characteristic table texts written in one statement"},
    };
    // A restart from the case's step; the restart question answered with yes when the repository is still
    // marked as extracting.
    auto restart = [&](const TCase& c, std::initializer_list<int> AAnswers) {
        auto e = NewExtractor();
        TExtractorStepList& steps = e->ExtractorSteps();
        TExtractorStepBase* from = nullptr;
        for (int i = 0; i < steps.ExtractorStepsCount(); ++i)
            if (c.At(steps.ExtractorSteps(i)))
                from = steps.ExtractorSteps(i);
        steps.SelectForRestartFromStep(from);
        EXPECT_FALSE(steps.GetStepByClass<TExtractorStepSAPBW_DD03L>()->Selected());
        QString err;
        EXPECT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
        ScriptedMessageBoxes boxes(AAnswers);
        EXPECT_TRUE(e->RunExtract()) << Entries(*e, R::ltrError).join('\n').toStdString();
        EXPECT_EQ(boxes.Shown().size(), AAnswers.size()) << "the restart question";
        EXPECT_EQ(e->ExtractorDDPopulationRestartFrom(), TExtractorDDArea::ext_dd_relationship);
        EXPECT_FALSE(Entries(*e, R::ltrInfo).filter(QLatin1String(c.Logged)).isEmpty())
            << Entries(*e, R::ltrInfo).join('\n').toStdString();
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Extract();
        restart(c, {});
        const QStringList uninterrupted = Dump();
        QString caption;
        {
            TExtractorSAPBWStoppedAt stopped(c.At);
            stopped.ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
            for (int i = 0; i < stopped.ExtractorSteps().ExtractorStepsCount(); ++i)
                if (c.At(stopped.ExtractorSteps().ExtractorSteps(i)))
                    caption = stopped.ExtractorSteps().ExtractorSteps(i)->DescriptionText();
            EXPECT_FALSE(Run(stopped));
            EXPECT_EQ(Entries(stopped, R::ltrError).filter(QStringLiteral("stopped after the step: ") + caption).size(),
                      1)
                << Entries(stopped, R::ltrError).join('\n').toStdString();
        }
        EXPECT_NE(Dump(), uninterrupted) << "the steps after the stop did not run";
        restart(c, {mrYes});
        const QStringList restarted = Dump();
        EXPECT_EQ(restarted, uninterrupted) << DumpDifference(uninterrupted, restarted).toStdString();
    }
}

TEST_F(SAPBWExtraction, TestRunOpensEveryStatementAndWritesNothing)
{
    auto e = NewExtractor();
    QString err;
    ASSERT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
    ScriptedMessageBoxes boxes;
    EXPECT_TRUE(e->RunTest()) << Entries(*e, R::ltrError).join('\n').toStdString();
    for (const char* table : {"DD_TABLE", "DD_RELATIONSHIP", "DD_TREE", "DD_TREENODE"})
        EXPECT_EQ(One(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), "0") << table;
}

// The simulated SAP BW system serves the sample through its export module: the RFC route gives the
// repository of the SQL route.
TEST_F(SAPBWExtraction, TheRFCRouteGivesTheRepositoryOfTheSQLRoute)
{
    Extract();
    const QStringList viaSQL = Dump();
    {
        // The export module runs the statements of the SQL route, its language list in place of the run's.
        auto e = NewExtractor();
        QString err;
        ASSERT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(e->RunTest());
        QFile file(QStringLiteral(TALVEX_RFCSIM_DIR "/rfcsim-bw-areas.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList catalogue = QString::fromUtf8(file.readAll()).split(u'\n');
        QStringList missing;
        int areas = 0;
        for (int i = 0; i < e->ExtractorSteps().ExtractorStepsCount(); ++i) {
            auto* step = dynamic_cast<TExtractorStepSAPBase*>(e->ExtractorSteps().ExtractorSteps(i));
            if (!step || !step->HasSourceQuery())
                continue;
            QString sql = step->SourceQuery().SQLText();
            sql.replace(QStringLiteral(" AND 0=1 "), QStringLiteral(" "));
            sql.replace(QStringLiteral("IN ('E','D')"), QStringLiteral("IN (%LANGUAGES%)"));
            const QString line = step->UniqueStepShortName() + u'\t' + sql.trimmed();
            if (!catalogue.contains(line))
                missing << line;
            ++areas;
        }
        EXPECT_EQ(missing.join('\n').toStdString(), "") << "data/rfcsim/SAPBWExportAreas.txt lacks these lines";
        EXPECT_EQ(areas, 26);
        EXPECT_EQ(One("SELECT COUNT(*) FROM DD_DOMAIN WHERE DD_DOMAINNAME = 'ZUNUSED'"), "0")
            << "a domain no BW table uses";
    }
    ExtractThroughTheSimulatedSystem();
    const QStringList viaRFC = Dump();
    EXPECT_GT(viaRFC.size(), 500);
    EXPECT_EQ(viaSQL.join('\n').toStdString(), viaRFC.join('\n').toStdString());
}

// Through the simulated system's export, one stray byte in one line of an area file (an InfoCube's German text)
// makes that line alone Windows-1252, named in a warning; the other lines (the cube's Greek text) stay UTF-8.
TEST_F(SAPBWExtraction, AStrayByteInOneLineOfAnAreaFileLeavesTheOtherLinesUTF8)
{
    const QString greek = QString::fromUtf8("\xce\xa0\xcf\x89\xce\xbb\xce\xae\xcf\x83\xce\xb5\xce\xb9\xcf\x82");
    ChangeSource({"UPDATE bwsrc.RSDCUBET SET TXTLG = '" + greek + "' WHERE INFOCUBE = '0SD_C01' AND LANGU = 'E'",
                  QStringLiteral("UPDATE bwsrc.RSDCUBET SET TXTLG = TXTLG || X'E9' WHERE INFOCUBE = '0SD_C01' AND "
                                 "LANGU = 'D'")});
    const QString warnings = ExtractThroughTheSimulatedSystem();
    EXPECT_EQ(Rows("SELECT DD_LANGUAGE_ID || '|' || SHORT_DESC FROM DD_TABLE_DESC WHERE DD_TABLENAME = '/BI0/F0SD_C01' "
                   "ORDER BY 1"),
              QStringList({QString::fromUtf8("D|(F)-Kundenumsatz\xc3\xa9"), "E|(F)-" + greek}));
    EXPECT_TRUE(warnings.contains("'" + QDir(dir.filePath("extract")).filePath("RSDCUBET.txt") +
                                  "': line 1 is not UTF-8 and read as Windows-1252"))
        << warnings.toStdString();
}

// A commit the repository refuses fails the run with the reason, instead of going on as if the rows were written.
// The run's steps share one transaction on SQLite: the refused commit takes back the whole run, and the repository
// is, row for row, as the run found it; opening it tells that the extraction did not end.
TEST_F(SAPBWExtraction, ACommitTheRepositoryRefusesFailsTheRunAndLeavesTheRepositoryAsItWas)
{
    const QStringList before = DumpWithRowids();
    // Every InfoArea link leaves behind a reference that nothing satisfies, checked only at the commit.
    for (const char* sql :
         {"PRAGMA foreign_keys = ON", "CREATE TABLE REFUSED_PARENT (ID INTEGER PRIMARY KEY)",
          "CREATE TABLE REFUSED_CHILD (ID INTEGER REFERENCES REFUSED_PARENT (ID) DEFERRABLE INITIALLY DEFERRED)",
          "CREATE TRIGGER REFUSE AFTER INSERT ON DD_TREENODE_TABLE BEGIN INSERT INTO REFUSED_CHILD VALUES (1); END"})
        talvex::test::ExecSQL(dm->dbRepo(), QString::fromLatin1(sql));
    auto e = NewExtractor();
    EXPECT_FALSE(Run(*e));
    const QStringList errors = Entries(*e, R::ltrError);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains("FOREIGN KEY constraint failed")) << errors[0].toStdString();
    EXPECT_FALSE(dm->dbRepo().InTransaction());
    const QStringList after = DumpWithRowids();
    EXPECT_TRUE(after == before) << DumpDifference(before, after).toStdString();
    EXPECT_EQ(One("SELECT COUNT(*) FROM REFUSED_CHILD"), "0");
    QString text;
    EXPECT_TRUE(RepositoryExtractionInterrupted(text));
}

// "Export SAP Data to Load Files" writes the load files and nothing else: a filled repository stays row for row
// with its rowids, settings and schema included, while every area of the run leaves its load file.
TEST_F(SAPBWExtraction, AnExportToLoadFilesLeavesAFilledRepositoryAsItWas)
{
    Extract();
    const auto everyRow = [this] {
        QStringList rows = talvex::test::RowidDump(dm->dbRepo());
        for (const QString& t : Rows("SELECT name FROM sqlite_master WHERE type='table' AND (name NOT LIKE 'DD\\_%' "
                                     "ESCAPE '\\' OR name='DD_SETTING') ORDER BY name"))
            rows << u'#' + t << Rows(QStringLiteral("SELECT rowid, * FROM ") + t + QStringLiteral(" ORDER BY rowid"));
        return rows;
    };
    const QStringList before = everyRow();
    ASSERT_GT(before.filter(QStringLiteral("'/LX0/F0SD_C01'")).size(), 0) << "the logical tables are there";
    const auto simulated = UseTheSimulatedBWSystem(*TalvexRepoSetting);
    TalvexRepoSetting->SourceSAPRFCExtractSubMode = TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_ExportToFiles;
    auto e = NewExtractor();
    ASSERT_TRUE(e->IsExportSourceToFilesRun());
    EXPECT_TRUE(Run(*e)) << Entries(*e, R::ltrError).join('\n').toStdString();
    const QStringList after = everyRow();
    EXPECT_TRUE(after == before) << DumpDifference(before, after).toStdString();
    EXPECT_EQ(QDir(dir.filePath("extract")).entryList({QStringLiteral("*.dat")}, QDir::Files).size(), 26);
}

TEST_F(SAPBWExtraction, TheSAPBWDemoIsFilledFromItsSampleOnFirstOpening)
{
    dm->DBRepoClose();
    NewRepository(QString::fromLatin1(SAPBWDemoRepositoryName), dir.filePath("bwdemo.sqlite"));
    ASSERT_TRUE(DemoRepositoryNeedsFilling());
    ScriptedMessageBoxes boxes;
    QString err;
    ASSERT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_FALSE(DemoRepositoryNeedsFilling());
    EXPECT_EQ(One("SELECT SHORT_DESC FROM DD_TABLE_DESC WHERE DD_TABLENAME='/LX0/F0SD_C01' ORDER BY DD_LANGUAGE_ID"),
              "(FV)-Kundenumsatz,(FV)-Customer sales");
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TREENODE_TABLE WHERE DD_TREE_ID = 2"), "2");
}

// Opened anew (the program started again on the filled Demo), the repository lists its texts in the current
// language, English, not in the first language of its language table (German).
TEST_F(SAPBWExtraction, TheFilledSAPBWDemoOpenedAgainListsItsTextsInTheCurrentLanguage)
{
    dm->DBRepoClose();
    const QString section = NewRepository(QString::fromLatin1(SAPBWDemoRepositoryName), dir.filePath("bwdemo.sqlite"));
    ScriptedMessageBoxes boxes;
    QString err;
    ASSERT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    ASSERT_EQ(TalvexProgSetting->CurrentRepoLanguage_ID, "E");
    // A new start knows no languages until a repository is open.
    TalvexRepoSetting->RepoLanguages().Clear();
    talvex::test::OpenRepository(*dm, section);
    EXPECT_FALSE(DemoRepositoryNeedsFilling());
    EXPECT_EQ(TalvexRepoSetting->RepoLanguages().LanguagesCount(), 2);
    EXPECT_EQ(TalvexListLanguage(), "E");
    TV_DD_Table fact;
    ASSERT_TRUE(fact.ReadByName(QStringLiteral("/LX0/F0SD_C01"), TalvexListLanguage()));
    EXPECT_EQ(fact.SHORT_DESC(), "(FV)-Customer sales");
    // A repository of one language lists its texts without a language condition.
    talvex::test::ExecSQL(dm->dbRepo(), QStringLiteral("DELETE FROM DD_LANGUAGE WHERE DD_LANGUAGE_ID = 'D'"));
    talvex::test::OpenRepository(*dm, section);
    EXPECT_EQ(TalvexRepoSetting->RepoLanguages().LanguagesCount(), 1);
    EXPECT_EQ(TalvexListLanguage(), "");
}

TEST_F(SAPBWExtraction, TheExtractionWizardTestsThenExtractsTheSample)
{
    const talvex::test::NewExtractLogs logs;
    std::unique_ptr<TfrmExtractWizard> w;
    ASSERT_NO_FATAL_FAILURE(talvex::test::OpenExtractWizardAtLanguages<TExtractorSAPBW>(w, 43));
    talvex::test::ChooseWizardLanguages(*w, {"E", "D"});
    ASSERT_NO_FATAL_FAILURE(talvex::test::WizardTestsThenExtracts(*w, *dm));
    EXPECT_EQ(One("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLETYPE IN ('V','W')"), "3");
}

} // namespace
