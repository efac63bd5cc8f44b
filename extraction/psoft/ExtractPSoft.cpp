// The PeopleSoft extractor, the naming rules, the environment check and the steps up to the table texts.
#include "ExtractPSoft.h"

#include "ExtractBaseGenericSteps.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "settings/TalvexProgSettings.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <QRegularExpression>

using A = TExtractorDDArea;

namespace {

template <class T> const TEntityObjClassKW* ClassOf()
{
    return EntityObjClassOf<T>();
}

// A number of the source as text, 0 when it is none.
int NumberValue(const QString& AText)
{
    bool ok = false;
    // Takes whole integers only: " 30 " gives 30, while an empty text, "12.5" or a number beyond
    // int gives 0.
    const int v = AText.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString DoubleQuoted(const QString& AText)
{
    return u'"' + AText + u'"';
}

} // namespace

// ---- Registration -----------------------------------------------------------------------------------

void RegisterExtractPSoftClasses()
{
    RegisterExtractorClass(QStringLiteral("TExtractorPSoft"), [] { return std::make_unique<TExtractorPSoft>(); });
}

// ---- TExtractorPSoft --------------------------------------------------------------------------------

void TExtractorPSoft::BuildExtractorSteps()
{
    // The order follows the data: domains come before the data elements that name them, tables
    // before their descriptions and fields, and the steps that synchronise or delete come after
    // what they work on. Put a new step behind those whose rows it needs.
    AddExtractorStep<TExtractorStep_LogSourceDBPhysConnect>(true);
    // Stands ahead of the step that clears repository tables, so that a source which fails the
    // check is reported before anything is emptied.
    AddExtractorStep<TPSExtractorStep_CheckEnvironment>(true);
    AddExtractorStep<TExtractorStep_ClearAffectedRepoDDTables>(true);
    AddExtractorStep<TExtractorStep_LogRepoDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_PrepareRepoEnvironment>(true);
    AddExtractorStep<TExtractorStep_DD_Languages>(true);
    AddExtractorStep<TExtractorStep_RepoLanguages_InitFromDB_DD_Languages>(true);
    AddExtractorStep<TPSExtractorStep_Domain>(true);
    AddExtractorStep<TPSExtractorStep_DataElement>(true);
    AddExtractorStep<TPSExtractorStep_DataElementDesc>(true);
    AddExtractorStep<TPSExtractorStep_DataElementDescAddLang>(true);
    AddExtractorStep<TPSExtractorStep_Table>(true);
    AddExtractorStep<TPSExtractorStep_TableDesc>(true);
    AddExtractorStep<TPSExtractorStep_TableDescAddLang>(true);
    AddExtractorStep<TExtractorStep_Check_DD_Domain_DD_Lookup_EntityName>(true);
    AddExtractorStep<TPSExtractorStep_Field>(true);
    AddExtractorStep<TExtractorStep_Sync_Field_DD_DomainName>(true);
    AddExtractorStep<TPSExtractorStep_Hierarchy>(true);
    AddExtractorStep<TExtractorStep_Delete_DD_TablesWithoutFields>(true);
    AddExtractorStep<TExtractorStep_Sync_DD_FieldKeyFlagWithPKIndexMembers>(true);
    AddExtractorStep<TExtractorStep_ReorgAfterExtract>(true);
    AddExtractorStep<TPSExtractorStep_GenerateRelatsRuleERP>(true);
    AddExtractorStep<TExtractorStep_GenerateRelatsRuleBasedXLS>(false);
    AddExtractorStep<TExtractorStep_GenerateRelatsExtended>(false);
}

bool TExtractorPSoft::DoExtractLanguagesCheck(QString& AErrorString)
{
    // The base check comes first, and its error text is left as it is.
    if (!TExtractorBase::DoExtractLanguagesCheck(AErrorString))
        return false;
    // A single selected language can only be the default, so it is made so without asking. The
    // error below is therefore met when no default is marked and the selection is not exactly one
    // language.
    if (ExtractLanguages().HasExactlyOneSelectedLanguage())
        ExtractLanguages().SetDefaultLanguageForExactlyOneSelected();
    if (ExtractLanguages().HasDefaultLanguage())
        return true;
    AErrorString = TTalvexProgSetting::OemVersionNameShort() +
                   QStringLiteral(" was not able to determine the default language!\r\n"
                                  "Please select it manually within the extract wizard dialog.");
    return false;
}

std::unique_ptr<QStringList> TExtractorPSoft::SourceGrantTableNameList() const
{
    // One entry is a sentence for a human reader and not a table name, so the list cannot be used
    // as plain names throughout. The three tables after it are those CheckTranslateTables tries,
    // of which one is enough.
    return std::make_unique<QStringList>(
        QStringList{"PSDBFIELD", "PSDBFLDLABL", "PSDBFLDLABLLANG", "PSRECDEFN", "PSKEYDEFN", "PSRECDEFNLANG",
                    "PSRECFIELD", "-- one of the following 3 Tables should be accessible in your system --",
                    "PSXLATITEM", "PSXLATITEMLANG", "XLATTABLE"});
}

// ---- TPSExtractorStep_SQLMoveBase -------------------------------------------------------------------

TExtractorPSoft* TPSExtractorStep_SQLMoveBase::PSExtractor() const
{
    // Null when the step runs under another kind of extractor; the two XLAT accessors below allow
    // for that.
    return dynamic_cast<TExtractorPSoft*>(Extractor());
}

TXLATVersionType TPSExtractorStep_SQLMoveBase::XLATVersionType() const
{
    // The version is kept on the extractor and not on the step, so that what the environment check
    // finds can be read from another step. Without a PeopleSoft extractor the PSXLATITEMLANG
    // variant is assumed.
    const TExtractorPSoft* e = PSExtractor();
    return e ? e->FXLATVersionType : TXLATVersionType::xlat_PSXLATITEMLANG;
}

void TPSExtractorStep_SQLMoveBase::SetXLATVersionType(TXLATVersionType AValue)
{
    if (TExtractorPSoft* e = PSExtractor())
        e->FXLATVersionType = AValue;
}

QString TPSExtractorStep_SQLMoveBase::PSFieldTypeName(int AFieldType)
{
    // The position in the array is the FIELDTYPE number of the source, 0 for CHAR up to 9 for
    // VERS. The order must not change, and the range has to be tested before the access.
    static const char* const names[] = {"CHAR", "LONG",     "NUM",       "SIGNED", "DATE",
                                        "TIME", "DATETIME", "SUBRECORD", "IMAGE",  "VERS"};
    if (AFieldType < 0 || AFieldType > 9)
        return QStringLiteral("UNKOWN");
    return QLatin1String(names[AFieldType]);
}

QString TPSExtractorStep_SQLMoveBase::PSDomainName(int AFieldType, const QString& ALength, const QString& ADecimals)
{
    // The name is built from the values alone: type 0, length "30" and decimals "0" give
    // CHAR_000030_000000. The domain step and the data element step both use this method, so an
    // element's DD_DOMAINNAME meets its domain without a lookup. A change of the format has to
    // reach both.
    return PSFieldTypeName(AFieldType) + u'_' + S_IntToStrZeroPadded(qAbs(NumberValue(ALength)), 6) + u'_' +
           S_IntToStrZeroPadded(qAbs(NumberValue(ADecimals)), 6);
}

QString TPSExtractorStep_SQLMoveBase::PSPhysicalTableName(const QString& ARecName, const QString& ASQLTableName)
{
    // A record without an SQL name of its own, blanks included, gets the prefix: "JOB" becomes
    // "PS_JOB". A given name is used as it is, without the prefix.
    const QString s = ASQLTableName.trimmed();
    return s.isEmpty() ? QStringLiteral("PS_") + ARecName.trimmed() : s;
}

std::set<int> TPSExtractorStep_SQLMoveBase::PSUseEditFlags(int AUseEdit)
{
    // Answers the numbers of the set bits, not their values: 257 is 256 + 1 and gives {0, 8}. Bits
    // above 19 are ignored, and 0 gives an empty set.
    std::set<int> flags;
    for (int bit = 0; bit <= 19; ++bit)
        if (AUseEdit & (1 << bit))
            flags.insert(bit);
    return flags;
}

std::unique_ptr<DacTransaction> PSRepoStepTransaction(TADxConnectionKW& AConnection)
{
    // The caller owns the transaction, which is created to commit at its end. The flag is true for
    // a SQLite repository only; without repository settings it is false.
    return std::make_unique<DacTransaction>(
        AConnection.Dac(), TalvexRepoSetting && TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerSQLite,
        DacTransaction::AtEnd::Commit);
}

bool TPSExtractorStep_SQLMoveBase::SourceIsOracle()
{
    return TalvexRepoSetting && TalvexRepoSetting->SourceServerType == TSQLServerTypeKW::SQLServerOracle;
}

QString TPSExtractorStep_SQLMoveBase::LanguageInClause(bool ASkipDefault) const
{
    // The codes come from the settings workbook; a code that is not a plain word never reaches the SQL.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,8}$"));
    QStringList ids;
    for (const auto& l : ExtractLanguages()) {
        // ASkipDefault leaves out the default language, whose texts are taken from the base tables
        // and not from the language tables.
        if (!l->SelectedForExtract || (ASkipDefault && l->DefaultForExtract))
            continue;
        if (!plain.match(l->LanguageIDSource).hasMatch())
            SchemabankError(QStringLiteral("Invalid source language code: ") + QuotedStr(l->LanguageIDSource));
        ids << QuotedStr(l->LanguageIDSource);
    }
    // An empty IN list is no valid SQL. This is also reached when the default is the only selected
    // language and ASkipDefault is set, which is why the additional-language steps skip themselves
    // before they build their query.
    if (ids.isEmpty())
        SchemabankError(QStringLiteral("No source language selected for the extraction"));
    // The column carries no table alias, so only one table of the query that takes this clause may
    // have a LANGUAGE_CD.
    return QStringLiteral("LANGUAGE_CD IN (") + ids.join(u',') + u')';
}

QString TPSExtractorStep_SQLMoveBase::DefaultRepoLanguageID() const
{
    const TExtractLanguage* d = ExtractLanguages().DefaultLanguage();
    // Without a default language the description rows are written under "?" and not under an empty
    // language key.
    return d ? d->LanguageIDRepo : QStringLiteral("?");
}

void TPSExtractorStep_SQLMoveBase::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    if (!AEntObj)
        return;
    // The order counts: everything is switched off first, then the required attributes and those
    // the step lists are switched on. An attribute that MapSourceRow fills must be required or
    // named in WrittenAttributes, and each listed name must be an attribute of the step's entity
    // class.
    AEntObj->SetAllAttrInActive();
    AEntObj->SetAllRequiredAttrActive();
    for (const QString& a : WrittenAttributes())
        AEntObj->GetAttributeLinkObjByAttrLinkName(a)->SetActive(true);
}

int TPSExtractorStep_SQLMoveBase::ColumnIndex(const char* AName, bool AMustExist)
{
    // The position is looked up by name once and then remembered, as the mapping methods ask for
    // the same columns on every row. The positions belong to the query that was open at the first
    // request.
    for (const auto& [name, index] : FColumns)
        if (qstrcmp(name, AName) == 0)
            return index;
    int index = -1;
    const QString column = QLatin1String(AName);
    // Compared without regard to case, since databases differ in the case in which they report
    // column names.
    for (int i = 0; i < SourceQuery().FieldCount(); ++i)
        if (SourceQuery().Fields()[i].FieldName().compare(column, Qt::CaseInsensitive) == 0)
            index = i;
    if (index < 0 && AMustExist)
        SchemabankError(QStringLiteral("Field '") + column + QStringLiteral("' not found"));
    // A missing column is remembered too, as -1, so HasColumn does not search the fields again for
    // each row.
    FColumns.emplace_back(AName, index);
    return index;
}

QString TPSExtractorStep_SQLMoveBase::Column(const char* AName)
{
    const db::Field& f = SourceQuery().Fields()[ColumnIndex(AName, true)];
    // NULL becomes an empty text, so the mapping methods need no test of their own, and ColumnInt
    // gives 0 for it.
    return f.IsNull() ? QString() : f.AsString();
}

int TPSExtractorStep_SQLMoveBase::ColumnInt(const char* AName)
{
    return NumberValue(Column(AName));
}

bool TPSExtractorStep_SQLMoveBase::HasColumn(const char* AName)
{
    return ColumnIndex(AName, false) >= 0;
}

void TPSExtractorStep_SQLMoveBase::SetLimited(TEntityObjKW& AObj, const char* AAttr, const QString& AText)
{
    // Cut to the domain and, for a UTF-8 repository, to the column's bytes.
    const bool utf8 = TalvexRepoSetting && TalvexRepoSetting->RepoServerIsUTF8();
    AObj.GetAttributeLinkObjByAttrLinkName(QLatin1String(AAttr))->SetAsStringLimitedToDomLen(AText, utf8, 0);
}

// ---- Environment check ------------------------------------------------------------------------------

QString TPSExtractorStep_CheckEnvironment::DescriptionText() const
{
    return QStringLiteral("Check ") + ERPTypeAsDispStringLong(TERPType::ERPTypePSoft) + QStringLiteral(" Environment");
}

void TPSExtractorStep_CheckEnvironment::DoExtract()
{
    // A run without a source connection is allowed: the check then logs this and ends without an
    // error, leaving the XLAT version as it was.
    if (!SourceConnection()) {
        LogInfo(QStringLiteral("no Source DB connection requested by the extraction settings!"));
        return;
    }
    // The record table comes first because it shows whether this is a PeopleSoft source at all;
    // otherwise a wrong connection would be reported as a language problem.
    CheckRecordTable();
    CheckDefaultLanguage();
    CheckTranslateTables();
}

void TPSExtractorStep_CheckEnvironment::CheckRecordTable()
{
    const QString erp = ERPTypeAsDispStringLong(TERPType::ERPTypePSoft);
    LogInfo(QStringLiteral("Checking if the source connect does point to a ") + erp + QStringLiteral(" system"));
    // In the queries here %TESTW% ends a statement that has no WHERE, and %TESTA% one that already
    // has conditions. A new query has to choose its marker the same way.
    SetSourceSQL(QStringLiteral("SELECT * FROM ") + P() + QStringLiteral("PSRECDEFN%TESTW%"));
    // Opening the query is the whole test and no row is read. Whatever the database raises counts
    // as a missing repository, with its own text added to the message.
    try {
        OpenSourceQuery();
    } catch (const std::exception& e) {
        SchemabankError(erp + QStringLiteral(" Repository not found!\r\n") + QString::fromUtf8(e.what()));
    }
    // The query object is shared by the checks, so it is closed before the next one sets its SQL.
    SourceQuery().Close();
}

void TPSExtractorStep_CheckEnvironment::CheckDefaultLanguage()
{
    const QString erp = ERPTypeAsDispStringLong(TERPType::ERPTypePSoft);
    const QString product = TTalvexProgSetting::OemVersionNameShort();
    LogInfo(QStringLiteral("Checking that the default language"));
    // No test marker: the counts decide the check in a test run as well.
    SetSourceSQL(QStringLiteral("SELECT LANGUAGE_CD,COUNT(FIELDNAME) FROM ") + P() +
                 QStringLiteral("PSDBFLDLABLLANG GROUP BY LANGUAGE_CD"));
    OpenSourceQuery();
    QStringList installed;
    // Kept apart from the list: a table that holds rows, even too few for any language to count as
    // installed, is not a single-language installation.
    bool anyRow = false;
    for (; !SourceQuery().Eof(); SourceQuery().Next()) {
        anyRow = true;
        // A language counts as installed from 101 labels on; with 100 or fewer it is treated as
        // absent.
        if (SourceQuery().Fields()[1].AsInteger() > 100)
            installed << SourceQuery().Fields()[0].AsString().trimmed();
    }
    SourceQuery().Close();
    TExtractLanguageList& langs = ExtractLanguages();
    if (!anyRow) {
        // A single-language installation: the one selected language is its language.
        if (langs.HasExactlyOneSelectedLanguage()) {
            // The language table is empty, so there is nothing to compare the selection with, and
            // the method ends before the checks below.
            langs.SetDefaultLanguageForExactlyOneSelected();
            return;
        }
        SchemabankError(product + QStringLiteral(" has determine that your ") +
                        DoubleQuoted(erp + QStringLiteral(" installation")) +
                        QStringLiteral(" does support\r\nexactly one language (= default language)!\r\n"
                                       "Please select within the extraction wizard dialog exactly the language \r\n"
                                       "that correspond to your installation!"));
    }
    for (const auto& l : langs) {
        // The default language is not looked for in the language table, because its texts stand in
        // the base tables.
        if (l->DefaultForExtract)
            continue;
        if (!installed.contains(l->LanguageIDSource))
            SchemabankError(product + QStringLiteral(" has determine that your ") +
                            DoubleQuoted(erp + QStringLiteral(" installation")) +
                            QStringLiteral(" does not include\r\nthe your selected language ") +
                            QuotedStr(l->LanguageIDRepo) + QStringLiteral(" (Source System = ") +
                            QuotedStr(l->LanguageIDSource) +
                            QStringLiteral(")\r\nPlease exclude this language within the extraction wizard dialog!"));
    }
    if (!langs.HasDefaultLanguage())
        SchemabankError(product + QStringLiteral(" was not able to determine the default language!\r\n"
                                                 "Please select it manually within the extract wizard dialog."));
}

void TPSExtractorStep_CheckEnvironment::CheckTranslateTables()
{
    LogInfo(QStringLiteral("Checking that the language dependent text tables"));
    // The order is the preference: the first table that can be opened decides the version, even if
    // the source has the others as well.
    static const struct
    {
        const char* Table;
        TXLATVersionType Type;
    } probes[] = {{"PSXLATITEMLANG", TXLATVersionType::xlat_PSXLATITEMLANG},
                  {"XLATTABLE", TXLATVersionType::xlat_XLATTABLE},
                  {"PSXLATITEM", TXLATVersionType::xlat_PSXLATITEM}};
    QString lastError;
    for (const auto& probe : probes) {
        SetSourceSQL(QStringLiteral("SELECT * FROM ") + P() + QLatin1String(probe.Table) + QStringLiteral("%TESTW%"));
        try {
            OpenSourceQuery();
        } catch (const std::exception& e) {
            // A failed probe is no error yet. The text is kept for the message at the end, which
            // is raised only when all three tables fail and then shows the last failure.
            lastError = QString::fromUtf8(e.what());
            continue;
        }
        SetXLATVersionType(probe.Type);
        LogInfo(QStringLiteral("language dependent text tables ") + P() + QLatin1String(probe.Table) +
                QStringLiteral(" found!"));
        return;
    }
    SchemabankError(ERPTypeAsDispStringLong(TERPType::ERPTypePSoft) +
                    QStringLiteral(" Repository does not contain any of the XLAT Tables "
                                   "(PSXLATITEMLANG,XLATTABLE,PSXLATITEM)!\r\n") +
                    lastError);
}

// ---- Domains and data elements ----------------------------------------------------------------------

const TEntityObjClassKW* TPSExtractorStep_Domain::RepoEntityObjClass() const
{
    return ClassOf<TDD_Domain>();
}

QStringList TPSExtractorStep_Domain::WrittenAttributes() const
{
    return {"DD_DOMAINNAME", "DD_DATATYPE", "DD_DATATYPE_ERP", "DD_ORIGIN", "DATA_LENGTH", "DATA_DECIMALS"};
}

void TPSExtractorStep_Domain::InitSourceSQL()
{
    // Many fields share one combination of type, length and decimals; DISTINCT brings each
    // combination once, as one domain.
    SetSourceSQL(QStringLiteral("SELECT DISTINCT FIELDTYPE, LENGTH, DECIMALPOS FROM ") + P() +
                 QStringLiteral("PSDBFIELD%TESTW%"));
}

void TPSExtractorStep_Domain::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    // The cast is unchecked and relies on RepoEntityObjClass naming the same class; change the two
    // together. The same holds for the other mapping methods.
    auto& dom = static_cast<TDD_Domain&>(*AEntObj);
    // Clears the object first, so that a value left from an earlier row cannot be written with
    // this one.
    dom.ClearAllAttrValues();
    const int type = ColumnInt("FIELDTYPE");
    const QString len = Column("LENGTH");
    const QString dec = Column("DECIMALPOS");
    dom.SetDD_DOMAINNAME(PSDomainName(type, len, dec));
    dom.SetDD_DATATYPE_ERP(PSFieldTypeName(type));
    dom.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    // Converted just as in PSDomainName, sign dropped and 0 for no number, so that the stored
    // length and decimals agree with those in the name.
    dom.SetDATA_LENGTH(qAbs(NumberValue(len)));
    dom.SetDATA_DECIMALS(qAbs(NumberValue(dec)));
    // Comes last, when the ERP type, length and decimals of this row are set.
    dom.EvalDD_DataType();
}

const TEntityObjClassKW* TPSExtractorStep_DataElement::RepoEntityObjClass() const
{
    return ClassOf<TDD_DataElement>();
}

QStringList TPSExtractorStep_DataElement::WrittenAttributes() const
{
    return {"DD_DATAELEMENTNAME", "DD_DOMAINNAME", "DD_ORIGIN"};
}

void TPSExtractorStep_DataElement::InitSourceSQL()
{
    SetSourceSQL(QStringLiteral("SELECT FIELDNAME, FIELDTYPE, LENGTH, DECIMALPOS, DESCRLONG FROM ") + P() +
                 QStringLiteral("PSDBFIELD%TESTW%"));
}

void TPSExtractorStep_DataElement::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& de = static_cast<TDD_DataElement&>(*AEntObj);
    de.ClearAllAttrValues();
    // Trimmed here and in both description steps, so that the names match as keys whatever blanks
    // the source column is padded with.
    de.SetDD_DATAELEMENTNAME(Column("FIELDNAME").trimmed());
    de.SetDD_DOMAINNAME(PSDomainName(ColumnInt("FIELDTYPE"), Column("LENGTH"), Column("DECIMALPOS")));
    de.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
}

const TEntityObjClassKW* TPSExtractorStep_DataElementDesc::RepoEntityObjClass() const
{
    return ClassOf<TDD_DataElement_Desc>();
}

QStringList TPSExtractorStep_DataElementDesc::WrittenAttributes() const
{
    return {"DD_DATAELEMENTNAME", "DD_LANGUAGE_ID", "SHORT_DESC", "LONG_DESC"};
}

void TPSExtractorStep_DataElementDesc::InitSourceSQL()
{
    // Both forms are the same outer join, in Oracle's (+) notation and in standard SQL. A label
    // without a PSDBFIELD row is kept and gets an empty long text. The column lists must stay
    // equal, as one MapSourceRow reads either result.
    if (SourceIsOracle())
        SetSourceSQL(QStringLiteral("SELECT A.FIELDNAME, A.LONGNAME, A.SHORTNAME, B.DESCRLONG  FROM ") + P() +
                     QStringLiteral("PSDBFLDLABL A, ") + P() +
                     QStringLiteral("PSDBFIELD B WHERE A.FIELDNAME = B.FIELDNAME(+) and A.DEFAULT_LABEL=1 AND "
                                    "A.FIELDNAME = A.LABEL_ID%TESTA%"));
    else
        SetSourceSQL(QStringLiteral("SELECT A.FIELDNAME, A.LONGNAME, A.SHORTNAME, B.DESCRLONG  FROM ") + P() +
                     QStringLiteral("PSDBFLDLABL A left join ") + P() +
                     QStringLiteral("PSDBFIELD B ON A.FIELDNAME = B.FIELDNAME WHERE A.DEFAULT_LABEL=1 AND "
                                    "A.FIELDNAME = A.LABEL_ID%TESTA%"));
}

void TPSExtractorStep_DataElementDesc::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& d = static_cast<TDD_DataElement_Desc&>(*AEntObj);
    d.ClearAllAttrValues();
    d.SetDD_DATAELEMENTNAME(Column("FIELDNAME").trimmed());
    d.SetDD_LANGUAGE_ID(DefaultRepoLanguageID());
    // The names shift by one level: the source's LONGNAME becomes the short description, and
    // DESCRLONG becomes the long one.
    SetLimited(d, "SHORT_DESC", Column("LONGNAME"));
    SetLimited(d, "LONG_DESC", S_TrimLineBreaks(Column("DESCRLONG")));
}

bool TPSExtractorStep_DataElementDescAddLang::SkipStep()
{
    // With one language there is nothing to add, and LanguageInClause(true) would find no language
    // and raise an error.
    if (ExtractLanguages().HasMoreThanOneSelectedLanguages())
        return false;
    LogInfo(QStringLiteral("only the default language found in the repository"));
    return true;
}

void TPSExtractorStep_DataElementDescAddLang::InitSourceSQL()
{
    // The default language is excluded because the preceding step has written its rows; with it,
    // the same element and language would come twice.
    SetSourceSQL(QStringLiteral("SELECT FIELDNAME,LANGUAGE_CD, LONGNAME FROM ") + P() +
                 QStringLiteral("PSDBFLDLABLLANG WHERE FIELDNAME = LABEL_ID AND ") + LanguageInClause(true) +
                 QStringLiteral("%TESTA%"));
}

void TPSExtractorStep_DataElementDescAddLang::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& d = static_cast<TDD_DataElement_Desc&>(*AEntObj);
    d.ClearAllAttrValues();
    d.SetDD_DATAELEMENTNAME(Column("FIELDNAME").trimmed());
    // The source code is trimmed before it is translated into the repository's language key, as a
    // padded code might not be found.
    d.SetDD_LANGUAGE_ID(ExtractLanguages().TransformSourceToRepoLanguageID(Column("LANGUAGE_CD").trimmed()));
    SetLimited(d, "SHORT_DESC", Column("LONGNAME"));
}

// ---- Tables -----------------------------------------------------------------------------------------

const TEntityObjClassKW* TPSExtractorStep_Table::RepoEntityObjClass() const
{
    return ClassOf<TDD_Table>();
}

QStringList TPSExtractorStep_Table::WrittenAttributes() const
{
    return {"DD_TABLENAME", "PHYSICAL_TABLENAME", "TEMP_EXTRACT_INFO1", "DD_TABLETYPE"};
}

void TPSExtractorStep_Table::InitSourceSQL()
{
    // The language query of TPSExtractorStep_TableDescAddLang repeats the RECTYPE filter, so that
    // only records taken here get descriptions. Change both together.
    SetSourceSQL(QStringLiteral("SELECT RECNAME, SQLTABLENAME, RELLANGRECNAME, RECDESCR, DESCRLONG FROM ") + P() +
                 QStringLiteral("PSRECDEFN WHERE RECTYPE = 0%TESTA%"));
}

void TPSExtractorStep_Table::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& t = static_cast<TDD_Table&>(*AEntObj);
    t.ClearAllAttrValues();
    const QString rec = Column("RECNAME").trimmed();
    t.SetDD_TABLENAME(rec);
    t.SetPHYSICAL_TABLENAME(PSPhysicalTableName(rec, Column("SQLTABLENAME")));
    // The related language record; older releases have no such column.
    if (HasColumn("RELLANGRECNAME")) {
        const QString lang = Column("RELLANGRECNAME").trimmed();
        // An empty name is not stored, so the attribute stays without a value.
        if (!lang.isEmpty())
            t.SetTEMP_EXTRACT_INFO1(lang);
    }
    t.SetDD_TABLETYPE(TDD_TableType::dd_tabletype_Transp);
}

// Has to wait until all rows are written, since a record may name a language record that the
// source delivers later. A record that names itself is cleared as well.
void TPSExtractorStep_Table::AfterMoveLoop(TEntityObjKW*)
{
    // Only language records that are tables of their own stay.
    ExecRepoSQL(QStringLiteral("UPDATE DD_TABLE SET TEMP_EXTRACT_INFO1=NULL WHERE TEMP_EXTRACT_INFO1 NOT IN (SELECT "
                               "DD_TABLENAME from DD_TABLE) OR TEMP_EXTRACT_INFO1=DD_TABLENAME"));
}

const TEntityObjClassKW* TPSExtractorStep_TableDesc::RepoEntityObjClass() const
{
    return ClassOf<TDD_Table_Desc>();
}

QStringList TPSExtractorStep_TableDesc::WrittenAttributes() const
{
    return {"DD_TABLENAME", "DD_LANGUAGE_ID", "SHORT_DESC", "LONG_DESC"};
}

void TPSExtractorStep_TableDesc::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& d = static_cast<TDD_Table_Desc&>(*AEntObj);
    d.ClearAllAttrValues();
    d.SetDD_TABLENAME(Column("RECNAME").trimmed());
    d.SetDD_LANGUAGE_ID(DefaultRepoLanguageID());
    SetLimited(d, "SHORT_DESC", Column("RECDESCR"));
    SetLimited(d, "LONG_DESC", S_TrimLineBreaks(Column("DESCRLONG")));
}

const TEntityObjClassKW* TPSExtractorStep_TableDescAddLang::RepoEntityObjClass() const
{
    return ClassOf<TDD_Table_Desc>();
}

QStringList TPSExtractorStep_TableDescAddLang::WrittenAttributes() const
{
    return {"DD_TABLENAME", "DD_LANGUAGE_ID", "SHORT_DESC", "LONG_DESC"};
}

bool TPSExtractorStep_TableDescAddLang::SkipStep()
{
    if (ExtractLanguages().HasMoreThanOneSelectedLanguages())
        return false;
    LogInfo(QStringLiteral("only the default language found in the repository"));
    return true;
}

void TPSExtractorStep_TableDescAddLang::InitSourceSQL()
{
    // The language table supplies the translated RECDESCR, while DESCRLONG comes from the base
    // record B. The long text is thus the same in each additional language. Joining B also gives
    // access to RECTYPE.
    SetSourceSQL(QStringLiteral("SELECT A.RECNAME, A.LANGUAGE_CD, A.RECDESCR, B.DESCRLONG FROM ") + P() +
                 QStringLiteral("PSRECDEFNLANG A, ") + P() +
                 QStringLiteral("PSRECDEFN B WHERE A.RECNAME = B.RECNAME AND B.RECTYPE = 0 AND ") +
                 LanguageInClause(true) + QStringLiteral("%TESTA%"));
}

void TPSExtractorStep_TableDescAddLang::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& d = static_cast<TDD_Table_Desc&>(*AEntObj);
    d.ClearAllAttrValues();
    d.SetDD_TABLENAME(Column("RECNAME").trimmed());
    // Must give the repository's key, as DefaultRepoLanguageID does for the default language, so
    // that all descriptions of a table use one set of language keys.
    d.SetDD_LANGUAGE_ID(ExtractLanguages().TransformSourceToRepoLanguageID(Column("LANGUAGE_CD").trimmed()));
    SetLimited(d, "SHORT_DESC", Column("RECDESCR"));
    SetLimited(d, "LONG_DESC", S_TrimLineBreaks(Column("DESCRLONG")));
}
