/*
 * Translates ERP types and export targets between enum values, codes and display names, finds and
 * opens the settings workbooks, and handles key-value text lines. ERP display names come from the
 * naming sheet: InitFromXLS reads one row per ERP type into FItems, and the lookup methods search
 * those rows. The free display functions reach them through the TalvexGlobalSetting pointer, so
 * they give real names only once that object exists. The ERP codes are a fixed table here, which
 * InitFromXLS also uses to recognise the sheet's ERPTypeID cells.
 */
#include "TalvexTypes.h"

#include "Exception.h"
#include "TalvexProgSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>

// While this is null, the display functions below answer "?" or the unknown type instead of
// failing.
TTalvexGlobalSetting* TalvexGlobalSetting = nullptr;

namespace {

// Indexed by the numeric value of TERPType, so the order must follow the enum: SAPBW is 4 in both.
const char* const ERPCodes[ERPTypeCount] = {"N_D",       "SAP",    "JDED",   "PSoft",  "SAPBW", "SIEBEL",
                                            "SIEBELALY", "ORAEBS", "OTHER1", "OTHER2", "OTHER3"};

const QString NamingSheet = QStringLiteral("ERPTypeNaming$");

} // namespace

// Values outside the table fall back to entry 0, "N_D", which ERPTypeFromUniqueID turns back into
// the unknown type.
QString ERPTypeAsUniqueID(TERPType AERPType)
{
    const int i = static_cast<int>(AERPType);
    return QString::fromLatin1(ERPCodes[i >= 1 && i < ERPTypeCount ? i : 0]);
}

TERPType ERPTypeFromOrdinal(int AOrdinal)
{
    return AOrdinal >= 0 && AOrdinal < ERPTypeCount ? static_cast<TERPType>(AOrdinal) : TERPType::ERPTypeUnknown;
}

// Full codes match in any letter case, but the two prefixes after them are case-sensitive: "jded"
// and "JDE World" both give ERPTypeJDED, while "jde world" gives the unknown type.
TERPType ERPTypeFromUniqueID(const QString& AText)
{
    for (int i = 0; i < ERPTypeCount; ++i)
        if (AText.compare(QLatin1String(ERPCodes[i]), Qt::CaseInsensitive) == 0)
            return static_cast<TERPType>(i);
    if (AText.startsWith(QLatin1String("JDE")))
        return TERPType::ERPTypeJDED;
    if (AText.startsWith(QLatin1String("People")))
        return TERPType::ERPTypePSoft;
    return TERPType::ERPTypeUnknown;
}

QString ERPTypeAsDispStringShort(TERPType AERPType)
{
    return TalvexGlobalSetting ? TalvexGlobalSetting->ERPTypeToDispStrShort(AERPType) : QStringLiteral("?");
}

QString ERPTypeAsDispStringLong(TERPType AERPType)
{
    return TalvexGlobalSetting ? TalvexGlobalSetting->ERPTypeToDispStrLong(AERPType) : QStringLiteral("?");
}

TERPType ERPTypeFromDispStringLong(const QString& AText)
{
    return TalvexGlobalSetting ? TalvexGlobalSetting->DispStrLongToERPType(AText) : TERPType::ERPTypeUnknown;
}

QString ExportTypeAsDisplayName(TExportType AExportType)
{
    switch (AExportType) {
    case TExportType::expType_ERwin:
        return QStringLiteral("CA ERwin");
    case TExportType::expType_Pellor:
        return QStringLiteral("Pellor Ombrix");
    case TExportType::expType_Embarcadero:
        return QStringLiteral("Embarcadero ER/Studio");
    case TExportType::expType_MTACompare:
        return QStringLiteral("Comparison File");
    case TExportType::expType_ERDiagrammer:
        // Depends on the OEM name at run time, so this text cannot be a constant.
        return TTalvexProgSetting::OemVersionExecuteName() + QStringLiteral(" ER Diagrammer");
    case TExportType::expType_CSVFile:
        return QStringLiteral("CSV File");
    case TExportType::expType_Pd:
        return QStringLiteral("PowerDesigner");
    case TExportType::expType_ZerixCorundPF:
        return QStringLiteral("Zerix Corund PF");
    case TExportType::expType_Zerix_NSW:
        return QStringLiteral("Zerix Nimbra Durano");
    case TExportType::expType_Zerix_NSN:
        return QStringLiteral("Zerix Nimbra Schemawright");
    default:
        return QStringLiteral("?");
    }
}

// Compares with the generated names, so a name changed in ExportTypeAsDisplayName is recognised
// here too. The match is exact, including letter case.
TExportType ExportTypeFromDisplayName(const QString& AText)
{
    for (int i = 1; i < ExportTypeCount; ++i)
        if (ExportTypeAsDisplayName(static_cast<TExportType>(i)) == AText)
            return static_cast<TExportType>(i);
    return TExportType::expType_Unknown;
}

// A workbook in the folder of the repository ini file takes precedence over the one in the program
// folder. The second path is returned without a check that the file exists.
QString TalvexSettingsXLSFileName()
{
    const QString name = TTalvexProgSetting::OemVersionExecuteName() + QStringLiteral("Settings.xls");
    const QString beside = QFileInfo(RepoSettingIniFileName()).absolutePath() + u'/' + name;
    if (QFileInfo(beside).isFile())
        return beside;
    return TalvexExeFolder() + name;
}

QString TalvexSettingsCustXLSFileName()
{
    const QString standard = TalvexSettingsXLSFileName();
    // replace changes the string in place, hence the copy: the standard name is still needed as
    // the fallback when no customer workbook exists.
    const QString cust = QString(standard).replace(QStringLiteral("Settings.xls"), QStringLiteral("Settings_Cust.xls"));
    return QFileInfo(cust).isFile() ? cust : standard;
}

WorkbookSheet OpenXLSConnection(const QString& AFileName, const QString& ASheetName)
{
    return WorkbookSheet::Open(AFileName, ASheetName);
}

WorkbookSheet OpenTalvexSettingsXLS(const QString& ASheetName, QString& AFileName)
{
    AFileName = TalvexSettingsXLSFileName();
    return OpenXLSConnection(AFileName, ASheetName);
}

WorkbookSheet OpenTalvexSettingsCustXLS(const QString& ASheetName, QString& AFileName)
{
    AFileName = TalvexSettingsCustXLSFileName();
    return OpenXLSConnection(AFileName, ASheetName);
}

// AIndex counts from 1, as the sheet's column names do: 1 to 5 map to array slots 0 to 4.
QString TERPTypeObj::GetBusinessObjName(int AIndex) const
{
    if (AIndex < 1 || AIndex > 5)
        throw Exception(QStringLiteral("TERPTypeObj.GetBusinessObjName: Out of range;"));
    return BusinessObjName[AIndex - 1];
}

QString TERPTypeObj::GetBusinessObjAbbr(int AIndex) const
{
    if (AIndex < 1 || AIndex > 5)
        throw Exception(QStringLiteral("TERPTypeObj.GetBusinessObjAbbr: Out of range;"));
    return BusinessObjAbbr[AIndex - 1];
}

TTalvexGlobalSetting::TTalvexGlobalSetting()
{
    InitFromXLS();
}

void TTalvexGlobalSetting::InitFromXLS()
{
    QString file;
    const WorkbookSheet sheet = OpenTalvexSettingsXLS(NamingSheet, file);
    // Built aside and taken over only when complete, so a bad workbook leaves the naming as it was.
    std::vector<std::unique_ptr<TERPTypeObj>> items;
    // Prepared before the loop so that errors in a row and the final count check name the same
    // sheet and file.
    const QString where = QStringLiteral("TTalvexGlobalSetting.InitFromXLS - Sheet: ") + QuotedStr(NamingSheet) +
                          QStringLiteral(" XLS: ") + QuotedStr(file);
    try {
        // A lone "-" marks an empty cell. Stored as empty text, it counts as missing in the checks
        // below.
        auto dash = [](const QString& s) { return s == u"-" ? QString() : s; };
        for (int r = 0; r < sheet.RowCount(); ++r) {
            auto obj = std::make_unique<TERPTypeObj>();
            obj->ERPType = ERPTypeFromUniqueID(sheet.Value(r, QStringLiteral("ERPTypeID")));
            obj->ShortDesc = sheet.Value(r, QStringLiteral("ShortDesc"));
            obj->LongDesc = sheet.Value(r, QStringLiteral("LongDesc"));
            obj->HasDBView = sheet.Value(r, QStringLiteral("HasDBView")) == u"Y";
            for (int i = 0; i < 5; ++i) {
                obj->BusinessObjName[i] = dash(sheet.Value(r, QStringLiteral("BusinessObj%1Name").arg(i + 1)));
                obj->BusinessObjAbbr[i] = dash(sheet.Value(r, QStringLiteral("BusinessObj%1Abbr").arg(i + 1)));
            }
            items.push_back(std::move(obj));
            const TERPTypeObj& o = *items.back();
            if (r > 0 && o.ERPType == TERPType::ERPTypeUnknown)
                throw Exception(QuotedStr(NamingSheet) + QStringLiteral(" / Line: ") + QString::number(items.size()) +
                                QStringLiteral(" / ERPType undefined"));
            for (int i = 0; i < 5; ++i) {
                // A business object name requires an abbreviation, but an abbreviation without a
                // name is accepted.
                if (!o.BusinessObjName[i].isEmpty() && o.BusinessObjAbbr[i].isEmpty())
                    throw Exception(QStringLiteral("BusinessObj%1Abbr missing").arg(i + 1));
                if (o.BusinessObjAbbr[i].size() > BusinessObjAbbrMaxLength)
                    throw Exception(QStringLiteral("BusinessObj%1Abbr to long (max %2 Characters")
                                        .arg(i + 1)
                                        .arg(BusinessObjAbbrMaxLength));
            }
        }
    } catch (const std::exception& e) {
        throw Exception(where + QStringLiteral(" Error: ") + QString::fromUtf8(e.what()));
    }
    if (items.size() != ERPTypeCount)
        throw Exception(where + QStringLiteral(" / Wrong number of ERPTypes definied"));
    // Frees the previous row objects, so pointers from GetERPTypeObj and references from Item do
    // not survive a reload.
    FItems = std::move(items);
}

// Tries the row at the type's own ordinal first, which hits when the sheet follows the enum order,
// then searches all rows. The result is null when no row has the type, and FItems keeps ownership.
const TERPTypeObj* TTalvexGlobalSetting::GetERPTypeObj(TERPType AERPType) const
{
    const auto i = static_cast<size_t>(AERPType);
    if (i < FItems.size() && FItems[i]->ERPType == AERPType)
        return FItems[i].get();
    for (const auto& o : FItems)
        if (o->ERPType == AERPType)
            return o.get();
    return nullptr;
}

QString TTalvexGlobalSetting::ERPTypeToDispStrShort(TERPType AERPType) const
{
    for (const auto& o : FItems)
        if (o->ERPType == AERPType)
            return o->ShortDesc;
    return QStringLiteral("?");
}

QString TTalvexGlobalSetting::ERPTypeToDispStrLong(TERPType AERPType) const
{
    for (const auto& o : FItems)
        if (o->ERPType == AERPType)
            return o->LongDesc;
    return QStringLiteral("?");
}

// Ignores letter case; if several rows share a description, the first one wins.
TERPType TTalvexGlobalSetting::DispStrShortToERPType(const QString& AText) const
{
    for (const auto& o : FItems)
        if (o->ShortDesc.compare(AText, Qt::CaseInsensitive) == 0)
            return o->ERPType;
    return TERPType::ERPTypeUnknown;
}

TERPType TTalvexGlobalSetting::DispStrLongToERPType(const QString& AText) const
{
    for (const auto& o : FItems)
        if (o->LongDesc.compare(AText, Qt::CaseInsensitive) == 0)
            return o->ERPType;
    return TERPType::ERPTypeUnknown;
}

TTech_Desc_Memo TTech_Desc_Memo::CreateFromStr(const QString& AStr)
{
    // "\r\n" comes first in the pattern so that it counts as one break; with "\r" first it would
    // leave an empty line in between. "a = 1\r\nb = 2\r\n" splits into three parts, and the empty
    // last one is dropped.
    TTech_Desc_Memo m;
    if (!AStr.isEmpty())
        m << AStr.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!m.isEmpty() && m.back().isEmpty())
        m.removeLast();
    return m;
}

// Appends without looking for an existing key. GetParam returns the first match, so adding a key
// again does not change what it reads.
void TTech_Desc_Memo::AddParam(const QString& AParam, const QString& AValue)
{
    append(AParam + QStringLiteral(" = ") + AValue);
}

bool TTech_Desc_Memo::GetParam(const QString& AParam, QString& AValue) const
{
    // The separator is part of the search text, so "Ver" does not match "Version = 2". Only the
    // first separator splits the line: "a = b = c" gives "b = c" for "a".
    const QString key = AParam + QStringLiteral(" = ");
    for (const QString& line : *this)
        if (line.startsWith(key)) {
            AValue = line.mid(key.size());
            return true;
        }
    // AValue is overwritten even on failure; only the return value tells a missing key from a
    // stored "?".
    AValue = QStringLiteral("?");
    return false;
}
