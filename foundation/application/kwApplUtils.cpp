/*
 * Answers questions about the running process: its start parameters, temporary folder, user,
 * computer, screen and debugger. The parameter functions for the process pass its arguments to the
 * variants that take a list, and these share one search, so presence and value always refer to the
 * same occurrence. The other functions ask the system anew on each call and keep no state.
 */
#include "application/kwApplUtils.h"

#include "Exception.h"
#include "utils/kwError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace {

// Compares a parameter's name with ParamID folding only the letters a to z.
bool SameParamName(QStringView name, QStringView id)
{
    // Different lengths can't match, and the loop below relies on this when it indexes both views
    // with one counter.
    if (name.size() != id.size())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        char16_t a = name[i].unicode(), b = id[i].unicode();
        if (a >= u'a' && a <= u'z')
            a = a - u'a' + u'A';
        if (b >= u'a' && b <= u'z')
            b = b - u'a' + u'A';
        if (a != b)
            return false;
    }
    return true;
}

// The index of the first parameter named ParamID in Args, -1 when none.
qsizetype FindParam(const QStringList& Args, const QString& ParamID)
{
    for (qsizetype i = 1; i < Args.size(); ++i) {
        const QString& a = Args[i];
        const qsizetype eq = a.indexOf(u'=');
        // Only the part before the first "=" is the name, so "/Repository=ERP" is found as
        // "/Repository", while "/RepositoryX" is not.
        if (SameParamName(eq < 0 ? QStringView(a) : QStringView(a).left(eq), ParamID))
            return i;
    }
    return -1;
}

} // namespace

bool S_StartParamExistIn(const QStringList& Args, const QString& ParamID) { return FindParam(Args, ParamID) >= 0; }

QString S_StartParamValueIn(const QStringList& Args, const QString& ParamID)
{
    const qsizetype i = FindParam(Args, ParamID);
    if (i < 0)
        return {};
    const qsizetype eq = Args[i].indexOf(u'=');
    // Later "=" signs belong to the value: "/Filter=a=b" gives "a=b".
    return eq < 0 ? QString() : Args[i].mid(eq + 1);
}

bool S_StartParamExist(const QString& ParamID) { return S_StartParamExistIn(QCoreApplication::arguments(), ParamID); }

QString S_StartParamValue(const QString& ParamID)
{
    return S_StartParamValueIn(QCoreApplication::arguments(), ParamID);
}

QString S_GetTempDir()
{
    for (const char* name : {"TEMP", "TMP", "TMPDIR"}) {
        const QString dir = qEnvironmentVariable(name);
        if (dir.isEmpty())
            continue;
        // The first variable that is set decides: a wrong folder in TEMP raises the error even
        // when TMP holds a good one.
        if (!QFileInfo(dir).isDir())
            throw Exception(S_SafeFormat(
                QStringLiteral("Environment variable %S or %S does not exist or does not point to a valid "
                               "directory!\r\nPlease inform your System Administrator to set the environment "
                               "variable TEMP to a local directory."),
                {QStringLiteral("TEMP"), QStringLiteral("TMP")}));
        return dir;
    }
    return QDir::tempPath();
}

QString S_SystemUserNameOf(unsigned AUid)
{
    const passwd* pw = getpwuid(uid_t(AUid));
    // getpwuid may reuse its buffer on the next call, so the name is copied into a QString at
    // once.
    return pw && pw->pw_name ? QString::fromLocal8Bit(pw->pw_name) : QString::number(AUid);
}

QString S_GetWindowsUserName()
{
    // The real user id: whoever started the program, not an identity a set-user-id program lends it.
    return S_SystemUserNameOf(getuid()).left(254);
}

QString S_GetComputerName() { return QSysInfo::machineHostName(); }

bool S_IsLargeFonts()
{
    // Without a GUI application object the cast gives null, no screen is asked for, and the answer
    // is false.
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    return screen && qRound(screen->logicalDotsPerInch()) == 120;
}

bool S_IsDebuggerPresent()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // The tracer's process id follows the ten characters "TracerPid:", so "TracerPid:" with 0
    // means nobody traces the process.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed().toInt() != 0;
    return false;
}

bool S_IsDesignTime() { return false; }
