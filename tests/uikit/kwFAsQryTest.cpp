// The assist query dialog over CHILD's foreign key to PARENT: the parent rows listed, "Select" and a
// double click taking the chosen key, Cancel and double clicks in QBE input leaving it, the record limit
// and its change, the error for a field without assist query, and the rendered window.
#include "UikitFixture.h"
#include "kwFAsQry.h"
#include "schemabank/kwSchBankFieldHelper.h"

#include <QDir>

using namespace talvex::test;

namespace {

// Each test starts with an appended CHILD record that has not been posted and whose C_PID is still
// empty; the dialog is expected to put the chosen parent's key there.
class AssistQueryDlgTest : public UikitTest
{
protected:
    void SetUp() override
    {
        UikitTest::SetUp();
        // These overrides change the model that EntityTestModel::Get() shares between tests, so
        // TearDown has to take back each of them.
        Link("PARENT", "P_ID").MetaRuntimeOverwrite_ResolveAttributeLink(&Link("PARENT", "P_NAME"));
        Link("PARENT", "P_NAME").MetaRuntimeOverwrite_ShowAssi(true);
        child.SetName(QStringLiteral("CHILD_ROWS"));
        Bind(child, "CHILD");
        child.Open();
        child.Append();
        child.FieldByName(QStringLiteral("C_NO")).SetAsInteger(9);
        child.FieldByName(QStringLiteral("C_TEXT")).SetAsString(QStringLiteral("new"));
        // The SQLite ODBC driver describes CHAR columns as variable-length strings.
        if (auto* q = dynamic_cast<TQueryKW*>(Member().RelatLink()->AssistDataSet()))
            q->SetOptionsKW(q->OptionsKW() | TOptDataSetKWSet{TOptDataSetKW::ogNotCheckFieldTypeModelMapping});
        // Stands in for the input prompt: it logs caption, prompt and default value, then hands
        // out the next scripted answer. An empty answer list counts as Cancel. The function
        // captures the fixture, so the previous one must be put back before the fixture is gone.
        previousAsk = TADxQueryKW::SetInputQuery([this](const QString& c, const QString& p, QString& v) {
            asked << c + u'|' + p + u'|' + v;
            if (answers.isEmpty())
                return false;
            v = answers.takeFirst();
            return true;
        });
    }
    void TearDown() override
    {
        TADxQueryKW::SetInputQuery(previousAsk);
        Link("PARENT", "P_ID").MetaRuntimeOverwrite_ResolveAttributeLink(nullptr);
        Link("PARENT", "P_NAME").MetaRuntimeOverwrite_ShowAssi(false);
        UikitTest::TearDown();
    }

    static TAttributeLinkKW& Link(const char* AEntity, const char* AName)
    {
        return *EntityTestModel::Get().Link(AEntity, AName);
    }
    db::Field& Pid() { return child.FieldByName(QStringLiteral("C_PID")); }
    // Both the cast and the lookup are used unchecked: C_PID must have a relation link member, or
    // every test of this fixture would crash here.
    TRelatLinkMemberKW& Member() { return *dynamic_cast<TRelatLinkMemberKW*>(TFieldSkemaHelperKW::RelatLinkMember(Pid())); }

    // The dialog, initialised on C_PID, with row ARow of the parents current.
    std::unique_ptr<TfrmAssistQueryDlg> Dialog(int ARow = 0)
    {
        auto dlg = std::make_unique<TfrmAssistQueryDlg>();
        // An ASSERT cannot be used in a function that returns a value, so a failed Init is
        // recorded and the dialog is returned all the same.
        EXPECT_TRUE(dlg->Init(EntityTestModel::Get().Entity("PARENT"), &Pid()));
        dlg->show();
        QApplication::processEvents();
        // Rows count from 0. With ARow 0 nothing is selected here and the dialog keeps the row it
        // opened on.
        if (ARow > 0)
            dlg->grdAssist->setCurrentIndex(dlg->grdAssistModel->index(ARow, 0));
        return dlg;
    }

    TInMemDataSetKW child;
    // Taken from the front, one for each prompt, so the order of adding is the order of answering.
    QStringList answers;
    // Cancelled prompts are logged too, because the entry is made before the answer is looked up.
    QStringList asked;
    TADxInputQueryKW previousAsk;
};

TEST_P(AssistQueryDlgTest, SelectTakesTheChosenParentAndCancelLeavesTheRecord)
{
    {
        auto dlg = Dialog(2);
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Assist PARENT"));
        ASSERT_TRUE(dlg->AssistQuery() && dlg->AssistQuery()->Active());
        EXPECT_EQ(dlg->AssistQuery()->ResultRecordCount(), 4);
        dlg->reject();
    }
    // The dialog was closed and destroyed with a row selected, yet the key is untouched: moving
    // through the rows alone must not write to the record.
    EXPECT_TRUE(Pid().IsNull());
    {
        auto dlg = Dialog(2);
        dlg->btnOk->click();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
    }
    // Row 2 is the third parent, whose P_ID is 3.
    EXPECT_EQ(Pid().AsInteger(), 3);
}

TEST_P(AssistQueryDlgTest, DoubleClickSelectsOnlyWhileDataAreShown)
{
    auto dlg = Dialog(1);
    dlg->dsAssist.SetDisplayMode(TDataSourceKWDisplayMode::DataSourceKWDispQBE);
    ASSERT_EQ(dlg->dsAssist.DisplayMode(), TDataSourceKWDisplayMode::DataSourceKWDispQBE);
    emit dlg->grdAssist->doubleClicked(dlg->grdAssistModel->index(0, 0));
    // 0 is also the result of a dialog that has not been closed at all, so the visibility check
    // below is what shows that it stayed open.
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->grdAssist->Editing());
    dlg->dsAssist.SetDisplayMode(TDataSourceKWDisplayMode::DataSourceKWDispData);
    EXPECT_FALSE(dlg->grdAssist->Editing());
    // The same signal as before, now with data on display: row 1 is chosen, and its key 2 ends up
    // in C_PID.
    dlg->grdAssist->setCurrentIndex(dlg->grdAssistModel->index(1, 0));
    emit dlg->grdAssist->doubleClicked(dlg->grdAssistModel->index(1, 0));
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
    EXPECT_EQ(Pid().AsInteger(), 2);
}

TEST_P(AssistQueryDlgTest, ChangeLimitStoresTheNumberWithItsFallbacks)
{
    auto dlg = Dialog();
    EXPECT_TRUE(dlg->btnChangeLimit->isVisibleTo(dlg.get()));

    // Zero is raised to the lowest limit, 1. Only one of the four parents is then fetched, so the
    // limit message appears.
    answers << QStringLiteral("0");
    dlg->btnChangeLimitClick();
    EXPECT_EQ(asked.value(0), QStringLiteral("Max. Records to Fetch|Please define the max. records to fetch:|5000"));
    EXPECT_EQ(dlg->MaxRecords(), 1);
    EXPECT_EQ(dlg->AssistQuery()->MaxRecords(), 1);
    EXPECT_EQ(dlg->AssistQuery()->ResultRecordCount(), 1);
    EXPECT_FALSE(dlg->lblLimitExceeded->text().isEmpty());

    // Text that is not a number falls back to 5000. All four parents fit within it and the message
    // disappears again.
    answers << QStringLiteral("many");
    dlg->btnChangeLimitClick();
    EXPECT_EQ(dlg->MaxRecords(), 5000);
    EXPECT_EQ(dlg->AssistQuery()->ResultRecordCount(), 4);
    EXPECT_TRUE(dlg->lblLimitExceeded->text().isEmpty());

    // The limit in use already: the rows are not read again, so the current row stays.
    dlg->grdAssist->setCurrentIndex(dlg->grdAssistModel->index(2, 0));
    answers << QString::number(dlg->AssistQuery()->MaxRecords());
    dlg->btnChangeLimitClick();
    EXPECT_EQ(dlg->AssistQuery()->FieldByName(QStringLiteral("P_ID")).AsInteger(), 3);

    // Cancel changes nothing.
    dlg->btnChangeLimitClick();
    // The earlier prompts have used up the answers, so this last one was cancelled and the limit
    // stayed at 5000.
    EXPECT_EQ(dlg->MaxRecords(), 5000);
}

TEST_P(AssistQueryDlgTest, AFieldWithoutAssistQueryIsAnError)
{
    // Two answers for two boxes: one shown by Init, one by Execute, which gets no field at all.
    ScriptedMessageBoxes boxes{mrOk, mrOk};
    TfrmAssistQueryDlg dlg;
    EXPECT_FALSE(dlg.Init(EntityTestModel::Get().Entity("CHILD"), &child.FieldByName(QStringLiteral("C_TEXT"))));
    // An ASSERT, because the next line reads the first box and there must be one.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("AssistDataSet not assigned!!"));
    EXPECT_EQ(TfrmAssistQueryDlg::Execute(EntityTestModel::Get().Entity("CHILD"), nullptr), mrCancel);
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_P(AssistQueryDlgTest, Renders)
{
    auto dlg = Dialog(1);
    QApplication::processEvents();
    const QImage image = dlg->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The rendering above is checked in either case; the variable only decides whether the image
    // is also saved.
    if (const QByteArray dir = qgetenv("TALVEX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        EXPECT_TRUE(image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("assist-query-dialog.png"))));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, AssistQueryDlgTest, ::testing::Values(Driver::SQLite));

} // namespace
