/*
 * Runs a window with a meta model's tree on the left and a page of the selected object's
 * properties on the right. A change of the tree's current item drives it: TreeChange stores the
 * old page's edits, then fills the page for the new node. Buttons, history and search targets take
 * the same path by setting the current item. Flags such as FRebuilding and FNavUpdating mute parts
 * of that path while the tree is rebuilt or history is walked. The history lists hold raw tree
 * nodes, so they must be cleared after a rebuild. Editors register in one shared pool.
 */
#include "metawindows/kwFSchemabankEditor.h"

#include "application/kwDialogUtils.h"
#include "application/kwFAbout.h"
#include "application/kwLook.h"
#include "metawindows/kwFDomValueListBrw.h"
#include "metawindows/kwfSchemabankTreeSearch.h"
#include "schemabank/kwSchBankSettings.h"
#include "settings/Registry.h"
#include "stdcontrols/kwStdCtrFrames.h"
#include "utils/kwStrUtils.h"
#include "utils/kwWinAPI.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// ReadRegister and WriteRegister must use the same section for the preferences to be found again.
const QString cEditorSection = QStringLiteral("SchemabankEditor");
// Starting width of the tree pane in pixels; the window starts at this plus PropertyPaneWidth.
constexpr int cTreePaneWidth = 260;

// The hourglass while the viewer looks something up.
class WaitCursor
{
public:
    // Qt stacks override cursors, so each object takes back just the one it pushed and nested use
    // works. The destructor also runs when the lookup throws.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // A copy would restore the cursor twice for one push.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QToolButton* ToolButton(QWidget* AParent, const char* AName, const char* AText, bool ACheckable = false)
{
    auto* b = new QToolButton(AParent);
    b->setObjectName(QLatin1String(AName));
    b->setText(QString::fromLatin1(AText));
    b->setCheckable(ACheckable);
    return b;
}

// A tool button that shows the theme icon AIcon; its text becomes the tool tip.
QToolButton* IconButton(QWidget* AParent, const char* AName, const char* AText, const char* AIcon, const char* AHint)
{
    // AText stays the button's text, and the tool tip comes from AHint. In Qt's default icon-only
    // style the text is drawn only when the icon is null, so it serves as the fallback.
    QToolButton* b = ToolButton(AParent, AName, AText);
    b->setIcon(S_ThemeIcon(QLatin1String(AIcon)));
    b->setToolTip(QString::fromLatin1(AHint));
    b->setAutoRaise(true);
    return b;
}

QPushButton* PushButton(QWidget* AParent, const char* AName, const char* AText)
{
    auto* b = new QPushButton(QString::fromLatin1(AText), AParent);
    b->setObjectName(QLatin1String(AName));
    // Enter belongs to the tree and the edits, not to a default button.
    b->setAutoDefault(false);
    return b;
}

QAction* Action(QObject* AParent, const char* AName, const char* AText)
{
    auto* a = new QAction(QString::fromLatin1(AText), AParent);
    a->setObjectName(QLatin1String(AName));
    return a;
}

// A node with no meta object behind it yields monostate. TreeChange uses this to record only nodes
// that stand for an object.
bool IsObjectNode(const QTreeWidgetItem* ANode)
{
    return !std::holds_alternative<std::monostate>(TSchemabankTreeKW::NodeMetaObj(ANode));
}

// Gives an invalid time for no model, a model without a file name or a file that does not exist.
// FormActivate tests for validity before it compares.
QDateTime FileTime(const TMetaKW* AMeta)
{
    if (!AMeta || AMeta->MetaStreamFileName().isEmpty())
        return {};
    const QFileInfo info(AMeta->MetaStreamFileName());
    return info.exists() ? info.lastModified() : QDateTime();
}

struct PoolHolder
{
    std::unique_ptr<TSchemabankEditorPoolKW> Pool;
    bool TornDown = false;
    ~PoolHolder()
    {
        // The flag must come before the reset. Deleting the pool deletes editors, whose
        // destructors ask SchemabankEditorPool for it; reset has already emptied the pointer by
        // then, so without the flag a new pool would be created in the middle of teardown.
        TornDown = true;
        Pool.reset();
    }
};

PoolHolder& Holder()
{
    // Built on the first call and destroyed at program exit, which is when the pool goes.
    static PoolHolder holder;
    return holder;
}

} // namespace

// ---- preferences and the register of open viewers ----

void TSchemabankEditorInitKW::ReadRegister()
{
    const TRegistryIniFile reg(TRegRootKey::CurrentUser, S_SchemabankRegistryKey(), true);
    // A preference that was not stored reads as false: labels above the field and logical names in
    // the tree.
    LblAlignLeft = reg.ReadBool(cEditorSection, QStringLiteral("LblAlignLeft"), false);
    ShowPhysNames = reg.ReadBool(cEditorSection, QStringLiteral("ShowPhysNames"), false);
}

// Writes both preferences at once. A caller that changes one must therefore read the register
// first, as ShowPhysNamesClick and LblAlignClick do, or it overwrites the other with what its own
// object holds.
void TSchemabankEditorInitKW::WriteRegister() const
{
    TRegistryIniFile reg(TRegRootKey::CurrentUser, S_SchemabankRegistryKey());
    reg.WriteBool(cEditorSection, QStringLiteral("LblAlignLeft"), LblAlignLeft);
    reg.WriteBool(cEditorSection, QStringLiteral("ShowPhysNames"), ShowPhysNames);
}

TSchemabankEditorPoolKW::~TSchemabankEditorPoolKW()
{
    // Widgets can only be freed while the application object lives.
    while (!FDesigners.isEmpty()) {
        // The editor leaves the list before it is deleted, so the loop ends whether or not the
        // delete takes place.
        TfrmSchemabankEditorKW* editor = FDesigners.takeLast();
        if (QCoreApplication::instance())
            delete editor;
    }
}

void TSchemabankEditorPoolKW::AddDesigner(TfrmSchemabankEditorKW* AEditor)
{
    // An editor is listed at most once; a second one would have the pool delete it twice.
    if (!FDesigners.contains(AEditor))
        FDesigners << AEditor;
}

void TSchemabankEditorPoolKW::RemoveDesigner(TfrmSchemabankEditorKW* AEditor)
{
    FDesigners.removeAll(AEditor);
}

// Creates the pool on first use. Once teardown has begun the answer is null, so callers have to
// test it.
TSchemabankEditorPoolKW* SchemabankEditorPool()
{
    PoolHolder& h = Holder();
    if (h.TornDown)
        return nullptr;
    if (!h.Pool)
        h.Pool = std::make_unique<TSchemabankEditorPoolKW>();
    return h.Pool.get();
}

// ---- opening ----

TfrmSchemabankEditorKW* ShowSchemabankEditor(TSkemaEShowModeKW AShowMode, TMetaKW* AMeta, bool AReadOnly)
{
    // A missing or inactive model is refused with a message before any window is built.
    if (!AMeta || !AMeta->Active()) {
        S_EBox(QStringLiteral("Unable to start Schemabank Editor!\r\nMetaModel is not active or not connected.\r\n"
                              "Set property Connected of TSchemabankKW to True."));
        return nullptr;
    }
    // The unique_ptr frees the window when Init throws, and in the modal case when the function
    // returns. Only the modeless path gives up ownership.
    auto form = std::make_unique<TfrmSchemabankEditorKW>();
    form->FShowMode = AShowMode;
    form->setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                         Qt::WindowCloseButtonHint);
    form->setSizeGripEnabled(true);
    form->Init(AMeta, nullptr, AReadOnly);
    form->resize(form->FLeftPane->width() + TfrmSchemabankEditorKW::PropertyPaneWidth, form->height());
    form->pnlDropComponents->hide();
    if (AShowMode == TSkemaEShowModeKW::skemaesmModal) {
        // The modal run is over, and the window about to be freed, when this returns. The caller
        // gets null, the same answer as for a refused model.
        S_ShowModal(*form);
        return nullptr;
    }
    // Without a multiple-document frame an MDI child is a window of its own.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    // From here closing the window deletes it, so the returned pointer is good only until then.
    return form.release();
}

void TfrmSchemabankEditorKW::ShowModalReadOnly(TMetaKW* AMeta)
{
    // The last argument sets FReadOnly, which makes the window read-only whatever the model's
    // CanModify says.
    ShowSchemabankEditor(TSkemaEShowModeKW::skemaesmModal, AMeta, true);
}

TfrmSchemabankEditorKW::TfrmSchemabankEditorKW(QWidget* AParent)
    : QDialog(AParent), FMetaLink(std::make_unique<TMetaLinkKW>()),
      FMetaStatus(std::make_unique<TMetaFileStream_CheckInOutStatusKW>())
{
    setObjectName(QStringLiteral("frmSchemabankEditorKW"));
    setWindowTitle(QStringLiteral("Schemabank Editor"));

    auto* splitter = new QSplitter(this);
    splitter->setChildrenCollapsible(false);
    FLeftPane = new QWidget(splitter);
    pnlRight = new QWidget(splitter);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    // The handlers connected here use mnuPopupMain and mnuPopUpTree, which do not exist yet. They
    // read these members only when they run, and by then BuildMenus has set them.
    BuildLeftPane(FLeftPane);
    BuildRightPane(pnlRight);
    // ShowSchemabankEditor reads this pane's width before the window is first shown, so the pane
    // is given one now.
    FLeftPane->resize(cTreePaneWidth, FLeftPane->height());
    splitter->setSizes({cTreePaneWidth, PropertyPaneWidth});
    // A larger window gives both panes room; the tree keeps its share.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);
    BuildMenus();
    ConnectEditChecks();
    resize(cTreePaneWidth + PropertyPaneWidth, 560);

    btnNavBack->setEnabled(false);
    btnNavNext->setEnabled(false);
    pgcMain->setCurrentWidget(tsEmpty);
    // A source that goes inactive makes the window drop the model and close; one that becomes
    // active changes nothing here. FLoading and FDestroying keep the handler quiet while the
    // window is half built or half gone.
    FMetaLink->OnActiveChange = [this](TMetaLinkKW& ALink) {
        if (!ALink.Active() && !FLoading && !FDestroying)
            MetaSourceClosed();
    };
    TSchemabankEditorInitKW init;
    // The preferences are restored with setChecked, which does not emit triggered, so the menu
    // handlers do not run and write them back.
    init.ReadRegister();
    (init.LblAlignLeft ? mnuLblAlignLeft : mnuLblAlignTop)->setChecked(true);
    mnuShowPhysNames->setChecked(init.ShowPhysNames);
    // The preference and the tree option are opposites: showing physical names means that
    // skematoShowLogicalNames is absent from the set.
    TSkemaTreeOptionsSetKW options =
        TSchemabankTreeKW::DefaultOptionsKW |
        TSkemaTreeOptionsSetKW{TSkemaTreeOptionsKW::skematoShowDomains, TSkemaTreeOptionsKW::skematoShowDomainsTitle};
    if (init.ShowPhysNames)
        options.Exclude(TSkemaTreeOptionsKW::skematoShowLogicalNames);
    tvMeta->SetOptionsKW(options);
    if (TSchemabankEditorPoolKW* pool = SchemabankEditorPool())
        pool->AddDesigner(this);
    FLoading = false;
}

TfrmSchemabankEditorKW::~TfrmSchemabankEditorKW()
{
    // Set before anything is released, so that the link's handler does not take the teardown for a
    // closed source.
    FDestroying = true;
    // The controls go after this object's own members: none of them may call back into it on the way.
    for (QObject* child : findChildren<QObject*>())
        QObject::disconnect(child, nullptr, this, nullptr);
    // The handler captures this. It is removed before the link goes, so that nothing the release
    // sets off can call into a half-destroyed window.
    FMetaLink->OnActiveChange = nullptr;
    FMetaLink.reset();
    if (TSchemabankEditorPoolKW* pool = SchemabankEditorPool())
        pool->RemoveDesigner(this);
    FBindings.clear();
}

void TfrmSchemabankEditorKW::BuildLeftPane(QWidget* APane)
{
    auto* pnlTop = new QWidget(APane);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    lblMetaName = new QLabel(QStringLiteral("No MetaModel"), pnlTop);
    lblMetaName->setObjectName(QStringLiteral("lblMetaName"));
    btnResize = IconButton(pnlTop, "btnResize", "<>", "view-dual", "Show or hide the properties");
    auto* btnMenu = IconButton(pnlTop, "btnMenu", "...", "open-menu", "Menu");
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(lblMetaName, 1);
    top->addWidget(btnMenu);
    top->addWidget(btnResize);

    auto* bar = new QWidget(APane);
    btnNavBack = IconButton(bar, "btnNavBack", "Back", "go-previous", "Back");
    btnNavNext = IconButton(bar, "btnNavNext", "Forward", "go-next", "Forward");
    pnlDropComponents = new QWidget(bar);
    pnlDropComponents->setObjectName(QStringLiteral("pnlDropComponents"));
    btnField = ToolButton(pnlDropComponents, "btnField", "F", true);
    btnFieldQBE = ToolButton(pnlDropComponents, "btnFieldQBE", "Fq", true);
    btnGrid = ToolButton(pnlDropComponents, "btnGrid", "G", true);
    auto* drops = new QHBoxLayout(pnlDropComponents);
    drops->setContentsMargins(0, 0, 0, 0);
    for (QToolButton* b : {btnField, btnFieldQBE, btnGrid}) {
        drops->addWidget(b);
        // One drop kind at a time.
        connect(b, &QToolButton::clicked, this, [this, b](bool AOn) {
            // Clicking the active button off leaves all three off. setChecked does not emit
            // clicked, so resetting the others does not run this handler again.
            if (AOn)
                for (QToolButton* other : {btnField, btnFieldQBE, btnGrid})
                    if (other != b)
                        other->setChecked(false);
        });
    }
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(btnNavBack);
    barLayout->addWidget(btnNavNext);
    barLayout->addStretch();
    barLayout->addWidget(pnlDropComponents);

    tvMeta = new TSchemabankTreeKW(APane);
    tvMeta->setObjectName(QStringLiteral("tvMeta"));
    tvMeta->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets eventFilter take Return and Enter before the tree and the dialog see them.
    tvMeta->installEventFilter(this);
    // Full names: the column follows the widest node and the tree scrolls sideways.
    tvMeta->header()->setStretchLastSection(false);
    tvMeta->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);

    auto* layout = new QVBoxLayout(APane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(pnlTop);
    layout->addWidget(bar);
    layout->addWidget(tvMeta, 1);

    connect(btnNavBack, &QToolButton::clicked, this, [this] { NavBack(); });
    connect(btnNavNext, &QToolButton::clicked, this, [this] { NavNext(); });
    connect(btnResize, &QToolButton::clicked, this, [this] { ToggleRightPane(); });
    // Qt emits this for mouse, keyboard and setCurrentItem alike, so moves made in code go through
    // TreeChange too.
    connect(tvMeta, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious) { TreeChange(ACurrent, APrevious); });
    pnlTop->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pnlTop, &QWidget::customContextMenuRequested, this,
            [this, pnlTop](const QPoint& APos) { mnuPopupMain->popup(pnlTop->mapToGlobal(APos)); });
    connect(btnMenu, &QToolButton::clicked, this,
            [this, btnMenu] { mnuPopupMain->popup(btnMenu->mapToGlobal(QPoint(0, btnMenu->height()))); });
    // For a scroll area such as the tree, Qt gives this position in viewport coordinates. It is
    // therefore mapped through the viewport and not through the tree itself.
    connect(tvMeta, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& APos) { mnuPopUpTree->popup(tvMeta->viewport()->mapToGlobal(APos)); });
}

void TfrmSchemabankEditorKW::BuildRightPane(QWidget* APane)
{
    imgNode = new QLabel(APane);
    imgNode->setObjectName(QStringLiteral("imgNode"));
    imgNode->setFixedSize(32, 32);
    pgcMain = new QStackedWidget(APane);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    // The pages have to exist before the loop below adds them to the stack and hooks their change
    // detection, and before the jump buttons are connected.
    BuildEntityPage();
    BuildAttributePage();
    BuildIndexPage();
    BuildRelatPage();
    BuildDomainPage();
    BuildGroupPage();
    // Made without a parent because addWidget hands it to the stack. This is the page for having
    // nothing to show, as after Init or once the source has closed.
    tsEmpty = new QWidget;
    tsEmpty->setObjectName(QStringLiteral("tsEmpty"));
    for (QWidget* page : {tsEntity, tsAttribute, tsIndex, tsRelat, tsDomain, tsGroup, tsEmpty}) {
        pgcMain->addWidget(page);
        HookChangeDetection(page);
    }
    btnOk = PushButton(APane, "btnOk", "Ok");
    btnCancel = PushButton(APane, "btnCancel", "Cancel");
    btnApply = PushButton(APane, "btnApply", "Apply");
    // The enabled state doubles as the mark for unsaved changes: done tests it, and saving or
    // reloading clears it.
    btnApply->setEnabled(false);
    // The buttons keep their own handlers; the box only orders them as the desktop does.
    auto* buttons = new QDialogButtonBox(APane);
    buttons->addButton(btnOk, QDialogButtonBox::AcceptRole);
    buttons->addButton(btnCancel, QDialogButtonBox::RejectRole);
    buttons->addButton(btnApply, QDialogButtonBox::ApplyRole);
    auto* layout = new QVBoxLayout(APane);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(imgNode);
    layout->addWidget(pgcMain, 1);
    layout->addWidget(buttons);

    // Accept and reject both end in done, which saves or asks before closing. The box's own
    // accepted and rejected signals stay unconnected, so one click closes once.
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, [this] { S_ShowErrors([this] { ApplyClick(); }); });
    // Ties a jump button to a search that runs at the click, so it follows what the page shows
    // then. AFind is kept by copy in the connection, which outlives this method.
    const auto go = [this](QToolButton* AButton, std::function<TSkemaTreeMetaObjKW()> AFind) {
        connect(AButton, &QToolButton::clicked, this, [this, AFind] { GoToMetaObject(AFind()); });
    };
    // The edits hold only names, so the target is looked up in the model. Without a model or a
    // match the result is an empty variant.
    const auto entity = [this](const QLineEdit* AEdit) -> TSkemaTreeMetaObjKW {
        TEntityKW* e = FMeta ? FMeta->GetEntityByName(AEdit->text()) : nullptr;
        return e ? TSkemaTreeMetaObjKW(e) : TSkemaTreeMetaObjKW();
    };
    // A link is found by name within its entity, so the entity has to be found first; failing
    // either step gives an empty variant.
    const auto link = [this](const QLineEdit* AEntity, const QLineEdit* ALink) -> TSkemaTreeMetaObjKW {
        TEntityKW* e = FMeta ? FMeta->GetEntityByName(AEntity->text()) : nullptr;
        TAttributeLinkKW* l = e ? e->GetAttributeLinkByName(ALink->text()) : nullptr;
        return l ? TSkemaTreeMetaObjKW(l) : TSkemaTreeMetaObjKW();
    };
    go(btnGoAssistEntity, [this]() -> TSkemaTreeMetaObjKW {
        // The combo's entries carry the entity's pointer. The "<Default>" entry carries null and
        // so leads to no target.
        auto* e = static_cast<TEntityKW*>(cbEntAssistEntity->currentData().value<void*>());
        return e ? TSkemaTreeMetaObjKW(e) : TSkemaTreeMetaObjKW();
    });
    go(btnGoDomain, [this]() -> TSkemaTreeMetaObjKW {
        TDomainKW* d = FMeta ? FMeta->GetDomainByName(edAttDomain->text()) : nullptr;
        return d ? TSkemaTreeMetaObjKW(d) : TSkemaTreeMetaObjKW();
    });
    // The local lambdas entity and link are captured by copy, since references to them would
    // dangle once this method returns. The edits are members and are reached through this.
    go(btnGoFKEntity, [=, this] { return entity(edAttFKEntity); });
    go(btnGoFKAttr, [=, this] { return link(edAttFKEntity, edAttFKAttr); });
    go(btnGoResolveAttr, [this]() -> TSkemaTreeMetaObjKW {
        auto* l = static_cast<TAttributeLinkKW*>(cbAttResolveAttr->currentData().value<void*>());
        return l ? TSkemaTreeMetaObjKW(l) : TSkemaTreeMetaObjKW();
    });
    go(btnGoViewParent, [=, this] { return link(edAttViewEntity, edAttViewAttr); });
    go(btnGoRelParent, [=, this] { return entity(edRelParent); });
    go(btnGoRelChild, [=, this] { return entity(edRelChild); });
    go(btnGoLookupEntity, [=, this] { return entity(edDomLookupEntity); });
    go(btnGoUsedBy, [this]() -> TSkemaTreeMetaObjKW {
        // The list's rows hold attributes while the jump goes to an attribute link, so the
        // attribute's entity is asked for its link to it. With no current row there is no target.
        const QListWidgetItem* item = lbDomUsedBy->currentItem();
        const auto* a = item ? static_cast<const TAttributeKW*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
        TAttributeLinkKW* l = a ? a->Entity()->GetAttributeLinkByAttribute(a) : nullptr;
        return l ? TSkemaTreeMetaObjKW(l) : TSkemaTreeMetaObjKW();
    });
    connect(btnDomValueList, &QPushButton::clicked, this, [this] { ShowValueList(); });
}

void TfrmSchemabankEditorKW::BuildMenus()
{
    mnuPopUpTree = new QMenu(this);
    mnuPopUpTree->setObjectName(QStringLiteral("mnuPopUpTree"));
    mnuExpandAll = Action(this, "mnuExpandAll", "Expand All");
    mnuCollapseAll = Action(this, "mnuCollapseAll", "Collapse All");
    mnuShowPhysNames = Action(this, "mnuShowPhysNames", "Show Physical Names");
    mnuShowPhysNames->setCheckable(true);
    mnuFind = Action(this, "mnuFind", "Find...");
    mnuFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuRefresh = Action(this, "mnuRefresh", "Refresh");
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuPopUpTree->addAction(mnuExpandAll);
    mnuPopUpTree->addAction(mnuCollapseAll);
    mnuPopUpTree->addSeparator();
    mnuPopUpTree->addAction(mnuShowPhysNames);
    mnuPopUpTree->addSeparator();
    mnuPopUpTree->addAction(mnuFind);
    // Kept in a member because Init hides it together with the Refresh item.
    mnuRefreshSep = mnuPopUpTree->addSeparator();
    mnuPopUpTree->addAction(mnuRefresh);
    // Ctrl+F works anywhere in the window.
    addAction(mnuFind);
    // Worked out each time the menu opens, so a tree filled or emptied in between needs no
    // separate update.
    connect(mnuPopUpTree, &QMenu::aboutToShow, this, [this] {
        const bool nodes = tvMeta->topLevelItemCount() > 0;
        mnuExpandAll->setEnabled(nodes);
        mnuCollapseAll->setEnabled(nodes);
    });
    connect(mnuExpandAll, &QAction::triggered, this, [this] { ExpandAll(true); });
    connect(mnuCollapseAll, &QAction::triggered, this, [this] { ExpandAll(false); });
    connect(mnuShowPhysNames, &QAction::triggered, this, [this] { ShowPhysNamesClick(); });
    connect(mnuFind, &QAction::triggered, this, [this] { ShowFind(); });
    connect(mnuRefresh, &QAction::triggered, this, [this] { S_ShowErrors([this] { RefreshClick(); }); });

    mnuPopupMain = new QMenu(this);
    mnuPopupMain->setObjectName(QStringLiteral("mnuPopupMain"));
    auto* options = new QMenu(QStringLiteral("Options"), mnuPopupMain);
    // The submenu's own action stands for it in the parent menu, which lets Init show or hide it
    // like a plain item.
    mnuOptions = options->menuAction();
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuLblAlignTop = Action(this, "mnuLblAlignTop", "Create Label &Top of Field");
    mnuLblAlignLeft = Action(this, "mnuLblAlignLeft", "Create Label &Left of Field");
    // A QActionGroup is exclusive by default: checking one alignment unchecks the other, so
    // LblAlignClick can tell the choice from one of them.
    auto* align = new QActionGroup(this);
    for (QAction* a : {mnuLblAlignTop, mnuLblAlignLeft}) {
        a->setCheckable(true);
        align->addAction(a);
        options->addAction(a);
        connect(a, &QAction::triggered, this, [this] { LblAlignClick(); });
    }
    mnuPopupMain->addMenu(options);
    mnuOptionsSep = mnuPopupMain->addSeparator();
    mnuHelp = Action(this, "mnuHelp", "Help");
    mnuAbout = Action(this, "mnuAbout", "About");
    mnuPopupMain->addAction(mnuHelp);
    mnuPopupMain->addAction(mnuAbout);
    connect(mnuHelp, &QAction::triggered, this, [this] { ShowHelp(); });
    connect(mnuAbout, &QAction::triggered, this, [this] { ShowAbout(); });

    auto* resize = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(resize, &QShortcut::activated, this, [this] { ToggleRightPane(); });
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { ShowHelp(); });
}

// ---- binding to a model ----

TMetaSourceKW* TfrmSchemabankEditorKW::MetaSource() const
{
    return FMetaLink->MetaSource();
}

// The link holds the source, and a later loss of its active state comes back through
// OnActiveChange.
void TfrmSchemabankEditorKW::SetMetaSource(TMetaSourceKW* AValue)
{
    FMetaLink->SetMetaSource(AValue);
}

void TfrmSchemabankEditorKW::Init(TMetaKW* AMeta, QWidget* AStartForm, bool AReadOnly)
{
    FMeta = AMeta;
    FStartForm = AStartForm;
    // A null model is stored, but the tree, the pages and the title stay as they were.
    if (!AMeta)
        return;
    FReadOnly = AReadOnly;
    lblMetaName->setText(AMeta->ProjectDefName());
    TSchemabankInitKW settings;
    settings.ReadRegister();
    AMeta->SetUserName(settings.SchemabankUser);
    // A model built in memory has no file, and so no status to read.
    FMetaStatus->SetDefaultValues();
    if (AMeta->MetaStreamExists())
        AMeta->ReadCheckInOutStatus(*FMetaStatus);
    // FReadOnly is what the caller asked for and FIsReadOnly what applies now. They are kept apart
    // so that RefreshClick can pass the wish on again and have CanModify decide afresh.
    FIsReadOnly = FReadOnly || !AMeta->CanModify();

    const TMetaSourceKW* source = MetaSource();
    // True only with a component creator and a source whose schemabank has a model; the source's
    // model need not be AMeta.
    const bool designEnvironment = FComponentCreator && source && source->Schemabank() && source->Schemabank()->Meta();
    // Init can withdraw the permission to drag but does not grant it.
    if (!designEnvironment)
        FDragAllowed = false;
    for (QAction* a : {mnuRefresh, mnuRefreshSep, mnuOptions, mnuOptionsSep})
        a->setVisible(designEnvironment);

    {
        // The guard puts the earlier value back even when a call in this block throws.
        const QScopedValueRollback<bool> updating(FUpdating, true);
        // The old page's bindings go before the tree and the combos change under them.
        FBindings.clear();
        RebuildTree([this, AMeta] {
            if (tvMeta->Meta() == AMeta)
                tvMeta->FillTree();
            else
                tvMeta->SetMeta(AMeta);
        });
        pgcMain->setCurrentWidget(tsEmpty);
        cbDomSortOrder->clear();
        // The entries stand in the ordinal order of TDomainLookupSortOrderKW: index 0 is None, 1
        // Ascending and 2 Descending.
        cbDomSortOrder->addItems({QStringLiteral("None"), QStringLiteral("Asc"), QStringLiteral("Desc")});
        cbEntAssistEntity->clear();
        cbEntAssistEntity->addItem(QStringLiteral("<Default>"), QVariant::fromValue(static_cast<void*>(nullptr)));
        // The entries point straight at the model's entities, so the list is rebuilt on each Init
        // with a model.
        for (TEntityKW* e : AMeta->EntitiesEnum())
            cbEntAssistEntity->addItem(S_ProperCase(e->Name()), QVariant::fromValue(static_cast<void*>(e)));
        cbEntAssistStyle->clear();
        cbEntAssistStyle->addItems(
            {QStringLiteral("Standard Grid"), QStringLiteral("Standard Form"), QStringLiteral("User Assist")});
        cbDomStyle->clear();
        // One entry per ordinal of TDomainKW_Style, in the same order: index 3 is Checkbox, 11 is
        // Image and 12 to 16 are User1 to User5. A new style needs its entry at the matching
        // place.
        cbDomStyle->addItems({QStringLiteral("Normal"), QStringLiteral("Lookup"), QStringLiteral("CustomLookup"),
                              QStringLiteral("Checkbox"), QStringLiteral("Integer"), QStringLiteral("Float"),
                              QStringLiteral("Date"), QStringLiteral("DateTime"), QStringLiteral("Time"),
                              QStringLiteral("Memo"), QStringLiteral("RTF"), QStringLiteral("Image"),
                              QStringLiteral("User1"), QStringLiteral("User2"), QStringLiteral("User3"),
                              QStringLiteral("User4"), QStringLiteral("User5")});
        for (QComboBox* c : {cbDomSortOrder, cbEntAssistEntity, cbEntAssistStyle, cbDomStyle})
            c->setCurrentIndex(0);
    }
    ClearHistory();
    SetControlsReadOnly(this, FIsReadOnly);
    for (QToolButton* b : {btnDefLbl, btnDefLblShort, btnDefUnitLbl, btnDefHint})
        b->setEnabled(!FIsReadOnly);
    QString caption =
        FIsReadOnly ? QStringLiteral("Schemabank Editor (read only)") : QStringLiteral("Schemabank Editor");
    // A start form named frmMain over a read-only model gives "frmMain - Schemabank Editor (read
    // only)".
    if (AStartForm)
        caption = AStartForm->objectName() + QStringLiteral(" - ") + caption;
    setWindowTitle(caption);
}

// ---- selection, pages and history ----

TSkemaTreeMetaObjKW TfrmSchemabankEditorKW::SelectedObj() const
{
    return TSchemabankTreeKW::NodeMetaObj(tvMeta->currentItem());
}

// Null when the current node is of another kind or carries no object; SelectedEntity and
// SelectedDomain work the same way.
TAttributeLinkKW* TfrmSchemabankEditorKW::SelectedLink() const
{
    const TSkemaTreeMetaObjKW obj = SelectedObj();
    return std::holds_alternative<TAttributeLinkKW*>(obj) ? std::get<TAttributeLinkKW*>(obj) : nullptr;
}

TEntityKW* TfrmSchemabankEditorKW::SelectedEntity() const
{
    const TSkemaTreeMetaObjKW obj = SelectedObj();
    return std::holds_alternative<TEntityKW*>(obj) ? std::get<TEntityKW*>(obj) : nullptr;
}

TDomainKW* TfrmSchemabankEditorKW::SelectedDomain() const
{
    const TSkemaTreeMetaObjKW obj = SelectedObj();
    return std::holds_alternative<TDomainKW*>(obj) ? std::get<TDomainKW*>(obj) : nullptr;
}

void TfrmSchemabankEditorKW::RebuildTree(const std::function<void()>& ARebuild)
{
    // While this is set TreeChange returns at once. Otherwise nodes that are being removed could
    // end up in the history, or have their page stored and filled. The guard clears it again even
    // if the rebuild throws.
    const QScopedValueRollback<bool> rebuilding(FRebuilding, true);
    ARebuild();
}

void TfrmSchemabankEditorKW::MetaSourceClosed()
{
    // The model may go with its source: nothing of it is kept, saved or shown any more.
    FBindings.clear();
    // Has to be set before reject below: done asks about saving only when the window is not
    // read-only, and by now there is no model left to save.
    FIsReadOnly = true;
    FMeta = nullptr;
    RebuildTree([this] {
        tvMeta->SetMeta(nullptr);
        tvMeta->FillTree();
    });
    ClearHistory();
    pgcMain->setCurrentWidget(tsEmpty);
    reject();
}

void TfrmSchemabankEditorKW::TreeChange(QTreeWidgetItem* ACurrent, QTreeWidgetItem* APrevious)
{
    if (FRebuilding)
        return;
    // Navigate records the node itself, so FNavUpdating prevents a second entry for the same move.
    if (APrevious && !FNavUpdating && IsObjectNode(APrevious))
        PushHistory(FNavBackList, APrevious);
    // The previous page's values go into its object before the page shows another one; a value the
    // model refuses is reported and dropped.
    if (!FIsReadOnly)
        S_ShowErrors([this] { StoreEdits(); });
    // Runs apart from the storing above, so a refused value is reported and the new page is still
    // filled.
    S_ShowErrors([&] {
        FillPage(ACurrent);
        SetDropButtons(ACurrent);
        DetectChanges();
    });
}

void TfrmSchemabankEditorKW::SetDropButtons(QTreeWidgetItem* ANode)
{
    if (!ANode)
        return;
    // All three go off first, and the node's level then switches on the ones that apply to it.
    for (QToolButton* b : {btnField, btnFieldQBE, btnGrid})
        b->setEnabled(false);
    btnGrid->setChecked(false);
    switch (tvMeta->GetSkemaTreeLevel(ANode)) {
    case TSkemaTreeLevelKW::skematlvlEntity:
        btnGrid->setEnabled(true);
        btnGrid->setChecked(true);
        btnField->setChecked(false);
        btnFieldQBE->setChecked(false);
        break;
    case TSkemaTreeLevelKW::skematlvlAttribute:
        btnField->setEnabled(true);
        btnFieldQBE->setEnabled(true);
        // Moving between attributes keeps the user's choice of the two field buttons. After an
        // entity, which clears both, btnField becomes the default.
        if (!btnField->isChecked() && !btnFieldQBE->isChecked())
            btnField->setChecked(true);
        break;
    default:
        btnField->setChecked(false);
        btnFieldQBE->setChecked(false);
    }
}

// The node's level decides first and the checked button only refines it. An entity with btnGrid
// off gives the entity class, while an attribute with neither field button on gives none.
TDropComponentClassKW TfrmSchemabankEditorKW::SelectedDropComponentClass() const
{
    using D = TDropComponentClassKW;
    switch (tvMeta->GetSkemaTreeLevel(tvMeta->currentItem())) {
    case TSkemaTreeLevelKW::skematlvlEntity:
        return btnGrid->isChecked() ? D::DropCompClass_Grid : D::DropCompClass_Entity;
    case TSkemaTreeLevelKW::skematlvlAttribute:
        return btnField->isChecked()      ? D::DropCompClass_Field
               : btnFieldQBE->isChecked() ? D::DropCompClass_FieldQBE
                                          : D::DropCompClass_None;
    case TSkemaTreeLevelKW::skematlvlIndex:
        return D::DropCompClass_Index;
    case TSkemaTreeLevelKW::skematlvlRelation:
        return D::DropCompClass_Relation;
    default:
        return D::DropCompClass_None;
    }
}

TEntityKW* TfrmSchemabankEditorKW::DropParentEntity(const TSkemaTreeMetaObjKW& AObj)
{
    // A relation counts under its parent entity. The generic lambda takes the kinds not named,
    // domains among them, and gives null; for the named kinds overload resolution prefers the
    // exact non-template lambda.
    return std::visit(TMetaObjVisitorKW{[](TEntityKW* E) { return E; }, [](TAttributeLinkKW* L) { return L->Entity(); },
                                        [](TIndexKW* I) { return I->Entity(); },
                                        [](TRelatKW* R) { return R->Entity_Parent(); },
                                        [](const auto&) -> TEntityKW* { return nullptr; }},
                      AObj);
}

bool TfrmSchemabankEditorKW::GoToMetaObject(const TSkemaTreeMetaObjKW& AObj)
{
    QTreeWidgetItem* node = nullptr;
    {
        // The block ends the hourglass right after the lookup, before the page change below, which
        // may bring up an error message.
        const WaitCursor wait;
        node = tvMeta->GetNodeByMetaObj(AObj);
    }
    // Without a node the selection stays as it is and the caller gets false.
    if (!node)
        return false;
    tvMeta->scrollToItem(node);
    // Sets off TreeChange, which stores the open page and records the node being left.
    tvMeta->setCurrentItem(node);
    tvMeta->setFocus();
    return true;
}

void TfrmSchemabankEditorKW::PushHistory(QList<QTreeWidgetItem*>& AList, QTreeWidgetItem* ANode)
{
    // The newest entry stands first. A list already at MaxHistory grows by one here and then loses
    // its oldest entry at the end.
    AList.prepend(ANode);
    while (AList.size() > MaxHistory)
        AList.removeLast();
    UpdateNavButtons();
}

void TfrmSchemabankEditorKW::ClearHistory()
{
    FNavBackList.clear();
    FNavNextList.clear();
    UpdateNavButtons();
}

void TfrmSchemabankEditorKW::UpdateNavButtons()
{
    btnNavBack->setEnabled(!FNavBackList.isEmpty());
    btnNavNext->setEnabled(!FNavNextList.isEmpty());
}

// Takes one step from AFrom and records the current node in ATo. With C current and AFrom holding
// B, A, C goes to the front of ATo, B becomes current and AFrom keeps A.
void TfrmSchemabankEditorKW::Navigate(QList<QTreeWidgetItem*>& AFrom, QList<QTreeWidgetItem*>& ATo)
{
    if (AFrom.isEmpty())
        return;
    // Keeps TreeChange from recording the move as well, which would put C back at the front of the
    // list it came from.
    const QScopedValueRollback<bool> navigating(FNavUpdating, true);
    if (QTreeWidgetItem* current = tvMeta->currentItem())
        PushHistory(ATo, current);
    QTreeWidgetItem* node = AFrom.takeFirst();
    tvMeta->setCurrentItem(node);
    tvMeta->scrollToItem(node);
    tvMeta->setFocus();
    // PushHistory refreshed the buttons before takeFirst shortened AFrom, so they are set once
    // more; the last step back has to disable its button.
    UpdateNavButtons();
}

// ---- saving and closing ----

void TfrmSchemabankEditorKW::SaveMeta()
{
    if (!FMeta)
        return;
    // The open page's values reach the model only here, so this must come before writing. If it
    // throws, nothing is written and Apply stays enabled.
    StoreEdits();
    FMeta->WriteToStream();
    FMeta->SetLastModified();
    btnApply->setEnabled(false);
    // The viewer's own save is no outside change to offer a reload for.
    StoreMetaFileTime();
}

void TfrmSchemabankEditorKW::ReloadMeta()
{
    if (!FMeta)
        return;
    // What the open page holds is not stored first: the values read replace it when the page is
    // filled again below.
    FMeta->ReadFromStream(true);
    btnApply->setEnabled(false);
    StoreMetaFileTime();
    FillPage(tvMeta->currentItem());
}

void TfrmSchemabankEditorKW::ApplyClick()
{
    SaveMeta();
}

void TfrmSchemabankEditorKW::done(int AResult)
{
    // An enabled Apply button stands for unsaved changes; without them, or when read-only, the
    // window closes at once.
    if (!FIsReadOnly && btnApply->isEnabled()) {
        bool closing = true;
        const bool ok = S_ShowErrors([&] {
            // Accepting saves without a question. Any other result asks first: Yes saves, No goes
            // back to the file's state, and another answer keeps the window open.
            if (AResult == QDialog::Accepted) {
                SaveMeta();
                return;
            }
            switch (S_DBoxRes(QStringLiteral("Save Changes to MetaStream?"), {})) {
            case mrYes:
                SaveMeta();
                break;
            case mrNo:
                // Earlier pages have already put their edits into the model, which does not belong
                // to this window. Just closing would leave them there, so the model is read again.
                ReloadMeta();
                break;
            default:
                closing = false;
            }
        });
        // A save or reload that failed, or a cancelled question, leaves the window open with its
        // contents.
        if (!ok || !closing)
            return;
    }
    QDialog::done(AResult);
}

void TfrmSchemabankEditorKW::StoreMetaFileTime()
{
    FMetaFileTime = FileTime(FMeta);
}

// Runs whenever the window becomes active, so a file changed meanwhile by another program is
// noticed when the user returns.
void TfrmSchemabankEditorKW::FormActivate()
{
    tvMeta->setFocus();
    for (QToolButton* b : {btnField, btnFieldQBE, btnGrid})
        b->setEnabled(FDragAllowed);
    if (OnGetDropComponentHint && FMeta) {
        using D = TDropComponentClassKW;
        for (const auto& [button, kind] : {std::pair{btnField, D::DropCompClass_Field},
                                           {btnFieldQBE, D::DropCompClass_FieldQBE},
                                           {btnGrid, D::DropCompClass_Grid}}) {
            QString hint;
            // The hint comes back through the last argument; left unset, the tool tip is just the
            // prefix.
            OnGetDropComponentHint(FMeta->ProjectDefName(), kind, hint);
            button->setToolTip(QStringLiteral("Drop Component: ") + hint);
        }
    }
    // On the first activation no time is stored yet, so nothing is asked. Later, a stored 10:00
    // against a file time of 10:05 brings up the question, while equal or older times do not.
    const QDateTime now = FileTime(FMeta);
    if (FMetaFileTime.isValid() && now.isValid() && now > FMetaFileTime &&
        S_DBoxYesNo(QStringLiteral("Meta model: ") + FMeta->MetaStreamFileName() +
                    QStringLiteral(" time/date changed! Reload?")) == mrYes)
        S_ShowErrors([this] { ReloadMeta(); });
    // Stored whatever the answer was, so declining a reload is not asked about again until the
    // file changes once more.
    FMetaFileTime = now;
}

bool TfrmSchemabankEditorKW::event(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(AEvent);
}

bool TfrmSchemabankEditorKW::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == tvMeta && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        // Return and Enter open or close the current node. The key is taken even without one, so
        // it cannot go on to the dialog and press a default button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (QTreeWidgetItem* node = tvMeta->currentItem())
                node->setExpanded(!node->isExpanded());
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

// ---- commands ----

void TfrmSchemabankEditorKW::ToggleRightPane()
{
    // Read before the right pane changes, because hiding it lets the splitter give its room to the
    // tree. With a tree of 260, hiding makes the window 260 wide and showing makes it 260 plus
    // PropertyPaneWidth.
    const int treeWidth = FLeftPane->width();
    // isHidden tells whether the pane itself was hidden, even while the whole window is not on
    // screen; isVisible would mix the two.
    const bool show = pnlRight->isHidden();
    pnlRight->setVisible(show);
    resize(show ? treeWidth + PropertyPaneWidth : treeWidth, height());
}

void TfrmSchemabankEditorKW::ExpandAll(bool AExpand)
{
    if (AExpand) {
        // Holds back repainting for the length of this block, as expanding touches all the nodes.
        const TNoRepaintKW noRepaint(*tvMeta);
        tvMeta->FullExpand();
    } else {
        tvMeta->FullCollapse();
    }
    if (QTreeWidgetItem* node = tvMeta->currentItem())
        tvMeta->scrollToItem(node);
    FillPage(tvMeta->currentItem());
}

void TfrmSchemabankEditorKW::ShowPhysNamesClick()
{
    // The object is remembered and not its node, since the nodes do not survive the rebuild.
    const TSkemaTreeMetaObjKW selected = SelectedObj();
    TSkemaTreeOptionsSetKW options = tvMeta->OptionsKW();
    if (mnuShowPhysNames->isChecked())
        options.Exclude(TSkemaTreeOptionsKW::skematoShowLogicalNames);
    else
        options.Include(TSkemaTreeOptionsKW::skematoShowLogicalNames);
    {
        // Keeps the return to the old selection out of the history. That return comes after
        // RebuildTree has ended, so TreeChange is active again and fills the page.
        const QScopedValueRollback<bool> navigating(FNavUpdating, true);
        RebuildTree([this, options] { tvMeta->SetOptionsKW(options); });
        GoToMetaObject(selected);
    }
    ClearHistory();
    TSchemabankEditorInitKW init;
    // Reads first so that the label alignment is written back unchanged.
    init.ReadRegister();
    init.ShowPhysNames = mnuShowPhysNames->isChecked();
    init.WriteRegister();
}

void TfrmSchemabankEditorKW::LblAlignClick()
{
    TSchemabankEditorInitKW init;
    init.ReadRegister();
    // Choosing the alignment that is already checked also triggers the action; the register is
    // then left alone.
    if (init.LblAlignLeft == mnuLblAlignLeft->isChecked())
        return;
    init.LblAlignLeft = mnuLblAlignLeft->isChecked();
    init.WriteRegister();
}

void TfrmSchemabankEditorKW::RefreshClick()
{
    if (!FMeta)
        return;
    // Read into the model's own objects, so every holder of them stays valid.
    FMeta->ReadFromStream(true);
    // The model read may hold other entities than before, so the tree and the combos are built
    // anew. The original FReadOnly is passed, not the effective state.
    Init(FMeta, FStartForm, FReadOnly);
    // Without the new time the next activation would offer to reload the file just read.
    StoreMetaFileTime();
    ClearHistory();
}

void TfrmSchemabankEditorKW::ShowFind()
{
    TfrmSchemabankTreeSearchKW search(this);
    search.Init(tvMeta);
    S_ShowModal(search);
}

void TfrmSchemabankEditorKW::ShowValueList()
{
    // Null unless a domain is selected, and then there is no list to show.
    const TDomainKW* domain = SelectedDomain();
    if (!domain)
        return;
    // Lives only for this call: the modal run ends before the browser is destroyed, so the domain
    // is read while it is still selected.
    TfrmDomValueListBrwKW browser(this);
    browser.Init(domain);
    S_ShowModal(browser);
}

void TfrmSchemabankEditorKW::ShowHelp()
{
    TSchemabankInitKW settings;
    settings.ReadRegister();
    // HelpPath is a plain prefix and gets no separator: "/docs/kw" gives "/docs/kw_Index.pdf" and
    // "/docs/" gives "/docs/_Index.pdf".
    const QString file = settings.HelpPath + QStringLiteral("_Index.pdf");
    if (!QFileInfo::exists(file)) {
        S_EBox(QStringLiteral("File not found!\r") + file);
        return;
    }
    const QString error = S_ShellExecuteFile(file, QString(), shellVerbOpen);
    // An empty text counts as success; anything else is shown to the user as it came.
    if (!error.isEmpty())
        S_EBox(error);
}

void TfrmSchemabankEditorKW::ShowAbout()
{
    TfrmAboutKW about(this);
    about.edProductName->setText(QStringLiteral("Schemabank Editor"));
    about.edVersion->setText(QStringLiteral("Version: 14.00.00"));
    S_ShowModal(about);
}
