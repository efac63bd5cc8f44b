// The repository database manager window: the pages of the offered actions, the update of an old
// repository, the questions that end an action unchanged, the script page's check and remembered name.
#include "BrowserFixture.h"
#include "ScriptedDialogs.h"
#include "application/kwDialogUtils.h"
#include "logging/kwLogTree.h"
#include "repository/kwDBRepositoryMgrForm.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

using namespace talvex::test;

// Drives the manager window against a real SQLite repository whose stored version has been set
// back, while message boxes take their answers from a script instead of a user. Each test gets its
// manager from OldRepository, hands it to a window, names the offered actions and calls
// PreparePages before it looks at tabs or clicks a button. Direct SQL and the manager work on the
// same repository opened through dm, so the effect of a click can be checked in the database. The
// window receives a bare pointer, so the manager is declared first and outlives it.
class DBRepositoryMgrForm : public BrowserFixture
{
protected:
    // An open repository that claims schema version 04.09.00, and its manager.
    std::unique_ptr<TDBRepositoryMgrKW> OldRepository()
    {
        const QString section = NewRepository("Old");
        QString err;
        EXPECT_TRUE(dm->DBRepoOpenByIniFileSectionName(section, err)) << err.toStdString();
        auto mgr = dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr);
        // This overwrite alone makes the repository old: its tables stay as they were created. The
        // manager has to exist first because it supplies the table and column names.
        Exec("UPDATE " + mgr->VersionTableName() + " SET " + mgr->VersionColumnName() + " = '04.09.00'");
        // The program's scripts beside one update step to the needed version, which leaves a mark.
        QDir scripts(dir.filePath("SQLScripts"));
        // QFile::copy does not create folders, so the target must exist before the loop. Working
        // on a copy keeps the extra step out of the program's own script folder.
        EXPECT_TRUE(scripts.mkpath("."));
        for (const QString& f : QDir(mgr->SQLScriptPath).entryList(QDir::Files))
            QFile::copy(QDir(mgr->SQLScriptPath).filePath(f), scripts.filePath(f));
        // The file name carries the needed version without its dots: a needed version of 05.01.00
        // would give UPD_050100.SQL.
        QFile upd(scripts.filePath("UPD_" + QString(mgr->DBVersionNeeded()).remove('.') + ".SQL"));
        EXPECT_TRUE(upd.open(QIODevice::WriteOnly));
        upd.write("CREATE TABLE UPD_MARK (A INTEGER);\n");
        // Closing flushes the buffered text to disk, so the manager reads a complete script later.
        upd.close();
        mgr->SQLScriptPath = scripts.path();
        // The step is registered by its bare file name; the folder is the one just set in
        // SQLScriptPath.
        mgr->AddUpdateSQLScripts(QFileInfo(upd.fileName()).fileName());
        return mgr;
    }
    // Pages that are not offered stay in pcMain and are merely hidden, so its count would include
    // them. The names come back in tab order.
    static QStringList VisibleTabs(const TfrmDBRepositoryMgrKW& w)
    {
        QStringList out;
        for (int i = 0; i < w.pcMain->count(); ++i)
            if (w.pcMain->isTabVisible(i))
                out << w.pcMain->widget(i)->objectName();
        return out;
    }
};

TEST_F(DBRepositoryMgrForm, UpdateOnlyShowsBothVersionsAndBringsTheRepositoryUpToDate)
{
    auto mgr = OldRepository();
    ASSERT_TRUE(mgr->IsDBUpdateNeeded());
    TfrmDBRepositoryMgrKW w;
    w.SetDBRepositoryMgr(mgr.get());
    w.SetActions({TDBRepositoryMgrActionKW::dbrmaUpdate});
    w.PreparePages();
    // Comparing the whole list also proves that no other page is visible.
    EXPECT_EQ(VisibleTabs(w), QStringList{"tsUpdate"});
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsUpdate);
    EXPECT_EQ(w.lblDescrUpdateDBVersCurrent->text(), "Current Version: 04.09.00");
    EXPECT_EQ(w.lblDescrUpdateDBVersNeeded->text(), "Needed Version: " + mgr->DBVersionNeeded());

    // Cancel on the first question: nothing logged, nothing changed.
    {
        // One answer is enough here: the size check below shows that Cancel ends the action before
        // a second question. The braces end this script of answers before the next one starts.
        ScriptedMessageBoxes boxes({mrCancel});
        w.btnUpdateDB->click();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "Do you want to continue with the action\r\n'Update Repository'?");
        EXPECT_EQ(mgr->LogTreeMessageList().LogTreeMessagesCount(), 0);
        EXPECT_TRUE(mgr->IsDBUpdateNeeded());
        EXPECT_FALSE(w.pcMain->isTabVisible(w.pcMain->indexOf(w.tsLogTree)));
    }
    // Cancel on the second question as well.
    {
        ScriptedMessageBoxes boxes({mrOk, mrCancel});
        w.btnUpdateDB->click();
        ASSERT_EQ(boxes.Shown().size(), 2u);
        EXPECT_TRUE(boxes.Shown()[1].Text.startsWith("This action will change the repository!\r\n"));
        EXPECT_TRUE(mgr->IsDBUpdateNeeded());
    }
    // The first two answers confirm the action; Enter then closes the report with its default
    // button.
    ScriptedMessageBoxes boxes({mrOk, mrOk, ScriptedMessageBoxes::Enter});
    w.btnUpdateDB->click();
    ASSERT_EQ(boxes.Shown().size(), 3u);
    const QString done = boxes.Shown()[2].Text;
    EXPECT_TRUE(done.startsWith("Operation: 'Update Repository' finished")) << done.toStdString();
    EXPECT_EQ(w.pnlLogStatus->text(), done);
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsLogTree);
    EXPECT_TRUE(w.pnlRunning->isHidden());
    EXPECT_FALSE(mgr->IsDBUpdateNeeded());
    EXPECT_EQ(mgr->GetDBVersionCurrent(), mgr->DBVersionNeeded());
    Exec("SELECT COUNT(*) FROM UPD_MARK"); // the update step ran
    // The closing entry is a root of the log, and the tree shows it.
    const auto roots = mgr->LogTreeMessageList().GetChildLogMessages(nullptr);
    // Stops the test before last() would be called on an empty list.
    ASSERT_FALSE(roots.isEmpty());
    EXPECT_EQ(roots.last()->LogTitle(), done);
    EXPECT_GE(w.LogTree->topLevelItemCount(), 1);
    // expandedTo takes the larger value for each side: a hint of 500 x 600 becomes 640 x 600.
    w.resize(w.sizeHint().expandedTo(QSize(640, 480)));
    w.show();
    Screenshot(w, "repository-db-manager");
}

TEST_F(DBRepositoryMgrForm, OperationsShowOnlyTheOfferedActions)
{
    auto mgr = OldRepository();
    TfrmDBRepositoryMgrKW w;
    w.SetDBRepositoryMgr(mgr.get());
    w.SetActions({TDBRepositoryMgrActionKW::dbrmaCreate});
    w.PreparePages();
    EXPECT_EQ(VisibleTabs(w), QStringList{"tsOperations"});
    // The window has not been shown, so isVisible would be false for every panel; isHidden tells
    // only what was hidden explicitly.
    EXPECT_FALSE(w.pnlCreateDB->isHidden());
    EXPECT_TRUE(w.pnlMaintainDB->isHidden());
    EXPECT_TRUE(w.pnlDropDB->isHidden());
    EXPECT_TRUE(w.pnlRecreateIndexes->isHidden());
    EXPECT_EQ(w.windowTitle(), mgr->ProjectName + " Repository Manager");

    TfrmDBRepositoryMgrKW three;
    three.SetDBRepositoryMgr(mgr.get());
    three.SetActions({TDBRepositoryMgrActionKW::dbrmaMaintain, TDBRepositoryMgrActionKW::dbrmaDrop,
                      TDBRepositoryMgrActionKW::dbrmaCreate});
    three.PreparePages();
    EXPECT_FALSE(three.pnlMaintainDB->isHidden());
    EXPECT_FALSE(three.pnlDropDB->isHidden());
    EXPECT_TRUE(three.pnlRecreateIndexes->isHidden());
    three.resize(three.sizeHint().expandedTo(QSize(640, 360)));
    three.show();
    Screenshot(three, "repository-db-manager-operations");
}

TEST_F(DBRepositoryMgrForm, RunScriptChecksTheFileFirstAndRemembersItsName)
{
    auto mgr = OldRepository();
    const QString script = dir.filePath("extra.sql");
    {
        TfrmDBRepositoryMgrKW w;
        w.SetDBRepositoryMgr(mgr.get());
        w.SetActions({TDBRepositoryMgrActionKW::dbrmaRunScript});
        w.PreparePages();
        EXPECT_EQ(VisibleTabs(w), QStringList{"tsRunScript"});
        // An empty name and a path without a file must both stop at this one box, before any
        // confirmation question.
        for (const QString& name : {QString(), dir.filePath("missing.sql")}) {
            w.edRunScript->setText(name);
            ScriptedMessageBoxes boxes({ScriptedMessageBoxes::Enter});
            w.btnRunSQLScript->click();
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].Text, "Please select a valid SQL script file.");
        }
        // The script is never run or even created; typing the name and closing the window must be
        // enough to keep it.
        w.edRunScript->setText(script);
    }
    // This window gets no manager and no PreparePages call, so the name must be filled in by its
    // construction.
    TfrmDBRepositoryMgrKW again;
    EXPECT_EQ(again.edRunScript->text(), script);
}

TEST_F(DBRepositoryMgrForm, EachQuestionNamesTheRepositoryAndEnterKeepsWhatADestroyingActionWouldTake)
{
    auto mgr = OldRepository();
    // With these two set, the question gains the lines about the repository and its database,
    // which the update test's question lacks.
    mgr->RepositoryName = "Old";
    mgr->RepositoryDatabase = dir.filePath("Old.sqlite");
    int connects = 0;
    // Counts each connected run and still calls ARun, without which a confirmed drop would do
    // nothing.
    mgr->RunConnected = [&](const std::function<void()>& ARun) {
        ++connects;
        ARun();
        return true;
    };
    TfrmDBRepositoryMgrKW w;
    w.SetDBRepositoryMgr(mgr.get());
    w.SetActions({TDBRepositoryMgrActionKW::dbrmaMaintain, TDBRepositoryMgrActionKW::dbrmaDrop,
                  TDBRepositoryMgrActionKW::dbrmaCreate});
    w.PreparePages();
    // Only Drop defaults to Cancel; the other two default to OK.
    const struct
    {
        QPushButton* Button;
        QString Action;
        int Default;
    } cases[] = {
        {w.btnDropDB, "Drop Repository", mrCancel},
        {w.btnMaintainDB, "Maintenance of Repository", mrOk},
        {w.btnCreateDB, "Create Repository", mrOk},
    };
    for (const auto& c : cases) {
        ScriptedMessageBoxes boxes({mrCancel});
        c.Button->click();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, "Do you want to continue with the action\r\n'" + c.Action +
                                             "'\r\non the repository 'Old'\r\n(database " + dir.filePath("Old.sqlite") +
                                             ")?");
        EXPECT_EQ(boxes.Shown()[0].DefaultButton, c.Default) << c.Action.toStdString();
    }
    // Enter on either question of Drop keeps the repository; nothing is connected for it.
    for (const bool okFirst : {false, true}) {
        // Without the first OK, Enter meets question one and a single box appears; with it, Enter
        // meets question two and there are two.
        ScriptedMessageBoxes boxes;
        if (okFirst)
            boxes.Answer(mrOk);
        boxes.Answer(ScriptedMessageBoxes::Enter);
        w.btnDropDB->click();
        ASSERT_EQ(boxes.Shown().size(), okFirst ? 2u : 1u);
        EXPECT_EQ(boxes.Shown().back().DefaultButton, mrCancel);
    }
    EXPECT_TRUE(dm->dbRepo().SchemaTableExists("DD_TABLE"));
    // Also covers the three cancelled actions above.
    EXPECT_EQ(connects, 0);
    // OK on both: the drop runs, connected through the manager.
    ScriptedMessageBoxes boxes({mrOk, mrOk, ScriptedMessageBoxes::Enter});
    w.btnDropDB->click();
    EXPECT_EQ(connects, 1);
    EXPECT_FALSE(dm->dbRepo().SchemaTableExists("DD_TABLE"));
}

TEST_F(DBRepositoryMgrForm, AnActionThatEndsWithErrorsSaysWhichInABox)
{
    auto mgr = OldRepository();
    // A table that takes the name of an index, so recreating that index fails (an error the action logs and
    // goes on from).
    QString index;
    {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        // Indexes that SQLite makes itself for PRIMARY KEY or UNIQUE have no SQL text and cannot
        // be dropped, so they are left out. The enclosing block ends the query before the index is
        // dropped, as an open read could lock the table.
        q.SetSQLText(
            "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = 'DD_TABLE' AND sql IS NOT NULL");
        q.Open();
        ASSERT_FALSE(q.Eof());
        index = q.Fields()[0].AsString();
    }
    // SQLite keeps tables and indexes in one namespace, so the index must go before a table can
    // take its name.
    Exec("DROP INDEX " + index);
    Exec("CREATE TABLE " + index + " (A INTEGER)");
    TfrmDBRepositoryMgrKW w;
    w.SetDBRepositoryMgr(mgr.get());
    w.SetActions({TDBRepositoryMgrActionKW::dbrmaRecreateIndexes});
    w.PreparePages();
    ScriptedMessageBoxes boxes({mrOk, mrOk, ScriptedMessageBoxes::Enter});
    w.btnRecreateIndexes->click();
    ASSERT_EQ(boxes.Shown().size(), 3u);
    const TMessageBoxRequestKW& done = boxes.Shown()[2];
    EXPECT_EQ(done.Kind, TMsgDlgTypeKW::mtWarning);
    // A clean run's text also begins with the operation and 'finished', so the words after that
    // are what tell the two apart.
    EXPECT_TRUE(done.Text.startsWith("Operation: 'Drop and Create all Indexes' finished with errors\r\n\r\n"))
        << done.Text.toStdString();
    EXPECT_TRUE(done.Text.contains("Error creating Index: ")) << done.Text.toStdString();
    EXPECT_TRUE(done.Text.contains(index)) << done.Text.toStdString();
}
