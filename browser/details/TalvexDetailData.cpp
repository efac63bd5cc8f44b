/*
 * Loads the details of one table or view from the repository into plain value objects and answers
 * questions about them. Each Read fetches the head row first, gives up with null if there is none,
 * then runs one query per kind of child row and attaches the rows to the object. All these queries
 * go through TDetailQuery, which adds the language condition and records the statement text in a
 * shared list until TakeDetailStatements empties it. The list of views using a table is read
 * separately by InitViewList. Deletion of a relationship works on entity objects and a transaction
 * instead.
 */
#include "TalvexDetailData.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dmTalvex.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"

#include "dac/DacTransaction.h"

#include <algorithm>

namespace {

// ASql must already contain a WHERE and no ORDER BY, since the language condition is appended with
// AND. "... WHERE DD_TABLENAME = :TBL" becomes "... = :TBL AND DD_LANGUAGE_ID = :LANG ORDER BY
// DD_INDEXNAME"; with a single language the middle part is absent.
QString DetailSql(QString ASql, const TDetailLanguageKW& ALang, const QString& ALangColumn, const QString& AOrderBy)
{
    if (ALang.MoreThanOne)
        ASql += QStringLiteral(" AND ") + ALangColumn + QStringLiteral(" = :LANG");
    if (!AOrderBy.isEmpty())
        ASql += QStringLiteral(" ORDER BY ") + AOrderBy;
    return ASql;
}

// The statements run since the last call of TakeDetailStatements (query-plan checks).
QStringList& Statements()
{
    // One list for the whole process, filled by the constructor of TDetailQuery, so a statement
    // counts as soon as its query is prepared, before Open.
    static QStringList list;
    return list;
}

// A statement on the repository connection with its parameters bound; ALangColumn gets the language
// condition when the repository holds more than one language.
class TDetailQuery
{
public:
    // Prepares the query without running it: the caller still binds its own parameters with Bind
    // and then calls Open, before the first Eof or field access.
    TDetailQuery(const QString& ASql, const TDetailLanguageKW& ALang, const QString& ALangColumn,
                 const QString& AOrderBy)
        : FQuery(std::make_unique<TADxQueryKW>())
    {
        // The repository connection by its registered name, so that reading needs no entity objects.
        FQuery->SetConnectionName(QStringLiteral("TALVEX"));
        const QString sql = DetailSql(ASql, ALang, ALangColumn, AOrderBy);
        Statements().append(sql);
        // The 33rd statement pushes out the oldest, so the list does not grow when nobody takes
        // it.
        if (Statements().size() > 32) // only the recent ones matter
            Statements().removeFirst();
        FQuery->SetSQLText(sql);
        // Must test the same flag as DetailSql, because :LANG exists in the text only when that
        // flag is set.
        if (ALang.MoreThanOne)
            FQuery->ParamByName(QStringLiteral("LANG")).Value = ALang.LanguageID;
    }
    // Returns the query itself so that several parameters and the Open can be chained in one
    // statement.
    TDetailQuery& Bind(const QString& AName, const QVariant& AValue)
    {
        FQuery->ParamByName(AName).Value = AValue;
        return *this;
    }
    void Open() { FQuery->Open(); }
    bool Eof() const { return FQuery->Eof(); }
    void Next() { FQuery->Next(); }
    QString S(const char* AField) const { return FQuery->FieldByName(QString::fromLatin1(AField)).AsString(); }
    // Goes through text, so padded values such as " 12 " are read as 12; an empty value or text
    // that is not a whole number gives 0.
    int I(const char* AField) const
    {
        return FQuery->FieldByName(QString::fromLatin1(AField)).Value().toString().trimmed().toInt();
    }

private:
    std::unique_ptr<TADxQueryKW> FQuery;
};

} // namespace

// Takes the language state from the global settings objects. Each is tested on its own, so a
// setting that does not exist leaves the member at its initial value.
TDetailLanguageKW TDetailLanguageKW::Current()
{
    TDetailLanguageKW lang;
    if (TalvexRepoSetting)
        lang.MoreThanOne = TalvexRepoSetting->RepoMoreThanOneLanguage();
    if (TalvexProgSetting)
        lang.LanguageID = TalvexProgSetting->CurrentRepoLanguage_ID;
    return lang;
}

// Looks at the last item only and does not search backwards: if that one is constant or generic
// the result is null, even when earlier items are ordinary. The pointer refers into Items and is
// valid only until that list changes.
const TDetailRelatItemKW* TDetailRelationshipKW::LastRelationshipItemNotGenericOrConstant() const
{
    if (Items.isEmpty())
        return nullptr;
    const TDetailRelatItemKW& last = Items.last();
    return last.IsConstant() || last.IsGeneric() ? nullptr : &last;
}

// Follows the order of Items, which Read fills by POSIT; items A and B give "A, B", and an index
// without items gives an empty string.
QString TDetailIndexKW::IndexFieldNameList() const
{
    QStringList names;
    for (const TDetailIndexItemKW& item : Items)
        names << item.Field;
    return names.join(QStringLiteral(", "));
}

// The order is a contract: FirstNotEmptyDescPage returns a position in this list, so 0 and 1 are
// the field's own texts, 2 and 3 those of its data element, 4 and 5 those of its domain.
// Reordering the texts changes the meaning of that number.
QStringList FieldDescriptions(const TDetailFieldKW& AField)
{
    return {AField.LongDesc, AField.TechDesc, AField.DELongDesc, AField.DETechDesc, AField.DOLongDesc, AField.DOTechDesc};
}

// Reads everything about the table except its views. Null means that no head row matched the name,
// and also the language when that is filtered.
std::unique_ptr<TTableDetailKW> TTableDetailKW::Read(const QString& ATableName, const TDetailLanguageKW& ALang)
{
    TDetailQuery head(QStringLiteral("SELECT DD_TABLENAME, SHORT_DESC, LONG_DESC, TECH_DESC, DD_TABLETYPE, "
                                     "PHYSICAL_TABLENAME FROM V_DD_TABLE WHERE DD_TABLENAME = :TBL"),
                      ALang, QStringLiteral("DD_LANGUAGE_ID"), {});
    head.Bind(QStringLiteral("TBL"), ATableName).Open();
    if (head.Eof())
        return nullptr;
    auto t = std::make_unique<TTableDetailKW>();
    // The name as stored, not the argument, is used for all the queries below, so a difference in
    // spelling that the database tolerated here cannot affect them.
    t->Name = head.S("DD_TABLENAME");
    t->ShortDesc = head.S("SHORT_DESC");
    t->LongDesc = head.S("LONG_DESC");
    t->TechDesc = head.S("TECH_DESC");
    t->TableType = head.S("DD_TABLETYPE");
    t->PhysicalName = head.S("PHYSICAL_TABLENAME");

    // The field order in the list is the order of position, with the name deciding between equal
    // positions.
    TDetailQuery fields(
        QStringLiteral("SELECT FI_DD_FIELDNAME, FI_SHORT_DESC, FI_LONG_DESC, FI_TECH_DESC, FI_POSIT, FI_KEY_FLAG, "
                       "FI_MANDATORY, FI_DD_PARENT_TABLENAME, FI_DD_PARENT_FIELDNAME, FI_DD_DATAELEMENTNAME, "
                       "DE_SHORT_DESC, DE_LONG_DESC, DE_TECH_DESC, FI_DD_DOMAINNAME, DO_SHORT_DESC, DO_LONG_DESC, "
                       "DO_TECH_DESC, DO_DD_DATATYPE, DO_DD_DATATYPE_ERP, DO_DATA_LENGTH, DO_DATA_DECIMALS, "
                       "DO_DD_LOOKUP_ENTITYNAME FROM V_DD_FIELD_EXT WHERE FI_DD_TABLENAME = :TBL"),
        ALang, QStringLiteral("FI_DD_LANGUAGE_ID"), QStringLiteral("FI_POSIT, FI_DD_FIELDNAME"));
    fields.Bind(QStringLiteral("TBL"), t->Name).Open();
    for (; !fields.Eof(); fields.Next()) {
        TDetailFieldKW f;
        f.TableName = t->Name;
        f.Name = fields.S("FI_DD_FIELDNAME");
        f.ShortDesc = fields.S("FI_SHORT_DESC");
        f.LongDesc = fields.S("FI_LONG_DESC");
        f.TechDesc = fields.S("FI_TECH_DESC");
        f.Posit = fields.I("FI_POSIT");
        f.KeyFlag = fields.S("FI_KEY_FLAG");
        f.Mandatory = fields.S("FI_MANDATORY");
        f.ParentTable = fields.S("FI_DD_PARENT_TABLENAME");
        f.ParentField = fields.S("FI_DD_PARENT_FIELDNAME");
        f.DataElement = fields.S("FI_DD_DATAELEMENTNAME");
        f.DEShortDesc = fields.S("DE_SHORT_DESC");
        f.DELongDesc = fields.S("DE_LONG_DESC");
        f.DETechDesc = fields.S("DE_TECH_DESC");
        f.Domain = fields.S("FI_DD_DOMAINNAME");
        f.DOShortDesc = fields.S("DO_SHORT_DESC");
        f.DOLongDesc = fields.S("DO_LONG_DESC");
        f.DOTechDesc = fields.S("DO_TECH_DESC");
        f.DataType = fields.S("DO_DD_DATATYPE");
        f.DataTypeERP = fields.S("DO_DD_DATATYPE_ERP");
        f.Length = fields.I("DO_DATA_LENGTH");
        f.Decimals = fields.I("DO_DATA_DECIMALS");
        f.LookupEntity = fields.S("DO_DD_LOOKUP_ENTITYNAME");
        t->Fields << f;
    }

    // Only relationships in which this table is the child are read. The order by ID is needed by
    // the merge with the items further down.
    TDetailQuery relats(QStringLiteral("SELECT DD_RELATIONSHIP_ID, SHORT_DESC, LONG_DESC, TECH_DESC, "
                                       "DD_PARENT_TABLENAME, PARENTTBL_SHORTDESC, DD_CHILD_TABLENAME, DD_RELATTYPE, "
                                       "DD_CARDINALITY, DD_ORIGIN FROM V_DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME = :TBL"),
                        ALang, QStringLiteral("DD_LANGUAGE_ID"), QStringLiteral("DD_RELATIONSHIP_ID"));
    relats.Bind(QStringLiteral("TBL"), t->Name).Open();
    for (; !relats.Eof(); relats.Next()) {
        TDetailRelationshipKW r;
        r.Id = relats.I("DD_RELATIONSHIP_ID");
        r.ShortDesc = relats.S("SHORT_DESC");
        r.LongDesc = relats.S("LONG_DESC");
        r.TechDesc = relats.S("TECH_DESC");
        r.ParentTable = relats.S("DD_PARENT_TABLENAME");
        r.ParentTableShortDesc = relats.S("PARENTTBL_SHORTDESC");
        r.ChildTable = relats.S("DD_CHILD_TABLENAME");
        r.RelatType = relats.S("DD_RELATTYPE");
        r.Cardinality = relats.S("DD_CARDINALITY");
        r.Origin = relats.S("DD_ORIGIN");
        t->Relationships << r;
    }
    // One query fetches the items of all relationships together, instead of one query for each;
    // without relationships it is skipped.
    if (!t->Relationships.isEmpty()) {
        TDetailQuery items(
            QStringLiteral("SELECT DD_RELATIONSHIP_ID, POSIT, DD_PARENT_FIELDNAME, DD_CHILD_FIELDNAME, "
                           "DD_CHILD_FIELDVALUE_FIXED, PARENT_FIELD_SHORT_DESC, CHILD_FIELD_SHORT_DESC, "
                           "CHILD_FIELD_POSIT FROM V_DD_RELATIONSHIPITEM WHERE DD_RELATIONSHIP_ID IN "
                           "(SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME = :TBL)"),
            ALang, QStringLiteral("DD_LANGUAGE_ID"), QStringLiteral("DD_RELATIONSHIP_ID, POSIT"));
        items.Bind(QStringLiteral("TBL"), t->Name).Open();
        // Position of the merge in Relationships. Both results are sorted by ID, so it only moves
        // forward and is never reset between items.
        int at = 0;
        for (; !items.Eof(); items.Next()) {
            const int id = items.I("DD_RELATIONSHIP_ID");
            // With relationships 3, 7, 9 and items of 3, 3, 8, 9, both items of 3 go to index 0,
            // item 8 moves on to index 2 and is skipped there, and item 9 then matches at index 2.
            while (at < t->Relationships.size() && t->Relationships[at].Id < id)
                ++at;
            // An item whose relationship is not in the list is dropped. The position stays where
            // it is, since a later item may still belong to that entry.
            if (at >= t->Relationships.size() || t->Relationships[at].Id != id)
                continue;
            TDetailRelatItemKW i;
            i.Posit = items.I("POSIT");
            i.ParentField = items.S("DD_PARENT_FIELDNAME");
            i.ParentFieldShortDesc = items.S("PARENT_FIELD_SHORT_DESC");
            i.ChildField = items.S("DD_CHILD_FIELDNAME");
            i.ChildFieldShortDesc = items.S("CHILD_FIELD_SHORT_DESC");
            i.ChildFixedValue = items.S("DD_CHILD_FIELDVALUE_FIXED");
            i.ChildPosit = items.I("CHILD_FIELD_POSIT");
            t->Relationships[at].Items << i;
        }
    }

    TDetailQuery indexes(QStringLiteral("SELECT DD_INDEXNAME, DD_INDEXTYPE FROM V_DD_INDEX WHERE DD_TABLENAME = :TBL"),
                         ALang, QStringLiteral("DD_LANGUAGE_ID"), QStringLiteral("DD_INDEXNAME"));
    indexes.Bind(QStringLiteral("TBL"), t->Name).Open();
    // The indexes start with empty item lists, which the next query fills.
    for (; !indexes.Eof(); indexes.Next())
        t->Indexes << TDetailIndexKW{indexes.S("DD_INDEXNAME"), indexes.S("DD_INDEXTYPE"), {}};
    if (!t->Indexes.isEmpty()) {
        TDetailQuery items(QStringLiteral("SELECT DD_INDEXNAME, DD_FIELDNAME, SHORT_DESC, DESCENDING FROM "
                                          "V_DD_INDEXITEM WHERE DD_TABLENAME = :TBL"),
                           ALang, QStringLiteral("DD_LANGUAGE_ID"), QStringLiteral("DD_INDEXNAME, POSIT"));
        items.Bind(QStringLiteral("TBL"), t->Name).Open();
        // Items are matched to their index by exact name rather than by a merge, so only their
        // order within one index matters, and that comes from POSIT. An item with an unknown index
        // name is left out.
        for (; !items.Eof(); items.Next()) {
            const QString name = items.S("DD_INDEXNAME");
            for (TDetailIndexKW& idx : t->Indexes)
                if (idx.Name == name) {
                    // The flag is trimmed before the comparison because a fixed-width column may
                    // pad it; anything other than "Y" counts as ascending.
                    idx.Items << TDetailIndexItemKW{items.S("DD_FIELDNAME"), items.S("SHORT_DESC"),
                                                    items.S("DESCENDING").trimmed() == QLatin1String("Y")};
                    break;
                }
        }
    }
    return t;
}

// Needs Name to be set, as it is after Read. DISTINCT keeps a view that uses several fields of
// this table from appearing once for each field.
void TTableDetailKW::InitViewList(const TDetailLanguageKW& ALang)
{
    // Cleared first, so that a repeated call replaces the list instead of doubling it.
    Views.clear();
    TDetailQuery q(QStringLiteral("SELECT DISTINCT V.DD_VIEWTYPE, V.DD_VIEWNAME, V.SHORT_DESC FROM DD_VIEWFIELD F "
                                  "JOIN V_DD_VIEW V ON V.DD_VIEWTYPE = F.DD_VIEWTYPE AND V.DD_VIEWNAME = F.DD_VIEWNAME "
                                  "WHERE F.DD_TABLENAME = :TBL"),
                   ALang, QStringLiteral("V.DD_LANGUAGE_ID"), QStringLiteral("V.DD_VIEWTYPE, V.DD_VIEWNAME"));
    q.Bind(QStringLiteral("TBL"), Name).Open();
    for (; !q.Eof(); q.Next())
        Views << TDetailViewRefKW{q.S("DD_VIEWTYPE"), q.S("DD_VIEWNAME"), q.S("SHORT_DESC")};
    // Set even when no view was found, so an empty list that has been read can be told from one
    // not read yet.
    ViewsRead = true;
}

// Orders the relationships by the child field position of their last item. Last positions of 5, no
// items and 2 come out as no items, 2, 5, because a missing item counts as 0. Ties keep their
// former order, which after Read is that of the ID. Afterwards the list is no longer sorted by ID,
// so nothing may rely on that order.
void TTableDetailKW::SortByLastRelatItemPosit()
{
    std::stable_sort(Relationships.begin(), Relationships.end(),
                     [](const TDetailRelationshipKW& a, const TDetailRelationshipKW& b) {
                         const int pa = a.Items.isEmpty() ? 0 : a.Items.last().ChildPosit;
                         const int pb = b.Items.isEmpty() ? 0 : b.Items.last().ChildPosit;
                         return pa < pb;
                     });
}

// Goes field by field, not page by page: if the first field has only a data element technical
// text, the result is 3, even when the second field has a long text on page 0. Texts of blanks
// count as empty, and -1 means that no field has any text.
int TTableDetailKW::FirstNotEmptyDescPage() const
{
    for (const TDetailFieldKW& f : Fields) {
        const QStringList texts = FieldDescriptions(f);
        for (int i = 0; i < texts.size(); ++i)
            if (!texts[i].trimmed().isEmpty())
                return i;
    }
    return -1;
}

// Ignores case and returns the first match, or -1 if there is none, so the result must be checked
// before it is used as an index.
int TTableDetailKW::FieldIndexByName(const QString& AName) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(AName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Works like the reading of a table, but a view is identified by type and name together, so both
// are bound in every query.
std::unique_ptr<TViewDetailKW> TViewDetailKW::Read(const QString& AViewType, const QString& AViewName,
                                                   const TDetailLanguageKW& ALang)
{
    TDetailQuery head(QStringLiteral("SELECT DD_VIEWTYPE, DD_VIEWNAME, SHORT_DESC, LOGICAL_UNIQUENAME, LONG_DESC, "
                                     "TECH_DESC FROM V_DD_VIEW WHERE DD_VIEWTYPE = :VT AND DD_VIEWNAME = :VN"),
                      ALang, QStringLiteral("DD_LANGUAGE_ID"), {});
    head.Bind(QStringLiteral("VT"), AViewType).Bind(QStringLiteral("VN"), AViewName).Open();
    if (head.Eof())
        return nullptr;
    auto v = std::make_unique<TViewDetailKW>();
    v->ViewType = head.S("DD_VIEWTYPE");
    v->Name = head.S("DD_VIEWNAME");
    v->ShortDesc = head.S("SHORT_DESC");
    v->LogicalName = head.S("LOGICAL_UNIQUENAME");
    v->LongDesc = head.S("LONG_DESC");
    v->TechDesc = head.S("TECH_DESC");

    TDetailQuery fields(QStringLiteral("SELECT FI_DD_VIEWFIELDNAME, FI_DD_VIEWFIELDTYPE, FI_SHORT_DESC, FI_LONG_DESC, "
                                       "FI_TECH_DESC, FI_POSIT, FI_DD_TABLENAME, FI_DD_FIELDNAME, FI_DD_DATAELEMENTNAME, "
                                       "DE_SHORT_DESC, DE_LONG_DESC, DE_TECH_DESC FROM V_DD_VIEWFIELD_EXT "
                                       "WHERE FI_DD_VIEWTYPE = :VT AND FI_DD_VIEWNAME = :VN"),
                        ALang, QStringLiteral("FI_DD_LANGUAGE_ID"), QStringLiteral("FI_POSIT, FI_DD_VIEWFIELDNAME"));
    // The stored key from the head row is bound here and below, not the arguments.
    fields.Bind(QStringLiteral("VT"), v->ViewType).Bind(QStringLiteral("VN"), v->Name).Open();
    for (; !fields.Eof(); fields.Next()) {
        TDetailViewFieldKW f;
        f.Name = fields.S("FI_DD_VIEWFIELDNAME");
        f.ViewFieldType = fields.S("FI_DD_VIEWFIELDTYPE");
        f.ShortDesc = fields.S("FI_SHORT_DESC");
        f.LongDesc = fields.S("FI_LONG_DESC");
        f.TechDesc = fields.S("FI_TECH_DESC");
        f.Posit = fields.I("FI_POSIT");
        f.TableName = fields.S("FI_DD_TABLENAME");
        f.FieldName = fields.S("FI_DD_FIELDNAME");
        f.DataElement = fields.S("FI_DD_DATAELEMENTNAME");
        f.DEShortDesc = fields.S("DE_SHORT_DESC");
        f.DELongDesc = fields.S("DE_LONG_DESC");
        f.DETechDesc = fields.S("DE_TECH_DESC");
        v->Fields << f;
    }

    // Derives the tables from the view's fields, each listed once although several fields may come
    // from it. The join drops fields whose table name has no row in V_DD_TABLE.
    TDetailQuery tables(QStringLiteral("SELECT DISTINCT T.DD_TABLENAME, T.SHORT_DESC FROM DD_VIEWFIELD F "
                                       "JOIN V_DD_TABLE T ON T.DD_TABLENAME = F.DD_TABLENAME "
                                       "WHERE F.DD_VIEWTYPE = :VT AND F.DD_VIEWNAME = :VN"),
                        ALang, QStringLiteral("T.DD_LANGUAGE_ID"), QStringLiteral("T.DD_TABLENAME"));
    tables.Bind(QStringLiteral("VT"), v->ViewType).Bind(QStringLiteral("VN"), v->Name).Open();
    for (; !tables.Eof(); tables.Next())
        v->Tables << TDetailTableRefKW{tables.S("DD_TABLENAME"), tables.S("SHORT_DESC")};
    return v;
}

int TViewDetailKW::FirstNotEmptyDescPage() const
{
    for (const TDetailViewFieldKW& f : Fields) {
        // The position in this array is the page number. It has four entries, as view fields carry
        // no domain texts, and the first four match the order of FieldDescriptions.
        const QString texts[] = {f.LongDesc, f.TechDesc, f.DELongDesc, f.DETechDesc};
        for (int i = 0; i < 4; ++i)
            if (!texts[i].trimmed().isEmpty())
                return i;
    }
    return -1;
}

// Compares the name exactly, including case, unlike FieldIndexByName; a table not in the list
// gives an empty string.
QString TViewDetailKW::BaseTableShortDesc(const QString& ATableName) const
{
    for (const TDetailTableRefKW& t : Tables)
        if (t.Name == ATableName)
            return t.ShortDesc;
    return {};
}

QStringList TakeDetailStatements()
{
    QStringList taken;
    // The swap hands over the collected texts and leaves the shared list empty, so the next call
    // returns only what was prepared in between.
    taken.swap(Statements());
    return taken;
}

// Sort keys are column + 1 with the sign as direction, so that column 0 can be descending too. For
// column 2, a last key of 0 gives 3, then 3 gives -3, and -3 gives 3 again; choosing another
// column starts ascending. The result suits SortDetailList and is not 0 for a valid column.
int NextSortKey(int ALastKey, int AColumn)
{
    return ALastKey == AColumn + 1 ? -(AColumn + 1) : AColumn + 1;
}

// Returns false, before any transaction is opened, if there is no such relationship. Otherwise it
// deletes the dependent rows, then the relationship, and brings both tables involved up to date.
bool DeleteRelationshipWithItems(int ARelationshipID)
{
    TDD_Relationship relat;
    relat.SetDD_RELATIONSHIP_ID(ARelationshipID);
    // Reading the whole row first also supplies the parent and child table names needed after the
    // deletion.
    TEntityObjSQLHelperKW::DBRead(relat);
    if (!relat.Found())
        return false;
    TADxConnectionKW& con = dmFrmTalvex->dbRepo();
    // The items and descriptions go in the same transaction as the relationship, also where the database
    // has no cascading delete for them.
    DacTransaction transaction(con.Dac());
    // The dependent rows must go before the relationship itself, or a foreign key without cascade
    // would refuse its deletion. A table name cannot be a bound parameter, so it is joined in from
    // this fixed list, while the ID is bound.
    for (const char* table : {"DD_RELATIONSHIPITEM", "DD_RELATIONSHIP_DESC"}) {
        TADxQueryKW q;
        q.SetConnection(&con);
        q.SetSQLText(QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                     QStringLiteral(" WHERE DD_RELATIONSHIP_ID = :P_ID"));
        q.ParamByName(QStringLiteral("P_ID")).Value = ARelationshipID;
        q.ExecSQL();
    }
    TEntityObjSQLHelperKW::DBDelete(relat);
    // The follow-up work on both tables comes after the deletion, so that the removed relationship
    // no longer counts, and before the commit.
    TDD_Table parent;
    parent.SetDD_TABLENAME(relat.DD_PARENT_TABLENAME());
    parent.RecalcNoOfTables();
    TDD_Table child;
    child.SetDD_TABLENAME(relat.DD_CHILD_TABLENAME());
    child.RecalcNoOfTables();
    // Done for the child only, since the parent references are held by the fields of the child
    // table.
    child.DeleteNotExistingDD_ParentRefs();
    // Reached only when every step above has finished without an exception, so true is returned
    // only after the commit.
    transaction.Commit();
    return true;
}
