/*
 * Drives the log tree widget through its message list and checks what the widget then shows: nodes
 * and texts, pictures, folding, selection and relayed events. A test fills a list, either the one
 * the tree makes for itself or a separate one attached to it, and then looks up each message's
 * node in the tree. Two helpers turn that state into comparable values, one writing the whole tree
 * as a bracketed string and one giving the picture index of a message. Levels, filters and
 * handlers are set before the messages they apply to arrive. Most tests keep the tree hidden and
 * check at once; the last two show it and need the event loop to run.
 */
#include "logging/kwLogTree.h"

#include "TestSupport.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using R = TLogTreeMessageResultKW;
using AM = TAddLogMessagesToTreeKW;

using talvex::test::ByName;
using talvex::test::PrintTo;

// The texts of a node's subtree, children in brackets: "Run[Load[T1]]".
QString Shape(const QTreeWidgetItem* node)
{
    QString s = node->text(0);
    // A leaf gives its bare text, so a node without children never ends in an empty pair of
    // brackets.
    if (node->childCount() == 0)
        return s;
    QStringList children;
    for (int i = 0; i < node->childCount(); ++i)
        children << Shape(node->child(i));
    return s + u'[' + children.join(u',') + u']';
}

// Top-level nodes are joined by commas without outer brackets, as in "Run[Load],Done"; an empty
// tree gives an empty string.
QString Shape(const QTreeWidget& tree)
{
    QStringList roots;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        roots << Shape(tree.topLevelItem(i));
    return roots.join(u',');
}

// The node's picture, checked against the icon it really shows.
int Picture(const TLogTreeKW& tree, const TLogTreeMessageKW* m)
{
    const QTreeWidgetItem* node = tree.GetTreeNodeByLogMessage(m);
    // -2 means the message has no node at all, which keeps it apart from -1, a node without a
    // picture.
    if (!node)
        return -2;
    const int index = TLogTreeKW::ImageIndexOfNode(node);
    // Two icons with the same cache key share the same image data, so this ties the stored index
    // to the icon on display. A negative index must go with a null icon. The check has to be
    // EXPECT, because ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(node->icon(0).cacheKey(), index < 0 ? QIcon().cacheKey() : tree.Images().at(index).cacheKey());
    return index;
}

struct SelectCase
{
    int Level;
    bool Notify;
    bool Selected;
};
// GoogleTest prints a parameter through this overload, so the case {1, false, false} reads
// "level1_quiet_not_selected" in a report.
void PrintTo(const SelectCase& c, std::ostream* os)
{
    *os << "level" << c.Level << (c.Notify ? "" : "_quiet") << (c.Selected ? "_selected" : "_not_selected");
}

using LogTreeViewSelect = ::testing::TestWithParam<SelectCase>;

// Builds a chain of process logs down to the parent of the wanted level and adds the message under
// test there. Level 3 gives L0, L1 and L2, with "new" below L2. For level 0 the root itself is the
// message under test, and it is added with notification whatever the case says.
TEST_P(LogTreeViewSelect, ANotifiedMessageIsSelectedUpToTheCollapseLevel)
{
    const SelectCase& c = GetParam();
    TLogTreeKW tree;
    TLogTreeMessageKW* parent = tree.LogList().AddRootProcessLog(QStringLiteral("L0"), {}, true);
    for (int level = 1; level < c.Level; ++level)
        parent = parent->AddChildProcessLog(QStringLiteral("L%1").arg(level), {}, true);
    // With everything folded first, an open parent further down can only come from selecting the
    // new message.
    tree.collapseAll();
    TLogTreeMessageKW* m =
        c.Level == 0 ? parent : parent->AddChildSingleLog(R::ltrInfo, QStringLiteral("new"), {}, c.Notify);
    QTreeWidgetItem* node = tree.GetTreeNodeByLogMessage(m);
    ASSERT_TRUE(node);
    EXPECT_EQ(tree.currentItem() == node, c.Selected);
    // Selecting opens the way to the node.
    EXPECT_TRUE(!c.Selected || !node->parent() || node->parent()->isExpanded());
}

// With the tree's default settings the limit lies between levels 4 and 5. The last case is well
// inside it and stays unselected only because it was added without notification.
INSTANTIATE_TEST_SUITE_P(Defaults, LogTreeViewSelect,
                         ::testing::Values(SelectCase{0, true, true}, SelectCase{3, true, true},
                                           SelectCase{4, true, true}, SelectCase{5, true, false},
                                           SelectCase{1, false, false}));

// Run is level 0, Step level 1 and Table level 2, finished from the inside out. Only finishing
// Step, which sits exactly at ExpandLevel, folds anything, and it folds Table below it as well.
TEST(LogTreeView, FinalizingAProcessLogAtTheExpandLevelCollapsesItsSubtree)
{
    TLogTreeKW tree;
    tree.ExpandLevel = 1;
    tree.ExpandAndCollapseLevel = 2;
    TLogTreeMessageListKW& list = tree.LogList();
    TLogTreeMessageKW* root = list.AddRootProcessLog(QStringLiteral("Run"), {}, true);
    TLogTreeMessageKW* step = root->AddChildProcessLog(QStringLiteral("Step"), {}, true);
    TLogTreeMessageKW* table = step->AddChildProcessLog(QStringLiteral("Table"), {}, true);
    table->AddChildSingleLog(R::ltrInfo, QStringLiteral("Rows"), QStringLiteral("12 rows"), true);
    // The nodes must be open beforehand, or the later checks for folded nodes would hold even if
    // finishing did nothing.
    tree.expandAll();
    auto expanded = [&](const TLogTreeMessageKW* m) { return tree.GetTreeNodeByLogMessage(m)->isExpanded(); };

    table->FinalizeMessage(); // level 2: stays open
    EXPECT_TRUE(expanded(table));
    EXPECT_TRUE(expanded(step));

    step->FinalizeMessage();
    EXPECT_FALSE(expanded(step));
    EXPECT_FALSE(expanded(table));
    root->FinalizeMessage(); // level 0: stays open
    EXPECT_TRUE(expanded(root));
}

// A log read from its file shows as its run left the tree: the branch of each finished message at the
// expand level folded, the way to it open; a step still running when the log was written stays open.
TEST(LogTreeView, ALogReadFromItsFileIsFoldedAtTheExpandLevelAsItsRunLeftIt)
{
    // This list has no tree attached; it only produces the XML. Run and Check are left unfinished
    // on purpose, so the file holds both finished and running process logs.
    TLogTreeMessageListKW written;
    TLogTreeMessageKW* run = written.AddRootProcessLog(QStringLiteral("Run"), {}, false);
    TLogTreeMessageKW* load = run->AddChildProcessLog(QStringLiteral("Load"), {}, false);
    TLogTreeMessageKW* script = load->AddChildProcessLog(QStringLiteral("Script"), {}, false);
    script->AddChildSingleLog(R::ltrInfo, QStringLiteral("DDL"), QStringLiteral("CREATE TABLE T1 (K INTEGER)"), false);
    script->FinalizeMessage();
    load->AddChildSingleLog(R::ltrInfo, QStringLiteral("Memory Status"), {}, false);
    load->FinalizeMessage();
    run->AddChildProcessLog(QStringLiteral("Check"), {}, false)
        ->AddChildSingleLog(R::ltrInfo, QStringLiteral("Memory Status"), {}, false);
    QBuffer xml;
    xml.open(QIODevice::ReadWrite);
    written.WriteToXMLStream(xml);
    // Writing leaves the buffer's position at the end, so it goes back to the start before the
    // same buffer is read.
    xml.seek(0);

    TLogTreeKW tree;
    // The levels are set before the load so that they apply to the nodes it creates.
    tree.ExpandLevel = 1;
    tree.ExpandAndCollapseLevel = 10;
    tree.LogList().LoadFromXMLStream(xml);
    const TLogTreeMessageListKW& read = tree.LogList();
    // The messages come back parent before children: 0 Run, 1 Load, 2 Script, 3 DDL, 4 Memory
    // Status, 5 Check, 6 Memory Status. The indexes below depend on this order, which is why the
    // titles at 1 and 5 are asserted first.
    ASSERT_EQ(read.LogTreeMessagesCount(), 7);
    const auto node = [&](int AIndex) { return tree.GetTreeNodeByLogMessage(read.LogTreeMessages(AIndex)); };
    ASSERT_EQ(node(1)->text(0), "Load");
    EXPECT_TRUE(node(0)->isExpanded()) << "the steps show";
    EXPECT_FALSE(node(1)->isExpanded()) << "a finished step's details are folded";
    EXPECT_FALSE(node(2)->isExpanded());
    ASSERT_EQ(node(5)->text(0), "Check");
    // Check is at the same level as Load but was never finalized, and that alone keeps it open.
    EXPECT_TRUE(node(5)->isExpanded()) << "where the run stopped shows";
}

struct TextCase
{
    const char* Name;
    R Result;
    TAddLogMessagesToTreeSetKW Filter;
    bool LinesShown;
};

using LogTreeViewText = ::testing::TestWithParam<TextCase>;

// The filter decides by the message's result whether its text lines become child nodes; the
// message's own node is there either way. The text "first\r\nsecond" must give exactly two
// children, with no carriage return left over.
TEST_P(LogTreeViewText, TextLinesFollowTheFilterOfResults)
{
    const TextCase& c = GetParam();
    TLogTreeKW tree;
    tree.AddLogMessagesToTree = c.Filter;
    TLogTreeMessageKW* m =
        tree.LogList().AddRootSingleLog(c.Result, QStringLiteral("Check"), QStringLiteral("first\r\nsecond"), true);
    const QTreeWidgetItem* node = tree.GetTreeNodeByLogMessage(m);
    ASSERT_TRUE(node);
    EXPECT_EQ(Shape(tree), c.LinesShown ? QStringLiteral("Check[first,second]") : QStringLiteral("Check"));
    for (int i = 0; i < node->childCount(); ++i) {
        EXPECT_EQ(TLogTreeKW::ImageIndexOfNode(node->child(i)), TLogTreeKW::ImgMessage);
        // A text line belongs to no message of its own, so code that maps a node back to its
        // message must expect null here.
        EXPECT_EQ(TLogTreeKW::LogMessageOfNode(node->child(i)), nullptr);
    }
}

// The filter has no entry for ltrNone. The case NoneInfoOnly shows that such a message passes with
// amAddInfo.
const TAddLogMessagesToTreeSetKW All{AM::amAddInfo, AM::amAddWarning, AM::amAddError};
const TAddLogMessagesToTreeSetKW Problems{AM::amAddWarning, AM::amAddError};
const TAddLogMessagesToTreeSetKW InfoOnly{AM::amAddInfo};

INSTANTIATE_TEST_SUITE_P(Filters, LogTreeViewText,
                         ::testing::Values(TextCase{"InfoAll", R::ltrInfo, All, true},
                                           TextCase{"InfoProblems", R::ltrInfo, Problems, false},
                                           TextCase{"WarningProblems", R::ltrWarning, Problems, true},
                                           TextCase{"ErrorProblems", R::ltrError, Problems, true},
                                           TextCase{"NoneInfoOnly", R::ltrNone, InfoOnly, true},
                                           TextCase{"WarningInfoOnly", R::ltrWarning, InfoOnly, false},
                                           TextCase{"ErrorInfoOnly", R::ltrError, InfoOnly, false}),
                         ByName);

// A process log shows the running picture until it is finalized and then the one for its result.
// The children end with ltrNone after the error, so the expected ImgError shows that the gravest
// result counts and not the last one.
TEST(LogTreeView, PicturesFollowTheResultAndTheRunningProcess)
{
    TLogTreeKW tree;
    TLogTreeMessageListKW& list = tree.LogList();
    TLogTreeMessageKW* run = list.AddRootProcessLog(QStringLiteral("Run"), {}, true);
    TLogTreeMessageKW* info = run->AddChildSingleLog(R::ltrInfo, QStringLiteral("i"), {}, true);
    TLogTreeMessageKW* warning = run->AddChildSingleLog(R::ltrWarning, QStringLiteral("w"), {}, true);
    TLogTreeMessageKW* error = run->AddChildSingleLog(R::ltrError, QStringLiteral("e"), {}, true);
    TLogTreeMessageKW* note = run->AddChildSingleLog(R::ltrNone, QStringLiteral("n"), {}, true);
    EXPECT_EQ(Picture(tree, run), TLogTreeKW::ImgRunning);
    EXPECT_EQ(Picture(tree, info), TLogTreeKW::ImgInfo);
    EXPECT_EQ(Picture(tree, warning), TLogTreeKW::ImgWarning);
    EXPECT_EQ(Picture(tree, error), TLogTreeKW::ImgError);
    EXPECT_EQ(Picture(tree, note), -1);

    run->FinalizeMessage();
    EXPECT_EQ(Picture(tree, run), TLogTreeKW::ImgError);
}

TEST(LogTreeView, AFinishedProcessLogWithoutResultIsNotShownRunning)
{
    TLogTreeKW tree;
    TLogTreeMessageKW* run = tree.LogList().AddRootProcessLog(QStringLiteral("Run"), {}, true);
    run->AddChildSingleLog(R::ltrNone, QStringLiteral("note"), {}, true);
    EXPECT_EQ(Picture(tree, run), TLogTreeKW::ImgRunning);
    run->FinalizeMessage();
    // Children with ltrNone leave the parent at ltrNone, so finishing has to remove the running
    // picture without another to replace it.
    ASSERT_EQ(run->LogResult(), R::ltrNone);
    EXPECT_EQ(Picture(tree, run), -1);
}

// A run as a process leaves it: two steps, one with a warning line, and a closing single log.
void FillRun(TLogTreeMessageListKW& list)
{
    // Gives five messages in the order Run, Load, T1, Check, Done. Check is added and finished
    // while Load is still open, so store order and finishing order differ. None of them notifies,
    // so a tree has to pick them up when the list is attached or read.
    TLogTreeMessageKW* run = list.AddRootProcessLog(QStringLiteral("Run"), {}, false);
    TLogTreeMessageKW* load = run->AddChildProcessLog(QStringLiteral("Load"), {}, false);
    load->AddChildSingleLog(R::ltrWarning, QStringLiteral("T1"), QStringLiteral("no key"), false);
    run->AddChildProcessLog(QStringLiteral("Check"), {}, false)->FinalizeMessage();
    load->FinalizeMessage();
    run->FinalizeMessage();
    list.AddRootSingleLog(R::ltrInfo, QStringLiteral("Done"), {}, false);
}

enum class Source { AttachedList, OwnListFromXml };
void PrintTo(Source s, std::ostream* os)
{
    *os << (s == Source::AttachedList ? "AttachedList" : "OwnListFromXml");
}

using LogTreeViewSource = ::testing::TestWithParam<Source>;

// The same content reaches the tree by two ways, an attached list the caller keeps or XML read
// into the tree's own list, and both must give the same picture. The filled list is declared
// before the tree, so it is still alive when the tree is destroyed.
TEST_P(LogTreeViewSource, AFilledListIsShownWholeInStoreOrder)
{
    TLogTreeMessageListKW filled;
    FillRun(filled);
    TLogTreeKW tree;
    // The handler may change the text a node gets. Only level 0 is prefixed here, which is why "*
    // " stands before Run and Done and nowhere else in the expected shape.
    tree.OnGetLogTreeNodeText = [](TLogTreeMessageKW* m, QString& text) {
        if (m->LogLevel() == 0)
            text = QStringLiteral("* ") + text;
    };
    int changes = 0;
    // Clearing a list reports a null message, so only calls that carry a message are counted: one
    // for each of the five.
    tree.OnChangeLogs = [&](TLogTreeMessageKW* m) { changes += m ? 1 : 0; };
    if (GetParam() == Source::AttachedList) {
        tree.LogList(); // an own list first: attaching replaces and frees it
        tree.SetLogList(&filled);
        EXPECT_FALSE(tree.OwnsLogList());
    } else {
        QBuffer xml;
        xml.open(QIODevice::ReadWrite);
        filled.WriteToXMLStream(xml);
        xml.seek(0);
        tree.LogList().LoadFromXMLStream(xml);
        EXPECT_TRUE(tree.OwnsLogList());
    }
    EXPECT_EQ(Shape(tree), QStringLiteral("* Run[Load[T1[no key]],Check],* Done"));
    EXPECT_EQ(changes, 5);
    // Index 1 is Load, whose warning comes from its child T1.
    EXPECT_EQ(Picture(tree, tree.LogList().LogTreeMessages(1)), TLogTreeKW::ImgWarning);
}

INSTANTIATE_TEST_SUITE_P(Sources, LogTreeViewSource, ::testing::Values(Source::AttachedList, Source::OwnListFromXml));

// The list belongs to the test and the tree only listens to it. The recorded events fix both what
// is relayed and in which order.
TEST(LogTreeView, FollowsTheEventsOfTheListWhileAProcessFillsIt)
{
    TLogTreeMessageListKW list;
    TLogTreeKW tree;
    tree.SetLogList(&list);
    QStringList events;
    tree.OnChangeLogs = [&](TLogTreeMessageKW* m) { events << (m ? m->LogTitle() : QStringLiteral("<cleared>")); };
    tree.OnUpdateStatusText = [&](const QString& text) { events << QStringLiteral("status ") + text; };

    TLogTreeMessageKW* run = list.AddRootProcessLog(QStringLiteral("Run"), {}, true);
    run->UpdateListStatusText(QStringLiteral("reading"));
    run->AddChildSingleLog(R::ltrInfo, QStringLiteral("T1"), {}, true);
    EXPECT_EQ(Shape(tree), QStringLiteral("Run[T1]"));
    EXPECT_EQ(tree.currentItem(), tree.GetTreeNodeByLogMessage(list.LogTreeMessages(1)));
    run->FinalizeMessage();
    EXPECT_EQ(Picture(tree, run), TLogTreeKW::ImgInfo);
    list.Clear();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(tree.GetTreeNodeByLogMessage(run), nullptr);
    // "Run" appears twice because adding the message and finalizing it each report a change;
    // clearing the list reports null.
    EXPECT_EQ(events, (QStringList{QStringLiteral("Run"), QStringLiteral("status reading"), QStringLiteral("T1"),
                                   QStringLiteral("Run"), QStringLiteral("<cleared>")}));
}

// The list outlives the view; a list the view showed earlier must not reach it either.
using LogTreeViewDetach = ::testing::TestWithParam<bool>;

// With false, the list is let go by the tree's destructor. With true, the first list is let go
// when the second replaces it, and the second by the destructor. The inner block ends the tree's
// life while both lists go on.
TEST_P(LogTreeViewDetach, AListNoLongerReachesADestroyedView)
{
    const bool replaced = GetParam();
    TLogTreeMessageListKW first;
    TLogTreeMessageListKW second;
    int relayed = 0;
    {
        TLogTreeKW tree;
        tree.OnUpdateStatusText = [&](const QString&) { ++relayed; };
        tree.SetLogList(&first);
        if (replaced)
            tree.SetLogList(&second);
    }
    for (TLogTreeMessageListKW* list : {&first, &second}) {
        // One handler left behind would still point into the destroyed tree, so all five must be
        // empty. The calls after this then use the list in earnest, as a process that goes on
        // logging would.
        EXPECT_FALSE(list->OnAddLogMessage || list->OnUpdateStatusText || list->OnChangeLogMessage ||
                     list->OnFinalizeLogMessage || list->OnClearLogMessages);
        list->UpdateStatusText(QStringLiteral("late"));
        list->AddRootProcessLog(QStringLiteral("late"), {}, true)->FinalizeMessage();
        list->Clear();
    }
    EXPECT_EQ(relayed, 0);
}

INSTANTIATE_TEST_SUITE_P(Views, LogTreeViewDetach, ::testing::Bool());

} // namespace

// On screen a selection may wait for its turn; the branch its message lies in may finish meanwhile. The
// waiting selection does not open the folded branch again (the Import's memory and script lines showed).
TEST(LogTreeView, ASelectionWaitingOnScreenLeavesABranchThatFinishedMeanwhileFolded)
{
    // The levels are run 0, step 1, script 2 and memory 3. Finishing step, at ExpandLevel, folds
    // the branch in which the waiting selection has its target.
    TLogTreeKW tree;
    tree.ExpandLevel = 1;
    tree.ExpandAndCollapseLevel = 10;
    tree.resize(600, 400);
    tree.show();
    TLogTreeMessageKW* run = tree.LogList().AddRootProcessLog(QStringLiteral("Repository Import"), {}, true);
    TLogTreeMessageKW* step = run->AddChildProcessLog(QStringLiteral("Recreate the whole repository"), {}, true);
    TLogTreeMessageKW* script = step->AddChildProcessLog(QStringLiteral("Script: TALVEX_SQLITE_TABLES.SQL"), {}, true);
    // Within the selection interval of the ones before: this one waits.
    TLogTreeMessageKW* memory = script->AddChildSingleLog(
        R::ltrInfo, QStringLiteral("Memory Status: Reference Size = 1 / Current = 2 / Difference = 1"), {}, true);
    script->FinalizeMessage();
    step->FinalizeMessage();
    QTreeWidgetItem* stepNode = tree.GetTreeNodeByLogMessage(step);
    EXPECT_FALSE(stepNode->isExpanded());
    // Runs the event loop long enough for the waiting selection to take its turn. Without this the
    // checks below would pass before it had a chance to open anything.
    QTest::qWait(300);
    EXPECT_FALSE(stepNode->isExpanded()) << "the waiting selection opened the finished step";
    EXPECT_FALSE(tree.GetTreeNodeByLogMessage(script)->isExpanded());
    EXPECT_NE(tree.currentItem(), tree.GetTreeNodeByLogMessage(memory));
    EXPECT_EQ(tree.currentItem(), stepNode) << "the finished step is in sight, folded";
}

// A run that logs thousands of entries into a tree on screen selects and scrolls in batches, and the last
// entry is selected once the events run again.
TEST(LogTreeView, ThousandsOfEntriesOnScreenAreSelectedInBatchesEndingAtTheLast)
{
    TLogTreeKW tree;
    tree.resize(600, 400);
    tree.show();
    int selections = 0;
    // Counts the real changes of the current item. Selecting at each message would give about
    // 2000.
    QObject::connect(&tree, &QTreeWidget::currentItemChanged, [&] { ++selections; });
    TLogTreeMessageKW* run = tree.LogList().AddRootProcessLog(QStringLiteral("Run"), {}, true);
    TLogTreeMessageKW* step = run->AddChildProcessLog(QStringLiteral("Step"), {}, true);
    QElapsedTimer clock;
    clock.start();
    TLogTreeMessageKW* last = nullptr;
    for (int i = 0; i < 2000; ++i) {
        last = step->AddChildSingleLog(R::ltrWarning, QStringLiteral("warning %1").arg(i), {QStringLiteral("text")}, true);
        // Lets events run at 40 points in the loop, as a busy process would now and then, so that
        // selections can also happen during the run.
        if (i % 50 == 0)
            QCoreApplication::processEvents();
    }
    std::printf("2000 warnings in %lld ms, %d selections\n", static_cast<long long>(clock.elapsed()), selections);
    // The elapsed time is only printed, since it depends on the machine; the number of selections
    // is what the test limits.
    EXPECT_LT(selections, 200);
    QTreeWidgetItem* lastNode = tree.GetTreeNodeByLogMessage(last);
    // Without this check a missing node would equal a null current item, and the last comparison
    // could pass for nothing.
    ASSERT_TRUE(lastNode);
    QElapsedTimer wait;
    wait.start();
    // The last selection may still be waiting, so events are run until it arrives. The five
    // seconds only keep a failure from hanging the test.
    while (tree.currentItem() != lastNode && wait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(tree.currentItem(), lastNode);
}
