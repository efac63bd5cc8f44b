/*
 * Writes entity objects as typed records into an export file, and reads such records back into
 * objects, datasets, lists or the database. An export opens a block whose descriptors come from
 * the active attributes, then writes per record a null flag and, unless null, a value for each of
 * them in the same order. An import reads the block header first, which binds the stored
 * attributes to those of a receiving object, and then alternates between the record marker and the
 * record itself. Those bindings are the state the import methods share, so the receiving object
 * must live as long as records are read through them. Hooks before and after each record can veto
 * or observe it.
 */
#include "objimpexp/kwImpExpObj.h"

#include "entities/kwDBObjSQLHelperRoutines.h"
#include "metaobjects/kwMetObj.h"

#include "db/DataSet.h"
#include "WallClock.h"

#include <QLocale>
#include <QRegularExpression>
#include <QtEndian>

using H = TEntityObjSQLHelperKW;
using M = TEntityObjDBWriteMode;
using DT = TImpExpDataTypeKW;
using DomT = TDomainKW_Type;

namespace {

// Spacing of the progress texts in the dataset export and the bulk import: 2500 records show a
// text at 1000 and at 2000.
constexpr int ProgressInterval = 1000;
// The import's own append query keeps every row it posted; it is renewed so that memory stays bounded.
constexpr int AppendQueryRenewInterval = 5000;

QString RecNoText(qint64 ANo)
{
    return QStringLiteral("Rec No: ") + QString::number(ANo);
}

// With the prefix "exported: ", an entity ORDERS and 42 records this gives "exported: ORDERS [42
// recs]".
QString RecsText(const QString& APrefix, const QString& AEntityName, qint64 ACount)
{
    return APrefix + AEntityName + QStringLiteral(" [") + QString::number(ACount) + QStringLiteral(" recs]");
}

bool IsDateType(DomT AType)
{
    return AType == DomT::DomainKW_Type_Date || AType == DomT::DomainKW_Type_Time ||
           AType == DomT::DomainKW_Type_DateTime;
}

// Memo and string count alike, so a stored value of either type can go into a target of either.
bool IsTextType(DomT AType)
{
    return AType == DomT::DomainKW_Type_String || AType == DomT::DomainKW_Type_Memo;
}

// A locale format as a reader of it: years of four digits (the locale's own short form has two, which
// would put them in the wrong century), days, months and hours of one or two digits, no time zone.
QString ReadingFormat(QString AFormat)
{
    // A format that already has four digits must be left alone: replacing each "yy" in "yyyy"
    // would make eight. "dd.MM.yy" becomes "dd.MM.yyyy" here and "d.M.yyyy" after the loop below.
    if (!AFormat.contains(QLatin1String("yyyy")))
        AFormat.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    // The look-around limits the change to runs of exactly two letters, so day and month names
    // ("ddd", "MMMM") stay as they are. The match is case-sensitive: "MM" (month) shrinks while
    // "mm" (minutes) keeps its two digits.
    for (const char* c : {"d", "M", "H", "h"}) {
        const QString x = QString::fromLatin1(c);
        AFormat.replace(QRegularExpression(QStringLiteral("(?<!%1)%1%1(?!%1)").arg(x)), x);
    }
    // Drops a zone letter at the very end together with the blanks before it: "H:mm:ss t" becomes
    // "H:mm:ss".
    AFormat.remove(QRegularExpression(QStringLiteral("\\s*t$")));
    return AFormat;
}

// A date and time, a date or a time of day in the current locale's format, as a reading without a zone.
bool LocaleTextToDateTime(const QString& AText, TDateTime& AValue)
{
    // Tries the fullest reading first: date with long time, date with short time, date alone, time
    // alone. AValue is written only on success, so the caller's value survives a false answer.
    const QLocale loc;
    const QString t = AText.trimmed();
    const QString date = ReadingFormat(loc.dateFormat(QLocale::ShortFormat));
    const QString times[] = {ReadingFormat(loc.timeFormat(QLocale::LongFormat)),
                             ReadingFormat(loc.timeFormat(QLocale::ShortFormat))};
    for (const QString& time : times)
        if (const QDateTime dt = WallClockFromLocale(loc, t, date + u' ' + time); dt.isValid())
            return AValue = S_QDateTimeToDateTime(dt), true;
    if (const QDate d = loc.toDate(t, date); d.isValid())
        return AValue = S_QDateTimeToDateTime(WallClock(d)), true;
    // A bare time needs a day to form a date and time; it gets the one S_DateTimeEpoch() answers.
    for (const QString& time : times)
        if (const QTime tm = loc.toTime(t, time); tm.isValid())
            return AValue = S_QDateTimeToDateTime(WallClock(S_DateTimeEpoch(), tm)), true;
    return false;
}

// Names the object's active attributes by position, to compare the objects of one block.
QList<bool> ActiveMask(const TEntityObjKW& AObj)
{
    QList<bool> mask;
    mask.reserve(AObj.AttributeLinkObjsCount());
    for (const TAttributeLinkObjKW* a : AObj)
        mask.append(a->Active());
    return mask;
}

// Takes the object's dataset binding away again, whatever happens.
struct TUnprepareGuard
{
    TEntityObjKW& Obj;
    ~TUnprepareGuard() { Obj.UnprepareDataSet(); }
};

} // namespace

// ---------------------------------------------------------------------------------------------------------
// TExportObjKW

void TExportObjKW::BeginEntityObjBlock(const TEntityObjKW& AEntityObj)
{
    // The descriptors follow the object's attribute order and leave out inactive attributes,
    // exactly as WriteEntityObjValues later walks the object. Switching an attribute on or off
    // between the two would shift the values against their descriptors.
    CheckFileOpen();
    QList<const TAttributeLinkKW*> links;
    for (const TAttributeLinkObjKW* a : AEntityObj)
        if (a->Active())
            links.append(a->AttributeLink());
    BeginEntityBlock(*AEntityObj.Entity(), links);
}

void TExportObjKW::WriteEntityObjRecord(TEntityObjKW& AEntityObj)
{
    bool write = true;
    // The hook is asked before BeginRecord, so a vetoed object leaves no trace in the file, not
    // even an empty record.
    DoBeforeEntityWrite(&AEntityObj, write);
    if (!write)
        return;
    BeginRecord();
    WriteEntityObjValues(AEntityObj);
    EndRecord();
    DoAfterEntityWrite(&AEntityObj);
}

// Each value is written as the type code of its descriptor says, so values and descriptors agree.
void TExportObjKW::WriteEntityObjValues(TEntityObjKW& AEntityObj)
{
    for (TAttributeLinkObjKW* a : AEntityObj) {
        if (!a->Active())
            continue;
        const bool isNull = a->IsNull();
        // The flag precedes every value and stands alone for a null; ReadEntityObjRecord relies on
        // this to know whether a value follows.
        WriteBoolean(isNull);
        if (isNull)
            continue;
        const TDomainKW* domain = a->Domain();
        if (!domain)
            SchemabankError(ImpExpMsg::WrongType);
        // The type code comes from the domain, not from the value held, because the reader decides
        // by the descriptor how to read the bytes.
        switch (ImpExpDataTypeOfDomain(*domain)) {
        case DT::impexpString:
        case DT::impexpMemo:
            WriteString(a->AsString());
            break;
        case DT::impexpBoolean:
            WriteBoolean(a->AsBoolean());
            break;
        case DT::impexpFloat:
            WriteFloat(a->AsFloat());
            break;
        case DT::impexpInt64:
            WriteInt64(a->AsInt64());
            break;
        case DT::impexpInteger:
            WriteInteger(a->AsInteger());
            break;
        case DT::impexpDateTime:
            WriteDateTime(a->AsDateTime());
            break;
        // The blob is first gathered in memory with its own byte count in front, then written as
        // one stream. ReadValue checks that inner count against the stream's length before it
        // loads the blob.
        case DT::impexpStream: {
            TMemoryStream blob;
            a->AsBlobObj()->SaveToStreamWithSize(blob, false);
            WriteStream(blob);
            break;
        }
        // A type without a stored form stops the export; leaving the value out would put the
        // reader out of step, since the flag announcing it has already been written.
        default:
            SchemabankError(ImpExpMsg::WrongType);
        }
    }
}

void TExportObjKW::EndEntityObjBlock(const QString& AEntityName, qint64 ACount)
{
    EndEntityBlock();
    SetMainAreaText(RecsText(QStringLiteral("exported: "), AEntityName, ACount));
}

// Exports from the dataset's current record to its end, without going to the first record; the
// caller decides where it starts. The dataset is left at its end.
void TExportObjKW::ExportDataSet(TEntityObjKW& AEntityObj, db::DataSet& ADS)
{
    BeginEntityObjBlock(AEntityObj);
    qint64 count = 0;
    {
        // The binding is made once for all rows and ends with this inner scope, also when a row
        // raises, so the object keeps no tie to a dataset the caller may free next.
        AEntityObj.PrepareDataSet(ADS);
        TUnprepareGuard unprepare{AEntityObj};
        for (; !ADS.Eof(); ADS.Next()) {
            AEntityObj.ReadFromDataSet(ADS);
            // Counts the rows read, whether or not the hook lets them into the file.
            if (++count % ProgressInterval == 0)
                SetSubAreaText(RecNoText(count));
            WriteEntityObjRecord(AEntityObj);
        }
    }
    EndEntityObjBlock(AEntityObj.Entity()->Name(), count);
}

void TExportObjKW::ExportAll(TEntityObjKW& AEntityObj)
{
    // The query outlives the export because ExportDataSet removes the object's binding before it
    // returns.
    const TADxQueryVarKW q = H::SQLCreateAndOpenQueryAll(AEntityObj, false, QString());
    ExportDataSet(AEntityObj, *q);
}

void TExportObjKW::ExportAllByPKOrder(TEntityObjKW& AEntityObj)
{
    const TADxQueryVarKW q = H::SQLCreateAndOpenQueryAllOrderedByPK(AEntityObj, false);
    ExportDataSet(AEntityObj, *q);
}

// The block's descriptors are those of the first object; an object with other active attributes would
// write records the descriptors misread, so it is refused.
void TExportObjKW::ExportEntityObjList(const TEntityObjListKW& AEntityObjList)
{
    if (TEntityObjKW* first = AEntityObjList.FirstEntityObj()) {
        BeginEntityObjBlock(*first);
        const QList<bool> mask = ActiveMask(*first);
        for (int i = 0; i < AEntityObjList.Count(); ++i) {
            TEntityObjKW* obj = AEntityObjList.GetEntityObj(i);
            // Compares position by position over all attributes, not just the number of active
            // ones: with A and B active in the first object, an object with A and C active is
            // refused. The check comes before the object is written, but objects ahead of it are
            // already in the file.
            if (ActiveMask(*obj) != mask)
                SchemabankError(QStringLiteral("Export: EntityObj %1 of the list of entity %2 has other active "
                                               "attributes than the first")
                                    .arg(i)
                                    .arg(AEntityObjList.Entity()->Name()));
            SetSubAreaText(RecNoText(i));
            WriteEntityObjRecord(*obj);
        }
    } else {
        // An empty list still gets a block with descriptors and no records. A temporary object of
        // the list's class supplies the active attributes.
        BeginEntityObjBlock(*AEntityObjList.EntityObjClass()->Create());
    }
    EndEntityObjBlock(AEntityObjList.Entity()->Name(), AEntityObjList.Count());
}

void TExportObjKW::ExportEntityObj(TEntityObjKW& AEntityObj)
{
    BeginEntityObjBlock(AEntityObj);
    SetSubAreaText(RecNoText(1));
    WriteEntityObjRecord(AEntityObj);
    EndEntityObjBlock(AEntityObj.Entity()->Name(), 1);
}

void TExportObjKW::ExportObjectPool(const TObjectPoolKW& AObjPool, bool AStopNoObject)
{
    // Checked here as well as in each block, so that a closed file is reported even when the pool
    // would give nothing to export.
    CheckFileOpen();
    const TMetaKW* meta = AObjPool.Meta();
    if (!meta)
        SchemabankError(QStringLiteral("ExportObjectPool: the object pool is not registered with a Schemabank"));
    for (const TEntityKW* e : meta->EntitiesEnum()) {
        if (e->ObjType() == TEntityKW_ObjType::EntityKW_View)
            continue;
        const TEntityObjClassKW* cls = AObjPool.GetEntityObjClassByEntity(e);
        // An entity without a registered class either ends the export or is passed over, as the
        // caller chooses; blocks written before it stay in the file.
        if (!cls) {
            if (AStopNoObject)
                SchemabankError(QStringLiteral("Import-Export Error: Entity %1 not found").arg(e->Name()));
            continue;
        }
        // Each entity gets a fresh object that is freed once its block is complete, so the active
        // attributes are those its class sets at creation.
        ExportAll(*cls->Create());
    }
}

// ---------------------------------------------------------------------------------------------------------
// TImportObjKW

bool TImportObjKW::IsEntityInImport(const TEntityObjKW& AEntObj)
{
    return IsEntityInImport(AEntObj.Entity()->Name());
}

void TImportObjKW::BeginEntityImport(TEntityObjKW& AEntObj)
{
    CheckFileOpen();
    const QString name = AEntObj.Entity()->Name();
    SetMainAreaText(QStringLiteral("import ") + name, false);
    // Fills FImpEntityAttrItemList with the stored descriptors; the loop below needs it done
    // first.
    ReadEntityBlockHeader(name);
    for (TImpExpEntityAttrItemKW* item : FImpEntityAttrItemList) {
        TAttributeLinkObjKW* a =
            AEntObj.GetAttributeLinkObjByAttrLinkName(TransformedAttributeName(item->AttributeName));
        // A stored attribute that the object lacks or has inactive gets no target. It stays in the
        // list all the same, because its values must still be stepped over in every record. The
        // target is a bare pointer into AEntObj.
        item->TargetAttributeObjHook = a && a->Active() ? a : nullptr;
    }
}

void TImportObjKW::ReadEntityObjRecord(TEntityObjKW& AEntObj)
{
    // The same object receives record after record. Without this, attributes missing from the file
    // would keep what a hook or an earlier record put there.
    AEntObj.ClearAllAttrValues();
    for (const TImpExpEntityAttrItemKW* item : FImpEntityAttrItemList) {
        const bool isNull = ReadBoolean();
        // The flag has been read for every item, bound or not. A null has no value behind it, so
        // only a non-null value without a target needs skipping.
        if (!item->TargetAttributeObjHook) {
            if (!isNull)
                SkipValue();
        } else if (isNull) {
            item->TargetAttributeObjHook->Clear();
        } else {
            ReadValue(*item);
        }
    }
}

void TImportObjKW::RaiseConversionError(const QString& AMsg, const TImpExpEntityAttrItemKW& AItem)
{
    // Needs an item with a target. The message names both the stored attribute and the target,
    // which can differ through TransformedAttributeName.
    const TAttributeLinkObjKW& t = *AItem.TargetAttributeObjHook;
    RaiseImportError(AMsg, QStringLiteral("Attribute %1 (stored type %2) into %3 of domain %4")
                               .arg(AItem.AttributeName)
                               .arg(AItem.AttributeType)
                               .arg(t.AttributeLink()->Name(), t.Domain() ? t.Domain()->Name() : QString()));
}

// Stored type, the target's domain type, and how the value gets there:
//   Boolean   Bit                      AsBoolean
//   Integer   Integer                  AsInteger
//   DateTime  Date, Time, DateTime     AsDateTime
//   Float     Float                    AsFloat
//   String    String, Memo             AsString
//   String    Float                    decimal number in the current locale, AsFloat
//   String    Integer                  decimal integer, AsInt64 (sub-type Integer64) or AsInteger
//   String    Date, Time, DateTime     date and time in the current locale, AsDateTime
//   Stream    Blob                     the blob loads the 32-bit count and the bytes
//   Memo      String, Memo             AsString
//   Int64     Integer                  AsInt64
void TImportObjKW::ReadValue(const TImpExpEntityAttrItemKW& AItem)
{
    // A pairing the table lacks leaves the switch by break and ends in the error at the bottom.
    // The value is then still unread, so the record cannot be continued.
    TAttributeLinkObjKW& t = *AItem.TargetAttributeObjHook;
    const DomT dom = t.DomType();
    switch (DT(AItem.AttributeType)) {
    case DT::impexpBoolean:
        if (dom == DomT::DomainKW_Type_Bit)
            return t.SetAsBoolean(ReadBoolean());
        break;
    case DT::impexpInteger:
        if (dom == DomT::DomainKW_Type_Integer)
            return t.SetAsInteger(ReadInteger());
        break;
    case DT::impexpDateTime:
        if (IsDateType(dom))
            return t.SetAsDateTime(ReadDateTime());
        break;
    case DT::impexpFloat:
        if (dom == DomT::DomainKW_Type_Float)
            return t.SetAsFloat(ReadFloat());
        break;
    case DT::impexpMemo:
        if (IsTextType(dom))
            return t.SetAsString(ReadString());
        break;
    case DT::impexpInt64:
        if (dom == DomT::DomainKW_Type_Integer)
            return t.SetAsInt64(ReadInt64());
        break;
    case DT::impexpString: {
        if (IsTextType(dom))
            return t.SetAsString(ReadString());
        if (dom != DomT::DomainKW_Type_Float && dom != DomT::DomainKW_Type_Integer && !IsDateType(dom))
            break;
        const QString s = ReadString();
        bool ok = false;
        if (dom == DomT::DomainKW_Type_Float) {
            // The text is read by the default locale: "3,5" is 3.5 where the comma is the decimal
            // sign. A file should therefore be read under the number conventions it was written
            // with.
            const double v = QLocale().toDouble(s.trimmed(), &ok);
            if (!ok)
                RaiseConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(s), AItem);
            return t.SetAsFloat(v);
        }
        if (dom == DomT::DomainKW_Type_Integer) {
            // The sub-type decides the range: "3000000000" is accepted for Integer64 but raises in
            // the 32-bit branch below. Base 10 is fixed, so "010" is ten and "0x10" is refused.
            if (t.Domain() && t.Domain()->DomSubType() == TDomainKW_SubType::DomainKW_SubType_Integer64) {
                const qint64 v = s.trimmed().toLongLong(&ok, 10);
                if (!ok)
                    RaiseConversionError(QStringLiteral("'%1' is not a valid integer value").arg(s), AItem);
                return t.SetAsInt64(v);
            }
            const qint32 v = s.trimmed().toInt(&ok, 10);
            if (!ok)
                RaiseConversionError(QStringLiteral("'%1' is not a valid integer value").arg(s), AItem);
            return t.SetAsInteger(v);
        }
        TDateTime v = 0;
        if (!LocaleTextToDateTime(s, v))
            RaiseConversionError(QStringLiteral("'%1' is not a valid date and time").arg(s), AItem);
        return t.SetAsDateTime(v);
    }
    case DT::impexpStream:
        if (dom == DomT::DomainKW_Type_Blob) {
            const std::unique_ptr<TMemoryStream> s = ReadStream();
            // The file comes from outside: a count beyond the stored bytes is refused before the blob
            // reserves memory for it.
            const QByteArray& bytes = s->Bytes();
            // A stream of 10 bytes may announce at most 6, as the count itself takes 4; a stream
            // shorter than 4 bytes cannot even hold the count.
            if (bytes.size() < 4 || qFromLittleEndian<qint32>(bytes.constData()) > bytes.size() - 4)
                RaiseConversionError(ImpExpMsg::WrongExportFile, AItem);
            return t.AsBlobObj()->LoadFromStreamWithSize(*s, true);
        }
        break;
    default:
        break;
    }
    RaiseConversionError(ImpExpMsg::WrongType, AItem);
}

void TImportObjKW::ImportedText(const QString& AEntityName, qint64 ACount)
{
    SetMainAreaText(RecsText(QStringLiteral("imported: "), AEntityName, ACount));
}

// Where bulk-imported records go: the caller's dataset, the import's own append query, or the database
// row by row. The object's dataset binding and the own query end with it.
class TImportObjKW::TBulkTarget
{
public:
    // The own append query is used just for inserts without a caller's dataset. Other write modes
    // without a dataset go through H::DBWrite for each record.
    TBulkTarget(TEntityObjKW& AEntObj, TEntityObjDBWriteMode AMode, db::DataSet* ADS)
        : FObj(AEntObj), FMode(AMode), FDataSet(ADS), FOwnQuery(!ADS && AMode == M::objdbInsert)
    {
        if (FOwnQuery)
            OpenAppendQuery();
    }
    ~TBulkTarget()
    {
        // Unbinds the object whichever route was taken, and also when the import ends with an
        // error.
        CloseAppendQuery();
        // The entity is marked as changed once at the end, not per record.
        if (FOwnQuery)
            FObj.Entity()->SetLastDBDataChangeToNow();
    }
    // Two copies would both end the same object's binding, so the target cannot be copied.
    TBulkTarget(const TBulkTarget&) = delete;
    TBulkTarget& operator=(const TBulkTarget&) = delete;

    void Write()
    {
        // FPost exists only while the own query is open, so testing it first selects that route;
        // the caller's dataset comes next, the database last.
        if (FPost)
            FPost->Write(FObj, M::objdbInsert, true);
        else if (FDataSet)
            FObj.WriteToDataSet(FMode, *FDataSet);
        else
            H::DBWrite(FObj, FMode);
    }
    // Called after the record has been dealt with, so a renewal never falls between reading a
    // record and writing it. 12000 records use three queries: the first, and new ones after 5000
    // and 10000.
    void Counted(qint64 ACount)
    {
        if (FOwnQuery && ACount % AppendQueryRenewInterval == 0) {
            CloseAppendQuery();
            OpenAppendQuery();
        }
    }

private:
    void OpenAppendQuery()
    {
        FQuery = H::SQLCreateAndOpenEmptyQuery(FObj, true);
        FPost = std::make_unique<TEntityObjPostToDBKW>(*FQuery, H::GiveConnection(FObj));
        // The binding belongs to one particular query, so each renewal has to make it again.
        FObj.PrepareDataSet(*FQuery);
    }
    void CloseAppendQuery()
    {
        // Takes things down in reverse order of use: the object lets go of the query, then the
        // poster built on it goes, then the query itself.
        FObj.UnprepareDataSet();
        FPost.reset();
        FQuery.reset();
    }

    TEntityObjKW& FObj;
    TEntityObjDBWriteMode FMode;
    db::DataSet* FDataSet;
    bool FOwnQuery;
    TADxQueryVarKW FQuery;
    std::unique_ptr<TEntityObjPostToDBKW> FPost;
};

void TImportObjKW::WriteImportedRecord(TEntityObjKW& AEntObj, TBulkTarget& ATarget)
{
    // Reading stands outside the try block. After a conversion error the file position is inside a
    // record, so such an error ends the import and is not offered to DoEntityException.
    ReadEntityObjRecord(AEntObj);
    bool write = true;
    // Runs once the values are in the object, so the hook can inspect or change them. A veto drops
    // the record, which has been fully read, and the next marker follows correctly.
    DoBeforeEntityWrite(&AEntObj, write);
    if (!write)
        return;
    try {
        ATarget.Write();
    } catch (const std::exception& e) {
        // True from the hook passes the original error on and ends the import; false lets it
        // continue with the next record.
        if (DoEntityException(&AEntObj, e))
            throw;
    }
    DoAfterEntityWrite(&AEntObj);
}

void TImportObjKW::BulkImport(TEntityObjKW& AEntObj, TEntityObjDBWriteMode ADBWriteMode, db::DataSet* ADS)
{
    // With a commit count of 0 or less the import starts and ends no transaction, and one the
    // caller has open simply covers it.
    const bool commits = FCommitCount > 0;
    // Committing along the way would end the caller's transaction, so the two cannot be combined.
    if (commits && H::SQLInTransaction(AEntObj))
        SchemabankError(QStringLiteral("Import: Bulk Import not possible within transaction"));
    qint64 count = 0;
    {
        // Declared outside the try block so that the commit or rollback runs while the target
        // still exists; its destructor closes the own query afterwards.
        TBulkTarget target(AEntObj, ADBWriteMode, ADS);
        try {
            if (commits)
                H::SQLStartTransaction(AEntObj, EntityObjDefaultIsolationLevel());
            qint32 sinceCommit = 0;
            while (ReadRecordMarker()) {
                WriteImportedRecord(AEntObj, target);
                if (++count % ProgressInterval == 0)
                    SetSubAreaText(RecNoText(count));
                target.Counted(count);
                if (commits && ++sinceCommit > FCommitCount) {
                    H::SQLCommit(AEntObj);
                    // A new transaction follows at once, so later records are again written inside
                    // one. The commit after the loop ends the last of them, which may hold no
                    // records. After an error, the records committed here stay in the database.
                    H::SQLStartTransaction(AEntObj, EntityObjDefaultIsolationLevel());
                    sinceCommit = 0;
                }
            }
            if (commits && H::SQLInTransaction(AEntObj))
                H::SQLCommit(AEntObj);
        } catch (...) {
            // The error that ended the import is the one to report, not a failing rollback.
            try {
                if (commits && H::SQLInTransaction(AEntObj))
                    H::SQLRollback(AEntObj);
            } catch (...) {
            }
            // The inner handler has finished by now, so this rethrows the error of the import even
            // when the rollback raised one too.
            throw;
        }
    }
    ImportedText(AEntObj.Entity()->Name(), count);
}

int TImportObjKW::CountImportData(TEntityObjKW& AEntObjKW)
{
    // Answers -1 when the file has no block for the entity, which differs from 0 for an empty
    // block. The records are really read, as their values have to be passed to reach the next
    // marker; no hooks run, and the object ends up holding the last record.
    Reset();
    if (!IsEntityInImport(AEntObjKW))
        return -1;
    BeginEntityImport(AEntObjKW);
    int count = 0;
    for (; ReadRecordMarker(); ++count)
        ReadEntityObjRecord(AEntObjKW);
    return count;
}

void TImportObjKW::ImportAll(TEntityObjKW& AEntObj, TEntityObjDBWriteMode ADBWriteMode)
{
    // The header has to be read first: it binds the object that BulkImport then fills.
    BeginEntityImport(AEntObj);
    BulkImport(AEntObj, ADBWriteMode, nullptr);
}

void TImportObjKW::AppendToDataSet(TEntityObjKW& AEntObj, db::DataSet& ADS, bool AInitFieldDefs)
{
    BeginEntityImport(AEntObj);
    // Field definitions are set up on a closed dataset. Closing has a price: an in-memory dataset
    // that created its own row list loses its rows. Without the flag the dataset is used as it
    // stands.
    if (AInitFieldDefs) {
        ADS.Close();
        AEntObj.InitDataSetFieldDefsForEntityObj(ADS);
        ADS.Open();
    }
    // With a positive commit count the transactions on the object's connection run here as well,
    // although the records go to the dataset.
    BulkImport(AEntObj, M::objdbInsert, &ADS);
}

void TImportObjKW::AppendToEntityObjList(TEntityObjListKW& AEntObjList)
{
    AppendToEntityObjListWhereFlds(AEntObjList, nullptr);
}

void TImportObjKW::AppendToEntityObjListWhereFlds(TEntityObjListKW& AEntObjList, const TEntityObjKW* AEntObjFilter)
{
    const TEntityObjClassKW* cls = AEntObjList.EntityObjClass();
    // One object receives all records and is overwritten by each; a record that is kept is copied
    // into an object of its own.
    const std::unique_ptr<TEntityObjKW> read = cls->Create();
    // The bindings must not outlive the object that receives the records.
    struct TUnbind
    {
        TImpExpEntityAttrItemListKW& Items;
        ~TUnbind()
        {
            for (TImpExpEntityAttrItemKW* item : Items)
                item->TargetAttributeObjHook = nullptr;
        }
    } unbind{FImpEntityAttrItemList};
    // Comes after the guard, so targets are cleared even if binding fails halfway. The guard is
    // also destroyed before the object the targets point into.
    BeginEntityImport(*read);
    qint64 count = 0;
    while (ReadRecordMarker()) {
        SetSubAreaText(RecNoText(++count));
        ReadEntityObjRecord(*read);
        // The filter is tested on the reading object, so a rejected record costs no new object.
        // The count shown at the end includes it.
        if (AEntObjFilter && !AEntObjFilter->EqualWhereNotNull(*read))
            continue;
        std::unique_ptr<TEntityObjKW> obj = cls->Create();
        read->CopyAllAttrToEntityObj(*obj);
        bool write = true;
        DoBeforeEntityWrite(obj.get(), write);
        if (!write)
            continue;
        // The pointer is taken before the move, which leaves obj empty. The list owns the object
        // by the time the hook sees it.
        TEntityObjKW* added = obj.get();
        AEntObjList.AddEntityObj(std::move(obj));
        DoAfterEntityWrite(added);
    }
    ImportedText(AEntObjList.Entity()->Name(), count);
}

bool TImportObjKW::ToEntityObj(TEntityObjKW& AEntObj)
{
    BeginEntityImport(AEntObj);
    bool result = false;
    // Reads the block to its end, so of several records the last one stays in the object. An empty
    // block answers false; otherwise the answer is what the hook left in result for the last
    // record.
    while (ReadRecordMarker()) {
        SetSubAreaText(RecNoText(1));
        ReadEntityObjRecord(AEntObj);
        result = true;
        DoBeforeEntityWrite(&AEntObj, result);
        DoAfterEntityWrite(&AEntObj);
    }
    ImportedText(AEntObj.Entity()->Name(), 1);
    return result;
}

void TImportObjKW::ImportAllByUserFunction(TEntityObjKW& AEntObj, const TImpExpEntityEventKW& oUserFunc)
{
    BeginEntityImport(AEntObj);
    qint64 count = 0;
    while (ReadRecordMarker()) {
        SetSubAreaText(RecNoText(++count));
        ReadEntityObjRecord(AEntObj);
        bool write = true;
        DoBeforeEntityWrite(&AEntObj, write);
        if (!write)
            continue;
        // The user's function takes the place of the write. It gets the same object each time,
        // cleared and refilled for the next record, so it must copy what it wants to keep. An
        // error it raises ends the import without passing through DoEntityException.
        oUserFunc(&AEntObj);
        DoAfterEntityWrite(&AEntObj);
    }
    ImportedText(AEntObj.Entity()->Name(), count);
}
