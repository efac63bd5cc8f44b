#pragma once
// The modal rich-text dialog: a rich-text field editor with tool bar and ruler for one field of a dataset,
// OK and Cancel. Grids open it for rich-text cells. Cancel (or Escape) puts the field's value back as it
// was when the dialog opened; OK leaves the edited value in the record for the caller to post.
//
//     TfrmRTFEditor dlg;
//     dlg.Init(&dataSource, "NOTE", false);
//     S_ShowModal(dlg);
#include <QDialog>

class QDialogButtonBox;
class TDBRTFEditKW;
namespace db {
class DataSource;
} // namespace db

class TfrmRTFEditor : public QDialog
{
public:
    explicit TfrmRTFEditor(QWidget* AParent = nullptr);

    // Raises "Error: TfrmRTFEditor.Init DataSource=nil or DataSource.DataSet=nil!" or
    // "Error: TfrmRTFEditor.Init Field "<name>" not found!".
    void Init(db::DataSource* ADataSource, const QString& ADataField, bool AReadOnly);
    // The field's value when the dialog opened.
    const QString& OldData() const { return oldData; }

    TDBRTFEditKW* fldRTF;
    QDialogButtonBox* pnlButtons;

    // Escape and Cancel come here as a rejection: the field gets its old value back.
    void done(int r) override;

private:
    QString oldData;
};
