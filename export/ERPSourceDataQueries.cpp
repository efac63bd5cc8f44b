/*
 * Builds the SELECT for a table of the ERP source and runs it as a dataset, read directly for
 * physical tables and decoded row by row for SAP pool tables. A factory picks the query class from
 * the table type; InitSQL then loads the table's model into a schema bank of its own, attaches
 * connection, meta source and entity, and hands over to the subclass's OpenSourceTable. That
 * method has the statement built by TERPSourceSQLStmt and opens it. Pool tables are opened twice,
 * first without rows to learn the column types, then for the data, with calculated fields filled
 * from VARDATA. The model belongs to the schema bank, so fields and entity must be let go before
 * the bank is replaced or destroyed.
 */
#include "ERPSourceDataQueries.h"

#include "ERPModelExport.h"
#include "Exception.h"
#include "SapPoolReader.h"
#include "TalvexMetObjGen.h"
#include "dmTalvex.h"
#include "export/kwExportDataSet.h"
#include "connections/kwADx.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "application/kwApplUtils.h"
#include "application/kwDialogUtils.h"
#include "utils/kwError.h"
#include "logging/kwProcessLog.h"
#include "schemabank/kwSchBank.h"
#include "schemabank/kwSchBankFields.h"
#include "utils/kwStrUtils.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace {

// Embedded quotes are doubled so that the value stays one SQL literal: A'B becomes 'A''B'.
QString Quoted(const QString& AValue)
{
    QString v = AValue;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

// Scans from the end and stops at the first character that is no space, so empty text and text of
// spaces both count as blank.
bool IsBlank(const QString& AText)
{
    int n = AText.size();
    while (n > 0 && AText.at(n - 1).isSpace())
        --n;
    return n == 0;
}

} // namespace

QString TERPSourceSQLStmt::QuotedIdentifier(const QString& AName)
{
    return TFieldSkemaHelperKW::SQLQuotedIdentifier(AName);
}

// The result serves as a view name or column alias and must not be empty: empty text, and text
// that S_TextToIdentifier reduces to nothing, give "_". ORDER and DATE are SQL words and get a
// trailing underscore in any case, so Date becomes Date_.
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

// Continues the last line, which is how a comma or the final semicolon ends up behind text already
// added. An empty list has no last line, so the text then starts the first one.
void TERPSourceSQLStmt::Append(const QString& AText)
{
    if (SQLStmt->isEmpty()) {
        Add(AText);
        return;
    }
    SQLStmt->last() += Has(TERPSourceSQLStmtMode::ERPSourceSQLStmtMode_UpperCase) ? AText.toUpper() : AText;
}

// Assembles the statement in order: optional CREATE VIEW, column list, FROM, conditions, ORDER BY,
// optional semicolon. Lines are added behind whatever SQLStmt already holds, so the caller passes
// an empty list. StmtModeSet decides which parts appear, and several modes can add columns to the
// same list.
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
    // The comma goes behind the previous column once another one follows, so the last column has
    // none: A and B give "  A," and "  B". The counter is shared by the blocks below, which lets
    // them be combined freely.
    auto item = [&](const QString& AText) {
        if (items++ > 0)
            Append(QStringLiteral(","));
        Add(QStringLiteral("  ") + AText);
    };
    for (int i = 0; i < MetaEntity->AttributeLinksCount(); ++i) {
        const TAttributeLinkGenERP* link = MetaEntity->GetAttributeLinks(i);
        if (transp) {
            QString text = QuotedIdentifier(link->Name());
            if (readableAttrs)
                text += QStringLiteral(" AS ") + ReadableName(link->Logical_UniqueName);
            item(text);
        } else if (pool && link->IsPKey()) {
            // A pool key is computed by an expression, so the alias is what names the result
            // column. Without readable names it is the attribute name, and DefinePoolFields looks
            // the key up by that name.
            item(link->SQLFuncStmtForPoolPK() + QStringLiteral(" AS ") +
                 (readableAttrs ? ReadableName(link->Logical_UniqueName) : link->Name()));
        }
    }
    if (pool && Has(M::ERPSourceSQLStmtMode_PoolTablesForDLL)) {
        // The database function decodes the non-key fields inside the source, by their position.
        const QString descs = Quoted(ERPPoolTable_VarDataFieldDescs(*MetaEntity, SAPPCByteOrder, SourceServerType));
        // Counts non-key columns only, because descs describes just those. With the attributes K1,
        // A, K2, B, where K1 and K2 are keys, A gets position 0 and B position 1.
        int n = 0;
        for (int i = 0; i < MetaEntity->AttributeLinksCount(); ++i) {
            const TAttributeLinkGenERP* link = MetaEntity->GetAttributeLinks(i);
            if (link->IsPKey())
                continue;
            item(QStringLiteral("SAPPOOTABLELDLL(VARDATA,") + descs + u',' + QString::number(n++) +
                 QStringLiteral(") AS ") + (readableAttrs ? ReadableName(link->Logical_UniqueName) : link->Name()));
        }
    }
    if (pool && Has(M::ERPSourceSQLStmtMode_PoolTablesForSAPShow)) {
        // Both columns are needed for decoding: DecodePoolRow passes the length from DATALN and
        // the bytes from VARDATA to the reader.
        item(QStringLiteral("DATALN"));
        item(QStringLiteral("VARDATA"));
    }

    // The physical name counts for SAP and SAP BW pool tables and, whatever the table type, for
    // ERPTypePSoft; a blank one falls back to the entity name. For a pool entity T1 with
    // SQLTableName P1, the statement reads from P1 and the TABNAME condition below selects the
    // rows of T1.
    const bool physicalFromSource =
        (pool && (ERPType == TERPType::ERPTypeSAP || ERPType == TERPType::ERPTypeSAPBW)) || ERPType == TERPType::ERPTypePSoft;
    const QString table = physicalFromSource && !IsBlank(SQLTableName) ? SQLTableName.trimmed() : MetaEntity->Name();
    Add(QStringLiteral("FROM ") + (IsBlank(SAPTableOwner) ? QString() : QuotedIdentifier(SAPTableOwner.trimmed()) + u'.') +
        QuotedIdentifier(table));

    int conds = 0;
    // The first condition opens with WHERE and later ones with AND, so callers may leave out
    // conditions without caring which comes first.
    auto cond = [&](const QString& AText) { Add((conds++ == 0 ? QStringLiteral("WHERE ") : QStringLiteral("AND ")) + AText); };
    // A table without a MANDT attribute is not divided by client, so the client value is ignored
    // for it.
    const bool clientFilter = !IsBlank(ERPClient) && MetaEntity->AttrLinkByName(QStringLiteral("MANDT"));
    // A bound client leaves the :ERPCLIENT parameter in the text, and DoFillParams supplies its
    // value; otherwise the value becomes a literal.
    const QString client = BindERPClient ? QStringLiteral(":ERPCLIENT") : Quoted(ERPClient);
    // A given order is fixed in the text. Without one the line holds a placeholder for the order
    // list, to be expanded later.
    const QString order = IsBlank(OrderByStmt) ? QStringLiteral("%if(OrderFList) {ORDER BY %OrderFList}")
                                               : QStringLiteral("ORDER BY ") + OrderByStmt;
    if (transp) {
        if (clientFilter)
            cond(QStringLiteral("MANDT=") + client);
        if (!IsBlank(WhereStmt))
            cond(WhereStmt);
        if (Has(M::ERPSourceSQLStmtMode_TranspTables)) {
            Add(QStringLiteral("%if(QBE) {WHERE %QBE}"));
            Add(order);
        }
    } else if (pool) {
        // A physical pool holds the rows of many logical tables, and TABNAME tells them apart.
        // This condition is added without a test, so WHERE is already used up and the QBE line
        // below can start with AND.
        cond(QStringLiteral("TABNAME=") + Quoted(MetaEntity->Name()));
        // A condition that is false for every row yields the column definitions and no data, which
        // is what the first open in OpenSourceTable is after.
        if (Has(M::ERPSourceSQLStmtMode_PoolTablesForSAPShowBlobFieldTest))
            cond(QStringLiteral("1=0"));
        // The client is the first three characters of the packed key: with client 800, a VARKEY of
        // 800ABC matches.
        if (clientFilter)
            cond(S_SQLServerSubstrFunc(SourceServerType) + QStringLiteral("(VARKEY,1,3)=") + client);
        // The extra condition is reported and does not enter the statement.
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

// ---- source-data queries ------------------------------------------------------------------------------

namespace {

QString SingleQuoted(const QString& AValue)
{
    QString v = AValue;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

// The program's own Exception delivers its text as a QString; what() of other exceptions is bytes,
// read here as UTF-8.
QString ExceptionText(const std::exception& AError)
{
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}

// Servers without a counterpart in the reader, SQLite among them, become Unknown.
TSAPServerTypeForPoolReader PoolReaderServerType(TSQLServerTypeKW AType)
{
    switch (AType) {
    case TSQLServerTypeKW::SQLServerOracle: return TSAPServerTypeForPoolReader::SAPServerForPoolReaderOracle;
    case TSQLServerTypeKW::SQLServerMSSQL: return TSAPServerTypeForPoolReader::SAPServerForPoolReaderMSSQL;
    case TSQLServerTypeKW::SQLServerInformix: return TSAPServerTypeForPoolReader::SAPServerForPoolReaderInformix;
    default: return TSAPServerTypeForPoolReader::SAPServerForPoolReaderUnknown;
    }
}

// The dataset type a decoded pool field is shown with.
TFieldType PoolFieldType(const QString& ADDICType)
{
    // Case and outer blanks do not matter, so " dec" counts as DEC. Types not listed stay text,
    // DATS and TIMS included. DecodePoolRow picks its getter by the type returned here and reads
    // everything but integer and float as text, so a further type needs a branch there too.
    const QString t = ADDICType.trimmed().toUpper();
    if (t == QLatin1String("INT1") || t == QLatin1String("INT2") || t == QLatin1String("INT4"))
        return TFieldType::ftInteger;
    if (t == QLatin1String("DEC") || t == QLatin1String("CURR") || t == QLatin1String("QUAN") ||
        t == QLatin1String("FLTP"))
        return TFieldType::ftFloat;
    return TFieldType::ftString;
}

// Null counts as no criterion field, which lets callers test a field and use it afterwards without
// a null check of their own.
bool IsCriterionField(const db::Field* AField)
{
    return AField && TFieldSkemaHelperKW::ExtendedFieldType(*AField) == TExtendedFieldTypeKW::extFType_QBE;
}

// A criterion of a column that keeps a date or a time as digits (SAP's DATS and TIMS) is typed as any
// other date or time and searched for in the stored digits; digits and wildcards stay as typed (a part of
// the digits), and any other text is no date or time of that column.
void CriterionOfDigitsDateOrTime(TDomainKW* ADomain, db::Field* AField, QString& AText)
{
    // The cast also gives null for a null domain and for one that is not of the ERP model; such
    // criteria, like blank ones, pass unchanged.
    const auto* dom = dynamic_cast<const TDomainGenERP*>(ADomain);
    if (!dom || !IsCriterionField(AField) || AText.trimmed().isEmpty())
        return;
    const bool date = dom->DD_DataType == TDD_DataType::dd_datatype_DateString;
    if (!date && dom->DD_DataType != TDD_DataType::dd_datatype_TimeString)
        return;
    // Reading a complete date or time comes before the digit test, so that a full value is
    // normalised to the stored form: a text read as 5 March 2024 becomes 20240305, a time read as
    // 14:05:00 becomes 140500. Text that cannot be read this way goes on to the pattern below.
    if (date) {
        if (const QDate d = db::ReadDateText(AText); d.isValid()) {
            AText = d.toString(QStringLiteral("yyyyMMdd"));
            return;
        }
    } else if (const QTime t = db::ReadTimeText(AText); t.isValid()) {
        AText = t.toString(QStringLiteral("HHmmss"));
        return;
    }
    // The whole text has to consist of digits and wildcards: 2024* passes and stays as typed,
    // while 2024x ends in the message that lists the accepted search forms. Being static, the
    // pattern is built once.
    static const QRegularExpression digits(QStringLiteral("^[0-9%*_?]+$"));
    if (!digits.match(AText.trimmed()).hasMatch())
        S_RaiseNoSearchValue(*AField, AText, date ? S_SearchFormsOfDate() : S_SearchFormsOfTime());
}

// A column whose domain keeps text but which the source shows as a date or a date-time (a source without a
// data-type mapping of its own, such as a SQLite copy, or a server DATE that keeps a time of day) takes its
// criteria as dates: "=" at first, never LIKE.
bool IsDateOfTextDomain(const TDomainKW* ADomain, const db::Field* AField)
{
    // A domain that is itself a date type is left alone here; the rule is for the mismatch between
    // a text domain and a date column.
    if (!IsCriterionField(AField) || !ADomain || db::IsDateTimeType(ADomain->FieldType()))
        return false;
    const TFieldType t = AField->DataType();
    return t == TFieldType::ftDate || t == TFieldType::ftDateTime || t == TFieldType::ftTimeStamp;
}

// Installs the criteria rules on a schema bank. InitSQL does this right after creating the bank,
// before a model or entity is attached. The handlers capture nothing, so they do not depend on the
// query that installed them.
void ConnectCriteria(TSchemabankKW& ASchemabank)
{
    ASchemabank.OnFldSetText = CriterionOfDigitsDateOrTime;
    ASchemabank.OnQBECompOperator = [](TDomainKW* ADomain, db::Field* AField, TSQLCompOperator& AOp, bool) {
        if (IsDateOfTextDomain(ADomain, AField))
            AOp = TSQLCompOperator::SQLCompOp_Eq;
    };
    // Changing the initial operator alone would still leave LIKE open to choice, so both LIKE
    // forms are taken out of the offered set as well.
    ASchemabank.OnQBECompOperatorSet = [](TDomainKW* ADomain, db::Field* AField, TSQLCompOperatorSet& AOps) {
        if (IsDateOfTextDomain(ADomain, AField))
            AOps = AOps - TSQLCompOperatorSet{TSQLCompOperator::SQLCompOp_Like, TSQLCompOperator::SQLCompOp_n_Like};
    };
}

int NextCounter()
{
    static int counter = 0; // the user-interface thread is the only one that creates queries
    return counter++;
}

} // namespace

// A single environment, built at the first call, is shared by the queries. It is given a callback
// instead of a connection: the callback checks for the data module, opens the source and returns a
// reference, so the connection stays with the data module.
TERPSourceDataEnvironmentKW& ERPSourceDataEnvironment()
{
    static TERPSourceDataEnvironmentKW env{[]() -> TADxConnectionKW& {
        if (!dmFrmTalvex)
            SchemabankError(QStringLiteral("Database connection to the source failed to open\r\nDetails: no data module"));
        dmFrmTalvex->DBSourceOpenChecked(false);
        return dmFrmTalvex->dbSource();
    }};
    return env;
}

// Describes the non-key columns in attribute order. The reader addresses fields by position, so
// this filter and order must agree with the SAPPOOTABLELDLL columns in FillSQLStmt and with
// FPoolFields in DefinePoolFields; a change in one of them alone would shift values into the wrong
// columns. Each non-key column needs a domain.
QString ERPPoolTable_VarDataFieldDescs(const TEntityGenERP& AEntity, bool AHasPCByteOrder,
                                       TSQLServerTypeKW ASourceServerType)
{
    QList<TSapPoolFieldDDIC> fields;
    for (int i = 0; i < AEntity.AttributeLinksCount(); ++i) {
        const TAttributeLinkGenERP* l = AEntity.GetAttributeLinks(i);
        if (!l->IsPKey())
            fields << TSapPoolFieldDDIC{l->Domain()->DD_DataType_ERP, l->Domain()->Len(), l->Domain()->Dec()};
    }
    return PoolTable_VarDataFieldDescs(AHasPCByteOrder, PoolReaderServerType(ASourceServerType), fields);
}

// Pool tables are picked out first, whatever IsPhysicalDBTableType says of them. An unsupported
// type raises, so the caller does not have to test for null.
std::unique_ptr<TERPSourceDataQueryBase> ERPSourceDataQueryClass_By_DD_TableType(TDD_TableType ADD_TableType)
{
    if (ADD_TableType == TDD_TableType::dd_tabletype_SAPPool)
        return std::make_unique<TERPSourceDataQuerySAPPool>();
    if (IsPhysicalDBTableType(ADD_TableType))
        return std::make_unique<TERPSourceDataQueryTransp>();
    SchemabankError(QStringLiteral("ERPSourceDataQueryClass_By_DD_TableType: DD_TableType not supported!"));
}

TERPSourceDataQueryBase::TERPSourceDataQueryBase() = default;

TERPSourceDataQueryBase::~TERPSourceDataQueryBase()
{
    // The fields refer to the model of the schema bank: the query lets go of them first.
    Close();
    // The schema bank is a member and is destroyed after this body has run, so entity and meta
    // source still exist while they are detached.
    SetMetaEntity(nullptr);
    SetMetaSource(nullptr);
}

QString TERPSourceDataQueryBase::NextSchemabankName()
{
    return QStringLiteral("ERPSourceSkema_XXX_") + QString::number(NextCounter());
}

// Null when no entity is set or when it is not an ERP entity. EntityCaption allows for that; the
// OpenSourceTable methods dereference the result and rely on InitSQL having attached the entity.
TEntityGenERP* TERPSourceDataQueryBase::ERPEntity() const
{
    return dynamic_cast<TEntityGenERP*>(MetaEntity());
}

QString TERPSourceDataQueryBase::EntityCaption() const
{
    const TEntityGenERP* e = ERPEntity();
    return e ? e->Name() + QStringLiteral(" / ") + e->Lbl() : FTableName;
}

// May be called again on the same object, since it drops the former state first. Failures inside
// the try return false with the reason in AErrorMsg; a source connection that cannot be opened
// raises out of the method, as that happens before the try.
bool TERPSourceDataQueryBase::InitSQL(const QString& ATableName, const QString& ASQLTableName,
                                      TERPSourceDataQueryUsageMode AUsageMode, QString& AErrorMsg,
                                      const QString& AERPClient, const QString& AWhereStmt,
                                      const QString& AOrderByStmt)
{
    AErrorMsg.clear();
    TADxConnectionKW& source = ERPSourceDataEnvironment().OpenSourceConnection();
    // Fields, entity and meta source refer to the old schema bank, so they are released before the
    // assignment below destroys it.
    Close();
    SetMetaEntity(nullptr);
    SetMetaSource(nullptr);
    FERPSourceSchemabankTemp = std::make_unique<TSchemabankKW>();
    ConnectCriteria(*FERPSourceSchemabankTemp);
    using O = TOptDataSetKW;
    SetOptionsKW(TOptDataSetKWSet{O::ogResolveActive, O::ogMasterFieldSuppress, O::ogEditFormat, O::ogDisplayFormat,
                                  O::ogRequiredFields, O::ogReadonlyFields, O::ogValidate, O::ogFormat,
                                  O::ogDefaultFieldValues, O::ogSchemabankDSEvents});
    FTableName = ATableName;
    FSQLTableName = ASQLTableName.trimmed();
    FUsageMode = AUsageMode;
    try {
        std::unique_ptr<TModelsmithERP> model;
        try {
            TERPModelExport exporter;
            exporter.LoadMetaModel(ATableName);
            model = exporter.UnHookMeta();
        } catch (const std::exception&) {
            model.reset();
        }
        // Load errors were swallowed above, so a failed load gives the same message as a model
        // that holds no table or more than one.
        if (!model || model->EntitiesCount() != 1) {
            AErrorMsg = QStringLiteral("cannot load the Meta Data for Table ") + ATableName;
            return false;
        }
        // Taken before ownership moves to the schema bank; afterwards model is empty, and this
        // pointer is what still reaches the table.
        TModelsmithERP* meta = model.get();
        if (TalvexRepoSetting)
            meta->SQLServerDefForRuntimeAssignTableOwner(TalvexRepoSetting->SourceTableOwner);
        // The model keeps the exporter's project name; the counter names the schema bank itself.
        FERPSourceSchemabankTemp->setObjectName(NextSchemabankName());
        FERPSourceSchemabankTemp->MetaAssign(std::move(model));
        TMetaSourceKW* ms = FERPSourceSchemabankTemp->DefaultMetaSource();
        SetConnection(&source);
        SetMetaSource(ms);
        SetMetaEntity(meta->GetEntities(0));
        // An export reads rows and writes none back, so live results and updates are switched off,
        // and the rowset size is set to 5000.
        if (AUsageMode == TERPSourceDataQueryUsageMode::erpsdatqryusage_ExportToFile) {
            SetRequestLive(false);
            SetUpdateOptionsReadOnly(true);
            SetRowsetSize(5000);
        }
        // DoFillParams reads this member, so it has to be set before the query is opened.
        FERPClient = AERPClient;
        return OpenSourceTable(ATableName, FSQLTableName, AERPClient, AWhereStmt, AOrderByStmt, AErrorMsg);
    } catch (const std::exception& e) {
        AErrorMsg = ExceptionText(e);
        return false;
    }
}

// Fills the statement builder from the arguments and the repository settings; without settings,
// owner, ERP type and server type keep the builder's defaults. SetStmtMode is where the subclass
// chooses the form of the statement, so it must run before FillSQLStmt. The pool query calls this
// twice with different modes.
void TERPSourceDataQueryBase::BuildSQL(const QString& AERPClient, const QString& AWhereStmt,
                                       const QString& AOrderByStmt)
{
    QStringList lines;
    TERPSourceSQLStmt b;
    b.MetaEntity = ERPEntity();
    b.SQLStmt = &lines;
    b.DD_TableType = DD_TableType();
    b.ERPClient = AERPClient;
    b.WhereStmt = AWhereStmt;
    b.OrderByStmt = AOrderByStmt;
    b.SQLTableName = FSQLTableName;
    b.BindERPClient = true;
    if (TalvexRepoSetting) {
        b.SAPTableOwner = TalvexRepoSetting->SourceTableOwner;
        b.ERPType = TalvexRepoSetting->ERPType;
        b.SourceServerType = TalvexRepoSetting->SourceServerType;
    }
    SetStmtMode(b);
    SetOptionsKW(OptionsKW() | TOptDataSetKWSet{TOptDataSetKW::ogNotCheckFieldTypeModelMapping});
    b.FillSQLStmt();
    SetSQLPlus(lines);
}

void TERPSourceDataQueryBase::DoFillParams()
{
    TQueryKW::DoFillParams();
    // The parameter exists only if the client condition was written, so a table without MANDT or a
    // blank client leaves nothing to set. The value is trimmed: " 800" is bound as 800.
    if (DacParam* p = FindParam(QStringLiteral("ERPCLIENT")))
        p->Value = FERPClient.trimmed();
}

// Returns false only when the user cancels the options; a file that cannot be written raises. The
// record count is reset just before writing, so it is 0 after a failed write but keeps the former
// figure after a cancel.
bool TERPSourceDataQueryBase::ExportToFile(const QString& AFileName, bool AShowProgress, TProcessLogKW* AProcCtrl,
                                           bool AShowOptions)
{
    TExportDataSetKW exporter;
    exporter.SetDataset(this);
    exporter.AddAllFields();
    // Stored settings are loaded before the values below, so file name and display options given
    // by the caller win over them.
    if (TalvexProgSetting)
        TalvexProgSetting->ExpFlatFileSettingsToExportDataSet(exporter);
    exporter.FileName = AFileName;
    exporter.CanEditFileName = false;
    // A caller's log stays the caller's: the exporter reports into it only through this query's lines.
    exporter.SetShowProgress(AShowProgress && !AProcCtrl);
    exporter.ShowResults = false;
    exporter.ShowExportOptions = AShowOptions;
    exporter.UserDefinedHeaderMessage = QStringLiteral("Export Table: ") + FTableName;
    if (AShowOptions && !exporter.GetExportOptionsFromUser(true, true))
        return false;
    // Saved after the dialog, so the user's choices are there for the next export; a cancelled
    // dialog has already returned and changes nothing.
    if (TalvexProgSetting)
        TalvexProgSetting->ExportDataSetToExpFlatFileSettings(exporter);
    exporter.ProgressTitle = TTalvexProgSetting::OemVersionNameShort() + QStringLiteral(" Data Export");
    if (AProcCtrl) {
        AProcCtrl->SetMainAreaText(AFileName);
        AProcCtrl->SetSubAreaText(QStringLiteral("0"));
    }
    FExportedRecordCount = 0;
    // A file that could not be written is no export: the caller reports it instead of a row count.
    if (!exporter.ExportDatasetToFile())
        SchemabankError(QStringLiteral("Export Table: ") + FTableName + QStringLiteral(" - cannot write the file ") + AFileName);
    FExportedRecordCount = exporter.RecordCount();
    if (AProcCtrl)
        AProcCtrl->SetSubAreaText(QString::number(FExportedRecordCount));
    return true;
}

// ---- transparent tables ---------------------------------------------------------------------------------

void TERPSourceDataQueryTransp::SetStmtMode(TERPSourceSQLStmt& AStmt)
{
    AStmt.StmtModeSet = TERPSourceSQLStmtModeSet{TERPSourceSQLStmtMode::ERPSourceSQLStmtMode_TranspTables};
}

bool TERPSourceDataQueryTransp::OpenSourceTable(const QString& /*ATableName*/, const QString& ASQLTableName,
                                                const QString& AERPClient, const QString& AWhereStmt,
                                                const QString& AOrderByStmt, QString& AErrorMsg)
{
    SetOptionsKW(OptionsKW() |
                 TOptDataSetKWSet{TOptDataSetKW::ogMetaNotConnectWarn, TOptDataSetKW::ogNotCheckFieldTypeModelMapping});
    try {
        BuildSQL(AERPClient, AWhereStmt, AOrderByStmt);
    } catch (const std::exception& e) {
        AErrorMsg = ExceptionText(e);
        return false;
    }
    // Opening has a try of its own because its errors are worded differently: a failed open is
    // reported as a table absent from the database, with the physical name and the database's
    // text, while a failed build above gives just its own message.
    try {
        Open();
        return true;
    } catch (const std::exception& e) {
        const TEntityGenERP* ent = ERPEntity();
        AErrorMsg = QStringLiteral("Logical Entity ") + SingleQuoted(ent->Name()) + QStringLiteral(" / ") +
                    SingleQuoted(ent->Lbl()) + QStringLiteral(" is not present in the DataBase!\r\nPhysical Table: ") +
                    SingleQuoted(ASQLTableName.isEmpty() ? ent->Name() : ASQLTableName) +
                    QStringLiteral("\r\nError: ") + SingleQuoted(ExceptionText(e));
        return false;
    }
}

// ---- SAP pool tables ------------------------------------------------------------------------------------

TERPSourceDataQuerySAPPool::TERPSourceDataQuerySAPPool() = default;

TERPSourceDataQuerySAPPool::~TERPSourceDataQuerySAPPool()
{
    // Closing cannot be left to the base destructor: the OnCalcFields handler calls DecodePoolRow
    // through this object, and the reader and the field list are gone by the time the base
    // destructor runs.
    Close();
}

void TERPSourceDataQuerySAPPool::SetStmtMode(TERPSourceSQLStmt& AStmt)
{
    using M = TERPSourceSQLStmtMode;
    AStmt.StmtModeSet = TERPSourceSQLStmtModeSet{M::ERPSourceSQLStmtMode_PoolTablesForSAPShow};
    if (FTestBlobField)
        AStmt.StmtModeSet.Include(M::ERPSourceSQLStmtMode_PoolTablesForSAPShowBlobFieldTest);
}

// The packed columns can have different types from server to server, so a first open without rows
// finds out how keys, DATALN and VARDATA arrive. The fields are then created by hand, the decoded
// columns among them, the reader is set up from the same model, and the second open fetches the
// data.
bool TERPSourceDataQuerySAPPool::OpenSourceTable(const QString& /*ATableName*/, const QString& ASQLTableName,
                                                 const QString& AERPClient, const QString& AWhereStmt,
                                                 const QString& AOrderByStmt, QString& AErrorMsg)
{
    const TEntityGenERP* ent = ERPEntity();
    const QString notPresent = QStringLiteral("Logical Entity ") + ent->Name() + QStringLiteral(" / ") + ent->Lbl() +
                               QStringLiteral(" is not present in the DataBase!\r\n");
    try {
        OnCalcFields = [this](db::DataSet&) { DecodePoolRow(); };
        // Query-by-example conditions would compare the packed VARKEY and VARDATA columns.
        OnFillParams = [](TQueryKW& AQuery) {
            for (int i = 0; i < AQuery.Parameters().Count(); ++i)
                if (AQuery.Parameters().Item(i).Name.toUpper().contains(QLatin1String("QBE_")))
                    SchemabankError(QStringLiteral("the selection cannot be filtered for a pool table!"));
        };
        // SetStmtMode reads this flag while the text is built, so it is set before BuildSQL. It
        // also makes DecodePoolRow return at once during the probe.
        FTestBlobField = true;
        BuildSQL(AERPClient, AWhereStmt, AOrderByStmt);
        try {
            Open();
        } catch (const std::exception& e) {
            FTestBlobField = false;
            AErrorMsg = notPresent + QStringLiteral("Physical Table: ") +
                        (ASQLTableName.isEmpty() ? ent->Name() : ASQLTableName) + QStringLiteral("\r\nError: ") +
                        ExceptionText(e);
            return false;
        }
        // Name, type and size are copied, so that DefinePoolFields does not depend on FieldDefs
        // once the query is closed and has a new text.
        db::FieldDefList probe;
        for (int i = 0; i < FieldDefs().Count(); ++i)
            probe.Add(FieldDefs()[i].Name, FieldDefs()[i].DataType, FieldDefs()[i].Size);
        Close();
        FTestBlobField = false;
        // The where text is left out here: the probe build has already reported it, and passing it
        // again would repeat the message.
        BuildSQL(AERPClient, QString(), AOrderByStmt);
        DefinePoolFields(probe);
        // Without repository settings the data is taken to be in PC byte order, and SQLite maps to
        // the reader's Unknown server type.
        FPoolTableVarDataFieldDescs =
            TalvexRepoSetting ? ERPPoolTable_VarDataFieldDescs(*ent, TalvexRepoSetting->SourceServerSAPPCByteOrder,
                                                                TalvexRepoSetting->SourceServerType)
                              : ERPPoolTable_VarDataFieldDescs(*ent, true, TSQLServerTypeKW::SQLServerSQLite);
        // The reader has to be ready before the open below, because rows are decoded as soon as
        // calculated fields are requested.
        oSapPoolReader = std::make_unique<TSapPoolReader>();
        if (oSapPoolReader->InitPoolFields(FPoolTableVarDataFieldDescs) != TSapPoolReaderError::sappreaderror_none) {
            AErrorMsg = notPresent + QStringLiteral("Problem with Pooltable-Reader: ") + oSapPoolReader->LastErrorDesc();
            return false;
        }
        Open();
        return true;
    } catch (const std::exception& e) {
        FTestBlobField = false;
        AErrorMsg = ExceptionText(e);
        return false;
    }
}

void TERPSourceDataQuerySAPPool::DefinePoolFields(const db::FieldDefList& AProbeDefs)
{
    const TEntityGenERP* ent = ERPEntity();
    FFieldVarData = nullptr;
    FFieldDataLn = nullptr;
    FPoolFields.clear();
    // Removing a field shortens the list, so index 0 is the next one until none is left. The
    // member pointers were cleared above and cannot point to removed fields.
    while (Fields().Count() > 0)
        RemoveField(Fields()[0]);
    auto dataField = [&](const QString& AName) -> db::Field* {
        // The field is created from the type the probe found, not from the model. A column the
        // probe lacks raises, which OpenSourceTable turns into its error message.
        const db::FieldDef* def = AProbeDefs.Find(AName);
        if (!def)
            SchemabankError(QStringLiteral("Column ") + AName + QStringLiteral(" missing in the pool table"));
        return &AddField(CreateField(*def));
    };
    for (int i = 0; i < ent->AttributeLinksCount(); ++i)
        if (ent->GetAttributeLinks(i)->IsPKey())
            dataField(ent->GetAttributeLinks(i)->Name());
    FFieldDataLn = dataField(QStringLiteral("DATALN"));
    FFieldVarData = dataField(QStringLiteral("VARDATA"));
    for (int i = 0; i < ent->AttributeLinksCount(); ++i) {
        const TAttributeLinkGenERP* l = ent->GetAttributeLinks(i);
        if (l->IsPKey())
            continue;
        const TFieldType type = PoolFieldType(l->Domain()->DD_DataType_ERP);
        // The decoded columns do not occur in the result set, so they are calculated fields,
        // filled by DecodePoolRow. Text takes the domain length but at least 1, so length 0 gives
        // size 1; numbers get size 0.
        std::unique_ptr<db::Field> f = S_CreateSkemaField(
            l->Name(), type, type == TFieldType::ftString ? qMax(1, int(l->Domain()->Len())) : 0, db::FieldKind::Calculated);
        f->SetDisplayLabel(l->Lbl());
        // The dataset owns the field; the list keeps a plain pointer whose position is the
        // reader's field number.
        FPoolFields.push_back(&AddField(std::move(f)));
    }
}

QByteArray TERPSourceDataQuerySAPPool::VarDataBytes() const
{
    return FFieldVarData ? FFieldVarData->AsVariant().toByteArray() : QByteArray();
}

// -1 means that no size can be given, because the query is closed or VARDATA is no binary column;
// 0 is a real answer for an empty value.
int TERPSourceDataQuerySAPPool::BlobSize() const
{
    if (!FFieldVarData || !Active())
        return -1;
    const TFieldType t = FFieldVarData->DataType();
    if (t != TFieldType::ftBytes && t != TFieldType::ftVarBytes && !IsBlobFieldType(t))
        return -1;
    return static_cast<int>(VarDataBytes().size());
}

void TERPSourceDataQuerySAPPool::DecodePoolRow()
{
    // FSAPReaderError stays set after the first failure, so later rows return here and the user
    // gets one message instead of one per row.
    if (FSAPReaderError || FTestBlobField || !oSapPoolReader || !FFieldVarData || !FFieldDataLn)
        return;
    const TFieldType t = FFieldVarData->DataType();
    QByteArray buffer;
    bool longBinary = false;
    if (t == TFieldType::ftBytes || t == TFieldType::ftVarBytes) {
        buffer = VarDataBytes();
    } else if (IsBlobFieldType(t)) {
        // The bytes are fetched the same way for both kinds; the flag tells InitRecord that the
        // column is a blob.
        buffer = VarDataBytes();
        longBinary = true;
    } else {
        S_EBox(QStringLiteral("Internal Error in SapPoolTableReader: DataType of VARDATA-Field unknown!"));
    }
    // InitRecord loads the row that the getters below read from, so it comes first. The buffer
    // lives until the method ends, which keeps the pointer valid for those calls.
    if (oSapPoolReader->InitRecord(buffer.constData(), buffer.size(), FFieldDataLn->AsInteger(), longBinary) !=
        TSapPoolReaderError::sappreaderror_none) {
        FSAPReaderError = true;
        S_EBox(QStringLiteral("Internal Error in SapPoolTableReader Method InitRecord\r\n") +
               oSapPoolReader->LastErrorDesc());
        ExportVarData();
        return;
    }
    // The index serves as position in FPoolFields and as field number of the reader. An invalid
    // QVariant stands for null, and the loop ends at the first field that fails.
    for (int n = 0; n < static_cast<int>(FPoolFields.size()) && !FSAPReaderError; ++n) {
        db::Field* f = FPoolFields[static_cast<size_t>(n)];
        bool isNull = false;
        TSapPoolReaderError rc = TSapPoolReaderError::sappreaderror_none;
        if (f->DataType() == TFieldType::ftInteger) {
            int v = 0;
            rc = oSapPoolReader->GetPoolFieldAsInteger(n, v, isNull);
            if (rc == TSapPoolReaderError::sappreaderror_none)
                f->SetValue(isNull ? QVariant() : QVariant(v));
        } else if (f->DataType() == TFieldType::ftFloat) {
            double v = 0;
            rc = oSapPoolReader->GetPoolFieldAsDouble(n, v, isNull);
            if (rc == TSapPoolReaderError::sappreaderror_none)
                f->SetValue(isNull ? QVariant() : QVariant(v));
        } else {
            QString v;
            rc = oSapPoolReader->GetPoolFieldAsString(n, v, isNull);
            if (rc == TSapPoolReaderError::sappreaderror_none)
                f->SetValue(isNull ? QVariant() : QVariant(v));
        }
        if (rc != TSapPoolReaderError::sappreaderror_none) {
            FSAPReaderError = true;
            S_EBox(QStringLiteral("Internal Error in SapPoolTableReader GetFieldData\r\n") +
                   oSapPoolReader->LastErrorDesc());
        }
    }
}

// Saves the packed bytes of the current row to a file the user picks. False also covers a
// cancelled dialog and the cases with nothing to save: no SaveDialog handler, a closed query or an
// empty result.
bool TERPSourceDataQuerySAPPool::ExportVarData()
{
    if (!FFieldVarData || !SaveDialog || !Active() || IsEmpty())
        return false;
    const QString file = SaveDialog(S_GetTempDir(), QStringLiteral("*.dmp"));
    if (file.isEmpty())
        return false;
    // QSaveFile writes to a temporary file and puts it in place on commit, so an existing file
    // survives a failed write. Write errors are remembered and make commit return false, which is
    // why the result of write is not tested.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(VarDataBytes());
    return out.commit();
}
