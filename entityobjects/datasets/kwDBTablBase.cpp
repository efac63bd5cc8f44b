/*
 * Ties three kinds of dataset (query, object list, in-memory) to the schema's metadata.
 * TMetaDataSetImplKW sits between a concrete dataset and its base: property calls go to the schema
 * helper that the concrete class's constructor installs, and the hooks for opening, closing,
 * events and field values combine the base's work with the helper's. InitFieldDefs runs the helper
 * before the base, OpenRows the base before the helper. On top of this the query follows a master
 * dataset and reopens when the master's values change, while the in-memory dataset derives its
 * field definitions from the entity's attribute links.
 */
#include "datasets/kwDBTablBase.h"

#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBankFields.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

namespace {

// Body of the class-level methods whose answer only a descendant can give. Being noreturn, it lets
// those methods end without returning a value.
[[noreturn]] void NeverUsed(const char* AMethod)
{
    SchemabankError(QStringLiteral("Internal Error: ") + QLatin1String(AMethod) +
                    QStringLiteral(": this code segment should never be used."));
}

// A field without a schema helper counts as not extended and so takes the normal value path.
bool InExtendedMode(const db::Field& AField)
{
    const TFieldSkemaHelperImplKW* h = TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&AField);
    return h && h->InExtendedModeReadWrite();
}

} // namespace

// Without a QGuiApplication (a console process, or no application object at all) the cast yields
// null and no cursor is touched. FShown keeps the destructor's restore paired with this set, since
// Qt stacks override cursors.
TSQLWaitCursorKW::TSQLWaitCursorKW() : FShown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
{
    if (FShown)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TSQLWaitCursorKW::~TSQLWaitCursorKW()
{
    if (FShown)
        QGuiApplication::restoreOverrideCursor();
}

// --- TMetaDataSetImplKW

template <class TBase>
TMetaDataSetImplKW<TBase>::~TMetaDataSetImplKW()
{
    // Closed here because virtual calls still reach this template's CloseRows; from a base
    // destructor they no longer would, and the helper would not disconnect the fields.
    this->Close();
}

template <class TBase> TMetaKW* TMetaDataSetImplKW<TBase>::Meta() const { return SkemaHelperImpl().Meta(); }

template <class TBase> TSchemabankKW* TMetaDataSetImplKW<TBase>::Schemabank() const
{
    return SkemaHelperImpl().Schemabank();
}

template <class TBase> bool TMetaDataSetImplKW<TBase>::MetaActive() const { return SkemaHelperImpl().MetaActive(); }

template <class TBase> void TMetaDataSetImplKW<TBase>::CheckMetaLinkActive() const
{
    SkemaHelperImpl().CheckMetaLinkActive();
}

template <class TBase> void TMetaDataSetImplKW<TBase>::CheckPKIndex() const { SkemaHelperImpl().CheckPKIndex(); }

template <class TBase> TEntityKW* TMetaDataSetImplKW<TBase>::MetaEntity() const
{
    return SkemaHelperImpl().MetaEntity();
}

template <class TBase> void TMetaDataSetImplKW<TBase>::SetMetaEntity(TEntityKW* AValue)
{
    SkemaHelperImpl().SetMetaEntity(AValue);
}

template <class TBase> TMetaSourceKW* TMetaDataSetImplKW<TBase>::MetaSource() const
{
    return SkemaHelperImpl().MetaSource();
}

template <class TBase> void TMetaDataSetImplKW<TBase>::SetMetaSource(TMetaSourceKW* AValue)
{
    SkemaHelperImpl().SetMetaSource(AValue);
}

template <class TBase> QString TMetaDataSetImplKW<TBase>::MetaEntityName() const
{
    return SkemaHelperImpl().MetaEntityName();
}

template <class TBase> void TMetaDataSetImplKW<TBase>::SetMetaEntityName(const QString& AValue)
{
    SkemaHelperImpl().SetMetaEntityName(AValue);
}

template <class TBase> TMetaEntityViewKW TMetaDataSetImplKW<TBase>::MetaEntityView() const
{
    return SkemaHelperImpl().MetaEntityView();
}

template <class TBase> void TMetaDataSetImplKW<TBase>::SetMetaEntityView(TMetaEntityViewKW AValue)
{
    SkemaHelperImpl().SetMetaEntityView(AValue);
}

template <class TBase> TOptDataSetKWSet TMetaDataSetImplKW<TBase>::OptionsKW() const
{
    return SkemaHelperImpl().OptionsKW();
}

template <class TBase> void TMetaDataSetImplKW<TBase>::SetOptionsKW(TOptDataSetKWSet AValue)
{
    SkemaHelperImpl().SetOptionsKW(AValue);
}

template <class TBase> TOptDataSetKWSet TMetaDataSetImplKW<TBase>::DefaultOptionsKW() const
{
    return SkemaHelperImpl().DefaultOptions();
}

template <class TBase> TRelatLinkKW* TMetaDataSetImplKW<TBase>::RelatLinks(int AIndex) const
{
    return SkemaHelperImpl().RelatLinks(AIndex);
}

template <class TBase> int TMetaDataSetImplKW<TBase>::RelatLinkCount() const
{
    return SkemaHelperImpl().RelatLinkCount();
}

template <class TBase> TExtendedFieldTypeKW TMetaDataSetImplKW<TBase>::ExtendedFieldType() const
{
    return SkemaHelperImpl().ExtendedFieldType();
}

template <class TBase> TDataSetTypeKW TMetaDataSetImplKW<TBase>::DataSetType() const
{
    return SkemaHelperImpl().DataSetType();
}

template <class TBase> QVariant TMetaDataSetImplKW<TBase>::GetFieldValue(const db::Field& AField)
{
    // The base's read is handed over as a callback, so the helper controls whether and when it
    // runs.
    return SkemaHelperImpl().GetFieldDataValidated(AField, [&] { return TBase::GetFieldValue(AField); });
}

template <class TBase> void TMetaDataSetImplKW<TBase>::SetFieldValue(db::Field& AField, const QVariant& AValue)
{
    // What reaches the base is AValid, the value the helper passes to the callback, not the AValue
    // that came in.
    SkemaHelperImpl().SetFieldDataValidated(AField, AValue,
                                            [&](const QVariant& AValid) { TBase::SetFieldValue(AField, AValid); });
}

template <class TBase>
template <class B>
    requires std::derived_from<B, TObjDataSetBaseKW>
void TMetaDataSetImplKW<TBase>::ReRead()
{
    // Finds the active row's object again without closing the dataset. An active row that is no
    // longer valid is left first, for the next row or, at the end, for the one before; if there is
    // still no row object, the first row is taken.
    db::DisableControlsGuard controls(*this);
    if (!this->IsActiveRowValid()) {
        this->Next();
        if (this->Eof())
            this->Prior();
    }
    if (const TRowObjKW* row = this->ActiveRowObj())
        this->LocateRowObj(row);
    else
        this->First();
}

template <class TBase>
std::unique_ptr<db::Field> TMetaDataSetImplKW<TBase>::CreateField(const db::FieldDef& ADef)
{
    // A null result means there is no schema field for this definition; the base then creates its
    // usual one.
    if (auto field = S_CreateSkemaField(ADef))
        return field;
    return TBase::CreateField(ADef);
}

template <class TBase> void TMetaDataSetImplKW<TBase>::InitFieldDefs()
{
    // The helper comes first so that an error in its metadata checks stops the opening before the
    // base has built definitions.
    SkemaHelperImpl().OpenCursor();
    TBase::InitFieldDefs();
}

template <class TBase> void TMetaDataSetImplKW<TBase>::OpenRows()
{
    TBase::OpenRows();
    // RelatLinkClass is passed as a callable and not as a value: the class-level versions raise
    // when called, so it must be asked only when the helper needs it.
    SkemaHelperImpl().InternalOpen([this] { return RelatLinkClass(); });
}

template <class TBase> void TMetaDataSetImplKW<TBase>::CloseRows()
{
    // Mirror image of OpenRows: the fields let go of the metadata while the base still has its
    // rows.
    SkemaHelperImpl().MetaConnectFields(false, nullptr);
    TBase::CloseRows();
}

template <class TBase> void TMetaDataSetImplKW<TBase>::DoEvent(db::DataSetEvent AEvent)
{
    SkemaHelperImpl().DoDataSetEvent(AEvent, [&] { TBase::DoEvent(AEvent); });
}

// The template bodies live in this .cpp, so every base in use needs an explicit instantiation
// here; a new base without one fails at link time.
template class TMetaDataSetImplKW<TADxQueryKW>;
template class TMetaDataSetImplKW<TObjDataSetBaseKW>;
template class TMetaDataSetImplKW<TInMemDataSetBaseKW>;
// ReRead is a member template: only the object-dataset bases have it.
template void TMetaDataSetImplKW<TObjDataSetBaseKW>::ReRead<TObjDataSetBaseKW>();
template void TMetaDataSetImplKW<TInMemDataSetBaseKW>::ReRead<TInMemDataSetBaseKW>();

// --- TQueryBaseKW

TQueryBaseKW::TQueryBaseKW() { SetSkemaHelperImpl(std::make_unique<TQueryBaseSkemaHelperImplKW>(*this)); }

TQueryBaseKW::~TQueryBaseKW()
{
    // Detached first, so that a change of the master can no longer reach a query that is being
    // destroyed.
    FMasterLink.SetDataSource(nullptr);
    Close();
}

// Gives one entry per name in FMasterFields, in their order. An unknown field, or a master that is
// missing, closed or empty, gives an invalid QVariant instead of a shorter list, so two results
// can be compared position by position. "A;;B" yields two entries, as empty parts are skipped.
QVariantList TQueryBaseKW::MasterValues() const
{
    QVariantList values;
    const db::DataSet* master = MasterSource() ? MasterSource()->GetDataSet() : nullptr;
    for (const QString& name : FMasterFields.split(u';', Qt::SkipEmptyParts)) {
        const db::Field* field = master && master->Active() ? master->FindField(S_Trim(name)) : nullptr;
        values << (field && !master->IsEmpty() ? field->Value() : QVariant());
    }
    return values;
}

void TQueryBaseKW::MasterChanged()
{
    // A master that closes or goes leaves the detail's rows alone.
    if (!Active() || !FMasterLink.Active() || S_Trim(FMasterFields).isEmpty())
        return;
    // FMasterValues holds what the open result was read for. If the master moves between two
    // records that both carry 7 in the master field, nothing is read; a move to one with 8 reopens
    // the detail.
    if (MasterValues() == FMasterValues)
        return;
    // Must precede Close: an exception raised here leaves the detail open on its old rows.
    CheckBrowseMode();
    Close();
    Open();
}

void TQueryBaseKW::SetMasterFields(const QString& AValue) { SetMasterText(FMasterFields, AValue); }

void TQueryBaseKW::SetMasterSyncFields(const QString& AValue) { SetMasterText(FMasterSyncFields, AValue); }

// Setting the same text again is accepted even on an open query. A changed one has to pass
// CheckInactive and then clears FSQLPrepared, so that the next SetSQLPrepared(true) runs
// PrepareSQL with the new fields.
void TQueryBaseKW::SetMasterText(QString& AText, const QString& AValue)
{
    if (AValue == AText)
        return;
    CheckInactive();
    AText = AValue;
    FSQLPrepared = false;
}

// False only drops the mark. True runs PrepareSQL unless the mark is set already; the mark itself
// is not set here.
void TQueryBaseKW::SetSQLPrepared(bool AValue)
{
    if (!AValue)
        FSQLPrepared = false;
    else if (!FSQLPrepared)
        PrepareSQL();
}

void TQueryBaseKW::InitFieldDefs()
{
    TSQLWaitCursorKW cursor;
    // Remembered on every opening, as MasterChanged compares the master's later values with these.
    FMasterValues = MasterValues();
    TMetaDataSetImplKW::InitFieldDefs();
}

// Closes and reopens the query and goes back to the record by its primary key, since its position
// may differ in the new result. A pending edit is cancelled, not posted. An AEditMode other than
// the two tested leaves RequestLive as it was.
void TQueryBaseKW::ReRead(TDataSetReReadEditModeKW AEditMode)
{
    // Any current record is kept, the last one too (there Eof is already set).
    QVariant indexes;
    QVariant values;
    const bool keep = !IsEmpty();
    // The key has to be read before Close, which takes the rows away.
    if (keep)
        TDataSetSkemaHelperKW::PKValues(*this, indexes, values);
    db::DisableControlsGuard controls(*this);
    Cancel();
    Close();
    if (AEditMode == TDataSetReReadEditModeKW::dsReReadEditMode_True)
        SetRequestLive(true);
    else if (AEditMode == TDataSetReReadEditModeKW::dsReReadEditMode_False)
        SetRequestLive(false);
    Open();
    if (keep)
        TDataSetSkemaHelperKW::LocateByPK(*this, indexes, values);
}

// A table name set explicitly wins over the name of the linked entity; with neither, the result is
// empty.
QString TQueryBaseKW::LiveTableName() const
{
    if (!UpdateTableName().isEmpty())
        return UpdateTableName();
    const TEntityKW* entity = MetaEntity();
    return entity ? entity->Name() : QString();
}

// Key fields set on the query win; otherwise the entity's primary key is split, "A;B" giving two
// keys. Without an entity the list stays empty.
QStringList TQueryBaseKW::LiveKeyFields() const
{
    QStringList keys = TADxQueryKW::LiveKeyFields();
    if (keys.isEmpty())
        if (const TEntityKW* entity = MetaEntity())
            keys = entity->GetPKAttributeListAsDelimString(u';').split(u';', Qt::SkipEmptyParts);
    return keys;
}

TRelatLinkClassKW TQueryBaseKW::RelatLinkClass() const { NeverUsed("TQueryBaseKW.RelatLinkClass"); }

// --- TMetaObjDataSetBaseKW

TMetaObjDataSetBaseKW::TMetaObjDataSetBaseKW()
{
    SetSkemaHelperImpl(std::make_unique<TMetaObjDataSetBaseHelperImplKW>(*this));
}

TMetaObjDataSetBaseKW::~TMetaObjDataSetBaseKW() = default;

TRelatLinkClassKW TMetaObjDataSetBaseKW::RelatLinkClass() const { NeverUsed("TMetaObjDataSetBaseKW.RelatLinkClass"); }

// --- TMetaInMemDataSetBaseKW

TMetaInMemDataSetBaseKW::TMetaInMemDataSetBaseKW()
{
    SetSkemaHelperImpl(std::make_unique<TMetaInMemDataSetBaseHelperImplKW>(*this));
}

TMetaInMemDataSetBaseKW::~TMetaInMemDataSetBaseKW() { Close(); }

TOptDataSetKWSet TMetaInMemDataSetBaseKW::DefaultOptionsKW() const
{
    return TMetaObjDataSetBaseHelperImplKW::RecordDefaultOptions();
}

TRelatLinkClassKW TMetaInMemDataSetBaseKW::RelatLinkClass() const
{
    NeverUsed("TMetaInMemDataSetBaseKW.RelatLinkClass");
}

TInMemDataSetType TMetaInMemDataSetBaseKW::InMemDataSetType() const
{
    NeverUsed("TMetaInMemDataSetBaseKW.InMemDataSetType");
}

void TMetaInMemDataSetBaseKW::SetFieldValue(db::Field& AField, const QVariant& AValue)
{
    // The operator byte is stored as it comes: no conversion to the field's type, no validation.
    if (InExtendedMode(AField))
        WriteFieldValue(AField, AValue, false);
    else
        TMetaDataSetImplKW::SetFieldValue(AField, AValue);
}

QVariant TMetaInMemDataSetBaseKW::ReadValue(const db::DataRow& ARow, const db::Field& AField) const
{
    if (!InExtendedMode(AField))
        return TMetaDataSetImplKW::ReadValue(ARow, AField);
    // In extended mode the field yields the byte that WriteValue stores at the same place, always
    // as an array of length one.
    return QByteArray(1, char(Rec(ARow).ReadByte(ObjDataSetFieldList()->GetFieldOffset(AField), 1)));
}

void TMetaInMemDataSetBaseKW::WriteValue(db::DataRow& ARow, const db::Field& AField, const QVariant& AValue)
{
    if (!InExtendedMode(AField)) {
        TMetaDataSetImplKW::WriteValue(ARow, AField, AValue);
        return;
    }
    // Only the first byte is kept: ">=" stores ">". An empty value is stored as 0 and reads back
    // as one zero byte, not as an empty array.
    const QByteArray op = AValue.toByteArray();
    Rec(ARow).WriteByte(ObjDataSetFieldList()->GetFieldOffset(AField), 1, op.isEmpty() ? 0 : quint8(op[0]));
}

void TMetaInMemDataSetBaseKW::InitFieldDefs()
{
    TMetaDataSetImplKW::InitFieldDefs(); // the meta checks, and the definitions of persistent fields
    // Persistent fields take precedence; the metadata is used only for a dataset that has no
    // fields yet.
    if (Fields().Count() > 0)
        return;
    // Cleared before the option is tested, so with ogNotMetaAware the definitions stay empty, and
    // reopening does not add the same names twice.
    FieldDefs().Clear();
    if (SkemaHelperImpl().HasOption(TOptDataSetKW::ogNotMetaAware))
        return;
    for (const TAttributeLinkKW* link : SkemaHelperImpl().CheckMetaLinkActive().MetaEntity()->AttributeLinksEnum())
        AddFieldDefForAttributeLink(*link);
}

// CanBeUsedForInMem is a precondition for most kinds and the only test for InMem. QBE replaces it
// with a test of its own, and Row takes every link: a primary key attribute that fails it is left
// out of a PK dataset but present in a Row one.
void TMetaInMemDataSetBaseKW::AddFieldDefForAttributeLink(const TAttributeLinkKW& ALink)
{
    bool take = ALink.CanBeUsedForInMem();
    switch (InMemDataSetType()) {
    case TInMemDataSetType::InMemDataSetType_QBE: take = ALink.CanBeUsedForQBEInMem(); break;
    case TInMemDataSetType::InMemDataSetType_Assist: take = take && ALink.InAssiDataSet(); break;
    case TInMemDataSetType::InMemDataSetType_InMem: break;
    case TInMemDataSetType::InMemDataSetType_Resolve: take = take && ALink.InResolveDataSet(); break;
    case TInMemDataSetType::InMemDataSetType_Idx: take = take && ALink.UsedInIndex(); break;
    case TInMemDataSetType::InMemDataSetType_PK: take = take && ALink.PKey(); break;
    case TInMemDataSetType::InMemDataSetType_Row: take = true; break;
    }
    if (!take)
        return;
    TFieldType type = TFieldType::ftUnknown;
    int size = 0;
    FieldTypeForAttributeLink(ALink, type, size);
    FieldDefs().Add(ALink.Name(), type, size);
}

void TMetaInMemDataSetBaseKW::FieldTypeForAttributeLink(const TAttributeLinkKW& ALink, TFieldType& AType,
                                                        int& ASize) const
{
    const TDomainKW* dom = ALink.Domain();
    AType = dom ? dom->FieldType() : TFieldType::ftUnknown;
    ASize = dom ? dom->FieldTypeSize() : 0;
    // Long text becomes a string of size 30 whatever size the domain gave. A link without a domain
    // stays at ftUnknown and size 0.
    if (AType == TFieldType::ftMemo || AType == TFieldType::ftOraClob) {
        AType = TFieldType::ftString;
        ASize = 30;
    }
}
