/*
 * Moves the program's options between the setting object's fields and the current user's registry,
 * group by group, under the key of the build's edition. ReadFromReg_Options_All loads the groups
 * at start-up, except for the default hierarchy tree, which depends on the open repository and is
 * read on its own. Writing is left to the callers, one group or value at a time, and a changed
 * field is not stored until its Write method is called. The edition table supplies the program
 * names, the registry key and the name of the default definition file, and a few functions work
 * out the folders for definitions, logs and temporary data.
 */
#include "TalvexProgSettings.h"

#include "TalvexRepoSettings.h"

#include "application/kwAppl.h"
#include "application/kwApplLight.h"
#include "application/kwApplUtils.h"
#include "utils/kwIniText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <iterator>

// Set and cleared by the data module. RepoSettingIniFileName is usable while it is null and then
// gives the default path.
TTalvexProgSetting* TalvexProgSetting = nullptr;

namespace {

// Section names under the registry key. They are part of the stored format: with another text the
// values users have saved would no longer be found.
const QString Pref = QStringLiteral("Pref");
const QString Export = QStringLiteral("Export");
const QString SubjExp = QStringLiteral("SubjectAreaExpand");
const QString ERPHier = QStringLiteral("ERPHierarchy");

// The build's edition.
constexpr TTalvexOEMVersion BuildEdition = TTalvexOEMVersion::oemNone;

// Turns a stored number into an enum value. 0 up to and including ALast is taken; -1, or a number
// beyond ALast such as another program version may have left, gives ADefault. The enum must run
// from 0 without gaps, and ALast has to be moved along when a value is added at its end.
template <class E> E EnumFrom(int AValue, E ADefault, E ALast)
{
    return AValue >= 0 && AValue <= static_cast<int>(ALast) ? static_cast<E>(AValue) : ADefault;
}

} // namespace

QString TalvexExeFolder()
{
    // Ends in a slash, which callers rely on when they append a file name.
    return QCoreApplication::applicationDirPath() + u'/';
}

QString RepoSettingIniFileName()
{
    // A path chosen by the user wins, whatever its folder. Trimming serves only the test for
    // blank: "D:/repos/team.ini" is returned as stored, while a text of spaces falls through to
    // the default, for example Talvex.ini in the writable folder.
    if (TalvexProgSetting && !TalvexProgSetting->RepoIniFileName.trimmed().isEmpty())
        return TalvexProgSetting->RepoIniFileName;
    return S_WritableExeFolder() + TTalvexProgSetting::OemVersionExecuteName() + QStringLiteral(".ini");
}

TTalvexOEMVersion TTalvexProgSetting::OemVersion()
{
    // Fixed when the program is built. The name and key functions without a parameter all rest on
    // it.
    return BuildEdition;
}

namespace {
// Long and Short are names for display; Execute goes into file and folder names, and RegistryKey
// is where the options are stored. Editions with the same Execute and RegistryKey share their
// stored options and their default definition file, as the first three rows do.
struct Edition
{
    const char* Long;
    const char* Short;
    const char* Execute;
    const char* RegistryKey;
};
// By edition ordinal.
constexpr Edition Editions[] = {
    {"Talvex Data Model Browser", "Talvex", "Talvex", "Software\\Velmora\\Talvex5"},
    {"Pellor Draxon for ERP", "Pellor Draxon for ERP", "Talvex", "Software\\Velmora\\Talvex5"},
    {"Zerix Corund ERP Browser", "Zerix Corund ERP Browser", "Talvex", "Software\\Velmora\\Talvex5"},
    {"Zerix Nimbra Durano Application Repository Analyzer", "Durano Application Repository Analyzer", "Durvex",
     "Software\\Velmora\\Durvex5"},
};
// The ordinal is the index, so a new edition needs its row at the same position as in the enum.
// With four rows, 3 gives the last one and 4 falls back to the first; a negative value becomes a
// huge size_t and falls back as well.
const Edition& EditionOf(TTalvexOEMVersion AOemVersion)
{
    const auto i = static_cast<size_t>(AOemVersion);
    return Editions[i < std::size(Editions) ? i : 0];
}
} // namespace

QString TTalvexProgSetting::OemVersionNameLong(TTalvexOEMVersion AOemVersion)
{
    return QString::fromLatin1(EditionOf(AOemVersion).Long);
}

QString TTalvexProgSetting::OemVersionNameShort(TTalvexOEMVersion AOemVersion)
{
    return QString::fromLatin1(EditionOf(AOemVersion).Short);
}

QString TTalvexProgSetting::OemVersionExecuteName(TTalvexOEMVersion AOemVersion)
{
    return QString::fromLatin1(EditionOf(AOemVersion).Execute);
}

QString TTalvexProgSetting::OemVersionRegistryKey(TTalvexOEMVersion AOemVersion)
{
    return QString::fromLatin1(EditionOf(AOemVersion).RegistryKey);
}

QString TTalvexProgSetting::OemVersionNameLong()
{
    return OemVersionNameLong(OemVersion());
}
QString TTalvexProgSetting::OemVersionNameShort()
{
    return OemVersionNameShort(OemVersion());
}
QString TTalvexProgSetting::OemVersionExecuteName()
{
    return OemVersionExecuteName(OemVersion());
}
QString TTalvexProgSetting::OemVersionRegistryKey()
{
    return OemVersionRegistryKey(OemVersion());
}

QString TTalvexProgSetting::FileVersionAsString()
{
    // The fixed text stands in where the application reports no version, so the result is not
    // empty.
    return QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("5.0.0")
                                                            : QCoreApplication::applicationVersion();
}

// Only connects to the registry key; no option is read yet. The fields get their stored values
// with ReadFromReg_Options_All.
TTalvexProgSetting::TTalvexProgSetting()
    : FReg(std::make_unique<TRegistryIniFile>(TRegRootKey::CurrentUser, OemVersionRegistryKey()))
{
}

// Defined here because the unique_ptr needs the complete TRegistryIniFile type to delete it.
TTalvexProgSetting::~TTalvexProgSetting() = default;

// A value that was never stored takes the default given in its call, so a first start needs no
// prepared registry. The hierarchy tree is missing from the calls below because its value name
// depends on the ERP type, and no repository is open yet at start-up.
void TTalvexProgSetting::ReadFromReg_Options_All()
{
    GUI_QuestionBeforeClose = FReg->ReadBool(Pref, QStringLiteral("GUI_QuestionBeforeClose"), false);
    RepoIniFileName = FReg->ReadString(Pref, QStringLiteral("RepoIniFileName"), {});
    CurrentRepoLanguage_ID = FReg->ReadString(Pref, QStringLiteral("CurrentRepoLanguage_ID"), QStringLiteral("E"));
    LastRepoSettingIniFileSectionName = FReg->ReadString(Pref, QStringLiteral("LastRepoSettingIniFileSectionName"), {});
    RepoImpExpPath = FReg->ReadString(Pref, QStringLiteral("RepoImpExpPath"), {});
    LastRepoExtractLogPath = FReg->ReadString(Pref, QStringLiteral("LastRepoExtractLogPath"), {});
    LastRepoImpExpLogPath = FReg->ReadString(Pref, QStringLiteral("LastRepoImpExpLogPath"), {});
    LastRepoExportLogPath = FReg->ReadString(Pref, QStringLiteral("LastRepoExportLogPath"), {});
    LastTreeNodeExporterFlatFileName = FReg->ReadString(Pref, QStringLiteral("LastTreeNodeExporterFlatFileName"), {});
    LastTreeNodeExporterPFXMLName = FReg->ReadString(Pref, QStringLiteral("LastTreeNodeExporterPFXMLName"), {});
    // The value name differs from the field's and lies in the export section;
    // WriteToReg_Options_ImpExpSubjectAreaMembers uses the same pair.
    ImpExpSubMembersFilePath = FReg->ReadString(Export, QStringLiteral("ImpExpSubjectAreaMembers"), {});
    ReadFromReg_Options_SelectMaxRecordLimits();
    ReadFromReg_Options_ExpType();
    ReadFromReg_Options_ExpSubjectAreas();
    ReadFromReg_Options_ExpGeneric();
    ReadFromReg_Options_ExpErwin();
    ReadFromReg_Options_ExtKandor();
    ReadFromReg_Options_ExpPd();
    ReadFromReg_Options_ExpZerix_NSW();
    ReadFromReg_Options_ExpCSV();
    ReadFromReg_Options_ExpMTACompare();
    ReadFromReg_Options_ExpFlatFileBatch();
    ReadFromReg_Options_ExpDBGrid();
    ReadFromReg_Options_SubjectAreaExpand();
}

void TTalvexProgSetting::ReadFromReg_Options_SelectMaxRecordLimits()
{
    // -1 stands for "not stored", and any negative value is treated alike: -1 and -7 both give
    // 2500, while a stored 0 stays 0.
    auto limit = [&](const char* name) {
        const int v = FReg->ReadInteger(Pref, QLatin1String(name), -1);
        return v < 0 ? 2500 : v;
    };
    SelectMaxRecordLimit_Tables = limit("SelectMaxRecordLimit_Tables");
    SelectMaxRecordLimit_Views = limit("SelectMaxRecordLimit_Views");
    SelectMaxRecordLimit_Domains = limit("SelectMaxRecordLimit_Domains");
    SelectMaxRecordLimit_DataElements = limit("SelectMaxRecordLimit_DataElements");
    SelectMaxRecordLimit_ERPSourceQry = limit("SelectMaxRecordLimit_ERPSourceQry");
}

void TTalvexProgSetting::ReadFromReg_Options_ExpType()
{
    // Two fallbacks apply: a missing value is read as 0 and becomes the type with that ordinal,
    // while a number outside the enum becomes expType_Unknown.
    ExpType = EnumFrom(FReg->ReadInteger(Export, QStringLiteral("ExpType"), 0), TExportType::expType_Unknown,
                       TExportType::expType_Zerix_NSN);
}

void TTalvexProgSetting::ReadFromReg_Options_ExpSubjectAreas()
{
    ExpSubjectAreas = FReg->ReadString(Export, QStringLiteral("ExpSubjectAreas"), {});
}

void TTalvexProgSetting::ReadFromReg_Options_ExpGeneric()
{
    ExpLimitNoOfEntities = FReg->ReadInteger(Export, QStringLiteral("ExpLimitNoOfEntities"), 0);
    ExpUsePhysTableNames = FReg->ReadBool(Export, QStringLiteral("ExpUsePhysTableNames"), false);
    ExpLimitParentPKLevel = FReg->ReadInteger(Export, QStringLiteral("ExpLimitParentPKLevel"), 0);
    ExpLimitParentNonPKLevel = FReg->ReadInteger(Export, QStringLiteral("ExpLimitParentNonPKLevel"), 0);
    ExpLimitChildLevel = FReg->ReadInteger(Export, QStringLiteral("ExpLimitChildLevel"), 0);
    // expChildRelatType_all serves both as the fallback and as the upper bound. A value added
    // behind it would be turned back into it until the bound is changed too.
    ExpLimitChildType =
        EnumFrom(FReg->ReadInteger(Export, QStringLiteral("ExpLimitChildType"), 0),
                 TExportChildRelatType::expChildRelatType_all, TExportChildRelatType::expChildRelatType_all);
}

void TTalvexProgSetting::ReadFromReg_Options_ExpErwin()
{
    ExpErwinFileName = FReg->ReadString(Export, QStringLiteral("ExpErwinFileName"), {});
    // A missing value is read as ordinal 3, an invalid one as erwV70. As erwV70 is also the bound,
    // a newer version in the enum needs a new third argument here, or the user's choice is lost at
    // the next start.
    ExpErwinVersion = EnumFrom(FReg->ReadInteger(Export, QStringLiteral("ExpErwinVersion"), 3), TErwinVersion::erwV70,
                               TErwinVersion::erwV70);
    ExpErwinNotationType = EnumFrom(FReg->ReadInteger(Export, QStringLiteral("ExpErwinNotationType"), 1),
                                    TErwinNotationType::erw_notation_infeng, TErwinNotationType::erw_notation_infeng);
}

void TTalvexProgSetting::ReadFromReg_Options_ExtKandor()
{
    // These two have default names instead of an empty text, so an export has a model and a
    // diagram name before the user enters any. WriteToReg_Options_ExpKandor is the counterpart.
    ExpKandorModelName = FReg->ReadString(Export, QStringLiteral("ExpKandorModelName"), QStringLiteral("SAPModel"));
    ExpKandorDiagramName =
        FReg->ReadString(Export, QStringLiteral("ExpKandorDiagramName"), QStringLiteral("DiagramSAP1"));
}

void TTalvexProgSetting::ReadFromReg_Options_ExpPd()
{
    ExpPdFileName = FReg->ReadString(Export, QStringLiteral("ExpPdFileName"), {});
}

void TTalvexProgSetting::ReadFromReg_Options_ExpZerix_NSW()
{
    ExpZerix_NSWFileName = FReg->ReadString(Export, QStringLiteral("ExpZerix_NSWFileName"), {});
}

void TTalvexProgSetting::ReadFromReg_Options_ExpCSV()
{
    ExpCSVFlatFileName = FReg->ReadString(Export, QStringLiteral("ExpCSVFlatFileName"), {});
}

void TTalvexProgSetting::ReadFromReg_Options_ExpMTACompare()
{
    ExpMTACompareFileName = FReg->ReadString(Export, QStringLiteral("ExpMTACompareFileName"), {});
}

void TTalvexProgSetting::ReadFromReg_Options_ExpFlatFileBatch()
{
    ExpFlatFileBatchPath = FReg->ReadString(Export, QStringLiteral("ExpFlatFileBatchPath"), {});
    ExpFlatFileBatchPref = FReg->ReadString(Export, QStringLiteral("ExpFlatFileBatchPref"), {});
    ExpFlatFileBatchExt = FReg->ReadString(Export, QStringLiteral("ExpFlatFileBatchExt"), {});
    // This value is shared: WriteToReg_Options_ExpFlatFile stores the same one, so the batch and
    // the single flat file export have one set of options.
    ExpFlatFileOptions = FReg->ReadString(Export, QStringLiteral("ExpFlatFileOptions"), {});
}

void TTalvexProgSetting::ReadFromReg_Options_ExpDBGrid()
{
    ExpDBGridFileOptions = FReg->ReadString(Export, QStringLiteral("ExpDBGridFileOptions"), {});
}

void TTalvexProgSetting::ReadFromReg_Options_SubjectAreaExpand()
{
    // Missing numbers count as 0. These limits have a section of their own, so changing them
    // leaves the similar limits of the export as they are.
    auto i = [&](const char* n) { return FReg->ReadInteger(SubjExp, QLatin1String(n), 0); };
    SubjectAreaExpandLimitNoOfEntities = i("SubjectAreaExpandLimitNoOfEntities");
    SubjectAreaExpandLimitIncludeOrgTabViewsToResult =
        FReg->ReadBool(SubjExp, QStringLiteral("SubjectAreaExpandLimitIncludeOrgTabViewsToResult"), false);
    SubjectAreaExpandLimitParentPKLevel = i("SubjectAreaExpandLimitParentPKLevel");
    SubjectAreaExpandLimitParentNonPKLevel = i("SubjectAreaExpandLimitParentNonPKLevel");
    SubjectAreaExpandLimitChildLevel = i("SubjectAreaExpandLimitChildLevel");
    SubjectAreaExpandLimitChildType =
        EnumFrom(i("SubjectAreaExpandLimitChildType"), TExportChildRelatType::expChildRelatType_all,
                 TExportChildRelatType::expChildRelatType_all);
}

namespace {
// Each ERP type keeps its own default tree: the value name ends in the code of the open repository's type.
QString ERPHierarchyValueName()
{
    // Read and write both get the name from here, so they cannot drift apart. Without a repository
    // setting the code of the unknown type is used, which keeps such a value away from those of
    // the real types.
    return QStringLiteral("ERPHierarchyDefaultTreeID") +
           ERPTypeAsUniqueID(TalvexRepoSetting ? TalvexRepoSetting->ERPType : TERPType::ERPTypeUnknown);
}
} // namespace

void TTalvexProgSetting::ReadFromReg_Options_ERPHierarchy()
{
    // Has to be read again after a repository of another ERP type is opened, since the field holds
    // one tree only. 0 is the result when that type has none stored.
    ERPHierarchyDefaultTreeID = FReg->ReadInteger(ERPHier, ERPHierarchyValueName(), 0);
}

void TTalvexProgSetting::WriteToReg_Options_SelectMaxRecordLimits()
{
    // The limits are stored unchecked. A negative one would be written as it is and come back as
    // 2500 at the next start.
    FReg->WriteInteger(Pref, QStringLiteral("SelectMaxRecordLimit_Tables"), SelectMaxRecordLimit_Tables);
    FReg->WriteInteger(Pref, QStringLiteral("SelectMaxRecordLimit_Views"), SelectMaxRecordLimit_Views);
    FReg->WriteInteger(Pref, QStringLiteral("SelectMaxRecordLimit_Domains"), SelectMaxRecordLimit_Domains);
    FReg->WriteInteger(Pref, QStringLiteral("SelectMaxRecordLimit_DataElements"), SelectMaxRecordLimit_DataElements);
    FReg->WriteInteger(Pref, QStringLiteral("SelectMaxRecordLimit_ERPSourceQry"), SelectMaxRecordLimit_ERPSourceQry);
}

void TTalvexProgSetting::WriteToReg_Options_ExpType()
{
    // The ordinal is stored, not the name. Inserting or reordering enum values would give the
    // numbers already in users' registries another meaning; new values belong at the end.
    FReg->WriteInteger(Export, QStringLiteral("ExpType"), static_cast<int>(ExpType));
}

void TTalvexProgSetting::WriteToReg_Options_ExpSubjectAreas()
{
    FReg->WriteString(Export, QStringLiteral("ExpSubjectAreas"), ExpSubjectAreas);
}

void TTalvexProgSetting::WriteToReg_Options_ExpGeneric()
{
    FReg->WriteInteger(Export, QStringLiteral("ExpLimitNoOfEntities"), ExpLimitNoOfEntities);
    FReg->WriteBool(Export, QStringLiteral("ExpUsePhysTableNames"), ExpUsePhysTableNames);
    FReg->WriteInteger(Export, QStringLiteral("ExpLimitParentPKLevel"), ExpLimitParentPKLevel);
    FReg->WriteInteger(Export, QStringLiteral("ExpLimitParentNonPKLevel"), ExpLimitParentNonPKLevel);
    FReg->WriteInteger(Export, QStringLiteral("ExpLimitChildLevel"), ExpLimitChildLevel);
    // Stored as an ordinal too, so the order of the enum is part of the stored format.
    FReg->WriteInteger(Export, QStringLiteral("ExpLimitChildType"), static_cast<int>(ExpLimitChildType));
}

void TTalvexProgSetting::WriteToReg_Options_SubjectAreaExpand()
{
    // The value names must match those in ReadFromReg_Options_SubjectAreaExpand letter for letter;
    // a misspelt one would show only as a setting that returns to its default after a restart.
    FReg->WriteInteger(SubjExp, QStringLiteral("SubjectAreaExpandLimitNoOfEntities"),
                       SubjectAreaExpandLimitNoOfEntities);
    FReg->WriteBool(SubjExp, QStringLiteral("SubjectAreaExpandLimitIncludeOrgTabViewsToResult"),
                    SubjectAreaExpandLimitIncludeOrgTabViewsToResult);
    FReg->WriteInteger(SubjExp, QStringLiteral("SubjectAreaExpandLimitParentPKLevel"),
                       SubjectAreaExpandLimitParentPKLevel);
    FReg->WriteInteger(SubjExp, QStringLiteral("SubjectAreaExpandLimitParentNonPKLevel"),
                       SubjectAreaExpandLimitParentNonPKLevel);
    FReg->WriteInteger(SubjExp, QStringLiteral("SubjectAreaExpandLimitChildLevel"), SubjectAreaExpandLimitChildLevel);
    FReg->WriteInteger(SubjExp, QStringLiteral("SubjectAreaExpandLimitChildType"),
                       static_cast<int>(SubjectAreaExpandLimitChildType));
}

void TTalvexProgSetting::WriteToReg_Options_ERPHierarchy()
{
    // The value goes under the ERP type that is open at this moment. If the repository was
    // switched after the tree was chosen, one type's tree ID would be stored as the default of
    // another, so write before switching.
    FReg->WriteInteger(ERPHier, ERPHierarchyValueName(), ERPHierarchyDefaultTreeID);
}

void TTalvexProgSetting::WriteToReg_Options_ExpFlatFile()
{
    // Stores the options alone and leaves the batch path, prefix and extension as they were; the
    // method below stores all four.
    FReg->WriteString(Export, QStringLiteral("ExpFlatFileOptions"), ExpFlatFileOptions);
}

void TTalvexProgSetting::WriteToReg_Options_ExpFlatFileBatch()
{
    FReg->WriteString(Export, QStringLiteral("ExpFlatFileBatchPath"), ExpFlatFileBatchPath);
    FReg->WriteString(Export, QStringLiteral("ExpFlatFileBatchPref"), ExpFlatFileBatchPref);
    FReg->WriteString(Export, QStringLiteral("ExpFlatFileBatchExt"), ExpFlatFileBatchExt);
    FReg->WriteString(Export, QStringLiteral("ExpFlatFileOptions"), ExpFlatFileOptions);
}

void TTalvexProgSetting::WriteToReg_Options_ExpDBGrid()
{
    FReg->WriteString(Export, QStringLiteral("ExpDBGridFileOptions"), ExpDBGridFileOptions);
}

void TTalvexProgSetting::WriteToReg_Options_ExpErwin()
{
    FReg->WriteString(Export, QStringLiteral("ExpErwinFileName"), ExpErwinFileName);
    // Both choices are stored as ordinals, which EnumFrom checks against the enum's bounds when
    // they are read.
    FReg->WriteInteger(Export, QStringLiteral("ExpErwinVersion"), static_cast<int>(ExpErwinVersion));
    FReg->WriteInteger(Export, QStringLiteral("ExpErwinNotationType"), static_cast<int>(ExpErwinNotationType));
}

void TTalvexProgSetting::WriteToReg_Options_ExpKandor()
{
    FReg->WriteString(Export, QStringLiteral("ExpKandorModelName"), ExpKandorModelName);
    FReg->WriteString(Export, QStringLiteral("ExpKandorDiagramName"), ExpKandorDiagramName);
}

void TTalvexProgSetting::WriteToReg_Options_ExpPd()
{
    FReg->WriteString(Export, QStringLiteral("ExpPdFileName"), ExpPdFileName);
}

void TTalvexProgSetting::WriteToReg_Options_ExpZerix_NSW()
{
    FReg->WriteString(Export, QStringLiteral("ExpZerix_NSWFileName"), ExpZerix_NSWFileName);
}

void TTalvexProgSetting::WriteToReg_Options_ExpCSV()
{
    FReg->WriteString(Export, QStringLiteral("ExpCSVFlatFileName"), ExpCSVFlatFileName);
}

void TTalvexProgSetting::WriteToReg_Options_ExpMTACompare()
{
    FReg->WriteString(Export, QStringLiteral("ExpMTACompareFileName"), ExpMTACompareFileName);
}

void TTalvexProgSetting::WriteToReg_Options_Pref_RepoIniFileName()
{
    // RepoSettingIniFileName reads the field and not the registry, so a new path already counts
    // once the field is set; this call makes it last beyond the session.
    FReg->WriteString(Pref, QStringLiteral("RepoIniFileName"), RepoIniFileName);
}

void TTalvexProgSetting::WriteToReg_Options_Pref_CurrentRepoLanguage_ID()
{
    FReg->WriteString(Pref, QStringLiteral("CurrentRepoLanguage_ID"), CurrentRepoLanguage_ID);
}

void TTalvexProgSetting::WriteToReg_Options_Pref_LastRepoSettingIniFileSectionName()
{
    // A section name means something only within its definition file, so the file is stored along
    // with it. The resolved path is written: it names the default file even when RepoIniFileName
    // is blank.
    FReg->WriteString(Pref, QStringLiteral("LastRepoSettingIniFileSectionName"), LastRepoSettingIniFileSectionName);
    FReg->WriteString(Pref, QStringLiteral("LastRepoIniFileName"), RepoSettingIniFileName());
}

void TTalvexProgSetting::WriteToReg_Options_Pref_LastRepoExtractLogPath()
{
    FReg->WriteString(Pref, QStringLiteral("LastRepoExtractLogPath"), LastRepoExtractLogPath);
}

void TTalvexProgSetting::WriteToReg_Options_Pref_LastRepoImpExpLogPath()
{
    FReg->WriteString(Pref, QStringLiteral("LastRepoImpExpLogPath"), LastRepoImpExpLogPath);
}

void TTalvexProgSetting::WriteToReg_Options_Pref_RepoImpExpPath()
{
    FReg->WriteString(Pref, QStringLiteral("RepoImpExpPath"), RepoImpExpPath);
}

void TTalvexProgSetting::WriteToReg_Options_Pref_LastRepoExportLogPath()
{
    FReg->WriteString(Pref, QStringLiteral("LastRepoExportLogPath"), LastRepoExportLogPath);
}

void TTalvexProgSetting::WriteToReg_Options_Pref_LastTreeNodeExporterFlatFileName()
{
    FReg->WriteString(Pref, QStringLiteral("LastTreeNodeExporterFlatFileName"), LastTreeNodeExporterFlatFileName);
}

void TTalvexProgSetting::WriteToReg_Options_Pref_LastTreeNodeExporterPFXMLName()
{
    FReg->WriteString(Pref, QStringLiteral("LastTreeNodeExporterPFXMLName"), LastTreeNodeExporterPFXMLName);
}

void TTalvexProgSetting::WriteToReg_Options_Pref_GUI()
{
    // The data module calls this when it shuts down, so a change of this option is kept without a
    // call of its own.
    FReg->WriteBool(Pref, QStringLiteral("GUI_QuestionBeforeClose"), GUI_QuestionBeforeClose);
}

void TTalvexProgSetting::WriteToReg_Options_ImpExpSubjectAreaMembers()
{
    FReg->WriteString(Export, QStringLiteral("ImpExpSubjectAreaMembers"), ImpExpSubMembersFilePath);
}

void TTalvexProgSetting::ReadExpFlatFileBatchParamsFromIniFile(const QString& AIniFileName)
{
    // Values are taken literally: an options text holds commas and quotes.
    const TIniTextKW ini(AIniFileName);
    // Replaces the four batch fields for this session only. The registry keeps the user's own
    // values unless WriteToReg_Options_ExpFlatFileBatch is called afterwards.
    ExpFlatFileBatchPath = ini.Value(Export, QStringLiteral("ExpFlatFileBatchPath"));
    ExpFlatFileBatchPref = ini.Value(Export, QStringLiteral("ExpFlatFileBatchPref"));
    ExpFlatFileBatchExt = ini.Value(Export, QStringLiteral("ExpFlatFileBatchExt"));
    ExpFlatFileOptions = ini.Value(Export, QStringLiteral("ExpFlatFileOptions"));
}

QString TTalvexProgSetting::RepoExtractAutoLogSavePath(bool ACreate) const
{
    // With ACreate false the path is only worked out and may not exist; with true the folder and
    // any missing parents are made. Either way it ends in a slash, ready for a file name.
    const QString path = S_WritableExeFolder() + QStringLiteral("ExtractLog/");
    if (ACreate)
        QDir().mkpath(path);
    return path;
}

QString TTalvexProgSetting::ExpMTACompareFilePath() const
{
    if (!ExpMTACompareFileName.isEmpty())
        return QFileInfo(ExpMTACompareFileName).path() + u'/';
    return TalvexExeFolder();
}

QString TTalvexProgSetting::SkemaExpTempPathForMeta() const
{
    QString path = S_GetTempDir();
    // The temporary folder may come with or without a closing slash; just one is wanted before the
    // program name.
    if (!path.endsWith(u'/'))
        path += u'/';
    path += OemVersionExecuteName();
    // mkdir makes a single level, so the program's folder has to come before Mta inside it. A
    // folder left by an earlier run is used again, as the result of mkdir is not looked at. From
    // /tmp the path grows to /tmp/Talvex and then /tmp/Talvex/Mta, returned without a closing
    // slash, unlike the other folder functions here.
    QDir().mkdir(path);
    path += QStringLiteral("/Mta");
    QDir().mkdir(path);
    return path;
}
