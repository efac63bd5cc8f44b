// The repository manager: the list of definitions and its selection, the enabling of the actions, open with
// its checks (old schema version, another ERP type), new, copy, delete, another definition file, the
// windows reached through hooks, and the question when it closes without an open repository.
#include "BrowserFixture.h"
#include "ScriptedDialogs.h"
#include "application/kwDialogUtils.h"
#include "repository/fRepositorySelect.h"
#include "settings/Registry.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace talvex::test;

namespace {

QString RegPref(const char* AKey)
{
    TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
    return reg.ReadString("Pref", AKey, "<none>");
}

// Takes the captions in the order of the list, so one comparison with a QStringList proves the
// entries, their number and their sorting together.
QStringList Captions(const TfrmRepositorySelect& d)
{
    QStringList out;
    for (int i = 0; i < d.lvRepository->topLevelItemCount(); ++i)
        out << d.lvRepository->topLevelItem(i)->text(0);
    return out;
}

// Gives an empty string when nothing is selected, so a lost selection shows up as a failed
// comparison instead of a call to first() on an empty list.
QString SelectedCaption(const TfrmRepositorySelect& d)
{
    const auto items = d.lvRepository->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text(0);
}

} // namespace

// The hooks are static members of the window class, so SetUp can install recorders before a window
// exists. Each recorder first writes a line to Shown, then runs the matching script (Wizard,
// DBManager or ImpExp) if the test has set one. The scripts are looked up when the hook is called,
// so a test may set or replace them at any time, even with a window already open.
class RepositorySelect : public BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // Every window the manager reaches is installed, so only the selection decides the actions.
        TfrmRepositorySelect::Hooks.ShowRepositoryWizard = [this](TTalvexRepoSetting& s, bool AEdit) {
            // The line is recorded before the script runs, so an edit is logged under the name the
            // definition had when the wizard was called.
            Shown << (AEdit ? "wizard edit " + s.Name : QString("wizard new"));
            // Without a script the hook returns false, which the manager takes as a wizard left
            // with Cancel.
            return Wizard ? Wizard(s, AEdit) : false;
        };
        TfrmRepositorySelect::Hooks.ShowRepositoryDBManager = [this](TDBRepositoryMgrKW& m,
                                                                     const QList<TDBRepositoryMgrActionKW>& a) {
            // The text of each action is cut at its first blank, so the log holds one word per
            // action in the order the manager passed them, such as "Maintenance,Drop,Create".
            QStringList names;
            for (TDBRepositoryMgrActionKW x : a)
                names << DBRepositoryMgrActionText(x).section(' ', 0, 0);
            // The connection state is taken before DBManager runs. It therefore tells whether the
            // manager was called with a repository connected, whatever the script does afterwards.
            Shown << "manager " + names.join(',') + (dm->dbRepo().Connected() ? " connected" : " closed");
            if (DBManager)
                DBManager(m);
        };
        TfrmRepositorySelect::Hooks.ShowRepositoryImpExp = [this](bool AImport, const TTalvexRepoSetting& r,
                                                                  const TRunConnectedKW& run) {
            // Two names go into the line: the definition the window is for, then the repository
            // open at that moment. "import Sales Stock" means importing into Sales while Stock is
            // open.
            Shown << QString(AImport ? "import " : "export ") + r.Name + " " + OpenName();
            if (ImpExp)
                ImpExp(run);
        };
    }
    void TearDown() override
    {
        // The recorders capture this fixture, and the static Hooks outlive it. They are cleared
        // before the fixture goes, or a window of a later test could call into a destroyed object.
        TfrmRepositorySelect::Hooks = {};
        BrowserFixture::TearDown();
    }
    std::unique_ptr<TfrmRepositorySelect> NewWindow()
    {
        // Create hands over a QDialog pointer, which is empty when the window could not be set up.
        // Ownership moves through release() into the typed pointer, so the caller's unique_ptr
        // destroys the window.
        std::unique_ptr<QDialog> d = TfrmRepositorySelect::Create();
        EXPECT_TRUE(d);
        return std::unique_ptr<TfrmRepositorySelect>(static_cast<TfrmRepositorySelect*>(d.release()));
    }
    // The caption must occur exactly once in the first column. ASSERT_EQ in a helper leaves just
    // the helper: the failure is recorded, but the calling test goes on with the selection it had.
    void Select(TfrmRepositorySelect& d, const QString& ACaption)
    {
        const auto found = d.lvRepository->findItems(ACaption, Qt::MatchExactly, 0);
        ASSERT_EQ(found.size(), 1);
        d.lvRepository->setCurrentItem(found.first());
    }

    // The repository the browser has open: its name, or "closed".
    QString OpenName() const
    {
        // The connection and the current definition are both checked, so the name is not read
        // through a null TalvexRepoSetting.
        return dm->dbRepo().Connected() && TalvexRepoSetting ? TalvexRepoSetting->Name : QString("closed");
    }

    // The log of the windows in the order they were reached. It grows through the whole test, so
    // tests that check one step at a time clear it first.
    QStringList Shown;
    std::function<bool(TTalvexRepoSetting&, bool)> Wizard;
    std::function<void(TDBRepositoryMgrKW&)> DBManager;
    std::function<void(const TRunConnectedKW&)> ImpExp;
};

// Copy stays enabled without a selection and answers with an error box when triggered, while the
// other actions that need a definition are disabled.
TEST_F(RepositorySelect, AnEmptyDefinitionFileLeavesOnlyNewCopyAndTheFileEnabled)
{
    auto d = NewWindow();
    EXPECT_EQ(d->objectName(), "frmRepositorySelect");
    EXPECT_EQ(d->windowTitle(), "Repository Manager");
    EXPECT_EQ(d->lvRepository->topLevelItemCount(), 0);
    for (QAction* a : {d->actOpen, d->actEdit, d->actDelete, d->actImport, d->actExport, d->actMaintenance})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_FALSE(d->btnOpen->isEnabled());
    for (QAction* a : {d->actNew, d->actCopy, d->actIniFile})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_EQ(d->actIniFile->statusTip(), "Repository Inifile (" + Ini() + ")");

    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    d->actCopy->trigger();
    // The count is asserted before the first box is read, because indexing an empty list of boxes
    // would crash the test instead of failing it. The other tests follow the same order.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtError);
    EXPECT_EQ(boxes.Shown()[0].Text, "Please select a repository.");
}

// The sorted list is Alpha, Demo, Zeta. Demo stands in the middle, so a window that simply took
// the first or the last item would fail.
TEST_F(RepositorySelect, WithNoRepositoryOpenedBeforeTheDemoIsSelected)
{
    NewRepository("Alpha");
    NewRepository(DemoRepositoryName);
    const QString zeta = NewRepository("Zeta");
    // No recorded section and an unknown one ("REPO_99") both fall back to the Demo, while a
    // section that exists wins over it.
    struct Case
    {
        QString Last, Selected;
    } cases[] = {{"", "Demo"}, {"REPO_99", "Demo"}, {zeta, "Zeta"}};
    for (const Case& c : cases) {
        // The section has to be set before the window is created, since the window chooses its
        // first selection while it is being set up. Each case therefore builds a window of its
        // own.
        TalvexProgSetting->LastRepoSettingIniFileSectionName = c.Last;
        auto d = NewWindow();
        EXPECT_EQ(SelectedCaption(*d), c.Selected) << c.Last.toStdString();
    }
}

// The definitions are created as Zeta, Alpha, Mid, so the expected order cannot come from the
// order in the file. There is no Demo here, so the fallback is the last item, Zeta.
TEST_F(RepositorySelect, ListsSortedAndSelectsTheLastOpenedOrElseTheLastItem)
{
    const QString zeta = NewRepository("Zeta");
    const QString alpha = NewRepository("Alpha");
    NewRepository("Mid");
    {
        // The description is written through a separate manager that is gone before a window
        // opens, so the window can know the text from the definition file alone.
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        auto s = mgr.CreateRepoSettingByIniFileSectionName(alpha);
        s->Description = "First line\r\nsecond line";
        s->WriteToIni_All();
    }
    struct Case
    {
        QString Last, Selected;
    } cases[] = {{"", "Zeta"}, {alpha, "Alpha"}, {"REPO_99", "Zeta"}};
    for (const Case& c : cases) {
        TalvexProgSetting->LastRepoSettingIniFileSectionName = c.Last;
        auto d = NewWindow();
        EXPECT_EQ(Captions(*d), (QStringList{"Alpha", "Mid", "Zeta"}));
        EXPECT_EQ(SelectedCaption(*d), c.Selected) << c.Last.toStdString();
        EXPECT_TRUE(d->lvRepository->selectedItems().first()->font(0).bold());
        EXPECT_EQ(d->SelectedRepoSetting()->Name, c.Selected);
        EXPECT_TRUE(d->mmoRepositoryDetails->isReadOnly());
        EXPECT_TRUE(d->mmoRepositoryDetails->toPlainText().contains(c.Selected));
        for (QAction* a : {d->actOpen, d->actEdit, d->actDelete, d->actImport, d->actExport, d->actMaintenance})
            EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    // The loop ended with the unknown section "REPO_99", so this window starts on Zeta. That is
    // why Alpha has to be selected before its details are checked.
    auto d = NewWindow();
    const QTreeWidgetItem* a = d->lvRepository->topLevelItem(0);
    // Each definition names its ERP type; the description shows its own line breaks, in the list and in
    // the details.
    EXPECT_EQ(a->text(1), "SAP ERP (R/3 and ECC)");
    EXPECT_EQ(a->text(2), "First line\nsecond line");
    Select(*d, "Alpha");
    EXPECT_TRUE(d->mmoRepositoryDetails->toPlainText().contains("Description: First line\nsecond line\n"))
        << d->mmoRepositoryDetails->toPlainText().toStdString();
    // The tool tip keeps the stored "\r\n", while the list column shows the same text with a plain
    // "\n".
    EXPECT_EQ(a->toolTip(0), "First line\r\nsecond line");
    // The marker moves with the selection.
    Select(*d, "Mid");
    // Item 2 is Zeta, which was bold when the window opened, and item 1 is Mid. Checking both
    // shows that the old marker is removed as well as the new one set.
    EXPECT_FALSE(d->lvRepository->topLevelItem(2)->font(0).bold());
    EXPECT_TRUE(d->lvRepository->topLevelItem(1)->font(0).bold());
    EXPECT_TRUE(d->mmoRepositoryDetails->toPlainText().contains("Mid"));
    (void)zeta;
}

TEST_F(RepositorySelect, ADamagedDefinitionFileNamesTheLineAndListsTheRest)
{
    NewRepository("Alpha");
    {
        // The file object lives in its own block, so the appended text is flushed and the file
        // closed before the window reads it.
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::Append));
        // The bare "\n" inside the description leaves "two" on a line of its own, with neither a
        // key nor a section. It is written as raw bytes because the damage must not pass through
        // the code that writes definitions.
        f.write("[REPO_8]\r\nName=Beta\r\nDescription=one\ntwo\r\n");
    }
    // The answer is scripted before the window is created because the warning already appears
    // while the definitions are being read.
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    auto d = NewWindow();
    EXPECT_EQ(Captions(*d), (QStringList{"Alpha", "Beta"}));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtWarning);
    EXPECT_TRUE(boxes.Shown()[0].Text.contains("is damaged: line ")) << boxes.Shown()[0].Text.toStdString();
    EXPECT_TRUE(boxes.Shown()[0].Text.contains("'two'")) << boxes.Shown()[0].Text.toStdString();
}

TEST_F(RepositorySelect, OpenChecksTheRepositoryRecordsItAndEndsWithOk)
{
    const QString section = NewRepository("Sales");
    auto d = NewWindow();
    // A new repository has no languages yet: the note is shown, the open succeeds.
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    // Open goes through the button here, while other tests trigger actOpen, so both ways into the
    // same action are covered.
    d->btnOpen->click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtInformation);
    EXPECT_TRUE(boxes.Shown()[0].Text.startsWith("The Repository does not contain any Languages!"));
    // A successful open is checked where it leaves traces: the dialog result, the connection, the
    // stored section name and the status bar. The section is compared with the one NewRepository
    // returned.
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_TRUE(dm->dbRepo().Connected());
    EXPECT_EQ(RegPref("LastRepoSettingIniFileSectionName"), section);
    EXPECT_EQ(mainWindow->StatusPanelText(1), "Repository: Sales");
}

TEST_F(RepositorySelect, AFailingCheckNamesItsReasonOffersMaintenanceAndClosesTheRepository)
{
    // SQL is either a plain statement or the marker "VERSION=" followed by a version. mid(8) cuts
    // off the eight characters of the marker, so "VERSION=04.09.00" becomes an UPDATE to
    // '04.09.00'. Windows lists the expected manager calls in order: the older version is offered
    // Update first, the newer one and the other ERP type go straight to maintenance.
    struct Case
    {
        const char* Name;
        QString SQL;
        QString Reason;
        QStringList Windows;
    } cases[] = {
        {"old version",
         "VERSION=04.09.00",
         "Repository database version is not correct.",
         {"manager Update connected", "manager Maintenance,Drop,Create connected"}},
        // A repository of a newer program is refused rather than run with older scripts.
        {"newer version",
         "VERSION=05.01.00",
         "Repository database version is not correct.",
         {"manager Maintenance,Drop,Create connected"}},
        {"other ERP type",
         "INSERT INTO DD_SETTING (DD_SETTING_TYPE, DD_SETTING_VALUE) VALUES ('ERPTYPE', '" +
             ERPTypeAsUniqueID(TERPType::ERPTypeJDED) + "')",
         "ERP-Type of the Repository Database is",
         {"manager Maintenance,Drop,Create connected"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Shown.clear();
        const QString section = NewRepository(QString("Repo ") + c.Name);
        {
            TTalvexRepoSettingMgr mgr;
            mgr.ReadRepoSettings();
            mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(section))->OpenRepoDB(dm->dbRepo(), false);
            // The repository manager supplies the names of the version table and its column, so
            // the test does not depend on how the schema names them.
            auto rm = dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr);
            // "VERSION=" sets the schema version the repository claims.
            Exec(c.SQL.startsWith("VERSION=") ? "UPDATE " + rm->VersionTableName() + " SET " + rm->VersionColumnName() +
                                                    " = '" + c.SQL.mid(8) + "'"
                                              : c.SQL);
            // The repository is closed again so that the window has to connect it itself.
            // Otherwise the check for a closed connection at the end would say nothing about the
            // window's own clean-up.
            dm->DBRepoClose();
        }
        TalvexProgSetting->LastRepoSettingIniFileSectionName = section;
        auto d = NewWindow();
        // This stops the case if the window opened on another definition, since every later check
        // would then judge the wrong repository.
        ASSERT_EQ(SelectedCaption(*d), QString("Repo ") + c.Name);
        // Enter closes the error and Yes starts the maintenance. The two answers are taken in the
        // order the boxes appear.
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter, mrYes});
        // The manager window is closed without running anything.
        Shown.clear();
        d->actOpen->trigger();
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtError);
        EXPECT_TRUE(boxes.Shown()[0].Text.startsWith("Repository test failed\r\nReason: " + c.Reason))
            << boxes.Shown()[0].Text.toStdString();
        EXPECT_EQ(boxes.Shown()[1].Text, "Should the repository maintenance be started?");
        // The manager windows run with the repository connected, which is closed afterwards.
        EXPECT_EQ(Shown, c.Windows);
        EXPECT_FALSE(dm->dbRepo().Connected());
        // 0 is the value a dialog starts with and also QDialog::Rejected, so this proves that the
        // failed open did not end the window with OK.
        EXPECT_EQ(d->result(), 0);
    }
}

TEST_F(RepositorySelect, CopyMakesCopyOfInTheFirstFreeSectionAndDeleteSelectsTheNextDefinition)
{
    // The sections are numbered as the definitions are created. This matters below, where the copy
    // has to take over the number that the deletion sets free.
    NewRepository("Alpha");                       // REPO_0
    const QString sales = NewRepository("Sales"); // REPO_1
    NewRepository("Zeta");                        // REPO_2
    TalvexProgSetting->LastRepoSettingIniFileSectionName = sales;
    auto d = NewWindow();

    // Deleting Sales keeps its database and moves the selection to the definition now at its place.
    ScriptedMessageBoxes boxes({mrYes, mrNo, mrYes});
    // The scripted answers are used up in order: Yes to this deletion, No to the first copy, Yes
    // to the second.
    d->actDelete->trigger();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtWarning);
    EXPECT_EQ(boxes.Shown()[0].Text, "Do you really want to delete the Repository Sales?");
    // No is the default, so pressing Enter by reflex deletes nothing.
    EXPECT_EQ(boxes.Shown()[0].DefaultButton, mrNo);
    EXPECT_EQ(Captions(*d), (QStringList{"Alpha", "Zeta"}));
    // Sales stood at index 1 of Alpha, Sales, Zeta. After it goes, index 1 holds Zeta, which
    // becomes the selection.
    EXPECT_EQ(SelectedCaption(*d), "Zeta");
    EXPECT_TRUE(QFile::exists(dir.filePath("Sales.sqlite")));

    // No: nothing is copied.
    d->actCopy->trigger();
    EXPECT_EQ(Captions(*d), (QStringList{"Alpha", "Zeta"}));
    Select(*d, "Alpha");
    d->actCopy->trigger();
    EXPECT_EQ(boxes.Shown().back().Text, "Do you really want to copy the Repository Alpha?");
    EXPECT_EQ(Captions(*d), (QStringList{"Alpha", "Copy of Alpha", "Zeta"}));
    EXPECT_EQ(SelectedCaption(*d), "Copy of Alpha");
    // Deleting Sales left a gap between REPO_0 and REPO_2. The copy fills it and so gets the
    // section that Sales had, instead of a new number at the end.
    EXPECT_EQ(d->SelectedRepoSetting()->IniFileSectionName, sales);
    // The definition file holds the change at once.
    TTalvexRepoSettingMgr mgr;
    // A second manager reads the file while the window is still open, so the copy must already
    // have been written.
    mgr.ReadRepoSettings();
    EXPECT_EQ(mgr.FindRepoSettingIniFileSectByRepoName("Copy of Alpha"), sales);
}

TEST_F(RepositorySelect, NewThroughTheWizardCreatesTheStructureThenOpens)
{
    // The script plays the user: it fills the definition it gets by reference and returns true for
    // OK. The file must exist when it returns, because the manager connects to it next.
    Wizard = [this](TTalvexRepoSetting& s, bool) {
        // The wizard's connection test makes the embedded database file.
        QString err;
        s.Name = "Finance";
        s.Description = "Finance dictionary";
        s.ERPType = TERPType::ERPTypeSAP;
        s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
        s.RepoSQLiteDBFileName = dir.filePath("Finance.sqlite");
        EXPECT_TRUE(s.RepoDBConnectCheckSQLite(err, true)) << err.toStdString();
        return true;
    };
    // Running the create script stands for the user pressing the button in the manager window.
    // Without it the later open would find a database with no repository structure.
    DBManager = [](TDBRepositoryMgrKW& m) { m.ExecuteCreateSQL(); };
    auto d = NewWindow();
    ScriptedMessageBoxes boxes({mrYes});
    d->actNew->trigger();
    // The manager window comes after the wizard, offers just Create, and already has the new
    // database connected.
    EXPECT_EQ(Shown, (QStringList{"wizard new", "manager Create connected"}));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, "Do you want to create now the necessary repository structure?");
    EXPECT_EQ(SelectedCaption(*d), "Finance");
    // The connection was made for the creation and is given up again. The new definition is
    // selected but not open until the user opens it.
    EXPECT_FALSE(dm->dbRepo().Connected());

    boxes.Answer(ScriptedMessageBoxes::Enter); // no languages yet
    d->actOpen->trigger();
    EXPECT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_TRUE(dm->dbRepo().Connected());

    // A wizard left with Cancel adds nothing.
    dm->DBRepoClose();
    // An empty script makes the hook return false, the same as Cancel, so the definition prepared
    // for the wizard must be dropped.
    Wizard = nullptr;
    auto d2 = NewWindow();
    d2->actNew->trigger();
    EXPECT_EQ(Captions(*d2), QStringList{"Finance"});
}

TEST_F(RepositorySelect, EditWritesTheWizardsValues)
{
    NewRepository("Sales");
    // The change is made on the setting passed by reference. The list shows it at once, and the
    // fresh manager below shows that it also reached the file.
    Wizard = [](TTalvexRepoSetting& s, bool AEdit) {
        EXPECT_TRUE(AEdit);
        s.Description = "Edited";
        return true;
    };
    auto d = NewWindow();
    d->actEdit->trigger();
    EXPECT_EQ(Shown, QStringList{"wizard edit Sales"});
    EXPECT_EQ(d->lvRepository->topLevelItem(0)->text(2), "Edited");
    TTalvexRepoSettingMgr mgr;
    mgr.ReadRepoSettings();
    EXPECT_EQ(mgr.RepoSettings(0)->Description, "Edited");
}

TEST_F(RepositorySelect, LookingAtImportExportOrMaintenanceLeavesTheOpenRepositoryAsItWas)
{
    NewRepository("Sales");
    NewRepository("Stock");
    // The cases cover another repository open, the selected one open itself, and none open. ImpExp
    // and DBManager stay unset, so the windows are shown but never ask for a connection.
    struct Case
    {
        const char* Open;     // the repository the browser has open, none when empty
        const char* Selected; // the one the manager's windows are for
    } cases[] = {{"Stock", "Sales"}, {"Stock", "Stock"}, {"", "Sales"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Open) + " / " + c.Selected);
        if (*c.Open)
            actions->OpenRepository(c.Open);
        else
            actions->CloseRepositoryDB();
        const QString open = *c.Open ? QString(c.Open) : QString("closed");
        auto d = NewWindow();
        Select(*d, c.Selected);
        // No answer is scripted, since these windows are expected to open without a question.
        ScriptedMessageBoxes boxes; // looking asks nothing
        const QString selected = c.Selected;
        // Import and export are logged with both names, the maintenance window just with the
        // connection state. With Stock open and Sales selected, the first line expected is "import
        // Sales Stock".
        const std::pair<QAction*, QString> windows[] = {
            {d->actImport, "import " + selected + " " + open},
            {d->actExport, "export " + selected + " " + open},
            {d->actMaintenance, QString("manager Maintenance,Drop,Create ") + (*c.Open ? "connected" : "closed")},
        };
        for (const auto& [action, window] : windows) {
            Shown.clear();
            action->trigger();
            EXPECT_EQ(Shown, QStringList{window});
            // The open repository and the status bar are checked after every single window, so a
            // failure names the action that changed them.
            EXPECT_EQ(OpenName(), open) << action->objectName().toStdString();
            EXPECT_EQ(mainWindow->StatusPanelText(1),
                      *c.Open ? "Repository: " + open : QString("Repository: ?? not connected!"));
        }
        EXPECT_EQ(d->result(), 0);
    }
}

TEST_F(RepositorySelect, AnActionConnectsItsRepositoryOnlyWhileItRunsThenTheOpenOneAgain)
{
    NewRepository("Sales");
    NewRepository("Stock");
    const QString missing = NewRepository("Missing");
    {
        // A definition whose database cannot be reached.
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        auto s = mgr.CreateRepoSettingByIniFileSectionName(missing);
        // The folder in the path does not exist, so SQLite can neither open nor create the file.
        s->RepoSQLiteDBFileName = dir.filePath("no-such-folder/Missing.sqlite");
        s->WriteToIni_All();
    }
    actions->OpenRepository("Stock");
    auto d = NewWindow();
    QStringList ran;
    // Calls the run function it is given with a task that notes which repository is open during
    // the task. The result tells whether the task was started, and the second entry shows what is
    // open afterwards.
    const auto record = [&](const TRunConnectedKW& run) {
        const bool started = run([&] { ran << OpenName(); });
        ran << QString(started ? "ran" : "not run") + ", then " + OpenName();
    };
    ImpExp = record;
    DBManager = [&](TDBRepositoryMgrKW& m) {
        // The questions name the repository and its database.
        ran << m.RepositoryName + " in " + QFileInfo(m.RepositoryDatabase).fileName();
        // The maintenance window gets its run function as a member of the manager object, while
        // import and export get it as an argument. Both go through the same recorder, so the same
        // behaviour is expected of them.
        record(m.RunConnected);
    };
    Select(*d, "Sales");
    {
        // Export checks the repository first (the language note of a new repository).
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        for (QAction* a : {d->actImport, d->actExport, d->actMaintenance})
            a->trigger();
    }
    // Import and export add two entries each, the task's and the one after it. Maintenance adds a
    // third in front, with the repository name and the database file.
    EXPECT_EQ(ran, (QStringList{"Sales", "ran, then Stock", "Sales", "ran, then Stock", "Sales in Sales.sqlite",
                                "Sales", "ran, then Stock"}));
    // A repository that cannot be connected runs nothing and leaves the open one connected.
    ran.clear();
    Select(*d, "Missing");
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    d->actImport->trigger();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].Text.startsWith("Connection to repository Missing failed!"))
        << boxes.Shown()[0].Text.toStdString();
    // The run function returned false without calling the task, so the entry with the repository's
    // name is missing.
    EXPECT_EQ(ran, QStringList{"not run, then Stock"});
    EXPECT_EQ(mainWindow->StatusPanelText(1), "Repository: Stock");
}

// Three endings of an action are tried in turn: the task throws, the task leaves the connection
// with a wrong idea of its transaction, and the repository to return to has disappeared.
TEST_F(RepositorySelect, AReconnectThatFailsIsToldAndLeavesTheBrowserNotConnected)
{
    NewRepository("Sales");
    NewRepository("Stock");
    // An action that raises: its error reaches the window that started it, and the open repository is back.
    actions->OpenRepository("Stock");
    {
        auto d = NewWindow();
        Select(*d, "Sales");
        ImpExp = [](const TRunConnectedKW& run) {
            // The run function must restore the open repository and still pass the exception on.
            // Swallowing it would leave the import window believing that its work was done.
            EXPECT_THROW(run([] { throw DacError("disk I/O error"); }), DacError);
        };
        d->actImport->trigger();
        EXPECT_EQ(OpenName(), "Stock");
    }
    // One that leaves a transaction the database no longer holds: the connection is closed for the reconnect
    // all the same (the transaction's writers learn of it), and the browser has what it had, never Sales.
    ImpExp = [this](const TRunConnectedKW& run) {
        run([this] {
            // BeginTrans makes the connection object count a transaction, and the plain COMMIT
            // then ends it in SQLite behind the object's back. Closing must cope with this
            // difference, since the reconnect depends on it.
            dm->dbRepo().BeginTrans();
            Exec("COMMIT");
        });
    };
    // The same broken task runs once with Stock open and once with nothing open, because returning
    // to a closed state is a separate outcome from reconnecting.
    for (const char* open : {"Stock", ""}) {
        SCOPED_TRACE(open);
        if (*open)
            actions->OpenRepository(open);
        else
            actions->CloseRepositoryDB();
        auto d = NewWindow();
        Select(*d, "Sales");
        ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
        d->actImport->trigger();
        EXPECT_TRUE(boxes.Shown().empty())
            << (boxes.Shown().empty() ? std::string() : boxes.Shown()[0].Text.toStdString());
        EXPECT_EQ(OpenName(), *open ? QStringLiteral("Stock") : QStringLiteral("closed"));
        EXPECT_EQ(mainWindow->StatusPanelText(1),
                  *open ? QStringLiteral("Repository: Stock") : QStringLiteral("Repository: ?? not connected!"));
    }
    // A reconnect that fails (the repository open before is gone when the action ends) is told, and the browser
    // is left not connected.
    ImpExp = [this](const TRunConnectedKW& run) {
        // The file is removed while Sales is the connected repository, so the import itself still
        // works. The failure comes afterwards, when Stock should be connected again.
        run([this] { ASSERT_TRUE(QFile::remove(dir.filePath("Stock.sqlite"))); });
    };
    actions->OpenRepository("Stock");
    auto d = NewWindow();
    Select(*d, "Sales");
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    d->actImport->trigger();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtError);
    EXPECT_TRUE(boxes.Shown()[0].Text.startsWith("Connection to repository Stock failed!\r\n\r\nReason: "))
        << boxes.Shown()[0].Text.toStdString();
    // The browser must not stay on Sales, which was connected just for the action. Not being
    // connected is the honest state, and the status bar says the same.
    EXPECT_FALSE(dm->dbRepo().Connected());
    EXPECT_EQ(mainWindow->StatusPanelText(1), "Repository: ?? not connected!");
}

TEST_F(RepositorySelect, CopyAndDeleteLeaveTheOpenRepositoryUnlessItsDefinitionGoes)
{
    NewRepository("Sales");
    NewRepository("Stock");
    actions->OpenRepository("Stock");
    auto d = NewWindow();
    // One Yes for each question: copying Sales, deleting Sales, deleting Stock.
    ScriptedMessageBoxes boxes({mrYes, mrYes, mrYes});
    Select(*d, "Sales");
    d->actCopy->trigger();
    EXPECT_EQ(OpenName(), "Stock");
    // Copying moved the selection to the new definition, so Sales has to be selected again before
    // it is deleted.
    Select(*d, "Sales");
    d->actDelete->trigger();
    EXPECT_EQ(OpenName(), "Stock");
    Select(*d, "Stock");
    d->actDelete->trigger();
    // The open repository loses its definition here, so the connection is closed with it. The two
    // steps before concerned other definitions and left it alone.
    EXPECT_EQ(OpenName(), "closed");
    EXPECT_EQ(Captions(*d), QStringList{"Copy of Sales"});
}

TEST_F(RepositorySelect, ClosingWithoutAnOpenRepositoryAsksToEndTheProgram)
{
    NewRepository("Sales");
    auto d = NewWindow();
    // The answers are for three attempts to close: Cancel, Enter, which takes the default button,
    // and OK.
    ScriptedMessageBoxes boxes({mrCancel, ScriptedMessageBoxes::Enter, mrOk});
    // A fresh dialog already has the result 0, the same as QDialog::Rejected. Starting from -1
    // makes it visible whether an attempt to close set a result at all.
    d->setResult(-1);
    d->btnCancel->click();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Kind, TMsgDlgTypeKW::mtWarning);
    EXPECT_EQ(boxes.Shown()[0].Text, "There is no active repository! The application will be closed.");
    EXPECT_EQ(d->result(), -1); // Cancel in the question keeps the window
    // Enter answers Cancel: the program does not end on a reflex keystroke.
    EXPECT_EQ(boxes.Shown()[0].DefaultButton, mrCancel);
    d->btnCancel->click();
    EXPECT_EQ(d->result(), -1);
    d->reject();
    // Answering OK gives a result of its own, different from a plain reject, so the caller can
    // tell that the program is to end.
    EXPECT_EQ(d->result(), TfrmRepositorySelect::ResultAbort);

    // With a repository open the window simply closes.
    actions->OpenRepository("Sales");
    auto d2 = NewWindow();
    d2->reject();
    EXPECT_EQ(d2->result(), int(QDialog::Rejected));
    // The count still stands at the three questions of the first window, so the second one closed
    // without asking.
    EXPECT_EQ(boxes.Shown().size(), 3u);
}

TEST_F(RepositorySelect, AnotherDefinitionFileIsChosenUntilOneCanBeUsed)
{
    NewRepository("Sales");
    auto d = NewWindow();
    const QString other = dir.filePath("more/Other.ini");
    // The first path lies under /proc, where no folder can be created, so it fails and the dialog
    // is shown a second time. The second path is the one accepted.
    ScriptedFileDialogs files({QString("/proc/no-such-folder/Talvex.ini"), other});
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    d->actIniFile->trigger();
    ASSERT_EQ(files.Shown().size(), 2u);
    EXPECT_EQ(files.Shown()[0].Title, "Open Repository Inifile");
    EXPECT_EQ(files.Shown()[0].DefaultExt, "ini");
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].Text.startsWith("Can not open Repository Inifile.\r\n\r\nReason: "));
    EXPECT_TRUE(boxes.Shown()[0].Text.endsWith("\r\n\r\nPlease select a valid Repository Inifile."));
    // Neither the folder "more" nor the file existed before. Choosing a new name thus creates the
    // definition file, and the list is empty because nothing is defined in it yet.
    EXPECT_TRUE(QFile::exists(other));
    EXPECT_EQ(d->lvRepository->topLevelItemCount(), 0);
    // The path is stored right away, so the next start uses the file that was chosen here.
    EXPECT_EQ(RegPref("RepoIniFileName"), other);
    EXPECT_EQ(d->actIniFile->statusTip(), "Repository Inifile (" + other + ")");
}

TEST_F(RepositorySelect, AnUnusableDefinitionFileAtStartEndsWithAbortWhenNoOtherIsChosen)
{
    TalvexProgSetting->RepoIniFileName = "/proc/no-such-folder/Talvex.ini";
    ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
    // std::nullopt stands for a file dialog that is cancelled. With no usable file and no other
    // choice, Create returns an empty pointer, which callers have to check.
    ScriptedFileDialogs files({std::nullopt});
    EXPECT_FALSE(TfrmRepositorySelect::Create());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(boxes.Shown()[0].Text.startsWith("Can not open Repository Manager.\r\n\r\nReason: "));
}

TEST_F(RepositorySelect, AmongFiveDefinitionsTheOneOpenedLastIsSelected)
{
    // Sorted by name, the entry opened last stands fourth of five, and a Demo is in the list as
    // well. The selection can therefore come neither from a position nor from the Demo fallback.
    const struct
    {
        const char* Name;
        const char* Description;
    } repos[] = {
        {"Demo", "Demo repository (SAP R/3 sample dictionary)"},
        {"SAP ECC Production", "Production dictionary, extracted weekly\r\nLanguages E, D"},
        {"SAP BW Sales", "Sales warehouse objects"},
        {"JD Edwards Finance", "Finance modules of the E1 installation"},
        {"Test Copy", ""},
    };
    for (const auto& r : repos) {
        const QString section = NewRepository(r.Name);
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        auto s = mgr.CreateRepoSettingByIniFileSectionName(section);
        s->Description = r.Description;
        s->WriteToIni_All();
        // The second definition created gets REPO_1, which is "SAP ECC Production". Its section is
        // recorded as the one opened last.
        if (section == "REPO_1")
            TalvexProgSetting->LastRepoSettingIniFileSectionName = section;
    }
    auto d = NewWindow();
    d->adjustSize();
    // The window is shown at its own preferred size but at least 720 by 560, so larger fonts can
    // still make it grow.
    d->resize(d->sizeHint().expandedTo(QSize(720, 560)));
    d->show();
    EXPECT_EQ(SelectedCaption(*d), "SAP ECC Production");
    // (The picture of the manager in the guide shows the shipped definitions: talvex_demoshots renders it.)
}
