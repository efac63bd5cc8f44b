/*
 * Checks the meta-aware field classes in two steps: which class the factory makes for a data type,
 * and what the helper inside such a field does once it is hooked to an attribute link and a meta
 * source. The tests share the fixture's dataset, schema bank and source. Fields are added first,
 * then the dataset is opened with a record to edit, because values can be set only after that.
 * Handlers placed on the schema bank record or change what a field does, and expected failures are
 * compared by their exact message text.
 */
#include "schemabank/kwSchBankFields.h"

#include "../FieldTestModel.h"

using namespace talvex::test;
using Op = TSQLCompOperator;
using Role = TExtendedFieldTypeKW;
using FT = TFieldType;

namespace {

// A dynamic_cast also accepts subclasses, so a row of the type table proves "is at least this
// class", not the exact class. Each instantiation is a plain function, which lets the table hold
// it as a function pointer.
template <class C> bool IsA(const db::Field* f)
{
    return dynamic_cast<const C*>(f) != nullptr;
}

// Adds nothing but its own dynamic type. That is enough to show that the search for a helper does
// not compare exact classes.
class SubclassedIntegerField : public TIntegerFieldKW
{
public:
    using TIntegerFieldKW::TIntegerFieldKW;
};

} // namespace

// Every data type gets the class the type table names, that class alone counts as meta-aware for the
// type (subclasses too), and a plain field of the same type has no helper.
TEST(SkemaFieldClassesTest, EachDataTypeHasItsClass)
{
    using Check = bool (*)(const db::Field*);
    // Holds 30 types served by 24 classes; a type without a row is expected to give no field at
    // all. A newly served type needs a row here and also changes the count of 30 in the set-text
    // test.
    const std::vector<std::pair<FT, Check>> table = {
        {FT::ftString, IsA<TStringFieldKW>},
        {FT::ftFixedChar, IsA<TStringFieldKW>},
        {FT::ftWideString, IsA<TWideStringFieldKW>},
        {FT::ftFixedWideChar, IsA<TWideStringFieldKW>},
        {FT::ftSmallint, IsA<TSmallintFieldKW>},
        {FT::ftInteger, IsA<TIntegerFieldKW>},
        {FT::ftWord, IsA<TWordFieldKW>},
        {FT::ftLargeint, IsA<TLargeIntFieldKW>},
        {FT::ftAutoInc, IsA<TAutoIncFieldKW>},
        {FT::ftBoolean, IsA<TBooleanFieldKW>},
        {FT::ftFloat, IsA<TFloatFieldKW>},
        {FT::ftCurrency, IsA<TCurrencyFieldKW>},
        {FT::ftBCD, IsA<TBCDFieldKW>},
        {FT::ftFMTBcd, IsA<TFMTBcdFieldKW>},
        {FT::ftDate, IsA<TDateFieldKW>},
        {FT::ftTime, IsA<TTimeFieldKW>},
        {FT::ftDateTime, IsA<TDateTimeFieldKW>},
        {FT::ftTimeStamp, IsA<TSQLTimeStampFieldKW>},
        {FT::ftBytes, IsA<TBytesFieldKW>},
        {FT::ftVarBytes, IsA<TVarBytesFieldKW>},
        {FT::ftBlob, IsA<TBlobFieldKW>},
        {FT::ftFmtMemo, IsA<TBlobFieldKW>},
        {FT::ftTypedBinary, IsA<TBlobFieldKW>},
        {FT::ftOraBlob, IsA<TBlobFieldKW>},
        {FT::ftMemo, IsA<TMemoFieldKW>},
        {FT::ftOraClob, IsA<TMemoFieldKW>},
        {FT::ftWideMemo, IsA<TWideMemoFieldKW>},
        {FT::ftGraphic, IsA<TGraphicFieldKW>},
        {FT::ftVariant, IsA<TVariantFieldKW>},
        {FT::ftADT, IsA<TADTFieldKW>},
    };
    // Walks the enumeration by number instead of walking the table, so a type that gains a class
    // but no row fails here too.
    for (int i = 0; i <= int(FT::ftExtended); ++i) {
        const auto type = FT(i);
        SCOPED_TRACE(db::FieldTypeName(type).toStdString());
        const auto row = std::find_if(table.begin(), table.end(), [&](const auto& r) { return r.first == type; });
        auto field = S_CreateSkemaField(QStringLiteral("F"), type, 10);
        // Same name, type and size as the created field, but of the base class: the helper must be
        // found by class, not by data type.
        db::Field plain(QStringLiteral("F"), type, 10);
        EXPECT_FALSE(TFieldSkemaHelperImplKW::HasSkemaHelperImpl(&plain));
        EXPECT_EQ(TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&plain), nullptr);
        // For an unserved type the factory answers null and does not throw. The loop has to go on
        // here, since the checks below dereference both the row and the field.
        if (row == table.end()) {
            EXPECT_EQ(field, nullptr);
            continue;
        }
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(row->second(field.get()));
        EXPECT_EQ(field->DataType(), type);
        EXPECT_TRUE(TFieldSkemaHelperImplKW::HasSkemaHelperImpl(field.get()));
        ASSERT_NE(TFieldSkemaHelperImplKW::GetSkemaHelperImpl(field.get()), nullptr);
        // The helper points back to the field that carries it, so a helper handed on alone still
        // leads to the right field.
        EXPECT_EQ(TFieldSkemaHelperImplKW::GetSkemaHelperImpl(field.get())->Field(), field.get());
    }
    SubclassedIntegerField sub(QStringLiteral("S"));
    EXPECT_TRUE(TFieldSkemaHelperImplKW::HasSkemaHelperImpl(&sub));
    // Null is a permitted argument and simply counts as having no helper.
    EXPECT_FALSE(TFieldSkemaHelperImplKW::HasSkemaHelperImpl(nullptr));
    // The constructor itself checks the data type against its class, so a mismatch fails even when
    // the factory is bypassed.
    EXPECT_EQ(Message([] { TStringFieldKW f(QStringLiteral("S"), 5, FT::ftInteger); }),
              "A field of data type Integer cannot be made by the field class for String");
}

using SkemaFieldHelperTest = FieldFixture;

TEST_F(SkemaFieldHelperTest, HookNeedsBothOrNeither)
{
    TSkemaFieldKW& f = Add("I_NAME");
    TFieldSkemaHelperImplKW& h = Helper(f);
    EXPECT_EQ(h.AttributeLink(), Link("I_NAME"));
    EXPECT_EQ(h.MetaSource(), &source);
    EXPECT_EQ(h.Schemabank(), &bank);
    EXPECT_EQ(h.Domain(), Link("I_NAME")->Domain());

    const std::string expected = "TFieldSkemaHelperImplKW.HookToSkema 'DS/I_NAME' AttributeLink and MetaSource have to "
                                 "be assigned at the same time";
    // Half a hook is refused. The message names the dataset and the field, which is why it still
    // says I_NAME although the link handed in is I_CODE.
    EXPECT_EQ(Message([&] { h.HookToSkema(Link("I_CODE"), nullptr); }), expected);
    EXPECT_EQ(h.AttributeLink(), Link("I_CODE")); // stored before the check
    EXPECT_EQ(h.MetaSource(), nullptr);
    EXPECT_EQ(Message([&] { h.HookToSkema(nullptr, &source); }), expected);
    // Passing null for both is the regular way to unhook a field; afterwards it has no schema bank
    // either.
    h.HookToSkema(nullptr, nullptr);
    EXPECT_EQ(h.AttributeLink(), nullptr);
    EXPECT_EQ(h.Schemabank(), nullptr);
}

TEST_F(SkemaFieldHelperTest, OperatorIsKeptPerRecordBesideTheValue)
{
    TSkemaFieldKW& qbe = Add("I_NAME", Role::extFType_QBE);
    TSkemaFieldKW& normal = Add("I_CODE");
    OpenAndAppend();
    // Two records are needed: with one alone, an operator kept per field instead of per record
    // would go unnoticed.
    qbe.SetAsString(QStringLiteral("abc"));
    ds.Post();
    ds.Append();
    qbe.SetAsString(QStringLiteral("def"));
    ds.Post();
    ds.First();
    ASSERT_EQ(ds.State(), db::DataSetState::Browse);

    EXPECT_EQ(qbe.GetSQLCompOperator(), Op::SQLCompOp_Like); // nothing stored yet
    // Setting the operator while browsing puts the dataset into edit by itself, as writing a value
    // would. The caller still has to post.
    qbe.SetSQLCompOperator(Op::SQLCompOp_GtEq);
    EXPECT_EQ(ds.State(), db::DataSetState::Edit);
    // The write must leave no temporary state behind: controls enabled again and the extended mode
    // ended, even though the record is still in edit.
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_FALSE(Helper(qbe).InExtendedModeReadWrite());
    ds.Post();
    EXPECT_EQ(qbe.GetSQLCompOperator(), Op::SQLCompOp_GtEq);
    EXPECT_EQ(qbe.AsString(), QStringLiteral("abc"));
    ds.Next();
    // The second record still answers with the default for a string, so the operator set on the
    // first one has not spread.
    EXPECT_EQ(qbe.GetSQLCompOperator(), Op::SQLCompOp_Like);
    // One operator was set, so one write is counted; posting, moving and reading add none.
    EXPECT_EQ(ds.OperatorWrites, 1);

    const std::string expected = "Field: I_CODE is not connected to a QBE-DataSet. This is the reason that it cannot "
                                 "provide any information about the SQL-Compare Operator!";
    EXPECT_EQ(Message([&] { normal.GetSQLCompOperator(); }), expected);
    EXPECT_EQ(Message([&] { normal.SetSQLCompOperator(Op::SQLCompOp_Eq); }), expected);
    EXPECT_EQ(ds.State(), db::DataSetState::Browse); // refused before anything changed
    EXPECT_EQ(ds.OperatorWrites, 1);
}

// The display text a field shows after the meta model's conversions.
struct TextCase
{
    // Names the case in the failure output, through PrintTo.
    const char* name;
    const char* column;
    Role role;
    bool showOperator;
    // Applied only when the role is QBE; in the other rows it is just a filler.
    Op op;
    QVariant value;
    // True reads DisplayText, the text for showing; false reads Text, the text for editing, where
    // memo marks, lookups and operators are left out.
    bool display;
    bool wildcards;
    const char* expected;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of TextCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class SkemaGetTextTest : public FieldFixture, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(SkemaGetTextTest, ShowsTheMetaText)
{
    const TextCase& c = GetParam();
    // The right-percent option is on in both arms and c.wildcards merely adds the wildcard option.
    // The explicit set in the second arm gives both arms the same type.
    OptionsGuard options(c.wildcards ? TOptApplicationKW::ogQBERightPercent | TOptApplicationKW::ogQBEWildCards
                                     : TOptApplicationKWSet(TOptApplicationKW::ogQBERightPercent));
    TSkemaFieldKW& f = Add(c.column, c.role);
    f.SetShowSQLCompOperator(c.showOperator);
    OpenAndAppend();
    f.SetValue(c.value);
    // A field that is not QBE throws when given an operator, hence the condition.
    if (c.role == Role::extFType_QBE)
        f.SetSQLCompOperator(c.op);
    EXPECT_EQ(c.display ? f.DisplayText() : f.Text(), QString::fromUtf8(c.expected));
}

// An invalid QVariant stands for a null value in the cases below.
const QVariant kNull;
// The operator sign comes first, then two blanks, then the value: GtEq with 5 gives ">=  5", while
// the null operator stands alone as "N". For the like operators a missing trailing percent is
// added, so "ab" shows as "ab%"; with wildcards on, the percent is shown as a star, "ab*". A
// lookup key without an entry, such as Z, shows itself. A memo shows a mark instead of its
// content, with a plus when it is filled.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkemaGetTextTest,
    ::testing::Values(
        TextCase{"EmptyMemo", "I_NOTE", Role::extFType_Normal, false, Op::SQLCompOp_Like, kNull, true, false, "(Memo)"},
        TextCase{"FilledMemo", "I_NOTE", Role::extFType_Normal, false, Op::SQLCompOp_Like, "x", true, false, "(Memo)+"},
        TextCase{"MemoInEdit", "I_NOTE", Role::extFType_Normal, false, Op::SQLCompOp_Like, "x", false, false, "x"},
        TextCase{"LookupKey", "I_KIND", Role::extFType_Normal, false, Op::SQLCompOp_Like, "A", true, false, "Alpha"},
        TextCase{"UnknownKey", "I_KIND", Role::extFType_Normal, false, Op::SQLCompOp_Like, "Z", true, false, "Z"},
        TextCase{"LookupInEdit", "I_KIND", Role::extFType_Normal, false, Op::SQLCompOp_Like, "A", false, false, "A"},
        TextCase{"QBEGreaterEqual", "I_SMALL", Role::extFType_QBE, true, Op::SQLCompOp_GtEq, 5, true, false, ">=  5"},
        TextCase{"QBENullAlone", "I_SMALL", Role::extFType_QBE, true, Op::SQLCompOp_Null, kNull, true, false, "N"},
        TextCase{"QBEOperatorHidden", "I_SMALL", Role::extFType_QBE, false, Op::SQLCompOp_GtEq, 5, true, false, "5"},
        TextCase{"QBELikeWildcards", "I_NAME", Role::extFType_QBE, true, Op::SQLCompOp_Like, "ab%", true, true,
                 "~  ab*"},
        TextCase{"QBELikePercent", "I_NAME", Role::extFType_QBE, true, Op::SQLCompOp_Like, "ab%", true, false,
                 "~  ab%"},
        TextCase{"QBELikeAddsPercent", "I_NAME", Role::extFType_QBE, true, Op::SQLCompOp_n_Like, "ab", true, false,
                 "!~  ab%"},
        TextCase{"QBEInEdit", "I_SMALL", Role::extFType_QBE, true, Op::SQLCompOp_GtEq, 5, false, false, "5"}));

TEST_F(SkemaFieldHelperTest, GetTextEventRunsLastAndUnhookedFieldsStayPlain)
{
    TSkemaFieldKW& kind = Add("I_KIND");
    // Created by the factory but never hooked, so it has no domain and no schema bank to send its
    // text to.
    auto& plain = static_cast<TSkemaFieldKW&>(ds.AddField(S_CreateSkemaField(QStringLiteral("P"), FT::ftMemo)));
    QStringList seen;
    bank.OnFldGetText = [&](TDomainKW* d, db::Field* f, QString& text, bool display) {
        seen << QStringLiteral("%1:%2:%3").arg(d ? d->Name() : QStringLiteral("-"), f->FieldName(), text);
        // Changing the text for display alone shows that the handler's flag tells the two readings
        // apart: "Beta" becomes "Beta!", while the edit text stays "B".
        if (display)
            text += u'!';
    };
    OpenAndAppend();
    kind.SetAsString(QStringLiteral("B"));
    plain.SetAsString(QStringLiteral("memo"));
    EXPECT_EQ(kind.DisplayText(), QStringLiteral("Beta!"));
    EXPECT_EQ(kind.Text(), QStringLiteral("B"));
    EXPECT_EQ(plain.DisplayText(), QStringLiteral("memo")); // not hooked: no memo mark, no schema bank
    // The handler received "Beta", not "B", so the lookup had already run when the event fired.
    // The unhooked field left no entry.
    EXPECT_EQ(seen, (QStringList{"KIND:I_KIND:Beta", "KIND:I_KIND:B"}));
}

TEST_F(SkemaFieldHelperTest, RelationshipMembersAttachDetachAndAreReleased)
{
    TRelatKW* own = Link("I_PID")->FKeyRelat();
    ASSERT_NE(own, nullptr);
    // Declared outside the block because they must outlive the field: its destruction counts up
    // Freed in the members still attached, and that is read afterwards.
    MemberStub main(own), other(nullptr), third(nullptr);
    {
        OperatorDataSet local;
        auto& f =
            static_cast<TSkemaFieldKW&>(local.AddField(S_CreateSkemaField(QStringLiteral("I_PID"), FT::ftInteger)));
        TFieldSkemaHelperImplKW& h = Helper(f);
        h.HookToSkema(Link("I_PID"), &source);
        h.AttachRelatLinkMember(&other);
        // Attached second, yet it becomes the main member, because its relationship is the field's
        // own foreign key. The other two carry no relationship and go to the additional list,
        // whatever the order.
        h.AttachRelatLinkMember(&main);
        h.AttachRelatLinkMember(&third);
        EXPECT_EQ(f.GetRelatLinkMember(), &main);
        EXPECT_EQ(h.AdditionalRelatLinkMembersCount(), 2);

        local.Open();
        local.Append();
        f.SetAsInteger(7);
        EXPECT_EQ(f.DisplayText(), QStringLiteral("7"));
        // From here on the main member supplies the display text. The edit text keeps the key,
        // since that is what gets stored.
        f.SetShowResolve(true);
        EXPECT_EQ(f.DisplayText(), QStringLiteral("resolved 7"));
        EXPECT_EQ(f.Text(), QStringLiteral("7"));

        h.DetachRelatLinkMember(&other);
        EXPECT_EQ(h.AdditionalRelatLinkMembersCount(), 1);
        // The list closes the gap after a detach: third moves from index 1 to index 0.
        EXPECT_EQ(h.GetAdditionalRelatLinkMembers(0), &third);
        h.DetachRelatLinkMember(&main);
        EXPECT_EQ(f.GetRelatLinkMember(), nullptr);
        // Attached again so that the field dies with a main member and one additional member, and
        // both ways of release are covered.
        h.AttachRelatLinkMember(&main);
        local.Cancel();
    } // the field dies with its dataset
    EXPECT_EQ(main.Freed, 1);
    EXPECT_EQ(third.Freed, 1);
    // Detached earlier, so the dying field no longer knows this member and must not notify it.
    EXPECT_EQ(other.Freed, 0);
}

TEST_F(SkemaFieldHelperTest, FormatUpperCasesOnlyWhileEditingAndFiresItsEvent)
{
    TSkemaFieldKW& up = Add("I_UP");
    int formatted = 0;
    bank.OnFldFormat = [&](TDomainKW* d, db::Field* f) {
        EXPECT_EQ(d->Name(), QStringLiteral("UPPER"));
        EXPECT_EQ(f, &up);
        ++formatted;
    };
    OpenAndAppend();
    Helper(up).SkemaFormatField(); // null: left alone
    EXPECT_TRUE(up.IsNull());
    EXPECT_EQ(formatted, 0);
    // Setting the value does not change its case; the conversion comes with the explicit format
    // call.
    up.SetAsString(QStringLiteral("abc"));
    Helper(up).SkemaFormatField();
    EXPECT_EQ(up.AsString(), QStringLiteral("ABC"));
    EXPECT_EQ(formatted, 1);
    ds.Post();
    ds.Edit();
    up.SetAsString(QStringLiteral("xy"));
    ds.Post();
    // The field is not null here, so it is the browse state alone that stops both the conversion
    // and the event.
    Helper(up).SkemaFormatField(); // browsing: nothing happens
    EXPECT_EQ(up.AsString(), QStringLiteral("xy"));
    EXPECT_EQ(formatted, 1);
}

TEST_F(SkemaFieldHelperTest, ValidateAbortsSilentlyWhenTheHandlerReportsAnErrorAndDefaultsFire)
{
    TSkemaFieldKW& f = Add("I_NAME");
    bool report = false;
    QString defaulted;
    // Captures report by reference, so the test switches the outcome later without installing a
    // new handler.
    bank.OnFldValid = [&](TDomainKW*, db::Field*, bool& error) { error = report; };
    bank.OnFldDefault = [&](TDomainKW* d, db::Field* fld) { defaulted = d->Name() + u'/' + fld->FieldName(); };
    OpenAndAppend();
    EXPECT_NO_THROW(Helper(f).SkemaValidateField());
    report = true;
    // EAbort is the exception that ends an action without showing a message; the handler is
    // expected to have told the user already.
    EXPECT_THROW(Helper(f).SkemaValidateField(), EAbort);
    ds.Cancel();
    // The handler would still report an error, so the absence of an exception shows that it is not
    // consulted outside editing.
    EXPECT_NO_THROW(Helper(f).SkemaValidateField()); // not editing: no check
    Helper(f).SkemaFillFieldDefault();
    EXPECT_EQ(defaulted, QStringLiteral("CODE/I_NAME"));
}

TEST_F(SkemaFieldHelperTest, StartOperatorsAndAllowedSets)
{
    struct Case
    {
        const char* column; // null: an unhooked field of the type
        FT type;
        // The answers for the first call (true) and for the following one (false). A plain number
        // starts with >= and goes on with <=, the two ends of a range, whereas keys and lookups
        // stay with equality.
        Op first, next;
    };
    const Case cases[] = {
        {"I_PID", FT::ftInteger, Op::SQLCompOp_Eq, Op::SQLCompOp_Eq},        // foreign key
        {"I_SMALL", FT::ftSmallint, Op::SQLCompOp_GtEq, Op::SQLCompOp_LeEq}, // plain number
        {"I_NAME", FT::ftString, Op::SQLCompOp_Like, Op::SQLCompOp_Like},
        {"I_KIND", FT::ftFixedChar, Op::SQLCompOp_Eq, Op::SQLCompOp_Eq}, // lookup
        {nullptr, FT::ftString, Op::SQLCompOp_Like, Op::SQLCompOp_Like},
        {nullptr, FT::ftInteger, Op::SQLCompOp_GtEq, Op::SQLCompOp_LeEq},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column ? c.column : "unhooked");
        std::unique_ptr<TSkemaFieldKW> f = S_CreateSkemaField(QStringLiteral("F"), c.type, 10);
        // Without the hook the data type alone decides. The same integer type gives equality as
        // the foreign key I_PID, but >= when it is unhooked.
        if (c.column)
            Helper(*f).HookToSkema(Link(c.column), &source);
        EXPECT_EQ(Helper(*f).SkemaOptimalStartSQLCompOperator(true), c.first);
        EXPECT_EQ(Helper(*f).SkemaOptimalStartSQLCompOperator(false), c.next);
    }

    auto blob = S_CreateSkemaField(QStringLiteral("B"), FT::ftBlob);
    EXPECT_TRUE(Helper(*blob).SkemaAllowedSQLCompOperatorSet().IsEmpty());
    TSkemaFieldKW& flag = Add("I_FLAG");
    const TSQLCompOperatorSet checkbox{Op::SQLCompOp_Eq, Op::SQLCompOp_n_Eq, Op::SQLCompOp_Null, Op::SQLCompOp_n_Null};
    EXPECT_EQ(Helper(flag).SkemaAllowedSQLCompOperatorSet(), checkbox);

    // The handler gets the proposed operator by reference and may replace it. Here it does so for
    // the first call and leaves the second as proposed, which gives Gt and then Eq.
    bank.OnQBECompOperator = [](TDomainKW*, db::Field*, Op& op, bool first) { op = first ? Op::SQLCompOp_Gt : op; };
    bank.OnQBECompOperatorSet = [](TDomainKW*, db::Field*, TSQLCompOperatorSet& set) {
        set.Exclude(Op::SQLCompOp_Null);
    };
    EXPECT_EQ(Helper(flag).SkemaOptimalStartSQLCompOperator(true), Op::SQLCompOp_Gt);
    EXPECT_EQ(Helper(flag).SkemaOptimalStartSQLCompOperator(false), Op::SQLCompOp_Eq);
    EXPECT_FALSE(Helper(flag).SkemaAllowedSQLCompOperatorSet().Contains(Op::SQLCompOp_Null));
    EXPECT_TRUE(Helper(*blob).SkemaAllowedSQLCompOperatorSet().IsEmpty()); // unhooked: no schema bank
}

TEST_F(SkemaFieldHelperTest, UserAssistAnswersWhetherAHandlerRan)
{
    TSkemaFieldKW& f = Add("I_PID");
    // No handler is installed yet, so the answer is false and a caller can tell that nothing was
    // offered to the user.
    EXPECT_FALSE(Helper(f).SkemaUserAssist(Entity("PARENT")));
    std::pair<db::Field*, TEntityKW*> got{};
    bank.OnUserAssist = [&](db::Field* fld, TEntityKW* e) { got = {fld, e}; };
    EXPECT_TRUE(Helper(f).SkemaUserAssist(Entity("PARENT")));
    EXPECT_EQ(got.first, &f);
    EXPECT_EQ(got.second, Entity("PARENT"));
}

TEST_F(SkemaFieldHelperTest, DisplayWidthAndAlignmentComeFromTheDomain)
{
    struct Case
    {
        const char* column;
        int width;
        Qt::Alignment align;
    };
    const Case cases[] = {
        {"I_AMT", 10, Qt::AlignRight}, {"I_NAME", 10, Qt::AlignLeft}, {"I_CODE", 4, Qt::AlignHCenter}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        TSkemaFieldKW& f = Add(c.column);
        // A width no domain asks for, so the check fails if the call does nothing.
        f.SetDisplayWidth(99);
        Helper(f).ApplyDisplayWidthAndAlignment();
        EXPECT_EQ(f.DisplayWidth(), c.width);
        EXPECT_EQ(f.Alignment(), c.align | Qt::AlignVCenter);
    }
    auto unhooked = S_CreateSkemaField(QStringLiteral("U"), FT::ftString, 7);
    Helper(*unhooked).ApplyDisplayWidthAndAlignment();
    // Without a domain the width stays at the field's own size.
    EXPECT_EQ(unhooked->DisplayWidth(), 7);
}

// ---- The field classes' own texts

TEST_F(SkemaFieldHelperTest, DateAndTimeTexts)
{
    // The expected texts follow the German short date, as in 31.12.24, so they must not depend on
    // the locale of the machine.
    LocaleGuard locale(QLocale(QLocale::German, QLocale::Germany));
    TSkemaFieldKW& stamp = Add("I_STAMP"); // date-time style domain
    TSkemaFieldKW& ts = Add("I_TS");
    TSkemaFieldKW& day = Add("I_DAY");
    auto& time = static_cast<TSkemaFieldKW&>(ds.AddField(S_CreateSkemaField(QStringLiteral("T"), FT::ftTime)));
    OpenAndAppend();
    const QDateTime midnight(QDate(2024, 12, 31), QTime(0, 0));
    // Day zero of the TDateTime calendar, which counts as "no date".
    const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));

    for (bool display : {true, false}) { // null and the zero date show nothing
        EXPECT_EQ(display ? stamp.DisplayText() : stamp.Text(), QString());
        stamp.SetAsDateTime(zero);
        EXPECT_EQ(display ? stamp.DisplayText() : stamp.Text(), QString());
        // Brings the field back to null, so that the second pass tests null again before the zero
        // date.
        stamp.Clear();
    }
    stamp.SetAsDateTime(midnight);
    ts.SetAsDateTime(midnight);
    EXPECT_EQ(stamp.DisplayText(), QStringLiteral("31.12.24 00:00:00"));
    // Without the date-time style a time of midnight is dropped, while 08:05:03 two lines below is
    // shown.
    EXPECT_EQ(ts.DisplayText(), QStringLiteral("31.12.24"));
    ts.SetAsDateTime(QDateTime(QDate(2024, 12, 31), QTime(8, 5, 3)));
    EXPECT_EQ(ts.DisplayText(), QStringLiteral("31.12.24 08:05:03"));
    stamp.SetDisplayFormat(QStringLiteral("yyyy/mm/dd"));
    EXPECT_EQ(stamp.DisplayText(), QStringLiteral("2024/12/31"));
    // The edit mask shapes Text and the display format shapes DisplayText; neither affects the
    // other. In these patterns mm is the month and nn the minutes.
    stamp.SetEditMask(QStringLiteral("dd-mm-yyyy hh:nn"));
    EXPECT_EQ(stamp.Text(), QStringLiteral("31-12-2024 00:00"));

    day.SetAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    EXPECT_EQ(day.DisplayText(), QStringLiteral("05.03.24"));
    EXPECT_EQ(day.Text(), QStringLiteral("05.03.24"));
    day.SetEditMask(QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(day.Text(), QStringLiteral("2024-03-05"));
    EXPECT_EQ(day.DisplayText(), QStringLiteral("05.03.24"));
    day.SetDisplayFormat(QStringLiteral("d.m.yyyy"));
    EXPECT_EQ(day.DisplayText(), QStringLiteral("5.3.2024"));

    time.SetValue(QTime(14, 7, 9));
    EXPECT_EQ(time.DisplayText(), QStringLiteral("14:07:09"));
}

TEST_F(SkemaFieldHelperTest, MemoStyleStringFieldsDefaultToTwentyCharacters)
{
    TSkemaFieldKW& memoStyle = Add("I_LONG");
    TSkemaFieldKW& normal = Add("I_NAME");
    EXPECT_EQ(memoStyle.Size(), 200);
    EXPECT_EQ(memoStyle.DisplayWidth(), 20);
    EXPECT_EQ(normal.DisplayWidth(), 10);
    Helper(memoStyle).HookToSkema(nullptr, nullptr);
    // Once unhooked, the field no longer knows the memo style and falls back to its size of 200.
    EXPECT_EQ(memoStyle.DisplayWidth(), 200);
}

// Typed text passes through the schema bank's set-text event in every class, and is stored unchanged
// without a handler.
TEST_F(SkemaFieldHelperTest, TypedTextGoesThroughTheSetTextEventInEveryClass)
{
    std::vector<TSkemaFieldKW*> fields;
    for (int i = 0; i <= int(FT::ftExtended); ++i) {
        auto f = S_CreateSkemaField(QStringLiteral("F%1").arg(i), FT(i), 10);
        if (!f)
            continue;
        // Every field is hooked to the same column whatever its type, so the handler sees the
        // domain CODE throughout.
        Helper(*f).HookToSkema(Link("I_NAME"), &source);
        // The dataset takes ownership; the raw pointer kept here is valid as long as ds holds the
        // field.
        fields.push_back(static_cast<TSkemaFieldKW*>(&ds.AddField(std::move(f))));
    }
    ASSERT_EQ(fields.size(), 30u); // the 24 classes over the 30 types they serve
    // Supplies a text the field's type can parse. It must stay parseable in upper case too,
    // because the handler below converts it: "true" becomes "TRUE", and the number and the date do
    // not change.
    auto typed = [](const db::Field& f) {
        if (db::IsNumericType(f.DataType()))
            return QStringLiteral("1");
        if (f.DataType() == FT::ftBoolean)
            return QStringLiteral("true");
        if (db::IsDateTimeType(f.DataType()))
            return QStringLiteral("2024-01-02 03:04:05");
        return QStringLiteral("abc");
    };
    QStringList calls;
    OpenAndAppend();
    // First pass, without a handler: the text has to arrive unchanged.
    for (TSkemaFieldKW* f : fields)
        f->SetText(typed(*f));
    EXPECT_EQ(fields.front()->AsString(), QStringLiteral("abc"));
    bank.OnFldSetText = [&](TDomainKW* d, db::Field* f, QString& text) {
        calls << d->Name() + u'/' + f->FieldName();
        text = text.toUpper();
    };
    for (TSkemaFieldKW* f : fields) {
        f->SetText(typed(*f));
        const FT t = f->DataType();
        // Types that keep the text itself must show the handler's version. The others store a
        // parsed value, so all that can be checked is that something was stored.
        if (db::IsTextType(t) || db::IsBinaryType(t) || t == FT::ftVariant || t == FT::ftADT)
            EXPECT_EQ(f->AsString(), QStringLiteral("ABC")) << f->FieldName().toStdString();
        else
            EXPECT_FALSE(f->IsNull()) << f->FieldName().toStdString();
    }
    EXPECT_EQ(calls.size(), 30);
    // The first type to get a class has the number 1, hence F1.
    EXPECT_EQ(calls.front(), QStringLiteral("CODE/F1"));
}
