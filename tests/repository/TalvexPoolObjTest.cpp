// The repository's object pool: one process-wide pool, the 52 registrations in entity order with the
// most-derived classes, lookups by index, and refusal of a meta file whose entities stand elsewhere.
#include "RepositoryTestSupport.h"

#include "generator/kwMetObjGen.h"

using namespace repotest;

namespace {

// Checks the pool that ties entities of the meta model to the classes built for them. The first
// two tests use the process-wide pool attached to RepoBank() and look its records up by position,
// entity index and entity name. The parameterised test reads a fresh meta model for each case,
// changes it in memory, hands it to a bank of its own and expects RegisterOwner to throw. The
// message has to match word for word, and the count of records left in the pool shows how far
// registration came.
TEST(ObjectPool, IsOneObjectAttachedToTheProgramsMetaBase)
{
    TObjectPool_Talvex* pool = ObjectPool_Talvex();
    EXPECT_EQ(pool, ObjectPool_Talvex());
    EXPECT_EQ(pool->Schemabank(), RepoBank());
    EXPECT_EQ(TDD_Table().Schemabank(), RepoBank());
    EXPECT_EQ(TV_DD_TableList().Schemabank(), RepoBank());

    const int records = pool->ObjectClassInfosCount();
    // The same bank is attached a second time; a pool that simply appended its registrations again
    // would go from 52 records to 104.
    pool->RegisterOwner(RepoBank());
    EXPECT_EQ(pool->ObjectClassInfosCount(), records) << "attaching again registers nothing twice";

    { // a second pool, freed by its owner, leaves the process-wide one alone
        auto second = std::make_unique<TObjectPool_Talvex>();
        EXPECT_NE(second.get(), pool);
    }
    EXPECT_EQ(ObjectPool_Talvex(), pool);
}

TEST(ObjectPool, RegistersTheMostDerivedClassesOfEveryEntityWithAClass)
{
    TObjectPool_Talvex* pool = ObjectPool_Talvex();
    // The result is dropped: the call is here for its effect, so that this test also works when
    // run without the one above.
    RepoBank();
    ASSERT_EQ(pool->ObjectClassInfosCount(), 52);
    // Starting at -1 lets entity 0 pass. The comparison is strict, so an entity registered twice
    // fails as well, while gaps are allowed.
    int previous = -1;
    for (int i = 0; i < pool->ObjectClassInfosCount(); ++i) {
        const TObjectPoolClassInfoKW* info = pool->GetObjectClassInfo(i);
        EXPECT_GT(info->Entity()->Idx(), previous) << "entity order";
        previous = info->Entity()->Idx();
    }
    EXPECT_EQ(pool->GetEntityObjClassByEntityIdx(17), EntityObjClassOf<TDD_SubjectArea_Table>());
    EXPECT_EQ(pool->GetEntityObjClassByEntityIdx(6), EntityObjClassOf<TDD_Field>());
    EXPECT_EQ(pool->GetEntityObjListClassByEntityIdx(6), EntityObjListClassOf<TDD_FieldList>());
    EXPECT_EQ(pool->GetEntityObjClassByEntityIdx(48), EntityObjClassOf<TV_DD_TreeNode_Type>());
    EXPECT_EQ(pool->GetEntityObjListClassByEntityName(QStringLiteral("V_DD_FIELD")),
              EntityObjListClassOf<TV_DD_FieldList>());
    // Entities 43 and 44 are valid indexes without a class, which gives null and no exception.
    // With the 52 registered ones they fill 0 to 53, so 54 is the first index past the end and
    // throws.
    EXPECT_EQ(pool->GetEntityObjClassByEntityIdx(43), nullptr);
    EXPECT_EQ(pool->GetEntityObjClassByEntityIdx(44), nullptr);
    EXPECT_TRUE(talvex::test::MessageOf([&] {
                    pool->GetEntityObjClassByEntityIdx(54);
                }).contains(QLatin1String("Index out of range")));
}

// The program's meta model, changed in memory (a file whose entities are out of name order is already
// refused by the meta-file reader; what reaches the pool is a model of another entity list).
struct TestModel : TModelsmithKW
{
    // Renumbering has to follow the exchange because it must see the new order. Swap(6, 7) puts
    // DD_FIELD_DESC at 6, where TDD_Field expects DD_FIELD.
    void Swap(int a, int b)
    {
        FLxtEntities.Exchange(a, b);
        RenumberEntities();
    }
};

// One row of the table: Name becomes the suffix of the test name, and Change is a lambda without
// captures, since it is stored as a plain function pointer.
struct AttachCase
{
    const char* Name;
    void (*Change)(TestModel&);
    int RecordsMade;
    const char* Message;
};

class Attaching : public testing::TestWithParam<AttachCase>
{
};

TEST_P(Attaching, AMetaModelThatDoesNotFitTheClassesIsRefusedNamingTheFirstMismatch)
{
    auto m = std::make_unique<TestModel>();
    m->SetMetaStreamFileName(QStringLiteral(TALVEX_META_FILE));
    m->ReadFromStream(false);
    // The change has to come before MetaAssign, which takes the model over and leaves m empty.
    GetParam().Change(*m);
    TSchemabankKW bank;
    bank.MetaAssign(std::move(m));
    // No delete may follow here: the bank frees the pool even though the attempt throws, and the
    // pool is still needed for the count below.
    auto* pool = new TObjectPool_Talvex; // the meta base owns it from the attempt on
    const QString message = talvex::test::MessageOf([&] { pool->RegisterOwner(&bank); });
    EXPECT_EQ(message, QLatin1String(GetParam().Message));
    EXPECT_EQ(pool->ObjectClassInfosCount(), GetParam().RecordsMade) << "the records made before the mismatch";
    EXPECT_NE(ObjectPool_Talvex(), pool);
}

// In the first two cases entities 0 to 5 still fit, so six records exist when entity 6 is refused.
// In the third, entity 0 already differs and no record is made.
INSTANTIATE_TEST_SUITE_P(
    MetaModel, Attaching,
    testing::Values(AttachCase{"TwoEntitiesSwapped", [](TestModel& m) { m.Swap(6, 7); }, 6,
                               "The meta file of project TALVEX does not fit this program: entity 6 is DD_FIELD_DESC, "
                               "but class TDD_Field was built for DD_FIELD.\nPlease install the meta file that came "
                               "with the program."},
                    AttachCase{"EntityRenamed",
                               [](TestModel& m) {
                                   // DD_FIELC sorts into the same place as DD_FIELD, so the entity
                                   // stays at 6 and only a comparison of names can find the
                                   // difference.
                                   m.RenameEntity(m.GetEntityByName(QStringLiteral("DD_FIELD")),
                                                  QStringLiteral("DD_FIELC"));
                                   m.CheckSortedEntities();
                               },
                               6,
                               "The meta file of project TALVEX does not fit this program: entity 6 is DD_FIELC, but "
                               "class TDD_Field was built for DD_FIELD.\nPlease install the meta file that came with "
                               "the program."},
                    AttachCase{"EntityAddedInFront",
                               [](TestModel& m) {
                                   // DD_AAA sorts ahead of DD_DATAELEMENT, so it takes index 0 and
                                   // moves the others up by one.
                                   m.AddEntityGen(QStringLiteral("DD_AAA"));
                                   m.CheckSortedEntities();
                               },
                               0,
                               "The meta file of project TALVEX does not fit this program: entity 0 is DD_AAA, but "
                               "class TDD_DataElement was built for DD_DATAELEMENT.\nPlease install the meta file "
                               "that came with the program."}),
    [](const testing::TestParamInfo<AttachCase>& info) { return std::string(info.param.Name); });

} // namespace
