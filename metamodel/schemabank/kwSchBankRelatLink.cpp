/*
 * Links the columns of a foreign key to the fields of a dataset, to show text from the parent row
 * and to copy a chosen parent row back. A TRelatLinkKW is first built from one field, either
 * through its relationship or through the primary key for domain input; this also sets the schema
 * bank and entities that later calls depend on. Each member pairs a column of the dataset with the
 * parent columns to search and to show, and hands work on whole rows back to its link. For
 * display, the resolve dataset is synchronised first and its text read afterwards. A separate
 * cache keeps one dataset per entity and drops it when the entity's data has changed since.
 */
#include "schemabank/kwSchBankRelatLink.h"

#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBank.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "utils/kwError.h"

#include <QScopedValueRollback>

#include <algorithm>

namespace {

const QString NilDataSet = QStringLiteral("<ADataSet = nil>");

QString LinkName(const TAttributeLinkKW* ALink)
{
    return ALink ? ALink->Name() : QString();
}

// A dataset's field of the column; null for a missing one.
db::Field* FieldOf(const db::DataSet& ADataSet, const TAttributeLinkKW* ALink)
{
    return ALink ? ADataSet.FindField(ALink->Name()) : nullptr;
}

// A null dataset fails in both modes; an inactive one fails only when ANeedsActive is set.
void CheckDataSet(const db::DataSet* ADataSet, bool ANeedsActive, const char* AKind, const char* ARoutine)
{
    if (ADataSet && (!ANeedsActive || ADataSet->Active()))
        return;
    SchemabankErrorFmt(QStringLiteral("Error in %S\r\n") + QLatin1String(AKind) +
                           QStringLiteral(" %S not initialized!"),
                       {QLatin1String(ARoutine), ADataSet ? ADataSet->Name() : NilDataSet});
}

// SetKey counts as editing, so TransferAssistRecord writes into a search key without calling
// Edit() and leaving that state.
bool IsEditingState(db::DataSetState AState)
{
    return AState == db::DataSetState::Edit || AState == db::DataSetState::Insert || AState == db::DataSetState::SetKey;
}

} // namespace

// ---- The link

TRelatLinkKW::TRelatLinkKW(db::DataSet& ADataSet) : FDataSet(&ADataSet) {}

TRelatLinkKW::~TRelatLinkKW() = default;

// Null until one of the build methods has taken the schema bank from a field; the same holds for
// ResolveDataSet().
db::DataSet* TRelatLinkKW::AssistDataSet()
{
    return FSchemabank ? FSchemabank->GetAssistDataSet(*this) : nullptr;
}

db::DataSet* TRelatLinkKW::ResolveDataSet()
{
    return FSchemabank ? FSchemabank->GetResolveDataSet(*this) : nullptr;
}

TDataSetTypeKW TRelatLinkKW::AssistDSType() const
{
    return FParentEntity ? FParentEntity->AssistDSType() : TDataSetTypeKW::DataSetTypeKW_Query;
}

TDataSetTypeKW TRelatLinkKW::ResolveDSType() const
{
    return FParentEntity ? FParentEntity->ResolveDSType() : TDataSetTypeKW::DataSetTypeKW_Query;
}

// Members are held by pointer, so the returned reference stays valid when the list grows.
TRelatLinkMemberKW& TRelatLinkKW::AddMember()
{
    FLxtRelatLinkMembers.push_back(std::make_unique<TRelatLinkMemberKW>(this));
    return *FLxtRelatLinkMembers.back();
}

// Starts from one foreign-key field and adds a member for each column of its relationship, so a
// two-column key needs both child columns in the dataset. Returns false if the field has no
// relationship or a column has no field; members added before the missing column stay in the list.
bool TRelatLinkKW::BuildRelatLinkByField(db::Field& AField)
{
    const TAttributeLinkKW* link = TFieldSkemaHelperKW::AttributeLink(AField);
    FRelat = link ? link->FKeyRelat() : nullptr;
    if (!FRelat)
        return false;
    // Parent, child and schema bank are set before the loop because ResolveDataSet(), called
    // inside it, returns null without the schema bank.
    FParentEntity = FRelat->Entity_AssistResolveParent();
    FChildEntity = FRelat->Entity_Child();
    FSchemabank = TFieldSkemaHelperKW::Schemabank(AField);
    for (const TRelatMemberKW* rm : *FRelat) {
        db::Field* fld = TFieldSkemaHelperKW::FindFieldByAttributeLink(*FDataSet, rm->AttrLink_Child());
        if (!fld)
            return false;
        AddMemberForRelatMember(*rm).AttachField(fld);
        // The resolved text needs the width of the parent's resolve column, unless this very dataset is
        // the one that resolves it.
        if (rm->AttrLink_Child()->HasFKeyResolveAttributeLink() && ResolveDataSet() != fld->GetDataSet())
            if (TFieldSkemaHelperImplKW* helper = TFieldSkemaHelperImplKW::GetSkemaHelperImpl(fld))
                helper->ApplyDisplayWidthAndAlignment();
    }
    return true;
}

TRelatLinkMemberKW& TRelatLinkKW::AddMemberForRelatMember(const TRelatMemberKW& ARelatMember)
{
    TRelatLinkMemberKW& m = AddMember();
    TAttributeLinkKW* child = ARelatMember.AttrLink_Child();
    m.FAttrLink = child;
    // Take a key of company and item, where company is also a foreign key to another table. For
    // item the child column names its own assist and resolve columns. Company belongs to the other
    // relationship, so its member uses the parent's company column for both, and NoTransfer()
    // later keeps it from being overwritten in a normal field.
    if (child->FKeyRelat() == FRelat) {
        m.FAssistAttrLink = child->FKeyAttrLink_AssistResolveParent();
        m.FResolveAttrLink =
            child->HasFKeyResolveAttributeLink() ? child->GetFKeyResolveAttributeLink() : m.FAssistAttrLink;
    } else {
        // The column's own key is another relationship: here it only narrows the parent rows.
        m.FAssistAttrLink = ARelatMember.AttrLink_Parent();
        m.FResolveAttrLink = ARelatMember.AttrLink_Parent();
    }
    return m;
}

// The field's own entity acts as parent and child, and its primary key columns become the members.
// Returns false without a primary key or when the dataset lacks one of its columns.
bool TRelatLinkKW::BuildRelatLinkByFieldForDomainInput(db::Field& AField)
{
    const TAttributeLinkKW* link = TFieldSkemaHelperKW::AttributeLink(AField);
    FParentEntity = link ? link->Entity() : nullptr;
    FChildEntity = FParentEntity;
    FSchemabank = TFieldSkemaHelperKW::Schemabank(AField);
    const TIndexKW* pk = FParentEntity ? FParentEntity->IndexPK() : nullptr;
    if (!pk)
        return false;
    for (const TIndexMemberKW* im : *pk) {
        db::Field* fld = FieldOf(*FDataSet, im->AttributeLink());
        if (!fld)
            return false;
        TRelatLinkMemberKW& m = AddMemberForAttributeLink(im->AttributeLink());
        m.FField = fld;
        TFieldSkemaHelperImplKW* helper = TFieldSkemaHelperImplKW::GetSkemaHelperImpl(fld);
        // Only a helper without a member receives this one, so a link the field already has stays
        // in place.
        if (helper && helper->AttributeLink() && !helper->RelatLinkMember())
            helper->SetRelatLinkMember(&m);
    }
    return true;
}

TRelatLinkMemberKW& TRelatLinkKW::AddMemberForAttributeLink(TAttributeLinkKW* AAttrLink)
{
    TRelatLinkMemberKW& m = AddMember();
    m.FAttrLink = AAttrLink;
    m.FAssistAttrLink = AAttrLink;
    // A column without a resolve column of its own shows itself.
    m.FResolveAttrLink = AAttrLink->ResolveAttributeLink() ? AAttrLink->ResolveAttributeLink() : AAttrLink;
    return m;
}

// Names follow member order. A member without an assist column adds an empty name, so positions
// still match the members.
QString TRelatLinkKW::GetAssistOrderByAsDelimString(QChar cDelim) const
{
    QStringList names;
    for (const auto& m : FLxtRelatLinkMembers)
        names << LinkName(m->AssistAttrLink());
    return names.join(cDelim);
}

QString TRelatLinkKW::GetRelatLinkMemberAsString() const
{
    QStringList labels;
    for (const auto& m : FLxtRelatLinkMembers)
        labels << (m->CurrentAttrLink() ? m->CurrentAttrLink()->Lbl() : QString());
    return labels.join(QStringLiteral(", "));
}

bool TRelatLinkKW::HasNoTransferAttributeLink() const
{
    return std::any_of(FLxtRelatLinkMembers.begin(), FLxtRelatLinkMembers.end(),
                       [](const auto& m) { return m->NoTransfer(); });
}

// A member without a current field is passed over, not counted as null.
bool TRelatLinkKW::HasNullMember() const
{
    return std::any_of(FLxtRelatLinkMembers.begin(), FLxtRelatLinkMembers.end(), [](const auto& m) {
        const db::Field* f = m->GetCurrentField();
        return f && f->IsNull();
    });
}

void TRelatLinkKW::CheckAssistDSActive(const db::DataSet* ADataSet)
{
    CheckDataSet(ADataSet, true, "AssistDataSet", "TRelatLinkKW.CheckAssistDSActive");
}

void TRelatLinkKW::CheckAssistDSNotNil(const db::DataSet* ADataSet)
{
    CheckDataSet(ADataSet, false, "AssistDataSet", "TRelatLinkKW.CheckAssistDSNotNil");
}

void TRelatLinkKW::CheckResolveDSActive(const db::DataSet* ADataSet)
{
    CheckDataSet(ADataSet, true, "ResolveDataSet", "TRelatLinkKW.CheckResolveDSActive");
}

void TRelatLinkKW::CheckResolveDSNotNil(const db::DataSet* ADataSet)
{
    CheckDataSet(ADataSet, false, "ResolveDataSet", "TRelatLinkKW.CheckResolveDSNotNil");
}

// Hides the parent columns that the members before AMember already determine: for the third member
// (index 2) those of members 0 and 1. The first member, or one not in the list (index -1), hides
// nothing.
void TRelatLinkKW::HideAssistFieldsFilledByMember(const TRelatLinkMemberKW& AMember)
{
    db::DataSet* ads = AssistDataSet();
    if (!ads || !ads->Active())
        return;
    db::DisableControlsGuard controls(*ads);
    const int upTo = AMember.Index();
    for (int i = 0; i < upTo; ++i)
        if (db::Field* f = FieldOf(*ads, GetRelatLinkMembers(i)->AssistAttrLink()); f && f->Visible())
            f->SetVisible(false);
}

// Compares the current row of the resolve dataset with the member's own dataset over all members
// of the link; AMember only supplies the dataset. A missing or inactive resolve dataset counts as
// no match.
bool TRelatLinkKW::IsAssistRecordMatchingMember(const TRelatLinkMemberKW& AMember)
{
    const db::DataSet* rds = ResolveDataSet();
    if (!rds || !rds->Active())
        return false;
    const db::DataSet* own = AMember.DataSet();
    if (!own)
        return false;
    for (const auto& m : FLxtRelatLinkMembers)
        if (rds->FieldByName(LinkName(m->AssistAttrLink())).Value() !=
            own->FieldByName(LinkName(m->CurrentAttrLink())).Value())
            return false;
    return true;
}

// Copies the key columns of the source's current row into the member's dataset. Activity and
// modifiability are checked before Edit(), so a refused transfer does not put the target into edit
// state.
void TRelatLinkKW::TransferAssistRecord(const TRelatLinkMemberKW& AMember, const db::DataSet* ASource)
{
    db::DataSet* target = AMember.DataSet();
    CheckAssistDSActive(ASource);
    CheckAssistDSActive(target);
    if (!target->CanModify())
        SchemabankError(QStringLiteral("TRelatLinkKW.TransferAssistRecord: Cannot modify target"));
    db::DisableControlsGuard controls(*target);
    if (!IsEditingState(target->State()))
        target->Edit();
    // Goes from the last member to the first, so the leading key column is written when the later
    // ones already hold their new values.
    for (auto it = FLxtRelatLinkMembers.rbegin(); it != FLxtRelatLinkMembers.rend(); ++it) {
        const TRelatLinkMemberKW& m = **it;
        if (m.NoTransfer())
            continue;
        db::Field* to = FieldOf(*target, m.CurrentAttrLink());
        const db::Field* from = FieldOf(*ASource, m.AssistAttrLink());
        // A column missing on either side is skipped without an error.
        if (to && from)
            to->SetText(from->AsString());
    }
}

// ---- Members

TRelatLinkMemberKW::TRelatLinkMemberKW(TRelatLinkKW* AOwner) : FRelatLink(AOwner) {}

// Detaching keeps the field's helper from holding a pointer to a freed member.
TRelatLinkMemberKW::~TRelatLinkMemberKW()
{
    DetachField();
}

// A field without a helper is still remembered, but then nothing points from the field back to
// this member.
void TRelatLinkMemberKW::AttachField(db::Field* AFld)
{
    FField = AFld;
    if (TFieldSkemaHelperImplKW* helper = TFieldSkemaHelperImplKW::GetSkemaHelperImpl(AFld))
        helper->AttachRelatLinkMember(this);
}

void TRelatLinkMemberKW::DetachField()
{
    if (!FField)
        return;
    // FField is cleared only afterwards because the helper is found through it. If the field is
    // already in its base destructor, no helper is found and only the pointer is cleared.
    if (TFieldSkemaHelperImplKW* helper = TFieldSkemaHelperImplKW::GetSkemaHelperImpl(FField))
        helper->DetachRelatLinkMember(this);
    FField = nullptr;
}

// For callers that need a reference: raises an error once the field has been detached.
db::Field& TRelatLinkMemberKW::CheckedField() const
{
    if (!FField)
        SchemabankErrorFmt(QStringLiteral("Internal Error in %s\r\nDescription: %s"),
                           {QStringLiteral("TRelatLinkMemberKW.Field"), QStringLiteral("the field has been freed")});
    return *FField;
}

// Returns -1 for a member not in its link's list; loops over the earlier members then run zero
// times, as they do for the first member.
int TRelatLinkMemberKW::Index() const
{
    for (int i = 0; i < FRelatLink->RelatLinkMembersCount(); ++i)
        if (FRelatLink->GetRelatLinkMembers(i) == this)
            return i;
    return -1;
}

// Taken from the column's domain and not from the field, so it also works for a member without a
// field.
TFieldType TRelatLinkMemberKW::DataType() const
{
    const TDomainKW* dom = FAttrLink ? FAttrLink->Domain() : nullptr;
    return dom ? dom->FieldType() : TFieldType::ftUnknown;
}

TExtendedFieldTypeKW TRelatLinkMemberKW::ExtendedFieldType() const
{
    return FField ? TFieldSkemaHelperKW::ExtendedFieldType(*FField) : TExtendedFieldTypeKW::extFType_Normal;
}

void TRelatLinkMemberKW::SyncAssistDataSet(db::DataSet* AAssDataSet, int AMaxRecords)
{
    FRelatLink->SyncAssistDataSet(*this, AAssDataSet, AMaxRecords);
}

bool TRelatLinkMemberKW::SyncAssistDataSetAndLocateRecord(db::DataSet* AAssDataSet, int AMaxRecords)
{
    return FRelatLink->SyncAssistDataSetAndLocateRecord(*this, AAssDataSet, AMaxRecords);
}

void TRelatLinkMemberKW::ReleaseAssistDataSet(db::DataSet* AAssDataSet)
{
    FRelatLink->ReleaseAssistDataSet(*this, AAssDataSet);
}

bool TRelatLinkMemberKW::SyncResolveDataSet()
{
    return FRelatLink->SyncResolveDataSet(*this);
}

bool TRelatLinkMemberKW::SyncResolveDataSetAllAssistFields()
{
    return FRelatLink->SyncResolveDataSetAllAssistFields(*this);
}

void TRelatLinkMemberKW::FillDBLookupValues(QStringList& AValues, QStringList& ADisplayTexts)
{
    FRelatLink->FillDBLookupValues(*this, AValues, ADisplayTexts);
}

void TRelatLinkMemberKW::TransferAssistRecord(const db::DataSet* AAssDataSet)
{
    FRelatLink->TransferAssistRecord(*this, AAssDataSet);
}

// Uses the link's own assist dataset as the source; if that is null or inactive, the check in
// TransferAssistRecord raises the error.
void TRelatLinkMemberKW::TransferAssistRecordInternal()
{
    FRelatLink->TransferAssistRecord(*this, FRelatLink->AssistDataSet());
}

// Tells whether the key parts before this one are filled in: the third member needs members 0 and
// 1 to be non-null. A part without a field in the dataset does not count as empty, and the first
// member gets true.
bool TRelatLinkMemberKW::AreFirstRelatLinkMembersFilled() const
{
    const int upTo = Index();
    for (int i = 0; i < upTo; ++i) {
        const db::Field* f = TFieldSkemaHelperKW::FindFieldByAttributeLink(
            FRelatLink->DataSet(), FRelatLink->GetRelatLinkMembers(i)->CurrentAttrLink());
        if (f && f->IsNull())
            return false;
    }
    return true;
}

// Decides whether a transfer leaves this member's column alone. Domain input, and primary key
// columns in a query-by-example field, are written whatever their foreign key is.
bool TRelatLinkMemberKW::NoTransfer() const
{
    const TExtendedFieldTypeKW role = ExtendedFieldType();
    if (role == TExtendedFieldTypeKW::extFType_DomainInput ||
        (role == TExtendedFieldTypeKW::extFType_QBE && FAttrLink && FAttrLink->PKey()))
        return false;
    // A column with no foreign key of its own only narrows the parent rows, so it keeps its value.
    const TRelatKW* own = FAttrLink ? FAttrLink->FKeyRelat() : nullptr;
    if (!own)
        return true;
    const TRelatKW* relat = FRelatLink->Relat();
    // Written only when the column's key is this link's relationship and its assist column lies in
    // the parent entity. The comparison comes first: own is not null here, so a link without a
    // relationship stops there and relat is not dereferenced.
    return !(own == relat && FAssistAttrLink && FAssistAttrLink->Entity() == relat->Entity_AssistResolveParent());
}

db::Field* TRelatLinkMemberKW::ResolveSearchField()
{
    const db::DataSet* rds = FRelatLink->ResolveDataSet();
    return rds && rds->Active() ? FieldOf(*rds, FAssistAttrLink) : nullptr;
}

// Marks a key whose parent row was not found: "1047" becomes "? 1047". Null fields and
// query-by-example criteria stay unmarked.
void TRelatLinkMemberKW::MarkUnresolvedText(QString& AText) const
{
    if (FField && !FField->IsNull() && ExtendedFieldType() != TExtendedFieldTypeKW::extFType_QBE)
        AText.prepend(QStringLiteral("? "));
}

// Replaces the key text by the text of the parent's resolve column, and leaves AText alone when
// the field does not show resolved text.
void TRelatLinkMemberKW::GetDisplayText(QString& AText)
{
    // Resolve mode is on for this call only; the rollback restores the earlier value on every
    // exit, including an exception.
    const QScopedValueRollback mode(FRelatLink->FResolveMode, true);
    if (!FField || !TFieldSkemaHelperKW::ShowResolve(*FField))
        return;
    db::DataSet* rds = FRelatLink->ResolveDataSet();
    TRelatLinkKW::CheckResolveDSNotNil(rds);
    // With a key part still null no lookup is tried, so the other, filled parts show the mark.
    if (FRelatLink->HasNullMember()) {
        MarkUnresolvedText(AText);
        return;
    }
    // The synchronisation must come before the read, because it places the resolve dataset on the
    // row whose text is taken.
    if (FRelatLink->SyncResolveDataSet(*this)) {
        AText = rds->FieldByName(LinkName(FResolveAttrLink)).Text();
    } else {
        MarkUnresolvedText(AText);
    }
    // The event comes last, whether or not a row was found, so a handler can still replace a
    // marked text.
    if (!rds->Active() || !FAssistAttrLink || !FAssistAttrLink->ResolveIncFunc())
        return;
    if (db::Field* search = ResolveSearchField()) {
        TSchemabankKW* sb = TFieldSkemaHelperKW::Schemabank(*search);
        if (sb && sb->OnAttributeResolve)
            sb->OnAttributeResolve(search, rds, AText);
    }
}

// ---- The dataset cache

TSchemabankDataSetKW::TSchemabankDataSetKW(TEntityKW* AEntity, std::unique_ptr<db::DataSet> ADataSet)
    : FEntity(AEntity), FDataSet(std::move(ADataSet)), FEntityLastDBDataChange(TEntityKW::CurrentDBDataChange()),
      FAssistResolveEntityLastDBDataChange(FEntityLastDBDataChange)
{
}

TSchemabankDataSetKW::~TSchemabankDataSetKW() = default;

// Compares change numbers with those noted when the entry was made. If 40 was noted, a last change
// of 40 is still in sync and 41 is not. The entity's assist-resolve entity, where it has one, must
// pass the same test. An entry without a dataset or entity is out of sync.
bool TSchemabankDataSetKW::InSyncWithLastDBDataChange() const
{
    if (!FDataSet || !FEntity || FEntity->LastDBDataChange() > FEntityLastDBDataChange)
        return false;
    const TEntityKW* are = FEntity->AssistResolveEntity();
    return !are || are->LastDBDataChange() <= FAssistResolveEntityLastDBDataChange;
}

TSchemabankDataSetListKW::~TSchemabankDataSetListKW()
{
    Clear();
}

int TSchemabankDataSetListKW::IndexOfEntity(const TEntityKW* AEntity) const
{
    const auto it = std::find_if(FList.begin(), FList.end(), [&](const auto& e) { return e->Entity() == AEntity; });
    return it == FList.end() ? -1 : int(it - FList.begin());
}

// With ACheckDBDataChange set, an outdated entry is deleted during the lookup and null is
// returned. A dataset pointer obtained earlier for that entity must not be used afterwards, and
// the caller has to Add a new dataset.
db::DataSet* TSchemabankDataSetListKW::GetDataSetByEntity(const TEntityKW* AEntity, bool ACheckDBDataChange)
{
    const int i = IndexOfEntity(AEntity);
    if (i < 0)
        return nullptr;
    TSchemabankDataSetKW* entry = Items(i);
    if (!ACheckDBDataChange || entry->InSyncWithLastDBDataChange())
        return entry->DataSet();
    Delete(i);
    return nullptr;
}

// Takes ownership of the dataset and allows one entry per entity; an outdated entry has to be
// removed first. The returned entry still belongs to the list.
TSchemabankDataSetKW* TSchemabankDataSetListKW::Add(TEntityKW* AEntity, std::unique_ptr<db::DataSet> ADataSet)
{
    if (IndexOfEntity(AEntity) >= 0)
        SchemabankError(QStringLiteral("Internal error in TSchemabankDataSetKW.Add: 2 times added same entity"));
    FList.push_back(std::make_unique<TSchemabankDataSetKW>(AEntity, std::move(ADataSet)));
    return FList.back().get();
}

// at() throws std::out_of_range for a bad index, including -1, before the list is touched. The
// entry itself is freed when the function ends, after the erase.
void TSchemabankDataSetListKW::Delete(int AIndex)
{
    // Out of the list first: freeing the dataset must not find its entry still there.
    std::unique_ptr<TSchemabankDataSetKW> entry = std::move(FList.at(std::size_t(AIndex)));
    FList.erase(FList.begin() + AIndex);
}

// Searches by address and ignores an unknown entry, so a call for an entry that Delete has already
// taken out does nothing.
void TSchemabankDataSetListKW::Remove(TSchemabankDataSetKW* AEntry)
{
    const auto it = std::find_if(FList.begin(), FList.end(), [&](const auto& e) { return e.get() == AEntry; });
    if (it != FList.end())
        Delete(int(it - FList.begin()));
}

// Goes through Delete one entry at a time, so each dataset is freed with its entry already out of
// the list, and tests the list afresh on every pass.
void TSchemabankDataSetListKW::Clear()
{
    while (!FList.empty())
        Delete(0);
}
