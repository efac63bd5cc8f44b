#pragma once
// The schema bank gives a program its meta model: named by a project, it finds the project's meta file,
// loads and checks it, and keeps it for the life of the program. The process-wide pool registers every
// schema bank by project name; at run time a project has at most one. Data-aware components name a meta
// source instead of a schema bank, and keep meta links that resolve entities and columns while the
// source is active.
//
// Ownership: a schema bank belongs to its QObject parent (the data module that holds it) or, without
// one, to the pool. The pool frees the banks still registered at program end; freeing a bank removes it
// from its parent's children, so each bank is freed exactly once whichever goes first. Never hold a
// schema bank in a unique_ptr.
//
// There are no form files: the owner sets the properties in code and then opens the bank (Open or
// SetConnected), so no connected state is stored or deferred to a loaded step.
//
// Apart from the open and close events and OnFillCustomLookupItems, the events below are fired by the
// field helpers, datasets, relationship links and data-aware controls that find their schema bank
// through a meta source; a handler lets the program adjust texts, formats, defaults and conditions.
//
//     auto* bank = new TSchemabankKW(dataModule);    // registers with SchemabankPool()
//     bank->SetProjectDefName("TALVEX");             // a second bank for TALVEX raises here
//     bank->Open();                                  // finds, reads and checks TALVEX.mta
//     bank->Meta()->GetEntityByName("DD_TABLE");
#include "dataaware/kwMetTyp.h"
#include "metaobjects/kwMetObjMeta.h"
#include "objects/kwStdObj.h"
#include "schemabank/kwSchBankSettings.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

class TSchemabankKW;
class TMetaSourceKW;
class TMetaLinkKW;
class TRelatLinkKW;
class TSchemabankDataSetListKW;
class QWidget;
namespace db {
class DataSet;
class Field;
} // namespace db

// Which text of a query-by-example condition a special-function handler receives.
enum class TSchemabankQBESpecFuncKW { skemaQBESpecFuncForParams, skemaQBESpecFuncForFields };

using TSchemabankNotifyEventKW = std::function<void(TSchemabankKW& Schemabank)>;
using TFillCustomLookupItemsEventKW = std::function<void(TDomainKW* ADomain, QStringList& AItems)>;
using TSchemabankAddAssistWhereEventKW =
    std::function<void(TEntityKW* AssistEntity, TEntityKW* ChildEntity, db::Field* AField,
                       TMetaEntityViewKW lViewMode, QString& AWhereStr)>;
using TSchemabankUserAssistEventKW = std::function<void(db::Field* AField, TEntityKW* AssistEntity)>;
using TSchemabankDataSetEventKW = std::function<void(TEntityKW* AEntity, db::DataSet* ADataSet, QWidget* ACurForm)>;
using TSchemabankFieldEventKW = std::function<void(TDomainKW* ADomain, db::Field* AField)>;
using TSchemabankCreateSubCompEventKW =
    std::function<void(TDomainKW* ADomain, QObject* ASubComponent, db::Field* AField)>;
using TSchemabankFilterLookupItemsEventKW =
    std::function<void(TDomainKW* ADomain, QStringList& AValues, QStringList& AItems, db::Field* AField)>;
using TSchemabankFldValidEventKW = std::function<void(TDomainKW* ADomain, db::Field* AField, bool& AError)>;
using TSchemabankFldSetTextEventKW = std::function<void(TDomainKW* ADomain, db::Field* AField, QString& AText)>;
using TSchemabankFldGetTextEventKW =
    std::function<void(TDomainKW* ADomain, db::Field* AField, QString& AText, bool DisplayText)>;
using TSchemabankAttributeResolveEventKW =
    std::function<void(db::Field* AField, db::DataSet* ADataSet, QString& AText)>;
using TSchemabankEntityResolveEventKW =
    std::function<void(TEntityKW* AEntity, db::DataSet* ADataSet, QString& AText)>;
using TSchemabankQBECompOperatorEventKW =
    std::function<void(TDomainKW* ADomain, db::Field* AField, TSQLCompOperator& AOpt, bool AFirstLine)>;
using TSchemabankQBECompOperatorSetEventKW =
    std::function<void(TDomainKW* ADomain, db::Field* AField, TSQLCompOperatorSet& ASet)>;
using TSchemabankQBESpecialFuncEventKW = std::function<void(TDomainKW* ADomain, db::Field* AField, QString& AStmt,
                                                            TSchemabankQBESpecFuncKW AStmtType)>;

// Base of the objects a schema bank owns and tells when it opened (object pools, security pools).
// Attached, a pool belongs to its schema bank, which frees it; RegisterOwner(nullptr) hands it back.
class TSchemabankOwnedPoolKW
{
public:
    TSchemabankOwnedPoolKW() = default;
    virtual ~TSchemabankOwnedPoolKW();
    TSchemabankOwnedPoolKW(const TSchemabankOwnedPoolKW&) = delete;
    TSchemabankOwnedPoolKW& operator=(const TSchemabankOwnedPoolKW&) = delete;

    TSchemabankKW* OwnerSchemabank() const { return FOwnerSchemabank; }
    // Attaches the pool to a connected schema bank, moves it to another or detaches it (nullptr).
    void RegisterOwner(TSchemabankKW* ASchemabank);

    // Creates a pool and attaches it; the schema bank owns it from then on.
    template <class P, class... Args>
    static P* CreateFor(TSchemabankKW& ASchemabank, Args&&... AArgs)
    {
        auto pool = std::make_unique<P>(std::forward<Args>(AArgs)...);
        pool->RegisterOwner(&ASchemabank);
        return pool.release();
    }

protected:
    friend class TSchemabankKW;

    virtual void DoBeforeRegisterOwner(TSchemabankKW* /*ASchemabank*/) {}
    virtual void DoAfterRegisterOwner() {}
    virtual void DoBeforeUnregisterOwner() {}
    virtual void DoAfterUnregisterOwner() {}
    virtual void DoSchemabankOpened() {}

private:
    TSchemabankKW* FOwnerSchemabank = nullptr;
};

class TSchemabankKW : public QObject
{
public:
    explicit TSchemabankKW(QObject* AOwner = nullptr);
    ~TSchemabankKW() override;

    TSchemabankNotifyEventKW OnSkemaBeforeOpen;
    TSchemabankNotifyEventKW OnSkemaAfterOpen;
    TSchemabankNotifyEventKW OnSkemaBeforeClose;
    TSchemabankNotifyEventKW OnSkemaAfterClose;
    TSchemabankAddAssistWhereEventKW OnAddAssistWhere;
    TSchemabankUserAssistEventKW OnUserAssist;
    TSchemabankDataSetEventKW OnAssistResolveInMemLoaded;
    TSchemabankFieldEventKW OnUserButtonClick;
    TSchemabankCreateSubCompEventKW OnDBFieldCreateSubComp;
    // Fills the items ("key|description|special type" lines) of a CustomLookup domain at open.
    TFillCustomLookupItemsEventKW OnFillCustomLookupItems;
    TSchemabankFilterLookupItemsEventKW OnFilterLookupItems;
    TSchemabankDataSetEventKW DSOnNewRecord;
    TSchemabankDataSetEventKW DSBeforePost;
    TSchemabankDataSetEventKW DSAfterPost;
    TSchemabankDataSetEventKW DSBeforeInsert;
    TSchemabankDataSetEventKW DSAfterInsert;
    TSchemabankDataSetEventKW DSBeforeCancel;
    TSchemabankDataSetEventKW DSAfterCancel;
    TSchemabankDataSetEventKW DSBeforeDelete;
    TSchemabankDataSetEventKW DSAfterDelete;
    TSchemabankDataSetEventKW DSBeforeEdit;
    TSchemabankDataSetEventKW DSAfterEdit;
    TSchemabankFieldEventKW OnFldDefault;
    TSchemabankFieldEventKW OnFldFormat;
    TSchemabankFldValidEventKW OnFldValid;
    TSchemabankFldSetTextEventKW OnFldSetText;
    TSchemabankFldGetTextEventKW OnFldGetText;
    TSchemabankAttributeResolveEventKW OnAttributeResolve;
    TSchemabankEntityResolveEventKW OnEntityResolve;
    TSchemabankQBECompOperatorEventKW OnQBECompOperator;
    TSchemabankQBECompOperatorSetEventKW OnQBECompOperatorSet;
    TSchemabankQBESpecialFuncEventKW OnQBESpecialFunc;

    // Null while not connected.
    TMetaKW* Meta() const { return FMeta.get(); }
    const QString& ProjectDefName() const { return FProjectDefName; }
    // Stored upper-cased; refused while connected; at run time unique among the pool's schema banks.
    void SetProjectDefName(const QString& AValue);
    bool Connected() const { return FMeta != nullptr && FMeta->Active(); }
    void SetConnected(bool AValue) { AValue ? Open() : Close(); }
    bool CreatedByPoolForDesignTime() const { return FCreatedByPoolForDesignTime; }
    int MetaSourceCount() const { return FMetaSources.Count(); }

    void Open();
    void Close();
    // Takes over a model built in memory: no file is searched, no language checked, no pool told. A model
    // already open is closed first, its meta sources included.
    void MetaAssign(std::unique_ptr<TMetaKW> AMeta);
    void GetMetaEntityNames(QStringList& AList) const;
    QString ConnectionName() const;
    const TSQLServerDefKW& SQLServerDef() const;
    void SQLServerDefForRuntimeAssignFrom(const TSQLServerDefKW& ASQLServerDef);
    // Created, named after this schema bank and activated on first use; owned by the schema bank.
    TMetaSourceKW* DefaultMetaSource();
    void CheckConnected() const;

    // The assist (resolve) dataset of the link's parent entity: the cached one while no write to the
    // entity was stamped after it was made, else a new one made by the link and cached instead (the
    // outdated one is freed). Null when the link makes none for the entity's dataset type.
    db::DataSet* GetAssistDataSet(TRelatLinkKW& ARelatLink);
    db::DataSet* GetResolveDataSet(TRelatLinkKW& ARelatLink);
    // Emptied, their datasets freed, when the model closes.
    const TSchemabankDataSetListKW& AssistDataSets() const { return *FLxtAssistDataSets; }
    const TSchemabankDataSetListKW& ResolveDataSets() const { return *FLxtResolveDataSets; }
    // Frees every cached dataset: before the connection they were made on goes away.
    void ClearAssistResolveDataSets();

    void AddOwnedPool(TSchemabankOwnedPoolKW* APool);
    void RemoveOwnedPool(TSchemabankOwnedPoolKW* APool);
    int OwnedPoolsCount() const { return FLxtOwnedPools.Count(); }

    // The folder searched for the meta file in place of the executable's (tests, tools); empty for
    // the executable's own folder.
    void SetExePathForMetaSearch(const QString& APath) { FExePathForMetaSearch = APath; }

    // Where the meta file comes from (see the .cpp); empty when nothing is found at run time.
    QString GetMetaStreamFileName() const;

    // The meta sources maintain this list while they are active.
    void AddMetaSource(TMetaSourceKW* ASource);
    void RemoveMetaSource(TMetaSourceKW* ASource);

protected:
    virtual void DoSkemaBeforeOpen();
    virtual void DoSkemaAfterOpen();
    virtual void DoSkemaBeforeClose();
    virtual void DoSkemaAfterClose();
    virtual std::unique_ptr<TMetaSourceKW> CreateMetaSource();
    virtual void OwnedPoolRegistered(TSchemabankOwnedPoolKW* /*APool*/) {}
    virtual void OwnedPoolUnregistering(TSchemabankOwnedPoolKW* /*APool*/) {}
    virtual void NotifyOwnedPoolsOpened();

private:
    friend class TSchemabankOwnedPoolKW;
    friend class TSchemabankPoolKW;

    void MetaOpen();
    void MetaClose();
    void FillCustomLookupItems();
    void CheckDomainStyles() const;
    QString QuotedName() const;
    QString GetMetaStreamFileName_ForDesign() const;

    std::unique_ptr<TMetaKW> FMeta;
    TObjectListKW<TMetaSourceKW> FMetaSources{false};
    bool FCreatedByPoolForDesignTime = false;
    QString FProjectDefName;
    std::unique_ptr<TMetaSourceKW> FDefaultMetaSource;
    std::unique_ptr<TSchemabankDataSetListKW> FLxtAssistDataSets;
    std::unique_ptr<TSchemabankDataSetListKW> FLxtResolveDataSets;
    TObjectListKW<TSchemabankOwnedPoolKW> FLxtOwnedPools;
    QString FExePathForMetaSearch;
    bool FDestroying = false;
};

// The first existing meta file of a project for an executable in AExeDir: AExeDir itself, its "Meta"
// folder, the "Meta" folder beside a program folder whose path holds "/Prog", and the installed data
// folder (../share/talvex/Meta). The extension is ".mta", or ".mta_" + the language code for a language
// other than the default; file names match without regard to case. Empty when none exists.
QString S_FindRuntimeMetaStream(const QString& AExeDir, const QString& AProjectDefName, TLanguageKW ALanguage);

// The process-wide register of schema banks by project name.
class TSchemabankPoolKW
{
public:
    TSchemabankPoolKW() = default;
    ~TSchemabankPoolKW();
    TSchemabankPoolKW(const TSchemabankPoolKW&) = delete;
    TSchemabankPoolKW& operator=(const TSchemabankPoolKW&) = delete;

    void RegisterSchemabank(TSchemabankKW* ASchemabank);
    void UnregisterSchemabank(TSchemabankKW* ASchemabank);
    int SchemabanksCount() const;

    TSchemabankKW* GetSchemabankByProjectDefName(const QString& AProjectDefName);
    TSchemabankKW* GetSchemabankForDesignTimeByProjectDefName(const QString& AProjectDefName);
    TSchemabankKW* GetSchemabankByProjectDefNameDesignTimeOptimized(const QString& AProjectDefName);
    TSchemabankKW* GetOrCreateSchemabankByProjectDefName(const QString& AProjectDefName);
    TSchemabankKW* CreateSchemabankForDesignTime(const QString& AProjectDefName);
    void CheckUniqueProjectDefName(const QString& AProjectDefName);
    void FillMetaProjectDefNameList(QStringList& AStrings);
    TSchemabankProjectDefListKW& SchemabankProjectDefList();
    // Frees every registered schema bank, the last registered first.
    void FreeAllSchemabanks();

private:
    TSchemabankKW* Find(const QString& AProjectDefName, bool ADesignTimeOnly);

    mutable std::recursive_mutex FLock;
    TObjectListKW<TSchemabankKW> FSchemabankList{false};
    TSchemabankKW* FSchemabankCache = nullptr;
    std::unique_ptr<TSchemabankProjectDefListKW> FSchemabankProjectDefList;
};

// The pool, created on first use; null once it has been finalized.
TSchemabankPoolKW* SchemabankPool();
// Program end: frees the pool and every schema bank still registered. Runs on its own at process exit;
// the program calls it earlier, before its data modules go.
void S_FinalizeSchemabankPool();

enum class TMetaEvent { meMetaPropertyChange, meMetaUpdateState, meForceActiveChanged };
enum class TMetaSourceState { msMetaInactive, msMetaActive };
using TMetaSourceNotifyEvent = std::function<void(TMetaSourceKW& MetaSource)>;

// Stands for one project's schema bank; data-aware components name it through meta links.
class TMetaSourceKW : public QObject
{
public:
    explicit TMetaSourceKW(QObject* AOwner = nullptr);
    ~TMetaSourceKW() override;

    TMetaSourceNotifyEvent BeforeOpen;
    TMetaSourceNotifyEvent AfterOpen;
    TMetaSourceNotifyEvent BeforeClose;
    TMetaSourceNotifyEvent AfterClose;

    TMetaSourceState State() const { return FState; }
    bool Active() const { return FState == TMetaSourceState::msMetaActive; }
    void SetActive(bool AValue);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    const QString& ProjectDefName() const { return FProjectDefName; }
    void SetProjectDefName(const QString& AValue);
    TSchemabankKW* Schemabank() const { return FSchemabank; }
    void SetSchemabank(TSchemabankKW* AValue);

    void AddMetaLink(TMetaLinkKW* ALink);
    void RemoveMetaLink(TMetaLinkKW* ALink);

protected:
    virtual void DoAfterClose();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoBeforeOpen();
    void MetaEvent(TMetaEvent AEvent, int AInfo);

private:
    bool Consistent() const;
    void SetState(TMetaSourceState AState);
    void DropInconsistentSchemabank();
    void CheckSchemabankAssigned() const;

    QString FProjectDefName;
    QPointer<TSchemabankKW> FSchemabank;
    TObjectListKW<TMetaLinkKW> FMetaLinks{false};
    TMetaSourceState FState = TMetaSourceState::msMetaInactive;
    bool FDestroying = false;
};

// An owned part of a data-aware component that names a meta source.
class TMetaLinkKW
{
public:
    TMetaLinkKW() = default;
    virtual ~TMetaLinkKW();
    TMetaLinkKW(const TMetaLinkKW&) = delete;
    TMetaLinkKW& operator=(const TMetaLinkKW&) = delete;

    std::function<void(TMetaLinkKW& Sender)> OnActiveChange;

    bool Active() const { return FActive; }
    TMetaKW* Meta() const;
    TSchemabankKW* Schemabank() const;
    TMetaSourceKW* MetaSource() const { return FMetaSource; }
    void SetMetaSource(TMetaSourceKW* AValue);

protected:
    friend class TMetaSourceKW;

    virtual void ActiveChanged();
    virtual void EntityChanged() {}
    virtual void AttributeChanged() {}
    void MetaEvent(TMetaEvent AEvent);
    void UpdateActive();

private:
    bool FActive = false;
    TMetaSourceKW* FMetaSource = nullptr;
};

class TEntityMetaLinkKW : public TMetaLinkKW
{
public:
    std::function<void(TMetaLinkKW& Sender)> OnEntityChange;

    TEntityKW* MetaEntity() const { return FMetaEntity; }
    void SetMetaEntity(TEntityKW* AValue);
    const QString& MetaEntityName() const { return FMetaEntityName; }
    void SetMetaEntityName(const QString& AValue);
    // Null while inactive.
    TAttributeLinkKW* GetMetaAttributeLinkByName(const QString& AName) const;

protected:
    void ActiveChanged() override;
    void EntityChanged() override;
    void ResolveEntity();

private:
    TEntityKW* FMetaEntity = nullptr;
    QString FMetaEntityName;
};

class TFieldMetaLinkKW : public TEntityMetaLinkKW
{
public:
    std::function<void(TMetaLinkKW& Sender)> OnAttributeChange;

    TAttributeLinkKW* MetaAttributeLink() const { return FMetaAttributeLink; }
    void SetMetaAttributeLink(TAttributeLinkKW* AValue);
    const QString& MetaAttributeLinkName() const { return FMetaAttributeLinkName; }
    void SetMetaAttributeLinkName(const QString& AValue);

protected:
    void ActiveChanged() override;
    void EntityChanged() override;
    void AttributeChanged() override;

private:
    void ResolveAttributeLink();

    TAttributeLinkKW* FMetaAttributeLink = nullptr;
    QString FMetaAttributeLinkName;
};
