#include "fERDiagrammer.h"

#include "application/kwDialogUtils.h"
#include "application/kwLook.h"

#include <QApplication>
#include <QCloseEvent>

TfrmERDiagrammer::TfrmERDiagrammer(QWidget* AParent)
    : QMainWindow(AParent), FDiagram(new TTMS_ER_DiagramKW(this)), FView(new TTMS_ER_DiagramViewKW(FDiagram, this)),
      FToolbar(new TTMS_ER_ToolbarKW(this))
{
    setObjectName(QStringLiteral("frmERDiagrammer"));
    FDiagram->setObjectName(QStringLiteral("diERDiagram"));
    setCentralWidget(FView);
    addToolBar(Qt::TopToolBarArea, FToolbar);
    CreateDiagramActions(FView);
    FToolbar->SetDiagram(FView);
    // The preview of this window's diagram says whose it is.
    FView->OnBeforeShowPreview = [](QWidget& APreview) {
        APreview.setWindowTitle(QStringLiteral("ER Diagrammer Print Preview"));
    };
}

TfrmERDiagrammer::~TfrmERDiagrammer() = default;

QString& TfrmERDiagrammer::RegKeyERDiagrammer()
{
    // The program options' key followed by "ERDiagrammer"; the program settings replace it once they exist.
    static QString key = QStringLiteral("Software\\Velmora\\Talvex5\\ERDiagrammer");
    return key;
}

void TfrmERDiagrammer::InitFromMeta(const TMetaKW* AMeta, const TERDiagramModelInfoKW& AInfo)
{
    setWindowTitle(QStringLiteral("ER Diagrammer"));
    FDiagram->RestoreERDisplaySettingsToRegistry(RegKeyERDiagrammer());
    FView->ToolTip()->Options.SetWaitInterval(1000);
    FView->ToolTip()->Options.SetShowInterval(15000);
    FDiagram->SetMaxBlockAutoWidth(240);
    if (AMeta)
        FillERDiagramFromMeta(*FDiagram, *AMeta, AInfo);
    // What the window opens with is nothing the user would lose: only later changes are asked about.
    FDiagram->SetModified(false);
}

QString TfrmERDiagrammer::SaveChangesQuestion()
{
    return QStringLiteral("The ER diagram has been changed. Do you want to save the changes?");
}

bool TfrmERDiagrammer::CanClose()
{
    if (!FDiagram->Modified() || FDiagram->Controls().empty())
        return true;
    // Asked from the main window's Exit too: the diagram asked about comes to the front first.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    const int answer = S_DBoxRes(SaveChangesQuestion(), {});
    if (answer == mrNo)
        return true;
    if (answer != mrYes)
        return false;
    // The tool bar's own save, with its file dialog; a dialog cancelled or a failed write keeps the window.
    for (QAction* a : FView->InternalActionList())
        if (a->objectName() == QLatin1String("TTMS_ER_SaveDiagramActionKW")) {
            a->trigger();
            break;
        }
    return !FDiagram->Modified();
}

void TfrmERDiagrammer::closeEvent(QCloseEvent* AEvent)
{
    if (!CanClose()) {
        AEvent->ignore();
        return;
    }
    FDiagram->SaveERDisplaySettingsToRegistry(RegKeyERDiagrammer());
    QMainWindow::closeEvent(AEvent);
}

TfrmERDiagrammer* OpenERDiagrammer(const TMetaKW* AMeta, const TERDiagramModelInfoKW& AInfo, QWidget* AParent)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto* w = new TfrmERDiagrammer(AParent);
    w->setAttribute(Qt::WA_DeleteOnClose);
    try {
        w->InitFromMeta(AMeta, AInfo);
    } catch (...) {
        delete w;
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    S_FitWindowToScreen(*w);
    w->show();
    QGuiApplication::restoreOverrideCursor();
    return w;
}
