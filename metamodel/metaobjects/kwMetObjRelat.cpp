/*
 * Builds and queries the column pairs of a relationship and the columns of an index. TRelatKW and
 * TIndexKW own their members in object lists; AddRelatMember and AddIndexMember let the owning
 * TMetaKW create each object, so a model can supply its own member class, and hand back a plain
 * pointer into the list. SideLink picks the column on one side of a pair, also for an entity that
 * substitutes the parent or child. ResolveAssistResolveParents stores a derived link in each
 * member, so it has to run after the parent links are set.
 */
#include "metaobjects/kwMetObjRelat.h"

#include "metaobjects/kwMetObjAttribute.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjMeta.h"
#include "utils/kwError.h"

namespace {

// Shared by both remove methods, which treat a negative result of the list's Remove as "not in
// this list".
const QString NotFoundToRemove = QStringLiteral("Object to be removed cannot be found!");

// The member's column on the side of AEntity (see GetRelatAttrLinksIncludingSubst).
TAttributeLinkKW* SideLink(const TRelatMemberKW* AMember, const TEntityKW* AEntity)
{
    // The direct matches are tried before substitution, and parent before child. For a
    // relationship of an entity with itself the parent column is therefore returned, whichever
    // side the caller has in mind.
    const TRelatKW* r = AMember->Relat();
    if (!AEntity)
        return nullptr;
    if (AEntity == r->Entity_Parent())
        return AMember->AttrLink_Parent();
    if (AEntity == r->Entity_Child())
        return AMember->AttrLink_Child();
    // A substitute has its own links, so the member's link is translated into the matching link of
    // AEntity. Returning the member's link itself would give a column of the substituted table.
    const TEntityKW* subst = AEntity->CanSubstEntity();
    if (subst && subst == r->Entity_Parent())
        return AEntity->GetAttributeLinkBySubstAttributeLink(AMember->AttrLink_Parent());
    if (subst && subst == r->Entity_Child())
        return AEntity->GetAttributeLinkBySubstAttributeLink(AMember->AttrLink_Child());
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Relationship members

void TRelatMemberKW::GetRelatAttrLinksIncludingSubst(const TEntityKW* AEntityA, TAttributeLinkKW*& AAttrLinkA) const
{
    AAttrLinkA = SideLink(this, AEntityA);
}

void TRelatMemberKW::GetRelatAttrLinksIncludingSubst(const TEntityKW* AEntityA, TAttributeLinkKW*& AAttrLinkA,
                                                     const TEntityKW* AEntityB, TAttributeLinkKW*& AAttrLinkB) const
{
    // Each side is resolved independently, so one result can be null while the other is set.
    AAttrLinkA = SideLink(this, AEntityA);
    AAttrLinkB = SideLink(this, AEntityB);
}

// ---------------------------------------------------------------------------------------------------------
// Relationships

TRelatKW::TRelatKW(TEntityKW* AEntity_Parent, TEntityKW* AEntity_Child)
    : FEntity_Parent(AEntity_Parent), FEntity_Child(AEntity_Child)
{
}

TRelatKW::~TRelatKW() = default;

TMetaKW* TRelatKW::OwnerMeta() const
{
    // FMeta is still null before a model has added the relationship, so the entities serve as
    // fallback. The child is asked only when there is no parent at all.
    if (FMeta)
        return FMeta;
    if (FEntity_Parent)
        return FEntity_Parent->Meta();
    return FEntity_Child ? FEntity_Child->Meta() : nullptr;
}

TEntityKW* TRelatKW::GetEntity_Partner(const TEntityKW* AEntity) const
{
    if (AEntity == FEntity_Parent)
        return FEntity_Child;
    if (AEntity == FEntity_Child)
        return FEntity_Parent;
    return nullptr;
}

// Falls back to the parent itself when it names no assisting entity, so null means that the
// relationship has no parent.
TEntityKW* TRelatKW::Entity_AssistResolveParent() const
{
    if (!FEntity_Parent)
        return nullptr;
    return FEntity_Parent->AssistResolveEntity() ? FEntity_Parent->AssistResolveEntity() : FEntity_Parent;
}

bool TRelatKW::HasPKMemberInChildEntity() const
{
    for (const TRelatMemberKW* m : FLxtRelatMembers)
        if (m->AttrLink_Child() && m->AttrLink_Child()->PKey())
            return true;
    return false;
}

bool TRelatKW::HasNotAssignedAttrLinksInChild() const
{
    // A relationship without members yields false: nothing is unassigned.
    for (const TRelatMemberKW* m : FLxtRelatMembers)
        if (!m->AttrLink_Child())
            return true;
    return false;
}

TRelatMemberKW* TRelatKW::GetRelatMemberByAttrLink_Child(const TAttributeLinkKW* AAttrL) const
{
    // The extra test for an assigned child keeps a null argument from matching a member whose
    // child column is still open.
    for (TRelatMemberKW* m : FLxtRelatMembers)
        if (m->AttrLink_Child() && m->AttrLink_Child() == AAttrL)
            return m;
    return nullptr;
}

TRelatMemberKW* TRelatKW::GetRelatMemberByAttrLink_Parent(const TAttributeLinkKW* AAttrL) const
{
    for (TRelatMemberKW* m : FLxtRelatMembers)
        if (m->AttrLink_Parent() == AAttrL)
            return m;
    return nullptr;
}

QString TRelatKW::AttributeListAsDelimString(bool AParent, QChar ADelim, bool ASkipChildNotAssigned,
                                             bool ASkipParentNotAssigned) const
{
    QString r;
    for (const TRelatMemberKW* m : FLxtRelatMembers) {
        // Both skip flags count for either list, so a parent list and a child list made with the
        // same flags stay aligned pair by pair. With the pairs ID/CUST_ID and REGION/none, the
        // child list is "CUST_ID,*"; with ASkipChildNotAssigned the lists become "ID" and
        // "CUST_ID".
        if ((ASkipChildNotAssigned && !m->AttrLink_Child()) || (ASkipParentNotAssigned && !m->AttrLink_Parent()))
            continue;
        if (!r.isEmpty())
            r += ADelim;
        const TAttributeLinkKW* l = AParent ? m->AttrLink_Parent() : m->AttrLink_Child();
        r += l ? l->Name() : QStringLiteral("*");
    }
    return r;
}

QString TRelatKW::GetParentAttributeListAsDelimString(QChar ADelim, bool ASkipChildNotAssigned,
                                                      bool ASkipParentNotAssigned) const
{
    return AttributeListAsDelimString(true, ADelim, ASkipChildNotAssigned, ASkipParentNotAssigned);
}

QString TRelatKW::GetChildAttributeListAsDelimString(QChar ADelim, bool ASkipChildNotAssigned,
                                                     bool ASkipParentNotAssigned) const
{
    return AttributeListAsDelimString(false, ADelim, ASkipChildNotAssigned, ASkipParentNotAssigned);
}

TRelatMemberKW* TRelatKW::AddRelatMember()
{
    TMetaKW* meta = OwnerMeta();
    // A relationship that belongs to no model yet gets a plain TRelatMemberKW instead of failing.
    std::unique_ptr<TRelatMemberKW> m = meta ? meta->CreateRelatMember(this) : std::make_unique<TRelatMemberKW>(this);
    // Taken before the move, which leaves m empty. The list owns the member from then on, so
    // callers must not delete it.
    TRelatMemberKW* raw = m.get();
    FLxtRelatMembers.Add(std::move(m));
    return raw;
}

void TRelatKW::RemoveRelatMember(TRelatMemberKW* AMember)
{
    if (FLxtRelatMembers.Remove(AMember) < 0)
        SchemabankError(NotFoundToRemove);
}

void TRelatKW::ResolveAssistResolveParents()
{
    const TEntityKW* ar = Entity_AssistResolveParent();
    for (TRelatMemberKW* m : FLxtRelatMembers) {
        // Without a separate assisting entity the parent column is its own answer, and no lookup
        // is needed.
        if (!ar || ar == FEntity_Parent) {
            m->FAttrLink_AssistResolveParent = m->FAttrLink_Parent;
            continue;
        }
        const TAttributeKW* attr = m->FAttrLink_Parent ? m->FAttrLink_Parent->Attribute() : nullptr;
        TAttributeLinkKW* l = ar->GetAttributeLinkByAttribute(attr);
        // The attribute itself is preferred; one that is related to it is the second choice. When
        // neither exists the link becomes null, which also replaces a result from an earlier run.
        m->FAttrLink_AssistResolveParent = l ? l : ar->GetAttributeLinkByRelatedToAttribute(attr);
    }
}

void TRelatKW::SortRelatMembersByParentPKOrder()
{
    FLxtRelatMembers.SortList([](const TRelatMemberKW* a, const TRelatMemberKW* b) {
        // Members without a parent column count as -1 and so come before those with index 0 or
        // higher: 2, none, 0 is sorted to none, 0, 2.
        const int ia = a->AttrLink_Parent() ? a->AttrLink_Parent()->Idx() : -1;
        const int ib = b->AttrLink_Parent() ? b->AttrLink_Parent()->Idx() : -1;
        return ia < ib ? -1 : (ia > ib ? 1 : 0);
    });
}

// ---------------------------------------------------------------------------------------------------------
// Indexes

TIndexKW::TIndexKW(TEntityKW* AEntity) : FEntity(AEntity) {}

TIndexKW::~TIndexKW() = default;

TMetaKW* TIndexKW::Meta() const
{
    // An index has no other way to its model, so AddIndexMember also fails here when there is no
    // entity.
    if (!FEntity)
        SchemabankError(QStringLiteral("Entity cannot be nil for this action!"));
    return FEntity->Meta();
}

QString TIndexKW::GetAttributeListAsDelimString(QChar ADelim, bool AIncludeDirection) const
{
    QString r;
    // A flag rather than a test for an empty result, so a leading member without a column keeps
    // its place: none, then B descending, gives ",B DESC".
    bool first = true;
    for (const TIndexMemberKW* m : FLxtIndexMembers) {
        if (!first)
            r += ADelim;
        first = false;
        r += m->AttributeLink() ? m->AttributeLink()->Name() : QString();
        if (AIncludeDirection && m->Direction() == TIndexMemberDirection::TIndexMemberDescend)
            r += QStringLiteral(" DESC");
    }
    return r;
}

QString TIndexKW::GetAttributeLblListAsDelimString(QChar ADelim) const
{
    // Members without a column add an empty part, which keeps the labels in step with the
    // positions of the index members.
    QStringList parts;
    for (const TIndexMemberKW* m : FLxtIndexMembers)
        parts << (m->AttributeLink() ? m->AttributeLink()->Lbl() : QString());
    return parts.join(ADelim);
}

TIndexMemberKW* TIndexKW::AddIndexMember()
{
    std::unique_ptr<TIndexMemberKW> m = Meta()->CreateIndexMember(this);
    TIndexMemberKW* raw = m.get();
    FLxtIndexMembers.Add(std::move(m));
    return raw;
}

void TIndexKW::RemoveIndexMember(TIndexMemberKW* AMember)
{
    if (FLxtIndexMembers.Remove(AMember) < 0)
        SchemabankError(NotFoundToRemove);
}
