// The recording stand-in: what each tool does with the calls, as far as the bridges rely on it.
#include "AutomationRecorder.h"

#include "Exception.h"

#include <QFile>
#include <QRegularExpression>

namespace {

using R = TAutomationRecord;

// Gives a text the quoting and escapes of Show, so a query or name with line breaks still takes
// one line of the log.
QString Q(const QString& AText) { return R::Show(AText); }

// Writes what a save would hold: the tree of the objects made.
void WriteTree(const R& ARecord, const QString& AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file ") + AFileName);
    // The whole record is written, not only the model being saved: two models made in one record
    // both appear in each file. An empty tree still leaves a single line break.
    f.write(ARecord.Tree().join(u'\n').toUtf8() + '\n');
}

// Methods that go through Call do so before they touch the record: Call logs the line and may
// throw, so a refused operation leaves the objects as they were. The two other recording
// applications keep the same order. The record is shared, so the log and the objects outlive the
// application that filled them.
class TRecErwin : public IErwinApplication
{
public:
    explicit TRecErwin(std::shared_ptr<R> ARecord) : FRec(std::move(ARecord)) {}
    // Written straight to the log and not through Call, which may throw: an exception leaving a
    // destructor would end the program.
    ~TRecErwin() override { FRec->Log << QStringLiteral("Release application"); }

    QString Version() override
    {
        FRec->Call(QStringLiteral("Version()"));
        return FRec->Result(FRec->ErwinVersion, Q(FRec->ErwinVersion));
    }
    QVariant EnvironmentValue(const QString& ACategory, const QString& AName) override
    {
        FRec->Call(QStringLiteral("EnvironmentValue(%1, %2)").arg(Q(ACategory), Q(AName)));
        // The category is only logged. The name alone decides the answer: "Is Empty" gives a bool,
        // any other name the message log itself.
        const QVariant v = AName == QLatin1String("Is Empty") ? QVariant(FRec->ErwinMessageLog.isEmpty())
                                                               : QVariant(FRec->ErwinMessageLog);
        return FRec->Result(v, R::Show(v));
    }
    TAutoHandle CreatePropertyBag(const QString& AClassId) override
    {
        FRec->Call(QStringLiteral("CreatePropertyBag(%1)").arg(Q(AClassId)));
        return Handle(FRec->New(QStringLiteral("PropertyBag")));
    }
    void PropertyBagAdd(TAutoHandle ABag, const QString& AName, const QVariant& AValue) override
    {
        FRec->Call(QStringLiteral("PropertyBagAdd(%1, %2, %3)").arg(R::H(ABag), Q(AName), R::Show(AValue)));
        // Properties keep the rendered form, so the type a value travelled as stays visible: a
        // quint8 5 is kept as u8 5, and a text keeps its quotes.
        FRec->Obj(ABag).Props[AName] = R::Show(AValue);
    }
    void PropertyBagClear(TAutoHandle ABag) override
    {
        FRec->Call(QStringLiteral("PropertyBagClear(%1)").arg(R::H(ABag)));
        FRec->Obj(ABag).Props.clear();
    }
    TAutoHandle CreatePersistenceUnit(TAutoHandle ABag) override
    {
        FRec->Call(QStringLiteral("CreatePersistenceUnit(%1)").arg(R::H(ABag)));
        const TAutoHandle unit = FRec->New(QStringLiteral("Model"));
        // The unit takes a copy of the bag's properties, so PropertyBagClear and a second use of
        // the bag do not change a unit already made.
        FRec->Obj(unit).Props = FRec->Obj(ABag).Props;
        FRec->Obj(unit).Id = QStringLiteral("{root}");
        // erwin's built-in domains, found by name.
        for (const char* name : {"<default>", "String", "Number", "Datetime", "Blob"}) {
            // The five domains take handles from the same counter as everything else: after unit 3
            // they are 4 to 8 and the next object is 9. Adding a name here shifts the later
            // handles and the ids built from them.
            const TAutoHandle dom = FRec->New(QStringLiteral("Domain"), QString::fromLatin1(name));
            FRec->Obj(dom).Id = QStringLiteral("{builtin:") + QString::fromLatin1(name) + u'}';
            // For unit 3 the owner is -3, which is neither 3 nor 0, so neither TreeOf nor Tree
            // reaches the domain, while Find, which ignores owners, still returns it.
            FRec->Obj(dom).Owner = -unit; // kept out of the tree
        }
        return Handle(unit);
    }
    // Units stay in the record, so the tree can still be read after the bridge has cleaned up.
    void ClearPersistenceUnits() override { FRec->Call(QStringLiteral("ClearPersistenceUnits()")); }
    void SavePersistenceUnit(TAutoHandle AUnit, const QString& AFileName, const QString& ADisposition) override
    {
        FRec->Call(QStringLiteral("SavePersistenceUnit(%1, <file>, %2)").arg(R::H(AUnit), Q(ADisposition)));
        WriteTree(*FRec, AFileName);
    }
    TAutoHandle AddSession() override
    {
        FRec->Call(QStringLiteral("AddSession()"));
        return Handle(FRec->New(QStringLiteral("Session")));
    }
    void RemoveSession(TAutoHandle ASession) override { FRec->Call(QStringLiteral("RemoveSession(%1)").arg(R::H(ASession))); }
    void OpenSession(TAutoHandle ASession, TAutoHandle AUnit) override
    {
        FRec->Call(QStringLiteral("OpenSession(%1, %2)").arg(R::H(ASession), R::H(AUnit)));
        // The session remembers its unit in Filter, which is where ModelObjects looks for it;
        // OpenSession therefore has to come before ModelObjects.
        FRec->Obj(ASession).Filter = AUnit;
    }
    void CloseSession(TAutoHandle ASession) override { FRec->Call(QStringLiteral("CloseSession(%1)").arg(R::H(ASession))); }
    QVariant BeginTransaction(TAutoHandle ASession) override
    {
        FRec->Call(QStringLiteral("BeginTransaction(%1)").arg(R::H(ASession)));
        // One counter serves the whole record, so ids keep rising across sessions instead of
        // starting again for each.
        const int id = ++FRec->TransactionCounter;
        return FRec->Result(QVariant(id), QString::number(id));
    }
    void CommitTransaction(TAutoHandle ASession, const QVariant& ATransactionID) override
    {
        FRec->Call(QStringLiteral("CommitTransaction(%1, %2)").arg(R::H(ASession), R::Show(ATransactionID)));
    }
    void RollbackTransaction(TAutoHandle ASession, const QVariant& ATransactionID) override
    {
        // Nothing is undone: objects and properties made since BeginTransaction stay in the
        // record, and the rollback shows only as this log line.
        FRec->Call(QStringLiteral("RollbackTransaction(%1, %2)").arg(R::H(ASession), R::Show(ATransactionID)));
    }
    TAutoHandle ModelObjects(TAutoHandle ASession) override
    {
        FRec->Call(QStringLiteral("ModelObjects(%1)").arg(R::H(ASession)));
        const TAutoHandle unit = FRec->Obj(ASession).Filter.toInt();
        // The collection is a wrapper whose owner is the unit. RootObject returns that owner, and
        // AddObject makes it the parent of the new object.
        return Handle(FRec->New(QStringLiteral("ModelObjects"), {}, unit));
    }
    TAutoHandle RootObject(TAutoHandle AModelObjects) override
    {
        FRec->Call(QStringLiteral("RootObject(%1)").arg(R::H(AModelObjects)));
        return Handle(FRec->Obj(AModelObjects).Owner);
    }
    TAutoHandle AddObject(TAutoHandle ACollection, const QString& AClassName) override
    {
        FRec->Call(QStringLiteral("AddObject(%1, %2)").arg(R::H(ACollection), Q(AClassName)));
        // The new object hangs under the collection's owner, not under the collection. If
        // ModelObjects gave 9 for unit 2 and the new object is 10, it gets owner 2 and id {10};
        // with a collection from Collect the owner is the parent given there.
        const TAutoHandle owner = FRec->Obj(ACollection).Owner;
        const TAutoHandle obj = FRec->New(AClassName, {}, owner);
        FRec->Obj(obj).Id = u'{' + QString::number(obj) + u'}';
        return Handle(obj);
    }
    TAutoHandle FindObject(TAutoHandle AModelObjects, const QString& AIdOrName, const QString& AClassName) override
    {
        FRec->Call(AClassName.isEmpty() ? QStringLiteral("FindObject(%1, %2)").arg(R::H(AModelObjects), Q(AIdOrName))
                                        : QStringLiteral("FindObject(%1, %2, %3)").arg(R::H(AModelObjects), Q(AIdOrName), Q(AClassName)));
        // Without a class name the ids of all kinds are compared; with one, the names within that
        // class, which is how the built-in domains are found. The search covers the whole record,
        // as AModelObjects is only logged.
        for (TAutoHandle h : FRec->Find(AClassName.isEmpty() ? QString() : AClassName))
            if (AClassName.isEmpty() ? FRec->Obj(h).Id == AIdOrName : FRec->Obj(h).Name == AIdOrName)
                return Handle(h);
        // This comes after Call has returned, so the log line of a failed search carries no " ->
        // raised" mark, unlike a call refused through FailOn.
        throw Exception(QStringLiteral("Object not found: ") + AIdOrName);
    }
    TAutoHandle Collect(TAutoHandle AModelObjects, TAutoHandle AParent) override
    {
        FRec->Call(QStringLiteral("Collect(%1, %2)").arg(R::H(AModelObjects), R::H(AParent)));
        // Each call makes a new wrapper, also for the same parent, and so uses up a handle. It
        // holds no list of children; its owner is all AddObject needs.
        return Handle(FRec->New(QStringLiteral("Children"), {}, AParent));
    }
    // Not logged, so no text in FailOn can make it fail; an unknown handle still raises in Obj.
    QString ObjectId(TAutoHandle AObject) override { return FRec->Obj(AObject).Id; }
    void SetProperty(TAutoHandle AObject, const QString& AName, const QVariant& AValueIndex, const QVariant& ATypeCode,
                     const QVariant& AValue) override
    {
        FRec->Call(QStringLiteral("SetProperty(%1, %2, %3, %4, %5)")
                       .arg(R::H(AObject), Q(AName), R::Show(AValueIndex), R::Show(ATypeCode), R::Show(AValue)));
        TAutomationObject& o = FRec->Obj(AObject);
        // A missing index reads as 0, so "none" and 0 both write the plain key, while index 2 of
        // Order writes "Order[2]". The type code is logged but not stored.
        const int index = AValueIndex.toInt();
        o.Props[index ? AName + u'[' + QString::number(index) + u']' : AName] = R::Show(AValue);
        // Only the unindexed Name renames the object. It takes the bare text, because FindObject
        // compares names without the quotes that the stored property has.
        if (AName == QLatin1String("Name") && index == 0)
            o.Name = AValue.toString();
    }
    // Only a log line: the object stays and its handle still works. Bypassing Call keeps releases
    // from throwing while a caller is cleaning up after a refused operation.
    void Release(TAutoHandle AHandle) override { FRec->Log << QStringLiteral("Release(%1)").arg(R::H(AHandle)); }

private:
    TAutoHandle Handle(TAutoHandle AHandle) { return FRec->Result(AHandle, R::H(AHandle)); }
    std::shared_ptr<R> FRec;
};

// Collections are objects of their own here: Items gives the order and positions the bridge sees,
// while Owner places the members in the tree. A member needs both, or it is missing from one of
// the two views.
class TRecPd : public IPdApplication
{
public:
    explicit TRecPd(std::shared_ptr<R> ARecord) : FRec(std::move(ARecord)) {}
    ~TRecPd() override { FRec->Log << QStringLiteral("Release application"); }

    QString Version() override
    {
        FRec->Call(QStringLiteral("Version()"));
        return FRec->Result(FRec->PdVersion, Q(FRec->PdVersion));
    }
    TAutoHandle CreateModel(quint32 AKind, const QString& AParameters, int AFlags) override
    {
        // The kind is logged in upper-case hexadecimal without a prefix, so 255 appears as FF; the
        // flags stay decimal.
        FRec->Call(QStringLiteral("CreateModel(%1, %2, %3)").arg(QString::number(AKind, 16).toUpper(), Q(AParameters)).arg(AFlags));
        const TAutoHandle model = FRec->New(QStringLiteral("Model"));
        FRec->Obj(model).Props[QStringLiteral("Parameters")] = AParameters;
        // A new model brings one diagram.
        const TAutoHandle diagrams = Coll(model, QStringLiteral("Diagrams"));
        // The owner puts the diagram into the tree, and the entry in the Diagrams collection lets
        // the bridge reach it as item 0.
        const TAutoHandle d = FRec->New(QStringLiteral("Diagram"), QStringLiteral("Diagram_1"), model);
        FRec->Obj(d).Id = u'{' + QString::number(d) + u'}';
        FRec->Obj(diagrams).Items << d;
        return Handle(model);
    }
    void SaveModel(TAutoHandle AModel, const QString& AFileName, bool AFlag) override
    {
        FRec->Call(QStringLiteral("SaveModel(%1, <file>, %2)").arg(R::H(AModel), R::Show(AFlag)));
        WriteTree(*FRec, AFileName);
    }
    TAutoHandle FindObject(TAutoHandle AModel, const QString& AObjectID) override
    {
        FRec->Call(QStringLiteral("FindObject(%1, %2)").arg(R::H(AModel), Q(AObjectID)));
        // Every kind is searched by id and the first match wins; AModel goes into the log but does
        // not narrow the search.
        for (TAutoHandle h : FRec->Find(QString()))
            if (FRec->Obj(h).Id == AObjectID)
                return Handle(h);
        throw Exception(QStringLiteral("Object not found: ") + AObjectID);
    }
    TAutoHandle Collection(TAutoHandle AObject, const QString& AName) override
    {
        FRec->Call(QStringLiteral("Collection(%1, %2)").arg(R::H(AObject), Q(AName)));
        return Handle(Coll(AObject, AName));
    }
    TAutoHandle NewMember(TAutoHandle ACollection) override
    {
        FRec->Call(QStringLiteral("NewMember(%1)").arg(R::H(ACollection)));
        return Handle(Member(ACollection));
    }
    int Count(TAutoHandle ACollection) override
    {
        FRec->Call(QStringLiteral("Count(%1)").arg(R::H(ACollection)));
        const int n = int(FRec->Obj(ACollection).Items.size());
        return FRec->Result(n, QString::number(n));
    }
    TAutoHandle Item(TAutoHandle ACollection, int APosition) override
    {
        FRec->Call(QStringLiteral("Item(%1, %2)").arg(R::H(ACollection)).arg(APosition));
        // Positions count from 0. One outside the list gives handle 0, the "none" of the
        // interface, and does not raise as the item access of TRecPF does.
        return Handle(FRec->Obj(ACollection).Items.value(APosition));
    }
    void SetNameAndCode(TAutoHandle AObject, const QString& AName, const QString& ACode) override
    {
        FRec->Call(QStringLiteral("SetNameAndCode(%1, %2, %3)").arg(R::H(AObject), Q(AName), Q(ACode)));
        FRec->Obj(AObject).Name = AName;
        FRec->Obj(AObject).Props[QStringLiteral("Code")] = ACode;
    }
    QString ObjectId(TAutoHandle AObject) override { return FRec->Obj(AObject).Id; }
    QVariant GetProperty(TAutoHandle AObject, const QString& AName) override
    {
        FRec->Call(QStringLiteral("GetProperty(%1, %2)").arg(R::H(AObject), Q(AName)));
        // The value comes back as it was stored: a text abc set through SetProperty returns with
        // its quotes, the Code from SetNameAndCode without them. A property never set gives an
        // empty text.
        const QString v = FRec->Obj(AObject).Props.value(AName);
        return FRec->Result(QVariant(v), Q(v));
    }
    void SetProperty(TAutoHandle AObject, const QString& AName, const QVariant& AValue) override
    {
        FRec->Call(QStringLiteral("SetProperty(%1, %2, %3)").arg(R::H(AObject), Q(AName), R::Show(AValue)));
        FRec->Obj(AObject).Props[AName] = R::Show(AValue);
        // The tool derives a view's columns from its query: one per " AS ".
        if (AName == QLatin1String("SQLQuery")) {
            // Setting the query again replaces the column list. "SELECT T.A AS X, T.B AS Y" holds
            // " AS " twice and so gives two unnamed columns; the match is case-sensitive, so " as
            // " counts for nothing.
            const TAutoHandle cols = Coll(AObject, QStringLiteral("Columns"));
            FRec->Obj(cols).Items.clear();
            for (int i = 0, n = int(AValue.toString().count(QLatin1String(" AS "))); i < n; ++i)
                Member(cols);
        }
    }
    void SetObjectProperty(TAutoHandle AObject, const QString& AName, TAutoHandle AValue) override
    {
        FRec->Call(QStringLiteral("SetObjectProperty(%1, %2, %3)").arg(R::H(AObject), Q(AName), R::H(AValue)));
        // The target's name is stored, not its handle, so a later rename does not show here; name
        // the target before pointing a property at it.
        FRec->Obj(AObject).Props[AName] = AValue ? FRec->Obj(AValue).Name : QStringLiteral("none");
    }
    void DiagramPlaceObject(TAutoHandle ADiagram, TAutoHandle AObject) override
    {
        FRec->Call(QStringLiteral("DiagramPlaceObject(%1, %2)").arg(R::H(ADiagram), R::H(AObject)));
        // The symbol takes the object's name as it is now and is not handed back, though it uses
        // up a handle. An unknown AObject raises only after the call has been logged.
        FRec->New(QStringLiteral("Symbol"), FRec->Obj(AObject).Name, ADiagram);
    }
    void DiagramPlaceReference(TAutoHandle ADiagram, TAutoHandle AReference) override
    {
        FRec->Call(QStringLiteral("DiagramPlaceReference(%1, %2)").arg(R::H(ADiagram), R::H(AReference)));
        FRec->New(QStringLiteral("Symbol"), FRec->Obj(AReference).Name, ADiagram);
    }
    void DiagramCompleteLinks(TAutoHandle ADiagram) override
    {
        FRec->Call(QStringLiteral("DiagramCompleteLinks(%1)").arg(R::H(ADiagram)));
    }
    void Release(TAutoHandle AHandle) override { FRec->Log << QStringLiteral("Release(%1)").arg(R::H(AHandle)); }

private:
    TAutoHandle Handle(TAutoHandle AHandle) { return FRec->Result(AHandle, R::H(AHandle)); }
    // Finds the one collection of this name on the object or makes it on first use, so repeated
    // calls give the same handle and the same Items. The colon in the kind is what keeps it out of
    // the tree.
    TAutoHandle Coll(TAutoHandle AObject, const QString& AName)
    {
        const QString kind = QStringLiteral("Collection:") + AName;
        for (TAutoHandle h : FRec->Find(kind))
            if (FRec->Obj(h).Owner == AObject)
                return h;
        return FRec->New(kind, {}, AObject);
    }
    TAutoHandle Member(TAutoHandle ACollection)
    {
        static const QMap<QString, QString> kinds{
            {QStringLiteral("Domains"), QStringLiteral("Domain")},          {QStringLiteral("Tables"), QStringLiteral("Table")},
            {QStringLiteral("References"), QStringLiteral("Reference")},    {QStringLiteral("Views"), QStringLiteral("View")},
            {QStringLiteral("Diagrams"), QStringLiteral("Diagram")},        {QStringLiteral("Columns"), QStringLiteral("Column")},
            {QStringLiteral("Indexes"), QStringLiteral("Index")},           {QStringLiteral("IndexColumns"), QStringLiteral("IndexColumn")},
            {QStringLiteral("Joins"), QStringLiteral("Join")}};
        TAutomationObject& c = FRec->Obj(ACollection);
        const TAutoHandle owner = c.Owner;
        // Dropping the 11 characters of "Collection:" leaves the name: "Collection:Tables" gives
        // "Tables" and so the kind "Table". A name not in the map gives "Object".
        const QString kind = kinds.value(c.Kind.mid(11), QStringLiteral("Object"));
        // The owner is the object that has the collection, so a table stands directly under its
        // model in the tree.
        const TAutoHandle obj = FRec->New(kind, {}, owner);
        FRec->Obj(obj).Id = u'{' + QString::number(obj) + u'}';
        FRec->Obj(ACollection).Items << obj;
        return obj;
    }
    std::shared_ptr<R> FRec;
};

// Searches take two steps here: a GetFiltered call makes a query object that holds only its
// conditions, and ReadAll fills its Items. Lists held in a property work on a copy that WriteBack
// stores. Positions count from 1.
class TRecPF : public IPFApplication
{
public:
    explicit TRecPF(std::shared_ptr<R> ARecord) : FRec(std::move(ARecord)) {}
    ~TRecPF() override { FRec->Log << QStringLiteral("Release application"); }

    TAutoHandle Encyclopedia() override
    {
        FRec->Call(QStringLiteral("Encyclopedia()"));
        // The first PFEncyclopediaAfterReads reads answer 0: with 2, the first and second give
        // none and the third gives the encyclopedia. This lets a test drive the bridge through its
        // connection tries.
        if (++FRec->PFEncyclopediaReads <= FRec->PFEncyclopediaAfterReads)
            return Handle(0);
        // Made once, on the first read that succeeds; later reads return the same handle, which
        // also becomes the owner of new definitions and diagrams.
        if (!FRec->PFEncyclopedia)
            FRec->PFEncyclopedia = FRec->New(QStringLiteral("Encyclopedia"));
        return Handle(FRec->PFEncyclopedia);
    }
    void SetOpenObjectsAsReadOnly(TAutoHandle AEncyclopedia, bool AValue) override
    {
        FRec->Call(QStringLiteral("SetOpenObjectsAsReadOnly(%1, %2)").arg(R::H(AEncyclopedia), R::Show(AValue)));
    }
    TAutoHandle GetFilteredDefinitions(TAutoHandle, const QVariant& AName, const QVariant& AType) override
    {
        FRec->Call(QStringLiteral("GetFilteredDefinitions(%1, %2)").arg(R::Show(AName), R::Show(AType)));
        // Nothing is searched yet: the query stays empty, and Count gives 0, until ReadAll runs on
        // it.
        return Handle(Query(QStringLiteral("Definition"), AName, AType.toInt()));
    }
    TAutoHandle CreateDefinition(TAutoHandle, const QString& AName, int AType) override
    {
        FRec->Call(QStringLiteral("CreateDefinition(%1, %2)").arg(Q(AName)).arg(AType));
        return Handle(Make(QStringLiteral("Definition"), AName, AType, FRec->PFEncyclopedia));
    }
    TAutoHandle GetFilteredDiagrams(TAutoHandle, const QString& AName, int AType) override
    {
        FRec->Call(QStringLiteral("GetFilteredDiagrams(%1, %2)").arg(Q(AName)).arg(AType));
        return Handle(Query(QStringLiteral("Diagram"), AName, AType));
    }
    TAutoHandle CreateDiagram(TAutoHandle, const QString& AName, int AType) override
    {
        FRec->Call(QStringLiteral("CreateDiagram(%1, %2)").arg(Q(AName)).arg(AType));
        return Handle(Make(QStringLiteral("Diagram"), AName, AType, FRec->PFEncyclopedia));
    }
    void ReadAll(TAutoHandle ACollection) override
    {
        FRec->Call(QStringLiteral("ReadAll(%1)").arg(R::H(ACollection)));
        TAutomationObject& q = FRec->Obj(ACollection);
        // Removes the 6 characters of "Query:", so "Query:Diagram" searches objects of kind
        // "Diagram".
        const QString kind = q.Kind.mid(6);
        // A filter of "*" or 42 accepts every name; anything else must equal the name exactly.
        const bool any = q.Filter.toString() == QLatin1String("*") || q.Filter.toString() == QLatin1String("42");
        QList<TAutoHandle> found;
        for (TAutoHandle h : FRec->Find(kind)) {
            const TAutomationObject& o = FRec->Obj(h);
            // The type has to match even when any name will do. Symbols must also lie on the
            // query's own diagram, since the same name and type may occur on several.
            if (o.Type == q.Type && (any || o.Name == q.Filter.toString()) && (kind != QLatin1String("Symbol") || o.Owner == q.Owner))
                found << h;
        }
        // The result is a snapshot: objects made later appear only after another ReadAll, and one
        // deleted later stays listed until then.
        FRec->Obj(ACollection).Items = found;
    }
    int Count(TAutoHandle ACollection) override
    {
        FRec->Call(QStringLiteral("Count(%1)").arg(R::H(ACollection)));
        const int n = int(FRec->Obj(ACollection).Items.size());
        return FRec->Result(n, QString::number(n));
    }
    TAutoHandle Item(TAutoHandle ACollection, int AIndex) override
    {
        FRec->Call(QStringLiteral("Item(%1, %2)").arg(R::H(ACollection)).arg(AIndex));
        const QList<TAutoHandle>& items = FRec->Obj(ACollection).Items;
        if (AIndex < 1 || AIndex > items.size())
            throw Exception(QStringLiteral("Index out of range: ") + QString::number(AIndex));
        return Handle(items[AIndex - 1]);
    }
    void Remove(TAutoHandle ACollection, int AIndex) override
    {
        FRec->Call(QStringLiteral("Remove(%1, %2)").arg(R::H(ACollection)).arg(AIndex));
        QList<TAutoHandle>& items = FRec->Obj(ACollection).Items;
        // Positions shift after a removal: taking item 1 of 3 makes the former item 2 the new item
        // 1, so a loop that removes has to run from the end or keep taking the first.
        if (AIndex < 1 || AIndex > items.size())
            throw Exception(QStringLiteral("Index out of range: ") + QString::number(AIndex));
        items.removeAt(AIndex - 1); // the collection closes the gap
    }
    void Clear(TAutoHandle ACollection) override
    {
        FRec->Call(QStringLiteral("Clear(%1)").arg(R::H(ACollection)));
        FRec->Obj(ACollection).Items.clear();
    }
    void Add(TAutoHandle ACollection, TAutoHandle ADefinition) override
    {
        FRec->Call(QStringLiteral("Add(%1, %2)").arg(R::H(ACollection), R::H(ADefinition)));
        // Neither the handle nor a repeat is checked, so adding the same definition twice lists it
        // twice.
        FRec->Obj(ACollection).Items << ADefinition;
    }
    void WriteBack(TAutoHandle ACollection) override
    {
        FRec->Call(QStringLiteral("WriteBack(%1)").arg(R::H(ACollection)));
        const TAutomationObject& c = FRec->Obj(ACollection);
        // The collection's name is the property and its owner the definition, both set in
        // GetPropertyAsCollection. The property's text stays as it was, but ListOf prefers the
        // list stored here.
        FRec->Obj(c.Owner).Lists[c.Name] = c.Items;
    }
    void SetProperty(TAutoHandle AObject, const QString& AName, const QString& AValue) override
    {
        FRec->Call(QStringLiteral("SetProperty(%1, %2, %3)").arg(R::H(AObject), Q(AName), Q(AValue)));
        TAutomationObject& o = FRec->Obj(AObject);
        o.Props[AName] = AValue;
        o.Lists.remove(AName); // a text replaces the collection it stands for
    }
    QString GetProperty(TAutoHandle AObject, const QString& AName) override
    {
        FRec->Call(QStringLiteral("GetProperty(%1, %2)").arg(R::H(AObject), Q(AName)));
        const QString v = FRec->Obj(AObject).Props.value(AName);
        return FRec->Result(v, Q(v));
    }
    TAutoHandle GetPropertyAsCollection(TAutoHandle ADefinition, const QString& AName) override
    {
        FRec->Call(QStringLiteral("GetPropertyAsCollection(%1, %2)").arg(R::H(ADefinition), Q(AName)));
        const TAutoHandle c = FRec->New(QStringLiteral("PropertyCollection"), AName, ADefinition);
        // The Items are a copy, so Add, Remove and Clear leave the definition unchanged until
        // WriteBack; two collections of the same property do not see each other's changes.
        FRec->Obj(c).Items = ListOf(ADefinition, AName);
        return Handle(c);
    }
    // Only logged, because earlier calls have already changed the record; an object never saved
    // looks the same in the tree.
    void Save(TAutoHandle AObject) override { FRec->Call(QStringLiteral("Save(%1)").arg(R::H(AObject))); }
    void Delete(TAutoHandle ADefinition) override
    {
        FRec->Call(QStringLiteral("Delete(%1)").arg(R::H(ADefinition)));
        // The object is marked, not erased: Find and the tree pass over it and its name can be
        // used again, while handles still held by a caller or a collection keep resolving.
        FRec->Obj(ADefinition).Deleted = true;
    }
    bool Hidden(TAutoHandle ADiagram) override
    {
        FRec->Call(QStringLiteral("Hidden(%1)").arg(R::H(ADiagram)));
        const bool h = FRec->Obj(ADiagram).Hidden;
        return FRec->Result(h, R::Show(h));
    }
    void Hide(TAutoHandle ADiagram) override
    {
        FRec->Call(QStringLiteral("Hide(%1)").arg(R::H(ADiagram)));
        FRec->Obj(ADiagram).Hidden = true;
    }
    void Show(TAutoHandle ADiagram) override
    {
        FRec->Call(QStringLiteral("Show(%1)").arg(R::H(ADiagram)));
        FRec->Obj(ADiagram).Hidden = false;
    }
    TAutoHandle GetFilteredSymbols(TAutoHandle ADiagram, const QString& AName, int ASymbolType) override
    {
        FRec->Call(QStringLiteral("GetFilteredSymbols(%1, %2, %3)").arg(R::H(ADiagram), Q(AName)).arg(ASymbolType));
        const TAutoHandle q = Query(QStringLiteral("Symbol"), AName, ASymbolType);
        // Query sets no diagram, so it is added here; ReadAll compares it with each symbol's
        // owner.
        FRec->Obj(q).Owner = ADiagram;
        return Handle(q);
    }
    TAutoHandle CreateSymbol(TAutoHandle ADiagram, const QString& AName, int ASymbolType) override
    {
        FRec->Call(QStringLiteral("CreateSymbol(%1, %2, %3)").arg(R::H(ADiagram), Q(AName)).arg(ASymbolType));
        return Handle(Make(QStringLiteral("Symbol"), AName, ASymbolType, ADiagram));
    }
    void Release(TAutoHandle AHandle) override { FRec->Log << QStringLiteral("Release(%1)").arg(R::H(AHandle)); }

private:
    TAutoHandle Handle(TAutoHandle AHandle) { return FRec->Result(AHandle, R::H(AHandle)); }
    TAutoHandle Query(const QString& AKind, const QVariant& AName, int AType)
    {
        const TAutoHandle q = FRec->New(QStringLiteral("Query:") + AKind);
        FRec->Obj(q).Filter = AName;
        FRec->Obj(q).Type = AType;
        return q;
    }
    // Refuses a second object of the same kind, name and type. A symbol clashes only within its
    // own diagram, so one entity can be shown on several diagrams. Deleted objects do not count,
    // as Find leaves them out.
    TAutoHandle Make(const QString& AKind, const QString& AName, int AType, TAutoHandle AOwner)
    {
        for (TAutoHandle h : FRec->Find(AKind, AName))
            if (FRec->Obj(h).Type == AType && (AKind != QLatin1String("Symbol") || FRec->Obj(h).Owner == AOwner))
                throw Exception(QStringLiteral("Definition already exists: ") + AName);
        const TAutoHandle h = FRec->New(AKind, AName, AOwner);
        FRec->Obj(h).Type = AType;
        return h;
    }
    // A property's collection: what was written back, else the items its text names. An entity's
    // attribute list names attributes ("@1 NAME", "NAME/FKFROM ..."), found as Entity.NAME; other
    // lists hold one item per line.
    QList<TAutoHandle> ListOf(TAutoHandle ADefinition, const QString& AName)
    {
        // This reference is used again after the New calls below, so FObjects has to be a
        // container whose insertions leave references to its elements valid.
        TAutomationObject& def = FRec->Obj(ADefinition);
        if (def.Lists.contains(AName))
            return def.Lists[AName];
        QList<TAutoHandle> items;
        const QString text = def.Props.value(AName);
        if (text.isEmpty())
            return items;
        static const QRegularExpression keyMark(QStringLiteral("^@\\d+ "));
        for (QString line : text.split(QStringLiteral("\r\n"))) {
            if (def.Type == 15 && AName == QLatin1String("Description")) {
                // In an entity named ORDER, the line "@1 ID/FKFROM X" loses its mark and becomes
                // "ID/FKFROM X", is cut to "ID", and is looked up as "ORDER.ID" among definitions
                // of type 105. A name that is not found adds nothing.
                line = line.remove(keyMark);
                line = line.left(line.indexOf(QLatin1String("/FKFROM")) < 0 ? line.size() : line.indexOf(QLatin1String("/FKFROM")));
                for (TAutoHandle h : FRec->Find(QStringLiteral("Definition"), def.Name + u'.' + line))
                    if (FRec->Obj(h).Type == 105)
                        items << h;
            } else
                items << FRec->New(QStringLiteral("Item"), line, ADefinition);
        }
        // Keeping the list means Item objects are made once, so a second read returns the same
        // handles. SetProperty drops the entry, and the next read then parses the new text.
        def.Lists[AName] = items;
        return items;
    }
    std::shared_ptr<R> FRec;
};

} // namespace

// Objects, collections, queries and wrappers all draw from this one counter, so an extra call in a
// bridge shifts every later handle in the log. Deleting only marks an object, so its number is not
// given out again.
TAutoHandle TAutomationRecord::New(const QString& AKind, const QString& AName, TAutoHandle AOwner)
{
    const TAutoHandle h = ++FNext;
    TAutomationObject& o = FObjects[h];
    o.Kind = AKind;
    o.Name = AName;
    o.Owner = AOwner;
    return h;
}

// Looks up without inserting, so a stray handle raises instead of quietly creating an empty
// object. Deleted objects are still returned.
TAutomationObject& TAutomationRecord::Obj(TAutoHandle AHandle)
{
    auto it = FObjects.find(AHandle);
    if (it == FObjects.end())
        throw Exception(QStringLiteral("No such object: ") + H(AHandle));
    return it->second;
}

// An empty kind matches all kinds. For the name, null and empty differ: null accepts any name, an
// empty text only objects without one.
QList<TAutoHandle> TAutomationRecord::Find(const QString& AKind, const QString& AName) const
{
    QList<TAutoHandle> out;
    for (const auto& [h, o] : FObjects)
        if (!o.Deleted && (AKind.isEmpty() || o.Kind == AKind) && (AName.isNull() || o.Name == AName))
            out << h;
    return out;
}

qsizetype TAutomationRecord::Call(const QString& ALine)
{
    // Logged before the check, so a refused call is on record too, marked as raised.
    Log << ALine;
    // Each text is matched anywhere in the line: "Add(" refuses Add and PropertyBagAdd alike, and
    // adding a handle or name narrows it to one call. Empty texts are passed over because every
    // line contains them.
    for (const QString& f : FailOn)
        if (!f.isEmpty() && ALine.contains(f)) {
            Log.last() += QStringLiteral(" -> raised");
            throw Exception(QStringLiteral("The tool refused: ") + ALine);
        }
    return Log.size() - 1;
}

// Renders values so that their types stay distinct: 5 appears as 5 for an int, u8 5 for a quint8,
// u32 5 for a quint32 and "5" for a text. Lists are rendered item by item through the same method,
// so nested ones work too.
QString TAutomationRecord::Show(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::UnknownType: return QStringLiteral("none");
    case QMetaType::Bool: return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::UChar: return QStringLiteral("u8 ") + QString::number(AValue.value<quint8>());
    case QMetaType::UInt: return QStringLiteral("u32 ") + QString::number(AValue.toUInt());
    case QMetaType::Int: return QString::number(AValue.toInt());
    case QMetaType::QVariantList: {
        QStringList parts;
        for (const QVariant& v : AValue.toList())
            parts << Show(v);
        return u'[' + parts.join(QStringLiteral(", ")) + u']';
    }
    default: {
        QString t = AValue.toString();
        // The backslash must be escaped first; done later, it would double the backslashes that
        // the other replacements put in.
        t.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\"")).replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
        return u'"' + t + u'"';
    }
    }
}

// Writes one line for the object, then its children one level deeper. A table ORDERS under a model
// reads as two blanks, Table "ORDERS" and then its properties as name=value; an empty name and
// type 0 are left out. Owners must not form a circle, or the recursion would not end.
void TAutomationRecord::TreeOf(TAutoHandle AHandle, int ADepth, QStringList& AOut) const
{
    const TAutomationObject& o = FObjects.at(AHandle);
    QStringList props;
    for (auto it = o.Props.begin(); it != o.Props.end(); ++it)
        props << it.key() + u'=' + it.value();
    AOut << QString(ADepth * 2, u' ') + o.Kind + (o.Name.isEmpty() ? QString() : u' ' + Show(o.Name)) +
                (o.Type ? u' ' + QString::number(o.Type) : QString()) + (props.isEmpty() ? QString() : u' ' + props.join(u' '));
    // Leaves out the helpers that serve calls only: kinds with a colon (collections and queries)
    // and those listed by name. A new helper kind needs a colon or an entry here, or it turns up
    // in saved files.
    for (const auto& [h, child] : FObjects)
        if (child.Owner == AHandle && !child.Deleted && !child.Kind.contains(u':') && child.Kind != QLatin1String("Children") &&
            child.Kind != QLatin1String("ModelObjects") && child.Kind != QLatin1String("PropertyCollection") &&
            child.Kind != QLatin1String("Item"))
            TreeOf(h, ADepth + 1, AOut);
}

// Only models and encyclopedias without an owner start a tree; property bags and sessions are kept
// out by their kind.
QStringList TAutomationRecord::Tree() const
{
    QStringList out;
    for (const auto& [h, o] : FObjects)
        if (o.Owner == 0 && !o.Deleted && (o.Kind == QLatin1String("Model") || o.Kind == QLatin1String("Encyclopedia")))
            TreeOf(h, 0, out);
    return out;
}

std::unique_ptr<IErwinApplication> TRecordingAutomationFactory::CreateErwinApplication(const QString& AProgOrClassID)
{
    // Going through Call first lets a FailOn text such as "CreateErwinApplication" make the
    // creation itself fail, as a missing server would. Applications of all three tools get the
    // same record, so one log shows their calls in order.
    FRecord->Call(QStringLiteral("CreateErwinApplication(%1)").arg(Q(AProgOrClassID)));
    return std::make_unique<TRecErwin>(FRecord);
}

std::unique_ptr<IPdApplication> TRecordingAutomationFactory::CreatePdApplication(const QString& AProgOrClassID)
{
    FRecord->Call(QStringLiteral("CreatePdApplication(%1)").arg(Q(AProgOrClassID)));
    return std::make_unique<TRecPd>(FRecord);
}

std::unique_ptr<IPFApplication> TRecordingAutomationFactory::CreatePFApplication(const QString& AProgID)
{
    FRecord->Call(QStringLiteral("CreatePFApplication(%1)").arg(Q(AProgID)));
    return std::make_unique<TRecPF>(FRecord);
}

// Records the wait without sleeping, so retries cost a test no time but still show in the log.
void TRecordingAutomationFactory::Wait(int AMilliseconds) { FRecord->Log << QStringLiteral("Wait(%1)").arg(AMilliseconds); }
