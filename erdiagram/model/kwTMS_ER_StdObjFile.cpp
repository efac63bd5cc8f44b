// The diagram file (".dgr"): a text stream of nested object blocks with one property per line. The writer
// stores cross references as list positions; the reader trusts nothing: every token, count and
// reference is checked and a failure names the line. Reading goes into a fresh diagram that is swapped in
// only when it is complete.
#include "kwTMS_ER_StdObj.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace {

// These class names are written into the object headers and compared character for character when
// a file is read, so they are part of the format. Renaming one makes files that were already saved
// unreadable.
const char* const DiagramClass = "TTMS_ER_DiagramKW";
const char* const EntityClass = "TTMS_ER_EntityKW";
const char* const ViewClass = "TTMS_ER_ViewKW";
const char* const RelationshipClass = "TTMS_ER_RelationshipKW";
const char* const BindingClass = "TTMS_ER_BindingKW";

// The writer indexes this and the following name tables with the integer value of the enum, and
// the reader casts the found index back to the enum. The order must therefore match the
// declaration order of the enum. Moving an entry changes the meaning of existing files without any
// error.
const char* const LevelNames[] = {"modDispLev_EntityKW", "modDispLev_PrimaryKeysKW", "modDispLev_AllKeysKW",
                                  "modDispLev_AttributesKW"};
const char* const TypeNames[] = {"modDispType_LogicalKW", "modDispType_PhysicalKW", "modDispType_CombinedKW"};
const char* const NotationNames[] = {"modDispNotation_EngineeringKW", "modDispNotation_IDEF1xKW"};
const char* const CardinalityNames[] = {"ctZeroOneOrMoreKW", "ctOneOrMoreKW", "ctZeroOrOneKW", "ctExactlyOneKW"};
const char* const EntityOptionNames[] = {"entDispOption_DataTypeKW", "entDispOption_DomainKW", "entDispOption_NullKW"};
const char* const ViewOptionNames[] = {"viewDispOption_DataTypeKW", "viewDispOption_DomainKW",
                                       "viewDispOption_ExpressionKW"};
const char* const KeyOptionNames[] = {"keyDispOption_PKDesignatorKW", "keyDispOption_FKDesignatorKW",
                                      "keyDispOption_PKIconKW", "keyDispOption_FKIconKW"};
// Both arrays of color pointers, in TWriter::ColorSet and in ColorProperty, follow this order:
// header begin, header end, border, body. The three places must change together, or a color is
// stored under another color's name.
const char* const ColorNames[] = {"HeaderBegin", "HeaderEnd", "Border", "Body"};

// Obsolete property lines of the diagram object that earlier versions wrote.
const char* const ObsoletePrefixes[] = {"  EntityCaptionGradient.", "  ViewCaptionGradient.", "  HighlightEntityColor ",
                                        "  HighlightRelationColor "};

// Largest magnitude that Real accepts. It applies to each value read through Real, so it limits
// the print margins as well as the position and size of blocks.
constexpr double MaxCoordinate = 1e7;

// ------------------------------------------------------------------ writing

QString Quoted(const QString& AText)
{
    // Builds the text form that the reader's Text method undoes. Printable runs stand in single
    // quotes with inner quotes doubled, and characters below 32 become # and their code outside
    // the quotes. For example, it's, a line feed and b become 'it''s'#10'b'. Since no raw line
    // break gets through, a property stays on one line.
    QString out;
    bool inQuote = false;
    for (QChar ch : AText) {
        if (ch.unicode() < 32) {
            // A character code may not stand inside quotes, where it would be read as plain text,
            // so an open run is closed first. The next printable character opens a new one.
            if (inQuote) {
                out += u'\'';
                inQuote = false;
            }
            out += u'#' + QString::number(ch.unicode());
            continue;
        }
        if (!inQuote) {
            out += u'\'';
            inQuote = true;
        }
        out += ch;
        if (ch == u'\'')
            out += u'\'';
    }
    if (inQuote)
        out += u'\'';
    // An empty text must still yield a value, because the reader rejects a property with nothing
    // after the equals sign. A text made only of control characters needs no quotes: a single tab
    // gives #9.
    return out.isEmpty() ? QStringLiteral("''") : out;
}

QString Num(double AValue)
{
    return QString::number(AValue, 'g', 15);
}
QString Bool(bool AValue)
{
    return AValue ? QStringLiteral("True") : QStringLiteral("False");
}
quint32 ToBGR(const QColor& c)
{
    // Red goes into the low byte and blue into the third, the reverse of the usual RGB order. Red
    // 255, green 128, blue 0 gives 255 + 128 * 256 = 33023. Alpha is not stored, so the result
    // stays within the 0 to 0xFFFFFF range that the reader demands.
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

// Collects the output line by line; SaveToText joins the lines at the end. Values arrive already
// formatted, so texts must go through Quoted before they are passed to Put.
class TWriter
{
public:
    QStringList Lines;
    void Put(int AIndent, const QString& AName, const QString& AValue)
    {
        Lines << QString(AIndent, u' ') + AName + QStringLiteral(" = ") + AValue;
    }
    void ColorSet(int AIndent, const QString& APrefix, const TTMS_ER_DiagramColorSetKW& ASet,
                  const TTMS_ER_DiagramColorSetKW* ADefault)
    {
        // With a default set, only the colors that differ from it are written. Without one all
        // four are written, as for the named aspects, where the file gives the reader nothing to
        // fall back on.
        const QColor* c[] = {&ASet.HeaderBegin, &ASet.HeaderEnd, &ASet.Border, &ASet.Body};
        const QColor* d[] = {ADefault ? &ADefault->HeaderBegin : nullptr, ADefault ? &ADefault->HeaderEnd : nullptr,
                             ADefault ? &ADefault->Border : nullptr, ADefault ? &ADefault->Body : nullptr};
        for (int i = 0; i < 4; ++i)
            if (!d[i] || *d[i] != *c[i])
                Put(AIndent, APrefix + QString::fromLatin1(ColorNames[i]), QString::number(ToBGR(*c[i])));
    }
};

} // namespace

// Sets are written by name: a small helper instead of iterating the bit set.
template <class E, size_t N> static QString OptionSetText(TEnumSetKW<E> ASet, const char* const (&ANames)[N])
{
    // Members come out in table order, for example [entDispOption_DataTypeKW,
    // entDispOption_NullKW], and an empty set gives []. A member whose value lies beyond the end
    // of the table would be left out silently, so a new enum value needs a name in the table too.
    QStringList parts;
    for (size_t i = 0; i < N; ++i)
        if (ASet.Contains(E(i)))
            parts << QString::fromLatin1(ANames[i]);
    return u'[' + parts.join(QStringLiteral(", ")) + u']';
}

QString TTMS_ER_DiagramKW::SaveToText() const
{
    TWriter w;
    w.Lines << QStringLiteral("object diERDiagram: %1").arg(QLatin1String(DiagramClass));
    // A newly built diagram supplies the values to compare with. LoadFromText also starts from a
    // newly built diagram, so a property skipped here reads back with the same value. If a
    // constructor default changes, files that omit the property take on the new default when they
    // are read.
    const TTMS_ER_DiagramKW defaults;
    if (!FAllowCopyToClipboard)
        w.Put(2, QStringLiteral("AllowCopyToClipboard"), Bool(false));
    if (FModelDisplayLevel != defaults.FModelDisplayLevel)
        w.Put(2, QStringLiteral("ModelDisplayLevel"), QLatin1String(LevelNames[int(FModelDisplayLevel)]));
    if (FModelDisplayType != defaults.FModelDisplayType)
        w.Put(2, QStringLiteral("ModelDisplayType"), QLatin1String(TypeNames[int(FModelDisplayType)]));
    if (FModelDisplayNotation != defaults.FModelDisplayNotation)
        w.Put(2, QStringLiteral("ModelDisplayNotation"), QLatin1String(NotationNames[int(FModelDisplayNotation)]));
    if (FEntityDisplayOptions != defaults.FEntityDisplayOptions)
        w.Put(2, QStringLiteral("EntityDisplayOptions"), OptionSetText(FEntityDisplayOptions, EntityOptionNames));
    if (FViewDisplayOptions != defaults.FViewDisplayOptions)
        w.Put(2, QStringLiteral("ViewDisplayOptions"), OptionSetText(FViewDisplayOptions, ViewOptionNames));
    if (FKeyDisplayOptions != defaults.FKeyDisplayOptions)
        w.Put(2, QStringLiteral("KeyDisplayOptions"), OptionSetText(FKeyDisplayOptions, KeyOptionNames));
    if (FAutoSizeByTextLength != defaults.FAutoSizeByTextLength)
        w.Put(2, QStringLiteral("AutoSizeByTextLength"), Bool(FAutoSizeByTextLength));
    if (FMaxBlockAutoWidth != defaults.FMaxBlockAutoWidth)
        w.Put(2, QStringLiteral("MaxBlockAutoWidth"), QString::number(FMaxBlockAutoWidth));
    if (FShotTime != defaults.FShotTime)
        w.Put(2, QStringLiteral("ShotTime"), QString::number(FShotTime));
    if (!FTitle.isEmpty())
        w.Put(2, QStringLiteral("Title"), Quoted(FTitle));
    if (FPrintZoom != defaults.FPrintZoom)
        w.Put(2, QStringLiteral("PrintZoom"), QString::number(FPrintZoom));
    // The comparison uses the literal 5 and not the defaults object, so it has to agree with the
    // margins of a newly built diagram. If that default changes, change the literal as well, or an
    // omitted margin comes back with another value.
    const double margins[] = {FPrintMargins.Left, FPrintMargins.Top, FPrintMargins.Right, FPrintMargins.Bottom};
    const char* const marginNames[] = {"Left", "Top", "Right", "Bottom"};
    for (int i = 0; i < 4; ++i)
        if (margins[i] != 5)
            w.Put(2, QStringLiteral("PrintMargins.") + QLatin1String(marginNames[i]), Num(margins[i]));
    if (FIgnoreTableTypes)
        w.Put(2, QStringLiteral("IgnoreTableTypes"), Bool(true));
    // The order follows FDefaultAspects, where index 0 is for entities and 1 for views.
    // DiagramProperty relies on the same indexes.
    const char* const defaultNames[] = {"DefaultEntityAspect", "DefaultViewAspect"};
    for (int i = 0; i < 2; ++i) {
        const QString prefix = QLatin1String(defaultNames[i]) + u'.';
        w.ColorSet(2, prefix + QStringLiteral("Normal."), FDefaultAspects[i].Normal,
                   &defaults.FDefaultAspects[i].Normal);
        w.ColorSet(2, prefix + QStringLiteral("Selected."), FDefaultAspects[i].Selected,
                   &defaults.FDefaultAspects[i].Selected);
    }
    // The collection is left out completely when it has no items. The reader would accept "<>" for
    // an empty one, but not "<" followed directly by "end>".
    if (FAspects.Count() > 0) {
        w.Lines << QStringLiteral("  Aspects = <");
        for (int i = 0; i < FAspects.Count(); ++i) {
            const TTMS_ER_DiagramAspectKW* a = FAspects.Items(i);
            w.Lines << QStringLiteral("    item");
            w.Put(6, QStringLiteral("ID"), QString::number(a->ID()));
            w.Put(6, QStringLiteral("Name"), Quoted(a->Name()));
            w.ColorSet(6, QStringLiteral("Normal."), a->Normal, nullptr);
            w.ColorSet(6, QStringLiteral("Selected."), a->Selected, nullptr);
            // The last item ends with "end>", which closes the item and the collection together;
            // the others end with a plain "end". The reader depends on this to know whether
            // another item follows.
            w.Lines << (i + 1 == FAspects.Count() ? QStringLiteral("    end>") : QStringLiteral("    end"));
        }
    }
    // Gives entities and views one common numbering: the entities come first, the views follow.
    // With 3 entities, the view at index 1 gets number 3 + 1 = 4, and a missing block gives -1.
    // BlockByNumber in the reader is the inverse, so both must change together.
    auto blockNumber = [this](const TTMS_ER_DiagramBlockKW* b) {
        if (!b)
            return -1;
        return b->IsView() ? EntityCount() + IndexOfView(b) : IndexOfEntity(b);
    };
    // The serial number only makes the object names in the file distinct. The reader checks the
    // form of the name but then ignores it; references use list positions instead. It counts all
    // controls, whatever their kind.
    int serial = 0;
    // The controls are written in list order, and the reader adds them in file order. This keeps
    // the relative order of entities and of views, on which the stored positions depend.
    for (const auto& c : FControls) {
        ++serial;
        if (auto* b = dynamic_cast<const TTMS_ER_DiagramBlockKW*>(c.get())) {
            const QString cls = QLatin1String(b->IsView() ? ViewClass : EntityClass);
            w.Lines << QStringLiteral("  object %1%2: %1").arg(cls).arg(serial);
            // Position and size are written without comparing them to a default. The reader starts
            // from the bounds of a newly added block, so an omitted value would silently take over
            // whatever that block was given.
            w.Put(4, QStringLiteral("Left"), Num(b->Left()));
            w.Put(4, QStringLiteral("Top"), Num(b->Top()));
            w.Put(4, QStringLiteral("Width"), Num(b->Width()));
            w.Put(4, QStringLiteral("Height"), Num(b->Height()));
            w.Put(4, QStringLiteral("NameLogical"), Quoted(b->NameLogical()));
            w.Put(4, QStringLiteral("NamePhysical"), Quoted(b->NamePhysical()));
            if (!b->Visible())
                w.Put(4, QStringLiteral("Visible"), Bool(false));
            if (b->Level() != 0)
                w.Put(4, QStringLiteral("Level"), QString::number(b->Level()));
            // An ID of -1 means that no aspect is stored, which is why the property is skipped for
            // it. The reader's range for AspectID therefore begins at -1.
            if (b->AspectID() != -1)
                w.Put(4, QStringLiteral("AspectID"), QString::number(b->AspectID()));
            if (!b->UseAutoHeight())
                w.Put(4, QStringLiteral("UseAutoHeight"), Bool(false));
            if (b->AttributeCount() > 0) {
                w.Lines << QStringLiteral("    Attributes = <");
                for (int i = 0; i < b->AttributeCount(); ++i) {
                    const TTMS_ER_AttributeKW* a = b->Attributes().Items(i);
                    w.Lines << QStringLiteral("      item");
                    // The five texts and their names below run in parallel. Empty texts are
                    // skipped, so the reader leaves the fields of the new attribute as they were
                    // created.
                    const QString texts[] = {a->NameLogical(), a->NamePhysical(), a->Datatype(), a->Domain(),
                                             a->Expression()};
                    const char* const textNames[] = {"NameLogical", "NamePhysical", "Datatype", "Domain", "Expression"};
                    for (int t = 0; t < 5; ++t)
                        if (!texts[t].isEmpty())
                            w.Put(8, QLatin1String(textNames[t]), Quoted(texts[t]));
                    if (a->IsPrimaryKey())
                        w.Put(8, QStringLiteral("IsPrimaryKey"), Bool(true));
                    if (a->IsForeignKey())
                        w.Put(8, QStringLiteral("IsForeignKey"), Bool(true));
                    if (a->IsNull())
                        w.Put(8, QStringLiteral("IsNull"), Bool(true));
                    // The link is stored as a pair of block number and row index. With 3 entities,
                    // (4, 2) means the third row of the second view. The target may belong to a
                    // block that is written later, so the reader resolves the pair only after all
                    // objects are read.
                    if (const TTMS_ER_AttributeKW* link = a->LinkAttribute())
                        w.Put(8, QStringLiteral("LinkAttribute"),
                              QStringLiteral("(%1, %2)").arg(blockNumber(link->OwnerObj())).arg(link->Index()));
                    if (a->IsCalculated())
                        w.Put(8, QStringLiteral("IsCalculated"), Bool(true));
                    w.Lines << (i + 1 == b->AttributeCount() ? QStringLiteral("      end>")
                                                             : QStringLiteral("      end"));
                }
            }
            w.Lines << QStringLiteral("  end");
        } else if (auto* r = dynamic_cast<const TTMS_ER_RelationshipKW*>(c.get())) {
            w.Lines << QStringLiteral("  object %1%2: %1").arg(QLatin1String(RelationshipClass)).arg(serial);
            // ReadChild creates each relationship with ctZeroOneOrMoreKW, so exactly this value
            // can be left out. The two places must name the same cardinality.
            if (r->Cardinality() != TTMS_ER_CardinalityTypeKW::ctZeroOneOrMoreKW)
                w.Put(4, QStringLiteral("Cardinality"), QLatin1String(CardinalityNames[int(r->Cardinality())]));
            if (!r->IsIdentifying())
                w.Put(4, QStringLiteral("IsIdentifying"), Bool(false));
            if (!r->NameLogical().isEmpty())
                w.Put(4, QStringLiteral("NameLogical"), Quoted(r->NameLogical()));
            if (!r->NamePhysical().isEmpty())
                w.Put(4, QStringLiteral("NamePhysical"), Quoted(r->NamePhysical()));
            if (!r->Visible())
                w.Put(4, QStringLiteral("Visible"), Bool(false));
            // Both ends are plain entity indexes, not the common block numbers used for links and
            // binding sources. Resolve checks them against the number of entities only.
            w.Put(4, QStringLiteral("ParentEntity"), QString::number(IndexOfEntity(r->EndBlock(0))));
            w.Put(4, QStringLiteral("ChildEntity"), QString::number(IndexOfEntity(r->EndBlock(1))));
            if (r->Members().Count() > 0) {
                w.Lines << QStringLiteral("    Members = <");
                for (int i = 0; i < r->Members().Count(); ++i) {
                    w.Lines << QStringLiteral("      item");
                    w.Put(8, QStringLiteral("ParentIndex"), QString::number(r->Members().Items(i)->ParentIndex()));
                    w.Put(8, QStringLiteral("ChildIndex"), QString::number(r->Members().Items(i)->ChildIndex()));
                    w.Lines << (i + 1 == r->Members().Count() ? QStringLiteral("      end>")
                                                              : QStringLiteral("      end"));
                }
            }
            w.Lines << QStringLiteral("  end");
        } else if (auto* bd = dynamic_cast<const TTMS_ER_BindingKW*>(c.get())) {
            w.Lines << QStringLiteral("  object %1%2: %1").arg(QLatin1String(BindingClass)).arg(serial);
            if (!bd->Visible())
                w.Put(4, QStringLiteral("Visible"), Bool(false));
            // The two ends use different numberings. The source may be an entity or a view and
            // gets a common block number, while the target is a view and gets its index among the
            // views. With 3 entities, the first view is 3 as a source but 0 as a target.
            w.Put(4, QStringLiteral("Source"), QString::number(blockNumber(bd->Source())));
            w.Put(4, QStringLiteral("View"), QString::number(IndexOfView(bd->EndBlock(1))));
            w.Lines << QStringLiteral("  end");
        }
    }
    w.Lines << QStringLiteral("end");
    // The last line is terminated too. The resulting empty piece after the final line break is
    // dropped again in the reader's constructor.
    return w.Lines.join(u'\n') + u'\n';
}

void TTMS_ER_DiagramKW::SaveToFile(const QString& AFileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only in commit. If anything
    // fails before that, an existing diagram file keeps its old content.
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw ETMS_ER_ExceptionKW(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, f.errorString()));
    f.write(SaveToText().toUtf8());
    // The result of write needs no check of its own: QSaveFile remembers a write error, and commit
    // then returns false without replacing the target.
    if (!f.commit())
        throw ETMS_ER_ExceptionKW(QStringLiteral("Cannot write file \"%1\". %2").arg(AFileName, f.errorString()));
}

// ------------------------------------------------------------------ reading

class TTMS_ER_DiagramFileReaderKW
{
public:
    // The diagram is held by reference and filled in place, so it must outlive the reader. It is
    // expected to be new: list positions from the file are compared with its counts, and blocks
    // already present would shift them.
    TTMS_ER_DiagramFileReaderKW(TTMS_ER_DiagramKW& ADiagram, const QString& AText) : D(ADiagram)
    {
        // Splitting at the line feed and cutting a trailing carriage return accepts both common
        // kinds of line ends. A carriage return elsewhere in a line stays there.
        Lines = AText.split(u'\n');
        for (QString& l : Lines)
            if (l.endsWith(u'\r'))
                l.chop(1);
        // Blank lines at the end are dropped so that Read can treat every line left after the
        // final "end" as an error. A text of nothing but blank lines leaves the list empty, which
        // Read reports as an empty file.
        while (!Lines.isEmpty() && Lines.last().trimmed().isEmpty())
            Lines.removeLast();
        FilterObsolete();
    }

    void Read()
    {
        // This check must come first, because ObjectHeader indexes the list directly and does not
        // test the bounds.
        if (Lines.isEmpty())
            Fail(1, QStringLiteral("the file is empty"));
        const auto [name, cls] = ObjectHeader(0);
        if (cls != QLatin1String(DiagramClass))
            Fail(1,
                 QStringLiteral("expected an object of class %1, found \"%2\"").arg(QLatin1String(DiagramClass), cls));
        Pos = 1;
        // Properties and child objects may be mixed in any order at this level. The loop cannot
        // run past the text: Current fails at the end of the lines, so a missing "end" becomes an
        // error.
        while (true) {
            const QString t = Current().trimmed();
            if (t == QLatin1String("end")) {
                ++Pos;
                break;
            }
            if (t.startsWith(QLatin1String("object ")))
                ReadChild();
            else
                DiagramProperty();
        }
        if (Pos < Lines.size())
            Fail(Pos + 1, QStringLiteral("text after the end of the diagram"));
        // References can point forward to objects further down, so they are resolved only when all
        // objects exist and the entity and view counts are final.
        Resolve();
    }

private:
    // The ends of a relationship or binding as read, kept until Resolve. For a relationship the
    // numbers are the parent and child entity; for a binding they are a common block number and a
    // view index. A value of -1 leaves that end unattached. Line is the zero-based line of the
    // object header.
    struct TPendingLink
    {
        TTMS_ER_DiagramLinkKW* Link;
        int Source = -1, Target = -1;
        int Line = 0;
    };
    // A link between attribute rows that waits for its target block. Only pairs with both numbers
    // at 0 or above are queued, so Resolve has to test just the upper limits.
    struct TPendingAttr
    {
        TTMS_ER_AttributeKW* Attr;
        int Block, Index, Line;
    };
    // A relationship member whose indexes still have to be checked. Line is the zero-based line of
    // its "item", which is where a failed check is reported.
    struct TPendingMember
    {
        TTMS_ER_RelationshipMemberKW* Member;
        int Line;
    };

    TTMS_ER_DiagramKW& D;
    QStringList Lines;
    // Zero-based index of the line to be handled next. Each reading method takes over with it on
    // its own first line. Most leave it behind their last line, but Collection stops on its
    // closing line and the caller steps over that.
    qsizetype Pos = 0;
    std::vector<TPendingLink> PendingLinks;
    std::vector<TPendingAttr> PendingAttrs;
    std::vector<TPendingMember> PendingMembers;

    // Expects a one-based line number, so callers holding an index add 1. Because it never
    // returns, functions with a result can end in a call to it. The text is inserted last, so a
    // percent sign quoted from the file is not taken for a placeholder.
    [[noreturn]] static void Fail(qsizetype ALine, const QString& AText)
    {
        throw ETMS_ER_ExceptionKW(QStringLiteral("Diagram file, line %1: %2").arg(ALine).arg(AText));
    }

    void FilterObsolete()
    {
        // Starts behind the diagram's header and stops at the first child object, so only the
        // properties of the diagram itself are touched. A property of the same name inside a block
        // would still be reported as unknown.
        for (qsizetype i = 1; i < Lines.size();) {
            if (Lines[i].left(9).compare(QLatin1String("  object "), Qt::CaseInsensitive) == 0)
                break;
            bool obsolete = false;
            // The prefixes include the two leading spaces, so a line matches only at the
            // indentation of diagram properties. Elsewhere the reader trims lines and does not
            // care about indentation.
            for (const char* p : ObsoletePrefixes)
                obsolete |= Lines[i].startsWith(QLatin1String(p), Qt::CaseInsensitive);
            if (obsolete) {
                // Keep line numbers of the messages true to the file: blank the line instead of removing it.
                Lines[i] = QString();
                Blank.insert(i);
            } else {
                ++i;
                continue;
            }
            ++i;
        }
    }
    // Zero-based indexes of the lines emptied by FilterObsolete. Only these are skipped while
    // reading; a line that is blank in the file itself is rejected by Property or by the caller.
    std::set<qsizetype> Blank;

    const QString& Current()
    {
        // This moves Pos past the blanked lines, so Pos names the returned line only after the
        // call. Code that reports or stores Pos has to call Current first.
        while (Pos < Lines.size() && Blank.count(Pos))
            ++Pos;
        if (Pos >= Lines.size())
            Fail(Lines.size(), QStringLiteral("unexpected end of the file"));
        return Lines[Pos];
    }

    std::pair<QString, QString> ObjectHeader(qsizetype ALine)
    {
        // The index must be valid; callers pass 0 for a text that is not empty, or a position that
        // Current has just confirmed. The pattern is anchored at both ends, so extra text after
        // the class name is an error.
        const QString t = Lines[ALine].trimmed();
        static const QRegularExpression re(
            QStringLiteral("^object\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*:\\s*([A-Za-z_][A-Za-z0-9_]*)$"));
        const auto m = re.match(t);
        if (!m.hasMatch())
            Fail(ALine + 1, QStringLiteral("expected \"object <name>: <class>\", found \"%1\"").arg(t.left(80)));
        return {m.captured(1), m.captured(2)};
    }

    // One "Name = value" line; the value is returned unparsed.
    std::pair<QString, QString> Property(const QString& ALine, qsizetype ALineNo)
    {
        // The split is at the first equals sign, so later ones belong to the value: Title = 'a =
        // b' gives the value 'a = b'. Position 0 is rejected together with a missing sign, since
        // the name would be empty.
        const qsizetype eq = ALine.indexOf(u'=');
        if (eq <= 0)
            Fail(ALineNo + 1,
                 QStringLiteral("expected \"<property> = <value>\", found \"%1\"").arg(ALine.trimmed().left(80)));
        const QString name = ALine.left(eq).trimmed();
        // Dots are allowed after the first character because grouped properties such as
        // Normal.Body or PrintMargins.Left use them. The caller splits off the prefix itself.
        static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]*$"));
        if (!re.match(name).hasMatch())
            Fail(ALineNo + 1, QStringLiteral("bad property name \"%1\"").arg(name.left(80)));
        return {name, ALine.mid(eq + 1).trimmed()};
    }

    // Both limits are inclusive. Callers cast the result to int, so the limits they pass must fit
    // into an int. A number too large for 64 bits already fails in toLongLong and is reported as
    // not being a whole number.
    qint64 Int(const QString& AValue, qsizetype ALine, qint64 AMin, qint64 AMax)
    {
        bool ok = false;
        const qint64 v = AValue.toLongLong(&ok);
        if (!ok)
            Fail(ALine + 1, QStringLiteral("\"%1\" is not a whole number").arg(AValue.left(80)));
        if (v < AMin || v > AMax)
            Fail(ALine + 1, QStringLiteral("%1 is outside %2..%3").arg(v).arg(AMin).arg(AMax));
        return v;
    }

    double Real(const QString& AValue, qsizetype ALine)
    {
        bool ok = false;
        const double v = AValue.toDouble(&ok);
        if (!ok || !std::isfinite(v) || std::abs(v) > MaxCoordinate)
            Fail(ALine + 1, QStringLiteral("\"%1\" is not a usable number").arg(AValue.left(80)));
        return v;
    }

    bool Boolean(const QString& AValue, qsizetype ALine)
    {
        if (AValue == QLatin1String("True"))
            return true;
        if (AValue == QLatin1String("False"))
            return false;
        Fail(ALine + 1, QStringLiteral("expected True or False, found \"%1\"").arg(AValue.left(80)));
    }

    template <size_t N> int EnumValue(const QString& AValue, const char* const (&ANames)[N], qsizetype ALine)
    {
        // The position in the table is the enum value, so the result can be cast directly. The
        // comparison is case sensitive and a failed search raises an error, so a caller never
        // receives an index outside the table.
        for (size_t i = 0; i < N; ++i)
            if (AValue == QLatin1String(ANames[i]))
                return int(i);
        Fail(ALine + 1, QStringLiteral("unknown value \"%1\"").arg(AValue.left(80)));
    }

    template <class E, size_t N>
    TEnumSetKW<E> SetValue(const QString& AValue, const char* const (&ANames)[N], qsizetype ALine)
    {
        if (!AValue.startsWith(u'[') || !AValue.endsWith(u']'))
            Fail(ALine + 1, QStringLiteral("expected a set in brackets, found \"%1\"").arg(AValue.left(80)));
        TEnumSetKW<E> r;
        // Removes the brackets; an empty rest is the empty set and returns early, since splitting
        // it would give one empty name. For the same reason a trailing comma, as in [a,], is
        // reported as an unknown value. A name given twice has no further effect.
        const QString inner = AValue.mid(1, AValue.size() - 2).trimmed();
        if (inner.isEmpty())
            return r;
        for (const QString& part : inner.split(u','))
            r.Include(E(EnumValue(part.trimmed(), ANames, ALine)));
        return r;
    }

    QString Text(const QString& AValue, qsizetype ALine)
    {
        // Puts together any sequence of quoted runs and character codes, with nothing allowed
        // between them. 'it''s'#10'b' gives it's, a line feed and b. The two quotes of an empty
        // text pass through the loop once and add nothing.
        QString out;
        qsizetype i = 0;
        const qsizetype n = AValue.size();
        if (n == 0)
            Fail(ALine + 1, QStringLiteral("missing text value"));
        while (i < n) {
            if (AValue[i] == u'\'') {
                ++i;
                while (true) {
                    if (i >= n)
                        Fail(ALine + 1, QStringLiteral("unterminated text"));
                    if (AValue[i] == u'\'') {
                        // Two quotes in a row inside a run stand for one quote character and the
                        // run goes on. A single quote ends it, and the outer loop decides what
                        // follows.
                        if (i + 1 < n && AValue[i + 1] == u'\'') {
                            out += u'\'';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    out += AValue[i++];
                }
            } else if (AValue[i] == u'#') {
                qsizetype j = i + 1;
                // Takes at most six digits, which keeps the number well inside an int; the check
                // below then limits it to one UTF-16 unit. A # without digits leaves an empty
                // string, for which toInt reports failure.
                while (j < n && AValue[j].isDigit() && j - i <= 6)
                    ++j;
                bool ok = false;
                const int code = AValue.mid(i + 1, j - i - 1).toInt(&ok);
                if (!ok || code < 0 || code > 0xFFFF)
                    Fail(ALine + 1, QStringLiteral("bad character code in \"%1\"").arg(AValue.left(80)));
                out += QChar(char16_t(code));
                i = j;
            } else {
                Fail(ALine + 1, QStringLiteral("expected a quoted text, found \"%1\"").arg(AValue.left(80)));
            }
        }
        return out;
    }

    bool ColorProperty(TTMS_ER_DiagramColorSetKW& ASet, const QString& AName, const QString& AValue, qsizetype ALine)
    {
        // Answers false only for an unknown color name, so that the caller can report the full
        // property name. A bad number does not come back as false but fails at once in Int.
        QColor* c[] = {&ASet.HeaderBegin, &ASet.HeaderEnd, &ASet.Border, &ASet.Body};
        for (int i = 0; i < 4; ++i)
            if (AName == QLatin1String(ColorNames[i])) {
                *c[i] = ColorFromBGR(quint32(Int(AValue, ALine, 0, 0xFFFFFF)));
                return true;
            }
        return false;
    }

    bool AspectProperty(TTMS_ER_DiagramAspectBaseKW& AAspect, const QString& AName, const QString& AValue,
                        qsizetype ALine)
    {
        // The numbers passed to mid are the lengths of the prefixes, 7 for "Normal." and 9 for
        // "Selected.". What remains is a name from ColorNames, so Normal.Body is looked up as
        // Body.
        if (AName.startsWith(QLatin1String("Normal.")))
            return ColorProperty(AAspect.Normal, AName.mid(7), AValue, ALine);
        if (AName.startsWith(QLatin1String("Selected.")))
            return ColorProperty(AAspect.Selected, AName.mid(9), AValue, ALine);
        return false;
    }

    [[noreturn]] void Unknown(const QString& AName, const char* AClass, qsizetype ALine)
    {
        Fail(ALine + 1, QStringLiteral("unknown property \"%1\" of %2").arg(AName.left(80), QLatin1String(AClass)));
    }

    // Reads "<" ... "end>" item by item; AItem is called for every item and then for each of its lines.
    void Collection(const QString& AValue, qsizetype ALine, const std::function<void()>& ANewItem,
                    const std::function<void(const QString&, const QString&, qsizetype)>& AProperty)
    {
        // On return Pos stands on the line that closed the collection: the property line itself
        // for "<>", otherwise the "end>" line. The caller must advance once, which works for both
        // forms without telling them apart.
        if (AValue == QLatin1String("<>"))
            return;
        if (AValue != QLatin1String("<"))
            Fail(ALine + 1, QStringLiteral("expected \"<\" to begin a collection, found \"%1\"").arg(AValue.left(80)));
        ++Pos;
        while (true) {
            if (Current().trimmed() != QLatin1String("item"))
                Fail(Pos + 1, QStringLiteral("expected \"item\", found \"%1\"").arg(Current().trimmed().left(80)));
            // Called while Pos is still on the "item" line. ReadRelationship uses this to remember
            // the line for later messages, so the step forward must stay below the call.
            ANewItem();
            ++Pos;
            while (true) {
                const QString t = Current().trimmed();
                // A plain "end" closes just this item, and the outer loop then insists on another
                // "item". Only "end>" leaves the method, so a collection that stops without it
                // runs into an error.
                if (t == QLatin1String("end")) {
                    ++Pos;
                    break;
                }
                if (t == QLatin1String("end>"))
                    return;
                const auto [name, value] = Property(t, Pos);
                AProperty(name, value, Pos);
                ++Pos;
            }
        }
    }

    void DiagramProperty()
    {
        // The line index is kept because reading the aspects moves Pos. Read has already called
        // Current for this line, so Pos is not on a blanked one.
        const qsizetype line = Pos;
        const auto [name, value] = Property(Current(), line);
        if (name == QLatin1String("AllowCopyToClipboard"))
            D.FAllowCopyToClipboard = Boolean(value, line);
        else if (name == QLatin1String("ModelDisplayLevel"))
            D.FModelDisplayLevel = TTMS_ER_ModelDisplayLevelKW(EnumValue(value, LevelNames, line));
        else if (name == QLatin1String("ModelDisplayType"))
            D.FModelDisplayType = TTMS_ER_ModelDisplayTypeKW(EnumValue(value, TypeNames, line));
        else if (name == QLatin1String("ModelDisplayNotation"))
            D.FModelDisplayNotation = TTMS_ER_ModelDisplayNotationKW(EnumValue(value, NotationNames, line));
        else if (name == QLatin1String("EntityDisplayOptions"))
            D.FEntityDisplayOptions = SetValue<TTMS_ER_EntityDisplayOptionKW>(value, EntityOptionNames, line);
        else if (name == QLatin1String("ViewDisplayOptions"))
            D.FViewDisplayOptions = SetValue<TTMS_ER_ViewDisplayOptionKW>(value, ViewOptionNames, line);
        else if (name == QLatin1String("KeyDisplayOptions"))
            D.FKeyDisplayOptions = SetValue<TTMS_ER_KeyDisplayOptionKW>(value, KeyOptionNames, line);
        else if (name == QLatin1String("AutoSizeByTextLength"))
            D.FAutoSizeByTextLength = Boolean(value, line);
        else if (name == QLatin1String("MaxBlockAutoWidth"))
            D.FMaxBlockAutoWidth = int(Int(value, line, 1, 100000));
        else if (name == QLatin1String("ShotTime"))
            D.FShotTime = int(Int(value, line, 0, 600000));
        else if (name == QLatin1String("Title"))
            D.FTitle = Text(value, line);
        else if (name == QLatin1String("PrintZoom"))
            D.SetPrintZoom(int(Int(value, line, -1000000, 1000000)));
        else if (name == QLatin1String("IgnoreTableTypes"))
            D.FIgnoreTableTypes = Boolean(value, line);
        else if (name.startsWith(QLatin1String("PrintMargins."))) {
            // The prefix is 13 characters long, so what remains is the side. An unknown side
            // leaves the pointer null and is reported before anything is stored.
            const QString side = name.mid(13);
            double* m = side == QLatin1String("Left")     ? &D.FPrintMargins.Left
                        : side == QLatin1String("Top")    ? &D.FPrintMargins.Top
                        : side == QLatin1String("Right")  ? &D.FPrintMargins.Right
                        : side == QLatin1String("Bottom") ? &D.FPrintMargins.Bottom
                                                          : nullptr;
            if (!m)
                Unknown(name, DiagramClass, line);
            *m = Real(value, line);
        } else if (name.startsWith(QLatin1String("DefaultEntityAspect."))) {
            if (!AspectProperty(D.FDefaultAspects[0], name.mid(20), value, line))
                Unknown(name, DiagramClass, line);
        } else if (name.startsWith(QLatin1String("DefaultViewAspect."))) {
            if (!AspectProperty(D.FDefaultAspects[1], name.mid(18), value, line))
                Unknown(name, DiagramClass, line);
        } else if (name == QLatin1String("Aspects")) {
            // ReadAspects has already moved Pos past the collection, so this branch returns
            // instead of falling through to the common step below. Without the return the line
            // after the collection would be skipped unread.
            ReadAspects(value, line);
            return;
        } else
            Unknown(name, DiagramClass, line);
        ++Pos;
    }

    void ReadAspects(const QString& AValue, qsizetype ALine)
    {
        TTMS_ER_DiagramAspectListKW& list = D.FAspects;
        // Holds the IDs the file has given so far. It catches an ID repeated within the same item,
        // which the search in the list cannot detect because it finds the current item itself.
        std::map<int, int> seen;
        TTMS_ER_DiagramAspectKW* cur = nullptr;
        Collection(
            AValue, ALine, [&] { cur = list.Add(QString()); },
            [&](const QString& name, const QString& value, qsizetype line) {
                if (name == QLatin1String("Name")) {
                    // An exception raised while the name is set is turned into a message that
                    // carries the line number.
                    try {
                        cur->SetName(Text(value, line));
                    } catch (const ETMS_ER_ExceptionKW& e) {
                        Fail(line + 1, e.Message());
                    }
                } else if (name == QLatin1String("ID")) {
                    const int id = int(Int(value, line, 0, 1000000));
                    if (seen.count(id) || (list.GetItemByID(id) && list.GetItemByID(id) != cur))
                        Fail(line + 1, QStringLiteral("aspect ID %1 given twice").arg(id));
                    seen[id] = 1;
                    cur->FID = id;
                    // Keeps the next free ID above all IDs read, so that aspects added later do
                    // not collide. After IDs 7 and 3 it is at least 8; the smaller one does not
                    // pull it back.
                    list.FNextID = std::max(list.FNextID, id + 1);
                } else if (!AspectProperty(*cur, name, value, line))
                    Unknown(name, "TTMS_ER_DiagramAspectKW", line);
            });
        ++Pos;
    }

    void ReadChild()
    {
        const qsizetype headerLine = Pos;
        // Only the class decides what is created. The object is added to the diagram before its
        // body is read, so its place in the lists follows the order in the file.
        const auto [name, cls] = ObjectHeader(Pos);
        ++Pos;
        if (cls == QLatin1String(EntityClass) || cls == QLatin1String(ViewClass)) {
            TTMS_ER_DiagramBlockKW* b = cls == QLatin1String(EntityClass)
                                            ? static_cast<TTMS_ER_DiagramBlockKW*>(D.AddEntity({}, {}))
                                            : D.AddView({}, {});
            ReadBlock(b, cls.toLatin1().constData());
        } else if (cls == QLatin1String(RelationshipClass)) {
            ReadRelationship(D.AddRelationship({}, {}, TTMS_ER_CardinalityTypeKW::ctZeroOneOrMoreKW), headerLine);
        } else if (cls == QLatin1String(BindingClass)) {
            auto b = std::make_unique<TTMS_ER_BindingKW>();
            // The plain pointer is taken before the move, because the unique_ptr is empty
            // afterwards and the diagram owns the binding.
            TTMS_ER_BindingKW* bd = b.get();
            D.PlaceControl(std::move(b));
            ReadBinding(bd, headerLine);
        } else {
            Fail(headerLine + 1, QStringLiteral("unknown class \"%1\"").arg(cls.left(80)));
        }
    }

    // Reads property lines up to the object's "end"; AProperty answers false for an unknown name.
    void ObjectBody(const char* AClass, const std::function<bool(const QString&, const QString&, qsizetype)>& AProperty)
    {
        while (true) {
            const QString t = Current().trimmed();
            if (t == QLatin1String("end")) {
                ++Pos;
                return;
            }
            if (t.startsWith(QLatin1String("object ")))
                Fail(Pos + 1, QStringLiteral("objects cannot be nested inside %1").arg(QLatin1String(AClass)));
            // Stored before the callback runs, because a collection property moves Pos down to its
            // closing line. An unknown name must be reported at the line where it stands.
            const qsizetype line = Pos;
            const auto [name, value] = Property(t, line);
            if (!AProperty(name, value, line))
                Unknown(name, AClass, line);
            ++Pos; // past the line, or past the "end>" line a collection stops on
        }
    }

    void ReadBlock(TTMS_ER_DiagramBlockKW* B, const char* AClass)
    {
        // Works on a copy of the bounds and stores it once at the end. Moving an edge keeps the
        // size and setting the size keeps the left or top edge, so the four properties may come in
        // any order. For a 100 wide block, Left = 20 followed by Width = 50 gives 20 to 70.
        QRectF r = B->BoundsRect();
        ObjectBody(AClass, [&](const QString& name, const QString& value, qsizetype line) {
            if (name == QLatin1String("Left"))
                r.moveLeft(Real(value, line));
            else if (name == QLatin1String("Top"))
                r.moveTop(Real(value, line));
            else if (name == QLatin1String("Width")) {
                const double w = Real(value, line);
                if (w < 0)
                    Fail(line + 1, QStringLiteral("negative width"));
                // A width of zero is accepted; only negative values are refused, since they would
                // turn the rectangle inside out.
                r.setWidth(w);
            } else if (name == QLatin1String("Height")) {
                const double h = Real(value, line);
                if (h < 0)
                    Fail(line + 1, QStringLiteral("negative height"));
                r.setHeight(h);
            } else if (name == QLatin1String("NameLogical"))
                B->FNames[0] = Text(value, line);
            else if (name == QLatin1String("NamePhysical"))
                B->FNames[1] = Text(value, line);
            else if (name == QLatin1String("Visible"))
                B->FVisible = Boolean(value, line);
            else if (name == QLatin1String("Level"))
                B->FLevel = int(Int(value, line, 0, 5));
            else if (name == QLatin1String("AspectID"))
                B->FAspectID = int(Int(value, line, -1, 1000000));
            else if (name == QLatin1String("UseAutoHeight"))
                B->FUseAutoHeight = Boolean(value, line);
            else if (name == QLatin1String("Attributes"))
                ReadAttributes(B, value, line);
            else
                return false;
            return true;
        });
        B->FBounds = r;
    }

    void ReadAttributes(TTMS_ER_DiagramBlockKW* B, const QString& AValue, qsizetype ALine)
    {
        // Points to the attribute created by the latest "item". Collection calls the first
        // function before any property, so it is set whenever the second one runs.
        TTMS_ER_AttributeKW* a = nullptr;
        Collection(
            AValue, ALine, [&] { a = B->Attributes().Add(); },
            [&](const QString& name, const QString& value, qsizetype line) {
                if (name == QLatin1String("NameLogical"))
                    a->FNames[0] = Text(value, line);
                else if (name == QLatin1String("NamePhysical"))
                    a->FNames[1] = Text(value, line);
                else if (name == QLatin1String("Datatype"))
                    a->FData[0] = Text(value, line);
                else if (name == QLatin1String("Domain"))
                    a->FData[1] = Text(value, line);
                else if (name == QLatin1String("Expression"))
                    a->FData[2] = Text(value, line);
                else if (name == QLatin1String("IsPrimaryKey"))
                    a->SetIsPrimaryKey(Boolean(value, line));
                else if (name == QLatin1String("IsForeignKey"))
                    a->SetIsForeignKey(Boolean(value, line));
                else if (name == QLatin1String("IsNull"))
                    a->FIsNull = Boolean(value, line);
                else if (name == QLatin1String("IsCalculated"))
                    a->FIsCalculated = Boolean(value, line);
                else if (name == QLatin1String("LinkAttribute")) {
                    static const QRegularExpression re(QStringLiteral("^\\(\\s*(-?\\d+)\\s*,\\s*(-?\\d+)\\s*\\)$"));
                    const auto m = re.match(value);
                    if (!m.hasMatch())
                        Fail(line + 1,
                             QStringLiteral("expected \"(<block>, <attribute>)\", found \"%1\"").arg(value.left(80)));
                    const int blk = int(Int(m.captured(1), line, -1, 10000000));
                    const int idx = int(Int(m.captured(2), line, -1, 10000000));
                    // A pair with a negative part, such as (-1, 0), means no link and is dropped
                    // without an error. All others wait for Resolve, since the named block may not
                    // have been read yet.
                    if (blk >= 0 && idx >= 0)
                        PendingAttrs.push_back({a, blk, idx, int(line)});
                } else
                    Unknown(name, "TTMS_ER_AttributeKW", line);
            });
    }

    void ReadRelationship(TTMS_ER_RelationshipKW* R, qsizetype AHeaderLine)
    {
        // Stays set until Resolve has attached both ends and clears it, so the relationship is
        // marked as being read while it is still incomplete.
        R->FReading = true;
        // Both ends begin at -1, so a relationship without ParentEntity or ChildEntity is accepted
        // and that end stays unattached.
        TPendingLink pending{R, -1, -1, int(AHeaderLine)};
        ObjectBody(RelationshipClass, [&](const QString& name, const QString& value, qsizetype line) {
            if (name == QLatin1String("Cardinality"))
                R->FCardinality = TTMS_ER_CardinalityTypeKW(EnumValue(value, CardinalityNames, line));
            else if (name == QLatin1String("IsIdentifying"))
                R->FIdentifying = Boolean(value, line);
            else if (name == QLatin1String("NameLogical"))
                R->SetNameLogical(Text(value, line));
            else if (name == QLatin1String("NamePhysical"))
                R->SetNamePhysical(Text(value, line));
            else if (name == QLatin1String("Visible"))
                R->FVisible = Boolean(value, line);
            else if (name == QLatin1String("ParentEntity"))
                pending.Source = int(Int(value, line, -1, 10000000));
            else if (name == QLatin1String("ChildEntity"))
                pending.Target = int(Int(value, line, -1, 10000000));
            else if (name == QLatin1String("Members")) {
                // The members belong to the relationship at once, but their indexes are only
                // stored here. The entities they refer to are not attached yet, so the check is
                // queued.
                TTMS_ER_RelationshipMemberKW* m = nullptr;
                Collection(
                    value, line,
                    [&] {
                        m = R->Members().AddEmpty();
                        PendingMembers.push_back({m, int(Pos)});
                    },
                    [&](const QString& n, const QString& v, qsizetype l) {
                        if (n == QLatin1String("ParentIndex"))
                            m->FParentIndex = int(Int(v, l, -1, 10000000));
                        else if (n == QLatin1String("ChildIndex"))
                            m->FChildIndex = int(Int(v, l, -1, 10000000));
                        else
                            Unknown(n, "TTMS_ER_RelationshipMemberKW", l);
                    });
            } else
                return false;
            return true;
        });
        // The entry is copied into the list after the whole body has been read. Pushing it earlier
        // would store the initial -1 values and lose the ends.
        PendingLinks.push_back(pending);
    }

    void ReadBinding(TTMS_ER_BindingKW* B, qsizetype AHeaderLine)
    {
        TPendingLink pending{B, -1, -1, int(AHeaderLine)};
        ObjectBody(BindingClass, [&](const QString& name, const QString& value, qsizetype line) {
            if (name == QLatin1String("Source"))
                pending.Source = int(Int(value, line, -1, 10000000));
            else if (name == QLatin1String("View"))
                pending.Target = int(Int(value, line, -1, 10000000));
            else if (name == QLatin1String("Visible"))
                B->FVisible = Boolean(value, line);
            else
                return false;
            return true;
        });
        PendingLinks.push_back(pending);
    }

    TTMS_ER_DiagramBlockKW* BlockByNumber(int ANumber, int ALine, const QString& AWhat)
    {
        // Numbers below the entity count are entities, the rest are views after subtracting it.
        // With 3 entities and 2 views, 4 is the view at index 1, and 5 is reported as missing.
        const int ne = D.EntityCount();
        if (ANumber >= 0 && ANumber < ne)
            return D.Entities(ANumber);
        if (ANumber >= ne && ANumber < ne + D.ViewCount())
            return D.Views(ANumber - ne);
        Fail(ALine + 1, QStringLiteral("%1 %2 does not exist (%3 entities, %4 views)")
                            .arg(AWhat)
                            .arg(ANumber)
                            .arg(ne)
                            .arg(D.ViewCount()));
    }

    void Resolve()
    {
        // The steps in this method depend on each other: ends first, then members, then attribute
        // links, then the cycle check, and last the bindings of the views, which follow the links
        // and need them to end.
        for (const TPendingLink& p : PendingLinks) {
            if (auto* r = dynamic_cast<TTMS_ER_RelationshipKW*>(p.Link)) {
                for (int end = 0; end < 2; ++end) {
                    const int n = end == 0 ? p.Source : p.Target;
                    if (n == -1)
                        continue;
                    // Only the upper limit needs a test, because the reader allowed nothing below
                    // -1 and that value was skipped above.
                    if (n >= D.EntityCount())
                        Fail(p.Line + 1, QStringLiteral("%1 entity %2 does not exist (%3 entities)")
                                             .arg(end == 0 ? QStringLiteral("parent") : QStringLiteral("child"))
                                             .arg(n)
                                             .arg(D.EntityCount()));
                    r->AttachEnd(end, D.Entities(n));
                }
                // Cleared after both ends are handled and before the arrows are updated, so
                // UpdateArrows no longer sees the relationship as being read.
                r->FReading = false;
                r->UpdateArrows();
            } else {
                // Everything queued that is not a relationship is a binding. Its source may be any
                // block, so it goes through BlockByNumber, while the target is looked up among the
                // views only.
                if (p.Source != -1)
                    p.Link->AttachEnd(0, BlockByNumber(p.Source, p.Line, QStringLiteral("source block")));
                if (p.Target != -1) {
                    if (p.Target >= D.ViewCount())
                        Fail(p.Line + 1,
                             QStringLiteral("view %1 does not exist (%2 views)").arg(p.Target).arg(D.ViewCount()));
                    p.Link->AttachEnd(1, D.Views(p.Target));
                }
            }
        }
        for (const TPendingMember& m : PendingMembers) {
            try {
                // Runs after all ends are attached, so the check can see the blocks at both ends.
                // The indexes are already stored in the member; here they are only validated, and
                // a refusal is reported at the member's "item" line.
                m.Member->Check(m.Member->FParentIndex, m.Member->FChildIndex);
            } catch (const ETMS_ER_ExceptionKW& e) {
                Fail(m.Line + 1, e.Message());
            }
        }
        for (const TPendingAttr& a : PendingAttrs) {
            TTMS_ER_DiagramBlockKW* b = BlockByNumber(a.Block, a.Line, QStringLiteral("block"));
            if (a.Index >= b->AttributeCount())
                Fail(a.Line + 1, QStringLiteral("attribute %1 of block %2 does not exist (%3 attributes)")
                                     .arg(a.Index)
                                     .arg(a.Block)
                                     .arg(b->AttributeCount()));
            TTMS_ER_AttributeKW* target = b->Attributes().Items(a.Index);
            // The shortest possible cycle gets a message of its own. Longer ones can only be found
            // when all links are set, in the loop below.
            if (target == a.Attr)
                Fail(a.Line + 1, QStringLiteral("an attribute cannot stand for itself"));
            a.Attr->FLinkAttribute = target;
        }
        // A chain of linked rows must end at a row of its own (no cycles).
        for (const TPendingAttr& a : PendingAttrs) {
            const TTMS_ER_AttributeKW* x = a.Attr;
            for (int steps = 0; x; ++steps) {
                // All links come from PendingAttrs, so a chain without a cycle cannot have more
                // links than that list has entries. With 2 entries, a to b to c ends after step 2,
                // whereas a to b and back to a reaches step 3 and fails.
                if (steps > int(PendingAttrs.size()))
                    Fail(a.Line + 1, QStringLiteral("linked attributes form a cycle"));
                x = x->LinkAttribute();
            }
        }
        // The views count the blocks their rows come from, so that later rows reuse the binding.
        for (int i = 0; i < D.ViewCount(); ++i) {
            TTMS_ER_ViewKW* v = D.Views(i);
            for (int k = 0; k < v->AttributeCount(); ++k) {
                const TTMS_ER_AttributeKW* link = v->Attributes().Items(k)->LinkAttribute();
                // Goes on to the last row of the chain, so the block that is counted is the one
                // where the data originates and not a view in between. The loop ends because
                // cycles were ruled out above.
                while (link && link->LinkAttribute())
                    link = link->LinkAttribute();
                if (link)
                    v->Bindings().AddBlock(link->OwnerObj());
            }
        }
    }
};

void TTMS_ER_DiagramKW::LoadFromText(const QString& AText)
{
    // All reading happens in this local diagram. If Read throws, it is discarded and the current
    // diagram keeps its content; TakeContentFrom is reached only after the whole text and all
    // references have been accepted.
    TTMS_ER_DiagramKW loaded;
    loaded.BeginUpdate();
    TTMS_ER_DiagramFileReaderKW(loaded, AText).Read();
    TakeContentFrom(loaded);
}

void TTMS_ER_DiagramKW::LoadFromFile(const QString& AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ETMS_ER_ExceptionKW(QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, f.errorString()));
    // The limit is 1 GiB. It is tested before readAll, so a huge file chosen by mistake is refused
    // without being loaded into memory.
    constexpr qint64 MaxFileSize = qint64(1) << 30;
    if (f.size() > MaxFileSize)
        throw ETMS_ER_ExceptionKW(QStringLiteral("File \"%1\" is too large for a diagram.").arg(AFileName));
    LoadFromText(QString::fromUtf8(f.readAll()));
}
