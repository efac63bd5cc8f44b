// Marking entity objects in memory by the conditions of a query-by-example dataset: which rows and
// columns count, a list marked whatever its scope, and the column without attribute.
#include "../../foundation/ApplFixture.h"
#include "../EntityTestModel.h"
#include "../MetaDataSetTestSupport.h"
#include "TestSupport.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "schemabank/kwSchBankFieldHelper.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace talvex::test;

namespace {

using Op = TSQLCompOperator;

// Row counts from 1, as the cases below use it. Value stays an invalid QVariant for an operator
// that takes no operand, as in the IsNull case.
struct Condition
{
    int Row;
    const char* Field;
    Op Oper;
    QVariant Value = {};
};

struct MarkCase
{
    const char* Name;
    std::vector<Condition> Conditions;
    // The keys must stand in the order in which SetUp appends the children, because Marked joins
    // them in list order and the test compares plain text.
    QString Matching;                 // "C_PID/C_NO" of the matching children
    const char* RelatField = nullptr; // a field used for a relationship statement
};

void PrintTo(const MarkCase& c, std::ostream* os) { *os << c.Name; }

// Children 1/1 apple, 1/5 banana, 2/3 cherry, 2/9 without text, and an open QBE dataset over CHILD.
class QBEMarking : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Appl();
        // The first tuple names its type and fixes the element type of the list, so the braces
        // after it convert to the same tuple. Child 2/9 gets an empty text, which the IsNull case
        // expects to count as null.
        for (auto [pid, no, text] : {std::tuple{1, 1, "apple"}, {1, 5, "banana"}, {2, 3, "cherry"}, {2, 9, ""}}) {
            TEntityObjKW* c = List.AppendEntityObj();
            c->GetAttributeLinkObjByAttrLinkName(QStringLiteral("C_PID"))->SetAsInteger(pid);
            c->GetAttributeLinkObjByAttrLinkName(QStringLiteral("C_NO"))->SetAsInteger(no);
            c->GetAttributeLinkObjByAttrLinkName(QStringLiteral("C_TEXT"))->SetAsString(QString::fromLatin1(text));
        }
        Qbe.SetName(QStringLiteral("QBE"));
        Qbe.SetMetaSource(&Source);
        Qbe.SetMetaEntityName(QStringLiteral("CHILD"));
        Qbe.Open();
    }

    static QString Key(const TEntityObjKW* AObj)
    {
        return QString::number(AObj->GetAttributeLinkObjByAttrLinkName(QStringLiteral("C_PID"))->AsInteger()) + u'/' +
               QString::number(AObj->GetAttributeLinkObjByAttrLinkName(QStringLiteral("C_NO"))->AsInteger());
    }
    // The children whose InQBE is AValue.
    QString Marked(bool AValue) const
    {
        // The walk goes by index and also reaches a deleted child under a scope that leaves
        // deleted ones out. The scope test needs this to see the flag of 1/1.
        QStringList keys;
        for (int i = 0; i < List.Count(); ++i)
            if (List.GetEntityObj(i)->InQBE() == AValue)
                keys << Key(List.GetEntityObj(i));
        return keys.join(u',');
    }

    TestMetaSource Source;
    TChildList List;
    TQBEDataSetKW Qbe;
};

class QBEMarkingCases : public QBEMarking, public ::testing::WithParamInterface<MarkCase>
{
};

TEST_P(QBEMarkingCases, MarksTheObjectsThatMeetTheConditions)
{
    const MarkCase& c = GetParam();
    // The conditions of a case all go into one dataset before the marking starts, so a case can
    // combine rows and columns.
    for (const Condition& cond : c.Conditions)
        Cell(Qbe, cond.Row, cond.Field, cond.Oper, cond.Value);
    if (c.RelatField)
        TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&Qbe.FieldByName(QString::fromLatin1(c.RelatField)))
            ->SetQBEUseFldForRelatStmt(true);
    // The second pass runs on the flags the first one left, which shows that a call writes both
    // groups. With "1/5" matching, the first pass leaves 1/5 true and the rest false; the second
    // must turn 1/5 false and the other three true.
    for (const bool value : {true, false}) {
        TEntityObjListSQLHelperKW::SetQBEFlagByQBEDataSet(List, Qbe, value);
        EXPECT_EQ(Marked(value), c.Matching) << "marked " << value;
    }
    EXPECT_FALSE(Qbe.ControlsDisabled());
}

const QString kAll = QStringLiteral("1/1,1/5,2/3,2/9");

// Rows combine differently by column. For C_TEXT and the foreign key C_PID the first row decides:
// "b%" above "a%" gives 1/5 alone, while joining them would give two children or none. For C_NO
// all rows must hold: of the numbers 1, 5, 3 and 9, those from 3 to 5 remain. No child has number
// 100, yet all match once C_NO is a relationship field, because its condition is skipped.
INSTANTIATE_TEST_SUITE_P(
    Cases, QBEMarkingCases,
    ::testing::Values(
        MarkCase{"NoCondition", {}, kAll},
        MarkCase{"TextFirstRowDecides",
                 {{1, "C_TEXT", Op::SQLCompOp_Like, "b%"}, {2, "C_TEXT", Op::SQLCompOp_Like, "a%"}},
                 "1/5"},
        MarkCase{"NumberAllRowsMatch", {{1, "C_NO", Op::SQLCompOp_GtEq, 3}, {2, "C_NO", Op::SQLCompOp_LeEq, 5}},
                 "1/5,2/3"},
        MarkCase{"RowWithoutConditionPassedOver",
                 {{1, "C_NO", Op::SQLCompOp_GtEq, 3}, {3, "C_NO", Op::SQLCompOp_LeEq, 5}}, "1/5,2/3"},
        MarkCase{"ForeignKeyFirstRowDecides", {{1, "C_PID", Op::SQLCompOp_Eq, 2}, {2, "C_PID", Op::SQLCompOp_Eq, 1}},
                 "2/3,2/9"},
        MarkCase{"EveryColumnMatches", {{1, "C_PID", Op::SQLCompOp_Eq, 1}, {1, "C_TEXT", Op::SQLCompOp_Like, "%an%"}},
                 "1/5"},
        MarkCase{"IsNull", {{1, "C_TEXT", Op::SQLCompOp_Null}}, "2/9"},
        MarkCase{"RelationshipFieldSkipped", {{1, "C_NO", Op::SQLCompOp_Eq, 100}}, kAll, "C_NO"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(QBEMarking, PostsPendingInputAndMarksEveryItemWhateverTheListsScope)
{
    List.GetEntityObj(0)->SetDeleted(true);
    List.SetScope({TEntityObjListScope::lobjscNotDeleted});
    // The dataset is left in edit mode on purpose. The marking call must post this input itself,
    // or the condition on C_PID would not yet count; the Browse state afterwards shows that it
    // did.
    Qbe.Edit();
    Qbe.FieldByName(QStringLiteral("C_PID")).SetAsInteger(1);
    TFieldSkemaHelperKW::SetSQLCompOperator(Qbe.FieldByName(QStringLiteral("C_PID")), Op::SQLCompOp_Eq);
    TEntityObjListSQLHelperKW::SetQBEFlagByQBEDataSet(List, Qbe, true);
    EXPECT_EQ(Qbe.State(), db::DataSetState::Browse);
    EXPECT_EQ(Marked(true), QStringLiteral("1/1,1/5")) << "the deleted child too";
}

TEST_F(QBEMarking, AColumnWithoutAttributeInTheObjectRaises)
{
    TQBEDataSetKW parents;
    parents.SetMetaSource(&Source);
    parents.SetMetaEntityName(QStringLiteral("PARENT"));
    parents.Open();
    TEntityObjKW& child = *List.GetEntityObj(0);
    // P_ID has no attribute in a CHILD object, but the lookup does no harm while the column has no
    // condition. The object counts as matching and takes the value passed, here false.
    TEntityObjSQLHelperKW::SetQBEFlagByQBEDataSet(child, parents, false);
    EXPECT_FALSE(child.InQBE()) << "no condition: every object matches";

    Cell(parents, 1, "P_ID", Op::SQLCompOp_Eq, 1);
    EXPECT_EQ(MessageOf([&] { TEntityObjSQLHelperKW::SetQBEFlagByQBEDataSet(child, parents, true); }),
              QStringLiteral("QBE-Field not found in TEntityObjSQLHelperKW!\nObject: EntityObj\nEntity: CHILD"));
    // The exception leaves the marking half way, and the dataset's controls must be enabled again
    // even then.
    EXPECT_FALSE(parents.ControlsDisabled());
}

} // namespace
