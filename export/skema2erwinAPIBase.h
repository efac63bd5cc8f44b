#pragma once
// What the erwin API bridges (erwin 4.1 and erwin 7/8) share: the application and the model's property
// bag, persistence unit, session and model objects; properties set with their type codes; saving the
// model file; closing the model and releasing the application in every case.
#include "ERPModelExport.h"

#include "automation/Automation.h"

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
