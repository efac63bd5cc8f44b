// The repository wizard: its page checks, the preparation of the source pages by ERP type, the SQLite file
// name, the grant script, Ok that refuses a nameless definition, and New (a definition filled in the wizard)
// → Create Database → Open through the repository manager.
#include "BrowserFixture.h"
#include "ScriptedDialogs.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "repository/fRepositorySelect.h"
#include "repository/fRepositoryWizard.h"
#include "stdcontrols/kwStdCtrFrames.h"

#include <QComboBox>
#include <QRadioButton>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QCoreApplication>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTest>

#include <functional>

using namespace talvex::test;

// The wizard works on the setting given to Init and writes to it on Ok, so a test keeps the
// setting alive as long as the wizard and reads the outcome from it. Declaring the setting first
// ensures this, as locals are destroyed in reverse order. The helpers move through the pages by
// real button clicks, so the page checks run as they do for a user.
class RepositoryWizard : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // The SAP extractor offers three source types and a grant list; other ERP types have no extractor.
        TfrmRepositoryWizard::Hooks.ExtractorInfo = [](TERPType t) -> std::optional<TRepositoryWizardExtractorInfoKW> {
            // An empty result means that no extractor is known for the type. The wizard then has
            // to use its own default list of source databases and hide the grant script.
            if (t != TERPType::ERPTypeSAP)
                return std::nullopt;
            TRepositoryWizardExtractorInfoKW info;
            // The types are deliberately not in the order of the enum, so a test can tell whether
            // the wizard sorts them or just takes them over.
            info.SourceServerTypes = {TSQLServerTypeKW::SQLServerDB2, TSQLServerTypeKW::SQLServerOracle,
                                      TSQLServerTypeKW::SQLServerMSSQL};
            // An entry that starts with "--" is a comment for the grant script and not a table
            // name.
            info.SourceGrantTables = QStringList{"-- dictionary", "DD02L", "DD03L"};
            return info;
        };
    }
    void TearDown() override
    {
        // Some tests here also set hooks of the repository manager. Both sets are static, so both
        // are cleared, and no lambda of one test is left for the next.
        TfrmRepositoryWizard::Hooks = {};
        TfrmRepositorySelect::Hooks = {};
        BrowserFixture::TearDown();
    }
    // Init follows the construction because it ties the wizard to the setting and picks the start
    // page for the mode: page 4 when just the source is modified.
    std::unique_ptr<TfrmRepositoryWizard> NewWizard(TTalvexRepoSetting& s,
                                                    TRepositoryWizardMode m = TRepositoryWizardMode::repoWiz_New)
    {
        auto w = std::make_unique<TfrmRepositoryWizard>();
        w->Init(s, m);
        return w;
    }
    // Presses Next until APage, answering every box with Enter.
    static void NextTo(TfrmRepositoryWizard& w, int APage)
    {
        // The loop ends at the wanted page or where Next is disabled. A page that refuses Next
        // would keep it running for ever, so a click that does not change the page fails the test
        // and leaves the helper.
        while (w.PageIndex() < APage && w.btnNext->isEnabled()) {
            const int before = w.PageIndex();
            w.btnNext->click();
            ASSERT_NE(w.PageIndex(), before) << "Next refused on page " << before;
        }
    }
    static void ChooseRadio(TRadioGroupKW* g, const QString& AText)
    {
        // Choosing by caption keeps the tests independent of positions, which change with the
        // types an extractor offers. indexOf gives -1 for an unknown caption, and this is reported
        // with the text that was looked for.
        const int i = g->Items().indexOf(AText);
        ASSERT_GE(i, 0) << AText.toStdString();
        g->SetItemIndex(i);
    }
};

TEST_F(RepositoryWizard, PageChecksRefuseNextWithTheirMessageAndKeepThePage)
{
    // The sizes lie on both sides of the limit: 19 is refused and 20 passes. Empty fields pass as
    // well, so both values are optional. The messages for "lots" and "abc" repeat the rejected
    // text to the user.
    const struct
    {
        const char* DBType;
        const char* Cache;
        const char* Timeout;
        const char* Message; // empty: Next passes
    } cases[] = {
        {"SQLite", "19", "", "Cache Size has to be larger than 20 MB"},
        {"SQLite", "20", "", ""},
        {"SQLite", "", "", ""},
        {"SQLite", "lots", "", "Cache Size is not valid!\r\nDetails: 'lots' is not a valid integer value"},
        {"MS SQL", "", "abc", "Connection Timeout is not valid!\r\nDetails: 'abc' is not a valid integer value"},
        {"MS SQL", "", "30", ""},
        {"Oracle", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.DBType) + " " + c.Cache + " " + c.Timeout);
        TTalvexRepoSetting s;
        auto w = NewWizard(s);
        // One answer is enough for the missing name. A second is added below just for the cases
        // that expect a message.
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        w->btnNext->click();
        ASSERT_EQ(w->PageIndex(), 1);
        // Page 1: the name is required.
        w->btnNext->click();
        EXPECT_EQ(w->PageIndex(), 1);
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "Please define a name for the Repository.");
        w->edRepoName->setText("Finance");
        w->btnNext->click();
        ASSERT_EQ(w->PageIndex(), 2);

        // The short name in the table is turned into the type and back into its display name, so
        // the caption looked for is exactly the one the wizard shows.
        ChooseRadio(w->rgRepoDBType, S_SQLServerTypeName(S_SQLServerTypeFromName(c.DBType)));
        const bool sqlite = QString(c.DBType) == "SQLite";
        EXPECT_EQ(w->pcRepoDB->currentIndex(), sqlite ? 1 : 0);
        // isHidden is used because this window is never shown. isVisible would be false for every
        // child and prove nothing.
        EXPECT_EQ(!w->pnlRepoDBCmdTimeout->isHidden(), QString(c.DBType) == "MS SQL");
        w->edRepoDBSQLiteCacheSize->setText(c.Cache);
        w->edRepoDBCmdTimeout->setText(c.Timeout);
        if (*c.Message)
            boxes.Answer(ScriptedMessageBoxes::Enter);
        w->btnNext->click();
        if (*c.Message) {
            EXPECT_EQ(w->PageIndex(), 2);
            // The first box was the one about the missing name, so the message of the page check
            // is the second one, at index 1.
            ASSERT_EQ(boxes.Shown().size(), 2u);
            EXPECT_EQ(boxes.Shown()[1].Text, c.Message);
        } else {
            EXPECT_EQ(w->PageIndex(), 3);
            EXPECT_EQ(boxes.Shown().size(), 1u);
        }
    }
}

// The source pages are prepared anew each time Next leaves the ERP page. The test therefore goes
// forward with one type, back, and forward again with another, and looks for anything left over
// from the first.
TEST_F(RepositoryWizard, SourcePagesFollowTheERPTypeAndItsExtractor)
{
    TTalvexRepoSetting s;
    s.Name = "ERP";
    // This is the type that has to stay chosen when the list is built. Among the sorted entries
    // Oracle, MS SQL and DB2 it is index 1.
    s.SourceServerType = TSQLServerTypeKW::SQLServerMSSQL;
    auto w = NewWizard(s);
    NextTo(*w, 3);

    // SAP: its extractor's types in ordinal order, the setting's type chosen, connection type offered.
    ChooseRadio(w->rgERPType, ERPTypeAsDispStringLong(TERPType::ERPTypeSAP));
    w->btnNext->click();
    EXPECT_EQ(w->rgSourceDBType->Items(), (QStringList{S_SQLServerTypeName(TSQLServerTypeKW::SQLServerOracle),
                                                       S_SQLServerTypeName(TSQLServerTypeKW::SQLServerMSSQL),
                                                       S_SQLServerTypeName(TSQLServerTypeKW::SQLServerDB2)}));
    EXPECT_EQ(w->rgSourceDBType->ItemIndex(), 1);
    EXPECT_FALSE(w->pnlSourceConnectionType->isHidden());
    EXPECT_FALSE(w->btnGrantSQL->isHidden());
    EXPECT_TRUE(w->lblHeaderText->text().contains("Database for " + ERPTypeAsDispStringLong(TERPType::ERPTypeSAP)));
    // The RFC connection is chosen on purpose before the ERP type changes. A type without that
    // choice must go back to the direct connection, index 0, although the control that would show
    // it is hidden.
    ChooseRadio(w->rgSourceConnectionType, "SAP RFC Connect");

    // JD Edwards (no extractor here): the default types, direct connection, no grant, the XML folder.
    w->btnBack->click();
    ChooseRadio(w->rgERPType, ERPTypeAsDispStringLong(TERPType::ERPTypeJDED));
    w->btnNext->click();
    EXPECT_TRUE(w->pnlSourceConnectionType->isHidden());
    EXPECT_EQ(w->rgSourceConnectionType->ItemIndex(), 0);
    EXPECT_TRUE(w->btnGrantSQL->isHidden());
    // Three is the number of default types for an ERP type without an extractor. They are not left
    // over from the SAP list, which is replaced when the page is prepared.
    EXPECT_EQ(w->rgSourceDBType->Items().size(), 3);
    w->btnNext->click();
    ASSERT_EQ(w->PageIndex(), 5);
    // Page 5 has two faces: index 0 holds the database connection and index 1 the RFC connection.
    EXPECT_EQ(w->pcSource->currentIndex(), 0);
    EXPECT_FALSE(w->gbJDEXMLPath->isHidden());
    EXPECT_TRUE(w->gbSiebelRepository->isHidden());
    // Page 5 is the last page, so just Back, Ok and Cancel lead on from here.
    EXPECT_FALSE(w->btnNext->isEnabled());

    // Page 5: the source time-out must be a number.
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    w->edSourceCmdTimeout->setText("x");
    // Ok runs the check of the page as Next does elsewhere. The result stays 0, so the window was
    // not accepted with a bad number.
    w->accept();
    EXPECT_EQ(w->result(), 0);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].Text.startsWith("Connection Timeout is not valid!"));
}

TEST_F(RepositoryWizard, KeepsItsSizeFromPageToPageAndShowsOnlyTheRowsThatApply)
{
    TTalvexRepoSetting s;
    auto w = NewWizard(s);
    EXPECT_EQ(w->rgRepoDBType->ItemIndex(),
              w->rgRepoDBType->Items().indexOf(S_SQLServerTypeName(TSQLServerTypeKW::SQLServerSQLite)))
        << "a new repository starts on the database that needs no server";
    // The size is set once before the window is shown and must then hold for every page. The
    // window has to be visible here, since hidden widgets get no real layout.
    w->resize(S_OpeningSize(*w, QSize(1270, 760)));
    w->show();
    QCoreApplication::processEvents();
    const QSize opened = w->size();
    // Finds the label that the form layout puts beside a field. It gives null when the parent has
    // no form layout, which is why the test asserts one caption before it uses the others.
    const auto caption = [](QWidget* AField) {
        auto* form = qobject_cast<QFormLayout*>(AField->parentWidget()->layout());
        return form ? form->labelForField(AField) : nullptr;
    };
    // Runs one action, lets Qt handle the layout requests it has posted, and then compares the
    // size. Without processEvents a window that grows a moment later would pass.
    const auto step = [&](const std::function<void()>& AAction, const char* AWhat) {
        AAction();
        QCoreApplication::processEvents();
        EXPECT_EQ(w->size(), opened) << AWhat;
    };
    w->edRepoName->setText("Sales");
    step([&] { NextTo(*w, 2); }, "the database page");
    ASSERT_TRUE(caption(w->pnlRepoDBCmdTimeout));
    step([&] { ChooseRadio(w->rgRepoDBType, S_SQLServerTypeName(TSQLServerTypeKW::SQLServerOracle)); }, "Oracle");
    // The caption is a widget of its own, so hiding the field alone would leave a label with
    // nothing beside it.
    EXPECT_FALSE(caption(w->pnlRepoDBCmdTimeout)->isVisible()) << "no caption beside an empty place";
    step([&] { ChooseRadio(w->rgRepoDBType, S_SQLServerTypeName(TSQLServerTypeKW::SQLServerMSSQL)); }, "MS SQL");
    EXPECT_TRUE(caption(w->pnlRepoDBCmdTimeout)->isVisible());
    EXPECT_TRUE(w->pnlRepoDBCmdTimeout->isVisible());
    step([&] { NextTo(*w, 3); }, "the ERP page");
    ChooseRadio(w->rgERPType, ERPTypeAsDispStringLong(TERPType::ERPTypeSAP));
    step([&] { NextTo(*w, 4); }, "the SAP source page");
    ChooseRadio(w->rgSourceConnectionType, "SAP RFC Connect");
    step([&] { NextTo(*w, 5); }, "the RFC page");
    step([&] { w->btnBack->click(); }, "back to the source page");
    ChooseRadio(w->rgSourceConnectionType, "Direct DB Connect");
    ChooseRadio(w->rgSourceDBType, S_SQLServerTypeName(TSQLServerTypeKW::SQLServerOracle));
    step([&] { NextTo(*w, 5); }, "the SAP database page");
    EXPECT_FALSE(caption(w->pnlSourceCmdTimeout)->isVisible());
    // Two clicks lead from page 5 over page 4 to page 3, where the ERP type can be changed.
    step([&] { w->btnBack->click(); w->btnBack->click(); }, "back to the ERP page");
    ChooseRadio(w->rgERPType, ERPTypeAsDispStringLong(TERPType::ERPTypeJDED));
    step([&] { NextTo(*w, 4); }, "the JD Edwards source page");
    ChooseRadio(w->rgSourceDBType, S_SQLServerTypeName(TSQLServerTypeKW::SQLServerMSSQL));
    // This page has the most to show, with the time-out row and the XML folder at the same time,
    // so it is the one most likely to push the window larger.
    step([&] { NextTo(*w, 5); }, "the JD Edwards database page with its XML folder");
    EXPECT_TRUE(caption(w->pnlSourceCmdTimeout)->isVisible());
    EXPECT_TRUE(w->gbJDEXMLPath->isVisible());
}

// Both an empty name and "?" count as unset and get the default of the ERP type. A name the user
// has given is kept as it is.
TEST_F(RepositoryWizard, RFCFunctionNameGetsTheDefaultOnlyWhenUnset)
{
    for (const char* given : {"?", "", "Z_OWN_FUNCTION"}) {
        SCOPED_TRACE(given);
        TTalvexRepoSetting s;
        s.Name = "SAP";
        s.ERPType = TERPType::ERPTypeSAP;
        // The RFC setting alone decides which face page 5 shows, so the test needs no choice on
        // the source page.
        s.SourceSAPViaRFC = true;
        s.SourceSAPRFCFuncName = given;
        auto w = NewWizard(s);
        NextTo(*w, 5);
        EXPECT_EQ(w->pcSource->currentIndex(), 1);
        EXPECT_EQ(w->edSAPRFCFuncName->text(),
                  QString(given) == "Z_OWN_FUNCTION"
                      ? QString(given)
                      : TTalvexRepoSetting::SourceSAPRFCFuncNameDefaultByERPType(TERPType::ERPTypeSAP));
    }
}

// Back is disabled on the page where the wizard starts, not just on page 0. It works from page 5,
// but page 4 is as far as it goes in this mode.
TEST_F(RepositoryWizard, ModifySourceStartsOnTheSourceDatabasePage)
{
    TTalvexRepoSetting s;
    s.Name = "Sales";
    s.ERPType = TERPType::ERPTypeSAP;
    auto w = NewWizard(s, TRepositoryWizardMode::repoWiz_ModifySource);
    EXPECT_EQ(w->PageIndex(), 4);
    EXPECT_FALSE(w->btnBack->isEnabled());
    EXPECT_EQ(w->lblHeader->text(), "Modify Repository");
    w->btnNext->click();
    EXPECT_TRUE(w->btnBack->isEnabled());
    w->btnBack->click();
    EXPECT_EQ(w->PageIndex(), 4);
    EXPECT_FALSE(w->btnBack->isEnabled());
}

// A name typed letter by letter stays as typed; the ".sdb" rule applies once it is complete, at each place a
// complete name is used, and a name the program set (the Demo's ".sqlite" file) stays.
TEST_F(RepositoryWizard, SQLiteFileNameKeepsWhatIsTypedAndEndsInSdbOnceComplete)
{
    // The moments at which a typed name counts as complete: leaving the field, Next, creating the
    // database, testing the connection, Ok, and opening the file dialog.
    enum Done { Leave, Next, CreateDB, TestDB, Ok, Dialog };
    const QString d = dir.path() + "/";
    // "hr." becomes "hr.sdb" without a second dot. In "data.v2/Finance" the dot belongs to the
    // folder, so the ending is added to the file name and the folder stays as it is. The
    // upper-case ending "DB" is replaced like any other.
    const struct
    {
        QString Typed;
        Done When;
        QString Expected;
    } cases[] = {
        {"hr.sqlite", Leave, "hr.sdb"},
        {"hr.sdb", Leave, "hr.sdb"},
        {"hr.", Leave, "hr.sdb"},
        {d + "hr.sdb", Next, d + "hr.sdb"},
        {d + "hr.db", Next, d + "hr.sdb"},
        {d + "data.v2/Finance", Leave, d + "data.v2/Finance.sdb"},
        {d + "made.db", CreateDB, d + "made.sdb"},
        {d + "tested.db", TestDB, d + "tested.sdb"},
        {d + "taken.DB", Ok, d + "taken.sdb"},
        {d + "offered.db", Dialog, d + "offered.sdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString());
        TTalvexRepoSetting s;
        s.Name = "HR Sample";
        auto w = NewWizard(s);
        w->show();
        w->activateWindow();
        // Key events and changes of focus need an active window. Without this wait the field might
        // never get the focus, and leaving it would have no effect.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        NextTo(*w, 2);
        ASSERT_EQ(w->pcRepoDB->currentIndex(), 1);
        w->edRepoDBSQLiteDBFileName->setFocus();
        QTest::keyClicks(w->edRepoDBSQLiteDBFileName, c.Typed);
        EXPECT_EQ(w->edRepoDBSQLiteDBFileName->text(), c.Typed) << "typed letter by letter, the name stays";
        ScriptedMessageBoxes boxes;
        switch (c.When) {
        case Leave:
            // Moving the focus to another field is what ends the input here. No button is pressed,
            // so this is the one case in which leaving the field applies the rule.
            w->edRepoDBSQLiteCacheSize->setFocus();
            QCoreApplication::processEvents();
            break;
        case Next:
            w->btnNext->click();
            EXPECT_EQ(w->PageIndex(), 3);
            break;
        case CreateDB:
            boxes.Answer(ScriptedMessageBoxes::Enter);
            w->butRepoDBSQLiteCreateDB->click();
            EXPECT_TRUE(QFileInfo::exists(c.Expected)) << "the database is made under the shown name";
            break;
        case TestDB:
            boxes.Answer(ScriptedMessageBoxes::Enter);
            w->btnRepoDBSQLiteConnectTest->click();
            ASSERT_EQ(boxes.Shown().size(), 1u);
            // The file does not exist, so the test ends with a message. That message must name the
            // completed path, since this is the file the program looked for.
            EXPECT_TRUE(boxes.Shown()[0].Text.contains(c.Expected)) << boxes.Shown()[0].Text.toStdString();
            break;
        case Ok:
            // Ok finds no file under the name and asks whether to create it. No leads to one more
            // note, which Enter closes, and the wizard is still accepted.
            boxes.Answer(mrNo); // not created now
            boxes.Answer(ScriptedMessageBoxes::Enter);
            w->btnOk->click();
            EXPECT_EQ(w->result(), int(QDialog::Accepted));
            EXPECT_EQ(s.RepoSQLiteDBFileName, c.Expected);
            break;
        case Dialog: {
            // The dialog offers the ruled name, and the name chosen there follows the rule as well.
            ScriptedFileDialogs dialogs({d + "chosen.sqlite"});
            // The check runs while the dialog is open, when the field must already hold the
            // completed name. A check after the dialog would just see the name chosen in it.
            dialogs.WhileOpen([&](const TFileDialogRequestKW& r) {
                EXPECT_EQ(r.FileName, "offered.sdb");
                EXPECT_EQ(QDir(r.Directory), QDir(d));
                EXPECT_EQ(w->edRepoDBSQLiteDBFileName->text(), c.Expected) << "dialog and field agree";
            });
            w->btnRepoDBSQLiteDBFileName->click();
            ASSERT_EQ(dialogs.Shown().size(), 1u);
            EXPECT_EQ(w->edRepoDBSQLiteDBFileName->text(), d + "chosen.sdb");
            // This goes on with the next case and skips the check after the switch, because the
            // field now holds the name from the dialog and not c.Expected.
            continue;
        }
        }
        EXPECT_EQ(w->edRepoDBSQLiteDBFileName->text(), c.Expected);
    }

    // A stored name is the name of an existing database: Next, Test Connection and Ok keep it.
    const QString demo = d + "TalvexDemo.sqlite";
    {
        // An empty database is made first, so that the connection test below finds a file and Ok
        // has no reason to ask about creating one.
        TTalvexRepoSetting made;
        made.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        made.RepoSQLiteDBFileName = demo;
        QString err;
        ASSERT_TRUE(made.RepoDBConnectCheckSQLite(err, true)) << err.toStdString();
    }
    TTalvexRepoSetting s;
    s.Name = "Demo";
    s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.RepoSQLiteDBFileName = demo;
    // The two folders are set so that all three path fields hold text when the wizard opens. A
    // selection in an empty field would prove nothing.
    s.SourceJDEXMLDirectory = d;
    s.SourceSAPRFCExtractPath = d;
    auto w = NewWizard(s, TRepositoryWizardMode::repoWiz_ModifyAll);
    EXPECT_EQ(w->edRepoDBSQLiteDBFileName->text(), demo);
    // An offered path is selected, so that a path typed in its place replaces it instead of doubling it.
    for (QLineEdit* edit : {w->edRepoDBSQLiteDBFileName, w->edJDEXMLDirectory, w->edSAPRFCExtractPath})
        EXPECT_EQ(edit->selectedText(), edit->text()) << edit->objectName().toStdString();
    // Going on to page 3 and back runs the check of the database page, one of the places where a
    // typed name would be changed.
    NextTo(*w, 3);
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    w->btnBack->click();
    w->btnRepoDBSQLiteConnectTest->click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, "Connection successful");
    w->btnOk->click();
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
    // A stored name with another ending has to come through every step unchanged. Changing it
    // would point the definition at a file that does not exist.
    EXPECT_EQ(s.RepoSQLiteDBFileName, demo);
}

// Ok on a SQLite file that does not exist asks to create it: Yes creates database and repository, which the
// manager then finds complete; No keeps the definition, says the database must be created first, and the
// manager does not try to open it.
TEST_F(RepositoryWizard, OkOnAMissingSQLiteFileAsksToCreateDatabaseAndRepository)
{
    // Both hooks lead to the real wizard functions, so the manager and the wizard are tested
    // together. The wizard runs as a modal window and is operated by the handler below.
    TfrmRepositorySelect::Hooks.ShowRepositoryWizard = [](TTalvexRepoSetting& s, bool AEdit) {
        return AEdit ? ShowRepositoryWizardModifyAll(s) : ShowRepositoryWizardNew(s);
    };
    TfrmRepositorySelect::Hooks.ShowRepositoryDBManager = [](TDBRepositoryMgrKW&,
                                                             const QList<TDBRepositoryMgrActionKW>&) {
        // The structure is either made by the wizard or refused there, so a call of the manager
        // window after it would be a second question about the same thing.
        ADD_FAILURE() << "the wizard's answer decides; the manager asks nothing";
    };
    const QString question = "Do you want to create the database and the repository now?";
    for (const int answer : {mrYes, mrNo}) {
        SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
        const QString file = dir.filePath(answer == mrYes ? "HRYes.sdb" : "HRNo.sdb");
        ScriptedMessageBoxes boxes;
        // The handler is called with the modal window in place of a user and returns the dialog's
        // result. A window of another class is reported and rejected, so the test fails instead of
        // waiting.
        ScriptedModal modal([&](QDialog& dlg) {
            auto* w = dynamic_cast<TfrmRepositoryWizard*>(&dlg);
            if (!w) {
                ADD_FAILURE() << "unexpected window " << dlg.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            w->btnNext->click();
            w->edRepoName->setText("HR Sample");
            w->btnNext->click();
            w->edRepoDBSQLiteDBFileName->setText(file);
            // Both answers are queued before Ok is clicked, because the click returns after the
            // boxes have been answered. The first is for the question, the second for the message
            // that follows it.
            boxes.Answer(answer);
            boxes.Answer(ScriptedMessageBoxes::Enter);
            w->btnOk->click();
            return w->result();
        });
        std::unique_ptr<QDialog> created = TfrmRepositorySelect::Create();
        ASSERT_TRUE(created);
        auto* m = static_cast<TfrmRepositorySelect*>(created.get());
        // One trigger runs the whole chain: the manager calls the hook, the hook shows the wizard,
        // the handler fills it in, and the manager takes the definition into its list.
        m->actNew->trigger();
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_TRUE(boxes.Shown()[0].Text.contains(QFileInfo(file).absoluteFilePath()))
            << boxes.Shown()[0].Text.toStdString();
        EXPECT_TRUE(boxes.Shown()[0].Text.endsWith(question)) << boxes.Shown()[0].Text.toStdString();
        // The file may exist after Yes alone. After No, not even an empty database may be left
        // behind.
        EXPECT_EQ(QFileInfo::exists(file), answer == mrYes);
        if (answer == mrYes)
            EXPECT_EQ(boxes.Shown()[1].Text, "Database and " + TTalvexProgSetting::OemVersionExecuteName() +
                                                 " Repository successfully created");
        else
            EXPECT_TRUE(boxes.Shown()[1].Text.contains("must be created before the repository can be opened"))
                << boxes.Shown()[1].Text.toStdString();
        ASSERT_EQ(m->lvRepository->selectedItems().size(), 1) << "the definition is kept";
        EXPECT_EQ(m->lvRepository->selectedItems().first()->text(0), "HR Sample");
        // The definition is kept with its path in both cases, so after No the user can create the
        // database later without typing everything again.
        EXPECT_EQ(m->SelectedRepoSetting()->RepoSQLiteDBFileName, file);
        if (answer == mrYes) {
            // Opening may bring up notes whose number does not matter here, so a few answers are
            // kept ready. Answers that are not needed do no harm.
            for (int i = 0; i < 3; ++i)
                boxes.Answer(ScriptedMessageBoxes::Enter); // the language note, if any
            m->actOpen->trigger();
            EXPECT_EQ(m->result(), int(QDialog::Accepted));
            EXPECT_TRUE(dm->dbRepo().Connected());
        }
    }

    // A file that cannot be made keeps the window open with the definition unchanged.
    TTalvexRepoSetting s;
    s.Name = "HR Sample";
    auto w = NewWizard(s);
    // An ordinary file takes the place of the folder, so no database can be created below it,
    // whatever rights the user has.
    const QString blocked = dir.filePath("plain-file");
    {
        QFile f(blocked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    w->edRepoDBSQLiteDBFileName->setText(blocked + "/HR.sdb");
    ScriptedMessageBoxes boxes({mrYes, ScriptedMessageBoxes::Enter});
    w->btnOk->click();
    EXPECT_EQ(w->result(), 0);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_TRUE(boxes.Shown()[1].Text.startsWith("Database creation failed!")) << boxes.Shown()[1].Text.toStdString();
    // The setting is filled in after the database has been made. As that failed, its file name is
    // still empty.
    EXPECT_TRUE(s.RepoSQLiteDBFileName.isEmpty());
}

TEST_F(RepositoryWizard, GrantSQLGrantsEachTableAndKeepsComments)
{
    // The line builder is static and needs no window. Each table gets one statement with its owner
    // in front and a semicolon at the end, and the comment passes through at its place in the
    // list.
    EXPECT_EQ(TfrmRepositoryWizard::GrantSQLLines({"DD02L", "-- texts"}, "SAPR3", "READER"),
              (QStringList{"GRANT SELECT ON SAPR3.DD02L TO READER;", "-- texts"}));

    TTalvexRepoSetting s;
    s.Name = "SAP";
    s.ERPType = TERPType::ERPTypeSAP;
    s.SourceSAPViaRFC = false;
    auto w = NewWizard(s);
    NextTo(*w, 5);
    QStringList shown;
    // The hook is set after the wizard was created, which works because it is looked up when the
    // button is clicked.
    TfrmRepositoryWizard::Hooks.ShowGrantSQL = [&shown](const QStringList& l) { shown = l; };
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter, ScriptedMessageBoxes::Enter});
    // The user name is checked first, so this click brings the first message. With the name filled
    // in, the next click gets as far as the table owner.
    w->btnGrantSQL->click();
    w->edSourceUserName->setText("READER");
    w->btnGrantSQL->click();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].Text, "You have to specify a database User name");
    EXPECT_EQ(boxes.Shown()[1].Text, "You have to specify a Table Owner");
    // Neither refused click may show a script, since it would lack the user or the owner.
    EXPECT_TRUE(shown.isEmpty());
    w->edSourceTableOwner->setText("SAPR3");
    w->btnGrantSQL->click();
    // The tables are those that SetUp gave to the SAP extractor, so the way from the extractor to
    // the shown script is covered as a whole.
    EXPECT_EQ(shown, (QStringList{"-- dictionary", "GRANT SELECT ON SAPR3.DD02L TO READER;",
                                  "GRANT SELECT ON SAPR3.DD03L TO READER;"}));
}

TEST_F(RepositoryWizard, OkRefusesANamelessDefinitionAndOtherwiseCopiesEveryControl)
{
    TTalvexRepoSetting s;
    auto w = NewWizard(s);
    EXPECT_EQ(w->lblHeader->text(), "New Repository");
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    w->btnOk->click();
    EXPECT_EQ(w->result(), 0);
    // Ok was clicked on page 0. The wizard moves to the page with the missing name, so the user
    // sees the field that the message is about.
    EXPECT_EQ(w->PageIndex(), 1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, "Please define a name for the Repository.");

    // Everything else still holds the defaults, which come back unchanged.
    w->edRepoName->setText("  Plain  ");
    // Ok works from any page, so the pages never visited must give back their values just as well.
    // Blanks around the name are cut off.
    w->btnOk->click();
    EXPECT_EQ(w->result(), int(QDialog::Accepted));
    // A second, untouched setting supplies the values to compare with, so the test still holds
    // when a default changes.
    TTalvexRepoSetting defaults;
    EXPECT_EQ(s.Name, "Plain");
    EXPECT_EQ(s.RepoServerType, TSQLServerTypeKW::SQLServerSQLite) << "a new repository needs no server";
    // The empty time-out field comes back as -1, which stands for no value of its own.
    EXPECT_EQ(s.RepoCmdTimeout, -1);
    EXPECT_EQ(s.RepoSQLiteCacheSize, defaults.RepoSQLiteCacheSize);
    EXPECT_EQ(s.ERPType, TERPType::ERPTypeSAP);
    EXPECT_EQ(s.SourceSAPViaRFC, defaults.SourceSAPViaRFC);
    EXPECT_EQ(s.SourceServerSAPPCByteOrder, defaults.SourceServerSAPPCByteOrder);

    // Cancel leaves the setting alone.
    TTalvexRepoSetting other;
    other.Name = "Kept";
    auto w2 = NewWizard(other, TRepositoryWizardMode::repoWiz_ModifyAll);
    w2->edRepoName->setText("Changed");
    // The wizard keeps all input in its controls until Ok, so after Cancel there is nothing to
    // undo in the setting.
    w2->btnCancel->click();
    EXPECT_EQ(other.Name, "Kept");
}

TEST_F(RepositoryWizard, NewFilledInTheWizardCreatesTheDatabaseThenOpens)
{
    // This test makes the database with the button on the page, while the test of a missing file
    // leaves it to Ok. Both ways must end in a repository that the manager can open.
    const QString file = dir.filePath("Finance.sdb");
    TfrmRepositorySelect::Hooks.ShowRepositoryWizard = [](TTalvexRepoSetting& s, bool AEdit) {
        return AEdit ? ShowRepositoryWizardModifyAll(s) : ShowRepositoryWizardNew(s);
    };
    TfrmRepositorySelect::Hooks.ShowRepositoryDBManager = [](TDBRepositoryMgrKW&,
                                                             const QList<TDBRepositoryMgrActionKW>&) {
        ADD_FAILURE() << "the wizard already created the structure";
    };
    ScriptedMessageBoxes boxes;
    ScriptedModal modal([&](QDialog& d) {
        auto* w = dynamic_cast<TfrmRepositoryWizard*>(&d);
        if (!w) {
            ADD_FAILURE() << "unexpected window " << d.objectName().toStdString();
            return int(QDialog::Rejected);
        }
        w->btnNext->click();
        w->edRepoName->setText("Finance");
        w->mmoRepoDescription->setPlainText("Finance dictionary");
        w->btnNext->click();
        w->rgRepoDBType->SetItemIndex(
            w->rgRepoDBType->Items().indexOf(S_SQLServerTypeName(TSQLServerTypeKW::SQLServerSQLite)));
        w->edRepoDBSQLiteDBFileName->setText(file);
        w->edRepoDBSQLiteCacheSize->setText("64");
        // Each of the two buttons shows one message, so one answer is queued before each click.
        boxes.Answer(ScriptedMessageBoxes::Enter);
        w->butRepoDBSQLiteCreateDB->click();
        boxes.Answer(ScriptedMessageBoxes::Enter);
        w->btnRepoDBSQLiteConnectTest->click();
        w->btnNext->click();
        // The file exists by now, so Ok asks nothing. The two boxes counted below come from the
        // two buttons.
        w->btnOk->click();
        return w->result();
    });
    std::unique_ptr<QDialog> created = TfrmRepositorySelect::Create();
    ASSERT_TRUE(created);
    auto* d = static_cast<TfrmRepositorySelect*>(created.get());
    d->actNew->trigger();
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].Text,
              "Database and " + TTalvexProgSetting::OemVersionExecuteName() + " Repository successfully created");
    EXPECT_EQ(boxes.Shown()[1].Text, "Connection successful");
    ASSERT_EQ(d->lvRepository->selectedItems().size(), 1);
    EXPECT_EQ(d->lvRepository->selectedItems().first()->text(0), "Finance");
    EXPECT_EQ(d->SelectedRepoSetting()->RepoSQLiteDBFileName, file);
    // The text "64" was typed into the cache field and must arrive in the stored definition as a
    // number.
    EXPECT_EQ(d->SelectedRepoSetting()->RepoSQLiteCacheSize, 64);

    // Creating it again fails: the file exists.
    {
        TTalvexRepoSetting s;
        // This wizard is separate from the manager and is never shown. Nothing is accepted here,
        // so the definition made above stays as it is.
        TfrmRepositoryWizard w;
        w.Init(s, TRepositoryWizardMode::repoWiz_New);
        w.rgRepoDBType->SetItemIndex(4);
        w.edRepoDBSQLiteDBFileName->setText(file);
        boxes.Answer(ScriptedMessageBoxes::Enter);
        w.butRepoDBSQLiteCreateDB->click();
        // The list of boxes goes on from the first part, so the refusal is the third one, at index
        // 2. An existing database must never be overwritten by this button.
        ASSERT_EQ(boxes.Shown().size(), 3u);
        EXPECT_TRUE(boxes.Shown()[2].Text.startsWith("Database creation failed!\r\nReason: "));
    }

    for (int i = 0; i < 3; ++i)
        boxes.Answer(ScriptedMessageBoxes::Enter); // the language note, if any
    d->actOpen->trigger();
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_TRUE(dm->dbRepo().Connected());
}

// Every connection definition shipped beside the program reaches a sample source of one ERP type: chosen on the
// source page of a new repository, it makes the source kind SQLite (offered, as the extractors offer it), its test
// connects, and Ok takes it into the new repository's definition.
TEST_F(RepositoryWizard, EveryShippedSampleDefinitionMakesANewRepository)
{
    const struct
    {
        const char* Definition;
        TERPType ERPType;
    } cases[] = {
        {"SAPSAMPLE", TERPType::ERPTypeSAP},     {"SAPBWSAMPLE", TERPType::ERPTypeSAPBW},
        {"PSOFTSAMPLE", TERPType::ERPTypePSoft}, {"JDESAMPLE", TERPType::ERPTypeJDED},
        {"SIEBELSAMPLE", TERPType::ERPTypeSiebel}, {"EBSSAMPLE", TERPType::ERPTypeORAEBS},
    };
    // This replaces the hook from SetUp, which knows SAP alone. Here every ERP type has an
    // extractor that offers SQLite, so the kind of the sample definitions can be chosen.
    TfrmRepositoryWizard::Hooks.ExtractorInfo = [](TERPType) -> std::optional<TRepositoryWizardExtractorInfoKW> {
        TRepositoryWizardExtractorInfoKW info;
        info.SourceServerTypes = {TSQLServerTypeKW::SQLServerOracle, TSQLServerTypeKW::SQLServerMSSQL,
                                  TSQLServerTypeKW::SQLServerDB2, TSQLServerTypeKW::SQLServerSQLite};
        return info;
    };
    const QString shipped = TalvexExeFolder();
    ADxConnectionPool().SetCurrentUDLPath(shipped);
    // The connection pool is shared by the whole program. The guard resets its folder even when an
    // ASSERT leaves the test early, so later tests do not find the shipped definitions.
    auto resetPath = qScopeGuard([] { ADxConnectionPool().SetCurrentUDLPath({}); });
    QStringList definitions;
    // The shipped ones are named after their sample; a definition the user wrote beside the program is not.
    for (const QFileInfo& f : QDir(shipped).entryInfoList({"*SAMPLE.udl"}, QDir::Files))
        definitions << f.baseName().toUpper();
    QStringList named;
    for (const auto& c : cases)
        named << c.Definition;
    // The folder and the table list the names in different orders, so both are sorted. The
    // comparison then fails for a definition without a case as well as for a case without a
    // definition.
    definitions.sort();
    named.sort();
    EXPECT_EQ(definitions, named) << "every shipped sample definition has its case";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Definition);
        TTalvexRepoSetting s;
        auto w = NewWizard(s);
        ScriptedMessageBoxes boxes;
        w->btnNext->click();
        w->edRepoName->setText(QStringLiteral("New %1").arg(c.Definition));
        w->btnNext->click();
        // Each case has a database file of its own, because creating one under an existing name is
        // refused.
        w->edRepoDBSQLiteDBFileName->setText(dir.filePath(QStringLiteral("%1.sdb").arg(c.Definition)));
        boxes.Answer(ScriptedMessageBoxes::Enter);
        w->butRepoDBSQLiteCreateDB->click();
        w->btnNext->click();
        ChooseRadio(w->rgERPType, ERPTypeAsDispStringLong(c.ERPType));
        w->btnNext->click();
        ASSERT_EQ(w->PageIndex(), 4);
        // Not every ERP type offers a choice of connection. Where it is shown, the direct
        // connection has to be chosen, or page 5 would show the RFC fields instead of the
        // definitions.
        if (!w->pnlSourceConnectionType->isHidden())
            ChooseRadio(w->rgSourceConnectionType, "Direct DB Connect");
        w->btnNext->click();
        ASSERT_EQ(w->PageIndex(), 5);
        const int at = w->cbSourceConnectionDefName->findText(c.Definition);
        ASSERT_GE(at, 0) << "the definition is offered";
        w->cbSourceConnectionDefName->setCurrentIndex(at);
        // The kind was not touched on the source page. Choosing the definition on page 5 sets it
        // back there, since the definition knows which database it leads to.
        EXPECT_EQ(w->rgSourceDBType->Items().value(w->rgSourceDBType->ItemIndex()),
                  S_SQLServerTypeName(TSQLServerTypeKW::SQLServerSQLite))
            << "the definition's kind is chosen";
        // The JD Edwards source also needs its XML folder for the test. It is filled in for every
        // case, which makes no difference to the other ERP types.
        w->edJDEXMLDirectory->setText(shipped + "Samples/JDE");
        boxes.Answer(ScriptedMessageBoxes::Enter);
        w->btnTestSourceDBConnection->click();
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(boxes.Shown()[0].Text,
                  "Database and " + TTalvexProgSetting::OemVersionExecuteName() + " Repository successfully created");
        EXPECT_EQ(boxes.Shown()[1].Text, "Connection successfully established");
        w->btnOk->click();
        EXPECT_EQ(w->result(), int(QDialog::Accepted));
        EXPECT_EQ(s.SourceServerType, TSQLServerTypeKW::SQLServerSQLite);
        EXPECT_EQ(s.SourceDBConnectionDefName, c.Definition);
        EXPECT_EQ(s.ERPType, c.ERPType);
        QString err;
        // This connects from the setting alone, without the wizard, and so proves that Ok copied
        // all that a connection needs.
        EXPECT_TRUE(s.SourceDBConnectCheck(err)) << err.toStdString();
    }
}

// The source test also reads the chosen ERP type's dictionary: each shipped sample passes for its own ERP type
// and, for any other, the test says which table of which ERP is missing (an SAP BW system holds the SAP
// dictionary as well).
TEST_F(RepositoryWizard, SourceTestChecksTheChosenERPsDictionary)
{
    const struct
    {
        const char* Definition;
        TERPType ERPType;
    } samples[] = {
        {"SAPSAMPLE", TERPType::ERPTypeSAP},     {"SAPBWSAMPLE", TERPType::ERPTypeSAPBW},
        {"PSOFTSAMPLE", TERPType::ERPTypePSoft}, {"JDESAMPLE", TERPType::ERPTypeJDED},
        {"SIEBELSAMPLE", TERPType::ERPTypeSiebel}, {"EBSSAMPLE", TERPType::ERPTypeORAEBS},
    };
    TfrmRepositoryWizard::Hooks.ExtractorInfo = [](TERPType) -> std::optional<TRepositoryWizardExtractorInfoKW> {
        TRepositoryWizardExtractorInfoKW info;
        info.SourceServerTypes = {TSQLServerTypeKW::SQLServerOracle, TSQLServerTypeKW::SQLServerSQLite};
        return info;
    };
    const QString shipped = TalvexExeFolder();
    ADxConnectionPool().SetCurrentUDLPath(shipped);
    auto resetPath = qScopeGuard([] { ADxConnectionPool().SetCurrentUDLPath({}); });
    // Every ERP type is tried on every sample, which makes 36 pairs. Seven of them fit: the six
    // matching ones, and SAP on the BW sample.
    for (const auto& erp : samples)
        for (const auto& source : samples) {
            SCOPED_TRACE(std::string(ERPTypeAsUniqueID(erp.ERPType).toStdString()) + " on " + source.Definition);
            TTalvexRepoSetting s;
            s.Name = "Source";
            s.ERPType = erp.ERPType;
            // RFC is switched off so that page 5 shows the database connection, which is where the
            // button for the source test works.
            s.SourceSAPViaRFC = false;
            s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
            s.SourceDBConnectionDefName = source.Definition;
            s.SourceJDEXMLDirectory = shipped + "Samples/JDE";
            auto w = NewWizard(s, TRepositoryWizardMode::repoWiz_ModifySource);
            NextTo(*w, 5);
            ASSERT_EQ(w->pcSource->currentIndex(), 0);
            ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
            w->btnTestSourceDBConnection->click();
            ASSERT_EQ(boxes.Shown().size(), 1u);
            const QString table = TTalvexRepoSetting::SourceDictionaryTableByERPType(erp.ERPType);
            // An empty table name would make the check of the message below meaningless, so it is
            // ruled out first.
            ASSERT_FALSE(table.isEmpty());
            // The exception holds in one direction: SAP finds its dictionary in the BW sample, but
            // the BW type does not find its own in the SAP sample.
            const bool fits = erp.ERPType == source.ERPType ||
                              (erp.ERPType == TERPType::ERPTypeSAP && source.ERPType == TERPType::ERPTypeSAPBW);
            const TMessageBoxRequestKW& box = boxes.Shown()[0];
            if (fits) {
                EXPECT_EQ(box.Text, "Connection successfully established");
                continue;
            }
            // A missing dictionary is a warning and not an error, because the connection itself
            // was established. The text says so first and then names the table.
            EXPECT_EQ(box.Kind, TMsgDlgTypeKW::mtWarning);
            EXPECT_TRUE(box.Text.startsWith("The connection was established, but the source holds no " +
                                            ERPTypeAsDispStringLong(erp.ERPType) +
                                            " dictionary: its table '" + table + "'"))
                << box.Text.toStdString();
        }

    // The table is read as the extraction reads it, with the table owner.
    TTalvexRepoSetting s;
    s.Name = "Source";
    s.ERPType = TERPType::ERPTypePSoft;
    s.SourceServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.SourceDBConnectionDefName = "PSOFTSAMPLE";
    // The sample has no such owner, so the table is not found although the ERP type fits. The
    // message then shows the name as it was really asked for, with the owner and a dot in front.
    s.SourceTableOwner = "SYSADM";
    auto w = NewWizard(s, TRepositoryWizardMode::repoWiz_ModifySource);
    NextTo(*w, 5);
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    w->btnTestSourceDBConnection->click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].Text.contains("'SYSADM.PSRECDEFN'")) << boxes.Shown()[0].Text.toStdString();
}

// Each page puts the focus in its first field, so keys typed after Next go there and not to the button.
TEST_F(RepositoryWizard, EachPageFocusesItsFirstField)
{
    for (const bool rfc : {false, true}) {
        SCOPED_TRACE(rfc ? "RFC" : "database");
        TTalvexRepoSetting s;
        s.ERPType = TERPType::ERPTypeSAP;
        s.SourceSAPViaRFC = rfc;
        auto w = NewWizard(s);
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
        // A real mouse click can move the focus to the button, which a call of click() does not
        // do. The page has to take the focus back for its field, and that is what is checked.
        const auto next = [&] {
            QTest::mouseClick(w->btnNext, Qt::LeftButton);
            QCoreApplication::processEvents();
        };
        next();
        ASSERT_EQ(w->PageIndex(), 1);
        // This is asserted because the next line types into whatever widget has the focus. With
        // none, it would pass a null pointer.
        ASSERT_EQ(QApplication::focusWidget(), w->edRepoName);
        QTest::keyClicks(QApplication::focusWidget(), "HR Sample");
        EXPECT_EQ(w->edRepoName->text(), "HR Sample");
        // A group of radio buttons takes the focus through its checked button, so this is the
        // widget to expect where a page starts with a group.
        const auto checkedButton = [](TRadioGroupKW* g) -> QWidget* {
            return static_cast<QAbstractButton*>(g->Button(g->ItemIndex()));
        };
        next();
        ASSERT_EQ(w->PageIndex(), 2);
        EXPECT_EQ(QApplication::focusWidget(), w->edRepoDBSQLiteDBFileName) << "the type is chosen already";
        next();
        ASSERT_EQ(w->PageIndex(), 3);
        EXPECT_EQ(QApplication::focusWidget(), checkedButton(w->rgERPType));
        next();
        ASSERT_EQ(w->PageIndex(), 4);
        EXPECT_EQ(QApplication::focusWidget(), checkedButton(w->rgSourceDBType));
        next();
        ASSERT_EQ(w->PageIndex(), 5);
        // The two fields have different classes, and the conditional expression needs one common
        // type, hence the casts to QWidget.
        EXPECT_EQ(QApplication::focusWidget(), rfc ? static_cast<QWidget*>(w->edSAPRFCApplServer)
                                                   : static_cast<QWidget*>(w->cbSourceConnectionDefName));
        if (rfc) {
            // The server's prefilled placeholder is replaced by what is typed, not typed onto.
            ASSERT_FALSE(w->edSAPRFCApplServer->text().isEmpty());
            QTest::keyClicks(w->edSAPRFCApplServer, "sap01");
            EXPECT_EQ(w->edSAPRFCApplServer->text(), "sap01");
        }
        QTest::mouseClick(w->btnBack, Qt::LeftButton);
        EXPECT_EQ(QApplication::focusWidget(), checkedButton(w->rgSourceDBType)) << "Back as well";
    }
}

TEST_F(RepositoryWizard, Screenshot)
{
    // The setting is filled with sample values so that the pictures show a wizard in use. Nothing
    // connects to the server or opens the file, as no test button is pressed.
    TTalvexRepoSetting s;
    s.Name = "SAP ECC Production";
    s.Description = "Production dictionary, extracted weekly";
    s.ERPType = TERPType::ERPTypeSAP;
    s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    s.RepoSQLiteDBFileName = "/srv/talvex/SAP_ECC_Production.sdb";
    s.SourceSAPViaRFC = true;
    s.SourceSAPRFCApplServer = "sapecc01.example.com";
    s.SourceSAPRFCClientNo = "800";
    s.SourceSAPRFCSystemNo = "00";
    s.SourceSAPRFCUserName = "DDREADER";
    s.SourceSAPRFCLanguage = "E";
    s.SourceSAPRFCExtractPath = "/srv/talvex/extract";
    auto w = NewWizard(s, TRepositoryWizardMode::repoWiz_ModifyAll);
    w->adjustSize();
    w->show();
    // The first picture is taken on the database page and the second on page 5, both from the same
    // window. The last check makes sure that page 5 showed the RFC face when it was taken.
    NextTo(*w, 2);
    Screenshot(*w, "repository-wizard-database");
    NextTo(*w, 5);
    Screenshot(*w, "repository-wizard-rfc");
    EXPECT_EQ(w->pcSource->currentIndex(), 1);
}
