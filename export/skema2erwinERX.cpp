// Writing an ERX file: template sections located, ids given out, rows collected per section in work
// files of a private folder, then template and rows joined into the output file.
#include "skema2erwinERX.h"

#include "AnsiCodePage.h"
#include "metaobjects/kwMetObjDomain.h"
#include "metaobjects/kwMetObjRelat.h"
#include "utils/kwError.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// The order must be that of TErwinTables, because ErwinTableSectionName uses the enum value as the
// index. A swapped pair would send rows into the wrong section without an error. From entry 1 on,
// each text must also equal the name after CREATE TABLE in the template, apart from case. Entry 0
// is never searched for; its insertion point is fixed.
const char* const SectionNames[ErwinTablesCount] = {
    "ERwin/ERX", "ERW_TEXT", "ERWIN_ENTITY", "ERWIN_RELATIONSHIP", "ERWIN_ATTRIBUTE", "ERWIN_SUBTYPE_REL",
    "ERWIN_DIAG_VIEW_OBJ", "ENTITY_INDEX", "INDEX_MEMBER", "DIAGRAM_OPTION", "TEXT_BLOCK", "VALIDATION_RULE",
    "VALID_VALUES", "TABLE_CONSTRAINT", "PHYSICAL_OBJECT", "PHYS_OBJ_PROP_VALUE", "ENT_PHYSICAL_PV",
    "IDX_MBR_PHYS_PV", "INDEX_PHYSICAL_PV", "ENTITY_TRIGGER", "ENTITY_TRIGGER_UPD", "ERWIN_DOMAIN",
    "DOMAIN_PROP_VALUE", "ERWIN_DEFAULT", "REL_PHYS_PROP", "REL_TEMPLATE", "TEMPLATE", "GLOBAL_TEMPLATE",
    "ENTITY_SP_TEMPLATE", "FONT", "COLOR", "SUBJECT", "DISPLAY", "ERWIN_REPORT", "ERWIN_REPORT_OPTION",
    "ENTITY_SYNONYM", "SYNONYM_PHYSICAL_PV", "ERWIN_DATA_RULE", "ERWIN_BITMAP", "ERWIN_DWXSRC",
    "ERWIN_DWXSRC_TABLE", "ERWIN_DWXSRC_COLUMN", "ERWIN_UDP", "ERWIN_UDPU"};

// Pairs of option code and value. DoSkemaExport writes the whole list once for each subject area
// of the model, so a pair added here adds one DIAGRAM_OPTION row per area.
const std::pair<const char*, int> DiagramOptions[] = {
    {"DO_DDL", 5}, {"DO_DSS", 0}, {"DO_DSD", 1}, {"DO_DNN", 0}, {"DO_DFK", 0}, {"DO_DSN", 0}, {"DO_DZL", 0},
    {"DO_DVP", 0}, {"DO_DSC", 0}, {"DO_DRI", 0}, {"DO_DRN", 0}, {"DO_DAK", 0}, {"DO_DHR", 0}, {"DO_DDR", 0},
    {"DO_DSX", 5}, {"DO_DSY", 5}, {"DO_DSO", 1}, {"DO_HSP", 0}, {"DO_VSP", 0}, {"DO_SVS", 1}, {"DO_SVR", 1},
    {"DO_SVD", 0}, {"DO_SVN", 0}, {"DO_SVM", 1}, {"DO_SUN", 1}, {"DO_SMA", 1}, {"DO_PDL", 5}, {"DO_SPR", 0},
    {"DO_SPG", 0}, {"DO_SPC", 0}, {"DO_SPA", 0}, {"DO_LDT", 0}, {"DO_LFK", 1}, {"DO_DGL", 0}, {"DO_SAI", 0},
    {"DO_SEI", 0}, {"DO_SLD", 0}, {"DO_PPD", 0}, {"DO_SDI", 0}};

// Adds only the surrounding quotes. Text that may hold quotes, backslashes or line ends has to go
// through ERXEscape first.
QString Q(const QString& AText) { return u'"' + AText + u'"'; }
QString N(int AValue) { return QString::number(AValue); }

bool IsBlank(QChar c) { return c == QChar(0) || c == QChar(8) || c == QChar(10) || c == QChar(13) || c == QChar(32); }

// The kind is the second half of an index key, after the id. Every primary key has the id 0, so id
// and kind alone don't name one index; the rows add the entity reference for that. Types without a
// case of their own become IT_IE.
QString KeyKind(TIndexKW_Type AType)
{
    switch (AType) {
    case TIndexKW_Type::IndexKW_Type_PK: return QStringLiteral("IT_PK");
    case TIndexKW_Type::IndexKW_Type_AK: return QStringLiteral("IT_AK");
    case TIndexKW_Type::IndexKW_Type_IF: return QStringLiteral("IT_IF");
    default: return QStringLiteral("IT_IE");
    }
}

// Gives the parent id for a domain's own ERWIN_DOMAIN row. Several types share one parent: Float
// and Integer both give 10, and the three date and time types give 11. A type without a case falls
// back to 8.
int ParentDomainID(TDomainKW_Type AType)
{
    switch (AType) {
    case TDomainKW_Type::DomainKW_Type_String: return 9;
    case TDomainKW_Type::DomainKW_Type_Float:
    case TDomainKW_Type::DomainKW_Type_Integer: return 10;
    case TDomainKW_Type::DomainKW_Type_Date:
    case TDomainKW_Type::DomainKW_Type_Time:
    case TDomainKW_Type::DomainKW_Type_DateTime: return 11;
    case TDomainKW_Type::DomainKW_Type_Blob:
    case TDomainKW_Type::DomainKW_Type_Memo: return 12;
    default: return 8;
    }
}

} // namespace

// The value is not range checked, so ErwinTablesCount itself must not be passed in as a section.
QString ErwinTableSectionName(TErwinTables ASection)
{
    return QString::fromLatin1(SectionNames[int(ASection)]);
}

TSkema2ErwinERX::TSkema2ErwinERX(TERPModelExport& AERPModelExport) : TSkema2Base(AERPModelExport) {}

TSkema2ErwinERX::~TSkema2ErwinERX() = default;

// Makes a text fit between quotes on one row: 5" pipe becomes 5\" pipe, and a single backslash
// becomes two. The surrounding quotes are left to Q(). Apply it once per text, since a second pass
// would escape the backslashes added by the first.
QString TSkema2ErwinERX::ERXEscape(const QString& AText)
{
    QString out;
    out.reserve(AText.size() + 8);
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (c == u'"')
            out += QStringLiteral("\\\"");
        else if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\r') {
            // CR, LF and the pair CR LF each end up as one \n mark. Skipping the LF after a CR
            // keeps a Windows line end from turning into two line breaks.
            out += QStringLiteral("\\n");
            if (i + 1 < AText.size() && AText[i + 1] == u'\n')
                ++i;
        } else if (c == u'\n')
            out += QStringLiteral("\\n"); // a raw line feed would split the row in two
        else
            out += c;
    }
    return out;
}

// Builds for example .../ERwin/ER350MS.ERX for SQL Server. Every server type other than SQL Server
// and DB2 gets the OR template, the same fallback that TargetCode uses; the two have to change
// together, or the rows would carry another target code than their template.
QString TSkema2ErwinERX::TemplateFileName(TSQLServerTypeKW ASourceServerType)
{
    const QString kind = ASourceServerType == TSQLServerTypeKW::SQLServerMSSQL ? QStringLiteral("MS")
                         : ASourceServerType == TSQLServerTypeKW::SQLServerDB2  ? QStringLiteral("DB")
                                                                                : QStringLiteral("OR");
    // Without a configured folder the templates are looked for in ExportTemplates beside the
    // program.
    QString folder = ERPModelExportEnvironment().TemplateFolder;
    if (folder.isEmpty())
        folder = QCoreApplication::applicationDirPath() + QStringLiteral("/ExportTemplates");
    return folder + QStringLiteral("/ERwin/ER350") + kind + QStringLiteral(".ERX");
}

void TSkema2ErwinERX::LoadERXTemplate(const QString& AFileName)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        SchemabankError(QStringLiteral("Cannot open the ERX template ") + QuotedStr(AFileName) + QStringLiteral(": ") +
                        file.errorString());
    // Line ends are dropped here and SaveERX puts CR LF after each line, so a CR left at the end
    // of a line would be written twice. The empty element that split() yields after a final line
    // end is removed as well, so that it doesn't become an extra blank line.
    QString text = StringFromAnsi(file.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    FErwinFile = text.split(u'\n');
    if (!FErwinFile.isEmpty() && FErwinFile.last().isEmpty())
        FErwinFile.removeLast();
    FERXLastElem = TErwinTables::erxDWXSRC_UDPU;
    LocateERXSections();
}

void TSkema2ErwinERX::LocateERXSections()
{
    const int count = int(FErwinFile.size());
    // Section 0 has no CREATE TABLE header. With Index 1, its rows would follow directly after the
    // first template line.
    FTableArray[0] = {1, {}};
    // Skips blanks and line ends from (line, col); returns false at the end of the file.
    auto skip = [&](int& line, int& col) {
        // Both line and col are references: on true they point at the first character that is not
        // blank, possibly several lines further down. Callers go on reading from there.
        while (line < count) {
            const QString& s = FErwinFile[line];
            while (col < s.size() && IsBlank(s[col]))
                ++col;
            if (col < s.size())
                return true;
            ++line;
            col = 0;
        }
        return false;
    };
    QStringList missing;
    for (int sec = 1; sec < ErwinTablesCount; ++sec) {
        FTableArray[size_t(sec)] = {0, {}};
        const QString name = ErwinTableSectionName(TErwinTables(sec));
        int found = -1;
        for (int i = 0; i < count && found < 0; ++i) {
            if (!FErwinFile[i].startsWith(QLatin1String("/*")))
                continue;
            int line = i, col = 2;
            if (!skip(line, col))
                continue;
            if (FErwinFile[line].mid(col, 12).compare(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive) != 0)
                continue;
            col += 12;
            if (!skip(line, col))
                continue;
            // The whole rest of the line has to match, not just its beginning; otherwise
            // ERWIN_REPORT would also be found at the header of ERWIN_REPORT_OPTION.
            if (FErwinFile[line].mid(col).trimmed().compare(name, Qt::CaseInsensitive) != 0)
                continue;
            int close = line + 1;
            while (close < count && !FErwinFile[close].startsWith(QLatin1String("*/")))
                ++close;
            if (close >= count)
                continue;
            // The section's rows go before the next section header.
            int l = close, c = 2;
            const bool more = skip(l, c);
            int next = -1;
            if (more)
                for (int k = l; k < count; ++k)
                    if ((k == l && FErwinFile[k].mid(c).startsWith(QLatin1String("/*"))) ||
                        FErwinFile[k].startsWith(QLatin1String("/*"))) {
                        next = k;
                        break;
                    }
            // Only the last section may lack a following header. Its rows then go before the next
            // text that is not blank, or at the end of the template if there is none. For any
            // other section the missing header counts as section not found.
            if (next < 0 && TErwinTables(sec) == FERXLastElem)
                next = more ? l : count;
            if (next < 0)
                break;
            found = next;
        }
        if (found < 0)
            missing << name;
        else
            FTableArray[size_t(sec)].Index = found;
    }
    // A file written without a section would be corrupt and taken for a good one: refuse the template.
    if (!missing.isEmpty())
        SchemabankError(QStringLiteral("internal Error with template file: Section not found! (") + missing.join(QStringLiteral(", ")) +
                        u')');
}

// Appends one row to the work file of its section, which is created at the first row. Rows of
// different sections can therefore be written in any mix, while within a section they keep the
// order of the calls. A section that never gets a row keeps a null entry in FWorkFiles, which
// SaveERX takes as nothing to insert. The line must already be complete, with its fields joined
// and its texts escaped.
void TSkema2ErwinERX::WriteERXLine(TErwinTables ASection, const QString& ALine)
{
    const size_t s = size_t(ASection);
    if (!FWorkFiles[s]) {
        if (!FWorkDir) {
            // The temporary folder belongs to this object and is removed with it, so work files
            // left by an export that stopped halfway go too.
            FWorkDir = std::make_unique<QTemporaryDir>();
            if (!FWorkDir->isValid())
                SchemabankError(QStringLiteral("Cannot create a temporary folder: ") + FWorkDir->errorString());
        }
        FTableArray[s].FileName = FWorkDir->filePath(QString::number(int(ASection)) + QStringLiteral(".$$$"));
        FWorkFiles[s] = std::make_unique<QFile>(FTableArray[s].FileName);
        if (!FWorkFiles[s]->open(QIODevice::WriteOnly | QIODevice::Truncate))
            SchemabankError(QStringLiteral("Cannot create file ") + QuotedStr(FTableArray[s].FileName));
    }
    FWorkFiles[s]->write(AnsiFromString(ALine) + "\r\n");
}

// Stores a text as a row of ERW_TEXT and returns its id, which other rows then hold in place of
// the text. It escapes the text itself, so callers pass it raw. An empty text also gets a row and
// an id of its own.
int TSkema2ErwinERX::WriteERXText(const QString& AText)
{
    ++FNewIDForTextCounter;
    WriteERXLine(TErwinTables::erxText, N(FNewIDForTextCounter) + QStringLiteral(",0,") + Q(ERXEscape(AText)));
    return FNewIDForTextCounter;
}

// Each line is ended by a CR, which ERXEscape turns into \n: the lines A and B are stored as
// A\nB\n. An empty list still yields the id of an empty text.
int TSkema2ErwinERX::WriteERXTextList(const QStringList& AList)
{
    QString text;
    for (const QString& line : AList)
        text += line + u'\r';
    return WriteERXText(text);
}

QString TSkema2ErwinERX::TargetCode() const
{
    if (FSourceServerType == TSQLServerTypeKW::SQLServerMSSQL)
        return QStringLiteral("TD_SS");
    if (FSourceServerType == TSQLServerTypeKW::SQLServerDB2)
        return QStringLiteral("TD_DB");
    return QStringLiteral("TD_OR");
}

// Gives the two fields by which rows refer to an entity. Ids start at 1, so an independent table
// with Idx 0 becomes 1,"ET_IE". The view test comes first, so a view is ET_DR whether or not it is
// independent. Build every reference here, since id and kind must agree in all rows about the same
// entity.
QString TSkema2ErwinERX::EntityRef(const TEntityGenERP* AEnt) const
{
    const int pos = AEnt->Idx() + 1;
    const QString kind = AEnt->IsView() ? QStringLiteral("ET_DR") : AEnt->IsIndependent() ? QStringLiteral("ET_IE")
                                                                                         : QStringLiteral("ET_DE");
    return N(pos) + u',' + Q(kind);
}

// Gives two fields, like EntityRef, but with Idx unchanged: an identifying relationship with Idx 3
// becomes 3,"RT_ID". Null is allowed and stands for an attribute that comes from no relationship.
QString TSkema2ErwinERX::RelatRef(const TRelatGenERP* ARelat) const
{
    if (!ARelat)
        return QStringLiteral("-1,") + Q(QStringLiteral("RT_OA"));
    return N(ARelat->Idx()) + u',' + Q(ARelat->IsIdentifying() ? QStringLiteral("RT_ID") : QStringLiteral("RT_NI"));
}

// Takes the id of the main subject area from the template itself: the line just before the
// insertion point of SUBJECT is read as its last row, and the second field is the id. A row
// starting with 0,1 gives 1. The result is 0 if that line has no second field or no number in it.
// Index must already be set by LocateERXSections.
int TSkema2ErwinERX::MainSubjectID() const
{
    const int at = FTableArray[size_t(TErwinTables::erxSubject)].Index - 1;
    if (at < 0 || at >= FErwinFile.size())
        return 0;
    const QStringList fields = FErwinFile[at].split(u',');
    return fields.size() > 1 ? fields[1].trimmed().toInt() : 0;
}

// One property of a domain or attribute per row. The value goes into one of three places, with the
// other two left at 0 or empty: the id of a stored text for descriptions, a number for flags, or a
// short text in the row itself. AText is only quoted here, so the caller must escape it, unlike
// with WriteERXText.
void TSkema2ErwinERX::WritePropValue(int AObjectID, const QString& ACode, int ATextID, int ANumber, const QString& AText)
{
    WriteERXLine(TErwinTables::erxDmnPropVal, QStringList{N(AObjectID), Q(QStringLiteral("DOMAIN")), N(0), Q(TargetCode()), N(0),
                                                          Q(ACode), N(ATextID), N(ANumber), N(0), Q(AText), N(0)}
                                                  .join(u','));
}

// Writes one appearance of an attribute: its ERWIN_ATTRIBUTE row, its ERWIN_DOMAIN row and its
// properties, all under the same id. ARelat is the relationship this appearance comes from, or
// null; AMember supplies the matching parent attribute. View columns ignore both arguments and use
// the view relationship numbered beforehand. All attribute ids must have been given out before the
// first call, since a row may point to an attribute of an entity written later.
void TSkema2ErwinERX::WriteERXAttribute(TAttributeLinkGenERP* AAttrLink, TRelatGenERP* ARelat, TRelatMemberGenERP* AMember)
{
    int id = 0;
    QString kind, relRef;
    int parentAttr = 0;
    if (AAttrLink->ObjLinkType() == TAttributeLinkKW_ObjLinkType::AttributeLinkKW_LinkOtherLink) {
        id = AAttrLink->Skema_Export_ERX_AttributeID;
        kind = QStringLiteral("AT_DR");
        relRef = N(AAttrLink->Skema_Export_ERX_ViewRelatID) + u',' + Q(QStringLiteral("RT_DR"));
        parentAttr = AAttrLink->AttributeLink() ? AAttrLink->AttributeLink()->Skema_Export_ERX_AttributeID : 0;
    } else {
        // An attribute that is a child member of more than one relationship needs one appearance
        // for each. The one for FKeyRelat, or for no relationship, keeps the attribute's own id; a
        // further one gets a new id and is never marked AT_PK, so a key column is not counted
        // twice in the primary key.
        const bool additional = ARelat && ARelat != AAttrLink->FKeyRelat();
        if (additional) {
            AAttrLink->Skema_Export_ERX_AttributeAddLineID = NewERXID();
            id = AAttrLink->Skema_Export_ERX_AttributeAddLineID;
        } else {
            id = AAttrLink->Skema_Export_ERX_AttributeID;
        }
        kind = AAttrLink->IsPKey() && !additional ? QStringLiteral("AT_PK") : QStringLiteral("AT_NK");
        relRef = RelatRef(ARelat);
        parentAttr = AMember && AMember->AttrLink_Parent() ? AMember->AttrLink_Parent()->Skema_Export_ERX_AttributeID : 0;
    }
    // The position is the place in the entity's attribute list, counted from 0. Further
    // appearances of an attribute therefore share the position of the first.
    const TEntityGenERP* ent = AAttrLink->Entity();
    int position = 0;
    for (int i = 0; i < ent->AttributeLinksCount(); ++i)
        if (ent->GetAttributeLinks(i) == AAttrLink)
            position = i;
    WriteERXLine(TErwinTables::erxAttribute,
                 QStringList{N(id), Q(QStringLiteral("DOMAIN")), N(0), Q(kind), EntityRef(ent), relRef, N(parentAttr), N(position),
                             N(-1), N(-1), N(-1), N(0)}
                     .join(u','));
    // The fourth field links the attribute to the domain it is based on, or is 0 without one. The
    // closing 2 marks attribute rows; the rows of the model's own domains end in 1.
    WriteERXLine(TErwinTables::erxDomain,
                 QStringList{N(id), Q(QStringLiteral("DOMAIN")), N(0),
                             N(AAttrLink->Domain() ? AAttrLink->Domain()->Skema_Export_ERXModel_ID : 0), N(2)}
                     .join(u','));
    WritePropValue(id, QStringLiteral("CD_NAM"), 0, 0, ERXEscape(AAttrLink->Name()));
    WritePropValue(id, QStringLiteral("CD_ANM"), 0, 0, ERXEscape(AAttrLink->Logical_UniqueName));
    // Written only for required attributes. For an optional one the row is left out rather than
    // written with 0.
    if (AAttrLink->Required())
        WritePropValue(id, QStringLiteral("CD_NUL"), 0, 1, {});
    QStringList desc;
    AAttrLink->FillDescription(desc);
    WritePropValue(id, QStringLiteral("CD_ADF"), WriteERXTextList(desc), 0, {});
}

// Runs in a fixed order: load the template, give out all ids, write the rows, join everything in
// SaveERX. The ids come before any row because rows refer to each other across entities, and they
// are kept in the Skema_Export fields of the model objects, where the later loops read them. The
// order of the writing loops decides only the order of rows within a section, since each section
// has its own work file.
void TSkema2ErwinERX::DoSkemaExport()
{
    TModelsmithERP& meta = Meta();
    const TERPModelExportEnvironment& env = ERPModelExportEnvironment();
    // The server type set for the repository wins over that of the design definition. It decides
    // both the template and the target code in the rows.
    FSourceServerType = env.RepoSetting ? env.RepoSetting->SourceServerType : meta.SQLServerDefForDesign().SQLServerType();
    const QString outName = FERPModelExport.TargetFileName;
    if (outName.isEmpty())
        SchemabankError(QStringLiteral("Please define a file name!"));
    UpdateLogListStatusText(QStringLiteral("Write ERX: Change Model to ERwin View-Structure..."));
    UpdateLogListStatusText(QStringLiteral("Write ERX: preparing..."));
    LoadERXTemplate(TemplateFileName(FSourceServerType));
    WarnNamesTheAnsiFileCannotHold();

    // Domains and attributes both draw their ids from NewERXID, because both are written to
    // ERWIN_DOMAIN and to the property rows with the same mark "DOMAIN". Separate numbering would
    // let their ids collide.
    for (int d = 0; d < meta.DomainsCount(); ++d)
        meta.GetDomains(d)->Skema_Export_ERXModel_ID = NewERXID();
    for (int e = 0; e < meta.EntitiesCount(); ++e) {
        TEntityGenERP* ent = meta.GetEntities(e);
        for (int i = 0; i < ent->IndexesCount(); ++i) {
            TIndexGenERP* idx = ent->GetIndexes(i);
            // Primary keys all get 0, the other indexes a number that runs on across the entities.
            // With the counter at 0, a table with a primary and an alternate key gets 0 and 1, and
            // the next table with a primary key and one more index gets 0 and 2.
            idx->Skema_Export_ERXModel_ID = idx->Typ() == TIndexKW_Type::IndexKW_Type_PK ? 0 : ++FMaxIndexID;
        }
    }
    UpdateLogListStatusText(QStringLiteral("Write ERX: Number Attributes and prod. unique names..."));
    for (int e = 0; e < meta.EntitiesCount(); ++e) {
        TEntityGenERP* ent = meta.GetEntities(e);
        for (int i = 0; i < ent->AttributeLinksCount(); ++i) {
            TAttributeLinkGenERP* l = ent->GetAttributeLinks(i);
            // The fields live in the model and may still hold values of an earlier export, so all
            // of them are set again. The grouping below depends on ViewRelatGiven being false at
            // its start.
            l->Skema_Export_ERX_AttributeID = NewERXID();
            l->Skema_Export_ERX_AttributeAddLineID = 0;
            l->Skema_Export_ERX_ViewRelatID = 0;
            l->Skema_Export_ERX_ViewRelatGiven = false;
        }
    }
    // View relationships continue after the relationship ids; 0 is never given out as an id, since an id
    // of 0 reads as "none" in the attribute rows.
    int viewRelat = std::max(meta.RelatsCount() - 1, 0);
    for (int e = 0; e < meta.EntitiesCount(); ++e) {
        TEntityGenERP* view = meta.GetEntities(e);
        if (!view->IsView())
            continue;
        // Columns of a view that come from the same base entity share one view relationship. With
        // five relationships in the model, a view whose columns come from A, B and A gets the ids
        // 5, 6 and 5. Without any relationships the first id is 1.
        for (int i = 0; i < view->AttributeLinksCount(); ++i) {
            TAttributeLinkGenERP* l = view->GetAttributeLinks(i);
            if (l->Skema_Export_ERX_ViewRelatGiven)
                continue;
            ++viewRelat;
            const TEntityGenERP* base = l->GetTrueViewParentEntity();
            for (int j = i; j < view->AttributeLinksCount(); ++j) {
                TAttributeLinkGenERP* o = view->GetAttributeLinks(j);
                if (j == i || (!o->Skema_Export_ERX_ViewRelatGiven && o->GetTrueViewParentEntity() == base)) {
                    o->Skema_Export_ERX_ViewRelatID = viewRelat;
                    o->Skema_Export_ERX_ViewRelatGiven = true;
                }
            }
        }
    }

    for (int d = 0; d < meta.DomainsCount(); ++d) {
        const TDomainGenERP* dom = meta.GetDomains(d);
        const int id = dom->Skema_Export_ERXModel_ID;
        WriteERXLine(TErwinTables::erxDomain,
                     QStringList{N(id), Q(QStringLiteral("DOMAIN")), N(0), N(ParentDomainID(dom->DomType())), N(1)}.join(u','));
        WritePropValue(id, QStringLiteral("CD_DLN"), 0, 0, ERXEscape(dom->Logical_UniqueName));
        WritePropValue(id, QStringLiteral("CD_DMN"), 0, 0, ERXEscape(dom->Name()));
        WritePropValue(id, QStringLiteral("CD_TYP"), 0, 0, ERXEscape(dom->DD_DataType_SourceDB));
        WritePropValue(id, QStringLiteral("CD_DFL"), 0, 0, {});
        if (dom->LogicalModelOnly)
            WritePropValue(id, QStringLiteral("CD_LOG"), 0, 89, {});
        QStringList desc;
        dom->FillDescription(desc);
        WritePropValue(id, QStringLiteral("CD_DDF"), WriteERXTextList(desc), 0, {});
    }

    for (int e = 0; e < meta.EntitiesCount(); ++e) {
        TEntityGenERP* ent = meta.GetEntities(e);
        if (ent->IsView())
            continue;
        UpdateLogListStatusText(QStringLiteral("Write ERX: Write Entity ") + ent->Lbl());
        for (int i = 0; i < ent->AttributeLinksCount(); ++i) {
            TAttributeLinkGenERP* l = ent->GetAttributeLinks(i);
            TRelatGenERP* main = l->FKeyRelat();
            // Cycled relationships get no ERWIN_RELATIONSHIP row further down, so the attribute
            // must not refer to one and is written as if it came from no relationship.
            if (main && main->Cycled)
                main = nullptr;
            WriteERXAttribute(l, main, main ? main->GetRelatMemberByAttrLink_Child(l) : nullptr);
            // Adds a further appearance for each other relationship that has this attribute as a
            // child member. If FKeyRelat is R1 and the attribute also belongs to R2 and R3, it is
            // written three times, provided none of them is cycled.
            for (int r = 0; r < ent->RelatFromParentCount(); ++r) {
                TRelatGenERP* rel = ent->GetRelatFromParent(r);
                if (rel->Cycled || rel == l->FKeyRelat())
                    continue;
                if (TRelatMemberGenERP* m = rel->GetRelatMemberByAttrLink_Child(l))
                    WriteERXAttribute(l, rel, m);
            }
        }
    }
    for (int e = 0; e < meta.EntitiesCount(); ++e) {
        TEntityGenERP* view = meta.GetEntities(e);
        if (!view->IsView())
            continue;
        UpdateLogListStatusText(QStringLiteral("Write ERX: Write View ") + view->Lbl());
        for (int i = 0; i < view->AttributeLinksCount(); ++i)
            WriteERXAttribute(view->GetAttributeLinks(i), nullptr, nullptr);
    }

    UpdateLogListStatusText(QStringLiteral("Write ERX: Write Indices"));
    const int mainSubject = MainSubjectID();
    // One row places one entity or relationship in one subject area. ARef already holds two
    // fields, and both branches add eleven more, so the two kinds of row have the same width; a
    // field added to one branch must be added to the other.
    auto diagRow = [&](int ASubject, const QString& ARef, int AX, int AY, bool AEntity) {
        QStringList f{N(ASubject), N(1), ARef};
        if (AEntity)
            f << N(0) << N(AX) << N(AY) << N(AX) << N(AY) << N(0) << N(0) << N(0) << N(1) << N(0) << N(0);
        else
            for (int k = 0; k < 11; ++k)
                f << N(0);
        f << Q(QStringLiteral("TX_FNT")) << Q(QStringLiteral("TX_COL"));
        for (int k = 0; k < 17; ++k)
            f << N(0);
        WriteERXLine(TErwinTables::erxDiagView, f.join(u','));
    };
    for (int e = 0; e < meta.EntitiesCount(); ++e) {
        TEntityGenERP* ent = meta.GetEntities(e);
        const QString ref = EntityRef(ent);
        QStringList desc;
        ent->FillDescription(desc);
        const int descID = WriteERXTextList(desc);
        WriteERXLine(TErwinTables::erxEntity, QStringList{ref, N(0), Q(ERXEscape(ent->Logical_UniqueName)),
                                                          Q(ERXEscape(ent->Name())), N(0), N(descID), N(0), N(0)}
                                                  .join(u','));
        // The row holds the id of a stored text, so the name is passed unescaped: WriteERXText
        // does the escaping. The entity row above holds the name itself and therefore needs
        // ERXEscape.
        WriteERXLine(TErwinTables::erxEntPhysPV, QStringList{ref, N(0), Q(TargetCode()), Q(QStringLiteral("EP_TBN")),
                                                             N(WriteERXText(ent->Name())), N(0), N(0)}
                                                     .join(u','));
        if (ent->IsView())
            WriteERXLine(TErwinTables::erxEntPhysPV, QStringList{ref, N(0), Q(TargetCode()), Q(QStringLiteral("EP_CMT")),
                                                                 N(WriteERXText({})), N(0), N(0)}
                                                         .join(u','));
        // Entities and views are set out along a diagonal, each 100 further right and down than
        // the one before. The same position is used in the main subject area and in every other
        // area that holds the entity.
        FPosEnt_X += 100;
        FPosEnt_Y += 100;
        diagRow(mainSubject, ref, FPosEnt_X, FPosEnt_Y, true);
        // Index plus 10 is the id of a subject area in the file, so index 0 becomes 10. The
        // relationship, SUBJECT and DISPLAY rows below use the same sum; a change in one place
        // only would leave rows pointing to an area that doesn't exist.
        for (int s = 0; s < ent->SubjectAreaList.SubjectAreasCount(); ++s)
            diagRow(ent->SubjectAreaList.GetSubjectAreas(s)->Skema_Export_Index + 10, ref, FPosEnt_X, FPosEnt_Y, true);
        if (ent->IsView())
            continue;
        for (int i = 0; i < ent->IndexesCount(); ++i) {
            const TIndexGenERP* idx = ent->GetIndexes(i);
            const QString key = N(idx->Skema_Export_ERXModel_ID) + u',' + Q(KeyKind(idx->Typ()));
            WriteERXLine(TErwinTables::erxEntityIndex, QStringList{key, ref, N(0), N(0), Q(ERXEscape(idx->Name())),
                                                                   Q(ERXEscape(idx->Name())), N(4)}
                                                           .join(u','));
            WriteERXLine(TErwinTables::erxIdxPhysPV, QStringList{key, ref, N(0), Q(TargetCode()), Q(QStringLiteral("IP_NAM")), N(-1),
                                                                 N(WriteERXText(idx->Name()))}
                                                         .join(u','));
            WriteERXLine(TErwinTables::erxIdxPhysPV,
                         QStringList{key, ref, N(0), Q(TargetCode()), Q(QStringLiteral("IP_UNQ")), N(-1),
                                     N(WriteERXText(idx->Unique() ? QStringLiteral("YES") : QStringLiteral("NO")))}
                             .join(u','));
            // Each member gets a row in INDEX_MEMBER and one in IDX_MBR_PHYS_PV, both starting
            // with the same key, entity and attribute reference. The place in the index counts
            // from 1, unlike the attribute positions, which start at 0.
            for (int m = 0; m < idx->IndexMembersCount(); ++m) {
                const TAttributeLinkGenERP* l = idx->GetIndexMembers(m)->AttributeLink();
                const int attrID = !l ? 0 : l->Skema_Export_ERX_AttributeAddLineID != 0 ? l->Skema_Export_ERX_AttributeAddLineID
                                                                                       : l->Skema_Export_ERX_AttributeID;
                const QString attrRef = N(attrID) + u',' + Q(QStringLiteral("DOMAIN"));
                WriteERXLine(TErwinTables::erxIndexMember, QStringList{key, ref, attrRef, N(0), N(m + 1)}.join(u','));
                WriteERXLine(TErwinTables::erxIdxMbrPV,
                             QStringList{key, ref, attrRef, N(0), Q(TargetCode()), Q(QStringLiteral("ASC")), N(0)}.join(u','));
            }
        }
    }

    UpdateLogListStatusText(QStringLiteral("Write ERX: Write Relationships"));
    const QStringList identCodes{"DR_RE", "UR_RE", "IR_RE", "RI_NO", "UR_CRE", "RI_NO", "NR_NN"};
    for (int r = 0; r < meta.RelatsCount(); ++r) {
        TRelatGenERP* rel = meta.GetRelats(r);
        // Relationships that touch a view are left out here; those of the views are derived from
        // their columns in the next loop.
        if (rel->Entity_Parent()->IsView() || rel->Entity_Child()->IsView() || rel->Cycled)
            continue;
        QStringList desc;
        rel->FillDescription(desc, true, 0);
        const int descID = WriteERXTextList(desc);
        QString card;
        switch (rel->DD_Cardinality()) {
        case TDD_RelatCardinalityType::dd_relat_cardin_type_1M: card = QStringLiteral("CT_PR"); break;
        case TDD_RelatCardinalityType::dd_relat_cardin_type_Z1: card = QStringLiteral("CT_ZR"); break;
        case TDD_RelatCardinalityType::dd_relat_cardin_type_E1: card = QStringLiteral("1"); break;
        default: card = QStringLiteral("CT_ZM"); break;
        }
        // Starts from the seven codes for identifying relationships; the others replace the list.
        // The last code then depends on the cardinality: 1M and E1 give NR_NN, any other gives
        // NR_NA. The list must keep its seven entries, as each code is a field of the row.
        QStringList codes = identCodes;
        if (!rel->IsIdentifying()) {
            const bool notNull = rel->DD_Cardinality() == TDD_RelatCardinalityType::dd_relat_cardin_type_1M ||
                                 rel->DD_Cardinality() == TDD_RelatCardinalityType::dd_relat_cardin_type_E1;
            codes = {"DR_SN", "UR_SN", "IR_RE", "RI_NO", "UR_CRE", "RI_NO", notNull ? "NR_NN" : "NR_NA"};
        }
        QStringList f{RelatRef(rel), N(0), EntityRef(rel->Entity_Parent()), EntityRef(rel->Entity_Child()),
                      Q(ERXEscape(rel->Name())), Q(card)};
        for (const QString& c : codes)
            f << Q(c);
        f << N(descID) << Q({}) << Q({}) << N(0) << N(0) << N(0) << N(0);
        WriteERXLine(TErwinTables::erxRelation, f.join(u','));
        diagRow(mainSubject, RelatRef(rel), 0, 0, false);
        const TEntityGenERP* parent = rel->Entity_Parent();
        for (int s = 0; s < parent->SubjectAreaList.SubjectAreasCount(); ++s)
            diagRow(parent->SubjectAreaList.GetSubjectAreas(s)->Skema_Export_Index + 10, RelatRef(rel), 0, 0, false);
    }

    // The columns of a group share one id, so only the first of them writes the relationship. One
    // list serves all views, because the numbering runs on from view to view and no id occurs in
    // two of them.
    QList<int> written;
    for (int e = 0; e < meta.EntitiesCount(); ++e) {
        TEntityGenERP* view = meta.GetEntities(e);
        if (!view->IsView())
            continue;
        for (int i = 0; i < view->AttributeLinksCount(); ++i) {
            const TAttributeLinkGenERP* l = view->GetAttributeLinks(i);
            if (written.contains(l->Skema_Export_ERX_ViewRelatID))
                continue;
            written << l->Skema_Export_ERX_ViewRelatID;
            const TEntityGenERP* base = l->GetTrueViewParentEntity();
            if (!base)
                continue;
            // Has the same 23 fields as the row of an ordinary relationship, with the base entity
            // as parent and the view as child. The first of the four closing numbers is 1 here and
            // 0 there.
            WriteERXLine(TErwinTables::erxRelation,
                         QStringList{N(l->Skema_Export_ERX_ViewRelatID), Q(QStringLiteral("RT_DR")), N(0), EntityRef(base),
                                     EntityRef(view), Q(QStringLiteral(" ")), Q(QStringLiteral("CT_ZM")), Q(QStringLiteral("DR_SN")),
                                     Q(QStringLiteral("UR_SN")), Q(QStringLiteral("IR_SN")), Q(QStringLiteral("RI_NO")),
                                     Q(QStringLiteral("UR_CSN")), Q(QStringLiteral("RI_NO")), Q(QStringLiteral("NR_NN")), N(0), Q({}),
                                     Q({}), N(1), N(0), N(0), N(0)}
                             .join(u','));
        }
    }

    UpdateLogListStatusText(QStringLiteral("Write ERX: Save ERX..."));
    for (int s = 0; s < meta.SubjectAreaList.SubjectAreasCount(); ++s) {
        const TSubjectAreaGenERP* area = meta.SubjectAreaList.GetSubjectAreas(s);
        const int id = area->Skema_Export_Index + 10;
        WriteERXLine(TErwinTables::erxSubject, QStringList{N(0), N(id), Q(ERXEscape(area->DD_SubjectAreaName.trimmed())), N(0), Q({}),
                                                           N(893240133), N(893240133), N(0), N(0)}
                                                   .join(u','));
        for (const auto& [code, value] : DiagramOptions)
            WriteERXLine(TErwinTables::erxDiagOption,
                         QStringList{Q(QString::fromLatin1(code)), N(0), N(id), N(1), N(value)}.join(u','));
    }
    for (int s = 0; s < meta.SubjectAreaList.SubjectAreasCount(); ++s) {
        const int id = meta.SubjectAreaList.GetSubjectAreas(s)->Skema_Export_Index + 10;
        WriteERXLine(TErwinTables::erxDisplay,
                     QStringList{N(0), N(id), N(1), Q(QStringLiteral("Display1")), N(0), Q({}), N(893240133), N(893240133), N(1), N(1),
                                 N(-1), N(0), N(0), N(0), N(0), N(-1), N(0), Q(QStringLiteral("TX_FNT")), Q(QStringLiteral("TX_COL"))}
                         .join(u','));
    }
    SaveERX();
    UpdateLogListStatusText(QStringLiteral("Write ERX: Change Model to normal View-Structure..."));
}

void TSkema2ErwinERX::SaveERX()
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so an
    // existing file stays as it was if the export fails before that. A failed write is remembered
    // and makes commit() return false, which is why the single writes are not checked.
    QSaveFile out(FERPModelExport.TargetFileName);
    if (!out.open(QIODevice::WriteOnly))
        SchemabankError(QStringLiteral("Cannot create file ") + QuotedStr(FERPModelExport.TargetFileName) + QStringLiteral(": ") +
                        out.errorString());
    int line = 0;
    for (int sec = 0; sec <= int(FERXLastElem); ++sec) {
        const TTableRec& rec = FTableArray[size_t(sec)];
        for (; line < rec.Index && line < FErwinFile.size(); ++line)
            out.write(AnsiFromString(FErwinFile[line]) + "\r\n");
        if (FWorkFiles[size_t(sec)]) {
            QFile& work = *FWorkFiles[size_t(sec)];
            // The work file was opened for writing only. It has to be closed, with its buffer
            // written out, and opened again before its rows can be read back.
            work.flush();
            work.close();
            if (!work.open(QIODevice::ReadOnly))
                SchemabankError(QStringLiteral("Cannot read file ") + QuotedStr(rec.FileName));
            out.write(work.readAll());
            work.close();
            work.remove();
            FWorkFiles[size_t(sec)].reset();
        }
    }
    if (!out.commit())
        SchemabankError(QStringLiteral("Cannot write file ") + QuotedStr(FERPModelExport.TargetFileName) + QStringLiteral(": ") +
                        out.errorString());
    FErwinFile.clear();
}
