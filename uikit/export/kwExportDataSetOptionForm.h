#pragma once
// TfrmExportDataSetOptionsKW ("Data Export"): the modal dialog in which the user sets up a data-set export:
// target (file or clipboard) and file name, output encoding, header choices, Boolean texts, display texts
// or database values, field separator, record separator, field delimiter and, optionally, which fields are
// exported in which order. TExportDataSetKW::GetExportOptionsFromUser fills it, shows it and reads it back.
//
// OK is enabled only while the settings make an export possible (Boolean texts given, the other separator
// character given when "Other:" is chosen, a file name for the file target).
#include "export/kwExportDataSet.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;
class TFileDirEditKW;

class TfrmExportDataSetOptionsKW : public QDialog
{
public:
    explicit TfrmExportDataSetOptionsKW(QWidget* AParent = nullptr);
    ~TfrmExportDataSetOptionsKW() override;

    QString FileName() const;
    void SetFileName(const QString& AValue);
    bool FileNameVisible() const;
    void SetFileNameVisible(bool AValue);
    void SetFileNameReadOnly(bool AValue);
    void SetClipboardAllowed(bool AValue);
    bool ExportToClipBoard() const;
    void SetExportToClipBoard(bool AValue);
    bool WriteHeader() const;
    void SetWriteHeader(bool AValue);
    bool ColumnNamesInHeader() const;
    void SetColumnNamesInHeader(bool AValue);
    bool LogicalNames() const;
    void SetLogicalNames(bool AValue);
    bool RecordCountInHeader() const;
    void SetRecordCountInHeader(bool AValue);
    QString TrueString() const;
    void SetTrueString(const QString& AValue);
    QString FalseString() const;
    void SetFalseString(const QString& AValue);
    bool ExportDisplayTexts() const;
    void SetExportDisplayTexts(bool AValue);
    // The readers raise "Export Dataset: ..." when nothing is chosen (OK prevents that).
    TDatasetExportFieldSeparatorKW FieldSeparator() const;
    void SetFieldSeparator(TDatasetExportFieldSeparatorKW AValue);
    TDatasetExportStreamEncodingKW StreamEncoding() const;
    void SetStreamEncoding(TDatasetExportStreamEncodingKW AValue);
    QString OtherFieldSeparator() const;
    void SetOtherFieldSeparator(const QString& AValue);
    TDatasetExportFieldDelimiterKW FieldDelimiter() const;
    void SetFieldDelimiter(TDatasetExportFieldDelimiterKW AValue);
    TDatasetExportRecSepKW RecordSeparator() const;
    void SetRecordSeparator(TDatasetExportRecSepKW AValue);
    // The export fields: preset before InitFieldList, read back (in the order of "Export fields") after OK.
    TExportDataSetRelevantFieldListKW RelevantFields() const;
    void SetRelevantFields(const TExportDataSetRelevantFieldListKW& AFields) { FRelevantFields = AFields; }
    TGetFieldNameFuncKW OnGetFieldName;

    // Every field of ADataset becomes an available field; the preset export fields move to "Export
    // fields". Without a dataset (or AShowFieldList false) the field list is not offered.
    void InitFieldList(db::DataSet* ADataset, bool AShowFieldList);
    bool FieldsShowing() const { return FFieldsShowing; }
    void SetFieldsShowing(bool AValue);

    // Moves the selected item (or all items, one by one from the top) to the end of the other list.
    void MoveSelected(QListWidget* AFrom, QListWidget* ATo);
    void MoveAll(QListWidget* AFrom, QListWidget* ATo);

    QGroupBox *grpFileName, *grpFileHeader, *rgFieldSeparator, *pnlExport, *pnlRecordSep;
    QWidget *pnlTop, *pnlFields;
    QRadioButton *rbExportToFile, *rbExportToClipboard;
    TFileDirEditKW* edtFileName;
    QLabel* lblStreamEncoding;
    QComboBox* cboxStreamEncoding;
    QCheckBox *cbWriteHeader, *cbColumnNamesInHeader, *cbRecordCounterInHeader;
    QRadioButton *rbLogicalNames, *rbPhysicalNames;
    QButtonGroup* FSeparatorGroup;
    QRadioButton *rbSepNone, *rbSepComma, *rbSepSemicolon, *rbSepSpace, *rbSepTab, *rbSepOther;
    QLineEdit* edtFieldSeparator;
    QLabel *lblTrue, *lblFalse;
    QLineEdit *edtTrue, *edtFalse;
    QRadioButton *rbExportAsDisplayText, *rbExportAsDBValue;
    QLabel *lblRecSep, *lblFieldDelim;
    QComboBox *cboxRecSep, *cboxFieldDelim;
    QListWidget *lvDatasetFields, *lvRelevantFields;
    QToolButton *btnAddFields, *btnAddAllFields, *btnRemoveFields, *btnRemoveAllFields;
    QDialogButtonBox* buttons;
    QPushButton *btnOK, *btnCancel, *btnFields;

private:
    void UpdateControls();
    void UpdateOK();
    void UpdateCaptions();
    void OtherSeparatorEdited(const QString& AText);
    db::Field* FieldOf(int AIndex) const;

    bool FFieldListInitialized = false;
    bool FLastLogicalNamesSetting = true;
    bool FFieldsShowing = false;
    TExportDataSetRelevantFieldListKW FRelevantFields;
    db::DataSet* FDataSet = nullptr;
};
