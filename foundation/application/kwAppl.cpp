/*
 * Extends the light application component with stored form colours, a user language, help on
 * security start parameters and the conversion of typed search text into LIKE patterns. The
 * instance registers itself in its constructor and is then reached through ApplicationSkema();
 * once it is destroyed, the process cannot create another. Settings travel through ReadSettings
 * and WriteSettings, which the light layer calls from Loaded() and WriteSettingsNow(). The search
 * conversions change no state and depend only on their arguments and OptionsKW.
 */
#include "application/kwAppl.h"

#include "utils/kwError.h"

#include <QDir>
#include <QFileInfo>

namespace {

TApplicationSkemaKW* g_Registered = nullptr;
bool g_Destroyed = false;

// The full layer's own rules, checked before the light layer registers anything.
QObject* CheckCreate(QObject* owner)
{
    // Runs while the base constructor's argument is evaluated. An error raised here therefore
    // leaves the light layer's registration and its exception handler untouched.
    if (g_Destroyed)
        SchemabankError(QStringLiteral("do not recreate a TApplicationSkemaKW after it had been destroyed!"));
    if (g_Registered)
        SchemabankError(QStringLiteral("Only exactly one ApplicationSkema allowed for an application!"));
    return owner;
}

} // namespace

TApplicationSkemaKW::TApplicationSkemaKW(QObject* AOwner) : TApplicationSkemaLightKW(CheckCreate(AOwner))
{
    g_Registered = this;
    // The language comes from the per-user override for this executable, not from ReadSettings, so
    // it is known before Loaded() runs.
    Language = S_UserLocaleLanguage(ApplicationExeName());
}

TApplicationSkemaKW::~TApplicationSkemaKW()
{
    if (g_Registered == this) {
        g_Destroyed = true;
        g_Registered = nullptr;
    }
}

TApplicationSkemaKW& ApplicationSkema()
{
    if (!g_Registered)
        SchemabankError(QStringLiteral(
            "ApplicationSkema cannot be located\r\n(in runtime mode exactly one TApplicationSkemaKW component "
            "has to be created as first component on the data module or main form)"));
    return *g_Registered;
}

// Before Loaded() a setter changes only the field, because WriteSettingsNow() returns while
// loading; that value later serves as the default for the registry read.
void TApplicationSkemaKW::SetColorReadOnly(TColor Value) { SetAndWrite(FColorReadOnly, Value); }
void TApplicationSkemaKW::SetColorFormEditMode(TColor Value) { SetAndWrite(FColorFormEditMode, Value); }
void TApplicationSkemaKW::SetColorFormReadOnlyMode(TColor Value) { SetAndWrite(FColorFormReadOnlyMode, Value); }
void TApplicationSkemaKW::SetColorFormTopPanel(bool Value) { SetAndWrite(FColorFormTopPanel, Value); }

void TApplicationSkemaKW::ReadSettings(const TRegistryIniFile& Reg)
{
    TApplicationSkemaLightKW::ReadSettings(Reg);
    // The current value is passed as the default, so a missing entry keeps it. The fields are
    // assigned directly: loading is already marked finished here, and a setter would write the
    // settings back in the middle of the read.
    FColorReadOnly = Reg.ReadInteger(SettingsSection, QStringLiteral("ColorReadOnly"), FColorReadOnly);
    FColorFormEditMode = Reg.ReadInteger(SettingsSection, QStringLiteral("ColorFormEditMode"), FColorFormEditMode);
    FColorFormReadOnlyMode =
        Reg.ReadInteger(SettingsSection, QStringLiteral("ColorFormReadOnlyMode"), FColorFormReadOnlyMode);
    FColorFormTopPanel = Reg.ReadBool(SettingsSection, QStringLiteral("ColorFormTopPanel"), FColorFormTopPanel);
}

void TApplicationSkemaKW::WriteSettings(TRegistryIniFile& Reg)
{
    TApplicationSkemaLightKW::WriteSettings(Reg);
    Reg.WriteInteger(SettingsSection, QStringLiteral("ColorReadOnly"), FColorReadOnly);
    Reg.WriteInteger(SettingsSection, QStringLiteral("ColorFormEditMode"), FColorFormEditMode);
    Reg.WriteInteger(SettingsSection, QStringLiteral("ColorFormReadOnlyMode"), FColorFormReadOnlyMode);
    Reg.WriteBool(SettingsSection, QStringLiteral("ColorFormTopPanel"), FColorFormTopPanel);
}

QString TApplicationSkemaKW::SecurityIniFileName() const
{
    QString file = StartParamValue(QStringLiteral("/IniFile")).trimmed();
    if (file.isEmpty()) {
        // completeBaseName() cuts at the last dot, unlike ApplicationProjectName():
        // C:/App/BIN/Foo.Bar.exe gives C:/App/BIN/Foo.Bar.INI.
        const QFileInfo exe(ApplicationExeName());
        file = exe.absolutePath() + u'/' + exe.completeBaseName() + QStringLiteral(".INI");
    }
    // A relative name is resolved against the executable's folder and not the current directory:
    // conf/sec.ini becomes C:/App/BIN/conf/sec.ini.
    return QDir::isRelativePath(file) ? ApplicationExePath() + file : file;
}

void TApplicationSkemaKW::AddStartParamDescr(QStringList& AStartParams, QStringList& AIniFileDescr)
{
    TApplicationSkemaLightKW::AddStartParamDescr(AStartParams, AIniFileDescr);
    // The option is off by default and must be set before Loaded(), which may show this help and
    // end the process.
    if (!OptionsKW.testFlag(TOptApplicationKW::ogHasSecurityManagement))
        return;
    AStartParams << QStringLiteral("/SetDBAccess\tShow DBUser-/DBPasswort-/ConnectionDefName- dialog")
                 << QStringLiteral("/MLog\t\tAlways manual project login")
                 << QStringLiteral("/SyncSecAreas\tSynchronise security areas")
                 << QStringLiteral("/SyncSecAreasFull\tSynchronise security areas and deletes all not used security "
                                   "areas from database.")
                 << QStringLiteral("/IniFile=\t\tDefines the security Ini-file");
    AIniFileDescr
        << QStringLiteral("IniFile: ") + SecurityIniFileName() << QString()
        << QStringLiteral("[Database Access ..] Section to store database and connection information")
        << QStringLiteral("IniFileVersion = Current version number of the Inifile structure")
        << QStringLiteral("DBUserName = Database username") << QStringLiteral("DBPassword = Database password")
        << QStringLiteral("ConnectionDefName = Connection Definition defined as an udl file")
        << QStringLiteral("DBManualLogin = The database username and the database password must be entered manually")
        << QStringLiteral("ForceLogin = Application login mode - MLOG: always login manually; ALOG: always login "
                          "automatically; SCARD: login using a SmartCard; SCARD_MLOG: SCARD or MLOG user can choose; "
                          "NO: standard login mode (tries ALOG then MLOG)")
        << QStringLiteral("EnableInternal = YES if an internal connect is allowed NO otherwise.")
        << QStringLiteral("InternalUserPasswordHash = Encrypted and hashed internal password")
        << QStringLiteral("MinPassWordLength = Minimum password length")
        << QStringLiteral("MaxWrongPasswordTries = 0 for no limit")
        << QStringLiteral("ComplexPasswords = YES if complex passwords are required otherwise NO")
        << QStringLiteral("SmartCardDLLName = If login mode is SCARD this entry holds the DLL name of the SmartCard "
                          "reader DLL");
}

bool TApplicationSkemaKW::SQL_IsCharInLikePatterns(QChar AChar) const
{
    if (AChar == u'%' || AChar == u'_')
        return true;
    return OptionsKW.testFlag(TOptApplicationKW::ogQBEWildCards) && (AChar == u'*' || AChar == u'?');
}

bool TApplicationSkemaKW::SQL_HasStringLikePatterns(const QString& AStr) const
{
    return std::any_of(AStr.begin(), AStr.end(), [this](QChar c) { return SQL_IsCharInLikePatterns(c); });
}

namespace {

QString WithLikeWildcards(QString s)
{
    // Both replacements swap one character for one, so the length the callers compare with MaxLen
    // stays the same. A typed % or _ passes through and acts as a wildcard too.
    s.replace(u'*', u'%');
    s.replace(u'?', u'_');
    return s;
}

} // namespace

QString TApplicationSkemaKW::SQL_ConvertQBESearchString(const QString& AStr, int MaxLen) const
{
    // Looked up in the original text, since the conversion may remove both characters. When one is
    // found, no percent sign is added at either end.
    const bool hasWildcards = AStr.contains(u'*') || AStr.contains(u'?');
    QString s = OptionsKW.testFlag(TOptApplicationKW::ogQBEWildCards) ? WithLikeWildcards(AStr) : AStr;
    if (hasWildcards)
        return s;
    // The right side is served first and wins the last free place. With both percent options and
    // abc, MaxLen 5 gives %abc%, but MaxLen 4 gives abc%. An empty text becomes a single %,
    // because the left test then finds it at the start.
    if (s.size() < MaxLen && OptionsKW.testFlag(TOptApplicationKW::ogQBERightPercent) && !s.endsWith(u'%'))
        s += u'%';
    if (s.size() < MaxLen && OptionsKW.testFlag(TOptApplicationKW::ogQBELeftPercent) && !s.startsWith(u'%'))
        s.prepend(u'%');
    return s;
}

QString TApplicationSkemaKW::SQL_ConvertAssistSearchString(const QString& AStr, int MaxLen) const
{
    QString s = OptionsKW.testFlag(TOptApplicationKW::ogQBEWildCards) ? WithLikeWildcards(AStr) : AStr;
    // Unlike the query-by-example conversion, this ignores ogQBERightPercent and appends even
    // after a typed wildcard: with ogQBEWildCards and enough room a*b becomes a%b%, while ab*
    // becomes ab% without a second sign.
    if (s.size() < MaxLen && !s.endsWith(u'%'))
        s += u'%';
    return s;
}
