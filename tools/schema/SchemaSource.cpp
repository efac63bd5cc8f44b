/*
 * Turns the schema texts into a checked Schema in two stages. SplitLines cuts each text into Line
 * records that remember their file and number, and the Parser hands each record to the handler
 * that its file, indentation and keyword select; an indented line continues the domain or entity
 * declared last. The files are read in a fixed order, because columns look up domains, tables look
 * up columns and views look up tables that are already stored. References that may point forward,
 * and conditions that can only be judged at the end, wait for a final pass. The first fault
 * throws, so a caller gets a complete Schema or none.
 */
#include "SchemaSource.h"

#include "Exception.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace SchemaSource {

namespace {

const QStringList KSpecialTypes = {"Default", "BoolTrue", "BoolFalse"};
// CheckAll demands a template for each of these roles, so a role added here makes a new script
// line in schema.txt compulsory.
const QStringList KScriptRoles = {"create", "drop", "viewsdrop", "views"};
const QStringList KViewColumnPrefixes = {"FI_", "DE_", "DO_"};

// One meaningful source line, cut at its first bar: Words holds what stands before it without the
// keyword, Texts the bar-separated parts after it. It is copied into the parser's lists so that
// late checks can still name the place of the fault.
struct Line
{
    QString File;
    int Nr = 0;
    bool Indented = false;
    QString Keyword;
    QStringList Words;
    QStringList Texts;

    // Being noreturn, it lets callers use a looked-up pointer straight after a null test that ends
    // in Fail.
    [[noreturn]] void Fail(const QString& message) const
    {
        throw Exception(QStringLiteral("%1:%2: %3").arg(File).arg(Nr).arg(message));
    }
    // Counts the words after the keyword, not the texts after the bar; a negative max means no
    // upper limit. Handlers call it first, since they then read Words by position without further
    // range checks.
    void ExpectWords(int min, int max = -1) const
    {
        if (Words.size() < min || (max >= 0 && Words.size() > max))
            Fail(QStringLiteral("wrong number of words after \"%1\"").arg(Keyword));
    }
    // A text left out and a text left empty both come back as an empty string, so callers need
    // only one test for either.
    QString Text(int i) const { return i < Texts.size() ? Texts.at(i) : QString(); }
    // The caller must have checked the word count. Negative numbers fail, and so does a value too
    // large for int, because toInt then clears ok.
    int Int(int i) const
    {
        bool ok = false;
        const int v = Words.at(i).toInt(&ok);
        if (!ok || v < 0)
            Fail(QStringLiteral("\"%1\" is not a number").arg(Words.at(i)));
        return v;
    }
};

QList<Line> SplitLines(const QString& file, const QString& text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QList<Line> lines;
    const QStringList raw = text.split(QLatin1Char('\n'));
    for (int i = 0; i < raw.size(); ++i) {
        // The file is read without newline translation, so a line ended by CR LF still carries its
        // CR here.
        QString s = raw.at(i);
        s.remove(QLatin1Char('\r'));
        // A "#" starts a comment only as the first visible character of a line, indented or not;
        // further along it is ordinary content.
        const QString trimmed = s.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        Line line;
        line.File = file;
        // Counted over the raw lines, blank and comment lines included, so that messages give the
        // number an editor shows.
        line.Nr = i + 1;
        // Must look at the untrimmed string. It is not empty here, because its trimmed form has
        // just been found to hold something.
        line.Indented = s.at(0).isSpace();
        const int bar = trimmed.indexOf(QLatin1Char('|'));
        // Words are split at runs of blanks, but texts only at bars, so a text may hold blanks.
        // "item Y TYes | Yes, really | Default" gives the words item, Y, TYes and the texts "Yes,
        // really" and "Default".
        line.Words = trimmed.left(bar < 0 ? trimmed.size() : bar).split(blanks, Qt::SkipEmptyParts);
        if (bar >= 0)
            for (const QString& t : trimmed.mid(bar + 1).split(QLatin1Char('|')))
                line.Texts << t.trimmed();
        // Reached when the bar is the first visible character; takeFirst below needs at least one
        // word.
        if (line.Words.isEmpty())
            line.Fail(QStringLiteral("a line must begin with a keyword"));
        line.Keyword = line.Words.takeFirst();
        lines << line;
    }
    return lines;
}

// Builds the schema in S while the lines stream through Dispatch. One instance serves one run,
// since nothing resets S or the lists of postponed checks.
struct Parser
{
    // A parent line whose check must wait until the tables are read. It names the child and the
    // position of the relation instead of holding pointers, because S.Entities and Parents keep
    // growing and may move their elements.
    struct PendingParent
    {
        Line Where;
        QString Child;
        int At = 0;
    };

    Schema S;
    QMap<QString, Line> EntityLines; // where each entity was declared, for later checks

    void Run(const QMap<QString, QString>& texts)
    {
        // The order matters: each file refers to names from the files before it, and the handlers
        // look them up at once.
        for (const QString& file : SchemaFileNames()) {
            if (!texts.contains(file))
                throw Exception(QStringLiteral("schema file %1 is missing").arg(file));
            for (const Line& line : SplitLines(file, texts.value(file)))
                Dispatch(line);
        }
        CheckAll();
    }

    void Dispatch(const Line& l)
    {
        // Each keyword counts only in its own file and at its own indentation. A known keyword in
        // the wrong place therefore falls through to the Fail at the end, just like an unknown
        // one.
        const QString file = l.File;
        if (!l.Indented) {
            if (file == "schema.txt" && l.Keyword == "project")
                return Project(l);
            if (file == "schema.txt" && l.Keyword == "script")
                return Script(l);
            if (file == "domains.txt" && l.Keyword == "domain")
                return AddDomain(l);
            if (file == "columns.txt" && l.Keyword == "column")
                return AddColumnDef(l);
            if (file == "tables.txt" && l.Keyword == "table")
                return AddEntity(l, false);
            if (file == "views.txt" && l.Keyword == "view")
                return AddEntity(l, true);
        } else if (file == "domains.txt" && !S.Domains.isEmpty()) {
            if (l.Keyword == "list")
                return List(l);
            if (l.Keyword == "item")
                return Item(l);
        } else if ((file == "tables.txt" || file == "views.txt") && !S.Entities.isEmpty()) {
            // The reference holds only for this line: a later AddEntity may move the elements of
            // the list. The handlers that receive it append to lists inside the entity, not to
            // S.Entities.
            Entity& e = S.Entities.last();
            if (l.Keyword == "columns")
                return e.IsView ? ViewColumns(l, e) : TableColumns(l, e);
            if (l.Keyword == "key")
                return AddIndex(l, e, true);
            if (l.Keyword == "class")
                return ClassLine(l, e);
            if (!e.IsView && l.Keyword == "index")
                return AddIndex(l, e, false);
            if (!e.IsView && l.Keyword == "parent")
                return Parent(l, e);
            if (!e.IsView && l.Keyword == "assist")
                return Assist(l, e);
            if (e.IsView && (l.Keyword == "from" || l.Keyword == "cross" || l.Keyword == "left"))
                return AddJoin(l, e);
        }
        l.Fail(QStringLiteral("unexpected line \"%1\"").arg(l.Keyword));
    }

    void Project(const Line& l)
    {
        l.ExpectWords(2, 2);
        S.Project = l.Words.at(0);
        S.ConnectionName = l.Words.at(1);
        S.MetaFileName = l.Text(0);
        if (S.MetaFileName.isEmpty())
            l.Fail(QStringLiteral("the project needs the name of its meta file"));
    }

    void Script(const Line& l)
    {
        l.ExpectWords(2, 2);
        if (!KScriptRoles.contains(l.Words.at(0)))
            l.Fail(QStringLiteral("unknown script role \"%1\"").arg(l.Words.at(0)));
        // Without the placeholder the scripts of the different server kinds would end up with one
        // and the same file name.
        if (!l.Words.at(1).contains(QStringLiteral("$SERVERTYPE$")))
            l.Fail(QStringLiteral("a script name must hold $SERVERTYPE$"));
        S.ScriptTemplates.insert(l.Words.at(0), l.Words.at(1));
    }

    void AddDomain(const Line& l)
    {
        l.ExpectWords(4, 4);
        if (S.FindDomain(l.Words.at(0)))
            l.Fail(QStringLiteral("domain %1 is declared twice").arg(l.Words.at(0)));
        if (!SubTypeNames().contains(l.Words.at(1)))
            l.Fail(QStringLiteral("unknown sub-type \"%1\"").arg(l.Words.at(1)));
        Domain d;
        d.Name = l.Words.at(0);
        d.SubType = l.Words.at(1);
        d.Length = l.Int(2);
        d.Decimals = l.Int(3);
        d.Label = l.Text(0);
        S.Domains << d;
        // Appended together with S.Domains so that both lists share their positions; CheckAll
        // pairs them by index.
        DomainLines << l;
    }

    void List(const Line& l)
    {
        l.ExpectWords(2, 2);
        Domain& d = S.Domains.last();
        // The type name doubles as the mark that a list exists. It cannot be empty here, as
        // splitting into words drops empty parts.
        if (d.HasValueList())
            l.Fail(QStringLiteral("domain %1 has two value lists").arg(d.Name));
        d.ListTypeName = l.Words.at(0);
        d.ListItemPrefix = l.Words.at(1);
    }

    void Item(const Line& l)
    {
        l.ExpectWords(2, 2);
        Domain& d = S.Domains.last();
        if (!d.HasValueList())
            l.Fail(QStringLiteral("an item needs a list line above it"));
        ValueItem item;
        item.Key = l.Words.at(0);
        item.TypeName = l.Words.at(1);
        item.Description = l.Text(0);
        // The second text holds the special types separated by commas without blanks:
        // "Default,BoolTrue" gives two types, while "Default, BoolTrue" fails on the name with the
        // leading blank.
        if (!l.Text(1).isEmpty())
            item.SpecialTypes = l.Text(1).split(QLatin1Char(','));
        for (const QString& t : item.SpecialTypes)
            if (!KSpecialTypes.contains(t))
                l.Fail(QStringLiteral("unknown special type \"%1\"").arg(t));
        // A code is stored in columns of this domain, so it must fit their length: with length 1,
        // "Y" passes and "YES" fails.
        if (item.Key.size() > d.Length)
            l.Fail(QStringLiteral("code %1 is longer than domain %2").arg(item.Key, d.Name));
        for (const ValueItem& other : d.Items)
            if (other.Key == item.Key)
                l.Fail(QStringLiteral("code %1 is listed twice").arg(item.Key));
        d.Items << item;
    }

    void AddColumnDef(const Line& l)
    {
        l.ExpectWords(2, 2);
        if (S.FindColumnDef(l.Words.at(0)))
            l.Fail(QStringLiteral("column %1 is declared twice").arg(l.Words.at(0)));
        if (!S.FindDomain(l.Words.at(1)))
            l.Fail(QStringLiteral("unknown domain %1").arg(l.Words.at(1)));
        S.Dictionary << ColumnDef{l.Words.at(0), l.Words.at(1), l.Text(0)};
    }

    void AddEntity(const Line& l, bool isView)
    {
        l.ExpectWords(2, 2);
        const QString name = l.Words.at(0);
        if (!name.startsWith(isView ? QStringLiteral("V_DD_") : QStringLiteral("DD_")))
            l.Fail(QStringLiteral("%1 does not begin with %2").arg(name, isView ? "V_DD_" : "DD_"));
        if (S.FindEntity(name))
            l.Fail(QStringLiteral("%1 is declared twice").arg(name));
        // Names must rise strictly, so two names that differ only in the case of ASCII letters are
        // refused too. "V_DD_" sorts after "DD_", which keeps the views behind the tables.
        if (!S.Entities.isEmpty() && CompareMetaNames(S.Entities.last().Name, name) >= 0)
            l.Fail(QStringLiteral("%1 must come before %2 in entity order").arg(name, S.Entities.last().Name));
        Entity e;
        e.Name = name;
        // A lone "-" fills the place of the class name for an entity without a row class, because
        // the line must have exactly two words.
        e.ClassName = l.Words.at(1) == QLatin1String("-") ? QString() : l.Words.at(1);
        e.Label = l.Text(0);
        e.IsView = isView;
        // Taken before the append, so it equals the position the entity is about to get.
        e.Idx = S.Entities.size();
        S.Entities << e;
        EntityLines.insert(name, l);
    }

    void ClassLine(const Line& l, Entity& e)
    {
        l.ExpectWords(1, 4);
        if (e.ClassName.isEmpty())
            l.Fail(QStringLiteral("%1 has no row class").arg(e.Name));
        // Module is filled only by this method and is never set to an empty string, so it also
        // tells whether a class line was already read.
        if (!e.Module.isEmpty())
            l.Fail(QStringLiteral("%1 has two class lines").arg(e.Name));
        static const QRegularExpression module(QStringLiteral("^_[A-Z][A-Z0-9]*$"));
        if (!module.match(l.Words.at(0)).hasMatch())
            l.Fail(QStringLiteral("\"%1\" is not a module (\"_\" and upper-case letters or digits)").arg(l.Words.at(0)));
        e.Module = l.Words.at(0);
        // The options may come in any order after the module. "from=" is five characters long, so
        // the size test refuses it when no class name follows.
        for (const QString& word : l.Words.mid(1)) {
            if (word == QLatin1String("base"))
                e.HandWrittenClass = true;
            else if (word == QLatin1String("listbase"))
                e.HandWrittenList = true;
            else if (word.startsWith(QLatin1String("from=")) && word.size() > 5)
                e.ClassBase = word.mid(5);
            else
                l.Fail(QStringLiteral("unknown class option \"%1\"").arg(word));
        }
    }

    // Tables and views both add their columns through here, so names are unique within an entity
    // even when it has several columns lines.
    void AddColumn(const Line& l, Entity& e, const Column& c)
    {
        if (e.ColumnIndexOf(c.Name) >= 0)
            l.Fail(QStringLiteral("column %1 is listed twice").arg(c.Name));
        e.Columns << c;
    }

    void TableColumns(const Line& l, Entity& e)
    {
        l.ExpectWords(1);
        for (const QString& name : l.Words) {
            const ColumnDef* def = S.FindColumnDef(name);
            if (!def)
                l.Fail(QStringLiteral("column %1 is not in the column dictionary").arg(name));
            // A table column takes its domain from the dictionary; the three source fields stay
            // empty because they serve views only.
            AddColumn(l, e, Column{name, def->Domain, {}, {}, {}});
        }
    }

    void ViewColumns(const Line& l, Entity& e)
    {
        // Captures the optional new name, the alias and the source column: "FI_LABEL=F.LABEL"
        // gives FI_LABEL, F and LABEL, while "F.LABEL" leaves the first capture empty and the
        // column keeps its source name.
        static const QRegularExpression form(QStringLiteral("^(?:(\\w+)=)?(\\w+)\\.(\\w+)$"));
        l.ExpectWords(1);
        for (const QString& word : l.Words) {
            const auto m = form.match(word);
            if (!m.hasMatch())
                l.Fail(QStringLiteral("\"%1\" is not [NAME=]alias.COLUMN").arg(word));
            // The alias must already be known, so the join lines of a view have to stand above its
            // columns lines.
            const Join* join = FindJoin(e, m.captured(2));
            if (!join)
                l.Fail(QStringLiteral("unknown alias %1").arg(m.captured(2)));
            // Not null, since AddJoin accepted the join only after finding its table.
            const Entity* source = S.FindEntity(join->Entity);
            const int at = source->ColumnIndexOf(m.captured(3));
            if (at < 0)
                l.Fail(QStringLiteral("%1 has no column %2").arg(source->Name, m.captured(3)));
            Column c;
            c.Name = m.captured(1).isEmpty() ? m.captured(3) : m.captured(1);
            c.Domain = source->Columns.at(at).Domain;
            c.SourceAlias = join->Alias;
            c.SourceEntity = source->Name;
            c.SourceColumn = m.captured(3);
            // A name found in the dictionary must show a column of the same domain, otherwise one
            // name would mean two kinds of data. A name the dictionary does not know is accepted
            // with the domain of its source.
            if (const ColumnDef* def = DictionaryEntryOfViewColumn(c.Name); def && def->Domain != c.Domain)
                l.Fail(QStringLiteral("view column %1 shows a column of domain %2, not %3")
                           .arg(c.Name, c.Domain, def->Domain));
            AddColumn(l, e, c);
        }
    }

    // A view column stands for the dictionary column of its name, or of its name without the prefix
    // that the extended views put before the columns of the field, data element and domain.
    const ColumnDef* DictionaryEntryOfViewColumn(const QString& name) const
    {
        // The full name is tried first, so a dictionary column that itself begins with one of the
        // prefixes is found as it stands.
        if (const ColumnDef* def = S.FindColumnDef(name))
            return def;
        for (const QString& prefix : KViewColumnPrefixes)
            if (name.startsWith(prefix))
                return S.FindColumnDef(name.mid(prefix.size()));
        return nullptr;
    }

    static const Join* FindJoin(const Entity& e, const QString& alias)
    {
        for (const Join& j : e.Joins)
            if (j.Alias == alias)
                return &j;
        return nullptr;
    }

    void AddJoin(const Line& l, Entity& e)
    {
        l.ExpectWords(2, 2);
        Join j{l.Keyword, l.Words.at(0), l.Words.at(1), l.Text(0)};
        // Compares two conditions that must agree: the join is a "from" exactly when it is the
        // first. A "left" in first place fails, and so does a second "from".
        if ((j.Kind == "from") != e.Joins.isEmpty())
            l.Fail(QStringLiteral("a view begins with exactly one from line"));
        // Fails when both sides are equal: a "left" without a condition (true, true), or a "from"
        // or "cross" that has one (false, false).
        if ((j.Kind == "left") == j.Condition.isEmpty())
            l.Fail(QStringLiteral("a left join, and only a left join, has a condition"));
        if (FindJoin(e, j.Alias))
            l.Fail(QStringLiteral("alias %1 is used twice").arg(j.Alias));
        // The tables are complete by the time views.txt is read, so an unknown name is a fault at
        // once. Views are refused, which means a view cannot build on another view.
        const Entity* source = S.FindEntity(j.Entity);
        if (!source || source->IsView)
            l.Fail(QStringLiteral("%1 is not a table").arg(j.Entity));
        e.Joins << j;
    }

    // Serves both the key and index lines. Columns and Descending grow together, one flag per
    // column. The columns must already be listed, so the columns line comes first.
    void AddIndex(const Line& l, Entity& e, bool isKey)
    {
        l.ExpectWords(2);
        if (isKey && e.Key)
            l.Fail(QStringLiteral("%1 has two keys").arg(e.Name));
        Index index;
        index.Name = l.Words.at(0);
        for (int i = 1; i < l.Words.size(); ++i) {
            const QString& word = l.Words.at(i);
            // DESC belongs to the column before it: "index IX A B DESC" gives the columns A, B and
            // the flags false, true. In a key, or before the first column, the word is looked up
            // as a column name instead.
            if (word == QLatin1String("DESC") && !isKey && !index.Columns.isEmpty()) {
                index.Descending.last() = true;
                continue;
            }
            if (e.ColumnIndexOf(word) < 0)
                l.Fail(QStringLiteral("%1 has no column %2").arg(e.Name, word));
            index.Columns << word;
            index.Descending << false;
        }
        if (isKey) {
            // The key must repeat the first columns in their order. With the columns A, B, C the
            // key "A B" passes, while "B" or "A C" fails.
            for (int i = 0; i < index.Columns.size(); ++i)
                if (i >= e.Columns.size() || e.Columns.at(i).Name != index.Columns.at(i))
                    l.Fail(QStringLiteral("the key of %1 must consist of its leading columns").arg(e.Name));
            e.Key = index;
        } else {
            e.Indexes << index;
        }
    }

    void Parent(const Line& l, Entity& e)
    {
        l.ExpectWords(3);
        Relation r;
        r.Parent = l.Words.at(0);
        r.Rule = l.Words.at(1);
        if (r.Rule != QLatin1String("cascade") && r.Rule != QLatin1String("none"))
            l.Fail(QStringLiteral("unknown rule \"%1\"").arg(r.Rule));
        for (int i = 2; i < l.Words.size(); ++i) {
            // A pair reads child=parent. A word without "=" splits into a single part that is both
            // first and last, so "DOMNAME" joins columns of the same name on both sides.
            const QStringList pair = l.Words.at(i).split(QLatin1Char('='));
            if (e.ColumnIndexOf(pair.first()) < 0)
                l.Fail(QStringLiteral("%1 has no column %2").arg(e.Name, pair.first()));
            r.ChildColumns << pair.first();
            r.ParentColumns << pair.last();
        }
        e.Parents << r;
        // The parent may sort after the child or be the same table, so its key is compared only
        // when the tables have been read. The position is that of the relation just appended.
        ParentLines << PendingParent{l, e.Name, int(e.Parents.size()) - 1};
    }

    void Assist(const Line& l, Entity& e)
    {
        l.ExpectWords(1, 1);
        e.Assist = l.Words.at(0);
        // The entity named here may be declared further down, or be a view from the next file, so
        // its existence is checked at the end.
        AssistLines << l;
    }

    // Holds the checks that need the whole schema. The loop over the entities runs before the
    // parent checks, so by then each table is known to have a key.
    void CheckAll()
    {
        if (S.Project.isEmpty())
            throw Exception(QStringLiteral("schema.txt: the project line is missing"));
        for (const QString& role : KScriptRoles)
            if (!S.ScriptTemplates.contains(role))
                throw Exception(QStringLiteral("schema.txt: the %1 script is missing").arg(role));
        for (int i = 0; i < S.Domains.size(); ++i)
            CheckValueList(DomainLines.at(i), S.Domains.at(i));
        for (const Entity& e : S.Entities) {
            const Line& l = EntityLines.value(e.Name);
            if (e.Columns.isEmpty())
                l.Fail(QStringLiteral("%1 has no columns").arg(e.Name));
            // Only tables must have a key; a view may go without one.
            if (!e.IsView && !e.Key)
                l.Fail(QStringLiteral("table %1 has no key").arg(e.Name));
            if (!e.ClassName.isEmpty() && e.Module.isEmpty())
                l.Fail(QStringLiteral("%1 has a row class but no class line").arg(e.Name));
        }
        for (const PendingParent& pending : ParentLines)
            CheckParent(pending);
        for (const Line& l : AssistLines)
            if (!S.FindEntity(l.Words.at(0)))
                l.Fail(QStringLiteral("unknown entity %1").arg(l.Words.at(0)));
    }

    static void CheckValueList(const Line& l, const Domain& d)
    {
        if (!d.HasValueList())
            return;
        // Caught here because the list line comes before its items, so while reading nobody can
        // tell whether an item will follow.
        if (d.Items.isEmpty())
            l.Fail(QStringLiteral("the value list of %1 is empty").arg(d.Name));
        const auto defaults = std::count_if(d.Items.begin(), d.Items.end(), [](const ValueItem& i) { return i.IsDefault(); });
        if (defaults != 1)
            l.Fail(QStringLiteral("the value list of %1 must mark exactly one item Default").arg(d.Name));
        const auto has = [&](int i, const char* type) { return d.Items.at(i).SpecialTypes.contains(QLatin1String(type)); };
        bool boolean = false;
        for (int i = 0; i < d.Items.size(); ++i)
            boolean = boolean || has(i, "BoolTrue") || has(i, "BoolFalse");
        // A list counts as boolean as soon as one item carries a Bool type. It must then have two
        // items, true first: the order BoolFalse, BoolTrue fails, and so does a BoolTrue item with
        // no partner.
        if (boolean && (d.Items.size() != 2 || !has(0, "BoolTrue") || !has(1, "BoolFalse")))
            l.Fail(QStringLiteral("a boolean list is its BoolTrue item, then its BoolFalse item"));
    }

    void CheckParent(const PendingParent& pending)
    {
        const Line& l = pending.Where;
        const Entity& child = *S.FindEntity(pending.Child);
        const Relation& r = child.Parents.at(pending.At);
        const Entity* parent = S.FindEntity(r.Parent);
        if (!parent || parent->IsView)
            l.Fail(QStringLiteral("unknown parent table %1").arg(r.Parent));
        // The lists are compared as a whole, so the parent columns must match the key in number
        // and order. For the key A, B the pairs "X=A Y=B" pass and "Y=B X=A" fail.
        if (!parent->Key || parent->Key->Columns != r.ParentColumns)
            l.Fail(QStringLiteral("the columns must name the key of %1").arg(parent->Name));
        for (int i = 0; i < r.ChildColumns.size(); ++i) {
            // Both lookups find their column: Parent checked the child names, and the parent names
            // equal a key whose columns AddIndex checked.
            const QString childDomain = child.Columns.at(child.ColumnIndexOf(r.ChildColumns.at(i))).Domain;
            const QString parentDomain = parent->Columns.at(parent->ColumnIndexOf(r.ParentColumns.at(i))).Domain;
            if (childDomain != parentDomain)
                l.Fail(QStringLiteral("%1 and %2 differ in domain").arg(r.ChildColumns.at(i), r.ParentColumns.at(i)));
        }
    }

    QList<Line> DomainLines;
    QList<PendingParent> ParentLines;
    QList<Line> AssistLines;
};

} // namespace

int Entity::ColumnIndexOf(const QString& name) const
{
    for (int i = 0; i < Columns.size(); ++i)
        if (Columns.at(i).Name == name)
            return i;
    return -1;
}

// Like the other lookups below, it compares names exactly, case included, and returns null for an
// unknown one. The pointer leads into the list and must not be kept while the list can still grow.
const Domain* Schema::FindDomain(const QString& name) const
{
    for (const Domain& d : Domains)
        if (d.Name == name)
            return &d;
    return nullptr;
}

const ColumnDef* Schema::FindColumnDef(const QString& name) const
{
    for (const ColumnDef& c : Dictionary)
        if (c.Name == name)
            return &c;
    return nullptr;
}

const Entity* Schema::FindEntity(const QString& name) const
{
    for (const Entity& e : Entities)
        if (e.Name == name)
            return &e;
    return nullptr;
}

const QStringList& SubTypeNames()
{
    // The position of a name carries meaning, so a name inserted in the middle would shift the
    // ordinal of each one after it.
    static const QStringList names = {
        "Char",      "Varchar",   "Bit",       "Binary",   "VarBinary",  "Double",      "Real",
        "Float",     "Decimal",   "Numeric",   "Integer16", "Integer32", "Integer64",   "Time",
        "Date",      "DateTime",  "TimeStamp", "LongBinary", "LongVarchar", "OraBLOB", "OraCLOB"};
    return names;
}

QStringList SchemaFileNames()
{
    return {"schema.txt", "domains.txt", "columns.txt", "tables.txt", "views.txt"};
}

// Only reads the files; the parsing is left to ParseSchema, which works on texts from any source.
// A file that cannot be opened stops the load before anything is parsed.
Schema LoadSchema(const QString& folder)
{
    QMap<QString, QString> texts;
    for (const QString& name : SchemaFileNames()) {
        QFile file(QDir(folder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        texts.insert(name, QString::fromUtf8(file.readAll()));
    }
    return ParseSchema(texts);
}

Schema ParseSchema(const QMap<QString, QString>& texts)
{
    Parser p;
    p.Run(texts);
    return p.S;
}

int CompareMetaNames(const QString& a, const QString& b)
{
    // Changes ASCII letters only, so the order does not depend on the locale. Upper-casing also
    // decides where "_" (95) falls: after "Z" (90), although it lies before "a" (97). So "dd_ab"
    // sorts before "DD_A_B", as B is 66.
    const auto upper = [](QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - 32) : c; };
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const ushort x = upper(a.at(i)).unicode();
        const ushort y = upper(b.at(i)).unicode();
        if (x != y)
            return x < y ? -1 : 1;
    }
    // Reached when the shorter name is a prefix of the other, or when the names differ at most in
    // ASCII case; equal lengths then give 0.
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace SchemaSource
