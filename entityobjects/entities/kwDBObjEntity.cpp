/*
 * Moves one database row between datasets, streams, SQL parameters and other row objects by
 * looping over its value objects, whose positions match between two objects of one exact class.
 * Active and selected flags on the values choose what takes part in much of that work, while a
 * status set on the object records how the row stands. Same-class copies and most comparisons run
 * through two predicate templates, and dataset reads through a guard that holds the read state. A
 * write picks append, edit or no action from the dataset position and the write mode. Active flags
 * must be settled before PrepareDataSet, because it binds the active values to fields for later
 * reads and writes.
 */
#include "entities/kwDBObjEntity.h"

#include "entities/kwDBObjList.h"
#include "entities/kwDBObjPrepare.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBank.h"
#include "entities/kwDBObjStreamRead.h"
#include "objects/kwStdObjStreamHelper.h"

#include "db/DataSet.h"

#include <atomic>
#include <limits>

using ES = TEntityObjStati;

namespace {

// Shared by the objects of the whole process. It is atomic, so objects numbered on different
// threads at the same time still get different ids.
std::atomic<quint32> GUniqueIDCounter{0};

const char* const KCopyClass = "CopyAllAttrToEntityObj: Class of EntityObj does not fit";
const char* const KNotPrepared = "The EntityObj has to be prepared for this action!";
const char* const KNoRelat = "Relationship between the entities could not found!";

// Keeps a status flag set for a scope and clears it whatever happens.
class StatusScope
{
public:
    // The flag is cleared at the end, not put back to its earlier value, so two scopes for the
    // same flag on one object must not be nested: the inner one would end the outer state too
    // early.
    StatusScope(TEntityObjStatusSet& AStatus, ES AFlag) : FStatus(AStatus), FFlag(AFlag) { FStatus.Include(AFlag); }
    ~StatusScope() { FStatus.Exclude(FFlag); }
    StatusScope(const StatusScope&) = delete;
    StatusScope& operator=(const StatusScope&) = delete;

private:
    // Held by reference, so the status set has to outlive the scope. Here it is a member of the
    // object whose method opens the scope.
    TEntityObjStatusSet& FStatus;
    ES FFlag;
};

} // namespace

// Defined here and not in the header, because the header only forward-declares the prepare list
// class and the unique_ptr member needs the complete type.
TEntityObjKW::TEntityObjKW() = default;

TEntityObjKW::~TEntityObjKW()
{
    // The bindings were built on this object's value objects, so they are released while those
    // values still exist.
    FPrepareList.reset();
}

// ---------------------------------------------------------------------------------------------------------
// Class functions, meta model and identity

const TEntityObjListClassKW* TEntityObjKW::EntityObjListClass() const
{
    RaiseMethodHasToBeOverwritten();
}

int TEntityObjKW::EntityIdx() const
{
    RaiseMethodHasToBeOverwritten();
}

TSchemabankKW* TEntityObjKW::Schemabank() const
{
    RaiseMethodHasToBeOverwritten();
}

TMetaKW* TEntityObjKW::Meta() const
{
    // Goes through the virtual Schemabank, so Meta, Entity and whatever is built on them work only
    // for a class that overrides the class functions.
    return SchemabankMeta(Schemabank());
}

TEntityKW* TEntityObjKW::Entity() const
{
    return Meta()->Entities(EntityIdx());
}

QString TEntityObjKW::ConnectionName() const
{
    return Meta()->ConnectionName();
}

const TEntityObjClassKW* TEntityObjKW::EntityObjListEntityObjClass() const
{
    return EntityObjListClass()->EntityObjClass();
}

// Zero means that no id has been given yet; the first call draws the next number, so the first
// object asked gets 1 and keeps it.
quint32 TEntityObjKW::UniqueID() const
{
    if (FUniqueID == 0) {
        const quint32 id = ++GUniqueIDCounter;
        // The id must fit a signed 32-bit integer, so 2147483647 is the last one accepted. The
        // check comes before the assignment, so a failing call leaves the object without an id.
        if (id > quint32(std::numeric_limits<qint32>::max()))
            throw Exception(QStringLiteral("Range check error"));
        FUniqueID = id;
    }
    return FUniqueID;
}

// ---------------------------------------------------------------------------------------------------------
// The object as a row of the SQL provider

namespace {

TAttributeLinkObjKW& ValueOf(const TEntityObjKW& AObj, const TAttributeLinkKW& ALink)
{
    // The link is matched by address, so it must be the instance from this object's own meta
    // model, not an equally named link of another one.
    TAttributeLinkObjKW* a = AObj.GetAttributeLinkObjByAttributeLink(&ALink);
    if (!a)
        RaiseEntityObjError(QStringLiteral("AttributeLink '") + ALink.Name() + QStringLiteral("' not found"), &AObj);
    return *a;
}

} // namespace

bool TEntityObjKW::SQLIsActive(const TAttributeLinkKW& ALink) const
{
    return ValueOf(*this, ALink).Active();
}

QVariant TEntityObjKW::SQLValue(const TAttributeLinkKW& ALink) const
{
    // Takes the detour over a parameter so that the value is the one SQLValueToParam would bind.
    DacParam p;
    ValueOf(*this, ALink).ValueToParam(p);
    return p.Value;
}

void TEntityObjKW::SQLValueToParam(const TAttributeLinkKW& ALink, DacParam& AParam) const
{
    ValueOf(*this, ALink).ValueToParam(AParam);
}

void TEntityObjKW::SQLRaiseError(const QString& AMsg) const
{
    RaiseEntityObjError(AMsg, this);
}

// ---------------------------------------------------------------------------------------------------------
// Value objects

TAttributeLinkObjKW* TEntityObjKW::AddAttributeLinkObj(std::unique_ptr<TAttributeLinkObjKW> AAttrLinkObj)
{
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. The list
    // owns the object and the caller gets a borrowed pointer.
    TAttributeLinkObjKW* obj = AAttrLinkObj.get();
    FLxtAttributeLinkObjs.Add(std::move(AAttrLinkObj));
    obj->FEntityObj = this;
    return obj;
}

// Entity() relies on virtual functions, so this has to be called from the constructor of a class
// that already overrides them; during a base constructor the raising base versions would run. The
// order of the entity's links becomes the order of positions.
void TEntityObjKW::AddGenericAttributeLinkObjs()
{
    for (TAttributeLinkKW* l : Entity()->AttributeLinksEnum())
        AddAttributeLinkObj(CreateGenericAttributeLinkObj(l));
}

// Linear search by link address; returns null when this object holds no value for the link, which
// callers have to check.
TAttributeLinkObjKW* TEntityObjKW::GetAttributeLinkObjByAttributeLink(const TAttributeLinkKW* AAttrLink) const
{
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        if (a->AttributeLink() == AAttrLink)
            return a;
    return nullptr;
}

TAttributeLinkObjKW* TEntityObjKW::GetAttributeLinkObjByAttrLinkName(const QString& AAttrLinkName) const
{
    // Names are compared without regard to case, and the first match wins.
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        if (a->AttributeLink()->Name().compare(AAttrLinkName, Qt::CaseInsensitive) == 0)
            return a;
    return nullptr;
}

int TEntityObjKW::GetAttributeLinkObjIdxByAttributeLinkObj(const TAttributeLinkObjKW* AAttrLinkObj) const
{
    return FLxtAttributeLinkObjs.IndexOf(AAttrLinkObj);
}

int TEntityObjKW::GetAttributeLinkObjIdxByAttributeLink(const TAttributeLinkKW* AAttrLink) const
{
    return FLxtAttributeLinkObjs.IndexOf(GetAttributeLinkObjByAttributeLink(AAttrLink));
}

TAttributeLinkObjKW* TEntityObjKW::GetAttributeLinkObjByAttribute(const TAttributeKW* AAttr) const
{
    // An attribute is only reachable through the link that joins it to this entity, so one the
    // entity does not use gives null.
    const TAttributeLinkKW* l = Entity()->GetAttributeLinkByAttribute(AAttr);
    return l ? GetAttributeLinkObjByAttributeLink(l) : nullptr;
}

TAttributeLinkObjKW* TEntityObjKW::GetAttributeLinkObjByAttributeIdx(int AIndex) const
{
    return GetAttributeLinkObjByAttribute(Meta()->Attributes(AIndex));
}

TAttributeLinkObjKW* TEntityObjKW::GetAttributeLinkObjBySimilarAttributeLinkObj(
    const TAttributeLinkObjKW* AAttrLinkObj) const
{
    TAttributeLinkObjKW* a = GetAttributeLinkObjByAttrLinkName(AAttrLinkObj->AttributeLink()->Name());
    // The domains must be the same instance; a value with the same name but another domain counts
    // as not similar and gives null.
    return a && a->Domain() == AAttrLinkObj->Domain() ? a : nullptr;
}

// Finds the counterpart by position instead of by name, which holds only between objects of one
// exact class. Name and domain are then checked as well, and a mismatch raises instead of
// returning null.
TAttributeLinkObjKW* TEntityObjKW::GetAttributeLinkObjBySameEntityObjClassAttributeLinkObj(
    const TAttributeLinkObjKW* AAttrLinkObj) const
{
    const TEntityObjKW* other = AAttrLinkObj->EntityObj();
    // A value without an owning object gets index -1, which the range test below turns into the
    // error. SameClass also rejects a null owner, so no separate check is needed.
    const int idx = other ? AAttrLinkObj->IndexInEntityObj() : -1;
    TAttributeLinkObjKW* a = SameClass(other) && idx >= 0 && idx < AttributeLinkObjsCount()
                                 ? GetAttributeLinkObj(idx)
                                 : nullptr;
    if (!a || a->AttributeLink()->Name() != AAttrLinkObj->AttributeLink()->Name() ||
        a->Domain() != AAttrLinkObj->Domain())
        RaiseEntityObjError(QStringLiteral("GetAttributeLinkObjBySameEntityObjClassAttributeLinkObj: EntityObj does "
                                           "not fit"),
                            this);
    return a;
}

void TEntityObjKW::GetRelatAttrLinkObjsIncludingSubst(const TEntityObjKW* AEntityObjA,
                                                      TAttributeLinkObjKW*& AAttrLinkObjA,
                                                      const TEntityObjKW* AEntityObjB,
                                                      TAttributeLinkObjKW*& AAttrLinkObjB,
                                                      const TRelatMemberKW* ARelatMember)
{
    GetRelatAttrLinkObjIncludingSubst(AEntityObjA, AAttrLinkObjA, ARelatMember);
    GetRelatAttrLinkObjIncludingSubst(AEntityObjB, AAttrLinkObjB, ARelatMember);
}

void TEntityObjKW::GetRelatAttrLinkObjIncludingSubst(const TEntityObjKW* AEntityObjA, TAttributeLinkObjKW*& AAttrLinkObjA,
                                                     const TRelatMemberKW* ARelatMember)
{
    // The result is reset first, so a caller sees null, not a stale pointer, when the member
    // yields no link for this entity.
    AAttrLinkObjA = nullptr;
    TAttributeLinkKW* link = nullptr;
    ARelatMember->GetRelatAttrLinksIncludingSubst(AEntityObjA->Entity(), link);
    if (link)
        AAttrLinkObjA = AEntityObjA->GetAttributeLinkObjByAttributeLink(link);
}

// ---------------------------------------------------------------------------------------------------------
// Active and selected attributes

void TEntityObjKW::SetAllAttrActive()
{
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        a->SetActive(true);
}

void TEntityObjKW::SetAllAttrInActive()
{
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        a->SetActive(false);
}

// Decides by attribute link, not by value object, so it also works for a value that belongs to
// another object of the same entity. PKReplace depends on this.
bool TEntityObjKW::IsPKAttr(const TAttributeLinkObjKW* AAttrLinkObj) const
{
    const TIndexKW* pk = Entity()->IndexPK();
    if (!pk)
        return false;
    for (const TIndexMemberKW* m : *pk)
        if (m->AttributeLink() == AAttrLinkObj->AttributeLink())
            return true;
    return false;
}

// Only switches key values on; other values keep their flag. Without a primary key index nothing
// happens.
void TEntityObjKW::SetAllPKAttrActive()
{
    if (const TIndexKW* pk = Entity()->IndexPK())
        for (const TIndexMemberKW* m : *pk)
            if (TAttributeLinkObjKW* a = GetAttributeLinkObjByAttributeLink(m->AttributeLink()))
                a->SetActive(true);
}

void TEntityObjKW::SetOnlyPKAttrActive()
{
    // The order matters: clearing first and then adding the key leaves just the key active, while
    // the reverse would switch the key off again.
    SetAllAttrInActive();
    SetAllPKAttrActive();
}

void TEntityObjKW::SetAllRequiredAttrActive()
{
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        if (a->AttributeLink()->Required())
            a->SetActive(true);
}

// Selection is applied to active values only; an inactive value keeps whatever selected flag it
// had.
void TEntityObjKW::SetAllAttrSelected()
{
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        if (a->Active())
            a->SetSelected(true);
}

void TEntityObjKW::SetAllAttrUnSelected()
{
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        if (a->Active())
            a->SetSelected(false);
}

// Sets the flag both ways: a value whose name has no field in the dataset becomes inactive, even
// if it was active before.
void TEntityObjKW::SetActiveByDataSet(const db::DataSet& ADataSet)
{
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        a->SetActive(ADataSet.FindField(a->AttributeLink()->Name()) != nullptr);
}

void TEntityObjKW::SetSelectedByDataSet(const db::DataSet& ADataSet)
{
    // Depends on the active flags, so when both are taken from a dataset, SetActiveByDataSet has
    // to run first.
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        a->SetSelected(a->Active() && ADataSet.FindField(a->AttributeLink()->Name()) != nullptr);
}

// Copies the flags by position and leaves the values alone. ReadFromPreparedDataSet uses it so
// that the target has the same active values as the object whose bindings it reads through.
void TEntityObjKW::CopyAttrScopeFlagsToEntityObj(TEntityObjKW& AEntityObj) const
{
    CheckSameClass(AEntityObj, "CopyAttrScopeFlagsToEntityObj: Class of EntityObj does not fit");
    for (int i = 0; i < AttributeLinkObjsCount(); ++i) {
        AEntityObj.GetAttributeLinkObj(i)->SetActive(GetAttributeLinkObj(i)->Active());
        AEntityObj.GetAttributeLinkObj(i)->SetSelected(GetAttributeLinkObj(i)->Selected());
    }
}

bool TEntityObjKW::AllAttributesActive() const
{
    for (const TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        if (!a->Active())
            return false;
    return true;
}

void TEntityObjKW::CheckSameClass(const TEntityObjKW& AOther, const char* AMsg) const
{
    // SameClass compares the exact dynamic type, so a derived class does not fit its base. Only
    // after this check may a caller use one index on both objects.
    if (!SameClass(&AOther))
        RaiseEntityObjError(QString::fromLatin1(AMsg), this);
}

// ---------------------------------------------------------------------------------------------------------
// Values and key

void TEntityObjKW::ClearAllAttrValues()
{
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        if (a->Active())
            a->Clear();
}

void TEntityObjKW::RTrimAllVarCharAttrValues()
{
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs) {
        const TDomainKW* d = a->Domain();
        // Null values are skipped and so stay null, and a value without a domain is left alone
        // because its subtype is unknown.
        if (!a->Active() || a->IsNull() || !d || d->DomSubType() != TDomainKW_SubType::DomainKW_SubType_Varchar)
            continue;
        QString s = a->AsString();
        qsizetype n = s.size();
        // Only blanks are cut, not tabs or line ends. For "AB" followed by two blanks n goes from
        // 4 to 2; a string of blanks alone ends at 0 and becomes empty, not null.
        while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
            --n;
        // Assigned only when something was cut, so a value that is already trimmed is not written
        // again.
        if (n != s.size())
            a->SetAsString(s.left(n));
    }
}

// Inactive values are ignored, so the result is also true when no value is active.
bool TEntityObjKW::AllAttrValuesNull() const
{
    for (const TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        if (a->Active() && !a->IsNull())
            return false;
    return true;
}

// Stricter than PKComplete, which accepts a key index without members because its loop finds
// nothing missing.
void TEntityObjKW::CheckHasPKIndex() const
{
    const TIndexKW* pk = Entity()->IndexPK();
    if (!pk || pk->IndexMembersCount() == 0)
        RaiseEntityObjError(QStringLiteral("No valid PK Index found or IndexMembers not filled correctly"), this);
}

// Not the opposite of PKEmpty: for a two-part key holding 5 and null both return false. Without a
// key index this returns false and PKEmpty returns true.
bool TEntityObjKW::PKComplete() const
{
    const TIndexKW* pk = Entity()->IndexPK();
    if (!pk)
        return false;
    for (const TIndexMemberKW* m : *pk) {
        const TAttributeLinkObjKW* a = GetAttributeLinkObjByAttributeLink(m->AttributeLink());
        if (!a || a->IsNull())
            return false;
    }
    return true;
}

bool TEntityObjKW::PKEmpty() const
{
    const TIndexKW* pk = Entity()->IndexPK();
    if (!pk)
        return true;
    for (const TIndexMemberKW* m : *pk) {
        const TAttributeLinkObjKW* a = GetAttributeLinkObjByAttributeLink(m->AttributeLink());
        if (a && !a->IsNull())
            return false;
    }
    return true;
}

// Takes over only the key parts that are set in the new key. With 3 and 4 here and 7 and null
// there, the key becomes 7 and 4.
void TEntityObjKW::PKReplace(TEntityObjKW& ANewPKObj)
{
    CheckSameClass(ANewPKObj, "PKReplace: PKEntityObj is not of the same EntityObjClass!");
    // A key without a single set part would change nothing in the loop below, so it is reported as
    // an error.
    if (ANewPKObj.PKEmpty())
        RaiseEntityObjError(QStringLiteral("PKReplace: Primary Key for PKReplace is empty! PKReplace not possible!"),
                            this);
    for (int i = 0; i < AttributeLinkObjsCount(); ++i) {
        TAttributeLinkObjKW* src = ANewPKObj.GetAttributeLinkObj(i);
        if (IsPKAttr(src) && !src->IsNull())
            GetAttributeLinkObj(i)->SetAsObj(*src);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Equality and copies

template <class Pred>
bool TEntityObjKW::EqualWhere(const TEntityObjKW& AOther, Pred AWhich) const
{
    if (!SameClass(&AOther))
        return false;
    for (int i = 0; i < AttributeLinkObjsCount(); ++i) {
        TAttributeLinkObjKW* mine = GetAttributeLinkObj(i);
        // The predicate sees only this object's value, so the comparison is not symmetrical. With
        // EqualWhereNotNull, a position that is null here and 5 in the other object is skipped,
        // but it is compared when the call is made the other way round.
        if (AWhich(mine) && !mine->Equal(*AOther.GetAttributeLinkObj(i)))
            return false;
    }
    return true;
}

bool TEntityObjKW::Equal(const TEntityObjKW& AEntityObj) const
{
    return EqualWhere(AEntityObj, [](const TAttributeLinkObjKW* a) { return a->Active(); });
}

bool TEntityObjKW::EqualAllSelectedAttributes(const TEntityObjKW& AEntityObj) const
{
    return EqualWhere(AEntityObj, [](const TAttributeLinkObjKW* a) { return a->Selected(); });
}

// Without a primary key index no position qualifies, so two objects of the same class count as
// equal.
bool TEntityObjKW::EqualWherePK(const TEntityObjKW& AEntityObj) const
{
    if (!SameClass(&AEntityObj))
        return false;
    // Key attributes are compared whether active or not.
    for (int i = 0; i < AttributeLinkObjsCount(); ++i) {
        // Both sides are wrapped in ReadWhateverActive because the active flags of the two objects
        // are independent of each other.
        TAttributeLinkObjKW* mine = GetAttributeLinkObj(i);
        TAttributeLinkObjKW* theirs = AEntityObj.GetAttributeLinkObj(i);
        if (IsPKAttr(mine) &&
            !mine->ReadWhateverActive([&] { return theirs->ReadWhateverActive([&] { return mine->Equal(*theirs); }); }))
            return false;
    }
    return true;
}

bool TEntityObjKW::EqualWhereNotPK(const TEntityObjKW& AEntityObj) const
{
    return EqualWhere(AEntityObj, [this](const TAttributeLinkObjKW* a) { return a->Active() && !IsPKAttr(a); });
}

bool TEntityObjKW::EqualWhereNotNull(const TEntityObjKW& AEntityObj) const
{
    return EqualWhere(AEntityObj, [](const TAttributeLinkObjKW* a) { return a->Active() && !a->IsNull(); });
}

template <class Pred>
void TEntityObjKW::CopyWhere(TEntityObjKW& ATarget, Pred AWhich) const
{
    CheckSameClass(ATarget, KCopyClass);
    for (int i = 0; i < AttributeLinkObjsCount(); ++i) {
        TAttributeLinkObjKW* src = GetAttributeLinkObj(i);
        TAttributeLinkObjKW* dst = ATarget.GetAttributeLinkObj(i);
        // The predicate gets the source first and the target second. Most callers ask the target's
        // flag, so the receiver decides which of its values may be overwritten.
        if (AWhich(src, dst))
            dst->SetAsObj(*src);
    }
}

void TEntityObjKW::CopyAllAttrToEntityObj(TEntityObjKW& AEntityObj) const
{
    CopyWhere(AEntityObj, [](const TAttributeLinkObjKW*, const TAttributeLinkObjKW* d) { return d->Active(); });
}

void TEntityObjKW::CopyAllSelectedAttrToEntityObj(TEntityObjKW& AEntityObj) const
{
    CopyWhere(AEntityObj, [](const TAttributeLinkObjKW*, const TAttributeLinkObjKW* d) { return d->Selected(); });
}

// Despite its name it copies the source values that are not null; where the source is null, the
// target keeps its value.
void TEntityObjKW::CopyAllAttrToEntityObjWhereIsNull(TEntityObjKW& AEntityObj) const
{
    CopyWhere(AEntityObj,
              [](const TAttributeLinkObjKW* s, const TAttributeLinkObjKW* d) { return d->Active() && !s->IsNull(); });
}

void TEntityObjKW::CopyAllNonPKAttrToEntityObj(TEntityObjKW& AEntityObj) const
{
    CopyWhere(AEntityObj,
              [this](const TAttributeLinkObjKW* s, const TAttributeLinkObjKW* d) { return d->Active() && !IsPKAttr(s); });
}

void TEntityObjKW::CopyAllPKAttrToEntityObj(TEntityObjKW& AEntityObj) const
{
    CopyWhere(AEntityObj,
              [this](const TAttributeLinkObjKW* s, const TAttributeLinkObjKW* d) { return d->Active() && IsPKAttr(s); });
}

namespace {

template <class DomainsFit>
void CopyToSimilar(const TEntityObjKW& ASource, TEntityObjKW& ATarget, DomainsFit AFit)
{
    // Matches by name instead of by position, so the two objects may belong to different entities.
    // Source values without a counterpart are passed over silently.
    for (TAttributeLinkObjKW* src : ASource) {
        TAttributeLinkObjKW* dst = ATarget.GetAttributeLinkObjByAttrLinkName(src->AttributeLink()->Name());
        if (dst && dst->Active() && AFit(src->Domain(), dst->Domain()))
            dst->SetAsObj(*src);
    }
}

} // namespace

void TEntityObjKW::CopyAllAttrToSimilarEntityObj(TEntityObjKW& AEntityObj) const
{
    // Compares domain instances, so two values that both lack a domain fit each other here. The
    // NoDom variant below requires both domains and compares only their type.
    CopyToSimilar(*this, AEntityObj, [](const TDomainKW* a, const TDomainKW* b) { return a == b; });
}

void TEntityObjKW::CopyAllAttrToSimilarEntityObjNoDom(TEntityObjKW& AEntityObj) const
{
    CopyToSimilar(*this, AEntityObj,
                  [](const TDomainKW* a, const TDomainKW* b) { return a && b && a->DomType() == b->DomType(); });
}

// Carries this object's side of a relationship over to the other object, for instance a parent's
// key into the child's referring attributes. A null ARelat means the relationship is looked up
// from the two entities.
void TEntityObjKW::CopyAllAttrToRelatedEntityObj(TEntityObjKW& AEntityObj, const TRelatKW* ARelat) const
{
    const TRelatKW* relat = ARelat ? ARelat : Entity()->GetRelatbyRelatedEntityIncludingSubst(AEntityObj.Entity(), nullptr);
    if (!relat)
        RaiseEntityObjError(QString::fromLatin1(KNoRelat), this);
    for (const TRelatMemberKW* m : *relat) {
        TAttributeLinkObjKW* mine = nullptr;
        TAttributeLinkObjKW* theirs = nullptr;
        GetRelatAttrLinkObjsIncludingSubst(this, mine, &AEntityObj, theirs, m);
        // Checked member by member while copying, so if a later member fails, the values of the
        // earlier ones have already been changed in the target.
        if (!mine || !theirs)
            RaiseEntityObjError(
                QStringLiteral("the AttributeLinkObject of the Relationship between the entities could not be found!"),
                this);
        theirs->SetAsObj(*mine);
    }
}

void TEntityObjKW::AssignTo(TEntityObjKW& ADest) const
{
    // Assigning an object to itself is a no-op.
    if (&ADest == this)
        return;
    // The values go first because the statuses copied below then replace whatever setting the
    // values did to them. Only values active in the target are copied.
    CopyAllAttrToEntityObj(ADest);
    for (int i = 0; i < AttributeLinkObjsCount(); ++i) {
        TAttributeLinkObjKW* dst = ADest.GetAttributeLinkObj(i);
        // The whole value status is taken over except the active flag, which the target keeps as
        // its own choice of attributes.
        const bool active = dst->Active();
        dst->FStatus = GetAttributeLinkObj(i)->FStatus;
        dst->SetActive(active);
    }
    // The prepared flag must agree with the target's own prepare list, which is not copied. Taking
    // the source's flag could make a later read use a list that does not exist.
    const bool prepared = ADest.PreparedDS();
    ADest.FStatus = FStatus;
    ADest.SetFlag(ES::eobjPreparedDS, prepared);
}

// The clone starts with the active flags that Create gives it, and AssignTo copies values only
// where those are set. It gets its own unique id and is not bound to the source's dataset fields.
std::unique_ptr<TEntityObjKW> TEntityObjKW::CloneEntityObj() const
{
    std::unique_ptr<TEntityObjKW> clone = EntityObjListEntityObjClass()->Create();
    AssignTo(*clone);
    return clone;
}

// ---------------------------------------------------------------------------------------------------------
// Texts

QString TEntityObjKW::PKText(const TRelatKW* AExclude, bool AUsePhysNames) const
{
    const QString problem = QStringLiteral("Internal Problem in resolving PK-Info to a readable string!");
    const TIndexKW* pk = Entity()->IndexPK();
    if (!pk)
        RaiseEntityObjError(problem, this);
    QString text;
    bool first = true;
    for (const TIndexMemberKW* m : *pk) {
        TAttributeLinkKW* l = m->AttributeLink();
        TAttributeLinkObjKW* a = l ? GetAttributeLinkObjByAttributeLink(l) : nullptr;
        if (!a)
            RaiseEntityObjError(problem, this);
        // A key part that belongs to the excluded relationship on either side is left out. With
        // key parts No 7 and Pos 3 the text is "No: 7, Pos: 3", and excluding a relationship over
        // No leaves "Pos: 3".
        if (AExclude && (AExclude->GetRelatMemberByAttrLink_Child(l) || AExclude->GetRelatMemberByAttrLink_Parent(l)))
            continue;
        if (!first)
            text += QStringLiteral(", ");
        // Cleared only after a part has passed the exclusion, so a skipped first part leaves no
        // leading comma. If all parts are excluded the text is empty.
        first = false;
        text += (AUsePhysNames ? l->Name() : l->Lbl()) + QStringLiteral(": ") + a->AsText();
    }
    return text;
}

QString TEntityObjKW::PKAsReadableString(bool AUsePhysNames) const
{
    return PKText(nullptr, AUsePhysNames);
}

QString TEntityObjKW::PKNotInRelatAsReadableString(const TRelatKW* ARelat, bool AUsePhysNames) const
{
    return PKText(ARelat, AUsePhysNames);
}

// Replaces the content of the list and writes a line for inactive values too. Memo and blob
// contents are not printed, only a placeholder.
void TEntityObjKW::AttributeValuesToReadableText(QStringList& AStrings, bool AUsePhysNames) const
{
    AStrings.clear();
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs) {
        const TAttributeLinkKW* l = a->AttributeLink();
        QString value;
        if (a->IsNull())
            value = QStringLiteral("NULL");
        else if (a->DomType() == TDomainKW_Type::DomainKW_Type_Memo || a->DomType() == TDomainKW_Type::DomainKW_Type_Blob)
            value = QStringLiteral("Memo/Blob");
        else
            value = a->AsText();
        AStrings << (AUsePhysNames ? l->Name() : l->Lbl()) + QStringLiteral(" = ") + value;
    }
}

QString TEntityObjKW::AttributeValuesAsReadableText(bool AUsePhysNames) const
{
    QStringList lines;
    AttributeValuesToReadableText(lines, AUsePhysNames);
    QString text;
    // Each line is closed by a semicolon, the last one included, as in "No = 7;Name = NULL;".
    for (const QString& l : lines)
        text += l + QLatin1Char(';');
    return text;
}

// ---------------------------------------------------------------------------------------------------------
// Datasets

template <class Body>
void TEntityObjKW::ReadGuarded(Body ABody, bool ACallHook)
{
    {
        // If the body throws, the read state is still cleared, but new and modified keep their
        // values and the hook is not called.
        StatusScope reading(FStatus, ES::eobjInReadState);
        ABody();
        FStatus.Exclude(ES::eobjNew).Exclude(ES::eobjModified);
    }
    // Runs after the scope has ended, so a change made to the object in the hook is no longer
    // treated as part of the read.
    if (ACallHook)
        DoAfterRead();
}

void TEntityObjKW::ReadFromDataSet(db::DataSet& ADataSet)
{
    ReadGuarded(
        [&] {
            // A prepared object reads through the fields bound in PrepareDataSet; ADataSet is not
            // used then, so the caller has to pass the dataset the object was prepared for.
            if (PreparedDS()) {
                FPrepareList->FieldsToAttrLinkObjValues();
                return;
            }
            for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
                if (a->Active())
                    a->ReadFromDataSet(ADataSet);
        },
        true);
}

void TEntityObjKW::ReadPKFieldsFromDataSet(db::DataSet& ADataSet)
{
    // Loads only the key and so does not call DoAfterRead. New and modified are cleared here as
    // well.
    ReadGuarded(
        [&] {
            for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
                if (IsPKAttr(a)) {
                    a->CheckActive();
                    a->ReadFromDataSet(ADataSet);
                }
        },
        false);
}

void TEntityObjKW::ReadFromPreparedDataSet(const TEntityObjKW* AEntObjPrepared)
{
    // Lets many objects read through the bindings of one prepared object; null means that this
    // object uses its own.
    const TEntityObjKW* tmpl = AEntObjPrepared ? AEntObjPrepared : this;
    if (!tmpl->PreparedDS())
        RaiseEntityObjError(QString::fromLatin1(KNotPrepared), this);
    if (!SameClass(tmpl))
        RaiseEntityObjError(QStringLiteral("Read or Write from prepared EntityObj: Target and Prepared Object are not "
                                           "from the same classtype"),
                            this);
    // The bindings cover the values that were active in the prepared object, so this object has to
    // take over the same flags before the values arrive.
    if (tmpl != this)
        tmpl->CopyAttrScopeFlagsToEntityObj(*this);
    ReadGuarded([&] { tmpl->FPrepareList->FieldsToAttrLinkObjValues(this); }, true);
}

bool TEntityObjKW::ModifiedToDataSet(db::DataSet& ADataSet) const
{
    // Stops at the first active value that differs from its field. The dataset must be on the
    // object's row.
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        if (a->Active() && a->ModifiedToField(ADataSet.FieldByName(a->AttributeLink()->Name())))
            return true;
    return false;
}

void TEntityObjKW::WriteToDataSet(TEntityObjDBWriteMode ADBWriteMode, db::DataSet& ADataSet)
{
    DoBeforeWrite(ADBWriteMode);
    WriteRowToDataSet(ADBWriteMode, ADataSet);
    // Also called when the write mode left the row untouched, but not when the write raised.
    DoAfterWrite(ADBWriteMode);
}

void TEntityObjKW::WriteRowToDataSet(TEntityObjDBWriteMode ADBWriteMode, db::DataSet& ADataSet)
{
    using M = TEntityObjDBWriteMode;
    // The caller has already searched for the row, so standing at the end of the dataset means
    // that it does not exist.
    const bool found = !ADataSet.Eof();
    SetFound(found);
    if (found && ADBWriteMode == M::objdbInsertIfNew)
        return;
    if (!found && (ADBWriteMode == M::objdbUpdateifExist || ADBWriteMode == M::objdbUpdateifExistAndModified))
        return;
    // The plain update modes demand an existing row, while the "if exist" modes above return
    // quietly.
    if (!found && (ADBWriteMode == M::objdbUpdate || ADBWriteMode == M::objdbUpdateifModified)) {
        QString key;
        try {
            key = PKAsReadableString(false);
        } catch (const std::exception&) {
            // Building the key text can itself raise, for example without a key index; the
            // placeholder makes sure the missing row is what gets reported.
            key = QStringLiteral("?");
        }
        RaiseEntityObjError(QStringLiteral("Write: Object cannot locate itself in the DB for update / PK: ") + key, this);
    }
    // For the modes that depend on changes, the comparison is made against the fields of the found
    // row, not against the object's modified flag.
    if (found &&
        (ADBWriteMode == M::objdbUpdateifModified || ADBWriteMode == M::objdbUpdateifExistAndModified ||
         ADBWriteMode == M::objdbInsertOrUpdateIfModfied) &&
        !ModifiedToDataSet(ADataSet))
        return;

    // Taken after the found flag is set, as the state that a failed write goes back to for new and
    // modified.
    const TEntityObjStatusSet before = FStatus;
    // Plain insert appends even when the dataset stands on a row; the other modes append only when
    // none was found.
    if (!found || ADBWriteMode == M::objdbInsert) {
        ADataSet.Append();
        FStatus.Include(ES::eobjAppended);
    } else {
        FStatus.Exclude(ES::eobjAppended);
        ADataSet.Edit();
    }
    try {
        {
            StatusScope writing(FStatus, ES::eobjInWriteState);
            if (PreparedDS()) {
                FPrepareList->AttrLinkObjValuesToFields();
            } else {
                for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
                    if (a->Active())
                        a->WriteToDataSet(ADataSet);
            }
        }
        // Posted after the write state has ended, but still inside the try block, so a rejected
        // row is cancelled like a failed field assignment.
        ADataSet.Post();
    } catch (...) {
        // Cancel is called only while an edit or insert is still open. The exception is then
        // passed on, so the caller learns of the failure.
        if (ADataSet.State() == db::DataSetState::Edit || ADataSet.State() == db::DataSetState::Insert)
            ADataSet.Cancel();
        SetFlag(ES::eobjNew, before.Contains(ES::eobjNew));
        SetFlag(ES::eobjModified, before.Contains(ES::eobjModified));
        throw;
    }
    // Reached only after a successful post; a skipped or failed write leaves the object marked as
    // it was.
    FStatus.Exclude(ES::eobjNew).Exclude(ES::eobjModified);
}

void TEntityObjKW::PrepareDataSet(db::DataSet& ADataSet)
{
    // The old bindings go first and the new list is installed only when complete. If a field
    // lookup raises, the object is left unprepared, with flag and list in agreement.
    UnprepareDataSet();
    auto list = std::make_unique<TDataSetPreparedObjListKW>();
    // Values activated after this point have no binding and take no part in prepared reads and
    // writes until the object is prepared again.
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        if (a->Active())
            list->AddPrepareObjForField(a, &ADataSet.FieldByName(a->AttributeLink()->Name()));
    FPrepareList = std::move(list);
    FStatus.Include(ES::eobjPreparedDS);
}

void TEntityObjKW::CheckPreparedDataSet() const
{
    if (!PreparedDS())
        RaiseEntityObjError(QString::fromLatin1(KNotPrepared), this);
}

void TEntityObjKW::UnprepareDataSet()
{
    FPrepareList.reset();
    FStatus.Exclude(ES::eobjPreparedDS);
}

// Gives null when the object is not prepared.
TDataSetPrepareObjKW* TEntityObjKW::GetPreparedObjByAttrLinkObj(const TAttributeLinkObjKW* AAttrLinkObj) const
{
    return FPrepareList ? FPrepareList->GetPreparedObjByAttributeLinkObj(AAttrLinkObj) : nullptr;
}

void TEntityObjKW::InitDataSetFieldDefsForEntityObj(db::DataSet& ADS) const
{
    // The dataset is closed first because its field structure is rebuilt from scratch below.
    if (ADS.Active())
        ADS.Close();
    ADS.FieldDefs().Clear();
    // Removes the last field until none is left, so the count has to be read anew in each round.
    while (ADS.Fields().Count() > 0)
        ADS.RemoveField(ADS.Fields()[ADS.Fields().Count() - 1]);
    for (const TAttributeLinkObjKW* a : FLxtAttributeLinkObjs) {
        if (!a->Active())
            continue;
        const TDomainKW* d = a->Domain();
        TFieldType type = d ? d->FieldType() : TFieldType::ftUnknown;
        int size = d ? d->FieldTypeSize() : 0;
        // Memos become strings of 255 characters in the dataset built here, whatever size the
        // domain gives.
        if (type == TFieldType::ftMemo) {
            type = TFieldType::ftString;
            size = 255;
        }
        const QString name = a->AttributeLink()->Name();
        // Definition and field are added as a pair with the same name, type and size, so that both
        // describe the same column.
        ADS.FieldDefs().Add(name, type, size, false);
        ADS.AddField(std::make_unique<db::Field>(name, type, size));
    }
}

bool TEntityObjKW::MatchesScope(TEntityObjListScopeSet AScope) const
{
    using S = TEntityObjListScope;
    const std::pair<S, bool> rules[] = {
        {S::lobjscDeleted, Deleted()},  {S::lobjscNotDeleted, !Deleted()},  {S::lobjscNew, New()},
        {S::lobjscNotNew, !New()},      {S::lobjscModified, Modified()},    {S::lobjscNotModified, !Modified()},
        {S::lobjscFilterActive, InFilter()}, {S::lobjscQBEFilterActive, InQBE()},
    };
    // Conditions are combined with "and": a new, undeleted object fits the scope of new and not
    // deleted, but not that of not new. An empty scope fits every object, and one asking for both
    // deleted and not deleted fits none.
    for (const auto& [member, holds] : rules)
        if (AScope.Contains(member) && !holds)
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Streams

void TEntityObjKW::SaveToStream(TStream& AStream) const
{
    TStreamHelperKW h(AStream);
    // Each block is a byte count followed by that many bytes: 2 for the status word, then 1 for
    // each of two single-byte blocks. LoadFromStream reads the three blocks in this order.
    h.WriteInteger(2);
    h.WriteWord(static_cast<quint16>(FStatus.Bits() & EntityObjStatusMaskKW));
    h.WriteInteger(1);
    h.WriteByte(1);
    h.WriteInteger(1);
    h.WriteByte(1);
    // The values follow by position without any names from this method, so the stream has to be
    // loaded into an object with the same attribute links in the same order.
    for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
        a->SaveToStream(AStream);
}

void TEntityObjKW::LoadFromStream(TStream& AStream)
{
    TStreamHelperKW h(AStream);
    const QByteArray status = kwDBObjStream::ReadBlock(h, "the object's status block");
    // The content of the second and third blocks is not used, but they have to be read to bring
    // the stream to the first value.
    kwDBObjStream::ReadBlock(h, "the object's second block");
    kwDBObjStream::ReadBlock(h, "the object's third block");
    // Puts the status together with the low byte first, so the bytes 34 and 12 (hex) give 1234. A
    // one-byte block fills only the low half, an empty one gives 0, and bytes after the second are
    // ignored.
    quint16 bits = 0;
    for (qsizetype i = 0; i < qMin<qsizetype>(status.size(), 2); ++i)
        bits |= quint16(quint8(status.at(i))) << (8 * i);
    {
        // Loading values must not mark the object modified: the stored status decides.
        StatusScope loading(FStatus, ES::eobjInReadState);
        for (TAttributeLinkObjKW* a : FLxtAttributeLinkObjs)
            a->LoadFromStream(AStream);
    }
    // Whether this object is bound to dataset fields has nothing to do with the stored object, so
    // its own prepared flag survives the load.
    const bool prepared = PreparedDS();
    FStatus = TEntityObjStatusSet::FromMask(bits & EntityObjStatusMaskKW);
    // Read and write state describe a running operation, so a stored flag must not leave the
    // loaded object stuck in one.
    FStatus.Exclude(ES::eobjInReadState).Exclude(ES::eobjInWriteState);
    SetFlag(ES::eobjPreparedDS, prepared);
}
