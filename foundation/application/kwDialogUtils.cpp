/*
 * Shows the message boxes and modal windows of the program. The S_ box functions choose kind,
 * buttons and safe default, and the request they form goes to the one service held by Service(),
 * which by default builds a Qt box, runs it and maps the clicked button back to a modal result.
 * Modal dialogs take a separate path through S_ShowModal and its replaceable runner. Service and
 * runner are process-wide state without a lock, so replacing one affects all later calls.
 */
#include "application/kwDialogUtils.h"

#include "Abort.h"
#include "application/kwLook.h"
#include "utils/kwError.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// A value without a case of its own becomes the OK button, so a new modal result needs a case both
// here and in S_QtMessageBoxResult.
QMessageBox::StandardButton ToQt(int button)
{
    switch (button) {
    case mrCancel: return QMessageBox::Cancel;
    case mrYes: return QMessageBox::Yes;
    case mrNo: return QMessageBox::No;
    default: return QMessageBox::Ok;
    }
}

class TQtMessageBoxServiceKW : public TMessageBoxServiceKW
{
public:
    int Show(const TMessageBoxRequestKW& Request) override
    {
        const auto box = S_CreateQtMessageBox(Request);
        box->exec();
        return S_QtMessageBoxResult(*box);
    }
};

// Returns the slot itself so that it can be replaced. An empty slot is filled on the next use,
// which is why installing a null service brings the Qt boxes back.
std::unique_ptr<TMessageBoxServiceKW>& Service()
{
    static std::unique_ptr<TMessageBoxServiceKW> service;
    if (!service)
        service = std::make_unique<TQtMessageBoxServiceKW>();
    return service;
}

// An empty function means that no runner is installed.
TModalRunnerKW& ModalRunner()
{
    static TModalRunnerKW runner;
    return runner;
}

QString CaptionOf(TMsgDlgTypeKW kind)
{
    switch (kind) {
    case TMsgDlgTypeKW::mtInformation: return QStringLiteral("Information");
    case TMsgDlgTypeKW::mtError: return QStringLiteral("Error");
    case TMsgDlgTypeKW::mtWarning: return QStringLiteral("Warning");
    case TMsgDlgTypeKW::mtConfirmation: return QStringLiteral("Confirm");
    }
    return {};
}

// The first button is the default one unless the safe one is asked for: then the escape button is the
// default too. EscapeButton answers Escape and the window frame.
int Box(TMsgDlgTypeKW kind, const QString& text, const QList<int>& buttons, int escapeButton, bool safeDefault = false)
{
    // buttons must not be empty, since first() is read. For Yes and No, Enter normally answers
    // mrYes and Escape mrNo; with safeDefault both answer mrNo.
    return Service()->Show(
        {kind, CaptionOf(kind), text, buttons, safeDefault ? escapeButton : buttons.first(), escapeButton});
}

int OkBox(TMsgDlgTypeKW kind, const QString& text) { return Box(kind, text, {mrOk}, mrOk); }
int YesNoBox(TMsgDlgTypeKW kind, const QString& text, bool safeDefault = false)
{
    return Box(kind, text, {mrYes, mrNo}, mrNo, safeDefault);
}
int OkCancelBox(TMsgDlgTypeKW kind, const QString& text, bool safeDefault = false)
{
    return Box(kind, text, {mrOk, mrCancel}, mrCancel, safeDefault);
}

} // namespace

std::unique_ptr<TMessageBoxServiceKW> S_SetMessageBoxService(std::unique_ptr<TMessageBoxServiceKW> Service_)
{
    // Service() fills an empty slot first, so the caller gets a real service to reinstall later,
    // even on the first call.
    std::unique_ptr<TMessageBoxServiceKW> previous = std::move(Service());
    Service() = std::move(Service_);
    return previous;
}

std::unique_ptr<QMessageBox> S_CreateQtMessageBox(const TMessageBoxRequestKW& Request)
{
    // Indexed by the value of TMsgDlgTypeKW, so the order here must follow the order of that
    // enumeration.
    static const QMessageBox::Icon icons[] = {QMessageBox::Information, QMessageBox::Critical,
                                              QMessageBox::Warning, QMessageBox::Question};
    auto box = std::make_unique<QMessageBox>(icons[static_cast<int>(Request.Kind)], Request.Caption, Request.Text);
    for (int b : Request.Buttons)
        box->addButton(ToQt(b));
    // Default and escape button are looked up among the buttons already added, so both must be set
    // after the loop and occur in Request.Buttons.
    box->setDefaultButton(ToQt(Request.DefaultButton));
    box->setEscapeButton(box->button(ToQt(Request.EscapeButton)));
    return box;
}

int S_QtMessageBoxResult(const QMessageBox& Box)
{
    // When no button was clicked, for example because the box was never shown, the result is
    // mrNone.
    switch (Box.standardButton(Box.clickedButton())) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Cancel: return mrCancel;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    default: return mrNone;
    }
}

int S_ShowModal(QDialog& Dialog)
{
    // Every modal window opens at the size of its content, within the screen.
    S_FitWindowToScreen(Dialog);
    return ModalRunner() ? ModalRunner()(Dialog) : Dialog.exec();
}

// An empty Runner restores QDialog::exec. Callers that replace the runner for a while pass the
// returned one back afterwards.
TModalRunnerKW S_SetModalRunner(TModalRunnerKW Runner) { return std::exchange(ModalRunner(), std::move(Runner)); }

bool S_ShowErrors(const std::function<void()>& AAction)
{
    // The first matching handler wins, so the silent EAbort must stay ahead of the general ones.
    // Each handler ends in the false below, an abort included; something thrown that is none of
    // these types passes on to the caller.
    try {
        AAction();
        return true;
    } catch (const EAbort&) {
        // The silent stop: whoever stopped has said why, or chose to say nothing.
    } catch (const Exception& e) {
        S_EBox(e.Message());
    } catch (const std::exception& e) {
        S_EBox(QString::fromUtf8(e.what()));
    }
    return false;
}

void S_IBox(const QString& Msg) { OkBox(TMsgDlgTypeKW::mtInformation, Msg); }
void S_EBox(const QString& Msg) { OkBox(TMsgDlgTypeKW::mtError, Msg); }
// There is only an OK button, so the Qt box answers mrOk for Escape as well.
int S_WBox(const QString& Msg) { return OkBox(TMsgDlgTypeKW::mtWarning, Msg); }
int S_DBoxYesNo(const QString& Msg) { return YesNoBox(TMsgDlgTypeKW::mtConfirmation, Msg); }
int S_DBoxOkCancel(const QString& Msg) { return OkCancelBox(TMsgDlgTypeKW::mtConfirmation, Msg); }
int S_WBoxOkCancel(const QString& Msg) { return OkCancelBox(TMsgDlgTypeKW::mtWarning, Msg); }
int S_WDBoxYesNo(const QString& Msg) { return YesNoBox(TMsgDlgTypeKW::mtWarning, Msg); }
int S_DBoxYesNoDefNo(const QString& Msg)
{
    return YesNoBox(TMsgDlgTypeKW::mtConfirmation, Msg, true);
}
int S_DBoxOkCancelDefCancel(const QString& Msg)
{
    return OkCancelBox(TMsgDlgTypeKW::mtConfirmation, Msg, true);
}
int S_WBoxOkCancelDefCancel(const QString& Msg)
{
    return OkCancelBox(TMsgDlgTypeKW::mtWarning, Msg, true);
}
int S_WDBoxYesNoDefNo(const QString& Msg)
{
    return YesNoBox(TMsgDlgTypeKW::mtWarning, Msg, true);
}
int S_WDBoxYesNoDefNo(const QString& Msg, const QString& Subject)
{
    const TMsgDlgTypeKW kind = TMsgDlgTypeKW::mtWarning;
    const QString caption = Subject.isEmpty() ? CaptionOf(kind) : CaptionOf(kind) + QStringLiteral(" - ") + Subject;
    // Builds the request directly because Box() derives the caption from the kind alone. Default
    // and escape button are both mrNo, as with safeDefault.
    return Service()->Show({kind, caption, Msg, {mrYes, mrNo}, mrNo, mrNo});
}

QString S_BoxFormat(const QString& Format, const QVariantList& Args) { return S_SafeFormat(Format, Args); }

// The text is formatted first and then passed as a finished message, so percent signs in the
// arguments are not interpreted again.
void S_IBoxRes(const QString& Format, const QVariantList& Args) { S_IBox(S_BoxFormat(Format, Args)); }
void S_EBoxRes(const QString& Format, const QVariantList& Args) { S_EBox(S_BoxFormat(Format, Args)); }
int S_WBoxRes(const QString& Format, const QVariantList& Args) { return S_WBox(S_BoxFormat(Format, Args)); }

int S_DBoxRes(const QString& Format, const QVariantList& Args)
{
    // Escape answers mrCancel and not mrNo, so callers can tell a refusal from a withdrawn
    // question. Enter answers mrYes.
    return Box(TMsgDlgTypeKW::mtConfirmation, S_BoxFormat(Format, Args), {mrYes, mrNo, mrCancel}, mrCancel);
}

int S_DBoxYesNoRes(const QString& Format, const QVariantList& Args)
{
    return S_DBoxYesNo(S_BoxFormat(Format, Args));
}

int S_DBoxOkAbortRes(const QString& Format, const QVariantList& Args)
{
    // The box has the buttons Yes and No and the warning kind, so callers must compare the result
    // with mrYes and mrNo.
    return S_WDBoxYesNo(S_BoxFormat(Format, Args));
}
