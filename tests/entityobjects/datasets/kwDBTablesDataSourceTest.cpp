// Data sources over a query and its query-by-example dataset: switching between data and QBE mode and what
// a bound control sees, running and clearing the search, the data link's events, the datasets the data
// source follows, and the popup hook.
#include "datasets/kwDBTablesDataSource.h"
#include "ScriptedDialogs.h"
#include "../TablesFixture.h"

#include <QPlainTextEdit>

using namespace talvex::test;

namespace {

using Mode = TDataSourceKWDisplayMode;
using Status = TQBEDataSetStatusKW;

// A data source of either kind with its events, the query's opens and what a control bound to the field
// P_NAME sees, in one log.
struct Watched
{
    // The first branch is converted to the base pointer by hand, because the conditional needs one
    // result type for its two unique_ptr types. The handlers capture this, so a Watched must not
    // be moved after construction.
    explicit Watched(bool ASwitching)
        : Source(ASwitching ? std::unique_ptr<TDataSourceBaseKW>(std::make_unique<TDataSourceQBEKW>())
                            : std::make_unique<TDataSourceKW>())
    {
        Source->OnBeforeQBE = [this](TDataSourceBaseKW&) { Log << "before"; };
        Source->OnAfterQBE = [this](TDataSourceBaseKW&) { Log << "after"; };
        Source->OnClearQBE = [this](TDataSourceBaseKW&) { Log << "clear"; };
        Source->OnAfterQBEOnOff = [this](TDataSourceBaseKW&, bool AOn) { Log << (AOn ? "qbe on" : "qbe off"); };
        Control.SetFieldName(QStringLiteral("P_NAME"));
        Control.SetDataSource(Source.get());
    }
    // The dataset of the field the control shows; "-" without one.
    QString ControlSees() const
    {
        return Control.GetField() ? Control.GetField()->GetDataSet()->Name() : QStringLiteral("-");
    }
    // Reading empties the log, so a second call returns just the events since the first.
    QString Heard() { return std::exchange(Log, {}).join(u','); }

    std::unique_ptr<TDataSourceBaseKW> Source;
    db::FieldDataLink Control;
    QStringList Log;
};

QString NameOf(const db::DataSet* ADataSet)
{
    return ADataSet ? ADataSet->Name() : QStringLiteral("-");
}

class DataSourceTest : public TablesTest
{
protected:
    // The query is opened before AfterOpen is set, so this opening is not logged. The handler
    // reads watched when the event comes and so also serves data sources added later.
    void SetUp() override
    {
        TablesTest::SetUp();
        AttachQBE();
        q.Open();
        q.AfterOpen = [this](db::DataSet&) {
            for (Watched* w : watched)
                w->Log << "open";
        };
    }
    // A data source on the query and its QBE dataset, in data mode.
    Watched& Listing(bool ASwitching)
    {
        auto& w = *owned.emplace_back(std::make_unique<Watched>(ASwitching));
        watched << &w;
        // The query has to be given first, because the first dataset given becomes the one shown.
        // TheDatasetsAreForgottenWhenDestroyed gives them the other way round and starts on the
        // QBE dataset.
        w.Source->SetQueryDataSet(&q);
        w.Source->SetQBEDataSet(&qbe);
        w.Log.clear();
        return w;
    }

    QList<Watched*> watched;
    std::vector<std::unique_ptr<Watched>> owned;
};

struct SwitchCase
{
    const char* Name;
    bool Switching;
    bool StartInQBE;
    std::function<void(TDataSourceBaseKW&)> Op;
    const char* Heard;
    const char* Shows; // the data source's dataset, also the one the control sees
    Mode DisplayMode;
};

// Runs each operation on a data source of its own. The log "before,qbe off,open,after" fixes the
// order of a start: the switch to the data comes after OnBeforeQBE and before the query has
// reopened, and OnAfterQBE is heard last. A fixed data source gives the same log without the
// switch.
TEST_P(DataSourceTest, OnlyASwitchingDataSourceChangesWhatItShows)
{
    const auto start = [](TDataSourceBaseKW& s) { s.QBEStart(); };
    const auto clear = [](TDataSourceBaseKW& s) { s.QBEClear(); };
    const auto showQBE = [](TDataSourceBaseKW& s) { s.DisplayQBE(); };
    const auto showData = [](TDataSourceBaseKW& s) { s.DisplayData(); };
    const SwitchCase cases[] = {
        {"show QBE", true, false, showQBE, "qbe on", "QBE", Mode::DataSourceKWDispQBE},
        {"show QBE, fixed", false, false, showQBE, "", "Q", Mode::DataSourceKWDispData},
        {"show data", true, true, showData, "qbe off", "Q", Mode::DataSourceKWDispData},
        {"show QBE again", true, true, showQBE, "", "QBE", Mode::DataSourceKWDispQBE},
        {"clear", true, false, clear, "clear,qbe on", "QBE", Mode::DataSourceKWDispQBE},
        {"clear, fixed", false, false, clear, "clear", "Q", Mode::DataSourceKWDispData},
        {"start", true, true, start, "before,qbe off,open,after", "Q", Mode::DataSourceKWDispData},
        {"start, fixed", false, false, start, "before,open,after", "Q", Mode::DataSourceKWDispData},
    };
    for (const auto& c : cases) {
        Watched& w = Listing(c.Switching);
        if (c.StartInQBE) {
            w.Source->DisplayQBE();
            w.Log.clear();
        }
        c.Op(*w.Source);
        EXPECT_EQ(w.Heard(), QString::fromLatin1(c.Heard)) << c.Name;
        EXPECT_EQ(NameOf(w.Source->GetDataSet()), QString::fromLatin1(c.Shows)) << c.Name;
        EXPECT_EQ(w.ControlSees(), QString::fromLatin1(c.Shows)) << c.Name;
        EXPECT_EQ(w.Source->DisplayMode(), c.DisplayMode) << c.Name;
        EXPECT_TRUE(q.Active()) << c.Name;
        // Ends the "open" logging for this data source. It stays alive in owned and bound to the
        // query while the next cases run.
        watched.clear();
    }
}

// Follows one search through its states: typing makes the status Changed, a start with a condition
// Filtered, clearing Changed again, and a start without a condition Empty. IsQBEClause tells
// whether a condition is there now, not whether the rows are filtered: after QBEClear it is false
// while row 3 is still the one listed.
TEST_P(DataSourceTest, SearchRunsAndClearsThroughTheDataSource)
{
    Watched& list = Listing(true);
    TDataSourceKW search;
    search.SetDataSet(&qbe);
    EXPECT_EQ(search.QueryDataSet(), &q) << "taken from the QBE dataset it was given";
    EXPECT_EQ(search.QBEDataSet(), &qbe);
    EXPECT_FALSE(list.Source->IsQBEClause());

    list.Source->DisplayQBE();
    // The row is edited but not posted here, so the checks below also show that a pending value
    // counts as a condition and that QBEStart uses it.
    qbe.Edit();
    qbe.FieldByName(QStringLiteral("P_NAME")).SetValue(QStringLiteral("C"));
    EXPECT_EQ(qbe.QBEDataSetStatus(), Status::QBEStatus_Changed) << "editing a search field";
    EXPECT_TRUE(list.Source->IsQBEClause());

    list.Source->QBEStart();
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("3"));
    EXPECT_EQ(qbe.QBEDataSetStatus(), Status::QBEStatus_Filtered);
    EXPECT_EQ(list.ControlSees(), QStringLiteral("Q"));

    list.Source->QBEClear();
    EXPECT_EQ(qbe.QBEDataSetStatus(), Status::QBEStatus_Changed);
    EXPECT_FALSE(list.Source->IsQBEClause());
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("3")) << "the rows stay until the next start";
    EXPECT_EQ(list.ControlSees(), QStringLiteral("QBE"));

    list.Source->QBEStart();
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("1,2,3,4"));
    EXPECT_EQ(qbe.QBEDataSetStatus(), Status::QBEStatus_Empty);

    // The data source shows the query at this point, yet appending and deleting go to the QBE
    // dataset. After Post the one search row has become two.
    list.Source->QBEAppendRecord();
    qbe.Post();
    EXPECT_EQ(qbe.RecordCount(), 2);
    list.Source->QBEDeleteRecord();
    EXPECT_EQ(qbe.RecordCount(), 1);
}

// Opens the query directly, without QBEStart. The switching source goes back to the data and logs
// "qbe off" before "open", so an AfterOpen handler already finds it on the query. The fixed one
// was given the QBE dataset as its own and keeps it.
TEST_P(DataSourceTest, AQueryOpenedElsewhereSwitchesTheDataSourcesThatShowItsSearchRows)
{
    Watched& list = Listing(true);
    Watched& fixed = Listing(false);
    fixed.Source->SetDataSet(&qbe);
    list.Source->DisplayQBE();
    list.Log.clear();
    fixed.Log.clear();
    q.Close();
    q.Open();
    EXPECT_EQ(list.Heard(), QStringLiteral("qbe off,open"));
    EXPECT_EQ(list.ControlSees(), QStringLiteral("Q"));
    EXPECT_EQ(fixed.Heard(), QStringLiteral("open"));
    EXPECT_EQ(fixed.ControlSees(), QStringLiteral("QBE"));

    // A data source destroyed after it asked for the switch is not switched.
    auto gone = std::make_unique<TDataSourceQBEKW>();
    gone->SetQueryDataSet(&q);
    gone->SetQBEDataSet(&qbe);
    gone->DisplayQBE();
    db::DataSource killer(&qbe);
    killer.OnDataChange = [&](db::DataSource&, db::Field*) {
        // OnDataChange comes for other changes too; this flag picks out the moment at which the
        // data sources are told to switch. Resetting the pointer again once it is empty does
        // nothing.
        if (qbe.IsTimeForSwitchDisplayMode())
            gone.reset();
    };
    q.Close();
    q.Open();
    // Shows that the source was destroyed during the switch. Without this check the test would
    // also pass if that moment had not come.
    EXPECT_EQ(gone, nullptr);
}

struct FollowCase
{
    const char* Name;
    bool Switching;
    bool Attached;     // the QBE dataset belongs to the query
    bool GiveOtherQBE; // the data source knows another QBE dataset before
    bool ShowQBE;      // the QBE dataset (else the query) is assigned and opened
    const char* Query;
    const char* QBE;
    Mode DisplayMode;
    const char* Heard;
};

// Assigns a dataset, opens it and checks which pair the data source then works with. In "query,
// other QBE" it knows OTHER first and ends with QBE, the one attached to q. In "query without QBE"
// it ends with none, so a QBE dataset is not kept beside a query it does not belong to.
TEST_P(DataSourceTest, TheDataSourceFollowsTheDatasetThatOpens)
{
    const FollowCase cases[] = {
        {"query", true, true, false, false, "Q", "QBE", Mode::DataSourceKWDispData, ""},
        {"query, other QBE", true, true, true, false, "Q", "QBE", Mode::DataSourceKWDispData, ""},
        {"query without QBE", true, false, true, false, "Q", "-", Mode::DataSourceKWDispData, ""},
        {"QBE", true, true, false, true, "Q", "QBE", Mode::DataSourceKWDispQBE, "qbe on"},
        {"QBE, fixed", false, true, false, true, "Q", "QBE", Mode::DataSourceKWDispData, ""},
    };
    for (const auto& c : cases) {
        // The case before left a dataset open; closing both makes the Open below a real opening in
        // each case.
        q.Close();
        qbe.Close();
        qbe.SetQueryDataSet(c.Attached ? &q : nullptr);
        TQBEDataSetKW other;
        other.SetName(QStringLiteral("OTHER"));
        // This one is not entered in watched, so "open" does not appear in its log.
        Watched w(c.Switching);
        if (c.GiveOtherQBE)
            w.Source->SetQBEDataSet(&other);
        w.Source->SetDataSet(c.ShowQBE ? static_cast<db::DataSet*>(&qbe) : &q);
        w.Log.clear();
        (c.ShowQBE ? static_cast<db::DataSet&>(qbe) : q).Open();
        EXPECT_EQ(NameOf(w.Source->QueryDataSet()), QString::fromLatin1(c.Query)) << c.Name;
        EXPECT_EQ(NameOf(w.Source->QBEDataSet()), QString::fromLatin1(c.QBE)) << c.Name;
        EXPECT_EQ(w.Source->DisplayMode(), c.DisplayMode) << c.Name;
        EXPECT_EQ(w.Heard(), QString::fromLatin1(c.Heard)) << c.Name;
    }
}

// The QBE dataset comes first here and so becomes the one shown. The inner block destroys both
// datasets while the data source lives on, and its pointers to them must be null afterwards.
TEST_P(DataSourceTest, TheDatasetsAreForgottenWhenDestroyed)
{
    TDataSourceQBEKW source;
    {
        TQueryKW gone;
        TQBEDataSetKW goneQbe;
        source.SetQBEDataSet(&goneQbe);
        source.SetQueryDataSet(&gone);
        EXPECT_EQ(source.GetDataSet(), &goneQbe) << "the first one given becomes the dataset";
        EXPECT_EQ(source.QueryDataSet(), &gone);
    }
    EXPECT_EQ(source.QueryDataSet(), nullptr);
    EXPECT_EQ(source.QBEDataSet(), nullptr);
    EXPECT_EQ(source.GetDataSet(), nullptr);
    EXPECT_FALSE(source.IsQBEClause());
    EXPECT_FALSE(source.DisplayEditAndRestartSQL()) << "without query";
    source.QBEStart(); // without query: the events only
    source.QBEAppendRecord();
}

// The cases are steps of one sequence and depend on their order: scrolling needs the query from
// the first step, "open" undoes "close", and "field" needs the edit before it. Replacing one open
// dataset by another counts as two changes, "inactive,active".
TEST_P(DataSourceTest, TheDataLinkReportsActivationAndRecordChanges)
{
    TDataSourceKW source;
    EXPECT_EQ(source.DataLink().GetDataSource(), &source) << "its own link watches it";
    QStringList heard;
    TDataLinkKW probe;
    probe.OnActiveChange = [&](TDataLinkKW& s) { heard << (s.Active() ? "active" : "inactive"); };
    probe.OnRecordChange = [&](TDataLinkKW&) { heard << "record"; };
    probe.SetDataSource(&source);
    db::Field& name = qbe.FieldByName(QStringLiteral("P_NAME"));
    const struct
    {
        const char* Name;
        std::function<void()> Op;
        const char* Heard;
    } cases[] = {
        {"dataset given", [&] { source.SetDataSet(&q); }, "active"},
        {"scroll", [&] { q.Next(); }, "record"},
        {"close", [&] { q.Close(); }, "inactive"},
        {"open", [&] { q.Open(); }, "active"},
        {"other dataset", [&] { source.SetDataSet(&qbe); }, "inactive,active"},
        {"edit", [&] { qbe.Edit(); }, "record"},
        {"field", [&] { name.SetValue(QStringLiteral("x")); }, "record,record"}, // the value, then the status
        {"cancel", [&] { qbe.Cancel(); }, "record"},
    };
    for (const auto& c : cases) {
        heard.clear();
        c.Op();
        EXPECT_EQ(heard.join(u','), QString::fromLatin1(c.Heard)) << c.Name;
    }
}

TEST_P(DataSourceTest, TheSQLWindowsRunOnTheQuery)
{
    QString shown;
    QString edited;
    // The script plays the user at the modal window: it notes the statement shown, cancels while
    // edited is empty, and otherwise types edited and accepts.
    ScriptedModal modal([&](QDialog& ADialog) {
        auto* memo = ADialog.findChild<QPlainTextEdit*>(QStringLiteral("MemoDisp"));
        shown = memo->toPlainText();
        if (edited.isEmpty())
            return int(QDialog::Rejected);
        memo->setPlainText(edited);
        return mrOk;
    });
    Watched& list = Listing(true);
    list.Source->DisplaySQL(TSQLStmtFormatStyleKW::SQLStmtFormatStyleText);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("SELECT"))) << shown.toStdString();

    // QBE mode makes a restart visible, because a restart switches back to the data.
    list.Source->DisplayQBE();
    EXPECT_FALSE(list.Source->DisplayEditAndRestartSQL());
    EXPECT_EQ(list.Source->DisplayMode(), Mode::DataSourceKWDispQBE) << "cancelled: nothing restarted";
    edited = QStringLiteral("SELECT * FROM PARENT WHERE P_ID = 2");
    EXPECT_TRUE(list.Source->DisplayEditAndRestartSQL());
    EXPECT_EQ(list.Source->DisplayMode(), Mode::DataSourceKWDispData);
    EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("2"));
}

// A search, a record limit or an edited statement that cannot open leaves the query open on the rows and
// the record it showed, with the search rows as typed; the next search that can open lists its rows.
TEST_P(DataSourceTest, AReQueryThatFailsLeavesTheQueryOpenAsItWas)
{
    // While this is set, filling the parameters raises, so the next opening fails although the
    // statement is valid.
    bool refuse = false;
    q.OnFillParams = [&](TQueryKW&) {
        if (refuse)
            SchemabankError(QStringLiteral("refused"));
    };
    QString edited;
    ScriptedModal modal([&](QDialog& ADialog) {
        ADialog.findChild<QPlainTextEdit*>(QStringLiteral("MemoDisp"))->setPlainText(edited);
        return mrOk;
    });
    // Answers the input prompt with 2, the new limit in the record limit case. MaxRecords must not
    // keep it, because that re-query is refused.
    const TADxInputQueryKW savedInput = TADxQueryKW::SetInputQuery([](const QString&, const QString&, QString& AValue) {
        AValue = QStringLiteral("2");
        return true;
    });
    // Typed into the search rows as the user does: shown, edited, posted.
    const auto typeAmount = [&](TDataSourceBaseKW& ASource, int AValue) {
        // Builds the search P_AMOUNT >= AValue. With 20 it lists rows 2, 3 and 4, with 40 row 4
        // alone, so the listed rows tell which value was used.
        ASource.DisplayQBE();
        qbe.Edit();
        db::Field& amount = qbe.FieldByName(QStringLiteral("P_AMOUNT"));
        amount.SetValue(AValue);
        TFieldSkemaHelperKW::SetSQLCompOperator(amount, Op::SQLCompOp_GtEq);
        qbe.Post();
    };
    struct Case
    {
        const char* Name;
        std::function<void(TDataSourceBaseKW&)> Op;
        int Typed; // the search value after the failure
    };
    // The first case types 40 before it fails and must keep it; the other two fail with the 20
    // typed by the loop. The edited statement fails in the database itself, with refuse still
    // false.
    const Case cases[] = {
        {"start refused",
         [&](TDataSourceBaseKW& s) {
             typeAmount(s, 40);
             refuse = true;
             s.QBEStart();
         },
         40},
        {"record limit refused",
         [&](TDataSourceBaseKW&) {
             refuse = true;
             q.DisplayChangeDialogForMaxRecord(true);
         },
         20},
        {"edited statement the database rejects",
         [&](TDataSourceBaseKW& s) {
             edited = QStringLiteral("SELECT * FROM NO_SUCH_TABLE");
             s.DisplayEditAndRestartSQL();
         },
         20},
    };
    for (const Case& c : cases) {
        Watched& list = Listing(true);
        refuse = false;
        typeAmount(*list.Source, 20);
        list.Source->QBEStart();
        ASSERT_EQ(Values(q, "P_ID"), QStringLiteral("2,3,4")) << c.Name;
        // Standing on the second record, P_ID 3, tells a restored position from a query that
        // merely reopened on its first record.
        q.SetRecNo(2);
        const int limit = q.MaxRecords();

        int told = 0;
        try {
            c.Op(*list.Source);
        } catch (const std::exception&) {
            ++told;
        }
        EXPECT_EQ(told, 1) << c.Name;
        ASSERT_TRUE(q.Active()) << c.Name;
        EXPECT_EQ(q.RecNo(), 2) << c.Name;
        EXPECT_EQ(q.FieldByName(QStringLiteral("P_ID")).AsInteger(), 3) << c.Name;
        // After the refused start the search rows hold 40 while the list still follows 20, so the
        // query must come back with its old parameter value and not with the one typed since.
        EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("2,3,4")) << c.Name << ": the rows before, by their parameter value";
        EXPECT_EQ(q.MaxRecords(), limit) << c.Name;
        EXPECT_EQ(qbe.FieldByName(QStringLiteral("P_AMOUNT")).AsInteger(), c.Typed) << c.Name << ": the search as typed";
        EXPECT_EQ(list.Source->DisplayMode(), Mode::DataSourceKWDispData) << c.Name;

        refuse = false;
        typeAmount(*list.Source, 40);
        list.Source->QBEStart();
        EXPECT_EQ(Values(q, "P_ID"), QStringLiteral("4")) << c.Name;
        EXPECT_EQ(qbe.QBEDataSetStatus(), Status::QBEStatus_Filtered) << c.Name;
        watched.clear();
    }
    TADxQueryKW::SetInputQuery(savedInput);
}

// A start whose statement cannot open even as it was before (its table is gone) leaves the query closed
// and tells the first error.
TEST_P(DataSourceTest, AStartThatCannotReopenAsBeforeLeavesTheQueryClosed)
{
    Watched& list = Listing(true);
    // Without the table the new statement and the old one fail alike, so the way back is closed
    // too.
    Exec(QStringLiteral("ALTER TABLE PARENT RENAME TO PARENT_GONE"));
    EXPECT_ANY_THROW(list.Source->QBEStart());
    EXPECT_FALSE(q.Active());
}

// Records what the data source asks of its popup.
class RecordingPopup : public IDBPopupKW
{
public:
    explicit RecordingPopup(QStringList& ALog) : FLog(ALog) {}
    void InitDBPopup(TDataSourceBaseKW&, QMenu*&, TDBPopupItemSetKW AItems) override
    {
        FLog << QStringLiteral("init %1").arg(int(AItems.Contains(TDBPopupItemKW::dpiQBEStart)));
    }
    void SyncDBPopup(QObject*, TDBPopupItemSetKW) override { FLog << QStringLiteral("sync"); }

private:
    QStringList& FLog;
};

// The calls without a factory settle nothing: the same data source gets its popup at the first
// InitDBPopup after a factory is registered. That popup is reused, hence one construction for two
// inits and a sync.
TEST_P(DataSourceTest, ThePopupComesFromTheRegisteredFactory)
{
    QMenu* userPopup = nullptr;
    const TDBPopupItemSetKW items{TDBPopupItemKW::dpiQBEStart};
    TDataSourceKW source;
    source.InitDBPopup(userPopup, items);
    source.SyncDBPopup(nullptr, items);
    EXPECT_EQ(source.DBPopup(), nullptr) << "no factory, no popup";

    QStringList log;
    int made = 0;
    const TDBPopupFactoryKW saved = SetDBPopupFactory([&](TDataSourceBaseKW&) {
        ++made;
        return std::make_unique<RecordingPopup>(log);
    });
    source.InitDBPopup(userPopup, items);
    source.InitDBPopup(userPopup, {});
    source.SyncDBPopup(nullptr, items);
    // The factory captures log and made by reference, so it has to be taken out before this
    // function returns.
    SetDBPopupFactory(saved);
    EXPECT_EQ(made, 1);
    EXPECT_NE(source.DBPopup(), nullptr);
    EXPECT_EQ(log.join(u','), QStringLiteral("init 1,init 0,sync"));
}

// Runs the tests above once per driver, so their expectations have to hold for both.
INSTANTIATE_TEST_SUITE_P(Drivers, DataSourceTest, ::testing::Values(Driver::SQLite, Driver::ODBC));

} // namespace
