/*
 * Gives the user record commands on a data set and two further displays of its content. The
 * navigator bar and the popup menus both turn a click into a data set call and show exceptions
 * instead of letting them out, but the bar follows its data link's events while the menus work out
 * their state each time they open. The popup is handed out through a factory that has to be
 * registered first, and its tables tie captions, item flags and command methods together by
 * position. The entity label joins a data link and a meta link into one line describing the
 * current record. The rich-text control moves HTML between a field and an embedded editor form and
 * keeps its ruler and toolbar settings between sessions.
 */
#include "kwDBCtrNav.h"

#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"
#include "inmemory/kwDBBaseInMem.h"
#include "kwDBRTFEditor.h"
#include "schemabank/kwSchBankFieldOps.h"

#include <QAbstractItemView>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QScopedValueRollback>
#include <QStyle>

// --- Navigator ----------------------------------------------------------------------------------------

class TDBNavigatorKW::TNavDataLink : public db::DataLink
{
public:
    explicit TNavDataLink(TDBNavigatorKW& ANav) : FNav(ANav) {}

protected:
    void ActiveChanged() override { FNav.UpdateButtons(); }
    void EditingChanged() override { FNav.UpdateButtons(); }
    void RecordChanged(db::Field*) override { FNav.UpdateButtons(); }
    void DataSetScrolled(int) override { FNav.UpdateButtons(); }

private:
    TDBNavigatorKW& FNav;
};

TDBNavigatorKW::TDBNavigatorKW(QWidget* AParent) : QWidget(AParent), FLink(std::make_unique<TNavDataLink>(*this))
{
    struct Btn
    {
        const char* Name;
        const char* Icon;
        QStyle::StandardPixmap Fallback;
        const char* Hint;
    };
    // The row number is cast to TNavigateBtnKW for clicks and visibility, so the rows must stay in
    // the order of that enumeration.
    static const Btn btns[] = {
        {"FIRST", "go-first", QStyle::SP_MediaSkipBackward, "First record"},
        {"PRIOR", "go-previous", QStyle::SP_ArrowLeft, "Prior record"},
        {"NEXT", "go-next", QStyle::SP_ArrowRight, "Next record"},
        {"LAST", "go-last", QStyle::SP_MediaSkipForward, "Last record"},
        {"INSERT", "list-add", QStyle::SP_FileDialogNewFolder, "Insert record"},
        {"DELETE", "list-remove", QStyle::SP_TrashIcon, "Delete record"},
        {"EDIT", "document-edit", QStyle::SP_FileDialogDetailedView, "Edit record"},
        {"POST", "document-save", QStyle::SP_DialogApplyButton, "Post edit"},
        {"CANCEL", "document-revert", QStyle::SP_DialogCancelButton, "Cancel edit"},
        {"REFRESH", "view-refresh", QStyle::SP_BrowserReload, "Refresh data"},
    };
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    for (int i = 0; i < int(std::size(btns)); ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("nb") + QString::fromLatin1(btns[i].Name));
        b->setIcon(S_KitIcon(btns[i].Icon, btns[i].Fallback));
        b->setToolTip(QString::fromLatin1(btns[i].Hint));
        b->setAutoRaise(true);
        // Without a focus policy a click leaves the focus in the editor the user was typing in.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, i] { BtnClick(TNavigateBtnKW(i)); });
        lay->addWidget(b);
        FButtons << b;
    }
    lay->addStretch(1);
    UpdateButtons();
}

TDBNavigatorKW::~TDBNavigatorKW() = default;

db::DataSource* TDBNavigatorKW::DataSource() const
{
    return FLink->GetDataSource();
}

void TDBNavigatorKW::SetDataSource(db::DataSource* AValue)
{
    FLink->SetDataSource(AValue);
    UpdateButtons();
}

void TDBNavigatorKW::SetVisibleButtons(TNavButtonSetKW AValue)
{
    for (int i = 0; i < FButtons.size(); ++i)
        FButtons.at(i)->setVisible(AValue.Contains(TNavigateBtnKW(i)));
}

// Moving back needs a data set that is not at its beginning, moving on one that is not at its end.
// Changes also need a modifiable data set and a link that is not read-only. Edit and Post/Cancel
// exclude each other through the editing state. With no active data set all buttons are off.
void TDBNavigatorKW::UpdateButtons()
{
    db::DataSet* ds = FLink->Active() ? FLink->GetDataSet() : nullptr;
    const bool active = ds != nullptr;
    const bool editing = active && FLink->Editing();
    const bool canModify = active && ds->CanModify() && !FLink->ReadOnly();
    const bool upEnable = active && !ds->Bof();
    const bool dnEnable = active && !ds->Eof();
    const bool empty = !active || ds->IsEmpty();
    using B = TNavigateBtnKW;
    Button(B::nbFirst)->setEnabled(upEnable);
    Button(B::nbPrior)->setEnabled(upEnable);
    Button(B::nbNext)->setEnabled(dnEnable);
    Button(B::nbLast)->setEnabled(dnEnable);
    Button(B::nbInsert)->setEnabled(canModify);
    Button(B::nbDelete)->setEnabled(canModify && !empty);
    Button(B::nbEdit)->setEnabled(canModify && !editing);
    Button(B::nbPost)->setEnabled(canModify && editing);
    Button(B::nbCancel)->setEnabled(canModify && editing);
    Button(B::nbRefresh)->setEnabled(active);
}

void TDBNavigatorKW::BtnClick(TNavigateBtnKW ABtn)
{
    db::DataSet* ds = FLink->Active() ? FLink->GetDataSet() : nullptr;
    if (!ds)
        return;
    try {
        switch (ABtn) {
        case TNavigateBtnKW::nbFirst:
            ds->First();
            break;
        case TNavigateBtnKW::nbPrior:
            ds->Prior();
            break;
        case TNavigateBtnKW::nbNext:
            ds->Next();
            break;
        case TNavigateBtnKW::nbLast:
            ds->Last();
            break;
        case TNavigateBtnKW::nbInsert:
            ds->Insert();
            break;
        case TNavigateBtnKW::nbDelete:
            // Cancel is the default answer, so a stray Enter does not delete.
            if (S_DBoxOkCancelDefCancel(QStringLiteral("Delete record?")) == mrOk)
                ds->Delete();
            break;
        case TNavigateBtnKW::nbEdit:
            ds->Edit();
            break;
        case TNavigateBtnKW::nbPost:
            ds->Post();
            break;
        case TNavigateBtnKW::nbCancel:
            ds->Cancel();
            break;
        case TNavigateBtnKW::nbRefresh:
            ds->Refresh();
            break;
        }
    } catch (const EAbort&) { // a Before event that refused has said why, or chose to say nothing
    } catch (const std::exception& e) {
        S_EBox(QString::fromUtf8(e.what()));
    }
    // Reached after a failed or refused command too, so the buttons match whatever state the data
    // set was left in.
    UpdateButtons();
}

// --- DB popup -----------------------------------------------------------------------------------------

namespace {

using I = TDBPopupItemKW;

// One row of a menu. A null Command is what makes a row a separator; its Item is then not looked
// at.
struct TPopupItemDef
{
    const char* Caption; // "-" for a separator
    I Item;
    void (TDBPopupKW::*Command)();
};

// PopupMenuPopup enables these rows by fixed index, separators counted: 0 is Save, 3 is Insert, 11
// is Last. A row added or moved here needs the same change there.
const TPopupItemDef kNavItems[] = {
    {"Save record", I::dpiPost, &TDBPopupKW::NavPostEdit},
    {"Cancel edit", I::dpiCancel, &TDBPopupKW::NavCancelEdit},
    {"-", I::dpiActive, nullptr},
    {"Insert record", I::dpiInsert, &TDBPopupKW::NavInsertRecord},
    {"Delete record", I::dpiDelete, &TDBPopupKW::NavDeleteRecord},
    {"-", I::dpiActive, nullptr},
    {"Refresh data", I::dpiRefresh, &TDBPopupKW::NavRefreshData},
    {"-", I::dpiActive, nullptr},
    {"First record", I::dpiFirst, &TDBPopupKW::NavFirstRecord},
    {"Prior record", I::dpiPrior, &TDBPopupKW::NavPriorRecord},
    {"Next record", I::dpiNext, &TDBPopupKW::NavNextRecord},
    {"Last record", I::dpiLast, &TDBPopupKW::NavLastRecord},
};

// Also addressed by fixed index in PopupMenuPopup, from 0 for Start Query to 10 for Clear QBE.
const TPopupItemDef kQBEItems[] = {
    {"Start Query", I::dpiQBEStart, &TDBPopupKW::QBEStart},
    {"-", I::dpiActive, nullptr},
    {"Show Data", I::dpiQBEShowData, &TDBPopupKW::QBEDisplayData},
    {"Show QBE", I::dpiQBEShowQBE, &TDBPopupKW::QBEDisplayQBE},
    {"-", I::dpiActive, nullptr},
    {"Add QBE line", I::dpiQBEAddLine, &TDBPopupKW::QBEAppendRecord},
    {"Delete QBE line", I::dpiQBEClearLine, &TDBPopupKW::QBEDeleteRecord},
    {"-", I::dpiActive, nullptr},
    {"Show SQL", I::dpiQBEShowSQL, &TDBPopupKW::QBEDisplaySQL},
    {"Edit SQL", I::dpiQBEShowAndEditSQL, &TDBPopupKW::QBEDisplayAndEditSQL},
    {"Clear QBE", I::dpiQBEClear, &TDBPopupKW::QBEClear},
};

// The flags that call for the navigator menu. dpiActive is not among them, as it only switches the
// popup on as a whole.
const TDBPopupItemSetKW kNavMembers{I::dpiPost,  I::dpiCancel, I::dpiInsert, I::dpiDelete, I::dpiFirst,
                                    I::dpiPrior, I::dpiNext,   I::dpiLast,   I::dpiRefresh};
const TDBPopupItemSetKW kQBEMembers{I::dpiQBEStart,     I::dpiQBEShowData, I::dpiQBEShowQBE,        I::dpiQBEAddLine,
                                    I::dpiQBEClearLine, I::dpiQBEShowSQL,  I::dpiQBEShowAndEditSQL, I::dpiQBEClear};

bool Intersects(TDBPopupItemSetKW A, TDBPopupItemSetKW B)
{
    return !(A & B).IsEmpty();
}

// Builds one action per row, in table order, so that row and action share an index. The title
// matters beyond display: AttachSubMenus finds an attached submenu again by it.
template <std::size_t N>
std::unique_ptr<QMenu> BuildMenu(TDBPopupKW& APopup, const TPopupItemDef (&AItems)[N], const char* ATitle)
{
    auto menu = std::make_unique<QMenu>();
    menu->setTitle(QString::fromLatin1(ATitle));
    for (const TPopupItemDef& d : AItems) {
        if (d.Command == nullptr) {
            menu->addSeparator();
            continue;
        }
        QAction* a = menu->addAction(QString::fromLatin1(d.Caption));
        auto cmd = d.Command;
        // The action keeps a reference to the popup object, which therefore has to outlive the
        // menu; it does, as it owns both menus. Exceptions end here because Qt does not support
        // them passing through its signal delivery.
        QObject::connect(a, &QAction::triggered, menu.get(), [&APopup, cmd] {
            try {
                (APopup.*cmd)();
            } catch (const EAbort&) {
            } catch (const std::exception& e) {
                S_EBox(QString::fromUtf8(e.what()));
            }
        });
    }
    return menu;
}

// Separators show when an item of the group before and of the group after them shows.
void SyncSeparators(QMenu* AMenu)
{
    const QList<QAction*> acts = AMenu->actions();
    for (int i = 0; i < acts.size(); ++i) {
        if (!acts[i]->isSeparator())
            continue;
        // Walks from a separator to the next one in the given direction and reports whether it met
        // a visible entry. At either end of the menu there is none, so a leading or trailing
        // separator is hidden.
        auto anyVisible = [&](int from, int step) {
            for (int j = from; j >= 0 && j < acts.size() && !acts[j]->isSeparator(); j += step)
                if (acts[j]->isVisible())
                    return true;
            return false;
        };
        acts[i]->setVisible(anyVisible(i - 1, -1) && anyVisible(i + 1, 1));
    }
}

// Compares the first 80 characters, with case. Removing a submenu's action only detaches it; the
// submenu itself lives on and can be attached again.
void RemoveFirstEntry(QMenu* AMenu, const QString& ACaption)
{
    for (QAction* a : AMenu->actions())
        if (a->text().left(80) == ACaption.left(80)) {
            AMenu->removeAction(a);
            return;
        }
}

} // namespace

TDBPopupKW::TDBPopupKW() = default;

TDBPopupKW::~TDBPopupKW()
{
    // Menus supplied by callers can outlive this object, and their connection holds a pointer to
    // it. Those already deleted have become null in their QPointer and are skipped.
    for (const QPointer<QMenu>& m : FHookedMenus)
        if (m)
            QObject::disconnect(m, &QMenu::aboutToShow, nullptr, nullptr);
}

// Builds both menus on first need and does nothing afterwards. They are linked to PopupMenuPopup
// so that their state is worked out at each opening.
void TDBPopupKW::BuildMenus()
{
    if (FNavPopup)
        return;
    FNavPopup = BuildMenu(*this, kNavItems, "Navigator");
    FQBEPopup = BuildMenu(*this, kQBEItems, "QBE");
    FNavPopup->setObjectName(QStringLiteral("NavPopup"));
    FQBEPopup->setObjectName(QStringLiteral("QBEPopup"));
    for (QMenu* m : {FNavPopup.get(), FQBEPopup.get()})
        QObject::connect(m, &QMenu::aboutToShow, m, [this, m] { PopupMenuPopup(m); });
}

// Without dpiActive nothing is set up and the caller's pointer stays untouched. A null pointer
// receives one of the two own menus, the navigator if flags of both groups are present; that menu
// stays owned by this object. A menu the caller brings is kept and gets the own ones as submenus
// when it opens.
void TDBPopupKW::InitDBPopup(TDataSourceBaseKW& ADataSource, QMenu*& AUserPopup, TDBPopupItemSetKW AItems)
{
    if (!AItems.Contains(I::dpiActive))
        return;
    FDataSource = &ADataSource;
    FPopupItems = AItems;
    BuildMenus();
    if (!AUserPopup) {
        if (Intersects(AItems, kNavMembers))
            AUserPopup = FNavPopup.get();
        else if (Intersects(AItems, kQBEMembers))
            AUserPopup = FQBEPopup.get();
    }
    // Own menus were connected in BuildMenus. The list of hooked menus keeps a repeated call from
    // connecting the same menu twice, which would run PopupMenuPopup twice per opening.
    if (AUserPopup && AUserPopup != FNavPopup.get() && AUserPopup != FQBEPopup.get() &&
        !FHookedMenus.contains(AUserPopup)) {
        FHookedMenus << AUserPopup;
        QMenu* m = AUserPopup;
        QObject::connect(m, &QMenu::aboutToShow, m, [this, m] { PopupMenuPopup(m); });
    }
}

// Records who opens the menu and which items it wants. PopupMenuPopup takes the items from here,
// and NavDeleteRecord the sender.
void TDBPopupKW::SyncDBPopup(QObject* ASender, TDBPopupItemSetKW AItems)
{
    FSender = ASender;
    FPopupItems = AItems;
}

void TDBPopupKW::AttachSubMenus(QMenu* AMenu)
{
    // This runs at each opening, so what the last opening attached is taken off first; otherwise
    // the submenus would pile up. The third call is for a QBE entry left in the navigator from
    // when it was opened by itself.
    RemoveFirstEntry(AMenu, QStringLiteral("Navigator"));
    RemoveFirstEntry(AMenu, QStringLiteral("QBE"));
    RemoveFirstEntry(FNavPopup.get(), QStringLiteral("QBE"));
    if (Intersects(FPopupItems, kNavMembers) && AMenu != FNavPopup.get())
        AMenu->addMenu(FNavPopup.get());
    if (AMenu != FQBEPopup.get() && Intersects(FPopupItems, kQBEMembers))
        AMenu->addMenu(FQBEPopup.get());
}

// Brings a menu up to date just before it shows: attach the submenus, show the wanted items, then
// the separators, then enable by data set state. The separators come after the items because their
// visibility depends on them.
void TDBPopupKW::PopupMenuPopup(QMenu* AMenu)
{
    BuildMenus();
    AttachSubMenus(AMenu);
    db::DataSet* ds = DataSet();
    const bool canModify = ds && ds->Active() && ds->CanModify();
    const bool editing = ds && (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert ||
                                ds->State() == db::DataSetState::SetKey);
    const bool inMem = dynamic_cast<TInMemDataSetBaseKW*>(ds) != nullptr;
    const bool isQBE = dynamic_cast<TQBEDataSetKW*>(ds) != nullptr;
    const bool switching = FDataSource && FDataSource->SwitchDisplayModeAllowed();
    const QList<QAction*> nav = FNavPopup->actions();
    const QList<QAction*> qbe = FQBEPopup->actions();
    auto sync = [this](const QList<QAction*>& acts, const auto& defs) {
        // Rows and actions run in step. Attached submenus were added behind the table's rows, so
        // they do not shift the index, and separators are left to SyncSeparators.
        int i = 0;
        for (const TPopupItemDef& d : defs) {
            if (i >= acts.size())
                break;
            if (d.Command)
                acts[i]->setVisible(FPopupItems.Contains(d.Item));
            ++i;
        }
    };
    sync(nav, kNavItems);
    sync(qbe, kQBEItems);
    SyncSeparators(FNavPopup.get());
    SyncSeparators(FQBEPopup.get());
    // Being at the beginning and the end at once means there is no record.
    const bool empty = !ds || !ds->Active() || (ds->Bof() && ds->Eof());
    nav[0]->setEnabled(canModify && editing);
    nav[1]->setEnabled(canModify && editing);
    nav[3]->setEnabled(canModify);
    // Deleting here is not offered for an in-memory data set, though inserting is.
    nav[4]->setEnabled(canModify && !empty && !inMem);
    // Refresh needs no open data set, since NavRefreshData closes and opens it and so also works
    // on a closed one.
    nav[6]->setEnabled(ds != nullptr);
    nav[8]->setEnabled(ds && ds->Active() && !ds->Bof());
    nav[9]->setEnabled(ds && ds->Active() && !ds->Bof());
    nav[10]->setEnabled(ds && ds->Active() && !ds->Eof());
    nav[11]->setEnabled(ds && ds->Active() && !ds->Eof());
    const bool queryOrQBE = IsQueryOrQBE();
    qbe[0]->setEnabled(queryOrQBE);
    // Show Data needs the QBE data set to be the one on display, while Show QBE is also offered
    // from a query; both need a source that allows switching.
    qbe[2]->setEnabled(isQBE && switching);
    qbe[3]->setEnabled(queryOrQBE && switching);
    qbe[5]->setEnabled(isQBE);
    qbe[6]->setEnabled(isQBE);
    qbe[8]->setEnabled(queryOrQBE);
    qbe[9]->setEnabled(queryOrQBE);
    qbe[10]->setEnabled(queryOrQBE);
}

db::DataSet* TDBPopupKW::DataSet() const
{
    return FDataSource ? FDataSource->GetDataSet() : nullptr;
}

void TDBPopupKW::OnDataSet(const std::function<void(db::DataSet&)>& ACommand)
{
    if (db::DataSet* ds = DataSet())
        ACommand(*ds);
}

// A true IsQueryOrQBE implies a data source, so the dereference needs no check of its own. On
// other data sets the command does nothing.
void TDBPopupKW::OnQuery(const std::function<void(TDataSourceBaseKW&)>& ACommand)
{
    if (IsQueryOrQBE())
        ACommand(*FDataSource);
}

bool TDBPopupKW::IsQueryOrQBE() const
{
    db::DataSet* ds = DataSet();
    return dynamic_cast<TQueryKW*>(ds) || dynamic_cast<TQBEDataSetKW*>(ds);
}

void TDBPopupKW::NavPostEdit()
{
    OnDataSet([](db::DataSet& ADs) { ADs.Post(); });
}
void TDBPopupKW::NavCancelEdit()
{
    OnDataSet([](db::DataSet& ADs) { ADs.Cancel(); });
}
void TDBPopupKW::NavInsertRecord()
{
    if (db::DataSet* ds = DataSet())
        dynamic_cast<TInMemDataSetBaseKW*>(ds) ? ds->Append() : ds->Insert();
}
void TDBPopupKW::NavDeleteRecord()
{
    db::DataSet* ds = DataSet();
    if (!ds)
        return;
    // Asks only when the menu was opened from an item view such as a grid; from other controls the
    // record is deleted without a question. The order of the test keeps the box from appearing
    // there.
    if (qobject_cast<QAbstractItemView*>(FSender) && S_DBoxOkCancelDefCancel(QStringLiteral("Delete record?")) != mrOk)
        return;
    ds->Delete();
}
void TDBPopupKW::NavRefreshData()
{
    if (db::DataSet* ds = DataSet()) {
        // Closing and opening runs the data set anew, unlike the navigator bar, which calls
        // Refresh. The position is not restored here.
        ds->Close();
        ds->Open();
    }
}
void TDBPopupKW::NavNextRecord()
{
    OnDataSet([](db::DataSet& ADs) { ADs.Next(); });
}
void TDBPopupKW::NavPriorRecord()
{
    OnDataSet([](db::DataSet& ADs) { ADs.Prior(); });
}
void TDBPopupKW::NavFirstRecord()
{
    OnDataSet([](db::DataSet& ADs) { ADs.First(); });
}
void TDBPopupKW::NavLastRecord()
{
    OnDataSet([](db::DataSet& ADs) { ADs.Last(); });
}
void TDBPopupKW::QBEStart()
{
    OnQuery([](TDataSourceBaseKW& ADs) { ADs.QBEStart(); });
}
void TDBPopupKW::QBEDisplayData()
{
    OnQuery([](TDataSourceBaseKW& ADs) { ADs.DisplayData(); });
}
void TDBPopupKW::QBEDisplayQBE()
{
    OnQuery([](TDataSourceBaseKW& ADs) { ADs.DisplayQBE(); });
}
void TDBPopupKW::QBEAppendRecord()
{
    OnQuery([](TDataSourceBaseKW& ADs) { ADs.QBEAppendRecord(); });
}
void TDBPopupKW::QBEDeleteRecord()
{
    OnQuery([](TDataSourceBaseKW& ADs) { ADs.QBEDeleteRecord(); });
}
void TDBPopupKW::QBEDisplaySQL()
{
    OnQuery([](TDataSourceBaseKW& ADs) { ADs.DisplaySQL(TSQLStmtFormatStyleKW::SQLStmtFormatStyleText); });
}
void TDBPopupKW::QBEDisplayAndEditSQL()
{
    OnQuery([](TDataSourceBaseKW& ADs) { ADs.DisplayEditAndRestartSQL(); });
}
void TDBPopupKW::QBEClear()
{
    OnQuery([](TDataSourceBaseKW& ADs) { ADs.QBEClear(); });
}

// The static is initialised once, so repeated calls are harmless. Each call of the factory creates
// a popup object of its own.
void RegisterDBPopupKW()
{
    static const bool once = [] {
        SetDBPopupFactory([](TDataSourceBaseKW&) { return std::make_unique<TDBPopupKW>(); });
        return true;
    }();
    Q_UNUSED(once);
}

// --- Entity label -------------------------------------------------------------------------------------

TDBEntityResolveKW::TDBEntityResolveKW(QWidget* AParent) : QLabel(AParent)
{
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    FDataLink.OnRecordChange = [this](TDataLinkKW&) { RefreshText(); };
    FDataLink.OnActiveChange = [this](TDataLinkKW&) {
        // The meta link is matched to the data source only while that is active; the text is
        // refreshed either way, so closing also updates the label.
        if (FDataLink.Active())
            FMetaLink.CheckMetaLink(FDataLink.GetDataSource());
        RefreshText();
    };
    FMetaLink.OnActiveChange = [this](TMetaLinkKW&) { MetaActiveChange(); };
    FMetaLink.OnEntityChange = [this](TMetaLinkKW&) { RefreshText(); };
}

TDBEntityResolveKW::~TDBEntityResolveKW()
{
    // The links are members and go away after this body. Without their callbacks, nothing they
    // report while being torn down can reach a half-destroyed label.
    FDataLink.OnRecordChange = nullptr;
    FDataLink.OnActiveChange = nullptr;
    FMetaLink.OnActiveChange = nullptr;
    FMetaLink.OnEntityChange = nullptr;
}

TDataSourceBaseKW* TDBEntityResolveKW::DataSource() const
{
    return dynamic_cast<TDataSourceBaseKW*>(FDataLink.GetDataSource());
}

void TDBEntityResolveKW::SetDataSource(TDataSourceBaseKW* AValue)
{
    FDataLink.SetDataSource(AValue);
    if (AValue)
        MetaActiveChange();
}

void TDBEntityResolveKW::SetMetaSource(TMetaSourceKW* AValue)
{
    if (AValue != FMetaLink.MetaSource())
        FMetaLink.SetMetaSource(AValue);
}

void TDBEntityResolveKW::SetMetaEntityName(const QString& AValue)
{
    if (AValue != FMetaLink.MetaEntityName())
        FMetaLink.SetMetaEntityName(AValue);
    RefreshText();
}

void TDBEntityResolveKW::MetaActiveChange()
{
    FMetaSyncState = FMetaLink.Active() ? TMetaSyncTypeKW::MetaSyncON : TMetaSyncTypeKW::MetaSyncOFF;
    if (FMetaSyncState == TMetaSyncTypeKW::MetaSyncOFF)
        setText(QStringLiteral("NoMeta!"));
    else
        RefreshText();
}

// The schemabank's resolver has the first word; only if it leaves the text empty is one built from
// the most used index, or else the primary key. The result looks like "Order: 10  |  Line: 3". A
// closed data set, or an entity with neither index, gives an empty text.
QString TDBEntityResolveKW::LabelText() const
{
    TEntityKW* entity = FMetaLink.MetaEntity();
    db::DataSet* ds = FDataLink.GetDataSet();
    if (!entity || !ds)
        return QStringLiteral("No Meta!");
    if (!ds->Active())
        return {};
    QString text;
    if (TSchemabankKW* bank = FMetaLink.Schemabank(); bank && bank->OnEntityResolve)
        bank->OnEntityResolve(entity, ds, text);
    if (!text.isEmpty())
        return text;
    TIndexKW* index = entity->IndexMostUsed();
    if (!index)
        index = entity->IndexPK();
    if (!index)
        return {};
    QStringList parts;
    for (int i = 0; i < index->IndexMembersCount(); ++i) {
        TAttributeLinkKW* link = index->GetIndexMembers(i)->AttributeLink();
        // An index member the data set does not carry shows as "?" and does not stop the rest.
        const db::Field* f = ds->FindField(link->Name());
        parts << link->Lbl() + QStringLiteral(": ") + (f ? f->AsString() : QStringLiteral("?"));
    }
    return parts.join(QStringLiteral("  |  "));
}

// --- Rich-text control --------------------------------------------------------------------------------

TCustomDBRTFEditKW::TCustomDBRTFEditKW(QWidget* AParent) : QFrame(AParent)
{
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    FEditForm = new TfrmRTF_Editor(this);
    lay->addWidget(FEditForm);
    setFocusProxy(FEditForm->rtfEditor);
    FEditForm->OnBeforeChange = [this] { return FDataLink.Edit(); };
    FDataLink.OnDataChange = [this] { DataChange(); };
    FDataLink.OnActiveChange = [this] {
        ApplyReadOnly();
        DataChange();
    };
    FDataLink.OnUpdateData = [this] {
        if (db::Field* f = Field())
            f->SetAsString(Text());
    };
    connect(FEditForm->rtfEditor, &QTextEdit::textChanged, this, [this] {
        if (FSettingText)
            return;
        // Covers changes for which the edit state has not been reached yet. If it is refused,
        // DataChange puts the field's text back, and FSettingText keeps that from counting as a
        // change.
        if (!FDataLink.Editing() && !FDataLink.Edit()) {
            DataChange();
            return;
        }
        FDataLink.SetModified();
        FireChange();
    });
}

TCustomDBRTFEditKW::~TCustomDBRTFEditKW()
{
    // Settings that were never read are not written; a control that was never shown would
    // otherwise overwrite the stored ones with its initial state. The editor form still exists
    // here, as Qt deletes child widgets in the base destructor.
    if (FSettingsRead)
        WriteSettings();
}

void TCustomDBRTFEditKW::MetaSync(TMetaSyncTypeKW, TFieldMetaLinkKW*, bool)
{
    FEditForm->rtfEditor->setFrameShape(QFrame::NoFrame);
}

QSize TCustomDBRTFEditKW::sizeHint() const
{
    return {fontMetrics().averageCharWidth() * 40, fontMetrics().lineSpacing() * 6};
}

QString TCustomDBRTFEditKW::Text() const
{
    const QTextDocument* doc = FEditForm->rtfEditor->document();
    // toHtml returns a full HTML frame even for an empty document, so emptiness is tested first
    // and the field gets an empty string.
    return doc->isEmpty() ? QString() : FEditForm->rtfEditor->toHtml();
}

void TCustomDBRTFEditKW::SetText(const QString& AText)
{
    const QScopedValueRollback guard(FSettingText, true);
    // A field may hold plain text as well. Read as HTML it would lose its line breaks, so Qt's
    // heuristic picks the loader. The guard keeps the loading from marking the link modified.
    if (Qt::mightBeRichText(AText))
        FEditForm->rtfEditor->setHtml(AText);
    else
        FEditForm->rtfEditor->setPlainText(AText);
}

void TCustomDBRTFEditKW::DataChange()
{
    SetText(Field() ? Field()->AsString() : QString());
}

void TCustomDBRTFEditKW::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    ApplyReadOnly();
}

void TCustomDBRTFEditKW::ApplyReadOnly()
{
    // FReadOnly keeps what was asked for apart from what the data allows, so the request survives
    // a change of data set. An inactive link does not lock the editor by itself.
    FEditForm->SetReadOnly(FReadOnly || (FDataLink.Active() && !FDataLink.CanModify()));
}

TRTFToolbarSettingsKW TCustomDBRTFEditKW::ToolbarSettings() const
{
    TRTFToolbarSettingsKW s;
    if (FEditForm->ShowRuler->isChecked())
        s = s | TRTFToolbarSettingsKW{TRTFToolbarSettingKW::ToolbarRuler};
    if (FEditForm->ShowToolbar->isChecked())
        s = s | TRTFToolbarSettingsKW{TRTFToolbarSettingKW::ToolbarControls};
    return s;
}

// Sets both switches: a flag missing from the set turns its part off. Values set before the first
// showing act as defaults, since ReadSettings takes the present state where nothing is stored.
void TCustomDBRTFEditKW::SetToolbarSettings(TRTFToolbarSettingsKW AValue)
{
    FEditForm->ShowRuler->setChecked(AValue.Contains(TRTFToolbarSettingKW::ToolbarRuler));
    FEditForm->ShowToolbar->setChecked(AValue.Contains(TRTFToolbarSettingKW::ToolbarControls));
}

// Joins a fixed prefix, the window's object name and the control's own, or its parent's if it has
// none: "frmOrder" and "Notes" give "S_RichTextEditorfrmOrderNotes". Controls whose names come out
// the same share their settings.
QString TCustomDBRTFEditKW::SettingsSection() const
{
    QString formName;
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w->isWindow()) {
            formName = w->objectName();
            break;
        }
    const QString own = objectName().isEmpty() && parentWidget() ? parentWidget()->objectName() : objectName();
    return QStringLiteral("S_RichTextEditor") + formName + own;
}

void TCustomDBRTFEditKW::ReadSettings()
{
    // Set before reading, so a failed read is not tried again at each showing.
    FSettingsRead = true;
    const auto reg = ApplicationSkema().CreateProjectRegistryObj(true);
    const QString section = SettingsSection();
    FEditForm->ShowRuler->setChecked(
        reg->ReadBool(section, QStringLiteral("ShowRuler"), FEditForm->ShowRuler->isChecked()));
    FEditForm->ShowToolbar->setChecked(
        reg->ReadBool(section, QStringLiteral("ShowToolbar"), FEditForm->ShowToolbar->isChecked()));
}

void TCustomDBRTFEditKW::WriteSettings()
{
    try {
        const auto reg = ApplicationSkema().CreateProjectRegistryObj(false);
        const QString section = SettingsSection();
        reg->WriteBool(section, QStringLiteral("ShowRuler"), FEditForm->ShowRuler->isChecked());
        reg->WriteBool(section, QStringLiteral("ShowToolbar"), FEditForm->ShowToolbar->isChecked());
    } catch (const std::exception&) {
        // A destructor cannot report; the preference is simply not kept.
    }
}

void TCustomDBRTFEditKW::showEvent(QShowEvent* e)
{
    // Read at the first showing, not in the constructor, where the object name that
    // SettingsSection needs is still empty.
    if (!FSettingsRead)
        ReadSettings();
    QFrame::showEvent(e);
}

void TCustomDBRTFEditKW::focusOutEvent(QFocusEvent* e)
{
    QFrame::focusOutEvent(e);
    UpdateRecordOrRefocus(this, {});
}
