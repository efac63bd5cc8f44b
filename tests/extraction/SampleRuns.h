/*
 * Gives the tests one table of extractors with their samples, and a fixture that turns a row of it
 * into a repository ready to run. A test looks up its row by name, passes it to the fixture's
 * set-up, then asks the row for a new extractor and runs it. The set-up has to come before the
 * run, because it registers the extractor's classes and sets up the repository. The table is
 * constant and shared by the tests; what a run changes belongs to the fixture or to the extractor.
 */
#pragma once
// Runs of every extractor on its shipped sample into a new SQLite repository of the test's own.
#include "ExtractionFixture.h"
#include "ScriptedDialogs.h"
#include "ebs/ExtractORAEBS.h"
#include "jde/ExtractJDED.h"
#include "psoft/ExtractPSoft.h"
#include "sap/ExtractSAP.h"
#include "sapbw/ExtractSAPBW.h"
#include "siebel/ExtractSiebel.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

namespace talvex::test {

// An extractor on its sample: how the test's repository definition reaches the sample, and a new extractor of
// the languages the sample holds.
struct TSampleRun
{
    // Key for SampleOf and start of the repository's name: "SAP" gives "SAP Repo".
    const char* Name;
    TERPType ERPType;
    QString (*Sample)();
    const char* SourceDef;
    void (*Register)();
    // Each call builds another extractor, so a test that runs several times can read each run's
    // log on its own.
    std::unique_ptr<TExtractorBase> (*NewExtractor)();
    // The ERP's own source values of a definition; the test's folder given.
    void (*More)(TTalvexRepoSetting&, const QString&);
};

template <class TExtractor> std::unique_ptr<TExtractorBase> Languages(const char* ALanguages)
{
    auto e = std::make_unique<TExtractor>();
    e->ExtractLanguages().ApplySelectionSettingStr(QLatin1String(ALanguages));
    return e;
}

// The lambdas must stay without captures, or they no longer convert to the function pointers of
// TSampleRun. Values follow the order of its members.
inline const TSampleRun Samples[] = {
    {"SAP", TERPType::ERPTypeSAP, [] { return QStringLiteral(TALVEX_SAP_SAMPLE_DB); }, "SAPSRC",
     RegisterExtractSAPClasses, [] { return Languages<TExtractorSAP>("E#;D;"); },
     [](TTalvexRepoSetting& s, const QString& dir) {
         s.SourceSAPViaRFC = false;
         s.SourceSAPRFCExtractPath = dir;
     }},
    {"SAPBW", TERPType::ERPTypeSAPBW, [] { return QStringLiteral(TALVEX_SAPBW_SAMPLE_DB); }, "SAPBWSRC",
     RegisterExtractSAPBWClasses, [] { return Languages<TExtractorSAPBW>("E#;D;"); },
     [](TTalvexRepoSetting& s, const QString& dir) {
         s.SourceSAPViaRFC = false;
         s.SourceSAPRFCExtractPath = dir;
     }},
    {"JDE", TERPType::ERPTypeJDED, [] { return QDir(QStringLiteral(TALVEX_JDE_SAMPLE_DIR)).filePath("JDESample.db"); },
     "JDESRC", RegisterExtractJDEDClasses, [] { return Languages<TExtractorJDED>("E#;"); },
     [](TTalvexRepoSetting& s, const QString& dir) { s.SourceJDEXMLDirectory = QDir(dir).filePath("xml"); }},
    {"PSoft", TERPType::ERPTypePSoft, [] { return QStringLiteral(TALVEX_PSOFT_SAMPLE_DB); }, "PSSRC",
     RegisterExtractPSoftClasses, [] { return Languages<TExtractorPSoft>("E#;D;"); },
     [](TTalvexRepoSetting&, const QString&) {}},
    {"Siebel", TERPType::ERPTypeSiebel, [] { return QStringLiteral(TALVEX_SIEBEL_SAMPLE_DB); }, "SBLSRC",
     RegisterExtractSiebelClasses, [] { return Languages<TExtractorSiebel>("E#;"); },
     [](TTalvexRepoSetting& s, const QString&) { s.SourceSiebelRepositoryName = "1-1 | Siebel Repository"; }},
    {"EBS", TERPType::ERPTypeORAEBS, [] { return QStringLiteral(TALVEX_EBS_SAMPLE_DB); }, "EBSSRC",
     RegisterExtractORAEBSClasses, [] { return Languages<TExtractorORAEBS>("E#;"); },
     [](TTalvexRepoSetting&, const QString&) {}},
};

inline const TSampleRun& SampleOf(const char* AName)
{
    // The match is exact and case-sensitive: "EBS" finds its row, "ebs" ends in the exception. The
    // reference stays valid, since the table lives as long as the program.
    for (const TSampleRun& s : Samples)
        if (qstrcmp(s.Name, AName) == 0)
            return s;
    throw std::runtime_error("no such sample");
}

class SampleRunTest : public talvex::test::SampleSourceTest
{
protected:
    void SetUpRun(const TSampleRun& ARun)
    {
        ARun.Register();
        const QString folder = dir.path();
        // The callback takes copies of the function pointer and the folder, so it depends on no
        // local of this method.
        const auto more = ARun.More;
        SetUpSample(ARun.ERPType, QString::fromLatin1(ARun.Name) + QStringLiteral(" Repo"), ARun.Sample(),
                    QString::fromLatin1(ARun.SourceDef), [more, folder](TTalvexRepoSetting& s) { more(s, folder); });
        if (ARun.ERPType == TERPType::ERPTypeJDED) {
            // The sample's XML files in a folder of the test's own.
            ASSERT_TRUE(QDir(dir.path()).mkpath("xml"));
            const QDir samples(QStringLiteral(TALVEX_JDE_SAMPLE_DIR));
            // QFile::copy refuses to overwrite, so a second set-up in the same folder would fail
            // here.
            for (const char* f : {"Tables.xml", "Views.xml", "SysCodes.xml"})
                ASSERT_TRUE(QFile::copy(samples.filePath(QLatin1String(f)), dir.filePath("xml/" + QLatin1String(f))));
        }
    }
    static bool Run(TExtractorBase& e)
    {
        QString err;
        EXPECT_TRUE(e.ExtractorStepsCheck(err)) << err.toStdString();
        EXPECT_TRUE(e.ExtractLanguagesCheck(err)) << err.toStdString();
        // No answers are scripted here. A test that expects the restart question scripts mrYes and
        // calls RunExtract itself.
        talvex::test::ScriptedMessageBoxes boxes;
        return e.RunExtract();
    }
};

} // namespace talvex::test
