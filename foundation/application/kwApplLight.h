#pragma once
// The application component, light layer: paths of the installation, start parameters, the project's
// registry key, version information, the about box, the error log and the two-digit-year window.
//
// Exactly one component exists per process: a second creation, or a creation after the first was
// destroyed, raises. Its owner creates it, sets its properties and then calls Loaded(), which answers
// "/?" and "/Help" by showing the start-parameter help and ending the process.
#include "application/kwApplVersionInfo.h"
#include "settings/Registry.h"

#include <QObject>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

class TfrmAboutKW;

using TShortCut = quint16;

using TApplShowAboutBoxEventKW = std::function<void(TApplFileVersionInfoKW& AFileVersionInfo)>;
using TApplAddDescriptionEventKW = std::function<void(QStringList& ADescr)>;
using TGetProjectRegistryKeyEventKW = std::function<void(TRegRootKey& ARootKey, QString& ASubKey)>;

class TApplicationSkemaLightKW : public QObject
{
public:
    explicit TApplicationSkemaLightKW(QObject* AOwner = nullptr);
    ~TApplicationSkemaLightKW() override;

    std::function<void(TfrmAboutKW& Sender)> OnBeforeShowAboutBox;
    TApplShowAboutBoxEventKW OnShowAboutBox;
    TApplAddDescriptionEventKW OnAddStartParamDescr;
    TApplAddDescriptionEventKW OnAddIniFileDescr;
    std::function<void(TApplicationSkemaLightKW& Sender)> OnAfterLoaded;
    TGetProjectRegistryKeyEventKW OnGetProjectRegistryKey;

    TShortCut KeyAssist = 113; // F2
    TShortCut KeySearch = 115; // F4

    // Created and read on first use.
    TApplFileVersionInfoKW& VersionInfo();

    QString HelpViewerDir() const { return FHelpViewerDir; }
    void SetHelpViewerDir(const QString& Value);

    QString ApplicationExeName() const;
    QString ApplicationExePath() const;     // with a trailing "/"
    QString ApplicationProjectName() const; // the file name cut at its first "."
    QString ApplicationRootPath() const;    // the parent of the executable's folder, with a trailing "/"
    QString ApplicationHelpPath() const;

    // The process-wide two-digit-year window (see S_EpochPivotFor).
    int EpochPivot() const;
    void SetEpochPivot(int Value);
    int Epoch() const;

    TRegRootKey RegistryRootKey() const { return FRootKey; }
    QString RegistrySubKey() const;

    bool StartParamExist(const QString& AParamID) const;
    QString StartParamValue(const QString& AParamID) const;

    // A registry object on the project key; OnGetProjectRegistryKey may move the key for good first.
    std::unique_ptr<TRegistryIniFile> CreateProjectRegistryObj(bool AReadOnly);

    // Appends AErrorText and a line break to the error log; never raises.
    void LogError(const QString& AErrorText) const;
    QString ErrorLogFileName() const;

    void ShowAboutBox();

    // Shows an exception that reached the message loop in the error box; the program goes on. The component
    // is the application's exception handler while it exists.
    void HandleException(const std::exception& AError);

    // Answers "/?" and "/Help" (ending the process), reads the version and the settings, fires
    // OnAfterLoaded. Settings are written by the setters only after this.
    virtual void Loaded();
    bool IsLoading() const { return FLoading; }

    // The lines of the start-parameter help and of the INI-file page, events included.
    void BuildStartParamHelp(QStringList& AStartParams, QStringList& AIniFileDescr);
    // Shows the start-parameter help modally and ends the process with exit code 0.
    [[noreturn]] void ShowStartParamHelp();

protected:
    virtual QString GetDefaultRegistrySubKey() const;
    virtual void AddStartParamDescr(QStringList& AStartParams, QStringList& AIniFileDescr);
    virtual void ReadSettings(const TRegistryIniFile& Reg);
    virtual void WriteSettings(TRegistryIniFile& Reg);
    // Writes the settings at once unless the component is still being loaded.
    void WriteSettingsNow();

    static const QString SettingsSection;

private:
    std::function<void(const std::exception&)> FPreviousExceptionHandler;
    std::unique_ptr<TApplFileVersionInfoKW> FVersionInfo;
    QString FHelpViewerDir;
    TRegRootKey FRootKey = TRegRootKey::CurrentUser;
    mutable QString FSubKey;
    bool FLoading = true;
};

// The registered component; raises ESchemabankError when there is none.
TApplicationSkemaLightKW& ApplicationSkemaLight();

// The two-digit-year pivot stored for Value in the year Year: 0 for Value <= 0; for Value > 99 (a first
// year of the window) (Year - Value mod 100) mod 100; otherwise Value.
int S_EpochPivotFor(int Value, int Year);

// The parent folder of ExeDir (which ends in "/"), with a trailing "/"; the root for a folder in the root.
QString S_ApplicationRootPathOf(const QString& ExeDir);
// The file name of ExePath cut at its first ".".
QString S_ApplicationProjectNameOf(const QString& ExePath);
// The error log of ExePath: ".exe" (any case) replaced by ".log", else ".log" appended, so the log never
// is the executable itself; next to the executable when that folder is writable, else in the user's data
// folder.
QString S_ErrorLogFileNameOf(const QString& ExePath);
// Where the program writes files meant to lie beside ExePath: its folder when that is writable, else the
// user's data folder; with a trailing "/".
QString S_WritableFolderOf(const QString& ExePath);
// The same for the running executable.
QString S_WritableExeFolder();
