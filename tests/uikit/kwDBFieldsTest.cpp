// The meta-driven field control: the editor each domain style gives a column, labels, read-only colours,
// and the editing cycle of the hosted editors (typing, Escape, leaving, check box and lookup values).
#include "UikitFixture.h"
#include "kwDBCtrNav.h"
#include "kwDBFields.h"
#include "kwDBGrids.h"
#include "kwDBGridsAssist.h"
#include "kwFAsQry.h"
#include "kwQryCtr.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "schemabank/kwSchBankRelatLink.h"
#include "WallClock.h"

#include <QDialog>
#include <QDir>
#include <QPushButton>

using namespace talvex::test;

namespace {

using D = TDomainKW_Style;

// One row of the table below: the domain of a column is switched to Style, and Editor is the class
// name the control must then report. Domain has to be the domain the column really uses, because
// the style is set on the domain and not on the column.
struct StyleCase
{
    const char* Name;
    const char* Entity;
    const char* Column;
    const char* Domain;
    D Style;
    bool Search; // bound to the entity's QBE dataset through a search field
    const char* Editor;
};

// The style alone does not decide. Normal gives a plain edit for P_NAME, an assist for the foreign
// key C_PID and a memo for P_NOTE. Lookup falls back to the plain edit when the column has neither
// a value list nor a relation, and Memo and RTF become a one-line edit in a search field.
const StyleCase kStyleCases[] = {
    {"NormalText", "PARENT", "P_NAME", "D_VARCHAR", D::DomainKW_Style_Normal, false, "TDBEditKW"},
    {"NormalForeignKey", "CHILD", "C_PID", "D_INT", D::DomainKW_Style_Normal, false, "TDBAssistKW"},
    {"NormalMemoField", "PARENT", "P_NOTE", "D_MEMO", D::DomainKW_Style_Normal, false, "TDBMemoKW"},
    {"LookupValueList", "PARENT", "P_KIND", "D_KIND", D::DomainKW_Style_Lookup, false, "TDBLookup_DomainValueListKW"},
    {"LookupForeignKey", "CHILD", "C_PID", "D_INT", D::DomainKW_Style_Lookup, false, "TDBLookup_FKeyRelatKW"},
    {"LookupWithoutList", "PARENT", "P_NAME", "D_VARCHAR", D::DomainKW_Style_Lookup, false, "TDBEditKW"},
    {"CustomLookup", "PARENT", "P_KIND", "D_KIND", D::DomainKW_Style_CustomLookup, false,
     "TDBLookup_DomainValueListKW"},
    {"Checkbox", "PARENT", "P_FLAG", "D_BIT", D::DomainKW_Style_Checkbox, false, "TDBCoolCheckBoxKW"},
    {"Integer", "PARENT", "P_BIG", "D_INT64", D::DomainKW_Style_Integer, false, "TDBEditKW"},
    {"Float", "PARENT", "P_AMOUNT", "D_FLOAT", D::DomainKW_Style_Float, false, "TDBEditKW"},
    {"Date", "PARENT", "P_DATE", "D_DATE", D::DomainKW_Style_Date, false, "TDBDateEditKW"},
    {"DateTime", "PARENT", "P_STAMP", "D_DATETIME", D::DomainKW_Style_DateTime, false, "TDBDateTimeEditKW"},
    {"Time", "PARENT", "P_TIME", "D_TIME", D::DomainKW_Style_Time, false, "TDBEditKW"},
    {"Memo", "PARENT", "P_NOTE", "D_MEMO", D::DomainKW_Style_Memo, false, "TDBMemoKW"},
    {"MemoInSearch", "PARENT", "P_NOTE", "D_MEMO", D::DomainKW_Style_Memo, true, "TDBEditKW"},
    {"RichText", "PARENT", "P_NOTE", "D_MEMO", D::DomainKW_Style_RTF, false, "TDBRTFEditKW"},
    {"RichTextInSearch", "PARENT", "P_NOTE", "D_MEMO", D::DomainKW_Style_RTF, true, "TDBEditKW"},
    {"Image", "PARENT", "P_DATA", "D_BLOB", D::DomainKW_Style_Image, false, "TDBImageKW"},
    {"User3", "PARENT", "P_CODE", "D_CHAR", D::DomainKW_Style_User3, false, "TDBEditKW"},
};

// Has no dataset or control of its own: the test builds new ones for each row, so an editor chosen
// for one style can't linger into the next.
class FieldStyleTest : public UikitTest
{
};

} // namespace

TEST_P(FieldStyleTest, TheDomainStyleChoosesTheEditor)
{
    for (const StyleCase& c : kStyleCases) {
        SCOPED_TRACE(c.Name);
        // Declared first in the loop body, so it is destroyed last: the domain gets its old style
        // back only after the control and datasets of this row are gone. Rows that share a domain,
        // such as the D_MEMO ones, therefore don't see each other's style.
        DomainStyleGuard style(c.Domain, c.Style);
        TQueryKW query;
        TQBEDataSetKW search;
        Bind(query, c.Entity);
        Bind(search, c.Entity);
        search.SetQueryDataSet(&query);
        TDataSourceKW ds;
        // The search field is held as its base class, so one set of checks covers both kinds of
        // control.
        std::unique_ptr<TDBFieldKW> fld =
            c.Search ? std::make_unique<TQBEDBFieldKW>(&window) : std::make_unique<TDBFieldKW>(&window);
        fld->SetDataSource(&ds);
        fld->SetDataField(QString::fromLatin1(c.Column));
        // The data source has no dataset yet, so the column is unknown and the control stands on
        // its default editor whatever the domain says.
        EXPECT_STREQ(fld->SubComponent()->EditorClassName(), "TDBEditKW") << "before the dataset opens";
        query.Open();
        search.Open();
        // Attaching the open dataset makes the control resolve its column and choose the editor.
        // SubComponent() and Editor() are therefore asked again afterwards instead of being kept
        // from before.
        ds.SetDataSet(c.Search ? static_cast<db::DataSet*>(&search) : &query);
        EXPECT_STREQ(fld->SubComponent()->EditorClassName(), c.Editor);
        EXPECT_EQ(fld->Editor()->objectName(), QString::fromLatin1(c.Editor));
        // The static mapping from style to class name must agree with the editor that was really
        // built.
        EXPECT_STREQ(TCustomDBFieldKW::EditorClassNameOf(fld->FieldStyle()), c.Editor);
        EXPECT_EQ(fld->SubComponent()->Field(), fld->Field()) << "the editor shows the control's column";
        // The control goes first, so detaching the dataset no longer has a control to notify that
        // would choose its editor again.
        fld.reset();
        ds.SetDataSet(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, FieldStyleTest, ::testing::Values(Driver::SQLite));

namespace {

// One control with its label on an editable dataset. SetUp leaves the column open; each test names
// it with SetDataField, after any DomainStyleGuard or LocaleGuard it needs, because the editor is
// chosen when the column is bound.
class FieldControlTest : public UikitTest
{
protected:
    void SetUp() override
    {
        UikitTest::SetUp();
        q.SetRequestLive(true);
        // Sorting by the key fixes the rows the tests count on: "Anna" is first, and Next() leads
        // to "bert".
        q.SetOrderFieldNames(QStringLiteral("P_ID"));
        q.Open();
        ds.SetDataSet(&q);
        // The control and its label are children of window, which deletes them, so there is no
        // delete here.
        fld = new TDBFieldKW(&window);
        lbl = new TLabelKW(&window);
        lbl->setObjectName(QStringLiteral("lblName"));
        // The label is attached before the data source and the column, so it has to follow every
        // later change of them by itself.
        fld->SetDBLabel(lbl);
        fld->SetDataSource(&ds);
    }

    TDataSourceKW ds;
    TDBFieldKW* fld = nullptr;
    TLabelKW* lbl = nullptr;
};

} // namespace

TEST_P(FieldControlTest, TypingEditsTheRecordAndEscapeTakesItBack)
{
    fld->SetDataField(QStringLiteral("P_NAME"));
    auto* edit = static_cast<QLineEdit*>(fld->Editor());
    EXPECT_EQ(edit->text(), "Anna");
    Focus(edit);
    // With the whole text selected, the first key replaces it instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Zoe"));
    EXPECT_EQ(q.State(), db::DataSetState::Edit) << "the first key put the dataset into edit state";
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "Anna");
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Zoe"));
    EXPECT_EQ(edit->text(), "Zoe");
    // The focus is still in the editor, so this also shows that the typed text reaches the record
    // without the user leaving the control first.
    q.Post();
    EXPECT_EQ(q.FieldByName(QStringLiteral("P_NAME")).AsString(), "Zoe");
}

// A field too narrow for its text shows the text's start, on every row it is shown.
TEST_P(FieldControlTest, AnUnfocusedFieldShowsTheStartOfItsText)
{
    fld->SetDataField(QStringLiteral("P_NAME"));
    // 30 pixels are too few for the name. A QLineEdit puts its cursor at the end on setText and
    // scrolls there, so the control has to move it back to 0 to show the start.
    fld->resize(30, fld->sizeHint().height());
    auto* edit = static_cast<QLineEdit*>(fld->Editor());
    auto* other = new QLineEdit(&window); // the grid whose rows the field follows
    other->move(0, 40);
    // The focus has to be elsewhere, since the rule is about a field the user is not editing.
    Focus(other);
    // Refresh makes the control load the same row's text again; the Next() below repeats the check
    // with a different text.
    q.Refresh();
    EXPECT_EQ(edit->text(), "Anna");
    EXPECT_EQ(edit->cursorPosition(), 0);
    q.Next();
    EXPECT_EQ(edit->text(), "bert");
    EXPECT_EQ(edit->cursorPosition(), 0);
}

TEST_P(FieldControlTest, AValueTheFieldRefusesKeepsTheFocusAndIsReported)
{
    fld->SetDataField(QStringLiteral("P_AMOUNT"));
    auto* edit = static_cast<QLineEdit*>(fld->Editor());
    auto* other = new QLineEdit(&window);
    Focus(edit);
    edit->selectAll();
    // "1e" is the start of a number such as 1e5, so the key filter lets it through, yet it is no
    // number by itself. The error can therefore only show up on leaving the field.
    QTest::keyClicks(edit, QStringLiteral("1e"));
    QTest::keyClicks(edit, QStringLiteral("x")); // dropped: no digit
    EXPECT_EQ(edit->text(), "1e");
    // Has to exist before the focus moves, because the message box opens during that move and
    // would otherwise wait for a user.
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
    // Leaving the editor converts the text. As this fails, the focus comes back and the text is
    // selected, so the next key typed replaces the refused value.
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(boxes.Shown().size(), 1u) << "the conversion error is shown, not thrown into the event loop";
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "1e");
}

TEST_P(FieldControlTest, ALabelShowsTheCaptionOfTheModelAndMarksRequiredColumns)
{
    // Bold needs three things together: this option, a required column and an editable control.
    // Setting the control read-only further down takes away the third, and the label turns normal
    // again.
    OptionsGuard options{TOptApplicationKW::ogShowLabelBoldIfRequired};
    EXPECT_EQ(lbl->text(), "lblName") << "without attribute link the label shows its own name";
    fld->SetDataField(QStringLiteral("P_NAME"));
    EXPECT_EQ(lbl->text(), "Name");
    TQueryKW child;
    Bind(child, "CHILD");
    child.SetRequestLive(true);
    child.Open();
    TDataSourceKW childSource;
    childSource.SetDataSet(&child);
    // The column is cleared before the source changes, so P_NAME is not looked up in the CHILD
    // dataset.
    fld->SetDataField(QString());
    fld->SetDataSource(&childSource);
    fld->SetDataField(QStringLiteral("C_NO"));
    EXPECT_EQ(lbl->text(), "Number");
    EXPECT_TRUE(lbl->font().bold()) << "a required column on an editable control";
    fld->SetReadOnly(true);
    EXPECT_FALSE(lbl->font().bold());
    lbl->SetOptionsKW({TOptLabelKW::ogShowColon, TOptLabelKW::ogOverrideApplColon});
    EXPECT_EQ(lbl->text(), "Number:");
    // childSource is local to the test while the control belongs to the window and lives longer,
    // so it must let go of the source here.
    fld->SetDataSource(nullptr);
}

TEST_P(FieldControlTest, ReadOnlyControlsTakeTheReadOnlyColour)
{
    fld->SetDataField(QStringLiteral("P_NAME"));
    EXPECT_EQ(fld->CurrentColor(), clWindow);
    fld->SetReadOnly(true);
    EXPECT_TRUE(static_cast<QLineEdit*>(fld->Editor())->isReadOnly()) << "read-only, not disabled";
    EXPECT_TRUE(fld->Editor()->isEnabled());
    EXPECT_EQ(fld->CurrentColor(), clBtnFace);
    // The colour is a setting of the whole application and is put back by hand on the last line.
    // The check in between is an EXPECT, which doesn't return early and skip that.
    const TColor saved = Appl().ColorReadOnly();
    Appl().SetColorReadOnly(0x00C0FFFF);
    {
        // The application's colour counts only while this option is set. CurrentColor() works out
        // its answer on each call, so the change shows without touching the control.
        OptionsGuard options{TOptApplicationKW::ogOverrideReadOnlyBtnFaceColor};
        EXPECT_EQ(fld->CurrentColor(), 0x00C0FFFF);
    }
    Appl().SetColorReadOnly(saved);
}

TEST_P(FieldControlTest, TheCheckBoxMapsFieldTextsToItsStates)
{
    DomainStyleGuard style("D_CHAR", D::DomainKW_Style_Checkbox);
    fld->SetDataField(QStringLiteral("P_CODE"));
    auto* box = dynamic_cast<TDBCoolCheckBoxKW*>(fld->SubComponent());
    ASSERT_NE(box, nullptr);
    // Each list holds texts separated by semicolons, and the comparison ignores case: "y" matches
    // "Y" and checks the box.
    box->SetValueChecked(QStringLiteral("Y;J;1"));
    box->SetValueUnchecked(QStringLiteral("N"));
    db::Field& code = q.FieldByName(QStringLiteral("P_CODE"));
    // Three different inputs end up grayed: an empty text, a text in neither list, and null. Null
    // comes last on purpose of the steps below, which post it and start from a grayed box.
    struct
    {
        QVariant Text;
        TCheckBoxState State;
    } cases[] = {{"y", TCheckBoxState::cbChecked},      {"J", TCheckBoxState::cbChecked},
                 {"1", TCheckBoxState::cbChecked},      {"N", TCheckBoxState::cbUnchecked},
                 {"", TCheckBoxState::cbGrayed},        {"X", TCheckBoxState::cbGrayed},
                 {QVariant(), TCheckBoxState::cbGrayed}};
    for (const auto& c : cases) {
        q.Edit();
        code.SetValue(c.Text);
        EXPECT_EQ(box->State(), c.State) << c.Text.toString().toStdString();
    }
    q.Post();
    // This forbids the user to reach the grayed state, but the box is still grayed here because
    // its field is null. The space key must lead out of that to checked.
    box->SetAllowGrayed(false);
    Focus(box);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->State(), TCheckBoxState::cbChecked) << "a grayed box is checked by a click";
    // Of "Y;J;1" only "Y" is ever written, though all three are read as checked. The value is
    // trimmed in case the column pads it with blanks.
    EXPECT_EQ(code.AsString().trimmed(), "Y") << "the first text of ValueChecked is written at once";
    QString text;
    // "whatever" is in neither list, so it grays the box, and reading the editor text back gives
    // an empty string and not the text put in.
    box->SetFieldEditorText(QStringLiteral("whatever"));
    box->GetFieldEditorText(text);
    EXPECT_EQ(text, "") << "a grayed box's editor text is empty";
}

TEST_P(FieldControlTest, TheValueListLookupShowsDescriptionsAndStoresKeys)
{
    DomainStyleGuard style("D_KIND", D::DomainKW_Style_Lookup);
    fld->SetDataField(QStringLiteral("P_KIND"));
    auto* combo = dynamic_cast<TDBLookup_DomainValueListKW*>(fld->SubComponent());
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), "Kind B");
    EXPECT_EQ(combo->Value(), "") << "a null field selects nothing";
    Focus(combo);
    // From no selection, Down picks an item, and its key is in the field at once, without a Post
    // or a change of focus.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(q.FieldByName(QStringLiteral("P_KIND")).AsString(), combo->Value());
    EXPECT_FALSE(combo->Value().isEmpty());
    // "Z" is not in the value list. The combo drops the selection rather than keep the previous
    // item, so Value() reads empty.
    combo->SetValue(QStringLiteral("Z"));
    EXPECT_EQ(combo->currentIndex(), -1) << "a value that matches no item selects nothing";
    EXPECT_EQ(combo->Value(), "");
    fld->SetReadOnly(true);
    // Read-only stops the user, not the program: SetValue still selects "B", while the Down key
    // after it must leave it there.
    combo->SetValue(QStringLiteral("B"));
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->Value(), "B") << "a read-only combo takes no keys";
}

TEST_P(FieldControlTest, TheDateEditWritesTheDateAndClearsTheField)
{
    DomainStyleGuard style("D_DATE", D::DomainKW_Style_Date);
    // German dates put the day first, so "5.3.2024" is 5 March; read month first it would be 3
    // May. The locale is set before the date editor is created.
    LocaleGuard locale(QLocale(QLocale::German, QLocale::Germany));
    fld->SetDataField(QStringLiteral("P_DATE"));
    auto* date = dynamic_cast<TDBDateEditKW*>(fld->SubComponent());
    ASSERT_NE(date, nullptr);
    EXPECT_FALSE(date->ReadOnly()) << "the field control clears the date edit's initial read-only state";
    Focus(date);
    date->selectAll();
    QTest::keyClicks(date, QStringLiteral("5.3.2024"));
    q.Post();
    EXPECT_EQ(q.FieldByName(QStringLiteral("P_DATE")).AsDateTime().date(), QDate(2024, 3, 5));
    Focus(date);
    date->selectAll();
    // An emptied date editor must post null. Keeping the old date or refusing the empty text would
    // leave the field without a way to be cleared.
    QTest::keyClick(date, Qt::Key_Delete);
    q.Post();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("P_DATE")).IsNull());
}

TEST_P(FieldControlTest, TheDateOrderFollowsTheFieldsEditMask)
{
    LocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
    using O = TDateOrderKW;
    // Every row types 5 March 2024 in the order its mask asks for. The empty mask, the one with
    // digit places instead of date letters, and "d/yyyy", which has no month, name no full order,
    // so the locale's month-day-year applies. Upper and lower case letters count alike.
    const struct
    {
        const char* Mask;
        O Order;
        const char* Typed;
    } cases[] = {
        {"", O::doMDYkw, "3/5/2024"},
        {"yyyy-mm-dd", O::doYMDkw, "2024-3-5"},
        {"dd.mm.yyyy", O::doDMYkw, "5.3.2024"},
        {"MM/DD/YY", O::doMDYkw, "3/5/2024"},
        {"!99/99/0000;1;_", O::doMDYkw, "3/5/2024"},
        {"d/yyyy", O::doMDYkw, "3/5/2024"},
    };
    db::Field& field = q.FieldByName(QStringLiteral("P_DATE"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mask);
        field.SetEditMask(QString::fromLatin1(c.Mask));
        // A new editor for each row, bound after the mask is set, so it works out its order with
        // that mask in place.
        TDBDateEditKW date(&window);
        date.SetDataSource(&ds);
        date.SetDataField(QStringLiteral("P_DATE"));
        // The date editor starts out read-only. Inside a TDBFieldKW the field control clears that,
        // but here it stands alone and the test has to do it.
        date.SetReadOnly(false);
        date.SetAllowIncDec(false);
        EXPECT_EQ(date.DateOrder(), c.Order);
        Focus(&date);
        date.selectAll();
        QTest::keyClicks(&date, QString::fromLatin1(c.Typed));
        q.Post();
        EXPECT_EQ(field.AsDateTime().date(), QDate(2024, 3, 5)) << "typed in the mask's order";
        field.SetEditMask(QString());
    }
}

TEST_P(FieldControlTest, ComposedTextStartsAnEditLikeATypedKey)
{
    fld->SetDataField(QStringLiteral("P_NAME"));
    auto* edit = static_cast<QLineEdit*>(fld->Editor());
    Focus(edit);
    // Clears any selection and puts the cursor at the end; otherwise the committed text would
    // replace the name instead of following it.
    edit->end(false);
    const QString composed = edit->text() + QStringLiteral("\u6f22\u5b57");
    ASSERT_EQ(q.State(), db::DataSetState::Browse);
    // An input method first sends preedit text, which is only displayed, and later a commit
    // string, which is the real input. Only the second may start an edit.
    QInputMethodEvent preedit(QStringLiteral("\u304b"), {});
    QApplication::sendEvent(edit, &preedit);
    EXPECT_EQ(q.State(), db::DataSetState::Browse) << "a composition in progress changes nothing yet";
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("\u6f22\u5b57"));
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(q.State(), db::DataSetState::Edit);
    q.Post();
    EXPECT_EQ(q.FieldByName(QStringLiteral("P_NAME")).AsString(), composed);

    fld->SetDataField(QStringLiteral("P_BIG"));
    // Another column can bring another editor, so the pointer is fetched again after SetDataField.
    edit = static_cast<QLineEdit*>(fld->Editor());
    Focus(edit);
    const QString before = edit->text();
    QInputMethodEvent letters;
    letters.setCommitString(QStringLiteral("x"));
    QApplication::sendEvent(edit, &letters);
    EXPECT_EQ(edit->text(), before) << "a number column refuses composed letters as it refuses typed ones";
    // The refusal has to come before the edit starts. Otherwise a rejected letter would still
    // leave the record in edit state with nothing changed.
    EXPECT_EQ(q.State(), db::DataSetState::Browse);
}

TEST_P(FieldControlTest, TheEntityLabelNamesTheRecordByItsKey)
{
    TDBEntityResolveKW label(&window);
    label.SetDataSource(&ds);
    // The text is the caption of the first member of the primary key, then a colon and the key
    // value of the current record.
    EXPECT_EQ(label.text(), q.MetaEntity()->IndexPK()->GetIndexMembers(0)->AttributeLink()->Lbl() + ": 1");
    q.Next();
    EXPECT_TRUE(label.text().endsWith(": 2"));
    q.Close();
    EXPECT_EQ(label.text(), "");
}

TEST_P(FieldControlTest, TheAttributeComboSwitchesTheColumnOfItsControl)
{
    TDBAttributeComboKW combo(&window);
    combo.SetDBField(fld);
    EXPECT_FALSE(combo.isEnabled()) << "a control without field";
    EXPECT_EQ(combo.currentIndex(), -1);
    fld->SetDataField(QStringLiteral("P_NAME"));
    EXPECT_TRUE(combo.isEnabled());
    EXPECT_EQ(combo.AttributeSelected(), EntityTestModel::Get().Link("PARENT", "P_NAME"));
    // Searches from the last item down, so no order of the columns in the combo is assumed. If
    // P_CODE is not there, code ends at -1 and the assertion stops the test before the index is
    // used.
    int code = combo.count() - 1;
    while (code >= 0 && combo.ItemAttribute(code) != EntityTestModel::Get().Link("PARENT", "P_CODE"))
        --code;
    ASSERT_GE(code, 0);
    combo.setCurrentIndex(code);
    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the signal is
    // sent by hand.
    emit combo.activated(code);
    EXPECT_EQ(fld->DataField(), "P_CODE");
    EXPECT_EQ(fld->Text(), "");
}

TEST_P(FieldControlTest, TheDomainValueControlNeedsAKnownDomainWithALookupColumn)
{
    TDomainAssistKW dom(&window);
    TestMetaSource meta;
    dom.SetMetaSource(&meta);
    // A refused name must not stick: the domain name stays empty after the error.
    EXPECT_EQ(MessageOf([&] { dom.SetDomainName(QStringLiteral("D_NOPE")); }), "DomainName D_NOPE does not exitst!");
    EXPECT_EQ(dom.DomainName(), "");
    // This domain exists, but has no attribute link to look its values up through, so it fails at
    // the second check with a message of its own.
    EXPECT_EQ(MessageOf([&] { dom.SetDomainName(QStringLiteral("D_KIND")); }),
              "No LookupAttributeLink for Domain D_KIND available. Check Domain-Definitions.");
    EXPECT_TRUE(dom.IsNull());
}

INSTANTIATE_TEST_SUITE_P(Drivers, FieldControlTest, ::testing::Values(Driver::SQLite));

// --- Date stepping keys and the assist of a foreign key ----------------------------------------------

namespace {

// Pure geometry: the work area, the control's top left corner and size, and the panel's wanted
// size give the panel's rectangle, with no window or table involved.
TEST(AssistPanelRect, OpensBelowOrAboveAndStaysInsideTheWorkArea)
{
    const QRect area(0, 0, 1000, 700);
    // Below is tried first: 100 + 30 gives top 130. At 600 the panel would end at 830, past 700,
    // so it goes above, to 600 - 200 = 400. If neither side fits, it opens below at 179, one pixel
    // up into the control. Sideways, 900 + 300 passes 1000, so left becomes 700; on the second
    // screen the right edge is 1800, so left becomes 1500.
    const struct
    {
        const char* Name;
        QRect Area;
        QPoint Origin;
        QSize Control;
        QSize Panel;
        QRect Expected;
    } cases[] = {
        {"below", area, {100, 100}, {200, 30}, {300, 200}, {100, 130, 300, 200}},
        {"above near the bottom", area, {100, 600}, {200, 30}, {300, 200}, {100, 400, 300, 200}},
        {"no room above either", QRect(0, 0, 1000, 300), {100, 150}, {200, 30}, {300, 200}, {100, 179, 300, 200}},
        {"moved left at the right edge", area, {900, 100}, {80, 30}, {300, 200}, {700, 130, 300, 200}},
        {"narrowed when wider than the area", area, {50, 100}, {80, 30}, {1200, 200}, {0, 130, 1000, 200}},
        {"second screen", QRect(1000, 0, 800, 600), {1700, 100}, {80, 30}, {300, 200}, {1500, 130, 300, 200}},
        {"21 pixels wide", area, {100, 100}, {21, 30}, {300, 200}, {100, 130, 300, 200}},
        {"20 pixels wide gets no list", area, {100, 100}, {20, 30}, {300, 200}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S_AssistPanelRect(c.Area, c.Origin, c.Control, c.Panel), c.Expected) << c.Name;
}

class FieldDateKeysTest : public FieldControlTest
{
};

} // namespace

TEST_P(FieldDateKeysTest, NumericPadPlusAndMinusStepTheDate)
{
    // Has to come before the first SetDataField, so that P_DATE and P_STAMP get date editors,
    // which know the stepping keys.
    EditorStyles styles;
    const QDate today = QDate::currentDate();
    // On a null date both keys give today, not tomorrow or yesterday. 2024 is a leap year, so 28
    // February plus one and 1 March minus one both give the 29th. A timestamp moves by a whole day
    // and keeps its time, here 14:30.
    const struct
    {
        const char* Column;
        QDateTime Before; // invalid: null
        Qt::Key Key;
        Qt::KeyboardModifiers Mods;
        QDateTime After; // invalid: unchanged
    } cases[] = {
        {"P_DATE", {}, Qt::Key_Plus, Qt::KeypadModifier, WallClock(today)},
        {"P_DATE", {}, Qt::Key_Minus, Qt::KeypadModifier, WallClock(today)},
        {"P_DATE", WallClock(QDate(2024, 2, 28)), Qt::Key_Plus, Qt::KeypadModifier, WallClock(QDate(2024, 2, 29))},
        {"P_DATE", WallClock(QDate(2024, 3, 1)), Qt::Key_Minus, Qt::KeypadModifier, WallClock(QDate(2024, 2, 29))},
        {"P_STAMP", WallClock(QDate(2024, 3, 5), QTime(14, 30)), Qt::Key_Plus, Qt::KeypadModifier,
         WallClock(QDate(2024, 3, 6), QTime(14, 30))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Column) + " " + c.Before.toString(Qt::ISODate).toStdString());
        fld->SetDataField(QString::fromLatin1(c.Column));
        db::Field& f = q.FieldByName(QString::fromLatin1(c.Column));
        q.Edit();
        c.Before.isValid() ? f.SetAsDateTime(c.Before) : f.Clear();
        // The starting value is posted so the dataset is back in browse state; only then does the
        // Edit state checked below prove that the key itself started the edit.
        q.Post();
        Focus(fld->Editor());
        QTest::keyClick(fld->Editor(), c.Key, c.Mods);
        EXPECT_EQ(q.State(), db::DataSetState::Edit);
        EXPECT_EQ(f.AsDateTime(), c.After);
        EXPECT_FALSE(fld->Text().contains(QLatin1Char('+'))) << "the key is no character";
        // Drops the stepped date, so the record keeps the posted value and the next row starts
        // from browse state.
        q.Cancel();
    }
    // A read-only column and a text column are left alone.
    fld->SetDataField(QStringLiteral("P_DATE"));
    fld->SetReadOnly(true);
    // This is 1 March 2024, the value the last P_DATE row posted; its step back to 29 February was
    // cancelled.
    const QDateTime before = q.FieldByName(QStringLiteral("P_DATE")).AsDateTime();
    Focus(fld->Editor());
    QTest::keyClick(fld->Editor(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(q.FieldByName(QStringLiteral("P_DATE")).AsDateTime(), before);
    EXPECT_EQ(q.State(), db::DataSetState::Browse);
    fld->SetReadOnly(false);
    fld->SetDataField(QStringLiteral("P_NAME"));
    Focus(fld->Editor());
    // The cursor goes to the end without a selection, so the plus is added to "Anna" and doesn't
    // replace it.
    static_cast<QLineEdit*>(fld->Editor())->end(false);
    QTest::keyClick(fld->Editor(), Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(fld->Text(), "Anna+") << "plus is typed into a text";
    q.Cancel();
}

INSTANTIATE_TEST_SUITE_P(Drivers, FieldDateKeysTest, ::testing::Values(Driver::SQLite));

namespace {

// A foreign key control in a dialog with a default button, on a new CHILD record that is not yet
// posted. The dialog matters because Enter and Escape mean something to it too, and the open list
// must keep both keys to itself.
class FieldAssistTest : public UikitTest
{
protected:
    void SetUp() override
    {
        UikitTest::SetUp();
        // Lets the key P_ID be shown through P_NAME and puts P_NAME into the assist list. Both
        // change the model the other tests share, so TearDown has to undo them.
        Link("PARENT", "P_ID").MetaRuntimeOverwrite_ResolveAttributeLink(&Link("PARENT", "P_NAME"));
        Link("PARENT", "P_NAME").MetaRuntimeOverwrite_ShowAssi(true);
        child.SetName(QStringLiteral("CHILD_ROWS"));
        Bind(child, "CHILD");
        child.Open();
        child.Append();
        // C_NO is a required column; without a value the Post in the grid test would be refused.
        child.FieldByName(QStringLiteral("C_NO")).SetAsInteger(9);
        ds.SetDataSet(&child);
        dialog.resize(400, 200);
        ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        QObject::connect(ok, &QPushButton::clicked, [this] { ++defaultButton; });
        fld = new TDBFieldKW(&dialog);
        fld->setGeometry(10, 10, 200, 24);
        fld->SetDataSource(&ds);
        fld->SetDataField(QStringLiteral("C_PID"));
        dialog.show();
        Focus(fld->Editor());
    }
    // Puts the shared model back as it was. The handler must go because it refers to local
    // variables of the test that set it, and the control is deleted before the attribute links it
    // was bound with change back.
    void TearDown() override
    {
        EntityTestModel::Get().Entity("PARENT")->SetAssistType(TAssistStyleKW::AssistStyleKW_StdGrid);
        EntityTestModel::Get().Bank->OnUserAssist = nullptr;
        delete fld;
        Link("PARENT", "P_ID").MetaRuntimeOverwrite_ResolveAttributeLink(nullptr);
        Link("PARENT", "P_NAME").MetaRuntimeOverwrite_ShowAssi(false);
        UikitTest::TearDown();
    }

    static TAttributeLinkKW& Link(const char* AEntity, const char* AName)
    {
        return *EntityTestModel::Get().Link(AEntity, AName);
    }
    db::Field& Pid() { return child.FieldByName(QStringLiteral("C_PID")); }
    // The relation member behind C_PID keeps its own flag for an open list. The tests check it
    // beside the control's AssistGridVisible(), since the two must agree after every way of
    // closing the list.
    TRelatLinkMemberKW& Member()
    {
        return *dynamic_cast<TRelatLinkMemberKW*>(TFieldSkemaHelperKW::RelatLinkMember(Pid()));
    }
    // Sends each key to the control's editor, even while the list is open, because the control
    // keeps the focus and passes the keys on. Pending events are then handled, so the checks see
    // the finished state.
    void Key(int AKey, Qt::KeyboardModifiers AMods = Qt::NoModifier)
    {
        QTest::keyClick(fld->Editor(), Qt::Key(AKey), AMods);
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order: first the dialog with its controls, then the data
    // source, then the dataset they show.
    TInMemDataSetKW child;
    TDataSourceKW ds;
    QDialog dialog;
    QPushButton* ok = nullptr;
    TDBFieldKW* fld = nullptr;
    int defaultButton = 0;
};

} // namespace

TEST_P(FieldAssistTest, AltDownOpensTheListEnterTakesItsRowEscapeClosesOnlyTheList)
{
    ASSERT_STREQ(fld->SubComponent()->EditorClassName(), "TDBAssistKW");
    ASSERT_NE(fld->AssistButton(), nullptr);
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(fld->AssistGridVisible());
    EXPECT_TRUE(Member().AssistGridOpen());
    TAssistGridKW* grid = fld->AssistGridPanel()->Grid();
    db::DataSet* assist = Member().RelatLink()->AssistDataSet();
    ASSERT_EQ(grid->AssistDataSet(), assist);
    EXPECT_EQ(grid->Model().rowCount(), 4);
    // The panel's position is in screen coordinates, so the control's corner is mapped to the
    // screen before its height is added.
    EXPECT_EQ(fld->AssistGridPanel()->geometry().top(), fld->mapToGlobal(QPoint(0, 0)).y() + fld->height())
        << "the list opens below the control";
    const QImage image = fld->AssistGridPanel()->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The picture is saved only when the variable names a directory; otherwise the test writes no
    // file.
    if (const QByteArray dir = qgetenv("TALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("field-assist-list.png"))));
    }

    // Esc closes only the list: the record stays as it was, in its insert state.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(fld->AssistGridVisible());
    EXPECT_FALSE(Member().AssistGridOpen());
    EXPECT_EQ(child.State(), db::DataSetState::Insert);
    EXPECT_TRUE(Pid().IsNull());

    // Down moves in the list, Enter takes the row and never reaches the default button.
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(fld->AssistGridVisible());
    // The list was closed and opened again, so its dataset is asked for anew instead of reusing
    // the earlier pointer.
    assist = fld->AssistGridPanel()->Grid()->AssistDataSet();
    // From the first row, two Down keys lead to the third, whose P_ID is 3.
    assist->First();
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    const int chosen = assist->FieldByName(QStringLiteral("P_ID")).AsInteger();
    EXPECT_EQ(chosen, 3);
    Key(Qt::Key_Return);
    EXPECT_FALSE(fld->AssistGridVisible());
    EXPECT_FALSE(Member().AssistGridOpen());
    EXPECT_EQ(Pid().AsInteger(), chosen);
    // Enter in a dialog normally clicks the default button. The counter staying at 0 shows that
    // the list used the key up.
    EXPECT_EQ(defaultButton, 0);

    // Leaving the control closes an open list.
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(fld->AssistGridVisible());
    EXPECT_EQ(QApplication::focusWidget(), fld->Editor()) << "the control keeps the keyboard";
    ok->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    EXPECT_FALSE(fld->AssistGridVisible());
    EXPECT_FALSE(Member().AssistGridOpen());
}

TEST_P(FieldAssistTest, TheParentEntityChoosesTheQueryDialogOrTheUsersAssist)
{
    TEntityKW* parent = EntityTestModel::Get().Entity("PARENT");
    parent->SetAssistType(TAssistStyleKW::AssistStyleKW_StdForm);
    QStringList shown;
    {
        // The dialog is modal, so the key press returns only once it is closed. The script checks
        // it and rejects it; without the script the test would hang.
        ScriptedModal modal([&](QDialog& d) {
            shown << d.metaObject()->className() + QStringLiteral(":") + d.windowTitle();
            EXPECT_NE(dynamic_cast<TfrmAssistQueryDlg*>(&d), nullptr);
            return int(QDialog::Rejected);
        });
        Key(Qt::Key_Down, Qt::AltModifier);
    }
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().endsWith(QStringLiteral(":Assist PARENT")));
    EXPECT_FALSE(fld->AssistGridVisible());

    parent->SetAssistType(TAssistStyleKW::AssistStyleKW_User);
    {
        // With the user's assist chosen but no handler set, the control tells the user so in a
        // message box instead of doing nothing.
        ScriptedMessageBoxes boxes{mrOk};
        fld->DropDown();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("No User Assist defined."));
    }
    TEntityKW* asked = nullptr;
    db::Field* field = nullptr;
    // The handler gets the field being filled and the entity it refers to. With it set, the same
    // key calls it and no message box is needed.
    EntityTestModel::Get().Bank->OnUserAssist = [&](db::Field* AField, TEntityKW* AEntity) {
        field = AField;
        asked = AEntity;
    };
    Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(asked, parent);
    EXPECT_EQ(field, &Pid());

    // A read-only control offers no assist at all.
    asked = nullptr;
    // asked was reset just before, so a call left over from the key press above can't be mistaken
    // for one made here.
    fld->SetReadOnly(true);
    fld->DropDown();
    EXPECT_EQ(asked, nullptr);
}


TEST_P(FieldAssistTest, TheAssistKeyInAGridCellOpensTheListOfTheCellsEditor)
{
    // Ends the insert started in SetUp, so the grid works on a stored record.
    child.Post();
    TDBGridKW grid(&dialog);
    grid.setGeometry(10, 40, 380, 150);
    grid.SetDataSource(&ds);
    grid.show();
    // The column is found by its name, because its place in the grid is not fixed here; -1 means
    // it is missing and ends the test.
    int col = -1;
    for (int i = 0; i < grid.Columns().Count(); ++i)
        if (grid.Columns().Items(i).FieldName() == QLatin1String("C_PID"))
            col = i;
    ASSERT_GE(col, 0);
    grid.SetCol(col);
    Focus(&grid);
    ASSERT_EQ(ApplicationSkema().KeyAssist, 113) << "F2";
    // One key does two things: it puts the cell into editor mode and opens the list of that
    // editor, which is the same kind of control as in the dialog.
    QTest::keyClick(&grid, Qt::Key_F2);
    QApplication::processEvents();
    ASSERT_TRUE(grid.InEditorMode());
    auto* editor = dynamic_cast<TCustomDBFieldKW*>(grid.GridEditor());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->AssistGridVisible()) << "the editor opened with its list";
    db::DataSet* assist = editor->AssistGridPanel()->Grid()->AssistDataSet();
    // From the first row one Down leads to the second, so Enter stores 2 in C_PID.
    assist->First();
    QTest::keyClick(editor->Editor(), Qt::Key_Down);
    QTest::keyClick(editor->Editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(editor->AssistGridVisible());
    EXPECT_TRUE(grid.InEditorMode()) << "Enter in the list stays in the cell";
    EXPECT_EQ(Pid().AsInteger(), 2);

    // Removing the cell's editor closes a list still open.
    QTest::keyClick(editor->Editor(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(editor->AssistGridVisible());
    EXPECT_TRUE(grid.RemoveGridEditor());
    EXPECT_FALSE(Member().AssistGridOpen());
    grid.SetDataSource(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Drivers, FieldAssistTest, ::testing::Values(Driver::SQLite));
