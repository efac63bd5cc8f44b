#pragma once
// Start parameters and the facts of the platform the application frame asks for.
//
// A start parameter is a slash and a name, optionally followed by "=" and a value ("/Repository=ERP").
// Names compare without regard to the case of A to Z, nothing is trimmed, and the first occurrence wins.
#include <QString>
#include <QStringList>

// Whether a parameter named ParamID (with its slash) is among Args; Args[0], the executable, is skipped.
bool S_StartParamExistIn(const QStringList& Args, const QString& ParamID);
// The text after the first "=" of the first parameter named ParamID; empty when absent or without "=".
QString S_StartParamValueIn(const QStringList& Args, const QString& ParamID);

// The same over the command line of the running process.
bool S_StartParamExist(const QString& ParamID);
QString S_StartParamValue(const QString& ParamID);

// The temporary folder: TEMP, else TMP, else TMPDIR, else the system's temporary folder. The first of
// these variables that is set and not empty must name an existing folder, else a plain Exception tells
// the user to set TEMP. The value is returned as the variable holds it.
QString S_GetTempDir();

// The logon name of the process's real user (who started it, whatever effective user it runs as), at most
// 254 characters. It comes from the system's user database only, never from the environment, which any
// caller can set: a user without an entry there is named by the numeric id. Inside a user namespace of its
// own the process chooses that id itself (IsSystemUserNamespace, platform/UserNamespace.h tells).
QString S_GetWindowsUserName();
// The name of the user AUid in the system's user database, else the id as text.
QString S_SystemUserNameOf(unsigned AUid);
// The network name of the computer; empty when unknown.
QString S_GetComputerName();
// Whether the primary screen runs at exactly 120 dots per inch.
bool S_IsLargeFonts();
// Whether a debugger is attached to the process.
bool S_IsDebuggerPresent();
// Whether the components are hosted by a form designer; the running program never is.
bool S_IsDesignTime();
