#pragma once
// The data-architecture tool's model file: the export model written as an XMI 2.0 physical data model
// (".dbm") with tables, columns and their data types, primary keys, unique constraints, foreign keys with
// their multiplicities, and indexes; views are left out. Element names follow the source server kind:
// the tool's own Oracle and DB2 packages for those sources, the generic SQL packages for every other.
//
// Every element carries an "xmi:id", a decimal number handed out from 1; elements refer to each other by
// these ids, lists of ids each followed by one blank.
#include "ERPModelExport.h"

#include "settings/TalvexTypes.h"

#include <memory>

class TXMLSAXWriterKW;
class TXMLSAXAttributesKW;

class TSkema2Zerix_NSWBase : public TSkema2Base
{
public:
    explicit TSkema2Zerix_NSWBase(TERPModelExport& AERPModelExport);
    ~TSkema2Zerix_NSWBase() override;

    // The values that identify the tool's file format: the universal type-manager key written as the
    // comment before the root, and the data-model namespace URI on the root.
    static QString TypeManagerComment();
    static QString DataModelVersionURI();

protected:
    void DoSkemaExport() override;
    // The name used in status texts.
    virtual QString ExportTypeDisplayName() const = 0;

private:
    void SetElementNamesByServerType(TSQLServerTypeKW AServerType);
    QString NewXMI_id() { return QString::number(++FXMI_id); }
    void AssignIDs();
    void WriteDataBaseAndSchema();
    void WriteTable(TEntityGenERP* AEnt, int APosition);
    void WriteColumn(TAttributeLinkGenERP* ALink);
    void WriteContainedType(const TDomainGenERP* ADomain);
    void WriteForeignKey(TRelatGenERP* ARelat);
    void WriteIndexes();
    void EmptyElement(const QString& AName, const TXMLSAXAttributesKW& AAttributes);
    QString StatusPrefix() const;

    std::unique_ptr<TXMLSAXWriterKW> FSAXWriter;
    int FXMI_id = 0;
    QString FXMI_id_DataBase;
    QString FXMI_id_Schema;
    QString FXMI_DBServer;
    QString FXMI_DBServerVersion;
    QString FXMI_DataBaseObjName;
    QString FXMI_SchemaObjName;
    QString FXMI_TableObjName;
    QString FXMI_ColumnObjName;
    QString FXMI_ColumnTypeObjName;
    QString FXMI_IndexObjName;
    TSQLServerTypeKW FServerType = TSQLServerTypeKW::SQLServerOracle;
};

class TSkema2Zerix_NSWDurano : public TSkema2Zerix_NSWBase
{
public:
    using TSkema2Zerix_NSWBase::TSkema2Zerix_NSWBase;

protected:
    QString ExportTypeDisplayName() const override { return ExportTypeAsDisplayName(TExportType::expType_Zerix_NSW); }
};

class TSkema2Zerix_NSWNormal : public TSkema2Zerix_NSWBase
{
public:
    using TSkema2Zerix_NSWBase::TSkema2Zerix_NSWBase;

protected:
    QString ExportTypeDisplayName() const override { return ExportTypeAsDisplayName(TExportType::expType_Zerix_NSN); }
};
