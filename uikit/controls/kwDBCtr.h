#pragma once
// The data-aware editors that a field control hosts (one per field style), and what they share: the field
// data link, the meta links that learn a control's meta source, entity and attribute link from its
// dataset, and one editing cycle:
//   - a key that changes the text first asks the link to edit (the dataset goes into edit state when the
//     field can be modified); when it cannot, the key is dropped;
//   - characters the field rejects are dropped; Escape shows the field's value again and selects it;
//   - the value reaches the field when the record is updated: on leaving the control, and at once in the
//     check box and the combo boxes;
//   - leaving a control whose value the field refuses keeps the focus there with the text selected and
//     shows the error (an event handler never lets an exception escape into the event loop).
// Editors never colour themselves for the read-only state: the hosting field control does.
//
//     TDBEditKW edit;                    // usually created by a TDBFieldKW, not by hand
//     edit.SetDataSource(&ds);
//     edit.SetDataField("P_NAME");
#include "kwDBFieldsInts.h"
#include "schemabank/kwSchBank.h"
#include "stdcontrols/kwStdCtrButtons.h"
#include "stdcontrols/kwStdCtrCombo.h"
#include "stdcontrols/kwStdCtrDateEdit.h"

#include "db/DataSource.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

class TDataSourceBaseKW;
class TRelatLinkMemberKW;

// The field data link with two more events: after the dataset changed (the sender is the link's field)
// and after a record changed (the field that changed, null for the whole record).
class TFieldDataLinkKW : public db::FieldDataLink
{
public:
    std::function<void(db::Field*)> OnDataSetChanged;
    std::function<void(db::Field*)> OnRecordChanged;
    // Asks the dataset to take the pending input of every control (this one's included) into its fields.
    void UpdateRecord();

protected:
    void DataSetChanged() override;
    void RecordChanged(db::Field* AField) override;
};

// A meta link of a whole entity that aligns itself with the first field of a dataset that has meta.
class TEntityMetaLinkXKW : public TEntityMetaLinkKW
{
public:
    // True when the link took another meta source or entity; fields without meta before the first one
    // with meta clear the entity on the way. No field with meta: false, entity cleared.
    bool CheckMetaLink(db::DataSource* ADataSource);
};

// A meta link of one column that follows the meta binding of a dataset field.
class TFieldMetaLinkXKW : public TFieldMetaLinkKW
{
public:
    // No field: true, the link untouched. Otherwise whether the field's meta source, entity or attribute
    // link differed from the link's; the link then takes them.
    bool CheckMetaLink(db::Field* AField);
    bool CheckMetaLinkByDataSource(db::DataSource* ADataSource);
};

// State and operations every editor of the unit shares.
class TDBFieldEditorBaseKW : public IDBFieldEditorKW
{
public:
    void SetDataSource(db::DataSource* ADataSource) override { FDataLink.SetDataSource(ADataSource); }
    void SetDataField(const QString& AName) override { FDataLink.SetFieldName(AName); }
    db::Field* Field() const override { return FDataLink.GetField(); }
    db::DataSource* DataSource() const { return FDataLink.GetDataSource(); }
    QString DataField() const { return FDataLink.FieldName(); }
    bool IsInGrid() const { return FIsInGrid; }
    TFieldDataLinkKW& DataLink() { return FDataLink; }

protected:
    TDBFieldEditorBaseKW() = default;
    // The link's handlers call into the editor: they go before the editor's parts do.
    ~TDBFieldEditorBaseKW() override;
    // The edit rule: in a grid cell the editor sits 2 pixels in from the left and top.
    void PlaceEdit(QWidget* AEdit, bool AIsInGrid, int ALeft, int ATop, int AWidth, int AHeight);
    // Writes the record's pending input; on failure the widget keeps the focus with its text selected and
    // the error is shown. True when nothing failed.
    bool UpdateRecordOrRefocus(QWidget* AWidget, const std::function<void()>& ASelectAll);
    void FireChange()
    {
        if (OnChange)
            OnChange();
    }

    TFieldDataLinkKW FDataLink;
    bool FIsInGrid = false;
};

// The date order an edit mask spells: the first D, M and Y in either case, in their order ("yyyy-mm-dd" is
// year-month-day); a mask that spells no known order (digits and separators only) keeps ACurrent.
TDateOrderKW S_DateOrderOfMask(const QString& AMask, TDateOrderKW ACurrent);
// Whether an input method may commit its composed text to an editor of AField: every character must be one
// the field accepts, and AStartEdit (asking the link to edit) must succeed, as for a typed key.
bool S_ComposedTextAllowed(const QInputMethodEvent& e, const db::Field* AField,
                           const std::function<bool()>& AStartEdit);
// Whether AField accepts AChar as typed input (numbers take digits, signs, separators and exponents).
bool S_FieldIsValidChar(const db::Field* AField, QChar AChar);
// Sets AWidget's base colour (its background where text is edited).
void S_SetEditorColor(QWidget* AWidget, TColor AColor);

// Plain columns (styles normal, integer, float, time and the user styles).
class TDBEditKW : public QLineEdit, public TDBFieldEditorBaseKW
{
public:
    explicit TDBEditKW(QWidget* AParent = nullptr);
    ~TDBEditKW() override;

    void MetaSync(TMetaSyncTypeKW, TFieldMetaLinkKW*, bool) override {}
    void SetFieldEditorBounds(bool AIsInGrid, int ALeft, int ATop, int AWidth, int AHeight) override;
    void GetFieldEditorText(QString& AText) override { AText = text(); }
    void SetFieldEditorText(const QString& AText) override { setText(AText); }
    const char* EditorClassName() const override { return "TDBEditKW"; }
    QWidget* EditorWidget() override { return this; }
    bool ReadOnly() const override { return isReadOnly(); }
    void SetReadOnly(bool AValue) override { setReadOnly(AValue); }
    QString Text() const override { return text(); }
    void SetText(const QString& AText) override { setText(AText); }
    void SetEditorColor(TColor AColor) override { S_SetEditorColor(this, AColor); }

protected:
    virtual void DataChange();
    virtual void UpdateData();
    // Asks the link to edit before a key changes the text; false drops the key.
    virtual bool StartEdit();
    bool Focused() const { return FFocused; }
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool ANext) override;
    // Clears a pending composition whose text was refused.
    void DropComposition();

    bool FFocused = false;
    bool FSettingText = false;
};

// Date and date-time columns over the framework's date edit. The edit stays read-only until its host
// clears ReadOnly, and shows "(<type>)" for a field that holds no date.
class TCustomDBDateEditKW : public TCustomDateEditKW, public TDBFieldEditorBaseKW
{
public:
    explicit TCustomDBDateEditKW(QWidget* AParent = nullptr);
    ~TCustomDBDateEditKW() override;

    void MetaSync(TMetaSyncTypeKW ASync, TFieldMetaLinkKW*, bool) override;
    void SetFieldEditorBounds(bool AIsInGrid, int ALeft, int ATop, int AWidth, int AHeight) override;
    void GetFieldEditorText(QString& AText) override { AText = text(); }
    void SetFieldEditorText(const QString& AText) override { setText(AText); }
    const char* EditorClassName() const override { return "TDBDateEditKW"; }
    QWidget* EditorWidget() override { return this; }
    // The edit's own flag or the link's.
    bool ReadOnly() const override { return FOwnReadOnly || FDataLink.ReadOnly(); }
    void SetReadOnly(bool AValue) override;
    QString Text() const override { return text(); }
    void SetText(const QString& AText) override { setText(AText); }
    void SetEditorColor(TColor AColor) override { S_SetEditorColor(this, AColor); }

    // The field's edit mask, else a date-time field's display format, cut to its date letters unless
    // time is allowed; the base's format otherwise.
    QString FormatDate(const QDateTime& AValue) const override;
    void DoPopup() override;

protected:
    void DataChange();
    void UpdateData();
    void UpDownClick(TUDBtnType AButton) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool focusNextPrevChild(bool ANext) override;

private:
    bool FFocused = false;
    bool FOwnReadOnly = true;
    bool FSettingText = false;
};

class TDBDateEditKW : public TCustomDBDateEditKW
{
public:
    using TCustomDBDateEditKW::TCustomDBDateEditKW;
};

class TDBDateTimeEditKW : public TDBDateEditKW
{
public:
    explicit TDBDateTimeEditKW(QWidget* AParent = nullptr);
    const char* EditorClassName() const override { return "TDBDateTimeEditKW"; }
};

// Foreign-key columns typed by the user: after the application's incremental-search delay the edit
// looks the typed start up in the referenced table's assist rows and completes it.
class TCustomDBAssistKW : public TDBEditKW
{
public:
    explicit TCustomDBAssistKW(QWidget* AParent = nullptr);
    ~TCustomDBAssistKW() override;

    const char* EditorClassName() const override { return "TDBAssistKW"; }
    TAttributeLinkKW* MetaAttributeLink() const;
    QTimer& SearchTimer() { return FTimer; }
    // Looks the text before the caret up and completes it; nothing while searching or not editing.
    virtual void SearchAssistRecord();
    std::function<void()> OnCancelMode;

protected:
    void DataChange() override;
    bool StartEdit() override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    TRelatLinkMemberKW* Member() const;
    // Whether the key columns before this one are filled; tells the user when not.
    bool FirstMembersFilled();
    void StartSearchTimer(int AKey);
    void IncSearch();

    QTimer FTimer;
    bool FSearching = false;
    int FOldSelStart = -1;
};

class TDBAssistKW : public TCustomDBAssistKW
{
public:
    using TCustomDBAssistKW::TCustomDBAssistKW;
};

// Boolean-like columns: ValueChecked and ValueUnchecked hold the field texts (separated by ";") that
// mean checked and unchecked; a null or any other text shows grayed.
class TDBCoolCheckBoxKW : public TCoolCheckBoxKW, public TDBFieldEditorBaseKW
{
public:
    explicit TDBCoolCheckBoxKW(QWidget* AParent = nullptr);
    ~TDBCoolCheckBoxKW() override;

    void MetaSync(TMetaSyncTypeKW ASync, TFieldMetaLinkKW* AMetaLink, bool AIsQBEMode) override;
    void SetFieldEditorBounds(bool AIsInGrid, int ALeft, int ATop, int AWidth, int AHeight) override;
    void GetFieldEditorText(QString& AText) override;
    void SetFieldEditorText(const QString& AText) override;
    const char* EditorClassName() const override { return "TDBCoolCheckBoxKW"; }
    QWidget* EditorWidget() override { return this; }
    bool ReadOnly() const override { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool AValue) override;
    QString Text() const override;
    void SetText(const QString& AText) override { SetFieldEditorText(AText); }
    void SetEditorColor(TColor) override {}

    const QString& ValueChecked() const { return FValueCheck; }
    void SetValueChecked(const QString& AValue);
    const QString& ValueUnchecked() const { return FValueUncheck; }
    void SetValueUnchecked(const QString& AValue);
    void Toggle() override;

    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    TCheckBoxState FieldState() const;
    void DataChange();
    void UpdateData();

    QString FValueCheck = QStringLiteral("True");
    QString FValueUncheck = QStringLiteral("False");
};

// A combo box whose items show texts for stored values (Values; an item without value stores its text).
// A read-only combo opens no list and takes no keys.
class TCustomDBComboBoxKW : public TCustomComboBoxBaseKW, public TDBFieldEditorBaseKW
{
public:
    explicit TCustomDBComboBoxKW(QWidget* AParent = nullptr);
    ~TCustomDBComboBoxKW() override;

    void MetaSync(TMetaSyncTypeKW, TFieldMetaLinkKW*, bool) override {}
    void SetFieldEditorBounds(bool AIsInGrid, int ALeft, int ATop, int AWidth, int AHeight) override;
    void GetFieldEditorText(QString& AText) override { AText = Value(); }
    void SetFieldEditorText(const QString& AText) override { SetValue(AText); }
    const char* EditorClassName() const override { return "TDBComboBoxKW"; }
    QWidget* EditorWidget() override { return this; }
    bool ReadOnly() const override { return FDataLink.ReadOnly(); }
    void SetReadOnly(bool AValue) override;
    QString Text() const override { return currentText(); }
    void SetText(const QString& AText) override { SetValue(AText); }
    void SetEditorColor(TColor AColor) override { S_SetEditorColor(this, AColor); }

    // The stored value of the selected item; empty without selection.
    QString Value() const;
    // Selects the first item whose value equals AValue (right-trimmed); none when nothing matches.
    void SetValue(const QString& AValue);
    const QStringList& Values() const { return FValues; }
    void SetValues(const QStringList& AValues);
    void SetItems(const QStringList& AItems);

    void showPopup() override;

protected:
    virtual void DataChange();
    bool CanEditField() const;
    void Change() override;
    void keyPressEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

    QStringList FValues;
    bool FSettingValue = false;
    bool FInChange = false;
};

class TDBComboBoxKW : public TCustomDBComboBoxKW
{
public:
    using TCustomDBComboBoxKW::TCustomDBComboBoxKW;
};

// A column whose domain lists the allowed values: the items are the value list's descriptions in the
// domain's lookup order. The application's assist key (and Alt+Down) opens and closes the list; Delete
// clears the field.
class TDBLookup_DomainValueListKW : public TDBComboBoxKW
{
public:
    explicit TDBLookup_DomainValueListKW(QWidget* AParent = nullptr);

    void MetaSync(TMetaSyncTypeKW ASync, TFieldMetaLinkKW* AMetaLink, bool AIsQBEMode) override;
    const char* EditorClassName() const override { return "TDBLookup_DomainValueListKW"; }
    virtual void FillLookupList();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    // Fills the lists from "value|text" lines (a line without "|" is its own text).
    void FillFromLines(const QStringList& ALines);

    TFieldMetaLinkKW* FMetaLink = nullptr;
};

// A foreign-key column chosen from the referenced table's rows; the lists are refilled when the parent
// table's data changed or an earlier key column changed since the last filling.
class TDBLookup_FKeyRelatKW : public TDBLookup_DomainValueListKW
{
public:
    explicit TDBLookup_FKeyRelatKW(QWidget* AParent = nullptr);

    const char* EditorClassName() const override { return "TDBLookup_FKeyRelatKW"; }
    void FillLookupList() override;
    bool DataFilled() const { return FDataFilled; }

protected:
    void DataChange() override;
    void focusInEvent(QFocusEvent* e) override;

private:
    TRelatLinkMemberKW* Member() const;
    bool RefillNeeded() const;
    void FillWhenNeeded();

    bool FDataFilled = false;
    bool FFilling = false;
    QStringList FRelatFieldValues;
    quint64 FLastDBDataChange = 0;
};

// Memo columns: plain multi-line text, written to the field on leaving.
class TDBMemoKW : public QPlainTextEdit, public TDBFieldEditorBaseKW
{
public:
    explicit TDBMemoKW(QWidget* AParent = nullptr);
    ~TDBMemoKW() override;

    void MetaSync(TMetaSyncTypeKW ASync, TFieldMetaLinkKW* AMetaLink, bool AIsQBEMode) override;
    void SetFieldEditorBounds(bool, int ALeft, int ATop, int AWidth, int AHeight) override
    {
        setGeometry(ALeft, ATop, AWidth, AHeight);
    }
    void GetFieldEditorText(QString& AText) override { AText = toPlainText(); }
    void SetFieldEditorText(const QString& AText) override { setPlainText(AText); }
    const char* EditorClassName() const override { return "TDBMemoKW"; }
    QWidget* EditorWidget() override { return this; }
    bool ReadOnly() const override { return isReadOnly(); }
    void SetReadOnly(bool AValue) override { setReadOnly(AValue); }
    QString Text() const override { return toPlainText(); }
    void SetText(const QString& AText) override { setPlainText(AText); }
    void SetEditorColor(TColor AColor) override { S_SetEditorColor(this, AColor); }
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void DataChange();

    bool FSettingText = false;
};

// Picture columns: shows the image the field's bytes hold.
class TDBImageKW : public QLabel, public TDBFieldEditorBaseKW
{
public:
    explicit TDBImageKW(QWidget* AParent = nullptr);
    ~TDBImageKW() override;

    void MetaSync(TMetaSyncTypeKW, TFieldMetaLinkKW*, bool) override {}
    void SetFieldEditorBounds(bool, int ALeft, int ATop, int AWidth, int AHeight) override
    {
        setGeometry(ALeft, ATop, AWidth, AHeight);
    }
    void GetFieldEditorText(QString&) override {}
    void SetFieldEditorText(const QString&) override {}
    const char* EditorClassName() const override { return "TDBImageKW"; }
    QWidget* EditorWidget() override { return this; }
    bool ReadOnly() const override { return FReadOnly; }
    void SetReadOnly(bool AValue) override { FReadOnly = AValue; }
    QString Text() const override { return {}; }
    void SetText(const QString&) override {}
    void SetEditorColor(TColor) override {}
    QSize sizeHint() const override { return {120, 90}; }

private:
    void DataChange();
    bool FReadOnly = false;
};
