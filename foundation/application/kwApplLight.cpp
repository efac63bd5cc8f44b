/*
 * Registers the process's one light application component and serves its paths, settings, help,
 * about box and error log. The constructor also takes over exception handling, and the destructor
 * hands it back. The owner sets properties first and then calls Loaded(), which ends the loading
 * state, may show the help and exit, and reads the settings; from then on a changed setting is
 * written to the registry at once. Registry access runs through CreateProjectRegistryObj(), where
 * an event can redirect the key. The free functions at the end hold the path and year arithmetic
 * behind the methods.
 */
#include "application/kwApplLight.h"

#include "application/kwApplUtils.h"
#include "application/kwDialogUtils.h"
#include "application/kwFAbout.h"
#include "application/kwFApplStartParam.h"
#include "utils/kwError.h"
#include "GuardedApplication.h"
#include "db/Field.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>

namespace {

TApplicationSkemaLightKW* g_Registered = nullptr;
bool g_Destroyed = false;

} // namespace

const QString TApplicationSkemaLightKW::SettingsSection = QStringLiteral("S_ApplSettings");

TApplicationSkemaLightKW::TApplicationSkemaLightKW(QObject* AOwner) : QObject(AOwner)
{
    if (g_Destroyed)
        SchemabankError(QStringLiteral("do not recreate a Application kw!"));
    if (g_Registered)
        SchemabankError(QStringLiteral("only one ApplicationSkemaLight object allowed!"));
    g_Registered = this;
    // The handler captures this, so it must not outlive the object; the replaced one is kept for
    // the destructor to restore.
    FPreviousExceptionHandler =
        GuardedApplication::SetExceptionHandler([this](const std::exception& AError) { HandleException(AError); });
}

TApplicationSkemaLightKW::~TApplicationSkemaLightKW()
{
    if (g_Registered == this) {
        // The handler this object replaced takes over again (the one a test program installs, say).
        GuardedApplication::SetExceptionHandler(std::move(FPreviousExceptionHandler));
        g_Destroyed = true;
        g_Registered = nullptr;
    }
}

void TApplicationSkemaLightKW::HandleException(const std::exception& AError)
{
    // The framework's own errors carry a QString message; for others what() is read as UTF-8.
    const auto* own = dynamic_cast<const Exception*>(&AError);
    S_EBox(own ? own->Message() : QString::fromUtf8(AError.what()));
}

TApplicationSkemaLightKW& ApplicationSkemaLight()
{
    if (!g_Registered)
        SchemabankError(QStringLiteral(
            "ApplicationSkemaLight cannot be located\r\n(in runtime mode exactly one TApplicationSkemaLightKW "
            "component has to be created a first component on the data module or main form)"));
    return *g_Registered;
}

TApplFileVersionInfoKW& TApplicationSkemaLightKW::VersionInfo()
{
    if (!FVersionInfo) {
        FVersionInfo = std::make_unique<TApplFileVersionInfoKW>();
        FVersionInfo->ReadApplicationVersionInfo();
    }
    return *FVersionInfo;
}

void TApplicationSkemaLightKW::SetHelpViewerDir(const QString& Value)
{
    if (Value == FHelpViewerDir)
        return;
    FHelpViewerDir = Value;
    WriteSettingsNow();
}

QString TApplicationSkemaLightKW::ApplicationExeName() const { return QCoreApplication::applicationFilePath(); }

QString TApplicationSkemaLightKW::ApplicationExePath() const
{
    return QFileInfo(ApplicationExeName()).absolutePath() + u'/';
}

QString TApplicationSkemaLightKW::ApplicationProjectName() const
{
    return S_ApplicationProjectNameOf(ApplicationExeName());
}

QString TApplicationSkemaLightKW::ApplicationRootPath() const { return S_ApplicationRootPathOf(ApplicationExePath()); }

QString TApplicationSkemaLightKW::ApplicationHelpPath() const { return ApplicationRootPath() + QStringLiteral("HELP/"); }

// Kept by the dataset kit, whose reading of typed dates places two-digit years by it.
int TApplicationSkemaLightKW::EpochPivot() const { return db::TwoDigitYearPivot(); }

void TApplicationSkemaLightKW::SetEpochPivot(int Value)
{
    db::SetTwoDigitYearPivot(S_EpochPivotFor(Value, QDate::currentDate().year()));
}

// Turns the pivot back into the first year of the window: a pivot of 94 in 2024 gives 1930.
int TApplicationSkemaLightKW::Epoch() const { return QDate::currentDate().year() - db::TwoDigitYearPivot(); }

QString TApplicationSkemaLightKW::RegistrySubKey() const
{
    // Filled on first use rather than in the constructor, where the virtual
    // GetDefaultRegistrySubKey() would not reach a derived override.
    if (FSubKey.isEmpty())
        FSubKey = GetDefaultRegistrySubKey();
    return FSubKey;
}

QString TApplicationSkemaLightKW::GetDefaultRegistrySubKey() const
{
    return QStringLiteral("Software\\Quillory\\") + ApplicationProjectName();
}

bool TApplicationSkemaLightKW::StartParamExist(const QString& AParamID) const { return S_StartParamExist(AParamID); }

QString TApplicationSkemaLightKW::StartParamValue(const QString& AParamID) const
{
    return S_StartParamValue(AParamID);
}

std::unique_ptr<TRegistryIniFile> TApplicationSkemaLightKW::CreateProjectRegistryObj(bool AReadOnly)
{
    QString sub = RegistrySubKey();
    if (OnGetProjectRegistryKey) {
        // The event works on the stored root key and a copy of the current subkey, and the result
        // is kept. It fires on every call with the key it last left, so a handler should assign
        // the subkey; one that appends would lengthen it each time.
        OnGetProjectRegistryKey(FRootKey, sub);
        FSubKey = sub;
    }
    return std::make_unique<TRegistryIniFile>(FRootKey, sub, AReadOnly);
}

void TApplicationSkemaLightKW::ReadSettings(const TRegistryIniFile& Reg)
{
    FHelpViewerDir = Reg.ReadString(SettingsSection, QStringLiteral("HelpViewerDir"), QString());
}

void TApplicationSkemaLightKW::WriteSettings(TRegistryIniFile& Reg)
{
    Reg.WriteString(SettingsSection, QStringLiteral("HelpViewerDir"), FHelpViewerDir);
}

void TApplicationSkemaLightKW::WriteSettingsNow()
{
    // Otherwise properties set by the owner before Loaded() would overwrite the stored settings
    // before they were read.
    if (FLoading)
        return;
    const auto reg = CreateProjectRegistryObj(false);
    WriteSettings(*reg);
}

void TApplicationSkemaLightKW::Loaded()
{
    // Cleared first, so changes made in OnAfterLoaded are written. The help comes before the
    // version and registry reads, since it ends the process.
    FLoading = false;
    if (StartParamExist(QStringLiteral("/?")) || StartParamExist(QStringLiteral("/Help")))
        ShowStartParamHelp();
    VersionInfo();
    ReadSettings(*CreateProjectRegistryObj(true));
    if (OnAfterLoaded)
        OnAfterLoaded(*this);
}

void TApplicationSkemaLightKW::AddStartParamDescr(QStringList& AStartParams, QStringList& /*AIniFileDescr*/)
{
    AStartParams << QStringLiteral("Project ") + ApplicationProjectName().toUpper() + QStringLiteral(" Start-Parameter")
                 << QString() << QStringLiteral("/?\t\tThis message box") << QStringLiteral("/Help\t\tThis message box");
}

void TApplicationSkemaLightKW::BuildStartParamHelp(QStringList& AStartParams, QStringList& AIniFileDescr)
{
    AddStartParamDescr(AStartParams, AIniFileDescr);
    // The events come after the built-in lines and can see and change what is already collected.
    if (OnAddStartParamDescr)
        OnAddStartParamDescr(AStartParams);
    if (OnAddIniFileDescr)
        OnAddIniFileDescr(AIniFileDescr);
}

void TApplicationSkemaLightKW::ShowStartParamHelp()
{
    QStringList params, ini;
    BuildStartParamHelp(params, ini);
    S_ShowApplStartParam(params, ini);
    // The program has not started yet: end at once, without tearing down what its owner began to build.
    std::fflush(nullptr);
    // _Exit runs no destructors or atexit handlers and need not flush open streams, hence the
    // fflush before it.
    std::_Exit(0);
}

void TApplicationSkemaLightKW::ShowAboutBox()
{
    // This event replaces the built-in box; OnBeforeShowAboutBox is then not fired.
    if (OnShowAboutBox) {
        OnShowAboutBox(VersionInfo());
        return;
    }
    TfrmAboutKW form;
    form.Init(VersionInfo(), QString());
    if (OnBeforeShowAboutBox)
        OnBeforeShowAboutBox(form);
    S_ShowModal(form);
}

QString TApplicationSkemaLightKW::ErrorLogFileName() const { return S_ErrorLogFileNameOf(ApplicationExeName()); }

void TApplicationSkemaLightKW::LogError(const QString& AErrorText) const
{
    try {
        const QString name = ErrorLogFileName();
        // The user's data folder may not exist yet, and QFile does not create folders.
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile log(name);
        if (log.open(QIODevice::WriteOnly | QIODevice::Append))
            log.write((AErrorText + QStringLiteral("\r\n")).toUtf8());
    } catch (...) {
        // The error log must never add an error of its own.
    }
}

int S_EpochPivotFor(int Value, int Year)
{
    if (Value <= 0)
        return 0;
    // Only the last two digits of a first year count. For 1930 in 2024 this is (2024 - 30) mod 100
    // = 94. The added 100 keeps the result from going negative when Year is smaller than those two
    // digits.
    if (Value > 99)
        return ((Year - Value % 100) % 100 + 100) % 100;
    return Value;
}

QString S_ApplicationRootPathOf(const QString& ExeDir)
{
    QString p = ExeDir;
    if (p.endsWith(u'/'))
        p.chop(1);
    // C:/App/BIN/ has lost its slash and now loses its last folder, leaving C:/App/. For / nothing
    // is left, and the slash is put back below.
    p = p.left(p.lastIndexOf(u'/') + 1);
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

QString S_ApplicationProjectNameOf(const QString& ExePath)
{
    const QString name = QFileInfo(ExePath).fileName();
    // Foo.Bar.exe gives Foo; a name without a dot is taken whole.
    return name.left(name.indexOf(u'.') < 0 ? name.size() : name.indexOf(u'.'));
}

QString S_ErrorLogFileNameOf(const QString& ExePath)
{
    const QFileInfo exe(ExePath);
    QString name = exe.fileName();
    // Foo.EXE gives Foo.log, and a name without .exe, such as tool, gives tool.log.
    if (name.contains(QStringLiteral(".exe"), Qt::CaseInsensitive))
        name.replace(QStringLiteral(".exe"), QStringLiteral(".log"), Qt::CaseInsensitive);
    else
        name += QStringLiteral(".log");
    return S_WritableFolderOf(ExePath) + name;
}

QString S_WritableFolderOf(const QString& ExePath)
{
    const QFileInfo exe(ExePath);
    const QFileInfo dir(exe.absolutePath());
    // The folder is tested at each call, so the answer can change with its permissions while the
    // program runs.
    const QString folder = dir.isDir() && dir.isWritable()
                               ? exe.absolutePath()
                               : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder + u'/';
}

QString S_WritableExeFolder() { return S_WritableFolderOf(QCoreApplication::applicationFilePath()); }
