/*
 * Keeps a log as a flat, owning list of messages linked by parent pointers, and converts it to and
 * from XML and to plain text for the clipboard. New messages pass through one factory, which
 * stores a message before announcing it, so children follow their parents in the list. A process
 * message starts out running and takes its result from its direct children when it is finalized;
 * messages report finishing and changes through their own callbacks, which the list passes on to
 * its listener. Loading empties the list, parses the complete document and then feeds the items
 * through the same factory.
 */
#include "logging/kwLogTreeMsg.h"

#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Name and version are written to each file and demanded again on loading, so changing either one
// makes files saved earlier unreadable.
const QString RootName = QStringLiteral("LogTreeMessageList");
const QString FileVersion = QStringLiteral("1.0");
const QString CrLf = QStringLiteral("\r\n");

// Local time as the UTC clock plus the zone's offset, the offset asked of the zone once a second (zone
// changes fall on whole seconds): a local-time read consults the zone database on every call, microseconds
// each, which a log of a hundred thousand entries feels.
TDateTime Now()
{
    // No real clock reading equals this start value, so the first call in each thread fetches the
    // offset.
    thread_local qint64 offsetSecond = std::numeric_limits<qint64>::min();
    thread_local int offset = 0;
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const qint64 second = utc.toSecsSinceEpoch();
    if (second != offsetSecond) {
        // For a zone two hours ahead the offset is 7200, and 10:00:00 UTC becomes a value whose
        // fields read 12:00:00. Any change of the second refreshes it, also when the clock is set
        // back.
        offset = utc.toLocalTime().offsetFromUtc();
        offsetSecond = second;
    }
    // A UTC value shifted by the offset carries the local date and time in its fields.
    return S_QDateTimeToDateTime(utc.addSecs(offset));
}

// A zone-free date-time: the fields are stored as they are, whatever the local clock does that day.
TDateTime FromFields(const QDate& date, const QTime& time)
{
    // As local time, an hour skipped when the clocks go forward would be invalid or get shifted;
    // UTC has no such gaps.
    return S_QDateTimeToDateTime(QDateTime(date, time, Qt::UTC));
}

QString TwoDigits(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// "dd.mm.yyyy hh:nn:ss." followed by the milliseconds, either three digits or without leading zeros.
QString FormatDate(TDateTime value, bool threeDigitMsecs)
{
    // Five milliseconds end as ".005" with three digits and as ".5" without; the second form is
    // too short for XmlToDate to read.
    const QDateTime dt = S_DateTimeToQDateTime(value);
    const QDate d = dt.date();
    const QTime t = dt.time();
    return TwoDigits(d.day()) + u'.' + TwoDigits(d.month()) + u'.'
           + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + u' ' + TwoDigits(t.hour()) + u':'
           + TwoDigits(t.minute()) + u':' + TwoDigits(t.second()) + u'.'
           + QStringLiteral("%1").arg(t.msec(), threeDigitMsecs ? 3 : 0, 10, QLatin1Char('0'));
}

QString DateToXml(TDateTime value)
{
    return value == TLogTreeMessageKW::NoDate ? QStringLiteral("-1") : FormatDate(value, true);
}

// Fields are taken by position; the separators between them are not checked.
TDateTime XmlToDate(const QString& text)
{
    // The full form has 23 characters, so the "-1" that DateToXml writes and a missing attribute
    // both come out as NoDate. Anything after the 23rd character is ignored.
    if (text.size() < 23)
        return TLogTreeMessageKW::NoDate;
    auto field = [&](int pos, int len) {
        const QString s = text.mid(pos, len);
        // toInt() alone would also accept a sign, so "-1" in a two-digit field would pass as a
        // number.
        const bool digits = std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (!digits)
            SchemabankErrorFmt(QStringLiteral("'%s' is not a valid integer value in the date '%s'"), {s, text});
        return s.toInt();
    };
    // Day, month and year start at positions 0, 3 and 6; hour, minute, second and milliseconds at
    // 11, 14, 17 and 20.
    const QDate date(field(6, 4), field(3, 2), field(0, 2));
    const QTime time(field(11, 2), field(14, 2), field(17, 2), field(20, 3));
    // Digits alone are not enough: month 13 or hour 25 gets past the field check and is refused
    // here.
    if (!date.isValid() || !time.isValid())
        SchemabankErrorFmt(QStringLiteral("'%s' is not a valid date and time"), {text});
    return FromFields(date, time);
}

// One item of the file as parsed, before any message is made of it.
struct XmlItem
{
    int parent; // index in the parsed items, -1 below the root
    QXmlStreamAttributes attributes;
};

// Parses the whole document first, so a file that is not well-formed leaves the list empty. The items
// are collected iteratively in document order (parents before children), so the nesting depth costs no
// stack; a depth beyond MaxLogTreeDepth is refused all the same, as no process nests that deep and the
// views of a tree nest their rows as deep as the file.
QList<XmlItem> ParseXmlItems(QIODevice& stream, const QString& fileName)
{
    QXmlStreamReader xml(&stream);
    // With namespaces off a prefix is just part of the name, and one that is not declared does not
    // count as an error.
    xml.setNamespaceProcessing(false);
    QList<XmlItem> items;
    QList<int> open; // the enclosing items of the current position, innermost last
    bool rootSeen = false;
    int depth = 0;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 1) {
                rootSeen = true;
                const QString rootName = xml.qualifiedName().toString();
                if (rootName != RootName)
                    SchemabankErrorFmt(QStringLiteral("Wrong LogTree XML file format!\r\n\r\nExpected root node: %s\r\n"
                                                      "Found root node: %s"),
                                       {RootName, rootName});
                const QXmlStreamAttributes attributes = xml.attributes();
                if (!attributes.hasAttribute(QStringLiteral("Version"))
                    || attributes.value(QStringLiteral("Version")) != FileVersion)
                    SchemabankErrorFmt(QStringLiteral("Wrong LogTree XML file version!\r\n\r\nNeeded version is: %s"),
                                       {FileVersion});
                continue;
            }
            // The root has depth 1 and is not counted as a level, so an item directly below it, at
            // depth 2, is at level 1.
            if (depth - 1 > TLogTreeMessageListKW::MaxLogTreeDepth)
                SchemabankErrorFmt(QStringLiteral("The LogTree XML file %s nests its items deeper than %d levels"),
                                   {fileName.isEmpty() ? QStringLiteral("(stream)") : fileName,
                                    TLogTreeMessageListKW::MaxLogTreeDepth});
            // The element's own name is not looked at. For an item A containing B, followed by C
            // beside A, the parents recorded are -1, 0 and -1.
            items.append({open.isEmpty() ? -1 : open.last(), xml.attributes()});
            open.append(static_cast<int>(items.size() - 1));
        } else if (token == QXmlStreamReader::EndElement) {
            // The root was never put on the open list, so its end tag, at depth 1, must not remove
            // anything.
            if (depth > 1)
                open.removeLast();
            --depth;
        }
    }
    // atEnd() is true after an error as well as at the end of the document, so the two cases are
    // told apart only after the loop.
    if (xml.hasError() || !rootSeen) {
        const QString error = xml.hasError() ? xml.errorString() : QStringLiteral("no root element");
        SchemabankErrorFmt(QStringLiteral("XML error in line %d, column %d: %s"),
                           {static_cast<qint64>(xml.lineNumber()), static_cast<qint64>(xml.columnNumber()), error});
    }
    return items;
}

void SetClipboardText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

// The words returned by this function and the next two are the ones LoadFromXML compares with. A
// word it does not know is read as a single log, as finished or as no result, so renaming one
// changes how existing files load.
QString LogTreeMessageTypeText(TLogTreeMessageTypeKW value)
{
    return value == TLogTreeMessageTypeKW::lttProcessLog ? QStringLiteral("PROCESSLOG") : QStringLiteral("SINGLELOG");
}

QString LogTreeMessageStatusText(TLogTreeMessageStatusKW value)
{
    return value == TLogTreeMessageStatusKW::ltsRunning ? QStringLiteral("RUNNING") : QStringLiteral("FINISHED");
}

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

// A running message has no end yet and reports zero. The difference keeps its sign here, whereas
// DurationInMilliSec takes the absolute value.
TDateTime TLogTreeMessageKW::DurationAsDateTime() const { return FEndDate == NoDate ? 0 : FEndDate - FStartDate; }

// The dates count in days, so a difference of 0.5 gives 43,200,000 milliseconds.
qint64 TLogTreeMessageKW::DurationInMilliSec() const
{
    if (FEndDate == NoDate)
        return 0;
    // Dates carry whole milliseconds; truncating the floating product would lose one now and then.
    return std::llround(std::fabs(FEndDate - FStartDate) * 86'400'000.0);
}

int TLogTreeMessageKW::LogLevel() const
{
    // Counts the ancestors, so a root message is at level 0, the same numbering the tree view uses
    // for its nodes.
    int level = 0;
    for (const TLogTreeMessageKW* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

// Called by the message's own two methods for adding children. The list's methods that take a
// parent do not check it, so code calling those directly must keep to the rule itself.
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

void TLogTreeMessageKW::FinalizeMessage()
{
    // A single log, or a process already finished, is left untouched, so a second call neither
    // moves the end date nor raises the events again.
    if (FLogType != TLogTreeMessageTypeKW::lttProcessLog || FLogStatus != TLogTreeMessageStatusKW::ltsRunning)
        return;
    // This is a separate list of pointers, so the messages added to the log during the loop do not
    // disturb the iteration.
    const QList<TLogTreeMessageKW*> children = FLogTreeMessageList->GetChildLogMessages(this);
    if (children.isEmpty()) {
        // A process that logged nothing below itself counts as having gone well.
        FLogResult = TLogTreeMessageResultKW::ltrInfo;
    } else {
        for (TLogTreeMessageKW* child : children) {
            if (child->FLogType == TLogTreeMessageTypeKW::lttProcessLog
                && child->FLogStatus == TLogTreeMessageStatusKW::ltsRunning) {
                // The warning is added before the child is finalized, so it is among the entries
                // that decide the child's result: a child holding only information ends as a
                // warning, and passes that on to this message. The call repeats the same for
                // running messages further down.
                child->AddChildSingleLog(TLogTreeMessageResultKW::ltrWarning,
                                         QStringLiteral("ProcessLog not finalized: ") + child->FLogTitle, {}, true);
                child->FinalizeMessage();
            }
        }
        // Only the children decide: the message's own earlier result does not count.
        FLogResult = TLogTreeMessageResultKW::ltrNone;
        // std::max compares the enumerators' values, so the enumeration has to list the results
        // from the mildest to the gravest.
        for (const TLogTreeMessageKW* child : children)
            FLogResult = std::max(FLogResult, child->FLogResult);
    }
    FLogStatus = TLogTreeMessageStatusKW::ltsFinished;
    FEndDate = Now();
    // Status, result and end date are set by now, so handlers see the finished message. The tree
    // view folds the branch on the first event and refreshes the node's text and picture on the
    // second.
    if (OnFinalize)
        OnFinalize(this);
    if (OnChange)
        OnChange(this);
}

TLogTreeMessageResultKW TLogTreeMessageKW::HighestLogResult() const
{
    // Looks one level down only. Results from deeper levels count once the children in between
    // have been finalized and have taken them over.
    TLogTreeMessageResultKW result = FLogResult;
    for (const TLogTreeMessageKW* child : FLogTreeMessageList->GetChildLogMessages(this))
        result = std::max(result, child->FLogResult);
    return result;
}

void TLogTreeMessageKW::UpdateListStatusText(const QString& AText) { FLogTreeMessageList->UpdateStatusText(AText); }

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
    // The message text comes last because it can run over several lines.
    text += QStringLiteral("LogMessage =") + CrLf;
    return text + S_JoinLinesCrLf(FLogMessage);
}

void TLogTreeMessageKW::CopyToClipboard() const { SetClipboardText(GetMessageAsText()); }

// --- TLogTreeMessageListKW ---

TLogTreeMessageListKW::TLogTreeMessageListKW() = default;
TLogTreeMessageListKW::~TLogTreeMessageListKW() = default;

QList<TLogTreeMessageKW*> TLogTreeMessageListKW::GetChildLogMessages(const TLogTreeMessageKW* AParent) const
{
    // Walks the whole list, so the cost grows with the size of the log and not with the number of
    // children. The children come in the order they were added, and nullptr as parent gives the
    // root messages.
    QList<TLogTreeMessageKW*> children;
    for (const auto& m : FMessages)
        if (m->FParent == AParent)
            children.append(m.get());
    return children;
}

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
    m->FLogMessage = S_SplitLines(ALogMessage);
    m->FStartDate = AStartDate;
    m->FEndDate = AEndDate;
    // The list's event is looked up when the callback fires, not now, so a listener attached or
    // replaced after the message was created still hears about it.
    m->OnChange = [this](TLogTreeMessageKW* msg) {
        if (OnChangeLogMessage)
            OnChangeLogMessage(msg);
    };
    m->OnFinalize = [this](TLogTreeMessageKW* msg) {
        if (OnFinalizeLogMessage)
            OnFinalizeLogMessage(msg);
    };
    // The plain pointer is taken before the move empties m. The list keeps the ownership, and the
    // pointer handed out stays valid until Clear or the end of the list.
    TLogTreeMessageKW* added = m.get();
    FMessages.push_back(std::move(m));
    // The message is stored before it is announced, so a listener that reads the list already
    // finds it there.
    if (OnAddLogMessage)
        OnAddLogMessage(added, ANotifyGUI);
    return added;
}

TLogTreeMessageKW* TLogTreeMessageListKW::AddProcessLog(TLogTreeMessageKW* AParent, const QString& ALogTitle,
                                                        const QString& ALogMessage, bool ANotifyGUI)
{
    // NoDate as the end makes both duration methods return zero until FinalizeMessage sets the
    // real end.
    return CreateLogTreeMessage(AParent, TLogTreeMessageTypeKW::lttProcessLog, TLogTreeMessageStatusKW::ltsRunning,
                                TLogTreeMessageResultKW::ltrNone, ALogTitle, ALogMessage, Now(),
                                TLogTreeMessageKW::NoDate, ANotifyGUI);
}

TLogTreeMessageKW* TLogTreeMessageListKW::AddSingleLog(TLogTreeMessageKW* AParent, TLogTreeMessageResultKW ALogResult,
                                                       const QString& ALogTitle, const QString& ALogMessage,
                                                       bool ANotifyGUI)
{
    // One reading of the clock for both ends: a single log has no duration.
    const TDateTime now = Now();
    return CreateLogTreeMessage(AParent, TLogTreeMessageTypeKW::lttSingleLog, TLogTreeMessageStatusKW::ltsFinished,
                                ALogResult, ALogTitle, ALogMessage, now, now, ANotifyGUI);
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

void TLogTreeMessageListKW::Clear()
{
    // Pointers to messages become invalid here, before the event is raised, so a listener may only
    // drop the ones it holds and must not read through them.
    FMessages.clear();
    if (OnClearLogMessages)
        OnClearLogMessages(this);
}

TLogTreeMessageResultKW TLogTreeMessageListKW::HighestLogResult() const
{
    TLogTreeMessageResultKW result = TLogTreeMessageResultKW::ltrNone;
    for (const auto& m : FMessages) {
        result = std::max(result, m->FLogResult);
        // No result ranks above an error, so the rest of a long log need not be searched.
        if (result == TLogTreeMessageResultKW::ltrError)
            break;
    }
    return result;
}

QString TLogTreeMessageListKW::FirstErrorsText(int AMax) const
{
    QStringList out;
    for (const auto& m : FMessages) {
        // An AMax of zero or less gives an empty text.
        if (out.size() >= AMax)
            break;
        // Process messages are skipped: they take an error over from their children, so it would
        // be listed twice. A title "Copy" with the lines "a" and "b" becomes "Copy: a b".
        if (m->FLogType == TLogTreeMessageTypeKW::lttSingleLog && m->FLogResult >= TLogTreeMessageResultKW::ltrError)
            out << (m->FLogMessage.isEmpty() ? m->FLogTitle
                                             : m->FLogTitle + QStringLiteral(": ") + m->FLogMessage.join(u' '));
    }
    return out.join(QStringLiteral("\n"));
}

void TLogTreeMessageListKW::UpdateStatusText(const QString& AText)
{
    if (OnUpdateStatusText)
        OnUpdateStatusText(AText);
}

void TLogTreeMessageListKW::LoadFromXMLFile(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        SchemabankErrorFmt(QStringLiteral("Cannot open file \"%s\": %s"), {AFileName, file.errorString()});
    QByteArray bytes = file.readAll();
    // The parser works on the bytes in memory; the file name goes along only for the text of the
    // nesting error.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromXML(buffer, AFileName);
}

void TLogTreeMessageListKW::LoadFromXMLStream(QIODevice& AStream) { LoadFromXML(AStream, QString()); }

void TLogTreeMessageListKW::LoadFromXML(QIODevice& AStream, const QString& AFileName)
{
    // The earlier log is dropped before parsing, so after a refused file the view does not go on
    // showing messages that have nothing to do with it.
    Clear();
    const QList<XmlItem> items = ParseXmlItems(AStream, AFileName);
    // Runs parallel to items, so an item's parent index also finds the parent's message. Parents
    // come first in items, which means that entry is already filled when a child asks for it.
    QList<TLogTreeMessageKW*> made;
    made.reserve(items.size());
    for (const XmlItem& item : items) {
        // A missing attribute gives an empty text, which the comparisons below turn into a single,
        // finished log without result, and XmlToDate into NoDate.
        auto text = [&](const char* name) { return item.attributes.value(QString::fromLatin1(name)).toString(); };
        const QString result = text("LogResult");
        // The dates are converted while the arguments are built, so an item with an invalid date
        // is not added; the items before it have already been added and announced by then.
        made.append(CreateLogTreeMessage(
            item.parent < 0 ? nullptr : made.at(item.parent),
            text("LogType") == u"PROCESSLOG" ? TLogTreeMessageTypeKW::lttProcessLog : TLogTreeMessageTypeKW::lttSingleLog,
            text("LogStatus") == u"RUNNING" ? TLogTreeMessageStatusKW::ltsRunning : TLogTreeMessageStatusKW::ltsFinished,
            result == u"INFO"      ? TLogTreeMessageResultKW::ltrInfo
            : result == u"WARNING" ? TLogTreeMessageResultKW::ltrWarning
            : result == u"ERROR"   ? TLogTreeMessageResultKW::ltrError
                                   : TLogTreeMessageResultKW::ltrNone,
            text("LogTitle"), text("LogMessage"), XmlToDate(text("StartDate")), XmlToDate(text("EndDate")), true));
    }
}

void TLogTreeMessageListKW::WriteToXMLFile(const QString& AFileName) const
{
    // The XML is completed in memory first, so an error while producing it comes before the target
    // file is touched.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteToXMLStream(buffer);
    // QSaveFile writes to a temporary file and puts it in place on commit(), so an existing file
    // keeps its content if a step fails.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(buffer.data()) != buffer.data().size() || !file.commit())
        SchemabankErrorFmt(QStringLiteral("Cannot write file \"%s\": %s"), {AFileName, file.errorString()});
}

void TLogTreeMessageListKW::WriteToXMLStream(QIODevice& AStream) const
{
    // One pass collects the children of every message, so writing stays linear in the number of messages.
    QHash<const TLogTreeMessageKW*, QList<const TLogTreeMessageKW*>> children;
    // Root messages are gathered under the key nullptr, and siblings keep the order in which they
    // were logged.
    for (const auto& m : FMessages)
        children[m->FParent].append(m.get());

    QXmlStreamWriter xml(&AStream);
    xml.writeStartDocument();
    xml.writeStartElement(RootName);
    xml.writeAttribute(QStringLiteral("Version"), FileVersion);
    // For information only: loading checks the version but does not read this attribute.
    xml.writeAttribute(QStringLiteral("Application"), QCoreApplication::applicationFilePath());
    // The attribute names must stay the same as those LoadFromXML asks for, since a name it does
    // not find is read as empty text.
    auto writeStart = [&](const TLogTreeMessageKW* m) {
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeAttribute(QStringLiteral("LogTitle"), m->FLogTitle);
        xml.writeAttribute(QStringLiteral("LogType"), LogTreeMessageTypeText(m->FLogType));
        xml.writeAttribute(QStringLiteral("LogStatus"), LogTreeMessageStatusText(m->FLogStatus));
        xml.writeAttribute(QStringLiteral("LogResult"), LogTreeMessageResultText(m->FLogResult));
        xml.writeAttribute(QStringLiteral("StartDate"), DateToXml(m->FStartDate));
        xml.writeAttribute(QStringLiteral("EndDate"), DateToXml(m->FEndDate));
        // QXmlStreamWriter writes line breaks inside an attribute as character references; as
        // plain characters they would be turned into spaces on reading.
        xml.writeAttribute(QStringLiteral("LogMessage"), S_JoinLinesCrLf(m->FLogMessage));
    };
    // Depth first with an explicit stack of (children, next child), so a deep tree costs no call stack.
    const QList<const TLogTreeMessageKW*> noChildren;
    auto childrenOf = [&](const TLogTreeMessageKW* m) -> const QList<const TLogTreeMessageKW*>& {
        // A lookup with operator[] would insert an entry for each message without children and
        // could move the hash's contents, while the stack below holds addresses of the lists in
        // it.
        const auto it = children.constFind(m);
        return it == children.cend() ? noChildren : *it;
    };
    // For a root A with one child B this opens A, opens B, closes B when its empty list is used
    // up, and then closes A.
    QList<std::pair<const QList<const TLogTreeMessageKW*>*, qsizetype>> stack{{&childrenOf(nullptr), 0}};
    while (!stack.isEmpty()) {
        auto& [siblings, next] = stack.last();
        if (next == siblings->size()) {
            stack.removeLast();
            // A used-up list closes the item whose children it held. The bottom entry holds the
            // root messages and belongs to no item, so the document's root element is closed after
            // the loop instead.
            if (!stack.isEmpty())
                xml.writeEndElement();
            continue;
        }
        // next refers to the entry on the stack, so it has to be advanced before the append below,
        // which may move the entries.
        const TLogTreeMessageKW* m = siblings->at(next++);
        writeStart(m);
        stack.append({&childrenOf(m), 0});
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    // The writer keeps its error state once a write has failed, so one check after the last write
    // covers the whole document.
    if (xml.hasError())
        SchemabankError(QStringLiteral("Cannot write the LogTree XML stream"));
}

void TLogTreeMessageListKW::CopyXMLToClipboard() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    WriteToXMLStream(buffer);
    // QXmlStreamWriter writes UTF-8 to a device, so the bytes are decoded as such before they go
    // to the clipboard as text.
    SetClipboardText(S_JoinLinesCrLf(S_SplitLines(QString::fromUtf8(buffer.data()))));
}
