// Opening the repository database, the checks of repository and source, and the extraction markers.
#include "TalvexRepoSettings.h"

#include "SharedFolderFile.h"
#include "TalvexProgSettings.h"
#include "connections/kwADx.h"
#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjMeta.h"
#include "schemabank/kwSchBank.h"
#include "utils/kwError.h"

#include "dac/DacConnectionDef.h"
#include "dac/DacFirebird.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace {

using ST = TSQLServerTypeKW;
const QString CrLf = QStringLiteral("\r\n");
// The width of DD_SETTING.DD_SETTING_VALUE in the repository schema.
constexpr int SettingValueLength = 255;

const QString SettingExtractStart = QStringLiteral("EXTRACTSTA");
const QString SettingExtractEnd = QStringLiteral("EXTRACTEND");
const QString SettingExtractFailed = QStringLiteral("EXTRACTERR");
const QString SettingERPType = QStringLiteral("ERPTYPE");
const QString SettingCharEncoding = QStringLiteral("DBCHARENCD");

// Numbers the temporary connections of the repository and the source alike. It is raised before
// use, so the names run like TalvexRepoDBTemp1, TalvexDBTemp2, and no two connections of one run
// share a number.
int TempCounter = 0;

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// Returns false and leaves AValue untouched when the table has no row of this type. Callers use
// that difference: a missing marker row means something other than a row with an empty value. A
// read error is not caught here and reaches the caller as an exception.
bool ReadSetting(TADxConnectionKW& ADB, const QString& AType, QString& AValue)
{
    TADxQueryKW q;
    q.SetConnection(&ADB);
    q.SetSQLText(QStringLiteral("SELECT DD_SETTING_VALUE FROM DD_SETTING WHERE DD_SETTING_TYPE = :P_TYPE"));
    q.ParamByName(QStringLiteral("P_TYPE")).Value = AType;
    q.Open();
    if (q.Eof())
        return false;
    AValue = q.FieldByName(QStringLiteral("DD_SETTING_VALUE")).AsString();
    return true;
}

// Tries the UPDATE first and inserts only when it changed no row, so a type keeps a single row
// however often it is written. This relies on ExecSQL returning the number of affected rows.
// Errors are passed on, which RepoDBCharEncodingCheck needs: for its probe, a refused value is the
// answer.
void WriteSetting(TADxConnectionKW& ADB, const QString& AType, const QString& AValue)
{
    TADxQueryKW q;
    q.SetConnection(&ADB);
    q.SetSQLText(QStringLiteral("UPDATE DD_SETTING SET DD_SETTING_VALUE = :P_VALUE WHERE DD_SETTING_TYPE = :P_TYPE"));
    q.ParamByName(QStringLiteral("P_VALUE")).Value = AValue;
    q.ParamByName(QStringLiteral("P_TYPE")).Value = AType;
    if (q.ExecSQL() > 0)
        return;
    TADxQueryKW ins;
    ins.SetConnection(&ADB);
    ins.SetSQLText(
        QStringLiteral("INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES (:P_TYPE, :P_VALUE)"));
    ins.ParamByName(QStringLiteral("P_TYPE")).Value = AType;
    ins.ParamByName(QStringLiteral("P_VALUE")).Value = AValue;
    ins.ExecSQL();
}

void DeleteSetting(TADxConnectionKW& ADB, const QString& AType)
{
    TADxQueryKW q;
    q.SetConnection(&ADB);
    q.SetSQLText(QStringLiteral("DELETE FROM DD_SETTING WHERE DD_SETTING_TYPE = :P_TYPE"));
    q.ParamByName(QStringLiteral("P_TYPE")).Value = AType;
    q.ExecSQL();
}

// The condition 1=0 lets the server resolve the table and the user's right to read it without
// fetching a row, so the check costs the same for a large table. The name is joined into the text
// because SQL takes no parameter in place of a table name. The exception of a failed open is the
// result; there is no return value.
void OpenEmpty(TADxConnectionKW& ADB, const QString& ATable)
{
    TADxQueryKW q;
    q.SetConnection(&ADB);
    q.SetSQLText(QStringLiteral("SELECT * FROM ") + ATable + QStringLiteral(" WHERE 1=0"));
    q.Open();
}

// An invalid time becomes a single space rather than an empty text, so the marker row still gets a
// value. The valid form puts the year first and pads each part, as in 2024.03.09 07:05:00, so that
// texts sort in order of time.
QString MarkerTime(const QDateTime& t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")) : QStringLiteral(" ");
}

// This table is read in both directions: CheckDefinitionFits goes from server type to driver,
// ServerTypeOfConnectionDef searches it for the type of a driver. The IDs must therefore stay
// distinct. An empty result means that no driver is known for the type, and both callers test for
// it.
QString DriverIDOf(ST AType)
{
    switch (AType) {
    case ST::SQLServerOracle:
        return QStringLiteral("Ora");
    case ST::SQLServerSQLAnyWhere:
        return QStringLiteral("ASA");
    case ST::SQLServerMSSQL:
        return QStringLiteral("MSSQL");
    case ST::SQLServerDB2:
        return QStringLiteral("DB2");
    case ST::SQLServerSQLite:
        return QStringLiteral("SQLite");
    case ST::SQLServerAccess:
        return QStringLiteral("MSAcc");
    case ST::SQLServerInterBase:
        return QStringLiteral("IB");
    default:
        return {};
    }
}

// The definition's connection string with the login of the setting; it travels only to the driver.
QString ConnectionStringWithLogin(const QString& ADefName, const QString& AUser, const QString& APassword)
{
    // The definition is looked up by name and its file read anew on each call, so a changed
    // definition takes effect at the next connect. An empty path means the name is unknown, which
    // is reported here with the name instead of later as a driver error.
    const QString file = ADxConnectionPool().GetFullUDLFileNameByConnectionDefName(ADefName);
    if (file.isEmpty())
        SchemabankError(QStringLiteral("Connection definition ") + QuotedStr(ADefName) + QStringLiteral(" not found"));
    QList<DacConnectionItem> items = DacParseConnectionString(DacReadUdlFile(file));
    // Replaces the first item with this key, whatever its case, or appends one if there is none.
    // An empty value changes nothing, so a setting without user or password keeps the login stored
    // in the definition. With "user id=a" in the file and the user "b", the item becomes "user
    // id=b".
    auto set = [&](const QString& key, const QString& value) {
        if (value.isEmpty())
            return;
        for (auto& it : items)
            if (it.first.compare(key, Qt::CaseInsensitive) == 0) {
                it.second = value;
                return;
            }
        items.append({key, value});
    };
    set(QStringLiteral("User ID"), AUser);
    set(QStringLiteral("Password"), APassword);
    return DacBuildConnectionString(items);
}

// The file of a source defined as a SQLite file (resolved as the connection resolves it); none for any other
// kind, for the names SQLite reads itself, and for a definition the connection refuses with its own message.
std::optional<QString> SQLiteSourceFile(const QString& ADefName, const QString& AConnectionString)
{
    try {
        const DacConnectionDef def = DacConnectionDef::FromConnectionString(ADefName, AConnectionString);
        if (def.DriverID == u"SQLite" && !def.Database.startsWith(u':') &&
            !def.Database.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
            return def.Database;
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

// Compares the driver of the parsed definition with the one the server type calls for, and raises
// an error on a mismatch. A type without a driver ID fails as well, even if the definition has no
// driver either. The message uses SafeConnectionString, not the string that
// ConnectionStringWithLogin filled with the login.
void CheckDefinitionFits(const DacConnectionDef& ADef, ST AType)
{
    const QString want = DriverIDOf(AType);
    if (want.isEmpty() || ADef.DriverID != want)
        SchemabankError(QStringLiteral("Invalid UDL connection definition for SQLServerType=") +
                        S_SQLServerTypeName(AType) + CrLf + QStringLiteral("Connection definied as: ") +
                        ADef.SafeConnectionString());
}

} // namespace

// Sets up and opens the connection from this setting; failures come as exceptions. ACreateNew
// counts for SQLite only, where it decides whether the file must be absent or present. For the
// other servers the database has to exist already, and the flag is ignored.
void TTalvexRepoSetting::OpenRepoDB(TADxConnectionKW& AConnection, bool ACreateNew) const
{
    // The connection may have been used before, so it is closed and its old string and definition
    // name are emptied before the new server type is set. Otherwise the SQLite branch, which sets
    // no definition name, would keep the one of an earlier server.
    AConnection.Close();
    AConnection.SetDirectADOConnectionString({});
    AConnection.SetConnectionDefNameOverride({});
    AConnection.SQLServerDefAssignServerType(RepoServerType);
    if (RepoServerType != ST::SQLServerSQLite) {
        AConnection.SetConnectionDefNameOverride(RepoDBConnectionDefName);
        AConnection.SetDirectADOConnectionString(
            ConnectionStringWithLogin(RepoDBConnectionDefName, RepoUserName, RepoPassword));
        AConnection.Open();
        return;
    }
    const QString file = RepoSQLiteDBFilePath();
    const bool exists = QFileInfo::exists(file);
    // Opening a missing SQLite file for writing normally creates an empty one, so both cases are
    // decided before the open: a new repository never takes over an existing file, and a mistyped
    // path is reported rather than turned into an empty database.
    if (ACreateNew && exists)
        SchemabankError(QStringLiteral("Database creation failed: file ") + QuotedStr(file) +
                        QStringLiteral(" does already exist!"));
    if (!ACreateNew && !exists)
        SchemabankError(QStringLiteral("Database with file name: ") + QuotedStr(file) +
                        QStringLiteral(" does not exist!"));
    // SQLite creates the file but not its folders, so missing parent folders have to be made
    // before the open.
    if (ACreateNew)
        QDir().mkpath(QFileInfo(file).absolutePath());
    // The quotes around the path keep a semicolon in a folder name from ending the value, as a
    // semicolon separates the items of a connection string.
    AConnection.SetDirectADOConnectionString(QStringLiteral("Provider=SQLite;Data Source=\"%1\"").arg(file));
    AConnection.Open();
    try {
        TADxQueryKW q;
        q.SetConnection(&AConnection);
        if (ACreateNew) {
            // SQLite applies the page size only while the database is still empty, so this must
            // run before the first table is created. On an existing file it is left out.
            q.SetSQLText(QStringLiteral("PRAGMA page_size=4096"));
            q.ExecSQL();
        }
        // A negative cache size is a number of KiB to SQLite, a positive one a number of pages.
        // The setting is thus read as about megabytes, with 20 as the lower limit: 64 gives
        // -64000, while 5 or 0 gives -20000.
        q.SetSQLText(QStringLiteral("PRAGMA cache_size=-%1").arg(qMax(RepoSQLiteCacheSize, 20) * 1000));
        q.ExecSQL();
        // A file that is not a database fails here, before anything is written to it.
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) AS N FROM sqlite_master"));
        q.Open();
    } catch (const std::exception& e) {
        // The file was opened before the statements failed, so the connection is closed again and
        // the caller does not go on with a connection to a file that is no repository.
        AConnection.Close();
        SchemabankError(QStringLiteral("Database with file name: ") + QuotedStr(file) +
                        QStringLiteral(" cannot be opened as a repository: ") + ErrorText(e));
    }
}

// Returns an empty pointer on failure and drops the reason, so callers must test the result;
// RepoDBConnectCheck does the same open and keeps the message. With AOpen false the connection
// only has its name: server type and connection string are first set by OpenRepoDB. The caller
// owns the result.
std::unique_ptr<TADxConnectionKW> TTalvexRepoSetting::RepoDBCreateTempConnection(bool AOpen) const
{
    try {
        auto con = std::make_unique<TADxConnectionKW>(QStringLiteral("Connection_RepoDBTemp"));
        con->SetConnectionName(QStringLiteral("TalvexRepoDBTemp%1").arg(++TempCounter));
        if (AOpen)
            OpenRepoDB(*con, false);
        return con;
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Checks what can be told without a connection, then lets ConnectAndCheckEncoding do the real
// open. SQLite goes its own way because it is described by a file name, not by a connection
// definition. Both paths pass false for creation, so a missing repository is an error here.
bool TTalvexRepoSetting::RepoDBConnectCheck(QString& AErrorString) const
{
    AErrorString.clear();
    if (RepoServerType == ST::SQLServerSQLite)
        return RepoDBConnectCheckSQLite(AErrorString, false);
    if (RepoDBConnectionDefName.trimmed().isEmpty()) {
        AErrorString = QStringLiteral("DB Connection Definiton is empty");
        return false;
    }
    return ConnectAndCheckEncoding(AErrorString, false);
}

// Works for the InterBase type only; other types are refused with a message before anything is
// read. The definition supplies the database name, and the login of the setting takes the place of
// the one in the definition if it is filled.
bool TTalvexRepoSetting::RepoDBCreateServerDatabase(QString& AErrorString) const
{
    AErrorString.clear();
    if (RepoServerType != ST::SQLServerInterBase) {
        AErrorString = QStringLiteral("A database of the type ") + S_SQLServerTypeName(RepoServerType) +
                       QStringLiteral(" is created with the tools of its server");
        return false;
    }
    if (RepoDBConnectionDefName.trimmed().isEmpty()) {
        AErrorString = QStringLiteral("DB Connection Definiton is empty");
        return false;
    }
    try {
        const DacConnectionDef def = DacConnectionDef::FromConnectionString(
            RepoDBConnectionDefName, ConnectionStringWithLogin(RepoDBConnectionDefName, RepoUserName, RepoPassword));
        // Must come before the creation: a definition for another driver would otherwise hand its
        // database name to the Firebird call.
        CheckDefinitionFits(def, RepoServerType);
        dacfb::CreateDatabase(def.Database, def.UserName, def.Password);
        return true;
    } catch (const std::exception& e) {
        AErrorString = ErrorText(e);
        return false;
    }
}

// With ACreateNew true this is more than a check: it creates the database file, which stays on
// disk afterwards. The file name is tested first because OpenRepoDB builds its path from the
// setting without looking for an empty name.
bool TTalvexRepoSetting::RepoDBConnectCheckSQLite(QString& AErrorString, bool ACreateNew) const
{
    AErrorString.clear();
    if (RepoSQLiteDBFileName.trimmed().isEmpty()) {
        AErrorString = QStringLiteral("Database File not defined!");
        return false;
    }
    return ConnectAndCheckEncoding(AErrorString, ACreateNew);
}

// Opens a connection that lives only for this call and turns any exception into AErrorString and
// false. If the database already has the settings table, the encoding check follows, and that
// check writes to the table. The connection test therefore needs write access to an existing
// repository.
bool TTalvexRepoSetting::ConnectAndCheckEncoding(QString& AErrorString, bool ACreateNew) const
{
    try {
        TADxConnectionKW con(QStringLiteral("Connection_RepoDBTemp"));
        con.SetConnectionName(QStringLiteral("TalvexRepoDBTemp%1").arg(++TempCounter));
        OpenRepoDB(con, ACreateNew);
        // For SQLite the connection string is built from the file path with a fixed provider, so
        // there is no chosen definition that could disagree with the server type.
        if (RepoServerType != ST::SQLServerSQLite)
            CheckDefinitionFits(con.ConnectionDef(), RepoServerType);
        // A database without DD_SETTING, such as one just created, has nowhere to write the probe
        // and counts as passed once the connection works.
        if (con.SchemaTableExists(QStringLiteral("DD_SETTING")))
            return RepoDBCharEncodingCheck(AErrorString, con);
        return true;
    } catch (const std::exception& e) {
        AErrorString = ErrorText(e);
        return false;
    }
}

// Finds out by trial whether the value column counts bytes or characters, and compares the result
// with the setting. The probe overwrites the DBCHARENCD row several times and ends by storing the
// encoding found. Returns false with a message if the setting disagrees, or if the table cannot be
// read or written.
bool TTalvexRepoSetting::RepoDBCharEncodingCheck(QString& AErrorString, TADxConnectionKW& ADB) const
{
    AErrorString.clear();
    try {
        TDBServerCharEncoding detected = RepoServerCharEncoding;
        if (RepoServerType == ST::SQLServerSQLite) {
            // SQLite keeps text as UTF-8 and enforces no column length, so the probe below cannot tell;
            // a SQLite repository is UTF-8 whatever the setting says.
            detected = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
            WriteSetting(ADB, SettingCharEncoding, DBServerCharEncodingToStr(detected));
            return true;
        }
        QString old;
        ReadSetting(ADB, SettingCharEncoding, old);
        // Spaces take one byte in ANSI as in UTF-8, so this value must fit either way. If it
        // fails, the cause is the table or the rights and not the encoding, and the outer handler
        // reports it as such. It also makes sure that the row exists before the real probe.
        WriteSetting(ADB, SettingCharEncoding, QString(SettingValueLength, u' '));
        try {
            // Character 228 takes one byte in a Latin-1 type of encoding and two in UTF-8. The 255
            // characters thus need 255 bytes in the first case and 510 in the second, which a
            // column of 255 bytes refuses.
            WriteSetting(ADB, SettingCharEncoding, QString(SettingValueLength, QChar(228)));
            // The full length was accepted, which contradicts a setting of UTF-8, so ANSI is
            // reported instead. Any other setting is left as it is, since the probe says nothing
            // against it.
            if (detected == TDBServerCharEncoding::dbsvr_Encoding_UTF8)
                detected = TDBServerCharEncoding::dbsvr_Encoding_ANSI;
        } catch (const std::exception&) {
            // 255 / 2 gives 127 characters, or 254 bytes in UTF-8, which fits again. This second
            // write confirms that the length was the reason for the refusal; if it fails too, the
            // error leaves for the outer handler and no encoding is concluded.
            WriteSetting(ADB, SettingCharEncoding, QString(SettingValueLength / 2, QChar(228)));
            detected = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
        }
        // Replaces the probe text even when the comparison below fails, so the row holds what the
        // database was found to do and not what the setting claims.
        WriteSetting(ADB, SettingCharEncoding, DBServerCharEncodingToStr(detected));
        if (detected == RepoServerCharEncoding)
            return true;
        AErrorString =
            QStringLiteral("Current Repository Setting: ") + DBServerCharEncodingToStr(RepoServerCharEncoding) + CrLf +
            QStringLiteral("Check of the DataBase capabilities has shown: ") + DBServerCharEncodingToStr(detected) +
            CrLf + QStringLiteral("Please correct your repository setup");
        return false;
    } catch (const std::exception& e) {
        AErrorString =
            QStringLiteral("Cannot correctly read from or write to the table DD_SETTING / Error: ") + ErrorText(e);
        return false;
    }
}

// The small counterpart of RepoDBFullEntityCheck: it needs no schemabank, because it tries just
// the one table DD_TABLE.
bool TTalvexRepoSetting::RepoDBMinEntityForUpdateCheck(QString& AErrorString, TADxConnectionKW& ADB) const
{
    AErrorString.clear();
    try {
        OpenEmpty(ADB, QStringLiteral("DD_TABLE"));
        return true;
    } catch (const std::exception& e) {
        AErrorString = QStringLiteral("Cannot open the Repository Table ") + QuotedStr(QStringLiteral("DD_TABLE")) +
                       CrLf + QStringLiteral("Please recreate your Repository") + CrLf + QStringLiteral("Error Msg: ") +
                       ErrorText(e);
        return false;
    }
}

// Takes the list of tables from the meta information of the schemabank and tries to open each one.
// It stops at the first that fails, so the message names one table even if several are missing.
// Without open meta information there is nothing to compare with, and the check fails.
bool TTalvexRepoSetting::RepoDBFullEntityCheck(QString& AErrorString, TADxConnectionKW& ADB,
                                               const TSchemabankKW& ASchemabank) const
{
    AErrorString.clear();
    const TMetaKW* meta = ASchemabank.Meta();
    if (!meta) {
        AErrorString = QStringLiteral("The meta information is not open");
        return false;
    }
    for (int i = 0; i < meta->EntitiesCount(); ++i) {
        const TEntityKW* e = meta->Entities(i);
        // Entities of this kind are passed over, so a repository without a table of that name
        // still passes.
        if (e->ObjType() == TEntityKW_ObjType::EntityKW_ADT)
            continue;
        try {
            OpenEmpty(ADB, e->Name());
        } catch (const std::exception& ex) {
            AErrorString = QStringLiteral("Cannot open the Repository Table ") + QuotedStr(e->Name()) + CrLf +
                           QStringLiteral("Please check or recreate your Repository") + CrLf +
                           QStringLiteral("Error Msg: ") + ErrorText(ex);
            return false;
        }
    }
    return true;
}

// Compares the type stored by the extraction markers with the one in the setting. A repository
// without the row has not been marked by an extraction yet and fits any type. A mismatch and a
// read error both leave through the last return, told apart only by the message.
bool TTalvexRepoSetting::RepoDBERPTypeCheck(QString& AErrorString, TADxConnectionKW& ADB) const
{
    AErrorString.clear();
    try {
        QString stored;
        if (!ReadSetting(ADB, SettingERPType, stored))
            return true;
        if (ERPTypeFromUniqueID(stored) == ERPType)
            return true;
        AErrorString = QStringLiteral("ERP-Type of the Repository Database is ") + QuotedStr(stored) + CrLf +
                       QStringLiteral("and does not fit to your setting of ") + QuotedStr(ERPTypeAsDispStringLong());
    } catch (const std::exception& e) {
        AErrorString = ErrorText(e);
    }
    return false;
}

// Reloads the languages from the repository and makes sure that the language selected in the
// program is one of them. If it is not, the selection moves to the first language and is saved for
// later runs too. AInfoString stays empty when there is nothing to tell; a read error is not
// caught here.
void TTalvexRepoSetting::RepoDBSyncLanguages(QString& AInfoString, TADxConnectionKW& ADB)
{
    AInfoString.clear();
    RepoLanguages_InitFromDB_DD_Languages(ADB, false);
    if (FRepoLanguages.LanguagesCount() == 0) {
        AInfoString = QStringLiteral("The Repository does not contain any Languages!\r\nThis is normal for a "
                                     "newly-created repository before an extraction is performed.");
        return;
    }
    if (!TalvexProgSetting || FRepoLanguages.GetLanguageByLangID(TalvexProgSetting->CurrentRepoLanguage_ID))
        return;
    // The list is not empty at this point, so index 0 exists. It was read in order of the language
    // ID, which makes the choice the lowest ID and not a preferred language.
    const TRepoLanguage* first = FRepoLanguages.GetLanguage(0);
    AInfoString =
        QStringLiteral("The current selected Language ") + QuotedStr(TalvexProgSetting->CurrentRepoLanguage_ID) + CrLf +
        QStringLiteral("was not found in the repository") + CrLf + QStringLiteral("The first repository Language ") +
        QuotedStr(first->LanguageIDAndDesc()) + CrLf + QStringLiteral("will be selected instead!");
    // Only changed after the message is built, because the message quotes the old ID.
    TalvexProgSetting->CurrentRepoLanguage_ID = first->LanguageIDRepo;
    TalvexProgSetting->WriteToReg_Options_Pref_CurrentRepoLanguage_ID();
}

// Sets up the source connection and opens it, reporting failures as exceptions. The connection
// checks, the dictionary check and the Siebel list share this method, so they see the source with
// the same login and the same read-only mode. Read-only has to be set before Open to have an
// effect on how a file is opened.
void TTalvexRepoSetting::OpenSourceDB(TADxConnectionKW& ADB) const
{
    ADB.Close();
    ADB.SQLServerDefAssignServerType(SourceServerType);
    ADB.SetConnectionDefNameOverride(SourceDBConnectionDefName);
    const QString connection = ConnectionStringWithLogin(SourceDBConnectionDefName, SourceUserName, SourcePassword);
    ADB.SetDirectADOConnectionString(connection);
    // The source is read, never written: a SQLite file opens read-only, so that a name that misses its file is
    // reported instead of answered with a new empty database (beside the program, for a relative name).
    ADB.SetReadOnly(true);
    const std::optional<QString> file = SQLiteSourceFile(SourceDBConnectionDefName, connection);
    if (file && !QFileInfo::exists(*file))
        SchemabankError(QStringLiteral("The source database file ") + QuotedStr(*file) +
                        QStringLiteral(" does not exist"));
    try {
        ADB.Open();
    } catch (const std::exception& e) {
        // Without a file the driver's own exception goes on unchanged; for a SQLite file the path
        // is added, as the user may know only the name of the definition.
        if (!file)
            throw;
        SchemabankError(QStringLiteral("The source database file ") + QuotedStr(*file) +
                        QStringLiteral(" cannot be opened: ") + ErrorText(e));
    }
}

// Gives the server type that belongs to a definition's driver, without connecting. An unknown
// name, an unreadable file and a driver missing from DriverIDOf all give SQLServerUnknown, so
// callers need no exception handling.
TSQLServerTypeKW TTalvexRepoSetting::ServerTypeOfConnectionDef(const QString& AConnectionDefName)
{
    try {
        const QString file = ADxConnectionPool().GetFullUDLFileNameByConnectionDefName(AConnectionDefName);
        if (file.isEmpty())
            return ST::SQLServerUnknown;
        const QString kind = DacConnectionDef::FromConnectionString(AConnectionDefName, DacReadUdlFile(file)).DriverID;
        // Runs over the values below SQLServerUnknown, which therefore has to stay the last value
        // of the enumeration. The test for an empty kind matters because DriverIDOf is empty for
        // types it does not list, and two empty texts would match.
        for (int t = 0; t < int(ST::SQLServerUnknown); ++t)
            if (!kind.isEmpty() && DriverIDOf(ST(t)) == kind)
                return ST(t);
    } catch (const std::exception&) {
    }
    return ST::SQLServerUnknown;
}

bool TTalvexRepoSetting::SourceDBConnectCheck(QString& AErrorString) const
{
    AErrorString.clear();
    if (SourceDBConnectionDefName.trimmed().isEmpty()) {
        AErrorString = QStringLiteral("Connection Definition is empty");
        return false;
    }
    try {
        TADxConnectionKW con(QStringLiteral("Connection_SourceDBConnectCheck"));
        con.SetConnectionName(QStringLiteral("TalvexDBTemp%1").arg(++TempCounter));
        OpenSourceDB(con);
        // Done after the open, because ConnectionDef then describes the definition that was really
        // used. A source that answers but belongs to another server type still fails the check.
        CheckDefinitionFits(con.ConnectionDef(), SourceServerType);
        return true;
    } catch (const std::exception& e) {
        AErrorString = ErrorText(e);
        return false;
    }
}

// Tests that the source really holds the dictionary of the chosen ERP type, which a plain connect
// cannot show. An ERP type without a dictionary table passes at once, with no connection made. The
// two handlers keep the causes apart: the inner one means connected but table not readable, the
// outer one that the connection itself failed.
bool TTalvexRepoSetting::SourceERPDictionaryCheck(QString& AErrorString) const
{
    AErrorString.clear();
    const QString table = SourceDictionaryTableByERPType(ERPType);
    if (table.isEmpty())
        return true;
    const QString name = ExpandSourceTableNameWithTableOwner(table);
    try {
        TADxConnectionKW con(QStringLiteral("Connection_SourceDBConnectCheck"));
        con.SetConnectionName(QStringLiteral("TalvexDBTemp%1").arg(++TempCounter));
        OpenSourceDB(con);
        // Read as the extraction reads it, with the table owner: a table the source lacks and one its user may
        // not read both stop the extraction.
        try {
            TADxQueryKW q;
            q.SetConnection(&con);
            q.SetSQLText(QStringLiteral("SELECT * FROM ") + name + QStringLiteral(" WHERE 1=0"));
            q.Open();
            return true;
        } catch (const std::exception& e) {
            const QString erp = ERPTypeAsDispStringLong();
            AErrorString = QStringLiteral("The connection was established, but the source holds no ") + erp +
                           QStringLiteral(" dictionary: its table ") + QuotedStr(name) +
                           QStringLiteral(" cannot be read.") + CrLf + CrLf + QStringLiteral("Details: ") +
                           ErrorText(e);
            return false;
        }
    } catch (const std::exception& e) {
        AErrorString = ErrorText(e);
        return false;
    }
}

namespace {
// Shared by the RFC and XML folder checks; AWhat starts the message. Backslashes are turned into
// slashes for the test only, so a path in Windows style is also found elsewhere, while the message
// shows the path as the user entered it. A plain file under that name does not pass.
bool FolderCheck(const QString& AFolder, const QString& AWhat, QString& AErrorString)
{
    AErrorString.clear();
    if (AFolder.trimmed().isEmpty()) {
        AErrorString = AWhat + QStringLiteral(" Extraction Path is empty\r\nplease check your Repository options");
        return false;
    }
    if (!QFileInfo(QString(AFolder).replace(u'\\', u'/')).isDir()) {
        AErrorString = AWhat + QStringLiteral(" Extraction Path does not exists\r\nPath: ") + QuotedStr(AFolder) +
                       CrLf + QStringLiteral("please check your Repository options");
        return false;
    }
    return true;
}
} // namespace

bool TTalvexRepoSetting::SourceSAPRFCExtractPathCheck(QString& AErrorString) const
{
    return FolderCheck(SourceSAPRFCExtractPath, QStringLiteral("RFC"), AErrorString);
}

// The folder is checked first so that a wrong path gives one clear message instead of one about a
// missing file. The files are tried in the order given and the first missing one is named; a
// folder with such a name does not count as a file.
bool TTalvexRepoSetting::SourceJDEXMLDirectoryCheck(QString& AErrorString) const
{
    if (!FolderCheck(SourceJDEXMLDirectoryPath(), QStringLiteral("XML"), AErrorString))
        return false;
    // The folder must hold the three XML definition files the extraction reads.
    for (const char* file : {"Tables.xml", "Views.xml", "SysCodes.xml"})
        if (!QFileInfo(QDir(SourceJDEXMLDirectoryPath()).filePath(QLatin1String(file))).isFile()) {
            AErrorString = QStringLiteral("File ") + QDir(SourceJDEXMLDirectoryPath()).filePath(QLatin1String(file)) +
                           QStringLiteral(" does not exist");
            return false;
        }
    return true;
}

// Returns entries such as "1-ABC | Main", row ID first. An empty list can mean no active
// repository or a failure, so callers have to look at AErrorString. If reading breaks off midway,
// the entries read so far are returned along with the error.
QStringList TTalvexRepoSetting::SourceSiebelGetRepositoryList(QString& AErrorString) const
{
    AErrorString.clear();
    QStringList list;
    try {
        TADxConnectionKW con(QStringLiteral("Connection_SourceDBConnectCheck"));
        con.SetConnectionName(QStringLiteral("TalvexDBTemp%1").arg(++TempCounter));
        OpenSourceDB(con);
        TADxQueryKW q;
        q.SetConnection(&con);
        // The test for NULL is needed beside the one for 'N': in SQL a comparison with NULL is not
        // true, so repositories whose flag was never set would be missing from the list.
        q.SetSQLText(QStringLiteral("SELECT ROW_ID, NAME FROM ") + SourceTableOwnerSQLPrefix() +
                     QStringLiteral("S_REPOSITORY WHERE (INACTIVE_FLG IS NULL OR INACTIVE_FLG = 'N')"));
        q.Open();
        for (; !q.Eof(); q.Next())
            list << q.FieldByName(QStringLiteral("ROW_ID")).AsString() + QStringLiteral(" | ") +
                        q.FieldByName(QStringLiteral("NAME")).AsString();
    } catch (const std::exception& e) {
        AErrorString = ErrorText(e);
    }
    return list;
}

// Puts the markers into the running state: a start without an end. Together with
// WriteExtractEndInfoToRepoDB it defines what the two IsExtract methods read back.
void TTalvexRepoSetting::WriteExtractStartInfoToRepoDB(TADxConnectionKW& ADB,
                                                       const QDateTime& AExtractStartDateTime) const
{
    WriteSetting(ADB, SettingExtractStart, MarkerTime(AExtractStartDateTime));
    // The end and failure rows of the previous run must go. If the old end stayed,
    // IsExtractRunningBasedOnInfoInRepoDB would find it and answer false during the new run.
    DeleteSetting(ADB, SettingExtractEnd);
    DeleteSetting(ADB, SettingExtractFailed);
    WriteSetting(ADB, SettingERPType, ERPTypeAsUniqueID());
}

// Closes a run, whether it succeeded or failed. The end is written in both cases, so a failed run
// no longer reads as running; AFailedStep alone tells the two apart. The start is written again
// with the same format, so the pair of times belongs to one run.
void TTalvexRepoSetting::WriteExtractEndInfoToRepoDB(TADxConnectionKW& ADB, const QDateTime& AExtractStartDateTime,
                                                     const QDateTime& AExtractEndDateTime,
                                                     const QString& AFailedStep) const
{
    WriteSetting(ADB, SettingExtractStart, MarkerTime(AExtractStartDateTime));
    // An invalid end time is replaced by the current one, because the presence of this row is what
    // marks the run as finished.
    WriteSetting(ADB, SettingExtractEnd,
                 MarkerTime(AExtractEndDateTime.isValid() ? AExtractEndDateTime : QDateTime::currentDateTime()));
    WriteSetting(ADB, SettingERPType, ERPTypeAsUniqueID());
    // An empty step removes the failure row, since its mere presence means failed. A longer text
    // is cut to the 255 characters of the column, so that a long step name does not make the
    // marker itself fail.
    if (AFailedStep.isEmpty())
        DeleteSetting(ADB, SettingExtractFailed);
    else
        WriteSetting(ADB, SettingExtractFailed, AFailedStep.left(SettingValueLength));
}

// Running means that a start row exists and no end row does. With neither, as in a new repository,
// the answer is false. AStartedDateTimeStr is filled only when the result is true.
bool TTalvexRepoSetting::IsExtractRunningBasedOnInfoInRepoDB(TADxConnectionKW& ADB, QString& AStartedDateTimeStr) const
{
    QString end;
    if (ReadSetting(ADB, SettingExtractEnd, end))
        return false;
    return ReadSetting(ADB, SettingExtractStart, AStartedDateTimeStr);
}

// Failed means that both the end row and the failure row exist, so a run still under way is not
// reported as failed. If the start row is missing the answer is still true, and
// AStartedDateTimeStr keeps the value the caller gave it.
bool TTalvexRepoSetting::IsExtractFailedBasedOnInfoInRepoDB(TADxConnectionKW& ADB, QString& AStartedDateTimeStr,
                                                            QString& AFailedStep) const
{
    QString end;
    if (!ReadSetting(ADB, SettingExtractEnd, end) || !ReadSetting(ADB, SettingExtractFailed, AFailedStep))
        return false;
    ReadSetting(ADB, SettingExtractStart, AStartedDateTimeStr);
    return true;
}

namespace {
// The factory lives in a function so that it is built at its first use. It can then be set from
// the initialisation of another source file, whatever the order in which the files are
// initialised.
TTalvexSAPConnectFactoryKW& SAPConnectFactory()
{
    static TTalvexSAPConnectFactoryKW factory;
    return factory;
}
} // namespace

void SetTalvexSAPConnectFactory(TTalvexSAPConnectFactoryKW AFactory)
{
    SAPConnectFactory() = std::move(AFactory);
}

// Logs on to SAP and proves that the RFC function is usable before handing over the connection.
// The function is asked to write its version into a file in the extract folder; the file is then
// read back and compared with the version expected for the ERP type. This also shows that both
// sides see the same folder. Failures are exceptions, and the connection is then released on the
// way out.
std::unique_ptr<TTalvexSAPConnectionKW> TTalvexRepoSetting::SAPSourceSAPConnectCreateAndOpen() const
{
    if (!SAPConnectFactory())
        SchemabankError(QStringLiteral("RFC-Connect failed: the SAP RFC connectivity is not available"));
    TTalvexSAPLogonParamsKW p;
    p.ApplServer = SourceSAPRFCApplServer;
    p.SystemNo = SourceSAPRFCSystemNo;
    p.Client = SourceSAPRFCClientNo;
    p.User = SourceSAPRFCUserName;
    p.Password = SourceSAPRFCPassword;
    p.Language = SourceSAPRFCLanguage;
    p.DestName = SourceSAPRFC_SAPRFC_Ini_DestName;
    // The two GUI ways exclude each other: for SAPGUI_4_x the logon gets the invisible flag, for
    // other versions the GUI is attached by a call after the logon.
    p.SAPGUIInvisible = SourceSAPRFCGUIVersion == TSAPGUIVersion::SAPGUI_4_x;
    std::unique_ptr<TTalvexSAPConnectionKW> con = SAPConnectFactory()(p);
    if (SourceSAPRFCGUIVersion != TSAPGUIVersion::SAPGUI_4_x) {
        try {
            con->CallFunction(QStringLiteral("SYSTEM_ATTACH_GUI"), {});
        } catch (const std::exception&) {
            // Without a GUI to attach the extraction still runs.
        }
    }
    QString folder = SourceSAPRFCExtractPath;
    folder.replace(u'\\', u'/');
    if (!folder.endsWith(u'/'))
        folder += u'/';
    const QString versionFile = folder + QStringLiteral("RFCFunc.ver");
    const auto versionUnread = [&versionFile](const QString& AReason) {
        SchemabankError(QStringLiteral("RFC-Connect failed: Cannot access the Version-Info\r\nVersion returned "
                                       "by the RFC-Function: ") +
                        versionFile + CrLf + QStringLiteral("Error: ") + AReason);
    };
    // The extract folder may be shared: the module writes the name as it finds it (a link left there would
    // take the version elsewhere), and a version file of an earlier check must not answer for this one.
    QString reason;
    if (!RemoveFileName(versionFile, reason))
        versionUnread(reason);
    try {
        con->CallFunction(SourceSAPRFCFuncName, {{QStringLiteral("P_EXP_AREA"), QStringLiteral("DDANY")},
                                                 {QStringLiteral("P_EXP_FILE_NAME"), versionFile},
                                                 {QStringLiteral("P_LANGUAGE_LIST"), QString()},
                                                 {QStringLiteral("P_TRIAL_MODE"), QStringLiteral("V")}});
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("RFC-Connect failed: Cannot access the RFC-Function\r\nFunction Name: ") +
                        SourceSAPRFCFuncName + CrLf + QStringLiteral("Error: ") + ErrorText(e));
    }
    QString first;
    {
        // Never a FIFO or a device planted under the name: the check would wait or read for ever.
        QFile f;
        if (OpenRegularFileForReading(f, versionFile, reason) != TRegularFileOpen::Opened)
            versionUnread(reason);
        first = QString::fromUtf8(f.readLine()).remove(u'\r').remove(u'\n');
        // An empty first line can come from an empty file or from a failed read. The separate test
        // reports the second as a read error instead of as a wrong version.
        if (ReadFailed(f))
            versionUnread(ReadFailureText(f));
    }
    // Only the part before the first star has to match the start of the line found. An expected
    // "2.5*" accepts 2.5 and 2.51 but not 2.4; without a star the whole text must be the beginning
    // of the line.
    const QString expected = SourceSAPRFCFuncVersionByERPType(ERPType);
    if (!first.startsWith(expected.section(u'*', 0, 0)))
        SchemabankError(QStringLiteral("RFC-Connect failed: Version Info expected was ") + QuotedStr(expected) +
                        QStringLiteral(" / found ") + QuotedStr(first) + CrLf +
                        QStringLiteral("Version returned by the RFC-Function: ") + versionFile);
    return con;
}

bool TTalvexRepoSetting::SAPSourceSAPConnectCheck(QString& AErrorString) const
{
    AErrorString.clear();
    try {
        // The returned connection is dropped at once; only the fact that logon, function call and
        // version comparison went through without an exception counts.
        SAPSourceSAPConnectCreateAndOpen();
        return true;
    } catch (const std::exception& e) {
        AErrorString = ErrorText(e);
        return false;
    }
}

// Carries the server type of the setting to the repository connection and on to the schemabank,
// then adapts the descriptions of the view types to the ERP type. The connection comes first
// because the schemabank copies its server definition from it. If the schemabank is not connected,
// only the connection is changed.
void TTalvexRepoSetting::SyncRuntimeInfoTo(TADxConnectionKW& ADBRepo, TSchemabankKW& ASkemaTalvex) const
{
    ADBRepo.SQLServerDefAssignServerType(RepoServerType);
    if (!ASkemaTalvex.Connected())
        return;
    ASkemaTalvex.SQLServerDefForRuntimeAssignFrom(ADBRepo.SQLServerDef());
    // The business-object view types read as the ERP type's names for its kinds of logical views.
    TDomainKW* domain = ASkemaTalvex.Meta()->GetDomainByName(QStringLiteral("DD_ViewType"));
    if (!domain || !domain->ValueList())
        return;
    // Without global settings there is no ERP type object, and the descriptions below fall back to
    // their general form.
    const TERPTypeObj* erp = TalvexGlobalSetting ? TalvexGlobalSetting->GetERPTypeObj(ERPType) : nullptr;
    for (int i = 1; i <= 5; ++i) {
        TDomainValueListItemKW* item = nullptr;
        // Looks for the value named BO1 to BO5 in turn. A number without such a value is skipped,
        // so a domain may define fewer than five.
        for (TDomainValueListItemKW* it : *domain->ValueList())
            if (it->TypeName() == QStringLiteral("BO%1").arg(i))
                item = it;
        if (!item)
            continue;
        const QString name = erp ? erp->GetBusinessObjName(i) : QString();
        // An ERP type without a name for this number gets "Business object 3" and the like.
        // Writing the fallback too replaces a name set earlier for another ERP type.
        item->MetaRuntimeOverwrite_Desc(name.isEmpty() ? QStringLiteral("Business object %1").arg(i) : name);
    }
}
