/*
 * Turns a request record into a modal QFileDialog, or hands it to an installed runner, and builds
 * the folder dialog and the path edit on top of that one call. A popup of the edit fills the
 * request from its text and fields, for folders by way of TDirSelectDialogKW, and the chosen path
 * comes back as the new text; a cancelled dialog leaves the text alone. The runner and the store
 * of last used folders are process-wide statics. Paths are split at "/" here, so text that comes
 * from elsewhere has to use that separator.
 */
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "settings/Registry.h"
#include "utils/kwWinAPI.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <map>

namespace {

// A dialog that lets the request refuse a confirmed path.
class TCheckedFileDialog : public QFileDialog
{
public:
    TCheckedFileDialog(QWidget* parent, const TFileDialogRequestKW& r) : QFileDialog(parent), request(r) {}
    // Returning without the base call keeps the dialog open, so the user can pick something else
    // after a refusal. With an empty selection the hook is skipped and QFileDialog decides.
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (request.CanAccept && !files.isEmpty() && !request.CanAccept(files.first()))
            return;
        QFileDialog::accept();
    }

private:
    // A reference, not a copy: the request has to outlive the dialog. RunQtFileDialog ensures this
    // by keeping the dialog on its stack and showing it modally.
    const TFileDialogRequestKW& request;
};

std::optional<QString> RunQtFileDialog(const TFileDialogRequestKW& r)
{
    TCheckedFileDialog dlg(QApplication::activeWindow(), r);
    if (!r.Title.isEmpty())
        dlg.setWindowTitle(r.Title);
    // Options go in before the other properties because QFileDialog expects them, the choice of a
    // native dialog above all, to be settled first.
    dlg.setOptions(r.Options);
    dlg.setDirectory(r.Directory);
    switch (r.Kind) {
    case TFileDialogKindKW::fdkOpen:
        dlg.setFileMode(QFileDialog::ExistingFile);
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        break;
    case TFileDialogKindKW::fdkSave:
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        break;
    case TFileDialogKindKW::fdkFolder:
        dlg.setFileMode(QFileDialog::Directory);
        if (!r.UserText.isEmpty())
            dlg.setLabelText(QFileDialog::LookIn, r.UserText);
        break;
    }
    if (!r.NameFilters.isEmpty())
        dlg.setNameFilters(r.NameFilters);
    // Qt appends this suffix to a typed name that has none; an empty one turns that off.
    dlg.setDefaultSuffix(r.DefaultExt);
    if (!r.FileName.isEmpty())
        dlg.selectFile(r.FileName);
    if (r.Position)
        dlg.move(*r.Position);

    const bool folder = r.Kind == TFileDialogKindKW::fdkFolder;
    // The highlighted entry means two things: in a folder dialog it is the candidate folder and is
    // reported with its path, in a file dialog it is just a changed selection.
    QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg, [&r, folder](const QString& path) {
        if (folder && r.OnFolderChange)
            r.OnFolderChange(path);
        else if (!folder && r.OnSelectionChange)
            r.OnSelectionChange();
    });
    // Entering a directory is the folder change of a file dialog. The folder kind is left out
    // because it already reports through currentChanged.
    QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, [&r, folder](const QString& path) {
        if (!folder && r.OnFolderChange)
            r.OnFolderChange(path);
    });
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&r] {
        if (r.OnTypeChange)
            r.OnTypeChange();
    });
    if (S_ShowModal(dlg) != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    return files.first();
}

// A function-local static is built on the first call, so a runner can be installed even during
// static initialization. The reference lets S_SetFileDialogRunner exchange the stored value in
// place.
TFileDialogRunnerKW& Runner()
{
    static TFileDialogRunnerKW runner;
    return runner;
}

// The folder part of a path with its closing "/", and the name after it.
QString FolderPart(const QString& path)
{
    // Without a "/" lastIndexOf gives -1, so the length is 0 and the folder part is empty:
    // "C:/data/a.txt" gives "C:/data/", while "a.txt" gives "".
    return path.left(path.lastIndexOf(u'/') + 1);
}

QString NamePart(const QString& path)
{
    // The same -1 makes a bare name start at 0 and come back whole; a path ending in "/" gives an
    // empty name.
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString DocumentsFolder()
{
    return S_SpecialFolderPath(csidlPersonal);
}

} // namespace

std::optional<QString> S_RunFileDialog(const TFileDialogRequestKW& ARequest)
{
    return Runner() ? Runner()(ARequest) : RunQtFileDialog(ARequest);
}

// A caller that installs a runner for a while restores the former state by passing the returned
// one back, even when it is empty.
TFileDialogRunnerKW S_SetFileDialogRunner(TFileDialogRunnerKW ARunner)
{
    return std::exchange(Runner(), std::move(ARunner));
}

namespace {

const QString LastFoldersSection = QStringLiteral("LastFolders");

// An empty KeyPath selects ForTheRun as the store. Naming a key later does not move the entries
// already in the map, and they are not looked up while the key is set.
struct TLastFolders
{
    QString KeyPath;
    std::map<QString, QString> ForTheRun;
};

TLastFolders& LastFolders()
{
    static TLastFolders folders;
    return folders;
}

} // namespace

void S_SetLastFolderSettingsKey(const QString& AKeyPath)
{
    LastFolders().KeyPath = AKeyPath;
}

QString S_LastUsedFolder(const QString& AKind)
{
    const TLastFolders& folders = LastFolders();
    QString last;
    if (!folders.KeyPath.isEmpty()) {
        last =
            TRegistryIniFile(TRegRootKey::CurrentUser, folders.KeyPath, true).ReadString(LastFoldersSection, AKind, {});
    } else if (const auto it = folders.ForTheRun.find(AKind); it != folders.ForTheRun.end()) {
        last = it->second;
    }
    // The folder is tested at each call and a missing one is skipped, not erased, so a folder on a
    // drive that is absent for a while is offered again once it is back.
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = DocumentsFolder();
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void S_RememberUsedFolder(const QString& AKind, const QString& AFile)
{
    if (AFile.isEmpty())
        return;
    // The last path component is dropped without a look at the disk: "D:/out/log.txt" stores
    // "D:/out". A folder passed without a closing "/" would therefore store its parent.
    const QString folder = QFileInfo(AFile).absolutePath();
    TLastFolders& folders = LastFolders();
    if (folders.KeyPath.isEmpty())
        folders.ForTheRun[AKind] = folder;
    else
        TRegistryIniFile(TRegRootKey::CurrentUser, folders.KeyPath).WriteString(LastFoldersSection, AKind, folder);
}

QStringList S_FileDialogNameFilters(const QString& AFilter)
{
    QStringList result;
    const QStringList parts = AFilter.split(u'|');
    // Splitting an empty string still yields one empty part, which the loop would turn into a
    // nameless entry for every file.
    if (AFilter.isEmpty())
        return result;
    // Parts go in pairs of description and patterns: "Text files|*.txt;*.log|All files|*.*"
    // becomes "Text files (*.txt *.log)" and "All files (*)". A last description without patterns
    // gets "(*)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QStringList patterns = i + 1 < parts.size() ? parts.at(i + 1).split(u';', Qt::SkipEmptyParts) : QStringList();
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        }
        if (patterns.isEmpty())
            patterns << QStringLiteral("*");
        // The dialog takes the patterns from the last parentheses of an entry; a description that ends
        // with these patterns already shows them once.
        const QString own = u'(' + patterns.join(u' ') + u')';
        // The comparison is literal: "Logs (*.log)" with the pattern "*.log" stays as it is, while
        // "Logs (*.log;*.txt)" gets the space-separated list appended because its separator
        // differs.
        const QString description = parts.at(i).trimmed();
        result << (description.endsWith(own) ? description : parts.at(i) + u' ' + own);
    }
    return result;
}

void S_SetOfferedPath(QLineEdit& AEdit, const QString& APath)
{
    AEdit.setText(APath);
    AEdit.selectAll();
}

QString S_UNCErrorText(int ACode)
{
    switch (ACode) {
    case 50:
        return QStringLiteral("UNC name not supported");
    case 234:
        return QStringLiteral("Buffer too small");
    case 1200:
        return QStringLiteral("Invalid path");
    case 1201:
        return QStringLiteral("No connection");
    case 1203:
        return QStringLiteral("Unrecognised path");
    case 1208:
        return QStringLiteral("Network error");
    case 1222:
        return QStringLiteral("Network unavailable");
    case 2250:
        return QStringLiteral("Not connected");
    default:
        return QStringLiteral("Unknown Error") + QString::number(ACode);
    }
}

// --- folder dialog ---

const QString TDirSelectDialogKW::DefaultTitle = QStringLiteral("Browse for Folder");
const QString TDirSelectDialogKW::DefaultUserText = QStringLiteral("Please select a folder");

TDirSelectDialogKW::TDirSelectDialogKW() : Title(DefaultTitle), UserText(DefaultUserText)
{
    SetOptions({TSelectFolderOptionKW::sfoNewDialogStyle, TSelectFolderOptionKW::sfoReturnOnlyFSDirs,
                TSelectFolderOptionKW::sfoUAHint});
}

void TDirSelectDialogKW::SetOptions(TSelectFolderOptionsKW Value)
{
    using O = TSelectFolderOptionKW;
    static const std::pair<O, quint32> flags[] = {
        {O::sfoBrowseForComputer, 4096},
        {O::sfoBrowseForPrinter, 8192},
        {O::sfoBrowseIncludeFiles, 16384},
        {O::sfoBrowseIncludeURLs, 128},
        {O::sfoDontGoBelowDomain, 2},
        {O::sfoEditBox, 16},
        {O::sfoNewDialogStyle, 64},
        {O::sfoNoNewFolderButton, 0},
        {O::sfoReturnFSAncestors, 8},
        {O::sfoReturnOnlyFSDirs, 1},
        {O::sfoShareable, 32768},
        {O::sfoStatusText, 4},
        {O::sfoUAHint, 0},
        {O::sfoUseNewUI, 64},
        {O::sfoValidate, 32},
    };
    // FWinFlags is rebuilt from 0 so that bits of dropped options disappear; sfoEditBox with
    // sfoValidate gives 16 | 32 = 48. Execute decides by FOptions and does not read these bits.
    FOptions = Value;
    FWinFlags = 0;
    for (const auto& [option, flag] : flags)
        if (Value.Contains(option))
            FWinFlags |= flag;
}

// The start folder is saved before OnShow and the request is filled after it. A handler can thus
// still change Title, UserText or the options for this run, but a Directory it assigns neither
// moves the start nor outlives the call.
bool TDirSelectDialogKW::Execute()
{
    FInitFolder = Directory;
    if (OnShow)
        OnShow(*this);
    TFileDialogRequestKW r;
    r.Kind = TFileDialogKindKW::fdkFolder;
    r.Title = Title;
    r.UserText = UserText;
    r.Directory = FInitFolder.isEmpty() ? S_SpecialFolderPath(RootFolder) : FInitFolder;
    if (!FOptions.Contains(TSelectFolderOptionKW::sfoBrowseIncludeFiles))
        r.Options = QFileDialog::ShowDirsOnly;
    if (FLeft != 0 && FTop != 0)
        r.Position = QPoint(FLeft, FTop);
    r.OnFolderChange = [this](const QString& path) { SelectionChanged(path); };
    r.CanAccept = [this](const QString& path) { return CanAccept(path); };
    const std::optional<QString> chosen = S_RunFileDialog(r);
    // A runner may answer with an empty path; that counts as cancelled, so Directory does not
    // become empty through it.
    const bool ok = chosen && !chosen->isEmpty();
    // The selection may have moved Directory while browsing; a cancelled browse leaves it as it was.
    Directory = ok ? *chosen : FInitFolder;
    // Fires after a cancel too, and after Directory has its final value, so the handler can read
    // the outcome there.
    if (OnClose)
        OnClose(*this);
    return ok;
}

void TDirSelectDialogKW::SelectionChanged(const QString& APath)
{
    if (!FOptions.Contains(TSelectFolderOptionKW::sfoReturnOnlyFSDirs))
        return;
    // Directory is updated before the event so that the handler finds the current folder in it.
    // The value is provisional: Execute overwrites it when the dialog ends.
    Directory = APath.trimmed();
    if (OnFolderChange)
        OnFolderChange(*this);
}

bool TDirSelectDialogKW::CanAccept(const QString& APath) const
{
    return !FOptions.Contains(TSelectFolderOptionKW::sfoReturnOnlyFSDirs) || QFileInfo(APath.trimmed()).isDir();
}

QString TDirSelectDialogKW::UNCDirectory() const
{
    constexpr int invalidPath = 1200;
    const QFileInfo info(Directory);
    // canonicalFilePath answers an empty string for a path that does not exist, so that case is
    // caught first. The caller gets either a path or an error text through the same string.
    if (Directory.isEmpty() || !info.isDir())
        return S_UNCErrorText(invalidPath);
    return info.canonicalFilePath();
}

// --- file/folder edit ---

TCustomFileDirEditKW::TCustomFileDirEditKW(QWidget* parent) : TCustomEditWithButtonKW(parent)
{
    SetButtonIcon(S_ThemeIcon(QStringLiteral("document-open")));
}

// The owner sets Style after construction, so the icon is chosen here and not in the constructor.
// A Style changed while the edit is visible shows its icon at the next show. The names are indexed
// by the enum value and must keep the order of TFileDirEditStyleKW.
void TCustomFileDirEditKW::showEvent(QShowEvent* event)
{
    static const char* const names[] = {"document-open", "document-save", "folder-open"};
    SetButtonIcon(S_ThemeIcon(QLatin1String(names[static_cast<int>(Style)])));
    TCustomEditWithButtonKW::showEvent(event);
}

TCustomFileDirEditKW::~TCustomFileDirEditKW() = default;

// The object stays for the life of the edit, so options, RootFolder, UserText and position set on
// it hold for later popups. Title, Directory, OnShow, OnClose and OnFolderChange do not:
// ExecuteFolderDialog assigns them before each run.
TDirSelectDialogKW& TCustomFileDirEditKW::FolderDialog()
{
    if (!FDirSelDlg)
        FDirSelDlg = std::make_unique<TDirSelectDialogKW>();
    return *FDirSelDlg;
}

void TCustomFileDirEditKW::DoPopup()
{
    TCustomEditWithButtonKW::DoPopup();
    switch (Style) {
    case TFileDirEditStyleKW::sdfFileOpen:
        ExecuteFileDialog(TFileDialogKindKW::fdkOpen);
        break;
    case TFileDirEditStyleKW::sdfFileSave:
        ExecuteFileDialog(TFileDialogKindKW::fdkSave);
        break;
    case TFileDirEditStyleKW::sdfDirSelect:
        ExecuteFolderDialog();
        break;
    }
    // The dialog is modal: once it returns the popup is over.
    DoPopupClosed();
}

// The request copies the fields before OnShow fires, so a handler that changes Title or Filter
// affects the next dialog, not this one. The hooks look up the edit's events when they run.
void TCustomFileDirEditKW::ExecuteFileDialog(TFileDialogKindKW AKind)
{
    const auto fire = [this](const TEventKW& e) {
        if (e)
            e(*this);
    };
    TFileDialogRequestKW r;
    r.Kind = AKind;
    r.Title = Title;
    r.DefaultExt = DefaultExt;
    r.NameFilters = S_FileDialogNameFilters(Filter);
    r.Options = Options;
    // "C:/data/a.txt" starts in "C:/data/" with "a.txt" proposed; a bare "a.txt" starts in the
    // documents folder with the same proposal.
    r.Directory = FolderPart(text());
    if (r.Directory.isEmpty())
        r.Directory = DocumentsFolder();
    r.FileName = NamePart(text());
    r.OnSelectionChange = [this, fire] { fire(OnSelectionChange); };
    r.OnFolderChange = [this, fire](const QString&) { fire(OnFolderChange); };
    r.OnTypeChange = [this, fire] { fire(OnTypeChange); };
    fire(OnShow);
    const std::optional<QString> chosen = S_RunFileDialog(r);
    // OnClose comes before the text is replaced, so its handler still sees the old path, whether
    // or not a file was chosen.
    fire(OnClose);
    if (chosen)
        setText(*chosen);
}

void TCustomFileDirEditKW::ExecuteFolderDialog()
{
    TDirSelectDialogKW& dlg = FolderDialog();
    // Captures which member to call, not the handler itself, so a handler assigned while the
    // dialog is open takes effect, and an unset one is skipped.
    const auto forward = [this](TEventKW TCustomFileDirEditKW::*event) {
        return [this, event](TDirSelectDialogKW&) {
            if (this->*event)
                (this->*event)(*this);
        };
    };
    dlg.Title = Title;
    dlg.OnClose = forward(&TCustomFileDirEditKW::OnClose);
    dlg.OnShow = forward(&TCustomFileDirEditKW::OnShow);
    dlg.OnFolderChange = forward(&TCustomFileDirEditKW::OnFolderChange);
    dlg.Directory = text().isEmpty() ? DocumentsFolder() : text();
    // OnClose has already fired inside Execute, so as with the file dialog its handler runs before
    // the text changes.
    if (dlg.Execute())
        setText(dlg.Directory);
}

bool TCustomFileDirEditKW::IsValidFile() const
{
    return QFileInfo(text()).isFile();
}

bool TCustomFileDirEditKW::IsValidDirectory() const
{
    // When picking files the file itself need not exist: "C:/data/new.txt" is judged by
    // "C:/data/". A bare name has no folder part and gives false.
    const QString folder = Style == TFileDirEditStyleKW::sdfDirSelect ? text() : FolderPart(text());
    return !folder.isEmpty() && QFileInfo(folder).isDir();
}

void TCustomFileDirEditKW::ReadFromRegistry()
{
    const auto reg = ApplicationSkemaLight().CreateProjectRegistryObj(true);
    // Stored backslashes become "/" because FolderPart and NamePart split at that character alone.
    // A missing value empties the text.
    S_SetOfferedPath(*this, reg->ReadString(RegistrySubKey, RegistryName, {}).replace(u'\\', u'/'));
}

void TCustomFileDirEditKW::WriteToRegistry()
{
    const auto reg = ApplicationSkemaLight().CreateProjectRegistryObj(false);
    reg->WriteString(RegistrySubKey, RegistryName, text());
}
