#pragma once
// A modal plain-text editor for a text or for a dataset field: a tool bar for file open and save, find,
// replace and the usual editing commands, a read-only mode, and a question about unsaved changes when
// the user leaves with Escape or the window's close box. Grids open it for memo cells; log windows show
// entry details in it read-only.
#include <QDialog>
#include <QPlainTextEdit>

#include <functional>

class QDialogButtonBox;
class QToolBar;
namespace db {
class DataSource;
class Field;
} // namespace db

class TfrmMemoEditor : public QDialog
{
public:
    explicit TfrmMemoEditor(QWidget* AParent = nullptr);

    // Shows AText read-only.
    void Init(const QString& AText) { Init(AText, true); }
    void Init(const QString& AText, bool AReadOnly);
    // Edits a field: raises "Error: TfrmMemoEditor.Init DataSource=nil or DataSource.DataSet=nil!" or
    // "Error: TfrmMemoEditor.Init Field "<name>" not found!".
    void Init(db::DataSource* ADataSource, const QString& ADataField, bool AReadOnly);
    // The starting text, and after OK the accepted one.
    const QString& Text() const { return FOrgText; }

    QPlainTextEdit* fldMemo;
    QToolBar* tbMain;
    QDialogButtonBox* pnlButtons;
    QAction* actFileOpen;
    QAction* actFileSaveAs;
    QAction* actSearchFind;
    QAction* actSearchReplace;
    QAction* actEditCut;
    QAction* actEditCopy;
    QAction* actEditPaste;
    QAction* actEditDelete;
    QAction* actEditUndo;
    QAction* actEditSelectAll;

    void done(int r) override;
    // Asks for the search and replace texts (caption, prompt, value in and out; false when cancelled).
    std::function<bool(const QString& ACaption, const QString& APrompt, QString& AValue)> InputText;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void Find(bool AReplace);

    QString FOrgText;
    db::Field* FField = nullptr;
    bool FCancelButtonPressed = false;
};
