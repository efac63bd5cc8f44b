#pragma once
// The framework's window for showing and editing the rows of one meta entity: the standard form base
// with a top bar (edit mode, detail view and user functions), colours that tell read-only from edit mode,
// the application's three form hot keys, and its own meta source bound to a schema bank.
#include "Colors.h"
#include "kwFormStandardBase.h"
#include "kwSchBank.h"

#include <QToolBar>
#include <QVBoxLayout>

enum class TFormViewModeKW { fvmOnlyGrid, fvmGridDetail };

class TfrmStandardEditKW : public TFormStandardBaseKW
{
public:
    explicit TfrmStandardEditKW(QWidget* AParent = nullptr);

    void StandardInit(TSchemabankKW* ASkema, const TRepAreaTypeKW* ARepArea, bool AExpertMode, bool AReadOnly);
    void SetSchemabank(TSchemabankKW* ASkema);
    TSchemabankKW* Schemabank() const { return FSchemabank; }
    TMetaSourceKW& MetaSource() { return *msFormStandard; }
    bool ExpertMode() const { return FExpertMode; }
    bool FormReadOnly() const { return FReadOnly; }
    bool ReopenAndLocate() const { return FReopenAndLocate; }
    void SetReopenAndLocate(bool AValue) { FReopenAndLocate = AValue; }
    TFormViewModeKW FormViewMode() const { return FFormViewMode; }
    void SetFormViewMode(TFormViewModeKW AValue);
    virtual void ToggleFormViewMode();
    TColor EditModeColor() const { return FEditModeColor; }
    void SetEditModeColor(TColor AValue);
    TColor ReadOnlyModeColor() const { return FReadOnlyModeColor; }
    void SetReadOnlyModeColor(TColor AValue);

    QWidget* pnlTopBackground;
    QToolBar* tbStandard;
    QAction* tbtnStandardEditMode;
    QAction* tbtnStandardViewDetails;
    QAction* tbtnStandardUserFunctions;
    // The right part of the top bar; the grid form puts the resolved text of the current row here.
    QWidget* pnlStandardResolve;
    // Where subclasses put their content, below the top bar.
    QVBoxLayout* ClientLayout;

protected:
    void UpdateFormStatusView() override;
    void DoUserFunctionPopupCreated(QMenu* APopup) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    TMetaSourceKW* msFormStandard;
    TSchemabankKW* FSchemabank = nullptr;
    TColor FEditModeColor;
    TColor FReadOnlyModeColor;
    bool FReadOnly = false;
    bool FExpertMode = false;
    bool FReopenAndLocate = false;
    TFormViewModeKW FFormViewMode = TFormViewModeKW::fvmOnlyGrid;
};
