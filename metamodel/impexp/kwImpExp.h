#pragma once
// The entity-data export file: rows of meta entities in blocks, one block per entity, and a directory at
// the end that names every block and where it starts, so a reader goes straight to the block it wants.
//
//   header     Integer magic "KWXP", Integer version 9, Integer directory position (0 until Close),
//              String remark, Integer n, n Strings remark lines
//   block      Word 0x4548, String entity name, String table owner,
//              per attribute: Word type code, String attribute-link name; Word 0xFFFF,
//              Anything FF FF 00 00 00 00; then per record Word 1 and the values; Word 2
//   directory  Word 0x4452, Integer n, per block: String name, Integer header pos, Integer data pos
//
// Every value is tagged (kwImpExpStreams.h). The writer streams: rows go through the file's buffer as
// they come, and only the directory is kept in memory. Positions are signed 32-bit, so a file holds at
// most 2 GiB.
//
// Export (the row-level operations over entity objects are built on these):
//     TExportKW x(path);
//     x.ReWrite();
//     x.BeginEntityBlock(entity, activeLinks);
//     for (...) { x.BeginRecord(); x.WriteBoolean(false); x.WriteString(name); ...; x.EndRecord(); }
//     x.EndEntityBlock();
//     x.Close();                  // writes the directory; raises when the file could not be written
//
// Import:
//     TImportKW i(path);
//     i.Reset();                  // header and directory, checked
//     i.ReadEntityBlockHeader(QStringLiteral("DD_TABLE"));
//     while (i.ReadRecordMarker()) { for each of i.EntityAttrItems(): null flag, then value or skip }
#include "impexp/kwImpExpStreams.h"
#include "objects/kwStdObj.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>

class TAttributeLinkKW;
class TAttributeLinkObjKW;
class TDomainKW;
class TEntityKW;
class TEntityObjKW;
class TProcessLogKW;

enum class TDomainKW_Type : quint8;
enum class TDomainKW_SubType : quint8;

// The type code an attribute of that domain is exported with; a type without one raises
// "Import-Export Error: Wrong type".
TImpExpDataTypeKW ImpExpDataTypeOfDomain(TDomainKW_Type AType, TDomainKW_SubType ASubType);
TImpExpDataTypeKW ImpExpDataTypeOfDomain(const TDomainKW& ADomain);

// Where the progress of an export or import is shown (the process log). Texts that announce one entity
// come with AToHistory false: they are shown, not kept in the log's history.
class IImpExpProcessLogKW
{
public:
    virtual ~IImpExpProcessLogKW() = default;
    virtual void SetMainAreaText(const QString& AText, bool AToHistory) = 0;
    virtual void SetSubAreaText(const QString& AText) = 0;
};

// The process log as that place: an announcement is kept out of the history by taking propMainAreaToHist
// away for the one call.
class TImpExpProcessLogKW final : public IImpExpProcessLogKW
{
public:
    explicit TImpExpProcessLogKW(TProcessLogKW& ALog) : FLog(ALog) {}
    void SetMainAreaText(const QString& AText, bool AToHistory) override;
    void SetSubAreaText(const QString& AText) override;

private:
    TProcessLogKW& FLog;
};

using TImpExpBeforeEntityWriteEventKW = std::function<void(TEntityObjKW* AEntObj, bool& AWrite)>;
using TImpExpEntityEventKW = std::function<void(TEntityObjKW* AEntObj)>;
using TImpExpEntityExceptionKW = std::function<void(TEntityObjKW* AEntObj, const std::exception& E, bool& Abort)>;

class TImpExpDirectoryElementKW
{
public:
    QString EntityName;
    qint32 HeaderPos = 0;
    qint32 DataPos = 0;
};

// The blocks of a file in the order they were begun. Names compare with a-z folded to A-Z only.
class TImpExpDirectoryKW
{
public:
    // Raises "Import-Export Error: EntityObj is already exported" for a name already present.
    void AddDirectoryElement(std::unique_ptr<TImpExpDirectoryElementKW> AItem);
    // Gives the element back to the caller.
    std::unique_ptr<TImpExpDirectoryElementKW> RemoveDirectoryElement(TImpExpDirectoryElementKW* AItem);
    void ClearAllDirectoryElements();
    bool IsNewDirectoryElement(const QString& ANewEntName) const;
    bool IsLastDirectoryElement(const QString& ANewEntName) const;
    TImpExpDirectoryElementKW* GetDirectoryElementByName(const QString& AEntName) const;
    int DirectoryElementsCount() const { return FLstDirElements.Count(); }
    TImpExpDirectoryElementKW* DirectoryElements(int AIndex) const { return FLstDirElements.Items(AIndex); }

private:
    TObjectListKW<TImpExpDirectoryElementKW> FLstDirElements;
};

// One stored attribute of the block being imported.
class TImpExpEntityAttrItemKW
{
public:
    explicit TImpExpEntityAttrItemKW(quint8 AAttributeType) : AttributeType(AAttributeType) {}

    QString AttributeName;
    quint8 AttributeType;
    // The value of the receiving entity object, when the current model has that attribute.
    TAttributeLinkObjKW* TargetAttributeObjHook = nullptr;
};

class TImpExpEntityAttrItemListKW : public TObjectListKW<TImpExpEntityAttrItemKW>
{
};

// One attribute descriptor of a block being begun.
struct TImpExpAttrDescriptorKW
{
    TImpExpDataTypeKW AttributeType;
    QString AttributeName;
    bool operator==(const TImpExpAttrDescriptorKW&) const = default;
};

class TImpExpBaseKW
{
public:
    TImpExpBaseKW();
    TImpExpBaseKW(const TImpExpBaseKW&) = delete;
    TImpExpBaseKW& operator=(const TImpExpBaseKW&) = delete;
    virtual ~TImpExpBaseKW();

    QStringList& RemarkList() { return FMpXpRemarkList; }
    const QString& Remark() const { return FMpXpRemark; }
    TImpExpDirectoryKW& Directory() { return FDirectory; }
    IImpExpProcessLogKW* ProcessLog() const { return FProcessLog; }
    void SetProcessLog(IImpExpProcessLogKW* AValue);
    // Through a TImpExpProcessLogKW the writer or reader owns.
    void SetProcessLog(TProcessLogKW* AValue);
    void SetProcessLog(std::nullptr_t) { SetProcessLog(static_cast<IImpExpProcessLogKW*>(nullptr)); }
    const TImpExpEntityExceptionKW& OnException() const { return FOnException; }
    void SetOnException(TImpExpEntityExceptionKW AValue) { FOnException = std::move(AValue); }

    virtual void OpenFile() = 0;
    virtual void CloseFile() = 0;
    virtual void CheckFileOpen() = 0;
    virtual bool IsFileOpen() const = 0;
    // A position beyond the signed 32-bit range raises "Range check error".
    virtual qint32 GetPosition() = 0;
    virtual void SetPosition(qint32 APos) = 0;

    virtual void DoBeforeEntityWrite(TEntityObjKW* AEntObj, bool& AWrite);
    virtual void DoAfterEntityWrite(TEntityObjKW* AEntObj);
    // True (raise it again) without a handler; else the handler's Abort, which starts false.
    virtual bool DoEntityException(TEntityObjKW* AEntObj, const std::exception& E);

    // To the process log, when there is one.
    void SetMainAreaText(const QString& AText, bool AToHistory = true);
    void SetSubAreaText(const QString& AText);

protected:
    QStringList FMpXpRemarkList;
    TImpExpDirectoryKW FDirectory;
    IImpExpProcessLogKW* FProcessLog = nullptr;
    TImpExpEntityExceptionKW FOnException;
    QString FMpXpRemark;
    TImpExpBeforeEntityWriteEventKW FBeforeWrite;
    TImpExpEntityEventKW FAfterWrite;

private:
    std::unique_ptr<TImpExpProcessLogKW> FOwnProcessLog;
};

class TImportBaseKW : public TImpExpBaseKW
{
public:
    static constexpr qint32 MinVersion = 8;
    static constexpr qint32 MaxVersion = 9;

    const QString& ImportEntityName() const { return FImportEntityName; }
    void SetImportEntityName(const QString& AValue) { FImportEntityName = AValue; }
    qint32 CommitCount() const { return FCommitCount; }
    void SetCommitCount(qint32 AValue) { FCommitCount = AValue; }
    bool ReadStringAsAnsi() const { return FReadStringAsAnsi; }
    qint32 DirectoryPos() const { return FDirectoryPos; }
    // The descriptors of the block whose header was read last.
    TImpExpEntityAttrItemListKW& EntityAttrItems() { return FImpEntityAttrItemList; }

    virtual QString ReadString() = 0;
    virtual bool ReadBoolean() = 0;
    virtual qint32 ReadInteger() = 0;
    virtual qint64 ReadInt64() = 0;
    virtual TDateTime ReadDateTime() = 0;
    virtual double ReadFloat() = 0;
    virtual std::unique_ptr<TMemoryStream> ReadStream() = 0;
    virtual quint16 ReadWord() = 0;
    virtual void ReadAnything(QByteArray& Buf, qint32 NumOfBytes) = 0;
    virtual void SkipValue() = 0;

    // Opens the file and reads and checks its header and directory.
    void Reset();
    // Closes the file; nothing when it is not open.
    void Close();

    // The directory has a block of ImportEntityName, or of AEntityName when that is empty.
    bool IsEntityInImport(const QString& AEntityName);
    // Moves to the block of ImportEntityName (or AEntityName) and reads its descriptors; the reader then
    // stands at the block's first record marker.
    void ReadEntityBlockHeader(const QString& AEntityName);
    // True when a record follows, false at the end of the block.
    bool ReadRecordMarker();

    // Stored attributes named AImportAttrName go to the current attribute ACurrentAttrName; rules are
    // tried in the order they were added, names compare in upper case.
    void AddAttributeTransformationRule(const QString& ACurrentAttrName, const QString& AImportAttrName);
    void ClearAttributeTransformationRules();
    // The current attribute name for a stored one: renamed by the first rule for it, else unchanged.
    QString TransformedAttributeName(const QString& AStoredName) const;

protected:
    // AMsg, with ADetail on a line of its own; the file-bound reader adds the file and the position.
    [[noreturn]] void RaiseImportError(const QString& AMsg, const QString& ADetail = {});
    virtual QString ImportErrorMessage(const QString& AMsg, const QString& ADetail);

    TImpExpEntityAttrItemListKW FImpEntityAttrItemList;
    std::unique_ptr<QStringList> FAttributeTransformationRules;
    qint32 FDirectoryPos = 0;
    QString FImportEntityName;
    qint32 FCommitCount = 0;
    bool FReadStringAsAnsi = false;

private:
    void ReadHeader();
    void ReadDirectory();
    QString LookupName(const QString& AEntityName) const;
};

class TExportBaseKW : public TImpExpBaseKW
{
public:
    static constexpr qint32 Version = 9;
    static constexpr int RemarkMaxLength = 100;

    // More than 100 characters raise "Import-Export Error: Remark is too big".
    void SetRemark(const QString& AValue);

    virtual void WriteString(const QString& AValue) = 0;
    virtual void WriteBoolean(bool AValue) = 0;
    virtual void WriteInteger(qint32 AValue) = 0;
    virtual void WriteInt64(qint64 AValue) = 0;
    virtual void WriteDateTime(TDateTime AValue) = 0;
    virtual void WriteFloat(double AValue) = 0;
    virtual void WriteStream(TStream& AStream) = 0;
    virtual void WriteWord(quint16 AValue) = 0;
    virtual void RemoveWord(quint16 AValue) = 0;
    virtual void WriteAnything(const void* Buf, qint32 NumOfBytes) = 0;

    // Opens (creates or empties) the file and writes its header.
    void ReWrite();
    // Writes the directory and closes the file; nothing when it is not open. A file that could not be
    // written completely raises here.
    void Close();

    // Starts the block of an entity, or continues it when it is the block written last (its end marker is
    // taken back and its descriptors stay in force); an entity whose block was closed by another one
    // raises "Export: Entity %S cannot be added twice". Continuing with other descriptors would leave
    // records that the block's descriptors misread, so that raises too.
    void BeginEntityBlock(const QString& AEntityName, const QString& ATableOwner,
                          const QList<TImpExpAttrDescriptorKW>& ADescriptors);
    // The same for the given attribute links of an entity: table owner of the meta model's SQL server
    // definition, type codes by the links' domains.
    void BeginEntityBlock(const TEntityKW& AEntity, const QList<const TAttributeLinkKW*>& AAttributeLinks);
    // A record's values follow BeginRecord; EndRecord marks it complete. A block left open by a failure
    // (not ended when the next block begins or the file closes) is cut back to its last complete record
    // and ended there, so the records before the failure, and the earlier blocks, stay readable. Without
    // EndRecord a record counts as complete when the next one begins.
    void BeginRecord();
    void EndRecord();
    void EndEntityBlock();

private:
    void WriteHeader(qint32 ADirectoryPos);
    // Ends a block that a failure left open after its last complete record.
    void SealOpenBlock();

    bool FBlockOpen = false;
    qint32 FCompletePos = 0; // while a block is open: the end of its last complete record

    QList<TImpExpAttrDescriptorKW> FLastBlockDescriptors;
};

class TImportKW : public TImportBaseKW
{
public:
    explicit TImportKW(const QString& AFileName = {});
    ~TImportKW() override;

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& AValue) { FFileName = AValue; }
    void SetBeforeDBWrite(TImpExpBeforeEntityWriteEventKW AValue) { FBeforeWrite = std::move(AValue); }
    void SetAfterDBWrite(TImpExpEntityEventKW AValue) { FAfterWrite = std::move(AValue); }

    bool IsFileOpen() const override { return FReader != nullptr; }
    void OpenFile() override;
    void CloseFile() override;
    void CheckFileOpen() override;
    qint32 GetPosition() override;
    void SetPosition(qint32 APos) override;

    QString ReadString() override;
    bool ReadBoolean() override;
    qint32 ReadInteger() override;
    qint64 ReadInt64() override;
    TDateTime ReadDateTime() override;
    double ReadFloat() override;
    std::unique_ptr<TMemoryStream> ReadStream() override;
    quint16 ReadWord() override;
    void ReadAnything(QByteArray& Buf, qint32 NumOfBytes) override;
    void SkipValue() override;

protected:
    QString ImportErrorMessage(const QString& AMsg, const QString& ADetail) override;

private:
    TImportFileStreamKW& Reader();

    QString FFileName;
    std::unique_ptr<TImportFileStreamKW> FReader;
};

class TExportKW : public TExportBaseKW
{
public:
    explicit TExportKW(const QString& AFileName = {});
    // Closes the file; a failure cannot be reported here, so callers that care call Close first.
    ~TExportKW() override;

    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& AValue) { FFileName = AValue; }
    void SetBeforeStreamWrite(TImpExpBeforeEntityWriteEventKW AValue) { FBeforeWrite = std::move(AValue); }
    void SetAfterStreamWrite(TImpExpEntityEventKW AValue) { FAfterWrite = std::move(AValue); }

    bool IsFileOpen() const override { return FWriter != nullptr; }
    void OpenFile() override;
    // Writes what the buffer still holds before letting go of the file, so a failing write raises.
    void CloseFile() override;
    void CheckFileOpen() override;
    qint32 GetPosition() override;
    void SetPosition(qint32 APos) override;

    void WriteString(const QString& AValue) override;
    void WriteBoolean(bool AValue) override;
    void WriteInteger(qint32 AValue) override;
    void WriteInt64(qint64 AValue) override;
    void WriteDateTime(TDateTime AValue) override;
    void WriteFloat(double AValue) override;
    void WriteStream(TStream& AStream) override;
    void WriteWord(quint16 AValue) override;
    void RemoveWord(quint16 AValue) override;
    void WriteAnything(const void* Buf, qint32 NumOfBytes) override;

private:
    TExportFileStreamKW& Writer();

    QString FFileName;
    std::unique_ptr<TExportFileStreamKW> FWriter;
};

// The file magic: the letters "KWXP" from the most significant byte down.
constexpr qint32 ImpExpFileMagic = qint32(quint32('K') << 24 | quint32('W') << 16 | quint32('X') << 8 | quint32('P'));
