#pragma once
// Entity objects in and out of the entity-data export file (kwImpExp.h): the writer and reader of the file
// with the operations that move rows of meta entities.
//
// Export takes the rows of one entity from a dataset, a query over its whole table, a list, a single
// object, or every table entity of an object pool, as one block each; which attributes are written is
// decided by the entity object (its active attributes, in attribute order).
//
//     TExportObjKW x(path);
//     x.SetRemark(QStringLiteral("V05.00.00"));
//     x.ReWrite();
//     TMyObj obj;
//     x.ExportAllByPKOrder(obj);
//     x.Close();
//
// Import positions at the block of an entity (ImportEntityName, else the receiving object's entity) and
// matches the stored attributes to the receiving object's active attributes by name, after the
// transformation rules; a stored attribute without a match is skipped, a current attribute the file lacks
// stays null. Values are converted to the current domain type where the table in the .cpp allows it;
// any other pair raises "Import-Export Error: Wrong type".
//
//     TImportObjKW i(path);
//     i.Reset();
//     if (i.IsEntityInImport(obj))
//         i.ImportAllByUserFunction(obj, [&](TEntityObjKW* o) { stmts.DBWriteDirect(*o, objdbInsert); });
//
// Bulk import into the database (ImportAll with objdbInsert) appends through a query of its own and, with
// CommitCount above 0, commits after every CommitCount + 1 records in transactions of its own; a failed
// write goes to OnException, which may drop the record and let the import go on.
#include "entities/kwDBObj.h"
#include "impexp/kwImpExp.h"

namespace db {
class DataSet;
}

class TObjectPoolKW;
class TEntityObjPostToDBKW;
class TADxQueryKW;

class TExportObjKW : public TExportKW
{
public:
    using TExportKW::TExportKW;

    // Every record of ADS from the current one to its end, as one block.
    void ExportDataSet(TEntityObjKW& AEntityObj, db::DataSet& ADS);
    // The whole table of the object's entity on the default connection, unordered / by primary key.
    void ExportAll(TEntityObjKW& AEntityObj);
    void ExportAllByPKOrder(TEntityObjKW& AEntityObj);
    // An empty list still writes a block (with the descriptors of its entity-object class).
    void ExportEntityObjList(const TEntityObjListKW& AEntityObjList);
    void ExportEntityObj(TEntityObjKW& AEntityObj);
    // ExportAll for every entity of the pool's meta model that is no view; an entity without a class in
    // the pool raises "Import-Export Error: Entity %S not found" with AStopNoObject, else is passed over.
    void ExportObjectPool(const TObjectPoolKW& AObjPool, bool AStopNoObject);

private:
    void BeginEntityObjBlock(const TEntityObjKW& AEntityObj);
    void WriteEntityObjRecord(TEntityObjKW& AEntityObj);
    void WriteEntityObjValues(TEntityObjKW& AEntityObj);
    void EndEntityObjBlock(const QString& AEntityName, qint64 ACount);
};

class TImportObjKW : public TImportKW
{
public:
    using TImportBaseKW::IsEntityInImport;
    using TImportKW::TImportKW;

    // Requires an open file.
    bool IsEntityInImport(const TEntityObjKW& AEntObj);
    // Opens the file itself (it must not be open) and leaves it open; -1 when the file has no block of
    // the entity. The records pass through AEntObjKW.
    int CountImportData(TEntityObjKW& AEntObjKW);
    // Every record to the database by the write mode: objdbInsert in bulk, the other modes row by row.
    void ImportAll(TEntityObjKW& AEntObj, TEntityObjDBWriteMode ADBWriteMode);
    // Every record appended to ADS; with AInitFieldDefs ADS gets the fields of the object's active
    // attributes first.
    void AppendToDataSet(TEntityObjKW& AEntObj, db::DataSet& ADS, bool AInitFieldDefs);
    void AppendToEntityObjList(TEntityObjListKW& AEntObjList);
    // Only records that equal AEntObjFilter on its active, non-null attributes, when a filter is given.
    void AppendToEntityObjListWhereFlds(TEntityObjListKW& AEntObjList, const TEntityObjKW* AEntObjFilter);
    // AEntObj ends holding the last record; the answer is the before-write event's for it (false for a
    // block without records).
    bool ToEntityObj(TEntityObjKW& AEntObj);
    // oUserFunc sees AEntObj filled from each record the before-write event lets through; its exceptions
    // end the import.
    void ImportAllByUserFunction(TEntityObjKW& AEntObj, const TImpExpEntityEventKW& oUserFunc);

private:
    class TBulkTarget;

    // Reads the block header of the entity and binds the stored attributes to AEntObj's.
    void BeginEntityImport(TEntityObjKW& AEntObj);
    void ReadEntityObjRecord(TEntityObjKW& AEntObj);
    void ReadValue(const TImpExpEntityAttrItemKW& AItem);
    [[noreturn]] void RaiseConversionError(const QString& AMsg, const TImpExpEntityAttrItemKW& AItem);
    // One record read, offered to the before-write event and written to ATarget.
    void WriteImportedRecord(TEntityObjKW& AEntObj, TBulkTarget& ATarget);
    void BulkImport(TEntityObjKW& AEntObj, TEntityObjDBWriteMode ADBWriteMode, db::DataSet* ADS);
    void ImportedText(const QString& AEntityName, qint64 ACount);
};
