/*
 * Keeps a tree of log messages as a flat list in which each message points to its parent. The list
 * owns the messages, creates them in one place and passes their change and finalize events on to
 * its own handlers. A process log starts as running and collects children until FinalizeMessage
 * derives its result from theirs; a single log is finished from the start. The tree can be written
 * to XML and read back, where nesting of elements replaces the parent pointers. The text functions
 * serve both writing and display, so their words are part of the file format.
 */
#include "kwLogTreeMsg.h"

#include "kwError.h"
#include "kwStrUtils.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

namespace {

const QString RootName = QStringLiteral("LogTreeMessageList");
// Compared as exact text on loading, so changing it makes files written before unreadable.
const QString FileVersion = QStringLiteral("1.0");
const QString CrLf = QStringLiteral("\r\n");

TDateTime Now() { return S_QDateTimeToDateTime(QDateTime::currentDateTime()); }

// A zone-free date-time: the fields are stored as they are, whatever the local clock does that day.
TDateTime FromFields(const QDate& date, const QTime& time)
{
    return S_QDateTimeToDateTime(QDateTime(date, time, Qt::UTC));
}

QString TwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// "dd.mm.yyyy hh:nn:ss." followed by the milliseconds, either three digits or without leading zeros.
QString FormatDate(TDateTime value, bool threeDigitMsecs)
{
    // With 7 milliseconds the end is ".007" for three digits and ".7" without. XML needs the fixed
    // width, because XmlToDate finds the fields by position.
    const QDateTime dt = S_DateTimeToQDateTime(value);
    const QDate d = dt.date();
    const QTime t = dt.time();
    return TwoDigits(d.day()) + u'.' + TwoDigits(d.month()) + u'.'
           + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + u' ' + TwoDigits(t.hour()) + u':'
           + TwoDigits(t.minute()) + u':' + TwoDigits(t.second()) + u'.'
           + QStringLiteral("%1").arg(t.msec(), threeDigitMsecs ? 3 : 0, 10, QLatin1Char('0'));
}

// The "-1" is shorter than a full date, which is how XmlToDate recognizes it and returns NoDate
// again.
QString DateToXml(TDateTime value)
{
    return value == TLogTreeMessageKW::NoDate ? QStringLiteral("-1") : FormatDate(value, true);
}

// Fields are taken by position; the separators between them are not checked.
TDateTime XmlToDate(const QString& text)
{
    // 23 is the length of "05.03.2024 14:07:09.042". A missing attribute arrives as empty text and
    // so also means NoDate; characters beyond the 23rd are ignored.
    if (text.size() < 23)
        return TLogTreeMessageKW::NoDate;
    auto field = [&](int pos, int len) {
        const QString s = text.mid(pos, len);
        // Checked by hand because toInt would accept a sign and would turn unreadable text into 0
        // without a word.
        const bool digits = std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits)
            SchemabankErrorFmt(QStringLiteral("'%s' is not a valid integer value in the date '%s'"), {s, text});
        return s.toInt();
    };
    // In "05.03.2024 14:07:09.042" the year starts at position 6, the month at 3 and the day at 0.
    const QDate date(field(6, 4), field(3, 2), field(0, 2));
    const QTime time(field(11, 2), field(14, 2), field(17, 2), field(20, 3));
    if (!date.isValid() || !time.isValid())
        SchemabankErrorFmt(QStringLiteral("'%s' is not a valid date and time"), {text});
    return FromFields(date, time);
}

// Items are read by position in the document; element names below the root are not examined.
void ReadItems(const QDomElement& parentItem, TLogTreeMessageKW* parent,
               const std::function<TLogTreeMessageKW*(TLogTreeMessageKW*, const QDomElement&)>& create)
{
    // The message for an element is created before its children are read, since they need it as
    // their parent. A parent therefore stands before its children in the list, and the recursion
    // goes as deep as the XML is nested.
    for (QDomElement e = parentItem.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        ReadItems(e, create(parent, e), create);
}

void SetClipboardText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

// LoadFromXMLStream compares with these words literally; change them there as well.
QString LogTreeMessageTypeText(TLogTreeMessageTypeKW value)
{
    return value == TLogTreeMessageTypeKW::lttProcessLog ? QStringLiteral("PROCESSLOG") : QStringLiteral("SINGLELOG");
}

QString LogTreeMessageStatusText(TLogTreeMessageStatusKW value)
{
    return value == TLogTreeMessageStatusKW::ltsRunning ? QStringLiteral("RUNNING") : QStringLiteral("FINISHED");
}

// ltrNone gives an empty text, which loading turns back into ltrNone.
QString LogTreeMessageResultText(TLogTreeMessageResultKW value)
{
    switch (value) {
    case TLogTreeMessageResultKW::ltrInfo:
        return QStringLiteral("INFO");
    case TLogTreeMessageResultKW::ltrWarning:
        return QStringLiteral("WARNING");
    case TLogTreeMessageResultKW::ltrError:
        return QStringLiteral("ERROR");
    case TLogTreeMessageResultKW::ltrNone:
        break;
    }
    return {};
}

// --- TLogTreeMessageKW ---

TLogTreeMessageKW::TLogTreeMessageKW(TLogTreeMessageListKW* ALogTreeMessageList)
    : FLogTreeMessageList(ALogTreeMessageList)
{
}

// 0 while the message is still running, as there is no end to subtract from.
TDateTime TLogTreeMessageKW::DurationAsDateTime() const { return FEndDate == NoDate ? 0 : FEndDate - FStartDate; }

qint64 TLogTreeMessageKW::DurationInMilliSec() const
{
    if (FEndDate == NoDate)
        return 0;
    // Dates carry whole milliseconds; truncating the floating product would lose one now and then.
    return std::llround(std::fabs(FEndDate - FStartDate) * 86'400'000.0);
}

// Counts the steps up to the root: a root message has level 0, its child level 1.
int TLogTreeMessageKW::LogLevel() const
{
    int level = 0;
    for (const TLogTreeMessageKW* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

// Called by the two AddChild methods only. The list's own AddProcessLog and AddSingleLog take a
// parent without this check, so callers that use them directly must pass a process log.
void TLogTreeMessageKW::CheckMayHaveChildren() const
{
    if (FLogType == TLogTreeMessageTypeKW::lttSingleLog)
        SchemabankError(QStringLiteral("You can not add a child to the SingleLog message! ") + FLogTitle + CrLf
                        + QStringLiteral("Use a ProcessLog message to add children!"));
}

TLogTreeMessageKW* TLogTreeMessageKW::AddChildProcessLog(const QString& ALogTitle, const QString& ALogMessage,
                                                         bool ANotifyGUI)
{
    CheckMayHaveChildren();
    return FLogTreeMessageList->AddProcessLog(this, ALogTitle, ALogMessage, ANotifyGUI);
}

TLogTreeMessageKW* TLogTreeMessageKW::AddChildSingleLog(TLogTreeMessageResultKW ALogResult, const QString& ALogTitle,
                                                        const QString& ALogMessage, bool ANotifyGUI)
{
    CheckMayHaveChildren();
    return FLogTreeMessageList->AddSingleLog(this, ALogResult, ALogTitle, ALogMessage, ANotifyGUI);
}

// Does nothing for a single log or a finished process log, so a second call changes neither result
// nor end date. Children still running are finalized first, depth first, as the result is taken
// from theirs. A process log without children counts as ltrInfo.
void TLogTreeMessageKW::FinalizeMessage()
{
    if (FLogType != TLogTreeMessageTypeKW::lttProcessLog || FLogStatus != TLogTreeMessageStatusKW::ltsRunning)
        return;
    // A separate list of pointers: the loop below adds messages to the owning list, which would
    // upset a direct walk over it. The pointers stay valid because the messages themselves do not
    // move.
    const QList<TLogTreeMessageKW*> children = FLogTreeMessageList->GetChildLogMessages(this);
    if (children.isEmpty()) {
        FLogResult = TLogTreeMessageResultKW::ltrInfo;
    } else {
        for (TLogTreeMessageKW* child : children) {
            if (child->FLogType == TLogTreeMessageTypeKW::lttProcessLog
                && child->FLogStatus == TLogTreeMessageStatusKW::ltsRunning) {
                // Must come before the child is finalized, so that the warning counts in the
                // child's result. A forgotten child without messages of its own thus ends as
                // ltrWarning instead of ltrInfo, and so makes this message at least a warning.
                child->AddChildSingleLog(TLogTreeMessageResultKW::ltrWarning,
                                         QStringLiteral("ProcessLog not finalized: ") + child->FLogTitle, {}, true);
                child->FinalizeMessage();
            }
        }
        // Only the children decide: the message's own earlier result does not count.
        FLogResult = TLogTreeMessageResultKW::ltrNone;
        // Taking the maximum requires the enum values to rise with severity: children with
        // ltrInfo, ltrError and ltrWarning give ltrError.
        for (const TLogTreeMessageKW* child : children)
            FLogResult = std::max(FLogResult, child->FLogResult);
    }
    // Status and end date are set before the events, so handlers see the finished message, and a
    // handler that finalizes it again returns at once.
    FLogStatus = TLogTreeMessageStatusKW::ltsFinished;
    FEndDate = Now();
    if (OnFinalize)
        OnFinalize(this);
    if (OnChange)
        OnChange(this);
}

// Looks at this message and its direct children only. Deeper messages count through the result a
// child took from them when it was finalized.
TLogTreeMessageResultKW TLogTreeMessageKW::HighestLogResult() const
{
    TLogTreeMessageResultKW result = FLogResult;
    for (const TLogTreeMessageKW* child : FLogTreeMessageList->GetChildLogMessages(this))
        result = std::max(result, child->FLogResult);
    return result;
}

void TLogTreeMessageKW::UpdateListStatusText(const QString& AText) { FLogTreeMessageList->UpdateStatusText(AText); }

// One "name = value" line per property, then the message text on lines of its own, with CR LF
// throughout as the text goes to the clipboard.
QString TLogTreeMessageKW::GetMessageAsText() const
{
    QString text = QStringLiteral("LogTitle = ") + FLogTitle + CrLf;
    text += QStringLiteral("LogType = ") + LogTreeMessageTypeText(FLogType) + CrLf;
    text += QStringLiteral("LogStatus = ") + LogTreeMessageStatusText(FLogStatus) + CrLf;
    text += QStringLiteral("LogResult = ") + LogTreeMessageResultText(FLogResult) + CrLf;
    text += QStringLiteral("LogLevel = ") + QString::number(LogLevel()) + CrLf;
    text += QStringLiteral("StartDate = ") + FormatDate(FStartDate, false) + CrLf;
    text += QStringLiteral("EndDate = ") + FormatDate(FEndDate, false) + CrLf;
    text += QStringLiteral("DurationInMilliSec = ") + QString::number(DurationInMilliSec()) + CrLf;
    text += QStringLiteral("LogMessage =") + CrLf;
    return text + S_JoinLinesCrLf(FLogMessage);
}

void TLogTreeMessageKW::CopyToClipboard() const { SetClipboardText(GetMessageAsText()); }

// --- TLogTreeMessageListKW ---

TLogTreeMessageListKW::TLogTreeMessageListKW() = default;
TLogTreeMessageListKW::~TLogTreeMessageListKW() = default;

// Scans the whole list and keeps the order of adding; a null parent gives the root messages. The
// list still owns what is returned.
QList<TLogTreeMessageKW*> TLogTreeMessageListKW::GetChildLogMessages(const TLogTreeMessageKW* AParent) const
{
    QList<TLogTreeMessageKW*> children;
    for (const auto& m : FMessages)
        if (m->FParent == AParent)
            children.append(m.get());
    return children;
}

// The single place where messages are created, for new ones and loaded ones alike, so the wiring
// of the events and the add notification hold for both. AParent may be null for a root; otherwise
// it should belong to this list, or the XML writer will not reach the message.
TLogTreeMessageKW* TLogTreeMessageListKW::CreateLogTreeMessage(
    TLogTreeMessageKW* AParent, TLogTreeMessageTypeKW ALogType, TLogTreeMessageStatusKW ALogStatus,
    TLogTreeMessageResultKW ALogResult, const QString& ALogTitle, const QString& ALogMessage, TDateTime AStartDate,
    TDateTime AEndDate, bool ANotifyGUI)
{
    std::unique_ptr<TLogTreeMessageKW> m(new TLogTreeMessageKW(this));
    m->FParent = AParent;
    m->FLogType = ALogType;
    m->FLogStatus = ALogStatus;
    m->FLogResult = ALogResult;
    m->FLogTitle = ALogTitle;
    // Kept as separate lines and joined with CR LF again for text and XML.
    m->FLogMessage = S_SplitLines(ALogMessage);
    m->FStartDate = AStartDate;
    m->FEndDate = AEndDate;
    // The list's handler is looked up when the event fires, so one assigned after the message was
    // created is still called. The lambda holds the list's address, so the list must stay where it
    // is while it has messages.
    m->OnChange = [this](TLogTreeMessageKW* msg) {
        if (OnChangeLogMessage)
            OnChangeLogMessage(msg);
    };
    m->OnFinalize = [this](TLogTreeMessageKW* msg) {
        if (OnFinalizeLogMessage)
            OnFinalizeLogMessage(msg);
    };
    // Taken before the move, which leaves m empty.
    TLogTreeMessageKW* added = m.get();
    FMessages.push_back(std::move(m));
    // Fired when the message is already in the list, so a handler can find it there along with its
    // siblings.
    if (OnAddLogMessage)
        OnAddLogMessage(added, ANotifyGUI);
    return added;
}

// Starts without result and end date; both come with FinalizeMessage.
TLogTreeMessageKW* TLogTreeMessageListKW::AddProcessLog(TLogTreeMessageKW* AParent, const QString& ALogTitle,
                                                        const QString& ALogMessage, bool ANotifyGUI)
{
    return CreateLogTreeMessage(AParent, TLogTreeMessageTypeKW::lttProcessLog, TLogTreeMessageStatusKW::ltsRunning,
                                TLogTreeMessageResultKW::ltrNone, ALogTitle, ALogMessage, Now(),
                                TLogTreeMessageKW::NoDate, ANotifyGUI);
}

TLogTreeMessageKW* TLogTreeMessageListKW::AddSingleLog(TLogTreeMessageKW* AParent, TLogTreeMessageResultKW ALogResult,
                                                       const QString& ALogTitle, const QString& ALogMessage,
                                                       bool ANotifyGUI)
{
    // Start read before end, so a single log never ends before it starts.
    const TDateTime start = Now();
    const TDateTime end = Now();
    return CreateLogTreeMessage(AParent, TLogTreeMessageTypeKW::lttSingleLog, TLogTreeMessageStatusKW::ltsFinished,
                                ALogResult, ALogTitle, ALogMessage, start, end, ANotifyGUI);
}

TLogTreeMessageKW* TLogTreeMessageListKW::AddRootProcessLog(const QString& ALogTitle, const QString& ALogMessage,
                                                            bool ANotifyGUI)
{
    return AddProcessLog(nullptr, ALogTitle, ALogMessage, ANotifyGUI);
}

TLogTreeMessageKW* TLogTreeMessageListKW::AddRootSingleLog(TLogTreeMessageResultKW ALogResult,
                                                           const QString& ALogTitle, const QString& ALogMessage,
                                                           bool ANotifyGUI)
{
    return AddSingleLog(nullptr, ALogResult, ALogTitle, ALogMessage, ANotifyGUI);
}

// Destroys the messages, so pointers handed out earlier become invalid. The event comes
// afterwards, when the list is already empty, and handlers must drop such pointers without using
// them.
void TLogTreeMessageListKW::Clear()
{
    FMessages.clear();
    if (OnClearLogMessages)
        OnClearLogMessages(this);
}

// Covers messages of every level, unlike the method of the same name on a message. The search can
// stop at the first error because no result ranks higher.
TLogTreeMessageResultKW TLogTreeMessageListKW::HighestLogResult() const
{
    TLogTreeMessageResultKW result = TLogTreeMessageResultKW::ltrNone;
    for (const auto& m : FMessages) {
        result = std::max(result, m->FLogResult);
        if (result == TLogTreeMessageResultKW::ltrError)
            break;
    }
    return result;
}

void TLogTreeMessageListKW::UpdateStatusText(const QString& AText)
{
    if (OnUpdateStatusText)
        OnUpdateStatusText(AText);
}

void TLogTreeMessageListKW::LoadFromXMLFile(const QString& AFileName)
{
    // Opening comes before the list is cleared, so a file that cannot be opened leaves the current
    // messages in place.
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        SchemabankErrorFmt(QStringLiteral("Cannot open file \"%s\": %s"), {AFileName, file.errorString()});
    // The buffer reads from this array without copying it, so the array must live until loading is
    // done.
    QByteArray bytes = file.readAll();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromXMLStream(buffer);
}

// Replaces the content of the list. Clearing comes first, so a text that turns out to be malformed
// or of the wrong version leaves the list empty, and a bad date further down leaves the items read
// before it.
void TLogTreeMessageListKW::LoadFromXMLStream(QIODevice& AStream)
{
    Clear();
    QDomDocument doc;
    QString error;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&AStream, &error, &line, &column))
        SchemabankErrorFmt(QStringLiteral("XML error in line %d, column %d: %s"), {line, column, error});
    const QDomElement root = doc.documentElement();
    if (root.tagName() != RootName)
        SchemabankErrorFmt(QStringLiteral("Wrong LogTree XML file format!\r\n\r\nExpected root node: %s\r\n"
                                          "Found root node: %s"),
                           {RootName, root.tagName()});
    if (!root.hasAttribute(QStringLiteral("Version")) || root.attribute(QStringLiteral("Version")) != FileVersion)
        SchemabankErrorFmt(QStringLiteral("Wrong LogTree XML file version!\r\n\r\nNeeded version is: %s"),
                           {FileVersion});
    ReadItems(root, nullptr, [this](TLogTreeMessageKW* parent, const QDomElement& e) {
        // A missing attribute gives an empty text, so each property falls back to its default:
        // single log, finished, no result, no date. Unknown words fall back in the same way.
        auto text = [&](const char* name) { return e.attribute(QString::fromLatin1(name)); };
        const QString result = text("LogResult");
        // Goes past the AddChild methods, so the stored status, result and dates are kept as they
        // are. Nothing here refuses children below a single log.
        return CreateLogTreeMessage(
            parent,
            text("LogType") == u"PROCESSLOG" ? TLogTreeMessageTypeKW::lttProcessLog : TLogTreeMessageTypeKW::lttSingleLog,
            text("LogStatus") == u"RUNNING" ? TLogTreeMessageStatusKW::ltsRunning : TLogTreeMessageStatusKW::ltsFinished,
            result == u"INFO"      ? TLogTreeMessageResultKW::ltrInfo
            : result == u"WARNING" ? TLogTreeMessageResultKW::ltrWarning
            : result == u"ERROR"   ? TLogTreeMessageResultKW::ltrError
                                   : TLogTreeMessageResultKW::ltrNone,
            text("LogTitle"), text("LogMessage"), XmlToDate(text("StartDate")), XmlToDate(text("EndDate")), true);
    });
}

// The XML is first built in memory, so an error while writing it does not touch the file.
// QSaveFile then replaces the target only on commit; if opening, writing or committing fails, a
// previous file stays whole.
void TLogTreeMessageListKW::WriteToXMLFile(const QString& AFileName) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteToXMLStream(buffer);
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(buffer.data()) != buffer.data().size() || !file.commit())
        SchemabankErrorFmt(QStringLiteral("Cannot write file \"%s\": %s"), {AFileName, file.errorString()});
}

void TLogTreeMessageListKW::WriteToXMLStream(QIODevice& AStream) const
{
    // One pass collects the children of every message, so writing stays linear in the number of messages.
    QHash<const TLogTreeMessageKW*, QList<const TLogTreeMessageKW*>> children;
    // Root messages are collected under the null key, and siblings keep their order of adding.
    for (const auto& m : FMessages)
        children[m->FParent].append(m.get());

    QXmlStreamWriter xml(&AStream);
    xml.writeStartDocument();
    xml.writeStartElement(RootName);
    xml.writeAttribute(QStringLiteral("Version"), FileVersion);
    xml.writeAttribute(QStringLiteral("Application"), QCoreApplication::applicationFilePath());
    // A std::function rather than auto, because the lambda has to call itself by name.
    std::function<void(const TLogTreeMessageKW*)> writeItem = [&](const TLogTreeMessageKW* m) {
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeAttribute(QStringLiteral("LogTitle"), m->FLogTitle);
        xml.writeAttribute(QStringLiteral("LogType"), LogTreeMessageTypeText(m->FLogType));
        xml.writeAttribute(QStringLiteral("LogStatus"), LogTreeMessageStatusText(m->FLogStatus));
        xml.writeAttribute(QStringLiteral("LogResult"), LogTreeMessageResultText(m->FLogResult));
        xml.writeAttribute(QStringLiteral("StartDate"), DateToXml(m->FStartDate));
        xml.writeAttribute(QStringLiteral("EndDate"), DateToXml(m->FEndDate));
        // The writer escapes line breaks in attribute values, so a message of several lines
        // survives the XML rule that turns raw breaks in attributes into blanks.
        xml.writeAttribute(QStringLiteral("LogMessage"), S_JoinLinesCrLf(m->FLogMessage));
        // A message without children has no entry, and value then returns an empty list, which
        // ends the recursion.
        for (const TLogTreeMessageKW* child : children.value(m))
            writeItem(child);
        xml.writeEndElement();
    };
    for (const TLogTreeMessageKW* root : children.value(nullptr))
        writeItem(root);
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer only remembers a failed write to the device, so it is asked once at the end.
    if (xml.hasError())
        SchemabankError(QStringLiteral("Cannot write the LogTree XML stream"));
}

// The writer produces UTF-8. Splitting and joining the text again gives uniform CR LF line ends,
// whatever the writer used.
void TLogTreeMessageListKW::CopyXMLToClipboard() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteToXMLStream(buffer);
    SetClipboardText(S_JoinLinesCrLf(S_SplitLines(QString::fromUtf8(buffer.data()))));
}
