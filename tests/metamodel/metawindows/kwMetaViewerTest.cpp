#include "metawindows/kwFSchemabankEditor.h"

#include "../../foundation/ApplFixture.h"
#include "../MetaViewTestModel.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "application/kwFAbout.h"
#include "application/kwLook.h"
#include "metawindows/kwFDomValueListBrw.h"
#include "metawindows/kwfSchemabankTreeSearch.h"
#include "schemabank/kwSchBankSettings.h"
#include "settings/Registry.h"
#include "stdcontrols/kwStdCtrFrames.h"
#include "utils/kwWinAPI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace talvex::test;

namespace {

// Decodes the literal as UTF-8.
QString L1(const char* AText)
{
    return QString::fromUtf8(AText);
}

// Used for the settings and for the checkout of the meta file. The two have to agree, or the
// editor opens read-only.
const QString cUser = QStringLiteral("tester");

// The framework's settings the viewer reads, at their defaults with a user name.
void ResetSettings(const QString& AHelpPath = {})
{
    // Both groups of settings are written, so a name style or label alignment stored by an earlier
    // test is gone as well. It has to run before a viewer is built.
    TSchemabankInitKW init;
    init.SchemabankUser = cUser;
    init.HelpPath = AHelpPath;
    init.WriteRegister();
    TSchemabankEditorInitKW{}.WriteRegister();
}

// What a control shows: texts, "1"/"0" for check boxes, the chosen item of a combo box or radio group,
// list items joined by "|".
QString Shown(const QWidget* AControl)
{
    // The casts try one control type after another and stop at the first that fits. They also
    // accept null, so a control that was not found ends as "?" and fails the comparison instead of
    // crashing the test.
    if (const auto* e = qobject_cast<const QLineEdit*>(AControl))
        return e->text();
    if (const auto* c = qobject_cast<const QCheckBox*>(AControl))
        return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    if (const auto* c = qobject_cast<const QComboBox*>(AControl))
        return c->currentText();
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(AControl))
        return m->toPlainText();
    if (const auto* l = qobject_cast<const QListWidget*>(AControl)) {
        QStringList items;
        for (int i = 0; i < l->count(); ++i)
            items << l->item(i)->text();
        return items.join(u'|');
    }
    // With no item chosen the index is negative and must not be used for the list; the group then
    // shows an empty text.
    if (const auto* r = dynamic_cast<const TRadioGroupKW*>(AControl))
        return r->ItemIndex() >= 0 ? r->Items().at(r->ItemIndex()) : QString();
    // For a push button the table is interested in its state, not its caption.
    if (const auto* b = qobject_cast<const QPushButton*>(AControl))
        return b->isEnabled() ? QStringLiteral("enabled") : QStringLiteral("disabled");
    if (const auto* l = qobject_cast<const QLabel*>(AControl))
        return l->text();
    return QStringLiteral("?");
}

// Holds one model per test and the helpers that find and select nodes. Tests may change the model
// freely, since the next one gets its own.
class ViewerTest : public ::testing::Test
{
protected:
    // Runs before the test body creates its first viewer, which then starts from known settings.
    ViewerTest() { ResetSettings(); }
    // Leaves default settings behind for tests outside this fixture.
    ~ViewerTest() override { ResetSettings(); }

    // The node of "T:text/text/..." (title nodes by their path) or of an object reference.
    QTreeWidgetItem* Node(TfrmSchemabankEditorKW& AForm, const char* ARef) const
    {
        // A reference that does not start with T names an object, and the tree finds its node by
        // itself.
        if (ARef[0] != 'T')
            return AForm.tvMeta->GetNodeByMetaObj(MetaObj(*model, ARef));
        // The search below looks at nodes that exist, so the tree is expanded first to have all
        // levels filled.
        AForm.tvMeta->FullExpand();
        QTreeWidgetItem* node = nullptr;
        // The two leading characters "T:" are skipped. Each part of the path is then looked up one
        // level below the last: "T:Domains" takes one step, "T:Entities & Views/Orders/Indexes"
        // takes three.
        for (const QString& text : L1(ARef + 2).split(u'/')) {
            const int n = node ? node->childCount() : AForm.tvMeta->topLevelItemCount();
            QTreeWidgetItem* next = nullptr;
            // The first child with the wanted caption wins, and the loop ends there.
            for (int i = 0; i < n && !next; ++i) {
                QTreeWidgetItem* c = node ? node->child(i) : AForm.tvMeta->topLevelItem(i);
                if (c->text(0) == text)
                    next = c;
            }
            node = next;
            // A part that is not found has to end the walk. With a null node the next part would
            // be looked up among the top nodes again and could return an unrelated one.
            if (!node)
                break;
        }
        return node;
    }
    // A failed assertion leaves this helper but not the calling test, which goes on with the old
    // selection and is reported as failed.
    void Select(TfrmSchemabankEditorKW& AForm, const char* ARef) const
    {
        QTreeWidgetItem* node = Node(AForm, ARef);
        ASSERT_NE(node, nullptr) << ARef;
        AForm.tvMeta->setCurrentItem(node);
    }
    // The selection as an object reference, in the same form that Select takes for objects.
    QString Selected(const TfrmSchemabankEditorKW& AForm) const
    {
        return MetaObjRef(TSchemabankTreeKW::NodeMetaObj(AForm.tvMeta->currentItem()));
    }

    std::unique_ptr<TModelsmithKW> model = BuildViewModel();
};

// ---- opening ----

TEST_F(ViewerTest, AModelThatIsNotActiveIsRefused)
{
    // Left as constructed: nothing is loaded or connected.
    TMetaKW inactive;
    // The cast gives both list entries the same type, which the loop needs. One pass tries a
    // missing model and the other an inactive one, and both must end in the same message.
    for (TMetaKW* meta : {static_cast<TMetaKW*>(nullptr), &inactive}) {
        int shown = 0;
        // Counts windows that open anyway; the count has to stay at 0.
        const ScriptedModal modal([&](QDialog&) { return ++shown, mrCancel; });
        ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
        TfrmSchemabankEditorKW::ShowModalReadOnly(meta);
        EXPECT_EQ(shown, 0);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtError);
        EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Unable to start Schemabank Editor!\r\nMetaModel is not active "
                                                        "or not connected.\r\nSet property Connected of TSchemabankKW "
                                                        "to True."));
    }
}

TEST_F(ViewerTest, ReadOnlyModalViewerLocksEveryControlAndClosesWithoutAsking)
{
    // Taken as a base, so the test does not depend on viewers that are already registered.
    const int openBefore = SchemabankEditorPool()->DesignersCount();
    int shown = 0;
    // ShowModalReadOnly creates the window itself and destroys it before it returns. This
    // callback, run in place of the modal loop, is the one place where the test can reach it.
    const ScriptedModal modal([&](QDialog& ADialog) {
        ++shown;
        auto* form = dynamic_cast<TfrmSchemabankEditorKW*>(&ADialog);
        // The lambda returns a value, and gtest's fatal assertions work in void functions alone.
        // So the check is followed by a plain test for null.
        EXPECT_NE(form, nullptr);
        if (!form)
            return mrCancel;
        EXPECT_EQ(SchemabankEditorPool()->DesignersCount(), openBefore + 1);
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Schemabank Editor (read only)"));
        EXPECT_EQ(form->lblMetaName->text(), QStringLiteral("METAVIEW"));
        EXPECT_TRUE(form->IsReadOnly());
        EXPECT_TRUE(form->pnlDropComponents->isHidden());
        // The window opens at least as wide as the tree beside the property pane (wider when its content asks).
        EXPECT_GE(form->width(), form->tvMeta->parentWidget()->width() + TfrmSchemabankEditorKW::PropertyPaneWidth);
        EXPECT_EQ(form->pgcMain->currentWidget(), form->tsEmpty);
        for (const QLineEdit* e : form->findChildren<QLineEdit*>()) {
            EXPECT_TRUE(e->isReadOnly()) << e->objectName().toStdString();
            EXPECT_EQ(e->palette().color(QPalette::Base), ToQColor(clBtnFace)) << e->objectName().toStdString();
        }
        for (const QWidget* w : form->findChildren<QWidget*>()) {
            // The condition below reads as "not lockable, or locked in every respect", so other
            // widgets pass without a look at their state.
            const bool lockable = qobject_cast<const QComboBox*>(w) || qobject_cast<const QCheckBox*>(w) ||
                                  qobject_cast<const QRadioButton*>(w);
            // Read-only values stay readable: locked, not disabled.
            EXPECT_TRUE(!lockable || (w->isEnabled() && S_IsReadOnlyLook(*w) &&
                                      w->testAttribute(Qt::WA_TransparentForMouseEvents) &&
                                      w->focusPolicy() == Qt::NoFocus))
                << w->objectName().toStdString();
        }
        for (const QToolButton* d : {form->btnDefLbl, form->btnDefLblShort, form->btnDefUnitLbl, form->btnDefHint})
            EXPECT_FALSE(d->isEnabled());
        // Typing changes nothing that could be saved.
        form->tvMeta->setCurrentItem(form->tvMeta->GetNodeByMetaObj(MetaObj(*model, "E:CUSTOMER")));
        // Set from code, since a read-only edit still accepts setText. Even then the change must
        // not enable Apply.
        form->edEntLbl->setText(QStringLiteral("Changed"));
        EXPECT_FALSE(form->btnApply->isEnabled());
        // No answer is prepared: a question on closing would show up as an unexpected message box.
        const ScriptedMessageBoxes noBoxes;
        form->reject();
        EXPECT_EQ(form->result(), QDialog::Rejected);
        return mrCancel;
    });
    TfrmSchemabankEditorKW::ShowModalReadOnly(model.get());
    // The checks sit inside the callback, so without this line a window that never opened would
    // pass.
    EXPECT_EQ(shown, 1);
    // The viewer has to sign off from the pool when it closes.
    EXPECT_EQ(SchemabankEditorPool()->DesignersCount(), openBefore);
}

// ---- the pages ----

struct PageCase
{
    // Selecting Node must open Page, and the listed controls must show the listed texts.
    const char* Name;
    const char* Node;
    const char* Page;
    std::vector<std::pair<const char*, const char*>> Shown; // control name, what it shows
};
using talvex::test::PrintTo;

// Joins the viewer fixture with the page table.
class ViewerPageTest : public ViewerTest, public ::testing::WithParamInterface<PageCase>
{
};

// Controls are found by object name, so renaming one in the form also means changing the table.
// The node image may be missing on tsEmpty alone; the title pages in the table, with tsGroup, have
// to show one.
TEST_P(ViewerPageTest, ShowsTheNodesProperties)
{
    const PageCase& c = GetParam();
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    Select(form, c.Node);
    // The name of the page is read next, which needs a page.
    ASSERT_NE(form.pgcMain->currentWidget(), nullptr);
    EXPECT_EQ(form.pgcMain->currentWidget()->objectName().toStdString(), c.Page);
    for (const auto& [name, value] : c.Shown) {
        const auto* control = form.findChild<QWidget*>(L1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(Shown(control).toStdString(), value) << name;
    }
    // Title and empty pages show no image.
    EXPECT_EQ(form.imgNode->pixmap().isNull(), std::string(c.Page) == "tsEmpty");
}

// The rows also pin how missing values are shown, which differs by control: "-" for a missing
// foreign key, "(none)" for no resolve column, "none" for no lookup entity and an empty text for
// no discriminator. BALANCE shows how texts are inherited: its label "Amount", its unit "EUR" and
// its hint come from the domain AMOUNT. List controls are compared as one line, so the two members
// of PK_DD_FIELD are joined by "|", with a tab between column and direction.
INSTANTIATE_TEST_SUITE_P(
    Nodes, ViewerPageTest,
    ::testing::Values(
        PageCase{"Entity",
                 "E:CUSTOMER",
                 "tsEntity",
                 {{"edEntName", "CUSTOMER"},
                  {"edEntLbl", "Customer"},
                  {"edEntObjType", "Entity"},
                  {"edEntExtDataType", "ERwin"},
                  {"edEntDiscrEntity", ""},
                  {"cbEntAssistEntity", "<Default>"},
                  {"cbEntAssistStyle", "Standard Grid"},
                  {"rgEntAssistDSType", "Query"},
                  {"chkEntIncSearch", "1"},
                  {"memEntStatistics", "No. of Attributes:\t3\nNo. of Indexes:\t1\nNo. of Relations:\t1"}}},
        PageCase{"View",
                 "E:V_ORDERS",
                 "tsEntity",
                 {{"edEntObjType", "View"},
                  {"memEntStatistics", "No. of Attributes:\t2\nNo. of Indexes:\t0\nNo. of Relations:\t0"}}},
        PageCase{"ForeignKeyColumn",
                 "L:ORDERS.CUSTOMER_NO",
                 "tsAttribute",
                 {{"edAttName", "CUSTOMER_NO"},
                  {"edAttDomain", "NUM"},
                  {"edAttFKEntity", "CUSTOMER"},
                  {"edAttFKAttr", "CUSTOMER_NO"},
                  {"edAttViewEntity", "-"},
                  {"chkAttPK", "0"},
                  {"chkAttFK", "1"},
                  {"rgAttEditMode", "Read Only"},
                  {"cbAttResolveAttr", "(none)"}}},
        // A key column offers the entity's other columns to resolve it.
        PageCase{"KeyColumnWithResolveColumn",
                 "L:CUSTOMER.CUSTOMER_NO",
                 "tsAttribute",
                 {{"edAttLbl", "Customer number"},
                  {"edAttLblShort", "Cust. no"},
                  {"edAttHint", "the customer's number"},
                  {"chkAttPK", "1"},
                  {"chkAttNotNull", "0"},
                  {"edAttFKEntity", "-"},
                  {"edAttFKAttr", "-"},
                  {"cbAttResolveAttr", "CUST_NAME"},
                  {"edAttResolveWidth", "20"}}},
        PageCase{"InheritedTexts",
                 "L:CUSTOMER.BALANCE",
                 "tsAttribute",
                 {{"edAttLbl", "Amount"},
                  {"edAttUnitLbl", "EUR"},
                  {"edAttHint", "Money amount"},
                  {"edAttDomain", "AMOUNT"}}},
        PageCase{"ViewColumn",
                 "L:V_ORDERS.CUSTOMER_NO",
                 "tsAttribute",
                 {{"edAttViewEntity", "ORDERS"}, {"edAttViewAttr", "CUSTOMER_NO"}}},
        PageCase{"ForeignKeyIndex",
                 "I:ORDERS.IF_ORDERS_CUSTOMER",
                 "tsIndex",
                 {{"edIdxType", "Foreign Key"},
                  {"edIdxName", "IF_ORDERS_CUSTOMER"},
                  {"chkIdxUnique", "0"},
                  {"lbIdxMembers", "CUSTOMER_NO\tASC"}}},
        PageCase{
            "PrimaryKey",
            "I:DD_FIELD.PK_DD_FIELD",
            "tsIndex",
            {{"edIdxType", "Primary Key"}, {"chkIdxUnique", "1"}, {"lbIdxMembers", "TABLENAME\tASC|FIELDNAME\tASC"}}},
        PageCase{"Relationship",
                 "R:R_CUSTOMER_ORDERS",
                 "tsRelat",
                 {{"edRelName", "R_CUSTOMER_ORDERS"},
                  {"edRelParent", "CUSTOMER"},
                  {"edRelChild", "ORDERS"},
                  {"edRelType", "RI_NI"},
                  {"edRelParentDelete", "RR_Restrict"},
                  {"edRelCardinality", "RC_ZeroOneMore"},
                  {"lbRelMembers", "CUSTOMER_NO -> CUSTOMER_NO"}}},
        PageCase{"Domain",
                 "D:AMOUNT",
                 "tsDomain",
                 {{"edDomName", "AMOUNT"},
                  {"edDomVirtual", ""},
                  {"edDomType", "Float"},
                  {"edDomLbl", "Amount"},
                  {"edDomEditFormat", "#0.00"},
                  {"edDomDisplayFormat", "#,##0.00"},
                  {"edDomMin", "0"},
                  {"cbDomStyle", "Normal"},
                  {"edDomLookupEntity", "none"},
                  {"lbDomUsedBy", "CUSTOMER - BALANCE"},
                  {"btnDomValueList", "disabled"}}},
        PageCase{"DomainWithValueList",
                 "D:YNX",
                 "tsDomain",
                 {{"edDomPicture", ""},
                  {"cbDomSortOrder", "Asc"},
                  {"lbDomUsedBy", "ORDERS - PAID"},
                  {"btnDomValueList", "enabled"}}},
        PageCase{"EntitiesTitle",
                 "T:Entities & Views",
                 "tsGroup",
                 {{"lblGroupTitle", "Entities & Views"},
                  {"memGroup", "No. of Entities:\t5\nNo. of Attributes:\t11\nNo. of Relations:\t2"}}},
        PageCase{"AttributesTitle",
                 "T:Entities & Views/Customer/Attributes",
                 "tsGroup",
                 {{"memGroup", "No. of Attributes:\t3"}}},
        PageCase{"IndexesTitle", "T:Entities & Views/Orders/Indexes", "tsGroup", {{"memGroup", "No. of Indexes:\t2"}}},
        PageCase{"RelationshipsTitle",
                 "T:Entities & Views/Orders/Relationships",
                 "tsGroup",
                 {{"memGroup", "No. of Relations:\t1"}}},
        PageCase{"DomainsTitle", "T:Domains", "tsGroup", {{"memGroup", "No. of Domains:\t6"}}}),
    ByName);

// Count, selected row and hint must agree. The first row is selected from the start, so the button
// that jumps to a using column has a target without a further click.
TEST_F(ViewerTest, TheUsedByHintCountsTheColumnsOfTheDomain)
{
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    Select(form, "D:NUM");
    EXPECT_EQ(form.lbDomUsedBy->count(), 4);
    EXPECT_EQ(form.lbDomUsedBy->currentRow(), 0);
    EXPECT_EQ(form.lbDomUsedBy->toolTip(), QStringLiteral("Used by 4 Attribute(s)"));
}

// A relationship member can lack its child column. The page must then still show the parent's side
// and put a question mark for the other.
TEST_F(ViewerTest, AMemberWithoutChildColumnShowsAQuestionMark)
{
    // Changed before the viewer is initialised, so that it meets the gap when it first shows the
    // page.
    TRelatGenKW* relat = model->GetRelats(0);
    relat->GetRelatMembers(0)->SetAttrLink_Child(nullptr);
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    form.GoToMetaObject(relat);
    EXPECT_EQ(Shown(form.lbRelMembers), relat->GetRelatMembers(0)->AttrLink_Parent()->Name() + QStringLiteral(" -> ?"));
}

// ---- moving around ----

TEST_F(ViewerTest, TheHistoryKeepsTheLastTenObjectNodes)
{
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    // Twelve nodes, two more than the history holds. When the last is selected, eleven are behind
    // it, so the oldest, E:CUSTOMER, falls out and L:CUSTOMER.CUSTOMER_NO becomes the last entry.
    const char* const refs[] = {"E:CUSTOMER",         "L:CUSTOMER.CUSTOMER_NO", "L:CUSTOMER.CUST_NAME",
                                "L:CUSTOMER.BALANCE", "I:CUSTOMER.PK_CUSTOMER", "E:ORDERS",
                                "L:ORDERS.ORDER_NO",  "L:ORDERS.CUSTOMER_NO",   "L:ORDERS.PAID",
                                "I:ORDERS.PK_ORDERS", "R:R_CUSTOMER_ORDERS",    "D:YNX"};
    EXPECT_FALSE(form.btnNavBack->isEnabled());
    for (const char* ref : refs)
        Select(form, ref);
    // The entries are read next, so a wrong size has to end the test.
    ASSERT_EQ(form.NavBackList().size(), TfrmSchemabankEditorKW::MaxHistory);
    EXPECT_EQ(MetaObjRef(TSchemabankTreeKW::NodeMetaObj(form.NavBackList().first())),
              QStringLiteral("R:R_CUSTOMER_ORDERS"));
    EXPECT_EQ(MetaObjRef(TSchemabankTreeKW::NodeMetaObj(form.NavBackList().last())),
              QStringLiteral("L:CUSTOMER.CUSTOMER_NO"));
    EXPECT_TRUE(form.btnNavBack->isEnabled());
    EXPECT_FALSE(form.btnNavNext->isEnabled());

    // Two steps from D:YNX lead over R_CUSTOMER_ORDERS to PK_ORDERS. Ten entries become eight, and
    // the two nodes left behind wait in the Next list with the relationship in front.
    form.btnNavBack->click();
    form.btnNavBack->click();
    EXPECT_EQ(Selected(form), QStringLiteral("I:ORDERS.PK_ORDERS"));
    EXPECT_EQ(form.NavBackList().size(), 8);
    ASSERT_EQ(form.NavNextList().size(), 2);
    EXPECT_EQ(MetaObjRef(TSchemabankTreeKW::NodeMetaObj(form.NavNextList().first())),
              QStringLiteral("R:R_CUSTOMER_ORDERS"));
    // The page has to follow the history as it follows a selection in the tree.
    EXPECT_EQ(form.pgcMain->currentWidget(), form.tsIndex);
    form.btnNavNext->click();
    EXPECT_EQ(Selected(form), QStringLiteral("R:R_CUSTOMER_ORDERS"));
    EXPECT_EQ(form.NavNextList().size(), 1);

    // Title nodes do not enter the history.
    Select(form, "T:Domains");
    // Between the relationship and AMOUNT lies the title node Domains. It leaves no trace, so the
    // newest entry is the relationship.
    Select(form, "D:AMOUNT");
    EXPECT_EQ(MetaObjRef(TSchemabankTreeKW::NodeMetaObj(form.NavBackList().first())),
              QStringLiteral("R:R_CUSTOMER_ORDERS"));
}

// A button on a page and the object that it must lead to.
struct GoCase
{
    const char* Name;
    const char* From;
    const char* Button;
    const char* To; // the selection afterwards
};

// Joins the viewer fixture with the button table.
class ViewerGoTest : public ViewerTest, public ::testing::WithParamInterface<GoCase>
{
};

TEST_P(ViewerGoTest, SelectsTheObjectNamedOnThePage)
{
    const GoCase& c = GetParam();
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    Select(form, c.From);
    auto* button = form.findChild<QToolButton*>(L1(c.Button));
    ASSERT_NE(button, nullptr);
    // If there is no target, the click must change nothing, whether the button is disabled or
    // simply finds nothing.
    button->click();
    EXPECT_EQ(Selected(form).toStdString(), c.To);
}

// The targets cover the object kinds a page can name. A view column leads to the column behind it,
// not to its entity, and UsedBy follows the selected row of the list, which is the first one here.
INSTANTIATE_TEST_SUITE_P(
    Buttons, ViewerGoTest,
    ::testing::Values(GoCase{"ForeignKeyEntity", "L:ORDERS.CUSTOMER_NO", "btnGoFKEntity", "E:CUSTOMER"},
                      GoCase{"ForeignKeyColumn", "L:ORDERS.CUSTOMER_NO", "btnGoFKAttr", "L:CUSTOMER.CUSTOMER_NO"},
                      GoCase{"Domain", "L:ORDERS.PAID", "btnGoDomain", "D:YNX"},
                      GoCase{"ResolveColumn", "L:CUSTOMER.CUSTOMER_NO", "btnGoResolveAttr", "L:CUSTOMER.CUST_NAME"},
                      GoCase{"ViewParent", "L:V_ORDERS.ORDER_NO", "btnGoViewParent", "L:ORDERS.ORDER_NO"},
                      GoCase{"RelationshipParent", "R:R_CUSTOMER_ORDERS", "btnGoRelParent", "E:CUSTOMER"},
                      GoCase{"RelationshipChild", "R:R_CUSTOMER_ORDERS", "btnGoRelChild", "E:ORDERS"},
                      GoCase{"UsedBy", "D:AMOUNT", "btnGoUsedBy", "L:CUSTOMER.BALANCE"},
                      // Nothing to go to: the selection stays.
                      GoCase{"NoForeignKey", "L:CUSTOMER.BALANCE", "btnGoFKEntity", "L:CUSTOMER.BALANCE"},
                      GoCase{"NoLookupEntity", "D:AMOUNT", "btnGoLookupEntity", "D:AMOUNT"}),
    ByName);

// The dialog has push buttons, and Enter in a dialog normally presses the default one. The tree
// has to take the key for itself, so the test also watches that the viewer stays open.
TEST_F(ViewerTest, EnterTogglesANodeAndTheResizeButtonThePropertyPane)
{
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    Select(form, "E:ORDERS");
    bool closed = false;
    QObject::connect(&form, &QDialog::finished, [&] { closed = true; });
    QTreeWidgetItem* node = form.tvMeta->currentItem();
    QTest::keyClick(form.tvMeta, Qt::Key_Return);
    EXPECT_TRUE(node->isExpanded());
    // The children of an entity have to be there once it is expanded.
    EXPECT_GT(node->childCount(), 0);
    QTest::keyClick(form.tvMeta, Qt::Key_Return);
    EXPECT_FALSE(node->isExpanded());
    EXPECT_FALSE(closed);

    form.btnResize->click();
    // isHidden works for a form that was never shown, where isVisible would be false in both
    // states.
    EXPECT_TRUE(form.pnlRight->isHidden());
    form.btnResize->click();
    EXPECT_FALSE(form.pnlRight->isHidden());
}

// The tree can caption its nodes by label or by physical name. Switching has to keep the selected
// object, store the choice and apply it to the next viewer.
TEST_F(ViewerTest, PhysicalNamesAreRememberedAndKeepTheSelection)
{
    {
        // In a block of its own, so that the first viewer is closed before the second reads the
        // settings.
        TfrmSchemabankEditorKW form;
        form.Init(model.get(), nullptr, true);
        Select(form, "E:CUSTOMER");
        Select(form, "L:CUSTOMER.BALANCE");
        // Makes sure there is a history to lose. Otherwise the check for an empty list below would
        // prove nothing.
        ASSERT_EQ(form.NavBackList().size(), 1);
        EXPECT_EQ(form.tvMeta->currentItem()->text(0), QStringLiteral("Balance"));
        form.mnuShowPhysNames->trigger();
        EXPECT_EQ(form.tvMeta->currentItem()->text(0), QStringLiteral("BALANCE"));
        EXPECT_EQ(Selected(form), QStringLiteral("L:CUSTOMER.BALANCE"));
        // The history holds tree nodes, not objects, and it starts afresh after the switch.
        EXPECT_TRUE(form.NavBackList().isEmpty());
    }
    // Read with a new object, which shows what was really stored.
    TSchemabankEditorInitKW init;
    init.ReadRegister();
    EXPECT_TRUE(init.ShowPhysNames);
    TfrmSchemabankEditorKW next;
    next.Init(model.get(), nullptr, true);
    EXPECT_TRUE(next.mnuShowPhysNames->isChecked());
    EXPECT_EQ(next.tvMeta->GetNodeByMetaObj(MetaObj(*model, "E:ORDERS"))->text(0), QStringLiteral("ORDERS"));
}

// Works without Init, as the alignment belongs to the form and not to a model. The setting is read
// again after each trigger, so both directions must be written at once and not on closing.
TEST_F(ViewerTest, LabelAlignmentIsRemembered)
{
    TfrmSchemabankEditorKW form;
    EXPECT_TRUE(form.mnuLblAlignTop->isChecked());
    form.mnuLblAlignLeft->trigger();
    TSchemabankEditorInitKW init;
    init.ReadRegister();
    EXPECT_TRUE(init.LblAlignLeft);
    form.mnuLblAlignTop->trigger();
    init.ReadRegister();
    EXPECT_FALSE(init.LblAlignLeft);
}

TEST_F(ViewerTest, ExpandAndCollapseAll)
{
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    Select(form, "E:ORDERS");
    form.mnuExpandAll->trigger();
    // A column deep in another entity than the selected one. Its node must exist after Expand All,
    // and it is used again after collapsing, so the nodes have to stay alive.
    const QTreeWidgetItem* column = form.tvMeta->GetNodeByMetaObj(MetaObj(*model, "L:DD_FIELD.POS"));
    ASSERT_NE(column, nullptr);
    // Starts at the parent, since a column's own state says nothing, and checks the way up to the
    // root.
    for (const QTreeWidgetItem* n = column->parent(); n; n = n->parent())
        EXPECT_TRUE(n->isExpanded()) << n->text(0).toStdString();
    // Expanding must not move the selection, so the page of the entity stays.
    EXPECT_EQ(form.pgcMain->currentWidget(), form.tsEntity);
    form.mnuCollapseAll->trigger();
    // Only the way to the selection stays open.
    EXPECT_FALSE(column->parent()->isExpanded());
    EXPECT_FALSE(form.tvMeta->currentItem()->isExpanded());
    // The selected node would be out of sight if its parent were closed.
    EXPECT_TRUE(form.tvMeta->currentItem()->parent()->isExpanded());
    EXPECT_EQ(Selected(form), QStringLiteral("E:ORDERS"));
}

// When the source closes, the model may go away. The viewer therefore has to close, drop its
// pointer to the model and empty tree and page, so that nothing in it refers to the model any
// more.
TEST_F(ViewerTest, ClosesAndLetsGoOfTheModelWhenItsMetaSourceCloses)
{
    Appl();
    // Bank, source and form are declared in this order so that the form is destroyed first and the
    // bank last.
    TSchemabankKW bank;
    bank.MetaAssign(BuildViewModel());
    TMetaSourceKW source;
    source.SetSchemabank(&bank);
    source.Open();
    TfrmSchemabankEditorKW form;
    form.Init(bank.Meta(), nullptr, true);
    // The link that lets the viewer hear of the closing; Init alone gets just the model.
    form.SetMetaSource(&source);
    bool closed = false;
    QObject::connect(&form, &QDialog::finished, [&] { closed = true; });
    // Puts the viewer on a page that is not empty, so the last check shows a real change.
    Select(form, "T:Domains");
    source.Close();
    EXPECT_TRUE(closed);
    EXPECT_EQ(form.Meta(), nullptr);
    EXPECT_EQ(form.tvMeta->topLevelItemCount(), 0);
    EXPECT_EQ(form.pgcMain->currentWidget(), form.tsEmpty);
}

// ---- commands ----

TEST_F(ViewerTest, CommandsOpenTheirDialogs)
{
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    QStringList opened;
    const ScriptedModal modal([&](QDialog& ADialog) {
        if (auto* b = dynamic_cast<TfrmDomValueListBrwKW*>(&ADialog))
            opened << QStringLiteral("values of ") + b->edDomainName->text();
        else if (auto* s = dynamic_cast<TfrmSchemabankTreeSearchKW*>(&ADialog)) {
            // The search runs to its end inside the callback. The double click comes while the
            // dialog is still open, which is when it can reach the viewer's tree.
            s->edSearchText->setText(QStringLiteral("PAID"));
            s->btnStart->click();
            emit s->lvResult->itemDoubleClicked(s->lvResult->topLevelItem(0), 0);
            opened << QStringLiteral("search");
        } else if (auto* a = dynamic_cast<TfrmAboutKW*>(&ADialog))
            opened << a->edProductName->text() + u'/' + a->edVersion->text();
        // Ends whichever dialog is open, so that the command returns.
        return mrOk;
    });
    Select(form, "D:YNX");
    form.btnDomValueList->click();
    form.mnuFind->trigger();
    // The search selects its hit in the viewer's tree.
    EXPECT_EQ(Selected(form), QStringLiteral("L:ORDERS.PAID"));
    form.mnuAbout->trigger();
    EXPECT_EQ(opened, QStringList({"values of Ynx", "search", "Schemabank Editor/Version: 14.00.00"}));
}

// The same command is triggered twice, first without the file and then with it. The help path is a
// prefix, and the file name is made by adding "_Index.pdf".
TEST_F(ViewerTest, HelpOpensTheIndexFileWhenItExists)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("Schemabank"));
    // The path has to be stored before the viewer is built. The fixture clears it again after the
    // test.
    ResetSettings(base);
    QStringList executed;
    // The hook stands in for the system call, so no program is started. The old hook is kept to be
    // put back.
    const TShellExecuteHookKW previous =
        S_SetShellExecuteHook([&](const QString& AFile, const QString&, int, const QString&) {
            executed << AFile;
            // The smallest result that counts as success, so the viewer reports no failure.
            return shellResultFirstOk;
        });
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    {
        ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
        form.mnuHelp->trigger();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("File not found!\r") + base + QStringLiteral("_Index.pdf"));
    }
    QFile pdf(base + QStringLiteral("_Index.pdf"));
    // Opening for writing creates the file. It stays empty, as its existence is enough.
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    form.mnuHelp->trigger();
    // Put back as soon as it is no longer needed, because the hook holds a reference to a local
    // list.
    S_SetShellExecuteHook(previous);
    // One entry for two triggers: without the file nothing was started.
    EXPECT_EQ(executed, QStringList({base + QStringLiteral("_Index.pdf")}));
}

// The kind of the selected node decides which component a drag would create, and the pressed
// button decides between variants of it. The test needs no actual drag.
TEST_F(ViewerTest, DropClassFollowsTheSelectionAndTheDropButtons)
{
    using D = TDropComponentClassKW;
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    EXPECT_FALSE(form.DragAllowed());
    Select(form, "E:ORDERS");
    EXPECT_EQ(form.SelectedDropComponentClass(), D::DropCompClass_Grid);
    // An entity has a second form for drops: with the grid button released the same node gives the
    // entity class.
    form.btnGrid->setChecked(false);
    EXPECT_EQ(form.SelectedDropComponentClass(), D::DropCompClass_Entity);
    Select(form, "L:ORDERS.PAID");
    EXPECT_TRUE(form.btnField->isChecked());
    EXPECT_EQ(form.SelectedDropComponentClass(), D::DropCompClass_Field);
    // A choice between field variants outlasts the selection. After the click on PAID, the column
    // ORDER_NO also gives the QBE field.
    form.btnFieldQBE->click();
    EXPECT_FALSE(form.btnField->isChecked());
    Select(form, "L:ORDERS.ORDER_NO");
    EXPECT_EQ(form.SelectedDropComponentClass(), D::DropCompClass_FieldQBE);
    Select(form, "R:R_CUSTOMER_ORDERS");
    EXPECT_EQ(form.SelectedDropComponentClass(), D::DropCompClass_Relation);
    // A relationship counts for its parent entity, here CUSTOMER and not ORDERS, and an index for
    // the entity it belongs to.
    EXPECT_EQ(TfrmSchemabankEditorKW::DropParentEntity(MetaObj(*model, "R:R_CUSTOMER_ORDERS")),
              model->GetEntityByName(QStringLiteral("CUSTOMER")));
    EXPECT_EQ(TfrmSchemabankEditorKW::DropParentEntity(MetaObj(*model, "I:ORDERS.PK_ORDERS")),
              model->GetEntityByName(QStringLiteral("ORDERS")));
    Select(form, "D:YNX");
    // A domain has no component of its own to drop.
    EXPECT_EQ(form.SelectedDropComponentClass(), D::DropCompClass_None);
}

// ---- editing a model whose meta file the user has checked out ----

class ViewerEditTest : public ViewerTest
{
protected:
    // The base class has already built the model and stored the settings. File name and user are
    // set first, then the model is written and checked out, so each test starts with a file on
    // disk that this user may edit.
    ViewerEditTest()
    {
        file = dir.filePath(QStringLiteral("METAVIEW.mta"));
        model->SetMetaStreamFileName(file);
        model->SetUserName(cUser);
        model->WriteToStream();
        model->CheckOut();
    }
    // The model as the meta file now holds it.
    std::unique_ptr<TModelsmithKW> Reread() const
    {
        // A new object with nothing in memory: what it returns comes from the file, not from the
        // model under test.
        auto m = std::make_unique<TModelsmithKW>();
        m->SetMetaStreamFileName(file);
        m->ReadFromStream(false);
        return m;
    }
    QString FileLabel(const char* AEntity, const char* ACol) const
    {
        // The reread model is a temporary that lives to the end of this statement, long enough for
        // the label to be copied into the result.
        return Reread()->GetEntityByName(L1(AEntity))->GetAttributeLinkByName(L1(ACol))->Lbl();
    }

    // Removes the folder with the meta file after the test.
    QTemporaryDir dir;
    QString file;
};

TEST_F(ViewerEditTest, OnlyTheUserWhoCheckedOutMayEdit)
{
    // Opens a fresh viewer per question, because Init decides about the mode. It also checks that
    // title and controls agree with that mode.
    const auto editable = [this] {
        TfrmSchemabankEditorKW form;
        form.Init(model.get(), nullptr, false);
        EXPECT_EQ(form.windowTitle(), form.IsReadOnly() ? QStringLiteral("Schemabank Editor (read only)")
                                                        : QStringLiteral("Schemabank Editor"));
        EXPECT_EQ(form.edDomLbl->isReadOnly(), form.IsReadOnly());
        return !form.IsReadOnly();
    };
    EXPECT_TRUE(editable());
    // Without a checkout nobody may edit, not even the user who had it.
    model->CheckIn();
    EXPECT_FALSE(editable());
    // Checked out by someone else.
    model->SetUserName(QStringLiteral("other"));
    // The settings still name the first user, while the checkout now belongs to another.
    model->CheckOut();
    EXPECT_FALSE(editable());
    // Asked for read-only.
    model->SetUserName(QStringLiteral("other"));
    // The other user has to give the file back before the first one can check it out again.
    model->CheckIn();
    model->SetUserName(cUser);
    model->CheckOut();
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    EXPECT_TRUE(form.IsReadOnly());
    // Same model and same checkout as for the form above: there the argument of Init alone made
    // the viewer read-only.
    EXPECT_TRUE(editable());
}

// Changes on two pages are collected and saved with one press of Apply. The file is then reread,
// and the last activation shows that the viewer recognises its own save.
TEST_F(ViewerEditTest, EditsAreWrittenToTheMetaFile)
{
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, false);
    ASSERT_FALSE(form.IsReadOnly());
    // The viewer has seen the file as it was a minute ago.
    QFile f(file);
    // ReadWrite keeps the content, which WriteOnly would cut off. Setting the time needs an open
    // file.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Puts the known time 60 seconds back, so the later save is sure to have a different one, even
    // where file times are coarse.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    f.close();
    // Called directly, as the form is not shown. The viewer notes the time of the file here.
    form.FormActivate();
    Select(form, "L:CUSTOMER.BALANCE");
    // Being editable does not open every control: the label may be changed, the name may not.
    EXPECT_FALSE(form.edAttLbl->isReadOnly());
    EXPECT_TRUE(form.edAttName->isReadOnly());
    // Selecting a node fills the controls, and that must not count as a change.
    EXPECT_FALSE(form.btnApply->isEnabled());
    form.edAttLbl->setText(QStringLiteral("Balance"));
    EXPECT_TRUE(form.btnApply->isEnabled());
    // Moving on keeps the change for the save.
    Select(form, "D:AMOUNT");
    form.edDomHint->setText(QStringLiteral("Money"));
    form.chkDomUserButton->setChecked(true);
    // Saves both pages at once, the one shown and the one left before.
    form.btnApply->click();
    EXPECT_FALSE(form.btnApply->isEnabled());

    const auto saved = Reread();
    EXPECT_EQ(
        saved->GetEntityByName(QStringLiteral("CUSTOMER"))->GetAttributeLinkByName(QStringLiteral("BALANCE"))->Lbl(),
        QStringLiteral("Balance"));
    EXPECT_EQ(saved->GetDomainByName(QStringLiteral("AMOUNT"))->Hint(), QStringLiteral("Money"));
    EXPECT_TRUE(saved->GetDomainByName(QStringLiteral("AMOUNT"))->UserButton());
    TMetaFileStream_CheckInOutStatusKW status;
    saved->ReadCheckInOutStatus(status);
    // The save marks the file as modified and notes the user, but leaves the checkout in place, so
    // that editing can go on.
    EXPECT_TRUE(status.IsModified);
    EXPECT_EQ(status.LastModifiedUserName, cUser);
    EXPECT_TRUE(status.IsCheckedOut);
    // No file with this suffix may be left next to the meta file after a save.
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".new")));
    // Its own save is no outside change: nothing is asked.
    const ScriptedMessageBoxes noBoxes;
    // With no answer prepared, a question about reloading would be an unexpected message box.
    form.FormActivate();
}

// How the form is left with a change pending, and what file and model hold after that.
struct CloseCase
{
    const char* Name;
    bool Ok;    // OK pressed, else Cancel
    int Answer; // to "Save Changes to MetaStream?", 0: not asked
    bool Closed;
    const char* FileLabel; // of CUSTOMER.BALANCE afterwards
    const char* ModelLabel;
};

// Joins the editing fixture with the table of ways to close.
class ViewerCloseTest : public ViewerEditTest, public ::testing::WithParamInterface<CloseCase>
{
};

TEST_P(ViewerCloseTest, PendingChangesAreSavedOrDroppedOnClosing)
{
    const CloseCase& c = GetParam();
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, false);
    Select(form, "L:CUSTOMER.BALANCE");
    form.edAttLbl->setText(QStringLiteral("Balance"));
    // Moves away from the changed page, so the pending change is no longer in a visible control
    // when the form closes.
    Select(form, "E:CUSTOMER");
    bool closed = false;
    QObject::connect(&form, &QDialog::finished, [&] { closed = true; });
    ScriptedMessageBoxes boxes;
    // The answer is prepared just where a question is due. In the other case the script stays
    // empty and the count of boxes must be 0.
    if (c.Answer)
        boxes.Answer(c.Answer);
    (c.Ok ? form.btnOk : form.btnCancel)->click();
    ASSERT_EQ(boxes.Shown().size(), c.Answer ? 1u : 0u);
    if (c.Answer) {
        EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Save Changes to MetaStream?"));
        EXPECT_EQ(boxes.Shown()[0].Buttons, QList<int>({mrYes, mrNo, mrCancel}));
    }
    EXPECT_EQ(closed, c.Closed);
    // File and model are checked apart, because they may differ while a change is pending.
    EXPECT_EQ(FileLabel("CUSTOMER", "BALANCE").toStdString(), c.FileLabel);
    EXPECT_EQ(model->GetEntityByName(QStringLiteral("CUSTOMER"))
                  ->GetAttributeLinkByName(QStringLiteral("BALANCE"))
                  ->Lbl()
                  .toStdString(),
              c.ModelLabel);
}

// The label "Amount" is the inherited text before the edit. OK saves without a question. Yes saves
// too, while No also takes the change back in the model by reading the old state. Cancel is the
// one case where the two differ: the file still has "Amount", the model has "Balance" and the form
// stays open.
INSTANTIATE_TEST_SUITE_P(Closing, ViewerCloseTest,
                         ::testing::Values(CloseCase{"OkSaves", true, 0, true, "Balance", "Balance"},
                                           CloseCase{"Yes", false, mrYes, true, "Balance", "Balance"},
                                           CloseCase{"NoReloads", false, mrNo, true, "Amount", "Amount"},
                                           CloseCase{"CancelStaysOpen", false, mrCancel, false, "Amount", "Balance"}),
                         ByName);

// An input that must bring up one message, with the state of the controls after it.
struct CheckCase
{
    const char* Name;
    const char* Node;
    std::function<void(TfrmSchemabankEditorKW&)> Act;
    TMsgDlgTypeKW Kind;
    const char* Message;
    std::vector<std::pair<const char*, const char*>> Shown; // afterwards
};

// Joins the editing fixture with the table of refused inputs.
class ViewerCheckTest : public ViewerEditTest, public ::testing::WithParamInterface<CheckCase>
{
};

// Every row must lead to exactly one box with the given kind and text. It is answered with Enter,
// which takes the default button.
TEST_P(ViewerCheckTest, RefusesWhatTheModelCannotHold)
{
    const CheckCase& c = GetParam();
    // Needed by the row ResolvedElsewhere: DD_TABLE gets DD_FIELD as its resolving entity, so a
    // resolve column set in DD_TABLE itself has no effect. It is set before Init, so the viewer
    // starts with it.
    static_cast<TEntityGenKW*>(model->GetEntityByName(QStringLiteral("DD_TABLE")))
        ->SetAssistResolveEntity(model->GetEntityByName(QStringLiteral("DD_FIELD")));
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, false);
    Select(form, c.Node);
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
    c.Act(form);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Kind, c.Kind);
    EXPECT_EQ(boxes.Shown()[0].Text.toStdString(), c.Message);
    for (const auto& [name, value] : c.Shown)
        EXPECT_EQ(Shown(form.findChild<QWidget*>(L1(name))).toStdString(), value) << name;
}

// Acts like a user who types and leaves the field. setText does not emit editingFinished, the
// signal that reports the end of an input, so it is emitted by hand.
void Type(QLineEdit* AEdit, const char* AText)
{
    AEdit->setText(L1(AText));
    emit AEdit->editingFinished();
}

// The kind of the message tells what becomes of the input. After an error the control returns to
// its old value: the minimum "abc" goes back to "0", and the width "1.5", a number but not an
// integer, also to "0". After a warning the input stays, as with the picture "00-aa". The
// confirmation asks before it acts, and Enter agrees: the label is emptied and Apply becomes
// enabled.
INSTANTIATE_TEST_SUITE_P(
    Checks, ViewerCheckTest,
    ::testing::Values(
        CheckCase{"UpperCaseOnANumber",
                  "L:CUSTOMER.BALANCE",
                  [](TfrmSchemabankEditorKW& f) { f.chkAttUpperCase->setChecked(true); },
                  TMsgDlgTypeKW::mtError,
                  "Search UpperCase can only be used with Attributes of type \"String\"",
                  {{"chkAttUpperCase", "0"}}},
        CheckCase{"StandardFormWithInMemAssist",
                  "E:CUSTOMER",
                  [](TfrmSchemabankEditorKW& f) {
                      // The data set type has to be InMem before the style is changed, since the
                      // refusal depends on the pair. Afterwards the style is back at its old value
                      // and the type stays.
                      f.rgEntAssistDSType->SetItemIndex(0);
                      f.cbEntAssistStyle->setCurrentIndex(1);
                  },
                  TMsgDlgTypeKW::mtError,
                  "Not allowed to set style to \"Standard Form\" when Assist DataSet is of type \"InMem\".\r\n"
                  "Setting the style back to \"Standard Grid\".",
                  {{"cbEntAssistStyle", "Standard Grid"}, {"rgEntAssistDSType", "InMem"}}},
        CheckCase{"CheckboxStyle",
                  "D:CODE",
                  [](TfrmSchemabankEditorKW& f) { f.cbDomStyle->setCurrentIndex(3); },
                  TMsgDlgTypeKW::mtError,
                  "\"CheckBox\" style can not be set manually in the editor! Please define a value list for the "
                  "Domain in the additional Excel Sheet.",
                  {{"cbDomStyle", "Normal"}}},
        CheckCase{"MinimumNotANumber",
                  "D:AMOUNT",
                  [](TfrmSchemabankEditorKW& f) { Type(f.edDomMin, "abc"); },
                  TMsgDlgTypeKW::mtError,
                  "'abc' is not a valid floating point value",
                  {{"edDomMin", "0"}}},
        CheckCase{"DisplayWidthNotAnInteger",
                  "D:AMOUNT",
                  [](TfrmSchemabankEditorKW& f) { Type(f.edDomDisplayWidth, "1.5"); },
                  TMsgDlgTypeKW::mtError,
                  "'1.5' is not a valid integer value",
                  {{"edDomDisplayWidth", "0"}}},
        CheckCase{"RequiredCharacterInPicture",
                  "D:CODE",
                  [](TfrmSchemabankEditorKW& f) { Type(f.edDomPicture, "00-aa"); },
                  TMsgDlgTypeKW::mtWarning,
                  "Domain with name: CODE has an invalid picture string!\r\nDue to validation issues the string may "
                  "not include required picture characters like \"0ACL\"! Use \"9acl\" instead!\r\nTo force required "
                  "input characters use the OnFldValid event of the TSchemabankKW component.",
                  {{"edDomPicture", "00-aa"}}},
        CheckCase{"ResolvedElsewhere",
                  "L:DD_TABLE.TABLENAME",
                  [](TfrmSchemabankEditorKW& f) { f.cbAttResolveAttr->setCurrentIndex(1); },
                  TMsgDlgTypeKW::mtWarning,
                  "This ResolveAttribute definition will be ignored.\r\nReason: You have defined the entity "
                  "\"Dd_Field\" to be the Resolve/Assist DataSet.\r\nOnly ResloveAttribute definitions in this entity "
                  "will be used.",
                  {{"cbAttResolveAttr", "TABLETYPE"}, {"edAttResolveWidth", "0"}}},
        CheckCase{"ResetToInherited",
                  "L:CUSTOMER.CUSTOMER_NO",
                  [](TfrmSchemabankEditorKW& f) { f.btnDefLbl->click(); },
                  TMsgDlgTypeKW::mtConfirmation,
                  "Reset the text to the inherited default text?",
                  {{"edAttLbl", ""}, {"btnApply", "enabled"}}}),
    ByName);

// A valid number is rewritten in plain form: " 1e3 " loses its blanks and becomes "1000". This
// counts as a change like any other and brings up no message.
TEST_F(ViewerEditTest, ValidNumbersAreNormalisedAndKeptQuiet)
{
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, false);
    Select(form, "D:AMOUNT");
    const ScriptedMessageBoxes noBoxes;
    Type(form.edDomMax, " 1e3 ");
    EXPECT_EQ(form.edDomMax->text(), QStringLiteral("1000"));
    EXPECT_TRUE(form.btnApply->isEnabled());
    // The picture, the style and the sort order are not for numbers without a lookup.
    EXPECT_TRUE(form.edDomPicture->isReadOnly());
    // A locked combo box stays enabled, so its look is checked and not isEnabled.
    EXPECT_TRUE(S_IsReadOnlyLook(*form.cbDomSortOrder));
    EXPECT_FALSE(form.edDomMin->isReadOnly());
}

// The viewer compares the time of the file at each activation with the one it noted before. A
// read-only viewer has to make the offer as well, since it also shows old data.
TEST_F(ViewerEditTest, AChangedMetaFileIsOfferedForReloading)
{
    TfrmSchemabankEditorKW form;
    form.Init(model.get(), nullptr, true);
    // The first activation notes the present time of the file; without it there would be nothing
    // to compare with.
    form.FormActivate();
    // Another program changes the file.
    auto other = Reread();
    // The setter belongs to the derived class, and the lookup returns a base pointer.
    static_cast<TAttributeLinkGenKW*>(
        other->GetEntityByName(QStringLiteral("CUSTOMER"))->GetAttributeLinkByName(QStringLiteral("BALANCE")))
        ->SetLbl(QStringLiteral("Outside"));
    other->SetUserName(cUser);
    other->WriteToStream();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Moves the time 60 seconds ahead. The file was rewritten so soon that its time could
    // otherwise equal the noted one.
    ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    f.close();
    // One answer for one question: a second question would have none.
    ScriptedMessageBoxes boxes{mrYes};
    form.FormActivate();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text,
              QStringLiteral("Meta model: ") + file + QStringLiteral(" time/date changed! Reload?"));
    // The viewer reloads into the same model object, so the pointer held by the fixture shows the
    // new label.
    EXPECT_EQ(
        model->GetEntityByName(QStringLiteral("CUSTOMER"))->GetAttributeLinkByName(QStringLiteral("BALANCE"))->Lbl(),
        QStringLiteral("Outside"));
    // Seen once, asked once.
    form.FormActivate();
    EXPECT_EQ(boxes.Shown().size(), 1u);
}

} // namespace
