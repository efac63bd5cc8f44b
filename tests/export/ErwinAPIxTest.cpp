// The erwin 7/8 export against the recording automation stand-in: the whole call log per API version,
// the version's names, the connection's fall-backs and refusals, a failed write and a failed save.
#include "AutomationTestSupport.h"

#include "skema2erwinAPIx.h"

using namespace exporttest;

namespace {

// One target serves API 7 and 8. Which object and property names are written depends on the
// version the application reports.
constexpr auto Api7Target = TERPModelExportTargetType::erp_modexp_targettype_ErwinAPI7;

// Adds no set-up of its own. A test that sets no ErwinVersion runs with the version a new recorder
// starts with.
class ErwinAPIx : public AutomationExport
{
};

// One API version with its golden file and the texts that tell it from the others. The golden file
// fixes the whole log, while the two lists state which names matter, so a wrongly refreshed golden
// file is still noticed.
struct VersionCase
{
    const char* Version;
    const char* Golden;
    // Each text must occur at least once in the log. Quotes inside a text make it match a whole
    // name or value, not a part of a longer one.
    std::vector<const char*> Present;
    // No text here may occur anywhere in the log. Without quotes, as in Physical_Name, a text also
    // rules out longer names that contain it.
    std::vector<const char*> Absent;
};

TEST_F(ErwinAPIx, WritesTheModelWithTheNamesOfEachAPIVersion)
{
    // 7.2 writes names with blanks, such as "Physical Name", where 7.3 writes "Physical_Name". The
    // values change as well: a column's null option is u8 1 in 7.2 but 100 in 7.3. In 8.0 two
    // names differ only in trailing blanks, "Views" and "Views  "; the closing quote keeps the
    // first search from being met by the second name.
    const VersionCase cases[] = {
        {"erwin API 7.2.1", "erwin72.calls.txt",
         {"\"Physical Name\"", "\"Parent Domain\"", "\"Null Option\", u8 0, u8 2, u8 1", "\"Relationship No Nulls\", u8 0, u8 2, 101",
          "\"Key Group Position\"", "\"Note\"", "\"Stored Display\"", "\"Drawing Object View\"", "\"subject area: Views\""},
         {"Physical_Name", "ER_Diagram", "Full Model"}},
        {"erwin API 7.3.8", "erwin73.calls.txt",
         {"\"Physical_Name\"", "\"Parent_Domain_Ref\"", "\"Null_Option_Type\", u8 0, u8 2, 100", "\"Attributes_Order_Ref\", 1, u8 15",
          "\"Note\"", "\"Stored_Display\"", "\"Drawing_Object_Entity\""},
         {"\"Physical Name\"", "\"Parent Domain\"", "ER_Diagram", "Key_Group_Position"}},
        {"erwin Data Modeler API 8.0", "erwin80.calls.txt",
         {"\"Full Model\"", "\"ER_Diagram\"", "\"ER_Model_Shape\"", "\"Name\", u8 0, u8 11, \"Views\")",
          "\"Name\", u8 0, u8 11, \"Views  \")"},
         {"\"Note\"", "Key_Group_Position", "Stored_Display", "subject area: "}},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(c.Version);
        // The transaction counts below hold for one run, so each version needs an empty log.
        NewRecorder();
        Rec().ErwinVersion = QString::fromLatin1(c.Version);
        const auto ex = Run(Api7Target);
        ASSERT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
        ExpectGolden(QString::fromLatin1(c.Golden));
        // Joined into one text so that a single contains call searches the whole log.
        const QString log = Rec().Log.join(u'\n');
        for (const char* p : c.Present)
            EXPECT_TRUE(log.contains(QString::fromLatin1(p))) << p;
        for (const char* a : c.Absent)
            EXPECT_FALSE(log.contains(QString::fromLatin1(a))) << a;
        // Four transactions, each committed; nothing rolled back; everything released at the end.
        EXPECT_EQ(Rec().Log.filter(QStringLiteral("BeginTransaction(")).size(), 4);
        EXPECT_EQ(Rec().Log.filter(QStringLiteral("CommitTransaction(")).size(), 4);
        EXPECT_TRUE(Rec().Log.filter(QStringLiteral("Rollback")).isEmpty());
        EXPECT_EQ(Rec().Log.last(), QStringLiteral("Release application"));
        EXPECT_TRUE(QFile::exists(ex->TargetFileName));
    }
}

TEST_F(ErwinAPIx, ModelObjectsCarryTheIdsErwinGave)
{
    const auto ex = Run(Api7Target);
    ASSERT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
    const TModelsmithERP& meta = *ex->Meta();
    // Ids of tables, columns, indexes and relationships go into one list, so an id used twice is
    // found even across different kinds of object.
    QStringList ids;
    for (int i = 0; i < meta.EntitiesCount(); ++i) {
        const TEntityGenERP* ent = meta.GetEntities(i);
        ids << ent->Skema_Export_APIModelObjectID;
        for (int a = 0; a < ent->AttributeLinksCount(); ++a)
            ids << ent->GetAttributeLinks(a)->Skema_Export_APIModelObjectID;
        for (int k = 0; k < ent->IndexesCount(); ++k)
            ids << ent->GetIndexes(k)->Skema_Export_APIModelObjectID;
    }
    for (int i = 0; i < meta.RelatsCount(); ++i)
        ids << meta.GetRelats(i)->Skema_Export_APIModelObjectID;
    // An id that was never stored is empty and fails here, as it lacks the opening brace.
    for (const QString& id : ids)
        EXPECT_TRUE(id.startsWith(u'{')) << ids.join(u' ').toStdString();
    // The set drops duplicates, so equal sizes mean that all ids differ.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    // The view's two columns from the order header share one view relationship.
    const TEntityGenERP* view = meta.EntityByName(QStringLiteral("V_ORDERS"));
    ASSERT_TRUE(view);
    // The relationship's id is kept at the first column that needs it. The third column uses the
    // same relationship, and its own field stays empty.
    EXPECT_FALSE(view->GetAttributeLinks(0)->Skema_Export_APIModelViewRelatObjectID.isEmpty());
    EXPECT_TRUE(view->GetAttributeLinks(2)->Skema_Export_APIModelViewRelatObjectID.isEmpty());
    EXPECT_EQ(Rec().Log.filter(QStringLiteral("\"Type\", u8 0, u8 11, \"Derived\"")).size(), 2);
}

TEST_F(ErwinAPIx, ConnectsThroughTheClassIdsWhenTheProgramIdsFail)
{
    // Both program ids contain this text and are refused. The class id in braces does not contain
    // it, so that attempt succeeds.
    Rec().FailOn = {QStringLiteral("SCAPI")};
    const auto ex = Run(Api7Target);
    ASSERT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
    // Comparing the full list checks the order, version 8 before version 7 and program ids before
    // class ids, and also that no further attempt follows the first success.
    EXPECT_EQ(Rec().Log.filter(QStringLiteral("CreateErwinApplication(")),
              QStringList({QStringLiteral("CreateErwinApplication(\"ERwin8.SCAPI\") -> raised"),
                           QStringLiteral("CreateErwinApplication(\"ERwin7.SCAPI\") -> raised"),
                           QStringLiteral("CreateErwinApplication(\"{5356252A-0D6C-4949-9C64-1847CE843C95}\")")}));
}

TEST_F(ErwinAPIx, NoApplicationOrAnUnknownVersionEndsTheExportBeforeAnyModel)
{
    // An empty Version leaves the recorder's own version in place. Every text in Expected must
    // appear in the log. The first case refuses each way of creating the application, and its
    // message then quotes the class id attempt of both API versions. The second connects but
    // reports 9.1, which is not among the accepted versions; its message is checked in two pieces
    // that leave out the words between them.
    struct Case
    {
        QStringList FailOn;
        QString Version;
        QStringList Expected;
    } cases[] = {
        {{QStringLiteral("CreateErwinApplication")},
         {},
         {QStringLiteral("ERwin 7 or 8 API cannot be initialized correctly!\r\nsystem error API 8: The tool refused: "
                         "CreateErwinApplication(\"{5356252A-0D6C-4949-9C64-1847CE843C95}\")\r\nsystem error API 7: The tool refused: "
                         "CreateErwinApplication(\"{2B2219EB-EDE7-49EE-BB89-5A0B4A398A63}\")\r\nplease use the following syntax"),
          QStringLiteral("\"C:\\Program Files\\CA\\ERwin Data Modeler rX.X\\EAL.dll\" (X.X = your ERwin Version)")}},
        {{},
         QStringLiteral("erwin API 9.1"),
         {QStringLiteral("ERwin API version is not compatible with this version of "),
          QStringLiteral("!\r\nInstalled ERwin API version: erwin API 9.1\r\nShould be ERwin API version: 7.0, 7.2, 7.3 or 8.0")}},
    };
    for (const Case& c : cases) {
        NewRecorder();
        Rec().FailOn = c.FailOn;
        if (!c.Version.isEmpty())
            Rec().ErwinVersion = c.Version;
        const auto ex = Run(Api7Target);
        const QString log = LogText(*ex);
        EXPECT_TRUE(log.contains(QStringLiteral("Export raised an Error"))) << log.toStdString();
        for (const QString& e : c.Expected)
            EXPECT_TRUE(log.contains(e)) << e.toStdString() << "\n" << log.toStdString();
        // No property bag may be created, which shows that the export stopped before it began a
        // model.
        EXPECT_TRUE(Rec().Log.filter(QStringLiteral("CreatePropertyBag")).isEmpty());
        EXPECT_FALSE(QFile::exists(ex->TargetFileName));
    }
}

TEST_F(ErwinAPIx, AFailedWriteKeepsEarlierTransactionsReadsErwinsMessagesAndSavesNothing)
{
    // Refuses the first relationship. By then the domains are written and committed, so the test
    // sees a failure between transactions that succeeded and ones that never will.
    Rec().FailOn = {QStringLiteral(", \"Relationship\")")};
    // A flat list: first the number of messages, then eight values for each, of which the log
    // shows the first three, code, severity and text. Here 2 messages give 1 + 2 * 8 = 17 values.
    // Code 17 with severity 2 is logged as WARN, code 99 with severity 3 as ERROR.
    Rec().ErwinMessageLog = {2, 17, 2, QStringLiteral("Name truncated"), 0, 0, 0, 0, 0, 99, 3, QStringLiteral("Bad parent"), 0, 0, 0, 0, 0};
    const auto ex = Run(Api7Target);
    const QString log = LogText(*ex);
    // Erwin's own messages are logged in addition to the error that ended the export, which is
    // checked next.
    EXPECT_TRUE(log.contains(QStringLiteral("ERwin API raised warnings and errors!: Msg: 1: Code: 17/ WARN  / Name truncated\r\n"
                                            "Msg: 2: Code: 99/ ERROR / Bad parent")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Export raised an Error: The tool refused: AddObject("))) << log.toStdString();
    const QStringList& calls = Rec().Log;
    EXPECT_EQ(calls.filter(QStringLiteral("CommitTransaction(")).size(), 1); // the domains
    // Unlike the 4.1 export, this one makes no rollback call after a failed write. It closes and
    // removes the session without a further commit.
    EXPECT_TRUE(calls.filter(QStringLiteral("Rollback")).isEmpty());
    EXPECT_TRUE(calls.filter(QStringLiteral("SavePersistenceUnit")).isEmpty());
    EXPECT_EQ(calls.filter(QStringLiteral("CloseSession(")).size(), 1);
    EXPECT_EQ(calls.filter(QStringLiteral("RemoveSession(")).size(), 1);
    EXPECT_EQ(calls.last(), QStringLiteral("Release application"));
    EXPECT_FALSE(QFile::exists(ex->TargetFileName));
}

TEST_F(ErwinAPIx, AFailedSaveIsLoggedAndEndsTheExportReleased)
{
    // Everything up to the save succeeds, so this run tests the clean-up of a complete but unsaved
    // model.
    Rec().FailOn = {QStringLiteral("SavePersistenceUnit")};
    const auto ex = Run(Api7Target);
    const QString log = LogText(*ex);
    EXPECT_TRUE(log.contains(QStringLiteral("Failed to save the ERwin Model (perhaps opened by another Application?)!: The tool refused: "
                                            "SavePersistenceUnit")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Export raised an Error")));
    // The persistence units must be cleared even though the save raised an error, and before the
    // application is released.
    EXPECT_EQ(Rec().Log.filter(QStringLiteral("ClearPersistenceUnits")).size(), 1);
    EXPECT_EQ(Rec().Log.last(), QStringLiteral("Release application"));
}

TEST_F(ErwinAPIx, ANameOrNotationErwinRefusesDoesNotStopTheExport)
{
    // Refuses one property that the export can do without. The refusal must not reach the export's
    // log as an error, and the file must still be saved.
    Rec().FailOn = {QStringLiteral("Logical_Notation_Type")};
    const auto ex = Run(Api7Target);
    EXPECT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
    // Once the logical notation is refused, the physical one must not be attempted either.
    EXPECT_TRUE(Rec().Log.filter(QStringLiteral("Physical_Notation_Type")).isEmpty());
    EXPECT_TRUE(QFile::exists(ex->TargetFileName));
}

// The platform's own factory: no tool can be created, and each tool says why.
TEST(AutomationDefault, ThePlatformFactoryRefusesEveryToolAndSaysWhy)
{
    // A plain TEST without the fixture, so no recorder is set up for it. A fixture that left its
    // recorder in place would make this test fail.
    TAutomationFactory& factory = AutomationFactory();
    for (TAutomationTool tool : {TAutomationTool::atErwin, TAutomationTool::atPowerDesigner, TAutomationTool::atSystemArchitecture})
        EXPECT_TRUE(factory.UnavailableReason(tool).contains(QStringLiteral("cannot run here"))) << int(tool);
    // Each lambda has a type of its own. std::function lets one array hold all three, so a single
    // loop can check that each creation throws.
    const std::function<void()> creations[] = {
        [&] { factory.CreateErwinApplication(QStringLiteral("ERwin8.SCAPI")); },
        [&] { factory.CreatePdApplication(QStringLiteral("PowerDesigner.Application")); },
        [&] { factory.CreatePFApplication(QStringLiteral("PF2001.Application")); },
    };
    for (const auto& create : creations)
        EXPECT_THROW(create(), Exception);
    // An empty reason means that the tool is available. The recorder must report that, or exports
    // run against it would be refused.
    EXPECT_TRUE(TRecordingAutomationFactory().UnavailableReason(TAutomationTool::atErwin).isEmpty());
}

} // namespace
