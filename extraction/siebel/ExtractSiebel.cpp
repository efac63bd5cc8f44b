// The Siebel extractor, the repository filters and naming rules, the repository id check and the
// dictionary steps from domains to relationships.
#include "ExtractSiebel.h"

#include "ExtractBaseGenericSteps.h"
#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjSQLHelperRoutines.h"
#include "settings/TalvexProgSettings.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <algorithm>

namespace {

template <class T> const TEntityObjClassKW* ClassOf()
{
    return EntityObjClassOf<T>();
}

// A number of the source as text, 0 when it is none.
int NumberValue(const QString& AText)
{
    // Blanks around the number are accepted, so " 30 " gives 30. Empty text, "1.5" and a value
    // beyond the int range all give 0, which callers cannot tell from a real zero.
    bool ok = false;
    const int v = AText.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// The bytes of a text in UTF-8 as QString::toUtf8 gives them, counted without converting it: an unpaired
// surrogate becomes the one byte '?'.
int Utf8Size(QStringView AText)
{
    // Counts by code unit: one byte below 0x80, two below 0x800, three for the rest of the basic
    // plane. For example, "aé€" counts 1 + 2 + 3 = 6.
    int n = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const char16_t c = AText.at(i).unicode();
        if (c < 0x80)
            n += 1;
        else if (c < 0x800)
            n += 2;
        else if (!QChar::isSurrogate(c))
            n += 3;
        else if (QChar::isHighSurrogate(c) && i + 1 < AText.size() &&
                 QChar::isLowSurrogate(AText.at(i + 1).unicode())) {
            // A surrogate pair is one character of four bytes. The extra step skips its second
            // half, which would otherwise be counted again as unpaired.
            n += 4;
            ++i;
        } else
            n += 1;
    }
    return n;
}

// AText.toUpper(): the same text, but ASCII text (nearly every Siebel name) is upper-cased without going
// through the Unicode tables, and a text without lower-case letters is not copied at all.
QString UpperCase(const QString& AText)
{
    bool lower = false;
    for (const QChar c : AText) {
        // One character outside ASCII hands the whole text to Qt, since Unicode upper-casing can
        // even change the length: "ß" becomes "SS".
        if (c.unicode() >= 0x80)
            return AText.toUpper();
        lower = lower || (c >= u'a' && c <= u'z');
    }
    if (!lower)
        return AText;
    // The copy shares its data with AText until the loop below first asks for write access, so the
    // caller's text stays as it was.
    QString r = AText;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    return r;
}

// Gives the column prefix for an alias, "C" becoming "C.". An empty alias gives no prefix, so the
// filters below also fit statements with a single table.
QString AliasDot(const QString& AAlias)
{
    return AAlias.isEmpty() ? QString() : AAlias + u'.';
}

// Packs the collected parameter lines into the one text that the TECH_DESC attributes take.
QString TechDesc(const TTech_Desc_Memo& AMemo)
{
    return AMemo.join(QStringLiteral("\r\n"));
}

constexpr auto kInsert = TEntityObjDBWriteMode::objdbInsert;

} // namespace

// ---- Registration -----------------------------------------------------------------------------------

void RegisterExtractSiebelClasses()
{
    RegisterExtractorClass(QStringLiteral("TExtractorSiebel"), [] { return std::make_unique<TExtractorSiebel>(); });
}

// ---- TExtractorSiebel -------------------------------------------------------------------------------

void TExtractorSiebel::BuildExtractorSteps()
{
    // The steps run in dependency order. The id check stands before the step that clears the
    // repository tables. Domains come before domain values, which read DD_DOMAIN, and before data
    // elements, which name their domain and can take over the domain step's list. The
    // reorganisation comes last, and ReorganisationFollows relies on finding it after the step
    // that asks.
    AddExtractorStep<TExtractorStep_LogSourceDBPhysConnect>(true);
    AddExtractorStep<TSiebelExtractorStep_CheckRepositoryID>(true);
    AddExtractorStep<TExtractorStep_ClearAffectedRepoDDTables>(true);
    AddExtractorStep<TExtractorStep_LogRepoDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_PrepareRepoEnvironment>(true);
    AddExtractorStep<TExtractorStep_DD_Languages>(true);
    AddExtractorStep<TSiebelExtractorStep_Domain>(true);
    AddExtractorStep<TSiebelExtractorStep_DomainValue>(true);
    AddExtractorStep<TSiebelExtractorStep_DataElement>(true);
    AddExtractorStep<TSiebelExtractorStep_Table>(true);
    AddExtractorStep<TSiebelExtractorStep_Field>(true);
    AddExtractorStep<TSiebelExtractorStep_Index>(true);
    AddExtractorStep<TSiebelExtractorStep_Relationship>(true);
    AddExtractorStep<TSiebelExtractorStep_View>(true);
    AddExtractorStep<TSiebelExtractorStep_ViewField>(true);
    AddExtractorStep<TSiebelExtractorStep_ApplBusObjHierarchy>(true);
    AddExtractorStep<TSiebelExtractorStep_ApplScreenHierarchy>(true);
    AddExtractorStep<TSiebelExtractorStep_ApplScreenHierarchy2>(true);
    AddExtractorStep<TExtractorStep_Delete_DD_ViewsWithoutViewFields>(true);
    AddExtractorStep<TExtractorStep_ReorgAfterExtract>(true);
}

void TExtractorSiebel::AfterRun()
{
    // The list handed from the domain step to the data-element step is dropped here if nobody took
    // it, for example when the run stopped in between. It must not reach the next run.
    FKeptColumnTypes.reset();
    TExtractorBase::AfterRun();
}

// Besides the general check, Siebel needs exactly one selected language. That language is then
// made the default, because the steps write all their texts under DefaultRepoLanguageID.
bool TExtractorSiebel::DoExtractLanguagesCheck(QString& AErrorString)
{
    if (!TExtractorBase::DoExtractLanguagesCheck(AErrorString))
        return false;
    if (!ExtractLanguages().HasExactlyOneSelectedLanguage()) {
        AErrorString = ERPTypeAsDispStringLong(TERPType::ERPTypeSiebel) +
                       QStringLiteral(" supports exactly one language, please check your extraction wizard "
                                      "language options");
        return false;
    }
    ExtractLanguages().SetDefaultLanguageForExactlyOneSelected();
    // Confirms that the call above really left a default language. Without one the descriptions
    // would be stored under the language "?".
    if (ExtractLanguages().HasDefaultLanguage())
        return true;
    AErrorString = QStringLiteral("no default language found (please mark one as default)");
    return false;
}

std::unique_ptr<QStringList> TExtractorSiebel::SourceGrantTableNameList() const
{
    // These are bare names; the source queries put P() in front of them.
    return std::make_unique<QStringList>(QStringList{
        "S_TABLE", "S_LST_OF_VAL", "S_COLUMN", "S_INDEX", "S_INDEX_COLUMN", "S_BUSCOMP", "S_JOIN", "S_FIELD",
        "S_BOCOMP", "S_BUSOBJ", "S_VIEW", "S_SCREEN_VIEW", "S_SCREEN", "S_SCR_MENU_ITEM", "S_APPLICATION",
        "S_REPOSITORY"});
}

// ---- TSiebelExtractorStep_SQLMoveBase ---------------------------------------------------------------

TExtractorSiebel* TSiebelExtractorStep_SQLMoveBase::SiebelExtractor() const
{
    // Gives null when the step belongs to another kind of extractor, so callers have to test the
    // result before using it.
    return dynamic_cast<TExtractorSiebel*>(Extractor());
}

QString TSiebelExtractorStep_SQLMoveBase::SiebelRepositoryID() const
{
    const TExtractorSiebel* e = SiebelExtractor();
    // A step run before the check (a restart) takes the id from the setting as the check would.
    if (e && !e->FRepositoryID.isEmpty())
        return e->FRepositoryID;
    // Without settings the placeholder still yields a complete SQL condition.
    return TalvexRepoSetting ? TalvexRepoSetting->SourceSiebelRepositoryID() : QStringLiteral("-UNDEF-");
}

// Brings the WHERE keyword itself, so it has to be the first condition of a statement and the And
// variants follow it. All these pieces start and end with a blank, which lets them be joined
// without further care.
QString TSiebelExtractorStep_SQLMoveBase::SiebelRepositoryWhere(const QString& AAlias) const
{
    return QStringLiteral(" WHERE ") + AliasDot(AAlias) + QStringLiteral("REPOSITORY_ID = ") +
           TalvexQuoted(SiebelRepositoryID()) + u' ';
}

QString TSiebelExtractorStep_SQLMoveBase::SiebelRepositoryAnd(const QString& AAlias) const
{
    return QStringLiteral(" AND ") + AliasDot(AAlias) + QStringLiteral("REPOSITORY_ID = ") +
           TalvexQuoted(SiebelRepositoryID()) + u' ';
}

// Despite its name it keeps the rows in use, those marked as not inactive. A row whose flag is
// NULL fails the comparison and is left out.
QString TSiebelExtractorStep_SQLMoveBase::SiebelInactiveAnd(const QString& AAlias)
{
    return QStringLiteral(" AND ") + AliasDot(AAlias) + QStringLiteral("INACTIVE_FLG = 'N' ");
}

QString TSiebelExtractorStep_SQLMoveBase::SiebelActiveAnd(const QString& AAlias)
{
    return QStringLiteral(" AND ") + AliasDot(AAlias) + QStringLiteral("ACTIVE_FLG = 'Y' ");
}

// The angle brackets keep the generic names apart from names built by SiebelTypeName: DTYPE_ID
// becomes "<GENERIC_SIEBEL_DTYPE_ID>". Domain and data element share this name, which links the
// two.
QString TSiebelExtractorStep_SQLMoveBase::SiebelGenericName(const QString& ACode)
{
    return QStringLiteral("<GENERIC_SIEBEL_") + ACode + u'>';
}

// Builds the key that joins domains and data elements, so both steps must pass equal arguments.
// Type V with length 30 and list type STATUS gives "STATUS_V_000030"; type N with length 22 and 7
// decimals gives "N_000022_000007". Parts that are empty or zero are left out, except the length.
QString TSiebelExtractorStep_SQLMoveBase::SiebelTypeName(const QString& ALovType, const QString& ADataType,
                                                         int ADecimals, int ALength)
{
    QString name = ALovType.isEmpty() ? QString() : ALovType + u'_';
    name += ADataType + u'_' + S_IntToStrZeroPadded(qAbs(ALength), 6);
    if (ADecimals != 0)
        name += u'_' + S_IntToStrZeroPadded(qAbs(ADecimals), 6);
    return name;
}

// Whole numbers are treated as ten digits whatever length the source states. N with length 22 and
// no decimals gives 10, while N with length 22 and 7 decimals stays at 22.
int TSiebelExtractorStep_SQLMoveBase::SiebelTypeLength(const QString& ADataType, int ALength, int ADecimals)
{
    return ADataType == u"N" && ADecimals == 0 ? 10 : ALength;
}

// This is the name that numbers without decimals and without a list type share, because
// SiebelTypeLength brings their lengths down to 10. IsRepeatedName treats it separately.
bool TSiebelExtractorStep_SQLMoveBase::IsSiebelNumber10Name(const QString& AName)
{
    return AName == u"N_000010";
}

// Makes an object name of at most 60 units as long as the row id has no more than 59. A name that
// fits is returned without the row id; a longer one is cut and gets the row id as its ending,
// which keeps names with the same beginning apart. An empty name becomes the prefix and the row
// id.
QString TSiebelExtractorStep_SQLMoveBase::SiebelObjectName(const QString& AName, const QString& ARowID, bool AUpper,
                                                           const QString& APrefix, bool AUtf8)
{
    const QString name = AUpper ? UpperCase(AName.trimmed()) : AName.trimmed();
    const QString rowId = ARowID.trimmed();
    if (name.isEmpty())
        return APrefix + u'_' + rowId;
    auto storage = [AUtf8](QStringView AText) { return AUtf8 ? Utf8Size(AText) : static_cast<int>(AText.size()); };
    // Of the 60 units one goes to the underscore and the rest is shared with the row id. For
    // "1-ABC" the room is 59 - 5 = 54, so a name of 70 ASCII letters keeps its first 54 and the
    // result has 54 + 1 + 5 = 60.
    const int room = 59 - storage(rowId);
    // A UTF-16 unit is at most three bytes in UTF-8: most names fit without being counted.
    if (name.size() * (AUtf8 ? 3 : 1) <= room || storage(name) <= room)
        return name;
    // Whole characters only (a surrogate pair stays together), as many as the room holds.
    QString head;
    int used = 0;
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype len = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QStringView ch = QStringView(name).mid(i, len);
        const int size = storage(ch);
        // Stops at the first character that does not fit instead of trying smaller ones behind it,
        // so the result remains a true beginning of the name.
        if (used + size > room)
            break;
        head += ch;
        used += size;
        i += len;
    }
    return head + u'_' + rowId;
}

// Takes the unit from the repository server: bytes for a UTF-8 server, otherwise UTF-16 units.
// Without settings it counts UTF-16 units.
QString TSiebelExtractorStep_SQLMoveBase::SiebelObjectName(const QString& AName, const QString& ARowID, bool AUpper,
                                                           const QString& APrefix)
{
    return SiebelObjectName(AName, ARowID, AUpper, APrefix, TalvexRepoSetting && TalvexRepoSetting->RepoServerIsUTF8());
}

QStringList TSiebelExtractorStep_SQLMoveBase::SiebelDataTypes(bool ACodesOnly)
{
    // Each entry holds code, description, source type, length and decimals, separated by
    // semicolons. The readers split by position, so a description must not contain a semicolon.
    // The 13 entries match the array size that both WriteGenericRows methods pass to NewStmts.
    static const QStringList types{
        "DTYPE_BOOL;Data stored as Y or N Often displayed as TRUE/FALSE or checked/unchecked;C;1;0",
        "DTYPE_CURRENCY;Refers to data as currency;N;22;7",
        "DTYPE_DATE;Refers to data as a date, ignores additional stored data such as time;D;0;0",
        "DTYPE_DATETIME;Refers to date and time;U;0;0",
        "DTYPE_UTCDATETIME;Refers to date and time in UTC;U;0;0",
        "DTYPE_ID;Application-generated key;V;10;0",
        "DTYPE_INTEGER;Refers to data as an integer;N;10;0",
        "DTYPE_NOTE;Refers to data as a long string;X;0;0",
        "DTYPE_NUMBER;Refers to the data as a number;N;22;7",
        "DTYPE_PHONE;Refers to data as a phone number;V;40;0",
        "DTYPE_TEXT;Refers to the data as a string of length 2000 or less;V;2000;0",
        "DTYPE_TIME;Refers to the data as a time;T;0;0",
        "DTYPE_UNKNOWN;Not properly referenced type;V;10;0"};
    if (!ACodesOnly)
        return types;
    QStringList codes;
    for (const QString& t : types)
        codes << t.section(u';', 0, 0);
    return codes;
}

bool TSiebelExtractorStep_SQLMoveBase::WritesInOneTransaction() const
{
    // True for a SQLite repository only, and false when no settings are loaded.
    return TalvexRepoSetting && TalvexRepoSetting->RepoServerType == TSQLServerTypeKW::SQLServerSQLite;
}

// Allowed only in a set-based run that really writes to the repository, not in a test or an export
// of the source.
bool TSiebelExtractorStep_SQLMoveBase::LoadMayWriteLaterValues() const
{
    return SetBasedWays() && !IsTestOrExportSourceFileRun();
}

bool TSiebelExtractorStep_SQLMoveBase::ReorganisationFollows() const
{
    // Adds to the condition above that the reorganisation step is selected and still to come in
    // this run. A step may rely on it only while that order holds.
    return LoadMayWriteLaterValues() && SelectedLater([](const TExtractorStepBase* s) {
               return dynamic_cast<const TExtractorStep_ReorgAfterExtract*>(s) != nullptr;
           });
}

QString TSiebelExtractorStep_SQLMoveBase::DefaultRepoLanguageID() const
{
    const TExtractLanguage* d = ExtractLanguages().DefaultLanguage();
    // The language check before the run sets the default, so "?" appears only where no default has
    // been marked.
    return d ? d->LanguageIDRepo : QStringLiteral("?");
}

// Limits the written columns to the required attributes and those named by WrittenAttributes. A
// step that fills a further attribute in MapSourceRow has to add it to that list, otherwise it
// stays inactive.
void TSiebelExtractorStep_SQLMoveBase::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    // The stored positions belong to one result set, so they are dropped before the next statement
    // is read.
    FColumnIndexes.clear();
    if (!AEntObj)
        return;
    AEntObj->SetAllAttrInActive();
    AEntObj->SetAllRequiredAttrActive();
    for (const QString& a : WrittenAttributes())
        AEntObj->GetAttributeLinkObjByAttrLinkName(a)->SetActive(true);
}

// Reads a column by its stored position if rows are open, and by name otherwise. AName must be a
// literal: the cache keeps the pointer, and a buffer filled with another name later would return
// the old column. The same name at another address just adds a second entry.
QString TSiebelExtractorStep_SQLMoveBase::Column(const char* AName)
{
    if (SourceRowsOpen()) {
        // The steps name their columns by literals: a pointer comparison finds them.
        for (const auto& [name, index] : FColumnIndexes)
            if (name == AName)
                return SourceRowText(index);
        const int index = SourceRowsColumnIndex(QLatin1String(AName));
        // An unknown column is not remembered and goes on to the lookup by name.
        if (index >= 0) {
            FColumnIndexes.emplace_back(AName, index);
            return SourceRowText(index);
        }
    }
    return SourceColumnText(AName);
}

int TSiebelExtractorStep_SQLMoveBase::ColumnInt(const char* AName)
{
    return NumberValue(Column(AName));
}

void TSiebelExtractorStep_SQLMoveBase::SetLimited(TEntityObjKW& AObj, const char* AAttr, const QString& AText)
{
    SetLimited(*AObj.GetAttributeLinkObjByAttrLinkName(QLatin1String(AAttr)), AText);
}

void TSiebelExtractorStep_SQLMoveBase::SetLimited(TAttributeLinkObjKW& AAttr, const QString& AText)
{
    AAttr.SetAsString(LimitedText(AAttr, AText));
}

QString TSiebelExtractorStep_SQLMoveBase::LimitedText(TAttributeLinkObjKW& AAttr, const QString& AText)
{
    // An attribute without a domain or without a length takes the text uncut.
    const int length = AAttr.Domain() ? AAttr.Domain()->Len() : 0;
    if (length <= 0)
        return AText;
    const bool utf8 = TalvexRepoSetting && TalvexRepoSetting->RepoServerIsUTF8();
    // The length counts bytes on a UTF-8 server, so ten letters "é" need 20 there and only 10
    // elsewhere.
    return utf8 ? S_TruncateToUTF8Length(AText, length) : AText.left(length);
}

// Runs the move with direct writes where the conditions allow it, and otherwise through the bulk
// statements. A transaction already open rules direct writes out, because taking back this step's
// rows would then reach beyond the step.
void TSiebelExtractorStep_SQLMoveBase::DoExtract()
{
    // Direct writes need the step's one transaction: a refused row takes back everything the step wrote.
    FDirect = HasDirectWrites() && SetBasedWays() && !IsTestOrExportSourceFileRun() &&
              !SkipStep() && !RepoConnection().InTransaction();
    if (!FDirect) {
        TExtractorStep_SQLMoveBase::DoExtract();
        return;
    }
    try {
        TExtractorStep_SQLMoveBase::DoExtract();
    } catch (const TDirectRefused& e) {
        // Must be cleared before the second attempt, which would otherwise choose direct writes
        // again. The move starts from the first row, so steps have to reset their state in
        // BeforeMoveLoop or in the cleanup.
        FDirect = false;
        LogInfo(QStringLiteral("The rows are moved again through the bulk statements"), QString::fromUtf8(e.what()));
        TExtractorStep_SQLMoveBase::DoExtract();
    }
    FDirect = false;
}

// Creates an array statement with the shared error handling. Description rows pass the statements
// of their main rows as parent; the generic rows stand alone and pass null.
std::unique_ptr<TDBArrayStmtsForEntObjKW> TSiebelExtractorStep_SQLMoveBase::NewStmts(int AMin, int AMax,
                                                                                      TDBArrayStmtsForEntObjKW* AParent)
{
    auto s = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), AMin, AMax);
    BindParamArrayErrors(*s);
    if (AParent)
        s->SetParentCachedStmts(AParent);
    return s;
}

int TSiebelExtractorStep_SQLMoveBase::FixArraySize() const
{
    // Needs loaded settings, as the pointer is used directly.
    return TalvexRepoSetting->RepoServerADParamArraySizeFixValue();
}

// ---- Repository id check ----------------------------------------------------------------------------

void TSiebelExtractorStep_CheckRepositoryID::InitSourceSQL()
{
    SetSourceSQL(QStringLiteral("SELECT ROW_ID FROM ") + P() + QStringLiteral("S_REPOSITORY WHERE ROW_ID=") +
                 TalvexQuoted(SiebelRepositoryID()));
}

void TSiebelExtractorStep_CheckRepositoryID::DoExtract()
{
    // The id is stored before the check, and the later steps read it from the extractor. They all
    // filter by the id checked here even if the setting changes during the run.
    if (TExtractorSiebel* e = SiebelExtractor())
        e->FRepositoryID = TalvexRepoSetting ? TalvexRepoSetting->SourceSiebelRepositoryID() : QString();
    const QString id = SiebelRepositoryID();
    LogInfo(QStringLiteral("Check selected Repository ID [") + id +
            QStringLiteral("] against current Siebel instance"));
    try {
        // No test marker: a test run checks the id for real.
        InitSourceSQL();
        OpenSourceQuery();
        // One row is enough, since the query asks for a single id and only its existence matters.
        const bool found = !SourceQuery().Eof();
        SourceQuery().Close();
        if (!found)
            SchemabankError(QStringLiteral("Repository ID does not exist in the current Siebel instance!"));
    } catch (const std::exception& e) {
        // The exception can come before a query was created, hence the test before closing.
        if (HasSourceQuery())
            SourceQuery().Close();
        SchemabankError(QStringLiteral("Repository table S_REPOSITORY not found!\r\n") + QString::fromUtf8(e.what()));
    }
}

// ---- Domains and data elements ----------------------------------------------------------------------

const TEntityObjClassKW* TSiebelExtractorStep_Domain::RepoEntityObjClass() const
{
    return ClassOf<TDD_Domain>();
}

QStringList TSiebelExtractorStep_Domain::WrittenAttributes() const
{
    return {"DD_DOMAINNAME", "DD_DATATYPE", "DD_DATATYPE_ERP", "DD_ORIGIN", "DATA_LENGTH", "DATA_DECIMALS",
            "TEMP_EXTRACT_INFO1"};
}

// The domain and data-element steps both read this statement, and InitSourceSQL compares its text
// before taking over the kept names. Its sort order brings most equal type names together, which
// IsRepeatedName builds on.
QString TSiebelExtractorStep_Domain::ColumnTypeSQL() const
{
    return QStringLiteral("SELECT DISTINCT LOV_TYPE_CD,DATA_TYPE,LENGTH,SCALE FROM ") + P() +
           QStringLiteral("S_COLUMN") + SiebelRepositoryWhere() + SiebelInactiveAnd() +
           QStringLiteral("%TESTA%ORDER BY LOV_TYPE_CD,DATA_TYPE,LENGTH,SCALE");
}

void TSiebelExtractorStep_Domain::InitSourceSQL()
{
    SetSourceSQL(ColumnTypeSQL());
}

// Resets the state for detecting repeats and starts a new list of names if the data-element step
// can use it. The list carries the connection and the SQL text, so its taker can check where it
// came from.
void TSiebelExtractorStep_Domain::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    TSiebelExtractorStep_SQLMoveBase::BeforeMoveLoop(AEntObj);
    FFirstRow = true;
    FNumber10Written = false;
    FLastName.clear();
    FKeeping.reset();
    if (KeepsForDataElements())
        FKeeping.reset(new TSiebelKeptColumnTypes{SourceConnection(), ColumnTypeSQL(), {}});
}

bool TSiebelExtractorStep_Domain::KeepsForDataElements() const
{
    // The data-element step reads the same statement; kept only when it runs later in this run.
    return !IsTestOrExportSourceFileRun() && SiebelExtractor() &&
           SelectedLater([](const TExtractorStepBase* AStep) {
               return dynamic_cast<const TSiebelExtractorStep_DataElement*>(AStep) != nullptr;
           });
}

// Derives the name from the current row exactly as MapSourceRow of the domain step does. The two
// must stay alike, or data elements would name domains that were never written.
QString TSiebelExtractorStep_Domain::ColumnTypeName()
{
    const QString type = Column("DATA_TYPE").trimmed();
    const int scale = qAbs(ColumnInt("SCALE"));
    return SiebelTypeName(Column("LOV_TYPE_CD").trimmed(), type, scale,
                          SiebelTypeLength(type, qAbs(ColumnInt("LENGTH")), scale));
}

void TSiebelExtractorStep_Domain::AfterMoveLoop(TEntityObjKW* AEntObj)
{
    TSiebelExtractorStep_SQLMoveBase::AfterMoveLoop(AEntObj);
    // The list is handed over only after the loop and the base class have finished, so the
    // data-element step never gets part of one.
    if (FKeeping)
        SiebelExtractor()->FKeptColumnTypes = std::move(FKeeping);
}

void TSiebelExtractorStep_Domain::AfterMoveCleanup()
{
    // After a successful move the list has already been passed on and this does nothing. After a
    // failure it discards the incomplete list.
    FKeeping.reset();
    TSiebelExtractorStep_SQLMoveBase::AfterMoveCleanup();
}

// Tells whether a name was already produced, by comparing it with the row before. N_000010 needs
// its own flag, as lengths 10 and 22 without decimals can be separated by a row with length 10 and
// 2 decimals: N_000010, N_000010_000002, N_000010. Each call changes the state, so call it once
// per row.
bool TSiebelExtractorStep_Domain::IsRepeatedName(const QString& AName)
{
    bool repeated = AName == FLastName;
    if (IsSiebelNumber10Name(AName)) {
        repeated = FNumber10Written;
        FNumber10Written = true;
    }
    FLastName = AName;
    return repeated;
}

// Uses an object of its own, since AEntObj has only the listed attributes active and TECH_DESC is
// not among them for domains.
void TSiebelExtractorStep_Domain::WriteGenericRows()
{
    auto stmts = NewStmts(13, 13, nullptr);
    TDD_Domain dom;
    for (const QString& entry : SiebelDataTypes(false)) {
        const QStringList part = entry.split(u';');
        dom.ClearAllAttrValues();
        dom.SetDD_DOMAINNAME(SiebelGenericName(part[0]));
        TTech_Desc_Memo memo;
        memo.AddParam(QStringLiteral("DESC"), part[1]);
        dom.SetTECH_DESC(TechDesc(memo));
        dom.SetDD_DATATYPE_ERP(part[2]);
        dom.SetDATA_LENGTH(part[3].toInt());
        dom.SetDATA_DECIMALS(part[4].toInt());
        dom.EvalDD_DataType();
        dom.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_GenericDom);
        stmts->DBWriteDirect(dom, kInsert);
    }
    // Sends whatever is still pending before the local statements go out of scope.
    stmts->ParamArrayApplyPendingExecutes();
}

void TSiebelExtractorStep_Domain::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    // The generic rows go in with the first source row, so a source without columns gets none.
    if (FFirstRow) {
        FFirstRow = false;
        WriteGenericRows();
    }
    auto& dom = static_cast<TDD_Domain&>(*AEntObj);
    dom.ClearAllAttrValues();
    const QString lov = Column("LOV_TYPE_CD").trimmed();
    const QString type = Column("DATA_TYPE").trimmed();
    const int scale = qAbs(ColumnInt("SCALE"));
    const int length = SiebelTypeLength(type, qAbs(ColumnInt("LENGTH")), scale);
    const QString name = SiebelTypeName(lov, type, scale, length);
    // Stored before the test for repeats, so the list has one name for each source row. The
    // data-element step steps through it row by row and would drift if repeats were missing.
    if (FKeeping)
        FKeeping->Names.push_back(name);
    if (IsRepeatedName(name)) {
        ASkip = true;
        return;
    }
    dom.SetDD_DATATYPE_ERP(type);
    dom.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    dom.SetDATA_LENGTH(length);
    dom.SetDATA_DECIMALS(scale);
    dom.SetDD_DOMAINNAME(name);
    // Marks the domain as made from a list of values. The domain-value step selects the domains by
    // this field and compares in upper case, so both sides have to be converted the same way.
    if (!lov.isEmpty())
        dom.SetTEMP_EXTRACT_INFO1(lov.toUpper());
    dom.EvalDD_DataType();
}

const TEntityObjClassKW* TSiebelExtractorStep_DataElement::RepoEntityObjClass() const
{
    return ClassOf<TDD_DataElement>();
}

QStringList TSiebelExtractorStep_DataElement::WrittenAttributes() const
{
    return {"DD_DATAELEMENTNAME", "DD_DOMAINNAME", "DD_ORIGIN", "TECH_DESC"};
}

void TSiebelExtractorStep_DataElement::InitSourceSQL()
{
    TSiebelExtractorStep_Domain::InitSourceSQL();
    // Taken only from the domain step of this run on the same connection and statement; dropped either way.
    FTaken.reset();
    // Reading restarts at the first kept name whether or not a list is taken.
    FTakenPos = 0;
    if (TExtractorSiebel* e = SiebelExtractor()) {
        // Moving the list out empties the extractor's pointer at once, so a list that fails the
        // test below is freed at the end of this block.
        std::unique_ptr<TSiebelKeptColumnTypes> kept = std::move(e->FKeptColumnTypes);
        if (kept && kept->Source == SourceConnection() && kept->SQL == ColumnTypeSQL() && !IsTestOrExportSourceFileRun())
            FTaken = std::move(kept);
    }
}

qint64 TSiebelExtractorStep_DataElement::KeptRowCount() const
{
    // Returns -1 when no list was taken, which differs from 0 for a list that is present but
    // empty.
    return FTaken ? static_cast<qint64>(FTaken->Names.size()) : -1;
}

void TSiebelExtractorStep_DataElement::AfterMoveCleanup()
{
    FTaken.reset();
    FTakenPos = 0;
    TSiebelExtractorStep_Domain::AfterMoveCleanup();
}

// Writes one data element for each generic domain, under the same name, so the generic domains
// must have been written by the step before.
void TSiebelExtractorStep_DataElement::WriteGenericRows()
{
    auto stmts = NewStmts(13, 13, nullptr);
    TDD_DataElement de;
    for (const QString& entry : SiebelDataTypes(false)) {
        const QStringList part = entry.split(u';');
        de.ClearAllAttrValues();
        de.SetDD_DATAELEMENTNAME(SiebelGenericName(part[0]));
        de.SetDD_DOMAINNAME(SiebelGenericName(part[0]));
        TTech_Desc_Memo memo;
        memo.AddParam(QStringLiteral("DESC"), part[1]);
        de.SetTECH_DESC(TechDesc(memo));
        de.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_GenericDataElement);
        stmts->DBWriteDirect(de, kInsert);
    }
    stmts->ParamArrayApplyPendingExecutes();
}

void TSiebelExtractorStep_DataElement::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    if (FFirstRow) {
        FFirstRow = false;
        WriteGenericRows();
    }
    auto& de = static_cast<TDD_DataElement&>(*AEntObj);
    de.ClearAllAttrValues();
    // With a kept list the name comes from there, one for each call, without deriving it from the
    // row again. Repeats are still in the list and are filtered below as in the domain step.
    const QString name = FTaken ? FTaken->Names.at(FTakenPos++) : ColumnTypeName();
    if (IsRepeatedName(name)) {
        ASkip = true;
        return;
    }
    de.SetDD_DATAELEMENTNAME(name);
    de.SetDD_DOMAINNAME(name);
    de.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
}

// ---- Domain values ----------------------------------------------------------------------------------

TSiebelExtractorStep_DomainValue::TSiebelExtractorStep_DomainValue() = default;
TSiebelExtractorStep_DomainValue::~TSiebelExtractorStep_DomainValue() = default;

const TEntityObjClassKW* TSiebelExtractorStep_DomainValue::RepoEntityObjClass() const
{
    return ClassOf<TDD_DomainValue>();
}

QStringList TSiebelExtractorStep_DomainValue::WrittenAttributes() const
{
    return {"DD_DOMAINNAME", "DD_DOMAINVALUE_KEY", "POSIT"};
}

void TSiebelExtractorStep_DomainValue::ParamArraySizes(int& AMin, int& AMax) const
{
    AMin = AMax = FixArraySize();
}

// Puts the sub type in front to keep equal names of different sub types apart: "EU" and "Open"
// give "EU-Open", while an empty sub type leaves "Open".
QString TSiebelExtractorStep_DomainValue::DomainValueKey(const QString& ASubType, const QString& AName)
{
    return ASubType.isEmpty() ? AName : ASubType + u'-' + AName;
}

void TSiebelExtractorStep_DomainValue::InitSourceSQL()
{
    // Reads the active English values, limited to the list types that active columns of the
    // repository use. The sort decides the positions given later; the source's own order number
    // comes last in it and breaks ties between equal names.
    SetSourceSQL(QStringLiteral("SELECT TYPE AS LOV_TYPE_CD,SUB_TYPE,NAME AS KEYVALUE,VAL AS DESCRIPTION,ORDER_BY AS "
                                "POSIT FROM ") +
                 P() + QStringLiteral("S_LST_OF_VAL WHERE LANG_ID = 'ENU' ") + SiebelActiveAnd() +
                 QStringLiteral("%TESTA%AND TYPE in (SELECT DISTINCT LOV_TYPE_CD FROM ") + P() +
                 QStringLiteral("S_COLUMN ") + SiebelRepositoryWhere() + SiebelInactiveAnd() +
                 QStringLiteral("%TESTA%) ORDER BY TYPE,SUB_TYPE,NAME,ORDER_BY"));
}

// Loads the domains that take values, so the domain step has to be complete by now. A list type
// used with several lengths has several entries, each with its own keys and counter.
void TSiebelExtractorStep_DomainValue::BeforeMoveLoop(TEntityObjKW* AEntObj)
{
    TSiebelExtractorStep_SQLMoveBase::BeforeMoveLoop(AEntObj);
    FDesc = std::make_unique<TDD_DomainValue_Desc>();
    FTargets.clear();
    // Every domain made from a list-of-values type, by type and name.
    auto q = OpenRepoQuery(QStringLiteral("SELECT TEMP_EXTRACT_INFO1, DD_DOMAINNAME, DATA_LENGTH FROM DD_DOMAIN WHERE "
                                          "TEMP_EXTRACT_INFO1 IS NOT NULL ORDER BY TEMP_EXTRACT_INFO1, DD_DOMAINNAME"),
                           1000);
    for (; !q->Eof(); q->Next()) {
        TTarget t;
        t.Domain = q->Fields()[1].AsString();
        // A missing length becomes 0, which MapSourceRow takes as no limit.
        t.Length = q->Fields()[2].IsNull() ? 0 : q->Fields()[2].AsInteger();
        FTargets.emplace_back(q->Fields()[0].AsString(), std::move(t));
    }
}

void TSiebelExtractorStep_DomainValue::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip,
                                                    TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    // The step writes its rows itself: one value per domain of the list's type.
    ASkip = true;
    // Created here because the main statements, needed as parent, are first passed in with a row.
    // Each value has one description, and the array is ten larger than that of the values, so the
    // values fill theirs first.
    if (!FDescStmts)
        FDescStmts = NewStmts(FixArraySize() + 10, FixArraySize() + 10, AArrayStmts);
    const QString type = Column("LOV_TYPE_CD").trimmed().toUpper();
    const QString key = DomainValueKey(Column("SUB_TYPE").trimmed(), Column("KEYVALUE").trimmed());
    const QString text = Column("DESCRIPTION");
    // The binary search needs FTargets in the order of the types, which comes from the ORDER BY in
    // BeforeMoveLoop. A type without a domain finds no match and the row writes nothing.
    auto it = std::lower_bound(FTargets.begin(), FTargets.end(), type,
                               [](const auto& e, const QString& v) { return e.first < v; });
    auto& value = static_cast<TDD_DomainValue&>(*AEntObj);
    for (; it != FTargets.end() && it->first == type; ++it) {
        TTarget& t = it->second;
        // Cut to the domain's length; a key that another value of the list already gave this domain (equal
        // once cut) is written once.
        const QString cut = t.Length > 0 ? key.left(t.Length) : key;
        // The keys are kept sorted by inserting at the place found. With length 3, "Open" and
        // "Operator" both become "Ope"; the second is passed over and would otherwise repeat the
        // key.
        const auto at = std::lower_bound(t.Keys.begin(), t.Keys.end(), cut);
        if (at != t.Keys.end() && *at == cut)
            continue;
        t.Keys.insert(at, cut);
        value.ClearAllAttrValues();
        value.SetDD_DOMAINNAME(t.Domain);
        value.SetDD_DOMAINVALUE_KEY(cut);
        // Counts the written values of this domain from 1, so skipped repeats leave no gap.
        value.SetPOSIT(++t.Posit);
        AArrayStmts->DBWriteDirect(value, kInsert);
        FDesc->ClearAllAttrValues();
        FDesc->SetDD_DOMAINNAME(t.Domain);
        FDesc->SetDD_DOMAINVALUE_KEY(cut);
        FDesc->SetDD_LANGUAGE_ID(DefaultRepoLanguageID());
        // The text is first cut to the domain's length and then to that of the column, so the
        // shorter of the two decides.
        FDesc->SetSHORT_DESC(t.Length > 0 ? text.left(t.Length) : text);
        SetLimited(*FDesc, "SHORT_DESC", FDesc->SHORT_DESC());
        FDescStmts->DBWriteDirect(*FDesc, kInsert);
    }
}

void TSiebelExtractorStep_DomainValue::AfterMoveCleanup()
{
    // The description statements are tied to the main statements of this move. The next run must
    // find the pointer empty to create new ones.
    FDescStmts.reset();
    FDesc.reset();
    FTargets.clear();
    TSiebelExtractorStep_SQLMoveBase::AfterMoveCleanup();
}

// ---- Tables -----------------------------------------------------------------------------------------

TSiebelExtractorStep_Table::TSiebelExtractorStep_Table() = default;
TSiebelExtractorStep_Table::~TSiebelExtractorStep_Table() = default;

const TEntityObjClassKW* TSiebelExtractorStep_Table::RepoEntityObjClass() const
{
    return ClassOf<TDD_Table>();
}

QStringList TSiebelExtractorStep_Table::WrittenAttributes() const
{
    return {"DD_TABLENAME", "PHYSICAL_TABLENAME", "DD_TABLETYPE", "TECH_DESC"};
}

void TSiebelExtractorStep_Table::ParamArraySizes(int& AMin, int& AMax) const
{
    AMin = AMax = FixArraySize();
}

void TSiebelExtractorStep_Table::InitSourceSQL()
{
    // Only active tables of the chosen repository are read. ROW_ID is fetched for the technical
    // description.
    SetSourceSQL(QStringLiteral("SELECT NAME,USER_NAME,DESC_TEXT,ROW_ID FROM ") + P() + QStringLiteral("S_TABLE") +
                 SiebelRepositoryWhere() + SiebelInactiveAnd() + QStringLiteral("%TESTA%ORDER BY NAME"));
}

void TSiebelExtractorStep_Table::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    // Waits for the first row for the same reason as the domain values: only then are the parent
    // statements known.
    if (!FDescStmts) {
        FDescStmts = NewStmts(FixArraySize() + 10, FixArraySize() + 10, AArrayStmts);
        FDesc = std::make_unique<TDD_Table_Desc>();
    }
    auto& t = static_cast<TDD_Table&>(*AEntObj);
    t.ClearAllAttrValues();
    const QString name = Column("NAME").trimmed();
    t.SetDD_TABLENAME(name);
    // Both names are the trimmed source name, neither upper-cased nor shortened.
    t.SetPHYSICAL_TABLENAME(name);
    t.SetDD_TABLETYPE(TDD_TableType::dd_tabletype_Transp);
    TTech_Desc_Memo memo;
    // Keeps the source's row id with the table, so the origin of the entry can still be found.
    memo.AddParam(QStringLiteral("ROW_ID"), Column("ROW_ID"));
    t.SetTECH_DESC(TechDesc(memo));
    FDesc->ClearAllAttrValues();
    FDesc->SetDD_TABLENAME(name);
    FDesc->SetDD_LANGUAGE_ID(DefaultRepoLanguageID());
    // The descriptions are cut to their columns, while the table name above is passed on uncut.
    SetLimited(*FDesc, "SHORT_DESC", Column("USER_NAME"));
    SetLimited(*FDesc, "LONG_DESC", Column("DESC_TEXT"));
    FDescStmts->DBWriteDirect(*FDesc, kInsert);
}

void TSiebelExtractorStep_Table::AfterMoveCleanup()
{
    // Clearing this pointer makes the next run build both the statements and the description
    // object again, since MapSourceRow tests only the statements.
    FDescStmts.reset();
    FDesc.reset();
    TSiebelExtractorStep_SQLMoveBase::AfterMoveCleanup();
}
