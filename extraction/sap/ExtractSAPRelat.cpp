// SAP foreign keys into relationships: DD08L gives one header per foreign key, DD05S its items, one per key
// field of the check table; a foreign key whose members do not follow the check table's key is removed.
#include "ExtractSAP.h"

#include "TalvexObj.h"
#include "kwADx.h"
#include "kwDBObjAttr.h"
#include "kwDBObjSQLHelperRoutines.h"
#include "kwError.h"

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
    FMapping =
        QStringList{"DD_CHILD_TABLENAME=TABNAME;TEXT Width 30", "?=FIELDNAME;TEXT Width 30",
                    "DD_PARENT_TABLENAME=CHECKTABLE;TEXT Width 30", "?=CARDLEFT;TEXT Width 2", "?=CARD;TEXT Width 2"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                 QStringLiteral("DD08L WHERE TABNAME IN (SELECT DISTINCT TABNAME ") + ActiveTablesFromClause() +
                 QStringLiteral(") AND CHECKTABLE IN (SELECT DISTINCT TABNAME ") + ActiveTablesFromClause() +
                 QStringLiteral(") AND AS4LOCAL = 'A'%TESTA%ORDER BY TABNAME,FIELDNAME"));
}

void TExtractorStepSAP_DD08L::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& r = static_cast<TDD_Relationship&>(*AEntObj);
    if (FSourceFldFieldName < 0) {
        F_DD_RelatID = 0;
        FSourceFldFieldName = SourceDataSet().ColumnIndex(QStringLiteral("FIELDNAME"));
        FSourceFldCardLeft = SourceDataSet().ColumnIndex(QStringLiteral("CARDLEFT"));
        FSourceFldCard = SourceDataSet().ColumnIndex(QStringLiteral("CARD"));
        r.SetAllAttrActive();
        Attr(r, "TECH_DESC")->SetActive(false);
    }
    ++F_DD_RelatID;
    r.SetDD_RELATIONSHIP_ID(F_DD_RelatID);
    r.SetDD_RELATTYPE(TDD_RelatType::dd_relattype_NonIdent);
    r.SetDD_CARDINALITY(SAPCardinalityToRelatCardinality(SourceDataSet().Text(FSourceFldCardLeft).trimmed(),
                                                         SourceDataSet().Text(FSourceFldCard).trimmed()));
    r.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    r.SetTEMP_EXTRACT_INFO1(SourceDataSet().Text(FSourceFldFieldName).trimmed());
    LimitDescTextsToColumnLength(r);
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
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD05S S WHERE TABNAME IN (SELECT DISTINCT TABNAME ") +
           ActiveTablesFromClause() + QStringLiteral(") AND EXISTS ( SELECT TABNAME FROM ") + Owner() +
           QStringLiteral("DD08L   WHERE TABNAME = S.TABNAME AND FIELDNAME = S.FIELDNAME   AND CHECKTABLE IN (SELECT "
                          "DISTINCT TABNAME ") +
           ActiveTablesFromClause() + QStringLiteral(") ) AND AS4LOCAL = 'A'%TESTA%");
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
