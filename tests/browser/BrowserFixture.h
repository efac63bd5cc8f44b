#pragma once
// The browser started on a repository of its own: program settings whose definition file lies in a
// temporary folder, the main data module, the action module and the main window (not shown unless a test
// shows it). NewRepository creates an embedded repository from the program's scripts.
#include "actions/dmTalvexActions.h"
#include "TalvexPoolObj.h"
#include "dmTalvex.h"
#include "connections/kwADx.h"
#include "application/kwAppl.h"
#include "main/fMain.h"
#include "TalvexPoolObj.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"

#include "logging/kwLogTreeMsg.h"

#include <QFile>
#include <QImage>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace talvex::test {

// The error entries of a log, one line each, for failure messages.
inline QString LogErrors(const TLogTreeMessageListKW& ALog)
{
    QStringList out;
    for (int i = 0; i < ALog.LogTreeMessagesCount(); ++i) {
        const TLogTreeMessageKW* m = ALog.LogTreeMessages(i);
        if (m->LogType() == TLogTreeMessageTypeKW::lttSingleLog && m->LogResult() >= TLogTreeMessageResultKW::ltrError)
            out << m->LogTitle() + u' ' + m->LogMessage().join(u' ');
    }
    return out.join(u'\n');
}

// The texts of one column of a list's top-level rows.
inline QStringList ListColumn(const QTreeWidget* AList, int AColumn)
{
    QStringList texts;
    for (int r = 0; r < AList->topLevelItemCount(); ++r)
        texts << AList->topLevelItem(r)->text(AColumn);
    return texts;
}

// One application component per process, as in the program.
inline TApplicationSkemaKW& Application()
{
    static TApplicationSkemaKW app;
    return app;
}

class BrowserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        {
            TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
            reg.WriteString("Pref", "RepoIniFileName", Ini());
            reg.WriteString("Pref", "CurrentRepoLanguage_ID", "E");
            reg.WriteString("Pref", "LastRepoSettingIniFileSectionName", "");
            reg.WriteBool("Pref", "GUI_QuestionBeforeClose", false);
        }
        QFile f(Ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        dm = std::make_unique<TdmFrmTalvex>(&Application());
        dm->DataModuleCreate();
        actions = std::make_unique<TdmFrmTalvexActions>();
        mainWindow = std::make_unique<TfrmMain>(*actions);
    }
    void TearDown() override
    {
        mainWindow.reset();
        actions.reset();
        // The repository's object pool outlives this data module, so the next test's data module takes it
        // over instead of finding it freed.
        if (TObjectPool_Talvex* pool = ObjectPool_Talvex(); pool && dm && pool->OwnerSchemabank() == &dm->SkemaTalvex())
            pool->RegisterOwner(nullptr);
        dm.reset();
    }
    QString Ini() const { return dir.filePath("Talvex.ini"); }

    // A new embedded SAP repository with the program's tables and views; its definition's section name.
    QString NewRepository(const QString& AName)
    {
        TTalvexRepoSetting s;
        s.Name = AName;
        s.Description = AName + " for the browser tests";
        s.ERPType = TERPType::ERPTypeSAP;
        s.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
        s.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
        s.RepoSQLiteDBFileName = dir.filePath(AName + ".sqlite");
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(s);
        s.OpenRepoDB(dm->dbRepo(), true);
        dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
        dm->DBRepoClose();
        return s.IniFileSectionName;
    }
    void Exec(const QString& ASQL)
    {
        TADxQueryKW q;
        q.SetConnection(&dm->dbRepo());
        q.SetSQLText(ASQL);
        q.ExecSQL();
    }
    // Writes the window to $TALVEX_SCREENSHOT_DIR when it is set.
    static void Screenshot(QWidget& AWindow, const QString& AName)
    {
        const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR");
        if (out.isEmpty())
            return;
        AWindow.grab().toImage().save(out + "/" + AName + ".png");
    }

    QTemporaryDir dir;
    std::unique_ptr<TdmFrmTalvex> dm;
    std::unique_ptr<TdmFrmTalvexActions> actions;
    std::unique_ptr<TfrmMain> mainWindow;
};

} // namespace talvex::test
