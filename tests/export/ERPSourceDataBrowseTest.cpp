// The source-data browse window offscreen on the sample SAP source: a transparent table filtered by
// example, a pool table with decoded values, its VARDATA size and dump, the record limit and a failed
// open. With TALVEX_SCREENSHOT_DIR set, the filtered and the pool table windows are written there as PNGs.
#include "ERPSourceDataSupport.h"

#include "GridSortChecks.h"
#include "ScriptedDialogs.h"
#include "application/kwAppl.h"
#include "export/kwExportDataSetOptionForm.h"
#include "fields/kwDBFields.h"
#include "grids/kwDBGrids.h"
#include "qbe/kwQryCtr.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "sourcedata/fERPSourceDataBrowse.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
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

    // An E-Business Suite invoice table whose DATE column has the dictionary length 7, with rows of three
    // days (one of them with a time of day) in the source; and the creation date of the SAP customers
    // (DATS, kept as "yyyyMMdd").
    void AddDateColumns()
    {
        for (const QString& s : {
                 QStringLiteral("INSERT INTO DD_DOMAIN (DD_DOMAINNAME,DD_DATATYPE,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS) "
                                "VALUES ('INVOICE_DATE','D','DATE',7,0),('INVOICE_ID','N','NUMBER',15,0),"
                                "('ERDAT','DS','DATS',8,0)"),
                 QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE,PHYSICAL_TABLENAME) VALUES "
                                "('AP_INVOICES_ALL','T','AP_INVOICES_ALL')"),
                 QStringLiteral("INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LOGICAL_UNIQUENAME) "
                                "VALUES ('AP_INVOICES_ALL','E','Invoices','Invoices')"),
                 QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DOMAINNAME) VALUES "
                                "('AP_INVOICES_ALL','INVOICE_ID',1,'Y','Y','INVOICE_ID'),"
                                "('AP_INVOICES_ALL','INVOICE_DATE',2,'N','N','INVOICE_DATE'),"
                                "('KNA1','ERDAT',4,'N','N','ERDAT')"),
                 QStringLiteral("INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC,"
                                "LOGICAL_UNIQUENAME) VALUES ('KNA1','ERDAT','E','Created on','Created on')"),
             })
            Sql(s);
        for (const char* s : {"CREATE TABLE AP_INVOICES_ALL (INVOICE_ID NUMBER, INVOICE_DATE DATE)",
                              "INSERT INTO AP_INVOICES_ALL VALUES (1,'2023-07-03'),(2,'2023-07-04'),"
                              "(3,'2023-07-04 10:15:00'),(4,'2023-07-05'),(5,'2023-07-04')"}) {
            TADxQueryKW q;
            q.SetConnection(&Source);
            q.SetSQLText(QString::fromLatin1(s));
            q.ExecSQL();
        }
    }

    // A PeopleSoft job table whose audit stamp is a TIMESTAMP of the repository domain DATETIME, with rows of
    // 12 March 2023 at several times of day and of the days around it; and the invoices again, their date
    // column declared TIMESTAMP as a server's DATE with a time of day comes through its driver.
    void AddDateTimeColumns()
    {
        AddDateColumns();
        for (const QString& s : {
                 QStringLiteral("INSERT INTO DD_DOMAIN (DD_DOMAINNAME,DD_DATATYPE,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS) "
                                "VALUES ('AUDIT_STAMP','DT','DATETIME',26,0),('EMPLID','C','CHAR',11,0)"),
                 QStringLiteral("INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE,PHYSICAL_TABLENAME) VALUES "
                                "('PS_JOB','T','PS_JOB')"),
                 QStringLiteral("INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LOGICAL_UNIQUENAME) "
                                "VALUES ('PS_JOB','E','Job Data','Job Data')"),
                 QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DOMAINNAME) VALUES "
                                "('PS_JOB','EMPLID',1,'Y','Y','EMPLID'),('PS_JOB','AUDIT_STAMP',2,'N','N','AUDIT_STAMP')"),
             })
            Sql(s);
        for (const char* s : {"CREATE TABLE PS_JOB (EMPLID VARCHAR(11), AUDIT_STAMP TIMESTAMP)",
                              "CREATE INDEX PS_JOB_STAMP ON PS_JOB (AUDIT_STAMP)",
                              "INSERT INTO PS_JOB VALUES ('E1','2023-03-11 23:59:59'),('E2','2023-03-12'),"
                              "('E3','2023-03-12 00:00:00'),('E4','2023-03-12 08:30:00'),('E5','2023-03-12 12:00:00.250'),"
                              "('E6','2023-03-12T17:45:00'),('E7','2023-03-12 23:59:59'),('E8','2023-03-13 00:00:00'),"
                              "('E9','2023-01-01 10:15:00'),('EA','2022-12-31 23:00:00'),('EB',NULL)",
                              "ALTER TABLE AP_INVOICES_ALL RENAME TO AP_INVOICES_DATED",
                              "CREATE TABLE AP_INVOICES_ALL (INVOICE_ID NUMBER, INVOICE_DATE TIMESTAMP)",
                              "INSERT INTO AP_INVOICES_ALL SELECT * FROM AP_INVOICES_DATED"}) {
            TADxQueryKW q;
            q.SetConnection(&Source);
            q.SetSQLText(QString::fromLatin1(s));
            q.ExecSQL();
        }
    }

    static int ColumnOf(TfrmERPSourceDataBrowse& AWindow, const QString& AField)
    {
        for (int i = 0; i < AWindow.dbGrid->Columns().Count(); ++i)
            if (AWindow.dbGrid->Columns().Items(i).FieldName() == AField)
                return i;
        return -1;
    }

    // A key typed into the grid's current cell of AField's column opens its editor, which takes the rest.
    static TCustomDBFieldKW* TypeIntoCell(TfrmERPSourceDataBrowse& AWindow, const QString& AField, const QString& AText)
    {
        AWindow.dbGrid->SetCol(ColumnOf(AWindow, AField));
        AWindow.dbGrid->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        QTest::keyClick(AWindow.dbGrid, AText.front().toLatin1());
        if (AText.size() > 1 && QApplication::focusWidget())
            QTest::keyClicks(QApplication::focusWidget(), AText.mid(1));
        return dynamic_cast<TCustomDBFieldKW*>(AWindow.dbGrid->GridEditor());
    }

    // The window in QBE mode with AText typed into AField of the first row.
    static void TypeCriterion(TfrmERPSourceDataBrowse& AWindow, const QString& AField, const QString& AText)
    {
        if (AWindow.dsQBE.DisplayMode() != TDataSourceKWDisplayMode::DataSourceKWDispQBE)
            AWindow.qbeController->QBEButtonClick();
        AWindow.qbeShow.First();
        AWindow.qbeShow.Edit();
        AWindow.qbeShow.FieldByName(AField).SetText(AText);
        AWindow.qbeShow.Post();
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
    // Longer than the column: refused, not cut to a part of it; a text that fits is one value.
    EXPECT_THROW(bukrs.SetValue(QStringLiteral("x' OR '1'='1")), db::EDatabaseError);
    bukrs.SetValue(QStringLiteral("x'--"));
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

// Its title sorts the rows as every other column's does: the order names the column as the filter does.
TEST_F(ERPSourceDataBrowse, ANamespaceColumnSortsByItsTitle)
{
    AddNamespaceTable();
    TfrmERPSourceDataBrowse w;
    QString err;
    ASSERT_TRUE(w.Init(QStringLiteral("/BIC/AZSALES00"), QStringLiteral("/BIC/AZSALES00"), err,
                       TDD_TableType::dd_tabletype_Transp))
        << err.toStdString();
    w.resize(800, 400);
    w.show();
    QApplication::processEvents();
    talvex::test::ScriptedMessageBoxes boxes;
    for (const QStringList& rows : {QStringList{QStringLiteral("C1"), QStringLiteral("C2")},
                                    QStringList{QStringLiteral("C2"), QStringLiteral("C1")}}) {
        talvex::test::ClickGridTitle(*w.dbGrid, QStringLiteral("/BIC/ZCUST"));
        EXPECT_EQ(Rows(*w.Query(), {QStringLiteral("/BIC/ZCUST")}), rows) << w.Query()->SQLText().toStdString();
    }
    EXPECT_TRUE(w.Query()->SQLText().contains(QStringLiteral("ORDER BY \"/BIC/ZCUST\" DESC")))
        << w.Query()->SQLText().toStdString();
    EXPECT_TRUE(boxes.Shown().empty()) << (boxes.Shown().empty() ? std::string() : boxes.Shown()[0].Text.toStdString());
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
    QWidget* owner = nullptr;
    talvex::test::ScriptedModal modal([&options, &owner](QDialog& ADialog) {
        if (dynamic_cast<TfrmExportDataSetOptionsKW*>(&ADialog)) {
            ++options;
            owner = ADialog.parentWidget();
        }
        return int(QDialog::Accepted);
    });
    w.btnExportClick();
    EXPECT_EQ(options, 1);
    EXPECT_EQ(owner, &w) << "closing the options returns to this window";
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
        // The source is told the limit and one row more, and stops there.
        EXPECT_TRUE(w.Query()->SQLText().endsWith(QStringLiteral("\nLIMIT 2"))) << w.Query()->SQLText().toStdString();
        const TADxInputQueryKW previous = TADxQueryKW::SetInputQuery([](const QString&, const QString&, QString& AValue) {
            AValue = QStringLiteral("0");
            return true;
        });
        w.butERPSourceQryRecLimitChangeClick();
        TADxQueryKW::SetInputQuery(previous);
        EXPECT_EQ(Prog->SelectMaxRecordLimit_ERPSourceQry, 0);
        EXPECT_EQ(w.Query()->RecordCount(), 2);
        EXPECT_FALSE(w.Query()->SQLText().contains(QStringLiteral("LIMIT"))) << w.Query()->SQLText().toStdString();
        EXPECT_TRUE(w.lblERPSourceQryRecLimitInfo->text().isEmpty());
    }
    TfrmERPSourceDataBrowse w;
    QString err;
    EXPECT_FALSE(w.Init(QStringLiteral("VBAK"), QStringLiteral("VBAK"), err, TDD_TableType::dd_tabletype_Transp));
    EXPECT_TRUE(err.startsWith(QStringLiteral("Logical Entity 'VBAK'")));
    EXPECT_EQ(Prog->SelectMaxRecordLimit_ERPSourceQry, 2500);
}

// A criterion is the user's text: in a date column it is read in the forms the grid shows and the user
// types, and finds the rows of that day; in a column that keeps dates as digits it is searched as digits.
struct DateCriterionCase
{
    TERPType ERPType;
    const char* Table;
    const char* Field;
    const char* Typed;
    const char* Key;
    QStringList Rows;
    TSQLCompOperator Op = TSQLCompOperator::SQLCompOp_Undefined; // chosen in the compare panel; else the start one
    bool DateTimeColumns = false; // the source keeps the column as a TIMESTAMP
};

void PrintTo(const DateCriterionCase& c, std::ostream* os) { *os << c.Table << '.' << c.Field << " '" << c.Typed << "'"; }

class ERPSourceDataDateCriterion : public ERPSourceDataBrowse, public ::testing::WithParamInterface<DateCriterionCase>
{
};

TEST_P(ERPSourceDataDateCriterion, FindsTheRowsOfThatDay)
{
    const DateCriterionCase& c = GetParam();
    if (c.DateTimeColumns)
        AddDateTimeColumns();
    else
        AddDateColumns();
    Repo->ERPType = c.ERPType;
    const QString table = QString::fromLatin1(c.Table);
    const QString field = QString::fromLatin1(c.Field);
    TfrmERPSourceDataBrowse w;
    QString err;
    ASSERT_TRUE(w.Init(table, table, err, TDD_TableType::dd_tabletype_Transp)) << err.toStdString();
    TypeCriterion(w, field, QString::fromUtf8(c.Typed));
    db::Field& criterion = w.qbeShow.FieldByName(field);
    if (c.Op != TSQLCompOperator::SQLCompOp_Undefined) {
        w.qbeShow.Edit();
        TFieldSkemaHelperKW::SetSQLCompOperator(criterion, c.Op);
        w.qbeShow.Post();
    }
    if (c.DateTimeColumns) {
        // "=" as for a date, never LIKE, in the operators offered as in the statement.
        const TSQLCompOperatorSet offered = TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&criterion)->SkemaAllowedSQLCompOperatorSet();
        EXPECT_FALSE(offered.Contains(TSQLCompOperator::SQLCompOp_Like));
        EXPECT_TRUE(offered.Contains(TSQLCompOperator::SQLCompOp_Eq));
        EXPECT_EQ(TFieldSkemaHelperKW::SQLCompOperator(criterion), TSQLCompOperator::SQLCompOp_Eq);
    }
    w.qbeController->QBEButtonClick();
    EXPECT_EQ(w.dsQBE.DisplayMode(), TDataSourceKWDisplayMode::DataSourceKWDispData);
    const QString sql = w.Query()->SQLText();
    QStringList found = Rows(*w.Query(), {QString::fromLatin1(c.Key)});
    found.sort(); // in the order of the index that serves the range
    EXPECT_EQ(found, c.Rows) << sql.toStdString();
    if (c.DateTimeColumns) {
        // The day is a range on the column itself, which its index serves.
        EXPECT_FALSE(sql.contains(QStringLiteral("LIKE"))) << sql.toStdString();
        EXPECT_TRUE(sql.contains(field + QStringLiteral(" >= :QBE_"))) << sql.toStdString();
        EXPECT_TRUE(sql.contains(field + QStringLiteral(" < :QBE_"))) << sql.toStdString();
        EXPECT_FALSE(sql.contains(field + u')')) << "the column is not wrapped: " << sql.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ERPSourceDataDateCriterion,
    ::testing::Values(
        DateCriterionCase{TERPType::ERPTypeORAEBS, "AP_INVOICES_ALL", "INVOICE_DATE", "4 Jul 2023", "INVOICE_ID",
                          {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")}},
        DateCriterionCase{TERPType::ERPTypeORAEBS, "AP_INVOICES_ALL", "INVOICE_DATE", "2023-07-04", "INVOICE_ID",
                          {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")}},
        DateCriterionCase{TERPType::ERPTypeORAEBS, "AP_INVOICES_ALL", "INVOICE_DATE", "04.07.2023", "INVOICE_ID",
                          {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")}},
        DateCriterionCase{TERPType::ERPTypeSAP, "KNA1", "ERDAT", "2023-03-01", "KUNNR", {QStringLiteral("0000001001")}},
        DateCriterionCase{TERPType::ERPTypeSAP, "KNA1", "ERDAT", "20230301", "KUNNR", {QStringLiteral("0000001001")}},
        DateCriterionCase{TERPType::ERPTypeORAEBS, "AP_INVOICES_ALL", "INVOICE_DATE", "4 Jul 2023", "INVOICE_ID",
                          {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("5")}, TSQLCompOperator::SQLCompOp_Undefined,
                          true},
        DateCriterionCase{TERPType::ERPTypePSoft, "PS_JOB", "AUDIT_STAMP", "12.03.2023", "EMPLID",
                          {QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4"), QStringLiteral("E5"),
                           QStringLiteral("E6"), QStringLiteral("E7")},
                          TSQLCompOperator::SQLCompOp_Undefined, true},
        DateCriterionCase{TERPType::ERPTypePSoft, "PS_JOB", "AUDIT_STAMP", "2023-03-12", "EMPLID",
                          {QStringLiteral("E2"), QStringLiteral("E3"), QStringLiteral("E4"), QStringLiteral("E5"),
                           QStringLiteral("E6"), QStringLiteral("E7")},
                          TSQLCompOperator::SQLCompOp_Undefined, true},
        DateCriterionCase{TERPType::ERPTypePSoft, "PS_JOB", "AUDIT_STAMP", "01.01.2023", "EMPLID", {QStringLiteral("E9")},
                          TSQLCompOperator::SQLCompOp_Eq, true}));

TEST_F(ERPSourceDataBrowse, ACriterionThatIsNoDateOrLongerThanItsColumnIsToldNotCut)
{
    AddDateColumns();
    Repo->ERPType = TERPType::ERPTypeORAEBS;
    QString err;
    {
        TfrmERPSourceDataBrowse w;
        ASSERT_TRUE(w.Init(QStringLiteral("AP_INVOICES_ALL"), QStringLiteral("AP_INVOICES_ALL"), err,
                           TDD_TableType::dd_tabletype_Transp))
            << err.toStdString();
        try {
            TypeCriterion(w, QStringLiteral("INVOICE_DATE"), QStringLiteral("4th of July"));
            ADD_FAILURE() << "taken as " << w.qbeShow.FieldByName(QStringLiteral("INVOICE_DATE")).AsString().toStdString();
        } catch (const db::EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("'4th of July'"))) << e.Message().toStdString();
        }
        w.qbeShow.Cancel();
    }
    TfrmERPSourceDataBrowse w;
    ASSERT_TRUE(w.Init(QStringLiteral("T001"), QStringLiteral("T001"), err, TDD_TableType::dd_tabletype_Transp));
    try {
        TypeCriterion(w, QStringLiteral("BUKRS"), QStringLiteral("30001"));
        ADD_FAILURE() << "taken as " << w.qbeShow.FieldByName(QStringLiteral("BUKRS")).AsString().toStdString();
    } catch (const db::EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("'30001'"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("4 characters"))) << e.Message().toStdString();
    }
    w.qbeShow.Cancel();
    EXPECT_TRUE(w.qbeShow.FieldByName(QStringLiteral("BUKRS")).IsNull());
    // Wildcards for any run of characters take no room in the column.
    TypeCriterion(w, QStringLiteral("BUKRS"), QStringLiteral("%300%"));
    w.qbeShow.Edit();
    TFieldSkemaHelperKW::SetSQLCompOperator(w.qbeShow.FieldByName(QStringLiteral("BUKRS")), TSQLCompOperator::SQLCompOp_Like);
    w.qbeShow.Post();
    w.qbeController->QBEButtonClick();
    EXPECT_EQ(Rows(*w.Query(), {QStringLiteral("BUKRS")}), QStringList{QStringLiteral("3000")})
        << w.Query()->SQLText().toStdString() << " / " << w.Query()->Parameters().Item(0).Value.toString().toStdString();
}

// A word in a column that keeps dates as digits is no date of it, whatever its length; digits and wildcards
// are a part of the stored digits.
TEST_F(ERPSourceDataBrowse, AWordInADigitsDateColumnIsToldThatItIsNoDate)
{
    AddDateColumns();
    TfrmERPSourceDataBrowse w;
    QString err;
    ASSERT_TRUE(w.Init(QStringLiteral("KNA1"), QStringLiteral("KNA1"), err, TDD_TableType::dd_tabletype_Transp));
    for (const char* word : {"yesterday", "today"}) {
        try {
            TypeCriterion(w, QStringLiteral("ERDAT"), QString::fromLatin1(word));
            ADD_FAILURE() << word << " taken as " << w.qbeShow.FieldByName(QStringLiteral("ERDAT")).AsString().toStdString();
        } catch (const db::EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("'%1' is not a search value of field 'Created on': type a date")
                                                   .arg(QString::fromLatin1(word))))
                << e.Message().toStdString();
        }
        w.qbeShow.Cancel();
    }
    TypeCriterion(w, QStringLiteral("ERDAT"), QStringLiteral("202303%"));
    EXPECT_EQ(w.qbeShow.FieldByName(QStringLiteral("ERDAT")).AsString(), QStringLiteral("202303%"));
}

// The filter row takes what the user types and the query runs with it; the rows of the source take no typing.
TEST_F(ERPSourceDataBrowse, TheFilterRowTakesTypingAndTheDataRowsStayReadOnly)
{
    TfrmERPSourceDataBrowse w;
    QString err;
    ASSERT_TRUE(w.Init(QStringLiteral("T001"), QStringLiteral("T001"), err, TDD_TableType::dd_tabletype_Transp));
    w.resize(900, 400);
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    const QStringList all = Rows(*w.Query(), {QStringLiteral("BUKRS")});
    ASSERT_EQ(all.size(), 2);

    w.Query()->First();
    if (TCustomDBFieldKW* editor = TypeIntoCell(w, QStringLiteral("BUKRS"), QStringLiteral("9"))) {
        EXPECT_TRUE(editor->IsReadOnly()) << "a data row takes no typing";
        w.dbGrid->RemoveGridEditor();
    }
    EXPECT_EQ(w.Query()->State(), db::DataSetState::Browse);
    EXPECT_EQ(Rows(*w.Query(), {QStringLiteral("BUKRS")}), all);

    w.qbeController->QBEButtonClick();
    ASSERT_EQ(w.dsQBE.DisplayMode(), TDataSourceKWDisplayMode::DataSourceKWDispQBE);
    TCustomDBFieldKW* editor = TypeIntoCell(w, QStringLiteral("BUKRS"), QStringLiteral("3000"));
    ASSERT_NE(editor, nullptr) << "the filter row opens its editor";
    EXPECT_FALSE(editor->IsReadOnly());
    EXPECT_EQ(editor->Text(), QStringLiteral("3000"));
    w.qbeController->QBEButtonClick();
    EXPECT_EQ(w.dsQBE.DisplayMode(), TDataSourceKWDisplayMode::DataSourceKWDispData);
    EXPECT_EQ(Rows(*w.Query(), {QStringLiteral("MANDT"), QStringLiteral("BUKRS")}), QStringList{QStringLiteral("100|3000")})
        << w.Query()->SQLText().toStdString();

    // A criterion longer than the column is told in a box when the cell is left; the cell keeps the text
    // for the user to mend, and Escape takes it back.
    w.qbeController->QBEButtonClick();
    w.qbeController->DeleteButtonClick();
    talvex::test::ScriptedMessageBoxes boxes{talvex::test::ScriptedMessageBoxes::Enter};
    TypeIntoCell(w, QStringLiteral("BUKRS"), QStringLiteral("30001"));
    EXPECT_FALSE(w.dbGrid->RemoveGridEditor());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].Text.contains(QStringLiteral("'30001'"))) << boxes.Shown()[0].Text.toStdString();
    EXPECT_TRUE(w.dbGrid->InEditorMode());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(w.qbeShow.FieldByName(QStringLiteral("BUKRS")).IsNull());
}

// A criterion the column refuses is told once for each time the user leaves its cell (Tab, a click on another
// cell), the cell keeping it whole to be corrected; the other cells are not held up by it again: taken back
// with Escape, the user moves on, and a cell's criterion is judged on its own.
TEST_F(ERPSourceDataBrowse, ARefusedCriterionIsToldOnceAndNotAtEachLaterCell)
{
    AddDateColumns();
    TfrmERPSourceDataBrowse w;
    QString err;
    ASSERT_TRUE(w.Init(QStringLiteral("KNA1"), QStringLiteral("KNA1"), err, TDD_TableType::dd_tabletype_Transp));
    w.resize(1000, 500);
    w.show();
    w.activateWindow();
    QApplication::processEvents();
    w.qbeController->QBEButtonClick();
    const auto clickCell = [&w](const QString& AField) {
        const QModelIndex cell = w.dbGrid->model()->index(0, ColumnOf(w, AField));
        w.dbGrid->scrollTo(cell);
        QTest::mouseClick(w.dbGrid->viewport(), Qt::LeftButton, Qt::NoModifier, w.dbGrid->visualRect(cell).center());
        QApplication::processEvents();
    };
    talvex::test::ScriptedMessageBoxes boxes{talvex::test::ScriptedMessageBoxes::Enter,
                                             talvex::test::ScriptedMessageBoxes::Enter};
    TypeIntoCell(w, QStringLiteral("ERDAT"), QStringLiteral("A%"));
    auto* refused = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(refused, nullptr);
    QTest::keyClick(refused, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(boxes.Shown().size(), 1u) << "told when its cell is left";
    EXPECT_EQ(w.dbGrid->currentIndex().column(), ColumnOf(w, QStringLiteral("ERDAT"))) << "the Tab moved no cell";

    clickCell(QStringLiteral("NAME1"));
    EXPECT_EQ(boxes.Shown().size(), 2u) << "a click on another cell is told once";
    EXPECT_EQ(QApplication::focusWidget(), refused) << "the refused criterion keeps the focus";
    EXPECT_EQ(refused->text(), QStringLiteral("A%")) << "kept whole to be corrected";
    EXPECT_EQ(w.dbGrid->currentIndex().column(), ColumnOf(w, QStringLiteral("ERDAT")));

    QTest::keyClick(refused, Qt::Key_Escape);
    QApplication::processEvents();
    clickCell(QStringLiteral("NAME1"));
    TypeIntoCell(w, QStringLiteral("NAME1"), QStringLiteral("B"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(boxes.Shown().size(), 2u) << "taken back, it holds up no other cell";
    EXPECT_EQ(w.qbeShow.FieldByName(QStringLiteral("NAME1")).AsString(), QStringLiteral("B"));
    EXPECT_TRUE(w.qbeShow.FieldByName(QStringLiteral("ERDAT")).IsNull());
}

// The export disables the window while it runs; afterwards the window is in front again with its focus, not
// the other window of the work area that took the focus meanwhile.
TEST_F(ERPSourceDataBrowse, AfterTheExportOptionsTheWindowIsInFrontAgain)
{
    QMdiArea area;
    area.resize(1000, 600);
    QMdiSubWindow* other = area.addSubWindow(new QLineEdit);
    auto* w = new TfrmERPSourceDataBrowse;
    QString err;
    ASSERT_TRUE(w->Init(QStringLiteral("T001"), QStringLiteral("T001"), err, TDD_TableType::dd_tabletype_Transp));
    QMdiSubWindow* own = area.addSubWindow(w);
    area.show();
    area.activateWindow();
    other->show();
    own->show();
    area.setActiveSubWindow(own);
    w->dbGrid->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(area.activeSubWindow(), own);
    for (const int answer : {int(QDialog::Rejected), int(QDialog::Accepted)}) {
        const QString file = Work.filePath(QStringLiteral("t001.csv"));
        Prog->ExpFlatFileOptions = QStringLiteral("FN=[") + file + u']';
        talvex::test::ScriptedModal modal([answer](QDialog&) { return answer; });
        w->btnExportClick();
        QApplication::processEvents();
        EXPECT_EQ(area.activeSubWindow(), own) << answer;
        EXPECT_EQ(w->focusWidget(), w->dbGrid) << answer;
    }
}

} // namespace
