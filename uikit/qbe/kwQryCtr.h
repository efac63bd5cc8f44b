#pragma once
// Controls with which a user states a query by example and starts it:
//   TQBEControllerKW  a start/filter button (and an optional clear button) bound to a data source; its
//                     icon shows whether the source shows data or search rows and whether search input
//                     exists or a filter is applied. A click switches to search input or runs the query.
//   TQBEDBFieldKW     the field control used for search input: a compare button at its left opens a panel
//                     of the eleven comparison operators; typing a LIKE wildcard switches the operator to
//                     LIKE; Ctrl with the key left of Z (102-key keyboards) cycles the allowed operators;
//                     the application's search key starts the query.
// Building the WHERE clause belongs to the data source and the query: the typed values always reach the
// server as bound parameters.
#include "kwDBFields.h"

#include <QFrame>
#include <QPushButton>

enum class TQBEBitMapKW {
    qbe_bmpNone,
    qbe_bmpFilter,
    qbe_bmpFilterDef,
    qbe_bmpFilterSet,
    qbe_bmpStart,
    qbe_bmpStartDef,
    qbe_bmpStartSet
};
enum class TOptQBEControllerKW { ogShowDeleteButton, ogOverrideApplicationQBESettings };
using TOptQBEControllerKWSet = TEnumSetKW<TOptQBEControllerKW>;
enum class TOptQBEDBFieldKW { ogAllwaysShowCompOp, ogNeverShowCompOp, ogUseDesignedCompOp };
using TOptQBEDBFieldKWSet = TEnumSetKW<TOptQBEDBFieldKW>;

// The operator's default hint ("equal", "like", ...; "??" for none).
QString S_CompOperatorHint(TSQLCompOperator AOp);
// The icon of an operator's button, drawn from its short symbol.
QIcon S_CompOperatorIcon(TSQLCompOperator AOp);

class TQBEControllerKW : public QWidget
{
public:
    explicit TQBEControllerKW(QWidget* AParent = nullptr);
    ~TQBEControllerKW() override;

    TDataSourceBaseKW* DataSource() const;
    void SetDataSource(TDataSourceBaseKW* AValue);
    TOptQBEControllerKWSet OptionsKW() const;
    void SetOptionsKW(TOptQBEControllerKWSet AValue);
    // The controller's own set with ogOverrideApplicationQBESettings, else the application's.
    TDBPopupItemSetKW DBPopupItems() const;
    void SetDBPopupItems(TDBPopupItemSetKW AValue) { FDBPopupItems = AValue; }
    int DeleteButtonWidth() const { return FDeleteButtonWidth; }
    // -1: half of the width; else kept between 20 and the width - 20.
    void SetDeleteButtonWidth(int AValue);
    void SetUserPopup(QMenu* AValue) { FUserPopup = AValue; }

    TQBEBitMapKW QBEBitMap() const { return FQBEBitMap; }
    QPushButton* QBEButton() const { return FQBEButton; }
    QPushButton* QBEDeleteButton() const { return FQBEDeleteButton; }
    bool DeleteButtonShown() const;
    // The popup the right mouse button opens, prepared for the current state.
    QMenu* PreparePopup();

    void QBEButtonClick();
    void DeleteButtonClick();
    std::function<void()> OnClick;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* AWatched, QEvent* e) override;

private:
    void RefreshGlyph();
    void LayoutButtons();

    QPushButton* FQBEButton;
    QPushButton* FQBEDeleteButton;
    TDBPopupItemSetKW FDBPopupItems;
    QMenu* FUserPopup = nullptr;
    TDataLinkKW FDataLink;
    TQBEBitMapKW FQBEBitMap = TQBEBitMapKW::qbe_bmpFilterSet;
    bool FShowDeleteButton = false;
    bool FOverrideApplicationSettings = false;
    int FDeleteButtonWidth = -1;
};

class TQBEDBFieldKW;

// The floating panel of operator buttons a search field's compare button opens.
class TComparePanelKW : public QFrame
{
public:
    explicit TComparePanelKW(TQBEDBFieldKW* AOwner);

    TSQLCompOperatorSet ValidCompOperators() const { return FValidCompOperators; }
    void SetValidCompOperators(TSQLCompOperatorSet AValue);
    TSQLCompOperator FocusedCompOperator() const { return FFocusedCompOperator; }
    void SetFocusedCompOperator(TSQLCompOperator AValue);
    QToolButton* Button(TSQLCompOperator AOp) const { return FButtons.at(int(AOp)); }
    // Per-operator hint overrides, one line per operator in operator order; an empty line keeps the
    // operator's default hint, lines beyond the eleventh are ignored.
    const QStringList& Hints() const { return FHints; }
    void SetHints(const QStringList& AValue);
    // The hint operator AOp's button gives: its override, else its default.
    QString Hint(TSQLCompOperator AOp) const;
    // Off: the buttons show no hints (their texts stay in Hint).
    void SetShowHints(bool AValue);
    void ShowFor(TSQLCompOperatorSet ACompSet);
    void BtnClick(TSQLCompOperator AOp);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void ApplyHints();

    TQBEDBFieldKW* FOwner;
    QStringList FHints;
    bool FShowHints = true;
    TSQLCompOperator FFocusedCompOperator = TSQLCompOperator::SQLCompOp_Eq;
    TSQLCompOperatorSet FValidCompOperators;
    QList<QToolButton*> FButtons;
};

class TQBEDBFieldKW : public TDBFieldKW
{
public:
    explicit TQBEDBFieldKW(QWidget* AParent = nullptr);
    ~TQBEDBFieldKW() override;

    // The bound search field's operator in search mode, else the designed one.
    TSQLCompOperator CompOperator() const;
    void SetCompOperator(TSQLCompOperator AValue);
    // The operator set on the form, applied once the search dataset has a current row.
    void SetDesignedCompOp(TSQLCompOperator AValue);
    TOptQBEDBFieldKWSet OptionsKW() const { return FOptionsKW; }
    void SetOptionsKW(TOptQBEDBFieldKWSet AValue);
    bool ShowCompOpHints() const { return FShowCompOpHints; }
    void SetShowCompOpHints(bool AValue) { FShowCompOpHints = AValue; }
    // The operators the field allows; empty without meta.
    TSQLCompOperatorSet AllowedCompOperators() const;

    // The operator symbol an unfocused search check box paints at its left, where a text field shows its
    // compare button; empty when nothing is painted.
    QString PaintedCompSymbol() const;
    QToolButton* CompareButton() const { return FLButton; }
    TComparePanelKW* ComparePanel() const { return FComparePanel; }
    void CompareButtonClick();
    virtual void StartQBE();

    QSize sizeHint() const override;

protected:
    bool IsQBEMode() const override;
    void DataActiveChanged() override;
    void DataChanged() override;
    void EditorKeyDown(QKeyEvent& e, bool& AHandled) override;
    void EditorKeyUp(QKeyEvent& e) override;
    void EditorFocusIn() override;
    void EditorFocusOut() override;
    void LayoutEditor() override;
    void SetEditorBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void paintEvent(QPaintEvent* e) override;

private:
    bool CompButtonWanted() const;
    void RefreshCompareButton();
    bool CycleOperator(bool ABackward);

    QToolButton* FLButton;
    TComparePanelKW* FComparePanel = nullptr;
    bool FShowCompButton = false;
    TSQLCompOperator FDesignedCompOp = TSQLCompOperator::SQLCompOp_Undefined;
    TSQLCompOperator FGlyphCompOp = TSQLCompOperator::SQLCompOp_Undefined;
    bool FSynchronizedWithDesignedCompOp = true;
    bool FInSetCompOp = false;
    TOptQBEDBFieldKWSet FOptionsKW{TOptQBEDBFieldKW::ogUseDesignedCompOp};
    bool FShowCompOpHints = true;
};

class TQBEDBGridFieldKW : public TQBEDBFieldKW
{
public:
    using TQBEDBFieldKW::TQBEDBFieldKW;

protected:
    void EditorFocusOut() override;
};
