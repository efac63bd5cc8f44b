#pragma once
// "Expand Subject Area": a three-page wizard that grows a subject area along the repository's parent and
// child relationships. The model exporter walks the relationships within the chosen limits; the wizard
// keeps only the tables and views of the model it built and lets the user hand any of them to the
// subject area selected in the open subject-area window (popup or drag and drop).
#include "actions/dmTalvexActions.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeView;
class TDD_SubjectArea;
class TERPModelExport;
class TLogTreeKW;
class TSubjectAreaMembersModelKW;

class TfrmSubjectAreaExpand : public QWidget, public TBrowserWindowKW
{
public:
    static constexpr int PageLevels = 0;
    static constexpr int PageStatus = 1;
    static constexpr int PageResult = 2;

    explicit TfrmSubjectAreaExpand(QWidget* AParent = nullptr);
    ~TfrmSubjectAreaExpand() override;

    // Reads the subject area; raises when it does not exist.
    void Init(int ADD_SubjectAreaID);
    int DD_SubjectAreaID() const;
    QString DD_SubjectAreaName() const;
    QString BrowserObjectKey() const override { return QString::number(DD_SubjectAreaID()); }

    void btnBackClick();
    // Next: checks and stores the limits on page 1, runs the expansion on pages 1 and 2.
    void btnExportClick();
    void btnStopExportClick();
    // The popup of the result list as it would open (for tests and the menu itself).
    void mnuPopLVSubjectAreaMembersPopup();
    void mnuPopLVSubjectAreaMembers_AddSelectedItemsToSubjectAreaClick();
    void mnuPopLVSubjectAreaMembers_SelectedAllClick();

    int CurrentPage() const;
    bool Running() const { return FRunning; }
    TDD_SubjectArea& Result() const { return *FDD_SubjectAreaRes; }
    TERPModelExport* Exporter() const { return FERPModelExport.get(); }
    QList<int> SelectedResultRows() const;

    QLabel* lblHeader;
    QStackedWidget* pcPages;
    QSpinBox *edtLimitParentPKLevel, *edtLimitParentNonPKLevel, *edtLimitChildLevel, *edtLimitNoOfEntities;
    QComboBox* cbLimitChildType;
    QCheckBox* cbLimitIncludeOrgTabViewsToResult;
    QLabel *lblStatus, *lblNoEntities, *lblNoRelations;
    TLogTreeKW* FLogTree;
    QTreeView* lvSubjectAreaMembers;
    TSubjectAreaMembersModelKW* ResultModel;
    QMenu* mnuPopLVSubjectAreaMembers;
    QAction *mnuAddSelectedItems, *mnuSelectAll;
    QPushButton *btnBack, *btnExport, *btnCancel, *btnStopExport;
    QLabel *lblHint, *lblElementsCount;

protected:
    void closeEvent(class QCloseEvent* AEvent) override;

private:
    void RunExpand();
    void UpdateButtons();
    void SetCounters(bool AReset);

    std::unique_ptr<TDD_SubjectArea> FDD_SubjectArea;
    std::unique_ptr<TDD_SubjectArea> FDD_SubjectAreaRes;
    std::unique_ptr<TERPModelExport> FERPModelExport;
    // The exporter's CSV target writes here, never over the user's own export file.
    QTemporaryDir FWorkDir;
    bool FRunning = false;
};
