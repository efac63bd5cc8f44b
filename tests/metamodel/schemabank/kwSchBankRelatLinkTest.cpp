/*
 * Tests the link between a child dataset's fields and the parent entity their foreign key refers
 * to, on a small model and parent rows held in memory. A link is built from one field, makes one
 * member per key column, and then serves two datasets of the parent: one for picking a row, one
 * for resolving a key into text. The schema bank caches these datasets per entity, and writes to
 * the entity outdate them. The fixture supplies the rows, creates the datasets on request and
 * records the address of each one destroyed, which lets tests check ownership. Fields come first,
 * then the link, then opening the child.
 */
#include "schemabank/kwSchBankRelatLink.h"

#include "../FieldTestModel.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "utils/kwError.h"

using namespace talvex::test;
using Role = TExtendedFieldTypeKW;
using Ops = TFieldSkemaHelperKW;

namespace {

QString L1(const char* AText)
{
    return QString::fromLatin1(AText);
}

// CUST    C_ID (key, resolved by C_NAME, with a resolve function), C_NAME
// PROD    PR_ID (key), PR_NAME; assist/resolve entity PROD_V, a view of both (PR_ID resolved by PR_NAME)
// ORD     O_ID (key), O_CID -> CUST, O_PRID -> PROD
// REGION  R_CTRY, R_REG (key), R_NAME
// AREA    A_CTRY, A_REG, A_CITY (key), A_NAME; A_CTRY, A_REG -> REGION
// SITE    S_ID (key), S_CTRY, S_REG, S_CITY; S_CTRY, S_REG -> REGION (their own key), all three -> AREA
std::unique_ptr<TModelsmithKW> BuildLinkModel()
{
    using S = TDomainKW_SubType;
    auto m = std::make_unique<TModelsmithKW>();
    TMetaProjectDefKW def(QStringLiteral("LINKS"));
    def.SQLServerDefForDesign().SetSQLServerType(TSQLServerTypeKW::SQLServerSQLite);
    m->ModelCreationPrepare(def);
    // Domains come before the tables, because columns look them up by name. The length of 30 for
    // NAME returns later as the display width of a resolved field.
    for (const auto& [name, type, len] :
         {std::tuple{"NUM", S::DomainKW_SubType_Integer32, 0}, std::tuple{"CODE", S::DomainKW_SubType_Varchar, 10},
          std::tuple{"NAME", S::DomainKW_SubType_Varchar, 30}}) {
        TDomainGenKW* d = m->AddDomainGen(L1(name));
        d->SetDomSubType(type);
        d->SetLen(quint16(len));
    }
    // Columns "NAME:DOMAIN[:Label]"; the first AKeyColumns form the primary key.
    const auto table = [&](const char* AName, int AKeyColumns, std::initializer_list<const char*> ACols) {
        TEntityGenKW* e = m->AddEntityGen(L1(AName));
        // The index is created empty and filled as the columns are added.
        TIndexKW* pk = m->AddIndexGen(e, QStringLiteral("PK_") + e->Name(), TIndexKW_Type::IndexKW_Type_PK, {});
        for (const char* col : ACols) {
            const QStringList p = L1(col).split(u':');
            TAttributeLinkGenKW* l = m->AddColumn(e, p[0], m->GetDomainByName(p[1]));
            if (p.size() > 2)
                l->SetLbl(p[2]);
            // The index's own member count serves as the counter. For REGION with two key columns,
            // R_CTRY and R_REG join at counts 0 and 1; at R_NAME the count is 2, so it stays out.
            // Key columns must therefore be listed first.
            if (pk->IndexMembersCount() < AKeyColumns) {
                // The key is recorded twice, as a flag on the physical attribute and as a member
                // of the index.
                static_cast<TAttributeGenKW*>(l->AttributePhys())->SetPKey(true);
                static_cast<TIndexMemberGenKW*>(m->AddIndexMember(pk))->SetAttributeLink(l);
            }
        }
        return e;
    };
    const auto col = [](TEntityKW* AEntity, const char* AName) {
        return static_cast<TAttributeLinkGenKW*>(AEntity->GetAttributeLinkByName(L1(AName)));
    };

    TEntityGenKW* cust = table("CUST", 1, {"C_ID:NUM", "C_NAME:NAME"});
    col(cust, "C_ID")->SetResolveAttributeLink(col(cust, "C_NAME"));
    // This flag lets the bank's OnAttributeResolve take part in C_ID's text. The view's PR_ID does
    // not get it, so the handler stays silent there.
    col(cust, "C_ID")->SetResolveIncFunc(true);
    TEntityGenKW* prod = table("PROD", 1, {"PR_ID:NUM", "PR_NAME:NAME"});
    TEntityGenKW* prodView = m->AddEntityGen(QStringLiteral("PROD_V"));
    prodView->SetObjType(TEntityKW_ObjType::EntityKW_View);
    TAttributeLinkGenKW* viewId = m->AddViewColumn(prodView, col(prod, "PR_ID"));
    // The resolve column is set on the view and not on PROD, so a product's name can be reached
    // only through PROD_V.
    viewId->SetResolveAttributeLink(m->AddViewColumn(prodView, col(prod, "PR_NAME")));
    // From now on a link to PROD works with the view: it is what the link reports as its parent
    // entity.
    prod->SetAssistResolveEntity(prodView);
    TEntityGenKW* ord = table("ORD", 1, {"O_ID:NUM", "O_CID:NUM:Customer", "O_PRID:NUM"});
    // In each pair the parent's column comes first and the child's second.
    m->AddRelatGen(cust, ord, QStringLiteral("R_CUST_ORD"), {{col(cust, "C_ID"), col(ord, "O_CID")}});
    m->AddRelatGen(prod, ord, QStringLiteral("R_PROD_ORD"), {{col(prod, "PR_ID"), col(ord, "O_PRID")}});

    TEntityGenKW* region = table("REGION", 2, {"R_CTRY:CODE", "R_REG:CODE", "R_NAME:NAME"});
    TEntityGenKW* area = table("AREA", 3, {"A_CTRY:CODE", "A_REG:CODE", "A_CITY:CODE", "A_NAME:NAME"});
    TEntityGenKW* site = table("SITE", 1, {"S_ID:NUM", "S_CTRY:CODE:Country", "S_REG:CODE:Region", "S_CITY:CODE:City"});
    m->AddRelatGen(region, area, QStringLiteral("R_REGION_AREA"),
                   {{col(region, "R_CTRY"), col(area, "A_CTRY")}, {col(region, "R_REG"), col(area, "A_REG")}});
    // S_CTRY and S_REG take part in this relationship and in the next one. Their own foreign key
    // is this one, while S_CITY belongs to the next alone; several tests rest on that difference.
    m->AddRelatGen(region, site, QStringLiteral("R_REGION_SITE"),
                   {{col(region, "R_CTRY"), col(site, "S_CTRY")}, {col(region, "R_REG"), col(site, "S_REG")}});
    m->AddRelatGen(area, site, QStringLiteral("R_AREA_SITE"),
                   {{col(area, "A_CTRY"), col(site, "S_CTRY")},
                    {col(area, "A_REG"), col(site, "S_REG")},
                    {col(area, "A_CITY"), col(site, "S_CITY")}});
    // Comes last, after all entities, indexes and relationships have been added.
    m->CompleteModel();
    return m;
}

// The rows of a parent entity, read again at every open; records its own end in AFreed.
class ParentRows : public db::MemDataSet
{
public:
    // Keeps a reference to the caller's list, so that list must outlive the dataset.
    ParentRows(QList<QVariantList> ARows, QList<const void*>& AFreed) : FRows(std::move(ARows)), FFreed(AFreed) {}
    ~ParentRows() override
    {
        // Closed here, while this class's rows and overrides still exist; in the base destructor
        // they would be gone.
        Close();
        FFreed.append(this);
    }

protected:
    void OpenRows() override
    {
        // Works on the stored rows without using them up, so closing and opening again gives the
        // same content. The values of a row must stand in the order of the fields.
        for (const QVariantList& r : FRows)
            AppendFetchedRow(r);
    }

private:
    QList<QVariantList> FRows;
    QList<const void*>& FFreed;
};

// Takes its rows, then refuses every change once locked.
class LockableDataSet : public OperatorDataSet
{
public:
    // Starts unlocked so that a test can put its row in first; locking earlier would refuse the
    // append as well.
    bool CanModify() const override { return !Locked; }
    bool Locked = false;
};

// The dataset layer's part as simply as it can be: datasets of all parent rows, positioned by key.
class TestRelatLink : public TRelatLinkKW
{
public:
    using Factory = std::function<std::unique_ptr<db::DataSet>(const TEntityKW& AEntity, const QString& APrefix)>;

    // An empty factory is enough for a link that is never asked for a dataset; calling it would
    // throw.
    TestRelatLink(db::DataSet& ADataSet, Factory AMake) : TRelatLinkKW(ADataSet), FMake(std::move(AMake)) {}

    // Counts attempts, including those that yield no dataset because Supported is off.
    int Made = 0;
    bool Supported = true;

protected:
    // The prefixes let a test see from a dataset's name which of the two kinds it was handed.
    std::unique_ptr<db::DataSet> CreateAssistDataSet() override { return Make(QStringLiteral("Ass_")); }
    std::unique_ptr<db::DataSet> CreateResolveDataSet() override { return Make(QStringLiteral("Res_")); }
    void SyncAssistDataSet(TRelatLinkMemberKW& AMember, db::DataSet* AAssDataSet, int /*AMaxRecords*/) override
    {
        // The null check has to come before Open. The record limit is ignored, since the few rows
        // are loaded in full.
        CheckAssistDSNotNil(AAssDataSet);
        AAssDataSet->Open();
        HideAssistFieldsFilledByMember(AMember);
    }
    bool SyncAssistDataSetAndLocateRecord(TRelatLinkMemberKW& AMember, db::DataSet* AAssDataSet,
                                          int AMaxRecords) override
    {
        SyncAssistDataSet(AMember, AAssDataSet, AMaxRecords);
        // The result tells whether the current key has a parent row; after a miss the dataset is
        // open but not on a matching row.
        return LocateKey(*AAssDataSet);
    }
    void ReleaseAssistDataSet(TRelatLinkMemberKW& /*AMember*/, db::DataSet* /*AAssDataSet*/) override {}
    bool SyncResolveDataSet(TRelatLinkMemberKW& /*AMember*/) override
    {
        // Asks the link for the dataset each time instead of keeping it, so an outdated one is
        // replaced before the search.
        db::DataSet* rds = ResolveDataSet();
        rds->Open();
        return LocateKey(*rds);
    }
    bool SyncResolveDataSetAllAssistFields(TRelatLinkMemberKW& AMember) override { return SyncResolveDataSet(AMember); }
    void FillDBLookupValues(TRelatLinkMemberKW& /*AMember*/, QStringList& /*AValues*/,
                            QStringList& /*ADisplayTexts*/) override
    {
    }

private:
    std::unique_ptr<db::DataSet> Make(const QString& APrefix)
    {
        // Needs a parent entity, so the link must have been built from a field before a dataset is
        // requested.
        ++Made;
        return Supported ? FMake(*ParentEntity(), APrefix) : nullptr;
    }
    bool LocateKey(db::DataSet& ADataSet) const
    {
        QStringList names;
        QVariantList values;
        for (int i = 0; i < RelatLinkMembersCount(); ++i) {
            names << GetRelatLinkMembers(i)->AssistAttrLink()->Name();
            values << GetRelatLinkMembers(i)->Value();
        }
        // For three key columns this searches "A_CTRY;A_REG;A_CITY" with a list of three values. A
        // single column takes the bare value, not a list of one.
        return ADataSet.Locate(names.join(u';'), values.size() == 1 ? values[0] : QVariant(values));
    }

    Factory FMake;
};

// Lets the clock pass every stamp made so far, so that the next stamp is later than all of them.
class RelatLinkTest : public FieldFixture
{
protected:
    RelatLinkTest() : FieldFixture(BuildLinkModel)
    {
        // Rows are keyed by entity name. PROD and PROD_V hold the same key 5 with different texts,
        // so the text shows which of the two was read.
        rows[QStringLiteral("CUST")] = {{1, QStringLiteral("Acme")}, {2, QStringLiteral("Bolt")}};
        rows[QStringLiteral("PROD")] = {{5, QStringLiteral("Pen")}};
        rows[QStringLiteral("PROD_V")] = {{5, QStringLiteral("Pen (view)")}};
        rows[QStringLiteral("REGION")] = {{"DE", "BY", "Bavaria"}, {"AT", "W", "Vienna"}};
        rows[QStringLiteral("AREA")] = {{"DE", "BY", "MUC", "Munich"}};
    }
    // The cached datasets report their end to this fixture: they go while it is still there.
    ~RelatLinkTest() override
    {
        // This class's members, freed among them, are destroyed before the base fixture's bank.
        // Datasets left in the bank's cache would then write to a list that no longer exists.
        links.clear();
        bank.Close();
    }

    // Hooked fields of the columns (separated by blanks), in this order.
    void Fields(const char* AEntity, const char* ACols, db::DataSet& ADataSet)
    {
        // The order given here is the order in the dataset; the domain input tests take field 0 as
        // their starting field.
        for (const QString& c : L1(ACols).split(u' ', Qt::SkipEmptyParts))
            AddHooked(ADataSet, Entity(AEntity)->GetAttributeLinkByName(c));
    }
    void Fields(const char* AEntity, const char* ACols) { Fields(AEntity, ACols, ds); }
    db::Field& Fld(const char* AName, const db::DataSet& ADataSet) const { return ADataSet.FieldByName(L1(AName)); }
    db::Field& Fld(const char* AName) const { return Fld(AName, ds); }

    TestRelatLink& NewLink(db::DataSet& ADataSet)
    {
        // Held by pointer so that references handed out earlier stay valid when the vector grows;
        // some tests use two or three links at once.
        links.push_back(
            std::make_unique<TestRelatLink>(ADataSet, [this](const TEntityKW& AEntity, const QString& APrefix) {
                return ParentDataSet(AEntity, APrefix);
            }));
        return *links.back();
    }
    // A link built for the field of the child dataset.
    TestRelatLink& Built(const char* AField, db::DataSet& ADataSet)
    {
        TestRelatLink& link = NewLink(ADataSet);
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. A failed build is
        // reported and the test runs on.
        EXPECT_TRUE(link.BuildRelatLinkByField(Fld(AField, ADataSet)));
        return link;
    }
    TestRelatLink& Built(const char* AField) { return Built(AField, ds); }

    std::unique_ptr<db::DataSet> ParentDataSet(const TEntityKW& AEntity, const QString& APrefix)
    {
        // An entity without an entry in rows gets an empty dataset.
        auto set = std::make_unique<ParentRows>(rows.value(AEntity.Name()), freed);
        set->SetName(APrefix + AEntity.Name());
        // The fields follow the entity's column order, and the values in rows have to be written
        // in the same order.
        for (TAttributeLinkKW* l : AEntity.AttributeLinksEnum())
            AddHooked(*set, l);
        // Handed over open, which is why tests of the closed state close it first.
        set->Open();
        return set;
    }

    // Content of the parent entities, by entity name; each new dataset takes its own copy.
    QHash<QString, QList<QVariantList>> rows;
    // Addresses in order of destruction. They are for comparison only and must not be
    // dereferenced.
    QList<const void*> freed;
    std::vector<std::unique_ptr<TestRelatLink>> links; // before the datasets' fields go
};

// The getter is passed as a member pointer, so one function lists the current, the assist or the
// resolve columns. Every member must have that column, since the result is dereferenced unchecked.
QString MemberColumns(const TRelatLinkKW& ALink, TAttributeLinkKW* (TRelatLinkMemberKW::*AColumn)() const)
{
    QStringList names;
    for (int i = 0; i < ALink.RelatLinkMembersCount(); ++i) {
        const TAttributeLinkKW* l = (ALink.GetRelatLinkMembers(i)->*AColumn)();
        names << l->Entity()->Name() + u'.' + l->Name();
    }
    return names.join(u' ');
}

// ---- Building

struct BuildCase
{
    const char* name;
    const char* entity;
    const char* columns; // the child dataset's fields
    const char* field;   // the one the link is built for
    // False does not mean empty: the members found before the missing field remain in the link.
    bool built;
    // The entity the link works with, which is the assist/resolve entity where the parent has one.
    const char* parent;
    const char* current; // the members' columns, "ENTITY.COLUMN" separated by blanks
    const char* assist;
    const char* resolve;
    const char* noTransfer; // per member: 'x' skips the column when a row is picked
};

void PrintTo(const BuildCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelatLinkBuildTest : public RelatLinkTest, public ::testing::WithParamInterface<BuildCase>
{
};

TEST_P(RelatLinkBuildTest, OneMemberPerKeyColumn)
{
    const BuildCase& c = GetParam();
    Fields(c.entity, c.columns);
    TestRelatLink& link = NewLink(ds);
    EXPECT_EQ(link.BuildRelatLinkByField(Fld(c.field)), c.built);
    // The relationship comes from the field's own foreign key and is set even when the build
    // fails.
    EXPECT_EQ(link.Relat(), Ops::AttributeLink(Fld(c.field))->FKeyRelat());
    EXPECT_EQ(link.ParentEntity(), Entity(c.parent));
    EXPECT_EQ(link.ChildEntity(), Entity(c.entity));
    EXPECT_EQ(link.Schemabank(), &bank);
    EXPECT_EQ(MemberColumns(link, &TRelatLinkMemberKW::CurrentAttrLink), L1(c.current));
    EXPECT_EQ(MemberColumns(link, &TRelatLinkMemberKW::AssistAttrLink), L1(c.assist));
    EXPECT_EQ(MemberColumns(link, &TRelatLinkMemberKW::ResolveAttrLink), L1(c.resolve));
    QString noTransfer;
    for (int i = 0; i < link.RelatLinkMembersCount(); ++i) {
        const TRelatLinkMemberKW* m = link.GetRelatLinkMembers(i);
        noTransfer += m->NoTransfer() ? u'x' : u'-';
        EXPECT_EQ(m->Index(), i);
        // The member of the field's own foreign key serves its texts; the others only ride along.
        const db::Field& f = *m->GetCurrentField();
        const TFieldSkemaHelperImplKW& h = Helper(f);
        // For the link of S_CITY, the columns S_CTRY and S_REG have REGION as their own foreign
        // key, so this link's members are merely additional on them. Index 0 is right because no
        // other link has been built on these fields.
        if (m->CurrentAttrLink()->FKeyRelat() == link.Relat())
            EXPECT_EQ(h.RelatLinkMember(), m) << i;
        else
            EXPECT_EQ(h.GetAdditionalRelatLinkMembers(0), m) << i;
    }
    EXPECT_EQ(noTransfer, L1(c.noTransfer));
    EXPECT_EQ(link.HasNoTransferAttributeLink(), noTransfer.contains(u'x'));
}

// Members follow the order of the key, not of the dataset: S_CITY S_REG S_CTRY still yields
// country, region, city. A parent key without a resolve column resolves to itself, as R_REG does.
// When S_REG is missing, the build stops with the country's member alone. In the link to AREA the
// pattern "xx-" means that country and region narrow the choice but are not overwritten; only the
// city is taken.
INSTANTIATE_TEST_SUITE_P(
    Links, RelatLinkBuildTest,
    ::testing::Values(BuildCase{"OneColumn", "ORD", "O_ID O_CID", "O_CID", true, "CUST", "ORD.O_CID", "CUST.C_ID",
                                "CUST.C_NAME", "-"},
                      BuildCase{"AssistResolveEntity", "ORD", "O_PRID", "O_PRID", true, "PROD_V", "ORD.O_PRID",
                                "PROD_V.PR_ID", "PROD_V.PR_NAME", "-"},
                      BuildCase{"TwoColumns", "SITE", "S_CTRY S_REG", "S_REG", true, "REGION", "SITE.S_CTRY SITE.S_REG",
                                "REGION.R_CTRY REGION.R_REG", "REGION.R_CTRY REGION.R_REG", "--"},
                      BuildCase{"SecondFieldMissing", "SITE", "S_CTRY S_CITY", "S_CTRY", false, "REGION", "SITE.S_CTRY",
                                "REGION.R_CTRY", "REGION.R_CTRY", "-"},
                      BuildCase{"ColumnsOfAnotherKeyOnlyNarrow", "SITE", "S_CITY S_REG S_CTRY", "S_CITY", true, "AREA",
                                "SITE.S_CTRY SITE.S_REG SITE.S_CITY", "AREA.A_CTRY AREA.A_REG AREA.A_CITY",
                                "AREA.A_CTRY AREA.A_REG AREA.A_CITY", "xx-"}));

TEST_F(RelatLinkTest, BuildingShapesAResolvedFieldForItsResolveText)
{
    Fields("ORD", "O_CID");
    // Has to be set before the build, because it is the build that sets the width and fetches the
    // resolve dataset.
    Ops::SetShowResolve(Fld("O_CID"), true);
    const TestRelatLink& link = Built("O_CID");
    EXPECT_EQ(Fld("O_CID").DisplayWidth(), 30); // C_NAME's length
    EXPECT_EQ(bank.ResolveDataSets().Count(), 1);
    // Resolving needs one dataset; the one for picking rows is not created until somebody asks for
    // it.
    EXPECT_EQ(link.Made, 1);
}

struct DomainInputCase
{
    const char* name;
    const char* entity;
    const char* columns;
    // As with the other builds, false may leave the members found so far in the link.
    bool built;
    const char* resolve;
};

void PrintTo(const DomainInputCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelatLinkDomainInputTest : public RelatLinkTest, public ::testing::WithParamInterface<DomainInputCase>
{
};

TEST_P(RelatLinkDomainInputTest, OneMemberPerPrimaryKeyColumn)
{
    const DomainInputCase& c = GetParam();
    Fields(c.entity, c.columns);
    TestRelatLink& link = NewLink(ds);
    db::Field& first = ds.Fields()[0];
    EXPECT_EQ(link.BuildRelatLinkByFieldForDomainInput(first), c.built);
    // No relationship is involved here: the entity's own primary key is used, so parent and child
    // are the same entity.
    EXPECT_EQ(link.Relat(), nullptr);
    EXPECT_EQ(link.ParentEntity(), Entity(c.entity));
    EXPECT_EQ(link.ChildEntity(), Entity(c.entity));
    EXPECT_EQ(MemberColumns(link, &TRelatLinkMemberKW::ResolveAttrLink), L1(c.resolve));
    // The view without a primary key gives no members at all, so there is nothing to look at in
    // that case.
    if (link.RelatLinkMembersCount() > 0) {
        const TRelatLinkMemberKW* m = link.GetRelatLinkMembers(0);
        EXPECT_EQ(m->AssistAttrLink(), m->CurrentAttrLink());
        EXPECT_EQ(Helper(first).RelatLinkMember(), m);
    }
}

// AREA has the key A_CTRY, A_REG, A_CITY. With A_REG missing the build ends after A_CTRY, although
// the field for A_CITY exists.
INSTANTIATE_TEST_SUITE_P(Links, RelatLinkDomainInputTest,
                         ::testing::Values(DomainInputCase{"Key", "CUST", "C_ID C_NAME", true, "CUST.C_NAME"},
                                           DomainInputCase{"NoPrimaryKey", "PROD_V", "PR_ID", false, ""},
                                           DomainInputCase{"KeyFieldMissing", "AREA", "A_CTRY A_CITY", false,
                                                           "AREA.A_CTRY"}));

TEST_F(RelatLinkTest, FieldRoleDecidesWhetherAPickedRowIsTaken)
{
    const struct
    {
        Role role;
        bool noTransfer;
    } cases[] = {{Role::extFType_Normal, true}, {Role::extFType_DomainInput, false}, {Role::extFType_QBE, false}};
    for (const auto& c : cases) {
        OperatorDataSet local;
        // An ordinary field must not have its record's own key overwritten by a picked row,
        // whereas input and query fields exist to receive such a value.
        AddHooked(local, Column("CUST", "C_ID"), c.role); // a key column without foreign key
        // Declared after the dataset and so destroyed before it, while the field is still there to
        // detach from.
        TestRelatLink link(local, {});
        ASSERT_TRUE(link.BuildRelatLinkByFieldForDomainInput(local.Fields()[0]));
        EXPECT_EQ(link.GetRelatLinkMembers(0)->NoTransfer(), c.noTransfer) << int(c.role);
    }
}

TEST_F(RelatLinkTest, MemberTextsOfTheLink)
{
    Fields("ORD", "O_CID");
    // Both entities' columns lie in one dataset. Each link picks out the ones its relationship
    // needs.
    Fields("SITE", "S_CTRY S_REG S_CITY");
    const TestRelatLink& one = Built("O_CID");
    const TestRelatLink& three = Built("S_CITY");
    EXPECT_EQ(one.GetRelatLinkMemberAsString(), QStringLiteral("Customer"));
    // The texts are the child columns' labels in key order, joined by a comma and a blank.
    EXPECT_EQ(three.GetRelatLinkMemberAsString(), QStringLiteral("Country, Region, City"));
    EXPECT_EQ(one.GetAssistOrderByAsDelimString(u','), QStringLiteral("C_ID"));
    // The order columns are the parent's, not the child's, and the caller chooses the delimiter.
    EXPECT_EQ(Built("S_REG").GetAssistOrderByAsDelimString(u';'), QStringLiteral("R_CTRY;R_REG"));
    EXPECT_EQ(three.GetAssistOrderByAsDelimString(u','), QStringLiteral("A_CTRY,A_REG,A_CITY"));
}

// ---- Display texts

struct DisplayCase
{
    const char* name;
    const char* column;
    Role role;
    QVariant key;
    bool handler; // OnAttributeResolve appends " #" and the key it was given
    const char* text;
    // Expected number of events; it stays 0 where a handler is installed but the resolve column
    // does not ask for it.
    int handlerCalls;
};

void PrintTo(const DisplayCase& c, std::ostream* os)
{
    *os << c.name;
}

class RelatLinkDisplayTest : public RelatLinkTest, public ::testing::WithParamInterface<DisplayCase>
{
};

TEST_P(RelatLinkDisplayTest, ResolvedTextOfTheKey)
{
    const DisplayCase& c = GetParam();
    TSkemaFieldKW& f = AddHooked(ds, Column("ORD", c.column), c.role);
    // Without this the field would show its plain key and the link would not be consulted.
    f.SetShowResolve(true);
    const TestRelatLink& link = Built(c.column);
    int calls = 0;
    if (c.handler)
        bank.OnAttributeResolve = [&](db::Field* AField, db::DataSet* ADataSet, QString& AText) {
            ++calls;
            // The mode is on while the handler runs, so a handler can tell a resolve from other
            // work; the last check of the test sees it off again.
            EXPECT_TRUE(link.IsResolveMode());
            EXPECT_EQ(ADataSet->Name(), QStringLiteral("Res_CUST"));
            // The handler gets the text already resolved and may extend it: key 1 arrives as
            // "Acme" and leaves as "Acme #1".
            AText += QStringLiteral(" #") + AField->AsString();
        };
    OpenAndAppend();
    f.SetValue(c.key);
    EXPECT_EQ(f.DisplayText(), L1(c.text));
    EXPECT_EQ(calls, c.handlerCalls);
    EXPECT_FALSE(link.IsResolveMode());
}

// An unknown key is marked, so 9 shows as "? 9". In a QBE field it shows bare, since a search
// value need not exist. A null key shows nothing. Product 5 takes its text from the view, whose
// column has no resolve function, so the installed handler is not called.
INSTANTIATE_TEST_SUITE_P(
    Links, RelatLinkDisplayTest,
    ::testing::Values(DisplayCase{"Found", "O_CID", Role::extFType_Normal, 2, false, "Bolt", 0},
                      DisplayCase{"Missing", "O_CID", Role::extFType_Normal, 9, false, "? 9", 0},
                      DisplayCase{"Null", "O_CID", Role::extFType_Normal, QVariant(), false, "", 0},
                      DisplayCase{"MissingInQBE", "O_CID", Role::extFType_QBE, 9, false, "9", 0},
                      DisplayCase{"ResolveFunction", "O_CID", Role::extFType_Normal, 1, true, "Acme #1", 1},
                      DisplayCase{"FromAssistResolveEntity", "O_PRID", Role::extFType_Normal, 5, true, "Pen (view)",
                                  0}));

TEST_F(RelatLinkTest, ResolveModeEndsWhenTheHandlerFails)
{
    Fields("ORD", "O_CID");
    Ops::SetShowResolve(Fld("O_CID"), true);
    const TestRelatLink& link = Built("O_CID");
    bank.OnAttributeResolve = [](db::Field*, db::DataSet*, QString&) { SchemabankError(QStringLiteral("bad")); };
    OpenAndAppend();
    Fld("O_CID").SetValue(1);
    EXPECT_EQ(Message([&] { Fld("O_CID").DisplayText(); }), "bad");
    // The mode must also end when an exception passes through, or the link would stay in resolve
    // mode for later calls.
    EXPECT_FALSE(link.IsResolveMode());
}

TEST_F(RelatLinkTest, NullMemberOfTwoShowsTheMarkOnTheOther)
{
    Fields("SITE", "S_CTRY S_REG");
    Ops::SetShowResolve(Fld("S_REG"), true);
    Built("S_REG");
    OpenAndAppend();
    Fld("S_REG").SetAsString(QStringLiteral("BY"));
    // With the country still null the key is incomplete and matches no row, so the region shows
    // with the mark. Once DE is set, DE/BY is found.
    EXPECT_EQ(Fld("S_REG").DisplayText(), QStringLiteral("? BY"));
    Fld("S_CTRY").SetAsString(QStringLiteral("DE"));
    EXPECT_EQ(Fld("S_REG").DisplayText(), QStringLiteral("BY")); // R_REG resolves to itself
}

TEST_F(RelatLinkTest, UnsupportedDatasetTypeGivesNoDatasetAndNoText)
{
    Fields("ORD", "O_PRID");
    Ops::SetShowResolve(Fld("O_PRID"), true);
    TestRelatLink& link = NewLink(ds);
    link.Supported = false;
    // The build succeeds even though no dataset can be made; the lack shows up when one is used.
    ASSERT_TRUE(link.BuildRelatLinkByField(Fld("O_PRID")));
    EXPECT_EQ(link.AssistDataSet(), nullptr);
    // A null dataset must not be put into the cache as if it were an entry.
    EXPECT_EQ(bank.AssistDataSets().Count(), 0);
    OpenAndAppend();
    Fld("O_PRID").SetValue(5);
    // Displaying the text needs the dataset, so the failure surfaces here as an error with a
    // message, not as an empty text.
    EXPECT_EQ(Message([&] { Fld("O_PRID").DisplayText(); }),
              "Error in TRelatLinkKW.CheckResolveDSNotNil\r\nResolveDataSet <ADataSet = nil> not initialized!");
}

// ---- Picking a row

TEST_F(RelatLinkTest, PickedRowFillsTheTakingColumnsLastFirst)
{
    Fields("SITE", "S_ID S_CTRY S_REG S_CITY");
    TestRelatLink& region = Built("S_REG");
    TestRelatLink& area = Built("S_CITY");
    ds.Open();
    // Values that differ from the picked row in each taking column, so a column that was not
    // written shows.
    ds.AppendRecord({1, "AT", "W", "X"});
    QStringList written;
    // The change events give the order of writing, which the final values alone could not show.
    for (const char* name : {"S_CTRY", "S_REG", "S_CITY"})
        Fld(name).OnChange = [&](db::Field& AField) { written << AField.FieldName(); };

    db::DataSet* regions = region.AssistDataSet();
    ASSERT_TRUE(regions->Locate(QStringLiteral("R_CTRY;R_REG"), QVariantList{"DE", "BY"}));
    // Called on one member, but the row is transferred for the whole link. The dataset goes from
    // browse to edit by itself.
    region.GetRelatLinkMembers(1)->TransferAssistRecord(regions);
    EXPECT_EQ(ds.State(), db::DataSetState::Edit);
    EXPECT_EQ(written, (QStringList{"S_REG", "S_CTRY"}));
    EXPECT_EQ(Fld("S_CTRY").AsString() + Fld("S_REG").AsString(), QStringLiteral("DEBY"));

    Fld("S_CTRY").SetAsString(QStringLiteral("AT")); // the area's narrowing columns stay as they are
    // Setting S_CTRY by hand has just fired its own event, which must not count as part of the
    // pick.
    written.clear();
    area.GetRelatLinkMembers(2)->TransferAssistRecordInternal();
    EXPECT_EQ(written, QStringList{"S_CITY"});
    // AREA's row says DE, but the record keeps AT: the narrowing column was skipped and the city
    // alone came over.
    EXPECT_EQ(Fld("S_CTRY").AsString() + Fld("S_CITY").AsString(), QStringLiteral("ATMUC"));
    EXPECT_FALSE(ds.ControlsDisabled());
}

TEST_F(RelatLinkTest, PickRefusesATargetThatCannotChange)
{
    LockableDataSet target;
    target.SetName(QStringLiteral("RO"));
    Fields("ORD", "O_CID", target);
    TestRelatLink& link = Built("O_CID", target);
    target.Open();
    target.AppendRecord({2});
    // Locked after the row is in, since a locked dataset refuses the append too.
    target.Locked = true;
    db::DataSet* custs = link.AssistDataSet();
    EXPECT_EQ(Message([&] { link.GetRelatLinkMembers(0)->TransferAssistRecord(custs); }),
              "TRelatLinkKW.TransferAssistRecord: Cannot modify target");
    // The refusal comes before any change: no edit was started and the old key 2 is still there.
    EXPECT_EQ(target.State(), db::DataSetState::Browse);
    EXPECT_EQ(Fld("O_CID", target).AsInteger(), 2);

    custs->Close();
    // The target is still locked, yet the message is about the closed assist dataset, so the
    // source is checked before the target.
    EXPECT_EQ(Message([&] { link.GetRelatLinkMembers(0)->TransferAssistRecord(custs); }),
              "Error in TRelatLinkKW.CheckAssistDSActive\r\nAssistDataSet Ass_CUST not initialized!");
}

TEST_F(RelatLinkTest, EarlierMembersFilled)
{
    Fields("SITE", "S_CTRY S_REG S_CITY");
    const TestRelatLink& area = Built("S_CITY");
    OpenAndAppend();
    const struct
    {
        QVariant ctry, reg;
        const char* filled; // per member
    } cases[] = {
        {QVariant(), QVariant(), "1--"}, {"DE", QVariant(), "11-"}, {QVariant(), "BY", "1--"}, {"DE", "BY", "111"}};
    for (const auto& c : cases) {
        Fld("S_CTRY").SetValue(c.ctry);
        Fld("S_REG").SetValue(c.reg);
        QString filled;
        for (int i = 0; i < area.RelatLinkMembersCount(); ++i)
            filled += area.GetRelatLinkMembers(i)->AreFirstRelatLinkMembersFilled() ? u'1' : u'-';
        EXPECT_EQ(filled, L1(c.filled)) << c.ctry.toString().toStdString() << "/" << c.reg.toString().toStdString();
    }
}

TEST_F(RelatLinkTest, AssistColumnsOfEarlierMembersAreHidden)
{
    Fields("SITE", "S_CTRY S_REG S_CITY");
    TestRelatLink& area = Built("S_CITY");
    db::DataSet* areas = area.AssistDataSet();
    areas->Close();
    // On a closed dataset the call must do nothing, so A_CTRY stays visible.
    area.HideAssistFieldsFilledByMember(*area.GetRelatLinkMembers(2));
    EXPECT_TRUE(Fld("A_CTRY", *areas).Visible()); // closed: nothing to hide
    area.GetRelatLinkMembers(2)->SyncAssistDataSet(areas, 100);
    QString visible;
    for (const char* name : {"A_CTRY", "A_REG", "A_CITY", "A_NAME"})
        visible += Fld(name, *areas).Visible() ? u'v' : u'-';
    // For the third member the columns of the first two are hidden; its own column and the
    // descriptive one remain for the user to choose by. The child dataset is not even open, so
    // this goes by position in the key.
    EXPECT_EQ(visible, QStringLiteral("--vv"));
    EXPECT_FALSE(areas->ControlsDisabled());
}

TEST_F(RelatLinkTest, ResolveRowMatchesTheCurrentKey)
{
    Fields("ORD", "O_CID");
    TestRelatLink& link = Built("O_CID");
    TRelatLinkMemberKW& m = *link.GetRelatLinkMembers(0);
    OpenAndAppend();
    Fld("O_CID").SetValue(2);
    // The dataset arrives open, so it is closed to show that a closed one counts as no match
    // instead of raising an error.
    link.ResolveDataSet()->Close();
    EXPECT_FALSE(link.IsAssistRecordMatchingMember(m));
    EXPECT_TRUE(m.SyncResolveDataSet());
    EXPECT_TRUE(link.IsAssistRecordMatchingMember(m));
    Fld("O_CID").SetValue(1);
    // Changing the key does not move the resolve dataset: it still stands on row 2 while the field
    // says 1, until the next sync.
    EXPECT_FALSE(link.IsAssistRecordMatchingMember(m));
}

TEST_F(RelatLinkTest, FreedFieldLeavesNoFieldInItsMember)
{
    auto local = std::make_unique<OperatorDataSet>();
    Fields("SITE", "S_CTRY S_REG S_CITY", *local);
    TestRelatLink& area = Built("S_CITY", *local);
    // The fields die before the link, the reverse of the usual order. Each member has to drop its
    // pointer and then read as null.
    local.reset();
    for (int i = 0; i < area.RelatLinkMembersCount(); ++i) {
        const TRelatLinkMemberKW* m = area.GetRelatLinkMembers(i);
        EXPECT_EQ(m->GetCurrentField(), nullptr);
        EXPECT_EQ(m->DataSet(), nullptr);
        EXPECT_TRUE(m->IsNull());
    }
    links.clear(); // detaching must not reach the freed fields
}

// ---- Checks

TEST_F(RelatLinkTest, DataSetChecks)
{
    OperatorDataSet closed;
    closed.SetName(QStringLiteral("Ass_X"));
    OperatorDataSet open;
    // One field definition is there so that the dataset has a structure to open with.
    open.FieldDefs().Add(QStringLiteral("K"), TFieldType::ftInteger);
    open.Open();
    using Check = void (*)(const db::DataSet*);
    const struct
    {
        Check check;
        const db::DataSet* set;
        // Each message names the check that raised it, and a null dataset is written as <ADataSet
        // = nil>. The NotNil checks let a closed dataset pass; the Active checks refuse it.
        const char* message;
    } cases[] = {
        {&TRelatLinkKW::CheckAssistDSActive, nullptr,
         "Error in TRelatLinkKW.CheckAssistDSActive\r\nAssistDataSet <ADataSet = nil> not initialized!"},
        {&TRelatLinkKW::CheckAssistDSActive, &closed,
         "Error in TRelatLinkKW.CheckAssistDSActive\r\nAssistDataSet Ass_X not initialized!"},
        {&TRelatLinkKW::CheckAssistDSActive, &open, "<no exception>"},
        {&TRelatLinkKW::CheckAssistDSNotNil, nullptr,
         "Error in TRelatLinkKW.CheckAssistDSNotNil\r\nAssistDataSet <ADataSet = nil> not initialized!"},
        {&TRelatLinkKW::CheckAssistDSNotNil, &closed, "<no exception>"},
        {&TRelatLinkKW::CheckResolveDSActive, nullptr,
         "Error in TRelatLinkKW.CheckResolveDSActive\r\nResolveDataSet <ADataSet = nil> not initialized!"},
        {&TRelatLinkKW::CheckResolveDSActive, &closed,
         "Error in TRelatLinkKW.CheckResolveDSActive\r\nResolveDataSet Ass_X not initialized!"},
        {&TRelatLinkKW::CheckResolveDSActive, &open, "<no exception>"},
        {&TRelatLinkKW::CheckResolveDSNotNil, nullptr,
         "Error in TRelatLinkKW.CheckResolveDSNotNil\r\nResolveDataSet <ADataSet = nil> not initialized!"},
        {&TRelatLinkKW::CheckResolveDSNotNil, &closed, "<no exception>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Message([&] { c.check(c.set); }), c.message);
}

// ---- The schema bank's cache

TEST_F(RelatLinkTest, LinksToOneEntityShareItsDatasets)
{
    OperatorDataSet other;
    Fields("ORD", "O_CID");
    Fields("ORD", "O_CID", other);
    TestRelatLink& first = Built("O_CID");
    TestRelatLink& second = Built("O_CID", other);
    db::DataSet* assist = first.AssistDataSet();
    EXPECT_EQ(assist->Name(), QStringLiteral("Ass_CUST"));
    // Same pointer, not just equal content: the second link finds the entry in the bank's cache.
    // Links must therefore not assume that the dataset is still on the row they left it on.
    EXPECT_EQ(second.AssistDataSet(), assist);
    EXPECT_EQ(second.ResolveDataSet(), first.ResolveDataSet());
    EXPECT_EQ(first.Made + second.Made, 2); // one resolve dataset at the first build, one assist dataset
    EXPECT_EQ(bank.AssistDataSets().Count(), 1);
    // The second link refers to a dataset local to this test, so it is dropped while that dataset
    // still exists.
    links.clear();
}

TEST_F(RelatLinkTest, WriteToTheParentRenewsItsDatasets)
{
    const struct
    {
        const char* field;
        const char* written; // the entity whose data were written
        // In the last row PROD is written while the link shows PROD_V: a write to the base entity
        // outdates the view's dataset as well.
        const char* parent;  // the entity the link's datasets show
    } cases[] = {{"O_CID", "CUST", "CUST"}, {"O_PRID", "PROD_V", "PROD_V"}, {"O_PRID", "PROD", "PROD_V"}};
    Fields("ORD", "O_CID O_PRID");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        TestRelatLink& link = Built(c.field);
        const db::DataSet* old = link.AssistDataSet();
        // Asking again without a write in between gives the same dataset, so what follows is due
        // to the write alone.
        EXPECT_EQ(link.AssistDataSet(), old);
        Entity(c.written)->SetLastDBDataChangeToNow();
        freed.clear();
        const int made = link.Made;
        const db::DataSet* renewed = link.AssistDataSet();
        EXPECT_EQ(link.Made, made + 1);
        // Exactly the old assist dataset is gone; the resolve dataset stays until it is asked for.
        // The pointers old and renewed are not compared, because a new object may be placed at the
        // address of the freed one.
        EXPECT_EQ(freed, QList<const void*>{old});
        EXPECT_EQ(renewed->Name(), QStringLiteral("Ass_") + L1(c.parent));
    }
}

TEST_F(RelatLinkTest, CacheEntryFollowsTheEntityAndItsAssistResolveEntity)
{
    const struct
    {
        const char* written;
        bool inStep;
    } cases[] = {{nullptr, true}, {"CUST", true}, {"PROD", false}, {"PROD_V", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written ? c.written : "-");
        // A list of its own for each case, separate from the bank's, so that an entry removed in
        // one case does not affect the next.
        TSchemabankDataSetListKW cache;
        TEntityKW* prod = Entity("PROD");
        const TSchemabankDataSetKW* entry = cache.Add(prod, ParentDataSet(*prod, QStringLiteral("Ass_")));
        EXPECT_EQ(entry->Entity(), prod);
        if (c.written) {
                Entity(c.written)->SetLastDBDataChangeToNow();
        }
        EXPECT_EQ(entry->InSyncWithLastDBDataChange(), c.inStep);
        EXPECT_EQ(cache.GetDataSetByEntity(prod, false), entry->DataSet()); // unchecked: always there
        // The checked search deletes an outdated entry together with its dataset. In those cases
        // entry points to nothing after this line and must not be used again.
        const db::DataSet* checked = cache.GetDataSetByEntity(prod, true);
        EXPECT_EQ(checked != nullptr, c.inStep);
        EXPECT_EQ(cache.Count(), c.inStep ? 1 : 0);
        EXPECT_EQ(cache.GetDataSetByEntity(Entity("CUST"), true), nullptr);
    }
}

// A write right after the entry was made (the same millisecond, in a tight loop) outdates it, and so
// does every later write: the cache follows a change counter, not the clock.
TEST_F(RelatLinkTest, AWriteInTheSameMillisecondOutdatesTheEntry)
{
    TEntityKW* cust = Entity("CUST");
    TSchemabankDataSetListKW cache;
    int stale = 0;
    for (int i = 0; i < 2000; ++i) {
        // Adding the same entity in each round works only because the checked search at the end of
        // the previous round removed the old entry; a second one would be refused.
        const TSchemabankDataSetKW* entry = cache.Add(cust, ParentDataSet(*cust, QStringLiteral("A")));
        EXPECT_TRUE(entry->InSyncWithLastDBDataChange());
        cust->SetLastDBDataChangeToNow();
        // Counted and not checked on the spot, so a failure gives one line with the total instead
        // of up to 2000.
        stale += entry->InSyncWithLastDBDataChange() ? 1 : 0;
        EXPECT_EQ(cache.GetDataSetByEntity(cust, true), nullptr);
    }
    EXPECT_EQ(stale, 0) << "entries served after a write";
}

TEST_F(RelatLinkTest, SecondEntryForAnEntityIsRefused)
{
    TSchemabankDataSetListKW cache;
    TEntityKW* cust = Entity("CUST");
    const TSchemabankDataSetKW* first = cache.Add(cust, ParentDataSet(*cust, QStringLiteral("A")));
    // Being outdated does not make room: the entry still occupies the entity's place until a
    // checked search or a removal takes it out.
    cust->SetLastDBDataChangeToNow(); // outdated, yet still the entity's entry
    auto second = ParentDataSet(*cust, QStringLiteral("B"));
    // Taken before the move, since second is empty afterwards.
    const void* secondAddress = second.get();
    EXPECT_EQ(Message([&] { cache.Add(cust, std::move(second)); }),
              "Internal error in TSchemabankDataSetKW.Add: 2 times added same entity");
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Items(0), first);
    // The refused dataset was passed with its ownership, so it is destroyed and not leaked, and
    // the first entry's dataset is untouched.
    EXPECT_EQ(freed, QList<const void*>{secondAddress});
}

TEST_F(RelatLinkTest, ListDeletesRemovesAndClearsInOrder)
{
    TSchemabankDataSetListKW cache;
    QList<const void*> made;
    for (const char* name : {"CUST", "PROD", "REGION", "AREA"}) {
        auto set = ParentDataSet(*Entity(name), QString());
        made << set.get();
        cache.Add(Entity(name), std::move(set));
    }
    cache.Delete(1);
    // After the deletion at index 1 the later entries move up, so Items(1) is now REGION, which
    // was added third.
    cache.Remove(cache.Items(1));
    EXPECT_EQ(freed, (QList<const void*>{made[1], made[2]}));
    cache.Clear();
    // Clear frees what is left in list order: CUST, then AREA.
    EXPECT_EQ(freed, (QList<const void*>{made[1], made[2], made[0], made[3]}));
    EXPECT_EQ(cache.Count(), 0);
}

TEST_F(RelatLinkTest, ClosingTheModelFreesTheCachedDatasets)
{
    // Close, and taking over another model, which must not keep datasets keyed by the old entities.
    for (const bool reassign : {false, true}) {
        SCOPED_TRACE(reassign ? "MetaAssign" : "Close");
        db::MemDataSet child;
        Fields("ORD", "O_CID", child);
        TestRelatLink& link = Built("O_CID", child);
        const void* assist = link.AssistDataSet();
        const void* resolve = link.ResolveDataSet();
        // The links go first, so that what is freed afterwards is down to the bank alone.
        links.clear();
        freed.clear();
        if (reassign)
            bank.MetaAssign(BuildLinkModel());
        else
            bank.Close();
        EXPECT_FALSE(source.Active()) << "its links would point into the closed model";
        EXPECT_EQ(bank.AssistDataSets().Count(), 0);
        EXPECT_EQ(bank.ResolveDataSets().Count(), 0);
        // Both cached datasets and nothing else: each was freed exactly once.
        EXPECT_TRUE(freed.contains(assist) && freed.contains(resolve) && freed.size() == 2);
        // Closing leaves the bank without a model, and the next round needs one to look up its
        // entities.
        if (!reassign)
            bank.MetaAssign(BuildLinkModel());
        // The change of model closed the source; it has to be open again before the next round
        // hooks fields to it.
        source.Open();
    }
}

} // namespace
