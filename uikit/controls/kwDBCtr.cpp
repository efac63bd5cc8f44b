/*
 * Ties text, date and lookup editors to a field of a dataset through a data link. A key first asks
 * the link for edit mode, then changes the text and marks the link as modified; leaving the editor
 * or pressing Tab has the record updated, which calls back UpdateData to store the text. In the
 * other direction, changes of the data arrive in DataChange, which sets the text. FFocused chooses
 * between edit and display text, and must be set before DataChange runs. A refused value keeps the
 * focus, the typed text and FFocused. The lookup editor adds a delayed search that completes the
 * text.
 */
#include "kwDBCtr.h"

#include "application/kwAppl.h"
#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "dataaware/kwSqlobj.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "schemabank/kwSchBankRelatLink.h"
#include "stdcontrols/kwStdCtrEditButton.h"
#include "WallClock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QScopedValueRollback>

// --- Links ---------------------------------------------------------------------------------------------

void TFieldDataLinkKW::UpdateRecord()
{
    // Outside these three states there is no record being entered, so the call does nothing.
    db::DataSet* ds = GetDataSet();
    if (ds && (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert ||
               ds->State() == db::DataSetState::SetKey))
        ds->UpdateRecord();
}

void TFieldDataLinkKW::DataSetChanged()
{
    // The base class goes first, so the callback meets a link that is up to date.
    db::FieldDataLink::DataSetChanged();
    if (OnDataSetChanged)
        OnDataSetChanged(GetField());
}

void TFieldDataLinkKW::RecordChanged(db::Field* AField)
{
    db::FieldDataLink::RecordChanged(AField);
    if (OnRecordChanged)
        OnRecordChanged(AField);
}

namespace {

// The walk shared by both links: the first field with meta decides.
bool CheckEntityByDataSource(TEntityMetaLinkKW& ALink, db::DataSource* ADataSource)
{
    db::DataSet* ds = ADataSource ? ADataSource->GetDataSet() : nullptr;
    if (!ds)
        return false;
    // Returns true only when the link was given a new source and entity. A field without meta
    // empties the entity name and leaves the decision to the next field; if no field has meta, the
    // answer is false.
    for (int i = 0; i < ds->Fields().Count(); ++i) {
        db::Field& f = ds->Fields()[i];
        if (!TFieldSkemaHelperKW::HasMeta(f)) {
            ALink.SetMetaEntityName(QString());
            continue;
        }
        TMetaSourceKW* source = TFieldSkemaHelperKW::MetaSource(f);
        TEntityKW* entity = TFieldSkemaHelperKW::MetaEntity(f);
        if (source == ALink.MetaSource() && entity == ALink.MetaEntity())
            return false;
        ALink.SetMetaSource(source);
        ALink.SetMetaEntityName(entity ? entity->Name() : QString());
        return true;
    }
    return false;
}

} // namespace

bool TEntityMetaLinkXKW::CheckMetaLink(db::DataSource* ADataSource)
{
    return CheckEntityByDataSource(*this, ADataSource);
}

bool TFieldMetaLinkXKW::CheckMetaLinkByDataSource(db::DataSource* ADataSource)
{
    return CheckEntityByDataSource(*this, ADataSource);
}

bool TFieldMetaLinkXKW::CheckMetaLink(db::Field* AField)
{
    // A missing field is reported as a change, though the link is left as it is.
    if (!AField)
        return true;
    TMetaSourceKW* source = TFieldSkemaHelperKW::MetaSource(*AField);
    TEntityKW* entity = TFieldSkemaHelperKW::MetaEntity(*AField);
    TAttributeLinkKW* link = TFieldSkemaHelperKW::AttributeLink(*AField);
    if (source == MetaSource() && entity == MetaEntity() && link == MetaAttributeLink())
        return false;
    // The attribute name is emptied first, so the old one does not stand beside a new source or
    // entity while these are set in turn.
    SetMetaAttributeLinkName(QString());
    SetMetaSource(source);
    SetMetaEntityName(entity ? entity->Name() : QString());
    SetMetaAttributeLinkName(link ? link->Name() : QString());
    return true;
}

// --- Shared helpers -----------------------------------------------------------------------------------

QIcon S_KitIcon(const char* AName, QStyle::StandardPixmap AFallback)
{
    const QIcon icon = S_ThemeIcon(QString::fromLatin1(AName));
    return icon.isNull() ? QApplication::style()->standardIcon(AFallback) : icon;
}

// The callbacks are lambdas that hold a pointer to the derived editor. That part is already
// destroyed here, so they are emptied before the link goes and could call them.
TDBFieldEditorBaseKW::~TDBFieldEditorBaseKW()
{
    FDataLink.OnDataChange = nullptr;
    FDataLink.OnUpdateData = nullptr;
    FDataLink.OnActiveChange = nullptr;
    FDataLink.OnEditingChange = nullptr;
}

// Inside a grid cell the editor moves 2 pixels right and down and loses 2 in width, so its right
// edge stays put: left 10 and width 100 become 12 and 98, ending at 110 both times.
void TDBFieldEditorBaseKW::PlaceEdit(QWidget* AEdit, bool AIsInGrid, int ALeft, int ATop, int AWidth, int AHeight)
{
    FIsInGrid = AIsInGrid;
    if (AIsInGrid)
        AEdit->setGeometry(ALeft + 2, ATop + 2, AWidth - 2, AHeight);
    else
        AEdit->setGeometry(ALeft, ATop, AWidth, AHeight);
}

namespace {
// Set while a refused value takes the focus back and its box stands. Taking the focus back makes the editor
// the focus was going to lose it in turn, before it ever had it; judging there too would hand the focus to
// and fro between the two editors without end.
bool GRefusalShown = false;
} // namespace

// Has the pending value written to the record. True means that it was taken, or that a hidden
// criterion was dropped, and the caller may go on leaving the editor. False means that the editor
// must keep its state: the value was refused, the grid will judge it, or a refusal is being shown
// already.
bool TDBFieldEditorBaseKW::UpdateRecordOrRefocus(QWidget* AWidget, const std::function<void()>& ASelectAll)
{
    if (GRefusalShown)
        return false;
    // The focus goes to the grid whose cell this editor is: the grid judges the cell as it closes the editor
    // (the click that took the focus does so next). Judging here too would tell a refused value twice.
    if (const QWidget* to = QApplication::focusWidget();
        to && to != AWidget && qobject_cast<const QAbstractItemView*>(to) && to->isAncestorOf(AWidget))
        return false;
    try {
        FDataLink.UpdateRecord();
        return true;
    } catch (const std::exception& e) {
        // A criterion hidden with its window (closed, or gone with a repository switch) has no one left to
        // correct it: it is dropped untold, or the box would stand over whatever comes next.
        if (!AWidget->isVisible() && Field() &&
            TFieldSkemaHelperKW::ExtendedFieldType(*Field()) == TExtendedFieldTypeKW::extFType_QBE) {
            if (FDataLink.Modified())
                FDataLink.Reset();
            return true;
        }
        // Set before setFocus, which makes the other editor lose the focus at once, and put back
        // when the function is left, after the box.
        QScopedValueRollback shown(GRefusalShown, true);
        // The record is judged whole: a value another editor holds may be the one refused, and that
        // editor keeps it to itself.
        if (FDataLink.Modified()) {
            // Not every caller needs to pass a selection function; an empty one is skipped.
            if (ASelectAll)
                ASelectAll();
            AWidget->setFocus(Qt::OtherFocusReason);
        }
        S_EBox(QString::fromUtf8(e.what()));
        return false;
    }
}

// Judges one character and not the text as a whole, so "1-2" passes for an integer and is left to
// the field. Control characters pass, as does everything where there is no field.
bool S_FieldIsValidChar(const db::Field* AField, QChar AChar)
{
    if (!AField || AChar.unicode() < 32)
        return true;
    const TFieldType t = AField->DataType();
    if (db::IsIntegerType(t))
        return AChar.isDigit() || AChar == u'-' || AChar == u'+';
    if (db::IsNumericType(t)) {
        // Takes the separators of the user's locale and a plain point besides, so "1.5" can be
        // typed where the locale writes "1,5".
        const QLocale loc;
        return AChar.isDigit() || AChar == u'-' || AChar == u'+' || AChar == u'e' || AChar == u'E' ||
               AChar == loc.decimalPoint().front() || AChar == loc.groupSeparator().front() || AChar == u'.';
    }
    return true;
}

TDateOrderKW S_DateOrderOfMask(const QString& AMask, TDateOrderKW ACurrent)
{
    // Notes the order in which day, month and year first appear: "dd.mm.yyyy" gives DMY. A mask
    // lacking one of them, such as "mm/yyyy", gives no full order and keeps ACurrent.
    QString order;
    for (const QChar c : AMask.toUpper())
        if ((c == u'D' || c == u'M' || c == u'Y') && !order.contains(c))
            order += c;
    if (order == u"DMY")
        return TDateOrderKW::doDMYkw;
    if (order == u"MDY")
        return TDateOrderKW::doMDYkw;
    if (order == u"YMD")
        return TDateOrderKW::doYMDkw;
    return ACurrent;
}

bool S_ComposedTextAllowed(const QInputMethodEvent& e, const db::Field* AField, const std::function<bool()>& AStartEdit)
{
    // An empty commit string means that the text is still being composed; it passes without
    // starting an edit.
    const QString text = e.commitString();
    if (text.isEmpty())
        return true;
    // The characters are checked before AStartEdit, so refused text does not put the dataset into
    // edit mode.
    for (const QChar c : text)
        if (!S_FieldIsValidChar(AField, c))
            return false;
    return AStartEdit();
}

void S_SetEditorColor(QWidget* AWidget, TColor AColor)
{
    QPalette pal = AWidget->palette();
    pal.setColor(QPalette::Base, ToQColor(AColor));
    AWidget->setPalette(pal);
}

namespace {

// Tells whether a key would change the text, and so needs the dataset in edit mode first. Arrows
// carry no text and shortcuts with Ctrl or Alt are left out, apart from the three named ones.
bool IsEditingKey(const QKeyEvent& e)
{
    if (e.matches(QKeySequence::Paste) || e.matches(QKeySequence::Cut) || e.matches(QKeySequence::Undo))
        return true;
    switch (e.key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        return true;
    default:
        break;
    }
    const QString t = e.text();
    return !t.isEmpty() && t.front().isPrint() && !(e.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool IsSearchField(const db::Field& AField)
{
    return TFieldSkemaHelperKW::ExtendedFieldType(AField) == TExtendedFieldTypeKW::extFType_QBE;
}

// The edit text of a field for a focused editor that may change it, else its display text. A search
// field always shows its edit text: its operator has a button of its own. A pattern shows its wildcards
// as the criteria row's cells show them (where the application takes "*" and "?" for "%" and "_"), so
// that a criterion reads the same in its field and in its cell; read back, it searches the same.
QString FieldTextFor(const db::Field& AField, bool AFocusedAndEditable)
{
    if (IsSearchField(AField)) {
        const QString text = AField.Text();
        if (!ApplicationSkema().OptionsKW.testFlag(TOptApplicationKW::ogQBEWildCards) ||
            !TFieldSkemaHelperKW::HasMeta(AField))
            return text;
        // Under other operators % and _ are plain characters, so the text is shown as it is.
        const TSQLCompOperator op = TFieldSkemaHelperKW::SQLCompOperator(AField);
        return op == TSQLCompOperator::SQLCompOp_Like || op == TSQLCompOperator::SQLCompOp_n_Like
                   ? S_SQLLikeToWildcards(text)
                   : text;
    }
    return AFocusedAndEditable ? AField.Text() : AField.DisplayText();
}

} // namespace

// --- Edit ---------------------------------------------------------------------------------------------

TDBEditKW::TDBEditKW(QWidget* AParent) : QLineEdit(AParent)
{
    FDataLink.OnDataChange = [this] { DataChange(); };
    FDataLink.OnUpdateData = [this] { UpdateData(); };
    FDataLink.OnActiveChange = [this] { DataChange(); };
    // QLineEdit sends textEdited for the user's changes and not for setText. Marking the link here
    // is what tells a typed text from one that was merely shown.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!FSettingText)
            FDataLink.SetModified();
        FireChange();
    });
}

TDBEditKW::~TDBEditKW() = default;

void TDBEditKW::SetFieldEditorBounds(bool AIsInGrid, int ALeft, int ATop, int AWidth, int AHeight)
{
    PlaceEdit(this, AIsInGrid, ALeft, ATop, AWidth, AHeight);
}

void TDBEditKW::DataChange()
{
    // Tells the textEdited handler that a change comes from the data and is not to count as typed.
    const QScopedValueRollback guard(FSettingText, true);
    // An unchanged text is not set again: that would drop the user's selection and caret.
    if (db::Field* f = Field()) {
        setAlignment(f->Alignment() | Qt::AlignVCenter);
        if (const QString t = FieldTextFor(*f, FFocused && FDataLink.CanModify()); t != text()) {
            setText(t);
            // Not being edited, a text too long for the field shows its start, not where a caret would be.
            if (!FFocused)
                setCursorPosition(0);
        }
    } else {
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (!text().isEmpty())
            setText(QString());
    }
}

void TDBEditKW::UpdateData()
{
    // Whatever the field throws about a bad text ends up in UpdateRecordOrRefocus, which shows it
    // and keeps the focus.
    if (db::Field* f = Field())
        f->SetText(text());
}

bool TDBEditKW::StartEdit()
{
    return FDataLink.Edit();
}

void TDBEditKW::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        // The first Escape takes the typed text back and goes no further; with nothing typed, the
        // key is passed on to QLineEdit.
        if (FDataLink.Modified()) {
            FDataLink.Reset();
            selectAll();
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (!isReadOnly() && IsEditingKey(*e)) {
        const QString t = e->text();
        // A character the field cannot take is swallowed before the edit starts, so it leaves the
        // dataset's state alone.
        if (!t.isEmpty() && t.front().isPrint() && !S_FieldIsValidChar(Field(), t.front())) {
            e->accept();
            return;
        }
        // Edit mode has to be granted before QLineEdit changes the text; otherwise the editor
        // would show a value that cannot be stored.
        if (!StartEdit()) {
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

// Text composed by an input method (East-Asian scripts, dead-key sequences) arrives without a key press:
// it goes through the same gate as a typed key.
void TDBEditKW::inputMethodEvent(QInputMethodEvent* e)
{
    if (!isReadOnly() && !S_ComposedTextAllowed(*e, Field(), [this] { return StartEdit(); })) {
        DropComposition();
        e->accept();
        return;
    }
    QLineEdit::inputMethodEvent(e);
}

void TDBEditKW::DropComposition()
{
    // An empty event clears the half-composed text. It goes straight to QLineEdit, past the check
    // in inputMethodEvent.
    QInputMethodEvent cleared;
    QLineEdit::inputMethodEvent(&cleared);
}

void TDBEditKW::focusInEvent(QFocusEvent* e)
{
    // After a popup or a change of window FFocused is still set, and the text is left as the user
    // had it.
    if (!FFocused) {
        FFocused = true;
        // Switches from display to edit text. A text not yet stored, such as a refused one, would
        // be lost by that and stays.
        if (!FDataLink.Modified())
            DataChange();
    }
    QLineEdit::focusInEvent(e);
}

void TDBEditKW::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // A popup or another window takes the focus for a while only, so the value is not judged yet
    // and FFocused stays set.
    if (e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason)
        return;
    // After a refusal FFocused stays set, so the returning focus does not reload the field over
    // the refused text.
    if (!UpdateRecordOrRefocus(this, [this] { selectAll(); }))
        return;
    FFocused = false;
    if (!FDataLink.Modified())
        DataChange();
}

// Tab and Backtab judge the value before the focus moves, as a cell of the filter row does: a refused one
// keeps the focus where it is, without a move to the next editor and back, and is told even where no loss
// of focus follows the key (a window that is not the active one moves no focus).
bool TDBEditKW::focusNextPrevChild(bool ANext)
{
    // True tells Qt that the key has been dealt with, which keeps the focus here.
    if (!UpdateRecordOrRefocus(this, [this] { selectAll(); }))
        return true;
    return QLineEdit::focusNextPrevChild(ANext);
}

// --- Date edit ----------------------------------------------------------------------------------------

TCustomDBDateEditKW::TCustomDBDateEditKW(QWidget* AParent) : TCustomDateEditKW(AParent)
{
    FDataLink.OnDataChange = [this] { DataChange(); };
    FDataLink.OnUpdateData = [this] { UpdateData(); };
    FDataLink.OnActiveChange = [this] { DataChange(); };
    // Starts out read-only. The base class is called by name, so FOwnReadOnly keeps its own value.
    TCustomDateEditKW::SetReadOnly(true);
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!FSettingText)
            FDataLink.SetModified();
        FireChange();
    });
}

TCustomDBDateEditKW::~TCustomDBDateEditKW() = default;

void TCustomDBDateEditKW::MetaSync(TMetaSyncTypeKW, TFieldMetaLinkKW*, bool)
{
    // Without stepping, "+" and "-" count as ordinary typed characters in keyPressEvent.
    SetAllowIncDec(false);
}

void TCustomDBDateEditKW::SetFieldEditorBounds(bool AIsInGrid, int ALeft, int ATop, int AWidth, int AHeight)
{
    PlaceEdit(this, AIsInGrid, ALeft, ATop, AWidth, AHeight);
}

void TCustomDBDateEditKW::SetReadOnly(bool AValue)
{
    // The editor's own wish is kept apart from the link's: setting false here does not unlock an
    // editor whose link is read-only.
    FOwnReadOnly = AValue;
    TCustomDateEditKW::SetReadOnly(AValue || FDataLink.ReadOnly());
}

QString TCustomDBDateEditKW::FormatDate(const QDateTime& AValue) const
{
    const QString base = TCustomDateEditKW::FormatDate(AValue);
    const db::Field* f = Field();
    // With the time allowed, the base format is used unchanged; below, the field's own format is
    // cut down to its date part.
    if (!f || TimeAllowed() || !AValue.isValid())
        return base;
    // The edit mask comes first; the display format is asked only for date-time fields.
    QString format = f->EditMask();
    if (format.isEmpty() && f->DataType() == TFieldType::ftDateTime)
        format = f->DisplayFormat();
    if (format.isEmpty())
        return base;
    const QChar sep = QLocale().dateFormat(QLocale::ShortFormat).contains(u'.') ? u'.' : u'/';
    QString dateOnly;
    // Keeps date letters and separators and drops the rest: "dd.mm.yyyy hh:nn" becomes
    // "dd.mm.yyyy".
    for (QChar c : format) {
        const QChar u = c.toUpper();
        if (u == u'C' || u == u'D' || u == u'M' || u == u'Y' || c == sep || c == u'.' || c == u'/' || c == u'-')
            dateOnly += c;
    }
    return db::FormatDateTime(dateOnly.trimmed(), AValue);
}

void TCustomDBDateEditKW::DataChange()
{
    const QScopedValueRollback guard(FSettingText, true);
    db::Field* f = Field();
    if (!f) {
        setText(QString());
        return;
    }
    // The order must be set before the date is shown below; a mask without a full order leaves it
    // as it was.
    if (!f->EditMask().isEmpty())
        SetDateOrder(S_DateOrderOfMask(f->EditMask(), DateOrder()));
    const TFieldType t = f->DataType();
    // A search field may hold more than a plain date, so its text is shown without going through a
    // date value.
    if (IsSearchField(*f)) {
        if (f->Text() != text())
            setText(f->Text());
        return;
    }
    if (t == TFieldType::ftDate || t == TFieldType::ftDateTime) {
        if (FFocused && FDataLink.CanModify()) {
            // While editing without a time, the value is rebuilt from its date alone. A text that
            // already matches is not set again, while a missing date is passed to SetDate in any
            // case.
            QDateTime v = f->IsNull() ? QDateTime() : f->AsDateTime();
            if (v.isValid() && !TimeAllowed())
                v = WallClock(v.date());
            if (FormatDate(v) != text() || !v.isValid())
                SetDate(v);
        } else if (f->DisplayText() != text()) {
            setText(f->DisplayText());
        }
        return;
    }
    // A field of another type shows the name of its type in brackets instead of a value.
    setText(QStringLiteral("(") + db::FieldTypeName(t) + QStringLiteral(")"));
}

void TCustomDBDateEditKW::UpdateData()
{
    db::Field* f = Field();
    if (!f)
        return;
    // An empty text stands for NULL.
    if (text().trimmed().isEmpty()) {
        f->Clear();
        return;
    }
    const QDateTime d = Date();
    if (!d.isValid()) {
        f->Clear();
        return;
    }
    // An equal date is not written again, so the field is left untouched.
    if (f->IsNull() || f->AsDateTime() != d)
        f->SetAsDateTime(d);
}

void TCustomDBDateEditKW::UpDownClick(TUDBtnType AButton)
{
    // Edit mode comes first, as the step changes the date. The link is marked here by hand, and
    // the new date goes to the record at once, without waiting for the focus to leave.
    if (!FDataLink.Edit())
        return;
    TCustomDateEditKW::UpDownClick(AButton);
    FDataLink.SetModified();
    UpdateRecordOrRefocus(this, [this] { selectAll(); });
}

void TCustomDBDateEditKW::DoPopup()
{
    // Asked before the calendar opens: a field that cannot be changed beeps and offers no dates.
    if (!FDataLink.Edit()) {
        QApplication::beep();
        setFocus();
        return;
    }
    TCustomDateEditKW::DoPopup();
    FDataLink.SetModified();
}

void TCustomDBDateEditKW::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        FDataLink.Reset();
        selectAll();
        e->accept();
        return;
    }
    // A step key changes the date instead of adding a character, so the link is marked here by
    // hand.
    const bool stepKey = AllowIncDec() && (e->text() == u"+" || e->text() == u"-");
    if (!ReadOnly() && (IsEditingKey(*e) || stepKey)) {
        if (!FDataLink.Edit()) {
            e->accept();
            return;
        }
        if (stepKey)
            FDataLink.SetModified();
    }
    TCustomDateEditKW::keyPressEvent(e);
}

void TCustomDBDateEditKW::inputMethodEvent(QInputMethodEvent* e)
{
    // The same gate as for keys: unfit text or a refused edit clears the composition and leaves
    // the value alone.
    if (!ReadOnly() && !S_ComposedTextAllowed(*e, Field(), [this] { return FDataLink.Edit(); })) {
        QInputMethodEvent cleared;
        TCustomDateEditKW::inputMethodEvent(&cleared);
        e->accept();
        return;
    }
    TCustomDateEditKW::inputMethodEvent(e);
}

void TCustomDBDateEditKW::focusInEvent(QFocusEvent* e)
{
    if (!FFocused) {
        FFocused = true;
        if (!FDataLink.Modified())
            DataChange();
    }
    TCustomDateEditKW::focusInEvent(e);
}

void TCustomDBDateEditKW::focusOutEvent(QFocusEvent* e)
{
    // An open calendar counts as part of the editor, so nothing is judged while it has the focus.
    // QLineEdit is called directly here, past the handler of TCustomDateEditKW.
    if (PopupActive() || e->reason() == Qt::PopupFocusReason || e->reason() == Qt::ActiveWindowFocusReason) {
        QLineEdit::focusOutEvent(e);
        return;
    }
    // With nothing that could be changed, or after the editor was already left, there is no value
    // to judge.
    if (!FDataLink.CanModify() || !FFocused) {
        QLineEdit::focusOutEvent(e);
        FFocused = false;
        return;
    }
    QLineEdit::focusOutEvent(e);
    if (!UpdateRecordOrRefocus(this, [this] { selectAll(); }))
        return;
    FFocused = false;
    if (!FDataLink.Modified())
        DataChange();
}

// As the plain edit: Tab judges the value before the focus moves.
bool TCustomDBDateEditKW::focusNextPrevChild(bool ANext)
{
    // With the calendar open or a field that cannot be changed, the focus moves on without
    // judging.
    if (!PopupActive() && FDataLink.CanModify() && !UpdateRecordOrRefocus(this, [this] { selectAll(); }))
        return true;
    return TCustomDateEditKW::focusNextPrevChild(ANext);
}

TDBDateTimeEditKW::TDBDateTimeEditKW(QWidget* AParent) : TDBDateEditKW(AParent)
{
    // With this set, FormatDate keeps the base format and DataChange leaves the time in the value.
    SetTimeAllowed(true);
}

// --- Assist edit --------------------------------------------------------------------------------------

TCustomDBAssistKW::TCustomDBAssistKW(QWidget* AParent) : TDBEditKW(AParent)
{
    FTimer.setSingleShot(true);
    const quint32 delay = ApplicationSkema().IncSearchDelay;
    // A delay of 0 stands for the default of 500 milliseconds.
    FTimer.setInterval(int(delay == 0 ? 500 : delay));
    connect(&FTimer, &QTimer::timeout, this, [this] {
        IncSearch();
        // -1 means that no caret position is noted; the next key notes a new one.
        FOldSelStart = -1;
    });
}

TCustomDBAssistKW::~TCustomDBAssistKW() = default;

TAttributeLinkKW* TCustomDBAssistKW::MetaAttributeLink() const
{
    return Field() ? TFieldSkemaHelperKW::AttributeLink(*Field()) : nullptr;
}

TRelatLinkMemberKW* TCustomDBAssistKW::Member() const
{
    // Null where there is no field or its member is of another class; callers test for that before
    // they search.
    return Field() ? dynamic_cast<TRelatLinkMemberKW*>(TFieldSkemaHelperKW::RelatLinkMember(*Field())) : nullptr;
}

void TCustomDBAssistKW::DataChange()
{
    // The search writes into the field itself. Showing those changes at once would overwrite the
    // typed text and the caret, so the search sets the text when it is done.
    if (!FSearching)
        TDBEditKW::DataChange();
}

// True lets the typing go on. In a link of several members, a later one can be looked up only when
// those before it are filled; search fields and the first member are free of this.
bool TCustomDBAssistKW::FirstMembersFilled()
{
    db::Field* f = Field();
    if (!f || TFieldSkemaHelperKW::ExtendedFieldType(*f) == TExtendedFieldTypeKW::extFType_QBE)
        return true;
    TRelatLinkMemberKW* m = Member();
    if (!m || m->Index() == 0 || m->AreFirstRelatLinkMembersFilled())
        return true;
    TRelatLinkMemberKW* first = m->RelatLink()->GetRelatLinkMembers(0);
    S_EBoxRes(QStringLiteral("Please fill the field %S first!"),
              {first->CurrentAttrLink() ? first->CurrentAttrLink()->Lbl() : QString()});
    return false;
}

bool TCustomDBAssistKW::StartEdit()
{
    return !isReadOnly() && FDataLink.Edit();
}

void TCustomDBAssistKW::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    // Checked before the base class starts an edit, so the message comes with the record
    // unchanged.
    if (!t.isEmpty() && t.front().isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !FirstMembersFilled()) {
        e->accept();
        return;
    }
    // Enter goes straight to QLineEdit and starts neither an edit nor a search.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const bool editing = IsEditingKey(*e) && !isReadOnly();
    TDBEditKW::keyPressEvent(e);
    // The base class has handled the key by now, so the search and the noted caret go by the new
    // text.
    if (editing && e->isAccepted() && FDataLink.Editing())
        StartSearchTimer(e->key());
}

void TCustomDBAssistKW::inputMethodEvent(QInputMethodEvent* e)
{
    // Composing alone is not checked; only text that is being committed needs the first members.
    const bool commits = !e->commitString().isEmpty() && !isReadOnly();
    if (commits && !FirstMembersFilled()) {
        DropComposition();
        e->accept();
        return;
    }
    TDBEditKW::inputMethodEvent(e);
    if (commits && FDataLink.Editing())
        StartSearchTimer(Qt::Key_unknown);
}

void TCustomDBAssistKW::StartSearchTimer(int AKey)
{
    // A running timer is not started again, so the search comes a fixed time after the first key:
    // with 500 ms and keys at 0, 200 and 400, it runs at 500. Delete stops it, or the search would
    // put back what was just removed.
    if (FDataLink.Editing() && AKey != Qt::Key_Delete) {
        if (!FTimer.isActive())
            FTimer.start();
        // Notes the caret after the first key of a run; an unsuccessful search selects the text
        // from there.
        if (FOldSelStart < 0)
            FOldSelStart = cursorPosition();
    } else {
        FTimer.stop();
    }
}

void TCustomDBAssistKW::IncSearch()
{
    db::Field* f = Field();
    TRelatLinkMemberKW* m = Member();
    if (!f || !m || !db::IsTextType(f->DataType()))
        return;
    // A criterion with wildcards is meant as a pattern, and completing it would replace it by a
    // single value.
    if (TFieldSkemaHelperKW::ExtendedFieldType(*f) == TExtendedFieldTypeKW::extFType_QBE &&
        ApplicationSkema().SQL_HasStringLikePatterns(text()))
        return;
    SearchAssistRecord();
}

void TCustomDBAssistKW::SearchAssistRecord()
{
    db::Field* f = Field();
    TRelatLinkMemberKW* m = Member();
    if (FSearching || !f || !m || !FDataLink.Editing())
        return;
    const int caret = cursorPosition();
    // With part of the text selected, only what stands before the caret is searched: "Berx" with
    // "erx" selected and the caret at 1 searches for "B". A full selection or none takes the whole
    // text.
    const QString search = hasSelectedText() && selectedText().size() < text().size() ? text().left(caret) : text();
    bool found = false;
    {
        // Keeps DataChange from resetting the text and a second search from starting inside this
        // one.
        const QScopedValueRollback guard(FSearching, true);
        try {
            f->SetAsString(search);
            found = m->SyncAssistDataSetAndLocateRecord(m->RelatLink()->AssistDataSet(), 1);
            if (found)
                m->TransferAssistRecordInternal();
        } catch (const std::exception& e) {
            f->Clear();
            S_EBox(QString::fromUtf8(e.what()));
            return;
        }
    }
    const QScopedValueRollback guard(FSettingText, true);
    setText(f->Text());
    // On a find the caret keeps its distance from the end: "Ber" with caret 3, completed to
    // "Berlin", gives 3 + 6 - 3 = 6. Without one, the text after the noted caret is selected for
    // overtyping: "Berx" noted at 1 selects "erx". With no position noted, -1 becomes 0 and the
    // whole text is selected.
    const int target = found ? caret + int(f->Text().size()) - int(search.size()) : FOldSelStart;
    setSelection(text().size(), std::max(0, target) - int(text().size()));
}
