/*
 * Gives forms embedding and a guarded close: done() asks CloseQuery(), which leaves the answer to
 * OnCloseQuery or else to FormCanClose(). The latter collects the modified datasets afresh from
 * the form's descendants, prompts once and posts or cancels them.
 */
#include "application/kwApplFormBase.h"

#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"

#include <QLayout>
#include <QVBoxLayout>

void S_DisconnectFromDescendants(QObject& AWindow)
{
    // The search is recursive; connections among the descendants themselves stay intact.
    for (QObject* child : AWindow.findChildren<QObject*>())
        QObject::disconnect(child, nullptr, &AWindow, nullptr);
}

TFormBaseKW::TFormBaseKW(QWidget* parent) : QDialog(parent) {}

void TFormBaseKW::InitEmbeddedEx(QWidget* AParent, TAlignKW AAlign, bool AVisible)
{
    setWindowFlags(Qt::Widget);
    setParent(AParent);
    // Changing the flags or the parent can hide a widget, so visibility is set after both.
    setVisible(AVisible);
    if (AAlign == TAlignKW::alClient && AParent) {
        QLayout* layout = AParent->layout();
        if (!layout) {
            layout = new QVBoxLayout(AParent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(this);
    }
}

bool TFormBaseKW::CloseQuery()
{
    if (OnCloseQuery)
        return OnCloseQuery();
    return FormCanClose();
}

QList<IFormDataSetKW*> TFormBaseKW::ModifiedDataSets() const
{
    QList<IFormDataSetKW*> result;
    // The interface is no QObject, so findChildren() cannot search for it and each object is cast
    // instead.
    for (QObject* o : findChildren<QObject*>())
        if (auto* ds = dynamic_cast<IFormDataSetKW*>(o); ds && ds->IsModifiedForPost())
            result << ds;
    return result;
}

bool TFormBaseKW::FormCanClose()
{
    if (!ApplicationSkema().OptionsKW.testFlag(TOptApplicationKW::ogPostTableAndQueryOnFormClose))
        return true;
    const QList<IFormDataSetKW*> modified = ModifiedDataSets();
    if (modified.isEmpty())
        return true;
    raise();
    activateWindow();
    const int answer = S_DBoxRes(QStringLiteral("Do you want to save the changes you made in \"%S\"?"), {windowTitle()});
    // Anything but Yes or No keeps the form open, before a dataset has been touched.
    if (answer != mrYes && answer != mrNo)
        return false;
    for (IFormDataSetKW* ds : modified)
        answer == mrYes ? ds->Post() : ds->Cancel();
    return true;
}

void TFormBaseKW::PostDataSets()
{
    for (IFormDataSetKW* ds : ModifiedDataSets())
        ds->Post();
}

void TFormBaseKW::CancelDataSets()
{
    for (IFormDataSetKW* ds : ModifiedDataSets())
        ds->Cancel();
}

void TFormBaseKW::done(int r)
{
    if (CloseQuery())
        QDialog::done(r);
}
