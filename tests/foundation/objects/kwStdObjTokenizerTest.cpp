/*
 * Checks a text tokenizer first, then items and lists used for sorting and seeking, and last a few
 * set types. The tokenizer tests rest on one shared state, the read position: a call that takes or
 * skips a token moves it, counting does not, and InitNew starts over with a new text. Two small
 * subclasses, ColumnItem and ColumnList, give the list code a concrete item to clone, move, search
 * and exchange. A refused operation has to throw and leave the objects as they were, so several
 * tests look at the state again after the exception.
 */
#include "dataaware/kwMetTyp.h"
#include "objects/kwStdObj.h"
#include "utils/kwError.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Drains the tokenizer from its current position, not from the start of the text. It works on the
// caller's object, which is therefore used up afterwards and needs InitNew before it can give
// tokens again.
QStringList AllTokens(TStringTokenizerKW& ATok)
{
    QStringList out;
    while (ATok.HasMoreTokens())
        out << ATok.NextToken();
    return out;
}

// ----- tokens of whole texts -----

struct TokenCase
{
    const char* text;
    // A set of single characters, not one separator string: "a;b,c" by ";," gives a, b, c.
    const char* delims;
    bool allowEmpty;
    QStringList tokens;
};
void PrintTo(const TokenCase& c, std::ostream* os)
{
    *os << "'" << c.text << "' by '" << c.delims << "'" << (c.allowEmpty ? " with empty" : " skipping");
}

class Tokenize : public ::testing::TestWithParam<TokenCase>
{
};

// Counting comes before draining, which also shows that TokenCounts leaves the position alone.
// Past the end NextToken gives an empty string, which compares equal to an empty token, so
// HasMoreTokens is what tells the two apart.
TEST_P(Tokenize, GivesTokensAndCountsThem)
{
    const TokenCase& c = GetParam();
    TStringTokenizerKW tok(QString::fromUtf8(c.text), QString::fromUtf8(c.delims), c.allowEmpty);
    EXPECT_EQ(tok.TokenCounts(), c.tokens.size());
    EXPECT_EQ(AllTokens(tok), c.tokens);
    EXPECT_EQ(tok.NextToken(), QString()); // past the end
    EXPECT_FALSE(tok.HasMoreTokens());
}

// A delimiter closes the token before it and opens no new one at the end of the text: with empty
// tokens allowed, "a," gives just a, "a,," gives a and an empty token, and "," gives one empty
// token. When empty tokens are skipped, leading, trailing and repeated delimiters vanish.
INSTANTIATE_TEST_SUITE_P(
    kwStdObj, Tokenize,
    ::testing::Values(TokenCase{"a,b,,c", ",", true, {"a", "b", "", "c"}}, TokenCase{"a,b,,c", ",", false, {"a", "b", "c"}},
                      TokenCase{",a", ",", true, {"", "a"}}, TokenCase{"a,", ",", true, {"a"}},
                      TokenCase{"a,,", ",", true, {"a", ""}}, TokenCase{"a,,", ",", false, {"a"}},
                      TokenCase{",", ",", true, {""}}, TokenCase{",", ",", false, {}},
                      TokenCase{",,,", ",", false, {}}, TokenCase{"a,,b", ",", false, {"a", "b"}},
                      TokenCase{",,a,,b", ",", false, {"a", "b"}}, TokenCase{"a;b,c", ";,", true, {"a", "b", "c"}},
                      TokenCase{"a;,b;;c,", ",;", true, {"a", "", "b", "", "c"}}, TokenCase{"", ",", true, {}},
                      TokenCase{"", ",", false, {}}, TokenCase{"abc", ",;", true, {"abc"}},
                      TokenCase{"a,b", ",,", true, {"a", "b"}}, // a delimiter given twice counts once
                      TokenCase{"  x   y ", " ", false, {"x", "y"}},
                      TokenCase{"K\u00e4se|\u00dcber", "|", true, {"K\u00e4se", "\u00dcber"}}));

// ----- single operations -----

TEST(kwStdObj, NextTokenReportsItsDelimiters)
{
    // The delimiter reported is the one that ended the token. In "a;,b" the skipping mode takes
    // the whole run ";," after a, while the other mode reports ";" and then "," because an empty
    // token lies between them. A run before the first token is not reported, as ",;a" shows.
    const struct
    {
        const char* text;
        bool allowEmpty;
        QStringList tokens;
        QStringList delims;
    } cases[] = {
        {"a;b", true, {"a", "b"}, {";", ""}},
        {"a;,b", false, {"a", "b"}, {";,", ""}},
        {"a;,b", true, {"a", "", "b"}, {";", ",", ""}},
        {",;a", false, {"a"}, {""}},
    };
    for (const auto& c : cases) {
        TStringTokenizerKW tok(QString::fromUtf8(c.text), QStringLiteral(";,"), c.allowEmpty);
        QStringList tokens, delims;
        while (tok.HasMoreTokens()) {
            // Preset so that a call which leaves the argument untouched is noticed; the last token
            // has to overwrite it with an empty string.
            QString delim = QStringLiteral("stale");
            tokens << tok.NextToken(delim);
            delims << delim;
        }
        EXPECT_EQ(tokens, c.tokens) << c.text;
        EXPECT_EQ(delims, c.delims) << c.text;
    }
}

TEST(kwStdObj, NextTokenByIndexSkipsTheTokensBefore)
{
    // The index counts from 1 and from the current position: 3 passes over a and b and returns c,
    // so the next plain call gives d.
    TStringTokenizerKW tok(QStringLiteral("a,b,c,d"), QStringLiteral(","), true);
    EXPECT_EQ(tok.NextToken(3), QStringLiteral("c"));
    EXPECT_EQ(tok.NextToken(), QStringLiteral("d"));

    // Zero and negative indexes act like 1. An index beyond the remaining tokens gives an empty
    // string and uses up the text.
    tok.InitNew(QStringLiteral("x,y"));
    EXPECT_EQ(tok.NextToken(0), QStringLiteral("x"));
    EXPECT_EQ(tok.NextToken(-5), QStringLiteral("y"));
    tok.InitNew(QStringLiteral("x,y"));
    EXPECT_EQ(tok.NextToken(3), QString());
    EXPECT_FALSE(tok.HasMoreTokens());
}

TEST(kwStdObj, SkipTokenAndCurSourcePos)
{
    // Positions count from 1. In "ab,,cd;e" the first skip passes ab and both commas and stops at
    // c, position 5; the next one stops at e, position 8. After the last token the position is 9,
    // one past the length of 8.
    TStringTokenizerKW tok(QStringLiteral("ab,,cd;e"), QStringLiteral(",;"), false);
    EXPECT_EQ(tok.CurSourcePos(), 1);
    QString delim;
    tok.SkipToken(delim);
    EXPECT_EQ(delim, QStringLiteral(",,"));
    EXPECT_EQ(tok.CurSourcePos(), 5);
    tok.SkipToken();
    EXPECT_EQ(tok.CurSourcePos(), 8);
    EXPECT_EQ(tok.NextToken(), QStringLiteral("e"));
    EXPECT_EQ(tok.CurSourcePos(), 9);
}

TEST(kwStdObj, LastTokenSkipsToTheEnd)
{
    // LastToken moves to the end, so a second call finds nothing. A closing delimiter adds no
    // token: "x|y|" ends with y, but "x||" ends with the empty token between the two bars.
    TStringTokenizerKW tok(QStringLiteral("x|y|z"), QStringLiteral("|"), true);
    EXPECT_EQ(tok.LastToken(), QStringLiteral("z"));
    EXPECT_FALSE(tok.HasMoreTokens());
    EXPECT_EQ(tok.LastToken(), QString());

    tok.InitNew(QStringLiteral("x|y|"));
    EXPECT_EQ(tok.LastToken(), QStringLiteral("y"));
    tok.InitNew(QStringLiteral("x||"));
    EXPECT_EQ(tok.LastToken(), QString());
}

TEST(kwStdObj, TokenCountsIgnoresTheCurrentPosition)
{
    // After a and b are skipped the count is still 4, the total of the whole text, and reading
    // goes on with the empty token before c.
    TStringTokenizerKW tok(QStringLiteral("a,b,,c"), QStringLiteral(","), true);
    tok.SkipToken();
    tok.SkipToken();
    EXPECT_EQ(tok.TokenCounts(), 4);
    EXPECT_EQ(tok.NextToken(), QString());
    EXPECT_EQ(tok.NextToken(), QStringLiteral("c"));
}

TEST(kwStdObj, SkipEmptyTokensCanChangeOnTheWay)
{
    // The mode applies from the current position on. The first empty token has already been handed
    // out when skipping is switched on, so just the one between b and c disappears.
    TStringTokenizerKW tok(QStringLiteral("a,,b,,c"), QStringLiteral(","), true);
    EXPECT_EQ(tok.NextToken(), QStringLiteral("a"));
    EXPECT_EQ(tok.NextToken(), QString());
    tok.SetSkipEmptyTokens(true);
    EXPECT_TRUE(tok.SkipEmptyTokens());
    EXPECT_EQ(tok.NextToken(), QStringLiteral("b"));
    EXPECT_EQ(tok.NextToken(), QStringLiteral("c"));
}

TEST(kwStdObj, TokenizerNeedsADelimiterAndKeepsItsStateWithout)
{
    // Compared as a whole, so any change to the wording of the exception breaks this test.
    const QString expected = QStringLiteral("TStringTokenizerKW: at least one delimiter has to be definied");
    try {
        TStringTokenizerKW tok(QStringLiteral("a,b"), QString(), true);
        ADD_FAILURE() << "no error";
    } catch (const ESchemabankError& e) {
        EXPECT_EQ(e.Message(), expected);
    }

    // This constructor takes delimiters and mode but no text, hence no tokens until InitNew
    // supplies one.
    TStringTokenizerKW tok(QStringLiteral(";"), true);
    EXPECT_FALSE(tok.HasMoreTokens());
    tok.InitNew(QStringLiteral("a;b"));
    // The failing call must not replace anything: the next line still reads a and b from the
    // earlier text with the earlier delimiter.
    EXPECT_THROW(tok.InitNew(QStringLiteral("x,y"), QString(), false), ESchemabankError);
    EXPECT_EQ(AllTokens(tok), (QStringList{"a", "b"}));
    tok.InitNew(QStringLiteral("p;;q"));
    EXPECT_EQ(AllTokens(tok), (QStringList{"p", "", "q"})); // delimiters and mode kept
}

// ----- sort-and-seek items and lists -----

class ColumnItem : public TSortAndSeekItemKW
{
public:
    QString Column;
    // The cast yields null for a null pointer or another item class, and both count as not
    // similar.
    bool IsSimilarTo(const TSortAndSeekItemKW* AItem) const override
    {
        auto* other = dynamic_cast<const ColumnItem*>(AItem);
        return other && other->Column == Column;
    }
    // Lower case, so that the logical and the physical name of a column such as "A" can be told
    // apart.
    QString GetLogicalName() const override { return Column.toLower(); }
    QString GetPhysicalName() const override { return Column; }
    void AssignFrom(const TSortAndSeekItemKW* AItem) override
    {
        // The inherited part is assigned first. Column follows only if the source is a ColumnItem;
        // otherwise it keeps its value.
        TSortAndSeekItemKW::AssignFrom(AItem);
        if (auto* other = dynamic_cast<const ColumnItem*>(AItem))
            Column = other->Column;
    }
};

// ItemClass and CreateItem have to name the same class, because Column() casts the stored items to
// ColumnItem without a check.
class ColumnList : public TSortAndSeekItemListKW
{
public:
    std::type_index ItemClass() const override { return typeid(ColumnItem); }
    std::unique_ptr<TSortAndSeekItemKW> CreateItem() const override { return std::make_unique<ColumnItem>(); }

    ColumnItem* AddColumn(const char* AName, bool AActive = true, bool ADescending = false)
    {
        auto item = std::make_unique<ColumnItem>();
        item->Column = QString::fromUtf8(AName);
        item->Active = AActive;
        item->Descending = ADescending;
        item->SeekValue = QString::fromUtf8(AName) + QStringLiteral("_v");
        // Taken before the move, which leaves the unique_ptr empty. The list owns the item from
        // then on, so the returned pointer must not be deleted and is valid only while the item
        // lives.
        ColumnItem* raw = item.get();
        Add(std::move(item));
        return raw;
    }
    ColumnItem* Column(int AIndex) const { return static_cast<ColumnItem*>(GetItem(AIndex)); }
    QString Names() const
    {
        QStringList out;
        for (int i = 0; i < Count(); ++i)
            out << Column(i)->Column;
        return out.join(QLatin1Char(','));
    }
};

TEST(kwStdObj, CloneActiveItemsReplacesTheTarget)
{
    ColumnList source, target;
    source.AddColumn("A", true, true);
    source.AddColumn("B", false);
    source.AddColumn("C");
    target.AddColumn("OLD");

    // B is inactive and left out, and OLD is gone because cloning replaces the target's content
    // instead of adding to it.
    source.CloneActiveItemsTo(&target);
    EXPECT_EQ(target.Names(), QStringLiteral("A,C"));
    // A clone is a separate object that carries the same flags and seek value.
    EXPECT_NE(target.Column(0), source.Column(0));
    EXPECT_TRUE(target.Column(0)->Descending);
    EXPECT_EQ(target.Column(0)->SeekValue, QVariant(QStringLiteral("A_v")));
    EXPECT_EQ(target.Column(1)->PhysicalName(), QStringLiteral("C"));
    EXPECT_EQ(target.Column(1)->LogicalName(), QStringLiteral("c"));

    source.CloneTo(&target);
    EXPECT_EQ(target.Names(), QStringLiteral("A,B,C"));
    EXPECT_FALSE(target.Column(1)->Active);
    EXPECT_EQ(source.Count(), 3);

    source.CloneTo(&source); // cloning onto itself keeps the items
    EXPECT_EQ(source.Names(), QStringLiteral("A,B,C"));
}

// Unlike cloning, moving keeps what the target already holds and hands over the objects
// themselves: the pointer to A is found again at index 1, behind T.
TEST(kwStdObj, MoveAllItemsAppendsAndEmptiesTheSource)
{
    ColumnList source, target;
    ColumnItem* a = source.AddColumn("A");
    source.AddColumn("B");
    target.AddColumn("T");

    source.MoveAllItemsTo(&target);
    EXPECT_EQ(source.Count(), 0);
    EXPECT_EQ(target.Names(), QStringLiteral("T,A,B"));
    EXPECT_EQ(target.GetItem(1), a);
    EXPECT_EQ(target.LastItem()->PhysicalName(), QStringLiteral("B"));
}

TEST(kwStdObj, ListsOfOtherItemClassesAreRefused)
{
    ColumnList columns;
    columns.AddColumn("A");
    TSortAndSeekItemListKW plain;
    plain.AddItemClonedFrom(columns.GetItem(0));
    // Marks the item, so that replacing it with a clone of the active column A would show up in
    // the checks below.
    plain.GetItem(0)->Active = false;

    // The refusal works in both directions: a ColumnList into a plain list and a plain list into a
    // ColumnList.
    const std::function<void()> ops[] = {[&] { columns.CloneTo(&plain); }, [&] { columns.CloneActiveItemsTo(&plain); },
                                         [&] { columns.MoveAllItemsTo(&plain); }, [&] { plain.CloneTo(&columns); }};
    for (const auto& op : ops) {
        try {
            op();
            ADD_FAILURE() << "no error";
        } catch (const ESchemabankError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TSortAndSeekItemListKW: TargetList has not compatible items"));
        }
        EXPECT_EQ(plain.Count(), 1);
        EXPECT_FALSE(plain.GetItem(0)->Active);
        EXPECT_EQ(columns.Names(), QStringLiteral("A"));
    }
}

TEST(kwStdObj, SortAndSeekListIndexErrorsAndSearch)
{
    ColumnList list;
    EXPECT_THROW((void)list.LastItem(), Exception);
    ColumnItem* a = list.AddColumn("A");
    ColumnItem* b = list.AddColumn("B");
    // A second B makes the search ambiguous; the first match, at index 1, has to win.
    ColumnItem* b2 = list.AddColumn("B");
    EXPECT_THROW((void)list.GetItem(3), Exception);

    ColumnItem probe;
    probe.Column = QStringLiteral("B");
    EXPECT_EQ(probe.SearchSimilarItemInList(&list), b);
    EXPECT_EQ(probe.SearchIndexOfSimilarItemInList(&list), 1);
    probe.Column = QStringLiteral("Z");
    EXPECT_EQ(probe.SearchSimilarItemInList(&list), nullptr);
    EXPECT_EQ(probe.SearchIndexOfSimilarItemInList(&list), -1);

    // The order changes from A, B, B to the reverse, with b2 in front and a at the end.
    list.ExchangeItems(0, 2);
    EXPECT_EQ(list.IndexOf(a), 2);
    EXPECT_EQ(list.IndexOf(b2), 0);
    EXPECT_EQ(list.IndexOf(&probe), -1);

    // Items start active, so switching them off first lets both calls have a visible effect.
    list.SetAllItemsInActive();
    for (const TSortAndSeekItemKW* item : list)
        EXPECT_FALSE(item->Active);
    list.SetAllItemsActive();
    for (const TSortAndSeekItemKW* item : list)
        EXPECT_TRUE(item->Active);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(kwStdObj, BaseSortAndSeekItemHasNoColumn)
{
    // The base class has defaults for its fields but no column behind it, so asking for a name or
    // a comparison throws, even when the item is compared with itself.
    TSortAndSeekItemKW item;
    EXPECT_TRUE(item.Active);
    EXPECT_FALSE(item.Descending);
    EXPECT_FALSE(item.SeekValue.isValid());
    EXPECT_THROW((void)item.LogicalName(), Exception);
    EXPECT_THROW((void)item.PhysicalName(), Exception);
    EXPECT_THROW((void)item.IsSimilarTo(&item), Exception);
}

TEST(kwMetTyp, SecurityRightSetMaskFollowsOrdinals)
{
    // Each element stands for the bit of its ordinal. The two rights together give 0x81, bits 0
    // and 7, and ordinal 18 gives 1 shifted left by 18, so reordering an enum would change the
    // masks.
    const TSecRightSetKW all = TSecRightSetKW::FromMask(0xFF);
    EXPECT_TRUE(all.Contains(TSecRightKW::secRightSV));
    EXPECT_EQ((TSecRightSetKW{TSecRightKW::secRightInfo, TSecRightKW::secRightSV}).Mask(), 0x81u);
    EXPECT_EQ((TDBPopupItemSetKW{TDBPopupItemKW::dpiQBEClear}).Mask(), 1u << 18);
    EXPECT_EQ(TRepAreaTypeKW().Description(), QString());
}

} // namespace
