// File > Exit with an ER diagrammer open: the diagrammer the program opens for itself goes with the main
// window, asking first about a changed diagram; a cancelled question keeps both open.
#include "BrowserFixture.h"

#include "ScriptedDialogs.h"
#include "application/kwDialogUtils.h"
#include "fERDiagrammer.h"
#include "kwTMS_ER_StdObj.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>

namespace {

using talvex::test::ScriptedMessageBoxes;

class ProgramExit : public talvex::test::BrowserFixture
{
protected:
    void SetUp() override
    {
        BrowserFixture::SetUp();
        // As the program installs it: Tools > Open ER Diagrammer opens a window the application owns.
        actions->Hooks.OpenERDiagrammer = [] { OpenERDiagrammer(nullptr, {}, nullptr); };
        actions->UpdateFMainMenuItems();
        mainWindow->show();
    }

    // Tools > Open ER Diagrammer; the window it opened.
    QPointer<TfrmERDiagrammer> OpenDiagrammer()
    {
        actions->actTools_OpenERDiagrammer->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TfrmERDiagrammer*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }

    // File > Exit: true when the main window closed.
    bool Exit()
    {
        const bool closed = mainWindow->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed;
    }
};

TEST_F(ProgramExit, ExitClosesTheDiagrammerAskingAboutAChangedDiagram)
{
    // Unchanged, it goes without a question.
    {
        ScriptedMessageBoxes none;
        QPointer<TfrmERDiagrammer> d = OpenDiagrammer();
        ASSERT_TRUE(d);
        EXPECT_EQ(d->parentWidget(), nullptr) << "the application owns it, not the main window";
        EXPECT_TRUE(Exit());
        EXPECT_FALSE(d) << "the diagrammer stayed open after Exit";
        EXPECT_TRUE(none.Shown().empty());
    }
    // Changed: Cancel keeps the program and the diagram; No lets both go.
    mainWindow->show();
    QPointer<TfrmERDiagrammer> d = OpenDiagrammer();
    ASSERT_TRUE(d);
    d->diERDiagram()->AddEntity(QStringLiteral("Customer"), QStringLiteral("KNA1"));
    ASSERT_TRUE(d->diERDiagram()->Modified());
    {
        ScriptedMessageBoxes boxes({mrCancel});
        EXPECT_FALSE(Exit());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text, TfrmERDiagrammer::SaveChangesQuestion());
        EXPECT_TRUE(mainWindow->isVisible());
        ASSERT_TRUE(d);
        EXPECT_TRUE(d->isVisible());
    }
    {
        ScriptedMessageBoxes boxes({mrNo});
        EXPECT_TRUE(Exit());
        EXPECT_EQ(boxes.Shown().size(), 1u);
        EXPECT_FALSE(d);
    }
}

// The leave question comes first; No there keeps everything without asking about the diagram.
TEST_F(ProgramExit, NoToTheLeaveQuestionKeepsTheDiagrammerWithoutAskingAboutIt)
{
    TalvexProgSetting->GUI_QuestionBeforeClose = true;
    QPointer<TfrmERDiagrammer> d = OpenDiagrammer();
    ASSERT_TRUE(d);
    d->diERDiagram()->AddEntity(QStringLiteral("Customer"), QStringLiteral("KNA1"));
    {
        ScriptedMessageBoxes boxes({mrNo});
        EXPECT_FALSE(Exit());
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].Text,
                  "Do you want to leave " + TTalvexProgSetting::OemVersionNameShort() + "?");
        EXPECT_TRUE(d && d->isVisible());
    }
    TalvexProgSetting->GUI_QuestionBeforeClose = false;
    d->diERDiagram()->SetModified(false);
    d->close();
}

} // namespace
