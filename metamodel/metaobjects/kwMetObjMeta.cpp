/*
 * Builds and maintains the model that owns domains, attributes, entities, relationships and
 * security areas. Domains and entities are kept sorted by name, since they are found by binary
 * search; the other lists are scanned. Objects can be added singly at their sorted place or
 * appended in bulk, in which case a check of the order must follow. Once the model is complete,
 * CreateSpeedPointers derives the cross references the lookups rely on, and it has to run again
 * after structural changes. Separate SQL server definitions are kept for design time and runtime.
 */
#include "metaobjects/kwMetObjMeta.h"

#include "application/kwApplUtils.h"
#include "utils/kwError.h"

namespace {

const QString NotFoundToRemove = QStringLiteral("Object to be removed cannot be found!");
const QString InternalErrorFmt = QStringLiteral("Internal Error in %s\r\nDescription: %s");

// Order used by the binary searches over domains and entities. It must agree with the order
// checked in CheckSortedDomains and CheckSortedEntities, which is why all of them use
// CompareMetaNames.
template <typename T>
int CompareByName(const T* AItem, const QString& AName)
{
    return CompareMetaNames(AItem->Name(), AName);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Project definitions

TMetaProjectDefKW::TMetaProjectDefKW(const QString& AProjectDefName)
    : FProjectDefName(AProjectDefName), FSQLServerDefForDesign(std::make_unique<TSQLServerDefReadWriteKW>())
{
    // The default type is set before OnModified is connected, so creating a definition does not
    // mark it as modified.
    FSQLServerDefForDesign->SetSQLServerType(TSQLServerTypeKW::SQLServerOracle);
    // The handler captures this, so the project definition must stay at the same address as long
    // as the handler is connected.
    FSQLServerDefForDesign->OnModified = [this] { FModified = true; };
}

// Setting the value it already has leaves FModified alone, so only a real change marks the project
// as modified.
void TMetaProjectDefKW::SetDefaultConnectionDefName(const QString& AValue)
{
    if (AValue == FDefaultConnectionDefName)
        return;
    FDefaultConnectionDefName = AValue;
    FModified = true;
}

void TMetaProjectDefKW::SetErwinDataModel(const QString& AValue)
{
    if (AValue == FErwinDataModel)
        return;
    FErwinDataModel = AValue;
    FModified = true;
}

// ---------------------------------------------------------------------------------------------------------
// Meta model: construction and class factories

TMetaKW::TMetaKW()
    : FSQLServerDefForDesign(std::make_unique<TSQLServerDefReadWriteKW>()),
      FSQLServerDefForRuntime(std::make_unique<TSQLServerDefReadWriteKW>())
{
    // Both definitions start out equal; the runtime one can later be replaced without touching the
    // design one.
    FSQLServerDefForRuntime->AssignFrom(*FSQLServerDefForDesign);
}

TMetaKW::~TMetaKW()
{
    // Entities are cleared before the attributes and relationships they point to.
    FLxtEntities.Clear(true);
    FLxtDomains.Clear(true);
    FLxtAttributes.Clear(true);
    FLxtRelats.Clear(true);
    FLxtSecurityAreas.Clear(true);
}

// The Add methods get their objects from these Create functions, and entities call back here for
// their links and indexes, so the class of each kind of object is chosen in one place.
std::unique_ptr<TDomainKW> TMetaKW::CreateDomain()
{
    return std::make_unique<TDomainKW>(this);
}

std::unique_ptr<TEntityKW> TMetaKW::CreateEntity()
{
    return std::make_unique<TEntityKW>(this);
}

std::unique_ptr<TAttributeKW> TMetaKW::CreateAttribute(TEntityKW* AEntity)
{
    return std::make_unique<TAttributeKW>(AEntity);
}

std::unique_ptr<TAttributeLinkKW> TMetaKW::CreateAttributeLink(TEntityKW* AEntity)
{
    return std::make_unique<TAttributeLinkKW>(AEntity);
}

std::unique_ptr<TAttributeLinkOverrideDefKW> TMetaKW::CreateAttributeLinkOverrideDef()
{
    return std::make_unique<TAttributeLinkOverrideDefKW>();
}

std::unique_ptr<TIndexKW> TMetaKW::CreateIndex(TEntityKW* AEntity)
{
    return std::make_unique<TIndexKW>(AEntity);
}

std::unique_ptr<TIndexMemberKW> TMetaKW::CreateIndexMember(TIndexKW* AIndex)
{
    return std::make_unique<TIndexMemberKW>(AIndex);
}

std::unique_ptr<TRelatKW> TMetaKW::CreateRelat(TEntityKW* AEntity_Parent, TEntityKW* AEntity_Child)
{
    return std::make_unique<TRelatKW>(AEntity_Parent, AEntity_Child);
}

std::unique_ptr<TRelatMemberKW> TMetaKW::CreateRelatMember(TRelatKW* ARelat)
{
    return std::make_unique<TRelatMemberKW>(ARelat);
}

std::unique_ptr<TSecurityAreaKW> TMetaKW::CreateSecurityArea()
{
    return std::make_unique<TSecurityAreaKW>(this);
}

// ---------------------------------------------------------------------------------------------------------
// Positional access

namespace {

// Marked noreturn because the positional getters go on to the list access right after the check
// and rely on not getting there with a bad index.
[[noreturn]] void RaiseOutOfRange(const QString& AProject, const char* AList)
{
    SchemabankError(QStringLiteral("Meta: ") + QuotedMetaText(AProject) + QStringLiteral(" / ")
                    + QLatin1String(AList)
                    + QStringLiteral(" was call with an \"Index out of range\" -> check if your meta file is in "
                                     "sync with the application!"));
}

} // namespace

TDomainKW* TMetaKW::Domains(int Index) const
{
    if (Index < 0 || Index >= FLxtDomains.Count())
        RaiseOutOfRange(FProjectDefName, "GetDomains");
    return FLxtDomains.Items(Index);
}

TAttributeKW* TMetaKW::Attributes(int Index) const
{
    if (Index < 0 || Index >= FLxtAttributes.Count())
        RaiseOutOfRange(FProjectDefName, "GetAttributes");
    return FLxtAttributes.Items(Index);
}

TEntityKW* TMetaKW::Entities(int Index) const
{
    if (Index < 0 || Index >= FLxtEntities.Count())
        RaiseOutOfRange(FProjectDefName, "GetEntities");
    return FLxtEntities.Items(Index);
}

// ---------------------------------------------------------------------------------------------------------
// Domains

TDomainKW* TMetaKW::AddDomain(const QString& ADomName)
{
    std::unique_ptr<TDomainKW> d = CreateDomain();
    d->FName = ADomName;
    // The search leaves in idx the place where the name belongs, which is where the new domain is
    // inserted below. This only works while the list is sorted by name.
    int idx = 0;
    if (FLxtDomains.SeekInSortedListByValue(idx, ADomName, CompareByName<TDomainKW>))
        SchemabankError(QStringLiteral("TMetaKW.AddDomain: ") + QuotedMetaText(ADomName)
                        + QStringLiteral(" already exists"));
    // An insert shifts the domains behind it, so positions are stale from here on: after an insert
    // at 3 the former number 3 stands at 4 but still has FIdx 3. RenumberDomains, also run by
    // CheckSortedDomains, puts this right.
    d->FIdx = -1;
    // The list receives the raw pointer while the unique_ptr still holds the domain, so an
    // exception from Insert does not leak it.
    FLxtDomains.Insert(idx, d.get());
    return d.release();
}

// Binary search, so after AppendDomain the result is reliable only if the domains were appended in
// name order.
TDomainKW* TMetaKW::GetDomainByName(const QString& ADomName) const
{
    int idx = 0;
    return FLxtDomains.SeekInSortedListByValue(idx, ADomName, CompareByName<TDomainKW>) ? FLxtDomains.Items(idx)
                                                                                        : nullptr;
}

void TMetaKW::RemoveDomain(TDomainKW* ADomain)
{
    if (FLxtDomains.Remove(ADomain) < 0)
        SchemabankError(NotFoundToRemove);
    RenumberDomains();
}

// Reads the lookup links that CreateSpeedPointers sets, so before its first run the list may lack
// domains.
void TMetaKW::GetDomainNamesWithLookupAttributeLink(QStringList& AList) const
{
    AList.clear();
    for (const TDomainKW* d : FLxtDomains)
        if (d->LookupAttributeLink())
            AList << d->Name();
}

// Compares each domain with the one before it, which is enough to prove the order of the whole
// list, and then numbers the domains. Meant to follow a series of AppendDomain calls.
void TMetaKW::CheckSortedDomains()
{
    for (int i = 1; i < FLxtDomains.Count(); ++i)
        if (CompareMetaNames(FLxtDomains[i]->Name(), FLxtDomains[i - 1]->Name()) < 0)
            SchemabankError(QStringLiteral("TMetaKW.CheckSortedDomains: Domains not sorted correctly by name!"));
    RenumberDomains();
}

void TMetaKW::RenumberDomains()
{
    RenumberList(FLxtDomains);
}

// Adds at the end without looking for the sorted place. The caller has to supply the domains in
// name order, as GetDomainByName depends on it. The count before the add is the new domain's
// position.
void TMetaKW::AppendDomain(std::unique_ptr<TDomainKW> ADomain)
{
    ADomain->FIdx = FLxtDomains.Count();
    FLxtDomains.Add(std::move(ADomain));
}

// ---------------------------------------------------------------------------------------------------------
// Attributes

TAttributeKW* TMetaKW::AddAttribute(TEntityKW* AEntity)
{
    std::unique_ptr<TAttributeKW> a = CreateAttribute(AEntity);
    TAttributeKW* raw = a.get();
    // Attributes are appended in the order they arrive, so the position is valid at once;
    // SortAttributes brings them into order later.
    raw->FIdx = FLxtAttributes.Add(std::move(a));
    return raw;
}

void TMetaKW::RemoveAttribute(TAttributeKW* AAttr)
{
    if (FLxtAttributes.Remove(AAttr) < 0)
        SchemabankError(NotFoundToRemove);
    RenumberAttributes();
}

void TMetaKW::RenumberAttributes()
{
    RenumberList(FLxtAttributes);
}

TAttributeKW* TMetaKW::FKeyAttributeWithDomain(const TDomainKW* ADomain) const
{
    if (!ADomain)
        return nullptr;
    for (TAttributeKW* a : FLxtAttributes)
        if (a->IsFKeyAndHasDomain(ADomain))
            return a;
    return nullptr;
}

// A name is unique only together with its entity, so both are compared. The scan does not need the
// list to be sorted and thus works before SortAttributes too.
TAttributeKW* TMetaKW::GetAttributeByEntityAndName(const TEntityKW* AEntity, const QString& AAttrName) const
{
    if (!AEntity)
        return nullptr;
    for (TAttributeKW* a : FLxtAttributes)
        if (a->Entity() == AEntity && SameMetaNames(a->Name(), AAttrName))
            return a;
    return nullptr;
}

void TMetaKW::SortAttributes()
{
    FLxtAttributes.SortList([](const TAttributeKW* a, const TAttributeKW* b) {
        // Sorts by entity name first and by attribute name within the entity. An attribute without
        // an entity is compared with an empty entity name instead of following a null pointer.
        const int c = CompareMetaNames(a->Entity() ? a->Entity()->Name() : QString(),
                                       b->Entity() ? b->Entity()->Name() : QString());
        return c != 0 ? c : CompareMetaNames(a->Name(), b->Name());
    });
    RenumberAttributes();
}

// ---------------------------------------------------------------------------------------------------------
// Attribute links, indexes, members

TAttributeLinkKW* TMetaKW::AddAttributeLink(TEntityKW* AEntity)
{
    return AEntity->AddAttributeLink();
}

// The entity does the insert itself, because the links behind AIndex have to be renumbered in its
// own list.
TAttributeLinkKW* TMetaKW::InsertAttributeLink(TEntityKW* AEntity, int AIndex)
{
    return AEntity->InsertAttributeLink(AIndex);
}

TIndexKW* TMetaKW::AddIndex(TEntityKW* AEntity)
{
    return AEntity->AddIndex();
}

TIndexMemberKW* TMetaKW::AddIndexMember(TIndexKW* AIndex)
{
    return AIndex->AddIndexMember();
}

TRelatMemberKW* TMetaKW::AddRelatMember(TRelatKW* ARelat)
{
    return ARelat->AddRelatMember();
}

// ---------------------------------------------------------------------------------------------------------
// Entities

TEntityKW* TMetaKW::AddEntity(const QString& AEntName)
{
    std::unique_ptr<TEntityKW> e = CreateEntity();
    e->FName = AEntName;
    int idx = 0;
    // As with domains, the search both rules out a duplicate name and yields the insert position,
    // and the new entity has no valid FIdx until RenumberEntities runs.
    if (FLxtEntities.SeekInSortedListByValue(idx, AEntName, CompareByName<TEntityKW>))
        SchemabankError(QStringLiteral("TMetaKW.AddEntity: ") + QuotedMetaText(AEntName)
                        + QStringLiteral(" already exists"));
    e->FIdx = -1;
    FLxtEntities.Insert(idx, e.get());
    return e.release();
}

// Returns false and changes nothing if the new name is already in the list, which includes the
// entity's own present name. An entity that is not in the list is an error.
bool TMetaKW::RenameEntity(TEntityKW* AEntity, const QString& ANewEntName)
{
    int idx = 0;
    if (FLxtEntities.SeekInSortedListByValue(idx, ANewEntName, CompareByName<TEntityKW>))
        return false;
    if (FLxtEntities.Remove(AEntity) < 0)
        SchemabankError(NotFoundToRemove);
    // The position is looked up again because the removal may have shifted it. Renaming A to D in
    // A, C, E gives 2 in the first search, but once A is gone D belongs at 1, between C and E.
    FLxtEntities.SeekInSortedListByValue(idx, ANewEntName, CompareByName<TEntityKW>);
    FLxtEntities.Insert(idx, AEntity);
    AEntity->FName = ANewEntName;
    // Other entities may have moved as well, so all positions need RenumberEntities before they
    // are used again.
    AEntity->FIdx = -1;
    return true;
}

TEntityKW* TMetaKW::GetEntityByName(const QString& AEntName) const
{
    int idx = 0;
    return FLxtEntities.SeekInSortedListByValue(idx, AEntName, CompareByName<TEntityKW>) ? FLxtEntities.Items(idx)
                                                                                         : nullptr;
}

bool TMetaKW::HasViews() const
{
    for (const TEntityKW* e : FLxtEntities)
        if (e->ObjType() == TEntityKW_ObjType::EntityKW_View)
            return true;
    return false;
}

// The counterpart of CheckSortedDomains, to be run after AppendEntity calls and before entities
// are looked up by name.
void TMetaKW::CheckSortedEntities()
{
    for (int i = 1; i < FLxtEntities.Count(); ++i)
        if (CompareMetaNames(FLxtEntities[i]->Name(), FLxtEntities[i - 1]->Name()) < 0)
            SchemabankError(QStringLiteral("TMetaKW.CheckSortedEntities: Entities not sorted correctly by name!"));
    RenumberEntities();
}

void TMetaKW::RenumberEntities()
{
    RenumberList(FLxtEntities);
}

void TMetaKW::AppendEntity(std::unique_ptr<TEntityKW> AEntity)
{
    AEntity->FIdx = FLxtEntities.Count();
    FLxtEntities.Add(std::move(AEntity));
}

// Has to run before IndexPK is relied on, because that method only accepts a primary key at the
// front of the index list.
void TMetaKW::SortEntityIndexes()
{
    for (TEntityKW* e : FLxtEntities)
        e->SortEntityIndexesByType();
}

// ---------------------------------------------------------------------------------------------------------
// Relationships

TRelatKW* TMetaKW::AddRelat(TEntityKW* AEntity_Parent, TEntityKW* AEntity_Child)
{
    std::unique_ptr<TRelatKW> r = CreateRelat(AEntity_Parent, AEntity_Child);
    // CreateRelat passes on the two entities only, so the meta model is entered here.
    r->FMeta = this;
    TRelatKW* raw = r.get();
    // The relationship is now owned by this list, but the two entities do not know it yet: their
    // own lists and the main foreign keys are filled by CreateSpeedPointers.
    raw->FIdx = FLxtRelats.Add(std::move(r));
    return raw;
}

// Only the model's list is updated here. The entities' relationship lists and the links' main
// relationships are rebuilt by CreateSpeedPointers, which therefore has to run before they are
// used again.
void TMetaKW::RemoveRelat(TRelatKW* ARelat)
{
    if (FLxtRelats.Remove(ARelat) < 0)
        SchemabankError(NotFoundToRemove);
    RenumberRelats();
}

void TMetaKW::RenumberRelats()
{
    RenumberList(FLxtRelats);
}

// Orders by parent name, then child name, then by the child columns, which separates several
// relationships between the same two entities. Missing entities count as empty names.
void TMetaKW::SortRelats()
{
    FLxtRelats.SortList([](const TRelatKW* a, const TRelatKW* b) {
        const auto name = [](const TEntityKW* e) { return e ? e->Name() : QString(); };
        int c = CompareMetaNames(name(a->Entity_Parent()), name(b->Entity_Parent()));
        if (c != 0)
            return c;
        c = CompareMetaNames(name(a->Entity_Child()), name(b->Entity_Child()));
        if (c != 0)
            return c;
        const int n = std::min(a->RelatMembersCount(), b->RelatMembersCount());
        for (int i = 0; i < n; ++i) {
            const TAttributeLinkKW* ca = a->GetRelatMembers(i)->AttrLink_Child();
            const TAttributeLinkKW* cb = b->GetRelatMembers(i)->AttrLink_Child();
            // A member with a child column sorts before one without; if both lack it, the
            // comparison ends as equal.
            if (!ca && !cb)
                return 0;
            if (!ca || !cb)
                return ca ? -1 : 1;
            // The column's position in the child entity decides: child columns at 1, 2 come before
            // those at 1, 4. The links' FIdx must therefore be up to date before sorting.
            if (ca->Idx() != cb->Idx())
                return ca->Idx() < cb->Idx() ? -1 : 1;
        }
        return 0;
    });
    RenumberRelats();
}

void TMetaKW::SortRelatMembers()
{
    for (TRelatKW* r : FLxtRelats)
        r->SortRelatMembersByParentPKOrder();
}

// ---------------------------------------------------------------------------------------------------------
// Security areas

TSecurityAreaKW* TMetaKW::AddSecurityArea()
{
    std::unique_ptr<TSecurityAreaKW> s = CreateSecurityArea();
    TSecurityAreaKW* raw = s.get();
    raw->FIdx = FLxtSecurityAreas.Add(std::move(s));
    return raw;
}

void TMetaKW::RemoveSecurityArea(TSecurityAreaKW* ASecArea)
{
    if (FLxtSecurityAreas.Remove(ASecArea) < 0)
        SchemabankError(NotFoundToRemove);
    RenumberSecurityAreas();
}

void TMetaKW::RenumberSecurityAreas()
{
    RenumberList(FLxtSecurityAreas);
}

// An exact, case-sensitive comparison. SortAndCheckSecurityAreas passes the stored ids through
// MetaNameUpper, so after it the id sought must be in the same form.
TSecurityAreaKW* TMetaKW::GetSecurityAreaBySecID(const QString& ASecID) const
{
    for (TSecurityAreaKW* s : FLxtSecurityAreas)
        if (s->SecID() == ASecID)
            return s;
    return nullptr;
}

// Sorts by the numeric value of SortID and renumbers, since FIdx has to match the new positions.
void TMetaKW::SortSecurityAreas()
{
    FLxtSecurityAreas.SortList([](const TSecurityAreaKW* a, const TSecurityAreaKW* b) {
        return static_cast<int>(a->SortID()) - static_cast<int>(b->SortID());
    });
    RenumberSecurityAreas();
}

bool TMetaKW::SortAndCheckSecurityAreas()
{
    if (FLxtSecurityAreas.IsEmpty())
        return true;
    for (TSecurityAreaKW* s : FLxtSecurityAreas)
        s->FSecID = MetaNameUpper(s->FSecID);
    SortSecurityAreas();
    for (int i = 1; i < FLxtSecurityAreas.Count(); ++i)
        if (FLxtSecurityAreas[i]->SecID() == FLxtSecurityAreas[i - 1]->SecID())
            SchemabankErrorFmt(InternalErrorFmt, {QStringLiteral("W500 Security-Areas"),
                                                  QStringLiteral("Security-Area-Id: ") + FLxtSecurityAreas[i]->SecID()
                                                      + QStringLiteral("\r\nnot unique!")});
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// SQL server definitions

const TSQLServerDefKW& TMetaKW::SQLServerDef() const
{
    // The mode is asked on each call, so the result should not be kept across a change between
    // design time and runtime.
    return S_IsDesignTime() ? *FSQLServerDefForDesign : *FSQLServerDefForRuntime;
}

void TMetaKW::SQLServerDefForRuntimeAssignFrom(const TSQLServerDefKW& ASQLServerDef)
{
    if (S_IsDesignTime())
        SchemabankError(QStringLiteral("TMetaKW.SQLServerDefForRuntimeAssignFrom only allowed in Runtime Mode"));
    // Must come before the assignment: it compares the new server type with the current one, and
    // after AssignFrom the two would be equal and no domain would be adapted.
    AdaptDomainsToSQLServerDef(ASQLServerDef, *FSQLServerDefForRuntime);
    FSQLServerDefForRuntime->AssignFrom(ASQLServerDef);
}

void TMetaKW::SQLServerDefForRuntimeAssignTableOwner(const QString& ATableOwner)
{
    if (S_IsDesignTime())
        SchemabankError(QStringLiteral("TMetaKW.SQLServerDefForRuntimeAssignFrom only allowed in Runtime Mode"));
    FSQLServerDefForRuntime->SetTableOwner(ATableOwner);
}

// Turns the Oracle-specific BLOB and CLOB subtypes into the general long binary and long varchar
// ones when the server type changes to something other than Oracle. The change is made in the
// domains themselves, and a later switch back to Oracle returns early without restoring them.
void TMetaKW::AdaptDomainsToSQLServerDef(const TSQLServerDefKW& ANewDef, const TSQLServerDefKW& ACurrentDef)
{
    if (ANewDef.SQLServerType() == ACurrentDef.SQLServerType()
        || ANewDef.SQLServerType() == TSQLServerTypeKW::SQLServerOracle)
        return;
    for (TDomainKW* d : FLxtDomains) {
        if (d->FDomSubType == TDomainKW_SubType::DomainKW_SubType_OraBLOB)
            d->FDomSubType = TDomainKW_SubType::DomainKW_SubType_LongBinary;
        else if (d->FDomSubType == TDomainKW_SubType::DomainKW_SubType_OraCLOB)
            d->FDomSubType = TDomainKW_SubType::DomainKW_SubType_LongVarchar;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Building a model in memory

void TMetaKW::ModelCreationPrepare(const TMetaProjectDefKW& AMetaProjectDef)
{
    FProjectDefName = AMetaProjectDef.ProjectDefName();
    FErwinDataModel = AMetaProjectDef.ErwinDataModel();
    FConnectionName = AMetaProjectDef.DefaultConnectionDefName();
    FSerialNr = AMetaProjectDef.SerialNr();
    FLanguage = AMetaProjectDef.Language();
    FSQLServerDefForDesign->AssignFrom(AMetaProjectDef.SQLServerDefForDesign());
    // The runtime definition restarts as a copy of the design one, so any runtime settings made
    // before this call are replaced.
    FSQLServerDefForRuntime->AssignFrom(*FSQLServerDefForDesign);
}

void TMetaKW::ModelCreationFinished()
{
    // The derived pointers have to be in place before the model is declared active.
    CreateSpeedPointers();
    FActive = true;
}

// Chooses each child column's main relationship by repeated passes, because one change may make
// another relationship the better choice. The passes go by the size of the parent's primary key: k
// from 0 to 5 takes only parents with exactly k key members, and k = 6 takes all relationships
// without that filter. A k is repeated until a pass changes nothing. If nothing ever changes there
// are seven passes, for k = 0 to 6.
void TMetaKW::CreateMainFKeyRelats(bool AViews)
{
    constexpr int maxLoops = 20;
    int k = 0;
    int j = 0;
    const TAttributeLinkKW* lastChanged = nullptr;
    for (;;) {
        bool changed = false;
        for (TRelatKW* r : FLxtRelats) {
            const TEntityKW* child = r->Entity_Child();
            // AViews false handles children that are not views, true handles only views, so the
            // two calls together cover each relationship that has a child.
            if (!child || (child->ObjType() == TEntityKW_ObjType::EntityKW_View) != AViews)
                continue;
            if (k < 6) {
                const TIndexKW* pk = r->Entity_Parent() ? r->Entity_Parent()->IndexPK() : nullptr;
                if (!pk || pk->IndexMembersCount() != k)
                    continue;
            }
            for (TRelatMemberKW* m : *r) {
                TAttributeLinkKW* l = m->AttrLink_Child();
                // IsBetterMainRelat judges the candidate against the link's present state, so the
                // order of relationships and passes can matter.
                if (l && l->IsBetterMainRelat(r)) {
                    l->SetFKeyRelat(r);
                    changed = true;
                    lastChanged = l;
                }
            }
        }
        // j counts the changing passes in a row for the current k and starts again with the next
        // k.
        if (changed)
            ++j;
        else {
            ++k;
            j = 0;
        }
        // The normal end is the first unchanged pass at k = 6, after which k is 7. The other exit
        // guards against two relationships displacing each other for ever: the 21st changing pass
        // in a row makes j exceed 20.
        if ((!changed && k > 6) || j > maxLoops)
            break;
    }
    // The choice did not settle. The last link changed is named as the place to start looking.
    if (j > maxLoops) {
        const QString area = lastChanged && lastChanged->Entity()
                                 ? QuotedMetaText(lastChanged->Entity()->Name()) + QStringLiteral(" Attribute ")
                                       + QuotedMetaText(lastChanged->Name())
                                 : QStringLiteral("Area = ?");
        SchemabankErrorFmt(InternalErrorFmt,
                           {QStringLiteral("TMetaKW.CreateSpeedPointers"),
                            QStringLiteral("create BetterMainRelat for entities and views / ") + area
                                + QStringLiteral(" passed ") + QString::number(maxLoops)
                                + QStringLiteral(" iteration loops")});
    }
}

// Rebuilds the derived data from the basic lists: relationship lists, main foreign keys, usage
// marks, entity flags and the domains' lookup columns. The old relationship and domain values are
// cleared first, so it can be run again after changes. The index lists must already have their
// primary keys in front, as both the foreign key choice and the lookup search use IndexPK.
void TMetaKW::CreateSpeedPointers()
{
    for (TDomainKW* d : FLxtDomains) {
        d->FOptionsKW.Exclude(TDomainKWOpt::domoptUsed);
        d->FLookupAttributeLink = nullptr;
    }
    for (TEntityKW* e : FLxtEntities)
        e->ClearRelatLists();
    // Each relationship is entered with both sides. A missing parent or child is passed over, so
    // an incomplete relationship shows up on one side only.
    for (TRelatKW* r : FLxtRelats) {
        if (r->Entity_Parent())
            r->Entity_Parent()->AddRelatToChild(r);
        if (r->Entity_Child())
            r->Entity_Child()->AddRelatFromParent(r);
    }
    CreateMainFKeyRelats(false);
    CreateMainFKeyRelats(true);
    for (TRelatKW* r : FLxtRelats)
        r->ResolveAssistResolveParents();

    for (TEntityKW* e : FLxtEntities) {
        for (const TIndexKW* i : e->IndexesEnum())
            for (const TIndexMemberKW* m : *i)
                if (TAttributeKW* a = m->AttributeLink() ? m->AttributeLink()->Attribute() : nullptr)
                    a->SetOption(TAttributeKWOpt::attoptUsedInIndex, true);
        // Cleared for each entity before its columns are read, so a flag does not survive the
        // removal of the last column that caused it.
        e->FHasEditInsOnlyFlds = false;
        e->FHasResolveIncFunc = false;
        e->FHasObjectFlds = false;
        e->FHasMemoBlobFlds = false;
        for (const TAttributeLinkKW* l : e->AttributeLinksEnum()) {
            if (l->EditInsOnly())
                e->FHasEditInsOnlyFlds = true;
            if (l->ResolveIncFunc())
                e->FHasResolveIncFunc = true;
            if (TDomainKW* d = l->Domain()) {
                if (d->IsObjectType())
                    e->FHasObjectFlds = true;
                if (d->IsMemoBlobType())
                    e->FHasMemoBlobFlds = true;
                // A domain counts as used once a single column has it; the mark was removed from
                // all domains at the start.
                d->FOptionsKW.Include(TDomainKWOpt::domoptUsed);
            }
        }
    }

    // Finds for each domain the table column that its values can be looked up in. The first pass
    // accepts only tables from the same include project as the domain; the second fills the
    // domains still open from any table. A domain from project X therefore gets a table of X if
    // one qualifies, even if a table of another project comes earlier in the list.
    for (int pass = 1; pass <= 2; ++pass)
        for (TEntityKW* e : FLxtEntities) {
            if (e->ObjType() != TEntityKW_ObjType::EntityKW_Norm)
                continue;
            const TIndexKW* pk = e->IndexPK();
            // Only a key of a single column identifies a row by the domain's value alone.
            if (!pk || pk->IndexMembersCount() != 1)
                continue;
            TAttributeLinkKW* ml = pk->GetIndexMembers(0)->AttributeLink();
            TDomainKW* d = ml ? ml->Domain() : nullptr;
            // The first qualifying table in list order keeps the domain, since a domain already
            // served is skipped.
            if (!d || d->LookupAttributeLink())
                continue;
            // The key is itself a foreign key with the same domain, so its values originate in the
            // parent. If ORDER_TEXT has only the key ORDER_ID taken from ORDERS, ORDER_TEXT is
            // skipped and ORDERS can serve the domain.
            if (const TAttributeLinkKW* p = ml->FKeyAttrLink_Parent(); p && p->Domain() == d)
                continue;
            if (pass == 1 && d->IncludeProjectAlias() != e->IncludeProjectAlias())
                continue;
            // With an assist/resolve entity the lookup uses that entity's link for the same
            // attribute. If it has none the result is null, and the domain stays open for the next
            // table or pass.
            d->FLookupAttributeLink = e->AssistResolveEntity()
                                          ? e->AssistResolveEntity()->GetAttributeLinkByAttribute(ml->Attribute())
                                          : ml;
        }
}
