/*
 * Stores project definitions as ini-style text files in one folder and keeps the framework's own
 * settings in the current user's registry key. The registry supplies the folder path, and it is
 * read again on each access to a definition or lock file, so even an existence test reports an
 * error when it is missing. A definition's name decides its file names, which are matched without
 * regard to letter case. The setters here mark a definition as modified, and a successful read or
 * write of its file clears that mark. The project list is filled by scanning the folder and is
 * sorted by group and name after filling and after adding.
 */
#include "schemabank/kwSchBankSettings.h"

#include "metaobjects/kwMetObjTypes.h"
#include "settings/Registry.h"
#include "utils/kwError.h"
#include "utils/kwIniText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// A project's definition and lock files differ only in extension: the project "Sales" has
// "Sales.mpr" and "Sales.lck".
const QString ProjectDefExt = QStringLiteral(".mpr");
const QString LockExt = QStringLiteral(".lck");
const QString SectionInit = QStringLiteral("Init");
const QString SectionDesign = QStringLiteral("DesignInfo");
const QString SectionCodeGen = QStringLiteral("SchemabankCodeGen");

TRegistryIniFile FrameworkKey(bool AReadOnly) { return {TRegRootKey::CurrentUser, S_SchemabankRegistryKey(), AReadOnly}; }

// An ordinal stored in the file; a value outside the enumeration reads as the default.
template <class E>
E ReadOrdinal(const TIniTextKW& AIni, const QString& AIdent, E ADefault, E ALast)
{
    // Missing or non-numeric text makes toInt fail, and "-1" or a number above ALast fails the
    // range test; both give ADefault. The test needs ALast to be the enumerator with the highest
    // ordinal, without gaps below it.
    bool ok = false;
    const int v = AIni.Value(SectionDesign, AIdent).trimmed().toInt(&ok);
    return ok && v >= 0 && v <= static_cast<int>(ALast) ? static_cast<E>(v) : ADefault;
}

QString ReadInit(const TIniTextKW& AIni, const QString& AIdent, const QString& ADefault = {})
{
    return AIni.Value(SectionInit, AIdent, ADefault);
}

} // namespace

QString S_SchemabankRegistryKey() { return QStringLiteral("Software\\Quillory\\Schemabank\\14.0"); }

QString S_FolderWithDelimiter(const QString& APath)
{
    // An empty path stays empty, because adding the delimiter would turn it into the root folder
    // "/".
    if (APath.isEmpty())
        return {};
    QString p = APath;
    // Separators are unified first, so that a path ending in a backslash does not get a second
    // delimiter: "C:\Defs" and "C:\Defs\" both become "C:/Defs/".
    p.replace(u'\\', u'/');
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

// Gives the path of a file or directory in AFolder, or an empty string when there is none or the
// folder does not exist. AFolder must already end with a delimiter, since the name is simply
// appended to it. An entry of the wrong kind does not count, so a directory called "Sales.mpr" is
// not found as a file.
QString S_ExistingEntryCaseBlind(const QString& AFolder, const QString& AName, bool ADirectory)
{
    if (AFolder.isEmpty() || !QFileInfo(AFolder).isDir())
        return {};
    // The exact spelling goes first: it avoids listing the folder and wins where the file system
    // holds several names that differ only in case. Among inexact matches the first one listed is
    // taken.
    const QFileInfo exact(AFolder + AName);
    if (ADirectory ? exact.isDir() : exact.isFile())
        return exact.filePath();
    for (const QString& entry : QDir(AFolder).entryList((ADirectory ? QDir::Dirs : QDir::Files) | QDir::Hidden))
        if (entry.compare(AName, Qt::CaseInsensitive) == 0)
            return AFolder + entry;
    return {};
}

namespace {

// The file of a project in the definitions folder as it exists, else under its own name (to be written).
QString ProjectFile(const QString& AName)
{
    const QString folder = GetProjectDefPath();
    // Using the spelling found on disk makes a write go to the existing file. On a case-sensitive
    // file system, writing "Sales.mpr" beside an existing "SALES.MPR" would otherwise leave two
    // definitions of one project.
    const QString found = S_ExistingEntryCaseBlind(folder, AName, false);
    return found.isEmpty() ? folder + AName : found;
}

} // namespace

QString GetProjectDefPath()
{
    const QString path = FrameworkKey(true).ReadString({}, QStringLiteral("ProjectDefPath"), {});
    if (path.isEmpty())
        SchemabankError(QStringLiteral("Path for the project definitions is not defined!\r\nMissing registry key: '")
                        + S_SchemabankRegistryKey() + QStringLiteral("'\r\n")
                        + QStringLiteral("Please start Modelsmith to initialize the path."));
    return S_FolderWithDelimiter(path);
}

// ---- TSchemabankProjectDefKW ----

void TSchemabankProjectDefKW::Store(QString& AField, const QString& AValue)
{
    // Storing an equal value leaves the modified mark as it was, so assigning unchanged values
    // does not make a definition look edited.
    if (AField == AValue)
        return;
    AField = AValue;
    SetModified(true);
}

void TSchemabankProjectDefKW::SetDescription(const QString& AValue) { Store(FDescription, AValue); }
void TSchemabankProjectDefKW::SetProjectGroup(const QString& AValue) { Store(FProjectGroup, AValue); }
void TSchemabankProjectDefKW::SetProjectPath(const QString& AValue) { Store(FProjectPath, AValue); }
void TSchemabankProjectDefKW::SetSchemabankDropClass(const QString& AValue) { Store(FSchemabankDropClass, AValue); }

QString TSchemabankProjectDefKW::ProjectDefFile() const { return ProjectFile(ProjectDefName() + ProjectDefExt); }

bool TSchemabankProjectDefKW::ProjectDefFileExists() const { return QFileInfo(ProjectDefFile()).isFile(); }

QString TSchemabankProjectDefKW::LockFile() const { return ProjectFile(ProjectDefName() + LockExt); }

void TSchemabankProjectDefKW::ReadProjectDefFile()
{
    const TIniTextKW ini(ProjectDefFile());
    SetDescription(ReadInit(ini, QStringLiteral("ProjectDescr")));
    SetProjectGroup(ReadInit(ini, QStringLiteral("ProjectGroup")));
    SetProjectPath(ReadInit(ini, QStringLiteral("ProjectPath")));
    SetErwinDataModel(ReadInit(ini, QStringLiteral("DataModel")));
    SetDefaultConnectionDefName(ReadInit(ini, QStringLiteral("ConnectionDefName")));
    // The fallback "KW" belongs to reading only; the other texts of this section fall back to an
    // empty string.
    SetSchemabankDropClass(ReadInit(ini, QStringLiteral("SchemabankDropClass"), QStringLiteral("KW")));
    using CS = TSQLServerCaseSensitivityKW;
    TSQLServerDefReadWriteKW& def = SQLServerDefForDesign();
    def.SetSQLServerType(ReadOrdinal(ini, QStringLiteral("SQLServerType"), TSQLServerTypeKW::SQLServerOracle,
                                     TSQLServerTypeKW::SQLServerUnknown));
    def.SetTableOwner(ini.Value(SectionDesign, QStringLiteral("SQLServerTableOwner")));
    def.SetMetaDataCaseSens(ReadOrdinal(ini, QStringLiteral("SQLServerMetaDataCaseSens"), CS::SQLServerCaseSens_Upper,
                                        CS::SQLServerCaseSens_Mixed));
    def.SetSeekCaseSens(ReadOrdinal(ini, QStringLiteral("SQLServerSeekCaseSens"), CS::SQLServerCaseSens_Sensitive,
                                    CS::SQLServerCaseSens_Mixed));
    // This has to come last, because the setters above raise the modified mark whenever a loaded
    // value differs from the one held before.
    SetModified(false);
}

void TSchemabankProjectDefKW::WriteProjectDefFile()
{
    TIniTextKW ini(ProjectDefFile());
    ini.SetValue(SectionInit, QStringLiteral("ProjectDescr"), FDescription);
    ini.SetValue(SectionInit, QStringLiteral("ProjectGroup"), FProjectGroup);
    ini.SetValue(SectionInit, QStringLiteral("ProjectPath"), FProjectPath);
    ini.SetValue(SectionInit, QStringLiteral("DataModel"), ErwinDataModel());
    ini.SetValue(SectionInit, QStringLiteral("ConnectionDefName"), DefaultConnectionDefName());
    ini.SetValue(SectionInit, QStringLiteral("SchemabankDropClass"), FSchemabankDropClass);
    const TSQLServerDefKW& def = SQLServerDefForDesign();
    // Enumerations are stored as their ordinals, the form ReadOrdinal expects. Reordering or
    // inserting enumerators would change the meaning of files already written.
    const auto ordinal = [](auto AValue) { return QString::number(static_cast<int>(AValue)); };
    ini.SetValue(SectionDesign, QStringLiteral("SQLServerType"), ordinal(def.SQLServerType()));
    ini.SetValue(SectionDesign, QStringLiteral("SQLServerTableOwner"), def.TableOwner());
    ini.SetValue(SectionDesign, QStringLiteral("SQLServerMetaDataCaseSens"), ordinal(def.MetaDataCaseSens()));
    ini.SetValue(SectionDesign, QStringLiteral("SQLServerSeekCaseSens"), ordinal(def.SeekCaseSens()));
    try {
        ini.Save();
    } catch (const Exception&) {
        SchemabankError(QStringLiteral("cannot write the project definition file ") + ProjectDefFile());
    }
    // Reached only after a successful save, so a definition that could not be written keeps its
    // modified mark.
    SetModified(false);
}

void TSchemabankProjectDefKW::RenameProjectDefName(const QString& ANewProjectDefName)
{
    // The old path must be taken before the name changes, since ProjectDefFile builds it from the
    // current name.
    const QString oldFile = ProjectDefFile();
    const QString oldName = ProjectDefName();
    SetProjectDefName(ANewProjectDefName);
    // With the new name already set, this tests for the target file. The old name is put back
    // before the error is raised, so a refused rename leaves the object as it was. As the lookup
    // ignores case, "sales" is refused while "Sales.mpr" exists.
    if (ProjectDefFileExists()) {
        SetProjectDefName(oldName);
        SchemabankError(
            QStringLiteral("Rename action failed because a project definition with the same name already exists!"));
    }
    // The new file is built from the values in memory, so the definition should have been read
    // beforehand. The old file goes only after this write succeeds; the reverse order could lose
    // both.
    WriteProjectDefFile();
    QFile::remove(oldFile);
}

// Removes only the file on disk. The object stays in any list that holds it, and a later
// WriteProjectDefFile creates the file again.
void TSchemabankProjectDefKW::DeleteProjectDef() { QFile::remove(ProjectDefFile()); }

// The mere existence of the lock file is the lock; its content matters only to LockUser and its
// modification time only to LockDate.
bool TSchemabankProjectDefKW::IsLocked() const { return QFileInfo(LockFile()).isFile(); }

QString TSchemabankProjectDefKW::LockUser() const
{
    QFile f(LockFile());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QTextStream in(&f);
    return in.readLine().trimmed();
}

TDateTime TSchemabankProjectDefKW::LockDate() const
{
    const QFileInfo fi(LockFile());
    // The value -1 stands for no lock file, so callers must test for it before treating the result
    // as a date.
    return fi.isFile() ? S_QDateTimeToDateTime(fi.lastModified()) : -1;
}

void TSchemabankProjectDefKW::RemoveLock() { QFile::remove(LockFile()); }

QString TSchemabankProjectDefKW::BooleanToIniString(bool AValue)
{
    return AValue ? QStringLiteral("Yes") : QStringLiteral("No");
}

bool TSchemabankProjectDefKW::IniStringToBoolean(const QString& AText) { return SameMetaNames(AText, QStringLiteral("Yes")); }

QString TSchemabankProjectDefKW::ProjectMetaFuncPath() const
{
    return S_FolderWithDelimiter(FProjectPath) + QStringLiteral("MetaFunc");
}

QString TSchemabankProjectDefKW::GetMetaStreamFileName_ForDesign() const
{
    // For the path "D:\Work\Crm" and the name "Crm" this gives "D:/Work/Crm/Meta/Crm.mta". With an
    // empty project path the result is relative, starting at "Meta/".
    return S_FolderWithDelimiter(FProjectPath) + QStringLiteral("Meta/") + ProjectDefName() + QStringLiteral(".mta");
}

// ---- TSchemabankProjectDefListKW ----

void TSchemabankProjectDefListKW::Sort()
{
    FxProjectList.SortList([](const TSchemabankProjectDefKW* a, const TSchemabankProjectDefKW* b) {
        // Group and name are compared as one joined text: group "Sales" with name "Crm" sorts as
        // "SalesxxCrm", and a project without group as "xxCrm". Changing a group through its
        // setter does not sort the list again.
        return CompareMetaNames(a->ProjectGroup() + QStringLiteral("xx") + a->ProjectDefName(),
                                b->ProjectGroup() + QStringLiteral("xx") + b->ProjectDefName());
    });
}

void TSchemabankProjectDefListKW::InitProjectDefs(bool AReadProjectDefFiles)
{
    // The old entries go before the path is looked up, so the list is left empty when the path is
    // missing. Pointers to earlier entries must not be used after this call.
    FxProjectList.Clear(true);
    const QDir dir(GetProjectDefPath());
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString name = fi.fileName();
        if (!name.endsWith(ProjectDefExt, Qt::CaseInsensitive))
            continue;
        // Chopping the four characters of the extension turns "Sales.MPR" into "Sales". Reading
        // still finds that file, because ProjectFile matches the extension without regard to case.
        auto def = std::make_unique<TSchemabankProjectDefKW>(name.chopped(ProjectDefExt.size()));
        if (AReadProjectDefFiles)
            def->ReadProjectDefFile();
        FxProjectList.Add(std::move(def));
    }
    Sort();
}

void TSchemabankProjectDefListKW::AddProjectDef(std::unique_ptr<TSchemabankProjectDefKW> AProjectDef)
{
    FxProjectList.Add(std::move(AProjectDef));
    Sort();
}

std::unique_ptr<TSchemabankProjectDefKW> TSchemabankProjectDefListKW::RemoveProjectDef(
    TSchemabankProjectDefKW* AProjectDef)
{
    // Ownership passes from the list to the caller, so dropping the result destroys the
    // definition. Its file is not touched.
    return std::unique_ptr<TSchemabankProjectDefKW>(FxProjectList.Extract(AProjectDef));
}

// ---- registry settings ----

void TSchemabankInitKW::ReadRegister()
{
    const TRegistryIniFile reg = FrameworkKey(true);
    SchemabankUser = reg.ReadString({}, QStringLiteral("UserName"), {});
    // Taken as stored, without the delimiter and the error for a missing path that
    // GetProjectDefPath adds, so the settings can be read before a path has been set.
    ProjectDefPath = reg.ReadString({}, QStringLiteral("ProjectDefPath"), {});
    HelpPath = reg.ReadString({}, QStringLiteral("HelpPath"), {});
}

void TSchemabankInitKW::WriteRegister() const
{
    TRegistryIniFile reg = FrameworkKey(false);
    reg.WriteString({}, QStringLiteral("UserName"), SchemabankUser);
    reg.WriteString({}, QStringLiteral("ProjectDefPath"), ProjectDefPath);
    reg.WriteString({}, QStringLiteral("HelpPath"), HelpPath);
}

namespace {

struct CodeGenItem
{
    QString TSchemabankCodeGenCfgKW::*field;
    const char* key;
    const char* def;
};

// SetDefaults, ReadRegister and WriteRegister all loop over this table, so a new setting needs
// just its field and one row here. Changing a key orphans values users have stored under the old
// one.
constexpr CodeGenItem CodeGenItems[] = {
    {&TSchemabankCodeGenCfgKW::CodeGenSubDir, "CodeGenSubDir", "METAFUNC"},
    {&TSchemabankCodeGenCfgKW::ConstPrefixDomain, "ConstPrefixDomain", "C_dom_"},
    {&TSchemabankCodeGenCfgKW::ConstPrefixEntity, "ConstPrefixEntity", "C_ent_"},
    {&TSchemabankCodeGenCfgKW::ConstPrefixAttribute, "ConstPrefixAttribute", "C_att_"},
    {&TSchemabankCodeGenCfgKW::ClassPrefixDomain, "ClassPrefixDomain", "TDom_"},
    {&TSchemabankCodeGenCfgKW::ClassPrefixEntity, "ClassPrefixEntity", "T"},
    {&TSchemabankCodeGenCfgKW::ClassEntityBaseName, "ClassEntityBaseName", "TEntityObjKW"},
    {&TSchemabankCodeGenCfgKW::ClassEntityListBaseName, "ClassEntityListBaseName", "TEntityObjListKW"},
    {&TSchemabankCodeGenCfgKW::ClassEntityListSuffix, "ClassEntityListSuffix", "List"},
    {&TSchemabankCodeGenCfgKW::ClassAttrObjSuffix, "ClassAttrObjSuffix", "_Obj"},
    {&TSchemabankCodeGenCfgKW::ClassAttributeBaseName, "ClassAttributeBaseName", "TAttributeLinkObjKW"},
};

} // namespace

// Changes only the values in memory; the registry keeps its own until WriteRegister is called.
void TSchemabankCodeGenCfgKW::SetDefaults()
{
    for (const CodeGenItem& item : CodeGenItems)
        this->*item.field = QString::fromLatin1(item.def);
}

void TSchemabankCodeGenCfgKW::ReadRegister()
{
    const TRegistryIniFile reg = FrameworkKey(true);
    // Each missing value falls back to its own default, so a partly filled section still gives a
    // complete configuration.
    for (const CodeGenItem& item : CodeGenItems)
        this->*item.field =
            reg.ReadString(SectionCodeGen, QString::fromLatin1(item.key), QString::fromLatin1(item.def));
}

void TSchemabankCodeGenCfgKW::WriteRegister() const
{
    TRegistryIniFile reg = FrameworkKey(false);
    for (const CodeGenItem& item : CodeGenItems)
        reg.WriteString(SectionCodeGen, QString::fromLatin1(item.key), this->*item.field);
}
