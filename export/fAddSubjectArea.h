#pragma once
// "Add Subject Areas": the modeless companion of the export wizard listing the repository's subject areas
// not yet selected; the user moves them into the wizard's selection by drag and drop or the menu.
#include <QDialog>
#include <QTreeWidget>

class QLabel;
class QPushButton;
class TfrmExportDMWizard;

// A list of subject areas (column 0 the name, column 1 the id) that takes drops from the lists of the
// export wizard and its picker.
class TSubjectAreaListView : public QTreeWidget
{
public:
    explicit TSubjectAreaListView(QWidget* AParent);
    // Called with the source list when a drop from an accepted list arrives.
    std::function<bool(TSubjectAreaListView* ASource)> AcceptsFrom;
    std::function<void(TSubjectAreaListView* ASource)> DroppedFrom;
    void AddArea(int AId, const QString& AName);
    QList<int> Ids() const;
    QSize sizeHint() const override;

protected:
    void dragEnterEvent(QDragEnterEvent* AEvent) override;
    void dragMoveEvent(QDragMoveEvent* AEvent) override;
    void dropEvent(QDropEvent* AEvent) override;
};

class TfrmAddSubjectArea : public QDialog
{
public:
    explicit TfrmAddSubjectArea(TfrmExportDMWizard* AOwner);

    TSubjectAreaListView* lvSubModels = nullptr;
    // Says why the list is empty (no subject area yet, or every one selected already).
    QLabel* lblEmpty = nullptr;
    QPushButton* btnAdd = nullptr;
    // Offered where the repository has no subject area yet: closes the wizard and opens the subject areas.
    QPushButton* btnOpenSubjectAreas = nullptr;
    // Lists every repository subject area not in the wizard's selection and not listed here yet.
    void Init(const TSubjectAreaListView& AListView);
    void popmnuAddToExportClick();

private:
    void UpdateState();

    TfrmExportDMWizard* FOwner;
    bool FRepositoryHasAreas = false;
};
