// The shipped Demo repository is filled from the sample SAP source the first time it is opened empty, and
// only then: a filled one, another repository, or a source that does not fit are left as they are.
#include "DemoRepository.h"
#include "windows/DemoFillProgress.h"
#include "ExtractionFixture.h"
#include "ebs/ExtractORAEBS.h"
#include "jde/ExtractJDED.h"
#include "psoft/ExtractPSoft.h"
#include "sap/ExtractSAP.h"
#include "sapbw/ExtractSAPBW.h"
#include "siebel/ExtractSiebel.h"

#include "ScriptedDialogs.h"
#include "dac/DacConnectionDef.h"
#include "settings/TalvexRepoSettings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <stdexcept>

using namespace talvex::test;

namespace {

class DemoRepository : public RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        RegisterExtractSAPClasses();
    }
    void TearDown() override
    {
        ADxConnectionPool().SetCurrentUDLPath({});
        // Other tests of the process expect the registry without it.
        UnregisterExtractorClass(QStringLiteral("TExtractorSAP"));
        RepositoryTest::TearDown();
    }
    // Opens a new repository named "Demo" whose source connection SRC reaches ASource.
    void OpenDemo(const QString& AFile, const QString& ASource)
    {
        DacWriteUdlFile(dir.filePath("SRC.udl"), "Provider=SQLite;Data Source=" + ASource);
        dm->DBRepoClose();
        const QString demo = NewRepository(QString::fromLatin1(DemoRepositoryName), dir.filePath(AFile));
        // Reading the definitions points the connection definitions at the definition file's folder.
        ADxConnectionPool().SetCurrentUDLPath(dir.path());
        QString err;
        ASSERT_TRUE(dm->DBRepoOpenByIniFileSectionName(demo, err)) << err.toStdString();
    }
    QString Count(const char* ATable) const { return Rows(QStringLiteral("SELECT COUNT(*) FROM ") + ATable); }
};

TEST_F(DemoRepository, TheEmptyDemoIsFilledOnceAndOtherRepositoriesNever)
{
    ScriptedMessageBoxes boxes;
    QString err;
    EXPECT_FALSE(DemoRepositoryNeedsFilling()) << "a repository of another name";
    EXPECT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_EQ(Count("DD_TABLE"), "0");

    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEX_SAP_SAMPLE_DB), dir.filePath("src.sqlite")));
    QFile(dir.filePath("src.sqlite")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    OpenDemo("demo.sqlite", dir.filePath("src.sqlite"));
    EXPECT_TRUE(DemoRepositoryNeedsFilling());
    // The progress names the preparation at once, then the test run's steps, then the extraction's, and
    // ends with all steps done.
    QStringList steps;
    int done = -1, total = -1;
    ASSERT_TRUE(FillDemoRepositoryIfEmpty(err, [&](const QString& AStep, int ADone, int ATotal) {
        steps << AStep;
        done = ADone;
        total = ATotal;
    })) << err.toStdString();
    EXPECT_EQ(err, "");
    ASSERT_GT(steps.size(), 1);
    EXPECT_EQ(steps.first(), DemoFillPreparingStep());
    EXPECT_TRUE(steps[1].startsWith("Test run: ")) << steps[1].toStdString();
    EXPECT_TRUE(steps.contains("Test run: done"));
    EXPECT_EQ(steps.last(), "Extraction: done");
    EXPECT_GT(total, 0);
    EXPECT_EQ(done, total);
    EXPECT_EQ(steps.size(), total + 3);
    EXPECT_FALSE(DemoRepositoryNeedsFilling());
    EXPECT_TRUE(Rows("SELECT DD_TABLENAME FROM DD_TABLE").split(u',').contains("KNA1"));
    EXPECT_NE(Count("DD_RELATIONSHIP"), "0");
    const QString fields = Count("DD_FIELD"), settings = Rows("SELECT DD_SETTING_VALUE FROM DD_SETTING");
    // A second opening reuses what was extracted.
    EXPECT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_EQ(Count("DD_FIELD"), fields);
    EXPECT_EQ(Rows("SELECT DD_SETTING_VALUE FROM DD_SETTING"), settings);
}

// The first opening fills a Demo with the languages its sample holds, and the definition keeps that selection:
// a re-extraction through the wizard, which starts from it, brings the same languages again.
TEST_F(DemoRepository, AFilledDemoKeepsTheLanguagesItWasFilledWith)
{
    RegisterExtractPSoftClasses();
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEX_PSOFT_SAMPLE_DB), dir.filePath("src.sqlite")));
    QFile(dir.filePath("src.sqlite")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    DacWriteUdlFile(dir.filePath("SRC.udl"), "Provider=SQLite;Data Source=" + dir.filePath("src.sqlite"));
    dm->DBRepoClose();
    const QString demo = NewRepository(QString::fromLatin1(PSoftDemoRepositoryName), dir.filePath("psdemo.sqlite"),
                                       TERPType::ERPTypePSoft);
    ADxConnectionPool().SetCurrentUDLPath(dir.path());
    QString err;
    ASSERT_TRUE(dm->DBRepoOpenByIniFileSectionName(demo, err)) << err.toStdString();
    ASSERT_TRUE(DemoRepositoryNeedsFilling());
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_EQ(Rows("SELECT DD_LANGUAGE_ID FROM DD_LANGUAGE ORDER BY 1"), "D,E");
    EXPECT_EQ(TalvexRepoSetting->ReadFromIni_ExtractLanguageSettings(), "E#;D;");
    EXPECT_EQ(ExtractorClassForERPType(TERPType::ERPTypePSoft)()->ExtractLanguages().SelectionAsSettingStr(), "E#;D;")
        << "the selection a new run starts from";
}

// The progress window keeps the size it opened at while its steps come, and shows each step whole or cut on
// its line, never below the window's edge (it widened when the first step came).
TEST_F(DemoRepository, TheProgressWindowKeepsItsSizeWhileItsStepsCome)
{
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEX_SAP_SAMPLE_DB), dir.filePath("src.sqlite")));
    QFile(dir.filePath("src.sqlite")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    OpenDemo("demo.sqlite", dir.filePath("src.sqlite"));
    struct TWatch : QObject
    {
        QSize Opened;
        QList<QSize> Later;
        QStringList Clipped;
        int Steps = 0;
        bool eventFilter(QObject* AObject, QEvent* AEvent) override
        {
            auto* w = qobject_cast<QWidget*>(AObject);
            if (!w)
                return false;
            if (w->objectName() == QLatin1String("dlgDemoFill")) {
                if (AEvent->type() == QEvent::Show)
                    Opened = w->size();
                else if (AEvent->type() == QEvent::Resize && !Opened.isEmpty())
                    Later << w->size();
            }
            if (!w->isVisible())
                return false;
            if (auto* label = qobject_cast<QLabel*>(w);
                label && AEvent->type() == QEvent::Paint && label->window()->objectName() == QLatin1String("dlgDemoFill")) {
                ++Steps;
                if (label->heightForWidth(label->width()) > label->height() ||
                    label->geometry().right() >= label->window()->width())
                    Clipped << label->text();
            }
            return false;
        }
    } watch;
    qApp->installEventFilter(&watch);
    QString err;
    const bool filled = FillDemoRepositoryShowingProgress(nullptr, err);
    qApp->removeEventFilter(&watch);
    ASSERT_TRUE(filled) << err.toStdString();
    ASSERT_FALSE(watch.Opened.isEmpty());
    EXPECT_GT(watch.Steps, 2);
    for (const QSize& size : watch.Later)
        EXPECT_EQ(size, watch.Opened) << size.width() << "x" << size.height();
    EXPECT_TRUE(watch.Clipped.isEmpty()) << watch.Clipped.join(u'\n').toStdString();
}

TEST_F(DemoRepository, ASourceThatDoesNotFitFailsTheTestRunAndLeavesTheRepositoryEmpty)
{
    ScriptedMessageBoxes boxes;
    {
        // An SQLite file without the dictionary tables.
        TADxConnectionKW con("NoSap");
        con.SetConnectionName("NOSAP");
        con.SetDirectADOConnectionString("Provider=SQLite;Data Source=" + dir.filePath("empty.sqlite"));
        con.Open();
        ExecSQL(con, "CREATE TABLE X (A INTEGER)");
        con.Close();
    }
    OpenDemo("demo2.sqlite", dir.filePath("empty.sqlite"));
    QString err;
    EXPECT_FALSE(FillDemoRepositoryIfEmpty(err));
    EXPECT_TRUE(err.startsWith("The test run of the Demo extraction failed:")) << err.toStdString();
    EXPECT_FALSE(err.contains("not found")) << "the source opened; its tables are missing: " << err.toStdString();
    EXPECT_EQ(Count("DD_TABLE"), "0");
    EXPECT_EQ(Count("DD_LANGUAGE"), "0");
    EXPECT_TRUE(DemoRepositoryNeedsFilling());
}

// A kill during the first fill (simulated by an error where the run has ended but the result is not yet in
// place) leaves the Demo file as it was; the next opening fills it again and gets the whole repository.
TEST_F(DemoRepository, AFillStoppedBeforeItsEndLeavesTheDemoEmptyAndTheNextOpeningFillsItWhole)
{
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEX_SAP_SAMPLE_DB), dir.filePath("src.sqlite")));
    QFile(dir.filePath("src.sqlite")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    OpenDemo("demo3.sqlite", dir.filePath("src.sqlite"));
    DemoRepositoryBeforeRenameHook() = [] { throw std::runtime_error("killed"); };
    QString err;
    EXPECT_FALSE(FillDemoRepositoryIfEmpty(err));
    DemoRepositoryBeforeRenameHook() = nullptr;
    EXPECT_EQ(err, "killed");
    ASSERT_TRUE(dm->dbRepo().Connected());
    EXPECT_EQ(Count("DD_TABLE"), "0");
    EXPECT_TRUE(DemoRepositoryNeedsFilling());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("demo3.sqlite.filling"))) << "what a kill leaves behind";

    ASSERT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_FALSE(DemoRepositoryNeedsFilling());
    EXPECT_TRUE(Rows("SELECT DD_TABLENAME FROM DD_TABLE").split(u',').contains("KNA1"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("demo3.sqlite.filling")));
    EXPECT_EQ(TalvexRepoSetting->RepoSQLiteDBFilePath(), dir.filePath("demo3.sqlite"));
}

// A Demo file that lost its tables, or holds an extraction that never ended, is filled anew instead of
// failing the start or staying partial.
TEST_F(DemoRepository, ADemoWithoutItsTablesOrWithAnExtractionThatNeverEndedIsFilledAnew)
{
    ScriptedMessageBoxes boxes;
    ASSERT_TRUE(QFile::copy(QStringLiteral(TALVEX_SAP_SAMPLE_DB), dir.filePath("src.sqlite")));
    QFile(dir.filePath("src.sqlite")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    OpenDemo("demo4.sqlite", dir.filePath("src.sqlite"));
    ExecSQL(dm->dbRepo(), "DROP TABLE DD_TABLE");
    ASSERT_TRUE(DemoRepositoryNeedsFilling());
    QString err;
    ASSERT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_NE(Count("DD_TABLE"), "0");
    EXPECT_FALSE(DemoRepositoryNeedsFilling());

    QString interrupted;
    EXPECT_FALSE(RepositoryExtractionInterrupted(interrupted));
    TalvexRepoSetting->WriteExtractStartInfoToRepoDB(dm->dbRepo(), QDateTime::currentDateTime());
    EXPECT_TRUE(RepositoryExtractionInterrupted(interrupted));
    EXPECT_TRUE(interrupted.contains("did not end")) << interrupted.toStdString();
    EXPECT_TRUE(DemoRepositoryNeedsFilling()) << "an extraction marked as running";
    ASSERT_TRUE(FillDemoRepositoryIfEmpty(err)) << err.toStdString();
    EXPECT_FALSE(DemoRepositoryNeedsFilling());
    EXPECT_FALSE(RepositoryExtractionInterrupted(interrupted));
    EXPECT_TRUE(Rows("SELECT DD_TABLENAME FROM DD_TABLE").split(u',').contains("KNA1"));
}

// No extraction writes into its source: each shipped sample, copied as it ships (the JD Edwards one with its XML
// definition files), stays byte for byte the same through a whole run of its extractor, which reads a SQLite
// source in the repository too where it can, and offers the SQLite kind for a new repository's source.
TEST_F(DemoRepository, EveryExtractorLeavesItsSampleSourceByteForByte)
{
    RegisterExtractSAPBWClasses();
    RegisterExtractJDEDClasses();
    RegisterExtractPSoftClasses();
    RegisterExtractSiebelClasses();
    RegisterExtractORAEBSClasses();
    struct TSample
    {
        TERPType ERPType;
        QString File;     // the sample database
        bool WholeFolder; // copied with every file of its folder (the XML definition files)
        const char* Languages;
    };
    const TSample samples[] = {
        {TERPType::ERPTypeSAP, QStringLiteral(TALVEX_SAP_SAMPLE_DB), false, "E#;"},
        {TERPType::ERPTypeSAPBW, QStringLiteral(TALVEX_SAPBW_SAMPLE_DB), false, "E#;D;"},
        {TERPType::ERPTypeJDED, QStringLiteral(TALVEX_JDE_SAMPLE_DIR "/JDESample.db"), true, "E#;"},
        {TERPType::ERPTypePSoft, QStringLiteral(TALVEX_PSOFT_SAMPLE_DB), false, "E#;D;"},
        {TERPType::ERPTypeSiebel, QStringLiteral(TALVEX_SIEBEL_SAMPLE_DB), false, "E#;"},
        {TERPType::ERPTypeORAEBS, QStringLiteral(TALVEX_EBS_SAMPLE_DB), false, "E#;"},
    };
    for (const TSample& sample : samples) {
        const QString code = ERPTypeAsUniqueID(sample.ERPType);
        SCOPED_TRACE(code.toStdString());
        const QDir from = QFileInfo(sample.File).absoluteDir();
        const QDir copy(dir.filePath(code));
        ASSERT_TRUE(QDir().mkpath(copy.path()));
        const QStringList files = sample.WholeFolder ? from.entryList(QDir::Files, QDir::Name)
                                                     : QStringList{QFileInfo(sample.File).fileName()};
        for (const QString& f : files) {
            ASSERT_TRUE(QFile::copy(from.filePath(f), copy.filePath(f))) << f.toStdString();
            QFile(copy.filePath(f)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
        const auto contents = [&] {
            QStringList out;
            for (const QString& f : copy.entryList(QDir::Files, QDir::Name)) {
                QFile file(copy.filePath(f));
                out << f + u' ' +
                           (file.open(QIODevice::ReadOnly)
                                ? QString::fromLatin1(
                                      QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex())
                                : QStringLiteral("unreadable"));
            }
            return out;
        };
        const QStringList before = contents();
        ASSERT_EQ(before.size(), files.size());

        TTalvexRepoSetting s;
        s.Name = QStringLiteral("Sample %1 %2").arg(code).arg(++repoNo);
        s.ERPType = sample.ERPType;
        s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.SourceDBConnectionDefName = "SRC";
        s.SourceSAPViaRFC = false;
        s.SourceJDEXMLDirectory = copy.path();
        s.SourceSiebelRepositoryName = "1-1 | Siebel Repository";
        dm->DBRepoClose();
        dm->dbSource().Close();
        CreateSQLiteRepository(*dm, s, dir.filePath(code + QStringLiteral(".sqlite")));
        OpenRepository(*dm, s.IniFileSectionName);
        ADxConnectionPool().SetCurrentUDLPath(dir.path());
        DacWriteUdlFile(dir.filePath("SRC.udl"),
                        "Provider=SQLite;Data Source=" + copy.filePath(QFileInfo(sample.File).fileName()));
        {
            std::unique_ptr<TExtractorBase> e = ExtractorClassForERPType(sample.ERPType)();
            EXPECT_TRUE(e->SourceSQLServerTypeSet().count(TSQLServerTypeKW::SQLServerSQLite))
                << "a new repository's source may be a SQLite file as the sample is";
            e->ExtractLanguages().ApplySelectionSettingStr(QLatin1String(sample.Languages));
            QString err;
            ASSERT_TRUE(e->ExtractorStepsCheck(err)) << err.toStdString();
            ScriptedMessageBoxes boxes;
            EXPECT_TRUE(e->RunExtract()) << LogEntries(*e, TLogTreeMessageResultKW::ltrError).join('\n').toStdString();
            EXPECT_NE(Count("DD_FIELD"), "0");
            // Read in the repository where the extractor does so, not row by row instead.
            EXPECT_EQ(LogEntries(*e, TLogTreeMessageResultKW::ltrInfo)
                          .filter("cannot be read in the repository")
                          .join('\n')
                          .toStdString(),
                      "");
        }
        dm->dbSource().Close();
        EXPECT_EQ(contents().join('\n').toStdString(), before.join('\n').toStdString());
    }
}

} // namespace
