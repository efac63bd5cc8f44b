// The files of a model export: the CSV model exchange file (golden file, parsed back), the ERX file
// (golden file, escaping, template sections), the comparison file and the comparison of two of them.
#include "ExportTestSupport.h"

#include "fCompareModels.h"
#include "skema2CSV.h"
#include "skema2erwinERX.h"

#include <QRegularExpression>

using namespace exporttest;

namespace {

// The export time in the header is the only line that changes from run to run.
QString MaskTime(QString AText)
{
    // Only the date and time after " Export " are replaced: " Export 2024-05-01 09:30" becomes "
    // Export <time>". AText is passed by value, so the caller's text stays as it was.
    return AText.replace(QRegularExpression(QStringLiteral(" Export \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d")),
                         QStringLiteral(" Export <time>"));
}

// Adds two helpers to the repository fixture: one runs an export and returns the file's text, the
// other cuts a section out of a CSV text. Tests that expect errors, or that need the log or the
// model afterwards, create their own TERPModelExport, because the helper fails on a logged error
// and its export object is gone when it returns.
class ExportFiles : public SalesRepository
{
protected:
    QString Export(TERPModelExportTargetType ATarget, const QString& AFile, const QList<int>& AAreas = {1, 2})
    {
        TERPModelExport ex;
        ex.LimitParentPKLevel = 1;
        ex.LimitParentNonPKLevel = 1;
        ex.TargetFileName = Work.filePath(AFile);
        ex.BuildAndExportModel(AAreas, ATarget);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns a QString.
        EXPECT_FALSE(ex.HasErrorsInLog()) << Titles(ex.LogTreeMessageList()).join(u'|').toStdString();
        return ReadText(ex.TargetFileName);
    }

    // The lines of one block without its begin and end lines.
    static QStringList Block(const QString& AText, const QString& AName)
    {
        const QStringList lines = AText.split(QStringLiteral("\r\n"));
        // indexOf compares whole lines, so a section is found only by its exact begin line, and
        // "<RELATIONS>" is not confused with "<RELATION_MEMBERS>".
        const qsizetype from = lines.indexOf(u'<' + AName + u'>');
        const qsizetype to = lines.indexOf(QStringLiteral("<END_") + AName + u'>');
        return from < 0 || to < from ? QStringList() : lines.mid(from + 1, to - from - 1);
    }
};

TEST_F(ExportFiles, CsvFileMatchesItsGoldenFileAndParsesBack)
{
    const QString text = Export(TERPModelExportTargetType::erp_modexp_targettype_CSV, QStringLiteral("sales.dat"));
    // The text is masked before both uses, so neither the comparison nor the text handed to
    // GoldenFile depends on the time of the run.
    EXPECT_EQ(MaskTime(text), GoldenFile(QStringLiteral("sales.csv"), MaskTime(text)));
    EXPECT_TRUE(text.endsWith(QLatin1String("<END_RELATION_MEMBERS>\r\n")));
    // Parse back: every column names an existing table, every member an existing column of the
    // relationship's tables, and the column id holds the table and the position.
    const QStringList tables = Block(text, QStringLiteral("TABLES")).mid(1);
    // Maps a column id to the name of its table, so the members below can be checked against the
    // tables of their relationship.
    QMap<int, QString> columnTable;
    for (const QString& line : Block(text, QStringLiteral("COLUMNS")).mid(1)) {
        const QStringList f = line.split(u',');
        // Splitting at commas works here because names lose their commas on export. It would not
        // work for pool tables, whose key expressions contain commas.
        ASSERT_EQ(f.size(), 14) << line.toStdString();
        const int id = f[0].toInt(), table = f[1].toInt();
        // Guards the list access below. The table number is the row's position in the section,
        // counted from 0 without the heading.
        ASSERT_LT(table, tables.size());
        // A column id is (table + 1) * 10000 plus the position. Id 20003 belongs to table 1,
        // because 20003 / 10000 is 2 in whole numbers.
        EXPECT_EQ(id / 10000, table + 1);
        columnTable[id] = tables[table].split(u',')[1];
    }
    // Maps a relationship id to its two table names, in the order in which the member lines give
    // their columns.
    QMap<int, QStringList> relats;
    for (const QString& line : Block(text, QStringLiteral("RELATIONS")).mid(1)) {
        const QStringList f = line.split(u',');
        relats[f[0].toInt()] = {tables[f[1].toInt()].split(u',')[1], tables[f[2].toInt()].split(u',')[1]};
    }
    const QStringList members = Block(text, QStringLiteral("RELATION_MEMBERS")).mid(1);
    EXPECT_EQ(members.size(), 6);
    for (const QString& line : members) {
        const QStringList f = line.split(u',');
        // Has to come before the lookups: operator[] on a QMap would add an empty list for an
        // unknown id, and reading its first element would then be out of range.
        ASSERT_TRUE(relats.contains(f[0].toInt()));
        // value returns an empty string for an unknown column id, so a member that points to no
        // column fails the comparison as well.
        EXPECT_EQ(columnTable.value(f[1].toInt()), relats[f[0].toInt()][0]);
        EXPECT_EQ(columnTable.value(f[2].toInt()), relats[f[0].toInt()][1]);
    }
}

TEST_F(ExportFiles, NamesWithQuotesAndCommasExportIntact)
{
    const QString csv = Export(TERPModelExportTargetType::erp_modexp_targettype_CSV, QStringLiteral("q.dat"));
    // The quotes inside the name stay as they are, because only a name that begins with a quote is
    // written as a quoted field.
    EXPECT_TRUE(csv.contains(QLatin1String(",KNA1,Customer \"General\" Data,0,0,,\r\n"))) << csv.toStdString();
    // The two blanks are intended: one replaces the comma, the other was already in the name.
    // Blanks inside a name are not merged.
    EXPECT_TRUE(csv.contains(QLatin1String(",NAME1,Name  first,"))); // the comma became a blank
    const QString erx = Export(TERPModelExportTargetType::erp_modexp_targettype_ErwinERX, QStringLiteral("q.erx"));
    // Text fields in the ERX file are enclosed in quotes, so a quote inside one is written with a
    // backslash before it.
    EXPECT_TRUE(erx.contains(QLatin1String("\"Customer \\\"General\\\" Data\",\"KNA1\""))) << erx.toStdString();
    // A multi-line description is one text field: each line ends in backslash n, no raw line feed.
    EXPECT_TRUE(erx.contains(QLatin1String("Long Description:\\nCustomer master\\nwith addresses\\n")));
}

// Names the 8-bit file cannot hold are written with "?" as before, but each is named in a warning, and so
// is the name that then reads like another one.
TEST_F(ExportFiles, NamesTheAnsiFileCannotHoldAreNamedInTheLog)
{
    // The two names differ only in their last letter, a Greek omega here and a Greek sigma in the
    // next line. The file can hold neither, so both are written as "Kunde ?" and can no longer be
    // told apart.
    Sql(QString::fromUtf8("UPDATE DD_TABLE_DESC SET LOGICAL_UNIQUENAME='Kunde \xCE\xA9' WHERE DD_TABLENAME='KNA1'"));
    Sql(QString::fromUtf8("UPDATE DD_TABLE_DESC SET LOGICAL_UNIQUENAME='Kunde \xCE\xA3' WHERE DD_TABLENAME='VBAK'"));
    for (const auto target :
         {TERPModelExportTargetType::erp_modexp_targettype_CSV, TERPModelExportTargetType::erp_modexp_targettype_ErwinERX}) {
        // Built here instead of through the Export helper, because the warnings are read from the
        // export's log after the run.
        TERPModelExport ex;
        ex.LimitParentPKLevel = 1;
        ex.LimitParentNonPKLevel = 1;
        ex.TargetFileName = Work.filePath(QStringLiteral("names.out"));
        ex.BuildAndExportModel({1, 2}, target);
        const QStringList warnings = Titles(ex.LogTreeMessageList()).filter(QStringLiteral("cannot hold"));
        // One warning for each name. Only one of the two may also mention the clash, as the count
        // of "like the name" checks below.
        ASSERT_EQ(warnings.size(), 2) << Titles(ex.LogTreeMessageList()).join(u'|').toStdString();
        EXPECT_TRUE(warnings.join(u'|').contains(QString::fromUtf8("'Kunde \xCE\xA9'"))) << warnings.join(u'|').toStdString();
        EXPECT_TRUE(warnings.join(u'|').contains(QStringLiteral("written as 'Kunde ?'")));
        EXPECT_EQ(warnings.filter(QStringLiteral("like the name")).size(), 1) << warnings.join(u'|').toStdString();
        EXPECT_TRUE(ReadText(ex.TargetFileName).contains(QStringLiteral("Kunde ?")));
    }
}

// A raw name and the form in which the CSV file must hold it.
struct CleanCase
{
    const char* In;
    const char* Out;
};

TEST(CsvNames, CommasBecomeBlanksAndSurroundingBlanksGo)
{
    // Commas are replaced before the ends are trimmed: " a," becomes " a " and then "a". In the
    // other order a blank would be left at the end. A name that is only a comma ends up empty.
    for (const CleanCase& c : {CleanCase{"a,b", "a b"}, CleanCase{" a,", "a"}, CleanCase{"plain", "plain"}, CleanCase{",", ""}})
        EXPECT_EQ(TSkema2CSV::CleanName(QString::fromLatin1(c.In)), QString::fromLatin1(c.Out)) << c.In;
}

// A reader takes a field that begins with a double quote as quoted: only such a name is written quoted.
TEST(CsvNames, ANameBeginningWithADoubleQuoteIsWrittenQuoted)
{
    // The second case goes through every step: the comma becomes a blank, the leading blank is
    // trimmed, and the name now begins with a quote. Its quotes are therefore doubled and the
    // whole is enclosed in quotes. Testing for the quote before trimming would miss it. The third
    // name has quotes only further in and stays unchanged.
    for (const CleanCase& c : {CleanCase{"\"Customer\" data", "\"\"\"Customer\"\" data\""},
                               CleanCase{" \"a,b\"", "\"\"\"a b\"\"\""},
                               CleanCase{"Customer \"General\"", "Customer \"General\""}})
        EXPECT_EQ(TSkema2CSV::CleanName(QString::fromLatin1(c.In)), QString::fromLatin1(c.Out)) << c.In;
}

TEST_F(ExportFiles, AFailedCsvExportKeepsTheFormerFile)
{
    const QString file = Work.filePath(QStringLiteral("keep.dat"));
    {
        // The braces close the file, and so write its content to disk, before the export works
        // with the same path.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("good file\r\n");
    }
    // A pool table whose field type has no pool descriptor fails the export while the tables are written.
    Sql(QStringLiteral("UPDATE DD_TABLE SET DD_TABLETYPE='P', PHYSICAL_TABLENAME='KAPOL' WHERE DD_TABLENAME='KNA1'"));
    // The fixture has no pool descriptor for this type, so building the key expression of the NAME
    // column's table cannot succeed.
    Sql(QStringLiteral("UPDATE DD_DOMAIN SET DD_DATATYPE_ERP='XYZ' WHERE DD_DOMAINNAME='NAME'"));
    TERPModelExport ex;
    ex.TargetFileName = file;
    ex.BuildAndExportModel({2}, TERPModelExportTargetType::erp_modexp_targettype_CSV);
    EXPECT_TRUE(ex.HasErrorsInLog());
    // The former content must be complete, not just present. An export that emptied the target
    // file before all its tables were built would fail here.
    EXPECT_EQ(ReadText(file), QStringLiteral("good file\r\n"));
}

TEST_F(ExportFiles, PoolTableColumnsCarryTheirKeyExpressionsAndFieldNumbers)
{
    // Turns KNA1 into a pool table stored in KAPOL, where its key columns are parts of one shared
    // key field.
    Sql(QStringLiteral("UPDATE DD_TABLE SET DD_TABLETYPE='P', PHYSICAL_TABLENAME='KAPOL' WHERE DD_TABLENAME='KNA1'"));
    const QString csv = Export(TERPModelExportTargetType::erp_modexp_targettype_CSV, QStringLiteral("pool.dat"), {2});
    const QStringList cols = Block(csv, QStringLiteral("COLUMNS")).mid(1);
    ASSERT_EQ(cols.size(), 3);
    // The key parts follow one another: the first takes 3 characters from position 1, so the
    // second starts at 1 + 3 = 4 and takes 10. The lines are compared by their ends because the
    // expressions contain commas.
    EXPECT_TRUE(cols[0].endsWith(QLatin1String(",SUBSTR(VARKEY,1,3),"))) << cols[0].toStdString();
    EXPECT_TRUE(cols[1].endsWith(QLatin1String(",SUBSTR(VARKEY,4,10),"))) << cols[1].toStdString();
    // A column outside the key has no expression and carries a field number instead, counted from
    // 0. For key columns the number stays empty.
    EXPECT_TRUE(cols[2].endsWith(QLatin1String(",,0"))) << cols[2].toStdString();
    // Index 1 is the first table, since index 0 is the heading. Where an ordinary table has
    // "0,0,," after its name, a pool table has "0,1," and the name of its physical table.
    EXPECT_TRUE(Block(csv, QStringLiteral("TABLES"))[1].startsWith(QLatin1String("0,KNA1,Customer \"General\" Data,0,1,KAPOL,")));
}

TEST_F(ExportFiles, ErxFileMatchesItsGoldenFile)
{
    const QString text = Export(TERPModelExportTargetType::erp_modexp_targettype_ErwinERX, QStringLiteral("sales.erx"));
    // Compared without MaskTime, so the ERX text has to be the same on every run.
    EXPECT_EQ(text, GoldenFile(QStringLiteral("sales.erx"), text));
}

TEST_F(ExportFiles, ATemplateWithoutASectionIsRefused)
{
    QString tmpl = ReadText(QStringLiteral(TALVEX_EXPORT_TEMPLATES "/ERwin/ER350OR.ERX"));
    // Changing one letter in the heading hides the SUBJECT section from the export, while the rest
    // of the template stays as it was.
    tmpl.replace(QStringLiteral("CREATE TABLE SUBJECT\r\n"), QStringLiteral("CREATE TABLE SUBJEKT\r\n"));
    // QFile does not create folders, so the path must exist before the file is opened.
    QDir().mkpath(Work.filePath(QStringLiteral("tmpl/ERwin")));
    {
        QFile f(Work.filePath(QStringLiteral("tmpl/ERwin/ER350OR.ERX")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tmpl.toLatin1());
    }
    // Must be set before the export runs, so that it reads the changed template and not the
    // original one.
    ERPModelExportEnvironment().TemplateFolder = Work.filePath(QStringLiteral("tmpl"));
    TERPModelExport ex;
    ex.TargetFileName = Work.filePath(QStringLiteral("bad.erx"));
    ex.BuildAndExportModel({1}, TERPModelExportTargetType::erp_modexp_targettype_ErwinERX);
    EXPECT_TRUE(ex.HasErrorsInLog());
    // The refusal must come before anything is left at the target path.
    EXPECT_FALSE(QFile::exists(ex.TargetFileName));
}

TEST(ErxText, EscapesQuotesBackslashesAndEveryLineEnd)
{
    // A quote and a backslash each get a backslash in front. CR LF, a single CR and a single LF
    // each become one \n, so CR LF must not give two. Backslashes cannot be doubled last, because
    // that would also double those just added.
    EXPECT_EQ(TSkema2ErwinERX::ERXEscape(QStringLiteral("a\"b\\c\r\nd\re\nf")), QStringLiteral("a\\\"b\\\\c\\nd\\ne\\nf"));
}

TEST_F(ExportFiles, TwoComparisonFilesCompare)
{
    // The reference file is written before the insert below and the new file after it, so the
    // added column VBAP.NETWR is the one difference between them.
    Export(TERPModelExportTargetType::erp_modexp_targettype_MTACompare, QStringLiteral("ref.mta"), {1});
    Sql(QStringLiteral("INSERT INTO DD_FIELD (DD_TABLENAME,DD_FIELDNAME,POSIT,KEY_FLAG,MANDATORY,DD_DOMAINNAME) VALUES "
                       "('VBAP','NETWR',4,'N','N','NETWR')"));
    Export(TERPModelExportTargetType::erp_modexp_targettype_MTACompare, QStringLiteral("new.mta"), {1});
    // With false as the last argument the comparison runs both ways and also looks for objects
    // that only the reference file has. With true, as used below, that second search is left out.
    const QStringList all = CompareModelFiles(Work.filePath(QStringLiteral("ref.mta")), Work.filePath(QStringLiteral("new.mta")), false);
    const QString text = all.join(u'\n');
    EXPECT_TRUE(all[0].endsWith(QLatin1String(" Meta-Model Compare")));
    // The position is fixed: a heading takes up the lines before this one, and a change to its
    // length breaks this check.
    EXPECT_EQ(all[4], QStringLiteral("New <> Ref"));
    EXPECT_TRUE(text.contains(QLatin1String("NETWR"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Searching for objects present in the Ref Model but no longer exist")));
    const QString only = CompareModelFiles(Work.filePath(QStringLiteral("ref.mta")), Work.filePath(QStringLiteral("new.mta")), true)
                             .join(u'\n');
    EXPECT_FALSE(only.contains(QLatin1String("Searching for objects")));
}

} // namespace

namespace {

TEST_F(ExportFiles, AViewOverTwoTablesGetsOneViewRelationshipPerTable)
{
    Sql(QStringLiteral("INSERT INTO DD_VIEW (DD_VIEWTYPE,DD_VIEWNAME) VALUES ('DB','V_ORDERS')"));
    Sql(QStringLiteral("INSERT INTO DD_VIEW_DESC (DD_VIEWTYPE,DD_VIEWNAME,DD_LANGUAGE_ID,LOGICAL_UNIQUENAME) VALUES "
                       "('DB','V_ORDERS','E','Orders with Customers')"));
    // The first and third columns come from VBAK, the second from KNA1. The third shows whether a
    // relationship is used again after another table came in between.
    Sql(QStringLiteral("INSERT INTO DD_VIEWFIELD (DD_VIEWTYPE,DD_VIEWNAME,DD_VIEWFIELDNAME,DD_VIEWFIELDTYPE,POSIT,DD_TABLENAME,"
                       "DD_FIELDNAME) VALUES ('DB','V_ORDERS','VBELN','TB',1,'VBAK','VBELN'),"
                       "('DB','V_ORDERS','NAME1','TB',2,'KNA1','NAME1'),('DB','V_ORDERS','NETWR','TB',3,'VBAK','NETWR')"));
    Sql(QStringLiteral("INSERT INTO DD_SUBJECTAREA_VIEW (DD_SUBJECTAREA_ID,DD_VIEWTYPE,DD_VIEWNAME) VALUES (2,'DB','V_ORDERS')"));
    TERPModelExport ex;
    ex.TargetFileName = Work.filePath(QStringLiteral("view.erx"));
    ex.BuildAndExportModel({2}, TERPModelExportTargetType::erp_modexp_targettype_ErwinERX);
    ASSERT_FALSE(ex.HasErrorsInLog()) << Titles(ex.LogTreeMessageList()).join(u'|').toStdString();
    const TEntityGenERP* view = ex.Meta()->EntityByName(QStringLiteral("V_ORDERS"));
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->IsView());
    // Guards the access to columns 0 to 2 below.
    ASSERT_EQ(view->AttributeLinksCount(), 3);
    // The base tables were added with the view and belong to its subject area.
    EXPECT_TRUE(ex.Meta()->EntityByName(QStringLiteral("VBAK")));
    EXPECT_EQ(ex.Meta()->EntityByName(QStringLiteral("VBAK"))->SubjectAreaList.SubjectAreasCount(), 1);
    const int a = view->GetAttributeLinks(0)->Skema_Export_ERX_ViewRelatID;
    const int b = view->GetAttributeLinks(1)->Skema_Export_ERX_ViewRelatID;
    EXPECT_NE(a, b);
    // The third column shares the relationship of the first, because both come from VBAK.
    EXPECT_EQ(view->GetAttributeLinks(2)->Skema_Export_ERX_ViewRelatID, a);
    EXPECT_GT(std::min(a, b), 0); // 0 is never a given id
    const QString erx = ReadText(ex.TargetFileName);
    // Two relationship lines in the file, one for each base table, although the view has three
    // columns.
    EXPECT_EQ(erx.count(QLatin1String(",\"RT_DR\",0,")), 2) << erx.toStdString();
}

TEST(GenericMembers, BecomeColumnsNamedAfterTheParentColumn)
{
    // The model is built by hand, without a repository, so the test depends only on the objects
    // created here.
    TModelsmithERP m;
    TMetaProjectDefKW def(QStringLiteral("GENERIC"));
    m.ModelCreationPrepare(def);
    auto* dom = m.AddDomainGen(QStringLiteral("CODE"));
    auto* parent = static_cast<TEntityGenERP*>(m.AddEntityGen(QStringLiteral("P")));
    auto* child = static_cast<TEntityGenERP*>(m.AddEntityGen(QStringLiteral("C")));
    auto* key = m.AddColumn(parent, QStringLiteral("K"), dom);
    key->SetLbl(QStringLiteral("Key"));
    // The null pointer in place of a child column makes the member generic: the parent column is
    // known, its counterpart in the child table is not.
    auto* r1 = static_cast<TRelatGenERP*>(m.AddRelatGen(parent, child, QStringLiteral("R1"), {{key, nullptr}}));
    auto* r2 = static_cast<TRelatGenERP*>(m.AddRelatGen(parent, child, QStringLiteral("R2"), {{key, nullptr}}));
    auto* r3 = static_cast<TRelatGenERP*>(m.AddRelatGen(parent, child, QStringLiteral("R3"), {{key, nullptr}}));
    // A fixed value makes this member a constant, which is given a different name and domain from
    // the other two.
    r3->GetRelatMembers(0)->SetDD_Child_FieldValue_Fixed(QStringLiteral("X"));
    m.ExpandAttributesForGenericRelationshipMembers();
    // The name is a prefix plus the parent column's name. R2 needs the same name in the same child
    // table, so it gets "_1", and its label ends in "/1". R3 has its own prefix and therefore
    // needs no number.
    EXPECT_EQ(r1->GetRelatMembers(0)->AttrLink_Child()->Name(), QStringLiteral("FK_GENERIC_K"));
    EXPECT_EQ(r2->GetRelatMembers(0)->AttrLink_Child()->Name(), QStringLiteral("FK_GENERIC_K_1"));
    EXPECT_EQ(r2->GetRelatMembers(0)->AttrLink_Child()->Lbl(), QStringLiteral("FK Generic - Key/1"));
    EXPECT_EQ(r3->GetRelatMembers(0)->AttrLink_Child()->Name(), QStringLiteral("FK_CONSTANT_K"));
    // The domain made for constants is marked as belonging to the logical model only.
    EXPECT_TRUE(m.DomainByName(QStringLiteral("XXX_FK_CONSTANT_DOMAIN"))->LogicalModelOnly);
    // Nothing generic left: a second run adds nothing.
    const int domains = m.DomainsCount();
    m.ExpandAttributesForGenericRelationshipMembers();
    EXPECT_EQ(m.DomainsCount(), domains);
}

} // namespace
