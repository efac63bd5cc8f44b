#pragma once
// A navigator for an entity-object tree: one flat button per tree command (insert, insert child, delete,
// edit, post, cancel, refresh, search). The tree enables the buttons for its state and runs the command
// of a clicked button on its selected node; the search button is left to the host (OnSearch).
//
//     auto* nav = new TDBTreeNavigatorKW(panel);
//     nav->SetDBTree(tree);
#include "tree/kwDBTree.h"

#include <QPointer>
#include <QWidget>

class QToolButton;

class TDBTreeNavigatorKW : public QWidget
{
public:
    explicit TDBTreeNavigatorKW(QWidget* AParent = nullptr);
    ~TDBTreeNavigatorKW() override;

    TDBTreeKW* DBTree() const { return FDBTree; }
    // Registers the navigator with ATree (none: with no tree).
    void SetDBTree(TDBTreeKW* ATree);
    // Raises "Internal error in TDBTreeNavigatorKW.GetButtonByType: No Button for button type <n> created!"
    // for a type without a button.
    QToolButton* GetButtonByType(TDBTreeNavButtonKW AButton) const;
    // Enables exactly the buttons in AEnabled.
    void SetButtonStates(TDBTreeNavButtonSetKW AEnabled);
    // The button's caption, which its hint shows.
    static QString ButtonText(TDBTreeNavButtonKW AButton);

    std::function<void()> OnSearch;

private:
    QPointer<TDBTreeKW> FDBTree;
    QList<QToolButton*> FButtons;
};
