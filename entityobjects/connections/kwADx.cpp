/*
 * Ties named connections and queries to the DAC layer: connection strings come from UDL files or
 * from a string given directly, and query results are served as in-memory rows. Connections
 * register themselves in one process-wide pool, which also finds the UDL folder, and a query looks
 * its connection up there by name when it first needs it. Opening a connection imports its
 * definition again, lets the hooks change it, opens the DAC connection and then takes over its
 * identifier case rules. A query describes its columns first (InitFieldDefs) and then loads rows
 * (OpenRows), from a server cursor or from a row set handed to it. Changes of a live query become
 * single-row statements, sent at once or collected until ApplyUpdates.
 */
#include "connections/kwADx.h"

#include "application/kwApplUtils.h"
#include "utils/kwError.h"

#include "dac/DacTrace.h"
#include "dac/DacTransaction.h"
#include "settings/Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QRegularExpression>

#include <algorithm>
#include <exception>

namespace {

// For message texts only: quotes inside the value are not doubled, so the result is no SQL
// literal.
QString Quoted(const QString& s) { return u'\'' + s + u'\''; }

// Marks a search that found nothing. It has to differ from the empty string, because an empty
// FCurrentUDLPath means that the search has not run yet.
const QString NoUDLDir = QStringLiteral("$no udl dir found$");

// The suffix is compared without regard to case, so "X.UDL" counts on a case-sensitive file system
// too. A folder that does not exist has an empty listing and answers false.
bool HoldsUDLFiles(const QString& ADir)
{
    const QFileInfoList files = QDir(ADir).entryInfoList(QDir::Files | QDir::Hidden);
    return std::any_of(files.cbegin(), files.cend(),
                       [](const QFileInfo& f) { return f.suffix().compare(u"udl", Qt::CaseInsensitive) == 0; });
}

QString& TraceFileName()
{
    static QString name;
    return name;
}

// Holds the replaceable dialog for editing a connection string; the default asks for it as plain
// text. nullopt means cancelled, which is different from an accepted empty string.
TADxDataLinksDialogKW& DataLinksDialog()
{
    static TADxDataLinksDialogKW dialog = [](const QString& AInitial) -> std::optional<QString> {
        bool ok = false;
        const QString s = QInputDialog::getMultiLineText(nullptr, QStringLiteral("Data Link Properties"),
                                                         QStringLiteral("Connection string:"), AInitial, &ok);
        return ok ? std::optional<QString>(s) : std::nullopt;
    };
    return dialog;
}

// The replaceable one-line prompt. The default writes AValue only on OK, so a cancelled prompt
// leaves the caller's value as it was.
TADxInputQueryKW& InputQuery()
{
    static TADxInputQueryKW query = [](const QString& ACaption, const QString& APrompt, QString& AValue) {
        bool ok = false;
        const QString s = QInputDialog::getText(nullptr, ACaption, APrompt, QLineEdit::Normal, AValue, &ok);
        if (ok)
            AValue = s;
        return ok;
    };
    return query;
}

// Number types of the server that come back as BCD: small whole numbers as integers, the rest as double.
void AddOraNumberRules(DacDataTypeMap& AMap)
{
    for (DacDataType source : {DacDataType::dtBCD, DacDataType::dtFmtBCD}) {
        // Rules already present for this type are dropped first, so the four added below are the
        // ones that apply.
        AMap.RemoveSourceType(source);
        // The bounds follow what the integer types can hold: 4 digits reach 9,999 (Int16 ends at
        // 32,767), 9 digits reach 999,999,999 (Int32 ends at 2,147,483,647), and 18 digits still
        // fit Int64.
        AMap.Add({source, 1, 4, 0, 0, DacDataType::dtInt16});
        AMap.Add({source, 5, 9, 0, 0, DacDataType::dtInt32});
        AMap.Add({source, 10, 18, 0, 0, DacDataType::dtInt64});
        // Takes what the integer rules leave, such as numbers with decimals. A double keeps about
        // 15 significant digits, so longer numbers are rounded.
        AMap.Add({source, -1, -1, -1, -1, DacDataType::dtDouble});
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TADxConnectionKW

TADxConnectionKW::TADxConnectionKW(const QString& AComponentName) : FComponentName(AComponentName)
{
    // The pool does not own its connections; this entry lasts until the destructor takes it out
    // again.
    ADxConnectionPool().Register(this);
}

TADxConnectionKW::~TADxConnectionKW()
{
    // Without this, later lookups and name checks in the pool would touch a destroyed connection.
    ADxConnectionPool().Unregister(this);
}

// The override decides which UDL file is read, while FConnectionName stays the name under which
// the pool finds the connection.
QString TADxConnectionKW::EffectiveConnectionDefName() const
{
    return FConnectionDefNameOverride.isEmpty() ? FConnectionName : FConnectionDefNameOverride;
}

// Guards the setters and the import: FDef takes effect at Open, so changing it under an open
// connection would make it disagree with the live session.
void TADxConnectionKW::CheckDisconnected() const
{
    if (Connected())
        SchemabankError(ClassName() + QStringLiteral(" with name ") + Quoted(FComponentName)
                        + QStringLiteral(" has to be disconnected for this action"));
}

void TADxConnectionKW::CheckConnected() const
{
    if (!Connected())
        SchemabankError(ClassName() + QStringLiteral(" with name ") + Quoted(FComponentName)
                        + QStringLiteral(" has to be connected for this action"));
}

// Names are kept in upper case, so the comparisons between connections below can be exact. Setting
// the present name again returns before the check for an open connection and is therefore allowed
// at any time.
void TADxConnectionKW::SetConnectionName(const QString& AValue)
{
    const QString name = AValue.toUpper();
    if (name == FConnectionName)
        return;
    CheckDisconnected();
    // An empty name may occur several times; only real names have to be unique, and only while the
    // check is switched on.
    if (FConnectionNameCheck && !name.isEmpty()) {
        for (const TADxConnectionKW* c : ADxConnectionPool().Connections())
            if (c != this && c->FConnectionName == name)
                SchemabankError(QStringLiteral("The connection name ") + Quoted(name) + QStringLiteral(" is already in use"));
    }
    FConnectionName = name;
    // An override equal to the new name has no effect of its own, so it is dropped and the
    // definition follows the name from now on.
    if (FConnectionDefNameOverride == name)
        FConnectionDefNameOverride.clear();
    // A quiet import: a missing file is no error while names are being assigned. Open imports
    // again and raises then.
    if (FDirectADOConnectionString.isEmpty())
        ImportFromFile(false);
}

// An empty value removes the override, and the definition name falls back to FConnectionName.
void TADxConnectionKW::SetConnectionDefNameOverride(const QString& AValue)
{
    const QString name = AValue.toUpper();
    if (name == FConnectionDefNameOverride)
        return;
    CheckDisconnected();
    FConnectionDefNameOverride = name;
    if (FDirectADOConnectionString.isEmpty())
        ImportFromFile(false);
}

// Only stores the string. Open parses it and prefers it to a UDL file, so a malformed string is
// reported there and not here.
void TADxConnectionKW::SetDirectADOConnectionString(const QString& AValue)
{
    CheckDisconnected();
    FDirectADOConnectionString = AValue;
}

// Switching the check on first tests this connection's present name against the others; a
// duplicate raises and leaves the check off.
void TADxConnectionKW::SetConnectionNameCheck(bool AValue)
{
    if (AValue == FConnectionNameCheck)
        return;
    if (AValue && !FConnectionName.isEmpty()) {
        for (const TADxConnectionKW* c : ADxConnectionPool().Connections())
            if (c != this && c->FConnectionName == FConnectionName)
                SchemabankError(ClassName() + QStringLiteral(" with Name: ") + Quoted(FComponentName)
                                + QStringLiteral(" / ConnectionName: ") + Quoted(FConnectionName)
                                + QStringLiteral(" / SetConnectionNameCheck: the connection name doubled!"));
    }
    FConnectionNameCheck = AValue;
}

// Works on a local definition and assigns FDef last, so a parse error or a raising hook leaves the
// earlier definition in place. The options hook runs before the settings hook, which therefore
// sees connection string changes made by the first.
void TADxConnectionKW::ImportString(const QString& AString)
{
    DacConnectionDef def = DacConnectionDef::FromConnectionString(EffectiveConnectionDefName(), AString);
    // Depends on whether a trace runs at this moment, so the trace has to be started before the
    // import.
    def.MonitorFlatFile = DacTrace() != nullptr;
    if (def.DriverID == u"Ora")
        AddOraNumberRules(def.MapRules);
    if (OnBeforeWriteDBMSOptions)
        OnBeforeWriteDBMSOptions(def.DriverID, def);
    if (OnBeforeWriteDBMSSettings) {
        QStringList settings;
        for (const DacConnectionItem& it : DacParseConnectionString(def.ConnectionString))
            settings << it.first + u'=' + it.second;
        // Kept for comparison: if the hook changed nothing, the definition is not rebuilt.
        const QStringList before = settings;
        OnBeforeWriteDBMSSettings(settings, 0);
        if (settings != before) {
            QList<DacConnectionItem> items;
            // Splits at the first equals sign only, so a value may contain more of them:
            // "Options=a=b" gives "Options" and "a=b".
            for (const QString& s : settings)
                items.append({s.section(u'=', 0, 0), s.section(u'=', 1)});
            DacConnectionDef changed =
                DacConnectionDef::FromConnectionString(def.Name, DacBuildConnectionString(items));
            // The definition rebuilt from the string lacks what was set outside it, so the trace
            // flag and the type rules are carried over. Another member set that way above would
            // have to be copied here too.
            changed.MonitorFlatFile = def.MonitorFlatFile;
            changed.MapRules = def.MapRules;
            def = changed;
        }
    }
    FDef = def;
}

// Reads the UDL file of the effective definition name into FDef. With ARaiseError false a missing
// or unreadable file is passed over: FDef stays as it was and FConnectionDefName becomes empty.
void TADxConnectionKW::ImportFromFile(bool ARaiseError)
{
    CheckDisconnected();
    if (FConnectionName.isEmpty() && ARaiseError)
        SchemabankError(ClassName() + QStringLiteral(" with name ") + Quoted(FComponentName)
                        + QStringLiteral(": ConnectionName is not allowed to be empty"));
    // The file is read at every import, so an edited definition of the same name takes effect.
    const QString eff = EffectiveConnectionDefName();
    TADxConnectionPoolKW& pool = ADxConnectionPool();
    QString file = eff.isEmpty() ? QString() : pool.GetFullUDLFileNameByConnectionDefName(eff);
    if (file.isEmpty() && ARaiseError)
        SchemabankError(ClassName() + QStringLiteral(" with component name ")
                        + Quoted(FComponentName.isEmpty() ? QStringLiteral("<empty>") : FComponentName)
                        + QStringLiteral(" cannot be matched to a valid UDL\r\nsearching for: ") + Quoted(eff)
                        + QStringLiteral("\r\ncurrent UDL path: ") + Quoted(pool.CurrentUDLPath())
                        + QStringLiteral("\r\nmissing UDL file name: ") + Quoted(pool.UDLFileFor(eff))
                        + QStringLiteral("\r\n(ConnectionName: ") + Quoted(FConnectionName)
                        + QStringLiteral(" and ConnectionDefNameOverride: ") + Quoted(FConnectionDefNameOverride)
                        + u')');
    if (!file.isEmpty()) {
        try {
            ImportString(DacReadUdlFile(file));
        } catch (const std::exception& e) {
            if (ARaiseError)
                SchemabankError(QStringLiteral("Error in UDL-Import for ConnectionName: ") + Quoted(FConnectionName)
                                + QStringLiteral(" / UDL-File: ") + Quoted(file) + QStringLiteral(" / Exception: ")
                                + QString::fromUtf8(e.what()));
            // Clearing the name marks the failed import for the assignment at the end.
            file.clear();
        }
    }
    // Names a definition only if its file was really imported, so an empty value tells that no UDL
    // stands behind the connection.
    FConnectionDefName = file.isEmpty() ? QString() : eff;
}

// Does nothing on an open connection. Otherwise the definition is always imported anew, from the
// direct string if there is one and else from the UDL file.
void TADxConnectionKW::Open()
{
    if (Connected())
        return;
    if (FDirectADOConnectionString.isEmpty()) {
        ImportFromFile(true);
    } else {
        // A direct string needs no file, but the name is still required, since queries find their
        // connection by it.
        if (FConnectionName.isEmpty())
            SchemabankError(ClassName() + QStringLiteral(" with name ") + Quoted(FComponentName)
                            + QStringLiteral(": ConnectionName is not allowed to be empty"));
        try {
            ImportString(FDirectADOConnectionString);
        } catch (const std::exception& e) {
            // The string is shown without its password.
            SchemabankError(QStringLiteral("Error in UDL-String for ConnectionName: ") + Quoted(FConnectionName)
                            + QStringLiteral(" / UDL-String: ") + Quoted(DacStripPassword(FDirectADOConnectionString))
                            + QStringLiteral(" / Exception: ") + QString::fromUtf8(e.what()));
        }
        FConnectionDefName = EffectiveConnectionDefName();
    }
    // Has to follow the import, which replaces FDef as a whole.
    FDef.ReadOnly = FReadOnly;
    FDac.Open(FDef);
    ReadCaseRules();
}

// Needs the live connection, because the driver is asked how it treats identifiers. Metadata names
// follow the rule for unquoted identifiers, with upper case for anything that is neither sensitive
// nor lower.
void TADxConnectionKW::ReadCaseRules()
{
    CheckConnected();
    using CS = TSQLServerCaseSensitivityKW;
    CS meta = CS::SQLServerCaseSens_Upper;
    switch (FDac.UnquotedIdentifierCase()) {
    case DacIdentifierCase::icSensitive: meta = CS::SQLServerCaseSens_Sensitive; break;
    case DacIdentifierCase::icLower: meta = CS::SQLServerCaseSens_Lower; break;
    default: break;
    }
    FSQLServerDef.SetMetaDataCaseSens(meta);
    // Seeking is case-sensitive when quoted identifiers are, and otherwise follows the metadata
    // rule. A server that folds unquoted names to upper case but keeps quoted ones thus gets Upper
    // for metadata and Sensitive for seeking.
    FSQLServerDef.SetSeekCaseSens(FDac.QuotedIdentifierCase() == DacIdentifierCase::icSensitive
                                      ? CS::SQLServerCaseSens_Sensitive
                                      : meta);
}

void TADxConnectionKW::Close() { FDac.Close(); }

// FDef keeps its values after a close, so the state is tested first; a closed connection answers
// "?".
QString TADxConnectionKW::CurrentUserName() const { return Connected() ? FDef.UserName : QStringLiteral("?"); }

QString TADxConnectionKW::CurrentDataBaseName() const { return Connected() ? FDef.Database : QStringLiteral("?"); }

void TADxConnectionKW::SchemaTableNameList(QStringList& ATableNameList) const
{
    ATableNameList.clear();
    // Cuts the part up to the first dot: "OWN.ITEMS" becomes "ITEMS", and a name without a dot
    // stays whole.
    for (const QString& n : FDac.ObjectNames(DacObjectKind::okTable))
        ATableNameList << (n.contains(u'.') ? n.mid(n.indexOf(u'.') + 1) : n);
}

void TADxConnectionKW::SchemaViewNameList(QStringList& AViewNameList) const
{
    AViewNameList.clear();
    for (const QString& n : FDac.ObjectNames(DacObjectKind::okView))
        AViewNameList << (n.contains(u'.') ? n.mid(n.indexOf(u'.') + 1) : n);
}

bool TADxConnectionKW::SchemaTableExists(const QString& ATableName) const
{
    return !FDac.ObjectNames(DacObjectKind::okTable, MetaName(ATableName)).isEmpty();
}

bool TADxConnectionKW::SchemaViewExists(const QString& AViewName) const
{
    return !FDac.ObjectNames(DacObjectKind::okView, MetaName(AViewName)).isEmpty();
}

// Wraps the driver's column list in a query, so callers can walk it like any result; no SQL text
// is set for it. The caller owns the query. The two index methods below work the same way.
std::unique_ptr<TADxQueryKW> TADxConnectionKW::SchemaCreateColumnDataSet(const QString& ATableOrViewName)
{
    auto q = std::make_unique<TADxQueryKW>();
    q->SetConnection(this);
    q->OpenRowSet(FDac.ColumnsOf(MetaName(ATableOrViewName)));
    return q;
}

std::unique_ptr<TADxQueryKW> TADxConnectionKW::SchemaCreateIndexDataSet(const QString& ATableName)
{
    auto q = std::make_unique<TADxQueryKW>();
    q->SetConnection(this);
    q->OpenRowSet(FDac.IndexesOf(MetaName(ATableName)));
    return q;
}

std::unique_ptr<TADxQueryKW> TADxConnectionKW::SchemaCreateIndexColumnDataSet(const QString& ATableName,
                                                                               const QString& AIndexName)
{
    auto q = std::make_unique<TADxQueryKW>();
    q->SetConnection(this);
    q->OpenRowSet(FDac.IndexColumnsOf(MetaName(ATableName), MetaName(AIndexName)));
    return q;
}

// An index counts as existing when at least one column is listed for it. The count is complete
// because a given row set is loaded at once.
bool TADxConnectionKW::SchemaIndexExists(const QString& ATableName, const QString& AIndexName)
{
    return SchemaCreateIndexColumnDataSet(ATableName, AIndexName)->RecordCount() > 0;
}

// Appends to AIndexNameList without clearing it, unlike the table and view lists above. Rows
// without a name are passed over, and with ASkipPKIndex also those whose INDEX_TYPE is 2.
void TADxConnectionKW::SchemaIndexNameList(const QString& ATableName, QStringList& AIndexNameList, bool ASkipPKIndex)
{
    std::unique_ptr<TADxQueryKW> q = SchemaCreateIndexDataSet(ATableName);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString name = q->FieldByName(QStringLiteral("INDEX_NAME")).AsString();
        if (name.isEmpty() || (ASkipPKIndex && q->FieldByName(QStringLiteral("INDEX_TYPE")).AsInteger() == 2))
            continue;
        AIndexNameList << name;
    }
}

// ---------------------------------------------------------------------------------------------------
// TADxConnectionPoolKW

TADxConnectionPoolKW::TADxConnectionPoolKW() = default;
TADxConnectionPoolKW::~TADxConnectionPoolKW() = default;

// Created at first use. Since a connection's constructor calls this, the pool is complete before
// that connection is, and so it outlives static connections, whose destructors still need it.
TADxConnectionPoolKW& ADxConnectionPool()
{
    static TADxConnectionPoolKW pool;
    return pool;
}

void TADxConnectionPoolKW::Register(TADxConnectionKW* AConnection) { FConnections.push_back(AConnection); }

void TADxConnectionPoolKW::Unregister(TADxConnectionKW* AConnection)
{
    std::erase(FConnections, AConnection);
    // The lookup cache must not keep pointing to a connection that is going away.
    if (FLastFound == AConnection)
        FLastFound = nullptr;
}

// Finds a connection by name without regard to case; null for an empty or unknown name.
// Connections without a name are not matched.
TADxConnectionKW* TADxConnectionPoolKW::GetConnectionByConnectionName(const QString& AConnectionName)
{
    if (AConnectionName.isEmpty())
        return nullptr;
    auto matches = [&](const TADxConnectionKW* c) {
        return !c->ConnectionName().isEmpty() && c->ConnectionName().compare(AConnectionName, Qt::CaseInsensitive) == 0;
    };
    // The cached hit is tested again, because the connection may have been renamed since. A failed
    // search leaves the cache as it was.
    if (FLastFound && matches(FLastFound))
        return FLastFound;
    const auto it = std::find_if(FConnections.cbegin(), FConnections.cend(), matches);
    FLastFound = it == FConnections.cend() ? FLastFound : *it;
    return it == FConnections.cend() ? nullptr : *it;
}

// Creates nothing: an unknown name raises, so connections have to exist before a query binds to
// them.
TADxConnectionKW& TADxConnectionPoolKW::GetOrCreateConnectionByConnectionName(const QString& AConnectionName)
{
    if (TADxConnectionKW* c = GetConnectionByConnectionName(AConnectionName))
        return *c;
    SchemabankError(ClassName() + QStringLiteral(" cannot locate a connection for the ConnectionName ")
                    + Quoted(AConnectionName)
                    + QStringLiteral("\r\n(in runtime mode the connection components have to be created in advance "
                                     "(e.g. on a datamodule)"));
}

// Reads the registered folder once and keeps it. An empty answer is not kept, so the next call
// reads again and notices a folder registered meanwhile.
QString TADxConnectionPoolKW::SchemabankUDLPath()
{
    if (FSchemabankUDLPath.isEmpty()) {
        TRegistryIniFile reg(TRegRootKey::CurrentUser, QStringLiteral("Software\\Quillory\\Schemabank\\ADx"), true);
        FSchemabankUDLPath = QDir::fromNativeSeparators(reg.ReadString({}, QStringLiteral("UDLPath"), {}));
        // Qt converts backslashes only on Windows, where they are the native separator; this
        // covers a Windows-style path stored on another platform.
        FSchemabankUDLPath.replace(u'\\', u'/');
    }
    return FSchemabankUDLPath;
}

QString TADxConnectionPoolKW::FindUDLPath(const QString& AExeDir)
{
    // Beside the executable, its "UDL" sub-folder, the "UDL" folder beside the executable's folder, the
    // installed data folder of the program's prefix, the folder the user registered, in that order.
    QString dir = QDir::cleanPath(AExeDir);
    if (HoldsUDLFiles(dir))
        return dir;
    if (HoldsUDLFiles(dir + QStringLiteral("/UDL")))
        return dir + QStringLiteral("/UDL");
    // The neighbour folder comes from cutting at the last slash: "/opt/app/bin" gives
    // "/opt/app/UDL".
    const qsizetype slash = dir.lastIndexOf(u'/');
    if (slash >= 0) {
        const QString sibling = dir.left(slash + 1) + QStringLiteral("UDL");
        if (HoldsUDLFiles(sibling))
            return sibling;
    }
    // For "/opt/app/bin" this gives "/opt/app/share/talvex/UDL", because cleanPath resolves the
    // "..".
    const QString installed = QDir::cleanPath(dir + QStringLiteral("/../share/talvex/UDL"));
    if (HoldsUDLFiles(installed))
        return installed;
    // The registered folder is taken without looking into it, so unlike the earlier candidates it
    // may hold no UDL files or not exist.
    const QString registered = SchemabankUDLPath();
    return registered.isEmpty() ? NoUDLDir : registered;
}

// The search runs once per pool. Its result is kept, including the mark for "nothing found", so
// files placed in another folder later do not change it.
QString TADxConnectionPoolKW::CurrentUDLPath()
{
    if (FCurrentUDLPath.isEmpty())
        FCurrentUDLPath = FindUDLPath(QCoreApplication::applicationDirPath());
    return FCurrentUDLPath;
}

bool TADxConnectionPoolKW::IsCurrentUDLPathUndefined()
{
    const QString p = CurrentUDLPath();
    return p.isEmpty() || p == NoUDLDir;
}

// Gives the names in upper case, as SetConnectionName stores them, and in the order of the file
// names. A name ends at the first dot of the file name.
void TADxConnectionPoolKW::GetUDLConnectionDefNameStringList(QStringList& AStrings)
{
    AStrings.clear();
    const QString dir = CurrentUDLPath();
    if (dir == NoUDLDir || !QFileInfo(dir).isDir())
        return;
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        if (f.suffix().compare(u"udl", Qt::CaseInsensitive) == 0)
            AStrings << f.fileName().section(u'.', 0, 0).toUpper();
}

// Only composes the path without testing it; it serves for new files and for messages about
// missing ones.
QString TADxConnectionPoolKW::UDLFileFor(const QString& AConnectionDefName)
{
    return CurrentUDLPath() + u'/' + AConnectionDefName + QStringLiteral(".udl");
}

// Goes through the folder listing instead of testing one path, because definition names are in
// upper case and the file system may be case-sensitive: "SALES" finds "sales.udl". The result has
// the spelling found on disk and is empty without a folder or a match.
QString TADxConnectionPoolKW::GetFullUDLFileNameByConnectionDefName(const QString& AConnectionDefName)
{
    const QString dir = CurrentUDLPath();
    if (dir == NoUDLDir || AConnectionDefName.isEmpty())
        return {};
    const QString wanted = AConnectionDefName + QStringLiteral(".udl");
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files | QDir::Hidden))
        if (f.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
            return f.filePath();
    return {};
}

bool TADxConnectionPoolKW::UDLForConnectionDefNameExists(const QString& AConnectionDefName)
{
    return !GetFullUDLFileNameByConnectionDefName(AConnectionDefName).isEmpty();
}

// Returns the dialog used so far, so a caller that replaces it for a while can put it back.
TADxDataLinksDialogKW TADxConnectionPoolKW::SetDataLinksDialog(TADxDataLinksDialogKW ADialog)
{
    return std::exchange(DataLinksDialog(), std::move(ADialog));
}

std::optional<QString> TADxConnectionPoolKW::RunDataLinks(const QString& AInitial)
{
    // An empty function in place of the dialog counts as a cancelled one.
    return DataLinksDialog() ? DataLinksDialog()(AInitial) : std::nullopt;
}

void TADxConnectionPoolKW::WriteUDL(const QString& AFileName, const QString& AConnectionString)
{
    // The password stays in the file only when the user chose to keep it.
    DacWriteUdlFile(AFileName, DacPersistsPassword(AConnectionString) ? AConnectionString
                                                                      : DacStripPassword(AConnectionString));
}

// Returns false only when the dialog was cancelled. An existing file raises before the dialog
// opens, so no input is lost and no file is overwritten.
bool TADxConnectionPoolKW::CreateUDLForAConnectionDefName(const QString& AConnectionDefName)
{
    const QString existing = GetFullUDLFileNameByConnectionDefName(AConnectionDefName);
    if (!existing.isEmpty())
        SchemabankError(ClassName() + QStringLiteral(" has cannot create a new UDL for the ConnectionDefName ")
                        + Quoted(AConnectionDefName) + QStringLiteral(" / File ") + existing
                        + QStringLiteral(" already exists"));
    const std::optional<QString> s = RunDataLinks({});
    if (!s)
        return false;
    WriteUDL(UDLFileFor(AConnectionDefName), *s);
    return true;
}

void TADxConnectionPoolKW::EditUDLForAConnectionDefName(const QString& AConnectionDefName)
{
    const QString file = GetFullUDLFileNameByConnectionDefName(AConnectionDefName);
    if (file.isEmpty())
        SchemabankError(ClassName() + QStringLiteral(" has cannot edit the UDL for the ConnectionDefName ")
                        + Quoted(AConnectionDefName) + QStringLiteral(" / File ") + UDLFileFor(AConnectionDefName)
                        + QStringLiteral(" cannot be found"));
    // A cancelled dialog leaves the file untouched. The text goes back to the path that was found,
    // which keeps its spelling and avoids a second file differing only in case.
    if (const std::optional<QString> s = RunDataLinks(DacReadUdlFile(file)))
        WriteUDL(file, *s);
}

// Cancelling and accepting an empty string look alike to the caller: both give an empty result.
QString TADxConnectionPoolKW::BuildConnectionString(const QString& AInitialConnectionString)
{
    return RunDataLinks(AInitialConnectionString).value_or(QString());
}

// With ARaiseError false the result can be an error text: for an empty name, a missing file or a
// failed read the message itself is returned. Only a file without content gives an empty string,
// so a non-empty result is not necessarily a connection string.
QString TADxConnectionPoolKW::ReadConnectionStringFromUDLForAConnectionDefName(const QString& AConnectionDefName,
                                                                              bool ARaiseError, bool ADeletePassword)
{
    auto fail = [&](const QString& msg) {
        if (ARaiseError)
            SchemabankError(msg);
        return msg;
    };
    if (AConnectionDefName.trimmed().isEmpty())
        return fail(ClassName() + QStringLiteral(" cannot find the UDL for an empty ConnectionDefName"));
    const QString file = GetFullUDLFileNameByConnectionDefName(AConnectionDefName);
    if (file.isEmpty())
        return fail(ClassName() + QStringLiteral(" cannot find the UDL for the ConnectionDefName ")
                    + Quoted(AConnectionDefName) + QStringLiteral(" / File ") + UDLFileFor(AConnectionDefName)
                    + QStringLiteral(" cannot be found"));
    QString s;
    try {
        s = DacReadUdlFile(file);
    } catch (const std::exception& e) {
        // Thrown on unchanged, so the caller sees the original exception and its type.
        if (ARaiseError)
            throw;
        return QStringLiteral("Error in UDL evaluation: ") + QString::fromUtf8(e.what());
    }
    if (s.isEmpty()) {
        // Called only for its raise; the returned message is dropped.
        fail(ClassName() + QStringLiteral(" ConnectionDefName ") + Quoted(AConnectionDefName) + QStringLiteral(" / File ")
             + Quoted(file) + QStringLiteral(" does not contain 'Provider' clause"));
        return {};
    }
    return ADeletePassword ? DacStripPassword(s) : s;
}

// ---------------------------------------------------------------------------------------------------
// Module start and end

void ADxModuleStart() { ADxModuleStart(QCoreApplication::arguments()); }

// Has to run before connections are opened, since each import notes whether a trace is active.
// Without the start parameter no trace begins.
void ADxModuleStart(const QStringList& AArgs)
{
    TraceFileName() = S_StartParamValueIn(AArgs, QStringLiteral("/UseAnyDACFileMonitor"));
    if (!TraceFileName().isEmpty())
        DacTraceStart(TraceFileName());
}

void ADxModuleEnd()
{
    DacTraceStop();
    TraceFileName().clear();
}

QString ADxTraceFileName() { return TraceFileName(); }

// ---------------------------------------------------------------------------------------------------
// TADxQueryKW

TADxQueryKW::TADxQueryKW() = default;
TADxQueryKW::~TADxQueryKW() = default;

// Another connection closes the query first, as its rows and cursor belong to the old one. Setting
// the same connection again keeps it open and only refreshes the name and the statement's link.
void TADxQueryKW::SetConnection(TADxConnectionKW* AConnection)
{
    if (AConnection != FConnection)
        Close();
    FConnection = AConnection;
    FConnectionName = AConnection ? AConnection->ConnectionName() : QString();
    FStmt.SetConnection(AConnection ? &AConnection->Dac() : nullptr);
}

// Only notes the name and drops the link; the lookup waits for Bind. A query can therefore be
// given its connection name before that connection exists.
void TADxQueryKW::SetConnectionName(const QString& AValue)
{
    if (AValue.compare(FConnectionName, Qt::CaseInsensitive) == 0 && FConnection)
        return;
    Close();
    FConnectionName = AValue;
    FConnection = nullptr;
    FStmt.SetConnection(nullptr);
}

// Resolves the name at the first need and keeps the connection; an unknown name raises.
void TADxQueryKW::Bind()
{
    if (!FConnection)
        SetConnection(&ADxConnectionPool().GetOrCreateConnectionByConnectionName(FConnectionName));
}

// FSQL and the statement's text must stay equal, because ReOpen restores a failed change from
// FSQL. Closing first ends the cursor of the old text.
void TADxQueryKW::SetSQL(const QStringList& ALines)
{
    Close();
    FSQL = ALines;
    FStmt.SetSQL(FSQL.join(u'\n'));
}

// Hands the whole text to the statement again, so the statement sees each intermediate state;
// SetSQL passes several lines at once.
void TADxQueryKW::AddSQL(const QString& ALine)
{
    Close();
    FSQL << ALine;
    FStmt.SetSQL(FSQL.join(u'\n'));
}

void TADxQueryKW::SetParamCheck(bool AValue)
{
    if (AValue != ParamCheck())
        Close();
    FStmt.SetParamCheck(AValue);
}

void TADxQueryKW::Prepare()
{
    Bind();
    FStmt.Prepare();
}

void TADxQueryKW::Unprepare()
{
    // The open cursor belongs to the prepared statement.
    Close();
    FStmt.Unprepare();
}

int TADxQueryKW::ExecSQL()
{
    Close();
    Bind();
    return FStmt.ExecSQL();
}

void TADxQueryKW::Execute(int ATimes, int AOffset)
{
    Close();
    Bind();
    FStmt.ExecuteArray(ATimes, AOffset);
}

// The close has to come first, because CloseRows throws away a given row set.
void TADxQueryKW::OpenRowSet(DacRowSet ARowSet)
{
    Close();
    FGivenRows = std::move(ARowSet);
    Open();
}

// The first half of opening: gets the columns and builds the field definitions. For SQL the cursor
// has to be opened already here, since the columns are known only from it.
void TADxQueryKW::InitFieldDefs()
{
    FieldDefs().Clear();
    // Remembered separately, because OpenRows uses up FGivenRows while RefreshRows still has to
    // know where the rows came from.
    FShowsGivenRows = FGivenRows.has_value();
    if (FGivenRows) {
        FColumns = FGivenRows->Columns;
    } else {
        Bind();
        FColumns = FStmt.OpenCursor();
    }
    for (const DacColumn& c : FColumns) {
        TFieldType t = ADxFieldTypeOf(c.Type);
        // A fixed-width column gets the fixed-length field type, so a meta-aware query accepts it for a
        // column of a fixed-length character domain.
        if (c.FixedLength && t == TFieldType::ftString)
            t = TFieldType::ftFixedChar;
        else if (c.FixedLength && t == TFieldType::ftWideString)
            t = TFieldType::ftFixedWideChar;
        // Only text and binary fields carry a size; for the others it is 0.
        FieldDefs().Add(c.Name, t, db::IsTextType(t) || db::IsBinaryType(t) ? c.Size : 0);
    }
}

// The second half of opening. A given row set is moved in completely, while a cursor delivers just
// its first block and FetchMoreRows the rest on demand.
void TADxQueryKW::OpenRows()
{
    // -1 means that the server has not been asked for the count since this opening.
    FServerCount = -1;
    if (FGivenRows) {
        for (QVariantList& row : FGivenRows->Rows)
            AppendFetchedRow(std::move(row));
        FGivenRows.reset();
        return;
    }
    FetchMoreRows();
}

// Appends the next block to the rows in memory. False means there is nothing more, either because
// no cursor is open or because the block came back empty, so it can serve as a loop condition.
bool TADxQueryKW::FetchMoreRows()
{
    if (!FStmt.CursorOpen())
        return false;
    QList<QVariantList> rows;
    FStmt.FetchRows(FRowsetSize, rows);
    for (QVariantList& row : rows)
        AppendFetchedRow(std::move(row));
    return !rows.isEmpty();
}

void TADxQueryKW::CloseRows()
{
    // Cached changes that were not applied are lost on closing.
    FPendingUpdates.clear();
    MemDataSet::CloseRows();
    FStmt.CloseCursor();
    FGivenRows.reset();
    FShowsGivenRows = false;
    FColumns.clear();
}

// Runs the statement again and keeps the field definitions. Pending changes are dropped, since
// they refer to the rows being replaced.
void TADxQueryKW::RefreshRows()
{
    if (FShowsGivenRows)
        return; // nothing to re-read
    MemDataSet::CloseRows();
    FPendingUpdates.clear();
    FStmt.CloseCursor();
    FServerCount = -1;
    FStmt.OpenCursor();
    FetchMoreRows();
}

// Reads from the row in memory. An index outside the row gives an invalid QVariant, while a
// missing current record raises.
QVariant TADxQueryKW::FieldValue(int AIndex) const
{
    const auto* row = static_cast<const db::MemRow*>(ActiveRow());
    if (!row)
        throw DacError(QStringLiteral("No current record"));
    return row->Values.value(AIndex);
}

// --- Writing back the changes of a live query

namespace {

// Table and column names go into the SQL text unquoted and cannot be bound as parameters, so only
// names that need no quoting pass: "ORDER_NO" does, "Order No" does not.
bool IsPlainIdentifier(const QString& AName)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    return re.match(AName).hasMatch();
}

// Runs ABody in a transaction of its own unless the caller holds one; a failure rolls the own one back.
template <class Body> void InOwnTransaction(TADxConnectionKW& AConnection, Body&& ABody)
{
    DacTransaction transaction(AConnection.Dac());
    ABody();
    transaction.Commit();
}

// Null against a value is a change in either direction; two nulls are none.
bool ValueChanged(const QVariant& AOld, const QVariant& ANew)
{
    return AOld.isNull() != ANew.isNull() || (!AOld.isNull() && AOld != ANew);
}

} // namespace

// Splits the semicolon list and drops blanks and empty parts: "ID; NAME;" gives "ID" and "NAME".
QStringList TADxQueryKW::LiveKeyFields() const
{
    QStringList keys;
    for (const QString& k : FKeyFields.split(u';', Qt::SkipEmptyParts))
        if (!k.trimmed().isEmpty())
            keys << k.trimmed();
    return keys;
}

// Builds and runs one INSERT, UPDATE or DELETE for one row. Values are bound as parameters and
// only checked names enter the text. With key column 0 and a changed column 2 the result is UPDATE
// T SET NAME=:N2 WHERE ID=:O0.
void TADxQueryKW::WriteChange(const TRowChange& AChange)
{
    using K = TRowChange::TKind;
    const QString table = LiveTableName();
    if (table.isEmpty())
        SchemabankError(QStringLiteral("TADxQueryKW: a live query writes its changes back to one table, and none "
                                       "is named (UpdateTableName)"));
    // The parts are tested one by one, so a name with an owner such as "OWN.ITEMS" passes.
    for (const QString& part : table.split(u'.'))
        if (!IsPlainIdentifier(part))
            SchemabankError(QStringLiteral("TADxQueryKW: the table name %1 is no plain identifier").arg(table));
    const db::FieldDefList& defs = FieldDefs();
    const auto column = [&](int i) {
        if (!IsPlainIdentifier(defs[i].Name))
            SchemabankError(QStringLiteral("TADxQueryKW: the column %1 cannot be written back: its name is no plain "
                                           "identifier")
                                .arg(defs[i].Name));
        return defs[i].Name;
    };
    struct TBound
    {
        QString Name;
        QVariant Value;
        TFieldType Type;
    };
    std::vector<TBound> bound;
    const auto param = [&](const char* APrefix, int i, const QVariant& AValue) {
        // The prefix keeps new and old values of one column apart: N2 in the SET list and O2 in
        // the WHERE clause can stand in the same statement.
        bound.push_back({QString::fromLatin1(APrefix) + QString::number(i), AValue, defs[i].DataType});
        return u':' + bound.back().Name;
    };
    const auto changed = [&](int i) {
        // False for a delete, so with upWhereChanged a delete is matched by its key fields alone.
        return AChange.Kind == K::Update && ValueChanged(AChange.Old.value(i), AChange.New.value(i));
    };

    QString sql;
    if (AChange.Kind == K::Insert) {
        QStringList columns, values;
        // Null values are left out of the INSERT, so the server can fill in its column defaults.
        for (int i = 0; i < defs.Count(); ++i)
            if (!AChange.New.value(i).isNull()) {
                columns << column(i);
                values << param("N", i, AChange.New.value(i));
            }
        if (columns.isEmpty())
            SchemabankError(
                QStringLiteral("TADxQueryKW: a new record without values cannot be written to %1").arg(table));
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), values.join(u','));
    } else {
        const QStringList keys = LiveKeyFields();
        if (keys.isEmpty())
            SchemabankError(QStringLiteral("TADxQueryKW: a live query needs the key fields of %1 (KeyFields) to write "
                                           "an edit or a delete back")
                                .arg(table));
        QStringList where;
        std::vector<bool> isKey(std::size_t(defs.Count()), false);
        const auto condition = [&](int i) {
            const QVariant old = AChange.Old.value(i);
            // The old value finds the row even when the key itself was edited. Null needs IS NULL,
            // because a comparison with "=" is not true for null.
            return old.isNull() ? column(i) + QStringLiteral(" IS NULL") : column(i) + u'=' + param("O", i, old);
        };
        for (const QString& key : keys) {
            const int i = defs.IndexOf(key);
            // A key can be compared only if the query selected it, as its old value comes from the
            // row in memory.
            if (i < 0)
                SchemabankError(QStringLiteral("TADxQueryKW: the key field %1 is no column of the query").arg(key));
            isKey[std::size_t(i)] = true;
            where << condition(i);
        }
        for (int i = 0; i < defs.Count(); ++i) {
            const bool compared = FUpdateMode == TADxUpdateModeKW::upWhereAll ||
                                  (FUpdateMode == TADxUpdateModeKW::upWhereChanged && changed(i));
            // Widens the match beyond the keys to notice changes made by others. Blobs, untyped
            // columns and names that are no plain identifiers, such as expressions, are skipped
            // here instead of raising.
            if (!isKey[std::size_t(i)] && compared && !IsBlobFieldType(defs[i].DataType) &&
                defs[i].DataType != TFieldType::ftVariant && IsPlainIdentifier(defs[i].Name))
                where << condition(i);
        }
        if (AChange.Kind == K::Update) {
            QStringList sets;
            for (int i = 0; i < defs.Count(); ++i)
                if (changed(i))
                    sets << column(i) + u'=' + param("N", i, AChange.New.value(i));
            // An edit that changed no value sends nothing, so it also skips the test for a
            // vanished record.
            if (sets.isEmpty())
                return; // nothing to write
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                      .arg(table, sets.join(u','), where.join(QStringLiteral(" AND ")));
        } else {
            sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where.join(QStringLiteral(" AND ")));
        }
    }

    // Has to precede the new statement, which takes its connection from FStmt.
    Bind();
    // A statement of its own, so the query's text, parameters and open cursor stay as they are.
    DacStatement stmt(FStmt.Connection());
    stmt.SetSQL(sql);
    for (const TBound& b : bound) {
        DacParam& p = stmt.ParamByName(b.Name);
        p.Value = b.Value;
        p.DataType = ADxDataTypeOf(b.Type);
    }
    InOwnTransaction(*FConnection, [&] {
        // An edit or delete has to hit exactly one row. The tests below raise inside the
        // transaction body, so Commit is not reached and a wrong number of rows is undone.
        const int rows = stmt.ExecSQL();
        if (AChange.Kind != K::Insert && rows == 0)
            SchemabankError(QStringLiteral("TADxQueryKW: the record is no longer in %1 as it was read (changed or "
                                           "deleted meanwhile); nothing was written")
                                .arg(table));
        if (AChange.Kind != K::Insert && rows > 1)
            SchemabankError(QStringLiteral("TADxQueryKW: the key fields of %1 match %2 records; nothing was written")
                                .arg(table)
                                .arg(rows));
    });
}

// Without cached updates the change goes to the server now, and an error reaches the caller before
// the memory is touched.
void TADxQueryKW::RecordChange(TRowChange AChange)
{
    if (FCachedUpdates)
        FPendingUpdates.push_back(std::move(AChange));
    else
        WriteChange(AChange);
}

// The server comes first: if the insert fails, the exception leaves before the row enters the
// memory, and both sides stay equal.
int TADxQueryKW::AddRow(std::unique_ptr<db::DataRow>&& row, int beforePos)
{
    if (WritesBack())
        RecordChange({TRowChange::TKind::Insert, {}, static_cast<const db::MemRow&>(*row).Values});
    return MemDataSet::AddRow(std::move(row), beforePos);
}

void TADxQueryKW::UpdateRow(int pos, const db::DataRow& edited)
{
    // Has to run before the base class overwrites the row, because the old values for the WHERE
    // clause are read from it.
    if (WritesBack())
        RecordChange({TRowChange::TKind::Update, static_cast<const db::MemRow*>(RowAt(pos))->Values,
                      static_cast<const db::MemRow&>(edited).Values});
    MemDataSet::UpdateRow(pos, edited);
}

void TADxQueryKW::RemoveRow(int pos)
{
    // The old values are copied while the row still exists; a failed delete leaves it in memory.
    if (WritesBack())
        RecordChange({TRowChange::TKind::Delete, static_cast<const db::MemRow*>(RowAt(pos))->Values, {}});
    MemDataSet::RemoveRow(pos);
}

// Sends the cached changes in the order in which they were made, so an edit of a newly inserted
// row finds it on the server.
void TADxQueryKW::ApplyUpdates()
{
    if (FPendingUpdates.empty())
        return;
    Bind();
    // All or nothing: a failure rolls back what this call wrote and keeps the changes pending.
    InOwnTransaction(*FConnection, [&] {
        // WriteChange asks for a transaction too, but joins the one held here, so the commit
        // covers all changes together.
        for (const TRowChange& change : FPendingUpdates)
            WriteChange(change);
    });
    FPendingUpdates.clear();
}

// Forgets the cached changes and reads the rows again, which removes the edits from the memory as
// well.
void TADxQueryKW::CancelUpdates()
{
    FPendingUpdates.clear();
    if (Active())
        Refresh();
}

// Zero and negative values mean no limit. A real change unprepares the statement and so closes the
// query; opening it again is left to the caller, as with ReOpen.
void TADxQueryKW::SetMaxRecords(int AValue)
{
    const int v = AValue <= 0 ? 0 : AValue;
    if (v == MaxRecords())
        return;
    Unprepare();
    FStmt.SetMaxRecords(v);
    MaxRecordsChanged();
}

// Looks the connection up without binding the query and without raising, unlike Bind. A closed
// connection counts as none.
TADxConnectionKW* TADxQueryKW::ConnectedConnection() const
{
    TADxConnectionKW* con = FConnection;
    if (!con && !FConnectionName.isEmpty())
        con = ADxConnectionPool().GetConnectionByConnectionName(FConnectionName);
    return con && con->Connected() ? con : nullptr;
}

bool TADxQueryKW::OnSQLite() const
{
    const TADxConnectionKW* con = ConnectedConnection();
    return con && con->Dac().IsSQLite();
}

// Asks for one row above the limit: with MaxRecords at 100 the statement gets 101. Without an open
// connection the kind of server is unknown, and the text stays unchanged.
QString TADxQueryKW::WithRecordLimit(const QString& ASQL)
{
    if (MaxRecords() <= 0)
        return ASQL;
    TADxConnectionKW* con = ConnectedConnection();
    return con ? DacLimitedSQL(con->Dac().DBMSName(), ASQL, MaxRecords() + 1) : ASQL;
}

// The settings have a rank: read-only beats cached updates, and these beat the lock mode. A
// read-only query therefore reports ltReadOnly whatever else is set.
TADxLockTypeKW TADxQueryKW::LockType() const
{
    if (FReadOnly)
        return TADxLockTypeKW::ltReadOnly;
    if (FCachedUpdates)
        return TADxLockTypeKW::ltBatchOptimistic;
    switch (FLockMode) {
    case TADxLockModeKW::lmPessimistic: return TADxLockTypeKW::ltPessimistic;
    case TADxLockModeKW::lmOptimistic: return TADxLockTypeKW::ltOptimistic;
    default: return TADxLockTypeKW::ltUnspecified;
    }
}

// Translates one lock type into the separate flags. The two types that are not live return early
// and leave FLiveLockType alone, so SetRequestLive(true) can later bring back the last live type.
void TADxQueryKW::SetLockType(TADxLockTypeKW AValue)
{
    switch (AValue) {
    case TADxLockTypeKW::ltUnspecified:
    case TADxLockTypeKW::ltReadOnly:
        FRequestLive = false;
        FLockMode = TADxLockModeKW::lmNone;
        FCachedUpdates = false;
        return;
    case TADxLockTypeKW::ltPessimistic: FLockMode = TADxLockModeKW::lmPessimistic; FCachedUpdates = false; break;
    case TADxLockTypeKW::ltOptimistic: FLockMode = TADxLockModeKW::lmOptimistic; FCachedUpdates = false; break;
    case TADxLockTypeKW::ltBatchOptimistic: FLockMode = TADxLockModeKW::lmOptimistic; FCachedUpdates = true; break;
    }
    FRequestLive = true;
    FLiveLockType = AValue;
}

// Sets the type to use when the query is live, and applies it at once only if it already is.
void TADxQueryKW::SetLockTypeRequestLive(TADxLockTypeKW AValue)
{
    // Relies on the order of the enumeration, in which the types that are not live come before
    // ltPessimistic; RequestLive does so too.
    if (AValue < TADxLockTypeKW::ltPessimistic)
        SchemabankError(QStringLiteral("TADxQueryKW.SetLockTypeRequestLive: not a valid request live lock type assigned"));
    FLiveLockType = AValue;
    if (FRequestLive)
        SetLockType(AValue);
}

bool TADxQueryKW::RequestLive() const { return LockType() >= TADxLockTypeKW::ltPessimistic; }

void TADxQueryKW::SetRequestLive(bool AValue)
{
    FRequestLive = AValue;
    SetLockType(AValue ? FLiveLockType : TADxLockTypeKW::ltReadOnly);
}

TADxInputQueryKW TADxQueryKW::SetInputQuery(TADxInputQueryKW AInputQuery)
{
    return std::exchange(InputQuery(), std::move(AInputQuery));
}

void TADxQueryKW::DisplayChangeDialogForMaxRecord(bool AAllRecsAllowed)
{
    QString value = QString::number(MaxRecords());
    if (!InputQuery()(QStringLiteral("Max. Records to Fetch"),
                      QStringLiteral("Please define the max. records to fetch\r\n(0 = all records):"), value))
        return;
    bool ok = false;
    int n = value.trimmed().toInt(&ok);
    // Text that is no number, or a negative number, falls back to 1000.
    if (!ok || n < 0)
        n = 1000;
    if (n == MaxRecords())
        return;
    // The limit can change only on a closed query, so ReOpen does the closing and opening around
    // it. Where all records are not allowed, 0 becomes 1.
    ReOpen([&] { SetMaxRecords(n == 0 && !AAllRecsAllowed ? 1 : n); });
}

// Closes the query, applies AChange and opens it again if it was open or AOpenAlways is set. If
// this fails on a query that was open, the earlier statement, limit and parameters are put back
// and the error is passed on. A query that was closed gets no such restoring.
void TADxQueryKW::ReOpen(const std::function<void()>& AChange, bool AOpenAlways)
{
    const bool wasOpen = Active();
    std::function<void()> restore;
    int recNo = 0;
    if (wasOpen) {
        // Must be taken before the close and before AChange, while the old state still exists.
        restore = OpenStateRestorer();
        recNo = IsEmpty() ? 0 : RecNo();
    }
    try {
        Close();
        if (AChange)
            AChange();
        if (wasOpen || AOpenAlways)
            Open();
    } catch (...) {
        if (!restore)
            throw;
        const std::exception_ptr first = std::current_exception();
        try {
            restore();
            // Only a part of the rows may be loaded after the reopening, so the position returns
            // only if it lies among them.
            if (recNo > 0 && recNo <= RecordCount())
                SetRecNo(recNo);
        } catch (...) {
            // The first error is the one to tell, whatever the close of a failed reopen says.
            try {
                Close();
            } catch (...) {
            }
        }
        // The caller learns of the failure even when the old state was restored.
        std::rethrow_exception(first);
    }
}

// Captures text, parameters and limit by value, so the returned function does not depend on what
// happens to the query afterwards.
std::function<void()> TADxQueryKW::OpenStateRestorer()
{
    QList<DacParam> params;
    for (int i = 0; i < Parameters().Count(); ++i)
        params << Parameters().Item(i);
    return [this, sql = FSQL, params, limit = MaxRecords()] {
        Close();
        // The order counts: the limit first, as changing it unprepares the statement, then the
        // text, and the parameter values last, because they belong to the text.
        if (limit != MaxRecords())
            SetMaxRecords(limit);
        SetStatementAsBefore(sql);
        for (const DacParam& saved : params)
            if (DacParam* p = Parameters().FindParam(saved.Name)) {
                p->Value = saved.Value;
                p->DataType = saved.DataType;
                p->Size = saved.Size;
            }
        OpenAsBefore();
    };
}

// Counts with a statement of its own around the query's text, so the open cursor is not disturbed.
// The line break before the closing bracket keeps a "--" comment at the end of the text from
// swallowing it.
int TADxQueryKW::ServerRecordCount()
{
    DacStatement count(FStmt.Connection());
    count.SetParamCheck(FStmt.ParamCheck());
    // The order changes no count, and the server would walk or sort every row for it.
    count.SetSQL(QStringLiteral("SELECT COUNT(*) FROM (\n") + DacWithoutOrderBy(FStmt.SQL()) +
                 QStringLiteral("\n) KW_COUNT_ROWS"));
    for (int i = 0; i < count.Params().Count(); ++i) {
        DacParam& p = count.Params().Item(i);
        // The inner text brings the same parameters along, so their values are copied by name from
        // the query.
        if (const DacParam* own = FStmt.Params().FindParam(p.Name)) {
            p.Value = own->Value;
            p.DataType = own->DataType;
            p.Size = own->Size;
        }
    }
    count.Open();
    return count.Value(0).toInt();
}

// The size of the whole result, though only a part may be loaded. The server is asked once per
// opening, and not at all when every row is already here.
int TADxQueryKW::ResultRecordCount()
{
    if (!Active())
        return 0;
    if (AllRowsFetched())
        return RecordCount();
    if (FServerCount < 0) {
        try {
            FServerCount = ServerRecordCount();
        } catch (const std::exception&) {
            // A statement the server cannot wrap (e.g. one ordered inside a sub-select): read it out.
            while (FetchMoreRows()) {
            }
            return RecordCount();
        }
    }
    const int total = MaxRecords() > 0 ? std::min(FServerCount, MaxRecords()) : FServerCount;
    // Rows still to come are added to those in memory, so local inserts and deletes count too.
    // With 500 on the server, a limit of 200, 50 fetched and one of them deleted, this gives 49 +
    // 150 = 199.
    return RecordCount() + std::max(0, total - FStmt.CursorFetched());
}

void TADxQueryKW::GetStatusStringsForMaxRecordLimit(QString& ALoadedRecsInfo, QString& ALimitExceededInfo)
{
    ALoadedRecsInfo.clear();
    ALimitExceededInfo.clear();
    if (!Active())
        return;
    const int count = ResultRecordCount();
    ALoadedRecsInfo = QStringLiteral("No of Records: %1").arg(count);
    // The server's part of the count is capped at the limit, so reaching it is the sign: with a
    // limit of 100, a result of 100 shows the notice and one of 99 does not.
    if (MaxRecords() > 0 && count == MaxRecords()) {
        ALimitExceededInfo = QStringLiteral("Limit exceeded!");
        ALoadedRecsInfo += QStringLiteral("  |");
    }
}

// Maps column types of the driver to field types. Fixed length is not visible here; InitFieldDefs
// turns those strings into the fixed types afterwards.
TFieldType ADxFieldTypeOf(DacDataType AType)
{
    switch (AType) {
    case DacDataType::dtBoolean: return TFieldType::ftBoolean;
    case DacDataType::dtInt16: return TFieldType::ftSmallint;
    case DacDataType::dtInt32: return TFieldType::ftInteger;
    case DacDataType::dtInt64: return TFieldType::ftLargeint;
    case DacDataType::dtDouble: return TFieldType::ftFloat;
    case DacDataType::dtBCD: return TFieldType::ftBCD;
    case DacDataType::dtFmtBCD: return TFieldType::ftFMTBcd;
    case DacDataType::dtAnsiString: return TFieldType::ftString;
    case DacDataType::dtWideString: return TFieldType::ftWideString;
    case DacDataType::dtMemo: return TFieldType::ftMemo;
    case DacDataType::dtWideMemo: return TFieldType::ftWideMemo;
    case DacDataType::dtBlob: return TFieldType::ftBlob;
    case DacDataType::dtDate: return TFieldType::ftDate;
    case DacDataType::dtTime: return TFieldType::ftTime;
    case DacDataType::dtDateTime: return TFieldType::ftDateTime;
    case DacDataType::dtUnknown: break;
    }
    // An expression without a declared type: its values are shown as they come.
    return TFieldType::ftVariant;
}

// The way back, used for binding parameters. Several field types share one data type, so a round
// trip can change the type: ftFixedChar becomes dtAnsiString, which maps to ftString.
DacDataType ADxDataTypeOf(TFieldType AType)
{
    switch (AType) {
    case TFieldType::ftBoolean: return DacDataType::dtBoolean;
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftSmallint: return DacDataType::dtInt16;
    // A 16-bit unsigned value reaches 65,535, above the 32,767 of Int16, so it needs the next
    // larger type.
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftInteger: return DacDataType::dtInt32;
    // For the same reason an unsigned 32-bit value, up to 4,294,967,295, goes to Int64.
    case TFieldType::ftLongWord:
    case TFieldType::ftLargeint: return DacDataType::dtInt64;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftExtended: return DacDataType::dtDouble;
    case TFieldType::ftBCD: return DacDataType::dtBCD;
    case TFieldType::ftFMTBcd: return DacDataType::dtFmtBCD;
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftGuid: return DacDataType::dtAnsiString;
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar: return DacDataType::dtWideString;
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftOraClob: return DacDataType::dtMemo;
    case TFieldType::ftWideMemo: return DacDataType::dtWideMemo;
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftOraBlob: return DacDataType::dtBlob;
    case TFieldType::ftDate: return DacDataType::dtDate;
    case TFieldType::ftTime: return DacDataType::dtTime;
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp: return DacDataType::dtDateTime;
    // Includes ftVariant, the type given to columns whose data type is unknown.
    default: return DacDataType::dtUnknown;
    }
}
