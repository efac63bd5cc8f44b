#pragma once
// The batch export's properties: the folder the files go to, the prefix and the extension of their
// names, kept in the program settings between runs.
#include <QDialog>
#include <QStringList>

class QDialogButtonBox;
class QGroupBox;
class QLineEdit;
class TFileDirEditKW;

class TfrmBatchExportProps : public QDialog
{
public:
    explicit TfrmBatchExportProps(QWidget* AParent = nullptr);

    // Fills the edits from the program settings.
    void FormActivate();
    // Stores the edits into the program settings when the dialog closed with OK.
    void FormClose(int AResult);
    void done(int AResult) override;

    QGroupBox* gbProps = nullptr;
    TFileDirEditKW* edtFlatFileBatchPath = nullptr;
    QLineEdit* edtFlatFileBatchPref = nullptr;
    QLineEdit* edtFlatFileBatchExt = nullptr;
    QDialogButtonBox* buttons = nullptr;
};

// "Export Source Data": asks for the batch properties, then exports the named tables with options
// dialog and progress log. Errors before the first file (unknown table, unsupported type) are shown.
void ShowERPSourceDataBatchExport(const QStringList& ATableNames);
