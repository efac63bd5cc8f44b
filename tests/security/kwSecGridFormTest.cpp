// The standard grid form on a meta base with security: the navigator deletes a row only for a user who
// holds the Delete right in the form's area, and each logged-in user keeps grid layouts of their own in
// the user-settings table.
#include "../foundation/ApplFixture.h"
#include "SecFixture.h"

#include "kwSecGridSettings.h"
#include "kwSecMenu.h"

#include "kwfFormStandardGrid.h"

#include <QToolButton>

namespace {

using talvex::test::SalesArea;
using talvex::test::ScriptedMessageBoxes;
using talvex::test::SecFixture;
using talvex::test::SecTestModel;

// Sets up one table and two users whose rights in SALES differ in a single letter, so a test can
// put a different outcome down to that right alone. SecGridLayouts builds on the same setup.
class SecGridForm : public SecFixture
{
protected:
    // The security model and the application's table ORDERS (ORDER_ID key, ORDER_TEXT).
    std::unique_ptr<TModelsmithKW> Model() const override
    {
        // The callback adds ORDERS to the model that SecTestModel supplies. The CREATE TABLE in
        // SetUp has to match it by hand: names, integer key and a text length of 30 appear in both
        // places.
        return SecTestModel([](TModelsmithKW& AModel) {
            TDomainGenKW* id = AModel.AddDomainGen(QStringLiteral("D_ORDER_ID"));
            id->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Integer32);
            TDomainGenKW* text = AModel.AddDomainGen(QStringLiteral("D_ORDER_TEXT"));
            text->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Varchar);
            text->SetLen(30);
            TEntityGenKW* orders = AModel.AddEntityGen(QStringLiteral("ORDERS"));
            TAttributeLinkGenKW* key = AModel.AddColumn(orders, QStringLiteral("ORDER_ID"), id);
            // The key is declared twice, as a flag on the attribute here and as the PK index
            // below; keep the two on the same column.
            static_cast<TAttributeGenKW*>(key->AttributePhys())->SetPKey(true);
            AModel.AddColumn(orders, QStringLiteral("ORDER_TEXT"), text);
            AModel.AddIndexGen(orders, QStringLiteral("PK_ORDERS"), TIndexKW_Type::IndexKW_Type_PK, {key});
        });
    }
    void SetUp() override
    {
        SecFixture::SetUp();
        talvex::test::Appl(); // the forms take their colours and keys from the application component
        Open();
        // Passing an empty factory hands back the one in place, which is kept so that TearDown can
        // restore it after the security factory has been installed.
        PreviousFactory = SetSecurityFormControllerFactoryKW({});
        SecInstallFormControllerFactory();
        Exec("CREATE TABLE ORDERS (ORDER_ID INTEGER NOT NULL PRIMARY KEY, ORDER_TEXT VARCHAR(30))");
        // Two rows are enough for the delete test because exactly two of its cases remove one.
        // Another deleting case would need another row.
        Exec("INSERT INTO ORDERS (ORDER_ID, ORDER_TEXT) VALUES (1, 'first'), (2, 'second')");
        AddArea("SALES");
        AddUser("MAYER", SecPasswordHash("x"));
        AddMember("MAYER", "CLERKS", true);
        // MAYER gets this through CLERKS and BOSS gets YYYNNNNN through HEADS. Only the third
        // letter differs, and it decides whether the navigator's delete goes through.
        AddRight("CLERKS", "SALES", "YYNNNNNN");
        AddUser("BOSS", SecPasswordHash("x"));
        AddMember("BOSS", "HEADS", true);
        AddRight("HEADS", "SALES", "YYYNNNNN");
    }
    void TearDown() override
    {
        // The factory is process-wide state, so it is put back here; otherwise the security
        // factory would stay in force for tests that run later in this executable.
        SetSecurityFormControllerFactoryKW(std::move(PreviousFactory));
        SecFixture::TearDown();
    }
    int Orders() { return Scalar("SELECT COUNT(*) FROM ORDERS").toInt(); }

    TSecurityFormControllerFactoryKW PreviousFactory;
};

// Each case opens a fresh form as the given user, presses the navigator's delete button and
// compares both the message boxes shown and the rows left in the table.
TEST_F(SecGridForm, TheNavigatorDeletesARowOnlyWithTheDeleteRightOfTheFormsArea)
{
    struct Case
    {
        const char* User;
        const TSecAreaTypeClassKW* Area;
        bool Deletes;
    };
    // The cases share one table, so their order shows in the counts: MAYER's two leave 2 rows,
    // BOSS takes it from 2 to 1 and INTERNAL from 1 to 0. That is why the count is read again in
    // each round.
    for (const Case& c : {Case{"MAYER", SecAreaTypeClassOf<SalesArea>(), false},
                          Case{"MAYER", nullptr, false}, // a form without an area: the rights of no area
                          Case{"BOSS", SecAreaTypeClassOf<SalesArea>(), true},
                          Case{"INTERNAL", nullptr, true}}) {
        SCOPED_TRACE(std::string(c.User) + (c.Area ? " in SALES" : " without area"));
        LogInAs(c.User);
        const int before = Orders();
        TfrmStandardGridKW frm;
        frm.StandardInit(Bank.get(), c.Area, nullptr, false, false);
        frm.InitForm(Bank->Meta()->GetEntityByName(QStringLiteral("ORDERS")), Bank->MainConnection(), "ORDER_ID", 0);
        frm.SetFormCanEdit(true);
        ASSERT_TRUE(frm.FormCanEdit());
        // The button is enabled for MAYER too. The right is checked after the click, not by
        // greying out the button, so the refusal has to be looked for in the boxes.
        ASSERT_TRUE(frm.dbnavDaten->Button(TNavigateBtnKW::nbDelete)->isEnabled());
        // Two answers are scripted for both outcomes, though a permitted delete uses just the
        // first, for the question.
        ScriptedMessageBoxes boxes{mrOk, mrOk};
        frm.dbnavDaten->BtnClick(TNavigateBtnKW::nbDelete);
        if (c.Deletes) {
            EXPECT_EQ(boxes.Shown().size(), 1u) << "only the question";
            EXPECT_EQ(Orders(), before - 1);
        } else {
            // ASSERT rather than EXPECT, since the next line reads the second box and must not run
            // if there is none.
            ASSERT_EQ(boxes.Shown().size(), 2u) << "the question, then the refusal, and nothing more";
            EXPECT_EQ(boxes.Shown()[1].Text, QStringLiteral("You do not have delete priviledge here"));
            EXPECT_EQ(Orders(), before) << "the row stays";
            // The form's own dataset is checked as well as the table, so a row that vanished from
            // the grid alone would be noticed.
            EXPECT_EQ(frm.qryDaten.RecordCount(), before);
        }
    }
}

// A store for the grids of meta bases without security; it answers one user and remembers writes.
class OtherStore : public IGridSettingsStoreKW
{
public:
    QString CurrentUserID(TSchemabankKW*) override { return QStringLiteral("someone"); }
    // Answering false means no stored layout is ever found here.
    bool DBRead(TSchemabankKW*, const QString&, const QString&, TGridSettingsRowKW&) override { return false; }
    void DBWrite(TSchemabankKW*, const TGridSettingsRowKW& ARow) override { Written << ARow.SettingID; }
    void DBDelete(TSchemabankKW*, const QString&, const QString&) override {}
    QStringList Written;
};

// Installs the security store over an OtherStore, so tests can see which of the two serves a given
// meta base.
class SecGridLayouts : public SecGridForm
{
protected:
    void SetUp() override
    {
        SecGridForm::SetUp();
        auto other = std::make_unique<OtherStore>();
        // The raw pointer is taken before ownership moves to the installed store. It is for
        // looking at Written during a test and must not be used once TearDown has replaced the
        // store.
        Other = other.get();
        Previous = SetGridSettingsStoreKW(std::move(other));
        SecInstallGridSettingsStore();
        SecInstallGridSettingsStore(); // once is enough: the second call keeps the store in place
    }
    void TearDown() override
    {
        SetGridSettingsStoreKW(std::move(Previous));
        SecGridForm::TearDown();
    }
    // The orders form of the logged-in user, its text column as wide as the user left it.
    std::unique_ptr<TfrmStandardGridKW> OpenForm()
    {
        auto frm = std::make_unique<TfrmStandardGridKW>();
        frm->StandardInit(Bank.get(), SecAreaTypeClassOf<SalesArea>(), nullptr, false, false);
        frm->InitForm(Bank->Meta()->GetEntityByName(QStringLiteral("ORDERS")), Bank->MainConnection(), "ORDER_ID", 0);
        return frm;
    }
    // Gives -1 when the grid has no ORDER_TEXT column, which no expected width equals.
    static int TextColumnWidth(TfrmStandardGridKW& AForm)
    {
        TDBGridKW* grid = AForm.grdData;
        for (int i = 0; i < grid->Columns().Count(); ++i)
            if (grid->Columns().Items(i).FieldName() == QLatin1String("ORDER_TEXT"))
                return grid->Columns().Items(i).Width;
        return -1;
    }
    // Resizes through the header, the way a user dragging the column edge would, instead of
    // setting the column's Width.
    static void WidenTextColumn(TfrmStandardGridKW& AForm, int AWidth)
    {
        TDBGridKW* grid = AForm.grdData;
        for (int l = 0; l < grid->Model().columnCount(); ++l)
            if (grid->Model().FieldOfColumn(l)->FieldName() == QLatin1String("ORDER_TEXT"))
                grid->horizontalHeader()->resizeSection(l, AWidth);
    }
    // Column names cannot be bound as parameters, so AColumns is pasted into the SQL and must be a
    // literal of the test. The setting ID runs together form, grid and table names:
    // frmStandardGrid, grdData, ORDERS.
    QVariant StoredRow(const char* AColumns, const QString& AUser)
    {
        return Scalar(QStringLiteral("SELECT %1 FROM PRODUSERSETTINGS WHERE PRODUSERID = :U AND SETTINGID = :S")
                          .arg(QLatin1String(AColumns)),
                      {AUser, QStringLiteral("frmStandardGridgrdDataORDERS")});
    }

    OtherStore* Other = nullptr;
    std::unique_ptr<IGridSettingsStoreKW> Previous;
};

TEST_F(SecGridLayouts, EachLoggedInUserKeepsTheirOwnLayoutInTheUserSettingsTable)
{
    LogInAs("MAYER");
    {
        // The form lives only within this block, so the one opened further down has to get its
        // width of 217 from the table.
        auto frm = OpenForm();
        EXPECT_FALSE(frm->csGridDataSaver->HasGridSettings());
        WidenTextColumn(*frm, 217);
        frm->csGridDataSaver->SaveGridSettings();
        EXPECT_TRUE(frm->csGridDataSaver->HasGridSettings());
    }
    EXPECT_EQ(StoredRow("SETTINGTYPE", "MAYER").toString().trimmed(), "G") << "a layout of grid columns";
    EXPECT_EQ(StoredRow("SETTINGVERSION", "MAYER").toInt(), 1);
    EXPECT_FALSE(StoredRow("SETTING", "MAYER").toByteArray().isEmpty());
    EXPECT_TRUE(Other->Written.isEmpty()) << "a security meta base keeps its layouts in its own table";
    {
        auto frm = OpenForm();
        EXPECT_EQ(frm->csGridDataSaver->Status(), TCompSaverStatusKW::cssLoaded);
        EXPECT_EQ(TextColumnWidth(*frm), 217);
    }

    LogInAs("BOSS");
    {
        auto frm = OpenForm();
        EXPECT_EQ(frm->csGridDataSaver->Status(), TCompSaverStatusKW::cssDefault) << "MAYER's layout is his";
        EXPECT_FALSE(frm->csGridDataSaver->HasGridSettings());
        // Guards the check above it: 217 must not happen to be the default width, or MAYER's
        // reload would prove nothing.
        EXPECT_NE(TextColumnWidth(*frm), 217);
    }

    LogInAs("INTERNAL");
    {
        auto frm = OpenForm();
        frm->csGridDataSaver->SaveGridSettings();
        EXPECT_EQ(Scalar("SELECT COUNT(*) FROM PRODUSERSETTINGS WHERE PRODUSERID = 'INTERNAL'").toInt(), 0)
            << "the built-in user keeps no layout";
    }
    Bank->SetUserLoggedIn(false);
    EXPECT_EQ(GridSettingsStoreKW()->CurrentUserID(Bank.get()), "") << "nobody logged in, nothing kept";

    LogInAs("MAYER");
    {
        auto frm = OpenForm();
        frm->csGridDataSaver->ResetGridSettings();
        // COUNT(*) yields a row even when nothing matches, so 0 here means the reset deleted
        // MAYER's stored layout.
        EXPECT_EQ(StoredRow("COUNT(*)", "MAYER").toInt(), 0);
    }
    // A bank without the security model, for which the call is passed on to OtherStore and its
    // fixed answer.
    TSchemabankKW plain;
    EXPECT_EQ(GridSettingsStoreKW()->CurrentUserID(&plain), "someone") << "other meta bases keep their store";
}

} // namespace
