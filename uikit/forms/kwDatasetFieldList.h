#pragma once
// Field controls generated at run time for the attributes of a dataset's meta entity, so that a window
// need not design one control per column. Two layouts:
//   - a filter panel: one row of query-by-example field controls with their labels above them, side by
//     side, bound to the data source of a QBE dataset (the search strip of the standard grid form);
//   - detail pages: one column of labelled field controls (with unit labels) per tab of a tab widget,
//     continued on further tabs captioned "Detail (" + a number + ")" when a tab is full.
// The controls belong to the window passed in; the field objects to their list.
#include "datasets/kwObjDataSet.h"
#include "kwDBFields.h"
#include "objects/kwStdObj.h"

#include <QTabWidget>

class QFormLayout;

class TQBEDBFieldKW;

enum class TDatasetFieldTypeKW { dftDBField, dftQBEField };

using TDatasetFilterAttrLinkListKW = QList<TAttributeLinkKW*>;

class TDatasetFieldKW
{
public:
    explicit TDatasetFieldKW(TDatasetFieldTypeKW AFieldType) : FFieldType(AFieldType) {}
    virtual ~TDatasetFieldKW();
    TDatasetFieldKW(const TDatasetFieldKW&) = delete;
    TDatasetFieldKW& operator=(const TDatasetFieldKW&) = delete;

    // Creates the control and its label below AForm; false without attribute link or domain.
    virtual bool Init(TAttributeLinkKW* AAttrLink, QWidget* AForm);
    void AddToParent(QWidget* AParent, db::DataSource* ADataSource);
    void UnhookFromParent();
    // The natural width of the control for its field's display width (Tag of the control afterwards).
    int CalcWidth();
    void QBEAdjustWidth(bool AQBEActive);
    bool IsMemoOrImageField() const;
    // Height of the control: its editor's (memo, image and rich text several lines).
    int ControlHeight() const;

    TCustomDBFieldKW* DBField() const { return FDatasetField; }
    TQBEDBFieldKW* QBEField() const;
    TLabelKW* FieldLabel() const { return FLabel; }
    bool Shortened() const { return FShortened; }
    int NaturalWidth() const { return FNaturalWidth; }
    int FieldLabelGap = 8;

protected:
    TDatasetFieldTypeKW FFieldType;
    QPointer<TCustomDBFieldKW> FDatasetField;
    QPointer<TLabelKW> FLabel;
    // The window the controls were made for: they return to it while the pages they sat on are rebuilt.
    QPointer<QWidget> FForm;
    bool FShortened = false;
    bool FFieldWidthCalculated = false;
    int FNaturalWidth = 0;
};

class TDatasetFilterFieldKW : public TDatasetFieldKW
{
public:
    using TDatasetFieldKW::TDatasetFieldKW;
    // The column of label above control, as wide as the natural width (plus 20) cut to AMaxWidth.
    QWidget* AddToFilterPanel(QWidget* APanel, db::DataSource* ADataSource, int AMaxWidth);
};

class TDatasetDetailFieldKW : public TDatasetFieldKW
{
public:
    using TDatasetFieldKW::TDatasetFieldKW;
    ~TDatasetDetailFieldKW() override;
    bool Init(TAttributeLinkKW* AAttrLink, QWidget* AForm) override;
    TLabelKW* UnitLabel() const { return FUnitLabel; }
    // Places label, control and unit label as one row of AForm on ASheet.
    void AddToPage(QWidget* ASheet, QFormLayout* AForm, db::DataSource* ADataSource);
    // Takes the controls off their page back to the window, so that the page may go.
    void DetachFromPage();

private:
    QPointer<TLabelKW> FUnitLabel;
    // The holder of control and unit label on a page.
    QPointer<QWidget> FRow;
};

class TDatasetFieldListKW
{
public:
    explicit TDatasetFieldListKW(TDatasetFieldTypeKW AFieldType) : FFieldType(AFieldType) {}
    virtual ~TDatasetFieldListKW() = default;
    TDatasetFieldListKW(const TDatasetFieldListKW&) = delete;
    TDatasetFieldListKW& operator=(const TDatasetFieldListKW&) = delete;

    void AddDatasetField(TAttributeLinkKW* AAttrLink, QWidget* AForm);
    void UnhookComponents();
    bool InQBEMode() const { return FInQBEMode; }
    void SetInQBEMode(bool AValue);
    int Count() const { return int(FFields.size()); }
    TDatasetFieldKW* Field(int AIndex) const { return FFields.at(std::size_t(AIndex)).get(); }
    TDatasetFieldKW* FieldByName(const QString& AAttrLinkName) const;
    int MaximumWidth = 150;

protected:
    virtual std::unique_ptr<TDatasetFieldKW> CreateField() = 0;

    TDatasetFieldTypeKW FFieldType;
    std::vector<std::unique_ptr<TDatasetFieldKW>> FFields;
    db::DataSource* FDataSource = nullptr;
    bool FInQBEMode = false;
    bool FUnhooked = true;
};

class TDatasetFieldFilterListKW : public TDatasetFieldListKW
{
public:
    TDatasetFieldFilterListKW() : TDatasetFieldListKW(TDatasetFieldTypeKW::dftQBEField) {}
    void InitFromList(const TDatasetFilterAttrLinkListKW& AAttrList, db::DataSource* ADataSource, QWidget* AForm);
    // Lays the fields out side by side in APanel's layout (created when it has none), from AInsertAt on.
    void BuildFilterPanel(QWidget* APanel, int AInsertAt = 0);
    int FilterFieldFieldGap = 10;

protected:
    std::unique_ptr<TDatasetFieldKW> CreateField() override;
};

class TDatasetFieldDetailListKW : public TDatasetFieldListKW
{
public:
    explicit TDatasetFieldDetailListKW(TDatasetFieldTypeKW AFieldType) : TDatasetFieldListKW(AFieldType) {}
    ~TDatasetFieldDetailListKW() override;

    void InitFromList(const TDatasetFilterAttrLinkListKW& AAttrList, TDataSourceBaseKW* ADataSource, QWidget* AForm);
    // The attribute links of the query's entity whose field exists and is visible, in attribute order.
    void InitFromQuery(TQueryKW& AQuery, TDataSourceBaseKW* ADataSource, QWidget* AForm);
    // The same for the entity of the object dataset's entity-object list.
    void InitFromObjDataSet(TObjDataSetKW& AObjDS, TDataSourceBaseKW* ADataSource, QWidget* AForm);
    // Every field takes its width again (after a switch between data and QBE mode).
    void UpdateFieldWidths();
    // Stacks the fields on the tabs; raises "Please use PageControls with at least one Tab-Sheet".
    void BuildDetailPages(QTabWidget* APageControl);
    // How many fields each tab holds after the last build.
    QList<int> FieldsPerPage() const { return FFieldsPerPage; }

protected:
    std::unique_ptr<TDatasetFieldKW> CreateField() override;

private:
    // The QBE data source whose mode the list follows, and the handler it had before (called on, and
    // given back when the list goes).
    TDataSourceBaseKW* FQBESource = nullptr;
    TDataSourceBaseKW::TDSModeAfterEvent FOldOnAfterQBEOnOff;
    QList<int> FFieldsPerPage;
    bool FAlreadyBuilt = false;
};
