#pragma once
// The framework's window for showing and editing the rows of one meta entity: the standard form base
// with a top bar (edit mode, detail view and user functions), colours that tell read-only from edit mode,
// the application's three form hot keys, and its own meta source bound to a schema bank.
#include "Colors.h"
#include "kwFormStandardBase.h"
#include "schemabank/kwSchBank.h"

#include <QToolBar>
#include <QVBoxLayout>

enum class TFormViewModeKW { fvmOnlyGrid, fvmGridDetail };

class TfrmStandardEditKW : public TFormStandardBaseKW
{
public:
    explicit TfrmStandardEditKW(QWidget* AParent = nullptr);

    void StandardInit(TSchemabankKW* ASkema, const TSecAreaTypeClassKW* ASecArea, const TRepAreaTypeKW* ARepArea,
                      bool AExpertMode, bool AReadOnly);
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
    // Whether the tool-bar part of the top bar takes the mode colour too (the right part always does).
    bool ColorForTopPanel() const { return FColorForTopPanel; }
    void SetColorForTopPanel(bool AValue);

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
    TSchemabankKW* FormSchemabank() const override { return FSchemabank; }
    // The form sees every key before its controls do (the hot keys work wherever the focus is).
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    TMetaSourceKW* msFormStandard;
    TSchemabankKW* FSchemabank = nullptr;
    TColor FEditModeColor;
    TColor FReadOnlyModeColor;
    bool FColorForTopPanel = false;
    // The key event last seen and its receiver: the same event travelling up to a parent is not seen twice.
    const QEvent* FLastKeyEvent = nullptr;
    QPointer<QObject> FLastKeyReceiver;
    void FormKeyDown(int AKey);
    bool FReadOnly = false;
    bool FExpertMode = false;
    bool FReopenAndLocate = false;
    TFormViewModeKW FFormViewMode = TFormViewModeKW::fvmOnlyGrid;
};
