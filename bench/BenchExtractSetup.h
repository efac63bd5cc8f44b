#pragma once
// The set-up an extraction benchmark needs before its run: the program's data module over a definition file
// of its own in a temporary folder, a new SQLite repository of the given definition, open, and an empty copy
// of it for the floor.
#include "dmTalvex.h"
#include "kwADx.h"
#include "kwAppl.h"
#include "settings/Registry.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

// Creates the data module, the repository ARepo for ASetting (its name, ERP type and source filled by the
// caller) and the empty copy AFloorRepo, and opens the repository with the connection definitions looked up
// in ADir. Answers nullptr with the reason on stderr.
inline std::unique_ptr<TdmFrmTalvex> OpenNewBenchRepository(TApplicationSkemaKW& AAppl, const QTemporaryDir& ADir,
                                                            TTalvexRepoSetting& ASetting, const QString& ARepo,
                                                            const QString& AFloorRepo, const QString& ALanguage)
{
    {
        TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
        reg.WriteString("Pref", "RepoIniFileName", ADir.filePath("Talvex.ini"));
        reg.WriteString("Pref", "CurrentRepoLanguage_ID", ALanguage);
        QFile ini(ADir.filePath("Talvex.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return nullptr;
    }
    auto dm = std::make_unique<TdmFrmTalvex>(&AAppl);
    dm->DataModuleCreate();
    QFile::remove(ARepo);
    ASetting.RepoServerType = TSQLServerTypeKW::SQLServerSQLite;
    ASetting.RepoServerCharEncoding = TDBServerCharEncoding::dbsvr_Encoding_UTF8;
    ASetting.RepoSQLiteDBFileName = ARepo;
    {
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        mgr.SaveAsNewRepoSetting(ASetting);
        mgr.ReadRepoSettings();
        mgr.RepoSettings(mgr.FindRepoSettingIndexByIniFileSectionName(ASetting.IniFileSectionName))
            ->OpenRepoDB(dm->dbRepo(), true);
    }
    dm->CreateAndInitRepMgr(TSQLServerTypeKW::SQLServerSQLite, nullptr)->ExecuteCreateSQL();
    dm->DBRepoClose();
    QFile::remove(AFloorRepo);
    QFile::copy(ARepo, AFloorRepo);
    QString err;
    if (!dm->DBRepoOpenByIniFileSectionName(ASetting.IniFileSectionName, err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return nullptr;
    }
    ADxConnectionPool().SetCurrentUDLPath(ADir.path());
    return dm;
}
