// The logical model of the BW tables: one table per InfoCube, dimension and characteristic, with the
// relationships between them and a copy of the InfoArea tree whose links point to the logical fact tables.
// The rows are read from the repository, renamed and retyped in memory, and inserted again; each run first
// drops what the previous run built.
#include "ExtractSAPBW.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteFunction.h"
#include "entities/kwDBObjAttr.h"
#include "logging/kwLogTreeMsg.h"
#include "statements/kwDBCachedStmt.h"
#include "utils/kwError.h"

#include <QScopeGuard>
#include <algorithm>
#include <map>
#include <string>
#include <string_view>

using TT = TDD_TableType;
using L = TExtractorStepsapbw_LogicalTableCreateLevel;
using DL = TExtractorStepsapbw_LogicalTableDropLevel;

namespace {

constexpr int LogicalRelatIDOffset = 1000000;
const QString FixedByComponent = QStringLiteral("Fixed by InfoObject Component Group");

QString Codes(std::initializer_list<TT> ATypes)
{
    QStringList codes;
    for (TT t : ATypes)
        codes << SAPBW_QuotedTableTypeCode(t);
    return codes.join(u',');
}

QString T(const QString& ACodes)
{
    return QStringLiteral(" DD_TABLETYPE IN (") + ACodes + QStringLiteral(") ");
}

QString S(const QString& ACodes, const QString& AColumn = QStringLiteral("DD_TABLENAME"))
{
    return u' ' + AColumn + QStringLiteral(" IN (SELECT DD_TABLENAME from DD_TABLE WHERE") + T(ACodes) +
           QStringLiteral(") ");
}

const QString K = QStringLiteral(" KEY_FLAG='Y' ");
const QString N = QStringLiteral(" KEY_FLAG='N' ");
const QString W = QStringLiteral(" DD_TREE_ID =1 ");

QString FD(const QString& ACodes, const QString& AFlag)
{
    return QStringLiteral("SELECT * from DD_FIELD_DESC D WHERE ") + S(ACodes) +
           QStringLiteral("AND EXISTS(SELECT DD_FIELDNAME from DD_FIELD F WHERE F.DD_TABLENAME = D.DD_TABLENAME AND "
                          "F.DD_FIELDNAME = D.DD_FIELDNAME AND ") +
           AFlag + QStringLiteral(")ORDER BY DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID");
}

// The rows of FD found from the fields for SQLite: left to the EXISTS it looks up the field of every
// description of the tables (most of them of fields of the other flag), where the join reads the tables'
// fields of the flag and then only their descriptions. A description has at most one field (the fields'
// key), so the rows are the same, and so is their order. It is named by the field's columns (T_T, T_F):
// the join reads the fields in their key's order and a field's descriptions in their language's order, so
// SQLite writes the rows as they come, where the same order named by the description's columns (equal in
// value) had it sort them all first.
QString FDFromFields(const QString& ACodes, const QString& AFlag)
{
    return QStringLiteral("SELECT * from (SELECT D.*, F.DD_TABLENAME AS T_T, F.DD_FIELDNAME AS T_F FROM DD_FIELD F "
                          "CROSS JOIN DD_FIELD_DESC D WHERE") +
           S(ACodes, QStringLiteral("F.DD_TABLENAME")) + QStringLiteral("AND F.") + AFlag.trimmed() +
           QStringLiteral(" AND D.DD_TABLENAME = F.DD_TABLENAME AND D.DD_FIELDNAME = F.DD_FIELDNAME) D WHERE 1 = 1 "
                          "ORDER BY T_T,T_F,DD_LANGUAGE_ID");
}

const QString J = QStringLiteral(
    " FROM DD_RELATIONSHIP R_RD, DD_RELATIONSHIP R_SR,DD_RELATIONSHIPITEM RM_RD,DD_RELATIONSHIPITEM RM_SR,DD_FIELD "
    "F_D,DD_FIELD F_S WHERE R_RD.DD_RELATIONSHIP_ID IN (SELECT DD_RELATIONSHIP_ID from DD_RELATIONSHIP where "
    "DD_CHILD_TABLENAME LIKE '/BI_/D%') AND RM_RD.DD_RELATIONSHIP_ID = R_RD.DD_RELATIONSHIP_ID AND (F_D.DD_TABLENAME "
    "= RM_RD.DD_CHILD_TABLENAME AND F_D.DD_FIELDNAME = RM_RD.DD_CHILD_FIELDNAME) AND R_SR.DD_CHILD_TABLENAME = "
    "R_RD.DD_PARENT_TABLENAME AND RM_SR.DD_RELATIONSHIP_ID = R_SR.DD_RELATIONSHIP_ID AND (F_S.DD_TABLENAME = "
    "RM_SR.DD_PARENT_TABLENAME AND F_S.DD_FIELDNAME = RM_SR.DD_CHILD_FIELDNAME) ");

// The rows of J, read once a run into a work table when the dimension levels go as statements: the check
// and the three levels read it up to seven times, and it does not change while they write (their rows have
// logical names, which J does not join). A column alias.name of J is the column alias_name of the table.
const QString JoinTable = QStringLiteral("temp.talvex_bw_dimjoin");
const char* const JoinColumns[] = {
    "R_RD.DD_RELATIONSHIP_ID", "R_RD.DD_PARENT_TABLENAME", "R_RD.DD_CHILD_TABLENAME", "R_SR.DD_RELATIONSHIP_ID",
    "R_SR.DD_PARENT_TABLENAME", "R_SR.DD_CHILD_TABLENAME", "R_SR.DD_RELATTYPE", "R_SR.DD_CARDINALITY",
    "R_SR.DD_ORIGIN", "RM_RD.DD_RELATIONSHIP_ID", "RM_RD.DD_CHILD_TABLENAME", "RM_RD.DD_CHILD_FIELDNAME",
    "RM_SR.DD_RELATIONSHIP_ID", "RM_SR.POSIT", "RM_SR.DD_PARENT_TABLENAME", "RM_SR.DD_PARENT_FIELDNAME",
    "RM_SR.DD_CHILD_FIELDNAME", "F_D.DD_TABLENAME", "F_D.DD_FIELDNAME", "F_D.POSIT", "F_D.KEY_FLAG", "F_D.MANDATORY",
    "F_D.TECH_DESC", "F_S.DD_TABLENAME", "F_S.DD_FIELDNAME", "F_S.POSIT", "F_S.DD_DATAELEMENTNAME",
    "F_S.DD_DOMAINNAME"};

QString OverJoinTable(QString ASQL)
{
    ASQL.replace(J, QStringLiteral(" FROM ") + JoinTable + QStringLiteral(" WHERE 1 = 1 "));
    for (const char* alias : {"R_RD.", "R_SR.", "RM_RD.", "RM_SR.", "F_D.", "F_S."})
        ASQL.replace(QLatin1String(alias), QString(QLatin1String(alias)).replace(u'.', u'_'));
    return ASQL;
}

struct TLevel
{
    L Level;
    const char* Caption;
    const TEntityObjClassKW* (*Class)();
    QString SQL;
};

template <class C> const TEntityObjClassKW* ClassOf()
{
    return EntityObjClassOf<C>();
}

const std::vector<TLevel>& Levels()
{
    static const std::vector<TLevel> levels = [] {
        const QString facts = Codes({TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_FactMP});
        const QString dims = Codes({TT::dd_tabletype_SAPBW_Dim, TT::dd_tabletype_SAPBW_DimMP});
        const QString sid = Codes({TT::dd_tabletype_SAPBW_CharSID});
        const QString p = Codes({TT::dd_tabletype_SAPBW_CharAttrP});
        const QString t = Codes({TT::dd_tabletype_SAPBW_CharAttrT});
        const QString q = Codes({TT::dd_tabletype_SAPBW_CharAttrQ});
        const QString children =
            Codes({TT::dd_tabletype_SAPBW_CharSID, TT::dd_tabletype_SAPBW_CharAttrP, TT::dd_tabletype_SAPBW_CharAttrQ});
        auto tables = [](const QString& c) {
            return QStringLiteral("SELECT * from DD_TABLE WHERE") + T(c) + QStringLiteral("ORDER BY DD_TABLENAME");
        };
        auto descs = [](const QString& c) {
            return QStringLiteral("SELECT * from DD_TABLE_DESC WHERE") + S(c) +
                   QStringLiteral("ORDER BY DD_TABLENAME,DD_LANGUAGE_ID");
        };
        auto fields = [](const QString& c, const QString& flag) {
            return QStringLiteral("SELECT * from DD_FIELD WHERE") + S(c) + QStringLiteral(" AND ") + flag +
                   QStringLiteral("ORDER BY DD_TABLENAME,POSIT");
        };
        auto tree = [](const char* table, const char* order) {
            return QStringLiteral("SELECT * from ") + QLatin1String(table) + QStringLiteral(" WHERE") + W +
                   QStringLiteral("ORDER BY ") + QLatin1String(order);
        };
        return std::vector<TLevel>{
            {L::sapbw_LTCL_Fact, "Facts", ClassOf<TDD_Table>, tables(facts)},
            {L::sapbw_LTCL_FactDesc, "Fact Descriptions", ClassOf<TDD_Table_Desc>, descs(facts)},
            {L::sapbw_LTCL_Fact_Field, "Fact Fields", ClassOf<TDD_Field>,
             QStringLiteral("SELECT * from DD_FIELD WHERE") + S(facts) + QStringLiteral("ORDER BY DD_TABLENAME,POSIT")},
            {L::sapbw_LTCL_Fact_FieldDesc, "Fact Field Descriptions", ClassOf<TDD_Field_Desc>,
             QStringLiteral("SELECT * from DD_FIELD_DESC WHERE") + S(facts) +
                 QStringLiteral("ORDER BY DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID")},
            {L::sapbw_LTCL_Dim, "Dimensions", ClassOf<TDD_Table>, tables(dims)},
            {L::sapbw_LTCL_DimDesc, "Dimension Descriptions", ClassOf<TDD_Table_Desc>, descs(dims)},
            {L::sapbw_LTCL_Dim_PKField, "Dimensions PK Fields", ClassOf<TDD_Field>, fields(dims, K)},
            {L::sapbw_LTCL_Dim_PKFieldDesc, "Dimension PK Field Descriptions", ClassOf<TDD_Field_Desc>, FD(dims, K)},
            {L::sapbw_LTCL_CharSID, "Charact.(S)", ClassOf<TDD_Table>, tables(sid)},
            {L::sapbw_LTCL_CharSIDDesc, "Charact.(S) Descriptions", ClassOf<TDD_Table_Desc>, descs(sid)},
            {L::sapbw_LTCL_CharSID_PKField, "Charact.(S) PK Fields", ClassOf<TDD_Field>, fields(sid, K)},
            {L::sapbw_LTCL_CharSID_PKFieldDesc, "Charact.(S) PK Field Descriptions", ClassOf<TDD_Field_Desc>,
             FD(sid, K)},
            {L::sapbw_LTCL_CharAttrP_NoPKField, "Charact.(P) non PK Fields", ClassOf<TDD_Field>, fields(p, N)},
            {L::sapbw_LTCL_CharAttrP_NoPKFieldDesc, "Charact.(P) non PK Field Descriptions", ClassOf<TDD_Field_Desc>,
             FD(p, N)},
            {L::sapbw_LTCL_CharAttrT_NoPKField, "Charact.(T) non PK Fields", ClassOf<TDD_Field>, fields(t, N)},
            {L::sapbw_LTCL_CharAttrT_NoPKFieldDesc, "Charact.(T) non PK Field Descriptions", ClassOf<TDD_Field_Desc>,
             FD(t, N)},
            {L::sapbw_LTCL_CharAttrQ_NoPKField, "Charact.(Q) non PK Fields", ClassOf<TDD_Field>, fields(q, N)},
            {L::sapbw_LTCL_CharAttrQ_NoPKFieldDesc, "Charact.(Q) non PK Field Descriptions", ClassOf<TDD_Field_Desc>,
             FD(q, N)},
            {L::sapbw_LTCL_FactDim_Relat, "Relationships Fact to Dim", ClassOf<TDD_Relationship>,
             QStringLiteral("SELECT * from DD_RELATIONSHIP WHERE") + S(facts, QStringLiteral("DD_CHILD_TABLENAME")) +
                 QStringLiteral("ORDER BY DD_RELATIONSHIP_ID")},
            {L::sapbw_LTCL_FactDim_RelatItem, "Relationship Items Fact to Dim", ClassOf<TDD_RelationshipItem>,
             QStringLiteral("SELECT * from DD_RELATIONSHIPITEM WHERE") + S(facts, QStringLiteral("DD_CHILD_TABLENAME")) +
                 QStringLiteral("ORDER BY DD_RELATIONSHIP_ID,POSIT")},
            {L::sapbw_LTCL_Char_Relat, "Relationships for Charact.", ClassOf<TDD_Relationship>,
             QStringLiteral("SELECT * from DD_RELATIONSHIP WHERE") + S(sid, QStringLiteral("DD_PARENT_TABLENAME")) +
                 QStringLiteral("AND") + S(children, QStringLiteral("DD_CHILD_TABLENAME")) +
                 QStringLiteral("ORDER BY DD_RELATIONSHIP_ID")},
            {L::sapbw_LTCL_Char_RelatItem, "Relationship Items for Charact.", ClassOf<TDD_RelationshipItem>,
             QStringLiteral("SELECT * from DD_RELATIONSHIPITEM WHERE") +
                 S(sid, QStringLiteral("DD_PARENT_TABLENAME")) + QStringLiteral("AND") +
                 S(children, QStringLiteral("DD_CHILD_TABLENAME")) +
                 QStringLiteral("ORDER BY DD_RELATIONSHIP_ID,POSIT")},
            {L::sapbw_LTCL_Dim_NoPKField, "Dimensions non PK Fields", ClassOf<TDD_Field>,
             QStringLiteral("SELECT F_D.DD_TABLENAME,F_D.DD_FIELDNAME,F_D.POSIT,F_D.KEY_FLAG,F_D.MANDATORY,"
                            "F_S.DD_DATAELEMENTNAME,F_S.DD_DOMAINNAME,'' AS DD_PARENT_TABLENAME, '' AS "
                            "DD_PARENT_FIELDNAME,'' AS TEMP_EXTRACT_INFO1,'' AS TEMP_EXTRACT_INFO2, F_D.TECH_DESC AS "
                            "TECH_DESC") +
                 J + QStringLiteral("ORDER BY F_D.DD_TABLENAME,F_D.POSIT,F_S.POSIT DESC")},
            {L::sapbw_LTCL_Dim_NoPKFieldDesc, "Dimension non PK Field Descriptions", ClassOf<TDD_Field_Desc>,
             FD(dims, N)},
            {L::sapbw_LTCL_DimChar_Relat, "Relationships Dim to Charact.", ClassOf<TDD_Relationship>,
             QStringLiteral("SELECT R_RD.DD_RELATIONSHIP_ID,R_SR.DD_PARENT_TABLENAME,R_RD.DD_CHILD_TABLENAME,"
                            "R_SR.DD_RELATTYPE,R_SR.DD_CARDINALITY,R_SR.DD_ORIGIN,'' AS TEMP_EXTRACT_INFO1, '' AS "
                            "TECH_DESC") +
                 J + QStringLiteral("ORDER BY R_RD.DD_RELATIONSHIP_ID,F_S.POSIT DESC")},
            {L::sapbw_LTCL_DimChar_RelatItem, "Relationships Items Dim to Charact.", ClassOf<TDD_RelationshipItem>,
             QStringLiteral("SELECT R_RD.DD_RELATIONSHIP_ID,RM_SR.POSIT, R_SR.DD_PARENT_TABLENAME,"
                            "RM_SR.DD_PARENT_FIELDNAME,R_RD.DD_CHILD_TABLENAME,F_D.DD_FIELDNAME AS "
                            "DD_CHILD_FIELDNAME,'' AS DD_CHILD_FIELDVALUE_FIXED,F_D.TECH_DESC AS TECH_DESC") +
                 J + QStringLiteral("ORDER BY R_RD.DD_RELATIONSHIP_ID,F_S.POSIT DESC")},
            {L::sapbw_LTCL_Tree, "Tree", ClassOf<TDD_Tree>, tree("DD_TREE", "DD_TREE_ID")},
            {L::sapbw_LTCL_Tree_Desc, "Tree Descriptions", ClassOf<TDD_Tree_Desc>,
             tree("DD_TREE_DESC", "DD_TREE_ID,DD_LANGUAGE_ID")},
            {L::sapbw_LTCL_TreeNodeClass, "Tree Node Classes", ClassOf<TDD_TreeNodeClass>,
             tree("DD_TREENODECLASS", "DD_TREE_ID,DD_TREENODECLASS_ID")},
            {L::sapbw_LTCL_TreeNodeClass_Desc, "Tree Node Class Descriptions", ClassOf<TDD_TreeNodeClass_Desc>,
             tree("DD_TREENODECLASS_DESC", "DD_TREE_ID,DD_TREENODECLASS_ID,DD_LANGUAGE_ID")},
            {L::sapbw_LTCL_TreeNode, "Tree Nodes", ClassOf<TDD_TreeNode>,
             tree("DD_TREENODE", "DD_TREE_ID,DD_TREENODE_ID")},
            {L::sapbw_LTCL_TreeNode_Desc, "Tree Nodes Descriptions", ClassOf<TDD_TreeNode_Desc>,
             tree("DD_TREENODE_DESC", "DD_TREE_ID,DD_TREENODE_ID,DD_LANGUAGE_ID")},
            {L::sapbw_LTCL_TreeStruct, "Tree Node Structures", ClassOf<TDD_TreeStruct>,
             tree("DD_TREESTRUCT", "DD_TREE_ID")},
            {L::sapbw_LTCL_TreeNode_Table, "Tree Nodes Table Links", ClassOf<TDD_TreeNode_Table>,
             tree("DD_TREENODE_TABLE", "DD_TREE_ID,DD_TREENODE_ID,DD_TABLENAME")},
        };
    }();
    return levels;
}

TAttributeLinkObjKW* Attr(TEntityObjKW& ARow, const char* AName)
{
    return ARow.GetAttributeLinkObjByAttrLinkName(QLatin1String(AName));
}

QString Text(TEntityObjKW& ARow, const char* AName)
{
    TAttributeLinkObjKW* a = Attr(ARow, AName);
    return !a || a->IsNull() ? QString() : a->AsString();
}

void SetText(TEntityObjKW& ARow, const char* AName, const QString& AText)
{
    TAttributeLinkObjKW* a = Attr(ARow, AName);
    a->SetActive(true);
    if (AText.isEmpty())
        a->Clear();
    else
        a->SetAsStringLimitedToDomLenProp(AText);
}

void AddToInt(TEntityObjKW& ARow, const char* AName, int AOffset)
{
    TAttributeLinkObjKW* a = Attr(ARow, AName);
    a->SetAsVariant(a->AsVariant().toInt() + AOffset);
}

// The quoted codes of the five logical kinds.
QString LogicalCodes()
{
    return Codes({TT::dd_tabletype_SAPBW_LogicalFact, TT::dd_tabletype_SAPBW_LogicalFactMP,
                  TT::dd_tabletype_SAPBW_LogicalDim, TT::dd_tabletype_SAPBW_LogicalDimMP,
                  TT::dd_tabletype_SAPBW_LogicalChar});
}

// " column IN (the logical tables) "
QString InLogical(const QString& AColumn)
{
    return u' ' + AColumn + QStringLiteral(" IN (SELECT DD_TABLENAME from DD_TABLE WHERE") + T(LogicalCodes()) +
           QStringLiteral(") ");
}

bool IsCharAttrFieldLevel(L ALevel)
{
    return ALevel == L::sapbw_LTCL_CharAttrP_NoPKField || ALevel == L::sapbw_LTCL_CharAttrT_NoPKField ||
           ALevel == L::sapbw_LTCL_CharAttrQ_NoPKField || ALevel == L::sapbw_LTCL_CharAttrP_NoPKFieldDesc ||
           ALevel == L::sapbw_LTCL_CharAttrT_NoPKFieldDesc || ALevel == L::sapbw_LTCL_CharAttrQ_NoPKFieldDesc;
}

// ---- The same rules as one INSERT ... SELECT per level (SQLite repositories) ---------------------------

// The levels by their rule: the five that copy rows by fixed rules, and the others (their rows depend on the
// row before them, or they are the small tree levels).
enum class TRule { Table, TableDesc, Field, FieldDesc, Relat, ByRow };

bool IsTreeLevel(L ALevel)
{
    return ALevel >= L::sapbw_LTCL_Tree && ALevel <= L::sapbw_LTCL_TreeNode_Table;
}

TRule RuleOf(L ALevel)
{
    switch (ALevel) {
    case L::sapbw_LTCL_Fact:
    case L::sapbw_LTCL_Dim:
    case L::sapbw_LTCL_CharSID:
        return TRule::Table;
    case L::sapbw_LTCL_FactDesc:
    case L::sapbw_LTCL_DimDesc:
    case L::sapbw_LTCL_CharSIDDesc:
        return TRule::TableDesc;
    case L::sapbw_LTCL_Fact_Field:
    case L::sapbw_LTCL_Dim_PKField:
    case L::sapbw_LTCL_CharSID_PKField:
    case L::sapbw_LTCL_CharAttrP_NoPKField:
    case L::sapbw_LTCL_CharAttrT_NoPKField:
    case L::sapbw_LTCL_CharAttrQ_NoPKField:
        return TRule::Field;
    case L::sapbw_LTCL_Fact_FieldDesc:
    case L::sapbw_LTCL_Dim_PKFieldDesc:
    case L::sapbw_LTCL_CharSID_PKFieldDesc:
    case L::sapbw_LTCL_CharAttrP_NoPKFieldDesc:
    case L::sapbw_LTCL_CharAttrT_NoPKFieldDesc:
    case L::sapbw_LTCL_CharAttrQ_NoPKFieldDesc:
        return TRule::FieldDesc;
    case L::sapbw_LTCL_FactDim_Relat:
    case L::sapbw_LTCL_Char_Relat:
    case L::sapbw_LTCL_FactDim_RelatItem:
    case L::sapbw_LTCL_Char_RelatItem:
        return TRule::Relat;
    default:
        return TRule::ByRow;
    }
}

// SAPBW_ToLogicalTableName as an SQL function of the repository connection while the levels are written
// in statements: the name of every row of a level goes through it, up to three times a row, and the same
// rule spelt out in SQL took about a tenth of the statements' time. A null name is read as empty, as the row way reads it; the
// empty name (that of an ODS table) is null.
const char* const LogicalNameFunction = "talvex_bw_logical_name";

void LogicalNameOf(const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult)
{
    const QByteArrayView text = AArgs.Utf8(0);
    // A name of plain ASCII characters (every BW name) is cut by bytes, which are its characters then.
    const std::string_view in(text.data() ? text.data() : "", size_t(text.size()));
    if (std::all_of(in.begin(), in.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        const char kind = in.size() >= 6 ? in[5] : '\0';
        if (kind == 'A') {
            AResult.SetNull();
            return;
        }
        auto from = [&](size_t APos, size_t ALen = std::string_view::npos) {
            return APos < in.size() ? in.substr(APos, ALen) : std::string_view();
        };
        std::string out = "/LX";
        if (kind == 'F' || kind == 'D')
            out += from(3);
        else {
            out += from(3, 2);
            out += 'S';
            out += from(6);
        }
        AResult.SetUtf8(QByteArrayView(out.data(), qsizetype(out.size())));
        return;
    }
    const QString name = SAPBW_ToLogicalTableName(QString::fromUtf8(text));
    if (name.isEmpty()) {
        AResult.SetNull();
        return;
    }
    AResult.SetUtf8(name.toUtf8());
}

QString LogicalNameSQL(const QString& AColumn)
{
    return QLatin1String(LogicalNameFunction) + u'(' + AColumn + u')';
}

// SQL of SAPBW_ModifyTableType for the five kinds that have a logical kind.
QString LogicalTableTypeSQL()
{
    QString sql = QStringLiteral("(CASE DD_TABLETYPE");
    for (TT t : {TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_FactMP, TT::dd_tabletype_SAPBW_Dim,
                 TT::dd_tabletype_SAPBW_DimMP, TT::dd_tabletype_SAPBW_CharSID})
        sql += QStringLiteral(" WHEN ") + SAPBW_QuotedTableTypeCode(t) + QStringLiteral(" THEN ") +
               SAPBW_QuotedTableTypeCode(SAPBW_ModifyTableType(t));
    return sql + QStringLiteral(" END)");
}

// SQL of SAPBW_ModifyTableShortDesc: "(F)-Sales" becomes "(FV)-Sales". Only used where every text of the
// level has a prefix that converts (see ShortDescsConvert).
QString LogicalShortDescSQL(const QString& AColumn)
{
    QString map = QStringLiteral("(CASE SUBSTR(%1,2,INSTR(%1,')-')-2)").arg(AColumn);
    for (TT t : {TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_FactMP, TT::dd_tabletype_SAPBW_Dim,
                 TT::dd_tabletype_SAPBW_DimMP, TT::dd_tabletype_SAPBW_CharSID}) {
        const QString from = DD_TableType_To_DescPrefix(t).mid(1).chopped(2);
        const QString to = DD_TableType_To_DescPrefix(SAPBW_ModifyTableType(t)).mid(1).chopped(2);
        map += QStringLiteral(" WHEN '%1' THEN '%2'").arg(from, to);
    }
    map += QStringLiteral(" END)");
    return QStringLiteral("('('||%1||')-'||SUBSTR(%2,INSTR(%2,')-')+2))").arg(map, AColumn);
}

// The prefixes SAPBW_ModifyTableShortDesc converts, as an SQL list.
QString ConvertiblePrefixesSQL()
{
    QStringList out;
    for (TT t : {TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_FactMP, TT::dd_tabletype_SAPBW_Dim,
                 TT::dd_tabletype_SAPBW_DimMP, TT::dd_tabletype_SAPBW_CharSID})
        out << u'\'' + DD_TableType_To_DescPrefix(t).mid(1).chopped(2) + u'\'';
    return out.join(u',');
}

// A level's statement with its leading "SELECT *" replaced by the given columns and a further condition
// before its ORDER BY.
QString ReshapedSelect(const QString& ALevelSQL, const QString& AColumns, const QString& AAlsoWhere)
{
    QString sql = ALevelSQL;
    sql.replace(0, int(qstrlen("SELECT *")), QStringLiteral("SELECT ") + AColumns);
    if (!AAlsoWhere.isEmpty()) {
        const qsizetype order = sql.lastIndexOf(QLatin1String("ORDER BY"));
        sql.insert(order, QStringLiteral(" AND (") + AAlsoWhere + QStringLiteral(") "));
    }
    return sql;
}

// The length of a column of an entity class (0: none).
int ColumnLength(const TEntityObjClassKW* AClass, const QString& AColumn)
{
    auto row = AClass->Create();
    const TAttributeLinkObjKW* a = row->GetAttributeLinkObjByAttrLinkName(AColumn);
    return a && a->Domain() ? a->Domain()->Len() : 0;
}

// SQL of the row way's cut of a text to the first characters of a column's length (QString::left). SQLite
// counts characters where the row way counts UTF-16 units; they differ only at characters beyond the basic
// plane, so a text that would be cut and may hold one (the lead byte of its four-byte UTF-8 form, or a
// digit pair that merely looks like one) is found by LeftSQLDiffers and left to the row way.
QString LeftSQL(const QString& AExpr, int ALen)
{
    return ALen > 0 ? QStringLiteral("SUBSTR(") + AExpr + QStringLiteral(",1,") + QString::number(ALen) + u')' : AExpr;
}

QString LeftSQLDiffers(const QString& AExpr, int ALen)
{
    return ALen > 0 ? QStringLiteral("(LENGTH(") + AExpr + QStringLiteral(") > ") + QString::number(ALen) +
                          QStringLiteral(" AND HEX(") + AExpr + QStringLiteral(") GLOB '*F[0-4]*')")
                    : QString();
}

// SQL of the row way's cut of a description text to its column (LimitDescTextsToColumnLength after the
// column's own cut): on a UTF-8 repository the whole characters that fit in the length's bytes. The cut
// falls before the character whose byte would pass the length: the first of the last four bytes kept that
// is no continuation byte (hex 80 to BF) starts it.
QString DescCutSQL(const QString& AExpr, int ALen)
{
    if (ALen <= 0)
        return AExpr;
    if (!TalvexRepoSetting->RepoServerIsUTF8())
        return LeftSQL(AExpr, ALen);
    const QString bytes = QStringLiteral("CAST(") + AExpr + QStringLiteral(" AS BLOB)");
    auto leads = [&](int APos) {
        return QStringLiteral("HEX(SUBSTR(") + bytes + u',' + QString::number(APos) +
               QStringLiteral(",1)) NOT GLOB '[89AB]*'");
    };
    QString keep = QStringLiteral("CASE");
    for (int back = 0; back < 3; ++back)
        keep += QStringLiteral(" WHEN ") + leads(ALen + 1 - back) + QStringLiteral(" THEN ") +
                QString::number(ALen - back);
    keep += QStringLiteral(" ELSE ") + QString::number(ALen - 3) + QStringLiteral(" END");
    return QStringLiteral("(CASE WHEN LENGTH(") + bytes + QStringLiteral(") <= ") + QString::number(ALen) +
           QStringLiteral(" THEN ") + AExpr + QStringLiteral(" ELSE CAST(SUBSTR(") + bytes + QStringLiteral(",1,") +
           keep + QStringLiteral(") AS TEXT) END)");
}

QString DescCutSQLDiffers(const QString& AExpr, int ALen)
{
    return TalvexRepoSetting->RepoServerIsUTF8() ? QString() : LeftSQLDiffers(AExpr, ALen);
}

// SQL of SAPBW_SIDFieldToInfoObject.
QString InfoObjectOfSIDFieldSQL(const QString& AColumn)
{
    return QStringLiteral("(CASE WHEN SUBSTR(") + AColumn + QStringLiteral(",1,4) = 'SID_' THEN SUBSTR(") + AColumn +
           QStringLiteral(",5) ELSE '?" "?" "?-' || ") + AColumn + QStringLiteral(" END)");
}

// The conditions joined by OR, the empty ones left out.
QString AnyOf(const QStringList& AConditions)
{
    QStringList out;
    for (const QString& c : AConditions)
        if (!c.isEmpty())
            out << c;
    return out.join(QStringLiteral(" OR "));
}

} // namespace

QString TExtractorStepSAPBW_LogicalTableCreate::FixComponentChildField(const QString& ATechDesc, int APosit,
                                                                       const QString& AParentField)
{
    QStringList lines = ATechDesc.split(u'\n');
    for (QString& l : lines)
        if (l.endsWith(u'\r'))
            l.chop(1);
    const int index = APosit - 1;
    if (index >= 0 && index < lines.size() && lines.at(index).contains(u'=')) {
        const QString& line = lines.at(index);
        const qsizetype eq = line.indexOf(u'=');
        const QString component = line.left(eq);
        const QString field = line.mid(eq + 1);
        return field != AParentField ? component : u'0' + AParentField;
    }
    return u'0' + AParentField;
}

void TExtractorStepSAPBW_LogicalTableCreate::DoExtract()
{
    if (IsTestOrExportSourceFileRun())
        return;
    const TSAPBWStepTransaction transaction(*this);
    DropOldContent();
    FJoinLeftToRowWay = -1;
    FJoinTableMade = false;
    auto dropJoin = qScopeGuard([this] { DropJoinTable(); });
    std::unique_ptr<DacSQLiteFunction> logicalName, tableDescName, fieldDescName;
    if (SetBasedWays())
        try {
            logicalName = std::make_unique<DacSQLiteFunction>(RepoConnection().Dac(),
                                                              QLatin1String(LogicalNameFunction), 1, LogicalNameOf);
        } catch (const std::exception&) {
            // Every level goes the row way.
        }
    FLogicalNameFunction = logicalName != nullptr;
    if (logicalName) {
        // The copies of the descriptions take the names of their own texts (else the source's, as the row way).
        if (SAPBW_TableDescNamesInRun(*this))
            tableDescName = SAPBW_TableDescNameFunctionOf(*this);
        // The copies of field descriptions whose text changes take the name of the new text (else the source's).
        fieldDescName = SAPBW_FieldDescNameFunctionOf(*this);
    }
    FTableDescNameFunction = tableDescName != nullptr;
    FFieldDescNameFunction = fieldDescName != nullptr;
    auto forgetFunctions = qScopeGuard([this] {
        FLogicalNameFunction = false;
        FTableDescNameFunction = false;
        FFieldDescNameFunction = false;
    });
    for (const TLevel& level : Levels()) {
        FCurrentCreateLevel = level.Level;
        CreateLevel(level.Level);
    }
}

void TExtractorStepSAPBW_LogicalTableCreate::DropJoinTable()
{
    if (!FJoinTableMade)
        return;
    FJoinTableMade = false;
    try {
        ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS ") + JoinTable);
    } catch (const std::exception&) {
        // Gone with the connection at the latest.
    }
}

void TExtractorStepSAPBW_LogicalTableCreate::DropOldContent()
{
    // The rows that depend on the logical content go with it here, on every repository kind alike: a
    // repository that cascades its deletions itself finds nothing left to delete.
    const QString relatIDs = QStringLiteral(" DD_RELATIONSHIP_ID IN (SELECT DD_RELATIONSHIP_ID FROM DD_RELATIONSHIP "
                                            "WHERE") +
                             InLogical(QStringLiteral("DD_PARENT_TABLENAME")) + QStringLiteral(") ");
    const QString tree2 = QStringLiteral(" DD_TREE_ID =2 ");
    struct TDrop
    {
        DL Level;
        const char* Caption;
        QStringList Statements;
    };
    const std::vector<TDrop> drops{
        {DL::sapbw_LTDL_TreeStructs,
         "Logical InfoArea Tree Structures",
         {QStringLiteral("DELETE FROM DD_TREESTRUCT WHERE") + tree2}},
        {DL::sapbw_LTDL_Trees,
         "Logical InfoArea Tree",
         {QStringLiteral("DELETE FROM DD_TREENODE_TABLE WHERE") + tree2,
          QStringLiteral("DELETE FROM DD_TREENODE_VIEW WHERE") + tree2,
          QStringLiteral("DELETE FROM DD_TREENODE_DESC WHERE") + tree2,
          QStringLiteral("DELETE FROM DD_TREENODE WHERE") + tree2,
          QStringLiteral("DELETE FROM DD_TREENODECLASS_DESC WHERE") + tree2,
          QStringLiteral("DELETE FROM DD_TREENODECLASS WHERE") + tree2,
          QStringLiteral("DELETE FROM DD_TREE_DESC WHERE") + tree2, QStringLiteral("DELETE FROM DD_TREE WHERE") + tree2}},
        {DL::sapbw_LTDL_Indexes,
         "Logical Table Indexes",
         {QStringLiteral("DELETE FROM DD_INDEXITEM WHERE") + InLogical(QStringLiteral("DD_TABLENAME")),
          QStringLiteral("DELETE FROM DD_INDEX_DESC WHERE") + InLogical(QStringLiteral("DD_TABLENAME")),
          QStringLiteral("DELETE FROM DD_INDEX WHERE") + InLogical(QStringLiteral("DD_TABLENAME"))}},
        {DL::sapbw_LTDL_Relats,
         "Logical Table Relationships",
         {QStringLiteral("DELETE FROM DD_RELATIONSHIPITEM WHERE") + relatIDs,
          QStringLiteral("DELETE FROM DD_RELATIONSHIP_DESC WHERE") + relatIDs,
          QStringLiteral("DELETE FROM DD_RELATIONSHIP WHERE") + InLogical(QStringLiteral("DD_PARENT_TABLENAME"))}},
        {DL::sapbw_LTDL_Fields,
         "Logical Table Fields",
         {QStringLiteral("DELETE FROM DD_FIELD_DESC WHERE") + InLogical(QStringLiteral("DD_TABLENAME")),
          QStringLiteral("DELETE FROM DD_FIELD WHERE") + InLogical(QStringLiteral("DD_TABLENAME"))}},
        {DL::sapbw_LTDL_Tables,
         "Logical Tables",
         {QStringLiteral("DELETE FROM DD_TABLE_DESC WHERE") + InLogical(QStringLiteral("DD_TABLENAME")),
          QStringLiteral("DELETE FROM DD_TABLE WHERE") + T(LogicalCodes())}},
    };
    TLogTreeMessageKW* previous = AddChildProcessLogToCurrent(QStringLiteral("drop old content"));
    try {
        // Every statement but those of tree 2 finds its rows through the logical tables, and the tables go
        // last: without one (the first run into a repository) they would each read the tables for nothing.
        const QString logical = T(LogicalCodes());
        const bool anyLogical =
            OpenRepoQuery(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_TABLE WHERE") + logical + u')', 1)
                ->Fields()[0]
                .AsInteger() != 0;
        for (const TDrop& d : drops) {
            FCurrentDropLevel = d.Level;
            LogInfo(QStringLiteral("drop area ") + QLatin1String(d.Caption));
            for (const QString& sql : d.Statements)
                if (anyLogical || !sql.contains(logical))
                    ExecRepoSQL(sql);
        }
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception occured!"), QStringLiteral("Error-Msg: ") + QString::fromUtf8(e.what()));
        FinalizeCurrentChildProcessLog(previous);
        throw;
    }
    FinalizeCurrentChildProcessLog(previous);
}

void TExtractorStepSAPBW_LogicalTableCreate::CreateLevel(TExtractorStepsapbw_LogicalTableCreateLevel ALevel)
{
    const TLevel* level = nullptr;
    for (const TLevel& l : Levels())
        if (l.Level == ALevel)
            level = &l;
    FDD_FieldLastTable.clear();
    FDD_FieldLastName.clear();
    FDD_RelatID_Last = -1;
    TLogTreeMessageKW* previous =
        AddChildProcessLogToCurrent(QStringLiteral("Create area: ") + QLatin1String(level->Caption));
    try {
        if (CreateLevelSetBased(ALevel, level->SQL)) {
            FinalizeCurrentChildProcessLog(previous);
            return;
        }
        std::vector<std::unique_ptr<TEntityObjKW>> rows;
        {
            auto q = OpenRepoQueryFetchAll(level->SQL, 1000);
            for (; !q->Eof(); q->Next()) {
                auto row = level->Class()->Create();
                row->SetAllAttrInActive();
                row->SetActiveByDataSet(*q);
                row->ReadFromDataSet(*q);
                rows.push_back(std::move(row));
            }
        }
        LogInfo(QStringLiteral("found ") + QString::number(rows.size()) +
                QStringLiteral(" to transform to logical objects"));
        const int min = TalvexRepoSetting->RepoServerADParamArraySizeMin();
        const int max = TalvexRepoSetting->RepoServerADParamArraySizeMax();
        TDBArrayStmtsForEntObjKW stmts(&RepoConnection(), min, max);
        BindParamArrayErrors(stmts);
        int written = 0;
        for (auto& row : rows) {
            if (!Transform(*row))
                continue;
            stmts.DBWriteDirect(*row, TEntityObjDBWriteMode::objdbInsert);
            ++written;
        }
        stmts.ParamArrayApplyPendingExecutes();
        LogInfo(QStringLiteral("Objects written to Repository: ") + QString::number(written));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception occured!"), QStringLiteral("Error-Msg: ") + QString::fromUtf8(e.what()));
        FinalizeCurrentChildProcessLog(previous);
        throw;
    }
    FinalizeCurrentChildProcessLog(previous);
}

bool TExtractorStepSAPBW_LogicalTableCreate::JoinLeftToRowWay()
{
    if (FJoinLeftToRowWay < 0) {
        // Rows of the dimension join tied in the order the row way reads them leave the choice of the first one
        // to the database; names the row way would cut may hold characters it counts twice.
        const int fieldNameLen = ColumnLength(ClassOf<TDD_Field>(), QStringLiteral("DD_FIELDNAME"));
        const int childFieldLen = ColumnLength(ClassOf<TDD_RelationshipItem>(), QStringLiteral("DD_CHILD_FIELDNAME"));
        const QString name = InfoObjectOfSIDFieldSQL(QStringLiteral("F_D.DD_FIELDNAME"));
        QStringList columns;
        for (const char* c : JoinColumns)
            columns << QLatin1String(c) + QStringLiteral(" AS ") + QString(QLatin1String(c)).replace(u'.', u'_');
        ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS ") + JoinTable);
        FJoinTableMade = true;
        ExecRepoSQL(QStringLiteral("CREATE TABLE ") + JoinTable + QStringLiteral(" AS SELECT ") + columns.join(u',') + J);
        auto q = OpenRepoQuery(OverJoinTable(
            QStringLiteral("SELECT EXISTS (SELECT 1") + J +
                QStringLiteral("GROUP BY R_RD.DD_RELATIONSHIP_ID, F_S.POSIT HAVING COUNT(*) > 1) OR EXISTS (SELECT 1") +
                J + QStringLiteral("GROUP BY F_D.DD_TABLENAME, F_D.POSIT, F_S.POSIT HAVING COUNT(*) > 1) OR EXISTS "
                                   "(SELECT 1") +
                J + QStringLiteral("AND (") + LeftSQLDiffers(name, fieldNameLen) + QStringLiteral(" OR ") +
                LeftSQLDiffers(name, childFieldLen) + QStringLiteral(" OR ") +
                LeftSQLDiffers(QStringLiteral("F_D.TECH_DESC"), childFieldLen) + QStringLiteral(" OR ") +
                LeftSQLDiffers(QStringLiteral("'0' || COALESCE(RM_SR.DD_PARENT_FIELDNAME,'')"), childFieldLen) +
                QStringLiteral("))")),
            1);
        FJoinLeftToRowWay = q->Fields()[0].AsInteger() > 0 ? 1 : 0;
    }
    return FJoinLeftToRowWay > 0;
}

bool TExtractorStepSAPBW_LogicalTableCreate::CreateLevelSetBased(L ALevel, const QString& ALevelSQL)
{
    if (!FLogicalNameFunction)
        return false;
    const TLevel* level = nullptr;
    for (const TLevel& l : Levels())
        if (l.Level == ALevel)
            level = &l;
    QString levelSQL = ALevelSQL;
    {
        const QString dims = Codes({TT::dd_tabletype_SAPBW_Dim, TT::dd_tabletype_SAPBW_DimMP});
        switch (ALevel) {
        case L::sapbw_LTCL_Dim_PKFieldDesc:
            levelSQL = FDFromFields(dims, K);
            break;
        case L::sapbw_LTCL_CharSID_PKFieldDesc:
            levelSQL = FDFromFields(Codes({TT::dd_tabletype_SAPBW_CharSID}), K);
            break;
        case L::sapbw_LTCL_CharAttrP_NoPKFieldDesc:
            levelSQL = FDFromFields(Codes({TT::dd_tabletype_SAPBW_CharAttrP}), N);
            break;
        case L::sapbw_LTCL_CharAttrT_NoPKFieldDesc:
            levelSQL = FDFromFields(Codes({TT::dd_tabletype_SAPBW_CharAttrT}), N);
            break;
        case L::sapbw_LTCL_CharAttrQ_NoPKFieldDesc:
            levelSQL = FDFromFields(Codes({TT::dd_tabletype_SAPBW_CharAttrQ}), N);
            break;
        case L::sapbw_LTCL_Dim_NoPKFieldDesc:
            levelSQL = FDFromFields(dims, N);
            break;
        default:
            break;
        }
    }
    QString table;
    std::map<QString, QString> exprs; // the columns the level's rule sets; the others are copied
    QString also;                     // the rows the rule keeps
    QStringList rowWayOnly;           // rows only the row way handles as the rule says (errors, odd cuts)
    QString select;                   // the whole SELECT of a level that names its columns itself
    QStringList selectColumns;        // and its columns
    bool namedByText = false;         // the level's name column is made from its short text as written
    const QString renamed = LogicalNameSQL(QStringLiteral("DD_TABLENAME"));
    const QString notStamps = QStringLiteral("DD_FIELDNAME NOT IN ('CHANGED','DATEFROM')");
    const int fieldNameLen = ColumnLength(ClassOf<TDD_Field>(), QStringLiteral("DD_FIELDNAME"));
    const int childFieldLen = ColumnLength(ClassOf<TDD_RelationshipItem>(), QStringLiteral("DD_CHILD_FIELDNAME"));
    switch (RuleOf(ALevel)) {
    case TRule::Table:
        table = QStringLiteral("DD_TABLE");
        exprs = {{QStringLiteral("DD_TABLENAME"), renamed},
                 {QStringLiteral("DD_TABLETYPE"), LogicalTableTypeSQL()},
                 {QStringLiteral("PHYSICAL_TABLENAME"), QStringLiteral("NULL")}};
        break;
    case TRule::TableDesc: {
        table = QStringLiteral("DD_TABLE_DESC");
        exprs = {{QStringLiteral("DD_TABLENAME"), renamed},
                 {QStringLiteral("SHORT_DESC"), LogicalShortDescSQL(QStringLiteral("SHORT_DESC"))},
                 {QStringLiteral("LONG_DESC"), QStringLiteral("CASE WHEN COALESCE(LONG_DESC,'') = '' THEN NULL ELSE ") +
                                                   LogicalShortDescSQL(QStringLiteral("LONG_DESC")) +
                                                   QStringLiteral(" END")}};
        if (FTableDescNameFunction)
            exprs[QStringLiteral("LOGICAL_UNIQUENAME")] = QLatin1String(SAPBW_TableDescNameFunction) + u'(' +
                                                          LogicalShortDescSQL(QStringLiteral("SHORT_DESC")) + u')';
        auto converts = [](const char* AColumn) {
            return QStringLiteral("(INSTR(COALESCE(%1,''),')-') >= 2 AND SUBSTR(%1,2,INSTR(%1,')-')-2) IN (%2))")
                .arg(QLatin1String(AColumn), ConvertiblePrefixesSQL());
        };
        rowWayOnly << QStringLiteral("NOT ") + converts("SHORT_DESC") +
                          QStringLiteral(" OR (COALESCE(LONG_DESC,'') <> '' AND NOT ") + converts("LONG_DESC") +
                          u')';
        break;
    }
    case TRule::Field: {
        table = QStringLiteral("DD_FIELD");
        const int offset = ALevel == L::sapbw_LTCL_CharAttrP_NoPKField   ? 2000
                           : ALevel == L::sapbw_LTCL_CharAttrT_NoPKField ? 1000
                           : ALevel == L::sapbw_LTCL_CharAttrQ_NoPKField ? 3000
                                                                         : 0;
        exprs = {{QStringLiteral("DD_TABLENAME"), renamed},
                 {QStringLiteral("POSIT"), offset ? QStringLiteral("COALESCE(POSIT,0) + %1").arg(offset)
                                                  : QStringLiteral("POSIT")},
                 {QStringLiteral("DD_PARENT_TABLENAME"), QStringLiteral("NULL")},
                 {QStringLiteral("DD_PARENT_FIELDNAME"), QStringLiteral("NULL")}};
        if (IsCharAttrFieldLevel(ALevel))
            also = notStamps;
        break;
    }
    case TRule::FieldDesc: {
        table = QStringLiteral("DD_FIELD_DESC");
        exprs = {{QStringLiteral("DD_TABLENAME"), renamed}};
        const QString prefix = ALevel == L::sapbw_LTCL_CharAttrT_NoPKFieldDesc   ? QStringLiteral("(T) ")
                               : ALevel == L::sapbw_LTCL_CharAttrQ_NoPKFieldDesc ? QStringLiteral("(Q) ")
                                                                                 : QString();
        if (!prefix.isEmpty()) {
            for (const char* column : {"SHORT_DESC", "LONG_DESC"})
                exprs[QLatin1String(column)] =
                    QStringLiteral("CASE WHEN COALESCE(%1,'') = '' THEN NULL ELSE '%2' || %1 END")
                        .arg(QLatin1String(column), prefix);
            namedByText = FFieldDescNameFunction;
        }
        // The stamps' descriptions left out by their field's name (the same name): the join then does not
        // look them up at all.
        if (IsCharAttrFieldLevel(ALevel))
            also = QStringLiteral("T_F NOT IN ('CHANGED','DATEFROM')");
        break;
    }
    case TRule::Relat: {
        const bool items =
            ALevel == L::sapbw_LTCL_FactDim_RelatItem || ALevel == L::sapbw_LTCL_Char_RelatItem;
        table = items ? QStringLiteral("DD_RELATIONSHIPITEM") : QStringLiteral("DD_RELATIONSHIP");
        const QString parent = LogicalNameSQL(QStringLiteral("DD_PARENT_TABLENAME"));
        const QString child = LogicalNameSQL(QStringLiteral("DD_CHILD_TABLENAME"));
        exprs = {{QStringLiteral("DD_RELATIONSHIP_ID"), QStringLiteral("DD_RELATIONSHIP_ID + %1").arg(LogicalRelatIDOffset)},
                 {QStringLiteral("DD_PARENT_TABLENAME"), parent},
                 {QStringLiteral("DD_CHILD_TABLENAME"), child}};
        // no relationship of a logical table to itself
        also = QStringLiteral("COALESCE(") + parent + QStringLiteral(",'') <> COALESCE(") + child +
               QStringLiteral(",'')");
        break;
    }
    case TRule::ByRow:
        switch (ALevel) {
        case L::sapbw_LTCL_Dim_NoPKField: {
            // The first row of a logical field in the level's order stays (the SID table's own key field comes
            // first): the later ones are left out as the row way leaves them out, or refused by the key.
            table = QStringLiteral("DD_FIELD");
            const QString name = InfoObjectOfSIDFieldSQL(QStringLiteral("F_D.DD_FIELDNAME"));
            selectColumns = QStringList{"DD_TABLENAME", "DD_FIELDNAME", "POSIT", "KEY_FLAG", "MANDATORY",
                                        "DD_DATAELEMENTNAME", "DD_DOMAINNAME", "DD_PARENT_TABLENAME",
                                        "DD_PARENT_FIELDNAME", "TEMP_EXTRACT_INFO1", "TEMP_EXTRACT_INFO2", "TECH_DESC"};
            select = QStringLiteral("SELECT ") + LogicalNameSQL(QStringLiteral("F_D.DD_TABLENAME")) +
                     QStringLiteral(",NULLIF(") + LeftSQL(name, fieldNameLen) +
                     QStringLiteral(",''),F_D.POSIT,NULLIF(F_D.KEY_FLAG,''),NULLIF(F_D.MANDATORY,''),"
                                    "NULLIF(F_S.DD_DATAELEMENTNAME,''),NULLIF(F_S.DD_DOMAINNAME,''),NULL,NULL,NULL,"
                                    "NULL,NULLIF(F_D.TECH_DESC,'')") +
                     J + QStringLiteral("ORDER BY F_D.DD_TABLENAME,F_D.POSIT,F_S.POSIT DESC");
            if (JoinLeftToRowWay())
                return false;
            select = OverJoinTable(select);
            break;
        }
        case L::sapbw_LTCL_Dim_NoPKFieldDesc: {
            table = QStringLiteral("DD_FIELD_DESC");
            const QString name = InfoObjectOfSIDFieldSQL(QStringLiteral("DD_FIELDNAME"));
            exprs = {{QStringLiteral("DD_TABLENAME"), renamed},
                     {QStringLiteral("DD_FIELDNAME"), LeftSQL(name, fieldNameLen)}};
            for (const char* column : {"SHORT_DESC", "LONG_DESC"})
                exprs[QLatin1String(column)] =
                    QStringLiteral("(CASE WHEN SUBSTR(%1,1,4) = 'SID-' THEN SUBSTR(%1,5) ELSE %1 END)")
                        .arg(QLatin1String(column));
            namedByText = FFieldDescNameFunction;
            // no descriptions of a package dimension's fields
            also = QStringLiteral("NOT (SUBSTR(COALESCE(") + renamed + QStringLiteral(",''),6,1) = 'D' AND SUBSTR(") +
                   renamed + QStringLiteral(",-1) = 'P')");
            rowWayOnly << LeftSQLDiffers(name, fieldNameLen);
            break;
        }
        case L::sapbw_LTCL_DimChar_Relat:
            // The first row of a relationship in the level's order stays, the later ones share its id.
            table = QStringLiteral("DD_RELATIONSHIP");
            selectColumns = QStringList{"DD_RELATIONSHIP_ID", "DD_PARENT_TABLENAME", "DD_CHILD_TABLENAME",
                                        "DD_RELATTYPE",       "DD_CARDINALITY",      "DD_ORIGIN",
                                        "TEMP_EXTRACT_INFO1", "TECH_DESC"};
            select = QStringLiteral("SELECT R_RD.DD_RELATIONSHIP_ID + %1,").arg(LogicalRelatIDOffset) +
                     LogicalNameSQL(QStringLiteral("R_SR.DD_PARENT_TABLENAME")) + u',' +
                     LogicalNameSQL(QStringLiteral("R_RD.DD_CHILD_TABLENAME")) +
                     QStringLiteral(",NULLIF(R_SR.DD_RELATTYPE,''),NULLIF(R_SR.DD_CARDINALITY,''),"
                                    "NULLIF(R_SR.DD_ORIGIN,''),NULL,NULL") +
                     J + QStringLiteral("ORDER BY R_RD.DD_RELATIONSHIP_ID,F_S.POSIT DESC");
            if (JoinLeftToRowWay())
                return false;
            select = OverJoinTable(select);
            break;
        case L::sapbw_LTCL_DimChar_RelatItem: {
            // The first item of a relationship refers to the dimension field's characteristic, every further one
            // to the component its compounding hint names at the item's position (line POSIT of TECH_DESC).
            table = QStringLiteral("DD_RELATIONSHIPITEM");
            selectColumns = QStringList{"DD_RELATIONSHIP_ID", "POSIT",
                                        "DD_PARENT_TABLENAME", "DD_PARENT_FIELDNAME",
                                        "DD_CHILD_TABLENAME", "DD_CHILD_FIELDNAME",
                                        "DD_CHILD_FIELDVALUE_FIXED", "TECH_DESC"};
            const QString lines = QStringLiteral(
                "WITH RECURSIVE LINES(TD, N, LINE, REST) AS (SELECT TD, 1, CASE WHEN INSTR(TD, CHAR(10)) > 0 THEN "
                "SUBSTR(TD, 1, INSTR(TD, CHAR(10)) - 1) ELSE TD END, CASE WHEN INSTR(TD, CHAR(10)) > 0 THEN SUBSTR(TD, "
                "INSTR(TD, CHAR(10)) + 1) END FROM (SELECT DISTINCT F_D.TECH_DESC AS TD") +
                J + QStringLiteral(
                        "AND F_D.TECH_DESC IS NOT NULL) UNION ALL SELECT TD, N + 1, CASE WHEN INSTR(REST, CHAR(10)) > 0 "
                        "THEN SUBSTR(REST, 1, INSTR(REST, CHAR(10)) - 1) ELSE REST END, CASE WHEN INSTR(REST, "
                        "CHAR(10)) > 0 THEN SUBSTR(REST, INSTR(REST, CHAR(10)) + 1) END FROM LINES WHERE REST IS NOT "
                        "NULL), HINTS AS (SELECT TD, N, CASE WHEN SUBSTR(LINE, -1) = CHAR(13) THEN SUBSTR(LINE, 1, "
                        "LENGTH(LINE) - 1) ELSE LINE END AS LINE FROM LINES) ");
            const QString parentField = QStringLiteral("COALESCE(X.PF,'')");
            const QString component = QStringLiteral(
                "(CASE WHEN INSTR(H.LINE,'=') > 0 THEN CASE WHEN SUBSTR(H.LINE, INSTR(H.LINE,'=') + 1) <> ") +
                parentField + QStringLiteral(" THEN SUBSTR(H.LINE, 1, INSTR(H.LINE,'=') - 1) ELSE '0' || ") +
                parentField + QStringLiteral(" END ELSE '0' || ") + parentField + QStringLiteral(" END)");
            const QString own = InfoObjectOfSIDFieldSQL(QStringLiteral("X.CF"));
            const QString child = QStringLiteral("(CASE WHEN X.RN = 1 THEN ") + own + QStringLiteral(" ELSE ") +
                                  component + QStringLiteral(" END)");
            select = lines + QStringLiteral("SELECT X.ID + %1,X.POSIT,").arg(LogicalRelatIDOffset) +
                     LogicalNameSQL(QStringLiteral("X.PT")) + QStringLiteral(",NULLIF(X.PF,''),") +
                     LogicalNameSQL(QStringLiteral("X.CT")) + QStringLiteral(",NULLIF(") +
                     LeftSQL(child, childFieldLen) +
                     QStringLiteral(",''),NULL,CASE WHEN X.RN = 1 THEN NULLIF(X.TD,'') ELSE '") + FixedByComponent +
                     QStringLiteral(
                         "' END FROM (SELECT R_RD.DD_RELATIONSHIP_ID AS ID,RM_SR.POSIT AS POSIT,R_SR.DD_PARENT_TABLENAME "
                         "AS PT,RM_SR.DD_PARENT_FIELDNAME AS PF,R_RD.DD_CHILD_TABLENAME AS CT,F_D.DD_FIELDNAME AS CF,"
                         "F_D.TECH_DESC AS TD,F_S.POSIT AS SP,ROW_NUMBER() OVER (PARTITION BY R_RD.DD_RELATIONSHIP_ID "
                         "ORDER BY F_S.POSIT DESC) AS RN") +
                     J + QStringLiteral(") X LEFT JOIN HINTS H ON H.TD = X.TD AND H.N = X.POSIT ORDER BY X.ID,X.SP DESC");
            if (JoinLeftToRowWay())
                return false;
            select = OverJoinTable(select);
            break;
        }
        default:
            if (!IsTreeLevel(ALevel))
                return false;
            table = levelSQL.section(u' ', 3, 3);
            exprs = {{QStringLiteral("DD_TREE_ID"), QStringLiteral("2")}};
            if (ALevel == L::sapbw_LTCL_Tree_Desc)
                exprs[QStringLiteral("SHORT_DESC")] = QStringLiteral("'Logical InfoArea Tree'");
            if (ALevel == L::sapbw_LTCL_TreeNode_Table) {
                exprs[QStringLiteral("DD_TABLENAME")] = renamed;
                also = renamed + QStringLiteral(" IS NOT NULL"); // no link to an ODS table
            }
            break;
        }
        break;
    }
    // Every column of the table, in its order: what the rule sets, the other texts with an empty text as
    // null (as the row way writes it), the rest as they are; description texts cut to their columns.
    QStringList columns, values;
    QString shortDesc; // the short text as written
    if (select.isEmpty()) {
        auto row = level->Class()->Create();
        const QString entity = row->Entity()->Name();
        const bool treeNodeDesc = entity == QLatin1String("DD_TREENODE_DESC");
        const bool descs = entity.endsWith(QLatin1String("_DESC"));
        auto q = OpenRepoQueryFetchAll(QStringLiteral("PRAGMA table_info(") + table + u')', 100);
        for (; !q->Eof(); q->Next()) {
            const QString name = q->FieldByName(QStringLiteral("name")).AsString().toUpper();
            const QString type = q->FieldByName(QStringLiteral("type")).AsString().toUpper();
            columns << name;
            const bool text = type.contains(QLatin1String("CHAR")) || type.contains(QLatin1String("TEXT"));
            QString value = name;
            if (auto it = exprs.find(name); it != exprs.end())
                value = it->second;
            if (text && value != QLatin1String("NULL"))
                value = QStringLiteral("NULLIF(") + value + QStringLiteral(",'')");
            if (descs && (name == QLatin1String("SHORT_DESC") || (name == QLatin1String("LONG_DESC") && !treeNodeDesc))) {
                const int len = ColumnLength(level->Class(), name);
                rowWayOnly << DescCutSQLDiffers(value, len);
                value = DescCutSQL(value, len);
                if (name == QLatin1String("SHORT_DESC"))
                    shortDesc = value;
            }
            values << value;
        }
        // The name of the text as written (the reorganisation makes it from the text after any cut), not the
        // source's name of the text before the change.
        if (const qsizetype at = columns.indexOf(QStringLiteral("LOGICAL_UNIQUENAME"));
            namedByText && at >= 0 && !shortDesc.isEmpty())
            values[at] = QLatin1String(SAPBW_FieldDescNameFunction) + u'(' + shortDesc + u')';
        select = ReshapedSelect(levelSQL, values.join(u','), also);
    } else
        columns = selectColumns;
    const QString odd = AnyOf(rowWayOnly);
    if (!odd.isEmpty()) {
        // The conditions on the level's own rows, or on the dimension join as a whole.
        const bool joined = !selectColumns.isEmpty();
        auto q = OpenRepoQuery(joined ? QStringLiteral("SELECT ") + odd
                                      : QStringLiteral("SELECT COUNT(*) FROM (") +
                                            ReshapedSelect(levelSQL, QStringLiteral("1"), odd) + u')',
                               1);
        if (q->Fields()[0].AsInteger() > 0)
            return false;
    }
    // Rows the row way could not insert (a key taken by an earlier row) are skipped as it skips them: the
    // rows go in the level's order, so the same row is kept.
    ExecRepoSQL(QStringLiteral("INSERT OR IGNORE INTO ") + table + QStringLiteral(" (") + columns.join(u',') +
                QStringLiteral(") ") + select);
    auto q = OpenRepoQuery(QStringLiteral("SELECT changes()"), 1);
    LogInfo(QStringLiteral("Objects written to Repository in one statement: ") + q->Fields()[0].AsString());
    return true;
}

bool TExtractorStepSAPBW_LogicalTableCreate::Transform(TEntityObjKW& ARow)
{
    const L level = FCurrentCreateLevel;
    auto rename = [&](const char* AColumn) { SetText(ARow, AColumn, SAPBW_ToLogicalTableName(Text(ARow, AColumn))); };
    auto relatID = [&] { AddToInt(ARow, "DD_RELATIONSHIP_ID", LogicalRelatIDOffset); };
    switch (RuleOf(level)) {
    case TRule::Table: {
        auto& table = static_cast<TDD_Table&>(ARow);
        rename("DD_TABLENAME");
        table.SetDD_TABLETYPE(SAPBW_ModifyTableType(table.DD_TABLETYPE()));
        SetText(ARow, "PHYSICAL_TABLENAME", {});
        break;
    }
    case TRule::TableDesc:
        rename("DD_TABLENAME");
        SetText(ARow, "SHORT_DESC", SAPBW_ModifyTableShortDesc(Text(ARow, "SHORT_DESC")));
        if (!Text(ARow, "LONG_DESC").isEmpty())
            SetText(ARow, "LONG_DESC", SAPBW_ModifyTableShortDesc(Text(ARow, "LONG_DESC")));
        break;
    case TRule::Field: {
        const QString name = Text(ARow, "DD_FIELDNAME");
        if (IsCharAttrFieldLevel(level) && (name == QLatin1String("CHANGED") || name == QLatin1String("DATEFROM")))
            return false;
        rename("DD_TABLENAME");
        if (level == L::sapbw_LTCL_CharAttrP_NoPKField)
            AddToInt(ARow, "POSIT", 2000);
        else if (level == L::sapbw_LTCL_CharAttrT_NoPKField)
            AddToInt(ARow, "POSIT", 1000);
        else if (level == L::sapbw_LTCL_CharAttrQ_NoPKField)
            AddToInt(ARow, "POSIT", 3000);
        SetText(ARow, "DD_PARENT_TABLENAME", {});
        SetText(ARow, "DD_PARENT_FIELDNAME", {});
        break;
    }
    case TRule::FieldDesc: {
        const QString name = Text(ARow, "DD_FIELDNAME");
        if (IsCharAttrFieldLevel(level) && (name == QLatin1String("CHANGED") || name == QLatin1String("DATEFROM")))
            return false;
        rename("DD_TABLENAME");
        const QString prefix = level == L::sapbw_LTCL_CharAttrT_NoPKFieldDesc   ? QStringLiteral("(T) ")
                               : level == L::sapbw_LTCL_CharAttrQ_NoPKFieldDesc ? QStringLiteral("(Q) ")
                                                                                : QString();
        if (!prefix.isEmpty()) {
            if (!Text(ARow, "SHORT_DESC").isEmpty())
                SetText(ARow, "SHORT_DESC", prefix + Text(ARow, "SHORT_DESC"));
            if (!Text(ARow, "LONG_DESC").isEmpty())
                SetText(ARow, "LONG_DESC", prefix + Text(ARow, "LONG_DESC"));
        }
        break;
    }
    case TRule::Relat:
        relatID();
        rename("DD_PARENT_TABLENAME");
        rename("DD_CHILD_TABLENAME");
        if (Text(ARow, "DD_PARENT_TABLENAME") == Text(ARow, "DD_CHILD_TABLENAME"))
            return false;
        break;
    case TRule::ByRow:
        switch (level) {
        case L::sapbw_LTCL_Dim_NoPKField: {
            rename("DD_TABLENAME");
            SetText(ARow, "DD_FIELDNAME", SAPBW_SIDFieldToInfoObject(Text(ARow, "DD_FIELDNAME")));
            const QString table = Text(ARow, "DD_TABLENAME");
            const QString field = Text(ARow, "DD_FIELDNAME");
            if (table == FDD_FieldLastTable && field == FDD_FieldLastName)
                return false;
            FDD_FieldLastTable = table;
            FDD_FieldLastName = field;
            break;
        }
        case L::sapbw_LTCL_Dim_NoPKFieldDesc:
            rename("DD_TABLENAME");
            SetText(ARow, "DD_FIELDNAME", SAPBW_SIDFieldToInfoObject(Text(ARow, "DD_FIELDNAME")));
            if (SAPBW_IsPackageDimTable(Text(ARow, "DD_TABLENAME")))
                return false;
            for (const char* column : {"SHORT_DESC", "LONG_DESC"}) {
                const QString text = Text(ARow, column);
                if (text.startsWith(QLatin1String("SID-")))
                    SetText(ARow, column, text.mid(4));
            }
            break;
        case L::sapbw_LTCL_DimChar_Relat: {
            relatID();
            rename("DD_PARENT_TABLENAME");
            rename("DD_CHILD_TABLENAME");
            const int id = Attr(ARow, "DD_RELATIONSHIP_ID")->AsVariant().toInt();
            if (id == FDD_RelatID_Last)
                return false;
            FDD_RelatID_Last = id;
            break;
        }
        case L::sapbw_LTCL_DimChar_RelatItem: {
            relatID();
            rename("DD_PARENT_TABLENAME");
            rename("DD_CHILD_TABLENAME");
            const int id = Attr(ARow, "DD_RELATIONSHIP_ID")->AsVariant().toInt();
            if (id != FDD_RelatID_Last)
                SetText(ARow, "DD_CHILD_FIELDNAME", SAPBW_SIDFieldToInfoObject(Text(ARow, "DD_CHILD_FIELDNAME")));
            else {
                SetText(ARow, "DD_CHILD_FIELDNAME",
                        FixComponentChildField(Text(ARow, "TECH_DESC"), Attr(ARow, "POSIT")->AsVariant().toInt(),
                                               Text(ARow, "DD_PARENT_FIELDNAME")));
                SetText(ARow, "TECH_DESC", FixedByComponent);
            }
            FDD_RelatID_Last = id;
            break;
        }
        case L::sapbw_LTCL_Tree:
        case L::sapbw_LTCL_Tree_Desc:
        case L::sapbw_LTCL_TreeNodeClass:
        case L::sapbw_LTCL_TreeNodeClass_Desc:
        case L::sapbw_LTCL_TreeNode:
        case L::sapbw_LTCL_TreeNode_Desc:
        case L::sapbw_LTCL_TreeStruct:
        case L::sapbw_LTCL_TreeNode_Table:
            Attr(ARow, "DD_TREE_ID")->SetAsVariant(2);
            if (level == L::sapbw_LTCL_Tree_Desc)
                SetText(ARow, "SHORT_DESC", QStringLiteral("Logical InfoArea Tree"));
            if (level == L::sapbw_LTCL_TreeNode_Table) {
                rename("DD_TABLENAME");
                if (Text(ARow, "DD_TABLENAME").isEmpty())
                    return false;
            }
            break;
        default:
            break;
        }
        break;
    }
    // An empty text is no value: written as null alike on every repository kind, so that no reader takes an
    // empty parent table name for a real one.
    for (int i = 0; i < ARow.AttributeLinkObjsCount(); ++i) {
        TAttributeLinkObjKW* a = ARow.AttributeLinkObjs(i);
        if (!a->Active() || a->IsNull())
            continue;
        const QVariant v = a->AsVariant();
        if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
            a->Clear();
    }
    TExtractorStepSAPBase::LimitDescTextsToColumnLength(ARow);
    return true;
}

void TExtractorStepSAPBW_LogicalTableCreate::RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg,
                                                                 int ARetryLevel, TADErrorAction& AAction,
                                                                 bool& ASuppressSkipLog)
{
    AAction = TADErrorAction::eaSkip;
    if (FCurrentCreateLevel == L::sapbw_LTCL_CharAttrT_NoPKField ||
        FCurrentCreateLevel == L::sapbw_LTCL_CharAttrT_NoPKFieldDesc) {
        LogInfo(QStringLiteral("Problem inserting Text-DD_Field (definition doubled?): ") +
                    AEntObj.AttributeValuesAsReadableText(true)
                        .replace(QStringLiteral("\r\n"), QStringLiteral(" / "))
                        .replace(u'\n', QStringLiteral(" / ")),
                QStringLiteral("ErrorMsg: ") + AErrorMsg);
        ASuppressSkipLog = true;
        return;
    }
    if (FCurrentCreateLevel == L::sapbw_LTCL_DimChar_RelatItem && ARetryLevel == 0 &&
        Text(AEntObj, "TECH_DESC") == FixedByComponent) {
        SetText(AEntObj, "DD_CHILD_TABLENAME", {});
        SetText(AEntObj, "DD_CHILD_FIELDNAME", {});
        AAction = TADErrorAction::eaRetry;
    }
}
