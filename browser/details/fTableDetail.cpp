/*
 * Shows one repository table in a tabbed window: its general data with the views using it, its
 * fields, its parent relationships and its indexes. The constructor builds the empty pages, and
 * InitWithV_Table then hands over the table, which the window owns. A list is filled when its page
 * is first needed and marked by a flag, and its rows hold an index into the table's own lists.
 * Selecting a row leads through that index to the record whose values fill the detail boxes. Jumps
 * to other windows go through BrowseHooks callbacks, which are tested before they are called.
 */
#include "fTableDetail.h"

#include "../subjectareas/SubjectAreaDrag.h"
#include "../subjectareas/fSubjectAreas.h"

#include "BrowseHooks.h"
#include "DetailListUtils.h"
#include "dmTalvex.h"
#include "connections/kwADx.h"
#include "application/kwApplFormBase.h"
#include "application/kwDialogUtils.h"
#include "utils/kwError.h"
#include "application/kwLook.h"
#include "settings/TalvexProgSettings.h"
#include "TalvexViewObj.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMimeData>
#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QStyle>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Rows are traced back to their record through this stored index and not through their row number,
// because sorting a list or putting the primary key first moves rows while the table's lists keep
// their order.
constexpr int ObjRole = Qt::UserRole;      // index of the object in the table's list
// Set on the position column of the field list, where comparing the shown text would put 10 before
// 9.
constexpr int NumRole = Qt::UserRole + 1;  // numeric sort value of a column

// The three arrays run in parallel and follow the order of FieldDescriptions. The same index
// serves as button id and as page number in the description stack, so a change of order has to be
// made in all of these places at once.
const char* const DescCaptions[] = {"Field", "Field (T)", "Data Element", "Data Elem. (T)", "Domain", "Domain (T)"};
const char* const DescHints[] = {"shows long description of the field", "shows technical description of the field",
                                 "shows long description of the data element",
                                 "shows technical description of the data element",
                                 "shows long description of the domain", "shows technical description of the domain"};
// These are the object names of the description memos and also their keys in FMemos, by which
// FieldSelected finds them again.
const char* const DescPages[] = {"tsFldLong_Desc", "tsFldTech_Desc", "tsDELong_Desc",
                                 "tsDETech_Desc",  "tsDomLong_Desc", "tsDomTech_Desc"};

// Ties the wait cursor to a scope, so that an early return or an exception restores it too. Qt
// keeps override cursors on a stack, which lets such scopes nest as long as each set has its
// restore.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

QPushButton* NewButton(QWidget* AParent, const QString& AText, const QString& AName, const char* AIcon)
{
    auto* b = new QPushButton(AText, AParent);
    b->setObjectName(AName);
    b->setIcon(S_ThemeIcon(QString::fromLatin1(AIcon)));
    return b;
}

// Gives the stored index of the current row, or -1 when there is none. A row can stay current
// after it has been deselected, hence the second test. A row without ObjRole data would read as 0
// and pass for the first record, so the code that fills a list has to set the role.
int ItemIndex(const QTreeWidget* AList)
{
    const QTreeWidgetItem* item = AList->currentItem();
    if (!item || !item->isSelected())
        return -1;
    return item->data(0, ObjRole).toInt();
}

} // namespace

// Builds all pages without data. The order in which the tabs are added fixes the page numbers that
// PageChanged, ShowFields and PreparePopupTreeView use: 0 info, 1 fields, 2 relations, 3 indexes.
TfrmTableDetail::TfrmTableDetail(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frmTableDetail"));
    setWindowTitle(QStringLiteral("Table Details"));
    // Closing the window destroys it, so a pointer to it must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(9, 9, 9, 9);
    pgcDetail = new QTabWidget(this);
    pgcDetail->setObjectName(QStringLiteral("pgcDetail"));
    root->addWidget(pgcDetail);

    mnuPopTreeView = new QMenu(this);
    mnuPopTreeView->setObjectName(QStringLiteral("mnuPopTreeView"));
    // Null means not created yet: PreparePopupTreeView tests this pointer, creates the sub-menu on
    // first use and keeps it from then on.
    mnuPopFindTableInTree = nullptr;
    mnuPopAddRelatsToSubjectArea = mnuPopSelectAllRelats = mnuPopDeleteRelationship = nullptr;
    mnuPopViewList = new QMenu(this);
    mnuPopViewList->setObjectName(QStringLiteral("mnuPopViewList"));

    pgcDetail->addTab(BuildInfoPage(), QStringLiteral("Table-Info"));
    pgcDetail->addTab(BuildFieldsPage(), QStringLiteral("Fields"));
    pgcDetail->addTab(BuildRelationsPage(), QStringLiteral("Relations"));
    pgcDetail->addTab(BuildIndexesPage(), QStringLiteral("Indexes"));
    // The page is chosen before the signal is connected, so PageChanged does not run while there
    // is no table. Otherwise FillFields would mark the field list as filled although it is empty,
    // and it would stay empty once the table arrives.
    pgcDetail->setCurrentIndex(1);
    connect(pgcDetail, &QTabWidget::currentChanged, this, [this](int i) { PageChanged(i); });

    ApplyDefaultWidths(*lvField, {80, 50, 110});
    ApplyDefaultWidths(*lvRelation, {70, 40, 110, 50});
    ApplyDefaultWidths(*lvIndex, {70, 110});
    ApplyDefaultWidths(*lvViewList, {100, 150, 250});
    ApplyDefaultWidths(*lvIdxIndex_Items, {95, 130, 40});
    setMinimumSize(727, 514);
}

// Child widgets are deleted in the base class destructor, after this class's own members, the
// table among them, are gone. The connections therefore have to be cut here in the body, while
// those members still exist.
TfrmTableDetail::~TfrmTableDetail()
{
    // The lists let go of their rows as they go: their selection handlers must not run on a window half gone.
    S_DisconnectFromDescendants(*this);
}

// Creates a read-only box and registers it under its object name, so that the show methods can
// reach it through Box without a member for each box. Without a form the caller has to place the
// returned box in a layout, which then gives it its parent. This is how several boxes share one
// form row.
QLineEdit* TfrmTableDetail::AddBox(QFormLayout* AForm, const QString& ACaption, const QString& AName)
{
    auto* box = new QLineEdit;
    box->setObjectName(AName);
    S_SetReadOnlyLook(*box);
    if (AForm)
        AForm->addRow(ACaption, box);
    FBoxes.insert(AName, box);
    return box;
}

// A positive line count asks for a short memo, any other for a plain one that can grow with the
// page. As with AddBox, the caller has to put the memo into a layout or stack.
QPlainTextEdit* TfrmTableDetail::AddMemo(const QString& AName, int ALines)
{
    QPlainTextEdit* memo = ALines > 0 ? NewShortMemo(ALines) : new QPlainTextEdit;
    memo->setObjectName(AName);
    S_SetReadOnlyLook(*memo);
    FMemos.insert(AName, memo);
    return memo;
}

// Gives null for a name that was not registered, and the callers use the result without a test. A
// name passed here must therefore match the one given to AddBox letter for letter.
QLineEdit* TfrmTableDetail::Box(const QString& AName) const
{
    return FBoxes.value(AName);
}

// The same rule as for Box: an unregistered name gives null, and the callers do not test for it.
QPlainTextEdit* TfrmTableDetail::Memo(const QString& AName) const
{
    return FMemos.value(AName);
}

QWidget* TfrmTableDetail::BuildInfoPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsTableInfo"));
    auto* v = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    AddBox(form, QStringLiteral("Table Name:"), QStringLiteral("edtTableName"));
    AddBox(form, QStringLiteral("Short Description:"), QStringLiteral("edtTableShortDesc"));
    AddBox(form, QStringLiteral("Physical Tbl Name:"), QStringLiteral("edtPhysicalTableName"));
    AddBox(form, QStringLiteral("Table Type:"), QStringLiteral("edtTableType"));
    form->addRow(QStringLiteral("Long Description:"), AddMemo(QStringLiteral("memTableLongDesc")));
    form->addRow(QStringLiteral("Tech Description:"), AddMemo(QStringLiteral("memTableTechDesc")));
    v->addLayout(form, 1);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Table used in View(s):")));
    bar->addStretch();
    btnShowView = NewButton(page, QStringLiteral("Show View ..."), QStringLiteral("btnShowView"), "meta-view");
    btnShowView->setToolTip(QStringLiteral("Show details of selected View"));
    // Stays disabled until ShowTableInfo has put at least one view into the list.
    btnShowView->setEnabled(false);
    bar->addWidget(btnShowView);
    v->addLayout(bar);
    lvViewList = NewDetailList(page, QStringLiteral("lvViewList"),
                               {QStringLiteral("View Type"), QStringLiteral("View Name"), QStringLiteral("Short Desc")}, true);
    v->addWidget(lvViewList, 1);
    // Shared by the button and the double click. The view is looked up at the moment of the click,
    // and nothing happens without a selected view or without a registered callback.
    auto openView = [this] {
        if (const TDetailViewRefKW* view = SelectedView(); view && BrowseHooks().ViewDetailsShow)
            BrowseHooks().ViewDetailsShow(view->ViewType, view->ViewName);
    };
    connect(btnShowView, &QPushButton::clicked, this, openView);
    connect(lvViewList, &QTreeWidget::itemDoubleClicked, this, openView);
    // The entries depend on the selection and on an open subject area window, so the menu is
    // rebuilt before each opening. Both entries are shown or hidden together, which is why testing
    // the first one is enough to avoid popping up an empty menu.
    connect(lvViewList, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PrepareViewListPopup();
        if (!mnuPopViewList->isEmpty() && mnuPopViewList->actions().first()->isVisible())
            mnuPopViewList->popup(lvViewList->viewport()->mapToGlobal(p));
    });
    // The function is asked for its data when it is called, so it works with the selection of that
    // moment. Null says that there is nothing to drag.
    InstallSubjectAreaDragSource(lvViewList, [this]() -> QMimeData* {
        const QList<QPair<QString, QString>> views = GetSelectedViewsFromLV();
        return views.isEmpty() ? nullptr : NewSubjectAreaMembersMimeData({}, views);
    });
    return page;
}

QWidget* TfrmTableDetail::BuildFieldsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsField"));
    auto* h = new QHBoxLayout(page);
    auto* split = new QSplitter(page);
    h->addWidget(split);
    lvField = NewDetailList(split, QStringLiteral("lvField"),
                            {QStringLiteral("Fieldname"), QStringLiteral("Posit"), QStringLiteral("Fieldtext")}, false,
                            true);
    split->addWidget(lvField);

    auto* right = new QWidget(split);
    right->setMinimumWidth(458);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto* gDetails = new QGroupBox(QStringLiteral("Field Details"), right);
    auto* f1 = new QFormLayout(gDetails);
    AddBox(f1, QStringLiteral("Field Name:"), QStringLiteral("edtFieldName"));
    AddBox(f1, QStringLiteral("Posit:"), QStringLiteral("edtFieldPosit"));
    AddBox(f1, QStringLiteral("Short Desc:"), QStringLiteral("edtFieldShortDesc"));
    auto* flags = new QHBoxLayout;
    cbKeyFlag = new QCheckBox(gDetails);
    cbKeyFlag->setObjectName(QStringLiteral("edtKeyFlag"));
    S_SetReadOnlyLook(*cbKeyFlag);
    cbMandatory = new QCheckBox(QStringLiteral("Mandatory"), gDetails);
    cbMandatory->setObjectName(QStringLiteral("edtMandatory"));
    S_SetReadOnlyLook(*cbMandatory);
    flags->addWidget(cbKeyFlag);
    flags->addSpacing(cbKeyFlag->fontMetrics().averageCharWidth() * 4);
    flags->addWidget(cbMandatory);
    flags->addStretch(1);
    f1->addRow(QStringLiteral("Key Flag:"), flags);
    auto* parent = new QHBoxLayout;
    // These boxes are created without a form because they share the row with the jump button. The
    // row is added to the form as a whole further down.
    parent->addWidget(AddBox(nullptr, {}, QStringLiteral("edtParentTable")));
    parent->addWidget(AddBox(nullptr, {}, QStringLiteral("edtParentField")));
    btnShowParentTable = NewButton(gDetails, {}, QStringLiteral("btnShowParentTable"), "go-jump");
    btnShowParentTable->setToolTip(QStringLiteral("Show Parent Table Details"));
    parent->addWidget(btnShowParentTable);
    f1->addRow(QStringLiteral("Parent Table/Field:"), parent);
    rv->addWidget(gDetails);

    auto* gDE = new QGroupBox(QStringLiteral("Data Element"), right);
    auto* f2 = new QFormLayout(gDE);
    AddBox(f2, QStringLiteral("Data Element Name:"), QStringLiteral("edtDataElementName"));
    AddBox(f2, QStringLiteral("Short Desc:"), QStringLiteral("edtDEShortDesc"));
    rv->addWidget(gDE);

    auto* gDom = new QGroupBox(QStringLiteral("Domain Info"), right);
    auto* f3 = new QFormLayout(gDom);
    auto* dom = new QHBoxLayout;
    dom->addWidget(AddBox(nullptr, {}, QStringLiteral("edtDomainName")));
    btnShowDomain = NewButton(gDom, {}, QStringLiteral("btnShowDomain"), "go-jump");
    btnShowDomain->setToolTip(QStringLiteral("Show Domain Details"));
    dom->addWidget(btnShowDomain);
    f3->addRow(QStringLiteral("Domain Name:"), dom);
    AddBox(f3, QStringLiteral("Short Desc:"), QStringLiteral("edtDomainShortDesc"));
    auto* types = new QHBoxLayout;
    types->addWidget(AddBox(nullptr, {}, QStringLiteral("edtDataType")));
    types->addWidget(new QLabel(QStringLiteral("/")));
    types->addWidget(AddBox(nullptr, {}, QStringLiteral("edtDataTypeERP")));
    f3->addRow(QStringLiteral("Data Type / ERP:"), types);
    auto* lens = new QHBoxLayout;
    lens->addWidget(AddBox(nullptr, {}, QStringLiteral("edtLength")));
    lens->addWidget(new QLabel(QStringLiteral("Decimals:")));
    lens->addWidget(AddBox(nullptr, {}, QStringLiteral("edtDecimals")));
    f3->addRow(QStringLiteral("Length:"), lens);
    auto* ent = new QHBoxLayout;
    ent->addWidget(AddBox(nullptr, {}, QStringLiteral("edtEntityTable")));
    btnShowEntityTable = NewButton(gDom, {}, QStringLiteral("btnShowEntityTable"), "go-jump");
    btnShowEntityTable->setToolTip(QStringLiteral("Show Entity Table Details"));
    ent->addWidget(btnShowEntityTable);
    f3->addRow(QStringLiteral("Entity Table:"), ent);
    rv->addWidget(gDom);

    auto* gDesc = new QGroupBox(QStringLiteral("Descriptions   (T = technical Desciption)"), right);
    auto* dv = new QVBoxLayout(gDesc);
    auto* buttons = new QHBoxLayout;
    // The group is exclusive, so pressing one description button releases the one pressed before.
    FDescGroup = new QButtonGroup(this);
    FDescGroup->setExclusive(true);
    pcDescriptions = new QStackedWidget(gDesc);
    pcDescriptions->setObjectName(QStringLiteral("pcDescriptions"));
    // Button and memo are added in the same pass, so button id and stack page agree: id 2 opens
    // page 2, the long description of the data element. The click handler below passes the id on
    // as page number and relies on this.
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(gDesc);
        b->setText(QString::fromLatin1(DescCaptions[i]));
        b->setToolTip(QString::fromLatin1(DescHints[i]));
        b->setCheckable(true);
        b->setAutoRaise(true);
        b->setChecked(i == 0);
        FDescGroup->addButton(b, i);
        DescButtons << b;
        buttons->addWidget(b);
        QPlainTextEdit* memo = AddMemo(QString::fromLatin1(DescPages[i]));
        pcDescriptions->addWidget(memo);
    }
    buttons->addStretch();
    dv->addLayout(buttons);
    dv->addWidget(pcDescriptions, 1);
    rv->addWidget(gDesc, 1);
    // The signal comes from a user's click and not from setChecked, so code that presses a button
    // has to switch the page itself, as SelectDescPage does.
    connect(FDescGroup, &QButtonGroup::idClicked, this, [this](int id) { pcDescriptions->setCurrentIndex(id); });
    split->addWidget(right);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 0);

    connect(lvField, &QTreeWidget::itemSelectionChanged, this, [this] { FieldSelected(); });
    // Each list has its own sort hint, so sorting one page does not affect the click sequence on
    // another. The last argument asks for a numeric comparison of the position column, for which
    // FillFields stores the numbers.
    connect(lvField->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { SortList(lvField, c, FFieldLVSortHint, true); });
    connect(lvField, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupTreeView(lvField, p); });
    // Passes the parent field along with the parent table. The values come from the selected
    // record, not from the boxes.
    connect(btnShowParentTable, &QPushButton::clicked, this, [this] {
        if (const TDetailFieldKW* f = SelectedField(); f && BrowseHooks().TableDetailsShow)
            BrowseHooks().TableDetailsShow(f->ParentTable, f->ParentField);
    });
    // Works from the text of the box, which FieldSelected has filled. The name is trimmed, so a
    // box holding only blanks counts as no entity table.
    connect(btnShowEntityTable, &QPushButton::clicked, this, [this] {
        const QString name = Box(QStringLiteral("edtEntityTable"))->text().trimmed();
        if (!name.isEmpty() && BrowseHooks().TableDetailsShow)
            BrowseHooks().TableDetailsShow(name, {});
    });
    // The domain button stays enabled for a field without a domain, so this handler has to catch
    // the empty name itself.
    connect(btnShowDomain, &QPushButton::clicked, this, [this] {
        const QString name = Box(QStringLiteral("edtDomainName"))->text().trimmed();
        if (!name.isEmpty() && BrowseHooks().ShowDomainOnFormSelect)
            BrowseHooks().ShowDomainOnFormSelect(name);
    });
    return page;
}

QWidget* TfrmTableDetail::BuildRelationsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsRelation"));
    auto* h = new QHBoxLayout(page);
    auto* split = new QSplitter(page);
    h->addWidget(split);
    lvRelation = NewDetailList(split, QStringLiteral("lvRelation"),
                               {QStringLiteral("Relationships"), QStringLiteral("Posit"), QStringLiteral("Fieldtext"),
                                QStringLiteral("Parent Table")},
                               true);
    split->addWidget(lvRelation);
    // Dragging relationships means dragging tables. The names are copied out of the temporary list
    // before it is freed at the end of the function, so the drag data does not depend on it.
    InstallSubjectAreaDragSource(lvRelation, [this]() -> QMimeData* {
        const std::unique_ptr<TV_DD_TableList> list = GetSelectedRelationsFromLVConvertToTableList();
        QStringList tables;
        for (int i = 0; i < list->Count(); ++i)
            tables << static_cast<TV_DD_Table*>(list->GetEntityObj(i))->DD_TABLENAME();
        return tables.isEmpty() ? nullptr : NewSubjectAreaMembersMimeData(tables, {});
    });
    auto* right = new QWidget(split);
    right->setMinimumWidth(420);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    AddBox(form, QStringLiteral("Type:"), QStringLiteral("edtRelatType"));
    AddBox(form, QStringLiteral("Cardinality:"), QStringLiteral("edtRelatCardinality"));
    AddBox(form, QStringLiteral("Origin"), QStringLiteral("edtRelatOrigin"));
    auto* parent = new QHBoxLayout;
    parent->addWidget(AddBox(nullptr, {}, QStringLiteral("edtRelatParentTable")));
    btnRelShowParentTable = NewButton(right, {}, QStringLiteral("btnRelShowParentTable"), "go-jump");
    btnRelShowParentTable->setToolTip(QStringLiteral("Show Parent Table Details"));
    parent->addWidget(btnRelShowParentTable);
    form->addRow(QStringLiteral("Parent Table"), parent);
    // The descriptions are mostly short or empty: the member lists below take the height.
    form->addRow(QStringLiteral("Long Desc:"), AddMemo(QStringLiteral("memRelatLongDesc"), 3));
    form->addRow(QStringLiteral("Tech Desc:"), AddMemo(QStringLiteral("memRelatTechDesc"), 3));
    rv->addLayout(form);
    auto* members = new QHBoxLayout;
    auto* gParent = new QGroupBox(QStringLiteral("Parent"), right);
    auto* gp = new QVBoxLayout(gParent);
    lvRelFKMembers = NewDetailList(gParent, QStringLiteral("lvRelFKMembers"),
                                   {QStringLiteral("Fieldname"), QStringLiteral("Fieldtext")}, false);
    gp->addWidget(lvRelFKMembers);
    auto* gChild = new QGroupBox(QStringLiteral("Child"), right);
    auto* gc = new QVBoxLayout(gChild);
    lvRelMembers = NewDetailList(gChild, QStringLiteral("lvRelMembers"),
                                 {QStringLiteral("Fieldname"), QStringLiteral("Fieldtext")}, false);
    gc->addWidget(lvRelMembers);
    members->addWidget(gParent);
    members->addWidget(gChild);
    rv->addLayout(members, 1);
    split->addWidget(right);
    split->setStretchFactor(0, 1);

    connect(lvRelation, &QTreeWidget::itemSelectionChanged, this, [this] { RelationSelected(); });
    connect(lvRelation->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { SortList(lvRelation, c, FRelatLVSortHint, false); });
    connect(lvRelation, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupTreeView(lvRelation, p); });
    // Leads from a child field of the relationship to the same field on the Fields page. Only the
    // caption is passed on, so a row whose text is not a field name of this table leaves the page
    // as it is.
    connect(lvRelMembers, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        if (item)
            SetCurrentFieldByCaption(item->text(0));
    });
    // Double clicking makes the member row current and selected, so ShowParentOfRelation opens the
    // parent table at that field. The button takes the same path and also works without a selected
    // member.
    connect(lvRelFKMembers, &QTreeWidget::itemDoubleClicked, this, [this] { ShowParentOfRelation(); });
    connect(btnRelShowParentTable, &QPushButton::clicked, this, [this] { ShowParentOfRelation(); });
    return page;
}

QWidget* TfrmTableDetail::BuildIndexesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsIndex"));
    auto* h = new QHBoxLayout(page);
    auto* split = new QSplitter(page);
    h->addWidget(split);
    lvIndex = NewDetailList(split, QStringLiteral("lvIndex"), {QStringLiteral("Index"), QStringLiteral("Fields")}, false);
    split->addWidget(lvIndex);
    auto* right = new QWidget(split);
    right->setMinimumWidth(384);
    auto* rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    auto* form = new QFormLayout;
    AddBox(form, QStringLiteral("Index Name:"), QStringLiteral("edtIndexName"));
    AddBox(form, QStringLiteral("Type:"), QStringLiteral("edtIndexType"));
    rv->addLayout(form);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Index Items:")));
    bar->addStretch();
    btnShowFieldInfo = NewButton(right, QStringLiteral("Show Field Info"), QStringLiteral("btnShowFieldInfo"), "go-jump");
    btnShowFieldInfo->setToolTip(QStringLiteral("Show Index Field Infos"));
    btnShowFieldInfo->setEnabled(false);
    bar->addWidget(btnShowFieldInfo);
    rv->addLayout(bar);
    lvIdxIndex_Items = NewDetailList(right, QStringLiteral("lvIdxIndex_Items"),
                                     {QStringLiteral("Fieldname"), QStringLiteral("Fieldtext"), QStringLiteral("Sort")}, false);
    rv->addWidget(lvIdxIndex_Items, 1);
    split->addWidget(right);
    split->setStretchFactor(0, 1);

    connect(lvIndex, &QTreeWidget::itemSelectionChanged, this, [this] { IndexSelected(); });
    connect(lvIndex->header(), &QHeaderView::sectionClicked, this,
            [this](int c) { SortList(lvIndex, c, FIndexLVSortHint, false); });
    connect(lvIndex, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) { PopupTreeView(lvIndex, p); });
    // Keeps the button in step with the user's selection. IndexSelected sets it once more after
    // refilling, for an index without items.
    connect(lvIdxIndex_Items, &QTreeWidget::itemSelectionChanged, this,
            [this] { btnShowFieldInfo->setEnabled(!lvIdxIndex_Items->selectedItems().isEmpty()); });
    auto showField = [this] {
        if (QTreeWidgetItem* item = lvIdxIndex_Items->currentItem())
            SetCurrentFieldByCaption(item->text(0));
    };
    connect(btnShowFieldInfo, &QPushButton::clicked, this, showField);
    connect(lvIdxIndex_Items, &QTreeWidget::itemDoubleClicked, this, showField);
    return page;
}

// Takes ownership of the table and shows the field page. It is meant to run once per window and
// before any list is filled: the filled flags are not reset here, so lists already filled would
// keep their old rows. A null table leaves the window empty and its title unchanged.
void TfrmTableDetail::InitWithV_Table(std::unique_ptr<TTableDetailKW> AV_DD_Table, const TDetailLanguageKW& ALanguage)
{
    FV_DD_Table = std::move(AV_DD_Table);
    FLanguage = ALanguage;
    if (!FV_DD_Table)
        return;
    setWindowTitle(QStringLiteral("Table: ") + FV_DD_Table->Name + QStringLiteral(" | ") + FV_DD_Table->ShortDesc);
    // The name is kept on its own for the menu commands and callbacks, which read it without going
    // through the table.
    V_DD_TableName = FV_DD_Table->Name;
    // Called directly because the field page is already current after construction, so no page
    // change would trigger the filling.
    ShowFields();
    // The object commands of the main window follow what the window now shows.
    if (BrowseHooks().UpdateFMainMenuItems)
        BrowseHooks().UpdateFMainMenuItems(this);
}

// The numbers are the tab positions set in the constructor. The show methods can be called on each
// change, since they fill their list only once and afterwards just refresh focus, selection or
// boxes.
void TfrmTableDetail::PageChanged(int AIndex)
{
    switch (AIndex) {
    case 0: ShowTableInfo(); break;
    case 1: ShowFields(); break;
    case 2: ShowRelations(); break;
    case 3: ShowIndexes(); break;
    default: break;
    }
}

// Reading the views is put off until this page is first opened, so a window used only for its
// fields does not pay for that query.
void TfrmTableDetail::ShowTableInfo()
{
    if (!FV_DD_Table)
        return;
    // The flag is set after the reading and filling. If the query throws, it stays false and the
    // next visit to the page tries again.
    if (!FViewLVFilled) {
        TWaitCursor wait;
        // The table remembers by itself whether its views have been read, so a table that arrives
        // with its views is not queried again.
        if (!FV_DD_Table->ViewsRead)
            FV_DD_Table->InitViewList(FLanguage);
        lvViewList->clear();
        for (int i = 0; i < FV_DD_Table->Views.size(); ++i) {
            const TDetailViewRefKW& v = FV_DD_Table->Views[i];
            auto* item = new QTreeWidgetItem(
                lvViewList, {DescOfCode<TDD_ViewType_Enum>(v.ViewType), v.ViewName, v.ShortDesc});
            item->setIcon(0, S_ThemeIcon(QStringLiteral("meta-view")));
            item->setData(0, ObjRole, i);
        }
        // Selecting the first view gives the button and the context menu something to work on at
        // once. For a table used by no view the button stays disabled.
        if (lvViewList->topLevelItemCount() > 0) {
            btnShowView->setEnabled(true);
            lvViewList->setCurrentItem(lvViewList->topLevelItem(0));
        }
        ApplyDefaultWidths(*lvViewList, {100, 150, 250});
        FViewLVFilled = true;
    }
    Box(QStringLiteral("edtTableName"))->setText(FV_DD_Table->Name);
    Box(QStringLiteral("edtTableShortDesc"))->setText(FV_DD_Table->ShortDesc);
    // The table holds the stored code, and DescOfCode turns it into the text to show.
    Box(QStringLiteral("edtTableType"))->setText(DescOfCode<TDD_TableType_Enum>(FV_DD_Table->TableType));
    Box(QStringLiteral("edtPhysicalTableName"))->setText(FV_DD_Table->PhysicalName);
    Memo(QStringLiteral("memTableLongDesc"))->setPlainText(FV_DD_Table->LongDesc);
    Memo(QStringLiteral("memTableTechDesc"))->setPlainText(FV_DD_Table->TechDesc);
}

// Serves both the page change and direct calls from other pages. When another page is current,
// setCurrentIndex raises the page change, which calls this method once more. That inner call finds
// page 1 current, so it goes no deeper.
void TfrmTableDetail::ShowFields()
{
    if (!FFieldLVFilled)
        FillFields();
    if (pgcDetail->currentIndex() != 1)
        pgcDetail->setCurrentIndex(1);
    // The focus is moved only when the list can be seen, which is not the case while the window is
    // still being prepared.
    if (lvField->isVisible())
        lvField->setFocus();
    // The first row is chosen only when nothing is selected, so a field picked by
    // SetCurrentFieldByCaption or by the user on an earlier visit is kept.
    if (lvField->selectedItems().isEmpty() && lvField->topLevelItemCount() > 0)
        lvField->setCurrentItem(lvField->topLevelItem(0));
}

// Fills the list once from the fields in position order. The flag is set even when there is no
// table, so the table must be in place before the first call.
void TfrmTableDetail::FillFields()
{
    FFieldLVFilled = true;
    lvField->clear();
    if (!FV_DD_Table)
        return;
    // A field without a key mark keeps the mark's room empty, so that every field name starts in one column.
    const int side = lvField->iconSize().isValid() ? lvField->iconSize().height()
                                                   : lvField->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, lvField);
    // Unless an icon size was set on the list, its size is invalid, and the style's small icon
    // metric gives the edge length instead. The transparent square then takes as much room as a
    // real mark.
    QPixmap none(side, side);
    none.fill(Qt::transparent);
    const QIcon noMark(none);
    for (int i = 0; i < FV_DD_Table->Fields.size(); ++i) {
        const TDetailFieldKW& f = FV_DD_Table->Fields[i];
        auto* item = new QTreeWidgetItem(lvField, {f.Name, QString::number(f.Posit), f.ShortDesc});
        item->setData(0, ObjRole, i);
        item->setData(1, NumRole, f.Posit);
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        // Key flag and parent relationship together give four cases: both, key only, parent only
        // and neither. Null stands for neither and selects the transparent mark.
        const char* icon = f.IsKey() ? (f.HasParentRelationship() ? "meta-column-primary-foreign-key" : "meta-column-primary-key")
                                     : (f.HasParentRelationship() ? "meta-column-foreign-key" : nullptr);
        item->setIcon(0, icon ? S_ThemeIcon(QString::fromLatin1(icon)) : noMark);
    }
    ApplyDefaultWidths(*lvField, {80, 50, 110});
    // The description page is chosen once for the whole table, not for each field. If the first
    // field has nothing but a long data element text, the result is 2 and the Data Element button
    // is pressed. With no description at all the result is -1, and page 0 is shown.
    const int page = FV_DD_Table->FirstNotEmptyDescPage();
    SelectDescPage(page < 0 ? 0 : page, true);
}

// Page and button are set separately because checking a button from code does not raise idClicked.
// APage has to be between 0 and 5, as it also indexes DescButtons.
void TfrmTableDetail::SelectDescPage(int APage, bool APressButton)
{
    pcDescriptions->setCurrentIndex(APage);
    if (APressButton)
        DescButtons[APage]->setChecked(true);
}

// Null when there is no table, no selected current row or an index outside the list. The pointer
// leads into the table's own list, so it must not be kept beyond changes to that list. The three
// lookups that follow work the same way.
const TDetailFieldKW* TfrmTableDetail::SelectedField() const
{
    const int i = ItemIndex(lvField);
    return FV_DD_Table && i >= 0 && i < FV_DD_Table->Fields.size() ? &FV_DD_Table->Fields[i] : nullptr;
}

// The index refers to the order after FillRelations has sorted the relationships. With several
// rows selected, only the current one counts here.
const TDetailRelationshipKW* TfrmTableDetail::SelectedRelation() const
{
    const int i = ItemIndex(lvRelation);
    return FV_DD_Table && i >= 0 && i < FV_DD_Table->Relationships.size() ? &FV_DD_Table->Relationships[i] : nullptr;
}

// The stored index matters most here, because the primary key's row is moved to the top and row
// and list positions can differ.
const TDetailIndexKW* TfrmTableDetail::SelectedIndex() const
{
    const int i = ItemIndex(lvIndex);
    return FV_DD_Table && i >= 0 && i < FV_DD_Table->Indexes.size() ? &FV_DD_Table->Indexes[i] : nullptr;
}

const TDetailViewRefKW* TfrmTableDetail::SelectedView() const
{
    const int i = ItemIndex(lvViewList);
    return FV_DD_Table && i >= 0 && i < FV_DD_Table->Views.size() ? &FV_DD_Table->Views[i] : nullptr;
}

// Copies the selected field into the boxes. Without a selection the last values stay, so clearing
// the selection for a moment does not make the page flicker.
void TfrmTableDetail::FieldSelected()
{
    const TDetailFieldKW* f = SelectedField();
    if (!f)
        return;
    Box(QStringLiteral("edtFieldName"))->setText(f->Name);
    Box(QStringLiteral("edtFieldPosit"))->setText(QString::number(f->Posit));
    Box(QStringLiteral("edtFieldShortDesc"))->setText(f->ShortDesc);
    cbKeyFlag->setChecked(f->IsKey());
    // Only the stored code "N" clears the mark. Any other value, an empty one included, shows the
    // field as mandatory.
    cbMandatory->setChecked(f->Mandatory.trimmed() != QLatin1String("N"));
    Box(QStringLiteral("edtParentTable"))->setText(f->ParentTable);
    Box(QStringLiteral("edtParentField"))->setText(f->ParentField);
    btnShowParentTable->setEnabled(f->HasParentRelationship());
    Box(QStringLiteral("edtDataElementName"))->setText(f->DataElement);
    Box(QStringLiteral("edtDEShortDesc"))->setText(f->DEShortDesc);
    Box(QStringLiteral("edtDomainName"))->setText(f->Domain);
    Box(QStringLiteral("edtDomainShortDesc"))->setText(f->DOShortDesc);
    // An empty data type is shown as empty and is not sent through the code lookup.
    Box(QStringLiteral("edtDataType"))->setText(f->DataType.isEmpty() ? QString() : DescOfCode<TDD_DataType_Enum>(f->DataType));
    Box(QStringLiteral("edtDataTypeERP"))->setText(f->DataTypeERP);
    Box(QStringLiteral("edtLength"))->setText(QString::number(f->Length));
    Box(QStringLiteral("edtDecimals"))->setText(QString::number(f->Decimals));
    Box(QStringLiteral("edtEntityTable"))->setText(f->LookupEntity);
    btnShowEntityTable->setEnabled(!f->LookupEntity.trimmed().isEmpty());
    btnShowDomain->setEnabled(true);
    // The list has to hold six texts in the order of DescPages, because both are read with the
    // same index. Empty texts disable their button, but the visible page is not switched, so the
    // user stays on the same kind of description while moving through the fields.
    const QStringList texts = FieldDescriptions(*f);
    for (int i = 0; i < 6; ++i) {
        Memo(QString::fromLatin1(DescPages[i]))->setPlainText(texts[i]);
        DescButtons[i]->setEnabled(!texts[i].isEmpty());
    }
}

// The way from the relations and indexes pages to a field. It compares names without regard to
// case and fills the list first if needed. An unknown name changes neither page nor selection.
void TfrmTableDetail::SetCurrentFieldByCaption(const QString& ACaption)
{
    if (ACaption.isEmpty())
        return;
    if (!FFieldLVFilled)
        FillFields();
    for (int r = 0; r < lvField->topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = lvField->topLevelItem(r);
        if (item->text(0).compare(ACaption, Qt::CaseInsensitive) == 0) {
            // The field is selected before ShowFields runs, since that method would otherwise find
            // an empty selection and choose the first row. Scrolling comes last, when the page is
            // the current one.
            lvField->clearSelection();
            lvField->setCurrentItem(item);
            item->setSelected(true);
            ShowFields();
            lvField->scrollToItem(item);
            return;
        }
    }
}

// Filling comes before selecting, and selecting the first row raises the signal that fills the
// right side through RelationSelected.
void TfrmTableDetail::ShowRelations()
{
    if (!FRelatLVFilled)
        FillRelations();
    if (lvRelation->isVisible())
        lvRelation->setFocus();
    if (lvRelation->selectedItems().isEmpty() && lvRelation->topLevelItemCount() > 0)
        lvRelation->setCurrentItem(lvRelation->topLevelItem(0));
    ApplyDefaultWidths(*lvRelMembers, {80, 90});
    ApplyDefaultWidths(*lvRelFKMembers, {80, 90});
}

// Fills the list once. As with the fields, the table has to be there before the first call,
// because the flag is set in either case.
void TfrmTableDetail::FillRelations()
{
    FRelatLVFilled = true;
    lvRelation->clear();
    if (!FV_DD_Table)
        return;
    // This reorders the table's own list, so it has to come before the rows store their indexes.
    // Sorting the list again later would leave the existing rows pointing to other relationships.
    FV_DD_Table->SortByLastRelatItemPosit();
    for (int i = 0; i < FV_DD_Table->Relationships.size(); ++i) {
        const TDetailRelationshipKW& r = FV_DD_Table->Relationships[i];
        const TDetailRelatItemKW* last = r.LastRelationshipItemNotGenericOrConstant();
        QStringList cols;
        if (last)
            cols << last->ChildField << QString::number(last->ChildPosit) << last->ChildFieldShortDesc << r.ParentTable;
        else
            cols << QStringLiteral("???") << QString() << QString() << r.ParentTable;
        auto* item = new QTreeWidgetItem(lvRelation, cols);
        item->setData(0, ObjRole, i);
        item->setIcon(0, S_ThemeIcon(r.RelatType.trimmed() == QLatin1String("I")
                                         ? QStringLiteral("meta-relationship-to-parent-identifying")
                                         : QStringLiteral("meta-relationship-to-parent")));
    }
    ApplyDefaultWidths(*lvRelation, {70, 40, 110, 50});
    // Without rows there is no selection change to react to, so the right side is brought into its
    // empty state by hand.
    if (lvRelation->topLevelItemCount() == 0)
        RelationSelected();
}

// Unlike FieldSelected, this clears the boxes when nothing is selected, because deleting a
// relationship can leave the list empty and the old values must not remain.
void TfrmTableDetail::RelationSelected()
{
    lvRelMembers->clear();
    lvRelFKMembers->clear();
    const TDetailRelationshipKW* r = SelectedRelation();
    if (!r) {
        for (const char* name : {"edtRelatParentTable", "edtRelatType", "edtRelatCardinality", "edtRelatOrigin"})
            Box(QString::fromLatin1(name))->clear();
        Memo(QStringLiteral("memRelatLongDesc"))->clear();
        Memo(QStringLiteral("memRelatTechDesc"))->clear();
        btnRelShowParentTable->setEnabled(false);
        return;
    }
    // Each item adds one row to both lists, so row n on the child side belongs to row n on the
    // parent side. An item without a child field is a constant when it has a fixed value, say "01"
    // shown with <Const>, and otherwise a generic one shown as "*".
    for (const TDetailRelatItemKW& i : r->Items) {
        if (i.IsConstant())
            new QTreeWidgetItem(lvRelMembers, {i.ChildFixedValue, QStringLiteral("<Const>")});
        else if (i.IsGeneric())
            new QTreeWidgetItem(lvRelMembers, {QStringLiteral("*"), QStringLiteral("<Generic>")});
        else
            new QTreeWidgetItem(lvRelMembers, {i.ChildField, i.ChildFieldShortDesc});
        new QTreeWidgetItem(lvRelFKMembers, {i.ParentField, i.ParentFieldShortDesc});
    }
    Box(QStringLiteral("edtRelatType"))->setText(DescOfCode<TDD_RelatType_Enum>(r->RelatType));
    Box(QStringLiteral("edtRelatCardinality"))->setText(DescOfCode<TDD_RelatCardinalityType_Enum>(r->Cardinality));
    Box(QStringLiteral("edtRelatOrigin"))->setText(DescOfCode<TDD_ObjectOriginType_Enum>(r->Origin));
    Memo(QStringLiteral("memRelatLongDesc"))->setPlainText(r->LongDesc);
    Memo(QStringLiteral("memRelatTechDesc"))->setPlainText(r->TechDesc);
    Box(QStringLiteral("edtRelatParentTable"))->setText(r->ParentTable + QStringLiteral(" | ") + r->ParentTableShortDesc);
    btnRelShowParentTable->setEnabled(!r->ParentTable.trimmed().isEmpty());
}

// Opens the parent table, at the selected parent field if there is one. Without a selected member
// an empty field name is passed.
void TfrmTableDetail::ShowParentOfRelation()
{
    const TDetailRelationshipKW* r = SelectedRelation();
    if (!r || !BrowseHooks().TableDetailsShow)
        return;
    const QTreeWidgetItem* member = lvRelFKMembers->currentItem();
    BrowseHooks().TableDetailsShow(r->ParentTable, member && member->isSelected() ? member->text(0) : QString());
}

void TfrmTableDetail::ShowIndexes()
{
    if (!FIndexLVFilled)
        FillIndexes();
    if (lvIndex->isVisible())
        lvIndex->setFocus();
    if (lvIndex->selectedItems().isEmpty() && lvIndex->topLevelItemCount() > 0)
        lvIndex->setCurrentItem(lvIndex->topLevelItem(0));
}

// Fills the list once. The row order can differ from the table's list, which is by name, because
// of the primary key.
void TfrmTableDetail::FillIndexes()
{
    FIndexLVFilled = true;
    lvIndex->clear();
    if (!FV_DD_Table)
        return;
    for (int i = 0; i < FV_DD_Table->Indexes.size(); ++i) {
        const TDetailIndexKW& idx = FV_DD_Table->Indexes[i];
        // The item is created without a list so that its place can be chosen below. With the
        // indexes A1, PK and Z1 in the table, PK being the primary key, the rows become PK, A1, Z1
        // and carry the stored indexes 1, 0, 2.
        auto* item = new QTreeWidgetItem({idx.Name, idx.IndexFieldNameList()});
        item->setData(0, ObjRole, i);
        item->setIcon(0, S_ThemeIcon(idx.IsPK() ? QStringLiteral("meta-index-primary")
                                   : idx.IndexType.trimmed() == QLatin1String("A") ? QStringLiteral("meta-index-alternate")
                                                                                    : QStringLiteral("meta-index-inversion")));
        // The primary key always leads, whatever its name.
        if (idx.IsPK())
            lvIndex->insertTopLevelItem(0, item);
        else
            lvIndex->addTopLevelItem(item);
    }
    ApplyDefaultWidths(*lvIndex, {70, 110});
}

// Shows the selected index and its fields. Without a selection the former values remain.
void TfrmTableDetail::IndexSelected()
{
    const TDetailIndexKW* idx = SelectedIndex();
    if (!idx)
        return;
    Box(QStringLiteral("edtIndexName"))->setText(idx->Name);
    Box(QStringLiteral("edtIndexType"))->setText(DescOfCode<TDD_IndexType_Enum>(idx->IndexType));
    lvIdxIndex_Items->clear();
    for (const TDetailIndexItemKW& item : idx->Items)
        new QTreeWidgetItem(lvIdxIndex_Items,
                            {item.Field, item.ShortDesc, item.Descending ? QStringLiteral("Desc") : QStringLiteral("Asc")});
    // The first item is selected so that Show Field Info can be used at once. The button is then
    // set explicitly, because an index without items need not raise a selection change.
    if (lvIdxIndex_Items->selectedItems().isEmpty() && lvIdxIndex_Items->topLevelItemCount() > 0)
        lvIdxIndex_Items->setCurrentItem(lvIdxIndex_Items->topLevelItem(0));
    btnShowFieldInfo->setEnabled(!lvIdxIndex_Items->selectedItems().isEmpty());
    ApplyDefaultWidths(*lvIdxIndex_Items, {95, 130, 40});
}

// AHint is the caller's member and is updated in place, which is how a second click on the same
// column is recognised. A first click on column 2 gives 3, the next one -3. Keys start at 1
// because 0 could not carry a sign. Position column 1 is named as numeric only for the field list,
// and -1 names no column.
void TfrmTableDetail::SortList(QTreeWidget* AList, int AColumn, int& AHint, bool APositNumeric)
{
    AHint = NextSortKey(AHint, AColumn);
    SortDetailList(*AList, AHint, APositNumeric ? 1 : -1);
}

// Collects type and name of all selected rows, in the order shown, since a view is identified by
// both. Without a table the loop does not start and the result is empty.
QList<QPair<QString, QString>> TfrmTableDetail::GetSelectedViewsFromLV() const
{
    QList<QPair<QString, QString>> views;
    for (int r = 0; FV_DD_Table && r < lvViewList->topLevelItemCount(); ++r) {
        const QTreeWidgetItem* item = lvViewList->topLevelItem(r);
        const int i = item->data(0, ObjRole).toInt();
        if (item->isSelected() && i >= 0 && i < FV_DD_Table->Views.size())
            views << qMakePair(FV_DD_Table->Views[i].ViewType, FV_DD_Table->Views[i].ViewName);
    }
    return views;
}

// Builds the menu anew each time. Clearing it deletes the old actions together with their
// connections, so a click cannot run a handler twice.
void TfrmTableDetail::PrepareViewListPopup()
{
    mnuPopViewList->clear();
    TfrmSubjectAreas* area = TfrmSubjectAreas::FirstOpen();
    const QList<QPair<QString, QString>> views = GetSelectedViewsFromLV();
    auto* add = mnuPopViewList->addAction(QStringLiteral("Add selected views to subject area xxx"));
    add->setObjectName(QStringLiteral("mnuPopAddSelectedViewsToSubjectArea"));
    auto* all = mnuPopViewList->addAction(QStringLiteral("Select All"));
    all->setObjectName(QStringLiteral("mnuPopSelectAllViews"));
    // Without an open subject area window or a selected view there is no target or nothing to add,
    // so both entries are hidden and keep their placeholder text unseen.
    const bool visible = area && !views.isEmpty() && lvViewList->topLevelItemCount() > 0;
    add->setVisible(visible);
    all->setVisible(visible);
    if (visible) {
        const QString areaText = u'\'' + area->SubjectAreaChooserText() + u'\'';
        // In the singular both texts are put in by one call, so a percent sign in the view name is
        // not taken for a placeholder. In the plural the number goes in first and the free text
        // last, for the same reason.
        add->setText(views.size() == 1
                         ? QStringLiteral("Add View %1 to Subject Area %2").arg(u'\'' + views.first().second + u'\'', areaText)
                         : QStringLiteral("Add the selected %1 Views to Subject Area %2").arg(views.size()).arg(areaText));
    }
    // Window and selection are looked up again on the click instead of being captured, so the
    // handler holds no pointer to a window that may have been closed since the menu was built.
    connect(add, &QAction::triggered, this, [this] {
        S_ShowErrors([this] {
            const QList<QPair<QString, QString>> chosen = GetSelectedViewsFromLV();
            if (TfrmSubjectAreas* target = TfrmSubjectAreas::FirstOpen(); target && !chosen.isEmpty())
                target->AddAllViewsFromEntityObjList(chosen);
        });
    });
    connect(all, &QAction::triggered, lvViewList, &QTreeWidget::selectAll);
}

// Shared by the field, relation and index lists. The position is relative to the viewport, so it
// is the viewport and not the list with its header that maps it to the screen.
void TfrmTableDetail::PopupTreeView(QTreeWidget* AList, const QPoint& APos)
{
    PreparePopupTreeView(AList);
    mnuPopTreeView->popup(AList->viewport()->mapToGlobal(APos));
}

// Looks for an open window directly and then, if the actions form exists, asks that form by class
// name. Null means that there is no subject area window to add to.
QWidget* TfrmTableDetail::SubjectAreasWindow() const
{
    if (TfrmSubjectAreas* w = TfrmSubjectAreas::FirstOpen())
        return w;
    return dmFrmTalvexActions ? dmFrmTalvexActions->GetFirstFormOfClass(QStringLiteral("TfrmSubjectAreas")) : nullptr;
}

// Rebuilds the common menu before each opening. What it offers depends on the current page and on
// the selection, not on the list passed in.
void TfrmTableDetail::PreparePopupTreeView(QTreeWidget* AList)
{
    Q_UNUSED(AList);
    mnuPopTreeView->clear();
    // One entry per application tree holding this table; the sub-menu is kept across openings because
    // clearing the popup does not free it.
    if (!mnuPopFindTableInTree) {
        mnuPopFindTableInTree = new QMenu(QStringLiteral("Find Table in..."), mnuPopTreeView);
        mnuPopFindTableInTree->setObjectName(QStringLiteral("mnuPopFindTableInTreeMenu"));
        mnuPopFindTableInTree->menuAction()->setObjectName(QStringLiteral("mnuPopFindTableInTree"));
    }
    mnuPopTreeView->addMenu(mnuPopFindTableInTree);
    mnuPopFindTableInTree->clear();
    // Starts out disabled, so that without the actions form no empty sub-menu can be opened.
    mnuPopFindTableInTree->menuAction()->setEnabled(false);
    // The callback gets only the caption of the chosen tree and turns it back into the tree's id
    // before it opens that tree at this table.
    if (dmFrmTalvexActions)
        dmFrmTalvexActions->ExpandTreeFindPopUpMenu(*mnuPopFindTableInTree, V_DD_TableName, [this](const QString& c) {
            const int tree = TdmFrmTalvexActions::TreeIdOfCaption(c);
            if (BrowseHooks().ERPHierarchyShowByTableName)
                BrowseHooks().ERPHierarchyShowByTableName(tree, V_DD_TableName);
        });
    mnuPopTreeView->addSeparator();

    const bool onRelations = pgcDetail->currentIndex() == 2;
    // The relation list keeps its selection while another page is shown, so it counts only when
    // the Relations page is current.
    const int selectedRelats = onRelations ? static_cast<int>(lvRelation->selectedItems().size()) : 0;
    QWidget* areas = SubjectAreasWindow();
    mnuPopAddRelatsToSubjectArea = mnuPopTreeView->addAction(QStringLiteral("Add selected relationships to subject area xxx"));
    mnuPopAddRelatsToSubjectArea->setObjectName(QStringLiteral("mnuPopAddRelatsToSubjectArea"));
    mnuPopAddRelatsToSubjectArea->setVisible(false);
    if (areas && selectedRelats > 0) {
        const QString area = u'\'' +
                             (dmFrmTalvexActions->Hooks.SubjectAreaDesc ? dmFrmTalvexActions->Hooks.SubjectAreaDesc(areas)
                                                                        : QString()) +
                             u'\'';
        mnuPopAddRelatsToSubjectArea->setText(
            selectedRelats == 1 ? S_BoxFormat(QStringLiteral("Add selected relationship to Subject Area %s"), {area})
                                : S_BoxFormat(QStringLiteral("Add the selected %s relationships to Subject Area %s"),
                                              {QString::number(selectedRelats), area}));
        mnuPopAddRelatsToSubjectArea->setVisible(true);
    }
    // Runs after the menu was built, so window and selected relationships are fetched anew. The
    // table list lives until the end of the handler and is handed over by reference.
    connect(mnuPopAddRelatsToSubjectArea, &QAction::triggered, this, [this] {
        QWidget* w = SubjectAreasWindow();
        const std::unique_ptr<TV_DD_TableList> tables = GetSelectedRelationsFromLVConvertToTableList();
        if (w && tables->Count() > 0 && dmFrmTalvexActions->Hooks.AddAllTablesFromEntityObjList)
            dmFrmTalvexActions->Hooks.AddAllTablesFromEntityObjList(w, *tables);
    });
    mnuPopSelectAllRelats = mnuPopTreeView->addAction(QStringLiteral("Select All Relationships"));
    mnuPopSelectAllRelats->setObjectName(QStringLiteral("mnuPopSelectAllRelats"));
    // Follows the entry above, so selecting all is offered only where the selection can also be
    // added to a subject area.
    mnuPopSelectAllRelats->setVisible(mnuPopAddRelatsToSubjectArea->isVisible());
    connect(mnuPopSelectAllRelats, &QAction::triggered, lvRelation, &QTreeWidget::selectAll);
    mnuPopTreeView->addSeparator();

    auto* rel = mnuPopTreeView->addAction(QStringLiteral("Show Table Relationships Form"));
    rel->setObjectName(QStringLiteral("mnuPopShowTableRelationForm"));
    connect(rel, &QAction::triggered, this, [this] { mnuPopTreeView_ShowTableRelationFormClick(); });
    auto* drill = mnuPopTreeView->addAction(QStringLiteral("Drill into Table Data"));
    drill->setObjectName(QStringLiteral("mnuPopERPSourceDataView"));
    drill->setToolTip(QStringLiteral("Drill into data of selected Table"));
    connect(drill, &QAction::triggered, this, [this] { mnuPopTreeView_ERPSourceDataViewClick(); });
    mnuPopTreeView->addSeparator();

    mnuPopDeleteRelationship = mnuPopTreeView->addAction(QStringLiteral("Delete Rule Based or Extended Relationship"));
    mnuPopDeleteRelationship->setObjectName(QStringLiteral("mnuPopDeleteRelationship"));
    mnuPopDeleteRelationship->setIcon(S_ThemeIcon(QStringLiteral("edit-delete")));
    // Deleting concerns the current relationship alone, even when several are selected. It stays
    // null on the other pages, which hides the entry there.
    const TDetailRelationshipKW* r = onRelations ? SelectedRelation() : nullptr;
    bool deletable = false;
    if (r) {
        // Only extended and rule based relationships may be deleted. For other origins the entry
        // is visible but disabled. The delete handler does not repeat this test, so a new caller
        // of it has to make the test first.
        const TDD_ObjectOriginType origin = TDD_ObjectOriginType_Enum::StringToType(r->Origin);
        deletable = origin == TDD_ObjectOriginType::dd_ObjectOrginType_ExtendedRelat ||
                    origin == TDD_ObjectOriginType::dd_ObjectOrginType_RuleBasedRelat;
    }
    mnuPopDeleteRelationship->setVisible(r != nullptr);
    mnuPopDeleteRelationship->setEnabled(deletable);
    connect(mnuPopDeleteRelationship, &QAction::triggered, this,
            [this] { S_ShowErrors([this] { mnuPopTreeView_DeleteRelationshipClick(); }); });
    // Comes last because the visibility of the entries has been settled only now.
    TdmFrmTalvexActions::CleanMenuSeparators(*mnuPopTreeView);
}

// Gives a list in every case, empty when there is no table, so the callers read its count without
// testing for null. The returned list belongs to the caller.
std::unique_ptr<TV_DD_TableList> TfrmTableDetail::GetSelectedRelationsFromLVConvertToTableList() const
{
    auto list = std::make_unique<TV_DD_TableList>();
    if (!FV_DD_Table)
        return list;
    auto add = [&list](const QString& AName) { static_cast<TV_DD_Table*>(list->AppendEntityObj())->SetDD_TABLENAME(AName); };
    for (int row = 0; row < lvRelation->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = lvRelation->topLevelItem(row);
        const int i = item->data(0, ObjRole).toInt();
        if (item->isSelected() && i >= 0 && i < FV_DD_Table->Relationships.size())
            add(FV_DD_Table->Relationships[i].ParentTable);
        add(FV_DD_Table->Name);
    }
    return list;
}

// Deletes the current relationship after a confirmation. If the deletion throws, the row stays,
// since it is removed only afterwards. The result is not needed: when the repository no longer
// holds the relationship, the row has to go as well.
void TfrmTableDetail::mnuPopTreeView_DeleteRelationshipClick()
{
    const TDetailRelationshipKW* r = SelectedRelation();
    if (!r || !FV_DD_Table)
        return;
    if (S_DBoxOkCancelDefCancel(QStringLiteral("Do you really want to Delete the selected Extended Relationship?")) != mrOk)
        return;
    TWaitCursor wait;
    // The record lies in the table's own list, so its distance from the start of that list is the
    // index stored in the row. The row number would not do, as the list may have been sorted by a
    // column.
    const int index = static_cast<int>(r - FV_DD_Table->Relationships.data());
    DeleteRelationshipWithItems(r->Id);
    // The row goes; the rows keep their index into the table's list, which stays as read.
    QTreeWidgetItem* item = nullptr;
    int row = -1;
    for (int k = 0; k < lvRelation->topLevelItemCount(); ++k)
        if (lvRelation->topLevelItem(k)->data(0, ObjRole).toInt() == index) {
            row = k;
            item = lvRelation->topLevelItem(k);
        }
    if (!item)
        return;
    {
        // Deleting, deselecting and selecting would each raise a selection change with a half
        // finished state. The signals are held back for this block, and RelationSelected is called
        // once at the end.
        const QSignalBlocker block(lvRelation);
        delete item;
        lvRelation->clearSelection();
        if (lvRelation->topLevelItemCount() > 0) {
            // The row above takes over: after deleting row 3 it is row 2, and after deleting row 0
            // it is the row that moved up to 0.
            QTreeWidgetItem* next = lvRelation->topLevelItem(row > 0 ? row - 1 : 0);
            lvRelation->setCurrentItem(next);
            // SelectedRelation accepts the current row only if it is also selected, so the
            // selection is made certain here.
            next->setSelected(true);
        }
    }
    // Fills the right side for the new row, or clears it when the last relationship is gone.
    RelationSelected();
}

void TfrmTableDetail::mnuPopTreeView_ShowTableRelationFormClick()
{
    if (BrowseHooks().TableRelationShow)
        BrowseHooks().TableRelationShow(V_DD_TableName);
}

// Data can be shown only for the table types that IsPhysicalOrPoolTableType accepts. For other
// types the user gets a message instead of a window.
void TfrmTableDetail::mnuPopTreeView_ERPSourceDataViewClick()
{
    if (!FV_DD_Table)
        return;
    if (IsPhysicalOrPoolTableType(TDD_TableType_Enum::StringToType(FV_DD_Table->TableType))) {
        if (BrowseHooks().ERPSourceDataShow)
            BrowseHooks().ERPSourceDataShow(FV_DD_Table->Name, FV_DD_Table->PhysicalName, FV_DD_Table->TableType);
    } else
        S_WBox(BrowseShortProductName() + QStringLiteral(" supports \"Transparent\" and \"SAP-Pool\" Tables") +
               QStringLiteral("\r\n") + QStringLiteral("for ERP source data display!"));
}

// Lets the main window ask which of its commands apply here. Without a table there are none.
bool TfrmTableDetail::CanRunBrowserCommand(TBrowserCommandKW ACommand) const
{
    return FV_DD_Table &&
           (ACommand == TBrowserCommandKW::bcTableRelationships || ACommand == TBrowserCommandKW::bcDrillDown);
}

// After the check only two commands are possible, so the else branch stands for the drill down. A
// command added to CanRunBrowserCommand needs its own branch here. True means that the command was
// taken, even if no callback was registered for it.
bool TfrmTableDetail::RunBrowserCommand(TBrowserCommandKW ACommand)
{
    if (!CanRunBrowserCommand(ACommand))
        return false;
    if (ACommand == TBrowserCommandKW::bcTableRelationships)
        mnuPopTreeView_ShowTableRelationFormClick();
    else
        mnuPopTreeView_ERPSourceDataViewClick();
    return true;
}

// The watching starts here and not in the constructor, because the window gets its MDI sub-window
// as parent only after it has been built.
void TfrmTableDetail::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // An open relationships window follows the details window that becomes active.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!sub || FActivationWatched)
        return;
    // A window can be shown many times. The flag keeps the connection single, as each further one
    // would repeat the callback on every activation.
    FActivationWatched = true;
    connect(sub, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates AOld, Qt::WindowStates ANew) {
        // Reacts only when the active state is newly set. Maximising a window that is already
        // active also changes its state but leaves the relationships window alone.
        if (!(AOld & Qt::WindowActive) && (ANew & Qt::WindowActive) && FV_DD_Table &&
            BrowseHooks().TableRelationShowSyncIfExist)
            BrowseHooks().TableRelationShowSyncIfExist(V_DD_TableName);
    });
}

// Saves the user interface settings before the base class handles the close, if the settings
// object exists.
void TfrmTableDetail::closeEvent(QCloseEvent* e)
{
    if (TalvexProgSetting)
        TalvexProgSetting->WriteToReg_Options_Pref_GUI();
    QWidget::closeEvent(e);
}
