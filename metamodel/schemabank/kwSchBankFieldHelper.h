#pragma once
// The meta binding of a meta-aware dataset field. Every field class of kwSchBankFields.h owns one
// TFieldSkemaHelperImplKW: it ties the field to an attribute link and to the meta source through which
// the field's dataset reaches its schema bank, adds the framework's text conversions (value-list
// descriptions, resolved texts of referenced rows, memo marks, the query-by-example operator in front of
// the text), fires the schema bank's field events and moves the query-by-example compare operator in and
// out of a QBE dataset's record.
//
// The helper copies no labels, formats or flags into its field: the dataset's meta binding does that
// when it hooks its fields (HookToSkema, ExtendedFieldType, SetShowResolve, SetShowSQLCompOperator), and
// unhooks them (HookToSkema(nullptr, nullptr)) when the binding closes.
//
// THE OPERATOR OF A QBE FIELD. A field of a QBE dataset keeps one compare operator per record beside its
// value. SetSQLCompOperator / GetSQLCompOperator move it through the field's own value path: while
// InExtendedModeReadWrite() is true, Field::SetValue / Field::Value carry the operator as a QByteArray of
// exactly one byte (the TSQLCompOperator ordinal). A QBE dataset's GetFieldValue / SetFieldValue must
// then read or write that byte of the current record instead of the field's value, without conversion
// and without validation; a read that yields anything else counts as SQLCompOp_Like.
//
// RELATIONSHIP LINKS. A foreign-key field is served by a member of a relationship link; the member
// attaches itself to its field's helper (AttachRelatLinkMember) and detaches again when it goes. The
// helper reaches a member only through IRelatLinkMemberKW, and tells it when the field dies so that no
// member keeps a dangling field.
#include "dataaware/kwSqlobj.h"

#include <QList>
#include <QString>

class TAttributeLinkKW;
class TDomainKW;
class TEntityKW;
class TRelatKW;
class TMetaSourceKW;
class TSchemabankKW;
class TRelatLinkKW;
class TFieldSkemaHelperImplKW;
namespace db {
class DataSet;
class Field;
} // namespace db

// The role of a field.
enum class TExtendedFieldTypeKW : quint8 {
    extFType_Normal,      // field of an ordinary dataset
    extFType_QBE,         // field of a query-by-example input dataset: its record also holds an operator
    extFType_DomainInput, // field of a dataset in which a key of the field's own entity is picked
};

// What a field helper needs of a relationship-link member. The link's member class implements it.
class IRelatLinkMemberKW
{
public:
    // The owning link.
    virtual TRelatLinkKW* RelatLink() const = 0;
    // The foreign-key relationship of the owning link; null for a domain-input link.
    virtual TRelatKW* RelatLinkRelat() const = 0;
    // Replaces AText by the resolved text of the referenced row (or marks it unresolved).
    virtual void GetDisplayText(QString& AText) = 0;
    // The member's field is being destroyed: the member must forget it without calling back.
    virtual void FieldFreed() = 0;

protected:
    ~IRelatLinkMemberKW() = default;
};

// The meta binding as any field offers it; the meta-aware field classes implement it by handing every
// operation to their helper. Not an owner: dropping the interface never frees the field.
class IFieldSkemaHelperIntfKW
{
public:
    virtual TAttributeLinkKW* GetAttributeLink() const = 0;
    virtual void SetSQLCompOperator(TSQLCompOperator AOp) = 0;
    virtual TSQLCompOperator GetSQLCompOperator() const = 0;
    virtual TExtendedFieldTypeKW GetExtendedFieldType() const = 0;
    virtual IRelatLinkMemberKW* GetRelatLinkMember() const = 0;
    virtual bool GetShowSQLCompOperator() const = 0;
    virtual void SetShowSQLCompOperator(bool AValue) = 0;
    virtual bool GetShowResolve() const = 0;
    virtual void SetShowResolve(bool AValue) = 0;
    virtual TMetaSourceKW* GetMetaSource() const = 0;

protected:
    ~IFieldSkemaHelperIntfKW() = default;
};

class TFieldSkemaHelperImplKW
{
public:
    explicit TFieldSkemaHelperImplKW(db::Field* AField);
    virtual ~TFieldSkemaHelperImplKW();
    TFieldSkemaHelperImplKW(const TFieldSkemaHelperImplKW&) = delete;
    TFieldSkemaHelperImplKW& operator=(const TFieldSkemaHelperImplKW&) = delete;

    // Whether AFld is of the meta-aware class registered for its data type (a subclass counts).
    static bool HasSkemaHelperImpl(const db::Field* AFld);
    // The helper of a meta-aware field; null for any other field.
    static TFieldSkemaHelperImplKW* GetSkemaHelperImpl(const db::Field* AFld);

    db::Field* Field() const { return FField; }
    db::DataSet* DataSet() const;
    TExtendedFieldTypeKW ExtendedFieldType() const { return FExtendedFieldType; }
    void SetExtendedFieldType(TExtendedFieldTypeKW AValue) { FExtendedFieldType = AValue; }
    bool QBEUseFldForRelatStmt() const { return FQBEUseFldForRelatStmt; }
    void SetQBEUseFldForRelatStmt(bool AValue) { FQBEUseFldForRelatStmt = AValue; }
    TAttributeLinkKW* AttributeLink() const { return FAttributeLink; }
    TMetaSourceKW* MetaSource() const { return FMetaSource; }
    bool ShowResolve() const { return FShowResolve; }
    void SetShowResolve(bool AValue) { FShowResolve = AValue; }
    bool ShowSQLCompOperator() const { return FShowSQLCompOperator; }
    void SetShowSQLCompOperator(bool AValue) { FShowSQLCompOperator = AValue; }
    IRelatLinkMemberKW* RelatLinkMember() const { return FRelatLinkMember; }
    // A domain-input link hands its key member to the field directly, without attaching it.
    void SetRelatLinkMember(IRelatLinkMemberKW* AMember) { FRelatLinkMember = AMember; }

    // Binds the field (both set) or unbinds it (both null); exactly one null raises, after storing both.
    virtual void HookToSkema(TAttributeLinkKW* AAttrLink, TMetaSourceKW* AMetaSource);

    bool InExtendedModeReadWrite() const { return FInExtendedModeReadWriteFlag; }
    // Only for QBE fields; writing puts a browsing dataset into edit state.
    void SetSQLCompOperator(TSQLCompOperator AOp);
    TSQLCompOperator GetSQLCompOperator() const;

    // Runs after the field's own text conversion produced AText.
    void SkemaGetText(QString& AText, bool ADisplayText);
    bool SkemaHasSetText() const;
    void SkemaSetText(QString& AText);
    // For the dataset layer: after a field value changed, and when a new record gets its defaults.
    void SkemaFormatField();
    void SkemaValidateField(); // a handler that reports an error ends it with the silent EAbort
    void SkemaFillFieldDefault();
    TSQLCompOperator SkemaOptimalStartSQLCompOperator(bool AFirstLine);
    TSQLCompOperatorSet SkemaAllowedSQLCompOperatorSet();
    bool SkemaUserAssist(TEntityKW* AAssistEntity);

    void AttachRelatLinkMember(IRelatLinkMemberKW* AMember);
    void DetachRelatLinkMember(IRelatLinkMemberKW* AMember);
    IRelatLinkMemberKW* GetAdditionalRelatLinkMembers(int AIndex) const
    {
        return FLxtAdditionalRelatLinkMembers.at(AIndex);
    }
    int AdditionalRelatLinkMembersCount() const { return int(FLxtAdditionalRelatLinkMembers.size()); }
    // Display width and alignment of a foreign-key field that shows a resolved text.
    void ApplyDisplayWidthAndAlignment();

    TSchemabankKW* Schemabank() const;
    TDomainKW* Domain() const;

private:
    QString QBEDisplayText(const QString& AText) const;
    void CheckQBEField() const;
    void ReleaseRelatLinkMembers();

    TAttributeLinkKW* FAttributeLink = nullptr;
    TMetaSourceKW* FMetaSource = nullptr;
    bool FShowResolve = false;
    bool FShowSQLCompOperator = false;
    TExtendedFieldTypeKW FExtendedFieldType = TExtendedFieldTypeKW::extFType_Normal;
    IRelatLinkMemberKW* FRelatLinkMember = nullptr;
    bool FQBEUseFldForRelatStmt = false;
    mutable bool FInExtendedModeReadWriteFlag = false;
    db::Field* FField;
    QList<IRelatLinkMemberKW*> FLxtAdditionalRelatLinkMembers; // not owned
};
