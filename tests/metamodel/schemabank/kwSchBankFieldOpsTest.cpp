/*
 * Checks the static functions of TFieldSkemaHelperKW, which read a dataset field's metadata and
 * turn a query field's operator and value into SQL condition text. Plain fields come first, then
 * fields hooked to the metadata of the shared test model, then the condition texts per operator,
 * type and server. Most tests add their columns, open the dataset with one record, put an operator
 * and a value into a field through Qbe, and compare the generated strings exactly, blanks
 * included. Server kind, case sensitivity, options and locale all shape those strings, so a test
 * sets the ones it depends on before it builds a condition.
 */
#include "schemabank/kwSchBankFieldOps.h"

#include "../FieldTestModel.h"

using namespace talvex::test;
using Op = TSQLCompOperator;
using Role = TExtendedFieldTypeKW;
using FT = TFieldType;
using Ops = TFieldSkemaHelperKW;

// A db::Field without the helper interface still has to be usable: the getters answer null, a
// neutral enum value or false, and the name functions fall back on the field's own name. Setters
// and metadata checks throw instead.
TEST(FieldSkemaHelperPlainTest, PlainFieldsAnswerNeutrally)
{
    db::MemDataSet ds;
    // The setter messages below quote the dataset as well as the field, 'DS/Name', so the dataset
    // needs a name.
    ds.SetName(QStringLiteral("DS"));
    db::Field& f = ds.AddField(std::make_unique<db::Field>(QStringLiteral("Name"), FT::ftString, 10));
    EXPECT_EQ(Ops::FindSkemaHelperIntf(f), nullptr);
    EXPECT_EQ(Ops::AttributeLink(f), nullptr);
    EXPECT_EQ(Ops::MetaEntity(f), nullptr);
    EXPECT_EQ(Ops::MetaDomain(f), nullptr);
    EXPECT_EQ(Ops::RelatLinkMember(f), nullptr);
    EXPECT_EQ(Ops::RelatLink(f), nullptr);
    EXPECT_EQ(Ops::MetaSource(f), nullptr);
    EXPECT_EQ(Ops::Schemabank(f), nullptr);
    EXPECT_EQ(Ops::ExtendedFieldType(f), Role::extFType_Normal);
    EXPECT_EQ(Ops::SQLCompOperator(f), Op::SQLCompOp_Undefined);
    EXPECT_FALSE(Ops::ShowResolve(f));
    EXPECT_FALSE(Ops::ShowSQLCompOperator(f));
    EXPECT_FALSE(Ops::HasMeta(f));
    EXPECT_EQ(Ops::LabelShort(f), QStringLiteral("Name"));
    EXPECT_EQ(Ops::QualifiedLabel(f, QStringLiteral("T")), QStringLiteral("T.Name"));
    EXPECT_EQ(Ops::SQLColumnName(f, QStringLiteral("T")), QStringLiteral("T.Name"));
    // With an empty prefix the dot goes too: "T" gives T.Name, an empty string gives just Name.
    EXPECT_EQ(Ops::SQLColumnName(f, QString()), QStringLiteral("Name"));
    // The parameter name is QBE_, the field name in upper case, the dataset number and the line
    // number: Name with 2 and 0 becomes QBE_NAME_2_0.
    EXPECT_EQ(Ops::QBEParamName(f, 2, 0), QStringLiteral("QBE_NAME_2_0"));
    const std::string noIntf = "TFieldSkemaHelperKW: Field 'DS/Name' has no IFieldSkemaHelperIntfKW";
    // A plain field has nowhere to keep these settings, so each setter must throw rather than drop
    // the value silently.
    EXPECT_EQ(Message([&] { Ops::SetShowResolve(f, true); }), noIntf);
    EXPECT_EQ(Message([&] { Ops::SetShowSQLCompOperator(f, true); }), noIntf);
    EXPECT_EQ(Message([&] { Ops::SetSQLCompOperator(f, Op::SQLCompOp_Eq); }), noIntf);
    EXPECT_EQ(Message([&] { Ops::CheckMetaActive(f); }),
              "TFieldSkemaHelperKW.CheckMetaActive: Field 'Name' not connected to meta");
    // The metadata check runs before the boolean check, which is why the message names
    // CheckMetaActive and not CheckBoxValueChecked.
    EXPECT_EQ(Message([&] { Ops::CheckBoxValueChecked(f); }),
              "TFieldSkemaHelperKW.CheckMetaActive: Field 'Name' not connected to meta");
}

class FieldOpsTest : public FieldFixture
{
protected:
    // With this option on, a LIKE value gets a percent sign on its right: "ab" is searched as
    // 'ab%' in the condition cases below.
    FieldOpsTest() : options(TOptApplicationKW::ogQBERightPercent) {}

    // A QBE field of the column in the open dataset's one record, holding AValue under AOp.
    TSkemaFieldKW& Qbe(const char* ACol, Op AOp, const QVariant& AValue)
    {
        // The column must already have been added as a skema field, because neither the lookup
        // result nor the cast is checked. The dataset must also be open with its record appended,
        // since the value goes into that record.
        TSkemaFieldKW* f = static_cast<TSkemaFieldKW*>(ds.FindField(QString::fromLatin1(ACol)));
        f->SetValue(AValue);
        f->SetSQLCompOperator(AOp);
        return *f;
    }
    // Adds every column before opening, so a test calls this once with all the columns it needs
    // and only then fills them through Qbe.
    void OpenWith(std::initializer_list<const char*> ACols)
    {
        for (const char* c : ACols)
            Add(c, Role::extFType_QBE);
        OpenAndAppend();
    }

    // Held as a member so that the option covers the whole test body; googletest builds a new
    // fixture object for each test.
    OptionsGuard options;
};

TEST_F(FieldOpsTest, MetaAccessThroughTheInterface)
{
    TSkemaFieldKW& f = Add("I_PID", Role::extFType_QBE);
    TSkemaFieldKW& flag = Add("I_FLAG");
    TSkemaFieldKW& kind = Add("I_KIND");
    EXPECT_EQ(&Ops::SkemaHelperIntf(f), static_cast<IFieldSkemaHelperIntfKW*>(&f));
    EXPECT_EQ(Ops::AttributeLink(f), Link("I_PID"));
    EXPECT_EQ(Ops::MetaEntity(f), Entity("ITEM"));
    EXPECT_EQ(Ops::MetaDomain(f)->Name(), QStringLiteral("NUM"));
    EXPECT_EQ(Ops::LabelShort(f), QStringLiteral("Number"));
    EXPECT_EQ(Ops::MetaSource(f), &source);
    EXPECT_EQ(Ops::Schemabank(f), &bank);
    EXPECT_EQ(Ops::ExtendedFieldType(f), Role::extFType_QBE);
    EXPECT_TRUE(Ops::HasMeta(f));
    EXPECT_NO_THROW(Ops::CheckMetaActive(f));
    Ops::SetShowResolve(f, true);
    Ops::SetShowSQLCompOperator(f, true);
    EXPECT_TRUE(Ops::ShowResolve(f));
    EXPECT_TRUE(Ops::ShowSQLCompOperator(f));
    // The stub stands for a member of the relation behind the foreign key I_PID. Once attached,
    // the field must hand back both this member and the member's own relation link.
    MemberStub member(Link("I_PID")->FKeyRelat());
    Helper(f).AttachRelatLinkMember(&member);
    EXPECT_EQ(Ops::RelatLinkMember(f), &member);
    EXPECT_EQ(Ops::RelatLink(f), member.RelatLink());

    EXPECT_EQ(Ops::CheckBoxValueChecked(flag), QStringLiteral("Y"));
    EXPECT_EQ(Ops::CheckBoxValueUnChecked(flag), QStringLiteral("N"));
    // I_KIND has metadata, so it passes the check that stopped the plain field and fails only
    // because its domain is not boolean.
    EXPECT_EQ(Message([&] { Ops::CheckBoxValueChecked(kind); }),
              "TFieldSkemaHelperKW.CheckBoxValueChecked: Field 'I_KIND' is not a boolean type");
    EXPECT_EQ(Message([&] { Ops::CheckBoxValueUnChecked(kind); }),
              "TFieldSkemaHelperKW.CheckBoxValueUnChecked: Field 'I_KIND' is not a boolean type");
    // The stub is a local and dies before the fixture's fields, so it is detached here to leave no
    // field pointing at it.
    Helper(f).DetachRelatLinkMember(&member);
}

TEST_F(FieldOpsTest, FindFieldByAttributeLinkTakesTheFirstInListOrder)
{
    // An unhooked field placed first: the search has to pass over it, and it matters again for the
    // null link below.
    ds.AddField(std::make_unique<db::Field>(QStringLiteral("PLAIN"), FT::ftString, 5));
    TSkemaFieldKW& first = Add("I_NAME");
    auto& second =
        static_cast<TSkemaFieldKW&>(ds.AddField(S_CreateSkemaField(QStringLiteral("COPY"), FT::ftString, 10)));
    // Both fields now carry the same link, so only their order in the dataset decides which one is
    // found.
    Helper(second).HookToSkema(Link("I_NAME"), &source);
    EXPECT_EQ(Ops::FindFieldByAttributeLink(ds, Link("I_NAME")), &first);
    EXPECT_EQ(Ops::FindFieldByAttributeLink(ds, Link("I_CODE")), nullptr);
    // PLAIN has a null link itself, so a bare pointer comparison would return it here. A null
    // argument must find nothing.
    EXPECT_EQ(Ops::FindFieldByAttributeLink(ds, nullptr), nullptr);
}

// The null operators are complete without a value, while a comparison such as Eq counts as a
// condition only once the field is not null.
TEST_F(FieldOpsTest, ConditionDefinedForValuesAndForNullOperators)
{
    OpenWith({"I_SMALL"});
    const struct
    {
        Op op;
        QVariant value;
        bool defined;
    } cases[] = {{Op::SQLCompOp_n_Null, QVariant(), true},
                 {Op::SQLCompOp_Null, QVariant(), true},
                 {Op::SQLCompOp_Eq, QVariant(), false},
                 {Op::SQLCompOp_Eq, 3, true}};
    // All cases reuse the one field. Qbe overwrites both value and operator, so nothing carries
    // over from the case before.
    for (const auto& c : cases)
        EXPECT_EQ(Ops::QBEConditionDefined(Qbe("I_SMALL", c.op, c.value)), c.defined) << int(c.op);
}

// The conditions of one QBE field per operator and value, with table prefix "T", dataset 2, line 1.
struct ConditionCase
{
    const char* name;
    const char* column;
    Op op;
    QVariant value;
    const char* param; // with column; without it the part after the operator
    const char* paramNoColumn;
    // The trailing underscore only keeps the name apart from the QVariant member value.
    const char* value_; // SQLValueCondition with column
    const char* valueNoColumn;
    const char* literal; // SQLLiteralCondition with column
    // The readable form: it names the column by its label, such as T.Small for I_SMALL, and writes
    // the value as the user sees it, without padding and with dates in the locale's format.
    const char* display; // SQLDisplayCondition with column
    const char* displayNoColumn;
};

// googletest finds this overload by argument lookup and uses it to show the parameter; without it
// a failing case would be listed as raw bytes.
void PrintTo(const ConditionCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConditionTest : public FieldOpsTest, public ::testing::WithParamInterface<ConditionCase>
{
protected:
    // Fixes the display date as 05.03.24 on every machine. The SQL forms of the same date stay in
    // year-month-day order regardless of the locale.
    LocaleGuard locale{QLocale(QLocale::German, QLocale::Germany)};
};

TEST_P(ConditionTest, BuildsEveryForm)
{
    const ConditionCase& c = GetParam();
    // SQLite with mixed case sensitivity fixes the date literal as DATE('...') and keeps UPPER out
    // of the expected strings.
    UseServer(TSQLServerTypeKW::SQLServerSQLite, TSQLServerCaseSensitivityKW::SQLServerCaseSens_Mixed);
    OpenWith({c.column});
    TSkemaFieldKW& f = Qbe(c.column, c.op, c.value);
    f.SetShowSQLCompOperator(true); // the display condition never shows the operator prefix
    const QString t = QStringLiteral("T");
    EXPECT_EQ(Ops::SQLParamCondition(f, 2, 1, true, t), QString::fromUtf8(c.param));
    // Without the column, the parameter form keeps the blank that follows the operator, "
    // :QBE_I_SMALL_2_1", whereas the value form returns the bare value, "5".
    EXPECT_EQ(Ops::SQLParamCondition(f, 2, 1, false, t), QString::fromUtf8(c.paramNoColumn));
    EXPECT_EQ(Ops::SQLValueCondition(f, true, t), QString::fromUtf8(c.value_));
    EXPECT_EQ(Ops::SQLValueCondition(f, false, t), QString::fromUtf8(c.valueNoColumn));
    EXPECT_EQ(Ops::SQLLiteralCondition(f, true, t), QString::fromUtf8(c.literal));
    EXPECT_EQ(Ops::SQLDisplayCondition(f, true, t), QString::fromUtf8(c.display));
    EXPECT_EQ(Ops::SQLDisplayCondition(f, false, t), QString::fromUtf8(c.displayNoColumn));
    // Asked after all the builders have run, to show that they leave the field's role as it was.
    EXPECT_EQ(Ops::ExtendedFieldType(f), Role::extFType_QBE);
}

// Two rules need care. A fixed-length value is padded for Eq, so "ab" becomes 'ab  ', but not for
// LIKE, where blanks before the percent sign would spoil the prefix match. A date compared with
// LeEq moves to the next day with a strict operator: up to 2024-03-05 becomes < '2024-03-06', and
// the parameter name gains _N to mark the shifted value. Without the column, both the entered day
// and the plain parameter name remain.
INSTANTIATE_TEST_SUITE_P(
    Operators, ConditionTest,
    ::testing::Values(ConditionCase{"SmallintEq", "I_SMALL", Op::SQLCompOp_Eq, 5, "T.I_SMALL = :QBE_I_SMALL_2_1",
                                    " :QBE_I_SMALL_2_1", "T.I_SMALL = 5", "5", "T.I_SMALL = 5", "T.Small = '5'", "'5'"},
                      ConditionCase{"IntegerGtEq", "I_PID", Op::SQLCompOp_GtEq, 7, "T.I_PID >= :QBE_I_PID_2_1",
                                    " :QBE_I_PID_2_1", "T.I_PID >= 7", "7", "T.I_PID >= 7", "T.Number >= 7", "7"},
                      // The operator text keeps its blank on both sides, also at the end.
                      ConditionCase{"Null", "I_SMALL", Op::SQLCompOp_Null, QVariant(), "T.I_SMALL IS NULL ", "",
                                    "T.I_SMALL IS NULL ", "", "T.I_SMALL IS NULL ", "T.Small IS NULL ", ""},
                      ConditionCase{"NotNull", "I_SMALL", Op::SQLCompOp_n_Null, QVariant(), "T.I_SMALL IS NOT NULL ",
                                    "", "T.I_SMALL IS NOT NULL ", "", "T.I_SMALL IS NOT NULL ", "T.Small IS NOT NULL ",
                                    ""},
                      ConditionCase{"CharEqIsPadded", "I_CODE", Op::SQLCompOp_Eq, "ab", "T.I_CODE = :QBE_I_CODE_2_1",
                                    " :QBE_I_CODE_2_1", "T.I_CODE = 'ab  '", "'ab  '", "T.I_CODE = 'ab  '",
                                    "T.Chr = 'ab'", "'ab'"},
                      ConditionCase{"CharLikeIsNotPadded", "I_CODE", Op::SQLCompOp_Like, "ab",
                                    "T.I_CODE LIKE :QBE_I_CODE_2_1", " :QBE_I_CODE_2_1", "T.I_CODE LIKE 'ab%'", "'ab%'",
                                    "T.I_CODE LIKE 'ab%'", "T.Chr LIKE 'ab'", "'ab'"},
                      ConditionCase{"QuoteInCharValue", "I_CODE", Op::SQLCompOp_n_Eq, "x'--",
                                    "T.I_CODE <> :QBE_I_CODE_2_1", " :QBE_I_CODE_2_1", "T.I_CODE <> 'x''--'", "'x''--'",
                                    "T.I_CODE <> 'x''--'", "T.Chr <> 'x''--'", "'x''--'"},
                      ConditionCase{"QuoteInStringValue", "I_NAME", Op::SQLCompOp_Eq, "a' OR '1",
                                    "T.I_NAME = :QBE_I_NAME_2_1", " :QBE_I_NAME_2_1", "T.I_NAME = 'a'' OR ''1'",
                                    "'a'' OR ''1'", "T.I_NAME = 'a'' OR ''1'", "T.Code = 'a'' OR ''1'", "'a'' OR ''1'"},
                      // A day reaches to the start of the next, whatever time of day a row keeps.
                      ConditionCase{"Date", "I_DAY", Op::SQLCompOp_LeEq, QDate(2024, 3, 5), "T.I_DAY < :QBE_I_DAY_2_1_N",
                                    " :QBE_I_DAY_2_1", "T.I_DAY < '2024-03-06'", "'2024-03-05'",
                                    "T.I_DAY < DATE('2024-03-06')", "T.Day <= '05.03.24'", "'05.03.24'"},
                      ConditionCase{"RichTextIsEscaped", "I_RICH", Op::SQLCompOp_Eq, "\u00e9",
                                    "T.I_RICH = :QBE_I_RICH_2_1", " :QBE_I_RICH_2_1", "T.I_RICH = '\\''e9'", "'\\''e9'",
                                    "T.I_RICH = '\\''e9'", "T.Rich = '\u00e9'", "'\u00e9'"}));

// Date and time literals follow the server kind; the value form quotes them.
TEST_F(FieldOpsTest, LiteralConditionWritesTheServersDateLiterals)
{
    auto& stamp = static_cast<TSkemaFieldKW&>(ds.AddField(S_CreateSkemaField(QStringLiteral("I_TS"), FT::ftDateTime)));
    Helper(stamp).HookToSkema(Link("I_TS"), &source);
    Helper(stamp).SetExtendedFieldType(Role::extFType_QBE);
    auto& time = static_cast<TSkemaFieldKW&>(ds.AddField(S_CreateSkemaField(QStringLiteral("T"), FT::ftTime)));
    // Hooked to the same link as the stamp, yet its condition starts with T and holds only a time:
    // column name and literal kind follow the dataset field, not the linked attribute.
    Helper(time).HookToSkema(Link("I_TS"), &source);
    Helper(time).SetExtendedFieldType(Role::extFType_QBE);
    OpenAndAppend();
    Qbe("I_TS", Op::SQLCompOp_Gt, QDateTime(QDate(2024, 3, 5), QTime(6, 7, 8)));
    Qbe("T", Op::SQLCompOp_Eq, QTime(6, 7, 8));
    const struct
    {
        TSQLServerTypeKW server;
        const char* stamp;
        const char* time;
    } cases[] = {
        {TSQLServerTypeKW::SQLServerOracle, "I_TS > TO_DATE('05.03.2024 06:07:08','dd.mm.yyyy HH24:MI:SS')",
         "T = TO_DATE('06:07:08','HH24:MI:SS')"},
        {TSQLServerTypeKW::SQLServerSQLite, "I_TS > DATETIME('2024-03-05 06:07:08')", "T = TIME('06:07:08')"},
        {TSQLServerTypeKW::SQLServerMSSQL, "I_TS > CONVERT(datetime,'20240305 06:07:08')",
         "T = CONVERT(datetime,'06:07:08')"},
        {TSQLServerTypeKW::SQLServerDB2, "I_TS > '05.03.2024 06:07:08'", "T = '06:07:08'"},
    };
    // The values were entered once, before the loop. Only the server changes, so the literal has
    // to be formed at each call and not kept from an earlier one.
    for (const auto& c : cases) {
        UseServer(c.server, TSQLServerCaseSensitivityKW::SQLServerCaseSens_Mixed);
        EXPECT_EQ(Ops::SQLLiteralCondition(stamp, true, QString()), QString::fromLatin1(c.stamp));
        EXPECT_EQ(Ops::SQLLiteralCondition(time, true, QString()), QString::fromLatin1(c.time));
    }
    // The server is still DB2 from the last case, whose literal reads '05.03.2024 06:07:08'. The
    // value form keeps its year-first order all the same.
    EXPECT_EQ(Ops::SQLValueCondition(stamp, true, QString()), QStringLiteral("I_TS > '2024-03-05 06:07:08'"));
}

// A column searched upper-case is compared upper-cased on a server that seeks case-sensitively.
TEST_F(FieldOpsTest, UpperCaseSearchFollowsTheServer)
{
    using CS = TSQLServerCaseSensitivityKW;
    OpenWith({"I_NAME", "I_CODE"});
    // The quote in the value shows that doubling still happens inside the function call: o'k
    // becomes UPPER('o''k').
    TSkemaFieldKW& name = Qbe("I_NAME", Op::SQLCompOp_Eq, QStringLiteral("o'k"));
    TSkemaFieldKW& code = Qbe("I_CODE", Op::SQLCompOp_Eq, QStringLiteral("ab"));
    // Only a case-sensitive seek wraps the comparison, and then on both sides, since wrapping one
    // alone would miss mixed-case rows. Access uses UCASE, and DB2 also casts the parameter,
    // though not the literal.
    const struct
    {
        TSQLServerTypeKW server;
        CS seek;
        const char* param;
        const char* value;
    } cases[] = {
        {TSQLServerTypeKW::SQLServerOracle, CS::SQLServerCaseSens_Sensitive, "UPPER(I_NAME) = UPPER(:QBE_I_NAME_0_3)",
         "UPPER(I_NAME) = UPPER('o''k')"},
        {TSQLServerTypeKW::SQLServerDB2, CS::SQLServerCaseSens_Sensitive,
         "UPPER(I_NAME) = UPPER(CAST(:QBE_I_NAME_0_3 AS VARCHAR(10)))", "UPPER(I_NAME) = UPPER('o''k')"},
        {TSQLServerTypeKW::SQLServerAccess, CS::SQLServerCaseSens_Sensitive, "UCASE(I_NAME) = UCASE(:QBE_I_NAME_0_3)",
         "UCASE(I_NAME) = UCASE('o''k')"},
        {TSQLServerTypeKW::SQLServerMSSQL, CS::SQLServerCaseSens_Mixed, "I_NAME = :QBE_I_NAME_0_3", "I_NAME = 'o''k'"},
        {TSQLServerTypeKW::SQLServerOracle, CS::SQLServerCaseSens_Upper, "I_NAME = :QBE_I_NAME_0_3", "I_NAME = 'o''k'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.param);
        UseServer(c.server, c.seek);
        EXPECT_EQ(Ops::SQLParamCondition(name, 0, 3, true, QString()), QString::fromLatin1(c.param));
        EXPECT_EQ(Ops::SQLValueCondition(name, true, QString()), QString::fromLatin1(c.value));
        // I_CODE is not searched upper-case, so its condition stays the same under every server
        // and setting.
        EXPECT_EQ(Ops::SQLParamCondition(code, 0, 3, true, QString()), QStringLiteral("I_CODE = :QBE_I_CODE_0_3"));
    }
}

TEST_F(FieldOpsTest, SpecialFunctionHandlerRewritesColumnsAndValues)
{
    UseServer(TSQLServerTypeKW::SQLServerSQLite, TSQLServerCaseSensitivityKW::SQLServerCaseSens_Mixed);
    OpenWith({"I_SMALL"});
    TSkemaFieldKW& f = Qbe("I_SMALL", Op::SQLCompOp_Eq, 4);
    // The handler gets the text in stmt and replaces it in place. A condition calls it once for
    // the column and once for the value, told apart by type, so F( and P( show which call produced
    // which part.
    bank.OnQBESpecialFunc = [&](TDomainKW* d, db::Field* fld, QString& stmt, TSchemabankQBESpecFuncKW type) {
        EXPECT_EQ(d->Name(), QStringLiteral("SMALL"));
        EXPECT_EQ(fld, &f);
        stmt = (type == TSchemabankQBESpecFuncKW::skemaQBESpecFuncForFields ? QStringLiteral("F(")
                                                                            : QStringLiteral("P(")) +
               stmt + u')';
    };
    // The table prefix is already in the text when the handler sees it, hence F(A.I_SMALL) and not
    // A.F(I_SMALL).
    EXPECT_EQ(Ops::SQLParamCondition(f, 1, 0, true, QStringLiteral("A")),
              QStringLiteral("F(A.I_SMALL) = P(:QBE_I_SMALL_1_0)"));
    EXPECT_EQ(Ops::SQLValueCondition(f, true, QString()), QStringLiteral("F(I_SMALL) = P(4)"));
    EXPECT_EQ(Ops::SQLColumnName(f, QString()), QStringLiteral("F(I_SMALL)"));
}

// A foreign key that shows a resolved text is quoted in the display condition although it is a number.
TEST_F(FieldOpsTest, DisplayConditionQuotesResolvedKeys)
{
    OpenWith({"I_PID"});
    TSkemaFieldKW& f = Qbe("I_PID", Op::SQLCompOp_Eq, 7);
    MemberStub member(Link("I_PID")->FKeyRelat());
    Helper(f).AttachRelatLinkMember(&member);
    // An attached member alone changes nothing: until resolving is switched on, the key is
    // displayed as the bare number 7.
    EXPECT_EQ(Ops::SQLDisplayCondition(f, true, QString()), QStringLiteral("Number = 7"));
    f.SetShowResolve(true);
    EXPECT_EQ(Ops::SQLDisplayCondition(f, true, QString()), QStringLiteral("Number = 'resolved 7'"));
    // Resolving affects the display only. The search string must remain the stored key, as that is
    // what the column holds.
    EXPECT_EQ(Ops::SQLSearchString(f), QStringLiteral("7"));
    Helper(f).DetachRelatLinkMember(&member);
}
