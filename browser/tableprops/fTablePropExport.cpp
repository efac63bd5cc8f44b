/*
 * Shows chosen properties of the fields of one table as delimited text in a read-only memo, from
 * which the user copies it. Init has to run first: it refills the check list, gets the table's
 * model from the installed loader and enables the create button only when an entity was found. The
 * create button turns the ticked rows into property indexes and hands them to BuildLines, which
 * walks the entity field by field and cleans each value before joining. A row of the check list,
 * an index into PropertyNames and a value of TTablePropKW are the same number, so the three must
 * keep one order.
 */
#include "fTablePropExport.h"

#include "ERPModelExportBase.h"
#include "TalvexMetObjGen.h"
#include "application/kwLook.h"
#include "utils/kwError.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Returns a reference, so assigning to the result installs the loader. It stays empty until then,
// and Init raises on an empty one.
TfrmTablePropExport::TLoadModelKW& TfrmTablePropExport::LoadModel()
{
    static TLoadModelKW load;
    return load;
}

// BuildLines casts an index into this list to TTablePropKW, so both must run in the same order:
// index 4 is "PKey" here and TTablePropKW::PKey there. A name inserted in only one of them would
// put the later values under wrong headers.
const QStringList& TfrmTablePropExport::PropertyNames()
{
    static const QStringList names{QStringLiteral("Pos"),
                                   QStringLiteral("Field Name"),
                                   QStringLiteral("Field Lbl"),
                                   QStringLiteral("Field Desc"),
                                   QStringLiteral("PKey"),
                                   QStringLiteral("Req"),
                                   QStringLiteral("Len"),
                                   QStringLiteral("Dec"),
                                   QStringLiteral("Datatype ERP"),
                                   QStringLiteral("Datatype DB"),
                                   QStringLiteral("Domain Name"),
                                   QStringLiteral("Domain Lbl"),
                                   QStringLiteral("Domain phys Type")};
    return names;
}

TfrmTablePropExport::TfrmTablePropExport(QWidget* AParent) : QWidget(AParent)
{
    setObjectName(QStringLiteral("frmTablePropExport"));
    setWindowTitle(QStringLiteral("Create delimited List of selected Table Properties"));
    setMinimumSize(496, 434);

    auto* switches = new QWidget(this);
    switches->setObjectName(QStringLiteral("pnlSwitches"));
    auto* sv = new QVBoxLayout(switches);
    sv->setContentsMargins(0, 0, 0, 0);
    cbAddHeader = new QCheckBox(QStringLiteral("Add Column Headers"), switches);
    cbAddHeader->setObjectName(QStringLiteral("cbAddHeader"));
    cbAddHeader->setChecked(true);
    sv->addWidget(cbAddHeader);
    auto* delimiter = new QGroupBox(QStringLiteral("Delimiter"), switches);
    delimiter->setObjectName(QStringLiteral("rbDelimiter"));
    auto* dv = new QVBoxLayout(delimiter);
    rbDelimiterTab = new QRadioButton(QStringLiteral("Tab"), delimiter);
    rbDelimiterTab->setObjectName(QStringLiteral("rbDelimiterTab"));
    // Both radio buttons share the group box as parent, which makes them exclusive in Qt;
    // btnCreateListClick therefore asks only the comma button.
    rbDelimiterTab->setChecked(true);
    rbDelimiterComma = new QRadioButton(QStringLiteral("Comma"), delimiter);
    rbDelimiterComma->setObjectName(QStringLiteral("rbDelimiterComma"));
    dv->addWidget(rbDelimiterTab);
    dv->addWidget(rbDelimiterComma);
    sv->addWidget(delimiter);
    clbProperties = new QListWidget(switches);
    clbProperties->setObjectName(QStringLiteral("clbProperties"));
    sv->addWidget(clbProperties, 1);

    memoShow = new QPlainTextEdit(this);
    memoShow->setObjectName(QStringLiteral("memoShow"));
    memoShow->setReadOnly(true);
    memoShow->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoShow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoShow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

    auto* buttons = new QDialogButtonBox(this);
    btnSelectAll = buttons->addButton(QStringLiteral("Select All"), QDialogButtonBox::ActionRole);
    btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    btnSelectAll->setIcon(S_ThemeIcon(QStringLiteral("edit-select-all")));
    btnCopyToClipBoard = buttons->addButton(QStringLiteral("Copy to Clipboard"), QDialogButtonBox::ActionRole);
    btnCopyToClipBoard->setObjectName(QStringLiteral("btnCopyToClipBoard"));
    btnCopyToClipBoard->setIcon(S_ThemeIcon(QStringLiteral("edit-copy")));
    btnCreateList = buttons->addButton(QStringLiteral("Create List"), QDialogButtonBox::ApplyRole);
    btnCreateList->setObjectName(QStringLiteral("btnCreateList"));
    btnCreateList->setDefault(true);
    // Stays off until Init has found an entity to list.
    btnCreateList->setEnabled(false);
    btnClose = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setIcon(S_ThemeIcon(QStringLiteral("window-close")));
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
    connect(btnCopyToClipBoard, &QPushButton::clicked, this, [this] { btnCopyToClipBoardClick(); });
    connect(btnCreateList, &QPushButton::clicked, this, [this] { btnCreateListClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });

    auto* top = new QHBoxLayout;
    top->addWidget(switches);
    top->addWidget(memoShow, 1);
    auto* v = new QVBoxLayout(this);
    v->addLayout(top, 1);
    v->addWidget(buttons);
}

TfrmTablePropExport::~TfrmTablePropExport() = default;

void TfrmTablePropExport::Init(const QString& ADD_TableName, const QString& ADD_SQL_TableName,
                               const QString& ADD_TableType)
{
    // The list is rebuilt for each table, so ticks made for an earlier table do not carry over.
    clbProperties->clear();
    for (const QString& name : PropertyNames()) {
        auto* item = new QListWidgetItem(name, clbProperties);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    btnCreateList->setEnabled(false);
    FDD_TableType = ADD_TableType;
    FDD_TableName = ADD_TableName;
    FDD_SQL_TableName = ADD_SQL_TableName;
    // The old model goes before the loader runs. If the loader raises, Entity() then answers null
    // instead of the previous table's entity under the new name.
    FERPModelExport.reset();
    setWindowTitle(QStringLiteral("Prepare Table: ") + ADD_TableName + QStringLiteral(" ..."));
    // Calling an empty std::function would throw a bare bad_function_call; this check gives a
    // readable message instead.
    if (!LoadModel())
        SchemabankError(QStringLiteral("The table model cannot be built: no model exporter is installed."));
    FERPModelExport = LoadModel()(ADD_TableName);
    const TEntityGenERP* entity = Entity();
    setWindowTitle(QStringLiteral("Show Table: ") + ADD_TableName + QStringLiteral(" / ") +
                   (entity ? entity->Lbl() : QString()));
    btnCreateList->setEnabled(entity != nullptr);
}

// Prefers the entity that bears the requested name and falls back to the first one of the model.
// The result is null without a model, without its meta data or when the model holds no entities.
const TEntityGenERP* TfrmTablePropExport::Entity() const
{
    if (!FERPModelExport || !FERPModelExport->Meta())
        return nullptr;
    TModelsmithERP* meta = FERPModelExport->Meta();
    if (TEntityGenERP* e = meta->EntityByName(FDD_TableName))
        return e;
    return meta->EntitiesCount() > 0 ? meta->GetEntities(0) : nullptr;
}

// Line breaks are replaced before the delimiter, and "\r\n" before its single characters, so a
// Windows line break gives one bar and not two. With a comma as delimiter "a,b\r\nc" becomes
// "a;b|c"; with a tab the comma stays.
QString TfrmTablePropExport::CleanValue(const QString& AValue, QChar ADelimiter)
{
    QString s = AValue;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("|"));
    s.replace(QLatin1Char('\r'), QLatin1Char('|'));
    s.replace(QLatin1Char('\n'), QLatin1Char('|'));
    // One pass over the text: two breaks in a row shrink to one bar, four leave two. A "||" that
    // was already part of the value shrinks as well.
    s.replace(QStringLiteral("||"), QStringLiteral("|"));
    s.replace(ADelimiter, QLatin1Char(';'));
    return s;
}

namespace {

// AField must lie below AttributeLinksCount(). A field may have no domain; its domain columns then
// stay empty while the columns read from the link are still filled.
QString PropertyValue(const TEntityGenERP& AEntity, int AField, TTablePropKW AProp)
{
    const TAttributeLinkGenERP* link = AEntity.GetAttributeLinks(AField);
    const TDomainGenERP* dom = link->Domain();
    switch (AProp) {
    case TTablePropKW::Pos:
        // The position counts from zero, so the first field shows 0.
        return QString::number(AField);
    case TTablePropKW::FieldName:
        return link->Name();
    case TTablePropKW::FieldLbl:
        return link->Lbl();
    case TTablePropKW::FieldDesc:
        return link->Long_Desc;
    case TTablePropKW::PKey:
        return link->PKey() ? QStringLiteral("X") : QString();
    case TTablePropKW::Req:
        return link->Required() ? QStringLiteral("X") : QString();
    case TTablePropKW::Len:
        return dom ? QString::number(dom->Len()) : QString();
    case TTablePropKW::Dec:
        return dom ? QString::number(dom->Dec()) : QString();
    case TTablePropKW::DatatypeERP:
        return dom ? dom->DD_DataType_ERP : QString();
    case TTablePropKW::DatatypeDB:
    // Both columns read the same domain member, so they show equal text when both are ticked.
    case TTablePropKW::DomainPhysType:
        return dom ? dom->DD_DataType_SourceDB : QString();
    case TTablePropKW::DomainName:
        return dom ? dom->Name() : QString();
    case TTablePropKW::DomainLbl:
        return dom ? dom->Lbl() : QString();
    }
    return {};
}

// The delimiter stands only between values, and an empty value keeps its place: "A", "" and "C"
// give "A,,C". Each value is cleaned before it is joined, so a delimiter inside a value cannot
// shift the columns.
QString JoinLine(const QStringList& AValues, QChar ADelimiter)
{
    QString line;
    for (int i = 0; i < AValues.size(); ++i) {
        if (i > 0)
            line += ADelimiter;
        line += TfrmTablePropExport::CleanValue(AValues[i], ADelimiter);
    }
    return line;
}

} // namespace

// Testing each known index against AChosen also drops duplicates and indexes out of range: {5, 1,
// 1, 99} gives columns 1 and 5. With nothing chosen, each field still gives a line, which is
// empty.
QStringList TfrmTablePropExport::BuildLines(const TEntityGenERP& AEntity, const QList<int>& AChosen, QChar ADelimiter,
                                            bool AAddHeader)
{
    QList<int> chosen;
    for (int i = 0; i < PropertyNames().size(); ++i)
        if (AChosen.contains(i))
            chosen << i; // always in the table's order, whatever order the caller gave
    QStringList lines;
    if (AAddHeader) {
        QStringList header;
        for (int p : chosen)
            header << PropertyNames()[p];
        lines << JoinLine(header, ADelimiter);
    }
    for (int f = 0; f < AEntity.AttributeLinksCount(); ++f) {
        QStringList values;
        for (int p : chosen)
            values << PropertyValue(AEntity, f, TTablePropKW(p));
        lines << JoinLine(values, ADelimiter);
    }
    return lines;
}

void TfrmTablePropExport::btnCreateListClick()
{
    memoShow->clear();
    const TEntityGenERP* entity = Entity();
    if (!entity)
        return;
    // The row number serves as property index because Init filled the list from PropertyNames in
    // order.
    QList<int> chosen;
    for (int i = 0; i < clbProperties->count(); ++i)
        if (clbProperties->item(i)->checkState() == Qt::Checked)
            chosen << i;
    const QChar delimiter = rbDelimiterComma->isChecked() ? QLatin1Char(',') : QLatin1Char('\t');
    memoShow->setPlainText(BuildLines(*entity, chosen, delimiter, cbAddHeader->isChecked()).join(QLatin1Char('\n')));
}

void TfrmTablePropExport::btnSelectAllClick()
{
    // With the focus on the memo, the selection shows as active and the keyboard's copy command
    // reaches it.
    memoShow->setFocus();
    memoShow->selectAll();
}

void TfrmTablePropExport::btnCopyToClipBoardClick()
{
    // Qt copies just the selected text; without a selection the clipboard keeps its content.
    memoShow->copy();
}
