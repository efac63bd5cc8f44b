// Writing the CSV model exchange file and the comparison file.
#include "skema2CSV.h"

#include "ERPPoolModel.h"

#include "AnsiCodePage.h"
#include "metaobjects/kwMetObjRelat.h"
#include "utils/kwError.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Turns a finished export model into a file, in one of two ways. For CSV, BuildLines composes the
// text in memory, section by section, with the helpers here supplying server type names, clean
// names and column numbers; DoSkemaExport then converts it to ANSI and writes it in one go. The
// sections refer to each other by number only, so a table, column or relationship must get the
// same number wherever it appears. The comparison export formats nothing itself and has the model
// write its own stream to the target file.
TSAPServerTypeForPoolReader PoolServerType(TSQLServerTypeKW AType)
{
    switch (AType) {
    case TSQLServerTypeKW::SQLServerOracle: return TSAPServerTypeForPoolReader::SAPServerForPoolReaderOracle;
    case TSQLServerTypeKW::SQLServerMSSQL: return TSAPServerTypeForPoolReader::SAPServerForPoolReaderMSSQL;
    case TSQLServerTypeKW::SQLServerInformix: return TSAPServerTypeForPoolReader::SAPServerForPoolReaderInformix;
    default: return TSAPServerTypeForPoolReader::SAPServerForPoolReaderUnknown;
    }
}

// Server types without a case here, Informix among them, are written as OTHER.
QString DBTypeName(TSQLServerTypeKW AType)
{
    switch (AType) {
    case TSQLServerTypeKW::SQLServerOracle: return QStringLiteral("ORACLE");
    case TSQLServerTypeKW::SQLServerMSSQL: return QStringLiteral("MSSQL");
    case TSQLServerTypeKW::SQLServerDB2: return QStringLiteral("DB2");
    case TSQLServerTypeKW::SQLServerAccess: return QStringLiteral("ACCESS");
    default: return QStringLiteral("OTHER");
    }
}

bool IsPool(const TEntityGenERP* AEnt)
{
    return AEnt->DD_TableType == TDD_TableType::dd_tabletype_SAPPool;
}

// Rebuilds the number that BuildLines gives the column in the COLUMNS section, so the two formulas
// must change together. The second column of the entity with Idx() 2 gets (2 + 1) * 10000 + 1 + 1
// = 30002; 9999 columns fit before the next entity's block. The link is found by its address in
// its own entity's list, and -1 means it is not there.
int ColumnID(const TAttributeLinkGenERP* ALink)
{
    const TEntityGenERP* ent = ALink->Entity();
    for (int i = 0; i < ent->AttributeLinksCount(); ++i)
        if (ent->GetAttributeLinks(i) == ALink)
            return (ent->Idx() + 1) * 10000 + i + 1;
    return -1;
}

} // namespace

// The quote test comes after the trim, since a leading blank would hide the quote from it. The
// name "A" x is written as """A"" x".
QString TSkema2CSV::CleanName(const QString& AName)
{
    QString s = AName;
    // Commas go before the trim, so one at either end vanishes altogether: ",A" ends as "A", while
    // "A,B" becomes "A B".
    s.replace(u',', u' ');
    s = s.trimmed();
    // A reader takes a field that begins with a double quote as a quoted field: such a name is written
    // quoted, its quotes doubled, so that it reads back as it is. No other name is quoted.
    if (s.startsWith(u'"'))
        s = u'"' + s.replace(u'"', QStringLiteral("\"\"")) + u'"';
    return s;
}

// A table's number is its position in the model, counted from 0. The relation sections take Idx()
// instead, so their references hold only while Idx() equals that position.
QStringList TSkema2CSV::BuildLines(const TModelsmithERP& AMeta, TSQLServerTypeKW ASourceServerType,
                                   bool ASAPPCByteOrder)
{
    QStringList out;
    const QDateTime now = QDateTime::currentDateTime();
    out << QStringLiteral("<HEADER>")
        << TTalvexProgSetting::OemVersionNameLong() + QStringLiteral(" Export ") +
               now.toString(QStringLiteral("yyyy-MM-dd hh:mm"))
        << QStringLiteral("FILEVERSION 1.0.1") << QStringLiteral("<END_HEADER>") << QString()
        << QStringLiteral("<CONNECTION>") << QStringLiteral("DBTYPE") << DBTypeName(ASourceServerType)
        << QStringLiteral("<END_CONNECTION>") << QString() << QString();

    out << QStringLiteral("<TABLES>")
        << QStringLiteral("TABLE_OBJECT_ID,PHYSICAL_NAME,LOGICAL_NAME,IS_VIEW,IS_POOL,POOLTABLE,POOLDESC");
    for (int e = 0; e < AMeta.EntitiesCount(); ++e) {
        const TEntityGenERP* ent = AMeta.GetEntities(e);
        QString poolTable, poolDesc;
        // Only pool tables fill the last two fields. For other tables they stay empty but keep
        // their commas, so the row still has the seven fields of its heading.
        if (IsPool(ent)) {
            poolTable = ent->Physical_TableName;
            poolDesc = PoolTable_VarDataFieldDescs(*ent, ASAPPCByteOrder, PoolServerType(ASourceServerType));
        }
        out << QStringList{QString::number(e), CleanName(ent->Name()), CleanName(ent->Logical_UniqueName),
                           ent->IsView() ? QStringLiteral("1") : QStringLiteral("0"),
                           IsPool(ent) ? QStringLiteral("1") : QStringLiteral("0"), poolTable, poolDesc}
                   .join(u',');
    }
    out << QStringLiteral("<END_TABLES>") << QString();

    out << QStringLiteral("<COLUMNS>")
        << QStringLiteral("COLUMN_OBJECT_ID,TABLE_OBJECT_ID,PHYSICAL_NAME,LOGICAL_NAME,IS_PK,IS_FKEY,IS_NULLABLE,"
                          "FULLSQLTYPE,LEN,DEC,SQLTYPE,DOMAIN_DATATYPE,POOLEXPR,POOLDLLFLDNR");
    for (int e = 0; e < AMeta.EntitiesCount(); ++e) {
        const TEntityGenERP* ent = AMeta.GetEntities(e);
        for (int i = 0; i < ent->AttributeLinksCount(); ++i) {
            const TAttributeLinkGenERP* l = ent->GetAttributeLinks(i);
            const TDomainGenERP* dom = l->Domain();
            QString poolExpr, poolNr;
            // In a pool table a key column carries an SQL expression and any other column a
            // number, so one of the two last fields is always empty; outside pool tables both are.
            if (IsPool(ent)) {
                if (l->IsPKey())
                    poolExpr = l->SQLFuncStmtForPoolPK();
                else
                    poolNr = QString::number(ent->PoolTable_OffsetVarDataField(l));
            }
            QString full = dom ? dom->DD_DataType_SourceDB : QString();
            // A comma inside the type would split the field, so NUMBER(10,2) is written as
            // NUMBER(10.2). A column without a domain gets empty type texts and 0 for length and
            // decimals.
            full.replace(u',', u'.');
            out << QStringList{QString::number((e + 1) * 10000 + i + 1), QString::number(e), CleanName(l->Name()),
                               CleanName(l->Logical_UniqueName), l->IsPKey() ? QStringLiteral("1") : QStringLiteral("0"),
                               l->FKeyRelat() ? QStringLiteral("1") : QStringLiteral("0"),
                               l->Required() ? QStringLiteral("0") : QStringLiteral("1"), full,
                               QString::number(dom ? dom->Len() : 0), QString::number(dom ? dom->Dec() : 0),
                               dom ? dom->DD_DataType_SourceDB_NoQualifiers() : QString(),
                               dom ? dom->DD_DataType_ERP : QString(), poolExpr, poolNr}
                       .join(u',');
        }
    }
    out << QStringLiteral("<END_COLUMNS>") << QString();

    out << QStringLiteral("<RELATIONS>") << QStringLiteral("RELAT_OBJECT_ID,PARENT_TABLE_OBJECT_ID,CHILD_TABLE_OBJECT_ID");
    for (int r = 0; r < AMeta.RelatsCount(); ++r) {
        const TRelatGenERP* rel = AMeta.GetRelats(r);
        out << QString::number(r) + u',' + QString::number(rel->Entity_Parent()->Idx()) + u',' +
                   QString::number(rel->Entity_Child()->Idx());
    }
    out << QStringLiteral("<END_RELATIONS>") << QString();

    out << QStringLiteral("<RELATION_MEMBERS>") << QStringLiteral("RELAT_OBJECT_ID,PARENT_COLUMN_OBJECT_ID,CHILD_COLUMN_OBJECT_ID");
    for (int r = 0; r < AMeta.RelatsCount(); ++r) {
        const TRelatGenERP* rel = AMeta.GetRelats(r);
        for (int m = 0; m < rel->RelatMembersCount(); ++m) {
            const TRelatMemberGenERP* member = rel->GetRelatMembers(m);
            // ColumnID goes through the link to its entity, so a member lacking either side is
            // left out here. Its relationship still has its row in the section above.
            if (!member->AttrLink_Child() || !member->AttrLink_Parent())
                continue;
            out << QString::number(r) + u',' + QString::number(ColumnID(member->AttrLink_Parent())) + u',' +
                       QString::number(ColumnID(member->AttrLink_Child()));
        }
    }
    out << QStringLiteral("<END_RELATION_MEMBERS>");
    return out;
}

void TSkema2CSV::DoSkemaExport()
{
    UpdateLogListStatusText(QStringLiteral("Write Export File: preparing ..."));
    const TERPModelExportEnvironment& env = ERPModelExportEnvironment();
    const QString fileName = FERPModelExport.TargetFileName;
    if (fileName.isEmpty())
        SchemabankError(QStringLiteral("Please define a file name!"));
    UpdateLogListStatusText(QStringLiteral("Write Export File ..."));
    // The text is converted to the ANSI code page below, so the warning about names it cannot hold
    // comes before anything is written.
    WarnNamesTheAnsiFileCannotHold();
    FCSVFile = BuildLines(Meta(), Meta().SQLServerDefForDesign().SQLServerType(),
                          env.RepoSetting ? env.RepoSetting->SourceServerSAPPCByteOrder : true);
    // The file is written beside its final name and replaces it only when complete, so a failed export
    // never leaves a truncated file in place of a good one.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        SchemabankError(QStringLiteral("Cannot create file ") + QuotedStr(fileName) + QStringLiteral(": ") + file.errorString());
    // BuildLines returns lines without ends, so they are joined with CR LF and the last one gets
    // its own. The result of write needs no check: QSaveFile remembers a failed write, and commit
    // then returns false.
    file.write(AnsiFromString(FCSVFile.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    if (!file.commit())
        SchemabankError(QStringLiteral("Cannot write file ") + QuotedStr(fileName) + QStringLiteral(": ") + file.errorString());
    FCSVFile.clear();
}

void TSkema2MTACompare::DoSkemaExport()
{
    const QString fileName = FERPModelExport.TargetFileName;
    if (fileName.isEmpty())
        SchemabankError(QStringLiteral("Please define a file name!"));
    if (!QFileInfo(fileName).absoluteDir().exists())
        SchemabankError(QStringLiteral("File path is not valid! Please define a valid file name"));
    // The name is set first because the delete and the write take no file argument and work on the
    // model's stream.
    Meta().SetMetaStreamFileName(fileName);
    Meta().DeleteStreamIfExists();
    Meta().WriteToStream();
}
