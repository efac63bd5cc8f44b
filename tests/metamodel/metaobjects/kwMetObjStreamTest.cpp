// The meta file: byte layout, round trip, old version, damaged files and the check-in/out status.
#include "../MetaTestModel.h"
#include "TestSupport.h"
#include "utils/kwError.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace talvex::test;
using ST = TDomainKW_SubType;
using ET = TEntityKW_ObjType;

namespace {

// Bytes of a meta file written out by hand, field by field, with named positions for patching.
struct FileBytes
{
    QByteArray b;
    // Selects the old layout: Latin-1 text and 8-byte doubles instead of UTF-8 and 10-byte values.
    // It has to be set before the first T or F call, as bytes already appended are not converted.
    bool old = false;
    std::map<QString, qsizetype> at;

    // Stores the current length under n, which is the position of the next byte to be written. A
    // mark therefore has to stand directly before the field it names.
    FileBytes& Mark(const QString& n)
    {
        at[n] = b.size();
        return *this;
    }
    FileBytes& B(quint8 v)
    {
        b.append(char(v));
        return *this;
    }
    // Appends four bytes, lowest first: 10 becomes 0A 00 00 00 and -1 becomes FF FF FF FF.
    FileBytes& I(qint32 v)
    {
        for (int i = 0; i < 4; ++i)
            b.append(char((quint32(v) >> (8 * i)) & 0xFF));
        return *this;
    }
    FileBytes& W(quint16 v) { return B(v & 0xFF).B(v >> 8); }
    // Writes a four-byte length and then the encoded text without a terminator. The length counts
    // encoded bytes, not characters, so an a-umlaut counts 1 in the old layout and 2 in the
    // current one.
    FileBytes& T(const QString& s)
    {
        const QByteArray t = old ? s.toLatin1() : s.toUtf8();
        I(t.size());
        b.append(t);
        return *this;
    }
    FileBytes& F(double v)
    {
        if (old)
            b.append(reinterpret_cast<const char*>(&v), 8);
        else {
            const auto e = DoubleToExtended(v);
            b.append(reinterpret_cast<const char*>(e.data()), 10);
        }
        return *this;
    }
};

// A table T1 (key ID of domain CODE) and a view V1 over it, written as this system writes them.
FileBytes GoldenFile(bool AOld)
{
    // The versions differ in the version text, the size of the status block, the text and number
    // encoding and one extra byte before the first attribute. BuildGoldenModel creates the same
    // model in memory, so the two functions have to be changed together.
    FileBytes f;
    f.old = AOld;
    f.B(5).b.append(AOld ? "S9.10" : "S14.0");
    // The version takes a length byte and five characters, so the status starts at 6 in both
    // versions. The body follows at 6 + 448 = 454, in the old version at 6 + 248 = 254.
    f.Mark("status").b.append(QByteArray(AOld ? 248 : 448, '\0'));
    f.Mark("body").T("TALVEX").T("").T("TALVEX").T("").B(0).B(9).T("").B(0).B(2);
    f.Mark("domains").I(1).T("CODE").B(1).W(10).B(0).T("Code").T("").T("").T("").T("").T("").T("").T("");
    f.B(0).B(0).F(0).F(0).B(0).B(1).B(0).B(0).T("");
    f.Mark("attributes").I(1);
    if (AOld)
        f.B(0);
    // The closing number is the index of the attribute's domain, here 0 for CODE.
    f.T("ID").T("").T("").T("").T("").B(0x75).I(0);
    f.Mark("entities").I(2);
    f.Mark("T1").B(0).B(0).T("T1").I(1).B(0).B(0).B(0);
    f.I(1).T("T1_PK").B(0).B(1).I(1).B(0).B(0).I(1).T("").T("").B(0).B(2).B(2).B(2).T("").T("");
    f.Mark("V1").B(1).B(0).T("V1").I(1).B(1).B(0).B(0);
    f.I(1).T("V1_PK").B(0).B(1).I(1).B(0).B(0).I(1).T("").T("").B(0).B(2).B(2).B(2).T("").T("");
    f.I(2).I(-1).I(-1).I(1).I(-1).I(1).I(0);
    f.Mark("targets").I(2).I(-1).I(0).I(-1).I(-1).Mark("V1link").I(0).I(0).I(-1);
    f.Mark("relats").I(0).I(0);
    return f;
}

void BuildGoldenModel(TestMeta& m)
{
    m.FProjectDefName = QStringLiteral("TALVEX");
    m.FConnectionName = QStringLiteral("TALVEX");
    TestDomain* code = m.Dom(QStringLiteral("CODE"), ST::DomainKW_SubType_Varchar, 10);
    code->FLbl = QStringLiteral("Code");
    TestEntity* t1 = m.Ent(QStringLiteral("T1"));
    TestLink* id = m.Col(t1, QStringLiteral("ID"), code, true);
    m.Idx(t1, QStringLiteral("T1_PK"), TIndexKW_Type::IndexKW_Type_PK, {id});
    TestEntity* v1 = m.Ent(QStringLiteral("V1"), ET::EntityKW_View);
    m.Idx(v1, QStringLiteral("V1_PK"), TIndexKW_Type::IndexKW_Type_PK, {m.ViewCol(v1, id)});
    m.Finish();
}

// Google Test creates a new fixture for each test, so each one has its own directory and may reuse
// file names. QTemporaryDir deletes the directory when the fixture is destroyed.
class MetaFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const QString& n) const { return dir.filePath(n); }
    QString Save(const QString& n, const QByteArray& bytes) const
    {
        QFile f(Path(n));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Path(n);
    }
    static QByteArray Load(const QString& p)
    {
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    static QString ReadError(const QString& path)
    {
        TestMeta m;
        m.SetMetaStreamFileName(path);
        return MessageOf([&] { m.ReadFromStream(false); });
    }
};

// The status block is left out of the byte comparison because it holds the user name and the time
// of writing. The sizes are asserted first, since the comparison goes by positions taken from the
// golden file.
TEST_F(MetaFileTest, WriterProducesTheDocumentedLayout)
{
    TestMeta m;
    BuildGoldenModel(m);
    m.SetUserName(QStringLiteral("writer"));
    m.SetMetaStreamFileName(Path("g.mta"));
    m.WriteToStream();
    const QByteArray bytes = Load(Path("g.mta"));
    const FileBytes golden = GoldenFile(false);

    ASSERT_EQ(bytes.size(), golden.b.size());
    EXPECT_EQ(Hex(bytes.left(6)), QStringLiteral("055331342E30"));
    EXPECT_EQ(bytes.at(6), 0) << "a new file starts checked in";
    EXPECT_EQ(Hex(bytes.mid(golden.at.at("body"))), Hex(golden.b.mid(golden.at.at("body"))));
    TMetaFileStream_CheckInOutStatusKW status;
    m.ReadCheckInOutStatus(status);
    EXPECT_EQ(status.ReadFromErwinUserName, QStringLiteral("writer"));
    EXPECT_GT(status.ReadFromErwinDateTime, 0);
    EXPECT_FALSE(status.IsCheckedOut);
}

TEST_F(MetaFileTest, OldVersionReadsIntoTheSameModel)
{
    TestMeta current, old;
    current.SetMetaStreamFileName(Save("new.mta", GoldenFile(false).b));
    current.ReadFromStream(false);
    old.SetMetaStreamFileName(Save("old.mta", GoldenFile(true).b));
    old.ReadFromStream(false);
    EXPECT_TRUE(old.Active());
    EXPECT_EQ(DumpModel(old), DumpModel(current));
    // The file stores a single attribute for both entities, so the view's column has to take its
    // name from the column of T1.
    EXPECT_EQ(old.GetEntityByName(QStringLiteral("v1"))->GetAttributeLinks(0)->Name(), QStringLiteral("ID"));
}

// A table, a view over it, a two-column foreign key and an enumerated domain survive write and read.
void BuildRichModel(TestMeta& m)
{
    m.FProjectDefName = QStringLiteral("SHOP");
    m.FSerialNr = QStringLiteral("S-1");
    m.SetLanguage(TLanguageKW::language_de);
    m.SQLServerDefForDesign().SetSQLServerType(TSQLServerTypeKW::SQLServerSQLite);
    m.SQLServerDefForDesign().SetTableOwner(QStringLiteral("dbo"));
    TestDomain* code = m.Dom(QStringLiteral("CODE"), ST::DomainKW_SubType_Varchar, 10);
    TestDomain* flag = m.Dom(QStringLiteral("FLAG"), ST::DomainKW_SubType_Char, 1);
    flag->FStyle = TDomainKW_Style::DomainKW_Style_Checkbox;
    flag->FMaxValue = 2.5;
    flag->ValueListCreateAndInit_(QStringLiteral("TFlag"), QStringLiteral("flg"));
    using SP = TDomainValueListItemSpecialTypeKW;
    // CheckDefinition wants the BoolTrue item first and exactly one default, so Y goes in before
    // N. The umlaut takes two bytes in the file and would reveal a length counted in characters.
    flag->ValueListAddItem_(QStringLiteral("Y"), QString(), QStringLiteral("Ja \u00e4"), QStringLiteral("h"),
                            QStringLiteral("t1"),
                            {SP::domValueListItemSpecialType_BoolTrue, SP::domValueListItemSpecialType_Default});
    flag->ValueListAddItem_(QStringLiteral("N"), QString(), QStringLiteral("Nein"), QString(), QString(),
                            {SP::domValueListItemSpecialType_BoolFalse});
    flag->ValueList()->CheckDefinition();
    TestDomain* num = m.Dom(QStringLiteral("NUM"), ST::DomainKW_SubType_Integer32);

    TestEntity* head = m.Ent(QStringLiteral("HEAD"));
    TestLink* h1 = m.Col(head, QStringLiteral("H1"), code, true);
    TestLink* h2 = m.Col(head, QStringLiteral("H2"), num, true);
    TestLink* name = m.Col(head, QStringLiteral("NAME"), code);
    h1->SetResolveAttributeLink(name);
    m.Idx(head, QStringLiteral("HEAD_PK"), TIndexKW_Type::IndexKW_Type_PK, {h1, h2});

    TestEntity* line = m.Ent(QStringLiteral("LINE"));
    TestLink* l1 = m.Col(line, QStringLiteral("H1"), code, true);
    TestLink* l2 = m.Col(line, QStringLiteral("H2"), num, true);
    TestLink* pos = m.Col(line, QStringLiteral("POS"), num, true);
    m.Col(line, QStringLiteral("DONE"), flag);
    TestIndex* pk = m.Idx(line, QStringLiteral("LINE_PK"), TIndexKW_Type::IndexKW_Type_PK, {l1, l2, pos});
    static_cast<TestIndexMember*>(pk->GetIndexMembers(2))->FDirection = TIndexMemberDirection::TIndexMemberDescend;
    TestRelat* r = m.Rel(head, line, TRelatKW_Type::RelatKW_Type_ID, {{h1, l1}, {h2, l2}});
    r->FChildDeleteRule = TRelatRuleKW::RelatRuleKW_Cascade;
    r->FCardinality = TRelatCardinalityKW::RelatCardinalityKW_Exactly;
    r->FCardinalityExactlyNo = 3;
    r->FNoNulls = true;

    TestEntity* view = m.Ent(QStringLiteral("V_LINE"), ET::EntityKW_View);
    TestLink* v1 = m.ViewCol(view, l1);
    m.ViewCol(view, l2);
    TestLink* vpos = m.ViewCol(view, pos);
    // Both settings differ from what POS in LINE supplies, so they have to be stored as overrides
    // of the view column. Equal values would leave no override to test.
    vpos->SetLbl(QStringLiteral("Position"));
    vpos->SetRequired(false);
    m.Idx(view, QStringLiteral("V_LINE_PK"), TIndexKW_Type::IndexKW_Type_PK, {v1});
    view->FAssistResolveEntity = line;

    auto* area = static_cast<TestSecurityArea*>(m.AddSecurityArea());
    area->FSecID = QStringLiteral("AREA1");
    area->FSortID = 7;
    m.Finish();
}

TEST_F(MetaFileTest, RoundTripKeepsEveryStoredValue)
{
    TestMeta a;
    BuildRichModel(a);
    a.SetMetaStreamFileName(Path("a.mta"));
    a.WriteToStream();

    TestMeta b;
    b.SetMetaStreamFileName(Path("a.mta"));
    b.ReadFromStream(false);
    EXPECT_EQ(DumpModel(b), DumpModel(a));

    const TEntityKW* line = b.GetEntityByName(QStringLiteral("LINE"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->GetAttributeLinks(0)->FKeyRelat(), b.Relats(0)) << "main foreign key derived after reading";
    EXPECT_EQ(b.GetDomainByName(QStringLiteral("flag"))->ValueList()->GetItemDescTextByKey(QStringLiteral("Y ")),
              QStringLiteral("Ja \u00e4"));
    EXPECT_EQ(b.GetEntityByName(QStringLiteral("V_LINE"))->GetAttributeLinks(2)->Lbl(), QStringLiteral("Position"));

    // Saving the read model again gives the same bytes after the status block.
    b.SetMetaStreamFileName(Path("b.mta"));
    b.WriteToStream();
    // The body starts at 454, after the length byte, five version characters and 448 status bytes.
    // The status carries the time of saving and may differ between the files.
    EXPECT_EQ(Hex(Load(Path("b.mta")).mid(454)), Hex(Load(Path("a.mta")).mid(454)));

    // Re-reading into the existing objects works on the same layout and refuses another.
    b.ReadFromStream(true);
    EXPECT_EQ(DumpModel(b), DumpModel(a));
    b.SetMetaStreamFileName(Save("g.mta", GoldenFile(false).b));
    // The golden file has two entities where the loaded model has three, so its content does not
    // fit the existing objects.
    EXPECT_EQ(MessageOf([&] { b.ReadFromStream(true); }),
              QStringLiteral("The Meta cannot be reloaded from the stream because it's out of sync!"));
    EXPECT_FALSE(b.Active());
}

// The length n runs from 0, an empty file, to one byte less than the full size, so the intact file
// is not read. The cuts fall in the middle of numbers and texts as well as between fields.
TEST_F(MetaFileTest, EveryTruncationRaisesNamingTheFile)
{
    const QByteArray golden = GoldenFile(false).b;
    for (qsizetype n = 0; n < golden.size(); ++n) {
        const QString path = Save(QStringLiteral("cut%1.mta").arg(n), golden.left(n));
        const QString msg = ReadError(path);
        ASSERT_TRUE(msg.contains(path)) << n << ": " << msg.toStdString();
    }
}

// Describes one overwrite in the golden file. The bytes replace the same number of bytes at mark
// plus offset, so the file keeps its size and later fields stay in place. A negative offset
// reaches the field before the mark.
struct Damage
{
    const char* name;
    const char* mark;
    qsizetype offset;
    QByteArray bytes;
    const char* message;
};
void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

// WithParamInterface adds just the parameter; TestWithParam would bring in a second copy of the
// Test base class that MetaFileTest already has.
class DamagedFileTest : public MetaFileTest, public ::testing::WithParamInterface<Damage>
{
};

QByteArray Int(qint32 v)
{
    FileBytes f;
    f.I(v);
    return f.b;
}

TEST_P(DamagedFileTest, RaisesAClearError)
{
    FileBytes f = GoldenFile(false);
    const Damage& d = GetParam();
    f.b.replace(f.at.at(d.mark) + d.offset, d.bytes.size(), d.bytes);
    const QString path = Save(QStringLiteral("damaged.mta"), f.b);
    const QString msg = ReadError(path);
    EXPECT_TRUE(msg.contains(QLatin1String(d.message))) << msg.toStdString();
    // This index is caught by the range check of GetDomains, whose message is not expected to
    // contain the path.
    if (QByteArray(d.name) != "domain index out of range") {
        EXPECT_TRUE(msg.contains(path)) << msg.toStdString();
    }
}

// The version lies in the five bytes before status, the domain index in the four before entities;
// with one domain, 5 is out of range. Offset 6 in V1 skips two bytes and the text length, so V1
// becomes A1, which sorts before T1. The damaged lengths and counts are negative or larger than
// the file could hold.
INSTANTIATE_TEST_SUITE_P(
    MetaFile, DamagedFileTest,
    ::testing::Values(
        Damage{"unknown version", "status", -5, "S15.0", "not supported!\r\ncurrent version: S14.0\r\nfound version: S15.0"},
        Damage{"negative text length", "body", 0, Int(-1), "invalid text length -1"},
        Damage{"oversized text length", "body", 0, Int(0x7FFFFFFF), "invalid text length 2147483647"},
        Damage{"oversized count", "domains", 0, Int(1000000), "invalid number of domains"},
        Damage{"negative count", "entities", 0, Int(-2), "invalid number of entities"},
        Damage{"enumeration out of range", "T1", 0, QByteArray(1, 7), "entity type value 7 out of range"},
        Damage{"entities out of order", "V1", 6, "A", "entities not in name order"},
        Damage{"column links in a cycle", "V1link", 0, Int(1), "form a cycle"},
        Damage{"domain index out of range", "entities", -4, Int(5), "GetDomains was call with an \"Index out of range\""}));

// ---------------------------------------------------------------------------------------------------------
// Check-in/out status

class StatusTest : public MetaFileTest
{
protected:
    TestMeta m;
    void SetUp() override
    {
        BuildGoldenModel(m);
        m.SetMetaStreamFileName(Path("s.mta"));
        m.SetUserName(QStringLiteral("A"));
        m.WriteToStream();
    }
    // Runs one operation as the given user and returns its error text. The user stays set
    // afterwards, so a later direct call on m acts for that user until SetUserName is called
    // again.
    QString As(const QString& user, const std::function<void(TMetaKW&)>& op)
    {
        m.SetUserName(user);
        return MessageOf([&] { op(m); });
    }
};

TEST_F(StatusTest, CheckOutAndInFollowTheRules)
{
    QString by;
    EXPECT_FALSE(m.IsCheckedOut(by));
    EXPECT_FALSE(m.CanModify());
    m.CheckOut();
    EXPECT_TRUE(m.IsCheckedOut(by));
    EXPECT_EQ(by, QStringLiteral("A"));
    EXPECT_TRUE(m.CanModify());
    m.SetLastModified();

    const QString notUsers = QStringLiteral("user A has checked out the model!\r\nno changes possible!");
    // User names are compared with case here: a is someone other than A and may neither modify nor
    // check in.
    EXPECT_EQ(As("a", [](TMetaKW& x) { x.SetLastModified(); }), notUsers);
    EXPECT_EQ(As("a", [](TMetaKW& x) { x.CheckIn(); }), notUsers);
    EXPECT_EQ(As("B", [](TMetaKW& x) { x.CheckOut(); }),
              QStringLiteral("user A has already checked out the model!\r\nno changes possible!"));
    // Holding the check-out does not help, as the hash can be set only while the file is checked
    // in.
    EXPECT_EQ(As("A", [](TMetaKW& x) { x.SetSourceFileHashHex("AB"); }),
              QStringLiteral("meta file has to be checked in for this action!"));
    // A blank name counts as empty and is refused before the owner of the check-out is looked at.
    EXPECT_EQ(As(" ", [](TMetaKW& x) { x.CheckIn(); }),
              QStringLiteral("Meta User Names may not be empty for modifications"));

    m.SetUserName(QStringLiteral("A"));
    m.CheckIn();
    EXPECT_EQ(As("A", [](TMetaKW& x) { x.CheckIn(); }), QStringLiteral("meta file has to be checked out for this action!"));
    // A hash of 40 digits fits; the 41 digits tried further down are refused. The modified mark
    // set by SetLastModified above is cleared by the SetLastWriteToERwin call that follows.
    m.SetSourceFileHashHex(QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567"));
    m.SetLastWriteToERwin();

    TMetaFileStream_CheckInOutStatusKW s;
    m.ReadCheckInOutStatus(s);
    EXPECT_FALSE(s.IsCheckedOut);
    EXPECT_EQ(s.CheckInUserName, QStringLiteral("A"));
    EXPECT_EQ(s.LastModifiedUserName, QStringLiteral("A"));
    EXPECT_FALSE(s.IsModified) << "writing to the modelling tool clears the modified mark";
    EXPECT_EQ(s.SourceFileHashHex, QStringLiteral("0123456789ABCDEF0123456789ABCDEF01234567"));
    const QByteArray before = Load(m.MetaStreamFileName());
    EXPECT_TRUE(MessageOf([&] { m.SetSourceFileHashHex(QString(41, u'F')); }).contains("too long"));
    EXPECT_TRUE(As(QString(33, u'U'), [](TMetaKW& x) { x.CheckOut(); }).contains("too long"));
    EXPECT_EQ(Load(m.MetaStreamFileName()), before) << "a field that does not fit changes nothing";

    TestMeta reread;
    reread.SetMetaStreamFileName(m.MetaStreamFileName());
    reread.ReadFromStream(false);
    EXPECT_EQ(DumpModel(reread), DumpModel(m)) << "status changes leave the model body intact";
}

TEST_F(StatusTest, SavingKeepsTheStatusAndAFailedSaveKeepsTheFile)
{
    // A save that started with a new status block would lose this check-out, as a new file starts
    // checked in.
    m.CheckOut();
    m.WriteToStream();
    QString by;
    EXPECT_TRUE(m.IsCheckedOut(by));

    // Writes the complete model before it raises the error, so the save fails after the body has
    // been produced and not at its start.
    struct FailingMeta : TestMeta
    {
        void WriteModel(TMetaFileStreamKW& S) override
        {
            TestMeta::WriteModel(S);
            SchemabankError(QStringLiteral("disk full"));
        }
    } failing;
    // The failing object holds no model of its own, so a save that reached the target would change
    // these bytes.
    const QByteArray before = Load(m.MetaStreamFileName());
    failing.SetMetaStreamFileName(m.MetaStreamFileName());
    EXPECT_EQ(MessageOf([&] { failing.WriteToStream(); }), QStringLiteral("disk full"));
    EXPECT_EQ(Load(m.MetaStreamFileName()), before);
    EXPECT_FALSE(QFile::exists(m.MetaStreamFileName() + ".new"));

    TMetaKW plain;
    plain.SetMetaStreamFileName(Path("plain.mta"));
    EXPECT_EQ(MessageOf([&] { plain.WriteToStream(); }),
              QStringLiteral("the meta object does not allow to write into a stream! (CanWriteToStream = false)"));
    EXPECT_FALSE(QFile::exists(Path("plain.mta")));
}

TEST_F(StatusTest, OldVersionStatusCannotBeRewritten)
{
    FileBytes f = GoldenFile(true);
    // The first status byte is the checked-out flag, and the user name follows at offset 9 as a
    // length byte and its characters.
    const qsizetype s = f.at.at("status");
    f.b[s] = 1; // checked out ...
    f.b[s + 9] = 1; // ... by "A"
    f.b[s + 10] = 'A';
    const QString path = Save("old.mta", f.b);
    TestMeta old;
    old.SetMetaStreamFileName(path);
    old.SetUserName(QStringLiteral("A"));
    QString by;
    EXPECT_TRUE(old.IsCheckedOut(by));
    EXPECT_EQ(by, QStringLiteral("A"));
    // A holds the check-out, yet may not modify, because the status of an old file can be read but
    // not written back.
    EXPECT_FALSE(old.CanModify());
    EXPECT_TRUE(MessageOf([&] { old.CheckIn(); }).contains("old stream version S9.10"));
    EXPECT_EQ(Load(path), f.b);
}

} // namespace
