#pragma once
// The table property list: chosen properties of every field of one table as delimited lines in a memo,
// from which the user copies them. Nothing is written to a file.
//
// The table's model comes from the model exporter of a higher layer through LoadModel, which the program
// installs; the window owns what it answers and frees it with itself.
#include "actions/dmTalvexActions.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class TERPModelExportBase;
class TEntityGenERP;

enum class TTablePropKW {
    Pos,
    FieldName,
    FieldLbl,
    FieldDesc,
    PKey,
    Req,
    Len,
    Dec,
    DatatypeERP,
    DatatypeDB,
    DomainName,
    DomainLbl,
    DomainPhysType
};

class TfrmTablePropExport : public QWidget, public TBrowserWindowKW
{
public:
    // Builds the export model of the named table; raises when it cannot (an empty or unknown name).
    using TLoadModelKW = std::function<std::unique_ptr<TERPModelExportBase>(const QString& ATableName)>;
    static TLoadModelKW& LoadModel();

    explicit TfrmTablePropExport(QWidget* AParent = nullptr);
    ~TfrmTablePropExport() override;

    QString BrowserObjectKey() const override { return FDD_TableName; }
    QSize sizeHint() const override { return {760, 460}; }

    // Prepares the window for a table; raises when its model cannot be built.
    void Init(const QString& ADD_TableName, const QString& ADD_SQL_TableName, const QString& ADD_TableType);

    // The names of the properties, in their order: check-list items and header texts alike.
    static const QStringList& PropertyNames();
    // The lines for the chosen properties (indexes into PropertyNames) of every field of AEntity.
    static QStringList BuildLines(const TEntityGenERP& AEntity, const QList<int>& AChosen, QChar ADelimiter,
                                  bool AAddHeader);
    // A value made fit for one delimited cell: line breaks become "|", the delimiter ";".
    static QString CleanValue(const QString& AValue, QChar ADelimiter);

    void btnCreateListClick();
    void btnSelectAllClick();
    void btnCopyToClipBoardClick();

    QPlainTextEdit* memoShow;
    QCheckBox* cbAddHeader;
    QRadioButton* rbDelimiterTab;
    QRadioButton* rbDelimiterComma;
    QListWidget* clbProperties;
    QPushButton* btnSelectAll;
    QPushButton* btnCopyToClipBoard;
    QPushButton* btnCreateList;
    QPushButton* btnClose;

private:
    const TEntityGenERP* Entity() const;

    QString FDD_TableName;
    QString FDD_SQL_TableName;
    QString FDD_TableType;
    std::unique_ptr<TERPModelExportBase> FERPModelExport;
};
