#pragma once
// What the whole program knows about ERP types and export targets, the settings workbook that carries the
// ERP-specific configuration, and the key-value text of TECH_DESC columns.
#include "workbook/Workbook.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

enum class TERPType {
    ERPTypeUnknown,
    ERPTypeSAP,
    ERPTypeJDED,
    ERPTypePSoft,
    ERPTypeSAPBW,
    ERPTypeSiebel,
    ERPTypeSiebelALY,
    ERPTypeORAEBS,
    ERPTypeOther1,
    ERPTypeOther2,
    ERPTypeOther3,
};
inline constexpr int ERPTypeCount = 11;

enum class TExportType {
    expType_Unknown,
    expType_ERwin,
    expType_Pellor,
    expType_Embarcadero,
    expType_MTACompare,
    expType_ERDiagrammer,
    expType_CSVFile,
    expType_Pd,
    expType_ZerixCorundPF,
    expType_Zerix_NSW,
    expType_Zerix_NSN,
};
inline constexpr int ExportTypeCount = 11;

// The text in apostrophes, as the messages of this layer quote names.
inline QString QuotedStr(const QString& AText)
{
    return u'\'' + AText + u'\'';
}

// The shipped SAP Demo repository's definition: filled on first use, and the one the repository manager
// offers when no repository was opened before.
inline constexpr const char* DemoRepositoryName = "Demo";

QString ERPTypeAsUniqueID(TERPType AERPType);
TERPType ERPTypeFromUniqueID(const QString& AText);
// An ordinal as stored; anything outside 0 to 10 is the unknown type.
TERPType ERPTypeFromOrdinal(int AOrdinal);
QString ERPTypeAsDispStringShort(TERPType AERPType);
QString ERPTypeAsDispStringLong(TERPType AERPType);
TERPType ERPTypeFromDispStringLong(const QString& AText);

QString ExportTypeAsDisplayName(TExportType AExportType);
TExportType ExportTypeFromDisplayName(const QString& AText);

QString TalvexSettingsXLSFileName();
QString TalvexSettingsCustXLSFileName();
// The sheet of the workbook, after the file and sheet checks (errors name the file and the sheet).
WorkbookSheet OpenXLSConnection(const QString& AFileName, const QString& ASheetName);
WorkbookSheet OpenTalvexSettingsXLS(const QString& ASheetName, QString& AFileName);
WorkbookSheet OpenTalvexSettingsCustXLS(const QString& ASheetName, QString& AFileName);

class TERPTypeObj
{
public:
    TERPType ERPType = TERPType::ERPTypeUnknown;
    QString ShortDesc;
    QString LongDesc;
    bool HasDBView = false;
    QString BusinessObjName[5];
    QString BusinessObjAbbr[5];

    QString GetBusinessObjName(int AIndex) const;
    QString GetBusinessObjAbbr(int AIndex) const;
};

class TTalvexGlobalSetting
{
public:
    static constexpr int BusinessObjAbbrMaxLength = 4;

    // Reads the ERP type naming at once; a failure propagates.
    TTalvexGlobalSetting();
    void InitFromXLS();

    int Count() const { return static_cast<int>(FItems.size()); }
    const TERPTypeObj& Item(int AIndex) const { return *FItems.at(static_cast<size_t>(AIndex)); }
    const TERPTypeObj* GetERPTypeObj(TERPType AERPType) const;
    QString ERPTypeToDispStrShort(TERPType AERPType) const;
    QString ERPTypeToDispStrLong(TERPType AERPType) const;
    TERPType DispStrShortToERPType(const QString& AText) const;
    TERPType DispStrLongToERPType(const QString& AText) const;

private:
    std::vector<std::unique_ptr<TERPTypeObj>> FItems;
};

// The process-wide ERP type naming; created and freed by the main data module.
extern TTalvexGlobalSetting* TalvexGlobalSetting;

// Lines "key = value".
class TTech_Desc_Memo : public QStringList
{
public:
    static TTech_Desc_Memo CreateFromStr(const QString& AStr);
    void AddParam(const QString& AParam, const QString& AValue);
    bool GetParam(const QString& AParam, QString& AValue) const;
};
