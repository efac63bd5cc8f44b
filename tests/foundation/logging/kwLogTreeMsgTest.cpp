/*
 * Checks a log kept as a tree of messages: building it, finalizing it, writing it to XML and
 * reading it back, and refusing bad files. The list stores the messages and reports additions,
 * changes, finalizations, clearing and status texts through its handlers. Process logs take
 * children and stay running until finalized; single logs are finished at once and take none. Most
 * tests share a fixture that records the handler calls as text, so the order of events can be
 * compared as a list of strings.
 */
#include "logging/kwLogTreeMsg.h"

#include "TestSupport.h"
#include "utils/kwDateTime.h"
#include "utils/kwError.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <ctime>
#include <gtest/gtest.h>

namespace {

using R = TLogTreeMessageResultKW;
using T = TLogTreeMessageTypeKW;
using S = TLogTreeMessageStatusKW;

// A list whose events are written down in the order they arrive.
class LogTree : public ::testing::Test
{
protected:
    // Connects the handlers before a test touches the list, so its first message is recorded too.
    void SetUp() override
    {
        // An addition with notify set to false is marked "quiet", so the tests can tell both kinds
        // apart.
        list.OnAddLogMessage = [this](TLogTreeMessageKW* m, bool notify) {
            events << QStringLiteral("add %1%2").arg(m->LogTitle(), notify ? QString() : QStringLiteral(" quiet"));
        };
        list.OnChangeLogMessage = [this](TLogTreeMessageKW* m) { events << QStringLiteral("change ") + m->LogTitle(); };
        list.OnFinalizeLogMessage = [this](TLogTreeMessageKW* m) { events << QStringLiteral("final ") + m->LogTitle(); };
        list.OnClearLogMessages = [this](TLogTreeMessageListKW* sender) {
            EXPECT_EQ(sender, &list);
            events << QStringLiteral("clear");
        };
        list.OnUpdateStatusText = [this](const QString& text) { events << QStringLiteral("status ") + text; };
    }

    void Load(const QString& xml)
    {
        // QBuffer works on this array without copying it, so the array has to live until loading
        // is done.
        QByteArray bytes = xml.toUtf8();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        list.LoadFromXMLStream(buffer);
    }

    QString Written() const
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        list.WriteToXMLStream(buffer);
        return QString::fromUtf8(buffer.data());
    }

    // Returns the text of the error that loading raises.
    QString LoadError(const QString& xml)
    {
        return talvex::test::MessageOf<ESchemabankError>([&] { Load(xml); });
    }

    TLogTreeMessageListKW list;
    QStringList events;
};

const QString Declaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// The writer stores the path of the running program in the Application attribute. The expected
// text must therefore be built at run time.
QString Root(const QString& items)
{
    return Declaration + QStringLiteral("<LogTreeMessageList Version=\"1.0\" Application=\"")
           + QCoreApplication::applicationFilePath() + QStringLiteral("\">") + items
           + QStringLiteral("</LogTreeMessageList>");
}

// A three-level tree in the written form: a finished run with a step that holds a still running sub-step.
const QString ThreeLevels = QStringLiteral(
    "<item LogTitle=\"Extract\" LogType=\"PROCESSLOG\" LogStatus=\"FINISHED\" LogResult=\"ERROR\""
    " StartDate=\"01.02.2023 04:05:06.007\" EndDate=\"01.02.2023 04:05:07.500\" LogMessage=\"\">"
    "<item LogTitle=\"Step &lt;1&gt;\" LogType=\"PROCESSLOG\" LogStatus=\"FINISHED\" LogResult=\"ERROR\""
    " StartDate=\"01.02.2023 04:05:06.010\" EndDate=\"01.02.2023 04:05:07.000\" LogMessage=\"\">"
    "<item LogTitle=\"Sub\" LogType=\"PROCESSLOG\" LogStatus=\"RUNNING\" LogResult=\"\""
    " StartDate=\"01.02.2023 04:05:06.020\" EndDate=\"-1\" LogMessage=\"\"/>"
    "<item LogTitle=\"Failed\" LogType=\"SINGLELOG\" LogStatus=\"FINISHED\" LogResult=\"ERROR\""
    " StartDate=\"31.12.2023 23:59:59.999\" EndDate=\"31.12.2023 23:59:59.999\""
    " LogMessage=\"line 1&#13;&#10;line 2&#13;&#10;\"/>"
    "</item>"
    "<item LogTitle=\"Note\" LogType=\"SINGLELOG\" LogStatus=\"FINISHED\" LogResult=\"INFO\""
    " StartDate=\"01.02.2023 04:05:07.400\" EndDate=\"01.02.2023 04:05:07.400\" LogMessage=\"\"/>"
    "</item>"
    "<item LogTitle=\"Second run\" LogType=\"PROCESSLOG\" LogStatus=\"RUNNING\" LogResult=\"\""
    " StartDate=\"02.02.2023 00:00:00.000\" EndDate=\"-1\" LogMessage=\"\"/>");

TEST_F(LogTree, FileReadBackAndWrittenAgainIsIdentical)
{
    Load(Root(ThreeLevels));
    // The writer ends the stream with a single line feed after the root element.
    EXPECT_EQ(Written().toStdString(), (Root(ThreeLevels) + u'\n').toStdString());

    ASSERT_EQ(list.LogTreeMessagesCount(), 6);
    struct Expected
    {
        const char* title;
        int parent; // index in the store, -1 for a root
        T type;
        S status;
        R result;
        int level;
    };
    // The store lists a parent before its children and finishes one branch before the next, which
    // is the order of the elements in the file. "Note" therefore comes after the whole branch of
    // "Step <1>", although both are children of "Extract".
    const Expected expected[] = {
        {"Extract", -1, T::lttProcessLog, S::ltsFinished, R::ltrError, 0},
        {"Step <1>", 0, T::lttProcessLog, S::ltsFinished, R::ltrError, 1},
        {"Sub", 1, T::lttProcessLog, S::ltsRunning, R::ltrNone, 2},
        {"Failed", 1, T::lttSingleLog, S::ltsFinished, R::ltrError, 2},
        {"Note", 0, T::lttSingleLog, S::ltsFinished, R::ltrInfo, 1},
        {"Second run", -1, T::lttProcessLog, S::ltsRunning, R::ltrNone, 0},
    };
    for (int i = 0; i < 6; ++i) {
        const TLogTreeMessageKW* m = list.LogTreeMessages(i);
        SCOPED_TRACE(expected[i].title);
        EXPECT_EQ(m->LogTitle(), QString::fromUtf8(expected[i].title));
        EXPECT_EQ(m->Parent(), expected[i].parent < 0 ? nullptr : list.LogTreeMessages(expected[i].parent));
        EXPECT_EQ(m->LogType(), expected[i].type);
        EXPECT_EQ(m->LogStatus(), expected[i].status);
        EXPECT_EQ(m->LogResult(), expected[i].result);
        EXPECT_EQ(m->LogLevel(), expected[i].level);
        EXPECT_EQ(m->LogTreeMessageList(), &list);
    }
    // The line break at the end of the attribute closes the second line and does not add an empty
    // third one.
    EXPECT_EQ(list.LogTreeMessages(3)->LogMessage(), QStringList({"line 1", "line 2"}));
    // An end date of -1 marks a message that is still running.
    EXPECT_EQ(list.LogTreeMessages(2)->EndDate(), -1);
    EXPECT_EQ(list.LogTreeMessages(0)->StartDate(), S_QDateTimeToDateTime(QDateTime(QDate(2023, 2, 1), QTime(4, 5, 6, 7))));
    // From 06.007 to 07.500 seconds are 1493 milliseconds.
    EXPECT_EQ(list.LogTreeMessages(0)->DurationInMilliSec(), 1493);
    // A running message has no duration yet, and its -1 must not enter the subtraction.
    EXPECT_EQ(list.LogTreeMessages(2)->DurationInMilliSec(), 0);
    EXPECT_EQ(list.LogTreeMessages(2)->DurationAsDateTime(), 0);
    // A null parent asks for the root messages.
    EXPECT_EQ(list.GetChildLogMessages(nullptr),
              QList<TLogTreeMessageKW*>({list.LogTreeMessages(0), list.LogTreeMessages(5)}));
    // Loading clears the list first and then reports each message as a normal addition. Finished
    // items cause no final or change event, since their state comes from the file.
    EXPECT_EQ(events, QStringList({"clear", "add Extract", "add Step <1>", "add Sub", "add Failed", "add Note",
                                   "add Second run"}));
}

TEST_F(LogTree, BuiltTreeSurvivesFileRoundTrip)
{
    // The text mixes the three kinds of line break, and each of them ends a line. The carriage
    // return at the end adds no empty line.
    TLogTreeMessageKW* run = list.AddRootProcessLog(QStringLiteral("Run"), QStringLiteral("a\r\nb\nc\r"), false);
    TLogTreeMessageKW* step = run->AddChildProcessLog(QStringLiteral("Step"), {}, true);
    step->AddChildSingleLog(R::ltrWarning, QStringLiteral("Odd row"), QStringLiteral("Größe"), true);
    step->FinalizeMessage();
    // Left open on purpose, so that a running message goes through the file as well.
    run->AddChildProcessLog(QStringLiteral("Open"), {}, true);
    EXPECT_EQ(run->LogMessage(), QStringList({"a", "b", "c"}));
    EXPECT_EQ(events.first(), QStringLiteral("add Run quiet"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("log.xml"));
    list.WriteToXMLFile(path);
    TLogTreeMessageListKW copy;
    copy.LoadFromXMLFile(path);
    ASSERT_EQ(copy.LogTreeMessagesCount(), list.LogTreeMessagesCount());
    // The messages were added parent first and branch by branch, which is also the order of
    // loading. The same index therefore names the same message in both lists.
    for (int i = 0; i < list.LogTreeMessagesCount(); ++i) {
        const TLogTreeMessageKW* a = list.LogTreeMessages(i);
        const TLogTreeMessageKW* b = copy.LogTreeMessages(i);
        EXPECT_EQ(b->LogTitle(), a->LogTitle());
        EXPECT_EQ(b->LogLevel(), a->LogLevel());
        EXPECT_EQ(b->LogType(), a->LogType());
        EXPECT_EQ(b->LogStatus(), a->LogStatus());
        EXPECT_EQ(b->LogResult(), a->LogResult());
        EXPECT_EQ(b->LogMessage(), a->LogMessage());
        EXPECT_EQ(b->StartDate(), a->StartDate()); // both carry whole milliseconds
        EXPECT_EQ(b->EndDate(), a->EndDate());
    }
    // Index 3 is "Open", after "Run", "Step" and "Odd row".
    EXPECT_EQ(copy.LogTreeMessages(3)->EndDate(), -1);
}

struct FinalizeCase
{
    const char* name;
    std::vector<R> children; // results of single-log children
    R expected;
};

void PrintTo(const FinalizeCase& c, std::ostream* os) { *os << c.name; }

class FinalizeResult : public ::testing::TestWithParam<FinalizeCase>
{
};

TEST_P(FinalizeResult, IsWorstDirectChild)
{
    TLogTreeMessageListKW list;
    // The process log itself has no result until it is finalized; it then takes the worst one
    // found among its children.
    TLogTreeMessageKW* p = list.AddRootProcessLog(QStringLiteral("P"), {}, true);
    for (R r : GetParam().children)
        p->AddChildSingleLog(r, QStringLiteral("c"), {}, true);
    p->FinalizeMessage();
    EXPECT_EQ(p->LogResult(), GetParam().expected);
    EXPECT_EQ(p->LogStatus(), S::ltsFinished);
    EXPECT_NE(p->EndDate(), -1);
    // Both times may fall into the same millisecond, so equal values are allowed.
    EXPECT_GE(p->EndDate(), p->StartDate());
}

// The results rank from none over info and warning up to error, and the position of a child does
// not matter. No children at all gives info, whereas children without a result give none. The case
// names become test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(kwLogTreeMsg, FinalizeResult,
                         ::testing::Values(FinalizeCase{"NoChildren", {}, R::ltrInfo},
                                           FinalizeCase{"AllNone", {R::ltrNone, R::ltrNone}, R::ltrNone},
                                           FinalizeCase{"InfoWarning", {R::ltrInfo, R::ltrWarning, R::ltrInfo}, R::ltrWarning},
                                           FinalizeCase{"ErrorFirst", {R::ltrError, R::ltrInfo}, R::ltrError}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogTree, FinalizeClosesOpenProcessLogsBelowWithWarnings)
{
    TLogTreeMessageKW* root = list.AddRootProcessLog(QStringLiteral("Root"), {}, true);
    TLogTreeMessageKW* c = root->AddChildProcessLog(QStringLiteral("C"), {}, true);
    TLogTreeMessageKW* g = c->AddChildProcessLog(QStringLiteral("G"), {}, true);
    root->AddChildSingleLog(R::ltrInfo, QStringLiteral("I"), {}, true);
    // Drops the events of the setup, so only those caused by finalizing are compared.
    events.clear();

    root->FinalizeMessage();
    // The warnings are added on the way down, C before G, and the logs are closed on the way back
    // up, G before C before Root. A parent can be rated only after its children have their
    // results. The final event of a message comes before its change event.
    EXPECT_EQ(events, QStringList({"add ProcessLog not finalized: C", "add ProcessLog not finalized: G", "final G",
                                   "change G", "final C", "change C", "final Root", "change Root"}));
    // G is rated by the warning added to it, C by its own warning and by G, and Root by C, which
    // outranks the info entry.
    for (const TLogTreeMessageKW* m : {root, c, g}) {
        EXPECT_EQ(m->LogStatus(), S::ltsFinished);
        EXPECT_EQ(m->LogResult(), R::ltrWarning);
    }
    // Warnings go to the open log itself, after its existing children.
    EXPECT_EQ(list.GetChildLogMessages(c).last()->LogTitle(), QStringLiteral("ProcessLog not finalized: C"));
    EXPECT_EQ(list.GetChildLogMessages(c).last()->LogType(), T::lttSingleLog);

    events.clear();
    const TDateTime end = root->EndDate();
    // Finalizing a finished message does nothing: no events, and the end date stays.
    root->FinalizeMessage();
    list.LogTreeMessages(list.LogTreeMessagesCount() - 1)->FinalizeMessage(); // a single log
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(root->EndDate(), end);
}

TEST_F(LogTree, ChildOfSingleLogIsRefused)
{
    TLogTreeMessageKW* single = list.AddRootSingleLog(R::ltrError, QStringLiteral("Leaf"), {}, true);
    EXPECT_GE(single->EndDate(), single->StartDate());
    EXPECT_EQ(single->LogStatus(), S::ltsFinished);
    // The second part of the first line is the title of the message that was asked to take the
    // child.
    const QString refused = QStringLiteral("You can not add a child to the SingleLog message! Leaf\r\n"
                                           "Use a ProcessLog message to add children!");
    EXPECT_EQ(talvex::test::MessageOf<ESchemabankError>(
                  [&] { single->AddChildProcessLog(QStringLiteral("x"), {}, true); }),
              refused);
    EXPECT_EQ(talvex::test::MessageOf<ESchemabankError>(
                  [&] { single->AddChildSingleLog(R::ltrInfo, QStringLiteral("x"), {}, true); }),
              refused);
    // The refused children must not stay in the store.
    EXPECT_EQ(list.LogTreeMessagesCount(), 1);
}

TEST_F(LogTree, HighestResults)
{
    // An empty list has no result, which ranks below info.
    EXPECT_EQ(list.HighestLogResult(), R::ltrNone);
    TLogTreeMessageKW* root = list.AddRootProcessLog(QStringLiteral("Root"), {}, true);
    TLogTreeMessageKW* step = root->AddChildProcessLog(QStringLiteral("Step"), {}, true);
    step->AddChildSingleLog(R::ltrWarning, QStringLiteral("W"), {}, true);
    // The list looks at all its messages, at whatever depth, while a message looks only at its
    // direct children.
    EXPECT_EQ(list.HighestLogResult(), R::ltrWarning);
    step->AddChildSingleLog(R::ltrError, QStringLiteral("E"), {}, true);
    EXPECT_EQ(list.HighestLogResult(), R::ltrError);
    EXPECT_EQ(step->HighestLogResult(), R::ltrError);
    // The only direct child is the step, which is still running and has no result of its own yet.
    EXPECT_EQ(root->HighestLogResult(), R::ltrNone) << "only direct children count";
}

TEST_F(LogTree, FirstErrorsNameTheErrorEntriesAtAnyDepthUpToTheLimit)
{
    EXPECT_EQ(list.FirstErrorsText(), QString());
    TLogTreeMessageKW* root = list.AddRootProcessLog(QStringLiteral("Export"), {}, true);
    TLogTreeMessageKW* step = root->AddChildProcessLog(QStringLiteral("Check file"), {}, true);
    step->AddChildSingleLog(R::ltrWarning, QStringLiteral("W"), QStringLiteral("only a warning"), true);
    step->AddChildSingleLog(R::ltrError, QStringLiteral("Exception occured!"),
                            QStringLiteral("No valid file path found!"), true);
    list.AddRootSingleLog(R::ltrError, QStringLiteral("Second"), QStringLiteral("line one\r\nline two"), true);
    list.AddRootSingleLog(R::ltrError, QStringLiteral("Third"), {}, true);
    // With a limit of 2 the third error is left out. Title and message are joined by a colon, and
    // the line break inside the message becomes a blank. The warning is skipped, and so are the
    // two process logs, which have no error result.
    EXPECT_EQ(list.FirstErrorsText(2),
              QStringLiteral("Exception occured!: No valid file path found!\nSecond: line one line two"));
    // An error without a message shows its title alone, with no colon after it.
    EXPECT_TRUE(list.FirstErrorsText().endsWith(QStringLiteral("line two\nThird")));
}

TEST_F(LogTree, ASingleLogIsStampedOnceWithTheLocalClockOfTheCurrentZone)
{
    // A zone five hours east of UTC without daylight saving, whatever zone the machine has.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray savedZone = qgetenv("TZ");
    // In this notation the number is what must be added to local time to get UTC, so -5 means five
    // hours ahead of it. The C library takes the new value over in tzset.
    qputenv("TZ", "TLV-5");
    tzset();
    // The log takes the zone's offset once a second: let the second turn so the new zone counts.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    while (QDateTime::currentSecsSinceEpoch() == second)
        QThread::msleep(5);
    // Taken right before and after the message is made, so its stamp must lie between the two.
    const TDateTime before = S_QDateTimeToDateTime(QDateTime::currentDateTime());
    const TDateTime utc = S_QDateTimeToDateTime(QDateTime::currentDateTimeUtc());
    TLogTreeMessageKW* single = list.AddRootSingleLog(R::ltrInfo, QStringLiteral("Stamp"), {}, false);
    const TDateTime after = S_QDateTimeToDateTime(QDateTime::currentDateTime());
    // The old zone comes back before the checks, so later tests run with the zone of the machine.
    if (hadZone)
        qputenv("TZ", savedZone);
    else
        qunsetenv("TZ");
    tzset();
    // Both dates come from one reading of the clock; two readings could differ by a millisecond.
    EXPECT_EQ(single->StartDate(), single->EndDate());
    EXPECT_GE(single->StartDate(), before);
    EXPECT_LE(single->StartDate(), after);
    // The dates count in days, so five hours are 5/24, and the tolerance of 1/24/60 is one minute.
    EXPECT_NEAR(single->StartDate() - utc, 5.0 / 24, 1.0 / 24 / 60) << "the local clock, not UTC";
}

TEST_F(LogTree, StatusTextIsRelayedAndClearEmpties)
{
    TLogTreeMessageKW* root = list.AddRootProcessLog(QStringLiteral("Root"), {}, true);
    // The text is passed to the handler of the list and creates no message.
    root->UpdateListStatusText(QStringLiteral("Reading DD03L"));
    list.Clear();
    EXPECT_EQ(list.LogTreeMessagesCount(), 0);
    EXPECT_EQ(events, QStringList({"add Root", "status Reading DD03L", "clear"}));
}

TEST_F(LogTree, MessageAsText)
{
    Load(Root(ThreeLevels));
    // Unlike the file, this text writes milliseconds without leading zeros: 20 ms show as .20 and
    // not as .020. The -1 of a running message prints as 29.12.1899, one day before day 0 of the
    // date type.
    EXPECT_EQ(list.LogTreeMessages(2)->GetMessageAsText(),
              QStringLiteral("LogTitle = Sub\r\nLogType = PROCESSLOG\r\nLogStatus = RUNNING\r\nLogResult = \r\n"
                             "LogLevel = 2\r\nStartDate = 01.02.2023 04:05:06.20\r\n"
                             "EndDate = 29.12.1899 00:00:00.0\r\nDurationInMilliSec = 0\r\nLogMessage =\r\n"));
    const QString failed = list.LogTreeMessages(3)->GetMessageAsText();
    EXPECT_TRUE(failed.endsWith(QStringLiteral("EndDate = 31.12.2023 23:59:59.999\r\nDurationInMilliSec = 0\r\n"
                                               "LogMessage =\r\nline 1\r\nline 2\r\n")))
        << failed.toStdString();

    list.LogTreeMessages(3)->CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), failed);
    list.CopyXMLToClipboard();
    // The clipboard text ends with a carriage return and a line feed, where the stream has a line
    // feed alone.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Root(ThreeLevels) + QStringLiteral("\r\n"));
}

struct BadFile
{
    const char* name;
    QString xml;
    const char* message;   // the whole message, or its start when prefix is set
    bool prefix;
    // Number of messages in the list after the failed load.
    int messagesLeft;
};

void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

class LogTreeBadFile : public LogTree, public ::testing::WithParamInterface<BadFile>
{
};

TEST_P(LogTreeBadFile, RaisesClearError)
{
    const BadFile& c = GetParam();
    // An older message that must be gone afterwards in all cases, because the list is cleared even
    // when the file is refused.
    list.AddRootProcessLog(QStringLiteral("old"), {}, true);
    const QString message = LoadError(c.xml);
    if (c.prefix)
        EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.message))) << message.toStdString();
    else
        EXPECT_EQ(message, QString::fromUtf8(c.message));
    EXPECT_EQ(list.LogTreeMessagesCount(), c.messagesLeft);
}

// A valid item that shows whether reading got as far as the items.
const QString GoodItem = QStringLiteral("<item LogTitle=\"ok\"/>");

// Root and version are checked before any item is read, so the good item in the wrong version is
// not added. A bad date stops the load in the middle: the good item before it stays, the bad item
// itself does not. The message for broken XML is compared by its start only, since the rest gives
// the place and the reason.
INSTANTIATE_TEST_SUITE_P(
    kwLogTreeMsg, LogTreeBadFile,
    ::testing::Values(
        BadFile{"WrongRoot", QStringLiteral("<LogTree Version=\"1.0\"/>"),
                "Wrong LogTree XML file format!\r\n\r\nExpected root node: LogTreeMessageList\r\nFound root node: LogTree",
                false, 0},
        BadFile{"WrongVersion", QStringLiteral("<LogTreeMessageList Version=\"1.1\">") + GoodItem + "</LogTreeMessageList>",
                "Wrong LogTree XML file version!\r\n\r\nNeeded version is: 1.0", false, 0},
        BadFile{"NoVersion", QStringLiteral("<LogTreeMessageList/>"),
                "Wrong LogTree XML file version!\r\n\r\nNeeded version is: 1.0", false, 0},
        BadFile{"NotWellFormed", QStringLiteral("<LogTreeMessageList Version=\"1.0\"><item>"), "XML error in line",
                true, 0},
        BadFile{"ImpossibleDate",
                QStringLiteral("<LogTreeMessageList Version=\"1.0\">") + GoodItem
                    + "<item StartDate=\"31.02.2023 00:00:00.000\"/></LogTreeMessageList>",
                "'31.02.2023 00:00:00.000' is not a valid date and time", false, 1},
        BadFile{"NotANumber",
                QStringLiteral("<LogTreeMessageList Version=\"1.0\"><item EndDate=\"01.02.2023 0x:00:00.000\"/>"
                               "</LogTreeMessageList>"),
                "'0x' is not a valid integer value in the date '01.02.2023 0x:00:00.000'", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct DateText
{
    const char* text;
    TDateTime expected;
};

void PrintTo(const DateText& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class LogTreeDateText : public LogTree, public ::testing::WithParamInterface<DateText>
{
};

TEST_P(LogTreeDateText, ReadsByPosition)
{
    // The element is called "anything" because an item is read whatever its element name is.
    Load(QStringLiteral("<LogTreeMessageList Version=\"1.0\"><anything StartDate=\"%1\"/></LogTreeMessageList>")
             .arg(QString::fromUtf8(GetParam().text)));
    ASSERT_EQ(list.LogTreeMessagesCount(), 1);
    EXPECT_EQ(list.LogTreeMessages(0)->StartDate(), GetParam().expected);
}

// A full date has 23 characters, and the digits are taken from fixed places. The separators
// between them and any text after them are ignored, so the last case gives the same moment as the
// one before it. A shorter text, such as the one with two millisecond digits, counts as no date
// and gives -1.
INSTANTIATE_TEST_SUITE_P(
    kwLogTreeMsg, LogTreeDateText,
    ::testing::Values(DateText{"-1", -1}, DateText{"", -1}, DateText{"01.02.2023 04:05:06.00", -1},
                      DateText{"01.02.2023 04:05:06.007",
                               S_QDateTimeToDateTime(QDateTime(QDate(2023, 2, 1), QTime(4, 5, 6, 7)))},
                      DateText{"01/02/2023T04-05-06,007 UTC",
                               S_QDateTimeToDateTime(QDateTime(QDate(2023, 2, 1), QTime(4, 5, 6, 7)))}));

// Builds a file with one branch of the given depth, each item holding the next.
QString Nested(int depth)
{
    QString xml = QStringLiteral("<LogTreeMessageList Version=\"1.0\">");
    // One level takes 34 characters for both tags, so 40 per level keep the text from growing
    // again and again.
    xml.reserve(depth * 40);
    for (int i = 0; i < depth; ++i)
        xml += QStringLiteral("<item LogType=\"PROCESSLOG\">");
    for (int i = 0; i < depth; ++i)
        xml += QStringLiteral("</item>");
    return xml + QStringLiteral("</LogTreeMessageList>");
}

TEST_F(LogTree, DeepTreeIsWrittenAndReadWithoutRecursion)
{
    // The deepest tree that loading accepts; its last message has the level depth - 1, as roots
    // start at 0.
    const int depth = TLogTreeMessageListKW::MaxLogTreeDepth;
    TLogTreeMessageKW* m = list.AddRootProcessLog(QStringLiteral("0"), {}, false);
    for (int i = 1; i < depth; ++i)
        m = m->AddChildProcessLog(QString::number(i), {}, false);
    const QString xml = Written();
    EXPECT_EQ(xml.count(QStringLiteral("<item ")), depth);
    Load(xml);
    ASSERT_EQ(list.LogTreeMessagesCount(), depth);
    EXPECT_EQ(list.LogTreeMessages(depth - 1)->LogLevel(), depth - 1);
    EXPECT_EQ(list.LogTreeMessages(depth - 1)->LogTitle(), QString::number(depth - 1));

    // Writing does not limit the depth: a tree built in memory is always saved.
    m = list.LogTreeMessages(depth - 1);
    // Goes far past the limit for loading, so this tree can be written but not read back. A writer
    // that called itself for each level would need thousands of nested calls here.
    for (int i = 0; i < 9000; ++i)
        m = m->AddChildProcessLog({}, {}, false);
    EXPECT_EQ(Written().count(QStringLiteral("<item ")), depth + 9000);
}

TEST_F(LogTree, TooDeepFileIsRefusedNamingTheFile)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("deep.xml"));
    // One level too many checks the exact limit, and 20000 checks that a much deeper file ends in
    // the same error and not in a stack overflow.
    for (int depth : {TLogTreeMessageListKW::MaxLogTreeDepth + 1, 20000}) {
        QFile file(name);
        // Opening for writing empties the file, so the second round can use the same name.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Nested(depth).toUtf8());
        file.close();
        const QString message = talvex::test::MessageOf<ESchemabankError>([&] { list.LoadFromXMLFile(name); });
        EXPECT_TRUE(message.contains(name)) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("deeper than 1000 levels"))) << message.toStdString();
        // A file that is too deep leaves nothing behind, although its upper levels are within the
        // limit.
        EXPECT_EQ(list.LogTreeMessagesCount(), 0);
    }
    // A stream has no file name to report, so only the error itself is checked.
    EXPECT_FALSE(LoadError(Nested(20000)).isEmpty());
}

TEST_F(LogTree, MissingFileRaises)
{
    QTemporaryDir dir;
    EXPECT_THROW(list.LoadFromXMLFile(dir.filePath(QStringLiteral("none.xml"))), ESchemabankError);
    // The folders of the path do not exist, and writing does not create them.
    EXPECT_THROW(list.WriteToXMLFile(dir.filePath(QStringLiteral("no/such/folder.xml"))), ESchemabankError);
}

} // namespace
