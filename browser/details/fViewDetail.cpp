/*
 * Shows one view in a window with two pages, one for the view's own texts and base tables and one
 * for its fields. The constructor builds the empty pages, then InitWithV_View takes ownership of
 * the loaded record and fills the Fields page; the info page is filled when its tab is chosen.
 * Selecting a field row runs FieldSelected, which finds the record through the index stored in the
 * row and writes it to the boxes and description memos. Boxes and memos are registered by object
 * name when they are built, and the filling code reaches them by the same names. Opening tables,
 * finding the view in a tree and updating menus go through hooks and the action module, which are
 * tested for presence before use.
 */
#include "fViewDetail.h"

#include "../subjectareas/SubjectAreaDrag.h"
#include "../subjectareas/fSubjectAreas.h"

#include "application/kwApplFormBase.h"
#include "application/kwDialogUtils.h"
#include <QMenu>
#include <QMimeData>

#include "BrowseHooks.h"
#include "DetailListUtils.h"
#include "application/kwLook.h"
#include "settings/TalvexProgSettings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Column 0 of a field row holds the index of its record in FV_DD_View->Fields. The index moves
// with the row when the list is sorted, so the row number must not be used in its place.
constexpr int ObjRole = Qt::UserRole;
// Column 1 holds the position as a number beside its text, since compared as text "10" would come
// before "9".
constexpr int NumRole = Qt::UserRole + 1;

// The three arrays run in parallel: index i is the button, its hint, its page and its id in
// FDescGroup. FieldSelected lists the four texts in the same order, so a change of order has to be
// made there too.
const char* const DescCaptions[] = {"Field", "Field (T)", "Data Element", "Data Elem. (T)"};
const char* const DescHints[] = {"shows long description of the field", "shows technical description of the field",
                                 "shows long description of the data element",
                                 "shows technical description of the data element"};
// These names are both the object names of the memos and the keys under which FieldSelected finds
// them.
const char* const DescPages[] = {"tsViwFld_LongDesc", "tsViwFld_TechDesc", "tsViwFld_DELongDesc", "tsViwFld_DETechDesc"};

} // namespace

TfrmViewDetail::TfrmViewDetail(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frmViewDetail"));
    setWindowTitle(QStringLiteral("View Details"));
    // Closing deletes the window, so it must live on the heap and pointers to it end with the
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(9, 9, 9, 9);
    pgcDetail = new QTabWidget(this);
    pgcDetail->setObjectName(QStringLiteral("pgcDetail"));
    pgcDetail->setMinimumSize(660, 465);
    root->addWidget(pgcDetail);
    pgcDetail->addTab(BuildInfoPage(), QStringLiteral("View-Info"));
    pgcDetail->addTab(BuildFieldsPage(), QStringLiteral("Fields"));
    // The page is chosen before the signal is connected. Otherwise ShowFields would run with no
    // view yet, FillFields would mark the list as filled, and InitWithV_View would then leave it
    // empty.
    pgcDetail->setCurrentIndex(1);
    connect(pgcDetail, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 0)
            ShowViewInfo();
        else
            ShowFields();
    });
}

TfrmViewDetail::~TfrmViewDetail()
{
    // The lists let go of their rows as they go: their selection handlers must not run on a window half gone.
    S_DisconnectFromDescendants(*this);
}

// Creates a read-only box and registers it under AName, which must be unique among the boxes
// because a second insert would replace the first. With a null AForm the box gets no row and no
// parent, and the caller has to place it in a layout.
QLineEdit* TfrmViewDetail::AddBox(QFormLayout* AForm, const QString& ACaption, const QString& AName)
{
    auto* box = new QLineEdit;
    box->setObjectName(AName);
    S_SetReadOnlyLook(*box);
    if (AForm)
        AForm->addRow(ACaption, box);
    FBoxes.insert(AName, box);
    return box;
}

// The memo is returned without a parent; it gets one when the caller puts it into a layout or the
// page stack.
QPlainTextEdit* TfrmViewDetail::AddMemo(const QString& AName)
{
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(AName);
    S_SetReadOnlyLook(*memo);
    FMemos.insert(AName, memo);
    return memo;
}

QWidget* TfrmViewDetail::BuildInfoPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsViewInfo"));
    auto* v = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    AddBox(form, QStringLiteral("View Name:"), QStringLiteral("edtViewName"));
    AddBox(form, QStringLiteral("Short Description:"), QStringLiteral("edtViewShortDesc"));
    AddBox(form, QStringLiteral("Logical View Name:"), QStringLiteral("edtLogicalViewName"));
    AddBox(form, QStringLiteral("View Type:"), QStringLiteral("edtViewType"));
    form->addRow(QStringLiteral("Long Description:"), AddMemo(QStringLiteral("memViewLongDesc")));
    form->addRow(QStringLiteral("Tech Description:"), AddMemo(QStringLiteral("memViewTechDesc")));
    // The form was created without a parent, so it is this call that makes the boxes and memos
    // children of the page.
    v->addLayout(form, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Composed of:")));
    bar->addStretch();
    btnShowTable = new QPushButton(S_ThemeIcon(QStringLiteral("meta-table")), QStringLiteral("Show Table ..."), page);
    btnShowTable->setObjectName(QStringLiteral("btnShowTable"));
    bar->addWidget(btnShowTable);
    v->addLayout(bar);
    lvTableList = NewDetailList(page, QStringLiteral("lvTableList"), {QStringLiteral("Table Name"), QStringLiteral("Short Desc")}, true);
    v->addWidget(lvTableList, 1);
    // Shared by the button and the double click. A row can stay current after it was deselected,
    // so both states are tested and a merely current row opens nothing.
    auto open = [this] {
        const QTreeWidgetItem* item = lvTableList->currentItem();
        if (item && item->isSelected() && BrowseHooks().TableDetailsShow)
            BrowseHooks().TableDetailsShow(item->text(0), {});
    };
    connect(btnShowTable, &QPushButton::clicked, this, open);
    connect(lvTableList, &QTreeWidget::itemDoubleClicked, this, open);
    mnuPopTableList = new QMenu(this);
    mnuPopTableList->setObjectName(QStringLiteral("mnuPopTableList"));
    connect(lvTableList, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PrepareTableListPopup();
        // PrepareTableListPopup adds two actions on each call, so first() has an element. Both get
        // the same visibility, so testing one tells whether the menu has anything to show.
        if (mnuPopTableList->actions().first()->isVisible())
            mnuPopTableList->popup(lvTableList->viewport()->mapToGlobal(p));
    });
    // The callback reads the selection when it is called and returns null, not an empty member
    // list, when no row is selected.
    InstallSubjectAreaDragSource(lvTableList, [this]() -> QMimeData* {
        QStringList tables;
        for (const TDetailTableRefKW& t : GetSelectedTablesFromLV())
            tables << t.Name;
        return tables.isEmpty() ? nullptr : NewSubjectAreaMembersMimeData(tables, {});
    });
    return page;
}

QWidget* TfrmViewDetail::BuildFieldsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsField"));
    auto* h = new QHBoxLayout(page);
    auto* split = new QSplitter(page);
    h->addWidget(split);
    lvViewFields = NewDetailList(split, QStringLiteral("lvViewFields"),
                                 {QStringLiteral("View Field"), QStringLiteral("Posit"), QStringLiteral("Fieldtext"),
                                  QStringLiteral("Reference")},
                                 false, true);
    split->addWidget(lvViewFields);
    mnuPopFieldList = new QMenu(this);
    mnuPopFieldList->setObjectName(QStringLiteral("mnuPopFieldList"));
    mnuPopFindViewInTree = mnuPopFieldList->addMenu(QStringLiteral("Find View in App. Hierarchy"));
    mnuPopFindViewInTree->setObjectName(QStringLiteral("mnuPopFindViewInTreeMenu"));
    mnuPopFindViewInTree->menuAction()->setObjectName(QStringLiteral("mnuPopFindViewInTree"));
    connect(lvViewFields, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PrepareFieldListPopup();
        mnuPopFieldList->popup(lvViewFields->viewport()->mapToGlobal(p));
    });
    auto* right = new QWidget(split);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto* g1 = new QGroupBox(QStringLiteral("Field Details"), right);
    auto* f1 = new QFormLayout(g1);
    AddBox(f1, QStringLiteral("View Field:"), QStringLiteral("edtViewFieldName"));
    auto* tbl = new QHBoxLayout;
    // The table name box shares its row with the jump button, so it is made without a form and the
    // combined layout becomes the row.
    tbl->addWidget(AddBox(nullptr, {}, QStringLiteral("edtTableName")));
    btnShowTableDetails = new QPushButton(S_ThemeIcon(QStringLiteral("go-jump")), QString(), g1);
    btnShowTableDetails->setObjectName(QStringLiteral("btnShowTableDetails"));
    btnShowTableDetails->setToolTip(QStringLiteral("Show Table Details"));
    tbl->addWidget(btnShowTableDetails);
    f1->addRow(QStringLiteral("Table Name:"), tbl);
    AddBox(f1, QStringLiteral("Field Name:"), QStringLiteral("edtFieldName"));
    AddBox(f1, QStringLiteral("Short Desc:"), QStringLiteral("edtFieldShortDesc"));
    AddBox(f1, QStringLiteral("Posit:"), QStringLiteral("edtPosit"));
    AddBox(f1, QStringLiteral("View Field Type:"), QStringLiteral("edtViewFieldType"));
    rv->addWidget(g1);
    auto* g2 = new QGroupBox(QStringLiteral("Data Element"), right);
    auto* f2 = new QFormLayout(g2);
    AddBox(f2, QStringLiteral("Data Elmnt Name:"), QStringLiteral("edtDataElementName"));
    AddBox(f2, QStringLiteral("Short Desc:"), QStringLiteral("edtDEShortDesc"));
    rv->addWidget(g2);
    auto* g3 = new QGroupBox(QStringLiteral("Descriptions   (T = technical Desciption)"), right);
    auto* dv = new QVBoxLayout(g3);
    auto* buttons = new QHBoxLayout;
    // A button group is exclusive by default, so checking one description button releases the one
    // checked before.
    FDescGroup = new QButtonGroup(this);
    pcDescriptions = new QStackedWidget(g3);
    pcDescriptions->setObjectName(QStringLiteral("pcDescriptions"));
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(g3);
        b->setText(QString::fromLatin1(DescCaptions[i]));
        b->setToolTip(QString::fromLatin1(DescHints[i]));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setChecked(i == 0);
        FDescGroup->addButton(b, i);
        DescButtons << b;
        buttons->addWidget(b);
        // Pages are added in loop order, so the page index equals the button id and ShowDescPage
        // can use one number for both.
        pcDescriptions->addWidget(AddMemo(QString::fromLatin1(DescPages[i])));
    }
    buttons->addStretch();
    dv->addLayout(buttons);
    dv->addWidget(pcDescriptions, 1);
    rv->addWidget(g3, 1);
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    // idClicked comes from user clicks, not from setChecked, so ShowDescPage can check a button
    // without calling itself again.
    connect(FDescGroup, &QButtonGroup::idClicked, this, [this](int id) { ShowDescPage(id); });
    connect(lvViewFields, &QTreeWidget::itemSelectionChanged, this, [this] { FieldSelected(); });
    connect(lvViewFields->header(), &QHeaderView::sectionClicked, this, [this](int c) {
        // The hint carries the sort state between clicks: the next key is worked out from the
        // previous one and the clicked column.
        FViewFieldLVSortHint = NextSortKey(FViewFieldLVSortHint, c);
        SortDetailList(*lvViewFields, FViewFieldLVSortHint, 1);
    });
    connect(btnShowTableDetails, &QPushButton::clicked, this, [this] {
        // The name comes from the record, because the box shows it joined with the short
        // description.
        if (const TDetailViewFieldKW* f = SelectedField(); f && BrowseHooks().TableDetailsShow)
            BrowseHooks().TableDetailsShow(f->TableName, {});
    });
    return page;
}

// Takes ownership of the view; a null one leaves the window without data and the method returns
// early. The filled flags are not reset here, so the lists are filled for one view during the life
// of the window.
void TfrmViewDetail::InitWithV_View(std::unique_ptr<TViewDetailKW> AV_DD_View)
{
    FV_DD_View = std::move(AV_DD_View);
    if (!FV_DD_View)
        return;
    setWindowTitle(DescOfCode<TDD_ViewType_Enum>(FV_DD_View->ViewType) + QStringLiteral(": ") + FV_DD_View->Name +
                   QStringLiteral(" | ") + FV_DD_View->ShortDesc);
    V_DD_ViewType = FV_DD_View->ViewType;
    V_DD_ViewName = FV_DD_View->Name;
    // The Fields tab is already current, so no page change will trigger the filling. The view's
    // type and name are set before the menu hook receives this window.
    ShowFields();
    if (BrowseHooks().UpdateFMainMenuItems)
        BrowseHooks().UpdateFMainMenuItems(this);
}

// Fills the list on the first call, then selects the first row when nothing is selected. That
// selection runs FieldSelected, which fills the boxes. On a later return to the page an existing
// selection is kept.
void TfrmViewDetail::ShowFields()
{
    if (!FFieldLVFilled)
        FillFields();
    if (lvViewFields->selectedItems().isEmpty() && lvViewFields->topLevelItemCount() > 0)
        lvViewFields->setCurrentItem(lvViewFields->topLevelItem(0));
}

void TfrmViewDetail::FillFields()
{
    // Set before the test for a view, so a call without one also counts as the single filling.
    FFieldLVFilled = true;
    lvViewFields->clear();
    if (!FV_DD_View)
        return;
    for (int i = 0; i < FV_DD_View->Fields.size(); ++i) {
        const TDetailViewFieldKW& f = FV_DD_View->Fields[i];
        auto* item = new QTreeWidgetItem(lvViewFields, {f.Name, QString::number(f.Posit), f.ShortDesc, f.TableName});
        item->setData(0, ObjRole, i);
        item->setData(1, NumRole, f.Posit);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        const TDD_ViewFieldType type = TDD_ViewFieldType_Enum::StringToType(f.ViewFieldType);
        // A field of undefined kind carries no icon.
        if (type == TDD_ViewFieldType::dd_vft_toTable)
            item->setIcon(0, S_ThemeIcon(QStringLiteral("meta-column")));
        else if (type == TDD_ViewFieldType::dd_vft_toView)
            item->setIcon(0, S_ThemeIcon(QStringLiteral("meta-view")));
        else if (type == TDD_ViewFieldType::dd_vft_Calc)
            item->setIcon(0, S_ThemeIcon(QStringLiteral("meta-domain-number")));
    }
    ApplyDefaultWidths(*lvViewFields, {100, 40, 150, 80});
    // A negative result means no page was found and falls back to page 0. This is just the
    // starting page: selecting a field that has any description chooses the page anew.
    const int page = FV_DD_View->FirstNotEmptyDescPage();
    ShowDescPage(page < 0 ? 0 : page);
}

// APage must be 0 to 3, as it indexes DescButtons directly.
void TfrmViewDetail::ShowDescPage(int APage)
{
    pcDescriptions->setCurrentIndex(APage);
    DescButtons[APage]->setChecked(true);
}

// Returns a pointer into the record list owned by FV_DD_View, so it must not outlive that view.
// The result is null without a view or when the current row is missing or not selected; callers
// have to test it.
const TDetailViewFieldKW* TfrmViewDetail::SelectedField() const
{
    const QTreeWidgetItem* item = lvViewFields->currentItem();
    if (!FV_DD_View || !item || !item->isSelected())
        return nullptr;
    const int i = item->data(0, ObjRole).toInt();
    return i >= 0 && i < FV_DD_View->Fields.size() ? &FV_DD_View->Fields[i] : nullptr;
}

void TfrmViewDetail::FieldSelected()
{
    const TDetailViewFieldKW* f = SelectedField();
    // When the selection is cleared, the boxes keep the values of the field shown last.
    if (!f)
        return;
    Box(QStringLiteral("edtViewFieldName"))->setText(f->Name);
    Box(QStringLiteral("edtFieldShortDesc"))->setText(f->ShortDesc);
    Box(QStringLiteral("edtViewFieldType"))->setText(DescOfCode<TDD_ViewFieldType_Enum>(f->ViewFieldType));
    Box(QStringLiteral("edtPosit"))->setText(QString::number(f->Posit));
    Box(QStringLiteral("edtTableName"))->setText(f->TableName + QStringLiteral(" | ") + FV_DD_View->BaseTableShortDesc(f->TableName));
    Box(QStringLiteral("edtFieldName"))->setText(f->FieldName);
    // A name of blanks counts as no table, so the button is disabled for it.
    btnShowTableDetails->setEnabled(!f->TableName.trimmed().isEmpty());
    Box(QStringLiteral("edtDataElementName"))->setText(f->DataElement);
    Box(QStringLiteral("edtDEShortDesc"))->setText(f->DEShortDesc);
    // The order must match DescPages. For a field with just a data element long text, i = 0 and 1
    // find empty texts and disable their buttons, i = 2 sets first to 2, and that page is shown.
    // With four empty texts first stays -1: the memos are cleared, the buttons disabled and the
    // current page is left as it is.
    const QString texts[] = {f->LongDesc, f->TechDesc, f->DELongDesc, f->DETechDesc};
    int first = -1;
    for (int i = 0; i < 4; ++i) {
        Memo(QString::fromLatin1(DescPages[i]))->setPlainText(texts[i]);
        DescButtons[i]->setEnabled(!texts[i].isEmpty());
        if (first < 0 && !texts[i].isEmpty())
            first = i;
    }
    if (first >= 0)
        ShowDescPage(first);
}

// The table list is filled once, so its selection survives a change of page. The column widths and
// the texts are set again on each call.
void TfrmViewDetail::ShowViewInfo()
{
    if (!FV_DD_View)
        return;
    if (!FTableLVFilled) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        lvTableList->clear();
        for (const TDetailTableRefKW& t : FV_DD_View->Tables) {
            auto* item = new QTreeWidgetItem(lvTableList, {t.Name, t.ShortDesc});
            item->setIcon(0, S_ThemeIcon(QStringLiteral("meta-table")));
        }
        // Selecting the first row gives the Show Table button a target at once.
        if (lvTableList->topLevelItemCount() > 0)
            lvTableList->setCurrentItem(lvTableList->topLevelItem(0));
        FTableLVFilled = true;
        QApplication::restoreOverrideCursor();
    }
    ApplyDefaultWidths(*lvTableList, {100, 230});
    Box(QStringLiteral("edtViewType"))->setText(DescOfCode<TDD_ViewType_Enum>(FV_DD_View->ViewType));
    Box(QStringLiteral("edtViewName"))->setText(FV_DD_View->Name);
    Box(QStringLiteral("edtViewShortDesc"))->setText(FV_DD_View->ShortDesc);
    Box(QStringLiteral("edtLogicalViewName"))->setText(FV_DD_View->LogicalName);
    Memo(QStringLiteral("memViewLongDesc"))->setPlainText(FV_DD_View->LongDesc);
    Memo(QStringLiteral("memViewTechDesc"))->setPlainText(FV_DD_View->TechDesc);
}

// Rebuilds the references from the row texts, in list order and not in the order of clicking.
// Columns 0 and 1 must therefore remain name and short description.
QList<TDetailTableRefKW> TfrmViewDetail::GetSelectedTablesFromLV() const
{
    QList<TDetailTableRefKW> list;
    for (int r = 0; r < lvTableList->topLevelItemCount(); ++r)
        if (lvTableList->topLevelItem(r)->isSelected())
            list << TDetailTableRefKW{lvTableList->topLevelItem(r)->text(0), lvTableList->topLevelItem(r)->text(1)};
    return list;
}

void TfrmViewDetail::PrepareTableListPopup()
{
    // clear() deletes the actions the menu owns together with their connections, so repeated
    // openings do not pile up handlers.
    mnuPopTableList->clear();
    TfrmSubjectAreas* area = TfrmSubjectAreas::FirstOpen();
    const QList<TDetailTableRefKW> tables = GetSelectedTablesFromLV();
    auto* add = mnuPopTableList->addAction(QStringLiteral("Add all tables to subject area xxx"));
    add->setObjectName(QStringLiteral("mnuPopAddSelectedTablesToSubjectArea"));
    auto* all = mnuPopTableList->addAction(QStringLiteral("Select All"));
    all->setObjectName(QStringLiteral("mnuPopSelectAllTables"));
    // Both actions need an open subject area window and at least one selected row; without a
    // selection, Select All is hidden too.
    const bool visible = area && !tables.isEmpty() && lvTableList->topLevelItemCount() > 0;
    add->setVisible(visible);
    all->setVisible(visible);
    if (visible) {
        const QString areaText = u'\'' + area->SubjectAreaChooserText() + u'\'';
        // One selected table T1 gives "Add Table 'T1' to Subject Area 'X'"; three selected give
        // "Add the selected 3 Tables to Subject Area 'X'".
        add->setText(tables.size() == 1
                         ? QStringLiteral("Add Table %1 to Subject Area %2").arg(u'\'' + tables.first().Name + u'\'', areaText)
                         : QStringLiteral("Add the selected %1 Tables to Subject Area %2").arg(tables.size()).arg(areaText));
    }
    // The target window and the selection are looked up again when the action runs, so no pointer
    // from the time of preparation is kept that a closed window could leave dangling.
    connect(add, &QAction::triggered, this, [this] {
        S_ShowErrors([this] {
            QStringList names;
            for (const TDetailTableRefKW& t : GetSelectedTablesFromLV())
                names << t.Name;
            if (TfrmSubjectAreas* target = TfrmSubjectAreas::FirstOpen(); target && !names.isEmpty())
                target->AddAllTablesFromEntityObjList(names);
        });
    });
    connect(all, &QAction::triggered, lvTableList, &QTreeWidget::selectAll);
}

// Writes the GUI preferences when the settings object exists, then passes the event on to the base
// class.
void TfrmViewDetail::closeEvent(QCloseEvent* e)
{
    if (TalvexProgSetting)
        TalvexProgSetting->WriteToReg_Options_Pref_GUI();
    QWidget::closeEvent(e);
}

// Empties and disables the submenu first, so that without an action module or a view name it stays
// grey and holds no entries of an earlier opening.
void TfrmViewDetail::PrepareFieldListPopup()
{
    mnuPopFindViewInTree->clear();
    mnuPopFindViewInTree->menuAction()->setEnabled(false);
    if (!dmFrmTalvexActions || V_DD_ViewName.isEmpty())
        return;
    // The callback turns the caption it is given into a tree id, and reads the view's type and
    // name from the window when it runs, not when the menu is prepared.
    dmFrmTalvexActions->ExpandTreeFindPopUpMenuForView(
        *mnuPopFindViewInTree, V_DD_ViewType, V_DD_ViewName, [this](const QString& ACaption) {
            const int tree = TdmFrmTalvexActions::TreeIdOfCaption(ACaption);
            if (BrowseHooks().ERPHierarchyShowByViewName)
                BrowseHooks().ERPHierarchyShowByViewName(tree, V_DD_ViewType, V_DD_ViewName);
        });
}
