/*
 * Keeps a form's read-only or edit status and guards the change between them. SetFormEditModeEx is
 * the one road: a right check on the way in, a question about unsaved changes on the way out, a
 * subclass hook, then status and caption. It does not touch the queries itself; they are switched
 * by separate calls that may close and re-open them. Rights come from a controller made by a
 * process-wide factory, which must be installed before a form sets its area. User functions sit in
 * a popup made on first use, whose opening and clicks both reach OnUserFunction.
 */
#include "kwFormStandardBase.h"

#include "kwDBCtrNav.h"
#include "application/kwDialogUtils.h"
#include "datasets/kwDatasetSkemaHelper.h"
#include "utils/kwError.h"

#include <utility>

namespace {

// The leading space belongs to each suffix, so removing one restores the caption exactly and
// repeated switches do not pile up blanks.
const QString kSuffixReadOnly = QStringLiteral(" [read only]");
const QString kSuffixEdit = QStringLiteral(" [edit]");

// Depth-first search that tests an entry's own id before entering its submenu. AOwner receives the
// menu that directly holds the match, which is needed to replace the entry in place; it is left
// untouched when nothing matches.
QAction* FindFunction(QMenu* AMenu, int AId, QMenu*& AOwner)
{
    for (QAction* a : AMenu->actions()) {
        if (a->data().toInt() == AId && !a->isSeparator()) {
            AOwner = AMenu;
            return a;
        }
        if (QMenu* sub = a->menu())
            if (QAction* found = FindFunction(sub, AId, AOwner))
                return found;
    }
    return nullptr;
}

// A function-local static is built on first use, so installing a factory does not depend on the
// order in which static objects are initialised.
TSecurityFormControllerFactoryKW& ControllerFactory()
{
    static TSecurityFormControllerFactoryKW factory;
    return factory;
}

const char* const SNoSecuritySchemabank = "You must use a TSecuritySchemabankKW when using the security system!";

} // namespace

TSecurityFormControllerFactoryKW SetSecurityFormControllerFactoryKW(TSecurityFormControllerFactoryKW AFactory)
{
    return std::exchange(ControllerFactory(), std::move(AFactory));
}

void TFormStandardBaseKW::SetSecArea(const TSecAreaTypeClassKW* AValue)
{
    TSchemabankKW* bank = FormSchemabank();
    // A controller set from outside is used as it is, and a null area alone does not create one.
    if (!FSecFormCtrl && AValue) {
        std::unique_ptr<ISecurityFormControllerKW> ctrl;
        if (bank && ControllerFactory().Create)
            ctrl = ControllerFactory().Create(bank);
        if (!ctrl)
            SchemabankError(QString::fromLatin1(SNoSecuritySchemabank));
        FOwnedSecFormCtrl = std::move(ctrl);
        FSecFormCtrl = FOwnedSecFormCtrl.get();
    }
    // A null area, a missing bank or a factory without AreaText hands over an empty text, which
    // replaces the area set before.
    if (FSecFormCtrl)
        FSecFormCtrl->SetSecurityArea(bank && AValue && ControllerFactory().AreaText
                                          ? ControllerFactory().AreaText(bank, AValue)
                                          : QString());
}

// Without a controller there is nothing to bind, so whatever bank is passed is accepted.
void TFormStandardBaseKW::CheckSecurityBank(TSchemabankKW* ASchemabank)
{
    if (FSecFormCtrl && !FSecFormCtrl->SetSchemabank(ASchemabank))
        SchemabankError(QString::fromLatin1(SNoSecuritySchemabank));
}

std::optional<TSecRightSetKW> TFormStandardBaseKW::SchemabankRights() const
{
    if (FSecFormCtrl)
        return FSecFormCtrl->Rights();
    // A form without an area still stands on a security schema bank when the security layer can make a
    // controller for it; that controller, bound to no area, answers the rights of no area.
    TSchemabankKW* bank = FormSchemabank();
    if (!bank || !ControllerFactory().Create)
        return std::nullopt;
    // Made for this one question and dropped on return. FSecFormCtrl stays null, so asking for the
    // rights does not make the CheckForm methods start refusing.
    const std::unique_ptr<ISecurityFormControllerKW> ctrl = ControllerFactory().Create(bank);
    if (!ctrl)
        return std::nullopt;
    return ctrl->Rights();
}

TFormStandardBaseKW::TFormStandardBaseKW(QWidget* AParent) : TFormBaseKW(AParent) {}

// Both values go through SetFormEditModeEx, so the status may stay as it was when a change is
// refused; callers should read FormStatus afterwards. A value outside the enum falls through to
// the error.
void TFormStandardBaseKW::SetFormStatus(TFormStandardStatusKW AValue)
{
    switch (AValue) {
    case TFormStandardStatusKW::fstNormal:
        SetFormCanEdit(false);
        return;
    case TFormStandardStatusKW::fstEdit:
        SetFormCanEdit(true);
        return;
    }
    SchemabankError(QStringLiteral("TFormStandardBaseKW: Attempt to set unknown Form-Status!"));
}

bool TFormStandardBaseKW::PendingChangesResolved()
{
    // Asked whatever the closing option says: leaving edit mode re-opens the queries, which would
    // otherwise drop the changes without a word.
    QList<IFormDataSetKW*> modified;
    // Only datasets that are QObjects below this form in the parent tree are found; one owned
    // elsewhere is not asked about.
    for (QObject* o : findChildren<QObject*>())
        if (auto* ds = dynamic_cast<IFormDataSetKW*>(o); ds && ds->IsModifiedForPost())
            modified << ds;
    if (modified.isEmpty())
        return true;
    const int answer =
        S_DBoxRes(QStringLiteral("Do you want to save the changes you made in \"%S\"?"), {windowTitle()});
    // Closing the box in another way than Yes or No counts as a refusal, and no dataset has been
    // posted or cancelled by then.
    if (answer != mrYes && answer != mrNo)
        return false;
    for (IFormDataSetKW* ds : modified)
        answer == mrYes ? ds->Post() : ds->Cancel();
    return true;
}

void TFormStandardBaseKW::SetFormEditModeEx(bool AEdit, ISecurityFormControllerKW* ASecFormCtrl)
{
    // Asking for the current mode does nothing: no right check, no question, no hook.
    if (AEdit == FormCanEdit())
        return;
    if (AEdit)
        CheckFormEditRight(ASecFormCtrl);
    bool allow = AEdit || PendingChangesResolved();
    if (!allow)
        return;
    // The hook gets allow as true and can veto by clearing it. It runs after the question, so on
    // leaving edit mode the changes are already posted or cancelled even if it refuses.
    DoBeforeEditModeChange(AEdit, allow);
    if (!allow)
        return;
    FFormStatus = AEdit ? TFormStandardStatusKW::fstEdit : TFormStandardStatusKW::fstNormal;
    UpdateFormStatusView();
}

// Takes off the suffix of the former status before adding the new one: "Orders [read only]"
// becomes "Orders" and then "Orders [edit]". A caption without a suffix just gains one.
void TFormStandardBaseKW::UpdateFormStatusView()
{
    QString caption = windowTitle();
    if (const qsizetype i = caption.indexOf(kSuffixReadOnly); i >= 0)
        caption.remove(i, kSuffixReadOnly.size());
    else if (const qsizetype j = caption.indexOf(kSuffixEdit); j >= 0)
        caption.remove(j, kSuffixEdit.size());
    setWindowTitle(caption + (FormCanEdit() ? kSuffixEdit : kSuffixReadOnly));
}

void TFormStandardBaseKW::DoBeforeEditModeChange(bool, bool&) {}

void TFormStandardBaseKW::DoUserFunctionPopupCreated(QMenu*) {}

void TFormStandardBaseKW::UserFunctionPopupOpening()
{
    if (OnUserFunction)
        OnUserFunction(-1, this);
}

// A controller passed in takes the place of the form's own; with neither, the check passes.
void TFormStandardBaseKW::CheckRight(ISecurityFormControllerKW* ASecFormCtrl, TSecRightKW ARight, const char* AMessage)
{
    ISecurityFormControllerKW* ctrl = ASecFormCtrl ? ASecFormCtrl : FSecFormCtrl;
    if (ctrl && !ctrl->Rights().Contains(ARight))
        SchemabankError(QString::fromLatin1(AMessage));
}

void TFormStandardBaseKW::CheckFormInfoRight(ISecurityFormControllerKW* C)
{
    CheckRight(C, TSecRightKW::secRightInfo, "You do not have read priviledge here");
}
void TFormStandardBaseKW::CheckFormEditRight(ISecurityFormControllerKW* C)
{
    CheckRight(C, TSecRightKW::secRightEdit, "You do not have edit priviledge here");
}
void TFormStandardBaseKW::CheckFormDeleteRight(ISecurityFormControllerKW* C)
{
    CheckRight(C, TSecRightKW::secRightDelete, "You do not have delete priviledge here");
}
void TFormStandardBaseKW::CheckFormPrintRight(ISecurityFormControllerKW* C)
{
    CheckRight(C, TSecRightKW::secRightPrint, "You do not print priviledge here");
}
void TFormStandardBaseKW::CheckFormSpec1Right(ISecurityFormControllerKW* C)
{
    CheckRight(C, TSecRightKW::secRightSpec1, "You do not have Spec1 priviledge here");
}
void TFormStandardBaseKW::CheckFormSpec2Right(ISecurityFormControllerKW* C)
{
    CheckRight(C, TSecRightKW::secRightSpec2, "You do not have Spec2 priviledge here");
}
void TFormStandardBaseKW::CheckFormSpec3Right(ISecurityFormControllerKW* C)
{
    CheckRight(C, TSecRightKW::secRightSpec3, "You do not have Spec3 priviledge here");
}
void TFormStandardBaseKW::CheckFormSVRight(ISecurityFormControllerKW* C)
{
    CheckRight(C, TSecRightKW::secRightSV, "You do not have Supervisor priviledge here");
}

// Takes one of three ways when the mode differs. A closed query only gets its flags and stays
// closed, an open one with ALocate is re-read in place, and any other is closed, changed and
// opened again. A query already in the wanted mode is left alone, but the result is still worked
// out.
bool TFormStandardBaseKW::SetQueryEditModeInternal(TQueryKW& AQuery, bool AEdit, bool ASyncNavigators, bool ALocate)
{
    // A query that is not live is also read-only, so no control can edit its rows.
    const bool wasActive = AQuery.Active();
    if (AEdit != AQuery.RequestLive()) {
        if (!wasActive) {
            AQuery.SetUpdateOptionsReadOnly(!AEdit);
            AQuery.SetRequestLive(AEdit);
        } else if (ALocate) {
            AQuery.SetUpdateOptionsReadOnly(!AEdit);
            AQuery.ReRead(AEdit ? TDataSetReReadEditModeKW::dsReReadEditMode_True
                                : TDataSetReReadEditModeKW::dsReReadEditMode_False);
        } else {
            AQuery.Close();
            AQuery.SetUpdateOptionsReadOnly(!AEdit);
            AQuery.SetRequestLive(AEdit);
            AQuery.Open();
        }
    }
    // An open query is judged by whether its rows can really be changed, a closed one only by what
    // was requested. If an edit request opens a query whose CanModify is false, the answer is
    // false.
    const bool result = (wasActive ? AQuery.CanModify() : AQuery.RequestLive()) == AEdit;
    if (ASyncNavigators)
        SyncNavigators();
    return result;
}

void TFormStandardBaseKW::SyncNavigators()
{
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* nav = dynamic_cast<TDBNavigatorKW*>(w))
            nav->ForceEditingChanged();
}

// Works in passes over the whole list, not job by job, because the queries may depend on one
// another. The list is const but the jobs behind its pointers hold the working state, which each
// run sets anew, so a list can be used again.
void TFormStandardBaseKW::SetQueriesEditMode(const TQueryEditModeUpdateJobListKW& AJobs, bool ASyncNavigators)
{
    for (const auto& j : AJobs) {
        TQueryKW& q = *j->FQuery;
        // Noted for all jobs before the first Close, since afterwards Active no longer tells which
        // queries must be opened again.
        j->FWasOpen = q.Active();
        // A detail query is re-opened even in its mode: its rows follow the master's record.
        j->FHasToChange = q.RequestLive() != j->FEdit || (q.MasterSource() && q.Active());
    }
    // The keys must be read while the queries are still open. An empty or closed query leaves them
    // null, which later means there is nothing to locate.
    for (const auto& j : AJobs)
        if (j->FLocate) {
            j->PKFieldIndexes.clear();
            j->PKFieldValues.clear();
            // Any current record is kept, the last one too (Last leaves the query at its end).
            if (j->FQuery->Active() && !j->FQuery->IsEmpty())
                TDataSetSkemaHelperKW::PKValues(*j->FQuery, j->PKFieldIndexes, j->PKFieldValues);
        }
    for (const auto& j : AJobs) {
        j->FWasDisabled = j->FHasToChange;
        if (j->FHasToChange)
            j->FQuery->DisableControls();
    }
    // Whatever happens, controls disabled here are enabled again.
    struct Enable
    {
        const TQueryEditModeUpdateJobListKW& Jobs;
        ~Enable()
        {
            // The exchange clears the flag as it reads it, so each DisableControls is matched by
            // one EnableControls: after a normal run the destructor finds the flags cleared, after
            // an exception it does the enabling.
            for (const auto& j : Jobs)
                if (std::exchange(j->FWasDisabled, false))
                    j->FQuery->EnableControls();
        }
    } enable{AJobs};
    for (const auto& j : AJobs)
        if (j->FHasToChange && j->FWasOpen)
            j->FQuery->Close();
    // Queries are re-opened in list order, so a master added before its detail is open again when
    // the detail opens. A query that was closed gets its flags and stays closed.
    for (const auto& j : AJobs) {
        j->FQuery->SetUpdateOptionsReadOnly(!j->FEdit);
        j->FQuery->SetRequestLive(j->FEdit);
        if (j->FHasToChange && j->FWasOpen)
            j->FQuery->Open();
    }
    for (const auto& j : AJobs)
        if (std::exchange(j->FWasDisabled, false))
            j->FQuery->EnableControls();
    // Also in list order: a master added first already stands on its record when its detail is
    // located.
    for (const auto& j : AJobs)
        if (j->FLocate) {
            if (j->FQuery->Active() && !j->PKFieldValues.isNull())
                TDataSetSkemaHelperKW::LocateByPK(*j->FQuery, j->PKFieldIndexes, j->PKFieldValues);
            j->PKFieldIndexes.clear();
            j->PKFieldValues.clear();
        }
    if (ASyncNavigators)
        SyncNavigators();
}

bool TFormStandardBaseKW::SetQueryEditMode(TQueryKW& AQuery, bool AEdit, bool ASyncNavigators)
{
    return SetQueryEditModeInternal(AQuery, AEdit, ASyncNavigators, false);
}

bool TFormStandardBaseKW::SetQueryEditModeAndLocate(TQueryKW& AQuery, bool AEdit, bool ASyncNavigators)
{
    return SetQueryEditModeInternal(AQuery, AEdit, ASyncNavigators, true);
}

QAction* TFormStandardBaseKW::AddSubUserFunction(int AParentFunctionID, int AFunctionID, const QString& ACaption)
{
    if (AFunctionID == -1)
        SchemabankError(QStringLiteral("User Function: Function-ID of -1 not allowed!"));
    if (!FUserFuncPopup) {
        FUserFuncPopup = new QMenu(this);
        FUserFuncPopup->setObjectName(QStringLiteral("UserFuncPopup"));
        // The opening is reported with the id -1, which is why no function may carry that id.
        connect(FUserFuncPopup, &QMenu::aboutToShow, this, [this] { UserFunctionPopupOpening(); });
        DoUserFunctionPopupCreated(FUserFuncPopup);
    }
    QMenu* owner = nullptr;
    QMenu* target = FUserFuncPopup;
    // An unknown parent id, such as the -1 passed by AddUserFunction, finds nothing, and the entry
    // goes to the top level. A parent that is still a plain entry is first turned into a submenu
    // with the same text.
    if (QAction* parent = FindFunction(FUserFuncPopup, AParentFunctionID, owner)) {
        if (!parent->menu()) {
            auto* sub = new QMenu(parent->text(), owner);
            // The submenu takes over the parent's id so that later children find it. If the child
            // carries that same id, the submenu gets -2 instead: adding 5 below 5 leaves the child
            // as the entry that a search for 5 returns.
            sub->menuAction()->setData(AFunctionID == AParentFunctionID ? -2 : AParentFunctionID);
            // The old entry marks the position, so the submenu goes in before it is removed. The
            // QAction returned earlier for this parent is deleted, and callers must not keep using
            // it.
            owner->insertMenu(parent, sub);
            owner->removeAction(parent);
            parent->deleteLater();
            target = sub;
        } else {
            target = parent->menu();
        }
    }
    QAction* a = target->addAction(ACaption);
    a->setData(AFunctionID);
    // The handler is looked up at each click, so it may be assigned or replaced after the entry
    // was added.
    connect(a, &QAction::triggered, this, [this, AFunctionID] {
        if (OnUserFunction)
            OnUserFunction(AFunctionID, this);
    });
    return a;
}
