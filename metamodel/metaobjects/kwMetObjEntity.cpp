/*
 * Answers questions about one entity's columns, indexes and relationships, and stamps writes to
 * its data with change numbers. Lookups by name or attribute scan a list and return the first hit
 * or nullptr. The primary key is expected at the front of the index list. A view's base table is
 * found through that key, and the link mapping and relationship searches build on the result. New
 * columns and indexes come from the meta model, so FMeta must be set for them. The relationship
 * lists only borrow their objects. Change numbers are read and written under the meta model's
 * mutex when there is one.
 */
#include "metaobjects/kwMetObjEntity.h"

#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjMeta.h"
#include "metaobjects/kwMetObjRelat.h"
#include "utils/kwError.h"

#include <atomic>

namespace {

const QString NotFoundToRemove = QStringLiteral("Object to be removed cannot be found!");

} // namespace

TEntityKW::TEntityKW(TMetaKW* AMeta) : FMeta(AMeta) {}

TEntityKW::~TEntityKW()
{
    // Both lists only borrow: TMetaKW::AddRelat hands each relationship to the meta model's own
    // list, so nothing may be deleted through these two.
    FLxtRelatToChild.Free(false);
    FLxtRelatFromParent.Free(false);
}

namespace {
// One counter serves the entities of all meta models in the process. Being atomic it needs no
// mutex, and as the increment yields the new value the first write gets 1, which leaves 0 for an
// entity not written yet.
std::atomic<quint64> DBDataChangeCounter{0};
}

quint64 TEntityKW::CurrentDBDataChange() { return DBDataChangeCounter.load(); }

quint64 TEntityKW::LastDBDataChange() const
{
    if (!FMeta)
        return FLastDBDataChange;
    // This is a plain std::mutex, so a thread that already holds MetaDataCritSect must not call
    // this method: it cannot lock the mutex twice.
    std::lock_guard<std::mutex> lock(FMeta->MetaDataCritSect());
    return FLastDBDataChange;
}

void TEntityKW::SetLastDBDataChangeToNow()
{
    // The assist/resolve entity shows this entity's rows (typically a view over its table), so a write
    // here changes its data too: without its stamp, the lookup lists cached under it would stay stale.
    const quint64 now = ++DBDataChangeCounter;
    // Declared outside the if so that the lock, once taken, lasts to the end of the method and
    // covers both stamps. Without a meta model it stays empty.
    std::unique_lock<std::mutex> lock;
    if (FMeta)
        lock = std::unique_lock<std::mutex>(FMeta->MetaDataCritSect());
    FLastDBDataChange = now;
    // The field is set directly, because calling this method on the other entity would draw a
    // second number and, within one meta model, lock the same mutex again. Only one step is
    // followed: that entity's own assist/resolve entity gets no stamp.
    if (FAssistResolveEntity && FAssistResolveEntity != this)
        FAssistResolveEntity->FLastDBDataChange = now;
}

TAttributeLinkKW* TEntityKW::GetAttributeLinks(int Index) const
{
    // With 3 links the positions 0 to 2 are valid, while -1 and 3 end here. SchemabankError does
    // not return, so Items only sees a valid index.
    if (Index < 0 || Index >= FLxtAttributeLinks.Count())
        SchemabankError(QStringLiteral("Meta: ") + QuotedMetaText(FMeta ? FMeta->ProjectDefName() : QString())
                        + QStringLiteral(" / Entity: ") + QuotedMetaText(FName) + QStringLiteral(" / GetAttributeLinks was call with an \"Index out of range\" -> "
                                                "check if your meta file is in sync with the application!"));
    return FLxtAttributeLinks.Items(Index);
}

TAttributeLinkKW* TEntityKW::GetAttributeLinkByName(const QString& AName) const
{
    for (TAttributeLinkKW* l : FLxtAttributeLinks)
        if (SameMetaNames(l->Name(), AName))
            return l;
    return nullptr;
}

// Goes by column order and the attribute's PKey flag, not by the primary-key index, so the result
// need not be the first member of IndexPK.
TAttributeLinkKW* TEntityKW::GetAttributeLinkPK_Pos1() const
{
    for (TAttributeLinkKW* l : FLxtAttributeLinks)
        if (const TAttributeKW* a = l->Attribute(); a && a->PKey())
            return l;
    return nullptr;
}

TAttributeLinkKW* TEntityKW::GetAttributeLinkByAttribute(const TAttributeKW* AAttr) const
{
    for (TAttributeLinkKW* l : FLxtAttributeLinks)
        if (l->Attribute() == AAttr)
            return l;
    return nullptr;
}

TAttributeLinkKW* TEntityKW::GetAttributeLinkByRelatedToAttribute(const TAttributeKW* AAttr) const
{
    for (TAttributeLinkKW* l : FLxtAttributeLinks)
        if (const TAttributeLinkKW* p = l->FKeyAttrLink_Parent(); p && p->Attribute() == AAttr)
            return l;
    return nullptr;
}

TAttributeKW* TEntityKW::GetAttributeByAttributeLink(const TAttributeLinkKW* AAttrL) const
{
    return AAttrL ? AAttrL->Attribute() : nullptr;
}

// The relationship member names a column of the relationship's own child entity. If this is
// another entity showing the same attribute, such as a view, its link is found through the shared
// attribute. ARelMember must not be null.
TAttributeLinkKW* TEntityKW::GetAttrLinkByRelatMemberAttrLinkChild(const TRelatMemberKW* ARelMember) const
{
    TAttributeLinkKW* child = ARelMember->AttrLink_Child();
    if (!child || ARelMember->Relat()->Entity_Child() == this)
        return child;
    return GetAttributeLinkByAttribute(child->Attribute());
}

void TEntityKW::GetAttributeLinkNames(QStringList& AList) const
{
    AList.clear();
    AList.reserve(FLxtAttributeLinks.Count());
    for (const TAttributeLinkKW* l : FLxtAttributeLinks)
        AList << l->Name();
}

TAttributeLinkKW* TEntityKW::GetFirstAttrLinkWithResolveAttribute() const
{
    for (TAttributeLinkKW* l : FLxtAttributeLinks)
        if (l->HasFKeyResolveAttributeLink())
            return l;
    return nullptr;
}

bool TEntityKW::ExistsInERwin() const
{
    return FExtendedDataType == TMetaExtendedDataTypeKW::MetaExtendedDataType_ERwin
           || FExtendedDataType == TMetaExtendedDataTypeKW::MetaExtendedDataType_ERwinSubType;
}

TEntityKW* TEntityKW::DiscriminatorEntity() const
{
    return FDiscriminatorAttributeLink ? FDiscriminatorAttributeLink->Entity() : nullptr;
}

QString TEntityKW::DiscriminatorKeyValueQuotedIfStringType() const
{
    if (!FDiscriminatorAttributeLink)
        return QString();
    const TDomainKW* d = FDiscriminatorAttributeLink->Domain();
    // Without a domain the type is unknown, so the value is returned as it stands, with no quotes
    // added.
    return d ? d->StrValueQuotedIfStringType(FDiscriminatorKeyValue) : FDiscriminatorKeyValue;
}

// ---------------------------------------------------------------------------------------------------------
// Indexes

TIndexKW* TEntityKW::IndexPK() const
{
    if (FLxtIndexes.IsEmpty())
        return nullptr;
    // Only the first index is examined. SortEntityIndexesByType brings the primary key there; a
    // key index further back would count as no primary key at all for the methods that build on
    // this one.
    TIndexKW* first = FLxtIndexes.First();
    return first->Typ() == TIndexKW_Type::IndexKW_Type_PK ? first : nullptr;
}

TIndexKW* TEntityKW::IndexMostUsed() const
{
    for (TIndexKW* i : FLxtIndexes)
        if (i->MostUsed())
            return i;
    return IndexPK();
}

QString TEntityKW::GetPKAttributeListAsDelimString(QChar ADelim) const
{
    const TIndexKW* pk = IndexPK();
    return pk ? pk->GetAttributeListAsDelimString(ADelim, false) : QString();
}

TIndexKW* TEntityKW::GetIndexByName(const QString& AName) const
{
    for (TIndexKW* i : FLxtIndexes)
        if (SameMetaNames(i->Name(), AName))
            return i;
    return nullptr;
}

// The whole delimited text is compared, so order counts: with ';' as delimiter "A;B" finds an
// index on A and B but not one on B and A.
TIndexKW* TEntityKW::GetIndexByAttributeList(const QString& AAttrList, QChar ADelim) const
{
    for (TIndexKW* i : FLxtIndexes)
        if (SameMetaNames(i->GetAttributeListAsDelimString(ADelim, false), AAttrList))
            return i;
    return nullptr;
}

TIndexKW* TEntityKW::GetIndexBySubAttributeList(const QString& AAttrList, QChar ADelim) const
{
    for (TIndexKW* i : FLxtIndexes) {
        const QString list = i->GetAttributeListAsDelimString(ADelim, false);
        // Only the leading text of the index's list is compared, so "A;B" also finds an index
        // listed as "A;B;C".
        if (list.size() >= AAttrList.size() && SameMetaNames(list.left(AAttrList.size()), AAttrList))
            return i;
    }
    return nullptr;
}

TIndexKW* TEntityKW::GetBestIndexwithAttributeLinkFirstPlace(const TAttributeLinkKW* AAttrLink) const
{
    if (FLxtIndexes.IsEmpty())
        return nullptr;
    const auto firstIs = [AAttrLink](const TIndexKW* i) {
        return i->IndexMembersCount() > 0 && i->GetIndexMembers(0)->AttributeLink() == AAttrLink;
    };
    // The most used index, or the primary key if none is flagged, beats list order: when it starts
    // with AAttrLink it is returned even if an earlier index does too.
    if (TIndexKW* mostUsed = IndexMostUsed(); mostUsed && firstIs(mostUsed))
        return mostUsed;
    for (TIndexKW* i : FLxtIndexes)
        if (firstIs(i))
            return i;
    return nullptr;
}

// Compares child columns and index members position by position. For a relationship on (A, B), an
// index on (A) or (A, B) is noted and the search goes on, so a later match replaces it. An index
// on (A, B, C) matches with members to spare and ends the search. One on (B, A) fails at its first
// member. A relationship member without a child column does not count as a mismatch.
TIndexKW* TEntityKW::GetBestIndexforEntityAsRelatChild(const TRelatKW* ARelat) const
{
    TIndexKW* result = nullptr;
    for (TIndexKW* idx : FLxtIndexes) {
        bool matched = true;
        bool stop = false;
        for (int p = 0; p < idx->IndexMembersCount(); ++p) {
            if (p >= ARelat->RelatMembersCount()) {
                stop = true;
                break;
            }
            const TAttributeLinkKW* child = ARelat->GetRelatMembers(p)->AttrLink_Child();
            if (child && child != idx->GetIndexMembers(p)->AttributeLink()) {
                matched = false;
                break;
            }
        }
        if (matched)
            result = idx;
        if (stop)
            break;
    }
    return result;
}

void TEntityKW::SortEntityIndexesByType()
{
    // The numeric order of TIndexKW_Type decides, so IndexPK depends on IndexKW_Type_PK being the
    // lowest value among the types in use.
    FLxtIndexes.SortList([](const TIndexKW* a, const TIndexKW* b) {
        return static_cast<int>(a->Typ()) - static_cast<int>(b->Typ());
    });
}

// ---------------------------------------------------------------------------------------------------------
// Relationships and substitution

TEntityKW* TEntityKW::CanSubstEntity() const
{
    if (FObjType != TEntityKW_ObjType::EntityKW_View)
        return nullptr;
    const TIndexKW* pk = IndexPK();
    if (!pk || pk->IndexMembersCount() == 0)
        return nullptr;
    // A view's column shares the attribute of the table it shows, so the attribute's entity is the
    // base table. Only the first key member is asked; if the key mixes columns of several tables,
    // the table of its first column is the answer.
    const TAttributeLinkKW* first = pk->GetIndexMembers(0)->AttributeLink();
    const TAttributeKW* a = first ? first->Attribute() : nullptr;
    return a ? a->Entity() : nullptr;
}

bool TEntityKW::CanSubstEntity(const TEntityKW* AEntity) const
{
    // Without the null test a null AEntity would equal the nullptr of an entity that substitutes
    // nothing, and the answer would be true.
    return AEntity && CanSubstEntity() == AEntity;
}

bool TEntityKW::CanSubstRelatParent(const TRelatKW* ARelat) const
{
    return ARelat && CanSubstEntity(ARelat->Entity_Parent());
}

namespace {

// The link among the primary-key members of AEntity that links ATarget.
TAttributeLinkKW* PKMemberLinking(const TEntityKW* AEntity, const TAttributeLinkKW* ATarget)
{
    const TIndexKW* pk = AEntity->IndexPK();
    if (!pk)
        return nullptr;
    for (const TIndexMemberKW* m : *pk)
        if (m->AttributeLink() && m->AttributeLink()->AttributeLink() == ATarget)
            return m->AttributeLink();
    return nullptr;
}

// The opposite direction of PKMemberLinking: the key member of AEntity that AViewLink itself
// points to.
TAttributeLinkKW* PKMemberLinkedBy(const TEntityKW* AEntity, const TAttributeLinkKW* AViewLink)
{
    const TIndexKW* pk = AEntity->IndexPK();
    if (!pk)
        return nullptr;
    for (const TIndexMemberKW* m : *pk)
        if (m->AttributeLink() && m->AttributeLink() == AViewLink->AttributeLink())
            return m->AttributeLink();
    return nullptr;
}

} // namespace

TAttributeLinkKW* TEntityKW::GetAttributeLinkBySubstAttributeLink(const TAttributeLinkKW* AAttrLink) const
{
    const TEntityKW* subst = CanSubstEntity();
    if (!subst || !AAttrLink || AAttrLink->Entity() != subst || !AAttrLink->PKey())
        return nullptr;
    // A position that exists here decides alone: key link 2 of the base table is checked against
    // link 2 of this view, and a mismatch gives nullptr. The key members are searched only if Idx
    // lies outside this entity's range.
    if (AAttrLink->Idx() >= 0 && AAttrLink->Idx() < AttributeLinksCount()) {
        TAttributeLinkKW* l = FLxtAttributeLinks.Items(AAttrLink->Idx());
        return l->AttributeLink() == AAttrLink && l->PKey() ? l : nullptr;
    }
    return PKMemberLinking(this, AAttrLink);
}

// Called on the base table with a key link of the view, the reverse of
// GetAttributeLinkBySubstAttributeLink. Here the view's link must point at the table's link, so
// the comparison is turned round.
TAttributeLinkKW* TEntityKW::GetSubstAttributeLinkByAttributeLink(const TAttributeLinkKW* AAttrLink) const
{
    if (!AAttrLink || !AAttrLink->Entity() || AAttrLink->Entity()->CanSubstEntity() != this || !AAttrLink->PKey())
        return nullptr;
    if (AAttrLink->Idx() >= 0 && AAttrLink->Idx() < AttributeLinksCount()) {
        TAttributeLinkKW* l = FLxtAttributeLinks.Items(AAttrLink->Idx());
        return AAttrLink->AttributeLink() == l && l->PKey() ? l : nullptr;
    }
    return PKMemberLinkedBy(this, AAttrLink);
}

TRelatKW* TEntityKW::GetRelatbyRelatedEntity(const TEntityKW* AEntity, const TAttributeLinkKW* AAttrL) const
{
    if (AAttrL) {
        if (AAttrL->Entity() != this)
            SchemabankErrorFmt(QStringLiteral("Internal Error in %s\r\nDescription: %s"),
                               {QStringLiteral("TEntityKW.GetRelatbyRelatedEntity"),
                                QStringLiteral("AttributeLink ") + AAttrL->Name()
                                    + QStringLiteral(" does not belong to the Entity ") + FName});
        // A main relationship on the given link is the answer by itself, without a look at
        // AEntity. The search by entity starts only if there is none.
        if (TRelatKW* r = AAttrL->FKeyRelat())
            return r;
    }
    // Key columns are tried before the plain lists, so among several relationships to the same
    // parent one carried by this entity's primary key is preferred.
    if (const TIndexKW* pk = IndexPK())
        for (const TIndexMemberKW* m : *pk)
            if (const TAttributeLinkKW* l = m->AttributeLink())
                if (TRelatKW* r = l->FKeyRelat(); r && r->Entity_Parent() == AEntity)
                    return r;
    for (TRelatKW* r : FLxtRelatFromParent)
        if (r->Entity_Parent() == AEntity)
            return r;
    for (TRelatKW* r : FLxtRelatToChild)
        if (r->Entity_Child() == AEntity)
            return r;
    return nullptr;
}

TRelatKW* TEntityKW::GetRelatbyRelatedEntityIncludingSubst(const TEntityKW* AEntity,
                                                            const TAttributeLinkKW* AAttrL) const
{
    if (TRelatKW* r = GetRelatbyRelatedEntity(AEntity, AAttrL))
        return r;
    // AEntity may be a view that has no relationships of its own to this entity, so its base table
    // is tried in its place.
    if (AEntity)
        if (const TEntityKW* s = AEntity->CanSubstEntity())
            if (TRelatKW* r = GetRelatbyRelatedEntity(s, AAttrL))
                return r;
    if (const TEntityKW* s = CanSubstEntity()) {
        if (!AAttrL)
            return s->GetRelatbyRelatedEntity(AEntity, nullptr);
        const TAttributeLinkKW* mapped = GetAttributeLinkBySubstAttributeLink(AAttrL);
        return mapped ? s->GetRelatbyRelatedEntity(AEntity, mapped) : nullptr;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Maintenance

void TEntityKW::RenumberAttributeLinks()
{
    int i = 0;
    // FIdx must equal the list position, because the substitution lookups use it as an index into
    // another entity's link list.
    for (TAttributeLinkKW* l : FLxtAttributeLinks)
        l->FIdx = i++;
}

TAttributeLinkKW* TEntityKW::AddAttributeLink()
{
    std::unique_ptr<TAttributeLinkKW> l = FMeta->CreateAttributeLink(this);
    TAttributeLinkKW* raw = l.get();
    raw->FIdx = FLxtAttributeLinks.Add(std::move(l));
    return raw;
}

TAttributeLinkKW* TEntityKW::InsertAttributeLink(int Index)
{
    std::unique_ptr<TAttributeLinkKW> l = FMeta->CreateAttributeLink(this);
    // The unique_ptr still holds the link during Insert and releases it afterwards, so an
    // exception from Insert does not leak it.
    FLxtAttributeLinks.Insert(Index, l.get());
    TAttributeLinkKW* raw = l.release();
    // Links behind the new one have moved: inserting at 1 into A, B, C takes B from 1 to 2 and C
    // from 2 to 3.
    RenumberAttributeLinks();
    return raw;
}

void TEntityKW::RemoveAttributeLink(TAttributeLinkKW* AAttrLink)
{
    if (FLxtAttributeLinks.Remove(AAttrLink) < 0)
        SchemabankError(NotFoundToRemove);
    RenumberAttributeLinks();
}

TIndexKW* TEntityKW::AddIndex()
{
    std::unique_ptr<TIndexKW> i = FMeta->CreateIndex(this);
    TIndexKW* raw = i.get();
    // The new index goes to the end, so a primary key added behind other indexes is not found by
    // IndexPK until SortEntityIndexesByType has run.
    FLxtIndexes.Add(std::move(i));
    return raw;
}

void TEntityKW::RemoveIndex(TIndexKW* AIndex)
{
    if (FLxtIndexes.Remove(AIndex) < 0)
        SchemabankError(NotFoundToRemove);
}

void TEntityKW::ClearRelatLists()
{
    FLxtRelatToChild.Free(false);
    FLxtRelatFromParent.Free(false);
    // CreateSpeedPointers chooses each link's main relationship anew, so the old choice is dropped
    // together with the lists.
    for (TAttributeLinkKW* l : FLxtAttributeLinks)
        l->SetFKeyRelat(nullptr);
}
