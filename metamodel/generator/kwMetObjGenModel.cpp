// The generator model: factories, the generator data of the meta file, building helpers, the clean-ups of
// models from the modelling tool, the completion of views and the model-type transformation.
#include "generator/kwMetObjGen.h"
#include "metaobjects/kwMetObjStream.h"
#include "utils/kwError.h"

using MT = TMetaModelTypeKW;

// The switch has no default, so a compiler can warn when a new enumerator lacks its text. A value
// outside the listed ones falls through to the null string.
QString MetaModelTypeToStr(TMetaModelTypeKW AValue)
{
    switch (AValue) {
    case MT::mtamodel_UndefModel:
        return QStringLiteral("undefined model type");
    case MT::mtamodel_ApplModel:
        return QStringLiteral("application model type");
    case MT::mtamodel_ApplModelForced:
        return QStringLiteral("application model type (forced)");
    case MT::mtamodel_RefModel:
        return QStringLiteral("reference model type");
    case MT::mtamodel_BaseModel:
        return QStringLiteral("base model type");
    }
    return {};
}

TModelsmithKW::TModelsmithKW() = default;
TModelsmithKW::~TModelsmithKW() = default;

// These factories return the generator classes through base-class pointers. The static_casts to
// the Gen types all over this file are valid only while each object of the model comes from here.
std::unique_ptr<TDomainKW> TModelsmithKW::CreateDomain() { return std::make_unique<TDomainGenKW>(this); }
std::unique_ptr<TEntityKW> TModelsmithKW::CreateEntity() { return std::make_unique<TEntityGenKW>(this); }
std::unique_ptr<TAttributeKW> TModelsmithKW::CreateAttribute(TEntityKW* AEntity)
{
    return std::make_unique<TAttributeGenKW>(AEntity);
}
std::unique_ptr<TAttributeLinkKW> TModelsmithKW::CreateAttributeLink(TEntityKW* AEntity)
{
    return std::make_unique<TAttributeLinkGenKW>(AEntity);
}
std::unique_ptr<TAttributeLinkOverrideDefKW> TModelsmithKW::CreateAttributeLinkOverrideDef()
{
    return std::make_unique<TAttributeLinkOverrideDefGenKW>();
}
std::unique_ptr<TIndexKW> TModelsmithKW::CreateIndex(TEntityKW* AEntity) { return std::make_unique<TIndexGenKW>(AEntity); }
std::unique_ptr<TIndexMemberKW> TModelsmithKW::CreateIndexMember(TIndexKW* AIndex)
{
    return std::make_unique<TIndexMemberGenKW>(AIndex);
}
std::unique_ptr<TRelatKW> TModelsmithKW::CreateRelat(TEntityKW* AEntity_Parent, TEntityKW* AEntity_Child)
{
    return std::make_unique<TRelatGenKW>(AEntity_Parent, AEntity_Child);
}
std::unique_ptr<TRelatMemberKW> TModelsmithKW::CreateRelatMember(TRelatKW* ARelat)
{
    return std::make_unique<TRelatMemberGenKW>(ARelat);
}
std::unique_ptr<TSecurityAreaKW> TModelsmithKW::CreateSecurityArea()
{
    return std::make_unique<TSecurityAreaGenKW>(this);
}

// ---- generator data of the meta file ----

// No count and no marker: the body before it gives the numbers of domains, entities and columns.
void TModelsmithKW::WriteModel(TMetaFileStreamKW& AStream)
{
    // The base part has to go first: on reading, DomainsCount() and EntitiesCount() must already
    // be known before the loops can tell how many records follow.
    TMetaKW::WriteModel(AStream);
    for (int i = 0; i < DomainsCount(); ++i) {
        TDomainGenKW* d = GetDomains(i);
        // Normalised before the list below copies the extension, so the file holds the normalised
        // form.
        d->NormaliseModuleFileNameExt();
        // The order of these strings is the file format. ReadModel takes them back one by one in
        // the same order, so a change here needs the same change there.
        for (const QString& s : {d->AttrLinkBaseClassName, d->AttrLinkObjClassName, d->AttrLinkUserClassName,
                                 d->ModuleFileNameExt()})
            AStream.WriteMetaAnsiString(s);
        AStream.WriteMetaBoolean(d->ClassNoGen);
    }
    for (int i = 0; i < EntitiesCount(); ++i) {
        TEntityGenKW* e = GetEntities(i);
        e->NormaliseModuleFileNameExt();
        // Seven strings per entity, with the extension between the object names and the list
        // names; ReadModel follows the same sequence.
        for (const QString& s : {e->BaseClassName, e->ObjClassName, e->UserClassName, e->ModuleFileNameExt(),
                                 e->BaseListClassName, e->ObjListClassName, e->UserListClassName})
            AStream.WriteMetaAnsiString(s);
        AStream.WriteMetaBoolean(e->ClassNoGen);
        // One byte per column with the option bits, in the order of the column links and without a
        // count.
        for (int j = 0; j < e->AttributeLinksCount(); ++j)
            AStream.WriteMetaByte(static_cast<quint8>(e->GetAttributeLinks(j)->ClassOptions().Bits()));
    }
    AStream.WriteMetaEnum(FMetaModelType);
}

// AReRead matters to the base part only; the generator data is read the same way in both cases and
// overwrites what the objects held.
void TModelsmithKW::ReadModel(TMetaFileStreamKW& AStream, bool AReRead)
{
    TMetaKW::ReadModel(AStream, AReRead);
    for (int i = 0; i < DomainsCount(); ++i) {
        TDomainGenKW* d = GetDomains(i);
        d->AttrLinkBaseClassName = AStream.ReadMetaAnsiText();
        d->AttrLinkObjClassName = AStream.ReadMetaAnsiText();
        d->AttrLinkUserClassName = AStream.ReadMetaAnsiText();
        d->SetModuleFileNameExt(AStream.ReadMetaAnsiText());
        // Files may hold an extension that was not normalised, so it is done again after reading,
        // as WriteModel does before writing.
        d->NormaliseModuleFileNameExt();
        d->ClassNoGen = AStream.ReadMetaBoolean();
    }
    for (int i = 0; i < EntitiesCount(); ++i) {
        TEntityGenKW* e = GetEntities(i);
        e->BaseClassName = AStream.ReadMetaAnsiText();
        e->ObjClassName = AStream.ReadMetaAnsiText();
        e->UserClassName = AStream.ReadMetaAnsiText();
        e->SetModuleFileNameExt(AStream.ReadMetaAnsiText());
        e->BaseListClassName = AStream.ReadMetaAnsiText();
        e->ObjListClassName = AStream.ReadMetaAnsiText();
        e->UserListClassName = AStream.ReadMetaAnsiText();
        e->NormaliseModuleFileNameExt();
        e->ClassNoGen = AStream.ReadMetaBoolean();
        // Only the five low bits of the byte are taken as options: a stored 0xE1 gives 0x01. A
        // sixth option would need a wider mask.
        for (int j = 0; j < e->AttributeLinksCount(); ++j)
            e->GetAttributeLinks(j)->SetClassOptions(TAttributeLinkKWClassOptSetKW::FromMask(AStream.ReadMetaByte() & 0x1F));
    }
    // The model type stands last, after all entities, as WriteModel puts it. The 5 equals the
    // number of types that MetaModelTypeToStr names.
    FMetaModelType = AStream.ReadMetaEnum<MT>(5, "MetaModelType");
}

// ---- building ----

TDomainGenKW* TModelsmithKW::AddDomainGen(const QString& AName) { return static_cast<TDomainGenKW*>(AddDomain(AName)); }

// The cast holds because entities are made by CreateEntity above; the same goes for the other
// typed Add helpers.
TEntityGenKW* TModelsmithKW::AddEntityGen(const QString& AName) { return static_cast<TEntityGenKW*>(AddEntity(AName)); }

// A table column is two objects: the attribute with name and domain, and the link that places it
// in the entity. The caller gets the link, which is what indexes, relations and views refer to.
TAttributeLinkGenKW* TModelsmithKW::AddColumn(TEntityKW* AEntity, const QString& AName, TDomainKW* ADomain)
{
    auto* attr = static_cast<TAttributeGenKW*>(AddAttribute(AEntity));
    attr->SetName(AName);
    attr->SetDomain(ADomain);
    auto* link = static_cast<TAttributeLinkGenKW*>(AddAttributeLink(AEntity));
    link->SetAttributePhys(attr);
    return link;
}

// A view column has no attribute of its own; it points to the column link it shows. AOver must be
// a generator link, as it is cast without a check.
TAttributeLinkGenKW* TModelsmithKW::AddViewColumn(TEntityKW* AView, TAttributeLinkKW* AOver, const QString& AName)
{
    auto* link = static_cast<TAttributeLinkGenKW*>(AddAttributeLink(AView));
    link->SetAttributeLink(static_cast<TAttributeLinkGenKW*>(AOver));
    // The name is set after the link to the column below, so that the view's own name is the one
    // that stands.
    link->SetName(AName);
    return link;
}

// The members are added in the order of AColumns, which thus fixes the column order of the index.
TIndexGenKW* TModelsmithKW::AddIndexGen(TEntityKW* AEntity, const QString& AName, TIndexKW_Type ATyp,
                                        std::initializer_list<TAttributeLinkKW*> AColumns)
{
    auto* index = static_cast<TIndexGenKW*>(AddIndex(AEntity));
    index->SetName(AName);
    index->SetTyp(ATyp);
    // Uniqueness follows from the type: primary and alternate keys are unique, an index of another
    // type is not.
    index->SetUnique(ATyp == TIndexKW_Type::IndexKW_Type_PK || ATyp == TIndexKW_Type::IndexKW_Type_AK);
    for (TAttributeLinkKW* col : AColumns)
        static_cast<TIndexMemberGenKW*>(AddIndexMember(index))->SetAttributeLink(col);
    return index;
}

// Each pair is given as parent column first, child column second. The columns should belong to
// AParent and AChild; nothing here checks it.
TRelatGenKW* TModelsmithKW::AddRelatGen(TEntityKW* AParent, TEntityKW* AChild, const QString& AName,
                                        std::initializer_list<std::pair<TAttributeLinkKW*, TAttributeLinkKW*>> AMembers)
{
    auto* relat = static_cast<TRelatGenKW*>(AddRelat(AParent, AChild));
    relat->SetName(AName);
    for (const auto& [parent, child] : AMembers) {
        auto* member = static_cast<TRelatMemberGenKW*>(AddRelatMember(relat));
        member->SetAttrLink_Parent(parent);
        member->SetAttrLink_Child(child);
    }
    return relat;
}

// Call it once after the Add helpers have built the model. The sorts come before
// ModelCreationFinished, so that this last step works on the final order.
void TModelsmithKW::CompleteModel()
{
    // The reader checks value lists; checking them here finds a bad list before it is saved and hooks the
    // default items as a read model has them.
    for (TDomainKW* d : DomainsEnum())
        if (d->ValueList())
            d->ValueList()->CheckDefinition();
    CheckSortedDomains();
    CheckSortedEntities();
    SortAttributes();
    SortRelats();
    SortRelatMembers();
    SortEntityIndexes();
    ModelCreationFinished();
}

// ---- clean-ups ----

void TModelsmithKW::RemoveDomainsWhere(const std::function<bool(const TDomainKW*)>& ARemove)
{
    // The index moves on only when a domain stays. After a removal the next domain has slid into
    // the same position: with A, B, C and B removed at 1, C is looked at next, again at 1.
    int i = 0;
    while (i < DomainsCount()) {
        TDomainKW* d = Domains(i);
        if (!ARemove(d)) {
            ++i;
            continue;
        }
        // RemoveDomain only takes the domain out of the model; the object then belongs to the
        // caller and must be deleted. The other Remove calls in this file are used in the same
        // way.
        RemoveDomain(d);
        delete d;
    }
}

// Does not rebuild the speed pointers, unlike the next method; a caller that goes on working with
// the model has to see to that.
void TModelsmithKW::RemoveUnusedVirtualDomains()
{
    RemoveDomainsWhere([](const TDomainKW* d) { return d->VirtualDom() && !d->Used(); });
}

// Despite the name, both conditions must hold for a removal: a domain that is used stays, and so
// does an unused one that carries extended model data.
void TModelsmithKW::RemoveDomains_Not_Used_Or_HasExtendedModelData()
{
    RemoveDomainsWhere([](const TDomainKW* d) { return !d->Used() && !d->HasExtendedModelData(); });
    CreateSpeedPointers();
}

// View columns that came in as foreign keys of a relation become columns over the parent's column.
// Then all relations that touch a view are dropped. The columns go first, because their parent
// column is looked up while the relations still exist.
void TModelsmithKW::CleanERwinViews()
{
    if (!HasViews())
        return;
    CreateSpeedPointers();
    for (TEntityKW* view : EntitiesEnum()) {
        if (view->ObjType() != TEntityKW_ObjType::EntityKW_View)
            continue;
        for (TAttributeLinkKW* l : view->AttributeLinksEnum()) {
            auto* link = static_cast<TAttributeLinkGenKW*>(l);
            // A column that is no foreign key, or whose parent column is not known, is left as it
            // is.
            TAttributeLinkKW* parent = link->FKey() ? link->FKeyAttrLink_Parent() : nullptr;
            if (!parent)
                continue;
            // Attribute and name are fetched before the relink, since afterwards the link may
            // answer with those of the parent column. The name is then set again so that the view
            // column keeps it.
            TAttributeKW* attr = link->AttributePhys();
            const QString name = link->Name();
            link->SetAttributeLink(static_cast<TAttributeLinkGenKW*>(parent));
            link->SetName(name);
            // The column now shows the parent's column, so its former attribute has no further use
            // and is taken out and deleted.
            if (attr) {
                RemoveAttribute(attr);
                delete attr;
            }
        }
    }
    int i = 0;
    while (i < RelatsCount()) {
        TRelatKW* r = Relats(i);
        // Accepts a null entity, so a relation with an open end is judged by its other end alone.
        const auto isView = [](const TEntityKW* e) { return e && e->ObjType() == TEntityKW_ObjType::EntityKW_View; };
        if (!isView(r->Entity_Parent()) && !isView(r->Entity_Child())) {
            ++i;
            continue;
        }
        RemoveRelat(r);
        delete r;
    }
    FinishViewCreation();
}

// Redirects every use of ADup to AKept and then deletes ADup, so the caller's pointer is dead on
// return. Both must be different columns of AEntity. The order matters: indexes, relations, other
// links and the attribute are moved while ADup still exists to compare with.
void TModelsmithKW::MergeDuplicateColumn(TEntityKW* AEntity, TAttributeLinkKW* AKept, TAttributeLinkKW* ADup)
{
    for (TIndexKW* index : AEntity->IndexesEnum()) {
        bool changed = false;
        for (TIndexMemberKW* m : *index)
            if (m->AttributeLink() == ADup) {
                static_cast<TIndexMemberGenKW*>(m)->SetAttributeLink(AKept);
                changed = true;
            }
        if (!changed)
            continue;
        // After the redirect AKept may stand in the index twice. The first place wins and later
        // ones go: members (D, X, K) become (K, X, K) and then (K, X). An index that never held
        // ADup is not touched.
        bool seen = false;
        for (int i = 0; i < index->IndexMembersCount();) {
            TIndexMemberKW* m = index->GetIndexMembers(i);
            if (m->AttributeLink() != AKept || !seen) {
                seen = seen || m->AttributeLink() == AKept;
                ++i;
                continue;
            }
            index->RemoveIndexMember(m);
            delete m;
        }
    }
    // All relations of the model are searched, because the entity can be the parent in some and
    // the child in others.
    for (TRelatKW* relat : RelatsEnum()) {
        bool changed = false;
        for (TRelatMemberKW* m : *relat) {
            auto* gm = static_cast<TRelatMemberGenKW*>(m);
            if (m->AttrLink_Parent() == ADup) {
                gm->SetAttrLink_Parent(AKept);
                changed = true;
            }
            // Tested apart from the parent side, not as an else: in a relation of an entity with
            // itself both ends can be ADup.
            if (m->AttrLink_Child() == ADup) {
                gm->SetAttrLink_Child(AKept);
                changed = true;
            }
        }
        if (!changed)
            continue;
        // Compares each member with all later ones and drops the later of two equal pairs; j stays
        // put after a removal because the next member has moved up. Pairs (P1, K) and (P1, D) both
        // become (P1, K) and one goes, while (P1, K) and (P2, D) both stay, since their parents
        // differ.
        for (int i = 0; i < relat->RelatMembersCount(); ++i)
            for (int j = i + 1; j < relat->RelatMembersCount();) {
                TRelatMemberKW* mi = relat->GetRelatMembers(i);
                TRelatMemberKW* mj = relat->GetRelatMembers(j);
                // The last condition limits the removal to pairs that involve AKept; equal pairs
                // over other columns are not the business of this merge.
                const bool same = mi->AttrLink_Child() == mj->AttrLink_Child()
                                  && mi->AttrLink_Parent() == mj->AttrLink_Parent()
                                  && (mj->AttrLink_Parent() == AKept || mi->AttrLink_Child() == AKept);
                if (!same) {
                    ++j;
                    continue;
                }
                relat->RemoveRelatMember(mj);
                delete mj;
            }
    }
    // View columns over D and links that resolve through D must survive D: they follow K.
    auto* kept = static_cast<TAttributeLinkGenKW*>(AKept);
    // ADup is about to go, so its own resolve link is cut first.
    static_cast<TAttributeLinkGenKW*>(ADup)->SetResolveAttributeLink(nullptr);
    for (TEntityKW* e : EntitiesEnum())
        for (TAttributeLinkKW* l : e->AttributeLinksEnum()) {
            auto* gl = static_cast<TAttributeLinkGenKW*>(l);
            if (l->AttributeLink() == ADup)
                gl->SetAttributeLink(kept);
            // If AKept itself resolved through ADup, the redirect would make it resolve through
            // itself; its resolve link is cleared instead.
            if (l->ResolveAttributeLink() == ADup)
                gl->SetResolveAttributeLink(l == AKept ? nullptr : kept);
        }
    auto* dupAttr = static_cast<TAttributeGenKW*>(ADup->AttributePhys());
    auto* keptAttr = static_cast<TAttributeGenKW*>(AKept->AttributePhys());
    // With one attribute shared by both links there is nothing to merge, and deleting it would
    // take it from AKept too.
    if (dupAttr && keptAttr && dupAttr != keptAttr) {
        // Other links may share the attribute of ADup; they must be moved over before it is
        // deleted. ADup is left out as it is removed below.
        for (TEntityKW* e : EntitiesEnum())
            for (TAttributeLinkKW* l : e->AttributeLinksEnum())
                if (l != ADup && l->AttributePhys() == dupAttr)
                    static_cast<TAttributeLinkGenKW*>(l)->SetAttributePhys(keptAttr);
        // Flags are only raised, never cleared: the kept attribute is part of the primary key if
        // either of the two was, and the same holds for use in an index.
        if (dupAttr->PKey())
            keptAttr->SetPKey(true);
        if (dupAttr->UsedInIndex())
            keptAttr->SetUsedInIndex(true);
        RemoveAttribute(dupAttr);
        delete dupAttr;
    }
    AEntity->RemoveAttributeLink(ADup);
    delete ADup;
}

// Within each entity that is not a view, columns of the same name are merged into the first of
// them. With ID, NAME, ID, ID the two later ID columns go one after the other and ID, NAME remain.
void TModelsmithKW::CleanERwinMultipleAttributes()
{
    CreateSpeedPointers();
    for (TEntityKW* e : EntitiesEnum()) {
        if (e->ObjType() == TEntityKW_ObjType::EntityKW_View)
            continue;
        // The counts are read anew on every pass because merging shortens the list. For an entity
        // without columns the bound is -1 and the loop does not start.
        for (int i = 0; i < e->AttributeLinksCount() - 1; ++i)
            for (int j = i + 1; j < e->AttributeLinksCount();) {
                TAttributeLinkKW* kept = e->GetAttributeLinks(i);
                TAttributeLinkKW* dup = e->GetAttributeLinks(j);
                // The comparison is exact, so names that differ only in upper and lower case stay
                // separate columns.
                if (kept->Name() != dup->Name()) {
                    ++j;
                    continue;
                }
                MergeDuplicateColumn(e, kept, dup);
            }
    }
    // Columns and attributes were deleted, so the speed pointers are built again before anyone
    // uses them.
    CreateSpeedPointers();
}

// Each member is compared with the one that stood before it, also when that one was removed.
void TModelsmithKW::CleanERwinMultipleRelationshipMembers()
{
    CreateSpeedPointers();
    for (TRelatKW* relat : RelatsEnum()) {
        if (relat->RelatMembersCount() < 2)
            continue;
        // The first member has no predecessor and always stays; its columns start the comparison.
        const TAttributeLinkKW* prevParent = relat->GetRelatMembers(0)->AttrLink_Parent();
        const TAttributeLinkKW* prevChild = relat->GetRelatMembers(0)->AttrLink_Child();
        for (int i = 1; i < relat->RelatMembersCount();) {
            TRelatMemberKW* m = relat->GetRelatMembers(i);
            // One equal side is enough, and two null columns count as equal. Take (A,x), (A,y),
            // (B,y), (C,z): the second goes because of A, the third because of y in the removed
            // second, and (A,x), (C,z) remain.
            const bool dup = m->AttrLink_Parent() == prevParent || m->AttrLink_Child() == prevChild;
            // Taken over before the possible delete, while the member can still be read.
            prevParent = m->AttrLink_Parent();
            prevChild = m->AttrLink_Child();
            if (!dup) {
                ++i;
                continue;
            }
            relat->RemoveRelatMember(m);
            delete m;
        }
    }
    CreateSpeedPointers();
}

// Deletes the indexes marked NotGenerated, but only on entities of type EntityKW_Norm; views and
// other kinds keep theirs.
void TModelsmithKW::CleanERwinNotGeneratedIndexes()
{
    CreateSpeedPointers();
    for (TEntityKW* e : EntitiesEnum()) {
        if (e->ObjType() != TEntityKW_ObjType::EntityKW_Norm)
            continue;
        for (int i = 0; i < e->IndexesCount();) {
            auto* index = static_cast<TIndexGenKW*>(e->GetIndexes(i));
            if (!index->NotGenerated) {
                ++i;
                continue;
            }
            e->RemoveIndex(index);
            delete index;
        }
    }
    CreateSpeedPointers();
}

// ---- views added in memory ----

void TModelsmithKW::FinishViewCreation()
{
    // The speed pointers are built before the checks and sorts, which then work on current data,
    // and once more at the end, after the order has changed.
    CreateSpeedPointers();
    CheckSortedEntities();
    SortAttributes();
    SortRelats();
    CreateSpeedPointers();
}

// Goes further than FinishViewCreation in that the views get relations and indexes of their own
// from the tables below them. Entities and attributes are not sorted again here.
void TModelsmithKW::FinishViewCreationIncludingPoolTableViews()
{
    CreateSpeedPointers();
    DeriveViewRelats();
    DeriveViewIndexes();
    SortRelats();
    CreateSpeedPointers();
}

// For each relation and each view, a copy with the view as child is added when the view shows all
// child columns. The parent side is taken over unchanged. It does not look for earlier copies, so
// a second run would add them again.
void TModelsmithKW::DeriveViewRelats()
{
    // The count is fixed before the loop because the loop itself adds relations; the derived ones
    // must not serve as sources.
    const int relatCount = RelatsCount();
    for (int r = 0; r < relatCount; ++r) {
        TRelatKW* relat = Relats(r);
        for (TEntityKW* view : EntitiesEnum()) {
            if (view->ObjType() != TEntityKW_ObjType::EntityKW_View)
                continue;
            TRelatGenKW* derived = nullptr;
            // Runs from the last member to the first. The derived relation is made at the first
            // member that passes, so a relation without members yields none.
            for (int m = relat->RelatMembersCount() - 1; m >= 0; --m) {
                const TRelatMemberKW* member = relat->GetRelatMembers(m);
                const TAttributeLinkKW* child = member->AttrLink_Child();
                TAttributeLinkKW* viewCol = nullptr;
                // A member without a child column does not stop the copy; it is taken over with an
                // empty child side.
                if (child) {
                    const TAttributeKW* attr = child->Attribute();
                    viewCol = view->GetAttributeLinkByAttribute(attr);
                    // A primary key column may also be found by its name, but not for the last
                    // member, which must match by attribute. With three members, index 2 has to
                    // match by attribute, while 1 and 0 may fall back on the name.
                    if (!viewCol && attr && attr->PKey() && m != relat->RelatMembersCount() - 1)
                        viewCol = view->GetAttributeLinkByName(attr->Name());
                    if (!viewCol) {
                        // One missing column voids the whole relation: what was built from later
                        // members is removed, and the earlier members are not looked at.
                        if (derived) {
                            RemoveRelat(derived);
                            delete derived;
                        }
                        derived = nullptr;
                        break;
                    }
                }
                if (!derived) {
                    derived = static_cast<TRelatGenKW*>(AddRelat(relat->Entity_Parent(), view));
                    derived->SetName(relat->Name());
                    derived->SetTyp(relat->Typ());
                    // All members are created at once, since they are filled from the back and
                    // position m must exist from the start.
                    for (int k = 0; k < relat->RelatMembersCount(); ++k)
                        AddRelatMember(derived);
                }
                derived->GetRelatMembers(m)->SetAttrLink_Parent(member->AttrLink_Parent());
                derived->GetRelatMembers(m)->SetAttrLink_Child(viewCol);
            }
        }
    }
}

// Gives each view copies of the indexes of one table, as far as the view shows all their columns.
// It does not look for indexes the view already has.
void TModelsmithKW::DeriveViewIndexes()
{
    for (TEntityKW* view : EntitiesEnum()) {
        if (view->ObjType() != TEntityKW_ObjType::EntityKW_View)
            continue;
        // The table is the one that owns the first primary key attribute among the view's columns.
        // A view over several tables thus takes indexes from that one only, and a view without
        // such a column gets none.
        TEntityKW* base = nullptr;
        for (const TAttributeLinkKW* col : view->AttributeLinksEnum())
            if (col->Attribute() && col->Attribute()->PKey()) {
                base = col->Attribute()->Entity();
                break;
            }
        // With the view as its own base, the loop below would add to the very list it walks
        // through.
        if (!base || base == view)
            continue;
        for (const TIndexKW* source : base->IndexesEnum()) {
            auto* index = static_cast<TIndexGenKW*>(AddIndex(view));
            index->SetName(source->Name());
            index->SetTyp(source->Typ());
            bool complete = true;
            for (const TIndexMemberKW* member : *source) {
                // Columns are matched by attribute only; there is no fallback on the name as in
                // DeriveViewRelats.
                TAttributeLinkKW* col = member->AttributeLink()
                                            ? view->GetAttributeLinkByAttribute(member->AttributeLink()->Attribute())
                                            : nullptr;
                if (!col) {
                    complete = false;
                    break;
                }
                auto* m = static_cast<TIndexMemberGenKW*>(AddIndexMember(index));
                m->SetAttributeLink(col);
                m->SetDirection(member->Direction());
            }
            // An index is copied whole or not at all: the part built before the missing column was
            // met is thrown away.
            if (!complete) {
                view->RemoveIndex(index);
                delete index;
                continue;
            }
            // The columns of a copied primary key are marked as key columns of the view. Each
            // member has a column here, because members were added only for columns that were
            // found.
            if (index->Typ() == TIndexKW_Type::IndexKW_Type_PK)
                for (TIndexMemberKW* m : *index)
                    static_cast<TAttributeLinkGenKW*>(m->AttributeLink())->SetPKey(true);
        }
    }
}

// ---- model types ----

namespace {

bool IsApplType(MT AType) { return AType == MT::mtamodel_ApplModel || AType == MT::mtamodel_ApplModelForced; }

// The permitted steps in one table. An undefined model cannot become a base model at once; it has
// to go through the reference type. No step leads out of the base type. Equal types give false
// here, so callers deal with them beforehand.
bool TransitionAllowed(MT AFrom, MT ATo)
{
    switch (AFrom) {
    case MT::mtamodel_UndefModel:
        return ATo == MT::mtamodel_ApplModel || ATo == MT::mtamodel_ApplModelForced || ATo == MT::mtamodel_RefModel;
    case MT::mtamodel_ApplModel:
        return ATo == MT::mtamodel_RefModel;
    case MT::mtamodel_ApplModelForced:
        return ATo == MT::mtamodel_ApplModel;
    case MT::mtamodel_RefModel:
        return ATo == MT::mtamodel_ApplModel || ATo == MT::mtamodel_BaseModel;
    case MT::mtamodel_BaseModel:
        return false;
    }
    return false;
}

QString TypeText(MT AType) { return QuotedMetaText(MetaModelTypeToStr(AType)); }

// The four class names of one kind (object or list) and the messages that name them.
struct ClassNames
{
    QString base;
    QString obj;
    QString user;
    // The configured base class name; a parent equal to it counts as not specified.
    QString defaultBase;
    QString kind; // "" or " List"
};

} // namespace

bool TModelsmithKW::ModelTypeCanBeStoredToERwin() const
{
    return FMetaModelType == MT::mtamodel_UndefModel || FMetaModelType == MT::mtamodel_ApplModel
           || FMetaModelType == MT::mtamodel_RefModel;
}

// More than a check: for the forced target it fills an empty extension with the project name and
// sets ClassNoGen, so the model can change even if the transformation is refused later. It goes
// through all domains and reports each problem instead of stopping at the first.
bool TModelsmithKW::CheckDomainsForTransform(MT ATarget, QStringList& AStrings)
{
    bool ok = true;
    for (int i = 0; i < DomainsCount(); ++i) {
        TDomainGenKW* d = GetDomains(i);
        const QString prefix = QStringLiteral("Error: Domain=") + d->Name() + QStringLiteral(": ");
        if (ATarget != MT::mtamodel_UndefModel) {
            if (ATarget == MT::mtamodel_ApplModelForced && d->ModuleFileNameExt().isEmpty())
                d->SetModuleFileNameExt(ProjectDefName());
            if (d->ModuleFileNameExt().isEmpty()) {
                AStrings << prefix + QStringLiteral("\"ModuleFile Extention\" may not be empty");
                ok = false;
            }
        }
        // The base type makes no demand on ClassNoGen; TransformToMetaModelType clears it for that
        // target where no project alias is set.
        if (IsApplType(ATarget) || ATarget == MT::mtamodel_RefModel) {
            if (ATarget == MT::mtamodel_ApplModelForced)
                d->ClassNoGen = true;
            if (!d->ClassNoGen) {
                AStrings << prefix + QStringLiteral("\"NOGEN Class Option\" has to be set");
                ok = false;
            }
        }
    }
    return ok;
}

// Checks names, extensions and column options of all entities and collects every problem. As with
// the domains, the forced target first puts missing values in place and so changes the model.
bool TModelsmithKW::CheckEntitiesForTransform(MT ATarget, QStringList& AStrings)
{
    bool ok = true;
    const MT cur = FMetaModelType;
    // The expected prefix depends on the present type: "TMy" for a reference model or an undefined
    // one on its way there, otherwise "T" and the project name, such as "TAbc" for project Abc.
    const bool refLike = cur == MT::mtamodel_RefModel || (cur == MT::mtamodel_UndefModel && ATarget == MT::mtamodel_RefModel);
    const QString p = refLike ? QStringLiteral("TMy") : QStringLiteral("T") + ProjectDefName();
    const QString quotedP = QuotedMetaText(p);
    const bool forced = ATarget == MT::mtamodel_ApplModelForced;
    for (int i = 0; i < EntitiesCount(); ++i) {
        TEntityGenKW* e = GetEntities(i);
        const QString error = QStringLiteral("Error: Entity=") + e->Name() + QStringLiteral(": ");
        const auto fail = [&](const QString& AText) {
            AStrings << error + AText;
            ok = false;
        };
        if (cur != MT::mtamodel_BaseModel) {
            // Only entities whose parent is still the configured base class are renamed. For
            // project Abc, "TOrder" gives the object class "TAbcOrder" with parent "TOrder", and
            // the lists "TAbcOrderList" and "TOrderList".
            if (forced && e->BaseClassNameResult() == CodeGenCfg().ClassEntityBaseName) {
                const QString r = e->ObjClassNameResult().mid(1);
                e->ObjClassName = p + r;
                e->BaseClassName = QStringLiteral("T") + r;
                e->ObjListClassName = p + r + QStringLiteral("List");
                e->BaseListClassName = QStringLiteral("T") + r + QStringLiteral("List");
            }
            // Built after the forced renaming, so the rules are applied to the new names. Object
            // and list classes go through the same rules.
            const ClassNames kinds[] = {
                {e->BaseClassNameResult(), e->ObjClassNameResult(), e->UserClassNameResult(),
                 CodeGenCfg().ClassEntityBaseName, QString()},
                {e->BaseListClassNameResult(), e->ObjListClassNameResult(), e->UserListClassNameResult(),
                 CodeGenCfg().ClassEntityListBaseName, QStringLiteral(" List")},
            };
            for (const ClassNames& k : kinds) {
                // The parent must be named and must lie outside the project's own names. That
                // prefix is compared without regard to case, whereas the generated and user names
                // below must match it exactly.
                if (k.base == k.defaultBase)
                    fail(QStringLiteral("Parent") + k.kind + QStringLiteral(" Class Name has to be specified"));
                else if (k.base.toUpper().startsWith(p.toUpper()))
                    fail(QStringLiteral("Parent") + k.kind + QStringLiteral(" Class Name has not to start with ")
                         + quotedP);
                if (!k.obj.startsWith(p))
                    fail(QStringLiteral("Generated") + k.kind + QStringLiteral(" Class Name has to start with ")
                         + quotedP);
                // Equal names mean there is no separate user class, so the rules for it do not
                // apply.
                if (k.user == k.obj)
                    continue;
                if (refLike) {
                    fail(QStringLiteral("User") + k.kind + QStringLiteral(" Class Name has to be empty"));
                    continue;
                }
                if (!k.user.startsWith(p))
                    fail(QStringLiteral("User") + k.kind + QStringLiteral(" Class Name has to start with ") + quotedP);
                // The object name must be the user name followed by "Base" in any case:
                // "TAbcOrder" goes with "TAbcOrderBase". Only these four characters are compared.
                if (!(k.obj.startsWith(k.user) && k.obj.mid(k.user.size(), 4).toUpper() == QStringLiteral("BASE")))
                    fail(QStringLiteral("Object and User") + k.kind
                         + QStringLiteral(" Class Name should only differ by the a \"Base\"-Extention"));
            }
            // For a view the option gives just a warning and leaves the result alone; for other
            // entities it is an error.
            if (e->ClassNoGen) {
                if (e->ObjType() == TEntityKW_ObjType::EntityKW_View)
                    AStrings << QStringLiteral("Warning: Entity=") + e->Name()
                                    + QStringLiteral(": \"NOGEN Class Option\" for view activated!");
                else
                    fail(QStringLiteral("\"NOGEN Class Option\" not allowed"));
            }
            if (forced && e->ModuleFileNameExt().isEmpty())
                e->SetModuleFileNameExt(ProjectDefName());
            if (e->ModuleFileNameExt().isEmpty())
                fail(QStringLiteral("\"ModuleFile Extention\" may not be empty"));
        }
        if (!IsApplType(ATarget) && ATarget != MT::mtamodel_RefModel)
            continue;
        // The set must consist of exactly this one option; a further flag fails the test as well.
        // For the forced target it is set first, so the test then passes.
        const TAttributeLinkKWClassOptSetKW expected{TAttributeLinkKWClassOptKW::alcloSetGetOverrideProtected};
        for (int j = 0; j < e->AttributeLinksCount(); ++j) {
            TAttributeLinkGenKW* col = e->GetAttributeLinks(j);
            if (forced)
                col->SetClassOptions(expected);
            if (col->ClassOptions() != expected) {
                AStrings << QStringLiteral("Error: Entity=") + e->Name() + QStringLiteral(" Attribute=") + col->Name()
                                + QStringLiteral(": class generation option \"Set/Get Virtual Override\" (no other "
                                                 "flags) are missing");
                ok = false;
            }
        }
    }
    return ok;
}

// Every extension used by a domain must also be used by an entity; the reverse is not asked for.
// Without entities there is nothing to compare and the check passes.
bool TModelsmithKW::CheckModuleExtensionsForTransform(MT ATarget, QStringList& AStrings)
{
    if (ATarget == MT::mtamodel_UndefModel || EntitiesCount() == 0)
        return true;
    AStrings << QString() << QStringLiteral("compare ModuleFileName extentions ...");
    // Collects each extension once, ignoring case, in the spelling met first: "abc" followed by
    // "ABC" leaves "abc".
    const auto collect = [](QStringList& AList, const QString& AExt) {
        if (!AExt.isEmpty() && !AList.contains(AExt, Qt::CaseInsensitive))
            AList << AExt;
    };
    QStringList domainExts;
    QStringList entityExts;
    for (int i = 0; i < DomainsCount(); ++i)
        collect(domainExts, GetDomains(i)->ModuleFileNameExt());
    for (int i = 0; i < EntitiesCount(); ++i)
        collect(entityExts, GetEntities(i)->ModuleFileNameExt());
    domainExts.sort(Qt::CaseInsensitive);
    entityExts.sort(Qt::CaseInsensitive);
    // A lasting side effect: the member list is replaced even if the comparison below fails, but
    // not on the early return above.
    FModuleFileNameExtList = entityExts;
    // The first missing extension ends the check, as the message lists both sets in full anyway.
    for (const QString& ext : domainExts)
        if (!entityExts.contains(ext, Qt::CaseInsensitive)) {
            AStrings << QStringLiteral("Problem with Module File Extention definitions!")
                     << QStringLiteral("Defined ModuleFileNameExt for Domains: ") + domainExts.join(u',')
                     << QStringLiteral("Defined ModuleFileNameExt for Entities: ") + entityExts.join(u',')
                     << QStringLiteral("Domain module file extentions have to be part of the entity extentions in "
                                       "order to build proper ObjectPoolLinks");
            return false;
        }
    return true;
}

// Messages are appended to AStrings, which may be null when only the result counts. With the
// forced target this call can alter the model, whatever it returns.
bool TModelsmithKW::CheckTransformToMetaModelType(TMetaModelTypeKW AMetaModelType, QStringList* AStrings)
{
    QStringList scratch;
    QStringList& out = AStrings ? *AStrings : scratch;
    const QString target = TypeText(AMetaModelType);
    out << QStringLiteral("Checking for transform to ") + target + QStringLiteral(" starts ...") << QString();
    if (AMetaModelType == FMetaModelType) {
        out << QStringLiteral("already transformed!");
        return true;
    }
    if (!TransitionAllowed(FMetaModelType, AMetaModelType)) {
        out << QStringLiteral("cannot transform from a ") + TypeText(FMetaModelType)
            << QStringLiteral("to a ") + target + QStringLiteral("!");
        return false;
    }
    out << QStringLiteral("Test Domains ...");
    bool ok = CheckDomainsForTransform(AMetaModelType, out);
    out << QString() << QStringLiteral("Test Entities ...");
    // The call stands before "&& ok" so that it runs even after an earlier failure; turned round,
    // the remaining checks would be skipped and their messages lost. The extensions come last
    // because the checks before may have filled them in.
    ok = CheckEntitiesForTransform(AMetaModelType, out) && ok;
    ok = CheckModuleExtensionsForTransform(AMetaModelType, out) && ok;
    out << QString() << QStringLiteral("finished ...") << QString();
    out << (ok ? QStringLiteral("-> model can be transformed to a ") + target
               : QStringLiteral("-> model is not valid to be transform to a ") + target);
    return ok;
}

// Renames the classes of one entity for the step from the present type to ATarget. It relies on
// FMetaModelType still holding the old type. Steps without a branch here, such as forced to
// application, leave the names as they are.
void TModelsmithKW::TransformEntity(TEntityGenKW* AEntity, MT ATarget, TModelsmithKW* AMetaTargetForCompare)
{
    TEntityGenKW* e = AEntity;
    const MT cur = FMetaModelType;
    if (ATarget == MT::mtamodel_ApplModel && cur == MT::mtamodel_RefModel) {
        // The error must end the call, as the next line uses the pointer.
        if (!AMetaTargetForCompare)
            SchemabankError(QStringLiteral("TEntityGenKW.TransformToMetaModelType: AMetaTargetForCompare cannot be "
                                           "nil for this transform step!"));
        const QString q = QStringLiteral("T") + AMetaTargetForCompare->ProjectDefName();
        // An entity that the other model does not have gives null and is treated like one without
        // a user class.
        const auto* target = static_cast<TEntityGenKW*>(AMetaTargetForCompare->GetEntityByName(e->Name()));
        // Cuts the three characters of "TMy": with project Abc in the other model, "TMyOrder"
        // becomes "TAbcOrder". If the entity there has a user class, that is the user name and the
        // object class gets "TAbcOrderBase".
        const QString objClass = q + e->ObjClassNameResult().mid(3);
        if (target && !target->UserClassName.isEmpty()) {
            e->ObjClassName = objClass + QStringLiteral("Base");
            e->UserClassName = objClass;
        } else {
            e->ObjClassName = objClass;
        }
        const QString listClass = q + e->ObjListClassNameResult().mid(3);
        if (target && !target->UserListClassName.isEmpty()) {
            e->ObjListClassName = listClass + QStringLiteral("Base");
            e->UserListClassName = listClass;
        } else {
            e->ObjListClassName = listClass;
        }
        // The alias is the project name of this model, while the class names above use that of the
        // other one.
        e->SetIncludeProjectAlias(ProjectDefName());
    } else if (ATarget == MT::mtamodel_RefModel && cur == MT::mtamodel_ApplModel) {
        const int cut = (QStringLiteral("T") + ProjectDefName()).size();
        // The user name is preferred because it has no "Base" at its end. For project Abc the cut
        // is 4, so "TAbcOrder" becomes "TMyOrder" and the user class is dropped.
        const QString s = e->UserClassName.isEmpty() ? e->ObjClassName : e->UserClassName;
        e->ObjClassName = QStringLiteral("TMy") + s.mid(cut);
        e->UserClassName.clear();
        const QString sl = e->UserListClassName.isEmpty() ? e->ObjListClassName : e->UserListClassName;
        e->ObjListClassName = QStringLiteral("TMy") + sl.mid(cut);
        e->UserListClassName.clear();
    } else if (ATarget == MT::mtamodel_BaseModel) {
        // Saved first, since the next line overwrites it. The former parent becomes the user
        // class: parent "TOrder" gives user "TOrder", object "TOrderBase" and the configured base
        // class as new parent.
        const QString b = e->BaseClassName;
        e->BaseClassName = CodeGenCfg().ClassEntityBaseName;
        e->ObjClassName = b + QStringLiteral("Base");
        e->UserClassName = b;
        const QString bl = e->BaseListClassName;
        e->BaseListClassName = CodeGenCfg().ClassEntityListBaseName;
        e->ObjListClassName = bl + QStringLiteral("Base");
        e->UserListClassName = bl;
    }
    // A base model gives up the single option the other types demand and returns to the default
    // set.
    if (ATarget == MT::mtamodel_BaseModel)
        for (int j = 0; j < e->AttributeLinksCount(); ++j)
            e->GetAttributeLinks(j)->SetClassOptions(TAttributeLinkGenKW::DefaultClassOptionsSet());
}

// AMetaTargetForCompare is used only for the step from reference to application model and must be
// given there. Asking for the present type does nothing.
void TModelsmithKW::TransformToMetaModelType(TMetaModelTypeKW AMetaModelType, TModelsmithKW* AMetaTargetForCompare)
{
    if (AMetaModelType == FMetaModelType)
        return;
    // The check's messages are not kept here; a caller who wants the reasons runs
    // CheckTransformToMetaModelType with a list first. For the forced target this call also does
    // the filling in of names and options.
    if (!CheckTransformToMetaModelType(AMetaModelType, nullptr))
        SchemabankError(QStringLiteral("cannot transform from a ") + TypeText(FMetaModelType) + u'\n'
                        + QStringLiteral("to a ") + TypeText(AMetaModelType) + QStringLiteral("!"));
    for (int i = 0; i < DomainsCount(); ++i) {
        TDomainGenKW* d = GetDomains(i);
        if (IsApplType(AMetaModelType) && FMetaModelType == MT::mtamodel_RefModel)
            d->SetIncludeProjectAlias(ProjectDefName());
        // Domains that carry the alias of another project keep their flag; only the model's own
        // domains are generated again.
        if (AMetaModelType == MT::mtamodel_BaseModel && d->IncludeProjectAlias().isEmpty())
            d->ClassNoGen = false;
    }
    for (int i = 0; i < EntitiesCount(); ++i)
        TransformEntity(GetEntities(i), AMetaModelType, AMetaTargetForCompare);
    // Switched last, because the loops above and TransformEntity choose their branch by the old
    // type.
    FMetaModelType = AMetaModelType;
}
