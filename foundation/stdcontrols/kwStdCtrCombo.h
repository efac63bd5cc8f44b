#pragma once
// The framework's combo box: in a non-editable combo the user types the beginning of an item and the first
// item that begins so (ignoring case) is selected, the typed text showing in a small hint window above
// the box; the drop-down list can be wider than the box.
#include <QComboBox>
#include <functional>
#include <memory>

class QLabel;

class TCustomComboBoxBaseKW : public QComboBox
{
public:
    explicit TCustomComboBoxBaseKW(QWidget* AParent = nullptr);
    ~TCustomComboBoxBaseKW() override;

    // When assigned it replaces the hint window.
    std::function<void(const QString& ASearchStr)> OnSearchStrChange;

    QString SearchStr() const { return FSearchStr; }
    void SetSearchStr(const QString& AText);
    // -1: as wide as the box.
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int AValue);
    // The widest item text plus a margin (and room for a scroll bar when the list scrolls); -1 without items.
    int CalcDropDownWidth() const;
    // The window showing the search text, while there is one.
    QLabel* HintWindow() const { return FHintWindow.get(); }

    void showPopup() override;
    void hidePopup() override;

protected:
    // A search selected an item or cleared the selection, as a choice of the user.
    virtual void Change();

    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool eventFilter(QObject* AWatched, QEvent* e) override;

private:
    bool IncSearchApplies() const { return !isEditable(); }
    // Answers whether the key belonged to the search.
    bool SearchKey(const QKeyEvent& e);
    void DoIncSearch(const QString& AText);
    void ShowHint();

    QString FSearchStr;
    std::unique_ptr<QLabel> FHintWindow;
    int FDropDownWidth = -1;
};

class TCustomComboBoxKW : public TCustomComboBoxBaseKW
{
public:
    using TCustomComboBoxBaseKW::TCustomComboBoxBaseKW;
};
