#pragma once
// The meta-aware datasets: a query, an object dataset and an in-memory dataset bound to an entity of the
// meta model. The three families share no dataset base, so their meta work lives in one helper object
// per dataset (TDataSetSkemaHelperImplKW, subclassed per family) and the glue in one class template
// (TMetaDataSetImplKW) over each family's dataset base.
//
// WHAT THE BINDING DOES. At open every field is hooked to the entity's attribute link of its name: its
// type is checked against the link's domain, and label, formats, range, read-only and required flags and
// visibility (by MetaEntityView) are taken from the meta model; foreign-key fields get relationship links.
// Every field write passes the schema bank's format and validation handlers before it is stored, and a
// text field set to the empty text is stored as null. New records get the schema bank's defaults, and
// the schema bank's dataset events (DSBeforeInsert ... DSAfterDelete) run beside the dataset's own, in
// the order of the kit's events. OptionsKW switches each part on or off; binding changes need a closed
// dataset. A column missing from the model is reported in an error box at open, which goes on.
//
// VALIDATION WHILE WRITING. A field write of a hooked field first becomes a pending value: the handlers
// read the field and see the pending value, and a handler that writes the same field only changes the
// pending value; when they are done the pending value is stored, so the field's change handler (which
// runs after the store) may set the field again. A handler that writes another field starts that field's
// own validation inside the first one.
//
// SUBCLASSES. Each family base answers RelatLinkClass (and the in-memory base InMemDataSetType) with an
// internal error; concrete datasets answer them. A subclass that overrides one of the kit's row hooks
// InitFieldDefs, OpenRows or CloseRows calls the inherited one, which does the meta work of the open and
// the close. There are no form files: OptionsKW, MasterFields and the binding are set in code, and the
// dataset's owner (the form its events name) with SetOwner.
#include "connections/kwADx.h"
#include "datasets/kwDatasetSkemaHelper.h"
#include "db/DataSource.h"
#include "inmemory/kwDBBaseInMem.h"
#include "metaobjects/kwMetObj.h"
#include "objects/kwStdObj.h"
#include "schemabank/kwSchBank.h"
#include "schemabank/kwSchBankFieldHelper.h"
#include "schemabank/kwSchBankRelatLink.h"

#include <concepts>
#include <functional>
#include <memory>
#include <optional>

class QWidget;
namespace db {
class DataSource;
}

// Creates the relationship link of a foreign-key field for a dataset; the dataset family decides the
// link class (a lookup over the database, or over in-memory lists).
using TRelatLinkClassKW = std::function<std::unique_ptr<TRelatLinkKW>(db::DataSet& ADataSet)>;

// The relationship links of an open dataset; owns them.
class TRelatLinkListKW : public TObjectListKW<TRelatLinkKW>
{
};

// The field being written and its pending value.
struct TDataSetSkemaHelperImplValidateFieldStructKW
{
    db::Field* FValidateField = nullptr;
    QVariant FValidateBuffer;
};

class TDataSetSkemaHelperImplKW
{
public:
    using TFieldWriterKW = std::function<void(const QVariant& AValue)>;

    explicit TDataSetSkemaHelperImplKW(db::DataSet& ADataSet);
    virtual ~TDataSetSkemaHelperImplKW();
    TDataSetSkemaHelperImplKW(const TDataSetSkemaHelperImplKW&) = delete;
    TDataSetSkemaHelperImplKW& operator=(const TDataSetSkemaHelperImplKW&) = delete;

    db::DataSet& DataSet() const { return FDataSet; }
    // The form the schema bank's dataset events name as the dataset's owner.
    QWidget* Owner() const { return FOwner; }
    void SetOwner(QWidget* AOwner) { FOwner = AOwner; }

    // --- The binding (IDataSetSkemaHelperIntfKW)
    TMetaKW* Meta() const;
    TSchemabankKW* Schemabank() const;
    bool MetaActive() const;
    TEntityMetaLinkKW& CheckMetaLinkActive() const;
    TIndexKW& CheckPKIndex() const;
    TEntityKW* MetaEntity() const;
    void SetMetaEntity(TEntityKW* AValue);
    TMetaSourceKW* MetaSource() const;
    void SetMetaSource(TMetaSourceKW* AValue);
    QString MetaEntityName() const;
    void SetMetaEntityName(const QString& AValue);
    TMetaEntityViewKW MetaEntityView() const { return FMetaEntityView; }
    void SetMetaEntityView(TMetaEntityViewKW AValue);
    // The default options until options are set.
    TOptDataSetKWSet OptionsKW() const { return FOptionsKW.value_or(DefaultOptions()); }
    void SetOptionsKW(TOptDataSetKWSet AValue);
    bool HasOption(TOptDataSetKW AOption) const { return OptionsKW().Contains(AOption); }
    TRelatLinkKW* RelatLinks(int AIndex) const;
    int RelatLinkCount() const;

    // --- Answers of the dataset family
    virtual void MetaChanged(bool AActive);
    virtual TExtendedFieldTypeKW ExtendedFieldType() const { return TExtendedFieldTypeKW::extFType_Normal; }
    virtual TDataSetTypeKW DataSetType() const { return TDataSetTypeKW::DataSetTypeKW_Unknown; }
    virtual bool CanSyncFieldOrder() const { return false; }
    virtual TOptDataSetKWSet DefaultOptions() const;
    virtual bool AcceptBCDForFloatDomains() const { return false; }
    virtual db::DataSet* MasterDataSet() const { return nullptr; }

    // --- The open and the close, called from the dataset's open hooks
    // Before the dataset defines its fields.
    virtual void OpenCursor();
    // After the fields are bound and the rows opened; ARelatLinkClass is asked only when links are built.
    virtual void InternalOpen(const std::function<TRelatLinkClassKW()>& ARelatLinkClass);
    // Hooks (AActive) or unhooks every field and builds or frees the relationship links.
    void MetaConnectFields(bool AActive, const TRelatLinkClassKW& ARelatLinkClass);
    // Raises when a field is not of a meta-aware field class.
    void CheckFieldClasses() const;
    void BuildRelatLinks(bool AActive, const TRelatLinkClassKW& ARelatLinkClass);

    // --- Field values: AWriter and AReader are the dataset's own storage access
    void SetFieldDataValidated(db::Field& AField, const QVariant& AValue, const TFieldWriterKW& AWriter);
    // Field reads are frequent: the reader is called inline.
    template <class TReader>
    QVariant GetFieldDataValidated(const db::Field& AField, TReader&& AReader) const
    {
        if (const QVariant* pending = PendingValue(AField))
            return *pending;
        return AReader();
    }
    // The pending value of AField while it is being written; null otherwise.
    const QVariant* PendingValue(const db::Field& AField) const;

    // --- Records
    void FillNewRecordDefaults();
    // The first foreign-key field whose value references no record; with ARaise the post is refused.
    db::Field* CheckRelatFields(bool ARaise);
    void SetEditInsOnlyFieldsEditable(bool AEditable);
    void CheckParentForInsert();
    // The meta work of a dataset event around APlatformEvent, which calls the application's handler.
    virtual void DoDataSetEvent(db::DataSetEvent AEvent, const std::function<void()>& APlatformEvent);

    // Whether a field of AFieldType may show a column of ADomain although the types differ.
    static bool FieldTypeAccepted(TFieldType AFieldType, const TDomainKW& ADomain, bool AEntityIsView,
                                  TDataSetTypeKW ADataSetType, bool AAcceptBCDForFloatDomains);

protected:
    // A binding write: the dataset must be closed; MetaChanged(false), the change, MetaChanged(true).
    void ChangeBinding(const std::function<void()>& AChange);
    // The schema bank's handler of a dataset event, when the options let it run and it is assigned.
    void FireDataSetEvent(TSchemabankDataSetEventKW TSchemabankKW::*AEvent);
    virtual void DoNewRecord(const std::function<void()>& APlatformEvent);
    // Meta work after a post or a delete beside the schema bank's event (the query stamps the entity).
    virtual void StampDataChange() {}
    // Whether ogNotMetaAware leaves out the meta work of AEvent.
    virtual bool SkipsEvent(db::DataSetEvent AEvent) const;
    QString EntityCaption(const db::DataSet& ADataSet) const;

private:
    void ConnectFieldToAttributeLink(TAttributeLinkKW& ALink, db::Field& AField);
    void SetFieldEditProperties(const TDomainKW& ADomain, db::Field& AField);
    void SetFieldDisplayFormat(const TDomainKW& ADomain, db::Field& AField);
    void ReorderFieldsByAttributes();
    void ValidateFieldValue(db::Field& AField, QVariant& APending);
    bool ValidatesWrites(const db::Field& AField) const;

    db::DataSet& FDataSet;
    std::unique_ptr<TEntityMetaLinkKW> FMetaLink;
    TMetaEntityViewKW FMetaEntityView = TMetaEntityViewKW::MetaEntityViewAll;
    std::optional<TOptDataSetKWSet> FOptionsKW;
    std::unique_ptr<TRelatLinkListKW> FLxtRelatLinks;
    TDataSetSkemaHelperImplValidateFieldStructKW* FValidateFieldStruct = nullptr;
    QWidget* FOwner = nullptr; // not owned: the form outlives its datasets
};

class TQueryBaseKW;
class TMetaInMemDataSetBaseKW;

class TQueryBaseSkemaHelperImplKW : public TDataSetSkemaHelperImplKW
{
public:
    explicit TQueryBaseSkemaHelperImplKW(TQueryBaseKW& AQuery);

    void MetaChanged(bool AActive) override;
    TDataSetTypeKW DataSetType() const override { return TDataSetTypeKW::DataSetTypeKW_Query; }
    bool CanSyncFieldOrder() const override { return true; }
    db::DataSet* MasterDataSet() const override;
    void OpenCursor() override;
    void InternalOpen(const std::function<TRelatLinkClassKW()>& ARelatLinkClass) override;

protected:
    void DoNewRecord(const std::function<void()>& APlatformEvent) override;
    void StampDataChange() override;
    bool SkipsEvent(db::DataSetEvent AEvent) const override;

private:
    void CopyMasterSyncFields();

    TQueryBaseKW& FQuery;
};

class TMetaObjDataSetBaseHelperImplKW : public TDataSetSkemaHelperImplKW
{
public:
    using TDataSetSkemaHelperImplKW::TDataSetSkemaHelperImplKW;

    TDataSetTypeKW DataSetType() const override { return TDataSetTypeKW::DataSetTypeKW_ObjDataSet; }
    TOptDataSetKWSet DefaultOptions() const override { return RecordDefaultOptions(); }
    // Those of the query without defaults and the schema bank's dataset events.
    static TOptDataSetKWSet RecordDefaultOptions();
};

class TMetaInMemDataSetBaseHelperImplKW : public TDataSetSkemaHelperImplKW
{
public:
    explicit TMetaInMemDataSetBaseHelperImplKW(TMetaInMemDataSetBaseKW& ADataSet);

    TExtendedFieldTypeKW ExtendedFieldType() const override;
    TDataSetTypeKW DataSetType() const override { return TDataSetTypeKW::DataSetTypeKW_InMemDataSet; }
    TOptDataSetKWSet DefaultOptions() const override;

private:
    TMetaInMemDataSetBaseKW& FInMem;
};

// A family's dataset base bound to the meta model through its helper: implements
// IDataSetSkemaHelperIntfKW, creates meta-aware default fields, routes field reads and writes through the
// helper's validation, runs the helper's work in the kit's open and close hooks and around its events.
template <class TBase>
class TMetaDataSetImplKW : public TBase, public IDataSetSkemaHelperIntfKW
{
public:
    ~TMetaDataSetImplKW() override;

    TDataSetSkemaHelperImplKW& SkemaHelperImpl() const { return *FDataSetSkemaHelperImpl; }
    QWidget* Owner() const { return FDataSetSkemaHelperImpl->Owner(); }
    void SetOwner(QWidget* AOwner) { FDataSetSkemaHelperImpl->SetOwner(AOwner); }

    TMetaKW* Meta() const override;
    TSchemabankKW* Schemabank() const override;
    bool MetaActive() const override;
    void CheckMetaLinkActive() const override;
    void CheckPKIndex() const override;
    TEntityKW* MetaEntity() const override;
    void SetMetaEntity(TEntityKW* AValue) override;
    TMetaSourceKW* MetaSource() const override;
    void SetMetaSource(TMetaSourceKW* AValue) override;
    QString MetaEntityName() const override;
    void SetMetaEntityName(const QString& AValue) override;
    TMetaEntityViewKW MetaEntityView() const override;
    void SetMetaEntityView(TMetaEntityViewKW AValue) override;
    TOptDataSetKWSet OptionsKW() const override;
    void SetOptionsKW(TOptDataSetKWSet AValue) override;
    TOptDataSetKWSet DefaultOptionsKW() const override;
    TRelatLinkKW* RelatLinks(int AIndex) const override;
    int RelatLinkCount() const override;
    TExtendedFieldTypeKW ExtendedFieldType() const override;
    TDataSetTypeKW DataSetType() const override;

    // The relationship-link class of the dataset's foreign-key fields.
    virtual TRelatLinkClassKW RelatLinkClass() const = 0;

    QVariant GetFieldValue(const db::Field& AField) override;
    void SetFieldValue(db::Field& AField, const QVariant& AValue) override;

    // Keeps the current record across a look for rows that went away: an active row that is no longer
    // valid gives way to the next record (the prior one at the end); then the record of the active row is
    // made current again, or the first record without one.
    // A member template, so that instantiating the whole class for a query base leaves it out.
    template <class B = TBase>
        requires std::derived_from<B, TObjDataSetBaseKW>
    void ReRead();

protected:
    TMetaDataSetImplKW() = default;
    // Called once by the constructor of the family base.
    void SetSkemaHelperImpl(std::unique_ptr<TDataSetSkemaHelperImplKW> AImpl)
    {
        FDataSetSkemaHelperImpl = std::move(AImpl);
    }

    // Default fields are of the meta-aware class of their type.
    std::unique_ptr<db::Field> CreateField(const db::FieldDef& ADef) override;
    void InitFieldDefs() override;
    void OpenRows() override;
    void CloseRows() override;
    void DoEvent(db::DataSetEvent AEvent) override;

private:
    std::unique_ptr<TDataSetSkemaHelperImplKW> FDataSetSkemaHelperImpl;
};

extern template class TMetaDataSetImplKW<TADxQueryKW>;
extern template class TMetaDataSetImplKW<TObjDataSetBaseKW>;
extern template class TMetaDataSetImplKW<TInMemDataSetBaseKW>;

// Shows the SQL-wait cursor for a scope, when the program has a screen to show it on.
class TSQLWaitCursorKW
{
public:
    TSQLWaitCursorKW();
    ~TSQLWaitCursorKW();
    TSQLWaitCursorKW(const TSQLWaitCursorKW&) = delete;
    TSQLWaitCursorKW& operator=(const TSQLWaitCursorKW&) = delete;

private:
    bool FShown;
};

enum class TDataSetReReadEditModeKW { dsReReadEditMode_True, dsReReadEditMode_False, dsReReadEditMode_Default };

// A query whose fields are hooked to an entity's attribute links. Master and detail go by field names: on
// a new record the fields named in MasterSyncFields take the values of the master's fields named in
// MasterFields (the dataset of MasterSource); with ogMasterFieldSuppress they are hidden. Before every
// open the query takes the schema bank's connection name when it has none, prepares its SQL when that
// is not prepared (PrepareSQL) and fills its parameters (FillParams).
class TQueryBaseKW : public TMetaDataSetImplKW<TADxQueryKW>
{
public:
    TQueryBaseKW();
    ~TQueryBaseKW() override;

    const QString& MasterFields() const { return FMasterFields; }
    void SetMasterFields(const QString& AValue);
    const QString& MasterSyncFields() const { return FMasterSyncFields; }
    void SetMasterSyncFields(const QString& AValue);
    // The master's data source; an open detail follows the master's current record (it re-opens when the
    // values of the master fields change). The reference clears itself when the data source goes.
    db::DataSource* MasterSource() const { return FMasterLink.GetDataSource(); }
    void SetMasterSource(db::DataSource* AValue) { FMasterLink.SetDataSource(AValue); }
    bool SQLPrepared() const { return FSQLPrepared; }
    // True prepares (PrepareSQL) when not prepared; false only drops the flag.
    void SetSQLPrepared(bool AValue);

    // Closes and re-opens the query on the record it was on; AEditMode may make it live or read-only.
    void ReRead(TDataSetReReadEditModeKW AEditMode);

    virtual void PrepareSQL() { FSQLPrepared = true; }
    virtual void FillParams() = 0;
    TRelatLinkClassKW RelatLinkClass() const override;

protected:
    void InitFieldDefs() override;
    // Written back to: the entity's table by its primary key, unless set otherwise.
    QString LiveTableName() const override;
    QStringList LiveKeyFields() const override;

private:
    class TMasterLink : public db::DataLink
    {
    public:
        explicit TMasterLink(TQueryBaseKW& AQuery) : FQuery(AQuery) {}

    protected:
        void ActiveChanged() override { FQuery.MasterChanged(); }
        void DataSetChanged() override { FQuery.MasterChanged(); }
        // A field being typed into the master is no new master record yet; its post is.
        void RecordChanged(db::Field* AField) override
        {
            if (!AField)
                FQuery.MasterChanged();
        }

    private:
        TQueryBaseKW& FQuery;
    };

    // Master fields and master-sync fields change only while closed, and drop the prepared SQL.
    void SetMasterText(QString& AText, const QString& AValue);
    // The values of the master fields in the master's current record (nulls without one).
    QVariantList MasterValues() const;
    void MasterChanged();

    QString FMasterSyncFields;
    QString FMasterFields;
    TMasterLink FMasterLink{*this};
    QVariantList FMasterValues; // those the open rows were read for
    bool FSQLPrepared = false;
};

// The object dataset bound to an entity; its subclass supplies the rows (entity objects).
class TMetaObjDataSetBaseKW : public TMetaDataSetImplKW<TObjDataSetBaseKW>
{
public:
    TMetaObjDataSetBaseKW();
    ~TMetaObjDataSetBaseKW() override;

    TRelatLinkClassKW RelatLinkClass() const override;
};

enum class TInMemDataSetType {
    InMemDataSetType_QBE,
    InMemDataSetType_Assist,
    InMemDataSetType_InMem,
    InMemDataSetType_Resolve,
    InMemDataSetType_Idx,
    InMemDataSetType_PK,
    InMemDataSetType_Row
};

// The in-memory dataset bound to an entity. Without persistent fields it defines one field per attribute
// link that its InMemDataSetType takes (memo columns as 30-character strings). Every field slot keeps a
// query-by-example operator beside the value, which the field's helper reads and writes in its extended
// mode. Text keys sort and search by the user's locale.
class TMetaInMemDataSetBaseKW : public TMetaDataSetImplKW<TInMemDataSetBaseKW>
{
public:
    TMetaInMemDataSetBaseKW();
    ~TMetaInMemDataSetBaseKW() override;

    virtual TExtendedFieldTypeKW FieldsExtendedType() const { return TExtendedFieldTypeKW::extFType_Normal; }
    TOptDataSetKWSet DefaultOptionsKW() const override;
    TRelatLinkClassKW RelatLinkClass() const override;
    virtual TInMemDataSetType InMemDataSetType() const;

    void SetFieldValue(db::Field& AField, const QVariant& AValue) override;

protected:
    int FieldValueHeaderSize() const override { return 2; }
    bool CompareStringFieldsAsText() const override { return true; }
    bool CompareTextByLocale() const override { return true; }
    void InitFieldDefs() override;
    QVariant ReadValue(const db::DataRow& ARow, const db::Field& AField) const override;
    void WriteValue(db::DataRow& ARow, const db::Field& AField, const QVariant& AValue) override;
    // The type and size of the field made for an attribute link, the domain's unless a dataset knows better.
    virtual void FieldTypeForAttributeLink(const TAttributeLinkKW& ALink, TFieldType& AType, int& ASize) const;

private:
    void AddFieldDefForAttributeLink(const TAttributeLinkKW& ALink);
};
