// The entity-object tree: children read only when a node is expanded and dropped on collapse, root
// rebuilds that keep what is unchanged, searches and paths, the dataset over the selected object, the
// read-only guard, the sort dialog with its moves, and inserting records into the database.
#include "tree/kwDBTree.h"
#include "../entityobjects/EntityTestModel.h"
#include "UikitFixture.h"
#include "TestSupport.h"
#include "tree/kwDBTreeNav.h"
#include "tree/kwfDBTreeSort.h"

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>
#include <optional>

using namespace talvex::test;

namespace {

// The result is dereferenced unchecked by the callers here, so ALink has to be a link name that
// the object's entity really has.
TAttributeLinkObjKW* A(const TEntityObjKW& AObj, const char* ALink)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QString::fromLatin1(ALink));
}

// A parent node shows its name, a child node its text.
void NameOrText(TDBTreeNodeKW* ANode, QString& AText)
{
    // Each entity other than PARENT is read as a child, so a third entity type would need its own
    // branch before C_TEXT is asked for. The node must already carry an object, because it is
    // dereferenced without a check.
    const TEntityObjKW* o = ANode->EntityObj();
    AText += A(*o, o->Entity()->Name() == u"PARENT" ? "P_NAME" : "C_TEXT")->AsString();
}

// The object is appended first and filled through the returned pointer, so the list already
// contains it when its key and name are set.
void AddParent(TParentList& AList, int AId, const char* AName)
{
    TEntityObjKW* o = AList.AppendEntityObj();
    A(*o, "P_ID")->SetAsInteger(AId);
    A(*o, "P_NAME")->SetAsString(QString::fromLatin1(AName));
}

// Parents 1 Bert, 2 Anna, 3 Carl at the root; a parent's children are "<name>/1" and "<name>/2", read by
// OnExpandNode, which counts its reads.
class DBTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The handlers are set before BuildRoot, because the nodes take their text from OnGetText.
        Tree.SetMetaSource(&Source);
        Tree.OnGetText = NameOrText;
        Tree.OnExpandNode = [this](TDBTreeNodeKW* ANode) {
            const TEntityObjKW* o = ANode->EntityObj();
            // Child nodes return before the counter, so expanding one adds nothing and leaves
            // Reads as it was.
            if (o->Entity()->Name() != u"PARENT")
                return;
            ++Reads;
            TChildList children;
            for (int no : {1, 2}) {
                TEntityObjKW* c = children.AppendEntityObj();
                // The child's key is the parent's id plus a running number: below Anna (P_ID 2)
                // the two children get the keys 2,1 and 2,2 and the texts "Anna/1" and "Anna/2".
                A(*c, "C_PID")->SetAsInteger(A(*o, "P_ID")->AsInteger());
                A(*c, "C_NO")->SetAsInteger(no);
                A(*c, "C_TEXT")->SetAsString(A(*o, "P_NAME")->AsString() + u'/' + QString::number(no));
            }
            Tree.AddEntityObjList(ANode, children, true);
        };
        for (auto [id, name] : {std::pair{1, "Bert"}, {2, "Anna"}, {3, "Carl"}})
            AddParent(Roots, id, name);
        // Roots still holds its three objects after this call. The sort tests depend on that: one
        // appends a fourth parent and builds again, the other clones the list.
        Tree.BuildRoot(Roots);
    }
    // The cast is unchecked and relies on the top-level items being TDBTreeNodeKW. An index out of
    // range gives nullptr, since topLevelItem returns null there.
    TDBTreeNodeKW* Root(int i) { return static_cast<TDBTreeNodeKW*>(Tree.topLevelItem(i)); }
    QStringList RootTexts()
    {
        QStringList t;
        for (int i = 0; i < Tree.topLevelItemCount(); ++i)
            t << Tree.topLevelItem(i)->text(0);
        return t;
    }

    // Members are destroyed in reverse order, so declaring Source and Roots before Tree keeps both
    // alive until the tree is gone.
    TestMetaSource Source;
    TParentList Roots;
    TDBTreeKW Tree;
    int Reads = 0;
};

TEST_F(DBTree, ChildrenAreReadOnlyOnExpansionAndDroppedOnCollapse)
{
    EXPECT_EQ(RootTexts(), (QStringList{"Bert", "Anna", "Carl"}));
    EXPECT_EQ(Reads, 0);
    EXPECT_EQ(Tree.DBItemsCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Root(i)->HasChildren());
        EXPECT_EQ(Root(i)->childCount(), 0);
    }
    // One action on a root node, with the total number of reads and that node's child count
    // expected afterwards.
    struct Step
    {
        int Node;
        bool Expand;
        int Reads, Children;
    };
    // Opening Bert reads once, closing him drops both children without a read, and opening him
    // again reads a second time. Carl makes the third read. The last step opens Bert while he is
    // already open, so the total stays at 3.
    const Step steps[] = {{0, true, 1, 2}, {0, false, 1, 0}, {0, true, 2, 2}, {2, true, 3, 2}, {0, true, 3, 2}};
    for (const Step& s : steps) {
        Root(s.Node)->setExpanded(s.Expand);
        EXPECT_EQ(Reads, s.Reads);
        EXPECT_EQ(Root(s.Node)->childCount(), s.Children);
        // HasChildren tells whether the node offers expansion, not how many children are loaded:
        // it stays true after a collapse although childCount is 0.
        EXPECT_TRUE(Root(s.Node)->HasChildren());
    }
    EXPECT_EQ(Root(1)->childCount(), 0); // never expanded, never read
    // A node whose expansion brings no children loses its expand button.
    auto* child = static_cast<TDBTreeNodeKW*>(Root(0)->child(0));
    EXPECT_TRUE(child->HasChildren());
    child->setExpanded(true);
    EXPECT_FALSE(child->HasChildren());
    EXPECT_EQ(Reads, 3);
    EXPECT_EQ(child->DBParent(), Root(0));
    EXPECT_TRUE(child->NodeIsChildOf(Root(0)));
}

TEST_F(DBTree, EmptyRootLeavesAnEmptyTreeWithoutSelection)
{
    TParentList none;
    // The three roots built in SetUp must disappear here, so this also covers replacing a filled
    // tree by an empty one.
    Tree.BuildRoot(none);
    EXPECT_EQ(Tree.topLevelItemCount(), 0);
    EXPECT_EQ(Tree.SelectedDBNode(), nullptr);
    // QString treats null and empty as equal, so either kind of empty path passes.
    EXPECT_EQ(Tree.NodePath(), QString());
}

TEST_F(DBTree, EvalRootKeepsUnchangedNodesAndFollowsTheListOrder)
{
    // Anna is opened before the rebuild, which brings Reads to 1. The same count at the end shows
    // that her children were kept and not read again.
    Root(1)->setExpanded(true);
    TDBTreeNodeKW* anna = Root(1);
    TParentList next;
    // Against the old list, Bert is gone, Dora and Emil are new, and Anna and Carl stay. Anna has
    // index 1 before and after, so only the comparison with the saved pointer shows that her node
    // survived.
    for (auto [id, name] : {std::pair{4, "Dora"}, {2, "Anna"}, {5, "Emil"}, {3, "Carl"}})
        AddParent(next, id, name);
    Tree.EvalRoot(next);
    EXPECT_EQ(RootTexts(), (QStringList{"Dora", "Anna", "Emil", "Carl"}));
    EXPECT_EQ(Root(1), anna);
    EXPECT_TRUE(anna->isExpanded());
    EXPECT_EQ(anna->childCount(), 2);
    EXPECT_EQ(Reads, 1);
}

TEST_F(DBTree, RecursiveFindLeavesOnlyTheFoundBranchOpen)
{
    // A null start node searches from the root level. Bert comes before Anna, so his children have
    // to be loaded to be searched, and the checks below expect him closed and empty again.
    TDBTreeNodeKW* found = Tree.FindNode(nullptr, QStringLiteral("Anna/2"), true);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->DBParent(), Root(1));
    EXPECT_TRUE(Root(1)->isExpanded());
    EXPECT_FALSE(Root(0)->isExpanded());
    EXPECT_EQ(Root(0)->childCount(), 0);
    // Anna is still open and the wanted node exists, yet without recursion only the root level is
    // compared, so nothing is found.
    EXPECT_EQ(Tree.FindNode(nullptr, QStringLiteral("Anna/2"), false), nullptr);
    // The probe has a key but no name, so finding Carl shows that an object is matched by its
    // primary key and not by its text.
    TParentObj probe;
    A(probe, "P_ID")->SetAsInteger(3);
    EXPECT_EQ(Tree.FindNode(nullptr, probe, false), Root(2));
}

TEST_F(DBTree, PathsOpenAndReportWhereTheyStop)
{
    TDBTreeExpandNodeListKW path;
    // A path step names its node either by an object or by a text, and the other argument stays
    // empty. Both steps here go by text.
    path.Add(nullptr, QStringLiteral("Anna"));
    path.Add(nullptr, QStringLiteral("Anna/2"));
    Tree.ExpandNodeList(&path, nullptr);
    // Each node's text is preceded by a backslash. The forward slash belongs to the child's own
    // text and does not separate anything.
    EXPECT_EQ(Tree.NodePath(), u"\\Anna\\Anna/2");

    TDBTreeNodeKW* reported = nullptr;
    int calls = 0;
    Tree.OnCannotExpandPath = [&](TDBTreeKW&, const TDBTreeExpandNodeListKW&, TDBTreeNodeKW* ALast) {
        ++calls;
        reported = ALast;
    };
    TDBTreeExpandNodeListKW broken;
    auto bert = std::make_unique<TParentObj>();
    A(*bert, "P_ID")->SetAsInteger(1);
    // The first step carries an object with only the key 1, which finds Bert. The path takes over
    // the object, so bert is null after the move.
    broken.Add(std::move(bert), QString());
    broken.Add(nullptr, QStringLiteral("nobody"));
    Tree.ExpandNodeList(&broken, nullptr);
    EXPECT_EQ(calls, 1);
    // "nobody" is not among Bert's children, so the walk ends at the last node it did find. That
    // node is reported once and also stays selected.
    EXPECT_EQ(reported, Root(0));
    EXPECT_EQ(Tree.SelectedDBNode(), Root(0));
}

TEST_F(DBTree, TheDataSetShowsTheSelectedObject)
{
    QStringList changes;
    // Only a change of entity type is recorded. Going to Anna adds nothing, and going on to her
    // child adds "CHILD". The list is compared before the collapse further down, so the way back
    // to PARENT is not part of the expectation.
    Tree.OnChangedEntityType = [&](TEntityObjKW* AObj) { changes << AObj->Entity()->Name(); };
    Tree.setCurrentItem(Root(1));
    db::DataSet& ds = Tree.ObjDataSetKW();
    ASSERT_TRUE(ds.Active());
    EXPECT_EQ(ds.FieldByName(QStringLiteral("P_NAME")).AsString(), u"Anna");
    Root(1)->setExpanded(true);
    // Child indexes start at 0 while C_NO starts at 1, so child(1) is "Anna/2".
    Tree.setCurrentItem(Root(1)->child(1));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("C_TEXT")).AsString(), u"Anna/2");
    EXPECT_EQ(changes, (QStringList{"CHILD"}));
    // Collapsing the parent of the selected node selects the parent again.
    Root(1)->setExpanded(false);
    EXPECT_EQ(Tree.SelectedDBNode(), Root(1));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("P_NAME")).AsString(), u"Anna");
    EXPECT_FALSE(ds.CanModify());
}

TEST_F(DBTree, ReadOnlyTreeRefusesTreeChanges)
{
    // Dora gets a key but no name. Her text therefore stays empty, and the tree shows "?" for her
    // node once she is inserted.
    TParentObj dora;
    A(dora, "P_ID")->SetAsInteger(4);
    // On a read-only tree the insert reports its refusal by returning nullptr, while the delete
    // simply leaves the tree as it is.
    EXPECT_EQ(Tree.InsertChildTreeOnly(Root(0), dora), nullptr);
    Tree.DeleteTreeOnly(Root(0));
    EXPECT_EQ(Tree.topLevelItemCount(), 3);
    EXPECT_FALSE(Tree.MenuAction(TDBTreeMenuButtonKW::mnuDelete)->isEnabled());
    EXPECT_TRUE(Tree.MenuAction(TDBTreeMenuButtonKW::mnuRefresh)->isEnabled());
    EXPECT_FALSE(Tree.MenuAction(TDBTreeMenuButtonKW::mnuExpandAll)->isVisible());

    Tree.SetDBReadOnly(false);
    TDBTreeNodeKW* added = Tree.InsertChildTreeOnly(Root(0), dora);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(0), u"?");
    EXPECT_TRUE(added->EntityObj()->EqualWherePK(dora));
    // The node holds an object of its own with the same key, so the local dora can go out of scope
    // without affecting the tree.
    EXPECT_NE(added->EntityObj(), &dora);
    int zero = 0;
    Tree.OnItemsReachedZero = [&] { ++zero; };
    // The remaining roots move up after each deletion, so index 0 is right every time. Only the
    // third deletion empties the tree, hence a single call of OnItemsReachedZero.
    for (int i = 0; i < 3; ++i)
        Tree.DeleteTreeOnly(Root(0));
    EXPECT_EQ(zero, 1);
}

namespace {

// Collects the captions of the enabled buttons in the order of the button type values. The
// expected lists in the test have to follow that order, not the order in which buttons become
// enabled.
QStringList EnabledButtons(const TDBTreeNavigatorKW& ANav)
{
    QStringList on;
    // The button types run from 0 to 7. The test below asks for type 8, the first value past the
    // end, to get the error message.
    for (int i = 0; i < 8; ++i)
        if (ANav.GetButtonByType(TDBTreeNavButtonKW(i))->isEnabled())
            on << TDBTreeNavigatorKW::ButtonText(TDBTreeNavButtonKW(i));
    return on;
}

} // namespace

TEST_F(DBTree, TheNavigatorFollowsTheTreesStateAndRunsItsCommands)
{
    TDBTreeNavigatorKW nav;
    EXPECT_EQ(EnabledButtons(nav), QStringList()) << "no tree, no command";
    nav.SetDBTree(&Tree);
    EXPECT_EQ(Tree.Navigator(), &nav);
    EXPECT_EQ(EnabledButtons(nav), QStringList({"Refresh"})) << "a read-only tree";
    EXPECT_EQ(nav.GetButtonByType(TDBTreeNavButtonKW::btnInsertChild)->toolTip(),
              "Insert Child: Insert a node below the selected one");

    // Nothing is called on the navigator after this, so its buttons can only change because the
    // tree passes on its new state.
    Tree.SetDBReadOnly(false);
    EXPECT_EQ(EnabledButtons(nav), QStringList({"Insert", "Insert Child", "Delete", "Edit", "Refresh", "Search"}));
    Tree.setCurrentItem(Root(1));
    nav.GetButtonByType(TDBTreeNavButtonKW::btnEdit)->click();
    EXPECT_EQ(Tree.ObjDataSetKW().State(), db::DataSetState::Edit);
    // During an edit just the two commands that end it are offered. The other six return once the
    // dataset is back in Browse.
    EXPECT_EQ(EnabledButtons(nav), QStringList({"Post", "Cancel"}));
    // The picture is taken only when the environment variable names a directory. It shows the
    // navigator in the middle of an edit, with Post and Cancel enabled.
    if (const QString dir = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QWidget host;
        auto* lay = new QVBoxLayout(&host);
        nav.setParent(&host);
        Tree.setParent(&host);
        lay->addWidget(&nav);
        lay->addWidget(&Tree);
        host.resize(320, 260);
        host.show();
        // Showing only queues the layout and paint work, so the events are processed before the
        // widget is grabbed.
        QApplication::processEvents();
        host.grab().save(QDir(dir).filePath(QStringLiteral("tree-navigator.png")));
        // A QWidget deletes its children when it is destroyed. nav is a local and Tree a fixture
        // member, so both must be detached before host goes out of scope or they would be
        // destroyed twice.
        nav.setParent(nullptr);
        Tree.setParent(nullptr);
    }
    nav.GetButtonByType(TDBTreeNavButtonKW::btnCancel)->click();
    EXPECT_EQ(Tree.ObjDataSetKW().State(), db::DataSetState::Browse);
    EXPECT_EQ(EnabledButtons(nav), QStringList({"Insert", "Insert Child", "Delete", "Edit", "Refresh", "Search"}));

    EXPECT_EQ(MessageOf([&] { nav.GetButtonByType(TDBTreeNavButtonKW(8)); }),
              "Internal error in TDBTreeNavigatorKW.GetButtonByType: No Button for button type 8 created!");
    {
        // The inner scope ends the life of the second tree while the navigator is still attached
        // to it, which is the case checked right after the brace.
        TDBTreeKW other;
        nav.SetDBTree(&other);
        EXPECT_EQ(Tree.Navigator(), nullptr) << "a navigator serves one tree";
    }
    EXPECT_EQ(nav.DBTree(), nullptr) << "a tree that goes takes its navigator's link along";
    EXPECT_EQ(EnabledButtons(nav), QStringList());
}

// Sorting runs only when the host allows it; the dialog's drop moves the fourth row to the top.
TEST_F(DBTree, SortHandsTheNewOrderToTheHost)
{
    AddParent(Roots, 4, "Dora");
    Tree.BuildRoot(Roots);
    int dialogs = 0;
    QStringList saved;
    // The handler stands in for running the dialog. It makes one move, and its true result accepts
    // the new order so that it gets saved.
    Tree.ExecSortDialog = [&](TFrmDBTreeSortKW& ADlg) {
        ++dialogs;
        EXPECT_EQ(ADlg.SortObjDataSet.RecNo(), 2); // on the selected node's record
        // RecNo counts from 1 but list positions count from 0: record 2 is Anna, while object 3 is
        // Dora, who goes to position 0. The order Bert, Anna, Carl, Dora becomes Dora, Bert, Anna,
        // Carl.
        ADlg.DropRow(ADlg.SortObjDataSet.EntityObjList()->GetEntityObj(3), 0);
        // The node list has to be moved together with the objects, since both describe the same
        // rows.
        EXPECT_EQ(ADlg.Nodelist[0]->text(0), u"Dora");
        return true;
    };
    Tree.OnSaveSortedEntityObjList = [&](TDBTreeKW&, TEntityObjListKW& AList) {
        for (const TEntityObjKW* o : AList)
            saved << A(*o, "P_NAME")->AsString();
    };
    // OnBeforeSort is not set yet, so sorting is not allowed and the dialog handler must not run.
    Tree.CmdSort(Root(1));
    EXPECT_EQ(dialogs, 0);
    Tree.OnBeforeSort = [](TDBTreeNodeKW*, bool& AAllow) { AAllow = true; };
    Tree.CmdSort(Root(1));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(saved, (QStringList{"Dora", "Bert", "Anna", "Carl"}));
}

TEST_F(DBTree, SortDialogMovesStopAtTheEnds)
{
    TFrmDBTreeSortKW dlg;
    TParentList list;
    // The dialog reorders the list it is given, so it works on clones and Roots keeps its order.
    for (const TEntityObjKW* o : Roots)
        list.CloneAndAppendEntityObj(*o);
    // The nodes go in the same order as the cloned objects, because entry i of both lists stands
    // for row i.
    for (int i = 0; i < 3; ++i)
        dlg.Nodelist.push_back(Root(i));
    dlg.Tree = &Tree;
    dlg.SortObjDataSet.SetMetaSource(&Source);
    dlg.SortObjDataSet.SetEntityObjList(&list);
    dlg.SortObjDataSet.Open();
    dlg.InitView();
    const auto names = [&] {
        QStringList n;
        for (const TEntityObjKW* o : list)
            n << A(*o, "P_NAME")->AsString();
        return n;
    };
    // Three moves that must change nothing: the first row up, the last row down, and the middle
    // row dropped on its own position 1.
    dlg.MoveUp(list.GetEntityObj(0), true);
    dlg.MoveDown(list.GetEntityObj(2), true);
    dlg.DropRow(list.GetEntityObj(1), 1);
    EXPECT_EQ(names(), (QStringList{"Bert", "Anna", "Carl"}));
    // The buttons move the current record. Anna goes from record 2 to record 1, and the dataset
    // stays on her, so RecNo becomes 1.
    dlg.SortObjDataSet.SetRecNo(2);
    dlg.SpeedButton1->click();
    EXPECT_EQ(names(), (QStringList{"Anna", "Bert", "Carl"}));
    EXPECT_EQ(dlg.SortObjDataSet.RecNo(), 1);
    EXPECT_EQ(dlg.DBGridKW1->model()->headerData(0, Qt::Vertical).toString(), u"Anna");
    // The current record is still Anna: the first click takes her to the second row and the next
    // click to the last.
    dlg.SpeedButton2->click();
    dlg.SpeedButton2->click();
    EXPECT_EQ(names(), (QStringList{"Bert", "Carl", "Anna"}));
    // list is declared after dlg and is therefore destroyed first. Closing the dataset and taking
    // the list away keeps the dialog from holding a pointer to a dead list.
    dlg.SortObjDataSet.Close();
    dlg.SortObjDataSet.SetEntityObjList(nullptr);
}

} // namespace

namespace {

// Where a dragged node may be dropped: never onto itself, its parent, an equal object or its own
// subtree; empty space and other branches yes; nothing at all on a read-only tree.
TEST_F(DBTree, DropsAreRefusedOntoTheDraggedNodesOwnChain)
{
    Root(0)->setExpanded(true);
    Root(1)->setExpanded(true);
    auto* bert1 = static_cast<TDBTreeNodeKW*>(Root(0)->child(0));
    bert1->setExpanded(true); // no grandchildren: the child entity has none
    // A drag object takes its node from the selection at construction, so each node is selected
    // just before its drag object is created. dragRoot stays with Bert after the selection has
    // moved on.
    Tree.setCurrentItem(Root(0));
    const TDBTreeNodeDragObjectKW dragRoot(&Tree);
    Tree.setCurrentItem(bert1);
    const TDBTreeNodeDragObjectKW dragChild(&Tree);
    EXPECT_EQ(dragChild.ParentNode(), Root(0));
    // The chain includes the dragged node itself, which is why a drop onto itself is refused.
    EXPECT_TRUE(dragChild.IsInUpperChainOf(bert1));
    struct Case
    {
        const char* Name;
        const TDBTreeNodeDragObjectKW* Source;
        TDBTreeNodeKW* Target;
        bool Accept;
    };
    // The targets are plain node pointers and a collapse deletes child nodes, so Bert and Anna
    // must stay open until the loop is done. A null target means empty space.
    const Case cases[] = {
        {"root onto itself", &dragRoot, Root(0), false},
        {"root onto its own child", &dragRoot, bert1, false},
        {"root onto another root", &dragRoot, Root(1), true},
        {"root onto another root's child", &dragRoot, static_cast<TDBTreeNodeKW*>(Root(1)->child(0)), true},
        {"root onto empty space", &dragRoot, nullptr, true},
        {"child onto its parent", &dragChild, Root(0), false},
        {"child onto its sibling", &dragChild, static_cast<TDBTreeNodeKW*>(Root(0)->child(1)), true},
        {"child onto another root", &dragChild, Root(2), true},
    };
    // The same drop is accepted in the table below, so the refusal here comes from the read-only
    // state alone.
    EXPECT_FALSE(Tree.AcceptsDrop(&dragRoot, nullptr)); // read-only
    Tree.SetDBReadOnly(false);
    for (const Case& c : cases)
        EXPECT_EQ(Tree.AcceptsDrop(c.Source, c.Target), c.Accept) << c.Name;
    EXPECT_FALSE(Tree.AcceptsDrop(nullptr, Root(1)));
}

} // namespace

namespace {

// A writable tree over the test tables: parents 1 Anna and 2 bert at the root, each parent's children
// read from CHILD when it is expanded. Inserts below a parent are children (C_PID the parent's id, the
// next free C_NO); inserts at the root level are parents (P_ID 9).
class DBTreeInsert : public UikitTest
{
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, since the connection and the tables used below come
        // from it.
        UikitTest::SetUp();
        Tree.SetMetaSource(&source);
        Tree.SetConnection(&FCon);
        Tree.SetDBReadOnly(false);
        Tree.OnGetText = NameOrText;
        Tree.OnExpandNode = [this](TDBTreeNodeKW* ANode) {
            const TEntityObjKW* o = ANode->EntityObj();
            if (o->Entity()->Name() != u"PARENT")
                return;
            const int pid = A(*o, "P_ID")->AsInteger();
            TChildList children;
            // The texts arrive as one string separated by commas, so a text containing a comma
            // would be split into two children.
            const QStringList texts =
                Rows(QStringLiteral("SELECT C_TEXT FROM CHILD WHERE C_PID = %1 ORDER BY C_NO").arg(pid)).split(u',');
            // Splitting an empty result gives one empty entry, and the isEmpty test turns that
            // into no children. C_NO is counted and not read, so the rows of a parent must be
            // numbered from 1 without gaps.
            for (int no = 1; no <= texts.size() && !texts[no - 1].isEmpty(); ++no) {
                TEntityObjKW* c = children.AppendEntityObj();
                A(*c, "C_PID")->SetAsInteger(pid);
                A(*c, "C_NO")->SetAsInteger(no);
                A(*c, "C_TEXT")->SetAsString(texts[no - 1]);
            }
            Tree.AddEntityObjList(ANode, children, false);
        };
        Tree.OnBeforeInsert = [this](TDBTreeNodeKW* AParent, const TEntityObjListClassKW*& AListClass, bool&) {
            Log << QStringLiteral("before ") + (AParent ? AParent->text(0) : QStringLiteral("root"));
            // Below a parent the list class is switched to children. At the root level it is left
            // alone, so the new record is a parent.
            if (AParent)
                AListClass = EntityObjListClassOf<TChildList>();
        };
        Tree.OnAfterInsert = [this](TDBTreeNodeKW* AParent, TEntityObjKW*& AObj) {
            Log << QStringLiteral("after ") + (AParent ? AParent->text(0) : QStringLiteral("root"));
            if (!AParent) {
                // The root nodes use the ids 1 and 2, so 9 does not collide with them.
                A(*AObj, "P_ID")->SetAsInteger(9);
                return;
            }
            const int pid = A(*AParent->EntityObj(), "P_ID")->AsInteger();
            A(*AObj, "C_PID")->SetAsInteger(pid);
            // Without NextNo the number is the count of stored children plus one: Anna has "a" and
            // "b", which gives 3. The new record is not written yet and does not count itself.
            // value_or evaluates its argument in any case, so the query runs even when NextNo is
            // set.
            A(*AObj, "C_NO")->SetAsInteger(NextNo.value_or(
                Rows(QStringLiteral("SELECT COUNT(*) FROM CHILD WHERE C_PID = %1").arg(pid)).toInt() + 1));
        };
        Tree.OnBeforeEntityTypeChange = [this](TEntityObjKW* AOld) {
            Log << QStringLiteral("leave ") + (AOld ? AOld->Entity()->Name() : QStringLiteral("-"));
        };
        Tree.OnChangedEntityType = [this](TEntityObjKW* ANew) { Log << QStringLiteral("show ") + ANew->Entity()->Name(); };
        TParentList roots;
        AddParent(roots, 1, "Anna");
        AddParent(roots, 2, "bert");
        Tree.BuildRoot(roots);
        // Drops what building the roots has logged, so that a test sees only the events of its own
        // actions.
        Log.clear();
    }
    TDBTreeNodeKW* Root(int i) { return static_cast<TDBTreeNodeKW*>(Tree.topLevelItem(i)); }
    QStringList Texts(QTreeWidgetItem* AParent)
    {
        QStringList t;
        for (int i = 0; i < AParent->childCount(); ++i)
            t << AParent->child(i)->text(0);
        return t;
    }
    db::Field& Field(const char* AName) { return Tree.ObjDataSetKW().FieldByName(QString::fromLatin1(AName)); }

    TDBTreeKW Tree;
    QStringList Log;
    // When set, it replaces the counted C_NO, which lets a test force a key that is already taken.
    std::optional<int> NextNo;
};

TEST_P(DBTreeInsert, InsertChildAddsANodeOfTheChildEntityAndPostingWritesIt)
{
    Tree.setCurrentItem(Root(0));
    Tree.MenuAction(TDBTreeMenuButtonKW::mnuInsertChild)->trigger();
    EXPECT_EQ(Log, QStringList({"before Anna", "leave PARENT", "after Anna", "show CHILD", "after Anna"}))
        << "the handler fills the key when the record is appended, and is asked once more at the end";
    ASSERT_TRUE(Root(0)->isExpanded()) << "the new node joins the children read from the database";
    EXPECT_EQ(Texts(Root(0)), QStringList({"a", "b", ""}));
    TDBTreeNodeKW* added = Tree.SelectedDBNode();
    ASSERT_EQ(added, Root(0)->child(2));
    // Until the record is posted it exists only in the dataset. The node has no object, so its
    // text is empty.
    EXPECT_EQ(added->EntityObj(), nullptr);
    EXPECT_EQ(Tree.ObjDataSetKW().State(), db::DataSetState::Insert);
    EXPECT_EQ(Field("C_PID").AsInteger(), 1);
    EXPECT_EQ(Field("C_NO").AsInteger(), 3);
    EXPECT_FALSE(Tree.MenuAction(TDBTreeMenuButtonKW::mnuInsert)->isEnabled()) << "one insert at a time";
    EXPECT_TRUE(Tree.MenuAction(TDBTreeMenuButtonKW::mnuPost)->isEnabled());

    Field("C_TEXT").SetAsString(QStringLiteral("new"));
    Tree.CmdPost(added);
    EXPECT_EQ(Rows(QStringLiteral("SELECT C_TEXT FROM CHILD WHERE C_PID = 1 AND C_NO = 3")), "new");
    ASSERT_NE(added->EntityObj(), nullptr) << "the node carries the written object";
    EXPECT_EQ(added->text(0), "new");
    EXPECT_EQ(Tree.ObjDataSetKW().ActiveEntityObj(), added->EntityObj()) << "and the dataset shows it";
    EXPECT_EQ(Tree.ObjDataSetKW().State(), db::DataSetState::Browse);
    // The second post has to change the row written by the first one: the same key is queried
    // again and must return the new text.
    Tree.CmdEdit(added);
    Field("C_TEXT").SetAsString(QStringLiteral("newer"));
    Tree.CmdPost(added);
    EXPECT_EQ(Rows(QStringLiteral("SELECT C_TEXT FROM CHILD WHERE C_PID = 1 AND C_NO = 3")), "newer");
    EXPECT_EQ(added->text(0), "newer");
}

TEST_P(DBTreeInsert, ACancelledInsertLeavesNoNodeAndNoRow)
{
    Tree.setCurrentItem(Root(1));
    const int parents = Count(QStringLiteral("PARENT"));
    // Through the menu command the given node is the sibling, so the handlers see no parent.
    // CmdInsert, in contrast, takes the parent itself, or null for the root level.
    Tree.RunNodeCommand(TDBTreeMenuButtonKW::mnuInsert, Root(1)); // a sibling: at the root level
    ASSERT_EQ(Tree.topLevelItemCount(), 3);
    EXPECT_EQ(Field("P_ID").AsInteger(), 9);
    Tree.CmdCancel(Tree.SelectedDBNode());
    EXPECT_EQ(Tree.topLevelItemCount(), 2);
    EXPECT_EQ(Count(QStringLiteral("PARENT")), parents);
    // The removed node was the selected one, so the selection has to move to a node with an
    // object, and the dataset has to follow it.
    ASSERT_NE(Tree.SelectedDBNode(), nullptr);
    EXPECT_NE(Tree.SelectedDBNode()->EntityObj(), nullptr);
    EXPECT_TRUE(Tree.ObjDataSetKW().Active());
    EXPECT_EQ(Tree.ObjDataSetKW().ActiveEntityObj(), Tree.SelectedDBNode()->EntityObj());
}

TEST_P(DBTreeInsert, AKeyThatIsTakenKeepsTheRecordOpenForCorrection)
{
    QStringList errors;
    Tree.OnPostError = [&](TDBTreeNodeKW*, const QString& AText) { errors << AText; };
    NextNo = 2; // taken by "b"
    Tree.setCurrentItem(Root(0));
    Tree.CmdInsert(Root(0));
    Field("C_TEXT").SetAsString(QStringLiteral("late"));
    TDBTreeNodeKW* added = Tree.SelectedDBNode();
    Tree.CmdPost(added);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(added->EntityObj(), nullptr);
    // The state is Edit although no row has been written. The next post must still insert the row,
    // which the query for C_NO 7 confirms.
    EXPECT_EQ(Tree.ObjDataSetKW().State(), db::DataSetState::Edit) << "the user corrects the key";
    Field("C_NO").SetAsInteger(7);
    Tree.CmdPost(added);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(Rows(QStringLiteral("SELECT C_TEXT FROM CHILD WHERE C_PID = 1 AND C_NO = 7")), "late");
    EXPECT_NE(added->EntityObj(), nullptr);
}

TEST_P(DBTreeInsert, AnInsertNeedsARootClassAndAHandlerForTheKey)
{
    // BuildRoot was never called on this tree, so it does not know which class a new root object
    // should have.
    TDBTreeKW fresh;
    fresh.SetMetaSource(&source);
    fresh.SetDBReadOnly(false);
    EXPECT_EQ(MessageOf([&] { fresh.CmdInsert(nullptr); }),
              "You must set the RootEntityObjClass by using the method BuildRoot");

    Tree.OnAfterInsert = nullptr;
    Tree.setCurrentItem(Root(0));
    EXPECT_EQ(MessageOf([&] { Tree.CmdInsert(Root(0)); }),
              "You must use the OnAfterInsert Event to define PK if you insert Nodes");
    // Nothing in this test opens Anna, so her two children were loaded by the failed insert. Only
    // the new node was taken back.
    EXPECT_EQ(Texts(Root(0)), QStringList({"a", "b"})) << "no node for a record without key";
    EXPECT_EQ(Tree.ObjDataSetKW().State(), db::DataSetState::Browse);
    EXPECT_EQ(Tree.ObjDataSetKW().ActiveEntityObj(), Root(0)->EntityObj()) << "the dataset shows the selection again";

    // OnAfterInsert is still unset, so this call would raise the error above if the refusal did
    // not come first.
    Tree.OnBeforeInsert = [](TDBTreeNodeKW*, const TEntityObjListClassKW*&, bool& AAllow) { AAllow = false; };
    Tree.CmdInsert(nullptr);
    EXPECT_EQ(Tree.topLevelItemCount(), 2) << "a refused insert does nothing";
    Tree.SetDBReadOnly(true);
    // With the refusing handler removed, only the read-only state is left to stop the key press.
    Tree.OnBeforeInsert = nullptr;
    QTest::keyClick(&Tree, Qt::Key_Insert);
    EXPECT_EQ(Tree.topLevelItemCount(), 2) << "a read-only tree ignores the Insert key";
}

} // namespace

// Each driver listed here runs all the DBTreeInsert tests against its own database.
INSTANTIATE_TEST_SUITE_P(Drivers, DBTreeInsert, ::testing::Values(Driver::SQLite));
