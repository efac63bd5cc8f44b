#pragma once
// The base of the framework's windows that show and edit database rows: a form status (read-only or
// edit) with one road into and out of edit mode (right check, a question about unsaved changes, a hook
// for subclasses, a caption suffix), the checks of the eight rights of the form's security area, switching
// queries between live and read-only, and a popup of form-specific user functions.
//
// The security controller of a security-enabled schema bank is reached through ISecurityFormControllerKW;
// a form without one (every form of this program: its schema bank is a plain one) passes every check.
#include "kwApplFormBase.h"
#include "kwDBTables.h"
#include "kwMetTyp.h"

#include <QMenu>
#include <QPointer>

enum class TFormStandardStatusKW { fstNormal, fstEdit };

class ISecurityFormControllerKW
{
public:
    virtual ~ISecurityFormControllerKW() = default;
    virtual TSecRightSetKW Rights() const = 0;
};

class TFormStandardBaseKW : public TFormBaseKW
{
public:
    using TFormStandardUserFunctionKW = std::function<void(int AFunctionID, QWidget* AForm)>;

    explicit TFormStandardBaseKW(QWidget* AParent = nullptr);

    TFormStandardStatusKW FormStatus() const { return FFormStatus; }
    void SetFormStatus(TFormStandardStatusKW AValue);
    bool FormCanEdit() const { return FFormStatus == TFormStandardStatusKW::fstEdit; }
    void SetFormCanEdit(bool AValue) { SetFormEditModeEx(AValue, nullptr); }
    void SetFormEditModeEx(bool AEdit, ISecurityFormControllerKW* ASecFormCtrl);

    ISecurityFormControllerKW* SecFormController() const { return FSecFormCtrl; }
    void SetSecFormController(ISecurityFormControllerKW* AValue) { FSecFormCtrl = AValue; }
    void CheckFormInfoRight(ISecurityFormControllerKW* ASecFormCtrl = nullptr);
    void CheckFormEditRight(ISecurityFormControllerKW* ASecFormCtrl = nullptr);
    void CheckFormDeleteRight(ISecurityFormControllerKW* ASecFormCtrl = nullptr);
    void CheckFormPrintRight(ISecurityFormControllerKW* ASecFormCtrl = nullptr);
    void CheckFormSpec1Right(ISecurityFormControllerKW* ASecFormCtrl = nullptr);
    void CheckFormSpec2Right(ISecurityFormControllerKW* ASecFormCtrl = nullptr);
    void CheckFormSpec3Right(ISecurityFormControllerKW* ASecFormCtrl = nullptr);
    void CheckFormSVRight(ISecurityFormControllerKW* ASecFormCtrl = nullptr);

    // Switches AQuery between live and read-only (closing and opening it); true when it now matches.
    bool SetQueryEditMode(TQueryKW& AQuery, bool AEdit, bool ASyncNavigators);
    // The same, re-reading an open query in place so that the current record stays.
    bool SetQueryEditModeAndLocate(TQueryKW& AQuery, bool AEdit, bool ASyncNavigators);

    QAction* AddUserFunction(int AFunctionID, const QString& ACaption)
    {
        return AddSubUserFunction(-1, AFunctionID, ACaption);
    }
    // Raises for the id -1 (the id with which the opening of the popup is reported).
    QAction* AddSubUserFunction(int AParentFunctionID, int AFunctionID, const QString& ACaption);
    QMenu* UserPopup() const { return FUserFuncPopup; }
    TFormStandardUserFunctionKW OnUserFunction;

    const TRepAreaTypeKW* RepArea() const { return FReportArea; }
    void SetRepArea(const TRepAreaTypeKW* AValue) { FReportArea = AValue; }

protected:
    // Shows the status; here the caption suffix " [read only]" or " [edit]".
    virtual void UpdateFormStatusView();
    virtual void DoBeforeEditModeChange(bool AEdit, bool& AAllow);
    virtual void DoUserFunctionPopupCreated(QMenu* APopup);
    // Asks once about unsaved changes of the form's datasets; false (Cancel) keeps them and the mode.
    bool PendingChangesResolved();

private:
    void CheckRight(ISecurityFormControllerKW* ASecFormCtrl, TSecRightKW ARight, const char* AMessage);
    bool SetQueryEditModeInternal(TQueryKW& AQuery, bool AEdit, bool ASyncNavigators, bool ALocate);

    TFormStandardStatusKW FFormStatus = TFormStandardStatusKW::fstNormal;
    ISecurityFormControllerKW* FSecFormCtrl = nullptr;
    const TRepAreaTypeKW* FReportArea = nullptr;
    QMenu* FUserFuncPopup = nullptr;
};
