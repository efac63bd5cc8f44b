#pragma once
// The rich-text editing frame that the rich-text field editor hosts: Qt's rich-text document in a text
// edit, an optional tool bar (clipboard, bold, italic, underline, strike-through, alignment, bullets) and
// an optional ruler. Format commands put the bound dataset into edit state first.
#include <QAction>
#include <QTextEdit>
#include <QWidget>

#include <functional>

class QToolBar;

class TfrmRTF_Editor : public QWidget
{
public:
    explicit TfrmRTF_Editor(QWidget* AParent = nullptr);

    QTextEdit* rtfEditor = nullptr;
    QWidget* pnlToolbar = nullptr;
    QWidget* pnlRuler = nullptr;
    QAction* actFormatBold = nullptr;
    QAction* actFormatItalic = nullptr;
    QAction* actFormatUnderline = nullptr;
    QAction* actFormatStrikeThrough = nullptr;
    QAction* actFormatLeftAlign = nullptr;
    QAction* actFormatCenterAlign = nullptr;
    QAction* actFormatRightAlign = nullptr;
    QAction* actFormatBullets = nullptr;
    QAction* ShowRuler = nullptr;
    QAction* ShowToolbar = nullptr;

    // Called before a format command changes the text: the host puts its dataset into edit state.
    std::function<bool()> OnBeforeChange;

    bool ReadOnly() const { return rtfEditor->isReadOnly(); }
    void SetReadOnly(bool AValue);
    // Fills the format actions from the selection.
    void SelectionChange();
    void ShowRulerCmd();
    void ShowToolbarCmd();

private:
    void MergeFormat(const std::function<void(QTextCharFormat&)>& AChange);
    void SetAlignment(Qt::Alignment AAlign);
    void ToggleBullets();
    bool BeforeChange();

    bool FUpdating = false;
    QList<QAction*> FFormatActions;
};
