// The data-architecture tool's XMI model file: golden files per source server kind, each parsed back with
// every id reference resolved and every pair of opposite references agreeing; data types, constraints,
// annotations and index members; descriptions with line breaks and markup; the two display variants; the
// failures; and the export wizard writing the file.
#include "ExportTestSupport.h"

#include "ScriptedDialogs.h"
#include "fExportDMWizard.h"
#include "logging/kwLogTreeMsg.h"
#include "skema2Zerix_NSW.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QXmlStreamReader>

#include <set>

using namespace exporttest;
using talvex::test::ScriptedMessageBoxes;

namespace {

// Exports the sales repository, widened by a table with many column types, to an XMI model file
// and checks the file by reading it back. XmiFile::Read flattens the XML into a list of elements
// with parent indexes and an id map, and CheckReferences follows the id references in both
// directions. The fixture adds the rows, supplies physical types and runs the export for a chosen
// server kind. Some tests build a tiny model by hand instead, and the wizard test reaches the same
// writer through the dialog. Settings are handed over as raw pointers in a shared environment, so
// each TearDown clears them.
constexpr auto Durano = TERPModelExportTargetType::erp_modexp_targettype_Zerix_NSWDurano;
constexpr auto Normal = TERPModelExportTargetType::erp_modexp_targettype_Zerix_NSWNormal;

// One element of the file as read back.
struct XElement
{
    // The qualified name with its prefix, such as SQLSchema:Schema, because the tests tell the
    // server kinds apart by it.
    QString Name;
    QMap<QString, QString> Attr;
    int Parent = -1; // index of the enclosing element, -1 for the root
    // Returns an empty text for a missing attribute as well as for an empty one. A check that an
    // attribute is absent has to ask Attr.contains.
    QString A(const char* AName) const { return Attr.value(QString::fromLatin1(AName)); }
    // Splits a list of references at blanks. Empty parts are dropped, so "3 " gives the single id
    // 3 and a missing attribute gives an empty list, over which a loop does nothing.
    QStringList Ids(const char* AName) const { return A(AName).split(u' ', Qt::SkipEmptyParts); }
};

// The file read back: every element in document order and the elements by id.
struct XmiFile
{
    // Empty when the file could be opened and parsed and no id occurs twice. Tests check this
    // first, since the elements may be incomplete otherwise.
    QString Error;
    QString Comment;
    // An element is identified by its index here, which is what Parent and ById hold. The finders
    // return pointers into this vector, so they are valid only as long as the XmiFile they came
    // from.
    std::vector<XElement> Elements;
    QMap<QString, int> ById;

    static XmiFile Read(const QString& AFile)
    {
        // Runs through the file once as a stream. The vector named open serves as a stack of the
        // elements not yet closed, so its last entry is the parent of the next element that
        // starts.
        XmiFile out;
        QFile f(AFile);
        if (!f.open(QIODevice::ReadOnly)) {
            out.Error = QStringLiteral("cannot open ") + AFile;
            return out;
        }
        QXmlStreamReader xml(&f);
        xml.setNamespaceProcessing(false); // the namespace declarations of the root read as attributes
        std::vector<int> open;
        // atEnd also becomes true after a parse error, so a malformed file ends the loop and is
        // reported behind it.
        while (!xml.atEnd()) {
            const auto token = xml.readNext();
            if (token == QXmlStreamReader::Comment && out.Comment.isEmpty())
                out.Comment = xml.text().toString();
            if (token == QXmlStreamReader::StartElement) {
                XElement e;
                e.Name = xml.qualifiedName().toString();
                for (const QXmlStreamAttribute& a : xml.attributes())
                    e.Attr.insert(a.qualifiedName().toString(), a.value().toString());
                // Read from the stack before this element is pushed; otherwise it would become its
                // own parent.
                e.Parent = open.empty() ? -1 : open.back();
                // The size before push_back is the index the element is about to get, and the id
                // map and the stack both store that number.
                const int index = int(out.Elements.size());
                if (e.Attr.contains(QStringLiteral("xmi:id"))) {
                    // A repeated id is noted as an error but does not stop the reading; the map
                    // then points to the later element.
                    if (out.ById.contains(e.A("xmi:id")))
                        out.Error = QStringLiteral("id given twice: ") + e.A("xmi:id");
                    out.ById.insert(e.A("xmi:id"), index);
                }
                out.Elements.push_back(e);
                open.push_back(index);
            } else if (token == QXmlStreamReader::EndElement)
                open.pop_back();
        }
        // A parse error replaces a message about a repeated id. The elements read up to that point
        // remain in the result.
        if (xml.hasError())
            out.Error = xml.errorString();
        return out;
    }

    const XElement* Id(const QString& AId) const
    {
        // Returns null for an unknown id, which CheckReferences turns into a message. Tests that
        // dereference the result directly rely on the id being there.
        const auto it = ById.find(AId);
        return it == ById.end() ? nullptr : &Elements[size_t(*it)];
    }
    // The first element with this name (and name attribute).
    const XElement* Find(const QString& AElement, const QString& AName = {}) const
    {
        // An empty AName accepts an element with any name, so the search then goes by the kind of
        // element alone.
        for (const XElement& e : Elements)
            if (e.Name == AElement && (AName.isEmpty() || e.A("name") == AName))
                return &e;
        return nullptr;
    }
    const XElement* Named(const QString& AName) const
    {
        // Does not look at the kind of element, so the first in document order wins where several
        // share a name, as a key's index and its constraint do. Use Find with the element name to
        // pick one of them.
        for (const XElement& e : Elements)
            if (e.A("name") == AName)
                return &e;
        return nullptr;
    }
    // The elements directly inside AParent, in document order.
    std::vector<const XElement*> Children(const XElement& AParent) const
    {
        std::vector<const XElement*> out;
        // The index comes from the distance to the start of the vector, so AParent must be an
        // element of this very file and not a copy of one.
        const int parent = int(&AParent - Elements.data());
        for (const XElement& e : Elements)
            if (e.Parent == parent)
                out.push_back(&e);
        return out;
    }
    const XElement* ChildOf(const XElement& AParent, const QString& AName) const
    {
        // Looks at direct children only and returns the first match, or null if there is none;
        // deeper descendants are not searched.
        for (const XElement* e : Children(AParent))
            if (e->Name == AName)
                return e;
        return nullptr;
    }
    QString IdOf(const XElement& AElement) const { return AElement.A("xmi:id"); }
};

// Every reference names an element of the right kind, the ids are 1..n without gaps, and references that
// are each other's opposite agree. Returns the problems found.
QStringList CheckReferences(const XmiFile& AFile, const QString& ATableElement, const QString& AIndexElement)
{
    // Problems are collected instead of stopping at the first, so one failed run shows all the
    // broken references together.
    QStringList problems;
    // Looks up an id and notes a missing target or one of the wrong kind. An empty AName accepts
    // any kind. An element of the wrong kind is still returned, so the opposite reference can be
    // checked too; null means the id is missing.
    auto kind = [&](const QString& AId, const QString& AName, const QString& AWhere) -> const XElement* {
        const XElement* e = AFile.Id(AId);
        if (!e)
            problems << AWhere + QStringLiteral(" names the missing id ") + AId;
        else if (!AName.isEmpty() && e->Name != AName)
            problems << AWhere + QStringLiteral(" names ") + AId + QStringLiteral(", a ") + e->Name;
        return e;
    };
    // The set is sorted and free of duplicates, so starting at 1 and ending at its own size rules
    // out gaps. With 1, 2, 4 the size is 3 but the last id is 4, which is reported. An id that is
    // not a number becomes 0 and fails the start. Emptiness is tested first because begin() of an
    // empty set must not be read.
    std::set<int> ids;
    for (const QString& id : AFile.ById.keys())
        ids.insert(id.toInt());
    if (ids.empty() || *ids.begin() != 1 || *ids.rbegin() != int(ids.size()))
        problems << QStringLiteral("the ids are not 1..n");
    for (const XElement& e : AFile.Elements) {
        const QString where = e.Name + u' ' + e.A("name");
        const XElement* parent = e.Parent >= 0 ? &AFile.Elements[size_t(e.Parent)] : nullptr;
        for (const QString& id : e.Ids("schemas"))
            kind(id, {}, where);
        // Both spellings of the schema attribute are followed, since the file uses Schema with a
        // capital letter on indexes.
        for (const char* a : {"database", "schema", "Schema"})
            for (const QString& id : e.Ids(a))
                kind(id, {}, where);
        for (const QString& id : e.Ids("tables"))
            kind(id, ATableElement, where);
        for (const QString& id : e.Ids("indices"))
            kind(id, AIndexElement, where);
        // One direction of the pair: what a table lists in its index attribute must name that
        // table in return.
        for (const QString& id : e.Ids("index"))
            if (const XElement* index = kind(id, AIndexElement, where); index && index->A("table") != AFile.IdOf(e))
                problems << where + QStringLiteral(" lists an index of another table");
        // The other direction: an index must appear in the list of the table it names. Checking
        // one side alone would miss an index that its table forgot.
        if (e.Name == AIndexElement)
            if (const XElement* table = kind(e.A("table"), ATableElement, where); table && !table->Ids("index").contains(AFile.IdOf(e)))
                problems << where + QStringLiteral(" is not listed by its table");
        // The element is a member of an index, so its parent is the index and the parent's table
        // attribute leads to the table. The default -2 equals no Parent value, not even the root's
        // -1, so an index with an unknown table counts as a mismatch.
        for (const QString& id : e.Ids("column"))
            if (const XElement* col = kind(id, QStringLiteral("columns"), where); col && parent &&
                                                                                  col->Parent != AFile.ById.value(parent->A("table"), -2))
                problems << where + QStringLiteral(" member is a column of another table");
        // Constraint members are columns of the constraint's own table (a unique constraint's and a
        // primary key's of the parent, a foreign key's of the child).
        for (const QString& id : e.Ids("members"))
            if (const XElement* col = kind(id, QStringLiteral("columns"), where); col && col->Parent != e.Parent)
                problems << where + QStringLiteral(" has a member of another table");
        // A key or unique constraint lists the foreign keys that use it, and each of these must
        // name it as its uniqueConstraint.
        for (const QString& id : e.Ids("ForeignKey"))
            if (const XElement* fk = kind(id, QStringLiteral("constraints"), where); fk && fk->A("uniqueConstraint") != AFile.IdOf(e))
                problems << where + QStringLiteral(" lists foreign key ") + id + QStringLiteral(" that refers elsewhere");
        for (const QString& id : e.Ids("referencingForeignKeys"))
            if (const XElement* fk = kind(id, QStringLiteral("constraints"), where); fk && fk->A("referencedTable") != AFile.IdOf(e))
                problems << where + QStringLiteral(" lists a foreign key of another parent");
        // A foreign key needs both its constraint and its parent table. A missing attribute gives
        // an empty id, which the lookup reports, and each target found must list this foreign key
        // in return.
        if (e.A("xsi:type") == QLatin1String("SQLConstraints:ForeignKey")) {
            if (const XElement* key = kind(e.A("uniqueConstraint"), QStringLiteral("constraints"), where);
                key && !key->Ids("ForeignKey").contains(AFile.IdOf(e)))
                problems << where + QStringLiteral(" is not listed by its key constraint");
            if (const XElement* table = kind(e.A("referencedTable"), ATableElement, where);
                table && !table->Ids("referencingForeignKeys").contains(AFile.IdOf(e)))
                problems << where + QStringLiteral(" is not listed by its parent table");
        }
    }
    return problems;
}

class XMIModelFile : public SalesRepository
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the statements below need its repository to be in
        // place.
        SalesRepository::SetUp();
        InstallTypes();
        // ZTYPES has one column for nearly every kind of data type, so a single table covers the
        // type mapping. Relationships 4 and 5 both join T001 over MANDT only: for BUKRS the first
        // has the constant 1000 and the second has nothing at all. Their cardinalities differ,
        // which the multiplicity check uses later.
        for (const char* s : {
                 "INSERT INTO DD_DOMAIN (DD_DOMAINNAME,DD_DATATYPE,DD_DATATYPE_ERP,DATA_LENGTH,DATA_DECIMALS) VALUES "
                 "('ZFIX','SF','LCHR',2,0),('ZRAW','BN','RAW',16,0),('ZFLT','FD','FLTP',16,16),('ZNUM','N','DEC',13,2),"
                 "('ZINT','I4','INT4',10,0),('ZNUMI','I2','INT2',5,0),('ZDAT','D','DATS',8,0),('ZTMS','DT','TIMS',0,0),"
                 "('ZRID','RI','ROWID',18,0),('ZBLB','BL','LRAW',0,0),('ZMEM','ME','STRG',0,0)",
                 "INSERT INTO DD_TABLE (DD_TABLENAME,DD_TABLETYPE,PHYSICAL_TABLENAME) VALUES ('ZTYPES','T','ZTYPES')",
                 "INSERT INTO DD_TABLE_DESC (DD_TABLENAME,DD_LANGUAGE_ID,SHORT_DESC,LOGICAL_UNIQUENAME) VALUES "
                 "('ZTYPES','E','Types','All Types')",
                 "INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DOMAINNAME) VALUES "
                 "('ZTYPES','MANDT',1,'Y','Y','MANDT'),('ZTYPES','ZKEY',2,'Y','Y','ZFIX'),('ZTYPES','ZRAW',3,'N','N','ZRAW'),"
                 "('ZTYPES','ZFLT',4,'N','N','ZFLT'),('ZTYPES','ZNUM',5,'N','N','ZNUM'),('ZTYPES','ZINT',6,'N','N','ZINT'),"
                 "('ZTYPES','ZNUMI',7,'N','N','ZNUMI'),('ZTYPES','ZDAT',8,'N','N','ZDAT'),('ZTYPES','ZTMS',9,'N','N','ZTMS'),"
                 "('ZTYPES','ZRID',10,'N','N','ZRID'),('ZTYPES','ZBLB',11,'N','N','ZBLB'),('ZTYPES','ZMEM',12,'N','N','ZMEM')",
                 "INSERT INTO DD_FIELD_DESC (DD_TABLENAME,DD_FIELDNAME,DD_LANGUAGE_ID,SHORT_DESC,LOGICAL_UNIQUENAME,LONG_DESC) "
                 "VALUES ('ZTYPES','ZMEM','E','Notes','Notes','Says \"hi\" <b> & more\nsecond line')",
                 "UPDATE DD_TABLE_DESC SET LONG_DESC='Header \"A\" <B> & C' || char(10) || 'second line' WHERE DD_TABLENAME='VBAK'",
                 "INSERT INTO DD_INDEX (DD_TABLENAME,DD_INDEXNAME,DD_INDEXTYPE) VALUES ('ZTYPES','PK_ZTYPES','P'),"
                 "('ZTYPES','IE_ZTYPES_DAT','I')",
                 "INSERT INTO DD_INDEXITEM (DD_TABLENAME,DD_INDEXNAME,POSIT,DD_FIELDNAME,DESCENDING) VALUES "
                 "('ZTYPES','PK_ZTYPES',1,'MANDT','N'),('ZTYPES','PK_ZTYPES',2,'ZKEY','N'),"
                 "('ZTYPES','IE_ZTYPES_DAT',1,'ZDAT','Y'),('ZTYPES','IE_ZTYPES_DAT',2,'ZINT','N')",
                 // Two relationships from the company code whose second member has no child column.
                 "INSERT INTO DD_RELATIONSHIP (DD_RELATIONSHIP_ID,DD_PARENT_TABLENAME,DD_CHILD_TABLENAME,DD_RELATTYPE,"
                 "DD_CARDINALITY,DD_ORIGIN) VALUES (4,'T001','ZTYPES','N','Z1','E'),(5,'T001','ZTYPES','N','E1','E')",
                 "INSERT INTO DD_RELATIONSHIPITEM (DD_RELATIONSHIP_ID,POSIT,DD_PARENT_TABLENAME,DD_PARENT_FIELDNAME,"
                 "DD_CHILD_TABLENAME,DD_CHILD_FIELDNAME,DD_CHILD_FIELDVALUE_FIXED) VALUES "
                 "(4,1,'T001','MANDT','ZTYPES','MANDT',NULL),(4,2,'T001','BUKRS','ZTYPES',NULL,'1000'),"
                 "(5,1,'T001','MANDT','ZTYPES','MANDT',NULL),(5,2,'T001','BUKRS','ZTYPES',NULL,NULL)",
                 "INSERT INTO DD_SUBJECTAREA_TABLE (DD_SUBJECTAREA_ID,DD_TABLENAME) VALUES (2,'ZTYPES')",
                 // A view is not written.
                 "INSERT INTO DD_VIEW (DD_VIEWTYPE,DD_VIEWNAME) VALUES ('DB','V_ORDERS')",
                 "INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE,DD_VIEWNAME,DD_VIEWFIELDNAME,DD_VIEWFIELDTYPE,POSIT,DD_TABLENAME,"
                 "DD_FIELDNAME) VALUES ('DB','V_ORDERS','VBELN','TB',1,'VBAK','VBELN'),('DB','V_ORDERS','NAME1','TB',2,'KNA1','NAME1')",
                 "INSERT INTO DD_SUBJECTAREA_VIEW (DD_SUBJECTAREA_ID,DD_VIEWTYPE,DD_VIEWNAME) VALUES (2,'DB','V_ORDERS')",
             })
            Sql(QString::fromUtf8(s));
    }

    // Physical types by the ERP type, as a repository's data-type mapping would give them.
    static void InstallTypes()
    {
        // The resolver is shared by all domains and not tied to one exporter, so whichever was
        // installed last is the one in force.
        TDomainGenERP::SourceDBTypeResolver() = [](const TDomainGenERP& ADom) {
            static const QMap<QString, QString> types{
                {QStringLiteral("RAW"), QStringLiteral("RAW(%1)")},     {QStringLiteral("FLTP"), QStringLiteral("FLOAT(53)")},
                {QStringLiteral("INT4"), QStringLiteral("INTEGER")},    {QStringLiteral("INT2"), QStringLiteral("NUMBER(%1)")},
                {QStringLiteral("DATS"), QStringLiteral("DATE")},       {QStringLiteral("TIMS"), QStringLiteral("TIMESTAMP")},
                {QStringLiteral("ROWID"), QStringLiteral("ROWID")},     {QStringLiteral("LRAW"), QStringLiteral("BLOB")},
                {QStringLiteral("STRG"), QStringLiteral("CLOB")},       {QStringLiteral("LCHR"), QStringLiteral("CHAR(%1)")},
                {QStringLiteral("DEC"), QStringLiteral("NUMBER(%1,%2)")}};
            // An ERP type that is not in the map becomes VARCHAR2 with the length of the domain.
            const QString t = types.value(ADom.DD_DataType_ERP, QStringLiteral("VARCHAR2(%1)"));
            // The template decides which numbers go in. DEC with 13 and 2 gives NUMBER(13,2), INT2
            // with 5 gives NUMBER(5), and DATE has no placeholder and is returned as it is. The
            // test for %2 has to come first, because such a template also contains the plain
            // percent sign.
            return t.contains(QLatin1String("%2")) ? t.arg(ADom.Len()).arg(ADom.Dec()) : t.contains(u'%') ? t.arg(ADom.Len()) : t;
        };
    }

    void TearDown() override
    {
        // The environment holds a pointer to the member Repo, which ends with this fixture. Left
        // in place, it would dangle in the next test.
        ERPModelExportEnvironment().RepoSetting = nullptr;
        SalesRepository::TearDown();
    }

    // Exports the two subject areas as the source server kind's model file; returns the file's text.
    QString Export(TSQLServerTypeKW AServerType, const QString& AFile, TERPModelExportTargetType ATarget = Durano,
                   QStringList* AStatus = nullptr)
    {
        // The server kind is set and the setting published before the exporter is created, so that
        // the exporter finds the source server it is to write for.
        Repo.SourceServerType = AServerType;
        ERPModelExportEnvironment().RepoSetting = &Repo;
        TERPModelExport ex;
        InstallTypes(); // in place of the repository's mapping, which the exporter installs
        ex.LimitParentPKLevel = 1;
        ex.LimitParentNonPKLevel = 1;
        ex.TargetFileName = Work.filePath(AFile);
        // The lambda copies the pointer, so the caller's list has to outlive the export; it does,
        // as the exporter is local to this function.
        if (AStatus)
            ex.LogTreeMessageList().OnUpdateStatusText = [AStatus](const QString& AText) { *AStatus << AText; };
        ex.BuildAndExportModel({1, 2}, ATarget);
        // Not fatal, since the function returns a value. A failed export still goes on to the
        // read, which gives an empty text if no file can be opened.
        EXPECT_FALSE(ex.HasErrorsInLog()) << Titles(ex.LogTreeMessageList()).join(u'|').toStdString();
        QFile f(ex.TargetFileName);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    XmiFile ExportAndRead(TSQLServerTypeKW AServerType = TSQLServerTypeKW::SQLServerOracle)
    {
        // The returned text is not needed here: the file is parsed from disk, and a failed export
        // has already been recorded by Export.
        Export(AServerType, QStringLiteral("model.dbm"));
        return XmiFile::Read(Work.filePath(QStringLiteral("model.dbm")));
    }

    // A member and not a local variable, because the environment keeps a pointer to it beyond the
    // end of Export.
    TTalvexRepoSetting Repo;
};

// The names under which one server kind writes the same model: the database, schema, table, index
// and column elements and the vendor text.
struct ServerCase
{
    TSQLServerTypeKW ServerType;
    const char* Golden;
    const char* Database;
    const char* Schema;
    const char* Table;
    const char* Index;
    const char* ColumnType; // every column's xsi:type; empty: none
    const char* Vendor;
};

TEST_F(XMIModelFile, MatchesItsGoldenFilePerServerKindAndEveryReferenceResolves)
{
    // Oracle and DB2 have element names of their own, while SQL Server gets the general SQL names,
    // as the name of its golden file says.
    for (const ServerCase& c :
         {ServerCase{TSQLServerTypeKW::SQLServerOracle, "sales-oracle.dbm", "OracleModel:OracleDatabase", "SQLSchema:Schema",
                     "OracleModel:OracleTable", "OracleModel:OracleIndex", "", "Oracle"},
          ServerCase{TSQLServerTypeKW::SQLServerDB2, "sales-db2.dbm", "LUW:LUWDatabase", "DB2Model:DB2Schema", "LUW:LUWTable",
                     "LUW:LUWIndex", "LUW:LUWColumn", "DB2 UDB"},
          ServerCase{TSQLServerTypeKW::SQLServerMSSQL, "sales-other.dbm", "SQLSchema:Database", "SQLSchema:Schema",
                     "SQLTables:PersistentTable", "SQLConstraints:Index", "", "SQL Server"}}) {
        // Names the golden file in each failure, as the checks below are the same for all three
        // cases.
        SCOPED_TRACE(c.Golden);
        const QString text = Export(c.ServerType, QString::fromLatin1(c.Golden));
        EXPECT_EQ(text, GoldenFile(QString::fromLatin1(c.Golden), text, QStringConverter::Utf8));
        const XmiFile file = XmiFile::Read(Work.filePath(QString::fromLatin1(c.Golden)));
        ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
        EXPECT_EQ(file.Comment, TSkema2Zerix_NSWBase::TypeManagerComment());
        // The golden comparison shows that the text did not change; this check shows that its
        // references fit together, which matters whenever a golden file is renewed.
        const QStringList problems = CheckReferences(file, QString::fromLatin1(c.Table), QString::fromLatin1(c.Index));
        EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();

        const XElement& root = file.Elements.at(0);
        EXPECT_EQ(root.Name, QStringLiteral("xmi:XMI"));
        EXPECT_EQ(root.A("xmi:version"), QStringLiteral("2.0"));
        EXPECT_EQ(root.A("xmlns:datamodelversion"), TSkema2Zerix_NSWBase::DataModelVersionURI());
        // The database takes id 1 and the schema id 2 before any table, so both can be fetched by
        // fixed ids.
        const XElement* db = file.Id(QStringLiteral("1"));
        ASSERT_TRUE(db);
        EXPECT_EQ(db->Name, QString::fromLatin1(c.Database));
        EXPECT_EQ(db->A("vendor"), QString::fromLatin1(c.Vendor));
        EXPECT_EQ(db->A("schemas"), QStringLiteral("2"));
        ASSERT_TRUE(file.Id(QStringLiteral("2")));
        EXPECT_EQ(file.Id(QStringLiteral("2"))->Name, QString::fromLatin1(c.Schema));
        // Five tables, the view left out.
        EXPECT_EQ(file.Id(QStringLiteral("2"))->Ids("tables").size(), 5);
        // V_ORDERS belongs to subject area 2, which is exported, so its absence is due to the
        // writer and not to the selection.
        EXPECT_FALSE(file.Named(QStringLiteral("V_ORDERS")));
        int columns = 0;
        for (const XElement& e : file.Elements)
            if (e.Name == QLatin1String("columns")) {
                ++columns;
                // An empty ColumnType matches a column without the attribute, because A() returns
                // an empty text for it.
                EXPECT_EQ(e.A("xsi:type"), QString::fromLatin1(c.ColumnType)) << e.A("name").toStdString();
                EXPECT_EQ(file.Elements[size_t(e.Parent)].Name, QString::fromLatin1(c.Table));
            }
        // T001 has 2 columns, VBAK 5, ZTYPES 12 and the other two tables 3 each, 25 in total. A
        // column written twice or left out changes the sum.
        EXPECT_EQ(columns, 2 + 3 + 5 + 3 + 12);
    }
}

TEST_F(XMIModelFile, ColumnTypesFollowTheDomainsDataType)
{
    const XmiFile file = ExportAndRead();
    ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
    // One column of ZTYPES with the type expected in its containedType element. An empty text in
    // the last three fields means that the attribute is absent or empty.
    struct Case
    {
        const char* Column;
        const char* XsiType;
        const char* Name;
        const char* Primitive; // "-": the attribute is absent
        const char* Length;
        const char* Precision;
        const char* Scale;
    };
    const XElement* ztypes = file.Named(QStringLiteral("ZTYPES"));
    ASSERT_TRUE(ztypes);
    // The values follow the physical type and not the numbers of the domain. ZFLT has length 16
    // but is mapped to FLOAT(53), so its precision is 53. ZINT has length 10 but INTEGER carries
    // no number, so none is written. ZNUMI becomes NUMBER(5), which gives precision 5 and scale 0.
    for (const Case& c : {
             Case{"ZKEY", "SQLDataTypes:CharacterStringDataType", "CHAR", "-", "2", "", ""},
             Case{"ZRAW", "SQLDataTypes:CharacterStringDataType", "RAW", "BINARY", "16", "", ""},
             Case{"ZFLT", "SQLDataTypes:ApproximateNumericDataType", "FLOAT", "FLOAT", "", "53", ""},
             Case{"ZNUM", "SQLDataTypes:FixedPrecisionDataType", "NUMBER", "NUMERIC", "", "13", "2"},
             Case{"ZINT", "SQLDataTypes:IntegerDataType", "INTEGER", "INTEGER", "", "", ""},
             Case{"ZNUMI", "SQLDataTypes:FixedPrecisionDataType", "NUMBER", "NUMERIC", "", "5", "0"},
             Case{"ZDAT", "SQLDataTypes:DateDataType", "DATE", "DATE", "", "", ""},
             Case{"ZTMS", "SQLDataTypes:DateDataType", "TIMESTAMP", "TIMESTAMP", "", "", ""},
             Case{"ZRID", "SQLDataTypes:CharacterStringDataType", "ROWID", "ROWID", "", "", ""},
             Case{"ZBLB", "SQLDataTypes:BinaryStringDataType", "BLOB", "BINARY_LARGE_OBJECT", "", "", ""},
             Case{"ZMEM", "SQLDataTypes:CharacterStringDataType", "CLOB", "CHARACTER_LARGE_OBJECT", "", "", ""},
         }) {
        SCOPED_TRACE(c.Column);
        const XElement* col = nullptr;
        // Only the children of ZTYPES are searched, and the kind is compared too, so that nothing
        // else with the same name can be picked up.
        for (const XElement* e : file.Children(*ztypes))
            if (e->Name == QLatin1String("columns") && e->A("name") == QLatin1String(c.Column))
                col = e;
        ASSERT_TRUE(col);
        const XElement* type = file.ChildOf(*col, QStringLiteral("containedType"));
        ASSERT_TRUE(type);
        EXPECT_EQ(type->A("xsi:type"), QLatin1String(c.XsiType));
        EXPECT_EQ(type->A("name"), QLatin1String(c.Name));
        EXPECT_FALSE(type->A("xmi:id").isEmpty());
        // Absence has to be asked of the attribute map, since comparing the value could not tell a
        // missing attribute from an empty one.
        if (QLatin1String(c.Primitive) == QLatin1String("-"))
            EXPECT_FALSE(type->Attr.contains(QStringLiteral("primitiveType")));
        else
            EXPECT_EQ(type->A("primitiveType"), QLatin1String(c.Primitive));
        EXPECT_EQ(type->A("length"), QLatin1String(c.Length));
        EXPECT_EQ(type->A("precision"), QLatin1String(c.Precision));
        EXPECT_EQ(type->A("scale"), QLatin1String(c.Scale));
    }
    // A required column says so; an optional one says nothing.
    EXPECT_EQ(file.Find(QStringLiteral("columns"), QStringLiteral("ZKEY"))->A("nullable"), QStringLiteral("false"));
    EXPECT_FALSE(file.Find(QStringLiteral("columns"), QStringLiteral("ZRAW"))->Attr.contains(QStringLiteral("nullable")));
}

// Descriptions hold real line breaks, quotes, '<' and '&': the writer escapes them, nothing replaces bytes
// afterwards, and they read back as typed, each line followed by CR LF.
TEST_F(XMIModelFile, DescriptionsKeepLineBreaksQuotesAndMarkup)
{
    const QString text = Export(TSQLServerTypeKW::SQLServerOracle, QStringLiteral("desc.dbm"));
    // Line breaks must be written as character references, because an XML parser turns a raw line
    // break inside an attribute into a blank. The repository text has a single line feed between
    // its two lines; the file has CR LF after both.
    EXPECT_TRUE(text.contains(QLatin1String("Says &quot;hi&quot; &lt;b&gt; &amp; more&#13;&#10;second line&#13;&#10;")))
        << text.toStdString();
    // This sequence would mean that the ampersand of a finished character reference had been
    // escaped a second time, and the reader would then see the code as text.
    EXPECT_FALSE(text.contains(QLatin1String("&amp;#")));
    const XmiFile file = XmiFile::Read(Work.filePath(QStringLiteral("desc.dbm")));
    ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
    EXPECT_EQ(file.Find(QStringLiteral("columns"), QStringLiteral("ZMEM"))->A("description"),
              QStringLiteral("Says \"hi\" <b> & more\r\nsecond line\r\n"));
    // Only the end is compared, because other description text stands before the long description
    // of a table.
    EXPECT_TRUE(file.Named(QStringLiteral("VBAK"))
                    ->A("description")
                    .endsWith(QLatin1String("\r\nLong Description:\r\nHeader \"A\" <B> & C\r\nsecond line\r\n")))
        << file.Named(QStringLiteral("VBAK"))->A("description").toStdString();
    // A column without a long description has none.
    EXPECT_FALSE(file.Find(QStringLiteral("columns"), QStringLiteral("ZRAW"))->Attr.contains(QStringLiteral("description")));
}

TEST_F(XMIModelFile, KeysUniqueConstraintsAndForeignKeysWithTheirAnnotations)
{
    const XmiFile file = ExportAndRead();
    ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
    const XElement* t001 = file.Named(QStringLiteral("T001"));
    ASSERT_TRUE(t001);
    // The two relationships with a generic member share one unique constraint over the client column.
    QStringList constraints, t001Columns;
    // One pass over the table's children collects the constraints in file order and the column
    // ids, which are needed below to name the members of the unique constraint.
    for (const XElement* e : file.Children(*t001)) {
        if (e->Name == QLatin1String("constraints"))
            constraints << e->A("xsi:type") + u' ' + e->A("name");
        if (e->Name == QLatin1String("columns"))
            t001Columns << file.IdOf(*e);
    }
    // The order counts: the primary key comes first and the additional constraint after it.
    EXPECT_EQ(constraints, (QStringList{QStringLiteral("SQLConstraints:PrimaryKey PK_T001"),
                                        QStringLiteral("SQLConstraints:UniqueConstraint T001_UC_1")}));
    const XElement* uc = file.Named(QStringLiteral("T001_UC_1"));
    // A key's index and its constraint share a name, so this relies on the constraint standing
    // before the index in the file; the ForeignKey list read below belongs to the constraint.
    const XElement* pk = file.Named(QStringLiteral("PK_T001"));
    ASSERT_TRUE(uc && pk);
    EXPECT_EQ(uc->A("enforced"), QStringLiteral("false"));
    ASSERT_EQ(t001Columns.size(), 2);
    // Relationships 4 and 5 have a child column for MANDT only, so BUKRS is not a member, and the
    // same set of columns leads both to one constraint.
    EXPECT_EQ(uc->Ids("members"), QStringList{t001Columns[0]}); // MANDT, the column with a child column
    QStringList ucKeys, pkKeys;
    for (const QString& id : uc->Ids("ForeignKey"))
        ucKeys << file.Id(id)->A("name");
    for (const QString& id : pk->Ids("ForeignKey"))
        pkKeys << file.Id(id)->A("name");
    ASSERT_EQ(ucKeys.size(), 2);
    EXPECT_TRUE(ucKeys[0].startsWith(QLatin1String("T001_TO_ZTYPES_R")) && ucKeys[1].startsWith(QLatin1String("T001_TO_ZTYPES_R")));
    // Relationship 3 joins both key columns of T001 to VBAK, so it can refer to the primary key
    // and needs no constraint of its own.
    ASSERT_EQ(pkKeys.size(), 1);
    EXPECT_TRUE(pkKeys[0].startsWith(QLatin1String("T001_TO_VBAK_R")));
    // A foreign key's members are the child columns that have one; the generic member has none.
    EXPECT_EQ(file.Id(uc->Ids("ForeignKey")[0])->Ids("members").size(), 1);

    struct Case
    {
        const char* Prefix;
        const char* Identifying;
        const char* ChildMultiplicity;
    };
    // Relationship 1 is not identifying and allows any number of children, while relationship 2 is
    // identifying and needs at least one. The prefixes end before the running number, so the test
    // does not depend on it.
    for (const Case& c : {Case{"KNA1_TO_VBAK_R", "false", "*"}, Case{"VBAK_TO_VBAP_R", "true", "1..*"}}) {
        SCOPED_TRACE(c.Prefix);
        const XElement* fk = nullptr;
        // The loop goes on after a match, so the last one would win; each of the two prefixes
        // belongs to a single relationship here.
        for (const XElement& e : file.Elements)
            if (e.A("name").startsWith(QLatin1String(c.Prefix)))
                fk = &e;
        ASSERT_TRUE(fk);
        EXPECT_EQ(fk->A("enforced"), QStringLiteral("false"));
        EXPECT_EQ(fk->Ids("members").size(), 2);
        const XElement* ann = file.ChildOf(*fk, QStringLiteral("eAnnotations"));
        ASSERT_TRUE(ann);
        EXPECT_EQ(ann->A("source"), QStringLiteral("FK_MODELING_RELATIONSHIP"));
        QStringList details;
        for (const XElement* e : file.Children(*ann)) {
            EXPECT_FALSE(e->A("xmi:id").isEmpty());
            details << e->A("key") + u'=' + e->A("value");
        }
        // The details are compared as a list, so their order in the annotation is fixed as well.
        EXPECT_EQ(details, (QStringList{QStringLiteral("FK_IS_IDENTIFYING_RELATIONSHIP=") + QLatin1String(c.Identifying),
                                        QStringLiteral("FK_CHILD_MULTIPLICITY=") + QLatin1String(c.ChildMultiplicity),
                                        QStringLiteral("FK_PARENT_MULTIPLICITY=1")}));
    }
    // The generic relationships' cardinalities: zero-or-one and exactly one.
    QStringList multiplicities;
    for (const QString& id : uc->Ids("ForeignKey")) {
        // The vector returned by Children lives for the whole loop, and its pointers lead into
        // file, so nothing dangles even though it has no name.
        for (const XElement* e : file.Children(*file.ChildOf(*file.Id(id), QStringLiteral("eAnnotations"))))
            if (e->A("key") == QLatin1String("FK_CHILD_MULTIPLICITY"))
                multiplicities << e->A("value");
    }
    // Sorting frees the check from the order in which the constraint lists its foreign keys.
    multiplicities.sort();
    EXPECT_EQ(multiplicities, (QStringList{QStringLiteral("0..1"), QStringLiteral("1")}));
}

TEST_F(XMIModelFile, IndexesWithTheirMembersAndDirection)
{
    const XmiFile file = ExportAndRead();
    ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
    struct Case
    {
        const char* Index;
        const char* Unique;
        QStringList Members; // column name, then " DESC" for a descending one
    };
    for (const Case& c : {Case{"PK_ZTYPES", "true", {QStringLiteral("MANDT"), QStringLiteral("ZKEY")}},
                          Case{"IE_ZTYPES_DAT", "false", {QStringLiteral("ZDAT DESC"), QStringLiteral("ZINT")}},
                          Case{"IE_VBAK_KUNNR", "false", {QStringLiteral("KUNNR")}}}) {
        SCOPED_TRACE(c.Index);
        // Searched by element and name together, because PK_ZTYPES is also the name of a
        // constraint.
        const XElement* index = file.Find(QStringLiteral("OracleModel:OracleIndex"), QLatin1String(c.Index));
        ASSERT_TRUE(index);
        EXPECT_EQ(index->A("unique"), QLatin1String(c.Unique));
        // Id 2 is the schema; on an index the attribute is written with a capital S.
        EXPECT_EQ(index->A("Schema"), QStringLiteral("2"));
        QStringList members;
        for (const XElement* e : file.Children(*index)) {
            EXPECT_EQ(e->Name, QStringLiteral("members"));
            // The member holds only the id of its column, so the name is looked up through it. The
            // attribute incrementType is appended where it is present: ZDAT gives "ZDAT DESC", and
            // ZINT, which is ascending, stays plain.
            members << file.Id(e->A("column"))->A("name") +
                           (e->Attr.contains(QStringLiteral("incrementType")) ? u' ' + e->A("incrementType") : QString());
        }
        EXPECT_EQ(members, c.Members);
    }
}

// The ids in the order they are handed out: database, schema, the table, its column, its key index and
// that key's constraint.
TEST_F(XMIModelFile, OneTableWithAKeyTakesTheFirstSixIds)
{
    TERPModelExport ex;
    // The model has to be reset before Meta() is taken, since the columns and indexes below are
    // added to that very model.
    ex.ResetExport();
    TModelsmithERP& m = *ex.Meta();
    auto* dom = m.AddDomainGen(QStringLiteral("CODE"));
    auto* t = m.AddEntityGen(QStringLiteral("T"));
    auto* k = m.AddColumn(t, QStringLiteral("K"), dom);
    m.AddIndexGen(t, QStringLiteral("PK_T"), TIndexKW_Type::IndexKW_Type_PK, {k});
    // Completes the model built by hand before it is written. The export class is then run
    // directly, without a selection from the repository.
    m.FinishViewCreation();
    ex.TargetFileName = Work.filePath(QStringLiteral("one.dbm"));
    TSkema2Zerix_NSWDurano(ex).RunSkemaExport();
    const XmiFile file = XmiFile::Read(ex.TargetFileName);
    ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
    const XElement* schema = file.Id(QStringLiteral("2"));
    ASSERT_TRUE(schema);
    // The writer puts a blank after each id of a list, including the last, so the raw value is "3
    // ". This is the text that Ids() splits.
    EXPECT_EQ(schema->A("tables"), QStringLiteral("3 "));
    EXPECT_EQ(schema->A("indices"), QStringLiteral("5 "));
    QStringList order;
    // An id that does not exist gives an empty entry, so a gap shows up in the comparison below
    // instead of ending the test with a null pointer.
    for (const char* id : {"1", "2", "3", "4", "5", "6"})
        order << (file.Id(QLatin1String(id)) ? file.Id(QLatin1String(id))->Name + u'/' + file.Id(QLatin1String(id))->A("name") : QString());
    // The program name is taken from the settings, so the expected database and schema names
    // follow it.
    const QString exe = TTalvexProgSetting::OemVersionExecuteName();
    EXPECT_EQ(order, (QStringList{QStringLiteral("OracleModel:OracleDatabase/") + exe + QStringLiteral(" Export"),
                                  QStringLiteral("SQLSchema:Schema/") + exe + QStringLiteral(" Export Schema"),
                                  QStringLiteral("OracleModel:OracleTable/T"), QStringLiteral("columns/K"),
                                  QStringLiteral("OracleModel:OracleIndex/PK_T"), QStringLiteral("constraints/PK_T")}));
    EXPECT_EQ(file.Id(QStringLiteral("3"))->A("index"), QStringLiteral("5 "));
    // Lists without an entry are left out of the file instead of being written empty; the same
    // holds for the constraint in the next line.
    EXPECT_FALSE(file.Id(QStringLiteral("3"))->Attr.contains(QStringLiteral("referencingForeignKeys")));
    EXPECT_FALSE(file.Id(QStringLiteral("6"))->Attr.contains(QStringLiteral("ForeignKey")));
    EXPECT_EQ(file.Id(QStringLiteral("6"))->A("members"), QStringLiteral("4 "));
    // The writer leaves the id on the entity as text, so the model object can be matched with its
    // element afterwards.
    EXPECT_EQ(m.GetEntities(0)->Skema_Export_APIModelObjectID, QStringLiteral("3"));
}

// A parent without a primary key: the foreign keys refer to unique constraints over the parent columns they
// use, one per set of columns, counted from 1.
TEST_F(XMIModelFile, ForeignKeysToAParentWithoutKeyReferToUniqueConstraints)
{
    TERPModelExport ex;
    ex.ResetExport();
    TModelsmithERP& m = *ex.Meta();
    auto* dom = m.AddDomainGen(QStringLiteral("CODE"));
    auto* p = m.AddEntityGen(QStringLiteral("P"));
    auto* c = m.AddEntityGen(QStringLiteral("C"));
    auto* pa = m.AddColumn(p, QStringLiteral("A"), dom);
    auto* pb = m.AddColumn(p, QStringLiteral("B"), dom);
    auto* ca = m.AddColumn(c, QStringLiteral("A"), dom);
    auto* cb = m.AddColumn(c, QStringLiteral("B"), dom);
    auto* ca2 = m.AddColumn(c, QStringLiteral("A2"), dom);
    // R1 and R3 both use the parent column A, while R2 uses B. Three relationships therefore need
    // only two unique constraints.
    m.AddRelatGen(p, c, QStringLiteral("R1"), {{pa, ca}});
    m.AddRelatGen(p, c, QStringLiteral("R2"), {{pb, cb}});
    m.AddRelatGen(p, c, QStringLiteral("R3"), {{pa, ca2}});
    m.FinishViewCreation();
    ex.TargetFileName = Work.filePath(QStringLiteral("nokey.dbm"));
    TSkema2Zerix_NSWNormal(ex).RunSkemaExport();
    const XmiFile file = XmiFile::Read(ex.TargetFileName);
    ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
    const QStringList problems =
        CheckReferences(file, QStringLiteral("OracleModel:OracleTable"), QStringLiteral("OracleModel:OracleIndex"));
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    QStringList keys;
    // Columns are children of P as well, so everything but the constraints is passed over.
    for (const XElement* e : file.Children(*file.Named(QStringLiteral("P")))) {
        if (e->Name != QLatin1String("constraints"))
            continue;
        QStringList fks;
        for (const QString& id : e->Ids("ForeignKey"))
            fks << file.Id(id)->A("name");
        // Puts one constraint into one text: its name, its first member and its foreign keys.
        // value(0) gives an empty text for a constraint without members, where a plain index would
        // run past the end.
        keys << e->A("name") + u':' + file.Id(e->Ids("members").value(0))->A("name") + u':' + fks.join(u',');
    }
    // The constraints count from 1 but the foreign keys from 0, in the order they were added: R1,
    // R2 and R3 become R0, R1 and R2. P_UC_1 over A thus lists R0 and R2, and P_UC_2 over B lists
    // R1.
    EXPECT_EQ(keys, (QStringList{QStringLiteral("P_UC_1:A:P_TO_C_R0,P_TO_C_R2"), QStringLiteral("P_UC_2:B:P_TO_C_R1")}));
}

// Both display variants write the same file; only their status texts differ.
TEST_F(XMIModelFile, TheTwoVariantsWriteTheSameFileUnderTheirOwnNames)
{
    QStringList durano, normal;
    const QString a = Export(TSQLServerTypeKW::SQLServerOracle, QStringLiteral("a.dbm"), Durano, &durano);
    const QString b = Export(TSQLServerTypeKW::SQLServerOracle, QStringLiteral("b.dbm"), Normal, &normal);
    // Two exports that both failed to write would be equal too, so one of them has to be shown to
    // have content.
    EXPECT_FALSE(a.isEmpty());
    EXPECT_EQ(a, b);
    for (const auto& [seen, name] : {std::pair{&durano, QStringLiteral("Zerix Nimbra Durano")},
                                     std::pair{&normal, QStringLiteral("Zerix Nimbra Schemawright")}}) {
        // The display name occurs in the status texts alone; were it written to the file, the
        // comparison above would fail.
        const QString prefix = QStringLiteral("Write to ") + name + QStringLiteral(": ");
        EXPECT_TRUE(seen->contains(prefix + QStringLiteral("open XML ..."))) << seen->join(u'|').toStdString();
        EXPECT_TRUE(seen->contains(prefix + QStringLiteral("Entity 1")));
        EXPECT_TRUE(seen->contains(prefix + QStringLiteral("close XML ...")));
    }
}

TEST_F(XMIModelFile, AFileThatCannotBeReplacedIsReportedAndLeftAlone)
{
    // A folder in the file's place cannot be deleted as a file.
    const QString target = Work.filePath(QStringLiteral("busy.dbm"));
    // The inner folder keeps the target from being empty and gives the last check something to
    // look for.
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/inside")));
    TERPModelExport ex;
    ex.TargetFileName = target;
    ex.BuildAndExportModel({1}, Durano);
    ASSERT_TRUE(ex.HasErrorsInLog());
    QStringList lines;
    // The messages are gathered into one flat list, so the second line of the error can be found
    // right behind the first.
    for (int i = 0; i < ex.LogTreeMessageList().LogTreeMessagesCount(); ++i)
        lines += ex.LogTreeMessageList().LogTreeMessages(i)->LogMessage();
    // The log keeps a message's lines apart.
    const qsizetype at = lines.indexOf(QStringLiteral("Cannot overwrite File: '") + target + u'\'');
    ASSERT_GE(at, 0) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines.value(at + 1), QStringLiteral("Is the file opened by an application?"));
    // The failed export must not have cleared away what stood at the target path.
    EXPECT_TRUE(QFileInfo(target + QStringLiteral("/inside")).isDir());
}

// A failure while the tables are written still leaves a well-formed document of what was written.
TEST_F(XMIModelFile, AFailureMidwayLeavesAWellFormedFile)
{
    TERPModelExport ex;
    ex.LimitParentPKLevel = 1;
    ex.LimitParentNonPKLevel = 1;
    ex.TargetFileName = Work.filePath(QStringLiteral("half.dbm"));
    // The status callback runs inside the writing, so an exception thrown here stops the export in
    // the middle of the tables. The text must end with the number, so that Entity 30, for
    // instance, would not match.
    ex.LogTreeMessageList().OnUpdateStatusText = [](const QString& AText) {
        if (AText.endsWith(QLatin1String(": Entity 3")))
            throw Exception(QStringLiteral("stopped here"));
    };
    ex.BuildAndExportModel({1, 2}, Durano);
    ASSERT_TRUE(ex.HasErrorsInLog());
    EXPECT_TRUE(Titles(ex.LogTreeMessageList()).contains(QStringLiteral("Export raised an Error")));
    const XmiFile file = XmiFile::Read(ex.TargetFileName);
    // A file that parses without error has all its elements closed, including the root, although
    // the writing broke off.
    EXPECT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
    ASSERT_FALSE(file.Elements.empty());
    EXPECT_EQ(file.Elements[0].Name, QStringLiteral("xmi:XMI"));
    int tables = 0;
    for (const XElement& e : file.Elements)
        tables += e.Name == QLatin1String("OracleModel:OracleTable");
    // The status for entity 3 comes before its table is written, so the first two tables are in
    // the file and the third is not.
    EXPECT_EQ(tables, 2);
}

class XMIExportWizard : public XMIModelFile
{
protected:
    // Adds the program settings the wizard works with. The subject areas are remembered as one
    // text of ids and names in turn, here 1 with Sales and 2 with Customers.
    void SetUp() override
    {
        XMIModelFile::SetUp();
        Prog = std::make_unique<TTalvexProgSetting>();
        Prog->ExpSubjectAreas = QStringLiteral("1|Sales|2|Customers");
        ERPModelExportEnvironment().ProgSetting = Prog.get();
    }
    void TearDown() override
    {
        // The pointer is withdrawn while Prog still exists, and before the base class takes its
        // own setting back.
        ERPModelExportEnvironment().ProgSetting = nullptr;
        XMIModelFile::TearDown();
    }
    // Owned by the fixture, so the settings written by the first wizard are still there when a
    // second one is opened in the same test.
    std::unique_ptr<TTalvexProgSetting> Prog;
};

TEST_F(XMIExportWizard, ChoosingTheModelFileTargetWritesItsFile)
{
    EXPECT_TRUE(TfrmExportDMWizard::OfferedExportTypes().contains(TExportType::expType_Zerix_NSW));
    EXPECT_TRUE(TfrmExportDMWizard::OfferedExportTypes().contains(TExportType::expType_Zerix_NSN));
    TfrmExportDMWizard w;
    w.show();
    // Two clicks lead to the page with index 2, where the target and the file name are chosen. The
    // assertion makes sure of that before the fields are filled.
    w.btnExportClick();
    w.btnExportClick();
    ASSERT_EQ(w.pgcExport->currentIndex(), 2);
    w.SelectExportType(TExportType::expType_Zerix_NSN);
    // The name is given with the extension xml on purpose. Leaving the page replaces it with dbm
    // and stores the result in the settings.
    w.edtFileName->setText(Work.filePath(QStringLiteral("wizard.xml")));
    w.btnExportClick();
    ASSERT_EQ(w.pgcExport->currentIndex(), 3);
    const QString file = Work.filePath(QStringLiteral("wizard.dbm"));
    EXPECT_EQ(w.edtFileName->text(), file); // the extension is always the model file's
    EXPECT_EQ(Prog->ExpZerix_NSWFileName, file);
    // The answer has to be in place before the click, because this click runs the export and ends
    // in a message box that would otherwise wait for a user.
    ScriptedMessageBoxes boxes{mrOk};
    w.btnExportClick();
    // A single box means that no error or question came up beside the final message, whose text is
    // compared next.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text, QStringLiteral("Zerix Nimbra Schemawright export finished.\r\n\r\nFile: %1 created").arg(file));
    const XmiFile xmi = XmiFile::Read(file);
    ASSERT_TRUE(xmi.Error.isEmpty()) << xmi.Error.toStdString();
    EXPECT_TRUE(xmi.Named(QStringLiteral("VBAK")));
    // The chosen target is kept in the settings; the second wizard below starts from it.
    EXPECT_EQ(Prog->ExpType, TExportType::expType_Zerix_NSN);

    // The next run offers the remembered file again.
    TfrmExportDMWizard again;
    again.show();
    again.btnExportClick();
    again.btnExportClick();
    // Nothing is selected or typed in this wizard, so the target and the file name can only come
    // from the stored settings.
    EXPECT_EQ(again.SelectedExportType(), TExportType::expType_Zerix_NSN);
    EXPECT_EQ(again.edtFileName->text(), file);
}

} // namespace
