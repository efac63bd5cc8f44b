/*
 * Provides the widgets for entering and running a search on a dataset: a start/filter button with
 * an optional clear button, a search field with a compare operator, and the popup panel that
 * offers the operators. The controller reads the mode and status from its data source to pick a
 * glyph, and a click either switches to search entry or runs the search. In the field, the panel,
 * the keyboard and typed pattern characters all go through SetCompOperator, which posts pending
 * text before it writes the operator to the field's metadata. Operators double as array and button
 * indexes, so the enum order ties the tables, panel and key handling together.
 */
#include "kwQryCtr.h"

#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"
#include "kwDBCtrNav.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "stdcontrols/kwStdCtrEditButton.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>

using Op = TSQLCompOperator;

namespace {
// The compare button's width: the room a search field keeps at its left for the operator.
constexpr int kCompButtonWidth = 17;
} // namespace

// The operator's number indexes the table directly with no range check, so the texts must stay in
// enum order and a new operator needs an entry at the same position.
QString S_CompOperatorHint(TSQLCompOperator AOp)
{
    static const char* const hints[] = {"like", "not like",      "equal", "not equal", "greater", "greater or equal",
                                        "less", "less or equal", "NULL",  "not NULL",  "??"};
    return QString::fromLatin1(hints[int(AOp)]);
}

// Draws the symbol as text into a transparent 32x32 pixmap, which needs a running QApplication for
// font and palette. The text colour is fixed at the moment of drawing.
QIcon S_CompOperatorIcon(TSQLCompOperator AOp)
{
    const QString sym = S_SQLCompOperatorSymbol(AOp);
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    QFont f = QApplication::font();
    // Two-character symbols such as ">=" get 15 pixels instead of 20 so that they fit the square.
    f.setPixelSize(sym.size() > 1 ? 15 : 20);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QApplication::palette().color(QPalette::ButtonText));
    p.drawText(pix.rect(), Qt::AlignCenter, sym.isEmpty() ? QStringLiteral("?") : sym);
    return QIcon(pix);
}

namespace {

QIcon ThemeIcon(const char* AName, QStyle::StandardPixmap AFallback)
{
    return S_KitIcon(AName, AFallback);
}

// The glyph of a state: the start or filter icon, with a marker when input exists (ring) or a filter
// is applied (dot).
QIcon StateIcon(TQBEBitMapKW AState)
{
    using B = TQBEBitMapKW;
    const bool start = AState == B::qbe_bmpStart || AState == B::qbe_bmpStartDef || AState == B::qbe_bmpStartSet;
    const QIcon base = start ? ThemeIcon("media-playback-start", QStyle::SP_MediaPlay)
                             : ThemeIcon("edit-find", QStyle::SP_FileDialogContentsView);
    QPixmap pix = base.pixmap(22, 22);
    // An icon source may deliver no pixmap at all. The blank one gives the painter below a valid
    // device, so the marker still appears.
    if (pix.isNull()) {
        pix = QPixmap(22, 22);
        pix.fill(Qt::transparent);
    }
    const bool def = AState == B::qbe_bmpStartDef || AState == B::qbe_bmpFilterDef;
    const bool set = AState == B::qbe_bmpStartSet || AState == B::qbe_bmpFilterSet;
    if (def || set) {
        QPainter p(&pix);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = QApplication::palette().color(QPalette::Highlight);
        p.setPen(QPen(c, 2));
        // Ring and dot are the same ellipse in the lower right corner; only the brush differs,
        // filled for an applied filter and empty for mere input.
        p.setBrush(set ? QBrush(c) : Qt::NoBrush);
        p.drawEllipse(QRectF(13.5, 13.5, 7, 7));
    }
    return QIcon(pix);
}

// Indexed by the state's number, so the names must follow the enum order. RefreshGlyph publishes
// the result as the button's "glyph" property.
const char* StateName(TQBEBitMapKW AState)
{
    static const char* const names[] = {"",
                                        "SCHEMABANKKW_QBE_FILTER",
                                        "SCHEMABANKKW_QBE_FILTER_DEF",
                                        "SCHEMABANKKW_QBE_FILTER_SET",
                                        "SCHEMABANKKW_QBE_START",
                                        "SCHEMABANKKW_QBE_START_DEF",
                                        "SCHEMABANKKW_QBE_START_SET"};
    return names[int(AState)];
}

} // namespace

// --- Controller ---------------------------------------------------------------------------------------

TQBEControllerKW::TQBEControllerKW(QWidget* AParent)
    : QWidget(AParent), FQBEButton(new QPushButton(this)), FQBEDeleteButton(new QPushButton(this))
{
    RegisterDBPopupKW();
    // This set takes effect only while the application settings are overridden; otherwise
    // DBPopupItems returns the application's set.
    FDBPopupItems =
        TDBPopupItemSetKW{TDBPopupItemKW::dpiActive,     TDBPopupItemKW::dpiQBEStart,   TDBPopupItemKW::dpiQBEShowData,
                          TDBPopupItemKW::dpiQBEShowQBE, TDBPopupItemKW::dpiQBEAddLine, TDBPopupItemKW::dpiQBEClearLine,
                          TDBPopupItemKW::dpiQBEShowSQL, TDBPopupItemKW::dpiQBEClear};
    FQBEButton->setObjectName(QStringLiteral("QBEButton"));
    FQBEDeleteButton->setObjectName(QStringLiteral("QBEDeleteButton"));
    FQBEDeleteButton->setIcon(ThemeIcon("edit-clear", QStyle::SP_DialogResetButton));
    FQBEDeleteButton->setToolTip(QStringLiteral("Clear QBE"));
    FQBEDeleteButton->hide();
    for (QPushButton* b : {FQBEButton, FQBEDeleteButton}) {
        b->setIconSize(QSize(20, 20));
        // With Tab focus only, a mouse click on a button does not pull the focus out of the editor
        // the user is typing in.
        b->setFocusPolicy(Qt::TabFocus);
        // The buttons cover the controller, so right clicks arrive at them and must be caught by
        // the filter to open the popup.
        b->installEventFilter(this);
    }
    connect(FQBEButton, &QPushButton::clicked, this, [this] { QBEButtonClick(); });
    connect(FQBEDeleteButton, &QPushButton::clicked, this, [this] { DeleteButtonClick(); });
    FDataLink.OnActiveChange = [this](TDataLinkKW&) { RefreshGlyph(); };
    FDataLink.OnRecordChange = [this](TDataLinkKW&) { RefreshGlyph(); };
    // An empty set means no override, so the controller starts with the application's settings.
    // The call also does the first layout.
    SetOptionsKW({});
    RefreshGlyph();
}

TQBEControllerKW::~TQBEControllerKW()
{
    // The callbacks capture this. Clearing them keeps a notification sent while the link is torn
    // down from reaching a controller already being destroyed.
    FDataLink.OnActiveChange = nullptr;
    FDataLink.OnRecordChange = nullptr;
}

TDataSourceBaseKW* TQBEControllerKW::DataSource() const
{
    // A data source being destroyed is no longer one of the framework's.
    return dynamic_cast<TDataSourceBaseKW*>(FDataLink.GetDataSource());
}

void TQBEControllerKW::SetDataSource(TDataSourceBaseKW* AValue)
{
    FDataLink.SetDataSource(AValue);
    RefreshGlyph();
}

// Derives the glyph from two questions: is the source in search entry (or unable to switch), which
// selects the start family, and is the status changed or filtered, which selects the marker. For
// example, a filtered dataset in normal display with switching allowed gives qbe_bmpFilterSet.
// Without a source or search dataset it is the plain filter glyph.
void TQBEControllerKW::RefreshGlyph()
{
    using B = TQBEBitMapKW;
    using S = TQBEDataSetStatusKW;
    TDataSourceBaseKW* ds = DataSource();
    B state = B::qbe_bmpFilter;
    if (ds && ds->QBEDataSet()) {
        const S status = ds->QBEDataSet()->QBEDataSetStatus();
        if (ds->DisplayMode() == TDataSourceKWDisplayMode::DataSourceKWDispQBE || !ds->SwitchDisplayModeAllowed())
            state = status == S::QBEStatus_Changed    ? B::qbe_bmpStartDef
                    : status == S::QBEStatus_Filtered ? B::qbe_bmpStartSet
                                                      : B::qbe_bmpStart;
        else
            state = status == S::QBEStatus_Changed    ? B::qbe_bmpFilterDef
                    : status == S::QBEStatus_Filtered ? B::qbe_bmpFilterSet
                                                      : B::qbe_bmpFilter;
    }
    // This runs on each record change, so the icon is redrawn only when the state really differs.
    if (state == FQBEBitMap)
        return;
    FQBEBitMap = state;
    FQBEButton->setIcon(StateIcon(state));
    FQBEButton->setProperty("glyph", QString::fromLatin1(StateName(state)));
}

bool TQBEControllerKW::DeleteButtonShown() const
{
    if (FOverrideApplicationSettings)
        return FShowDeleteButton;
    return ApplicationSkema().OptionsKW.testFlag(TOptApplicationKW::ogQBEShowDeleteButton);
}

// Reports the effective options, not the last ones set: without the override, ogShowDeleteButton
// mirrors the application's setting.
TOptQBEControllerKWSet TQBEControllerKW::OptionsKW() const
{
    TOptQBEControllerKWSet s;
    if (FOverrideApplicationSettings)
        s = s | TOptQBEControllerKWSet{TOptQBEControllerKW::ogOverrideApplicationQBESettings};
    if (DeleteButtonShown())
        s = s | TOptQBEControllerKWSet{TOptQBEControllerKW::ogShowDeleteButton};
    return s;
}

void TQBEControllerKW::SetOptionsKW(TOptQBEControllerKWSet AValue)
{
    // Both flags must be stored before DeleteButtonShown is asked, since visibility, size hint and
    // layout depend on its answer. A show flag passed without the override is kept but has no
    // effect.
    FOverrideApplicationSettings = AValue.Contains(TOptQBEControllerKW::ogOverrideApplicationQBESettings);
    FShowDeleteButton = AValue.Contains(TOptQBEControllerKW::ogShowDeleteButton);
    FQBEDeleteButton->setVisible(DeleteButtonShown());
    updateGeometry();
    LayoutButtons();
}

TDBPopupItemSetKW TQBEControllerKW::DBPopupItems() const
{
    return FOverrideApplicationSettings ? FDBPopupItems : ApplicationSkema().DBPopupItems;
}

// A value of -1 means half the width. Others are clamped so that both buttons keep 20 pixels: at a
// width of 100, a request for 90 becomes 80 and one for 5 becomes 20.
void TQBEControllerKW::SetDeleteButtonWidth(int AValue)
{
    if (AValue != -1)
        AValue = std::min(std::max(AValue, 20), std::max(width() - 20, 20));
    FDeleteButtonWidth = AValue;
    LayoutButtons();
}

QSize TQBEControllerKW::sizeHint() const
{
    const QSize b = FQBEButton->sizeHint();
    // The side is at least 30 pixels, so the hint is no smaller than 30x30, or 60x30 with the
    // delete button.
    const int side = std::max({b.height(), 25, 20 + 10});
    return {DeleteButtonShown() ? 2 * side : side, side};
}

void TQBEControllerKW::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutButtons();
}

void TQBEControllerKW::LayoutButtons()
{
    const int h = std::max(height(), 20);
    if (!DeleteButtonShown()) {
        FQBEButton->setGeometry(0, 0, width(), h);
        return;
    }
    // Integer division leaves the odd pixel to the main button: a width of 101 gives 50 for delete
    // and 51 for the other.
    const int del = FDeleteButtonWidth == -1 ? width() / 2 : FDeleteButtonWidth;
    FQBEButton->setGeometry(0, 0, width() - del, h);
    FQBEDeleteButton->setGeometry(width() - del, 0, del, h);
    FQBEDeleteButton->raise();
}

// Works in two steps: the first click shows the search entry, the next one, made in that mode,
// starts the search. A source that may not switch its display starts at once.
void TQBEControllerKW::QBEButtonClick()
{
    if (OnClick)
        OnClick();
    // Fetched only after OnClick has run, so a handler that changes or removes the data source is
    // taken into account.
    TDataSourceBaseKW* ds = DataSource();
    if (!ds)
        return;
    try {
        if (ds->SwitchDisplayModeAllowed() && ds->DisplayMode() != TDataSourceKWDisplayMode::DataSourceKWDispQBE)
            ds->DisplayQBE();
        else
            ds->QBEStart();
    } catch (const std::exception& e) {
        // A failing search is reported here rather than thrown into Qt's event loop, and the glyph
        // is refreshed afterwards in either case.
        S_EBox(QString::fromUtf8(e.what()));
    }
    RefreshGlyph();
}

void TQBEControllerKW::DeleteButtonClick()
{
    if (OnClick)
        OnClick();
    if (TDataSourceBaseKW* ds = DataSource()) {
        ds->QBEClear();
        RefreshGlyph();
    }
}

// Returns null without a data source. The menu is initialized before it is synchronized with the
// current state, and a local pointer is passed so that FUserPopup itself keeps its value.
QMenu* TQBEControllerKW::PreparePopup()
{
    TDataSourceBaseKW* ds = DataSource();
    if (!ds)
        return nullptr;
    QMenu* popup = FUserPopup;
    ds->InitDBPopup(popup, DBPopupItems());
    ds->SyncDBPopup(this, DBPopupItems());
    return popup;
}

bool TQBEControllerKW::eventFilter(QObject* AWatched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
        if (QMenu* popup = PreparePopup())
            popup->popup(static_cast<QMouseEvent*>(e)->globalPosition().toPoint());
        // The right click is consumed even when there is no popup to show, so the button never
        // sees it.
        return true;
    }
    return QWidget::eventFilter(AWatched, e);
}

// --- Compare panel ------------------------------------------------------------------------------------

TComparePanelKW::TComparePanelKW(TQBEDBFieldKW* AOwner)
    : QFrame(AOwner, Qt::Popup | Qt::FramelessWindowHint), FOwner(AOwner)
{
    setObjectName(QStringLiteral("ComparePanel"));
    setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(0);
    // The loop includes the undefined operator so that a button's position in FButtons equals its
    // operator's number, which the other methods rely on. Two columns put related operators side
    // by side: number 4 (greater) and 5 (greater or equal) land in row 2, columns 0 and 1.
    for (int i = 0; i <= int(Op::SQLCompOp_Undefined); ++i) {
        auto* b = new QToolButton(this);
        const Op op = Op(i);
        b->setObjectName(QStringLiteral("CompButton%1").arg(i));
        b->setIcon(S_CompOperatorIcon(op));
        b->setIconSize(QSize(16, 16));
        b->setAutoRaise(true);
        // The buttons take no focus, so key presses keep going to the panel's own keyPressEvent.
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QToolButton::clicked, this, [this, op] { BtnClick(op); });
        grid->addWidget(b, i / 2, i % 2);
        FButtons << b;
    }
    // The undefined operator is not offered: it cannot be chosen, only shown.
    FButtons.last()->hide();
    ApplyHints();
    setFocusPolicy(Qt::StrongFocus);
}

void TComparePanelKW::SetHints(const QStringList& AValue)
{
    FHints = AValue;
    ApplyHints();
}

// QStringList::value yields an empty string past the end, so a short or partly empty list
// overrides only the hints it contains and the rest fall back to the standard texts.
QString TComparePanelKW::Hint(TSQLCompOperator AOp) const
{
    const QString own = FHints.value(int(AOp));
    return own.isEmpty() ? S_CompOperatorHint(AOp) : own;
}

void TComparePanelKW::SetShowHints(bool AValue)
{
    FShowHints = AValue;
    ApplyHints();
}

void TComparePanelKW::ApplyHints()
{
    for (int i = 0; i < FButtons.size(); ++i)
        FButtons.at(i)->setToolTip(FShowHints ? Hint(Op(i)) : QString());
}

void TComparePanelKW::SetValidCompOperators(TSQLCompOperatorSet AValue)
{
    FValidCompOperators = AValue;
    for (int i = 0; i < FButtons.size(); ++i)
        FButtons.at(i)->setEnabled(AValue.Contains(Op(i)));
}

// Only moves the mark within the panel; the field's operator changes in BtnClick.
void TComparePanelKW::SetFocusedCompOperator(TSQLCompOperator AValue)
{
    FFocusedCompOperator = AValue;
    for (int i = 0; i < FButtons.size(); ++i) {
        // setChecked has no effect on a button that is not checkable, so this must come first. The
        // loop also clears the previous mark, as the buttons are not exclusive by themselves.
        FButtons.at(i)->setCheckable(true);
        FButtons.at(i)->setChecked(i == int(AValue));
    }
}

// The caller passes the operators the field permits; the others stay visible but disabled. An
// undefined current operator starts the mark at "equal", since the undefined button is hidden.
void TComparePanelKW::ShowFor(TSQLCompOperatorSet ACompSet)
{
    SetValidCompOperators(ACompSet);
    SetFocusedCompOperator(FOwner->CompOperator() == Op::SQLCompOp_Undefined ? Op::SQLCompOp_Eq
                                                                             : FOwner->CompOperator());
    adjustSize();
    // Placed one pixel up from the field's lower edge so the two touch: for a field 24 high, the
    // panel starts at y 23 in field coordinates.
    move(FOwner->mapToGlobal(QPoint(0, FOwner->height() - 1)));
    show();
    setFocus();
}

void TComparePanelKW::BtnClick(TSQLCompOperator AOp)
{
    SetFocusedCompOperator(AOp);
    // In search mode the owner may call back into SetFocusedCompOperator; that only repeats the
    // same mark and does not come back here.
    FOwner->SetCompOperator(AOp);
    hide();
}

// Arrows move the mark by operator number: Left and Right by 1, running on across rows, Up and
// Down by 2, one row in the two-column grid. From "equal" (2), Up gives "like" (0) and Down gives
// "greater" (4). Enter accepts the mark only if its button is enabled; otherwise the panel stays
// open.
void TComparePanelKW::keyPressEvent(QKeyEvent* e)
{
    int cur = int(FFocusedCompOperator);
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FButtons.at(cur)->isEnabled())
            BtnClick(FFocusedCompOperator);
        return;
    case Qt::Key_Left:
        cur = std::max(cur - 1, 0);
        break;
    case Qt::Key_Right:
        cur = std::min(cur + 1, int(Op::SQLCompOp_Undefined));
        break;
    case Qt::Key_Up:
        // The first row holds numbers 0 and 1, so subtracting 2 there would leave the valid range.
        if (cur >= int(Op::SQLCompOp_Eq))
            cur -= 2;
        break;
    case Qt::Key_Down:
        if (cur <= int(Op::SQLCompOp_Null))
            cur += 2;
        break;
    default:
        QFrame::keyPressEvent(e);
        return;
    }
    SetFocusedCompOperator(Op(cur));
}

// --- Search field -------------------------------------------------------------------------------------

TQBEDBFieldKW::TQBEDBFieldKW(QWidget* AParent) : TDBFieldKW(AParent), FLButton(new QToolButton(this))
{
    RegisterDBPopupKW();
    FLButton->setObjectName(QStringLiteral("CompareButton"));
    FLButton->setAutoRaise(true);
    FLButton->setFocusPolicy(Qt::NoFocus);
    FLButton->setIcon(S_CompOperatorIcon(Op::SQLCompOp_Eq));
    FLButton->hide();
    connect(FLButton, &QToolButton::clicked, this, [this] { CompareButtonClick(); });
    DataLink().OnEditingChange = [this] { RefreshCompareButton(); };
}

TQBEDBFieldKW::~TQBEDBFieldKW()
{
    // The link belongs to the base class and is still there after this destructor, so the callback
    // into this part of the object must be removed now.
    DataLink().OnEditingChange = nullptr;
}

// True only with a field attached, so callers may dereference Field() once this has returned true.
bool TQBEDBFieldKW::IsQBEMode() const
{
    return Field() && TFieldSkemaHelperKW::ExtendedFieldType(*Field()) == TExtendedFieldTypeKW::extFType_QBE;
}

// Outside search mode there is no operator stored with a field to read, so the designed one stands
// in.
TSQLCompOperator TQBEDBFieldKW::CompOperator() const
{
    return IsQBEMode() ? TFieldSkemaHelperKW::SQLCompOperator(*Field()) : FDesignedCompOp;
}

// An empty set results when the field or its metadata is absent; the panel then disables all its
// buttons and CycleOperator finds no candidate.
TSQLCompOperatorSet TQBEDBFieldKW::AllowedCompOperators() const
{
    db::Field* f = Field();
    if (!f || !TFieldSkemaHelperKW::HasMeta(*f))
        return {};
    auto* impl = TFieldSkemaHelperImplKW::GetSkemaHelperImpl(f);
    return impl ? impl->SkemaAllowedSQLCompOperatorSet() : TSQLCompOperatorSet{};
}

// Writes the operator only in search mode and only if it differs; otherwise just the button is
// refreshed.
void TQBEDBFieldKW::SetCompOperator(TSQLCompOperator AValue)
{
    {
        // While this is set, DataChanged stops after its base part, so the post and the write
        // below cannot apply the designed operator in between. The guard restores the former value
        // on exceptions too, and ends before the final refresh.
        const QScopedValueRollback guard(FInSetCompOp, true);
        if (IsQBEMode() && AValue != TFieldSkemaHelperKW::SQLCompOperator(*Field())) {
            if (FComparePanel)
                FComparePanel->SetFocusedCompOperator(AValue);
            // Pending input first: writing the operator shows the field's value again.
            PostTextToField(Text());
            TFieldSkemaHelperKW::SetSQLCompOperator(*Field(), AValue);
        }
    }
    RefreshCompareButton();
}

void TQBEDBFieldKW::SetDesignedCompOp(TSQLCompOperator AValue)
{
    FDesignedCompOp = AValue;
    // An undefined designed operator leaves nothing to apply, so it counts as synchronized. Any
    // other value is pending, and the DataChanged call below applies it at once if the conditions
    // there hold.
    FSynchronizedWithDesignedCompOp = AValue == Op::SQLCompOp_Undefined;
    DataChanged();
}

void TQBEDBFieldKW::SetOptionsKW(TOptQBEDBFieldKWSet AValue)
{
    using O = TOptQBEDBFieldKW;
    if (AValue == FOptionsKW)
        return;
    // The two options exclude each other and the newly added one wins: adding "never" while
    // "always" is set drops "always". If both are added at once, "always" wins because it is
    // tested first.
    if (AValue.Contains(O::ogAllwaysShowCompOp) && !FOptionsKW.Contains(O::ogAllwaysShowCompOp))
        AValue = AValue - TOptQBEDBFieldKWSet{O::ogNeverShowCompOp};
    else if (AValue.Contains(O::ogNeverShowCompOp) && !FOptionsKW.Contains(O::ogNeverShowCompOp))
        AValue = AValue - TOptQBEDBFieldKWSet{O::ogAllwaysShowCompOp};
    FOptionsKW = AValue;
    LayoutEditor();
    RefreshCompareButton();
}

void TQBEDBFieldKW::DataActiveChanged()
{
    TDBFieldKW::DataActiveChanged();
    // A change of the active state makes the designed operator due again, so a reopened dataset
    // gets it once more.
    if (FDesignedCompOp != Op::SQLCompOp_Undefined)
        FSynchronizedWithDesignedCompOp = false;
    LayoutEditor();
}

void TQBEDBFieldKW::DataChanged()
{
    TDBFieldKW::DataChanged();
    if (FInSetCompOp)
        return;
    db::DataSet* ds = Field() ? Field()->GetDataSet() : nullptr;
    // Applies the designed operator once per activation. If a condition fails, for instance while
    // controls are disabled, the flag stays false and a later data change tries again.
    if (FOptionsKW.Contains(TOptQBEDBFieldKW::ogUseDesignedCompOp) && !FSynchronizedWithDesignedCompOp && ds &&
        ds->Active() && !ds->IsEmpty() && !ds->ControlsDisabled() && IsQBEMode()) {
        // Set before the call so that later data changes do not overwrite an operator the user has
        // chosen since.
        FSynchronizedWithDesignedCompOp = true;
        SetCompOperator(FDesignedCompOp);
    }
    RefreshCompareButton();
}

// "Never" overrules everything else; apart from that, the button shows while the editor has the
// focus or when "always" is set.
bool TQBEDBFieldKW::CompButtonWanted() const
{
    using O = TOptQBEDBFieldKW;
    return IsQBEMode() && !FOptionsKW.Contains(O::ogNeverShowCompOp) &&
           (FShowCompButton || FOptionsKW.Contains(O::ogAllwaysShowCompOp));
}

void TQBEDBFieldKW::RefreshCompareButton()
{
    if (Field())
        FLButton->setEnabled(!IsReadOnly());
    const Op op = CompOperator();
    // Needed even if the button's icon stays the same, because the operator may be painted on the
    // field itself. Visibility is not decided here but in LayoutEditor.
    update();
    if (op != FGlyphCompOp) {
        FGlyphCompOp = op;
        FLButton->setIcon(S_CompOperatorIcon(op));
        FLButton->setToolTip(S_CompOperatorHint(op));
    }
}

QSize TQBEDBFieldKW::sizeHint() const
{
    const QSize s = TDBFieldKW::sizeHint();
    // The button's room is included whether or not it is showing, so the preferred width does not
    // jump with the focus: a base width of 100 gives 119.
    return {s.width() + kCompButtonWidth + 2, s.height()};
}

void TQBEDBFieldKW::LayoutEditor()
{
    const bool show = CompButtonWanted();
    // Visibility and geometry are settled before the base layout because SetEditorBounds reads
    // both to work out the space left for the editor.
    FLButton->setVisible(show);
    if (show)
        FLButton->setGeometry(0, 0, kCompButtonWidth, height());
    TDBFieldKW::LayoutEditor();
}

void TQBEDBFieldKW::SetEditorBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // A search check box keeps the room of the compare button free: its operator is painted there while
    // the button is hidden.
    if (IsQBEMode() && FieldStyle() == TFieldStyleKW::fsCheckBoxKW) {
        // With a left of 0 and a width of 100, a check box gets 19 and 81, whereas another editor
        // beside a visible button gets 17 and 83.
        const int room = kCompButtonWidth + 2;
        ALeft += room;
        AWidth -= room;
    } else if (IsQBEMode() && FLButton->isVisible()) {
        ALeft += FLButton->width();
        AWidth -= FLButton->width();
    }
    TDBFieldKW::SetEditorBounds(ALeft, ATop, AWidth, AHeight);
}

// Empty unless a search check box outside a grid has neither a visible button nor the focus in its
// editor, so the operator is not shown twice.
QString TQBEDBFieldKW::PaintedCompSymbol() const
{
    if (!IsQBEMode() || FieldStyle() != TFieldStyleKW::fsCheckBoxKW || FLButton->isVisible() || IsFieldInGrid() ||
        (Editor() && Editor()->hasFocus()))
        return {};
    return S_SQLCompOperatorSymbol(CompOperator());
}

void TQBEDBFieldKW::paintEvent(QPaintEvent* e)
{
    TDBFieldKW::paintEvent(e);
    const QString sym = PaintedCompSymbol();
    if (sym.isEmpty())
        return;
    QPainter p(this);
    p.setFont(font());
    // boundingRect is relative to the text's baseline, so it is shifted by the same offset at
    // which the text is drawn. With an ascent of 12 the baseline lies at y 14, and the filled box
    // sits exactly behind the symbol.
    const QRect box = p.fontMetrics().boundingRect(sym).translated(2, 2 + p.fontMetrics().ascent());
    p.fillRect(box, parentWidget() ? parentWidget()->palette().color(parentWidget()->backgroundRole())
                                   : palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QPoint(2, 2 + p.fontMetrics().ascent()), sym);
}

void TQBEDBFieldKW::EditorFocusIn()
{
    TDBFieldKW::EditorFocusIn();
    if (FOptionsKW.Contains(TOptQBEDBFieldKW::ogNeverShowCompOp))
        return;
    FShowCompButton = true;
    LayoutEditor();
    RefreshCompareButton();
}

void TQBEDBFieldKW::EditorFocusOut()
{
    TDBFieldKW::EditorFocusOut();
    if (FOptionsKW.Contains(TOptQBEDBFieldKW::ogNeverShowCompOp))
        return;
    // Opening the panel takes the focus from the editor. The button must stay then, as the user is
    // still choosing an operator for this field.
    if (FComparePanel && FComparePanel->isVisible())
        return;
    FShowCompButton = false;
    LayoutEditor();
    update();
}

void TQBEDBGridFieldKW::EditorFocusOut()
{
    // The panel takes the focus as it opens: that is no leaving of the cell.
    const QWidget* to = QApplication::focusWidget();
    const bool toPanel = to && ComparePanel() && (to == ComparePanel() || ComparePanel()->isAncestorOf(to));
    // Must come before the base call, which keeps the compare button as long as the panel is
    // visible. Focus moving elsewhere thus closes the panel and then removes the button as well.
    if (ComparePanel() && ComparePanel()->isVisible() && !toPanel)
        ComparePanel()->hide();
    TQBEDBFieldKW::EditorFocusOut();
}

void TQBEDBFieldKW::CompareButtonClick()
{
    // Focusing the editor first runs EditorFocusIn, which marks the button as wanted before the
    // panel opens.
    if (Editor() && !Editor()->hasFocus())
        Editor()->setFocus();
    if (FComparePanel && FComparePanel->isVisible()) {
        FComparePanel->hide();
        return;
    }
    if (!FComparePanel)
        FComparePanel = new TComparePanelKW(this);
    FComparePanel->SetShowHints(FShowCompOpHints);
    FComparePanel->ShowFor(AllowedCompOperators());
}

// Steps to the nearest allowed operator in enum order without wrapping. With "equal" (2) current
// and only 0, 2 and 4 allowed, forward skips 3 and sets 4, while a further step forward returns
// false and changes nothing. The undefined operator is outside the range tested.
bool TQBEDBFieldKW::CycleOperator(bool ABackward)
{
    if (!IsQBEMode())
        return false;
    const TSQLCompOperatorSet allowed = AllowedCompOperators();
    int cand = int(CompOperator());
    for (;;) {
        cand += ABackward ? -1 : 1;
        if (cand < int(Op::SQLCompOp_Like) || cand > int(Op::SQLCompOp_n_Null))
            return false;
        if (allowed.Contains(Op(cand))) {
            SetCompOperator(Op(cand));
            return true;
        }
    }
}

void TQBEDBFieldKW::EditorKeyDown(QKeyEvent& e, bool& AHandled)
{
    TDBFieldKW::EditorKeyDown(e, AHandled);
    if (AHandled)
        return;
    // The key between the left Shift and Z of 102-key keyboards ("<" on most European layouts).
    const bool key102 =
        e.nativeVirtualKey() == 226 || e.key() == Qt::Key_Less || e.key() == Qt::Key_Greater || e.key() == Qt::Key_Bar;
    // Ctrl with this key steps forward, with Shift added backward. Key_Greater is among the keys
    // since Shift can change what the key reports.
    if ((e.modifiers() & Qt::ControlModifier) && key102 && Field() && TFieldSkemaHelperKW::HasMeta(*Field())) {
        CycleOperator(e.modifiers() & Qt::ShiftModifier);
        // Consumed even if no further operator was found, so the key does not reach the editor as
        // input.
        AHandled = true;
        return;
    }
    const TShortCut search = ApplicationSkema().KeySearch;
    // A shortcut of 0 means that none is configured and must not match a key event.
    if (search != 0 && S_ShortCutOf(e) == search) {
        AHandled = true;
        StartQBE();
    }
}

// Typing a pattern character switches the operator to "like" when that is allowed, since a
// comparison such as "equal" would not treat it as a pattern. "Like" and "not like" are left
// alone, and deleting the character does not switch back.
void TQBEDBFieldKW::EditorKeyUp(QKeyEvent& e)
{
    TDBFieldKW::EditorKeyUp(e);
    const QString t = e.text();
    if (t.isEmpty() || !IsQBEMode() || !TFieldSkemaHelperKW::HasMeta(*Field()))
        return;
    const Op cur = CompOperator();
    if (cur != Op::SQLCompOp_Like && cur != Op::SQLCompOp_n_Like &&
        ApplicationSkema().SQL_IsCharInLikePatterns(t.front()) && AllowedCompOperators().Contains(Op::SQLCompOp_Like))
        SetCompOperator(Op::SQLCompOp_Like);
}

// Runs the search from within the field, through the framework's data source if there is one, else
// directly on the search dataset. Outside search mode it does nothing.
void TQBEDBFieldKW::StartQBE()
{
    auto* ds = dynamic_cast<TDataSourceBaseKW*>(DataSource());
    if (!IsQBEMode())
        return;
    try {
        // Brings the text still in the editor into the record first; otherwise the search would
        // run without the latest input.
        DataLink().UpdateRecord();
        if (ds)
            ds->QBEStart();
        else if (auto* qbe = dynamic_cast<TQBEDataSetKW*>(Field()->GetDataSet()); qbe && qbe->QueryDataSet()) {
            // The entered criteria must be posted before the query dataset is reopened, as the
            // reopening is what runs the search.
            qbe->PostAllQBEInfo();
            qbe->QueryDataSet()->ReOpen(nullptr, true);
        }
    } catch (const std::exception& ex) {
        S_EBox(QString::fromUtf8(ex.what()));
    }
}
