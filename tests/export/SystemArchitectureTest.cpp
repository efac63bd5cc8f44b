// The system-architecture tool export against the recording automation stand-in: the whole call log
// into an empty encyclopedia, a second export into the same one, the removal of stale attributes, the
// connection's retries and refusals, the quoting of names and the cut descriptions.
#include "AutomationTestSupport.h"

#include "skema2KandorPF.h"

#include <QRegularExpression>

using namespace exporttest;

namespace {

constexpr auto PFTarget = TERPModelExportTargetType::erp_modexp_targettype_KandorPF;

class SystemArchitecture : public AutomationExport
{
protected:
    // A definition of the encyclopedia that is not deleted, by name and type.
    TAutoHandle Definition(const QString& AName, int AType) const
    {
        for (TAutoHandle h : Rec().Find(QStringLiteral("Definition"), AName))
            if (Rec().Obj(h).Type == AType)
                return h;
        return 0;
    }
    TAutoHandle Seed(const QString& AName, int AType) const
    {
        if (!Rec().PFEncyclopedia)
            Rec().PFEncyclopedia = Rec().New(QStringLiteral("Encyclopedia"));
        const TAutoHandle h = Rec().New(QStringLiteral("Definition"), AName, Rec().PFEncyclopedia);
        Rec().Obj(h).Type = AType;
        return h;
    }
};

TEST_F(SystemArchitecture, WritesTheModelIntoAnEmptyEncyclopedia)
{
    const auto ex = Run(PFTarget);
    ASSERT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
    ExpectGolden(QStringLiteral("systemarchitecture.calls.txt"));
    const QStringList& calls = Rec().Log;
    // A new model definition is saved at once.
    const qsizetype model = calls.indexOf(QRegularExpression(QStringLiteral("CreateDefinition\\(\"SAPModel\", 265\\) -> #\\d+")));
    ASSERT_GE(model, 0);
    EXPECT_TRUE(calls[model + 1].startsWith(QLatin1String("Save(")));
    // Names with blanks or quotes are quoted; a relationship whose last member is generic is "R" + its index.
    EXPECT_TRUE(Definition(QStringLiteral("SAPModel.\"Customer \"General\" Data\""), 15));
    EXPECT_TRUE(Definition(QStringLiteral("SAPModel.\"Company Code\".Client"), 105));
    const QList<TAutoHandle> rels = Rec().Find(QStringLiteral("Definition"));
    QStringList relNames;
    for (TAutoHandle h : rels)
        if (Rec().Obj(h).Type == 18)
            relNames << Rec().Obj(h).Name;
    EXPECT_EQ(relNames.size(), 4) << relNames.join(u'|').toStdString();
    EXPECT_EQ(relNames.filter(QRegularExpression(QStringLiteral("^\"Company Code\"\\.\"Customer \"General\" Data\"\\.SAPModel\\.R\\d$"))).size(), 1)
        << relNames.join(u'|').toStdString();
    // The data element of two columns is made once; the second column finds it as the first left it.
    EXPECT_EQ(calls.filter(QStringLiteral("CreateDefinition(\"\\\"Customer Number DE\\\"\", 5)")).size(), 1);
    const TAutoHandle element = Definition(QStringLiteral("\"Customer Number DE\""), 5);
    ASSERT_TRUE(element);
    EXPECT_EQ(Rec().Obj(element).Props.value(QStringLiteral("Domain")), QStringLiteral("\"Customer Number\""));
    EXPECT_EQ(Rec().Obj(element).Props.value(QStringLiteral("Description")), QStringLiteral("The customer's number"));
    EXPECT_EQ(calls.filter(QRegularExpression(QStringLiteral("SetProperty\\(#%1, .*").arg(element))).size(), 2);
    EXPECT_EQ(Rec().Obj(Definition(QStringLiteral("SAPModel.\"Company Code\".Client"), 105)).Props.value(QStringLiteral("Data Element")),
              QString());
    // One symbol per table on the diagram, which ends shown.
    const QList<TAutoHandle> symbols = Rec().Find(QStringLiteral("Symbol"));
    EXPECT_EQ(symbols.size(), 4);
    EXPECT_EQ(calls.mid(calls.size() - 7, 3).join(u'|').count(QLatin1String("Hide(")), 1) << calls.mid(calls.size() - 7).join(u'|').toStdString();
    EXPECT_EQ(calls[calls.size() - 2], QStringLiteral("Release application"));
}

TEST_F(SystemArchitecture, ASecondExportReusesTheModelAndReplacesItsRelationships)
{
    ASSERT_FALSE(Run(PFTarget)->HasErrorsInLog());
    const QList<TAutoHandle> firstRels = Rec().Find(QStringLiteral("Definition"));
    Rec().Log.clear();
    const auto ex = Run(PFTarget);
    ASSERT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
    const QStringList& calls = Rec().Log;
    EXPECT_TRUE(calls.filter(QStringLiteral("CreateDefinition(\"SAPModel\", 265)")).isEmpty());
    // The stale check deletes the model's four relationships between exported entities, then each is made anew.
    EXPECT_EQ(calls.filter(QStringLiteral("existing relationships are checked ")).size(), 4);
    EXPECT_EQ(calls.filter(QRegularExpression(QStringLiteral("^CreateDefinition\\(.*, 18\\)"))).size(), 4);
    int relationships = 0;
    for (TAutoHandle h : Rec().Find(QStringLiteral("Definition")))
        relationships += Rec().Obj(h).Type == 18 ? 1 : 0;
    EXPECT_EQ(relationships, 4);
    // Nothing else is made twice, and the symbols are found, not placed again.
    EXPECT_EQ(calls.filter(QRegularExpression(QStringLiteral("^CreateDefinition\\("))).size(), 4);
    EXPECT_TRUE(calls.filter(QStringLiteral("CreateSymbol(")).isEmpty());
    EXPECT_FALSE(firstRels.isEmpty());
}

// Each stale attribute of an entity is removed, also when two stand next to each other.
TEST_F(SystemArchitecture, EveryStaleAttributeIsRemoved)
{
    const QString entity = QStringLiteral("SAPModel.\"Company Code\"");
    const TAutoHandle def = Seed(entity, 15);
    QList<TAutoHandle> attrs;
    for (const char* column : {"MANDT", "OLD1", "OLD2", "BUKRS", "OLD3"}) {
        const TAutoHandle a = Seed(entity + u'.' + QString::fromLatin1(column), 105);
        Rec().Obj(a).Props[QStringLiteral("Column Name")] = QString::fromLatin1(column).toLower();
        attrs << a;
    }
    Rec().Obj(def).Lists[QStringLiteral("Description")] = attrs;
    const auto ex = Run(PFTarget);
    ASSERT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
    EXPECT_FALSE(Rec().Obj(attrs[0]).Deleted);
    EXPECT_TRUE(Rec().Obj(attrs[1]).Deleted);
    EXPECT_TRUE(Rec().Obj(attrs[2]).Deleted);
    EXPECT_FALSE(Rec().Obj(attrs[3]).Deleted);
    EXPECT_TRUE(Rec().Obj(attrs[4]).Deleted);
    EXPECT_EQ(Rec().Log.filter(QRegularExpression(QStringLiteral("^Remove\\(.*"))).size(), 3);
}

TEST_F(SystemArchitecture, WaitsForTheEncyclopediaUpToThirtyTimes)
{
    struct Case
    {
        int MissingReads;
        int Waits;
        bool Connected;
    } cases[] = {{0, 0, true}, {3, 3, true}, {1000, 30, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.MissingReads);
        NewRecorder();
        Rec().PFEncyclopediaAfterReads = c.MissingReads;
        const auto ex = Run(PFTarget);
        const QStringList& calls = Rec().Log;
        EXPECT_EQ(calls.filter(QRegularExpression(QStringLiteral("^Wait\\(1000\\)$"))).size(), c.Waits);
        if (c.Waits > 0) {
            EXPECT_EQ(calls.filter(QStringLiteral("try to connect to the encyclopedia for ")).last(),
                      QStringLiteral("status: Write to Zerix Corund PF: try to connect to the encyclopedia for %1/30 sec ... ").arg(c.Waits));
        }
        EXPECT_EQ(ex->HasErrorsInLog(), !c.Connected);
        EXPECT_EQ(LogText(*ex).contains(QStringLiteral("Export raised an Error: Zerix Corund PF API: cannot connect to an encyclopedia!")),
                  !c.Connected);
        EXPECT_EQ(calls.filter(QStringLiteral("CreateDefinition(")).isEmpty(), !c.Connected);
        EXPECT_EQ(calls.filter(QStringLiteral("Release application")).size(), 1);
    }
    NewRecorder();
    Rec().FailOn = {QStringLiteral("CreatePFApplication")};
    const auto ex = Run(PFTarget);
    EXPECT_TRUE(LogText(*ex).contains(QStringLiteral("Export raised an Error: Zerix Corund PF API cannot be initialized correctly!")));
}

TEST_F(SystemArchitecture, NamesAreQuotedOnlyWhenTheyHoldASpecialCharacter)
{
    const std::pair<const char*, const char*> cases[] = {
        {"SAPModel", "SAPModel"},     {"SAP Model", "\"SAP Model\""}, {"A-B", "\"A-B\""},       {"A_B", "A_B"},
        {"x.y", "\"x.y\""},           {"a|b", "\"a|b\""},             {"c\\d", "\"c\\d\""},     {"(p)", "\"(p)\""},
        {"", ""},
    };
    for (const auto& [name, quoted] : cases)
        EXPECT_EQ(TSkema2KandorPF::Q(QString::fromLatin1(name)), QString::fromLatin1(quoted)) << name;
}

TEST_F(SystemArchitecture, LongDescriptionsAreCutTo1450Characters)
{
    Sql(QStringLiteral("UPDATE DD_TABLE_DESC SET LONG_DESC='%1' WHERE DD_TABLENAME='T001'").arg(QString(2000, u'x')));
    const auto ex = Run(PFTarget);
    ASSERT_FALSE(ex->HasErrorsInLog()) << LogText(*ex).toStdString();
    const TAutoHandle def = Definition(QStringLiteral("SAPModel.\"Company Code\""), 15);
    ASSERT_TRUE(def);
    EXPECT_EQ(Rec().Obj(def).Props.value(QStringLiteral("Business Description")).size(), 1450);
}

} // namespace
