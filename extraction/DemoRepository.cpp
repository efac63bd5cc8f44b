// Fills an empty shipped Demo repository from its sample source on first use.
#include "DemoRepository.h"

#include "ExtractBase.h"
#include "dmTalvex.h"
#include "kwADx.h"
#include "kwLogTreeMsg.h"
#include "settings/TalvexRepoSettings.h"

namespace {

QString FirstErrors(const TExtractorBase& AExtractor)
{
    QStringList out;
    const TLogTreeMessageListKW& log = AExtractor.LogTreeMessageList();
    for (int i = 0; i < log.LogTreeMessagesCount() && out.size() < 5; ++i) {
        const TLogTreeMessageKW* m = log.LogTreeMessages(i);
        if (m->LogType() == TLogTreeMessageTypeKW::lttSingleLog &&
            m->LogResult() >= TLogTreeMessageResultKW::ltrError)
            out << m->LogTitle() + QStringLiteral(": ") + m->LogMessage().join(QStringLiteral(" "));
    }
    return out.join(QStringLiteral("\n"));
}

// The shipped sample definitions: name, ERP type and the languages their sample source holds (the first
// the default).
struct TShippedSample
{
    const char* Name;
    TERPType ERPType;
    const char* Languages;
};
constexpr TShippedSample ShippedSamples[] = {{DemoRepositoryName, TERPType::ERPTypeSAP, "E#;"},
                                             {PSoftDemoRepositoryName, TERPType::ERPTypePSoft, "E#;D;"}};

const TShippedSample* ShippedSampleOf(const TTalvexRepoSetting& ASetting)
{
    for (const TShippedSample& s : ShippedSamples)
        if (ASetting.Name == QLatin1String(s.Name) && ASetting.ERPType == s.ERPType)
            return &s;
    return nullptr;
}

} // namespace

bool DemoRepositoryNeedsFilling()
{
    if (!dmFrmTalvex || !TalvexRepoSetting || !dmFrmTalvex->dbRepo().Connected())
        return false;
    const TTalvexRepoSetting& s = *TalvexRepoSetting;
    if (!ShippedSampleOf(s) || s.RepoServerType != TSQLServerTypeKW::SQLServerSQLite ||
        s.SourceServerType != TSQLServerTypeKW::SQLServerSQLite ||
        (s.ERPType == TERPType::ERPTypeSAP && s.SourceSAPViaRFC) ||
        s.SourceDBConnectionDefName.trimmed().isEmpty())
        return false;
    TADxQueryKW q;
    q.SetConnection(&dmFrmTalvex->dbRepo());
    q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM DD_TABLE"));
    q.Open();
    return !q.Eof() && q.Fields()[0].AsInteger() == 0;
}

bool FillDemoRepositoryIfEmpty(QString& AError)
{
    AError.clear();
    try {
        if (!DemoRepositoryNeedsFilling())
            return true;
        std::unique_ptr<TExtractorBase> extractor = ExtractorClassForERPType(TalvexRepoSetting->ERPType)();
        // The languages of the sample source, English the default.
        if (!extractor->ExtractLanguages().HasAtLeastOneSelectedLanguages())
            extractor->ExtractLanguages().ApplySelectionSettingStr(
                QLatin1String(ShippedSampleOf(*TalvexRepoSetting)->Languages));
        if (!extractor->ExtractorStepsCheck(AError))
            return false;
        // The test run opens every statement against the source and writes nothing: a source that does not
        // fit leaves the repository as it was.
        if (!extractor->RunTest()) {
            AError = QStringLiteral("The test run of the Demo extraction failed:\n") + FirstErrors(*extractor);
            return false;
        }
        if (!extractor->RunExtract()) {
            AError = QStringLiteral("The Demo extraction failed:\n") + FirstErrors(*extractor);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        AError = QString::fromUtf8(e.what());
        return false;
    }
}
