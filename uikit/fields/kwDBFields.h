#pragma once
// The meta-driven field control and its label. A form places one TDBFieldKW and one TLabelKW per column
// and gives the control a data source and a field name; from the domain that the meta model gives the
// column the control chooses a field style, creates the one editor of kwDBCtr that suits it and forwards
// its data source, field, read-only state and events to it. Around the editor it keeps the label (caption
// from the meta model, bold when required, colon, focus mark), the unit label, the read-only colour, the
// marks of required fields and the assist and user buttons.
//
//     TDBFieldKW fld(form);  TLabelKW lbl(form);
//     fld.SetDBLabel(&lbl);
//     fld.SetDataSource(&ds);
//     fld.SetDataField("P_DATE");      // hosts a TDBDateEditKW once the dataset is open
#include "datasets/kwDBTablesDataSource.h"
#include "kwDBCtr.h"
#include "metawindows/kwMetCtr.h"
#include "stdcontrols/kwStdCtrFrames.h"

#include <QLabel>
#include <QToolButton>

class TAssistGridPanelKW;
class TDBAttributeComboKW;
class TCustomDBFieldKW;

// Where the assist list of a control opens: below it, or above when it would leave the work area at the
// bottom; moved left (or narrowed) to stay inside the work area. AOrigin is the control's top-left on the
// screen. An empty rectangle for a control 20 pixels wide or narrower, which gets no list.
QRect S_AssistPanelRect(const QRect& AWorkArea, const QPoint& AOrigin, const QSize& AControl, const QSize& APanel);

enum class TOptLabelKW {
    ogGrayedText,
    ogNoGrayedTextIfDisabled,
    ogShowBoldIfRequired,
    ogOverrideApplShowBold,
    ogShowColon,
    ogOverrideApplColon
};
using TOptLabelKWSet = TEnumSetKW<TOptLabelKW>;

// The label of a field control: the caption with the colon the application (or the label's own option)
// asks for, bold for required columns, underlined while its control has the focus. A click focuses the
// bound control.
class TLabelKW : public QLabel
{
public:
    explicit TLabelKW(QWidget* AParent = nullptr);

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& AValue);
    // The shown text: the caption, with ":" when the colon shows.
    QString GetLabelText() const;
    TOptLabelKWSet OptionsKW() const { return FOptionsKW; }
    void SetOptionsKW(TOptLabelKWSet AValue);
    bool ShowBoldIfRequired() const;
    bool ShowColon() const;
    bool FocusRect() const { return FFocusRect; }
    void SetFocusRect(bool AValue);
    QWidget* FocusControl() const { return buddy(); }
    void SetFocusControl(QWidget* AControl) { setBuddy(AControl); }

    std::function<void()> OnSyncLabel;

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Refresh();

    QString FCaption;
    TOptLabelKWSet FOptionsKW;
    bool FFocusRect = false;
};

class TCustomDBFieldKW : public TCustomEditorBaseKW
{
public:
    explicit TCustomDBFieldKW(QWidget* AParent = nullptr);
    ~TCustomDBFieldKW() override;

    // --- Binding
    db::DataSource* DataSource() const { return FDataLink.GetDataSource(); }
    void SetDataSource(db::DataSource* AValue);
    const QString& DataField() const { return FDataLink.FieldName(); }
    void SetDataField(const QString& AValue);
    // The dataset field the link resolves to; null while source, dataset or field name is missing.
    db::Field* Field() const { return FDataLink.GetField(); }

    // --- Meta (normally learnt from the bound field)
    TMetaSourceKW* MetaSource() const { return FMetaLink.MetaSource(); }
    virtual void SetMetaSource(TMetaSourceKW* AValue);
    const QString& MetaEntityName() const { return FMetaLink.MetaEntityName(); }
    void SetMetaEntityName(const QString& AValue);
    const QString& MetaAttributeLinkName() const { return FMetaLink.MetaAttributeLinkName(); }
    void SetMetaAttributeLinkName(const QString& AValue);
    TAttributeLinkKW* MetaAttributeLink() const { return FMetaLink.MetaAttributeLink(); }
    TEntityKW* MetaEntity() const { return FMetaLink.MetaEntity(); }
    TMetaSyncTypeKW MetaSyncState() const { return FMetaSyncState; }

    // --- Editor
    TFieldStyleKW FieldStyle() const { return FFieldStyle; }
    // The hosted editor; never null while the control lives.
    IDBFieldEditorKW* SubComponent() const { return FEditor.get(); }
    QWidget* Editor() const { return FEditor ? FEditor->EditorWidget() : nullptr; }
    // The editor class name the style table gives AStyle.
    static const char* EditorClassNameOf(TFieldStyleKW AStyle);

    // --- Labels
    TLabelKW* DBLabel() const { return FDBLabel; }
    void SetDBLabel(TLabelKW* AValue);
    TLabelKW* DBUnitLabel() const { return FDBUnit; }
    void SetDBUnitLabel(TLabelKW* AValue);
    bool DBLabelUseShort() const { return FDBLabelUseShort; }
    void SetDBLabelUseShort(bool AValue);
    void SetAttributeCombo(TDBAttributeComboKW* ACombo) { FAttributeCombo = ACombo; }

    // --- Look
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue);
    TColor ColorReadOnly() const { return FColorReadOnly; }
    void SetColorReadOnly(TColor AValue);
    // False only when a field is bound, its dataset and the field may be modified, and the control and
    // (in a grid) the grid's column allow it.
    bool IsReadOnly() const;
    // The colour the editor shows now.
    TColor CurrentColor() const;

    // --- Text
    QString Text() const;
    void SetText(const QString& AValue);

    bool IsFieldInGrid() const { return FGrid != nullptr; }
    // The drop-down list of a foreign key's parent rows, while it is open.
    bool AssistGridVisible() const;
    TAssistGridPanelKW* AssistGridPanel() const { return FAssistGridPanel; }
    void CloseAssistGrid();
    QToolButton* AssistButton() const { return FAssistBtn; }
    QToolButton* UserButton() const { return FUserBtn; }

    void ShowGridEditor(QAbstractItemView* AGrid, QChar& AKey) override;
    bool HideGridEditor() override;
    void DropDown() override;
    void TransferAssistRecord() override;

    std::function<void()> OnChange;
    std::function<void(QKeyEvent&)> OnKeyDown;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    virtual void MetaChanged();
    virtual bool IsQBEMode() const { return false; }
    virtual void DataActiveChanged();
    virtual void DataChanged();
    // Keys of the editor before it handles them; set AHandled to keep them from it.
    virtual void EditorKeyDown(QKeyEvent& e, bool& AHandled);
    virtual void EditorKeyUp(QKeyEvent& e);
    void GridKeyDown(QKeyEvent& e, bool& AHandled);
    virtual void EditorFocusIn();
    virtual void EditorFocusOut();
    virtual void LayoutEditor();
    virtual void SetEditorBounds(int ALeft, int ATop, int AWidth, int AHeight);
    virtual void DoAssist();
    virtual void DoUserButton();
    // Numeric-pad plus and minus on a date column: today when empty, else a day later or earlier.
    void HandleDateKeys(QKeyEvent& e, bool& AHandled);
    // Keys of the assist list and its short cuts; true when the key was used.
    bool AssistKeyDown(QKeyEvent& e);
    // Opens what the foreign key's parent entity asks for: the list, the query dialog or the user's own.
    void AssistDispatch();
    virtual void ShowAssistGrid(TEntityKW* AEntity);
    virtual void ShowAssistQueryDialog(TEntityKW* AEntity);
    virtual void ShowUserAssist(TEntityKW* AEntity);
    void SetAssistSearchText(const QString& AText);
    void SetFieldStyle(TFieldStyleKW AValue);
    void SetEditorReadOnly(bool AValue);
    void PostTextToField(const QString& AText);
    void ForceMetaSyncState(TMetaSyncTypeKW AValue) { FMetaSyncState = AValue; }
    void ApplyColors();
    int ReservedButtonWidth() const;
    TFieldMetaLinkXKW& MetaLink() { return FMetaLink; }
    TFieldDataLinkKW& DataLink() { return FDataLink; }

    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* AWatched, QEvent* e) override;

private:
    void CreateEditor();
    void ForwardProperties();
    void StyleSync();
    void SyncButtons();
    void SyncEditorMeta(TMetaSyncTypeKW ASync);
    void RefreshLabelText();
    void RefreshUnitLabelText();
    void MarkRequired();
    bool AssistPossible(TFieldStyleKW AStyle) const;

    TFieldStyleKW FFieldStyle = TFieldStyleKW::fsNormalKW;
    std::unique_ptr<IDBFieldEditorKW> FEditor;
    QToolButton* FAssistBtn = nullptr;
    QToolButton* FUserBtn = nullptr;
    QPointer<QAbstractItemView> FGrid;
    TAssistGridPanelKW* FAssistGridPanel = nullptr; // a child of the control while the list is open
    bool FInGridEscape = false;
    QPointer<TLabelKW> FDBLabel;
    QPointer<TLabelKW> FDBUnit;
    bool FDBLabelUseShort = false;
    TColor FColor = clWindow;
    TColor FColorReadOnly = clBtnFace;
    TDBAttributeComboKW* FAttributeCombo = nullptr;
    bool FReadOnly = false;
    bool FAlive = false;
    TFieldDataLinkKW FDataLink;
    TFieldMetaLinkXKW FMetaLink;
    TMetaSyncTypeKW FMetaSyncState = TMetaSyncTypeKW::MetaSyncOFF;
};

class TDBFieldKW : public TCustomDBFieldKW
{
public:
    using TCustomDBFieldKW::TCustomDBFieldKW;
};

// The in-cell editor a grid creates.
class TDBGridFieldKW : public TDBFieldKW
{
public:
    using TDBFieldKW::TDBFieldKW;
};

enum class TOptDomainAssistKW { odaResolveActive, odaEditFormat, odaDisplayFormat, odaValidate, odaFormat };
using TOptDomainAssistKWSet = TEnumSetKW<TOptDomainAssistKW>;

// Picks one value of a domain: the rows of the domain's lookup entity are loaded into an in-memory
// dataset of its own, and the control binds itself to the lookup column.
class TDomainAssistKW : public TCustomDBFieldKW
{
public:
    explicit TDomainAssistKW(QWidget* AParent = nullptr);
    ~TDomainAssistKW() override;

    const QString& DomainName() const { return FDomainName; }
    // A name the model does not know raises "DomainName %S does not exitst!" and keeps the old domain.
    void SetDomainName(const QString& AValue);
    TDomainKW* Domain() const { return FDomain; }
    void SetMetaSource(TMetaSourceKW* AValue) override;
    TOptDomainAssistKWSet OptionsKW() const { return FOptionsKW; }
    void SetOptionsKW(TOptDomainAssistKWSet AValue);
    bool IsNull() const;
    TPKInMemDataSetKW& PKDataSet() { return *FPKDataSet; }

protected:
    void MetaChanged() override;

private:
    void ApplyOptions();

    std::unique_ptr<TPKInMemDataSetKW> FPKDataSet;
    std::unique_ptr<TDataSourceKW> FDataSource;
    QString FDomainName;
    TDomainKW* FDomain = nullptr;
    bool FMetaActiveChanging = false;
    bool FDestroying = false;
    TOptDomainAssistKWSet FOptionsKW{TOptDomainAssistKW::odaResolveActive, TOptDomainAssistKW::odaEditFormat,
                                     TOptDomainAssistKW::odaDisplayFormat, TOptDomainAssistKW::odaFormat};
};

// The columns of a field control's entity; choosing one switches the column the control shows.
class TDBAttributeComboKW : public TAttributeComboKW
{
public:
    explicit TDBAttributeComboKW(QWidget* AParent = nullptr);
    ~TDBAttributeComboKW() override;

    TCustomDBFieldKW* DBField() const { return FDBField; }
    void SetDBField(TCustomDBFieldKW* AValue);
    // Follows the bound control: its meta source, entity and column, enabled only while it has a field.
    void SyncWithField();
    void FillAttributes() override;

private:
    QPointer<TCustomDBFieldKW> FDBField;
};
