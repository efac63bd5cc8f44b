/*
 * Opens meta models by project name and keeps the objects that depend on them in step. A
 * TSchemabankKW registers with one process-wide pool, locates its model file and loads it. A
 * TMetaSourceKW finds its bank in that pool by name, opens it and passes state changes on to its
 * links, which resolve entity and column names to model objects. Closing runs the other way:
 * sources go inactive first, so that links drop their model pointers before the model is freed.
 * After S_FinalizeSchemabankPool the pool accessor returns null, and the callers here check for
 * that.
 */
#include "schemabank/kwSchBank.h"

#include "application/kwAppl.h"
#include "application/kwApplUtils.h"
#include "application/kwDialogUtils.h"
#include "metaobjects/kwMetObjTypes.h"
#include "schemabank/kwSchBankRelatLink.h"
#include "utils/kwError.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Quoted(const QString& AText) { return u'\'' + AText + u'\''; }

// Finds the Meta subfolder whatever the case of its name, and returns it with a closing slash, or
// an empty string when there is none.
QString MetaFolderOf(const QString& AParent)
{
    const QString meta = S_ExistingEntryCaseBlind(AParent, QStringLiteral("Meta"), true);
    return meta.isEmpty() ? QString() : meta + u'/';
}

} // namespace

// Returns the first match in a fixed order of folders, or an empty string when none holds the
// file. The language is part of the extension, so a model in another language is not found as a
// substitute.
QString S_FindRuntimeMetaStream(const QString& AExeDir, const QString& AProjectDefName, TLanguageKW ALanguage)
{
    const QString ext = ALanguage == TLanguageKW::language_default
                            ? QStringLiteral(".mta")
                            : QStringLiteral(".mta_") + S_LanguageShortCode(ALanguage);
    const QString file = AProjectDefName + ext;
    const QString dir = S_FolderWithDelimiter(AExeDir);
    // For the program folder /opt/app/Prog/bin the order is /opt/app/Prog/bin/, then its Meta
    // folder, then /opt/app/Meta/, and last the shared data folder. A file beside the program
    // therefore wins over one in a Meta folder.
    QStringList folders{dir, MetaFolderOf(dir)};
    // Only the part before the first "/Prog" is kept: in /opt/app/Prog/bin/ it is found at index
    // 8, which leaves /opt/app.
    const qsizetype prog = dir.indexOf(QStringLiteral("/Prog"), 0, Qt::CaseInsensitive);
    if (prog >= 0)
        folders << MetaFolderOf(dir.left(prog) + u'/');
    // An installed program keeps what ships beside it in the data folder of its prefix.
    folders << MetaFolderOf(QDir::cleanPath(dir + QStringLiteral("../share/talvex")) + u'/');
    for (const QString& folder : folders) {
        const QString found = S_ExistingEntryCaseBlind(folder, file, false);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// ---- TSchemabankOwnedPoolKW ----

TSchemabankOwnedPoolKW::~TSchemabankOwnedPoolKW()
{
    // Takes the pool off the owner's list without running the unregister hooks. The bank's
    // destructor relies on this removal to end its loop.
    if (FOwnerSchemabank)
        FOwnerSchemabank->RemoveOwnedPool(this);
}

// Moves the pool to another bank, or detaches it when ASchemabank is null. Hooks run around each
// half of the move: first those for leaving the old owner, then those for joining the new one.
// Registering with the present owner again does nothing.
void TSchemabankOwnedPoolKW::RegisterOwner(TSchemabankKW* ASchemabank)
{
    // With no owner before or after there is nothing to move, yet the register hooks still run,
    // with null as the coming owner.
    if (!ASchemabank && !FOwnerSchemabank) {
        DoBeforeRegisterOwner(nullptr);
        DoAfterRegisterOwner();
        return;
    }
    if (ASchemabank == FOwnerSchemabank)
        return;
    // Tested before the old owner is left, so a new bank that is not connected raises its error
    // while the present registration is still whole.
    if (ASchemabank)
        ASchemabank->CheckConnected();
    if (FOwnerSchemabank) {
        FOwnerSchemabank->OwnedPoolUnregistering(this);
        DoBeforeUnregisterOwner();
        FOwnerSchemabank->RemoveOwnedPool(this);
        FOwnerSchemabank = nullptr;
        DoAfterUnregisterOwner();
    }
    FOwnerSchemabank = ASchemabank;
    if (FOwnerSchemabank) {
        DoBeforeRegisterOwner(FOwnerSchemabank);
        try {
            FOwnerSchemabank->AddOwnedPool(this);
        } catch (...) {
            // AddOwnedPool checks the connection again and can fail, since the hook before it may
            // have changed things. Without this reset the pool would name an owner that does not
            // list it.
            FOwnerSchemabank = nullptr;
            throw;
        }
        DoAfterRegisterOwner();
        FOwnerSchemabank->OwnedPoolRegistered(this);
    }
}

// ---- TSchemabankKW ----

TSchemabankKW::TSchemabankKW(QObject* AOwner)
    : QObject(AOwner), FLxtAssistDataSets(std::make_unique<TSchemabankDataSetListKW>()),
      FLxtResolveDataSets(std::make_unique<TSchemabankDataSetListKW>())
{
    // The bank has no project name yet. Find compares names at each lookup, so setting the name
    // later needs no second registration.
    if (TSchemabankPoolKW* pool = SchemabankPool())
        pool->RegisterSchemabank(this);
}

TSchemabankKW::~TSchemabankKW()
{
    FDestroying = true;
    try {
        // Done first, while the pools, data sets and sources still exist, because closing makes
        // the sources inactive and calls handlers that may use them.
        Close();
    } catch (...) {
        // A close handler that fails must not stop the schema bank from being freed.
    }
    ClearAssistResolveDataSets();
    // Pools that are still registered are owned by the bank. Deleting one makes its destructor
    // call RemoveOwnedPool, which shortens the list and so ends the loop.
    while (FLxtOwnedPools.Count() > 0)
        delete FLxtOwnedPools.Last();
    FDefaultMetaSource.reset();
    // Null once the pool has been finalized. Banks freed by the pool's own destructor take this
    // path and do not call back into it.
    if (TSchemabankPoolKW* pool = SchemabankPool())
        pool->UnregisterSchemabank(this);
}

QString TSchemabankKW::QuotedName() const { return Quoted(objectName()); }

void TSchemabankKW::SetProjectDefName(const QString& AValue)
{
    const QString name = MetaNameUpper(AValue);
    if (SameMetaNames(name, FProjectDefName))
        return;
    // The loaded model was checked against the old name, so the name may change only while the
    // bank is closed. Setting the same name again is accepted even when it is open.
    if (Connected())
        SchemabankError(QStringLiteral("Schemabank has to be unconnected for this action"));
    // Checked before the name is stored, so a refused name leaves the old one in place and the
    // bank cannot collide with itself. An empty name is not checked, as many banks may be unnamed.
    if (!name.isEmpty())
        if (TSchemabankPoolKW* pool = SchemabankPool())
            pool->CheckUniqueProjectDefName(name);
    FProjectDefName = name;
}

// Does nothing when already open. On failure MetaClose runs and the error goes on to the caller,
// so the close events fire even though the open never finished.
void TSchemabankKW::Open()
{
    if (Connected())
        return;
    if (FProjectDefName.isEmpty())
        SchemabankError(QStringLiteral("Schemabank project definition name is missing"));
    try {
        MetaOpen();
        CheckConnected();
    } catch (...) {
        MetaClose();
        throw;
    }
}

void TSchemabankKW::Close()
{
    if (!Connected())
        return;
    // Each source that closes takes itself off the list through RemoveMetaSource, and the loop
    // depends on that. Its links drop their entity and column pointers on the way, which has to
    // happen before MetaClose frees the model.
    while (FMetaSources.Count() > 0)
        FMetaSources.Last()->Close();
    MetaClose();
}

// Loads the model and checks that it belongs to this bank and to the application's language. An
// error at any step, even one from a handler, frees the model again before it is passed on.
void TSchemabankKW::MetaOpen()
{
    DoSkemaBeforeOpen();
    FMeta = std::make_unique<TMetaKW>();
    try {
        const QString fileName = GetMetaStreamFileName();
        FMeta->SetMetaStreamFileName(fileName);
        if (fileName.isEmpty())
            SchemabankError(QStringLiteral("TSchemabankKW: ") + QuotedName()
                            + QStringLiteral(" ProjectName of Schemabank ") + Quoted(FProjectDefName)
                            + QStringLiteral(" cannot locate a valid meta stream!"));
        FMeta->ReadFromStream(false);
        // A file is found by its name alone, so a renamed or swapped file would be loaded just the
        // same. The name stored inside the model decides whether it fits.
        if (!SameMetaNames(FMeta->ProjectDefName(), FProjectDefName))
            SchemabankError(QStringLiteral("TSchemabankKW: ") + QuotedName()
                            + QStringLiteral(" ProjectName of Schemabank ") + Quoted(FProjectDefName)
                            + QStringLiteral(" does not fit to the loaded meta stream ")
                            + Quoted(FMeta->ProjectDefName()) + QStringLiteral("!"));
        const TLanguageKW applLanguage = ApplicationSkema().Language;
        if (FMeta->Language() != applLanguage)
            SchemabankErrorFmt(QStringLiteral("TSchemabankKW.MetaOpen of %s: Language of the application (%s) does "
                                              "not fit to the loaded meta stream language (%s)!"),
                               {objectName(), S_LanguageName(applLanguage), S_LanguageName(FMeta->Language())});
        // The order matters to handlers: the after-open event runs before the custom lookup values
        // are filled in, and owned pools are told last, when the model is complete.
        DoSkemaAfterOpen();
        FillCustomLookupItems();
        CheckDomainStyles();
        NotifyOwnedPoolsOpened();
    } catch (...) {
        FMeta.reset();
        throw;
    }
}

void TSchemabankKW::MetaClose()
{
    DoSkemaBeforeClose();
    // The cached data sets are filed under entity pointers of this model, so they go before the
    // model does.
    ClearAssistResolveDataSets();
    FMeta.reset();
    DoSkemaAfterClose();
}

void TSchemabankKW::FillCustomLookupItems()
{
    if (!OnFillCustomLookupItems || S_IsDesignTime() || objectName().isEmpty() || !Connected())
        return;
    QStringList items;
    for (TDomainKW* dom : FMeta->DomainsEnum()) {
        if (dom->Style() != TDomainKW_Style::DomainKW_Style_CustomLookup)
            continue;
        items.clear();
        // The list is emptied before each domain, so one domain's items do not carry over to the
        // next. A handler that adds nothing leaves the domain's value list as it was.
        OnFillCustomLookupItems(dom, items);
        if (!items.isEmpty())
            dom->InitValueListForCustomLookupValues(items);
    }
}

// A developer's aid: styles that cannot work with the model's value lists are pointed out while the
// program runs under a debugger.
void TSchemabankKW::CheckDomainStyles() const
{
    if (!S_IsDebuggerPresent() || S_IsDesignTime() || objectName().isEmpty() || !Connected())
        return;
    for (const TDomainKW* dom : FMeta->DomainsEnum()) {
        // A checkbox needs a value list of boolean type, whereas a custom lookup needs only some
        // value list. MetaOpen calls this after FillCustomLookupItems, so lists supplied by the
        // event count as present.
        if (dom->Style() == TDomainKW_Style::DomainKW_Style_Checkbox
            && (!dom->ValueList() || !dom->ValueList()->IsBooleanType()))
            S_WBoxRes(QStringLiteral("Check for DomainStyle: CheckBox\r\n\r\nNo boolean values for Domain \"%s\" "
                                     "defined!\r\nPlease define values for BoolTrue and BoolFalse in the additional "
                                     "excel sheet."),
                      {dom->Name()});
        if (dom->Style() == TDomainKW_Style::DomainKW_Style_CustomLookup && !dom->ValueList())
            S_WBoxRes(QStringLiteral("Check for DomainStyle: CustomLookup\r\n\r\nNo items for Domain \"%s\" "
                                     "defined!\r\nPlease define the items for this domain in the "
                                     "TSchemabankKW.OnFillCustomLookupItems event."),
                      {dom->Name()});
    }
}

// Takes ownership of a ready-made model instead of reading one from a file. The bank adopts the
// model's project name, so there is no name to compare as in MetaOpen.
void TSchemabankKW::MetaAssign(std::unique_ptr<TMetaKW> AMeta)
{
    // Whatever holds objects of the current model (active meta sources and their links, the cached
    // assist and resolve datasets) lets go of them before the model is replaced.
    Close();
    DoSkemaBeforeOpen();
    FMeta.reset();
    // Read before the move in the next line, which leaves AMeta empty.
    FProjectDefName = AMeta ? AMeta->ProjectDefName() : QString();
    FMeta = std::move(AMeta);
    DoSkemaAfterOpen();
    CheckConnected();
}

void TSchemabankKW::GetMetaEntityNames(QStringList& AList) const
{
    AList.clear();
    if (!FMeta)
        return;
    for (const TEntityKW* ent : FMeta->EntitiesEnum())
        AList << ent->Name();
}

QString TSchemabankKW::ConnectionName() const
{
    CheckConnected();
    return FMeta->ConnectionName();
}

const TSQLServerDefKW& TSchemabankKW::SQLServerDef() const
{
    CheckConnected();
    return FMeta->SQLServerDef();
}

void TSchemabankKW::SQLServerDefForRuntimeAssignFrom(const TSQLServerDefKW& ASQLServerDef)
{
    CheckConnected();
    FMeta->SQLServerDefForRuntimeAssignFrom(ASQLServerDef);
}

// Created on first use and owned by the bank. Activating it opens the bank if it is still closed.
TMetaSourceKW* TSchemabankKW::DefaultMetaSource()
{
    if (!FDefaultMetaSource) {
        std::unique_ptr<TMetaSourceKW> source = CreateMetaSource();
        source->SetProjectDefName(FProjectDefName);
        source->SetActive(true);
        // Stored only after activation has succeeded. If that raises an error, the local source is
        // freed and the next call tries again.
        FDefaultMetaSource = std::move(source);
    }
    return FDefaultMetaSource.get();
}

void TSchemabankKW::CheckConnected() const
{
    if (!Connected())
        SchemabankError(QStringLiteral("Schemabank has to be connected for this action"));
}

namespace {

// Returns the cached data set of the entity or has one created and cached. The cache takes
// ownership, and callers get a plain pointer that is valid until ClearAssistResolveDataSets. A
// null result of ACreate is not cached, so the next call asks again.
template <class Create>
db::DataSet* CachedDataSet(TSchemabankDataSetListKW& ACache, TEntityKW* AEntity, Create ACreate)
{
    if (db::DataSet* ds = ACache.GetDataSetByEntity(AEntity, true))
        return ds;
    std::unique_ptr<db::DataSet> ds = ACreate();
    return ds ? ACache.Add(AEntity, std::move(ds))->DataSet() : nullptr;
}

} // namespace

db::DataSet* TSchemabankKW::GetAssistDataSet(TRelatLinkKW& ARelatLink)
{
    // The parent entity is the key, so relationships with the same parent share one data set.
    // Assist and resolve data sets have separate caches and do not replace one another.
    return CachedDataSet(*FLxtAssistDataSets, ARelatLink.ParentEntity(),
                         [&] { return ARelatLink.CreateAssistDataSet(); });
}

db::DataSet* TSchemabankKW::GetResolveDataSet(TRelatLinkKW& ARelatLink)
{
    return CachedDataSet(*FLxtResolveDataSets, ARelatLink.ParentEntity(),
                         [&] { return ARelatLink.CreateResolveDataSet(); });
}

void TSchemabankKW::ClearAssistResolveDataSets()
{
    FLxtAssistDataSets->Clear();
    FLxtResolveDataSets->Clear();
}

void TSchemabankKW::AddOwnedPool(TSchemabankOwnedPoolKW* APool)
{
    CheckConnected();
    FLxtOwnedPools.Add(APool);
}

void TSchemabankKW::RemoveOwnedPool(TSchemabankOwnedPoolKW* APool) { FLxtOwnedPools.Remove(APool); }

void TSchemabankKW::AddMetaSource(TMetaSourceKW* ASource)
{
    // A source is listed once at most, however often it is activated.
    if (FMetaSources.IndexOf(ASource) < 0)
        FMetaSources.Add(ASource);
}

void TSchemabankKW::RemoveMetaSource(TMetaSourceKW* ASource) { FMetaSources.Remove(ASource); }

QString TSchemabankKW::GetMetaStreamFileName_ForDesign() const
{
    TSchemabankProjectDefKW def(FProjectDefName);
    if (!def.ProjectDefFileExists())
        SchemabankError(QStringLiteral("the project definition for ") + Quoted(FProjectDefName)
                        + QStringLiteral(" cannot be found!") + u'\n'
                        + QStringLiteral("Please start Modelsmith to add the project!"));
    def.ReadProjectDefFile();
    return def.GetMetaStreamFileName_ForDesign();
}

QString TSchemabankKW::GetMetaStreamFileName() const
{
    if (S_IsDesignTime())
        return GetMetaStreamFileName_ForDesign();
    const QString exeDir =
        FExePathForMetaSearch.isEmpty() ? ApplicationSkema().ApplicationExePath() : FExePathForMetaSearch;
    // FExePathForMetaSearch, when set, replaces the program's own folder as the start of the
    // search.
    const QString found = S_FindRuntimeMetaStream(exeDir, FProjectDefName, ApplicationSkema().Language);
    // When run under a debugger, a program without a model file beside it falls back to the
    // project definition. That path raises its own error if the definition does not exist, instead
    // of returning an empty name.
    if (found.isEmpty() && S_IsDebuggerPresent())
        return GetMetaStreamFileName_ForDesign();
    return found;
}

void TSchemabankKW::DoSkemaBeforeOpen()
{
    if (OnSkemaBeforeOpen)
        OnSkemaBeforeOpen(*this);
}

void TSchemabankKW::DoSkemaAfterOpen()
{
    if (OnSkemaAfterOpen)
        OnSkemaAfterOpen(*this);
}

void TSchemabankKW::DoSkemaBeforeClose()
{
    if (OnSkemaBeforeClose)
        OnSkemaBeforeClose(*this);
}

void TSchemabankKW::DoSkemaAfterClose()
{
    if (OnSkemaAfterClose)
        OnSkemaAfterClose(*this);
}

std::unique_ptr<TMetaSourceKW> TSchemabankKW::CreateMetaSource() { return std::make_unique<TMetaSourceKW>(); }

void TSchemabankKW::NotifyOwnedPoolsOpened()
{
    for (TSchemabankOwnedPoolKW* pool : FLxtOwnedPools)
        pool->DoSchemabankOpened();
}

// ---- TSchemabankPoolKW and the process-wide instance ----

namespace {

// These come before ThePoolFinalizer on purpose. Static objects of one source file are destroyed
// in reverse order, so the finalizer still finds the lock and the pool pointer alive.
std::mutex PoolInstanceLock;
std::unique_ptr<TSchemabankPoolKW> PoolInstance;
bool PoolFinalized = false;

// Frees the pool at process exit when the program has not done so before.
struct PoolFinalizer
{
    ~PoolFinalizer() { S_FinalizeSchemabankPool(); }
} ThePoolFinalizer;

} // namespace

// Creates the pool on the first call and returns null for good once it has been finalized. Callers
// have to test for null, since banks and sources may be freed late in process exit.
TSchemabankPoolKW* SchemabankPool()
{
    const std::lock_guard guard(PoolInstanceLock);
    if (PoolFinalized)
        return nullptr;
    if (!PoolInstance)
        PoolInstance = std::make_unique<TSchemabankPoolKW>();
    return PoolInstance.get();
}

void S_FinalizeSchemabankPool()
{
    std::unique_ptr<TSchemabankPoolKW> pool;
    {
        const std::lock_guard guard(PoolInstanceLock);
        PoolFinalized = true;
        // The pool is only taken out under the lock and destroyed after it is released. Freeing
        // banks calls SchemabankPool(), which takes this same non-recursive lock and would
        // otherwise wait for itself. A second call finds nothing to free.
        pool = std::move(PoolInstance);
    }
    pool.reset();
}

TSchemabankPoolKW::~TSchemabankPoolKW()
{
    FSchemabankProjectDefList.reset();
    FreeAllSchemabanks();
}

void TSchemabankPoolKW::RegisterSchemabank(TSchemabankKW* ASchemabank)
{
    const std::lock_guard guard(FLock);
    FSchemabankList.Add(ASchemabank);
}

void TSchemabankPoolKW::UnregisterSchemabank(TSchemabankKW* ASchemabank)
{
    FSchemabankCache = nullptr;
    const std::lock_guard guard(FLock);
    FSchemabankList.Remove(ASchemabank);
}

int TSchemabankPoolKW::SchemabanksCount() const
{
    const std::lock_guard guard(FLock);
    return FSchemabankList.Count();
}

TSchemabankKW* TSchemabankPoolKW::Find(const QString& AProjectDefName, bool ADesignTimeOnly)
{
    // Banks without a name are registered too, so an empty search text would match the first of
    // them.
    if (AProjectDefName.isEmpty())
        return nullptr;
    const auto fits = [&](const TSchemabankKW* b) {
        return SameMetaNames(b->ProjectDefName(), AProjectDefName) && (!ADesignTimeOnly || b->CreatedByPoolForDesignTime());
    };
    const std::lock_guard guard(FLock);
    // The last hit is tried first, but it is tested again each time, because a bank can be renamed
    // after it was remembered or may not fit a design-time search.
    if (FSchemabankCache && fits(FSchemabankCache))
        return FSchemabankCache;
    for (TSchemabankKW* b : FSchemabankList)
        if (fits(b))
            return FSchemabankCache = b;
    return nullptr;
}

TSchemabankKW* TSchemabankPoolKW::GetSchemabankByProjectDefName(const QString& AProjectDefName)
{
    return Find(AProjectDefName, false);
}

TSchemabankKW* TSchemabankPoolKW::GetSchemabankForDesignTimeByProjectDefName(const QString& AProjectDefName)
{
    // The restriction to banks made by the pool applies at design time only; at run time this
    // finds the same banks as the plain lookup.
    return Find(AProjectDefName, S_IsDesignTime());
}

TSchemabankKW* TSchemabankPoolKW::GetSchemabankByProjectDefNameDesignTimeOptimized(const QString& AProjectDefName)
{
    return S_IsDesignTime() ? GetSchemabankForDesignTimeByProjectDefName(AProjectDefName)
                            : GetSchemabankByProjectDefName(AProjectDefName);
}

// At design time a missing bank is created, while at run time it is an error, because there the
// program has to create its banks beforehand.
TSchemabankKW* TSchemabankPoolKW::GetOrCreateSchemabankByProjectDefName(const QString& AProjectDefName)
{
    if (S_IsDesignTime()) {
        TSchemabankKW* found = GetSchemabankForDesignTimeByProjectDefName(AProjectDefName);
        return found ? found : CreateSchemabankForDesignTime(AProjectDefName);
    }
    TSchemabankKW* found = GetSchemabankByProjectDefName(AProjectDefName);
    if (!found)
        SchemabankError(QStringLiteral("TSchemabankPoolKW cannot locate a Schemabank for the ProjectDefName ")
                        + Quoted(AProjectDefName) + u'\n'
                        + QStringLiteral("(in runtime mode the schemabank components have to be created in advance "
                                         "(e.g. on a datamodule)"));
    return found;
}

TSchemabankKW* TSchemabankPoolKW::CreateSchemabankForDesignTime(const QString& AProjectDefName)
{
    if (AProjectDefName.isEmpty())
        SchemabankError(QStringLiteral("TSchemabankPoolKW: cannot create a schemabank object for an empty "
                                       "AProjectDefName!"));
    // Held by a smart pointer until all settings are made, so an error in between frees the bank,
    // and its destructor unregisters it.
    auto bank = std::make_unique<TSchemabankKW>();
    bank->SetProjectDefName(AProjectDefName);
    bank->setObjectName(QStringLiteral("skema") + AProjectDefName + QStringLiteral("_byPool"));
    bank->FCreatedByPoolForDesignTime = true;
    // Registered in its constructor: from here the pool frees it.
    return bank.release();
}

void TSchemabankPoolKW::CheckUniqueProjectDefName(const QString& AProjectDefName)
{
    // Several banks may share a name at design time, where the pool makes its own beside those
    // being designed.
    if (S_IsDesignTime() || !GetSchemabankByProjectDefName(AProjectDefName))
        return;
    SchemabankError(QStringLiteral("TSchemabankPoolKW has locate a Schemabank with the ProjectDefName ")
                    + Quoted(AProjectDefName) + u'\n'
                    + QStringLiteral("(in runtime mode only one schemabank component for a specific ProjectDefName "
                                     "is allowd!"));
}

TSchemabankProjectDefListKW& TSchemabankPoolKW::SchemabankProjectDefList()
{
    if (!FSchemabankProjectDefList)
        FSchemabankProjectDefList = std::make_unique<TSchemabankProjectDefListKW>();
    return *FSchemabankProjectDefList;
}

void TSchemabankPoolKW::FillMetaProjectDefNameList(QStringList& AStrings)
{
    AStrings.clear();
    TSchemabankProjectDefListKW& list = SchemabankProjectDefList();
    list.InitProjectDefs(false);
    for (int i = 0; i < list.ProjectDefsCount(); ++i)
        AStrings << list.ProjectDefs(i)->ProjectDefName();
}

void TSchemabankPoolKW::FreeAllSchemabanks()
{
    const std::lock_guard guard(FLock);
    // Each schema bank leaves the list (and its parent's children) while it is freed.
    while (FSchemabankList.Count() > 0) {
        TSchemabankKW* bank = FSchemabankList.Last();
        delete bank;
        // During finalization SchemabankPool() returns null, so the bank's destructor does not
        // unregister it. This call is then what shortens the list and lets the loop end.
        FSchemabankList.Remove(bank);
    }
    FSchemabankCache = nullptr;
}

// ---- TMetaSourceKW ----

TMetaSourceKW::TMetaSourceKW(QObject* AOwner) : QObject(AOwner) {}

TMetaSourceKW::~TMetaSourceKW()
{
    FDestroying = true;
    try {
        Close();
    } catch (...) {
        // Freed anyway: a schema bank that has gone leaves nothing to detach from.
    }
    // SetMetaSource(nullptr) leads back to RemoveMetaLink, which shortens the list. The links may
    // outlive the source and must not keep a pointer to it.
    while (FMetaLinks.Count() > 0)
        FMetaLinks.Last()->SetMetaSource(nullptr);
}

// Name and bank agree when both are missing or when both are set and the bank bears that name. A
// bank assigned without a name counts as inconsistent, yet SetActive can still open it.
bool TMetaSourceKW::Consistent() const
{
    if (FProjectDefName.isEmpty() && !FSchemabank)
        return true;
    return !FProjectDefName.isEmpty() && FSchemabank && FSchemabank->ProjectDefName() == FProjectDefName;
}

void TMetaSourceKW::CheckSchemabankAssigned() const
{
    if (!FSchemabank)
        SchemabankError(QStringLiteral("Schemabank has to be assigned for this action"));
}

void TMetaSourceKW::SetState(TMetaSourceState AState)
{
    if (FState == AState)
        return;
    // Stored before the event is sent, because the links ask the source for its state when they
    // receive it.
    FState = AState;
    MetaEvent(TMetaEvent::meMetaUpdateState, 0);
}

// Activating opens the bank and lists the source with it; deactivating only takes the source off
// that list and leaves the bank open.
void TMetaSourceKW::SetActive(bool AValue)
{
    if (AValue == Active())
        return;
    if (AValue) {
        // The bank is looked up by name only if none is set. At design time this may create one,
        // and at run time an unknown name raises an error.
        if (!Consistent() && !FProjectDefName.isEmpty() && !FSchemabank)
            if (TSchemabankPoolKW* pool = SchemabankPool())
                FSchemabank = pool->GetOrCreateSchemabankByProjectDefName(FProjectDefName);
        CheckSchemabankAssigned();
        DoBeforeOpen();
        try {
            FSchemabank->Open();
            // Listed before the state changes, so that closing the bank from a link's handler
            // reaches this source as well.
            FSchemabank->AddMetaSource(this);
            SetState(TMetaSourceState::msMetaActive);
        } catch (...) {
            // Set directly rather than through SetState, which sends nothing when the state is
            // already inactive. The event below goes out in any case, so links that had become
            // active before the error go inactive again.
            FState = TMetaSourceState::msMetaInactive;
            if (FSchemabank)
                FSchemabank->RemoveMetaSource(this);
            MetaEvent(TMetaEvent::meMetaUpdateState, 0);
            throw;
        }
        DoAfterOpen();
        return;
    }
    if (!FDestroying)
        DoBeforeClose();
    // Goes before the check for a bank, so the links let go of the model even when the bank is
    // already gone and the check raises an error.
    SetState(TMetaSourceState::msMetaInactive);
    CheckSchemabankAssigned();
    FSchemabank->RemoveMetaSource(this);
    if (!FDestroying)
        DoAfterClose();
}

// A name, if set, decides: the bank is looked up anew and may come back null. Without a name, a
// bank assigned directly is kept and one made by the pool for design time is dropped.
void TMetaSourceKW::DropInconsistentSchemabank()
{
    if (Consistent())
        return;
    if (!FProjectDefName.isEmpty()) {
        TSchemabankPoolKW* pool = SchemabankPool();
        FSchemabank = pool ? pool->GetSchemabankByProjectDefNameDesignTimeOptimized(FProjectDefName) : nullptr;
    } else if (FSchemabank && FSchemabank->CreatedByPoolForDesignTime()) {
        FSchemabank = nullptr;
    }
}

void TMetaSourceKW::SetProjectDefName(const QString& AValue)
{
    const QString name = MetaNameUpper(AValue);
    if (name == FProjectDefName)
        return;
    if (Active())
        SchemabankError(QStringLiteral("MetaSource has to be inactive for this action"));
    FProjectDefName = name;
    DropInconsistentSchemabank();
    MetaEvent(TMetaEvent::meMetaPropertyChange, 0);
}

void TMetaSourceKW::SetSchemabank(TSchemabankKW* AValue)
{
    // With the name "SALES" set, assigning the bank "SALES" changes nothing else. Assigning the
    // bank "STOCK" clears the name and keeps the bank, and assigning null clears the name, which
    // leaves both empty.
    FSchemabank = AValue;
    if (!Consistent()) {
        FProjectDefName.clear();
        DropInconsistentSchemabank();
        MetaEvent(TMetaEvent::meMetaPropertyChange, 0);
    }
}

void TMetaSourceKW::AddMetaLink(TMetaLinkKW* ALink)
{
    // Set before UpdateActive, which works out the link's state from this pointer; a link added to
    // an active source becomes active at once. A link should come here through SetMetaSource,
    // which first detaches it from its old source.
    ALink->FMetaSource = this;
    FMetaLinks.Add(ALink);
    ALink->UpdateActive();
}

void TMetaSourceKW::RemoveMetaLink(TMetaLinkKW* ALink)
{
    ALink->FMetaSource = nullptr;
    FMetaLinks.Remove(ALink);
    ALink->UpdateActive();
}

void TMetaSourceKW::MetaEvent(TMetaEvent AEvent, int /*AInfo*/)
{
    // The count is read anew on each turn, so a link that a handler appends is reached too.
    for (int i = 0; i < FMetaLinks.Count(); ++i)
        FMetaLinks[i]->MetaEvent(AEvent);
}

void TMetaSourceKW::DoAfterClose()
{
    if (AfterClose)
        AfterClose(*this);
}

void TMetaSourceKW::DoAfterOpen()
{
    if (AfterOpen)
        AfterOpen(*this);
}

void TMetaSourceKW::DoBeforeClose()
{
    if (BeforeClose)
        BeforeClose(*this);
}

void TMetaSourceKW::DoBeforeOpen()
{
    if (BeforeOpen)
        BeforeOpen(*this);
}

// ---- meta links ----

TMetaLinkKW::~TMetaLinkKW() { SetMetaSource(nullptr); }

TSchemabankKW* TMetaLinkKW::Schemabank() const { return FMetaSource ? FMetaSource->Schemabank() : nullptr; }

TMetaKW* TMetaLinkKW::Meta() const
{
    TSchemabankKW* bank = Schemabank();
    // Depends on the link's own flag, not the source's. While a state change is being passed
    // round, a link that has not been told yet still answers with its old state.
    return FActive && bank ? bank->Meta() : nullptr;
}

void TMetaLinkKW::SetMetaSource(TMetaSourceKW* AValue)
{
    if (AValue == FMetaSource)
        return;
    if (FMetaSource)
        FMetaSource->RemoveMetaLink(this);
    if (AValue)
        AValue->AddMetaLink(this);
}

void TMetaLinkKW::UpdateActive()
{
    const bool active = FMetaSource && FMetaSource->Active();
    if (active == FActive)
        return;
    // Changed before the call, so that ActiveChanged and its handlers already see the new state.
    // The test above keeps repeated events from running them twice.
    FActive = active;
    ActiveChanged();
}

void TMetaLinkKW::MetaEvent(TMetaEvent AEvent)
{
    // A state event takes effect only if the link's state really differs, whereas the forced one
    // runs ActiveChanged regardless.
    if (AEvent == TMetaEvent::meMetaUpdateState)
        UpdateActive();
    else if (AEvent == TMetaEvent::meForceActiveChanged)
        ActiveChanged();
}

void TMetaLinkKW::ActiveChanged()
{
    if (OnActiveChange)
        OnActiveChange(*this);
}

void TEntityMetaLinkKW::SetMetaEntityName(const QString& AValue)
{
    if (AValue == FMetaEntityName)
        return;
    FMetaEntityName = AValue;
    ResolveEntity();
}

void TEntityMetaLinkKW::ResolveEntity()
{
    // Cleared first, so a name that cannot be resolved leaves no entity of the former model
    // behind. The name itself stays, which lets the link find its entity again when the source is
    // next activated. Moving from one entity to another thus reports two changes, first to null
    // and then to the new one.
    SetMetaEntity(nullptr);
    if (!Active() || FMetaEntityName.isEmpty() || !Meta())
        return;
    TEntityKW* ent = Meta()->GetEntityByName(FMetaEntityName);
    if (!ent)
        SchemabankErrorFmt(QStringLiteral("MetaEntity %S not found in MetaModel!"), {FMetaEntityName});
    SetMetaEntity(ent);
}

void TEntityMetaLinkKW::SetMetaEntity(TEntityKW* AValue)
{
    if (AValue == FMetaEntity)
        return;
    FMetaEntity = AValue;
    // Takes over the name as the model spells it. A null entity leaves the name alone, since
    // ResolveEntity still needs it.
    if (AValue && AValue->Name() != FMetaEntityName)
        FMetaEntityName = AValue->Name();
    EntityChanged();
}

TAttributeLinkKW* TEntityMetaLinkKW::GetMetaAttributeLinkByName(const QString& AName) const
{
    return Active() && FMetaEntity ? FMetaEntity->GetAttributeLinkByName(AName) : nullptr;
}

void TEntityMetaLinkKW::ActiveChanged()
{
    // Resolved before the base class calls OnActiveChange, so that handler finds the entity
    // already set, or already cleared on closing.
    ResolveEntity();
    TMetaLinkKW::ActiveChanged();
}

void TEntityMetaLinkKW::EntityChanged()
{
    if (OnEntityChange)
        OnEntityChange(*this);
}

void TFieldMetaLinkKW::SetMetaAttributeLinkName(const QString& AValue)
{
    if (AValue == FMetaAttributeLinkName)
        return;
    FMetaAttributeLinkName = AValue;
    ResolveAttributeLink();
}

void TFieldMetaLinkKW::ResolveAttributeLink()
{
    // As with the entity, the column link is cleared and its name kept. A column name set before
    // the entity is known simply waits until EntityChanged leads back here.
    SetMetaAttributeLink(nullptr);
    if (!Active() || !MetaEntity() || FMetaAttributeLinkName.isEmpty())
        return;
    TAttributeLinkKW* link = MetaEntity()->GetAttributeLinkByName(FMetaAttributeLinkName);
    if (!link)
        SchemabankErrorFmt(QStringLiteral("MetaAttributeLink %S not found in Entity %S!"),
                           {FMetaAttributeLinkName, MetaEntity()->Name()});
    SetMetaAttributeLink(link);
}

void TFieldMetaLinkKW::SetMetaAttributeLink(TAttributeLinkKW* AValue)
{
    if (AValue == FMetaAttributeLink)
        return;
    FMetaAttributeLink = AValue;
    AttributeChanged();
}

void TFieldMetaLinkKW::ActiveChanged()
{
    // On closing, this drops the column link before the entity goes. On opening, the entity is
    // normally still unresolved, so nothing is found yet, and the base call then resolves the
    // entity, whose change triggers the column lookup.
    ResolveAttributeLink();
    TEntityMetaLinkKW::ActiveChanged();
}

void TFieldMetaLinkKW::EntityChanged()
{
    // Column names count within one entity only, so a new entity means a new lookup. It precedes
    // the base call so that OnEntityChange sees the column link that fits the new entity.
    ResolveAttributeLink();
    TEntityMetaLinkKW::EntityChanged();
}

void TFieldMetaLinkKW::AttributeChanged()
{
    if (OnAttributeChange)
        OnAttributeChange(*this);
}
