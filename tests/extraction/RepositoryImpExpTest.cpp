// Repository export into a zip archive and import into another repository: the round trip keeps every
// table's rows, and an archive that is wrong in any way is refused before the target repository changes.
#include "ExtractionFixture.h"
#include "WriteLockHolder.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteWatch.h"
#include "ExtractBaseGenericSteps.h"
#include "repository/RepositoryImpExp.h"

#include "TalvexObj.h"
#include "TalvexPoolObj.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjPool.h"
#include "metaobjects/kwMetObjDomain.h"
#include "objimpexp/kwImpExpObj.h"
#include "settings/TalvexRepoSettings.h"
#include "statements/kwDBCachedStmt.h"
#include "zip/Zip.h"
#include "WallClock.h"

#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <limits>

using namespace talvex::test;
using R = TLogTreeMessageResultKW;

namespace {

// FillAllTables writes rows 1 to 3 into each table, and several tests compare COUNT(*) with this
// number. FillRow puts the row number into a January date as day 1 + row, so a value above 30
// would give an invalid date.
constexpr int RowsPerTable = 3;

// A row whose every column has a value of its domain: codes of enumerations, texts made from the row
// number and the column (cut to the column's length, the row number first so keys stay distinct).
void FillRow(TEntityObjKW& AObj, int ARow)
{
    // The position counts columns of every type, including the enumerations that leave the loop
    // early, so the number in an integer tells its place in the row: row 2, third column gives
    // 203.
    int col = 0;
    for (TAttributeLinkObjKW* v : AObj) {
        ++col;
        const TDomainKW* d = v->Domain();
        // The row number is wrapped around the list: with two codes, rows 1, 2 and 3 take the
        // codes at index 1, 0 and 1. Short lists therefore repeat codes, and the row's other key
        // columns have to keep it distinct. An empty list falls through to the type, which also
        // avoids a modulo by zero.
        if (d->ValueList() && d->ValueList()->ItemsCount() > 0) {
            v->SetAsString(d->ValueList()->GetItems(ARow % d->ValueList()->ItemsCount())->Key());
            continue;
        }
        switch (v->DomType()) {
        case TDomainKW_Type::DomainKW_Type_Integer:
            v->SetAsInteger(ARow * 100 + col);
            break;
        case TDomainKW_Type::DomainKW_Type_Float:
            // A quarter is exact in binary, so 1.25, 2.25 and 3.25 cannot pick up a rounding
            // difference that would disturb the text comparison of two repositories.
            v->SetAsVariant(ARow + 0.25);
            break;
        case TDomainKW_Type::DomainKW_Type_Date:
        case TDomainKW_Type::DomainKW_Type_Time:
        case TDomainKW_Type::DomainKW_Type_DateTime:
            // Both the day and the minute depend on the row: row 2 gives 3 January 2026, 10:02.
            v->SetAsVariant(QDateTime(QDate(2026, 1, 1 + ARow), QTime(10, ARow)));
            break;
        default: {
            // The umlaut and the sharp s make the round trip cover characters outside ASCII, as
            // far as the column is long enough to keep them. In row 2 a column of length 1 holds
            // just "2"; a length of 0 means the text is not cut.
            const QString text = QString::number(ARow) + u'-' + v->AttributeLink()->Name() + QStringLiteral(" äß");
            v->SetAsString(d->Len() > 0 ? text.left(d->Len()) : text);
        }
        }
    }
}

// Fixture for the export and import tests. Helpers such as Counts, Content and WorkFile work on
// whatever repository is current, so a test records what it expects from the source before
// SwitchToNewRepository makes an empty target current.
class RepositoryImpExp : public RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        // The extractors create their work folders below TEMP. Pointing it at the test's own
        // directory lets the tests look for leftover files there and keeps parallel users of the
        // real temporary folder out of the result.
        qputenv("TEMP", QFile::encodeName(dir.path()));
        // The archive lies in a subfolder, apart from the temporary files, and its name has a
        // blank, so a path that is split at blanks somewhere would show up.
        archive = dir.filePath("out/Repo Export.zip");
        QDir(dir.path()).mkpath("out");
    }
    void TearDown() override
    {
        // Without this a later test in the same process would still be sent to this test's
        // directory.
        qunsetenv("TEMP");
        RepositoryTest::TearDown();
    }

    // Expects tables without rows: the values depend on nothing but row and column, so a second
    // call on the same repository would insert the same keys again.
    void FillAllTables()
    {
        for (const QString& table : TExtractorRepositoryImpExp::RepositoryTableOrder()) {
            auto obj = ObjectPool_Talvex()->GetEntityObjClassByEntityName(table)->Create();
            TDBArrayStmtsForEntObjKW stmts(&dm->dbRepo(), 0, 0);
            for (int row = 1; row <= RowsPerTable; ++row) {
                // One object serves all rows of the table, so what the previous row left in it is
                // cleared before the next is filled.
                obj->ClearAllAttrValues();
                FillRow(*obj, row);
                stmts.DBWriteDirect(*obj, TEntityObjDBWriteMode::objdbInsert);
            }
        }
        // The synthetic rows include the ERP type's setting; it holds the repository's code, as an
        // extraction writes it.
        ExecSQL(dm->dbRepo(), "UPDATE DD_SETTING SET DD_SETTING_VALUE = '" +
                                  ERPTypeAsUniqueID(TalvexRepoSetting->ERPType) +
                                  "' WHERE DD_SETTING_TYPE = 'ERPTYPE'");
    }
    // "TABLE=count" of every repository table.
    QStringList Counts() const
    {
        // An entry reads like "DD_TABLE=3". The tests find empty tables by searching for "=0",
        // which a count such as 10 does not match because its zero does not follow the equals
        // sign.
        QStringList out;
        for (const QString& table : TExtractorRepositoryImpExp::RepositoryTableOrder())
            out << table + u'=' + Rows(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return out;
    }
    // Every row of the tables, as text, for comparing two repositories.
    QString Content() const
    {
        // Rows are sorted by their first two columns, so the order in which an import inserted
        // them does not count as a difference. Rows equal in both columns have no fixed order,
        // which matters if a table gets a longer key.
        QStringList out;
        for (const QString& table : TExtractorRepositoryImpExp::RepositoryTableOrder()) {
            TADxQueryKW q;
            q.SetConnection(&dm->dbRepo());
            q.SetSQLText(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY 1, 2"));
            q.Open();
            for (; !q.Eof(); q.Next()) {
                QStringList row;
                for (int i = 0; i < q.Fields().Count(); ++i)
                    row << q.Fields()[i].AsString();
                out << table + u':' + row.join(u'|');
            }
        }
        return out.join(u'\n');
    }
    // The synthetic rows are no consistent dictionary, which the reorganisation would repair: the transport
    // tests leave it out.
    static void WithoutReorganisation(TExtractorRepositoryImport& AImport)
    {
        AImport.ExtractorSteps().GetStepByClass<TExtractorStep_ReorgAfterRepoImport>()->SetSelected(false);
    }
    // Gives one line per failed single entry, made of its title and its message lines joined with
    // blanks, so a test can search for a text that spans two message lines. The comparison with
    // ltrError takes in results ranked above it too, and entries that are not single logs are left
    // out.
    static QString Errors(const TExtractorBase& e)
    {
        QStringList out;
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i) {
            const TLogTreeMessageKW* m = log.LogTreeMessages(i);
            if (m->LogType() == TLogTreeMessageTypeKW::lttSingleLog && m->LogResult() >= R::ltrError)
                out << m->LogTitle() + u' ' + m->LogMessage().join(u' ');
        }
        return out.join(u'\n');
    }
    // Unlike Errors this takes exactly the warning result and keeps the title alone, which is
    // enough to count skipped rows.
    static QString Warnings(const TExtractorBase& e)
    {
        QStringList out;
        const TLogTreeMessageListKW& log = e.LogTreeMessageList();
        for (int i = 0; i < log.LogTreeMessagesCount(); ++i) {
            const TLogTreeMessageKW* m = log.LogTreeMessages(i);
            if (m->LogType() == TLogTreeMessageTypeKW::lttSingleLog && m->LogResult() == R::ltrWarning)
                out << m->LogTitle();
        }
        return out.join(u'\n');
    }
    // Goes the way a user does: a failed test run ends it before anything is written. The errors
    // of the real run are kept in lastLog because the extractor that holds the log is gone when
    // the caller prints its message.
    bool Export(const QString& AArchive)
    {
        TExtractorRepositoryExport e;
        e.SetFileName(AArchive);
        if (!e.RunTest())
            return false;
        const bool ok = e.RunExtract();
        lastLog = Errors(e);
        return ok;
    }
    // Opens another repository, of the ERP type, as the current one.
    void SwitchToNewRepository(TERPType AERPType = TERPType::ERPTypeSAP)
    {
        dm->DBRepoClose();
        ++targets;
        // The counter keeps section and file apart when one test switches several times: the
        // second call in repository 5 gives "Import Target 5.2" and target2.sqlite.
        targetSection = NewRepository(QStringLiteral("Import Target %1.%2").arg(repoNo).arg(targets),
                                      dir.filePath(QStringLiteral("target%1.sqlite").arg(targets)), AERPType);
        QString err;
        // A failed ASSERT leaves just this method, not the test that called it; the test runs on
        // and reports further failures that follow from this one.
        ASSERT_TRUE(dm->DBRepoOpenByIniFileSectionName(targetSection, err)) << err.toStdString();
    }
    // Writes an export file of the current repository and zips it as the caller wants.
    // ADuplicate names a table whose first row is written twice.
    QString WorkFile(const QString& ARemark, const QStringList& ASkip = {}, const QString& ADuplicate = {})
    {
        // Each call writes to the same path, so the file has to be zipped before the next call
        // replaces it. The content comes from the repository that is current at the time of the
        // call.
        const QString path = dir.filePath("made.exp");
        TExportObjKW x(path);
        // The remark carries the version that the import checks: with V05.00.00 the file is taken,
        // with V05.00.01 it is refused as newer.
        x.SetRemark(ARemark);
        x.ReWrite();
        for (const QString& table : TExtractorRepositoryImpExp::RepositoryTableOrder())
            if (!ASkip.contains(table)) {
                // A table named in ASkip gets no block in the file at all, which is different from
                // a table that is exported without rows.
                auto obj = ObjectPool_Talvex()->GetEntityObjClassByEntityName(table)->Create();
                x.ExportAllByPKOrder(*obj);
                if (table == ADuplicate) {
                    // Builds the values of row 1 again, the same ones FillAllTables stored, so the
                    // extra row repeats an existing key. It follows directly after the table's own
                    // rows.
                    FillRow(*obj, 1);
                    x.ExportEntityObj(*obj);
                }
            }
        x.Close();
        return path;
    }

    // Target of Export and source of most imports; SetUp gives it the path, the file itself exists
    // once a test has exported.
    QString archive;
    QString lastLog;
    QString targetSection;
    // Number of target repositories opened so far in this test.
    int targets = 0;
};

TEST_F(RepositoryImpExp, ExportThenImportIntoANewRepositoryKeepsEveryRowOfAllTables)
{
    FillAllTables();
    // Taken now, because after the switch both helpers would read the target.
    const QStringList before = Counts();
    const QString content = Content();
    ASSERT_TRUE(Export(archive)) << lastLog.toStdString();
    ASSERT_TRUE(QFileInfo::exists(archive));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Repo Export.exp"))) << "the work file is removed after zipping";
    const QList<TZipEntry> entries = ZipEntries(archive);
    ASSERT_EQ(entries.size(), 1);
    // The entry bears the archive's base name with the extension .exp. An import accepts an
    // archive with a single entry, so the export must not add a second one.
    EXPECT_EQ(entries[0].Name, QStringLiteral("Repo Export.exp"));

    SwitchToNewRepository();
    // Proves that the 34 tables start empty; otherwise the equal counts after the import could
    // come from rows that were there before.
    ASSERT_EQ(Counts().filter(QStringLiteral("=0")).size(), 34);
    TExtractorRepositoryImport imp;
    imp.SetFileName(archive);
    WithoutReorganisation(imp);
    ASSERT_TRUE(imp.RunTest()) << Errors(imp).toStdString();
    // The test run has already unpacked and checked the archive at this point, yet no row may have
    // arrived.
    EXPECT_EQ(Counts().filter(QStringLiteral("=0")).size(), 34) << "a test run changes nothing";
    ASSERT_TRUE(imp.RunExtract()) << Errors(imp).toStdString();
    EXPECT_EQ(Counts(), before);
    // Counts alone would miss rows with changed values, such as a damaged umlaut or a shifted
    // date.
    EXPECT_EQ(Content(), content);
    EXPECT_FALSE(QFileInfo::exists(imp.WorkFileName()));
}

TEST_F(RepositoryImpExp, ExportReplacesAnArchiveOfTheSameName)
{
    FillAllTables();
    // What lies at the target path is not a zip archive, so an export that opened it to add an
    // entry would fail. It has to be replaced as a whole.
    QFile old(archive);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("not a zip");
    old.close();
    ASSERT_TRUE(Export(archive)) << lastLog.toStdString();
    EXPECT_EQ(ZipEntries(archive).size(), 1);
}

TEST_F(RepositoryImpExp, FileNamesWithoutFolderOrZipExtensionAreRefused)
{
    struct Case
    {
        QString File;
        const char* Error;
    };
    // The first name has a valid extension but no folder, the second a folder but the wrong
    // extension, so each case can fail for one reason only. The texts are compared literally,
    // including their spelling.
    const Case cases[] = {
        {QStringLiteral("Export.zip"), "No valid file path found!"},
        {dir.filePath("Export.exp"), "Only files with extention .ZIP allowed for import source / export target!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        TExtractorRepositoryExport e;
        e.SetFileName(c.File);
        EXPECT_FALSE(e.RunTest());
        EXPECT_TRUE(Errors(e).contains(QLatin1String(c.Error))) << Errors(e).toStdString();
        TExtractorRepositoryImport i;
        i.SetFileName(c.File);
        EXPECT_FALSE(i.RunTest());
        EXPECT_TRUE(Errors(i).contains(QLatin1String(c.Error))) << Errors(i).toStdString();
    }
    // The extension is compared without regard to case. The test run is enough for this, so no
    // archive is written.
    TExtractorRepositoryExport upper;
    upper.SetFileName(dir.filePath("out/UPPER.ZIP"));
    EXPECT_TRUE(upper.RunTest()) << Errors(upper).toStdString();
}

TEST_F(RepositoryImpExp, AWrongArchiveIsRefusedInTestAndRealRunAndTheTargetStaysUnchanged)
{
    FillAllTables();
    const QString good = WorkFile(QStringLiteral("V05.00.00"));
    struct Case
    {
        const char* Name;
        // Builds the archive at the given path. It is called in the loop below, when the filled
        // target is already the current repository, so WorkFile exports the target's rows here.
        std::function<void(const QString&)> Make;
        const char* Error;
    };
    const Case cases[] = {
        {"two entries",
         [&](const QString& a) {
             ZipSingleFile(a, good, QStringLiteral("a.exp"));
             // A second entry: libzip adds to an existing archive when it is opened without truncation.
             int code = 0;
             zip_t* z = zip_open(QFile::encodeName(a).constData(), 0, &code);
             // Start 0 and length -1 take the whole file. libzip reads it when the archive is
             // closed, so the file must still exist at zip_close, which also writes the archive
             // and releases the handle.
             zip_source_t* s = zip_source_file(z, QFile::encodeName(good).constData(), 0, -1);
             zip_file_add(z, "b.exp", s, 0);
             zip_close(z);
         },
         "Only one file allowed in the repository zip file"},
        {"newer version",
         [&](const QString& a) { ZipSingleFile(a, WorkFile(QStringLiteral("V05.00.01")), "x.exp"); },
         "is newer than the installed version"},
        {"older version",
         [&](const QString& a) { ZipSingleFile(a, WorkFile(QStringLiteral("V04.00.00")), "x.exp"); },
         "is nomore supported"},
        {"missing table",
         [&](const QString& a) {
             ZipSingleFile(a, WorkFile(QStringLiteral("V05.00.00"), {QStringLiteral("DD_TREE")}), "x.exp");
         },
         "does not contain the entity DD_TREE"},
        {"truncated file",
         [&](const QString& a) {
             QFile f(good);
             ASSERT_TRUE(f.open(QIODevice::ReadOnly));
             const QByteArray bytes = f.readAll();
             const QString cut = dir.filePath("cut.exp");
             QFile c(cut);
             ASSERT_TRUE(c.open(QIODevice::WriteOnly));
             // Keeps the first two thirds, for example 600 of 900 bytes. The cut file is then
             // zipped properly, so unpacking succeeds and the damage comes to light when the
             // export file is read.
             c.write(bytes.left(bytes.size() * 2 / 3));
             c.close();
             ZipSingleFile(a, cut, "x.exp");
         },
         "Import-Export Error"},
        {"no zip at all",
         [&](const QString& a) {
             QFile f(a);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // Starts with the signature of a zip entry but has no directory behind it: looking at
             // the first bytes would not be enough to refuse it.
             f.write("PK\x03\x04 broken");
         },
         "Cannot unzip import file"},
    };
    SwitchToNewRepository();
    // The target holds data of its own that a refused import must not touch.
    FillAllTables();
    const QString content = Content();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case gets a file of its own, bad1.zip to bad6.zip, so no case meets an archive left
        // by the one before.
        const QString a = dir.filePath(QStringLiteral("out/bad%1.zip").arg(++n));
        c.Make(a);
        TExtractorRepositoryImport test;
        test.SetFileName(a);
        EXPECT_FALSE(test.RunTest());
        EXPECT_TRUE(Errors(test).contains(QLatin1String(c.Error))) << Errors(test).toStdString();
        // A second importer goes straight to the real run without a test run, so the refusal
        // cannot depend on the user having tested first.
        TExtractorRepositoryImport real;
        real.SetFileName(a);
        EXPECT_FALSE(real.RunExtract());
        EXPECT_TRUE(Errors(real).contains(QLatin1String(c.Error))) << Errors(real).toStdString();
        EXPECT_EQ(Content(), content);
        // A refused run has to remove its unpacked file just like a successful one.
        EXPECT_FALSE(QFileInfo::exists(real.WorkFileName()));
    }
}

// Imported, an archive of another ERP type would leave a repository that cannot be opened: the import
// refuses what the check at opening refuses, and takes what it takes.
TEST_F(RepositoryImpExp, AnArchiveIsImportedOnlyIntoARepositoryOfItsERPType)
{
    FillAllTables();
    // Changes the setting in the source repository and leaves it changed, so the calls build on
    // each other. The archive without an ERP type has to come last: it deletes the row, and a
    // later UPDATE would find nothing to set.
    const auto makeArchive = [&](const QString& AName, const char* ACode) {
        if (ACode)
            ExecSQL(dm->dbRepo(),
                    QStringLiteral("UPDATE DD_SETTING SET DD_SETTING_VALUE = '%1' WHERE DD_SETTING_TYPE = 'ERPTYPE'")
                        .arg(QLatin1String(ACode)));
        else
            ExecSQL(dm->dbRepo(), "DELETE FROM DD_SETTING WHERE DD_SETTING_TYPE = 'ERPTYPE'");
        const QString a = dir.filePath(QStringLiteral("out/%1.zip").arg(AName));
        // The entity rows and the version are the same in each archive, so the ERP type is the one
        // thing that decides between import and refusal.
        ZipSingleFile(a, WorkFile(QStringLiteral("V05.00.00")), AName + QStringLiteral(".exp"));
        return a;
    };
    const QString sap = makeArchive("sap", "SAP");
    const QString ebs = makeArchive("ebs", "ORAEBS");
    const QString odd = makeArchive("odd", "XYZ");
    // A repository that was never extracted carries no ERP type; opening it fits any setting.
    const QString none = makeArchive("none", nullptr);
    // The log keeps the message's two lines; Errors joins them with a blank.
    const QString fits = QStringLiteral(" and does not fit to your setting of ");
    struct Case
    {
        const char* Name;
        QString Archive;
        TERPType Target;
        QString Refusal; // empty: imported
    };
    const Case cases[] = {
        {"SAP into SAP", sap, TERPType::ERPTypeSAP, {}},
        {"EBS into EBS", ebs, TERPType::ERPTypeORAEBS, {}},
        {"no ERP type into EBS", none, TERPType::ERPTypeORAEBS, {}},
        {"SAP into EBS", sap, TERPType::ERPTypeORAEBS,
         "ERP-Type of the Repository Import File is 'SAP ERP (R/3 and ECC)'" + fits + "'Oracle E-Business Suite'"},
        {"EBS into SAP", ebs, TERPType::ERPTypeSAP,
         "ERP-Type of the Repository Import File is 'Oracle E-Business Suite'" + fits + "'SAP ERP (R/3 and ECC)'"},
        {"unknown code into SAP", odd, TERPType::ERPTypeSAP,
         "ERP-Type of the Repository Import File is 'XYZ'" + fits + "'SAP ERP (R/3 and ECC)'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SwitchToNewRepository(c.Target);
        // The target holds rows of its own, of its own ERP type.
        FillAllTables();
        // A marker row that none of the archives holds. It tells at the end whether the target's
        // rows were replaced or kept.
        ExecSQL(dm->dbRepo(),
                "INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES ('DBCHARENCD', 'own')");
        const QString content = Content();
        TRepositoryImportMark mark;
        // The test run comes first: if it changed the target, the content comparison would fail
        // already there, before the real run.
        for (const bool test : {true, false}) {
            SCOPED_TRACE(test ? "test run" : "real run");
            TExtractorRepositoryImport imp;
            imp.SetFileName(c.Archive);
            WithoutReorganisation(imp);
            const bool ok = test ? imp.RunTest() : imp.RunExtract();
            if (c.Refusal.isEmpty()) {
                EXPECT_TRUE(ok) << Errors(imp).toStdString();
                // The remaining checks describe an untouched target, which does not hold after a
                // successful real run.
                continue;
            }
            EXPECT_FALSE(ok);
            EXPECT_TRUE(Errors(imp).contains(c.Refusal)) << Errors(imp).toStdString();
            EXPECT_EQ(Content(), content);
            // The mark is set when an import starts to replace the repository, so its absence
            // shows that the refusal came earlier than that.
            EXPECT_FALSE(ReadRepositoryImportMark(mark)) << "nothing of the repository was dropped";
            EXPECT_FALSE(QFileInfo::exists(imp.WorkFileName()));
        }
        QString err;
        // Must hold in both outcomes. After an import the target has the archive's setting, or
        // none at all, and after a refusal its own; each has to pass the check made at opening.
        EXPECT_TRUE(TalvexRepoSetting->RepoDBERPTypeCheck(err, dm->dbRepo())) << err.toStdString();
        // An import leaves no marker row because the old rows are gone, while a refusal leaves the
        // one inserted above.
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_SETTING WHERE DD_SETTING_VALUE = 'own'"),
                  c.Refusal.isEmpty() ? "0" : "1");
    }
}

// A hand-made archive whose DD_SETTING names two ERP types: the check would read one and the import keep the
// other, so it is refused into a repository of either type, before anything changes.
TEST_F(RepositoryImpExp, AnArchiveWhoseRowsNameTwoERPTypesIsRefused)
{
    FillAllTables();
    const QString work = dir.filePath("two.exp");
    {
        TExportObjKW x(work);
        x.SetRemark(QStringLiteral("V05.00.00"));
        x.ReWrite();
        for (const QString& table : TExtractorRepositoryImpExp::RepositoryTableOrder()) {
            auto obj = ObjectPool_Talvex()->GetEntityObjClassByEntityName(table)->Create();
            x.ExportAllByPKOrder(*obj);
            if (table == QLatin1String("DD_SETTING")) {
                // At this point the block already holds the setting written by FillAllTables with
                // the source's type. The second row has the same setting type and another value,
                // so the file names SAP first and ORAEBS after it.
                auto& second = static_cast<TDD_Setting&>(*obj);
                second.ClearAllAttrValues();
                second.SetDD_SETTING_TYPE(TDD_Setting_Type::dd_setting_type_ERPType);
                second.SetDD_SETTING_VALUE(QStringLiteral("ORAEBS"));
                x.ExportEntityObj(second);
            }
        }
        x.Close();
    }
    const QString twoTypes = dir.filePath("out/two.zip");
    ZipSingleFile(twoTypes, work, QStringLiteral("two.exp"));
    const QString refusal = QStringLiteral("The Repository Import File names more than one ERP-Type: "
                                           "'SAP ERP (R/3 and ECC)', 'Oracle E-Business Suite' and cannot be imported");
    // Each of the two types named in the file is the target's own once, so a check that stopped at
    // the first or the last matching row would let one of them through.
    for (const TERPType target : {TERPType::ERPTypeORAEBS, TERPType::ERPTypeSAP}) {
        SCOPED_TRACE(ERPTypeAsUniqueID(target).toStdString());
        SwitchToNewRepository(target);
        FillAllTables();
        const QString content = Content();
        for (const bool test : {true, false}) {
            SCOPED_TRACE(test ? "test run" : "real run");
            TExtractorRepositoryImport imp;
            imp.SetFileName(twoTypes);
            WithoutReorganisation(imp);
            EXPECT_FALSE(test ? imp.RunTest() : imp.RunExtract());
            EXPECT_TRUE(Errors(imp).contains(refusal)) << Errors(imp).toStdString();
            EXPECT_EQ(Content(), content);
            EXPECT_FALSE(QFileInfo::exists(imp.WorkFileName()));
        }
        QString err;
        EXPECT_TRUE(TalvexRepoSetting->RepoDBERPTypeCheck(err, dm->dbRepo())) << err.toStdString();
    }
}

TEST_F(RepositoryImpExp, AnEntryNamedWithAFolderOrParentPathBecomesTheWorkFileAndNothingElse)
{
    FillAllTables();
    const QString good = WorkFile(QStringLiteral("V05.00.00"));
    const QString a = dir.filePath("out/evil.zip");
    // Used as a path, this name would lead out of the folder it is unpacked to. The import is
    // expected to succeed all the same: the content goes to the importer's own work file, whatever
    // the entry is called.
    ZipSingleFile(a, good, QStringLiteral("../x"));
    // The parent folder is shared with others: only what this run adds there counts.
    const bool parentHadX = QFileInfo::exists(QDir(dir.path()).filePath("../x"));
    SwitchToNewRepository();
    TExtractorRepositoryImport imp;
    imp.SetFileName(a);
    WithoutReorganisation(imp);
    ASSERT_TRUE(imp.RunTest()) << Errors(imp).toStdString();
    ASSERT_TRUE(imp.RunExtract()) << Errors(imp).toStdString();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_TABLE"), QString::number(RowsPerTable));
    // Two places are possible for a stray file. Seen from the work folder, which lies directly
    // below dir, "../x" is dir/x; seen from dir itself it is x in the parent folder, checked next.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
    EXPECT_EQ(QFileInfo::exists(QDir(dir.path()).filePath("../x")), parentHadX);
}

TEST_F(RepositoryImpExp, VersionsFromV049999ToV050000AreAcceptedOthersRefused)
{
    EXPECT_NO_THROW(CheckRepositoryImportVersion(QStringLiteral("V05.00.00")));
    // Both ends of the range belong to it: V04.99.99 and V05.00.00 pass, and one step above the
    // upper end is refused.
    EXPECT_NO_THROW(CheckRepositoryImportVersion(QStringLiteral("V04.99.99")));
    EXPECT_THROW(CheckRepositoryImportVersion(QStringLiteral("V05.00.01")), std::exception);
    EXPECT_THROW(CheckRepositoryImportVersion(QStringLiteral("V04.00.00")), std::exception);
}

TEST_F(RepositoryImpExp, ARowTheTargetRejectsIsSkippedWithAWarningAndTheImportGoesOn)
{
    FillAllTables();
    // The file repeats the first domain row at the end of its block: the second copy breaks the key.
    const QString file = WorkFile(QStringLiteral("V05.00.00"), {}, QStringLiteral("DD_DOMAIN"));
    const QString a = dir.filePath("out/dup.zip");
    ZipSingleFile(a, file, QStringLiteral("dup.exp"));
    SwitchToNewRepository();
    TExtractorRepositoryImport imp;
    imp.SetFileName(a);
    WithoutReorganisation(imp);
    // The repeated key does not show in the test run, as it writes nothing; the database rejects
    // the row when the real run inserts it.
    ASSERT_TRUE(imp.RunTest()) << Errors(imp).toStdString();
    ASSERT_TRUE(imp.RunExtract()) << Errors(imp).toStdString();
    // The file has four rows for this table, three distinct ones and the copy, of which three
    // arrive.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_DOMAIN"), QString::number(RowsPerTable));
    EXPECT_EQ(Warnings(imp).count(QStringLiteral("Skip ")), 1) << Warnings(imp).toStdString();
    // The rows of another table show that the rejected one did not end the import early.
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_SUBJECTAREA_VIEW"), QString::number(RowsPerTable));
}
// A second client holds the target's write lock for a few hundred milliseconds from the log entry of each step:
// a lock refuses no row, so the import either waits for it and brings every row, or fails naming the lock; it
// never ends well with rows left out as refused.
TEST_F(RepositoryImpExp, AnImportMeetingAnotherClientsWriteLockFailsNamingItOrBringsEveryRow)
{
    FillAllTables();
    const QString content = Content();
    ASSERT_TRUE(Export(archive)) << lastLog.toStdString();
    // A first import without a lock collects the names of the steps as they are reported. The loop
    // then repeats the import once per name, each time into a new repository, so a step added
    // later is covered without a change here.
    QStringList steps;
    {
        SwitchToNewRepository();
        TExtractorRepositoryImport imp;
        imp.SetFileName(archive);
        WithoutReorganisation(imp);
        imp.OnStepProgress = [&](const QString& AStep, int, int) { steps << AStep; };
        ASSERT_TRUE(imp.RunExtract()) << Errors(imp).toStdString();
    }
    // With no names the loop would not run and the test would pass without having checked
    // anything.
    ASSERT_FALSE(steps.isEmpty());
    for (const QString& step : steps) {
        SCOPED_TRACE(step.toStdString());
        SwitchToNewRepository();
        // A statement waits a little less than the lock is held: one that meets it gives up, one after it goes on.
        ExecSQL(dm->dbRepo(), QStringLiteral("PRAGMA busy_timeout = 100"));
        const QString file = dm->dbRepo().Dac().Definition().QtDatabaseName;
        TExtractorRepositoryImport imp;
        imp.SetFileName(archive);
        WithoutReorganisation(imp);
        std::unique_ptr<talvex::test::TWriteLockHolder> holder;
        imp.OnStepProgress = [&](const QString& AStep, int, int) {
            // The lock is taken at the first report of the step. Later reports of the same name
            // find the holder set and do not start another one.
            if (!holder && AStep == step)
                holder = std::make_unique<talvex::test::TWriteLockHolder>(file, 300);
        };
        const bool ok = imp.RunExtract();
        // Without these two checks a run that never came to the step, or a holder that failed to
        // get its lock, would pass as a successful import without a conflict.
        ASSERT_TRUE(holder);
        EXPECT_TRUE(holder->Taken());
        // Ends the holder before the repository is read for the comparison below.
        holder.reset();
        if (ok) {
            // Compared inside EXPECT_TRUE, since EXPECT_EQ would print the text of both
            // repositories on a failure.
            EXPECT_TRUE(Content() == content) << "the import ended well with rows missing or changed";
            continue;
        }
        EXPECT_TRUE(Errors(imp).contains(QStringLiteral("database is locked"))) << Errors(imp).toStdString();
    }
}

// The import's re-creation is one transaction: a reader's read transaction, begun while it creates the tables,
// fails the import naming the lock and leaves the repository as it was, and the next import takes the archive.
TEST_F(RepositoryImpExp, AnImportWhoseRecreationMeetsAReaderLeavesTheRepositoryAndImportsAgain)
{
    FillAllTables();
    const QString content = Content();
    ASSERT_TRUE(Export(archive)) << lastLog.toStdString();
    SwitchToNewRepository();
    // A row that is not in the archive makes the target's content differ from the source's, so an
    // unchanged target can be told from an imported one.
    ExecSQL(dm->dbRepo(), "INSERT INTO DD_SUBJECTAREA (DD_SUBJECTAREA_ID, DD_SUBJECTAREANAME) VALUES (7, 'Mine')");
    const QString before = Content();
    ExecSQL(dm->dbRepo(), QStringLiteral("PRAGMA busy_timeout = 50"));
    TADxConnectionKW reader("Reader");
    reader.SetConnectionName("IMPORTREADER");
    reader.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + dm->dbRepo().Dac().Definition().QtDatabaseName);
    reader.Open();
    {
        TExtractorRepositoryImport imp;
        imp.SetFileName(archive);
        WithoutReorganisation(imp);
        bool reading = false;
        // The watch sees each statement of the import's connection as it starts, which lets the
        // reader step in at an exact point, in the middle of the re-creation, without any timing.
        DacSQLiteWatch watch(DacSQLiteCursor::Handle(dm->dbRepo().Dac()), DacSQLiteWatch::TWhen::Start,
                             [&](const char* ASql, qint64) {
                                 if (!reading && QByteArray(ASql).trimmed().startsWith("CREATE TABLE DD_SETTING")) {
                                     try {
                                         // In SQLite a plain BEGIN takes no lock yet; the SELECT
                                         // after it starts the read transaction. The reader then
                                         // keeps it open until the ROLLBACK further down, so the
                                         // import cannot finish its transaction.
                                         ExecSQL(reader, "BEGIN");
                                         RepoRows(reader, "SELECT COUNT(*) FROM sqlite_master");
                                         // Set after both statements have succeeded. If one
                                         // throws, the flag stays false and the ASSERT after the
                                         // run reports that the reader never got in.
                                         reading = true;
                                     } catch (const std::exception&) {
                                     }
                                 }
                             });
        EXPECT_FALSE(imp.RunExtract());
        ASSERT_TRUE(reading);
        EXPECT_TRUE(Errors(imp).contains("database is locked")) << Errors(imp).toStdString();
    }
    // The read transaction has to end before the second import, which would otherwise meet the
    // same lock. The block above has also ended the watch, so no new reader starts.
    ExecSQL(reader, "ROLLBACK");
    EXPECT_EQ(Content(), before) << "the repository is as it was, every table there";
    TExtractorRepositoryImport again;
    again.SetFileName(archive);
    WithoutReorganisation(again);
    ASSERT_TRUE(again.RunExtract()) << Errors(again).toStdString();
    EXPECT_TRUE(Content() == content);
}

// Only a table that is not there sends the user to create the repository: a repository another client holds
// locked is named as unreadable, with the database's reason.
TEST_F(RepositoryImpExp, TheImportsTestRunTellsALockedRepositoryFromAMissingTable)
{
    ASSERT_TRUE(Export(archive)) << lastLog.toStdString();
    ExecSQL(dm->dbRepo(), QStringLiteral("PRAGMA busy_timeout = 50"));
    // Each call uses a new importer, so the log returned belongs to that one run.
    const auto testRun = [&] {
        TExtractorRepositoryImport imp;
        imp.SetFileName(archive);
        EXPECT_FALSE(imp.RunTest());
        return Errors(imp);
    };
    {
        TADxConnectionKW holder("Holder");
        holder.SetConnectionName("IMPORTHOLDER");
        holder.SetDirectADOConnectionString("Provider=SQLite;Data Source=" +
                                            dm->dbRepo().Dac().Definition().QtDatabaseName);
        holder.Open();
        // An exclusive transaction keeps out readers as well as writers, so even the test run,
        // which only reads the repository, fails on it.
        ExecSQL(holder, "BEGIN EXCLUSIVE");
        const QString locked = testRun();
        // Released before the checks and before the DROP TABLE below, which needs the write lock
        // itself.
        ExecSQL(holder, "ROLLBACK");
        // The table name is left open after "DD_", so the test does not depend on which table is
        // read first.
        EXPECT_TRUE(locked.contains(QString("The repository 'Extract Repo %1' cannot be read (table DD_").arg(repoNo)))
            << locked.toStdString();
        EXPECT_TRUE(locked.contains("database is locked")) << locked.toStdString();
        EXPECT_FALSE(locked.contains("must be created first")) << locked.toStdString();
    }
    // The other tables stay, so the message has to find and name the one that is missing.
    ExecSQL(dm->dbRepo(), "DROP TABLE DD_LANGUAGE");
    const QString missing = testRun();
    EXPECT_TRUE(missing.contains(QString("The repository 'Extract Repo %1' has no table DD_LANGUAGE: it must be "
                                         "created first (Maintenance > Create Repository)")
                                     .arg(repoNo)))
        << missing.toStdString();
}

TEST_F(RepositoryImpExp, AnImportEndsWithTheReorganisationOfTheRepository)
{
    // A small consistent repository: one language, one table with a key field and its key index.
    ExecSQL(dm->dbRepo(), "INSERT INTO DD_LANGUAGE (DD_LANGUAGE_ID) VALUES ('E')");
    ASSERT_TRUE(Export(archive)) << lastLog.toStdString();
    SwitchToNewRepository();
    TExtractorRepositoryImport imp;
    imp.SetFileName(archive);
    // WithoutReorganisation is deliberately not called in this test, so the closing step stays
    // selected and runs on the imported rows.
    ASSERT_TRUE(imp.RunTest()) << Errors(imp).toStdString();
    ASSERT_TRUE(imp.RunExtract()) << Errors(imp).toStdString();
    EXPECT_EQ(Rows("SELECT DD_LANGUAGE_ID FROM DD_LANGUAGE"), QStringLiteral("E"));
    QStringList titles;
    const TLogTreeMessageListKW& log = imp.LogTreeMessageList();
    for (int i = 0; i < log.LogTreeMessagesCount(); ++i)
        titles << log.LogTreeMessages(i)->LogTitle();
    // The first title shows that the step was entered, the second that it came to its end.
    EXPECT_TRUE(titles.contains(QStringLiteral("Reorganisation of Repository after Repository Import")));
    EXPECT_TRUE(titles.contains(QStringLiteral("Repository Reorganisation finished"))) << titles.join(u'\n').toStdString();
}

} // namespace

TEST_F(RepositoryImpExp, WorkFileLivesInAPrivateFolderSoAPlantedLinkIsNeverWrittenThrough)
{
    FillAllTables();
    ASSERT_TRUE(Export(archive)) << lastLog.toStdString();
    // Another user's link at the path the work file used to have in the shared temporary folder.
    const QString victim = dir.filePath("victim.txt");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("mine");
    }
    // Creates a link with the second name that points to the victim. A work file opened for
    // writing under this name would replace the text "mine" in the file behind it.
    ASSERT_TRUE(QFile::link(victim, dir.filePath("Repo Export.exp")));

    SwitchToNewRepository();
    TExtractorRepositoryImport imp;
    imp.SetFileName(archive);
    WithoutReorganisation(imp);
    ASSERT_TRUE(imp.RunTest()) << Errors(imp).toStdString();
    ASSERT_TRUE(imp.RunExtract()) << Errors(imp).toStdString();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_TABLE"), QString::number(RowsPerTable));

    QFile f(victim);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("mine"));
    // The importer still knows the path after the run, though the file is gone.
    const QFileInfo work(imp.WorkFileName());
    EXPECT_NE(QDir(work.absolutePath()), QDir(dir.path()));
    // The folder is a direct child of the one TEMP names, so the import did follow the variable
    // and did not fall back to another place.
    EXPECT_EQ(QFileInfo(work.absolutePath()).dir(), QDir(dir.path()));
    const QFile::Permissions p = QFileInfo(work.absolutePath()).permissions();
    // On the folder itself no right is left for group or others, so other users can neither list
    // it nor put anything into it.
    EXPECT_FALSE(p & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther |
                      QFile::ExeOther));
    EXPECT_FALSE(work.exists());
    // Each run has its own folder, and the folder goes with the extractor.
    QString other;
    {
        TExtractorRepositoryExport e;
        e.SetFileName(archive);
        // The folder is there as soon as the file name is set, without any run. The importer above
        // is still alive, so the two folders exist side by side and must have different names.
        other = QFileInfo(e.WorkFileName()).absolutePath();
        EXPECT_NE(other, work.absolutePath());
        EXPECT_TRUE(QFileInfo(other).isDir());
    }
    EXPECT_FALSE(QFileInfo::exists(other));
}

TEST_F(RepositoryImpExp, AnEntryDeclaringMoreThanAnExportFileCanHoldOrThanTheDiskHasIsRefusedBeforeUnzipping)
{
    // The limit follows the compressed size, with a floor for small archives.
    EXPECT_EQ(RepositoryImportMaxUnzipSize(1000), 64LL << 20);
    // Above the floor the factor decides: 5 MB times 200 is 1000 MB.
    EXPECT_EQ(RepositoryImportMaxUnzipSize(5LL << 20), 1000LL << 20);
    // Multiplying the largest number by 200 would overflow, so the result stays at the largest
    // number instead of turning negative or small.
    EXPECT_EQ(RepositoryImportMaxUnzipSize(std::numeric_limits<qint64>::max()), std::numeric_limits<qint64>::max());

    const QString folder = dir.path();
    // a 5 MB archive declaring 5.2 GB
    EXPECT_THROW(TExtractorStep_UnzipImportRepositoryFile::CheckUnzipSize({"x.exp", 5200LL << 20, 5LL << 20}, folder),
                 std::exception);
    // within the ratio but beyond the free space
    const qint64 free = QStorageInfo(folder).bytesAvailable();
    ASSERT_GT(free, 0);
    // A ratio of 2 is far below 200, so the disk space is what refuses this entry. The free space
    // must not be 0 here, or the declared size would be 0 too.
    EXPECT_THROW(TExtractorStep_UnzipImportRepositoryFile::CheckUnzipSize({"x.exp", 2 * free, free}, folder),
                 std::exception);
    // The result is the limit for unpacking, not the declared size of 1000 bytes.
    EXPECT_EQ(TExtractorStep_UnzipImportRepositoryFile::CheckUnzipSize({"x.exp", 1000, 500}, folder), 64LL << 20);
}

TEST_F(RepositoryImpExp, UnzippingStopsAtTheLimitAndLeavesNoFileBehind)
{
    // 1 MB of zeros compresses to about a thousandth.
    const QString zeros = dir.filePath("zeros.exp");
    {
        QFile f(zeros);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1 << 20, '\0'));
    }
    const QString a = dir.filePath("out/bomb.zip");
    ZipSingleFile(a, zeros, QStringLiteral("zeros.exp"));
    const QString target = dir.filePath("out/zeros.out");
    // The entry holds 1048576 bytes and the limit is 100000, so unpacking breaks off part way, and
    // the part already written has to be deleted.
    EXPECT_THROW(ZipExtractEntry(a, 0, target, 100000), TZipError);
    EXPECT_FALSE(QFileInfo::exists(target));
    // A limit equal to the size is enough: the extraction fails when the limit is passed, not when
    // it is reached.
    ZipExtractEntry(a, 0, target, 1 << 20);
    EXPECT_EQ(QFileInfo(target).size(), 1 << 20);
}

TEST_F(RepositoryImpExp, AnImportThatNeverEndsLeavesAMarkThatNamesTheArchiveUntilAnImportCompletes)
{
    FillAllTables();
    ASSERT_TRUE(Export(archive)) << lastLog.toStdString();
    SwitchToNewRepository();
    TRepositoryImportMark mark;
    // A new repository has no mark, so one found later comes from the imports of this test.
    EXPECT_FALSE(ReadRepositoryImportMark(mark));

    // A test run drops nothing and leaves no mark.
    {
        TExtractorRepositoryImport imp;
        imp.SetFileName(archive);
        ASSERT_TRUE(imp.RunTest()) << Errors(imp).toStdString();
        EXPECT_FALSE(ReadRepositoryImportMark(mark));
    }
    // Killed after the repository was re-created: the run never reaches its tables.
    {
        TExtractorRepositoryImport imp;
        imp.SetFileName(archive);
        WithoutReorganisation(imp);
        // Leaving out the step that fills the tables stands for the kill: the repository is
        // re-created and the mark set, but the part that would complete the import does not
        // happen.
        imp.ExtractorSteps().GetStepByClass<TExtractorStep_ImportRepositoryDDTables>()->SetSelected(false);
        ASSERT_TRUE(imp.RunTest()) << Errors(imp).toStdString();
        // The result is not checked, as it is the mark left behind that counts here.
        imp.RunExtract();
    }
    ASSERT_TRUE(ReadRepositoryImportMark(mark));
    EXPECT_EQ(mark.Archive, archive);
    // The mark holds the local clock's reading.
    EXPECT_LE(qAbs(mark.Started.secsTo(WallClockOf(QDateTime::currentDateTime()))), 120);
    const QString text = RepositoryImportInterruptedText(mark);
    EXPECT_TRUE(text.contains(archive)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("did not end"))) << text.toStdString();
    // The mark survives the definition being read again, as at the next start.
    TalvexRepoSetting->ReadFromIni_All();
    ASSERT_TRUE(ReadRepositoryImportMark(mark));

    // A complete import clears it.
    TExtractorRepositoryImport again;
    again.SetFileName(archive);
    WithoutReorganisation(again);
    ASSERT_TRUE(again.RunTest()) << Errors(again).toStdString();
    ASSERT_TRUE(again.RunExtract()) << Errors(again).toStdString();
    // The same variable held the interrupted run's mark before; the return value tells that none
    // is stored any more.
    EXPECT_FALSE(ReadRepositoryImportMark(mark));
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM DD_TABLE"), QString::number(RowsPerTable));
}
