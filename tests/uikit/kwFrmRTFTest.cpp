// The rich-text frame (ruler markers, format commands, font boxes, plain-text paste) and the modal rich-text
// dialog that grids open for rich-text cells.
//
// With TALVEX_SCREENSHOT_DIR set, the dialog is also written there as a PNG file.
#include "LayoutChecks.h"
#include "UikitFixture.h"
#include "kwDBCtrNav.h"
#include "kwDBGrids.h"
#include "kwDBRTFEditor.h"
#include "datasets/kwDBTablesDataSource.h"
#include "kwFrmRTF.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontComboBox>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QTextBlock>

using namespace talvex::test;

namespace {

// Needs no database: the frame is tested on its own, as a top-level widget. Each test gets a new
// frame, so indents, formats and toggled panels do not carry over.
class RTFFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The marker tests compare pixel positions, so the frame gets a fixed size, its ruler is
        // switched on, and pending events are processed to let the layout settle before a test
        // reads any geometry.
        frame.resize(500, 300);
        frame.ShowRuler->setChecked(true);
        frame.ShowToolbar->setChecked(true);
        frame.show();
        QApplication::processEvents();
    }

    void SelectAll() { frame.rtfEditor->selectAll(); }

    TfrmRTF_Editor frame;
};

} // namespace

TEST_F(RTFFrameTest, TheRulerMarkersShowTheParagraphsIndents)
{
    // The values are first, left and right indent in points, and left counts from first. The other
    // lines therefore start at 30 + 15 = 45 points, and the block format gets a left margin of 60
    // pixels with a text indent of 40 - 60 = -20.
    frame.SetParagraphIndents({30, 15, 10});
    EXPECT_EQ(frame.FirstInd->x(), 42) << "30 points are 40 pixels, plus 2";
    EXPECT_EQ(frame.LeftInd->x(), 61) << "45 points are 60 pixels, plus 1";
    EXPECT_EQ(frame.RightInd->x(), (frame.pbRuler->width() - 6) - 20);
    const QTextBlockFormat bf = frame.rtfEditor->textCursor().blockFormat();
    EXPECT_DOUBLE_EQ(bf.leftMargin() + bf.textIndent(), 40.0) << "the first line starts at the first indent";
    EXPECT_DOUBLE_EQ(bf.leftMargin(), 60.0) << "the other lines at first plus left indent";
}

TEST_F(RTFFrameTest, ADraggedMarkerSnapsToTheTicksAndSetsTheIndent)
{
    // Drags are played by calling the marker handlers directly. The position passed is relative to
    // the marker, as in a mouse event, so after a press at half, a move to "target - x() + half"
    // asks for the marker's left edge at target.
    TRulerMarkerKW* m = frame.LeftInd;
    const int half = m->width() / 2;
    frame.MarkerPress(m, half);
    frame.MarkerMove(m, 47 - m->x() + half);
    EXPECT_EQ(m->x(), 41) << "47 snaps down to 40, plus 1 for the left marker";
    frame.MarkerDrop(m);
    // 40 pixels are 30 points. The first indent is still 0, so the whole distance counts as left
    // indent.
    EXPECT_EQ(frame.ParagraphIndents().Left, 30);
    EXPECT_EQ(frame.ParagraphIndents().First, 0);

    m = frame.FirstInd;
    frame.MarkerPress(m, half);
    frame.MarkerMove(m, 23 - m->x() + half);
    EXPECT_EQ(m->x(), 22);
    frame.MarkerDrop(m);
    // The first marker snaps from 23 to 20 pixels, which is 15 points. The left indent counts from
    // there, so it shrinks from 30 to 15 while the left marker stays at 40 pixels.
    EXPECT_EQ(frame.ParagraphIndents().First, 15);
    EXPECT_EQ(frame.ParagraphIndents().Left, 15) << "the other lines stay where they were";

    const TfrmRTF_Editor::TIndents before = frame.ParagraphIndents();
    frame.MarkerPress(frame.RightInd, half);
    frame.MarkerDrop(frame.RightInd);
    EXPECT_EQ(frame.ParagraphIndents().Right, before.Right) << "a drop where the marker stands changes nothing";

    // m is still the first-line marker. Its offset of 2 is its position at indent 0, so the far
    // negative move has to stop there.
    frame.MarkerPress(m, half);
    frame.MarkerMove(m, -500);
    EXPECT_EQ(m->x(), 2) << "never left of the ruler";
    frame.MarkerDrop(m);
}

TEST_F(RTFFrameTest, BoldMakesAMixedSelectionBoldAndTheBoxesFollowTheSelection)
{
    frame.rtfEditor->setHtml(QStringLiteral("<p>plain <b>bold</b></p>"));
    SelectAll();
    // Only part of the selection is bold, so the action is unchecked and triggering it turns bold
    // on for the whole text instead of off.
    EXPECT_FALSE(frame.actFormatBold->isChecked());
    frame.actFormatBold->trigger();
    // A separate cursor reads the formats without disturbing the editor's selection. charFormat()
    // describes the character before the position, so position 2 looks at the "l" of "plain",
    // which was not bold before.
    QTextCursor c(frame.rtfEditor->document());
    c.setPosition(2);
    EXPECT_GE(c.charFormat().fontWeight(), QFont::Bold);

    SelectAll();
    frame.edFontSize->setValue(18);
    c.setPosition(3);
    EXPECT_EQ(qRound(c.charFormat().fontPointSize()), 18);
    c.setPosition(1);
    frame.rtfEditor->setTextCursor(c);
    EXPECT_EQ(frame.edFontSize->value(), 18) << "the size box shows the selection's size";

    // Replaces the modal font dialog, which would otherwise wait for a user. The function changes
    // the font in place and returns true to say that it was accepted.
    frame.ExecFontDialog = [](QFont& AFont) {
        AFont.setItalic(true);
        return true;
    };
    SelectAll();
    frame.actFormatFont->trigger();
    c.setPosition(4);
    EXPECT_TRUE(c.charFormat().fontItalic()) << "the font dialog's choice goes to the selection";
    EXPECT_TRUE(frame.actFormatItalic->isChecked());
}

TEST_F(RTFFrameTest, PastingPlainTextOnlyDropsTheFormatting)
{
    // The data carries the same word as HTML and as plain text, so the pasted characters are equal
    // in both modes and only the weight tells which one was used. Calling insertFromMimeData()
    // directly leaves the system clipboard alone.
    QMimeData rich;
    rich.setHtml(QStringLiteral("<b>strong</b>"));
    rich.setText(QStringLiteral("strong"));
    frame.SetPasteOnlyPlainText(true);
    frame.rtfEditor->insertFromMimeData(&rich);
    EXPECT_EQ(frame.rtfEditor->toPlainText(), "strong");
    QTextCursor c(frame.rtfEditor->document());
    c.setPosition(3);
    EXPECT_LT(c.charFormat().fontWeight(), QFont::Bold);

    frame.rtfEditor->clear();
    frame.SetPasteOnlyPlainText(false);
    frame.rtfEditor->insertFromMimeData(&rich);
    c = QTextCursor(frame.rtfEditor->document());
    c.setPosition(3);
    EXPECT_GE(c.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(RTFFrameTest, ReadOnlyDisablesEveryChange)
{
    frame.rtfEditor->setPlainText(QStringLiteral("text"));
    // Copy and Cut depend on a selection. Without this one, the checks that Copy stays enabled and
    // that Cut comes back after read-only would fail.
    SelectAll();
    frame.SetReadOnly(true);
    for (QAction* a : {frame.actFormatBold, frame.actFormatFont, frame.actFormatBullets, frame.actFormatLeftAlign,
                       frame.actEditCut, frame.actEditPaste})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(frame.actEditCopy->isEnabled()) << "a selection can still be copied";
    EXPECT_FALSE(frame.pnlFont->isEnabled());
    EXPECT_FALSE(frame.pnlRuler->isEnabled());
    // Setting indents from code is ignored too while the frame is read only, so the first indent
    // stays 0.
    frame.SetParagraphIndents({40, 0, 0});
    EXPECT_EQ(frame.ParagraphIndents().First, 0);
    frame.SetReadOnly(false);
    EXPECT_TRUE(frame.actFormatBold->isEnabled());
    EXPECT_TRUE(frame.actEditCut->isEnabled());
}

TEST_F(RTFFrameTest, ThePopupOffersTheCommands)
{
    QStringList top;
    for (QAction* a : frame.PopupMenu1->actions())
        if (!a->isSeparator())
            top << a->text();
    EXPECT_EQ(top, QStringList({"&Undo", "Cu&t", "&Copy", "&Paste", "Se&lect All", "Format", "Show Toolbar",
                                "Show Ruler"}));
    // SetUp() checked this action, so one trigger unchecks it and hides the toolbar panel.
    frame.ShowToolbar->trigger();
    EXPECT_FALSE(frame.pnlToolbar->isVisible());
}

namespace {

class RTFDialogTest : public UikitTest
{
protected:
    void SetUp() override
    {
        UikitTest::SetUp();
        // The note is written before the query opens, so the dataset reads it. Ordering by P_ID
        // puts the row with P_ID 1 first, the row that Note() and the dialogs then work on.
        Exec(QStringLiteral("UPDATE PARENT SET P_NOTE = '<p>first <b>note</b></p>' WHERE P_ID = 1"));
        q.SetRequestLive(true);
        q.SetOrderFieldNames(QStringLiteral("P_ID"));
        q.Open();
        ds.SetDataSet(&q);
    }

    // Reads the field's current value from the dataset, so it also shows edits that have not been
    // posted.
    QString Note() { return q.FieldByName(QStringLiteral("P_NOTE")).AsString(); }

    TDataSourceKW ds;
};

} // namespace

TEST_P(RTFDialogTest, InitChecksItsDataSourceAndField)
{
    TDataSourceKW empty;
    EXPECT_EQ(MessageOf([&] { TfrmRTFEditor().Init(&empty, QStringLiteral("P_NOTE"), false); }),
              "Error: TfrmRTFEditor.Init DataSource=nil or DataSource.DataSet=nil!");
    EXPECT_EQ(MessageOf([&] { TfrmRTFEditor().Init(&ds, QStringLiteral("NOPE"), false); }),
              "Error: TfrmRTFEditor.Init Field \"NOPE\" not found!");
}

TEST_P(RTFDialogTest, CancelPutsTheOldTextBackAndOkKeepsTheEdit)
{
    const QString before = Note();
    {
        TfrmRTFEditor dlg;
        dlg.Init(&ds, QStringLiteral("P_NOTE"), false);
        dlg.show();
        QApplication::processEvents();
        EXPECT_EQ(dlg.OldData(), before);
        EXPECT_TRUE(dlg.fldRTF->Form()->pnlToolbar->isVisible());
        EXPECT_TRUE(dlg.fldRTF->Form()->pnlRuler->isVisible());
        // The editor is bound to the field: changing the text puts the dataset into Edit at once,
        // before any button is pressed. Escape therefore has to restore the text that Init kept as
        // OldData().
        dlg.fldRTF->Form()->rtfEditor->setPlainText(QStringLiteral("changed"));
        EXPECT_EQ(q.State(), db::DataSetState::Edit);
        QTest::keyClick(&dlg, Qt::Key_Escape);
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(Note(), before);
    }
    {
        TfrmRTFEditor dlg;
        dlg.Init(&ds, QStringLiteral("P_NOTE"), false);
        dlg.show();
        QTextEdit* edit = dlg.fldRTF->Form()->rtfEditor;
        edit->selectAll();
        dlg.fldRTF->Form()->actFormatItalic->trigger();
        dlg.pnlButtons->button(QDialogButtonBox::Ok)->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(q.State(), db::DataSetState::Edit) << "the caller posts";
        EXPECT_TRUE(Note().contains(QStringLiteral("italic"))) << Note().toStdString();
        EXPECT_TRUE(Note().contains(QStringLiteral("note")));
        // grab() paints the widget into a pixmap itself, so the picture can be taken although OK
        // has already closed the dialog.
        if (const QByteArray dir = qgetenv("TALVEX_SCREENSHOT_DIR"); !dir.isEmpty())
            dlg.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("rich-text-editor.png")));
    }
    // Plays the caller's part: the dialog left the row in Edit, and posting stores the changed
    // note.
    q.Post();
}

TEST_P(RTFDialogTest, ReadOnlyShowsOnlyOk)
{
    TfrmRTFEditor dlg;
    // The title has to be set before Init, which appends " [read only]" to the title it finds.
    dlg.setWindowTitle(QStringLiteral("Note"));
    dlg.Init(&ds, QStringLiteral("P_NOTE"), true);
    EXPECT_EQ(dlg.windowTitle(), "Note [read only]");
    EXPECT_TRUE(dlg.pnlButtons->button(QDialogButtonBox::Cancel)->isHidden());
    EXPECT_TRUE(dlg.fldRTF->Form()->ReadOnly());
    EXPECT_FALSE(dlg.fldRTF->Form()->actFormatBold->isEnabled());
    ExpectWindowFitsItsLayout(dlg);
}

TEST_P(RTFDialogTest, ARichTextCellOpensTheDialog)
{
    DomainStyleGuard rtf("D_MEMO", TDomainKW_Style::DomainKW_Style_RTF);
    window.setObjectName(QStringLiteral("frmGridTest"));
    // The window is the grid's parent and deletes it, so the test must not.
    auto* grid = new TDBGridKW(&window);
    grid->SetDataSource(&ds);
    window.show();
    QApplication::processEvents();
    int column = -1;
    for (int l = 0; l < grid->Model().columnCount(); ++l)
        if (grid->Model().FieldOfColumn(l)->FieldName() == QLatin1String("P_NOTE"))
            column = l;
    // The column is looked up by field name, as its position is not fixed here. If it is missing,
    // the test stops before -1 is used as an index.
    ASSERT_GE(column, 0);
    grid->setCurrentIndex(grid->Model().index(0, column));
    QString shown;
    // Must exist before ShowFieldEditor(), which opens a modal dialog. The callback records title
    // and old text, separated by "|", and rejects the dialog so that the call returns. A dialog of
    // another type leaves "another dialog" in shown, which fails the check below with a readable
    // message.
    ScriptedModal modal([&](QDialog& d) {
        auto* rtf = dynamic_cast<TfrmRTFEditor*>(&d);
        shown = rtf ? rtf->windowTitle() + u'|' + rtf->OldData() : QStringLiteral("another dialog");
        return int(QDialog::Rejected);
    });
    // A default QChar is the null character, so the editor is opened without a typed key.
    QChar key;
    grid->SetEditing(true);
    grid->ShowFieldEditor(key);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("|<p>first <b>note</b></p>"))) << shown.toStdString();
}

// Covers only the dialog tests; the RTFFrameTest cases use TEST_F and run without a driver
// parameter.
INSTANTIATE_TEST_SUITE_P(Drivers, RTFDialogTest, ::testing::Values(Driver::SQLite));
