/*
 * Sets up the queries behind four lists (tables, views, data elements, domains), the criteria
 * datasets that filter them, and the data sources for grids and filter fields. The constructor
 * attaches each criteria dataset to one query; criteria on another entity carry a template that
 * turns them into a sub-select on the list's name column. A search first rereads the language
 * rule, rebuilds the statement texts if it changed, and then starts through the page's list
 * source. FLanguage drives both the statement texts and the parameter callback, so the two have to
 * change together.
 */
#include "fSelectLists.h"

#include "schemabank/kwSchBank.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "settings/TalvexProgSettings.h"
#include "settings/TalvexRepoSettings.h"

namespace {

// Must stay equal to the :ParamLanguage written out in the statement texts below, because the
// parameter is looked up by this name.
const QString LanguageParam = QStringLiteral("ParamLanguage");

// The condition template of a sub-select on a description view: the language is part of the sub-select.
QString DescSubSelect(const char* AKey, const TBrowseLanguageKW& ALang)
{
    const QString key = QString::fromLatin1(AKey);
    // For DD_VIEWNAME and several languages this gives DD_VIEWNAME IN (SELECT DD_VIEWNAME FROM
    // %EntityName WHERE %QBE AND DD_LANGUAGE_ID = :ParamLanguage). Without the last condition a
    // text in another language could bring a row into the list.
    return key + QStringLiteral(" IN (SELECT ") + key + QStringLiteral(" FROM %EntityName\r\nWHERE %QBE\r\n") +
           (ALang.MoreThanOne ? QStringLiteral("AND DD_LANGUAGE_ID = :ParamLanguage") : QString()) +
           QStringLiteral("\r\n)");
}

} // namespace

TBrowseLanguageKW TBrowseLanguageKW::Current()
{
    TBrowseLanguageKW lang;
    // Either setting may be absent. Without the repository setting MoreThanOne stays false, and a
    // LanguageID read below is then not sent.
    if (TalvexRepoSetting)
        lang.MoreThanOne = TalvexRepoSetting->RepoMoreThanOneLanguage();
    if (TalvexProgSetting)
        lang.LanguageID = TalvexProgSetting->CurrentRepoLanguage_ID;
    // Set even when no repository is there, so that a later search picks up one opened in the
    // meantime.
    lang.FollowsRepository = true;
    return lang;
}

TSelectListsKW::TSelectListsKW(TMetaSourceKW& AMetaSource, const TBrowseLanguageKW& ALanguage)
    : FMetaSource(AMetaSource), FLanguage(ALanguage)
{
    InitQuery(qryV_DD_Table, "V_DD_TABLE", "DD_TABLENAME");
    InitQuery(qryV_DD_View, "V_DD_VIEW", "DD_VIEWNAME");
    InitQuery(qryV_DD_DataElement, "V_DD_DATAELEMENT", "DD_DATAELEMENTNAME");
    InitQuery(qryV_DD_Domain, "V_DD_DOMAIN", "DD_DOMAINNAME");
    InitQuery(qryV_DD_DomainValue, "V_DD_DOMAINVALUE", "DD_DOMAINVALUE_KEY");
    // ApplyLanguage gives this query no text, so the language rule does not reach it.
    InitQuery(qryDD_SubjectArea, "DD_SUBJECTAREA", "");
    dsV_DD_DomainValue.SetQueryDataSet(&qryV_DD_DomainValue);
    dsDD_SubjectArea.SetQueryDataSet(&qryDD_SubjectArea);

    const QString inSub = QStringLiteral("DD_TABLENAME in \r\n(select  DD_TABLENAME from %EntityName\r\nwhere %QBE)");
    const QString fieldHeader =
        QStringLiteral("DD_TABLENAME in \r\n(select distinct DD_TABLENAME from %EntityName\r\n  where %QBE) ");
    InitQBE(qbeV_DD_Table, qryV_DD_Table, "V_DD_TABLE", {});
    InitQBE(qbeSubjetArea_Table_Include, qryV_DD_Table, "DD_SUBJECTAREA_TABLE", inSub);
    InitQBE(qbeSubjetArea_Table_Exclude, qryV_DD_Table, "DD_SUBJECTAREA_TABLE",
            QStringLiteral("DD_TABLENAME not in \r\n(select  DD_TABLENAME from %EntityName\r\nwhere %QBE)"));
    // No template is passed here because its text depends on the language; ApplyLanguage sets it,
    // as it does for the grid criteria and the view texts.
    InitQBE(qbe_V_DD_Field, qryV_DD_Table, "V_DD_FIELD", {});
    // Each pattern row has its own dataset and therefore its own sub-select: two rows can be met
    // by two different fields of a table, while the criteria within one row describe a single
    // field.
    for (int row = 1; row <= 6; ++row)
        InitQBE(*Field_Header(row), qryV_DD_Table, "DD_FIELD", fieldHeader);
    // Works in two steps: the criteria select data elements, for example those of one domain, and
    // DD_FIELD then gives the tables whose fields use them.
    InitQBE(qbe_DataElement, qryV_DD_Table, "DD_DATAELEMENT",
            QStringLiteral("DD_TABLENAME in\r\n(SELECT DISTINCT DD_TABLENAME FROM DD_FIELD WHERE\r\n"
                           "DD_DATAELEMENTNAME IN\r\n(SELECT DISTINCT DD_DATAELEMENTNAME FROM %EntityName\r\n"
                           "where %QBE))"));
    InitQBE(qbeV_DD_Table_GridCriterias, qryV_DD_Table, "V_DD_TABLE", {});

    InitQBE(qbeV_DD_View, qryV_DD_View, "V_DD_VIEW", {});
    InitQBE(qbeSubjectArea_View_Include, qryV_DD_View, "DD_SUBJECTAREA_VIEW",
            QStringLiteral("DD_VIEWNAME in \r\n(select DD_VIEWNAME from %EntityName\r\nwhere %QBE)"));
    InitQBE(qbeSubjectArea_View_Exclude, qryV_DD_View, "DD_SUBJECTAREA_VIEW",
            QStringLiteral("DD_VIEWNAME not in \r\n(select DD_VIEWNAME from %EntityName\r\nwhere %QBE)"));
    InitQBE(qbe_V_ViewElementsWithScreenText, qryV_DD_View, "V_DD_VIEWFIELD", {});
    InitQBE(qbe_V_View_Element, qryV_DD_View, "DD_VIEWFIELD",
            QStringLiteral("DD_VIEWNAME in \r\n(select distinct DD_VIEWNAME from %EntityName\r\n  where %QBE)"));
    InitQBE(qbeV_DD_View_GridCriterias, qryV_DD_View, "V_DD_VIEW", {});
    InitQBE(qbeV_DD_DataElement, qryV_DD_DataElement, "V_DD_DATAELEMENT", {});
    InitQBE(qbeV_DD_Domain, qryV_DD_Domain, "V_DD_DOMAIN", {});
    // Until this call the four lists and the domain values have no statement of their own.
    ApplyLanguage();

    // Entry i here and entry i of pages describe the same page, so both arrays have to keep the
    // same order.
    const std::pair<TDataSourceQBEKW*, TDataSourceKW*> sources[] = {
        {&dsV_DD_Table, &dsV_DD_TableQBE}, {&dsV_DD_View, &dsV_DD_ViewQBE},
        {&dsV_DD_DataElement, &dsV_DD_DataElementQBE}, {&dsV_DD_Domain, &dsV_DD_DomainQBE}};
    const TSelectPageKW pages[] = {TSelectPageKW::Tables, TSelectPageKW::Views, TSelectPageKW::DataElements,
                                   TSelectPageKW::Domains};
    for (int i = 0; i < 4; ++i) {
        sources[i].first->SetQueryDataSet(&Query(pages[i]));
        sources[i].first->SetQBEDataSet(&MainQBE(pages[i]));
        sources[i].second->SetQueryDataSet(&Query(pages[i]));
        sources[i].second->SetQBEDataSet(&MainQBE(pages[i]));
        // The filter source shows the criteria dataset itself as its data, so a field bound to it
        // edits the criteria and not the listed rows.
        sources[i].second->SetDataSet(&MainQBE(pages[i]));
    }

    // The values of a domain follow the current domain of the list.
    qryV_DD_DomainValue.SetMasterSource(&dsV_DD_Domain);
    qryV_DD_DomainValue.SetMasterFields(QStringLiteral("DD_DOMAINNAME"));
    qryV_DD_DomainValue.SetMasterSyncFields(QStringLiteral("DD_DOMAINNAME"));
}

// The constructor attaches each criteria dataset through InitQBE, so one added to the class
// belongs in this list too.
TSelectListsKW::~TSelectListsKW()
{
    // Detach the search rows before their query goes, so that neither refers to the other.
    for (TQBEDataSetKW* qbe :
         {&qbeV_DD_Table, &qbeSubjetArea_Table_Include, &qbeSubjetArea_Table_Exclude, &qbe_V_DD_Field,
          &qbe_V_Field_Header, &qbe_V_Field_Header2, &qbe_V_Field_Header3, &qbe_V_Field_Header4,
          &qbe_V_Field_Header5, &qbe_V_Field_Header6, &qbe_DataElement, &qbeV_DD_Table_GridCriterias, &qbeV_DD_View,
          &qbeSubjectArea_View_Include, &qbeSubjectArea_View_Exclude, &qbe_V_ViewElementsWithScreenText,
          &qbe_V_View_Element, &qbeV_DD_View_GridCriterias, &qbeV_DD_DataElement, &qbeV_DD_Domain})
        qbe->SetQueryDataSet(nullptr);
    // Members are destroyed in reverse order of declaration, so dsV_DD_Domain goes before this
    // query, which would otherwise still point to it.
    qryV_DD_DomainValue.SetMasterSource(nullptr);
}

TQBEDataSetKW* TSelectListsKW::Field_Header(int ARow)
{
    TQBEDataSetKW* rows[] = {&qbe_V_Field_Header,  &qbe_V_Field_Header2, &qbe_V_Field_Header3,
                             &qbe_V_Field_Header4, &qbe_V_Field_Header5, &qbe_V_Field_Header6};
    // Rows count from 1, so row 1 is rows[0]; a number outside 1 to 6 gives null, which a caller
    // with an unchecked row has to test.
    return ARow >= 1 && ARow <= 6 ? rows[ARow - 1] : nullptr;
}

void TSelectListsKW::InitQuery(TQueryKW& AQuery, const char* AEntity, const char* AOrder)
{
    AQuery.SetName(QStringLiteral("qry") + QString::fromLatin1(AEntity));
    AQuery.SetMetaSource(&FMetaSource);
    AQuery.SetMetaEntityName(QString::fromLatin1(AEntity));
    // The views' columns come from joins whose declared types the driver reports loosely.
    AQuery.SetOptionsKW(AQuery.OptionsKW() | TOptDataSetKWSet{TOptDataSetKW::ogNotCheckFieldTypeModelMapping});
    AQuery.SetOrderFieldNames(QString::fromLatin1(AOrder));
    // The callback reads FLanguage when the parameters are filled instead of keeping a copy, so a
    // language changed by RefreshLanguage takes effect. A statement without the parameter is left
    // alone.
    AQuery.OnFillParams = [this](TQueryKW& q) {
        if (!FLanguage.MoreThanOne)
            return;
        if (DacParam* p = q.FindParam(LanguageParam))
            p->Value = FLanguage.LanguageID;
    };
}

void TSelectListsKW::RefreshLanguage()
{
    // A language fixed by the creator of the lists is not replaced by the repository's.
    if (!FLanguage.FollowsRepository)
        return;
    const TBrowseLanguageKW now = TBrowseLanguageKW::Current();
    if (now.MoreThanOne == FLanguage.MoreThanOne && now.LanguageID == FLanguage.LanguageID)
        return;
    // Has to be stored before ApplyLanguage, which builds the texts from FLanguage. Current has
    // set FollowsRepository, so later searches go on following.
    FLanguage = now;
    ApplyLanguage();
}

void TSelectListsKW::ApplyLanguage()
{
    // With criteria and several languages the table list becomes SELECT * FROM V_DD_TABLE WHERE
    // criteria AND DD_LANGUAGE_ID = :ParamLanguage ORDER BY DD_TABLENAME. Without criteria the
    // %ifn part supplies WHERE in place of AND, so the language condition is valid in both cases.
    const QString mainText =
        QStringLiteral("SELECT * FROM %EntityName\r\n%if(QBE){WHERE %QBE}\r\n") +
        (FLanguage.MoreThanOne ? QStringLiteral("%if(QBE){AND} %ifn(QBE){WHERE} DD_LANGUAGE_ID = :ParamLanguage")
                               : QString()) +
        QStringLiteral("\r\n%if(OrderFList){ORDER BY %OrderFList}");
    for (TQueryKW* q : {&qryV_DD_Table, &qryV_DD_View, &qryV_DD_DataElement, &qryV_DD_Domain})
        q->SetSQLPlusText(mainText);
    // The master condition is always part of this statement, so the language condition can simply
    // follow with AND.
    qryV_DD_DomainValue.SetSQLPlusText(
        QStringLiteral("SELECT * FROM %EntityName\r\nWHERE %MasterRelat\r\n") +
        (FLanguage.MoreThanOne ? QStringLiteral("AND DD_LANGUAGE_ID = :ParamLanguage") : QString()) +
        QStringLiteral("\r\n%if(OrderFList){ORDER BY %OrderFList}"));
    // These four select from views that carry the language column; the other templates are fixed
    // in the constructor.
    qbe_V_DD_Field.SetQBEPlusText(DescSubSelect("DD_TABLENAME", FLanguage));
    qbeV_DD_Table_GridCriterias.SetQBEPlusText(DescSubSelect("DD_TABLENAME", FLanguage));
    qbe_V_ViewElementsWithScreenText.SetQBEPlusText(DescSubSelect("DD_VIEWNAME", FLanguage));
    qbeV_DD_View_GridCriterias.SetQBEPlusText(DescSubSelect("DD_VIEWNAME", FLanguage));
}

void TSelectListsKW::InitQBE(TQBEDataSetKW& AQBE, TQueryKW& AQuery, const char* AEntity, const QString& ATemplate)
{
    AQBE.SetName(QStringLiteral("qbe") + QString::fromLatin1(AEntity));
    AQBE.SetMetaSource(&FMetaSource);
    AQBE.SetQueryDataSet(&AQuery);
    AQBE.SetMetaEntityName(QString::fromLatin1(AEntity));
    // Allows a criteria dataset without rows, which is why SetCriterion appends one before it
    // edits.
    AQBE.SetMinRecordCount(0);
    if (!ATemplate.isEmpty())
        AQBE.SetQBEPlusText(ATemplate);
    AQBE.Open();
}

TQueryKW& TSelectListsKW::Query(TSelectPageKW APage)
{
    // There is no default label, so a compiler can warn when a new page is not handled; Domains
    // leaves the switch and takes the final return. The selectors below follow the same pattern.
    switch (APage) {
    case TSelectPageKW::Tables: return qryV_DD_Table;
    case TSelectPageKW::Views: return qryV_DD_View;
    case TSelectPageKW::DataElements: return qryV_DD_DataElement;
    case TSelectPageKW::Domains: break;
    }
    return qryV_DD_Domain;
}

TDataSourceQBEKW& TSelectListsKW::ListSource(TSelectPageKW APage)
{
    switch (APage) {
    case TSelectPageKW::Tables: return dsV_DD_Table;
    case TSelectPageKW::Views: return dsV_DD_View;
    case TSelectPageKW::DataElements: return dsV_DD_DataElement;
    case TSelectPageKW::Domains: break;
    }
    return dsV_DD_Domain;
}

TDataSourceKW& TSelectListsKW::FilterSource(TSelectPageKW APage)
{
    switch (APage) {
    case TSelectPageKW::Tables: return dsV_DD_TableQBE;
    case TSelectPageKW::Views: return dsV_DD_ViewQBE;
    case TSelectPageKW::DataElements: return dsV_DD_DataElementQBE;
    case TSelectPageKW::Domains: break;
    }
    return dsV_DD_DomainQBE;
}

TQBEDataSetKW& TSelectListsKW::MainQBE(TSelectPageKW APage)
{
    switch (APage) {
    case TSelectPageKW::Tables: return qbeV_DD_Table;
    case TSelectPageKW::Views: return qbeV_DD_View;
    case TSelectPageKW::DataElements: return qbeV_DD_DataElement;
    case TSelectPageKW::Domains: break;
    }
    return qbeV_DD_Domain;
}

QString TSelectListsKW::NameField(TSelectPageKW APage)
{
    switch (APage) {
    case TSelectPageKW::Tables: return QStringLiteral("DD_TABLENAME");
    case TSelectPageKW::Views: return QStringLiteral("DD_VIEWNAME");
    case TSelectPageKW::DataElements: return QStringLiteral("DD_DATAELEMENTNAME");
    case TSelectPageKW::Domains: break;
    }
    return QStringLiteral("DD_DOMAINNAME");
}

void TSelectListsKW::SetRecordLimit(TSelectPageKW APage, int ALimit)
{
    // A negative limit is stored as 0, so -5 lists every row just as 0 does.
    if (Query(APage).MaxRecords() != ALimit)
        Query(APage).SetMaxRecords(ALimit < 0 ? 0 : ALimit);
}

int TSelectListsKW::RecordLimit(TSelectPageKW APage)
{
    return Query(APage).MaxRecords();
}

void TSelectListsKW::Search(TSelectPageKW APage)
{
    // Has to come before the start, or the search would run with the statement of the previous
    // language.
    RefreshLanguage();
    ListSource(APage).QBEStart();
}

void TSelectListsKW::Clear(TSelectPageKW APage)
{
    Query(APage).QBEClear();
}

void TSelectListsKW::SetCriterion(TQBEDataSetKW& AQBE, const QString& AField, TSQLCompOperator AOp,
                                  const QVariant& AValue)
{
    if (!AQBE.Active())
        AQBE.Open();
    if (AQBE.RecordCount() == 0) {
        AQBE.Append();
        AQBE.Post();
    }
    // Going to the first row makes repeated calls on one dataset gather in the same row, where
    // they apply together instead of forming alternatives.
    AQBE.First();
    AQBE.Edit();
    db::Field& field = AQBE.FieldByName(AField);
    // An invalid or empty value clears the field to null and does not store an empty text; the
    // operator is still set.
    if (AValue.isValid() && !AValue.toString().isEmpty())
        field.SetValue(AValue);
    else
        field.Clear();
    TFieldSkemaHelperKW::SetSQLCompOperator(field, AOp);
    AQBE.Post();
}

// Unlike the two table searches below, an empty name does not stop this one: the criterion is
// cleared and the search still runs.
void TSelectListsKW::ShowDomain(const QString& ADomainName)
{
    qbeV_DD_Domain.QBEClear();
    SetCriterion(qbeV_DD_Domain, QStringLiteral("DD_DOMAINNAME"), TSQLCompOperator::SQLCompOp_Eq, ADomainName);
    Search(TSelectPageKW::Domains);
}

void TSelectListsKW::SearchTblsUsingDomain(const QString& ADomainName)
{
    // Leaves before anything is cleared, so an empty name keeps the present criteria and list.
    if (ADomainName.isEmpty())
        return;
    qbeV_DD_Table.QBEClear();
    // The criterion goes into the data element dataset, whose template leads from the domain
    // through data elements and fields to table names. The table dialog's Domain Name field is
    // bound to the same dataset and column.
    SetCriterion(qbe_DataElement, QStringLiteral("DD_DOMAINNAME"), TSQLCompOperator::SQLCompOp_Eq, ADomainName);
    Search(TSelectPageKW::Tables);
}

void TSelectListsKW::SearchTblsUsingDataElement(const QString& ADataElementName)
{
    if (ADataElementName.isEmpty())
        return;
    qbeV_DD_Table.QBEClear();
    // Uses the first pattern row, which the table dialog shows both in its standard filter and in
    // row 1 of the field patterns.
    SetCriterion(qbe_V_Field_Header, QStringLiteral("DD_DATAELEMENTNAME"), TSQLCompOperator::SQLCompOp_Eq,
                 ADataElementName);
    Search(TSelectPageKW::Tables);
}

void TSelectListsKW::RecordLabels(TSelectPageKW APage, QString& ACount, QString& ALimit)
{
    Query(APage).GetStatusStringsForMaxRecordLimit(ACount, ALimit);
}
