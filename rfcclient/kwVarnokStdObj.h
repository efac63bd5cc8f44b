/*
 * Models remote calls as C++ objects whose library records are built on demand and dropped before
 * an item changes. A function object is attached to a connection, prepared, and filled through two
 * parameter lists and one table list, whose record arrays have the types RfcCallReceive takes.
 * Parameter records and the record buffers of fields lists hold the value bytes; the value adapter
 * in front of them keeps only type, size and flags and reaches the bytes through callbacks. Data
 * formats form a chain through their owners. Structure layouts are shared through a cache that
 * belongs to the environment and ends with it.
 */
#pragma once
// The RFC object model: the process-wide environment that loads the RFC library with the first RFC object
// and releases it with the last, and wraps every library call; the data formats of the partner system;
// the owning object lists that build the record arrays the library takes; type elements and the structure
// cache; the value adapter, the one place where ABAP values are converted; parameters and fields;
// internal tables; connections and remote functions.
//
// The records of the library are those of rfcsim/RfcLibraryTypes.h; their sizes here are those of the
// 64-bit build (parameters 32 bytes, tables 40, type elements 40), so every array is built from
// `RfcItemSize` and never from a fixed count of bytes.
#include "kwVarnokBase.h"

#include <QDate>
#include <QFlags>
#include <QList>
#include <QReadWriteLock>
#include <QTime>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

enum class TVarnokDataTypeKW {
    dtNullKW, dtCharKW, dtDateKW, dtBCDKW, dtTimeKW, dtByteKW, dtNumKW, dtFloatKW, dtIntKW, dtInt2KW,
    dtInt1KW, dtStructureKW, dtStringKW, dtXStringKW, dtXMLDataKW, dtLineTypeKW
};
enum class TVarnokParameterTypeKW { ptExportKW, ptImportKW, ptImportExportKW };
enum class TVarnokMapBCDToTypeKW { bmDefault, bmInteger, bmInt64, bmCurrency, bmDouble, bmString };
enum class TVarnokIntTypeKW { itAutoDetect, itLittleEndian, itBigEndian };
enum class TVarnokFloatTypeKW { ftAutoDetect, ftIEEE, ftHexFloat };
enum class TVarnokBytesPerCharKW { bcAutoDetect, bcOne, bcTwo, bcFour };
// Each value is a separate bit, because the data format keeps the settings it owns as a
// combination of them: fvIntType with fvFloatType is 2 + 4 = 6. A further setting needs the next
// free power of two, 16.
enum class TVarnokDataFormatValueKW { fvMapBCD = 1, fvIntType = 2, fvFloatType = 4, fvBytesPerChar = 8 };
Q_DECLARE_FLAGS(TVarnokDataFormatValuesKW, TVarnokDataFormatValueKW)
Q_DECLARE_OPERATORS_FOR_FLAGS(TVarnokDataFormatValuesKW)
enum class TVarnokErrorActionKW { eaDefault, eaSilence, eaReRaise };
enum class TVarnokTableStateKW { rsInactiveKW, rsBrowseKW, rsEditKW, rsInsertKW };
// The state of a remote object's interface description. An object starts in dsUncheckedKW, and
// FixDefinition moves it straight to dsFixedStaticKW.
enum class TVarnokRemoteObjectDefinitionStateKW { dsUncheckedKW, dsCheckedDynamicKW, dsCheckedStaticKW, dsFixedStaticKW };

// A currency value: a 64-bit integer scaled by 10000.
using TVarnokCurrency = qint64;

// Adds the numeric library code to the message, so a handler can branch on the code instead of
// parsing text.
class EVarnokNativeExceptionKW : public EVarnokExceptionKW
{
public:
    EVarnokNativeExceptionKW(const QString& AMessage, int ACode) : EVarnokExceptionKW(AMessage), FRFCCode(ACode) {}
    int RFCCode() const { return FRFCCode; }

private:
    int FRFCCode;
};

// Stands for an exception raised by the called ABAP function. It derives from the native exception
// and fixes the code to RFC_RC_EXCEPTION, so a handler for EVarnokNativeExceptionKW catches it
// too; a handler that wants the ABAP exception must come first.
class EVarnokCustomExceptionKW : public EVarnokNativeExceptionKW
{
public:
    explicit EVarnokCustomExceptionKW(const QString& AID)
        : EVarnokNativeExceptionKW(QStringLiteral("RFC custom exception '%1'.").arg(AID), RFC_RC_EXCEPTION), FID(AID)
    {
    }
    // The bare exception name as it was passed in. Compare against this and not against the
    // message, which wraps the name: for NOT_FOUND the message reads RFC custom exception
    // 'NOT_FOUND'.
    const QString& ID() const { return FID; }

private:
    QString FID;
};

// The raising helpers are marked noreturn, so the compiler accepts a function that ends in one of
// them without a return value. An implementation that came back to its caller would be undefined
// behaviour.
[[noreturn]] void RaiseVarnokError(const QString& AMessage);
[[noreturn]] void RaiseVarnokNativeError(const QString& AMessage, int ACode);
[[noreturn]] void RaiseVarnokCustomError(const QString& AID);
[[noreturn]] void RaiseErrorInfo(const RFC_ERROR_INFO_EX& AInfo, const QString& ADescription, int ACode);

class TVarnokCustomConnectionKW;
class TVarnokDataFormatKW;
class TVarnokStructureCacheKW;

// Type mapping between library type codes, ABAP type letters and data types.
TVarnokDataTypeKW RfcType2DataType(unsigned ACode);
unsigned DataType2RfcType(TVarnokDataTypeKW AType);
// ARaise is the caller's choice of what an unknown type letter does: raise, or come back as a
// return value that the caller has to check.
TVarnokDataTypeKW ExID2TypeHandle(const QString& AExID, const TVarnokCustomConnectionKW* AConnection, bool ARaise);
QChar TypeHandle2ExID(TVarnokDataTypeKW AType, const TVarnokCustomConnectionKW* AConnection);
QString DataTypeName(TVarnokDataTypeKW AType);

// The process-wide environment: present while at least one RFC object lives and the library is loaded.
class TVarnokEnvironmentKW
{
public:
    TVarnokEnvironmentKW();
    // Declared here and defined elsewhere because FStructureCache points to a type that is only
    // forward declared at this point. Destroying the unique_ptr needs the complete type, so an
    // inline destructor would not compile.
    ~TVarnokEnvironmentKW();

    // IncObjects and DecObjects must be called in pairs, one of each per RFC object. A missing
    // DecObjects keeps the library loaded, and a surplus one releases it under objects that still
    // use it.
    static void IncObjects();
    static void DecObjects();
    static int RfcObjectCount();
    // The environment; raises when no RFC object holds the library.
    static TVarnokEnvironmentKW& Get();
    static TVarnokEnvironmentKW* Instance();

    // The reference is good only as long as the environment, which owns the cache. Fetch it again
    // through Get instead of keeping it across a point where the last RFC object may have gone.
    TVarnokStructureCacheKW& StructureCache() { return *FStructureCache; }

    // One wrapper per library call: arguments pass unchanged, the result is checked, failures raise.
    RFC_HANDLE RfcOpenEx(const QString& AConnect, RFC_ERROR_INFO_EX& AError);
    void RfcGetAttributes(RFC_HANDLE AHandle, RFC_ATTRIBUTES& AAttributes);
    void RfcClose(RFC_HANDLE AHandle);
    // The three arrays carry no count. The library finds their end at an all-zero record, which is
    // why the object lists reserve one record more than they have items.
    void RfcCallReceive(RFC_HANDLE AHandle, const QString& AFunction, RFC_PARAMETER* AExporting,
                        RFC_PARAMETER* AImporting, RFC_TABLE* ATables);
    void RfcLastErrorEx(RFC_ERROR_INFO_EX& AError);
    unsigned RfcInstallUnicodeStructure(const QString& AName, const RFC_UNICODE_TYPE_ELEMENT* AElements, unsigned ACount);
    // Creates a library-owned table whose rows have ALength bytes. The handle has to be given back
    // through itDelete by whoever owns it.
    ITAB_H itCreate(const QString& AName, unsigned ALength, unsigned AOccurs, unsigned AMemory);
    void itDelete(ITAB_H ATable);
    void* itGetLine(ITAB_H ATable, unsigned ALine);
    unsigned itFill(ITAB_H ATable);
    void itDelLine(ITAB_H ATable, unsigned ALine);
    // Copies a row into memory of the caller. No buffer length is passed, so ADest must have room
    // for a whole row; itGetLine, in contrast, hands out an address.
    void itCpyLine(ITAB_H ATable, unsigned ALine, void* ADest);
    void* itAppLine(ITAB_H ATable);
    void* itInsLine(ITAB_H ATable, unsigned ALine);
    void* itGupLine(ITAB_H ATable, unsigned ALine);
    // AOutLen is the size of the packed field in bytes. Packed decimals hold two digits per byte,
    // with the last half byte taken by the sign, so 8 bytes have room for 2 * 8 - 1 = 15 digits,
    // decimals included.
    void RfcConvertCharToBCD(const QString& AText, int ADecimals, unsigned char* AOut, int AOutLen);
    QString RfcConvertBCDToChar(const unsigned char* AIn, int AInLen, int ADecimals);
    // Memory obtained here belongs to the library's allocator and goes back through RfcFreeString,
    // never through delete or free.
    void* RfcAllocString(unsigned ASize);
    void RfcFreeString(void* AString);
    void RfcResizeXString(RFC_XSTRING* AString, unsigned ALength);

    // Success for rc 0 and 7; an ABAP exception for 2; the code's description and the library's last
    // error text otherwise.
    void CheckRC(int ARC, const QString& AExceptionName);

private:
    std::unique_ptr<TVarnokStructureCacheKW> FStructureCache;
};

// ---------------------------------------------------------------------------------------------------------
// Base classes, data formats and object lists

class TVarnokObjectKW
{
public:
    // Virtual because objects are held and destroyed through base class pointers, for instance by
    // the owning lists.
    virtual ~TVarnokObjectKW() = default;
    // A null result means that the object has no format of its own. Callers have to be ready for
    // it, as this is the default for both format methods.
    virtual TVarnokDataFormatKW* DataFormat() const { return nullptr; }
    virtual TVarnokDataFormatKW* ParentDataFormat() const { return nullptr; }
    virtual QString ClassName() const { return QStringLiteral("TVarnokObjectKW"); }
};

// Holds four conversion settings plus a set of flags telling which of them were assigned here. The
// flags are what separates a setting deliberately put to its default value from one never touched,
// so that an unassigned one can be taken from the parent format.
class TVarnokDataFormatKW
{
public:
    explicit TVarnokDataFormatKW(TVarnokObjectKW* AOwner) : FOwner(AOwner) { RestoreDefaults(); }

    void RestoreDefaults();
    bool IsValueOwn(TVarnokDataFormatValueKW AValue) const;
    // Reaches the parent through the owner at the time of the call and stores no pointer to it. An
    // owner moved to another connection is therefore followed without any update here. Without an
    // owner the chain ends with null.
    TVarnokDataFormatKW* ParentFormat() const { return FOwner ? FOwner->ParentDataFormat() : nullptr; }
    TVarnokObjectKW* Owner() const { return FOwner; }
    TVarnokDataFormatValuesKW AssignedValues() const { return FAssignedValues; }

    TVarnokMapBCDToTypeKW MapBCDToType() const;
    TVarnokIntTypeKW IntType() const;
    TVarnokFloatTypeKW FloatType() const;
    TVarnokBytesPerCharKW BytesPerChar() const;
    void SetMapBCDToType(TVarnokMapBCDToTypeKW AValue);
    void SetIntType(TVarnokIntTypeKW AValue);
    void SetFloatType(TVarnokFloatTypeKW AValue);
    void SetBytesPerChar(TVarnokBytesPerCharKW AValue);

    // The stored setting may be itAutoDetect, which no conversion can work with. Code that
    // converts bytes needs the resolved order and so asks this method and not IntType; the same
    // split exists between FloatType and ActualFloatType.
    TVarnokIntTypeKW ActualIntType() const;
    TVarnokFloatTypeKW ActualFloatType() const;
    // Fixed at two bytes, whatever BytesPerChar is set to. The CharacterSize accessors in this
    // header rely on the same figure when they halve or double byte sizes.
    TVarnokBytesPerCharKW ActualBytesPerChar() const { return TVarnokBytesPerCharKW::bcTwo; }

    void Assign(const TVarnokDataFormatKW* ASource);
    void OverrideBy(const TVarnokDataFormatKW* AFormat) { Assign(AFormat); }
    TVarnokMapBCDToTypeKW MapBCD(int ADataSize, int ADecimals) const;
    static int AdjustIntLength(int AIntLength, TVarnokDataTypeKW ADataType);
    TVarnokCustomConnectionKW* FindConnection() const;

    // The two callbacks bracket a change. Either may be empty, and calling an empty std::function
    // throws std::bad_function_call, so it has to be tested first.
    std::function<void(TVarnokDataFormatKW*)> OnChanging, OnChanged;

private:
    // One routine for the four setters: the field comes by reference together with its flag, so
    // that value, flag and change callbacks can be handled in one place. A new setting should go
    // through it too.
    template <class T>
    void SetValue(T& AField, T AValue, TVarnokDataFormatValueKW AFlag);

    // Not owned, and dereferenced by ParentFormat, so the owner must outlive the format.
    TVarnokObjectKW* FOwner;
    TVarnokDataFormatValuesKW FAssignedValues;
    TVarnokMapBCDToTypeKW FMapBCDToType = TVarnokMapBCDToTypeKW::bmDefault;
    TVarnokIntTypeKW FIntType = TVarnokIntTypeKW::itAutoDetect;
    TVarnokFloatTypeKW FFloatType = TVarnokFloatTypeKW::ftAutoDetect;
    TVarnokBytesPerCharKW FBytesPerChar = TVarnokBytesPerCharKW::bcAutoDetect;
};

class TVarnokObjectsListKW;

class TVarnokDataObjectKW : public TVarnokObjectKW
{
public:
    // Not const because an implementation may have to build or locate its data first; a fields
    // list, for example, works on a buffer that can be freed and created again.
    virtual const void* RfcData() = 0;
    // Zero means that the object has no library record of its own. Fields keep this default, since
    // they are slices of a record; type elements, parameters and tables return the size of their
    // library structure.
    virtual int RfcItemSize() const { return 0; }
    virtual void WriteToBuffer(void* ABuf);
    virtual void ReadFromBuffer(const void* ABuf);
    virtual void Assign(const TVarnokDataObjectKW* AObj);
};

class TVarnokListObjectKW : public TVarnokDataObjectKW
{
public:
    // Null for an object that is in no list. There is no setter; the list gets at the member as a
    // friend, which keeps the back pointer in line with real ownership.
    TVarnokObjectsListKW* List() const { return FList; }
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& AText) { FDescription = AText; }
    TVarnokDataFormatKW* DataFormat() const override;
    TVarnokDataFormatKW* ParentDataFormat() const override;
    // Empty by default, so a class with nothing to verify needs no override.
    virtual void CheckDefinition() {}
    virtual QString Name() const = 0;
    virtual void SetName(const QString& AName) = 0;

protected:
    // Call Changing before a record is modified and Changed after it. The order matters because
    // the list frees its record array in ItemChanging, and an array kept past the change would
    // still show the old record.
    void Changing();
    void Changed();

private:
    friend class TVarnokObjectsListKW;
    TVarnokObjectsListKW* FList = nullptr;
    QString FDescription;
};

// An owning list of RFC objects that builds the zero-terminated record array the library takes.
class TVarnokObjectsListKW
{
public:
    explicit TVarnokObjectsListKW(TVarnokObjectKW* AOwner) : FOwner(AOwner) {}
    virtual ~TVarnokObjectsListKW();
    // Copying is ruled out because the list is the sole owner of its items, and each item can
    // point back to just one list.
    TVarnokObjectsListKW(const TVarnokObjectsListKW&) = delete;
    TVarnokObjectsListKW& operator=(const TVarnokObjectsListKW&) = delete;

    int Count() const { return int(FList.size()); }
    // Uses at, so a bad index throws std::out_of_range instead of reading stray memory. A negative
    // index is caught as well: -1 becomes the largest size_t, which is beyond any list.
    TVarnokListObjectKW* Item(int AIndex) const { return FList.at(std::size_t(AIndex)).get(); }
    TVarnokObjectKW* Owner() const { return FOwner; }
    int IndexOf(const TVarnokListObjectKW* AObj) const;
    TVarnokListObjectKW* FindObject(const QString& AName) const;
    // FindObject, raising "<AWhat> with name '<AName>' was not found." when there is none.
    TVarnokListObjectKW* ObjectByName(const QString& AName, const char* AWhat) const;

    // Drops only the built array; the items stay. A pointer obtained from RfcData earlier is
    // dangling afterwards.
    virtual void FreeRfcData() { FData.reset(); }
    virtual void ItemChanged() {}
    // Discards the array before an item changes, so the next RfcData cannot return an outdated
    // copy. A call in progress that still holds the array must not overlap with such a change.
    virtual void ItemChanging() { FreeRfcData(); }
    virtual void* RfcData();
    // The extra record is the all-zero terminator. Three parameters of 32 bytes give 32 * (3 + 1)
    // = 128 bytes, and an empty list still gives 32, so the library gets a valid array with
    // nothing in it.
    virtual int RfcDataSize() const { return ItemSize() * (Count() + 1); }
    virtual void CheckDefinition();
    // Takes ownership; raises for an item of another class (the list is unchanged but its array released).
    virtual TVarnokListObjectKW* Add(std::unique_ptr<TVarnokListObjectKW> AObj);
    // Hands ownership to the caller, so the object survives if the result is kept. Delete ignores
    // the result and thereby destroys the object at once.
    std::unique_ptr<TVarnokListObjectKW> Remove(int AIndex);
    void Delete(int AIndex) { Remove(AIndex); }
    void Clear();
    void Refresh();
    virtual QString ClassName() const { return QStringLiteral("TVarnokObjectsListKW"); }

protected:
    // The record size of the item class and whether an object is of it.
    virtual int ItemSize() const = 0;
    // The list classes implement this with dynamic_cast, which also yields false for a null
    // pointer. The typed accessors of those classes use an unchecked static_cast and depend on
    // this test having kept foreign items out.
    virtual bool IsItem(const TVarnokListObjectKW* AObj) const = 0;
    virtual QString ItemClassName() const = 0;

private:
    std::vector<std::unique_ptr<TVarnokListObjectKW>> FList;
    // A block separate from the records inside the items. Changes on one side do not reach the
    // other by themselves, which is why the array is dropped on change.
    std::unique_ptr<unsigned char[]> FData;
    TVarnokObjectKW* FOwner;
};

class TVarnokErrorInfoKW
{
public:
    // Gives direct access to the record so that it can be passed to RfcOpenEx or RfcLastErrorEx to
    // be filled. Before that it is all zero and Group returns 0.
    RFC_ERROR_INFO_EX& Record() { return FInfo; }
    int Group() const { return FInfo.group; }
    QString Key() const;
    QString Message() const;

private:
    RFC_ERROR_INFO_EX FInfo{};
};

class TVarnokConnectionAttributesKW
{
public:
    // The writable record for RfcGetAttributes. The text getters read from this one structure, so
    // they show the state of the last fill, or an all-zero record before the first.
    RFC_ATTRIBUTES& Record() { return FAttributes; }
    QString Destination() const;
    QString OwnHost() const;
    QString PartnerHost() const;
    QString SystemNumber() const;
    QString SystemID() const;
    QString Client() const;
    QString User() const;
    QString Language() const;
    QString Trace() const;
    QString ISOLanguage() const;
    QString OwnCodePage() const;
    QString PartnerCodepage() const;
    QString RfcRole() const;
    QString OwnType() const;
    QString OwnRel() const;
    QString PartnerType() const;
    QString PartnerRel() const;
    QString KernelRel() const;
    QString CPICConvID() const;
    QString PasswordState() const;
    QString OwnCodepagePCS() const;
    QString PCS() const;
    QString RealPartnerCodepage() const;
    QString ProgName() const;

private:
    RFC_ATTRIBUTES FAttributes{};
};

// ---------------------------------------------------------------------------------------------------------
// Type elements and the structure cache

class TVarnokFieldsListKW;
class TVarnokFieldKW;

class TVarnokTypeElementKW : public TVarnokListObjectKW
{
public:
    TVarnokTypeElementKW();
    QString ClassName() const override { return QStringLiteral("TVarnokTypeElementKW"); }
    QString Name() const override { return QString::fromStdU16String(FName); }
    void SetName(const QString& AName) override;
    const void* RfcData() override;
    int RfcItemSize() const override { return int(sizeof(RFC_UNICODE_TYPE_ELEMENT)); }
    void CheckDefinition() override;

    // Derived from the handle in the record and not stored separately, so the two cannot disagree.
    // Setting the data type works the other way round, by translating it to a handle.
    TVarnokDataTypeKW DataType() const { return RfcType2DataType(FElement.type); }
    void SetDataType(TVarnokDataTypeKW AType) { SetTypeHandle(DataType2RfcType(AType)); }
    unsigned TypeHandle() const { return FElement.type; }
    void SetTypeHandle(unsigned AHandle);
    QChar ExID() const { return FExID; }
    void SetExID(QChar AExID) { FExID = AExID; }
    int Decimals() const { return int(FElement.decimals); }
    void SetDecimals(int AValue) { FElement.decimals = unsigned(AValue); }
    // The layout is kept three times, for one, two and four bytes per character. The accessors
    // without a digit are the two-byte ones (c2), the ones with 1 or 4 belong to the other widths.
    int DataSize1() const { return int(FElement.c1_length); }
    int Offset1() const { return int(FElement.c1_offset); }
    int DataSize() const { return int(FElement.c2_length); }
    int Offset() const { return int(FElement.c2_offset); }
    int DataSize4() const { return int(FElement.c4_length); }
    int Offset4() const { return int(FElement.c4_offset); }
    void SetDataSize1(int v) { FElement.c1_length = unsigned(v); }
    void SetOffset1(int v) { FElement.c1_offset = unsigned(v); }
    void SetDataSize(int v) { FElement.c2_length = unsigned(v); }
    void SetOffset(int v) { FElement.c2_offset = unsigned(v); }
    void SetDataSize4(int v) { FElement.c4_length = unsigned(v); }
    void SetOffset4(int v) { FElement.c4_offset = unsigned(v); }
    int CharacterSize() const { return DataSize() / 2; }
    // Changes the two-byte length only: 10 characters make DataSize 20, while DataSize1 and
    // DataSize4 keep their values. Whoever defines an element has to set those, and the offsets,
    // separately.
    void SetCharacterSize(int v) { SetDataSize(2 * v); }

    TVarnokFieldKW* CreateField(TVarnokFieldsListKW& AFieldList) const;

private:
    RFC_UNICODE_TYPE_ELEMENT FElement{};
    std::u16string FName;
    // The ABAP type letter is kept next to the type handle, and setting one does not change the
    // other. A blank stands for a letter not yet given.
    QChar FExID = QLatin1Char(' ');
};

class TVarnokTypeElementsListKW : public TVarnokObjectsListKW
{
public:
    using TVarnokObjectsListKW::TVarnokObjectsListKW;
    TVarnokTypeElementKW* AddElement();
    // The cast is unchecked and rests on the list accepting only type elements. The index check of
    // Item still applies.
    TVarnokTypeElementKW* Element(int AIndex) const { return static_cast<TVarnokTypeElementKW*>(Item(AIndex)); }
    TVarnokTypeElementKW* FindElement(const QString& AName) const
    {
        return static_cast<TVarnokTypeElementKW*>(FindObject(AName));
    }
    QString ClassName() const override { return QStringLiteral("TVarnokTypeElementsListKW"); }

protected:
    int ItemSize() const override { return int(sizeof(RFC_UNICODE_TYPE_ELEMENT)); }
    bool IsItem(const TVarnokListObjectKW* AObj) const override
    {
        return dynamic_cast<const TVarnokTypeElementKW*>(AObj) != nullptr;
    }
    QString ItemClassName() const override { return QStringLiteral("TVarnokTypeElementKW"); }
};

class TVarnokStructureCacheItemKW
{
public:
    // The element list gets no owner, because a cached layout is shared across the process and
    // belongs to no single connection.
    TVarnokStructureCacheItemKW() : FElements(nullptr) {}
    TVarnokTypeElementsListKW& Elements() { return FElements; }
    const QString& StructName() const { return FStructName; }
    void SetStructName(const QString& AName) { FStructName = AName; }
    // Zero at first, and without a setter: the handle is the result of installing the layout, not
    // something a caller chooses. Fill the elements before calling Install.
    unsigned TypeHandle() const { return FTypeHandle; }
    void Install();
    int DataSize();

private:
    TVarnokTypeElementsListKW FElements;
    QString FStructName;
    unsigned FTypeHandle = 0;
};

class TVarnokStructureCacheKW
{
public:
    // Returns a pointer that stays valid while other structures are added, since the vector holds
    // unique_ptr and only those move when it grows. It ends when the item is removed or the
    // environment goes.
    TVarnokStructureCacheItemKW* Add();
    int Count() const { return int(FItems.size()); }
    TVarnokStructureCacheItemKW* FindStructure(const QString& AName) const;
    // Takes a connection, unlike FindStructure, because a layout missing from the cache has to be
    // read from the partner system. DefineStructure is the way without a remote read: it takes the
    // layout from fields already described.
    TVarnokStructureCacheItemKW* LookupStructure(const QString& AName, TVarnokCustomConnectionKW* AConnection);
    TVarnokStructureCacheItemKW* DefineStructure(const QString& AName, TVarnokFieldsListKW& AFields);
    // Counts the remote reads of structure layouts, so callers can see what the cache saved.
    int RemoteReads() const { return FRemoteReads; }

private:
    void Remove(TVarnokStructureCacheItemKW* AItem);
    std::vector<std::unique_ptr<TVarnokStructureCacheItemKW>> FItems;
    int FRemoteReads = 0;
};

// ---------------------------------------------------------------------------------------------------------
// Value adapter

class TVarnokValueAdapterKW
{
public:
    using GetDataEvent = std::function<void(unsigned& ATypeHandle, void*& AData, unsigned& ALen)>;
    using SetDataEvent = std::function<void(unsigned ATypeHandle, const void* AData, unsigned ALen)>;
    using GetDataFormatEvent = std::function<TVarnokDataFormatKW*()>;

    TVarnokValueAdapterKW() = default;
    ~TVarnokValueAdapterKW();
    // The callbacks bind an adapter to the storage of one owner. A copy would go on reading and
    // writing that owner's value, so values are transferred with AssignValue instead.
    TVarnokValueAdapterKW(const TVarnokValueAdapterKW&) = delete;
    TVarnokValueAdapterKW& operator=(const TVarnokValueAdapterKW&) = delete;

    // Supplies the value on request by filling type handle, address and length. The adapter has no
    // bytes of its own, so the owner must set this and OnSetData before values can be read or
    // written.
    GetDataEvent OnGetData;
    SetDataEvent OnSetData;
    GetDataFormatEvent OnGetDataFormat;

    TVarnokDataTypeKW DataType() const { return FDataType; }
    // Handle and data type are two stored members here, unlike in the type element. Both setters
    // have to leave them in agreement, or reads and writes would treat the same bytes as different
    // types.
    void SetDataType(TVarnokDataTypeKW AType);
    unsigned TypeHandle() const { return FTypeHandle; }
    void SetTypeHandle(unsigned AHandle);
    int DataSize() const { return int(FSize); }
    void SetDataSize(int ASize) { FSize = unsigned(ASize); }
    int CharacterSize() const { return DataSize() / 2; }
    // Sizes are stored in bytes, so a text of 10 characters is kept as 20. Reading CharacterSize
    // back halves it again; an odd byte size loses its last byte in that division.
    void SetCharacterSize(int ASize) { SetDataSize(ASize * 2); }
    int Decimals() const { return FDecimals; }
    void SetDecimals(int ADecimals) { FDecimals = ADecimals; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }
    bool Flat() const { return FFlat; }
    void SetFlat(bool AValue) { FFlat = AValue; }
    bool NilBuffAsNULL() const { return FNilBuffAsNULL; }
    void SetNilBuffAsNULL(bool AValue) { FNilBuffAsNULL = AValue; }

    // Performs a complete read and conversion just to see whether there is a value. Code that
    // needs the value as well should call AsVariant once and test the result.
    bool IsNull() const { return !AsVariant().isValid(); }
    // The one reader: an invalid QVariant is Null. Dates read as QDate, times as QTime, currency as a
    // TVarnokCurrency in a qlonglong with the type name "TVarnokCurrency" kept by AsBCD.
    QVariant AsVariant() const;
    QString AsString() const;
    QString AsVarString() const { return AsString(); }
    QString AsXMLString() const { return AsString(); }
    qint32 AsInteger() const;
    // Reads 32 bits and then casts, without a range check. A stored 200 comes back as -56 from
    // AsByte, and 40000 as -25536 from AsWord; use AsInteger where such values can occur.
    qint8 AsByte() const { return qint8(AsInteger()); }
    qint16 AsWord() const { return qint16(AsInteger()); }
    qint64 AsNumber() const;
    double AsDouble() const;
    // The result is the scaled integer, not whole units: 12.5 is returned as 125000. SetAsBCD
    // expects the same scaling.
    TVarnokCurrency AsBCD() const;
    QDate AsDate() const;
    QTime AsTime() const;
    QByteArray AsBytes() const;
    QByteArray AsVarBytes() const { return AsBytes(); }
    QByteArray AsStruct() const { return AsBytes(); }

    void SetAsString(const QString& AValue);
    void SetAsVarString(const QString& AValue);
    void SetAsXMLString(const QString& AValue);
    void SetAsInteger(qint32 AValue);
    void SetAsByte(qint8 AValue);
    void SetAsWord(qint16 AValue);
    void SetAsNumber(qint64 AValue);
    void SetAsDouble(double AValue);
    void SetAsBCD(TVarnokCurrency AValue);
    void SetAsDate(const QDate& AValue);
    void SetAsTime(const QTime& AValue);
    void SetAsBytes(const QByteArray& AValue);
    void SetAsVarBytes(const QByteArray& AValue);
    void SetAsStruct(const QByteArray& AValue);
    void SetAsVariant(const QVariant& AValue);

    void AssignValue(const TVarnokValueAdapterKW* ASource);
    void Erase();

private:
    friend class TVarnokValueWriter;
    // A view of the stored value and not a copy. Data points into the owner's storage, so a Stored
    // must not be used after the value has been written, erased or moved. The defaults describe a
    // missing value: null type, no address, length 0.
    struct Stored
    {
        TVarnokDataTypeKW Type = TVarnokDataTypeKW::dtNullKW;
        unsigned Handle = RFCTYPE_NULL;
        const unsigned char* Data = nullptr;
        unsigned Len = 0;
    };
    Stored GetData() const;
    TVarnokDataFormatKW* Format() const;
    bool BigEndianInts() const;
    bool HexFloats() const;
    // Settles the type a write produces. ANatural is the type that fits the C++ value, which the
    // write helpers pass along as the proposal for the target.
    TVarnokDataTypeKW TargetType(TVarnokDataTypeKW ANatural) const;
    void CheckReadOnly() const;
    void WriteValue(const QByteArray& ABytes, TVarnokDataTypeKW ATarget, unsigned AHandle);
    void WriteText(const QString& AText, TVarnokDataTypeKW ANatural, bool AUtf8ForStrings);
    // Takes the number in both forms, with AIsInt telling which one counts. A double is exact for
    // integers only up to 2^53, so 9007199254740993 would arrive as 9007199254740992 if it
    // travelled as a double alone.
    void WriteNumber(double AValue, qint64 AInt, bool AIsInt, TVarnokDataTypeKW ANatural);
    void WriteDateTime(const QDateTime& AValue, TVarnokDataTypeKW ANatural);
    QString StoredText(const Stored& AData) const;
    QString PackedText(const Stored& AData) const;
    // Marked noreturn so that a conversion can end its unsupported cases with this call and needs
    // no dummy result.
    [[noreturn]] void CannotConvert(TVarnokDataTypeKW ANatural) const;

    unsigned FTypeHandle = RFCTYPE_NULL;
    TVarnokDataTypeKW FDataType = TVarnokDataTypeKW::dtNullKW;
    unsigned FSize = 0;
    int FDecimals = 0;
    bool FReadOnly = false;
    bool FNilBuffAsNULL = false;
    bool FFlat = false;
};

// The value properties every parameter and field offers through its adapter.
#define VARNOK_VALUE_PROPERTIES(adapter)                                                              \
    bool IsNull() const { return adapter.IsNull(); }                                                 \
    QVariant AsVariant() const { return adapter.AsVariant(); }                                       \
    QString AsString() const { return adapter.AsString(); }                                          \
    qint32 AsInteger() const { return adapter.AsInteger(); }                                         \
    qint64 AsNumber() const { return adapter.AsNumber(); }                                           \
    double AsDouble() const { return adapter.AsDouble(); }                                           \
    QDate AsDate() const { return adapter.AsDate(); }                                                \
    QTime AsTime() const { return adapter.AsTime(); }                                                \
    QByteArray AsBytes() const { return adapter.AsBytes(); }                                         \
    void SetAsString(const QString& v) { adapter.SetAsString(v); }                                   \
    void SetAsVarString(const QString& v) { adapter.SetAsVarString(v); }                             \
    void SetAsInteger(qint32 v) { adapter.SetAsInteger(v); }                                         \
    void SetAsNumber(qint64 v) { adapter.SetAsNumber(v); }                                           \
    void SetAsDouble(double v) { adapter.SetAsDouble(v); }                                           \
    void SetAsBCD(TVarnokCurrency v) { adapter.SetAsBCD(v); }                                        \
    void SetAsDate(const QDate& v) { adapter.SetAsDate(v); }                                         \
    void SetAsTime(const QTime& v) { adapter.SetAsTime(v); }                                         \
    void SetAsBytes(const QByteArray& v) { adapter.SetAsBytes(v); }                                  \
    void SetAsVarBytes(const QByteArray& v) { adapter.SetAsVarBytes(v); }                            \
    void SetAsVariant(const QVariant& v) { adapter.SetAsVariant(v); }                                \
    TVarnokValueAdapterKW& ValueAdapter() { return adapter; }

// ---------------------------------------------------------------------------------------------------------
// Parameters and fields

class TVarnokFieldKW : public TVarnokListObjectKW
{
public:
    TVarnokFieldKW();
    QString ClassName() const override { return QStringLiteral("TVarnokFieldKW"); }
    QString Name() const override { return FName; }
    void SetName(const QString& AName) override { FName = AName; }
    // A field has no storage of its own, only a name, an offset and an adapter. Its data is an
    // address inside the record of the list it belongs to, so the pointer is lost when that record
    // buffer is freed or replaced.
    const void* RfcData() override { return ValueAddress(); }
    void WriteToBuffer(void* ABuf) override;
    void ReadFromBuffer(const void* ABuf) override;
    void Assign(const TVarnokDataObjectKW* AObj) override;
    void CheckDefinition() override;

    int Offset() const;
    void SetOffset(int AOffset);
    int DataSize() const { return FValueAdapter.DataSize(); }
    void SetDataSize(int ASize);
    int CharacterSize() const { return DataSize() / 2; }
    void SetCharacterSize(int ASize) { SetDataSize(ASize * 2); }
    TVarnokDataTypeKW DataType() const { return FValueAdapter.DataType(); }
    void SetDataType(TVarnokDataTypeKW AType);
    unsigned TypeHandle() const { return FValueAdapter.TypeHandle(); }
    void SetTypeHandle(unsigned AHandle);
    int Decimals() const { return FValueAdapter.Decimals(); }
    void SetDecimals(int ADecimals) { FValueAdapter.SetDecimals(ADecimals); }
    bool ReadOnly() const { return FValueAdapter.ReadOnly(); }
    void SetReadOnly(bool AValue) { FValueAdapter.SetReadOnly(AValue); }
    void Erase() { FValueAdapter.Erase(); }
    // Declared by hand because the shared property macro supplies the setter SetAsBCD but no
    // matching getter.
    TVarnokCurrency AsBCD() const;
    VARNOK_VALUE_PROPERTIES(FValueAdapter)

private:
    unsigned char* ValueAddress();
    QString FName;
    // Starts at -1, which cannot be a real position, since 0 is the valid offset of the first
    // field in a record.
    int FOffset = -1;
    TVarnokValueAdapterKW FValueAdapter;
};

class TVarnokFieldsListKW : public TVarnokObjectsListKW
{
public:
    using TVarnokObjectsListKW::TVarnokObjectsListKW;
    ~TVarnokFieldsListKW() override;
    QString ClassName() const override { return QStringLiteral("TVarnokFieldsListKW"); }
    TVarnokFieldKW* AddField();
    TVarnokFieldKW* Field(int AIndex) const { return static_cast<TVarnokFieldKW*>(Item(AIndex)); }
    TVarnokFieldKW* FindField(const QString& AName) const { return static_cast<TVarnokFieldKW*>(FindObject(AName)); }
    TVarnokFieldKW* FieldByName(const QString& AName) const;
    void Erase();

    void* RfcData() override;
    // A record size set explicitly wins over the one computed from the fields: with FRecordSize
    // 128 and fields that end at byte 100 the result is 128, with FRecordSize 0 it is 100. The
    // formula of the base class is no use here, as ItemSize is 0 and would make the product 0.
    int RfcDataSize() const override { return FRecordSize ? int(FRecordSize) : FieldsRfcDataSize(); }
    void SetRfcDataSize(int ASize);
    int FieldsRfcDataSize() const;
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    void* ExternalRecordBuffer() const { return FExternalRecordBuffer; }
    // Stores the pointer without copying or taking ownership. The caller must keep the memory
    // alive and large enough for RfcDataSize bytes, and pass null before releasing it.
    void SetExternalRecordBuffer(void* ABuffer) { FExternalRecordBuffer = ABuffer; }
    void FreeRfcData() override;
    void ItemChanging() override;
    void CheckDefinition() override;

protected:
    // Fields are not library records, so no record array is built from them. RfcData and
    // RfcDataSize are both overridden to describe one data record instead.
    int ItemSize() const override { return 0; }
    bool IsItem(const TVarnokListObjectKW* AObj) const override
    {
        return dynamic_cast<const TVarnokFieldKW*>(AObj) != nullptr;
    }
    QString ItemClassName() const override { return QStringLiteral("TVarnokFieldKW"); }

private:
    std::unique_ptr<unsigned char[]> FRecordBuffer;
    void* FExternalRecordBuffer = nullptr;
    bool FReadOnly = false;
    unsigned FRecordSize = 0;
};

class TVarnokParameterKW : public TVarnokListObjectKW
{
public:
    TVarnokParameterKW();
    ~TVarnokParameterKW() override;
    QString ClassName() const override { return QStringLiteral("TVarnokParameterKW"); }
    QString Name() const override { return QString::fromStdU16String(FName); }
    void SetName(const QString& AName) override;
    // The address of the object's own record, valid as long as the parameter lives. The array of
    // the list is a different block of memory.
    const void* RfcData() override { return &FParam; }
    int RfcItemSize() const override { return int(sizeof(RFC_PARAMETER)); }
    void ReadFromBuffer(const void* ABuf) override;
    void Assign(const TVarnokDataObjectKW* AObj) override;
    void CheckDefinition() override;

    // The declared size held by the adapter. DataLength below is the length in the record, that
    // is, of the value at DataPtr; for strings the two need not be the same.
    int DataSize() const { return FValueAdapter.DataSize(); }
    void SetDataSize(int ASize);
    int CharacterSize() const { return DataSize() / 2; }
    void SetCharacterSize(int ASize) { SetDataSize(ASize * 2); }
    // Read from the record, while the adapter keeps a type as well. Change it through SetDataType
    // or SetTypeHandle, so that both places can follow; writing FParam.type directly would leave
    // the adapter behind.
    TVarnokDataTypeKW DataType() const { return RfcType2DataType(FParam.type); }
    void SetDataType(TVarnokDataTypeKW AType);
    unsigned TypeHandle() const { return FParam.type; }
    void SetTypeHandle(unsigned AHandle);
    const QString& StructName() const { return FStructName; }
    void SetStructName(const QString& AName);
    int Decimals() const { return FValueAdapter.Decimals(); }
    void SetDecimals(int ADecimals);
    TVarnokParameterTypeKW ParameterType() const { return FParameterType; }
    // Only notes the direction. The parameter stays in the list it is in, so this does not turn an
    // input of a function into an output.
    void SetParameterType(TVarnokParameterTypeKW AType) { FParameterType = AType; }
    unsigned DataLength() const { return FParam.leng; }
    // The address stays under the control of the parameter. Do not free it, and do not keep it
    // across a write, which replaces the stored value.
    void* DataPtr() const { return FParam.addr; }
    TVarnokFieldsListKW& SubFields() { return FSubFields; }
    void Erase();
    TVarnokCurrency AsBCD() const { return FValueAdapter.AsBCD(); }
    VARNOK_VALUE_PROPERTIES(FValueAdapter)

    // Replaces the stored value (the adapter's storage event).
    void StoreValue(unsigned ATypeHandle, const void* AData, unsigned ALen);

private:
    void ReleaseValue();
    // Has the argument list of the adapter's GetDataEvent, as StoreValue has that of SetDataEvent,
    // so the pair can serve as its two storage callbacks.
    void GetValue(unsigned& AType, void*& AData, unsigned& ALen) const;

    RFC_PARAMETER FParam{};
    std::u16string FName;
    TVarnokValueAdapterKW FValueAdapter;
    TVarnokFieldsListKW FSubFields;
    TVarnokParameterTypeKW FParameterType = TVarnokParameterTypeKW::ptImportKW;
    QString FStructName;
};

class TVarnokParametersListKW : public TVarnokObjectsListKW
{
public:
    using TVarnokObjectsListKW::TVarnokObjectsListKW;
    QString ClassName() const override { return QStringLiteral("TVarnokParametersListKW"); }
    // Overridden so that a parameter can be adjusted to its list when it joins. Code that adds
    // parameters should use this way in and not bypass it.
    TVarnokListObjectKW* Add(std::unique_ptr<TVarnokListObjectKW> AObj) override;
    TVarnokParameterKW* AddParameter();
    TVarnokParameterKW* Parameter(int AIndex) const { return static_cast<TVarnokParameterKW*>(Item(AIndex)); }
    TVarnokParameterKW* FindParameter(const QString& AName) const
    {
        return static_cast<TVarnokParameterKW*>(FindObject(AName));
    }
    TVarnokParameterKW* ParameterByName(const QString& AName) const;
    void Erase();
    bool NilBuffAsNULL() const { return FNilBuffAsNULL; }
    // Sets the flag of the list and does not visit parameters already in it. Each adapter has its
    // own flag of the same name.
    void SetNilBuffAsNULL(bool AValue) { FNilBuffAsNULL = AValue; }

protected:
    int ItemSize() const override { return int(sizeof(RFC_PARAMETER)); }
    bool IsItem(const TVarnokListObjectKW* AObj) const override
    {
        return dynamic_cast<const TVarnokParameterKW*>(AObj) != nullptr;
    }
    QString ItemClassName() const override { return QStringLiteral("TVarnokParameterKW"); }

private:
    bool FNilBuffAsNULL = false;
};

// ---------------------------------------------------------------------------------------------------------
// Internal tables

class TVarnokTableKW : public TVarnokListObjectKW
{
public:
    TVarnokTableKW();
    // A table outside any function, using AOwner's data format.
    static std::unique_ptr<TVarnokTableKW> CreateStandalone(TVarnokObjectKW* AOwner);
    ~TVarnokTableKW() override;
    QString ClassName() const override { return QStringLiteral("TVarnokTableKW"); }
    QString Name() const override { return QString::fromStdU16String(FName); }
    void SetName(const QString& AName) override;
    const void* RfcData() override { return &FTable; }
    int RfcItemSize() const override { return int(sizeof(RFC_TABLE)); }
    // Both format methods are overridden because a standalone table is in no list through which a
    // format could be found; FOwner takes that role.
    TVarnokDataFormatKW* DataFormat() const override;
    TVarnokDataFormatKW* ParentDataFormat() const override;
    void ReadFromBuffer(const void* ABuf) override;
    void CheckDefinition() override;

    TVarnokFieldsListKW& Fields() { return FFields; }
    // Raises when the field is missing, whereas FindField returns null. Use the latter for
    // optional columns.
    TVarnokFieldKW* FieldByName(const QString& AName) const { return FFields.FieldByName(AName); }
    TVarnokFieldKW* FindField(const QString& AName) const { return FFields.FindField(AName); }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    TVarnokDataTypeKW TableType() const { return RfcType2DataType(FTable.type); }
    void SetTableType(TVarnokDataTypeKW AType) { SetTypeHandle(DataType2RfcType(AType)); }
    unsigned TypeHandle() const { return FTable.type; }
    void SetTypeHandle(unsigned AHandle);
    const QString& StructName() const { return FStructName; }
    void SetStructName(const QString& AName);
    ITAB_H TableHandle() const { return FTable.ithandle; }
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    // Derived from the state, so there is no second flag to maintain. Browsing, editing and
    // inserting all count as active.
    bool Active() const { return FState != TVarnokTableStateKW::rsInactiveKW; }
    void SetActive(bool AValue);
    TVarnokTableStateKW State() const { return FState; }
    int PreallocRows() const { return FPreallocRows; }
    void SetPreallocRows(int ARows) { FPreallocRows = ARows; }
    // Row positions count from 1, not 0, and the position is 1 even before a table is opened.
    // Check RecordCount or Eof before relying on it.
    int RecNo() const { return FRowPosition; }
    void SetRecNo(int ARecNo);
    int RecordCount() const { return FRowCount; }
    int RecordSize() const { return FFields.RfcDataSize(); }
    void SetRecordSize(int ASize) { FFields.SetRfcDataSize(ASize); }

    void Open();
    void Close();
    void First();
    void Next();
    void Prior();
    void Last();
    void Refresh();
    void FetchRow();
    // Edit, Append and Insert begin a change of the current record, and Post or Cancel ends it.
    // Until then the new values are in the fields' record only, so moving on without Post is not a
    // way to save them.
    void Edit();
    void Append();
    void Insert();
    void Post();
    void Cancel();
    void Delete();
    void Erase();
    // Takes no buffer length: ABuffer must have room for RecordSize bytes.
    void CopyRecord(void* ABuffer);
    // Counts instead of setting a flag, so that nested code can suspend row fetching
    // independently. After two calls the count is 2, and two calls of EnableFetchRow are needed to
    // get back to 0.
    void DisableFetchRow() { ++FFetchRowDisabledCount; }
    void EnableFetchRow();

private:
    void CheckTableInactive() const;
    void CheckBrowse() const;
    void CheckEditing() const;
    void CheckWritable() const;
    void ClearFields();

    RFC_TABLE FTable{};
    std::u16string FName;
    TVarnokFieldsListKW FFields;
    // Both start true, the usual way to describe a table without rows: there is nothing before and
    // nothing after the position, and a loop running until Eof does not start.
    bool FEof = true, FBof = true;
    TVarnokTableStateKW FState = TVarnokTableStateKW::rsInactiveKW;
    int FPreallocRows = 0;
    int FRowPosition = 1;
    int FRowCount = 0;
    bool FReadOnly = false;
    int FFetchRowDisabledCount = 0;
    // Null unless the table was created with an owner. Not owned by the table, so the owner has to
    // live longer.
    TVarnokObjectKW* FOwner = nullptr;
    bool FOwnHandle = false;
    QString FStructName;
};

class TVarnokTablesListKW : public TVarnokObjectsListKW
{
public:
    using TVarnokObjectsListKW::TVarnokObjectsListKW;
    QString ClassName() const override { return QStringLiteral("TVarnokTablesListKW"); }
    TVarnokTableKW* AddTable();
    TVarnokTableKW* Table(int AIndex) const { return static_cast<TVarnokTableKW*>(Item(AIndex)); }
    TVarnokTableKW* FindTable(const QString& AName) const { return static_cast<TVarnokTableKW*>(FindObject(AName)); }
    TVarnokTableKW* TableByName(const QString& AName) const;
    void Erase();

protected:
    int ItemSize() const override { return int(sizeof(RFC_TABLE)); }
    bool IsItem(const TVarnokListObjectKW* AObj) const override
    {
        return dynamic_cast<const TVarnokTableKW*>(AObj) != nullptr;
    }
    QString ItemClassName() const override { return QStringLiteral("TVarnokTableKW"); }
};

// ---------------------------------------------------------------------------------------------------------
// Connections and remote functions

class TVarnokConnectedObjectKW;
using TVarnokNotifyEventKW = std::function<void(TVarnokObjectKW*)>;
using TVarnokErrorEventKW = std::function<void(TVarnokObjectKW* ASender, const std::exception& E, TVarnokErrorActionKW& AAction)>;

class TVarnokCustomConnectionKW : public TVarnokObjectKW
{
public:
    // Holds the connection busy for a scope, leaving the busy state also when the scope raises.
    class TBusyGuard
    {
    public:
        // If EnterBusy raises, the guard was never constructed and its destructor does not run, so
        // ExitBusy is not called for a state that was not entered. Give the guard a name; an
        // unnamed temporary would end within the same statement.
        explicit TBusyGuard(TVarnokCustomConnectionKW& AConnection) : FConnection(AConnection) { FConnection.EnterBusy(); }
        ~TBusyGuard() { FConnection.ExitBusy(); }
        // A copied guard would call ExitBusy a second time for a single EnterBusy and upset the
        // count.
        TBusyGuard(const TBusyGuard&) = delete;
        TBusyGuard& operator=(const TBusyGuard&) = delete;

    private:
        TVarnokCustomConnectionKW& FConnection;
    };

    TVarnokCustomConnectionKW();
    // When this destructor runs, the descendant's part is already gone, and virtual calls reach
    // the versions of this class. A descendant whose closing steps depend on its own overrides has
    // to close in its own destructor.
    ~TVarnokCustomConnectionKW() override;
    TVarnokCustomConnectionKW(const TVarnokCustomConnectionKW&) = delete;
    TVarnokCustomConnectionKW& operator=(const TVarnokCustomConnectionKW&) = delete;
    QString ClassName() const override { return QStringLiteral("TVarnokCustomConnectionKW"); }

    bool Active() const { return FActive; }
    void SetActive(bool AValue);
    RFC_HANDLE Handle() const { return FHandle; }
    TVarnokConnectionAttributesKW& Attributes() { return FAttributes; }
    const TVarnokConnectionAttributesKW& Attributes() const { return FAttributes; }
    TVarnokErrorInfoKW& ErrorInfo() { return FErrorInfo; }
    TVarnokIntTypeKW DetectedIntType() const { return FDetectedIntType; }
    TVarnokFloatTypeKW DetectedFloatType() const { return FDetectedFloatType; }
    TVarnokBytesPerCharKW DetectedBytesPerChar() const { return FDetectedBytesPerChar; }
    int ObjectCount() const;
    // A count and not a flag, so busy scopes can nest: with one guard inside another it goes 1, 2,
    // 1, 0, and the connection is idle only after the outer one ends.
    bool Busy() const { return FBusyCount > 0; }

    void EnterBusy();
    void ExitBusy();
    void CheckActive() const;
    void CheckInactive() const;
    // Enters a plain pointer into the list, with no transfer of ownership. An object must be
    // unregistered before it is destroyed, or UnprepareAll and DetachAll would reach freed memory.
    void RegisterObject(TVarnokConnectedObjectKW* AObj);
    void UnregisterObject(TVarnokConnectedObjectKW* AObj);
    void UnprepareAll();
    void DetachAll();
    void DropConnection();

    virtual void DoError(const std::exception& E, TVarnokErrorActionKW& AAction);
    virtual void DetectDataFormat();
    virtual void Open() = 0;
    virtual void Close();

    TVarnokNotifyEventKW BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
    TVarnokNotifyEventKW OnIdle, OnEnterBusy, OnExitBusy;
    TVarnokErrorEventKW OnError;

protected:
    virtual void DoBeforeClose() {}
    virtual void DoConnectionLost() {}
    virtual void DoEnterBusy();
    virtual void DoExitBusy();
    // The three protected setters only store values: no library call, no event, no effect on
    // registered objects. They exist for descendants that implement Open and must record what they
    // obtained.
    void SetHandle(RFC_HANDLE AHandle) { FHandle = AHandle; }
    void SetActiveFlag(bool AValue) { FActive = AValue; }
    void SetDetected(TVarnokIntTypeKW AInt, TVarnokFloatTypeKW AFloat, TVarnokBytesPerCharKW AChars);

private:
    void CloseSteps(bool ALost);

    QList<TVarnokConnectedObjectKW*> FObjectList;
    // Mutable so that const methods such as ObjectCount can lock it. A default QReadWriteLock is
    // not recursive: a thread that holds it for writing and calls a member that locks it again
    // waits for itself. Take a copy of the list before calling out to objects that may unregister.
    mutable QReadWriteLock FObjectListSync;
    int FBusyCount = 0;
    bool FActive = false;
    RFC_HANDLE FHandle = 0;
    TVarnokIntTypeKW FDetectedIntType = TVarnokIntTypeKW::itAutoDetect;
    TVarnokFloatTypeKW FDetectedFloatType = TVarnokFloatTypeKW::ftAutoDetect;
    TVarnokBytesPerCharKW FDetectedBytesPerChar = TVarnokBytesPerCharKW::bcAutoDetect;
    TVarnokErrorInfoKW FErrorInfo;
    TVarnokConnectionAttributesKW FAttributes;
};

class TVarnokConnectedObjectKW : public TVarnokObjectKW
{
public:
    TVarnokConnectedObjectKW();
    // InternalUnprepare is pure virtual here and can no longer be dispatched to a descendant from
    // this destructor. A descendant that must release prepared state does so in its own
    // destructor, while its members still exist.
    ~TVarnokConnectedObjectKW() override;
    TVarnokConnectedObjectKW(const TVarnokConnectedObjectKW&) = delete;
    TVarnokConnectedObjectKW& operator=(const TVarnokConnectedObjectKW&) = delete;

    // The format is created and owned by the object. The returned pointer must not be deleted and
    // ends with the object.
    TVarnokDataFormatKW* DataFormat() const override { return FDataFormat.get(); }
    TVarnokDataFormatKW* ParentDataFormat() const override;
    const QString& Name() const { return FName; }
    void SetName(const QString& AName);
    TVarnokCustomConnectionKW* Connection() const { return FConnection; }
    void SetConnection(TVarnokCustomConnectionKW* AConnection);
    bool Prepared() const { return FPrepared; }
    void SetPrepared(bool AValue);
    void Prepare();
    void Unprepare();
    virtual void DoError(const std::exception& E, TVarnokErrorActionKW& AAction);

    TVarnokNotifyEventKW BeforePrepare, AfterPrepare, BeforeUnPrepare, AfterUnPrepare;
    TVarnokErrorEventKW OnError;

protected:
    virtual void InternalPrepare() = 0;
    virtual void InternalUnprepare() = 0;
    // Changes the flag alone, without running Prepare, Unprepare or their events.
    void SetPreparedFlag(bool AValue) { FPrepared = AValue; }
    void CheckConnected() const;

private:
    QString FName;
    TVarnokCustomConnectionKW* FConnection = nullptr;
    std::unique_ptr<TVarnokDataFormatKW> FDataFormat;
    bool FPrepared = false;
};

class TVarnokRemoteObjectKW : public TVarnokConnectedObjectKW
{
public:
    bool Busy() const { return FBusy; }
    TVarnokRemoteObjectDefinitionStateKW DefinitionState() const { return FDefinitionState; }
    // Pairs with EndCall, which has to be reached on failure as well, or the object would stay
    // busy.
    void BeginCall();
    void EndCall();
    void FixDefinition() { FDefinitionState = TVarnokRemoteObjectDefinitionStateKW::dsFixedStaticKW; }

    TVarnokNotifyEventKW BeforeCall, AfterCall, OnIdle;

protected:
    void SetDefinitionState(TVarnokRemoteObjectDefinitionStateKW AState) { FDefinitionState = AState; }

private:
    // A plain flag, unlike the connection's counter, so it cannot represent nested calls on the
    // same object.
    bool FBusy = false;
    TVarnokRemoteObjectDefinitionStateKW FDefinitionState = TVarnokRemoteObjectDefinitionStateKW::dsUncheckedKW;
};

class TVarnokFunctionKW : public TVarnokRemoteObjectKW
{
public:
    TVarnokFunctionKW();
    ~TVarnokFunctionKW() override;
    QString ClassName() const override { return QStringLiteral("TVarnokFunctionKW"); }

    TVarnokParametersListKW& InParams() { return FInParams; }
    TVarnokParametersListKW& OutParams() { return FOutParams; }
    TVarnokTablesListKW& Tables() { return FTables; }
    // Const applies to the lists only: the parameter returned through a const function can still
    // be changed. The Find variants return null for an unknown name, the ByName variants raise.
    TVarnokParameterKW* FindInParameter(const QString& AName) const { return FInParams.FindParameter(AName); }
    TVarnokParameterKW* InParameterByName(const QString& AName) const { return FInParams.ParameterByName(AName); }
    TVarnokParameterKW* FindOutParameter(const QString& AName) const { return FOutParams.FindParameter(AName); }
    TVarnokParameterKW* OutParameterByName(const QString& AName) const { return FOutParams.ParameterByName(AName); }
    TVarnokTableKW* FindTable(const QString& AName) const { return FTables.FindTable(AName); }
    TVarnokTableKW* TableByName(const QString& AName) const { return FTables.TableByName(AName); }

    void ExecFunction();
    virtual void CheckAllDefinitions();

protected:
    // The two overrides are the function's part in the prepare cycle of the base class. Callers
    // use Prepare and Unprepare, which also deal with the events and the flag.
    void InternalPrepare() override;
    void InternalUnprepare() override;

private:
    // Builds one parameter from the current row of a table that describes the interface, so the
    // caller moves the cursor and chooses the target list and direction. DefineTable does the same
    // for table rows.
    void DefineParam(class TVarnokTableKW& ARow, TVarnokParametersListKW& AList, TVarnokParameterTypeKW AType);
    void DefineTable(class TVarnokTableKW& ARow);
    // A parameter passed in both directions is present in both lists as two separate objects. Its
    // value therefore has to be copied explicitly from one list to the other.
    void CopyChangingParams(TVarnokParametersListKW& AFrom, TVarnokParametersListKW& ATo);

    TVarnokParametersListKW FInParams;
    TVarnokParametersListKW FOutParams;
    TVarnokTablesListKW FTables;
};
