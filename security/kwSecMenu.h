#pragma once
// Rights made visible: the form controller guards one form by a security area, and the security menu
// enables, disables or hides its items by the areas assigned to them. Both ask the meta base with
// security for the logged-in user's rights; without a user every answer is the empty set.
#include "kwFormStandardBase.h"
#include "stdcontrols/kwStdCtrButtons.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class TSecuritySchemabankKW;

class TSecurityFormControllerKW : public QObject, public ISecurityFormControllerKW
{
public:
    explicit TSecurityFormControllerKW(QObject* AOwner = nullptr);

    TSecRightSetKW Rights() const override;
    QString SecurityArea() const override { return FSecurityArea.trimmed(); }
    void SetSecurityArea(const QString& AValue) override { FSecurityArea = AValue; }
    const TSecAreaTypeClassKW* SecArea() const override;
    void SetSecArea(const TSecAreaTypeClassKW* AArea);
    bool SetSchemabank(TSchemabankKW* ASchemabank) override;
    TSecuritySchemabankKW* Schemabank() const;

    std::function<void(TSecurityFormControllerKW*)> OnBeforeFormShow;
    // After the owner form is built: the event when assigned, else the Info check (raises "You have not
    // enough rights to show this form." when the owner is a form and the right is missing).
    void Loaded();

private:
    QPointer<TSchemabankKW> FSchemabank;
    QString FSecurityArea;
};

// Makes the form controllers of meta bases with security for the framework's standard forms.
void SecInstallFormControllerFactory();

class TSecurityMenuKW;

class TSecurityItemKW
{
public:
    QPointer<QAction> MenuItem;
    QString FSecurityArea;
    QString SecurityArea() const { return FSecurityArea.trimmed(); }
    TSecuritySchemabankKW* Schemabank = nullptr;
    bool MenuVisible = true;
    bool OrgItemVisible = true;
    bool OrgItemEnabled = true;

    TSecRightSetKW Rights() const;
    const TSecAreaTypeClassKW* SecurityAreaTypeClass() const;
    void Assign(const TSecurityItemKW& ASource);
};

// A main menu whose items follow the rights of their security areas.
class TSecurityMenuKW : public TMainMenuKW
{
public:
    using TMainMenuKW::TMainMenuKW;

    std::vector<std::unique_ptr<TSecurityItemKW>>& SecurityItems() { return FItems; }
    std::function<void(TSecurityMenuKW*)> OnAfterLoaded;

    // After the menu's items are in place: the event, a rebuild, each item's own state recorded, the
    // rights applied.
    void Loaded();
    void RebuildSecurityItems();
    void ApplySecurityRights();
    TSecurityItemKW* GetSecItemByMenuItem(QAction* AMnuItems) const;

private:
    void Walk(const QList<QAction*>& AActions, std::vector<std::unique_ptr<TSecurityItemKW>>& AOld);
    bool AnyChildAllowed(QAction* AAction) const;

    std::vector<std::unique_ptr<TSecurityItemKW>> FItems;
};
