#pragma once
// The model exporter: turns a choice of repository subject areas into an ERP export model, following
// parent and child relationship levels within the user's limits, writes the model as a meta file into
// the temporary folder and hands it to one export target (a bridge created for the run, run once, freed).
#include "ERPModelExportBase.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"

#include <functional>
#include <map>
#include <memory>

class TDD_SubjectAreaList;
class TERPModelExport;

enum class TERPModelExportTargetType {
    erp_modexp_targettype_ErwinAPI4,
    erp_modexp_targettype_ErwinAPI7,
    erp_modexp_targettype_ErwinERX,
    erp_modexp_targettype_Pd,
    erp_modexp_targettype_KandorPF,
    erp_modexp_targettype_CSV,
    erp_modexp_targettype_MTACompare,
    erp_modexp_targettype_ERDiagrammer,
    erp_modexp_targettype_Zerix_NSWDurano,
    erp_modexp_targettype_Zerix_NSWNormal
};

// What an export reads of the program: the settings (file names, the open repository's ERP type, source
// server type and language) and the folder for the model's meta file. The program fills it once; tests
// fill it with their own objects.
struct TERPModelExportEnvironment
{
    TTalvexProgSetting* ProgSetting = nullptr;
    TTalvexRepoSetting* RepoSetting = nullptr;
    QString SourceConnectionName = QStringLiteral("ERPSource");
    QString TempMetaFolder; // empty: the temporary folder's "Talvex/Mta"
    QString TemplateFolder; // empty: "ExportTemplates" beside the executable
};
TERPModelExportEnvironment& ERPModelExportEnvironment();

// The base of every export bridge.
class TSkema2Base
{
public:
    explicit TSkema2Base(TERPModelExport& AERPModelExport) : FERPModelExport(AERPModelExport) {}
    virtual ~TSkema2Base() = default;
    TSkema2Base(const TSkema2Base&) = delete;
    TSkema2Base& operator=(const TSkema2Base&) = delete;

    TModelsmithERP& Meta() const;
    void RunSkemaExport() { DoSkemaExport(); }
    void UpdateLogListStatusText(const QString& AText);

protected:
    virtual void DoSkemaExport() = 0;
    // Files in the 8-bit "ANSI" code page: every table and column name it cannot hold (written with "?")
    // is named in a warning, and so is a name that then reads like another one.
    void WarnNamesTheAnsiFileCannotHold();
    TERPModelExport& FERPModelExport;
};

using TSkema2Factory = std::function<std::unique_ptr<TSkema2Base>(TERPModelExport&)>;
// The bridges that exist, by target; higher layers (the ER diagrammer) register theirs at start.
std::map<TERPModelExportTargetType, TSkema2Factory>& Skema2Registry();
bool Skema2TargetExists(TERPModelExportTargetType ATarget);
// Registers the CSV, comparison-file and ERX bridges (done by every exporter; repeated calls change nothing).
void Skema2RegisterBuiltIns();

class TERPModelExport : public TERPModelExportBase
{
public:
    TERPModelExport();
    ~TERPModelExport() override;

    TExportChildRelatType LimitChildType = TExportChildRelatType::expChildRelatType_identifying;
    TErwinNotationType ErwinNotationType = TErwinNotationType::erw_notation_idef1x;
    // The file the target writes; the caller sets it for each run (the program settings are not changed
    // by an export, so the browser's own runs never overwrite the user's last export file).
    QString TargetFileName;

    void ResetExport() override;
    bool CurrentExportLevelIncludesNonIdentifyingRelat() const;
    // The whole export of the subject areas (ids) to a target; the outcome is in the log, nothing raises.
    void BuildAndExportModel(const QList<int>& ADD_SubjectAreaIDs, TERPModelExportTargetType ATarget);
    // The model of one table, without levels and bridge; raises on failure.
    void LoadMetaModel(const QString& ADD_TableName);
    // Hands the model over: freeing the exporter then leaves it alone.
    std::unique_ptr<TModelsmithERP> UnHookMeta() { return std::move(FMeta); }
    static int ModelCounter();
    // The model in the framework's read-only meta-model viewer, modally.
    void ShowDesignerModal();

private:
    void BuildModel();
    void FinishModel();
    void IncludeSubjectAreaInfo();
    void RenameToPhysicalNames();
    QString SubjectAreaCondition(const QString& AAlias) const;

    QList<int> FDD_SubjectAreaIDs;
    bool FIncludeSubjectAreas = false;
};
