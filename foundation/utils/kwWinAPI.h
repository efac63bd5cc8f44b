#pragma once
// Helpers over the operating system: raw bytes, opening documents through the desktop, well-known
// folders, switching a window's painting off.
#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;

void S_MoveBytes(const void* ASource, void* ADest, qsizetype ACount); // overlapping areas allowed
void S_FillBytes(void* ADest, qsizetype ACount, quint8 AValue);
bool S_CompareBytes(const void* ABuf1, int AOffset1, const void* ABuf2, int AOffset2, qsizetype ACount);

// Window messages have no counterpart in this desktop: nothing is sent and the answer is 0.
qintptr S_SendMessageText(quintptr AHandle, unsigned AMsg, quintptr AWParam, const QString& AText);

// Verbs of S_ShellExecuteFile; any other number asks for the file type's default action.
enum : int { shellVerbOpen = 0, shellVerbPrint = 1, shellVerbExplore = 2 };

// Result codes of opening a document: the codes of S_ShellErrorText are failures, anything above
// shellResultFirstOk a success.
enum : int {
    shellResultFileNotFound = 2,
    shellResultPathNotFound = 3,
    shellResultInvalidExe = 11,
    shellResultNoAssociation = 31,
    shellResultFirstOk = 33,
};

// The message of a failure code; an empty text for success and for codes without a message.
QString S_ShellErrorText(int ACode);

// Performs a verb on an existing file or a URL and answers a result code. Replaceable so tests and
// headless runs never open anything; an empty hook restores the desktop's own.
using TShellExecuteHookKW = std::function<int(const QString& AFileName, const QString& AParameters, int AVerb,
                                              const QString& AWorkDir)>;
TShellExecuteHookKW S_SetShellExecuteHook(TShellExecuteHookKW AHook);

// Opens, prints or shows the file (working folder: the file's own) and answers the failure's text,
// empty on success. A URL ("scheme://...", "mailto:...") goes to the desktop unchecked.
QString S_ShellExecuteFile(const QString& AFileName, const QString& AParameters, int AVerb);

// Well-known folders by their classic numeric identifiers.
enum : int {
    csidlDesktop = 0x00,
    csidlPersonal = 0x05,
    csidlMyMusic = 0x0d,
    csidlMyVideo = 0x0e,
    csidlDesktopDirectory = 0x10,
    csidlFonts = 0x14,
    csidlAppData = 0x1a,
    csidlLocalAppData = 0x1c,
    csidlMyPictures = 0x27,
    csidlProfile = 0x28,
};

// The folder's path; an empty text for an identifier this desktop has no folder for. No owner
// window is involved, and paths are not cut to a length limit.
QString S_SpecialFolderPath(int AFolder);

// Paints nothing of the window while it lives: large rebuilds and collapses are drawn once, at the end.
class TNoRepaintKW
{
public:
    explicit TNoRepaintKW(QWidget& w);
    ~TNoRepaintKW();
    TNoRepaintKW(const TNoRepaintKW&) = delete;
    TNoRepaintKW& operator=(const TNoRepaintKW&) = delete;

private:
    QWidget& FWidget;
    bool FWasEnabled;
};
