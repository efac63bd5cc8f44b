// Source generation from a generator model: the identifier headers and the C++ classes that bind an
// application to its meta model (column values and enumerations of domains, entity objects and lists,
// the object pool). Headers are included by the application's own units; implementation files are
// compiled on their own and include the application headers the caller names, because they refer to the
// hand-written classes that extend generated bases.
#include "generator/kwMetObjGen.h"

#include "Exception.h"
#include "utils/kwError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

using DT = TDomainKW_Type;
using ST = TDomainKW_SubType;
using ClassOpt = TAttributeLinkKWClassOptKW;

namespace {

// Text of one generated file, line by line.
class Lines
{
public:
    // Each call adds one line feed, so an empty QString makes a blank line. Line feeds inside the
    // text are kept as they are: a text that already ends in one, such as the result of
    // HeaderStart, leaves a blank line after it, and several lines can be passed in one call.
    Lines& operator<<(const QString& ALine)
    {
        FText += ALine;
        FText += u'\n';
        return *this;
    }
    const QString& Text() const { return FText; }

private:
    QString FText;
};

// Turns a text into a C++ string literal with its quotes. Backslashes are doubled before the
// quotes are escaped; the other order would double the backslashes just added. The text a"b\c
// becomes "a\"b\\c".
QString Quoted(const QString& AText)
{
    QString q = AText;
    q.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return u'"' + q + u'"';
}

// Decides how the keys of a value list are emitted: as text literals compared in a chain of ifs,
// or as bare constants used as case labels.
bool IsValueListString(const TDomainKW* ADom)
{
    return ADom->DomType() == DT::DomainKW_Type_String;
}

// The names of one domain's generated code.
struct DomNames
{
    // D is the alias for the domain and S the type it stands for. T is what users of a column see:
    // the enumeration if there is a value list, otherwise D. E is the class that converts between
    // T and the stored key, W the word after GetAs and SetAs, V the type these two work with, and
    // GV the variable holding the hooked value list. AB, AO and AU are the base, the generated and
    // the user class of the value object; AO and AU may be the same name.
    QString D, S, T, E, W, V, GV, AO, AU, AB;
    bool HasList = false;
    // Set for Blob domains. Their value is an object owned by the value class, so no SetValue or
    // SetAs is generated and an entity's setter copies into that object instead.
    bool ObjectValued = false;
    bool IsString = false;
};

// How a column's value is passed in: texts by reference.
QString ParamType(const DomNames& ADom)
{
    // Both tests are needed: a domain over texts with a value list is passed as its enumeration,
    // which goes by value like a number.
    return ADom.IsString && !ADom.HasList ? QStringLiteral("const ") + ADom.T + u'&' : ADom.T;
}

// Derives the names from the base type first and lets the subtype correct them afterwards. It
// raises for a base type outside the table, also when it is reached through a generated column of
// an entity, and files of earlier name extensions may already be on disk by then.
DomNames NamesOf(const TDomainGenKW* ADom)
{
    DomNames n;
    const QString id = ADom->IdentifierName();
    n.D = CodeGenCfg().ClassPrefixDomain + id;
    n.HasList = ADom->ValueList() != nullptr;
    n.T = n.HasList ? ADom->ValueListTypeName() : n.D;
    // The question mark cannot be part of an identifier. Callers test for a value list before they
    // use E; if one did not, the generated code would fail to compile instead of calling something
    // unintended.
    n.E = n.HasList ? n.T + QStringLiteral("_Enum") : QStringLiteral("?");
    n.GV = u'g' + n.T + QStringLiteral("_ValueList");
    n.AO = ADom->AttrLinkObjClassNameResult();
    n.AU = ADom->AttrLinkUserClassNameResult();
    n.AB = ADom->AttrLinkBaseClassNameResult();
    // Accessor word and value type by base type.
    struct TypeWords
    {
        DT Type;
        const char* W;
        const char* V;
    };
    static constexpr TypeWords words[] = {
        {DT::DomainKW_Type_String, "String", "QString"},    {DT::DomainKW_Type_Memo, "String", "QString"},
        {DT::DomainKW_Type_Bit, "Boolean", "bool"},         {DT::DomainKW_Type_Float, "Float", "double"},
        {DT::DomainKW_Type_Integer, "Integer", "qint32"},   {DT::DomainKW_Type_Date, "DateTime", "TDateTime"},
        {DT::DomainKW_Type_Time, "DateTime", "TDateTime"},  {DT::DomainKW_Type_DateTime, "DateTime", "TDateTime"},
        {DT::DomainKW_Type_Blob, "BlobObj", "TBlobObjKW*"},
    };
    const auto found =
        std::find_if(std::begin(words), std::end(words), [&](const TypeWords& w) { return w.Type == ADom->DomType(); });
    // SchemabankError must not return here: the lines below read through found, which in this case
    // points past the end of the table.
    if (found == std::end(words))
        // Binary, abstract data types and unknown types have no value class in this generator.
        SchemabankError(QStringLiteral("Class generation: domain %1 has the type %2, for which no value class can be "
                                       "generated")
                            .arg(ADom->Name(), ADom->DomTypeAsString()));
    n.W = QLatin1String(found->W);
    n.V = n.S = QLatin1String(found->V);
    // Integer64 replaces the word and both types, giving GetAsInt64 with qint64. Integer16 changes
    // only S: the alias becomes qint16 while the accessors stay GetAsInteger and SetAsInteger with
    // qint32, so the conversion between the two widths happens in the generated GetValue and
    // SetValue.
    if (ADom->DomSubType() == ST::DomainKW_SubType_Integer64) {
        n.W = QStringLiteral("Int64");
        n.V = n.S = QStringLiteral("qint64");
    } else if (ADom->DomSubType() == ST::DomainKW_SubType_Integer16) {
        n.S = QStringLiteral("qint16");
    }
    // Read from V after the subtype has been applied, so Memo domains count as texts too and are
    // passed by reference.
    n.IsString = n.V == QLatin1String("QString");
    n.ObjectValued = ADom->DomType() == DT::DomainKW_Type_Blob;
    return n;
}

// The names of one column's generated members.
struct ColNames
{
    // Pty and ObjPty name the plain accessors, Getter, ObjGetter and Setter the members that may
    // be virtual. Directive carries its trailing blank and Suffix its leading one, so either can
    // be empty without leaving a stray blank in the declaration.
    QString Pty, ObjPty, Getter, ObjGetter, Setter, Directive, Suffix;
    // Position among the generated columns, which is not the index among the entity's attribute
    // links once a column is left out.
    int GenPos = -1;
    bool Public = false;
};

// Only the plain accessors avoid the reserved words. A column Active gets the accessor Activex
// and, with the configured suffix, its object accessor, while the getter and setter remain
// GetActive and SetActive because their prefix already sets them apart.
ColNames NamesOf(const TAttributeLinkGenKW* ALink, int AGenPos)
{
    // Compared without regard to case, so a column ACTIVE is renamed as well and becomes ACTIVEx.
    // The entries differ from each other, so at most one x is added.
    static const QStringList reserved = {
        QStringLiteral("IsNull"),  QStringLiteral("Active"), QStringLiteral("Marked"), QStringLiteral("Modified"),
        QStringLiteral("IsEmpty"), QStringLiteral("Equal"),  QStringLiteral("InScope")};
    ColNames n;
    const QString name = ALink->Name();
    n.Pty = name;
    for (const QString& r : reserved)
        if (name.compare(r, Qt::CaseInsensitive) == 0)
            n.Pty += u'x';
    n.ObjPty = n.Pty + CodeGenCfg().ClassAttrObjSuffix;
    n.Getter = QStringLiteral("Get") + name;
    n.ObjGetter = n.Getter + CodeGenCfg().ClassAttrObjSuffix;
    n.Setter = QStringLiteral("Set") + name;
    const TAttributeLinkKWClassOptSetKW opts = ALink->ClassOptions();
    // The two options are tested separately. With both set, the member is declared with virtual in
    // front and override behind, which C++ accepts.
    if (opts.Contains(ClassOpt::alcloSetGetVirtualProtected))
        n.Directive = QStringLiteral("virtual ");
    if (opts.Contains(ClassOpt::alcloSetGetOverrideProtected))
        n.Suffix = QStringLiteral(" override");
    n.GenPos = AGenPos;
    n.Public = opts.Contains(ClassOpt::alcloPtyPublic);
    return n;
}

// A column that fails this test gets no accessors and no value object, but it keeps its place in
// the entity's attribute links. Code that addresses links by index must therefore go on counting
// it.
bool Generated(const TAttributeLinkGenKW* ALink)
{
    return !ALink->ClassOptions().Contains(ClassOpt::alcloNoGen);
}

// Used both where the index header defines the constant and where the entity classes refer to it,
// so the two spellings agree.
QString EntityConst(const TEntityKW* AEnt)
{
    return CodeGenCfg().ConstPrefixEntity + AEnt->Name();
}

// Gives the name of the list's item accessor. If the configured prefix were TE, the user class
// TECustomer would give Customer; a class name without the prefix is used whole.
QString ObjNameResult(const TEntityGenKW* AEnt)
{
    const QString u = AEnt->UserClassNameResult();
    const QString prefix = CodeGenCfg().ClassPrefixEntity;
    return u.startsWith(prefix) ? u.mid(prefix.size()) : u;
}

// The text depends on the argument alone and holds no time of generation. A second run over an
// unchanged model therefore yields equal bytes, which WriteCodeGenFile needs to leave a file
// alone.
QString HeaderStart(const QString& AFirstLine)
{
    return QStringLiteral("// %1\n// Generated at build time from the meta model: edit the model, not this file.\n")
        .arg(AFirstLine);
}

} // namespace

// ---- the run ----

void TModelsmithKW::CheckCodeGenDir(const QString& ACodeGenDir)
{
    // Stored before the checks, because CodeGenFileName builds its paths from the member. After a
    // failed check the member still holds the rejected path.
    FCodeGenDir = ACodeGenDir;
    if (FCodeGenDir.isEmpty())
        SchemabankError(QStringLiteral("CodeGenDir has to be defined for this action"));
    // False for a plain file of that name as well as for a missing path. The directory is not
    // created here; the caller has to provide it.
    if (!QFileInfo(FCodeGenDir).isDir())
        SchemabankError(QStringLiteral("Project \"Code Generation Directory\" does not exist!\n") + FCodeGenDir +
                        QStringLiteral("\nplease create directory first"));
}

// For a project Shop, the extension _a and the suffix _entobj_intf.h the file is
// Shop_a_entobj_intf.h. An empty extension simply drops out, as in Shop_dom_idx.h.
QString TModelsmithKW::CodeGenFileName(const QString& AExt, const QString& ASuffix) const
{
    return QDir(FCodeGenDir).filePath(ProjectDefName() + AExt + ASuffix);
}

void TModelsmithKW::WriteCodeGenFile(const QString& AFileName, const QString& AText)
{
    // Recorded before the comparison, so the list also names the files that turn out to be
    // unchanged.
    FCodeGenFiles << AFileName;
    const QByteArray bytes = AText.toUtf8();
    // Neither this file nor the one written below is opened in text mode, so the comparison is
    // byte for byte and the line ends are plain line feeds on each platform. A file that is
    // missing or cannot be read counts as changed.
    QFile current(AFileName);
    // An unchanged file keeps its time stamp, so what includes it is not rebuilt.
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return;
    // The file must not be held open while it is replaced, since Windows refuses that. Closing a
    // file that was never opened does nothing.
    current.close();
    // QSaveFile writes to a temporary file and puts it in place on commit. If opening, writing or
    // committing fails, the earlier file stays whole; the size comparison also catches a write
    // that was cut short.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Error rewriting: ") + AFileName + QStringLiteral(" / Message: ") +
                        file.errorString());
}

// Gives each domain, entity and attribute its position in the model as a constant. Items excluded
// from class generation are numbered too, because skipping them would shift the positions of those
// behind them. The generated entity headers include the entity file written here, so it must exist
// before they can be compiled.
void TModelsmithKW::WriteMetaFuncFiles(const QString& ACodeGenDir)
{
    CheckCodeGenDir(ACodeGenDir);
    const QString p = ProjectDefName();
    // AName returns the whole constant name for an index. If the entity prefix were ent, an entity
    // Customer at position 3 would give: inline constexpr int entCustomer = 3;
    const auto write = [&](const QString& ASuffix, const QString& AWhat, int ACount, const auto& AName) {
        Lines l;
        l << QStringLiteral("#pragma once")
          << HeaderStart(QStringLiteral("Project %1: Includefile for %2").arg(p, AWhat));
        for (int i = 0; i < ACount; ++i)
            l << QStringLiteral("inline constexpr int %1 = %2;").arg(AName(i)).arg(i);
        WriteCodeGenFile(CodeGenFileName(QString(), ASuffix), l.Text());
    };
    write(QStringLiteral("_dom_idx.h"), QStringLiteral("Domain-IDs"), DomainsCount(), [&](int i) {
        const TDomainGenKW* d = GetDomains(i);
        // The angle brackets of this name cannot stand in a C++ identifier, so a fixed word
        // replaces it.
        if (d->Name().compare(QStringLiteral("<DEFAULT>"), Qt::CaseInsensitive) == 0)
            return CodeGenCfg().ConstPrefixDomain + QStringLiteral("default");
        return CodeGenCfg().ConstPrefixDomain + d->IdentifierName();
    });
    write(QStringLiteral("_ent_idx.h"), QStringLiteral("Entity-IDs"), EntitiesCount(),
          [&](int i) { return EntityConst(GetEntities(i)); });
    write(QStringLiteral("_att_idx.h"), QStringLiteral("Attribute-IDs"), AttributesCount(), [&](int i) {
        const TAttributeGenKW* a = GetAttributes(i);
        // Attributes are numbered across the whole model, and two entities may have attributes of
        // the same name. The entity name in the middle keeps their constants apart.
        return CodeGenCfg().ConstPrefixAttribute + a->Entity()->Name() + u'_' + a->Name();
    });
}

void TModelsmithKW::ClassGeneration(const QString& ACodeGenDir, const QStringList& AImplIncludes)
{
    CheckCodeGenDir(ACodeGenDir);
    FCodeGenImplIncludes = AImplIncludes;
    // ClassGenerationPoolLink fills this list on the same object, and WriteDomainFiles copies it
    // into the domain headers. Without the clearing, a run after a pool link run would carry over
    // those includes.
    FCodeGenIntfIncludes.clear();
    // The three steps share FModuleFileNameExtList, but each fills it anew before reading it, so
    // none relies on what the one before left behind.
    WriteDomainFiles();
    WriteEntityFiles();
    WriteObjectPoolFiles();
}

// Replaces the list on each call, so a caller that needs the extensions of domains and entities
// together has to copy the first result, as WriteEntityFiles does. An empty extension is an entry
// like the others and leads to files named by project and suffix alone.
void TModelsmithKW::CollectModuleFileNameExts(bool AEntities)
{
    FModuleFileNameExtList.clear();
    const auto add = [&](const QString& AExt) {
        for (const QString& e : std::as_const(FModuleFileNameExtList))
            if (e.compare(AExt, Qt::CaseInsensitive) == 0)
                return;
        FModuleFileNameExtList << AExt;
    };
    if (AEntities) {
        for (int i = 0; i < EntitiesCount(); ++i)
            if (!GetEntities(i)->ClassNoGen)
                add(GetEntities(i)->ModuleFileNameExt());
    } else {
        for (int i = 0; i < DomainsCount(); ++i)
            if (!GetDomains(i)->ClassNoGen)
                add(GetDomains(i)->ModuleFileNameExt());
    }
    // The sorting makes the order of include lines and of the sections in the object pool
    // independent of the order in which the model first mentions an extension.
    std::sort(FModuleFileNameExtList.begin(), FModuleFileNameExtList.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
}

// The caller's includes come in the given order and ahead of those the writers add. The domain,
// entity, object pool and pool link sources do not include their own generated headers, so this
// list has to bring them in, together with the classes they build on.
QString TModelsmithKW::CodeGenImplHead(const QString& AFirstLine) const
{
    QString h = HeaderStart(AFirstLine);
    for (const QString& inc : FCodeGenImplIncludes)
        h += QStringLiteral("#include \"%1\"\n").arg(inc);
    return h;
}

// ---- domains ----

namespace {

// Emits the enumeration and its companion class. The enumerators carry no explicit values, so
// their ordinals follow the list order from 0, which the loop in HookToMeta relies on when it
// casts a number to the enumeration. Three items give HighOrd 2. The quint8 underneath has room
// for 256 items.
void WriteEnumDeclaration(Lines& h, const TDomainGenKW* d, const DomNames& n)
{
    const TDomainValueListKW* list = d->ValueList();
    h << QString() << QStringLiteral("enum class %1 : quint8 {").arg(n.T);
    for (int i = 0; i < list->ItemsCount(); ++i)
        h << QStringLiteral("    %1%2").arg(list->GetItems(i)->FullTypeName(), i + 1 < list->ItemsCount() ? "," : "");
    h << QStringLiteral("};") << QString() << QStringLiteral("class %1 : public TDomainValueListEnumKW").arg(n.E)
      << QStringLiteral("{") << QStringLiteral("public:")
      << QStringLiteral("    static constexpr int HighOrd = %1;").arg(list->ItemsCount() - 1)
      << QStringLiteral("    // The one instance through which the base's checks reach the class functions.")
      << QStringLiteral("    static const %1& Instance();").arg(n.E)
      << QStringLiteral("    QString ClassName() const override;")
      << QStringLiteral("    QString DomainName() const override;")
      << QStringLiteral("    TDomainValueListKW* DomainValueList() const override;")
      << QStringLiteral("    // Unknown stored values read as the default item; never fails.")
      << QStringLiteral("    static %1 %2ToType(%3 AValue);").arg(n.T, n.W, n.V)
      << QStringLiteral("    static %1 TypeTo%2(%3 AValue);").arg(n.V, n.W, n.T)
      << QStringLiteral("    static TDomainValueListItemKW* TypeToDomainValueListItem(%1 AValue);").arg(n.T)
      << QStringLiteral("    static QString TypeToDescText(%1 AValue);").arg(n.T)
      << QStringLiteral("    static void HookToMeta(const TMetaKW& AMeta);") << QStringLiteral("};") << QString();
}

void WriteEnumImplementation(Lines& c, const TDomainGenKW* d, const DomNames& n)
{
    const TDomainValueListKW* list = d->ValueList();
    // Without a marked default the first item takes its place, so the list needs at least one
    // item. The default answers unknown stored keys in one direction and values that are no
    // enumerator in the other.
    const TDomainValueListItemKW* def = list->DefaultItem() ? list->DefaultItem() : list->GetItems(0);
    const bool str = IsValueListString(d);
    // The key A of a text domain becomes QStringLiteral("A"); the key 1 of an integer domain stays
    // a bare 1, so that it can serve as a case label and as a return value.
    const auto lit = [&](const QString& AKey) {
        return str ? QStringLiteral("QStringLiteral(%1)").arg(Quoted(AKey)) : AKey;
    };
    const auto val = [&](const TDomainValueListItemKW* AItem) {
        return n.T + QStringLiteral("::") + AItem->FullTypeName();
    };
    // A static inside the function is made on the first call, so the instance is there no matter
    // in which order the application's units are initialised.
    c << QStringLiteral("const %1& %1::Instance()").arg(n.E) << QStringLiteral("{")
      << QStringLiteral("    static const %1 e;").arg(n.E) << QStringLiteral("    return e;") << QStringLiteral("}")
      << QString();
    c << QStringLiteral("QString %1::ClassName() const { return QStringLiteral(\"%1\"); }").arg(n.E) << QString();
    c << QStringLiteral("QString %1::DomainName() const { return QStringLiteral(%2); }").arg(n.E, Quoted(d->Name()))
      << QString();
    c << QStringLiteral("TDomainValueListKW* %1::DomainValueList() const { return %2; }").arg(n.E, n.GV) << QString();
    c << QStringLiteral("%1 %2::%3ToType(%4 AValue)").arg(n.T, n.E, n.W, n.V) << QStringLiteral("{");
    // C++ cannot switch over texts, hence the chain of ifs, in which the first equal key wins. The
    // value is trimmed first, so that "A  " as read from a padded column still matches the key A.
    if (str) {
        c << QStringLiteral("    AValue = TrimRightKW(AValue);");
        for (const TDomainValueListItemKW* item : *list)
            c << QStringLiteral("    if (AValue == %1)").arg(lit(item->Key()))
              << QStringLiteral("        return %1;").arg(val(item));
        c << QStringLiteral("    return %1;").arg(val(def));
    } else {
        // The keys become case labels just as the model spells them. They must therefore be
        // integral constants and differ from each other, or the generated file will not compile.
        c << QStringLiteral("    switch (AValue) {");
        for (const TDomainValueListItemKW* item : *list)
            c << QStringLiteral("    case %1:").arg(item->Key()) << QStringLiteral("        return %1;").arg(val(item));
        c << QStringLiteral("    default:") << QStringLiteral("        return %1;").arg(val(def))
          << QStringLiteral("    }");
    }
    c << QStringLiteral("}") << QString();
    c << QStringLiteral("%1 %2::TypeTo%3(%4 AValue)").arg(n.V, n.E, n.W, n.T) << QStringLiteral("{")
      << QStringLiteral("    switch (AValue) {");
    for (const TDomainValueListItemKW* item : *list)
        c << QStringLiteral("    case %1:").arg(val(item))
          << QStringLiteral("        return %1;").arg(lit(item->Key()));
    // Reached only by a value outside the enumerators, for example 9 cast to an enumeration of
    // three items. Such a value is given the default item's key.
    c << QStringLiteral("    }") << QStringLiteral("    return %1;").arg(lit(def->Key())) << QStringLiteral("}")
      << QString();
    // The list variable is null until HookToMeta has run, so the emitted check has to stand before
    // the first use of it. The enumerator is turned back into its stored key, and the key finds
    // the item.
    c << QStringLiteral("TDomainValueListItemKW* %1::TypeToDomainValueListItem(%2 AValue)").arg(n.E, n.T)
      << QStringLiteral("{") << QStringLiteral("    Instance().CheckValueListHooked();")
      << QStringLiteral("    return %1->GetItemByKey(TypeTo%2(AValue), false);").arg(n.GV, n.W) << QStringLiteral("}")
      << QString();
    c << QStringLiteral("QString %1::TypeToDescText(%2 AValue)").arg(n.E, n.T) << QStringLiteral("{")
      << QStringLiteral("    Instance().CheckValueListHooked();")
      << QStringLiteral("    return %1->GetItemDescTextByKey(TypeTo%2(AValue));").arg(n.GV, n.W) << QStringLiteral("}")
      << QString();
    // Hooking comes first because the loop already reads the list variable. With HighOrd 2 the
    // loop looks up the keys of the ordinals 0, 1 and 2, so the compiled keys meet the loaded
    // model when it is attached and not at some later use.
    c << QStringLiteral("void %1::HookToMeta(const TMetaKW& AMeta)").arg(n.E) << QStringLiteral("{")
      << QStringLiteral("    Instance().HookValueListToMeta(AMeta, %1, HighOrd);").arg(n.GV)
      << QStringLiteral("    for (int i = 0; i <= HighOrd; ++i)")
      << QStringLiteral("        %1->GetItemByKey(TypeTo%2(static_cast<%3>(i)), true);").arg(n.GV, n.W, n.T)
      << QStringLiteral("}") << QString();
}

// Writes the class that holds one column value. SetValue takes the type the application uses,
// turns an enumeration into its key and passes it to SetAs, which stores it through the base
// class; GetValue goes the opposite way through GetAs. For an enumeration over integers the path
// is SetValue, TypeToInteger, SetAsInteger, SetIntegerValue.
void WriteValueClass(Lines& h, Lines& c, const DomNames& n)
{
    if (n.AU != n.AO)
        h << QStringLiteral("class %1;").arg(n.AU) << QString();
    const QString field = n.V;
    h << QStringLiteral("class %1 : public %2").arg(n.AO, n.AB) << QStringLiteral("{") << QStringLiteral("public:");
    // A blob value object needs a constructor of its own, because the blob it owns is created with
    // a pointer back to it. The other classes just inherit the constructors of their base.
    if (n.ObjectValued) {
        h << QStringLiteral("    explicit %1(TAttributeLinkKW* oAttrLink);").arg(n.AO)
          << QStringLiteral("    ~%1() override;").arg(n.AO)
          << QStringLiteral("    %1 Value() { return GetValue(); }").arg(n.T);
    } else {
        h << QStringLiteral("    using %1::%1;").arg(n.AB)
          << QStringLiteral("    %1 Value() { return GetValue(); }").arg(n.T)
          << QStringLiteral("    void SetValue(%1 AValue);").arg(ParamType(n));
    }
    h << QStringLiteral("    %1 GetValue();").arg(n.T) << QString()
      << QStringLiteral("    %1 GetAs%2() override;").arg(n.V, n.W);
    if (!n.ObjectValued)
        h << QStringLiteral("    void SetAs%1(%2 AValue) override;")
                 .arg(n.W, n.IsString ? QStringLiteral("const QString&") : n.V);
    h << QString() << QStringLiteral("private:");
    // The unique_ptr member is why the destructor is declared in the header but defaulted in the
    // source file: the blob type has to be complete where that destructor is compiled. The braces
    // in the other branch start numbers at zero, booleans at false and texts empty.
    if (n.ObjectValued)
        h << QStringLiteral("    std::unique_ptr<TBlobObjKW> FValue;");
    else
        h << QStringLiteral("    %1 FValue{};").arg(field);
    h << QStringLiteral("};") << QString();

    if (n.ObjectValued) {
        c << QStringLiteral(
                 "%1::%1(TAttributeLinkKW* oAttrLink) : %2(oAttrLink), FValue(std::make_unique<TBlobObjKW>(this)) {}")
                 .arg(n.AO, n.AB)
          << QString() << QStringLiteral("%1::~%1() = default;").arg(n.AO) << QString();
    }
    c << QStringLiteral("%1 %2::GetValue()").arg(n.T, n.AO) << QStringLiteral("{");
    // The conversion is called by the name of E even if the value list class is written by hand.
    // Such a class therefore has to offer the same static ToType and TypeTo functions, with the
    // same word in their names.
    if (n.HasList && !n.ObjectValued)
        c << QStringLiteral("    return %1::%2ToType(GetAs%2());").arg(n.E, n.W);
    else
        c << QStringLiteral("    return GetAs%1();").arg(n.W);
    c << QStringLiteral("}") << QString();
    if (!n.ObjectValued) {
        c << QStringLiteral("void %1::SetValue(%2 AValue)").arg(n.AO, ParamType(n)) << QStringLiteral("{");
        if (n.HasList)
            c << QStringLiteral("    SetAs%1(%2::TypeTo%1(AValue));").arg(n.W, n.E);
        else
            c << QStringLiteral("    SetAs%1(AValue);").arg(n.W);
        c << QStringLiteral("}") << QString();
    }
    // Maps the accessor word to the word in the base class's storing functions. They differ only
    // for DateTime, which is kept through the Float pair: GetAsDateTime returns
    // GetFloatValue(FValue). A new accessor word in NamesOf needs an entry here too; without one
    // the lookup yields an empty word and the emitted call has the wrong name.
    static const QHash<QString, QString> store = {
        {QStringLiteral("String"), QStringLiteral("String")},  {QStringLiteral("Integer"), QStringLiteral("Integer")},
        {QStringLiteral("Int64"), QStringLiteral("Int64")},    {QStringLiteral("Float"), QStringLiteral("Float")},
        {QStringLiteral("DateTime"), QStringLiteral("Float")}, {QStringLiteral("Boolean"), QStringLiteral("Boolean")},
        {QStringLiteral("BlobObj"), QStringLiteral("BlobObj")}};
    const QString s = store.value(n.W);
    // The value class keeps ownership of the blob object. Callers of GetAsBlobObj and Value
    // receive a pointer that lives no longer than the value object.
    const QString get = n.ObjectValued ? QStringLiteral("FValue.get()") : QStringLiteral("FValue");
    c << QStringLiteral("%1 %2::GetAs%3()").arg(n.V, n.AO, n.W) << QStringLiteral("{")
      << QStringLiteral("    return Get%1Value(%2);").arg(s, get) << QStringLiteral("}") << QString();
    if (!n.ObjectValued) {
        c << QStringLiteral("void %1::SetAs%2(%3 AValue)")
                 .arg(n.AO, n.W, n.IsString ? QStringLiteral("const QString&") : n.V)
          << QStringLiteral("{");
        c << QStringLiteral("    Set%1Value(FValue, AValue);").arg(s);
        c << QStringLiteral("}") << QString();
    }
}

} // namespace

void TModelsmithKW::WriteDomainFiles()
{
    CollectModuleFileNameExts(false);
    const QString p = ProjectDefName();
    for (const QString& x : std::as_const(FModuleFileNameExtList)) {
        Lines h, c;
        h << QStringLiteral("#pragma once")
          << HeaderStart(QStringLiteral("Project %1: Interface-Section for Domain-Objects").arg(p))
          << QStringLiteral("#include \"entities/kwDBObjAttr.h\"")
          << QStringLiteral("#include \"entities/kwDBObjPrepare.h\"");
        // These stand before the classes because a value list type written by hand appears in the
        // signatures below and must be declared by then. The list is empty in a ClassGeneration
        // run, so there the including unit has to declare such types first.
        for (const QString& inc : std::as_const(FCodeGenIntfIncludes))
            h << QStringLiteral("#include \"%1\"").arg(inc);
        h << QString() << QStringLiteral("class TDomainValueListItemKW;") << QStringLiteral("class TDomainValueListKW;")
          << QStringLiteral("class TMetaKW;") << QString();
        c << CodeGenImplHead(QStringLiteral("Project %1: Implementation-Section for Domain-Objects").arg(p))
          << QStringLiteral("#include \"metaobjects/kwMetObjDomain.h\"")
          << QStringLiteral("#include \"metaobjects/kwMetObjMeta.h\"")
          << QString();
        QList<const TDomainGenKW*> doms;
        for (int i = 0; i < DomainsCount(); ++i)
            if (!GetDomains(i)->ClassNoGen && GetDomains(i)->ModuleFileNameExt() == x)
                doms << GetDomains(i);
        // For a value list class written by hand no enumeration, list variable or conversion is
        // generated. Its value class is still written.
        const auto enumGenerated = [](const TDomainGenKW* d) { return d->ValueList() && !d->ValueListClassByHand; };
        const bool anyEnum = std::any_of(doms.begin(), doms.end(), enumGenerated);
        if (anyEnum)
            c << QStringLiteral("namespace {") << QString();
        // The first pass puts all aliases and enumerations into the header, and the list variables
        // into the unnamed namespace of the source, before the second pass writes the classes and
        // functions that use them. The names are worked out again in each pass.
        for (const TDomainGenKW* d : doms) {
            const DomNames n = NamesOf(d);
            // The alias stands for the plain value type even if the domain has a value list; the
            // value class then works with the enumeration instead of the alias.
            h << QStringLiteral("using %1 = %2;").arg(n.D, n.S);
            if (enumGenerated(d)) {
                WriteEnumDeclaration(h, d, n);
                c << QStringLiteral("TDomainValueListKW* %1 = nullptr;").arg(n.GV);
            }
        }
        // Only the enumerations over texts trim what they read.
        if (std::any_of(doms.begin(), doms.end(),
                        [&](const TDomainGenKW* d) { return enumGenerated(d) && IsValueListString(d); }))
            c << QString() << QStringLiteral("QString TrimRightKW(QString AValue)") << QStringLiteral("{")
              << QStringLiteral("    while (!AValue.isEmpty() && AValue.back() <= u' ')")
              << QStringLiteral("        AValue.chop(1);") << QStringLiteral("    return AValue;")
              << QStringLiteral("}");
        if (anyEnum)
            c << QString() << QStringLiteral("} // namespace") << QString();
        h << QString();
        for (const TDomainGenKW* d : doms) {
            const DomNames n = NamesOf(d);
            if (enumGenerated(d))
                WriteEnumImplementation(c, d, n);
            WriteValueClass(h, c, n);
        }
        WriteCodeGenFile(CodeGenFileName(x, QStringLiteral("_domobj_intf.h")), h.Text());
        WriteCodeGenFile(CodeGenFileName(x, QStringLiteral("_domobj_impl.cpp")), c.Text());
    }
}

// ---- entities ----

namespace {

// Every column that gets members, with its position among them.
template <class F> void ForEachGeneratedColumn(const TEntityGenKW* e, F AVisit)
{
    // Counts only the columns that pass the test. With links A, B and C, of which B is left out, A
    // is visited with position 0 and C with position 1. The constructor in
    // WriteEntityImplementation applies the same test in the same order, and that is what makes
    // these positions valid for GetAttributeLinkObj.
    int pos = 0;
    for (int i = 0; i < e->AttributeLinksCount(); ++i) {
        const TAttributeLinkGenKW* a = e->GetAttributeLinks(i);
        if (Generated(a))
            AVisit(NamesOf(a, pos++), NamesOf(static_cast<const TDomainGenKW*>(a->Domain())));
    }
}

// How an entity class finds its entity: by its fixed position in the application's meta model (the
// project's object pool), or through a pool link that borrows the records of an application's object
// pool by name (LinkIdx: the entity's position among the link's names).
struct Binding
{
    bool Link = false;
    // Read only when Link is set. It must equal the entity's place in the LinkedEntities table
    // that WritePoolLinkFiles emits.
    int LinkIdx = -1;
};

// The members of one column in the class declaration, and their bodies.
void WriteColumnInterface(Lines& h, const ColNames& cn, const DomNames& dn)
{
    h << QString();
    h << QStringLiteral("    %1void %2(%3 AValue)%4;").arg(cn.Directive, cn.Setter, ParamType(dn), cn.Suffix);
    // The virtual and override words go to the setter and the two getters only. The inline
    // accessors call the getters, so an override in a derived class takes effect through them as
    // well.
    h << QStringLiteral("    %1%2 %3() const%4;").arg(cn.Directive, dn.T, cn.Getter, cn.Suffix)
      << QStringLiteral("    %1%2* %3() const%4;").arg(cn.Directive, dn.AU, cn.ObjGetter, cn.Suffix)
      << QStringLiteral("    %1 %2() const { return %3(); }").arg(dn.T, cn.Pty, cn.Getter)
      << QStringLiteral("    %1* %2() const { return %3(); }").arg(dn.AU, cn.ObjPty, cn.ObjGetter);
}

void WriteColumnImplementation(Lines& c, const QString& o, const ColNames& cn, const DomNames& dn)
{
    // The generated constructor created the object at this position with the very class named in
    // the cast, which is why an unchecked static_cast is enough. Changing the order or the test in
    // one of the two places breaks it without a compile error.
    const QString obj = QStringLiteral("static_cast<%1*>(GetAttributeLinkObj(%2))").arg(dn.AU).arg(cn.GenPos);
    // A byte block is the value object's own: setting it copies the bytes in.
    if (dn.ObjectValued)
        c << QStringLiteral("void %1::%2(%3 AValue) { %4->Value()->ReadFromBlobObj(*AValue); }")
                 .arg(o, cn.Setter, ParamType(dn), obj);
    else
        c << QStringLiteral("void %1::%2(%3 AValue) { %4->SetValue(AValue); }").arg(o, cn.Setter, ParamType(dn), obj);
    c << QStringLiteral("%1 %2::%3() const { return %4->Value(); }").arg(dn.T, o, cn.Getter, obj)
      << QStringLiteral("%1* %2::%3() const { return %4; }").arg(dn.AU, o, cn.ObjGetter, obj) << QString();
}

// Declares the entity class and its list class. Without a link, the list hands out the user class,
// which is only announced here; with a link, it hands out the generated class itself. The user
// class must derive from the generated one, as the object pool reads the constants of this class
// through it.
void WriteEntityInterface(Lines& h, const TEntityGenKW* e, const Binding& ABind = {})
{
    const QString o = e->ObjClassNameResult(), u = e->UserClassNameResult(), b = e->BaseClassNameResult();
    const QString l = e->ObjListClassNameResult(), ul = e->UserListClassNameResult(), bl = e->BaseListClassNameResult();
    const QString en = l + QStringLiteral("Enumerator");
    h << QStringLiteral("class %1 : public %2").arg(o, b) << QStringLiteral("{") << QStringLiteral("public:");
    if (ABind.Link)
        h << QStringLiteral(
                 "    // The entity this class is built for: its position among the link's names and its name.")
          << QStringLiteral("    static constexpr int LinkIdx = %1;").arg(ABind.LinkIdx);
    else
        h << QStringLiteral("    // The entity this class is built for: its position in the meta model and its name.")
          << QStringLiteral("    static constexpr int ClassEntityIdxValue = %1;").arg(EntityConst(e));
    h << QStringLiteral("    static constexpr const char* ClassEntityName = %1;").arg(Quoted(e->Name()))
      << QStringLiteral("    %1();").arg(o)
      << QStringLiteral("    const TEntityObjListClassKW* EntityObjListClass() const override;")
      << QStringLiteral("    int EntityIdx() const override;")
      << QStringLiteral("    TSchemabankKW* Schemabank() const override;");
    // Starts as public because the class text has just opened that section. A label is written
    // only when the wanted access changes: columns that are public, protected, protected and
    // public produce two labels, not four.
    QString section = QStringLiteral("public");
    ForEachGeneratedColumn(e, [&](const ColNames& cn, const DomNames& dn) {
        const QString want = cn.Public ? QStringLiteral("public") : QStringLiteral("protected");
        if (want != section) {
            section = want;
            h << section + u':';
        }
        WriteColumnInterface(h, cn, dn);
    });
    h << QStringLiteral("};") << QString();
    if (ABind.Link) {
        // The list hands out the generated class: the class registered for the entity derives from it.
        const QString nm = e->Name();
        // The item class is complete at this point of the header, so the cast can stand inline and
        // no private helper is needed as in the other form.
        h << QStringLiteral("using %1 = TEntityObjListKWGenericEnumerator<%2>;").arg(en, o) << QString();
        h << QStringLiteral("class %1 : public %2").arg(l, bl) << QStringLiteral("{") << QStringLiteral("public:")
          << QStringLiteral("    int EntityIdx() const override;")
          << QStringLiteral("    TSchemabankKW* Schemabank() const override;")
          << QStringLiteral("    const TEntityObjClassKW* EntityObjClass() const override;")
          << QStringLiteral(
                 "    // Every item, whatever the list's scope; an index outside the list raises its index error.")
          << QStringLiteral("    %1* %2(int AIndex) const { return static_cast<%1*>(GetEntityObj(AIndex)); }")
                 .arg(o, nm)
          << QStringLiteral("    %1* operator[](int AIndex) const { return %2(AIndex); }").arg(o, nm)
          << QStringLiteral("    %1 GetEnumerator() const { return %1(LxtEntityObjList()); }").arg(en)
          << QStringLiteral("    auto begin() const { return GetEnumerator().begin(); }")
          << QStringLiteral("    auto end() const { return GetEnumerator().end(); }") << QStringLiteral("};")
          << QString();
        return;
    }
    // The accessor is named after the user class without its prefix. The function behind it is
    // private and has its body in the source file, because casting to the user class needs its
    // full declaration and the header only announces it.
    const QString nm = ObjNameResult(e), g = QStringLiteral("Get") + nm;
    if (u != o)
        h << QStringLiteral("class %1;").arg(u) << QString();
    h << QStringLiteral("using %1 = TEntityObjListKWGenericEnumerator<%2>;").arg(en, u) << QString();
    h << QStringLiteral("class %1 : public %2").arg(l, bl) << QStringLiteral("{") << QStringLiteral("public:")
      << QStringLiteral("    static constexpr int ClassEntityIdxValue = %1;").arg(EntityConst(e))
      << QStringLiteral("    int EntityIdx() const override;")
      << QStringLiteral("    TSchemabankKW* Schemabank() const override;")
      << QStringLiteral("    const TEntityObjClassKW* EntityObjClass() const override;")
      << QStringLiteral(
             "    // Every item, whatever the list's scope; an index outside the list raises its index error.")
      << QStringLiteral("    %1* %2(int AIndex) const { return %3(AIndex); }").arg(u, nm, g)
      << QStringLiteral("    %1* operator[](int AIndex) const { return %2(AIndex); }").arg(u, g)
      << QStringLiteral("    %1 GetEnumerator() const { return %1(LxtEntityObjList()); }").arg(en)
      << QStringLiteral("    auto begin() const { return GetEnumerator().begin(); }")
      << QStringLiteral("    auto end() const { return GetEnumerator().end(); }") << QString()
      << QStringLiteral("private:") << QStringLiteral("    %1* %2(int AIndex) const;").arg(u, g) << QStringLiteral("};")
      << QString();
    // The announcement is left out if both names are the same, since the class is then the one
    // just written.
    if (ul != l)
        h << QStringLiteral("class %1;").arg(ul) << QString();
}

void WriteEntityImplementation(Lines& c, const TEntityGenKW* e, const QString& AProject, const Binding& ABind = {})
{
    const QString o = e->ObjClassNameResult(), u = e->UserClassNameResult();
    const QString l = e->ObjListClassNameResult(), ul = e->UserListClassNameResult();
    const QString g = QStringLiteral("Get") + ObjNameResult(e);
    const QString sf = QStringLiteral("ObjectPool_") + AProject;
    // Two lines in one text for the pool form. The pool function returns null once the pool was
    // destroyed, so the emitted code tests the result before it asks for the owner.
    const QString bank =
        ABind.Link
            ? QStringLiteral("    return LinkSchemabank();")
            : QStringLiteral("    const auto* pool = %1();\n    return pool ? pool->Schemabank() : nullptr;").arg(sf);
    // The constant fixes the position at generation time. In the link form the position is looked
    // up at run time: the class with LinkIdx 0 may belong to an entity at position 7 of the
    // application's model. The list class has no LinkIdx of its own, hence the qualified name.
    const QString idx = ABind.Link ? QStringLiteral("LinkedEntityIdx(%1::LinkIdx)").arg(o) : EntityConst(e);
    c << QStringLiteral("// --- %1 ---").arg(o) << QString() << QStringLiteral("%1::%1()").arg(o)
      << QStringLiteral("{");
    // The loop index is the place among all attribute links, left-out columns included, while the
    // objects are appended without gaps and so take the positions ForEachGeneratedColumn counts.
    // The emitted body runs in the constructor, where virtual calls reach the overrides of this
    // generated class and not those of a class derived from it.
    for (int i = 0; i < e->AttributeLinksCount(); ++i) {
        const TAttributeLinkGenKW* a = e->GetAttributeLinks(i);
        if (Generated(a))
            c << QStringLiteral("    AddAttributeLinkObj(std::make_unique<%1>(Entity()->GetAttributeLinks(%2)));")
                     .arg(NamesOf(static_cast<const TDomainGenKW*>(a->Domain())).AU)
                     .arg(i);
    }
    c << QStringLiteral("}") << QString() << QStringLiteral("int %1::EntityIdx() const { return %2; }").arg(o, idx)
      << QString() << QStringLiteral("TSchemabankKW* %1::Schemabank() const").arg(o) << QStringLiteral("{") << bank
      << QStringLiteral("}") << QString();
    if (ABind.Link)
        c << QStringLiteral("const TEntityObjListClassKW* %1::EntityObjListClass() const { return "
                            "LinkedListClass(LinkIdx); }")
                 .arg(o);
    else
        c << QStringLiteral(
                 "const TEntityObjListClassKW* %1::EntityObjListClass() const { return EntityObjListClassOf<%2>(); }")
                 .arg(o, ul);
    // The two class functions of an entity and its list refer to each other: the entity names its
    // list class and the list names its item class. Without a link both refer to the user classes,
    // which must be complete in the source file.
    c << QString();
    ForEachGeneratedColumn(e, [&](const ColNames& cn, const DomNames& dn) { WriteColumnImplementation(c, o, cn, dn); });
    c << QStringLiteral("// --- %1 ---").arg(l) << QString();
    if (!ABind.Link)
        c << QStringLiteral("%1* %2::%3(int AIndex) const { return static_cast<%1*>(GetEntityObj(AIndex)); }")
                 .arg(u, l, g)
          << QString();
    c << QStringLiteral("int %1::EntityIdx() const { return %2; }").arg(l, idx) << QString()
      << QStringLiteral("TSchemabankKW* %1::Schemabank() const").arg(l) << QStringLiteral("{") << bank
      << QStringLiteral("}") << QString();
    if (ABind.Link)
        c << QStringLiteral("const TEntityObjClassKW* %1::EntityObjClass() const { return LinkedClass(%2::LinkIdx); }")
                 .arg(l, o);
    else
        c << QStringLiteral("const TEntityObjClassKW* %1::EntityObjClass() const { return EntityObjClassOf<%2>(); }")
                 .arg(l, u);
    c << QString();
}

} // namespace

void TModelsmithKW::WriteEntityFiles()
{
    // The domain extensions are collected and copied first, because the next call overwrites the
    // shared list with those of the entities.
    CollectModuleFileNameExts(false);
    const QStringList domExts = FModuleFileNameExtList;
    CollectModuleFileNameExts(true);
    const QString p = ProjectDefName();
    for (const QString& x : std::as_const(FModuleFileNameExtList)) {
        QList<const TEntityGenKW*> ents;
        for (int i = 0; i < EntitiesCount(); ++i)
            if (!GetEntities(i)->ClassNoGen && GetEntities(i)->ModuleFileNameExt() == x)
                ents << GetEntities(i);
        Lines h, c;
        h << QStringLiteral("#pragma once")
          << HeaderStart(QStringLiteral("Project %1: Interface-Section for Entity-Objects").arg(p))
          << QStringLiteral(
                 "// Included by the application unit that declares the classes named as bases and subclasses.")
          << QStringLiteral("#include \"%1_ent_idx.h\"").arg(p);
        // Each entity header includes the headers of all domain extensions, as a column may use a
        // domain from another extension than its entity's.
        for (const QString& dx : domExts)
            h << QStringLiteral("#include \"%1%2_domobj_intf.h\"").arg(p, dx);
        h << QStringLiteral("#include \"entities/kwDBObjList.h\"") << QString();
        // Announcing the classes ahead lets them be named in this header whatever the order of the
        // entities.
        for (const TEntityGenKW* e : ents)
            h << QStringLiteral("class %1;").arg(e->ObjClassNameResult());
        h << QString();
        c << CodeGenImplHead(QStringLiteral("Project %1: Implementation-Section for Entity-Objects").arg(p))
          << QString();
        for (const TEntityGenKW* e : ents) {
            WriteEntityInterface(h, e);
            WriteEntityImplementation(c, e, p);
        }
        WriteCodeGenFile(CodeGenFileName(x, QStringLiteral("_entobj_intf.h")), h.Text());
        WriteCodeGenFile(CodeGenFileName(x, QStringLiteral("_entobj_impl.cpp")), c.Text());
    }
}

namespace {

// The process-wide instance of a generated pool class K, reached through the function F: made on the first
// call, none once it was destroyed; one that never found its meta base is freed at the end of the process
// (an attached one belongs to its meta base).
void WriteSingleton(Lines& c, const QString& k, const QString& f)
{
    // The class name must start with a letter that can be dropped. TObjectPool_Shop gives the
    // variable gObjectPool_ShopSingleton, the flag gObjectPool_ShopSingletonDestroyed and the
    // helper type TObjectPool_ShopReaper.
    const QString sv = u'g' + k.mid(1) + QStringLiteral("Singleton");
    // The pointer and the flag have no destructors, so both can still be read when the reaper runs
    // at the end of the process. Deleting the pool there runs the emitted destructor, which clears
    // the pointer and sets the flag; a later call of the function then returns null instead of
    // making a second pool. Destroying some other object of the class changes neither of them.
    c << QStringLiteral("namespace {") << QString() << QStringLiteral("%1* %2 = nullptr;").arg(k, sv)
      << QStringLiteral("bool %1Destroyed = false;").arg(sv) << QString()
      << QStringLiteral("struct T%1Reaper").arg(k.mid(1)) << QStringLiteral("{")
      << QStringLiteral("    ~T%1Reaper()").arg(k.mid(1)) << QStringLiteral("    {")
      << QStringLiteral("        if (%1 && !%1->OwnerSchemabank())").arg(sv)
      << QStringLiteral("            delete %1;").arg(sv) << QStringLiteral("    }")
      << QStringLiteral("} g%1Reaper;").arg(k.mid(1)) << QString() << QStringLiteral("} // namespace") << QString()
      << QStringLiteral("%1::~%1()").arg(k) << QStringLiteral("{") << QStringLiteral("    if (%1 == this) {").arg(sv)
      << QStringLiteral("        %1 = nullptr;").arg(sv) << QStringLiteral("        %1Destroyed = true;").arg(sv)
      << QStringLiteral("    }") << QStringLiteral("}") << QString() << QStringLiteral("%1* %2()").arg(k, f)
      << QStringLiteral("{") << QStringLiteral("    if (%1Destroyed)").arg(sv)
      << QStringLiteral("        return nullptr;") << QStringLiteral("    if (!%1)").arg(sv)
      << QStringLiteral("        %1 = new %2;").arg(sv, k) << QStringLiteral("    return %1;").arg(sv)
      << QStringLiteral("}");
}

} // namespace

// ---- object pool ----

void TModelsmithKW::WriteObjectPoolFiles()
{
    const QString p = ProjectDefName();
    const QString k = QStringLiteral("TObjectPool_") + p, f = QStringLiteral("ObjectPool_") + p;
    Lines h, c;
    h << QStringLiteral("#pragma once")
      << HeaderStart(QStringLiteral("Project %1: Interface-Section for ObjectPool").arg(p))
      << QStringLiteral("#include \"entities/kwDBObjPool.h\"") << QString()
      << QStringLiteral("class %1 : public TObjectPoolKW").arg(k) << QStringLiteral("{") << QStringLiteral("public:")
      << QStringLiteral("    ~%1() override;").arg(k) << QString() << QStringLiteral("protected:")
      << QStringLiteral("    void DoAfterRegisterOwner() override;") << QStringLiteral("};") << QString()
      << QStringLiteral("// The process-wide pool: made on the first call, none once it was destroyed.")
      << QStringLiteral("%1* %2();").arg(k, f);
    // The base class handles the new owner first, and the registrations follow only if that leaves
    // a meta model. The same function also runs on detaching, where Meta() is null and the early
    // return keeps the lines below from reading through it.
    c << CodeGenImplHead(QStringLiteral("Project %1: Implementation-Section for ObjectPool").arg(p)) << QString()
      << QStringLiteral("void %1::DoAfterRegisterOwner()").arg(k) << QStringLiteral("{")
      << QStringLiteral("    TObjectPoolKW::DoAfterRegisterOwner();")
      << QStringLiteral("    if (!Meta()) // detached, or told of no owner: nothing to register")
      << QStringLiteral("        return;");
    CollectModuleFileNameExts(true);
    for (const QString& x : std::as_const(FModuleFileNameExtList)) {
        c << QStringLiteral("    // hook all entities of ModuleFileNameExt = '%1'").arg(x);
        for (int i = 0; i < EntitiesCount(); ++i) {
            const TEntityGenKW* e = GetEntities(i);
            if (e->ClassNoGen || e->ModuleFileNameExt() != x)
                continue;
            // Index and name are read through the user class, which inherits them from its
            // generated base. A class derived from the base of another entity would compile and
            // register under that other entity's position.
            const QString u = e->UserClassNameResult(), ul = e->UserListClassNameResult();
            c << QStringLiteral(
                     "    AddClassInfoForEntity(%1::ClassEntityIdxValue, QLatin1String(%1::ClassEntityName), "
                     "QStringLiteral(\"%1\"),")
                     .arg(u)
              << QStringLiteral("                          EntityObjClassOf<%1>(), EntityObjListClassOf<%2>());")
                     .arg(u, ul);
        }
    }
    // This covers all generated domains with a value list, whatever their extension and also where
    // the class is written by hand, so such a class must offer a static HookToMeta as well.
    c << QStringLiteral("    // hook all domains generated");
    for (int i = 0; i < DomainsCount(); ++i)
        if (!GetDomains(i)->ClassNoGen && GetDomains(i)->ValueList())
            c << QStringLiteral("    %1::HookToMeta(*Meta());").arg(NamesOf(GetDomains(i)).E);
    c << QStringLiteral("}") << QString();
    WriteSingleton(c, k, f);
    WriteCodeGenFile(CodeGenFileName(QString(), QStringLiteral("_objpool_intf.h")), h.Text());
    WriteCodeGenFile(CodeGenFileName(QString(), QStringLiteral("_objpool_impl.cpp")), c.Text());
}

// ---- security pool ----

void TModelsmithKW::ClassGenerationSecPool(const QString& ACodeGenDir)
{
    // Takes no list of includes for the source: CodeGenImplHead uses what FCodeGenImplIncludes
    // holds at the time of the call.
    CheckCodeGenDir(ACodeGenDir);
    const QString p = ProjectDefName();
    const QString k = QStringLiteral("TSecurityPool_") + p, f = QStringLiteral("SecurityPool_") + p;
    struct Area
    {
        QString Class, Id;
    };
    QList<Area> areas;
    for (int i = 0; i < SecurityAreasCount(); ++i) {
        // Trailing blanks are cut because the id becomes the end of a class name as well as the
        // text that is compared. What is left must be valid within an identifier: the id ADMIN in
        // a project Shop gives TShop_SA_ADMIN.
        QString id = GetSecurityAreas(i)->SecID();
        while (id.endsWith(u' '))
            id.chop(1);
        areas << Area{u'T' + p + QStringLiteral("_SA_") + id, id};
    }
    Lines h, c;
    h << QStringLiteral("#pragma once")
      << HeaderStart(QStringLiteral("Project %1: Interface-Section for SecPool").arg(p))
      << QStringLiteral("#include \"entities/kwDBObjPool.h\"") << QString()
      << QStringLiteral("class %1 : public TSecurityPoolKW").arg(k) << QStringLiteral("{") << QStringLiteral("public:")
      << QStringLiteral("    ~%1() override;").arg(k)
      << QStringLiteral("    const TSecAreaTypeClassKW* StrToSecArea(const QString& ASecArea) const override;")
      << QStringLiteral("    QString SecAreaToStr(const TSecAreaTypeClassKW* ASecArea) const override;")
      << QStringLiteral("};") << QString();
    // The area classes are empty and serve only as distinct types. Each one is the template
    // argument that selects its class object.
    for (const Area& a : areas)
        h << QStringLiteral("class %1 : public TSecAreaTypeKW").arg(a.Class) << QStringLiteral("{")
          << QStringLiteral("};") << QString();
    h << QStringLiteral("%1* %2();").arg(k, f);
    c << CodeGenImplHead(QStringLiteral("Project %1: Implementation-Section for SecPool").arg(p))
      << QStringLiteral("#include \"%1_secpool_intf.h\"").arg(p) << QString()
      << QStringLiteral("QString %1::SecAreaToStr(const TSecAreaTypeClassKW* ASecArea) const").arg(k)
      << QStringLiteral("{");
    // The comparison is between pointers, so it depends on SecAreaTypeClassOf returning the same
    // object for a type on each call. A class that belongs to none of the areas yields an empty
    // text.
    for (const Area& a : areas)
        c << QStringLiteral("    if (ASecArea == SecAreaTypeClassOf<%1>())").arg(a.Class)
          << QStringLiteral("        return QStringLiteral(%1);").arg(Quoted(a.Id));
    // With no areas the loops write nothing and the parameter would be unused, which compilers
    // report. The text carries its own line feed so that it can be put in front of the return in
    // both functions and vanish when it is empty.
    const QString unused = areas.isEmpty() ? QStringLiteral("    Q_UNUSED(ASecArea);\n") : QString();
    c << unused + QStringLiteral("    return QString();") << QStringLiteral("}") << QString()
      << QStringLiteral("const TSecAreaTypeClassKW* %1::StrToSecArea(const QString& ASecArea) const").arg(k)
      << QStringLiteral("{");
    // The text has to match the trimmed id exactly, in case as well; one with trailing blanks
    // finds no area and gives a null pointer.
    for (const Area& a : areas)
        c << QStringLiteral("    if (ASecArea == QLatin1String(%1))").arg(Quoted(a.Id))
          << QStringLiteral("        return SecAreaTypeClassOf<%1>();").arg(a.Class);
    c << unused + QStringLiteral("    return nullptr;") << QStringLiteral("}") << QString();
    WriteSingleton(c, k, f);
    WriteCodeGenFile(CodeGenFileName(QString(), QStringLiteral("_secpool_intf.h")), h.Text());
    WriteCodeGenFile(CodeGenFileName(QString(), QStringLiteral("_secpool_impl.cpp")), c.Text());
}

// ---- pool link ----

void TModelsmithKW::ClassGenerationPoolLink(const QString& ACodeGenDir, const QString& AUnit,
                                            const QStringList& AIntfIncludes, const QStringList& AImplIncludes)
{
    // The domain files have the same names as those of a ClassGeneration run for the same project.
    // In a shared directory the later run replaces them.
    CheckCodeGenDir(ACodeGenDir);
    FCodeGenImplIncludes = AImplIncludes;
    // These reach the link's header through the domain headers it includes; WritePoolLinkFiles
    // does not add them again.
    FCodeGenIntfIncludes = AIntfIncludes;
    WriteDomainFiles();
    WritePoolLinkFiles(AUnit);
}

namespace {

// A class name without its leading "T" and a trailing "Base": the word of the link's class functions.
QString LinkWord(const QString& AClassName)
{
    // TCustomerObjBase becomes CustomerObj, from which the link's functions CustomerObjClass and
    // CustomerObjCreate are named. The ending is compared with regard to case.
    QString w = AClassName.startsWith(u'T') ? AClassName.mid(1) : AClassName;
    if (w.endsWith(QLatin1String("Base")))
        w.chop(4);
    return w;
}

} // namespace

void TModelsmithKW::WritePoolLinkFiles(const QString& AUnit)
{
    const QString p = ProjectDefName();
    const QString k = QStringLiteral("TObjectPoolLink_%1_%2").arg(AUnit, p);
    const QString f = k.mid(1);
    CollectModuleFileNameExts(false);
    const QStringList domExts = FModuleFileNameExtList;
    // The position in this list is the link index of an entity throughout: as LinkIdx in its
    // class, as the row in LinkedEntities, as the argument of the class functions and in
    // AddClassInfos. Loops over it must keep its order and leave nothing out.
    QList<const TEntityGenKW*> ents;
    for (int i = 0; i < EntitiesCount(); ++i)
        if (!GetEntities(i)->ClassNoGen)
            ents << GetEntities(i);
    Lines h, c;
    h << QStringLiteral("#pragma once")
      << HeaderStart(QStringLiteral("Project %1: Interface-Section for the ObjectPoolLink").arg(p));
    for (const QString& dx : domExts)
        h << QStringLiteral("#include \"%1%2_domobj_intf.h\"").arg(p, dx);
    h << QStringLiteral("#include \"entities/kwDBObjList.h\"") << QStringLiteral("#include \"entities/kwDBObjPool.h\"")
      << QString()
      << QStringLiteral("#include <memory>") << QString();
    c << CodeGenImplHead(QStringLiteral("Project %1: Implementation-Section for the ObjectPoolLink").arg(p))
      << QStringLiteral("#include \"utils/kwError.h\"") << QStringLiteral("#include \"metaobjects/kwMetObjMeta.h\"")
      << QString();
    WriteSingleton(c, k, f);
    // What the link borrows: the entities by name in its index order, each with its attribute links in
    // the order the classes address their value objects.
    c << QString() << QStringLiteral("namespace {") << QString() << QStringLiteral("struct TLinkedEntity")
      << QStringLiteral("{") << QStringLiteral("    const char* Name;")
      << QStringLiteral("    const char* Attributes; // joined by \",\"") << QStringLiteral("};") << QString()
      << QStringLiteral("const TLinkedEntity LinkedEntities[] = {");
    for (const TEntityGenKW* e : ents) {
        // All attribute links are listed, including columns without accessors, because the
        // generated constructors address the links by their full index. A difference in a left-out
        // column would shift the ones behind it just the same.
        QStringList attrs;
        for (int i = 0; i < e->AttributeLinksCount(); ++i)
            attrs << e->GetAttributeLinks(i)->Name();
        c << QStringLiteral("    {%1, %2},").arg(Quoted(e->Name()), Quoted(attrs.join(u',')));
    }
    // Link() raises if the link is gone, while LinkSchemabank() returns null, so that a class can
    // still ask for its owner without an error. LinkedEntityIdx turns a link index into the
    // position in the application's model. The lines of AddClassInfo pass through no arg call
    // here: their %1 and %2 are placeholders that the generated program fills in itself.
    // AddClassInfo reads through APool.Meta(), so the pool must have its meta model by then.
    c << QStringLiteral("};") << QString() << QStringLiteral("%1& Link()").arg(k) << QStringLiteral("{")
      << QStringLiteral("    auto* link = %1();").arg(f) << QStringLiteral("    if (!link)")
      << QStringLiteral(
             "        SchemabankError(QStringLiteral(\"TObjectPoolLinkKW: %1\\nnot initialized!\\nPlease check "
             "your DataModule\"));")
             .arg(k)
      << QStringLiteral("    return *link;") << QStringLiteral("}") << QString()
      << QStringLiteral("TSchemabankKW* LinkSchemabank()") << QStringLiteral("{")
      << QStringLiteral("    auto* link = %1();").arg(f)
      << QStringLiteral("    return link ? link->OwnerSchemabank() : nullptr;") << QStringLiteral("}") << QString()
      << QStringLiteral(
             "const TEntityObjClassKW* LinkedClass(int AIndex) { return Link().GetEntityObjClassByIdx(AIndex); }")
      << QString() << QStringLiteral("const TEntityObjListClassKW* LinkedListClass(int AIndex)") << QStringLiteral("{")
      << QStringLiteral("    return Link().GetEntityObjListClassByIdx(AIndex);") << QStringLiteral("}") << QString()
      << QStringLiteral("int LinkedEntityIdx(int AIndex)") << QStringLiteral("{")
      << QStringLiteral("    LinkedClass(AIndex); // raises the link's errors for an index it does not hold")
      << QStringLiteral("    return Link().GetObjectClassInfo(AIndex)->Entity()->Idx();") << QStringLiteral("}")
      << QString()
      << QStringLiteral("template <class T, class L> void AddClassInfo(TObjectPoolKW& APool, int ALinkIdx, const char* "
                        "AClassName)")
      << QStringLiteral("{")
      << QStringLiteral("    const QString name = QString::fromLatin1(LinkedEntities[ALinkIdx].Name);")
      << QStringLiteral("    const TEntityKW* e = APool.Meta()->GetEntityByName(name);")
      << QStringLiteral("    if (!e)")
      << QStringLiteral("        SchemabankError(QStringLiteral(\"The meta model has no entity %1 for the class %2\")")
      << QStringLiteral("                            .arg(name, QLatin1String(AClassName)));")
      << QStringLiteral(
             "    APool.AddClassInfoForEntity(e->Idx(), name, QLatin1String(AClassName), EntityObjClassOf<T>(),")
      << QStringLiteral("                                EntityObjListClassOf<L>());") << QStringLiteral("}")
      << QString() << QStringLiteral("} // namespace") << QString();

    // The entity and list classes, then the plain user classes, then the link.
    for (int i = 0; i < ents.size(); ++i) {
        // Both calls need the same binding. The header fixes LinkIdx and the form of the list, and
        // the source text refers to them.
        WriteEntityInterface(h, ents.at(i), Binding{true, i});
        WriteEntityImplementation(c, ents.at(i), p, Binding{true, i});
    }
    // A separate loop after all generated classes, because each user class needs its base to be
    // complete. Those marked as written by hand are skipped and have to come in through the
    // caller's includes, as the source file uses them as template arguments.
    for (const TEntityGenKW* e : ents) {
        if (e->UserClassesByHand)
            continue;
        const QString o = e->ObjClassNameResult(), u = e->UserClassNameResult();
        const QString l = e->ObjListClassNameResult(), ul = e->UserListClassNameResult();
        if (u != o)
            h << QStringLiteral("class %1 : public %2").arg(u, o) << QStringLiteral("{") << QStringLiteral("};")
              << QString();
        if (ul != l)
            h << QStringLiteral("class %1 : public %2").arg(ul, l) << QStringLiteral("{") << QStringLiteral("};")
              << QString();
    }
    h << QStringLiteral("// The process-wide link between the classes above and an application's object pool.")
      << QStringLiteral("class %1 : public TObjectPoolLinkKW").arg(k) << QStringLiteral("{")
      << QStringLiteral("public:") << QStringLiteral("    ~%1() override;").arg(k)
      << QStringLiteral("    QString ClassName() const override { return QStringLiteral(\"%1\"); }").arg(k) << QString()
      << QStringLiteral("    // The class registered under each entity's index, and a new object of it.");
    // Each entity gets four members, two for its class and two for its list. Create makes an
    // object of whatever class is registered under the index and hands it out as the generated
    // class, so objects of a derived user class are returned through the same function.
    for (int i = 0; i < ents.size(); ++i) {
        const TEntityGenKW* e = ents.at(i);
        const QString o = e->ObjClassNameResult(), l = e->ObjListClassNameResult();
        const QString w = LinkWord(o), wl = LinkWord(l);
        h << QStringLiteral("    const TEntityObjClassKW* %1Class() const { return GetEntityObjClassByIdx(%2); }")
                 .arg(w)
                 .arg(i)
          << QStringLiteral("    std::unique_ptr<%1> %2Create() const { return CreateAs<%1>(%2Class()); }").arg(o, w)
          << QStringLiteral(
                 "    const TEntityObjListClassKW* %1Class() const { return GetEntityObjListClassByIdx(%2); }")
                 .arg(wl)
                 .arg(i)
          << QStringLiteral("    std::unique_ptr<%1> %2Create() const { return CreateListAs<%1>(%2Class()); }")
                 .arg(l, wl);
    }
    // CheckedCast gives up ownership only after the dynamic_cast has succeeded. On a mismatch the
    // unique_ptr still owns the object and destroys it while the error is raised.
    // RaiseClassMismatch is marked noreturn, so it depends on SchemabankError not coming back.
    h << QString()
      << QStringLiteral(
             "    // Registers the user classes with an application's object pool for the entities of its meta")
      << QStringLiteral("    // model (from the pool's DoAfterRegisterOwner).")
      << QStringLiteral("    static void AddClassInfos(TObjectPoolKW& APool);") << QString()
      << QStringLiteral("protected:") << QStringLiteral("    void DoAfterRegisterOwner() override;") << QString()
      << QStringLiteral("private:")
      << QStringLiteral("    template <class T> std::unique_ptr<T> CreateAs(const TEntityObjClassKW* AClass) const")
      << QStringLiteral("    {") << QStringLiteral("        return CheckedCast<T>(AClass->Create());")
      << QStringLiteral("    }")
      << QStringLiteral(
             "    template <class T> std::unique_ptr<T> CreateListAs(const TEntityObjListClassKW* AClass) const")
      << QStringLiteral("    {") << QStringLiteral("        return CheckedCast<T>(AClass->Create());")
      << QStringLiteral("    }")
      << QStringLiteral("    template <class T, class B> std::unique_ptr<T> CheckedCast(std::unique_ptr<B> AObj) const")
      << QStringLiteral("    {") << QStringLiteral("        if (!dynamic_cast<T*>(AObj.get()))")
      << QStringLiteral("            RaiseClassMismatch();")
      << QStringLiteral("        return std::unique_ptr<T>(static_cast<T*>(AObj.release()));")
      << QStringLiteral("    }") << QStringLiteral("    [[noreturn]] void RaiseClassMismatch() const;")
      << QStringLiteral("};") << QString()
      << QStringLiteral("// The one link: made on the first call, none once it was destroyed (it is never made again).")
      << QStringLiteral("%1* %2();").arg(k, f);

    // Entities are linked in table order and each is read back with the counter i, so its index in
    // the link equals LinkIdx. The attribute names are then compared by position, without regard
    // to case: A,B,C against a model with A,C,B is refused although the same names are there. An
    // extra or missing attribute already fails on the count. The first mismatch raises and the
    // entities after it are not linked.
    c << QStringLiteral("// --- %1 ---").arg(k) << QString() << QStringLiteral("void %1::DoAfterRegisterOwner()").arg(k)
      << QStringLiteral("{") << QStringLiteral("    TObjectPoolLinkKW::DoAfterRegisterOwner();")
      << QStringLiteral("    if (!ObjectPool() || !Meta()) // detached: nothing to borrow")
      << QStringLiteral("        return;") << QStringLiteral("    int i = 0;")
      << QStringLiteral("    for (const TLinkedEntity& linked : LinkedEntities) {")
      << QStringLiteral("        AddClassInfoLink(QString::fromLatin1(linked.Name));")
      << QStringLiteral(
             "        // The classes address the value objects by position: the entity must list them in that order.")
      << QStringLiteral("        const TEntityKW* e = GetObjectClassInfo(i++)->Entity();")
      << QStringLiteral("        const QStringList names = QString::fromLatin1(linked.Attributes).split(u',');")
      << QStringLiteral("        bool same = e->AttributeLinksCount() == names.size();")
      << QStringLiteral("        for (int a = 0; same && a < names.size(); ++a)")
      << QStringLiteral(
             "            same = e->GetAttributeLinks(a)->Name().compare(names.at(a), Qt::CaseInsensitive) == 0;")
      << QStringLiteral("        if (!same)") << QStringLiteral("            RaiseClassMismatch();")
      << QStringLiteral("    }");
    // Runs after the entities have been checked and uses the meta model of the borrowed pool, so
    // the enumerations are bound to the application's value lists.
    for (int i = 0; i < DomainsCount(); ++i)
        if (!GetDomains(i)->ClassNoGen && GetDomains(i)->ValueList())
            c << QStringLiteral("    %1::HookToMeta(*Meta());").arg(NamesOf(GetDomains(i)).E);
    // The %1 in this message stays in the generated source, where ClassName() fills it at run
    // time; only the names of the class in the function heads are filled in here.
    c << QStringLiteral("}") << QString() << QStringLiteral("void %1::RaiseClassMismatch() const").arg(k)
      << QStringLiteral("{")
      << QStringLiteral(
             "    SchemabankError(QStringLiteral(\"TObjectPoolLinkKW: %1\\nmismatch of the Modelsmith object "
             "information\\nPlease \"")
      << QStringLiteral("                                   \"check the code generation of the objects!\")")
      << QStringLiteral("                        .arg(ClassName()));") << QStringLiteral("}") << QString()
      << QStringLiteral("void %1::AddClassInfos(TObjectPoolKW& APool)").arg(k) << QStringLiteral("{");
    // The index selects the row of LinkedEntities from which the entity name is taken, and the
    // class name is passed on for the registration and for the error text. The entity's position
    // is found by that name in the application's model, so the two models may number their
    // entities differently.
    for (int i = 0; i < ents.size(); ++i) {
        const QString u = ents.at(i)->UserClassNameResult(), ul = ents.at(i)->UserListClassNameResult();
        c << QStringLiteral("    AddClassInfo<%1, %2>(APool, %3, %4);").arg(u, ul).arg(i).arg(Quoted(u));
    }
    c << QStringLiteral("}");
    WriteCodeGenFile(CodeGenFileName(QString(), QStringLiteral("_objpoollink_intf.h")), h.Text());
    WriteCodeGenFile(CodeGenFileName(QString(), QStringLiteral("_objpoollink_impl.cpp")), c.Text());
}
