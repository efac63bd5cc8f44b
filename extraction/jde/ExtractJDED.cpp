// The JD Edwards extractor, the base of its XML steps and its database steps.
#include "ExtractJDEDSteps.h"


// ---- Registration -----------------------------------------------------------------------------------

void RegisterExtractJDEDClasses()
{
    RegisterExtractorClass(QStringLiteral("TExtractorJDED"), [] { return std::make_unique<TExtractorJDED>(); });
}

namespace {

// AText without blanks at either end, when every character is ASCII (where trimming and upper case
// mean what they mean to plain Latin letters).
bool AsciiTrimmed(const QString& AText, QStringView& ASpan)
{
    // Works on the UTF-16 units directly. The whole text is checked before any trimming, so one
    // character from 0x80 up, even at the very end, returns false and leaves ASpan as it was.
    const auto* p = reinterpret_cast<const char16_t*>(AText.utf16());
    qsizetype b = 0, e = AText.size();
    for (qsizetype i = 0; i < e; ++i)
        if (p[i] >= 0x80)
            return false;
    // Tab to carriage return and the space are the ASCII characters that QString::trimmed()
    // removes, so both ways of building a name trim alike.
    const auto blank = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
    while (b < e && blank(p[b]))
        ++b;
    while (e > b && blank(p[e - 1]))
        --e;
    // The span points into AText and owns nothing; it is valid only while that string lives
    // unchanged. A text of blanks gives an empty span.
    ASpan = QStringView(p + b, e - b);
    return true;
}

// The whole number of a text of nothing but at most 18 digits (none: 0); false for any other text.
bool PlainDigits(QStringView ASpan, qint64& AValue)
{
    // Eighteen digits stay below the qint64 limit of about 9.2 * 10^18, so the sum below cannot
    // overflow.
    if (ASpan.size() > 18)
        return false;
    AValue = 0;
    // Each digit shifts the value one place: "120" goes 1, 12, 120. A sign or an inner blank ends
    // it with false, and AValue then holds a partial number.
    for (const QChar c : ASpan) {
        if (c < u'0' || c > u'9')
            return false;
        AValue = AValue * 10 + (c.unicode() - u'0');
    }
    return true;
}

} // namespace

// The common case written into one buffer: ASCII texts, a length and an array number of plain digits. Any other
// input is left to the general rules (false).
static bool JDEDomainNameInOneBuffer(const QString& AClass, const QString& AType, const QString& ALength,
                                     const QString& AArrayNo, const QString& ADecimals, QString& AName)
{
    QStringView cls, type, length, arrayNo, dec;
    qint64 len = 0, array = 0;
    // An array number of more than nine digits is left to the general rules, because they read it
    // as an int: nine digits always fit, ten may not. All checks come before the first character
    // is written, so AName is unchanged on false.
    if (!AsciiTrimmed(AClass, cls) || !AsciiTrimmed(AType, type) || !AsciiTrimmed(ALength, length) ||
        !AsciiTrimmed(AArrayNo, arrayNo) || !AsciiTrimmed(ADecimals, dec) || !PlainDigits(length, len) ||
        arrayNo.size() > 9 || !PlainDigits(arrayNo, array))
        return false;
    char16_t buf[160];
    // The 40 covers everything besides the three texts: at most 18 digits of length, 9 of array
    // number, one padding zero for the decimals and a handful of separators. A longer input goes
    // to the general rules instead of overrunning the buffer.
    const qsizetype most = cls.size() + type.size() + dec.size() + 40;
    if (most > qsizetype(std::size(buf)))
        return false;
    qsizetype n = 0;
    // Changing only a to z is enough here, since the spans are known to be ASCII.
    const auto upper = [&](QStringView AText) {
        for (const QChar c : AText) {
            const char16_t u = c.unicode();
            buf[n++] = u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u;
        }
    };
    // Fills with zeros on the left up to AWidth: "15" with width 5 becomes "00015". A text already
    // as long or longer is written whole, never cut.
    const auto padded = [&](QStringView AText, qsizetype AWidth) {
        for (qsizetype i = AText.size(); i < AWidth; ++i)
            buf[n++] = u'0';
        for (const QChar c : AText)
            buf[n++] = c.unicode();
    };
    upper(cls);
    if (!cls.isEmpty())
        buf[n++] = u'_';
    upper(type);
    // Nothing has been written only when class and type are both empty; the name then starts with
    // U.
    if (n == 0)
        buf[n++] = u'U';
    char16_t digits[20];
    // The digits are produced last one first, so they fill the array from its end. The do loop
    // runs at least once, which makes a length of 0 the digit "0" and, padded, "00000".
    qsizetype d = std::size(digits);
    do {
        digits[--d] = char16_t(u'0' + len % 10);
        len /= 10;
    } while (len > 0);
    padded(QStringView(digits + d, qsizetype(std::size(digits)) - d), 5);
    // The decimals are copied as text and not read as a number: "2" gives "_02", and an empty text
    // gives no part at all.
    if (!dec.isEmpty()) {
        buf[n++] = u'_';
        padded(dec, 2);
    }
    // An array number of 0 or an empty one adds nothing; 12 adds "_A12".
    if (array > 0) {
        buf[n++] = u'_';
        buf[n++] = u'A';
        d = std::size(digits);
        do {
            digits[--d] = char16_t(u'0' + array % 10);
            array /= 10;
        } while (array > 0);
        for (; d < qsizetype(std::size(digits)); ++d)
            buf[n++] = digits[d];
    }
    // Class "qty", type "P", length "15", decimals "2" and array number "12" end as
    // QTY_P00015_02_A12; without the class it would be P00015_02_A12.
    AName = QString(reinterpret_cast<const QChar*>(buf), n);
    return true;
}

// The domain step and the data element step both take their names from here, which is what makes
// an element's domain name match the domain's own row. A change to the format has to be made in
// the one-buffer way and in the general rules alike.
QString JDEDomainName(const QString& AClass, const QString& AType, const QString& ALength, const QString& AArrayNo,
                      const QString& ADecimals)
{
    // The usual name (ASCII texts, a length and an array number of plain digits) goes into one buffer; the
    // general rules below give any other.
    QString name;
    if (JDEDomainNameInOneBuffer(AClass, AType, ALength, AArrayNo, ADecimals, name))
        return name;
    QString n = AClass.trimmed().toUpper();
    if (!n.isEmpty())
        n += u'_';
    n += AType.trimmed().toUpper();
    if (n.isEmpty())
        n = QStringLiteral("U");
    // A length that is not a number counts as 0 here, as toLongLong() returns 0 when it fails.
    n += PadLeft(QString::number(ALength.trimmed().toLongLong()), 5);
    const QString dec = ADecimals.trimmed();
    if (!dec.isEmpty())
        n += u'_' + PadLeft(dec, 2);
    // Text that is no int gives 0 and so no array part; the same goes for a negative number.
    const int arrayNo = AArrayNo.trimmed().toInt();
    if (arrayNo > 0)
        n += QStringLiteral("_A") + QString::number(arrayNo);
    return n;
}

// ---- TExtractorJDED ---------------------------------------------------------------------------------

void TExtractorJDED::BuildExtractorSteps()
{
    AddExtractorStep<TExtractorStep_LogSourceDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_ClearAffectedRepoDDTables>(true);
    AddExtractorStep<TExtractorStep_LogRepoDBPhysConnect>(true);
    AddExtractorStep<TExtractorStep_PrepareRepoEnvironment>(true);
    AddExtractorStep<TExtractorStep_DD_Languages>(true);
    AddExtractorStep<TExtractorStep_RepoLanguages_InitFromDB_DD_Languages>(true);
    // The start of this step also sets the table step reading ahead, see BeforeStep, so it has to
    // stay in front of the table step for that to gain anything.
    AddExtractorStep<TExtractorStepJDED_ReadDomainDB>(true);
    AddExtractorStep<TExtractorStepJDED_ReadDataElementDB>(true);
    AddExtractorStep<TExtractorStepJDED_ReadDataElementDescDB>(true);
    AddExtractorStep<TExtractorStepJDED_ReadTableXML>(true);
    AddExtractorStep<TExtractorStep_Check_DD_Domain_DD_Lookup_EntityName>(true);
    AddExtractorStep<TExtractorStepJDED_ReadViewXML>(true);
    AddExtractorStep<TExtractorStepJDED_ReadSysCodeXML>(true);
    // Needs the data element step before it: it looks up each text's data item in DD_DATAELEMENT
    // and drops the texts of items not found there.
    AddExtractorStep<TExtractorStepJDED_ReadDataElementLongDescDB>(true);
    // The data element text step looks for this step among the later selected ones and writes
    // unique names itself only if it finds it; moved ahead of that step, it would no longer be
    // found.
    AddExtractorStep<TExtractorStep_ReorgAfterExtract>(true);
    AddExtractorStep<TExtractorStep_GenerateRelatsRuleBasedXLS>(false);
    AddExtractorStep<TExtractorStep_GenerateRelatsExtended>(true);
}

bool TExtractorJDED::DoExtractLanguagesCheck(QString& AErrorString)
{
    if (!TExtractorBase::DoExtractLanguagesCheck(AErrorString))
        return false;
    TExtractLanguageList& langs = ExtractLanguages();
    if (!langs.HasExactlyOneSelectedLanguage()) {
        AErrorString = ERPTypeAsDispStringLong(TERPType::ERPTypeJDED) +
                       QStringLiteral(" supports exactly one language, please check your extraction wizard language "
                                      "options");
        return false;
    }
    // The single selected language is made the default before the default is tested, so the user
    // need not mark it. The steps write their texts under that default language.
    langs.SetDefaultLanguageForExactlyOneSelected();
    if (!langs.HasDefaultLanguage()) {
        AErrorString = QStringLiteral("no default language found (please mark one as default)");
        return false;
    }
    return true;
}

bool TExtractorJDED::DoSourceConnectionCheck(QString& AErrorString, bool AForceTest)
{
    if (!TExtractorBase::DoSourceConnectionCheck(AErrorString, AForceTest))
        return false;
    // Besides the database the source includes a directory of XML files, so the connection counts
    // as good only when both pass. Missing repository settings also fail the check.
    return TalvexRepoSetting && TalvexRepoSetting->SourceJDEXMLDirectoryCheck(AErrorString);
}

// The transaction is moved out of the member before the commit, so the member is already empty if
// Commit() throws and a later call does not try it again. With no shared transaction the call does
// nothing.
void TExtractorJDED::EndSharedTransaction()
{
    // As a step's own transaction that could not be committed: nothing of it stays half done.
    if (const std::unique_ptr<DacTransaction> shared = std::move(FSharedTransaction))
        shared->Commit();
}

void TExtractorJDED::BeforeStep(TExtractorStepBase* AStep, bool& AContinue)
{
    // In the order of BuildExtractorSteps the domains, data elements and their texts can share one
    // transaction, which the table step ends. Views, system codes and long texts can share the
    // next, which the reorganisation step ends.
    TExtractorBase::BeforeStep(AStep, AContinue);
    // Each of these steps writes a few thousand rows: a commit of its own costs it about as much as its
    // writes. The table step (its own way back after a refused row around its index builds) and every step of
    // another kind (the clean-up begins transactions of its own) come after a commit.
    const bool shares = SetBasedWays() && !IsTestRun() &&
                        (dynamic_cast<TExtractorStepJDED_ReadDomainDB*>(AStep) ||
                         dynamic_cast<TExtractorStepJDED_ReadDataElementDB*>(AStep) ||
                         dynamic_cast<TExtractorStepJDED_ReadDataElementDescDB*>(AStep) ||
                         dynamic_cast<TExtractorStepJDED_ReadViewXML*>(AStep) ||
                         dynamic_cast<TExtractorStepJDED_ReadSysCodeXML*>(AStep) ||
                         dynamic_cast<TExtractorStepJDED_ReadDataElementLongDescDB*>(AStep));
    if (!shares)
        EndSharedTransaction();
    // Set before the early return below, so that the flag fits each step and not just the domain
    // step.
    FStepShares = shares;
    if (!AContinue || !dynamic_cast<TExtractorStepJDED_ReadDomainDB*>(AStep))
        return;
    // Tables are read ahead from the start of the domain step, so this can go on while the smaller
    // steps run. It is not begun when the run is not to continue.
    for (int i = 0; i < ExtractorSteps().ExtractorStepsCount(); ++i)
        if (auto* tables = dynamic_cast<TExtractorStepJDED_ReadTableXML*>(ExtractorSteps().ExtractorSteps(i)))
            tables->ReadTablesAhead();
}

bool TExtractorJDED::EndRunTransaction()
{
    // A run that stopped within steps sharing a transaction keeps what they wrote.
    FStepShares = false;
    // The flag is cleared first, so nothing after this point counts as a sharing step; the commit
    // itself is handed over as a function for the logged way of ending a run.
    return EndRunTransactionLogged([this] { EndSharedTransaction(); });
}

void TExtractorJDED::AfterRun()
{
    // Commits first, then drops what was read ahead, which may still be there if the run stopped
    // before the table step. The base class comes last.
    EndRunTransaction();
    for (int i = 0; i < ExtractorSteps().ExtractorStepsCount(); ++i)
        if (auto* tables = dynamic_cast<TExtractorStepJDED_ReadTableXML*>(ExtractorSteps().ExtractorSteps(i)))
            tables->DropTablesAhead();
    TExtractorBase::AfterRun();
}

std::unique_ptr<QStringList> TExtractorJDED::SourceGrantTableNameList() const
{
    // These are the tables the database steps select from: F9210 for domains and data elements,
    // F9202 for the short texts, F00165 for the long ones. A step that reads another table needs
    // it added here.
    return std::make_unique<QStringList>(QStringList{"F9210", "F9202", "F00165"});
}

std::set<TSQLServerTypeKW> TExtractorJDED::SourceSQLServerTypeSet() const
{
    std::set<TSQLServerTypeKW> set = TExtractorBase::SourceSQLServerTypeSet();
    set.insert(TSQLServerTypeKW::SQLServerAccess);
    return set;
}

// ---- TExtractorStepJDED -----------------------------------------------------------------------------

TExtractorStepJDED::TExtractorStepJDED() = default;
TExtractorStepJDED::~TExtractorStepJDED() = default;

TExtractorJDED* TExtractorStepJDED::JDEExtractor() const
{
    // Gives null when the step runs under an extractor of another class.
    return dynamic_cast<TExtractorJDED*>(Extractor());
}

QString TExtractorStepJDED::DefaultLanguageRepoID() const
{
    return DefaultLanguageOf(Extractor());
}

// The result belongs to the cache. It can be pushed out by later calls for other tables, so a
// caller must not keep the pointer across them. Null means the repository has no such table.
TDD_Table* TExtractorStepJDED::GetCachedTable(const QString& ATableName)
{
    for (const auto& t : FDD_TableCacheList)
        if (t->DD_TABLENAME() == ATableName)
            return t.get();
    auto table = std::make_unique<TDD_Table>();
    table->SetDD_TABLENAME(ATableName);
    TEnt::DBRead(*table, &RepoConnection());
    TDD_Table* result = nullptr;
    // Only tables that were found are kept; a missing one is looked up in the repository again at
    // each request.
    if (table->Found()) {
        result = table.get();
        FDD_TableCacheList.push_back(std::move(table));
    } else
        ReportMissingTable(ATableName);
    // The table loaded longest ago goes first, however often it was used, since a hit does not
    // move an entry. The new table stands at the back and is the last to go.
    while (static_cast<int>(FDD_TableCacheList.size()) > TableCacheSize)
        FDD_TableCacheList.pop_front();
    return result;
}

bool TExtractorStepJDED::GetCachedTablePrefix(const QString& ATableName, QString& APrefix)
{
    APrefix.clear();
    TDD_Table* t = GetCachedTable(ATableName);
    if (!t)
        return false;
    // An empty prefix with a result of true means the table exists but has none noted; only false
    // means the table is missing.
    APrefix = t->TEMP_EXTRACT_INFO2();
    return true;
}

void TExtractorStepJDED::ReportMissingTable(const QString& ATableName)
{
    // Only the last missing name is remembered, so a run of references to one table gives one
    // note. Missing A, A, B, A gives three notes: A, B, A.
    if (ATableName == FDD_TableCacheLastMissingTableName)
        return;
    Note(QStringLiteral("cannot find table ") + TalvexQuoted(ATableName) +
         QStringLiteral(" referenced in XML-File ... skipped)"));
    FDD_TableCacheLastMissingTableName = ATableName;
}

void TExtractorStepJDED::Note(const QString& AText)
{
    if (FHoldNotes)
        FHeldNotes << AText;
    else
        LogInfo(AText);
}

// Between this call and GiveNotes or ForgetNotes, notes are collected instead of logged. Calling
// it again starts an empty list and loses what was held.
void TExtractorStepJDED::HoldNotes()
{
    FHeldNotes.clear();
    FHoldNotes = true;
}

void TExtractorStepJDED::GiveNotes()
{
    FHoldNotes = false;
    // The list is emptied before the first note is logged, so no note can be given twice.
    const QStringList notes = std::exchange(FHeldNotes, {});
    for (const QString& n : notes)
        LogInfo(n);
}

void TExtractorStepJDED::ForgetNotes()
{
    FHoldNotes = false;
    FHeldNotes.clear();
}

void TExtractorStepJDED::ClearTableCache()
{
    FDD_TableCacheList.clear();
    // Clearing the remembered name too lets a table that is still missing be reported again after
    // the cache starts afresh.
    FDD_TableCacheLastMissingTableName.clear();
}

std::unique_ptr<TDBArrayStmtsForEntObjKW> TExtractorStepJDED::NewStmts(int ASize, TDBArrayStmtsForEntObjKW* AParent)
{
    auto stmts = std::make_unique<TDBArrayStmtsForEntObjKW>(&RepoConnection(), ASize, ASize);
    BindParamArrayErrors(*stmts);
    if (AParent)
        stmts->SetParentCachedStmts(AParent);
    return stmts;
}


// ALoad may run twice, first with true and then with false, so it must begin from nothing each
// time and leave no rows behind when it throws TDirectRefused. Any other exception passes through
// without a second try.
void TExtractorStepJDED::LoadDirectFirst(const QString& AAgainText, const std::function<void(bool)>& ALoad)
{
    if (DirectWritesPossible(*this)) {
        try {
            ALoad(true);
            return;
        } catch (const TDirectRefused& e) {
            LogInfo(AAgainText, QString::fromUtf8(e.what()));
        }
    }
    ALoad(false);
}


// ---- The database steps -----------------------------------------------------------------------------

TExtractorJDED* TExtractorStepJDED_SQLMoveBase::JDEExtractor() const
{
    return dynamic_cast<TExtractorJDED*>(Extractor());
}

void TExtractorStepJDED_SQLMoveBase::WriteDirect(TEntityObjKW& AObj, bool& ASkip)
{
    if (!FDirectRun || ASkip)
        return;
    // Setting ASkip afterwards tells the move loop that the row is done; otherwise it would be
    // written a second time by the bulk statements. Outside a direct run the row is left to them.
    WriteDirectRow(RepoConnection(), FDirect, AObj);
    ASkip = true;
}

void TExtractorStepJDED_SQLMoveBase::AfterMoveLoop(TEntityObjKW*)
{
    // Before the step counts the rows of its table.
    if (FDirect)
        FDirect->Flush();
}

void TExtractorStepJDED_SQLMoveBase::DoExtract()
{
    // Direct writes need the step's own transaction: a failure takes back everything the step wrote.
    if (HasDirectWrites() && !IsTestOrExportSourceFileRun() && SetBasedWays() && RepoFreeForStep(*this)) {
        // The remembered columns belong to one pass over the source, so each of the two passes
        // starts with an empty list.
        FFoundColumns.clear();
        TSQLiteRepoWriteScope scope(*this);
        FDirectRun = true;
        try {
            TExtractorStep_SQLMoveBase::DoExtract();
            FDirectRun = false;
            // The direct writer is released before the commit, while its transaction is still
            // open.
            FDirect.reset();
            scope.Commit();
            return;
        } catch (const TDirectRefused& e) {
            LogInfo(QStringLiteral("The rows are read again and written through the bulk statements"),
                    QString::fromUtf8(e.what()));
        } catch (...) {
            // The ordinary way meets the same failure and keeps what it always kept; after an error that ended
            // the transaction it may not run.
            if (RepoTransactionLost())
                throw;
        }
        // The scope above ends uncommitted with this block, before the second pass opens its own,
        // so the ordinary way does not meet rows of the failed one.
        FDirectRun = false;
        FDirect.reset();
    }
    FFoundColumns.clear();
    TSQLiteRepoWriteScope scope(*this);
    try {
        TExtractorStep_SQLMoveBase::DoExtract();
    } catch (...) {
        // Unlike the direct way, a failure here does not simply drop the scope: CommitAfterError
        // decides about the rows already written, and the error still goes on to the caller.
        CommitAfterError(scope);
        throw;
    }
    scope.Commit();
}

db::Field& TExtractorStepJDED_SQLMoveBase::SourceField(db::Field*& APtr, const char* AColumn)
{
    // The column is searched by name once and then reached through APtr for each further row. The
    // pointer belongs to the open query, which is why every step sets its pointers to null in
    // AfterMoveCleanup.
    if (!APtr) {
        APtr = SourceQuery().FindField(QLatin1String(AColumn));
        if (!APtr)
            SchemabankError(QStringLiteral("Source column ") + QLatin1String(AColumn) +
                            QStringLiteral(" not found in: ") + SourceQuery().SQLText().trimmed());
    }
    return *APtr;
}

QString TExtractorStepJDED_SQLMoveBase::SourceText(db::Field*& APtr, const char* AColumn)
{
    // Two ways lead to the value: through the query's field, where a null becomes an empty text,
    // or through the open source rows, where APtr stays unused.
    if (!SourceRowsOpen()) {
        db::Field& f = SourceField(APtr, AColumn);
        return f.IsNull() ? QString() : f.AsString();
    }
    // Compares the addresses of the names, not their letters, so the check costs little per row.
    // The same name at another address is merely looked up once more. The list keeps the pointers,
    // so AColumn must be a literal or live as long.
    if (std::find(FFoundColumns.cbegin(), FFoundColumns.cend(), AColumn) == FFoundColumns.cend()) {
        if (SourceRowsColumnIndex(QLatin1String(AColumn)) < 0)
            SchemabankError(QStringLiteral("Source column ") + QLatin1String(AColumn) +
                            QStringLiteral(" not found in: ") + SourceQuery().SQLText().trimmed());
        FFoundColumns.push_back(AColumn);
    }
    return SourceColumnText(AColumn);
}

QString TExtractorStepJDED_SQLMoveBase::DefaultLanguageRepoID() const
{
    return DefaultLanguageOf(Extractor());
}

// Domains.

TExtractorStepJDED_ReadDomainDB::TExtractorStepJDED_ReadDomainDB() = default;
TExtractorStepJDED_ReadDomainDB::~TExtractorStepJDED_ReadDomainDB() = default;

void TExtractorStepJDED_ReadDomainDB::InitSourceSQL()
{
    // The order brings rows of the same class, type, length and array number together, which the
    // comparison with the remembered domain in MapSourceRow needs. %TESTW% is used where the
    // statement has no WHERE of its own, %TESTA% where it has one.
    SetSourceSQL(QStringLiteral("SELECT DISTINCT FRCLAS, FRDTAT, FRDTAS, FRCDEC, FRARRN FROM ") +
                 SourceTableOwnerPrefix() +
                 QStringLiteral("F9210%TESTW%ORDER BY FRCLAS, FRDTAT, FRDTAS, FRARRN, FRCDEC"));
}

const TEntityObjClassKW* TExtractorStepJDED_ReadDomainDB::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_Domain>();
}

void TExtractorStepJDED_ReadDomainDB::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    auto& dom = static_cast<TDD_Domain&>(*AEntObj);
    if (!FDD_DomainMyBeDoubled)
        FDD_DomainMyBeDoubled = std::make_unique<TDD_Domain>();
    const QString cls = SourceText(FSourceFldPtrClassName, "FRCLAS");
    const QString type = SourceText(FSourceFldPtrType, "FRDTAT");
    const QString length = SourceText(FSourceFldPtrLength, "FRDTAS");
    const QString dec = SourceText(FSourceFldPtrDec, "FRCDEC");
    const QString arrayNo = SourceText(FSourceFldPtrArrayMemberNo, "FRARRN");
    dom.ClearAllAttrValues();
    dom.SetDD_DOMAINNAME(JDEDomainName(cls, type, length, arrayNo, dec));
    dom.SetDD_DATATYPE_ERP(type.trimmed().toUpper());
    dom.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    // Blank or unreadable numbers become 0, as toInt() returns 0 on failure.
    dom.SetDATA_LENGTH(length.trimmed().toInt());
    dom.SetDATA_DECIMALS(dec.trimmed().toInt());
    dom.EvalDD_DataType();
    auto& last = static_cast<TDD_Domain&>(*FDD_DomainMyBeDoubled);
    // DISTINCT compares the raw columns, but the name is built from trimmed upper case texts, so
    // two different rows such as types "p" and "P" can give one name. A row with the remembered
    // name is skipped.
    if (dom.DD_DOMAINNAME().isEmpty() || dom.DD_DOMAINNAME() == last.DD_DOMAINNAME()) {
        ASkip = true;
        return;
    }
    if (dom.DATA_DECIMALS() == 0)
        dom.AssignTo(last);
}

void TExtractorStepJDED_ReadDomainDB::AfterMoveCleanup()
{
    FDD_DomainMyBeDoubled.reset();
    FSourceFldPtrClassName = FSourceFldPtrType = FSourceFldPtrLength = FSourceFldPtrDec = FSourceFldPtrArrayMemberNo =
        nullptr;
}

// Data elements.

void TExtractorStepJDED_ReadDataElementDB::InitSourceSQL()
{
    SetSourceSQL(QStringLiteral("SELECT FRDTAI, FRCLAS, FRDTAT, FRDTAS, FRCDEC, FRARRN FROM ") +
                 SourceTableOwnerPrefix() + QStringLiteral("F9210%TESTW%ORDER BY FRDTAI"));
}

const TEntityObjClassKW* TExtractorStepJDED_ReadDataElementDB::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_DataElement>();
}

void TExtractorStepJDED_ReadDataElementDB::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW*)
{
    auto& de = static_cast<TDD_DataElement&>(*AEntObj);
    de.ClearAllAttrValues();
    // Upper case and without trailing blanks, just as the text step writes it, so that both rows
    // carry the same key. Leading blanks are kept.
    de.SetDD_DATAELEMENTNAME(TrimRight(SourceText(FSourceFldDataElementName, "FRDTAI").toUpper()));
    de.SetDD_DOMAINNAME(
        JDEDomainName(SourceText(FSourceFldPtrClassName, "FRCLAS"), SourceText(FSourceFldPtrType, "FRDTAT"),
                      SourceText(FSourceFldPtrLength, "FRDTAS"), SourceText(FSourceFldPtrArrayMemberNo, "FRARRN"),
                      SourceText(FSourceFldPtrDec, "FRCDEC")));
    de.SetDD_ORIGIN(TDD_ObjectOriginType::dd_ObjectOrginType_ERP);
    // Comes last because a direct write takes the row as it stands; a value set after it would be
    // lost.
    WriteDirect(de, ASkip);
}

void TExtractorStepJDED_ReadDataElementDB::AfterMoveCleanup()
{
    FSourceFldDataElementName = FSourceFldPtrClassName = FSourceFldPtrType = FSourceFldPtrLength = FSourceFldPtrDec =
        FSourceFldPtrArrayMemberNo = nullptr;
}

// Data element texts.

TExtractorStepJDED_ReadDataElementDescDB::TExtractorStepJDED_ReadDataElementDescDB() = default;
TExtractorStepJDED_ReadDataElementDescDB::~TExtractorStepJDED_ReadDataElementDescDB() = default;

// The unique-name pass names each row after its text and renames the duplicates; a name written here that the
// pass would not give (the text changed by a later pass or a repair) is written again by the pass, as every
// name was before.
void TExtractorStepJDED_ReadDataElementDescDB::DoExtract()
{
    // Names are worth making only if the reorganisation step is still to run and will check them;
    // otherwise the rows go out without one.
    const bool names = !IsTestOrExportSourceFileRun() && SetBasedWays() &&
                       SelectedLater([](const TExtractorStepBase* s) {
                           return dynamic_cast<const TExtractorStep_ReorgAfterExtract*>(s) != nullptr;
                       });
    // The names worked out as the pass works them out, on the texts' bytes where the rules allow.
    FNames = names ? std::make_unique<TLogicalNameMaker>() : nullptr;
    // The guard drops the name maker on every way out, also when the extraction throws.
    auto off = qScopeGuard([this] { FNames.reset(); });
    TExtractorStepJDED_SQLMoveBase::DoExtract();
}

void TExtractorStepJDED_ReadDataElementDescDB::InitSourceSQL()
{
    // Only the general text of an item is taken: FRLNGP and FRSYR must be blank or null. One
    // blank, two blanks and null are all listed because a source may hold any of them.
    SetSourceSQL(QStringLiteral("SELECT FRDTAI, FRCH1, FRCH2, FRDSCR FROM ") + SourceTableOwnerPrefix() +
                 QStringLiteral("F9202 WHERE (FRLNGP='  ' OR FRLNGP=' ' OR FRLNGP IS NULL) AND (FRSYR='  ' OR "
                                "FRSYR=' ' OR FRSYR IS NULL)%TESTA%ORDER BY FRDTAI"));
}

const TEntityObjClassKW* TExtractorStepJDED_ReadDataElementDescDB::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_DataElement_Desc>();
}

void TExtractorStepJDED_ReadDataElementDescDB::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip,
                                                            TDBArrayStmtsForEntObjKW*)
{
    auto& d = static_cast<TDD_DataElement_Desc&>(*AEntObj);
    d.ClearAllAttrValues();
    d.SetDD_DATAELEMENTNAME(TrimRight(SourceText(FSourceFldDataElementName, "FRDTAI").toUpper()));
    // The name is part of the row's key, so a row without one is dropped before anything else is
    // worked out.
    if (d.DD_DATAELEMENTNAME().isEmpty()) {
        ASkip = true;
        return;
    }
    d.SetDD_LANGUAGE_ID(DefaultLanguageRepoID());
    d.SetSHORT_DESC(SourceText(FSourceFldDataElementDesc, "FRDSCR").trimmed());
    // The text is cut to its allowed length before the name is made from it, so the name rests on
    // the text as it is stored.
    LimitDescTexts(d);
    if (FNames) {
        const QByteArray text = d.SHORT_DESC().toUtf8();
        QString name;
        QByteArray utf8;
        // The view points into the byte array above, which therefore has to live until Make
        // returns.
        FNames->Make(std::string_view(text.constData(), static_cast<size_t>(text.size())), name, utf8);
        d.SetLOGICAL_UNIQUENAME(name);
    }
    WriteDirect(d, ASkip);
}

void TExtractorStepJDED_ReadDataElementDescDB::AfterMoveCleanup()
{
    FSourceFldDataElementName = FSourceFldDataElementDesc = nullptr;
}

// Long texts.

TExtractorStepJDED_ReadDataElementLongDescDB::TExtractorStepJDED_ReadDataElementLongDescDB() = default;
TExtractorStepJDED_ReadDataElementLongDescDB::~TExtractorStepJDED_ReadDataElementLongDescDB() = default;

void TExtractorStepJDED_ReadDataElementLongDescDB::InitSourceSQL()
{
    const QString table = SourceTableOwnerPrefix() + QStringLiteral("F00165");
    // A condition that is never true returns no rows but still describes the columns, so the name
    // of the text column can be found without reading data. GDTXVC is preferred when both exist.
    SetSourceSQL(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 0=1"));
    OpenSourceQuery();
    if (SourceQuery().FindField(QStringLiteral("GDTXVC")))
        FSourceFieldNameText = QStringLiteral("GDTXVC");
    else if (SourceQuery().FindField(QStringLiteral("GDTXFT")))
        FSourceFieldNameText = QStringLiteral("GDTXFT");
    SourceQuery().Close();
    if (FSourceFieldNameText.isEmpty())
        SchemabankError(QStringLiteral("Cannot find the necessary fields to extract the long description "
                                       "texts\r\n(table F00165, Fields GDTXVC or GDTXFT)!"));
    // Only keys ending in three bars are taken; MapSourceRow cuts the item name off at the first
    // bar.
    SetSourceSQL(QStringLiteral("SELECT GDTXKY,") + FSourceFieldNameText + QStringLiteral(" FROM ") + table +
                 QStringLiteral(" WHERE GDOBNM = 'GT92002' AND GDTXKY like '%|||' AND GDLNGP = '  '%TESTA%"));
}

const TEntityObjClassKW* TExtractorStepJDED_ReadDataElementLongDescDB::RepoEntityObjClass() const
{
    return EntityObjClassOf<TDD_DataElement_Desc>();
}

QString TExtractorStepJDED_ReadDataElementLongDescDB::LongTextFromSource(const QString& AText)
{
    QString t = AText;
    // Only texts with an RTF header are converted. Their line breaks become blanks first, so they
    // do not end up as breaks in the plain text.
    if (t.contains(QLatin1String("{\\rtf1")))
        t = RTFToPlainText(QString(t).replace(QStringLiteral("\r\n"), QStringLiteral(" ")));
    t = S_TrimLineBreaks(t);
    // Only one closing '^' is removed: "Unit cost^" becomes "Unit cost", while "Unit cost^^" keeps
    // the first.
    if (t.endsWith(u'^'))
        t.chop(1);
    return t;
}

void TExtractorStepJDED_ReadDataElementLongDescDB::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip,
                                                                TDBArrayStmtsForEntObjKW*)
{
    auto& d = static_cast<TDD_DataElement_Desc&>(*AEntObj);
    // Runs for the first row only. The list serves all later rows, and so does the choice of
    // active attributes, which relies on the same object being passed in each time.
    if (!FDD_DataElement_DescListSearch) {
        FDD_DataElement_DescListSearch = std::make_unique<QStringList>();
        // The data items the texts may belong to, read as the XML steps read the repository.
        ReadRepoRows(
            QStringLiteral("SELECT DD_DATAELEMENTNAME from DD_DATAELEMENT ORDER BY DD_DATAELEMENTNAME"),
            [this](const auto& f) { *FDD_DataElement_DescListSearch << f(0); }, SetBasedWays());
        // Sorted again although the query orders it: the database may sort by other rules than
        // QString, and binary_search below needs exactly QString's order.
        std::sort(FDD_DataElement_DescListSearch->begin(), FDD_DataElement_DescListSearch->end());
        // With just the key and LONG_DESC active, the row changes the long text and leaves the
        // short text and name written by the earlier step alone.
        d.SetAllAttrInActive();
        d.SetAllPKAttrActive();
        Attr(d, "LONG_DESC")->SetActive(true);
    }
    // Every row counts as skipped until the end of the method, so each early return below drops
    // it.
    ASkip = true;
    const QString key = SourceText(FSourceFldGDTXKY, "GDTXKY");
    const qsizetype bar = key.indexOf(u'|');
    if (bar < 0)
        return;
    d.ClearAllAttrValues();
    // The key "ITEM|||" has its first bar at position 4 and gives "ITEM". The name must then match
    // a data element exactly, case included.
    d.SetDD_DATAELEMENTNAME(key.left(bar));
    d.SetDD_LANGUAGE_ID(DefaultLanguageRepoID());
    if (!std::binary_search(FDD_DataElement_DescListSearch->cbegin(), FDD_DataElement_DescListSearch->cend(),
                            d.DD_DATAELEMENTNAME()))
        return;
    const QString text = LongTextFromSource(
        S_FieldAsText(SourceField(FSourceFldText, FSourceFieldNameText == u"GDTXVC" ? "GDTXVC" : "GDTXFT")));
    // Checked after the conversion, because an RTF text can consist of nothing but formatting.
    if (text.trimmed().isEmpty())
        return;
    Attr(d, "LONG_DESC")
        ->SetAsStringLimitedToDomLen(text, TalvexRepoSetting && TalvexRepoSetting->RepoServerIsUTF8(), 0);
    LimitDescTexts(d);
    ASkip = false;
}

void TExtractorStepJDED_ReadDataElementLongDescDB::AfterMoveCleanup()
{
    FSourceFldGDTXKY = FSourceFldText = nullptr;
    // InitSourceSQL sets the name only when it finds a column and then tests for an empty one; a
    // name left from an earlier run would hide that neither column exists.
    FSourceFieldNameText.clear();
    FDD_DataElement_DescListSearch.reset();
}
