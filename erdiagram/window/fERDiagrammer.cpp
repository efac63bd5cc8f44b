#include "fERDiagrammer.h"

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
    if (!AMeta)
        return;
    FillERDiagramFromMeta(*FDiagram, *AMeta, AInfo);
    FDiagram->SetModified(false);
}

void TfrmERDiagrammer::closeEvent(QCloseEvent* AEvent)
{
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
