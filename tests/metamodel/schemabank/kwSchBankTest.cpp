/*
 * Drives schema banks against generated model files in temporary program folders, checking how a
 * bank finds its model, opens, closes and reports errors. A test usually saves a model, points a
 * bank at the executable's folder, gives it a project name and calls Open, because the search
 * needs both settings beforehand. All banks share the process-wide pool and the one application
 * object. So the main fixture compares the pool's bank count before and after each test, and a
 * guard restores the application language. The final test shuts the pool down and therefore runs
 * in a child process.
 */
#include "schemabank/kwSchBank.h"

#include "../../foundation/ApplFixture.h"
#include "../GenTestModel.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using talvex::test::Appl;
using talvex::test::BuildGenModel;

// Messages as std::string, so that a failing comparison prints readable text.
std::string MessageOf(const std::function<void()>& f) { return talvex::test::MessageOf(f).toStdString(); }

namespace {

// A program folder laid out as an installation: <root>/APP/PROG/ holds the executable.
class ProgramFolder
{
public:
    // Creates only the program folder. Each helper or test makes any further folder at the moment
    // it places a file there. The temporary directory is deleted with this object, so paths handed
    // out are valid only while it lives.
    ProgramFolder() { QDir(tmp.path()).mkpath(QStringLiteral("APP/PROG")); }
    // Ends in a slash, as ExeDir does, because callers append relative names directly: Root() plus
    // "Meta/TALVEX.mta" gives <tmp>/APP/Meta/TALVEX.mta.
    QString Root() const { return tmp.path() + QStringLiteral("/APP/"); }
    QString ExeDir() const { return Root() + QStringLiteral("PROG/"); }

    // Saves a generator model of AProject as ARelPath below the root.
    QString Save(const QString& ARelPath, const QString& AProject = QStringLiteral("TALVEX"),
                 TLanguageKW ALanguage = TLanguageKW::language_default) const
    {
        const QString path = Root() + ARelPath;
        QDir().mkpath(QFileInfo(path).path());
        auto m = BuildGenModel(AProject, ALanguage);
        // The delete and write calls below take no path, so the stream name has to be set before
        // them. Deleting first means the same path can be saved again.
        m->SetMetaStreamFileName(path);
        m->DeleteStreamIfExists();
        m->WriteToStream();
        return path;
    }

private:
    QTemporaryDir tmp;
};

// Restores the application's language.
class LanguageGuard
{
public:
    // The initialiser list reads the old language before the body overwrites it. Declare the guard
    // as a local, so that the language is also put back when an assertion leaves the test early.
    explicit LanguageGuard(TLanguageKW ALanguage) : saved(Appl().Language) { Appl().Language = ALanguage; }
    ~LanguageGuard() { Appl().Language = saved; }

private:
    TLanguageKW saved;
};

struct SearchCase
{
    const char* name;
    // The order here is only the order of creation. Which file wins is decided by the search, so a
    // row with several files tests precedence between locations.
    std::vector<const char*> files; // below the root APP/
    TLanguageKW language;
    const char* found; // relative to APP/, empty for none
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class MetaStreamSearchTest : public ::testing::TestWithParam<SearchCase>
{
};

// The files created here are empty, so the search is judged purely on names and places, and a
// model's content plays no part. Rejecting a wrong model is covered by the open failure cases
// further down.
TEST_P(MetaStreamSearchTest, FindsTheFirstExistingFile)
{
    const SearchCase& c = GetParam();
    ProgramFolder folder;
    for (const char* f : c.files) {
        const QString path = folder.Root() + QLatin1String(f);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString found = S_FindRuntimeMetaStream(folder.ExeDir(), QStringLiteral("TALVEX"), c.language);
    // An expected empty string must stay empty instead of becoming the bare root folder, hence the
    // condition. QString treats null and empty as equal, so either result from the search passes.
    EXPECT_EQ(found, QLatin1String(c.found).isEmpty() ? QString() : folder.Root() + QLatin1String(c.found));
}

// The first three rows drop the winning file one at a time, which proves the order: beside the
// executable, then its Meta folder, then the Meta folder one level up. With German selected, only
// the "_de" name counts: "PROG/TALVEX.mta" alone yields nothing, so there is no fallback to the
// default language.
INSTANTIATE_TEST_SUITE_P(
    Locations, MetaStreamSearchTest,
    ::testing::Values(
        SearchCase{"NextToTheExecutableFirst", {"PROG/TALVEX.mta", "PROG/Meta/TALVEX.mta", "Meta/TALVEX.mta"},
                   TLanguageKW::language_default, "PROG/TALVEX.mta"},
        SearchCase{"ThenItsMetaFolder", {"PROG/Meta/TALVEX.mta", "Meta/TALVEX.mta"}, TLanguageKW::language_default,
                   "PROG/Meta/TALVEX.mta"},
        SearchCase{"ThenTheMetaFolderBesideTheProgramFolder", {"Meta/TALVEX.mta"}, TLanguageKW::language_default,
                   "Meta/TALVEX.mta"},
        SearchCase{"NameMatchesWithoutRegardToCase", {"PROG/meta/talvex.MTA"}, TLanguageKW::language_default,
                   "PROG/meta/talvex.MTA"},
        SearchCase{"LanguageVariantForGerman", {"PROG/TALVEX.mta", "PROG/TALVEX.mta_de"}, TLanguageKW::language_de,
                   "PROG/TALVEX.mta_de"},
        SearchCase{"GermanIgnoresTheDefaultFile", {"PROG/TALVEX.mta"}, TLanguageKW::language_de, ""},
        SearchCase{"NothingFound", {"PROG/OTHER.mta"}, TLanguageKW::language_default, ""}));

class SchemabankTest : public ::testing::Test
{
protected:
    // Every test leaves the pool as it found it.
    void TearDown() override { EXPECT_EQ(SchemabankPool()->SchemabanksCount(), banksBefore); }

    // The comma operator runs Appl() first and discards its result, so the application exists
    // before the pool is asked for its count. TearDown runs after the test body has ended, when
    // local banks are already destroyed, and so sees only banks that leaked.
    int banksBefore = (Appl(), SchemabankPool()->SchemabanksCount());
    ProgramFolder folder;
};

TEST_F(SchemabankTest, OpensTheSavedModelFromTheMetaFolderBesideTheProgram)
{
    folder.Save(QStringLiteral("Meta/TALVEX.mta"));
    QObject dataModule;
    // The data module owns this bank as its QObject parent and deletes it when the test body ends,
    // so there must be no delete here. That also takes the bank out of the pool before TearDown
    // counts.
    auto* bank = new TSchemabankKW(&dataModule);
    bank->setObjectName(QStringLiteral("skemaTalvex"));
    bank->SetExePathForMetaSearch(folder.ExeDir());
    // Given in lower case on purpose: the bank reports the name as "TALVEX" below, and the pool
    // still finds the bank under "talvex".
    bank->SetProjectDefName(QStringLiteral("talvex"));
    QStringList events;
    bank->OnSkemaBeforeOpen = [&](TSchemabankKW&) { events << QStringLiteral("before open"); };
    bank->OnSkemaAfterOpen = [&](TSchemabankKW& b) { events << QStringLiteral("after open ") + (b.Meta() ? "meta" : "-"); };
    bank->Open();

    // Must be an ASSERT, because later lines dereference Meta(), which is null on a bank that
    // failed to open.
    ASSERT_TRUE(bank->Connected());
    EXPECT_EQ(bank->ProjectDefName(), QStringLiteral("TALVEX"));
    EXPECT_EQ(bank->ConnectionName(), QStringLiteral("TALVEX"));
    EXPECT_EQ(bank->SQLServerDef().SQLServerType(), TSQLServerTypeKW::SQLServerSQLite);
    QStringList names;
    bank->GetMetaEntityNames(names);
    EXPECT_EQ(names, (QStringList{"DD_FIELD", "DD_TABLE"}));
    EXPECT_NE(bank->Meta()->GetEntityByName(QStringLiteral("dd_table")), nullptr);
    // The second entry ends in "meta" only if the model was already in place when the after-open
    // handler ran, so handlers may rely on Meta() at that point.
    EXPECT_EQ(events, (QStringList{"before open", "after open meta"}));
    EXPECT_EQ(SchemabankPool()->GetSchemabankByProjectDefName(QStringLiteral("talvex")), bank);
}

struct OpenFailure
{
    const char* name;
    // An empty string means that no file is saved at all, which is the case of a missing model.
    const char* saveAs;
    // Project name stored inside the model. It may differ from the file name, which is what the
    // search goes by.
    const char* projectInFile;
    TLanguageKW fileLanguage;
    TLanguageKW applLanguage;
    const char* message;
};

void PrintTo(const OpenFailure& c, std::ostream* os) { *os << c.name; }

class SchemabankOpenFailureTest : public SchemabankTest, public ::testing::WithParamInterface<OpenFailure>
{
};

// An open can fail after the file was found, so the bank must drop whatever it had loaded:
// Connected() is false and Meta() is null afterwards. The after-close event still fires once, even
// though the open never succeeded, and listeners can use it to reset themselves.
TEST_P(SchemabankOpenFailureTest, RaisesAndStaysUnconnected)
{
    const OpenFailure& c = GetParam();
    LanguageGuard language(c.applLanguage);
    // Looks at the first character, which is the terminating zero for an empty string.
    if (*c.saveAs)
        folder.Save(QLatin1String(c.saveAs), QLatin1String(c.projectInFile), c.fileLanguage);
    TSchemabankKW bank;
    bank.setObjectName(QStringLiteral("skema"));
    bank.SetExePathForMetaSearch(folder.ExeDir());
    bank.SetProjectDefName(QStringLiteral("TALVEX"));
    int closes = 0;
    bank.OnSkemaAfterClose = [&](TSchemabankKW&) { ++closes; };
    EXPECT_EQ(MessageOf([&] { bank.Open(); }), c.message);
    EXPECT_FALSE(bank.Connected());
    EXPECT_EQ(bank.Meta(), nullptr);
    EXPECT_EQ(closes, 1);
}

// The last two rows have a file the search accepts by name but whose content disagrees.
// "TALVEX.mta_de" is found for a German application, yet the model inside says French, so the
// language is checked again after loading. In the same way "TALVEX.mta" holds project OTHER.
INSTANTIATE_TEST_SUITE_P(
    Errors, SchemabankOpenFailureTest,
    ::testing::Values(
        OpenFailure{"NoFile", "", "", TLanguageKW::language_default, TLanguageKW::language_default,
                    "TSchemabankKW: 'skema' ProjectName of Schemabank 'TALVEX' cannot locate a valid meta stream!"},
        OpenFailure{"OtherProject", "Meta/TALVEX.mta", "OTHER", TLanguageKW::language_default,
                    TLanguageKW::language_default,
                    "TSchemabankKW: 'skema' ProjectName of Schemabank 'TALVEX' does not fit to the loaded meta "
                    "stream 'OTHER'!"},
        OpenFailure{"OtherLanguage", "Meta/TALVEX.mta_de", "TALVEX", TLanguageKW::language_fr,
                    TLanguageKW::language_de,
                    "TSchemabankKW.MetaOpen of skema: Language of the application (German) does not fit to the "
                    "loaded meta stream language (French)!"}));

TEST_F(SchemabankTest, OpensTheLanguageVariantWhenTheApplicationLanguageIsGerman)
{
    LanguageGuard language(TLanguageKW::language_de);
    folder.Save(QStringLiteral("PROG/Meta/TALVEX.mta_de"), QStringLiteral("TALVEX"), TLanguageKW::language_de);
    TSchemabankKW bank;
    bank.SetExePathForMetaSearch(folder.ExeDir());
    bank.SetProjectDefName(QStringLiteral("TALVEX"));
    bank.Open();
    EXPECT_EQ(bank.Meta()->Language(), TLanguageKW::language_de);
}

// Names are compared without regard to case: "Talvex" collides with the first bank's "TALVEX". The
// refusal must come before the second bank's own name is touched, so it still answers "OTHER" and
// remains registered under a usable name.
TEST_F(SchemabankTest, ASecondBankForTheSameProjectIsRefusedAndKeepsItsName)
{
    TSchemabankKW first;
    first.SetProjectDefName(QStringLiteral("TALVEX"));
    TSchemabankKW second;
    second.SetProjectDefName(QStringLiteral("OTHER"));
    EXPECT_EQ(MessageOf([&] { second.SetProjectDefName(QStringLiteral("Talvex")); }),
              "TSchemabankPoolKW has locate a Schemabank with the ProjectDefName 'TALVEX'\n(in runtime "
                             "mode only one schemabank component for a specific ProjectDefName is allowd!");
    EXPECT_EQ(second.ProjectDefName(), QStringLiteral("OTHER"));
    first.SetProjectDefName(QStringLiteral("Talvex")); // the same name in other case changes nothing
    EXPECT_EQ(first.ProjectDefName(), QStringLiteral("TALVEX"));
}

TEST_F(SchemabankTest, PoolLookupsAndTheirErrors)
{
    TSchemabankPoolKW& pool = *SchemabankPool();
    EXPECT_EQ(MessageOf([&] { pool.GetOrCreateSchemabankByProjectDefName(QString()); }),
              "TSchemabankPoolKW cannot locate a Schemabank for the ProjectDefName ''\n(in runtime "
                             "mode the schemabank components have to be created in advance (e.g. on a datamodule)");
    EXPECT_EQ(MessageOf([&] { pool.CreateSchemabankForDesignTime(QString()); }),
              "TSchemabankPoolKW: cannot create a schemabank object for an empty AProjectDefName!");
    {
        TSchemabankKW bank;
        bank.SetProjectDefName(QStringLiteral("LOOKUP"));
        EXPECT_EQ(pool.GetSchemabankByProjectDefName(QStringLiteral("lookup")), &bank); // fills the cache
        EXPECT_EQ(pool.GetOrCreateSchemabankByProjectDefName(QStringLiteral("LOOKUP")), &bank);
    }
    EXPECT_EQ(pool.GetSchemabankByProjectDefName(QStringLiteral("LOOKUP")), nullptr);
}

// Close without a preceding Open is a silent no-op, unlike a failed Open, which does fire the
// after-close event. Open without a project name fails with a message of its own, not with the one
// for a model that cannot be located.
TEST_F(SchemabankTest, CloseOfAnUnconnectedBankFiresNothing)
{
    TSchemabankKW bank;
    int events = 0;
    bank.OnSkemaBeforeClose = [&](TSchemabankKW&) { ++events; };
    bank.OnSkemaAfterClose = [&](TSchemabankKW&) { ++events; };
    bank.Close();
    EXPECT_EQ(events, 0);
    EXPECT_EQ(MessageOf([&] { bank.Open(); }), "Schemabank project definition name is missing");
}

TEST_F(SchemabankTest, MetaAssignTakesTheModelAndItsName)
{
    TSchemabankKW bank;
    // Connects the bank without a file, a search path or a call to Open, and the project name
    // comes from the model. From then on the name is locked until the bank is unconnected.
    bank.MetaAssign(BuildGenModel(QStringLiteral("INMEM")));
    EXPECT_TRUE(bank.Connected());
    EXPECT_EQ(bank.ProjectDefName(), QStringLiteral("INMEM"));
    EXPECT_EQ(MessageOf([&] { bank.SetProjectDefName(QStringLiteral("X")); }),
              "Schemabank has to be unconnected for this action");
}

// An owned pool that records what its schema bank tells it.
class RecordingPool : public TSchemabankOwnedPoolKW
{
public:
    // Keeps a reference, and the destructor writes to it as well, so the list must be declared
    // before, and outlive, whatever owns the pool.
    explicit RecordingPool(QStringList& ALog) : log(ALog) {}
    ~RecordingPool() override { log << QStringLiteral("freed"); }

protected:
    void DoBeforeRegisterOwner(TSchemabankKW* ABank) override
    {
        log << QStringLiteral("before register ") + (ABank ? ABank->ProjectDefName() : QStringLiteral("nil"));
    }
    void DoAfterRegisterOwner() override { log << QStringLiteral("after register"); }
    void DoBeforeUnregisterOwner() override { log << QStringLiteral("before unregister"); }
    void DoAfterUnregisterOwner() override { log << QStringLiteral("after unregister"); }
    void DoSchemabankOpened() override { log << QStringLiteral("opened"); }

private:
    QStringList& log;
};

TEST_F(SchemabankTest, OwnedPoolsAttachToAConnectedBankAreToldOfOpensAndFreedWithIt)
{
    folder.Save(QStringLiteral("PROG/TALVEX.mta"));
    // Declared outside both blocks because the pools still log "freed" while those blocks are
    // being left.
    QStringList log;
    {
        TSchemabankKW unconnected;
        RecordingPool loose(log);
        EXPECT_EQ(MessageOf([&] { loose.RegisterOwner(&unconnected); }),
                  "Schemabank has to be connected for this action");
        EXPECT_EQ(loose.OwnerSchemabank(), nullptr);
    }
    // Drops what the loose pool logged, at least its "freed", so that the final comparison covers
    // only the attached pool.
    log.clear();
    {
        TSchemabankKW bank;
        bank.SetExePathForMetaSearch(folder.ExeDir());
        bank.SetProjectDefName(QStringLiteral("TALVEX"));
        bank.Open();
        // Creates the pool, passes log to its constructor and attaches it to the bank, which then
        // owns it. The pointer must not be deleted here.
        RecordingPool* pool = TSchemabankOwnedPoolKW::CreateFor<RecordingPool>(bank, log);
        EXPECT_EQ(pool->OwnerSchemabank(), &bank);
        bank.Close();
        EXPECT_EQ(bank.OwnedPoolsCount(), 1); // stays attached across a close
        bank.Open();
    }
    // The first Open came before the pool existed, so the single "opened" stems from the
    // reopening. Neither Close nor the bank's destruction logs an unregister step: the pool
    // remains attached and is then simply freed.
    EXPECT_EQ(log, (QStringList{"before register TALVEX", "after register", "opened", "freed"}));
}

TEST_F(SchemabankTest, MetaSourceActivatesTheBankOfItsProjectAndResolvesItsLinks)
{
    folder.Save(QStringLiteral("PROG/TALVEX.mta"));
    TSchemabankKW bank;
    bank.SetExePathForMetaSearch(folder.ExeDir());
    bank.SetProjectDefName(QStringLiteral("TALVEX"));

    TMetaSourceKW source;
    source.SetProjectDefName(QStringLiteral("talvex"));
    // The bank is found through the pool by name while still unconnected. Connecting it is left to
    // source.Open() below.
    EXPECT_EQ(source.Schemabank(), &bank);
    TFieldMetaLinkKW link;
    QStringList log;
    link.OnActiveChange = [&](TMetaLinkKW&) { log << QStringLiteral("active"); };
    link.OnEntityChange = [&](TMetaLinkKW&) { log << QStringLiteral("entity"); };
    // Names set on an inactive link are merely stored. They are resolved against the model once
    // the source becomes active, which is why a wrong name raises only then.
    link.SetMetaEntityName(QStringLiteral("dd_field"));
    link.SetMetaAttributeLinkName(QStringLiteral("POS"));
    link.SetMetaSource(&source);
    EXPECT_FALSE(link.Active());
    EXPECT_EQ(link.Meta(), nullptr);

    source.Open();
    EXPECT_TRUE(bank.Connected());
    EXPECT_EQ(bank.MetaSourceCount(), 1);
    ASSERT_NE(link.MetaEntity(), nullptr);
    EXPECT_EQ(link.MetaEntityName(), QStringLiteral("DD_FIELD")); // takes the entity's spelling
    ASSERT_NE(link.MetaAttributeLink(), nullptr);
    EXPECT_EQ(link.MetaAttributeLink()->Name(), QStringLiteral("POS"));
    // The entity is resolved before the link reports itself active, so an active handler can
    // already use MetaEntity().
    EXPECT_EQ(log, (QStringList{"entity", "active"}));
    EXPECT_EQ(MessageOf([&] { source.SetProjectDefName(QStringLiteral("OTHER")); }),
              "MetaSource has to be inactive for this action");

    bank.Close(); // closes its meta sources first
    EXPECT_FALSE(source.Active());
    EXPECT_EQ(link.MetaEntity(), nullptr);
    EXPECT_EQ(bank.MetaSourceCount(), 0);
}

// Both failures surface on Open, not when names are set. The second source gets as far as an
// opened bank before its link fails to resolve, so it has to be rolled back: it ends inactive and
// is no longer counted by the bank.
TEST_F(SchemabankTest, MetaSourceErrors)
{
    TMetaSourceKW source;
    source.SetProjectDefName(QStringLiteral("NOBANK"));
    EXPECT_EQ(MessageOf([&] { source.Open(); }),
              "TSchemabankPoolKW cannot locate a Schemabank for the ProjectDefName 'NOBANK'\n(in "
                             "runtime mode the schemabank components have to be created in advance (e.g. on a "
                             "datamodule)");
    EXPECT_FALSE(source.Active());

    folder.Save(QStringLiteral("PROG/TALVEX.mta"));
    TSchemabankKW bank;
    bank.SetExePathForMetaSearch(folder.ExeDir());
    bank.SetProjectDefName(QStringLiteral("TALVEX"));
    TMetaSourceKW good;
    good.SetSchemabank(&bank);
    TEntityMetaLinkKW link;
    link.SetMetaEntityName(QStringLiteral("NOPE")); // no error while inactive
    link.SetMetaSource(&good);
    EXPECT_EQ(MessageOf([&] { good.Open(); }), "MetaEntity NOPE not found in MetaModel!");
    EXPECT_FALSE(good.Active());
    EXPECT_EQ(bank.MetaSourceCount(), 0);
}

TEST_F(SchemabankTest, DefaultMetaSourceIsActiveAndOwnedByTheBank)
{
    folder.Save(QStringLiteral("PROG/TALVEX.mta"));
    TSchemabankKW bank;
    bank.SetExePathForMetaSearch(folder.ExeDir());
    bank.SetProjectDefName(QStringLiteral("TALVEX"));
    // Asking for the default source is enough to open the bank, as Open is not called here. Later
    // calls return the same object, which belongs to the bank and must not be deleted by the
    // caller.
    TMetaSourceKW* source = bank.DefaultMetaSource();
    EXPECT_TRUE(source->Active());
    EXPECT_EQ(source->Schemabank(), &bank);
    EXPECT_EQ(bank.DefaultMetaSource(), source);
}

// Program end frees every bank still registered exactly once, whether a data module holds it or not,
// and the pool is gone afterwards. Runs in a child process: the pool can be finalized only once.
TEST(SchemabankPoolEndTest, FreesEveryRegisteredBankOnce)
{
    Appl();
    // The threadsafe style starts the test program afresh for the child instead of only forking,
    // so the child runs this test from its top, including Appl() above.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int freed = 0;
            auto* dataModule = new QObject;
            auto* owned = new TSchemabankKW(dataModule);
            owned->SetProjectDefName(QStringLiteral("OWNED"));
            auto* loose = new TSchemabankKW;
            loose->SetProjectDefName(QStringLiteral("LOOSE"));
            for (QObject* b : {static_cast<QObject*>(owned), static_cast<QObject*>(loose)})
                QObject::connect(b, &QObject::destroyed, [&] { ++freed; });
            S_FinalizeSchemabankPool();
            const bool poolGone = SchemabankPool() == nullptr;
            const bool leftModule = dataModule->children().isEmpty();
            delete dataModule;
            std::exit(freed == 2 && poolGone && leftModule ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
