/*
 * Wraps raw memory routines, desktop document opening, folder lookup and paint suspension. An open
 * request is sorted into URL or file, a file is checked for existence, and the request then goes
 * through one process-wide replaceable hook. The hook's numeric result is turned into text, so
 * callers see an empty string for success. The default hook maps Qt's yes-or-no answers onto the
 * same codes.
 */
#include "utils/kwWinAPI.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QWidget>

#include <cstring>

void S_MoveBytes(const void* ASource, void* ADest, qsizetype ACount)
{
    if (ACount > 0)
        std::memmove(ADest, ASource, static_cast<size_t>(ACount));
}

void S_FillBytes(void* ADest, qsizetype ACount, quint8 AValue)
{
    if (ACount > 0)
        std::memset(ADest, AValue, static_cast<size_t>(ACount));
}

bool S_CompareBytes(const void* ABuf1, int AOffset1, const void* ABuf2, int AOffset2, qsizetype ACount)
{
    // A zero or negative count compares as equal without touching either pointer.
    if (ACount <= 0)
        return true;
    return std::memcmp(static_cast<const char*>(ABuf1) + AOffset1, static_cast<const char*>(ABuf2) + AOffset2,
                       static_cast<size_t>(ACount)) == 0;
}

qintptr S_SendMessageText(quintptr, unsigned, quintptr, const QString&) { return 0; }

QString S_ShellErrorText(int ACode)
{
    switch (ACode) {
    case 0: return QStringLiteral("The operating system is out of memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied access to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .EXE file is invalid (non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("A sharing violation occurred.");
    case 27: return QStringLiteral("The filename association is incomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not be completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30: return QStringLiteral(
        "The DDE transaction could not be completed because other DDE transactions were being processed.");
    case 31: return QStringLiteral("There is no application associated with the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    default: return {};
    }
}

namespace {

// Tells URLs from file names. A scheme longer than one letter is required so that a drive path
// such as "c:/x" is not taken for scheme "c"; apart from mailto, the text must also contain "://".
bool IsUrl(const QString& name)
{
    const QUrl url(name, QUrl::StrictMode);
    return url.isValid() && url.scheme().size() > 1 && (name.contains(QStringLiteral("://")) || url.scheme() == u"mailto");
}

// The default hook. For a URL both the verb and the parameters are ignored.
int DesktopExecute(const QString& fileName, const QString& parameters, int verb, const QString& workDir)
{
    if (IsUrl(fileName))
        return QDesktopServices::openUrl(QUrl(fileName)) ? shellResultFirstOk : shellResultNoAssociation;
    const QFileInfo info(fileName);
    switch (verb) {
    case shellVerbPrint:
        return shellResultNoAssociation; // the desktop offers no common print action for documents
    case shellVerbExplore:
        // A folder is opened itself; for a file, its containing folder is opened instead.
        return QDesktopServices::openUrl(QUrl::fromLocalFile(info.isDir() ? fileName : workDir))
                   ? shellResultFirstOk
                   : shellResultNoAssociation;
    default:
        // Only executable files receive the parameters, split into arguments; documents go to the
        // desktop, which takes none.
        if (info.isFile() && info.isExecutable())
            return QProcess::startDetached(fileName, QProcess::splitCommand(parameters), workDir)
                       ? shellResultFirstOk
                       : shellResultInvalidExe;
        return QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)) ? shellResultFirstOk
                                                                          : shellResultNoAssociation;
    }
}

TShellExecuteHookKW& ShellHook()
{
    // A function-local static is built on first use, so the hook can be replaced even during
    // static initialization elsewhere.
    static TShellExecuteHookKW hook = DesktopExecute;
    return hook;
}

} // namespace

TShellExecuteHookKW S_SetShellExecuteHook(TShellExecuteHookKW AHook)
{
    TShellExecuteHookKW previous = std::move(ShellHook());
    // The old hook has just been moved out, so the slot must be refilled here, with the default
    // when AHook is empty.
    ShellHook() = AHook ? std::move(AHook) : TShellExecuteHookKW(DesktopExecute);
    return previous;
}

QString S_ShellExecuteFile(const QString& AFileName, const QString& AParameters, int AVerb)
{
    // URLs skip the existence check and reach the hook with an empty working folder.
    if (IsUrl(AFileName))
        return S_ShellErrorText(ShellHook()(AFileName, AParameters, AVerb, QString()));
    const QString fileName = QString(AFileName).replace(u'\\', u'/');
    const QFileInfo info(fileName);
    // A missing file in an existing folder gives code 2, a missing folder code 3; the hook is not
    // called for either.
    if (!info.exists())
        return S_ShellErrorText(info.dir().exists() ? shellResultFileNotFound : shellResultPathNotFound);
    return S_ShellErrorText(ShellHook()(fileName, AParameters, AVerb, info.absolutePath()));
}

QString S_SpecialFolderPath(int AFolder)
{
    QStandardPaths::StandardLocation location;
    switch (AFolder) {
    case csidlDesktop:
    case csidlDesktopDirectory: location = QStandardPaths::DesktopLocation; break;
    case csidlPersonal: location = QStandardPaths::DocumentsLocation; break;
    case csidlMyMusic: location = QStandardPaths::MusicLocation; break;
    case csidlMyVideo: location = QStandardPaths::MoviesLocation; break;
    case csidlFonts: location = QStandardPaths::FontsLocation; break;
    // Both application data identifiers lead to the same folder.
    case csidlAppData:
    case csidlLocalAppData: location = QStandardPaths::GenericDataLocation; break;
    case csidlMyPictures: location = QStandardPaths::PicturesLocation; break;
    case csidlProfile: location = QStandardPaths::HomeLocation; break;
    default: return {};
    }
    return QStandardPaths::writableLocation(location);
}

// Remembers the previous state so guards can nest: an inner guard saves false and restores false,
// leaving painting off until the outermost one ends. The widget must outlive the guard.
TNoRepaintKW::TNoRepaintKW(QWidget& w) : FWidget(w), FWasEnabled(w.updatesEnabled()) { w.setUpdatesEnabled(false); }

TNoRepaintKW::~TNoRepaintKW() { FWidget.setUpdatesEnabled(FWasEnabled); }
