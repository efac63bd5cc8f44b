#pragma once
// Relationship links: how a dataset's foreign-key fields reach the rows of the entity they refer to.
//
// A link ties the key fields of one (child) dataset to the parent entity. It keeps one member per key
// column; a member knows the child field, the parent column matched in the lookup list (assist) and the
// parent column whose text stands for the key (resolve). Through the link the framework gets two
// datasets of the parent entity: the assist dataset, the candidate rows a user picks from, and the
// resolve dataset, the one row of the current key, which gives the readable text shown instead of the key.
//
// The dataset layer supplies the concrete link: it makes the two datasets and keeps them in step with the
// key (the protected abstract operations). Both datasets are cached per parent entity by the schema bank
// (TSchemabankKW::GetAssistDataSet / GetResolveDataSet), so every link to one entity shares them; a write
// to the entity's data (its LastDBDataChange stamp) makes the next access build a fresh one and free the
// old one. Never keep an assist or resolve dataset across such a write: ask the link again.
//
//     auto link = std::make_unique<TDBRelatLinkKW>(childDataSet);
//     if (!link->BuildRelatLinkByField(fkField))    // a key field of the relationship is missing
//         link.reset();
//     fkField.DisplayText();                          // "name of the parent row", or "? 42" without one
//
// Members register with their field's helper, which clears a member's field when the field dies. A
// domain-input member whose field already serves another link is not registered: the dataset layer
// frees such links before the fields of its dataset.
#include "db/DataSet.h"
#include "metaobjects/kwMetObjTypes.h"
#include "schemabank/kwSchBankFieldHelper.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class TRelatMemberKW;
class TRelatLinkMemberKW;

class TRelatLinkKW
{
public:
    explicit TRelatLinkKW(db::DataSet& ADataSet);
    virtual ~TRelatLinkKW();
    TRelatLinkKW(const TRelatLinkKW&) = delete;
    TRelatLinkKW& operator=(const TRelatLinkKW&) = delete;

    db::DataSet& DataSet() const { return *FDataSet; }
    TSchemabankKW* Schemabank() const { return FSchemabank; }
    // Null for a domain-input link.
    TRelatKW* Relat() const { return FRelat; }
    TEntityKW* ParentEntity() const { return FParentEntity; }
    TEntityKW* ChildEntity() const { return FChildEntity; }
    int RelatLinkMembersCount() const { return int(FLxtRelatLinkMembers.size()); }
    TRelatLinkMemberKW* GetRelatLinkMembers(int AIndex) const
    {
        return FLxtRelatLinkMembers.at(std::size_t(AIndex)).get();
    }
    // The schema bank's cached datasets of the parent entity; each call may return a newly made one.
    // Null without schema bank or when the dataset layer does not support the parent's dataset type.
    db::DataSet* AssistDataSet();
    db::DataSet* ResolveDataSet();
    TDataSetTypeKW AssistDSType() const;
    TDataSetTypeKW ResolveDSType() const;

    // For a foreign-key field: one member per relationship column, each taking the dataset's field of its
    // child column. False when one of those fields is missing (the members built so far stay).
    bool BuildRelatLinkByField(db::Field& AField);
    // For a key field of a dataset in which a key of the field's own entity is picked: one member per
    // primary-key column, fields found by name. False without primary key or when a field is missing.
    bool BuildRelatLinkByFieldForDomainInput(db::Field& AField);

    // The members' assist column names: "," for a query's order, ";" for in-memory index fields.
    QString GetAssistOrderByAsDelimString(QChar cDelim) const;
    // The long labels of the members' child columns, for a message about a key without parent row.
    QString GetRelatLinkMemberAsString() const;
    bool HasNoTransferAttributeLink() const;
    // True only while a display text is being resolved.
    bool IsResolveMode() const { return FResolveMode; }

    static void CheckAssistDSActive(const db::DataSet* ADataSet);
    static void CheckAssistDSNotNil(const db::DataSet* ADataSet);
    static void CheckResolveDSActive(const db::DataSet* ADataSet);
    static void CheckResolveDSNotNil(const db::DataSet* ADataSet);

    // Hides the open assist dataset's columns that members before AMember already fix.
    void HideAssistFieldsFilledByMember(const TRelatLinkMemberKW& AMember);
    // Whether the open resolve dataset's row already holds AMember's current key.
    bool IsAssistRecordMatchingMember(const TRelatLinkMemberKW& AMember);
    // Copies the picked row of ASource into the key fields of AMember's dataset, last member first.
    void TransferAssistRecord(const TRelatLinkMemberKW& AMember, const db::DataSet* ASource);

protected:
    friend class TRelatLinkMemberKW;
    friend class TSchemabankKW;

    // The dataset layer's part. The two Create operations give a new dataset of the parent entity (its
    // assist view ordered by GetAssistOrderByAsDelimString, respectively its resolve view of at most one
    // row), or null for a dataset type they do not support; the schema bank's cache owns the result.
    virtual std::unique_ptr<db::DataSet> CreateAssistDataSet() = 0;
    virtual std::unique_ptr<db::DataSet> CreateResolveDataSet() = 0;
    // Opens and narrows the assist dataset for choosing AMember's value (at most AMaxRecords rows), with
    // the columns of earlier members hidden.
    virtual void SyncAssistDataSet(TRelatLinkMemberKW& AMember, db::DataSet* AAssDataSet, int AMaxRecords) = 0;
    // As SyncAssistDataSet, then positioned on the current key; true when found.
    virtual bool SyncAssistDataSetAndLocateRecord(TRelatLinkMemberKW& AMember, db::DataSet* AAssDataSet,
                                                  int AMaxRecords) = 0;
    virtual void ReleaseAssistDataSet(TRelatLinkMemberKW& AMember, db::DataSet* AAssDataSet) = 0;
    // Opens the resolve dataset on the parent row of AMember's current key; true when there is one.
    virtual bool SyncResolveDataSet(TRelatLinkMemberKW& AMember) = 0;
    virtual bool SyncResolveDataSetAllAssistFields(TRelatLinkMemberKW& AMember) = 0;
    // Keys and display texts of the candidate parent rows, in the same order.
    virtual void FillDBLookupValues(TRelatLinkMemberKW& AMember, QStringList& AValues, QStringList& ADisplayTexts) = 0;

private:
    TRelatLinkMemberKW& AddMember();
    TRelatLinkMemberKW& AddMemberForRelatMember(const TRelatMemberKW& ARelatMember);
    TRelatLinkMemberKW& AddMemberForAttributeLink(TAttributeLinkKW* AAttrLink);
    bool HasNullMember() const;

    db::DataSet* FDataSet;
    TSchemabankKW* FSchemabank = nullptr;
    TRelatKW* FRelat = nullptr;
    bool FResolveMode = false;
    TEntityKW* FParentEntity = nullptr;
    TEntityKW* FChildEntity = nullptr;
    std::vector<std::unique_ptr<TRelatLinkMemberKW>> FLxtRelatLinkMembers;
};

// One key column of a link.
class TRelatLinkMemberKW : public IRelatLinkMemberKW
{
public:
    explicit TRelatLinkMemberKW(TRelatLinkKW* AOwner);
    virtual ~TRelatLinkMemberKW();
    TRelatLinkMemberKW(const TRelatLinkMemberKW&) = delete;
    TRelatLinkMemberKW& operator=(const TRelatLinkMemberKW&) = delete;

    TRelatLinkKW* RelatLink() const override { return FRelatLink; }
    TRelatKW* RelatLinkRelat() const override { return FRelatLink->Relat(); }
    // The resolved text of the key: the parent row's resolve column, "? " in front of a key without
    // parent row (never for a QBE or null field), rewritten by the schema bank's OnAttributeResolve when
    // the assist column has a resolve function.
    void GetDisplayText(QString& AText) override;
    void FieldFreed() override { FField = nullptr; }

    bool AssistGridOpen() const { return FAssistGridOpen; }
    void SetAssistGridOpen(bool AValue) { FAssistGridOpen = AValue; }
    int Index() const;
    bool UsedInOtherRelatLinks() const { return FUsedInOtherRelatLinks; }
    void SetUsedInOtherRelatLinks() { FUsedInOtherRelatLinks = true; }
    TAttributeLinkKW* CurrentAttrLink() const { return FAttrLink; }
    TAttributeLinkKW* AssistAttrLink() const { return FAssistAttrLink; }
    TAttributeLinkKW* SearchAttrLink() const { return FAssistAttrLink; }
    TAttributeLinkKW* ResolveAttrLink() const { return FResolveAttrLink; }
    // Null once the field has been freed.
    db::Field* GetCurrentField() const { return FField; }
    db::DataSet* DataSet() const { return FField ? FField->GetDataSet() : nullptr; }
    // The field's value; writing needs the field.
    QString AsString() const { return FField ? FField->AsString() : QString(); }
    void SetAsString(const QString& AValue) { CheckedField().SetAsString(AValue); }
    QVariant Value() const { return FField ? FField->Value() : QVariant(); }
    void SetValue(const QVariant& AValue) { CheckedField().SetValue(AValue); }
    bool IsNull() const { return !FField || FField->IsNull(); }
    TFieldType DataType() const;
    TExtendedFieldTypeKW ExtendedFieldType() const;
    bool IsResolveMode() const { return FRelatLink->IsResolveMode(); }

    void SyncAssistDataSet(db::DataSet* AAssDataSet, int AMaxRecords);
    bool SyncAssistDataSetAndLocateRecord(db::DataSet* AAssDataSet, int AMaxRecords);
    void ReleaseAssistDataSet(db::DataSet* AAssDataSet);
    bool SyncResolveDataSet();
    bool SyncResolveDataSetAllAssistFields();
    void FillDBLookupValues(QStringList& AValues, QStringList& ADisplayTexts);
    // Takes the picked row of AAssDataSet, respectively of the link's assist dataset.
    void TransferAssistRecord(const db::DataSet* AAssDataSet);
    void TransferAssistRecordInternal();
    // Whether the key columns before this one hold values (those without a field are skipped).
    bool AreFirstRelatLinkMembersFilled() const;
    // Whether a picked row leaves this column alone: it belongs to another foreign key and only
    // narrows the list.
    bool NoTransfer() const;

private:
    friend class TRelatLinkKW;

    void AttachField(db::Field* AFld);
    void DetachField();
    db::Field& CheckedField() const;
    // The resolve dataset's field of the assist column; null while it is closed.
    db::Field* ResolveSearchField();
    void MarkUnresolvedText(QString& AText) const;

    db::Field* FField = nullptr;
    TRelatLinkKW* FRelatLink;
    TAttributeLinkKW* FAttrLink = nullptr;
    TAttributeLinkKW* FAssistAttrLink = nullptr;
    TAttributeLinkKW* FResolveAttrLink = nullptr;
    bool FUsedInOtherRelatLinks = false;
    bool FAssistGridOpen = false;
};

// A cached assist or resolve dataset of one entity, with the data-change stamps it was made at.
class TSchemabankDataSetKW
{
public:
    TSchemabankDataSetKW(TEntityKW* AEntity, std::unique_ptr<db::DataSet> ADataSet);
    ~TSchemabankDataSetKW();
    TSchemabankDataSetKW(const TSchemabankDataSetKW&) = delete;
    TSchemabankDataSetKW& operator=(const TSchemabankDataSetKW&) = delete;

    TEntityKW* Entity() const { return FEntity; }
    db::DataSet* DataSet() const { return FDataSet.get(); }
    // No write to the entity (or to its assist/resolve entity) stamped after the entry was made: the
    // entry remembers the change counter when it was made, and every later write has a higher number.
    bool InSyncWithLastDBDataChange() const;

private:
    TEntityKW* FEntity;
    std::unique_ptr<db::DataSet> FDataSet;
    quint64 FEntityLastDBDataChange;
    quint64 FAssistResolveEntityLastDBDataChange;
};

// The entries of one cache, in insertion order; owns them.
class TSchemabankDataSetListKW
{
public:
    TSchemabankDataSetListKW() = default;
    ~TSchemabankDataSetListKW();
    TSchemabankDataSetListKW(const TSchemabankDataSetListKW&) = delete;
    TSchemabankDataSetListKW& operator=(const TSchemabankDataSetListKW&) = delete;

    // The dataset of AEntity's first entry; with ACheckDBDataChange an outdated entry is deleted (its
    // dataset freed) and the result is null.
    db::DataSet* GetDataSetByEntity(const TEntityKW* AEntity, bool ACheckDBDataChange);
    // Raises when AEntity has an entry already, outdated or not; ADataSet is then freed.
    TSchemabankDataSetKW* Add(TEntityKW* AEntity, std::unique_ptr<db::DataSet> ADataSet);
    void Delete(int AIndex);
    void Remove(TSchemabankDataSetKW* AEntry);
    // Frees every entry, first to last.
    void Clear();
    int Count() const { return int(FList.size()); }
    TSchemabankDataSetKW* Items(int AIndex) const { return FList.at(std::size_t(AIndex)).get(); }

private:
    int IndexOfEntity(const TEntityKW* AEntity) const;

    std::vector<std::unique_ptr<TSchemabankDataSetKW>> FList;
};
