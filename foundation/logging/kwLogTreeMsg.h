#pragma once
// The log-message tree of long processes: process logs that collect child messages and are finalized
// when their work ends, single logs that carry one result, all held in one flat store per process, with
// the XML file in which a run's log is saved and from which the log viewer reads it again.
#include "utils/kwDateTime.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TLogTreeMessageKW;
class TLogTreeMessageListKW;

// The ordinals count: results are compared by severity.
enum class TLogTreeMessageTypeKW : quint8 { lttProcessLog, lttSingleLog };
enum class TLogTreeMessageStatusKW : quint8 { ltsRunning, ltsFinished };
enum class TLogTreeMessageResultKW : quint8 { ltrNone, ltrInfo, ltrWarning, ltrError };

// The texts of the XML file and of the message text ("" for ltrNone).
QString LogTreeMessageTypeText(TLogTreeMessageTypeKW value);
QString LogTreeMessageStatusText(TLogTreeMessageStatusKW value);
QString LogTreeMessageResultText(TLogTreeMessageResultKW value);

using TLogTreeMessageEventKW = std::function<void(TLogTreeMessageKW* ALogTreeMessage)>;
// ANotifyGUI tells a viewer whether to bring the new message into view.
using TLogTreeMessageAddEventKW = std::function<void(TLogTreeMessageKW* ALogTreeMessage, bool ANotifyGUI)>;
using TLogTreeStatusTextEventKW = std::function<void(const QString& AStatusText)>;
using TLogTreeNotifyEventKW = std::function<void(TLogTreeMessageListKW* Sender)>;

class TLogTreeMessageKW
{
public:
    // The value of EndDate while a process log is still running.
    static constexpr TDateTime NoDate = -1;

    TLogTreeMessageListKW* LogTreeMessageList() const { return FLogTreeMessageList; }
    TLogTreeMessageKW* Parent() const { return FParent; }
    TLogTreeMessageTypeKW LogType() const { return FLogType; }
    TLogTreeMessageStatusKW LogStatus() const { return FLogStatus; }
    TLogTreeMessageResultKW LogResult() const { return FLogResult; }
    const QString& LogTitle() const { return FLogTitle; }
    const QStringList& LogMessage() const { return FLogMessage; }
    TDateTime StartDate() const { return FStartDate; }
    TDateTime EndDate() const { return FEndDate; }

    TLogTreeMessageEventKW OnChange;
    TLogTreeMessageEventKW OnFinalize;

    TDateTime DurationAsDateTime() const;
    qint64 DurationInMilliSec() const;
    int LogLevel() const;

    TLogTreeMessageKW* AddChildProcessLog(const QString& ALogTitle, const QString& ALogMessage, bool ANotifyGUI);
    TLogTreeMessageKW* AddChildSingleLog(TLogTreeMessageResultKW ALogResult, const QString& ALogTitle,
                                         const QString& ALogMessage, bool ANotifyGUI);
    // Ends a running process log: open process logs below are closed with a warning, and the result
    // becomes the worst result of the direct children (ltrInfo without children).
    void FinalizeMessage();
    // The worse of the own result and those of the direct children.
    TLogTreeMessageResultKW HighestLogResult() const;
    void UpdateListStatusText(const QString& AText);
    QString GetMessageAsText() const;
    void CopyToClipboard() const;

private:
    friend class TLogTreeMessageListKW;
    explicit TLogTreeMessageKW(TLogTreeMessageListKW* ALogTreeMessageList);
    void CheckMayHaveChildren() const;

    TLogTreeMessageListKW* FLogTreeMessageList;
    TLogTreeMessageKW* FParent = nullptr;
    TLogTreeMessageTypeKW FLogType = TLogTreeMessageTypeKW::lttSingleLog;
    TLogTreeMessageStatusKW FLogStatus = TLogTreeMessageStatusKW::ltsRunning;
    TLogTreeMessageResultKW FLogResult = TLogTreeMessageResultKW::ltrNone;
    QString FLogTitle;
    QStringList FLogMessage;
    TDateTime FStartDate = 0;
    TDateTime FEndDate = 0;
};

// Owns every message of one process in creation order; the tree exists only through the Parent links,
// so a parent always precedes its children and store order is the order of siblings everywhere.
class TLogTreeMessageListKW
{
public:
    TLogTreeMessageListKW();
    ~TLogTreeMessageListKW();
    TLogTreeMessageListKW(const TLogTreeMessageListKW&) = delete;
    TLogTreeMessageListKW& operator=(const TLogTreeMessageListKW&) = delete;

    TLogTreeMessageAddEventKW OnAddLogMessage;
    TLogTreeMessageEventKW OnChangeLogMessage;
    TLogTreeNotifyEventKW OnClearLogMessages;
    TLogTreeMessageEventKW OnFinalizeLogMessage;
    TLogTreeStatusTextEventKW OnUpdateStatusText;

    int LogTreeMessagesCount() const { return static_cast<int>(FMessages.size()); }
    TLogTreeMessageKW* LogTreeMessages(int Index) const { return FMessages.at(static_cast<size_t>(Index)).get(); }
    // The direct children of AParent in store order; the roots for nullptr.
    QList<TLogTreeMessageKW*> GetChildLogMessages(const TLogTreeMessageKW* AParent) const;

    TLogTreeMessageKW* AddRootProcessLog(const QString& ALogTitle, const QString& ALogMessage, bool ANotifyGUI);
    TLogTreeMessageKW* AddRootSingleLog(TLogTreeMessageResultKW ALogResult, const QString& ALogTitle,
                                        const QString& ALogMessage, bool ANotifyGUI);
    void Clear();
    // The worst result of all messages; ltrNone for an empty list.
    TLogTreeMessageResultKW HighestLogResult() const;
    // The first AMax error entries at any depth, one a line as "title: message" (the title alone without a
    // message): the reason a box gives when a run that the user started failed, so it is not left to be found
    // deep in the tree.
    QString FirstErrorsText(int AMax = 5) const;
    void UpdateStatusText(const QString& AText);

    // The deepest nesting of items a file may have; deeper files are refused with an error naming the file.
    static constexpr int MaxLogTreeDepth = 1000;

    void LoadFromXMLFile(const QString& AFileName);
    void LoadFromXMLStream(QIODevice& AStream);
    void WriteToXMLFile(const QString& AFileName) const;
    void WriteToXMLStream(QIODevice& AStream) const;
    void CopyXMLToClipboard() const;

private:
    friend class TLogTreeMessageKW;
    void LoadFromXML(QIODevice& AStream, const QString& AFileName);
    TLogTreeMessageKW* CreateLogTreeMessage(TLogTreeMessageKW* AParent, TLogTreeMessageTypeKW ALogType,
                                            TLogTreeMessageStatusKW ALogStatus, TLogTreeMessageResultKW ALogResult,
                                            const QString& ALogTitle, const QString& ALogMessage,
                                            TDateTime AStartDate, TDateTime AEndDate, bool ANotifyGUI);
    TLogTreeMessageKW* AddProcessLog(TLogTreeMessageKW* AParent, const QString& ALogTitle,
                                     const QString& ALogMessage, bool ANotifyGUI);
    TLogTreeMessageKW* AddSingleLog(TLogTreeMessageKW* AParent, TLogTreeMessageResultKW ALogResult,
                                    const QString& ALogTitle, const QString& ALogMessage, bool ANotifyGUI);

    std::vector<std::unique_ptr<TLogTreeMessageKW>> FMessages;
};
