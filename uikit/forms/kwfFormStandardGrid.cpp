/*
 * Extends the edit form with a grid over one entity, a search row (QBE), a detail panel and a
 * status line. The live query qryDaten feeds the controls through dsDaten, which can switch to the
 * search rows in qbeDaten, while dsDatenQbe stays on those rows for the filter panel. InitForm
 * binds the entity and opens both datasets; InitFilter comes after it, as it builds its field
 * lists from that query. From then on the query's events drive the form: scrolling moves the
 * grid's current cell, opening, posting and cancelling refresh the status texts, and deleting
 * checks the user's rights first.
 */
#include "kwfFormStandardGrid.h"

#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"
#include "connections/kwADx.h"
#include "utils/kwError.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QScopedValueRollback>

#include <algorithm>
#include <utility>

TfrmStandardGridKW::TfrmStandardGridKW(QWidget* AParent) : TfrmStandardEditKW(AParent)
{
    setObjectName(QStringLiteral("frmStandardGrid"));
    qryDaten.SetName(QStringLiteral("qryDaten"));
    qbeDaten.SetName(QStringLiteral("qbeDaten"));
    qryDaten.SetMetaSource(&MetaSource());
    qryDaten.SetMetaEntityView(TMetaEntityViewKW::MetaEntityViewNorm);
    // The query starts read-only to match the grid; DoBeforeEditModeChange changes both together.
    qryDaten.SetUpdateOptionsReadOnly(true);
    // Posted inserts, edits and deletes reach the entity's table through the live query's own write-back
    // (by primary key, every value bound); read-only mode makes the query read-only.
    qbeDaten.SetMetaSource(&MetaSource());
    qbeDaten.SetMinRecordCount(0);
    dsDaten.SetQueryDataSet(&qryDaten);
    dsDaten.SetQBEDataSet(&qbeDaten);
    dsDatenQbe.SetDataSet(&qbeDaten);
    new TFormDataSetLinkKW(qryDaten, this);

    pnlQbe = new QWidget(this);
    pnlQbe->setObjectName(QStringLiteral("pnlQbe"));
    auto* qbeLay = new QHBoxLayout(pnlQbe);
    qbeLay->setContentsMargins(4, 2, 4, 2);
    QbeControllerFilter = new TQBEControllerKW(pnlQbe);
    QbeControllerFilter->setObjectName(QStringLiteral("QbeControllerFilter"));
    QbeControllerFilter->setToolTip(QStringLiteral("Start query with parameters defined in fields"));
    QbeControllerFilter->SetDataSource(&dsDatenQbe);
    qbeLay->addWidget(QbeControllerFilter, 0, Qt::AlignBottom);
    qbeLay->addStretch(1);
    QbeControllerGrid = new TQBEControllerKW(pnlQbe);
    QbeControllerGrid->setObjectName(QStringLiteral("QbeControllerGrid"));
    QbeControllerGrid->setToolTip(QStringLiteral("Change grid between DATA and QBE mode"));
    QbeControllerGrid->SetDataSource(&dsDaten);
    qbeLay->addWidget(QbeControllerGrid, 0, Qt::AlignBottom);
    ClientLayout->addWidget(pnlQbe);

    splitterDetails = new QSplitter(Qt::Horizontal, this);
    splitterDetails->setObjectName(QStringLiteral("splitterDetails"));
    // The meta-driven grid: titles, widths and read-only colours from the meta model, sorting by title,
    // in-cell editing through the field controls and, when asked for, the multi-cell fill handle.
    grdData = new TDBGridKW(splitterDetails);
    grdData->setObjectName(QStringLiteral("grdData"));
    // The option is added to the set already there, so the grid's other options survive.
    grdData->SetOptionsKW(grdData->OptionsKW() | TOptDBGridKWSet{TOptDBGridKW::ogAllowQuerySort});
    grdData->SetDataSource(&dsDaten);
    grdData->SetEditing(false);
    grdDataModel = &grdData->Model();
    pnlDetail = new QWidget(splitterDetails);
    pnlDetail->setObjectName(QStringLiteral("pnlDetail"));
    auto* detailLay = new QVBoxLayout(pnlDetail);
    detailLay->setContentsMargins(4, 0, 0, 0);
    pcDetails = new QTabWidget(pnlDetail);
    pcDetails->setObjectName(QStringLiteral("pcDetails"));
    auto* ts = new QWidget;
    ts->setObjectName(QStringLiteral("tsDetail"));
    pcDetails->addTab(ts, QStringLiteral("Detail"));
    detailLay->addWidget(pcDetails);
    splitterDetails->setStretchFactor(0, 3);
    splitterDetails->setStretchFactor(1, 2);
    // Remembers the width the user dragged to, which ShowDetails uses the next time the panel
    // opens.
    connect(splitterDetails, &QSplitter::splitterMoved, this, [this] { FDetailWidth = pnlDetail->width(); });
    ClientLayout->addWidget(splitterDetails, 1);

    auto* status = new QWidget(this);
    status->setObjectName(QStringLiteral("pnlStatus"));
    auto* statusLay = new QHBoxLayout(status);
    statusLay->setContentsMargins(6, 2, 6, 2);
    lblNoOfRecords = new QLabel(QStringLiteral("-"), status);
    lblNoOfRecords->setObjectName(QStringLiteral("lblNoOfRecords"));
    lblLimitExceeded = new QLabel(status);
    lblLimitExceeded->setObjectName(QStringLiteral("lblLimitExceeded"));
    QFont bold = lblLimitExceeded->font();
    bold.setBold(true);
    lblLimitExceeded->setFont(bold);
    btnChangeLimit = new QToolButton(status);
    btnChangeLimit->setObjectName(QStringLiteral("btnChangeLimit"));
    btnChangeLimit->setText(QStringLiteral("Change Limit"));
    btnChangeLimit->setAutoRaise(true);
    connect(btnChangeLimit, &QToolButton::clicked, this, [this] { btnChangeLimitClick(); });
    statusLay->addWidget(lblNoOfRecords);
    statusLay->addWidget(lblLimitExceeded);
    statusLay->addStretch(1);
    statusLay->addWidget(btnChangeLimit);
    ClientLayout->addWidget(status);

    auto* nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("pnlNavigator"));
    auto* navLay = new QHBoxLayout(nav);
    navLay->setContentsMargins(4, 0, 6, 2);
    dbnavDaten = new TDBNavigatorKW(nav);
    dbnavDaten->setObjectName(QStringLiteral("dbnavDaten"));
    dbnavDaten->SetDataSource(&dsDaten);
    using B = TNavigateBtnKW;
    dbnavDaten->SetVisibleButtons(TNavButtonSetKW{B::nbFirst, B::nbPrior, B::nbNext, B::nbLast, B::nbInsert,
                                                  B::nbDelete, B::nbEdit, B::nbPost, B::nbCancel});
    navLay->addWidget(dbnavDaten);
    csGridDataSaver = new TCompSaverGridKW(nav);
    csGridDataSaver->setObjectName(QStringLiteral("csGridDataSaver"));
    csGridDataSaver->setToolTip(QStringLiteral("Grid Layout"));
    csGridDataSaver->OnGetSettingID = [this](QString& AId) { csGridDataSaverGetSettingID(AId); };
    navLay->addWidget(csGridDataSaver);
    navLay->addStretch(1);
    pnlExpertMode = new QLabel(QStringLiteral("Expert Mode"), nav);
    pnlExpertMode->setObjectName(QStringLiteral("pnlExpertMode"));
    pnlExpertMode->hide();
    navLay->addWidget(pnlExpertMode);
    ClientLayout->addWidget(nav);

    DBEntityResolve = new TDBEntityResolveKW(pnlStandardResolve);
    DBEntityResolve->setObjectName(QStringLiteral("DBEntityResolve"));
    DBEntityResolve->SetMetaSource(&MetaSource());
    DBEntityResolve->SetDataSource(&dsDaten);
    pnlStandardResolve->layout()->addWidget(DBEntityResolve);

    // One handler serves all three events, since each can leave the record texts or the
    // expert-mode field flags out of date.
    auto afterChange = [this](db::DataSet&) { qryDatenTestExpertMode(); };
    qryDaten.AfterOpen = afterChange;
    qryDaten.AfterPost = afterChange;
    qryDaten.AfterCancel = afterChange;
    qryDaten.AfterScroll = [this](db::DataSet&) { SyncGridToCursor(); };
    qryDaten.BeforeDelete = [this](db::DataSet&) { qryDatenBeforeDelete(); };

    // Single shot, so a burst of resizes ends in one run after the last of them, as
    // pnlDetailResize restarts the timer each time.
    timerDetail.setSingleShot(true);
    connect(&timerDetail, &QTimer::timeout, this, [this] {
        // Checked again here because the panel may have been switched off between the start of the
        // timer and its end.
        if (!FDetailFields || FormViewMode() != TFormViewModeKW::fvmGridDetail)
            return;
        // The flag is cleared before the rebuild, so a height change that the rebuild itself
        // causes can set it again and is not lost.
        if (std::exchange(FRebuildDetailPages, false)) {
            ++FDetailRebuilds;
            FDetailFields->BuildDetailPages(pcDetails);
        } else {
            ++FDetailResizes;
            FDetailFields->UpdateFieldWidths();
        }
    });
    // Dragging the splitter resizes the panel without resizing the form, so the panel is watched
    // too. The application-wide filter of the base class reports the same event as well;
    // pnlDetailResize drops the repeat because the size is already stored.
    pnlDetail->installEventFilter(this);

    // Matches the initial mode, fvmOnlyGrid. The detail fields do not exist yet, which HideDetails
    // allows for.
    HideDetails();
    tbtnStandardViewDetails->setVisible(true);
}

TfrmStandardGridKW::~TfrmStandardGridKW()
{
    // Removed first, so that deleting the panel below does not come back through this filter.
    pnlDetail->removeEventFilter(this);
    // The controls go first: the data sources and datasets they follow are members of this form.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    // The handlers capture this form, and the query is destroyed only after this body. Clearing
    // them keeps a late event from calling into a form whose controls are gone.
    qryDaten.AfterOpen = nullptr;
    qryDaten.AfterPost = nullptr;
    qryDaten.AfterCancel = nullptr;
    qryDaten.AfterScroll = nullptr;
    qryDaten.BeforeDelete = nullptr;
    // Released here, while the data sources handed to them in InitFilter still exist.
    FFilterFields.reset();
    FDetailFields.reset();
}

void TfrmStandardGridKW::SyncGridToCursor()
{
    // With the controls disabled the grid's model still shows the fields before a re-open.
    if (qryDaten.ControlsDisabled())
        return;
    // A negative row means the model has no row for the cursor, and the selection then stays.
    // Setting the index only when the row differs avoids needless selection changes, and the
    // current column is kept, with -1 (no current cell) becoming 0.
    const int row = grdDataModel->RowOfCursor();
    if (row >= 0 && grdData->currentIndex().row() != row)
        grdData->setCurrentIndex(grdDataModel->index(row, std::max(grdData->currentIndex().column(), 0)));
}

// Call after StandardInit, because the expert flag and the meta source's bank are used here.
// AEntity must not be null; a null AConnection leaves the query's connection as it is. It can run
// again for another entity, since both datasets are closed before the name changes.
void TfrmStandardGridKW::InitForm(TEntityKW* AEntity, TADxConnectionKW* AConnection, const QString& AOrderByFields,
                                  int AMaxRecords)
{
    const auto& links = AEntity->AttributeLinksEnum();
    csGridDataSaver->SetAddGridPopup(true);
    csGridDataSaver->SetDBGrid(grdData);
    csGridDataSaver->AddMenuItemsToDBGridPopup();
    qryDaten.Close();
    qbeDaten.Close();
    qryDaten.SetMetaEntityName(AEntity->Name());
    // A single attribute with a unit label is enough to give the titles their second line.
    if (std::any_of(links.begin(), links.end(), [](const TAttributeLinkKW* l) { return !l->UnitLbl().isEmpty(); }))
        grdData->SetOptionsKW(grdData->OptionsKW() | TOptDBGridKWSet{TOptDBGridKW::ogUnitLblInTitleLine2,
                                                                     TOptDBGridKW::ogUnitLblScientific});
    // An entity with no column marked for lists would show an empty grid: all its columns show then.
    if (qryDaten.MetaEntityView() == TMetaEntityViewKW::MetaEntityViewNorm &&
        std::none_of(links.begin(), links.end(), [](const TAttributeLinkKW* l) { return l->ShowBrow(); }))
        qryDaten.SetMetaEntityView(TMetaEntityViewKW::MetaEntityViewAll);
    if (AConnection) {
        qryDaten.SetConnectionName(AConnection->ConnectionName());
        qryDaten.SetConnection(AConnection);
    }
    qryDaten.SetOrderFieldNames(AOrderByFields);
    qryDaten.SetMaxRecords(AMaxRecords);
    // The QBE rows join the query before it opens: the data source pairs an opening query with its
    // first QBE dataset.
    qbeDaten.SetQueryDataSet(nullptr);
    // On a repeated call the QBE dataset is already tied to this query; detaching it just before
    // makes this a real change instead of setting the same value.
    qbeDaten.SetQueryDataSet(&qryDaten);
    qryDaten.Open();
    qbeDaten.Open();
    dsDaten.SetQBEDataSet(&qbeDaten);
    dsDaten.DisplayData();
    // The extra items are added to both controllers' existing sets, so expert mode only widens
    // what they offer.
    if (ExpertMode()) {
        for (TQBEControllerKW* c : {QbeControllerGrid, QbeControllerFilter}) {
            c->SetDBPopupItems(c->DBPopupItems() | TDBPopupItemSetKW{TDBPopupItemKW::dpiQBEShowAndEditSQL});
            c->SetOptionsKW(c->OptionsKW() |
                            TOptQBEControllerKWSet{TOptQBEControllerKW::ogOverrideApplicationQBESettings});
        }
        pnlExpertMode->show();
    }
    // An entity without a label shows its name as the window title.
    setWindowTitle(AEntity->Lbl().isEmpty() ? AEntity->Name() : AEntity->Lbl());
    UpdateFormStatusView();
    RefreshStatusTexts();
}

// Needs the query as InitForm left it. With an empty filter list no filter fields are made and the
// button that starts them is hidden, but the detail fields are built either way. A width of 0 or
// less keeps the list's own maximum.
void TfrmStandardGridKW::InitFilter(const TDatasetFilterAttrLinkListKW& AFilterList, int AMaxFilterWidth)
{
    FDetailFields = std::make_unique<TDatasetFieldDetailListKW>(TDatasetFieldTypeKW::dftQBEField);
    FDetailFields->InitFromQuery(qryDaten, &dsDaten, this);
    if (!AFilterList.isEmpty()) {
        FFilterFields = std::make_unique<TDatasetFieldFilterListKW>();
        if (AMaxFilterWidth > 0)
            FFilterFields->MaximumWidth = AMaxFilterWidth;
        // Set before the list is filled, so the filter fields are created for search values, on
        // the data source that stays on the QBE rows.
        FFilterFields->SetInQBEMode(true);
        FFilterFields->InitFromList(AFilterList, &dsDatenQbe, this);
        FFilterFields->BuildFilterPanel(pnlQbe, 1);
    } else {
        QbeControllerFilter->hide();
    }
}

// AAllow works both ways: a false from the caller means the query is not touched, and a failed
// switch of the query turns it false for the caller.
void TfrmStandardGridKW::DoBeforeEditModeChange(bool AEdit, bool& AAllow)
{
    // The grid goes back to data rows first, so the mode change does not happen while search rows
    // are on display.
    dsDaten.SetDisplayMode(TDataSourceKWDisplayMode::DataSourceKWDispData);
    if (AAllow)
        AAllow = ReopenAndLocate() ? SetQueryEditModeAndLocate(qryDaten, AEdit, true)
                                   : SetQueryEditMode(qryDaten, AEdit, true);
    // Cells become editable only when editing was asked for and allowed: true with false gives
    // false, and so does any request for read-only.
    grdData->SetEditing(AEdit && AAllow);
    dbnavDaten->ForceEditingChanged();
}

void TfrmStandardGridKW::DoUserFunctionPopupCreated(QMenu* APopup)
{
    TfrmStandardEditKW::DoUserFunctionPopupCreated(APopup);
    QMenu* own = grdData->UserPopup();
    // A grid without a popup simply takes the user functions as its own, and nothing has to be
    // merged.
    if (!own) {
        grdData->SetUserPopup(APopup);
        return;
    }
    if (own == APopup)
        return;
    // The grid keeps its own popup (layout and data commands); the user functions join it at its end, as
    // they stand each time it opens (functions are added after the popup was made).
    connect(own, &QMenu::aboutToShow, this, [this, own, APopup] {
        // Takes out what the last opening added, so the functions do not pile up. The list holds
        // QPointers because an action may have been deleted since then, which leaves a null entry.
        for (const QPointer<QAction>& a : std::exchange(FJoinedUserFunctions, {}))
            if (a)
                own->removeAction(a);
        // Runs before the actions are read, so changes made to the functions at this point show in
        // this opening.
        UserFunctionPopupOpening();
        const QList<QAction*> functions = APopup->actions();
        if (functions.isEmpty())
            return;
        // Made once and reused. It is listed with the joined actions, so it goes away with them
        // and no separator is left at the end when there are no functions.
        if (!FUserFunctionSeparator) {
            FUserFunctionSeparator = new QAction(this);
            FUserFunctionSeparator->setSeparator(true);
        }
        own->addAction(FUserFunctionSeparator);
        FJoinedUserFunctions << FUserFunctionSeparator;
        for (QAction* a : functions) {
            // Adding an existing action to a second menu does not move its ownership, so it stays
            // in the user function popup too.
            own->addAction(a);
            FJoinedUserFunctions << a;
        }
    });
}

void TfrmStandardGridKW::ToggleFormViewMode()
{
    // The base call comes first because it flips the mode that the next line reads.
    TfrmStandardEditKW::ToggleFormViewMode();
    if (FormViewMode() == TFormViewModeKW::fvmOnlyGrid)
        HideDetails();
    else
        ShowDetails();
}

void TfrmStandardGridKW::ShowDetails()
{
    pnlDetail->show();
    const int total = splitterDetails->width();
    // Without a remembered width the panel gets two fifths: a splitter 1000 wide gives 400, hence
    // sizes of 600 and 400.
    const int detail = FDetailWidth != 0 ? FDetailWidth : 2 * total / 5;
    splitterDetails->setSizes({total - detail, detail});
    if (FDetailFields) {
        // The page gets its height before the fields are laid out on it, since a panel just shown
        // may not have been through its layout. A tab widget 400 high gives 370; one 120 high
        // would give 90 and is raised to 100.
        pcDetails->widget(0)->resize(pcDetails->widget(0)->width(), std::max(pcDetails->height() - 30, 100));
        FDetailFields->BuildDetailPages(pcDetails);
    }
}

void TfrmStandardGridKW::HideDetails()
{
    pnlDetail->hide();
    // Null until InitFilter has run, as in the call from the constructor.
    if (FDetailFields)
        FDetailFields->UnhookComponents();
}

void TfrmStandardGridKW::resizeEvent(QResizeEvent* e)
{
    TfrmStandardEditKW::resizeEvent(e);
    pnlDetailResize();
}

bool TfrmStandardGridKW::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == pnlDetail && AEvent->type() == QEvent::Resize)
        pnlDetailResize();
    // Every event must go on to the base class, whose filter handles the form's hot keys.
    return TfrmStandardEditKW::eventFilter(AWatched, AEvent);
}

void TfrmStandardGridKW::pnlDetailResize()
{
    // An unchanged size is ignored, which also stops one resize reported by several routes from
    // restarting the timer.
    if (!FDetailFields || FormViewMode() != TFormViewModeKW::fvmGridDetail || pnlDetail->size() == FDetailPanelSize)
        return;
    // More or less height changes how many fields a tab holds; more or less width only how wide they are.
    if (pnlDetail->height() != FDetailPanelSize.height())
        FRebuildDetailPages = true;
    FDetailPanelSize = pnlDetail->size();
    // The rebuild flag stays set until the timer fires. Going from 300x400 to 300x420 and then
    // quickly to 320x420 therefore ends in one full rebuild, though the last step changed only the
    // width. Width changes alone wait 10 ms, rebuilds 100 ms.
    timerDetail.start(FRebuildDetailPages ? 100 : 10);
}

void TfrmStandardGridKW::csGridDataSaverGetSettingID(QString& ASettingID) const
{
    // The entity name keeps the layouts of different entities apart: for one named Customer the ID
    // is "frmStandardGridgrdDataCustomer". Renaming the form or the grid changes the ID and so no
    // longer matches layouts stored under the old one.
    ASettingID = objectName() + grdData->objectName() + (Entity() ? Entity()->Name() : QString());
}

void TfrmStandardGridKW::RefreshStatusTexts()
{
    lblNoOfRecords->clear();
    lblLimitExceeded->clear();
    // A closed query has no counts to show, so both labels stay empty and the limit label is
    // hidden below.
    if (qryDaten.Active()) {
        QString loaded, exceeded;
        qryDaten.GetStatusStringsForMaxRecordLimit(loaded, exceeded);
        lblNoOfRecords->setText(loaded);
        lblLimitExceeded->setText(exceeded);
    }
    lblLimitExceeded->setVisible(!lblLimitExceeded->text().isEmpty());
}

void TfrmStandardGridKW::btnChangeLimitClick()
{
    if (qryDaten.Active())
        qryDaten.DisplayChangeDialogForMaxRecord(true);
    RefreshStatusTexts();
}

void TfrmStandardGridKW::qryDatenBeforeDelete()
{
    // Rights that are not there at all do not block the delete; only a set that lacks the delete
    // right does.
    const std::optional<TSecRightSetKW> rights = SchemabankRights();
    if (rights && !rights->Contains(TSecRightKW::secRightDelete)) {
        S_EBox(QStringLiteral("You do not have delete priviledge here"));
        // Called from BeforeDelete, before the row is touched, to break off the delete once the
        // message has been shown.
        Abort();
    }
}

void TfrmStandardGridKW::qryDatenTestExpertMode()
{
    // Expert mode shows every field and lifts its read-only flag. This is repeated after each
    // open, post and cancel, so the flags are set on whatever fields the query has then.
    if (ExpertMode())
        for (int i = 0; i < qryDaten.Fields().Count(); ++i) {
            qryDaten.Fields()[i].SetVisible(true);
            qryDaten.Fields()[i].SetReadOnly(false);
        }
    RefreshStatusTexts();
}
