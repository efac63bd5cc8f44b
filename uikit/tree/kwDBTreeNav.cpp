/*
 * Builds a row of tool buttons from a static table and ties them to a tree. The table index
 * doubles as the TDBTreeNavButtonKW value and as the position in FButtons, so the order must agree
 * in all three. Navigator and tree refer to each other: SetDBTree registers with the tree and the
 * destructor unregisters, while clicks go to the tree and SetButtonStates sets which buttons can
 * be clicked.
 */
#include "kwDBTreeNav.h"

#include "application/kwLook.h"
#include "utils/kwError.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

struct TNavButtonInfo
{
    // Used for the caption, the start of the tooltip and, without its spaces, the object name:
    // "Insert Child" gives btnInsertChild.
    const char* Text;
    const char* Hint;
    const char* Icon;
};

// In the order of TDBTreeNavButtonKW.
constexpr TNavButtonInfo NavButtons[] = {
    {"Insert", "Insert a node beside the selected one", "list-add"},
    {"Insert Child", "Insert a node below the selected one", "format-indent-more"},
    {"Delete", "Delete the selected node", "list-remove"},
    {"Edit", "Edit the selected node", "document-edit"},
    {"Post", "Save the changes of the node", "document-save"},
    {"Cancel", "Discard the changes of the node", "process-stop"},
    {"Refresh", "Read the selected node again", "view-refresh"},
    {"Search", "Search the tree", "edit-find"},
};

} // namespace

TDBTreeNavigatorKW::TDBTreeNavigatorKW(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("DBTreeNavigator"));
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    for (int i = 0; i < int(std::size(NavButtons)); ++i) {
        const TNavButtonInfo& info = NavButtons[i];
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("btn") + QString::fromLatin1(info.Text).remove(u' '));
        b->setAutoRaise(true);
        b->setIcon(S_ThemeIcon(QLatin1String(info.Icon)));
        b->setText(QString::fromLatin1(info.Text));
        b->setToolTip(QString::fromLatin1(info.Text) + QStringLiteral(": ") + QString::fromLatin1(info.Hint));
        // Each button starts disabled and waits for SetButtonStates.
        b->setEnabled(false);
        connect(b, &QToolButton::clicked, this, [this, i] {
            const auto type = TDBTreeNavButtonKW(i);
            // A search click runs OnSearch first and then still goes on to the tree like the
            // others.
            if (type == TDBTreeNavButtonKW::btnSearch && OnSearch)
                OnSearch();
            if (FDBTree)
                FDBTree->NavigatorClick(type);
        });
        lay->addWidget(b);
        FButtons << b;
    }
}

TDBTreeNavigatorKW::~TDBTreeNavigatorKW()
{
    // Another navigator may have registered with the tree since, and its registration must stay.
    // FDBTree is null if the tree was destroyed first.
    if (FDBTree && FDBTree->Navigator() == this)
        FDBTree->RegNavigator(nullptr);
}

QString TDBTreeNavigatorKW::ButtonText(TDBTreeNavButtonKW AButton)
{
    return QString::fromLatin1(NavButtons[int(AButton)].Text);
}

void TDBTreeNavigatorKW::SetDBTree(TDBTreeKW* ATree)
{
    if (FDBTree && FDBTree != ATree && FDBTree->Navigator() == this)
        FDBTree->RegNavigator(nullptr);
    // With a null tree the empty set below disables every button.
    FDBTree = ATree;
    if (ATree)
        ATree->RegNavigator(this);
    else
        SetButtonStates({});
}

QToolButton* TDBTreeNavigatorKW::GetButtonByType(TDBTreeNavButtonKW AButton) const
{
    const int i = int(AButton);
    if (i < 0 || i >= FButtons.size())
        SchemabankError(QStringLiteral("Internal error in TDBTreeNavigatorKW.GetButtonByType: No Button for button type ") +
                        QString::number(i) + QStringLiteral(" created!"));
    return FButtons.at(i);
}

void TDBTreeNavigatorKW::SetButtonStates(TDBTreeNavButtonSetKW AEnabled)
{
    for (int i = 0; i < FButtons.size(); ++i)
        GetButtonByType(TDBTreeNavButtonKW(i))->setEnabled(AEnabled.Contains(TDBTreeNavButtonKW(i)));
}
