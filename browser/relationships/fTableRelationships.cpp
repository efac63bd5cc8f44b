/*
 * Shows, for one table, the tables it refers to and the tables that refer to it, as two lists that
 * can be filtered, opened into details or handed to the subject-area window. Both sides are built
 * by the same code, switched by a parent flag, and start with their queries closed.
 * InitByTableName stores the table name and runs OpenList for each side, which stores the filter,
 * sets a matching statement and opens the query. The parameter callback reads name, filter and
 * language from the window, so these must be set before a query opens. AfterOpen then brings
 * count, jump button and selection into line with the result. Everything that needs a table name
 * reads it at the dataset cursor, which follows the grid's current row.
 */
#include "fTableRelationships.h"

#include "../subjectareas/SubjectAreaDrag.h"
#include "../subjectareas/SubjectAreaMembersModel.h"

#include "../details/BrowseHooks.h"
#include "TalvexViewObj.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "db/DataSetTableModel.h"
#include "dmTalvex.h"
#include "grids/kwCompSaver.h"
#include "grids/kwDBGrids.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The names stand without the colon: ListSQL puts it in front when it writes the statement, and
// the parameter callback looks the parameters up by the same constants.
const QString TableParam = QStringLiteral("P_DD_TABLENAME");
const QString LanguageParam = QStringLiteral("P_DD_LANGUAGE_ID");
const QString RelatTypeParam = QStringLiteral("P_DD_RELATTYPE");
const QString MandatoryParam = QStringLiteral("P_MANDATORY");

// This gives the order of the menu entries. The names of the actions are picked by the enum's
// ordinal, not by the position here, so a new order changes only the menu.
const TRelatFilterKW AllFilters[] = {TRelatFilterKW::rfAll, TRelatFilterKW::rfNonIdentOptional,
                                     TRelatFilterKW::rfNonIdentMandatory, TRelatFilterKW::rfIdent};

// Qt keeps override cursors on a stack, so each set needs exactly one restore. The destructor does
// it, also when opening a query throws.
class TWaitCursor
{
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

// For menu texts only. Quotes inside the text are not doubled, so the result does not suit SQL,
// where ListSQL binds its values as parameters instead.
QString Quoted(const QString& AText)
{
    return u'\'' + AText + u'\'';
}

} // namespace

// The widget pointers have no initial values in the class: BuildList sets those of its side, and
// the AfterOpen calls at the end dereference labels, buttons and grids of both sides. They
// therefore have to stay behind the building of the lists.
TfrmTableRelationships::TfrmTableRelationships(TMetaSourceKW& AMetaSource, const TDetailLanguageKW& ALanguage,
                                               QWidget* AParent)
    : QWidget(AParent), FLanguage(ALanguage)
{
    setObjectName(QStringLiteral("frmTableRelationships"));
    setWindowTitle(QStringLiteral("Table Relationships"));
    // Closing destroys the window, so a pointer to it kept elsewhere does not outlive a close.
    setAttribute(Qt::WA_DeleteOnClose);

    for (bool parent : {true, false}) {
        TQueryKW& q = Query(parent);
        q.SetName(parent ? QStringLiteral("qryParentTables") : QStringLiteral("qryChildTables"));
        q.SetMetaSource(&AMetaSource);
        q.SetMetaEntityName(QStringLiteral("V_DD_TABLE"));
        // Two columns of a view from a plain select: the driver reports their types loosely.
        q.SetOptionsKW(q.OptionsKW() | TOptDataSetKWSet{TOptDataSetKW::ogNotCheckFieldTypeModelMapping});
        q.SetOrderFieldNames(QStringLiteral("DD_TABLENAME"));
        // Which parameters exist depends on the statement last set, so each is looked up and
        // skipped when absent. With all relationships and a single language only the table name is
        // there; a non-identifying filter adds the relationship type and the mandatory flag. The
        // flag of the side is captured by value, so each query reads the filter of its own list.
        q.OnFillParams = [this, parent](TQueryKW& AQuery) {
            if (DacParam* p = AQuery.FindParam(TableParam))
                p->Value = FTableName;
            // Both non-identifying filters bind the same type. What tells optional from mandatory
            // is the EXISTS or NOT EXISTS that ListSQL writes.
            if (DacParam* p = AQuery.FindParam(RelatTypeParam))
                p->Value = TDD_RelatType_Enum::TypeToString(Filter(parent) == TRelatFilterKW::rfIdent
                                                                ? TDD_RelatType::dd_relattype_Ident
                                                                : TDD_RelatType::dd_relattype_NonIdent);
            // Bound to No for both non-identifying filters: the statement looks for a child field
            // that is not mandatory, and finding one or none decides the kind.
            if (DacParam* p = AQuery.FindParam(MandatoryParam))
                p->Value = TDD_Yes_No_Enum::TypeToString(TDD_Yes_No::dd_boolean_No);
            // ListSQL writes the language condition under the same test, so the two have to change
            // together.
            if (FLanguage.MoreThanOne)
                if (DacParam* p = AQuery.FindParam(LanguageParam))
                    p->Value = FLanguage.LanguageID;
        };
    }
    dsParentTables.SetQueryDataSet(&qryParentTables);
    dsChildTables.SetQueryDataSet(&qryChildTables);

    auto* root = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlRelatHeader"));
    auto* hh = new QHBoxLayout(header);
    hh->setContentsMargins(0, 0, 0, 0);
    auto* imgCompare = new QLabel(header);
    imgCompare->setObjectName(QStringLiteral("imgCompare"));
    imgCompare->setPixmap(S_ThemeIcon(QStringLiteral("meta-relationship-to-parent")).pixmap(32, 32));
    hh->addWidget(imgCompare);
    lblRelatedTables = new QLabel(QStringLiteral("Related Tables"), header);
    lblRelatedTables->setObjectName(QStringLiteral("lblRelatedTables"));
    QFont big = lblRelatedTables->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    lblRelatedTables->setFont(big);
    lblRelatedTables->setTextInteractionFlags(Qt::TextSelectableByMouse);
    hh->addWidget(lblRelatedTables, 1);
    root->addWidget(header);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("SplitterKW1"));
    split->addWidget(BuildList(true));
    split->addWidget(BuildList(false));
    // Dragging the splitter stops at the smallest size of a list, so neither list can be folded
    // away.
    split->setChildrenCollapsible(false);
    root->addWidget(split, 1);

    mnuPopupGrid = new QMenu(this);
    mnuPopupGrid->setObjectName(QStringLiteral("mnuPopupGrid"));
    mnuPopAddSelectedTablesToSubjectArea = mnuPopupGrid->addAction(QStringLiteral("Add ... to Subject Area"));
    mnuPopAddSelectedTablesToSubjectArea->setObjectName(QStringLiteral("mnuPopAddSelectedTablesToSubjectArea"));
    mnuPopAddSelectedTablesToSubjectArea->setIcon(S_ThemeIcon(QStringLiteral("list-add")));
    mnuPopSelectedAll = mnuPopupGrid->addAction(QStringLiteral("Select All"));
    mnuPopSelectedAll->setObjectName(QStringLiteral("mnuPopSelectedAll"));
    mnuPopupGrid->addSeparator()->setObjectName(QStringLiteral("mnuSep1"));
    mnuPopTableInfo = mnuPopupGrid->addAction(QStringLiteral("Table Details"));
    mnuPopTableInfo->setObjectName(QStringLiteral("mnuPopTableInfo"));
    mnuPopTableInfo->setIcon(S_ThemeIcon(QStringLiteral("go-jump")));
    // The subject-area window is looked up again at the click instead of being remembered from the
    // moment the menu opened. If the window, the grid, the action module or its hook is missing,
    // nothing happens. The grid the menu was opened on tells whether parent or child tables are
    // meant.
    connect(mnuPopAddSelectedTablesToSubjectArea, &QAction::triggered, this, [this] {
        QWidget* areas = SubjectAreasWindow();
        if (!areas || !FPopupGrid || !dmFrmTalvexActions || !dmFrmTalvexActions->Hooks.AddAllTablesFromEntityObjList)
            return;
        const std::unique_ptr<TV_DD_TableList> tables = SelectedTables(FPopupGrid == grdParentTables);
        if (tables->Count() > 0)
            dmFrmTalvexActions->Hooks.AddAllTablesFromEntityObjList(areas, *tables);
    });
    connect(mnuPopSelectedAll, &QAction::triggered, this, [this] {
        if (FPopupGrid)
            FPopupGrid->selectAll();
    });
    connect(mnuPopTableInfo, &QAction::triggered, this, [this] {
        if (FPopupGrid)
            ShowTableDetails(FPopupGrid == grdParentTables);
    });

    for (bool parent : {true, false}) {
        QMenu*& menu = parent ? mnuPopParentRelats : mnuPopChildRelats;
        menu = new QMenu(this);
        menu->setObjectName(parent ? QStringLiteral("mnuPopParentRelats") : QStringLiteral("mnuPopChildRelats"));
        // Indexed by the enum's ordinal: rfIdent is 3, so the child menu gets an action named
        // mnuPopChildRelats_ident. A new kind of relationship needs its suffix at the matching
        // place here and an entry in AllFilters.
        const char* names[] = {"_all", "_nonident_optional", "_nonident_mandatory", "_ident"};
        for (TRelatFilterKW f : AllFilters) {
            QAction* a = menu->addAction(FilterCaption(f));
            a->setObjectName(menu->objectName() + QString::fromLatin1(names[int(f)]));
            connect(a, &QAction::triggered, this, [this, parent, f] { OpenList(parent, f); });
        }
    }

    auto* buttons = new QDialogButtonBox(this);
    buttons->setObjectName(QStringLiteral("pnlOkButton"));
    btnOk = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setIcon(S_ThemeIcon(QStringLiteral("window-close")));
    // The window is a plain widget and not a dialog, so the button box has no reject to call; the
    // click closes the window directly.
    connect(btnOk, &QPushButton::clicked, this, &QWidget::close);
    root->addWidget(buttons);
    // No query is open yet, so both counts show "( - )" and both jump buttons start disabled.
    for (bool parent : {true, false})
        AfterOpen(parent);
}

TfrmTableRelationships::~TfrmTableRelationships()
{
    // The grids go with the widget tree after this body: let them forget the data sources first.
    grdParentTables->SetDataSource(nullptr);
    grdChildTables->SetDataSource(nullptr);
}

// Builds the panel of one side and sets that side's member pointers through references to them,
// such as the filter button and the grid. The panel is created without a parent; the splitter in
// the constructor takes it over when it is added.
QWidget* TfrmTableRelationships::BuildList(bool AParentList)
{
    const QString side = AParentList ? QStringLiteral("Parent") : QStringLiteral("Child");
    auto* panel = new QWidget;
    panel->setObjectName(AParentList ? QStringLiteral("pnlTop") : QStringLiteral("pnlBottom"));
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QHBoxLayout;
    auto* title = new QLabel(side + QStringLiteral(" Tables"), panel);
    title->setObjectName(QStringLiteral("lbl") + side + QStringLiteral("Tables"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    bar->addWidget(title);
    QLabel*& relats = AParentList ? lblParentRelats : lblChildRelats;
    relats = new QLabel(panel);
    relats->setObjectName(QStringLiteral("lbl") + side + QStringLiteral("Relats"));
    bar->addWidget(relats);
    QToolButton*& filter = AParentList ? btnParentRelats : btnChildRelats;
    filter = new QToolButton(panel);
    filter->setObjectName(QStringLiteral("btn") + side + QStringLiteral("Relats"));
    filter->setIcon(S_ThemeIcon(QStringLiteral("open-menu")));
    filter->setToolTip(QStringLiteral("Choose the kind of relationships"));
    // The filter menus are created only after both lists are built. That works because the handler
    // fetches the menu when the click comes and not when it is connected.
    connect(filter, &QToolButton::clicked, this, [this, AParentList] { PopupFilterMenu(AParentList); });
    bar->addWidget(filter);
    bar->addStretch();
    QLabel*& count = AParentList ? lblParentTablesNoRec : lblChildTablesNoRec;
    count = new QLabel(QStringLiteral("( - )"), panel);
    count->setObjectName(QStringLiteral("lbl") + side + QStringLiteral("TablesNoRec"));
    bar->addWidget(count);
    v->addLayout(bar);

    auto* body = new QHBoxLayout;
    TDBGridKW*& grid = AParentList ? grdParentTables : grdChildTables;
    grid = new TDBGridKW(panel);
    grid->setObjectName(AParentList ? QStringLiteral("grdParentTables") : QStringLiteral("grdChildTables"));
    grid->SetReadOnly(true);
    // Rows to pick: no cell editor opens over the current cell, so a double click always opens the details.
    grid->SetEditing(false);
    grid->SetOptionsKW(TOptDBGridKWSet{TOptDBGridKW::ogAllowQuerySort, TOptDBGridKW::ogOverrideColumnColors,
                                       TOptDBGridKW::ogPersistentColumns});
    // These are the two columns ListSQL selects; a further column here needs its field in that
    // statement too.
    grid->Columns().SetDesignColumns({QStringLiteral("DD_TABLENAME"), QStringLiteral("SHORT_DESC")});
    grid->SetDataSource(AParentList ? &dsParentTables : &dsChildTables);
    bar->addWidget(S_AddGridLayoutSaver(grid, panel));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A press on any row may drag that row (or the selection it belongs to) to the subject-area window.
    InstallSubjectAreaDragSource(grid, [this, AParentList]() -> QMimeData* {
        const std::unique_ptr<TV_DD_TableList> tables = SelectedTables(AParentList);
        QStringList names;
        for (int i = 0; i < tables->Count(); ++i)
            names << static_cast<TV_DD_Table*>(tables->GetEntityObj(i))->DD_TABLENAME();
        // Without a selected row the result is null and no mime object is made. Otherwise the
        // names go in as the first list and the second one stays empty.
        return names.isEmpty() ? nullptr : NewSubjectAreaMembersMimeData(names, {});
    });
    grid->horizontalHeader()->setStretchLastSection(true);
    // A right click on a row outside the selection first selects that row, while one inside the
    // selection leaves all selected rows as they are. This has to happen before PreparePopup,
    // which counts the selected rows and reads the current table for the menu text.
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& p) {
        if (const QModelIndex idx = grid->indexAt(p); idx.isValid() && !grid->selectionModel()->isRowSelected(idx.row(), {}))
            grid->selectRow(idx.row());
        PreparePopup(grid);
        // A scroll area reports the position of its context menu in coordinates of the viewport,
        // so the viewport does the mapping; the grid itself would be off by its headers.
        mnuPopupGrid->popup(grid->viewport()->mapToGlobal(p));
    });
    connect(grid, &QTableView::doubleClicked, this, [this, AParentList] { ShowTableDetails(AParentList); });
    // Keeps the dataset cursor on the grid's current row. CurrentTableName reads the query at that
    // cursor, so without this the details would open for another row than the one shown as
    // current.
    connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [grid](const QModelIndex& cur) {
        if (cur.isValid())
            grid->Model().MoveCursorToRow(cur.row());
    });
    body->addWidget(grid, 1);
    QPushButton*& jump = AParentList ? btnParentTblJump : btnChildTblJump;
    jump = new QPushButton(panel);
    jump->setObjectName(QStringLiteral("btn") + side + QStringLiteral("TblJump"));
    jump->setIcon(S_ThemeIcon(QStringLiteral("go-jump")));
    jump->setToolTip(QStringLiteral("Show Parent Table Details"));
    connect(jump, &QPushButton::clicked, this, [this, AParentList] { ShowTableDetails(AParentList); });
    auto* jv = new QVBoxLayout;
    jv->addWidget(jump);
    jv->addStretch();
    body->addLayout(jv);
    v->addLayout(body, 1);
    return panel;
}

// Serves as the menu text and, with " relationships" added, as the label beside the list, for
// example "identifying relationships". The identifying case leaves the switch and returns at the
// end, so there is a return value on every path.
QString TfrmTableRelationships::FilterCaption(TRelatFilterKW AFilter)
{
    switch (AFilter) {
    case TRelatFilterKW::rfAll: return QStringLiteral("all");
    case TRelatFilterKW::rfNonIdentOptional: return QStringLiteral("non-identifying optional");
    case TRelatFilterKW::rfNonIdentMandatory: return QStringLiteral("non-identifying mandatory");
    case TRelatFilterKW::rfIdent: break;
    }
    return QStringLiteral("identifying");
}

// The sub-select collects the other end of each relationship: for the parent list it takes the
// parent names of the relationships whose child is the table, for the child list the reverse.
// Because the outer select tests with IN, a table joined by several relationships is not repeated
// for each of them.
QString TfrmTableRelationships::ListSQL(bool AParentList, TRelatFilterKW AFilter, bool AMoreThanOneLanguage)
{
    // Every value is a bound parameter. The language condition stays outside the sub-select, so the
    // sub-select does not depend on the outer row and the database can evaluate it once.
    QString sql = QStringLiteral("SELECT DD_TABLENAME, SHORT_DESC FROM DD_TABLE_DESC WHERE DD_TABLENAME IN ");
    sql += AParentList ? QStringLiteral("(SELECT DD_PARENT_TABLENAME FROM DD_RELATIONSHIP R WHERE DD_CHILD_TABLENAME = :") +
                             TableParam
                       : QStringLiteral("(SELECT DD_CHILD_TABLENAME FROM DD_RELATIONSHIP R WHERE DD_PARENT_TABLENAME = :") +
                             TableParam;
    switch (AFilter) {
    case TRelatFilterKW::rfAll: break;
    // Both kinds share one condition and differ only in its sign. Take a relationship over two
    // child fields, one mandatory and one not: the inner select finds the second, so EXISTS holds
    // and the relationship is optional. Only when no child field is marked as not mandatory does
    // NOT EXISTS hold; a relationship without items therefore also counts as mandatory.
    case TRelatFilterKW::rfNonIdentOptional:
    case TRelatFilterKW::rfNonIdentMandatory:
        sql += QStringLiteral(" AND R.DD_RELATTYPE = :") + RelatTypeParam +
               (AFilter == TRelatFilterKW::rfNonIdentOptional ? QStringLiteral(" AND EXISTS")
                                                              : QStringLiteral(" AND NOT EXISTS")) +
               QStringLiteral(" (SELECT DD_RELATIONSHIP_ID from DD_RELATIONSHIPITEM RM, DD_FIELD F"
                              " WHERE RM.DD_RELATIONSHIP_ID = R.DD_RELATIONSHIP_ID"
                              " AND F.DD_TABLENAME = RM.DD_CHILD_TABLENAME"
                              " AND F.DD_FIELDNAME = RM.DD_CHILD_FIELDNAME"
                              " AND F.MANDATORY = :") +
               MandatoryParam + u')';
        break;
    case TRelatFilterKW::rfIdent: sql += QStringLiteral(" AND R.DD_RELATTYPE = :") + RelatTypeParam; break;
    }
    // Ends the sub-select, so the language condition that may follow applies to the description
    // rows. Without that condition a table would be listed once for each language it is described
    // in.
    sql += u')';
    if (AMoreThanOneLanguage)
        sql += QStringLiteral(" AND DD_LANGUAGE_ID = :") + LanguageParam;
    // This part is a placeholder and not SQL, so the text has to go through SetSQLPlusText, as in
    // OpenList.
    sql += QStringLiteral(" %if(OrderFList){ORDER BY %OrderFList}");
    return sql;
}

// Can be called again on an open window to show another table; both filters then go back to all.
// The name is stored first because OpenList tests it and the parameter callback binds it.
void TfrmTableRelationships::InitByTableName(const QString& ATableName)
{
    FTableName = ATableName;
    lblRelatedTables->setText(QStringLiteral("Related Tables to ") + ATableName);
    OpenList(true, TRelatFilterKW::rfAll);
    OpenList(false, TRelatFilterKW::rfAll);
}

// The filter is stored before the query opens, since the parameter callback asks for it. A
// statement written for one filter and parameters bound for another would give a wrong list.
void TfrmTableRelationships::OpenList(bool AParentList, TRelatFilterKW AFilter)
{
    (AParentList ? FParentFilter : FChildFilter) = AFilter;
    (AParentList ? lblParentRelats : lblChildRelats)->setText(FilterCaption(AFilter) + QStringLiteral(" relationships"));
    TQueryKW& q = Query(AParentList);
    q.Close();
    q.SetSQLPlusText(ListSQL(AParentList, AFilter, FLanguage.MoreThanOne));
    // Without a table name the list stays closed: choosing a filter then changes only the caption,
    // and AfterOpen shows the empty state.
    if (!FTableName.isEmpty()) {
        TWaitCursor wait;
        q.Open();
    }
    AfterOpen(AParentList);
}

// Brings the widgets of one side in line with its query, open or closed. A closed query counts as
// no rows: 12 rows show "(12)", while none or a closed query show "( - )" and disable the jump
// button.
void TfrmTableRelationships::AfterOpen(bool AParentList)
{
    TQueryKW& q = Query(AParentList);
    const int rows = q.Active() ? q.ResultRecordCount() : 0;
    (AParentList ? lblParentTablesNoRec : lblChildTablesNoRec)
        ->setText(rows > 0 ? QStringLiteral("(") + QString::number(rows) + u')' : QStringLiteral("( - )"));
    (AParentList ? btnParentTblJump : btnChildTblJump)->setEnabled(rows > 0);
    TDBGridKW* grid = Grid(AParentList);
    if (q.Active()) {
        grid->resizeColumnsToContents();
        // A new list starts on its first row.
        grid->clearSelection();
        if (rows > 0)
            grid->selectRow(0);
    }
}

// Bof and Eof together mean an open dataset without rows, where no record stands to be read.
QString TfrmTableRelationships::CurrentTableName(bool AParentList)
{
    TQueryKW& q = Query(AParentList);
    if (!q.Active() || (q.Bof() && q.Eof()))
        return {};
    return q.FieldByName(QStringLiteral("DD_TABLENAME")).AsString();
}

// Shared by the double click, the jump button and the popup entry. Nothing happens without a
// current table or while the details hook is not set.
void TfrmTableRelationships::ShowTableDetails(bool AParentList)
{
    const QString name = CurrentTableName(AParentList);
    if (!name.isEmpty() && BrowseHooks().TableDetailsShow)
        BrowseHooks().TableDetailsShow(name, QString());
}

// Moves the dataset cursor to each selected row and reads the table name there, leaving out rows
// the cursor cannot reach. The result is never null; a closed query gives an empty list.
std::unique_ptr<TV_DD_TableList> TfrmTableRelationships::SelectedTables(bool AParentList)
{
    auto list = std::make_unique<TV_DD_TableList>();
    TQueryKW& q = Query(AParentList);
    if (!q.Active())
        return list;
    TDBGridKW* grid = Grid(AParentList);
    db::DataSetTableModel& model = grid->Model();
    // The loop below moves the cursor that the details and the popup texts read. The row is
    // remembered so that it can be put back; a negative one means there is no row to return to.
    const int keep = model.RowOfCursor();
    // In the order the rows were selected, as the selection model keeps its ranges.
    for (const QModelIndex& row : grid->selectionModel()->selectedRows())
        if (model.MoveCursorToRow(row.row()))
            static_cast<TV_DD_Table*>(list->AppendEntityObj())
                ->SetDD_TABLENAME(q.FieldByName(QStringLiteral("DD_TABLENAME")).AsString());
    if (keep >= 0)
        model.MoveCursorToRow(keep);
    return list;
}

std::unique_ptr<TV_DD_TableList> TfrmTableRelationships::GetSelectedParentTablesFromDBGrid()
{
    return SelectedTables(true);
}

std::unique_ptr<TV_DD_TableList> TfrmTableRelationships::GetSelectedChildTablesFromDBGrid()
{
    return SelectedTables(false);
}

// Null without the action module or while no such window exists. PreparePopup builds on this: a
// window found proves that the action module is there.
QWidget* TfrmTableRelationships::SubjectAreasWindow() const
{
    return dmFrmTalvexActions ? dmFrmTalvexActions->GetFirstFormOfClass(QStringLiteral("TfrmSubjectAreas")) : nullptr;
}

// Has to run before the menu appears, because its actions take from FPopupGrid which list they
// work on. The details entry depends on the current row, while the other two are hidden unless a
// subject-area window is open.
void TfrmTableRelationships::PreparePopup(TDBGridKW* AGrid)
{
    FPopupGrid = AGrid;
    const bool parent = AGrid == grdParentTables;
    mnuPopTableInfo->setEnabled(!CurrentTableName(parent).isEmpty());
    QWidget* areas = SubjectAreasWindow();
    mnuPopAddSelectedTablesToSubjectArea->setVisible(areas != nullptr);
    mnuPopSelectedAll->setVisible(areas != nullptr);
    if (!areas)
        return;
    const QString area = dmFrmTalvexActions->Hooks.SubjectAreaDesc ? dmFrmTalvexActions->Hooks.SubjectAreaDesc(areas)
                                                                   : QString();
    // With no or one selected row the text names the current table; from two on it gives the
    // number, as in "Add the selected 3 Tables to Subject Area" followed by the quoted area.
    const int selected = static_cast<int>(AGrid->selectionModel()->selectedRows().size());
    mnuPopAddSelectedTablesToSubjectArea->setText(
        selected < 2 ? S_BoxFormat(QStringLiteral("Add Table %s to Subject Area %s"),
                                   {Quoted(CurrentTableName(parent)), Quoted(area)})
                     : S_BoxFormat(QStringLiteral("Add the selected %s Tables to Subject Area %s"),
                                   {QString::number(selected), Quoted(area)}));
}

// The menu opens 2 pixels below the button and starts 215 pixels left of its right edge. For a
// button 24 pixels wide that is 24 - 215 = -191, so the menu lies mostly to the left, under the
// list, and not beyond the button.
void TfrmTableRelationships::PopupFilterMenu(bool AParentList)
{
    QToolButton* button = AParentList ? btnParentRelats : btnChildRelats;
    const QPoint at = button->mapToGlobal(QPoint(button->width() - 215, button->height() + 2));
    (AParentList ? mnuPopParentRelats : mnuPopChildRelats)->popup(at);
}

// The factory runs when a window is opened, not at registration: it takes the metadata source and
// the language current at that moment, and needs dmFrmTalvex to exist by then.
void RegisterTableRelationshipsWindow(TdmFrmTalvexActions& AActions)
{
    AActions.RegisterFormClass(QStringLiteral("TfrmTableRelationships"), {[] {
                                   return std::make_unique<TfrmTableRelationships>(dmFrmTalvex->msTalvex(),
                                                                                   TDetailLanguageKW::Current());
                               },
                                                                         TFormKindKW::fkMDIChild, true});
    // The hook receives a plain widget, so the type is tested first; a window of another class, or
    // null, is ignored.
    AActions.Hooks.InitTableRelationships = [](QWidget* AWindow, const QString& ATableName) {
        if (auto* w = dynamic_cast<TfrmTableRelationships*>(AWindow))
            w->InitByTableName(ATableName);
    };
}
