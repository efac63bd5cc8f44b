/*
 * Builds the two advanced search dialogs, one for tables and one for views, on top of the criteria
 * datasets of the select window's lists. After construction Init has to run: it stores the window,
 * fills the tabs and ends with FinishLayout, which adds the buttons. Entry fields and grids are
 * bound to those datasets through data sources kept by the base class, so the dialogs hold no
 * criteria of their own. Ok closes the dialog and then starts the search of the matching page,
 * while Cancel closes it without starting one.
 */
#include "fSelectTableQBE.h"

#include "application/kwLook.h"
#include "grids/kwDBGrids.h"
#include "fSelect.h"
#include "kwQryCtr.h"
#include "schemabank/kwSchBankFieldOps.h"

#include <algorithm>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using Op = TSQLCompOperator;

TfrmSelectQBEBaseKW::TfrmSelectQBEBaseKW(QWidget* AParent) : QDialog(AParent)
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
}

// Qt deletes the child widgets in the base class destructor, after members such as FSources are
// gone, so fields and grids have to be detached here.
TfrmSelectQBEBaseKW::~TfrmSelectQBEBaseKW()
{
    // The fields and grids go before the data sources they are bound to.
    for (auto& f : FFields)
        f.Field->SetDataSource(nullptr);
    for (TDBGridKW* grid : FGrids)
        grid->SetDataSource(nullptr);
}

TDataSourceKW& TfrmSelectQBEBaseKW::SourceOf(TQBEDataSetKW& AQBE)
{
    // One source serves all fields and grids of a dataset, so they share its current row and
    // state. The sources are held by pointer, so a returned reference stays valid when FSources
    // grows.
    for (auto& s : FSources)
        if (s->GetDataSet() == &AQBE)
            return *s;
    FSources.push_back(std::make_unique<TDataSourceKW>());
    FSources.back()->SetDataSet(&AQBE);
    return *FSources.back();
}

TQBEDBFieldKW* TfrmSelectQBEBaseKW::AddField(QWidget* AParent, TQBEDataSetKW& AQBE, const QString& AField,
                                             TSQLCompOperator AOp, const QString& ACaption)
{
    auto* field = new TQBEDBFieldKW(AParent);
    // The name repeats when two datasets have the same column, as with SHORT_DESC of tables and of
    // fields, so it identifies a field only together with its dataset.
    field->setObjectName(QStringLiteral("qbe") + AField);
    field->SetDataSource(&SourceOf(AQBE));
    field->SetDataField(AField);
    field->SetDesignedCompOp(AOp);
    // Qt's parent owns the widget; FFields keeps a plain pointer for lookup and for detaching in
    // the destructor.
    FFields.push_back({&AQBE, field, ACaption});
    return field;
}

const TfrmSelectQBEBaseKW::TFieldKW* TfrmSelectQBEBaseKW::FindField(const TQBEDataSetKW* AQBE, const QString& AField) const
{
    // The first match wins. In the table dialog DD_DATAELEMENTNAME of the first pattern row occurs
    // on two tabs; the standard tab is built first, so its field and its caption "Data Elmnt Name"
    // are returned.
    for (const auto& f : FFields)
        if (f.QBE == AQBE && f.Field->objectName() == QStringLiteral("qbe") + AField)
            return &f;
    return nullptr;
}

TQBEDBFieldKW* TfrmSelectQBEBaseKW::Field(const TQBEDataSetKW* AQBE, const QString& AField) const
{
    const TFieldKW* f = FindField(AQBE, AField);
    return f ? f->Field : nullptr;
}

QString TfrmSelectQBEBaseKW::CriterionCaption(const TQBEDataSetKW* AQBE, const QString& AField) const
{
    const TFieldKW* f = FindField(AQBE, AField);
    return f ? f->Caption : QString();
}

void TfrmSelectQBEBaseKW::AddRow(QFormLayout* AForm, const QString& ALabel, TQBEDataSetKW& AQBE, const QString& AField,
                                 TSQLCompOperator AOp, const QString& ACaption)
{
    // The parent comes from the form, so a form nested in another layout has to be added to it
    // before its rows are made. A separate caption is passed where the label alone is ambiguous,
    // such as "Short Description" of a table and of its fields; otherwise the label serves as
    // caption.
    AForm->addRow(ALabel, AddField(AForm->parentWidget(), AQBE, AField, AOp, ACaption.isEmpty() ? ALabel : ACaption));
}

void TfrmSelectQBEBaseKW::AddSubjectAreaRows(QFormLayout* AForm, TQBEDataSetKW& AInclude, TQBEDataSetKW& AExclude)
{
    // Both rows edit the same column name but in different datasets: one template selects the
    // names in the subject area, the other excludes them.
    AddRow(AForm, QStringLiteral("in:"), AInclude, QStringLiteral("DD_SUBJECTAREA_ID"), Op::SQLCompOp_Eq,
           QStringLiteral("Subject Area ID"));
    AddRow(AForm, QStringLiteral("not in:"), AExclude, QStringLiteral("DD_SUBJECTAREA_ID"), Op::SQLCompOp_Eq,
           QStringLiteral("not in Subject Area ID"));
}

QWidget* TfrmSelectQBEBaseKW::GridPage(TQBEDataSetKW& AQBE, const QString& AColumns)
{
    // Made without a parent; the tab widget takes it over when the caller adds the page.
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* group = new QGroupBox(QStringLiteral("Enter Multiple Search Criteria:"), page);
    auto* gv = new QVBoxLayout(group);
    // The framework's editable grid: the meta model's captions as titles, the title menu, and the QBE
    // cell editor with its comparison operator in each criteria cell. Only the designed columns show.
    auto* grid = new TDBGridKW(group);
    grid->setObjectName(QStringLiteral("grdCriterias"));
    // The column names arrive in one text separated by semicolons, in the order in which they are
    // to appear.
    grid->Columns().SetDesignColumns(AColumns.split(QLatin1Char(';')));
    grid->SetDataSource(&SourceOf(AQBE));
    FGrids.push_back(grid);
    // Designed columns keep their widths: they start wide enough for their titles and criteria, and a
    // column whose values are long (a table name) leaves room to type one, up to sixteen characters and the
    // operator before it.
    grid->resizeColumnsToContents();
    const int zero = grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    // With a digit width of 8, a field of display width 40 counts as 16 characters and needs 16 *
    // 8 + 4 + 25 = 157; a column already 180 wide keeps its 180. Columns without a field are
    // passed over.
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        if (const db::Field* field = grid->Model().FieldOfColumn(c))
            grid->setColumnWidth(c, std::max(grid->columnWidth(c), std::min(field->DisplayWidth(), 16) * zero + 4 + 25));
    grid->horizontalHeader()->setStretchLastSection(true);
    gv->addWidget(grid);
    v->addWidget(group);
    return page;
}

void TfrmSelectQBEBaseKW::FinishLayout()
{
    // Installs the dialog's own layout, so this runs once, at the end of Init when the tabs exist.
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(9, 9, 9, 9);
    v->addWidget(PageControl, 1);
    auto* bottom = new QHBoxLayout;
    auto* clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("btnClearFilter"));
    clear->setText(QStringLiteral("Clear Filter"));
    clear->setIcon(S_ThemeIcon(QStringLiteral("document-revert")));
    clear->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(clear, &QToolButton::clicked, this, [this] { ClearFilter(); });
    bottom->addWidget(clear);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Ok"));
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    // Both signals end in done, accept with Accepted and reject with Rejected, and that result
    // decides whether a search starts.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    bottom->addWidget(box, 1);
    v->addLayout(bottom);
    PageControl->setCurrentIndex(0);
}

// Works on the criteria of the whole page, not just the visible tab, and leaves the dialog open.
// Before Init there is no window and nothing happens.
void TfrmSelectQBEBaseKW::ClearFilter()
{
    if (!FMainFrmSelect)
        return;
    FMainFrmSelect->Lists().Clear(IsTables() ? TSelectPageKW::Tables : TSelectPageKW::Views);
}

void TfrmSelectQBEBaseKW::done(int r)
{
    // The dialog is closed first, so the search runs after it has been hidden.
    QDialog::done(r);
    if (r == QDialog::Accepted && FMainFrmSelect)
        FMainFrmSelect->Lists().Search(IsTables() ? TSelectPageKW::Tables : TSelectPageKW::Views);
}

TfrmSelectTableQBE::TfrmSelectTableQBE(QWidget* AParent) : TfrmSelectQBEBaseKW(AParent)
{
    setObjectName(QStringLiteral("frmSelectTableQBE"));
    setWindowTitle(QStringLiteral("Filter Tables by"));
}

// Call this once, with a window that is not null. The fields are bound to datasets inside its
// lists, so the lists have to outlive the dialog's use of them.
void TfrmSelectTableQBE::Init(TfrmSelect* AFrm)
{
    FMainFrmSelect = AFrm;
    TSelectListsKW& l = AFrm->Lists();
    auto* standard = new QWidget;
    auto* sv = new QVBoxLayout(standard);
    auto* form = new QFormLayout;
    // Added before any row is made, because AddRow asks the form for its parent widget.
    sv->addLayout(form);
    // Each entry holds the caption, the column and the designed operator. The two counts use
    // greater or equal, so entering 3 for parent tables finds tables with at least three.
    const std::pair<const char*, std::pair<const char*, Op>> tableFields[] = {
        {"Table Name", {"DD_TABLENAME", Op::SQLCompOp_Like}},
        {"Short Description", {"SHORT_DESC", Op::SQLCompOp_Like}},
        {"Table Type", {"DD_TABLETYPE", Op::SQLCompOp_Like}},
        {"Physical Tbl Name", {"PHYSICAL_TABLENAME", Op::SQLCompOp_Like}},
        {"No. of Parent Tbls", {"NUMBER_OF_PARENT_TABLES", Op::SQLCompOp_GtEq}},
        {"No. of Child Tbls", {"NUMBER_OF_CHILD_TABLES", Op::SQLCompOp_GtEq}},
        {"Long Description", {"LONG_DESC", Op::SQLCompOp_Like}}};
    for (const auto& f : tableFields)
        AddRow(form, QString::fromLatin1(f.first), l.qbeV_DD_Table, QString::fromLatin1(f.second.first), f.second.second);
    auto* contains = new QGroupBox(QStringLiteral("Contains Fields with:"), standard);
    auto* cf = new QFormLayout(contains);
    // Field name and data element name go into the first pattern row, so both have to be met by
    // the same field, and row 1 of the patterns tab shows the same values.
    AddRow(cf, QStringLiteral("Field Name"), l.qbe_V_Field_Header, QStringLiteral("DD_FIELDNAME"), Op::SQLCompOp_Like);
    // The descriptions come from the language-limited view through a sub-select of their own, so
    // they can be met by another field of the table than the name above.
    AddRow(cf, QStringLiteral("Short Description"), l.qbe_V_DD_Field, QStringLiteral("SHORT_DESC"), Op::SQLCompOp_Like,
           QStringLiteral("Field Short Description"));
    AddRow(cf, QStringLiteral("Data Elmnt Name"), l.qbe_V_Field_Header, QStringLiteral("DD_DATAELEMENTNAME"), Op::SQLCompOp_Eq);
    AddRow(cf, QStringLiteral("Domain Name"), l.qbe_DataElement, QStringLiteral("DD_DOMAINNAME"), Op::SQLCompOp_Eq);
    AddRow(cf, QStringLiteral("Long Description"), l.qbe_V_DD_Field, QStringLiteral("LONG_DESC"), Op::SQLCompOp_Like,
           QStringLiteral("Field Long Description"));
    sv->addWidget(contains);
    auto* area = new QGroupBox(QStringLiteral("Subject Area:"), standard);
    auto* af = new QFormLayout(area);
    AddSubjectAreaRows(af, l.qbeSubjetArea_Table_Include, l.qbeSubjetArea_Table_Exclude);
    sv->addWidget(area);
    PageControl->addTab(standard, QStringLiteral("Standard Filter"));

    auto* patterns = new QWidget;
    auto* grid = new QGridLayout(patterns);
    const char* heads[] = {"Field Name", "Position", "Key Flag", "Data Element name"};
    // The headings go to grid columns 0, 1, 3 and 4; column 2 stays free for the up and down
    // buttons beside the position.
    for (int c = 0; c < 4; ++c)
        grid->addWidget(new QLabel(QString::fromLatin1(heads[c])), 0, c == 1 ? 1 : (c == 0 ? 0 : c + 1));
    for (int row = 1; row <= 6; ++row) {
        // Field_Header returns a dataset for each row from 1 to 6, so the loop may dereference it
        // without a test.
        TQBEDataSetKW& qbe = *l.Field_Header(row);
        grid->addWidget(AddField(patterns, qbe, QStringLiteral("DD_FIELDNAME"), Op::SQLCompOp_Like, QString::fromLatin1(heads[0])),
                        row, 0);
        grid->addWidget(AddField(patterns, qbe, QStringLiteral("POSIT"), Op::SQLCompOp_Eq, QString::fromLatin1(heads[1])), row, 1);
        auto* updown = new QWidget(patterns);
        auto* uv = new QVBoxLayout(updown);
        uv->setContentsMargins(0, 0, 0, 0);
        uv->setSpacing(0);
        for (bool up : {true, false}) {
            auto* b = new QToolButton(updown);
            b->setIcon(S_ThemeIcon(up ? QStringLiteral("go-up") : QStringLiteral("go-down")));
            b->setToolTip(up ? QStringLiteral("Next position") : QStringLiteral("Previous position"));
            b->setAutoRaise(true);
            // Row and direction are captured by value, since the loop variables no longer exist
            // when the button is clicked.
            connect(b, &QToolButton::clicked, this, [this, row, up] { PositUpDown(row, up); });
            uv->addWidget(b);
        }
        grid->addWidget(updown, row, 2);
        grid->addWidget(AddField(patterns, qbe, QStringLiteral("KEY_FLAG"), Op::SQLCompOp_Eq, QString::fromLatin1(heads[2])), row, 3);
        grid->addWidget(AddField(patterns, qbe, QStringLiteral("DD_DATAELEMENTNAME"), Op::SQLCompOp_Eq,
                                 QString::fromLatin1(heads[3])),
                        row, 4);
    }
    // Row 7 lies below the six pattern rows and takes the spare height, which keeps them together
    // at the top.
    grid->setRowStretch(7, 1);
    PageControl->addTab(patterns, QStringLiteral("Search for Field Patterns"));
    PageControl->addTab(GridPage(l.qbeV_DD_Table_GridCriterias,
                                 QStringLiteral("DD_TABLENAME;SHORT_DESC;DD_TABLETYPE;NUMBER_OF_PARENT_TABLES;NUMBER_OF_CHILD_TABLES")),
                        QStringLiteral("Extended Filter"));
    FinishLayout();
}

// Steps the position criterion of one pattern row. From an empty field, up gives 0001; from 0009,
// up gives 0010; from 0001, down empties the field.
void TfrmSelectTableQBE::PositUpDown(int ARow, bool AUp)
{
    if (!FMainFrmSelect)
        return;
    TQBEDataSetKW* qbe = FMainFrmSelect->Lists().Field_Header(ARow);
    if (!qbe)
        return;
    if (!qbe->Active())
        qbe->Open();
    // Criteria datasets may have no rows, and Edit below needs one to work on.
    if (qbe->RecordCount() == 0) {
        qbe->Append();
        qbe->Post();
    }
    db::Field& posit = qbe->FieldByName(QStringLiteral("POSIT"));
    bool ok = false;
    // Leading zeros do not matter, so 0007 reads as 7; a text that is not a number counts as 0.
    int n = posit.AsString().trimmed().toInt(&ok);
    if (!ok)
        n = 0;
    // Posts what the user has typed in this row but not yet posted, then opens a fresh edit for
    // the new position.
    if (qbe->State() == db::DataSetState::Edit || qbe->State() == db::DataSetState::Insert)
        qbe->Post();
    qbe->Edit();
    n += AUp ? 1 : -1;
    // Positions start at 1, so going below that removes the criterion and sets the operator back
    // to Like.
    if (n <= 0) {
        posit.Clear();
        TFieldSkemaHelperKW::SetSQLCompOperator(posit, Op::SQLCompOp_Like);
    } else {
        // Pads to four digits, so 12 becomes 0012. The operator is equality, so the padded text is
        // what gets compared.
        posit.SetAsString(QString::number(n).rightJustified(4, QLatin1Char('0')));
        TFieldSkemaHelperKW::SetSQLCompOperator(posit, Op::SQLCompOp_Eq);
    }
    qbe->Post();
}

TfrmSelectViewQBE::TfrmSelectViewQBE(QWidget* AParent) : TfrmSelectQBEBaseKW(AParent)
{
    setObjectName(QStringLiteral("frmSelectViewQBE"));
    setWindowTitle(QStringLiteral("Filter Views by"));
}

// Follows the same steps as the table dialog, including the single call with a valid window, but
// has no field patterns tab.
void TfrmSelectViewQBE::Init(TfrmSelect* oFrm)
{
    FMainFrmSelect = oFrm;
    TSelectListsKW& l = oFrm->Lists();
    auto* standard = new QWidget;
    auto* sv = new QVBoxLayout(standard);
    auto* form = new QFormLayout;
    sv->addLayout(form);
    AddRow(form, QStringLiteral("View Name"), l.qbeV_DD_View, QStringLiteral("DD_VIEWNAME"), Op::SQLCompOp_Like);
    AddRow(form, QStringLiteral("Short Description"), l.qbeV_DD_View, QStringLiteral("SHORT_DESC"), Op::SQLCompOp_Like);
    AddRow(form, QStringLiteral("Long Description"), l.qbeV_DD_View, QStringLiteral("LONG_DESC"), Op::SQLCompOp_Like);
    // The view type is compared for equality, whereas the table dialog matches its table type with
    // Like.
    AddRow(form, QStringLiteral("View Type"), l.qbeV_DD_View, QStringLiteral("DD_VIEWTYPE"), Op::SQLCompOp_Eq);
    auto* contains = new QGroupBox(QStringLiteral("Containing Fields with:"), standard);
    auto* cf = new QFormLayout(contains);
    // The name is looked up in DD_VIEWFIELD and the two descriptions below in V_DD_VIEWFIELD, in
    // separate sub-selects, so different fields of one view can meet them.
    AddRow(cf, QStringLiteral("View Field Name"), l.qbe_V_View_Element, QStringLiteral("DD_VIEWFIELDNAME"), Op::SQLCompOp_Like);
    AddRow(cf, QStringLiteral("Short Description"), l.qbe_V_ViewElementsWithScreenText, QStringLiteral("SHORT_DESC"),
           Op::SQLCompOp_Like, QStringLiteral("View Field Short Description"));
    AddRow(cf, QStringLiteral("Long Description"), l.qbe_V_ViewElementsWithScreenText, QStringLiteral("LONG_DESC"),
           Op::SQLCompOp_Like, QStringLiteral("View Field Long Description"));
    sv->addWidget(contains);
    auto* area = new QGroupBox(QStringLiteral("Subject Area:"), standard);
    auto* af = new QFormLayout(area);
    AddSubjectAreaRows(af, l.qbeSubjectArea_View_Include, l.qbeSubjectArea_View_Exclude);
    sv->addWidget(area);
    PageControl->addTab(standard, QStringLiteral("Standard Filter"));
    PageControl->addTab(GridPage(l.qbeV_DD_View_GridCriterias, QStringLiteral("DD_VIEWTYPE;DD_VIEWNAME;SHORT_DESC")),
                        QStringLiteral("Extended Filter"));
    // Comes last because it selects the first tab, which has to exist by then.
    FinishLayout();
}
