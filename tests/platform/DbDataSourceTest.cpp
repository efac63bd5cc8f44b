// Data sources and data links: what bound controls hear, DisableControls, Enabled, AutoEdit, field links
// and the order in which the three kinds of object may be destroyed.
#include "DbFixtures.h"

#include <gtest/gtest.h>

using namespace db;
using talvex::test::FillPeople;
using talvex::test::RecordingLink;

namespace {

// Checks that what happens to a dataset reaches the links of its data source in the right number
// and order. The fixture chains a filled dataset, a source and a recording link; a test then acts
// on the dataset or the source and compares the link's joined log with an expected text. Two
// parameterised suites do this with the controls enabled and disabled, and the remaining tests
// cover the guards, editing rights, field links and lifetimes. The log only grows, so a test that
// first moves to a starting row must clear it before the part it judges.
class Linked : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillPeople(Ds);
        Source.SetDataSet(&Ds);
        Link.SetDataSource(&Source);
        // Cleared last, so that whatever the binding wrote is gone and Heard() holds only what the
        // test itself caused.
        Link.Log.clear();
    }
    QString Heard() { return Link.Log.join(QStringLiteral(", ")); }

    MemDataSet Ds;
    DataSource Source;
    RecordingLink Link;
};

struct HeardCase
{
    const char* Name;
    std::function<void(DataSet&)> Op;
    // The whole log, joined by a comma and a space: an extra, lost or reordered entry fails the
    // case.
    const char* Expected;
};

// GoogleTest finds this overload through the namespace of its argument, so it must stay beside
// HeardCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const HeardCase& c, std::ostream* os) { *os << c.Name; }

class LinkHears : public Linked, public ::testing::WithParamInterface<HeardCase>
{
};

TEST_P(LinkHears, WhatTheDatasetDoes)
{
    GetParam().Op(Ds);
    EXPECT_EQ(Heard(), QString::fromLatin1(GetParam().Expected));
}

// In EditSetPost, Edit accounts for "editing, record", the write for "field NAME" and Post for the
// rest. "update" comes before "not editing" because links must hand over pending input while the
// row can still be written. In NextAtTheEnd the two calls together give a single "dataset": a Next
// that finds no further row reports no scroll.
INSTANTIATE_TEST_SUITE_P(
    Operations, LinkHears,
    ::testing::Values(
        HeardCase{"EditSetPost",
                  [](DataSet& ds) {
                      ds.Edit();
                      ds.FieldByName(QStringLiteral("NAME")).SetValue(QStringLiteral("Zoe"));
                      ds.Post();
                  },
                  "editing, record, field NAME, update, not editing, dataset"},
        HeardCase{"Next", [](DataSet& ds) { ds.Next(); }, "scroll 1"},
        HeardCase{"NextAtTheEnd",
                  [](DataSet& ds) {
                      ds.Last();
                      ds.Next();
                  },
                  "dataset"},
        HeardCase{"Close", [](DataSet& ds) { ds.Close(); }, "inactive"},
        HeardCase{"HideField", [](DataSet& ds) { ds.FieldByName(QStringLiteral("CITY")).SetVisible(false); },
                  "layout"},
        HeardCase{"Delete", [](DataSet& ds) { ds.Delete(); }, "dataset"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Whatever happens while controls are disabled, the links hear nothing until the last EnableControls,
// which tells them once about the state and once about the data.
struct DisabledCase
{
    const char* Name;
    std::function<void(DataSet&)> Op;
    const char* Expected;
};

void PrintTo(const DisabledCase& c, std::ostream* os) { *os << c.Name; }

class ControlsDisabled : public Linked, public ::testing::WithParamInterface<DisabledCase>
{
};

TEST_P(ControlsDisabled, LinksHearOneRefreshAtTheEnd)
{
    Ds.DisableControls();
    // The second call makes the disabling nested, so the single EnableControls that follows the
    // operation must not yet release anything.
    Ds.DisableControls();
    GetParam().Op(Ds);
    EXPECT_EQ(Heard(), QString());
    Ds.EnableControls();
    EXPECT_TRUE(Ds.ControlsDisabled());
    EXPECT_EQ(Heard(), QString()) << "nested: still disabled";
    Ds.EnableControls();
    EXPECT_FALSE(Ds.ControlsDisabled());
    EXPECT_EQ(Heard(), QString::fromLatin1(GetParam().Expected));
}

// The expected text depends on how the dataset ends up compared with how it was when disabled, not
// on the steps between. EditAndPost is back in browse state, so no state entry appears, while
// LeftInEdit adds "editing" before "dataset". A layout change gives "layout" in place of
// "dataset", and a dataset left closed gives just "inactive".
INSTANTIATE_TEST_SUITE_P(
    Operations, ControlsDisabled,
    ::testing::Values(DisabledCase{"Nothing", [](DataSet&) {}, "dataset"},
                      DisabledCase{"Walk",
                                   [](DataSet& ds) {
                                       for (ds.First(); !ds.Eof(); ds.Next())
                                           ;
                                   },
                                   "dataset"},
                      DisabledCase{"EditAndPost",
                                   [](DataSet& ds) {
                                       ds.Edit();
                                       ds.FieldByName(QStringLiteral("ID")).SetValue(9);
                                       ds.Post();
                                   },
                                   "dataset"},
                      DisabledCase{"LeftInEdit", [](DataSet& ds) { ds.Edit(); }, "editing, dataset"},
                      DisabledCase{"Closed", [](DataSet& ds) { ds.Close(); }, "inactive"},
                      // The fields of a reopened dataset may be new ones: the links must look theirs up.
                      DisabledCase{"ClosedAndReopened",
                                   [](DataSet& ds) {
                                       ds.Close();
                                       ds.Open();
                                   },
                                   "layout"},
                      DisabledCase{"FieldHidden",
                                   [](DataSet& ds) { ds.FieldByName(QStringLiteral("CITY")).SetVisible(false); },
                                   "layout"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Linked, GuardEnablesAgainAlsoWhenAnErrorLeavesTheScope)
{
    try {
        DisableControlsGuard guard(Ds);
        // With controls enabled this move would log "scroll 1"; under the guard it is folded into
        // the one "dataset" sent when the guard's destructor enables the controls during
        // unwinding.
        Ds.Next();
        throw EDatabaseError(QStringLiteral("boom"));
    } catch (const EDatabaseError&) {
    }
    EXPECT_FALSE(Ds.ControlsDisabled());
    EXPECT_EQ(Heard(), QStringLiteral("dataset"));
}

TEST_F(Linked, DisabledSourceShowsItsLinksAClosedDataset)
{
    QStringList states;
    // The state is read from the source, not the dataset: it answers 0 while the source is
    // disabled although the dataset stays open, and 1 once it is enabled again.
    Source.OnStateChange = [&states](DataSource& s) { states << QString::number(int(s.State())); };
    Source.SetEnabled(false);
    EXPECT_FALSE(Link.Active());
    // Moves the dataset behind the disabled source. No "scroll 1" may turn up between "inactive"
    // and "active" in the log.
    Ds.Next();
    Source.SetEnabled(true);
    EXPECT_TRUE(Link.Active());
    EXPECT_EQ(Heard(), QStringLiteral("inactive, active"));
    EXPECT_EQ(states, (QStringList{QStringLiteral("0"), QStringLiteral("1")}));
}

TEST_F(Linked, ReplacingTheDatasetShowsTheOldOneClosingFirst)
{
    MemDataSet other;
    FillPeople(other);
    int stateChanges = 0;
    Source.OnStateChange = [&stateChanges](DataSource&) { ++stateChanges; };
    Source.SetDataSet(&other);
    EXPECT_EQ(Heard(), QStringLiteral("inactive, active")) << "a control bound to the source re-binds";
    // One change for the old dataset going and one for the new one arriving, although both are
    // open and in the same state.
    EXPECT_EQ(stateChanges, 2);
    Source.SetDataSet(&other);
    EXPECT_EQ(stateChanges, 2) << "the same dataset again changes nothing";
}

TEST_F(Linked, AutoEditLetsALinkStartEditing)
{
    EXPECT_TRUE(Link.Edit());
    EXPECT_EQ(Ds.State(), DataSetState::Edit);
    // Back to browse state, so that the refusals below are measured from a dataset that is not
    // already being edited.
    Ds.Cancel();
    Source.AutoEdit = false;
    EXPECT_FALSE(Link.Edit());
    EXPECT_EQ(Ds.State(), DataSetState::Browse);
    // AutoEdit is switched on again so that only the link's own read-only flag can cause the next
    // refusal.
    Source.AutoEdit = true;
    Link.SetReadOnly(true);
    EXPECT_FALSE(Link.Edit());
    EXPECT_EQ(Ds.State(), DataSetState::Browse);
}

TEST_F(Linked, SourceReportsDataChangesWithTheField)
{
    QStringList changes;
    Source.OnDataChange = [&changes](DataSource&, Field* f) {
        changes << (f ? f->FieldName() : QStringLiteral("-"));
    };
    Ds.Edit();
    Ds.FieldByName(QStringLiteral("CITY")).SetValue(QStringLiteral("Ulm"));
    Ds.Post();
    // The null field, shown as "-", stands for a change of the whole record: first from Edit, then
    // from Post. Only the write between them names a field.
    EXPECT_EQ(changes, (QStringList{QStringLiteral("-"), QStringLiteral("CITY"), QStringLiteral("-")}));
}

TEST_F(Linked, FieldLinkFollowsItsFieldOnly)
{
    FieldDataLink link;
    int dataChanges = 0;
    QString editorText; // what a control would hold
    link.OnDataChange = [&] {
        ++dataChanges;
        editorText = link.GetField() ? link.GetField()->AsString() : QString();
    };
    link.OnUpdateData = [&] { link.GetField()->SetAsString(editorText); };
    link.SetFieldName(QStringLiteral("NAME"));
    // The name was set while no dataset was attached, so this call is what resolves the field and
    // fires OnDataChange, which puts "Anna" into the editor text.
    link.SetDataSource(&Source);
    ASSERT_EQ(link.GetField(), &Ds.FieldByName(QStringLiteral("NAME")));
    EXPECT_EQ(editorText, QStringLiteral("Anna"));
    EXPECT_TRUE(link.CanModify());

    // Counted from here because the number of calls made while binding is not part of the
    // contract.
    const int before = dataChanges;
    Ds.Edit();
    Ds.FieldByName(QStringLiteral("CITY")).SetValue(QStringLiteral("Ulm"));
    EXPECT_EQ(dataChanges, before + 1) << "only the record change of Edit, not the other field";

    editorText = QStringLiteral("Ada"); // the user typed
    // Marks the editor text as newer than the field. Post then asks the link for it through
    // OnUpdateData, which writes "Ada" while the dataset is still in the edit state begun above,
    // and the modified mark is dropped.
    link.SetModified();
    Ds.Post();
    Ds.First();
    EXPECT_EQ(Ds.FieldByName(QStringLiteral("NAME")).AsString(), QStringLiteral("Ada"));
    EXPECT_FALSE(link.Modified());

    Ds.Close();
    EXPECT_EQ(link.GetField(), nullptr) << "default fields are gone with the close";
}

// A sort or a re-query closes and reopens the dataset with the controls disabled; its default fields are
// freed and made anew meanwhile, and a control must show the new field, not read the freed one.
TEST_F(Linked, FieldLinkTakesTheNewFieldOfADatasetReopenedWhileDisabled)
{
    FieldDataLink link;
    QString editorText;
    int dataChanges = 0;
    link.OnDataChange = [&] {
        ++dataChanges;
        editorText = link.GetField() ? link.GetField()->AsString() : QString();
    };
    link.SetFieldName(QStringLiteral("NAME"));
    link.SetDataSource(&Source);
    ASSERT_EQ(editorText, QStringLiteral("Anna"));
    {
        DisableControlsGuard off(Ds);
        Ds.Close();
        Ds.Open();
        // Gives the reopened dataset a current row with a name other than "Anna", so a text left
        // over from the old field cannot pass for the new one.
        Ds.AppendRecord({7, QStringLiteral("Dora"), QStringLiteral("Ulm")});
        EXPECT_TRUE(Ds.LayoutChangedWhileDisabled());
        // Reset inside the scope, so that the count of 1 below covers just the refresh sent when
        // the guard ends.
        dataChanges = 0;
    }
    EXPECT_FALSE(Ds.LayoutChangedWhileDisabled());
    EXPECT_EQ(dataChanges, 1);
    // The link must hold the very object the dataset now owns; an equal name would not be enough,
    // since the earlier field was freed by Close.
    ASSERT_EQ(link.GetField(), &Ds.FieldByName(QStringLiteral("NAME")));
    EXPECT_EQ(editorText, QStringLiteral("Dora"));
}

TEST_F(Linked, AWalkWhileDisabledLeavesTheLayoutAsItWas)
{
    // The guard lives to the end of the test, so both checks below run with controls still
    // disabled. Moving the cursor must not set the layout flag as closing and reopening does.
    DisableControlsGuard off(Ds);
    for (Ds.First(); !Ds.Eof(); Ds.Next())
        ;
    EXPECT_TRUE(Ds.ControlsDisabled());
    EXPECT_FALSE(Ds.LayoutChangedWhileDisabled()) << "the fields the controls hold are still the dataset's";
}

// A command that walks the rows leaves the user's row current, also when an error ends the walk.
TEST_F(Linked, RowVisitReturnsToTheRowThatWasCurrent)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "an error ends the walk" : "the walk ends");
        Ds.First();
        Ds.Next();
        // First and Next have just made the row with ID 2 current and were logged; without
        // clearing, the final comparison would see them too.
        Link.Log.clear();
        try {
            // The walk leaves the dataset at Eof. The guard's destructor has to bring back row 2,
            // and with it a false Eof, and the links hear one "dataset" instead of a scroll for
            // each row.
            const RowVisitGuard visit(Ds);
            for (Ds.First(); !Ds.Eof(); Ds.Next())
                ;
            if (fails)
                throw EDatabaseError(QStringLiteral("boom"));
        } catch (const EDatabaseError&) {
        }
        EXPECT_EQ(Ds.FieldByName(QStringLiteral("ID")).AsInteger(), 2);
        EXPECT_FALSE(Ds.Eof());
        EXPECT_FALSE(Ds.ControlsDisabled());
        EXPECT_EQ(Heard(), QStringLiteral("dataset"));
    }
}

TEST(LinkLifetime, AnyOfTheThreeMayGoFirst)
{
    RecordingLink link;
    {
        MemDataSet ds;
        FillPeople(ds);
        // Declared after the dataset and so destroyed before it at the end of the block, while the
        // outer link outlives both.
        DataSource source(&ds);
        link.SetDataSource(&source);
        EXPECT_TRUE(link.Active());
        {
            RecordingLink shortLived;
            shortLived.SetDataSource(&source);
        }
        ds.Next(); // the gone link is no longer called
    }
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.GetDataSource(), nullptr);

    // Here source and link both outlive the dataset, which must detach itself from the source as
    // it is destroyed.
    DataSource source;
    {
        MemDataSet ds;
        FillPeople(ds);
        source.SetDataSet(&ds);
        link.SetDataSource(&source);
        EXPECT_TRUE(link.Active());
    }
    EXPECT_EQ(source.GetDataSet(), nullptr);
    EXPECT_FALSE(link.Active());
    // Only the last entry is compared, since this link's log still holds what it heard in the
    // first half of the test.
    EXPECT_EQ(link.Log.last(), QStringLiteral("inactive"));
}

} // namespace
