// SAP foreign keys into relationships: DD08L gives one header per foreign key, DD05S its items, one per key
// field of the check table; a foreign key whose members do not follow the check table's key is removed.
#include "ExtractSAP.h"
#include "ExtractSAPRowTests.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "utils/kwError.h"

#include <QScopeGuard>

#include <algorithm>

using TEnt = TEntityObjSQLHelperKW;

namespace {

TAttributeLinkObjKW* Attr(TEntityObjKW& AObj, const char* AName)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QLatin1String(AName));
}

QString AttrText(TEntityObjKW& AObj, const char* AName)
{
    TAttributeLinkObjKW* a = Attr(AObj, AName);
    return a->IsNull() ? QString() : a->AsString();
}

QString ReadableValues(const TEntityObjKW& AObj)
{
    return AObj.AttributeValuesAsReadableText(true)
        .replace(QStringLiteral("\r\n"), QStringLiteral(" / "))
        .replace(u'\n', QStringLiteral(" / "));
}

} // namespace

// ---- DD08L ------------------------------------------------------------------------------------------

const TEntityObjClassKW* TExtractorStepSAP_DD08L::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_Relationship>();
}

void TExtractorStepSAP_DD08L::DoExtract()
{
    F_DD_RelatID = 0;
    FRowsCarryID = false;
    FMapping =
        QStringList{"DD_CHILD_TABLENAME=TABNAME;TEXT Width 30", "?=FIELDNAME;TEXT Width 30",
                    "DD_PARENT_TABLENAME=CHECKTABLE;TEXT Width 30", "?=CARDLEFT;TEXT Width 2", "?=CARD;TEXT Width 2"};
    DoSAPExtract(FromWhere() + QStringLiteral("ORDER BY TABNAME,FIELDNAME"), [this] { return SetBasedLoad(); });
}

QString TExtractorStepSAP_DD08L::FromWhere(bool AActiveInMemory) const
{
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD08L WHERE TABNAME IN (SELECT DISTINCT TABNAME ") +
           ActiveTablesFromClause() + QStringLiteral(") AND ") +
           ActiveTableCondition(QStringLiteral("CHECKTABLE"), AActiveInMemory) +
           QStringLiteral(" AND AS4LOCAL = 'A'%TESTA%");
}

void TExtractorStepSAP_DD08L::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& r = static_cast<TDD_Relationship&>(*AEntObj);
    if (FSourceFldFieldName < 0) {
        F_DD_RelatID = 0;
        FSourceFldFieldName = SourceDataSet().ColumnIndex(QStringLiteral("FIELDNAME"));
        FSourceFldCardLeft = SourceDataSet().ColumnIndex(QStringLiteral("CARDLEFT"));
        FSourceFldCard = SourceDataSet().ColumnIndex(QStringLiteral("CARD"));
        if (FRowsCarryID)
            FSourceFldRelatID = SourceDataSet().ColumnIndex(QStringLiteral("TALVEX_ID"));
        r.SetAllAttrActive();
        Attr(r, "TECH_DESC")->SetActive(false);
    }
    if (FRowsCarryID)
        F_DD_RelatID = SourceDataSet().Value(FSourceFldRelatID).toInt() - 1;
    ++F_DD_RelatID;
    r.SetDD_RELATIONSHIP_ID(F_DD_RelatID);
    r.SetDD_RELATTYPE(TDD_RelatType::dd_relattype_NonIdent);
    r.SetDD_CARDINALITY(SAPCardinalityToRelatCardinality(SourceDataSet().Text(FSourceFldCardLeft).trimmed(),
                                                         SourceDataSet().Text(FSourceFldCard).trimmed()));
    r.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    r.SetTEMP_EXTRACT_INFO1(SourceDataSet().Text(FSourceFldFieldName).trimmed());
    LimitDescTextsToColumnLength(r);
}

// A header is its source row's place in the statement's order (the ids run 1, 2, ... in that order), its
// tables as the row way copies them, the cardinality from the two SAP codes and the foreign-key field
// trimmed. Rows whose values SQL reads otherwise than the row way go the row way afterwards, each with the
// id of its place; rows that tie in the order (the row way's order among them is not fixed) make the
// whole step go the row way.
bool TExtractorStepSAP_DD08L::SetBasedLoad()
{
    std::unique_ptr<TEntityObjKW> obj = CreatePreparedRepoEntityObj();
    if (!obj)
        return false;
    auto& r = static_cast<TDD_Relationship&>(*obj);
    r.SetAllAttrActive();
    Attr(r, "TECH_DESC")->SetActive(false);
    const QStringList columns{"DD_RELATIONSHIP_ID", "DD_PARENT_TABLENAME", "DD_CHILD_TABLENAME", "DD_RELATTYPE",
                              "DD_CARDINALITY",     "DD_ORIGIN",           "TEMP_EXTRACT_INFO1"};
    QStringList active;
    for (int i = 0; i < r.AttributeLinkObjsCount(); ++i)
        if (r.AttributeLinkObjs(i)->Active())
            active << r.AttributeLinkObjs(i)->AttributeLink()->Name();
    active.sort();
    QStringList wanted = columns;
    wanted.sort();
    if (active != wanted)
        return false;
    // The stored codes, as the row way's setters write them.
    auto code = [&r](const char* AAttr) { return TalvexQuoted(Attr(r, AAttr)->AsString()); };
    r.SetDD_RELATTYPE(TDD_RelatType::dd_relattype_NonIdent);
    r.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    const QString relatType = code("DD_RELATTYPE"), origin = code("DD_ORIGIN");
    QString card[4];
    const TDD_RelatCardinalityType kinds[4] = {
        TDD_RelatCardinalityType::dd_relat_cardin_type_E1, TDD_RelatCardinalityType::dd_relat_cardin_type_1M,
        TDD_RelatCardinalityType::dd_relat_cardin_type_Z1, TDD_RelatCardinalityType::dd_relat_cardin_type_ZM};
    for (int i = 0; i < 4; ++i) {
        r.SetDD_CARDINALITY(kinds[i]);
        card[i] = code("DD_CARDINALITY");
    }
    auto domLen = [&r](const char* AAttr) {
        const TAttributeLinkObjKW* a = Attr(r, AAttr);
        return a->Domain() ? a->Domain()->Len() : 0;
    };
    const int lenChild = domLen("DD_CHILD_TABLENAME"), lenParent = domLen("DD_PARENT_TABLENAME"),
              lenInfo = domLen("TEMP_EXTRACT_INFO1");
    {
        // The row way repairs or reports headers already there.
        auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM DD_RELATIONSHIP)"), 0);
        if (q->Fields()[0].AsInteger() != 0)
            return false;
    }
    if (!AttachSourceToRepo())
        return false;
    auto detach = qScopeGuard([this] { DetachSourceFromRepo(); });
    auto cache = qScopeGuard(EnlargeRepoCacheForLoad());
    const QString table = r.Entity()->Name();
    // A table name the row way copies unchanged (text, not blank, not longer than its attribute, counted
    // in bytes, never fewer than the characters), its trailing blanks off.
    auto plainName = [](const QString& ACol, int ALen) {
        return QStringLiteral("typeof(") + ACol + QStringLiteral(")='text' AND rtrim(") + ACol +
               QStringLiteral(")<>''") +
               (ALen > 0 ? QStringLiteral(" AND length(CAST(rtrim(") + ACol + QStringLiteral(") AS BLOB))<=") +
                               QString::number(ALen)
                         : QString());
    };
    // Texts SQL trims and upper-cases as the row way does: printable ASCII (or null for the codes).
    auto ascii = [](const QString& ACol) {
        return QStringLiteral("(") + ACol + QStringLiteral(" IS NULL OR typeof(") + ACol + QStringLiteral(")='text' AND ") +
               ACol + QStringLiteral(" NOT GLOB '*[^ -~]*')");
    };
    // The common headers tested in the program first: names that are their keys, codes of printable ASCII.
    const QString plain =
        QStringLiteral("talvex_sap_header(TABNAME,CHECKTABLE,FIELDNAME,CARDLEFT,CARD) OR ") +
        plainName(QStringLiteral("TABNAME"), lenChild) + QStringLiteral(" AND ") +
        plainName(QStringLiteral("CHECKTABLE"), lenParent) +
        QStringLiteral(" AND typeof(FIELDNAME)='text' AND trim(FIELDNAME)<>'' AND FIELDNAME NOT GLOB '*[^ -~]*'") +
        (lenInfo > 0 ? QStringLiteral(" AND length(trim(FIELDNAME))<=") + QString::number(lenInfo) : QString()) +
        QStringLiteral(" AND ") + ascii(QStringLiteral("CARDLEFT")) + QStringLiteral(" AND ") +
        ascii(QStringLiteral("CARD"));
    const QString left = QStringLiteral("upper(COALESCE(trim(CARDLEFT),''))"),
                  right = QStringLiteral("upper(COALESCE(trim(CARD),''))");
    const QString cardinality = QStringLiteral("CASE WHEN ") + left + QStringLiteral("<>'1' THEN ") + card[3] +
                                QStringLiteral(" WHEN ") + right + QStringLiteral("='1' THEN ") + card[0] +
                                QStringLiteral(" WHEN ") + right + QStringLiteral("='C' THEN ") + card[1] +
                                QStringLiteral(" WHEN ") + right + QStringLiteral("='N' THEN ") + card[2] +
                                QStringLiteral(" ELSE ") + card[3] + QStringLiteral(" END");
    bool indexesDropped = false;
    qint64 total = 0, rest = 0, loaded = 0;
    QString rows;
    std::unique_ptr<SAPRowTests::TRowTestFunctions> tests;
    // The check tables looked up in memory (the statements that read the rows left over use it too).
    std::shared_ptr<void> activeTables;
    try {
        activeTables = ActiveTablesFunction({QStringLiteral("DD02L"), QStringLiteral("DD08L")});
        tests = std::make_unique<SAPRowTests::TRowTestFunctions>(
            RepoConnection().Dac(),
            std::vector<TSAPRowTest>{
                {QByteArrayLiteral("talvex_sap_header"), 5, [lenChild, lenParent, lenInfo](const DacSQLiteArgs& AArgs) {
                     using namespace SAPRowTests;
                     for (int i = 3; i < 5; ++i)
                         if (!AArgs.IsNull(i) && !IsAsciiText(AArgs, i, 0))
                             return false;
                     return IsCommonName(AArgs, 0, lenChild) && IsCommonName(AArgs, 1, lenParent) &&
                            IsCommonName(AArgs, 2, lenInfo);
                 }}});
        const QString fromWhere = SubstituteTestMarkers(FromWhere(activeTables != nullptr));
        // Rows that tie in the order: no two active rows of the source share a child table and field (the
        // source's key then differs in the version only), which its key index tells without reading the
        // rows. Where two do, a pass over the rows the step reads tells whether any of those tie.
        bool mayTie = true;
        {
            auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + Owner() +
                                               QStringLiteral("DD08L WHERE AS4LOCAL = 'A' GROUP BY TABNAME, FIELDNAME "
                                                              "HAVING COUNT(*)>1)"),
                                           0);
            mayTie = q->Fields()[0].AsInteger() != 0;
        }
        if (mayTie) {
            // One pass in the source's key order: the rows, those left to the row way and the largest
            // count of rows that tie in the order.
            auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT COALESCE(SUM(C),0), COALESCE(SUM(C-P),0), "
                                                          "COALESCE(MAX(C),0) FROM (SELECT COUNT(*) AS C, SUM(CASE WHEN ") +
                                               plain + QStringLiteral(" THEN 1 ELSE 0 END) AS P ") + fromWhere +
                                               QStringLiteral(" GROUP BY TABNAME, FIELDNAME)"),
                                           0);
            total = q->Fields()[0].AsInteger();
            rest = q->Fields()[1].AsInteger();
            if (q->Fields()[2].AsInteger() > 1)
                return false;
        }
        rows = QStringLiteral("(SELECT ") + SourceSelectList({}) +
               QStringLiteral(", ROW_NUMBER() OVER (ORDER BY TABNAME,FIELDNAME) AS TALVEX_ID, CASE WHEN ") + plain +
               QStringLiteral(" THEN 1 ELSE 0 END AS GO ") + fromWhere + QStringLiteral(") L");
        // Otherwise the insert counts the rows it meets (each row of the window's output once): those it
        // does not write are the row way's.
        qint64 seen = 0;
        const DacSQLiteFunction countRows(
            RepoConnection().Dac(), QStringLiteral("talvex_source_row"), 1,
            [&seen](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
                ++seen;
                AResult.SetArg(AArgs, 0);
            },
            false);
        // Where the source's index gives the order (the statement sorts nothing) and every header is one SQL
        // reads as the row way does, the headers are numbered as the statement writes them, without the
        // window and the sort of its numbers. A header left to the row way stops that statement (which then
        // has written nothing), as it would take a place among the numbers: the window numbers them then.
        qint64 place = 0;
        bool leftToRowWay = false;
        const DacSQLiteFunction placeOf(
            RepoConnection().Dac(), QStringLiteral("talvex_header_place"), 1,
            [&place, &leftToRowWay](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
                if (AArgs.Int(0) != 1) {
                    leftToRowWay = true;
                    AResult.SetError(QStringLiteral("a header left to the row way"));
                    return;
                }
                AResult.SetInt64(++place);
            },
            false);
        const QString values = QStringLiteral("rtrim(CHECKTABLE), rtrim(TABNAME), ") + relatType + QStringLiteral(", ") +
                               cardinality + QStringLiteral(", ") + origin + QStringLiteral(", trim(FIELDNAME)");
        const QString insert = QStringLiteral("INSERT INTO main.") + table + QStringLiteral(" (") +
                               columns.join(QStringLiteral(", ")) + QStringLiteral(") ");
        QString inOrder;
        if (!mayTie || rest == 0) {
            inOrder = QStringLiteral("SELECT talvex_header_place(CASE WHEN ") + plain + QStringLiteral(" THEN 1 ELSE 0 END), ") +
                      values + u' ' + fromWhere + QStringLiteral(" ORDER BY TABNAME,FIELDNAME");
            auto plan = OpenRepoQueryFetchAll(QStringLiteral("EXPLAIN QUERY PLAN ") + inOrder, 0);
            for (; !plan->Eof(); plan->Next())
                if (plan->Fields()[3].AsString().contains(QStringLiteral("TEMP B-TREE")))
                    inOrder.clear();
        }
        indexesDropped = true;
        DropIndexesForLoad(*obj);
        if (!inOrder.isEmpty())
            try {
                loaded = ExecRepoInsert(insert + inOrder);
                total = place;
                rest = 0;
            } catch (const std::exception&) {
                if (!leftToRowWay)
                    throw;
                inOrder.clear();
            }
        if (inOrder.isEmpty()) {
            loaded = ExecRepoInsert(insert + QStringLiteral("SELECT TALVEX_ID, ") + values + QStringLiteral(" FROM ") + rows +
                                    (mayTie ? QStringLiteral(" WHERE GO=1") : QStringLiteral(" WHERE talvex_source_row(GO)=1")) +
                                    QStringLiteral(" ORDER BY TALVEX_ID"));
            if (!mayTie) {
                total = seen;
                rest = total - loaded;
            }
        }
    } catch (const std::exception& e) {
        // The step had no headers before: whatever the insert wrote goes.
        return SetLoadFailed(table, *obj, indexesDropped, true, e);
    }
    FRowsCarryID = true;
    CompleteSetBasedLoad(*obj, total, loaded, rest,
                         QStringLiteral("SELECT ") + SourceSelectList({}) + QStringLiteral(", TALVEX_ID FROM ") + rows +
                             QStringLiteral(" WHERE GO=0 ORDER BY TALVEX_ID"));
    return true;
}

// ---- DD05S ------------------------------------------------------------------------------------------

TExtractorStepSAP_DD05S::TExtractorStepSAP_DD05S() = default;
TExtractorStepSAP_DD05S::~TExtractorStepSAP_DD05S() = default;

const TEntityObjClassKW* TExtractorStepSAP_DD05S::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_RelationshipItem>();
}

void TExtractorStepSAP_DD05S::DoExtract()
{
    FFirstRow = true;
    FMapping = QStringList{"?=TABNAME;TEXT Width 30", "?=FIELDNAME;TEXT Width 30", "?=PRIMPOS;TEXT Width 4",
                           "?=FORTABLE;TEXT Width 30", "?=FORKEY;TEXT Width 30"};
    FSetBasedDelete.clear();
    if (SourceSAPViaRFC())
        PrepareRFCFlatFile();
    else {
        SetSourceSQL(QStringLiteral("SELECT ") + SourceSelectList(QStringLiteral("S")) + u' ' + FromWhere() +
                     QStringLiteral("ORDER BY TABNAME, FIELDNAME, PRIMPOS"));
        if (SetBasedLoadPossible() && SetBasedLoad())
            return;
    }
    ExtractFromSource();
}

QString TExtractorStepSAP_DD05S::FromWhere() const
{
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD05S S WHERE ") + ForeignKeyCondition() +
           QStringLiteral(" AND AS4LOCAL = 'A'%TESTA%");
}

QString TExtractorStepSAP_DD05S::ForeignKeyCondition(const QString& AKnownHeader, bool AActiveInMemory) const
{
    const QString header = QStringLiteral("EXISTS ( SELECT TABNAME FROM ") + Owner() +
                           QStringLiteral("DD08L   WHERE TABNAME = S.TABNAME AND FIELDNAME = S.FIELDNAME   AND "
                                          "CHECKTABLE IN (SELECT DISTINCT TABNAME ") +
                           ActiveTablesFromClause() + QStringLiteral(") )");
    return ActiveTableCondition(QStringLiteral("TABNAME"), AActiveInMemory) + QStringLiteral(" AND ") +
           (AKnownHeader.isEmpty() ? header : QStringLiteral("COALESCE(") + AKnownHeader + QStringLiteral(", ") + header + u')');
}

void TExtractorStepSAP_DD05S::AddToDeleteList(int ARelatID)
{
    if (FDD_RelatListDelete.empty() || FDD_RelatListDelete.back() != ARelatID)
        FDD_RelatListDelete.push_back(ARelatID);
}

void TExtractorStepSAP_DD05S::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    auto& item = static_cast<TDD_RelationshipItem&>(*AEntObj);
    TSAPSourceRows& src = SourceDataSet();
    if (FFirstRow) {
        FFirstRow = false;
        FDD_RelatListDelete.clear();
        FDD_RelatListSearch.clear();
        FDD_ParentPKFieldListAllTables.clear();
        FParentTableSet = false;
        FChildTableSet = false;
        FHasParentPKFieldList = false;
        // The key fields of every table that is the parent of a relationship, by table and position.
        {
            auto q =
                OpenRepoQuery(QStringLiteral("SELECT DD_TABLENAME, DD_FIELDNAME FROM DD_FIELD WHERE KEY_FLAG = 'Y' "
                                             "AND DD_TABLENAME IN (SELECT DISTINCT DD_PARENT_TABLENAME FROM "
                                             "DD_RELATIONSHIP) ORDER BY DD_TABLENAME, POSIT"),
                              1000);
            for (; !q->Eof(); q->Next())
                FDD_ParentPKFieldListAllTables.push_back({q->Fields()[0].AsString(), q->Fields()[1].AsString()});
        }
        // The sort order of the database may differ from ours: the seek below needs ours.
        std::stable_sort(FDD_ParentPKFieldListAllTables.begin(), FDD_ParentPKFieldListAllTables.end(),
                         [](const TParentKey& a, const TParentKey& b) { return a.Table < b.Table; });
        FSourceFldTableName = src.ColumnIndex(QStringLiteral("TABNAME"));
        FSourceFldFieldName = src.ColumnIndex(QStringLiteral("FIELDNAME"));
        FSourceFldPrimPos = src.ColumnIndex(QStringLiteral("PRIMPOS"));
        FSourceFldForTable = src.ColumnIndex(QStringLiteral("FORTABLE"));
        FSourceFldForKey = src.ColumnIndex(QStringLiteral("FORKEY"));
        item.SetAllAttrActive();
        Attr(item, "TECH_DESC")->SetActive(false);
        FDD_Relat = std::make_unique<TDD_Relationship>();
        FRelatValid = false;
        FQryRelatListSearch = CreateRepoReadQuery(100);
        FQryRelatListSearch->SetSQLText(
            QStringLiteral("SELECT DD_RELATIONSHIP_ID, DD_PARENT_TABLENAME, DD_CHILD_TABLENAME, TEMP_EXTRACT_INFO1 "
                           "FROM DD_RELATIONSHIP WHERE DD_CHILD_TABLENAME = :T ORDER BY DD_RELATIONSHIP_ID"));
    }
    const QString tab = src.Text(FSourceFldTableName).trimmed();
    const QString field = src.Text(FSourceFldFieldName).trimmed();
    const QString forTable = src.Text(FSourceFldForTable).trimmed();
    const QString forKey = src.Text(FSourceFldForKey).trimmed();
    const int primPos = src.Text(FSourceFldPrimPos).trimmed().toInt();

    bool newHeader = false;
    if (!FChildTableSet || FCurChildTable != tab) {
        FChildTableSet = true;
        FCurChildTable = tab;
        FDD_Relat->ClearAllAttrValues();
        FDD_Relat->SetDD_CHILD_TABLENAME(tab);
        FDD_Relat->SetTEMP_EXTRACT_INFO1(QString());
        FRelatValid = false;
        FDD_RelatListSearch.clear();
        FQryRelatListSearch->Close();
        FQryRelatListSearch->ParamByName(QStringLiteral("T")).Value = tab;
        FQryRelatListSearch->Open();
        for (; !FQryRelatListSearch->Eof(); FQryRelatListSearch->Next()) {
            auto r = std::make_unique<TDD_Relationship>();
            r->SetDD_RELATIONSHIP_ID(FQryRelatListSearch->Fields()[0].AsInteger());
            r->SetDD_PARENT_TABLENAME(FQryRelatListSearch->Fields()[1].AsString());
            r->SetDD_CHILD_TABLENAME(FQryRelatListSearch->Fields()[2].AsString());
            r->SetTEMP_EXTRACT_INFO1(FQryRelatListSearch->Fields()[3].AsString());
            FDD_RelatListSearch.push_back(std::move(r));
        }
        FQryRelatListSearch->Close();
        newHeader = true;
    } else
        newHeader = !FRelatValid || FCurField != field;
    if (newHeader) {
        F_DD_RelatItemID = 0;
        FCurField = field;
        FRelatValid = false;
        for (const auto& r : FDD_RelatListSearch)
            if (r->TEMP_EXTRACT_INFO1() == field) {
                r->CopyAllAttrToEntityObj(*FDD_Relat);
                FRelatValid = true;
                break;
            }
        if (!FRelatValid) {
            FCurField.clear();
            ASkip = true;
            return;
        }
    }
    ++F_DD_RelatItemID;
    const QString parent = FDD_Relat->DD_PARENT_TABLENAME();
    if (!FParentTableSet || FDD_ParentTable != parent) {
        FDD_ParentTable = parent;
        FParentTableSet = true;
        FDD_ParentPKFieldList.clear();
        auto it = std::lower_bound(FDD_ParentPKFieldListAllTables.begin(), FDD_ParentPKFieldListAllTables.end(), parent,
                                   [](const TParentKey& k, const QString& t) { return k.Table < t; });
        for (; it != FDD_ParentPKFieldListAllTables.end() && it->Table == parent; ++it)
            FDD_ParentPKFieldList << it->Field;
        FHasParentPKFieldList = !FDD_ParentPKFieldList.isEmpty();
    }
    const int relatId = FDD_Relat->DD_RELATIONSHIP_ID();
    if (!FHasParentPKFieldList || primPos != F_DD_RelatItemID || FDD_ParentPKFieldList.size() < F_DD_RelatItemID) {
        if (FDD_RelatListDelete.empty() || FDD_RelatListDelete.back() != relatId) {
            AddToDeleteList(relatId);
            LogWarning(QStringLiteral("Relationship will be deleted after import (items out of sync) RelatID: ") +
                       QString::number(relatId) + QStringLiteral(" Child_Table: ") + tab + QStringLiteral(" Field: ") +
                       field);
        }
        // The header is cleared: the foreign key's later rows find it again, start at 1 and are skipped.
        FRelatValid = false;
        ASkip = true;
        return;
    }
    item.SetDD_RELATIONSHIP_ID(relatId);
    item.SetPOSIT(F_DD_RelatItemID);
    item.SetDD_PARENT_TABLENAME(parent);
    item.SetDD_PARENT_FIELDNAME(FDD_ParentPKFieldList.at(F_DD_RelatItemID - 1));
    if (forTable == QLatin1String("*")) {
        // A generic member: the parent key field is not restricted.
    } else if (forTable.startsWith(u'\'')) {
        item.SetDD_CHILD_FIELDVALUE_FIXED(forTable);
    } else if (forKey.isEmpty()) {
        item.SetDD_CHILD_FIELDVALUE_FIXED(forTable);
    } else if ((forTable == QLatin1String("SY") || forTable == QLatin1String("SYST")) &&
               (forKey == QLatin1String("MANDT") || forKey == QLatin1String("LANGU"))) {
        item.SetDD_CHILD_TABLENAME(tab);
        item.SetDD_CHILD_FIELDNAME(forKey);
        item.SetDD_CHILD_FIELDVALUE_FIXED(forTable + QStringLiteral("->") + forKey);
    } else if (forTable == tab) {
        item.SetDD_CHILD_TABLENAME(forTable);
        item.SetDD_CHILD_FIELDNAME(forKey);
    }
}

void TExtractorStepSAP_DD05S::RepairParamArrayRow(TEntityObjKW& AEntObj, const QString& AErrorMsg, int ARetryLevel,
                                                  TADErrorAction& AAction, bool& ASuppressSkipLog)
{
    if (ARetryLevel < 1) {
        if (!AttrText(AEntObj, "DD_CHILD_FIELDNAME").isEmpty() &&
            !AttrText(AEntObj, "DD_CHILD_FIELDVALUE_FIXED").isEmpty()) {
            Attr(AEntObj, "DD_CHILD_TABLENAME")->Clear();
            Attr(AEntObj, "DD_CHILD_FIELDNAME")->Clear();
        }
        AAction = TADErrorAction::eaRetry;
        return;
    }
    LogWarning(QStringLiteral("Error in RelationshipItem: ") + ReadableValues(AEntObj),
               QStringLiteral("ErrorMsg: ") + AErrorMsg);
    const int id = static_cast<TDD_RelationshipItem&>(AEntObj).DD_RELATIONSHIP_ID();
    if (FDD_RelatListDelete.empty() || FDD_RelatListDelete.back() != id) {
        AddToDeleteList(id);
        LogWarning(QStringLiteral("Relationship will be deleted after import (item with DB-errors) RelatID: ") +
                   QString::number(id));
    }
    ASuppressSkipLog = false;
    AAction = TADErrorAction::eaSkip;
}

void TExtractorStepSAP_DD05S::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    std::vector<int> ids = FDD_RelatListDelete;
    ids.insert(ids.end(), FSetBasedDelete.cbegin(), FSetBasedDelete.cend());
    for (int id : ids) {
        TDD_Relationship r;
        r.SetDD_RELATIONSHIP_ID(id);
        TEnt::DBRead(r, &RepoConnection());
        if (!r.Found())
            continue;
        LogWarning(QStringLiteral("Relationship delete in Repository: ") + ReadableValues(r));
        // Its items and descriptions go with it, so no item is left without its header.
        for (const char* table : {"DD_RELATIONSHIPITEM", "DD_RELATIONSHIP_DESC"}) {
            auto q = CreateRepoQuery();
            q->SetSQLText(QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                          QStringLiteral(" WHERE DD_RELATIONSHIP_ID = :ID"));
            q->ParamByName(QStringLiteral("ID")).Value = id;
            q->ExecSQL();
        }
        TEnt::DBDelete(r, &RepoConnection());
    }
    TExtractorStepSAP::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAP_DD05S::AfterMoveCleanup()
{
    FSourceFldTableName = FSourceFldFieldName = FSourceFldPrimPos = FSourceFldForTable = FSourceFldForKey = -1;
    FDD_Relat.reset();
    FDD_RelatListSearch.clear();
    FDD_RelatListDelete.clear();
    FSetBasedDelete.clear();
    FDD_ParentPKFieldList.clear();
    FDD_ParentPKFieldListAllTables.clear();
    FQryRelatListSearch.reset();
    FChildTableSet = false;
    FCurChildTable.clear();
    FCurField.clear();
    FFirstRow = true;
}
