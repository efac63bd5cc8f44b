/*
 * Builds a form with a tool bar on top and an empty area below it for subclasses, and keeps the
 * bar's colours and check marks in step with the form's edit state. A click on the edit action and
 * its hot key take the same path: the action's handler asks the base class for the mode change,
 * and UpdateFormStatusView then repaints from what FormCanEdit reports. Keys arrive through a
 * filter on the whole application, which passes those meant for this form to FormKeyDown before
 * the focused control gets them. StandardInit follows construction and supplies the schema bank,
 * the areas and the access flags.
 */
#include "kwfFormStandardEdit.h"

#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"
#include "kwDBFieldsInts.h"
#include "stdcontrols/kwStdCtrEditButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace {

// The text of a short cut ("Shift+F9"): modifier bits and a virtual-key code.
QString ShortCutText(TShortCut AKey)
{
    QString mods;
    if (AKey & scShift)
        mods += QStringLiteral("Shift+");
    if (AKey & scCtrl)
        mods += QStringLiteral("Ctrl+");
    if (AKey & scAlt)
        mods += QStringLiteral("Alt+");
    const int vk = AKey & 0xFF;
    // Codes 112 to 135 are F1 to F24, so 120 gives 120 - 111 = 9 and the text "F9". Any other code
    // is shown as the character with that number: 65 gives "A".
    if (vk >= 112 && vk <= 135)
        return mods + u'F' + QString::number(vk - 111);
    return mods + QChar(vk);
}

// Title, then " [<key>]" when the hot key is set, then "|" and the long text.
QString HintOf(const QString& ATitle, TShortCut AKey, const QString& ALong)
{
    // A zero key leaves this empty, so the title runs straight into the "|" with no empty
    // brackets.
    QString key;
    if (AKey != 0)
        key = QStringLiteral(" [") + ShortCutText(AKey) + u']';
    return ATitle + key + u'|' + ALong;
}

QIcon ThemeIcon(const char* AName, QStyle::StandardPixmap AFallback)
{
    return S_KitIcon(AName, AFallback);
}

} // namespace

// The widgets are made before the colours are set, because SetReadOnlyModeColor ends in
// UpdateFormStatusView, which uses the tool bar, the right panel and the edit action. During
// construction that virtual call runs this class's version, not a subclass's.
TfrmStandardEditKW::TfrmStandardEditKW(QWidget* AParent)
    : TFormStandardBaseKW(AParent), msFormStandard(new TMetaSourceKW(this))
{
    setObjectName(QStringLiteral("frmStandardEdit"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    pnlTopBackground = new QWidget(this);
    pnlTopBackground->setObjectName(QStringLiteral("pnlTopBackground"));
    pnlTopBackground->setAutoFillBackground(true);
    auto* top = new QHBoxLayout(pnlTopBackground);
    top->setContentsMargins(2, 1, 6, 1);
    tbStandard = new QToolBar(pnlTopBackground);
    tbStandard->setObjectName(QStringLiteral("tbStandard"));
    tbStandard->setIconSize(QSize(16, 16));
    tbtnStandardEditMode = tbStandard->addAction(ThemeIcon("document-edit", QStyle::SP_FileDialogDetailedView),
                                                 QStringLiteral("Form Mode"));
    tbtnStandardEditMode->setObjectName(QStringLiteral("tbtnStandardEditMode"));
    tbtnStandardEditMode->setCheckable(true);
    tbtnStandardViewDetails =
        tbStandard->addAction(ThemeIcon("view-dual", QStyle::SP_FileDialogInfoView), QStringLiteral("Detail View"));
    tbtnStandardViewDetails->setObjectName(QStringLiteral("tbtnStandardViewDetails"));
    tbtnStandardViewDetails->setCheckable(true);
    // Hidden here because this class has no detail area; a subclass that has one shows the action
    // itself.
    tbtnStandardViewDetails->setVisible(false);
    tbtnStandardUserFunctions =
        tbStandard->addAction(ThemeIcon("open-menu", QStyle::SP_TitleBarMenuButton), QStringLiteral("Operations"));
    tbtnStandardUserFunctions->setObjectName(QStringLiteral("tbtnStandardUserFunctions"));
    // Stays hidden until DoUserFunctionPopupCreated has a menu to attach.
    tbtnStandardUserFunctions->setVisible(false);
    top->addWidget(tbStandard);
    pnlStandardResolve = new QWidget(pnlTopBackground);
    pnlStandardResolve->setObjectName(QStringLiteral("pnlStandardResolve"));
    QFont bold = pnlStandardResolve->font();
    bold.setBold(true);
    pnlStandardResolve->setFont(bold);
    (new QHBoxLayout(pnlStandardResolve))->setContentsMargins(8, 0, 0, 0);
    top->addWidget(pnlStandardResolve, 1);
    lay->addWidget(pnlTopBackground);
    ClientLayout = new QVBoxLayout;
    ClientLayout->setContentsMargins(0, 5, 0, 0);
    lay->addLayout(ClientLayout, 1);

    connect(tbtnStandardEditMode, &QAction::triggered, this, [this] {
        // A refused or failed mode change can throw; it is reported here because an exception must
        // not travel out through Qt's signal delivery.
        try {
            SetFormCanEdit(!FormCanEdit());
        } catch (const std::exception& e) {
            S_EBox(QString::fromUtf8(e.what()));
        }
        // Qt has already flipped the check mark of the checkable action when this runs. Reading
        // FormCanEdit again puts the mark back if the mode did not change.
        UpdateFormStatusView();
    });
    connect(tbtnStandardViewDetails, &QAction::triggered, this, [this] { ToggleFormViewMode(); });
    connect(tbtnStandardUserFunctions, &QAction::triggered, this, [this] {
        if (UserPopup())
            UserPopup()->popup(QCursor::pos());
    });

    const TApplicationSkemaKW& appl = ApplicationSkema();
    FReadOnlyModeColor = clBtnFace;
    FEditModeColor = appl.ColorFormEditMode();
    FColorForTopPanel = appl.ColorFormTopPanel();
    SetReadOnlyModeColor(appl.ColorFormReadOnlyMode());
    tbtnStandardEditMode->setToolTip(HintOf(QStringLiteral("Form Mode"), appl.KeyFormEditMode,
                                            QStringLiteral("Set form mode (Read-Only / Read-Write)")));
    tbtnStandardViewDetails->setToolTip(
        HintOf(QStringLiteral("Detail View"), appl.KeyFormDetailMode, QStringLiteral("Show or Hide detail view")));
    tbtnStandardUserFunctions->setToolTip(HintOf(QStringLiteral("Operations"), appl.KeyFormUserFunctions,
                                                 QStringLiteral("Form specific functions and operations")));
    // A filter on the application object sees the events of every object in its thread, so
    // eventFilter has to pick out the keys that belong to this form.
    qApp->installEventFilter(this);
}

void TfrmStandardEditKW::StandardInit(TSchemabankKW* ASkema, const TSecAreaTypeClassKW* ASecArea,
                                      const TRepAreaTypeKW* ARepArea, bool AExpertMode, bool AReadOnly)
{
    SetSchemabank(ASkema);
    SetSecArea(ASecArea);
    SetRepArea(ARepArea);
    FExpertMode = AExpertMode;
    FReadOnly = AReadOnly;
    // Disabling the action also shuts off its hot key, since FormKeyDown tests isEnabled. Passing
    // false leaves the action as it is.
    if (AReadOnly)
        tbtnStandardEditMode->setEnabled(false);
}

void TfrmStandardEditKW::SetSchemabank(TSchemabankKW* ASkema)
{
    FSchemabank = ASkema;
    // The meta source is closed before it changes banks and reopened only for a bank that is not
    // null. Setting the same bank again opens a source that is closed and leaves an open one
    // alone.
    if (msFormStandard->Schemabank() != ASkema) {
        msFormStandard->Close();
        msFormStandard->SetSchemabank(ASkema);
    }
    if (!msFormStandard->Active() && ASkema)
        msFormStandard->Open();
    CheckSecurityBank(ASkema);
}

void TfrmStandardEditKW::SetFormViewMode(TFormViewModeKW AValue)
{
    // Goes through the virtual toggle so that a subclass's work on the panels runs too. With two
    // modes, one toggle always reaches the wanted one.
    if (AValue != FFormViewMode)
        ToggleFormViewMode();
}

void TfrmStandardEditKW::ToggleFormViewMode()
{
    FFormViewMode =
        FFormViewMode == TFormViewModeKW::fvmOnlyGrid ? TFormViewModeKW::fvmGridDetail : TFormViewModeKW::fvmOnlyGrid;
    // setChecked does not emit triggered, so this cannot start another toggle.
    tbtnStandardViewDetails->setChecked(FFormViewMode == TFormViewModeKW::fvmGridDetail);
}

void TfrmStandardEditKW::SetEditModeColor(TColor AValue)
{
    FEditModeColor = AValue;
    UpdateFormStatusView();
}

void TfrmStandardEditKW::SetReadOnlyModeColor(TColor AValue)
{
    FReadOnlyModeColor = AValue;
    UpdateFormStatusView();
}

void TfrmStandardEditKW::SetColorForTopPanel(bool AValue)
{
    FColorForTopPanel = AValue;
    UpdateFormStatusView();
}

void TfrmStandardEditKW::UpdateFormStatusView()
{
    TFormStandardBaseKW::UpdateFormStatusView();
    QPalette pal = QApplication::palette(pnlTopBackground);
    pal.setColor(QPalette::Window, ToQColor(FormCanEdit() ? FEditModeColor : FReadOnlyModeColor));
    pal.setColor(QPalette::WindowText, FormCanEdit() ? QApplication::palette().color(QPalette::ToolTipText)
                                                     : QApplication::palette().color(QPalette::WindowText));
    // A plain QWidget paints its palette's Window colour only when it fills its own background.
    pnlStandardResolve->setAutoFillBackground(true);
    pnlStandardResolve->setPalette(pal);
    // Without the colour the tool bar shows the bar's own background again.
    tbStandard->setAutoFillBackground(FColorForTopPanel);
    tbStandard->setPalette(FColorForTopPanel ? pal : QApplication::palette(tbStandard));
    tbtnStandardEditMode->setChecked(FormCanEdit());
}

void TfrmStandardEditKW::DoUserFunctionPopupCreated(QMenu* APopup)
{
    TFormStandardBaseKW::DoUserFunctionPopupCreated(APopup);
    tbtnStandardUserFunctions->setMenu(APopup);
    // InstantPopup makes a plain click open the menu. The cast gives null if the bar has no tool
    // button for the action, and the step is then skipped.
    if (auto* b = qobject_cast<QToolButton*>(tbStandard->widgetForAction(tbtnStandardUserFunctions)))
        b->setPopupMode(QToolButton::InstantPopup);
    tbtnStandardUserFunctions->setVisible(true);
}

bool TfrmStandardEditKW::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::KeyRelease)
        FLastKeyEvent = nullptr; // the next press is a new key, wherever its event object lives
    if (AEvent->type() == QEvent::KeyPress && AWatched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(AWatched);
        // Qt offers an ignored key press to the parents in turn, using the same event object. The
        // first receiver stays stored, so each parent above it counts as a repeat. The same
        // address arriving at the same receiver is a new press, because event objects can reuse
        // memory.
        const bool propagated = AEvent == FLastKeyEvent && FLastKeyReceiver && FLastKeyReceiver != AWatched &&
                                FLastKeyReceiver->isWidgetType() &&
                                w->isAncestorOf(static_cast<QWidget*>(FLastKeyReceiver.data()));
        if (!propagated && (w == this || isAncestorOf(w))) {
            FLastKeyEvent = AEvent;
            FLastKeyReceiver = AWatched;
            FormKeyDown(static_cast<QKeyEvent*>(AEvent)->key());
        }
    }
    // A hot key is not consumed here: the base class decides, and the focused control may still
    // receive the key.
    return TFormStandardBaseKW::eventFilter(AWatched, AEvent);
}

void TfrmStandardEditKW::FormKeyDown(int AKey)
{
    const TApplicationSkemaKW& appl = ApplicationSkema();
    // The shift state is not consulted: Shift+F9 is F9 here, and a hot key with a modifier never matches.
    const TShortCut key = S_ShortCutOf(AKey, Qt::NoModifier);
    // The tests run in order, so if two actions share a key the edit action wins while it is
    // enabled. A configured key of 0 means no hot key and is skipped.
    if (tbtnStandardEditMode->isEnabled() && appl.KeyFormEditMode != 0 && key == appl.KeyFormEditMode)
        tbtnStandardEditMode->trigger();
    else if (tbtnStandardUserFunctions->isVisible() && appl.KeyFormUserFunctions != 0 &&
             key == appl.KeyFormUserFunctions)
        tbtnStandardUserFunctions->trigger();
    else if (tbtnStandardViewDetails->isEnabled() && appl.KeyFormDetailMode != 0 && key == appl.KeyFormDetailMode)
        ToggleFormViewMode();
}
