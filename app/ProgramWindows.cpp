// What the program wires into the action module at start (ProgramWindows.h).
#include "ProgramWindows.h"

#include "DemoRepository.h"
#include "sap/ExtractSAPRFC.h"
#include "ERPModelExport.h"
#include "actions/dmTalvexActions.h"
#include "details/BrowseHooks.h"
#include "hierarchy/HierarchyWindowsRegister.h"
#include "tableprops/fTablePropExport.h"
#include "dmTalvex.h"
#include "fCompareModels.h"
#include "fERDiagrammer.h"
#include "fExportDMWizard.h"
#include "ebs/ExtractORAEBS.h"
#include "jde/ExtractJDED.h"
#include "kwfDBExplorer.h"
#include "application/kwAppl.h"
#include "kwCompSaver.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "main/fMain.h"
#include "overview/BrowseWindowsRegister.h"
#include "repository/fRepositorySelect.h"
#include "repository/fRepositoryWizard.h"
#include "repository/RepositoryImpExp.h"
#include "repository/kwDBRepositoryMgrForm.h"
#include "sap/ExtractSAP.h"
#include "sapbw/ExtractSAPBW.h"
#include "psoft/ExtractPSoft.h"
#include "siebel/ExtractSiebel.h"
#include "settings/TalvexProgSettings.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "skema2ERDiagrammer.h"
#include "sourcedata/fBatchExportProps.h"
#include "sourcedata/fERPSourceDataBrowse.h"
#include "windows/DemoFillProgress.h"
#include "windows/fCreateSQLScripts.h"
#include "windows/fExtractWizard.h"
#include "windows/fRepositoryImpExp.h"
#include "windows/fSubjectAreasExpand.h"
#include "subjectareas/fSubjectAreas.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
#include <memory>

void InstallProgramWindows(TdmFrmTalvexActions& AActions)
{
    TdmFrmTalvexActions* actions = &AActions;
    RegisterBrowseWindows(*actions);
    // The application hierarchy and the table property list; the list's table model is the model exporter's.
    RegisterHierarchyWindows(*actions);
    TfrmTablePropExport::LoadModel() = [](const QString& ATableName) -> std::unique_ptr<TERPModelExportBase> {
        auto exporter = std::make_unique<TERPModelExport>();
        exporter->LoadMetaModel(ATableName);
        return exporter;
    };
    // Windows of the higher layers the browser starts.
    actions->Hooks.OpenERDiagrammer = [] { OpenERDiagrammer(nullptr, {}, nullptr); };
    // The extractors the program offers, found by the repository's ERP type.
    RegisterExtractSAPClasses();
    RegisterExtractSAPBWClasses();
    RegisterExtractPSoftClasses();
    RegisterExtractSiebelClasses();
    RegisterExtractJDEDClasses();
    RegisterExtractORAEBSClasses();
    // SAP through RFC: the repository wizard's test and the extraction's RFC route.
    InstallSAPRFCConnectivity();
    // ERP Extract: the extraction wizard on the current repository, with the reason when it cannot start.
    actions->Hooks.CreateExtractWizard = [](QString& AError) -> std::unique_ptr<QDialog> {
        return TfrmExtractWizard::Create(frmMain, AError);
    };
    // "Change" on the wizard's source page edits the source part of the repository definition.
    TfrmExtractWizard::ShowRepositoryWizardModifySource = [](TTalvexRepoSetting& ASetting) {
        return ShowRepositoryWizardModifySource(ASetting);
    };
    // A real run replaces the content the browser's windows show: they close as on a repository switch.
    TfrmExtractWizard::RepositoryAboutToBeOverwritten = [a = actions] { a->CloseRepositoryWindows(); };
    // The Demo repositories ship empty; the first opening of one, at start or from the repository manager,
    // extracts its sample source beside the program.
    actions->Hooks.RepositoryOpened = [] {
        // An import that never ended left the repository partial: say so and offer it again.
        TRepositoryImportMark mark;
        if (ReadRepositoryImportMark(mark)) {
            if (S_DBoxYesNo(RepositoryImportInterruptedText(mark)) == mrYes) {
                TfrmRepositoryImpExp window(QApplication::activeWindow());
                window.Init(TRepositoryImpExpMode::RepoImpExpMode_Import);
                S_SetOfferedPath(*window.edtFieldName, mark.Archive);
                S_ShowModal(window);
            }
            return;
        }
        if (!DemoRepositoryNeedsFilling()) {
            QString interrupted;
            if (RepositoryExtractionInterrupted(interrupted))
                S_WBox(interrupted);
            return;
        }
        QString error;
        if (!FillDemoRepositoryShowingProgress(frmMain, error))
            S_WBoxRes(QStringLiteral("The Demo repository could not be filled from the sample source.\r\n\r\n"
                                     "Reason: %S"),
                      {error});
    };
    // Grid layouts are the user's own, kept in the program's settings file (the program has no logins).
    SetGridSettingsStoreKW(std::make_unique<TLocalGridSettingsStoreKW>(TTalvexProgSetting::OemVersionRegistryKey()));
    // The folder each kind of file dialog used last is the user's own too.
    S_SetLastFolderSettingsKey(TTalvexProgSetting::OemVersionRegistryKey());
    // Model export: the wizard reads the settings of the repository open when it starts.
    RegisterERDiagrammerExportTarget();
    actions->Hooks.CreateExportDMWizard = []() -> std::unique_ptr<QDialog> {
        ERPModelExportEnvironment().ProgSetting = TalvexProgSetting;
        ERPModelExportEnvironment().RepoSetting = TalvexRepoSetting;
        return std::make_unique<TfrmExportDMWizard>();
    };
    // The database explorer on the repository connection, read-only: only statements that read are sent. It
    // is a window of the main window's work area, as the browser's own windows are.
    S_SetDBExplMDIHost([](QWidget* AForm) {
        if (frmMain)
            frmMain->AddMDIChild(AForm);
    });
    actions->Hooks.ShowDBBrowser = [] {
        if (!dmFrmTalvex || !frmMain)
            return;
        TDBExplorerKW launcher(frmMain);
        launcher.Connection = &dmFrmTalvex->dbRepo();
        launcher.Schemabank = &dmFrmTalvex->SkemaTalvex();
        launcher.ReadOnlyForm = true;
        launcher.ExpertMode = false;
        launcher.ShowMDIChildForm();
    };
    actions->RegisterFormClass(QStringLiteral("TfrmCompareSubmodels"),
                               {[]() -> std::unique_ptr<QWidget> {
                                    ERPModelExportEnvironment().ProgSetting = TalvexProgSetting;
                                    return std::make_unique<TfrmCompareSubmodels>();
                                },
                                TFormKindKW::fkModeless, false});
    // The SQL script window of one table.
    RegisterCreateSQLScriptsWindow(*actions);
    BrowseHooks().CreateSQLScriptsForTableShow = [a = actions](const QString& ATableName,
                                                                      const QString& APhysicalName,
                                                                      const QString& ATableTypeCode) {
        a->CreateSQLScriptsForTableShow(ATableName, APhysicalName, ATableTypeCode);
    };
    // Subject areas: the expansion window (one per subject area) and the export wizard's read-only member list.
    actions->RegisterFormClass(QStringLiteral("TfrmSubjectAreaExpand"),
                               {[] { return std::make_unique<TfrmSubjectAreaExpand>(); }, TFormKindKW::fkMDIChild, false});
    actions->Hooks.InitSubjectAreaExpand = [](QWidget* AWindow, int ASubjectAreaID) {
        ERPModelExportEnvironment().ProgSetting = TalvexProgSetting;
        ERPModelExportEnvironment().RepoSetting = TalvexRepoSetting;
        auto* w = dynamic_cast<TfrmSubjectAreaExpand*>(AWindow);
        if (w && !S_ShowErrors([&] { w->Init(ASubjectAreaID); }))
            w->close();
    };
    TfrmExportDMWizard::ShowSubjectAreaHook() = [](QWidget* AOwner, int ASubjectAreaID) {
        ShowSubjectAreaMembersModal(AOwner, ASubjectAreaID);
    };
    // Opened once the closing wizard has returned.
    TfrmExportDMWizard::OpenSubjectAreasHook() = [a = actions] {
        QTimer::singleShot(0, a, [a] { a->ShowFormSubjectAreas(); });
    };
    // Source data: the browse window of one table (its Init opens the table or gives the reason) and
    // the batch export of the model overview's tables.
    actions->RegisterFormClass(QStringLiteral("TfrmERPSourceDataBrowse"),
                               {[] { return std::make_unique<TfrmERPSourceDataBrowse>(); }, TFormKindKW::fkMDIChild, false});
    actions->Hooks.InitTableWindow = [next = actions->Hooks.InitTableWindow](
                                         QWidget* AWindow, const QString& ATableName, const QString& ASQLTableName,
                                         const QString& ATableTypeCode, QString& AError) {
        if (auto* w = dynamic_cast<TfrmERPSourceDataBrowse*>(AWindow)) {
            const TDD_TableType type = TDD_TableType_Enum::StringToType(ATableTypeCode);
            if (type != TDD_TableType::dd_tabletype_SAPPool && !IsPhysicalDBTableType(type)) {
                AError = QStringLiteral("ERPSourceDataQueryClass_By_DD_TableType: DD_TableType not supported!");
                return false;
            }
            try {
                return w->Init(ATableName, ASQLTableName, AError, type);
            } catch (const std::exception& e) { // the source connection would not open
                AError = QString::fromUtf8(e.what());
                return false;
            }
        }
        return next ? next(AWindow, ATableName, ASQLTableName, ATableTypeCode, AError) : true;
    };
    BrowseHooks().ERPSourceDataShow = [a = actions](const QString& ATableName, const QString& APhysicalName,
                                                           const QString& ATableTypeCode) {
        a->ERPSourceDataShow(ATableName, APhysicalName, ATableTypeCode);
    };
    BrowseHooks().ExportSourceData = [](const QStringList& ATableNames) { ShowERPSourceDataBatchExport(ATableNames); };
    actions->Hooks.CreateRepositoryManager = [] { return TfrmRepositorySelect::Create(frmMain); };
    TfrmRepositorySelect::Hooks.ShowRepositoryWizard = [](TTalvexRepoSetting& ASetting, bool AEditMode) {
        return AEditMode ? ShowRepositoryWizardModifyAll(ASetting) : ShowRepositoryWizardNew(ASetting);
    };
    TfrmRepositorySelect::Hooks.ShowRepositoryDBManager = ShowDBRepositoryMgrForm;
    // The wizard's grant script shows in the program's SQL script window.
    TfrmRepositoryWizard::Hooks.ShowGrantSQL = [](const QStringList& ALines) {
        TfrmCreateSQLScripts window;
        window.InitGrants(ALines, true);
    };
    TfrmRepositoryWizard::Hooks.ExtractorInfo =
        [](TERPType AERPType) -> std::optional<TRepositoryWizardExtractorInfoKW> {
        if (ExtractorClassNameForERPType(AERPType).isEmpty())
            return std::nullopt;
        std::unique_ptr<TExtractorBase> extractor;
        try {
            extractor = ExtractorClassForERPType(AERPType)();
        } catch (const std::exception&) {
            return std::nullopt; // a class named but not registered in this build
        }
        if (!extractor)
            return std::nullopt;
        TRepositoryWizardExtractorInfoKW info;
        for (TSQLServerTypeKW t : extractor->SourceSQLServerTypeSet())
            info.SourceServerTypes << t;
        if (std::unique_ptr<QStringList> tables = extractor->SourceGrantTableNameList())
            info.SourceGrantTables = *tables;
        return info;
    };
    TfrmRepositorySelect::Hooks.ShowRepositoryImpExp = ShowRepositoryImpExpModal;
}
