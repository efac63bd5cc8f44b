#pragma once
// The ER diagrammer window: a diagram tool bar over one ER diagram, filled from a generator model (what
// the model export hands over) or left empty.
#include "fERDiagrammerFill.h"
#include "kwTMS_ER_Controls.h"
#include "kwTMS_ER_StdObj.h"
#include "kwTMS_ER_StdObjView.h"

#include <QMainWindow>

class TfrmERDiagrammer : public QMainWindow
{
    Q_OBJECT
public:
    explicit TfrmERDiagrammer(QWidget* AParent = nullptr);
    ~TfrmERDiagrammer() override;

    // The key the display settings are kept under (the program options' key + "\ERDiagrammer").
    static QString& RegKeyERDiagrammer();

    // Prepares the window and, with a model, fills the diagram.
    void InitFromMeta(const TMetaKW* AMeta, const TERDiagramModelInfoKW& AInfo = {});

    TTMS_ER_DiagramKW* diERDiagram() const { return FDiagram; }
    TTMS_ER_DiagramViewKW* DiagramView() const { return FView; }
    TTMS_ER_ToolbarKW* tbERDiagrammer() const { return FToolbar; }

    // Closing a changed diagram asks whether to save it first: Yes saves (a cancelled save keeps the
    // window open), No discards, Cancel keeps the window open. An empty diagram is closed without asking.
    static QString SaveChangesQuestion();
    bool CanClose();

protected:
    void closeEvent(QCloseEvent* AEvent) override;

private:
    TTMS_ER_DiagramKW* FDiagram;
    TTMS_ER_DiagramViewKW* FView;
    TTMS_ER_ToolbarKW* FToolbar;
};

// Opens a diagrammer window on a model (not modal); a failure while filling frees the window and raises.
TfrmERDiagrammer* OpenERDiagrammer(const TMetaKW* AMeta, const TERDiagramModelInfoKW& AInfo = {},
                                   QWidget* AParent = nullptr);
