// The whole way through, offscreen: a new SQLite repository, the SAP extraction of the sample source, the
// model overview and table details, a subject area expanded by parent level 1 and exported as CSV and ERX,
// the CSV opened as an ER diagram and saved as a picture, and a repository export imported into a new one.
#include "BrowserFixture.h"

#include "ERPModelExport.h"
#include "ExtractBase.h"
#include "fERDiagrammerFill.h"
#include "TalvexObj.h"
#include "details/BrowseHooks.h"
#include "details/fTableDetail.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "logging/kwLogTreeMsg.h"
#include "kwTMS_ER_StdObj.h"
#include "kwTMS_ER_StdObjPrint.h"
#include "overview/fSelect.h"
#include "overview/fSelectLists.h"
#include "repository/RepositoryImpExp.h"
#include "sap/ExtractSAP.h"
#include "ScriptedDialogs.h"
#include "dac/DacConnectionDef.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

using R = TLogTreeMessageResultKW;

QString Errors(const TLogTreeMessageListKW& ALog) { return talvex::test::LogErrors(ALog); }
using talvex::test::ListColumn;

QStringList EntityNames(const TModelsmithERP& AMeta)
{
    QStringList out;
    for (int i = 0; i < AMeta.EntitiesCount(); ++i)
        out << AMeta.GetEntities(i)->Name();
    out.sort();
    return out;
}

// True when the picture holds more than one colour: something was drawn.
bool HasDrawing(const QImage& AImage)
{
    const QRgb first = AImage.pixel(0, 0);
    for (int y = 0; y < AImage.height(); y += 2)
        for (int x = 0; x < AImage.width(); x += 2)
            if (AImage.pixel(x, y) != first)
                return true;
    return false;
}

class EndToEnd : public talvex::test::BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        qputenv("TEMP", QFile::encodeName(dir.path()));
        saved = BrowseHooks();
        BrowseHooks().TableDetailsShow = [this](const QString& t, const QString& f) { opened << t + u'.' + f; };
        ERPModelExportEnvironment().TempMetaFolder = dir.filePath(QStringLiteral("Mta"));
        ERPModelExportEnvironment().ProgSetting = TalvexProgSetting;
        ERPModelExportEnvironment().RepoSetting = TalvexRepoSetting;
    }
    void TearDown() override
    {
        BrowseHooks() = saved;
        ERPModelExportEnvironment() = {};
        qunsetenv("TEMP");
        BrowserFixture::TearDown();
    }
    QStringList Column(const QString& ASQL) const
    {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(ASQL);
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next())
            out << q.Fields()[0].AsString();
        return out;
    }
    // "TABLE=rows" for every table the repository export carries.
    QStringList Counts() const
    {
        QStringList out;
        for (const QString& t : TExtractorRepositoryImpExp::RepositoryTableOrder())
            out << t + u'=' + Column(QStringLiteral("SELECT COUNT(*) FROM ") + t).value(0);
        return out;
    }
    // A new embedded SAP repository made from the scripts whose source is the connection definition SAPSRC.
    QString NewSapRepository(const QString& AName)
    {
        TTalvexRepoSetting s;
        s.Name = AName;
        s.ERPType = TERPType::ERPTypeSAP;
        s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
        s.RepoSQLiteDBFileName = dir.filePath(AName + QStringLiteral(".sqlite"));
        s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.SourceDBConnectionDefName = QStringLiteral("SAPSRC");
        s.SourceSAPViaRFC = false;
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(s);
        s.OpenRepoDB(dm->dbRepo(), true);
        dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
        dm->DBRepoClose();
        return s.IniFileSectionName;
    }
    void Open(const QString& ASection)
    {
        dm->DBRepoClose();
        QString err;
        ASSERT_TRUE(dm->DBRepoOpenByIniFileSectionName(ASection, err)) << err.toStdString();
    }
    std::unique_ptr<TERPModelExport> Export(int AArea, TERPModelExportTargetType ATarget, const QString& AFile)
    {
        auto ex = std::make_unique<TERPModelExport>();
        ex->LimitParentPKLevel = 1;
        ex->LimitParentNonPKLevel = 1;
        ex->LimitChildLevel = 0;
        ex->TargetFileName = dir.filePath(AFile);
        ex->BuildAndExportModel({AArea}, ATarget);
        EXPECT_FALSE(ex->HasErrorsInLog()) << Errors(ex->LogTreeMessageList()).toStdString();
        return ex;
    }

    TBrowseHooksKW saved;
    QStringList opened;
};

TEST_F(EndToEnd, ExtractBrowseExpandExportDiagramAndCopyTheRepository)
{
    // A new SQLite repository whose source is a copy of the sample SAP source, through a connection
    // definition beside the definition file.
    const QString source = dir.filePath(QStringLiteral("sap.sqlite"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEX_SAP_SAMPLE_DB), source));
    QFile(source).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    DacWriteUdlFile(dir.filePath(QStringLiteral("SAPSRC.udl")), QStringLiteral("Provider=SQLite;Data Source=") + source);
    const QString section = NewSapRepository(QStringLiteral("EndToEnd"));
    Open(section);

    // The SAP extraction, found by the repository's ERP type: a test run, then the real run.
    RegisterExtractSAPClasses();
    {
        std::unique_ptr<TExtractorBase> e = ExtractorClassForERPType(TERPType::ERPTypeSAP)();
        e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;"));
        QString err;
        ASSERT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
        talvex::test::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(e->RunTest()) << Errors(e->LogTreeMessageList()).toStdString();
        ASSERT_TRUE(Column(QStringLiteral("SELECT COUNT(*) FROM DD_TABLE")) == QStringList{"0"}) << "a test run writes nothing";
        ASSERT_TRUE(e->RunExtract()) << Errors(e->LogTreeMessageList()).toStdString();
    }
    ASSERT_TRUE(Column(QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE")).contains(QStringLiteral("KNA1")));

    // The model overview finds the table; its details list the fields in their order.
    {
        TfrmSelect overview(dm->msTalvex(), {});
        overview.setAttribute(Qt::WA_DeleteOnClose, false);
        TSelectListsKW::SetCriterion(overview.Lists().qbeV_DD_Table, QStringLiteral("DD_TABLENAME"),
                                     TSQLCompOperator::SQLCompOp_Like, QStringLiteral("KNA1"));
        overview.Search(TSelectPageKW::Tables);
        ASSERT_EQ(overview.Grid(TSelectPageKW::Tables)->model()->rowCount(), 1);
        overview.mnuPopTableInfoClick();
        EXPECT_EQ(opened, QStringList{"KNA1."});
    }
    opened.clear();
    auto details = std::make_unique<TfrmTableDetail>();
    details->setAttribute(Qt::WA_DeleteOnClose, false);
    details->InitWithV_Table(TTableDetailKW::Read(QStringLiteral("KNA1"), {}));
    const QStringList fields =
        Column(QStringLiteral("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME = 'KNA1' ORDER BY POSIT"));
    ASSERT_GE(fields.size(), 5);
    EXPECT_EQ(ListColumn(details->lvField, 0), fields);

    // The relationships list names KNA1's parents; following the country's opens its table.
    details->pgcDetail->setCurrentIndex(2);
    const QStringList parents = ListColumn(details->lvRelation, 3);
    QStringList shown = parents, stored = Column(QStringLiteral(
        "SELECT DD_PARENT_TABLENAME FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME = 'KNA1'"));
    shown.sort();
    stored.sort();
    EXPECT_EQ(shown, stored);
    const qsizetype country = parents.indexOf(QStringLiteral("T005"));
    ASSERT_GE(country, 0) << parents.join(u',').toStdString();
    details->lvRelation->clearSelection();
    details->lvRelation->setCurrentItem(details->lvRelation->topLevelItem(int(country)));
    details->btnRelShowParentTable->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(QLatin1String("T005."))) << opened[0].toStdString();
    auto parent = std::make_unique<TfrmTableDetail>();
    parent->setAttribute(Qt::WA_DeleteOnClose, false);
    parent->InitWithV_Table(TTableDetailKW::Read(QStringLiteral("T005"), {}));
    EXPECT_EQ(ListColumn(parent->lvField, 0),
              Column(QStringLiteral("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME = 'T005' ORDER BY POSIT")));
    details.reset();
    parent.reset();

    // A subject area of two related tables, expanded by one parent level: the two and their parents.
    TDD_SubjectArea area;
    area.SetDD_SUBJECTAREA_ID(area.GetNewSubject_Area_Id());
    area.SetDD_SUBJECTAREANAME(QStringLiteral("Customers and orders"));
    TEntityObjSQLHelperKW::DBWrite(area, TEntityObjDBWriteMode::objdbInsert);
    area.AddTableItem(QStringLiteral("KNA1"));
    area.AddTableItem(QStringLiteral("VBAK"));
    QStringList expanded = Column(QStringLiteral("SELECT DISTINCT DD_PARENT_TABLENAME FROM DD_RELATIONSHIP "
                                                 "WHERE DD_CHILD_TABLENAME IN ('KNA1', 'VBAK') "
                                                 "AND DD_PARENT_TABLENAME IN (SELECT DD_TABLENAME FROM DD_TABLE)"));
    expanded << QStringLiteral("KNA1") << QStringLiteral("VBAK");
    expanded.removeDuplicates();
    expanded.sort();
    ASSERT_GT(expanded.size(), 2);

    const QString csv = dir.filePath(QStringLiteral("customers.dat"));
    auto model = Export(area.DD_SUBJECTAREA_ID(), TERPModelExportTargetType::erp_modexp_targettype_CSV,
                        QStringLiteral("customers.dat"));
    EXPECT_EQ(EntityNames(*model->Meta()), expanded);
    const int relats = model->Meta()->RelatsCount();
    EXPECT_GE(relats, expanded.size() - 2);
    model.reset();
    Export(area.DD_SUBJECTAREA_ID(), TERPModelExportTargetType::erp_modexp_targettype_ErwinERX,
           QStringLiteral("customers.erx"));
    QFile erx(dir.filePath(QStringLiteral("customers.erx")));
    ASSERT_TRUE(erx.open(QIODevice::ReadOnly));
    const QByteArray erxText = erx.readAll();
    for (const QString& t : expanded)
        EXPECT_TRUE(erxText.contains('"' + t.toLatin1() + '"')) << t.toStdString();

    // Exported to the ER diagrammer and laid out as it first opens, no line of a relationship runs through
    // a table it does not belong to (it would read as that table's link): the customers and orders, and
    // the materials with their plants and types.
    {
        TDD_SubjectArea materials;
        materials.SetDD_SUBJECTAREA_ID(materials.GetNewSubject_Area_Id());
        materials.SetDD_SUBJECTAREANAME(QStringLiteral("Materials"));
        TEntityObjSQLHelperKW::DBWrite(materials, TEntityObjDBWriteMode::objdbInsert);
        for (const char* t : {"MARA", "MARC", "T134", "MAKT", "VBAP"})
            if (Column(QStringLiteral("SELECT COUNT(*) FROM DD_TABLE WHERE DD_TABLENAME = '%1'").arg(QLatin1String(t))) ==
                QStringList{"1"})
                materials.AddTableItem(QString::fromLatin1(t));
        for (int id : {area.DD_SUBJECTAREA_ID(), materials.DD_SUBJECTAREA_ID()}) {
            auto model = Export(id, TERPModelExportTargetType::erp_modexp_targettype_MTACompare,
                                QStringLiteral("diagram%1.mta").arg(id));
            ASSERT_TRUE(model->Meta());
            TTMS_ER_DiagramKW diagram;
            FillERDiagramFromMeta(diagram, *model->Meta());
            ASSERT_GT(diagram.RelationshipCount(), 2);
            std::vector<const TTMS_ER_DiagramBlockKW*> blocks;
            for (const auto& c : diagram.Controls())
                if (auto* b = dynamic_cast<const TTMS_ER_DiagramBlockKW*>(c.get()); b && b->Visible())
                    blocks.push_back(b);
            for (int i = 0; i < diagram.RelationshipCount(); ++i) {
                const TTMS_ER_RelationshipKW* r = diagram.Relationships(i);
                const std::vector<QPointF>& route = r->Points();
                ASSERT_GE(route.size(), 2u);
                for (const TTMS_ER_DiagramBlockKW* b : blocks) {
                    if (b == r->EndBlock(0) || b == r->EndBlock(1))
                        continue;
                    EXPECT_FALSE(RouteCrossesBlocks(route, {b->BoundsRect()}))
                        << r->EndBlock(0)->ActiveName().toStdString() << " -> " << r->EndBlock(1)->ActiveName().toStdString()
                        << " runs through " << b->ActiveName().toStdString();
                }
            }
        }
        materials.DeleteItems();
        TEntityObjSQLHelperKW::DBDelete(materials);
    }

    // The CSV opens in the ER diagrammer with every table and relationship, and saves as a picture.
    {
        TTMS_ER_DiagramKW diagram;
        diagram.Import(csv);
        EXPECT_EQ(diagram.EntityCount(), expanded.size());
        EXPECT_EQ(diagram.RelationshipCount(), relats);
        const QString png = dir.filePath(QStringLiteral("customers.png"));
        ExportDiagramToFile(diagram, png);
        const QImage image(png);
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(image.width(), 200);
        EXPECT_GT(image.height(), 100);
        EXPECT_TRUE(HasDrawing(image));
    }

    // The repository exported into a zip archive and imported into a new repository: every table keeps
    // its number of rows.
    const QStringList before = Counts();
    ASSERT_EQ(before.size(), 34);
    const QString archive = dir.filePath(QStringLiteral("EndToEnd.zip"));
    {
        TExtractorRepositoryExport e;
        e.SetFileName(archive);
        ASSERT_TRUE(e.RunTest()) << Errors(e.LogTreeMessageList()).toStdString();
        ASSERT_TRUE(e.RunExtract()) << Errors(e.LogTreeMessageList()).toStdString();
    }
    ASSERT_TRUE(QFileInfo::exists(archive));
    Open(NewSapRepository(QStringLiteral("Copy")));
    EXPECT_EQ(Counts().filter(QStringLiteral("=0")).size(), 34);
    {
        TExtractorRepositoryImport e;
        e.SetFileName(archive);
        talvex::test::ScriptedMessageBoxes boxes;
        ASSERT_TRUE(e.RunTest()) << Errors(e.LogTreeMessageList()).toStdString();
        ASSERT_TRUE(e.RunExtract()) << Errors(e.LogTreeMessageList()).toStdString();
    }
    EXPECT_EQ(Counts(), before);
}

} // namespace
