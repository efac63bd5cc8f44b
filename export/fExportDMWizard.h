#pragma once
// "Export Data Model As...": the user picks subject areas, a target with its file and the building
// options, and runs the export while a log tree shows its progress. Every choice is remembered in the
// program settings; each run gets a new model exporter.
#include "ERPModelExport.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QSpinBox;
class QStackedWidget;
class QWidget;
class TLogTreeKW;
class TSubjectAreaListView;
class TfrmAddSubjectArea;

// The live log of a model export run: node texts with their time, the status line, the counters, and a
// check for Stop at every change so that a stop takes effect while the run is in its loops.
void InstallModelExportLogTreeEvents(TLogTreeKW& ALogTree, QLabel& AStatus,
                                     std::function<TERPModelExport*()> ARunningExport,
                                     std::function<void()> AUpdateCounters);

class TfrmExportDMWizard : public QDialog
{
public:
    explicit TfrmExportDMWizard(QWidget* AParent = nullptr);
    ~TfrmExportDMWizard() override;

    // The file a save dialog chose (tests and runs without a display answer it themselves).
    static std::function<QString(QWidget*, const QString& ACaption, const QString& AFileName)>& SaveFileNameProvider();
    // Shows the subject-area window of the browser for one area, read-only; installed by the browser.
    static std::function<void(QWidget*, int ASubjectAreaID)>& ShowSubjectAreaHook();
    // Opens the subject-area window of the program (offered where the repository has no subject area yet;
    // the wizard closes first); empty where there is none.
    static std::function<void()>& OpenSubjectAreasHook();
    // The export types offered: those whose target exists.
    static QList<TExportType> OfferedExportTypes();

    QStackedWidget* pgcExport = nullptr;
    TSubjectAreaListView* lvSubjectArea = nullptr;
    QButtonGroup* rgpExportType = nullptr;
    QLabel* lblFileName = nullptr;
    QLineEdit* edtFileName = nullptr;
    QWidget* pnlFile = nullptr;
    // The system-architecture target's model and the diagram in it, by name.
    QWidget* pnlKandor = nullptr;
    QLineEdit* edtKandor_ModelName = nullptr;
    QLineEdit* edtKandor_DiagramName = nullptr;
    QWidget* grpErwinVersion = nullptr;
    QWidget* grpErwinNotation = nullptr;
    QButtonGroup* rbgERwinVer = nullptr;
    QButtonGroup* rbgERwinNotation = nullptr;
    QSpinBox* edtLimitParentPKLevel = nullptr;
    QSpinBox* edtLimitParentNonPKLevel = nullptr;
    QSpinBox* edtLimitChildLevel = nullptr;
    QComboBox* cbLimitChildType = nullptr;
    QSpinBox* edtLimitNoOfEntities = nullptr;
    QCheckBox* cbLimitUsePhysTableNames = nullptr;
    QLabel* lblLimitUsePhysTableNames = nullptr;
    // Says why the chosen target cannot run on this system.
    QLabel* lblUnavailable = nullptr;
    QLabel* lblStatus = nullptr;
    // The Add and Remove buttons beside the subject-area list.
    QWidget* pnlSubjectAreaButtons = nullptr;
    QLabel* lblEntities = nullptr;
    QLabel* lblAttributes = nullptr;
    QLabel* lblDomains = nullptr;
    QLabel* lblRels = nullptr;
    TLogTreeKW* FLogTree = nullptr;
    QPushButton* btnBack = nullptr;
    QPushButton* btnExport = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnStopExport = nullptr;
    QPushButton* btnSchemabankEditor = nullptr;
    QPointer<TfrmAddSubjectArea> oAddFrm;

    TERPModelExport* ModelExport() const { return FERPModelExport.get(); }
    bool Running() const { return FRunning; }
    // The export type chosen for the user before any was saved.
    TExportType FirstUseExportType() const;
    // The repository's subject areas ordered by id.
    QList<std::pair<int, QString>> RepositorySubjectAreas() const;
    void MoveSelected(TSubjectAreaListView* ASrcList, TSubjectAreaListView* ADstList);
    void btnExportClick();
    void btnBackClick();
    void btnStopExportClick();
    void actAddSubjectAreaExecute();
    // Where the picker may not cover the wizard: the list's header and rows and the buttons beside them (screen
    // coordinates).
    QRect SubjectAreaListInSight() const;
    void actRemoveSubAreasExecute();
    void actRemoveAllSubjectAreasExecute();
    void mnuExportLogTreeClick();
    void RunExport();
    void SelectExportType(TExportType AType);
    TExportType SelectedExportType() const;
    // Why the chosen target cannot run on this system (a modelling tool without an automation server
    // here); empty when it can.
    QString UnavailableReason() const;

private:
    TTalvexProgSetting& Prog() const;
    QWidget* CreatePage(const QString& ATitle, const QString& AIntro);
    void UpdateButtons();
    void ShowTypeFields();
    // The file name the chosen target wrote last goes into the file name field.
    void OfferTargetFileName();
    bool CheckPage2();
    void SetCounters(bool AReset);

    std::unique_ptr<TERPModelExport> FERPModelExport;
    std::unique_ptr<TTalvexProgSetting> FOwnProgSetting;
    bool FRunning = false;
};
