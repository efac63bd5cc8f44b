// Type elements, the structure cache, parameters and fields.
#include "kwVarnokStdFunc.h"
#include "kwVarnokStdObj.h"

#include <algorithm>
#include <cstring>

using namespace varnok;
using D = TVarnokDataTypeKW;

namespace {

// These types hold character data, so their length depends on the character width. CheckDefinition
// below uses this to scale a two-byte length to the one-byte and four-byte layouts; other types
// keep the same length in all three.
bool IsCharLike(D AType)
{
    return AType == D::dtCharKW || AType == D::dtDateKW || AType == D::dtTimeKW || AType == D::dtNumKW;
}

// The function a list object belongs to, through its list's owner.
TVarnokFunctionKW* FunctionOf(const TVarnokListObjectKW* AObj)
{
    // Gives null for an object in no list, and also when the list belongs to something other than
    // a function, so callers test the result before use.
    return AObj->List() ? dynamic_cast<TVarnokFunctionKW*>(AObj->List()->Owner()) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Type elements

TVarnokTypeElementKW::TVarnokTypeElementKW()
{
    // Zero is a valid offset, so the largest unsigned value marks a number as not yet set.
    // CheckDefinition fills in whatever still carries this mark.
    const unsigned unset = unsigned(-1);
    FElement.c2_offset = unset;
    FElement.c1_length = unset;
    FElement.c1_offset = unset;
    FElement.c4_length = unset;
    FElement.c4_offset = unset;
}

void TVarnokTypeElementKW::SetName(const QString& AName)
{
    if (AName == Name())
        return;
    Changing();
    FName = AName.toStdU16String();
    Changed();
}

const void* TVarnokTypeElementKW::RfcData()
{
    CheckDefinition();
    // The name pointer is refreshed on each call because it points into FName, whose storage can
    // move when the name changes. The returned address is that of the member itself, so it lasts
    // no longer than the element.
    FElement.name = FName.empty() ? nullptr : FName.data();
    return &FElement;
}

// Types with a fixed size also get their length here, counted in the two-byte layout: a date has
// eight characters and takes 16 bytes, a time has six and takes 12. Other types keep their present
// size, and a caller with a size of its own must set it after this call.
void TVarnokTypeElementKW::SetTypeHandle(unsigned AHandle)
{
    FElement.type = AHandle;
    const D t = RfcType2DataType(AHandle);
    switch (t) {
    case D::dtDateKW: SetDataSize(16); break;
    case D::dtTimeKW: SetDataSize(12); break;
    case D::dtFloatKW:
    case D::dtXStringKW: SetDataSize(8); break;
    case D::dtIntKW:
    case D::dtStringKW:
    case D::dtXMLDataKW: SetDataSize(4); break;
    case D::dtInt2KW: SetDataSize(2); break;
    case D::dtInt1KW: SetDataSize(1); break;
    default: break;
    }
    FExID = TypeHandle2ExID(t, nullptr);
}

// Fills only the numbers still unset, working from the two-byte size and the preceding element.
// For example, a first character element of 20 bytes gets offsets 0, a one-byte length of 10 and a
// four-byte length of 40; the next element then starts at 20, 10 and 40. Derived offsets follow
// end to end with no gap between elements.
void TVarnokTypeElementKW::CheckDefinition()
{
    const unsigned unset = unsigned(-1);
    const RFC_UNICODE_TYPE_ELEMENT& e = FElement;
    if (e.c2_offset != unset && e.c1_length != unset && e.c1_offset != unset && e.c4_length != unset &&
        e.c4_offset != unset)
        return;
    // An element outside a list counts as the first one and starts at offset 0.
    const int i = List() ? List()->IndexOf(this) : 0;
    TVarnokTypeElementKW* p = i > 0 ? static_cast<TVarnokTypeElementKW*>(List()->Item(i - 1)) : nullptr;
    // The predecessor must be complete before its offsets are added up below. The recursion walks
    // back until it meets an element with nothing unset, or the first one.
    if (p)
        p->CheckDefinition();
    const bool chars = IsCharLike(DataType());
    if (e.c2_offset == unset)
        FElement.c2_offset = p ? unsigned(p->Offset() + p->DataSize()) : 0;
    if (e.c1_length == unset)
        FElement.c1_length = chars ? unsigned(DataSize() / 2) : unsigned(DataSize());
    if (e.c1_offset == unset)
        FElement.c1_offset = p ? unsigned(p->Offset1() + p->DataSize1()) : 0;
    if (e.c4_length == unset)
        FElement.c4_length = chars ? unsigned(DataSize() * 2) : unsigned(DataSize());
    if (e.c4_offset == unset)
        FElement.c4_offset = p ? unsigned(p->Offset4() + p->DataSize4()) : 0;
}

TVarnokFieldKW* TVarnokTypeElementKW::CreateField(TVarnokFieldsListKW& AFieldList) const
{
    TVarnokFieldKW* f = AFieldList.AddField();
    f->SetName(Name());
    f->SetTypeHandle(TypeHandle());
    // Must follow SetTypeHandle, which puts in a default size for many types. A string field would
    // otherwise keep 1024 bytes instead of the element's own size.
    f->SetDataSize(DataSize());
    f->SetOffset(Offset());
    f->SetDecimals(Decimals());
    return f;
}

TVarnokTypeElementKW* TVarnokTypeElementsListKW::AddElement()
{
    return static_cast<TVarnokTypeElementKW*>(Add(std::make_unique<TVarnokTypeElementKW>()));
}

// ---------------------------------------------------------------------------------------------------------
// Structure cache

void TVarnokStructureCacheItemKW::Install()
{
    // Runs before the element array is handed over, so that the offsets and lengths are settled
    // when the library reads them. The handle that comes back is what parameters and enclosing
    // structures later use as their type.
    FElements.CheckDefinition();
    FTypeHandle = TVarnokEnvironmentKW::Get().RfcInstallUnicodeStructure(
        FStructName, static_cast<const RFC_UNICODE_TYPE_ELEMENT*>(FElements.RfcData()), unsigned(FElements.Count()));
}

// The size is the end of the last element, so elements have to be listed in offset order. A last
// element at offset 20 with 4 bytes gives 24. An empty structure raises an error instead of giving
// zero.
int TVarnokStructureCacheItemKW::DataSize()
{
    FElements.CheckDefinition();
    if (FElements.Count() == 0)
        RaiseVarnokError(QStringLiteral("List index out of bounds (-1)"));
    const TVarnokTypeElementKW* last = FElements.Element(FElements.Count() - 1);
    return last->Offset() + last->DataSize();
}

TVarnokStructureCacheItemKW* TVarnokStructureCacheKW::Add()
{
    // Each item has its own heap allocation, so pointers to it stay valid while the container
    // grows. LookupStructure depends on this: it holds an item while its recursive calls add
    // others.
    FItems.push_back(std::make_unique<TVarnokStructureCacheItemKW>());
    return FItems.back().get();
}

void TVarnokStructureCacheKW::Remove(TVarnokStructureCacheItemKW* AItem)
{
    for (auto it = FItems.begin(); it != FItems.end(); ++it)
        if (it->get() == AItem) {
            // Erasing destroys the item and invalidates the iterator, so the loop is left at once.
            FItems.erase(it);
            return;
        }
}

// Names are compared without regard to case, and the first match in order of insertion wins. Null
// means the structure is not cached.
TVarnokStructureCacheItemKW* TVarnokStructureCacheKW::FindStructure(const QString& AName) const
{
    for (const auto& item : FItems)
        if (item->StructName().compare(AName, Qt::CaseInsensitive) == 0)
            return item.get();
    return nullptr;
}

// Answers from the cache if it can; otherwise it reads the field list over the connection, builds
// the elements and installs the structure. The cache keeps ownership of the returned item.
TVarnokStructureCacheItemKW* TVarnokStructureCacheKW::LookupStructure(const QString& AName,
                                                                      TVarnokCustomConnectionKW* AConnection)
{
    if (TVarnokStructureCacheItemKW* cached = FindStructure(AName))
        return cached;
    // Counts cache misses, before the call is made, so a read that fails is counted too.
    ++FRemoteReads;
    // The reader is local to this call, so a recursive lookup for a nested structure has its own
    // and does not move the row position of the outer loop.
    TVarnokGetUnicodeStructureKW reader(AConnection);
    reader.SetConnection(AConnection);
    reader.InParameterByName(QStringLiteral("TABNAME"))->SetAsString(AName);
    reader.ExecFunction();
    TVarnokTableKW* fields = reader.TableByName(QStringLiteral("FIELDS"));
    // Added only after the remote call has succeeded, so a failed call leaves no entry behind.
    TVarnokStructureCacheItemKW* item = Add();
    item->SetStructName(AName);
    // An error in the loop or in Install removes the half-built item. Left in place, it would be
    // found by name next time and returned without a usable handle.
    try {
        for (fields->First(); !fields->Eof(); fields->Next()) {
            TVarnokTypeElementKW* e = item->Elements().AddElement();
            e->SetName(fields->FieldByName(QStringLiteral("FIELDNAME"))->AsString());
            const QString exid = fields->FieldByName(QStringLiteral("EXID"))->AsString();
            // An empty text has no first character to take, so a blank stands in for it.
            const QChar letter = exid.isEmpty() ? QLatin1Char(' ') : exid.at(0);
            e->SetDataType(ExID2TypeHandle(QString(letter), AConnection, true));
            // Lengths and offsets for all three character widths come from the reply, which leaves
            // CheckDefinition nothing to derive for these elements.
            e->SetDataSize1(fields->FieldByName(QStringLiteral("LENGTH_B1"))->AsInteger());
            e->SetOffset1(fields->FieldByName(QStringLiteral("OFFSET_B1"))->AsInteger());
            e->SetDataSize(fields->FieldByName(QStringLiteral("LENGTH_B2"))->AsInteger());
            e->SetOffset(fields->FieldByName(QStringLiteral("OFFSET_B2"))->AsInteger());
            e->SetDataSize4(fields->FieldByName(QStringLiteral("LENGTH_B4"))->AsInteger());
            e->SetOffset4(fields->FieldByName(QStringLiteral("OFFSET_B4"))->AsInteger());
            e->SetDecimals(fields->FieldByName(QStringLiteral("DECIMALS"))->AsInteger());
            if (e->DataType() == D::dtStructureKW || e->DataType() == D::dtLineTypeKW) {
                // Nested structures are read and installed first, under their own names.
                const QString inner = fields->FieldByName(QStringLiteral("TABNAME"))->AsString();
                // The length given in the row is kept aside and restored once the handle is set,
                // so that it stands whatever the change of type does to the size.
                const int size = e->DataSize();
                e->SetTypeHandle(LookupStructure(inner, AConnection)->TypeHandle());
                e->SetDataSize(size);
            }
            // Has to come last, because SetTypeHandle recomputes this letter from the data type.
            // The parameter's CheckDefinition relies on the letter from the reply to leave out
            // elements marked 'L'.
            e->SetExID(letter);
        }
        item->Install();
    } catch (...) {
        Remove(item);
        throw;
    }
    return item;
}

// Builds a structure from local fields without a remote read. A cached entry of the same name is
// returned as it is, even if its layout differs from AFields, so the caller has to allow for a
// different size.
TVarnokStructureCacheItemKW* TVarnokStructureCacheKW::DefineStructure(const QString& AName, TVarnokFieldsListKW& AFields)
{
    if (TVarnokStructureCacheItemKW* cached = FindStructure(AName))
        return cached;
    TVarnokStructureCacheItemKW* item = Add();
    item->SetStructName(AName);
    try {
        for (int i = 0; i < AFields.Count(); ++i) {
            const TVarnokFieldKW* f = AFields.Field(i);
            TVarnokTypeElementKW* e = item->Elements().AddElement();
            e->SetName(f->Name());
            // A structure field passes on its own handle, since the general structure type would
            // not say which structure is meant. The size is set afterwards because SetTypeHandle
            // may replace it, for instance with 4 for a string.
            e->SetTypeHandle(f->DataType() == D::dtStructureKW ? f->TypeHandle() : DataType2RfcType(f->DataType()));
            e->SetDataSize(f->DataSize());
            e->SetOffset(f->Offset());
            e->SetDecimals(f->Decimals());
        }
        item->Install();
    } catch (...) {
        Remove(item);
        throw;
    }
    return item;
}

// ---------------------------------------------------------------------------------------------------------
// Fields

TVarnokFieldKW::TVarnokFieldKW()
{
    // A field has no storage of its own: its adapter reads and writes a slice of a shared record
    // through the callbacks below. It starts as character data of 40 bytes, which is 20 characters
    // at two bytes each.
    FValueAdapter.SetNilBuffAsNULL(false);
    FValueAdapter.SetFlat(true);
    FValueAdapter.SetDataType(D::dtCharKW);
    FValueAdapter.SetDataSize(40);
    FValueAdapter.OnGetData = [this](unsigned& AType, void*& AData, unsigned& ALen) {
        const D t = DataType();
        AType = t == D::dtStructureKW ? TypeHandle() : DataType2RfcType(t);
        unsigned char* p = ValueAddress();
        AData = p;
        ALen = unsigned(DataSize());
        if (p && (AType == RFCTYPE_STRING || AType == RFCTYPE_XMLDATA)) {
            // Text in these types ends at the first zero byte, but never beyond the slot. A slot
            // of 1024 bytes holding "abc" reports a length of 3.
            const auto n = unsigned(::strnlen(reinterpret_cast<const char*>(p), std::size_t(DataSize())));
            ALen = n;
        }
    };
    FValueAdapter.OnSetData = [this](unsigned, const void* AData, unsigned ALen) {
        // The list test comes before ValueAddress, which raises an error for a field in no list.
        if (!AData || !ALen || !List())
            return;
        // The copy is cut to the field's size so that it cannot run into the next field: of 50
        // bytes for a 40-byte field, the first 40 are stored.
        std::memcpy(ValueAddress(), AData, std::min<std::size_t>(ALen, std::size_t(DataSize())));
    };
    FValueAdapter.OnGetDataFormat = [this]() { return DataFormat(); };
}

// Finds the field's bytes. A sub-field of a parameter lies in that parameter's value block; any
// other field lies in the record buffer of its list.
unsigned char* TVarnokFieldKW::ValueAddress()
{
    if (!List())
        RaiseVarnokError(QStringLiteral("To get RFC data, field must be in list."));
    auto* fields = static_cast<TVarnokFieldsListKW*>(List());
    if (auto* param = dynamic_cast<TVarnokParameterKW*>(fields->Owner())) {
        // With no value block yet, completing the definition gives the parameter its type and
        // size, which can create the block.
        if (!param->DataPtr())
            param->CheckDefinition();
        auto* base = static_cast<unsigned char*>(param->DataPtr());
        // There may still be no block. Null is passed on as null, since adding the offset would
        // make it look like a real address.
        return base ? base + Offset() : nullptr;
    }
    return static_cast<unsigned char*>(fields->RfcData()) + Offset();
}

// A set offset wins; otherwise the field starts where its predecessor ends, worked out anew on
// each call. After fields of 40 and 4 bytes the third starts at 44, and it moves if an earlier one
// is resized.
int TVarnokFieldKW::Offset() const
{
    if (FOffset != -1)
        return FOffset;
    if (!List())
        return 0;
    const int i = List()->IndexOf(this);
    if (i <= 0)
        return 0;
    const auto* p = static_cast<const TVarnokFieldKW*>(List()->Item(i - 1));
    return p->Offset() + p->DataSize();
}

void TVarnokFieldKW::SetOffset(int AOffset)
{
    // Setting the offset that is already derived still has to be stored. Otherwise the field would
    // go on following its predecessors instead of staying where it was put.
    if (AOffset == Offset() && FOffset != -1)
        return;
    Changing();
    FOffset = AOffset;
    Changed();
}

void TVarnokFieldKW::SetDataSize(int ASize)
{
    if (ASize == DataSize())
        return;
    Changing();
    FValueAdapter.SetDataSize(ASize);
    Changed();
}

namespace {

// Gives the size a field takes on with its type. String kinds get a slot of 1024 bytes inside the
// record; types without a fixed size keep the current one.
int DefaultFieldSize(D AType, int ACurrent)
{
    switch (AType) {
    case D::dtDateKW: return 16;
    case D::dtTimeKW: return 12;
    case D::dtFloatKW: return 8;
    case D::dtIntKW: return 4;
    case D::dtInt2KW: return 2;
    case D::dtInt1KW: return 1;
    case D::dtStringKW:
    case D::dtXStringKW:
    case D::dtXMLDataKW: return 1024;
    default: return ACurrent;
    }
}

} // namespace

void TVarnokFieldKW::SetDataType(TVarnokDataTypeKW AType)
{
    if (AType == DataType())
        return;
    Changing();
    FValueAdapter.SetDataType(AType);
    FValueAdapter.SetDataSize(DefaultFieldSize(AType, DataSize()));
    Changed();
}

void TVarnokFieldKW::SetTypeHandle(unsigned AHandle)
{
    if (AHandle == TypeHandle())
        return;
    Changing();
    const D t = RfcType2DataType(AHandle);
    // A handle alone does not tell how long a structure is, so its size is left for the caller to
    // set.
    if (t != D::dtStructureKW)
        FValueAdapter.SetDataSize(DefaultFieldSize(t, DataSize()));
    FValueAdapter.SetTypeHandle(AHandle);
    Changed();
}

void TVarnokFieldKW::WriteToBuffer(void* ABuf)
{
    // ABuf is the start of a whole record, not of this field, and must reach at least to Offset()
    // + DataSize(). ReadFromBuffer expects the same.
    std::memcpy(static_cast<unsigned char*>(ABuf) + Offset(), RfcData(), std::size_t(DataSize()));
}

void TVarnokFieldKW::ReadFromBuffer(const void* ABuf)
{
    Erase();
    std::memcpy(const_cast<void*>(RfcData()), static_cast<const unsigned char*>(ABuf) + Offset(), std::size_t(DataSize()));
}

// Takes over the value only; name, offset and place in the list stay. The parameter's Assign
// differs in that it also takes the name when the source is a parameter.
void TVarnokFieldKW::Assign(const TVarnokDataObjectKW* AObj)
{
    if (auto* p = dynamic_cast<const TVarnokParameterKW*>(AObj))
        FValueAdapter.AssignValue(&const_cast<TVarnokParameterKW*>(p)->ValueAdapter());
    else if (auto* f = dynamic_cast<const TVarnokFieldKW*>(AObj))
        FValueAdapter.AssignValue(&f->FValueAdapter);
    else
        TVarnokDataObjectKW::Assign(AObj);
}

void TVarnokFieldKW::CheckDefinition()
{
    const D t = DataType();
    if (t == D::dtNullKW)
        RaiseVarnokError(QStringLiteral("Field '%1' is of an unsupported or unknown data type.").arg(FName));
    // Character, BCD, byte and numeric text types have no size of their own, so zero means the
    // size was never given.
    if (FName.isEmpty() || ((t == D::dtCharKW || t == D::dtBCDKW || t == D::dtByteKW || t == D::dtNumKW) && DataSize() == 0))
        RaiseVarnokError(QStringLiteral("Field '%1' is not completely defined.").arg(FName));
}

TVarnokCurrency TVarnokFieldKW::AsBCD() const
{
    try {
        return FValueAdapter.AsBCD();
    } catch (const std::exception&) {
        return FValueAdapter.AsBCD();
    }
}

TVarnokFieldsListKW::~TVarnokFieldsListKW()
{
    // The fields release their values through this list, so they go before its record buffer.
    while (Count() > 0)
        TVarnokObjectsListKW::Remove(Count() - 1);
}

TVarnokFieldKW* TVarnokFieldsListKW::AddField()
{
    return static_cast<TVarnokFieldKW*>(Add(std::make_unique<TVarnokFieldKW>()));
}

TVarnokFieldKW* TVarnokFieldsListKW::FieldByName(const QString& AName) const
{
    return static_cast<TVarnokFieldKW*>(ObjectByName(AName, "Field"));
}

void TVarnokFieldsListKW::Erase()
{
    for (int i = 0; i < Count(); ++i)
        Field(i)->Erase();
}

// An external buffer takes precedence over the list's own, which is created on first use and kept
// until FreeRfcData.
void* TVarnokFieldsListKW::RfcData()
{
    if (FExternalRecordBuffer)
        return FExternalRecordBuffer;
    if (!FRecordBuffer) {
        // At least one byte is allocated, so a list of size zero still gets a valid address.
        const auto size = std::size_t(std::max(RfcDataSize(), 1));
        FRecordBuffer = std::make_unique<unsigned char[]>(size);
        // Cleared although nothing requires it: a record read before any write shows no stale bytes.
        std::memset(FRecordBuffer.get(), 0, size);
    }
    return FRecordBuffer.get();
}

void TVarnokFieldsListKW::SetRfcDataSize(int ASize)
{
    // Comes before the comparison, so an active table raises an error and the list's own buffer is
    // dropped even when the size stays the same.
    ItemChanging();
    if (ASize != RfcDataSize())
        FRecordSize = unsigned(ASize);
}

// Takes the end of the last field as the end of the record, which holds when the last field in the
// list also lies furthest back. A last field at 40 with 4 bytes gives 44.
int TVarnokFieldsListKW::FieldsRfcDataSize() const
{
    if (Count() == 0)
        return 0;
    const TVarnokFieldKW* last = Field(Count() - 1);
    return last->Offset() + last->DataSize();
}

void TVarnokFieldsListKW::SetReadOnly(bool AValue)
{
    if (AValue == FReadOnly)
        return;
    FReadOnly = AValue;
    for (int i = 0; i < Count(); ++i)
        Field(i)->SetReadOnly(AValue);
}

// Frees only the list's own buffer; an external one is left alone. Addresses taken from the old
// buffer are invalid afterwards, and the next RfcData call starts with a cleared one.
void TVarnokFieldsListKW::FreeRfcData()
{
    FRecordBuffer.reset();
}

// The layout is fixed while a table is active, so changes are refused then. Otherwise the buffer
// is dropped, because it was sized for the old layout.
void TVarnokFieldsListKW::ItemChanging()
{
    if (auto* table = dynamic_cast<TVarnokTableKW*>(Owner()); table && table->Active())
        RaiseVarnokError(QStringLiteral("Table must be inactive to perform operation."));
    FreeRfcData();
}

void TVarnokFieldsListKW::CheckDefinition()
{
    if (Count() == 0)
        RaiseVarnokError(QStringLiteral("Field list is empty."));
    TVarnokObjectsListKW::CheckDefinition();
}

// ---------------------------------------------------------------------------------------------------------
// Parameters

TVarnokParameterKW::TVarnokParameterKW() : FSubFields(this)
{
    // The null type means "not defined yet" and lets CheckDefinition work out the structure later.
    // Unlike a field, a parameter reads a missing buffer as NULL.
    FParam.type = RFCTYPE_NULL;
    FValueAdapter.SetNilBuffAsNULL(true);
    FValueAdapter.SetFlat(false);
    FValueAdapter.OnGetData = [this](unsigned& AType, void*& AData, unsigned& ALen) { GetValue(AType, AData, ALen); };
    FValueAdapter.OnSetData = [this](unsigned AType, const void* AData, unsigned ALen) { StoreValue(AType, AData, ALen); };
    FValueAdapter.OnGetDataFormat = [this]() { return DataFormat(); };
}

TVarnokParameterKW::~TVarnokParameterKW()
{
    // The sub-fields go first, while the value block they point into still exists. The store
    // callback is then cut, so that nothing in the adapter can allocate a new value after
    // ReleaseValue.
    FSubFields.Clear();
    FValueAdapter.OnSetData = nullptr;
    ReleaseValue();
}

void TVarnokParameterKW::SetName(const QString& AName)
{
    if (AName == Name())
        return;
    Changing();
    FName = AName.toStdU16String();
    // FParam points into FName and must be renewed with each change of name. The length counts
    // UTF-16 units, not bytes.
    FParam.name = FName.empty() ? nullptr : FName.data();
    FParam.nlen = unsigned(FName.size());
    Changed();
}

// Frees the value in the way its type was stored: a cell pointing to a library string, a library
// byte-string descriptor, or a plain byte block. FParam.type must therefore still be the type the
// value was stored with, so the setters call this before changing it. A second call does nothing.
void TVarnokParameterKW::ReleaseValue()
{
    if (!FParam.addr)
        return;
    const D t = RfcType2DataType(FParam.type);
    if (t == D::dtStringKW || t == D::dtXMLDataKW) {
        auto* cell = static_cast<void**>(FParam.addr);
        if (*cell)
            TVarnokEnvironmentKW::Get().RfcFreeString(*cell);
        delete cell;
    } else if (t == D::dtXStringKW) {
        auto* x = static_cast<RFC_XSTRING*>(FParam.addr);
        TVarnokEnvironmentKW::Get().RfcResizeXString(x, 0);
        delete x;
    } else {
        delete[] static_cast<unsigned char*>(FParam.addr);
    }
    FParam.addr = nullptr;
    FParam.leng = 0;
}

// Replaces the value with a copy of AData, in the form the type calls for. The old value is freed
// before the copy, so AData must not point into it.
void TVarnokParameterKW::StoreValue(unsigned ATypeHandle, const void* AData, unsigned ALen)
{
    Changing();
    ReleaseValue();
    FParam.type = ATypeHandle;
    const D t = RfcType2DataType(ATypeHandle);
    const bool given = AData && ALen;
    // String kinds get their cell or descriptor even when empty. Other types without data keep a
    // null address, which GetValue reports as no value.
    if (given || t == D::dtStringKW || t == D::dtXStringKW || t == D::dtXMLDataKW) {
        TVarnokEnvironmentKW* env = TVarnokEnvironmentKW::Instance();
        switch (t) {
        case D::dtNullKW: break;
        case D::dtStringKW:
        case D::dtXMLDataKW: {
            if (!env)
                RaiseVarnokError(QStringLiteral("SAP RFC library is not loaded."));
            // A length of zero with data present means a zero-terminated text, which is measured
            // here: "abc" passed with 0 is stored with length 3.
            const unsigned len = AData ? (ALen ? ALen : unsigned(std::strlen(static_cast<const char*>(AData)))) : 0;
            auto cell = std::make_unique<void*>(env->RfcAllocString(len));
            if (len)
                std::memcpy(*cell, AData, len);
            FParam.addr = cell.release();
            FParam.leng = len;
            break;
        }
        case D::dtXStringKW: {
            if (!env)
                RaiseVarnokError(QStringLiteral("SAP RFC library is not loaded."));
            auto x = std::make_unique<RFC_XSTRING>();
            env->RfcResizeXString(x.get(), ALen);
            // The copy is bounded by the length the descriptor has after resizing, and that length
            // is also the one recorded.
            if (given && x->content)
                std::memcpy(x->content, AData, std::min(ALen, x->length));
            FParam.leng = x->length;
            FParam.addr = x.release();
            break;
        }
        // String kinds are handled above, so this branch is reached only with data and a length
        // other than zero.
        default: {
            auto* block = new unsigned char[ALen];
            std::memcpy(block, AData, ALen);
            FParam.addr = block;
            FParam.leng = ALen;
            break;
        }
        }
    }
    Changed();
}

// Undoes the wrapping of StoreValue, so that the caller gets the address of the bytes whatever the
// type. The memory still belongs to the parameter and is gone after the next store or release.
void TVarnokParameterKW::GetValue(unsigned& AType, void*& AData, unsigned& ALen) const
{
    AType = FParam.type;
    const D t = RfcType2DataType(FParam.type);
    if (!FParam.addr) {
        AData = nullptr;
        ALen = 0;
    } else if (t == D::dtStringKW || t == D::dtXMLDataKW) {
        AData = *static_cast<void**>(FParam.addr);
        ALen = FParam.leng;
    } else if (t == D::dtXStringKW) {
        const auto* x = static_cast<const RFC_XSTRING*>(FParam.addr);
        AData = x->content;
        ALen = x->length;
    } else {
        AData = FParam.addr;
        ALen = FParam.leng;
    }
}

void TVarnokParameterKW::SetDataSize(int ASize)
{
    if (ASize == DataSize())
        return;
    Changing();
    FValueAdapter.SetDataSize(ASize);
    if (DataType() == D::dtStructureKW)
        FSubFields.SetRfcDataSize(ASize);
    // The value is erased, not carried over to the new size, so a size has to be set before the
    // value.
    Erase();
    Changed();
}

void TVarnokParameterKW::SetDecimals(int ADecimals)
{
    if (ADecimals == Decimals())
        return;
    Changing();
    FValueAdapter.SetDecimals(ADecimals);
    Changed();
}

void TVarnokParameterKW::SetDataType(TVarnokDataTypeKW AType)
{
    if (AType == FValueAdapter.DataType())
        return;
    Changing();
    // Must precede the change of FParam.type below, since ReleaseValue chooses how to free the
    // block by the old type.
    ReleaseValue();
    FValueAdapter.SetDataType(AType);
    FParam.type = DataType2RfcType(AType);
    if (AType == D::dtStructureKW)
        FSubFields.SetRfcDataSize(DataSize());
    else
        FSubFields.Clear();
    Erase();
    Changed();
}

void TVarnokParameterKW::SetTypeHandle(unsigned AHandle)
{
    if (AHandle == FValueAdapter.TypeHandle())
        return;
    Changing();
    ReleaseValue();
    FValueAdapter.SetTypeHandle(AHandle);
    FParam.type = AHandle;
    // Sub-fields survive a change to a structure handle. CheckDefinition needs this when it
    // installs a structure made from those very fields and then sets its handle here.
    if (RfcType2DataType(AHandle) == D::dtStructureKW)
        FSubFields.SetRfcDataSize(DataSize());
    else
        FSubFields.Clear();
    Erase();
    Changed();
}

void TVarnokParameterKW::SetStructName(const QString& AName)
{
    if (AName == FStructName)
        return;
    FStructName = AName;
    // Going back to the null type drops the old value and sub-fields, so that CheckDefinition
    // builds the layout again under the new name.
    SetDataType(D::dtNullKW);
}

void TVarnokParameterKW::Erase()
{
    const D t = FValueAdapter.DataType();
    // These types have no size of their own, so with size zero there is no block to reset yet.
    if (DataSize() == 0 && (t == D::dtCharKW || t == D::dtByteKW || t == D::dtNumKW || t == D::dtStructureKW))
        return;
    FValueAdapter.Erase();
    if (t == D::dtStructureKW)
        FSubFields.Erase();
}

void TVarnokParameterKW::Assign(const TVarnokDataObjectKW* AObj)
{
    if (auto* p = dynamic_cast<const TVarnokParameterKW*>(AObj)) {
        SetName(p->Name());
        FValueAdapter.AssignValue(&p->FValueAdapter);
    } else if (auto* f = dynamic_cast<const TVarnokFieldKW*>(AObj)) {
        FValueAdapter.AssignValue(&const_cast<TVarnokFieldKW*>(f)->ValueAdapter());
    } else {
        TVarnokDataObjectKW::Assign(AObj);
    }
}

void TVarnokParameterKW::ReadFromBuffer(const void* ABuf)
{
    std::memcpy(&FParam, ABuf, sizeof(RFC_PARAMETER));
    if (!FParam.addr)
        return;
    const D t = RfcType2DataType(FParam.type);
    if (t == D::dtStringKW || t == D::dtXMLDataKW) {
        // The address leads to a cell holding the string pointer, so the length is measured on the
        // string itself; a null string counts as 0.
        const char* s = *static_cast<const char* const*>(FParam.addr);
        FParam.leng = s ? unsigned(std::strlen(s)) : 0;
    } else if (t == D::dtXStringKW) {
        FParam.leng = static_cast<const RFC_XSTRING*>(FParam.addr)->length;
    }
}

// Completes the type in two ways. A parameter with only a structure name gets its sub-fields from
// the cache or a remote read; one with sub-fields of its own has a structure defined from them. A
// parameter that already has a specific handle goes through neither, though its sub-fields are
// still checked.
void TVarnokParameterKW::CheckDefinition()
{
    TVarnokStructureCacheKW& cache = TVarnokEnvironmentKW::Get().StructureCache();
    const bool generic = FParam.type == RFCTYPE_NULL || FParam.type == RFCTYPE_STRUCTURE;
    if (generic && FSubFields.Count() == 0 && !FStructName.isEmpty()) {
        TVarnokStructureCacheItemKW* s = cache.FindStructure(FStructName);
        TVarnokFunctionKW* fn = FunctionOf(this);
        // Only a function supplies a connection, so without one a structure can come from the
        // cache alone.
        if (!s && fn)
            s = cache.LookupStructure(FStructName, fn->Connection());
        if (s) {
            SetTypeHandle(s->TypeHandle());
            FSubFields.Clear();
            for (int i = 0; i < s->Elements().Count(); ++i)
                if (s->Elements().Element(i)->ExID() != QLatin1Char('L'))
                    s->Elements().Element(i)->CreateField(FSubFields);
            // The size comes from the full structure, including elements left out as sub-fields,
            // so the value block covers the whole layout.
            SetDataSize(s->DataSize());
        }
    }
    if (FSubFields.Count() > 0) {
        FSubFields.CheckDefinition();
        if (FParam.type == RFCTYPE_NULL || FParam.type == RFCTYPE_STRUCTURE) {
            QString name = FStructName;
            TVarnokFunctionKW* fn = FunctionOf(this);
            // Function and parameter name together keep unnamed structures apart in the cache:
            // parameter P of function F gives "F_$_P".
            if (name.isEmpty() && !Name().isEmpty() && fn)
                name = fn->Name() + QStringLiteral("_$_") + Name();
            TVarnokStructureCacheItemKW* s = cache.DefineStructure(name, FSubFields);
            // The size follows the handle and is the larger of the two: a cached structure of 24
            // bytes with sub-fields reaching to 30 gives 30.
            SetTypeHandle(s->TypeHandle());
            // A shorter layout cached under the same name must not leave sub-fields beyond the value.
            SetDataSize(std::max(s->DataSize(), FSubFields.FieldsRfcDataSize()));
        }
    }
}

TVarnokListObjectKW* TVarnokParametersListKW::Add(std::unique_ptr<TVarnokListObjectKW> AObj)
{
    // The list's setting replaces the one from the parameter's constructor, so all parameters
    // added here treat a missing buffer alike. It is applied before ownership moves to the base
    // list.
    if (auto* p = dynamic_cast<TVarnokParameterKW*>(AObj.get()))
        p->ValueAdapter().SetNilBuffAsNULL(FNilBuffAsNULL);
    return TVarnokObjectsListKW::Add(std::move(AObj));
}

TVarnokParameterKW* TVarnokParametersListKW::AddParameter()
{
    return static_cast<TVarnokParameterKW*>(Add(std::make_unique<TVarnokParameterKW>()));
}

TVarnokParameterKW* TVarnokParametersListKW::ParameterByName(const QString& AName) const
{
    return static_cast<TVarnokParameterKW*>(ObjectByName(AName, "Parameter"));
}

void TVarnokParametersListKW::Erase()
{
    ItemChanging();
    for (int i = 0; i < Count(); ++i)
        Parameter(i)->Erase();
    ItemChanged();
}
