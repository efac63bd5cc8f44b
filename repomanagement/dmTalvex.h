#pragma once
// The main data module: for the life of the process it owns the meta base of the repository schema, the
// repository connection ("TALVEX"), the application component, the source connection and the meta
// source, and the three settings objects. It opens and closes repositories by their definition, opens the
// source on demand and creates repository database managers configured for this program.
#include "database/kwDBRepositoryMgr.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"
#include "settings/TalvexTypes.h"

#include <QObject>
#include <QString>
#include <memory>

class TSchemabankKW;
class TMetaSourceKW;
class TApplicationSkemaKW;
class TADxConnectionKW;
class TLogTreeMessageKW;

// A start-up failure: the text the program shows before it ends.
class ETalvexStartupError : public Exception
{
public:
    using Exception::Exception;
};

class TdmFrmTalvex
{
public:
    static const QString DBVersionNeeded; // "05.00.00"

    // AApplication: an application component that already exists (tests, embedding programs); without it
    // the data module creates and owns its own.
    explicit TdmFrmTalvex(TApplicationSkemaKW* AApplication = nullptr);
    ~TdmFrmTalvex();
    TdmFrmTalvex(const TdmFrmTalvex&) = delete;
    TdmFrmTalvex& operator=(const TdmFrmTalvex&) = delete;

    // Where the meta file is searched instead of the executable's folder (tests); set before the creation.
    QString MetaSearchPath;

    // Opens the meta base and creates the settings; raises ETalvexStartupError with the text to show.
    void DataModuleCreate();
    // The creation of the program: on failure the error box is shown and the process ends.
    void DataModuleCreateOrExit();
    void DataModuleDestroy();

    TSchemabankKW& SkemaTalvex() const { return *FSkemaTalvex; }
    TADxConnectionKW& dbRepo() const { return *FdbRepo; }
    TADxConnectionKW& dbSource() const { return *FdbSource; }
    TApplicationSkemaKW& ApplicationKW() const { return *FApplication; }
    TMetaSourceKW& msTalvex() const { return *FmsTalvex; }

    bool DBRepoOpenByIniFileSectionName(const QString& AName, QString& AErrorString);
    // The repository whose definition has that name (the start parameter "/Repository=").
    bool DBRepoOpenByRepoName(const QString& ARepoName, QString& AErrorString);
    void DBRepoClose();
    void DBSourceOpenChecked(bool AForceReOpen);
    std::unique_ptr<TDBRepositoryMgrKW> CreateAndInitRepMgr(TLogTreeMessageKW* AParentLogTreeMessage);
    std::unique_ptr<TDBRepositoryMgrKW> CreateAndInitRepMgr(TSQLServerTypeKW ARepoServerType,
                                                            TLogTreeMessageKW* AParentLogTreeMessage);

    // The checks of an opened repository, in the order the repository selection makes them: the minimal
    // tables, the schema version (false with AUpdateNeeded when it is lower, an error when it is higher),
    // all tables, the ERP type, the languages. AInfo gets the language note.
    bool DBRepoCheckOpened(QString& AErrorString, QString& AInfo, bool& AUpdateNeeded);

    void ApplicationKWAddStartParamDescr(QStringList& ADescr) const;
    QString SkemaTalvexAddAssistWhere(const QString& AAssistEntity, const QString& AWhere) const;
    // Lists of table and view types keep the types the open repository's ERP type knows, with their texts.
    void SkemaTalvexFilterLookupItems(const QString& ADomainName, QStringList& AValues,
                                      QStringList& ADescriptions) const;

    // A definition file beside the executable (or the user's data folder) when there is none yet: the
    // shipped default with its Demo repository is copied there.
    static void EnsureDefaultRepoDefinitionFile();

private:
    std::unique_ptr<TSchemabankKW> FSkemaTalvex;
    std::unique_ptr<TADxConnectionKW> FdbRepo;
    std::unique_ptr<TApplicationSkemaKW> FOwnApplication;
    TApplicationSkemaKW* FApplication = nullptr;
    std::unique_ptr<TADxConnectionKW> FdbSource;
    std::unique_ptr<TMetaSourceKW> FmsTalvex;
    std::unique_ptr<TTalvexProgSetting> FProgSetting;
    std::unique_ptr<TTalvexGlobalSetting> FGlobalSetting;
    std::unique_ptr<TTalvexRepoSetting> FRepoSetting;
};

// The process's main data module; set while one exists.
extern TdmFrmTalvex* dmFrmTalvex;
