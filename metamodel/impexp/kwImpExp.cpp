/*
 * Writes and reads export files that hold entity records in blocks, with a directory behind the
 * last block. The base classes fix the layout and the order of calls and reach the file through
 * virtual primitives, which the two file-bound classes forward to buffered streams. An export runs
 * ReWrite, then blocks and records, then Close, which appends the directory and puts its position
 * into the header. An import runs Reset, which loads header and directory, then seeks to a block
 * by name and steps through its record markers. Both sides share the directory class and the
 * optional process log.
 */
#include "impexp/kwImpExp.h"

#include "utils/kwError.h"
#include "logging/kwProcessLog.h"
#include "metaobjects/kwMetObjAttribute.h"
#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjEntity.h"
#include "metaobjects/kwMetObjMeta.h"
#include "metaobjects/kwMetObjTypes.h"

#include <limits>

namespace {

constexpr quint16 EntityHeaderMarker = 0x4548;
// Stands where a descriptor's type word would otherwise be, so no type code may have this value.
constexpr quint16 DescriptorsEndMarker = 0xFFFF;
constexpr quint16 DirectoryMarker = 0x4452;
constexpr quint16 RecordMarker = 1;
constexpr quint16 BlockEndMarker = 2;
// These bytes follow the end marker word; the reader compares them exactly, so writer and reader
// must change together.
const QByteArray DescriptorsEndBytes = QByteArray::fromHex("FFFF00000000");
// The directory position is the third Integer of the header: two tagged Integers precede it.
constexpr qint32 DirectoryPosOffset = 10;

const QString DefaultRemark = QStringLiteral("kw_db_export");

// Stream positions are 64-bit, while the file stores them as signed 32-bit Integers. 2147483647
// still passes; 2147483648 raises instead of wrapping to a negative position in the directory.
qint32 CheckedPosition(qint64 APos)
{
    if (APos < 0 || APos > std::numeric_limits<qint32>::max())
        throw Exception(QStringLiteral("Range check error"));
    return qint32(APos);
}

} // namespace

TImpExpDataTypeKW ImpExpDataTypeOfDomain(TDomainKW_Type AType, TDomainKW_SubType ASubType)
{
    using T = TDomainKW_Type;
    switch (AType) {
    case T::DomainKW_Type_String: return TImpExpDataTypeKW::impexpString;
    case T::DomainKW_Type_Bit: return TImpExpDataTypeKW::impexpBoolean;
    case T::DomainKW_Type_Float: return TImpExpDataTypeKW::impexpFloat;
    case T::DomainKW_Type_Integer:
        // The subtype matters for integers only: Integer64 gets the wide code, any other subtype
        // the 32-bit one.
        return ASubType == TDomainKW_SubType::DomainKW_SubType_Integer64 ? TImpExpDataTypeKW::impexpInt64
                                                                         : TImpExpDataTypeKW::impexpInteger;
    // Three domain types share one code, so the type code in a file does not tell a date from a
    // time or a date with time.
    case T::DomainKW_Type_Date:
    case T::DomainKW_Type_Time:
    case T::DomainKW_Type_DateTime: return TImpExpDataTypeKW::impexpDateTime;
    case T::DomainKW_Type_Blob: return TImpExpDataTypeKW::impexpStream;
    case T::DomainKW_Type_Memo: return TImpExpDataTypeKW::impexpMemo;
    default: SchemabankError(ImpExpMsg::WrongType);
    }
}

TImpExpDataTypeKW ImpExpDataTypeOfDomain(const TDomainKW& ADomain)
{
    return ImpExpDataTypeOfDomain(ADomain.DomType(), ADomain.DomSubType());
}

// ------------------------------------------------------------------------------------ TImpExpDirectoryKW

void TImpExpDirectoryKW::AddDirectoryElement(std::unique_ptr<TImpExpDirectoryElementKW> AItem)
{
    // The check comes before the move into the list. On a duplicate, AItem still owns the element
    // and frees it while the exception unwinds.
    if (!IsNewDirectoryElement(AItem->EntityName))
        SchemabankError(QStringLiteral("Import-Export Error: EntityObj is already exported"));
    FLstDirElements.Add(std::move(AItem));
}

std::unique_ptr<TImpExpDirectoryElementKW> TImpExpDirectoryKW::RemoveDirectoryElement(TImpExpDirectoryElementKW* AItem)
{
    return std::unique_ptr<TImpExpDirectoryElementKW>(FLstDirElements.Extract(AItem));
}

void TImpExpDirectoryKW::ClearAllDirectoryElements() { FLstDirElements.Clear(true); }

bool TImpExpDirectoryKW::IsNewDirectoryElement(const QString& ANewEntName) const
{
    return GetDirectoryElementByName(ANewEntName) == nullptr;
}

bool TImpExpDirectoryKW::IsLastDirectoryElement(const QString& ANewEntName) const
{
    // The emptiness test must come first, since Last needs an element to return. Only the last
    // block can be continued, because the bytes behind an earlier one belong to its successor.
    return !FLstDirElements.IsEmpty() && SameMetaNames(FLstDirElements.Last()->EntityName, ANewEntName);
}

// Searches linearly from the front. The pointer returned stays owned by the directory and is valid
// only until that element is removed or the directory is cleared.
TImpExpDirectoryElementKW* TImpExpDirectoryKW::GetDirectoryElementByName(const QString& AEntName) const
{
    for (TImpExpDirectoryElementKW* el : FLstDirElements)
        if (SameMetaNames(el->EntityName, AEntName))
            return el;
    return nullptr;
}

// ------------------------------------------------------------------------------------ TImpExpProcessLogKW

void TImpExpProcessLogKW::SetMainAreaText(const QString& AText, bool AToHistory)
{
    const TProcessLogOptionsKW options = FLog.Options();
    // The option has to be taken away only when the text must stay out of the history and the log
    // would otherwise put it there.
    if (AToHistory || !options.Contains(TProcessLogOptionKW::propMainAreaToHist)) {
        FLog.SetMainAreaText(AText);
        return;
    }
    // The destructor puts the options back on every way out, so a raise from the log call below
    // cannot leave it without its history option.
    struct Restore
    {
        TProcessLogKW& Log;
        TProcessLogOptionsKW Options;
        ~Restore() { Log.SetOptions(Options); }
    } restore{FLog, options};
    TProcessLogOptionsKW without = options;
    FLog.SetOptions(without.Exclude(TProcessLogOptionKW::propMainAreaToHist));
    FLog.SetMainAreaText(AText);
}

void TImpExpProcessLogKW::SetSubAreaText(const QString& AText) { FLog.SetSubAreaText(AText); }

// ----------------------------------------------------------------------------------------- TImpExpBaseKW

TImpExpBaseKW::TImpExpBaseKW() : FMpXpRemark(DefaultRemark) {}

TImpExpBaseKW::~TImpExpBaseKW() = default;

void TImpExpBaseKW::DoBeforeEntityWrite(TEntityObjKW* AEntObj, bool& AWrite)
{
    // Without a handler AWrite keeps the value the caller gave it.
    if (FBeforeWrite)
        FBeforeWrite(AEntObj, AWrite);
}

void TImpExpBaseKW::DoAfterEntityWrite(TEntityObjKW* AEntObj)
{
    if (FAfterWrite)
        FAfterWrite(AEntObj);
}

bool TImpExpBaseKW::DoEntityException(TEntityObjKW* AEntObj, const std::exception& E)
{
    if (!FOnException)
        return true;
    bool abort = false;
    FOnException(AEntObj, E, abort);
    return abort;
}

// AValue is not owned and must outlive its use here. An adapter made by the other overload is
// dropped, as nothing refers to it once the pointer is replaced.
void TImpExpBaseKW::SetProcessLog(IImpExpProcessLogKW* AValue)
{
    FOwnProcessLog.reset();
    FProcessLog = AValue;
}

void TImpExpBaseKW::SetProcessLog(TProcessLogKW* AValue)
{
    // The adapter is owned, but it holds only a reference to the log, so the log itself must
    // outlive it. Null leaves neither adapter nor log, and progress texts are then dropped.
    FOwnProcessLog = AValue ? std::make_unique<TImpExpProcessLogKW>(*AValue) : nullptr;
    FProcessLog = FOwnProcessLog.get();
}

void TImpExpBaseKW::SetMainAreaText(const QString& AText, bool AToHistory)
{
    if (FProcessLog)
        FProcessLog->SetMainAreaText(AText, AToHistory);
}

void TImpExpBaseKW::SetSubAreaText(const QString& AText)
{
    if (FProcessLog)
        FProcessLog->SetSubAreaText(AText);
}

// ----------------------------------------------------------------------------------------- TImportBaseKW

void TImportBaseKW::RaiseImportError(const QString& AMsg, const QString& ADetail)
{
    // The text comes from a virtual method, so the file-bound reader can add its file details to
    // errors raised by the base class.
    SchemabankError(ImportErrorMessage(AMsg, ADetail));
}

QString TImportBaseKW::ImportErrorMessage(const QString& AMsg, const QString& ADetail)
{
    return ADetail.isEmpty() ? AMsg : AMsg + QStringLiteral("\r\n") + ADetail;
}

void TImportBaseKW::Reset()
{
    SetMainAreaText(QStringLiteral("open import file"));
    // The order is fixed: the header supplies the directory position and the string encoding that
    // ReadDirectory needs. A raise in either later step leaves the file open until Close is
    // called.
    OpenFile();
    ReadHeader();
    ReadDirectory();
}

void TImportBaseKW::Close()
{
    if (!IsFileOpen())
        return;
    SetMainAreaText(QStringLiteral("close import file"));
    CloseFile();
    SetMainAreaText(QStringLiteral("import done"));
}

void TImportBaseKW::ReadHeader()
{
    qint32 magic = 0;
    qint32 version = 0;
    qint32 dirPos = 0;
    // A file that is too short or holds other values here fails inside the stream reader. That
    // low-level error is replaced by one saying that this is no export file.
    try {
        magic = ReadInteger();
        version = ReadInteger();
        dirPos = ReadInteger();
    } catch (const ESchemabankError&) {
        RaiseImportError(ImpExpMsg::WrongExportFile, QStringLiteral("the file does not begin with an export file header"));
    }
    if (magic != ImpExpFileMagic)
        RaiseImportError(ImpExpMsg::WrongExportFile, QStringLiteral("the file is no export file"));
    // ReWrite stores 0 here and Close replaces it at the very end, so 0 means that the export
    // never got that far.
    if (dirPos == 0)
        RaiseImportError(ImpExpMsg::WrongExportFile, QStringLiteral("the file was not completed by its writer"));
    if (version < MinVersion)
        RaiseImportError(QStringLiteral("Import-Export Error: stream file version too old - minimum version "
                                        "required %1 found %2")
                             .arg(MinVersion)
                             .arg(version));
    if (version > MaxVersion)
        RaiseImportError(QStringLiteral("Import-Export Error: stream file version newer than expected - max "
                                        "version allowed %1 found %2")
                             .arg(MaxVersion)
                             .arg(version));
    if (dirPos < 0)
        RaiseImportError(ImpExpMsg::WrongExportFile, QStringLiteral("directory position %1").arg(dirPos));
    FDirectoryPos = dirPos;
    // Version 8 files hold ANSI strings, version 9 files Unicode ones. This must be set before the
    // remark below, the first string read from the file.
    FReadStringAsAnsi = version < MaxVersion;

    FMpXpRemark = ReadString();
    FMpXpRemarkList.clear();
    const qint32 lines = ReadInteger();
    if (lines < 0)
        RaiseImportError(ImpExpMsg::WrongExportFile, QStringLiteral("remark line count %1").arg(lines));
    // No reservation by the stored count: every line read consumes bytes, so the file bounds the list.
    for (qint32 i = 0; i < lines; ++i)
        FMpXpRemarkList.append(ReadString());
}

void TImportBaseKW::ReadDirectory()
{
    // The position behind the header serves twice: as the lowest position a block may have, and as
    // the place to return to.
    const qint32 kept = GetPosition();
    // Equality is allowed: in a file without blocks the directory follows the header directly.
    if (kept > FDirectoryPos)
        RaiseImportError(ImpExpMsg::WrongExportFile,
                         QStringLiteral("directory position %1 lies within the header").arg(FDirectoryPos));
    SetPosition(FDirectoryPos);
    if (ReadWord() != DirectoryMarker)
        RaiseImportError(ImpExpMsg::WrongExportFile, QStringLiteral("no directory at position %1").arg(FDirectoryPos));
    const qint32 count = ReadInteger();
    if (count < 0)
        RaiseImportError(ImpExpMsg::WrongExportFile, QStringLiteral("directory entry count %1").arg(count));
    FDirectory.ClearAllDirectoryElements();
    for (qint32 i = 0; i < count; ++i) {
        auto el = std::make_unique<TImpExpDirectoryElementKW>();
        el->EntityName = ReadString();
        el->HeaderPos = ReadInteger();
        el->DataPos = ReadInteger();
        // Blocks lie between the header and the directory, each with its data after its header.
        if (el->HeaderPos < kept || el->DataPos < el->HeaderPos || el->DataPos > FDirectoryPos)
            RaiseImportError(ImpExpMsg::WrongExportFile,
                             QStringLiteral("directory entry %1 with positions %2 and %3")
                                 .arg(el->EntityName)
                                 .arg(el->HeaderPos)
                                 .arg(el->DataPos));
        // A name that occurs twice raises here, so a lookup by name is unambiguous.
        FDirectory.AddDirectoryElement(std::move(el));
    }
    // Leaves the reader behind the header, as if the directory had not been visited.
    SetPosition(kept);
}

// A set import name replaces the name asked for. With ImportEntityName OLD_TABLE, a request for
// NEW_TABLE looks up the block of OLD_TABLE.
QString TImportBaseKW::LookupName(const QString& AEntityName) const
{
    return FImportEntityName.isEmpty() ? AEntityName : FImportEntityName;
}

bool TImportBaseKW::IsEntityInImport(const QString& AEntityName)
{
    // The directory stays in memory after Close, so without this check a closed reader would go on
    // answering for its last file.
    CheckFileOpen();
    return FDirectory.GetDirectoryElementByName(LookupName(AEntityName)) != nullptr;
}

void TImportBaseKW::ReadEntityBlockHeader(const QString& AEntityName)
{
    // Frees the items of the previous block, so pointers to them must not be kept across this
    // call.
    FImpEntityAttrItemList.Clear(true);
    const QString name = LookupName(AEntityName);
    const TImpExpDirectoryElementKW* el = FDirectory.GetDirectoryElementByName(name);
    if (!el)
        SchemabankError(QStringLiteral("Import-Export Error: Entity %1 not found").arg(name));
    SetPosition(el->HeaderPos);
    // The marker is tested first; the name is read only when a block header really begins here.
    // The name must also match, which catches a directory entry pointing at another entity's
    // block.
    if (ReadWord() != EntityHeaderMarker || !SameMetaNames(ReadString(), name))
        RaiseImportError(ImpExpMsg::WrongExportFile, QStringLiteral("no block of entity %1").arg(name));
    ReadString(); // the table owner of the writing system means nothing here
    for (;;) {
        // This word is either the type code of one more attribute or the marker that ends the
        // list.
        const quint16 w = ReadWord();
        if (w == DescriptorsEndMarker) {
            QByteArray end;
            ReadAnything(end, DescriptorsEndBytes.size());
            if (end != DescriptorsEndBytes)
                RaiseImportError(ImpExpMsg::WrongExportFile,
                                 QStringLiteral("damaged end of the attributes of entity %1").arg(name));
            break;
        }
        // Only the low byte is kept as the type code: a word 0x0105 would give 0x05.
        auto item = std::make_unique<TImpExpEntityAttrItemKW>(quint8(w & 0xFF));
        item->AttributeName = ReadString();
        // The descriptors end where the directory says the data begins.
        if (GetPosition() > el->DataPos)
            RaiseImportError(ImpExpMsg::WrongExportFile,
                             QStringLiteral("the attributes of entity %1 run into its data").arg(name));
        FImpEntityAttrItemList.Add(std::move(item));
    }
    // The loop catches only descriptors that run past the data position. This exact comparison
    // also catches a list that ends too early, and a terminator that reaches into the data.
    if (GetPosition() != el->DataPos)
        RaiseImportError(ImpExpMsg::WrongExportFile,
                         QStringLiteral("the data of entity %1 does not begin at position %2").arg(name).arg(el->DataPos));
}

// The caller must have read or skipped one null flag and value per descriptor of the previous
// record. Otherwise the reader stands on a value instead of a marker, and the read fails or the
// check below raises.
bool TImportBaseKW::ReadRecordMarker()
{
    const quint16 w = ReadWord();
    if (w == RecordMarker)
        return true;
    if (w == BlockEndMarker)
        return false;
    RaiseImportError(ImpExpMsg::WrongExportFile, QStringLiteral("record marker %1").arg(w));
}

void TImportBaseKW::AddAttributeTransformationRule(const QString& ACurrentAttrName, const QString& AImportAttrName)
{
    // The list exists only once a rule has been added; a null pointer means that names pass
    // through unchanged.
    if (!FAttributeTransformationRules)
        FAttributeTransformationRules = std::make_unique<QStringList>();
    // Stored as CURRENT=IMPORT in upper case, the form that the lookup compares against.
    FAttributeTransformationRules->append((ACurrentAttrName + u'=' + AImportAttrName).toUpper());
}

void TImportBaseKW::ClearAttributeTransformationRules() { FAttributeTransformationRules.reset(); }

// A rule names the whole stored name: a stored name that is only part of a rule's import name (CUST of
// CUSTOMER_NO) must not be renamed into that rule's attribute.
QString TImportBaseKW::TransformedAttributeName(const QString& AStoredName) const
{
    if (!FAttributeTransformationRules)
        return AStoredName;
    // The equals sign anchors the match at the start of the import name. For the rule
    // NAME=CUSTOMER_NO, the stored name customer_no gives the 12-character tail =CUSTOMER_NO, and
    // the first 16 - 12 = 4 characters, NAME, are returned. The stored name NO gives =NO, which
    // does not match. A renamed attribute comes back in upper case, an unmatched one as it was
    // stored.
    const QString tail = u'=' + AStoredName.toUpper();
    for (const QString& rule : std::as_const(*FAttributeTransformationRules))
        if (rule.endsWith(tail))
            return rule.left(rule.size() - tail.size());
    return AStoredName;
}

// ----------------------------------------------------------------------------------------- TExportBaseKW

void TExportBaseKW::SetRemark(const QString& AValue)
{
    // The size counts UTF-16 units: 100 pass, 101 raise, and the previous remark then stays. The
    // remark lines have no such limit.
    if (AValue.size() > RemarkMaxLength)
        SchemabankError(QStringLiteral("Import-Export Error: Remark is too big"));
    FMpXpRemark = AValue;
}

void TExportBaseKW::WriteHeader(qint32 ADirectoryPos)
{
    // Writes from the start of the file, so it belongs before the first block only.
    SetPosition(0);
    WriteInteger(ImpExpFileMagic);
    WriteInteger(Version);
    WriteInteger(ADirectoryPos);
    WriteString(FMpXpRemark);
    WriteInteger(qint32(FMpXpRemarkList.size()));
    for (const QString& line : std::as_const(FMpXpRemarkList))
        WriteString(line);
}

void TExportBaseKW::ReWrite()
{
    SetMainAreaText(QStringLiteral("open export file"));
    // Opening comes first: when a file is already open this raises, and the directory of the
    // export in progress is left untouched.
    OpenFile();
    // A writer used for a second file must not carry the blocks of the first into its directory.
    FDirectory.ClearAllDirectoryElements();
    // A flag left over from an earlier file would make the first block seek to a position that
    // belonged to that file.
    FBlockOpen = false;
    // The 0 holds the place of the directory position until Close knows it, and marks the file as
    // unfinished for a reader.
    WriteHeader(0);
}

// Only the directory position of the header is filled in: remark and lines may have been changed since
// the header was written, and a header of another length would overwrite the first block.
void TExportBaseKW::Close()
{
    if (!IsFileOpen())
        return;
    SetMainAreaText(QStringLiteral("close export file"));
    try {
        // Must come before the position is taken: sealing may move back over a partial record, and
        // the directory has to start behind the end marker.
        SealOpenBlock();
        const qint32 dirPos = GetPosition();
        WriteWord(DirectoryMarker);
        WriteInteger(FDirectory.DirectoryElementsCount());
        for (int i = 0; i < FDirectory.DirectoryElementsCount(); ++i) {
            const TImpExpDirectoryElementKW* el = FDirectory.DirectoryElements(i);
            WriteString(el->EntityName);
            WriteInteger(el->HeaderPos);
            WriteInteger(el->DataPos);
        }
        const qint32 end = GetPosition();
        // Two Integers of one tag byte and four value bytes each give the offset 10. The new
        // Integer has the same length as the 0 it replaces, so the remark behind it is not
        // touched. Filling it in after the whole directory means that a failure before this point
        // leaves the 0 in place.
        SetPosition(DirectoryPosOffset);
        WriteInteger(dirPos);
        SetPosition(end);
        CloseFile();
    } catch (...) {
        // The file is let go in any case: closing again would append a second directory.
        try {
            // The writer may already be gone when CloseFile itself was what failed; the call then
            // does nothing. A second error is swallowed so that it does not hide the first.
            CloseFile();
        } catch (...) {
        }
        // Raises the original error again, not one from the inner attempt.
        throw;
    }
    SetMainAreaText(QStringLiteral("export done"));
}

void TExportBaseKW::BeginEntityBlock(const QString& AEntityName, const QString& ATableOwner,
                                     const QList<TImpExpAttrDescriptorKW>& ADescriptors)
{
    CheckFileOpen();
    // Runs before the name check, so that the previous block ends with its marker whichever branch
    // follows. This also holds when the same entity is begun again while its block is still open.
    SealOpenBlock();
    if (!FDirectory.IsNewDirectoryElement(AEntityName)) {
        if (!FDirectory.IsLastDirectoryElement(AEntityName))
            SchemabankError(QStringLiteral("Export: Entity %1 cannot be added twice").arg(AEntityName));
        // Type, name and order of the attributes must all agree. Attribute names compare exactly
        // here, while entity names ignore the case of a-z.
        if (ADescriptors != FLastBlockDescriptors)
            SchemabankError(QStringLiteral("Export: Entity %1 cannot be continued with other attributes").arg(AEntityName));
        // The file stands directly behind the end marker of the last block, so taking that word
        // back lets new records follow the old ones. Left in place, the marker would make a reader
        // stop before them.
        RemoveWord(BlockEndMarker);
        FCompletePos = GetPosition();
        FBlockOpen = true;
        return;
    }
    auto owned = std::make_unique<TImpExpDirectoryElementKW>();
    // The directory takes ownership below; this pointer stays usable as long as the element is in
    // the list.
    TImpExpDirectoryElementKW* el = owned.get();
    el->EntityName = AEntityName;
    el->HeaderPos = GetPosition();
    FDirectory.AddDirectoryElement(std::move(owned));
    try {
        SetMainAreaText(QStringLiteral("export ") + AEntityName, false);
        WriteWord(EntityHeaderMarker);
        WriteString(AEntityName);
        WriteString(ATableOwner);
        for (const TImpExpAttrDescriptorKW& d : ADescriptors) {
            WriteWord(static_cast<quint16>(d.AttributeType));
            WriteString(d.AttributeName);
        }
        WriteWord(DescriptorsEndMarker);
        WriteAnything(DescriptorsEndBytes.constData(), qint32(DescriptorsEndBytes.size()));
        // Records begin here. The reader insists that its descriptors end at exactly this
        // position.
        el->DataPos = GetPosition();
        FLastBlockDescriptors = ADescriptors;
        FCompletePos = el->DataPos;
        // Set only once the header is complete: a failure above removes the block altogether
        // instead of sealing it.
        FBlockOpen = true;
    } catch (...) {
        // Copied first, because the element returned by RemoveDirectoryElement is discarded, and
        // so deleted, in the next statement.
        const qint32 headerPos = el->HeaderPos;
        FDirectory.RemoveDirectoryElement(el);
        try {
            // Going back lets the next block or the directory overwrite the partial header. The
            // block before it is then last again in both file and directory, and can still be
            // continued. A failing seek is ignored in favour of the original error.
            SetPosition(headerPos);
        } catch (...) {
        }
        throw;
    }
}

void TExportBaseKW::BeginRecord()
{
    // Everything before a new record is complete.
    FCompletePos = GetPosition();
    WriteWord(RecordMarker);
}

// Moves the cut-back point behind this record. Without this call, a failure before the next
// BeginRecord or the end of the block would discard the record.
void TExportBaseKW::EndRecord() { FCompletePos = GetPosition(); }

void TExportBaseKW::EndEntityBlock()
{
    // Written at the current position, not at the last complete one, so a block ended normally
    // keeps a last record that had no EndRecord. If this write raises, the block still counts as
    // open and is sealed later.
    WriteWord(BlockEndMarker);
    FBlockOpen = false;
}

void TExportBaseKW::SealOpenBlock()
{
    if (!FBlockOpen)
        return;
    // The bytes of a partial record after the end marker are overwritten by what follows or lie past the
    // directory, where no reader looks.
    FBlockOpen = false;
    // If the last complete record ended at 500 and the next one failed at 530, the end marker is
    // written at 500 and writing goes on behind it. With no complete record the position is that
    // of the data start, which leaves an empty block.
    SetPosition(FCompletePos);
    WriteWord(BlockEndMarker);
}

void TExportBaseKW::BeginEntityBlock(const TEntityKW& AEntity, const QList<const TAttributeLinkKW*>& AAttributeLinks)
{
    // All descriptors are collected before the file is touched, so a link without a domain, or
    // with a type that cannot be exported, raises without writing anything.
    QList<TImpExpAttrDescriptorKW> descriptors;
    descriptors.reserve(AAttributeLinks.size());
    for (const TAttributeLinkKW* link : AAttributeLinks) {
        const TDomainKW* domain = link->Domain();
        if (!domain)
            SchemabankError(ImpExpMsg::WrongType);
        descriptors.append({ImpExpDataTypeOfDomain(*domain), link->Name()});
    }
    BeginEntityBlock(AEntity.Name(), AEntity.Meta()->SQLServerDef().TableOwner(), descriptors);
}

// --------------------------------------------------------------------------------------------- TImportKW

TImportKW::TImportKW(const QString& AFileName) : FFileName(AFileName) {}

// Closing has to happen at this level: in the base destructor the file operations would no longer
// have an implementation. Nothing may escape a destructor, so errors are dropped.
TImportKW::~TImportKW()
{
    try {
        Close();
    } catch (...) {
    }
}

TImportFileStreamKW& TImportKW::Reader()
{
    // CheckFileOpen raises when there is no reader, so the dereference below is reached only with
    // an open file.
    if (!FReader)
        CheckFileOpen();
    return *FReader;
}

void TImportKW::OpenFile()
{
    if (FReader)
        SchemabankError(QStringLiteral("Import-Export Error: Import/Export-File already open"));
    // The name is used at this moment only; a later SetFileName takes effect with the next
    // OpenFile.
    FReader = std::make_unique<TImportFileStreamKW>(FFileName, FileMode::fmOpenRead, 8192);
}

void TImportKW::CloseFile() { FReader.reset(); }

void TImportKW::CheckFileOpen()
{
    if (!FReader)
        SchemabankError(QStringLiteral("Import-Export Error: Import/Export-File not open"));
}

qint32 TImportKW::GetPosition() { return CheckedPosition(Reader().Position()); }
void TImportKW::SetPosition(qint32 APos) { Reader().SetPosition(APos); }

QString TImportKW::ImportErrorMessage(const QString& AMsg, const QString& ADetail)
{
    // Errors can also be raised with no file open, and then there are no file details to add.
    return FReader ? FReader->FileErrorMessage(AMsg, ADetail) : TImportBaseKW::ImportErrorMessage(AMsg, ADetail);
}

QString TImportKW::ReadString()
{
    // ReadHeader sets the flag from the file's version before the first string is read, so a
    // reader reused for another file does not keep the old encoding.
    return FReadStringAsAnsi ? Reader().ReadAnsiString() : Reader().ReadUnicodeString();
}
bool TImportKW::ReadBoolean() { return Reader().ReadBoolean(); }
qint32 TImportKW::ReadInteger() { return Reader().ReadInteger(); }
qint64 TImportKW::ReadInt64() { return Reader().ReadInt64(); }
TDateTime TImportKW::ReadDateTime() { return Reader().ReadDateTime(); }
double TImportKW::ReadFloat() { return Reader().ReadFloat(); }
std::unique_ptr<TMemoryStream> TImportKW::ReadStream() { return Reader().ReadStream(); }
quint16 TImportKW::ReadWord() { return Reader().ReadWord(); }
void TImportKW::ReadAnything(QByteArray& Buf, qint32 NumOfBytes) { Reader().ReadAnything(Buf, NumOfBytes); }
// Passes over one value without the caller having to know its type, for stored attributes that
// have no counterpart in the current model.
void TImportKW::SkipValue() { Reader().Skip(); }

// --------------------------------------------------------------------------------------------- TExportKW

TExportKW::TExportKW(const QString& AFileName) : FFileName(AFileName) {}

TExportKW::~TExportKW()
{
    try {
        // Also runs while an exception unwinds: an open block is sealed and the directory is
        // written, so the records completed before the failure can still be imported.
        Close();
    } catch (...) {
    }
}

TExportFileStreamKW& TExportKW::Writer()
{
    if (!FWriter)
        CheckFileOpen();
    return *FWriter;
}

void TExportKW::OpenFile()
{
    if (FWriter)
        SchemabankError(QStringLiteral("Import-Export Error: Import/Export-File already open"));
    // An existing file is emptied here, at the start of the export, not when it completes.
    FWriter = std::make_unique<TExportFileStreamKW>(FFileName, FileMode::fmCreate, 8192);
}

void TExportKW::CloseFile()
{
    // Makes a second call harmless, which the error path of Close relies on.
    if (!FWriter)
        return;
    // The member is emptied before the flush. If the flush raises, the file already counts as
    // closed, and the local owner releases the stream while unwinding.
    const std::unique_ptr<TExportFileStreamKW> writer = std::move(FWriter);
    writer->Flush();
}

void TExportKW::CheckFileOpen()
{
    if (!FWriter)
        SchemabankError(QStringLiteral("Import-Export Error: Import/Export-File not open"));
}

qint32 TExportKW::GetPosition() { return CheckedPosition(Writer().Position()); }
void TExportKW::SetPosition(qint32 APos) { Writer().SetPosition(APos); }

// Strings are written as Unicode without a choice, matching version 9 in the header, for which the
// reader expects Unicode.
void TExportKW::WriteString(const QString& AValue) { Writer().WriteUnicodeString(AValue); }
void TExportKW::WriteBoolean(bool AValue) { Writer().WriteBoolean(AValue); }
void TExportKW::WriteInteger(qint32 AValue) { Writer().WriteInteger(AValue); }
void TExportKW::WriteInt64(qint64 AValue) { Writer().WriteInt64(AValue); }
void TExportKW::WriteDateTime(TDateTime AValue) { Writer().WriteDateTime(AValue); }
void TExportKW::WriteFloat(double AValue) { Writer().WriteFloat(AValue); }
void TExportKW::WriteStream(TStream& AStream) { Writer().WriteStream(AStream); }
void TExportKW::WriteWord(quint16 AValue) { Writer().WriteWord(AValue); }
void TExportKW::RemoveWord(quint16 AValue) { Writer().RemoveWord(AValue); }
void TExportKW::WriteAnything(const void* Buf, qint32 NumOfBytes) { Writer().WriteAnything(Buf, NumOfBytes); }
