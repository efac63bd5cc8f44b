#pragma once
// The non-visual half of the model overview (TfrmSelect): its queries on the description views, the
// query-by-example datasets whose conditions they carry, the data sources of grids and filter fields, the
// record limits and the language rule. The window and the advanced search dialogs bind to these; tests
// drive them without any widget.
//
// Language rule: with one repository language no language condition is sent at all; with several every
// list and every description sub-select is limited to the current language through :ParamLanguage. The
// rule follows the open repository at each search, so an extraction that adds a language while a window
// is open does not list every row once per language.
#include "datasets/kwDBTables.h"
#include "datasets/kwDBTablesDataSource.h"

#include <QString>

#include <memory>

class TMetaSourceKW;

// The language the lists are limited to; MoreThanOne false means no language condition.
struct TBrowseLanguageKW
{
    bool MoreThanOne = false;
    QString LanguageID;
    // Read again from the open repository before each search (Current sets it); else fixed.
    bool FollowsRepository = false;
    // From the open repository's setting and the program settings (single language without them).
    static TBrowseLanguageKW Current();
};

enum class TSelectPageKW { Tables, Views, DataElements, Domains };

class TSelectListsKW
{
public:
    TSelectListsKW(TMetaSourceKW& AMetaSource, const TBrowseLanguageKW& ALanguage);
    ~TSelectListsKW();
    TSelectListsKW(const TSelectListsKW&) = delete;
    TSelectListsKW& operator=(const TSelectListsKW&) = delete;

    const TBrowseLanguageKW& Language() const { return FLanguage; }

    // The main query, its QBE data source (grid) and its plain QBE data source (filter fields) of a page.
    TQueryKW& Query(TSelectPageKW APage);
    TDataSourceQBEKW& ListSource(TSelectPageKW APage);
    TDataSourceKW& FilterSource(TSelectPageKW APage);
    TQBEDataSetKW& MainQBE(TSelectPageKW APage);
    // The name column that orders and identifies a page's rows.
    static QString NameField(TSelectPageKW APage);

    // Record limits: 0 lists every row.
    void SetRecordLimit(TSelectPageKW APage, int ALimit);
    int RecordLimit(TSelectPageKW APage);

    // Starts the page's search with its criteria (posting pending criteria), as the Search button does.
    void Search(TSelectPageKW APage);
    void Clear(TSelectPageKW APage);

    // Puts AValue with operator AOp into field AField of the first row of AQBE (posted).
    static void SetCriterion(TQBEDataSetKW& AQBE, const QString& AField, TSQLCompOperator AOp, const QVariant& AValue);

    // The domain search: the Domains page lists exactly ADomainName.
    void ShowDomain(const QString& ADomainName);
    // Tables with a field of that domain / data element; the table criteria are emptied first.
    void SearchTblsUsingDomain(const QString& ADomainName);
    void SearchTblsUsingDataElement(const QString& ADataElementName);

    // Count and limit texts of a page's query ("No of Records: %s", "Limit exceeded!"), empty when closed.
    void RecordLabels(TSelectPageKW APage, QString& ACount, QString& ALimit);

    // The QBE datasets of the advanced search dialogs and filter bars.
    TQueryKW qryV_DD_Table, qryV_DD_View, qryV_DD_DataElement, qryV_DD_Domain, qryV_DD_DomainValue, qryDD_SubjectArea;
    TQBEDataSetKW qbeV_DD_Table, qbeSubjetArea_Table_Include, qbeSubjetArea_Table_Exclude, qbe_V_DD_Field;
    TQBEDataSetKW qbe_V_Field_Header, qbe_V_Field_Header2, qbe_V_Field_Header3, qbe_V_Field_Header4,
        qbe_V_Field_Header5, qbe_V_Field_Header6;
    TQBEDataSetKW qbe_DataElement, qbeV_DD_Table_GridCriterias;
    TQBEDataSetKW qbeV_DD_View, qbeSubjectArea_View_Include, qbeSubjectArea_View_Exclude,
        qbe_V_ViewElementsWithScreenText, qbe_V_View_Element, qbeV_DD_View_GridCriterias;
    TQBEDataSetKW qbeV_DD_DataElement, qbeV_DD_Domain;
    TDataSourceQBEKW dsV_DD_Table, dsV_DD_View, dsV_DD_DataElement, dsV_DD_Domain;
    TDataSourceKW dsV_DD_TableQBE, dsV_DD_ViewQBE, dsV_DD_DataElementQBE, dsV_DD_DomainQBE;
    TDataSourceKW dsV_DD_DomainValue, dsDD_SubjectArea;

    TQBEDataSetKW* Field_Header(int ARow); // rows 1 to 6 of the field patterns

private:
    // Follows the open repository's languages when the lists do; rebuilds the statements when they changed.
    void RefreshLanguage();
    // Puts the language rule into the statements of the lists and the description sub-selects.
    void ApplyLanguage();
    void InitQuery(TQueryKW& AQuery, const char* AEntity, const char* AOrder);
    void InitQBE(TQBEDataSetKW& AQBE, TQueryKW& AQuery, const char* AEntity, const QString& ATemplate);

    TMetaSourceKW& FMetaSource;
    TBrowseLanguageKW FLanguage;
};
