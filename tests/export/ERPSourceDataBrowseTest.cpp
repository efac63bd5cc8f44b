// The source-data browse window offscreen on the sample SAP source: a transparent table filtered by
// example, a pool table with decoded values, its VARDATA size and dump, the record limit and a failed
// open. With TALVEX_SCREENSHOT_DIR set, the filtered and the pool table windows are written there as PNGs.
#include "ERPSourceDataSupport.h"

#include "GridSortChecks.h"
#include "ScriptedDialogs.h"
#include "application/kwAppl.h"
#include "export/kwExportDataSetOptionForm.h"
#include "grids/kwDBGrids.h"
#include "qbe/kwQryCtr.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "sourcedata/fERPSourceDataBrowse.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>

using namespace exporttest;
using talvex::test::ScriptedFileDialogs;

namespace {

// The grid and field controls read the application's look from its application component.
class ERPSourceDataBrowse : public SampleSource
{
protected:
    void SetUp() override
    {
        SampleSource::SetUp();
        // One per process: it may not be created again once freed.
        static TApplicationSkemaKW* appl = [] {
            auto* a = new TApplicationSkemaKW;
            a->Loaded();
            return a;
        }();
        (void)appl;
    }
};

TEST_F(ERPSourceDataBrowse, TransparentTableIsFilteredByExample)
{
    TfrmERPSourceDataBrowse w;
    QString err;
    ASSERT_TRUE(w.Init(QStringLiteral("T001"), QStringLiteral("T001"), err, TDD_TableType::dd_tabletype_Transp))
        << err.toStdString();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Show Table: T001 / Company Code / (") +
                                   TDD_TableType_Enum::TypeToDescText(TDD_TableType::dd_tabletype_Transp) + u')');
    EXPECT_FALSE(w.qbeController->isHidden());
    EXPECT_EQ(w.dbGrid->Model().rowCount(), 2);
    // Its titles sort, as every list grid's do (the browser's windows are held to it beside their grids).
    EXPECT_TRUE(w.dbGrid->OptionsKW().Contains(TOptDBGridKW::ogAllowQuerySort));

    w.qbeController->QBEButtonClick();
    ASSERT_EQ(w.dsQBE.DisplayMode(), TDataSourceKWDisplayMode::DataSourceKWDispQBE);
    w.qbeShow.First();
    w.qbeShow.Edit();
    db::Field& bukrs = w.qbeShow.FieldByName(QStringLiteral("BUKRS"));
    bukrs.SetValue(QStringLiteral("x' OR '1'='1"));
    TFieldSkemaHelperKW::SetSQLCompOperator(bukrs, TSQLCompOperator::SQLCompOp_Eq);
    w.qbeShow.Post();
    w.qbeController->QBEButtonClick();
    EXPECT_EQ(w.dsQBE.DisplayMode(), TDataSourceKWDisplayMode::DataSourceKWDispData);
    EXPECT_TRUE(Rows(*w.Query(), {QStringLiteral("BUKRS")}).isEmpty()) << "the text is one value, not SQL";

    w.qbeController->QBEButtonClick();
    w.qbeShow.First();
    w.qbeShow.Edit();
    w.qbeShow.FieldByName(QStringLiteral("BUKRS")).SetValue(QStringLiteral("3000"));
    w.qbeShow.Post();
    w.qbeController->QBEButtonClick();
    EXPECT_EQ(Rows(*w.Query(), {QStringLiteral("MANDT"), QStringLiteral("BUKRS")}), QStringList{QStringLiteral("100|3000")});
    EXPECT_TRUE(w.Query()->SQLText().contains(QStringLiteral(":QBE_")));
    if (const QString shots = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !shots.isEmpty()) {
        w.resize(900, 300);
        w.show();
        QApplication::processEvents();
        w.grab().save(QDir(shots).filePath(QStringLiteral("source-data-browse-filtered.png")));
    }
}

// A sort reopens the query and makes its fields anew while the grid has the controls disabled; the
// fields of the detail panel take the new fields and show the current row, however the user sorts or
// changes the record limit.
TEST_F(ERPSourceDataBrowse, ReadingAgainBesideTheDetailPanelShowsTheCurrentRowInItsFields)
{
    TfrmERPSourceDataBrowse w;
    QString err;
    ASSERT_TRUE(w.Init(QStringLiteral("KNA1"), QStringLiteral("KNA1"), err, TDD_TableType::dd_tabletype_Transp))
        << err.toStdString();
    w.resize(1000, 500);
    w.show();
    w.btnShowDetail->setChecked(true);
    QApplication::processEvents();
    QList<TCustomDBFieldKW*> controls; // a class without its own meta object: findChildren cannot tell it
    for (QWidget* c : w.pcDetails->findChildren<QWidget*>())
        if (auto* f = dynamic_cast<TCustomDBFieldKW*>(c))
            controls << f;
    ASSERT_FALSE(controls.isEmpty());
    const auto order = [&] { return w.Query()->OrderFieldNames(); };
    const auto limit = [&] { return QString::number(w.Query()->MaxRecords()); };
    struct Way
    {
        const char* Name;
        std::function<void()> Act;
        std::function<QString()> Changes;
    };
    const Way ways[] = {
        {"title click", [&] { talvex::test::ClickGridTitle(*w.dbGrid, QStringLiteral("NAME1")); }, order},
        {"second title click", [&] { talvex::test::ClickGridTitle(*w.dbGrid, QStringLiteral("NAME1")); }, order},
        {"custom sort", [&] { talvex::test::CustomSortOk(*w.dbGrid); }, order},
        {"record limit",
         [&] {
             const TADxInputQueryKW previous =
                 TADxQueryKW::SetInputQuery([](const QString&, const QString&, QString& AValue) {
                     AValue = QStringLiteral("1");
                     return true;
                 });
             w.butERPSourceQryRecLimitChangeClick();
             TADxQueryKW::SetInputQuery(previous);
         },
         limit},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.Name);
        const QString before = way.Changes();
        way.Act();
        EXPECT_NE(way.Changes(), before) << "the query was read again";
        for (TCustomDBFieldKW* c : controls)
            talvex::test::ExpectShowsCurrentRow(*c, *w.Query());
    }
}

// A column of a SAP namespace is quoted in the condition and its parameter has a usable name.
TEST_F(ERPSourceDataBrowse, ANamespaceColumnIsFilteredByExample)
{
    AddNamespaceTable();
    TfrmERPSourceDataBrowse w;
    QString err;
    ASSERT_TRUE(w.Init(QStringLiteral("/BIC/AZSALES00"), QStringLiteral("/BIC/AZSALES00"), err,
                       TDD_TableType::dd_tabletype_Transp))
        << err.toStdString();
    EXPECT_EQ(w.dbGrid->Model().rowCount(), 2);
    w.qbeController->QBEButtonClick();
    ASSERT_EQ(w.dsQBE.DisplayMode(), TDataSourceKWDisplayMode::DataSourceKWDispQBE);
    w.qbeShow.First();
    w.qbeShow.Edit();
    w.qbeShow.FieldByName(QStringLiteral("/BIC/ZCUST")).SetValue(QStringLiteral("C2"));
    w.qbeShow.Post();
    talvex::test::ScriptedMessageBoxes boxes;
    w.qbeController->QBEButtonClick();
    EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? std::string() : boxes.Shown()[0].Text.toStdString());
    EXPECT_EQ(w.dsQBE.DisplayMode(), TDataSourceKWDisplayMode::DataSourceKWDispData);
    EXPECT_EQ(Rows(*w.Query(), {QStringLiteral("/BIC/ZCUST")}), QStringList{QStringLiteral("C2")})
        << w.Query()->SQLText().toStdString();
}

TEST_F(ERPSourceDataBrowse, PoolTableShowsDecodedValuesItsVarDataSizeAndDumpsARow)
{
    auto* w = new TfrmERPSourceDataBrowse;
    QString err;
    ASSERT_TRUE(w->Init(QStringLiteral("A004"), QStringLiteral("KAPOL"), err, TDD_TableType::dd_tabletype_SAPPool))
        << err.toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Show Table: A004 / KAPOL / Material Price / (") +
                                    TDD_TableType_Enum::TypeToDescText(TDD_TableType::dd_tabletype_SAPPool) + u')');
    EXPECT_TRUE(w->qbeController->isHidden());
    EXPECT_EQ(Rows(*w->Query(), {QStringLiteral("MATNR"), QStringLiteral("DATAB"), QStringLiteral("KNUMH")}),
              (QStringList{QStringLiteral("000000000000000100|20240101|0000012345"),
                           QStringLiteral("000000000000000200|20240301|0000012346")}));

    w->mnuSAPPool_ShowBlobDataLength->trigger();
    EXPECT_FALSE(w->lblSAPPoolShowBlobSize->isHidden());
    w->Query()->Last();
    EXPECT_EQ(w->lblSAPPoolShowBlobSize->text(), QStringLiteral("36"));

    const QString dump = Work.filePath(QStringLiteral("row.dmp"));
    {
        ScriptedFileDialogs files{dump};
        w->mnuSAPPool_ExportVarData->trigger();
    }
    QFile f(dump);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().size(), 36);

    w->resize(1440, 420);
    w->show();
    QApplication::processEvents();
    w->btnShowDetail->setChecked(true);
    EXPECT_FALSE(w->pnlDetail->isHidden());
    QApplication::processEvents();
    w->pnlDetail->resize(w->pnlDetail->width(), w->pnlDetail->height() + 40);
    EXPECT_TRUE(w->DetailRebuildPending());
    EXPECT_EQ(w->TimerDetail.interval(), 100);
    w->TimerDetailTimer();
    EXPECT_FALSE(w->DetailRebuildPending());
    w->pnlDetail->resize(w->pnlDetail->width() + 30, w->pnlDetail->height());
    EXPECT_FALSE(w->DetailRebuildPending());
    EXPECT_EQ(w->TimerDetail.interval(), 10);
    w->Query()->First();
    if (const QString shots = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !shots.isEmpty()) {
        QApplication::processEvents();
        w->grab().save(QDir(shots).filePath(QStringLiteral("source-data-browse.png")));
    }
    w->close(); // frees the window
    QApplication::processEvents();
}

TEST_F(ERPSourceDataBrowse, PoolExportWithBlobLengthShownCarriesVarDataAndItsDescription)
{
    const QString file = Work.filePath(QStringLiteral("a004.csv"));
    Prog->ExpFlatFileOptions = QStringLiteral("EH=[1],CNIH=[1],LN=[0],FN=[") + file + u']';
    TfrmERPSourceDataBrowse w;
    QString err;
    ASSERT_TRUE(w.Init(QStringLiteral("A004"), QStringLiteral("KAPOL"), err, TDD_TableType::dd_tabletype_SAPPool));
    w.mnuSAPPool_ShowBlobDataLength->trigger();
    // The exporter's options dialog and its result window are confirmed as they show.
    int options = 0;
    talvex::test::ScriptedModal modal([&options](QDialog& ADialog) {
        options += dynamic_cast<TfrmExportDataSetOptionsKW*>(&ADialog) != nullptr;
        return int(QDialog::Accepted);
    });
    w.btnExportClick();
    EXPECT_EQ(options, 1);
    EXPECT_TRUE(w.isEnabled());
    const QString text = ReadText(file);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Pooltable Export with VARDATA / Techn.Def: 01T3F8B10"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("0000012346")));
    EXPECT_TRUE(text.contains(QStringLiteral("VARDATA")));
}

TEST_F(ERPSourceDataBrowse, RecordLimitIsStoredAndAFailedOpenResetsIt)
{
    Prog->SelectMaxRecordLimit_ERPSourceQry = 1;
    {
        TfrmERPSourceDataBrowse w;
        QString err;
        ASSERT_TRUE(w.Init(QStringLiteral("KNA1"), QStringLiteral("KNA1"), err, TDD_TableType::dd_tabletype_Transp));
        EXPECT_FALSE(w.lblERPSourceQryRecLimitInfo->text().isEmpty());
        const TADxInputQueryKW previous = TADxQueryKW::SetInputQuery([](const QString&, const QString&, QString& AValue) {
            AValue = QStringLiteral("0");
            return true;
        });
        w.butERPSourceQryRecLimitChangeClick();
        TADxQueryKW::SetInputQuery(previous);
        EXPECT_EQ(Prog->SelectMaxRecordLimit_ERPSourceQry, 0);
        EXPECT_EQ(w.Query()->RecordCount(), 2);
        EXPECT_TRUE(w.lblERPSourceQryRecLimitInfo->text().isEmpty());
    }
    TfrmERPSourceDataBrowse w;
    QString err;
    EXPECT_FALSE(w.Init(QStringLiteral("VBAK"), QStringLiteral("VBAK"), err, TDD_TableType::dd_tabletype_Transp));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Logical Entity 'VBAK'")));
    EXPECT_EQ(Prog->SelectMaxRecordLimit_ERPSourceQry, 2500);
}

} // namespace
