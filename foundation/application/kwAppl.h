#pragma once
// The application component, full layer: options, colours and hot keys of the standard forms, the
// incremental-search delay, the required-field marking, the language, the TECH and SQL folders and the
// conversion of search texts into SQL LIKE patterns.
#include "Colors.h"
#include "application/kwApplLanguage.h"
#include "application/kwApplLight.h"
#include "application/kwApplMarkFields.h"
#include "dataaware/kwMetTyp.h"

#include <QFlags>

enum class TOptApplicationKW : quint16 {
    ogQBERightPercent = 1 << 0,
    ogQBELeftPercent = 1 << 1,
    ogQBEWildCards = 1 << 2,
    ogQBEShowDeleteButton = 1 << 3,
    ogShowLabelBoldIfRequired = 1 << 4,
    ogShowLabelColon = 1 << 5,
    ogShowLabelFocus = 1 << 6,
    ogHasSecurityManagement = 1 << 7,
    ogDBGridOnInsertSelectFirstCol = 1 << 8,
    ogPostTableAndQueryOnFormClose = 1 << 9,
    ogOverrideReadOnlyBtnFaceColor = 1 << 10,
    ogVersionInfoNotNecessary = 1 << 11,
};
Q_DECLARE_FLAGS(TOptApplicationKWSet, TOptApplicationKW)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOptApplicationKWSet)

class TApplicationSkemaKW : public TApplicationSkemaLightKW
{
public:
    explicit TApplicationSkemaKW(QObject* AOwner = nullptr);
    ~TApplicationSkemaKW() override;

    quint32 IncSearchDelay = 500; // milliseconds after the last key stroke
    TOptApplicationKWSet OptionsKW = TOptApplicationKW::ogQBERightPercent | TOptApplicationKW::ogQBEWildCards
                                     | TOptApplicationKW::ogShowLabelFocus;
    TShortCut KeyFormEditMode = 0;
    TShortCut KeyFormDetailMode = 0;
    TShortCut KeyFormUserFunctions = 0;
    TMarkRequiredFieldsKW MarkRequiredFields;
    TLanguageKW Language = TLanguageKW::language_default;
    TDBPopupItemSetKW DBPopupItems{TDBPopupItemKW::dpiActive,     TDBPopupItemKW::dpiQBEStart,
                                   TDBPopupItemKW::dpiQBEShowData, TDBPopupItemKW::dpiQBEShowQBE,
                                   TDBPopupItemKW::dpiQBEAddLine,  TDBPopupItemKW::dpiQBEClearLine,
                                   TDBPopupItemKW::dpiQBEShowSQL,  TDBPopupItemKW::dpiQBEClear};

    // The colour setters store a changed value and write the settings at once.
    TColor ColorReadOnly() const { return FColorReadOnly; }
    void SetColorReadOnly(TColor Value);
    TColor ColorFormEditMode() const { return FColorFormEditMode; }
    void SetColorFormEditMode(TColor Value);
    TColor ColorFormReadOnlyMode() const { return FColorFormReadOnlyMode; }
    void SetColorFormReadOnlyMode(TColor Value);
    bool ColorFormTopPanel() const { return FColorFormTopPanel; }
    void SetColorFormTopPanel(bool Value);

    QString ApplicationTechPath() const { return ApplicationRootPath() + QStringLiteral("TECH/"); }
    QString ApplicationSQLPath() const { return ApplicationTechPath() + QStringLiteral("SQL/"); }

    // Whether AStr holds "%" or "_", or, with ogQBEWildCards, "*" or "?".
    bool SQL_HasStringLikePatterns(const QString& AStr) const;
    bool SQL_IsCharInLikePatterns(QChar AChar) const;
    // The LIKE pattern of a query-by-example search text for a field of MaxLen characters.
    QString SQL_ConvertQBESearchString(const QString& AStr, int MaxLen) const;
    // The LIKE pattern of an assist search text: wildcards converted, "%" appended when there is room.
    QString SQL_ConvertAssistSearchString(const QString& AStr, int MaxLen) const;

protected:
    void AddStartParamDescr(QStringList& AStartParams, QStringList& AIniFileDescr) override;
    void ReadSettings(const TRegistryIniFile& Reg) override;
    void WriteSettings(TRegistryIniFile& Reg) override;

private:
    template <typename T> void SetAndWrite(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        WriteSettingsNow();
    }
    QString SecurityIniFileName() const;

    TColor FColorReadOnly = clBtnFace;
    TColor FColorFormEditMode = clInfoBk;
    TColor FColorFormReadOnlyMode = clBtnFace;
    bool FColorFormTopPanel = false;
};

// The registered component; raises ESchemabankError when there is none.
TApplicationSkemaKW& ApplicationSkema();
