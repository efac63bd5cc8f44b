// The meta-driven field control: the editor each domain style gives a column, labels, read-only colours,
// and the editing cycle of the hosted editors (typing, Escape, leaving, check box and lookup values).
#include "kwDBFields.h"
#include "UikitFixture.h"
#include "kwDBCtrNav.h"
#include "kwQryCtr.h"

using namespace talvex::test;

namespace {

using D = TDomainKW_Style;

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

class FieldStyleTest : public UikitTest
{
};

} // namespace

TEST_P(FieldStyleTest, TheDomainStyleChoosesTheEditor)
{
    for (const StyleCase& c : kStyleCases) {
        SCOPED_TRACE(c.Name);
        DomainStyleGuard style(c.Domain, c.Style);
        TQueryKW query;
        TQBEDataSetKW search;
        Bind(query, c.Entity);
        Bind(search, c.Entity);
        search.SetQueryDataSet(&query);
        TDataSourceKW ds;
        std::unique_ptr<TDBFieldKW> fld =
            c.Search ? std::make_unique<TQBEDBFieldKW>(&window) : std::make_unique<TDBFieldKW>(&window);
        fld->SetDataSource(&ds);
        fld->SetDataField(QString::fromLatin1(c.Column));
        EXPECT_STREQ(fld->SubComponent()->EditorClassName(), "TDBEditKW") << "before the dataset opens";
        query.Open();
        search.Open();
        ds.SetDataSet(c.Search ? static_cast<db::DataSet*>(&search) : &query);
        EXPECT_STREQ(fld->SubComponent()->EditorClassName(), c.Editor);
        EXPECT_EQ(fld->Editor()->objectName(), QString::fromLatin1(c.Editor));
        EXPECT_STREQ(TCustomDBFieldKW::EditorClassNameOf(fld->FieldStyle()), c.Editor);
        EXPECT_EQ(fld->SubComponent()->Field(), fld->Field()) << "the editor shows the control's column";
        fld.reset();
        ds.SetDataSet(nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, FieldStyleTest, ::testing::Values(Driver::SQLite));

namespace {

class FieldControlTest : public UikitTest
{
protected:
    void SetUp() override
    {
        UikitTest::SetUp();
        q.SetRequestLive(true);
        q.SetOrderFieldNames(QStringLiteral("P_ID"));
        q.Open();
        ds.SetDataSet(&q);
        fld = new TDBFieldKW(&window);
        lbl = new TLabelKW(&window);
        lbl->setObjectName(QStringLiteral("lblName"));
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
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Zoe"));
    EXPECT_EQ(q.State(), db::DataSetState::Edit) << "the first key put the dataset into edit state";
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(edit->text(), "Anna");
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Zoe"));
    EXPECT_EQ(edit->text(), "Zoe");
    q.Post();
    EXPECT_EQ(q.FieldByName(QStringLiteral("P_NAME")).AsString(), "Zoe");
}

TEST_P(FieldControlTest, AValueTheFieldRefusesKeepsTheFocusAndIsReported)
{
    fld->SetDataField(QStringLiteral("P_AMOUNT"));
    auto* edit = static_cast<QLineEdit*>(fld->Editor());
    auto* other = new QLineEdit(&window);
    Focus(edit);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("1e"));
    QTest::keyClicks(edit, QStringLiteral("x")); // dropped: no digit
    EXPECT_EQ(edit->text(), "1e");
    ScriptedMessageBoxes boxes{ScriptedMessageBoxes::Enter};
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(boxes.Shown().size(), 1u) << "the conversion error is shown, not thrown into the event loop";
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), "1e");
}

TEST_P(FieldControlTest, ALabelShowsTheCaptionOfTheModelAndMarksRequiredColumns)
{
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
    fld->SetDataField(QString());
    fld->SetDataSource(&childSource);
    fld->SetDataField(QStringLiteral("C_NO"));
    EXPECT_EQ(lbl->text(), "Number");
    EXPECT_TRUE(lbl->font().bold()) << "a required column on an editable control";
    fld->SetReadOnly(true);
    EXPECT_FALSE(lbl->font().bold());
    lbl->SetOptionsKW({TOptLabelKW::ogShowColon, TOptLabelKW::ogOverrideApplColon});
    EXPECT_EQ(lbl->text(), "Number:");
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
    const TColor saved = Appl().ColorReadOnly();
    Appl().SetColorReadOnly(0x00C0FFFF);
    {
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
    box->SetValueChecked(QStringLiteral("Y;J;1"));
    box->SetValueUnchecked(QStringLiteral("N"));
    db::Field& code = q.FieldByName(QStringLiteral("P_CODE"));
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
    box->SetAllowGrayed(false);
    Focus(box);
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->State(), TCheckBoxState::cbChecked) << "a grayed box is checked by a click";
    EXPECT_EQ(code.AsString().trimmed(), "Y") << "the first text of ValueChecked is written at once";
    QString text;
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
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(q.FieldByName(QStringLiteral("P_KIND")).AsString(), combo->Value());
    EXPECT_FALSE(combo->Value().isEmpty());
    combo->SetValue(QStringLiteral("Z"));
    EXPECT_EQ(combo->currentIndex(), -1) << "a value that matches no item selects nothing";
    EXPECT_EQ(combo->Value(), "");
    fld->SetReadOnly(true);
    combo->SetValue(QStringLiteral("B"));
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->Value(), "B") << "a read-only combo takes no keys";
}

TEST_P(FieldControlTest, TheDateEditWritesTheDateAndClearsTheField)
{
    DomainStyleGuard style("D_DATE", D::DomainKW_Style_Date);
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
    QTest::keyClick(date, Qt::Key_Delete);
    q.Post();
    EXPECT_TRUE(q.FieldByName(QStringLiteral("P_DATE")).IsNull());
}

TEST_P(FieldControlTest, TheDateOrderFollowsTheFieldsEditMask)
{
    LocaleGuard locale(QLocale(QLocale::English, QLocale::UnitedStates));
    using O = TDateOrderKW;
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
        TDBDateEditKW date(&window);
        date.SetDataSource(&ds);
        date.SetDataField(QStringLiteral("P_DATE"));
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
    edit->end(false);
    const QString composed = edit->text() + QStringLiteral("\u6f22\u5b57");
    ASSERT_EQ(q.State(), db::DataSetState::Browse);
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
    edit = static_cast<QLineEdit*>(fld->Editor());
    Focus(edit);
    const QString before = edit->text();
    QInputMethodEvent letters;
    letters.setCommitString(QStringLiteral("x"));
    QApplication::sendEvent(edit, &letters);
    EXPECT_EQ(edit->text(), before) << "a number column refuses composed letters as it refuses typed ones";
    EXPECT_EQ(q.State(), db::DataSetState::Browse);
}

TEST_P(FieldControlTest, TheEntityLabelNamesTheRecordByItsKey)
{
    TDBEntityResolveKW label(&window);
    label.SetDataSource(&ds);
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
    int code = combo.count() - 1;
    while (code >= 0 && combo.ItemAttribute(code) != EntityTestModel::Get().Link("PARENT", "P_CODE"))
        --code;
    ASSERT_GE(code, 0);
    combo.setCurrentIndex(code);
    emit combo.activated(code);
    EXPECT_EQ(fld->DataField(), "P_CODE");
    EXPECT_EQ(fld->Text(), "");
}

TEST_P(FieldControlTest, TheDomainValueControlNeedsAKnownDomainWithALookupColumn)
{
    TDomainAssistKW dom(&window);
    TestMetaSource meta;
    dom.SetMetaSource(&meta);
    EXPECT_EQ(MessageOf([&] { dom.SetDomainName(QStringLiteral("D_NOPE")); }), "DomainName D_NOPE does not exitst!");
    EXPECT_EQ(dom.DomainName(), "");
    EXPECT_EQ(MessageOf([&] { dom.SetDomainName(QStringLiteral("D_KIND")); }),
              "No LookupAttributeLink for Domain D_KIND available. Check Domain-Definitions.");
    EXPECT_TRUE(dom.IsNull());
}

INSTANTIATE_TEST_SUITE_P(Drivers, FieldControlTest, ::testing::Values(Driver::SQLite));
