/*
 * Tests the text search over a model, first as a plain object and then through its dialog, and
 * after that the value list browser. Hits and rows are flattened into lines of text, so one
 * comparison covers content, order and repeats. The dialog fixture connects model, tree and dialog
 * in that order; its tests press the real buttons and read back rows, labels and message boxes.
 * The jump tests add a double click on a result row and look at which tree node becomes selected.
 * The grid of the browser is read through its item model, so no window has to be shown.
 */
#include "metawindows/kwFDomValueListBrw.h"
#include "metawindows/kwfSchemabankTreeSearch.h"

#include "../MetaViewTestModel.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "utils/kwError.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

using namespace talvex::test;

namespace {

// Decodes the literal as UTF-8, so texts outside ASCII come through as well.
QString L1(const char* AText)
{
    return QString::fromUtf8(AText);
}

// One line per hit: object, location, found text.
QStringList Hits(const TMetaSearchKW& ASearch)
{
    // Keeps the order in which the search found the hits and drops no repeats. A hit on the name
    // of CUSTOMER becomes "E:CUSTOMER|Name|CUSTOMER".
    QStringList out;
    for (int i = 0; i < ASearch.FoundObjectsCount(); ++i) {
        const TMetaFoundObjectKW* f = ASearch.GetFoundObject(i);
        out << MetaObjRef(f->MetaObject()) + u'|' + f->Location() + u'|' + f->FoundText();
    }
    return out;
}

// One search with its two options and the complete list of hits it must give, in order.
struct SearchCase
{
    const char* Name;
    const char* Text;
    bool CaseSensitive;
    bool WholeWordsOnly;
    QStringList Hits;
};
using talvex::test::PrintTo;

class MetaSearchTest : public ::testing::TestWithParam<SearchCase>
{
protected:
    // Built anew for each test, because the framework creates a fresh fixture object every time.
    std::unique_ptr<TModelsmithKW> model = BuildViewModel();
};

TEST_P(MetaSearchTest, FindsEveryMatchingField)
{
    const SearchCase& c = GetParam();
    TMetaSearchKW search;
    search.Find(model.get(), L1(c.Text), c.CaseSensitive, c.WholeWordsOnly);
    // Joined into one string, so a failure prints both lists in full. A search without hits gives
    // an empty string on both sides.
    EXPECT_EQ(Hits(search).join(u'\n').toStdString(), c.Hits.join(u'\n').toStdString());
    // The search object must also report the options of its last run.
    EXPECT_EQ(search.CaseSensitive(), c.CaseSensitive);
    EXPECT_EQ(search.WholeWordsOnly(), c.WholeWordsOnly);
}

// "customer" in any case gives 13 hits. The column CUST_NAME is among them for its label alone,
// since its name does not contain the text. With "Customer" in exact case 4 of the 13 remain: the
// upper-case names and the lower-case hint drop out. With whole words, "Customer number" no longer
// matches, because the text has to equal the field and not just a word in it.
INSTANTIATE_TEST_SUITE_P(
    Texts, MetaSearchTest,
    ::testing::Values(
        // Names, labels and hints of every kind, in the model's order; a relationship under both entities.
        SearchCase{"AnyCase",
                   "customer",
                   false,
                   false,
                   {"E:CUSTOMER|Name|CUSTOMER", "E:CUSTOMER|Long Label|Customer",
                    "L:CUSTOMER.CUSTOMER_NO|Name|CUSTOMER_NO", "L:CUSTOMER.CUSTOMER_NO|Long Label|Customer number",
                    "L:CUSTOMER.CUSTOMER_NO|Hint|the customer's number",
                    "L:CUSTOMER.CUST_NAME|Long Label|Customer name", "R:R_CUSTOMER_ORDERS|Name|R_CUSTOMER_ORDERS",
                    "I:CUSTOMER.PK_CUSTOMER|Name|PK_CUSTOMER", "L:ORDERS.CUSTOMER_NO|Name|CUSTOMER_NO",
                    "R:R_CUSTOMER_ORDERS|Name|R_CUSTOMER_ORDERS", "I:ORDERS.IF_ORDERS_CUSTOMER|Name|IF_ORDERS_CUSTOMER",
                    "L:V_ORDERS.CUSTOMER_NO|Name|CUSTOMER_NO", "D:NAME|Long Label|Customer name"}},
        SearchCase{"CaseSensitive",
                   "Customer",
                   true,
                   false,
                   {"E:CUSTOMER|Long Label|Customer", "L:CUSTOMER.CUSTOMER_NO|Long Label|Customer number",
                    "L:CUSTOMER.CUST_NAME|Long Label|Customer name", "D:NAME|Long Label|Customer name"}},
        // The whole text must match: the entity, not its columns.
        SearchCase{
            "WholeWords", "CUSTOMER", false, true, {"E:CUSTOMER|Name|CUSTOMER", "E:CUSTOMER|Long Label|Customer"}},
        SearchCase{"WholeWordsCaseSensitive", "CUSTOMER", true, true, {"E:CUSTOMER|Name|CUSTOMER"}},
        // Columns show the texts they inherit from their domain; the domain is found for its own.
        SearchCase{"InheritedUnitLabel",
                   "eur",
                   false,
                   false,
                   {"L:CUSTOMER.BALANCE|Unit Label|EUR", "D:AMOUNT|Unit Label|EUR"}},
        SearchCase{"Picture", "@u", false, false, {"D:NAME|Picture|@U;1; "}},
        SearchCase{"Formats", "0.00", false, false, {"D:AMOUNT|Edit Format|#0.00", "D:AMOUNT|Display Format|#,##0.00"}},
        SearchCase{
            "ShortLabel", "amt", false, false, {"L:CUSTOMER.BALANCE|Short Label|Amt", "D:AMOUNT|Short Label|Amt"}},
        SearchCase{
            "HintAnyCase", "CUSTOMER'S NUMBER", false, false, {"L:CUSTOMER.CUSTOMER_NO|Hint|the customer's number"}},
        SearchCase{"Nothing", "zzz", false, false, {}}),
    ByName);

// Two runs on one search object leave both hits in the list, the older first. A caller that wants
// a clean result has to start with a new object.
TEST(MetaSearchFindTest, AppendsToEarlierHitsAndNeedsAModel)
{
    const auto model = BuildViewModel();
    TMetaSearchKW search;
    search.Find(model.get(), QStringLiteral("PK_CUSTOMER"), true, true);
    search.Find(model.get(), QStringLiteral("YNX"), true, true);
    EXPECT_EQ(Hits(search), QStringList({"I:CUSTOMER.PK_CUSTOMER|Name|PK_CUSTOMER", "D:YNX|Name|YNX"}));
    // The refused call must raise before it touches the list, which the count of 2 below confirms.
    EXPECT_EQ(MessageOf<ESchemabankError>([&] { search.Find(nullptr, QStringLiteral("X"), false, false); }),
              QStringLiteral("Meta must not be nil!"));
    EXPECT_EQ(search.FoundObjectsCount(), 2);
}

// Only a to z are folded; the domain and the column that inherits its hint are found.
TEST(MetaSearchFindTest, UmlautsMatchInTheirOwnCase)
{
    // The callback changes the hint of NUM while the model is being built, so the search sees the
    // changed text.
    const auto model = BuildGenModel(QStringLiteral("UML"), TLanguageKW::language_default, [](TModelsmithKW& g) {
        static_cast<TDomainGenKW*>(g.GetDomainByName(QStringLiteral("NUM")))->SetHint(QStringLiteral("Länge"));
    });
    // The stored hint is "Länge". "länge" and "LäNGE" both fold to "länge" and match. "LÄNGE"
    // folds to "lÄnge", as the Ä stays as it is, and finds nothing.
    for (const auto& [text, found] : {std::pair{"länge", 2}, {"LäNGE", 2}, {"LÄNGE", 0}}) {
        TMetaSearchKW search;
        search.Find(model.get(), QString::fromUtf8(text), false, false);
        EXPECT_EQ(search.FoundObjectsCount(), found) << text;
    }
}

// ---- the search dialog ----

class SearchDialogTest : public ::testing::Test
{
protected:
    // The members exist by the time this body runs. The tree gets its model first, so the dialog
    // is initialised with a filled tree.
    SearchDialogTest()
    {
        tree.SetMeta(model.get());
        dialog.Init(&tree);
    }

    // Types the text and presses Find Now.
    void Search(const char* AText, bool ACaseSensitive = false, bool AWholeWordsOnly = false)
    {
        // The click runs the whole search before it returns, so callers can check rows and labels
        // at once. A disabled start button would swallow the click.
        dialog.edSearchText->setText(L1(AText));
        dialog.cbCaseSensitive->setChecked(ACaseSensitive);
        dialog.cbWholeWordsOnly->setChecked(AWholeWordsOnly);
        dialog.btnStart->click();
    }
    // One line per row: caption, found text, location.
    QStringList Rows() const
    {
        QStringList out;
        for (int i = 0; i < dialog.lvResult->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = dialog.lvResult->topLevelItem(i);
            out << row->text(0) + u'|' + row->text(1) + u'|' + row->text(2);
        }
        return out;
    }
    // isHidden is asked instead of isVisible: the tests do not show the dialog, so isVisible would
    // be false for every child and prove nothing.
    void ExpectIdle() const
    {
        EXPECT_FALSE(dialog.IsSearching());
        EXPECT_TRUE(dialog.btnStart->isEnabled());
        EXPECT_TRUE(dialog.btnClose->isEnabled());
        EXPECT_FALSE(dialog.btnStop->isEnabled());
        EXPECT_TRUE(dialog.Animate->isHidden());
    }

    // The order of the members matters: they are destroyed from the bottom up, so the dialog goes
    // before the tree it was given, and the tree before its model.
    std::unique_ptr<TModelsmithKW> model = BuildViewModel();
    TSchemabankTreeKW tree;
    TfrmSchemabankTreeSearchKW dialog;
};

TEST_F(SearchDialogTest, StartsWithTheSearchAreaOnly)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Schemabank Search"));
    // Only the search area: the dialog is as high as its layout needs, the result list waits for a search.
    EXPECT_TRUE(dialog.lvResult->isHidden());
    // Compared with the size hint and not a fixed number, as the needed height depends on font and
    // style.
    EXPECT_EQ(dialog.height(), dialog.sizeHint().height());
    EXPECT_TRUE(dialog.btnStart->isDefault());
    ExpectIdle();
    const QTreeWidgetItem* header = dialog.lvResult->headerItem();
    EXPECT_EQ(QStringList({header->text(0), header->text(1), header->text(2)}),
              QStringList({"Item", "Text", "Location"}));
}

TEST_F(SearchDialogTest, ListsTheHitsOfEveryKind)
{
    // Whole words in any case: the three columns named CUSTOMER_NO match, while a longer name that
    // contains the text would not.
    Search("customer_no", false, true);
    EXPECT_EQ(Rows(), QStringList({"CUSTOMER.CUSTOMER_NO|CUSTOMER_NO|Name", "ORDERS.CUSTOMER_NO|CUSTOMER_NO|Name",
                                   "V_ORDERS.CUSTOMER_NO|CUSTOMER_NO|Name"}));
    EXPECT_EQ(dialog.lblNoOfItems->text(), QStringLiteral("3"));
    EXPECT_FALSE(dialog.lvResult->isHidden());
    // The first search with hits opens the result list and brings the dialog to this height.
    EXPECT_EQ(dialog.height(), 300);
    ExpectIdle();

    // Captions and images by kind: entity 0, domain 1, column 4, relationship 5 (parent.name), index 6.
    const std::tuple<const char*, const char*, int> kinds[] = {{"ORDERS", "ORDERS", 0},
                                                               {"YNX", "YNX", 1},
                                                               {"BALANCE", "CUSTOMER.BALANCE", 4},
                                                               {"R_CUSTOMER_ORDERS", "CUSTOMER.R_CUSTOMER_ORDERS", 5},
                                                               {"PK_ORDERS", "ORDERS.PK_ORDERS", 6}};
    // At least one row is asked for, not exactly one, because a relationship is listed under both
    // of its entities. R_CUSTOMER_ORDERS therefore gives two hits, and the first row is the one
    // compared.
    for (const auto& [text, caption, image] : kinds) {
        Search(text, true, true);
        ASSERT_GE(dialog.lvResult->topLevelItemCount(), 1) << text;
        const QTreeWidgetItem* row = dialog.lvResult->topLevelItem(0);
        EXPECT_EQ(row->text(0), L1(caption));
        // Compared as images, since icons and pixmaps have no equality operator.
        EXPECT_EQ(row->icon(0).pixmap(16).toImage(), tree.ImagesSmall()[image].toImage()) << text;
    }
}

// An empty text is an error raised before the search starts, so the old row stays. Two blanks are
// a valid text that happens to match nothing, and the message is an information that quotes them.
TEST_F(SearchDialogTest, ABlankTextIsRefusedAndKeepsTheResult)
{
    Search("PK_CUSTOMER", true, true);
    ASSERT_EQ(dialog.lvResult->topLevelItemCount(), 1);
    // Set up after the first search, which must succeed without any message.
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
    Search("");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtError);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("The search string cannot be blank."));
    EXPECT_EQ(dialog.lvResult->topLevelItemCount(), 1);

    // Blanks are searched like any other text.
    boxes.Answer(ScriptedMessageBoxes::Enter);
    Search("  ");
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].Kind, TMsgDlgTypeKW::mtInformation);
    EXPECT_EQ(boxes.Shown()[1].Text, QStringLiteral("\"  \" not found!"));
}

// In contrast to an empty text, a search that finds nothing has run, so its empty result replaces
// the old row.
TEST_F(SearchDialogTest, NoHitTellsAndClearsTheOldResult)
{
    Search("PK_CUSTOMER");
    ASSERT_EQ(dialog.lvResult->topLevelItemCount(), 1);
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
    Search("zzz");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("\"zzz\" not found!"));
    EXPECT_EQ(dialog.lvResult->topLevelItemCount(), 0);
    ExpectIdle();
}

// The model signals each new row while the listing is still going on, inside the call to Search.
// The lambda uses that moment to check the busy state and press Stop.
TEST_F(SearchDialogTest, StopEndsTheListingAfterTheCurrentRow)
{
    bool checked = false;
    bool closed = false;
    QObject::connect(&dialog, &QDialog::finished, [&] { closed = true; });
    QObject::connect(dialog.lvResult->model(), &QAbstractItemModel::rowsInserted, [&] {
        // Acts at the second row, so that there is a row before it and 11 hits left to be cut off.
        if (dialog.lvResult->topLevelItemCount() != 2)
            return;
        EXPECT_TRUE(dialog.IsSearching());
        EXPECT_FALSE(dialog.btnStart->isEnabled());
        EXPECT_FALSE(dialog.btnClose->isEnabled());
        EXPECT_FALSE(dialog.Animate->isHidden());
        // A failure here leaves just the lambda. The flag then stays false, and the check after
        // the search reports it too.
        ASSERT_TRUE(dialog.btnStop->isEnabled());
        // Closing is refused while searching.
        dialog.reject();
        EXPECT_FALSE(closed);
        dialog.btnStop->click();
        // Set last, so it proves that the lambda ran to its end. Without it the test could pass
        // although no second row was ever added.
        checked = true;
    });
    Search("customer");
    EXPECT_TRUE(checked);
    // Pressing Stop during the second row lets that row stand and adds no third. The label keeps
    // its last progress text, with 13 as the number of hits for "customer".
    EXPECT_EQ(dialog.lvResult->topLevelItemCount(), 2);
    EXPECT_EQ(dialog.lblNoOfItems->text(), QStringLiteral("adding to resultlist 2 of 13"));
    ExpectIdle();
    // The same call that was refused during the search now closes the dialog.
    dialog.reject();
    EXPECT_TRUE(closed);
}

// A hit to double-click and the place in the tree it must lead to.
struct JumpCase
{
    const char* Name;
    const char* Text; // searched whole and case-sensitive; its first row is double-clicked
    const char* Path; // of the tree's selection afterwards; null: unchanged
};
using talvex::test::PrintTo;

// Takes the fixture with the dialog and adds the parameter to it.
class SearchJumpTest : public SearchDialogTest, public ::testing::WithParamInterface<JumpCase>
{
};

// Walks from the node up to its root and puts each caption in front, so the root comes first:
// Balance, Attributes, Customer and Entities & Views become "Entities &
// Views/Customer/Attributes/Balance". A null node gives an empty string.
QString Path(const QTreeWidgetItem* ANode)
{
    QStringList texts;
    for (; ANode; ANode = ANode->parent())
        texts.prepend(ANode->text(0));
    return texts.join(u'/');
}

TEST_P(SearchJumpTest, SelectsTheNodeOfTheHit)
{
    const JumpCase& c = GetParam();
    QTreeWidgetItem* before = tree.topLevelItem(0);
    // A known starting point, so that "unchanged" can be told from "nothing selected".
    tree.setCurrentItem(before);
    Search(c.Text, true, true);
    ASSERT_GE(dialog.lvResult->topLevelItemCount(), 1);
    // The signal is emitted directly; a real double click would need a visible list and a position
    // in it.
    emit dialog.lvResult->itemDoubleClicked(dialog.lvResult->topLevelItem(0), 0);
    // A null Path means that the selection must still be the starting node.
    EXPECT_EQ(Path(tree.currentItem()).toStdString(), c.Path ? c.Path : Path(before).toStdString());
}

// The search goes by names, while the tree shows labels: PK_CUSTOMER leads to the node "Customer
// Number". The relationship is expected under Customer, the entity of its first hit.
INSTANTIATE_TEST_SUITE_P(
    Hits, SearchJumpTest,
    ::testing::Values(JumpCase{"Entity", "ORDERS", "Entities & Views/Orders"},
                      // The entity's nodes are built for the jump.
                      JumpCase{"Column", "BALANCE", "Entities & Views/Customer/Attributes/Balance"},
                      JumpCase{"Index", "PK_CUSTOMER", "Entities & Views/Customer/Indexes/Customer Number"},
                      JumpCase{"Relationship", "R_CUSTOMER_ORDERS", "Entities & Views/Customer/Relationships/Orders"},
                      // Domains are not shown by the viewer's default options.
                      JumpCase{"DomainNotShown", "YNX", nullptr}),
    ByName);

// ---- the value-list browser ----

QStringList GridRows(const QTableView& AGrid)
{
    // Reads headers and cells through the model of the view. The first line holds the captions and
    // each further line one row, so an empty grid still gives one line.
    const QAbstractItemModel* m = AGrid.model();
    QStringList out;
    QStringList header;
    for (int c = 0; c < m->columnCount(); ++c)
        header << m->headerData(c, Qt::Horizontal).toString();
    out << header.join(u'|');
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

TEST(DomValueListBrwTest, ShowsTheItemsInDefinitionOrder)
{
    const auto model = BuildViewModel();
    TfrmDomValueListBrwKW form;
    form.Init(model->GetDomainByName(QStringLiteral("YNX")));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Domain Value List Browser"));
    EXPECT_EQ(QStringList({form.edDomainName->text(), form.edtValueListTypeName->text(),
                           form.edtValueListTypeItemPrefix->text(), form.edtValueListSortOrder->text()}),
              QStringList({"Ynx", "TYesNo", "yn_", "Asc"}));
    // The third item has an empty key and still has to appear. Its line therefore starts with the
    // separator. Where an item has several special types, they share one cell, joined by a comma.
    EXPECT_EQ(GridRows(*form.grdValueListItems), QStringList({"Key|Description|Hint|Item Type Name|Special Type|Tag",
                                                              "Y|Yes|Set|yn_Yes|Default,BoolTrue|T1",
                                                              "N|No||yn_No|BoolFalse|T2", "|Unknown||yn_Unknown||"}));
    // Filling the list must leave it on its first record, not on the last one added.
    EXPECT_EQ(form.inmDomainValueList().RecNo(), 1);
    EXPECT_EQ(form.grdValueListItems->columnWidth(1), 124);
    for (QLineEdit* e :
         {form.edDomainName, form.edtValueListTypeName, form.edtValueListTypeItemPrefix, form.edtValueListSortOrder})
        EXPECT_TRUE(e->isReadOnly());
    EXPECT_EQ(form.grdValueListItems->editTriggers(), QAbstractItemView::NoEditTriggers);
}

// Both ways out count as OK, as the browser has nothing to cancel.
TEST(DomValueListBrwTest, OkAndEscapeCloseWithOk)
{
    const auto model = BuildViewModel();
    for (const bool escape : {false, true}) {
        // A new form for each way, so that the result of the first pass cannot leak into the
        // second.
        TfrmDomValueListBrwKW form;
        form.Init(model->GetDomainByName(QStringLiteral("FLAG")));
        EXPECT_EQ(form.inmDomainValueList().RecordCount(), 2);
        // QDialog turns the Escape key into a call of reject, so calling it stands for the key.
        escape ? form.reject() : form.btnOk->click();
        EXPECT_EQ(form.result(), QDialog::Accepted) << escape;
    }
}

} // namespace
