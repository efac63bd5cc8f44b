// The E-Business Suite extractor, the naming rules, the table cleaning and the steps up to the tables.
#include "ExtractORAEBS.h"

#include "ExtractBaseGenericSteps.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "settings/TalvexProgSettings.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <QRegularExpression>

namespace {

template <class T> const TEntityObjClassKW* ClassOf()
{
    return EntityObjClassOf<T>();
}

int CompareRules(const TEntityObjKW* A, const TEntityObjKW* B)
{
    // Orders by table name, then by id. The ids compare as text, so "10" comes before "9"; that
    // does no harm, as sorting and searching use this same function. Both must keep using it, or
    // the search misses rules.
    const auto* a = static_cast<const TDD_Table*>(A);
    const auto* b = static_cast<const TDD_Table*>(B);
    if (const int c = QString::compare(a->DD_TABLENAME(), b->DD_TABLENAME()))
        return c;
    return QString::compare(a->TEMP_EXTRACT_INFO1(), b->TEMP_EXTRACT_INFO1());
}

} // namespace

// ---- Registration -----------------------------------------------------------------------------------

void RegisterExtractORAEBSClasses()
{
    RegisterExtractorClass(QStringLiteral("TExtractorORAEBS"), [] { return std::make_unique<TExtractorORAEBS>(); });
}

// ---- TExtractorORAEBS -------------------------------------------------------------------------------

TExtractorORAEBS::TExtractorORAEBS() : FTableCleaningRulesList(std::make_unique<TDD_TableList>())
{
    Init();
}

TExtractorORAEBS::~TExtractorORAEBS() = default;

void TExtractorORAEBS::BuildExtractorSteps()
{
    // The order matters. The cleaning rules come before the repository tables are cleared, because
    // that step also checks the source and must be able to stop the run while the old rows are
    // still there. They also come before the table step, which asks IsEBSCleanedTable for each
    // registration. Domains precede the data elements that name them.
    AddExtractorStep<TExtractorStep_LogSourceDBPhysConnect>(true);
    AddExtractorStep<TORAEBSExtractorStep_ReadTableCleaningRules>(true);
    AddExtractorStep<TExtractorStep_ClearAffectedRepoDDTables>(true);
    AddExtractorStep<TExtractorStep_LogRepoDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_PrepareRepoEnvironment>(true);
    AddExtractorStep<TExtractorStep_DD_Languages>(true);
    AddExtractorStep<TORAEBSExtractorStep_Domain>(true);
    AddExtractorStep<TORAEBSExtractorStep_DataElement>(true);
    AddExtractorStep<TORAEBSExtractorStep_Table>(true);
    AddExtractorStep<TORAEBSExtractorStep_Field>(true);
    AddExtractorStep<TORAEBSExtractorStep_Index>(true);
    AddExtractorStep<TORAEBSExtractorStep_Relationship>(true);
    AddExtractorStep<TORAEBSExtractorStep_ApplHierarchy>(true);
    AddExtractorStep<TExtractorStep_Delete_DD_TablesWithoutFields>(true);
    AddExtractorStep<TExtractorStep_ReorgAfterExtract>(true);
}

bool TExtractorORAEBS::DoExtractLanguagesCheck(QString& AErrorString)
{
    if (!TExtractorBase::DoExtractLanguagesCheck(AErrorString))
        return false;
    // Neither none nor several languages will do, since the descriptions are written in the one
    // default language.
    if (!ExtractLanguages().HasExactlyOneSelectedLanguage()) {
        AErrorString = ERPTypeAsDispStringLong(TERPType::ERPTypeORAEBS) +
                       QStringLiteral(" supports exactly one language, please check your extraction wizard language "
                                      "options");
        return false;
    }
    // The single selected language becomes the default, so the user need not mark it; the check
    // after it catches the case where that gave no default.
    ExtractLanguages().SetDefaultLanguageForExactlyOneSelected();
    if (ExtractLanguages().HasDefaultLanguage())
        return true;
    AErrorString = QStringLiteral("no default language found (please mark one as default)");
    return false;
}

std::unique_ptr<QStringList> TExtractorORAEBS::SourceGrantTableNameList() const
{
    return std::make_unique<QStringList>(QStringList{
        "FND_APPLICATION", "FND_APPLICATION_TL", "FND_COLUMNS", "FND_FOREIGN_KEYS", "FND_FOREIGN_KEY_COLUMNS",
        "FND_INDEXES", "FND_INDEX_COLUMNS", "FND_PRIMARY_KEY_COLUMNS", "FND_PRIMARY_KEYS", "FND_TABLES"});
}

std::set<TSQLServerTypeKW> TExtractorORAEBS::SourceSQLServerTypeSet() const
{
    // Oracle first of all; the statements' ANSI forms read a copy of the tables on the other servers.
    return TExtractorBase::SourceSQLServerTypeSet();
}

bool TExtractorORAEBS::IsEBSCleanedTable(const QString& ATableName, const QString& ATableID) const
{
    // A cheap look at the name first: a table without any rule is answered without building a
    // probe and searching the list.
    if (!FCleanedTableNames.contains(ATableName))
        return false;
    // The probe carries just the two fields CompareRules reads. ATableID must be in the form
    // IdText gives, because the rules store their ids that way; "200.0" would not match a rule for
    // "200".
    TDD_Table probe;
    probe.SetDD_TABLENAME(ATableName);
    probe.SetTEMP_EXTRACT_INFO1(ATableID);
    int index = 0;
    // Relies on the list having been sorted with CompareRules at the end of the step that reads
    // the rules.
    return FTableCleaningRulesList->SeekInSortedList(index, &probe, CompareRules);
}

bool TExtractorORAEBS::IsEBSCleanedTable(const TDD_Table& ATable) const
{
    // Takes the id from TEMP_EXTRACT_INFO1, so the caller must have set that and the name before
    // asking.
    return IsEBSCleanedTable(ATable.DD_TABLENAME(), ATable.TEMP_EXTRACT_INFO1());
}

// ---- TORAEBSExtractorStep_SQLMoveBase ---------------------------------------------------------------

TExtractorORAEBS* TORAEBSExtractorStep_SQLMoveBase::EBSExtractor() const
{
    // Null when the step belongs to another kind of extractor. The steps here use the result
    // directly, so they belong only in the list of a TExtractorORAEBS.
    return dynamic_cast<TExtractorORAEBS*>(Extractor());
}

QString TORAEBSExtractorStep_SQLMoveBase::EBSTypeName(const QString& AType, int ALength, int ADecimals)
{
    // The name is the type and its sizes padded to six digits: type V with length 30 gives
    // V_000030. Signs are dropped, so 30 and -30 give the same name.
    QString name = AType + u'_' + S_IntToStrZeroPadded(qAbs(ALength), 6);
    // Zero decimals add no part, so type N with length 22 stays N_000022, while 2 decimals make it
    // N_000022_000002.
    if (ADecimals != 0)
        name += u'_' + S_IntToStrZeroPadded(qAbs(ADecimals), 6);
    return name;
}

QString TORAEBSExtractorStep_SQLMoveBase::EBSDisplayName(const QString& AName)
{
    static const QRegularExpression separators(QStringLiteral("[_\\- ]"));
    // Underscores, hyphens and blanks all separate words, so AP_INVOICES-ALL becomes "Ap Invoices
    // All". Empty parts must be skipped, because the loop below reads the first letter of each
    // word, and a doubled separator would otherwise give a word without one.
    QStringList words = AName.toLower().split(separators, Qt::SkipEmptyParts);
    for (QString& w : words)
        w[0] = w[0].toUpper();
    return words.join(u' ');
}

QString TORAEBSExtractorStep_SQLMoveBase::IdText(const QString& AValue)
{
    const QString t = AValue.trimmed();
    bool ok = false;
    const double d = t.toDouble(&ok);
    // Brings whole numbers to one spelling, since ids are compared as text: "200", " 200 " and
    // "200.0" all give "200". A fraction such as "12.5" and a text that is no number come back
    // trimmed but otherwise unchanged.
    if (ok && d == static_cast<double>(static_cast<qint64>(d)))
        return QString::number(static_cast<qint64>(d));
    return t;
}

bool TORAEBSExtractorStep_SQLMoveBase::SourceIsOracle()
{
    // Without settings the answer is false, which selects the statements' general form.
    return TalvexRepoSetting && TalvexRepoSetting->SourceServerType == TSQLServerTypeKW::SQLServerOracle;
}

bool TORAEBSExtractorStep_SQLMoveBase::WritesInOneTransaction() const
{
    return TalvexRepoSetting && TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerSQLite;
}

QString TORAEBSExtractorStep_SQLMoveBase::DefaultRepoLanguageID() const
{
    const TExtractLanguage* d = ExtractLanguages().DefaultLanguage();
    // The question mark stands in when no default language is set, a state DoExtractLanguagesCheck
    // reports as an error.
    return d ? d->LanguageIDRepo : QStringLiteral("?");
}

QString TORAEBSExtractorStep_SQLMoveBase::Column(const char* AName)
{
    return SourceColumnText(AName);
}

int TORAEBSExtractorStep_SQLMoveBase::ColumnInt(const char* AName)
{
    // Goes through a floating-point number so that "30.0" is read as 30. A fraction is cut off,
    // and an empty text or one that is no number gives 0.
    return static_cast<int>(Column(AName).trimmed().toDouble());
}

void TORAEBSExtractorStep_SQLMoveBase::SetLimited(TEntityObjKW& AObj, const char* AAttr, const QString& AText)
{
    // Cut to the domain and, for a UTF-8 repository, to the column's bytes.
    const bool utf8 = TalvexRepoSetting && TalvexRepoSetting->RepoServerIsUTF8();
    AObj.GetAttributeLinkObjByAttrLinkName(QLatin1String(AAttr))->SetAsStringLimitedToDomLen(AText, utf8, 0);
}

std::unique_ptr<TDBArrayStmtsForEntObjKW> TORAEBSExtractorStep_SQLMoveBase::NewStmts(int AMin, int AMax,
                                                                                     TDBArrayStmtsForEntObjKW* AParent)
{
    auto s = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), AMin, AMax);
    BindParamArrayErrors(*s);
    if (AParent)
        s->SetParentCachedStmts(AParent);
    return s;
}

QString TORAEBSExtractorStep_SQLMoveBase::ApplTableTechDesc(const QString& AApplID, const QString& ATableID)
{
    TTech_Desc_Memo m;
    m.AddParam(QStringLiteral("ApplID"), AApplID);
    m.AddParam(QStringLiteral("TableID"), ATableID);
    return m.join(QStringLiteral("\r\n"));
}

// ---- Table cleaning ---------------------------------------------------------------------------------

void TORAEBSExtractorStep_ReadTableCleaningRules::CheckSourceTables()
{
    // Every table and column the steps read is looked for before the repository is touched, so a source
    // that lacks one stops the run here and what an earlier extraction wrote stays.
    LogInfo(QStringLiteral("Checking the source tables"));
    for (const auto& [table, columns] : EBSStatements::SourceColumns()) {
        // The condition is never true, so no row is read, yet the open query still describes its
        // columns. A missing table already fails when the query is opened.
        SetSourceSQL(QStringLiteral("SELECT * FROM ") + P() + table + QStringLiteral(" WHERE 0=1"));
        OpenSourceQuery();
        QStringList have;
        // Servers differ in the case of the names they return. Only this side is made upper case,
        // so the names in SourceColumns must be written in upper case.
        for (int i = 0; i < SourceQuery().FieldCount(); ++i)
            have << SourceQuery().Fields()[i].FieldName().toUpper();
        SourceQuery().Close();
        for (const QString& c : columns)
            if (!have.contains(c))
                SchemabankError(QStringLiteral("Field '") + c + QStringLiteral("' not found in ") + P() + table);
    }
}

void TORAEBSExtractorStep_ReadTableCleaningRules::DoExtract()
{
    TExtractorORAEBS* e = EBSExtractor();
    // Emptied before anything can fail, so a repeated run never works with rules from the run
    // before.
    e->FTableCleaningRulesList->Clear(true);
    e->FCleanedTableNames.clear();
    CheckSourceTables();
    LogInfo(QStringLiteral("Loading a cache list with tables names used in more than 1 application area"));
    SetSourceSQL(EBSStatements::TableCleaningRules(P()));
    OpenSourceQuery();
    // The first row of each name is the registration that is kept, and each later row with another
    // id becomes a rule. Rows T with ids 10, 20 and 30 keep 10 and give rules for 20 and 30. This
    // needs the statement to deliver the rows of one name together: if a name came back after
    // another one, its next row would be taken as kept too.
    QString keptName, keptID;
    for (; !SourceQuery().Eof(); SourceQuery().Next()) {
        const QString name = Column("TABLE_NAME");
        const QString id = IdText(Column("TABLE_ID"));
        if (name != keptName) {
            keptName = name;
            keptID = id;
            continue;
        }
        // A second registration under the same id cannot be told apart from the kept one: no rule, or the
        // kept table would go as well.
        if (id == keptID)
            continue;
        auto rule = std::make_unique<TDD_Table>();
        rule->SetDD_TABLENAME(name);
        rule->SetTEMP_EXTRACT_INFO1(id);
        // Records which registration was kept; the comparison of rules does not look at it.
        rule->SetTEMP_EXTRACT_INFO2(keptID);
        e->FTableCleaningRulesList->AddEntityObj(std::move(rule));
        e->FCleanedTableNames.insert(name);
    }
    SourceQuery().Close();
    AfterMoveCleanup();
    // Sorted once after the last rule is added, since IsEBSCleanedTable searches the list as a
    // sorted one.
    e->FTableCleaningRulesList->SortList(CompareRules);
    LogInfo(QString::number(e->FTableCleaningRulesList->Count()) +
            QStringLiteral(" registrations of tables in more than 1 application area are left out"));
}

// ---- Domains and data elements ----------------------------------------------------------------------

const TEntityObjClassKW* TORAEBSExtractorStep_Domain::RepoEntityObjClass() const
{
    return ClassOf<TDD_Domain>();
}

void TORAEBSExtractorStep_Domain::InitSourceSQL()
{
    SetSourceSQL(EBSStatements::Domain(P(), SourceIsOracle()));
}

void TORAEBSExtractorStep_Domain::BeforeMoveLoop(TEntityObjKW*)
{
    // Names written in an earlier run must not make this run skip its rows.
    FWritten.clear();
}

void TORAEBSExtractorStep_Domain::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    auto& dom = static_cast<TDD_Domain&>(*AEntObj);
    dom.ClearAllAttrValues();
    const QString type = Column("COLUMN_TYPE").trimmed();
    dom.SetDD_DATATYPE_ERP(type);
    dom.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    dom.SetDATA_LENGTH(ColumnInt("WIDTH"));
    dom.SetDATA_DECIMALS(ColumnInt("SCALE"));
    // Built from the length and decimals just stored in the domain, so the name agrees with the
    // row's own values.
    dom.SetDD_DOMAINNAME(EBSTypeName(type, dom.DATA_LENGTH(), dom.DATA_DECIMALS()));
    // Comes after the source type, length and decimals are set, as the data type is worked out
    // from the object.
    dom.EvalDD_DataType();
    // Different source rows can end in the same name, for instance when their types differ only in
    // surrounding blanks or their widths only in sign. The first one is written and the others are
    // skipped, so each domain name goes in once.
    ASkip = FWritten.contains(dom.DD_DOMAINNAME());
    FWritten.insert(dom.DD_DOMAINNAME());
}

void TORAEBSExtractorStep_Domain::AfterMoveCleanup()
{
    FWritten.clear();
    TORAEBSExtractorStep_SQLMoveBase::AfterMoveCleanup();
}

const TEntityObjClassKW* TORAEBSExtractorStep_DataElement::RepoEntityObjClass() const
{
    return ClassOf<TDD_DataElement>();
}

void TORAEBSExtractorStep_DataElement::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    auto& de = static_cast<TDD_DataElement&>(*AEntObj);
    de.ClearAllAttrValues();
    const QString name = EBSTypeName(Column("COLUMN_TYPE").trimmed(), ColumnInt("WIDTH"), ColumnInt("SCALE"));
    de.SetDD_DATAELEMENTNAME(name);
    // Each data element points to the domain of the same name. Both steps must therefore build the
    // name from the same columns in the same way, or the element would refer to a domain that was
    // never written.
    de.SetDD_DOMAINNAME(name);
    de.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    ASkip = FWritten.contains(name);
    FWritten.insert(name);
}

// ---- Tables -----------------------------------------------------------------------------------------

TORAEBSExtractorStep_Table::TORAEBSExtractorStep_Table() = default;
TORAEBSExtractorStep_Table::~TORAEBSExtractorStep_Table() = default;

const TEntityObjClassKW* TORAEBSExtractorStep_Table::RepoEntityObjClass() const
{
    return ClassOf<TDD_Table>();
}

void TORAEBSExtractorStep_Table::ParamArraySizes(int& AMin, int& AMax) const
{
    // Equal bounds give the tables an array of fixed size.
    AMin = AMax = TalvexRepoSetting->RepoServerADParamArraySizeFixValue();
}

void TORAEBSExtractorStep_Table::InitSourceSQL()
{
    SetSourceSQL(EBSStatements::Table(P()));
}

void TORAEBSExtractorStep_Table::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    // Set up at the first row because the parent statements arrive only as an argument here. If
    // the source has no rows, both members stay null.
    if (!FDescStmts) {
        // Ten rows more than the table array set in ParamArraySizes: with a fixed size of 100 the
        // descriptions get 110.
        const int fix = TalvexRepoSetting->RepoServerADParamArraySizeFixValue() + 10;
        FDescStmts = NewStmts(fix, fix, AArrayStmts);
        FDesc = std::make_unique<TDD_Table_Desc>();
    }
    auto& t = static_cast<TDD_Table&>(*AEntObj);
    t.ClearAllAttrValues();
    const QString name = Column("TABLE_NAME").trimmed();
    const QString id = IdText(Column("TABLE_ID"));
    const QString appl = IdText(Column("APPLICATION_ID"));
    t.SetDD_TABLENAME(name);
    t.SetPHYSICAL_TABLENAME(name);
    t.SetDD_TABLETYPE(TDD_TableType::dd_tabletype_Transp);
    // The name and this id must be set before the cleaning check below, which reads both from the
    // object.
    t.SetTEMP_EXTRACT_INFO1(id);
    t.SetTEMP_EXTRACT_INFO2(appl);
    t.SetTECH_DESC(ApplTableTechDesc(appl, id));
    // A registration without a name has nothing to be found by.
    if (name.isEmpty() || EBSExtractor()->IsEBSCleanedTable(t)) {
        // Leaving here also keeps the description from being written, so a skipped registration
        // leaves no description without its table.
        ASkip = true;
        return;
    }
    FDesc->ClearAllAttrValues();
    FDesc->SetDD_TABLENAME(name);
    FDesc->SetDD_LANGUAGE_ID(DefaultRepoLanguageID());
    // The short description is made from the table's name and the long one from the source's own
    // text; both are cut to what their columns hold.
    SetLimited(*FDesc, "SHORT_DESC", EBSDisplayName(name));
    SetLimited(*FDesc, "LONG_DESC", Column("DESCRIPTION"));
    FDescStmts->DBWriteDirect(*FDesc, TEntityObjDBWriteMode::objdbInsert);
}

void TORAEBSExtractorStep_Table::AfterMoveLoop(TEntityObjKW*)
{
    // Writes the descriptions still waiting in the array. It must happen before AfterMoveCleanup
    // drops the statements, and before the count below, which would otherwise miss them.
    if (FDescStmts)
        FDescStmts->ParamArrayApplyPendingExecutes();
    LogRepoRecordCount(TDD_Table_Desc());
}

void TORAEBSExtractorStep_Table::AfterMoveCleanup()
{
    // Dropped so that the next run creates them again at its first row; kept ones would still be
    // tied to the parent statements of this run.
    FDescStmts.reset();
    FDesc.reset();
    TORAEBSExtractorStep_SQLMoveBase::AfterMoveCleanup();
}
