// The SAP R/3 extractor, the shared FROM clauses and the dictionary steps.
#include "ExtractSAP.h"

#include "ExtractBaseGenericSteps.h"
#include "ExtractStepRegistry.h"
#include "relations/ExtractGenRelats.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

using TEnt = TEntityObjSQLHelperKW;
using A = TExtractorDDArea;

namespace {

// Callers dereference the result straight away, so AName has to be an attribute of AObj's entity
// class.
TAttributeLinkObjKW* Attr(TEntityObjKW& AObj, const char* AName)
{
    return AObj.GetAttributeLinkObjByAttrLinkName(QLatin1String(AName));
}

// A null attribute comes back as an empty string, so callers cannot tell null from empty here.
// Code that has to know the difference asks the attribute itself, as the DD07L step does for its
// key.
QString AttrText(TEntityObjKW& AObj, const char* AName)
{
    TAttributeLinkObjKW* a = Attr(AObj, AName);
    return a->IsNull() ? QString() : a->AsString();
}

void Activate(TEntityObjKW& AObj, const char* AName)
{
    Attr(AObj, AName)->SetActive(true);
}

// Source columns can arrive filled with blanks, so text made up of spaces counts as no value.
bool Blank(const QString& AText)
{
    return AText.trimmed().isEmpty();
}

// A zero-padded numeric-character value as a number (0 when blank or not a number).
int NumcValue(const QString& AText)
{
    return AText.trimmed().toInt();
}

// Strips the zero padding by going through the number: "000010" becomes "10", and a blank value
// becomes "0". The packed type information built below therefore holds plain numbers.
QString NumcText(const QString& AText)
{
    return QString::number(NumcValue(AText));
}

template <class T> const TEntityObjClassKW* ClassOf()
{
    return EntityObjClassOf<T>();
}

} // namespace

// ---- Registration -----------------------------------------------------------------------------------

void RegisterExtractSAPClasses()
{
    // The string is the key under which the factory is registered, so code that looks the
    // extractor up by name has to use exactly this spelling.
    RegisterExtractorClass(QStringLiteral("TExtractorSAP"), [] { return std::make_unique<TExtractorSAP>(); });
}

// The step can be built and listed like other steps. It raises when it is executed, and names the
// class that was not found.
void TExtractorStep_NotRegistered::DoExtract()
{
    SchemabankError(QStringLiteral("Extractor Step Class not registered: ") + FClassName);
}

// ---- TExtractorSAP ----------------------------------------------------------------------------------

void TExtractorSAP::BuildExtractorSteps()
{
    // The order of the steps matters. Domains come before data elements, then tables, then fields,
    // then indexes and views, so that a row finds its parent in the repository. Within each pair
    // the object step comes before its text step.
    AddExtractorStep<TExtractorStep_LogSourceDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_ClearAffectedRepoDDTables>(true);
    AddExtractorStep<TExtractorStep_LogRepoDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_PrepareRepoEnvironment>(true);
    AddExtractorStep<TExtractorStep_DD_Languages>(true);
    AddExtractorStep<TExtractorStep_RepoLanguages_InitFromDB_DD_Languages>(true);
    AddExtractorStep<TExtractorStepSAP_DD01L>(true);
    AddExtractorStep<TExtractorStepSAP_DD01T>(true);
    AddExtractorStep<TExtractorStepSAP_DD07L>(true);
    AddExtractorStep<TExtractorStepSAP_DD07T>(true);
    AddExtractorStep<TExtractorStepSAP_DD04L>(true);
    AddExtractorStep<TExtractorStepSAP_DD04T>(true);
    AddExtractorStep<TExtractorStepSAP_DD02L>(true);
    AddExtractorStep<TExtractorStepSAP_DD02T>(true);
    // Placed after DD02L because the lookup names of the domains refer to tables, which are not in
    // the repository before that step.
    AddExtractorStep<TExtractorStep_Check_DD_Domain_DD_Lookup_EntityName>(true);
    AddExtractorStep<TExtractorStepSAP_DD03L>(true);
    AddExtractorStep<TExtractorStepSAP_DD03T>(true);
    // Needs both the data element texts and the fields, so it cannot move ahead of DD04T, DD03L or
    // DD03T.
    AddExtractorStep<TExtractorStep_Copy_DD_DataElementDescs_To_DD_Fields>(true);
    AddExtractorStep<TExtractorStepSAP_DD12L>(true);
    AddExtractorStep<TExtractorStepSAP_DD17S>(true);
    AddExtractorStep<TExtractorStepSAP_DD08L>(true);
    AddExtractorStep<TExtractorStepSAP_DD05S>(true);
    AddExtractorStep<TExtractorStepSAP_DD25L>(true);
    AddExtractorStep<TExtractorStepSAP_DD25T>(true);
    // Has to follow DD03L: view fields mapped with "*" are looked up in DD_FIELD while the rows
    // are read.
    AddExtractorStep<TExtractorStepSAP_DD27S>(true);
    AddExtractorStep<TExtractorStepSAP_DF14L>(true);
    AddExtractorStep<TExtractorStepSAP_DF14T>(true);
    AddExtractorStep<TExtractorStepSAP_TDEVC>(true);
    AddExtractorStep<TExtractorStepSAP_TDEVT>(true);
    AddExtractorStep<TExtractorStepSAP_DEVTB>(true);
    AddExtractorStep<TExtractorStepSAP_DEVVW>(true);
    AddExtractorStep<TExtractorStepSAP_Tree2_DF14L>(true);
    AddExtractorStep<TExtractorStepSAP_Tree2_DF14T>(true);
    AddExtractorStep<TExtractorStepSAP_Tree2_TDEVC>(true);
    AddExtractorStep<TExtractorStepSAP_Tree2_TDEVT>(true);
    AddExtractorStep<TExtractorStepSAP_Tree2_PROG>(true);
    AddExtractorStep<TExtractorStepSAP_Tree2_PROGT>(true);
    AddExtractorStep<TExtractorStepSAP_Tree2_FUGR>(true);
    AddExtractorStep<TExtractorStepSAP_Tree2_FUGRT>(true);
    AddExtractorStep<TExtractorStepSAP_Tree2_TRAN>(true);
    AddExtractorStep<TExtractorStepSAP_Tree2_TRANT>(true);
    AddExtractorStep<TExtractorStepSAP_Tree2_D010TAB>(true);
    // DOKTL raises an error for a source that is not read through RFC, so the step is added for
    // RFC alone. It updates description rows that DD04T has written and therefore stands far
    // behind it.
    if (TExtractorStepSAPBase::SourceSAPViaRFC())
        AddExtractorStep<TExtractorStepSAP_DOKTL>(true);
    AddExtractorStep<TExtractorStep_ReorgAfterExtract>(true);
    AddExtractorStep<TExtractorStep_GenerateRelatsExtended>(false);
}

std::unique_ptr<QStringList> TExtractorSAP::SourceGrantTableNameList() const
{
    // DOKTL is absent from this list because its step refuses to read from a database connection;
    // it works from RFC extract files.
    return std::make_unique<QStringList>(
        QStringList{"DD01L", "DD01T",  "DD02L", "DD02T",  "DD03L", "DD03T", "DD04L", "DD04T",  "DD05S", "DD07L",
                    "DD07T", "DD08L",  "DD12L", "DD17S",  "DD25L", "DD25T", "DD26S", "DD27S",  "DF14L", "DF14T",
                    "TDEVC", "TDEVCT", "TADIR", "TRDIRT", "TLIBT", "TSTC",  "TSTCT", "D010TAB"});
}

// ---- TExtractorStepSAP ------------------------------------------------------------------------------

QString TExtractorStepSAP::TableClassSQLCondition(const QString& AAlias) const
{
    // Restricts DD02L to classes that hold data, which leaves out structures. AAlias is for
    // statements that join several tables; the clauses in this group pass an empty one.
    return AliasPrefix(AAlias) + QStringLiteral("TABCLASS IN (") + QStringLiteral("'TRANSP','POOL','CLUSTER'") + u')';
}

QString TExtractorStepSAP::ActiveDomainsFromClause() const
{
    // AS4LOCAL = 'A' picks the active version of a dictionary object. Without it an object with a
    // pending change could appear more than once.
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD01L WHERE AS4LOCAL = 'A'");
}

QString TExtractorStepSAP::ActiveTablesFromClause() const
{
    // The text ends with the %TESTA% marker, and other clauses embed it as a subquery and then
    // append a marker of their own. One statement can thus carry the marker several times, and
    // each occurrence has to be replaced before the SQL runs.
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD02L WHERE ") + TableClassSQLCondition({}) +
           QStringLiteral(" AND AS4LOCAL = 'A'%TESTA%");
}

QString TExtractorStepSAP::ActiveFieldsFromClause() const
{
    return FieldsOfActiveTablesFromClause(false);
}

QString TExtractorStepSAP::FieldsOfActiveTablesFromClause(bool AActiveInMemory) const
{
    // Field names starting with a dot are include and append entries such as ".INCLUDE", not
    // columns, so they are filtered out. The condition on TABNAME comes from ActiveTableCondition,
    // which AActiveInMemory steers.
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD03L WHERE ") +
           ActiveTableCondition(QStringLiteral("TABNAME"), AActiveInMemory) +
           QStringLiteral("%TESTA%AND AS4LOCAL = 'A' AND FIELDNAME NOT LIKE '.%'");
}

QString TExtractorStepSAP::ActiveViewsFromClause() const
{
    // A view counts when its root table is one of the active tables and its aggregate type is 'V'.
    // The steps for views, view texts and view fields all use this clause, so they work on the
    // same set of views.
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD25L WHERE ROOTTAB IN (SELECT DISTINCT TABNAME ") +
           ActiveTablesFromClause() + QStringLiteral(") AND AGGTYPE='V' AND AS4LOCAL = 'A'");
}

QString TExtractorStepSAP::DevClassesWithTablesOrViewsFromClause() const
{
    // Development classes are found through the object directory TADIR: one is kept if at least
    // one table or view is assigned to it. The two conditions on DEVCLASS keep directory entries
    // without a real class name out of the list.
    return QStringLiteral("FROM ") + Owner() +
           QStringLiteral("TDEVC WHERE DEVCLASS IN (SELECT DISTINCT DEVCLASS FROM ") + Owner() +
           QStringLiteral("TADIR WHERE OBJECT IN ('TABL','VIEW') AND DEVCLASS <> ' ' AND NOT DEVCLASS LIKE '  %' )");
}

QString TExtractorStepSAP::ProgramsAndFunctionGroupsFromClause() const
{
    // Programs and function groups share this clause. The three FUG* object types must stay the
    // same as in FunctionGroupsFromClause, or the development classes chosen here would no longer
    // fit the function groups listed there.
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("TADIR WHERE OBJECT IN ('PROG','FUGR','FUGS','FUGX')");
}

QString TExtractorStepSAP::DevClassesWithProgramsFromClause() const
{
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("TDEVC WHERE DEVCLASS IN (SELECT DISTINCT DEVCLASS ") +
           ProgramsAndFunctionGroupsFromClause() + u')';
}

// D010TAB records which program uses which table, with the program in MASTER. Matching it with
// OBJ_NAME leaves the programs that use at least one table.
QString TExtractorStepSAP::ProgramsUsingTablesFromClause() const
{
    return QStringLiteral("FROM ") + Owner() +
           QStringLiteral("TADIR WHERE OBJECT = 'PROG' AND OBJ_NAME IN (SELECT DISTINCT MASTER FROM ") + Owner() +
           QStringLiteral("D010TAB)");
}

QString TExtractorStepSAP::FunctionGroupsFromClause() const
{
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("TADIR WHERE OBJECT IN ('FUGR','FUGS','FUGX')");
}

QString TExtractorStepSAP::TransactionsFromClause() const
{
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("TSTC");
}

TDD_TableType TExtractorStepSAP::TableClassToTableType(const QString& ATableClass)
{
    // Two classes have a type of their own; everything else, 'TRANSP' and an empty value included,
    // ends as a transparent table. The DD02L query lets in just the three classes, so the fallback
    // normally means 'TRANSP'.
    if (ATableClass == QLatin1String("POOL"))
        return TDD_TableType::dd_tabletype_SAPPool;
    if (ATableClass == QLatin1String("CLUSTER"))
        return TDD_TableType::dd_tabletype_SAPCluster;
    return TDD_TableType::dd_tabletype_Transp;
}

// ---- Domains ----------------------------------------------------------------------------------------

const TEntityObjClassKW* TExtractorStepSAP_DD01L::RepoEntityObjClass() const
{
    return ClassOf<TDD_Domain>();
}

void TExtractorStepSAP_DD01L::DoExtract()
{
    // In a mapping entry the repository attribute stands left of "=" and the source column with
    // its text width stands right of it. A "?" on the left, used by later steps, requests a source
    // column that fills no attribute by itself.
    FMapping = QStringList{"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_DATATYPE_ERP=DATATYPE;TEXT Width 4",
                           "DATA_LENGTH=LENG;TEXT Width 6", "DATA_DECIMALS=DECIMALS;TEXT Width 6",
                           "DD_LOOKUP_ENTITYNAME=ENTITYTAB;TEXT Width 30"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                 QStringLiteral("DD01L WHERE AS4LOCAL = 'A'%TESTA%ORDER BY DOMNAME"));
}

void TExtractorStepSAP_DD01L::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& dom = static_cast<TDD_Domain&>(*AEntObj);
    // DD_DATATYPE and DD_ORIGIN are not in the mapping, so they have to be switched on here. The
    // active state of DD_ORIGIN also serves as the mark that this has been done, which limits the
    // work to the first row.
    if (!Attr(dom, "DD_ORIGIN")->Active()) {
        Activate(dom, "DD_DATATYPE");
        Activate(dom, "DD_ORIGIN");
    }
    // A blank value table is no value table.
    if (Blank(AttrText(dom, "DD_LOOKUP_ENTITYNAME")))
        Attr(dom, "DD_LOOKUP_ENTITYNAME")->Clear();
    // The mapping has already put ERP type, length and decimals into the row when this call is
    // made. The generic domains created for data elements follow the same order: set the three
    // values, then evaluate.
    dom.EvalDD_DataType();
    dom.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
}

const TEntityObjClassKW* TExtractorStepSAP_DD01T::RepoEntityObjClass() const
{
    return ClassOf<TDD_Domain_Desc>();
}

void TExtractorStepSAP_DD01T::DoExtract()
{
    FMapping = QStringList{"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_LANGUAGE_ID=DDLANGUAGE;TEXT Width 1",
                           "SHORT_DESC=DDTEXT;TEXT Width 60"};
    // The subquery admits texts of active domains alone, so a text does not arrive without its
    // domain. The language list limits the rows to the languages chosen for the extract.
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                 QStringLiteral("DD01T WHERE DOMNAME IN (SELECT DISTINCT DOMNAME FROM ") + Owner() +
                 QStringLiteral("DD01L WHERE AS4LOCAL = 'A') AND DDLANGUAGE IN (") + SourceLanguageIds() +
                 QStringLiteral(") AND AS4LOCAL = 'A' %TESTA%ORDER BY DOMNAME,DDLANGUAGE"));
}

void TExtractorStepSAP_DD01T::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    ApplyLanguageRule(*AEntObj);
}

// ---- Fixed values -----------------------------------------------------------------------------------

const TEntityObjClassKW* TExtractorStepSAP_DD07L::RepoEntityObjClass() const
{
    return ClassOf<TDD_DomainValue>();
}

void TExtractorStepSAP_DD07L::DoExtract()
{
    // DOMVALUE_H, the upper bound of a value range, has no target attribute. A range is stored
    // under its lower bound.
    FMapping = QStringList{"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_DOMAINVALUE_KEY=DOMVALUE_L;TEXT Width 10",
                           "?=DOMVALUE_H;TEXT Width 10", "POSIT=VALPOS;TEXT Width 4"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                 QStringLiteral("DD07L WHERE DOMNAME IN (SELECT DISTINCT DOMNAME FROM ") + Owner() +
                 QStringLiteral("DD01L WHERE AS4LOCAL = 'A')  AND AS4LOCAL = 'A'%TESTA%ORDER BY DOMNAME"));
}

void TExtractorStepSAP_DD07L::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    TAttributeLinkObjKW* key = Attr(*AEntObj, "DD_DOMAINVALUE_KEY");
    if (key->IsNull())
        key->SetAsString(QStringLiteral("<null>"));
}

void TExtractorStepSAP_DD07L::RepairParamArrayRow(TEntityObjKW& AEntObj, const QString&, int, TADErrorAction& AAction,
                                                  bool&)
{
    TAttributeLinkObjKW* key = Attr(AEntObj, "DD_DOMAINVALUE_KEY");
    const QString k = key->IsNull() ? QString() : key->AsString();
    // A rejected key gets one more chance in angle brackets: "A" is retried as "<A>", an empty key
    // as "<>". The leading "<" then shows that the key has been changed already, so a second
    // rejection ends in a skip instead of an endless retry. The same test skips "<null>" at once,
    // and keys of 10 or more characters are skipped as well.
    if (!k.startsWith(u'<') && k.size() < 10) {
        key->SetAsString(u'<' + k + u'>');
        AAction = TADErrorAction::eaRetry;
    } else
        AAction = TADErrorAction::eaSkip;
}

const TEntityObjClassKW* TExtractorStepSAP_DD07T::RepoEntityObjClass() const
{
    return ClassOf<TDD_DomainValue_Desc>();
}

void TExtractorStepSAP_DD07T::DoExtract()
{
    // VALPOS is requested but has no target attribute; the position is taken from DD07L into POSIT
    // of the value itself.
    FMapping = QStringList{"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_LANGUAGE_ID=DDLANGUAGE;TEXT Width 1",
                           "DD_DOMAINVALUE_KEY=DOMVALUE_L;TEXT Width 10", "SHORT_DESC=DDTEXT;TEXT Width 60",
                           "?=VALPOS;TEXT Width 4"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                 QStringLiteral("DD07T WHERE DOMNAME IN (SELECT DISTINCT DOMNAME FROM ") + Owner() +
                 QStringLiteral("DD01L WHERE AS4LOCAL = 'A') AND DDLANGUAGE IN (") + SourceLanguageIds() +
                 QStringLiteral(") AND AS4LOCAL = 'A'%TESTA%ORDER BY DOMNAME,DDLANGUAGE"));
}

void TExtractorStepSAP_DD07T::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    // The null key has to be replaced exactly as in the value step, otherwise the text would not
    // find its value. The language rule follows on the finished key.
    TExtractorStepSAP_DD07L::MapSourceRow(AEntObj, ASkip, AArrayStmts);
    ApplyLanguageRule(*AEntObj);
}

// ---- Data elements ----------------------------------------------------------------------------------

const TEntityObjClassKW* TExtractorStepSAP_DD04L::RepoEntityObjClass() const
{
    return ClassOf<TDD_DataElement>();
}

void TExtractorStepSAP_DD04L::DoExtract()
{
    // Type, length and decimals have no attribute of their own in the data element. MapSourceRow
    // reads them to build a domain where none is named, and keeps them packed for the repair.
    FMapping = QStringList{"DD_DATAELEMENTNAME=ROLLNAME;TEXT Width 30", "DD_DOMAINNAME=DOMNAME;TEXT Width 30",
                           "?=DATATYPE;TEXT Width 4", "?=LENG;TEXT Width 6", "?=DECIMALS;TEXT Width 6"};
    DoSAPExtract(FromWhere() + QStringLiteral("ORDER BY ROLLNAME"), [this] { return SetBasedLoad(); });
}

// With an empty AUsedDataElements the elements are those used by fields of active tables, found by
// a subquery. Otherwise the caller's text goes between the parentheses of IN unchanged, so it has
// to be a complete subquery or value list.
QString TExtractorStepSAP_DD04L::FromWhere(const QString& AUsedDataElements) const
{
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD04L WHERE ROLLNAME IN (") +
           (AUsedDataElements.isEmpty() ? QStringLiteral("SELECT DISTINCT ROLLNAME ") + ActiveFieldsFromClause()
                                        : AUsedDataElements) +
           QStringLiteral(") AND AS4LOCAL = 'A'%TESTA%");
}

void TExtractorStepSAP_DD04L::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& de = static_cast<TDD_DataElement&>(*AEntObj);
    // A negative column index means that no row of this run has been mapped yet. The test has to
    // stand before the first SourceText call, which works with that same index.
    if (FSourceFldPtrDataType < 0) {
        Activate(de, "DD_ORIGIN");
        Activate(de, "TEMP_EXTRACT_INFO1");
    }
    const QString type = SourceText(FSourceFldPtrDataType, QStringLiteral("DATATYPE")).trimmed();
    const QString leng = SourceText(FSourceFldPtrLeng, QStringLiteral("LENG"));
    const QString decs = SourceText(FSourceFldPtrDecimals, QStringLiteral("DECIMALS"));
    de.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    // Keeps type, length and decimals in the row itself, because RepairParamArrayRow receives the
    // entity and not the source row. A CHAR element with length "000010" and decimals "000000" is
    // packed from "CHAR", "10" and "0".
    de.SetTEMP_EXTRACT_INFO1(PackTypeLenDec(type, NumcText(leng), NumcText(decs)));
    // A data element may be typed directly without a domain, but the repository row refers to one.
    // A generic domain is built from the three values and its name is read back only after the
    // create call, since no name was set before it.
    if (Blank(AttrText(de, "DD_DOMAINNAME"))) {
        TDD_Domain dom;
        dom.SetDD_DATATYPE_ERP(type);
        dom.SetDATA_LENGTH(NumcValue(leng));
        dom.SetDATA_DECIMALS(NumcValue(decs));
        dom.EvalDD_DataType();
        dom.DBCreateGenericDomainIfNotExist(CurrentLogTreeMessage());
        de.SetDD_DOMAINNAME(dom.DD_DOMAINNAME());
    }
}

void TExtractorStepSAP_DD04L::RepairParamArrayRow(TEntityObjKW& AEntObj, const QString&, int ARetryLevel,
                                                  TADErrorAction& AAction, bool&)
{
    // The repair gets one attempt per row. If the row fails again after it, the cause is something
    // other than the missing domain, and the row is skipped.
    if (ARetryLevel >= 1) {
        AAction = TADErrorAction::eaSkip;
        return;
    }
    auto& de = static_cast<TDD_DataElement&>(AEntObj);
    // A missing parent domain is the one cause this repair can remove. Unlike in MapSourceRow, the
    // domain gets the name the data element already carries, so the reference can be satisfied by
    // the retry. The values come from TEMP_EXTRACT_INFO1, with length 10 and decimals 0 as
    // starting values.
    if (!de.DBExist_Domain()) {
        QString type;
        int len = 10, dec = 0;
        UnpackTypeLenDec(AttrText(de, "TEMP_EXTRACT_INFO1"), type, len, dec);
        TDD_Domain dom;
        dom.SetDD_DOMAINNAME(de.DD_DOMAINNAME());
        dom.SetDD_DATATYPE_ERP(type);
        dom.SetDATA_LENGTH(len);
        dom.SetDATA_DECIMALS(dec);
        dom.EvalDD_DataType();
        dom.DBCreateGenericDomainIfNotExist(CurrentLogTreeMessage());
        de.SetDD_DOMAINNAME(dom.DD_DOMAINNAME());
    }
    // The retry is also requested when the domain existed all along; such a row is simply sent
    // once more and is skipped if it fails again.
    AAction = TADErrorAction::eaRetry;
}

const TEntityObjClassKW* TExtractorStepSAP_DD04T::RepoEntityObjClass() const
{
    return ClassOf<TDD_DataElement_Desc>();
}

void TExtractorStepSAP_DD04T::DoExtract()
{
    // The four text columns have no direct target, because SHORT_DESC and LONG_DESC are composed
    // from them in BuildTexts.
    FMapping = QStringList{"DD_DATAELEMENTNAME=ROLLNAME;TEXT Width 30",
                           "DD_LANGUAGE_ID=DDLANGUAGE;TEXT Width 1",
                           "?=DDTEXT;TEXT Width 60",
                           "?=SCRTEXT_S;TEXT Width 10",
                           "?=SCRTEXT_M;TEXT Width 20",
                           "?=SCRTEXT_L;TEXT Width 40"};
    DoSAPExtract(FromWhere() + QStringLiteral("ORDER BY ROLLNAME,DDLANGUAGE"), [this] { return SetBasedLoad(); });
}

// AJoin is placed between the table name and WHERE, so a text that is not empty has to end with a
// blank. The conditions name ROLLNAME, DDLANGUAGE and AS4LOCAL without an alias, so a joined
// source must not make these names ambiguous.
QString TExtractorStepSAP_DD04T::FromWhere(const QString& AUsedDataElements, const QString& AJoin) const
{
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD04T ") + AJoin + QStringLiteral("WHERE ROLLNAME IN (") +
           (AUsedDataElements.isEmpty() ? QStringLiteral("SELECT DISTINCT ROLLNAME ") + ActiveFieldsFromClause()
                                        : AUsedDataElements) +
           QStringLiteral(") AND DDLANGUAGE IN (") + SourceLanguageIds() + QStringLiteral(") AND AS4LOCAL = 'A'%TESTA%");
}

void TExtractorStepSAP_DD04T::BuildTexts(const QString& ADataElement, QString ADDText, QString AScrS, QString AScrM,
                                         QString AScrL, QString& AShortDesc, QString& ALongDesc)
{
    // The texts are passed by value, so they can be trimmed in place without touching the caller's
    // strings. Trimming comes first because the choice below depends on emptiness and length.
    ADDText = ADDText.trimmed();
    AScrS = AScrS.trimmed();
    AScrM = AScrM.trimmed();
    AScrL = AScrL.trimmed();
    // The long screen text is preferred while it has at most 20 characters; after it come the
    // medium text, the short text, the dictionary text and finally the element name. With
    // "Customer" as medium text, "Customer number" (15 characters) wins as long text, while
    // "Number of the customer account" (30) gives way to "Customer".
    if (!AScrL.isEmpty() && AScrL.size() <= 20)
        AShortDesc = AScrL;
    else if (!AScrM.isEmpty())
        AShortDesc = AScrM;
    else if (!AScrS.isEmpty())
        AShortDesc = AScrS;
    else if (!ADDText.isEmpty())
        AShortDesc = ADDText;
    else
        AShortDesc = ADataElement;
    // The long description collects all texts, whichever one became the short description.
    // "Cust.", "Customer" and "Customer number" give "Screen-Texts: Cust. | Customer | Customer
    // number", followed by the dictionary text on a second line. An empty short or medium text is
    // left out together with its separator.
    ALongDesc = QStringLiteral("Screen-Texts: ");
    if (!AScrS.isEmpty())
        ALongDesc += AScrS + QStringLiteral(" | ");
    if (!AScrM.isEmpty())
        ALongDesc += AScrM + QStringLiteral(" | ");
    ALongDesc += AScrL + QStringLiteral("\r\nDD Text: ") + ADDText;
}

void TExtractorStepSAP_DD04T::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    // SHORT_DESC and LONG_DESC are missing from the mapping, so they are switched on before the
    // first row fills them.
    if (FSourceFldPtrDDText < 0) {
        Activate(*AEntObj, "SHORT_DESC");
        Activate(*AEntObj, "LONG_DESC");
    }
    QString shortDesc, longDesc;
    BuildTexts(AttrText(*AEntObj, "DD_DATAELEMENTNAME"), SourceText(FSourceFldPtrDDText, QStringLiteral("DDTEXT")),
               SourceText(FSourceFldPtrSCRTEXT_S, QStringLiteral("SCRTEXT_S")),
               SourceText(FSourceFldPtrSCRTEXT_M, QStringLiteral("SCRTEXT_M")),
               SourceText(FSourceFldPtrSCRTEXT_L, QStringLiteral("SCRTEXT_L")), shortDesc, longDesc);
    Attr(*AEntObj, "SHORT_DESC")->SetAsStringLimitedToDomLenProp(shortDesc);
    // The composed text is longer than any single source column: with the widths in the mapping it
    // can reach 161 characters, labels and separators included. That is why it goes through the
    // length-limited setter.
    Attr(*AEntObj, "LONG_DESC")->SetAsStringLimitedToDomLenProp(longDesc);
    ApplyLanguageRule(*AEntObj);
}

// ---- Tables -----------------------------------------------------------------------------------------

const TEntityObjClassKW* TExtractorStepSAP_DD02L::RepoEntityObjClass() const
{
    return ClassOf<TDD_Table>();
}

void TExtractorStepSAP_DD02L::DoExtract()
{
    FMapping = QStringList{"DD_TABLENAME=TABNAME;TEXT Width 30", "PHYSICAL_TABLENAME=SQLTAB;TEXT Width 30",
                           "?=TABCLASS;TEXT Width 8"};
    // The condition on TABCLASS and AS4LOCAL repeats the one in ActiveTablesFromClause. Both have
    // to change together, because the steps for texts, fields and indexes choose their rows
    // through that clause and rely on the tables loaded here.
    DoSAPExtract(
        QStringLiteral("FROM ") + Owner() +
        QStringLiteral("DD02L WHERE TABCLASS IN ('TRANSP','POOL','CLUSTER') AND AS4LOCAL = 'A'%TESTA% ORDER BY "
                       "TABNAME"));
}

void TExtractorStepSAP_DD02L::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    if (FSourceFldPtrTblClass < 0)
        Activate(*AEntObj, "DD_TABLETYPE");
    // The source column TABCLASS is not stored; only the table type derived from it goes into the
    // row.
    static_cast<TDD_Table&>(*AEntObj).SetDD_TABLETYPE(
        TableClassToTableType(SourceText(FSourceFldPtrTblClass, QStringLiteral("TABCLASS"))));
}

const TEntityObjClassKW* TExtractorStepSAP_DD02T::RepoEntityObjClass() const
{
    return ClassOf<TDD_Table_Desc>();
}

void TExtractorStepSAP_DD02T::DoExtract()
{
    FMapping = QStringList{"DD_TABLENAME=TABNAME;TEXT Width 30", "DD_LANGUAGE_ID=DDLANGUAGE;TEXT Width 1",
                           "SHORT_DESC=DDTEXT;TEXT Width 60"};
    DoSAPExtract(FromWhere() + QStringLiteral("ORDER BY TABNAME,DDLANGUAGE"), [this] { return SetBasedLoad(); });
}

QString TExtractorStepSAP_DD02T::FromWhere(const QString& AJoin) const
{
    // AJoin follows the same rules as in the DD04T step: it stands directly before WHERE and
    // brings its own trailing blank.
    return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD02T ") + AJoin +
           QStringLiteral("WHERE TABNAME IN (SELECT DISTINCT TABNAME ") + ActiveTablesFromClause() +
           QStringLiteral(") AND DDLANGUAGE IN (") + SourceLanguageIds() + QStringLiteral(") AND AS4LOCAL = 'A'%TESTA%");
}

void TExtractorStepSAP_DD02T::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    ApplyLanguageRule(*AEntObj);
}

// ---- Fields -----------------------------------------------------------------------------------------

const TEntityObjClassKW* TExtractorStepSAP_DD03L::RepoEntityObjClass() const
{
    return ClassOf<TDD_Field>();
}

void TExtractorStepSAP_DD03L::DoExtract()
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
    DoSAPExtract(ActiveFieldsFromClause() + QStringLiteral("%TESTA%ORDER BY TABNAME,POSITION"),
                 [this] { return SetBasedLoad(); });
    // Runs after the extract has returned, because it compares the tables and fields as they now
    // stand in the repository.
    CheckTablesHaveFields();
}

void TExtractorStepSAP_DD03L::CheckTablesHaveFields()
{
    // A test or export run does not leave a complete load behind, and a cancelled run stops in the
    // middle. Counting tables without fields would then report gaps that mean nothing.
    if (IsTestOrExportSourceFileRun() || IsTerminated())
        return;
    QStringList named;
    qint64 without = 0;
    ReadRepoRows(QStringLiteral("SELECT T.DD_TABLENAME FROM DD_TABLE T WHERE NOT EXISTS (SELECT 1 FROM DD_FIELD F "
                                "WHERE F.DD_TABLENAME = T.DD_TABLENAME) ORDER BY T.DD_TABLENAME"),
                 [&](const std::function<QString(int)>& AColumn) {
                     // The counter runs over all tables found, while the list of names stops at
                     // MaxMalformedLinesNamed. This keeps the message short and its number exact.
                     if (++without <= MaxMalformedLinesNamed)
                         named << TalvexQuoted(AColumn(0));
                 });
    if (without == 0)
        return;
    // The total is read only when something is missing. It decides below between an error and a
    // warning.
    qint64 tables = 0;
    ReadRepoRows(QStringLiteral("SELECT COUNT(*) FROM DD_TABLE"),
                 [&](const std::function<QString(int)>& AColumn) { tables = AColumn(0).toLongLong(); });
    // Through RFC the file the fields came from, as the user knows it.
    QString from;
    if (SourceSAPViaRFC())
        from = QStringLiteral(" from '%1'")
                   .arg(TalvexRepoSetting->SourceSAPRFCExtractSubMode ==
                                TSAPRFCExtract_SubMode::SAPRFCExtract_SubMode_LoadFromFiles
                            ? RFCDataFileName()
                            : RFCExtractFileName());
    // If no table at all has a field, the field source was empty or unusable and the step fails.
    // If 3 of 120 tables lack fields, the load is still useful and ends with a warning. An empty
    // DD_TABLE does not get here, since nothing is counted as missing then.
    if (without == tables)
        SchemabankError(QStringLiteral("None of the %1 tables has a field: no field was read%2").arg(tables).arg(from));
    // The names listed may be fewer than the tables counted; the trailing ", ..." tells the reader
    // that the list was cut.
    LogWarning(QStringLiteral("%1 of %2 tables without fields").arg(without).arg(tables),
               QStringLiteral("No field was read%1 for the tables %2").arg(from, named.join(QStringLiteral(", "))) +
                   (without > named.size() ? QStringLiteral(", ...") : QString()));
}

void TExtractorStepSAP_DD03L::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    auto& fld = static_cast<TDD_Field&>(*AEntObj);
    if (FSourceFldPtrKeyFlag < 0) {
        Activate(fld, "TEMP_EXTRACT_INFO1");
        // The flags are filled here; the meta model does not mark them required.
        Activate(fld, "KEY_FLAG");
        Activate(fld, "MANDATORY");
    }
    const QString name = AttrText(fld, "DD_FIELDNAME");
    const bool key = SAPFlagIsX(SourceText(FSourceFldPtrKeyFlag, QStringLiteral("KEYFLAG")));
    const QString mandatory = SourceText(FSourceFldPtrMandatory, QStringLiteral("MANDATORY"));
    const QString type = SourceText(FSourceFldPtrDATATYPE, QStringLiteral("DATATYPE")).trimmed();
    const QString len = SourceText(FSourceFldPtrINTLEN, QStringLiteral("INTLEN"));
    const QString decs = SourceText(FSourceFldPtrDECIMALS, QStringLiteral("DECIMALS"));
    // Rows without a field name, or with a name that IsRegularSAPName rejects, are left out before
    // anything is created for them. Moving this test below the generic data element would create
    // elements for rows that are never written.
    if (name.isEmpty() || !IsRegularSAPName(name)) {
        ASkip = true;
        return;
    }
    fld.SetKEY_FLAG(key ? TDD_Yes_No::dd_boolean_Yes : TDD_Yes_No::dd_boolean_No);
    // A key field counts as mandatory even when its own flag is blank: KEYFLAG "X" with an empty
    // MANDATORY gives Yes for both. A field outside the key follows its MANDATORY flag.
    fld.SetMANDATORY(key || SAPFlagIsX(mandatory) ? TDD_Yes_No::dd_boolean_Yes : TDD_Yes_No::dd_boolean_No);
    // Packed for RepairParamArrayRow, which has to build a data element later without access to
    // the source row.
    fld.SetTEMP_EXTRACT_INFO1(PackTypeLenDec(type, NumcText(len), NumcText(decs)));
    // A field typed directly has no data element, yet the repository row refers to one. The
    // generic element is created, or found, from type, length and decimals, and its name is read
    // back because the call determines it.
    if (Blank(AttrText(fld, "DD_DATAELEMENTNAME"))) {
        TDD_DataElement de;
        de.DBCreateGenericDataElementIfNotExist(type, NumcValue(len), NumcValue(decs), CurrentLogTreeMessage());
        fld.SetDD_DATAELEMENTNAME(de.DD_DATAELEMENTNAME());
    }
}

void TExtractorStepSAP_DD03L::RepairParamArrayRow(TEntityObjKW& AEntObj, const QString&, int ARetryLevel,
                                                  TADErrorAction& AAction, bool&)
{
    // As with data elements, one repair per row: level 0 may create the missing parent, and from
    // level 1 on the row is skipped.
    if (ARetryLevel >= 1) {
        AAction = TADErrorAction::eaSkip;
        return;
    }
    auto& fld = static_cast<TDD_Field&>(AEntObj);
    // Here the field names a data element that the repository does not hold. The field is pointed
    // at a generic element built from the packed type information, so the name from the source is
    // replaced by the generic one.
    if (!fld.DBExist_DataElement()) {
        QString type;
        int len = 10, dec = 0;
        UnpackTypeLenDec(AttrText(fld, "TEMP_EXTRACT_INFO1"), type, len, dec);
        TDD_DataElement de;
        de.DBCreateGenericDataElementIfNotExist(type, len, dec, CurrentLogTreeMessage());
        fld.SetDD_DATAELEMENTNAME(de.DD_DATAELEMENTNAME());
    }
    AAction = TADErrorAction::eaRetry;
}

const TEntityObjClassKW* TExtractorStepSAP_DD03T::RepoEntityObjClass() const
{
    return ClassOf<TDD_Field_Desc>();
}

void TExtractorStepSAP_DD03T::DoExtract()
{
    FMapping = QStringList{"DD_TABLENAME=TABNAME;TEXT Width 30", "DD_FIELDNAME=FIELDNAME;TEXT Width 30",
                           "DD_LANGUAGE_ID=DDLANGUAGE;TEXT Width 1", "SHORT_DESC=DDTEXT;TEXT Width 60"};
    // The conditions mirror those of the field step, including the exclusion of names starting
    // with a dot, so that texts are read for the same kind of fields.
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                 QStringLiteral("DD03T WHERE TABNAME IN (SELECT DISTINCT TABNAME ") + ActiveTablesFromClause() +
                 QStringLiteral(") AND DDLANGUAGE IN (") + SourceLanguageIds() +
                 QStringLiteral(") AND AS4LOCAL = 'A' AND FIELDNAME NOT LIKE '.%'%TESTA%ORDER BY "
                                "TABNAME,FIELDNAME,DDLANGUAGE"));
}

void TExtractorStepSAP_DD03T::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    ApplyLanguageRule(*AEntObj);
}

void TExtractorStepSAP_DD03T::RepairParamArrayRow(TEntityObjKW& AEntObj, const QString&, int, TADErrorAction& AAction,
                                                  bool&)
{
    // This entity is never written. It carries the key of the text row so that the field can be
    // looked up, and the warning appears only if that field is missing.
    TDD_Field fld;
    fld.SetDD_TABLENAME(AttrText(AEntObj, "DD_TABLENAME"));
    fld.SetDD_FIELDNAME(AttrText(AEntObj, "DD_FIELDNAME"));
    if (!TEnt::DBExist(fld))
        LogWarning(QStringLiteral("field description cannot be added / missing table: ") +
                   TalvexQuoted(fld.DD_TABLENAME()) + QStringLiteral(" field: ") + TalvexQuoted(fld.DD_FIELDNAME()));
    // Nothing is created for a missing field, so a retry could not succeed and the text row is
    // given up whatever the cause.
    AAction = TADErrorAction::eaSkip;
}

void TExtractorStepSAP_DD03T::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    TExtractorStepSAP::AfterMoveLoop(AEntObj);
    // A repository without foreign keys accepts texts of fields that do not exist; they go as the insert
    // repair above would have left them out, with the same warning.
    QList<QPair<QString, QString>> orphans;
    {
        // The orphans are collected completely, and the inner block ends the reading query before
        // the deletes start on the same table. DISTINCT gives one entry per field even if its text
        // exists in several languages.
        auto q =
            OpenRepoQuery(QStringLiteral("SELECT DISTINCT DD_TABLENAME, DD_FIELDNAME FROM DD_FIELD_DESC D WHERE NOT "
                                         "EXISTS (SELECT 1 FROM DD_FIELD F WHERE F.DD_TABLENAME = D.DD_TABLENAME AND "
                                         "F.DD_FIELDNAME = D.DD_FIELDNAME)"),
                          0);
        for (; !q->Eof(); q->Next())
            orphans.append({q->Fields()[0].AsString(), q->Fields()[1].AsString()});
    }
    for (const auto& [table, field] : orphans) {
        LogWarning(QStringLiteral("field description cannot be added / missing table: ") + TalvexQuoted(table) +
                   QStringLiteral(" field: ") + TalvexQuoted(field));
        auto q = CreateRepoQuery();
        // The language is left out of the condition on purpose of the key pair collected above:
        // one statement removes the texts of the field in all languages, matching the single
        // warning.
        q->SetSQLText(QStringLiteral("DELETE FROM DD_FIELD_DESC WHERE DD_TABLENAME = :T AND DD_FIELDNAME = :F"));
        q->ParamByName(QStringLiteral("T")).Value = table;
        q->ParamByName(QStringLiteral("F")).Value = field;
        q->ExecSQL();
    }
}

// ---- Indexes ----------------------------------------------------------------------------------------

const TEntityObjClassKW* TExtractorStepSAP_DD12L::RepoEntityObjClass() const
{
    return ClassOf<TDD_Index>();
}

void TExtractorStepSAP_DD12L::DoExtract()
{
    FMapping = QStringList{"DD_TABLENAME=SQLTAB;TEXT Width 30", "DD_INDEXNAME=INDEXNAME;TEXT Width 3",
                           "?=UNIQUEFLAG;TEXT Width 1"};
    // SQLTAB is stored as DD_TABLENAME, so it is SQLTAB that is compared with the names of the
    // active tables. An index on any other table is not read.
    DoSAPExtract(QStringLiteral("FROM ") + Owner() + QStringLiteral("DD12L WHERE SQLTAB IN (SELECT DISTINCT TABNAME ") +
                 ActiveTablesFromClause() + QStringLiteral(") AND AS4LOCAL = 'A'%TESTA%ORDER BY SQLTAB,INDEXNAME"));
}

void TExtractorStepSAP_DD12L::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    if (FSourceFldPtrUniqueFlag < 0)
        Activate(*AEntObj, "DD_INDEXTYPE");
    // "X" in UNIQUEFLAG makes the index type AK, anything else IE.
    static_cast<TDD_Index&>(*AEntObj).SetDD_INDEXTYPE(
        SAPFlagIsX(SourceText(FSourceFldPtrUniqueFlag, QStringLiteral("UNIQUEFLAG"))) ? TDD_IndexType::dd_indextype_AK
                                                                                      : TDD_IndexType::dd_indextype_IE);
}

const TEntityObjClassKW* TExtractorStepSAP_DD17S::RepoEntityObjClass() const
{
    return ClassOf<TDD_IndexItem>();
}

void TExtractorStepSAP_DD17S::DoExtract()
{
    FMapping =
        QStringList{"DD_TABLENAME=SQLTAB;TEXT Width 30", "DD_INDEXNAME=INDEXNAME;TEXT Width 3",
                    "POSIT=POSITION;TEXT Width 4", "DD_FIELDNAME=FIELDNAME;TEXT Width 30", "?=DESCFLAG;TEXT Width 1"};
    // The subquery is the same as in the DD12L step, so index items are read for the same tables
    // as the indexes they belong to.
    DoSAPExtract(QStringLiteral("FROM ") + Owner() + QStringLiteral("DD17S WHERE SQLTAB IN (SELECT DISTINCT TABNAME ") +
                 ActiveTablesFromClause() +
                 QStringLiteral(") AND AS4LOCAL = 'A'%TESTA%ORDER BY SQLTAB,INDEXNAME,POSITION"));
}

void TExtractorStepSAP_DD17S::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    if (FSourceFldPtrDescFlag < 0)
        Activate(*AEntObj, "DESCENDING");
    static_cast<TDD_IndexItem&>(*AEntObj).SetDESCENDING(
        SAPFlagIsX(SourceText(FSourceFldPtrDescFlag, QStringLiteral("DESCFLAG"))) ? TDD_Yes_No::dd_boolean_Yes
                                                                                  : TDD_Yes_No::dd_boolean_No);
}

// ---- Views ------------------------------------------------------------------------------------------

const TEntityObjClassKW* TExtractorStepSAP_DD25L::RepoEntityObjClass() const
{
    return ClassOf<TDD_View>();
}

void TExtractorStepSAP_DD25L::DoExtract()
{
    FMapping = QStringList{"DD_VIEWNAME=VIEWNAME;TEXT Width 30"};
    DoSAPExtract(ActiveViewsFromClause() + QStringLiteral("%TESTA%ORDER BY VIEWNAME"));
}

void TExtractorStepSAP_DD25L::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    // A view without a name has no usable key. The DD25T step applies the same test, so neither a
    // view nor its text is stored for such a row.
    if (Blank(AttrText(*AEntObj, "DD_VIEWNAME"))) {
        ASkip = true;
        return;
    }
    Activate(*AEntObj, "DD_VIEWTYPE");
    static_cast<TDD_View&>(*AEntObj).SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_DBView);
}

const TEntityObjClassKW* TExtractorStepSAP_DD25T::RepoEntityObjClass() const
{
    return ClassOf<TDD_View_Desc>();
}

void TExtractorStepSAP_DD25T::DoExtract()
{
    FMapping = QStringList{"DD_VIEWNAME=VIEWNAME;TEXT Width 30", "DD_LANGUAGE_ID=DDLANGUAGE;TEXT Width 1",
                           "SHORT_DESC=DDTEXT;TEXT Width 60"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                 QStringLiteral("DD25T WHERE VIEWNAME IN (SELECT DISTINCT VIEWNAME ") + ActiveViewsFromClause() +
                 QStringLiteral(") AND DDLANGUAGE IN (") + SourceLanguageIds() +
                 QStringLiteral(") AND AS4LOCAL = 'A'%TESTA%ORDER BY VIEWNAME,DDLANGUAGE"));
}

void TExtractorStepSAP_DD25T::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    if (Blank(AttrText(*AEntObj, "DD_VIEWNAME"))) {
        ASkip = true;
        return;
    }
    Activate(*AEntObj, "DD_VIEWTYPE");
    // The text row has to carry the same view type that DD25L gave the view, or the two would not
    // belong together.
    static_cast<TDD_View_Desc&>(*AEntObj).SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_DBView);
    ApplyLanguageRule(*AEntObj);
}

TExtractorStepSAP_DD27S::TExtractorStepSAP_DD27S() = default;
TExtractorStepSAP_DD27S::~TExtractorStepSAP_DD27S() = default;

const TEntityObjClassKW* TExtractorStepSAP_DD27S::RepoEntityObjClass() const
{
    return ClassOf<TDD_ViewField>();
}

void TExtractorStepSAP_DD27S::DoExtract()
{
    FMapping = QStringList{
        "DD_VIEWNAME=VIEWNAME;TEXT Width 30", "DD_VIEWFIELDNAME=VIEWFIELD;TEXT Width 30", "POSIT=OBJPOS;TEXT Width 4",
        "DD_TABLENAME=TABNAME;TEXT Width 30", "DD_FIELDNAME=FIELDNAME;TEXT Width 30",     "?=ROLLNAME;TEXT Width 30"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                 QStringLiteral("DD27S WHERE VIEWNAME IN (SELECT DISTINCT VIEWNAME ") + ActiveViewsFromClause() +
                 QStringLiteral(") AND AS4LOCAL = 'A'%TESTA%ORDER BY VIEWNAME,OBJPOS"));
}

void TExtractorStepSAP_DD27S::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    auto& vf = static_cast<TDD_ViewField&>(*AEntObj);
    // The index of ROLLNAME serves as the mark for the first row; the column itself fills no
    // attribute. All attributes are switched on at once, then the two this step does not fill are
    // switched off again.
    if (FSourceFldPtrRollName < 0) {
        FSourceFldPtrRollName = SourceDataSet().ColumnIndex(QStringLiteral("ROLLNAME"));
        vf.SetAllAttrActive();
        Attr(vf, "TECH_DESC")->SetActive(false);
        Attr(vf, "TEMP_EXTRACT_INFO1")->SetActive(false);
    }
    Activate(vf, "DD_VIEWTYPE");
    Activate(vf, "DD_VIEWFIELDTYPE");
    vf.SetDD_VIEWTYPE(TDD_ViewType::dd_viewtype_DBView);
    vf.SetDD_VIEWFIELDTYPE(TDD_ViewFieldType::dd_vft_toTable);
    const QString viewField = AttrText(vf, "DD_VIEWFIELDNAME");
    const QString field = AttrText(vf, "DD_FIELDNAME");
    if (viewField.isEmpty() || !IsRegularSAPName(viewField) || field.isEmpty()) {
        ASkip = true;
        return;
    }
    // "*" as field name stands for all fields of the base table, so the view field's own name is
    // taken as the field name. For view field MATNR on table MARA with "*", DD_FIELD is searched
    // for MARA/MATNR: if it exists, DD_FIELDNAME becomes MATNR, otherwise the row is skipped.
    if (field == QLatin1String("*")) {
        // Created on the first "*" row and then reused, so that later rows change just the two
        // parameters.
        if (!FQryDD_FieldSearch) {
            FQryDD_FieldSearch = CreateRepoReadQuery(1);
            FQryDD_FieldSearch->SetSQLText(
                QStringLiteral("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME = :T AND DD_FIELDNAME = :F"));
        }
        FQryDD_FieldSearch->Close();
        FQryDD_FieldSearch->ParamByName(QStringLiteral("T")).Value = AttrText(vf, "DD_TABLENAME");
        FQryDD_FieldSearch->ParamByName(QStringLiteral("F")).Value = viewField;
        FQryDD_FieldSearch->Open();
        // Eof has to be read while the query is open; closing it afterwards leaves it ready for
        // the next pair of parameters.
        const bool found = !FQryDD_FieldSearch->Eof();
        FQryDD_FieldSearch->Close();
        if (!found) {
            ASkip = true;
            return;
        }
        vf.SetDD_FIELDNAME(viewField);
    } else if (!IsRegularSAPName(field))
        ASkip = true;
}

void TExtractorStepSAP_DD27S::AfterMoveCleanup()
{
    // The column index belongs to the source data set of this run. Setting it back to -1 makes a
    // further run resolve it again and repeat the first-row setup.
    FSourceFldPtrRollName = -1;
    FQryDD_FieldSearch.reset();
}

// ---- Long data-element texts ------------------------------------------------------------------------

TExtractorStepSAP_DOKTL::TExtractorStepSAP_DOKTL() = default;
TExtractorStepSAP_DOKTL::~TExtractorStepSAP_DOKTL() = default;

void TExtractorStepSAP_DOKTL::DoExtract()
{
    // No column has a target attribute: a description is spread over many source lines, so the
    // step gathers them itself instead of writing one row per line.
    FMapping = QStringList{"?=OBJECT;TEXT Width 60", "?=LANGU;TEXT Width 1",     "?=DOKVERSION;TEXT Width 4",
                           "?=LINE;TEXT Width 6",    "?=DOKFORMAT;TEXT Width 2", "?=DOKTEXT;TEXT Width 72"};
    if (!SourceSAPViaRFC())
        SchemabankError(QStringLiteral("DOKTL: the long data element descriptions are read only through RFC extract "
                                       "files"));
    PrepareRFCFlatFile();
    ExtractFromSource();
}

// Turns one line of SAP documentation into plain text. A line framed by ampersands, such as
// "&DEFINITION&", is a section mark and becomes a line break; a line of blanks stays as it is; in
// other lines the format tags are removed.
QString TExtractorStepSAP_DOKTL::CleanDocLine(const QString& ALine)
{
    QString result = ALine;
    const QString trimmed = ALine.trimmed();
    if (trimmed.isEmpty())
        result = ALine;
    else if (trimmed.startsWith(u'&') && trimmed.endsWith(u'&'))
        result.clear();
    else {
        // Drops everything between "<" and ">", so "<ZH>Note</> text" becomes "Note text".
        QString out;
        bool inTag = false;
        for (QChar c : ALine) {
            if (c == u'<')
                inTag = true;
            else if (c == u'>')
                inTag = false;
            else if (!inTag)
                out += c;
        }
        // A "<" that is never closed was not a tag but part of the text. The whole line is then
        // kept unchanged, as with "a < b", instead of losing its end.
        result = inTag ? ALine : out;
    }
    // Empty lines, section marks and lines made of tags alone all become a line break, which keeps
    // paragraphs apart in the joined text.
    if (result.isEmpty())
        result = QStringLiteral("\r\n");
    return result;
}

void TExtractorStepSAP_DOKTL::MapSourceRow(TEntityObjKW*, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    // The regular write is switched off for each source row. The finished texts go through a
    // statement of this step's own.
    ASkip = true;
    if (!FDD_DataElement_Desc) {
        FSourceFldPtrOBJECT = SourceDataSet().ColumnIndex(QStringLiteral("OBJECT"));
        FSourceFldPtrLANGU = SourceDataSet().ColumnIndex(QStringLiteral("LANGU"));
        FSourceFldPtrDOKTEXT = SourceDataSet().ColumnIndex(QStringLiteral("DOKTEXT"));
        FDD_DataElement_Desc = ClassOf<TDD_DataElement_Desc>()->Create();
        // Leaves the key and LONG_DESC as the active attributes, so the update finds the row by
        // its key and does not overwrite the SHORT_DESC stored by DD04T.
        FDD_DataElement_Desc->SetAllAttrInActive();
        FDD_DataElement_Desc->SetAllPKAttrActive();
        Activate(*FDD_DataElement_Desc, "LONG_DESC");
        FDD_DescLText.clear();
        int min = 0, max = 0;
        ParamArraySizes(min, max);
        FDD_DataElement_Desc_CachedStmt = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), min, max);
        BindParamArrayErrors(*FDD_DataElement_Desc_CachedStmt);
    }
    FlushAndCollectDocLine(false);
}

// Called once per source line and once more at the end with AEnd true. A change of object or
// language closes the text collected so far, so the lines of one description have to arrive one
// after the other.
void TExtractorStepSAP_DOKTL::FlushAndCollectDocLine(bool AEnd)
{
    // Without a single source row the entity was never created, and the final call has nothing to
    // write.
    if (!FDD_DataElement_Desc)
        return;
    TEntityObjKW& d = *FDD_DataElement_Desc;
    QString object, lang;
    // At the end there is no current source row to read. The language is converted to the
    // repository's identifier at once, because it is compared with the stored one and becomes part
    // of the key.
    if (!AEnd) {
        object = SourceDataSet().Text(FSourceFldPtrOBJECT).trimmed();
        lang = ExtractLanguages().TransformSourceToRepoLanguageID(SourceDataSet().Text(FSourceFldPtrLANGU).trimmed());
    }
    const bool groupEnd = AEnd || object != AttrText(d, "DD_DATAELEMENTNAME") || lang != AttrText(d, "DD_LANGUAGE_ID");
    if (groupEnd) {
        // The first line also counts as a change of group, since the entity is still empty.
        // Nothing has been collected by then, so nothing is written.
        if (!FDD_DescLText.isEmpty()) {
            QString text = S_TrimLineBreaks(FDD_DescLText);
            const int limit = TalvexRepoSetting->RepoServerDDLongDescLength();
            // On a UTF-8 repository the limit applies to the encoded length, where a character
            // such as "ä" takes two bytes. Otherwise it counts characters.
            text = TalvexRepoSetting->RepoServerIsUTF8() ? S_TruncateToUTF8Length(text, limit) : text.left(limit);
            // One text that cannot be stored is a warning, not the end of the step.
            try {
                Attr(d, "LONG_DESC")->SetAsString(text);
                // An update and not an insert: the description row has to exist already from the
                // DD04T step.
                FDD_DataElement_Desc_CachedStmt->DBWriteDirect(d, TEntityObjDBWriteMode::objdbUpdate);
            } catch (const std::exception& e) {
                // Errors that DacRefusesNoRow recognises are passed on and end the step; the
                // others cost just this one text.
                if (DacRefusesNoRow(e))
                    throw;
                LogWarning(QStringLiteral("cannot write Long Description of: ") + AttrText(d, "DD_DATAELEMENTNAME") +
                               QStringLiteral(" / Language: ") + AttrText(d, "DD_LANGUAGE_ID"),
                           QStringLiteral("Error: ") + QString::fromUtf8(e.what()));
            }
        }
        // Must come after the write and the warning, as both still need the old key. It runs after
        // a failed write too, so the next description starts empty.
        d.ClearAllAttrValues();
        FDD_DescLText.clear();
    }
    if (AEnd)
        return;
    Attr(d, "DD_DATAELEMENTNAME")->SetAsString(object);
    Attr(d, "DD_LANGUAGE_ID")->SetAsString(lang);
    const QString line = CleanDocLine(SourceDataSet().Text(FSourceFldPtrDOKTEXT));
    // Each line is added with a blank in front, so words at the line ends do not run together.
    if (!line.isEmpty())
        FDD_DescLText += u' ' + line;
}

void TExtractorStepSAP_DOKTL::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    // The last description has no following line to close it, so it is written here. The pending
    // executes are applied after that, or the last block of updates would stay in the parameter
    // arrays.
    FlushAndCollectDocLine(true);
    // The statement exists only if at least one source line was read.
    if (FDD_DataElement_Desc_CachedStmt)
        FDD_DataElement_Desc_CachedStmt->ParamArrayApplyPendingExecutes();
    TExtractorStepSAP::AfterMoveLoop(AEntObj);
}

void TExtractorStepSAP_DOKTL::AfterMoveCleanup()
{
    // Dropping the entity makes the next run go through the setup in MapSourceRow again, with new
    // column indexes and a new statement.
    FDD_DataElement_Desc_CachedStmt.reset();
    FDD_DataElement_Desc.reset();
    FDD_DescLText.clear();
    FSourceFldPtrOBJECT = FSourceFldPtrLANGU = FSourceFldPtrDOKTEXT = -1;
}
