// The export wizard run offscreen: restored selection, the picker, page checks, the run with its live
// log and counters, Stop, and the comparison dialog. With TALVEX_SCREENSHOT_DIR set, the pages are also
// written there as PNG files.
#include "ExportTestSupport.h"
#include "ExportWizardSupport.h"

#include "ScriptedDialogs.h"
#include "application/kwLook.h"
#include "fAddSubjectArea.h"
#include "fCompareModels.h"
#include "fExportDMWizard.h"
#include "logging/kwLogTree.h"
#include "stdcontrols/kwStdCtrFolder.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPointer>
#include <QCoreApplication>
#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QScreen>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>

using namespace exporttest;
using talvex::test::ScriptedMessageBoxes;

namespace {

void Shot(QWidget& AWidget, const QString& AName)
{
    if (const QString out = qEnvironmentVariable("TALVEX_SCREENSHOT_DIR"); !out.isEmpty()) {
        // At the size the program opens the window.
        if (!AWidget.isVisible())
            S_FitWindowToScreen(AWidget);
        AWidget.grab().save(QDir(out).filePath(AName));
    }
}

class ExportWizard : public SalesRepository
{
protected:
    void SetUp() override
    {
        SalesRepository::SetUp();
        Prog = std::make_unique<TTalvexProgSetting>();
        Prog->ExpSubjectAreas = QStringLiteral("1|Sales|2|Renamed");
        ERPModelExportEnvironment().ProgSetting = Prog.get();
    }
    void TearDown() override
    {
        ERPModelExportEnvironment().ProgSetting = nullptr;
        SalesRepository::TearDown();
    }
    std::unique_ptr<TTalvexProgSetting> Prog;
};

TEST_F(ExportWizard, TheSubjectAreaPickerOpensBesideTheWizardNotOverItsList)
{
    TfrmExportDMWizard w;
    const QRect screen = w.screen()->availableGeometry();
    w.setGeometry(QRect(screen.topLeft(), w.minimumSizeHint()));
    w.show();
    w.btnExportClick();
    w.actAddSubjectAreaExecute();
    ASSERT_TRUE(w.oAddFrm);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w.oAddFrm->frameGeometry().intersects(w.frameGeometry()))
        << w.oAddFrm->frameGeometry().x() << "," << w.oAddFrm->frameGeometry().y() << " beside " << w.width();
    EXPECT_TRUE(screen.contains(w.oAddFrm->frameGeometry()));
    w.oAddFrm->close();
}

// A wizard that leaves the screen no room beside it: the picker covers part of it, but not the Add and Remove
// buttons.
TEST_F(ExportWizard, ThePickerLeavesTheAddAndRemoveButtonsInSightWhereItMustCoverTheWizard)
{
    TfrmExportDMWizard w;
    const QRect screen = w.screen()->availableGeometry();
    w.setGeometry(screen);
    w.show();
    w.btnExportClick();
    w.actAddSubjectAreaExecute();
    ASSERT_TRUE(w.oAddFrm);
    QCoreApplication::processEvents();
    const QRect buttons(w.pnlSubjectAreaButtons->mapToGlobal(QPoint(0, 0)), w.pnlSubjectAreaButtons->size());
    for (const char* name : {"btnAddSubjectAreas", "btnRemoveSubjectAreas"}) {
        const auto* button = w.pnlSubjectAreaButtons->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_TRUE(button && button->isVisible()) << name;
        EXPECT_TRUE(buttons.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()))) << name;
    }
    const QRect picker = w.oAddFrm->frameGeometry();
    EXPECT_FALSE(picker.intersects(buttons)) << picker.x() << "," << picker.y() << " " << picker.width() << "x"
                                             << picker.height() << " over the buttons at " << buttons.x() << ","
                                             << buttons.y();
    EXPECT_TRUE(screen.contains(picker));
    // The list stays readable: its header and each row whole, name and id (it showed "Sa..." in a strip).
    const TSubjectAreaListView* list = w.lvSubjectArea;
    ASSERT_GE(list->topLevelItemCount(), 1);
    const auto onScreen = [](const QWidget* AWidget, const QRect& ARect) {
        return QRect(AWidget->mapToGlobal(ARect.topLeft()), ARect.size());
    };
    EXPECT_FALSE(picker.intersects(onScreen(list->header(), list->header()->rect()))) << "over the list's header";
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QRect row = list->visualItemRect(list->topLevelItem(i));
        const QRect whole(QPoint(0, row.top()), QSize(list->viewport()->width(), row.height()));
        EXPECT_FALSE(picker.intersects(onScreen(list->viewport(), whole))) << "over row " << i;
    }
    w.oAddFrm->close();
}

// Where the room beside the wizard is enough for the picker as it shows its content (with subject areas to
// offer it has no "Open Subject Areas" button), the picker goes there and leaves the wizard whole.
TEST_F(ExportWizard, ThePickerTakesTheRoomBesideTheWizardThatItsContentNeeds)
{
    QSize pickerMinimum, pickerSize;
    {
        TfrmExportDMWizard probe;
        probe.show();
        probe.btnExportClick();
        probe.actAddSubjectAreaExecute();
        ASSERT_TRUE(probe.oAddFrm);
        ASSERT_FALSE(probe.oAddFrm->btnOpenSubjectAreas->isVisible());
        pickerMinimum = probe.oAddFrm->minimumSizeHint();
        pickerSize = probe.oAddFrm->sizeHint();
        probe.oAddFrm->close();
    }
    TfrmExportDMWizard w;
    const QRect screen = w.screen()->availableGeometry();
    // The room on the right takes the picker at its least width and its frame, not more; the room on the
    // left takes less than the picker's own width (the wizard may reach past the screen's left edge).
    const int right = pickerMinimum.width() + 20;
    const int width = w.minimumSizeHint().width();
    const int left = screen.width() - right - width;
    ASSERT_LT(left, pickerSize.width()) << "the screen is too wide for the case";
    // As tall as the screen: no room above or below.
    w.setGeometry(QRect(QPoint(screen.left() + left, screen.top()), QSize(width, screen.height())));
    w.show();
    QCoreApplication::processEvents(); // the window takes its place on the screen
    w.btnExportClick();
    w.actAddSubjectAreaExecute();
    ASSERT_TRUE(w.oAddFrm);
    QCoreApplication::processEvents();
    const QRect picker = w.oAddFrm->frameGeometry();
    EXPECT_FALSE(picker.intersects(w.frameGeometry()))
        << picker.x() << "," << picker.y() << " " << picker.width() << " beside " << w.frameGeometry().x() << " "
        << w.frameGeometry().width();
    EXPECT_TRUE(screen.contains(picker));
    w.oAddFrm->close();
}

// The wizard opens with room for the fields of every target: choosing one, with its file name, model names or
// versions, never resizes it.
TEST_F(ExportWizard, ChoosingATargetKeepsTheWizardsSize)
{
    TfrmExportDMWizard w;
    w.show();
    QCoreApplication::processEvents();
    const QSize opened = w.size();
    w.btnExportClick();
    w.btnExportClick();
    ASSERT_EQ(w.pgcExport->currentIndex(), 2) << "the targets' page";
    // Each target after one that asks for no file, so that its fields come up anew.
    for (TExportType t : TfrmExportDMWizard::OfferedExportTypes()) {
        SCOPED_TRACE(int(t));
        w.SelectExportType(TExportType::expType_ZerixCorundPF);
        QCoreApplication::processEvents();
        w.SelectExportType(t);
        QCoreApplication::processEvents();
        EXPECT_EQ(w.size(), opened);
        // Every field the target shows has the room it needs in the wizard as it opened (else the next
        // layout of the window would widen it).
        for (QWidget* fields : {w.pnlFile, w.pnlKandor, w.grpErwinVersion, w.grpErwinNotation}) {
            if (fields->isVisible()) {
                EXPECT_GE(fields->width(), fields->minimumSizeHint().width()) << fields->objectName().toStdString();
            }
        }
    }
}

TEST_F(ExportWizard, RunsACsvExportWithTheLiveLogAndRemembersTheChoices)
{
    TfrmExportDMWizard w;
    S_FitWindowToScreen(w);
    w.show();
    Shot(w, QStringLiteral("export-wizard-0.png"));
    w.btnExportClick();
    ASSERT_EQ(w.pgcExport->currentIndex(), 1);
    // The renamed area is not restored.
    EXPECT_EQ(w.lvSubjectArea->Ids(), QList<int>{1});
    w.actAddSubjectAreaExecute();
    ASSERT_TRUE(w.oAddFrm);
    EXPECT_EQ(w.oAddFrm->lvSubModels->Ids(), QList<int>{2});
    w.actAddSubjectAreaExecute(); // the same window again, nothing twice
    EXPECT_EQ(w.oAddFrm->lvSubModels->Ids(), QList<int>{2});
    Shot(*w.oAddFrm, QStringLiteral("export-picker.png"));
    // The picker's own texts: its caption, the drag-and-drop hint and the button that closes it.
    EXPECT_EQ(w.oAddFrm->windowTitle(), QStringLiteral("Add Subject Areas"));
    auto* hint = w.oAddFrm->findChild<QLabel*>(QStringLiteral("lblHint"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->text().startsWith(QStringLiteral("Add a Subject Area by \"Drag and Drop\" ")))
        << hint->text().toStdString();
    auto* ok = w.oAddFrm->findChild<QPushButton*>(QStringLiteral("btnOk"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text(), QStringLiteral("Ok"));
    w.oAddFrm->lvSubModels->topLevelItem(0)->setSelected(true);
    w.oAddFrm->popmnuAddToExportClick();
    EXPECT_EQ(w.lvSubjectArea->Ids(), (QList<int>{1, 2}));
    EXPECT_EQ(w.oAddFrm->lvSubModels->topLevelItemCount(), 0);
    Shot(w, QStringLiteral("export-wizard-1.png"));
    w.oAddFrm->close();

    w.btnExportClick();
    ASSERT_EQ(w.pgcExport->currentIndex(), 2);
    EXPECT_EQ(Prog->ExpSubjectAreas, QStringLiteral("1|Sales|2|Customers"));
    w.SelectExportType(TExportType::expType_CSVFile);
    // The picture shows a file where a user keeps one, not the test's folder.
    w.edtFileName->setText(QStringLiteral("/home/user/exports/sales-model"));
    Shot(w, QStringLiteral("export-wizard-2.png"));
    w.edtFileName->setText(Work.filePath(QStringLiteral("wizard")));
    w.btnExportClick();
    ASSERT_EQ(w.pgcExport->currentIndex(), 3);
    EXPECT_EQ(w.edtFileName->text(), Work.filePath(QStringLiteral("wizard.dat")));

    w.edtLimitParentPKLevel->setValue(1);
    w.edtLimitParentNonPKLevel->setValue(2);
    {
        ScriptedMessageBoxes boxes{mrOk};
        w.btnExportClick(); // identifying below non-identifying: warning, stays
        EXPECT_EQ(w.pgcExport->currentIndex(), 3);
    }
    w.edtLimitParentNonPKLevel->setValue(1);
    Shot(w, QStringLiteral("export-wizard-3.png"));
    QStringList statusSeen;
    int nodesDuringRun = 0;
    w.FLogTree->OnChangeLogs = [&, prev = w.FLogTree->OnChangeLogs](TLogTreeMessageKW* m) {
        prev(m);
        statusSeen << w.lblStatus->text();
        nodesDuringRun = std::max(nodesDuringRun, w.FLogTree->topLevelItemCount());
    };
    ScriptedMessageBoxes boxes{mrOk};
    w.btnExportClick();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("CSV export finished.\r\n\r\nCSV Model Exchange File: %1 created")
                                          .arg(Work.filePath(QStringLiteral("wizard.dat"))));
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Export finished"));
    EXPECT_GT(nodesDuringRun, 0);
    EXPECT_TRUE(statusSeen.contains(QStringLiteral("Transfer Table VBAK")));
    EXPECT_EQ(w.lblEntities->text(), QStringLiteral("4"));
    EXPECT_TRUE(QFile::exists(Work.filePath(QStringLiteral("wizard.dat"))));
    EXPECT_EQ(Prog->ExpLimitParentPKLevel, 1);
    EXPECT_EQ(Prog->ExpType, TExportType::expType_CSVFile);
    EXPECT_EQ(w.btnCancel->text(), QStringLiteral("Close"));
    EXPECT_TRUE(w.btnStopExport->isVisible());
    EXPECT_FALSE(w.btnStopExport->isEnabled());
    // A long status (a statement, a path) is cut at the window's edge: the window asks for no more room.
    const int width = w.width();
    w.FLogTree->LogList().UpdateStatusText(QString(400, u'x'));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.lblStatus->text(), QString(400, u'x'));
    EXPECT_LE(w.minimumSizeHint().width(), width);
    EXPECT_EQ(w.width(), width);
    w.lblStatus->setText(QStringLiteral("Export finished"));
    w.FLogTree->expandAll();
    Shot(w, QStringLiteral("export-wizard-4.png"));
}

TEST_F(ExportWizard, StopEndsTheRunAsTerminatedByTheUser)
{
    TfrmExportDMWizard w;
    w.btnExportClick();
    w.btnExportClick();
    w.SelectExportType(TExportType::expType_MTACompare);
    w.edtFileName->setText(Work.filePath(QStringLiteral("stop.txt")));
    w.btnExportClick();
    EXPECT_EQ(w.edtFileName->text(), Work.filePath(QStringLiteral("stop.mta")));
    bool stopped = false;
    w.FLogTree->OnChangeLogs = [&, prev = w.FLogTree->OnChangeLogs](TLogTreeMessageKW* m) {
        if (w.Running() && !stopped && m && m->LogTitle().startsWith(QLatin1String("Table: "))) {
            stopped = true; // one press of the button
            w.btnStopExportClick();
        }
        prev(m);
    };
    ScriptedMessageBoxes boxes{mrOk};
    w.btnExportClick();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Export terminated by the user"));
    EXPECT_EQ(w.lblStatus->text(), QStringLiteral("Export terminated by the user"));
}

TEST_F(ExportWizard, PageChecksKeepTheUserOnThePage)
{
    Prog->ExpSubjectAreas.clear();
    TfrmExportDMWizard w;
    w.btnExportClick();
    {
        ScriptedMessageBoxes boxes{mrOk};
        w.btnExportClick();
        EXPECT_EQ(boxes.Shown().at(0).Text, QStringLiteral("Please select at least one subject area!"));
        EXPECT_EQ(w.pgcExport->currentIndex(), 1);
    }
    w.lvSubjectArea->AddArea(1, QStringLiteral("Sales"));
    w.btnExportClick();
    w.SelectExportType(TExportType::expType_CSVFile);
    QFile existing(Work.filePath(QStringLiteral("report.txt")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    w.edtFileName->setText(existing.fileName());
    {
        ScriptedMessageBoxes boxes{mrNo};
        w.btnExportClick();
        EXPECT_EQ(boxes.Shown().at(0).Text,
                  QStringLiteral("The file report.txt already exists. Do you want to replace the existing file?"));
        EXPECT_EQ(boxes.Shown().at(0).DefaultButton, mrNo);
        EXPECT_EQ(w.pgcExport->currentIndex(), 2);
        EXPECT_EQ(w.edtFileName->text(), existing.fileName()); // an extension stays
    }
    w.edtFileName->setText(Work.filePath(QStringLiteral("no/such/x.dat")));
    {
        ScriptedMessageBoxes boxes{mrOk};
        w.btnExportClick();
        EXPECT_EQ(boxes.Shown().at(0).Text, QStringLiteral("File path is not valid! Please define a valid file name"));
    }
    // Only targets that exist are offered (those of modelling tools too, which say when they cannot
    // run here); the unknown type never.
    const QList<TExportType> offered = TfrmExportDMWizard::OfferedExportTypes();
    EXPECT_TRUE(offered.contains(TExportType::expType_CSVFile));
    EXPECT_TRUE(offered.contains(TExportType::expType_Pd));
    EXPECT_FALSE(offered.contains(TExportType::expType_Unknown));
}

// The system-architecture target needs a model and a diagram name instead of a file; both are kept with
// the target's settings and offered again.
TEST_F(ExportWizard, TheSystemArchitectureTargetAsksForAModelAndADiagramNameAndKeepsThem)
{
    Prog->ExpKandorModelName = QStringLiteral("SalesModel");
    Prog->ExpKandorDiagramName = QStringLiteral("Orders");
    Prog->WriteToReg_Options_ExpKandor();
    TfrmExportDMWizard w;
    ASSERT_TRUE(ShownOnTheTargetPage(w));
    w.SelectExportType(TExportType::expType_ZerixCorundPF);
    EXPECT_TRUE(w.pnlKandor->isVisibleTo(&w));
    EXPECT_FALSE(w.pnlFile->isVisibleTo(&w));
    EXPECT_EQ(w.edtKandor_ModelName->text(), "SalesModel");
    EXPECT_EQ(w.edtKandor_DiagramName->text(), "Orders");
    Shot(w, QStringLiteral("export-wizard-model-names.png"));
    struct Case
    {
        const char* Model;
        const char* Diagram;
        const char* Warning;
    };
    for (const Case& c : {Case{"", "Orders", "Please define a model name!"},
                          Case{"  ", "", "Please define a model name!"},
                          Case{"SalesModel", " ", "Please define a diagram name!"}}) {
        SCOPED_TRACE(c.Warning);
        w.edtKandor_ModelName->setText(QString::fromLatin1(c.Model));
        w.edtKandor_DiagramName->setText(QString::fromLatin1(c.Diagram));
        ScriptedMessageBoxes boxes{mrOk};
        w.btnExportClick();
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, QString::fromLatin1(c.Warning));
        EXPECT_EQ(w.pgcExport->currentIndex(), 2);
    }
    w.edtKandor_ModelName->setText(QStringLiteral("Finance"));
    w.edtKandor_DiagramName->setText(QStringLiteral("Ledger"));
    w.btnExportClick();
    EXPECT_EQ(w.pgcExport->currentIndex(), 3);
    TTalvexProgSetting stored;
    stored.ReadFromReg_Options_ExtKandor();
    EXPECT_EQ(stored.ExpKandorModelName, "Finance");
    EXPECT_EQ(stored.ExpKandorDiagramName, "Ledger");
    w.btnBackClick();
    w.SelectExportType(TExportType::expType_CSVFile);
    EXPECT_FALSE(w.pnlKandor->isVisibleTo(&w)) << "other targets ask for no names";
}

TEST_F(ExportWizard, ComparisonDialogShowsTheReport)
{
    for (const char* f : {"a.mta", "b.mta"}) {
        TERPModelExport ex;
        ex.TargetFileName = Work.filePath(QString::fromLatin1(f));
        ex.BuildAndExportModel({f[0] == 'a' ? 1 : 2}, TERPModelExportTargetType::erp_modexp_targettype_MTACompare);
    }
    auto* dlg = new TfrmCompareSubmodels;
    dlg->edRefModel->setText(Work.filePath(QStringLiteral("a.mta")));
    dlg->edNewModel->setText(Work.filePath(QStringLiteral("missing.mta")));
    {
        ScriptedMessageBoxes boxes{mrOk};
        dlg->btnCompareClick();
        EXPECT_TRUE(boxes.Shown().at(0).Text.startsWith(QLatin1String("New model file does not exist! (")));
    }
    dlg->edNewModel->setText(Work.filePath(QStringLiteral("b.mta")));
    dlg->btnCompareClick();
    EXPECT_TRUE(dlg->mmoResult->toPlainText().contains(QLatin1String("KNA1")));
    dlg->resize(dlg->sizeHint().width() * 2, dlg->sizeHint().height() * 2);
    Shot(*dlg, QStringLiteral("export-compare.png"));
    dlg->close();
}

// Both comparison files offer the folder of the last comparison file, selected: a full path typed at once
// replaces it instead of being appended to it ("/home/me//home/me/sales1.mta"), and End keeps the folder
// to add a name to.
TEST_F(ExportWizard, TheComparisonFilesOfferTheLastFolderSelected)
{
    Prog->ExpMTACompareFileName = Work.filePath(QStringLiteral("sales0.mta"));
    const QString folder = QFileInfo(Prog->ExpMTACompareFileName).path() + u'/';
    TfrmCompareSubmodels dlg;
    dlg.setAttribute(Qt::WA_DeleteOnClose, false);
    EXPECT_EQ(dlg.edRefModel->text(), folder);
    EXPECT_EQ(dlg.edNewModel->text(), folder);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    ASSERT_EQ(QApplication::focusWidget(), dlg.edRefModel) << "the dialog opens in its first file field";
    const QString typed = Work.filePath(QStringLiteral("sales1.mta"));
    QTest::keyClicks(dlg.edRefModel, typed);
    EXPECT_EQ(dlg.edRefModel->text(), typed);
    // The second field keeps its offered folder selected until it gets the focus.
    dlg.edNewModel->setFocus();
    QTest::keyClicks(dlg.edNewModel, typed);
    EXPECT_EQ(dlg.edNewModel->text(), typed);
    S_SetOfferedPath(*dlg.edNewModel, folder);
    QTest::keyClick(dlg.edNewModel, Qt::Key_End);
    QTest::keyClicks(dlg.edNewModel, QStringLiteral("sales2.mta"));
    EXPECT_EQ(dlg.edNewModel->text(), folder + QStringLiteral("sales2.mta"));
}

} // namespace

namespace {

TEST_F(ExportWizard, ThePickerOfARepositoryWithoutSubjectAreasSaysSoAndOffersTheSubjectAreas)
{
    Sql(QStringLiteral("DELETE FROM DD_SUBJECTAREA_TABLE"));
    Sql(QStringLiteral("DELETE FROM DD_SUBJECTAREA"));
    int opened = 0;
    TfrmExportDMWizard::OpenSubjectAreasHook() = [&] { ++opened; };
    TfrmExportDMWizard w;
    w.show();
    w.btnExportClick();
    ASSERT_EQ(w.pgcExport->currentIndex(), 1);
    w.actAddSubjectAreaExecute();
    ASSERT_TRUE(w.oAddFrm);
    EXPECT_EQ(w.oAddFrm->lvSubModels->topLevelItemCount(), 0);
    EXPECT_FALSE(w.oAddFrm->lblEmpty->isHidden());
    EXPECT_TRUE(w.oAddFrm->lblEmpty->text().contains(QStringLiteral("no subject areas yet"))) << w.oAddFrm->lblEmpty->text().toStdString();
    EXPECT_FALSE(w.oAddFrm->btnAdd->isEnabled());
    ASSERT_FALSE(w.oAddFrm->btnOpenSubjectAreas->isHidden());
    w.oAddFrm->btnOpenSubjectAreas->click();
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(w.isVisible()) << "the wizard closed for the subject areas";
    TfrmExportDMWizard::OpenSubjectAreasHook() = nullptr;
}

// On the wizard's list Insert opens the picker and Delete removes the selected areas; the picker's Ok is
// its box's Ok (with the Ok icon of the platform).
TEST_F(ExportWizard, InsertAndDeleteOnTheListAddAndRemoveAndThePickersOkIsAnOk)
{
    TfrmExportDMWizard w;
    w.show();
    w.btnExportClick();
    ASSERT_EQ(w.lvSubjectArea->Ids(), QList<int>{1});
    // The keys of the list, as the user presses them in the wizard's window.
    const auto pressOnTheList = [&](Qt::Key AKey) {
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.lvSubjectArea->setFocus();
        QTest::keyClick(w.lvSubjectArea, AKey);
    };
    pressOnTheList(Qt::Key_Insert);
    ASSERT_TRUE(w.oAddFrm);
    EXPECT_EQ(w.oAddFrm->lvSubModels->Ids(), QList<int>{2});
    auto* ok = w.oAddFrm->findChild<QPushButton*>(QStringLiteral("btnOk"));
    ASSERT_TRUE(ok);
    auto* box = w.oAddFrm->findChild<QDialogButtonBox*>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->standardButton(ok), QDialogButtonBox::Ok);
    w.lvSubjectArea->topLevelItem(0)->setSelected(true);
    pressOnTheList(Qt::Key_Delete);
    EXPECT_TRUE(w.lvSubjectArea->Ids().isEmpty());
    EXPECT_EQ(w.oAddFrm->lvSubModels->Ids(), (QList<int>{2, 1})) << "the area goes back to the picker";
    QPointer<TfrmAddSubjectArea> picker = w.oAddFrm;
    ok->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(picker.isNull()) << "Ok closes the picker";
}

// Each target offers the file it wrote last, not the name the target chosen before it showed.
TEST_F(ExportWizard, AnotherTargetOffersItsOwnFileName)
{
    Prog->ExpCSVFlatFileName = Work.filePath(QStringLiteral("model.dat"));
    Prog->WriteToReg_Options_ExpCSV();
    Prog->ExpMTACompareFileName = Work.filePath(QStringLiteral("compare.mta"));
    Prog->WriteToReg_Options_ExpMTACompare();
    TfrmExportDMWizard w;
    ASSERT_TRUE(ShownOnTheTargetPage(w));
    for (const auto& [type, name] : {std::pair{TExportType::expType_CSVFile, QStringLiteral("model.dat")},
                                     std::pair{TExportType::expType_MTACompare, QStringLiteral("compare.mta")},
                                     std::pair{TExportType::expType_CSVFile, QStringLiteral("model.dat")}}) {
        w.rgpExportType->button(int(type))->click();
        EXPECT_EQ(w.edtFileName->text().toStdString(), Work.filePath(name).toStdString()) << int(type);
    }
}

TEST_F(ExportWizard, ADoubleClickOrAddTakesAnAreaAndAFirstUsePreselectsATarget)
{
    Prog->ExpSubjectAreas.clear();
    TfrmExportDMWizard w;
    w.show();
    w.btnExportClick();
    w.actAddSubjectAreaExecute();
    ASSERT_TRUE(w.oAddFrm);
    TSubjectAreaListView* picker = w.oAddFrm->lvSubModels;
    ASSERT_EQ(picker->Ids(), (QList<int>{1, 2}));
    EXPECT_TRUE(w.oAddFrm->lblEmpty->isHidden());
    EXPECT_TRUE(w.oAddFrm->btnOpenSubjectAreas->isHidden());
    emit picker->itemDoubleClicked(picker->topLevelItem(1), 0);
    EXPECT_EQ(w.lvSubjectArea->Ids(), QList<int>{2});
    picker->clearSelection();
    picker->topLevelItem(0)->setSelected(true);
    ASSERT_TRUE(w.oAddFrm->btnAdd->isEnabled());
    w.oAddFrm->btnAdd->click();
    EXPECT_EQ(w.lvSubjectArea->Ids(), (QList<int>{2, 1}));
    EXPECT_FALSE(w.oAddFrm->lblEmpty->isHidden()) << "every area is selected now";
    w.oAddFrm->close();

    // No export type was saved yet: one is chosen for the user.
    Prog->ExpType = TExportType::expType_Unknown;
    Prog->WriteToReg_Options_ExpType();
    w.btnExportClick();
    ASSERT_EQ(w.pgcExport->currentIndex(), 2);
    EXPECT_EQ(w.SelectedExportType(), w.FirstUseExportType());
    EXPECT_NE(w.SelectedExportType(), TExportType::expType_Unknown);
}

} // namespace
