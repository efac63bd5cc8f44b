#pragma once
// The base of the framework's windows that show and edit database rows: a form status (read-only or
// edit) with one road into and out of edit mode (right check, a question about unsaved changes, a hook
// for subclasses, a caption suffix), the checks of the eight rights of the form's security area, switching
// queries between live and read-only, and a popup of form-specific user functions.
//
// The security controller of a security-enabled schema bank is reached through ISecurityFormControllerKW;
// a form without one (every form of this program: its schema bank is a plain one) passes every check.
#include "application/kwApplFormBase.h"
#include "datasets/kwDBTables.h"
#include "entities/kwDBObjPool.h"
#include "dataaware/kwMetTyp.h"

#include <QMenu>
#include <QPointer>

#include <memory>
#include <optional>
#include <vector>

enum class TFormStandardStatusKW { fstNormal, fstEdit };

class ISecurityFormControllerKW
{
public:
    virtual ~ISecurityFormControllerKW() = default;
    virtual TSecRightSetKW Rights() const = 0;
    // The area whose rights Rights() answers (the security pool's text of the area class).
    virtual QString SecurityArea() const = 0;
    virtual void SetSecurityArea(const QString& AValue) = 0;
    virtual const TSecAreaTypeClassKW* SecArea() const = 0;
    // Binds the controller to ASchemabank; false when that is not a security schema bank.
    virtual bool SetSchemabank(TSchemabankKW* ASchemabank) = 0;
};

// The security layer's maker of form controllers: one bound to ASchemabank, or none when ASchemabank is
// not a security schema bank. AAreaText answers the area text of a class for that bank.
struct TSecurityFormControllerFactoryKW
{
    std::function<std::unique_ptr<ISecurityFormControllerKW>(TSchemabankKW* ASchemabank)> Create;
    std::function<QString(TSchemabankKW* ASchemabank, const TSecAreaTypeClassKW* AArea)> AreaText;
};
// Installs the factory of the process and hands back the one it replaces; without one no bank is a
// security schema bank.
TSecurityFormControllerFactoryKW SetSecurityFormControllerFactoryKW(TSecurityFormControllerFactoryKW AFactory);

// One query for SetQueriesEditMode: the wanted mode and whether its current record is kept.
class TQueryEditModeUpdateJobKW
{
public:
    TQueryEditModeUpdateJobKW(TQueryKW& AQuery, bool AEdit, bool ALocate) : FQuery(&AQuery), FEdit(AEdit), FLocate(ALocate)
    {
    }
    TQueryKW& Query() const { return *FQuery; }
    bool Edit() const { return FEdit; }
    bool Locate() const { return FLocate; }

private:
    friend class TFormStandardBaseKW;
    bool FHasToChange = false;
    bool FWasDisabled = false;
    bool FWasOpen = false;
    TQueryKW* FQuery;
    bool FEdit;
    bool FLocate;
    QVariant PKFieldIndexes;
    QVariant PKFieldValues;
};

class TQueryEditModeUpdateJobListKW
{
public:
    TQueryEditModeUpdateJobListKW() = default;
    TQueryEditModeUpdateJobListKW(TQueryKW& AQuery, bool AEdit, bool ALocate) { AddJob(AQuery, AEdit, ALocate); }
    TQueryEditModeUpdateJobListKW& AddJob(TQueryKW& AQuery, bool AEdit, bool ALocate)
    {
        FJobs.push_back(std::make_unique<TQueryEditModeUpdateJobKW>(AQuery, AEdit, ALocate));
        return *this;
    }
    int Count() const { return int(FJobs.size()); }
    auto begin() const { return FJobs.begin(); }
    auto end() const { return FJobs.end(); }

private:
    std::vector<std::unique_ptr<TQueryEditModeUpdateJobKW>> FJobs;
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
    // The controller's area, none without a controller.
    const TSecAreaTypeClassKW* SecArea() const { return FSecFormCtrl ? FSecFormCtrl->SecArea() : nullptr; }
    // Creates the form's controller on the first area (bound to the schema bank of the form's meta source;
    // raises "You must use a TSecuritySchemabankKW when using the security system!" when that is not a
    // security schema bank) and hands it the area's text.
    void SetSecArea(const TSecAreaTypeClassKW* AValue);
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
    // Switches several queries together: all that change are closed before any is opened again, detail
    // queries are always re-opened, and jobs with Locate return to their current record.
    void SetQueriesEditMode(const TQueryEditModeUpdateJobListKW& AJobs, bool ASyncNavigators);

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
    // The schema bank of the form's meta source (none here; the edit form has one).
    virtual TSchemabankKW* FormSchemabank() const { return nullptr; }
    // A form with a security controller binds it to ASchemabank; raises when that is not a security
    // schema bank.
    void CheckSecurityBank(TSchemabankKW* ASchemabank);
    // The logged-in user's rights in the form's area when the form's schema bank is a security schema
    // bank (none without a user or an area the user holds rights in); nothing for a plain schema bank,
    // which leaves every right to everyone.
    std::optional<TSecRightSetKW> SchemabankRights() const;
    // Shows the status; here the caption suffix " [read only]" or " [edit]".
    virtual void UpdateFormStatusView();
    virtual void DoBeforeEditModeChange(bool AEdit, bool& AAllow);
    virtual void DoUserFunctionPopupCreated(QMenu* APopup);
    // Tells the owner (function id -1) that the user functions are about to be offered, so it can set
    // their states; also where a control shows them in a popup of its own.
    void UserFunctionPopupOpening();
    // Asks once about unsaved changes of the form's datasets; false (Cancel) keeps them and the mode.
    bool PendingChangesResolved();

private:
    void CheckRight(ISecurityFormControllerKW* ASecFormCtrl, TSecRightKW ARight, const char* AMessage);
    bool SetQueryEditModeInternal(TQueryKW& AQuery, bool AEdit, bool ASyncNavigators, bool ALocate);
    void SyncNavigators();

    TFormStandardStatusKW FFormStatus = TFormStandardStatusKW::fstNormal;
    ISecurityFormControllerKW* FSecFormCtrl = nullptr;
    std::unique_ptr<ISecurityFormControllerKW> FOwnedSecFormCtrl; // the one SetSecArea made
    const TRepAreaTypeKW* FReportArea = nullptr;
    QMenu* FUserFuncPopup = nullptr;
};
