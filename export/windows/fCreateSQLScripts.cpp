/*
 * Shows SQL text for the user to copy, either a statement built for one table or a ready list of
 * grants. For a table, Init loads its meta model and then enables the Create SQL button, whose
 * handler hands the options to the statement builder and puts the resulting lines in the read-only
 * memo. For grants, InitGrants hides the options and fills the memo directly. Both reject and
 * closeEvent check whether the parent is an MDI frame, because closing takes another path there.
 * The registration function at the end ties the window and its Init to the action module.
 */
#include "fCreateSQLScripts.h"

#include "ERPModelExport.h"
#include "actions/dmTalvexActions.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TfrmCreateSQLScripts::TfrmCreateSQLScripts(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmCreateSQLScripts"));
    setWindowTitle(QStringLiteral("Create SQL Scripts for Table and Views"));
    auto* layout = new QVBoxLayout(this);

    gbSQLStatement = new QGroupBox(QStringLiteral("SQL-Statement"), this);
    gbSQLStatement->setObjectName(QStringLiteral("gbSQLStatement"));
    auto* form = new QFormLayout(gbSQLStatement);
    // This helper and the next one append their control to the form as they create it, so the
    // order of the calls below is the order of the rows on screen.
    auto check = [&](const char* AName, const QString& AText, bool AChecked) {
        auto* c = new QCheckBox(AText, gbSQLStatement);
        c->setObjectName(QString::fromLatin1(AName));
        c->setChecked(AChecked);
        form->addRow(c);
        return c;
    };
    auto edit = [&](const char* AName, const QString& ALabel, const QString& AText) {
        auto* e = new QLineEdit(AText, gbSQLStatement);
        e->setObjectName(QString::fromLatin1(AName));
        form->addRow(ALabel, e);
        return e;
    };
    cbCreateView = check("cbCreateView", QStringLiteral("to create a view"), false);
    cbReadableFieldNames = check("cbReadableFieldNames", QStringLiteral("with readable field names"), true);
    cbReadableViewNames = check("cbReadableViewNames", QStringLiteral("with readable view names"), true);
    cbUpperCase = check("cbUpperCase", QStringLiteral("Uppercase Statement"), false);
    edTableOwner = edit("edTableOwner", QStringLiteral("Table Owner:"), {});
    edViewPrefix = edit("edViewPrefix", QStringLiteral("prefix for created views:"), QStringLiteral("V_"));
    edClient = edit("edClient", QStringLiteral("add Client where clause"), {});
    cbAddSemicolon = check("cbAddSemicolon", QStringLiteral("add ';' at the end"), true);
    layout->addWidget(gbSQLStatement);

    memoShow = new QPlainTextEdit(this);
    memoShow->setObjectName(QStringLiteral("memoShow"));
    memoShow->setReadOnly(true);
    memoShow->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoShow->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memoShow->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoShow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoShow->setMinimumSize(QFontMetrics(memoShow->font()).horizontalAdvance(QLatin1Char('x')) * 70,
                             QFontMetrics(memoShow->font()).lineSpacing() * 16);
    layout->addWidget(memoShow, 1);

    auto* buttons = new QDialogButtonBox(this);
    auto button = [&](const char* AName, const QString& AIcon, const QString& AText, QDialogButtonBox::ButtonRole ARole) {
        auto* b = buttons->addButton(AText, ARole);
        b->setObjectName(QString::fromLatin1(AName));
        b->setIcon(S_ThemeIcon(AIcon));
        return b;
    };
    btnCopyToClipBoard = button("btnCopyToClipBoard", QStringLiteral("edit-copy"), QStringLiteral("Copy to Clipboard"),
                                QDialogButtonBox::ActionRole);
    btnSelectAll = button("btnSelectAll", QStringLiteral("edit-select-all"), QStringLiteral("Select All"),
                          QDialogButtonBox::ActionRole);
    btnCreateSQL = button("btnCreateSQL", QStringLiteral("system-run"), QStringLiteral("Create SQL"),
                          QDialogButtonBox::ApplyRole);
    btnClose = button("btnClose", QStringLiteral("window-close"), QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    btnCreateSQL->setDefault(true);
    layout->addWidget(buttons);

    // The button box's own accepted and rejected signals stay unconnected. Each button acts
    // through its clicked signal alone, so Close runs reject once, by way of btnCloseClick.
    connect(btnCreateSQL, &QPushButton::clicked, this, [this] { btnCreateSQLClick(); });
    connect(btnSelectAll, &QPushButton::clicked, this, [this] { btnSelectAllClick(); });
    connect(btnCopyToClipBoard, &QPushButton::clicked, this, [this] { btnCopyToClipBoardClick(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });
}

// Defined here because the header only forward-declares TERPModelExport, and the unique_ptr needs
// the complete type to delete it.
TfrmCreateSQLScripts::~TfrmCreateSQLScripts() = default;

// Loads the model by the repository name and keeps the source database name for the statement. The
// button is disabled first and enabled only on success, so after any false return no statement can
// be started from it. Another call replaces both the builder and the loaded model.
bool TfrmCreateSQLScripts::Init(const QString& AcxTableName, const QString& AcxSQLTableName,
                                TDD_TableType AixDD_TableType)
{
    btnCreateSQL->setEnabled(false);
    FTableName = AcxTableName;
    FSQLTableName = AcxSQLTableName;
    FDD_TableType = AixDD_TableType;
    // This only prefills the field. The statement takes the owner from the edit, so what the user
    // types there wins over the repository setting.
    if (TalvexRepoSetting)
        edTableOwner->setText(TalvexRepoSetting->SourceTableOwner);
    FERPSourceSQLStmt = std::make_unique<TERPSourceSQLStmt>();
    FERPModelExport = std::make_unique<TERPModelExport>();
    setWindowTitle(QStringLiteral("Prepare Table: ") + FTableName + QStringLiteral(" ..."));
    try {
        FERPModelExport->LoadMetaModel(FTableName);
    } catch (const std::exception&) {
        return false;
    }
    // The builder needs the table's entity; a model without one cannot give a statement.
    if (!FERPModelExport->Meta() || FERPModelExport->Meta()->EntitiesCount() < 1)
        return false;
    const auto* entity = static_cast<TEntityGenERP*>(FERPModelExport->Meta()->GetEntities(0));
    setWindowTitle(QStringLiteral("Show Table: ") + FTableName + QStringLiteral(" / ") + entity->Lbl());
    btnCreateSQL->setEnabled(true);
    return true;
}

void TfrmCreateSQLScripts::btnCreateSQLClick()
{
    // Repeats the conditions of Init, because this public method can also be called when Init has
    // not run or has returned false.
    if (!FERPModelExport || !FERPSourceSQLStmt || !FERPModelExport->Meta() || FERPModelExport->Meta()->EntitiesCount() < 1)
        return;
    using M = TERPSourceSQLStmtMode;
    QStringList lines;
    TERPSourceSQLStmt& b = *FERPSourceSQLStmt;
    b.MetaEntity = static_cast<TEntityGenERP*>(FERPModelExport->Meta()->GetEntities(0));
    b.SQLStmt = &lines;
    // The builder is kept between clicks, so the set starts empty each time. Otherwise an option
    // that was checked for one statement and then unchecked would still apply to the next.
    b.StmtModeSet = {};
    if (cbReadableFieldNames->isChecked())
        b.StmtModeSet.Include(M::ERPSourceSQLStmtMode_ReadableAttrNames);
    if (cbReadableViewNames->isChecked())
        b.StmtModeSet.Include(M::ERPSourceSQLStmtMode_ReadableEntityNames);
    if (cbCreateView->isChecked())
        b.StmtModeSet.Include(M::ERPSourceSQLStmtMode_CreateView);
    if (cbUpperCase->isChecked())
        b.StmtModeSet.Include(M::ERPSourceSQLStmtMode_UpperCase);
    if (cbAddSemicolon->isChecked())
        b.StmtModeSet.Include(M::ERPSourceSQLStmtMode_AddSemiCol);
    // Physical SAP BW tables have real columns like transparent ones; as their own type they would give a
    // SELECT without a single column.
    b.DD_TableType = IsPhysicalDBTableType(FDD_TableType) ? TDD_TableType::dd_tabletype_Transp : FDD_TableType;
    b.ViewPrefix = edViewPrefix->text();
    b.ERPClient = edClient->text();
    b.SAPTableOwner = edTableOwner->text();
    b.SQLTableName = FSQLTableName;
    // Without the repository's ERP type a pool table would be read from its own name instead of its pool.
    if (TalvexRepoSetting) {
        b.ERPType = TalvexRepoSetting->ERPType;
        b.SourceServerType = TalvexRepoSetting->SourceServerType;
    }
    b.FillSQLStmt();
    // The list is local to this method while the builder lives on as a member, so the pointer is
    // dropped before the list goes out of scope.
    b.SQLStmt = nullptr;
    memoShow->setPlainText(lines.join(u'\n'));
}

void TfrmCreateSQLScripts::btnSelectAllClick()
{
    // With the focus in the memo the selection is drawn as active and the keyboard's copy shortcut
    // acts on it.
    memoShow->setFocus();
    memoShow->selectAll();
}

void TfrmCreateSQLScripts::btnCopyToClipBoardClick()
{
    // Qt separates the lines of a selection with the Unicode paragraph separator, not with a line
    // feed. Without the replacement, other programs could receive the script without usable line
    // breaks.
    const QString text = memoShow->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
    if (QClipboard* clip = QGuiApplication::clipboard())
        clip->setText(text);
}

void TfrmCreateSQLScripts::btnCloseClick() { reject(); }

void TfrmCreateSQLScripts::reject()
{
    // As a child window the frame is what closes (and frees the window); Escape does the same.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->close();
        return;
    }
    QDialog::reject();
}

void TfrmCreateSQLScripts::closeEvent(QCloseEvent* AEvent)
{
    // A frame that closes asks its window first. A dialog answers that by rejecting itself, which for a
    // child window closes the frame again: inside its own close the frame refuses, and the window stayed
    // (Close, Escape, the title bar, Close All and a repository switch alike). A child window just goes.
    if (qobject_cast<QMdiSubWindow*>(parentWidget())) {
        QWidget::closeEvent(AEvent);
        return;
    }
    // QDialog's handler calls the virtual reject, which finds no frame here and therefore ends in
    // QDialog::reject.
    QDialog::closeEvent(AEvent);
}

// Works without Init, since the lines come complete from the caller. Enter now triggers the copy
// button, because the former default button is hidden.
void TfrmCreateSQLScripts::InitGrants(const QStringList& AStrings, bool AModal)
{
    gbSQLStatement->hide();
    btnCreateSQL->hide();
    btnCopyToClipBoard->setDefault(true);
    setWindowTitle(QStringLiteral("Grant SQL Script"));
    memoShow->setPlainText(AStrings.join(u'\n'));
    // The size has to be settled before centring, as hiding the option group changes it. A main
    // window centred at (960, 540) and a dialog of 600 by 400, whose own centre is (299, 199), put
    // the top left corner at (661, 341). Without a parent the position is left alone.
    if (QWidget* main = parentWidget() ? parentWidget()->window() : nullptr) {
        adjustSize();
        move(main->geometry().center() - rect().center());
    }
    // When AModal is false the window is only prepared, and showing it is up to the caller.
    if (AModal)
        S_ShowModal(*this);
}

// Keeps the order of the entries and gives one line for each. With the owner OWNER1 and the user
// READER, the entries "-- pool tables" and "T000" become "-- pool tables" and "GRANT SELECT ON
// OWNER1.T000 TO READER;".
QStringList TfrmCreateSQLScripts::GrantSQLLines(const QStringList& ATables, const QString& ATableOwner,
                                                const QString& AUserName)
{
    QStringList out;
    for (const QString& t : ATables)
        out << (t.startsWith(u'-') ? t
                                   : QStringLiteral("GRANT SELECT ON ") + ATableOwner + u'.' + t + QStringLiteral(" TO ") +
                                         AUserName + u';');
    return out;
}

// The capture copies the hook that is installed so far before the assignment replaces it. This is
// how the new hook can pass a call on to the earlier one without calling itself.
void RegisterCreateSQLScriptsWindow(TdmFrmTalvexActions& AActions)
{
    AActions.RegisterFormClass(QStringLiteral("TfrmCreateSQLScripts"),
                               {[] { return std::make_unique<TfrmCreateSQLScripts>(); }, TFormKindKW::fkMDIChild, false});
    // The table-window hook stays shared with other windows of one table: ours first, then the others.
    AActions.Hooks.InitTableWindow = [next = AActions.Hooks.InitTableWindow](
                                         QWidget* AWindow, const QString& ATableName, const QString& ASQLTableName,
                                         const QString& ATableTypeCode, QString& AError) {
        // The cast gives null for windows of other classes, which go on to the earlier hook. If
        // there is none the answer is true, so a window that nobody prepares counts as ready.
        if (auto* w = dynamic_cast<TfrmCreateSQLScripts*>(AWindow))
            return w->Init(ATableName, ASQLTableName, TDD_TableType_Enum::StringToType(ATableTypeCode));
        return next ? next(AWindow, ATableName, ASQLTableName, ATableTypeCode, AError) : true;
    };
}
