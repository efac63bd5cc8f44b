/*
 * Checks how a form treats modified datasets when it is closed, posted or cancelled, and how it is
 * embedded in a host widget. Fake datasets are handed an owner, the form or a widget inside it,
 * and the form finds them from there. Message boxes are scripted: a test queues the answer first,
 * lets the form ask, then inspects the boxes recorded. The option behind the question lives in the
 * shared application component, so tests that depend on it set it through a guard before the form
 * acts.
 */
#include "../ApplFixture.h"
#include "ScriptedDialogs.h"
#include "application/kwApplFormBase.h"
#include "utils/kwError.h"

#include "db/MemDataSet.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using talvex::test::OptionsGuard;
using talvex::test::ScriptedMessageBoxes;

enum class State { Browse, Edit, Posted, Cancelled };

// Only Edit counts as modified. Post and Cancel just change the state, so a test reads from it
// which of the two the form called.
class FakeDataSet : public QObject, public IFormDataSetKW
{
public:
    FakeDataSet(QObject* owner, State s, bool failPost = false) : QObject(owner), state(s), failPost(failPost) {}
    bool IsModifiedForPost() const override { return state == State::Edit; }
    void Post() override
    {
        // Raised before the state changes, so a failed post leaves the dataset in Edit and still
        // modified.
        if (failPost)
            SchemabankError(QStringLiteral("constraint violated"));
        state = State::Posted;
    }
    void Cancel() override { state = State::Cancelled; }
    State state;
    bool failPost;
};

struct PromptCase
{
    const char* Name;
    bool Option;
    int Answer; // 0: no question expected
    bool CanClose;
    State First, Second;
};
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.Name; }

class SavePromptTest : public ::testing::TestWithParam<PromptCase>
{
};

TEST_P(SavePromptTest, OneQuestionDecidesForEveryModifiedDataSet)
{
    const PromptCase& c = GetParam();
    const OptionsGuard options(c.Option ? TOptApplicationKW::ogPostTableAndQueryOnFormClose : TOptApplicationKWSet{});
    ScriptedMessageBoxes boxes;
    if (c.Answer)
        boxes.Answer(c.Answer);
    TFormBaseKW form;
    form.setWindowTitle(QStringLiteral("Tables"));
    auto* panel = new QWidget(&form);
    // These raw pointers belong to their QObject owner and are deleted with it, so they stay
    // readable until form leaves scope.
    auto* first = new FakeDataSet(&form, State::Edit);
    auto* untouched = new FakeDataSet(&form, State::Browse);
    auto* second = new FakeDataSet(panel, State::Edit); // owned further down counts as well

    EXPECT_EQ(form.CloseQuery(), c.CanClose);
    EXPECT_EQ(first->state, c.First);
    EXPECT_EQ(second->state, c.Second);
    EXPECT_EQ(untouched->state, State::Browse);
    // Two modified datasets still lead to a single box. The ASSERT also keeps Shown()[0] from
    // being read on an empty list.
    ASSERT_EQ(boxes.Shown().size(), c.Answer ? 1u : 0u);
    if (c.Answer) {
        EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Do you want to save the changes you made in \"Tables\"?"));
        EXPECT_EQ(boxes.Shown()[0].Buttons, (QList<int>{mrYes, mrNo, mrCancel}));
    }
}

// Yes posts both datasets and No cancels both, and the form may close either way. Cancel and
// Escape refuse the close and leave both in Edit. With the option off the form closes unasked, and
// the edits are neither posted nor cancelled.
INSTANTIATE_TEST_SUITE_P(
    Answers, SavePromptTest,
    ::testing::Values(PromptCase{"OptionOff", false, 0, true, State::Edit, State::Edit},
                      PromptCase{"Yes", true, mrYes, true, State::Posted, State::Posted},
                      PromptCase{"No", true, mrNo, true, State::Cancelled, State::Cancelled},
                      PromptCase{"Cancel", true, mrCancel, false, State::Edit, State::Edit},
                      PromptCase{"Escape", true, ScriptedMessageBoxes::Escape, false, State::Edit, State::Edit}),
    [](const auto& info) { return std::string(info.param.Name); });

// The handler replaces the built-in question even with the option on and a dataset modified: its
// result comes back unchanged, no box appears and the dataset stays in Edit.
TEST(FormBaseTest, OwnCloseQueryHandlerDecidesAlone)
{
    const OptionsGuard options(TOptApplicationKW::ogPostTableAndQueryOnFormClose);
    const ScriptedMessageBoxes boxes;
    TFormBaseKW form;
    auto* ds = new FakeDataSet(&form, State::Edit);
    form.OnCloseQuery = [] { return true; };
    EXPECT_TRUE(form.CloseQuery());
    EXPECT_EQ(ds->state, State::Edit);
    form.OnCloseQuery = [] { return false; };
    // The form has to be visible first, or the check after reject could not tell a refused close
    // from a completed one.
    form.show();
    form.reject();
    EXPECT_TRUE(form.isVisible()); // a refused close keeps the form open
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST(FormBaseTest, FailingPostKeepsTheFormOpenAndEarlierDataSetsPosted)
{
    const OptionsGuard options(TOptApplicationKW::ogPostTableAndQueryOnFormClose);
    const ScriptedMessageBoxes boxes{mrYes};
    TFormBaseKW form;
    // Creation order is posting order here: first is posted, failing raises, and last is not
    // reached. The post already done is not rolled back.
    auto* first = new FakeDataSet(&form, State::Edit);
    auto* failing = new FakeDataSet(&form, State::Edit, true);
    auto* last = new FakeDataSet(&form, State::Edit);
    form.show();
    EXPECT_THROW(form.accept(), ESchemabankError);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(first->state, State::Posted);
    EXPECT_EQ(failing->state, State::Edit);
    EXPECT_EQ(last->state, State::Edit);
}

TEST(FormBaseTest, EmbeddedFormFillsItsParent)
{
    QWidget host;
    TFormBaseKW* form = new TFormBaseKW;
    // The form starts without a parent and gets host here, which then deletes it, so the test must
    // not.
    form->InitEmbedded(&host);
    EXPECT_EQ(form->parentWidget(), &host);
    // A parent alone does not prove embedding, because a widget with the window flag stays
    // top-level even with one.
    EXPECT_FALSE(form->isWindow());
    ASSERT_TRUE(host.layout());
    EXPECT_GE(host.layout()->indexOf(form), 0);
    // host is never shown, so isVisible would be false for its children whatever InitEmbedded did;
    // isHidden tells whether the form itself was hidden.
    EXPECT_FALSE(form->isHidden());
}

TEST(FormBaseTest, PostAndCancelDataSets)
{
    TFormBaseKW form;
    auto* a = new FakeDataSet(&form, State::Edit);
    auto* b = new FakeDataSet(&form, State::Browse);
    form.PostDataSets();
    EXPECT_EQ(a->state, State::Posted);
    EXPECT_EQ(b->state, State::Browse);
    // Created after the first call and still found, so the form does not work from a list fixed
    // earlier.
    auto* c = new FakeDataSet(&form, State::Edit);
    form.CancelDataSets();
    EXPECT_EQ(c->state, State::Cancelled);
}

// A dataset of the data kit; PostWithForm false stands for the framework's in-memory dataset.
class KitDataSet : public db::MemDataSet, public IDataSetHelperIntfKW
{
public:
    explicit KitDataSet(bool postWithForm) : postWithForm(postWithForm)
    {
        FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 10);
        Open();
    }
    bool CanSort() override { return false; }
    bool GetSortInfo(const db::Field&, bool&, int&) override { return false; }
    void SetSortOrder(const QString&) override {}
    // Decides whether posting and cancelling through the form reach this dataset.
    bool PostWithForm() override { return postWithForm; }
    bool postWithForm;
};

TEST(FormBaseTest, KitDataSetsCountOnlyWhenTheyPostWithTheForm)
{
    const OptionsGuard options(TOptApplicationKW::ogPostTableAndQueryOnFormClose);
    const ScriptedMessageBoxes boxes{mrYes};
    KitDataSet query(true), inMemory(false);
    db::MemDataSet plain; // without the helper interface
    plain.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 10);
    plain.Open();
    // Append leaves each dataset in Insert with a value in NAME, so all three hold an unposted row
    // when the form is asked to close.
    for (db::DataSet* ds : std::initializer_list<db::DataSet*>{&query, &inMemory, &plain}) {
        ds->Append();
        ds->FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("T001"));
    }
    // Declared after the datasets and therefore destroyed before them, while the objects its links
    // refer to still exist.
    TFormBaseKW form;
    for (db::DataSet* ds : std::initializer_list<db::DataSet*>{&query, &inMemory, &plain})
        EXPECT_EQ(&(new TFormDataSetLinkKW(*ds, &form))->DataSet(), ds);

    EXPECT_TRUE(form.CloseQuery());
    EXPECT_EQ(boxes.Shown().size(), 1u);
    // Only query was posted: it is back in Browse with one record. inMemory answers false and
    // plain lacks the helper interface, so both keep their pending row.
    EXPECT_EQ(query.State(), db::DataSetState::Browse);
    EXPECT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(inMemory.State(), db::DataSetState::Insert);
    EXPECT_EQ(plain.State(), db::DataSetState::Insert);

    // Cancelling follows the same rule: query drops its edit, while inMemory stays in Insert.
    query.Edit();
    form.CancelDataSets();
    EXPECT_EQ(query.State(), db::DataSetState::Browse);
    EXPECT_EQ(inMemory.State(), db::DataSetState::Insert);
}

} // namespace
