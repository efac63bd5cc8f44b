#include "ERPSourceDataQueries.h"

#include "TalvexMetObjGen.h"
#include "kwDialogUtils.h"
#include "kwStrUtils.h"
#include "Exception.h"

namespace {

QString Quoted(const QString& AValue)
{
    QString v = AValue;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

bool IsBlank(const QString& AText)
{
    int n = AText.size();
    while (n > 0 && AText.at(n - 1).isSpace())
        --n;
    return n == 0;
}

// Names with a namespace slash ("/BIC/...") are only valid quoted.
QString SlashQuoted(const QString& AName)
{
    return AName.contains(u'/') ? u'"' + AName + u'"' : AName;
}

} // namespace

QString TERPSourceSQLStmt::ReadableName(const QString& AText)
{
    if (AText.isEmpty())
        return QStringLiteral("_");
    QString r = S_TextToIdentifier(AText, true);
    if (r.compare(QLatin1String("ORDER"), Qt::CaseInsensitive) == 0 || r.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0)
        r += u'_';
    return r.isEmpty() ? QStringLiteral("_") : r;
}

void TERPSourceSQLStmt::Add(const QString& ALine)
{
    SQLStmt->append(Has(TERPSourceSQLStmtMode::ERPSourceSQLStmtMode_UpperCase) ? ALine.toUpper() : ALine);
}

void TERPSourceSQLStmt::Append(const QString& AText)
{
    if (SQLStmt->isEmpty()) {
        Add(AText);
        return;
    }
    SQLStmt->last() += Has(TERPSourceSQLStmtMode::ERPSourceSQLStmtMode_UpperCase) ? AText.toUpper() : AText;
}

void TERPSourceSQLStmt::FillSQLStmt()
{
    if (!MetaEntity || !SQLStmt)
        throw Exception(QStringLiteral("TERPSourceSQLStmt.FillSQLStmt: no entity or no statement list!"));
    using M = TERPSourceSQLStmtMode;
    const bool readableAttrs = Has(M::ERPSourceSQLStmtMode_ReadableAttrNames);
    const bool transp = DD_TableType == TDD_TableType::dd_tabletype_Transp;
    const bool pool = DD_TableType == TDD_TableType::dd_tabletype_SAPPool;

    if (Has(M::ERPSourceSQLStmtMode_CreateView)) {
        const QString view = Has(M::ERPSourceSQLStmtMode_ReadableEntityNames)
                                 ? ReadableName(MetaEntity->Logical_UniqueName)
                                 : MetaEntity->Name();
        Add(QStringLiteral("CREATE VIEW ") + ViewPrefix + view + QStringLiteral(" AS"));
    }
    Add(QStringLiteral("SELECT"));

    int items = 0;
    auto item = [&](const QString& AText) {
        if (items++ > 0)
            Append(QStringLiteral(","));
        Add(QStringLiteral("  ") + AText);
    };
    for (int i = 0; i < MetaEntity->AttributeLinksCount(); ++i) {
        const TAttributeLinkGenERP* link = MetaEntity->GetAttributeLinks(i);
        if (transp) {
            QString text = SlashQuoted(link->Name());
            if (readableAttrs)
                text += QStringLiteral(" AS ") + ReadableName(link->Logical_UniqueName);
            item(text);
        } else if (pool && link->IsPKey()) {
            item(link->SQLFuncStmtForPoolPK() + QStringLiteral(" AS ") +
                 (readableAttrs ? ReadableName(link->Logical_UniqueName) : link->Name()));
        }
    }
    if (pool && Has(M::ERPSourceSQLStmtMode_PoolTablesForSAPShow)) {
        item(QStringLiteral("DATALN"));
        item(QStringLiteral("VARDATA"));
    }

    const bool physicalFromSource =
        (pool && (ERPType == TERPType::ERPTypeSAP || ERPType == TERPType::ERPTypeSAPBW)) || ERPType == TERPType::ERPTypePSoft;
    const QString table = physicalFromSource && !IsBlank(SQLTableName) ? SQLTableName.trimmed() : MetaEntity->Name();
    Add(QStringLiteral("FROM ") + (IsBlank(SAPTableOwner) ? QString() : SAPTableOwner.trimmed() + u'.') +
        SlashQuoted(table));

    int conds = 0;
    auto cond = [&](const QString& AText) { Add((conds++ == 0 ? QStringLiteral("WHERE ") : QStringLiteral("AND ")) + AText); };
    const bool clientFilter = !IsBlank(ERPClient) && MetaEntity->AttrLinkByName(QStringLiteral("MANDT"));
    const QString order = IsBlank(OrderByStmt) ? QStringLiteral("%if(OrderFList) {ORDER BY %OrderFList}")
                                               : QStringLiteral("ORDER BY ") + OrderByStmt;
    if (transp) {
        if (clientFilter)
            cond(QStringLiteral("MANDT=") + Quoted(ERPClient));
        if (!IsBlank(WhereStmt))
            cond(WhereStmt);
        if (Has(M::ERPSourceSQLStmtMode_TranspTables)) {
            Add(QStringLiteral("%if(QBE) {WHERE %QBE}"));
            Add(order);
        }
    } else if (pool) {
        cond(QStringLiteral("TABNAME=") + Quoted(MetaEntity->Name()));
        if (Has(M::ERPSourceSQLStmtMode_PoolTablesForSAPShowBlobFieldTest))
            cond(QStringLiteral("1=0"));
        if (clientFilter)
            cond(S_SQLServerSubstrFunc(SourceServerType) + QStringLiteral("(VARKEY,1,3)=") + Quoted(ERPClient));
        if (!IsBlank(WhereStmt))
            S_EBox(QStringLiteral("Additional \"where statement\" not allowed for pool tables!"));
        if (Has(M::ERPSourceSQLStmtMode_PoolTablesForSAPShow)) {
            Add(QStringLiteral("%if(QBE) {AND %QBE}"));
            Add(order);
        }
    }
    if (Has(M::ERPSourceSQLStmtMode_AddSemiCol))
        Append(QStringLiteral(";"));
}
