#pragma once
// The folder dialog and the file/folder edit: an edit with the embedded button that picks a file to
// open, a file to save or a folder, and can keep its last value in the program's settings key.
//
// Every file and folder dialog goes through one replaceable runner: the program shows QFileDialog, tests
// install a scripted one, so no test waits on a modal window.
#include "stdcontrols/kwStdCtrEditButton.h"
#include "utils/kwEnumSet.h"

#include <QFileDialog>
#include <QPoint>
#include <QStringList>
#include <optional>

enum class TFileDialogKindKW { fdkOpen, fdkSave, fdkFolder };

// One dialog as it is to be shown, with the hooks the dialog calls while it is open.
struct TFileDialogRequestKW
{
    TFileDialogKindKW Kind = TFileDialogKindKW::fdkOpen;
    QString Title;     // empty: the dialog's own
    QString Directory; // the folder shown first
    QString FileName;  // the name proposed (open and save)
    QStringList NameFilters;
    QString DefaultExt;
    QFileDialog::Options Options;
    QString UserText;               // instruction to the user (folder)
    std::optional<QPoint> Position; // none: centred
    std::function<void()> OnSelectionChange;
    std::function<void(const QString& APath)> OnFolderChange;
    std::function<void()> OnTypeChange;
    // Whether a chosen path may be confirmed; unset: any.
    std::function<bool(const QString& APath)> CanAccept;
};

// Shows the dialog and answers the chosen path; nothing when it was cancelled.
using TFileDialogRunnerKW = std::function<std::optional<QString>(const TFileDialogRequestKW& ARequest)>;
std::optional<QString> S_RunFileDialog(const TFileDialogRequestKW& ARequest);
// Installs the runner of the process and hands back the one it replaces (none: QFileDialog).
TFileDialogRunnerKW S_SetFileDialogRunner(TFileDialogRunnerKW ARunner);

// Puts a path the window offers before the user types (a folder to add a file name to, the last file)
// into AEdit, selected: a path typed over it replaces it instead of being appended to it; End or a click
// keeps it to add to.
void S_SetOfferedPath(QLineEdit& AEdit, const QString& APath);

// The folder a file dialog of one kind ("ERDiagramImage", "ProcessLog", ...) starts in: where the file last
// chosen in a dialog of that kind lies, while that folder exists; else the user's documents folder where it
// exists, else the home folder. The folders are kept in the settings file under the key the program names
// with S_SetLastFolderSettingsKey, section "LastFolders"; before it names one they are kept for the run.
void S_SetLastFolderSettingsKey(const QString& AKeyPath);
QString S_LastUsedFolder(const QString& AKind);
// Remembers the folder of AFile, the file just chosen in a dialog of kind AKind.
void S_RememberUsedFolder(const QString& AKind, const QString& AFile);

// Filters written as "Text files|*.txt;*.log|All files|*.*" as name filters of QFileDialog. "*.*" means
// every file, also those without an extension.
QStringList S_FileDialogNameFilters(const QString& AFilter);

enum class TSelectFolderOptionKW {
    sfoBrowseForComputer,
    sfoBrowseForPrinter,
    sfoBrowseIncludeFiles,
    sfoBrowseIncludeURLs,
    sfoDontGoBelowDomain,
    sfoEditBox,
    sfoNewDialogStyle,
    sfoNoNewFolderButton,
    sfoReturnFSAncestors,
    sfoReturnOnlyFSDirs,
    sfoShareable,
    sfoStatusText,
    sfoUAHint,
    sfoUseNewUI,
    sfoValidate,
};
using TSelectFolderOptionsKW = TEnumSetKW<TSelectFolderOptionKW>;

// The text of a failure of the network-name query, by its error code.
QString S_UNCErrorText(int ACode);

class TDirSelectDialogKW
{
public:
    using TEventKW = std::function<void(TDirSelectDialogKW& Sender)>;

    TDirSelectDialogKW();

    static const QString DefaultTitle;
    static const QString DefaultUserText;

    QString Title;
    QString FileMask; // kept for the owner, not used by the dialog
    QString UserText;
    QString Directory;
    // The special folder (csidl identifier) the tree starts from when Directory is empty.
    int RootFolder = 0;
    TEventKW OnClose;
    TEventKW OnShow;
    TEventKW OnFolderChange;

    TSelectFolderOptionsKW Options() const { return FOptions; }
    void SetOptions(TSelectFolderOptionsKW Value);
    // The combined browse flags of Options.
    quint32 WinFlags() const { return FWinFlags; }

    // Window position; both 0 centres the dialog.
    void SetLeft(int Value) { FLeft = Value; }
    void SetTop(int Value) { FTop = Value; }

    // Lets the user pick a folder, starting at Directory. True: Directory is the chosen folder; false:
    // Directory is as before.
    bool Execute();

    // The universal name of Directory: here every folder is reached by its path, so this is its
    // absolute, resolved path; a folder that does not exist gives the "Invalid path" text.
    QString UNCDirectory() const;

    // The dialog's selection moved to APath ("" for an item that is no folder): with
    // sfoReturnOnlyFSDirs, Directory follows it and OnFolderChange fires.
    void SelectionChanged(const QString& APath);
    // With sfoReturnOnlyFSDirs only an existing folder may be confirmed.
    bool CanAccept(const QString& APath) const;

private:
    QString FInitFolder;
    int FLeft = 0;
    int FTop = 0;
    TSelectFolderOptionsKW FOptions;
    quint32 FWinFlags = 0;
};

enum class TFileDirEditStyleKW { sdfFileOpen, sdfFileSave, sdfDirSelect };

class TCustomFileDirEditKW : public TCustomEditWithButtonKW
{
public:
    using TEventKW = std::function<void(TCustomFileDirEditKW& Sender)>;

    explicit TCustomFileDirEditKW(QWidget* parent = nullptr);
    ~TCustomFileDirEditKW() override;

    QString DefaultExt;
    QString Filter; // "Text files|*.txt|All files|*.*"
    int FilterIndex = 1;
    int HelpContext = 0;
    // Qt's file dialog has no read-only box to hide; like the original, saving does not ask before
    // overwriting unless the option is removed.
    QFileDialog::Options Options = QFileDialog::DontConfirmOverwrite;
    QString RegistryName;
    QString RegistrySubKey;
    TFileDirEditStyleKW Style = TFileDirEditStyleKW::sdfFileOpen;
    QString Title;
    TEventKW OnClose;
    TEventKW OnShow;
    TEventKW OnSelectionChange;
    TEventKW OnFolderChange;
    TEventKW OnTypeChange;

    // The inherited popup handling, then the dialog of Style.
    void DoPopup() override;

    // The text names an existing file.
    bool IsValidFile() const;
    // sdfDirSelect: the text is an existing folder; otherwise the folder part of the text exists.
    bool IsValidDirectory() const;

    // The text from, and to, value RegistryName of section RegistrySubKey of the project's settings key.
    void ReadFromRegistry();
    void WriteToRegistry();

    // Created on first use.
    TDirSelectDialogKW& FolderDialog();

protected:
    // The button shows the icon of Style (open, save or folder).
    void showEvent(QShowEvent* event) override;

private:
    void ExecuteFileDialog(TFileDialogKindKW AKind);
    void ExecuteFolderDialog();

    std::unique_ptr<TDirSelectDialogKW> FDirSelDlg;
};

class TFileDirEditKW : public TCustomFileDirEditKW
{
public:
    using TCustomFileDirEditKW::TCustomFileDirEditKW;
};
