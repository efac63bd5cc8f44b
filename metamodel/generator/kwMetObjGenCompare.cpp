// Comparison of two generator models: one report line per difference, with optional synchronisation of
// this model from the other one.
#include "generator/kwMetObjGen.h"

#include <initializer_list>

using Mode = TMetaCompareModeKW;

namespace {

// Value names as the report shows them.
QString Named(int AOrdinal, const char* APrefix, std::initializer_list<const char*> ANames)
{
    // An ordinal outside the list is printed as a plain number instead of indexing past the end,
    // so an enumerator without a name here still shows up in the report. With the four index type
    // names, ordinal 4 prints as "4".
    if (AOrdinal < 0 || AOrdinal >= static_cast<int>(ANames.size()))
        return QString::number(AOrdinal);
    // The name is chosen purely by position: for the index types, ordinal 1 gives "IndexKW_Type_"
    // plus "AK".
    return QLatin1String(APrefix) + QLatin1String(ANames.begin()[AOrdinal]);
}

// The EnumText overloads turn an enum value into report text, and the overload is picked by the
// enum's type. The order of each name list must follow the ordinals of its enum; an enumerator
// inserted in the middle without its name here would shift the text of those after it.
QString EnumText(TDomainKW_Type v)
{
    return Named(int(v), "DomainKW_Type_",
                 {"String", "Bit", "Binary", "Float", "Integer", "Date", "Time", "DateTime", "Blob", "Memo", "ADT",
                  "Unknown"});
}
QString EnumText(TDomainKW_SubType v)
{
    return Named(int(v), "DomainKW_SubType_",
                 {"Char", "Varchar", "Bit", "Binary", "VarBinary", "Double", "Real", "Float", "Decimal", "Numeric",
                  "Integer16", "Integer32", "Integer64", "Time", "Date", "DateTime", "TimeStamp", "LongBinary",
                  "LongVarchar", "OraBLOB", "OraCLOB", "ADT", "Unknown"});
}
QString EnumText(TDomainKW_Alignment v) { return Named(int(v), "DomainKW_Align_", {"Std", "Center", "Left", "Right"}); }
QString EnumText(TDomainKW_Style v)
{
    return Named(int(v), "DomainKW_Style_",
                 {"Normal", "Lookup", "CustomLookup", "Checkbox", "Integer", "Float", "Date", "DateTime", "Time", "Memo",
                  "RTF", "Image", "User1", "User2", "User3", "User4", "User5"});
}
QString EnumText(TDomainLookupSortOrderKW v)
{
    return Named(int(v), "domLookupSortOrder_", {"None", "Ascending", "Descending"});
}
QString EnumText(TEntityKW_ObjType v) { return Named(int(v), "EntityKW_", {"Norm", "View", "ADT"}); }
QString EnumText(TAssistStyleKW v) { return Named(int(v), "AssistStyleKW_", {"StdGrid", "StdForm", "User"}); }
QString EnumText(TDataSetTypeKW v)
{
    return Named(int(v), "DataSetTypeKW_", {"InMemDataSet", "UnUsed", "Query", "ObjDataSet", "Unknown"});
}
QString EnumText(TAttributeLinkKW_ObjLinkType v)
{
    return Named(int(v), "AttributeLinkKW_", {"LinkPhysical", "LinkOtherLink"});
}
QString EnumText(TIndexKW_Type v) { return Named(int(v), "IndexKW_Type_", {"PK", "AK", "IF", "IE"}); }
QString EnumText(TLanguageKW v) { return Named(int(v), "language_", {"default", "de", "uk", "fr", "it", "sp"}); }
QString EnumText(TSQLServerTypeKW v)
{
    // The prefix carries no underscore, so ordinal 0 prints as "SQLServerOracle".
    return Named(int(v), "SQLServer",
                 {"Oracle", "SQLAnyWhere", "MSSQL", "DB2", "SQLite", "Access", "SyBase", "InterBase", "Informix",
                  "Unknown"});
}
QString EnumText(TSQLServerCaseSensitivityKW v)
{
    return Named(int(v), "SQLServerCaseSens_", {"Upper", "Lower", "Sensitive", "Mixed"});
}

QString YN(bool AValue) { return AValue ? QStringLiteral("Y") : QStringLiteral("N"); }

// Used where a difference in case alone must not count as a different object, such as when pairing
// relationships or comparing link targets.
bool SameIgnoringCase(const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) == 0; }

QString ColumnPath(const TAttributeLinkKW* ALink)
{
    // The outer conditional covers the whole concatenation, so a null link gives an empty string
    // rather than a lone slash. A link without an entity gives "/" plus its name, and a complete
    // one "Entity/Column".
    return ALink ? (ALink->Entity() ? ALink->Entity()->Name() : QString()) + u'/' + ALink->Name() : QString();
}

// Walks the objects of one model, looks up the counterpart of each in the other and appends report
// lines. The walk has a direction: domains, attributes, entities, relationships and security areas
// that exist only in the other model get no line. Where a value can be synchronised it is copied
// before it is compared, so the report shows the differences that remain afterwards. Both models
// and the output list are held by reference and must outlive the object.
class Comparer
{
public:
    Comparer(TModelsmithKW& AThis, TModelsmithKW& AOther, QStringList& AOut, TMetaCompareModeSetKW AMode)
        : me(AThis), other(AOther), out(AOut), mode(AMode), otherName(AOther.ProjectDefNameForCompareFeedback())
    {
    }

    void Run();

private:
    // The mode is a set, so several modes can be active in one run and each is tested on its own.
    bool Has(Mode m) const { return mode.Contains(m); }
    // Most detail methods return at once in this mode, which leaves their callers to report what
    // has no counterpart.
    bool OnlyMissing() const { return Has(Mode::mtacmp_CompareOnlyMissing); }
    // Under the only-existing mode the lines about absent objects are dropped, while pairs that
    // were found are still compared.
    bool ReportMissing() const { return !Has(Mode::mtacmp_CompareOnlyExisting); }
    // Callers use this when a lookup in the other model gave null. The prefix must already name
    // the object in full, because only the words about the other model are added.
    void Missing(const QString& APrefix)
    {
        if (ReportMissing())
            out << APrefix + QStringLiteral(" missing in ") + otherName;
    }

    // Gives one of three results: nothing for equal strings, a short note when only the case
    // differs, or both values in quotes. "Name" against "NAME" gives the note without the values,
    // "Name" against "Title" prints "Name"<>"Title". An empty and a null QString compare equal and
    // give no line.
    void Text(const QString& P, const QString& N, const QString& A, const QString& B)
    {
        if (A == B)
            return;
        if (SameIgnoringCase(A, B))
            out << P + QStringLiteral(": ") + N + QStringLiteral(" has UpperCase/LowerCase difference");
        else
            out << P + QStringLiteral(": ") + N + QStringLiteral(" \"") + A + QStringLiteral("\"<>\"") + B + u'"';
    }
    // The caller decides whether the values differ, normally on the raw values rather than on
    // their text. A length of 10 against 20 is added as the prefix, a colon and "Len 10<>20".
    void Pair(const QString& P, const QString& N, const QString& A, const QString& B, bool ADiffer)
    {
        if (ADiffer)
            out << P + QStringLiteral(": ") + N + u' ' + A + QStringLiteral("<>") + B;
    }
    // The 64-bit parameters let counts, lengths and byte-sized widths share one method without
    // narrowing.
    void Int(const QString& P, const QString& N, qint64 A, qint64 B)
    {
        Pair(P, N, QString::number(A), QString::number(B), A != B);
    }
    // Fifteen significant digits, so that two bounds that differ do not print alike.
    void Float(const QString& P, const QString& N, double A, double B)
    {
        // The test runs on the doubles themselves, not on the printed text. With the default of
        // six digits, 1234567 and 1234568 would both print as 1.23457e+06.
        Pair(P, N, QString::number(A, 'g', 15), QString::number(B, 'g', 15), A != B);
    }
    // Prints as for example "Required Y<>N", this model's value first.
    void Flag(const QString& P, const QString& N, bool A, bool B) { Pair(P, N, YN(A), YN(B), A != B); }
    // Works for the enum types that have an EnumText overload; a new enum type needs its own
    // overload before it can be passed here.
    template <class E>
    void Enum(const QString& P, const QString& N, E A, E B)
    {
        Pair(P, N, EnumText(A), EnumText(B), A != B);
    }
    // Announces that a property differs but is left alone by synchronisation, so it speaks only
    // when property synchronisation was asked for. It does not replace the difference line, which
    // the caller writes separately. Many callers pass a test that ignores case, so a difference in
    // case alone gives a Text line but no warning.
    void Warn(const QString& P, bool ADiffer)
    {
        if (ADiffer && Has(Mode::mtacmp_SyncSchemabankProp))
            out << P + QStringLiteral(" / cannot be overwritten by a Modelsmith synch process -> see extended data in XLS!");
    }
    // Copies the other side's value into this model when the mode asks for it and they differ.
    template <class T, class Set>
    void Sync(Mode M, const T& A, const T& B, Set ASet)
    {
        // The setter runs only for a real difference, so equal values do not trigger it. Callers
        // must place this before the matching Text, Flag, Int or Enum call: the comparison then
        // reads the new value and stays silent if the copy took effect. Swapping the two would
        // report differences that no longer exist.
        if (Has(M) && A != B)
            ASet(B);
    }

    // Labels and hint of a domain, attribute or column: synchronised under the label mode, then compared.
    template <class T>
    void Labels(const QString& P, T* A, T* B)
    {
        // Skipping labels also skips their synchronisation, even if the label synchronisation mode
        // is set as well.
        if (Has(Mode::mtacmp_CompareSkipLbl))
            return;
        const Mode lbl = Mode::mtacmp_SyncSchemabankLbl;
        // All four texts are copied first and compared afterwards, with the getters called again,
        // so the lines below describe the state after synchronisation.
        Sync(lbl, A->Lbl(), B->Lbl(), [&](const QString& v) { A->SetLbl(v); });
        Sync(lbl, A->LblShort(), B->LblShort(), [&](const QString& v) { A->SetLblShort(v); });
        Sync(lbl, A->UnitLbl(), B->UnitLbl(), [&](const QString& v) { A->SetUnitLbl(v); });
        Sync(lbl, A->Hint(), B->Hint(), [&](const QString& v) { A->SetHint(v); });
        Text(P, QStringLiteral("Lbl"), A->Lbl(), B->Lbl());
        Text(P, QStringLiteral("LblShort"), A->LblShort(), B->LblShort());
        Text(P, QStringLiteral("UnitLbl"), A->UnitLbl(), B->UnitLbl());
        Text(P, QStringLiteral("Hint"), A->Hint(), B->Hint());
    }

    // The no-generation flag and the module extension of a domain or entity.
    template <class T>
    void NoGenAndModuleExt(const QString& P, T* A, T* B)
    {
        // ClassNoGen is a plain field without a setter, so the lambda assigns it directly.
        Sync(Mode::mtacmp_SyncSchemabankClassProp, A->ClassNoGen, B->ClassNoGen, [&](bool v) { A->ClassNoGen = v; });
        Flag(P, QStringLiteral("ClassNoGen"), A->ClassNoGen, B->ClassNoGen);
        // This mode takes the extension out of both synchronisation and comparison; the flag above
        // has been handled by then and is not affected.
        if (Has(Mode::mtacmp_CompareSkipClassModuleFileNameExt))
            return;
        // The extension has a synchronisation mode of its own, so copying class properties alone
        // leaves it unchanged.
        Sync(Mode::mtacmp_SyncSchemabankClassModuleFileNameExt, A->ModuleFileNameExt(), B->ModuleFileNameExt(),
             [&](const QString& v) { A->SetModuleFileNameExt(v); });
        Text(P, QStringLiteral("ModuleFileNameExt"), A->ModuleFileNameExt(), B->ModuleFileNameExt());
    }

    void MainInfo();
    void Domain(TDomainGenKW* A, TDomainGenKW* B);
    // Takes both domains as const: value lists are reported but not synchronised.
    void ValueLists(const QString& P, const TDomainKW* A, const TDomainKW* B);
    void Attribute(TAttributeGenKW* A, TAttributeGenKW* B);
    void Entity(TEntityGenKW* A, TEntityGenKW* B);
    void Column(const QString& P, TAttributeLinkGenKW* A, TAttributeLinkGenKW* B);
    // Indexes, like relationships below, come in as const on both sides, so their differences are
    // reported without changing either model.
    void Index(const QString& P, const TIndexKW* A, const TIndexKW* B);
    void Relat(const QString& P, const TRelatKW* A, const TRelatKW* B);
    void SecurityArea(TSecurityAreaGenKW* A, TSecurityAreaGenKW* B);

    // Not const, because synchronisation writes into this model while it is being compared.
    TModelsmithKW& me;
    TModelsmithKW& other;
    // The caller's list. Lines are appended and what it already holds is kept.
    QStringList& out;
    TMetaCompareModeSetKW mode;
    // Fetched once in the constructor, since it ends each line about something missing in the
    // other model.
    QString otherName;
};

// Runs the sections in a fixed order: model data, domains, attributes, entities, relationships,
// security areas. Each section looks up the counterpart by name or key and hands a found pair to
// its detail method, otherwise it calls Missing. The order matters to the reader, as the
// relationship section relies on absent entities having been dealt with before it.
void Comparer::Run()
{
    // The position in this table is cast to the mode enum below, so the texts must stand in the
    // order of the enumerators, starting with the value 0. Each text ends with a comma, which the
    // loop relies on for separating them.
    static const char* const modeTexts[] = {
        "[compare only missing objects],",
        "[compare only existing objects],",
        "[compare skips labels],",
        "[compare skips class module file extentions],",
        "[compare skips security model information],",
        "[compare produces limited output],",
        "[syncs Schemabank properties],",
        "[syncs Schemabank labels],",
        "[syncs Schemabank class properties],",
        "[syncs Schemabank class module file extentions],",
        "[syncs Schemabank security areas],",
    };
    out << QStringLiteral("compare run starts ...");
    // Limited output leaves out the mode line, and an empty set has nothing to list.
    if (!Has(Mode::mtacmp_CompareLimitedOutput) && !mode.IsEmpty()) {
        QString line = QStringLiteral("compare modes: ");
        for (int i = 0; i < int(std::size(modeTexts)); ++i)
            if (Has(static_cast<Mode>(i)))
                line += QLatin1String(modeTexts[i]);
        // Removes the comma after the last mode text, so two modes read as "[...],[...]" without a
        // trailing comma.
        line.chop(1);
        out << line;
    }
    // The main data always exists in both models, so there is nothing to do for it when only
    // missing objects are wanted.
    if (!OnlyMissing())
        MainInfo();

    // The empty string puts a blank line before the heading; the other sections begin in the same
    // way.
    out << QString() << QStringLiteral("Test Domains ...");
    for (int i = 0; i < me.DomainsCount(); ++i) {
        TDomainGenKW* d = me.GetDomains(i);
        // The lookup result is cast to the generator type that the detail method expects. A null
        // result stays null through the static_cast, so the test still works. The cast is
        // unchecked and presumes that the other model holds generator objects.
        if (auto* o = static_cast<TDomainGenKW*>(other.GetDomainByName(d->Name())))
            Domain(d, o);
        else
            Missing(QStringLiteral("Domain: ") + d->Name());
    }

    out << QString() << QStringLiteral("Test Attributes ...");
    for (int i = 0; i < me.AttributesCount(); ++i) {
        TAttributeGenKW* a = me.GetAttributes(i);
        // An attribute without an entity is handled with an empty entity name instead of
        // dereferencing null.
        const QString entName = a->Entity() ? a->Entity()->Name() : QString();
        // An attribute is identified by its entity and its own name together, since the same
        // attribute name may occur under several entities. The entity has to be resolved in the
        // other model first; this model's entity pointer would mean nothing there.
        auto* o = static_cast<TAttributeGenKW*>(
            other.GetAttributeByEntityAndName(other.GetEntityByName(entName), a->Name()));
        if (o)
            Attribute(a, o);
        else
            Missing(QStringLiteral("Entity: ") + entName + QStringLiteral(" / Attribute: ") + a->Name());
    }

    out << QString() << QStringLiteral("Test Entities ...");
    for (int i = 0; i < me.EntitiesCount(); ++i) {
        TEntityGenKW* e = me.GetEntities(i);
        auto* o = static_cast<TEntityGenKW*>(other.GetEntityByName(e->Name()));
        // An absent entity is reported even with limited output. That mode drops only the detail
        // comparison, and with it the lines about columns and indexes of entities that exist on
        // both sides.
        if (!o)
            Missing(QStringLiteral("Entity: ") + e->Name());
        else if (!Has(Mode::mtacmp_CompareLimitedOutput))
            Entity(e, o);
    }

    out << QString() << QStringLiteral("Test Relationships ...");
    for (const TRelatKW* r : me.RelatsEnum()) {
        const QString parent = r->Entity_Parent() ? r->Entity_Parent()->Name() : QString();
        const QString child = r->Entity_Child() ? r->Entity_Child()->Name() : QString();
        // If either end does not exist in the other model, the relationship cannot exist there
        // either. The entity section already covers absent entities, so a second line for each of
        // their relationships is avoided.
        if (!other.GetEntityByName(parent) || !other.GetEntityByName(child))
            continue;
        // Relationships are matched by their two entities and their column lists, not by name, so
        // a renamed one still finds its partner. The columns tell apart several relationships
        // between the same two entities, for example one through "BillTo" and another through
        // "ShipTo". Order counts: "A;B" does not match "B;A". The lists of the other model below
        // must be built with the same arguments, or nothing would match.
        const QString parentCols = r->GetParentAttributeListAsDelimString(u';', false, false);
        const QString childCols = r->GetChildAttributeListAsDelimString(u';', false, false);
        const TRelatKW* match = nullptr;
        for (const TRelatKW* o : other.RelatsEnum()) {
            // The two null tests must come first, as the name comparisons dereference both ends.
            // The cheaper entity tests also spare building column lists for unrelated pairs.
            if (o->Entity_Parent() && o->Entity_Child() && SameIgnoringCase(o->Entity_Parent()->Name(), parent)
                && SameIgnoringCase(o->Entity_Child()->Name(), child)
                && SameIgnoringCase(o->GetParentAttributeListAsDelimString(u';', false, false), parentCols)
                && SameIgnoringCase(o->GetChildAttributeListAsDelimString(u';', false, false), childCols)) {
                match = o;
                // The first match is taken; later relationships with the same ends and columns are
                // not looked at.
                break;
            }
        }
        // Carries this model's relationship name only. Relat does not compare the names, so a
        // renamed relationship gives no line for its name.
        const QString prefix = QStringLiteral("Relationship Parent: ") + parent + QStringLiteral(" -> Child: ") + child
                               + QStringLiteral(" / Name: ") + r->Name();
        if (match)
            Relat(prefix, r, match);
        else
            Missing(prefix);
    }

    // Skipping security drops the heading, the comparison and the synchronisation of security
    // areas together.
    if (!Has(Mode::mtacmp_CompareSkipSecurity)) {
        out << QString() << QStringLiteral("Test SecurityAreas ...");
        for (int i = 0; i < me.SecurityAreasCount(); ++i) {
            TSecurityAreaGenKW* s = me.GetSecurityAreas(i);
            // Security areas are paired by their SecID, so a changed description or sort number
            // does not break the match.
            if (auto* o = static_cast<TSecurityAreaGenKW*>(other.GetSecurityAreaBySecID(s->SecID())))
                SecurityArea(s, o);
            else if (ReportMissing() && Has(Mode::mtacmp_SyncSchemabankSecurity))
                other.AddSecurityAreaGen()->AssignFrom(*s);
            else
                Missing(QStringLiteral("SecurityArea: ") + s->SecID());
        }
    }
    out << QString() << QStringLiteral("finished");
}

// Compares the settings of the models themselves. Nothing here is synchronised, whatever the modes
// say. Limited output leaves only the server type, which is compared in either case.
void Comparer::MainInfo()
{
    const QString p = QStringLiteral("Model");
    const bool full = !Has(Mode::mtacmp_CompareLimitedOutput);
    out << QString() << QStringLiteral("Test Meta Main Info ...");
    if (full) {
        Text(p, QStringLiteral("ProjectDefName"), me.ProjectDefName(), other.ProjectDefName());
        Text(p, QStringLiteral("ErwinDataModel"), me.ErwinDataModel(), other.ErwinDataModel());
        Text(p, QStringLiteral("ConnectionName"), me.ConnectionName(), other.ConnectionName());
        Text(p, QStringLiteral("SerialNr"), me.SerialNr(), other.SerialNr());
        Enum(p, QStringLiteral("Language"), me.Language(), other.Language());
    }
    // Bound by reference, so the server settings of both models are read in place.
    const TSQLServerDefKW& a = me.SQLServerDef();
    const TSQLServerDefKW& b = other.SQLServerDef();
    Enum(p, QStringLiteral("SQLServerType"), a.SQLServerType(), b.SQLServerType());
    if (full) {
        Text(p, QStringLiteral("TableOwner"), a.TableOwner(), b.TableOwner());
        Enum(p, QStringLiteral("MetaDataCaseSens"), a.MetaDataCaseSens(), b.MetaDataCaseSens());
        Enum(p, QStringLiteral("SeekCaseSens"), a.SeekCaseSens(), b.SeekCaseSens());
    }
}

// Compares two domains of the same name. Type, subtype, length, decimals and the used and virtual
// flags are only reported, while labels, display properties and class names can be copied from the
// other model under their respective modes.
void Comparer::Domain(TDomainGenKW* A, TDomainGenKW* B)
{
    // The caller has already found the counterpart, so in this mode there is nothing left to say
    // about the domain.
    if (OnlyMissing())
        return;
    const QString p = QStringLiteral("Domain: ") + A->Name();
    const Mode prop = Mode::mtacmp_SyncSchemabankProp;
    const Mode cls = Mode::mtacmp_SyncSchemabankClassProp;
    Text(p, QStringLiteral("Name"), A->Name(), B->Name());
    Enum(p, QStringLiteral("DomType"), A->DomType(), B->DomType());
    Enum(p, QStringLiteral("DomSubType"), A->DomSubType(), B->DomSubType());
    Int(p, QStringLiteral("Len"), A->Len(), B->Len());
    Int(p, QStringLiteral("Dec"), A->Dec(), B->Dec());
    Labels(p, A, B);
    // The tag is not synchronised; in property synchronisation mode the warning precedes the
    // ordinary difference line.
    Warn(p, !SameIgnoringCase(A->Tag(), B->Tag()));
    Text(p, QStringLiteral("Tag"), A->Tag(), B->Tag());
    Sync(prop, A->Picture(), B->Picture(), [&](const QString& v) { A->SetPicture(v); });
    Text(p, QStringLiteral("Picture"), A->Picture(), B->Picture());
    Sync(prop, A->DisplayFormat(), B->DisplayFormat(), [&](const QString& v) { A->SetDisplayFormat(v); });
    Text(p, QStringLiteral("DisplayFormat"), A->DisplayFormat(), B->DisplayFormat());
    Sync(prop, A->EditFormat(), B->EditFormat(), [&](const QString& v) { A->SetEditFormat(v); });
    Enum(p, QStringLiteral("Alignment"), A->Alignment(), B->Alignment());
    Sync(prop, A->DisplayWidth(), B->DisplayWidth(), [&](quint8 v) { A->SetDisplayWidth(v); });
    Int(p, QStringLiteral("DisplayWidth"), A->DisplayWidth(), B->DisplayWidth());
    // Both bounds are copied before either is compared, so the two lines that follow describe the
    // final range.
    Sync(prop, A->MinValue(), B->MinValue(), [&](double v) { A->SetMinValue(v); });
    Sync(prop, A->MaxValue(), B->MaxValue(), [&](double v) { A->SetMaxValue(v); });
    Float(p, QStringLiteral("MinValue"), A->MinValue(), B->MinValue());
    Float(p, QStringLiteral("MaxValue"), A->MaxValue(), B->MaxValue());
    Sync(prop, A->Style(), B->Style(), [&](TDomainKW_Style v) { A->SetStyle(v); });
    Sync(prop, A->LookupSortOrder(), B->LookupSortOrder(), [&](TDomainLookupSortOrderKW v) { A->SetLookupSortOrder(v); });
    Enum(p, QStringLiteral("Style"), A->Style(), B->Style());
    Enum(p, QStringLiteral("LookupSortOrder"), A->LookupSortOrder(), B->LookupSortOrder());
    Flag(p, QStringLiteral("Used"), A->Used(), B->Used());
    Flag(p, QStringLiteral("VirtualDom"), A->VirtualDom(), B->VirtualDom());
    Sync(prop, A->UserButton(), B->UserButton(), [&](bool v) { A->SetUserButton(v); });
    Flag(p, QStringLiteral("UserButton"), A->UserButton(), B->UserButton());
    // The links point to objects inside their own model, so the pointers would differ even for
    // equal models. The "Entity/Column" paths are compared instead, and two domains without a
    // lookup both give an empty path.
    const QString lookupA = ColumnPath(A->LookupAttributeLink());
    const QString lookupB = ColumnPath(B->LookupAttributeLink());
    if (!SameIgnoringCase(lookupA, lookupB)) {
        // In property synchronisation mode an extra line says that the link is left as it is; the
        // difference itself is written in either case.
        if (Has(prop))
            out << p + QStringLiteral(" / cannot be overwritten by a Modelsmith synch process!");
        out << p + QStringLiteral(" / LookupAttributeLink : ") + lookupA + QStringLiteral("<>") + lookupB;
    }
    // The decision rests on the resulting class name, but what gets copied is the stored field.
    // Both results are read again for the report, so a difference that copying the field did not
    // remove still appears. This is why Sync, which compares and copies the same value, is not
    // used here.
    if (Has(cls) && A->AttrLinkBaseClassNameResult() != B->AttrLinkBaseClassNameResult())
        A->AttrLinkBaseClassName = B->AttrLinkBaseClassName;
    Text(p, QStringLiteral("AttrLinkBaseClassName"), A->AttrLinkBaseClassNameResult(), B->AttrLinkBaseClassNameResult());
    if (Has(cls) && A->AttrLinkObjClassNameResult() != B->AttrLinkObjClassNameResult())
        A->AttrLinkObjClassName = B->AttrLinkObjClassName;
    Text(p, QStringLiteral("AttrLinkObjClassName"), A->AttrLinkObjClassNameResult(), B->AttrLinkObjClassNameResult());
    // This name has no separate result method, so the field itself is compared and copied through
    // Sync.
    Sync(cls, A->AttrLinkUserClassName, B->AttrLinkUserClassName, [&](const QString& v) { A->AttrLinkUserClassName = v; });
    Text(p, QStringLiteral("AttrLinkUserClassName"), A->AttrLinkUserClassName, B->AttrLinkUserClassName);
    Warn(p, !SameIgnoringCase(A->ValueListTypeName(), B->ValueListTypeName()));
    Text(p, QStringLiteral("ValueListTypeName"), A->ValueListTypeName(), B->ValueListTypeName());
    // The extended prefix tells value list lines apart from those of the domain itself.
    ValueLists(p + QStringLiteral(" / ValueList"), A, B);
    NoGenAndModuleExt(p, A, B);
    Warn(p, A->IncludeProjectAlias() != B->IncludeProjectAlias());
    Text(p, QStringLiteral("IncludeProjectAlias"), A->IncludeProjectAlias(), B->IncludeProjectAlias());
}

// Compares the value lists of two domains, first as a whole and then item by item. Either list may
// be null, and two null lists count as equal.
void Comparer::ValueLists(const QString& P, const TDomainKW* A, const TDomainKW* B)
{
    const TDomainValueListKW* la = A->ValueList();
    const TDomainValueListKW* lb = B->ValueList();
    if (!la && !lb)
        return;
    if (!la || !lb) {
        // Names the side that lacks the list: if this model has one, the other model is named,
        // otherwise this model. Here, unlike with Missing, a gap in this model is reported too.
        const QString missingIn = la ? otherName : me.ProjectDefNameForCompareFeedback();
        out << P + QStringLiteral(" / domain value is missing in ") + missingIn;
        return;
    }
    Int(P, QStringLiteral("No of elements in value list"), la->ItemsCount(), lb->ItemsCount());
    Text(P, QStringLiteral("TypeItemPrefix"), la->TypeItemPrefix(), lb->TypeItemPrefix());
    // With different counts the items are not compared. Lists of 3 and 4 items give the count line
    // "3<>4" and no line for single items.
    if (la->ItemsCount() != lb->ItemsCount())
        return;
    // Items are paired by key, so the same items in another order give no difference.
    for (const TDomainValueListItemKW* item : *la) {
        const TDomainValueListItemKW* o = lb->GetItemByKey(item->Key(), false);
        if (!o) {
            out << P + QStringLiteral(" / missing item for Key ") + u'\'' + item->Key() + QStringLiteral("' in ")
                       + otherName;
            // Without a partner there is nothing to compare, and going on would dereference null.
            continue;
        }
        const QString ip = P + QStringLiteral(" / Key: '") + item->Key() + u'\'';
        Text(ip, QStringLiteral("TypeName"), item->TypeName(), o->TypeName());
        // The sets of special types are turned into text first, so that a difference shows both
        // sets in readable form.
        Text(ip, QStringLiteral("SpecialType"), DomainValueListItemSpecialTypeSetToStr(item->SpecialType()),
             DomainValueListItemSpecialTypeSetToStr(o->SpecialType()));
        Text(ip, QStringLiteral("DescText"), item->DescText(), o->DescText());
        Text(ip, QStringLiteral("HintText"), item->HintText(), o->HintText());
        Text(ip, QStringLiteral("Tag"), item->Tag(), o->Tag());
    }
}

// Compares two attributes that share entity and attribute name. Labels and the four display and
// edit flags can be synchronised; the key, index and required flags and the domain are only
// reported.
void Comparer::Attribute(TAttributeGenKW* A, TAttributeGenKW* B)
{
    if (OnlyMissing())
        return;
    const QString p = QStringLiteral("Entity: ") + (A->Entity() ? A->Entity()->Name() : QString())
                      + QStringLiteral(" / Attribute: ") + A->Name();
    const Mode prop = Mode::mtacmp_SyncSchemabankProp;
    Labels(p, A, B);
    // All four flags are copied before the first is compared, so the lines below show the state
    // after the last setter has run.
    Sync(prop, A->ShowBrow(), B->ShowBrow(), [&](bool v) { A->SetShowBrow(v); });
    Sync(prop, A->ShowAssi(), B->ShowAssi(), [&](bool v) { A->SetShowAssi(v); });
    Sync(prop, A->Edit(), B->Edit(), [&](bool v) { A->SetEdit(v); });
    Sync(prop, A->EditInsOnly(), B->EditInsOnly(), [&](bool v) { A->SetEditInsOnly(v); });
    Flag(p, QStringLiteral("ShowBrow"), A->ShowBrow(), B->ShowBrow());
    Flag(p, QStringLiteral("ShowAssi"), A->ShowAssi(), B->ShowAssi());
    Flag(p, QStringLiteral("Edit"), A->Edit(), B->Edit());
    Flag(p, QStringLiteral("EditInsOnly"), A->EditInsOnly(), B->EditInsOnly());
    Flag(p, QStringLiteral("Required"), A->Required(), B->Required());
    Flag(p, QStringLiteral("PKey"), A->PKey(), B->PKey());
    Flag(p, QStringLiteral("FKey"), A->FKey(), B->FKey());
    Flag(p, QStringLiteral("UsedInIndex"), A->UsedInIndex(), B->UsedInIndex());
    // An attribute may have no domain; its name then counts as empty, and a domain on one side
    // only appears as a change.
    const QString da = A->Domain() ? A->Domain()->Name() : QString();
    const QString db = B->Domain() ? B->Domain()->Name() : QString();
    // The comparison is exact, so a domain name that differs only in case is reported as changed,
    // with both names.
    if (da != db)
        out << p + QStringLiteral(" / domain changed: ") + da + QStringLiteral("<>") + db;
    // Runs even if the domain names are equal, so a domain whose definition changed under the same
    // name shows up at each attribute that uses it, for example as "changed Len 10<>20".
    if (A->Domain() && B->Domain()) {
        Enum(p, QStringLiteral("changed DomType"), A->Domain()->DomType(), B->Domain()->DomType());
        Enum(p, QStringLiteral("changed DomSubType"), A->Domain()->DomSubType(), B->Domain()->DomSubType());
        Int(p, QStringLiteral("changed Len"), A->Domain()->Len(), B->Domain()->Len());
        Int(p, QStringLiteral("changed Dec"), A->Domain()->Dec(), B->Domain()->Dec());
    }
}

// Compares two entities of the same name, then pairs their columns and indexes by name and passes
// each pair to Column or Index. The column and index loops also run in the only-missing mode,
// because absent columns and indexes have to be found there; Column and Index return at once in
// that mode.
void Comparer::Entity(TEntityGenKW* A, TEntityGenKW* B)
{
    const QString p = QStringLiteral("Entity: ") + A->Name();
    const Mode prop = Mode::mtacmp_SyncSchemabankProp;
    const Mode cls = Mode::mtacmp_SyncSchemabankClassProp;
    if (!OnlyMissing()) {
        Enum(p, QStringLiteral("ObjType"), A->ObjType(), B->ObjType());
        Text(p, QStringLiteral("Name"), A->Name(), B->Name());
        // Handled here rather than through Labels, which also needs a short label, a unit label
        // and a hint.
        if (!Has(Mode::mtacmp_CompareSkipLbl)) {
            Sync(Mode::mtacmp_SyncSchemabankLbl, A->Lbl(), B->Lbl(), [&](const QString& v) { A->SetLbl(v); });
            Text(p, QStringLiteral("Lbl"), A->Lbl(), B->Lbl());
        }
        Warn(p, !SameIgnoringCase(A->Tag(), B->Tag()));
        Text(p, QStringLiteral("Tag"), A->Tag(), B->Tag());
        Sync(prop, A->AssistType(), B->AssistType(), [&](TAssistStyleKW v) { A->SetAssistType(v); });
        Enum(p, QStringLiteral("AssistType"), A->AssistType(), B->AssistType());
        Sync(prop, A->AssistDSType(), B->AssistDSType(), [&](TDataSetTypeKW v) { A->SetAssistDSType(v); });
        Enum(p, QStringLiteral("AssistDSType"), A->AssistDSType(), B->AssistDSType());
        Sync(prop, A->ResolveDSType(), B->ResolveDSType(), [&](TDataSetTypeKW v) { A->SetResolveDSType(v); });
        Enum(p, QStringLiteral("ResolveDSType"), A->ResolveDSType(), B->ResolveDSType());
        Sync(prop, A->SyncFieldOrder(), B->SyncFieldOrder(), [&](bool v) { A->SetSyncFieldOrder(v); });
        Flag(p, QStringLiteral("SyncFieldOrder"), A->SyncFieldOrder(), B->SyncFieldOrder());
        Sync(prop, A->AssistIncSearch(), B->AssistIncSearch(), [&](bool v) { A->SetAssistIncSearch(v); });
        Flag(p, QStringLiteral("AssistIncSearch"), A->AssistIncSearch(), B->AssistIncSearch());

        // A link to another entity is compared by name, because each model points to its own
        // objects. No link gives an empty name.
        const auto arName = [](const TEntityKW* e) {
            return e->AssistResolveEntity() ? e->AssistResolveEntity()->Name() : QString();
        };
        // The name must be looked up in this model; storing the other model's pointer would tie
        // the two models together. An empty name clears the link. If this model has no entity of
        // that name, the link does not take the new name and the line below still reports the
        // difference.
        if (!SameIgnoringCase(arName(A), arName(B)) && Has(prop))
            A->SetAssistResolveEntity(arName(B).isEmpty() ? nullptr : me.GetEntityByName(arName(B)));
        if (!SameIgnoringCase(arName(A), arName(B)))
            out << p + QStringLiteral(" / AssistResolveEntity : ") + arName(A) + QStringLiteral("<>") + arName(B);
        // Pairs a stored class name with the method that gives the resulting name, so one loop can
        // serve four properties that follow the same rule.
        struct Effective
        {
            const char* name;
            QString TEntityGenKW::*stored;
            QString (TEntityGenKW::*result)() const;
        };
        // The first column is the label in the report. Stored field and result method in a row
        // must belong to the same property, since the loop decides on one and copies the other.
        static const Effective effective[] = {
            {"BaseClassName", &TEntityGenKW::BaseClassName, &TEntityGenKW::BaseClassNameResult},
            {"ObjClassName", &TEntityGenKW::ObjClassName, &TEntityGenKW::ObjClassNameResult},
            {"BaseListClassName", &TEntityGenKW::BaseListClassName, &TEntityGenKW::BaseListClassNameResult},
            {"ObjListClassName", &TEntityGenKW::ObjListClassName, &TEntityGenKW::ObjListClassNameResult},
        };
        for (const Effective& f : effective) {
            // As with the class names of domains, the resulting names decide whether to copy, the
            // stored field is what gets copied, and the report reads the results again afterwards.
            if (Has(cls) && (A->*f.result)() != (B->*f.result)())
                A->*f.stored = B->*f.stored;
            Text(p, QLatin1String(f.name), (A->*f.result)(), (B->*f.result)());
        }
        Sync(cls, A->UserClassName, B->UserClassName, [&](const QString& v) { A->UserClassName = v; });
        Text(p, QStringLiteral("UserClassName"), A->UserClassName, B->UserClassName);
        Sync(cls, A->UserListClassName, B->UserListClassName, [&](const QString& v) { A->UserListClassName = v; });
        Text(p, QStringLiteral("UserListClassName"), A->UserListClassName, B->UserListClassName);
        NoGenAndModuleExt(p, A, B);
    }

    // The warning compares the values themselves, while the line after it shows both as text.
    Warn(p, A->ExtendedDataType() != B->ExtendedDataType());
    Text(p, QStringLiteral("ExtendedDataType"), A->ExtendedDataTypeAsString(), B->ExtendedDataTypeAsString());
    // The discriminator is compared through its column name, empty if there is none, as the link
    // objects belong to different models.
    const QString discA = A->DiscriminatorAttributeLink() ? A->DiscriminatorAttributeLink()->Name() : QString();
    const QString discB = B->DiscriminatorAttributeLink() ? B->DiscriminatorAttributeLink()->Name() : QString();
    Warn(p, !SameIgnoringCase(discA, discB));
    Text(p, QStringLiteral("DiscriminatorAttributeLink"), discA, discB);
    Warn(p, A->DiscriminatorKeyValue() != B->DiscriminatorKeyValue());
    Text(p, QStringLiteral("DiscriminatorKeyValue"), A->DiscriminatorKeyValue(), B->DiscriminatorKeyValue());
    Warn(p, A->IncludeProjectAlias() != B->IncludeProjectAlias());
    Text(p, QStringLiteral("IncludeProjectAlias"), A->IncludeProjectAlias(), B->IncludeProjectAlias());

    if (!OnlyMissing()) {
        Int(p, QStringLiteral("AttributeLinks Count"), A->AttributeLinksCount(), B->AttributeLinksCount());
        // Checks this model alone for repeated column names, since the pairing below goes by name.
        // Starting the inner loop at i + 1 tests each pair once; a name that occurs three times
        // therefore gives three lines.
        for (int i = 0; i < A->AttributeLinksCount(); ++i)
            for (int j = i + 1; j < A->AttributeLinksCount(); ++j)
                if (A->GetAttributeLinks(i)->Name() == A->GetAttributeLinks(j)->Name())
                    out << p + QStringLiteral(" / Attribute ") + A->GetAttributeLinks(i)->Name()
                               + QStringLiteral(" not unique!");
    }
    // Walks this model's columns only. A column that exists just in the other entity shows up
    // through the count above, not through a line of its own.
    for (int i = 0; i < A->AttributeLinksCount(); ++i) {
        TAttributeLinkGenKW* col = A->GetAttributeLinks(i);
        auto* o = static_cast<TAttributeLinkGenKW*>(B->GetAttributeLinkByName(col->Name()));
        if (o)
            Column(p + QStringLiteral(" / Attribute: ") + col->Name(), col, o);
        else
            Missing(p + QStringLiteral(" / Attribute ") + col->Name());
    }
    if (!OnlyMissing()) {
        // Only the positions that both entities have are compared, which keeps the index valid on
        // the shorter side.
        const int n = std::min(A->AttributeLinksCount(), B->AttributeLinksCount());
        for (int i = 0; i < n; ++i)
            if (!SameIgnoringCase(A->GetAttributeLinks(i)->Name(), B->GetAttributeLinks(i)->Name())) {
                out << p + QStringLiteral(" / Attribute not same sequence order! Position ") + QString::number(i);
                // One moved or inserted column shifts those after it, so only the first mismatch
                // is reported. Positions count from zero: A, B, C against A, C, B gives position
                // 1.
                break;
            }
        Int(p, QStringLiteral("Indexes Count"), A->IndexesCount(), B->IndexesCount());
        // The same check for repeated index names, again within this model only and with an exact
        // comparison.
        for (int i = 0; i < A->IndexesCount(); ++i)
            for (int j = i + 1; j < A->IndexesCount(); ++j)
                if (A->GetIndexes(i)->Name() == A->GetIndexes(j)->Name())
                    out << p + QStringLiteral(" / Index ") + A->GetIndexes(i)->Name() + QStringLiteral(" not unique!");
    }
    for (int i = 0; i < A->IndexesCount(); ++i) {
        const TIndexKW* index = A->GetIndexes(i);
        // The index at the same position is preferred if its name is equal, and only otherwise is
        // the name looked up. With repeated index names this pairs each one with its counterpart
        // at that position, where a lookup by name alone could not tell them apart. The position
        // test comes first, so the other list is not read past its end.
        const TIndexKW* o = i < B->IndexesCount() && B->GetIndexes(i)->Name() == index->Name()
                                ? B->GetIndexes(i)
                                : B->GetIndexByName(index->Name());
        if (o)
            Index(p + QStringLiteral(" / Index: ") + index->Name(), index, o);
        else
            Missing(p + QStringLiteral(" / Index ") + index->Name());
    }
}

// Compares one column of an entity. The caller's prefix already names the entity and the column,
// so it is passed on unchanged to the helpers.
void Comparer::Column(const QString& P, TAttributeLinkGenKW* A, TAttributeLinkGenKW* B)
{
    if (OnlyMissing())
        return;
    const Mode prop = Mode::mtacmp_SyncSchemabankProp;
    Text(P, QStringLiteral("Name"), A->Name(), B->Name());
    Enum(P, QStringLiteral("ObjLinkType"), A->ObjLinkType(), B->ObjLinkType());
    Labels(P, A, B);
    Sync(prop, A->SearchUpperCase(), B->SearchUpperCase(), [&](bool v) { A->SetSearchUpperCase(v); });
    Flag(P, QStringLiteral("SearchUpperCase"), A->SearchUpperCase(), B->SearchUpperCase());
    Sync(prop, A->ResolveIncFunc(), B->ResolveIncFunc(), [&](bool v) { A->SetResolveIncFunc(v); });
    Flag(P, QStringLiteral("ResolveIncFunc"), A->ResolveIncFunc(), B->ResolveIncFunc());
    Sync(prop, A->ResolveWidth(), B->ResolveWidth(), [&](quint8 v) { A->SetResolveWidth(v); });
    Int(P, QStringLiteral("ResolveWidth"), A->ResolveWidth(), B->ResolveWidth());
    Sync(prop, A->ShowBrow(), B->ShowBrow(), [&](bool v) { A->SetShowBrow(v); });
    Flag(P, QStringLiteral("ShowBrow"), A->ShowBrow(), B->ShowBrow());
    Sync(prop, A->ShowAssi(), B->ShowAssi(), [&](bool v) { A->SetShowAssi(v); });
    Flag(P, QStringLiteral("ShowAssi"), A->ShowAssi(), B->ShowAssi());
    // Reported without being synchronised, unlike the flags around it; the same holds for the
    // required and key flags below.
    Flag(P, QStringLiteral("ShowResolve"), A->ShowResolve(), B->ShowResolve());
    Sync(prop, A->Edit(), B->Edit(), [&](bool v) { A->SetEdit(v); });
    Flag(P, QStringLiteral("Edit"), A->Edit(), B->Edit());
    Sync(prop, A->EditInsOnly(), B->EditInsOnly(), [&](bool v) { A->SetEditInsOnly(v); });
    Flag(P, QStringLiteral("EditInsOnly"), A->EditInsOnly(), B->EditInsOnly());
    Flag(P, QStringLiteral("Required"), A->Required(), B->Required());
    Flag(P, QStringLiteral("PKey"), A->PKey(), B->PKey());
    Flag(P, QStringLiteral("FKey"), A->FKey(), B->FKey());
    // Both parent links must exist before their names can be read.
    if (A->FKeyAttrLink_Parent() && B->FKeyAttrLink_Parent())
        Text(P, QStringLiteral("FKeyAttrLink_Parent"), A->FKeyAttrLink_Parent()->Name(), B->FKeyAttrLink_Parent()->Name());
    // The resolve link is compared by the name of its target column, empty if there is none.
    const auto resolveName = [](const TAttributeLinkKW* l) {
        return l->ResolveAttributeLink() ? l->ResolveAttributeLink()->Name() : QString();
    };
    if (!SameIgnoringCase(resolveName(A), resolveName(B)) && Has(prop)) {
        // The target belongs to the other model, so its counterpart is searched here in two steps:
        // the entity by name, then the column within it. If the link, its entity or the
        // counterpart is absent, null is set. Synchronisation does not rename entities or columns,
        // so the result does not depend on which entities were processed before.
        const TAttributeLinkKW* target = B->ResolveAttributeLink();
        const TEntityKW* ent = target && target->Entity() ? me.GetEntityByName(target->Entity()->Name()) : nullptr;
        A->SetResolveAttributeLink(
            ent ? static_cast<TAttributeLinkGenKW*>(ent->GetAttributeLinkByName(target->Name())) : nullptr);
    }
    // The names are read again after the possible assignment, so a target that could not be found
    // in this model is still reported.
    if (!SameIgnoringCase(resolveName(A), resolveName(B)))
        out << P + QStringLiteral(" / ResolveAttributeLink : ") + resolveName(A) + QStringLiteral("<>") + resolveName(B);
    if (Has(Mode::mtacmp_SyncSchemabankClassProp))
        A->SetClassOptions(B->ClassOptions());
    // The line states only that the options differ, without listing the two sets.
    if (A->ClassOptions() != B->ClassOptions())
        out << P + QStringLiteral(": AttributeLink-Class-Generation sets-Options changed!");
}

// Compares two indexes of the same name. The members are compared by position, because the order
// of columns is part of an index's definition.
void Comparer::Index(const QString& P, const TIndexKW* A, const TIndexKW* B)
{
    if (OnlyMissing())
        return;
    Text(P, QStringLiteral("Name"), A->Name(), B->Name());
    Enum(P, QStringLiteral("Typ"), A->Typ(), B->Typ());
    Flag(P, QStringLiteral("Unique"), A->Unique(), B->Unique());
    Int(P, QStringLiteral("IndexMembers Count"), A->IndexMembersCount(), B->IndexMembersCount());
    for (int i = 0; i < A->IndexMembersCount(); ++i) {
        // Reads a member's column name for either index and gives an empty string when the
        // position does not exist or the member has no column. This lets the loop run over this
        // model's members even if the other index is shorter: X, Y against X alone gives
        // "IndexMember[1].Name : Y<>" with nothing after it. Surplus members of the other index
        // show up in the count.
        const auto name = [](const TIndexKW* AIndex, int AAt) {
            const TIndexMemberKW* m = AAt < AIndex->IndexMembersCount() ? AIndex->GetIndexMembers(AAt) : nullptr;
            return m && m->AttributeLink() ? m->AttributeLink()->Name() : QString();
        };
        if (!SameIgnoringCase(name(A, i), name(B, i)))
            out << P + QStringLiteral(" / IndexMember[") + QString::number(i) + QStringLiteral("].Name : ") + name(A, i)
                       + QStringLiteral("<>") + name(B, i);
    }
}

// The pair was matched by entities and columns, so only the properties are left to compare. Rules,
// type and cardinality are turned into text first, so that the report shows words instead of
// ordinals.
void Comparer::Relat(const QString& P, const TRelatKW* A, const TRelatKW* B)
{
    if (OnlyMissing())
        return;
    Text(P, QStringLiteral("Typ"), RelatTypeToStr(A->Typ()), RelatTypeToStr(B->Typ()));
    Text(P, QStringLiteral("ParentDeleteRule"), RelatRuleToStr(A->ParentDeleteRule()), RelatRuleToStr(B->ParentDeleteRule()));
    Text(P, QStringLiteral("ParentInsertRule"), RelatRuleToStr(A->ParentInsertRule()), RelatRuleToStr(B->ParentInsertRule()));
    Text(P, QStringLiteral("ParentUpdateRule"), RelatRuleToStr(A->ParentUpdateRule()), RelatRuleToStr(B->ParentUpdateRule()));
    Text(P, QStringLiteral("ChildDeleteRule"), RelatRuleToStr(A->ChildDeleteRule()), RelatRuleToStr(B->ChildDeleteRule()));
    Text(P, QStringLiteral("ChildInsertRule"), RelatRuleToStr(A->ChildInsertRule()), RelatRuleToStr(B->ChildInsertRule()));
    Text(P, QStringLiteral("ChildUpdateRule"), RelatRuleToStr(A->ChildUpdateRule()), RelatRuleToStr(B->ChildUpdateRule()));
    Text(P, QStringLiteral("Cardinality"), RelatCardinalityToStr(A->Cardinality()), RelatCardinalityToStr(B->Cardinality()));
    Int(P, QStringLiteral("CardinalityExactlyNo"), A->CardinalityExactlyNo(), B->CardinalityExactlyNo());
    Flag(P, QStringLiteral("NoNulls"), A->NoNulls(), B->NoNulls());
}

// Compares two security areas with the same SecID. The descriptions can be copied under the
// security synchronisation mode, each one before its comparison.
void Comparer::SecurityArea(TSecurityAreaGenKW* A, TSecurityAreaGenKW* B)
{
    if (OnlyMissing())
        return;
    const QString p = QStringLiteral("SecurityArea: ") + A->SecID();
    const Mode sec = Mode::mtacmp_SyncSchemabankSecurity;
    Sync(sec, A->SecDescr(), B->SecDescr(), [&](const QString& v) { A->SetSecDescr(v); });
    Text(p, QStringLiteral("SecDescr"), A->SecDescr(), B->SecDescr());
    // The sort number is left as it is even when security is synchronised, so an extra line says
    // so before the difference itself is reported.
    if (A->SortID() != B->SortID() && Has(sec))
        out << p + QStringLiteral(" / Sort No will not be synched by Modelsmith!");
    Int(p, QStringLiteral("SortID"), A->SortID(), B->SortID());
    Sync(sec, A->Spez1Descr(), B->Spez1Descr(), [&](const QString& v) { A->SetSpez1Descr(v); });
    Text(p, QStringLiteral("Spez1Descr"), A->Spez1Descr(), B->Spez1Descr());
    Sync(sec, A->Spez2Descr(), B->Spez2Descr(), [&](const QString& v) { A->SetSpez2Descr(v); });
    Text(p, QStringLiteral("Spez2Descr"), A->Spez2Descr(), B->Spez2Descr());
    Sync(sec, A->Spez3Descr(), B->Spez3Descr(), [&](const QString& v) { A->SetSpez3Descr(v); });
    Text(p, QStringLiteral("Spez3Descr"), A->Spez3Descr(), B->Spez3Descr());
}

} // namespace

// Entry point for comparing this model with another. The temporary Comparer lives only for this
// call. Lines are added to the caller's list without clearing it, and with synchronisation modes
// in the set the call changes model data as well as reporting. Because the walk follows this
// model's objects, finding those that exist only in the other one takes a second call with the two
// models exchanged.
void TModelsmithKW::CompareToMeta(TModelsmithKW& oMeta, QStringList& AStrings, TMetaCompareModeSetKW AMode)
{
    Comparer(*this, oMeta, AStrings, AMode).Run();
}
