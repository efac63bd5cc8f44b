#pragma once
// The system-architecture tool export: the model written into the tool's encyclopedia as definitions
// of domains, data elements, entities, attributes, indexes and relationships inside one model
// definition, what no longer exists removed, and a symbol for every table on a diagram.
#include "ERPModelExport.h"

#include "automation/Automation.h"

#include <memory>

class TSkema2KandorPF : public TSkema2Base
{
public:
    using TSkema2Base::TSkema2Base;
    ~TSkema2KandorPF() override;

    // A name as the tool takes it: in double quotes when it holds a blank or one of . ; @ * ' " ` [ ] ( )
    // { } : , < > - / \ |, else as it is.
    static QString Q(const QString& AName);

protected:
    void DoSkemaExport() override;

private:
    void Connect();
    void WriteModel();
    void WriteDomains();
    void DeleteStaleRelationships();
    void WriteDataElements();
    void WriteEntity(TEntityGenERP* AEnt, int APosition);
    void RemoveStaleAttributes(TEntityGenERP* AEnt);
    void WriteAttributes(TEntityGenERP* AEnt, TAutoHandle AEntDef);
    void WriteIndexes(TEntityGenERP* AEnt, TAutoHandle AEntDef);
    void WriteRelationship(TRelatGenERP* ARelat, int AIndex);
    void WriteDiagram();
    void Release();

    TAutoHandle GetOrCreateDefinition(const QString& AName, int AType, bool* ACreated = nullptr);
    TAutoHandle ReplaceDefinition(const QString& AName, int AType);
    TAutoHandle GetDefinition(const QString& AName, int AType);
    TAutoHandle FirstFound(TAutoHandle AQuery);
    QString ModelName() const { return Q(FModelName); }
    QString EntityName(const TEntityGenERP& AEnt) const;
    QString AttributeName(const TEntityGenERP& AEnt, const TAttributeLinkGenERP& ALink) const;
    QString RoleName(const TRelatGenERP& ARelat, int AIndex) const;

    std::unique_ptr<IPFApplication> oPFAppl;
    TAutoHandle oPFEncy = 0;
    TAutoHandle oPFModel = 0;
    QString FModelName;
    QString FDiagramName;
};
