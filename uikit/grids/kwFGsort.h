#pragma once
// The dialog "Define Field Sort-Order" in which the user composes the sort order of a grid's dataset:
// the visible columns not yet sorted on the left, the sort fields on the right (moved by dragging,
// double-click or Del), each ascending or descending, and the resulting ORDER BY text on request.
//
//     TfrmGridSortKW dlg;
//     dlg.Init(&grid);
//     if (S_ShowModal(dlg) == QDialog::Accepted)
//         TDataSetHelperKW::SetSortOrder(*ds, dlg.NewOrderBy());   // "NAME ASC;ID DESC"
#include <QDialog>
#include <QTreeWidget>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TDBGridKW;
namespace db {
class DataSet;
class Field;
} // namespace db

class TfrmGridSortKW : public QDialog
{
public:
    explicit TfrmGridSortKW(QWidget* AParent = nullptr);

    void Init(TDBGridKW* AGrid);
    // The order text after "Ok"; empty otherwise.
    const QString& NewOrderBy() const { return FNewOrderBy; }
    // The order text as composed now.
    QString OrderText() const;

    // Moves AItem to the other list, before the item at AIndex of the target (-1: at the end).
    void MoveItem(QTreeWidgetItem* AItem, int AIndex = -1);
    // Reorders within the sort fields: after ATarget when AItem stood above it, else before it.
    void MoveSortItem(QTreeWidgetItem* AItem, QTreeWidgetItem* ATarget);
    void SetDescending(bool AValue);
    void ToggleShowSQL();
    bool SQLShown() const;

    QTreeWidget* lvFields;
    QTreeWidget* lvSortFields;
    QCheckBox* cbDescending;
    QPushButton* btnShowSQL;
    QDialogButtonBox* buttons;
    QPlainTextEdit* memSQL;
    QWidget* pnlSQL;

    void done(int r) override;

private:
    class List;
    void AddField(QTreeWidget* AList, db::Field* AField, const QString& ASubItem, int AIndex = -1);
    static db::Field* FieldOf(const QTreeWidgetItem* AItem);
    void RefreshSQL();
    void SortSelectionChanged();

    db::DataSet* oDataSet = nullptr;
    QString FNewOrderBy;
};
