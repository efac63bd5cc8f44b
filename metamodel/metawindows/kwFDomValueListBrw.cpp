/*
 * Copies one domain's value list into an in-memory dataset and shows it in a grid below four
 * read-only edits. The constructor builds the dataset's fields from cColumns and chains dataset,
 * data source, table model and grid, so that Init only has to set the edits and refill the rows.
 * Records are passed by position, which ties the order of values in Init to the order of cColumns.
 * Init then sizes the columns and widens the dialog to fit them, and the destructor undoes the
 * chain starting from the grid.
 */
#include "metawindows/kwFDomValueListBrw.h"

#include "application/kwLook.h"
#include "db/DataSetTableModel.h"
#include "db/DataSource.h"
#include "metaobjects/kwMetObjDomain.h"
#include "schemabank/kwSchBankFields.h"
#include "utils/kwStrUtils.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

struct ColumnDef
{
    const char* Name;
    // Length given to the string field, unlike Width, which concerns the grid alone.
    int Size;
    const char* Title;
    // Least width in pixels that Init gives the column.
    int Width;
};
// The order here is the order of the dataset's fields and of the values Init passes to
// AppendRecord; a column added or moved here needs the same change there.
constexpr std::array<ColumnDef, 6> cColumns{{{"Key", 20, "Key", 80},
                                             {"Description", 256, "Description", 124},
                                             {"Hint", 256, "Hint", 85},
                                             {"Item Type Name", 30, "Item Type Name", 133},
                                             {"SpecialType", 20, "Special Type", 82},
                                             {"Tag", 20, "Tag", 52}}};

// The edit belongs to AParent, which deletes it with its other children.
QLineEdit* ReadOnlyEdit(QWidget* AParent, const char* AName)
{
    auto* e = new QLineEdit(AParent);
    e->setObjectName(QLatin1String(AName));
    S_SetReadOnlyLook(*e);
    return e;
}

} // namespace

// FDataSource is built from FDataSet's raw pointer. That works because the header declares
// FDataSet first: members are initialised in order of declaration and destroyed in reverse.
TfrmDomValueListBrwKW::TfrmDomValueListBrwKW(QWidget* AParent)
    : QDialog(AParent), FDataSet(std::make_unique<db::MemDataSet>()),
      FDataSource(std::make_unique<db::DataSource>(FDataSet.get())), FModel(std::make_unique<db::DataSetTableModel>())
{
    setObjectName(QStringLiteral("frmDomValueListBrwKW"));
    setWindowTitle(QStringLiteral("Domain Value List Browser"));
    FDataSet->SetName(QStringLiteral("inmDomainValueList"));
    for (const ColumnDef& c : cColumns) {
        db::Field& f =
            FDataSet->AddField(S_CreateSkemaField(QString::fromLatin1(c.Name), TFieldType::ftString, c.Size));
        f.SetDisplayLabel(QString::fromLatin1(c.Title));
    }

    edDomainName = ReadOnlyEdit(this, "edDomainName");
    edtValueListTypeName = ReadOnlyEdit(this, "edtValueListTypeName");
    edtValueListTypeItemPrefix = ReadOnlyEdit(this, "edtValueListTypeItemPrefix");
    edtValueListSortOrder = ReadOnlyEdit(this, "edtValueListSortOrder");
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Domain:"), edDomainName);
    form->addRow(QStringLiteral("Type Name:"), edtValueListTypeName);
    form->addRow(QStringLiteral("Item Type Prefix:"), edtValueListTypeItemPrefix);
    form->addRow(QStringLiteral("Sort Order:"), edtValueListSortOrder);

    grdValueListItems = new QTableView(this);
    grdValueListItems->setObjectName(QStringLiteral("grdValueListItems"));
    grdValueListItems->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdValueListItems->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Rows as high as a line of text, as in the other lists.
    grdValueListItems->verticalHeader()->setDefaultSectionSize(grdValueListItems->fontMetrics().height() + 8);
    FModel->SetDataSource(FDataSource.get());
    grdValueListItems->setModel(FModel.get());

    auto* buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Domain Value List Items:"), this));
    layout->addWidget(grdValueListItems, 1);
    layout->addWidget(buttons);
    resize(600, 400);
}

// The grid is a child widget, deleted only by the base class destructor, after the unique_ptr
// members are already gone. Hence the links are cut by hand here.
TfrmDomValueListBrwKW::~TfrmDomValueListBrwKW()
{
    // The grid lets go of the model before the model and its dataset go.
    grdValueListItems->setModel(nullptr);
    // With the source detached first, the model no longer follows the dataset when it closes.
    FModel->SetDataSource(nullptr);
    FDataSet->Close();
}

void TfrmDomValueListBrwKW::Init(const TDomainKW* ADomain)
{
    // Without a domain the dialog keeps what it showed before.
    if (!ADomain)
        return;
    // Null for a domain without a value list; the prefix then stays blank and no rows are added.
    const TDomainValueListKW* list = ADomain->ValueList();
    edDomainName->setText(S_ProperCase(ADomain->Name()));
    edtValueListTypeName->setText(ADomain->ValueListTypeName());
    edtValueListTypeItemPrefix->setText(list ? list->TypeItemPrefix() : QString());
    edtValueListSortOrder->setText(DomainLookupSortOrderToStr(ADomain->LookupSortOrder()));

    // Closing first lets Init run again on a dataset that an earlier call left open.
    FDataSet->Close();
    FDataSet->Open();
    // The values follow cColumns from Key to Tag. The special types are a set and are joined into
    // one text with commas.
    if (list)
        for (const TDomainValueListItemKW* item : *list)
            FDataSet->AppendRecord({item->Key(), item->DescText(), item->HintText(), item->FullTypeName(),
                                    DomainValueListItemSpecialTypeSetToStr(item->SpecialType()), item->Tag()});
    // Appending leaves the dataset at its end, so the view is brought back to the first item.
    FDataSet->First();
    // The designed widths, widened where a title or value needs more.
    grdValueListItems->resizeColumnsToContents();
    // Runs the pending layout now, because the last step subtracts the grid's width from the
    // dialog's and needs both up to date.
    layout()->activate();
    // Starts with what the grid needs besides its columns: the frame on both sides, the row header
    // and room for a vertical scroll bar, whether or not one is showing.
    int rowWidth = 2 * grdValueListItems->frameWidth() + grdValueListItems->verticalHeader()->sizeHint().width() +
                   style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (int i = 0; i < static_cast<int>(cColumns.size()); ++i) {
        // For Key, with a designed width of 80, contents needing 60 give 80 and contents needing
        // 150 give 150.
        grdValueListItems->setColumnWidth(
            i, std::max(cColumns[static_cast<size_t>(i)].Width, grdValueListItems->columnWidth(i)));
        rowWidth += grdValueListItems->columnWidth(i);
    }
    // The dialog's width less the grid's is what surrounds the grid. A dialog of 600 with a grid
    // of 580 leaves 20, so a rowWidth of 700 asks for 720.
    S_WidenWindowTo(*this, width() - grdValueListItems->width() + rowWidth);
}
