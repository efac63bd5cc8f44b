/*
 * Runs a modal editor for a plain text or a dataset field. The constructor builds the tool bar,
 * the edit and the buttons and wires them up; an Init overload must then load the text before the
 * dialog is shown. Leaving through OK, Cancel, Escape or the close box ends in done(), which
 * decides whether to ask, to stay open or to store the text. FOrgText is the shared baseline: Init
 * sets it, done() compares the edit with it and replaces it on acceptance. FField is set by the
 * field overload alone, and done() writes to the dataset when it is there.
 */
#include "kwFrmMem.h"

#include "application/kwDialogUtils.h"
#include "kwDBFieldsInts.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "utils/kwError.h"

#include "db/DataSource.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// AOwner becomes the action's parent and so deletes it. An empty AKey leaves the action without a
// shortcut, as with Save As, Replace and Delete.
QAction* MakeAction(QWidget* AOwner, const char* AIcon, QStyle::StandardPixmap AFallback, const QString& ACaption,
                    const QString& AHint, const QKeySequence& AKey = {})
{
    auto* a = new QAction(S_KitIcon(AIcon, AFallback), ACaption, AOwner);
    a->setToolTip(AHint);
    if (!AKey.isEmpty())
        a->setShortcut(AKey);
    return a;
}

// The file dialogs of the editor, through the process's dialog runner.
std::optional<QString> AskFile(TFileDialogKindKW AKind)
{
    // The result is empty when no file name was chosen; both callers then stop without touching
    // the text or the disk.
    TFileDialogRequestKW r;
    r.Kind = AKind;
    r.NameFilters = S_FileDialogNameFilters(QStringLiteral("Text files (*.txt)|*.txt|All Files (*.*)|*.*"));
    r.DefaultExt = QStringLiteral("txt");
    return S_RunFileDialog(r);
}

} // namespace

TfrmMemoEditor::TfrmMemoEditor(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmMemoEditor"));
    setWindowTitle(QStringLiteral("Dialog"));
    // The default prompt writes AValue back after OK and leaves it alone on cancel. Find() calls
    // this member instead of QInputDialog, so another function can be put in its place.
    InputText = [this](const QString& ACaption, const QString& APrompt, QString& AValue) {
        bool ok = false;
        const QString s = QInputDialog::getText(this, ACaption, APrompt, QLineEdit::Normal, AValue, &ok);
        if (ok)
            AValue = s;
        return ok;
    };
    auto* lay = new QVBoxLayout(this);
    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    using S = QStyle;
    actFileOpen = MakeAction(this, "document-open", S::SP_DialogOpenButton, QStringLiteral("&Open..."),
                             QStringLiteral("Opens an existing file"), QKeySequence::Open);
    actFileSaveAs = MakeAction(this, "document-save-as", S::SP_DialogSaveButton, QStringLiteral("Save &As..."),
                               QStringLiteral("Saves the active file with a new name"));
    actSearchFind = MakeAction(this, "edit-find", S::SP_FileDialogContentsView, QStringLiteral("&Find..."),
                               QStringLiteral("Finds the specified text"), QKeySequence::Find);
    actSearchReplace = MakeAction(this, "edit-find-replace", S::SP_BrowserReload, QStringLiteral("&Replace"),
                                  QStringLiteral("Replaces specific text with different text"));
    actEditSelectAll = MakeAction(this, "edit-select-all", S::SP_FileDialogListView, QStringLiteral("Select &All"),
                                  QStringLiteral("Selects the entire document"), QKeySequence::SelectAll);
    actEditCut = MakeAction(this, "edit-cut", S::SP_DialogDiscardButton, QStringLiteral("Cu&t"),
                            QStringLiteral("Cuts the selection and puts it on the Clipboard"), QKeySequence::Cut);
    actEditCopy = MakeAction(this, "edit-copy", S::SP_FileDialogDetailedView, QStringLiteral("&Copy"),
                             QStringLiteral("Copies the selection and puts it on the Clipboard"), QKeySequence::Copy);
    actEditPaste = MakeAction(this, "edit-paste", S::SP_FileDialogNewFolder, QStringLiteral("&Paste"),
                              QStringLiteral("Inserts Clipboard contents"), QKeySequence::Paste);
    actEditDelete = MakeAction(this, "edit-delete", S::SP_TrashIcon, QStringLiteral("&Delete"),
                               QStringLiteral("Erases the selection"));
    actEditUndo = MakeAction(this, "edit-undo", S::SP_ArrowBack, QStringLiteral("&Undo"),
                             QStringLiteral("Reverts the last action"), QKeySequence::Undo);
    tbMain->addActions({actFileOpen, actFileSaveAs});
    tbMain->addSeparator();
    tbMain->addActions({actSearchFind, actSearchReplace});
    tbMain->addSeparator();
    tbMain->addActions({actEditSelectAll, actEditCut, actEditCopy, actEditPaste, actEditDelete, actEditUndo});
    lay->addWidget(tbMain);
    fldMemo = new QPlainTextEdit(this);
    fldMemo->setObjectName(QStringLiteral("fldMemo"));
    fldMemo->setMinimumSize(480, 300);
    lay->addWidget(fldMemo, 1);
    pnlButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    lay->addWidget(pnlButtons);
    connect(pnlButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The flag has to be set before reject(), because reject() runs done() at once and done()
    // skips its question when it sees the flag.
    connect(pnlButtons, &QDialogButtonBox::rejected, this, [this] {
        FCancelButtonPressed = true;
        reject();
    });
    connect(actEditSelectAll, &QAction::triggered, fldMemo, &QPlainTextEdit::selectAll);
    connect(actEditCut, &QAction::triggered, fldMemo, &QPlainTextEdit::cut);
    connect(actEditCopy, &QAction::triggered, fldMemo, &QPlainTextEdit::copy);
    connect(actEditPaste, &QAction::triggered, fldMemo, &QPlainTextEdit::paste);
    // textCursor() returns a copy, but removing through it still edits the document. With no
    // selection nothing happens.
    connect(actEditDelete, &QAction::triggered, fldMemo, [this] { fldMemo->textCursor().removeSelectedText(); });
    connect(actEditUndo, &QAction::triggered, fldMemo, &QPlainTextEdit::undo);
    connect(actSearchFind, &QAction::triggered, this, [this] { Find(false); });
    connect(actSearchReplace, &QAction::triggered, this, [this] { Find(true); });
    connect(actFileOpen, &QAction::triggered, this, [this] {
        const std::optional<QString> name = AskFile(TFileDialogKindKW::fdkOpen);
        if (!name)
            return;
        QFile file(*name);
        if (!file.open(QIODevice::ReadOnly)) {
            S_EBox(file.errorString());
            return;
        }
        // Replaces the whole text but leaves FOrgText as it was, so loaded contents that differ
        // from it count as an unsaved change in done().
        fldMemo->setPlainText(QString::fromUtf8(file.readAll()));
    });
    connect(actFileSaveAs, &QAction::triggered, this, [this] {
        const std::optional<QString> name = AskFile(TFileDialogKindKW::fdkSave);
        if (!name)
            return;
        QSaveFile file(*name);
        // The steps run left to right and stop at the first failure. QSaveFile writes to a
        // temporary file and commit() puts it in place, so a failed write leaves an existing file
        // as it was.
        if (!file.open(QIODevice::WriteOnly) || file.write(fldMemo->toPlainText().toUtf8()) < 0 || !file.commit())
            S_EBox(file.errorString());
    });
}

// Sets the baseline and the edit from the same text, so that an untouched dialog closes without a
// question. Read-only mode drops Cancel and the changing commands, since done() stores nothing
// then.
void TfrmMemoEditor::Init(const QString& AText, bool AReadOnly)
{
    FOrgText = AText;
    fldMemo->setPlainText(AText);
    fldMemo->setReadOnly(AReadOnly);
    if (AReadOnly) {
        setWindowTitle(windowTitle() + QStringLiteral(" read only"));
        pnlButtons->button(QDialogButtonBox::Cancel)->hide();
        for (QAction* a : {actEditCut, actEditPaste, actEditDelete, actEditUndo, actSearchReplace})
            a->setVisible(false);
    }
    FCancelButtonPressed = false;
}

// Looks up the field and hands its text to the text overload. Both checks must raise, as the lines
// after them use the pointers. Keeping FField is what makes done() write the accepted text back.
void TfrmMemoEditor::Init(db::DataSource* ADataSource, const QString& ADataField, bool AReadOnly)
{
    if (!ADataSource || !ADataSource->GetDataSet())
        SchemabankError(QStringLiteral("Error: TfrmMemoEditor.Init DataSource=nil or DataSource.DataSet=nil!"));
    FField = ADataSource->GetDataSet()->FindField(ADataField);
    if (!FField)
        SchemabankErrorFmt(QStringLiteral("Error: TfrmMemoEditor.Init Field \"%S\" not found!"), {ADataField});
    const TFieldType t = FField->DataType();
    const bool memo = t == TFieldType::ftMemo || t == TFieldType::ftWideMemo || t == TFieldType::ftFmtMemo;
    Init(FField->AsString(), AReadOnly);
    // Memo types and fields with size 0 get no limit. The handler is connected after the text is
    // loaded, so loading does not trigger a cut.
    if (!AReadOnly && !memo && FField->Size() > 0) {
        // The plain edit has no length limit of its own: cut what is typed beyond the column's size.
        const int limit = FField->Size();
        connect(fldMemo, &QPlainTextEdit::textChanged, this, [this, limit] {
            if (fldMemo->toPlainText().size() > limit) {
                QTextCursor c = fldMemo->textCursor();
                // setPlainText fires textChanged again, but the nested call finds the size equal
                // to the limit and stops. With a limit of 10, an 11th character makes left(10) run
                // once, and the cursor, which setPlainText moved, is put at position 10, the end.
                fldMemo->setPlainText(fldMemo->toPlainText().left(limit));
                c.setPosition(limit);
                fldMemo->setTextCursor(c);
            }
        });
    }
}

void TfrmMemoEditor::keyPressEvent(QKeyEvent* e)
{
    // Goes to done() with FCancelButtonPressed still false, so changed text leads to the question,
    // unlike with the Cancel button.
    if (e->key() == Qt::Key_Escape) {
        done(QDialog::Rejected);
        return;
    }
    QDialog::keyPressEvent(e);
}

// Read-only dialogs go straight to the base class. Otherwise a rejection with changed text asks
// first: Yes turns it into an acceptance, No keeps the rejection, and any other answer returns
// early and leaves the dialog open with its text.
void TfrmMemoEditor::done(int r)
{
    if (!fldMemo->isReadOnly()) {
        if (r == QDialog::Rejected && !FCancelButtonPressed && fldMemo->toPlainText() != FOrgText) {
            const int answer =
                S_DBoxRes(QStringLiteral("Do you want to save the changes you made in \"%S\"?"), {windowTitle()});
            if (answer == mrYes)
                r = QDialog::Accepted;
            else if (answer != mrNo)
                return;
        }
        // Cleared so that a later showing of the same dialog asks again.
        FCancelButtonPressed = false;
        if (r == QDialog::Accepted) {
            FOrgText = fldMemo->toPlainText();
            if (FField) {
                db::DataSet* ds = FField->GetDataSet();
                // Edit() is called only if the dataset is not yet in a state that takes field
                // values. The record is not posted here; that stays with the caller.
                if (ds->State() != db::DataSetState::Edit && ds->State() != db::DataSetState::Insert &&
                    ds->State() != db::DataSetState::SetKey)
                    ds->Edit();
                FField->SetAsString(FOrgText);
            }
        }
    }
    QDialog::done(r);
}

void TfrmMemoEditor::Find(bool AReplace)
{
    // The selected text is offered as the search text. Cancelling or confirming an empty text ends
    // the command.
    QString what = fldMemo->textCursor().selectedText();
    if (!InputText(QStringLiteral("Find"), QStringLiteral("Find:"), what) || what.isEmpty())
        return;
    if (!AReplace) {
        // Searches from the cursor on; if that fails, wraps once to the start. A text that is
        // nowhere to be found leaves the cursor at the start.
        if (!fldMemo->find(what)) {
            fldMemo->moveCursor(QTextCursor::Start);
            fldMemo->find(what);
        }
        return;
    }
    QString with;
    if (!InputText(QStringLiteral("Replace"), QStringLiteral("Replace with:"), with))
        return;
    // Replaces each occurrence in the whole text, not just the next one or the selection. An empty
    // replacement deletes them: "a-b-c" with "-" becomes "abc".
    fldMemo->setPlainText(fldMemo->toPlainText().replace(what, with));
}
