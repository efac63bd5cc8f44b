/*
 * Brings the program's main data module up and down, and opens, checks and closes repositories
 * through it. The constructor only builds the components and publishes the module in dmFrmTalvex;
 * DataModuleCreate then opens the meta base, creates the three settings objects and publishes each
 * in its global pointer. Opening a repository reads its definition into TalvexRepoSetting,
 * connects FdbRepo and completes a broken-off re-creation; DBRepoCheckOpened is a separate, later
 * step that decides whether its version and content fit. The repository, source and manager
 * methods dereference TalvexRepoSetting, so they need DataModuleCreate to have succeeded first.
 */
#include "dmTalvex.h"

#include "TalvexObj.h"
#include "TalvexPoolObj.h"
#include "application/kwAppl.h"
#include "connections/kwADx.h"
#include "database/TalvexRepoRecreate.h"
#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjEntity.h"
#include "schemabank/kwSchBank.h"
#include "settings/TalvexProgSettings.h"
#include "utils/kwError.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <cstdlib>

TdmFrmTalvex* dmFrmTalvex = nullptr;

// CreateAndInitRepMgr hands this to each manager and DBRepoCheckOpened compares the repository
// against it, so raising it makes repositories of the former version ask for an update.
const QString TdmFrmTalvex::DBVersionNeeded = QStringLiteral("05.00.00");

namespace {

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

// The shipped files are looked up beside the executable, then in ../share/talvex of the install prefix.
QString ShippedFile(const QString& AName)
{
    // TalvexExeFolder ends in a slash, so names are appended directly. The first hit wins, and a
    // folder counts as a hit too, which is how "Demo" and "Samples/JDE" are found. An empty result
    // means the item was not shipped.
    for (const QString& dir : {TalvexExeFolder(), TalvexExeFolder() + QStringLiteral("../share/talvex/")}) {
        const QString path = dir + AName;
        if (QFileInfo::exists(path))
            return QFileInfo(path).absoluteFilePath();
    }
    return {};
}

// Merges one folder into another, going down into subfolders. A file that already exists in the
// target keeps its content, so a user's changed copy survives.
void CopyTree(const QString& AFrom, const QString& ATo)
{
    const QDir from(AFrom);
    QDir().mkpath(ATo);
    for (const QFileInfo& fi : from.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = ATo + u'/' + fi.fileName();
        if (fi.isDir())
            CopyTree(fi.absoluteFilePath(), target);
        else if (!QFileInfo::exists(target))
            QFile::copy(fi.absoluteFilePath(), target);
    }
}

} // namespace

TdmFrmTalvex::TdmFrmTalvex(TApplicationSkemaKW* AApplication)
{
    // Nothing is opened in the constructor, which leaves the caller room to set MetaSearchPath
    // before DataModuleCreate.
    FSkemaTalvex = std::make_unique<TSchemabankKW>();
    FSkemaTalvex->SetProjectDefName(QStringLiteral("TALVEX"));
    FSkemaTalvex->OnAddAssistWhere = [this](TEntityKW* AAssistEntity, TEntityKW*, db::Field*, TMetaEntityViewKW,
                                            QString& AWhere) {
        // Without an assist entity the condition passed in stays as it is.
        if (AAssistEntity)
            AWhere = SkemaTalvexAddAssistWhere(AAssistEntity->Name(), AWhere);
    };
    FSkemaTalvex->OnFilterLookupItems = [this](TDomainKW* ADomain, QStringList& AValues, QStringList& AItems,
                                               db::Field*) {
        if (ADomain)
            SkemaTalvexFilterLookupItems(ADomain->Name(), AValues, AItems);
    };
    FdbRepo = std::make_unique<TADxConnectionKW>(QStringLiteral("dbRepo"));
    FdbRepo->SetConnectionName(QStringLiteral("TALVEX"));
    // FApplication is the pointer used from here on in both cases. A component passed in stays the
    // caller's and must outlive this module's use of it; one made here is held by FOwnApplication.
    if (AApplication) {
        FApplication = AApplication;
    } else {
        FOwnApplication = std::make_unique<TApplicationSkemaKW>();
        FApplication = FOwnApplication.get();
    }
    // The framework's own settings (the database explorer's places, the help viewer) live with the
    // program's settings, not under a folder of their own.
    FApplication->OnGetProjectRegistryKey = [](TRegRootKey&, QString& ASubKey) {
        ASubKey = TTalvexProgSetting::OemVersionRegistryKey();
    };
    FApplication->SetEpochPivot(50);
    FApplication->IncSearchDelay = 3000;
    FApplication->OnAddStartParamDescr = [this](QStringList& ADescr) { ApplicationKWAddStartParamDescr(ADescr); };
    FdbSource = std::make_unique<TADxConnectionKW>(QStringLiteral("dbSource"));
    FmsTalvex = std::make_unique<TMetaSourceKW>();
    FmsTalvex->SetProjectDefName(QStringLiteral("TALVEX"));
    // Comes after the handlers and options above are set, so they are in place when the component
    // is told it is loaded. A component passed in does not get this call here.
    if (FOwnApplication)
        FOwnApplication->Loaded();
    dmFrmTalvex = this;
}

TdmFrmTalvex::~TdmFrmTalvex()
{
    // The settings go first, while the connections and the meta base still exist. The meta source
    // is then freed ahead of the meta base it was given in DataModuleCreate.
    DataModuleDestroy();
    FmsTalvex.reset();
    FdbSource.reset();
    FdbRepo.reset();
    FSkemaTalvex.reset();
    // A module created later may have taken over the global pointer; it must not be cleared on
    // that one's behalf.
    if (dmFrmTalvex == this)
        dmFrmTalvex = nullptr;
}

void TdmFrmTalvex::DataModuleCreate()
{
    // The start-up is split into two try blocks so that a meta base that will not open gets its
    // own message, apart from a failure of the settings. Both leave as ETalvexStartupError, the
    // one type DataModuleCreateOrExit catches.
    try {
        // Has to be set before Open, which is when the meta file is searched.
        if (!MetaSearchPath.isEmpty())
            FSkemaTalvex->SetExePathForMetaSearch(MetaSearchPath);
        FSkemaTalvex->Open();
        // The repository's classes find their meta entities through the pool the meta base owns; a pool
        // already freed with an earlier meta base (tests) is not made again.
        if (TObjectPool_Talvex* pool = ObjectPool_Talvex())
            pool->RegisterOwner(FSkemaTalvex.get());
    } catch (const std::exception& e) {
        throw ETalvexStartupError(
            QStringLiteral("problems to connect to the meta information talvex.mta!\r\nError-Msg: ") + ErrorText(e));
    }
    try {
        FmsTalvex->SetSchemabank(FSkemaTalvex.get());
        FmsTalvex->Open();
        auto prog = std::make_unique<TTalvexProgSetting>();
        // The global pointer is set before the options are read because
        // EnsureDefaultRepoDefinitionFile, two steps on, asks RepoSettingIniFileName, which looks
        // at TalvexProgSetting->RepoIniFileName. With a stored path of D:/repos/team.ini the
        // default file is made there; in another order it would land in the program's default
        // place. Moving the unique_ptr does not move the object, so the pointer stays good.
        TalvexProgSetting = prog.get();
        FProgSetting = std::move(prog);
        FProgSetting->ReadFromReg_Options_All();
        EnsureDefaultRepoDefinitionFile();
        FGlobalSetting = std::make_unique<TTalvexGlobalSetting>();
        TalvexGlobalSetting = FGlobalSetting.get();
        FRepoSetting = std::make_unique<TTalvexRepoSetting>();
        TalvexRepoSetting = FRepoSetting.get();
        // The repository rows map ERP data types and pick the listing language through the open repository.
        SetTalvexDataTypeMapper([](const QString& AERPType, int& ALen, int& ADec) {
            return TalvexRepoSetting ? TalvexRepoSetting->DataTypeMapping_GetRepoDD_DataType(AERPType, ALen, ADec)
                                     : QString();
        });
        // The language is looked up at each call, so a switch of language or repository takes
        // effect without setting the callback again. A null text is returned when the repository
        // has no more than one language or a setting is absent.
        SetTalvexListLanguage([] {
            return TalvexRepoSetting && TalvexProgSetting && TalvexRepoSetting->RepoMoreThanOneLanguage()
                       ? TalvexProgSetting->CurrentRepoLanguage_ID
                       : QString();
        });
    } catch (const std::exception& e) {
        throw ETalvexStartupError(QStringLiteral("problems while starting up the application!\r\nError-Msg: ") +
                                  ErrorText(e));
    }
}

void TdmFrmTalvex::DataModuleCreateOrExit()
{
    try {
        DataModuleCreate();
    } catch (const ETalvexStartupError& e) {
        // A message box needs a widget application and a screen. A console program, or one on the
        // offscreen platform, gets the text on stderr, where no one has to click it away.
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) &&
            QGuiApplication::platformName() != u"offscreen")
            QMessageBox::critical(nullptr, TTalvexProgSetting::OemVersionNameShort(), e.Message());
        else
            std::fprintf(stderr, "%s\n", e.what());
        // Ends the process at once, without static destructors or exit handlers, so the half-built
        // module is not torn down. The exit code 1 tells a calling script of the failure.
        std::_Exit(1);
    }
}

// Undoes DataModuleCreate but keeps the connections, the meta base and the meta source themselves,
// which the destructor frees. It may be called explicitly and then run again from the destructor:
// the second time FProgSetting is null and nothing is written.
void TdmFrmTalvex::DataModuleDestroy()
{
    if (FdbSource)
        FdbSource->Close();
    if (FdbRepo)
        FdbRepo->Close();
    // The callbacks read the settings through the global pointers, so they are taken out before
    // those settings go.
    SetTalvexDataTypeMapper(nullptr);
    SetTalvexListLanguage(nullptr);
    // Each global pointer is cleared before its object is freed, so that code running during the
    // destruction finds null rather than a dying object.
    TalvexRepoSetting = nullptr;
    FRepoSetting.reset();
    if (FProgSetting) {
        try {
            // Only the GUI preference is stored at shutdown; the other groups have Write methods
            // of their own. An exception is swallowed because this also runs from the destructor,
            // where one that escaped would terminate the program, and a lost preference must not
            // stop the rest of the release.
            FProgSetting->WriteToReg_Options_Pref_GUI();
        } catch (const std::exception&) {
        }
    }
    TalvexProgSetting = nullptr;
    FProgSetting.reset();
    TalvexGlobalSetting = nullptr;
    FGlobalSetting.reset();
}

void TdmFrmTalvex::EnsureDefaultRepoDefinitionFile()
{
    // An existing definition file ends the method at once, so the user's repositories are never
    // overwritten and a deleted Demo folder does not come back as long as the file is there.
    const QString target = RepoSettingIniFileName();
    if (QFileInfo::exists(target))
        return;
    const QString shipped = ShippedFile(TTalvexProgSetting::OemVersionExecuteName() + QStringLiteral(".ini"));
    // Without a shipped default the Demo, its connections and the JDE samples are left out as
    // well, since the definitions that refer to them would be missing.
    if (shipped.isEmpty() || QFileInfo(shipped).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return;
    // QFile::copy does not create folders, so the target's folder is made first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::copy(shipped, target);
    const QString demo = ShippedFile(QStringLiteral("Demo"));
    if (!demo.isEmpty())
        CopyTree(demo, QFileInfo(target).absolutePath() + QStringLiteral("/Demo"));
    // The Demo repositories' source connections: connection definitions are found beside the definition file.
    for (const char* name : {"SAPSAMPLE.udl", "PSOFTSAMPLE.udl", "JDESAMPLE.udl", "SIEBELSAMPLE.udl", "EBSSAMPLE.udl",
                             "SAPBWSAMPLE.udl"}) {
        // A sample that was not shipped is skipped and the others still follow. QFile::copy
        // refuses to replace an existing file, so a connection the user has adapted stays.
        const QString udl = QLatin1String(name);
        const QString demoSource = ShippedFile(udl);
        if (!demoSource.isEmpty())
            QFile::copy(demoSource, QFileInfo(target).absolutePath() + u'/' + udl);
    }
    // The JD Edwards Demo reads its XML definition files from a folder named relative to the definition file.
    const QString jdeFiles = ShippedFile(QStringLiteral("Samples/JDE"));
    if (!jdeFiles.isEmpty())
        CopyTree(jdeFiles, QFileInfo(target).absolutePath() + QStringLiteral("/Samples/JDE"));
}

// Switches to the repository of one definition section. Both connections are closed first, the
// source too because it belongs to the repository being left; after a failure they stay closed.
// Errors from reading the definition onwards come back as false with AErrorString filled, not as
// exceptions.
bool TdmFrmTalvex::DBRepoOpenByIniFileSectionName(const QString& AName, QString& AErrorString)
{
    AErrorString.clear();
    FdbSource->Close();
    FdbRepo->Close();
    try {
        // Read aside first: a definition that cannot be read leaves the current one as it was.
        TTalvexRepoSetting probe;
        // The same section is read twice on purpose: if the probe throws, TalvexRepoSetting has
        // not been touched yet.
        probe.SetIniFileSectionName(AName);
        probe.ReadFromIni_All();
        TalvexRepoSetting->SetIniFileSectionName(AName);
        TalvexRepoSetting->ReadFromIni_All();
        // The definition's runtime information goes to the connection and the meta base before the
        // connection is opened.
        TalvexRepoSetting->SyncRuntimeInfoTo(*FdbRepo, *FSkemaTalvex);
        TalvexRepoSetting->OpenRepoDB(*FdbRepo, false);
        // A re-creation that did not end (killed, or a lock met on a database that commits each table's
        // definition) may have left it without tables: it ends now, from the rows it kept.
        FinishInterruptedRepoRecreation(*CreateAndInitRepMgr(nullptr), *FdbRepo, *TalvexRepoSetting);
        // The languages are this repository's own, not those of the repository open before (nor none at
        // start-up): with two or more, the lists show the current language rather than any first text.
        try {
            // The note is dropped here. DBRepoCheckOpened runs the same synchronization again,
            // hands its note to the caller and treats a failure as an error, where this place lets
            // it pass.
            QString info;
            TalvexRepoSetting->RepoDBSyncLanguages(info, *FdbRepo);
        } catch (const std::exception&) {
            // A repository without its language table (a Demo file still to be filled) opens without languages.
        }
        return true;
    } catch (const std::exception& e) {
        // A step after the connection was made may have failed, so it is closed again.
        // TalvexRepoSetting may by then already hold the new definition, so false does not mean
        // that the former one is still loaded.
        FdbRepo->Close();
        AErrorString = ErrorText(e);
        return false;
    }
}

// Turns the name into a section of the definition file and leaves the rest to
// DBRepoOpenByIniFileSectionName. With an unknown name the method returns before that call, so the
// repository open until now stays open.
bool TdmFrmTalvex::DBRepoOpenByRepoName(const QString& ARepoName, QString& AErrorString)
{
    try {
        TTalvexRepoSettingMgr mgr;
        mgr.ReadRepoSettings();
        const QString section = mgr.FindRepoSettingIniFileSectByRepoName(ARepoName);
        if (section.isEmpty()) {
            AErrorString = QStringLiteral("Repository ") + QuotedStr(ARepoName) +
                           QStringLiteral(" is not defined in the repository definition file ") +
                           QuotedStr(mgr.IniFileName());
            return false;
        }
        return DBRepoOpenByIniFileSectionName(section, AErrorString);
    } catch (const std::exception& e) {
        AErrorString = ErrorText(e);
        return false;
    }
}

void TdmFrmTalvex::DBRepoClose()
{
    // Only the connection is closed. TalvexRepoSetting keeps the definition, and the source
    // connection is left alone.
    FdbRepo->Close();
}

// Connects the source on first need. Opening a repository closes the source, so the next call here
// connects with the new repository's definition; with AForceReOpen a live connection is dropped
// and made again, for instance after the definition was changed.
void TdmFrmTalvex::DBSourceOpenChecked(bool AForceReOpen)
{
    if (FdbSource->Connected() && !AForceReOpen)
        return;
    FdbSource->Close();
    try {
        FdbSource->SetConnectionName(QStringLiteral("ERPSource"));
        TalvexRepoSetting->OpenSourceDB(*FdbSource);
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("Database connection to the source failed to open\r\nDetails: ") + ErrorText(e));
    }
}

std::unique_ptr<TDBRepositoryMgrKW> TdmFrmTalvex::CreateAndInitRepMgr(TLogTreeMessageKW* AParentLogTreeMessage)
{
    // Takes the server type from the loaded definition; the other overload serves a caller that
    // names the type itself.
    return CreateAndInitRepMgr(TalvexRepoSetting->RepoServerType, AParentLogTreeMessage);
}

std::unique_ptr<TDBRepositoryMgrKW> TdmFrmTalvex::CreateAndInitRepMgr(TSQLServerTypeKW ARepoServerType,
                                                                      TLogTreeMessageKW* AParentLogTreeMessage)
{
    // The caller owns the manager, but it works on FdbRepo and FSkemaTalvex through plain
    // pointers, so it must be gone before this module is.
    auto mgr = std::make_unique<TDBRepositoryMgrKW>();
    mgr->Init(FdbRepo.get(), AParentLogTreeMessage);
    mgr->ProjectName = TTalvexProgSetting::OemVersionExecuteName();
    mgr->SQLServerType = ARepoServerType;
    // The script path is set only if the folder exists; otherwise the manager keeps the path it
    // has by itself.
    const QString scripts = TalvexExeFolder() + QStringLiteral("SQLScripts/");
    if (QFileInfo(scripts).isDir())
        mgr->SQLScriptPath = scripts;
    mgr->SetDBVersionNeeded(DBVersionNeeded);
    mgr->AddCreateSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_Tables.sql"));
    mgr->AddDropSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_drop.sql"));
    // The order of registration matters for these two: the script that drops the views stands
    // ahead of the one that creates them.
    mgr->AddMaintenanceSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_Views_Drop.sql"));
    mgr->AddMaintenanceSQLScripts(QStringLiteral("TALVEX_$SERVERTYPE$_Views.sql"));
    mgr->ObjectPool = FSkemaTalvex.get();
    return mgr;
}

// Stops at the first check that fails and gives its reason in AErrorString. AUpdateNeeded is true
// for just one of the false results, the lower version, so a caller can offer the update there and
// report the others as errors.
bool TdmFrmTalvex::DBRepoCheckOpened(QString& AErrorString, QString& AInfo, bool& AUpdateNeeded)
{
    // Both are reset before the first check, so an early return does not hand back values from an
    // earlier call.
    AUpdateNeeded = false;
    AInfo.clear();
    TTalvexRepoSetting& repo = *TalvexRepoSetting;
    if (!repo.RepoDBMinEntityForUpdateCheck(AErrorString, *FdbRepo))
        return false;
    try {
        auto mgr = CreateAndInitRepMgr(nullptr);
        const QString current = mgr->GetDBVersionCurrent();
        // The versions are compared as numbers, not as texts. A higher one is refused outright, a
        // lower one is reported as updatable, and equal ones go on to the full checks.
        const int have = TDBRepositoryMgrKW::VersionNumberOf(current);
        const int need = TDBRepositoryMgrKW::VersionNumberOf(DBVersionNeeded);
        if (have > need) {
            AErrorString = QStringLiteral("The Repository has the version ") + QuotedStr(current) +
                           QStringLiteral(", newer than the version ") + QuotedStr(DBVersionNeeded) +
                           QStringLiteral(" this program knows.\r\nPlease use a newer program version.");
            return false;
        }
        if (have < need) {
            AUpdateNeeded = true;
            AErrorString = QStringLiteral("The Repository has the version ") + QuotedStr(current) +
                           QStringLiteral(" and needs an update to ") + QuotedStr(DBVersionNeeded);
            return false;
        }
    } catch (const std::exception& e) {
        AErrorString = ErrorText(e);
        return false;
    }
    // Comes after the version comparison, so that an older repository is reported as needing an
    // update and not as lacking tables.
    if (!repo.RepoDBFullEntityCheck(AErrorString, *FdbRepo, *FSkemaTalvex))
        return false;
    if (!repo.RepoDBERPTypeCheck(AErrorString, *FdbRepo))
        return false;
    try {
        repo.RepoDBSyncLanguages(AInfo, *FdbRepo);
    } catch (const std::exception& e) {
        AErrorString = ErrorText(e);
        return false;
    }
    return true;
}

void TdmFrmTalvex::SkemaTalvexFilterLookupItems(const QString& ADomainName, QStringList& AValues,
                                                QStringList& ADescriptions) const
{
    // Without a repository setting there is no ERP type to filter by, and the lists keep all their
    // entries.
    if (!TalvexRepoSetting)
        return;
    // Builds both lists anew and replaces them together, so a value and its description keep the
    // same index. The descriptions passed in are not used: each text is worked out from its code,
    // so the incoming lists need not match in length.
    auto filter = [&](auto AKeep, auto AText) {
        QStringList values, texts;
        for (qsizetype i = 0; i < AValues.size(); ++i) {
            if (!AKeep(AValues.at(i)))
                continue;
            values << AValues.at(i);
            texts << AText(AValues.at(i));
        }
        AValues = values;
        ADescriptions = texts;
    };
    if (ADomainName.compare(QStringLiteral("DD_TableType"), Qt::CaseInsensitive) == 0) {
        const TDD_TableTypeSet set = TalvexRepoSetting->SupportedDD_TableTypeSet();
        filter(
            [&](const QString& code) {
                // The code is turned into a type and back again, and only an exact match counts.
                // If an unknown code "?" were read as a type written "T", the comparison of "T"
                // with "?" would drop it instead of listing it under that type's text.
                const TDD_TableType t = TDD_TableType_Enum::StringToType(code);
                return TDD_TableType_Enum::TypeToString(t) == code && set.Contains(t);
            },
            [](const QString& code) {
                return TDD_TableType_Enum::TypeToDescText(TDD_TableType_Enum::StringToType(code));
            });
    } else if (ADomainName.compare(QStringLiteral("DD_ViewType"), Qt::CaseInsensitive) == 0) {
        const TDD_ViewTypeSet set = TalvexRepoSetting->SupportedDD_ViewTypeSet();
        filter(
            [&](const QString& code) {
                // The same two tests as for the table types: the code must survive the way to the
                // type and back, and the repository must support that type.
                const TDD_ViewType t = TDD_ViewType_Enum::StringToType(code);
                return TDD_ViewType_Enum::TypeToString(t) == code && set.Contains(t);
            },
            [](const QString& code) {
                return TDD_ViewType_Enum::TypeToDescText(TDD_ViewType_Enum::StringToType(code));
            });
    }
}

void TdmFrmTalvex::ApplicationKWAddStartParamDescr(QStringList& ADescr) const
{
    const QString exe = TTalvexProgSetting::OemVersionExecuteName() + QStringLiteral(".exe ");
    // Appends two blocks of four lines: a blank, the parameter, its description and an example.
    // The examples carry the edition's own program name.
    ADescr << QString() << QStringLiteral("/Repository=<RepositoryName>")
           << QStringLiteral("Repository name that should be opened by default")
           << QStringLiteral("Example: ") + exe + QStringLiteral("/Repository=\"ERP London\"") << QString()
           << QStringLiteral("/UseAnyDACFileMonitor=<TraceFileName>")
           << QStringLiteral("Traces DBMS traffic to a file (only for support cases)")
           << QStringLiteral("Example: ") + exe + QStringLiteral("/UseAnyDACFileMonitor=c:\\temp\\Talvex.trc");
}

QString TdmFrmTalvex::SkemaTalvexAddAssistWhere(const QString& AAssistEntity, const QString& AWhere) const
{
    // For this entity the returned condition takes the place of AWhere and is not added to it.
    // With the current language "E" the result is DD_LANGUAGE_ID = 'E'. Other entities, or a call
    // without program settings, get AWhere back unchanged.
    if (AAssistEntity.compare(QStringLiteral("V_DD_TREENODECLASS"), Qt::CaseInsensitive) == 0 && TalvexProgSetting)
        return QStringLiteral("DD_LANGUAGE_ID = ") + QuotedStr(TalvexProgSetting->CurrentRepoLanguage_ID);
    return AWhere;
}
