#pragma once
// The modelling tools' automation servers as the export bridges see them: one small interface per tool,
// with named operations, and a factory that creates a tool's application. Objects the tool hands out are
// opaque handles (0 is none); what a handle stands for is the binding's business. The program's default
// factory knows no automation server on this platform and fails every creation with a system message,
// which the bridges turn into their own "cannot be initialized" error; tests install a recording factory.
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

using TAutoHandle = int;

// erwin's API (versions 4.1, 7.x and 8.0 have the same shape): property bags, persistence units (models),
// sessions with transactions, model-object collections, model objects and their properties.
class IErwinApplication
{
public:
    virtual ~IErwinApplication() = default;
    virtual QString Version() = 0;
    // Value 0 of the application's environment property ACategory/AName.
    virtual QVariant EnvironmentValue(const QString& ACategory, const QString& AName) = 0;
    virtual TAutoHandle CreatePropertyBag(const QString& AClassId) = 0;
    virtual void PropertyBagAdd(TAutoHandle ABag, const QString& AName, const QVariant& AValue) = 0;
    virtual void PropertyBagClear(TAutoHandle ABag) = 0;
    virtual TAutoHandle CreatePersistenceUnit(TAutoHandle ABag) = 0;
    virtual void ClearPersistenceUnits() = 0;
    virtual void SavePersistenceUnit(TAutoHandle AUnit, const QString& AFileName, const QString& ADisposition) = 0;
    virtual TAutoHandle AddSession() = 0;
    virtual void RemoveSession(TAutoHandle ASession) = 0;
    virtual void OpenSession(TAutoHandle ASession, TAutoHandle AUnit) = 0;
    virtual void CloseSession(TAutoHandle ASession) = 0;
    virtual QVariant BeginTransaction(TAutoHandle ASession) = 0;
    virtual void CommitTransaction(TAutoHandle ASession, const QVariant& ATransactionID) = 0;
    virtual void RollbackTransaction(TAutoHandle ASession, const QVariant& ATransactionID) = 0;
    virtual TAutoHandle ModelObjects(TAutoHandle ASession) = 0;
    virtual TAutoHandle RootObject(TAutoHandle AModelObjects) = 0;
    virtual TAutoHandle AddObject(TAutoHandle ACollection, const QString& AClassName) = 0;
    // By object id, or (with a class name) a built-in object by its name.
    virtual TAutoHandle FindObject(TAutoHandle AModelObjects, const QString& AIdOrName, const QString& AClassName = {}) = 0;
    // The children of AParent, as a collection objects are added to.
    virtual TAutoHandle Collect(TAutoHandle AModelObjects, TAutoHandle AParent) = 0;
    virtual QString ObjectId(TAutoHandle AObject) = 0;
    // AValue's own type is the one it travels as (quint8, qint32, quint32 or a text).
    virtual void SetProperty(TAutoHandle AObject, const QString& AName, const QVariant& AValueIndex, const QVariant& ATypeCode,
                             const QVariant& AValue) = 0;
    virtual void Release(TAutoHandle AHandle) = 0;
};

// PowerDesigner's application and model objects, with their members named by role.
class IPdApplication
{
public:
    virtual ~IPdApplication() = default;
    virtual QString Version() = 0;
    virtual TAutoHandle CreateModel(quint32 AKind, const QString& AParameters, int AFlags) = 0;
    virtual void SaveModel(TAutoHandle AModel, const QString& AFileName, bool AFlag) = 0;
    virtual TAutoHandle FindObject(TAutoHandle AModel, const QString& AObjectID) = 0;
    // A collection member of an object: "Domains", "Tables", "References", "Views", "Diagrams", "Columns",
    // "Indexes", "IndexColumns", "Joins".
    virtual TAutoHandle Collection(TAutoHandle AObject, const QString& AName) = 0;
    virtual TAutoHandle NewMember(TAutoHandle ACollection) = 0;
    virtual int Count(TAutoHandle ACollection) = 0;
    virtual TAutoHandle Item(TAutoHandle ACollection, int APosition) = 0;
    virtual void SetNameAndCode(TAutoHandle AObject, const QString& AName, const QString& ACode) = 0;
    virtual QString ObjectId(TAutoHandle AObject) = 0;
    virtual QVariant GetProperty(TAutoHandle AObject, const QString& AName) = 0;
    virtual void SetProperty(TAutoHandle AObject, const QString& AName, const QVariant& AValue) = 0;
    // An object-valued property; 0 sets none.
    virtual void SetObjectProperty(TAutoHandle AObject, const QString& AName, TAutoHandle AValue) = 0;
    virtual void DiagramPlaceObject(TAutoHandle ADiagram, TAutoHandle AObject) = 0;
    virtual void DiagramPlaceReference(TAutoHandle ADiagram, TAutoHandle AReference) = 0;
    virtual void DiagramCompleteLinks(TAutoHandle ADiagram) = 0;
    virtual void Release(TAutoHandle AHandle) = 0;
};

// The system-architecture tool's encyclopedia: definitions, collections, diagrams and symbols.
class IPFApplication
{
public:
    virtual ~IPFApplication() = default;
    // 0 while the tool has no encyclopedia open.
    virtual TAutoHandle Encyclopedia() = 0;
    virtual void SetOpenObjectsAsReadOnly(TAutoHandle AEncyclopedia, bool AValue) = 0;
    virtual TAutoHandle GetFilteredDefinitions(TAutoHandle AEncyclopedia, const QVariant& AName, const QVariant& AType) = 0;
    virtual TAutoHandle CreateDefinition(TAutoHandle AEncyclopedia, const QString& AName, int AType) = 0;
    virtual TAutoHandle GetFilteredDiagrams(TAutoHandle AEncyclopedia, const QString& AName, int AType) = 0;
    virtual TAutoHandle CreateDiagram(TAutoHandle AEncyclopedia, const QString& AName, int AType) = 0;
    virtual void ReadAll(TAutoHandle ACollection) = 0;
    virtual int Count(TAutoHandle ACollection) = 0;
    virtual TAutoHandle Item(TAutoHandle ACollection, int AIndex) = 0; // from 1
    virtual void Remove(TAutoHandle ACollection, int AIndex) = 0;     // from 1
    virtual void Clear(TAutoHandle ACollection) = 0;
    virtual void Add(TAutoHandle ACollection, TAutoHandle ADefinition) = 0;
    // Writes a property collection back to its owner.
    virtual void WriteBack(TAutoHandle ACollection) = 0;
    virtual void SetProperty(TAutoHandle AObject, const QString& AName, const QString& AValue) = 0;
    virtual QString GetProperty(TAutoHandle AObject, const QString& AName) = 0;
    virtual TAutoHandle GetPropertyAsCollection(TAutoHandle ADefinition, const QString& AName) = 0;
    virtual void Save(TAutoHandle AObject) = 0;
    virtual void Delete(TAutoHandle ADefinition) = 0;
    virtual bool Hidden(TAutoHandle ADiagram) = 0;
    virtual void Hide(TAutoHandle ADiagram) = 0;
    virtual void Show(TAutoHandle ADiagram) = 0;
    virtual TAutoHandle GetFilteredSymbols(TAutoHandle ADiagram, const QString& AName, int ASymbolType) = 0;
    virtual TAutoHandle CreateSymbol(TAutoHandle ADiagram, const QString& AName, int ASymbolType) = 0;
    virtual void Release(TAutoHandle AHandle) = 0;
};

enum class TAutomationTool { atErwin, atPowerDesigner, atSystemArchitecture };

// Creates the applications, by program id or class id; a creation that fails raises with the system's
// message. Freeing an application releases it.
class TAutomationFactory
{
public:
    virtual ~TAutomationFactory() = default;
    virtual std::unique_ptr<IErwinApplication> CreateErwinApplication(const QString& AProgOrClassID) = 0;
    virtual std::unique_ptr<IPdApplication> CreatePdApplication(const QString& AProgOrClassID) = 0;
    virtual std::unique_ptr<IPFApplication> CreatePFApplication(const QString& AProgID) = 0;
    // Why the tool cannot be driven here; empty when it can.
    virtual QString UnavailableReason(TAutomationTool ATool) const = 0;
    // The only wait of the bridges (between connection tries).
    virtual void Wait(int AMilliseconds);
};

// The factory the bridges use: the platform's default unless one was installed.
TAutomationFactory& AutomationFactory();
// Installs AFactory (nullptr: back to the default); returns the one installed before.
std::unique_ptr<TAutomationFactory> InstallAutomationFactory(std::unique_ptr<TAutomationFactory> AFactory);
