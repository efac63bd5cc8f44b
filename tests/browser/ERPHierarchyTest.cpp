// The application hierarchy window and its search on a small SAP-like tree: the root level, children read
// only when a node is expanded, selecting a table or view from outside, the default tree of several,
// branch export as text and XML, and the search with its branch filter, Stop, sorting and opening a hit.
#include "BrowseRepoFixture.h"
#include "ScriptedDialogs.h"
#include "TalvexObj.h"
#include "details/BrowseHooks.h"
#include "details/fTableDetail.h"
#include "hierarchy/HierarchyWindowsRegister.h"
#include "hierarchy/fERPHierarchy.h"
#include "hierarchy/fERPHierarchySearch.h"
#include "kwQryCtr.h"
#include "overview/fSelectLists.h"
#include "tree/kwDBTree.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QScreen>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QStringDecoder>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using talvex::test::ScriptedFileDialogs;
using talvex::test::ScriptedMessageBoxes;
using Page = TERPHierarchySearchPageKW;

namespace {

// Tree 1 "SAP Application Hierarchy", root 1:
//   10 Financial Accounting (component) > 11 General Ledger Accounting: BKPF, SKA1
//   20 Logistics (component) > 21 Materials Management: 23 MM01 (transaction), MAKT, MARA, MARC, DB view V_MARC_PLANT
//                            > 22 Plant Maintenance: MARC, T001W
class HierarchyDb : public browsertest::BrowserDb
{
protected:
    // The base SetUp runs first because the inserts below need the repository it opens. Only BKPF
    // and SKA1 are added as tables here; MARA, MARC, MAKT, T001W, T134 and the view V_MARC_PLANT,
    // whose descriptions the tests compare, must already come from the base fixture.
    void SetUp() override
    {
        BrowserDb::SetUp();
        // The HAS_ flags of DD_TREENODE repeat by hand what the structure, table and view rows
        // say. Node 21 has Y, Y, Y for its child 23, its three tables and its one view, while node
        // 23 has N three times. A changed row set needs matching flags, or the expand buttons and
        // the rows below them no longer agree.
        for (const char* sql : {
                 "INSERT INTO DD_TABLE (DD_TABLENAME, DD_TABLETYPE, PHYSICAL_TABLENAME) VALUES ('BKPF', 'T', 'BKPF'), "
                 "('SKA1', 'T', 'SKA1')",
                 "INSERT INTO DD_TABLE_DESC (DD_TABLENAME, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
                 "('BKPF', 'E', 'Accounting Document Header'), ('SKA1', 'E', 'G/L Account Master (Chart of Accounts)')",
                 "INSERT INTO DD_TREE (DD_TREE_ID, DD_ROOTNODE_ID) VALUES (1, 1)",
                 "INSERT INTO DD_TREE_DESC (DD_TREE_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES (1, 'E', "
                 "'SAP Application Hierarchy')",
                 "INSERT INTO DD_TREENODECLASS (DD_TREE_ID, DD_TREENODECLASS_ID, ICON_ID) VALUES (1, 1, 1), (1, 4, 4)",
                 "INSERT INTO DD_TREENODECLASS_DESC (DD_TREE_ID, DD_TREENODECLASS_ID, DD_LANGUAGE_ID, DESC_SUFFIX) "
                 "VALUES (1, 1, 'E', 'Application Component'), (1, 4, 'E', 'Transaction')",
                 "INSERT INTO DD_TREENODE (DD_TREE_ID, DD_TREENODE_ID, DD_TREENODECLASS_ID, HAS_CHILDNODES, "
                 "HAS_TREENODE_TABLES, HAS_TREENODE_VIEWS) VALUES (1, 1, 1, 'Y', 'N', 'N'), (1, 10, 1, 'Y', 'N', 'N'), "
                 "(1, 11, 1, 'N', 'Y', 'N'), (1, 20, 1, 'Y', 'N', 'N'), (1, 21, 1, 'Y', 'Y', 'Y'), "
                 "(1, 22, 1, 'N', 'Y', 'N'), (1, 23, 4, 'N', 'N', 'N')",
                 "INSERT INTO DD_TREENODE_DESC (DD_TREE_ID, DD_TREENODE_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES "
                 "(1, 1, 'E', 'SAP'), (1, 10, 'E', 'Financial Accounting'), (1, 11, 'E', 'General Ledger Accounting'), "
                 "(1, 20, 'E', 'Logistics'), (1, 21, 'E', 'Materials Management'), (1, 22, 'E', 'Plant Maintenance'), "
                 "(1, 23, 'E', 'MM01')",
                 "INSERT INTO DD_TREESTRUCT (DD_TREE_ID, DD_PARENTNODE_ID, DD_CHILDNODE_ID) VALUES (1, 1, 10), "
                 "(1, 1, 20), (1, 10, 11), (1, 20, 21), (1, 20, 22), (1, 21, 23)",
                 "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (1, 11, 'BKPF'), "
                 "(1, 11, 'SKA1'), (1, 21, 'MARC'), (1, 21, 'MARA'), (1, 21, 'MAKT'), (1, 22, 'MARC'), (1, 22, "
                 "'T001W')",
                 "INSERT INTO DD_TREENODE_VIEW (DD_TREE_ID, DD_TREENODE_ID, DD_VIEWTYPE, DD_VIEWNAME) VALUES "
                 "(1, 21, 'DB', 'V_MARC_PLANT')",
             })
            Sql(QString::fromUtf8(sql));
    }

    // Tree 2 names root node 1, but node rows are keyed by tree and none is added for tree 2. It
    // therefore appears in the chooser and shows an empty tree when it is chosen.
    void AddSecondTree()
    {
        Sql(QStringLiteral("INSERT INTO DD_TREE (DD_TREE_ID, DD_ROOTNODE_ID) VALUES (2, 1)"));
        Sql(QStringLiteral("INSERT INTO DD_TREE_DESC (DD_TREE_ID, DD_LANGUAGE_ID, SHORT_DESC) VALUES (2, 'E', "
                           "'Component Hierarchy')"));
    }

    // Reads the children that are loaded at the moment and expands nothing, so a node that was
    // never opened, or was collapsed again, gives an empty list.
    static QStringList Texts(const QTreeWidgetItem* AParent)
    {
        QStringList t;
        for (int i = 0; i < AParent->childCount(); ++i)
            t << AParent->child(i)->text(0);
        return t;
    }
    // Root node 1, "SAP", is not an item of the view; the top-level items are its children, nodes
    // 10 and 20.
    static QStringList RootTexts(const TDBTreeKW& ATree)
    {
        QStringList t;
        for (int i = 0; i < ATree.topLevelItemCount(); ++i)
            t << ATree.topLevelItem(i)->text(0);
        return t;
    }
    // Looks at direct children and answers the first one whose text begins with AStart, so callers
    // can leave out the class suffix or the description: "Plant Maintenance" finds "Plant
    // Maintenance (Application Component)". The answer is nullptr while the parent is not
    // expanded. The static_cast relies on the tree holding nothing but TDBTreeNodeKW items.
    static TDBTreeNodeKW* Child(QTreeWidgetItem* AParent, const QString& AStart)
    {
        for (int i = 0; i < AParent->childCount(); ++i)
            if (AParent->child(i)->text(0).startsWith(AStart))
                return static_cast<TDBTreeNodeKW*>(AParent->child(i));
        return nullptr;
    }
    // The counterpart of Child for the top level, which has no parent item to pass. It uses the
    // same prefix match and also answers nullptr when nothing fits.
    static TDBTreeNodeKW* Root(const TDBTreeKW& ATree, const QString& AStart)
    {
        for (int i = 0; i < ATree.topLevelItemCount(); ++i)
            if (ATree.topLevelItem(i)->text(0).startsWith(AStart))
                return static_cast<TDBTreeNodeKW*>(ATree.topLevelItem(i));
        return nullptr;
    }
    // Expands Logistics > Materials Management and answers the latter.
    static TDBTreeNodeKW* OpenMM(TfrmERPHierarchy& w)
    {
        // The two expansions must run in this order, because the item for Materials Management
        // does not exist until Logistics has been expanded. The returned pointer is good until
        // Logistics is collapsed or the tree is rebuilt, since both drop the items below.
        TDBTreeNodeKW* logistics = Root(*w.Tree(), QStringLiteral("Logistics"));
        logistics->setExpanded(true);
        TDBTreeNodeKW* mm = Child(logistics, QStringLiteral("Materials Management"));
        mm->setExpanded(true);
        return mm;
    }
    // An empty string means that no item is current, so a failed selection shows up as a text
    // mismatch and not as a crash.
    static QString Current(const TfrmERPHierarchy& w)
    {
        return w.Tree()->currentItem() ? w.Tree()->currentItem()->text(0) : QString();
    }
    // Sets one search field on page p. Values are compared with LIKE, so "MAR%" finds MARA and
    // MARC; the exception is DD_VIEWTYPE on the view page, which is matched for equality.
    // QByteArray is there to compare the characters of AField and not the pointer.
    static void Criterion(TfrmERPHierachySearch& s, Page p, const char* AField, const QString& AValue)
    {
        TSelectListsKW::SetCriterion(s.Criteria(p), QString::fromLatin1(AField),
                                     p == Page::View && QByteArray(AField) == "DD_VIEWTYPE"
                                         ? TSQLCompOperator::SQLCompOp_Eq
                                         : TSQLCompOperator::SQLCompOp_Like,
                                     AValue);
    }
    // Joins description and path into one string per hit, so one comparison covers both. The path
    // is what tells the two MARC hits apart, because their descriptions are equal.
    static QStringList Results(const TfrmERPHierachySearch& s)
    {
        QStringList r;
        for (int i = 0; i < s.ResultCount(); ++i)
            r << s.ResultAt(i)->Description + QStringLiteral(" @") + s.ResultAt(i)->PathText;
        return r;
    }
};

// The item text of node 21: its description followed by the suffix of its class in brackets.
const QString MMText = QStringLiteral("Materials Management (Application Component)");

TEST_F(HierarchyDb, OneTreeShowsItsNameAndTheRootLevelBelowTheRootNode)
{
    TfrmERPHierarchy w;
    // These checks use isHidden and not isVisible: the window is never shown here, and Qt reports
    // children of an unshown window as not visible whatever their own state.
    EXPECT_TRUE(w.domAssist_Tree_ID->isHidden());
    EXPECT_FALSE(w.lblSingleTree->isHidden());
    EXPECT_EQ(w.lblSingleTree->text(), QStringLiteral("SAP Application Hierarchy"));
    EXPECT_EQ(w.ChosenTreeID(), 1);
    EXPECT_EQ(RootTexts(*w.Tree()), (QStringList{QStringLiteral("Financial Accounting (Application Component)"),
                                                 QStringLiteral("Logistics (Application Component)")}));
    // No child items exist yet, but HasChildren already answers true. That lets the view offer an
    // expand button without reading the next level.
    EXPECT_EQ(w.Tree()->topLevelItem(0)->childCount(), 0);
    EXPECT_TRUE(static_cast<TDBTreeNodeKW*>(w.Tree()->topLevelItem(0))->HasChildren());
}

TEST_F(HierarchyDb, WithOneTreeTheStoredDefaultIsNeitherUsedNorWritten)
{
    // There is no tree 7, so a window that used the stored value could not end up on tree 1 by
    // following it.
    TalvexProgSetting->ERPHierarchyDefaultTreeID = 7;
    TalvexProgSetting->WriteToReg_Options_ERPHierarchy();
    {
        // The inner block closes and destroys the window before the setting is read back, so a
        // write on closing would be caught.
        TfrmERPHierarchy w;
        EXPECT_EQ(w.ChosenTreeID(), 1);
        w.close();
    }
    // Clearing the member first makes sure that the 7 checked below was read back from the stored
    // options and is not left over in memory.
    TalvexProgSetting->ERPHierarchyDefaultTreeID = 0;
    TalvexProgSetting->ReadFromReg_Options_ERPHierarchy();
    EXPECT_EQ(TalvexProgSetting->ERPHierarchyDefaultTreeID, 7);
}

TEST_F(HierarchyDb, ChildrenAreReadWhenANodeIsExpandedNodesFirstThenTablesThenViews)
{
    TfrmERPHierarchy w;
    TDBTreeNodeKW* logistics = Root(*w.Tree(), QStringLiteral("Logistics"));
    ASSERT_NE(logistics, nullptr);
    // Rows added after the window opened still show: nothing below the root level was read yet.
    Sql(QStringLiteral(
        "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (1, 21, 'T134')"));
    // T134 was inserted after the window had built its root level; it turns up below because node
    // 21 is read at the time it is expanded.
    EXPECT_EQ(logistics->childCount(), 0);
    TDBTreeNodeKW* mm = OpenMM(w);
    EXPECT_EQ(Texts(logistics), (QStringList{MMText, QStringLiteral("Plant Maintenance (Application Component)")}));
    // The fixture inserts MARC, MARA and MAKT in that order, so the list also checks sorting by
    // name within the tables. The child node MM01 precedes them and the view follows them.
    EXPECT_EQ(Texts(mm),
              (QStringList{QStringLiteral("MM01 (Transaction)"), QStringLiteral("MAKT / Material Descriptions"),
                           QStringLiteral("MARA / General Material Data"),
                           QStringLiteral("MARC / Plant Data for Material"), QStringLiteral("T134 / Material Types"),
                           QStringLiteral("V_MARC_PLANT / Materials per plant [") +
                               TDD_ViewType_Enum::TypeToDescText(TDD_ViewType::dd_viewtype_DBView) + u']'}));
    // A node without children, tables or views offers no expand button; tables and views never do.
    EXPECT_FALSE(Child(mm, QStringLiteral("MM01"))->HasChildren());
    EXPECT_FALSE(Child(mm, QStringLiteral("MARA"))->HasChildren());
    // A tree node uses the ICON_ID of its class, here 4 for class 4. Tables have the fixed index
    // 10, and views have 10 plus the numeric value of their view type, so reordering the
    // TDD_ViewType values would shift the view icons.
    EXPECT_EQ(TfrmERPHierarchy::ImageIndexForEntity(Child(mm, QStringLiteral("MM01"))->EntityObj()), 4);
    EXPECT_EQ(TfrmERPHierarchy::ImageIndexForEntity(Child(mm, QStringLiteral("MARA"))->EntityObj()), 10);
    EXPECT_EQ(TfrmERPHierarchy::ImageIndexForEntity(Child(mm, QStringLiteral("V_MARC"))->EntityObj()),
              10 + int(TDD_ViewType::dd_viewtype_DBView));
    // Collapsing drops the children; the next expansion reads them again.
    Sql(QStringLiteral("DELETE FROM DD_TREENODE_TABLE WHERE DD_TABLENAME = 'T134'"));
    // Collapsing mm invalidates pointers to its children, such as those Child returned above. mm
    // itself stays valid because Logistics remains expanded.
    mm->setExpanded(false);
    EXPECT_EQ(mm->childCount(), 0);
    mm->setExpanded(true);
    // Six children were shown before; without T134 five are left: MM01, MAKT, MARA, MARC and
    // V_MARC_PLANT.
    EXPECT_EQ(mm->childCount(), 5);
}

TEST_F(HierarchyDb, ADatabaseErrorWhileExpandingIsShownNotThrownThroughTheView)
{
    TfrmERPHierarchy w;
    TDBTreeNodeKW* logistics = Root(*w.Tree(), QStringLiteral("Logistics"));
    // Logistics is opened before the view is dropped, so its children are already loaded and the
    // failing read is the one for Materials Management.
    logistics->setExpanded(true);
    Sql(QStringLiteral("DROP VIEW V_DD_TREENODE_TABLE"));
    ScriptedMessageBoxes boxes{mrOk};
    Child(logistics, QStringLiteral("Materials Management"))->setExpanded(true);
    // ASSERT stops the test here when no box was shown, as the next line reads the first entry.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtError);
}

TEST_F(HierarchyDb, SelectingFromOutsideOpensThePathToTheFirstMatchingRow)
{
    TfrmERPHierarchy w;
    // The fixture has no tree with the ID -1; the call names no particular tree and the table is
    // still found in tree 1.
    w.SelectTableName(-1, QStringLiteral("SKA1"));
    EXPECT_EQ(Current(w), QStringLiteral("SKA1 / G/L Account Master (Chart of Accounts)"));
    EXPECT_EQ(w.Tree()->currentItem()->parent()->text(0),
              QStringLiteral("General Ledger Accounting (Application Component)"));
    // The selection also decides which browser commands are open: with a table current, table
    // details can run and view details cannot.
    EXPECT_TRUE(w.IsTableSelected());
    EXPECT_TRUE(w.CanRunBrowserCommand(TBrowserCommandKW::bcTableDetails));
    EXPECT_FALSE(w.CanRunBrowserCommand(TBrowserCommandKW::bcViewDetails));

    // MARC is under two nodes: the path goes to one of them and selects MARC there.
    w.SelectTableName(1, QStringLiteral("MARC"));
    EXPECT_EQ(Current(w), QStringLiteral("MARC / Plant Data for Material"));
    // MARC is attached to nodes 21 and 22, and both lie below Logistics. Checking the grandparent
    // therefore holds whichever of the two the path takes.
    EXPECT_EQ(w.Tree()->currentItem()->parent()->parent()->text(0),
              QStringLiteral("Logistics (Application Component)"));

    // A view is identified by type and name together, so the type 'DB' is passed along with
    // V_MARC_PLANT.
    w.SelectViewName(-1, QStringLiteral("DB"), QStringLiteral("V_MARC_PLANT"));
    EXPECT_TRUE(Current(w).startsWith(QStringLiteral("V_MARC_PLANT / Materials per plant")));
    EXPECT_TRUE(w.IsViewSelected());

    // A table in no node leaves the rebuilt root level showing.
    w.SelectTableName(-1, QStringLiteral("T134"));
    // The earlier selections had opened Logistics. Finding it without children afterwards shows
    // that the root level was built anew and not merely left as it was.
    EXPECT_EQ(w.Tree()->topLevelItemCount(), 2);
    EXPECT_FALSE(w.IsTableSelected());
    EXPECT_EQ(Root(*w.Tree(), QStringLiteral("Logistics"))->childCount(), 0);
}

TEST_F(HierarchyDb, SeveralTreesShowTheChooserWithTheStoredDefaultOrTheFirstTree)
{
    AddSecondTree();
    struct Case
    {
        int stored;
        int shown;
    };
    // The stored ID 2 exists and is shown. The stored ID 99 matches no tree, so the window falls
    // back to the first one, tree 1.
    for (const Case& c : {Case{2, 2}, Case{99, 1}}) {
        TalvexProgSetting->ERPHierarchyDefaultTreeID = c.stored;
        TalvexProgSetting->WriteToReg_Options_ERPHierarchy();
        // The window has to be created after the setting is written, because it chooses its tree
        // during construction.
        TfrmERPHierarchy w;
        EXPECT_FALSE(w.domAssist_Tree_ID->isHidden());
        EXPECT_TRUE(w.lblSingleTree->isHidden());
        EXPECT_EQ(w.ChosenTreeID(), c.shown) << c.stored;
    }
    // Closing stores the chosen tree as the default.
    TfrmERPHierarchy w;
    // The chooser keeps the tree ID as item data, so the entry is looked up by ID and not by
    // position. Changing the index is enough to reload the tree.
    w.domAssist_Tree_ID->setCurrentIndex(w.domAssist_Tree_ID->findData(2));
    EXPECT_EQ(w.Tree()->topLevelItemCount(), 0); // the second tree has no nodes
    w.close();
    // As above, the member is cleared so that the 2 must come from what closing the window stored.
    TalvexProgSetting->ERPHierarchyDefaultTreeID = 0;
    TalvexProgSetting->ReadFromReg_Options_ERPHierarchy();
    EXPECT_EQ(TalvexProgSetting->ERPHierarchyDefaultTreeID, 2);
}

TEST_F(HierarchyDb, ARepositoryWithoutTreesGetsTheInformation)
{
    // The description rows refer to the tree by DD_TREE_ID, so they are removed before the tree
    // row itself.
    Sql(QStringLiteral("DELETE FROM DD_TREE_DESC"));
    Sql(QStringLiteral("DELETE FROM DD_TREE"));
    // The scripted answer must be in place before the window is constructed, since the message
    // appears during construction.
    ScriptedMessageBoxes boxes{mrOk};
    TfrmERPHierarchy w;
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("There is no tree available for this repository."));
    EXPECT_FALSE(w.HasTrees());
    // Other windows can ask for a selection without checking first whether the repository has
    // trees, so this call has to end quietly.
    w.SelectTableName(-1, QStringLiteral("MARA")); // nothing to select, nothing raised
    EXPECT_EQ(w.Tree()->topLevelItemCount(), 0);
}

TEST_F(HierarchyDb, PopupShowsTheItemsOfTheSelectedKind)
{
    TfrmERPHierarchy w;
    TDBTreeNodeKW* mm = OpenMM(w);
    w.Tree()->setCurrentItem(mm);
    // PreparePopup sets the visibility and texts for the current selection without opening a menu.
    // It has to be called again after each change of the selection, otherwise the actions still
    // describe the previous node.
    w.PreparePopup();
    EXPECT_TRUE(w.mnuExportTreeBranchToFile->isVisible());
    // The branch items quote the plain description, without the class suffix that the tree item
    // shows in brackets.
    EXPECT_EQ(w.mnuExportTreeBranchToFile->text(), QStringLiteral("Export Branch 'Materials Management' to File ..."));
    EXPECT_EQ(w.mnuSearchHierarchyBranch->text(), QStringLiteral("Search in Branch 'Materials Management'"));
    EXPECT_FALSE(w.mnuShowTableInfo->isVisible());
    w.Tree()->setCurrentItem(Child(mm, QStringLiteral("MARA")));
    w.PreparePopup();
    EXPECT_TRUE(w.mnuShowTableInfo->isVisible());
    EXPECT_TRUE(w.mnuShowTableRelationships->isVisible());
    EXPECT_FALSE(w.mnuExportTreeBranchToFile->isVisible());
    EXPECT_FALSE(w.mnuSearchHierarchyBranch->isVisible());
    EXPECT_TRUE(w.mnuSearchHierarchy->isVisible());

    QStringList shown;
    // The hook is shared by the whole program and the replacement captures the local list by
    // reference, so the previous hook is put back as soon as the signal has been handled.
    const auto previous = BrowseHooks().TableDetailsShow;
    BrowseHooks().TableDetailsShow = [&](const QString& t, const QString& f) { shown << t + u'|' + f; };
    // Emitting the signal directly reaches the double-click handling without a shown window or
    // mouse coordinates.
    emit w.Tree()->itemDoubleClicked(w.Tree()->currentItem(), 0);
    BrowseHooks().TableDetailsShow = previous;
    // The part after the bar is the field name; it is empty because the table was opened as a
    // whole.
    EXPECT_EQ(shown, QStringList{QStringLiteral("MARA|")});
}

// Of the tree's own commands the window keeps "Expand Sub Tree", after a separator at the end of its popup,
// for every kind of node; it opens the whole branch.
TEST_F(HierarchyDb, PopupEndsWithTheTreesOwnExpandSubTree)
{
    TfrmERPHierarchy w;
    TDBTreeNodeKW* logistics = Root(*w.Tree(), QStringLiteral("Logistics"));
    ASSERT_TRUE(logistics);
    // Lists the visible actions in menu order with "-" for a separator, so the position of an item
    // can be checked together with what stands before it.
    auto visible = [&] {
        QStringList out;
        for (QAction* a : w.mnuPopERPHierarchy->actions())
            if (a->isVisible())
                out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    // The second round uses the same window, so PreparePopup runs repeatedly on one menu. The
    // count of 1 below fails if a call adds the command again.
    for (bool table : {false, true}) {
        if (table) {
            OpenMM(w);
            w.Tree()->setCurrentItem(Child(Child(logistics, QStringLiteral("Materials Management")), QStringLiteral("MARA")));
        } else {
            w.Tree()->setCurrentItem(logistics);
        }
        w.PreparePopup();
        const QStringList items = visible();
        // At least two items are required because the line for the separator reads position size -
        // 2.
        ASSERT_GE(items.size(), 2) << items.join(u'|').toStdString();
        EXPECT_EQ(items.last(), QStringLiteral("Expand Sub Tree")) << items.join(u'|').toStdString();
        EXPECT_EQ(items[items.size() - 2], QStringLiteral("-")) << items.join(u'|').toStdString();
        EXPECT_EQ(items.count(QStringLiteral("Expand Sub Tree")), 1);
    }
    // Run on a collapsed node, it opens every level below.
    logistics->setExpanded(false);
    w.Tree()->setCurrentItem(logistics);
    w.PreparePopup();
    // Collapsing Logistics dropped the children loaded by OpenMM, so the command has to read each
    // level again before it can open it.
    w.Tree()->MenuAction(TDBTreeMenuButtonKW::mnuExpandAll)->trigger();
    EXPECT_TRUE(logistics->isExpanded());
    // Materials Management is looked up anew, because its former item went away when Logistics was
    // collapsed.
    TDBTreeNodeKW* mm = Child(logistics, QStringLiteral("Materials Management"));
    ASSERT_TRUE(mm);
    EXPECT_TRUE(mm->isExpanded());
    EXPECT_TRUE(Child(mm, QStringLiteral("MM01"))) << Texts(mm).join(u'|').toStdString();
}

TEST_F(HierarchyDb, SubjectAreaItemsShowOnlyWhileASubjectAreaWindowIsOpen)
{
    TfrmERPHierarchy w;
    TDBTreeNodeKW* mm = OpenMM(w);
    w.Tree()->setCurrentItem(mm);
    w.PreparePopup();
    EXPECT_FALSE(w.mnuAddAllTablesToSubjectArea->isVisible()) << "no subject-area window";

    // The optional carries three states: no value means no subject-area window is open, an empty
    // string means a window without a chosen subject area, which the menu shows as '?', and a text
    // is the name of the chosen one.
    std::optional<QString> open = QStringLiteral("Materials");
    QList<THierarchyAddModeKW> added;
    // SubjectAreaHooks answers a reference to hooks that outlive this test, and the lambdas below
    // capture its local variables. The checks up to the reset are EXPECTs for that reason: an
    // ASSERT would return early and leave the hooks pointing at variables that are gone.
    TERPHierarchySubjectAreaHooksKW& hooks = TfrmERPHierarchy::SubjectAreaHooks();
    hooks.SubjectAreaDesc = [&] { return open; };
    hooks.AddFromDDTree = [&](TDBTreeKW&, THierarchyAddModeKW m) { added << m; };
    w.PreparePopup();
    EXPECT_TRUE(w.mnuAddAllTablesAndViewsToSubjectArea->isVisible());
    EXPECT_EQ(w.mnuAddAllTablesToSubjectArea->text(),
              QStringLiteral("Add all Tables of '") + MMText + QStringLiteral("' to Subject Area 'Materials'"));
    // Adds the first entry, addOnlyViews, to the list that is compared at the end.
    w.mnuAddAllViewsToSubjectArea->trigger();
    // Plant Maintenance has tables only: no views item, no combined item.
    w.Tree()->setCurrentItem(Child(Root(*w.Tree(), QStringLiteral("Logistics")), QStringLiteral("Plant Maintenance")));
    w.PreparePopup();
    EXPECT_TRUE(w.mnuAddAllTablesToSubjectArea->isVisible());
    EXPECT_FALSE(w.mnuAddAllViewsToSubjectArea->isVisible());
    EXPECT_FALSE(w.mnuAddAllTablesAndViewsToSubjectArea->isVisible());
    // A table, with no subject area chosen in the window.
    open = QString();
    // mm is still valid although the current item changed in between, since neither it nor
    // Logistics was collapsed.
    w.Tree()->setCurrentItem(Child(mm, QStringLiteral("MARA")));
    w.PreparePopup();
    EXPECT_EQ(w.mnuAddTableOrViewToSubjectArea->text(), QStringLiteral("Add Table to Subject Area '?'"));
    // For a single table the menu passes addAll, which becomes the second entry of the list.
    w.mnuAddTableOrViewToSubjectArea->trigger();
    EXPECT_FALSE(w.mnuPopAddObjectSAPBWLogiFactToSubjectArea->menuAction()->isVisible()) << "a plain table";
    // An SAP BW logical fact table offers its star and snowflake models.
    Sql(QStringLiteral("UPDATE DD_TABLE SET DD_TABLETYPE = '") +
        TDD_TableType_Enum::TypeToString(TDD_TableType::dd_tabletype_SAPBW_LogicalFact) +
        QStringLiteral("' WHERE DD_TABLENAME = 'MARA'"));
    int cubes = 0;
    hooks.AddAllTablesFromEntityObjList = [&](const TDD_TableList&) { ++cubes; };
    // The MARA item is not reloaded after the update, yet the cube menu now appears. The table
    // type is therefore looked up while the popup is prepared and not taken from the moment the
    // node was expanded.
    w.PreparePopup();
    EXPECT_TRUE(w.mnuPopAddObjectSAPBWLogiFactToSubjectArea->menuAction()->isVisible());
    EXPECT_FALSE(w.mnuPopAddObjectSAPBWPhysFactToSubjectArea->menuAction()->isVisible());
    EXPECT_EQ(w.mnuPopAddObjectSAPBWLogiFactToSubjectArea->title(),
              QStringLiteral("Add SAP-BW Logical Cube 'MARA' to Subject Area '?'"));
    // Takes the second entry of the cube submenu by position. It hands over a table list through
    // AddAllTablesFromEntityObjList, so it leaves no entry in the list of add modes.
    w.mnuPopAddObjectSAPBWLogiFactToSubjectArea->actions()[1]->trigger();
    EXPECT_EQ(cubes, 1);
    // Two selected nodes: only the multi-selection item.
    Child(mm, QStringLiteral("MARC"))->setSelected(true);
    // MARA is selected again explicitly, so that the selection is MARC and MARA however the tree
    // treated the first call. The item text counts these 2.
    Child(mm, QStringLiteral("MARA"))->setSelected(true);
    w.PreparePopup();
    EXPECT_FALSE(w.mnuAddTableOrViewToSubjectArea->isVisible());
    EXPECT_EQ(w.mnuAddAllMultiSelectedNodesToSubjectArea->text(),
              QStringLiteral("Add the 2 selected Elements to Subject Area '?'"));
    // Nodes can be dragged to the subject area only while its window is open.
    auto press = [&] {
        // Whether dragging is enabled is decided when the mouse is pressed, so a press is sent to
        // the viewport, which is where an item view receives its mouse events. A click can change
        // the selection, which is why this comes after the popup checks.
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(w.Tree()->viewport(), &e);
        return w.Tree()->dragEnabled();
    };
    EXPECT_TRUE(press());
    // Takes the value away altogether, which stands for a closed window; an empty string would
    // still count as an open one.
    open.reset();
    EXPECT_FALSE(press());
    // Must happen before the local variables go out of scope, because w is declared first and thus
    // destroyed after them.
    hooks = {};
    // Two entries from two triggers: the views item of Materials Management and the single table.
    // The cube entry went through the other hook.
    EXPECT_EQ(added, (QList<THierarchyAddModeKW>{THierarchyAddModeKW::addOnlyViews, THierarchyAddModeKW::addAll}));
}

TEST_F(HierarchyDb, BranchExportWritesTheTextAndTheXmlFile)
{
    TfrmERPHierarchy w;
    w.Tree()->setCurrentItem(OpenMM(w));
    const QString txt = dir.filePath(QStringLiteral("mm.txt"));
    const QString xml = dir.filePath(QStringLiteral("mm.xml"));
    {
        // The scripted names are used up in the order the dialogs open, so the text export has to
        // run before the XML export.
        ScriptedFileDialogs files{txt, xml};
        ScriptedMessageBoxes boxes{mrOk, mrOk};
        w.ExportTreeBranchToFile();
        w.ExportTreeBranchToPFXML();
        ASSERT_EQ(files.Shown().size(), 2u);
        EXPECT_EQ(files.Shown()[0].Title, QStringLiteral("Save Tree Branch as Tab-Delimited TXT-File"));
        EXPECT_EQ(files.Shown()[1].Title, QStringLiteral("Save Tree Node Branch as Zerix PF specific XML-File"));
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("File written to '") + txt + u'\'');
    }
    QFile t(txt);
    ASSERT_TRUE(t.open(QIODevice::ReadOnly));
    // Columns are level, kind (N, T or V), class or type with its text, then name or ID with its
    // description. Levels count from the exported node, so node 21 is level 1, and 1_21 means tree
    // 1, node 21. Unlike in the tree view, the child nodes come after the tables and views. The
    // file is opened without text mode, so the line ends are compared as well.
    EXPECT_EQ(QString::fromLocal8Bit(t.readAll()),
              QStringLiteral("1\tN\t1_1\tApplication Component\t1_21\tMaterials Management\r\n"
                             "2\tT\t-\t-\tMAKT\tMaterial Descriptions\r\n"
                             "2\tT\t-\t-\tMARA\tGeneral Material Data\r\n"
                             "2\tT\t-\t-\tMARC\tPlant Data for Material\r\n"
                             "2\tV\tDB\t") +
                  TDD_ViewType_Enum::TypeToDescText(TDD_ViewType::dd_viewtype_DBView) +
                  QStringLiteral("\tV_MARC_PLANT\tMaterials per plant\r\n"
                                 "2\tN\t1_4\tTransaction\t1_23\tMM01\r\n"));
    QFile x(xml);
    ASSERT_TRUE(x.open(QIODevice::ReadOnly));
    QStringDecoder fromUtf16(QStringDecoder::Utf16LE, QStringDecoder::Flag::ConvertInitialBom);
    QFile golden(QStringLiteral(TALVEX_FIXTURES "/hierarchy/branch_mm.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The export starts with a two-byte mark of its UTF-16 encoding, which mid(2) cuts off; the
    // flag keeps the decoder from treating a mark specially. The expected file is stored as UTF-8,
    // so the two are compared as decoded text and not as bytes.
    EXPECT_EQ(fromUtf16(x.readAll().mid(2)), QString::fromUtf8(golden.readAll()));
    // The chosen names are remembered for the next export.
    EXPECT_EQ(TalvexProgSetting->LastTreeNodeExporterFlatFileName, txt);
    EXPECT_EQ(TalvexProgSetting->LastTreeNodeExporterPFXMLName, xml);
}

TEST_F(HierarchyDb, CancelledSaveDialogWritesNothing)
{
    TfrmERPHierarchy w;
    w.Tree()->setCurrentItem(OpenMM(w));
    // An empty optional plays the user cancelling the dialog.
    ScriptedFileDialogs files{std::nullopt};
    // No answers are queued, as neither the "File written" message nor an error is expected after
    // a cancel.
    ScriptedMessageBoxes boxes;
    w.ExportTreeBranchToFile();
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(HierarchyDb, SearchFindsTablesNewestFirstAndOpensAHitInTheTree)
{
    TfrmERPHierarchy w;
    TfrmERPHierachySearch* s = w.OpenSearch(false);
    // The tree chooser is locked while the search window exists, so the hits cannot belong to a
    // tree other than the one shown. Deleting the search window at the end of this test releases
    // it.
    EXPECT_FALSE(w.domAssist_Tree_ID->isEnabled());
    Criterion(*s, Page::Table, "DD_TABLENAME", QStringLiteral("MAR%"));
    s->Search();
    EXPECT_FALSE(s->IsSearching());
    // A table gives one hit for each node it is attached to: MARA below node 21 and MARC below
    // nodes 21 and 22 make 3.
    ASSERT_EQ(s->ResultCount(), 3);
    EXPECT_EQ(s->LblNrFound->text(), QStringLiteral("3"));
    EXPECT_EQ(s->lvResult->topLevelItemCount(), 3);
    EXPECT_TRUE(Results(*s).contains(
        QStringLiteral("Plant Data for Material @ | Logistics | Plant Maintenance | Plant Data for Material")));
    EXPECT_TRUE(Results(*s).contains(
        QStringLiteral("General Material Data @ | Logistics | Materials Management | General Material Data")));
    // The row is found by its text, so the test does not depend on the order of the hits.
    const int row = int(Results(*s).indexOf(
        QStringLiteral("Plant Data for Material @ | Logistics | Plant Maintenance | Plant Data for Material")));
    s->OpenResult(row);
    EXPECT_EQ(Current(w), QStringLiteral("MARC / Plant Data for Material"));
    // Opening a hit follows the path of that hit, here through Plant Maintenance. SelectTableName,
    // by contrast, may stop at either MARC.
    EXPECT_EQ(w.Tree()->currentItem()->parent()->text(0), QStringLiteral("Plant Maintenance (Application Component)"));
    // The criteria keep no trace of the tree the search added.
    EXPECT_TRUE(s->Criteria(Page::Table).FieldByName(QStringLiteral("DD_TREE_ID")).IsNull());

    // Tree nodes and views are found on their own pages; a node's path ends with the node itself.
    s->pgcMain->setCurrentIndex(2);
    Criterion(*s, Page::Node, "SHORT_DESC", QStringLiteral("MM01"));
    s->Search();
    // Without a wildcard the LIKE comparison needs the whole description, so this finds the one
    // node named MM01.
    EXPECT_EQ(Results(*s), QStringList{QStringLiteral("MM01 @ | Logistics | Materials Management | MM01")});
    s->pgcMain->setCurrentIndex(1);
    Criterion(*s, Page::View, "DD_VIEWNAME", QStringLiteral("V_%"));
    s->Search();
    ASSERT_EQ(s->ResultCount(), 1);
    EXPECT_TRUE(s->ResultAt(0)->Description.startsWith(QStringLiteral("Materials per plant [")));

    delete s;
    EXPECT_TRUE(w.domAssist_Tree_ID->isEnabled());
}

TEST_F(HierarchyDb, TheSearchOpensBesideTheTreeSoTheNodeItFindsStaysInSight)
{
    TfrmERPHierarchy w;
    // A small window in the corner of the screen leaves room beside it, which the search window
    // needs in order to fit without overlapping.
    w.setGeometry(QRect(w.screen()->availableGeometry().topLeft(), QSize(320, 420)));
    w.show();
    // The frame geometry is not settled until the show events have been handled, and the position
    // of the search window is worked out from it. The same applies to the search window itself
    // before it is measured.
    QCoreApplication::processEvents();
    TfrmERPHierachySearch* s = w.OpenSearch(false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(s->frameGeometry().intersects(w.frameGeometry()))
        << s->frameGeometry().x() << "," << s->frameGeometry().y() << " " << s->frameGeometry().width() << "x"
        << s->frameGeometry().height();
    EXPECT_TRUE(w.screen()->availableGeometry().contains(s->frameGeometry()));
    delete s;
}

TEST_F(HierarchyDb, BranchSearchKeepsOnlyHitsBelowTheNodeAndEmptyCriteriaFindNothing)
{
    TfrmERPHierarchy w;
    TDBTreeNodeKW* logistics = Root(*w.Tree(), QStringLiteral("Logistics"));
    logistics->setExpanded(true);
    // The branch is taken from the current item, so it has to be set before OpenSearch(true).
    w.Tree()->setCurrentItem(Child(logistics, QStringLiteral("Plant Maintenance")));
    TfrmERPHierachySearch* s = w.OpenSearch(true);
    EXPECT_EQ(s->lblInNodeBranchTable->text(), QStringLiteral("within branch 'Plant Maintenance'"));
    s->Search();
    // A search without criteria must find nothing. Otherwise an accidental click on Search would
    // walk the whole branch.
    EXPECT_EQ(s->ResultCount(), 0);
    Criterion(*s, Page::Table, "DD_TABLENAME", QStringLiteral("%"));
    s->Search();
    QStringList names;
    for (int i = 0; i < s->ResultCount(); ++i)
        names << s->ResultAt(i)->Description;
    names.sort();
    // "%" matches each table name, but only MARC and T001W are attached to node 22. Without the
    // branch filter the same criterion gives 7 hits.
    EXPECT_EQ(names, (QStringList{QStringLiteral("Plant Data for Material"), QStringLiteral("Plants/Branches")}));
    EXPECT_EQ(s->LblNrFound->text(), QStringLiteral("2"));
    s->Clear();
    EXPECT_EQ(s->ResultCount(), 0);
    EXPECT_EQ(s->LblNrFound->text(), QStringLiteral("0"));
}

TEST_F(HierarchyDb, StopEndsTheSearchAfterTheCurrentHitAndAClosingWindowWaits)
{
    TfrmERPHierarchy w;
    TfrmERPHierachySearch* s = w.OpenSearch(false);
    Criterion(*s, Page::Table, "DD_TABLENAME", QStringLiteral("%"));
    // Starts as true so that the check after the search fails if the timer function never runs.
    bool closedWhileSearching = true;
    // A timer of 0 ms fires once events are processed. As Search does not return before it has
    // finished, the function can only run inside it, between two hits.
    QTimer::singleShot(0, s, [&] {
        EXPECT_TRUE(s->IsSearching());
        // The result is false only if both windows refuse. w is asked after s has refused, and
        // Stop is clicked last so that both are asked while the search is still running.
        closedWhileSearching = s->close() || w.close();
        s->btnStop->click();
    });
    s->Search();
    EXPECT_FALSE(closedWhileSearching);
    // Of 7 possible hits one is kept: the one in progress when Stop was clicked is still finished
    // and listed.
    EXPECT_EQ(s->ResultCount(), 1);
    EXPECT_FALSE(s->IsSearching());
    EXPECT_TRUE(s->btnSearch->isEnabled());
}

TEST_F(HierarchyDb, SortingTogglesTheColumnOrderAndResetsTheOther)
{
    TfrmERPHierarchy w;
    TfrmERPHierachySearch* s = w.OpenSearch(false);
    Criterion(*s, Page::Table, "DD_TABLENAME", QStringLiteral("%"));
    s->Search();
    // Node 11 has two tables, node 21 three and node 22 two, which makes 7 hits.
    ASSERT_EQ(s->ResultCount(), 7);
    auto column = [&](int c) {
        QStringList l;
        for (int i = 0; i < s->lvResult->topLevelItemCount(); ++i)
            l << s->lvResult->topLevelItem(i)->text(c);
        return l;
    };
    s->SortByColumn(0);
    QStringList up = column(0);
    QStringList sorted = up;
    // std::sort compares QStrings by character code, so "G/L Account Master" comes before "General
    // Material Data" because '/' is less than 'e'. The column must sort the same way. MARC appears
    // twice with the same text, so the order of the two does not matter, even after the list is
    // reversed.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(up, sorted);
    EXPECT_EQ(up.first(), QStringLiteral("Accounting Document Header"));
    s->SortByColumn(0);
    std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(column(0), sorted);
    // Sorting by the path clears the order of the description column, so one column at a time
    // decides the order.
    s->SortByColumn(1);
    EXPECT_EQ(s->DescriptionSort(), TERPDBTreeSearchSortOrder::erpdbtso_NoSort);
    EXPECT_EQ(s->PathSort(), TERPDBTreeSearchSortOrder::erpdbtso_SortUp);
    EXPECT_TRUE(column(1).first().startsWith(QStringLiteral(" | Financial Accounting")));
    // The items still open their own records.
    s->OpenResult(0);
    // The first row is now a table below Financial Accounting. BKPF and SKA1 both hang under node
    // 11, so the parent is the same for either.
    EXPECT_EQ(w.Tree()->currentItem()->parent()->text(0),
              QStringLiteral("General Ledger Accounting (Application Component)"));
}

TEST_F(HierarchyDb, ActionModuleOpensOneWindowAndReTargetsIt)
{
    // Registration installs the hooks called below and makes the window known to the action
    // module, so it has to come before the menu update and the hook calls.
    RegisterHierarchyWindows(*actions);
    actions->UpdateFMainMenuItems();
    EXPECT_TRUE(actions->actView_ApplicationHierarchy->isEnabled());
    BrowseHooks().ERPHierarchyShowByTableName(-1, QStringLiteral("BKPF"));
    auto* first = dynamic_cast<TfrmERPHierarchy*>(actions->GetFirstFormOfClass(QStringLiteral("TfrmERPHierarchy")));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Current(*first), QStringLiteral("BKPF / Accounting Document Header"));
    BrowseHooks().ERPHierarchyShowByViewName(1, QStringLiteral("DB"), QStringLiteral("V_MARC_PLANT"));
    // The same pointer shows that the second call reused the open window and moved its selection
    // from BKPF to the view.
    EXPECT_EQ(actions->GetFirstFormOfClass(QStringLiteral("TfrmERPHierarchy")), first);
    EXPECT_TRUE(first->IsViewSelected());
    mainWindow->show();
    Screenshot(*mainWindow, QStringLiteral("browser-erp-hierarchy-mdi"));
}

TEST_F(HierarchyDb, FindTableInOfTableDetailsOpensTheHierarchyOnTheChosenTree)
{
    AddSecondTree();
    // Puts MARC into the second tree as well. Node 5 has no row in DD_TREENODE, so this tree still
    // has nothing to display; the test opens the table in tree 1.
    Sql(QStringLiteral(
        "INSERT INTO DD_TREENODE_TABLE (DD_TREE_ID, DD_TREENODE_ID, DD_TABLENAME) VALUES (2, 5, 'MARC')"));
    RegisterHierarchyWindows(*actions);
    TfrmTableDetail details;
    details.InitWithV_Table(TTableDetailKW::Read(QStringLiteral("MARC"), {}));
    details.PreparePopupTreeView(details.lvRelation);
    // The submenu is found by its object name, which does not change with the menu text or
    // position.
    QMenu* find = nullptr;
    for (QAction* a : details.mnuPopTreeView->actions())
        if (a->objectName() == QStringLiteral("mnuPopFindTableInTree"))
            find = a->menu();
    ASSERT_NE(find, nullptr);
    EXPECT_TRUE(find->isEnabled());
    // MARC is attached to two nodes of tree 1 but that tree is listed once, so there are two
    // entries for two trees. The ASSERT protects the indexing below.
    ASSERT_EQ(find->actions().size(), 2);
    EXPECT_EQ(find->actions()[0]->text(), QStringLiteral("SAP Application Hierarchy"));
    EXPECT_EQ(find->actions()[1]->text(), QStringLiteral("Component Hierarchy"));
    find->actions()[0]->trigger();
    auto* w = dynamic_cast<TfrmERPHierarchy*>(actions->GetFirstFormOfClass(QStringLiteral("TfrmERPHierarchy")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ChosenTreeID(), 1);
    EXPECT_EQ(Current(*w), QStringLiteral("MARC / Plant Data for Material"));
}

TEST_F(HierarchyDb, WindowsLookRight)
{
    TfrmERPHierarchy w;
    TDBTreeNodeKW* mm = OpenMM(w);
    Root(*w.Tree(), QStringLiteral("Financial Accounting"))->setExpanded(true);
    // Both branches are open and a table is current, so the picture shows nodes, tables, a view
    // and the selection together.
    w.Tree()->setCurrentItem(Child(mm, QStringLiteral("MARC")));
    w.show();
    Screenshot(w, QStringLiteral("browser-erp-hierarchy"));
    TfrmERPHierachySearch* s = w.OpenSearch(false);
    Criterion(*s, Page::Table, "DD_TABLENAME", QStringLiteral("MAR%"));
    s->Search();
    s->resize(s->sizeHint());          // the offscreen screen is narrower than a desktop
    QCoreApplication::processEvents(); // the layout after the buttons of the finished search changed
    Screenshot(*s, QStringLiteral("browser-erp-hierarchy-search"));
    EXPECT_EQ(s->ResultCount(), 3);
}

} // namespace

namespace {

TEST_F(HierarchyDb, TheSearchStartsInTheFirstFieldAndEnterSearches)
{
    TfrmERPHierarchy w;
    TfrmERPHierachySearch* s = w.OpenSearch(false);
    s->show();
    s->activateWindow();
    // activateWindow asks the window system, which may not answer on an offscreen platform.
    // setActiveWindow sets the active window inside Qt, so that the focus handling runs there too.
    QApplication::setActiveWindow(s);
    QCoreApplication::processEvents();
    TQBEDBFieldKW* name = s->CriteriaField(Page::Table, QStringLiteral("DD_TABLENAME"));
    ASSERT_TRUE(name);
    QWidget* focus = s->focusWidget();
    ASSERT_TRUE(focus);
    // The field may hold its editor as a child widget, so the focus is accepted on the field
    // itself or on anything inside it.
    EXPECT_TRUE(focus == name || name->isAncestorOf(focus)) << focus->objectName().toStdString();
    Criterion(*s, Page::Table, "DD_TABLENAME", QStringLiteral("MAR%"));
    // The key goes to the widget that had the focus at the start, not to the Search button, so it
    // checks that Enter in a field starts the search.
    QTest::keyClick(focus, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(s->ResultCount(), 3);
    // Another page puts the cursor into its own first field.
    s->pgcMain->setCurrentIndex(2);
    QCoreApplication::processEvents();
    TQBEDBFieldKW* node = s->CriteriaField(Page::Node, QStringLiteral("SHORT_DESC"));
    ASSERT_TRUE(s->focusWidget());
    // Page 2 is the tree node page, and its first field is the description. The events are
    // processed before this check so that a focus change made after the page switch has taken
    // effect.
    EXPECT_TRUE(s->focusWidget() == node || node->isAncestorOf(s->focusWidget()));
    delete s;
}

} // namespace
