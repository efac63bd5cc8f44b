// The model exporter over a repository: subject-area members, parent and child levels within the
// limits, relationships, subject-area hooks, physical names, single tables, and the log outcome.
#include "ExportTestSupport.h"

#include "skema2CSV.h"

using namespace exporttest;

namespace {

// Runs the exporter over the sales repository and then inspects what it leaves behind: the model
// from Meta(), the log, and the target file. Most tests go through BuildAndExportModel, which
// collects the areas' tables, follows relationships within the limits and hands the model to a
// target. Failures and stops inside that call end up in the log rather than as exceptions, so
// tests read the log to learn the outcome, whereas LoadMetaModel, used for a single table, raises
// to its caller. The exporter holds the model, so it is kept alive while the model is read.
class ModelExport : public SalesRepository
{
protected:
    // Builds the model of the areas into a comparison file (the plainest target) and returns the exporter.
    std::unique_ptr<TERPModelExport> Run(const QList<int>& AAreas, int AParentPK, int AParentNonPK, int AChild,
                                         int ALimit, TExportChildRelatType AChildType =
                                                         TExportChildRelatType::expChildRelatType_identifying)
    {
        auto ex = std::make_unique<TERPModelExport>();
        ex->LimitParentPKLevel = AParentPK;
        ex->LimitParentNonPKLevel = AParentNonPK;
        ex->LimitChildLevel = AChild;
        ex->LimitChildType = AChildType;
        // Zero means no limit on the number of tables: the level cases pass 0 and get up to four.
        ex->LimitNoOfEntities = ALimit;
        ex->TargetFileName = Work.filePath(QStringLiteral("model.mta"));
        ex->BuildAndExportModel(AAreas, TERPModelExportTargetType::erp_modexp_targettype_MTACompare);
        return ex;
    }
};

// Area 1 holds VBAK and VBAP, and parent level 1 would add KNA1 and T001. The limit of one cuts
// even the area's own tables, and without a second table there is no relationship to keep.
TEST_F(ModelExport, TwoTableAreaWithParentLevelOneAndEntityLimitOneHoldsOneTable)
{
    auto ex = Run({1}, 1, 1, 0, 1);
    EXPECT_FALSE(ex->HasErrorsInLog());
    EXPECT_EQ(EntityNames(*ex->Meta()), QStringList{QStringLiteral("VBAK")});
    EXPECT_EQ(ex->Meta()->RelatsCount(), 0);
}

// One setting of the limits with the tables and the number of relationships the model must then
// hold. The names are listed alphabetically.
struct LevelCase
{
    int ParentPK, ParentNonPK, Child;
    TExportChildRelatType ChildType;
    QList<int> Areas;
    QStringList Entities;
    int Relats;
};

class Levels : public ModelExport, public testing::WithParamInterface<LevelCase>
{
};

TEST_P(Levels, FollowOnlyTheRelationshipsTheLimitsAllow)
{
    const LevelCase& c = GetParam();
    auto ex = Run(c.Areas, c.ParentPK, c.ParentNonPK, c.Child, 0, c.ChildType);
    ASSERT_FALSE(ex->HasErrorsInLog());
    EXPECT_EQ(EntityNames(*ex->Meta()), c.Entities);
    EXPECT_EQ(ex->Meta()->RelatsCount(), c.Relats);
}

// VBAK to VBAP is identifying, while KNA1 and T001 are parents of VBAK through non-identifying
// relationships. Row one has two non-identifying levels but no identifying one, so no parent is
// added; row two allows one of each and gains both. Rows four and five go down from KNA1:
// identifying children alone find nothing, while two levels of any kind reach VBAK and then VBAP,
// giving two relationships.
INSTANTIATE_TEST_SUITE_P(
    Export, Levels,
    testing::Values(
        // Non-identifying levels count only inside the identifying ones.
        LevelCase{0, 2, 0, TExportChildRelatType::expChildRelatType_identifying, {1}, {"VBAK", "VBAP"}, 1},
        LevelCase{1, 1, 0, TExportChildRelatType::expChildRelatType_identifying, {1}, {"KNA1", "T001", "VBAK", "VBAP"}, 3},
        LevelCase{1, 0, 0, TExportChildRelatType::expChildRelatType_identifying, {1}, {"VBAK", "VBAP"}, 1},
        LevelCase{0, 0, 1, TExportChildRelatType::expChildRelatType_identifying, {2}, {"KNA1"}, 0},
        LevelCase{0, 0, 2, TExportChildRelatType::expChildRelatType_all, {2}, {"KNA1", "VBAK", "VBAP"}, 2}));

TEST_F(ModelExport, EntitiesCarryTheRepositoryDataLevelsAndSubjectAreas)
{
    auto ex = Run({1, 2}, 1, 1, 0, 0);
    ASSERT_FALSE(ex->HasErrorsInLog());
    const TModelsmithERP& m = *ex->Meta();
    ASSERT_EQ(m.SubjectAreaList.SubjectAreasCount(), 2);
    EXPECT_EQ(m.SubjectAreaList.GetSubjectAreas(0)->DD_SubjectAreaName, QStringLiteral("Customers")); // name order
    const TEntityGenERP* kna1 = m.EntityByName(QStringLiteral("KNA1"));
    ASSERT_TRUE(kna1);
    // Level 0 marks a table that a chosen area holds itself. T001 below is in neither area and
    // came in as a parent, hence level 1 and no subject area.
    EXPECT_EQ(kna1->ExportAddedForLevel, 0);
    EXPECT_EQ(kna1->Logical_UniqueName, QStringLiteral("Customer \"General\" Data"));
    EXPECT_EQ(kna1->SubjectAreaList.SubjectAreasCount(), 1);
    const TEntityGenERP* t001 = m.EntityByName(QStringLiteral("T001"));
    ASSERT_TRUE(t001);
    EXPECT_EQ(t001->ExportAddedForLevel, 1);
    EXPECT_TRUE(t001->ExportAddedForNonIdentifyingRelat);
    EXPECT_EQ(t001->SubjectAreaList.SubjectAreasCount(), 0);
    // A key column that is a foreign key makes a table dependent.
    EXPECT_FALSE(m.EntityByName(QStringLiteral("VBAP"))->IsIndependent());
    // VBAK is dependent although its parents are reached through non-identifying relationships:
    // the key columns decide, not the kind of relationship.
    EXPECT_FALSE(m.EntityByName(QStringLiteral("VBAK"))->IsIndependent());
    EXPECT_TRUE(t001->IsIndependent());
    const TDomainGenERP* bukrs = m.DomainByName(QStringLiteral("BUKRS"));
    ASSERT_TRUE(bukrs);
    EXPECT_EQ(bukrs->DD_DataType_SourceDB, QStringLiteral("VARCHAR2(4)"));
    QStringList desc;
    bukrs->FillDescription(desc);
    // A domain with fixed values is described by a heading, a column line and one tab-separated
    // line for each value.
    EXPECT_EQ(desc, (QStringList{"limited to Domain Values", "Key\tDesc Text", "1000\tHead office", "2000\tBranch"}));
    EXPECT_EQ(m.DomainByName(QStringLiteral("NETWR"))->DD_DataType_SourceDB_OnlyQualifiers(), QStringLiteral("15,2"));
    // The meta file in the temporary folder holds the model.
    EXPECT_TRUE(QFile::exists(m.MetaStreamFileName()));
}

TEST_F(ModelExport, SuccessiveModelsGetNewProjectNamesAndFiles)
{
    auto a = Run({1}, 0, 0, 0, 0);
    auto b = Run({1}, 0, 0, 0, 0);
    EXPECT_NE(a->MetaProjectDefName, b->MetaProjectDefName);
    EXPECT_TRUE(b->MetaProjectDefName.startsWith(QLatin1String("ERPMODEL_")));
    // The prefix ERPMODEL_ has nine characters, so mid(9) is the running number. It goes up by
    // exactly one for each model, and both exporters are still alive here, so their names must not
    // clash.
    EXPECT_EQ(b->MetaProjectDefName.mid(9).toInt(), a->MetaProjectDefName.mid(9).toInt() + 1);
}

// VBAK takes the name that VBAP gives up, so a direct rename could meet a name still in use.
// Entities pass through a temporary name with a leading "#", which frees the old names first. VBAK
// then becomes VBAP, and VBAP becomes ZVBAP.
TEST_F(ModelExport, PhysicalNamesSwapWithoutLoopingAndIdsStayUnique)
{
    Sql(QStringLiteral("UPDATE DD_TABLE SET PHYSICAL_TABLENAME='VBAP' WHERE DD_TABLENAME='VBAK'"));
    Sql(QStringLiteral("UPDATE DD_TABLE SET PHYSICAL_TABLENAME='ZVBAP' WHERE DD_TABLENAME='VBAP'"));
    auto ex = std::make_unique<TERPModelExport>();
    ex->LimitUsePhysTableNames = true;
    ex->TargetFileName = Work.filePath(QStringLiteral("phys.csv"));
    ex->BuildAndExportModel({1}, TERPModelExportTargetType::erp_modexp_targettype_CSV);
    ASSERT_FALSE(ex->HasErrorsInLog());
    EXPECT_EQ(EntityNames(*ex->Meta()), (QStringList{"VBAP", "ZVBAP"}));
    // Renaming can change the name order, so each index must still equal the entity's place in the
    // list.
    for (int i = 0; i < ex->Meta()->EntitiesCount(); ++i)
        EXPECT_EQ(ex->Meta()->GetEntities(i)->Idx(), i);
}

TEST_F(ModelExport, ARefusedPhysicalRenameLeavesTheEntityAndEnds)
{
    // KNA1 would be renamed to VBAK, which is taken: the entity keeps its "#" name instead of looping.
    Sql(QStringLiteral("UPDATE DD_TABLE SET PHYSICAL_TABLENAME='VBAK' WHERE DD_TABLENAME='KNA1'"));
    auto ex = std::make_unique<TERPModelExport>();
    ex->LimitUsePhysTableNames = true;
    ex->TargetFileName = Work.filePath(QStringLiteral("m.mta"));
    ex->BuildAndExportModel({1, 2}, TERPModelExportTargetType::erp_modexp_targettype_MTACompare);
    // A refused rename is not an export error: the run goes on and the target is still written
    // with the "#" name.
    ASSERT_FALSE(ex->HasErrorsInLog());
    EXPECT_EQ(EntityNames(*ex->Meta()), (QStringList{"#KNA1", "VBAK", "VBAP"}));
}

// Two ways for a target to end early. In the first block the folder does not exist, so writing
// fails and an error is logged, yet the model stays valid. In the second the status callback asks
// for a stop just as the file is about to be written, which is logged as a termination and does
// not count as an error.
TEST_F(ModelExport, AFailingTargetIsLoggedAsAnErrorAndStopAsTermination)
{
    {
        auto ex = std::make_unique<TERPModelExport>();
        ex->TargetFileName = Work.filePath(QStringLiteral("no/such/folder/m.mta"));
        ex->BuildAndExportModel({1}, TERPModelExportTargetType::erp_modexp_targettype_MTACompare);
        EXPECT_TRUE(ex->HasErrorsInLog());
        const QString xml = Titles(ex->LogTreeMessageList()).join(u'|');
        EXPECT_TRUE(xml.contains(QLatin1String("Export raised an Error"))) << xml.toStdString();
        EXPECT_TRUE(ex->IsMetaValid());
    }
    {
        auto ex = std::make_unique<TERPModelExport>();
        TERPModelExport* raw = ex.get();
        ex->LogTreeMessageList().OnUpdateStatusText = [raw](const QString& AText) {
            if (AText.startsWith(QLatin1String("Write Export File")))
                raw->Terminate();
            // Called on each status text but raises only once Terminate was called, so the stop
            // takes effect at the write message and not before.
            raw->CheckTerminated();
        };
        ex->TargetFileName = Work.filePath(QStringLiteral("t.csv"));
        ex->BuildAndExportModel({1}, TERPModelExportTargetType::erp_modexp_targettype_CSV);
        const QString titles = Titles(ex->LogTreeMessageList()).join(u'|');
        EXPECT_TRUE(titles.contains(QLatin1String("Export Terminated by the User"))) << titles.toStdString();
        EXPECT_FALSE(ex->HasErrorsInLog());
        EXPECT_FALSE(QFile::exists(Work.filePath(QStringLiteral("t.csv"))));
    }
}

// The parameter lists the log titles at which the run is stopped, so one case can stop it more
// than once.
class StopAt : public ModelExport, public testing::WithParamInterface<QStringList>
{
};

// A stop pressed while the entries named are written (the stop raises from the log view's notification)
// ends the run as stopped: nothing escapes, the outcome is logged and no process entry stays running.
TEST_P(StopAt, AnyLogEntryEndsTheRunAsStopped)
{
    auto ex = std::make_unique<TERPModelExport>();
    TERPModelExport* raw = ex.get();
    const QStringList stopAt = GetParam();
    // The callback belongs to the exporter it points to, so the bare pointer stays valid as long
    // as the callback can run. The titles are copied into it.
    ex->LogTreeMessageList().OnAddLogMessage = [raw, stopAt](TLogTreeMessageKW* AMsg, bool) {
        if (stopAt.contains(AMsg->LogTitle())) {
            raw->Terminate();
            raw->CheckTerminated();
        }
    };
    ex->TargetFileName = Work.filePath(QStringLiteral("s.csv"));
    EXPECT_NO_THROW(ex->BuildAndExportModel({1}, TERPModelExportTargetType::erp_modexp_targettype_CSV));
    EXPECT_TRUE(ex->IsTerminated());
    EXPECT_FALSE(ex->HasErrorsInLog());
    EXPECT_FALSE(QFile::exists(Work.filePath(QStringLiteral("s.csv"))));
    const TLogTreeMessageListKW& log = ex->LogTreeMessageList();
    ASSERT_GE(log.LogTreeMessagesCount(), 2);
    EXPECT_EQ(log.LogTreeMessages(0)->LogTitle(), "ERP Model Export");
    // A null parent asks for the top-level entries. There must be just one, so the outcome hangs
    // below the export's entry even when the stop came from that very first entry.
    EXPECT_EQ(log.GetChildLogMessages(nullptr).size(), 1) << "the outcome is logged under the export's node";
    EXPECT_TRUE(Titles(log).contains(QStringLiteral("Export Terminated by the User")))
        << Titles(log).join(u'|').toStdString();
    // The stop unwinds through entries that were still open, and each of them must have been
    // closed on the way out.
    for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
        EXPECT_EQ(log.LogTreeMessages(i)->LogStatus(), TLogTreeMessageStatusKW::ltsFinished)
            << log.LogTreeMessages(i)->LogTitle().toStdString();
    // A current entry left behind would become the parent of whatever is logged next.
    EXPECT_EQ(ex->CurrentLogTreeMessage(), nullptr);
}

// Names the cases by position, so this list must keep the order and number of the values below: a
// value without a name would read past the end of the array. GoogleTest accepts only letters,
// digits and underscores here.
std::string StopCaseName(const testing::TestParamInfo<QStringList>& AInfo)
{
    static const char* const names[] = {"FirstEntry", "NestedProcess", "SingleEntry", "AgainWhileLogged"};
    return names[AInfo.index];
}

// The stops hit the run at different depths: the outermost entry, a process nested in it, a single
// message, and the outcome entry itself. In the last case the second stop is raised while the
// first is being handled, and the termination title must still reach the log.
INSTANTIATE_TEST_SUITE_P(
    Entries, StopAt,
    testing::Values(QStringList{QStringLiteral("ERP Model Export")},
                    QStringList{QStringLiteral("Processing the Subject Area Tables and Views")},
                    QStringList{QStringLiteral("Meta Model created")},
                    // Stopped again while the first stop is being logged.
                    QStringList{QStringLiteral("ERP Model Export"), QStringLiteral("Export Terminated by the User")}),
    StopCaseName);

TEST_F(ModelExport, OneTableLoadsWithBoundNamesAndClearErrors)
{
    TERPModelExport ex;
    // The inner try checks the message and rethrows, so the outer macro can still check the type.
    // A name of blanks counts as empty.
    EXPECT_THROW(
        {
            try {
                ex.LoadMetaModel(QStringLiteral("  "));
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("TERPModelExport.LoadMetaModelForTable: the tablename cannot be empty!"));
                throw;
            }
        },
        Exception);
    // A quote in the name is data, not SQL.
    EXPECT_THROW(
        {
            try {
                ex.LoadMetaModel(QStringLiteral("X' OR '1'='1"));
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("TERPModelExport.TransferOneTable: table not found: X' OR '1'='1"));
                throw;
            }
        },
        Exception);
    // The same exporter loads a table after two failed attempts. Exactly one entity shows that
    // they left nothing behind and that parents are not pulled in.
    ex.LoadMetaModel(QStringLiteral("VBAK"));
    ASSERT_EQ(ex.Meta()->EntitiesCount(), 1);
    EXPECT_EQ(ex.Meta()->GetEntities(0)->Lbl(), QStringLiteral("Sales Document Header"));
    EXPECT_EQ(ex.Meta()->GetEntities(0)->IndexesCount(), 2);
}

} // namespace

namespace {

// The model of area 1 with one parent level holds KNA1, T001, VBAK and VBAP. The area itself has
// VBAK and VBAP, so the new area gets the other two, in name order.
TEST_F(ModelExport, ASubjectAreaTakesTheModelsEntitiesNotInAnother)
{
    auto ex = Run({1}, 1, 1, 0, 0);
    TDD_SubjectArea expanded, original;
    expanded.SetDD_SUBJECTAREA_ID(7);
    original.SetDD_SUBJECTAREA_ID(1);
    // The original must have read its members first, since they are what the next call leaves out.
    original.ReadItems();
    expanded.ReadItems(*ex->Meta(), &original);
    ASSERT_EQ(expanded.ItemCount(), 2);
    EXPECT_EQ(expanded.GetItem(0)->ItemName(), QStringLiteral("KNA1"));
    EXPECT_EQ(expanded.GetItem(0)->Short_Desc, QStringLiteral("Customer \"General\" Data"));
    EXPECT_EQ(expanded.GetItem(1)->ItemName(), QStringLiteral("T001"));
    // The items carry the new area's id 7, not the id of the area they were compared with.
    EXPECT_EQ(expanded.GetItem(1)->SubjectAreaID(), 7);
}

} // namespace

namespace {

TEST_F(ModelExport, TheKeyConstraintTargetGetsEveryForeignKeysParentIndex)
{
    // No bridge of this target is built in: the run ends with an error, the prepared model stays.
    TERPModelExport ex;
    ex.LimitParentPKLevel = 1;
    ex.LimitParentNonPKLevel = 1;
    // The call returns normally although the run fails, because the error goes to the log. The
    // constraint indexes are set while the model is prepared, before a bridge is needed.
    ex.BuildAndExportModel({1}, TERPModelExportTargetType::erp_modexp_targettype_ErwinAPI7);
    ASSERT_TRUE(ex.Meta());
    // Guards the loop, which would pass without checking anything if the model had no
    // relationships.
    ASSERT_EQ(ex.Meta()->RelatsCount(), 3);
    for (int i = 0; i < ex.Meta()->RelatsCount(); ++i) {
        const TRelatGenERP* rel = ex.Meta()->GetRelats(i);
        EXPECT_EQ(rel->Skema_Export_IndexConstraint, rel->Entity_Parent()->IndexPK()) << rel->Name().toStdString();
        // The comparison above would also hold if both sides were null, so the index is checked on
        // its own as well.
        EXPECT_TRUE(rel->Skema_Export_IndexConstraint);
    }
}

} // namespace
