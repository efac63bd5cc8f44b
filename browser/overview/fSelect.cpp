/*
 * Shows the model's tables, views, data elements and domains on four tab pages, each with a filter
 * bar, a result grid and record labels. A search runs through FLists and comes back by the list
 * source's OnAfterQBE to AfterOpen, which refreshes buttons, labels and columns. A change of the
 * grid's row goes through CurrentRowChanged, which moves the dataset cursor; menu commands then
 * read their names from that cursor with CurrentValue. Other windows are reached through
 * BrowseHooks, whose functions are tested before use, or through the first open subject-area
 * window. FPages is indexed by the page's enum value, so the enum, AllPages and the tabs must keep
 * one order.
 */
#include "fSelect.h"

#include "../subjectareas/SubjectAreaDrag.h"
#include "../subjectareas/SAPBWCubeMenus.h"
#include "../subjectareas/fSubjectAreas.h"

#include "../details/BrowseHooks.h"
#include "TalvexDomainObj.h"
#include "db/DataSetTableModel.h"
#include "fSelectTableQBE.h"
#include "fSelectViewQBE.h"
#include "grids/kwCompSaver.h"
#include "grids/kwDBGrids.h"
#include "application/kwApplFormBase.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "kwQryCtr.h"
#include "schemabank/kwSchBankFieldHelper.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "settings/TalvexProgSettings.h"
#include "dmTalvex.h"
#include "export/kwExportDataSet.h"
#include "connections/kwADx.h"
#include "utils/kwError.h"
#include "metaobjects/kwMetObjEntity.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <utility>

using Op = TSQLCompOperator;

// What one page needs after it is built. The widgets belong to their Qt parents and are only
// pointed to here, so deleting a TPageUi frees none of them.
struct TfrmSelect::TPageUi
{
    TSelectPageKW Page;
    TDBGridKW* Grid = nullptr;
    db::DataSetTableModel* Model = nullptr;
    QLabel* Count = nullptr;
    QLabel* Limit = nullptr;
    QToolButton* Clear = nullptr;
    // Advanced and AdvancedFilter stay null on the data element and domain pages, which have no
    // advanced search; code that handles pages alike tests them first.
    QPushButton* Advanced = nullptr;
    TQBEDBFieldKW* NameFilter = nullptr;
    // The line that names the criteria the filter bar does not show, and the columns the bar shows.
    QLabel* AdvancedFilter = nullptr;
    // The dataset is part of the key because a bar can draw on two of them: DD_SUBJECTAREA_ID on
    // the table and view pages comes from a separate include dataset, the other fields from the
    // page's own filter source.
    QList<QPair<const db::DataSet*, QString>> BarFields;
};

namespace {

// The order is binding: the constructor builds the pages in it, ActivePage turns a tab index into
// a page with it, and elsewhere int(APage) is used directly as the index. A new page must take the
// same position in all of these.
const TSelectPageKW AllPages[] = {TSelectPageKW::Tables, TSelectPageKW::Views, TSelectPageKW::DataElements,
                                  TSelectPageKW::Domains};

// Gives a reference, so ChangeRecordLimit can store a new limit through it as well as read the old
// one. Without a settings object the pages share one static number that starts at 0, and a value
// stored for one page is then read for the others too.
int& LimitOption(TSelectPageKW APage)
{
    static int none = 0;
    if (!TalvexProgSetting)
        return none;
    switch (APage) {
    case TSelectPageKW::Tables: return TalvexProgSetting->SelectMaxRecordLimit_Tables;
    case TSelectPageKW::Views: return TalvexProgSetting->SelectMaxRecordLimit_Views;
    case TSelectPageKW::DataElements: return TalvexProgSetting->SelectMaxRecordLimit_DataElements;
    case TSelectPageKW::Domains: break;
    }
    return TalvexProgSetting->SelectMaxRecordLimit_Domains;
}

// The grid columns of a page, in order: field and title.
QList<QPair<QString, QString>> GridColumns(TSelectPageKW APage)
{
    // A column's position in these lists becomes its field index in ShowDesignedColumns, so
    // reordering the entries reorders the grid. A query may have more fields than are named here,
    // such as LONG_DESC, which the detail boxes read although no column shows it.
    switch (APage) {
    case TSelectPageKW::Tables:
        return {{"DD_TABLENAME", "Tbl Name"}, {"SHORT_DESC", "Short Desc"}, {"DD_TABLETYPE", "Tbl Type"},
                {"NUMBER_OF_CHILD_TABLES", "No. of Child Tbls"}, {"NUMBER_OF_PARENT_TABLES", "No. of Parent Tbls"}};
    case TSelectPageKW::Views: return {{"DD_VIEWTYPE", "View Type"}, {"DD_VIEWNAME", "View Name"}, {"SHORT_DESC", "Short Desc"}};
    case TSelectPageKW::DataElements: return {{"DD_DATAELEMENTNAME", "Data Element Name"}, {"SHORT_DESC", "Short Desc"}};
    case TSelectPageKW::Domains: break;
    }
    return {{"DD_DOMAINNAME", "Domain Name"}, {"SHORT_DESC", "Short Desc"}, {"DD_DATATYPE", "Data Type"},
            {"DD_DATATYPE_ERP", "Datatype ERP"}, {"DATA_LENGTH", "Length"}, {"DATA_DECIMALS", "Decimals"}};
}

// Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair to a
// scope keeps it balanced when a query throws, and lets waits be nested.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

// The lists are made before the pages, because BuildPage binds grids and filter fields to them.
// The pages must all be in FPages before PageChanged runs and before the loops at the end go over
// them.
TfrmSelect::TfrmSelect(TMetaSourceKW& AMetaSource, const TBrowseLanguageKW& ALanguage, QWidget* AParent)
    : QWidget(AParent), FLists(std::make_unique<TSelectListsKW>(AMetaSource, ALanguage))
{
    setObjectName(QStringLiteral("frmSelect"));
    setWindowTitle(QStringLiteral("Model Overview"));
    // Closing the window deletes it, so nobody may keep a pointer to it past that point, and the
    // cleanup in the destructor runs at each close.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(850, 453);
    // The subject area filters have data sources of their own, since their criteria lie in
    // separate datasets. They are connected before the pages are built, because BuildPage records
    // each filter field's dataset.
    dsQBESubjectArea_Table_Include.SetDataSet(&FLists->qbeSubjetArea_Table_Include);
    dsQBESubjectArea_View_Include.SetDataSet(&FLists->qbeSubjectArea_View_Include);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(9, 9, 9, 9);
    pgcSelect = new QTabWidget(this);
    pgcSelect->setObjectName(QStringLiteral("pgcSelect"));
    root->addWidget(pgcSelect);
    mnuPopUpSelect = new QMenu(this);
    mnuPopUpSelect->setObjectName(QStringLiteral("mnuPopUpSelect"));
    const char* names[] = {"tshTables", "tshViews", "tshDataElements", "tshDomains"};
    const char* captions[] = {"Tables", "Views", "Data Elements", "Domains"};
    for (int i = 0; i < 4; ++i) {
        QWidget* page = BuildPage(AllPages[i]);
        page->setObjectName(QString::fromLatin1(names[i]));
        pgcSelect->addTab(page, QString::fromLatin1(captions[i]));
    }
    pgcSelect->setCurrentIndex(0);
    // Connected only after the tabs are in place, so adding them does not call PageChanged. The
    // direct call that follows is needed because the first tab is already current and no signal
    // will come for it.
    connect(pgcSelect, &QTabWidget::currentChanged, this, [this] { PageChanged(); });
    PageChanged();
    {
        TWaitCursor wait;
        FLists->qryDD_SubjectArea.Open();
    }
    for (TSelectPageKW page : {TSelectPageKW::Tables, TSelectPageKW::Views, TSelectPageKW::Domains,
                               TSelectPageKW::DataElements}) {
        RefreshRecordLabels(page);
        FLists->SetRecordLimit(page, LimitOption(page));
    }
    // No search has run yet. From the first one on, AfterOpen decides by the criteria whether the
    // button shows.
    for (auto& ui : FPages)
        ui->Clear->hide();
    ShowNameHints();
}

// Goes by position: the example at index i belongs to the page at index i. The editor of a filter
// field may be a line edit itself or a widget that contains one, so both are tried; a page without
// either is passed over.
void TfrmSelect::ShowNameHints()
{
    // An empty name field says what to type: a name, or a pattern with "%" for any characters.
    const char* examples[] = {"MAR%", "V_%", "MATNR%", "MATNR%"};
    for (int i = 0; i < int(FPages.size()); ++i) {
        TQBEDBFieldKW* name = FPages[size_t(i)]->NameFilter;
        QWidget* editor = name ? name->Editor() : nullptr;
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line && editor)
            line = editor->findChild<QLineEdit*>();
        // The example is put in for the place marker, so the table page reads "a name or a pattern
        // such as MAR%, then Enter".
        if (line)
            line->setPlaceholderText(QStringLiteral("a name or a pattern such as %1, then Enter")
                                         .arg(QString::fromLatin1(examples[i])));
    }
}

void TfrmSelect::showEvent(QShowEvent* AEvent)
{
    // The field editors may have been made anew since (a change of the field's style).
    ShowNameHints();
    // The base class handles the event before the focus is set. FShown is exchanged for true in
    // the test that follows, so the name field gets the focus at the first showing only, and a
    // later one leaves the focus where the user had it.
    QWidget::showEvent(AEvent);
    // The window opens ready for typing a name.
    if (!std::exchange(FShown, true))
        if (TQBEDBFieldKW* name = FPages[int(ActivePage())]->NameFilter)
            name->setFocus();
}

// The order matters: first the signals are cut, then the handlers on the queries, then the dialogs
// and grids let go of the lists. FLists is a member and dies right after this body, whereas the
// child widgets live on until the QWidget base is destroyed.
TfrmSelect::~TfrmSelect()
{
    // Letting the grids go of the lists resets their models: that must not reach the handlers below, which
    // would read the lists again (the domain values on a connection the repository manager may have
    // opened on another repository since).
    S_DisconnectFromDescendants(*this);
    for (TSelectPageKW page : AllPages)
        FLists->Query(page).AfterOpen = nullptr;
    // The dialogs and grids refer to the lists: they go first.
    FFrmSelectTableQBE.reset();
    FFrmSelectViewQBE.reset();
    // The grids outlast FLists, so their models must not hold a source that points into it.
    for (auto& ui : FPages)
        ui->Model->SetDataSource(nullptr);
}

// Adds one labelled criterion to a filter bar. AOp is the comparison the field starts with: Like
// for names and descriptions, where patterns make sense, and Eq for ids and types. Object names
// repeat between pages, for example qbeSHORT_DESC is on all four, so a search by object name has
// to start from a page and not from the window.
TQBEDBFieldKW* TfrmSelect::AddFilter(QWidget* AParent, QFormLayout* AForm, const QString& ACaption,
                                     db::DataSource& ASource, const QString& AField, TSQLCompOperator AOp)
{
    auto* field = new TQBEDBFieldKW(AParent);
    field->setObjectName(QStringLiteral("qbe") + AField);
    field->SetDataSource(&ASource);
    field->SetDataField(AField);
    field->SetDesignedCompOp(AOp);
    AForm->addRow(ACaption, field);
    return field;
}

// Builds a page from top to bottom: filter bar, grid, detail panel for the last two pages, record
// labels. It also connects the page's signals and appends its TPageUi to FPages, so it must be
// called once per page and in the order of AllPages. The connected functions find their page
// through FPages when they run, not through the local ui.
QWidget* TfrmSelect::BuildPage(TSelectPageKW APage)
{
    auto ui = std::make_unique<TPageUi>();
    ui->Page = APage;
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    const char* caption = APage == TSelectPageKW::Tables  ? "Filter Tables by:"
                          : APage == TSelectPageKW::Views ? "Filter Views by:"
                          : APage == TSelectPageKW::DataElements ? "Filter Data Element by:"
                                                                 : "Filter Domains by:";
    auto* filter = new QGroupBox(QString::fromLatin1(caption), page);
    auto* fh = new QHBoxLayout(filter);
    auto* form = new QFormLayout;
    fh->addLayout(form, 1);
    db::DataSource& src = FLists->FilterSource(APage);
    switch (APage) {
    case TSelectPageKW::Tables:
        ui->NameFilter = AddFilter(filter, form, QStringLiteral("Table Name"), src, QStringLiteral("DD_TABLENAME"), Op::SQLCompOp_Like);
        AddFilter(filter, form, QStringLiteral("Short Description"), src, QStringLiteral("SHORT_DESC"), Op::SQLCompOp_Like);
        AddFilter(filter, form, QStringLiteral("Subject Area ID"), dsQBESubjectArea_Table_Include,
                  QStringLiteral("DD_SUBJECTAREA_ID"), Op::SQLCompOp_Eq);
        break;
    case TSelectPageKW::Views:
        ui->NameFilter = AddFilter(filter, form, QStringLiteral("View Name"), src, QStringLiteral("DD_VIEWNAME"), Op::SQLCompOp_Like);
        AddFilter(filter, form, QStringLiteral("Short Description"), src, QStringLiteral("SHORT_DESC"), Op::SQLCompOp_Like);
        AddFilter(filter, form, QStringLiteral("Subject Area ID"), dsQBESubjectArea_View_Include,
                  QStringLiteral("DD_SUBJECTAREA_ID"), Op::SQLCompOp_Eq);
        AddFilter(filter, form, QStringLiteral("View Type"), src, QStringLiteral("DD_VIEWTYPE"), Op::SQLCompOp_Eq);
        break;
    case TSelectPageKW::DataElements:
        ui->NameFilter = AddFilter(filter, form, QStringLiteral("Data Element Name"), src,
                                   QStringLiteral("DD_DATAELEMENTNAME"), Op::SQLCompOp_Like);
        AddFilter(filter, form, QStringLiteral("Short Description"), src, QStringLiteral("SHORT_DESC"), Op::SQLCompOp_Like);
        break;
    case TSelectPageKW::Domains:
        ui->NameFilter = AddFilter(filter, form, QStringLiteral("Domain Name"), src, QStringLiteral("DD_DOMAINNAME"), Op::SQLCompOp_Like);
        AddFilter(filter, form, QStringLiteral("Short Description"), src, QStringLiteral("SHORT_DESC"), Op::SQLCompOp_Like);
        break;
    }
    // Read back from the form instead of being listed a second time, so a filter added above with
    // AddFilter is counted as visible by itself. A field left out here would be reported as a
    // hidden criterion by ForEachHiddenCriterion.
    for (int row = 0; row < form->rowCount(); ++row)
        if (const QLayoutItem* item = form->itemAt(row, QFormLayout::FieldRole))
            if (const auto* field = dynamic_cast<const TQBEDBFieldKW*>(item->widget()); field && field->DataSource())
                ui->BarFields.append({field->DataSource()->GetDataSet(), field->DataField()});
    auto* buttons = new QVBoxLayout;
    auto* search = new QPushButton(S_ThemeIcon(QStringLiteral("edit-find")), QStringLiteral("Search"), filter);
    search->setObjectName(QStringLiteral("btnSearch"));
    search->setToolTip(QStringLiteral("Start actual Qbe selection"));
    buttons->addWidget(search);
    // These two pages are the ones for which AdvancedSearchDialog has a dialog; for the others it
    // returns null.
    if (APage == TSelectPageKW::Tables || APage == TSelectPageKW::Views) {
        ui->Advanced = new QPushButton(S_ThemeIcon(QStringLiteral("view-list")), QStringLiteral("Advanced Search"), filter);
        ui->Advanced->setObjectName(QStringLiteral("btnAdvancedSearch"));
        ui->Advanced->setToolTip(QStringLiteral("open Advanced Search Form"));
        buttons->addWidget(ui->Advanced);
        connect(ui->Advanced, &QPushButton::clicked, this, [this, APage] { AdvancedSearch(APage); });
        // Criteria of the advanced search stay after it; the bar shows none of them, so this line does.
        ui->AdvancedFilter = new QLabel(filter);
        ui->AdvancedFilter->setObjectName(QStringLiteral("lblAdvancedFilter"));
        ui->AdvancedFilter->setWordWrap(true);
        ui->AdvancedFilter->setTextFormat(Qt::RichText);
        ui->AdvancedFilter->hide();
        form->addRow(ui->AdvancedFilter);
        // The link in the text is the label's only control. RefreshAdvancedFilter writes it, and
        // the address inside it is not looked at here.
        connect(ui->AdvancedFilter, &QLabel::linkActivated, this, [this, APage] { ClearAdvancedFilter(APage); });
    }
    ui->Clear = new QToolButton(filter);
    ui->Clear->setObjectName(QStringLiteral("btnClear"));
    ui->Clear->setIcon(S_ThemeIcon(QStringLiteral("document-revert")));
    ui->Clear->setToolTip(QStringLiteral("clear the search criteria"));
    buttons->addWidget(ui->Clear);
    buttons->addStretch();
    fh->addLayout(buttons);
    connect(search, &QPushButton::clicked, this, [this, APage] { Search(APage); });
    // Qt tells the main Return key from the Enter key of the number pad, so each needs a shortcut.
    // The context limits both to a focus inside the filter box, so Enter in the grid starts no
    // search.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* enter = new QShortcut(QKeySequence(key), filter);
        enter->setContext(Qt::WidgetWithChildrenShortcut);
        connect(enter, &QShortcut::activated, this, [this, APage] { Search(APage); });
    }
    // AfterOpen is called directly so that the buttons, the line of hidden criteria and the labels
    // follow the cleared state; the Clear button hides itself there once no criteria are left.
    connect(ui->Clear, &QToolButton::clicked, this, [this, APage] {
        FLists->Clear(APage);
        AfterOpen(APage);
    });
    v->addWidget(filter);

    // The framework's grid: meta-aware titles, sorting by title click, best fit and record count.
    ui->Grid = new TDBGridKW(page);
    ui->Grid->setObjectName(APage == TSelectPageKW::Tables  ? QStringLiteral("grdV_DD_Table")
                            : APage == TSelectPageKW::Views ? QStringLiteral("grdV_DD_View")
                            : APage == TSelectPageKW::DataElements ? QStringLiteral("grdV_DD_DataElement")
                                                                   : QStringLiteral("grdV_DD_Domain"));
    ui->Grid->SetDataSource(&FLists->ListSource(APage));
    ui->Grid->SetReadOnly(true);
    // A title click re-queries the list in that column's order; the name order holds until then.
    ui->Grid->SetOptionsKW(ui->Grid->OptionsKW() | TOptDBGridKWSet{TOptDBGridKW::ogAllowQuerySort});
    // A list to pick rows from: a click on the current cell opens no cell editor, so that a double click
    // on any row opens its details.
    ui->Grid->SetEditing(false);
    ui->Model = &ui->Grid->Model();
    // The last item of the column is the stretch, so the saver goes in just before it. On the
    // table page there are Search, Advanced Search, Clear and the stretch, which makes 4 items;
    // index 3 puts the saver below Clear.
    buttons->insertWidget(buttons->count() - 1, S_AddGridLayoutSaver(ui->Grid, filter));
    ui->Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ui->Grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ui->Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ui->Grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, APage] { CurrentRowChanged(APage); });
    connect(ui->Model, &QAbstractItemModel::modelReset, this, [this, APage] {
        // The model offers its rows anew: a new result, or the same rows offered again (a list longer than
        // one fetch is offered in chunks, and a change of its dataset, such as the end of a command that held
        // its controls, offers them again). The grid has put its current row back on the cursor's record;
        // what stays selected is that row alone, and the cursor stays in step with it.
        QItemSelectionModel* selection = FPages[int(APage)]->Grid->selectionModel();
        const QModelIndex current = selection->currentIndex();
        // clearSelection drops the selected rows but keeps the current index, unlike clear, which
        // would lose both.
        selection->clearSelection();
        if (current.isValid())
            selection->select(current, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Selecting does not change the current index, so currentRowChanged would not come by
        // itself; without this call the detail boxes could still show the record of the old
        // result.
        CurrentRowChanged(APage);
    });
    // Only tables and views have a details window to open; a double click on the other two pages
    // has no effect.
    connect(ui->Grid, &QTableView::doubleClicked, this, [this, APage] {
        if (APage == TSelectPageKW::Tables)
            mnuPopTableInfoClick();
        else if (APage == TSelectPageKW::Views)
            mnuPopViewInfoClick();
    });
    if (APage == TSelectPageKW::Tables)
        InstallSubjectAreaDragSource(ui->Grid, [this] {
            // The selection is read when the function is called, not when it is installed. With no
            // row selected it returns null instead of an empty list of members.
            const QStringList tables = GetSelectedTablesFromDBGrid();
            return tables.isEmpty() ? nullptr : NewSubjectAreaMembersMimeData(tables, {});
        });
    else if (APage == TSelectPageKW::Views)
        InstallSubjectAreaDragSource(ui->Grid, [this] {
            const QList<QPair<QString, QString>> views = GetSelectedViewsFromDBGrid();
            return views.isEmpty() ? nullptr : NewSubjectAreaMembersMimeData({}, views);
        });
    connect(ui->Grid, &QWidget::customContextMenuRequested, this, [this, APage](const QPoint& p) {
        // The menu is built anew for each request, since its captions and visible entries depend
        // on the current record and on the open subject-area window. The point arrives in viewport
        // coordinates, so the viewport maps it to the screen.
        PrepareSelectPopup(APage);
        mnuPopUpSelect->popup(FPages[int(APage)]->Grid->viewport()->mapToGlobal(p));
    });

    // The widget that fills the page: the grid alone, or a splitter with the grid and the detail
    // panel.
    QWidget* body = ui->Grid;
    if (APage == TSelectPageKW::DataElements || APage == TSelectPageKW::Domains) {
        auto* split = new QSplitter(page);
        split->addWidget(ui->Grid);
        auto* panel = new QWidget(split);
        panel->setMinimumWidth(250);
        auto* pf = new QFormLayout(panel);
        // Makes a read-only box and stores it under its name. CurrentRowChanged fetches the boxes
        // by these same names and uses the result without a test, and an unknown name would give
        // it null; rename a box in both places.
        auto box = [this, pf](const QString& caption, const QString& name, QPushButton* button = nullptr) {
            auto* edit = new QLineEdit;
            edit->setObjectName(name);
            S_SetReadOnlyLook(*edit);
            FDetailBoxes.insert(name, edit);
            if (button) {
                auto* row = new QHBoxLayout;
                row->addWidget(edit);
                row->addWidget(button);
                pf->addRow(caption, row);
            } else
                pf->addRow(caption, edit);
        };
        if (APage == TSelectPageKW::DataElements) {
            btnShowDomainDetails = new QPushButton(S_ThemeIcon(QStringLiteral("go-jump")), QString(), panel);
            btnShowDomainDetails->setObjectName(QStringLiteral("btnShowDomainDetails"));
            btnShowDomainDetails->setToolTip(QStringLiteral("Show Domain Details"));
            // Stays disabled until CurrentRowChanged meets a record with a non-blank domain name.
            btnShowDomainDetails->setEnabled(false);
            box(QStringLiteral("Data Elmnt Name"), QStringLiteral("deName"));
            box(QStringLiteral("Short Desc"), QStringLiteral("deShortDesc"));
            box(QStringLiteral("Domain Name"), QStringLiteral("deDomainName"), btnShowDomainDetails);
            box(QStringLiteral("Long Desc"), QStringLiteral("deLongDesc"));
            // The name is read again at the click, from the record that is current then. The hook
            // decides which overview window shows the domain, so this window does not switch its
            // own page here.
            connect(btnShowDomainDetails, &QPushButton::clicked, this, [this] {
                const QString name = CurrentValue(TSelectPageKW::DataElements, QStringLiteral("DD_DOMAINNAME")).trimmed();
                if (!name.isEmpty() && BrowseHooks().ShowDomainOnFormSelect)
                    BrowseHooks().ShowDomainOnFormSelect(name);
            });
        } else {
            btnShowEntityTableDetails = new QPushButton(S_ThemeIcon(QStringLiteral("go-jump")), QString(), panel);
            btnShowEntityTableDetails->setObjectName(QStringLiteral("btnShowEntityTableDetails"));
            btnShowEntityTableDetails->setToolTip(QStringLiteral("Show Entity Table Details"));
            btnShowEntityTableDetails->setEnabled(false);
            box(QStringLiteral("Domain Name"), QStringLiteral("doName"));
            box(QStringLiteral("Short Desc"), QStringLiteral("doShortDesc"));
            box(QStringLiteral("Data Type"), QStringLiteral("doDataType"));
            box(QStringLiteral("Length"), QStringLiteral("doLength"));
            box(QStringLiteral("Entity Table"), QStringLiteral("doEntityTable"), btnShowEntityTableDetails);
            box(QStringLiteral("Datatype ERP"), QStringLiteral("doDataTypeERP"));
            auto* values = new QGroupBox(QStringLiteral("Domain Values"), panel);
            auto* vv = new QVBoxLayout(values);
            lvDomainValue = new QTreeWidget(values);
            lvDomainValue->setObjectName(QStringLiteral("lvDomainValue"));
            lvDomainValue->setHeaderLabels({QStringLiteral("Key"), QStringLiteral("Short Desc")});
            lvDomainValue->setRootIsDecorated(false);
            vv->addWidget(lvDomainValue);
            pf->addRow(values);
            connect(btnShowEntityTableDetails, &QPushButton::clicked, this, [this] {
                const QString name = CurrentValue(TSelectPageKW::Domains, QStringLiteral("DD_LOOKUP_ENTITYNAME")).trimmed();
                if (!name.isEmpty() && BrowseHooks().TableDetailsShow)
                    BrowseHooks().TableDetailsShow(name, {});
            });
        }
        // Extra width goes to the grid, while the detail panel stays near its own size.
        split->setStretchFactor(0, 1);
        body = split;
    }
    v->addWidget(body, 1);

    auto* bottom = new QHBoxLayout;
    ui->Count = new QLabel(page);
    ui->Count->setObjectName(QStringLiteral("lblRecordCount"));
    ui->Limit = new QLabel(page);
    ui->Limit->setObjectName(QStringLiteral("lblRecordLimit"));
    QPalette warn = ui->Limit->palette();
    // The limit notice takes the palette's link colour, so it stands out and still follows the
    // user's colour scheme.
    warn.setColor(QPalette::WindowText, warn.color(QPalette::Link));
    ui->Limit->setPalette(warn);
    auto* change = new QPushButton(QStringLiteral("Change No of Rec Limit"), page);
    change->setObjectName(QStringLiteral("btnChangeRecLimit"));
    connect(change, &QPushButton::clicked, this, [this, APage] { ChangeRecordLimit(APage); });
    bottom->addWidget(ui->Count);
    bottom->addSpacing(5);
    bottom->addWidget(ui->Limit);
    bottom->addStretch();
    bottom->addWidget(change);
    v->addLayout(bottom);

    // Both handlers keep a pointer to this window. The destructor clears the query's one and cuts
    // the signals before the lists go.
    FLists->ListSource(APage).OnAfterQBE = [this, APage](TDataSourceBaseKW&) { AfterOpen(APage); };
    // Every opening makes the list's fields anew, also the re-query of a sort by a column title: each
    // gets the designed columns, so that the grid and the grid export never show the others.
    FLists->Query(APage).AfterOpen = [this, APage](db::DataSet&) { ShowDesignedColumns(APage); };
    // The page's index is its place in FPages. After the move ui is empty, which is why the
    // functions above reach the grid through FPages.
    FPages.push_back(std::move(ui));
    return page;
}

QLineEdit* TfrmSelect::DetailBox(const QString& AName) const
{
    return FDetailBoxes.value(AName);
}

TSelectPageKW TfrmSelect::ActivePage() const
{
    // A tab widget without a current tab reports -1; the bounds turn this into 0, the table page,
    // so the result is a valid index in every case.
    return AllPages[qBound(0, pgcSelect->currentIndex(), 3)];
}

void TfrmSelect::SetActivePage(TSelectPageKW APage)
{
    // A real change of tab also runs PageChanged through the signal. If the page is already the
    // current one nothing is emitted, and the title and menu stay as they are.
    pgcSelect->setCurrentIndex(int(APage));
}

void TfrmSelect::PageChanged()
{
    const char* captions[] = {"Model Overview [Tables]", "Model Overview [Views]", "Model Overview [Data Elements]",
                              "Model Overview [Domains]"};
    setWindowTitle(QString::fromLatin1(captions[int(ActivePage())]));
    // While the constructor runs the field is not visible yet, so the focus is left alone;
    // showEvent sets it at the first showing.
    if (TQBEDBFieldKW* name = FPages[int(ActivePage())]->NameFilter; name && name->isVisible())
        name->setFocus();
    // Which commands are possible depends on the active page, as CanShowTableInfo and
    // CanShowViewInfo show, so the main menu is brought up to date at each change.
    if (BrowseHooks().UpdateFMainMenuItems)
        BrowseHooks().UpdateFMainMenuItems(this);
}

void TfrmSelect::Search(TSelectPageKW APage)
{
    TWaitCursor wait;
    // The list's search ends in AfterOpen (its OnAfterQBE): once per search, however it was started.
    FLists->Search(APage);
}

// Brings a page in line with its list after a search or after criteria were cleared. It also has
// to work with a closed list: the buttons and labels are set in both cases, and the grid part is
// left out when the query is not active.
void TfrmSelect::AfterOpen(TSelectPageKW APage)
{
    TPageUi& ui = *FPages[int(APage)];
    if (BrowseHooks().UpdateFMainMenuItems)
        BrowseHooks().UpdateFMainMenuItems(this);
    // The query's own answer is used, so criteria from the advanced dialog count as well as those
    // typed in the bar.
    const bool criteria = FLists->Query(APage).IsQBEClause();
    ui.Clear->setVisible(criteria);
    if (ui.Advanced)
        ui.Advanced->setIcon(S_ThemeIcon(criteria ? QStringLiteral("edit-find") : QStringLiteral("view-list")));
    RefreshAdvancedFilter(APage);
    RefreshRecordLabels(APage);
    if (FLists->Query(APage).Active()) {
        // The steps below build on each other: the grid is bound again, then the columns get their
        // widths, then ShowColumnsWhole adds these widths up to see how much room is lacking.
        ui.Grid->SetDataSource(nullptr);
        ui.Grid->SetDataSource(&FLists->ListSource(APage));
        // A layout the user keeps keeps its widths.
        if (!ui.Grid->GridSaverObj() || ui.Grid->GridSaverObj()->Status() == TCompSaverStatusKW::cssDefault)
            ui.Grid->resizeColumnsToContents();
        ShowColumnsWhole(*ui.Grid);
        // A result with rows always ends up with a selected row, so the detail boxes and the menu
        // have a record to work on. A selection made earlier is kept.
        if (ui.Model->rowCount() > 0 && !ui.Grid->selectionModel()->hasSelection())
            ui.Grid->selectRow(0);
    }
}

// Example: columns 900 wide in a viewport of 700 lack 200. With a window 850 wide in an area of
// 1000 only 150 are left, so the window becomes 1000 wide and a scroll bar covers the rest.
void TfrmSelect::ShowColumnsWhole(TDBGridKW& AGrid)
{
    // The columns arrive with the first search, after the window opened at its empty content's size: it widens
    // for them as far as its work area allows, and never narrows (a width the user gave it stays).
    const int missing = AGrid.horizontalHeader()->length() - AGrid.viewport()->width();
    if (missing <= 0)
        return;
    QWidget* frame = this;
    QSize area;
    // Three cases: as the content of an MDI window the frame around it is resized, as a window of
    // its own this widget is, and embedded in another widget its size belongs to that parent and
    // is not touched. Maximized and minimized windows keep their size.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub->widget() == this && sub->mdiArea()) {
        if (sub->isMaximized() || sub->isMinimized())
            return;
        frame = sub;
        area = sub->mdiArea()->viewport()->size();
    } else if (isWindow() && !isMaximized() && !isMinimized()) {
        area = S_WindowArea(*this).size();
    } else {
        return;
    }
    const int grow = std::min(missing, area.width() - frame->width());
    if (grow <= 0)
        return;
    frame->resize(frame->width() + grow, frame->height());
    // An MDI child at x = 40 that grew to the full 1000 would stick out on the right, so it moves
    // left to 0. The lower bound keeps its left edge inside the area.
    if (frame != this && frame->x() + frame->width() > area.width())
        frame->move(std::max(0, area.width() - frame->width()), frame->y());
}

void TfrmSelect::ShowDesignedColumns(TSelectPageKW APage)
{
    // Only the designed columns show, in their order and with their titles.
    TQueryKW& q = FLists->Query(APage);
    const auto columns = GridColumns(APage);
    // The grid takes the new columns at once, not after each field's change.
    db::DisableControlsGuard controls(q);
    // Fields are hidden first and the designed ones shown afterwards, so a field that the query
    // gains later stays hidden until GridColumns names it.
    for (int i = 0; i < q.Fields().Count(); ++i)
        q.Fields()[i].SetVisible(false);
    // Fields are looked up by name because SetIndex changes positions as the loop goes on. Working
    // upwards puts each field behind those already placed: on the domain page DD_DOMAINNAME gets
    // 0, SHORT_DESC 1 and DD_DATATYPE 2. A name the query does not have is skipped.
    for (int i = 0; i < columns.size(); ++i)
        if (db::Field* f = q.FindField(columns[i].first)) {
            f->SetVisible(true);
            f->SetDisplayLabel(columns[i].second);
            f->SetIndex(i);
        }
}

void TfrmSelect::RefreshRecordLabels(TSelectPageKW APage)
{
    TPageUi& ui = *FPages[int(APage)];
    QString count, limit;
    FLists->RecordLabels(APage, count, limit);
    ui.Count->setText(count);
    ui.Limit->setText(limit);
    // An empty text means there is no limit to report, and the label then gives up its place.
    ui.Limit->setVisible(!limit.isEmpty());
}

// The dialog changes the query's limit, and the value is read back from the query whatever the
// user answered. It goes into the settings through LimitOption and is written out for later runs.
// No search is started here.
void TfrmSelect::ChangeRecordLimit(TSelectPageKW APage)
{
    FLists->Query(APage).DisplayChangeDialogForMaxRecord(true);
    LimitOption(APage) = FLists->Query(APage).MaxRecords();
    if (TalvexProgSetting)
        TalvexProgSetting->WriteToReg_Options_SelectMaxRecordLimits();
    RefreshRecordLabels(APage);
}

QLabel* TfrmSelect::CountLabel(TSelectPageKW APage) const { return FPages[int(APage)]->Count; }
QLabel* TfrmSelect::LimitLabel(TSelectPageKW APage) const { return FPages[int(APage)]->Limit; }
TDBGridKW* TfrmSelect::Grid(TSelectPageKW APage) const { return FPages[int(APage)]->Grid; }
QToolButton* TfrmSelect::ClearButton(TSelectPageKW APage) const { return FPages[int(APage)]->Clear; }
TQBEDBFieldKW* TfrmSelect::NameFilter(TSelectPageKW APage) const { return FPages[int(APage)]->NameFilter; }

// A dataset is empty when its cursor is at the beginning and at the end at once. The display mode
// is tested too, because the source must be showing data and not be in another mode for the list
// to count as having rows.
bool TfrmSelect::HasRows(TSelectPageKW APage)
{
    TQueryKW& q = FLists->Query(APage);
    return q.Active() && !(q.Bof() && q.Eof()) &&
           FLists->ListSource(APage).DisplayMode() == TDataSourceKWDisplayMode::DataSourceKWDispData;
}

// The active page is part of the answer: a table list full of rows does not count while another
// page is in front. The menu and the hooks' callers rely on this to act on what the user sees.
bool TfrmSelect::CanShowTableInfo()
{
    return ActivePage() == TSelectPageKW::Tables && HasRows(TSelectPageKW::Tables);
}

bool TfrmSelect::CanShowViewInfo()
{
    return ActivePage() == TSelectPageKW::Views && HasRows(TSelectPageKW::Views);
}

// Reads the record under the dataset cursor, not the grid's current cell; CurrentRowChanged keeps
// the two together. A closed or empty list gives an empty string, so callers can ask without a
// test of their own.
QString TfrmSelect::CurrentValue(TSelectPageKW APage, const QString& AField)
{
    TQueryKW& q = FLists->Query(APage);
    if (!q.Active() || (q.Eof() && q.Bof()))
        return {};
    return q.FieldByName(AField).AsString();
}

void TfrmSelect::CurrentRowChanged(TSelectPageKW APage)
{
    TPageUi& ui = *FPages[int(APage)];
    const QModelIndex cur = ui.Grid->selectionModel()->currentIndex();
    // The cursor has to move before anything below is read, or the boxes and the synchronized
    // window would get the previous record.
    if (cur.isValid())
        ui.Model->MoveCursorToRow(cur.row());
    // Because CanShowTableInfo looks at the active page, a reset of the table list behind another
    // page does not make the relationships window follow.
    if (APage == TSelectPageKW::Tables && CanShowTableInfo() && BrowseHooks().TableRelationShowSyncIfExist)
        BrowseHooks().TableRelationShowSyncIfExist(CurrentValue(APage, QStringLiteral("DD_TABLENAME")));
    if (APage == TSelectPageKW::DataElements) {
        DetailBox(QStringLiteral("deName"))->setText(CurrentValue(APage, QStringLiteral("DD_DATAELEMENTNAME")));
        DetailBox(QStringLiteral("deShortDesc"))->setText(CurrentValue(APage, QStringLiteral("SHORT_DESC")));
        const QString domain = CurrentValue(APage, QStringLiteral("DD_DOMAINNAME"));
        DetailBox(QStringLiteral("deDomainName"))->setText(domain);
        DetailBox(QStringLiteral("deLongDesc"))->setText(CurrentValue(APage, QStringLiteral("LONG_DESC")));
        // A name of blanks counts as none. The button's handler trims in the same way, so an
        // enabled button always has a name to pass on.
        btnShowDomainDetails->setEnabled(!domain.trimmed().isEmpty());
    } else if (APage == TSelectPageKW::Domains) {
        DetailBox(QStringLiteral("doName"))->setText(CurrentValue(APage, QStringLiteral("DD_DOMAINNAME")));
        DetailBox(QStringLiteral("doShortDesc"))->setText(CurrentValue(APage, QStringLiteral("SHORT_DESC")));
        const QString type = CurrentValue(APage, QStringLiteral("DD_DATATYPE"));
        // A record without a type leaves the box empty; the conversion from code to text is made
        // only for a type that is there.
        DetailBox(QStringLiteral("doDataType"))
            ->setText(type.isEmpty() ? QString() : TDD_DataType_Enum::TypeToDescText(TDD_DataType_Enum::StringToType(type)));
        DetailBox(QStringLiteral("doLength"))->setText(CurrentValue(APage, QStringLiteral("DATA_LENGTH")));
        const QString entity = CurrentValue(APage, QStringLiteral("DD_LOOKUP_ENTITYNAME"));
        DetailBox(QStringLiteral("doEntityTable"))->setText(entity);
        DetailBox(QStringLiteral("doDataTypeERP"))->setText(CurrentValue(APage, QStringLiteral("DD_DATATYPE_ERP")));
        btnShowEntityTableDetails->setEnabled(!entity.trimmed().isEmpty());
        FillDomainValues();
    }
}

void TfrmSelect::FillDomainValues()
{
    // The values follow the current domain: read once for each domain made current (a closed list forgets it).
    const bool rows = HasRows(TSelectPageKW::Domains);
    // Without rows the name is empty, which differs from a domain read before. The method then
    // clears the tree and forgets that domain, so its values are read again if it comes back.
    const QString domain = rows ? CurrentValue(TSelectPageKW::Domains, QStringLiteral("DD_DOMAINNAME")) : QString();
    // The model resets more often than the domain changes. When the rows are merely offered again
    // the name is the same, and the tree stays as it is without another read.
    if (FDomainValuesOf == domain)
        return;
    FDomainValuesOf = domain;
    lvDomainValue->clear();
    if (!rows)
        return;
    TQueryKW& values = FLists->qryV_DD_DomainValue;
    // Once open, the values follow the current domain by themselves: the list is their master, and their link
    // to it was made with the lists, before any grid's, so they are read again before this handler runs.
    if (!values.Active())
        values.Open();
    // The loop starts with First because the earlier filling left the cursor at the end.
    for (values.First(); !values.Eof(); values.Next())
        new QTreeWidgetItem(lvDomainValue, {values.FieldByName(QStringLiteral("DD_DOMAINVALUE_KEY")).AsString(),
                                            values.FieldByName(QStringLiteral("SHORT_DESC")).AsString()});
}

void TfrmSelect::ShowDomain(const QString& ADomainName)
{
    // The list is brought to the domain before the page comes to the front, so PageChanged and the
    // menu update it triggers already see the new result.
    FLists->ShowDomain(ADomainName);
    SetActivePage(TSelectPageKW::Domains);
}

void TfrmSelect::SearchTblsUsingDomain(const QString& ADomainName)
{
    // An empty name leaves both the list and the active page as they are.
    if (ADomainName.isEmpty())
        return;
    FLists->SearchTblsUsingDomain(ADomainName);
    SetActivePage(TSelectPageKW::Tables);
}

void TfrmSelect::SearchTblsUsingDataElement(const QString& ADataElementName)
{
    if (ADataElementName.isEmpty())
        return;
    // As with domains, the search comes before the switch of page, so the table page appears with
    // its result.
    FLists->SearchTblsUsingDataElement(ADataElementName);
    SetActivePage(TSelectPageKW::Tables);
}

void TfrmSelect::mnuPopTableInfoClick()
{
    if (CanShowTableInfo() && BrowseHooks().TableDetailsShow)
        BrowseHooks().TableDetailsShow(CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLENAME")), {});
}

void TfrmSelect::mnuPopViewInfoClick()
{
    if (CanShowViewInfo() && BrowseHooks().ViewDetailsShow)
        BrowseHooks().ViewDetailsShow(CurrentValue(TSelectPageKW::Views, QStringLiteral("DD_VIEWTYPE")),
                                      CurrentValue(TSelectPageKW::Views, QStringLiteral("DD_VIEWNAME")));
}

void TfrmSelect::mnuPopTableRelationsClick()
{
    if (CanShowTableInfo() && BrowseHooks().TableRelationShow)
        BrowseHooks().TableRelationShow(CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLENAME")));
}

// A table or view in front opens the hierarchy at that object; otherwise the hierarchy opens
// without one. The -1 stands where FindInTree passes the id of a certain tree. If the hook for a
// table or view is not set nothing opens, since the last branch is for pages without such a
// record.
void TfrmSelect::ERPHierarchyShow()
{
    if (CanShowTableInfo()) {
        if (BrowseHooks().ERPHierarchyShowByTableName)
            BrowseHooks().ERPHierarchyShowByTableName(-1, CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLENAME")));
    } else if (CanShowViewInfo()) {
        if (BrowseHooks().ERPHierarchyShowByViewName)
            BrowseHooks().ERPHierarchyShowByViewName(-1, CurrentValue(TSelectPageKW::Views, QStringLiteral("DD_VIEWTYPE")),
                                                     CurrentValue(TSelectPageKW::Views, QStringLiteral("DD_VIEWNAME")));
    } else if (BrowseHooks().ERPHierarchyShow)
        BrowseHooks().ERPHierarchyShow();
}

// Answers false in two ways: silently when there is no table to ask about, and with a message when
// the type of the table is not supported. Callers should simply stop on false and not report it
// again.
bool TfrmSelect::TestTableClassForERPShow()
{
    if (!CanShowTableInfo())
        return false;
    const QString type = CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLETYPE"));
    if (IsPhysicalOrPoolTableType(TDD_TableType_Enum::StringToType(type)))
        return true;
    S_WBox(BrowseShortProductName() + QStringLiteral(" supports \"Transparent\" and \"SAP-Pool\" Tables") +
           QStringLiteral("\r\n") + QStringLiteral("for ERP source data display!"));
    return false;
}

// Accepts the same table types as TestTableClassForERPShow but words the refusal for SQL creation
// and shows it as an error. The menu calls it at the click, so the entries stay visible for
// unsupported types and explain themselves.
bool TfrmSelect::TestTableClassForSQLShow()
{
    if (!CanShowTableInfo())
        return false;
    const QString type = CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLETYPE"));
    if (IsPhysicalOrPoolTableType(TDD_TableType_Enum::StringToType(type)))
        return true;
    S_EBox(BrowseShortProductName() + QStringLiteral(" supports Transparent and Pool SAP Tables") + QStringLiteral("\r\n") +
           QStringLiteral("(\"TRANSP\" and \"POOL\" Table-Class)") + QStringLiteral("\r\n") +
           QStringLiteral("for SQL statement creation!"));
    return false;
}

void TfrmSelect::mnuPopSourceDataViewClick()
{
    // The type test comes first, so an unsupported table is explained to the user even when no
    // hook is set.
    if (!TestTableClassForERPShow() || !BrowseHooks().ERPSourceDataShow)
        return;
    BrowseHooks().ERPSourceDataShow(CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLENAME")),
                                    CurrentValue(TSelectPageKW::Tables, QStringLiteral("PHYSICAL_TABLENAME")),
                                    CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLETYPE")));
}

// With AFullSelection the names of all rows in the result are collected; without it only the
// record under the cursor is, even when several rows are selected in the grid.
void TfrmSelect::ExportSourceData(bool AFullSelection)
{
    TQueryKW& q = FLists->qryV_DD_Table;
    if (!q.Active() || (q.Bof() && q.Eof())) {
        S_IBox(QStringLiteral("Batch Export: No tables in selection"));
        return;
    }
    QStringList names;
    {
        // The guard belongs to this inner block, so the visit has ended and the list is back on
        // its record before the export hook is called.
        const db::RowVisitGuard visit(q);
        if (AFullSelection)
            for (q.First(); !q.Eof(); q.Next())
                names << q.FieldByName(QStringLiteral("DD_TABLENAME")).AsString();
        else
            names << q.FieldByName(QStringLiteral("DD_TABLENAME")).AsString();
    }
    if (BrowseHooks().ExportSourceData)
        BrowseHooks().ExportSourceData(names);
}

// Visits the selected rows by moving the dataset cursor, because CurrentValue reads from there,
// and puts the cursor back afterwards. The names follow the order of the selection model, which
// need not be that of the list.
QStringList TfrmSelect::GetSelectedTablesFromDBGrid()
{
    QStringList names;
    TPageUi& ui = *FPages[int(TSelectPageKW::Tables)];
    const int keep = ui.Model->RowOfCursor();
    for (const QModelIndex& row : ui.Grid->selectionModel()->selectedRows())
        if (ui.Model->MoveCursorToRow(row.row()))
            names << CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLENAME"));
    // A negative row means that the cursor was on no row before, so there is nothing to go back
    // to.
    if (keep >= 0)
        ui.Model->MoveCursorToRow(keep);
    return names;
}

QList<QPair<QString, QString>> TfrmSelect::GetSelectedViewsFromDBGrid()
{
    QList<QPair<QString, QString>> views;
    TPageUi& ui = *FPages[int(TSelectPageKW::Views)];
    const int keep = ui.Model->RowOfCursor();
    // A row the cursor cannot be moved to is left out; otherwise the values of the row before it
    // would be added twice.
    for (const QModelIndex& row : ui.Grid->selectionModel()->selectedRows())
        if (ui.Model->MoveCursorToRow(row.row()))
            views << qMakePair(CurrentValue(TSelectPageKW::Views, QStringLiteral("DD_VIEWTYPE")),
                               CurrentValue(TSelectPageKW::Views, QStringLiteral("DD_VIEWNAME")));
    if (keep >= 0)
        ui.Model->MoveCursorToRow(keep);
    return views;
}

void TfrmSelect::AddToSubjectArea(TSelectPageKW APage, bool ASelectedRows)
{
    // The window is looked up again at the click, since it may have been closed after the menu was
    // built; in that case nothing happens.
    TfrmSubjectAreas* area = TfrmSubjectAreas::FirstOpen();
    if (!area || (APage != TSelectPageKW::Tables && APage != TSelectPageKW::Views) || !HasRows(APage))
        return;
    if (APage == TSelectPageKW::Tables) {
        // For a single add the record under the cursor is taken, whatever else is selected.
        // HasRows was tested above, so the cursor is on a record.
        const QStringList tables = ASelectedRows ? GetSelectedTablesFromDBGrid()
                                                 : QStringList{CurrentValue(APage, QStringLiteral("DD_TABLENAME"))};
        if (!tables.isEmpty())
            area->AddAllTablesFromEntityObjList(tables);
        return;
    }
    const QList<QPair<QString, QString>> views =
        ASelectedRows ? GetSelectedViewsFromDBGrid()
                      : QList<QPair<QString, QString>>{qMakePair(CurrentValue(APage, QStringLiteral("DD_VIEWTYPE")),
                                                                 CurrentValue(APage, QStringLiteral("DD_VIEWNAME")))};
    if (!views.isEmpty())
        area->AddAllViewsFromEntityObjList(views);
}

// Builds the menu from nothing at each opening. Entries that do not apply are hidden, not left
// out, so each object name can be found in the menu whatever the page. The visibility is worked
// out from the state of this moment, while the handlers mostly read the current record again when
// clicked.
void TfrmSelect::PrepareSelectPopup(TSelectPageKW APage)
{
    // Actions made by the menu belong to it and are deleted here along with their connections, so
    // repeated openings do not pile up handlers.
    mnuPopUpSelect->clear();
    const bool tableInfo = CanShowTableInfo();
    const bool viewInfo = CanShowViewInfo();
    auto add = [this](const QString& name, const QString& caption, const QString& hint, bool visible, auto&& slot) {
        QAction* a = mnuPopUpSelect->addAction(caption);
        a->setObjectName(name);
        a->setToolTip(hint);
        a->setVisible(visible);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(QStringLiteral("mnuPopTableInfo"), QStringLiteral("Table Details"),
        QStringLiteral("Show detailed Information about the selected Table"), tableInfo, [this] { mnuPopTableInfoClick(); });
    add(QStringLiteral("mnuPopTableRelations"), QStringLiteral("Table Relationships"),
        QStringLiteral("Show all related Tables of the selected Table"), tableInfo, [this] { mnuPopTableRelationsClick(); });
    add(QStringLiteral("mnuPopViewInfo"), QStringLiteral("View Details"),
        QStringLiteral("Show detailed Information about the selected View"), viewInfo, [this] { mnuPopViewInfoClick(); });
    // Adding to the open subject-area window: the current row, or the selected rows of the grid.
    TfrmSubjectAreas* area = TfrmSubjectAreas::FirstOpen();
    const bool tablesGrid = APage == TSelectPageKW::Tables;
    const bool listGrid = tablesGrid || APage == TSelectPageKW::Views;
    // There must be a window to add to, a page that lists tables or views, and a current record on
    // that page.
    const bool addOne = area && listGrid && (tablesGrid ? tableInfo : viewInfo);
    const int selected = listGrid ? int(FPages[int(APage)]->Grid->selectionModel()->selectedRows().size()) : 0;
    const QString areaText = area ? u'\'' + area->SubjectAreaChooserText() + u'\'' : QString();
    const QString kind = tablesGrid ? QStringLiteral("Table") : QStringLiteral("View");
    const QString current =
        listGrid ? CurrentValue(APage, tablesGrid ? QStringLiteral("DD_TABLENAME") : QStringLiteral("DD_VIEWNAME")) : QString();
    // The three texts are put in by one call of arg, so a percent sign with a digit inside a name
    // is not taken for a place marker.
    add(QStringLiteral("mnuPopAddObjectToSubjectArea"),
        QStringLiteral("Add %1 %2 to Subject Area %3").arg(kind, u'\'' + current + u'\'', areaText), {}, addOne,
        [this, APage] { S_ShowErrors([&] { AddToSubjectArea(APage, false); }); });
    // Offered from two selected rows on, since for one row the entry above does the same. With
    // three tables selected the caption begins "Add the selected 3 Tables to Subject Area",
    // followed by the quoted area.
    add(QStringLiteral("mnuPopAddObjectsToSubjectArea"),
        QStringLiteral("Add the selected %1 %2s to Subject Area %3").arg(selected).arg(kind, areaText), {},
        addOne && selected > 1, [this, APage] { S_ShowErrors([&] { AddToSubjectArea(APage, true); }); });
    mnuPopUpSelect->addSeparator();
    add(QStringLiteral("mnuPopSelectAll"), QStringLiteral("Select All"), {}, true,
        [this, APage] { FPages[int(APage)]->Grid->selectAll(); });
    mnuPopUpSelect->addSeparator();
    // The star and snowflake models around the current SAP BW fact table, logical or physical by its type.
    if (!FCubeMenus)
        FCubeMenus = std::make_unique<TSAPBWCubeMenusKW>(*mnuPopUpSelect, [this](TDD_SAPBWTable_FactAddMode AMode) {
            S_ShowErrors([&] { AddFactTables(AMode); });
        });
    // The cube menus are made once and kept, but clearing the popup took them off, so they are
    // inserted again each time. They are hidden next and shown only for a current table with a
    // subject-area window open; otherwise the state of an earlier table would remain.
    FCubeMenus->Insert(*mnuPopUpSelect);
    FCubeMenus->Hide();
    if (tableInfo && area)
        FCubeMenus->ShowFor(TDD_TableType_Enum::StringToType(CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLETYPE"))),
                            CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLENAME")),
                            area->SubjectAreaChooserText());
    mnuPopUpSelect->addSeparator();
    // One entry per application tree that holds the current table (view); the sub-menus are kept across
    // openings because clearing the popup does not free them.
    auto treeMenu = [this](QMenu*& AMenu, const QString& AName, const QString& ACaption, bool AVisible) {
        // AMenu is a reference to the member pointer, so the sub-menu made at the first opening is
        // found again at the next one.
        if (!AMenu) {
            AMenu = new QMenu(ACaption, mnuPopUpSelect);
            AMenu->setObjectName(AName + QStringLiteral("Menu"));
            AMenu->menuAction()->setObjectName(AName);
        }
        // Entries from the earlier opening name the trees of another table or view and have to go
        // before new ones are added.
        AMenu->clear();
        mnuPopUpSelect->addMenu(AMenu);
        AMenu->menuAction()->setVisible(AVisible);
    };
    treeMenu(mnuPopFindTableInTree, QStringLiteral("mnuPopFindTableInTree"), QStringLiteral("Find Table in..."), tableInfo);
    treeMenu(mnuPopFindViewInTree, QStringLiteral("mnuPopFindViewInTree"), QStringLiteral("Find View in..."), viewInfo);
    // Without the action module the sub-menus stay empty. The chosen entry's caption is handed to
    // FindInTree, which turns it into a tree id.
    if (dmFrmTalvexActions) {
        if (tableInfo)
            dmFrmTalvexActions->ExpandTreeFindPopUpMenu(*mnuPopFindTableInTree,
                                                        CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLENAME")),
                                                        [this](const QString& c) { FindInTree(c, true); });
        if (viewInfo)
            dmFrmTalvexActions->ExpandTreeFindPopUpMenuForView(
                *mnuPopFindViewInTree, CurrentValue(TSelectPageKW::Views, QStringLiteral("DD_VIEWTYPE")),
                CurrentValue(TSelectPageKW::Views, QStringLiteral("DD_VIEWNAME")), [this](const QString& c) { FindInTree(c, false); });
    }
    // Visible by page alone, so also above an empty list; the handler then finds an empty name and
    // does nothing.
    add(QStringLiteral("mnuPopDomainSearch"), QStringLiteral("Find Tables using Domain"), {},
        ActivePage() == TSelectPageKW::Domains, [this] {
            const QString name = CurrentValue(TSelectPageKW::Domains, QStringLiteral("DD_DOMAINNAME")).trimmed();
            if (!name.isEmpty() && BrowseHooks().SearchTblsWithDomainOnFormSelect)
                BrowseHooks().SearchTblsWithDomainOnFormSelect(name);
        });
    add(QStringLiteral("mnuPopDataElementSearch"), QStringLiteral("Find Tables using DataElement"), {},
        ActivePage() == TSelectPageKW::DataElements, [this] {
            const QString name = CurrentValue(TSelectPageKW::DataElements, QStringLiteral("DD_DATAELEMENTNAME")).trimmed();
            if (!name.isEmpty() && BrowseHooks().SearchTblsWithDataElementOnFormSelect)
                BrowseHooks().SearchTblsWithDataElementOnFormSelect(name);
        });
    mnuPopUpSelect->addSeparator();
    add(QStringLiteral("mnuPopSourceDataView"), QStringLiteral("Drill into Source Data"),
        QStringLiteral("Drill into data of the selected Table"), tableInfo, [this] { mnuPopSourceDataViewClick(); });
    // The source export always acts on the tables list, so it is offered only where that list is shown.
    add(QStringLiteral("mnuPopExportSourceData"), QStringLiteral("Export Source Data"),
        QStringLiteral("Export selected table to flatfile"), tableInfo, [this] { ExportSourceData(false); });
    add(QStringLiteral("mnuPopExportSourceDataBetaBatchMode"), QStringLiteral("Export Source Data (Full Selection)"),
        QStringLiteral("Exports tables to flatfiles"), tableInfo, [this] { ExportSourceData(true); });
    mnuPopUpSelect->addSeparator();
    // The table type is tested at the click, and the hook gets the repository name, the physical
    // name and the type of the current table.
    add(QStringLiteral("mnuPopTablePropExport"), QStringLiteral("Export Table Properties"), {}, tableInfo, [this] {
        if (TestTableClassForSQLShow() && BrowseHooks().TablePropExportForTableShow)
            BrowseHooks().TablePropExportForTableShow(CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLENAME")),
                                                      CurrentValue(TSelectPageKW::Tables, QStringLiteral("PHYSICAL_TABLENAME")),
                                                      CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLETYPE")));
    });
    add(QStringLiteral("mnuPopExportDBGridData"), GridExportCaption(APage), {}, true, [this, APage] { ExportDBGridData(APage); });
    mnuPopUpSelect->addSeparator();
    add(QStringLiteral("mnuPopCreateSQLScripts"), QStringLiteral("Create SQL Scripts"), {}, tableInfo, [this] {
        if (TestTableClassForSQLShow() && BrowseHooks().CreateSQLScriptsForTableShow)
            BrowseHooks().CreateSQLScriptsForTableShow(CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLENAME")),
                                                       CurrentValue(TSelectPageKW::Tables, QStringLiteral("PHYSICAL_TABLENAME")),
                                                       CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLETYPE")));
    });
    // Has to come last: hidden entries can leave separators side by side or at the edges, and that
    // is known only when the visibility of every entry is set.
    TdmFrmTalvexActions::CleanMenuSeparators(*mnuPopUpSelect);
}

void TfrmSelect::AddFactTables(TDD_SAPBWTable_FactAddMode AMode)
{
    TfrmSubjectAreas* area = TfrmSubjectAreas::FirstOpen();
    // Tested again at the click, because the window may have closed or the page changed since the
    // menu was built.
    if (!area || !CanShowTableInfo())
        return;
    const std::unique_ptr<TDD_TableList> tables =
        TSAPBWCubeMenusKW::FactTables(CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLENAME")), AMode);
    QStringList names;
    // The names are copied out because the subject-area window takes names; the table list itself
    // is freed when this method ends.
    for (int i = 0; i < tables->Count(); ++i)
        names << static_cast<TDD_Table*>(tables->GetEntityObj(i))->DD_TABLENAME();
    if (!names.isEmpty())
        area->AddAllTablesFromEntityObjList(names);
}

int TfrmSelect::TreeIdOfCaption(const QString& ACaption)
{
    return TdmFrmTalvexActions::TreeIdOfCaption(ACaption);
}

// ATable says which page the caption was chosen for. The matching test runs again, so nothing
// opens when that page is no longer in front or has no rows.
void TfrmSelect::FindInTree(const QString& ACaption, bool ATable)
{
    const int treeId = TreeIdOfCaption(ACaption);
    if (ATable) {
        if (CanShowTableInfo() && BrowseHooks().ERPHierarchyShowByTableName)
            BrowseHooks().ERPHierarchyShowByTableName(treeId, CurrentValue(TSelectPageKW::Tables, QStringLiteral("DD_TABLENAME")));
    } else if (CanShowViewInfo() && BrowseHooks().ERPHierarchyShowByViewName)
        BrowseHooks().ERPHierarchyShowByViewName(treeId, CurrentValue(TSelectPageKW::Views, QStringLiteral("DD_VIEWTYPE")),
                                                 CurrentValue(TSelectPageKW::Views, QStringLiteral("DD_VIEWNAME")));
}

// A label "V_DD_Table" becomes "Table", and with two rows selected the caption reads "Export
// Table-List to File or Clipboard (2 items)". With none selected it ends in "(all items)", which
// matches ExportDBGridData: it sets no row selection then.
QString TfrmSelect::GridExportCaption(TSelectPageKW APage)
{
    TQueryKW& q = FLists->Query(APage);
    // Labels of the repository's views may carry the "V_DD_" prefix of their entity; ours mostly do not, and
    // cutting five characters off "Tables" would leave "s".
    QString label = q.MetaEntity() ? q.MetaEntity()->Lbl() : QString();
    if (label.startsWith(QLatin1String("V_DD_"), Qt::CaseInsensitive))
        label.remove(0, 5);
    label.truncate(255);
    const int selected = static_cast<int>(FPages[int(APage)]->Grid->selectionModel()->selectedRows().size());
    return QStringLiteral("Export ") + label + QStringLiteral("-List to File or Clipboard") +
           (selected == 0 ? QStringLiteral(" (all items)")
                          : QStringLiteral(" (") + QString::number(selected) + QStringLiteral(" item") +
                                (selected >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(")"));
}

// Exports the selected rows, or the whole list when none is selected. The result is false for a
// closed list, for a cancelled options dialog and for an export that reports failure.
bool TfrmSelect::ExportDBGridData(TSelectPageKW APage)
{
    TPageUi& ui = *FPages[int(APage)];
    TQueryKW& q = FLists->Query(APage);
    if (!q.Active())
        return false;
    db::DisableControlsGuard controls(q);
    // The exporter is given a pointer to this vector, so the vector is declared before it and
    // outlives it.
    std::vector<db::Bookmark> rows;
    {
        const int keep = ui.Model->RowOfCursor();
        for (const QModelIndex& row : ui.Grid->selectionModel()->selectedRows())
            if (ui.Model->MoveCursorToRow(row.row()))
                rows.push_back(q.GetBookmark());
        // The cursor goes back to its record before the exporter starts; the selected rows are
        // known by their bookmarks from here on.
        if (keep >= 0)
            ui.Model->MoveCursorToRow(keep);
    }
    TExportDataSetKW exp;
    exp.SetDataset(&q);
    if (!rows.empty())
        exp.SetSelectedRows(&rows);
    exp.CanExportToClipboard = true;
    exp.AddAllFields();
    if (TalvexProgSetting)
        TalvexProgSetting->ExpDBGridToExportDataSet(exp);
    exp.SetShowProgress(true);
    exp.ProgressTitle = TTalvexProgSetting::OemVersionExecuteName() + QStringLiteral(" Export");
    // All fields were added above, so this setting is what holds the export to the visible ones,
    // that is, to the columns ShowDesignedColumns has set.
    exp.ExportNoVisibleFields = false;
    if (!exp.GetExportOptionsFromUser(true, true, this))
        return false;
    // Reached only after the user accepted the dialog, so cancelling leaves the stored export
    // options unchanged.
    if (TalvexProgSetting)
        TalvexProgSetting->ExportDataSetToExpDBGrid(exp);
    return exp.ExportDataset();
}

// Applies the same tests as the command handlers, so a command reported as possible finds its
// record. The hierarchy is always possible because ERPHierarchyShow can also open without an
// object.
bool TfrmSelect::CanRunBrowserCommand(TBrowserCommandKW ACommand) const
{
    auto* self = const_cast<TfrmSelect*>(this); // the answers look at the open lists, which do not change
    switch (ACommand) {
    case TBrowserCommandKW::bcTableDetails:
    case TBrowserCommandKW::bcTableRelationships:
    case TBrowserCommandKW::bcDrillDown: return self->CanShowTableInfo();
    case TBrowserCommandKW::bcViewDetails: return self->CanShowViewInfo();
    case TBrowserCommandKW::bcApplicationHierarchy: return true;
    }
    return false;
}

// True means that this window knows the command, not that something opened: the handlers test for
// a current record themselves and may do nothing.
bool TfrmSelect::RunBrowserCommand(TBrowserCommandKW ACommand)
{
    switch (ACommand) {
    case TBrowserCommandKW::bcTableDetails: mnuPopTableInfoClick(); return true;
    case TBrowserCommandKW::bcViewDetails: mnuPopViewInfoClick(); return true;
    case TBrowserCommandKW::bcTableRelationships: mnuPopTableRelationsClick(); return true;
    case TBrowserCommandKW::bcDrillDown: mnuPopSourceDataViewClick(); return true;
    case TBrowserCommandKW::bcApplicationHierarchy: ERPHierarchyShow(); return true;
    }
    return false;
}

void TfrmSelect::AdvancedSearch(TSelectPageKW APage)
{
    TfrmSelectQBEBaseKW* dialog = AdvancedSearchDialog(APage);
    if (!dialog)
        return;
    // Ok searches as the dialog closes (and the search refreshes the page); Cancel only shows the criteria.
    if (S_ShowModal(*dialog) != QDialog::Accepted)
        RefreshAdvancedFilter(APage); // criteria typed before Cancel take effect with the next search
}

// Each dialog is made at its first use and then kept, so it is the same one at later calls. It can
// also be created by AdvancedFilterText, which asks it for captions without showing it.
TfrmSelectQBEBaseKW* TfrmSelect::AdvancedSearchDialog(TSelectPageKW APage)
{
    if (APage == TSelectPageKW::Tables) {
        if (!FFrmSelectTableQBE) {
            FFrmSelectTableQBE = std::make_unique<TfrmSelectTableQBE>(this);
            FFrmSelectTableQBE->Init(this);
        }
        return FFrmSelectTableQBE.get();
    }
    if (APage == TSelectPageKW::Views) {
        if (!FFrmSelectViewQBE) {
            FFrmSelectViewQBE = std::make_unique<TfrmSelectViewQBE>(this);
            FFrmSelectViewQBE->Init(this);
        }
        return FFrmSelectViewQBE.get();
    }
    return nullptr;
}

namespace {

using H = TFieldSkemaHelperKW;

// Calls AUse(row, field) for each criterion of AQBE, rows counted from 0; the rows are visited with the
// controls off and the current row is kept.
template <class F> void ForEachCriterion(TQBEDataSetKW& AQBE, F&& AUse)
{
    if (!AQBE.Active())
        return;
    const db::RowVisitGuard visit(AQBE);
    int row = 0;
    for (AQBE.First(); !AQBE.Eof(); AQBE.Next(), ++row)
        for (int i = 0; i < AQBE.Fields().Count(); ++i) {
            // Fields without a schema helper are passed over before their condition is asked for;
            // those with a helper count only when a condition is defined.
            db::Field& field = AQBE.Fields()[i];
            if (TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&field) && H::QBEConditionDefined(field))
                AUse(row, field);
        }
}

// A criterion after the name of its column, as a user reads it and as the search compares: " like 'MAR%'",
// " = 'KUNNR'", " >= 2".
QString ConditionText(db::Field& AField)
{
    // The operator decides the form. The two null tests stand without a value, the next four are
    // written out here, and the others take their sign from S_SQLCompOperatorText.
    const Op op = H::SQLCompOperator(AField);
    const QString value = H::SQLDisplayCondition(AField, false, {});
    switch (op) {
    case Op::SQLCompOp_Like: return QStringLiteral(" like ") + value;
    case Op::SQLCompOp_Eq: return QStringLiteral(" = ") + value;
    case Op::SQLCompOp_n_Like: return QStringLiteral(" not like ") + value;
    case Op::SQLCompOp_n_Eq: return QStringLiteral(" <> ") + value;
    case Op::SQLCompOp_Null: return QStringLiteral(" is empty");
    case Op::SQLCompOp_n_Null: return QStringLiteral(" is not empty");
    default: return S_SQLCompOperatorText(op, true) + value;
    }
}

} // namespace

// The bar shows its columns for the first criteria row only. A table name in row 0 is therefore
// visible and skipped, while a table name in row 1, or a column the bar does not have, is passed
// to AUse.
template <class F> void TfrmSelect::ForEachHiddenCriterion(TSelectPageKW APage, F&& AUse)
{
    const TPageUi& ui = *FPages[int(APage)];
    TQueryKW& query = FLists->Query(APage);
    // A query can have several criteria datasets, and a slot may be null. Comparing dataset and
    // field name together keeps equal names in different datasets apart.
    for (int i = 0; i < query.QBEDataSetsCount(); ++i)
        if (TQBEDataSetKW* qbe = query.QBEDataSets(i))
            ForEachCriterion(*qbe, [&](int ARow, db::Field& AField) {
                if (ARow > 0 || !ui.BarFields.contains(QPair<const db::DataSet*, QString>(qbe, AField.FieldName())))
                    AUse(*qbe, AField);
            });
}

QString TfrmSelect::AdvancedFilterText(TSelectPageKW APage)
{
    struct TCriterion
    {
        const TQBEDataSetKW* QBE;
        QString Field, Label, Condition;
    };
    // Texts are copied while the rows are visited, because a field holds the values of the current
    // row only. The dataset pointer is kept just to ask the dialog for a caption.
    QList<TCriterion> found;
    ForEachHiddenCriterion(APage, [&](TQBEDataSetKW& AQBE, db::Field& AField) {
        // A column of the criteria grid is named by its title there, the meta model's caption.
        const TAttributeLinkKW* link = H::AttributeLink(AField);
        // The short label comes first, then the long one; without a link, or with both empty, the
        // field's display label is used.
        const QString title = !link ? QString() : link->LblShort().isEmpty() ? link->Lbl() : link->LblShort();
        found.append({&AQBE, AField.FieldName(), title.isEmpty() ? AField.DisplayLabel() : title, ConditionText(AField)});
    });
    // Leaving here also means that a search by the filter bar alone does not create the advanced
    // dialog.
    if (found.isEmpty())
        return {};
    // Named as the advanced search names them; its dialog is made only now, after the rows were read.
    const TfrmSelectQBEBaseKW* dialog = AdvancedSearchDialog(APage);
    QStringList criteria;
    // The dialog's caption wins over the label found above. Two criteria might give "Advanced
    // filter: Tbl Type = 'TRANSP', Short Desc like 'MAR%'".
    for (const TCriterion& c : found) {
        const QString caption = dialog ? dialog->CriterionCaption(c.QBE, c.Field) : QString();
        criteria << (caption.isEmpty() ? c.Label : caption) + c.Condition;
    }
    return QStringLiteral("Advanced filter: ") + criteria.join(QStringLiteral(", "));
}

void TfrmSelect::RefreshAdvancedFilter(TSelectPageKW APage)
{
    QLabel* line = FPages[int(APage)]->AdvancedFilter;
    if (!line)
        return;
    const QString text = AdvancedFilterText(APage);
    // The label shows rich text, so what the user typed is escaped: a condition with "<>" would
    // otherwise be read as markup. The link is added after the escaping and stays active. With no
    // criteria the text is set all the same, but the line is hidden.
    line->setText(text.toHtmlEscaped() + QStringLiteral("&nbsp;&nbsp;<a href=\"clear\">Clear</a>"));
    line->setVisible(!text.isEmpty());
}

// Removes what the line names and leaves the criteria of the filter bar in place, because both go
// through ForEachHiddenCriterion. The Clear button of the bar, by contrast, hands the whole page
// to FLists.
void TfrmSelect::ClearAdvancedFilter(TSelectPageKW APage)
{
    ForEachHiddenCriterion(APage, [](TQBEDataSetKW& AQBE, db::Field& AField) {
        // Each criterion gets its own Edit and Post, so a record with two hidden criteria is
        // posted twice and is not left in edit state between the calls.
        AQBE.Edit();
        AField.Clear();
        // Emptying the value is not enough, since an operator such as SQLCompOp_Null needs no
        // value. The operator goes back to the starting one for the field's data type.
        H::SetSQLCompOperator(AField, S_SQLStartCompOperator(AField.DataType(), true));
        AQBE.Post();
    });
    // The list shows what the criteria left: searched again at once when it is open.
    if (FLists->Query(APage).Active())
        Search(APage);
    else
        AfterOpen(APage);
}
