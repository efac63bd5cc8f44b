// Fills an empty shipped Demo repository from its sample source on first use.
#include "DemoRepository.h"

#include "ExtractBase.h"
#include "dmTalvex.h"
#include "connections/kwADx.h"
#include "logging/kwLogTreeMsg.h"
#include "database/TalvexEmptyRepository.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The shipped sample definitions: name, ERP type and the languages their sample source holds (the first
// the default).
struct TShippedSample
{
    const char* Name;
    TERPType ERPType;
    const char* Languages;
};
constexpr TShippedSample ShippedSamples[] = {{DemoRepositoryName, TERPType::ERPTypeSAP, "E#;"},
                                             {PSoftDemoRepositoryName, TERPType::ERPTypePSoft, "E#;D;"},
                                             {JDEDemoRepositoryName, TERPType::ERPTypeJDED, "E#;"},
                                             {EBSDemoRepositoryName, TERPType::ERPTypeORAEBS, "E#;"},
                                             {SiebelDemoRepositoryName, TERPType::ERPTypeSiebel, "E#;"},

                                             {SAPBWDemoRepositoryName, TERPType::ERPTypeSAPBW, "E#;D;"}};

const TShippedSample* ShippedSampleOf(const TTalvexRepoSetting& ASetting)
{
    for (const TShippedSample& s : ShippedSamples)
        if (ASetting.Name == QLatin1String(s.Name) && ASetting.ERPType == s.ERPType)
            return &s;
    return nullptr;
}

} // namespace

std::function<void()>& DemoRepositoryBeforeRenameHook()
{
    static std::function<void()> hook;
    return hook;
}

bool DemoRepositoryNeedsFilling()
{
    if (!dmFrmTalvex || !TalvexRepoSetting || !dmFrmTalvex->dbRepo().Connected())
        return false;
    const TTalvexRepoSetting& s = *TalvexRepoSetting;
    if (!ShippedSampleOf(s) || s.RepoServerType != TSQLServerTypeKW::SQLServerSQLite ||
        s.SourceServerType != TSQLServerTypeKW::SQLServerSQLite ||
        ((s.ERPType == TERPType::ERPTypeSAP || s.ERPType == TERPType::ERPTypeSAPBW) && s.SourceSAPViaRFC) ||
        s.SourceDBConnectionDefName.trimmed().isEmpty())
        return false;
    try {
        TADxQueryKW q;
        q.SetConnection(&dmFrmTalvex->dbRepo());
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM DD_TABLE"));
        q.Open();
        if (q.Eof() || q.Fields()[0].AsInteger() == 0)
            return true;
        // An extraction that began and never ended (a fill of an earlier version killed part way).
        QString started;
        return s.IsExtractRunningBasedOnInfoInRepoDB(dmFrmTalvex->dbRepo(), started);
    } catch (const std::exception&) {
        // A Demo file without its tables is filled anew from the scripts.
        return true;
    }
}

bool RepositoryExtractionInterrupted(QString& AText)
{
    AText.clear();
    if (!dmFrmTalvex || !TalvexRepoSetting || !dmFrmTalvex->dbRepo().Connected())
        return false;
    try {
        QString started, step, how;
        if (TalvexRepoSetting->IsExtractRunningBasedOnInfoInRepoDB(dmFrmTalvex->dbRepo(), started))
            how = QStringLiteral(", did not end");
        else if (TalvexRepoSetting->IsExtractFailedBasedOnInfoInRepoDB(dmFrmTalvex->dbRepo(), started, step))
            how = QStringLiteral(", failed in the step '") + step + u'\'';
        else
            return false;
        AText = QStringLiteral("The last extraction into the repository '") + TalvexRepoSetting->Name +
                QStringLiteral("', started ") + started + how +
                QStringLiteral(": the repository may be incomplete.\r\nRun the extraction again "
                               "(File, ERP Extract) for a complete repository.");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// While the fill runs, the repository definition points at the work file; afterwards it points at the
// Demo file again, which is reopened whatever happened.
struct TWorkFileGuard
{
    QString Name;
    ~TWorkFileGuard()
    {
        TalvexRepoSetting->RepoSQLiteDBFileName = Name;
        try {
            TalvexRepoSetting->OpenRepoDB(dmFrmTalvex->dbRepo(), false);
        } catch (const std::exception&) {
            // The caller reports the fill's own error; the repository stays closed.
        }
    }
};

void RemoveWorkFile(const QString& AFile)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(AFile + QLatin1String(suffix));
}

} // namespace

QString DemoFillPreparingStep()
{
    return QStringLiteral("Preparing the repository");
}

bool FillDemoRepositoryIfEmpty(QString& AError, const TDemoFillProgress& AProgress)
{
    AError.clear();
    try {
        if (!DemoRepositoryNeedsFilling())
            return true;
        // The repository's tables are made before the extractor can count its steps: that is said at once.
        if (AProgress)
            AProgress(DemoFillPreparingStep(), 0, 0);
        // The extraction writes into a new repository beside the Demo file, renamed over it only when the
        // run has ended well: a fill killed part way leaves the Demo file as it was, and the next opening
        // fills it again.
        const QString target = TalvexRepoSetting->RepoSQLiteDBFilePath();
        const QString work = target + QStringLiteral(".filling");
        // Last of all, the languages of the repository as filled: the browser limits its lists to one of
        // them as soon as there are several.
        struct TSyncLanguagesAtEnd
        {
            ~TSyncLanguagesAtEnd()
            {
                try {
                    if (dmFrmTalvex->dbRepo().Connected()) {
                        QString info;
                        TalvexRepoSetting->RepoDBSyncLanguages(info, dmFrmTalvex->dbRepo());
                    }
                } catch (const std::exception&) {
                    // The fill's own outcome stands; the next opening reads the languages again.
                }
            }
        } syncLanguages;
        TWorkFileGuard restore{TalvexRepoSetting->RepoSQLiteDBFileName};
        dmFrmTalvex->DBRepoClose();
        RemoveWorkFile(work);
        TalvexRepoSetting->RepoSQLiteDBFileName = work;
        TalvexRepoSetting->OpenRepoDB(dmFrmTalvex->dbRepo(), true);
        CreateEmptyRepositorySchema(dmFrmTalvex->dbRepo(), TalvexExeFolder() + QStringLiteral("SQLScripts/"),
                                    TalvexRepoSetting->ERPTypeAsUniqueID());

        std::unique_ptr<TExtractorBase> extractor = ExtractorClassForERPType(TalvexRepoSetting->ERPType)();
        // The languages of the sample source, English the default.
        if (!extractor->ExtractLanguages().HasAtLeastOneSelectedLanguages())
            extractor->ExtractLanguages().ApplySelectionSettingStr(
                QLatin1String(ShippedSampleOf(*TalvexRepoSetting)->Languages));
        // The test run's steps and then the real run's: twice the selected steps in all.
        if (AProgress)
            extractor->OnStepProgress = [&AProgress, &extractor](const QString& AStep, int ANo, int ACount) {
                const bool test = extractor->IsTestRun();
                AProgress((test ? QStringLiteral("Test run: ") : QStringLiteral("Extraction: ")) +
                              (AStep.isEmpty() ? QStringLiteral("done") : AStep),
                          test ? ANo : ACount + ANo, 2 * ACount);
            };
        bool ok = extractor->ExtractorStepsCheck(AError);
        // The test run opens every statement against the source and writes nothing: a source that does not
        // fit leaves the repository as it was.
        if (ok && !extractor->RunTest()) {
            AError = QStringLiteral("The test run of the Demo extraction failed:\n") +
                     extractor->LogTreeMessageList().FirstErrorsText();
            ok = false;
        }
        if (ok && !extractor->RunExtract()) {
            AError =
                QStringLiteral("The Demo extraction failed:\n") + extractor->LogTreeMessageList().FirstErrorsText();
            ok = false;
        }
        // The wizard's re-extraction starts from the definition's selection: the one the Demo was filled with.
        const QString languages = extractor->ExtractLanguages().SelectionAsSettingStr();
        extractor.reset();
        if (ok && DemoRepositoryBeforeRenameHook())
            DemoRepositoryBeforeRenameHook()();
        dmFrmTalvex->DBRepoClose();
        if (ok && std::rename(QFile::encodeName(work).constData(), QFile::encodeName(target).constData()) != 0) {
            AError = QStringLiteral("The filled Demo repository cannot replace ") + target + QStringLiteral(": ") +
                     QString::fromLocal8Bit(std::strerror(errno));
            ok = false;
        }
        RemoveWorkFile(work);
        if (ok && TalvexRepoSetting->ReadFromIni_ExtractLanguageSettings() != languages)
            TalvexRepoSetting->WriteToIni_ExtractLanguageSettings(languages);
        return ok;
    } catch (const std::exception& e) {
        AError = QString::fromUtf8(e.what());
        return false;
    }
}
