#pragma once
// The advanced search dialogs of the model overview: every field edits a query-by-example dataset of the
// owning overview, so their criteria and those of the overview's filter bar are the same; OK runs the
// overview's search. Created once per overview window, only hidden when closed.
#include "datasets/kwDBTables.h"
#include "datasets/kwDBTablesDataSource.h"

#include <QDialog>

#include <memory>
#include <vector>

class QTabWidget;
class TDBGridKW;
class TQBEDBFieldKW;
class TfrmSelect;

class TfrmSelectQBEBaseKW : public QDialog
{
public:
    explicit TfrmSelectQBEBaseKW(QWidget* AParent);
    ~TfrmSelectQBEBaseKW() override;

    TfrmSelect* FMainFrmSelect = nullptr;
    QTabWidget* PageControl = nullptr;
    // The search field of a dataset and column, null when the dialog has none.
    TQBEDBFieldKW* Field(const TQBEDataSetKW* AQBE, const QString& AField) const;
    // What the dialog calls the criterion of a dataset and column, for naming it elsewhere; empty when
    // the dialog has no such field.
    QString CriterionCaption(const TQBEDataSetKW* AQBE, const QString& AField) const;
    void ClearFilter();
    void done(int r) override;

protected:
    // ACaption names the criterion outside the dialog.
    TQBEDBFieldKW* AddField(QWidget* AParent, TQBEDataSetKW& AQBE, const QString& AField, TSQLCompOperator AOp,
                            const QString& ACaption);
    // A labelled row of a form; the criterion is called by its label unless ACaption names it.
    void AddRow(class QFormLayout* AForm, const QString& ALabel, TQBEDataSetKW& AQBE, const QString& AField,
                TSQLCompOperator AOp, const QString& ACaption = {});
    void AddSubjectAreaRows(class QFormLayout* AForm, TQBEDataSetKW& AInclude, TQBEDataSetKW& AExclude);
    TDataSourceKW& SourceOf(TQBEDataSetKW& AQBE);
    virtual bool IsTables() const = 0;
    void FinishLayout();
    QWidget* GridPage(TQBEDataSetKW& AQBE, const QString& AColumns);

private:
    std::vector<std::unique_ptr<TDataSourceKW>> FSources;
    std::vector<TDBGridKW*> FGrids; // the criteria grids, children of the dialog
    struct TFieldKW
    {
        TQBEDataSetKW* QBE;
        TQBEDBFieldKW* Field;
        QString Caption;
    };
    std::vector<TFieldKW> FFields;
    const TFieldKW* FindField(const TQBEDataSetKW* AQBE, const QString& AField) const;
};

class TfrmSelectTableQBE : public TfrmSelectQBEBaseKW
{
public:
    explicit TfrmSelectTableQBE(QWidget* AParent = nullptr);
    void Init(TfrmSelect* AFrm);
    // The up/down control of pattern row ARow (1 to 6).
    void PositUpDown(int ARow, bool AUp);

protected:
    bool IsTables() const override { return true; }
};

class TfrmSelectViewQBE : public TfrmSelectQBEBaseKW
{
public:
    explicit TfrmSelectViewQBE(QWidget* AParent = nullptr);
    void Init(TfrmSelect* oFrm);

protected:
    bool IsTables() const override { return false; }
};
