// How the export options dialog, the entity-object tree and its sort dialog look with realistic data:
// every visible control lies inside its window and no two of them overlap, at the size the layouts give.
// With TALVEX_SCREENSHOT_DIR set, each window is also written there as a PNG (docs/ keeps them).
#include "../entityobjects/EntityTestModel.h"
#include "db/MemDataSet.h"
#include "export/kwExportDataSetOptionForm.h"
#include "tree/kwDBTree.h"
#include "tree/kwfDBTreeSort.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace talvex::test;

namespace {

// Callers use the result without a null check, so ALink has to name an attribute link of the
// object's entity.
TAttributeLinkObjKW* A(const TEntityObjKW& AObj, const char* ALink)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QString::fromLatin1(ALink));
}

// Shows the window at its layout size, checks the visible controls and writes the PNG when asked.
void CheckLayout(QWidget& AWindow, const char* AName)
{
    // Takes the larger of the two hints in each direction: a size hint of 300x200 with a minimum
    // hint of 320x150 gives 320x200.
    AWindow.resize(AWindow.sizeHint().expandedTo(AWindow.minimumSizeHint()));
    AWindow.show();
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's own
    // expectations still run afterwards.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&AWindow));
    // Delivers the events still queued after the window appears, so that the geometry read below
    // is the settled one.
    QApplication::processEvents();
    const QRect frame = AWindow.rect();
    std::vector<std::pair<QWidget*, QRect>> leaves;
    for (QWidget* w : AWindow.findChildren<QWidget*>()) {
        // isVisibleTo leaves out controls that are hidden within the window; child windows are
        // skipped because their position is not relative to this one.
        if (!w->isVisibleTo(&AWindow) || w->isWindow())
            continue;
        // The inner parts of compound editors are their own business.
        bool inner = false;
        // Climbs from the widget to the window, which itself does not count. A plain QScrollArea
        // does not make its content inner, so controls placed in one are still checked. Stopping
        // before the window matters for the tree: it is an abstract scroll area itself, and its
        // direct children would otherwise all be skipped.
        for (QWidget* p = w->parentWidget(); p && p != &AWindow; p = p->parentWidget())
            inner = inner || qobject_cast<QLineEdit*>(p) || qobject_cast<QComboBox*>(p) ||
                    qobject_cast<QTabWidget*>(p) ||
                    (qobject_cast<QAbstractScrollArea*>(p) && !qobject_cast<QScrollArea*>(p));
        // Scroll bars and tab bars size themselves.
        inner = inner || qobject_cast<QScrollBar*>(w) || w->objectName().startsWith(u"qt_");
        if (inner)
            continue;
        // Widgets may have different parents, so their rectangles are brought into window
        // coordinates before they are compared with the window and with each other.
        const QRect r(w->mapTo(&AWindow, QPoint(0, 0)), w->size());
        EXPECT_TRUE(frame.contains(r)) << AName << ": " << w->metaObject()->className() << " "
                                       << w->objectName().toStdString() << " lies outside the window";
        // Containers stay out of the overlap check, since they have to intersect the controls they
        // hold. Labels without text stay out as well.
        if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().isEmpty())) {
            leaves.emplace_back(w, r);
        }
        // A control whose minimum is wider than the window is only asked to fill the window: a
        // hint of 500 in a window 400 wide requires 400.
        EXPECT_GE(w->width(), std::min(w->minimumSizeHint().width(), frame.width()))
            << AName << ": " << w->objectName().toStdString() << " is narrower than it needs";
    }
    // Starting j at i + 1 compares each pair once and no control with itself. Controls that merely
    // touch pass: one covering x 0 to 99 does not intersect one starting at 100.
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        for (std::size_t j = i + 1; j < leaves.size(); ++j) {
            EXPECT_FALSE(leaves[i].second.intersects(leaves[j].second))
                << AName << ": " << leaves[i].first->objectName().toStdString() << " overlaps "
                << leaves[j].first->metaObject()->className() << " " << leaves[j].first->objectName().toStdString();
        }
    }
    const QString dir = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR");
    // With the variable unset nothing is written. When it is set, the directory has to exist
    // already, because saving does not create it and the expectation would fail.
    if (!dir.isEmpty()) {
        EXPECT_TRUE(AWindow.grab().save(QDir(dir).filePath(QString::fromLatin1(AName) + QStringLiteral(".png"))));
    }
}

TEST(ExportTreeLook, ExportOptionsDialogWithTheFieldList)
{
    // The dialog needs only the field names and labels, so the data set is opened without a single
    // row. It is declared before the dialog, which receives pointers to its fields, and so
    // outlives it.
    db::MemDataSet ds;
    const std::pair<const char*, const char*> fields[] = {{"DD_TABLENAME", "Table Name"},
                                                          {"DD_LANGUAGE_ID", "Language"},
                                                          {"SHORT_DESC", "Short Description"},
                                                          {"DD_TABLETYPE", "Table Type"},
                                                          {"NUMBER_OF_PARENT_TABLES", "No. of Parent Tables"},
                                                          {"NUMBER_OF_CHILD_TABLES", "No. of Child Tables"},
                                                          {"LONG_DESC", "Long Description"}};
    for (const auto& [name, label] : fields)
        ds.FieldDefs().Add(QString::fromLatin1(name), TFieldType::ftString, 60);
    ds.Open();
    for (const auto& [name, label] : fields)
        ds.FieldByName(QString::fromLatin1(name)).SetDisplayLabel(QString::fromLatin1(label));
    TfrmExportDataSetOptionsKW dlg;
    dlg.SetFileName(QDir::homePath() + QStringLiteral("/Exports/VBAK_sales_document_header.csv"));
    dlg.SetTrueString(QStringLiteral("X"));
    dlg.SetFalseString(QStringLiteral(" "));
    dlg.SetStreamEncoding(TDatasetExportStreamEncodingKW::de_encode_UTF8);
    dlg.SetFieldDelimiter(TDatasetExportFieldDelimiterKW::defdDOUBLEQUOTEkw);
    dlg.SetClipboardAllowed(true);
    dlg.SetRelevantFields({&ds.FieldByName(QStringLiteral("DD_TABLENAME")),
                           &ds.FieldByName(QStringLiteral("SHORT_DESC")),
                           &ds.FieldByName(QStringLiteral("DD_TABLETYPE"))});
    // For DD_TABLENAME this gives "Table Name" when logical is true and "DD_TABLENAME" otherwise.
    dlg.OnGetFieldName = [](db::Field* f, bool logical) { return logical ? f->DisplayLabel() : f->FieldName(); };
    dlg.InitFieldList(&ds, true);
    dlg.SetFieldsShowing(true);
    CheckLayout(dlg, "export-options-dialog");
    EXPECT_TRUE(dlg.btnOK->isEnabled());
}

// An application hierarchy as the tree shows it: areas at the root, components below, one branch open.
class HierarchyTree
{
public:
    // The order counts: the handlers are in place before BuildRoot, and the roots exist before one
    // of them is expanded, because expanding is what creates the children.
    HierarchyTree()
    {
        Tree.SetMetaSource(&Source);
        Tree.Images = {QApplication::style()->standardIcon(QStyle::SP_DirIcon),
                       QApplication::style()->standardIcon(QStyle::SP_FileIcon)};
        // The result is an index into Images: a root gets 0, the folder icon, and a node below
        // another gets 1, the file icon.
        Tree.OnGetImageIndex = [](TDBTreeNodeKW* n) { return n->DBParent() ? 1 : 0; };
        // The entity name decides which attribute may be read, as roots are PARENT objects and the
        // nodes below them CHILD-like objects with a C_NO. C_NO counts from 1 and the list from 0,
        // so C_NO 3 gives "SD-SLS  Sales"; a number outside 1 to 6 would add an empty string.
        Tree.OnGetText = [](TDBTreeNodeKW* ANode, QString& AText) {
            const TEntityObjKW* o = ANode->EntityObj();
            static const QStringList sd = {"SD-BF  Basic Functions", "SD-MD  Master Data", "SD-SLS  Sales",
                                           "SD-SHP  Shipping",       "SD-BIL  Billing",    "SD-CAS  Sales Support"};
            if (o->Entity()->Name() == u"PARENT")
                AText += A(*o, "P_NOTE")->AsString();
            else
                AText += sd.value(A(*o, "C_NO")->AsInteger() - 1);
        };
        // Reads P_ID from the expanded node, so it suits only the roots. The list is local to the
        // handler, so nothing may refer to it once AddEntityObjList has returned.
        Tree.OnExpandNode = [](TDBTreeNodeKW* ANode) {
            TChildList children;
            for (int no = 1; no <= 6; ++no) {
                TEntityObjKW* c = children.AppendEntityObj();
                A(*c, "C_PID")->SetAsInteger(A(*ANode->EntityObj(), "P_ID")->AsInteger());
                A(*c, "C_NO")->SetAsInteger(no);
                A(*c, "C_TEXT")->SetAsString(QStringLiteral("SD-%1").arg(no));
            }
            ANode->DBTreeView()->AddEntityObjList(ANode, children, false);
        };
        const char* areas[] = {
            "Cross-Application Components", "Financial Accounting", "Controlling",       "Sales and Distribution",
            "Materials Management",         "Production Planning",  "Plant Maintenance", "Human Resources"};
        int id = 0;
        for (const char* a : areas) {
            TEntityObjKW* o = Roots.AppendEntityObj();
            A(*o, "P_ID")->SetAsInteger(++id);
            // P_NAME gets just the first ten characters, "Cross-Appl" for the first area; the full
            // text goes into P_NOTE, which is the one the tree shows.
            A(*o, "P_NAME")->SetAsString(QString::fromLatin1(a).left(10));
            A(*o, "P_NOTE")->SetAsString(QString::fromLatin1(a));
        }
        Tree.BuildRoot(Roots);
        // Item 3 is the fourth area, "Sales and Distribution". It has to be expanded first, since
        // child(2), the node with C_NO 3, does not exist before that.
        Tree.topLevelItem(3)->setExpanded(true);
        Tree.setCurrentItem(Tree.topLevelItem(3)->child(2));
    }
    // Members are destroyed in reverse order, so the tree goes first, while the root objects and
    // the meta source it was given still exist.
    TestMetaSource Source;
    TParentList Roots;
    TDBTreeKW Tree;
};

TEST(ExportTreeLook, TreeShowsItsNodesInFull)
{
    HierarchyTree h;
    CheckLayout(h.Tree, "entity-object-tree");
    EXPECT_EQ(h.Tree.NodePath(), u"\\Sales and Distribution\\SD-SLS  Sales");
    // Every node's text fits the column: nothing is elided.
    for (QTreeWidgetItemIterator it(&h.Tree); *it; ++it) {
        EXPECT_GE(h.Tree.columnWidth(0), h.Tree.visualItemRect(*it).right() - h.Tree.visualItemRect(*it).left());
    }
}

TEST(ExportTreeLook, SortDialogShowsTheSiblings)
{
    HierarchyTree h;
    TFrmDBTreeSortKW dlg;
    TParentList list;
    // A node and the clone of its object are appended in the same pass, so entry i of Nodelist and
    // entry i of the list stand for the same root.
    for (int i = 0; i < h.Tree.topLevelItemCount(); ++i) {
        auto* n = static_cast<TDBTreeNodeKW*>(h.Tree.topLevelItem(i));
        list.CloneAndAppendEntityObj(*n->EntityObj());
        dlg.Nodelist.push_back(n);
    }
    dlg.Tree = &h.Tree;
    dlg.SortObjDataSet.SetMetaSource(&h.Source);
    dlg.SortObjDataSet.SetEntityObjList(&list);
    dlg.SortObjDataSet.Open();
    dlg.SortObjDataSet.SetRecNo(4);
    dlg.InitView();
    CheckLayout(dlg, "tree-sort-dialog");
    // Record numbers count from 1 and grid rows from 0, so record 4 has to be row 3.
    EXPECT_EQ(dlg.DBGridKW1->currentIndex().row(), 3);
    dlg.close();
    dlg.SortObjDataSet.Close();
    // The list is declared after the dialog and is therefore destroyed before it. The data set is
    // closed and detached here so that it does not keep a pointer to a list that is gone.
    dlg.SortObjDataSet.SetEntityObjList(nullptr);
}

} // namespace
