// Repository and extraction languages and the data-type mapping, from the settings workbook.
#include "TalvexRepoSettings.h"

#include "connections/kwADx.h"

namespace {

const QString LanguagesSheet = QStringLiteral("ERPTypeLanguages$");
const QString MappingSheet = QStringLiteral("DataTypeMapping$");

// Builds one message from the method, the sheet, the workbook file and the original error, as a
// wrong cell can only be corrected by someone who knows where it is. AFile can still be empty if
// the workbook could not be opened.
QString SheetError(const QString& AWhere, const QString& ASheet, const QString& AFile, const std::exception& e)
{
    return AWhere + QStringLiteral(" - Sheet: ") + QuotedStr(ASheet) + QStringLiteral(" XLS: ") + QuotedStr(AFile) +
           QStringLiteral(" / Error: ") + QString::fromUtf8(e.what());
}

// Returns an empty text for an active row and "X" for an inactive one. Anything else, even a small
// "x", raises an exception, so a typing error in the sheet stops the load instead of silently
// switching a language on or off.
QString CheckedNotActive(const WorkbookSheet& ASheet, int ARow)
{
    const QString v = ASheet.Value(ARow, QStringLiteral("LanguageNotActive"));
    if (!v.isEmpty() && v != u"X")
        throw Exception(QStringLiteral("LanguageNotActive Flag has to be empty or set to 'X'"));
    return v;
}

// Lets callers pass null to mean the current repository setting. It returns a reference to an
// existing object, never a copy, and raises an exception if there is no current setting either.
const TTalvexRepoSetting& RepoOrCurrent(const TTalvexRepoSetting* ARepo)
{
    if (ARepo)
        return *ARepo;
    if (!TalvexRepoSetting)
        throw Exception(QStringLiteral("No current repository setting"));
    return *TalvexRepoSetting;
}

TTalvexRepoSetting& RepoOrCurrent(TTalvexRepoSetting* ARepo)
{
    // The cast of the argument selects the const overload, which holds the logic; without it this
    // function would call itself without end. The const_cast then gives back the write access the
    // caller's pointer had.
    return const_cast<TTalvexRepoSetting&>(RepoOrCurrent(static_cast<const TTalvexRepoSetting*>(ARepo)));
}

} // namespace

// Gives "E - English", or the ID with a hint to the workbook when the description is empty. That
// is the case for a language that has no active row in the sheet.
QString TRepoLanguage::LanguageIDAndDesc() const
{
    return LanguageIDRepo + QStringLiteral(" - ") +
           (LanguageDesc.isEmpty() ? QStringLiteral("? (check TalvexSettings.XLS)") : LanguageDesc);
}

// The list owns the new item and the caller gets a plain pointer. Items are held one by one on the
// heap, so the pointer stays valid while the list grows, until the list is cleared or destroyed.
TRepoLanguage* TRepoLanguageList::CreateAndAddLanguage()
{
    FItems.push_back(std::make_unique<TRepoLanguage>());
    return FItems.back().get();
}

TRepoLanguage* TRepoLanguageList::GetLanguageByLangID(const QString& ALangID) const
{
    const int i = GetLanguageIndexByLangID(ALangID);
    return i < 0 ? nullptr : GetLanguage(i);
}

// Compares exactly, including case, and returns the first match or -1. GetLanguageByLangID builds
// on it and turns -1 into null.
int TRepoLanguageList::GetLanguageIndexByLangID(const QString& ALangID) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->LanguageIDRepo == ALangID)
            return static_cast<int>(i);
    return -1;
}

// Fills in the descriptions from the workbook and leaves the set of languages as it is: rows for
// languages not in this list are ignored.
void TRepoLanguageList::SyncDescWithTalvexSettingsXLS()
{
    // The old descriptions go first, so that a language no longer in the sheet shows the hint of
    // LanguageIDAndDesc and not an outdated text.
    for (const auto& l : FItems)
        l->LanguageDesc.clear();
    QString file;
    const WorkbookSheet sheet = OpenTalvexSettingsXLS(LanguagesSheet, file);
    try {
        for (int r = 0; r < sheet.RowCount(); ++r) {
            if (!CheckedNotActive(sheet, r).isEmpty())
                continue;
            if (TRepoLanguage* l = GetLanguageByLangID(sheet.Value(r, QStringLiteral("RepoLanguageID"))))
                l->LanguageDesc = sheet.Value(r, QStringLiteral("LanguageDesc"));
        }
    } catch (const std::exception& e) {
        throw Exception(
            SheetError(QStringLiteral("TRepoLanguageList.SyncDescWithTalvexSettingsXLS"), LanguagesSheet, file, e));
    }
}

QString TExtractLanguage::LanguageIDRepoAndDesc() const
{
    return LanguageIDRepo + QStringLiteral(" - ") +
           (LanguageDesc.isEmpty() ? QStringLiteral("? (check TalvexSettings.XLS)") : LanguageDesc);
}

void TExtractLanguage::AssignFrom(const TExtractLanguage& AExtractLanguage)
{
    LanguageIDRepo = AExtractLanguage.LanguageIDRepo;
    LanguageIDSource = AExtractLanguage.LanguageIDSource;
    SelectedForExtract = AExtractLanguage.SelectedForExtract;
    DefaultForExtract = AExtractLanguage.DefaultForExtract;
}

TExtractLanguage* TExtractLanguageList::CreateAndAddLanguage()
{
    FItems.push_back(std::make_unique<TExtractLanguage>());
    return FItems.back().get();
}

// Rebuilds the list from the rows that are active and have a source language for the ERP type of
// the setting. The workbook has one column per ERP type, named by its unique ID, so the same row
// can give different source IDs or none. The new items are neither selected nor default by this
// load; the saved choice comes from ApplySelectionSettingStr.
void TExtractLanguageList::LoadFromTalvexSettingsXLSForCurrentERPType(const TTalvexRepoSetting* ARepo)
{
    const TTalvexRepoSetting& repo = RepoOrCurrent(ARepo);
    QString file;
    // Opened before the list is cleared, so a workbook that cannot be opened leaves the present
    // list as it was.
    const WorkbookSheet sheet = OpenTalvexSettingsXLS(LanguagesSheet, file);
    FItems.clear();
    try {
        const QString column = repo.ERPTypeAsUniqueID();
        for (int r = 0; r < sheet.RowCount(); ++r) {
            // The flag is read before the row can be skipped, so an invalid flag is reported even
            // in a row without a language for this ERP type.
            const QString notActive = CheckedNotActive(sheet, r);
            const QString source = sheet.Value(r, column);
            if (!notActive.isEmpty() || source.isEmpty())
                continue;
            TExtractLanguage* l = CreateAndAddLanguage();
            l->LanguageIDRepo = sheet.Value(r, QStringLiteral("RepoLanguageID"));
            l->LanguageDesc = sheet.Value(r, QStringLiteral("LanguageDesc"));
            l->LanguageIDSource = source;
        }
        // An empty list is treated as an error, because it would leave the user with nothing to
        // extract. The usual cause is a column that is empty for this ERP type.
        if (FItems.empty())
            throw Exception(QStringLiteral("no language list for the ERPType found"));
    } catch (const std::exception& e) {
        throw Exception(SheetError(QStringLiteral("TExtractLanguageList.LoadFromTalvexSettingsXLSForCurrentERPType"),
                                   LanguagesSheet, file, e));
    }
}

// The order matters: the saved selection holds only language IDs and can mark just those languages
// that the load has put into the list.
void TExtractLanguageList::InitFromCurrentRepo(TTalvexRepoSetting* ARepo)
{
    TTalvexRepoSetting& repo = RepoOrCurrent(ARepo);
    LoadFromTalvexSettingsXLSForCurrentERPType(&repo);
    ApplySelectionSettingStr(repo.ReadFromIni_ExtractLanguageSettings());
}

// Reads a text such as "E#;D;", in which E and D are selected and the mark # makes E the default.
// It only adds marks and does not remove a selection already present, so it is meant for a freshly
// loaded list. SelectionAsSettingStr writes the same form.
void TExtractLanguageList::ApplySelectionSettingStr(const QString& ASetting)
{
    QString setting = ASetting;
    // A text without any # may be in the form where an X marks the default, and is translated
    // first: "EX;D;" becomes "E#;D;". This covers the languages E and D. If a # is present the
    // text is taken as it stands, so an X there remains part of an ID.
    if (!setting.contains(u'#'))
        setting.replace(QStringLiteral("EX;"), QStringLiteral("E#;"))
            .replace(QStringLiteral("DX;"), QStringLiteral("D#;"));
    for (const QString& raw : setting.split(u';')) {
        QString part = raw.trimmed();
        // Has to be read before the mark is removed. The size test keeps a lone # from counting as
        // a default; it becomes empty and ends the loop.
        const bool isDefault = part.size() >= 2 && part.endsWith(u'#');
        part.remove(u'#');
        // The text ends with a semicolon, so the split gives an empty last part, which ends the
        // loop here. Whatever follows an empty part is ignored.
        if (part.isEmpty())
            break;
        TExtractLanguage* l = GetLanguageByRepoLangID(part);
        // A saved language that the workbook no longer offers for this ERP type is dropped without
        // an error, and the rest of the selection still applies.
        if (!l)
            continue;
        l->SelectedForExtract = true;
        if (isDefault) {
            // Clearing the old mark first keeps to one default. If several parts carry the mark,
            // the last one wins.
            ResetDefaultExtractLanguage();
            l->DefaultForExtract = true;
        }
    }
}

// Writes the languages in list order, each ended by a semicolon, such as "E#;D;". A default that
// is not selected is left out, so it is lost on saving. No selection gives an empty text.
QString TExtractLanguageList::SelectionAsSettingStr() const
{
    QString s;
    for (const auto& l : FItems)
        if (l->SelectedForExtract)
            s += l->LanguageIDRepo + (l->DefaultForExtract ? QStringLiteral("#;") : QStringLiteral(";"));
    return s;
}

void TExtractLanguageList::SaveToCurrentRepo(TTalvexRepoSetting* ARepo) const
{
    RepoOrCurrent(ARepo).WriteToIni_ExtractLanguageSettings(SelectionAsSettingStr());
}

// Returns null if no default has been chosen, so callers have to test the result. The item still
// belongs to the list.
TExtractLanguage* TExtractLanguageList::DefaultLanguage() const
{
    for (const auto& l : FItems)
        if (l->DefaultForExtract)
            return l.get();
    return nullptr;
}

void TExtractLanguageList::ResetDefaultExtractLanguage()
{
    for (const auto& l : FItems)
        l->DefaultForExtract = false;
}

void TExtractLanguageList::SetDefaultLanguage(int ALanguageIndex)
{
    // An index outside the list, such as the -1 of an empty selection in a list box, changes
    // nothing and raises no error.
    if (ALanguageIndex < 0 || ALanguageIndex >= LanguagesCount())
        return;
    TExtractLanguage* l = GetLanguage(ALanguageIndex);
    if (l->DefaultForExtract)
        return;
    ResetDefaultExtractLanguage();
    if (!l->SelectedForExtract)
        throw Exception(QStringLiteral("Cannot set 'Default Language' because element is not selected for Extraction"));
    l->DefaultForExtract = true;
}

// Makes the one selected language the default, so the user need not choose when there is no
// choice. With none selected the marks are left alone; with two or more the choice is not clear
// and an exception is raised.
void TExtractLanguageList::SetDefaultLanguageForExactlyOneSelected()
{
    const int n = SelectedLanguagesCount();
    if (n > 1)
        throw Exception(QStringLiteral("Cannot set 'Default Language' because more than one Language is selected for "
                                       "the Extraction"));
    if (n == 0)
        return;
    ResetDefaultExtractLanguage();
    for (const auto& l : FItems)
        if (l->SelectedForExtract)
            l->DefaultForExtract = true;
}

int TExtractLanguageList::SelectedLanguagesCount() const
{
    int n = 0;
    for (const auto& l : FItems)
        n += l->SelectedForExtract ? 1 : 0;
    return n;
}

// Source and repository IDs are separate names for the same language, so this and
// GetLanguageByRepoLangID must not be exchanged. The first exact match is returned, null if there
// is none.
TExtractLanguage* TExtractLanguageList::GetLanguageBySourceLangID(const QString& ASourceLangID) const
{
    for (const auto& l : FItems)
        if (l->LanguageIDSource == ASourceLangID)
            return l.get();
    return nullptr;
}

TExtractLanguage* TExtractLanguageList::GetLanguageByRepoLangID(const QString& ARepoLangID) const
{
    for (const auto& l : FItems)
        if (l->LanguageIDRepo == ARepoLangID)
            return l.get();
    return nullptr;
}

// Gives "?" for a source language missing from the list, so the caller always gets a text. In a
// clone made for the selected languages, the unselected ones are missing too.
QString TExtractLanguageList::TransformSourceToRepoLanguageID(const QString& ASourceLanguageID) const
{
    const TExtractLanguage* l = GetLanguageBySourceLangID(ASourceLanguageID);
    return l ? l->LanguageIDRepo : QStringLiteral("?");
}

// Takes every language of the list, selected or not; for the selected ones it has to be called on
// the result of CreateCloneForSelectedLanguages. With the languages E, D and F, of which E is the
// default, skipping the default and a comma gives D,F.
QString TExtractLanguageList::SourceLanguageIDsAsDelimitedStr(const QString& ADelim, bool AQuoteLang,
                                                              bool ASkipDefaultLanguage) const
{
    QStringList ids;
    for (const auto& l : FItems) {
        if (ASkipDefaultLanguage && l->DefaultForExtract)
            continue;
        ids << (AQuoteLang ? QuotedStr(l->LanguageIDSource) : l->LanguageIDSource);
    }
    return ids.join(ADelim);
}

// Builds a condition such as LANG IN (...) from the quoted source IDs. With no language left, for
// instance when the default is the only one and is skipped, it returns an empty text, since IN ()
// is not valid SQL. The caller must then leave out the condition together with its AND.
QString TExtractLanguageList::SourceLanguageIDsAsInClause(const QString& ASourceLanguageFldName,
                                                          bool ASkipDefaultLanguage) const
{
    const QString ids = SourceLanguageIDsAsDelimitedStr(QStringLiteral(","), true, ASkipDefaultLanguage);
    return ids.isEmpty() ? QString() : ASourceLanguageFldName + QStringLiteral(" IN (") + ids + u')';
}

// The clone owns new items, so changing its marks does not touch this list, and it stays usable
// after this list is reloaded.
std::unique_ptr<TExtractLanguageList> TExtractLanguageList::CreateCloneForSelectedLanguages() const
{
    auto clone = std::make_unique<TExtractLanguageList>();
    for (const auto& l : FItems)
        if (l->SelectedForExtract)
            clone->CreateAndAddLanguage()->AssignFrom(*l);
    return clone;
}

void TExtractLanguageList::SyncCurrentRepoLanguagesToThisList(TTalvexRepoSetting* ARepo) const
{
    RepoOrCurrent(ARepo).RepoLanguages_InitFromExtractLanguages(*this);
}

// Takes over all languages of the given list without looking at their selection. Only the list in
// memory changes; nothing is written to the repository database.
void TTalvexRepoSetting::RepoLanguages_InitFromExtractLanguages(const TExtractLanguageList& AExtractLanguages)
{
    FRepoLanguages.Clear();
    for (const auto& e : AExtractLanguages) {
        TRepoLanguage* l = FRepoLanguages.CreateAndAddLanguage();
        l->LanguageIDRepo = e->LanguageIDRepo;
        l->LanguageDesc = e->LanguageDesc;
    }
}

// Replaces the list by the languages stored in the repository. An empty table is normal before the
// first extraction and gives an empty list; a caller that needs a language passes true and gets an
// exception instead.
void TTalvexRepoSetting::RepoLanguages_InitFromDB_DD_Languages(TADxConnectionKW& ADB, bool AForceAtLeastOneLanguage)
{
    FRepoLanguages.Clear();
    // The IDs are gathered first and added to the list after the query has ended, so a read that
    // breaks off midway leaves the list empty and not half filled.
    QStringList ids;
    try {
        TADxQueryKW q;
        q.SetConnection(&ADB);
        q.SetSQLText(QStringLiteral("SELECT DD_LANGUAGE_ID FROM DD_LANGUAGE ORDER BY DD_LANGUAGE_ID"));
        q.Open();
        for (; !q.Eof(); q.Next())
            ids << q.FieldByName(QStringLiteral("DD_LANGUAGE_ID")).AsString();
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Cannot read repository languages!\r\nError: ") + QString::fromUtf8(e.what()));
    }
    if (ids.isEmpty()) {
        if (AForceAtLeastOneLanguage)
            throw Exception(QStringLiteral("Sorry but your extraction does not contain any valid language!\r\nPlease "
                                           "check your settings within the extraction wizard dialog!"));
        return;
    }
    for (const QString& id : ids)
        FRepoLanguages.CreateAndAddLanguage()->LanguageIDRepo = id;
    // The query reads only the IDs; the descriptions come from the workbook. An unreadable
    // workbook therefore makes this method fail although the database was read.
    FRepoLanguages.SyncDescWithTalvexSettingsXLS();
}

// ---- Data-type mapping ----------------------------------------------------------------------------

const QString TTalvexDataTypeMapping::UnknownStringCode = QStringLiteral("US");
// The two unknown codes are the answer when no mapping row fits: the float code if the column has
// decimals, the string code otherwise. CheckFromTalvexSettingsXLS demands a row for each, because
// GetItem later looks up their physical types.
const QString TTalvexDataTypeMapping::UnknownFloatCode = QStringLiteral("UF");

// The array is indexed directly by the ERP type, and slot 0 is not used. Valid values thus run
// from 1 to ERPTypeCount - 1; others raise an exception instead of reading outside the range.
QString TTalvexDataTypeMappingItem::GetDD_DataType_ERPList(TERPType AERPType) const
{
    const int i = static_cast<int>(AERPType);
    if (i < 1 || i >= ERPTypeCount)
        throw Exception(QStringLiteral("TTalvexDataTypeMappingItem.GetDD_DataType_ERPList: ERPType not supported"));
    return DD_DataType_ERPList[i];
}

void TTalvexDataTypeMappingItem::SetDD_DataType_ERPList(TERPType AERPType, const QString& AValue)
{
    const int i = static_cast<int>(AERPType);
    if (i < 1 || i >= ERPTypeCount)
        throw Exception(QStringLiteral("TTalvexDataTypeMappingItem.SetDD_DataType_ERPList: ERPType not supported"));
    DD_DataType_ERPList[i] = AValue;
}

// The workbook has physical types for four servers only. Any other source type raises an
// exception, so a new server needs a column in the sheet, a field, and a case both here and in
// SetSourceDBPhysDomType.
QString TTalvexDataTypeMappingItem::GetSourceDBPhysDomType(TSQLServerTypeKW AType) const
{
    switch (AType) {
    case TSQLServerTypeKW::SQLServerOracle:
        return SQLServerDomType_ORACLE;
    case TSQLServerTypeKW::SQLServerMSSQL:
        return SQLServerDomType_MSSQL;
    case TSQLServerTypeKW::SQLServerDB2:
        return SQLServerDomType_DB2;
    case TSQLServerTypeKW::SQLServerAccess:
        return SQLServerDomType_ACCESS;
    default:
        throw Exception(
            QStringLiteral("TTalvexDataTypeMappingItem.GetSourceDBPhysDomType: SQLServerType not supported"));
    }
}

void TTalvexDataTypeMappingItem::SetSourceDBPhysDomType(TSQLServerTypeKW AType, const QString& AValue)
{
    switch (AType) {
    case TSQLServerTypeKW::SQLServerOracle:
        SQLServerDomType_ORACLE = AValue;
        break;
    case TSQLServerTypeKW::SQLServerMSSQL:
        SQLServerDomType_MSSQL = AValue;
        break;
    case TSQLServerTypeKW::SQLServerDB2:
        SQLServerDomType_DB2 = AValue;
        break;
    case TSQLServerTypeKW::SQLServerAccess:
        SQLServerDomType_ACCESS = AValue;
        break;
    default:
        throw Exception(
            QStringLiteral("TTalvexDataTypeMappingItem.SetSourceDBPhysDomType: SQLServerType not supported"));
    }
}

// Tests the type name, then the length and the decimals, and may change both numbers. Negative
// input becomes 0 even if the row does not fit. The fixed values are set only on a match, which
// matters because GetRepoDD_DataType passes the same variables from row to row.
bool TTalvexDataTypeMappingItem::Matches(TERPType AERPType, const QString& ADD_DataType_ERP, int& ALen, int& ADec) const
{
    ALen = qMax(ALen, 0);
    ADec = qMax(ADec, 0);
    const QString list = GetDD_DataType_ERPList(AERPType);
    if (list != u"*;") {
        // Whole entries only: "CHAR" is no entry of "NCHAR;VARCHAR;".
        QString type = ADD_DataType_ERP;
        if (type.endsWith(u';'))
            type.chop(1);
        if (!list.split(u';', Qt::SkipEmptyParts).contains(type))
            return false;
    }
    // -1 means no limit, and the limits themselves are allowed. A row with LenMin 1 and LenMax 10
    // takes the lengths 1 to 10; with LenMax -1 it takes any length from 1.
    if ((LenMin != -1 && ALen < LenMin) || (LenMax != -1 && ALen > LenMax) || (DecMin != -1 && ADec < DecMin) ||
        (DecMax != -1 && ADec > DecMax))
        return false;
    // Applied after the limits have been tested against the real length. A row with LenMax 20 and
    // LenFixed 18 takes a column of length 5 and returns 18. A fixed value of 0 counts as well;
    // only -1 leaves the length alone.
    if (LenFixed >= 0)
        ALen = LenFixed;
    if (DecFixed >= 0)
        ADec = DecFixed;
    return true;
}

// Reads the sheet into rows whose order is kept, as the first fitting row wins in the lookups. Any
// invalid cell rejects the whole sheet: the mapping is then empty and the exception names the
// sheet and the file.
void TTalvexDataTypeMapping::LoadFromTalvexSettingsXLS()
{
    FItems.clear();
    QString file;
    try {
        const WorkbookSheet sheet = OpenTalvexSettingsXLS(MappingSheet, file);
        std::vector<std::unique_ptr<TTalvexDataTypeMappingItem>> items;
        for (int r = 0; r < sheet.RowCount(); ++r) {
            auto item = std::make_unique<TTalvexDataTypeMappingItem>();
            item->RepoDD_DataType = sheet.Value(r, QStringLiteral("RepoDataTypeID"));
            const bool unknown =
                item->RepoDD_DataType == UnknownStringCode || item->RepoDD_DataType == UnknownFloatCode;
            for (int t = 1; t < ERPTypeCount; ++t) {
                QString cell = sheet.Value(r, ERPTypeAsUniqueID(static_cast<TERPType>(t)));
                // Brings the cells to one form with a semicolon at the end, so "CHAR" becomes
                // "CHAR;" and "*" becomes "*;", the exact text that Matches takes for any type. An
                // empty cell stays empty and fits no type.
                if (!cell.isEmpty() && !cell.endsWith(u';'))
                    cell += u';';
                // The unknown rows must accept whatever type a source column has, under every ERP
                // type. A narrower cell would make GetItem fail for just those columns that no
                // other row knows.
                if (unknown && cell != u"*;")
                    throw Exception(QStringLiteral("TTalvexDataTypeMappingItem: DD_DataType_ERPList has to to be equal "
                                                   "to '*' for DD_DataTypes 'unknown'"));
                item->DD_DataType_ERPList[t] = cell;
            }
            // "NO" in any case becomes -1, the mark for no limit and no fixed value. An empty cell
            // is not a number and raises an exception, so a missing limit has to be stated.
            auto number = [&](const char* column) {
                const QString text = sheet.Value(r, QLatin1String(column));
                if (text.compare(u"NO", Qt::CaseInsensitive) == 0)
                    return -1;
                bool ok = false;
                const int v = text.toInt(&ok);
                if (!ok)
                    throw Exception(QStringLiteral("TTalvexDataTypeMappingItem: Not a valid value for the ") +
                                    QuotedStr(QLatin1String(column)) + QStringLiteral(" Wert ") + QuotedStr(text));
                return v;
            };
            item->LenFixed = number("LenFixed");
            item->LenMin = number("LenMin");
            item->LenMax = number("LenMax");
            item->DecFixed = number("DecFixed");
            item->DecMin = number("DecMin");
            item->DecMax = number("DecMax");
            item->SQLServerDomType_ORACLE = sheet.Value(r, QStringLiteral("ORACLE"));
            item->SQLServerDomType_MSSQL = sheet.Value(r, QStringLiteral("MSSQL"));
            item->SQLServerDomType_DB2 = sheet.Value(r, QStringLiteral("DB2"));
            item->SQLServerDomType_ACCESS = sheet.Value(r, QStringLiteral("Access"));
            items.push_back(std::move(item));
        }
        FItems = std::move(items);
        // The check reads FItems, so the rows have to be moved in before it runs. If it fails, the
        // handler below empties the list again.
        CheckFromTalvexSettingsXLS();
    } catch (const std::exception& e) {
        FItems.clear();
        throw Exception(SheetError(QStringLiteral("Error in TTalvexDataTypeMapping.LoadFromTalvexSettingsXLS"),
                                   MappingSheet, file, e));
    }
}

void TTalvexDataTypeMapping::CheckFromTalvexSettingsXLS() const
{
    auto has = [&](const QString& code) {
        for (const auto& i : FItems)
            if (i->RepoDD_DataType == code)
                return true;
        return false;
    };
    if (!has(UnknownFloatCode))
        throw Exception(QStringLiteral(
            "CheckFromTalvexSettingsXLS: missing unknown float datatype in the DataTypeMapping-Worksheet"));
    if (!has(UnknownStringCode))
        throw Exception(QStringLiteral(
            "CheckFromTalvexSettingsXLS: missing unknown String datatype in the DataTypeMapping-Worksheet"));
}

// Returns the repository type of the first fitting row, so a special row has to stand above a
// general one in the sheet. ALen and ADec come back as the row fixes them. They are given here as
// ADec, ALen but to Matches as ALen, ADec; both are int references, so the compiler does not
// notice an exchange.
QString TTalvexDataTypeMapping::GetRepoDD_DataType(TERPType AERPType, const QString& ADD_DataType_ERP, int& ADec,
                                                   int& ALen) const
{
    // The two unknown rows take every type ("*") and exist for the physical types of unknown columns; were
    // they matched here, the first of them would take every type no other row knows, whatever its decimals.
    for (const auto& i : FItems)
        if (i->RepoDD_DataType != UnknownStringCode && i->RepoDD_DataType != UnknownFloatCode &&
            i->Matches(AERPType, ADD_DataType_ERP, ALen, ADec))
            return i->RepoDD_DataType;
    // Repeats the limit to 0 because Matches may not have run at all, for example when the type
    // name rows are only the unknown ones. The comparisons below rely on it.
    ALen = qMax(ALen, 0);
    ADec = qMax(ADec, 0);
    if (ADec > 0)
        return UnknownFloatCode;
    // A string type needs a length, so an unknown column without one gets 20. The caller sees the
    // new value through the reference.
    if (ALen == 0)
        ALen = 20;
    return UnknownStringCode;
}

// Unlike GetRepoDD_DataType it also finds the unknown rows. Several rows may share a repository
// type, and the source type and lengths decide between them, so a known code alone is not enough
// and the exception can also mean that no limits fit. The reference is valid until the mapping is
// loaded again.
const TTalvexDataTypeMappingItem& TTalvexDataTypeMapping::GetItem(const QString& ADD_DataType, TERPType AERPType,
                                                                  int& ADec, int& ALen,
                                                                  const QString& ADD_DataType_ERP) const
{
    for (const auto& i : FItems)
        if (i->RepoDD_DataType == ADD_DataType && i->Matches(AERPType, ADD_DataType_ERP, ALen, ADec))
            return *i;
    throw Exception(QStringLiteral("TTalvexDataTypeMapping.GetItem: DD_DataType not found: ") + ADD_DataType);
}

// Fills the physical type from the sheet with the numbers of the column. For length 15 and 2
// decimals, NUMBER(l,d) gives NUMBER(15,2), and with length 10, VARCHAR(l+1) gives VARCHAR(11). A
// type without brackets, such as DATE, is returned unchanged.
QString TTalvexDataTypeMapping::SourceDBPhysDomTypeAsString(const QString& ADD_DataType, TERPType AERPType,
                                                            TSQLServerTypeKW ASQLServerType, int ADec, int ALen,
                                                            const QString& ADD_DataType_ERP) const
{
    int dec = ADec;
    int len = ALen;
    const QString tpl =
        GetItem(ADD_DataType, AERPType, dec, len, ADD_DataType_ERP).GetSourceDBPhysDomType(ASQLServerType);
    const qsizetype open = tpl.indexOf(u'(');
    const qsizetype close = tpl.indexOf(u')');
    if (open < 0 || close < 0 || close < open)
        return tpl;
    // Only the text between the brackets is searched, because the type name itself can hold the
    // letters: the l and d of "decimal" must not be replaced.
    QString inner = tpl.mid(open + 1, close - open - 1);
    auto fill = [&inner](QChar letter, int value) {
        // The forms with an offset are tried before the bare letter, whose entry is the empty text
        // at the end. Tried first, the bare l would turn l+1 into 10+1 instead of 11. One
        // placeholder is replaced for each letter, then the search stops.
        static const char* const offsets[] = {"-3", "-2", "-1", "+3", "+2", "+1", ""};
        for (const char* off : offsets) {
            const QString ph = QString(letter) + QLatin1String(off);
            const qsizetype at = inner.indexOf(ph);
            if (at >= 0) {
                const int delta = *off ? QString::fromLatin1(off).toInt() : 0;
                inner.replace(at, ph.size(), QString::number(value + delta));
                return;
            }
        }
    };
    fill(u'l', ALen);
    fill(u'd', ADec);
    return tpl.left(open) + u'(' + inner + u')';
}

// Loads the mapping at its first use and keeps it for later calls. The member is set only after a
// complete load, so a failed one leaves it empty and the next call tries again.
void TTalvexRepoSetting::EnsureDataTypeMapping()
{
    if (FDataTypeMapping)
        return;
    auto m = std::make_unique<TTalvexDataTypeMapping>();
    m->LoadFromTalvexSettingsXLS();
    FDataTypeMapping = std::move(m);
}

QString TTalvexRepoSetting::DataTypeMapping_GetRepoDD_DataType(const QString& ADD_DataType_ERP, int& ALen, int& ADec)
{
    EnsureDataTypeMapping();
    // The order of the two numbers changes here from ALen, ADec to ADec, ALen. Both are int
    // references, so an exchange would compile and swap length and decimals.
    return FDataTypeMapping->GetRepoDD_DataType(ERPType, ADD_DataType_ERP, ADec, ALen);
}

QString TTalvexRepoSetting::DataTypeMapping_SourceDBPhysDomTypeAsString(const QString& ADD_DataType,
                                                                        const QString& ADD_DataType_ERP, int ALen,
                                                                        int ADec)
{
    // Needed here as well, since either of the two mapping methods can be the first one called.
    // The source server type of the setting then decides which physical type column is used.
    EnsureDataTypeMapping();
    return FDataTypeMapping->SourceDBPhysDomTypeAsString(ADD_DataType, ERPType, SourceServerType, ADec, ALen,
                                                         ADD_DataType_ERP);
}
