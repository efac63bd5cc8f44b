// The object model: data formats and their chain, record arrays of lists, structures built from fields
// and read from the system (nested, cached, refused), parameters and fields by name, remote functions
// prepared from their interface, and internal tables with cursor, editing and stable line memory.
#include "RfcSimFixture.h"
#include "TestSupport.h"
#include "kwVarnokStdFunc.h"

using namespace talvex::test;
using D = TVarnokDataTypeKW;
using M = TVarnokMapBCDToTypeKW;

namespace {

class VarnokObjectModelTest : public RfcSimTest
{
};

TEST(VarnokDataFormatTest, SettingsFallBackAlongTheChain)
{
    // With no owner there is nothing further along the chain, so the built-in defaults answer.
    // IntType returns the setting as it stands, while ActualIntType returns what it resolves to.
    TVarnokDataFormatKW own(nullptr);
    EXPECT_EQ(own.IntType(), TVarnokIntTypeKW::itAutoDetect);
    EXPECT_EQ(own.ActualIntType(), TVarnokIntTypeKW::itLittleEndian);
    EXPECT_EQ(own.ActualFloatType(), TVarnokFloatTypeKW::ftIEEE);
    EXPECT_EQ(own.ActualBytesPerChar(), TVarnokBytesPerCharKW::bcTwo);
    int changing = 0, changed = 0;
    own.OnChanging = [&](TVarnokDataFormatKW*) { ++changing; };
    own.OnChanged = [&](TVarnokDataFormatKW*) { ++changed; };
    own.SetIntType(TVarnokIntTypeKW::itBigEndian);
    // The repeated write still raises OnChanging, because that event comes before the values are
    // compared. OnChanged comes after the comparison and is skipped, which gives counts of 2 and
    // 1.
    own.SetIntType(TVarnokIntTypeKW::itBigEndian);
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 1) << "an assigned setting written with the same value changes nothing";
    TVarnokDataFormatKW copy(nullptr);
    copy.SetFloatType(TVarnokFloatTypeKW::ftHexFloat);
    copy.Assign(&own);
    EXPECT_EQ(copy.IntType(), TVarnokIntTypeKW::itBigEndian);
    EXPECT_EQ(copy.FloatType(), TVarnokFloatTypeKW::ftHexFloat) << "settings the source did not assign stay";
    // Most rows sit on either side of a limit. A packed number of n bytes holds 2n-1 digits: 5
    // bytes give 9 digits, which fit a 32-bit integer, and 6 bytes give 11, which do not. With 5
    // decimals, 8 bytes give 15 digits, which a double can keep, and 9 bytes give 17, which go to
    // a string.
    struct
    {
        int size, decimals;
        M map;
    } cases[] = {{5, 0, M::bmInteger}, {6, 0, M::bmInt64},  {10, 0, M::bmInt64}, {11, 0, M::bmString},
                 {9, 2, M::bmCurrency}, {10, 2, M::bmString}, {8, 5, M::bmDouble}, {9, 5, M::bmString}};
    for (const auto& c : cases)
        EXPECT_EQ(own.MapBCD(c.size, c.decimals), c.map) << c.size << "/" << c.decimals;
    // Only character lengths are scaled by the two bytes per character, so 10 becomes 20. An
    // integer keeps its 4 bytes.
    EXPECT_EQ(TVarnokDataFormatKW::AdjustIntLength(10, D::dtCharKW), 20);
    EXPECT_EQ(TVarnokDataFormatKW::AdjustIntLength(4, D::dtIntKW), 4);
}

TEST_F(VarnokObjectModelTest, ListsBuildZeroTerminatedArraysAndRebuildAfterAChange)
{
    TVarnokFunctionKW fn;
    // An empty list still yields one record, all zeros, which serves as the terminator. Code that
    // walks the array therefore needs no special case for a list without parameters.
    EXPECT_EQ(fn.InParams().RfcDataSize(), int(sizeof(RFC_PARAMETER)));
    auto* empty = static_cast<const unsigned char*>(fn.InParams().RfcData());
    EXPECT_TRUE(std::all_of(empty, empty + sizeof(RFC_PARAMETER), [](unsigned char b) { return b == 0; }));
    TVarnokParameterKW* p = fn.InParams().AddParameter();
    p->SetName(QStringLiteral("A"));
    auto* array = static_cast<RFC_PARAMETER*>(fn.InParams().RfcData());
    // The length nlen counts UTF-16 units, not bytes. For A it is 1, and a byte count of 2 would
    // read one unit too many.
    EXPECT_EQ(QString::fromUtf16(static_cast<const char16_t*>(array[0].name), array[0].nlen), "A");
    EXPECT_EQ(array[1].name, nullptr);
    p->SetName(QStringLiteral("RENAMED"));
    // The array has to be fetched again after a change to the list or to one of its parameters. A
    // pointer kept from before the rename must not be used, since the array is rebuilt.
    array = static_cast<RFC_PARAMETER*>(fn.InParams().RfcData());
    EXPECT_EQ(QString::fromUtf16(static_cast<const char16_t*>(array[0].name), array[0].nlen), "RENAMED");
    // Add accepts the field at compile time, so the element class is checked at run time and the
    // error names both classes.
    EXPECT_EQ(MessageOf([&] { fn.InParams().Add(std::make_unique<TVarnokFieldKW>()); }),
              "Cannot add object of class 'TVarnokFieldKW' to list of class 'TVarnokParametersListKW'.\r\n"
              "Expecting class 'TVarnokParameterKW'.");
    EXPECT_EQ(MessageOf([&] { p->Assign(nullptr); }),
              "Cannot assign object of class 'nil' to object of class 'TVarnokParameterKW'.");
}

TEST_F(VarnokObjectModelTest, ParametersByNameErasingAndTypeChanges)
{
    TVarnokFunctionKW fn;
    TVarnokParameterKW* p = fn.InParams().AddParameter();
    p->SetName(QStringLiteral("P_TEXT"));
    p->SetDataType(D::dtCharKW);
    // The name was set in capitals and is found in small letters, so lookups by name ignore case.
    EXPECT_EQ(fn.InParameterByName(QStringLiteral("p_text")), p);
    EXPECT_EQ(MessageOf([&] { fn.InParameterByName(QStringLiteral("nope")); }), "Parameter with name 'nope' was not found.");
    EXPECT_EQ(p->DataPtr(), nullptr) << "a C parameter of size 0 holds no value";
    p->SetAsString(QStringLiteral("free length"));
    // The 11 characters take two bytes each, which gives 22.
    EXPECT_EQ(p->DataLength(), 22u) << "no blank filling without a size";
    // Setting a size discards the text held so far. The value becomes 4 characters, or 8 bytes, of
    // blanks, and such a blank value counts as null.
    p->SetCharacterSize(4);
    EXPECT_EQ(p->DataLength(), 8u);
    EXPECT_TRUE(p->IsNull()) << "in a function's list a parameter erases to blanks";
    TVarnokParametersListKW loose(nullptr);
    // This list has no function behind it. With the switch on, a sized parameter without a value
    // has no buffer at all, so DataPtr is null, where a parameter in a function's list gets a
    // blank buffer.
    loose.SetNilBuffAsNULL(true);
    TVarnokParameterKW* q = loose.AddParameter();
    q->SetDataType(D::dtIntKW);
    q->SetDataSize(4);
    EXPECT_EQ(q->DataPtr(), nullptr) << "outside a function a parameter erases to an absent value";
    p->SubFields().AddField()->SetName(QStringLiteral("X"));
    // Changing the type also brings the new type's size with it. The length drops from 8 to 4
    // bytes without a call to SetDataSize.
    p->SetDataType(D::dtIntKW);
    EXPECT_EQ(p->SubFields().Count(), 0) << "a plain type has no sub-fields";
    EXPECT_EQ(p->DataLength(), 4u);
}

TEST_F(VarnokObjectModelTest, FieldsGetAutomaticOffsetsAndDefinitionChecks)
{
    TVarnokFieldsListKW fields(nullptr);
    TVarnokFieldKW* a = fields.AddField();
    a->SetName(QStringLiteral("A"));
    a->SetDataSize(20);
    TVarnokFieldKW* b = fields.AddField();
    b->SetName(QStringLiteral("B"));
    // No size is set for this field, as the integer type supplies its 4 bytes. The next field
    // therefore starts at 20 + 4 = 24, and the record ends at 24 + 8 = 32.
    b->SetDataType(D::dtIntKW);
    TVarnokFieldKW* c = fields.AddField();
    c->SetName(QStringLiteral("C"));
    c->SetDataType(D::dtBCDKW);
    c->SetDataSize(8);
    EXPECT_EQ(b->Offset(), 20);
    EXPECT_EQ(c->Offset(), 24);
    EXPECT_EQ(fields.FieldsRfcDataSize(), 32);
    EXPECT_EQ(MessageOf([&] { fields.FieldByName(QStringLiteral("Q")); }), "Field with name 'Q' was not found.");
    TVarnokFieldsListKW empty(nullptr);
    EXPECT_EQ(MessageOf([&] { empty.CheckDefinition(); }), "Field list is empty.");
    TVarnokFieldKW* unnamed = empty.AddField();
    // A missing name is reported before the data type is looked at. Once the name is set, the type
    // dtNullKW is what gets refused.
    EXPECT_EQ(MessageOf([&] { empty.CheckDefinition(); }), "Field '' is not completely defined.");
    unnamed->SetName(QStringLiteral("N"));
    unnamed->SetDataType(D::dtNullKW);
    EXPECT_EQ(MessageOf([&] { empty.CheckDefinition(); }), "Field 'N' is of an unsupported or unknown data type.");
    // A field has no storage of its own. It reads from the record buffer of its list, so a field
    // outside a list can be defined but not read.
    TVarnokFieldKW loose;
    EXPECT_EQ(MessageOf([&] { loose.AsString(); }), "To get RFC data, field must be in list.");
    // A string field reports the length of its text up to the first 0.
    TVarnokFieldKW* s = fields.AddField();
    s->SetName(QStringLiteral("S"));
    s->SetDataType(D::dtStringKW);
    // Six bytes are copied, five letters and the closing 0. A string field thus holds one byte per
    // letter here, unlike a character field with its two.
    std::memcpy(static_cast<char*>(fields.RfcData()) + s->Offset(), "hello\0", 6);
    EXPECT_EQ(s->AsString(), "hello");
}

TEST_F(VarnokObjectModelTest, StructuresDefinedFromFieldsGetAllThreeLayouts)
{
    TVarnokFunctionKW holder;
    TVarnokFieldsListKW fields(nullptr);
    const std::pair<D, int> defs[] = {{D::dtCharKW, 20}, {D::dtIntKW, 4}, {D::dtBCDKW, 8}};
    for (const auto& [type, size] : defs) {
        TVarnokFieldKW* f = fields.AddField();
        // Count is taken after the field has been added, so the names run from F1 to F3.
        f->SetName(QStringLiteral("F%1").arg(fields.Count()));
        f->SetDataType(type);
        f->SetDataSize(size);
    }
    TVarnokStructureCacheKW& cache = TVarnokEnvironmentKW::Get().StructureCache();
    TVarnokStructureCacheItemKW* s = cache.DefineStructure(QStringLiteral("ZDEF"), fields);
    EXPECT_GE(s->TypeHandle(), unsigned(varnok::RfcFirstStructureHandle));
    EXPECT_EQ(s->DataSize(), 32);
    // The plain values describe the layout with two bytes per character, those ending in 1 and 4
    // the layouts with one and four. The 20-byte text is 10 characters, so it takes 10, 20 or 40
    // bytes, while the integer and the packed number keep 4 and 8. The last field accordingly
    // starts at 14, 24 or 44.
    TVarnokTypeElementsListKW& e = s->Elements();
    EXPECT_EQ((std::vector<int>{e.Element(0)->Offset(), e.Element(1)->Offset(), e.Element(2)->Offset()}), (std::vector<int>{0, 20, 24}));
    EXPECT_EQ((std::vector<int>{e.Element(0)->DataSize1(), e.Element(1)->DataSize1(), e.Element(2)->DataSize1()}), (std::vector<int>{10, 4, 8}));
    EXPECT_EQ((std::vector<int>{e.Element(0)->Offset1(), e.Element(1)->Offset1(), e.Element(2)->Offset1()}), (std::vector<int>{0, 10, 14}));
    EXPECT_EQ((std::vector<int>{e.Element(0)->DataSize4(), e.Element(1)->DataSize4(), e.Element(2)->DataSize4()}), (std::vector<int>{40, 4, 8}));
    EXPECT_EQ((std::vector<int>{e.Element(0)->Offset4(), e.Element(1)->Offset4(), e.Element(2)->Offset4()}), (std::vector<int>{0, 40, 44}));
    // The name matches whatever its case, and the item already installed is returned rather than a
    // second one.
    EXPECT_EQ(cache.DefineStructure(QStringLiteral("zdef"), fields), s) << "the cache answers by name";
    TVarnokTypeElementKW date;
    date.SetDataType(D::dtDateKW);
    // No size is given for the date. CheckDefinition derives it from the fixed 8 characters of the
    // type, giving 16, 8 and 32 bytes in the three layouts.
    date.CheckDefinition();
    EXPECT_EQ(date.DataSize(), 16);
    EXPECT_EQ(date.DataSize1(), 8);
    EXPECT_EQ(date.DataSize4(), 32);
}

TEST_F(VarnokObjectModelTest, StructuresReadFromTheSystemAreInstalledOnceWithTheirNestedStructures)
{
    auto connection = Connect();
    TVarnokStructureCacheKW& cache = TVarnokEnvironmentKW::Get().StructureCache();
    // The cache belongs to the whole environment, so the counter need not start at 0. The checks
    // below compare against this starting value.
    const int reads = cache.RemoteReads();
    TVarnokStructureCacheItemKW* header = cache.LookupStructure(QStringLiteral("ZSIM_HEADER"), connection.get());
    // FindStructure looks only in the cache and returns null for an unknown name, whereas
    // LookupStructure may read from the system. Finding the nested structure here proves that the
    // lookup of its parent installed it.
    TVarnokStructureCacheItemKW* inner = cache.FindStructure(QStringLiteral("ZSIM_INNER"));
    ASSERT_NE(inner, nullptr) << "the nested structure is read and cached under its own name";
    EXPECT_EQ(header->Elements().FindElement(QStringLiteral("INNER"))->TypeHandle(), inner->TypeHandle());
    EXPECT_EQ(header->Elements().FindElement(QStringLiteral("AMOUNT"))->Decimals(), 2);
    EXPECT_EQ(header->DataSize(), 20 + 16 + 7 + 8 + 4);
    // The two reads are one for the header and one for its nested structure.
    EXPECT_EQ(cache.RemoteReads(), reads + 2);
    EXPECT_EQ(cache.LookupStructure(QStringLiteral("zsim_header"), connection.get()), header);
    EXPECT_EQ(cache.RemoteReads(), reads + 2) << "a cached layout costs no remote call";
    // The second round shows that a refusal leaves nothing behind in the cache. Each attempt costs
    // one read, which takes the count from two to four above the start.
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(MessageOf([&] { cache.LookupStructure(QStringLiteral("ZSIM_BAD"), connection.get()); })
                        .startsWith(QStringLiteral("Table type ('h') parameters are not supported.")));
        EXPECT_EQ(cache.FindStructure(QStringLiteral("ZSIM_BAD")), nullptr);
    }
    EXPECT_EQ(cache.RemoteReads(), reads + 4) << "a refused structure is read again";
    EXPECT_EQ(MessageOf<EVarnokCustomExceptionKW>([&] { cache.LookupStructure(QStringLiteral("ZNONE"), connection.get()); }),
              "RFC custom exception 'NOT_FOUND'.");
}

TEST_F(VarnokObjectModelTest, AFunctionPreparedFromItsInterfaceRunsAndBringsBackRows)
{
    auto connection = Connect();
    TVarnokFunctionKW fn;
    fn.SetName(QStringLiteral("Z_RFCSIM_STRUCTURES"));
    fn.SetConnection(connection.get());
    EXPECT_EQ(fn.InParams().Count(), 0) << "the interface is read when the function is prepared";
    // Preparing connects the name set above with its interface: the parameters and tables used
    // below exist only from here on.
    fn.SetPrepared(true);
    fn.InParameterByName(QStringLiteral("IV_TEXT"))->SetAsString(QStringLiteral("row"));
    EXPECT_EQ(fn.DefinitionState(), TVarnokRemoteObjectDefinitionStateKW::dsCheckedDynamicKW);
    EXPECT_EQ(fn.InParameterByName(QStringLiteral("IV_TEXT"))->DataSize(), 20) << "one-byte lengths are doubled";
    // A parameter that travels both ways is listed as input and as output, so it is found in
    // either list.
    EXPECT_EQ(fn.InParameterByName(QStringLiteral("CV_COUNTER"))->ParameterType(), TVarnokParameterTypeKW::ptImportExportKW);
    EXPECT_NE(fn.FindOutParameter(QStringLiteral("CV_COUNTER")), nullptr);
    TVarnokParameterKW* header = fn.OutParameterByName(QStringLiteral("ES_HEADER"));
    EXPECT_EQ(header->StructName(), "ZSIM_HEADER");
    EXPECT_EQ(header->SubFields().Count(), 4);
    fn.ExecFunction();
    TVarnokTableKW* rows = fn.TableByName(QStringLiteral("ET_ROWS"));
    EXPECT_EQ(rows->RecordCount(), 3);
    rows->First();
    EXPECT_EQ(rows->FieldByName(QStringLiteral("NAME"))->AsString(), "row1");
    rows->Next();
    rows->Next();
    // The third Next finds no row after the last. The cursor stays on row 3 and only Eof is set,
    // so the fields still read row3 rather than becoming null.
    rows->Next();
    EXPECT_EQ(rows->RecNo(), 3);
    EXPECT_TRUE(rows->Eof());
    EXPECT_EQ(rows->FieldByName(QStringLiteral("NAME"))->AsString(), "row3");
    EXPECT_EQ(rows->FieldByName(QStringLiteral("QTY"))->AsInteger(), 30);
    // A table that is merely being browsed refuses writes to its fields. They need Edit, Insert or
    // Append first.
    EXPECT_EQ(MessageOf([&] { rows->FieldByName(QStringLiteral("QTY"))->SetAsInteger(1); }), "Object is read only.");
    // Closing the connection unprepares the function; the dynamic definition goes with it.
    connection->SetActive(false);
    EXPECT_FALSE(fn.Prepared());
    // The parameters were read from the system and go when the function is unprepared. Pointers
    // such as header and rows must not be used after this.
    EXPECT_EQ(fn.InParams().Count(), 0);
    EXPECT_EQ(MessageOf([&] { fn.ExecFunction(); }), "To perform this operation the connection must be active.");
    // A function that was never given a connection reports a different error from one whose
    // connection is inactive, and that error names the function.
    TVarnokFunctionKW unbound;
    unbound.SetName(QStringLiteral("X"));
    EXPECT_EQ(MessageOf([&] { unbound.ExecFunction(); }), "Connection for RFC object 'X' is undefined.");
}

TEST_F(VarnokObjectModelTest, AnUnknownFunctionOrAnAbapExceptionReachesTheCaller)
{
    auto connection = Connect();
    TVarnokFunctionKW fn;
    fn.SetName(QStringLiteral("Z_DOES_NOT_EXIST"));
    fn.SetConnection(connection.get());
    EXPECT_EQ(MessageOf([&] { fn.SetPrepared(true); }), "RFC custom exception 'FU_NOT_FOUND'.");
    // A failed prepare leaves the function as it was before, unprepared and with its definition
    // unchecked, so a partly read interface is not mistaken for a usable one.
    EXPECT_FALSE(fn.Prepared());
    EXPECT_EQ(fn.DefinitionState(), TVarnokRemoteObjectDefinitionStateKW::dsUncheckedKW);
}

// A stand-alone table of two fields, opened on its own internal table.
std::unique_ptr<TVarnokTableKW> OpenTable(TVarnokObjectKW* AOwner)
{
    // The table is created for an owner but returned to the caller, who holds it. The tests
    // declare the owner first, so that it outlives the table.
    auto t = TVarnokTableKW::CreateStandalone(AOwner);
    t->SetName(QStringLiteral("ROWS"));
    TVarnokFieldKW* name = t->Fields().AddField();
    name->SetName(QStringLiteral("NAME"));
    name->SetCharacterSize(10);
    TVarnokFieldKW* qty = t->Fields().AddField();
    qty->SetName(QStringLiteral("QTY"));
    qty->SetDataType(D::dtIntKW);
    // The fields and the structure name have to be complete before Open, because an open table
    // refuses changes to its record size. A row takes 24 bytes here: 10 characters of two bytes
    // and a 4-byte integer.
    t->SetStructName(QStringLiteral("ZSTANDALONE_ROW"));
    t->Open();
    return t;
}

void AppendRow(TVarnokTableKW& ATable, const QString& AName, int AQty)
{
    // Fields can be written only between Append and Post. Post stores the row and returns the
    // table to browsing, with the new row as the current one.
    ATable.Append();
    ATable.FieldByName(QStringLiteral("NAME"))->SetAsString(AName);
    ATable.FieldByName(QStringLiteral("QTY"))->SetAsInteger(AQty);
    ATable.Post();
}

QStringList Names(TVarnokTableKW& ATable)
{
    QStringList out;
    // The walk moves the table's cursor, so callers must set the row again before they edit. First
    // sets Eof on an empty table, and the result is then an empty list.
    for (ATable.First(); !ATable.Eof(); ATable.Next()) {
        out << ATable.FieldByName(QStringLiteral("NAME"))->AsString();
        // Leaving at the last row avoids one more Next, so the cursor rests on that row without
        // having been pushed past the end.
        if (ATable.RecNo() == ATable.RecordCount())
            break;
    }
    return out;
}

TEST_F(VarnokObjectModelTest, InternalTableCursorAndRowEditing)
{
    TVarnokFunctionKW owner;
    auto t = OpenTable(&owner);
    // An empty table is at its beginning and its end at once. Its fields read as null and refuse
    // to be written, as there is no row behind them.
    t->First();
    EXPECT_TRUE(t->Eof());
    EXPECT_TRUE(t->Bof());
    EXPECT_TRUE(t->FieldByName(QStringLiteral("NAME"))->IsNull());
    EXPECT_EQ(MessageOf([&] { t->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("x")); }), "Object is read only.");
    AppendRow(*t, QStringLiteral("one"), 1);
    AppendRow(*t, QStringLiteral("two"), 2);
    AppendRow(*t, QStringLiteral("three"), 3);
    EXPECT_EQ(t->State(), TVarnokTableStateKW::rsBrowseKW);
    EXPECT_EQ(t->RecNo(), 3);
    EXPECT_EQ(Names(*t), (QStringList{"one", "two", "three"}));
    // The walk in Names has moved the cursor, so the row is chosen again. Insert places the new
    // row before the current one: from row 2, between comes ahead of two.
    t->SetRecNo(2);
    t->Insert();
    t->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("between"));
    t->Post();
    EXPECT_EQ(Names(*t), (QStringList{"one", "between", "two", "three"}));
    t->SetRecNo(1);
    t->Edit();
    t->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("first"));
    t->Cancel();
    EXPECT_EQ(t->FieldByName(QStringLiteral("NAME"))->AsString(), "one") << "a cancelled edit leaves the line";
    t->Edit();
    t->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("first"));
    t->Post();
    EXPECT_EQ(t->FieldByName(QStringLiteral("NAME"))->AsString(), "first");
    // Moving back from the first row sets Bof but keeps the cursor on row 1, the counterpart of
    // Next on the last row.
    t->Prior();
    EXPECT_TRUE(t->Bof());
    EXPECT_EQ(t->RecNo(), 1);
    // Unlike Prior and Next, SetRecNo can leave the rows. The number is limited to the range from
    // 0 to one past the last row, so -5 becomes 0 and 4 + 10 = 14 becomes 5. At 0 there is no row,
    // and the fields read as null.
    t->SetRecNo(-5);
    EXPECT_EQ(t->RecNo(), 0);
    EXPECT_TRUE(t->Bof());
    EXPECT_TRUE(t->FieldByName(QStringLiteral("NAME"))->IsNull());
    t->SetRecNo(t->RecordCount() + 10);
    EXPECT_EQ(t->RecNo(), 5);
    EXPECT_TRUE(t->Eof());
    t->Last();
    // Deleting the last row moves the cursor to the new last one, from 4 to 3, and sets Eof.
    t->Delete();
    EXPECT_EQ(t->RecNo(), 3);
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(Names(*t), (QStringList{"first", "between", "two"}));
    EXPECT_EQ(MessageOf([&] { t->Post(); }), "Table must be in editing/inserting state to perform operation.");
    EXPECT_EQ(MessageOf([&] { t->Fields().SetRfcDataSize(8); }), "Table must be inactive to perform operation.");
    t->SetReadOnly(true);
    EXPECT_EQ(MessageOf([&] { t->Append(); }), "Table is read only.");
    t->SetReadOnly(false);
    // Erase removes the rows but leaves the table open. Only after Close is even a move of the
    // cursor refused.
    t->Erase();
    EXPECT_EQ(t->RecordCount(), 0);
    t->Close();
    EXPECT_EQ(MessageOf([&] { t->First(); }), "Table must be in browsing state to perform operation.");
}

TEST_F(VarnokObjectModelTest, LineMemoryStaysWhereTheFieldsPointWhileRowsComeAndGo)
{
    TVarnokFunctionKW owner;
    auto t = OpenTable(&owner);
    AppendRow(*t, QStringLiteral("kept"), 7);
    t->First();
    // The fields read the library's line in place; the address must stay valid while lines are added
    // and others removed (the sanitizer reports any read of moved memory).
    void* line = t->Fields().ExternalRecordBuffer();
    ASSERT_NE(line, nullptr);
    // This many rows make it likely that a table kept in one growing block would have to move its
    // lines, which the kept address would then reveal.
    for (int i = 0; i < 200; ++i)
        AppendRow(*t, QStringLiteral("r%1").arg(i), i);
    // Row 2 is r0, the first row added after kept. It is removed from next to the watched line,
    // which must neither move nor be overwritten.
    t->SetRecNo(2);
    t->Delete();
    // The cursor has left the line by now, so the text is read through the raw address. NAME is
    // the first field, so its characters start at the very beginning of the line.
    EXPECT_EQ(QString::fromUtf16(static_cast<const char16_t*>(line), 4), "kept");
    t->First();
    // Coming back to the row gives the same address again, so the fields point at the stored line
    // and not at a copy made for each visit.
    EXPECT_EQ(t->Fields().ExternalRecordBuffer(), line);
    EXPECT_EQ(t->FieldByName(QStringLiteral("QTY"))->AsInteger(), 7);
}

TEST_F(VarnokObjectModelTest, OpeningATableWithoutFieldsOrStructureIsRefused)
{
    TVarnokFunctionKW owner;
    auto t = TVarnokTableKW::CreateStandalone(&owner);
    EXPECT_EQ(MessageOf([&] { t->Open(); }), "Field list is empty.");
    TVarnokFunctionKW fn;
    // TableByName throws for an unknown name rather than returning null, so callers can use its
    // result directly.
    EXPECT_EQ(MessageOf([&] { fn.TableByName(QStringLiteral("T")); }), "Table with name 'T' was not found.");
}

} // namespace
