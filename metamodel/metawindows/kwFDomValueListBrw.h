#pragma once
// The read-only browser of one domain's value list: the list's type names and sort order above a grid
// with one row per item, in definition order.
#include "db/MemDataSet.h"

#include <QDialog>
#include <memory>

class QLineEdit;
class QPushButton;
class QTableView;
class TDomainKW;

namespace db {
class DataSource;
class DataSetTableModel;
} // namespace db

class TfrmDomValueListBrwKW : public QDialog
{
public:
    explicit TfrmDomValueListBrwKW(QWidget* AParent = nullptr);
    ~TfrmDomValueListBrwKW() override;

    // Shows ADomain's value list; a domain without one shows its name and no rows.
    void Init(const TDomainKW* ADomain);

    db::MemDataSet& inmDomainValueList() { return *FDataSet; }

    QLineEdit* edDomainName;
    QLineEdit* edtValueListTypeName;
    QLineEdit* edtValueListTypeItemPrefix;
    QLineEdit* edtValueListSortOrder;
    QTableView* grdValueListItems;
    QPushButton* btnOk;

    // Escape answers as OK does.
    void reject() override { accept(); }

private:
    std::unique_ptr<db::MemDataSet> FDataSet;
    std::unique_ptr<db::DataSource> FDataSource;
    std::unique_ptr<db::DataSetTableModel> FModel;
};
