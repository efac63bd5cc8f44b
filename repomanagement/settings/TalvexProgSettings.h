#pragma once
// The per-user program options and the edition of the build, with the paths derived from them.
//
// One object lives for the process (TalvexProgSetting, owned by the main data module); all options are
// read at start, and each writer stores its group at once. Options live in the registry stand-in under
// the edition's key (platform/settings).
#include "TalvexTypes.h"
#include "settings/Registry.h"

#include <QString>
#include <memory>

enum class TTalvexOEMVersion { oemNone, oemPellor, oemZerixCorundPF, oemZerixDurano };
enum class TExportChildRelatType { expChildRelatType_identifying, expChildRelatType_all };
enum class TErwinVersion { erwV_Unknown, erwV35, erwV40, erwV70 };
enum class TErwinNotationType { erw_notation_idef1x, erw_notation_infeng };

class TTalvexProgSetting
{
public:
    TTalvexProgSetting();
    ~TTalvexProgSetting();
    TTalvexProgSetting(const TTalvexProgSetting&) = delete;
    TTalvexProgSetting& operator=(const TTalvexProgSetting&) = delete;

    // Edition.
    static TTalvexOEMVersion OemVersion();
    static QString OemVersionNameLong();
    static QString OemVersionNameShort();
    static QString OemVersionExecuteName();
    static QString OemVersionExecuteName(TTalvexOEMVersion AOemVersion);
    static QString OemVersionRegistryKey();
    static QString ApplicationCaption() { return OemVersionNameLong(); }
    static QString OemVersionNameLong(TTalvexOEMVersion AOemVersion);
    static QString OemVersionNameShort(TTalvexOEMVersion AOemVersion);
    static QString OemVersionRegistryKey(TTalvexOEMVersion AOemVersion);
    QString RegKeyERDiagrammer() const { return OemVersionRegistryKey() + QStringLiteral("\\ERDiagrammer"); }
    static QString FileVersionAsString();

    // Pref
    bool GUI_QuestionBeforeClose = false;
    QString RepoIniFileName;
    QString CurrentRepoLanguage_ID;
    QString LastRepoSettingIniFileSectionName;
    QString RepoImpExpPath;
    QString LastRepoExtractLogPath;
    QString LastRepoImpExpLogPath;
    QString LastRepoExportLogPath;
    QString LastTreeNodeExporterFlatFileName;
    QString LastTreeNodeExporterPFXMLName;
    int SelectMaxRecordLimit_Tables = 0;
    int SelectMaxRecordLimit_Views = 0;
    int SelectMaxRecordLimit_Domains = 0;
    int SelectMaxRecordLimit_DataElements = 0;
    int SelectMaxRecordLimit_ERPSourceQry = 0;
    // Export
    QString ImpExpSubMembersFilePath;
    TExportType ExpType = TExportType::expType_Unknown;
    QString ExpSubjectAreas;
    int ExpLimitNoOfEntities = 0;
    bool ExpUsePhysTableNames = false;
    int ExpLimitParentPKLevel = 0;
    int ExpLimitParentNonPKLevel = 0;
    int ExpLimitChildLevel = 0;
    TExportChildRelatType ExpLimitChildType = TExportChildRelatType::expChildRelatType_identifying;
    QString ExpErwinFileName;
    TErwinVersion ExpErwinVersion = TErwinVersion::erwV_Unknown;
    TErwinNotationType ExpErwinNotationType = TErwinNotationType::erw_notation_idef1x;
    QString ExpKandorModelName;
    QString ExpKandorDiagramName;
    QString ExpPdFileName;
    QString ExpZerix_NSWFileName;
    QString ExpCSVFlatFileName;
    QString ExpMTACompareFileName;
    QString ExpFlatFileBatchPath;
    QString ExpFlatFileBatchPref;
    QString ExpFlatFileBatchExt;
    QString ExpFlatFileOptions;
    QString ExpDBGridFileOptions;
    // SubjectAreaExpand
    int SubjectAreaExpandLimitNoOfEntities = 0;
    bool SubjectAreaExpandLimitIncludeOrgTabViewsToResult = false;
    int SubjectAreaExpandLimitParentPKLevel = 0;
    int SubjectAreaExpandLimitParentNonPKLevel = 0;
    int SubjectAreaExpandLimitChildLevel = 0;
    TExportChildRelatType SubjectAreaExpandLimitChildType = TExportChildRelatType::expChildRelatType_identifying;
    // ERPHierarchy (of the ERP type of the repository open when it was read)
    int ERPHierarchyDefaultTreeID = 0;

    void ReadFromReg_Options_All();
    void ReadFromReg_Options_SelectMaxRecordLimits();
    void ReadFromReg_Options_ExpType();
    void ReadFromReg_Options_ExpSubjectAreas();
    void ReadFromReg_Options_ExpGeneric();
    void ReadFromReg_Options_ExpErwin();
    void ReadFromReg_Options_ExtKandor();
    void ReadFromReg_Options_ExpPd();
    void ReadFromReg_Options_ExpZerix_NSW();
    void ReadFromReg_Options_ExpCSV();
    void ReadFromReg_Options_ExpMTACompare();
    void ReadFromReg_Options_ExpFlatFileBatch();
    void ReadFromReg_Options_ExpDBGrid();
    void ReadFromReg_Options_SubjectAreaExpand();
    void ReadFromReg_Options_ERPHierarchy();

    void WriteToReg_Options_SelectMaxRecordLimits();
    void WriteToReg_Options_ExpType();
    void WriteToReg_Options_ExpSubjectAreas();
    void WriteToReg_Options_ExpGeneric();
    void WriteToReg_Options_SubjectAreaExpand();
    void WriteToReg_Options_ERPHierarchy();
    void WriteToReg_Options_ExpFlatFile();
    void WriteToReg_Options_ExpFlatFileBatch();
    void WriteToReg_Options_ExpDBGrid();
    void WriteToReg_Options_ExpErwin();
    void WriteToReg_Options_ExpKandor();
    void WriteToReg_Options_ExpPd();
    void WriteToReg_Options_ExpZerix_NSW();
    void WriteToReg_Options_ExpCSV();
    void WriteToReg_Options_ExpMTACompare();
    void WriteToReg_Options_Pref_RepoIniFileName();
    void WriteToReg_Options_Pref_CurrentRepoLanguage_ID();
    void WriteToReg_Options_Pref_LastRepoSettingIniFileSectionName();
    void WriteToReg_Options_Pref_LastRepoExtractLogPath();
    void WriteToReg_Options_Pref_LastRepoImpExpLogPath();
    void WriteToReg_Options_Pref_RepoImpExpPath();
    void WriteToReg_Options_Pref_LastRepoExportLogPath();
    void WriteToReg_Options_Pref_LastTreeNodeExporterFlatFileName();
    void WriteToReg_Options_Pref_LastTreeNodeExporterPFXMLName();
    void WriteToReg_Options_Pref_GUI();
    void WriteToReg_Options_ImpExpSubjectAreaMembers();

    // Option copies with the delimited-text exporter of the user-interface kit (a higher layer): any class
    // with OptionsString() and SetOptionsString(). Taking the exporter's options writes them at once.
    template <class E> void ExpFlatFileSettingsToExportDataSet(E& AExporter) const
    {
        AExporter.SetOptionsString(ExpFlatFileOptions);
    }
    template <class E> void ExpDBGridToExportDataSet(E& AExporter) const
    {
        AExporter.SetOptionsString(ExpDBGridFileOptions);
    }
    template <class E> void ExportDataSetToExpFlatFileSettings(const E& AExporter)
    {
        ExpFlatFileOptions = AExporter.OptionsString();
        WriteToReg_Options_ExpFlatFile();
    }
    template <class E> void ExportDataSetToExpDBGrid(const E& AExporter)
    {
        ExpDBGridFileOptions = AExporter.OptionsString();
        WriteToReg_Options_ExpDBGrid();
    }

    // Section "Export" of an ini file: the batch export values, without writing the registry.
    void ReadExpFlatFileBatchParamsFromIniFile(const QString& AIniFileName);

    // Paths.
    QString RepoExtractAutoLogSavePath(bool ACreate) const;
    QString ExpMTACompareFilePath() const;
    QString SkemaExpTempPathForMeta() const;

    TRegistryIniFile& Registry() { return *FReg; }

private:
    std::unique_ptr<TRegistryIniFile> FReg;
};

// The process-wide program settings; created and freed by the main data module.
extern TTalvexProgSetting* TalvexProgSetting;

// The executable's folder with a trailing "/".
QString TalvexExeFolder();
// The repository definition file: RepoIniFileName when it is not blank, else the definition file beside
// the executable (the user's data folder when the executable's folder cannot be written).
QString RepoSettingIniFileName();
