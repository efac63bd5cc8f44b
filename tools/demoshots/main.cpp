// Renders the main windows of the program on the Demo repository into PNG files: the first start (the
// repository manager over the main window, the manager alone), a Demo repository being filled, the main
// window with the model overview, the table details of a customer table, the subject areas with one area,
// the application hierarchy opened at the customer table, the relationships of the sales order table, the source data of a
// transparent table and of a pool table, and an ER diagram of customers and their sales orders; then, on the
// PeopleSoft Demo repository, the model overview, the details of the job table and the application tree, and on
// the SAP BW Demo repository a logical InfoCube sent to the ER diagrammer as its star. Run by
// scripts/screenshots.sh (under a virtual X server); not part of the tests.
//
//     talvex_demoshots <output folder> <definition file>
//
// The definition file is the one that ships beside the program; each Demo repository is filled from its
// sample source if it is still empty, as the program fills it when it is opened.
#include "DemoRepository.h"
#include "ProgramWindows.h"
#include "ERPModelExport.h"
#include "TalvexObj.h"
#include "actions/dmTalvexActions.h"
#include "dmTalvex.h"
#include "hierarchy/HierarchyWindowsRegister.h"
#include "sourcedata/fERPSourceDataBrowse.h"
#include "fERDiagrammer.h"
#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "application/kwLook.h"
#include "main/fMain.h"
#include "overview/BrowseWindowsRegister.h"
#include "overview/fSelect.h"
#include "overview/fSelectLists.h"
#include "repository/fRepositorySelect.h"
#include "windows/DemoFillProgress.h"
#include "psoft/ExtractPSoft.h"
#include "siebel/ExtractSiebel.h"
#include "jde/ExtractJDED.h"
#include "ebs/ExtractORAEBS.h"
#include "sap/ExtractSAP.h"
#include "sapbw/ExtractSAPBW.h"
#include "skema2ERDiagrammer.h"
#include "settings/Registry.h"
#include "settings/TalvexProgSettings.h"

#include "../shots/Shots.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressDialog>
#include <QScreen>
#include <QStyleFactory>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

QString gOutDir;
int gFailures = 0;

void Settle()
{
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QTest::qWait(20);
    }
}

void Save(const QImage& AImage, const QString& AName)
{
    shots::Save(AImage, gOutDir, AName, gFailures);
}

// The whole screen, frames of the window manager included: what a user sees at that moment.
void ShootScreen(const QString& AName)
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        Save(screen->grabWindow(0).toImage(), AName);
}

void Shoot(QWidget& AWindow, const QString& AName)
{
    shots::Shoot(AWindow, gOutDir, AName, gFailures, Settle);
}

// Nothing may wait for a user: boxes and dialogs are printed and answered as Escape would.
class TPrintedMessageBoxes : public TMessageBoxServiceKW
{
public:
    int Show(const TMessageBoxRequestKW& Request) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(Request.Caption), qPrintable(Request.Text));
        return Request.EscapeButton;
    }
};

void Fail(const QString& AText)
{
    ++gFailures;
    std::fprintf(stderr, "talvex_demoshots: %s\n", qPrintable(AText));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    S_InstallApplicationIcon();
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora"));
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: talvex_demoshots <output folder> <definition file>\n");
        return 2;
    }
    gOutDir = args.at(1);
    S_SetMessageBoxService(std::make_unique<TPrintedMessageBoxes>());
    // As the program: no application display name, which the window system would add to every title.
    // The repository manager of the first start is shot over the main window; every other dialog is
    // printed; all are answered as Escape would.
    S_SetModalRunner([](QDialog& ADialog) {
        if (dynamic_cast<TfrmRepositorySelect*>(&ADialog)) {
            ADialog.show();
            Settle();
            ShootScreen(QStringLiteral("first-start"));
            Shoot(ADialog, QStringLiteral("repository-manager"));
            ADialog.hide();
        } else {
            std::fprintf(stderr, "window: %s\n", qPrintable(ADialog.windowTitle()));
        }
        return int(QDialog::Rejected);
    });
    {
        TRegistryIniFile reg(TRegRootKey::CurrentUser, TTalvexProgSetting::OemVersionRegistryKey());
        reg.WriteString("Pref", "RepoIniFileName", QFileInfo(args.at(2)).absoluteFilePath());
        reg.WriteString("Pref", "CurrentRepoLanguage_ID", "E");
        reg.WriteBool("Pref", "GUI_QuestionBeforeClose", false);
    }
    TApplicationSkemaKW skema;
    auto actions = std::make_unique<TdmFrmTalvexActions>();
    // The windows and hooks as the program installs them; the manager's actions that open other windows
    // then do nothing (none is used here).
    InstallProgramWindows(*actions);
    TfrmRepositorySelect::Hooks.ShowRepositoryWizard = [](TTalvexRepoSetting&, bool) { return false; };
    TfrmRepositorySelect::Hooks.ShowRepositoryDBManager = [](TDBRepositoryMgrKW&,
                                                            const QList<TDBRepositoryMgrActionKW>&) {};
    TfrmRepositorySelect::Hooks.ShowRepositoryImpExp = [](bool, const TTalvexRepoSetting&, const TRunConnectedKW&) {};
    auto data = std::make_unique<TdmFrmTalvex>(&skema);
    data->DataModuleCreate();
    // Opened as the program opens it: its own size, within the screen.
    auto mainWindow = std::make_unique<TfrmMain>(*actions);
    S_FitWindowToScreen(*mainWindow);
    mainWindow->show();
    Settle();
    // The first start as the program makes it: the repository manager over the main window, the repository
    // used last (here none, so the Demo) selected.
    actions->Hooks.CreateRepositoryManager = [&] { return TfrmRepositorySelect::Create(mainWindow.get()); };
    mainWindow->FinalStartup();
    Settle();
    // A Demo repository opened the first time is filled as the program fills it, with its progress window;
    // the first such window is shot once the extraction itself runs.
    QString error;
    actions->Hooks.RepositoryOpened = [&] {
        if (!FillDemoRepositoryShowingProgress(mainWindow.get(), error))
            Fail(error);
    };
    bool fillShot = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* progress = qobject_cast<QProgressDialog*>(mainWindow->findChild<QWidget*>(QStringLiteral("dlgDemoFill")));
        if (fillShot || !progress || !progress->isVisible() || progress->value() <= progress->maximum() / 2 + 2)
            return;
        fillShot = true;
        ShootScreen(QStringLiteral("demo-filling"));
    });
    watch.start(50);
    actions->OpenRepository(QString::fromLatin1(DemoRepositoryName));
    if (!FillDemoRepositoryIfEmpty(error)) {
        Fail(error);
        return 1;
    }
    actions->UpdateFMainMenuItems();

    // The model overview with every table.
    actions->actView_ModelOverview->trigger();
    Settle();
    TfrmSelect* overview = nullptr;
    for (QWidget* w : mainWindow->findChildren<QWidget*>())
        if (!overview)
            overview = dynamic_cast<TfrmSelect*>(w);
    if (!overview) {
        Fail(QStringLiteral("no model overview"));
        return 1;
    }
    TSelectListsKW::SetCriterion(overview->Lists().qbeV_DD_Table, QStringLiteral("DD_TABLENAME"),
                                 TSQLCompOperator::SQLCompOp_Like, QStringLiteral("%"));
    overview->Search(TSelectPageKW::Tables);
    // Each window at the size and place it opened at, the others put away.
    // (the window shown last is not the active one until the events are through: the given one is taken)
    auto fill = [&](QWidget* AWindow = nullptr) {
        Settle();
        QMdiSubWindow* sub = mainWindow->MDIArea()->activeSubWindow();
        for (QWidget* w = AWindow; w; w = w->parentWidget())
            if (auto* s = qobject_cast<QMdiSubWindow*>(w)) {
                sub = s;
                break;
            }
        if (sub) {
            // The others are put away, so no frame of theirs shows at the edges of the picture.
            for (QMdiSubWindow* other : mainWindow->MDIArea()->subWindowList())
                if (other != sub)
                    other->hide();
            mainWindow->MDIArea()->setActiveSubWindow(sub);
        }
    };
    fill();
    Shoot(*mainWindow, QStringLiteral("demo-main-model-overview"));

    // The details of the customer master.
    if (QWidget* details = actions->Hooks.NewTableDetail ? actions->Hooks.NewTableDetail(QStringLiteral("KNA1")) : nullptr) {
        Q_UNUSED(details);
        fill();
        Shoot(*mainWindow, QStringLiteral("demo-table-details"));
    } else {
        Fail(QStringLiteral("no table details"));
    }

    // The subject areas with one area of customers, orders and materials: it lives only while it is shown,
    // so the Demo repository stays as extracted.
    {
        TDD_SubjectArea area;
        area.SetDD_SUBJECTAREA_ID(area.GetNewSubject_Area_Id());
        area.SetDD_SUBJECTAREANAME(QStringLiteral("Customers, orders and materials"));
        TEntityObjSQLHelperKW::DBWrite(area, TEntityObjDBWriteMode::objdbInsert);
        for (const char* table : {"KNA1", "VBAK", "VBAP", "MARA", "A004"})
            area.AddTableItem(QString::fromLatin1(table));
        actions->ShowFormSubjectAreas();
        if (QWidget* w = actions->GetFirstFormOfClass(QStringLiteral("TfrmSubjectAreas"))) {
            if (actions->Hooks.InitSubjectAreas)
                actions->Hooks.InitSubjectAreas(w, area.DD_SUBJECTAREA_ID());
            fill(w);
            Shoot(*mainWindow, QStringLiteral("demo-subject-areas"));
            if (QMdiSubWindow* sub = mainWindow->MDIArea()->activeSubWindow())
                sub->close();
            Settle();
        } else {
            Fail(QStringLiteral("no subject areas window"));
        }
        area.DBDeleteWithMembers();
    }

    // The application hierarchy opened at the customer master.
    actions->ERPHierarchyShowByTableName(-1, QStringLiteral("KNA1"));
    if (QWidget* w = actions->GetFirstFormOfClass(QStringLiteral("TfrmERPHierarchy"))) {
        fill(w);
        Shoot(*mainWindow, QStringLiteral("demo-application-hierarchy"));
    } else {
        Fail(QStringLiteral("no application hierarchy"));
    }

    // The relationships of the sales order header.
    actions->TableRelationShow(QStringLiteral("VBAK"));
    if (QWidget* w = actions->GetFirstFormOfClass(QStringLiteral("TfrmTableRelationships"))) {
        fill(w);
        Shoot(*mainWindow, QStringLiteral("demo-table-relationships"));
    } else {
        Fail(QStringLiteral("no table relationships"));
    }

    // The source data of a transparent table and of a pool table, read from the sample source.
    for (const auto& [table, shot] : {std::pair{"KNA1", "demo-source-data"}, std::pair{"A004", "demo-source-data-pool"}}) {
        TDD_Table t;
        t.SetDD_TABLENAME(QString::fromLatin1(table));
        TEntityObjSQLHelperKW::DBRead(t);
        actions->ERPSourceDataShow(t.DD_TABLENAME(), t.PHYSICAL_TABLENAME(),
                                   TDD_TableType_Enum::TypeToString(t.DD_TABLETYPE()));
        TfrmERPSourceDataBrowse* browse = nullptr;
        for (QMdiSubWindow* sub : mainWindow->MDIArea()->subWindowList(QMdiArea::CreationOrder))
            if (auto* b = dynamic_cast<TfrmERPSourceDataBrowse*>(sub->widget()))
                browse = b; // the one opened last
        if (browse && browse->windowTitle().contains(QString::fromLatin1(table))) {
            fill(browse);
            Shoot(*mainWindow, QString::fromLatin1(shot));
        } else {
            Fail(QStringLiteral("no source data of ") + QString::fromLatin1(table));
        }
    }

    // A model export of a subject area that lives only while the model is built, so the repository stays as
    // extracted; the export's errors are reported.
    const auto exportArea = [&](const QString& AName, const QStringList& ATables, TERPModelExportTargetType ATarget,
                                int AParentLevel) {
        TDD_SubjectArea area;
        area.SetDD_SUBJECTAREA_ID(area.GetNewSubject_Area_Id());
        area.SetDD_SUBJECTAREANAME(AName);
        TEntityObjSQLHelperKW::DBWrite(area, TEntityObjDBWriteMode::objdbInsert);
        for (const QString& table : ATables)
            area.AddTableItem(table);
        ERPModelExportEnvironment().ProgSetting = TalvexProgSetting;
        ERPModelExportEnvironment().RepoSetting = TalvexRepoSetting;
        auto ex = std::make_unique<TERPModelExport>();
        ex->LimitParentPKLevel = AParentLevel;
        ex->LimitParentNonPKLevel = AParentLevel;
        ex->LimitChildLevel = 0;
        ex->TargetFileName = QDir(QDir::tempPath()).filePath(QStringLiteral("talvex-demoshots.mta"));
        try {
            ex->BuildAndExportModel({area.DD_SUBJECTAREA_ID()}, ATarget);
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
        }
        area.DeleteItems();
        TEntityObjSQLHelperKW::DBDelete(area);
        QFile::remove(ex->TargetFileName);
        return ex;
    };

    // An ER diagram of customers and sales orders with their parents.
    {
        const auto ex = exportArea(QStringLiteral("Customers and orders"), {QStringLiteral("KNA1"), QStringLiteral("VBAK")},
                                   TERPModelExportTargetType::erp_modexp_targettype_MTACompare, 1);
        if (ex->Meta()) {
            TERDiagramModelInfoKW info;
            TfrmERDiagrammer* diagrammer = OpenERDiagrammer(ex->Meta(), info, nullptr);
            Shoot(*diagrammer, QStringLiteral("demo-er-diagrammer"));
            diagrammer->close();
            delete diagrammer;
        } else {
            Fail(QStringLiteral("no model"));
        }
    }
    // The other shipped Demo repositories, each filled from its sample source: the model overview, a table's
    // details and the application tree opened at that table (or at a business component).
    const auto shootSample = [&](const char* ARepository, const QString& APrefix, const QString& ATable,
                                 const std::function<void()>& AOpenHierarchy) {
        for (QMdiSubWindow* sub : mainWindow->MDIArea()->subWindowList())
            sub->close();
        Settle();
        actions->OpenRepository(QString::fromLatin1(ARepository));
        if (!FillDemoRepositoryIfEmpty(error)) {
            Fail(error);
            return;
        }
        actions->UpdateFMainMenuItems();
        actions->actView_ModelOverview->trigger();
        Settle();
        TfrmSelect* overview = nullptr;
        for (QWidget* w : mainWindow->findChildren<QWidget*>())
            if (auto* o = dynamic_cast<TfrmSelect*>(w); o && o->isVisible())
                overview = o;
        if (overview) {
            TSelectListsKW::SetCriterion(overview->Lists().qbeV_DD_Table, QStringLiteral("DD_TABLENAME"),
                                         TSQLCompOperator::SQLCompOp_Like, QStringLiteral("%"));
            overview->Search(TSelectPageKW::Tables);
            fill(overview);
            Shoot(*mainWindow, APrefix + QStringLiteral("-model-overview"));
        } else {
            Fail(QStringLiteral("no model overview of ") + QString::fromLatin1(ARepository));
        }
        if (QWidget* details = actions->Hooks.NewTableDetail ? actions->Hooks.NewTableDetail(ATable) : nullptr) {
            fill(details);
            Shoot(*mainWindow, APrefix + QStringLiteral("-table-details"));
        } else {
            Fail(QStringLiteral("no table details of ") + ATable);
        }
        AOpenHierarchy();
        if (QWidget* w = actions->GetFirstFormOfClass(QStringLiteral("TfrmERPHierarchy"))) {
            fill(w);
            Shoot(*mainWindow, APrefix + (APrefix == u"jde" ? QStringLiteral("-system-code-hierarchy")
                                                              : QStringLiteral("-application-hierarchy")));
        } else {
            Fail(QStringLiteral("no application hierarchy of ") + QString::fromLatin1(ARepository));
        }
    };
    shootSample(PSoftDemoRepositoryName, QStringLiteral("psoft"), QStringLiteral("JOB"),
                [&] { actions->ERPHierarchyShowByTableName(-1, QStringLiteral("JOB")); });
    shootSample(JDEDemoRepositoryName, QStringLiteral("jde"), QStringLiteral("F4211"),
                [&] { actions->ERPHierarchyShowByTableName(-1, QStringLiteral("F4211")); });
    // E-Business Suite: the application tree opened at the invoice lines table.
    shootSample(EBSDemoRepositoryName, QStringLiteral("ebs"), QStringLiteral("AP_INVOICE_LINES_ALL"),
                [&] { actions->ERPHierarchyShowByTableName(-1, QStringLiteral("AP_INVOICE_LINES_ALL")); });
    // Siebel: the screen tree opened at the account business component.
    shootSample(SiebelDemoRepositoryName, QStringLiteral("siebel"), QStringLiteral("S_ORG_EXT"), [&] {
        actions->ERPHierarchyShowByViewName(2, TDD_ViewType_Enum::TypeToString(TDD_ViewType::dd_viewtype_BO1),
                                            QStringLiteral("ACCOUNT"));
    });
    // SAP BW: the logical sales cube with its dimensions and characteristics, as the application tree adds it
    // to a subject area ("Snowflake Logical Model"), sent to the ER diagrammer.
    for (QMdiSubWindow* sub : mainWindow->MDIArea()->subWindowList())
        sub->close();
    Settle();
    actions->OpenRepository(QString::fromLatin1(SAPBWDemoRepositoryName));
    if (!FillDemoRepositoryIfEmpty(error)) {
        Fail(error);
    } else {
        TDD_Table fact;
        fact.SetDD_TABLENAME(QStringLiteral("/LXC/FZSALES"));
        const std::unique_ptr<TDD_TableList> cube =
            fact.CreateFactAddTableList(TDD_SAPBWTable_FactAddMode::dd_sapbwtable_LogiFact_add_l2);
        QStringList tables;
        for (const TDD_Table* t : *cube)
            tables << t->DD_TABLENAME();
        exportArea(QStringLiteral("Sales cube"), tables, TERPModelExportTargetType::erp_modexp_targettype_ERDiagrammer,
                   0);
        TfrmERDiagrammer* diagrammer = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmERDiagrammer*>(w); d && d->isVisible())
                diagrammer = d;
        if (diagrammer) {
            Shoot(*diagrammer, QStringLiteral("sapbw-er-star"));
            diagrammer->close();
        } else {
            Fail(QStringLiteral("no ER diagrammer of the SAP BW cube"));
        }
    }
    if (!fillShot)
        std::fprintf(stderr, "talvex_demoshots: every Demo was filled already: no picture of a fill "
                             "(remove bin/Demo/*.sqlite and build the Demo targets for one)\n");
    mainWindow->close();
    Settle();
    mainWindow.reset();
    data.reset();
    actions.reset();
    return gFailures == 0 ? 0 : 1;
}
