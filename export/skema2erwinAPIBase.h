#pragma once
// What the erwin API bridges (erwin 4.1 and erwin 7/8) share: the application and the model's property
// bag, persistence unit, session and model objects; properties set with their type codes; saving the
// model file; closing the model and releasing the application in every case.
#include "ERPModelExport.h"

#include "automation/Automation.h"

#include <functional>
#include <memory>

// erwin's relationship codes: the cardinality, and the null option of a non-identifying relationship.
int ErwinCardinality(TDD_RelatCardinalityType ACardinality);
int ErwinNoNulls(TDD_RelatCardinalityType ACardinality);

class TSkema2ErwinAPIBase : public TSkema2Base
{
public:
    using TSkema2Base::TSkema2Base;
    ~TSkema2ErwinAPIBase() override;

protected:
    enum TTypeCode { tcNumber = 2, tcFlag = 6, tcText = 11, tcRef = 15 };

    void SetText(TAutoHandle AObject, const QString& AName, const QString& AValue);
    // A reference by object id; a value index of 0 or more is a position in an order list.
    void SetRef(TAutoHandle AObject, const QString& AName, const QString& AObjectID, int AValueIndex = -1);
    void SetNumber(TAutoHandle AObject, const QString& AName, const QVariant& AValue);
    void SetFlag(TAutoHandle AObject, const QString& AName);
    TAutoHandle AddChild(TAutoHandle AParent, const QString& AClassName);
    TAutoHandle Find(const QString& AObjectID);
    // erwin's built-in parent domain of a domain type; AOther for the types it has none for.
    static QString ErwinParentDomainName(TDomainKW_Type AType, const QString& AOther);
    // Adds a session, opens it on the model and begins a transaction, then runs AWrite; the session is
    // closed however AWrite ends.
    void RunInSession(const QString& APrefix, const std::function<void()>& AWrite);
    // The property names of a view relationship, as the API version spells them.
    struct TViewRelatNames
    {
        QString RelationshipClass, Type, ChildEntity, ParentEntity, ParentRelationship;
    };
    // Gives each view column drawn from a base table the view relationship to that table: the first
    // column from a table makes it, the later ones reuse it.
    void WriteViewRelationships(TEntityGenERP* AView, const TViewRelatNames& ANames);
    // Saves the model to the target file; a failure is logged as an error and raised again.
    void SaveErwinModel();
    void CloseErwinModel();
    void ReleaseErwinAPI();

    std::unique_ptr<IErwinApplication> FApps;
    TAutoHandle FSession = 0;
    TAutoHandle FPropertyBag = 0;
    TAutoHandle FPersistenceUnit = 0;
    TAutoHandle FModelObjects = 0;
    QVariant iTransactionID;
};
