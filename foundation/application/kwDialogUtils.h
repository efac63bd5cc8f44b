#pragma once
// Message boxes and modal windows of the framework.
//
// Every box goes through one process-wide service: the program shows Qt message boxes, tests install a
// scripted responder, so no test ever waits on a modal window. Modal windows are shown through
// S_ShowModal for the same reason.
#include <QList>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QDialog;
class QMessageBox;

// Modal results of the pressed button, as callers compare them.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

enum class TMsgDlgTypeKW { mtInformation, mtError, mtWarning, mtConfirmation };

// One box as it is to be shown: Buttons in display order; Enter answers DefaultButton, Escape and the
// window frame answer EscapeButton.
struct TMessageBoxRequestKW
{
    TMsgDlgTypeKW Kind = TMsgDlgTypeKW::mtInformation;
    QString Caption;
    QString Text;
    QList<int> Buttons;
    int DefaultButton = mrOk;
    int EscapeButton = mrOk;
};

class TMessageBoxServiceKW
{
public:
    virtual ~TMessageBoxServiceKW() = default;
    // Shows the box modally and answers the modal result of the pressed button.
    virtual int Show(const TMessageBoxRequestKW& Request) = 0;
};

// Installs the service of the process and hands back the one it replaces (none: the Qt boxes are used).
std::unique_ptr<TMessageBoxServiceKW> S_SetMessageBoxService(std::unique_ptr<TMessageBoxServiceKW> Service);

// The Qt message box for a request, not yet shown; S_QtMessageBoxResult maps its clicked button back.
std::unique_ptr<QMessageBox> S_CreateQtMessageBox(const TMessageBoxRequestKW& Request);
int S_QtMessageBoxResult(const QMessageBox& Box);

// Shows a dialog modally and answers its result. The runner replaces the modal loop (tests, runs without
// a display); S_SetModalRunner hands back the runner it replaces (none: QDialog::exec).
using TModalRunnerKW = std::function<int(QDialog&)>;
int S_ShowModal(QDialog& Dialog);
TModalRunnerKW S_SetModalRunner(TModalRunnerKW Runner);

// Runs AAction as the boundary of a user action: an exception it raises is shown in an error box. True
// when the action ran to its end.
bool S_ShowErrors(const std::function<void()>& AAction);

void S_IBox(const QString& Msg);
void S_EBox(const QString& Msg);
int S_WBox(const QString& Msg);
int S_DBoxYesNo(const QString& Msg);
int S_DBoxOkCancel(const QString& Msg);
int S_WBoxOkCancel(const QString& Msg);
int S_WDBoxYesNo(const QString& Msg);
// The same questions for an answer that destroys data (drop, delete, overwrite): Enter gives the safe
// button, No or Cancel, so a reflex keystroke keeps the data.
int S_DBoxYesNoDefNo(const QString& Msg);
int S_DBoxOkCancelDefCancel(const QString& Msg);
int S_WBoxOkCancelDefCancel(const QString& Msg);
int S_WDBoxYesNoDefNo(const QString& Msg);
// The same with what the box is about added to its kind's caption ("Warning - HR Sample"), so the text can
// stay as it is given; an empty Subject leaves the caption plain.
int S_WDBoxYesNoDefNo(const QString& Msg, const QString& Subject);

// The formatted variants never fail: a format error or an empty result shows Format itself.
QString S_BoxFormat(const QString& Format, const QVariantList& Args);
void S_IBoxRes(const QString& Format, const QVariantList& Args);
void S_EBoxRes(const QString& Format, const QVariantList& Args);
int S_WBoxRes(const QString& Format, const QVariantList& Args);
int S_DBoxRes(const QString& Format, const QVariantList& Args);
int S_DBoxYesNoRes(const QString& Format, const QVariantList& Args);
int S_DBoxOkAbortRes(const QString& Format, const QVariantList& Args);
