/*
 * Implements data-bound field controls with their labels, a variant that picks a value of a
 * domain, and a combo box that chooses the attribute a control shows. A control hosts one
 * exchangeable editor. Its meta link decides which: MetaChanged turns a change of the link into
 * StyleSync, which replaces the editor, adds the assist or user button, binds the data and passes
 * on the meta. The data link reports record and dataset changes to DataChanged and
 * DataActiveChanged. Keys and focus of the editor arrive through eventFilter, which also serves
 * the floating assist list and a surrounding grid. FAlive holds these callbacks off while a
 * control is being built or torn down.
 */
#include "kwDBFields.h"
#include "kwDBGrids.h"
#include "kwDBGridsAssist.h"
#include "kwFAsQry.h"
#include "schemabank/kwSchBankRelatLink.h"

#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"
#include "datasets/kwDatasetSkemaHelper.h"
#include "kwDBCtrNav.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "stdcontrols/kwStdCtrEditButton.h"
#include "WallClock.h"
#include "utils/kwError.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>

// --- Label --------------------------------------------------------------------------------------------

TLabelKW::TLabelKW(QWidget* AParent) : QLabel(AParent)
{
    // Plain text keeps Qt from reading a caption that contains tags as rich text.
    setTextFormat(Qt::PlainText);
}

// The caption is stored without the colon, so it can be compared and set again while text()
// carries the decorated form.
void TLabelKW::SetCaption(const QString& AValue)
{
    FCaption = AValue;
    Refresh();
}

// With ogOverrideApplColon the label's own flag decides, also when it says no colon; without it
// the application's setting counts. ShowBoldIfRequired follows the same pattern.
bool TLabelKW::ShowColon() const
{
    if (FOptionsKW.Contains(TOptLabelKW::ogOverrideApplColon))
        return FOptionsKW.Contains(TOptLabelKW::ogShowColon);
    return ApplicationSkema().OptionsKW.testFlag(TOptApplicationKW::ogShowLabelColon);
}

bool TLabelKW::ShowBoldIfRequired() const
{
    if (FOptionsKW.Contains(TOptLabelKW::ogOverrideApplShowBold))
        return FOptionsKW.Contains(TOptLabelKW::ogShowBoldIfRequired);
    return ApplicationSkema().OptionsKW.testFlag(TOptApplicationKW::ogShowLabelBoldIfRequired);
}

QString TLabelKW::GetLabelText() const
{
    // A caption "Name" is shown as "Name:" when the colon is on, and unchanged otherwise.
    return ShowColon() ? FCaption + u':' : FCaption;
}

void TLabelKW::SetOptionsKW(TOptLabelKWSet AValue)
{
    FOptionsKW = AValue;
    // Gives the field control the chance to renew the bold font. Refresh is still needed
    // afterwards, because the control compares captions and a switched colon does not change the
    // caption.
    if (OnSyncLabel)
        OnSyncLabel();
    Refresh();
}

void TLabelKW::SetFocusRect(bool AValue)
{
    FFocusRect = AValue;
    QFont f = font();
    // The underline marks the label of the focused control. Leaving the control passes false and
    // removes the line whatever the option says.
    f.setUnderline(AValue && ApplicationSkema().OptionsKW.testFlag(TOptApplicationKW::ogShowLabelFocus));
    setFont(f);
}

void TLabelKW::Refresh()
{
    const QString t = GetLabelText();
    if (text() != t)
        setText(t);
}

void TLabelKW::mousePressEvent(QMouseEvent* e)
{
    // A click on the label goes to its control, provided that can take the focus at this moment.
    if (QWidget* c = buddy(); c && c->isEnabled() && c->isVisible())
        c->setFocus(Qt::MouseFocusReason);
    QLabel::mousePressEvent(e);
}

// --- Field control: editor creation --------------------------------------------------------------------

namespace {

// The style table: the editor class of each field style (every other style hosts a plain edit).
struct TStyleEditorKW
{
    TFieldStyleKW Style;
    const char* ClassName;
    std::unique_ptr<IDBFieldEditorKW> (*Create)(QWidget* AParent);
};

// The editor gets AParent as its Qt parent, but the unique_ptr owns it. Deleting it through the
// pointer also takes it out of the parent's list of children, so it is not deleted twice.
template <class E> std::unique_ptr<IDBFieldEditorKW> Make(QWidget* AParent)
{
    return std::make_unique<E>(AParent);
}

const TStyleEditorKW kStyleEditors[] = {
    {TFieldStyleKW::fsAssistKW, "TDBAssistKW", &Make<TDBAssistKW>},
    {TFieldStyleKW::fsCheckBoxKW, "TDBCoolCheckBoxKW", &Make<TDBCoolCheckBoxKW>},
    {TFieldStyleKW::fsLookup_DomainValueListKW, "TDBLookup_DomainValueListKW", &Make<TDBLookup_DomainValueListKW>},
    {TFieldStyleKW::fsLookup_FKeyRelatKW, "TDBLookup_FKeyRelatKW", &Make<TDBLookup_FKeyRelatKW>},
    {TFieldStyleKW::fsDateKW, "TDBDateEditKW", &Make<TDBDateEditKW>},
    {TFieldStyleKW::fsDateTimeKW, "TDBDateTimeEditKW", &Make<TDBDateTimeEditKW>},
    {TFieldStyleKW::fsMemoKW, "TDBMemoKW", &Make<TDBMemoKW>},
    {TFieldStyleKW::fsImageKW, "TDBImageKW", &Make<TDBImageKW>},
    {TFieldStyleKW::fsRTFKW, "TDBRTFEditKW", &Make<TDBRTFEditKW>},
};
const TStyleEditorKW kPlainEditor{TFieldStyleKW::fsNormalKW, "TDBEditKW", &Make<TDBEditKW>};

// A style without an entry falls through to the plain edit. This covers fsIntegerKW, fsFloatKW,
// fsTimeKW and the user styles, which StyleSync can choose although the table does not list them.
const TStyleEditorKW& StyleEditor(TFieldStyleKW AStyle)
{
    for (const TStyleEditorKW& e : kStyleEditors)
        if (e.Style == AStyle)
            return e;
    return kPlainEditor;
}

bool IsMemoField(const db::Field* AField)
{
    if (!AField)
        return false;
    const TFieldType t = AField->DataType();
    return t == TFieldType::ftMemo || t == TFieldType::ftWideMemo || t == TFieldType::ftFmtMemo;
}

QToolButton* MakeFieldButton(QWidget* AParent, const char* AName, const char* AIcon, QStyle::StandardPixmap AFallback)
{
    auto* b = new QToolButton(AParent);
    b->setObjectName(QString::fromLatin1(AName));
    b->setIcon(S_KitIcon(AIcon, AFallback));
    b->setAutoRaise(true);
    // A button that took the focus would send the editor a FocusOut, and that closes the assist
    // list the button is meant to open.
    b->setFocusPolicy(Qt::NoFocus);
    // A child created after its parent is on screen stays hidden until it is shown. Its place is
    // set later by LayoutEditor.
    b->show();
    return b;
}

} // namespace

const char* TCustomDBFieldKW::EditorClassNameOf(TFieldStyleKW AStyle)
{
    return StyleEditor(AStyle).ClassName;
}

TCustomDBFieldKW::TCustomDBFieldKW(QWidget* AParent) : TCustomEditorBaseKW(AParent)
{
    FDataLink.OnDataSetChanged = [this](db::Field*) {
        ApplyColors();
        SetEditorReadOnly(IsReadOnly());
    };
    FDataLink.OnDataChange = [this] { DataChanged(); };
    FDataLink.OnActiveChange = [this] { DataActiveChanged(); };
    FMetaLink.OnActiveChange = [this](TMetaLinkKW&) { MetaChanged(); };
    FMetaLink.OnAttributeChange = [this](TMetaLinkKW&) { MetaChanged(); };
    setFocusPolicy(Qt::StrongFocus);
    // The first editor is created from the initial FFieldStyle, so the control has an editor from
    // the start, even without data or meta.
    CreateEditor();
    // Set last: MetaChanged, DataChanged and DataActiveChanged return while this is false, so a
    // link cannot drive a half-built control.
    FAlive = true;
}

TCustomDBFieldKW::~TCustomDBFieldKW()
{
    // Comes first, while FAlive is still true, because closing the list looks up the field to tell
    // its relation member that the list is gone.
    CloseAssistGrid();
    FAlive = false;
    // The links are members and live on after this body. Their callbacks point to this control, so
    // they are cut before the links and the editor go down.
    FMetaLink.OnActiveChange = nullptr;
    FMetaLink.OnAttributeChange = nullptr;
    FDataLink.OnDataSetChanged = nullptr;
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnActiveChange = nullptr;
    // The label is a separate widget and may outlive the control, and its callback holds a pointer
    // to this.
    if (FDBLabel)
        FDBLabel->OnSyncLabel = nullptr;
    // The editor is destroyed while the rest of the control still exists, not later among the Qt
    // children.
    FEditor.reset();
}

void TCustomDBFieldKW::CreateEditor()
{
    FEditor = StyleEditor(FFieldStyle).Create(this);
    QWidget* w = FEditor->EditorWidget();
    w->setObjectName(QString::fromLatin1(FEditor->EditorClassName()));
    w->setEnabled(isEnabled());
    w->installEventFilter(this);
    // Keys go to the widget that has the focus, which may be a child inside a compound editor.
    // Watching the outer widget alone would miss them.
    for (QWidget* child : w->findChildren<QWidget*>())
        if (child->focusPolicy() != Qt::NoFocus)
            child->installEventFilter(this);
    // Focus given to the control, for example by its label or the tab order, lands in the editor.
    // This has to be renewed with each new editor.
    setFocusProxy(w);
    // OnChange is looked up when the event happens, so a handler assigned after the editor was
    // created is called as well.
    FEditor->OnChange = [this] {
        if (OnChange)
            OnChange();
    };
    w->show();
}

// Replaces the editor by one for the new style. The new editor knows neither data source nor
// field; StyleSync and DataChanged bind it by calling ForwardProperties afterwards.
void TCustomDBFieldKW::SetFieldStyle(TFieldStyleKW AValue)
{
    if (AValue == FFieldStyle && FEditor)
        return;
    // The focus has to be noted before the old editor is destroyed, so that a user who is typing
    // in the control stays in it.
    const bool hadFocus = Editor() && Editor()->hasFocus();
    FEditor.reset();
    FFieldStyle = AValue;
    CreateEditor();
    if (hadFocus)
        Editor()->setFocus();
    updateGeometry();
}

void TCustomDBFieldKW::ForwardProperties()
{
    // Does nothing while the meta is off, so FMetaSyncState has to be switched on before a caller
    // relies on this to bind the editor.
    if (FMetaSyncState == TMetaSyncTypeKW::MetaSyncOFF || !FEditor)
        return;
    if (TAttributeLinkKW* link = MetaAttributeLink())
        setToolTip(link->Hint());
    FEditor->SetDataSource(DataSource());
    FEditor->SetDataField(DataField());
    FEditor->SetReadOnly(IsReadOnly());
    LayoutEditor();
    RefreshLabelText();
    RefreshUnitLabelText();
    ApplyColors();
}

// --- Binding ------------------------------------------------------------------------------------------

void TCustomDBFieldKW::SetDataSource(db::DataSource* AValue)
{
    if (AValue == DataSource())
        return;
    FDataLink.SetDataSource(AValue);
    if (FEditor)
        FEditor->SetDataSource(AValue);
}

void TCustomDBFieldKW::SetDataField(const QString& AValue)
{
    if (!FAlive || AValue == DataField())
        return;
    FDataLink.SetFieldName(AValue);
    if (FEditor)
        FEditor->SetDataField(AValue);
}

void TCustomDBFieldKW::SetMetaSource(TMetaSourceKW* AValue)
{
    if (AValue != FMetaLink.MetaSource())
        FMetaLink.SetMetaSource(AValue);
}

void TCustomDBFieldKW::SetMetaEntityName(const QString& AValue)
{
    if (AValue != FMetaLink.MetaEntityName())
        FMetaLink.SetMetaEntityName(AValue);
}

void TCustomDBFieldKW::SetMetaAttributeLinkName(const QString& AValue)
{
    if (AValue == FMetaLink.MetaAttributeLinkName())
        return;
    FMetaLink.SetMetaAttributeLinkName(AValue);
    MetaChanged();
}

// --- Meta synchronisation -----------------------------------------------------------------------------

void TCustomDBFieldKW::MetaChanged()
{
    if (!FAlive)
        return;
    // Both are needed for "on": an active link and an attribute it has found. An active link whose
    // attribute is unknown counts as off.
    const TMetaSyncTypeKW state = FMetaLink.Active() && FMetaLink.MetaAttributeLink() ? TMetaSyncTypeKW::MetaSyncON
                                                                                      : TMetaSyncTypeKW::MetaSyncOFF;
    if (state == FMetaSyncState)
        return;
    // Going off drops back to the plain edit and tells it that the meta is gone. The state is
    // stored before SyncButtons, which reads it and then removes both buttons.
    if (state == TMetaSyncTypeKW::MetaSyncOFF) {
        SetFieldStyle(TFieldStyleKW::fsNormalKW);
        SyncEditorMeta(TMetaSyncTypeKW::MetaSyncOFF);
        FMetaSyncState = state;
        SyncButtons();
        RefreshLabelText();
        RefreshUnitLabelText();
        LayoutEditor();
        return;
    }
    // Stored before StyleSync, because SyncButtons and ForwardProperties test it on the way and
    // would otherwise act as if there were no meta.
    FMetaSyncState = state;
    StyleSync();
}

bool TCustomDBFieldKW::AssistPossible(TFieldStyleKW AStyle) const
{
    const db::Field* f = Field();
    // A relation known to the field or a foreign key known to the attribute is enough. The two
    // lookup styles are left out because their combo box already shows the list of values.
    const bool fk = (f && TFieldSkemaHelperKW::RelatLink(*f)) || (MetaAttributeLink() && MetaAttributeLink()->FKey());
    return fk && AStyle != TFieldStyleKW::fsLookup_DomainValueListKW && AStyle != TFieldStyleKW::fsLookup_FKeyRelatKW;
}

void TCustomDBFieldKW::StyleSync()
{
    TAttributeLinkKW* link = MetaAttributeLink();
    // Without a domain there is nothing to derive a style from, and the control keeps the editor
    // it has.
    if (!FMetaLink.Active() || !link || !link->Domain())
        return;
    using D = TDomainKW_Style;
    using S = TFieldStyleKW;
    const db::Field* f = Field();
    TDomainKW* dom = link->Domain();
    S style = S::fsNormalKW;
    switch (dom->Style()) {
    case D::DomainKW_Style_Normal:
        // The memo test goes first, so a memo column that is also a foreign key gets the memo
        // editor and not the assist edit.
        if (IsMemoField(f))
            style = S::fsMemoKW;
        else if (AssistPossible(FFieldStyle))
            style = S::fsAssistKW;
        break;
    case D::DomainKW_Style_Lookup:
        // A relation goes before the value list. A lookup domain that has neither stays with
        // fsNormalKW, the plain edit.
        if (link->FKey() ||
            (f && TFieldSkemaHelperKW::ExtendedFieldType(*f) == TExtendedFieldTypeKW::extFType_DomainInput))
            style = S::fsLookup_FKeyRelatKW;
        else if (dom->ValueList())
            style = S::fsLookup_DomainValueListKW;
        break;
    case D::DomainKW_Style_CustomLookup:
        style = S::fsLookup_DomainValueListKW;
        break;
    case D::DomainKW_Style_Checkbox:
        style = S::fsCheckBoxKW;
        break;
    case D::DomainKW_Style_Integer:
        style = S::fsIntegerKW;
        break;
    case D::DomainKW_Style_Float:
        style = S::fsFloatKW;
        break;
    case D::DomainKW_Style_Date:
        style = S::fsDateKW;
        break;
    case D::DomainKW_Style_DateTime:
        style = S::fsDateTimeKW;
        break;
    case D::DomainKW_Style_Time:
        style = S::fsTimeKW;
        break;
    case D::DomainKW_Style_Memo:
        // In QBE mode the control takes a search criterion, not a value, so memo and RTF domains
        // get the plain edit there.
        style = IsQBEMode() ? S::fsNormalKW : S::fsMemoKW;
        break;
    case D::DomainKW_Style_RTF:
        style = IsQBEMode() ? S::fsNormalKW : S::fsRTFKW;
        break;
    case D::DomainKW_Style_Image:
        style = S::fsImageKW;
        break;
    case D::DomainKW_Style_User1:
        style = S::fsUser1KW;
        break;
    case D::DomainKW_Style_User2:
        style = S::fsUser2KW;
        break;
    case D::DomainKW_Style_User3:
        style = S::fsUser3KW;
        break;
    case D::DomainKW_Style_User4:
        style = S::fsUser4KW;
        break;
    case D::DomainKW_Style_User5:
        style = S::fsUser5KW;
        break;
    }
    // The order matters: the style creates the editor, SyncButtons settles whether a button takes
    // part of the width, ForwardProperties binds the editor and lays it out with that width, and
    // the editor receives the meta last.
    SetFieldStyle(style);
    SyncButtons();
    ForwardProperties();
    SyncEditorMeta(TMetaSyncTypeKW::MetaSyncON);
}

void TCustomDBFieldKW::SyncButtons()
{
    TAttributeLinkKW* link = MetaAttributeLink();
    const bool on = FMetaSyncState == TMetaSyncTypeKW::MetaSyncON && link;
    const bool wantUser = on && link->Domain() && link->Domain()->UserButton();
    // The user button takes precedence, so at most one of the two exists. ReservedButtonWidth
    // relies on this and reserves room for a single button.
    const bool wantAssist = on && !wantUser && AssistPossible(FFieldStyle);
    if (wantAssist && !FAssistBtn) {
        FAssistBtn = MakeFieldButton(this, "btnAssist", "edit-find", QStyle::SP_FileDialogContentsView);
        connect(FAssistBtn, &QToolButton::clicked, this, [this] {
            // The button takes no focus itself, so the editor is given it before the list opens;
            // the keys that steer the list come in through the editor.
            if (Editor() && !Editor()->hasFocus())
                Editor()->setFocus();
            DoAssist();
        });
    } else if (!wantAssist && FAssistBtn) {
        // The member is set to null before the button is deleted, so nothing that runs meanwhile
        // can reach the old button through it.
        delete std::exchange(FAssistBtn, nullptr);
    }
    if (wantUser && !FUserBtn) {
        FUserBtn = MakeFieldButton(this, "btnUser", "open-menu", QStyle::SP_TitleBarMenuButton);
        connect(FUserBtn, &QToolButton::clicked, this, [this] {
            if (Editor() && !Editor()->hasFocus())
                Editor()->setFocus();
            DoUserButton();
        });
    } else if (!wantUser && FUserBtn) {
        delete std::exchange(FUserBtn, nullptr);
    }
    // The size hint includes the button, so the surrounding layout has to ask again.
    updateGeometry();
}

void TCustomDBFieldKW::SyncEditorMeta(TMetaSyncTypeKW ASync)
{
    if (!FAlive || !FEditor)
        return;
    FEditor->MetaSync(ASync, &FMetaLink, IsQBEMode());
    // When the meta is switched on, the application's handler gets the domain, the editor widget
    // and the field, and can add to the editor. It is not called for switching off.
    if (ASync == TMetaSyncTypeKW::MetaSyncON && FMetaLink.Schemabank() && MetaAttributeLink() &&
        FMetaLink.Schemabank()->OnDBFieldCreateSubComp)
        FMetaLink.Schemabank()->OnDBFieldCreateSubComp(MetaAttributeLink()->Domain(), Editor(), Field());
}

// --- Data events --------------------------------------------------------------------------------------

void TCustomDBFieldKW::DataChanged()
{
    if (!FAlive)
        return;
    // The current field may bring other meta than the link holds. That is settled first, because
    // the read-only state, colours and label below depend on it.
    if (FDataLink.Active() && FMetaLink.CheckMetaLink(Field()))
        MetaChanged();
    if (FDataLink.Active()) {
        const bool was = FEditor ? FEditor->ReadOnly() : false;
        SetEditorReadOnly(IsReadOnly());
        // A read-only control hides its button, so the editor's width changes when this state
        // flips, and only then is a new layout needed here.
        if (FEditor && was != FEditor->ReadOnly())
            LayoutEditor();
    }
    ApplyColors();
    MarkRequired();
    RefreshLabelText();
    if (FAttributeCombo && FAttributeCombo->AttributeSelected() != MetaAttributeLink())
        FAttributeCombo->SyncWithField();
    // Makes sure of a memo editor for a memo column whose style so far is something else. RTF is
    // left alone, since a domain may show a memo column as rich text, and QBE mode keeps its plain
    // edit.
    if (IsMemoField(Field()) && FFieldStyle != TFieldStyleKW::fsMemoKW && FFieldStyle != TFieldStyleKW::fsRTFKW &&
        !IsQBEMode()) {
        SetFieldStyle(TFieldStyleKW::fsMemoKW);
        ForwardProperties();
        SyncEditorMeta(TMetaSyncTypeKW::MetaSyncON);
    }
}

void TCustomDBFieldKW::DataActiveChanged()
{
    if (!FAlive)
        return;
    const bool active = FDataLink.Active();
    if (active && FMetaLink.CheckMetaLink(Field()))
        MetaChanged();
    LayoutEditor();
    // A closing dataset has already let its fields go of their meta, while the editor may still hold one of
    // them: the style follows the meta when the dataset opens again.
    if (active)
        StyleSync();
    if (FEditor && FMetaSyncState == TMetaSyncTypeKW::MetaSyncOFF) {
        // Without meta the plain edit still shows the column.
        FEditor->SetDataSource(DataSource());
        // ForwardProperties does nothing while the meta is off, so the binding is handed to the
        // editor directly.
        FEditor->SetDataField(DataField());
        FEditor->SetReadOnly(IsReadOnly());
    }
    ApplyColors();
}

// --- Read-only state and colours ----------------------------------------------------------------------

bool TCustomDBFieldKW::IsReadOnly() const
{
    // A control without a field or dataset counts as read-only. Leaving here also protects the
    // dereferences below.
    const db::Field* f = Field();
    if (!f || !f->GetDataSet() || FReadOnly)
        return true;
    // Inside a grid the grid has a say too. Outside one the cast yields null and the question is
    // skipped.
    if (auto* host = dynamic_cast<IDBGridEditHostKW*>(FGrid.data()); host && !host->CanModifyColumn())
        return true;
    return !f->GetDataSet()->CanModify() || f->ReadOnly();
}

// FReadOnly is one of several conditions, so the editor gets the combined answer and not AValue:
// SetReadOnly(false) leaves it locked while the dataset cannot be modified.
void TCustomDBFieldKW::SetReadOnly(bool AValue)
{
    FReadOnly = AValue;
    if (FAlive) {
        SetEditorReadOnly(IsReadOnly());
        LayoutEditor();
        RefreshLabelText();
    }
}

void TCustomDBFieldKW::SetEditorReadOnly(bool AValue)
{
    // The early return lets callers pass the current state on each data event without recolouring
    // and checking the buttons each time.
    if (!FAlive || !FEditor || FEditor->ReadOnly() == AValue)
        return;
    FEditor->SetReadOnly(AValue);
    ApplyColors();
    SyncButtons();
}

void TCustomDBFieldKW::SetColor(TColor AValue)
{
    if (AValue == FColor)
        return;
    FColor = AValue;
    ApplyColors();
}

void TCustomDBFieldKW::SetColorReadOnly(TColor AValue)
{
    FColorReadOnly = AValue;
    ApplyColors();
}

TColor TCustomDBFieldKW::CurrentColor() const
{
    // In a grid the cell editor keeps the normal colour even when it is read-only.
    if (!IsReadOnly() || IsFieldInGrid())
        return FColor;
    // The application's colour replaces clBtnFace only; a control given another read-only colour
    // keeps it.
    if (FColorReadOnly == clBtnFace &&
        ApplicationSkema().OptionsKW.testFlag(TOptApplicationKW::ogOverrideReadOnlyBtnFaceColor))
        return ApplicationSkema().ColorReadOnly();
    return FColorReadOnly;
}

void TCustomDBFieldKW::ApplyColors()
{
    if (FEditor)
        FEditor->SetEditorColor(CurrentColor());
}

void TCustomDBFieldKW::MarkRequired()
{
    TAttributeLinkKW* link = MetaAttributeLink();
    // The mark tells the user to fill something in, so it is left out where nothing can be
    // entered, and in grid cells.
    if (IsFieldInGrid() || !link || !link->Required() || IsReadOnly())
        return;
    const TMarkRequiredFieldsKW& marks = ApplicationSkema().MarkRequiredFields;
    using M = TMarkRequiredFieldStyleKW;
    if (marks.Activate == M::mrfNone)
        return;
    // A dataset with a helper can opt out by lacking ogUseApplMarkRequiredFields. A dataset
    // without a helper follows the application's setting.
    if (db::DataSet* ds = Field() ? Field()->GetDataSet() : nullptr;
        ds && TDataSetSkemaHelperKW::FindSkemaHelperIntf(*ds) &&
        !TDataSetSkemaHelperKW::OptionsKW(*ds).Contains(TOptDataSetKW::ogUseApplMarkRequiredFields))
        return;
    if (marks.Activate == M::mrfField || marks.Activate == M::mrfBoth)
        SetColor(marks.MarkField.BackColor);
    if ((marks.Activate == M::mrfLabel || marks.Activate == M::mrfBoth) && FDBLabel) {
        // A label normally lets its parent show through; without this the new background colour
        // would not be painted.
        FDBLabel->setAutoFillBackground(true);
        QPalette pal = FDBLabel->palette();
        pal.setColor(QPalette::Window, ToQColor(marks.MarkLabel.BackColor));
        FDBLabel->setPalette(pal);
        FDBLabel->setFont(marks.MarkLabel.Font);
    }
}

// --- Labels -------------------------------------------------------------------------------------------

void TCustomDBFieldKW::SetDBLabel(TLabelKW* AValue)
{
    // The old label is released first. Otherwise it would still call back into this control and
    // hand its clicks over to it.
    if (FDBLabel) {
        FDBLabel->OnSyncLabel = nullptr;
        FDBLabel->SetFocusControl(nullptr);
    }
    FDBLabel = AValue;
    if (FDBLabel) {
        FDBLabel->SetFocusControl(this);
        FDBLabel->setEnabled(isEnabled());
        FDBLabel->OnSyncLabel = [this] { RefreshLabelText(); };
    }
    RefreshLabelText();
}

void TCustomDBFieldKW::SetDBUnitLabel(TLabelKW* AValue)
{
    FDBUnit = AValue;
    if (FDBUnit)
        FDBUnit->setEnabled(isEnabled());
    RefreshUnitLabelText();
}

void TCustomDBFieldKW::SetDBLabelUseShort(bool AValue)
{
    if (AValue == FDBLabelUseShort)
        return;
    FDBLabelUseShort = AValue;
    RefreshLabelText();
}

void TCustomDBFieldKW::RefreshLabelText()
{
    if (!FDBLabel)
        return;
    // Without meta the label shows its object name, so it is never blank for lack of a link.
    QString text = FDBLabel->objectName();
    if (TAttributeLinkKW* link = MetaAttributeLink()) {
        text = FDBLabelUseShort ? link->LblShort() : link->Lbl();
        if (!text.isEmpty() && link->Required()) {
            QFont f = FDBLabel->font();
            // A required attribute gets a bold label only while the control can be filled in:
            // enabled, not read-only and with the option set. The font is touched for required
            // attributes alone.
            f.setBold(isEnabled() && !IsReadOnly() && FDBLabel->ShowBoldIfRequired());
            FDBLabel->setFont(f);
        }
    }
    if (FDBLabel->Caption() != text)
        FDBLabel->SetCaption(text);
}

void TCustomDBFieldKW::RefreshUnitLabelText()
{
    if (!FDBUnit)
        return;
    QString text = FDBUnit->objectName();
    // An attribute without a unit text is treated like no meta: the label shows its object name.
    if (TAttributeLinkKW* link = MetaAttributeLink(); link && !link->UnitLbl().isEmpty())
        text = link->UnitLbl();
    if (FDBUnit->Caption() != text)
        FDBUnit->SetCaption(text);
}

// --- Text ---------------------------------------------------------------------------------------------

QString TCustomDBFieldKW::Text() const
{
    if (!FAlive || !FEditor)
        return {};
    QString t = FEditor->Text();
    // The editor may adjust the text after it was read, as t is passed for it to change.
    FEditor->GetFieldEditorText(t);
    return t;
}

void TCustomDBFieldKW::SetText(const QString& AValue)
{
    db::Field* f = Field();
    if (!FAlive || !f)
        return;
    // Both sides are compared, because the editor can hold typed text that has not reached the
    // field yet. Only if both already agree is there nothing to do.
    if (f->Text() == AValue && Text() == AValue)
        return;
    // The dataset has to be in edit mode before the field is written. If it refuses, field and
    // editor both stay as they are.
    if (!f->CanModify() || !FDataLink.Edit())
        return;
    f->SetText(AValue);
    FEditor->SetText(AValue);
    FEditor->SetFieldEditorText(AValue);
}

void TCustomDBFieldKW::PostTextToField(const QString& AText)
{
    db::Field* f = Field();
    // AText serves only to see whether something changed. The value itself is written by the data
    // link, which fetches it from the editor.
    if (!f || f->Text() == AText)
        return;
    FDataLink.UpdateRecord();
}

// --- Layout -------------------------------------------------------------------------------------------

int TCustomDBFieldKW::ReservedButtonWidth() const
{
    // Zero also hides the button, because LayoutEditor shows it for a width above zero.
    if (IsReadOnly())
        return 0;
    if (FUserBtn)
        return FUserBtn->sizeHint().width();
    if (FAssistBtn)
        return FAssistBtn->sizeHint().width();
    return 0;
}

void TCustomDBFieldKW::LayoutEditor()
{
    if (!FAlive)
        return;
    // The button sits at the right edge and the editor gets the rest: with a width of 200 and a
    // button of 21 the button starts at 179 and the editor is 179 wide.
    const int reserved = ReservedButtonWidth();
    for (QToolButton* b : {FUserBtn, FAssistBtn}) {
        if (!b)
            continue;
        b->setVisible(reserved > 0);
        b->setGeometry(width() - reserved, 0, reserved, height());
    }
    if (FGrid)
        setGeometry(geometry());
    SetEditorBounds(0, 0, width() - reserved, height());
}

void TCustomDBFieldKW::SetEditorBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (FEditor)
        FEditor->SetFieldEditorBounds(IsFieldInGrid(), ALeft, ATop, AWidth, AHeight);
}

QSize TCustomDBFieldKW::sizeHint() const
{
    // The button's width is added to what the editor wants, so showing a button does not squeeze
    // the text: 100 and 21 give 121.
    const QSize e = Editor() ? Editor()->sizeHint() : QSize(100, 21);
    return {e.width() + ReservedButtonWidth(), e.height()};
}

QSize TCustomDBFieldKW::minimumSizeHint() const
{
    const QSize e = Editor() ? Editor()->minimumSizeHint() : QSize(20, 21);
    return {e.width() + ReservedButtonWidth(), e.height()};
}

void TCustomDBFieldKW::resizeEvent(QResizeEvent* e)
{
    TCustomEditorBaseKW::resizeEvent(e);
    LayoutEditor();
}

void TCustomDBFieldKW::changeEvent(QEvent* e)
{
    TCustomEditorBaseKW::changeEvent(e);
    // The labels are separate widgets that do not inherit the enabled state from this control, so
    // it is passed on by hand.
    if (e->type() == QEvent::EnabledChange) {
        for (QWidget* w : {static_cast<QWidget*>(FDBLabel.data()), static_cast<QWidget*>(FDBUnit.data())})
            if (w)
                w->setEnabled(isEnabled());
    } else if (e->type() == QEvent::FontChange && FEditor) {
        Editor()->setFont(font());
        LayoutEditor();
    }
}

// --- Keys, focus and assist ---------------------------------------------------------------------------

bool TCustomDBFieldKW::eventFilter(QObject* AWatched, QEvent* e)
{
    if (AWatched == FAssistGridPanel) {
        // A platform that activates the floating list anyway gives the keyboard back to the control.
        if (e->type() == QEvent::WindowActivate && Editor()) {
            window()->activateWindow();
            Editor()->setFocus(Qt::ActiveWindowFocusReason);
        }
        // Events of the floating list stop here and are not taken for keys or focus changes of the
        // editor.
        return false;
    }
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(e);
        bool handled = false;
        EditorKeyDown(*ke, handled);
        // Returning true keeps the key from the editor altogether. That is how a date step or a
        // choice in the list avoids leaving a character behind.
        if (handled)
            return true;
        break;
    }
    case QEvent::KeyRelease:
        EditorKeyUp(*static_cast<QKeyEvent*>(e));
        break;
    case QEvent::FocusIn:
        EditorFocusIn();
        break;
    case QEvent::FocusOut: {
        // Opening a popup, such as a combo list or context menu, takes the focus for a while but
        // does not mean leaving the control, so the label keeps its mark and the list stays open.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
        if (reason != Qt::PopupFocusReason)
            EditorFocusOut();
        // A click into the floating list moves the window focus only; it hands the focus back.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            CloseAssistGrid();
        break;
    }
    default:
        break;
    }
    return TCustomEditorBaseKW::eventFilter(AWatched, e);
}

void TCustomDBFieldKW::EditorKeyDown(QKeyEvent& e, bool& AHandled)
{
    // The order gives the control's own keys precedence: date steps, then the assist list, then
    // the application's handler, and last the grid, which might close this editor.
    HandleDateKeys(e, AHandled);
    if (AHandled)
        return;
    if (AssistKeyDown(e)) {
        AHandled = true;
        return;
    }
    if (OnKeyDown)
        OnKeyDown(e);
    if (FGrid && !AHandled)
        GridKeyDown(e, AHandled);
}

void TCustomDBFieldKW::HandleDateKeys(QKeyEvent& e, bool& AHandled)
{
    // Only the keypad's plus and minus step a date; those of the main keys reach the editor as
    // characters.
    if (!(e.modifiers() & Qt::KeypadModifier) || (e.key() != Qt::Key_Plus && e.key() != Qt::Key_Minus))
        return;
    db::Field* f = Field();
    if (!f || (f->DataType() != TFieldType::ftDate && f->DataType() != TFieldType::ftDateTime) || !f->CanModify() ||
        IsReadOnly())
        return;
    // The key steps the date and never reaches the editor as a character.
    AHandled = true;
    S_ShowErrors([&] {
        if (!FDataLink.Edit())
            return;
        QDateTime value;
        // An empty field starts at today with either key. Otherwise a day is added or taken off:
        // 28 February 2023 and plus gives 1 March 2023.
        if (Text().trimmed().isEmpty() || f->IsNull())
            value = WallClock(QDate::currentDate());
        else
            value = f->AsDateTime().addDays(e.key() == Qt::Key_Plus ? 1 : -1);
        f->SetAsDateTime(value);
    });
    if (Editor() && !Editor()->hasFocus())
        Editor()->setFocus();
}

bool TCustomDBFieldKW::AssistGridVisible() const
{
    return FAssistGridPanel && FAssistGridPanel->isVisible();
}

bool TCustomDBFieldKW::AssistKeyDown(QKeyEvent& e)
{
    const bool visible = AssistGridVisible();
    const int key = e.key();
    // The keypad flag is masked out, so Alt+Down compares equal whether the arrow comes from the
    // keypad or not.
    const Qt::KeyboardModifiers mods = e.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (visible && key == Qt::Key_Escape) {
        CloseAssistGrid();
        return true;
    }
    if (visible && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        // The chosen row is taken; the key never reaches the form's default button.
        S_ShowErrors([this] { TransferAssistRecord(); });
        CloseAssistGrid();
        return true;
    }
    const TShortCut assist = ApplicationSkema().KeyAssist;
    // A KeyAssist of 0 stands for no shortcut and must not match a key. Alt+Down works in addition
    // to the configured key.
    if ((key == Qt::Key_Down && mods == Qt::AltModifier) || (assist != 0 && S_ShortCutOf(e) == assist)) {
        if (FUserBtn) {
            DoUserButton();
            return true;
        }
        if (FAssistBtn) {
            // The same key opens and closes the list.
            if (visible)
                CloseAssistGrid();
            else
                DoAssist();
            return true;
        }
    }
    // With the list open, other keys are offered to it first, such as those that move the row.
    // What it does not use goes on to the editor, where the user keeps typing.
    if (visible) {
        int k = key;
        return FAssistGridPanel->Grid()->ProcessKeyDown(k, e.modifiers());
    }
    return false;
}

// The keys that leave a grid cell: the grid closes this editor and, for moves, takes the key itself.
void TCustomDBFieldKW::GridKeyDown(QKeyEvent& e, bool& AHandled)
{
    auto* host = dynamic_cast<IDBGridEditHostKW*>(FGrid.data());
    // While the Esc sent below passes through the editor's event filter, this method is entered
    // again and has to let that key through.
    if (!host || FInGridEscape)
        return;
    const bool lookup = FFieldStyle == TFieldStyleKW::fsLookup_DomainValueListKW || FFieldStyle == TFieldStyleKW::fsLookup_FKeyRelatKW;
    auto* combo = dynamic_cast<TCustomDBComboBoxKW*>(FEditor.get());
    // An open list needs the arrow, Return and Esc keys for itself, so most branches below ask for
    // it before they leave the cell.
    const bool listOpen = lookup && combo && combo->view() && combo->view()->isVisible();
    // Alt+Down, Alt+Up and the assist key open and close a lookup's list: no move out of the cell.
    const TShortCut assist = ApplicationSkema().KeyAssist;
    const bool listKey = lookup && combo &&
                         (((e.key() == Qt::Key_Down || e.key() == Qt::Key_Up) && (e.modifiers() & Qt::AltModifier)) ||
                          (assist != 0 && S_ShortCutOf(e) == assist));
    if (listKey)
        return;
    // Closing the editor runs code of the grid, so the grid is watched and its pointer tested
    // again before use.
    QPointer<QAbstractItemView> grid = FGrid.data();
    auto leave = [&](bool AForward) {
        // Key and modifiers are copied before the editor is removed, and the key counts as handled
        // even if the removal is refused.
        const int key = e.key();
        const Qt::KeyboardModifiers mods = e.modifiers();
        AHandled = true;
        // A cell whose criterion is refused keeps its editor: the key that was to leave it moves nothing.
        if (!host->RemoveGridEditor() || !grid)
            return;
        grid->setFocus();
        if (AForward)
            host->FieldKeyDown(key, mods);
    };
    switch (e.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!listOpen)
            leave(true);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In a memo Return starts a new line, so it does not end the edit. With an open list that
        // can be changed it takes the marked entry instead.
        if (FFieldStyle != TFieldStyleKW::fsMemoKW && !(listOpen && !IsReadOnly()))
            leave(false);
        // Return closes the cell without passing the key on, so the grid does not move; the
        // navigation keys above are forwarded.
        break;
    case Qt::Key_Escape:
        if (!(listOpen && !IsReadOnly())) {
            // The editor sees the Esc first, so that it takes the typed text back.
            if (Editor()) {
                // Without this guard the sent Esc would come back through eventFilter to this
                // branch and send another one, without end.
                const QScopedValueRollback guard(FInGridEscape, true);
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QCoreApplication::sendEvent(Editor(), &esc);
            }
            leave(false);
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // Check boxes and lookups need no cursor movement inside the text, so Left and Right go to
        // the next cell. In the other editors they move the cursor.
        if (FFieldStyle == TFieldStyleKW::fsCheckBoxKW || lookup)
            leave(true);
        break;
    default:
        break;
    }
}

void TCustomDBFieldKW::EditorKeyUp(QKeyEvent&) {}

void TCustomDBFieldKW::EditorFocusIn()
{
    if (FDBLabel)
        FDBLabel->SetFocusRect(true);
    // Grid, dataset or field may have changed their minds since the last data event, so the state
    // is checked again before the user types.
    SetEditorReadOnly(IsReadOnly());
}

void TCustomDBFieldKW::EditorFocusOut()
{
    if (FDBLabel)
        FDBLabel->SetFocusRect(false);
}

void TCustomDBFieldKW::DoAssist()
{
    if (!FAlive || IsReadOnly())
        return;
    // A combo box has its own list; the other editors go through the relation in AssistDispatch.
    if (auto* combo = dynamic_cast<TCustomDBComboBoxKW*>(FEditor.get())) {
        combo->showPopup();
        return;
    }
    AssistDispatch();
}

void TCustomDBFieldKW::AssistDispatch()
{
    db::Field* f = Field();
    if (IsReadOnly() || !f)
        return;
    // A field that is not part of a relation has no member, and there is nothing to assist with.
    auto* member = dynamic_cast<TRelatLinkMemberKW*>(TFieldSkemaHelperKW::RelatLinkMember(*f));
    if (!member || !member->RelatLink())
        return;
    S_ShowErrors([&] {
        TRelatLinkKW* link = member->RelatLink();
        TEntityKW* parent = link->ParentEntity();
        if (!parent || !link->AssistDataSet())
            return;
        // The parent entity decides the form of the assist: the floating list, a query dialog if
        // its assist dataset is a query, or the application's own.
        switch (parent->AssistType()) {
        case TAssistStyleKW::AssistStyleKW_StdGrid:
            ShowAssistGrid(parent);
            break;
        case TAssistStyleKW::AssistStyleKW_StdForm:
            if (parent->AssistDSType() == TDataSetTypeKW::DataSetTypeKW_Query)
                ShowAssistQueryDialog(parent);
            break;
        case TAssistStyleKW::AssistStyleKW_User:
            ShowUserAssist(parent);
            break;
        default:
            break;
        }
    });
    // Takes one cursor off Qt's stack of override cursors; with an empty stack the call has no
    // effect.
    QGuiApplication::restoreOverrideCursor();
}

void TCustomDBFieldKW::SetAssistSearchText(const QString& AText)
{
    db::Field* f = Field();
    auto* line = qobject_cast<QLineEdit*>(Editor());
    // Remembers a selected tail, as left by completion, but not a fully selected text. With
    // "Berlin" and "lin" selected, 3 < 6 holds and the start 3 is kept; with all six letters
    // selected the result is -1.
    const int selStart =
        line && line->hasSelectedText() && line->selectedText().size() < AText.size() ? line->selectionStart() : -1;
    auto* member = f ? dynamic_cast<TRelatLinkMemberKW*>(TFieldSkemaHelperKW::RelatLinkMember(*f)) : nullptr;
    // The key as typed narrows the list; a text the field already holds changes nothing.
    if (member && f->CanModify() && member->AsString() != AText && FDataLink.Edit())
        member->SetAsString(AText);
    // Writing the member can refresh the editor and lose the selection. It is set again from the
    // old start to the end of the text as it is now, so further typing replaces the tail.
    if (line && selStart >= 0)
        line->setSelection(selStart, line->text().size() - selStart);
}

// Finds a place for the list in global coordinates: below the control if it fits, else above, and
// moved left if it would leave the work area. An empty result means that the control is too narrow
// to show a list for.
QRect S_AssistPanelRect(const QRect& AWorkArea, const QPoint& AOrigin, const QSize& AControl, const QSize& APanel)
{
    if (AControl.width() <= 20)
        return {};
    int width = APanel.width();
    const int height = APanel.height();
    int top = AOrigin.y() + AControl.height();
    // QRect::bottom() is top + height - 1, hence the + 1. In an area 1040 high, a control at y =
    // 900 with height 21 and a list of 300 gives 921 + 300 = 1221, which is too far, so the list
    // goes above to 600.
    if (top + height > AWorkArea.bottom() + 1) {
        top = AOrigin.y() - height;
        // No room above either: below the control after all, overlapping its lower edge.
        if (top < AWorkArea.top())
            top = AOrigin.y() + AControl.height() - 1;
    }
    int left = AOrigin.x();
    // In an area 1920 wide, a list of 400 at x = 1800 would end at 2200 and is moved to 1920 - 400
    // = 1520. A list wider than the area is cut to the area's width.
    if (left + width > AWorkArea.right() + 1) {
        if (width > AWorkArea.width()) {
            width = AWorkArea.width();
            left = AWorkArea.left();
        } else {
            left = AWorkArea.right() + 1 - width;
        }
    }
    // Covers a control that starts left of the work area, for example in a window pushed partly
    // off the screen.
    left = std::max(left, AWorkArea.left());
    return {left, top, width, height};
}

void TCustomDBFieldKW::ShowAssistGrid(TEntityKW* AEntity)
{
    Q_UNUSED(AEntity);
    db::Field* f = Field();
    auto* member = f ? dynamic_cast<TRelatLinkMemberKW*>(TFieldSkemaHelperKW::RelatLinkMember(*f)) : nullptr;
    if (!member)
        return;
    // The typed text goes to the member first, because the search for the matching record works
    // with the member.
    SetAssistSearchText(Text());
    db::DataSet* assist = member->RelatLink()->AssistDataSet();
    const bool located = member->SyncAssistDataSetAndLocateRecord(assist, 500);
    // With no matching record an existing list goes to its first row and does not stay at an
    // unrelated one.
    if (!located && FAssistGridPanel && FAssistGridPanel->Grid()->AssistDataSet() &&
        FAssistGridPanel->Grid()->AssistDataSet()->Active())
        FAssistGridPanel->Grid()->AssistDataSet()->First();
    if (!AssistGridVisible()) {
        // CloseAssistGrid gives the panel up, so each opening normally creates a new one and sets
        // it up here.
        if (!FAssistGridPanel) {
            FAssistGridPanel = new TAssistGridPanelKW(this);
            // The list must not take the activation: the user goes on typing in the editor, and
            // eventFilter steers the list from there.
            FAssistGridPanel->setAttribute(Qt::WA_ShowWithoutActivating);
            FAssistGridPanel->installEventFilter(this);
            FAssistGridPanel->hide();
        }
        TAssistGridKW* grid = FAssistGridPanel->Grid();
        grid->SetColor(FColor);
        grid->SetColorReadOnly(FColor);
        grid->SetDBField(this);
        grid->setToolTipDuration(0);
        grid->OnTransferAssistRecord = [this] {
            S_ShowErrors([this] { TransferAssistRecord(); });
            CloseAssistGrid();
        };
        if (grid->AssistDataSet() != assist)
            grid->SetAssistDataSet(assist);
        grid->CreateDBPopup();
        // Makes the column of the search attribute the current one. The names are compared without
        // regard to case.
        if (TAttributeLinkKW* search = member->SearchAttrLink())
            for (int i = 0; i < grid->Columns().Count(); ++i)
                if (grid->Columns().Items(i).FieldName().compare(search->Name(), Qt::CaseInsensitive) == 0)
                    grid->SetCol(i);
    }
    member->SetAssistGridOpen(true);
    // If the list was already open, moving its record was all there was to do; position and size
    // stay.
    if (AssistGridVisible())
        return;
    TAssistGridKW* grid = FAssistGridPanel->Grid();
    int width = 1;
    // Each column counts its width and one pixel of grid line. Columns of 80 and 120 give 1 + 81 +
    // 121 = 203, and with the 28 added below 231.
    for (int i = 0; i < grid->Columns().Count(); ++i)
        width += grid->Columns().Items(i).Width + 1;
    width = std::max(width, 100) + 28;
    // With rows of 20 pixels the row part is 21 * 13 - 3 = 270, to which the titles, the status
    // line and 2 pixels are added.
    const int rowHeight = grid->verticalHeader()->defaultSectionSize();
    // Thirteen rows, the titles and the status line.
    const int height = (rowHeight + 1) * 13 - 3 + grid->horizontalHeader()->sizeHint().height() +
                       FAssistGridPanel->lblNoOfRecords()->parentWidget()->sizeHint().height() + 2;
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QRect r = S_AssistPanelRect(area, mapToGlobal(QPoint(0, 0)), size(), QSize(width, height));
    // The control is too narrow to show a list for, so the panel stays hidden.
    if (r.isEmpty())
        return;
    FAssistGridPanel->setGeometry(r);
    FAssistGridPanel->show();
    FAssistGridPanel->raise();
}

void TCustomDBFieldKW::CloseAssistGrid()
{
    if (!FAssistGridPanel)
        return;
    // Tells the member that the list is closed, the counterpart to SetAssistGridOpen(true) in
    // ShowAssistGrid. The field is not asked for once the control is no longer alive.
    if (db::Field* f = FAlive ? Field() : nullptr)
        if (auto* member = dynamic_cast<TRelatLinkMemberKW*>(TFieldSkemaHelperKW::RelatLinkMember(*f)))
            member->SetAssistGridOpen(false);
    // Later: this may run inside the list's own mouse handling.
    TAssistGridPanelKW* panel = FAssistGridPanel;
    // Cleared before the panel is hidden: hiding may move the focus and lead back here, and the
    // second call then finds nothing to close.
    FAssistGridPanel = nullptr;
    panel->hide();
    panel->Grid()->OnTransferAssistRecord = nullptr;
    panel->deleteLater();
}

void TCustomDBFieldKW::ShowAssistQueryDialog(TEntityKW* AEntity)
{
    SetAssistSearchText(Text());
    TfrmAssistQueryDlg::Execute(AEntity, Field());
}

void TCustomDBFieldKW::ShowUserAssist(TEntityKW* AEntity)
{
    db::Field* f = Field();
    if (!FMetaLink.Schemabank() || !f || !TFieldSkemaHelperKW::HasMeta(*f))
        return;
    SetAssistSearchText(Text());
    TFieldSkemaHelperImplKW* helper = TFieldSkemaHelperImplKW::GetSkemaHelperImpl(f);
    // The message appears when the field has no helper or the helper reports that no one took care
    // of the request.
    if (!helper || !helper->SkemaUserAssist(AEntity))
        S_EBox(QStringLiteral("No User Assist defined."));
}

void TCustomDBFieldKW::DoUserButton()
{
    TAttributeLinkKW* link = MetaAttributeLink();
    if (TSchemabankKW* bank = FMetaLink.Schemabank(); bank && link && bank->OnUserButtonClick)
        bank->OnUserButtonClick(link->Domain(), Field());
}

void TCustomDBFieldKW::ShowGridEditor(QAbstractItemView* AGrid, QChar& AKey)
{
    FGrid = AGrid;
    // Lays the control over the grid's current cell. FGrid is already set, so the layout and the
    // read-only rules for cells apply from here on.
    if (AGrid)
        setGeometry(AGrid->visualRect(AGrid->currentIndex()));
    LayoutEditor();
    show();
    if (Editor())
        Editor()->setFocus();
    if (!AKey.isNull() && Editor()) {
        // The typed key replaces the cell's text, as in any grid.
        auto* line = qobject_cast<QLineEdit*>(Editor());
        if (!line)
            line = Editor()->findChild<QLineEdit*>();
        // Selecting the old text lets the key typed in the cell overwrite it. A space does not
        // select anything first.
        if (line && !AKey.isSpace())
            line->selectAll();
        // The press carries the character as text and 0 as key code, so the editor inserts it
        // while the handlers for special keys find no match.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(AKey));
        QCoreApplication::sendEvent(Editor(), &press);
        // AKey is a reference; clearing it tells the grid that the character has been used.
        AKey = QChar();
    }
}

// Writes the edit to the record and leaves the cell. If that fails the message is shown, false is
// returned and the editor stays open with its text, so the grid does not move on.
bool TCustomDBFieldKW::HideGridEditor()
{
    CloseAssistGrid();
    try {
        FDataLink.UpdateRecord();
    } catch (const std::exception& e) {
        // A filter row closing with its window takes the cell's criterion with it untold.
        if (isVisible() || !IsQBEMode()) {
            S_EBox(QString::fromUtf8(e.what()));
            return false;
        }
    }
    hide();
    FGrid = nullptr;
    return true;
}

void TCustomDBFieldKW::DropDown()
{
    if (!FAlive || IsReadOnly())
        return;
    // The same precedence as for the assist key: a user button replaces the built-in assist.
    if (FUserBtn)
        DoUserButton();
    else
        DoAssist();
}

void TCustomDBFieldKW::TransferAssistRecord()
{
    if (db::Field* f = Field())
        if (auto* m = dynamic_cast<TRelatLinkMemberKW*>(TFieldSkemaHelperKW::RelatLinkMember(*f)))
            m->TransferAssistRecordInternal();
}

// --- Domain value control -----------------------------------------------------------------------------

TDomainAssistKW::TDomainAssistKW(QWidget* AParent)
    : TCustomDBFieldKW(AParent), FPKDataSet(std::make_unique<TPKInMemDataSetKW>()),
      FDataSource(std::make_unique<TDataSourceKW>())
{
    // The control works on its own in-memory dataset. It is joined to the data source here, but
    // the control is bound to that source in MetaChanged, once a domain is known.
    FDataSource->SetDataSet(FPKDataSet.get());
    ApplyOptions();
}

TDomainAssistKW::~TDomainAssistKW()
{
    // The data source and the dataset are members of this class and are destroyed before the links
    // in the base class. The flag stops MetaChanged, and the control is detached while the source
    // still exists.
    FDestroying = true;
    SetDataSource(nullptr);
}

void TDomainAssistKW::ApplyOptions()
{
    using O = TOptDomainAssistKW;
    using D = TOptDataSetKW;
    TOptDataSetKWSet set = FPKDataSet->OptionsKW();
    const std::pair<O, D> map[] = {{O::odaResolveActive, D::ogResolveActive},
                                   {O::odaEditFormat, D::ogEditFormat},
                                   {O::odaDisplayFormat, D::ogDisplayFormat},
                                   {O::odaValidate, D::ogValidate},
                                   {O::odaFormat, D::ogFormat}};
    // Each option of the control switches one option of the dataset on or off. Dataset options
    // that are not in the map keep their value.
    for (auto [o, d] : map)
        set = FOptionsKW.Contains(o) ? set | TOptDataSetKWSet{d} : set - TOptDataSetKWSet{d};
    // The dataset is closed to take the new options and opened again only if it was open before.
    const bool wasOpen = FPKDataSet->Active();
    FPKDataSet->Close();
    FPKDataSet->SetOptionsKW(set);
    if (wasOpen)
        FPKDataSet->Open();
}

void TDomainAssistKW::SetOptionsKW(TOptDomainAssistKWSet AValue)
{
    if (AValue == FOptionsKW)
        return;
    FOptionsKW = AValue;
    ApplyOptions();
}

void TDomainAssistKW::SetDomainName(const QString& AValue)
{
    if (AValue == FDomainName)
        return;
    // An empty name releases the attribute and entity of the old domain. A new name is checked if
    // the meta is already there; an unknown one raises the error before FDomainName changes.
    // Without meta the name is stored and looked up later by MetaChanged.
    if (AValue.isEmpty() && MetaLink().Active()) {
        MetaLink().SetMetaAttributeLinkName(QString());
        MetaLink().SetMetaEntityName(QString());
    } else if (!AValue.isEmpty() && MetaLink().Meta() && !MetaLink().Meta()->GetDomainByName(AValue)) {
        SchemabankErrorFmt(QStringLiteral("DomainName %S does not exitst!"), {AValue});
    }
    FDomainName = AValue;
    MetaChanged();
}

void TDomainAssistKW::SetMetaSource(TMetaSourceKW* AValue)
{
    // The domain belongs to the old source, so a change of source drops it. The first source
    // leaves the name alone, which allows the name to be set before the source.
    if (MetaSource() && AValue != MetaSource()) {
        FDomainName.clear();
        FDomain = nullptr;
        MetaLink().SetMetaEntityName(QString());
    }
    TCustomDBFieldKW::SetMetaSource(AValue);
    MetaChanged();
}

bool TDomainAssistKW::IsNull() const
{
    // Without a field there is no value, which counts as null.
    return !Field() || Field()->IsNull();
}

void TDomainAssistKW::MetaChanged()
{
    // The steps below change the meta link and the dataset, and their callbacks arrive here again.
    // The flag makes those inner calls return.
    if (FDestroying || FMetaActiveChanging)
        return;
    TDomainKW* dom = MetaLink().Active() && MetaLink().Meta() && !FDomainName.isEmpty()
                         ? MetaLink().Meta()->GetDomainByName(FDomainName)
                         : nullptr;
    if (dom) {
        // The domain is the one already set up, so the dataset with its current value is left
        // alone.
        if (dom == FDomain)
            return;
        const QScopedValueRollback guard(FMetaActiveChanging, true);
        FDomain = dom;
        // The field is released before the dataset is closed and given another entity, so the
        // control does not hold on to a column that goes away.
        SetDataField(QString());
        TAttributeLinkKW* lookup = dom->LookupAttributeLink();
        if (!lookup)
            SchemabankErrorFmt(
                QStringLiteral("No LookupAttributeLink for Domain %S available. Check Domain-Definitions."),
                {dom->Name()});
        FPKDataSet->Close();
        // The attribute is cleared, then the entity set, then the attribute: its name is meant
        // within the new entity and not within the old one.
        MetaLink().SetMetaAttributeLinkName(QString());
        MetaLink().SetMetaEntityName(lookup->Entity()->Name());
        MetaLink().SetMetaAttributeLinkName(lookup->Name());
        FPKDataSet->SetMetaEntityName(QString());
        FPKDataSet->SetMetaSource(MetaSource());
        FPKDataSet->SetMetaEntityName(lookup->Entity()->Name());
        // The dataset has to be open before the field name and source are set below, since its
        // columns come from the entity just assigned.
        FPKDataSet->Open();
        SetDataField(lookup->Name());
        SetDataSource(FDataSource.get());
    } else {
        FPKDataSet->Close();
        FDomain = nullptr;
        SetDataField(QString());
    }
    // Stores the opposite of the state to come. The base method returns when the state is
    // unchanged, so without this a switch from one domain to another would leave the old editor in
    // place.
    ForceMetaSyncState(MetaLink().Active() ? TMetaSyncTypeKW::MetaSyncOFF : TMetaSyncTypeKW::MetaSyncON);
    TCustomDBFieldKW::MetaChanged();
}

// --- Attribute combo ----------------------------------------------------------------------------------

TDBAttributeComboKW::TDBAttributeComboKW(QWidget* AParent) : TAttributeComboKW(AParent)
{
    // activated reports a choice by the user and not a selection made by code, so SyncWithField
    // can set the entry without writing it back to the field control.
    connect(this, &QComboBox::activated, this, [this] {
        if (FDBField && FDBField->Field() && AttributeSelected() &&
            AttributeSelected() != FDBField->MetaAttributeLink())
            FDBField->SetDataField(AttributeSelected()->Name());
    });
    setEnabled(false);
}

TDBAttributeComboKW::~TDBAttributeComboKW()
{
    // The control holds a pointer back to this combo and would use it at the next data change.
    if (FDBField)
        FDBField->SetAttributeCombo(nullptr);
}

void TDBAttributeComboKW::SetDBField(TCustomDBFieldKW* AValue)
{
    // The former control is released first, so one combo is known to one control at a time.
    if (FDBField)
        FDBField->SetAttributeCombo(nullptr);
    FDBField = AValue;
    if (FDBField)
        FDBField->SetAttributeCombo(this);
    SyncWithField();
}

void TDBAttributeComboKW::SyncWithField()
{
    if (FDBField && FDBField->Field()) {
        // Source and entity go first, because the attribute to select is one of that entity's
        // list.
        SetMetaSource(FDBField->MetaSource());
        SetMetaEntityName(FDBField->MetaEntityName());
        SetAttributeSelected(FDBField->MetaAttributeLink());
        setEnabled(true);
    } else {
        // Without a field the combo has nothing to choose for: it is emptied and disabled until
        // the next binding.
        SetMetaSource(nullptr);
        SetAttributeSelected(nullptr);
        setEnabled(false);
    }
}

void TDBAttributeComboKW::FillAttributes()
{
    TAttributeComboKW::FillAttributes();
    // The base class has just filled the list. With no field behind it, the selection is taken
    // away again so that no attribute appears as chosen.
    if (!FDBField || !FDBField->Field()) {
        setCurrentIndex(-1);
        setEnabled(false);
    }
}
