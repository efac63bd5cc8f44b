#pragma once
// Repository definitions: one definition (TTalvexRepoSetting) names a repository, its ERP type, the
// database that holds it, its source, naming rules and extraction languages; the repository definition
// file (an ini file, TTalvexRepoSettingMgr) holds one section REPO_n per definition. Also the repository
// and extraction languages and the data-type mapping of the settings workbook.
//
// Passwords in the definition file are obfuscated at rest, not protected: they are enciphered with a
// random key of the user, kept in a file only the user may read (see TalvexRepoPasswordKeyFileName).
// Values written by earlier versions with the program's built-in key are still read.
#include "TalvexDomainObj.h"
#include "TalvexTypes.h"
#include "dataaware/kwSqlobj.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class TIniTextKW;
class TADxConnectionKW;
class TSchemabankKW;
class TCryptoSymKW;

enum class TSAPGUIVersion { SAPGUI_4_x, SAPGUI_6_x, SAPGUI_7_x };
enum class TDBServerCharEncoding { dbsvr_Encoding_ANSI, dbsvr_Encoding_UTF8, dbsvr_Encoding_UTF16 };
enum class TSAPRFCExtract_SubMode {
    SAPRFCExtract_SubMode_FullTransfer,
    SAPRFCExtract_SubMode_ExportToFiles,
    SAPRFCExtract_SubMode_LoadFromFiles,
};

QString SAPGUIVersionToStr(TSAPGUIVersion AValue);
TSAPGUIVersion SAPGUIVersionFromStr(const QString& AText);
QString DBServerCharEncodingToStr(TDBServerCharEncoding AValue);
TDBServerCharEncoding DBServerCharEncodingFromStr(const QString& AText);
QString SAPRFCExtract_SubModeToStr(TSAPRFCExtract_SubMode AValue);
TSAPRFCExtract_SubMode SAPRFCExtract_SubModeFromStr(const QString& AText);

// ---- Languages ------------------------------------------------------------------------------------

class TRepoLanguage
{
public:
    QString LanguageIDRepo;
    QString LanguageDesc;
    QString LanguageIDAndDesc() const;
};

class TRepoLanguageList
{
public:
    void Clear() { FItems.clear(); }
    int LanguagesCount() const { return static_cast<int>(FItems.size()); }
    TRepoLanguage* GetLanguage(int AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).get(); }
    TRepoLanguage* CreateAndAddLanguage();
    TRepoLanguage* GetLanguageByLangID(const QString& ALangID) const;
    int GetLanguageIndexByLangID(const QString& ALangID) const;
    void SyncDescWithTalvexSettingsXLS();
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

private:
    std::vector<std::unique_ptr<TRepoLanguage>> FItems;
};

class TExtractLanguage
{
public:
    QString LanguageIDRepo;
    QString LanguageDesc;
    QString LanguageIDSource;
    bool SelectedForExtract = false;
    bool DefaultForExtract = false;
    QString LanguageIDRepoAndDesc() const;
    void AssignFrom(const TExtractLanguage& AExtractLanguage);
};

class TTalvexRepoSetting;

class TExtractLanguageList
{
public:
    int LanguagesCount() const { return static_cast<int>(FItems.size()); }
    TExtractLanguage* GetLanguage(int AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).get(); }
    TExtractLanguage* CreateAndAddLanguage();
    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

    // For the ERP type of ARepo (the current repository when none is given).
    void LoadFromTalvexSettingsXLSForCurrentERPType(const TTalvexRepoSetting* ARepo = nullptr);
    void InitFromCurrentRepo(TTalvexRepoSetting* ARepo = nullptr);
    // The stored form of the selection: "E#;D;".
    QString SelectionAsSettingStr() const;
    void ApplySelectionSettingStr(const QString& ASetting);
    void SaveToCurrentRepo(TTalvexRepoSetting* ARepo = nullptr) const;

    TExtractLanguage* DefaultLanguage() const;
    bool HasDefaultLanguage() const { return DefaultLanguage() != nullptr; }
    void ResetDefaultExtractLanguage();
    void SetDefaultLanguage(int ALanguageIndex);
    void SetDefaultLanguageForExactlyOneSelected();
    int SelectedLanguagesCount() const;
    bool HasAtLeastOneSelectedLanguages() const { return SelectedLanguagesCount() > 0; }
    bool HasMoreThanOneSelectedLanguages() const { return SelectedLanguagesCount() > 1; }
    bool HasExactlyOneSelectedLanguage() const { return SelectedLanguagesCount() == 1; }
    TExtractLanguage* GetLanguageBySourceLangID(const QString& ASourceLangID) const;
    TExtractLanguage* GetLanguageByRepoLangID(const QString& ARepoLangID) const;
    QString TransformSourceToRepoLanguageID(const QString& ASourceLanguageID) const;
    QString SourceLanguageIDsAsDelimitedStr(const QString& ADelim, bool AQuoteLang, bool ASkipDefaultLanguage) const;
    QString SourceLanguageIDsAsInClause(const QString& ASourceLanguageFldName, bool ASkipDefaultLanguage) const;
    QString NonDefaultSourceLanguageIDsAsInClause(const QString& ASourceLanguageFldName) const
    {
        return SourceLanguageIDsAsInClause(ASourceLanguageFldName, true);
    }
    std::unique_ptr<TExtractLanguageList> CreateCloneForSelectedLanguages() const;
    void SyncCurrentRepoLanguagesToThisList(TTalvexRepoSetting* ARepo = nullptr) const;

private:
    std::vector<std::unique_ptr<TExtractLanguage>> FItems;
};

// ---- Data-type mapping ----------------------------------------------------------------------------

class TTalvexDataTypeMappingItem
{
public:
    // The stored code of the repository data type (DD_DATATYPE: "S", "N", "US", ...).
    QString RepoDD_DataType;
    QString DD_DataType_ERPList[ERPTypeCount]; // by ERP type ordinal; [0] unused
    int LenFixed = -1;
    int LenMin = -1;
    int LenMax = -1;
    int DecFixed = -1;
    int DecMin = -1;
    int DecMax = -1;
    QString SQLServerDomType_ORACLE;
    QString SQLServerDomType_MSSQL;
    QString SQLServerDomType_DB2;
    QString SQLServerDomType_ACCESS;

    QString GetDD_DataType_ERPList(TERPType AERPType) const;
    void SetDD_DataType_ERPList(TERPType AERPType, const QString& AValue);
    QString GetSourceDBPhysDomType(TSQLServerTypeKW AType) const;
    void SetSourceDBPhysDomType(TSQLServerTypeKW AType, const QString& AValue);
    // Whether the item takes the ERP data type with that length and decimals (both adjusted on a match).
    bool Matches(TERPType AERPType, const QString& ADD_DataType_ERP, int& ALen, int& ADec) const;
};

class TTalvexDataTypeMapping
{
public:
    static const QString UnknownStringCode; // "US"
    static const QString UnknownFloatCode;  // "UF"

    int Count() const { return static_cast<int>(FItems.size()); }
    const TTalvexDataTypeMappingItem& Item(int AIndex) const { return *FItems.at(static_cast<size_t>(AIndex)); }
    void LoadFromTalvexSettingsXLS();
    void CheckFromTalvexSettingsXLS() const;
    // The repository data type code of an ERP data type.
    QString GetRepoDD_DataType(TERPType AERPType, const QString& ADD_DataType_ERP, int& ADec, int& ALen) const;
    const TTalvexDataTypeMappingItem& GetItem(const QString& ADD_DataType, TERPType AERPType, int& ADec, int& ALen,
                                              const QString& ADD_DataType_ERP) const;
    QString SourceDBPhysDomTypeAsString(const QString& ADD_DataType, TERPType AERPType, TSQLServerTypeKW ASQLServerType,
                                        int ADec, int ALen, const QString& ADD_DataType_ERP) const;

private:
    std::vector<std::unique_ptr<TTalvexDataTypeMappingItem>> FItems;
};

// ---- The SAP connection of a definition --------------------------------------------------------------

// The logon of a SAP system through RFC, from a definition.
struct TTalvexSAPLogonParamsKW
{
    QString ApplServer, SystemNo, Client, User, Password, Language, DestName;
    bool SAPGUIInvisible = false; // SAP GUI 4.x: the GUI is used, invisibly
};

// An open RFC connection as the checks use it. The RFC client layer, which lies above this one, installs
// the factory that makes them (SetTalvexSAPConnectFactory); without it a SAP check fails with its message.
class TTalvexSAPConnectionKW
{
public:
    virtual ~TTalvexSAPConnectionKW() = default;
    // Calls a function module with the given importing parameters; raises on an RFC error or an ABAP
    // exception.
    virtual void CallFunction(const QString& AName, const QList<QPair<QString, QString>>& AParams) = 0;
};
using TTalvexSAPConnectFactoryKW =
    std::function<std::unique_ptr<TTalvexSAPConnectionKW>(const TTalvexSAPLogonParamsKW& AParams)>;
void SetTalvexSAPConnectFactory(TTalvexSAPConnectFactoryKW AFactory);

// ---- One repository definition --------------------------------------------------------------------

class TTalvexRepoSetting
{
public:
    static const QString DefaultLogicalNameExcludeRules;
    static const QString DefaultLogicalNameNotEndWithRules;
    static const QString DefaultLogicalNameReplaceRules;
    static const QString DefaultPhysicalNameExcludeRules;

    TTalvexRepoSetting();
    ~TTalvexRepoSetting();
    TTalvexRepoSetting(const TTalvexRepoSetting&) = delete;
    TTalvexRepoSetting& operator=(const TTalvexRepoSetting&) = delete;

    void ResetToDefaults();

    QString IniFileSectionName;
    void SetIniFileSectionName(const QString& AName) { IniFileSectionName = AName; }

    QString Name;
    QString Description;
    TERPType ERPType = TERPType::ERPTypeUnknown;
    QString RepoDBConnectionDefName;
    QString RepoSQLiteDBFileName;
    QString RepoUserName;
    QString RepoPassword;
    TSQLServerTypeKW RepoServerType = TSQLServerTypeKW::SQLServerOracle;
    TDBServerCharEncoding RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_ANSI;
    int RepoCmdTimeout = -1;
    int RepoSQLiteCacheSize = 100;
    QString RepoLogicalNameExcludeRules;
    QString RepoLogicalNameNotEndWithRules;
    QString RepoLogicalNameReplaceRules;
    QString RepoPhysicalNameExcludeRules;
    TSQLServerTypeKW SourceServerType = TSQLServerTypeKW::SQLServerOracle;
    int SourceCmdTimeout = -1;
    QString SourceDBConnectionDefName;
    QString SourceUserName;
    QString SourcePassword;
    QString SourceTableOwner;
    bool SourceServerSAPPCByteOrder = true;
    bool SourceSAPViaRFC = true;
    QString SourceSAPRFCApplServer;
    QString SourceSAPRFCSystemNo;
    QString SourceSAPRFCClientNo;
    QString SourceSAPRFCUserName;
    QString SourceSAPRFCPassword;
    QString SourceSAPRFCLanguage;
    QString SourceSAPRFC_SAPRFC_Ini_DestName;
    TSAPGUIVersion SourceSAPRFCGUIVersion = TSAPGUIVersion::SAPGUI_6_x;
    QString SourceSAPRFCFuncName;
    TSAPRFCExtract_SubMode SourceSAPRFCExtractSubMode = TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_FullTransfer;
    QString SourceSAPRFCExtractPath;
    QString SourceJDEXMLDirectory;
    QString SourceSiebelRepositoryName;

    TRepoLanguageList& RepoLanguages() { return FRepoLanguages; }
    const TRepoLanguageList& RepoLanguages() const { return FRepoLanguages; }
    bool RepoMoreThanOneLanguage() const { return FRepoLanguages.LanguagesCount() > 1; }

    // Ini reading and writing. With AIniFile the section is read from it, else from the definition file.
    void ReadFromIni_All(const TIniTextKW* AIniFile = nullptr);
    void WriteToIni_All();
    QStringList WriteToLogStrList() const;
    void WriteToIni_SAPRFCExtractSubMode();
    void WriteToIni_ExtractLanguageSettings(const QString& ASettingStr);
    // The mark of an import into this repository that has not ended yet ("" when there is none); an
    // empty value removes it.
    void WriteToIni_ImportRunning(const QString& AValue);
    QString ReadFromIni_ImportRunning() const;
    QString ReadFromIni_ExtractLanguageSettings() const;

    // Texts.
    QString ERPTypeAsUniqueID() const { return ::ERPTypeAsUniqueID(ERPType); }
    QString ERPTypeAsDispStringShort() const { return ::ERPTypeAsDispStringShort(ERPType); }
    QString ERPTypeAsDispStringLong() const { return ::ERPTypeAsDispStringLong(ERPType); }
    QString DefinitionAsText() const;
    QString ExtractDefinitionAsText() const;
    QString SAPSourceExtractModeToStr() const;
    QString SourceTableOwnerSQLPrefix() const;
    QString ExpandSourceTableNameWithTableOwner(const QString& ATableName) const;
    QString SourceSiebelRepositoryID() const;
    static QString SourceSAPRFCFuncNameDefaultByERPType(TERPType AERPType);
    static QString SourceSAPRFCFuncVersionByERPType(TERPType AERPType);
    // The table of the ERP type's own dictionary that its extraction reads first from a source database (for
    // SAP BW the first of its InfoProvider tables: its SAP dictionary tables are those of SAP); empty for the
    // types without an extraction of a source database.
    static QString SourceDictionaryTableByERPType(TERPType AERPType);
    // The SQLite file: a relative name is taken relative to the definition file's folder.
    QString RepoSQLiteDBFilePath() const;
    // The repository's database as a question that acts on it names it: the SQLite file, else the connection
    // definition and the user.
    QString RepoDatabaseAsText() const;
    // The folder of the JD Edwards XML definition files; a relative one lies beside the definition file (as the
    // shipped sample's does).
    QString SourceJDEXMLDirectoryPath() const;

    // Types.
    TSQLServerTypeKW SourceServerTypeSkemaExport() const;
    bool RepoServerIsUTF8() const;
    int RepoServerADParamArraySizeMin() const;
    int RepoServerADParamArraySizeMax() const;
    int RepoServerADParamArraySizeFixValue() const;
    int RepoServerDDLongDescLength() const;
    bool RepoDatabaseTypeHasConnectionTimeout() const;
    bool SrcDatabaseTypeHasConnectionTimeout() const;

    // The table and view types the ERP type knows.
    TDD_TableTypeSet SupportedDD_TableTypeSet() const;
    TDD_ViewTypeSet SupportedDD_ViewTypeSet() const;

    // Naming rules.
    QString GetValidLogicalName(const QString& AStr) const;
    QString GetValidPhysicalName(const QString& AStr) const;

    // Rule-based relationships of the settings workbook.
    WorkbookSheet RuleBasedRelats_OpenDataSetFromTalvexSettings(QString& AXLSName) const;
    QStringList LoadExtendedRelatParentsFromFromTalvexSettings() const;

    // Languages and data types.
    void RepoLanguages_InitFromDB_DD_Languages(TADxConnectionKW& ADB, bool AForceAtLeastOneLanguage);
    void RepoLanguages_InitFromExtractLanguages(const TExtractLanguageList& AExtractLanguages);
    QString DataTypeMapping_GetRepoDD_DataType(const QString& ADD_DataType_ERP, int& ALen, int& ADec);
    QString DataTypeMapping_SourceDBPhysDomTypeAsString(const QString& ADD_DataType, const QString& ADD_DataType_ERP,
                                                        int ALen, int ADec);

    // ---- Connections and checks (each check returns false with an error text instead of raising) ----
    void OpenRepoDB(TADxConnectionKW& AConnection, bool ACreateNew) const;
    std::unique_ptr<TADxConnectionKW> RepoDBCreateTempConnection(bool AOpen) const;
    bool RepoDBConnectCheck(QString& AErrorString) const;
    bool RepoDBConnectCheckSQLite(QString& AErrorString, bool ACreateNew) const;
    // Creates the empty server database that the repository's connection definition names, with the
    // setting's login; offered for InterBase, whose client creates databases. False with the reason when
    // the definition is missing or of another kind, or the server refuses (the database exists, a wrong
    // login); nothing is created then.
    bool RepoDBCreateServerDatabase(QString& AErrorString) const;
    bool RepoDBCharEncodingCheck(QString& AErrorString, TADxConnectionKW& ADB) const;
    bool RepoDBMinEntityForUpdateCheck(QString& AErrorString, TADxConnectionKW& ADB) const;
    // Every table and view of the meta model of ASchemabank.
    bool RepoDBFullEntityCheck(QString& AErrorString, TADxConnectionKW& ADB, const TSchemabankKW& ASchemabank) const;
    bool RepoDBERPTypeCheck(QString& AErrorString, TADxConnectionKW& ADB) const;
    void RepoDBSyncLanguages(QString& AInfoString, TADxConnectionKW& ADB);
    bool SourceDBConnectCheck(QString& AErrorString) const;
    // The source holds the dictionary of the setting's ERP type: its table SourceDictionaryTableByERPType (with
    // the table owner) can be read. False with a text that names the table and the ERP type, or the reason
    // the source cannot be opened; true for a type without such a table.
    bool SourceERPDictionaryCheck(QString& AErrorString) const;
    bool SourceSAPRFCExtractPathCheck(QString& AErrorString) const;
    bool SourceJDEXMLDirectoryCheck(QString& AErrorString) const;
    QStringList SourceSiebelGetRepositoryList(QString& AErrorString) const;
    // Logs on to the SAP system of the definition and checks the extraction function's version; the caller
    // owns the open connection.
    std::unique_ptr<TTalvexSAPConnectionKW> SAPSourceSAPConnectCreateAndOpen() const;
    bool SAPSourceSAPConnectCheck(QString& AErrorString) const;
    // Opens ADB on the source definition with the source login. A SQLite source is opened read-only: a file that
    // does not exist raises "The source database file '<file>' does not exist", one that cannot be opened
    // "The source database file '<file>' cannot be opened: " + SQLite's reason.
    void OpenSourceDB(TADxConnectionKW& ADB) const;
    // The server type whose kind the connection definition AConnectionDefName names, as the connection checks
    // see it (Provider=SQLite gives SQLite); SQLServerUnknown where none fits or the definition cannot be read.
    static TSQLServerTypeKW ServerTypeOfConnectionDef(const QString& AConnectionDefName);

    void WriteExtractStartInfoToRepoDB(TADxConnectionKW& ADB, const QDateTime& AExtractStartDateTime) const;
    // AFailedStep: the caption of the step a run that ended failed in, kept beside the end row until the next
    // run starts; empty for a run that ended well.
    void WriteExtractEndInfoToRepoDB(TADxConnectionKW& ADB, const QDateTime& AExtractStartDateTime,
                                     const QDateTime& AExtractEndDateTime, const QString& AFailedStep = {}) const;
    bool IsExtractRunningBasedOnInfoInRepoDB(TADxConnectionKW& ADB, QString& AStartedDateTimeStr) const;
    // True when the last extraction ended, but failed in a step: its start text and the step's caption.
    bool IsExtractFailedBasedOnInfoInRepoDB(TADxConnectionKW& ADB, QString& AStartedDateTimeStr,
                                            QString& AFailedStep) const;
    void SyncRuntimeInfoTo(TADxConnectionKW& ADBRepo, TSchemabankKW& ASkemaTalvex) const;

private:
    void CheckSection(const TIniTextKW& AIni) const;
    bool ConnectAndCheckEncoding(QString& AErrorString, bool ACreateNew) const;
    void ReadFrom(const TIniTextKW& AIni);
    void WriteTo(TIniTextKW& AIni, bool AForLog) const;
    void EnsureDataTypeMapping();

    TRepoLanguageList FRepoLanguages;
    std::unique_ptr<TTalvexDataTypeMapping> FDataTypeMapping;
    // Key -> stored value of the passwords the user's key could not decipher.
    std::map<QString, QString> FUnreadablePasswords;
};

// The current repository definition; created empty and freed by the main data module, re-read in place
// whenever a repository is opened.
extern TTalvexRepoSetting* TalvexRepoSetting;

// How a run writes a repository. An embedded SQLite repository takes the set-based ways (whole tables by a few
// statements on the file); a server repository, and a SQLite one whose run asked for it, goes row by row. The
// row way on SQLite exists so that tests can compare both ways on the same repository; nothing else asks for it.
enum class TRepoWriteWay { SetBased, RowByRow };
// The one place the way is chosen: from the repository's kind (no repository: row by row) and the run's ask.
TRepoWriteWay RepoWriteWay(const TTalvexRepoSetting* ARepo, bool ARowWayAsked);

// Passwords at rest: the file of the user's random key (created readable only by its owner on first
// use), and the two directions of the stored form.
QString TalvexRepoPasswordKeyFileName();
QString TalvexRepoPasswordEncode(const QString& APassword);
// Values of the user key and of the earlier built-in key are read; what cannot be deciphered is empty.
QString TalvexRepoPasswordDecode(const QString& AStored);
// False (and an empty password) when the value was enciphered with another key or cannot be deciphered.
bool TalvexRepoPasswordDecode(const QString& AStored, QString& APassword);
// The same with the key of a shared installation, AInstallationKeyFile, in place of the user's own (empty: the
// user's own): the key every user of the installation reads, created readable by its folder's group when a value
// is first sealed with it.
QString TalvexRepoPasswordEncode(const QString& APassword, const QString& AInstallationKeyFile);
bool TalvexRepoPasswordDecode(const QString& AStored, QString& APassword, const QString& AInstallationKeyFile);
// Whether a stored value is empty or in the current sealed form (values of the earlier forms are still read,
// and replaced when their file is written).
bool TalvexRepoPasswordIsCurrentForm(const QString& AStored);

// ---- The definition file --------------------------------------------------------------------------

class TTalvexRepoSettingMgr
{
public:
    static constexpr int IniVersion = 5;
    static const QString IniSettingsSection; // "TALVEX_REPO_INI_SETTINGS"

    TTalvexRepoSettingMgr();
    ~TTalvexRepoSettingMgr();

    const QString& IniFileName() const { return FIniFileName; }
    bool CheckRepoIniFileName(QString& AErrorString);
    // Lines of a damaged definition file are named here and skipped; the rest of the file is read.
    void ReadRepoSettings();
    const QStringList& ReadWarnings() const { return FReadWarnings; }
    int ReposCount() const { return static_cast<int>(FItems.size()); }
    TTalvexRepoSetting* RepoSettings(int AIndex) const { return FItems.at(static_cast<size_t>(AIndex)).get(); }
    int FindRepoSettingIndexByIniFileSectionName(const QString& AName) const;
    QString FindRepoSettingIniFileSectByRepoName(const QString& AName) const;
    std::unique_ptr<TTalvexRepoSetting> CreateRepoSettingByIniFileSectionName(const QString& AName) const;
    void SaveAsNewRepoSetting(TTalvexRepoSetting& ARepoSetting);
    void CopyRepoSettingByIniFileSectionName(const QString& AFileSectionNameCopyFrom, const QString& ARepoNameCopyTo,
                                             QString& ARepoIniFileSectionNameCopyTo);
    void DeleteRepoSettingByIniFileSectionName(const QString& AName);
    QString FindNextFreeIniFileSectionName() const;

private:
    QString FIniFileName;
    std::vector<std::unique_ptr<TTalvexRepoSetting>> FItems;
    QStringList FReadWarnings;
};
