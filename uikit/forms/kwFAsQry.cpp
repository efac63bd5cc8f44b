/*
 * Builds a modal lookup over the assist query of a field's relationship link. Init must succeed
 * before the dialog is of use: it walks from the field to the link member and its query, then
 * gives that query to both qbeDataSet and dsAssist. From then on the callbacks of dsAssist place
 * the cursor, refresh the status line and switch the grid between showing rows and taking
 * criteria. Accepting ends in done, which transfers the current row. The query is borrowed, so the
 * destructor detaches from it.
 */
#include "kwFAsQry.h"

#include "application/kwDialogUtils.h"
#include "connections/kwADx.h"
#include "datasets/kwDatasetSkemaHelper.h"
#include "kwCompSaver.h"
#include "schemabank/kwSchBankFieldHelper.h"
#include "schemabank/kwSchBankRelatLink.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

namespace {

// The input query of the data-access layer (a dialog, or what tests install in its place).
bool AskText(const QString& ACaption, const QString& APrompt, QString& AValue)
{
    // The setter hands back the function it replaces, so the current one is read by swapping in
    // null and is reinstalled before it is called. Without an installed function the answer is
    // false, the same as for a cancelled input.
    TADxInputQueryKW ask = TADxQueryKW::SetInputQuery(nullptr);
    TADxQueryKW::SetInputQuery(ask);
    return ask && ask(ACaption, APrompt, AValue);
}

} // namespace

// The widgets are wired to dsAssist while it still has no dataset; Init supplies the query later,
// so nothing here may rely on one.
TfrmAssistQueryDlg::TfrmAssistQueryDlg(QWidget* AParent) : TFormBaseKW(AParent)
{
    setObjectName(QStringLiteral("frmAssistQueryDlg"));
    setWindowTitle(QStringLiteral("Assist Query Dialog"));
    qbeDataSet.SetMetaEntityView(TMetaEntityViewKW::MetaEntityViewNorm);
    qbeDataSet.SetMinRecordCount(0);

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(9, 9, 9, 9);
    pnlBackground = new QFrame(this);
    pnlBackground->setObjectName(QStringLiteral("pnlBackground"));
    static_cast<QFrame*>(pnlBackground)->setFrameShape(QFrame::StyledPanel);
    auto* back = new QVBoxLayout(pnlBackground);
    back->setContentsMargins(1, 1, 1, 1);
    pnlResolve = new QWidget(pnlBackground);
    pnlResolve->setObjectName(QStringLiteral("pnlResolve"));
    auto* resolve = new QHBoxLayout(pnlResolve);
    resolve->setContentsMargins(8, 8, 8, 4);
    QBEAssistController = new TQBEControllerKW(pnlResolve);
    QBEAssistController->setObjectName(QStringLiteral("QBEAssistController"));
    QBEAssistController->SetDataSource(&dsAssist);
    erAssistResolve = new TDBEntityResolveKW(pnlResolve);
    erAssistResolve->setObjectName(QStringLiteral("erAssistResolve"));
    erAssistResolve->SetDataSource(&dsAssist);
    resolve->addWidget(QBEAssistController);
    resolve->addWidget(erAssistResolve, 1);
    back->addWidget(pnlResolve);
    grdAssist = new TDBGridKW(pnlBackground);
    grdAssist->setObjectName(QStringLiteral("grdAssist"));
    grdAssist->setFrameShape(QFrame::NoFrame);
    grdAssist->SetOptionsKW({TOptDBGridKW::ogAllowQuerySort});
    grdAssist->SetEditing(false);
    grdAssist->SetDataSource(&dsAssist);
    grdAssistModel = &grdAssist->Model();
    back->addWidget(grdAssist, 1);
    pnlStatus = new QWidget(pnlBackground);
    pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
    auto* status = new QHBoxLayout(pnlStatus);
    status->setContentsMargins(4, 2, 4, 2);
    lblNoOfRecords = new QLabel(QStringLiteral("-"), pnlStatus);
    lblNoOfRecords->setObjectName(QStringLiteral("lblNoOfRecords"));
    lblLimitExceeded = new QLabel(QStringLiteral("-"), pnlStatus);
    lblLimitExceeded->setObjectName(QStringLiteral("lblLimitExceeded"));
    btnChangeLimit = new QToolButton(pnlStatus);
    btnChangeLimit->setObjectName(QStringLiteral("btnChangeLimit"));
    btnChangeLimit->setText(QStringLiteral("Change Limit"));
    btnChangeLimit->setAutoRaise(true);
    btnChangeLimit->hide();
    status->addWidget(lblNoOfRecords);
    status->addSpacing(8);
    status->addWidget(lblLimitExceeded);
    status->addStretch(1);
    status->addWidget(btnChangeLimit);
    // One layout per entity the dialog lists.
    TCompSaverGridKW* saver = S_AddGridLayoutSaver(grdAssist, pnlStatus);
    // The entity name is appended to the id, which keeps the layouts of different entities apart.
    // Without a dataset or meta entity the id stays as it came.
    saver->OnGetSettingID = [this](QString& AId) {
        if (db::DataSet* ds = grdAssist->DataSet())
            if (TEntityKW* entity = TDataSetSkemaHelperKW::MetaEntity(*ds))
                AId += entity->Name();
    };
    status->addWidget(saver);
    back->addWidget(pnlStatus);
    main->addWidget(pnlBackground, 1);

    pnlFooter = new QWidget(this);
    pnlFooter->setObjectName(QStringLiteral("pnlFooter"));
    auto* footer = new QHBoxLayout(pnlFooter);
    footer->setContentsMargins(0, 0, 0, 0);
    navAssist = new TDBNavigatorKW(pnlFooter);
    navAssist->setObjectName(QStringLiteral("navAssist"));
    navAssist->SetDataSource(&dsAssist);
    navAssist->SetVisibleButtons({TNavigateBtnKW::nbFirst, TNavigateBtnKW::nbPrior, TNavigateBtnKW::nbNext,
                                  TNavigateBtnKW::nbLast});
    footer->addWidget(navAssist);
    footer->addStretch(1);
    auto* buttons = new QDialogButtonBox(pnlFooter);
    buttons->setObjectName(QStringLiteral("pnlButtons"));
    btnOk = buttons->addButton(QStringLiteral("Select"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    footer->addWidget(buttons);
    main->addWidget(pnlFooter);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // An error raised by the click must not escape into Qt's event loop, so it runs inside
    // S_ShowErrors.
    connect(btnChangeLimit, &QToolButton::clicked, this, [this] { S_ShowErrors([this] { btnChangeLimitClick(); }); });
    connect(grdAssist, &QAbstractItemView::doubleClicked, this, [this] { grdAssistDblClick(); });
    dsAssist.OnStateChange = [this](db::DataSource&) { dsAssistStateChange(); };
    dsAssist.OnAfterQBEOnOff = [this](TDataSourceBaseKW&, bool on) { dsAssistAfterQBEOnOff(on); };

    // At least 346 by 380, and larger in whichever direction the layout needs: a size hint of 420
    // by 300 gives 420 by 380.
    resize(QSize(346, 380).expandedTo(sizeHint()));
    RefreshStatus();
}

TfrmAssistQueryDlg::~TfrmAssistQueryDlg()
{
    // Both callbacks capture this. They are cleared first so that detaching the grid and the query
    // cannot call back into a dialog being destroyed.
    dsAssist.OnStateChange = nullptr;
    dsAssist.OnAfterQBEOnOff = nullptr;
    // The grid is a child widget and is deleted by the QWidget destructor, after the member
    // dsAssist has gone, so it must let go of the data source here.
    grdAssist->SetDataSource(nullptr);
    // The assist query is the schema bank's and outlives the dialog: leave it without this QBE dataset.
    qbeDataSet.SetQueryDataSet(nullptr);
}

// The dialog lives on the stack for one lookup. When Init fails it is not shown modally, and the
// caller sees the same mrCancel as when the user cancels.
int TfrmAssistQueryDlg::Execute(TEntityKW* AEntity, db::Field* AField)
{
    TfrmAssistQueryDlg dlg;
    if (!dlg.Init(AEntity, AField))
        return mrCancel;
    return S_ShowModal(dlg) == QDialog::Accepted ? mrOk : mrCancel;
}

// Null until Init has found a query, so callers test the result.
TQueryKW* TfrmAssistQueryDlg::AssistQuery() const
{
    return qbeDataSet.QueryDataSet();
}

// Each step from field to query passes null on, so a null field, a field without a helper and a
// member without a link all end at the same error box. The link member is kept because done and
// the limit change need it later.
bool TfrmAssistQueryDlg::Init(TEntityKW* AEntity, db::Field* AField)
{
    oField = AField;
    // The label wins over the name: an entity CUST labelled Customer gives "Assist Customer", and
    // with an empty label "Assist CUST".
    setWindowTitle(QStringLiteral("Assist ") + (AEntity ? (AEntity->Lbl().isEmpty() ? AEntity->Name() : AEntity->Lbl())
                                                        : QString()));
    TFieldSkemaHelperImplKW* helper = AField ? TFieldSkemaHelperImplKW::GetSkemaHelperImpl(AField) : nullptr;
    oRelLinkMember = helper ? dynamic_cast<TRelatLinkMemberKW*>(helper->RelatLinkMember()) : nullptr;
    oRelLink = oRelLinkMember ? oRelLinkMember->RelatLink() : nullptr;
    db::DataSet* assist = oRelLink ? oRelLink->AssistDataSet() : nullptr;
    if (!assist) {
        S_EBox(QStringLiteral("AssistDataSet not assigned!!"));
        done(QDialog::Rejected);
        return false;
    }
    auto* query = dynamic_cast<TQueryKW*>(assist);
    if (!query) {
        S_EBox(QStringLiteral("AssistDataSet not of type TQueryKW!!"));
        done(QDialog::Rejected);
        return false;
    }
    // This comes first because AssistQuery reads the query from qbeDataSet, and a state change
    // fired by the assignments to dsAssist needs AssistQuery.
    qbeDataSet.SetQueryDataSet(query);
    oRelLinkMember->SyncAssistDataSet(query, FMaxRecords);
    dsAssist.SetQBEDataSet(&qbeDataSet);
    dsAssist.SetQueryDataSet(query);
    dsAssist.SetDataSet(query);
    lClearQBE = true;
    grdAssist->resizeColumnsToContents();
    // Called directly so that the cursor column and the status line are right even if the
    // assignments raised no state change.
    dsAssistStateChange();
    return true;
}

// The Select button and the double click both arrive here through accept, so the transfer has one
// place. Rejected skips it.
void TfrmAssistQueryDlg::done(int r)
{
    if (r == QDialog::Accepted && oRelLinkMember) {
        // The transfer must not lose the choice silently: a failure keeps the dialog open.
        if (!S_ShowErrors([this] { oRelLinkMember->TransferAssistRecordInternal(); }))
            return;
    }
    TFormBaseKW::done(r);
}

void TfrmAssistQueryDlg::grdAssistDblClick()
{
    // A double click while criteria are being typed must not choose a row, nor may one on a closed
    // or empty query.
    if (dsAssist.DisplayMode() == TDataSourceKWDisplayMode::DataSourceKWDispData && AssistQuery() &&
        AssistQuery()->Active() && !AssistQuery()->IsEmpty())
        accept();
}

void TfrmAssistQueryDlg::dsAssistAfterQBEOnOff(bool ASetQBEOnOff)
{
    if (ASetQBEOnOff) {
        // Criteria are typed into the grid.
        grdAssist->SetEditing(true);
        // Only the first switch after Init clears; on later ones this code leaves the user's
        // criteria alone.
        if (lClearQBE) {
            // The cached assist query may still hold conditions of an earlier use.
            lClearQBE = false;
            dsAssist.QBEClear();
        }
    } else {
        grdAssist->setFocus();
        grdAssist->SetEditing(false);
    }
    navAssist->SetVisibleButtons({TNavigateBtnKW::nbFirst, TNavigateBtnKW::nbPrior, TNavigateBtnKW::nbNext,
                                  TNavigateBtnKW::nbLast});
    // Enter follows the mode: it presses the QBE button during criteria entry and Select
    // otherwise. Auto-default is switched too, because in a QDialog an auto-default button can
    // take Enter without having been set as default.
    btnOk->setDefault(!ASetQBEOnOff);
    btnOk->setAutoDefault(!ASetQBEOnOff);
    QBEAssistController->QBEButton()->setDefault(ASetQBEOnOff);
}

// Moves the cursor to the column of the link's search attribute and keeps the row: from row 4,
// column 0, with the attribute in column 2, it goes to row 4, column 2. Without a current cell row
// 0 is used, and without a matching column the cursor stays.
void TfrmAssistQueryDlg::dsAssistStateChange()
{
    if (oRelLinkMember && AssistQuery() && oRelLinkMember->SearchAttrLink())
        if (db::Field* f = AssistQuery()->FindField(oRelLinkMember->SearchAttrLink()->Name()))
            for (int c = 0; c < grdAssistModel->columnCount(); ++c)
                if (grdAssistModel->FieldOfColumn(c) == f) {
                    const QModelIndex cur = grdAssist->currentIndex();
                    grdAssist->setCurrentIndex(grdAssistModel->index(cur.isValid() ? cur.row() : 0, c));
                    break;
                }
    RefreshStatus();
}

// Starts from blank, so a closed or missing query shows no leftover figures and offers no limit
// change.
void TfrmAssistQueryDlg::RefreshStatus()
{
    lblNoOfRecords->clear();
    lblLimitExceeded->clear();
    btnChangeLimit->hide();
    TQueryKW* q = AssistQuery();
    if (!q || !q->Active())
        return;
    QString records, limit;
    q->GetStatusStringsForMaxRecordLimit(records, limit);
    lblNoOfRecords->setText(records);
    lblLimitExceeded->setText(limit);
    lblLimitExceeded->setVisible(!limit.isEmpty());
    btnChangeLimit->show();
}

void TfrmAssistQueryDlg::btnChangeLimitClick()
{
    QString text = QString::number(FMaxRecords);
    if (!AskText(QStringLiteral("Max. Records to Fetch"), QStringLiteral("Please define the max. records to fetch:"),
                 text)) {
        RefreshStatus();
        return;
    }
    bool ok = false;
    // Text that is no int falls back to 5000: "abc", an empty input, "12,000" and the too large
    // 3000000000 all fail here.
    int value = text.trimmed().toInt(&ok);
    if (!ok)
        value = 5000;
    FMaxRecords = value;
    // An unchanged limit ends here, which spares the query another synchronisation.
    if (AssistQuery() && value == AssistQuery()->MaxRecords())
        return;
    // Entering 0 while the query's limit is 5000 passes the test above and is raised to 1 before
    // it reaches the link.
    if (FMaxRecords <= 0)
        FMaxRecords = 1;
    if (oRelLinkMember && AssistQuery())
        oRelLinkMember->SyncAssistDataSet(AssistQuery(), FMaxRecords);
    RefreshStatus();
}
