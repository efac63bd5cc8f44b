// The SAP BW extractor, the source clauses, the dictionary steps, the InfoCube and ODS steps and the text
// steps.
#include "ExtractSAPBW.h"

#include "ExtractBaseGenericSteps.h"
#include "ExtractStepRegistry.h"
#include "dmTalvex.h"
#include "TalvexObj.h"
#include "kwADx.h"
#include "kwDBCachedStmt.h"
#include "kwDBObjAttr.h"
#include "kwDBObjSQLHelperRoutines.h"
#include "kwError.h"
#include "kwLogTreeMsg.h"
#include "dac/DacSQLiteFunction.h"
#include "sap/ExtractSAPRowTests.h"
#include "settings/TalvexLogicalNames.h"

#include <QScopeGuard>

#include <sqlite3.h>

#include <algorithm>
#include <exception>
#include <string>

using TEnt = TEntityObjSQLHelperKW;
using TT = TDD_TableType;

namespace {

QString Active()
{
    return TExtractorStepSAPBase::AS4LocalActiveCondition({});
}

QString QuotedCodes(std::initializer_list<TT> ATypes)
{
    QStringList codes;
    for (TT t : ATypes)
        codes << SAPBW_QuotedTableTypeCode(t);
    return codes.join(u',');
}

// The names of the repository's tables of one kind.
QSet<QString> TablesOfKind(const TExtractorStepBase& AStep, TT AKind)
{
    QSet<QString> tables;
    auto q = AStep.OpenRepoQueryFetchAll(
        QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE = ") + SAPBW_QuotedTableTypeCode(AKind),
        1000);
    for (; !q->Eof(); q->Next())
        tables.insert(q->Fields()[0].AsString());
    return tables;
}

QString ErrorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// ---- Registration and the extractor -----------------------------------------------------------------

void RegisterExtractSAPBWClasses()
{
    RegisterExtractorClass(QStringLiteral("TExtractorSAPBW"), [] { return std::make_unique<TExtractorSAPBW>(); });
}

void TExtractorSAPBW::BuildExtractorSteps()
{
    AddExtractorStep<TExtractorStep_LogSourceDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_ClearAffectedRepoDDTables>(true);
    AddExtractorStep<TExtractorStep_LogRepoDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_PrepareRepoEnvironment>(true);
    AddExtractorStep<TExtractorStep_DD_Languages>(true);
    AddExtractorStep<TExtractorStep_RepoLanguages_InitFromDB_DD_Languages>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD01L>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD01T>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD07L>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD07T>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD04L>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD04T>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD02L>(true);
    AddExtractorStep<TExtractorStep_Check_DD_Domain_DD_Lookup_EntityName>(true);
    AddExtractorStep<TExtractorStep_Fill_DD_Table_Desc_ForAllLanguages>(true);
    AddExtractorStep<TExtractorStepSAPBW_DD03L>(true);
    AddExtractorStep<TExtractorStep_Copy_DD_DataElementDescs_To_DD_Fields>(true);
    AddExtractorStep<TExtractorStep_Fill_DD_Field_Desc_ForAllLanguages>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDCUBE>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDCUBET>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDODSO>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDODSOT>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDDIME>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDDIMET>(true);
    AddExtractorStep<TExtractorStepSAPBW_DeleteFactDimFieldsWithoutRelationships>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDCHA>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDTIM>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDUNI>(true);
    AddExtractorStep<TExtractorStepSAPBW_DeleteDimTablesWithoutRelationships>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJCMP_CHA>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJCMP_TIM_UNI>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJT>(true);
    AddExtractorStep<TExtractorStepSAPBW_FillRelatTableSToRPTQ>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJ_STOS>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJ_STOS_TIM>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJ_PTOS_NAVATTR>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDIOBJ_QTOS_NAVATTR>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDAREA>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDAREAT>(true);
    AddExtractorStep<TExtractorStepSAPBW_RSDAREATables>(true);
    AddExtractorStep<TExtractorStepSAPBW_PrefixMissingTableDescs>(true);
    AddExtractorStep<TExtractorStepSAPBW_LogicalTableCreate>(true);
    AddExtractorStep<TExtractorStep_ReorgAfterExtract>(true);
}

std::unique_ptr<QStringList> TExtractorSAPBW::SourceGrantTableNameList() const
{
    return std::make_unique<QStringList>(
        QStringList{"DD01L",   "DD01T",    "DD02L",      "DD02T",  "DD03L",     "DD03T",  "DD04L",   "DD04T",
                    "DD05S",   "DD07L",    "DD07T",      "DD08L",  "DD12L",     "DD17S",  "RSDIOBJ", "RSDIOBJT",
                    "RSDIOBJCMP", "RSDCHA", "RSDBCHATR", "RSDTIM", "RSDUNI",    "RSDCUBE", "RSDCUBET", "RSDDIME",
                    "RSDDIMET", "RSDODSO", "RSDODSOT",   "RSDAREA", "RSDAREAT"});
}

// ---- Source clauses ---------------------------------------------------------------------------------

namespace {

// The domains of the data elements the BW fields use, kept for the dictionary steps of a run.
const QString UsedDomainsTable = QStringLiteral("talvex_bw_domains");
const QString UsedDomainsSelect = QStringLiteral("SELECT DOMNAME FROM temp.talvex_bw_domains");
const QString KeptFieldsTable = QStringLiteral("talvex_bw_fields");
// The private in-memory database of the repository connection that holds the kept copy of the BW fields.
const QString KeptFieldsDatabase = QStringLiteral("talvex_bw_kept");

void DropRepoTempTable(TADxConnectionKW& AConnection, const QString& ATable) noexcept
{
    try {
        TADxQueryKW q;
        q.SetConnection(&AConnection);
        q.SetSQLText(QStringLiteral("DROP TABLE IF EXISTS temp.") + ATable);
        q.ExecSQL();
    } catch (const std::exception&) {
        // Temporary tables go with the connection.
    }
}

} // namespace

bool& SAPBW_KeepFieldsEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool& SAPBW_KeepFieldsInMemoryEnabled()
{
    static bool enabled = true;
    return enabled;
}

namespace {

// The schema of the kept copy: the in-memory database when it is attached, else temp.
QString KeptFieldsSchema(const TExtractorStepBase& AStep)
{
    auto q = AStep.OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM pragma_database_list WHERE "
                                                        "name='") +
                                             KeptFieldsDatabase + QStringLiteral("')"),
                                         0);
    return q->Fields()[0].AsInteger() != 0 ? KeptFieldsDatabase : QStringLiteral("temp");
}

// Drops the kept copy wherever it is. The in-memory database goes as a whole: dropping the table would walk
// every page of it (in temp, read back from the temporary file once the load's cache is gone), which cost
// more than the walk that reads it.
void DropKeptFieldsOf(TADxConnectionKW& AConnection) noexcept
{
    try {
        TADxQueryKW q;
        q.SetConnection(&AConnection);
        q.SetSQLText(QStringLiteral("DETACH DATABASE ") + KeptFieldsDatabase);
        q.ExecSQL();
    } catch (const std::exception&) {
        // Not attached (or not now: inside a transaction); the table then goes on its own.
        DropRepoTempTable(AConnection, KeptFieldsTable);
        try {
            TADxQueryKW q;
            q.SetConnection(&AConnection);
            q.SetSQLText(QStringLiteral("DROP TABLE IF EXISTS ") + KeptFieldsDatabase + u'.' + KeptFieldsTable);
            q.ExecSQL();
        } catch (const std::exception&) {
            // The database goes with the connection.
        }
    }
}

} // namespace

QString SAPBW_KeepFields(TExtractorStepSAPBase& AStep, const QString& AOwner)
{
    auto* run = dynamic_cast<TExtractorSAPBW*>(AStep.Extractor());
    if (!run || !SAPBW_KeepFieldsEnabled())
        return {};
    try {
        if (run->FieldsKept()) {
            const QString schema = KeptFieldsSchema(AStep);
            auto q = AStep.OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM ") + schema +
                                                     QStringLiteral(".sqlite_master WHERE type='table' AND name='") +
                                                     KeptFieldsTable + QStringLiteral("')"),
                                                 0);
            if (q->Fields()[0].AsInteger() != 0)
                return QStringLiteral("FROM ") + schema + u'.' + KeptFieldsTable;
        }
        run->SetFieldsKept(false);
        DropKeptFieldsOf(AStep.RepoConnection());
        // The copy lives in a database of its own in memory where it can (a database is attached outside a
        // transaction only): no page of it goes to a temporary file and back, and it goes at once when the
        // database is detached. Else in temp.
        QString schema = QStringLiteral("temp");
        if (SAPBW_KeepFieldsInMemoryEnabled() && !AStep.RepoConnection().InTransaction())
            try {
                AStep.ExecRepoSQL(QStringLiteral("ATTACH DATABASE ':memory:' AS ") + KeptFieldsDatabase);
                schema = KeptFieldsDatabase;
                // Its pages never leave memory; with the default cache size every page past it would first
                // be offered for spilling, which a memory database cannot do.
                AStep.ExecRepoSQL(QStringLiteral("PRAGMA ") + KeptFieldsDatabase +
                                  QStringLiteral(".cache_size = -262144"));
            } catch (const std::exception&) {
                // Kept in temp.
            }
        const QString table = schema + u'.' + KeptFieldsTable;
        // The source's key (the active version only), so that the copy keeps the source's key order for
        // the walks that rely on it; the columns without a type keep every value as the source holds it. A
        // source whose rows the key does not tell apart fails the insert, and the walks read the source.
        run->SetFieldsKept(true);
        AStep.ExecRepoSQL(QStringLiteral("CREATE TABLE ") + table +
                          QStringLiteral(" (TABNAME, FIELDNAME, AS4VERS, POSITION, ROLLNAME, KEYFLAG, MANDATORY, "
                                         "DATATYPE, INTLEN, DECIMALS, PRIMARY KEY (TABNAME, FIELDNAME, AS4VERS, "
                                         "POSITION)) WITHOUT ROWID"));
        AStep.ExecRepoSQL(QStringLiteral("INSERT INTO ") + table +
                          QStringLiteral(" SELECT TABNAME, FIELDNAME, AS4VERS, POSITION, ROLLNAME, KEYFLAG, "
                                         "MANDATORY, DATATYPE, INTLEN, DECIMALS ") +
                          AStep.SubstituteTestMarkers(TSAPBWSource::DD03L(AOwner)));
        AStep.LogInfo(QStringLiteral("DD_FIELD: the fields of the BW tables kept for the walks over them"));
        return QStringLiteral("FROM ") + table;
    } catch (const std::exception& e) {
        SAPBW_DropKeptFields(AStep);
        AStep.LogInfo(QStringLiteral("The fields of the BW tables cannot be kept in the repository; the source is "
                                     "read for each walk over them: ") +
                      ErrorText(e));
        return {};
    }
}

void SAPBW_DropKeptFields(TExtractorStepSAPBase& AStep) noexcept
{
    if (auto* run = dynamic_cast<TExtractorSAPBW*>(AStep.Extractor()); run && run->FieldsKept()) {
        run->SetFieldsKept(false);
        DropKeptFieldsOf(AStep.RepoConnection());
    }
}

void TExtractorSAPBW::BeforeRun()
{
    TExtractorSAPBase::BeforeRun();
    FUsedDomainsKept = false;
    FFieldsKept = false;
    FSIDKeysKept = false;
}

void TExtractorSAPBW::BeforeStep(TExtractorStepBase* AStep, bool& AContinue)
{
    TExtractorSAPBase::BeforeStep(AStep, AContinue);
    // Begun after the run's start mark, which is to last whatever becomes of the run.
    if (!AContinue || FRunShares || !SAPBW_RunSharesOneTransactionEnabled() || IsTestOrExportSourceFileRun() ||
        !TalvexRepoSetting || TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite ||
        RepoConnection().InTransaction())
        return;
    RepoConnection().Dac().BeginSharedTransaction();
    FRunShares = true;
}

void TExtractorSAPBW::AfterStep(TExtractorStepBase* AStep, bool& AContinue)
{
    TExtractorSAPBase::AfterStep(AStep, AContinue);
    const int n = ExtractorSteps().ExtractorStepsCount();
    if (!AContinue || (n > 0 && ExtractorSteps().ExtractorSteps(n - 1) == AStep))
        CommitRunTransaction();
}

void TExtractorSAPBW::CommitRunTransaction()
{
    if (!FRunShares)
        return;
    FRunShares = false;
    RepoConnection().Dac().CommitSharedTransaction();
    // Left attached by the steps, which could not detach them inside the transaction: the source, and the
    // database of the fields' copy once the field step dropped the copy (a copy still kept goes with the run).
    QStringList left{QStringLiteral("talvex_source")};
    if (!FFieldsKept)
        left << KeptFieldsDatabase;
    for (const QString& name : left)
        try {
            TADxQueryKW q;
            q.SetConnection(&RepoConnection());
            q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM pragma_database_list WHERE name = :NAME"));
            q.ParamByName(QStringLiteral("NAME")).Value = name;
            q.Open();
            const bool attached = q.Fields()[0].AsInteger() != 0;
            q.Close();
            if (attached) {
                q.SetSQLText(QStringLiteral("DETACH DATABASE ") + name);
                q.ExecSQL();
            }
        } catch (const std::exception&) {
            // Detached with the connection at the latest.
        }
}

void TExtractorSAPBW::AfterRun()
{
    // A run stopped by the user or by a failing step keeps what was written up to there.
    try {
        CommitRunTransaction();
    } catch (const std::exception& e) {
        LogTreeMessageList().AddRootSingleLog(TLogTreeMessageResultKW::ltrError,
                                              QStringLiteral("The repository's changes could not be saved"),
                                              QString::fromUtf8(e.what()), true);
    }
    if (FUsedDomainsKept) {
        FUsedDomainsKept = false;
        DropRepoTempTable(RepoConnection(), UsedDomainsTable);
    }
    if (FFieldsKept) {
        FFieldsKept = false;
        DropKeptFieldsOf(RepoConnection());
    }
    if (FSIDKeysKept) {
        FSIDKeysKept = false;
        DropRepoTempTable(RepoConnection(), QStringLiteral("talvex_bw_sid_key_places"));
        DropRepoTempTable(RepoConnection(), QStringLiteral("talvex_bw_sid_keys"));
    }
    TExtractorSAPBase::AfterRun();
}

QString TSAPBWSource::TableClassCondition(const QString& AAliasPrefix)
{
    return AAliasPrefix + QStringLiteral("TABCLASS IN ('TRANSP','VIEW','INTTAB')");
}

QString TSAPBWSource::DD02L(const QString& AOwner)
{
    return QStringLiteral("FROM ") + AOwner + QStringLiteral("DD02L WHERE ") + TableClassCondition({}) +
           QStringLiteral(" AND ") + Active() +
           QStringLiteral(" AND TABNAME LIKE '/BI%' AND ( TABNAME LIKE '/BI_/F%' OR TABNAME LIKE '/BI_/D%' OR TABNAME "
                          "LIKE '/BI_/R%' OR TABNAME LIKE '/BI_/S%' OR TABNAME LIKE '/BI_/P%' OR TABNAME LIKE "
                          "'/BI_/Q%' OR TABNAME LIKE '/BI_/T%' OR TABNAME LIKE '/BI_/A%')%TESTA%");
}

QString TSAPBWSource::DD03L(const QString& AOwner)
{
    return QStringLiteral("FROM ") + AOwner + QStringLiteral("DD03L WHERE TABNAME IN (SELECT DISTINCT TABNAME ") +
           DD02L(AOwner) + QStringLiteral(")%TESTA%AND ") + Active() + QStringLiteral(" AND FIELDNAME NOT LIKE '.%'");
}

QString TSAPBWSource::DD04L(const QString& AOwner, const QString& AUsedDataElements)
{
    return QStringLiteral("FROM ") + AOwner + QStringLiteral("DD04L WHERE ROLLNAME IN (") +
           (AUsedDataElements.isEmpty() ? QStringLiteral("SELECT DISTINCT ROLLNAME ") + DD03L(AOwner)
                                        : AUsedDataElements) +
           QStringLiteral(")%TESTA%AND ") + Active();
}

QString TSAPBWSource::DD01L(const QString& AOwner, const QString& AUsedDomains)
{
    return QStringLiteral("FROM ") + AOwner + QStringLiteral("DD01L WHERE DOMNAME IN (") +
           (AUsedDomains.isEmpty() ? QStringLiteral("SELECT DISTINCT DOMNAME ") + DD04L(AOwner) : AUsedDomains) +
           QStringLiteral(")%TESTA%AND ") + Active();
}

QString TSAPBWSource::RSDCUBE(const QString& AOwner)
{
    return QStringLiteral("FROM ") + AOwner +
           QStringLiteral("RSDCUBE WHERE OBJVERS = 'A' AND CUBETYPE IN ('B','M')%TESTA%");
}

QString TSAPBWSource::RSDODSO(const QString& AOwner)
{
    return QStringLiteral("FROM ") + AOwner + QStringLiteral("RSDODSO WHERE OBJVERS = 'A'%TESTA%");
}

QString TSAPBWSource::ActiveRows(const QString& AOwner, const QString& ATable)
{
    return QStringLiteral("FROM ") + AOwner + ATable + QStringLiteral(" WHERE OBJVERS = 'A'%TESTA%");
}

QString TSAPBWSource::RSDAREAT(const QString& AOwner)
{
    return QStringLiteral("FROM ") + AOwner + QStringLiteral("RSDAREAT WHERE INFOAREA IN (SELECT DISTINCT INFOAREA ") +
           ActiveRows(AOwner, QStringLiteral("RSDAREA")) + QStringLiteral(") AND OBJVERS = 'A'%TESTA%");
}

// ---- The repository writer --------------------------------------------------------------------------

TSAPBWRepoWriter::TSAPBWRepoWriter(TExtractorStepBase& AStep, const TEntityObjClassKW* AClass,
                                   TEntityObjDBWriteMode AMode, int AMin, int AMax, const QStringList& AColumns,
                                   TSAPBWRepoWriter* AParent)
    : FRow(AClass->Create()), FMode(AMode)
{
    FRow->SetAllAttrInActive();
    if (AColumns.isEmpty())
        FRow->SetAllAttrActive();
    else {
        FRow->SetAllPKAttrActive();
        for (const QString& c : AColumns)
            FRow->GetAttributeLinkObjByAttrLinkName(c)->SetActive(true);
    }
    FStmts = std::make_unique<TDBArrayStmtsForEntObjKW>(&AStep.RepoConnection(), AMin, AMax);
    FStmts->OnParamArrayExecuteError = [&AStep](TDBArrayStmtForEntObjKW& AStmt, int AOffset, const QString& AMsg,
                                                int ARetry, TADErrorAction& AAction) {
        AStep.ParamArrayExecuteError(AStmt, AOffset, AMsg, ARetry, AAction);
    };
    if (AParent)
        FStmts->SetParentCachedStmts(&AParent->Stmts());
}

TSAPBWRepoWriter::~TSAPBWRepoWriter()
{
    if (FStmts)
        FStmts->ParamArrayDiscardPendingExecutes(QStringLiteral("the step ended"));
}

void TSAPBWRepoWriter::Set(const char* AColumn, const QVariant& AValue)
{
    TAttributeLinkObjKW* a = FRow->GetAttributeLinkObjByAttrLinkName(QLatin1String(AColumn));
    if (!AValue.isValid() || AValue.isNull() ||
        (AValue.typeId() == QMetaType::QString && AValue.toString().isEmpty()))
        a->Clear();
    else
        a->SetAsVariant(AValue);
}

QString TSAPBWRepoWriter::Text(const char* AColumn) const
{
    TAttributeLinkObjKW* a = FRow->GetAttributeLinkObjByAttrLinkName(QLatin1String(AColumn));
    return a->IsNull() ? QString() : a->AsString();
}

void TSAPBWRepoWriter::Write()
{
    TExtractorStepSAPBase::LimitDescTextsToColumnLength(*FRow);
    if (FNameByShortDesc)
        Set("LOGICAL_UNIQUENAME", SAPBW_FieldDescName(Text("SHORT_DESC")));
    FStmts->DBWriteDirect(*FRow, FMode);
    FRow->ClearAllAttrValues();
}

void TSAPBWRepoWriter::Flush()
{
    FStmts->ParamArrayApplyPendingExecutes();
}

// The writer of the texts a step puts over field descriptions (their short and long texts), naming each text as
// it writes it where SAPBW_FieldDescTextNamesEnabled.
std::unique_ptr<TSAPBWRepoWriter> SAPBW_FieldDescTextWriter(TExtractorStepBase& AStep, int AMin, int AMax)
{
    const bool names = SAPBW_FieldDescTextNamesEnabled();
    QStringList columns{"SHORT_DESC", "LONG_DESC"};
    if (names)
        columns << QStringLiteral("LOGICAL_UNIQUENAME");
    auto w = std::make_unique<TSAPBWRepoWriter>(AStep, EntityObjClassOf<TDD_Field_Desc>(),
                                                TEntityObjDBWriteMode::objdbUpdate, AMin, AMax, columns);
    if (names)
        w->NameByShortDesc();
    return w;
}

// ---- TExtractorStepSAPBW ----------------------------------------------------------------------------

QString TExtractorStepSAPBW::TableClassSQLCondition(const QString& AAlias) const
{
    return TSAPBWSource::TableClassCondition(AliasPrefix(AAlias));
}

TDD_TableType TExtractorStepSAPBW::SAP_TabNameToDD_TableType(const QString& ATableName, const QString& ATabClass)
{
    const QChar kind = ATableName.size() >= 6 ? ATableName.at(5) : QChar();
    const bool intTab = ATabClass.trimmed() == QLatin1String("INTTAB");
    switch (kind.unicode()) {
    case 'F':
        return intTab ? TT::dd_tabletype_SAPBW_FactMP : TT::dd_tabletype_SAPBW_Fact;
    case 'D':
        return intTab ? TT::dd_tabletype_SAPBW_DimMP : TT::dd_tabletype_SAPBW_Dim;
    case 'R':
        return TT::dd_tabletype_SAPBW_CharSIDView;
    case 'S':
        return TT::dd_tabletype_SAPBW_CharSID;
    case 'P':
        return TT::dd_tabletype_SAPBW_CharAttrP;
    case 'Q':
        return TT::dd_tabletype_SAPBW_CharAttrQ;
    case 'T':
        return TT::dd_tabletype_SAPBW_CharAttrT;
    case 'A':
        return TT::dd_tabletype_SAPBW_ODS;
    default:
        SchemabankError(
            QStringLiteral("TExtractorStepSAPBW.SAP_TabNameToDD_TableType: wrong TableName for SAPBW exported: ") +
            ATableName);
    }
}

bool TExtractorStepSAPBW::IsFactTableName(const QString& ATableName)
{
    return ATableName.size() >= 6 && ATableName.at(5) == u'F';
}

QString TExtractorStepSAPBW::RepoLanguage(const QString& ASourceLanguage) const
{
    return ExtractLanguages().TransformSourceToRepoLanguageID(ASourceLanguage);
}

QString TExtractorStepSAPBW::Col(const QString& AColumn)
{
    TSAPSourceRows& src = SourceDataSet();
    if (FColumnsOf != &src) {
        FColumns.clear();
        FColumnsOf = &src;
    }
    auto it = FColumns.find(AColumn);
    if (it == FColumns.end())
        it = FColumns.insert(AColumn, src.ColumnIndex(AColumn));
    return src.Text(*it).trimmed();
}

// ---- Dictionary steps -------------------------------------------------------------------------------

template <class TBase>
QString TSAPBWDictionaryStep<TBase>::TableClassSQLCondition(const QString& AAlias) const
{
    return TSAPBWSource::TableClassCondition(this->AliasPrefix(AAlias));
}

template <class TBase>
QString TSAPBWDictionaryStep<TBase>::ActiveFieldsFromClause() const
{
    return FKeptFields.isEmpty() ? TSAPBWSource::DD03L(this->Owner()) : FKeptFields;
}

namespace {

// The length of a text attribute of the row (0: none).
int DomainLength(TEntityObjKW& ARow, const char* AName)
{
    const TAttributeLinkObjKW* a = ARow.GetAttributeLinkObjByAttrLinkName(QLatin1String(AName));
    return a && a->Domain() ? a->Domain()->Len() : 0;
}

} // namespace

template <class TBase>
bool TSAPBWDictionaryStep<TBase>::UsedDomainsAtHand() const
{
    auto* run = dynamic_cast<TExtractorSAPBW*>(this->Extractor());
    if (!run || !run->UsedDomainsKept())
        return false;
    auto q = this->OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM temp.sqlite_master WHERE "
                                                        "type='table' AND name='") +
                                             UsedDomainsTable + QStringLiteral("')"),
                                         0);
    return q->Fields()[0].AsInteger() != 0;
}

template <class TBase>
bool TSAPBWDictionaryStep<TBase>::ReadUsingUsedDomains(
    const std::function<QString(const QString& AUsedDomains)>& AFromWhereOrderBy,
    const std::function<bool()>& AInOneStatement)
{
    if (!this->AttachSourceToRepo())
        return false;
    auto detach = qScopeGuard([this] { this->DetachSourceFromRepo(); });
    auto* run = dynamic_cast<TExtractorSAPBW*>(this->Extractor());
    try {
        if (!UsedDomainsAtHand()) {
            this->DropTempTables({UsedDomainsTable});
            // The fields stay for the field step of the run.
            {
                // The copy is written through the load's larger cache.
                auto cache = qScopeGuard(this->EnlargeRepoCacheForLoad());
                FKeptFields = SAPBW_KeepFields(*this, this->Owner());
            }
            auto forget = qScopeGuard([this] { FKeptFields.clear(); });
            // The data elements stay for the data element steps of the run.
            this->PrepareUsedDataElements(true);
            // Kept distinct by its key (a null name is left out: no domain has it).
            this->ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE ") + UsedDomainsTable +
                              QStringLiteral(" (DOMNAME PRIMARY KEY) WITHOUT ROWID"));
            this->ExecRepoSQL(QStringLiteral("INSERT OR IGNORE INTO temp.") + UsedDomainsTable +
                              QStringLiteral(" SELECT DOMNAME ") +
                              this->SubstituteTestMarkers(TSAPBWSource::DD04L(
                                  this->Owner(), QStringLiteral("SELECT ROLLNAME FROM temp.talvex_used"))));
            if (run)
                run->SetUsedDomainsKept(true);
            auto q = this->OpenRepoQueryFetchAll(
                QStringLiteral("SELECT COUNT(*) FROM temp.") + UsedDomainsTable, 0);
            this->LogInfo(QStringLiteral("DD_DOMAIN: ") + q->Fields()[0].AsString() +
                          QStringLiteral(" domains of the data elements in use, kept for the dictionary steps"));
        }
    } catch (const std::exception& e) {
        this->DropTempTables({UsedDomainsTable});
        if (run)
            run->SetUsedDomainsKept(false);
        this->LogInfo(QStringLiteral("The domains in use cannot be worked out in the repository; the source is read "
                                     "as usual: ") +
                      ErrorText(e));
        return false;
    }
    if (AInOneStatement) {
        // The load attaches the source itself.
        this->DetachSourceFromRepo();
        if (AInOneStatement())
            return true;
        if (!this->AttachSourceToRepo())
            return false;
    }
    this->MoveRepoRowsToRepo(this->SubstituteTestMarkers(QStringLiteral("SELECT ") + this->SourceSelectList({}) +
                                                         u' ' + AFromWhereOrderBy(UsedDomainsSelect)));
    return true;
}

template class TSAPBWDictionaryStep<TExtractorStepSAP_DD01L>;
template class TSAPBWDictionaryStep<TExtractorStepSAP_DD01T>;
template class TSAPBWDictionaryStep<TExtractorStepSAP_DD07L>;
template class TSAPBWDictionaryStep<TExtractorStepSAP_DD07T>;
template class TSAPBWDictionaryStep<TExtractorStepSAP_DD04L>;
template class TSAPBWDictionaryStep<TExtractorStepSAP_DD04T>;

QString TExtractorStepSAPBW_DD02L::TableClassSQLCondition(const QString& AAlias) const
{
    return TSAPBWSource::TableClassCondition(AliasPrefix(AAlias));
}

QString TExtractorStepSAPBW_DD03L::TableClassSQLCondition(const QString& AAlias) const
{
    return TSAPBWSource::TableClassCondition(AliasPrefix(AAlias));
}

void TExtractorStepSAPBW_DD01L::DoExtract()
{
    FMapping = QStringList{"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_DATATYPE_ERP=DATATYPE;TEXT Width 4",
                           "DATA_LENGTH=LENG;TEXT Width 6", "DATA_DECIMALS=DECIMALS;TEXT Width 6",
                           "DD_LOOKUP_ENTITYNAME=ENTITYTAB;TEXT Width 30"};
    auto fromWhere = [this](const QString& AUsed) {
        return TSAPBWSource::DD01L(Owner(), AUsed) + QStringLiteral("%TESTA%ORDER BY DOMNAME");
    };
    DoSAPExtract(fromWhere({}),
                 [this, fromWhere] { return ReadUsingUsedDomains(fromWhere, [this] { return SetBasedLoad(); }); });
}

bool TExtractorStepSAPBW_DD01L::SetBasedLoad()
{
    if (!SAPBW_DomainsInOneStatementEnabled() || !SAPBW_SetBasedEnabled() ||
        TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite)
        return false;
    // The row as the row way fills it from the source values, then by the step's own rule (the data type
    // from the mapping of the ERP type, the origin, a blank value table none).
    std::unique_ptr<TEntityObjKW> row = CreatePreparedRepoEntityObj();
    if (!row)
        return false;
    const int lenDom = DomainLength(*row, "DD_DOMAINNAME");
    const char* const bound[] = {"DD_DATATYPE_ERP", "DATA_LENGTH", "DATA_DECIMALS", "DD_LOOKUP_ENTITYNAME"};
    const QStringList worked{"DD_DATATYPE_ERP",      "DATA_LENGTH", "DATA_DECIMALS",
                             "DD_LOOKUP_ENTITYNAME", "DD_DATATYPE", "DD_ORIGIN"};
    // The source values of the row worked out last, each a null mark or its text.
    std::string last, values;
    bool filled = false;
    const DacSQLiteFunction column(
        RepoConnection().Dac(), QStringLiteral("talvex_bw_domain_column"), 5,
        [&](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
            try {
                values.clear();
                for (int i = 0; i < 4; ++i) {
                    if (AArgs.IsNull(i)) {
                        values += '\x01';
                        continue;
                    }
                    const QByteArrayView text = AArgs.Utf8(i);
                    values += '\x02';
                    values += std::to_string(text.size());
                    values += ':';
                    values.append(text.data(), size_t(text.size()));
                }
                // Each column of a row asks in turn: the row is worked out once.
                if (!filled || values != last) {
                    row->ClearAllAttrValues();
                    for (int i = 0; i < 4; ++i) {
                        TAttributeLinkObjKW* link = row->GetAttributeLinkObjByAttrLinkName(QLatin1String(bound[i]));
                        const TDomainKW_Type type = link->DomType();
                        if (AArgs.IsNull(i)) {
                            link->Clear();
                            continue;
                        }
                        QString text = QString::fromUtf8(AArgs.Utf8(i));
                        if (type == TDomainKW_Type::DomainKW_Type_String ||
                            type == TDomainKW_Type::DomainKW_Type_Memo) {
                            while (text.endsWith(u' '))
                                text.chop(1);
                            link->SetAsStringLimitedToDomLen(text, false, 0);
                        } else
                            link->SetAsVariant(text);
                    }
                    bool skip = false;
                    MapSourceRow(row.get(), skip, nullptr);
                    last.swap(values);
                    filled = true;
                }
                TAttributeLinkObjKW* link =
                    row->GetAttributeLinkObjByAttrLinkName(worked.value(AArgs.Int(4)));
                if (!link || link->IsNull()) {
                    AResult.SetNull();
                    return;
                }
                const QVariant v = link->AsVariant();
                switch (v.typeId()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Bool:
                    AResult.SetInt64(v.toLongLong());
                    break;
                case QMetaType::Double:
                    AResult.SetDouble(v.toDouble());
                    break;
                default: {
                    AResult.SetUtf8(v.toString().toUtf8());
                }
                }
            } catch (const std::exception& e) {
                // The statement fails and writes nothing; the row way takes the step.
                AResult.SetError(QString::fromUtf8(e.what()));
            }
        });
    TSetLoad load;
    load.Columns = QStringList{"DD_DOMAINNAME"} + worked;
    load.Activated = QStringList{"DD_DATATYPE", "DD_ORIGIN"};
    load.FromWhere = [this] { return TSAPBWSource::DD01L(Owner(), UsedDomainsSelect); };
    load.OrderBy = QStringLiteral("DOMNAME");
    load.Key =
        QStringList{QStringLiteral("upper(substr(rtrim(DOMNAME),1,") + QString::number(lenDom) + QStringLiteral("))")};
    load.RawKey = QStringList{QStringLiteral("DOMNAME")};
    load.Exists = QStringLiteral("EXISTS (SELECT 1 FROM main.DD_DOMAIN D WHERE D.DD_DOMAINNAME=rtrim(Y.DOMNAME))");
    // Plain: a name the row way copies as it stands, the other values null or text (lengths of digits).
    auto textOrNull = [](const char* ACol) {
        return QStringLiteral(" AND (%1 IS NULL OR typeof(%1)='text')").arg(QLatin1String(ACol));
    };
    auto digitsOrNull = [](const char* ACol) {
        return QStringLiteral(" AND (%1 IS NULL OR typeof(%1)='text' AND %1<>'' AND %1 NOT GLOB '*[^0-9]*' AND "
                              "length(%1)<=9)")
            .arg(QLatin1String(ACol));
    };
    load.Plain = QStringLiteral("typeof(DOMNAME)='text' AND rtrim(DOMNAME)<>'' AND length(CAST(rtrim(DOMNAME) AS "
                                "BLOB))<=") +
                 QString::number(lenDom) + textOrNull("DATATYPE") + digitsOrNull("LENG") + digitsOrNull("DECIMALS") +
                 textOrNull("ENTITYTAB");
    QStringList select{QStringLiteral("rtrim(L.DOMNAME)")};
    for (int c = 0; c < worked.size(); ++c)
        select << QStringLiteral("talvex_bw_domain_column(L.DATATYPE,L.LENG,L.DECIMALS,L.ENTITYTAB,%1)").arg(c);
    load.Select = select.join(u',');
    return LoadSetBased(load);
}

bool& SAPBW_DomainsInOneStatementEnabled()
{
    static bool enabled = true;
    return enabled;
}

void TExtractorStepSAPBW_DD01T::DoExtract()
{
    FMapping = QStringList{"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_LANGUAGE_ID=DDLANGUAGE;TEXT Width 1",
                           "SHORT_DESC=DDTEXT;TEXT Width 60"};
    auto fromWhere = [this](const QString& AUsed) {
        return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD01T WHERE DOMNAME IN (") +
               (AUsed.isEmpty() ? QStringLiteral("SELECT DISTINCT DOMNAME ") + TSAPBWSource::DD01L(Owner()) : AUsed) +
               QStringLiteral(") AND ") + SourceLanguageCondition({}) + QStringLiteral(" AND ") + Active() +
               QStringLiteral("%TESTA%ORDER BY DOMNAME,DDLANGUAGE");
    };
    DoSAPExtract(fromWhere({}), [this, fromWhere] { return SetBasedLoad() || ReadUsingUsedDomains(fromWhere); });
}

// The text of a domain in each selected language, as the row way copies it (trailing blanks off), read
// through the domains in use the domain step worked out. The row way wrote the 40,000 texts of a large BW
// source one by one through the repository connection, the most of the step's time.
bool TExtractorStepSAPBW_DD01T::SetBasedLoad()
{
    if (!SAPBW_DomainsInOneStatementEnabled() || !SAPBW_SetBasedEnabled() ||
        TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite || !UsedDomainsAtHand())
        return false;
    auto obj = CreateRepoEntityObj();
    const int lenDom = DomainLength(*obj, "DD_DOMAINNAME"), lenLang = DomainLength(*obj, "DD_LANGUAGE_ID"),
              lenShort = DomainLength(*obj, "SHORT_DESC");
    using namespace SAPSetLoadSQL;
    TSetLoad load;
    load.Columns = QStringList{"DD_DOMAINNAME", "DD_LANGUAGE_ID", "SHORT_DESC"};
    // The repository language of each source language, as the language rule gives it (none: the row way).
    const QString languages = LanguageJoin(lenLang);
    load.FromWhere = [this, languages] {
        return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD01T ") + languages +
               QStringLiteral("WHERE DOMNAME IN (") + UsedDomainsSelect + QStringLiteral(") AND ") +
               SourceLanguageCondition({}) + QStringLiteral(" AND ") + Active() + QStringLiteral("%TESTA%");
    };
    load.OrderBy = QStringLiteral("DOMNAME,DDLANGUAGE");
    load.WorkTables = QStringList{QStringLiteral("talvex_lang")};
    load.Prepare = [this, lenLang] { PrepareLanguages(lenLang); };
    load.Key = QStringList{QStringLiteral("upper(") + Copied(QStringLiteral("DOMNAME"), lenDom) + u')',
                           QStringLiteral("upper(LG)")};
    load.RawKey = QStringList{QStringLiteral("DOMNAME"), QStringLiteral("DDLANGUAGE")};
    load.Exists = QStringLiteral("EXISTS (SELECT 1 FROM main.DD_DOMAIN_DESC D WHERE D.DD_DOMAINNAME=rtrim(Y.DOMNAME) "
                                 "AND D.DD_LANGUAGE_ID=Y.LG)");
    load.Derived = QStringLiteral("LANG.REPO AS LG");
    // Plain: names and language keys the row way copies as they stand, a language the rule gives, and the
    // text null or text that is not blank and that no column length cuts.
    load.Plain = PlainName(QStringLiteral("DOMNAME"), lenDom) + QStringLiteral(" AND ") +
                 PlainName(QStringLiteral("DDLANGUAGE"), lenLang) +
                 QStringLiteral(" AND LG IS NOT NULL AND (DDTEXT IS NULL OR ") +
                 PlainName(QStringLiteral("DDTEXT"), lenShort) + u')';
    load.Select = QStringLiteral("rtrim(L.DOMNAME), L.LG, rtrim(L.DDTEXT)");
    return LoadSetBased(load);
}

void TExtractorStepSAPBW_DD07L::DoExtract()
{
    FMapping = QStringList{"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_DOMAINVALUE_KEY=DOMVALUE_L;TEXT Width 10",
                           "?=DOMVALUE_H;TEXT Width 10", "POSIT=VALPOS;TEXT Width 4"};
    auto fromWhere = [this](const QString& AUsed) {
        return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD07L WHERE DOMNAME IN (") +
               (AUsed.isEmpty() ? QStringLiteral("SELECT DISTINCT DOMNAME ") + TSAPBWSource::DD01L(Owner()) : AUsed) +
               QStringLiteral(")  AND ") + Active() + QStringLiteral("%TESTA%ORDER BY DOMNAME");
    };
    DoSAPExtract(fromWhere({}), [this, fromWhere] { return ReadUsingUsedDomains(fromWhere); });
}

void TExtractorStepSAPBW_DD07T::DoExtract()
{
    FMapping = QStringList{"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_LANGUAGE_ID=DDLANGUAGE;TEXT Width 1",
                           "DD_DOMAINVALUE_KEY=DOMVALUE_L;TEXT Width 10", "SHORT_DESC=DDTEXT;TEXT Width 60",
                           "?=VALPOS;TEXT Width 4"};
    auto fromWhere = [this](const QString& AUsed) {
        return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD07T WHERE DOMNAME IN (") +
               (AUsed.isEmpty() ? QStringLiteral("SELECT DISTINCT DOMNAME ") + TSAPBWSource::DD01L(Owner()) : AUsed) +
               QStringLiteral(") AND ") + SourceLanguageCondition({}) + QStringLiteral(" AND ") + Active() +
               QStringLiteral("%TESTA%ORDER BY DOMNAME,DDLANGUAGE");
    };
    DoSAPExtract(fromWhere({}), [this, fromWhere] { return ReadUsingUsedDomains(fromWhere); });
}

void TExtractorStepSAPBW_DD04L::DoExtract()
{
    FMapping = QStringList{"DD_DATAELEMENTNAME=ROLLNAME;TEXT Width 30", "DD_DOMAINNAME=DOMNAME;TEXT Width 30",
                           "?=DATATYPE;TEXT Width 4", "?=LENG;TEXT Width 6", "?=DECIMALS;TEXT Width 6"};
    // The load in a few statements of the R/3 member, over the data elements of the BW fields.
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                     QStringLiteral("DD04L WHERE ROLLNAME IN (SELECT DISTINCT ROLLNAME ") +
                     TSAPBWSource::DD03L(Owner()) + QStringLiteral(") AND ") + Active() +
                     QStringLiteral("%TESTA%ORDER BY ROLLNAME"),
                 [this] { return SetBasedLoad(); });
}

void TExtractorStepSAPBW_DD04T::DoExtract()
{
    FMapping = QStringList{"DD_DATAELEMENTNAME=ROLLNAME;TEXT Width 30",
                           "DD_LANGUAGE_ID=DDLANGUAGE;TEXT Width 1",
                           "?=DDTEXT;TEXT Width 60",
                           "?=SCRTEXT_S;TEXT Width 10",
                           "?=SCRTEXT_M;TEXT Width 20",
                           "?=SCRTEXT_L;TEXT Width 40"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                     QStringLiteral("DD04T WHERE ROLLNAME IN (SELECT DISTINCT ROLLNAME ") +
                     TSAPBWSource::DD03L(Owner()) + QStringLiteral(") AND ") + SourceLanguageCondition({}) +
                     QStringLiteral(" AND ") + Active() + QStringLiteral("%TESTA%ORDER BY ROLLNAME,DDLANGUAGE"),
                 [this] { return SetBasedLoad(); });
}

void TExtractorStepSAPBW_DD02L::DoExtract()
{
    FMapping = QStringList{"DD_TABLENAME=TABNAME;TEXT Width 30", "PHYSICAL_TABLENAME=SQLTAB;TEXT Width 30",
                           "?=TABCLASS;TEXT Width 8"};
    DoSAPExtract(TSAPBWSource::DD02L(Owner()) + QStringLiteral(" ORDER BY TABNAME"),
                 [this] { return SAPBW_SetBasedEnabled() && SetBasedLoad(); });
}

bool TExtractorStepSAPBW_DD02L::SetBasedLoad()
{
    auto obj = CreateRepoEntityObj();
    auto length = [&](const char* AName) {
        const TAttributeLinkObjKW* a = obj->GetAttributeLinkObjByAttrLinkName(QLatin1String(AName));
        return a && a->Domain() ? a->Domain()->Len() : 0;
    };
    const QString lenTab = QString::number(length("DD_TABLENAME")), lenPhys = QString::number(length("PHYSICAL_TABLENAME"));
    TSetLoad load;
    load.Columns = QStringList{"DD_TABLENAME", "PHYSICAL_TABLENAME", "DD_TABLETYPE"};
    load.Activated = QStringList{"DD_TABLETYPE"};
    load.FromWhere = [this] { return TSAPBWSource::DD02L(Owner()); };
    load.OrderBy = QStringLiteral("TABNAME");
    load.Key = QStringList{QStringLiteral("upper(substr(rtrim(TABNAME),1,") + lenTab + QStringLiteral("))")};
    load.RawKey = QStringList{QStringLiteral("TABNAME")};
    load.Exists = QStringLiteral("EXISTS (SELECT 1 FROM main.DD_TABLE T WHERE T.DD_TABLENAME=rtrim(Y.TABNAME))");
    // Plain: a name of printable ASCII that fits, whose kind letter is one of the BW kinds as the row way
    // reads it (the clause's LIKE also lets small letters through, which the row way refuses), a table
    // class the row way reads as it stands, and a physical name of printable ASCII that fits.
    load.Plain = QStringLiteral("typeof(TABNAME)='text' AND TABNAME NOT GLOB '*[^ -~]*' AND rtrim(TABNAME)<>'' AND "
                                "length(rtrim(TABNAME))<=") +
                 lenTab +
                 QStringLiteral(" AND substr(TABNAME,6,1) IN ('F','D','R','S','P','Q','T','A') AND "
                                "TABCLASS IN ('TRANSP','VIEW','INTTAB') AND (SQLTAB IS NULL OR typeof(SQLTAB)='text' "
                                "AND SQLTAB NOT GLOB '*[^ -~]*' AND length(rtrim(SQLTAB))<=") +
                 lenPhys + u')';
    auto kind = [](TT AType, TT AIntTab) {
        return QStringLiteral("CASE WHEN L.TABCLASS='INTTAB' THEN ") + SAPBW_QuotedTableTypeCode(AIntTab) +
               QStringLiteral(" ELSE ") + SAPBW_QuotedTableTypeCode(AType) + QStringLiteral(" END");
    };
    load.Select = QStringLiteral("rtrim(L.TABNAME), NULLIF(rtrim(L.SQLTAB),''), CASE substr(L.TABNAME,6,1) WHEN 'F' "
                                 "THEN ") +
                  kind(TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_FactMP) + QStringLiteral(" WHEN 'D' THEN ") +
                  kind(TT::dd_tabletype_SAPBW_Dim, TT::dd_tabletype_SAPBW_DimMP) + QStringLiteral(" WHEN 'R' THEN ") +
                  SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharSIDView) + QStringLiteral(" WHEN 'S' THEN ") +
                  SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharSID) + QStringLiteral(" WHEN 'P' THEN ") +
                  SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharAttrP) + QStringLiteral(" WHEN 'Q' THEN ") +
                  SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharAttrQ) + QStringLiteral(" WHEN 'T' THEN ") +
                  SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharAttrT) + QStringLiteral(" ELSE ") +
                  SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_ODS) + QStringLiteral(" END");
    return LoadSetBased(load);
}

void TExtractorStepSAPBW_DD02L::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& table = static_cast<TDD_Table&>(*AEntObj);
    if (FTabClassColumn < 0) {
        FTabClassColumn = SourceDataSet().ColumnIndex(QStringLiteral("TABCLASS"));
        table.GetAttributeLinkObjByAttrLinkName(QStringLiteral("DD_TABLETYPE"))->SetActive(true);
    }
    // A blank physical name is none.
    TAttributeLinkObjKW* phys = table.GetAttributeLinkObjByAttrLinkName(QStringLiteral("PHYSICAL_TABLENAME"));
    if (!phys->IsNull() && phys->AsString().trimmed().isEmpty())
        phys->Clear();
    table.SetDD_TABLETYPE(
        TExtractorStepSAPBW::SAP_TabNameToDD_TableType(table.DD_TABLENAME(), SourceDataSet().Text(FTabClassColumn)));
}

void TExtractorStepSAPBW_DD03L::DoExtract()
{
    FMapping = QStringList{"DD_TABLENAME=TABNAME;TEXT Width 30",
                           "DD_FIELDNAME=FIELDNAME;TEXT Width 30",
                           "POSIT=POSITION;TEXT Width 4",
                           "DD_DATAELEMENTNAME=ROLLNAME;TEXT Width 30",
                           "?=KEYFLAG;TEXT Width 1",
                           "?=MANDATORY;TEXT Width 1",
                           "?=DATATYPE;TEXT Width 4",
                           "?=INTLEN;TEXT Width 6",
                           "?=DECIMALS;TEXT Width 6"};
    // The fields load in a few statements where the source and repository allow it; a fact table's field that
    // may be a line-item dimension's SID column goes the row way, whose rule leaves it out. The fields get
    // their data elements' domains as they go in: the reorganisation then finds them in place instead of
    // writing every field of the repository again (the logical tables copy them). They are read from the copy
    // kept for the run (this step is the last to read it).
    DoSAPExtract(TSAPBWSource::DD03L(Owner()) + QStringLiteral("%TESTA%ORDER BY TABNAME,POSITION"), [this] {
        auto drop = qScopeGuard([this] { SAPBW_DropKeptFields(*this); });
        return SetBasedLoad(
            [this] {
                const QString kept = SAPBW_KeepFields(*this, Owner());
                return kept.isEmpty() ? TSAPBWSource::DD03L(Owner()) : kept;
            },
            QStringLiteral("upper(substr(ltrim(TABNAME),6,1))='F' AND upper(COALESCE(ROLLNAME,'')) LIKE '%RSSID%'"),
            SAPBW_SetBasedEnabled());
    });
}

void TExtractorStepSAPBW_DD03L::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    auto& fld = static_cast<TDD_Field&>(*AEntObj);
    // The SID columns of the line-item dimensions in a fact table are no fields of the star.
    const TAttributeLinkObjKW* de = fld.GetAttributeLinkObjByAttrLinkName(QStringLiteral("DD_DATAELEMENTNAME"));
    const bool sidOfFact = TExtractorStepSAPBW::IsFactTableName(fld.DD_TABLENAME()) &&
                           !SAPFlagIsX(SourceDataSet().Text(SourceDataSet().ColumnIndex(QStringLiteral("KEYFLAG")))) &&
                           !de->IsNull() && const_cast<TAttributeLinkObjKW*>(de)->AsString() == QLatin1String("RSSID");
    TExtractorStepSAP_DD03L::MapSourceRow(AEntObj, ASkip, AArrayStmts);
    if (sidOfFact)
        ASkip = true;
}

// ---- InfoCubes and ODS objects ----------------------------------------------------------------------

QString TExtractorStepSAPBW_RSDCUBE::QuotedTypeCodes() const
{
    return QuotedCodes({TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_FactMP});
}

QString TExtractorStepSAPBW_RSDODSO::QuotedTypeCodes() const
{
    return QuotedCodes({TT::dd_tabletype_SAPBW_ODS});
}

void TExtractorStepSAPBW_RSDCUBE::DoExtract()
{
    const TSAPBWStepTransaction transaction(*this);
    FMapping = QStringList{QStringLiteral("?=") + ObjectColumn() + QStringLiteral(";TEXT Width 30"), QStringLiteral("?=INFOAREA;TEXT Width 30")};
    DoSAPExtract(SourceClause() + QStringLiteral(" ORDER BY ") + ObjectColumn());
}

void TExtractorStepSAPBW_RSDCUBE::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    ASkip = true;
    if (!FWriter) {
        int min = 0, max = 0;
        ParamArraySizes(min, max);
        FWriter = std::make_unique<TSAPBWRepoWriter>(*this, EntityObjClassOf<TDD_Table>(),
                                                     TEntityObjDBWriteMode::objdbUpdate, min, max,
                                                     QStringList{"TEMP_EXTRACT_INFO1", "TEMP_EXTRACT_INFO2"});
    }
    FWriter->Set("DD_TABLENAME", TableNameOf(Col(ObjectColumn())));
    FWriter->Set("TEMP_EXTRACT_INFO1", Col(QStringLiteral("INFOAREA")));
    FWriter->Set("TEMP_EXTRACT_INFO2", QStringLiteral("X"));
    FWriter->Write();
}

void TExtractorStepSAPBW_RSDCUBE::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    if (FWriter)
        FWriter->Flush();
    QStringList unused;
    {
        auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE T WHERE DD_TABLETYPE IN (") +
                                           QuotedTypeCodes() +
                                           QStringLiteral(") AND (NOT TEMP_EXTRACT_INFO2 = 'X' OR TEMP_EXTRACT_INFO2 IS "
                                                          "NULL)"),
                                       1000);
        for (; !q->Eof(); q->Next())
            unused << q->Fields()[0].AsString();
    }
    LogInfo(QStringLiteral("DD_TABLE: selected unused ") + QString::number(unused.size()) + UnusedText());
    for (const QString& name : unused) {
        try {
            TDD_Table t;
            t.SetDD_TABLENAME(name);
            TEnt::DBDelete(t, &RepoConnection());
            LogInfo(QStringLiteral("DD_TABLE: table ") + name + QStringLiteral(" deleted"));
        } catch (const std::exception& e) {
            LogWarning(QStringLiteral("DD_TABLE: cannot delete table ") + name, QStringLiteral("Error ") + ErrorText(e));
        }
    }
    TDD_Table counted;
    LogRepoRecordCount(counted);
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAPBW_RSDCUBE::AfterMoveCleanup()
{
    FWriter.reset();
}

// ---- InfoCube and ODS texts -------------------------------------------------------------------------

void TExtractorStepSAPBW_RSDCUBET::DoExtract()
{
    const TSAPBWStepTransaction transaction(*this);
    FMapping = QStringList{QStringLiteral("?=") + ObjectColumn() + QStringLiteral(";TEXT Width 30"), QStringLiteral("?=LANGU;TEXT Width 1"),
                           QStringLiteral("?=TXTSH;TEXT Width 20"), QStringLiteral("?=TXTLG;TEXT Width 60")};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() + TextTable() + QStringLiteral("WHERE OBJVERS = 'A'%TESTA%AND ") +
                 SourceLanguageCondition({}, QStringLiteral("LANGU")) + QStringLiteral("AND ") + ObjectColumn() +
                 QStringLiteral(" IN (SELECT ") + ObjectColumn() + u' ' + ObjectSource() + QStringLiteral(")ORDER BY ") +
                 ObjectColumn() + QStringLiteral(", LANGU"));
}

void TExtractorStepSAPBW_RSDCUBET::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    ASkip = true;
    const QString text = Col(QStringLiteral("TXTLG"));
    if (text.isEmpty())
        return;
    if (!FWriter) {
        int min = 0, max = 0;
        ParamArraySizes(min, max);
        FWriter = std::make_unique<TSAPBWRepoWriter>(*this, EntityObjClassOf<TDD_Table_Desc>(),
                                                     TEntityObjDBWriteMode::objdbUpdate, min, max,
                                                     QStringList{"SHORT_DESC", "LONG_DESC", "LOGICAL_UNIQUENAME"});
        FMultiProviderFacts = TablesOfKind(*this, TT::dd_tabletype_SAPBW_FactMP);
        FNames = SAPBW_TableDescNamesInRun(*this);
    }
    TEntityObjKW& row = FWriter->Row();
    const QString table = TableNameOf(Col(ObjectColumn()));
    FWriter->Set("DD_TABLENAME", table);
    FWriter->Set("DD_LANGUAGE_ID", RepoLanguage(Col(QStringLiteral("LANGU"))));
    TAttributeLinkObjKW* shortDesc = row.GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
    // A MultiProvider's fact structure carries its own kind's prefix, so that its logical table is known
    // as a MultiProvider's too.
    const TDD_TableType kind = FMultiProviderFacts.contains(table) ? TT::dd_tabletype_SAPBW_FactMP : TableKind();
    shortDesc->SetAsStringLimitedToDomLenProp(DD_TableType_To_DescPrefix(kind) + text);
    FWriter->Set("LONG_DESC", shortDesc->AsString());
    FWriter->Set("LOGICAL_UNIQUENAME", SAPBW_TableDescName(shortDesc->AsString(), FNames));
    FWriter->Write();
}

void TExtractorStepSAPBW_RSDCUBET::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    if (FWriter)
        FWriter->Flush();
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAPBW_RSDCUBET::AfterMoveCleanup()
{
    FWriter.reset();
    FMultiProviderFacts.clear();
}

// ---- Dimension texts --------------------------------------------------------------------------------

void TExtractorStepSAPBW_RSDDIMET::DoExtract()
{
    const TSAPBWStepTransaction transaction(*this);
    FMapping = QStringList{"?=INFOCUBE;TEXT Width 30", "?=DIMENSION;TEXT Width 30", "?=LANGU;TEXT Width 1",
                           "?=TXTSH;TEXT Width 20", "?=TXTLG;TEXT Width 60"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() + QStringLiteral("RSDDIMET WHERE OBJVERS = 'A'%TESTA%AND ") +
                 SourceLanguageCondition({}, QStringLiteral("LANGU")) +
                 QStringLiteral("AND INFOCUBE IN (SELECT INFOCUBE ") + TSAPBWSource::RSDCUBE(Owner()) +
                 QStringLiteral(")ORDER BY INFOCUBE,DIMENSION,LANGU"));
}

void TExtractorStepSAPBW_RSDDIMET::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    ASkip = true;
    if (!FFieldDesc) {
        int min = 0, max = 0;
        ParamArraySizes(min, max);
        FFieldDesc = SAPBW_FieldDescTextWriter(*this, min, max);
        FTableDesc = std::make_unique<TSAPBWRepoWriter>(*this, EntityObjClassOf<TDD_Table_Desc>(),
                                                        TEntityObjDBWriteMode::objdbUpdate, min, max,
                                                        QStringList{"SHORT_DESC", "LONG_DESC", "LOGICAL_UNIQUENAME"});
        FMultiProviderDims = TablesOfKind(*this, TT::dd_tabletype_SAPBW_DimMP);
        FNames = SAPBW_TableDescNamesInRun(*this);
    }
    const QString cube = Col(QStringLiteral("INFOCUBE"));
    const QString dim = Col(QStringLiteral("DIMENSION"));
    const QString lang = RepoLanguage(Col(QStringLiteral("LANGU")));
    const QString text = QStringLiteral("DimID-") + Col(QStringLiteral("TXTLG"));
    auto fieldText = [&](const QString& ATable, const QString& AField) {
        FFieldDesc->Set("DD_TABLENAME", ATable);
        FFieldDesc->Set("DD_FIELDNAME", AField);
        FFieldDesc->Set("DD_LANGUAGE_ID", lang);
        FFieldDesc->Row().GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"))->SetAsStringLimitedToDomLenProp(text);
        FFieldDesc->Set("LONG_DESC", text);
        FFieldDesc->Write();
    };
    fieldText(SAPBW_FactTableName(cube), SAPBW_DimKeyFieldName(dim));
    fieldText(SAPBW_DimTableName(dim), QStringLiteral("DIMID"));
    const QString dimTable = SAPBW_DimTableName(dim);
    FTableDesc->Set("DD_TABLENAME", dimTable);
    FTableDesc->Set("DD_LANGUAGE_ID", lang);
    TAttributeLinkObjKW* shortDesc = FTableDesc->Row().GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
    // A MultiProvider's dimension structure carries its own kind's prefix, as its fact structure does.
    const TT kind = FMultiProviderDims.contains(dimTable) ? TT::dd_tabletype_SAPBW_DimMP : TT::dd_tabletype_SAPBW_Dim;
    shortDesc->SetAsStringLimitedToDomLenProp(DD_TableType_To_DescPrefix(kind) + Col(QStringLiteral("TXTSH")) + u'/' +
                                              dim);
    FTableDesc->Set("LONG_DESC", shortDesc->AsString());
    FTableDesc->Set("LOGICAL_UNIQUENAME", SAPBW_TableDescName(shortDesc->AsString(), FNames));
    FTableDesc->Write();
}

void TExtractorStepSAPBW_RSDDIMET::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    if (FFieldDesc) {
        FFieldDesc->Flush();
        FTableDesc->Flush();
    }
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAPBW_RSDDIMET::AfterMoveCleanup()
{
    FFieldDesc.reset();
    FTableDesc.reset();
    FMultiProviderDims.clear();
}

// ---- InfoObject texts -------------------------------------------------------------------------------

void TExtractorStepSAPBW_RSDIOBJT::DoExtract()
{
    const TSAPBWStepTransaction transaction(*this);
    FTexts.clear();
    FMapping = QStringList{"?=IOBJNM;TEXT Width 30", "?=LANGU;TEXT Width 1", "?=TXTSH;TEXT Width 20",
                           "?=TXTLG;TEXT Width 60"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() + QStringLiteral("RSDIOBJT WHERE OBJVERS = 'A'%TESTA%AND ") +
                 SourceLanguageCondition({}, QStringLiteral("LANGU")) + QStringLiteral("ORDER BY IOBJNM,LANGU"));
}

void TExtractorStepSAPBW_RSDIOBJT::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    ASkip = true;
    const QString text = Col(QStringLiteral("TXTLG"));
    if (text.isEmpty())
        return;
    // The short text is cut to the description column as the table description would hold it.
    TDD_Table_Desc d;
    TAttributeLinkObjKW* shortDesc = d.GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
    shortDesc->SetAsStringLimitedToDomLenProp(text);
    FTexts[Col(QStringLiteral("IOBJNM"))].append({RepoLanguage(Col(QStringLiteral("LANGU"))), {shortDesc->AsString(), text}});
}

const TExtractorStepSAPBW_RSDIOBJT::TText* TExtractorStepSAPBW_RSDIOBJT::Find(const QString& AInfoObject,
                                                                             const QString& ALanguage) const
{
    auto it = FTexts.constFind(AInfoObject);
    if (it == FTexts.constEnd())
        return nullptr;
    for (const auto& [lang, text] : *it)
        if (lang == ALanguage)
            return &text;
    return nullptr;
}

void TExtractorStepSAPBW_RSDIOBJT::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    UpdateDimensionFieldTexts();
    UpdateFactFieldTexts();
    UpdateCharacteristicTableTexts();
    TExtractorStepSAPBW::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAPBW_RSDIOBJT::UpdateDimensionFieldTexts()
{
    // A dimension field is named by the SID of its characteristic; without a text of its own it takes the
    // text of its basic characteristic.
    UpdateFieldTexts(QStringLiteral("DD_FIELD: loading all non PK fields of the Dimension Tables"),
                     QStringLiteral("TEMP_EXTRACT_INFO2"),
                     QuotedCodes({TT::dd_tabletype_SAPBW_Dim, TT::dd_tabletype_SAPBW_DimMP}),
                     [this](const QString& AField, const QString& ABasic, const QString& ALanguage) {
                         const TText* t = Find(SAPBW_SIDFieldToInfoObject(AField), ALanguage);
                         return t || ABasic.isEmpty() ? t : Find(ABasic, ALanguage);
                     },
                     QStringLiteral("SID-"), QStringLiteral(" / updated descriptions: "));
}

void TExtractorStepSAPBW_RSDIOBJT::UpdateFactFieldTexts()
{
    // The key figures of the fact tables, named by their data elements.
    UpdateFieldTexts(QStringLiteral("DD_FIELD: loading all PK fields of the Fact Tables"),
                     QStringLiteral("DD_DATAELEMENTNAME"),
                     QuotedCodes({TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_FactMP}),
                     [this](const QString&, const QString& ADataElement, const QString& ALanguage) {
                         return Find(SAPBW_DataElementToInfoObject(ADataElement), ALanguage);
                     },
                     QString(), QStringLiteral(" / updated descriptionss: "));
}

void TExtractorStepSAPBW_RSDIOBJT::UpdateFieldTexts(
    const QString& ATitle, const QString& AThirdColumn, const QString& AQuotedTypes,
    const std::function<const TText*(const QString&, const QString&, const QString&)>& AFind, const QString& APrefix,
    const QString& AEndText)
{
    LogInfo(ATitle);
    if (CurrentLogTreeMessage())
        CurrentLogTreeMessage()->UpdateListStatusText(QStringLiteral("open select and fetch rows"));
    int min = 0, max = 0;
    ParamArraySizes(min, max);
    const std::unique_ptr<TSAPBWRepoWriter> writer = SAPBW_FieldDescTextWriter(*this, min, max);
    TSAPBWRepoWriter& w = *writer;
    auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT DD_TABLENAME, DD_FIELDNAME, ") + AThirdColumn +
                                       QStringLiteral(" FROM DD_FIELD A WHERE DD_TABLENAME IN (SELECT DD_TABLENAME "
                                                      "FROM DD_TABLE WHERE DD_TABLETYPE IN (") +
                                       AQuotedTypes +
                                       QStringLiteral("))AND KEY_FLAG='N' ORDER BY DD_TABLENAME, DD_FIELDNAME"),
                                   1000);
    const int total = q->RecordCount();
    int scanned = 0, updates = 0;
    for (; !q->Eof(); q->Next()) {
        ++scanned;
        const QString table = q->Fields()[0].AsString();
        const QString field = q->Fields()[1].AsString();
        const QString third = q->Fields()[2].IsNull() ? QString() : q->Fields()[2].AsString();
        for (const auto& l : ExtractLanguages()) {
            const TText* t = AFind(field, third, l->LanguageIDRepo);
            if (!t) {
                LogInfo(QStringLiteral("no valid description text for the characteristic found: ") + table + u'/' +
                        field + u'/' + l->LanguageIDRepo);
                continue;
            }
            w.Set("DD_TABLENAME", table);
            w.Set("DD_FIELDNAME", field);
            w.Set("DD_LANGUAGE_ID", l->LanguageIDRepo);
            w.Row().GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"))
                ->SetAsStringLimitedToDomLenProp(APrefix + t->ShortDesc);
            // The key figures' long texts are not cut (the column holds the longest text of an InfoObject).
            if (APrefix.isEmpty())
                w.Set("LONG_DESC", t->LongDesc);
            else
                w.Row().GetAttributeLinkObjByAttrLinkName(QStringLiteral("LONG_DESC"))
                    ->SetAsStringLimitedToDomLenProp(APrefix + t->LongDesc);
            w.Write();
            ++updates;
            if (scanned % 1000 == 0 && CurrentLogTreeMessage())
                CurrentLogTreeMessage()->UpdateListStatusText(QStringLiteral("Updating Field Descriptions, scanning: ") +
                                                              QString::number(scanned) + u'/' + QString::number(total));
        }
    }
    q->Close();
    w.Flush();
    LogInfo(QStringLiteral("scanned fields: ") + QString::number(total) + AEndText + QString::number(updates));
}

void SAPBW_InsertBoundRows(const TExtractorStepBase& AStep, const QString& ATable, int AColumns, qsizetype ARows,
                           const std::function<QVariant(qsizetype, int)>& AValue)
{
    // One prepared row statement over parameter arrays of a batch of rows each.
    constexpr qsizetype batch = 10000;
    QStringList params;
    for (int c = 0; c < AColumns; ++c)
        params << QStringLiteral(":V%1").arg(c);
    auto q = AStep.CreateRepoQuery();
    q->SetSQLText(QStringLiteral("INSERT INTO ") + ATable + QStringLiteral(" VALUES (") + params.join(u',') + u')');
    // In one transaction: a commit per row costs SQLite a walk over its whole page cache.
    TADxConnectionKW& db = AStep.RepoConnection();
    const bool own = !db.InTransaction();
    if (own)
        db.BeginTrans();
    try {
        for (qsizetype start = 0; start < ARows; start += batch) {
            const int n = int(std::min(batch, ARows - start));
            q->Parameters().SetArraySize(n);
            for (int c = 0; c < AColumns; ++c) {
                QVariantList& values = q->ParamByName(QStringLiteral("V%1").arg(c)).ArrayValues;
                for (int i = 0; i < n; ++i)
                    values[i] = AValue(start + i, c);
            }
            q->Execute(n);
        }
    } catch (...) {
        if (own)
            db.RollbackTrans();
        throw;
    }
    if (own)
        db.CommitTrans();
}

bool& SAPBW_RunSharesOneTransactionEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool& SAPBW_StepTransactionEnabled()
{
    static bool enabled = true;
    return enabled;
}

TSAPBWStepTransaction::TSAPBWStepTransaction(TExtractorStepBase& AStep)
{
    if (!SAPBW_StepTransactionEnabled() || !TalvexRepoSetting ||
        TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite)
        return;
    TADxConnectionKW& db = AStep.RepoConnection();
    if (db.InTransaction())
        return;
    db.BeginTrans();
    FOwn = &db;
    FUnwinding = std::uncaught_exceptions();
}

TSAPBWStepTransaction::~TSAPBWStepTransaction() noexcept(false)
{
    if (!FOwn || !FOwn->InTransaction())
        return;
    // Also when the step failed or was stopped: what it wrote up to there stays, as the commits per batch
    // kept it.
    try {
        FOwn->CommitTrans();
    } catch (const std::exception& e) {
        const QString reason = ErrorText(e);
        try {
            FOwn->RollbackTrans();
        } catch (const std::exception&) {
            // The connection's next transaction finds it ended at the latest.
        }
        if (std::uncaught_exceptions() == FUnwinding)
            SchemabankError(QStringLiteral("The step's rows could not be committed to the repository: ") + reason);
    }
}

bool TExtractorStepSAPBW_RSDIOBJT::UpdateCharacteristicTableTextsSetBased(const TT* AKinds, int ACount)
{
    if (!SAPBW_SetBasedEnabled() || TalvexRepoSetting->RepoServerType != TSQLServerTypeKW::SQLServerSQLite)
        return false;
    // Only texts that fit their columns once prefixed, one per InfoObject and language: the row way cuts the
    // others and writes the last of two texts of a language.
    TDD_Table_Desc desc;
    auto columnLength = [&](const char* AColumn) {
        const TAttributeLinkObjKW* a = desc.GetAttributeLinkObjByAttrLinkName(QLatin1String(AColumn));
        return a && a->Domain() ? a->Domain()->Len() : 0;
    };
    const qsizetype shortLen = columnLength("SHORT_DESC"), longLen = columnLength("LONG_DESC");
    qsizetype prefixLen = 0;
    for (int k = 0; k < ACount; ++k)
        prefixLen = std::max(prefixLen, SAPBW_CharTableType_To_DescPrefix(AKinds[k]).toUtf8().size());
    struct TRow
    {
        QString InfoObject, Language;
        const TText* Text;
    };
    std::vector<TRow> rows;
    for (auto it = FTexts.constBegin(); it != FTexts.constEnd(); ++it) {
        QSet<QString> languages;
        for (const auto& [lang, text] : *it) {
            if (languages.contains(lang) ||
                prefixLen + text.ShortDesc.toUtf8().size() + 1 + it.key().toUtf8().size() > shortLen ||
                prefixLen + text.LongDesc.toUtf8().size() > longLen)
                return false;
            languages.insert(lang);
            rows.push_back({it.key(), lang, &text});
        }
    }
    const QString work = QStringLiteral("temp.talvex_iobjt");
    auto drop = [&] {
        try {
            ExecRepoSQL(QStringLiteral("DROP TABLE IF EXISTS ") + work);
        } catch (const std::exception&) {
            // Gone with the connection at the latest.
        }
    };
    const QString infoObject = QStringLiteral("(CASE WHEN SUBSTR(%1,4,1) = '0' THEN '0' || SUBSTR(%1,7) ELSE "
                                              "SUBSTR(%1,7) END)");
    sqlite3* db = DacSQLiteCursor::Handle(RepoConnection().Dac());
    const bool names = SAPBW_TableDescNamesInRun(*this);
    if (names && !SAPBW_CreateTableDescNameFunction(db))
        return false;
    auto dropNames = qScopeGuard([db, names] {
        if (names)
            SAPBW_DropTableDescNameFunction(db);
    });
    try {
        drop();
        ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE talvex_iobjt (IOBJ TEXT, LANG TEXT, SH TEXT, LG TEXT, "
                                   "PRIMARY KEY (IOBJ, LANG))"));
        SAPBW_InsertBoundRows(*this, work, 4, qsizetype(rows.size()), [&](qsizetype ARow, int AColumn) -> QVariant {
            const TRow& r = rows[size_t(ARow)];
            const QString& v = AColumn == 0   ? r.InfoObject
                               : AColumn == 1 ? r.Language
                               : AColumn == 2 ? r.Text->ShortDesc
                                              : r.Text->LongDesc;
            // An empty text is a text here, as it is to the lookup of the row way.
            return v.isNull() ? QVariant(QStringLiteral("")) : QVariant(v);
        });
        for (int k = 0; k < ACount; ++k) {
            const QString code = SAPBW_QuotedTableTypeCode(AKinds[k]);
            const QString prefix = SAPBW_CharTableType_To_DescPrefix(AKinds[k]);
            const QString ofKind =
                QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE IN (") + code + u')';
            qint64 tables = 0, updates = 0;
            {
                auto q = OpenRepoQuery(QStringLiteral("SELECT COUNT(*), (SELECT COUNT(*) FROM DD_TABLE D JOIN ") +
                                           work + QStringLiteral(" T ON T.IOBJ = ") +
                                           infoObject.arg(QStringLiteral("D.DD_TABLENAME")) +
                                           QStringLiteral(" WHERE D.DD_TABLETYPE IN (") + code +
                                           QStringLiteral(")) FROM DD_TABLE WHERE DD_TABLETYPE IN (") + code + u')',
                                       1);
                tables = q->Fields()[0].AsInteger();
                updates = q->Fields()[1].AsInteger();
            }
            ExecRepoSQL(QStringLiteral("UPDATE DD_TABLE_DESC SET SHORT_DESC = '%1' || T.SH || '/' || T.IOBJ, "
                                       "LONG_DESC = '%1' || T.LG, LOGICAL_UNIQUENAME = %2 FROM ")
                            .arg(prefix, names ? QLatin1String(SAPBW_TableDescNameFunction) +
                                                     QStringLiteral("('%1' || T.SH || '/' || T.IOBJ)").arg(prefix)
                                               : QStringLiteral("'X'")) +
                        work + QStringLiteral(" T WHERE T.IOBJ = ") +
                        infoObject.arg(QStringLiteral("DD_TABLE_DESC.DD_TABLENAME")) +
                        QStringLiteral(" AND T.LANG = DD_TABLE_DESC.DD_LANGUAGE_ID AND DD_TABLE_DESC.DD_TABLENAME IN (") +
                        ofKind + u')');
            LogInfo(QStringLiteral("Pass: ") + QString::number(k + 1) + u' ' + prefix +
                    QStringLiteral("scanned fields: ") + QString::number(tables) +
                    QStringLiteral(" / updated descriptionss: ") + QString::number(updates));
        }
    } catch (const std::exception& e) {
        drop();
        // A pass that failed has written nothing; the passes before it are written again, to the same texts.
        LogInfo(QStringLiteral("The characteristic table texts cannot be written in one statement; they are written "
                               "one by one"),
                QString::fromUtf8(e.what()));
        return false;
    }
    drop();
    LogInfo(QStringLiteral("Characteristic table texts written in one statement per kind"));
    return true;
}

void TExtractorStepSAPBW_RSDIOBJT::UpdateCharacteristicTableTexts()
{
    const TT kinds[] = {TT::dd_tabletype_SAPBW_CharSID, TT::dd_tabletype_SAPBW_CharAttrP,
                        TT::dd_tabletype_SAPBW_CharSIDView, TT::dd_tabletype_SAPBW_CharAttrT,
                        TT::dd_tabletype_SAPBW_CharAttrQ};
    if (UpdateCharacteristicTableTextsSetBased(kinds, int(std::size(kinds))))
        return;
    int min = 0, max = 0;
    ParamArraySizes(min, max);
    const bool names = SAPBW_TableDescNamesInRun(*this);
    int pass = 0;
    for (TT kind : kinds) {
        ++pass;
        const QString prefix = SAPBW_CharTableType_To_DescPrefix(kind);
        QStringList tables;
        {
            auto q = OpenRepoQueryFetchAll(QStringLiteral("SELECT DD_TABLENAME FROM DD_TABLE WHERE DD_TABLETYPE IN (") +
                                               SAPBW_QuotedTableTypeCode(kind) +
                                               QStringLiteral(") ORDER BY DD_TABLENAME"),
                                           1000);
            for (; !q->Eof(); q->Next())
                tables << q->Fields()[0].AsString();
        }
        TSAPBWRepoWriter w(*this, EntityObjClassOf<TDD_Table_Desc>(), TEntityObjDBWriteMode::objdbUpdate, min, max,
                           {"SHORT_DESC", "LONG_DESC", "LOGICAL_UNIQUENAME"});
        int updates = 0;
        for (int i = 0; i < tables.size(); ++i) {
            const QString iobj = SAPBW_CharTableToInfoObject(tables.at(i));
            auto it = FTexts.constFind(iobj);
            if (it == FTexts.constEnd())
                continue;
            for (const auto& [lang, text] : *it) {
                w.Set("DD_TABLENAME", tables.at(i));
                w.Set("DD_LANGUAGE_ID", lang);
                TAttributeLinkObjKW* shortDesc = w.Row().GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
                shortDesc->SetAsStringLimitedToDomLenProp(prefix + text.ShortDesc + u'/' + iobj);
                w.Set("LONG_DESC", prefix + text.LongDesc);
                w.Set("LOGICAL_UNIQUENAME", SAPBW_TableDescName(shortDesc->AsString(), names));
                w.Write();
                ++updates;
            }
            if (i % 1000 == 0 && CurrentLogTreeMessage())
                CurrentLogTreeMessage()->UpdateListStatusText(
                    QStringLiteral("Pass: ") + QString::number(pass) + prefix +
                    QStringLiteral("updating table descriptions / scanning record: ") + QString::number(i) + u'/' +
                    QString::number(tables.size()));
        }
        w.Flush();
        LogInfo(QStringLiteral("Pass: ") + QString::number(pass) + u' ' + prefix + QStringLiteral("scanned fields: ") +
                QString::number(tables.size()) + QStringLiteral(" / updated descriptionss: ") +
                QString::number(updates));
    }
}

// ---- Missing table descriptions ---------------------------------------------------------------------

bool& SAPBW_TableDescNamesEnabled()
{
    static bool enabled = true;
    return enabled;
}

namespace {

// The maker of the descriptions' names, made again when the repository's rules are not those it was made from:
// the steps name hundreds of thousands of descriptions, row by row and in statements.
TLogicalNameMaker& TableDescNameMaker()
{
    static std::unique_ptr<TLogicalNameMaker> maker;
    if (!maker || !maker->HasCurrentRules())
        maker = std::make_unique<TLogicalNameMaker>();
    return *maker;
}

// The name a table description is stored with: its logical name, or the mark 'X' where that name is empty (a
// description without a name is one the prefix step takes as left to it).
QByteArray TableDescName(std::string_view AText)
{
    QString name;
    QByteArray utf8;
    TableDescNameMaker().MakeBytes(AText, name, utf8);
    return utf8.isEmpty() ? QByteArrayLiteral("X") : utf8;
}

void TableDescNameOf(sqlite3_context* AContext, int, sqlite3_value** AArgs)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(AArgs[0]));
    const QByteArray name =
        TableDescName(text ? std::string_view(text, size_t(sqlite3_value_bytes(AArgs[0]))) : std::string_view());
    sqlite3_result_text(AContext, name.constData(), int(name.size()), SQLITE_TRANSIENT);
}

} // namespace

bool SAPBW_TableDescNamesInRun(const TExtractorStepBase& AStep)
{
    return SAPBW_TableDescNamesEnabled() &&
           TExtractorStep_ClearAffectedRepoDDTables::TablesToEmpty(AStep.Extractor()->ExtractorDDPopulationRestartFrom())
               .contains(QLatin1String("DD_TABLE_DESC"));
}

QString SAPBW_TableDescName(const QString& AShortDesc, bool ANames)
{
    if (!ANames)
        return QStringLiteral("X");
    const QByteArray utf8 = AShortDesc.toUtf8();
    return QString::fromUtf8(TableDescName(std::string_view(utf8.constData(), size_t(utf8.size()))));
}

const char* const SAPBW_TableDescNameFunction = "talvex_bw_table_desc_name";

namespace {

bool CreateNameFunction(sqlite3* ADb, const char* AName, void (*AFunction)(sqlite3_context*, int, sqlite3_value**))
{
    return ADb && sqlite3_create_function_v2(ADb, AName, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, AFunction,
                                             nullptr, nullptr, nullptr) == SQLITE_OK;
}

void DropNameFunction(sqlite3* ADb, const char* AName)
{
    if (ADb)
        sqlite3_create_function_v2(ADb, AName, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void FieldDescNameOf(sqlite3_context* AContext, int, sqlite3_value** AArgs)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(AArgs[0]));
    if (!text) {
        sqlite3_result_null(AContext);
        return;
    }
    QString name;
    QByteArray utf8;
    TableDescNameMaker().MakeBytes(std::string_view(text, size_t(sqlite3_value_bytes(AArgs[0]))), name, utf8);
    if (utf8.isEmpty())
        sqlite3_result_null(AContext);
    else
        sqlite3_result_text(AContext, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

} // namespace

bool SAPBW_CreateTableDescNameFunction(sqlite3* ADb)
{
    return CreateNameFunction(ADb, SAPBW_TableDescNameFunction, TableDescNameOf);
}

void SAPBW_DropTableDescNameFunction(sqlite3* ADb)
{
    DropNameFunction(ADb, SAPBW_TableDescNameFunction);
}

bool& SAPBW_LogicalFieldDescNamesEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool& SAPBW_FieldDescTextNamesEnabled()
{
    static bool enabled = true;
    return enabled;
}

QVariant SAPBW_FieldDescName(const QString& AShortDesc)
{
    if (AShortDesc.isNull())
        return {};
    const QByteArray text = AShortDesc.toUtf8();
    QString name;
    QByteArray utf8;
    TableDescNameMaker().MakeBytes(std::string_view(text.constData(), size_t(text.size())), name, utf8);
    return utf8.isEmpty() ? QVariant() : QVariant(QString::fromUtf8(utf8));
}

const char* const SAPBW_FieldDescNameFunction = "talvex_bw_field_desc_name";

bool SAPBW_CreateFieldDescNameFunction(sqlite3* ADb)
{
    return CreateNameFunction(ADb, SAPBW_FieldDescNameFunction, FieldDescNameOf);
}

void SAPBW_DropFieldDescNameFunction(sqlite3* ADb)
{
    DropNameFunction(ADb, SAPBW_FieldDescNameFunction);
}

void TExtractorStepSAPBW_PrefixMissingTableDescs::DoExtract()
{
    if (IsTestOrExportSourceFileRun())
        return;
    const TSAPBWStepTransaction transaction(*this);
    const bool names = SAPBW_TableDescNamesInRun(*this);
    struct TDesc
    {
        QString Table, Language, ShortDesc, Type;
    };
    std::vector<TDesc> descs;
    {
        auto q = OpenRepoQueryFetchAll(
            QStringLiteral("SELECT D.DD_TABLENAME,D.DD_LANGUAGE_ID, D.SHORT_DESC, T.DD_TABLETYPE AS LONG_DESC, "
                           "LOGICAL_UNIQUENAME from DD_TABLE_DESC D, DD_TABLE T WHERE D.DD_TABLENAME =  T.DD_TABLENAME "
                           "AND ") +
                (names ? QStringLiteral("D.LOGICAL_UNIQUENAME IS NULL")
                                               : QStringLiteral("(NOT (D.LOGICAL_UNIQUENAME = 'X') OR "
                                                                "D.LOGICAL_UNIQUENAME IS NULL)")) +
                QStringLiteral(" ORDER BY D.DD_TABLENAME,D.DD_LANGUAGE_ID"),
            1000);
        for (; !q->Eof(); q->Next())
            descs.push_back({q->Fields()[0].AsString(), q->Fields()[1].AsString(),
                             q->Fields()[2].IsNull() ? QString() : q->Fields()[2].AsString(),
                             q->Fields()[3].IsNull() ? QString() : q->Fields()[3].AsString()});
    }
    LogInfo(QStringLiteral("found ") + QString::number(descs.size()) + QStringLiteral(" to update the description text"));
    const int min = TalvexRepoSetting->RepoServerADParamArraySizeMin();
    const int max = TalvexRepoSetting->RepoServerADParamArraySizeMax();
    TSAPBWRepoWriter w(*this, EntityObjClassOf<TDD_Table_Desc>(), TEntityObjDBWriteMode::objdbUpdate, min, max,
                       {"SHORT_DESC", "LONG_DESC", "LOGICAL_UNIQUENAME"});
    for (const TDesc& d : descs) {
        const QString prefix = DD_TableType_To_DescPrefix(TDD_TableType_Enum::StringToType(d.Type));
        // A description that carries its prefix already keeps both its texts: a run restarted here (after
        // the reorganisation has given the descriptions their unique names) changes nothing.
        if (d.ShortDesc.startsWith(prefix))
            continue;
        TAttributeLinkObjKW* shortDesc = w.Row().GetAttributeLinkObjByAttrLinkName(QStringLiteral("SHORT_DESC"));
        shortDesc->SetAsStringLimitedToDomLenProp(prefix + d.ShortDesc);
        w.Set("DD_TABLENAME", d.Table);
        w.Set("DD_LANGUAGE_ID", d.Language);
        w.Set("LONG_DESC", shortDesc->AsString());
        w.Set("LOGICAL_UNIQUENAME", SAPBW_TableDescName(shortDesc->AsString(), names));
        w.Write();
    }
    w.Flush();
}
