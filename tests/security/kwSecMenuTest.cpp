/*
 * Tests how area rights reach the user interface: menu items switch on, off or out of sight, and a
 * form controller lets a form load or refuses it. The fixture stores one user whose rights come
 * through a group, then BuildMenu ties menu actions to areas of the shared Bank. A test picks who
 * is logged in and compares the resulting states or messages. The last tests cover the
 * process-wide controller factory, which they install and then replace with an empty one.
 */
#include "SecFixture.h"

#include "kwSecMenu.h"

#include "kwFormStandardBase.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

namespace {

using talvex::test::MessageOf;
using talvex::test::SecFixture;

class SecMenu : public SecFixture
{
protected:
    void SetUp() override
    {
        SecFixture::SetUp();
        Open();
        AddArea("SALES");
        AddArea("STOCK");
        AddArea("ADMIN");
        AddUser("MAYER", SecPasswordHash("x"));
        AddMember("MAYER", "CLERKS", true);
        // The first two positions stand for Info and Edit: "YY" is read back as exactly these two
        // rights in FormControllerGuardsItsForm. STOCK gets no entry for CLERKS, so MAYER has no
        // right there, and the tests use it as the refused area.
        AddRight("CLERKS", "SALES", "YYNNNNNN");
        AddRight("CLERKS", "ADMIN", "NYNNNNNN");
    }
    // File (no area) > Orders (SALES); Stock (STOCK) > Levels (SALES), Moves (STOCK); Admin (ADMIN, hidden
    // without right); Disabled (SALES, turned off by the application).
    void BuildMenu()
    {
        auto* file = Menu.addMenu("File");
        Orders = file->addAction("Orders");
        auto* stock = Menu.addMenu("Stock");
        StockHeader = stock->menuAction();
        Levels = stock->addAction("Levels");
        Moves = stock->addAction("Moves");
        Admin = Menu.addAction("Admin");
        Disabled = Menu.addAction("Disabled");
        Disabled->setEnabled(false);
        FileHeader = file->menuAction();
        // The security items must exist before set() can look them up by action, so this runs
        // after the whole menu is built.
        Menu.RebuildSecurityItems();
        auto set = [&](QAction* a, const char* area, bool visible = true) {
            TSecurityItemKW* item = Menu.GetSecItemByMenuItem(a);
            // ASSERT_NE leaves only this lambda, not BuildMenu, so after a failed lookup the
            // remaining set() calls still run.
            ASSERT_NE(item, nullptr);
            item->FSecurityArea = area;
            item->Schemabank = Bank.get();
            item->MenuVisible = visible;
        };
        set(Orders, "SALES");
        set(StockHeader, "STOCK");
        set(Levels, "SALES");
        set(Moves, "STOCK");
        set(Admin, "ADMIN", false);
        set(Disabled, "SALES");
        // Comes last because it applies the rights, using the areas and Bank just assigned. The
        // tests check states right after BuildMenu, so a login meant to count must happen before
        // it.
        Menu.Loaded();
    }

    TSecurityMenuKW Menu;
    // Null until BuildMenu fills them. The fixture only points at these actions and never deletes
    // them.
    QAction *FileHeader = nullptr, *Orders = nullptr, *StockHeader = nullptr, *Levels = nullptr, *Moves = nullptr,
            *Admin = nullptr, *Disabled = nullptr;
};

TEST_F(SecMenu, ItemsFollowTheRightsOfTheirAreas)
{
    LogInAs("MAYER");
    BuildMenu();
    struct Case
    {
        QAction* item;
        bool enabled, visible;
    };
    for (const Case& c : std::vector<Case>{
             {FileHeader, true, true},  // no area
             {Orders, true, true},
             {StockHeader, true, true}, // no right, but a child has one
             {Levels, true, true},
             {Moves, false, true},      // stays visible, disabled
             {Admin, false, false},     // Edit without Info; hidden
             {Disabled, false, true},   // the application turned it off
         }) {
        EXPECT_EQ(c.item->isEnabled(), c.enabled) << c.item->text().toStdString();
        EXPECT_EQ(c.item->isVisible(), c.visible) << c.item->text().toStdString();
    }
}

TEST_F(SecMenu, WithoutAUserEveryGuardedItemIsOff)
{
    BuildMenu();
    EXPECT_TRUE(FileHeader->isEnabled());
    // StockHeader goes off here because neither it nor a child has a right. FileHeader has no area
    // and stays on, although its only child Orders is off.
    for (QAction* a : {Orders, StockHeader, Levels, Moves, Admin})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_FALSE(Admin->isVisible());
    EXPECT_TRUE(Moves->isVisible());
    // INTERNAL sees everything the application left on.
    LogInAs("INTERNAL");
    // BuildMenu worked out the states before this login, so they must be applied again for the new
    // user.
    Menu.ApplySecurityRights();
    for (QAction* a : {Orders, StockHeader, Levels, Moves, Admin})
        EXPECT_TRUE(a->isEnabled() && a->isVisible()) << a->text().toStdString();
    EXPECT_FALSE(Disabled->isEnabled());
}

TEST_F(SecMenu, RebuildKeepsTheSettingsOfItemsStillThere)
{
    LogInAs("MAYER");
    BuildMenu();
    Menu.addAction("New");
    Menu.RebuildSecurityItems();
    EXPECT_EQ(Menu.GetSecItemByMenuItem(Moves)->SecurityArea(), "STOCK");
    EXPECT_EQ(Menu.GetSecItemByMenuItem(Menu.actions().last())->SecurityArea(), "");
    // Submenu headers count too: File, Orders, Stock, Levels, Moves, Admin and Disabled make
    // seven, and New is the eighth.
    EXPECT_EQ(Menu.SecurityItems().size(), 8u);
}

TEST_F(SecMenu, FormControllerGuardsItsForm)
{
    QWidget form;
    auto* ctrl = new TSecurityFormControllerKW(&form);
    ASSERT_TRUE(ctrl->SetSchemabank(Bank.get()));
    ctrl->SetSecArea(SecAreaTypeClassOf<talvex::test::StockArea>());
    EXPECT_EQ(ctrl->SecurityArea(), "STOCK");
    EXPECT_EQ(ctrl->SecArea(), SecAreaTypeClassOf<talvex::test::StockArea>());
    LogInAs("MAYER");
    // MessageOf returns the text of the error raised by the call. MAYER has no right on STOCK, so
    // loading is refused; an empty string below means that Loaded() went through.
    EXPECT_EQ(MessageOf([&] { ctrl->Loaded(); }), "You have not enough rights to show this form.");
    // The blanks around the name must not matter: the rights found are those of SALES.
    ctrl->SetSecurityArea(" SALES ");
    EXPECT_EQ(ctrl->Rights(), (TSecRightSetKW{TSecRightKW::secRightInfo, TSecRightKW::secRightEdit}));
    EXPECT_EQ(MessageOf([&] { ctrl->Loaded(); }), QString());
    LogInAs("INTERNAL");
    ctrl->SetSecurityArea("STOCK");
    EXPECT_EQ(MessageOf([&] { ctrl->Loaded(); }), QString());
    bool called = false;
    ctrl->OnBeforeFormShow = [&](TSecurityFormControllerKW*) { called = true; };
    // With nobody logged in, Loaded() raises no error even though the rights are empty, and
    // OnBeforeFormShow still gets called.
    Bank->SetUserLoggedIn(false);
    EXPECT_EQ(MessageOf([&] { ctrl->Loaded(); }), QString());
    EXPECT_TRUE(called);
    EXPECT_TRUE(ctrl->Rights().IsEmpty());
}

TEST_F(SecMenu, TheFactoryMakesControllersOnlyForMetaBasesWithSecurity)
{
    SecInstallFormControllerFactory();
    TSchemabankKW plain;
    // The setter hands back the factory installed before, so this one call both fetches it for the
    // checks and leaves an empty one for later tests.
    TSecurityFormControllerFactoryKW f = SetSecurityFormControllerFactoryKW({});
    ASSERT_TRUE(f.Create);
    EXPECT_EQ(f.Create(&plain), nullptr);
    EXPECT_NE(f.Create(Bank.get()), nullptr);
    EXPECT_EQ(f.AreaText(Bank.get(), SecAreaTypeClassOf<talvex::test::SalesArea>()), "SALES");
    EXPECT_EQ(f.AreaText(&plain, SecAreaTypeClassOf<talvex::test::SalesArea>()), "");
}

// This program's own meta base is a plain one: its forms have no controller and every right check
// passes, without any login.
TEST(SecNoSecurity, APlainMetaBaseRunsWithAllRightsAndNoLogin)
{
    // The factory is installed on purpose: the form must get no controller because of its plain
    // meta base, not because no factory is present.
    SecInstallFormControllerFactory();
    TFormStandardBaseKW form;
    EXPECT_EQ(form.SecFormController(), nullptr);
    EXPECT_EQ(MessageOf([&] {
                  form.CheckFormInfoRight();
                  form.CheckFormEditRight();
                  form.CheckFormDeleteRight();
                  form.CheckFormPrintRight();
                  form.CheckFormSVRight();
              }),
              QString());
    SetSecurityFormControllerFactoryKW({});
}

} // namespace
