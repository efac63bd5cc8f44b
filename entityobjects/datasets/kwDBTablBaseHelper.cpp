/*
 * Binds a dataset's fields to the attribute links of a meta entity and wraps schema bank work
 * around opening, field writes and record events. Changes of meta source, entity name, view or
 * options go through ChangeBinding, which needs a closed dataset. OpenCursor runs before the
 * fields exist and InternalOpen after the rows are opened; there MetaConnectFields hooks the
 * fields first, because reordering and BuildRelatLinks read the hooked links. A write enters
 * SetFieldDataValidated, which shares its pending value with the handlers through
 * FValidateFieldStruct, and DoDataSetEvent decides per event where the application's handler
 * stands among the meta work. The query's helper adds SQL preparation and master values; the other
 * two families mostly answer with their own type and defaults.
 */
#include "datasets/kwDBTablBase.h"

#include "application/kwDialogUtils.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBank.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "utils/kwError.h"

#include "db/DataSource.h"

#include <exception>

namespace {

using FT = TFieldType;
using ST = TDomainKW_SubType;
using Opt = TOptDataSetKW;

// Answers null for a field that is not of a meta-aware class, so callers test the result unless
// the field was checked before.
TFieldSkemaHelperImplKW* HelperOf(const db::Field& AField) { return TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&AField); }

bool IsStringField(FT AType)
{
    return AType == FT::ftString || AType == FT::ftFixedChar || AType == FT::ftWideString
           || AType == FT::ftFixedWideChar;
}

// Only fields of these types get a minimum and maximum from their domain; other fields of a number
// domain get just the edit format.
bool TakesRange(FT AType)
{
    switch (AType) {
    case FT::ftSmallint:
    case FT::ftInteger:
    case FT::ftWord:
    case FT::ftAutoInc:
    case FT::ftFloat:
    case FT::ftCurrency:
    case FT::ftBCD:
    case FT::ftLargeint:
        return true;
    default:
        return false;
    }
}

// Splits a semicolon list into trimmed upper-case names in their written order. Blank parts are
// dropped, so "a; b;;" gives "A" and "B", and an empty text gives an empty list. The order matters
// because CopyMasterSyncFields pairs two such lists by position.
QStringList SplitFieldNames(const QString& ANames)
{
    QStringList names;
    for (const QString& n : ANames.toUpper().split(u';', Qt::SkipEmptyParts))
        if (!n.trimmed().isEmpty())
            names << n.trimmed();
    return names;
}

// The object dataset's defaults are derived from this set by subtraction, so an option added here
// is switched on there too unless RecordDefaultOptions takes it out.
constexpr TOptDataSetKWSet kQueryDefaultOptions{
    Opt::ogMetaNotConnectWarn, Opt::ogResolveActive,   Opt::ogMasterFieldSuppress, Opt::ogEditFormat,
    Opt::ogDisplayFormat,      Opt::ogRequiredFields,  Opt::ogReadonlyFields,      Opt::ogValidate,
    Opt::ogFormat,             Opt::ogDefaultFieldValues, Opt::ogSchemabankDSEvents, Opt::ogUseApplMarkRequiredFields};

} // namespace

// The link object exists for the helper's whole life, bound or not, which is why the accessors
// below use it without a null test.
TDataSetSkemaHelperImplKW::TDataSetSkemaHelperImplKW(db::DataSet& ADataSet)
    : FDataSet(ADataSet), FMetaLink(std::make_unique<TEntityMetaLinkKW>())
{
}

TDataSetSkemaHelperImplKW::~TDataSetSkemaHelperImplKW()
{
    // The callback is dropped while the helper is still whole, so the link's own destruction can
    // no longer call out through it.
    FMetaLink->OnActiveChange = nullptr;
}

// --- The binding

TMetaKW* TDataSetSkemaHelperImplKW::Meta() const { return FMetaLink->Meta(); }

TSchemabankKW* TDataSetSkemaHelperImplKW::Schemabank() const { return FMetaLink->Schemabank(); }

// An active link alone is not enough: it may have no entity. Code that has passed this test may
// use MetaEntity() without a null check.
bool TDataSetSkemaHelperImplKW::MetaActive() const { return FMetaLink->Active() && FMetaLink->MetaEntity(); }

// Hands back the link so that callers can go straight on to its entity, which is not null here.
TEntityMetaLinkKW& TDataSetSkemaHelperImplKW::CheckMetaLinkActive() const
{
    if (!MetaActive())
        SchemabankErrorFmt(QStringLiteral("the Meta Link of DataSet %S should be active for this action! Check the "
                                          "creation order on the form (the MetaSource should be created before the "
                                          "Datasets)!"),
                           {FDataSet.Name()});
    return *FMetaLink;
}

TIndexKW& TDataSetSkemaHelperImplKW::CheckPKIndex() const
{
    TEntityKW* entity = CheckMetaLinkActive().MetaEntity();
    TIndexKW* pk = entity->IndexPK();
    if (!pk)
        SchemabankErrorFmt(QStringLiteral("the Entity %S of DataSet %S should have a valid Primary Key Index!"),
                           {entity->Name(), FDataSet.Name()});
    return *pk;
}

TEntityKW* TDataSetSkemaHelperImplKW::MetaEntity() const { return FMetaLink->MetaEntity(); }

void TDataSetSkemaHelperImplKW::SetMetaEntity(TEntityKW* AValue) { FMetaLink->SetMetaEntity(AValue); }

TMetaSourceKW* TDataSetSkemaHelperImplKW::MetaSource() const { return FMetaLink->MetaSource(); }

// Setting the current value again does nothing, so it is allowed even while the dataset is open; a
// different value goes through ChangeBinding and needs it closed.
void TDataSetSkemaHelperImplKW::SetMetaSource(TMetaSourceKW* AValue)
{
    if (AValue != MetaSource())
        ChangeBinding([&] { FMetaLink->SetMetaSource(AValue); });
}

QString TDataSetSkemaHelperImplKW::MetaEntityName() const { return FMetaLink->MetaEntityName(); }

void TDataSetSkemaHelperImplKW::SetMetaEntityName(const QString& AValue)
{
    if (AValue != MetaEntityName())
        ChangeBinding([&] { FMetaLink->SetMetaEntityName(AValue); });
}

void TDataSetSkemaHelperImplKW::SetMetaEntityView(TMetaEntityViewKW AValue)
{
    if (AValue != FMetaEntityView)
        ChangeBinding([&] { FMetaEntityView = AValue; });
}

// The comparison is with the effective options. Setting a value equal to the defaults while none
// are set stores nothing, so the dataset goes on following DefaultOptions().
void TDataSetSkemaHelperImplKW::SetOptionsKW(TOptDataSetKWSet AValue)
{
    if (AValue != OptionsKW())
        ChangeBinding([&] { FOptionsKW = AValue; });
}

// The first MetaChanged still sees the old binding and the second the new one. For a query the
// first call also drops the prepared SQL, so the next open prepares it for the new binding. When
// AChange throws, the second call is not made.
void TDataSetSkemaHelperImplKW::ChangeBinding(const std::function<void()>& AChange)
{
    TDataSetSkemaHelperKW::CheckInactive(FDataSet);
    MetaChanged(false);
    AChange();
    MetaChanged(true);
}

int TDataSetSkemaHelperImplKW::RelatLinkCount() const { return FLxtRelatLinks ? FLxtRelatLinks->Count() : 0; }

// Without a list, as before the links are built or after they are freed, any index gives null;
// bounds are left to the list otherwise.
TRelatLinkKW* TDataSetSkemaHelperImplKW::RelatLinks(int AIndex) const
{
    return FLxtRelatLinks ? FLxtRelatLinks->Items(AIndex) : nullptr;
}

// --- Answers of the dataset family

void TDataSetSkemaHelperImplKW::MetaChanged(bool)
{
    // Object columns would change the shape of the field list, which only a closed dataset may do.
    if (MetaActive() && MetaEntity()->HasObjectFlds())
        TDataSetSkemaHelperKW::CheckInactive(FDataSet);
}

TOptDataSetKWSet TDataSetSkemaHelperImplKW::DefaultOptions() const { return kQueryDefaultOptions; }

// New object records thus get no schema bank defaults and fire no schema bank events unless the
// options are set explicitly.
TOptDataSetKWSet TMetaObjDataSetBaseHelperImplKW::RecordDefaultOptions()
{
    return kQueryDefaultOptions - TOptDataSetKWSet{Opt::ogDefaultFieldValues, Opt::ogSchemabankDSEvents};
}

// --- Opening and closing

void TDataSetSkemaHelperImplKW::OpenCursor()
{
    if (HasOption(Opt::ogNotMetaAware))
        return;
    // Raised here, a missing binding stops the open before any field is defined.
    CheckMetaLinkActive();
    MetaChanged(true);
}

void TDataSetSkemaHelperImplKW::InternalOpen(const std::function<TRelatLinkClassKW()>& ARelatLinkClass)
{
    // The link class is asked for inside this branch only, since a family base may answer the
    // question with an error. A dataset that is not meta-aware has just its persistent fields
    // checked for their class.
    if (!HasOption(Opt::ogNotMetaAware))
        MetaConnectFields(true, ARelatLinkClass());
    else if (!FDataSet.DefaultFields())
        CheckFieldClasses();
}

void TDataSetSkemaHelperImplKW::CheckFieldClasses() const
{
    const db::FieldList& fields = FDataSet.Fields();
    for (int i = 0; i < fields.Count(); ++i)
        if (!TFieldSkemaHelperImplKW::HasSkemaHelperImpl(&fields[i]))
            SchemabankErrorFmt(
                QStringLiteral("Not all Fields of the Dataset %S are have a Schemabank implementation\r\n"
                               "Try to create the KW-FieldClass e.g. TStringFieldKW instead of TStringField\r\n"
                               "Fields added by hand, calculated fields included, have to be created with "
                               "S_CreateSkemaField,\r\n"
                               "because only the dataset's default fields are created with the KW-FieldClasses."),
                {FDataSet.Name()});
}

// With AActive false the fields are unhooked and the links freed, and ARelatLinkClass is not used.
// With AActive true the binding must be active, and the steps build on each other: hook, reorder,
// then link.
void TDataSetSkemaHelperImplKW::MetaConnectFields(bool AActive, const TRelatLinkClassKW& ARelatLinkClass)
{
    const db::FieldList& fields = FDataSet.Fields();
    if (!AActive) {
        for (int i = 0; i < fields.Count(); ++i)
            if (TFieldSkemaHelperImplKW* h = HelperOf(fields[i]); h && h->AttributeLink())
                h->HookToSkema(nullptr, nullptr);
        BuildRelatLinks(false, nullptr);
        return;
    }
    TEntityKW* entity = CheckMetaLinkActive().MetaEntity();
    // Persistent fields must all be of a meta-aware class. Default fields are not checked here,
    // because a type may have no such class; the loop below passes over those.
    if (!FDataSet.DefaultFields())
        CheckFieldClasses();
    for (int i = 0; i < fields.Count(); ++i) {
        db::Field& field = fields[i];
        TFieldSkemaHelperImplKW* h = HelperOf(field);
        if (!h)
            continue; // a default field of a type without meta-aware class
        // Has to come before the field is connected: both the resolve flag set there and the
        // choice of links in BuildRelatLinks depend on the extended type.
        h->SetExtendedFieldType(ExtendedFieldType());
        // A field unknown to the entity stays unhooked and usable. The warning is left out for
        // calculated fields, which are not expected in the model.
        if (TAttributeLinkKW* link = entity->GetAttributeLinkByName(field.FieldName()))
            ConnectFieldToAttributeLink(*link, field);
        else if (HasOption(Opt::ogMetaNotConnectWarn) && !field.IsCalculated())
            S_EBoxRes(QStringLiteral("MetaConnectAttributeLinksForQueryAndTable\r\nField: %S not in Meta-Modell!\r\n"
                                     "Check Fieldspecifications."),
                      {field.FieldName()});
    }
    // Reordering needs the hooked attribute links for its sort keys. Persistent fields keep the
    // order they were given.
    if (FDataSet.DefaultFields() && entity->SyncFieldOrder() && CanSyncFieldOrder())
        ReorderFieldsByAttributes();
    BuildRelatLinks(true, ARelatLinkClass);
}

// Called only when the field's type differs from the domain's own, so it lists just the tolerated
// deviations; an equal type never gets here from ConnectFieldToAttributeLink.
bool TDataSetSkemaHelperImplKW::FieldTypeAccepted(TFieldType AFieldType, const TDomainKW& ADomain, bool AEntityIsView,
                                                  TDataSetTypeKW ADataSetType, bool AAcceptBCDForFloatDomains)
{
    const ST sub = ADomain.DomSubType();
    // The fixed-length string types stand for a string field of fixed length.
    const auto stringCases = [&](bool AFixedLength) {
        // A Char domain takes a fixed-length string field, or a string field of either kind when
        // the entity is a view. Long text is accepted as a string in an in-memory dataset only,
        // which defines its memo columns that way.
        return (sub == ST::DomainKW_SubType_Char && (AFixedLength || AEntityIsView))
               || ((sub == ST::DomainKW_SubType_LongVarchar || sub == ST::DomainKW_SubType_OraCLOB)
                   && ADataSetType == TDataSetTypeKW::DataSetTypeKW_InMemDataSet);
    };
    switch (AFieldType) {
    case FT::ftString:
    case FT::ftFixedChar:
        return stringCases(AFieldType == FT::ftFixedChar);
    case FT::ftWideString:
    case FT::ftFixedWideChar:
        // Wide string fields accept a Varchar domain in addition to the cases of the narrow ones.
        return sub == ST::DomainKW_SubType_Varchar || stringCases(AFieldType == FT::ftFixedWideChar);
    case FT::ftInteger:
        return sub == ST::DomainKW_SubType_Integer16;
    case FT::ftFloat:
        return ADomain.DomType() == TDomainKW_Type::DomainKW_Type_Integer;
    case FT::ftBCD:
        return AAcceptBCDForFloatDomains
               && (sub == ST::DomainKW_SubType_Float || sub == ST::DomainKW_SubType_Numeric);
    case FT::ftDateTime:
        return sub == ST::DomainKW_SubType_Time || sub == ST::DomainKW_SubType_Date;
    case FT::ftAutoInc:
        return sub == ST::DomainKW_SubType_Integer32;
    case FT::ftBlob:
        return sub == ST::DomainKW_SubType_LongBinary || sub == ST::DomainKW_SubType_OraBLOB;
    case FT::ftMemo:
    case FT::ftWideMemo:
        // A Varchar domain may show as a memo only above 255 characters: length 300 is accepted,
        // length 255 is refused. The two long text subtypes pass at any length.
        return (sub == ST::DomainKW_SubType_Varchar && ADomain.Len() > 255) || sub == ST::DomainKW_SubType_OraCLOB
               || sub == ST::DomainKW_SubType_LongVarchar;
    case FT::ftLargeint:
        return sub == ST::DomainKW_SubType_Integer32 && AEntityIsView;
    default:
        return false;
    }
}

// Expects a field with a helper, which MetaConnectFields ensures. The type check comes first, so a
// refused field has not been hooked or changed.
void TDataSetSkemaHelperImplKW::ConnectFieldToAttributeLink(TAttributeLinkKW& ALink, db::Field& AField)
{
    const TDomainKW* dom = ALink.Domain();
    const bool view = ALink.Entity() && ALink.Entity()->ObjType() == TEntityKW_ObjType::EntityKW_View;
    if (dom && !HasOption(Opt::ogNotCheckFieldTypeModelMapping) && AField.DataType() != dom->FieldType()
        && !FieldTypeAccepted(AField.DataType(), *dom, view, DataSetType(), AcceptBCDForFloatDomains()))
        SchemabankErrorFmt(
            QStringLiteral("The dataset %S contains a field %S with a field-datatype different to the metamodel."),
            {FDataSet.Name(), AField.FieldName()});
    TFieldSkemaHelperImplKW* h = HelperOf(AField);
    h->HookToSkema(&ALink, MetaSource());
    // The resolve value is shown for a foreign key that has a resolve attribute; an attribute with
    // a resolve link of its own shows it only in domain input. Without ogResolveActive neither
    // does.
    h->SetShowResolve(HasOption(Opt::ogResolveActive)
                      && (ALink.HasFKeyResolveAttributeLink()
                          || (ALink.ResolveAttributeLink()
                              && h->ExtendedFieldType() == TExtendedFieldTypeKW::extFType_DomainInput)));
    h->SetShowSQLCompOperator(!HasOption(Opt::ogQBENotShowCompOperator));
    AField.SetDisplayLabel(ALink.LblShort());
    if (dom) {
        // Standard alignment and a width of 0 mean the domain has no wish, so the field keeps what
        // it has.
        if (dom->Alignment() != TDomainKW_Alignment::DomainKW_Align_Std)
            AField.SetAlignment(dom->NativeAlignment() | Qt::AlignVCenter);
        if (dom->DisplayWidth() != 0)
            AField.SetDisplayWidth(dom->DisplayWidth());
        SetFieldEditProperties(*dom, AField);
        SetFieldDisplayFormat(*dom, AField);
    }
    // Both flags are set outright. With the option off, or a link that does not ask for it, the
    // flag becomes false even if the field had it set before the open.
    AField.SetReadOnly(HasOption(Opt::ogReadonlyFields) && !ALink.Edit());
    AField.SetRequired(HasOption(Opt::ogRequiredFields) && ALink.Required());
    switch (FMetaEntityView) {
    case TMetaEntityViewKW::MetaEntityViewAll: AField.SetVisible(true); break;
    case TMetaEntityViewKW::MetaEntityViewNorm: AField.SetVisible(ALink.ShowBrow()); break;
    case TMetaEntityViewKW::MetaEntityViewAssi: AField.SetVisible(ALink.ShowAssi()); break;
    case TMetaEntityViewKW::MetaEntityViewResolve: AField.SetVisible(ALink.ShowResolve()); break;
    // This view leaves the visibility as the field has it, where the others overwrite it.
    case TMetaEntityViewKW::MetaEntityViewBrowse: break;
    }
}

void TDataSetSkemaHelperImplKW::SetFieldEditProperties(const TDomainKW& ADomain, db::Field& AField)
{
    if (!HasOption(Opt::ogEditFormat))
        return;
    // Text and date or time domains get at most an edit mask and are done here; formats and limits
    // below are for number domains. A domain with a special picture gets no mask, even when its
    // picture is not empty.
    if (ADomain.IsStringType() || ADomain.IsDateTimeType()) {
        if (!ADomain.Picture().isEmpty() && ADomain.SpecialPict() == TDomainKW_SpecialPict::DomainKW_SpecialPictNone)
            AField.SetEditMask(ADomain.Picture());
        return;
    }
    if (!ADomain.IsNumType())
        return;
    AField.SetEditFormat(ADomain.EditFormat());
    if (!TakesRange(AField.DataType()))
        return;
    // A limit the field's type cannot hold is an error unless the type check is off; both are tried.
    std::exception_ptr failure;
    // Only the first exception is kept, and it is rethrown after both calls. So when the minimum
    // does not fit, the maximum has still been set before the open fails.
    const auto apply = [&](void (db::Field::*ASet)(const QVariant&), const QVariant& ALimit) {
        try {
            (AField.*ASet)(AField.Convert(ALimit));
        } catch (...) {
            if (!failure && !HasOption(Opt::ogNotCheckFieldTypeModelMapping))
                failure = std::current_exception();
        }
    };
    apply(&db::Field::SetMinValue, ADomain.LowestValuePossible(true));
    apply(&db::Field::SetMaxValue, ADomain.HighestValuePossible(true));
    if (failure)
        std::rethrow_exception(failure);
}

void TDataSetSkemaHelperImplKW::SetFieldDisplayFormat(const TDomainKW& ADomain, db::Field& AField)
{
    if (HasOption(Opt::ogDisplayFormat) && (ADomain.IsDateTimeType() || ADomain.IsNumType())
        && !ADomain.DisplayFormat().isEmpty())
        AField.SetDisplayFormat(ADomain.DisplayFormat());
}

// Sorts the live field list by the index of each attribute link, moving one field at a time. A
// field without a link gets the key n + 1, which places it behind links of a lower index.
void TDataSetSkemaHelperImplKW::ReorderFieldsByAttributes()
{
    const db::FieldList& fields = FDataSet.Fields();
    const int n = fields.Count();
    const auto key = [&](int AIndex) {
        const TAttributeLinkKW* link = TFieldSkemaHelperKW::AttributeLink(fields[AIndex]);
        return link ? link->Idx() : n + 1;
    };
    // Each move changes the positions, so the scan starts again from the front after it, and it
    // ends once a pass finds no field with a lower key to its right.
    for (bool moved = true; moved && n >= 2;) {
        moved = false;
        for (int i = 0; i + 1 < n && !moved; ++i) {
            const int left = key(i);
            if (key(i + 1) >= left)
                continue;
            // Passes over the whole run of lower keys in one move. With keys 3, 1, 2 the first
            // field goes from 0 to 2, which gives 1, 2, 3. Equal keys stop the run, so fields of
            // equal key are not swapped for their own sake.
            int to = i + 1;
            while (to + 1 < n && key(to + 1) < left)
                ++to;
            fields[i].SetIndex(to);
            moved = true;
        }
    }
}

void TDataSetSkemaHelperImplKW::BuildRelatLinks(bool AActive, const TRelatLinkClassKW& ARelatLinkClass)
{
    // The old links go first, in both directions. The new list is stored only when complete, so
    // until then RelatLinkCount() answers 0, and a failure while building leaves the dataset
    // without links.
    FLxtRelatLinks.reset();
    if (!AActive || !ARelatLinkClass)
        return;
    auto links = std::make_unique<TRelatLinkListKW>();
    const db::FieldList& fields = FDataSet.Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        db::Field& field = fields[i];
        const TFieldSkemaHelperImplKW* h = HelperOf(field);
        const TAttributeLinkKW* attr = h ? h->AttributeLink() : nullptr;
        // A field that a link built before took as a member starts no link of its own.
        if (!attr || h->RelatLinkMember())
            continue;
        const TExtendedFieldTypeKW ext = h->ExtendedFieldType();
        // Three kinds of field start a link: a primary key in domain input, any foreign key, and a
        // primary key in query by example when ogQBEPKAssistActive is on.
        const bool keyInput = attr->PKey() && ext == TExtendedFieldTypeKW::extFType_DomainInput;
        const bool qbeKey =
            attr->PKey() && ext == TExtendedFieldTypeKW::extFType_QBE && HasOption(Opt::ogQBEPKAssistActive);
        if (!keyInput && !attr->FKey() && !qbeKey)
            continue;
        std::unique_ptr<TRelatLinkKW> link = ARelatLinkClass(FDataSet);
        if (!link)
            continue;
        // A primary key in domain input uses the domain-input build even if it is a foreign key as
        // well. In query by example a column that is both is built as a foreign key. A link that
        // reports no success is freed at the end of this round.
        const bool built = !keyInput && attr->FKey() ? link->BuildRelatLinkByField(field)
                                                     : link->BuildRelatLinkByFieldForDomainInput(field);
        if (built)
            links->Add(std::move(link));
    }
    // Marks the members whose attribute also belongs to another link, as when two composite
    // foreign keys share a column. This needs a second pass because a later link may share a
    // column with an earlier one; as each link takes its turn as the outer one, both sides get
    // marked.
    for (const TRelatLinkKW* link : *links)
        for (int m = 0; m < link->RelatLinkMembersCount(); ++m) {
            TRelatLinkMemberKW* member = link->GetRelatLinkMembers(m);
            for (const TRelatLinkKW* other : *links)
                for (int o = 0; other != link && o < other->RelatLinkMembersCount(); ++o)
                    if (other->GetRelatLinkMembers(o)->CurrentAttrLink() == member->CurrentAttrLink())
                        member->SetUsedInOtherRelatLinks();
        }
    FLxtRelatLinks = std::move(links);
}

// --- Field values

bool TDataSetSkemaHelperImplKW::ValidatesWrites(const db::Field& AField) const
{
    const TFieldSkemaHelperImplKW* h = HelperOf(AField);
    return h && !h->InExtendedModeReadWrite() && !AField.IsCalculated() && AField.DataType() != FT::ftADT;
}

const QVariant* TDataSetSkemaHelperImplKW::PendingValue(const db::Field& AField) const
{
    // Only the innermost write is visible. While field B is validated inside field A, a read of A
    // gives its stored value again. Blob fields never answer a pending value here.
    if (!FValidateFieldStruct || FValidateFieldStruct->FValidateField != &AField || IsBlobFieldType(AField.DataType()))
        return nullptr;
    const TFieldSkemaHelperImplKW* h = HelperOf(AField);
    return h && h->InExtendedModeReadWrite() ? nullptr : &FValidateFieldStruct->FValidateBuffer;
}

// Runs the handlers on a pending copy and calls AWriter once with the outcome. If a handler
// throws, AWriter is not called and the stored value stays as it was.
void TDataSetSkemaHelperImplKW::SetFieldDataValidated(db::Field& AField, const QVariant& AValue,
                                                      const TFieldWriterKW& AWriter)
{
    if (!ValidatesWrites(AField)) {
        AWriter(AValue);
        return;
    }
    if (FValidateFieldStruct && FValidateFieldStruct->FValidateField == &AField) {
        // Only the buffer changes: no second validation starts, so a handler that corrects its own
        // field cannot call itself without end. The outer call stores the last value set.
        FValidateFieldStruct->FValidateBuffer = AField.Convert(AValue); // a handler sets the field again
        return;
    }
    TDataSetSkemaHelperImplValidateFieldStructKW pending{&AField, AField.Convert(AValue)};
    {
        struct Restore
        {
            TDataSetSkemaHelperImplValidateFieldStructKW*& Slot;
            TDataSetSkemaHelperImplValidateFieldStructKW* Outer;
            // Puts the outer write back, or null, even when a handler throws. Otherwise the slot
            // would point to a struct that has left the stack.
            ~Restore() { Slot = Outer; }
        } restore{FValidateFieldStruct, std::exchange(FValidateFieldStruct, &pending)};
        ValidateFieldValue(AField, pending.FValidateBuffer);
    }
    // Stored after the validation ended, so that a change handler that sets the field again is not lost.
    AWriter(pending.FValidateBuffer);
}

// APending is the buffer that the handlers read and change by way of the field, so what they set
// shows up here without being passed back.
void TDataSetSkemaHelperImplKW::ValidateFieldValue(db::Field& AField, QVariant& APending)
{
    const auto clearEmptyText = [&] {
        if (IsStringField(AField.DataType()) && !db::IsNullValue(APending) && APending.toString().isEmpty())
            APending = QVariant();
    };
    // Cleared before the handlers, so that they see null instead of an empty text, and again at
    // the end, because a handler may have set the empty text itself. Blanks are not empty and
    // stay.
    clearEmptyText();
    TFieldSkemaHelperImplKW* h = HelperOf(AField);
    // Formatting goes first, so the validation judges the value in the form that will be stored.
    if (HasOption(Opt::ogFormat))
        h->SkemaFormatField();
    if (HasOption(Opt::ogValidate))
        h->SkemaValidateField();
    clearEmptyText();
}

// --- Records

void TDataSetSkemaHelperImplKW::FillNewRecordDefaults()
{
    if (HasOption(Opt::ogDefaultFieldValues)) {
        const db::FieldList& fields = FDataSet.Fields();
        for (int i = 0; i < fields.Count(); ++i) {
            TFieldSkemaHelperImplKW* h = HelperOf(fields[i]);
            // Query-by-example fields get no defaults, since a default would act as a search
            // condition nobody entered.
            if (h && h->AttributeLink() && h->ExtendedFieldType() != TExtendedFieldTypeKW::extFType_QBE)
                h->SkemaFillFieldDefault();
        }
    }
    // Depends on ogSchemabankDSEvents alone, so it fires even when the field defaults are switched
    // off.
    FireDataSetEvent(&TSchemabankKW::DSOnNewRecord);
}

db::Field* TDataSetSkemaHelperImplKW::CheckRelatFields(bool ARaise)
{
    const db::FieldList& fields = FDataSet.Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        db::Field& field = fields[i];
        // A null field is skipped, so an empty foreign key passes. For the others
        // SyncResolveDataSet both moves the lookup and tells whether the value was found.
        auto* member = field.IsNull() ? nullptr : dynamic_cast<TRelatLinkMemberKW*>(TFieldSkemaHelperKW::RelatLinkMember(field));
        if (!member || member->SyncResolveDataSet())
            continue;
        if (ARaise)
            SchemabankErrorFmt(QStringLiteral("Cannot Post the Record.\r\nInvalid Value for Relationship with Field(s): %S."),
                               {member->RelatLink()->GetRelatLinkMemberAsString()});
        return &field;
    }
    return nullptr;
}

// Unlocks or locks the fields that may be entered only in a new record. Without ogReadonlyFields
// nothing is done, because then the open has left those fields writable as well.
void TDataSetSkemaHelperImplKW::SetEditInsOnlyFieldsEditable(bool AEditable)
{
    const TEntityKW* entity = MetaEntity();
    if (!entity || !entity->HasEditInsOnlyFlds() || !HasOption(Opt::ogReadonlyFields))
        return;
    for (const TAttributeLinkKW* link : entity->AttributeLinksEnum())
        if (link->EditInsOnly())
            if (db::Field* field = FDataSet.FindField(link->Name()))
                field->SetReadOnly(!AEditable);
}

QString TDataSetSkemaHelperImplKW::EntityCaption(const db::DataSet& ADataSet) const
{
    // The cast serves only the signature of the lookup. The caption has the form "Label [NAME]",
    // or is the dataset's name when it has no entity.
    const TEntityKW* entity = TDataSetSkemaHelperKW::MetaEntity(const_cast<db::DataSet&>(ADataSet));
    return entity ? entity->Lbl() + QStringLiteral(" [") + entity->Name() + u']' : ADataSet.Name();
}

// Under ogSmartChildInsert a new record needs an open master standing on a saved record. The base
// MasterDataSet() answers null, so a family that does not override it has its inserts refused
// while the option is on.
void TDataSetSkemaHelperImplKW::CheckParentForInsert()
{
    if (!HasOption(Opt::ogSmartChildInsert))
        return;
    db::DataSet* master = MasterDataSet();
    if (!master || !master->Active())
        SchemabankErrorFmt(QStringLiteral("No valid parent relationship found for %S."), {EntityCaption(FDataSet)});
    if (master->State() == db::DataSetState::Insert) {
        if (!HasOption(Opt::ogAutoPostParent))
            SchemabankErrorFmt(QStringLiteral("Before you can insert you must first save the current record in %S."),
                               {EntityCaption(*master)});
        // A failing post of the master raises from here and so stops the insert of the detail.
        master->Post();
    }
    // Bof and Eof together mean an empty dataset, so there is no parent record. It is tested after
    // the post, which may just have added the first one.
    if (master->Bof() && master->Eof())
        SchemabankErrorFmt(QStringLiteral("Before you can insert you must first add a new record in %S."),
                           {EntityCaption(*master)});
}

void TDataSetSkemaHelperImplKW::FireDataSetEvent(TSchemabankDataSetEventKW TSchemabankKW::*AEvent)
{
    if (!HasOption(Opt::ogSchemabankDSEvents))
        return;
    if (TSchemabankKW* bank = Schemabank(); bank && bank->*AEvent)
        (bank->*AEvent)(MetaEntity(), &FDataSet, FOwner);
}

bool TDataSetSkemaHelperImplKW::SkipsEvent(db::DataSetEvent) const { return HasOption(Opt::ogNotMetaAware); }

// The application's handler runs before the schema bank's defaults here; the query's override
// turns this order round.
void TDataSetSkemaHelperImplKW::DoNewRecord(const std::function<void()>& APlatformEvent)
{
    APlatformEvent();
    FillNewRecordDefaults();
}

// Events that leave the switch by break call the application's handler at the end, after the meta
// work; those that return have placed the call themselves.
void TDataSetSkemaHelperImplKW::DoDataSetEvent(db::DataSetEvent AEvent, const std::function<void()>& APlatformEvent)
{
    using E = db::DataSetEvent;
    using S = TSchemabankKW;
    if (SkipsEvent(AEvent)) {
        APlatformEvent();
        return;
    }
    switch (AEvent) {
    case E::OnNewRecord:
        DoNewRecord(APlatformEvent);
        return;
    case E::BeforeInsert:
        FireDataSetEvent(&S::DSBeforeInsert);
        // The parent check comes before the unlocking, so a refused insert has no fields to lock
        // again.
        CheckParentForInsert();
        SetEditInsOnlyFieldsEditable(true);
        try {
            APlatformEvent();
        } catch (...) {
            // The insert does not take place when the application's handler throws, so neither a
            // post nor a cancel would follow to lock these fields.
            SetEditInsOnlyFieldsEditable(false);
            throw;
        }
        return;
    case E::BeforeCancel:
        FireDataSetEvent(&S::DSBeforeCancel);
        APlatformEvent();
        // Locked only after the application's handler: if that throws to stop the cancel, the new
        // record stays editable.
        SetEditInsOnlyFieldsEditable(false);
        return;
    case E::AfterInsert: FireDataSetEvent(&S::DSAfterInsert); break;
    case E::BeforeEdit: FireDataSetEvent(&S::DSBeforeEdit); break;
    case E::AfterEdit: FireDataSetEvent(&S::DSAfterEdit); break;
    case E::AfterCancel: FireDataSetEvent(&S::DSAfterCancel); break;
    case E::BeforeDelete: FireDataSetEvent(&S::DSBeforeDelete); break;
    case E::BeforePost:
        FireDataSetEvent(&S::DSBeforePost);
        // Checks the values as DSBeforePost left them, so the schema bank may still fill in or
        // correct a foreign key first.
        if (HasOption(Opt::ogCheckRelatFields))
            CheckRelatFields(true);
        break;
    case E::AfterPost:
        // The entity is stamped before DSAfterPost, so a handler that reads the time of the last
        // change sees this post counted.
        StampDataChange();
        SetEditInsOnlyFieldsEditable(false);
        FireDataSetEvent(&S::DSAfterPost);
        break;
    case E::AfterDelete:
        StampDataChange();
        FireDataSetEvent(&S::DSAfterDelete);
        break;
    default:
        break;
    }
    APlatformEvent();
}

// --- The query's helper

TQueryBaseSkemaHelperImplKW::TQueryBaseSkemaHelperImplKW(TQueryBaseKW& AQuery)
    : TDataSetSkemaHelperImplKW(AQuery), FQuery(AQuery)
{
}

void TQueryBaseSkemaHelperImplKW::MetaChanged(bool AActive)
{
    TDataSetSkemaHelperImplKW::MetaChanged(AActive);
    // Only the false call drops the flag. OpenCursor calls with true, so SQL prepared earlier for
    // the same binding is used again.
    if (!AActive)
        FQuery.SetSQLPrepared(false);
}

db::DataSet* TQueryBaseSkemaHelperImplKW::MasterDataSet() const
{
    return FQuery.MasterSource() ? FQuery.MasterSource()->GetDataSet() : nullptr;
}

void TQueryBaseSkemaHelperImplKW::OpenCursor()
{
    // A connection name set on the query wins. The name is filled in before PrepareSQL, and the
    // parameters come last because they belong to the prepared statement.
    if (MetaActive() && FQuery.ConnectionName().isEmpty())
        FQuery.SetConnectionName(Schemabank()->ConnectionName());
    MetaChanged(true);
    if (!FQuery.SQLPrepared())
        FQuery.PrepareSQL();
    FQuery.FillParams();
}

void TQueryBaseSkemaHelperImplKW::InternalOpen(const std::function<TRelatLinkClassKW()>& ARelatLinkClass)
{
    // Hooks the fields whatever ogNotMetaAware says, so opening a query needs an active binding
    // with an entity.
    MetaConnectFields(true, ARelatLinkClass());
    // Must follow the hooking, which sets the visibility from the entity view and would show these
    // fields again.
    if (HasOption(Opt::ogMasterFieldSuppress))
        for (const QString& name : SplitFieldNames(FQuery.MasterSyncFields()))
            FQuery.FieldByName(name).SetVisible(false);
}

// Schema bank defaults first, then the master's values over them, and the application's handler
// last, so that it sees the filled record and has the final word.
void TQueryBaseSkemaHelperImplKW::DoNewRecord(const std::function<void()>& APlatformEvent)
{
    FillNewRecordDefaults();
    CopyMasterSyncFields();
    APlatformEvent();
}

void TQueryBaseSkemaHelperImplKW::CopyMasterSyncFields()
{
    db::DataSet* master = MasterDataSet();
    if (!master || !master->Active())
        return;
    const QStringList own = SplitFieldNames(FQuery.MasterSyncFields());
    const QStringList theirs = SplitFieldNames(FQuery.MasterFields());
    for (qsizetype i = 0; i < own.size(); ++i) {
        // The names pair up by position: "A;B" with "X;Y" copies X to A and Y to B. With "X"
        // alone, A is still copied before index 1 is reported as out of range. Surplus master
        // names are ignored.
        if (i >= theirs.size())
            ListIndexErrorKW(int(i), int(theirs.size()));
        FQuery.FieldByName(own[i]).SetValue(master->FieldByName(theirs[i]).Value());
    }
}

void TQueryBaseSkemaHelperImplKW::StampDataChange()
{
    if (HasOption(Opt::ogSchemabankDSEvents) && MetaEntity())
        MetaEntity()->SetLastDBDataChangeToNow();
}

// Under ogNotMetaAware a query leaves out only the meta work after a post or delete; its other
// events run in full, unlike those of the base, which skips them all.
bool TQueryBaseSkemaHelperImplKW::SkipsEvent(db::DataSetEvent AEvent) const
{
    return HasOption(Opt::ogNotMetaAware)
           && (AEvent == db::DataSetEvent::AfterPost || AEvent == db::DataSetEvent::AfterDelete);
}

// --- The in-memory dataset's helper

TMetaInMemDataSetBaseHelperImplKW::TMetaInMemDataSetBaseHelperImplKW(TMetaInMemDataSetBaseKW& ADataSet)
    : TDataSetSkemaHelperImplKW(ADataSet), FInMem(ADataSet)
{
}

// Asks the dataset on each call, so a subclass chooses normal, query-by-example or domain-input
// fields by overriding FieldsExtendedType().
TExtendedFieldTypeKW TMetaInMemDataSetBaseHelperImplKW::ExtendedFieldType() const
{
    return FInMem.FieldsExtendedType();
}

// The dataset decides here, so its DefaultOptionsKW() must not ask this helper back, or the two
// would call each other without end.
TOptDataSetKWSet TMetaInMemDataSetBaseHelperImplKW::DefaultOptions() const { return FInMem.DefaultOptionsKW(); }
