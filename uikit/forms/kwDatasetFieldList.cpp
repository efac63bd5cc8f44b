/*
 * Generates labelled field controls for a list of attribute links and lays them out either as a
 * filter strip or as rows on tab pages. A list asks its CreateField for the matching field object,
 * whose Init makes hidden controls on the window; a later build step binds them to the data
 * source, reparents them and shows them. Binding comes before measuring, because width and height
 * depend on the field and editor a control gets from its source. FUnhooked and FAlreadyBuilt tell
 * the lists whether the current layout still stands. The detail list also chains itself into the
 * mode event of a QBE data source and hands the earlier handler back when it is destroyed.
 */
#include "kwDatasetFieldList.h"

#include "kwQryCtr.h"
#include "utils/kwError.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// --- One field ----------------------------------------------------------------------------------------

TDatasetFieldKW::~TDatasetFieldKW()
{
    // The controls belong to the window; a list freed before it takes them along.
    delete FLabel.data();
    // Both members are QPointers, so they read null when the window has already destroyed its
    // children, and the delete then does nothing.
    delete FDatasetField.data();
}

// On false nothing has been created, so the caller can drop the object. On success the control
// knows its field name but has no data source yet; AddToParent supplies it.
bool TDatasetFieldKW::Init(TAttributeLinkKW* AAttrLink, QWidget* AForm)
{
    if (!AAttrLink || !AAttrLink->Domain())
        return false;
    switch (FFieldType) {
    case TDatasetFieldTypeKW::dftDBField:
        FDatasetField = new TDBFieldKW(AForm);
        break;
    case TDatasetFieldTypeKW::dftQBEField:
        FDatasetField = new TQBEDBFieldKW(AForm);
        break;
    default:
        SchemabankError(QStringLiteral("TDatasetFieldKW: Unknown field type!"));
    }
    FForm = AForm;
    // Control and label stay hidden on the window until a build step has placed them; AddToParent
    // shows them.
    FDatasetField->hide();
    FDatasetField->setObjectName(QStringLiteral("fld") + AAttrLink->Name());
    FDatasetField->SetDataField(AAttrLink->Name());
    FLabel = new TLabelKW(AForm);
    FLabel->hide();
    FLabel->setObjectName(QStringLiteral("lbl") + AAttrLink->Name());
    FLabel->SetCaption(AAttrLink->Lbl());
    FDatasetField->SetDBLabel(FLabel);
    return true;
}

TQBEDBFieldKW* TDatasetFieldKW::QBEField() const
{
    // Null for a field made as dftDBField, and also once the control is gone.
    return dynamic_cast<TQBEDBFieldKW*>(FDatasetField.data());
}

void TDatasetFieldKW::AddToParent(QWidget* AParent, db::DataSource* ADataSource)
{
    // Qt hides a widget when its parent changes, so the show calls have to come after both
    // setParent calls.
    FDatasetField->setParent(AParent);
    FLabel->setParent(AParent);
    FDatasetField->SetDataSource(ADataSource);
    FDatasetField->show();
    FLabel->show();
}

void TDatasetFieldKW::UnhookFromParent()
{
    if (FDatasetField) {
        FDatasetField->SetDataSource(nullptr);
        FDatasetField->hide();
    }
    if (FLabel)
        FLabel->hide();
}

bool TDatasetFieldKW::IsMemoOrImageField() const
{
    const TFieldStyleKW s = FDatasetField->FieldStyle();
    return s == TFieldStyleKW::fsMemoKW || s == TFieldStyleKW::fsImageKW || s == TFieldStyleKW::fsRTFKW;
}

// Must run after the data source is set, since the display width comes from the bound field. With
// an M 10 pixels wide and a display width of 12, the text part is 120 + 4 = 124; a lookup style in
// a QBE field adds 20 twice, giving 164.
int TDatasetFieldKW::CalcWidth()
{
    const QFontMetrics fm(FDatasetField->font());
    const db::Field* f = FDatasetField->Field();
    int w;
    if (FDatasetField->FieldStyle() == TFieldStyleKW::fsCheckBoxKW) {
        w = 20;
    } else if (!f) {
        w = 0;
        FShortened = true;
    } else {
        const int raw = fm.horizontalAdvance(u'M') * f->DisplayWidth();
        // The two branches meet without a jump: a raw width of 15 or 16 gives 20, 17 gives 21, so
        // no text field gets less than 20.
        w = raw >= 16 ? raw + 4 : 20;
    }
    using S = TFieldStyleKW;
    const S style = FDatasetField->FieldStyle();
    if (TAttributeLinkKW* link = FDatasetField->MetaAttributeLink();
        link && link->Domain() && link->Domain()->UserButton())
        w += 20;
    if (style == S::fsAssistKW)
        w += 20;
    if (style == S::fsLookup_DomainValueListKW || style == S::fsLookup_FKeyRelatKW)
        w += 20;
    if (FFieldType == TDatasetFieldTypeKW::dftQBEField)
        w += 20;
    FFieldWidthCalculated = true;
    FNaturalWidth = w;
    return w;
}

// Changes only the stored number and resizes no widget. SetInQBEMode calls it on real mode changes
// only, so that the added and subtracted 20 cancel out.
void TDatasetFieldKW::QBEAdjustWidth(bool AQBEActive)
{
    FNaturalWidth += AQBEActive ? 20 : -20;
    FShortened = true;
}

int TDatasetFieldKW::ControlHeight() const
{
    return FDatasetField->sizeHint().height();
}

QWidget* TDatasetFilterFieldKW::AddToFilterPanel(QWidget* APanel, db::DataSource* ADataSource, int AMaxWidth)
{
    auto* column = new QWidget(APanel);
    column->setObjectName(QStringLiteral("col") + FDatasetField->DataField());
    auto* lay = new QVBoxLayout(column);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    // Binds the control before CalcWidth below, which would otherwise find no field and count 0
    // for the text.
    AddToParent(column, ADataSource);
    lay->addWidget(FLabel);
    lay->addWidget(FDatasetField);
    // With a limit of 150, a natural width of 100 gives 120 and counts as unshortened; 164 would
    // need 184, is cut to 150 and counts as shortened.
    const int w = std::min(CalcWidth() + 20, AMaxWidth);
    // Equal minimum and maximum fix the width, so the panel's layout cannot stretch it. The
    // editor's own minimum wins over AMaxWidth when it is larger.
    FDatasetField->setMinimumWidth(std::max(w, FDatasetField->minimumSizeHint().width()));
    FDatasetField->setMaximumWidth(std::max(w, FDatasetField->minimumSizeHint().width()));
    FShortened = w < FNaturalWidth + 20;
    return column;
}

bool TDatasetDetailFieldKW::Init(TAttributeLinkKW* AAttrLink, QWidget* AForm)
{
    if (!TDatasetFieldKW::Init(AAttrLink, AForm))
        return false;
    if (!AAttrLink->UnitLbl().isEmpty()) {
        FUnitLabel = new TLabelKW(AForm);
        FUnitLabel->hide();
        // The override makes the label's own option count instead of the application's colon
        // setting, and removing ogShowColon then leaves the unit without a colon.
        FUnitLabel->SetOptionsKW((FUnitLabel->OptionsKW() | TOptLabelKWSet{TOptLabelKW::ogOverrideApplColon}) -
                                 TOptLabelKWSet{TOptLabelKW::ogShowColon});
        FUnitLabel->SetCaption(AAttrLink->UnitLbl());
        FDatasetField->SetDBUnitLabel(FUnitLabel);
    }
    return true;
}

TDatasetDetailFieldKW::~TDatasetDetailFieldKW()
{
    // Once on a page, the row is the parent of control and unit label. Deleting it takes the
    // control along, and the base destructor then finds its QPointer null.
    delete FUnitLabel.data();
    delete FRow.data();
}

// On a rebuild DetachFromPage must have run first, because FRow is overwritten here and the old
// holder would no longer be reachable.
void TDatasetDetailFieldKW::AddToPage(QWidget* ASheet, QFormLayout* AForm, db::DataSource* ADataSource)
{
    AddToParent(ASheet, ADataSource);
    QWidget* control = FDatasetField;
    if (FUnitLabel) {
        FRow = new QWidget(ASheet);
        auto* h = new QHBoxLayout(FRow);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(FieldLabelGap);
        control->setParent(FRow);
        FUnitLabel->setParent(FRow);
        h->addWidget(control, 1);
        h->addWidget(FUnitLabel);
        // Moving into the row hid both widgets again after AddToParent had shown the control.
        control->show();
        FUnitLabel->show();
        control = FRow;
    }
    AForm->addRow(FLabel, control);
}

void TDatasetDetailFieldKW::DetachFromPage()
{
    for (QWidget* w : {static_cast<QWidget*>(FDatasetField.data()), static_cast<QWidget*>(FLabel.data()),
                       static_cast<QWidget*>(FUnitLabel.data())})
        if (w) {
            w->hide();
            w->setParent(FForm);
        }
    // The row may go only after the loop has moved control and unit label out of it, or it would
    // destroy them as its children.
    delete FRow.data();
}

// --- Lists --------------------------------------------------------------------------------------------

void TDatasetFieldListKW::AddDatasetField(TAttributeLinkKW* AAttrLink, QWidget* AForm)
{
    // The derived list decides the class created here, which is what the static_casts in the build
    // methods rely on. Links refused by Init are dropped, so positions in FFields can differ from
    // those in the input list.
    std::unique_ptr<TDatasetFieldKW> f = CreateField();
    if (f->Init(AAttrLink, AForm))
        FFields.push_back(std::move(f));
}

// Ignores case and returns the first match, or null; fields whose control no longer exists are
// skipped.
TDatasetFieldKW* TDatasetFieldListKW::FieldByName(const QString& AAttrLinkName) const
{
    for (const auto& f : FFields)
        if (f->DBField() && f->DBField()->DataField().compare(AAttrLinkName, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

void TDatasetFieldListKW::UnhookComponents()
{
    // The flag starts true and is cleared by a build, so a call before the first build or a
    // repeated call does nothing.
    if (FUnhooked)
        return;
    for (const auto& f : FFields)
        f->UnhookFromParent();
    FUnhooked = true;
}

void TDatasetFieldListKW::SetInQBEMode(bool AValue)
{
    if (AValue == FInQBEMode)
        return;
    FInQBEMode = AValue;
    for (const auto& f : FFields)
        f->QBEAdjustWidth(AValue);
}

std::unique_ptr<TDatasetFieldKW> TDatasetFieldFilterListKW::CreateField()
{
    return std::make_unique<TDatasetFilterFieldKW>(FFieldType);
}

void TDatasetFieldFilterListKW::InitFromList(const TDatasetFilterAttrLinkListKW& AAttrList, db::DataSource* ADataSource,
                                             QWidget* AForm)
{
    FDataSource = ADataSource;
    for (TAttributeLinkKW* link : AAttrList)
        AddDatasetField(link, AForm);
}

void TDatasetFieldFilterListKW::BuildFilterPanel(QWidget* APanel, int AInsertAt)
{
    auto* lay = qobject_cast<QHBoxLayout*>(APanel->layout());
    if (!lay) {
        lay = new QHBoxLayout(APanel);
        lay->setContentsMargins(4, 2, 4, 2);
    }
    lay->setSpacing(FilterFieldFieldGap);
    // Counting up keeps the list's order: from position 2, three fields land at 2, 3 and 4, ahead
    // of whatever stood there.
    int at = AInsertAt;
    for (const auto& f : FFields)
        lay->insertWidget(
            at++, static_cast<TDatasetFilterFieldKW*>(f.get())->AddToFilterPanel(APanel, FDataSource, MaximumWidth), 0,
            Qt::AlignBottom);
    FUnhooked = false;
}

std::unique_ptr<TDatasetFieldKW> TDatasetFieldDetailListKW::CreateField()
{
    return std::make_unique<TDatasetDetailFieldKW>(FFieldType);
}

TDatasetFieldDetailListKW::~TDatasetFieldDetailListKW()
{
    // The installed handler captures this list, so it must not outlive it. The data source has to
    // exist still at this point, as FQBESource is a plain pointer.
    if (auto* qbeSource = dynamic_cast<TDataSourceQBEKW*>(FQBESource))
        qbeSource->OnAfterQBEOnOff = std::move(FOldOnAfterQBEOnOff);
}

void TDatasetFieldDetailListKW::UpdateFieldWidths()
{
    for (const auto& f : FFields)
        if (QWidget* w = f->DBField())
            w->updateGeometry();
}

void TDatasetFieldDetailListKW::InitFromList(const TDatasetFilterAttrLinkListKW& AAttrList,
                                             TDataSourceBaseKW* ADataSource, QWidget* AForm)
{
    // Forces the next BuildDetailPages to lay out again, even if the new fields spread over the
    // tabs in the same counts.
    FAlreadyBuilt = false;
    FDataSource = ADataSource;
    // Set directly rather than through SetInQBEMode, so taking over the source's present mode does
    // not shift any natural width.
    FInQBEMode = ADataSource && ADataSource->DisplayMode() == TDataSourceKWDisplayMode::DataSourceKWDispQBE;
    for (TAttributeLinkKW* link : AAttrList)
        AddDatasetField(link, AForm);
    if (auto* qbeSource = dynamic_cast<TDataSourceQBEKW*>(ADataSource)) {
        // A second initialisation keeps the handler found the first time, not its own.
        if (FQBESource != qbeSource) {
            if (auto* previous = dynamic_cast<TDataSourceQBEKW*>(FQBESource))
                previous->OnAfterQBEOnOff = std::move(FOldOnAfterQBEOnOff);
            FOldOnAfterQBEOnOff = qbeSource->OnAfterQBEOnOff;
        }
        FQBESource = qbeSource;
        qbeSource->OnAfterQBEOnOff = [this](TDataSourceBaseKW& ASender, bool AOn) {
            SetInQBEMode(AOn);
            if (!FUnhooked)
                UpdateFieldWidths();
            if (FOldOnAfterQBEOnOff)
                FOldOnAfterQBEOnOff(ASender, AOn);
        };
    }
}

namespace {

// The attribute links of AEntity whose field in ADataSet exists and is visible, in attribute order.
TDatasetFilterAttrLinkListKW ShownLinks(TEntityKW* AEntity, db::DataSet& ADataSet)
{
    TDatasetFilterAttrLinkListKW links;
    if (AEntity)
        for (int i = 0; i < AEntity->AttributeLinksCount(); ++i) {
            TAttributeLinkKW* link = AEntity->GetAttributeLinks(i);
            // A link without a matching dataset field is left out, as is one whose field is
            // hidden; a null entity yields an empty list.
            if (const db::Field* f = ADataSet.FindField(link->Name()); f && f->Visible())
                links << link;
        }
    return links;
}

} // namespace

void TDatasetFieldDetailListKW::InitFromObjDataSet(TObjDataSetKW& AObjDS, TDataSourceBaseKW* ADataSource,
                                                   QWidget* AForm)
{
    TEntityObjListKW* list = AObjDS.EntityObjList();
    InitFromList(ShownLinks(list ? list->Entity() : nullptr, AObjDS), ADataSource, AForm);
}

void TDatasetFieldDetailListKW::InitFromQuery(TQueryKW& AQuery, TDataSourceBaseKW* ADataSource, QWidget* AForm)
{
    InitFromList(ShownLinks(AQuery.MetaEntity(), AQuery), ADataSource, AForm);
}

// Works in two passes: first it counts the fields per tab, then it moves the controls. With 100
// pixels available and fields of 24 + 6, y runs 2, 33, 64, 95; a fourth field would end at 125, so
// seven fields spread as 3, 3, 1.
void TDatasetFieldDetailListKW::BuildDetailPages(QTabWidget* APageControl)
{
    if (APageControl->count() == 0)
        SchemabankError(QStringLiteral("Please use PageControls with at least one Tab-Sheet"));
    if (APageControl->currentIndex() < 0)
        APageControl->setCurrentIndex(0);
    QWidget* first = APageControl->widget(0);
    // A height of 0 switches the limit off, and all fields go on one page.
    const int available = std::max(first->height(), 0);
    constexpr int top = 2, gap = 1;
    // Count the pages: a field that does not fit starts a new page.
    QList<int> perPage{0};
    int y = top;
    bool valid = true;
    for (const auto& f : FFields) {
        // The control picks its editor from the bound field, so the source must be set before the
        // height is asked for.
        f->DBField()->SetDataSource(FDataSource);
        const int h = f->ControlHeight() + 6;
        // The check for a non-empty page keeps an oversized field from leaving an empty tab before
        // it.
        if (available > 0 && y + h > available && perPage.last() > 0) {
            perPage << 0;
            y = top;
        }
        // Such a field would not fit even alone on a fresh page: with 100 available, a height of
        // 98 still passes and 99 does not.
        if (available > 0 && top + h > available)
            valid = false;
        ++perPage.last();
        y += h + gap;
    }
    if (!valid) {
        UnhookComponents();
        FFieldsPerPage.clear();
        return;
    }
    // perPage holds at least one entry, so it cannot equal the list cleared after a failed count,
    // and the next valid call builds.
    if (FAlreadyBuilt && perPage == FFieldsPerPage && !FUnhooked)
        return;
    // The controls leave their pages first: a surplus page takes everything on it along when it goes.
    for (const auto& f : FFields)
        static_cast<TDatasetDetailFieldKW*>(f.get())->DetachFromPage();
    // Adjust the tabs to the count: surplus ones go, missing ones are made like the first.
    while (APageControl->count() > perPage.size())
        delete APageControl->widget(APageControl->count() - 1);
    // Numbering follows the tab's index, so the second tab is captioned "Detail (1)".
    while (APageControl->count() < perPage.size()) {
        const int n = APageControl->count();
        auto* sheet = new QWidget;
        sheet->setObjectName(first->objectName() + QString::number(n));
        APageControl->addTab(sheet, QStringLiteral("Detail (") + QString::number(n) + u')');
    }
    int index = 0;
    for (int page = 0; page < perPage.size(); ++page) {
        QWidget* sheet = APageControl->widget(page);
        // A widget accepts a new layout only once the old one is gone; deleting a layout leaves
        // the widgets it managed alive.
        delete sheet->layout();
        auto* form = new QFormLayout(sheet);
        form->setContentsMargins(4, top, 4, 2);
        form->setVerticalSpacing(gap + 2);
        form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
        // index runs on across the pages, as the counts in perPage add up to the number of fields.
        for (int k = 0; k < perPage.at(page); ++k, ++index)
            static_cast<TDatasetDetailFieldKW*>(FFields.at(std::size_t(index)).get())->AddToPage(sheet, form, FDataSource);
    }
    FFieldsPerPage = perPage;
    FUnhooked = false;
    FAlreadyBuilt = true;
}
