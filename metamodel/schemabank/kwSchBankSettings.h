#pragma once
// What the framework knows of projects outside any meta file: one project definition file per project
// ("<name>.mpr", INI format) in a shared folder, an optional lock file beside it ("<name>.lck"), the
// list of all definitions in that folder, and the framework's per-user settings (user name and folders,
// naming of generated source).
//
// The running program needs none of this: only design tools and the design-time fallback of the
// schema bank read project definitions. This unit reads and removes lock files; it never creates one.
#include "metaobjects/kwMetObjMeta.h"
#include "objects/kwStdObj.h"
#include "utils/kwDateTime.h"

#include <QString>

// The framework's settings key under the current user.
QString S_SchemabankRegistryKey();

// APath with "\" turned into "/" and a trailing "/"; empty stays empty.
QString S_FolderWithDelimiter(const QString& APath);

// AFolder (ending in "/") + AName, or, when no entry of exactly that name exists, the entry whose name
// differs from it only in case; empty when neither exists. ADirectory selects folders instead of files.
QString S_ExistingEntryCaseBlind(const QString& AFolder, const QString& AName, bool ADirectory);

// The folder of the project definitions ("ProjectDefPath" of the framework key) with a trailing "/";
// raises when the value is not set.
QString GetProjectDefPath();

class TSchemabankProjectDefKW : public TMetaProjectDefKW
{
public:
    using TMetaProjectDefKW::TMetaProjectDefKW;

    // Each setter marks the definition modified only when the text changes.
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& AValue);
    const QString& ProjectGroup() const { return FProjectGroup; }
    void SetProjectGroup(const QString& AValue);
    // The project's root folder.
    const QString& ProjectPath() const { return FProjectPath; }
    void SetProjectPath(const QString& AValue);
    const QString& SchemabankDropClass() const { return FSchemabankDropClass; }
    void SetSchemabankDropClass(const QString& AValue);

    QString ProjectDefFile() const;
    bool ProjectDefFileExists() const;
    // A missing file reads as all defaults.
    void ReadProjectDefFile();
    void WriteProjectDefFile();
    // Refused, with name and files unchanged, when a definition of the new name exists.
    void RenameProjectDefName(const QString& ANewProjectDefName);
    void DeleteProjectDef();

    bool IsLocked() const;
    // The first line of the lock file, trimmed; empty when not locked.
    QString LockUser() const;
    // The lock file's time; -1 when not locked.
    TDateTime LockDate() const;
    void RemoveLock();

    static QString BooleanToIniString(bool AValue);
    static bool IniStringToBoolean(const QString& AText);

    QString ProjectMetaFuncPath() const;
    // The project's meta file as the design tools keep it: <ProjectPath>/Meta/<name>.mta.
    QString GetMetaStreamFileName_ForDesign() const;

private:
    QString LockFile() const;
    void Store(QString& AField, const QString& AValue);

    QString FDescription;
    QString FProjectGroup;
    QString FProjectPath;
    QString FSchemabankDropClass = QStringLiteral("KW");
};

// The project definitions of the folder, ordered by group and then name.
class TSchemabankProjectDefListKW
{
public:
    TSchemabankProjectDefListKW() = default;
    TSchemabankProjectDefListKW(const TSchemabankProjectDefListKW&) = delete;
    TSchemabankProjectDefListKW& operator=(const TSchemabankProjectDefListKW&) = delete;

    // Replaces the list by one definition per "*.mpr" file of the folder (matched without regard to
    // case), reading each file when asked to.
    void InitProjectDefs(bool AReadProjectDefFiles);
    // The list takes ownership.
    void AddProjectDef(std::unique_ptr<TSchemabankProjectDefKW> AProjectDef);
    // Hands the definition back to the caller.
    std::unique_ptr<TSchemabankProjectDefKW> RemoveProjectDef(TSchemabankProjectDefKW* AProjectDef);

    int ProjectDefsCount() const { return FxProjectList.Count(); }
    TSchemabankProjectDefKW* ProjectDefs(int AIndex) const { return FxProjectList.Items(AIndex); }

private:
    void Sort();

    TObjectListKW<TSchemabankProjectDefKW> FxProjectList;
};

// The user name and folders of the framework key.
class TSchemabankInitKW
{
public:
    QString SchemabankUser;
    QString ProjectDefPath;
    QString HelpPath;

    void ReadRegister();
    void WriteRegister() const;
};

// How generated source is named; read from the framework key at construction.
class TSchemabankCodeGenCfgKW
{
public:
    TSchemabankCodeGenCfgKW() { ReadRegister(); }

    QString CodeGenSubDir;
    QString ConstPrefixDomain;
    QString ConstPrefixEntity;
    QString ConstPrefixAttribute;
    QString ClassPrefixDomain;
    QString ClassPrefixEntity;
    QString ClassEntityBaseName;
    QString ClassEntityListBaseName;
    QString ClassEntityListSuffix;
    QString ClassAttrObjSuffix;
    QString ClassAttributeBaseName;

    // The built-in names, whatever the settings hold (what a build-time generator must use).
    void SetDefaults();
    void ReadRegister();
    void WriteRegister() const;
};
