#pragma once
// What the table and view details windows show, read from the repository in one language: a table with
// its fields (with data element and domain), parent relationships (with items), indexes (with items) and,
// on first need, the views using it; a view with its view fields (with data element) and base tables.
// Every read is a bound-parameter statement on the description views, each an index lookup by the
// object's key; with one repository language no language condition is sent.
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class TADxQueryKW;

struct TDetailLanguageKW
{
    bool MoreThanOne = false;
    QString LanguageID;
    // From the open repository's setting and the program settings (single language without them).
    static TDetailLanguageKW Current();
};

struct TDetailFieldKW
{
    QString TableName, Name, ShortDesc, LongDesc, TechDesc;
    int Posit = 0;
    QString KeyFlag, Mandatory; // stored codes "Y"/"N"
    QString ParentTable, ParentField;
    QString DataElement, DEShortDesc, DELongDesc, DETechDesc;
    QString Domain, DOShortDesc, DOLongDesc, DOTechDesc, DataType, DataTypeERP, LookupEntity;
    int Length = 0, Decimals = 0;
    bool IsKey() const { return KeyFlag.trimmed() == QLatin1String("Y"); }
    bool HasParentRelationship() const { return !ParentField.trimmed().isEmpty(); }
};

struct TDetailRelatItemKW
{
    int Posit = 0;
    QString ParentField, ParentFieldShortDesc;
    QString ChildField, ChildFieldShortDesc, ChildFixedValue;
    int ChildPosit = 0;
    bool IsConstant() const { return ChildField.trimmed().isEmpty() && !ChildFixedValue.isEmpty(); }
    bool IsGeneric() const { return ChildField.trimmed().isEmpty() && ChildFixedValue.isEmpty(); }
};

struct TDetailRelationshipKW
{
    int Id = 0;
    QString ShortDesc, LongDesc, TechDesc, ParentTable, ParentTableShortDesc, ChildTable;
    QString RelatType, Cardinality, Origin; // stored codes
    QList<TDetailRelatItemKW> Items;
    // The last item when it names a child field, else nothing ("???" in the list).
    const TDetailRelatItemKW* LastRelationshipItemNotGenericOrConstant() const;
};

struct TDetailIndexItemKW
{
    QString Field, ShortDesc;
    bool Descending = false;
};

struct TDetailIndexKW
{
    QString Name, IndexType; // stored code, "P" for the primary key
    QList<TDetailIndexItemKW> Items;
    bool IsPK() const { return IndexType.trimmed() == QLatin1String("P"); }
    QString IndexFieldNameList() const;
};

struct TDetailViewRefKW
{
    QString ViewType, ViewName, ShortDesc;
};

struct TDetailTableRefKW
{
    QString Name, ShortDesc;
};

// The six descriptions of a field in page order: field long and technical, data element long and
// technical, domain long and technical.
QStringList FieldDescriptions(const TDetailFieldKW& AField);

class TTableDetailKW
{
public:
    QString Name, ShortDesc, LongDesc, TechDesc, TableType, PhysicalName;
    QList<TDetailFieldKW> Fields;              // in position order
    QList<TDetailRelationshipKW> Relationships; // parent relationships, by id
    QList<TDetailIndexKW> Indexes;             // by name
    QList<TDetailViewRefKW> Views;             // read by InitViewList
    bool ViewsRead = false;

    // Null when the repository holds no table of that name.
    static std::unique_ptr<TTableDetailKW> Read(const QString& ATableName, const TDetailLanguageKW& ALang);
    // The views having a field on this table, ordered by type and name.
    void InitViewList(const TDetailLanguageKW& ALang);
    // Sorts the relationships by the child-field position of their last item (stable).
    void SortByLastRelatItemPosit();
    // Page index (0..5) of the first non-empty description scanning fields in order; -1 when all empty.
    int FirstNotEmptyDescPage() const;
    int FieldIndexByName(const QString& AName) const; // case-insensitive, -1 when none
};

struct TDetailViewFieldKW
{
    QString Name, ViewFieldType, ShortDesc, LongDesc, TechDesc, TableName, FieldName;
    int Posit = 0;
    QString DataElement, DEShortDesc, DELongDesc, DETechDesc;
};

class TViewDetailKW
{
public:
    QString ViewType, Name, ShortDesc, LogicalName, LongDesc, TechDesc;
    QList<TDetailViewFieldKW> Fields; // in position order
    QList<TDetailTableRefKW> Tables;  // base tables, by name

    static std::unique_ptr<TViewDetailKW> Read(const QString& AViewType, const QString& AViewName,
                                               const TDetailLanguageKW& ALang);
    int FirstNotEmptyDescPage() const; // 0..3, -1 when all empty
    // The short description of a base table, empty when the table is not among the base tables.
    QString BaseTableShortDesc(const QString& ATableName) const;
};

// Deletes a relationship with its items and descriptions in one transaction, then recounts the parent and
// child tables of its parent and child table and clears the child table's parent references that no longer
// have an item. False (nothing changed) when the repository holds no relationship of that id.
bool DeleteRelationshipWithItems(int ARelationshipID);

// The statements the readers above ran since the last call (for query-plan checks); the list is emptied.
QStringList TakeDetailStatements();

// The column sort of the detail lists: key c+1 ascending, -(c+1) when the same column is clicked again.
int NextSortKey(int ALastKey, int AColumn);
