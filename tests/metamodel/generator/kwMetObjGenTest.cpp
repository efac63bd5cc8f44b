/*
 * Checks the generator layer on top of the plain meta model: type mapping, class options, setter
 * rules, file storage, cleanup and model type changes. Many tests take a small model from
 * BuildGenModel, change it through setters or through a callback that runs while it is being
 * built, and then inspect getters or caught messages. The file tests save through one fixture and
 * compare a second model, a dump or raw bytes. Entity and domain positions matter, since several
 * tests fetch DD_TABLE as entity 1 and CODE as domain 0.
 */
#include "generator/kwMetObjGen.h"

#include "../GenTestModel.h"
#include "../MetaTestModel.h"
#include "TestSupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using talvex::test::BuildGenModel;
using talvex::test::DumpModel;
using ST = TDomainKW_SubType;
using CO = TAttributeLinkKWClassOptKW;

namespace {

// Converts to std::string so that expectations can compare with plain literals and a failure
// prints readable text.
std::string MessageOf(const std::function<void()>& f) { return talvex::test::MessageOf(f).toStdString(); }

// One row of the mapping table. Length is both input and output, because the mapping may correct
// it: CHAR with length 0 comes back with length 1.
struct PhysTypeCase
{
    const char* text;
    TSQLServerTypeKW server;
    quint16 len;
    quint8 dec;
    ST expected;
    quint16 lenAfter;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// PhysTypeCase. The cast of dec matters: quint8 is a character type and would otherwise be printed
// as a character, not a number.
void PrintTo(const PhysTypeCase& c, std::ostream* os)
{
    *os << c.text << "/" << int(c.server) << "/" << c.len << "," << int(c.dec);
}

class PhysTypeTest : public ::testing::TestWithParam<PhysTypeCase>
{
};

TEST_P(PhysTypeTest, MapsToTheSubType)
{
    const PhysTypeCase& c = GetParam();
    TModelsmithKW m;
    // Design and runtime get the same server, so the result doesn't depend on which of the two
    // definitions the mapping consults.
    m.SQLServerDefForDesign().SetSQLServerType(c.server);
    m.SQLServerDefForRuntime().SetSQLServerType(c.server);
    TDomainGenKW* d = m.AddDomainGen(QStringLiteral("D"));
    // Length and decimals must be in place before the type name is applied, because they help
    // choose the result: NUMBER with length 4 gives Integer16, with length 10 Integer64.
    d->SetLen(c.len);
    d->SetDec(c.dec);
    // With false, a name that cannot be mapped ends as Unknown without an exception, which the
    // VARGRAPHIC and XMLTYPE rows rely on. PhysTypeErrorsTest passes true to get the exception.
    d->SetDomSubTypeByPhysTypeName(QLatin1String(c.text), false);
    EXPECT_EQ(d->DomSubType(), c.expected);
    EXPECT_EQ(d->Len(), c.lenAfter);
}

constexpr auto Ora = TSQLServerTypeKW::SQLServerOracle;
constexpr auto Ms = TSQLServerTypeKW::SQLServerMSSQL;
constexpr auto Acc = TSQLServerTypeKW::SQLServerAccess;

// The NUMBER rows sit at the edges of the integer sizes. Nine digits (999,999,999) fit 32 bits,
// ten may not; nineteen nines exceed the signed 64-bit maximum of about 9.22e18, so length 19
// becomes Numeric. Decimals also rule out an integer, as 10,2 shows. Other rows show that the
// server can change the result for the same name, that case and outer blanks are ignored, and that
// text with a length of 200 becomes Varchar instead of LongVarchar.
INSTANTIATE_TEST_SUITE_P(
    Rules, PhysTypeTest,
    ::testing::Values(PhysTypeCase{"varchar2", Ora, 30, 0, ST::DomainKW_SubType_Varchar, 30},
                      PhysTypeCase{"CHAR", Ora, 0, 0, ST::DomainKW_SubType_Char, 1},
                      PhysTypeCase{"CHAR", Ms, 0, 0, ST::DomainKW_SubType_Varchar, 1},
                      PhysTypeCase{"NUMBER", Ora, 4, 0, ST::DomainKW_SubType_Integer16, 4},
                      PhysTypeCase{"NUMBER", Ora, 9, 0, ST::DomainKW_SubType_Integer32, 9},
                      PhysTypeCase{"NUMBER", Ora, 10, 0, ST::DomainKW_SubType_Integer64, 10},
                      PhysTypeCase{"NUMBER", Ora, 19, 0, ST::DomainKW_SubType_Numeric, 19},
                      PhysTypeCase{"DECIMAL", Ora, 19, 0, ST::DomainKW_SubType_Decimal, 19},
                      PhysTypeCase{"NUMBER", Ora, 10, 2, ST::DomainKW_SubType_Numeric, 10},
                      PhysTypeCase{"VARNUM", Ora, 4, 0, ST::DomainKW_SubType_Integer16, 4},
                      PhysTypeCase{"VARGRAPHIC", Ora, 10, 0, ST::DomainKW_SubType_Unknown, 10},
                      PhysTypeCase{"LONG", Ora, 0, 0, ST::DomainKW_SubType_LongVarchar, 0},
                      PhysTypeCase{"LONG", Ms, 0, 0, ST::DomainKW_SubType_Unknown, 0},
                      PhysTypeCase{"BLOB", Ora, 0, 0, ST::DomainKW_SubType_OraBLOB, 0},
                      PhysTypeCase{"BLOB", Ms, 0, 0, ST::DomainKW_SubType_LongBinary, 0},
                      PhysTypeCase{" text ", Ms, 0, 0, ST::DomainKW_SubType_LongVarchar, 0},
                      PhysTypeCase{"text", Ms, 200, 0, ST::DomainKW_SubType_Varchar, 200},
                      PhysTypeCase{"LONG INTEGER", Acc, 0, 0, ST::DomainKW_SubType_Integer32, 0},
                      PhysTypeCase{"TIMESTAMP", Ms, 0, 0, ST::DomainKW_SubType_TimeStamp, 0},
                      PhysTypeCase{"XMLTYPE", Ora, 0, 0, ST::DomainKW_SubType_Unknown, 0}));

TEST(PhysTypeErrorsTest, UnknownServerAndUnknownType)
{
    TModelsmithKW m;
    // Unknown on the runtime definition is enough to make the conversion fail, before the
    // otherwise ordinary name INT matters.
    m.SQLServerDefForRuntime().SetSQLServerType(TSQLServerTypeKW::SQLServerUnknown);
    TDomainGenKW* d = m.AddDomainGen(QStringLiteral("D"));
    EXPECT_EQ(MessageOf([&] { d->SetDomSubTypeByPhysTypeName(QStringLiteral("INT"), true); }),
              "Servertype of Meta has to be defined for this action!");
    m.SQLServerDefForRuntime().SetSQLServerType(TSQLServerTypeKW::SQLServerOracle);
    // The message repeats the name as the caller spelled it, in lower case here, although matching
    // ignores case.
    EXPECT_EQ(MessageOf([&] { d->SetDomSubTypeByPhysTypeName(QStringLiteral("interval"), true); }),
              "Physical Type: interval cannot be converted to a valid meta domain type!");
    // After the failed conversion the domain holds Unknown, not some partly matched type.
    EXPECT_EQ(d->DomSubType(), ST::DomainKW_SubType_Unknown);
}

TEST(ClassOptionsTest, ConflictsAndEmptySets)
{
    using Set = TAttributeLinkKWClassOptSetKW;
    // Two conflicts are settled in one call: protected wins over public for the property, and
    // virtual wins over override for the accessors. Four options go in and two come out.
    EXPECT_EQ(TAttributeLinkGenKW::ValidateClassOptions({CO::alcloPtyProtected, CO::alcloPtyPublic,
                                                          CO::alcloSetGetVirtualProtected,
                                                          CO::alcloSetGetOverrideProtected}),
              (Set{CO::alcloPtyProtected, CO::alcloSetGetVirtualProtected}));
    // An option set is not left empty: having no options is expressed as alcloNoGen.
    EXPECT_EQ(TAttributeLinkGenKW::ValidateClassOptions({}), Set{CO::alcloNoGen});
    // The last argument chooses between adding (true) and removing (false). Adding alcloNoGen
    // pushes out the real options, and adding a real option pushes out alcloNoGen, so the two
    // don't coexist.
    EXPECT_EQ(TAttributeLinkGenKW::ValidateClassOption({CO::alcloPtyPublic}, CO::alcloNoGen, true), Set{CO::alcloNoGen});
    EXPECT_EQ(TAttributeLinkGenKW::ValidateClassOption({CO::alcloNoGen}, CO::alcloPtyProtected, true),
              Set{CO::alcloPtyProtected});
    // Removing the last real option would leave an empty set, so the result falls back to
    // alcloNoGen.
    EXPECT_EQ(TAttributeLinkGenKW::ValidateClassOption({CO::alcloPtyPublic}, CO::alcloPtyPublic, false),
              Set{CO::alcloNoGen});
}

TEST(GeneratorObjectsTest, SettersEnforceTheWriterRules)
{
    auto m = BuildGenModel();
    TEntityGenKW* field = static_cast<TEntityGenKW*>(m->GetEntityByName(QStringLiteral("DD_FIELD")));
    TEntityGenKW* table = static_cast<TEntityGenKW*>(m->GetEntityByName(QStringLiteral("DD_TABLE")));

    // Most used: one index per entity.
    auto* pk = static_cast<TIndexGenKW*>(field->GetIndexes(0));
    auto* ie = static_cast<TIndexGenKW*>(field->GetIndexes(1));
    // The order of these two calls is the point: marking the second index clears the mark on the
    // first, without an explicit SetMostUsed(false).
    pk->SetMostUsed(true);
    ie->SetMostUsed(true);
    EXPECT_FALSE(pk->MostUsed());
    EXPECT_TRUE(ie->MostUsed());

    // Assist/resolve entity: the new entity must hold the key columns.
    EXPECT_EQ(MessageOf([&] { field->SetAssistResolveEntity(field); }),
              "Assist/Resolve-Entity cannot be set to itself! Entity: DD_FIELD");
    // A column of the same name isn't enough. DD_TABLE has its own TABLENAME, yet it is refused as
    // the target for DD_FIELD, while the opposite direction below is accepted.
    EXPECT_EQ(MessageOf([&] { field->SetAssistResolveEntity(table); }),
              "Assist/Resolve-Entity cannot be set to new entity\nbecause the master Primary-Key-Index has an "
              "attribute TABLENAME\nwhich could not be found in new entity DD_TABLE");
    // Both refused calls leave the link unset, so the checks run before anything is assigned.
    EXPECT_EQ(field->AssistResolveEntity(), nullptr);
    table->SetAssistResolveEntity(field); // DD_FIELD refers to the key of DD_TABLE
    EXPECT_EQ(table->AssistResolveEntity(), field);

    auto* rel = m->GetRelats(0);
    // This relationship already pairs columns of its current parent with child columns. Changing
    // the parent would leave those pairs pointing at the wrong entity, so the setter refuses while
    // members exist.
    EXPECT_EQ(MessageOf([&] { rel->SetEntity_Parent(field); }),
              "TRelatGenKW: RelatMembers cannot exist if you try to change the parent entity!");
    // DD_FIELD is not a view, so its key columns can't be changed through the column link.
    EXPECT_EQ(MessageOf([&] { field->GetAttributeLinks(0)->SetPKey(true); }),
              "SetPKey on AttributeLink-Level only possible for Views!");

    TDomainGenKW* code = static_cast<TDomainGenKW*>(m->GetDomainByName(QStringLiteral("CODE")));
    code->SetPicture(QStringLiteral("@U"));
    // The setter completes a bare mask with the two further sections of an edit mask, so reading
    // it back gives a longer text than was set.
    EXPECT_EQ(code->Picture(), QStringLiteral("@U;1; "));
    code->SetModuleFileNameExt(QStringLiteral(" ext "));
    // Outer blanks are removed and the rest is upper-cased before storing, so the getter returns
    // the normalised form.
    EXPECT_EQ(code->ModuleFileNameExt(), QStringLiteral("EXT"));
}

TEST(GeneratorObjectsTest, ParentEntityIsReadAsAGeneratorEntity)
{
    auto m = BuildGenModel();
    EXPECT_EQ(m->GetRelats(0)->Entity_Parent(), m->GetEntityByName(QStringLiteral("DD_TABLE")));
    // A relationship without a parent yields null; the typecast check must let null through.
    TRelatGenKW orphan(nullptr, nullptr);
    EXPECT_EQ(orphan.Entity_Parent(), nullptr);
    TMetaKW plain;
    // Construction accepts an entity from a plain model. The mismatch surfaces when Entity_Parent
    // reads it as a generator entity, which is why the constructor stands outside MessageOf.
    TRelatGenKW foreign(plain.AddEntity(QStringLiteral("X")), nullptr);
    EXPECT_EQ(MessageOf([&] { foreign.Entity_Parent(); }), "Invalid class typecast");
}

TEST(GeneratorObjectsTest, ViewColumnKeepsAnOverrideNameOnlyWhenItDiffers)
{
    // The callback extends the model while BuildGenModel is still working on it, so the view is
    // part of the model that comes back.
    auto m = BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default, [](TModelsmithKW& g) {
        TEntityGenKW* view = g.AddEntityGen(QStringLiteral("V_DD_TABLE"));
        view->SetObjType(TEntityKW_ObjType::EntityKW_View);
        g.AddViewColumn(view, g.GetEntityByName(QStringLiteral("DD_TABLE"))->GetAttributeLinks(0),
                        QStringLiteral("NAME"));
    });
    TAttributeLinkGenKW* col =
        static_cast<TEntityGenKW*>(m->GetEntityByName(QStringLiteral("V_DD_TABLE")))->GetAttributeLinks(0);
    EXPECT_EQ(col->Name(), QStringLiteral("NAME"));
    // Setting the name of the underlying column clears the override instead of storing a copy.
    // Name() then falls back to the table column and still returns TABLENAME.
    col->SetName(QStringLiteral("TABLENAME"));
    EXPECT_EQ(col->Name(), QStringLiteral("TABLENAME"));
    EXPECT_TRUE(col->GetOverrideDef()->Name().isEmpty());
    // The comparison is case-sensitive: tablename differs from TABLENAME, so it is kept as an
    // override.
    col->SetName(QStringLiteral("tablename"));
    EXPECT_EQ(col->GetOverrideDef()->Name(), QStringLiteral("tablename"));
}

TEST(GeneratorObjectsTest, SecurityAreaTextForms)
{
    TModelsmithKW m;
    TSecurityAreaGenKW* a = m.AddSecurityAreaGen();
    // In the form separated by # signs, empty parts keep their place: ID, an empty description,
    // sort number 3, then three empty parts.
    a->ReadFromString(QStringLiteral("ID##3###"));
    EXPECT_EQ(a->SecID(), QStringLiteral("ID"));
    EXPECT_TRUE(a->SecDescr().isEmpty());
    EXPECT_EQ(a->SortID(), 3);
    // The same six values can also arrive padded with blanks and without separators. Writing uses
    // the # form and drops the padding, so the text that was read is not reproduced literally.
    a->ReadFromString(QStringLiteral("AB   DESC 12         S1   S2   S3"));
    EXPECT_EQ(a->WriteToString(), QStringLiteral("AB#DESC#12#S1#S2#S3"));
    TSecurityAreaGenKW* b = m.AddSecurityAreaGen();
    b->ReadFromString(a->WriteToString());
    EXPECT_EQ(b->WriteToString(), a->WriteToString());
    // The sort number 70000 is beyond 65535 and must raise an exception rather than wrap round to
    // a smaller number.
    EXPECT_THROW(b->ReadFromString(QStringLiteral("A#B#70000#C#D#E")), Exception);
}

// GoogleTest creates a new fixture object for each test, so the fixed file name can't collide
// between tests. The directory and the saved file disappear with the fixture.
class GenFileTest : public ::testing::Test
{
protected:
    // Deletes an earlier stream before writing, so the file holds just this save. The model keeps
    // the path as its stream name, and the caller gets it back to open the file itself.
    QString Save(TModelsmithKW& m)
    {
        const QString path = dir.path() + QStringLiteral("/TALVEX.mta");
        m.SetMetaStreamFileName(path);
        m.DeleteStreamIfExists();
        m.WriteToStream();
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(GenFileTest, SavedModelReadsBackWithItsGeneratorData)
{
    auto m = BuildGenModel();
    TEntityGenKW* table = m->GetEntities(1);
    table->ObjClassName = QStringLiteral("TMyTable");
    table->UserListClassName = QStringLiteral("TMyTables");
    // The word nogen is not kept as an extension. It switches ClassNoGen on and leaves the
    // extension empty, and both effects are checked after reading back.
    table->SetModuleFileNameExt(QStringLiteral("nogen"));
    table->GetAttributeLinks(1)->SetClassOptions({CO::alcloPtyProtected, CO::alcloSetGetOverrideProtected});
    TDomainGenKW* code = m->GetDomains(0);
    code->AttrLinkObjClassName = QStringLiteral("TCodeObj");
    code->SetModuleFileNameExt(QStringLiteral("TAL"));
    const QString path = Save(*m);

    TModelsmithKW read;
    read.SetMetaStreamFileName(path);
    read.ReadFromStream(false);
    // The dump compares the models as a whole; the expectations that follow look at individual
    // generator values.
    EXPECT_EQ(DumpModel(read).toStdString(), DumpModel(*m).toStdString());
    TEntityGenKW* t = read.GetEntities(1);
    EXPECT_EQ(t->ObjClassName, QStringLiteral("TMyTable"));
    EXPECT_EQ(t->UserListClassName, QStringLiteral("TMyTables"));
    EXPECT_TRUE(t->ModuleFileNameExt().isEmpty());
    EXPECT_TRUE(t->ClassNoGen);
    EXPECT_EQ(t->GetAttributeLinks(1)->ClassOptions(),
              (TAttributeLinkKWClassOptSetKW{CO::alcloPtyProtected, CO::alcloSetGetOverrideProtected}));
    // Column 0 was not touched, so it must return with the default options. This also shows that
    // the options of column 1 did not slip onto its neighbour.
    EXPECT_EQ(t->GetAttributeLinks(0)->ClassOptions(), TAttributeLinkGenKW::DefaultClassOptionsSet());
    EXPECT_EQ(read.GetDomains(0)->AttrLinkObjClassName, QStringLiteral("TCodeObj"));
    EXPECT_EQ(read.GetDomains(0)->ModuleFileNameExt(), QStringLiteral("TAL"));
    EXPECT_EQ(read.MetaModelType(), TMetaModelTypeKW::mtamodel_UndefModel);

    // A plain model reads the same file and leaves the generator data alone.
    TMetaKW plain;
    plain.SetMetaStreamFileName(path);
    plain.ReadFromStream(false);
    EXPECT_EQ(DumpModel(plain).toStdString(), DumpModel(*m).toStdString());
}

// The generator data closes the file: per domain four texts and the no-generation byte, per entity seven
// texts, the no-generation byte and one option byte per column, then the model type.
TEST_F(GenFileTest, GeneratorDataIsWrittenAfterTheBodyByteForByte)
{
    auto m = BuildGenModel();
    TDomainGenKW* code = static_cast<TDomainGenKW*>(m->GetDomainByName(QStringLiteral("CODE")));
    code->AttrLinkBaseClassName = QStringLiteral("TBase");
    code->AttrLinkObjClassName = QStringLiteral("TCodeObj");
    code->AttrLinkUserClassName = QStringLiteral("TCodeUser");
    code->SetModuleFileNameExt(QStringLiteral(" tal "));
    static_cast<TDomainGenKW*>(m->GetDomainByName(QStringLiteral("FLAG")))
        ->SetModuleFileNameExt(QStringLiteral("nogen"));
    TEntityGenKW* table = static_cast<TEntityGenKW*>(m->GetEntityByName(QStringLiteral("DD_TABLE")));
    table->BaseClassName = QStringLiteral("TB");
    table->ObjClassName = QStringLiteral("TO");
    table->UserClassName = QStringLiteral("TU");
    table->SetModuleFileNameExt(QStringLiteral("x"));
    table->BaseListClassName = QStringLiteral("TBL");
    table->ObjListClassName = QStringLiteral("TOL");
    table->UserListClassName = QStringLiteral("TUL");
    table->GetAttributeLinks(1)->SetClassOptions({CO::alcloPtyProtected, CO::alcloSetGetOverrideProtected});
    QFile file(Save(*m));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));

    // A text with its 32-bit little-endian byte count.
    const auto str = [](const char* s) {
        const QByteArray text(s);
        // Just the lowest count byte is filled, which is enough for texts shorter than 256 bytes.
        // For example, TB becomes 02 00 00 00 54 42.
        const char count[4] = {char(text.size()), 0, 0, 0};
        return talvex::test::Hex(QByteArray(count, 4) + text);
    };
    const QString none = str("");
    const QString tableTexts = str("TB") + str("TO") + str("TU") + str("X") + str("TBL") + str("TOL") + str("TUL");
    // Order is fixed: domains, then entities, then the model type. Columns with default options
    // store 0C; the second column of DD_TABLE stores 12, two bits for its two options. FLAG was
    // set to nogen, so its extension text is empty and its byte is 01.
    const QString expected = str("TBase") + str("TCodeObj") + str("TCodeUser") + str("TAL") + "00" // CODE
                             + none + none + none + none + "01"                                    // FLAG: NOGEN
                             + none + none + none + none + "00"                                    // NUM
                             + none + none + none + none + none + none + none + "00" + "0C0C0C"    // DD_FIELD
                             + tableTexts + "00" + "0C12"                                          // DD_TABLE
                             + "00"; // undefined model type
    // Compares just the tail of the file, measured in hex digits, so the body before the generator
    // data may change without breaking this test.
    EXPECT_EQ(talvex::test::Hex(file.readAll()).right(expected.size()).toStdString(), expected.toStdString());
}

TEST_F(GenFileTest, FileWithoutGeneratorDataIsRefused)
{
    auto m = BuildGenModel();
    const QString path = Save(*m);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Three bytes are the model type and the option bytes of both DD_TABLE columns, so reading
    // runs out of data inside the generator part, after an intact body.
    ASSERT_TRUE(f.resize(f.size() - 3)); // cut into the last entity's column options
    f.close();
    TModelsmithKW read;
    read.SetMetaStreamFileName(path);
    EXPECT_THROW(read.ReadFromStream(false), std::exception);
    // A read that fails partway must not leave the model marked as active.
    EXPECT_FALSE(read.Active());
}

TEST(CleanUpTest, NeighbouringRelationshipMembersWithASharedColumnGo)
{
    auto m = BuildGenModel();
    TEntityKW* p = m->GetEntityByName(QStringLiteral("DD_TABLE"));
    TEntityKW* c = m->GetEntityByName(QStringLiteral("DD_FIELD"));
    TAttributeLinkKW* p1 = p->GetAttributeLinks(0);
    TAttributeLinkKW* p2 = p->GetAttributeLinks(1);
    TAttributeLinkKW* c1 = c->GetAttributeLinks(0);
    TAttributeLinkKW* c2 = c->GetAttributeLinks(1);
    // Each pair shares a column with the one before it: the second repeats p1, the third repeats
    // c2. The third has nothing in common with the first, yet it goes too, so a member is judged
    // against its original neighbour even if that neighbour is itself removed.
    TRelatKW* r = m->AddRelatGen(p, c, QStringLiteral("R"), {{p1, c1}, {p1, c2}, {p2, c2}});
    m->CleanERwinMultipleRelationshipMembers();
    ASSERT_EQ(r->RelatMembersCount(), 1);
    EXPECT_EQ(r->GetRelatMembers(0)->AttrLink_Child(), c1);
}

TEST(CleanUpTest, DuplicateColumnsMergeIntoTheFirst)
{
    auto m = BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default, [](TModelsmithKW& g) {
        TEntityKW* t = g.GetEntityByName(QStringLiteral("DD_FIELD"));
        TDomainKW* num = g.GetDomainByName(QStringLiteral("NUM"));
        // DD_FIELD already has a POS column, so this one is a true duplicate. The lower-case pos
        // added next is a different name to the cleanup and has to survive.
        auto* dup = g.AddColumn(t, QStringLiteral("POS"), num);
        g.AddColumn(t, QStringLiteral("pos"), num);
        g.AddIndexGen(t, QStringLiteral("IE_DUP"), TIndexKW_Type::IndexKW_Type_IE, {dup});
    });
    // Counted after the callback has added its columns, so the expected drop of one is the merged
    // duplicate alone.
    const int attributes = m->AttributesCount();
    m->CleanERwinMultipleAttributes();
    TEntityKW* t = m->GetEntityByName(QStringLiteral("DD_FIELD"));
    QStringList names;
    t->GetAttributeLinkNames(names);
    EXPECT_EQ(names, (QStringList{"TABLENAME", "FIELDNAME", "POS", "pos"}));
    EXPECT_EQ(m->AttributesCount(), attributes - 1);
    // The index was built on the duplicate. Its member must now point to the surviving POS, or it
    // would refer to a column that has left the entity.
    EXPECT_EQ(t->GetIndexByName(QStringLiteral("IE_DUP"))->GetIndexMembers(0)->AttributeLink(),
              t->GetAttributeLinkByName(QStringLiteral("POS")));
}

TEST(CleanUpTest, ViewColumnsAndResolveLinksFollowTheMergedColumn)
{
    // Filled inside the callback, which is why it captures by reference. Both columns outlive the
    // cleanup, since it takes out the duplicate they refer to and not the columns themselves.
    TAttributeLinkKW* viewCol = nullptr;
    TAttributeLinkKW* resolving = nullptr;
    auto m = BuildGenModel(QStringLiteral("TALVEX"), TLanguageKW::language_default, [&](TModelsmithKW& g) {
        TEntityKW* t = g.GetEntityByName(QStringLiteral("DD_FIELD"));
        auto* dup = g.AddColumn(t, QStringLiteral("TABLENAME"), g.GetDomainByName(QStringLiteral("NUM")));
        resolving = t->GetAttributeLinkByName(QStringLiteral("FIELDNAME"));
        // Aims the resolve link at the duplicate on purpose, so that the merge has to redirect it.
        static_cast<TAttributeLinkGenKW*>(resolving)->SetResolveAttributeLink(dup);
        TEntityGenKW* view = g.AddEntityGen(QStringLiteral("V_FIELD"));
        view->SetObjType(TEntityKW_ObjType::EntityKW_View);
        viewCol = g.AddViewColumn(view, dup, QStringLiteral("TAB"));
    });
    m->CleanERwinMultipleAttributes();
    TAttributeLinkKW* kept = m->GetEntityByName(QStringLiteral("DD_FIELD"))->GetAttributeLinkByName(QStringLiteral("TABLENAME"));
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(m->GetEntityByName(QStringLiteral("DD_FIELD"))->AttributeLinksCount(), 3);
    // The view column moves to the surviving column but keeps its own name TAB, so users of the
    // view see no change.
    EXPECT_EQ(viewCol->AttributeLink(), kept);
    EXPECT_EQ(viewCol->Name(), "TAB");
    EXPECT_EQ(resolving->ResolveAttributeLink(), kept);
}

TEST(ModelTypeTest, ChecksAndTransformations)
{
    auto m = BuildGenModel();
    QStringList lines;
    // A refused check returns false and explains itself in the list: a heading, an empty line,
    // then the reason split over two lines.
    EXPECT_FALSE(m->CheckTransformToMetaModelType(TMetaModelTypeKW::mtamodel_BaseModel, &lines));
    EXPECT_EQ(lines, (QStringList{"Checking for transform to 'base model type' starts ...", "",
                                  "cannot transform from a 'undefined model type'", "to a 'base model type'!"}));
    m->TransformToMetaModelType(TMetaModelTypeKW::mtamodel_UndefModel, nullptr); // the current type: nothing
    // The transformation raises the same kind of reason as an exception, with the two lines joined
    // by a line break.
    EXPECT_EQ(MessageOf([&] { m->TransformToMetaModelType(TMetaModelTypeKW::mtamodel_RefModel, nullptr); }),
              "cannot transform from a 'undefined model type'\nto a 'reference model type'!");

    // Forced: the check fills what it can and the model becomes an application model.
    m->TransformToMetaModelType(TMetaModelTypeKW::mtamodel_ApplModelForced, nullptr);
    EXPECT_EQ(m->MetaModelType(), TMetaModelTypeKW::mtamodel_ApplModelForced);
    const TEntityGenKW* table = m->GetEntities(1);
    // Names left empty are derived from the table name: T, TALVEX and DD_TABLE give the object
    // class, while the base class leaves out the middle part.
    EXPECT_EQ(table->ObjClassName, QStringLiteral("TTALVEXDD_TABLE"));
    EXPECT_EQ(table->BaseClassName, QStringLiteral("TDD_TABLE"));
    EXPECT_EQ(table->ModuleFileNameExt(), QStringLiteral("TALVEX"));
    // The forced change doesn't invent classes for this domain, which had no class names; it marks
    // it as not generated instead.
    EXPECT_TRUE(m->GetDomains(0)->ClassNoGen);
    EXPECT_FALSE(m->ModelTypeCanBeStoredToERwin());
}

} // namespace
