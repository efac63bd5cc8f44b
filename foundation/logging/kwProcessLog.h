#pragma once
// The progress window of the shorter processes and the controller that drives it.
//
// A process runs in the user-interface thread and reports through the controller: main and sub step,
// history lines marked information, warning or error, and its end (finished, cancelled, aborted). Every
// change the controller makes to the visible window lets pending events through, so the window repaints
// and its Cancel button works while the process runs. Without a window (propLogWithoutForm) the history
// goes to a plain list.
#include "utils/kwEnumSet.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <exception>
#include <memory>
#include <vector>

class QLabel;
class TfrmProcessLogKW;

enum class TProcessLogStatusKW { prstInit, prstRunning, prstUserCanceled, prstProcessError, prstFinished };
enum class TProcessLogFormStatusKW { frstShow, frstHidden, frstDispResults };
enum class TProcessLogHistoryDisplayTypeKW { hdtNormal, hdtError, hdtWarning };

enum class TProcessLogOptionKW : quint8 {
    propSubAreaVisible,
    propAVIVisible,
    propProgressVisible,
    propHistoryVisible,
    propMainAreaToHist,
    propSubAreaToHist,
    propNoStartEndProcessToHist,
    propCanCancel,
    propFormWidthToAVI,
    propFixedHistoryFont,
    propSaveHistoryNoDateTime,
    propStayOnTop,
    propNeverGetModal,
    propLogWithoutForm,
    propLockBackgroundWindows,
};
using TProcessLogOptionsKW = TEnumSetKW<TProcessLogOptionKW>;

// The animations the window can play without a file of its own.
enum class TStdAnimationKW { saNone, saCopyFile, saFindFile, saDeleteFile };

struct TProcessLogRecordKW
{
    QString LogText;
    QString DateTime; // the time stamp as shown, "dd.mm.yy hh:mm:ss"; empty when read back without one
    TProcessLogHistoryDisplayTypeKW LogType = TProcessLogHistoryDisplayTypeKW::hdtNormal;
};

// The history text of records: "LogFile for: " + AHeader, the legend, an empty line, then one line per
// record, "I ", "W " or "E " followed (unless ANoDateTime) by the time stamp and a blank, then the text.
void S_ProcessLogHistoryToText(const std::vector<TProcessLogRecordKW>& ARecords, const QString& AHeader,
                               bool ANoDateTime, QStringList& AText);

// The history of a controller that runs without a window.
class TProcessLogListKW
{
public:
    void AddLogRecord(const QString& AText, const QString& ADateTime, TProcessLogHistoryDisplayTypeKW ALogType);
    // Always writes the three header lines, even for an empty history.
    void GetLogAsText(const QString& AHeader, bool ANoDateTime, QStringList& AText) const;
    void ClearLog() { FRecords.clear(); }
    bool HasWarnings() const;
    bool HasErrors() const;
    int LogRecordsCount() const { return static_cast<int>(FRecords.size()); }
    const std::vector<TProcessLogRecordKW>& LogRecords() const { return FRecords; }

private:
    std::vector<TProcessLogRecordKW> FRecords;
};

class TProcessLogKW
{
public:
    static constexpr TProcessLogOptionsKW DefaultOptions{
        TProcessLogOptionKW::propSubAreaVisible,  TProcessLogOptionKW::propAVIVisible,
        TProcessLogOptionKW::propProgressVisible, TProcessLogOptionKW::propHistoryVisible,
        TProcessLogOptionKW::propMainAreaToHist,  TProcessLogOptionKW::propSubAreaToHist,
        TProcessLogOptionKW::propCanCancel};

    TProcessLogKW();
    virtual ~TProcessLogKW();
    TProcessLogKW(const TProcessLogKW&) = delete;
    TProcessLogKW& operator=(const TProcessLogKW&) = delete;

    TProcessLogStatusKW Status() const { return FStatus; }
    TProcessLogOptionsKW Options() const { return FOptions; }
    // propLogWithoutForm brings propNeverGetModal with it.
    void SetOptions(TProcessLogOptionsKW AOptions);
    QString LogFileName() const { return FLogFileName; }
    void SetLogFileName(const QString& AValue) { FLogFileName = AValue; }
    TfrmProcessLogKW* ProcessLogForm() const { return FForm.get(); }

    // Without a window the getters answer empty texts or 0 and the setters do nothing; only Title is kept.
    QString Title() const;
    void SetTitle(const QString& AValue);
    QString Description() const;
    void SetDescription(const QString& AValue);
    QString MainAreaTitle() const;
    void SetMainAreaTitle(const QString& AValue);
    QString SubAreaTitle() const;
    void SetSubAreaTitle(const QString& AValue);
    QString HistoryTitle() const;
    void SetHistoryTitle(const QString& AValue);
    QString ProgressTitle() const;
    void SetProgressTitle(const QString& AValue);
    TStdAnimationKW AVI_Type() const;
    void SetAVI_Type(TStdAnimationKW AValue);
    QString AVIFileName() const;
    void SetAVIFileName(const QString& AValue);
    int FormWidth() const;
    void SetFormWidth(int AValue);

    void RunProcess();
    void FinishAndDisplayResults();
    void UserCancelProcess();
    void ErrorAbortProcess();
    void ResetProcess();
    void HideProcessForm();

    void SetMainAreaText(const QString& AText);
    void SetSubAreaText(const QString& AText);
    void AddHistoryText(const QString& AText, TProcessLogHistoryDisplayTypeKW AType);
    void AddHistoryErrorText(const QString& AText);
    void AddHistoryInfoText(const QString& AText);
    void AddHistoryWarningText(const QString& AText);
    // Shows AStatusText as the sub step without logging it, then logs AAddLogText when it is not empty.
    void AddHistoryInfoStatusText(const QString& AAddLogText, const QString& AStatusText);

    bool HasWarnings() const;
    bool HasErrors() const;
    bool HasErrorsOrWarnings() const { return HasWarnings() || HasErrors(); }
    void GetHistoryText(QStringList& AText) const;
    QString HistoryTextAsString() const;
    // Adds the entries of a history text as written by GetHistoryText; lines before the first entry are
    // skipped and lines that start no entry continue the one before.
    void SetHistoryText(const QStringList& AText);
    // Writes the history as UTF-8 to LogFileName, or with Ask to the file the user picks; errors are
    // shown and logged, never raised.
    void SaveHistory(bool Ask);

    // Each logs a line of its kind and, unless propNeverGetModal, shows the box of the same name.
    void S_IBox(const QString& AText);
    void S_EBox(const QString& AText);
    void S_WBox(const QString& AText);
    void S_IBoxRes(const QString& Format, const QVariantList& Args);
    void S_EBoxRes(const QString& Format, const QVariantList& Args);
    void S_WBoxRes(const QString& Format, const QVariantList& Args);

    // Each logs an error line and raises ESchemabankError with its text.
    [[noreturn]] void SchemabankError(const QString& AText);
    [[noreturn]] void SchemabankErrorFmt(const QString& Format, const QVariantList& Args);
    [[noreturn]] void SchemabankDBError(const QString& AText, const std::exception& AE);
    // Logs like SchemabankDBError; raises unless propNeverGetModal.
    void ShowSchemabankDBError(const QString& AText, const std::exception& AE);

private:
    friend class TfrmProcessLogKW;

    // The window is in use: it exists and the controller is not set to run without one.
    bool UsesForm() const;
    void LetMessagesThrough() const;
    QString FormText(QLabel* TfrmProcessLogKW::*ALabel) const;
    void SetFormText(QLabel* TfrmProcessLogKW::*ALabel, const QString& AValue);
    void AddHistoryLine(const QString& AText, const QString& ADateTime, TProcessLogHistoryDisplayTypeKW AType);
    std::vector<TProcessLogRecordKW> HistoryRecords() const;
    void EndProcess(TProcessLogStatusKW AStatus, const QString& AText);
    void WriteHistoryFile(const QString& AFileName) const;

    TProcessLogStatusKW FStatus = TProcessLogStatusKW::prstInit;
    TProcessLogOptionsKW FOptions = DefaultOptions;
    QString FTitle;
    QString FLogFileName;
    std::unique_ptr<TProcessLogListKW> FLogList;
    std::unique_ptr<TfrmProcessLogKW> FForm;
};
