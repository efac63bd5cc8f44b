#pragma once
// The recording stand-in for the modelling tools' automation servers: a factory whose applications
// hand out handles and object ids, keep the objects they were asked to make as a tree, and write every
// call with its arguments and result into a call log. A call whose log line contains one of the texts in
// FailOn raises, as the tool would; the tool's state (an encyclopedia, say) lives in the record, so a
// second run of the same factory sees what the first one left.
#include "Automation.h"

#include <QMap>
#include <QStringList>

#include <map>
#include <memory>

struct TAutomationObject
{
    QString Kind;  // "Entity", "Collection:Tables", "Definition", ...
    QString Name;
    QString Id;    // the tool's object id text
    int Type = 0;  // the system-architecture tool's definition, diagram or symbol type
    TAutoHandle Owner = 0;
    QMap<QString, QString> Props;
    QList<TAutoHandle> Items;            // members of a collection, children of an object
    QMap<QString, QList<TAutoHandle>> Lists; // property collections written back
    QVariant Filter;                     // a query's name filter
    bool Deleted = false;
    bool Hidden = false;
};

class TAutomationRecord
{
public:
    QStringList Log;
    QStringList FailOn;
    // erwin
    QString ErwinVersion = QStringLiteral("erwin Data Modeler API 8.0");
    QVariantList ErwinMessageLog; // the "Log" array: the count, then eight values per message
    // PowerDesigner
    QString PdVersion = QStringLiteral("16.5.0.3982");
    // The system-architecture tool: its encyclopedia is none for this many reads.
    int PFEncyclopediaAfterReads = 0;

    TAutoHandle New(const QString& AKind, const QString& AName = {}, TAutoHandle AOwner = 0);
    TAutomationObject& Obj(TAutoHandle AHandle);
    // Objects of a kind (and a name, when given) that are not deleted, in the order they were made.
    QList<TAutoHandle> Find(const QString& AKind, const QString& AName = QString()) const;
    // Logs a call and raises when it is to fail; returns the line's index.
    qsizetype Call(const QString& ALine);
    // Adds the result to the last logged call.
    template <typename T> T Result(T AValue, const QString& AText)
    {
        Log.last() += QStringLiteral(" -> ") + AText;
        return AValue;
    }
    // The objects made, one line each with their properties (children indented under their owners).
    QStringList Tree() const;
    // A value as the log shows it: texts in quotes, with their line breaks as \r and \n; typed numbers
    // with their width.
    static QString Show(const QVariant& AValue);
    static QString H(TAutoHandle AHandle) { return AHandle ? u'#' + QString::number(AHandle) : QStringLiteral("none"); }

    // The tool's objects that outlive a run.
    TAutoHandle PFEncyclopedia = 0;
    int PFEncyclopediaReads = 0;
    int TransactionCounter = 0;

private:
    void TreeOf(TAutoHandle AHandle, int ADepth, QStringList& AOut) const;
    std::map<TAutoHandle, TAutomationObject> FObjects;
    TAutoHandle FNext = 0;
};

class TRecordingAutomationFactory : public TAutomationFactory
{
public:
    TRecordingAutomationFactory() : FRecord(std::make_shared<TAutomationRecord>()) {}
    std::unique_ptr<IErwinApplication> CreateErwinApplication(const QString& AProgOrClassID) override;
    std::unique_ptr<IPdApplication> CreatePdApplication(const QString& AProgOrClassID) override;
    std::unique_ptr<IPFApplication> CreatePFApplication(const QString& AProgID) override;
    QString UnavailableReason(TAutomationTool) const override { return {}; }
    void Wait(int AMilliseconds) override;

    TAutomationRecord& Record() const { return *FRecord; }
    std::shared_ptr<TAutomationRecord> SharedRecord() const { return FRecord; }

private:
    std::shared_ptr<TAutomationRecord> FRecord;
};
