// What the table and view objects read of the repository: fields with their data element and domain
// texts, indexes and relationships with their items, the views over a table and the base tables of a
// view. Item rows come with one query per list and are handed to their owners in one merge pass.
#include "ERPModelExportBase.h"
#include "TalvexObj.h"
#include "TalvexViewObj.h"

#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "utils/kwError.h"

#include <algorithm>
#include <utility>
#include <vector>

using TEnt = TEntityObjSQLHelperKW;
using TEntList = TEntityObjListSQLHelperKW;

namespace {

// The library's own exception type carries its text in Message(); for other exceptions what() is
// read as UTF-8.
QString ErrText(const std::exception& AError)
{
    if (auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// The language of listings: the current repository language when the repository holds several,
// otherwise the one language there is, which is the object's own.
QString ListLanguage(const QString& AOwnLanguage)
{
    const QString current = TalvexListLanguage();
    return current.isEmpty() ? AOwnLanguage : current;
}

// The item queries of big repositories on Oracle are asked for their first rows early.
QString OracleHint(const TEntityObjKW& AObj)
{
    // The hint ends in a blank because the callers append the column list directly behind it.
    // Other servers get an empty string and thus a plain SELECT.
    return TEnt::GiveConnection(AObj).SQLServerDef().SQLServerType() == TSQLServerTypeKW::SQLServerOracle
               ? QStringLiteral("/*+ FIRST_ROWS */ ")
               : QString();
}

// Copies values column to column (source name, target name), nulls included.
void CopyValues(const TEntityObjKW& ASource, TEntityObjKW& ATarget,
                std::initializer_list<std::pair<const char*, const char*>> AColumns)
{
    // Columns are looked up by name, so a misspelled pair shows up at run time as an error naming
    // the missing column. If both are missing, the source column is named.
    for (const auto& [from, to] : AColumns) {
        TAttributeLinkObjKW* src = ASource.GetAttributeLinkObjByAttrLinkName(QLatin1String(from));
        TAttributeLinkObjKW* dst = ATarget.GetAttributeLinkObjByAttrLinkName(QLatin1String(to));
        if (!src || !dst)
            SchemabankError(QStringLiteral("CopyValues: no column ") + QLatin1String(src ? to : from));
        // The target column is activated before it takes the value; FirstNotEmpty, for one, passes
        // over inactive columns.
        dst->SetActive(true);
        dst->SetAsObj(*src);
    }
}

// The data-element columns of a field row (a view field's row also names the data element's domain).
void CopyDataElementValues(const TEntityObjKW& ARow, TEntityObjKW& ADataElement)
{
    // The row has its columns prefixed by origin: FI for the field, DE for the data element, DO
    // for the domain. The language comes from the field's column.
    CopyValues(ARow, ADataElement,
               {{"FI_DD_DATAELEMENTNAME", "DD_DATAELEMENTNAME"},
                {"FI_DD_LANGUAGE_ID", "DD_LANGUAGE_ID"},
                {"DE_SHORT_DESC", "SHORT_DESC"},
                {"DE_LOGICAL_UNIQUENAME", "LOGICAL_UNIQUENAME"},
                {"DE_LONG_DESC", "LONG_DESC"},
                {"DE_DD_ORIGIN", "DD_ORIGIN"},
                {"DE_TECH_DESC", "TECH_DESC"}});
}

// The domain columns of a field row: a table field names its own domain, a view field its data element's.
void CopyDomainValues(const TEntityObjKW& ARow, TEntityObjKW& ADomain, const char* ADomainNameColumn)
{
    // The caller names the column holding the domain's name; the remaining columns are the same
    // for table and view fields.
    CopyValues(ARow, ADomain,
               {{ADomainNameColumn, "DD_DOMAINNAME"},
                {"FI_DD_LANGUAGE_ID", "DD_LANGUAGE_ID"},
                {"DO_SHORT_DESC", "SHORT_DESC"},
                {"DO_LOGICAL_UNIQUENAME", "LOGICAL_UNIQUENAME"},
                {"DO_LONG_DESC", "LONG_DESC"},
                {"DO_DD_DATATYPE", "DD_DATATYPE"},
                {"DO_DD_DATATYPE_ERP", "DD_DATATYPE_ERP"},
                {"DO_DATA_LENGTH", "DATA_LENGTH"},
                {"DO_DATA_DECIMALS", "DATA_DECIMALS"},
                {"DO_DD_LOOKUP_ENTITYNAME", "DD_LOOKUP_ENTITYNAME"},
                {"DO_DD_ORIGIN", "DD_ORIGIN"},
                {"DO_TECH_DESC", "TECH_DESC"}});
}

// The attribute link of the first value that is not empty; nil when all are.
TAttributeLinkKW* FirstNotEmpty(std::initializer_list<TAttributeLinkObjKW*> AValues)
{
    // The order of the arguments is the priority. Null, inactive and empty values are passed over,
    // and the result is the column, not its text.
    for (TAttributeLinkObjKW* v : AValues)
        if (v && v->Active() && !v->IsEmpty())
            return v->AttributeLink();
    return nullptr;
}

// "IN (:N0,:N1,...)" for the values, bound to AQry after SetSQL; "0=1" stands for an empty list so the
// statement still runs and returns nothing.
QString InCondition(const QString& AColumn, int ACount)
{
    if (ACount == 0)
        return QStringLiteral("0=1");
    QStringList names;
    for (int i = 0; i < ACount; ++i)
        names << QStringLiteral(":N") + QString::number(i);
    return AColumn + QStringLiteral(" IN (") + names.join(u',') + u')';
}

// The names must match those InCondition built: three values bind N0, N1 and N2. An empty list
// binds nothing, which fits its condition without parameters.
void BindIn(TADxQueryKW& AQry, const QVariantList& AValues)
{
    for (int i = 0; i < AValues.size(); ++i)
        AQry.ParamByName(QStringLiteral("N") + QString::number(i)).Value = AValues[i];
}

// Moves the items (sorted like the owners) to the owner whose key they carry: one pass over both.
template <class TOwnerList, class TOwner, class TItemList, class FKeyOf, class FOwnerKey, class FItems>
void DistributeItems(TOwnerList& AOwners, TItemList& AItems, FKeyOf AItemKey, FOwnerKey AOwnerKey, FItems AItemsOf)
{
    // Emptied first, so reading a second time does not add the items twice, and owners without
    // items end up with empty lists.
    for (TOwner* owner : AOwners)
        AItemsOf(*owner).Clear(true);
    int i = 0;
    // Each step either moves an item or goes on to the next owner, so the loop ends. With owners
    // A, B, C and items A, A, C, both A items move, B is passed with none, and C gets the last.
    // Keys are only compared for equality, so both queries may use the server's own sort order,
    // provided it is the same one. An item without an owner stops the distribution, as no later
    // owner matches it.
    while (AItems.Count() > 0 && i < AOwners.Count()) {
        auto* item = AItems.FirstEntityObj();
        TOwner* owner = AOwners[i];
        if (AItemKey(*item) == AOwnerKey(*owner))
            AItems.MoveEntityObjToEndOfList(item, AItemsOf(*owner));
        else
            ++i;
    }
}

} // namespace

bool TV_DD_Field::IsPKey() const { return KEY_FLAG() == TDD_Yes_No::dd_boolean_Yes; }

// The name of the parent field alone decides; the parent table's name is not looked at.
bool TV_DD_Field::HasParentRelationship() const { return !DD_PARENT_FIELDNAME().isEmpty(); }

// Rebuilds the list from joined rows. Each row fills the field and also the data element and
// domain objects inside it, so no further query per field is needed.
void TV_DD_FieldList::AssignFromFieldExtList(TV_DD_Field_ExtList& AFieldExtList)
{
    Clear(true);
    for (TV_DD_Field_Ext* row : AFieldExtList) {
        // The list creates the object and keeps it; the cast relies on the list making elements of
        // its own row class.
        auto* field = static_cast<TV_DD_Field*>(AppendEntityObj());
        CopyValues(*row, *field,
                   {{"FI_DD_TABLENAME", "DD_TABLENAME"},
                    {"FI_DD_FIELDNAME", "DD_FIELDNAME"},
                    {"FI_DD_LANGUAGE_ID", "DD_LANGUAGE_ID"},
                    {"FI_SHORT_DESC", "SHORT_DESC"},
                    {"FI_LOGICAL_UNIQUENAME", "LOGICAL_UNIQUENAME"},
                    {"FI_LONG_DESC", "LONG_DESC"},
                    {"FI_POSIT", "POSIT"},
                    {"FI_KEY_FLAG", "KEY_FLAG"},
                    {"FI_MANDATORY", "MANDATORY"},
                    {"FI_DD_DATAELEMENTNAME", "DD_DATAELEMENTNAME"},
                    {"FI_DD_DOMAINNAME", "DD_DOMAINNAME"},
                    {"FI_DD_PARENT_TABLENAME", "DD_PARENT_TABLENAME"},
                    {"FI_DD_PARENT_FIELDNAME", "DD_PARENT_FIELDNAME"},
                    {"FI_TECH_DESC", "TECH_DESC"}});
        CopyDataElementValues(*row, field->V_DD_DataElement);
        CopyDomainValues(*row, field->V_DD_Domain, "FI_DD_DOMAINNAME");
    }
}

// Goes through the fields in list order and returns at the first text found. Within a field its
// own texts come first, then the data element's, then the domain's, each time the long description
// before the technical one. Null means that no field has such a text.
TAttributeLinkKW* TV_DD_FieldList::GetFirstNotEmptyLongDescAttrLink() const
{
    for (TV_DD_Field* f : *this)
        if (TAttributeLinkKW* link = FirstNotEmpty({f->LONG_DESC_Obj(), f->TECH_DESC_Obj(),
                                                    f->V_DD_DataElement.LONG_DESC_Obj(),
                                                    f->V_DD_DataElement.TECH_DESC_Obj(), f->V_DD_Domain.LONG_DESC_Obj(),
                                                    f->V_DD_Domain.TECH_DESC_Obj()}))
            return link;
    return nullptr;
}

// The counterpart of AssignFromFieldExtList for views, with the view's type and name as part of
// each field's key.
void TV_DD_ViewFieldList::AssignFromViewFieldExtList(TV_DD_ViewField_ExtList& AViewFieldExtList)
{
    Clear(true);
    for (TV_DD_ViewField_Ext* row : AViewFieldExtList) {
        auto* field = static_cast<TV_DD_ViewField*>(AppendEntityObj());
        CopyValues(*row, *field,
                   {{"FI_DD_VIEWTYPE", "DD_VIEWTYPE"},
                    {"FI_DD_VIEWNAME", "DD_VIEWNAME"},
                    {"FI_DD_VIEWFIELDNAME", "DD_VIEWFIELDNAME"},
                    {"FI_DD_VIEWFIELDTYPE", "DD_VIEWFIELDTYPE"},
                    {"FI_DD_LANGUAGE_ID", "DD_LANGUAGE_ID"},
                    {"FI_SHORT_DESC", "SHORT_DESC"},
                    {"FI_LOGICAL_UNIQUENAME", "LOGICAL_UNIQUENAME"},
                    {"FI_LONG_DESC", "LONG_DESC"},
                    {"FI_POSIT", "POSIT"},
                    {"FI_DD_TABLENAME", "DD_TABLENAME"},
                    {"FI_DD_FIELDNAME", "DD_FIELDNAME"},
                    {"FI_DD_DATAELEMENTNAME", "DD_DATAELEMENTNAME"},
                    {"FI_TECH_DESC", "TECH_DESC"}});
        CopyDataElementValues(*row, field->V_DD_DataElement);
        // Copied separately because CopyDataElementValues also serves table rows, which do not
        // supply this column.
        CopyValues(*row, field->V_DD_DataElement, {{"DE_DD_DOMAINNAME", "DD_DOMAINNAME"}});
        CopyDomainValues(*row, field->V_DD_Domain, "DE_DD_DOMAINNAME");
    }
}

// Looks at the texts of the field and its data element; unlike the table version it leaves out the
// domain's.
TAttributeLinkKW* TV_DD_ViewFieldList::GetFirstNotEmptyLongDescAttrLink() const
{
    for (TV_DD_ViewField* f : *this)
        if (TAttributeLinkKW* link =
                FirstNotEmpty({f->LONG_DESC_Obj(), f->TECH_DESC_Obj(), f->V_DD_DataElement.LONG_DESC_Obj(),
                               f->V_DD_DataElement.TECH_DESC_Obj()}))
            return link;
    return nullptr;
}

// Names appear in list order, which is the order of POSIT after DBReadIncludingIndexItems. An
// index on A and B gives "A, B".
QString TV_DD_Index::IndexFieldNameList() const
{
    QStringList names;
    for (TV_DD_IndexItem* item : V_DD_IndexItemList)
        names << item->DD_FIELDNAME();
    return names.join(QStringLiteral(", "));
}

// Reads the indexes of one table in one language, then the items of all of them with a second
// query, and hands the items out by index name.
void TV_DD_IndexList::DBReadIncludingIndexItems(const QString& ATableName, const QString& ALanguage_ID,
                                                TERPModelExportBase* /*AModelExport*/)
{
    Clear(true);
    TV_DD_Index tmpl;
    tmpl.SetDD_TABLENAME(ATableName);
    tmpl.SetDD_LANGUAGE_ID(ALanguage_ID);
    // Sorted by index name because the item query sorts by the same column first; DistributeItems
    // needs both in the same order.
    TEntList::DBReadWhereFlds(*this, tmpl, QStringLiteral("DD_INDEXNAME"));
    QVariantList names;
    for (TV_DD_Index* index : *this)
        names << index->DD_INDEXNAME();
    TV_DD_IndexItemList items;
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(tmpl);
    // The secondary sort by POSIT puts the fields of each index in their proper order, since items
    // are appended to their owner as they come. For a table without indexes the condition is false
    // and the query returns no rows.
    qry->SetSQL({QStringLiteral("SELECT ") + OracleHint(tmpl) + QStringLiteral("* FROM V_DD_INDEXITEM"),
                 QStringLiteral("WHERE DD_TABLENAME = :TBL AND ") + InCondition(QStringLiteral("DD_INDEXNAME"), names.size()) +
                     QStringLiteral(" AND DD_LANGUAGE_ID = :LANG"),
                 QStringLiteral("ORDER BY DD_INDEXNAME, POSIT")});
    qry->ParamByName(QStringLiteral("TBL")).Value = ATableName;
    qry->ParamByName(QStringLiteral("LANG")).Value = ALanguage_ID;
    BindIn(*qry, names);
    qry->Open();
    items.ReadFromDataSet(*qry, nullptr);
    // The item list is only a station on the way: matched items move to their index, and what is
    // left goes with the local list.
    DistributeItems<TV_DD_IndexList, TV_DD_Index>(
        *this, items, [](TEntityObjKW& AItem) { return static_cast<TV_DD_IndexItem&>(AItem).DD_INDEXNAME(); },
        [](TV_DD_Index& AIndex) { return AIndex.DD_INDEXNAME(); },
        [](TV_DD_Index& AIndex) -> TEntityObjListKW& { return AIndex.V_DD_IndexItemList; });
}

// An item without a child field has nothing to join on; the fixed value then tells the two cases
// apart.
bool TV_DD_RelationshipItem::IsGenericOrConstant() const { return DD_CHILD_FIELDNAME().isEmpty(); }

// Without a child field and without a fixed value. IsConstant is the opposite case, so an item is
// at most one of the two.
bool TV_DD_RelationshipItem::IsGeneric() const
{
    return IsGenericOrConstant() && DD_CHILD_FIELDVALUE_FIXED().isEmpty();
}

bool TV_DD_RelationshipItem::IsConstant() const
{
    return IsGenericOrConstant() && !DD_CHILD_FIELDVALUE_FIXED().isEmpty();
}

// Searches from the end, so the answer depends on the items being in POSIT order. Null if there
// are no items, or if none names a child field.
TV_DD_RelationshipItem* TV_DD_Relationship::LastRelationshipItemNotGenericOrConstant() const
{
    for (int i = RelationshipItemList.Count() - 1; i >= 0; --i)
        if (!RelationshipItemList[i]->IsGenericOrConstant())
            return RelationshipItemList[i];
    return nullptr;
}

// Reads the relationships in which ATable is the child, those leading to its parents, together
// with their items. It works like the reading of indexes, with the relationship id as the key.
void TV_DD_RelationshipList::DBReadIncludingRelationshipItems(const TV_DD_Table& ATable)
{
    Clear(true);
    TV_DD_Relationship tmpl;
    tmpl.SetDD_CHILD_TABLENAME(ATable.DD_TABLENAME());
    tmpl.SetDD_LANGUAGE_ID(ATable.DD_LANGUAGE_ID());
    // The id must lead the sort order here and in the item query below, or items would miss their
    // owner in DistributeItems.
    TEntList::DBReadWhereFlds(*this, tmpl, QStringLiteral("DD_RELATIONSHIP_ID"));
    QVariantList ids;
    for (TV_DD_Relationship* rel : *this)
        ids << rel->DD_RELATIONSHIP_ID();
    TV_DD_RelationshipItemList items;
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(tmpl);
    // A table without parents gives the condition 0=1, so the language can still be bound and the
    // statement runs.
    qry->SetSQL({QStringLiteral("SELECT ") + OracleHint(tmpl) + QStringLiteral("* FROM V_DD_RELATIONSHIPITEM"),
                 QStringLiteral("WHERE ") + InCondition(QStringLiteral("DD_RELATIONSHIP_ID"), ids.size()) +
                     QStringLiteral(" AND DD_LANGUAGE_ID = :LANG"),
                 QStringLiteral("ORDER BY DD_RELATIONSHIP_ID, POSIT")});
    qry->ParamByName(QStringLiteral("LANG")).Value = ATable.DD_LANGUAGE_ID();
    BindIn(*qry, ids);
    qry->Open();
    items.ReadFromDataSet(*qry, nullptr);
    DistributeItems<TV_DD_RelationshipList, TV_DD_Relationship>(
        *this, items,
        [](TEntityObjKW& AItem) { return static_cast<TV_DD_RelationshipItem&>(AItem).DD_RELATIONSHIP_ID(); },
        [](TV_DD_Relationship& ARel) { return ARel.DD_RELATIONSHIP_ID(); },
        [](TV_DD_Relationship& ARel) -> TEntityObjListKW& { return ARel.RelationshipItemList; });
}

// Reads four columns of each relationship and no items. With AParents the table is matched as the
// child, which yields its parents; otherwise it is matched as the parent, which yields its
// children.
void TV_DD_RelationshipList::ReadRelationships(const TV_DD_Table& ATable, bool AIncludeNotIdentifyingRelat,
                                               bool AParents)
{
    Clear(true);
    TV_DD_Relationship scope;
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(scope);
    QStringList sql{QStringLiteral("SELECT DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, DD_RELATTYPE "
                                   "FROM DD_RELATIONSHIP"),
                    AParents ? QStringLiteral("WHERE DD_CHILD_TABLENAME = :TBL")
                             : QStringLiteral("WHERE DD_PARENT_TABLENAME = :TBL")};
    if (!AIncludeNotIdentifyingRelat)
        sql << QStringLiteral("AND DD_RELATTYPE = :TYP");
    // The order of the rows decides which tables come first under the entity limit: keep it stable.
    sql << QStringLiteral("ORDER BY DD_RELATIONSHIP_ID");
    qry->SetSQL(sql);
    qry->ParamByName(QStringLiteral("TBL")).Value = ATable.DD_TABLENAME();
    // The same test as above where the condition was added: the parameter exists in the statement
    // only in that case.
    if (!AIncludeNotIdentifyingRelat)
        qry->ParamByName(QStringLiteral("TYP")).Value =
            TDD_RelatType_Enum::TypeToString(TDD_RelatType::dd_relattype_Ident);
    qry->Open();
    ReadFromDataSet(*qry, nullptr);
}

void TV_DD_RelationshipList::ReadParentRelationships(const TV_DD_Table& ATable, bool AIncludeNotIdentifyingRelat)
{
    ReadRelationships(ATable, AIncludeNotIdentifyingRelat, true);
}

void TV_DD_RelationshipList::ReadChildRelationships(const TV_DD_Table& ATable, bool AIncludeNotIdentifyingRelat)
{
    ReadRelationships(ATable, AIncludeNotIdentifyingRelat, false);
}

void TV_DD_RelationshipList::SortByLastRelatItemPosit()
{
    // A stable sort keeps relationships of equal position (and all those without a real last item)
    // in the order they were read.
    std::vector<std::pair<TV_DD_Relationship*, int>> keyed;
    // The key is the position in the child table of the last field that really takes part, or -1
    // without such a field. The items must have been read before; otherwise every key is -1 and
    // the order does not change.
    for (TV_DD_Relationship* rel : *this) {
        const TV_DD_RelationshipItem* last = rel->LastRelationshipItemNotGenericOrConstant();
        keyed.emplace_back(rel, last ? last->CHILD_FIELD_POSIT() : -1);
    }
    // Negative keys go to the end: positions 3, -1, 1 become 1, 3, -1. Two negative keys compare
    // as equal, which the sort requires of a consistent order.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& A, const auto& B) {
        if (B.second < 0)
            return A.second >= 0;
        if (A.second < 0)
            return false;
        return A.second < B.second;
    });
    // Places 0 to i - 1 are already final, so each object moves forward or stays. Its index is
    // looked up anew each time, because earlier moves shift the objects behind them.
    for (int i = 0; i < static_cast<int>(keyed.size()); ++i)
        Move(IndexOf(keyed[static_cast<size_t>(i)].first), i);
}

// Loads fields, parent relationships and indexes into the table's own lists. Without an export
// object there are no options to ask, so fields and indexes are both read.
void TV_DD_Table::DBReadAllRelatedObjects(bool AReadParentRelationships, TERPModelExportBase* AModelExport)
{
    try {
        if (!AModelExport || AModelExport->IncludeAttributes) {
            TV_DD_Field_Ext tmpl;
            tmpl.SetFI_DD_TABLENAME(DD_TABLENAME());
            tmpl.SetFI_DD_LANGUAGE_ID(DD_LANGUAGE_ID());
            TV_DD_Field_ExtList rows;
            // Reading in POSIT order fixes the order of the field list, since the rows are taken
            // over one by one.
            TEntList::DBReadWhereFlds(rows, tmpl, QStringLiteral("FI_POSIT"));
            V_FieldList.AssignFromFieldExtList(rows);
        }
        // Depends on the parameter alone; the options of the export are not consulted.
        if (AReadParentRelationships)
            V_ParentRelatList.DBReadIncludingRelationshipItems(*this);
        if (!AModelExport || AModelExport->IncludeIndices)
            V_IndexList.DBReadIncludingIndexItems(DD_TABLENAME(), DD_LANGUAGE_ID(), AModelExport);
    } catch (const std::exception& e) {
        // The entry goes into the export's log first, because the error raised afterwards leaves
        // this method. That error adds the table's name, which the original text need not contain.
        if (AModelExport)
            AModelExport->AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrError,
                                                     QStringLiteral("Error raised in TV_DD_Table.DBReadAllRelatedObjects"),
                                                     true, ErrText(e));
        SchemabankError(QStringLiteral("Export Error raised in Table ") + DD_TABLENAME() + QStringLiteral("/ Error: ") +
                        ErrText(e));
    }
}

// Finds the views through their fields: a view belongs to the table if at least one of its fields
// comes from it.
void TV_DD_Table::InitV_ViewList()
{
    V_ViewList.Clear(true);
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(*this);
    // A view has one row per field, so DISTINCT keeps a view that uses several fields of the table
    // from being listed more than once.
    qry->SetSQL({QStringLiteral("SELECT DISTINCT DD_VIEWTYPE, DD_VIEWNAME FROM DD_VIEWFIELD WHERE "
                                "DD_TABLENAME=:P_DD_TABLENAME ORDER BY DD_VIEWTYPE, DD_VIEWNAME")});
    qry->ParamByName(QStringLiteral("P_DD_TABLENAME")).Value = DD_TABLENAME();
    qry->Open();
    const QString language = ListLanguage(DD_LANGUAGE_ID());
    for (; !qry->Eof(); qry->Next()) {
        auto* view = static_cast<TV_DD_View*>(V_ViewList.AppendEntityObj());
        view->SetDD_VIEWTYPE(TDD_ViewType_Enum::StringToType(qry->FieldByName(QStringLiteral("DD_VIEWTYPE")).AsString()));
        view->SetDD_VIEWNAME(qry->FieldByName(QStringLiteral("DD_VIEWNAME")).AsString());
        // An unknown language is left unset instead of being set to an empty text. Type, name and
        // language are the values the read below starts from.
        if (!language.isEmpty())
            view->SetDD_LANGUAGE_ID(language);
        TEnt::DBReadWhereFlds(*view);
    }
}

// The reverse of InitV_ViewList: collects the tables that the fields of this view come from, each
// once and sorted by name.
void TV_DD_View::InitV_TableList()
{
    V_DD_TableList.Clear(true);
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(*this);
    // Calculated view fields have no table: they give no base table.
    qry->SetSQL({QStringLiteral("SELECT DISTINCT DD_TABLENAME FROM DD_VIEWFIELD WHERE DD_VIEWTYPE=:P_DD_VIEWTYPE "
                                "AND DD_VIEWNAME=:P_DD_VIEWNAME AND DD_TABLENAME IS NOT NULL ORDER BY DD_TABLENAME")});
    // Type and name together identify a view, so both are bound; the type is stored as its code.
    qry->ParamByName(QStringLiteral("P_DD_VIEWTYPE")).Value = TDD_ViewType_Enum::TypeToString(DD_VIEWTYPE());
    qry->ParamByName(QStringLiteral("P_DD_VIEWNAME")).Value = DD_VIEWNAME();
    qry->Open();
    const QString language = ListLanguage(DD_LANGUAGE_ID());
    for (; !qry->Eof(); qry->Next()) {
        const QString name = qry->FieldByName(QStringLiteral("DD_TABLENAME")).AsString();
        // The statement excludes NULL, but on servers that tell an empty text from NULL such a
        // name can still arrive.
        if (name.isEmpty())
            continue;
        auto* table = static_cast<TV_DD_Table*>(V_DD_TableList.AppendEntityObj());
        table->SetDD_TABLENAME(name);
        if (!language.isEmpty())
            table->SetDD_LANGUAGE_ID(language);
        TEnt::DBReadWhereFlds(*table);
    }
}

// Loads the view's fields and its base tables. Errors are treated as for a table: logged if there
// is an export, then raised again with the view's name.
void TV_DD_View::DBReadAllRelatedObjects(TERPModelExportBase* AModelExport)
{
    try {
        if (!AModelExport || AModelExport->IncludeAttributes) {
            TV_DD_ViewField_Ext tmpl;
            tmpl.SetFI_DD_VIEWTYPE(DD_VIEWTYPE());
            tmpl.SetFI_DD_VIEWNAME(DD_VIEWNAME());
            tmpl.SetFI_DD_LANGUAGE_ID(DD_LANGUAGE_ID());
            TV_DD_ViewField_ExtList rows;
            TEntList::DBReadWhereFlds(rows, tmpl, QStringLiteral("FI_POSIT"));
            V_DD_ViewFieldList.AssignFromViewFieldExtList(rows);
        }
        // Outside the test for attributes, so the base tables are read even when the export leaves
        // out the fields.
        InitV_TableList();
    } catch (const std::exception& e) {
        if (AModelExport)
            AModelExport->AddChildSingleLogToCurrent(TLogTreeMessageResultKW::ltrError,
                                                     QStringLiteral("Error raised in TV_DD_View.DBReadAllRelatedObjects"),
                                                     true, ErrText(e));
        SchemabankError(QStringLiteral("Export Error raised in View ") + DD_VIEWNAME() + QStringLiteral("/ Error: ") +
                        ErrText(e));
    }
}
