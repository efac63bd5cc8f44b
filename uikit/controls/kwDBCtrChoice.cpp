// The non-text editors of kwDBCtr: check box, combo box and its two lookups, memo and image.
#include "kwDBCtr.h"

#include "application/kwAppl.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "schemabank/kwSchBankRelatLink.h"
#include "stdcontrols/kwStdCtrEditButton.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QScopedValueRollback>

namespace {

// Cuts trailing white space only; leading blanks belong to the value. " AB  " becomes " AB", so
// padded text from a fixed-width column compares equal to its unpadded list value.
QString S_TrimRight(const QString& AText)
{
    qsizetype n = AText.size();
    while (n > 0 && AText.at(n - 1).isSpace())
        --n;
    return AText.left(n);
}

// Splits a semicolon list into trimmed entries: "Y; Yes" gives "Y" and "Yes". An empty string
// still gives one entry, the empty one, so the result has at least one element.
QStringList Entries(const QString& AValues)
{
    QStringList out;
    for (const QString& s : AValues.split(u';'))
        out << s.trimmed();
    return out;
}

// Compares without regard to case or surrounding blanks, so " yes " is found in "Y;Yes". An empty
// text matches only where the list has an empty entry.
bool InEntries(const QString& AValues, const QString& AText)
{
    for (const QString& s : Entries(AValues))
        if (s.compare(AText.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// --- Check box ----------------------------------------------------------------------------------------

TDBCoolCheckBoxKW::TDBCoolCheckBoxKW(QWidget* AParent) : TCoolCheckBoxKW(AParent)
{
    FDataLink.OnDataChange = [this] { DataChange(); };
    FDataLink.OnUpdateData = [this] { UpdateData(); };
    FDataLink.OnActiveChange = [this] { DataChange(); };
}

TDBCoolCheckBoxKW::~TDBCoolCheckBoxKW() = default;

void TDBCoolCheckBoxKW::MetaSync(TMetaSyncTypeKW ASync, TFieldMetaLinkKW* AMetaLink, bool AIsQBEMode)
{
    if (ASync != TMetaSyncTypeKW::MetaSyncON || !Field() || !AMetaLink || !AMetaLink->MetaAttributeLink())
        return;
    // Only a domain with a Boolean value list names its own texts; others keep True and False.
    if (TDomainKW* dom = AMetaLink->MetaAttributeLink()->Domain();
        dom && dom->ValueList() && dom->ValueList()->IsBooleanType()) {
        FValueCheck = TFieldSkemaHelperKW::CheckBoxValueChecked(*Field());
        FValueUncheck = TFieldSkemaHelperKW::CheckBoxValueUnChecked(*Field());
    }
    // The third state stands for null. It is offered where null is a legal answer: in an optional
    // attribute, or in query mode, where a box can be left without a condition.
    SetAllowGrayed(AIsQBEMode || !AMetaLink->MetaAttributeLink()->Required());
    // The texts that decide between checked and unchecked may just have changed, so the state is
    // worked out again from the field.
    DataChange();
}

void TDBCoolCheckBoxKW::SetFieldEditorBounds(bool AIsInGrid, int ALeft, int ATop, int AWidth, int AHeight)
{
    FIsInGrid = AIsInGrid;
    // In a grid the box is a square of its hint height, centred in the cell's width: with a cell
    // 60 wide and a box of 16 it starts 22 pixels in. The maximum keeps the vertical offset from
    // going negative in a row lower than the box.
    const int box = sizeHint().height();
    if (AIsInGrid)
        setGeometry(ALeft + (AWidth - box) / 2, (std::max(AHeight, box) - box) / 2, box, box);
    else
        setGeometry(ALeft, ATop, AWidth, AHeight);
}

QSize TDBCoolCheckBoxKW::sizeHint() const
{
    return TCoolCheckBoxKW::sizeHint().expandedTo(QSize(16, 16));
}

// Maps the field to a state: no field is unchecked, null is grayed, a Boolean field speaks for
// itself, and other types are looked up in the two text lists. The checked list is searched first,
// so a text found in both counts as checked. A text in neither list shows grayed although the
// field is not null.
TCheckBoxState TDBCoolCheckBoxKW::FieldState() const
{
    const db::Field* f = Field();
    if (!f)
        return TCheckBoxState::cbUnchecked;
    if (f->IsNull())
        return TCheckBoxState::cbGrayed;
    if (f->DataType() == TFieldType::ftBoolean)
        return f->AsBoolean() ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked;
    const QString text = f->AsString();
    if (InEntries(FValueCheck, text))
        return TCheckBoxState::cbChecked;
    if (InEntries(FValueUncheck, text))
        return TCheckBoxState::cbUnchecked;
    return TCheckBoxState::cbGrayed;
}

void TDBCoolCheckBoxKW::DataChange()
{
    SetState(FieldState());
}

// The reverse of FieldState. Grayed writes null, and a non-Boolean field gets only the first entry
// of the matching list: with "Y;Yes" a checked box stores "Y", even if the record held "Yes"
// before.
void TDBCoolCheckBoxKW::UpdateData()
{
    db::Field* f = Field();
    if (!f)
        return;
    if (State() == TCheckBoxState::cbGrayed)
        f->Clear();
    else if (f->DataType() == TFieldType::ftBoolean)
        f->SetAsBoolean(Checked());
    else
        f->SetAsString(Entries(Checked() ? FValueCheck : FValueUncheck).value(0));
}

void TDBCoolCheckBoxKW::SetValueChecked(const QString& AValue)
{
    FValueCheck = AValue;
    DataChange();
}

void TDBCoolCheckBoxKW::SetValueUnchecked(const QString& AValue)
{
    FValueUncheck = AValue;
    DataChange();
}

void TDBCoolCheckBoxKW::SetReadOnly(bool AValue)
{
    TCoolCheckBoxKW::SetReadOnly(AValue);
    FDataLink.SetReadOnly(AValue);
}

void TDBCoolCheckBoxKW::Toggle()
{
    // The edit state has to be reached before the state flips. If the data link refuses, the box
    // keeps showing what the field holds.
    if (TCoolCheckBoxKW::ReadOnly() || !FDataLink.Edit())
        return;
    FDataLink.SetModified();
    TCoolCheckBoxKW::Toggle();
    // The new state is written to the field at once, not only on leaving the box, and listeners
    // hear of the change only when that write succeeded.
    if (UpdateRecordOrRefocus(this, {}))
        FireChange();
}

// Hands out the whole list text, such as "Y;Yes", not its first entry. SetFieldEditorText compares
// against the same whole text, exactly and with case, so the two form a pair; a single entry like
// "Yes" would come back as grayed there.
void TDBCoolCheckBoxKW::GetFieldEditorText(QString& AText)
{
    switch (State()) {
    case TCheckBoxState::cbUnchecked:
        AText = FValueUncheck;
        break;
    case TCheckBoxState::cbChecked:
        AText = FValueCheck;
        break;
    case TCheckBoxState::cbGrayed:
        AText.clear();
        break;
    }
}

void TDBCoolCheckBoxKW::SetFieldEditorText(const QString& AText)
{
    if (AText == FValueUncheck)
        SetState(TCheckBoxState::cbUnchecked);
    else if (AText == FValueCheck)
        SetState(TCheckBoxState::cbChecked);
    else
        SetState(TCheckBoxState::cbGrayed);
}

QString TDBCoolCheckBoxKW::Text() const
{
    QString t;
    // GetFieldEditorText is not const but only reads the state and the two texts, which is why the
    // cast changes nothing in the object.
    const_cast<TDBCoolCheckBoxKW*>(this)->GetFieldEditorText(t);
    return t;
}

void TDBCoolCheckBoxKW::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        FDataLink.Reset();
        // QWidget's own handler ignores the key, so after the reset Escape still travels on to the
        // parent, for example to a dialog that closes on it.
        QWidget::keyPressEvent(e);
        return;
    }
    TCoolCheckBoxKW::keyPressEvent(e);
}

void TDBCoolCheckBoxKW::focusOutEvent(QFocusEvent* e)
{
    UpdateRecordOrRefocus(this, {});
    TCoolCheckBoxKW::focusOutEvent(e);
}

// --- Combo box ----------------------------------------------------------------------------------------

TCustomDBComboBoxKW::TCustomDBComboBoxKW(QWidget* AParent) : TCustomComboBoxBaseKW(AParent)
{
    FDataLink.OnDataChange = [this] { DataChange(); };
    FDataLink.OnActiveChange = [this] { DataChange(); };
    FDataLink.OnUpdateData = [this] {
        if (db::Field* f = Field()) {
            // An empty value is stored as null, not as an empty string.
            if (Value().isEmpty())
                f->Clear();
            else
                f->SetAsString(Value());
        }
    };
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Qt emits activated only for a choice by the user, not for setCurrentIndex. FInChange stops a
    // second run if the signal arrives while the base class's Change is still at work.
    connect(this, &QComboBox::activated, this, [this] {
        if (!FInChange)
            Change();
    });
}

TCustomDBComboBoxKW::~TCustomDBComboBoxKW() = default;

void TCustomDBComboBoxKW::SetFieldEditorBounds(bool AIsInGrid, int ALeft, int ATop, int AWidth, int AHeight)
{
    FIsInGrid = AIsInGrid;
    if (AIsInGrid)
        setGeometry(ALeft, ATop - 1, AWidth + 2, AHeight);
    else
        setGeometry(ALeft, ATop, AWidth, AHeight);
}

void TCustomDBComboBoxKW::SetReadOnly(bool AValue)
{
    FDataLink.SetReadOnly(AValue);
    DataChange();
}

// FValues runs parallel to the items and holds what is stored, while the item text is what is
// shown. Where FValues is shorter or has an empty entry, the item text is the value: with values
// "A", "" and items "Alpha", "Beta", index 1 yields "Beta". Without a selection the result is
// empty.
QString TCustomDBComboBoxKW::Value() const
{
    const int i = currentIndex();
    if (i < 0)
        return {};
    return i < FValues.size() && !FValues.at(i).isEmpty() ? FValues.at(i) : itemText(i);
}

void TCustomDBComboBoxKW::SetValue(const QString& AValue)
{
    if (AValue == Value() && (currentIndex() >= 0 || AValue.isEmpty()))
        return;
    const QScopedValueRollback guard(FSettingValue, true);
    for (int i = 0; i < count(); ++i) {
        const QString v = i < FValues.size() && !FValues.at(i).isEmpty() ? FValues.at(i) : itemText(i);
        // Both sides lose trailing blanks, so "AB" from the list matches "AB  " from the record.
        // The first match wins.
        if (S_TrimRight(v) == S_TrimRight(AValue)) {
            setCurrentIndex(i);
            return;
        }
    }
    // A value the list does not know leaves nothing selected, and Value() then returns an empty
    // string.
    setCurrentIndex(-1);
}

void TCustomDBComboBoxKW::SetValues(const QStringList& AValues)
{
    FValues = AValues;
    DataChange();
}

void TCustomDBComboBoxKW::SetItems(const QStringList& AItems)
{
    const QScopedValueRollback guard(FSettingValue, true);
    clear();
    addItems(AItems);
    // Filling an empty QComboBox makes its first item current, so the field's value has to be
    // selected again after the fill.
    DataChange();
}

void TCustomDBComboBoxKW::DataChange()
{
    // While the list is open the selection belongs to the user; a refresh from the field must not
    // move it under the cursor.
    if (view() && view()->isVisible())
        return;
    const QScopedValueRollback guard(FSettingValue, true);
    if (db::Field* f = Field())
        SetValue(db::IsTextType(f->DataType()) ? S_TrimRight(f->AsString()) : f->AsString());
    else
        SetValue(QString());
}

// Only asks whether editing would be possible. Unlike FDataLink.Edit() it does not put the data
// set into edit state, so key and wheel handlers can call it freely.
bool TCustomDBComboBoxKW::CanEditField() const
{
    const db::Field* f = Field();
    return !ReadOnly() && f && f->CanModify();
}

void TCustomDBComboBoxKW::showPopup()
{
    // Edit state is entered before the list opens, because DataChange does nothing while it is
    // visible. If editing is refused, the list stays shut.
    if (!CanEditField() || !FDataLink.Edit())
        return;
    TCustomComboBoxBaseKW::showPopup();
}

// For a choice by the user the order is: enter edit state, restore the choice, mark the link
// modified, write to the field, notify. A failure at any of these steps ends the method before the
// base class's Change. While FSettingValue is set, the change comes from code and only the base
// class's part runs.
void TCustomDBComboBoxKW::Change()
{
    if (!FSettingValue) {
        // Entering edit state shows the field again; the user's choice is taken back afterwards.
        const int chosen = currentIndex();
        if (!FDataLink.Edit()) {
            // Editing was refused, so the combo goes back to the field's value instead of showing
            // a choice that was not stored.
            DataChange();
            return;
        }
        if (currentIndex() != chosen) {
            const QScopedValueRollback guard(FSettingValue, true);
            setCurrentIndex(chosen);
        }
        FDataLink.SetModified();
        if (!UpdateRecordOrRefocus(this, {}))
            return;
        FireChange();
    }
    const QScopedValueRollback guard(FInChange, true);
    TCustomComboBoxBaseKW::Change();
}

void TCustomDBComboBoxKW::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        FDataLink.Reset();
        TCustomComboBoxBaseKW::keyPressEvent(e);
        return;
    }
    // These keys would move the selection even with the list closed. On a field that cannot be
    // edited they are swallowed; keys such as Tab still pass, as they do not count as changes.
    const bool changes = e->key() == Qt::Key_Up || e->key() == Qt::Key_Down || e->key() == Qt::Key_Home ||
                         e->key() == Qt::Key_End || e->key() == Qt::Key_PageUp || e->key() == Qt::Key_PageDown ||
                         (!e->text().isEmpty() && e->text().front().isPrint());
    if (changes && !CanEditField()) {
        e->accept();
        return;
    }
    TCustomComboBoxBaseKW::keyPressEvent(e);
}

void TCustomDBComboBoxKW::wheelEvent(QWheelEvent* e)
{
    // Turning the wheel over a combo also changes its selection, so a read-only field has to block
    // it here as well.
    if (!CanEditField()) {
        e->accept();
        return;
    }
    TCustomComboBoxBaseKW::wheelEvent(e);
}

void TCustomDBComboBoxKW::focusOutEvent(QFocusEvent* e)
{
    UpdateRecordOrRefocus(this, {});
    TCustomComboBoxBaseKW::focusOutEvent(e);
}

// --- Domain-value lookup ------------------------------------------------------------------------------

TDBLookup_DomainValueListKW::TDBLookup_DomainValueListKW(QWidget* AParent) : TDBComboBoxKW(AParent) {}

void TDBLookup_DomainValueListKW::MetaSync(TMetaSyncTypeKW ASync, TFieldMetaLinkKW* AMetaLink, bool)
{
    // Kept for every kind of sync, since focusInEvent reads the link later to reach the domain and
    // the schemabank.
    FMetaLink = AMetaLink;
    if (ASync != TMetaSyncTypeKW::MetaSyncON)
        return;
    FillLookupList();
    DataChange();
}

// Takes lines of the form "value|text" and splits at the first bar: "M|Male" stores M and shows
// Male, "1|a|b" shows "a|b". A line without a bar, or with nothing after it, shows the value
// itself.
void TDBLookup_DomainValueListKW::FillFromLines(const QStringList& ALines)
{
    QStringList values, items;
    for (const QString& line : ALines) {
        const qsizetype bar = line.indexOf(u'|');
        const QString value = bar < 0 ? line : line.left(bar);
        const QString item = bar < 0 ? QString() : line.mid(bar + 1);
        values << value;
        items << (item.isEmpty() ? value : item);
    }
    {
        // FValues is set directly, not through SetValues, which would look for the field's value
        // among the old items. The guard covers the span in which values and items do not match;
        // the selection is restored by DataChange below.
        const QScopedValueRollback guard(FSettingValue, true);
        FValues = values;
        clear();
        addItems(items);
    }
    SetDropDownWidth(CalcDropDownWidth());
    DataChange();
}

void TDBLookup_DomainValueListKW::FillLookupList()
{
    db::Field* f = Field();
    TDomainKW* dom = f ? TFieldSkemaHelperKW::MetaDomain(*f) : nullptr;
    // Without a field, domain or value list the present items stay as they are.
    if (!dom || !dom->ValueList())
        return;
    QStringList lines;
    dom->ValueList()->FillLookupValues(lines);
    dom->SortLookupList(lines);
    FillFromLines(lines);
}

void TDBLookup_DomainValueListKW::keyPressEvent(QKeyEvent* e)
{
    const TShortCut assist = ApplicationSkema().KeyAssist;
    // Alt+Down and the application's assist key both open and close the list; an assist key of 0
    // means none is set.
    if ((e->key() == Qt::Key_Down && (e->modifiers() & Qt::AltModifier)) ||
        (assist != 0 && S_ShortCutOf(*e) == assist)) {
        if (view()->isVisible())
            hidePopup();
        else
            showPopup();
        e->accept();
        return;
    }
    // Delete sets the field to null, which the list itself may offer no entry for.
    if (e->key() == Qt::Key_Delete && CanEditField()) {
        if (FDataLink.Edit()) {
            Field()->Clear();
            FDataLink.UpdateRecord();
        }
        e->accept();
        return;
    }
    TDBComboBoxKW::keyPressEvent(e);
}

void TDBLookup_DomainValueListKW::focusInEvent(QFocusEvent* e)
{
    if (FMetaLink && FMetaLink->MetaAttributeLink() && FMetaLink->Schemabank() &&
        FMetaLink->Schemabank()->OnFilterLookupItems) {
        QStringList items;
        for (int i = 0; i < count(); ++i)
            items << itemText(i);
        const QStringList before = items;
        // The handler receives FValues itself beside the item texts. Value() pairs them by index,
        // so a handler that removes an item has to remove the value at the same position.
        FMetaLink->Schemabank()->OnFilterLookupItems(FMetaLink->MetaAttributeLink()->Domain(), FValues, items, Field());
        // The focus also comes back here as the list closes, before the combo takes the item chosen in
        // it: a list built anew then would drop that choice. An unchanged list is left alone.
        if (items != before) {
            const QScopedValueRollback guard(FSettingValue, true);
            clear();
            addItems(items);
            DataChange();
        }
    }
    TDBComboBoxKW::focusInEvent(e);
}

// --- Foreign-key lookup -------------------------------------------------------------------------------

TDBLookup_FKeyRelatKW::TDBLookup_FKeyRelatKW(QWidget* AParent) : TDBLookup_DomainValueListKW(AParent)
{
    FDataLink.OnActiveChange = [this] {
        FillWhenNeeded();
        DataChange();
    };
}

TRelatLinkMemberKW* TDBLookup_FKeyRelatKW::Member() const
{
    return Field() ? dynamic_cast<TRelatLinkMemberKW*>(TFieldSkemaHelperKW::RelatLinkMember(*Field())) : nullptr;
}

// Decides whether the list is stale: never filled, parent entity written to since, number of key
// members changed, or an earlier key member now holds another value. FFilling answers no during a
// fill, because FillFromLines itself ends in DataChange, which would ask again.
bool TDBLookup_FKeyRelatKW::RefillNeeded() const
{
    TRelatLinkMemberKW* m = Member();
    if (!m || FFilling)
        return false;
    if (!FDataFilled)
        return true;
    TRelatLinkKW* link = m->RelatLink();
    if (link->ParentEntity() && FLastDBDataChange < link->ParentEntity()->LastDBDataChange())
        return true;
    if (FRelatFieldValues.size() != link->RelatLinkMembersCount())
        return true;
    // Only members before this one narrow its list. With Index() 2, members 0 and 1 are compared;
    // with Index() 0 nothing is, and later members are ignored.
    for (int i = 0; i < m->Index(); ++i)
        if (link->GetRelatLinkMembers(i)->AsString() != FRelatFieldValues.at(i))
            return true;
    return false;
}

void TDBLookup_FKeyRelatKW::FillWhenNeeded()
{
    if (RefillNeeded())
        FillLookupList();
}

void TDBLookup_FKeyRelatKW::FillLookupList()
{
    TRelatLinkMemberKW* m = Member();
    if (!m) {
        // Without relationship the list holds only the field's own value, so the column still shows it.
        QStringList lines;
        if (db::Field* f = Field(); f && !f->AsString().isEmpty())
            lines << f->AsString() + u'|' + f->DisplayText();
        FillFromLines(lines);
        return;
    }
    const QScopedValueRollback guard(FFilling, true);
    QStringList values, texts;
    m->FillDBLookupValues(values, texts);
    QStringList lines;
    // A missing text becomes an empty one, for which FillFromLines shows the value instead.
    for (int i = 0; i < values.size(); ++i)
        lines << values.at(i) + u'|' + texts.value(i);
    FDataFilled = true;
    TRelatLinkKW* link = m->RelatLink();
    // The parent's change count at filling: a later write to the parent raises it and asks for a refill.
    FLastDBDataChange = link->ParentEntity() ? link->ParentEntity()->LastDBDataChange() : 0;
    FRelatFieldValues.clear();
    for (int i = 0; i < link->RelatLinkMembersCount(); ++i)
        FRelatFieldValues << link->GetRelatLinkMembers(i)->AsString();
    FillFromLines(lines);
}

void TDBLookup_FKeyRelatKW::DataChange()
{
    // Without a relationship the list depends on the current record's value, so it is rebuilt at
    // each data change. FFilling ends the recursion through FillFromLines.
    if (!Member() && Field() && !FFilling) {
        const QScopedValueRollback guard(FFilling, true);
        FillLookupList();
    } else {
        FillWhenNeeded();
    }
    TDBLookup_DomainValueListKW::DataChange();
}

void TDBLookup_FKeyRelatKW::focusInEvent(QFocusEvent* e)
{
    FillWhenNeeded();
    TDBLookup_DomainValueListKW::focusInEvent(e);
}

// --- Memo ---------------------------------------------------------------------------------------------

TDBMemoKW::TDBMemoKW(QWidget* AParent) : QPlainTextEdit(AParent)
{
    FDataLink.OnDataChange = [this] { DataChange(); };
    FDataLink.OnActiveChange = [this] { DataChange(); };
    FDataLink.OnUpdateData = [this] {
        if (db::Field* f = Field())
            f->SetAsString(toPlainText());
    };
    // Only typing counts as a change. Text set by DataChange arrives with FSettingText on and must
    // not mark the link modified.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (FSettingText)
            return;
        FDataLink.SetModified();
        FireChange();
    });
}

TDBMemoKW::~TDBMemoKW() = default;

void TDBMemoKW::MetaSync(TMetaSyncTypeKW ASync, TFieldMetaLinkKW*, bool)
{
    setVerticalScrollBarPolicy(ASync == TMetaSyncTypeKW::MetaSyncON ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

QSize TDBMemoKW::sizeHint() const
{
    // Room for about 30 average characters and 5 lines; with a line spacing of 16 and a frame of 1
    // the height is 80 + 2 + 8 = 90.
    return {fontMetrics().averageCharWidth() * 30, fontMetrics().lineSpacing() * 5 + 2 * frameWidth() + 8};
}

void TDBMemoKW::DataChange()
{
    const QScopedValueRollback guard(FSettingText, true);
    setPlainText(Field() ? Field()->AsString() : QString());
}

void TDBMemoKW::keyPressEvent(QKeyEvent* e)
{
    // Escape is consumed only while there is something to undo; a second Escape then goes to the
    // base class.
    if (e->key() == Qt::Key_Escape && FDataLink.Modified()) {
        FDataLink.Reset();
        selectAll();
        e->accept();
        return;
    }
    const QString t = e->text();
    const bool editing = e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Return ||
                         e->key() == Qt::Key_Enter || e->matches(QKeySequence::Paste) ||
                         e->matches(QKeySequence::Cut) ||
                         (!t.isEmpty() && t.front().isPrint() && !(e->modifiers() & Qt::ControlModifier));
    // Edit state is entered before the key reaches the text. If that is refused the key is
    // dropped, so the memo does not show text the record cannot take. Copying and cursor keys are
    // not held up.
    if (editing && !isReadOnly() && !FDataLink.Edit()) {
        e->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void TDBMemoKW::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    // A context menu or a switch to another window is no real leaving, so the text is not written
    // then. If the focus is sent back after a failed write, the whole text is selected.
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        UpdateRecordOrRefocus(this, [this] { selectAll(); });
}

// --- Image --------------------------------------------------------------------------------------------

TDBImageKW::TDBImageKW(QWidget* AParent) : QLabel(AParent)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
    FDataLink.OnDataChange = [this] { DataChange(); };
    FDataLink.OnActiveChange = [this] { DataChange(); };
}

TDBImageKW::~TDBImageKW() = default;

void TDBImageKW::DataChange()
{
    QPixmap pix;
    if (db::Field* f = Field(); f && !f->IsNull())
        pix.loadFromData(f->AsBytes());
    // No field, null and bytes Qt cannot read as an image all end with a null pixmap and an empty
    // label. Otherwise the proportions are kept: 400 x 200 in a label of 100 x 100 becomes 100 x
    // 50.
    if (pix.isNull())
        clear();
    else
        setPixmap(pix.scaled(size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
