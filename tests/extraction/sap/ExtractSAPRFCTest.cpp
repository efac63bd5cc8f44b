// SAP extraction over RFC end to end: the repository settings log on to the simulated SAP system, the
// export module writes each area's file, and the repository equals the one the SQL route gives, row by row,
// plus the long data-element documentation; refused logons, ABAP exceptions and short dumps reach the user
// as the RFC layer's texts.
#include "sap/ExtractSAP.h"
#include "sap/ExtractSAPRFC.h"
#include "../ExtractionFixture.h"

#include "ScriptedDialogs.h"
#include "TalvexObj.h"
#include "TestSupport.h"
#include "connections/kwADx.h"
#include "dac/DacConnectionDef.h"
#include "dac/DacSQLiteCursor.h"
#include "dac/DacSQLiteFunction.h"
#include "dmTalvex.h"
#include "kwVarnokBase.h"
#include "kwVarnokStdObj.h"
#include "logging/kwLogTreeMsg.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using talvex::test::ScriptedMessageBoxes;
using R = TLogTreeMessageResultKW;

namespace {

const QString kPassword = QStringLiteral("rfc-Pa55word");

// Only the steps up to and including the step of class T.
template <class T> void SelectUpTo(TExtractorSAP& e)
{
    bool past = false;
    for (int i = 0; i < e.ExtractorSteps().ExtractorStepsCount(); ++i) {
        TExtractorStepBase* s = e.ExtractorSteps().ExtractorSteps(i);
        s->SetSelected(!past);
        past = past || dynamic_cast<T*>(s);
    }
}

class SAPRFCExtraction : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        dm = talvex::test::ProcessDataModule().Dm.get();
        RegisterExtractSAPClasses();
        InstallSAPRFCConnectivity();
        ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEX_SAP_SAMPLE_DB), dir.filePath("src.sqlite")));
        QFile(dir.filePath("src.sqlite")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(talvex::test::ServeSimulatedSAPSystem(dir.filePath("users.txt"), kPassword, dir.filePath("src.sqlite")));
        qunsetenv("TALVEX_RFCSIM_FAULT");
        varnok::RfcLibraryName = QStringLiteral(TALVEX_RFCSIM_DIR "/librfcsim.so");
        DacWriteUdlFile(dir.filePath("SAPSRC.udl"), "Provider=SQLite;Data Source=" + dir.filePath("src.sqlite"));
        QDir(dir.path()).mkpath(QStringLiteral("extract"));
    }
    void TearDown() override
    {
        qunsetenv("TALVEX_RFCSIM_FAULT");
        qunsetenv("TALVEX_RFCSIM_SOURCE");
        ADxConnectionPool().SetCurrentUDLPath({});
        dm->DBRepoClose();
        dm->dbSource().Close();
        varnok::RfcLibraryName = varnok::DefaultRfcLibraryName();
    }

    // A new repository reading the sample source by SQL or through RFC.
    QString NewRepository(bool AViaRFC)
    {
        const int no = ++talvex::test::ProcessDataModule().Repos;
        TTalvexRepoSetting s;
        s.Name = QStringLiteral("SAP RFC Repo %1").arg(no);
        s.ERPType = TERPType::ERPTypeSAP;
        s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.SourceDBConnectionDefName = "SAPSRC";
        talvex::test::SetSimulatedSAPLogon(s, kPassword, QStringLiteral("Z_TALVEX_RFCS_DDEXPV5"), dir.filePath("extract"));
        s.SourceSAPViaRFC = AViaRFC;
        const QString file = dir.filePath(QStringLiteral("repo%1.sqlite").arg(no));
        talvex::test::CreateSQLiteRepository(*dm, s, file);
        talvex::test::OpenRepository(*dm, s.IniFileSectionName);
        ADxConnectionPool().SetCurrentUDLPath(dir.path());
        return file;
    }
    std::unique_ptr<TExtractorSAP> NewExtractor() const
    {
        auto e = std::make_unique<TExtractorSAP>();
        e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
        return e;
    }
    bool Run(TExtractorSAP& e)
    {
        QString err;
        EXPECT_TRUE(e.ExtractorStepsCheck(err)) << err.toStdString();
        ScriptedMessageBoxes boxes;
        return e.RunExtract();
    }
    static QStringList Entries(const TExtractorBase& e, R AAtLeast) { return talvex::test::LogEntries(e, AAtLeast); }
    // The rows of a select on the open repository, their columns joined by "|".
    QStringList RepoTexts(const QString& ASQL) const { return talvex::test::RepoRows(dm->dbRepo(), ASQL); }
    // The load files of the areas up to that of step class T, written into the extract folder by an export
    // run over a new repository.
    template <class T> void ExportLoadFilesUpTo()
    {
        NewRepository(true);
        TalvexRepoSetting->SourceSAPRFCExtractSubMode = TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_ExportToFiles;
        auto e = NewExtractor();
        SelectUpTo<T>(*e);
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(e->RunExtract()) << Entries(*e, R::ltrWarning).join('\n').toStdString();
    }

    QTemporaryDir dir;
    TdmFrmTalvex* dm = nullptr;
};

// Every table of a repository file as sorted row texts, table by table (the run's settings hold times and
// are left out; ASkipColumn names a column left out of every table).
QMap<QString, QStringList> RepositoryRows(const QString& AFile, const QString& ASkipColumn = {})
{
    QMap<QString, QStringList> out;
    if (!QFileInfo(AFile).isFile()) {
        ADD_FAILURE() << "cannot open " << AFile.toStdString();
        return out;
    }
    DacConnection db;
    db.Open(DacConnectionDef::FromConnectionString(QStringLiteral("RFCRows"),
                                                   QStringLiteral("Provider=SQLite;Data Source=") + AFile));
    QStringList tables;
    {
        DacSQLiteCursor c(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                                             "'sqlite_%'"));
        while (c.Next())
            tables << c.Str(0);
    }
    for (const QString& t : tables) {
        if (t == QLatin1String("DD_SETTING"))
            continue;
        DacSQLiteCursor c(db, QStringLiteral("SELECT * FROM \"") + t + u'"');
        QStringList rows;
        while (c.Next()) {
            QStringList cols;
            for (int i = 0; i < c.ColumnCount(); ++i) {
                if (c.ColumnName(i) == ASkipColumn)
                    continue;
                cols << (c.IsNull(i) ? QStringLiteral("<null>") : c.Str(i));
            }
            rows << cols.join(u'|');
        }
        rows.sort();
        out.insert(t, rows);
    }
    return out;
}

TEST_F(SAPRFCExtraction, TheRFCRouteGivesTheRepositoryOfTheSQLRoutePlusTheDocumentation)
{
    const QString sqlRepo = NewRepository(false);
    {
        auto e = NewExtractor();
        ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrWarning).join('\n').toStdString();
        // The simulated export module runs the statements of the SQL route, its language list in place of
        // the run's languages.
        QFile file(QStringLiteral(TALVEX_RFCSIM_DIR "/rfcsim-areas.txt"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList catalogue = QString::fromUtf8(file.readAll()).split(u'\n');
        int areas = 0;
        for (int i = 0; i < e->ExtractorSteps().ExtractorStepsCount(); ++i) {
            auto* step = dynamic_cast<TExtractorStepSAPBase*>(e->ExtractorSteps().ExtractorSteps(i));
            if (!step || !step->HasSourceQuery())
                continue;
            QString sql = step->SourceQuery().SQLText();
            sql.replace(u'\n', u' ').replace(u'\r', u' ');
            sql.replace(QStringLiteral("IN ('E','D')"), QStringLiteral("IN (%LANGUAGES%)"));
            const QString line = step->UniqueStepShortName() + u'\t' + sql.trimmed();
            EXPECT_TRUE(catalogue.contains(line)) << "data/rfcsim/SAPExportAreas.txt lacks:\n" << line.toStdString();
            ++areas;
        }
        EXPECT_EQ(areas, 34);
    }
    dm->DBRepoClose();
    const QString rfcRepo = NewRepository(true);
    {
        auto e = NewExtractor();
        ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrWarning).join('\n').toStdString();
        EXPECT_FALSE(varnok::RfcLibraryLoaded) << "the run gives the RFC library back when it ends";
    }
    dm->DBRepoClose();
    const auto viaSQL = RepositoryRows(sqlRepo, QStringLiteral("LONG_DESC"));
    const auto viaRFC = RepositoryRows(rfcRepo, QStringLiteral("LONG_DESC"));
    ASSERT_EQ(viaSQL.keys(), viaRFC.keys());
    int compared = 0;
    for (auto it = viaSQL.begin(); it != viaSQL.end(); ++it) {
        const QStringList& rfc = viaRFC.value(it.key());
        EXPECT_EQ(it.value().size(), rfc.size()) << it.key().toStdString();
        for (int i = 0; i < std::min(it.value().size(), rfc.size()); ++i) {
            if (it.value()[i] != rfc[i]) {
                ADD_FAILURE() << it.key().toStdString() << " row " << i << ": SQL " << it.value()[i].toStdString()
                              << " / RFC " << rfc[i].toStdString();
                break;
            }
        }
        compared += int(rfc.size());
    }
    EXPECT_GT(compared, 1000);
    // The documentation comes only through RFC.
    const auto docs = RepositoryRows(rfcRepo).value(QStringLiteral("DD_DATAELEMENT_DESC"));
    EXPECT_TRUE(std::any_of(docs.begin(), docs.end(), [](const QString& r) {
        return r.startsWith(QStringLiteral("KUNNR|E|")) && r.contains(QStringLiteral("Key that uniquely identifies a customer"));
    })) << docs.filter(QStringLiteral("KUNNR")).join('\n').toStdString();
    const auto plain = RepositoryRows(sqlRepo).value(QStringLiteral("DD_DATAELEMENT_DESC"));
    EXPECT_FALSE(plain.filter(QStringLiteral("Key that uniquely identifies")).size());
}

TEST_F(SAPRFCExtraction, TheConnectionCheckTestsLogonAndVersion)
{
    NewRepository(true);
    QString err;
    EXPECT_TRUE(TalvexRepoSetting->SAPSourceSAPConnectCheck(err)) << err.toStdString();
    TalvexRepoSetting->SourceSAPRFCPassword = QStringLiteral("wrong-secret");
    EXPECT_FALSE(TalvexRepoSetting->SAPSourceSAPConnectCheck(err));
    EXPECT_EQ(err, "C_RFC_FAILURE: General error occurred.\r\nName or password is incorrect (repeat logon)");
    EXPECT_FALSE(err.contains(QStringLiteral("wrong-secret")));
    TalvexRepoSetting->SourceSAPRFCPassword = kPassword;
    TalvexRepoSetting->SourceSAPRFCFuncName = QStringLiteral("Z_NOT_THERE");
    EXPECT_FALSE(TalvexRepoSetting->SAPSourceSAPConnectCheck(err));
    EXPECT_EQ(err, "RFC-Connect failed: Cannot access the RFC-Function\r\nFunction Name: Z_NOT_THERE\r\nError: RFC "
                   "custom exception 'FU_NOT_FOUND'.");
    EXPECT_EQ(TVarnokEnvironmentKW::RfcObjectCount(), 0) << "a failed check frees its connection";
}

TEST_F(SAPRFCExtraction, FailuresOfTheExportModuleReachTheLogWithTheRFCTexts)
{
    NewRepository(true);
    struct Case
    {
        const char* Fault;
        const char* Text;
    } cases[] = {{"abap", "RFC custom exception 'EXPORT_FAILED'."},
                 {"dump", "C_RFC_SYS_EXCEPTION: System exception occured, connection closed."},
                 {"longline", "The exported SAP Files do not contain any LineFeeds"}};
    for (const Case& c : cases) {
        qputenv("TALVEX_RFCSIM_FAULT", c.Fault);
        auto e = NewExtractor();
        EXPECT_FALSE(Run(*e)) << c.Fault;
        const QString log = Entries(*e, R::ltrError).join('\n');
        EXPECT_TRUE(log.contains(QLatin1String(c.Text))) << c.Fault << ": " << log.toStdString();
        EXPECT_FALSE(log.contains(kPassword));
        EXPECT_EQ(TVarnokEnvironmentKW::RfcObjectCount(), 0) << c.Fault;
    }
}

// The export module writes a line with a value too many and one with a value too few after each area's
// first row: the run names them with their line numbers, counts them, and the repository is the clean one
// (the steps up to the tables' texts, without the checks that a whole run makes of its selection).
TEST_F(SAPRFCExtraction, MalformedLinesOfTheAreaFilesAreNamedAndNeverTakenAsData)
{
    const auto dictionaryOnly = [](TExtractorSAP& e) {
        bool past = false;
        for (int i = 0; i < e.ExtractorSteps().ExtractorStepsCount(); ++i) {
            TExtractorStepBase* s = e.ExtractorSteps().ExtractorSteps(i);
            s->SetSelected(!past);
            past = past || dynamic_cast<TExtractorStepSAP_DD02T*>(s);
        }
    };
    const QString clean = NewRepository(true);
    {
        auto e = NewExtractor();
        dictionaryOnly(*e);
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(e->RunExtract()) << Entries(*e, R::ltrWarning).join('\n').toStdString();
    }
    dm->DBRepoClose();
    qputenv("TALVEX_RFCSIM_FAULT", "badline");
    const QString faulty = NewRepository(true);
    QStringList warnings;
    {
        auto e = NewExtractor();
        dictionaryOnly(*e);
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(e->RunExtract()) << Entries(*e, R::ltrError).join('\n').toStdString();
        warnings = Entries(*e, R::ltrWarning);
    }
    dm->DBRepoClose();
    const QString dd02l = QDir(dir.filePath("extract")).filePath("DD02L.txt");
    const QString log = warnings.join('\n');
    for (const int line : {2, 3})
        EXPECT_TRUE(log.contains(QStringLiteral("Line %1 of '%2' has ").arg(line).arg(dd02l))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("'%1': 2 lines do not have the ").arg(dd02l))) << log.toStdString();
    const auto want = RepositoryRows(clean);
    const auto got = RepositoryRows(faulty);
    ASSERT_EQ(want.keys(), got.keys());
    EXPECT_FALSE(want.value(QStringLiteral("DD_TABLE")).isEmpty());
    for (auto it = want.begin(); it != want.end(); ++it)
        EXPECT_EQ(it.value(), got.value(it.key())) << it.key().toStdString();
}

TEST_F(SAPRFCExtraction, AnAreaFileInWindows1252IsReadAsIt)
{
    NewRepository(true);
    qputenv("TALVEX_RFCSIM_FAULT", "cp1252");
    auto e = NewExtractor();
    ASSERT_TRUE(Run(*e)) << Entries(*e, R::ltrWarning).join('\n').toStdString();
    TADxQueryKW q;
    q.SetConnection(&dm->dbRepo());
    q.SetSQLText(QStringLiteral("SELECT SHORT_DESC FROM DD_TABLE_DESC WHERE DD_TABLENAME = 'T005' AND DD_LANGUAGE_ID = 'D'"));
    q.Open();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Fields()[0].AsString(), QStringLiteral("Länder"));
}

// Texts beyond the ANSI code page (Greek, Cyrillic, CJK and a character beyond the basic plane) come through
// RFC as the SQL route gives them, and so through load files written by an export and read back.
TEST_F(SAPRFCExtraction, TextsBeyondTheANSICodePageComeThroughWhole)
{
    const QString text = QString::fromUtf8("\xce\xa7\xcf\x8e\xcf\x81\xce\xb5\xcf\x82 \xd0\xa1\xd1\x82\xd1\x80\xd0\xb0"
                                           "\xd0\xbd\xd1\x8b \xe5\x9b\xbd\xe5\xae\xb6 \xf0\x9f\x8c\x8d L\xc3\xa4nder");
    {
        DacConnection db;
        db.Open(DacConnectionDef::FromConnectionString(
            QStringLiteral("RFCSource"), QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath("src.sqlite")));
        EXPECT_NO_THROW(DacSQLiteExec(DacSQLiteCursor::Handle(db), QStringLiteral("UPDATE DD02T SET DDTEXT = '") +
                                                                       text +
                                                                       QStringLiteral("' WHERE TABNAME = 'T005'")));
    }
    const auto descs = [this] {
        return RepoTexts(QStringLiteral("SELECT DD_LANGUAGE_ID || ':' || SHORT_DESC FROM DD_TABLE_DESC WHERE "
                                        "DD_TABLENAME = 'T005' ORDER BY DD_LANGUAGE_ID"));
    };
    const QStringList want{"D:" + text, "E:" + text};
    const auto run = [&](TSAPRFCExtract_SubMode AMode) {
        NewRepository(true);
        TalvexRepoSetting->SourceSAPRFCExtractSubMode = AMode;
        auto e = NewExtractor();
        SelectUpTo<TExtractorStepSAP_DD02T>(*e);
        ScriptedMessageBoxes boxes;
        EXPECT_TRUE(e->RunExtract()) << Entries(*e, R::ltrWarning).join('\n').toStdString();
    };
    for (const auto mode : {TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_FullTransfer,
                            TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_ExportToFiles,
                            TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_LoadFromFiles}) {
        SCOPED_TRACE(int(mode));
        run(mode);
        EXPECT_EQ(descs(), mode == TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_ExportToFiles ? QStringList() : want);
        dm->DBRepoClose();
    }
}

// One stray byte in one line of an area file: that line alone is read as Windows-1252 and named in a warning;
// the texts of the other lines, beyond the ANSI code page too, come through whole.
TEST_F(SAPRFCExtraction, AStrayByteInOneLineOfAnAreaFileLeavesTheOtherLinesUTF8)
{
    const QString greek = QString::fromUtf8("\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac");
    {
        DacConnection db;
        db.Open(DacConnectionDef::FromConnectionString(
            QStringLiteral("RFCSource"), QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath("src.sqlite")));
        for (const QString& sql :
             {QStringLiteral("UPDATE DD02T SET DDTEXT = '") + greek +
                  QStringLiteral("' WHERE TABNAME = 'T005' AND DDLANGUAGE = 'E'"),
              QStringLiteral("UPDATE DD02T SET DDTEXT = DDTEXT || X'E9' WHERE TABNAME = 'MARA' AND "
                             "DDLANGUAGE = 'D'")})
            EXPECT_NO_THROW(DacSQLiteExec(DacSQLiteCursor::Handle(db), sql));
    }
    NewRepository(true);
    auto e = NewExtractor();
    SelectUpTo<TExtractorStepSAP_DD02T>(*e);
    {
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(e->RunExtract()) << Entries(*e, R::ltrError).join('\n').toStdString();
    }
    EXPECT_EQ(RepoTexts(QStringLiteral("SELECT DD_TABLENAME || ':' || DD_LANGUAGE_ID || ':' || SHORT_DESC FROM "
                                       "DD_TABLE_DESC WHERE DD_TABLENAME IN ('MARA', 'T005') ORDER BY 1")),
              QStringList({QString::fromUtf8("MARA:D:Allgemeine Materialdaten\xc3\xa9"),
                           QStringLiteral("MARA:E:General Material Data"), QString::fromUtf8("T005:D:L\xc3\xa4nder"),
                           "T005:E:" + greek}));
    const QString log = Entries(*e, R::ltrWarning).join('\n');
    const QRegularExpression named(QStringLiteral("'") +
                                   QRegularExpression::escape(QDir(dir.filePath("extract")).filePath("DD02T.txt")) +
                                   QStringLiteral("': line \\d+ is not UTF-8 and read as Windows-1252"));
    EXPECT_TRUE(log.contains(named)) << log.toStdString();
}

// A Windows-1252 line whose rewritten form in UTF-8 is three times as long as its bytes is read whole: its
// text is the one stored, and no part of it becomes a row of its own ("\xe2\x82\xac..." as a table).
TEST_F(SAPRFCExtraction, ALongWindows1252LineIsReadWholeAndNeverSplitIntoRows)
{
    const QString descs = QStringLiteral("SELECT DD_TABLENAME || ':' || DD_LANGUAGE_ID || ':' || SHORT_DESC FROM "
                                         "DD_TABLE_DESC ORDER BY 1");
    NewRepository(true);
    {
        auto e = NewExtractor();
        SelectUpTo<TExtractorStepSAP_DD02T>(*e);
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(e->RunExtract()) << Entries(*e, R::ltrError).join('\n').toStdString();
    }
    const QStringList clean = RepoTexts(descs);
    dm->DBRepoClose();
    {
        DacConnection db;
        db.Open(DacConnectionDef::FromConnectionString(
            QStringLiteral("RFCSource"), QStringLiteral("Provider=SQLite;Data Source=") + dir.filePath("src.sqlite")));
        EXPECT_NO_THROW(DacSQLiteExec(DacSQLiteCursor::Handle(db),
                                      QStringLiteral("UPDATE DD02T SET DDTEXT = 'L' || CAST(X'") +
                                          QString::fromLatin1(QByteArray(4000, '\x80').toHex()) +
                                          QStringLiteral("' AS TEXT) || 'nder' WHERE TABNAME = 'T005' AND "
                                                         "DDLANGUAGE = 'D'")));
    }
    NewRepository(true);
    auto e = NewExtractor();
    SelectUpTo<TExtractorStepSAP_DD02T>(*e);
    {
        ScriptedMessageBoxes boxes;
        ASSERT_TRUE(e->RunExtract()) << Entries(*e, R::ltrError).join('\n').toStdString();
    }
    const QStringList got = RepoTexts(descs);
    ASSERT_EQ(got.size(), clean.size()) << "a row made of the rest of a line";
    const QString euro = QString::fromUtf8("\xe2\x82\xac");
    for (int i = 0; i < got.size(); ++i) {
        if (!clean.at(i).startsWith(QLatin1String("T005:D:"))) {
            EXPECT_EQ(got.at(i), clean.at(i));
            continue;
        }
        // The text as the repository's column keeps it: the line's beginning, read as Windows-1252.
        const QString text = got.at(i).mid(7);
        const QString whole = QStringLiteral("L") + QString(4000, euro.at(0)) + QStringLiteral("nder");
        EXPECT_GE(text.size(), 4);
        EXPECT_EQ(text, whole.left(text.size())) << text.left(40).toStdString();
    }
}

// An area file that cannot be read whole never gives a run that ends well: an empty fields file, or one that
// is a link to a device, stops the run naming it (an empty texts file does not: texts may be missing); one cut
// at a line end leaves the tables past the cut without fields, which a warning names with the file; fields
// none of which is taken leave every table without one, which stops the run.
TEST_F(SAPRFCExtraction, AnEmptyOrCutAreaFileNeverGivesARunThatEndsWell)
{
    ASSERT_NO_FATAL_FAILURE(ExportLoadFilesUpTo<TExtractorStepSAP_DD03L>());
    const QDir extract(dir.filePath("extract"));
    const QString dd03l = extract.filePath("DD03L.dat");
    QFile f(dd03l);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    // The lines of the first half, whole.
    const QByteArray half = whole.left(whole.indexOf('\n', whole.size() / 2) + 1);
    ASSERT_GT(half.count('\n'), 20);
    const QString lastTable =
        QString::fromUtf8(whole.mid(whole.lastIndexOf('\n', whole.size() - 3) + 1).split('\t')[0]);
    const struct
    {
        const char* File;
        QByteArray Bytes; // "->" and a path: a symbolic link to it
        bool Ends;
        QString Says; // the error, or the warning where the run ends well
    } cases[] = {
        {"DD03L.dat", "", false, "The extract file '" + dd03l + "' is empty: the area DD03L cannot be without rows"},
        {"DD03L.dat", "->/dev/zero", false, "The extract file '" + dd03l + "' is not a regular file"},
        {"DD03L.dat", half, true, "No field was read from '" + dd03l + "' for the tables "},
        {"DD03L.dat", "MARA\t.INCLUDE\t0001\t\t\t\t\t\t\r\n", false,
         "None of the 35 tables has a field: no field was read from '" + dd03l + "'"},
        {"DD02T.dat", "", true, ""},
        // A regular file whose read fails (or would wait, as /proc/kmsg for root) is no empty area.
        {"DD02T.dat", "->/proc/self/mem", false, "Cannot read file '" + extract.filePath("DD02T.dat") + "': "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.File) + " " + c.Bytes.left(20).toStdString());
        dm->DBRepoClose();
        NewRepository(true);
        TalvexRepoSetting->SourceSAPRFCExtractSubMode = TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_LoadFromFiles;
        const QString file = extract.filePath(QLatin1String(c.File));
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        const QByteArray kept = old.readAll();
        old.close();
        ASSERT_TRUE(QFile::remove(file));
        if (c.Bytes.startsWith("->")) {
            ASSERT_TRUE(QFile::link(QString::fromUtf8(c.Bytes.mid(2)), file));
        } else {
            QFile w(file);
            ASSERT_TRUE(w.open(QIODevice::WriteOnly));
            w.write(c.Bytes);
        }
        auto e = NewExtractor();
        SelectUpTo<TExtractorStepSAP_DD03L>(*e);
        bool ended = false;
        {
            ScriptedMessageBoxes boxes;
            ended = e->RunExtract();
        }
        EXPECT_EQ(ended, c.Ends);
        const QString log = Entries(*e, c.Ends ? R::ltrWarning : R::ltrError).join('\n');
        EXPECT_TRUE(log.contains(c.Says)) << log.toStdString();
        if (c.Bytes == half) {
            EXPECT_TRUE(log.contains(TalvexQuoted(lastTable))) << lastTable.toStdString();
            const int fields = RepoTexts(QStringLiteral("SELECT COUNT(*) FROM DD_FIELD")).value(0).toInt();
            EXPECT_GT(fields, 0);
            EXPECT_LE(fields, half.count('\n'));
        }
        ASSERT_TRUE(QFile::remove(file));
        QFile back(file);
        ASSERT_TRUE(back.open(QIODevice::WriteOnly));
        back.write(kept);
    }
}

// The extract folder may be shared: a dangling link planted under an area's extract file name is removed, not
// written through (by the module's export, nor the full transfer); a FIFO under a load file's name is refused by
// the test run, naming it, instead of leaving the real run waiting for ever.
TEST_F(SAPRFCExtraction, ALinkOrFIFOPlantedInTheExtractFolderIsNeitherFollowedNorWaitedOn)
{
    QTemporaryDir other;
    const QDir extract(dir.filePath("extract"));
    for (const auto mode : {TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_FullTransfer,
                            TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_ExportToFiles}) {
        SCOPED_TRACE(int(mode));
        const QString victim = other.filePath(QStringLiteral("victim%1.txt").arg(int(mode)));
        ASSERT_TRUE(QFile::link(victim, extract.filePath("DD02L.txt")));
        NewRepository(true);
        TalvexRepoSetting->SourceSAPRFCExtractSubMode = mode;
        auto e = NewExtractor();
        SelectUpTo<TExtractorStepSAP_DD02L>(*e);
        {
            ScriptedMessageBoxes boxes;
            EXPECT_TRUE(e->RunExtract()) << Entries(*e, R::ltrWarning).join('\n').toStdString();
        }
        EXPECT_FALSE(QFileInfo::exists(victim)) << "written through the planted link";
        dm->DBRepoClose();
    }
    const QString dat = extract.filePath("DD02L.dat");
    ASSERT_TRUE(QFileInfo(dat).isFile());
    ASSERT_TRUE(QFile::remove(dat));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dat).constData(), 0600), 0);
    NewRepository(true);
    TalvexRepoSetting->SourceSAPRFCExtractSubMode = TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_LoadFromFiles;
    auto e = NewExtractor();
    SelectUpTo<TExtractorStepSAP_DD02L>(*e);
    {
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(e->RunTest());
    }
    const QString log = Entries(*e, R::ltrError).join('\n');
    EXPECT_TRUE(log.contains("The extract file '" + dat + "' is not a regular file")) << log.toStdString();
}

// A load file damaged as a whole (random bytes, cut in half in a line) stops the run with an error naming it;
// what it would have given is never taken as the area.
TEST_F(SAPRFCExtraction, ALoadFileDamagedAsAWholeStopsTheRunNamingIt)
{
    ASSERT_NO_FATAL_FAILURE(ExportLoadFilesUpTo<TExtractorStepSAP_DD03L>());
    const QString dd03l = QDir(dir.filePath("extract")).filePath("DD03L.dat");
    QFile f(dd03l);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    f.close();
    ASSERT_GT(whole.count('\n'), 20);
    QByteArray random(whole.size(), 0);
    quint32 seed = 11;
    for (char& c : random) {
        seed = seed * 1103515245u + 12345u;
        c = char(seed >> 16);
    }
    // Cut before a tab: the line cut has fewer values than the area's.
    const QByteArray half = whole.left(whole.indexOf('\t', whole.size() / 2));
    for (const QByteArray& damaged : {random, half}) {
        dm->DBRepoClose();
        NewRepository(true);
        TalvexRepoSetting->SourceSAPRFCExtractSubMode = TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_LoadFromFiles;
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damaged);
        f.close();
        auto e = NewExtractor();
        SelectUpTo<TExtractorStepSAP_DD03L>(*e);
        ScriptedMessageBoxes boxes;
        EXPECT_FALSE(e->RunExtract());
        const QString log = Entries(*e, R::ltrError).join('\n');
        EXPECT_TRUE(log.contains(QStringLiteral("The extract file '") + dd03l + QStringLiteral("' is "))) << log.toStdString();
    }
}

TEST_F(SAPRFCExtraction, APathTooLongForTheModulesParameterIsRefusedNotCut)
{
    NewRepository(true);
    TalvexRepoSetting->SourceSAPRFCExtractPath = dir.filePath(QString(240, u'x'));
    QDir().mkpath(TalvexRepoSetting->SourceSAPRFCExtractPath);
    auto e = NewExtractor();
    EXPECT_FALSE(Run(*e));
    const QString log = Entries(*e, R::ltrError).join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("Character string is too long. Value length = "))) << log.toStdString();
}

// The user presses Stop as the indexes' step begins, after the fields came through RFC.
class TExtractorSAPStoppedAtIndexes : public TExtractorSAP
{
public:
    void BeforeStep(TExtractorStepBase* AStep, bool& AContinue) override
    {
        TExtractorSAP::BeforeStep(AStep, AContinue);
        if (AStep->DescriptionText().startsWith(QLatin1String("DD12L"))) {
            Stopped = true;
            Terminate();
        }
    }
    bool Stopped = false;
};

TEST_F(SAPRFCExtraction, StopDuringTheRFCRunEndsItAndGivesTheConnectionBack)
{
    NewRepository(true);
    auto e = std::make_unique<TExtractorSAPStoppedAtIndexes>();
    e->ExtractLanguages().ApplySelectionSettingStr(QStringLiteral("E#;D;"));
    const bool& stopped = e->Stopped;
    EXPECT_FALSE(Run(*e));
    EXPECT_TRUE(stopped);
    const QString log = Entries(*e, R::ltrWarning).join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("terminated"))) << log.toStdString();
    EXPECT_EQ(TVarnokEnvironmentKW::RfcObjectCount(), 0) << "the stopped run closes its RFC connection";
    TADxQueryKW q;
    q.SetConnection(&dm->dbRepo());
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM DD_INDEX"));
    q.Open();
    EXPECT_EQ(q.Fields()[0].AsInteger(), 0) << "nothing after the stopped step ran";
}

} // namespace
