/*
 * Runs a modal dialog around a data-bound rich-text edit. Init must bind the field before the
 * dialog is shown, and it keeps the field's starting text in oldData. On closing, done() either
 * pushes the edited text into the record or puts oldData back, depending on the result and the
 * dataset's state.
 */
#include "kwFrmRTF.h"

#include "kwDBCtrNav.h"
#include "kwDBRTFEditor.h"
#include "utils/kwError.h"

#include "db/DataSource.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

TfrmRTFEditor::TfrmRTFEditor(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmRTFEditor"));
    setWindowTitle(QStringLiteral("Dialog"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(9, 9, 9, 9);
    fldRTF = new TDBRTFEditKW(this);
    fldRTF->setObjectName(QStringLiteral("fldRTF"));
    fldRTF->SetToolbarSettings(
        TRTFToolbarSettingsKW{TRTFToolbarSettingKW::ToolbarControls, TRTFToolbarSettingKW::ToolbarRuler});
    // Stays read-only until Init binds a field and sets the mode asked for.
    fldRTF->SetReadOnly(true);
    // The whole tool bar shows (nothing behind its overflow button), above room for a few paragraphs.
    fldRTF->setMinimumSize(std::max(540, fldRTF->Form()->tbToolbar->sizeHint().width() + 4), 280);
    lay->addWidget(fldRTF, 1);
    pnlButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pnlButtons->setObjectName(QStringLiteral("Panel1"));
    lay->addWidget(pnlButtons);
    connect(pnlButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pnlButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void TfrmRTFEditor::Init(db::DataSource* ADataSource, const QString& ADataField, bool AReadOnly)
{
    // Both checks come before any binding, so a wrong call leaves the edit unbound.
    if (!ADataSource || !ADataSource->GetDataSet())
        SchemabankError(QStringLiteral("Error: TfrmRTFEditor.Init DataSource=nil or DataSource.DataSet=nil!"));
    db::Field* field = ADataSource->GetDataSet()->FindField(ADataField);
    if (!field)
        SchemabankErrorFmt(QStringLiteral("Error: TfrmRTFEditor.Init Field \"%S\" not found!"), {ADataField});
    fldRTF->SetDataSource(ADataSource);
    fldRTF->SetDataField(ADataField);
    fldRTF->SetReadOnly(AReadOnly);
    pnlButtons->button(QDialogButtonBox::Cancel)->setVisible(!AReadOnly);
    if (AReadOnly)
        setWindowTitle(windowTitle() + QStringLiteral(" [read only]"));
    // Must be taken before the user can edit, because done() restores the field from it after a
    // rejection.
    oldData = field->AsString();
}

// Acts only while the dataset is in Edit, Insert or SetKey state; otherwise the field is left
// alone. It neither posts nor cancels the record, so the caller still has to finish the edit.
void TfrmRTFEditor::done(int r)
{
    if (db::Field* f = fldRTF->Field()) {
        db::DataSet* ds = f->GetDataSet();
        const db::DataSetState s = ds->State();
        const bool editing = s == db::DataSetState::Edit || s == db::DataSetState::Insert || s == db::DataSetState::SetKey;
        if (r == QDialog::Accepted && editing)
            fldRTF->DataLink().UpdateRecord(); // the edited text goes into the record
        else if (r != QDialog::Accepted && editing)
            f->SetAsString(oldData);
    }
    QDialog::done(r);
}
