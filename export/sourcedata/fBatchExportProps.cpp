/*
 * Asks for folder, prefix and extension of the batch files and then runs the batch. The dialog
 * reads the program settings when it is built and writes them back on OK, and the exporter takes
 * its paths from there, so the settings link the two steps. ShowERPSourceDataBatchExport keeps
 * that order and turns exceptions into a message box.
 */
#include "fBatchExportProps.h"

#include "ERPSourceDataExport.h"
#include "application/kwDialogUtils.h"
#include "settings/TalvexProgSettings.h"
#include "stdcontrols/kwStdCtrFolder.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmBatchExportProps::TfrmBatchExportProps(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmBatchExportProps"));
    setWindowTitle(QStringLiteral("Batch Export Properties"));
    auto* top = new QVBoxLayout(this);
    gbProps = new QGroupBox(QStringLiteral("Select Batch Export Properties"), this);
    auto* form = new QFormLayout(gbProps);
    edtFlatFileBatchPath = new TFileDirEditKW(gbProps);
    edtFlatFileBatchPath->setObjectName(QStringLiteral("edtFlatFileBatchPath"));
    edtFlatFileBatchPath->Style = TFileDirEditStyleKW::sdfDirSelect;
    edtFlatFileBatchPath->setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    edtFlatFileBatchPref = new QLineEdit(gbProps);
    edtFlatFileBatchPref->setObjectName(QStringLiteral("edtFlatFileBatchPref"));
    edtFlatFileBatchExt = new QLineEdit(QStringLiteral(".exp"), gbProps);
    edtFlatFileBatchExt->setObjectName(QStringLiteral("edtFlatFileBatchExt"));
    form->addRow(QStringLiteral("Path to export the Files:"), edtFlatFileBatchPath);
    form->addRow(QStringLiteral("Prefix for the Files:"), edtFlatFileBatchPref);
    form->addRow(QStringLiteral("Extention for the Files:"), edtFlatFileBatchExt);
    top->addWidget(gbProps);
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttons);
    // Runs last, as it needs the edits to exist; without program settings the initial .exp stays
    // in the extension field.
    FormActivate();
}

void TfrmBatchExportProps::FormActivate()
{
    if (!TalvexProgSetting)
        return;
    S_SetOfferedPath(*edtFlatFileBatchPath, TalvexProgSetting->ExpFlatFileBatchPath);
    edtFlatFileBatchPref->setText(TalvexProgSetting->ExpFlatFileBatchPref);
    edtFlatFileBatchExt->setText(TalvexProgSetting->ExpFlatFileBatchExt);
}

// Accept and reject both end in done, so this one place can hold back OK while Cancel passes
// without the folder check. An empty path or the name of a plain file is refused as well, since
// isDir is false for both.
void TfrmBatchExportProps::done(int AResult)
{
    // The files go into an existing folder; the dialog stays open until one is given.
    if (AResult == QDialog::Accepted && !QFileInfo(edtFlatFileBatchPath->text()).isDir()) {
        S_WBox(QStringLiteral("The folder \"") + edtFlatFileBatchPath->text() + QStringLiteral("\" does not exist."));
        return;
    }
    // The settings are written before the base class ends the modal run, so the caller finds them
    // up to date.
    FormClose(AResult);
    QDialog::done(AResult);
}

void TfrmBatchExportProps::FormClose(int AResult)
{
    if (AResult != QDialog::Accepted || !TalvexProgSetting)
        return;
    TalvexProgSetting->ExpFlatFileBatchPath = edtFlatFileBatchPath->text();
    TalvexProgSetting->ExpFlatFileBatchPref = edtFlatFileBatchPref->text();
    TalvexProgSetting->ExpFlatFileBatchExt = edtFlatFileBatchExt->text();
    TalvexProgSetting->WriteToReg_Options_ExpFlatFileBatch();
}

void ShowERPSourceDataBatchExport(const QStringList& ATableNames)
{
    {
        // The block destroys the dialog before the export opens its own windows.
        TfrmBatchExportProps props;
        if (S_ShowModal(props) != QDialog::Accepted)
            return;
    }
    try {
        TERPSourceDataExport exporter;
        // Must follow the dialog: Init builds the file names from the settings that OK has just
        // stored.
        exporter.Init(ATableNames);
        exporter.ExportTables(true, true);
    } catch (const std::exception& e) {
        S_EBox(QString::fromUtf8(e.what()));
    }
}
