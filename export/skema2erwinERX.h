#pragma once
// The ERX file export: the export model written as an erwin 3.5 exchange text file. A template holds the
// fixed parts of a model; the export appends its rows to the end of the sections that describe domains,
// entities, attributes, keys, relationships, subject areas and diagram objects.
#include "ERPModelExport.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <memory>

enum class TErwinTables {
    erxHeader, erxText, erxEntity, erxRelation, erxAttribute, erxSubRel, erxDiagView, erxEntityIndex,
    erxIndexMember, erxDiagOption, erxTextBlock, erxValidRule, erxCSValidValue, erxTableConstraint, erxPhysObj,
    erxPhysObjPV, erxEntPhysPV, erxIdxMbrPV, erxIdxPhysPV, erxEntityTrigger, erxEntityTrgUpd, erxDomain,
    erxDmnPropVal, erxErwinDef, erxRelationPhysProp, erxRelationTemplate, erxTemplate, erxGlbTemplate,
    erxEntitySpTemplate, erxFont, erxColor, erxSubject, erxDisplay, erxErwinReport, erxErwinReportOption,
    erxEntitySynonym, erxSynonymPV, erxData_Rule, erxBitMap, erxDWXSRC, erxDWXSRC_Table, erxDWXSRC_Column,
    erxDWXSRC_UDP, erxDWXSRC_UDPU
};
inline constexpr int ErwinTablesCount = 44;
QString ErwinTableSectionName(TErwinTables ASection);

struct TTableRec
{
    int Index = 0;
    QString FileName;
};

class TSkema2ErwinERX : public TSkema2Base
{
public:
    explicit TSkema2ErwinERX(TERPModelExport& AERPModelExport);
    ~TSkema2ErwinERX() override;

    // A text field's body: quote and backslash escaped, every line end written as backslash n.
    static QString ERXEscape(const QString& AText);
    // The template's file name for the open repository's source server type.
    static QString TemplateFileName(TSQLServerTypeKW ASourceServerType);
    const TTableRec& TableRec(TErwinTables ASection) const { return FTableArray[size_t(ASection)]; }
    void LoadERXTemplate(const QString& AFileName);

protected:
    void DoSkemaExport() override;

private:
    void LocateERXSections();
    void WriteERXLine(TErwinTables ASection, const QString& ALine);
    int NewERXID() { return ++FMaxDomID; }
    int WriteERXText(const QString& AText);
    int WriteERXTextList(const QStringList& AList);
    void WriteERXAttribute(TAttributeLinkGenERP* AAttrLink, TRelatGenERP* ARelat, TRelatMemberGenERP* AMember);
    void WritePropValue(int AObjectID, const QString& ACode, int ATextID, int ANumber, const QString& AText);
    void SaveERX();
    QString TargetCode() const;
    QString EntityRef(const TEntityGenERP* AEnt) const;
    QString RelatRef(const TRelatGenERP* ARelat) const;
    int MainSubjectID() const;

    QStringList FErwinFile;
    int FMaxDomID = 20;
    int FMaxIndexID = 0;
    int FNewIDForTextCounter = 39000000;
    int FPosEnt_X = 0;
    int FPosEnt_Y = 0;
    std::array<TTableRec, ErwinTablesCount> FTableArray{};
    std::array<std::unique_ptr<QFile>, ErwinTablesCount> FWorkFiles{};
    bool FMsgCircRelat = true;
    TErwinTables FERXLastElem = TErwinTables::erxDWXSRC_UDPU;
    // Work files live in a folder of their own, never in the shared temporary folder.
    std::unique_ptr<QTemporaryDir> FWorkDir;
    TSQLServerTypeKW FSourceServerType = TSQLServerTypeKW::SQLServerOracle;
};
