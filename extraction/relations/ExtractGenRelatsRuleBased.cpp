// Rule-based generation: each rule names a parent table, a child table and the child fields (or leaves
// them to the parent's key); the rules are checked as a whole first, then each valid rule gives one
// relationship, and a rule that does not fit the loaded dictionary is a warning.
#include "ExtractGenRelats.h"

#include "connections/kwADx.h"
#include "dac/DacSQLiteCursor.h"
#include "utils/kwError.h"

#include <algorithm>

using S = TERP_TempGenerateRelatsRuleBased_SpecialRuleType;

namespace {

// Accepts only ASCII letters, digits, '.' and '_', so an umlaut, a space or a leading '+' fails.
// An empty token fails too, which the loop alone would let through.
bool IsNameToken(const QString& AToken)
{
    if (AToken.isEmpty())
        return false;
    for (QChar c : AToken) {
        const char16_t u = c.unicode();
        const bool ok =
            u == u'.' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
        if (!ok)
            return false;
    }
    return true;
}

bool IsQuoted(const QString& AToken)
{
    // The size check keeps a single quote character from counting as both the opening and the
    // closing one.
    return AToken.size() >= 2 && AToken.startsWith(u'\'') && AToken.endsWith(u'\'');
}

// The cast is unchecked, so the list must hold nothing but TDD_Relationship objects. The reference
// points at the list's own object: what CheckRules changes through it is what ExecuteInternal
// later reads.
TDD_Relationship& RuleAt(TDD_RelationshipList& AList, int AIndex)
{
    return *static_cast<TDD_Relationship*>(AList.GetEntityObj(AIndex));
}

// The names a one-column statement gives for the table ATable, in the statement's order.
QStringList ReadNames(DacSQLiteCursor& ACursor, const QString& ATable)
{
    // The cursor is shared by all reads of its statement, so it is rewound before a new table name
    // is bound, and again after the last row so that no read stays open between rules.
    ACursor.Reset();
    ACursor.BindText(1, ATable);
    QStringList names;
    while (ACursor.Next())
        names << ACursor.Str(0);
    ACursor.Reset();
    return names;
}

} // namespace

// Constructor and destructor are defined here because DacSQLiteCursor is a complete type at this
// point, which a unique_ptr needs in order to destroy its object.
TExtractorStep_GenerateRelatsRuleBased::TExtractorStep_GenerateRelatsRuleBased() = default;
TExtractorStep_GenerateRelatsRuleBased::~TExtractorStep_GenerateRelatsRuleBased() = default;

// Turns the rule's text into one entry per position. "A;*;B" gives "A", "", "B": the empty entry
// holds the place of a key position without a child field.
QStringList TExtractorStep_GenerateRelatsRuleBased::BuildChildFieldList(const QString& AChildFieldNames)
{
    QStringList out;
    // Splitting an empty string would give one empty entry. CheckChildFieldList needs a truly
    // empty list here, since that is its sign to start from the parent's key.
    if (AChildFieldNames.isEmpty())
        return out;
    for (const QString& t : AChildFieldNames.split(u';'))
        out << (t == u"*" ? QString() : t);
    return out;
}

// Separates the option tokens from the field names: "+REPLLAST;X" leaves "X" as the text and one
// entry in the option set. It stops at the first bad rule, and the caller then applies none. Run
// it once per loaded list: a second run would clear the options and no longer find their tokens in
// the text.
bool TExtractorStep_GenerateRelatsRuleBased::CheckRules(TDD_RelationshipList& ARules)
{
    const bool psoft = ExtractorERPType() == TERPType::ERPTypePSoft;
    for (int i = 0; i < ARules.Count(); ++i) {
        TDD_Relationship& rule = RuleAt(ARules, i);
        if (rule.DD_PARENT_TABLENAME().isEmpty()) {
            LogError(rule.ERP_TempGenerateRelatsRuleBased_RuleAsText() + QStringLiteral(" / parent tablename empty!"));
            return false;
        }
        if (rule.DD_CHILD_TABLENAME().isEmpty()) {
            LogError(rule.ERP_TempGenerateRelatsRuleBased_RuleAsText() + QStringLiteral(" / child tablename empty!"));
            return false;
        }
        auto& options = rule.ERP_TempGenerateRelatsRuleBased_SpecialRules;
        options.clear();
        QStringList kept;
        for (const QString& t : rule.ERP_TempGenerateRelatsRuleBased_ChildFieldNames.split(u';')) {
            if (t == u"+REPLLAST")
                options.insert(S::grelRBSR_ReplLast);
            else if (t == u"+REPLLASTOPT")
                options.insert(S::grelRBSR_ReplLastOpt);
            else if (psoft && t == u"+EFFDT")
                options.insert(S::grelRBSR_IncPSoft_EFFDT);
            else if (psoft && t == u"+EFFSEQ")
                options.insert(S::grelRBSR_IncPSoft_EFFSEQ);
            else if (psoft && t == u"+SETID")
                options.insert(S::grelRBSR_IncPSoft_SETID);
            else if (t.isEmpty() || t == u"*" || IsQuoted(t))
                continue;
            else if (IsNameToken(t))
                kept << t;
            else {
                LogError(rule.ERP_TempGenerateRelatsRuleBased_RuleAsText() +
                         QStringLiteral(" / child table field not valid: ") + t);
                return false;
            }
        }
        rule.ERP_TempGenerateRelatsRuleBased_ChildFieldNames = kept.join(u';');
    }
    return true;
}

// Returns whether the SQLite cursors can be used; on false the callers go through the generic
// queries. The attempt is made once per run, and the answer for a repository that is not SQLite is
// remembered as well. The cursors are created together, so testing one of them is enough.
bool TExtractorStep_GenerateRelatsRuleBased::OpenCursors()
{
    if (!FCursorsTried) {
        FCursorsTried = true;
        // Tens of thousands of rules read a table each: a query object's overhead per read was most of the
        // step. The statements are the same, so the names and their order are too.
        if (DacSQLiteCursor::Handle(RepoConnection().Dac())) {
            FFieldsCursor = std::make_unique<DacSQLiteCursor>(
                RepoConnection().Dac(), QStringLiteral("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME=?1"));
            FPKFieldsCursor = std::make_unique<DacSQLiteCursor>(RepoConnection().Dac(), PKFieldNamesSQL(QStringLiteral("?1")));
            FHasFieldsCursor = std::make_unique<DacSQLiteCursor>(
                RepoConnection().Dac(), QStringLiteral("SELECT 1 FROM DD_FIELD WHERE DD_TABLENAME=?1 LIMIT 1"));
            FHasFieldCursor = std::make_unique<DacSQLiteCursor>(
                RepoConnection().Dac(),
                QStringLiteral("SELECT 1 FROM DD_FIELD WHERE DD_TABLENAME=?1 AND DD_FIELDNAME=?2"));
        }
    }
    return FFieldsCursor != nullptr;
}

void TExtractorStep_GenerateRelatsRuleBased::FreeCursors() noexcept
{
    FFieldsCursor.reset();
    FPKFieldsCursor.reset();
    FHasFieldsCursor.reset();
    FHasFieldCursor.reset();
    // Clearing the flag lets the next run open its cursors afresh; otherwise OpenCursors would
    // report false from then on.
    FCursorsTried = false;
}

// Callers must have had true from OpenCursors, as the cursor is used without a test. Both answers
// are cached, so a missing table named by many rules is looked up once.
bool TExtractorStep_GenerateRelatsRuleBased::ChildTableHasFields(const QString& ATable)
{
    const auto found = FChildHasFields.constFind(ATable);
    if (found != FChildHasFields.cend())
        return *found;
    FHasFieldsCursor->Reset();
    FHasFieldsCursor->BindText(1, ATable);
    const bool has = FHasFieldsCursor->Next();
    FHasFieldsCursor->Reset();
    FChildHasFields.insert(ATable, has);
    return has;
}

// Needs open cursors, like ChildTableHasFields, but asks the database on each call: the answer
// depends on table and field together and is not cached.
bool TExtractorStep_GenerateRelatsRuleBased::ChildTableHasField(const QString& ATable, const QString& AName)
{
    FHasFieldCursor->Reset();
    FHasFieldCursor->BindText(1, ATable);
    FHasFieldCursor->BindText(2, AName);
    const bool has = FHasFieldCursor->Next();
    FHasFieldCursor->Reset();
    return has;
}

// Gives the table's field names sorted, read once per table and run. The reference points into the
// cache, so it must not be kept beyond the clearing at the end of the run.
const QStringList& TExtractorStep_GenerateRelatsRuleBased::ChildFieldNames(const QString& ATable)
{
    const auto found = FChildFields.constFind(ATable);
    if (found != FChildFields.cend())
        return *found;
    if (OpenCursors()) {
        QStringList names = ReadNames(*FFieldsCursor, ATable);
        // Sorted here and not by the database, because binary_search in CheckChildFieldList needs
        // exactly QString's own order, whatever collation the database uses.
        std::sort(names.begin(), names.end());
        return *FChildFields.insert(ATable, std::move(names));
    }
    // The query is prepared for the first table and kept; later tables only change its parameter.
    if (!FqryFields) {
        FqryFields = CreateRepoReadQuery(0);
        FqryFields->SetSQLText(QStringLiteral("SELECT DD_FIELDNAME FROM DD_FIELD WHERE DD_TABLENAME=:T"));
        FqryFields->Prepare();
    }
    FqryFields->Close();
    FqryFields->ParamByName(QStringLiteral("T")).Value = ATable;
    FqryFields->Open();
    QStringList names;
    for (; !FqryFields->Eof(); FqryFields->Next())
        names << FqryFields->Fields()[0].AsString();
    FqryFields->Close();
    std::sort(names.begin(), names.end());
    return *FChildFields.insert(ATable, std::move(names));
}

// Unlike ChildFieldNames, this list stays in the order the key statement gives:
// CheckChildFieldList replaces key fields counting from the end, so sorting would make it replace
// the wrong ones.
const QStringList& TExtractorStep_GenerateRelatsRuleBased::ParentKeyFieldNames(const QString& ATable)
{
    const auto found = FParentKeys.constFind(ATable);
    if (found != FParentKeys.cend())
        return *found;
    if (OpenCursors())
        return *FParentKeys.insert(ATable, ReadNames(*FPKFieldsCursor, ATable));
    return *FParentKeys.insert(ATable, ReadPKFieldNames(ATable, FqryPKFields));
}

// Resolves a rule's fields against the dictionary. AList comes in as the rule's own names and
// leaves as the child fields by position, with an empty entry where the child has none. On failure
// AErrorText holds the reason and AList is unchanged.
bool TExtractorStep_GenerateRelatsRuleBased::CheckChildFieldList(TDD_Relationship& ARule, QStringList& AList,
                                                                 QString& AErrorText)
{
    AErrorText.clear();
    const auto& options = ARule.ERP_TempGenerateRelatsRuleBased_SpecialRules;
    const bool psoft = ExtractorERPType() == TERPType::ERPTypePSoft;
    const bool repl = options.contains(S::grelRBSR_ReplLast) || options.contains(S::grelRBSR_ReplLastOpt);
    // With a replace option the rule's names are not the list itself but substitutes for the tail
    // of the parent's key, so the working list starts empty and is filled from that key below.
    QStringList replacement = repl ? AList : QStringList();
    QStringList working = repl ? QStringList() : AList;

    // Nearly every rule fails on its first field, so on SQLite a rule reads only whether the child table has
    // fields and has the field it asks for; the table's names in order are read only where they are needed
    // (a key field taken over under the child's own prefix).
    const QString child = ARule.DD_CHILD_TABLENAME();
    const bool pointReads = OpenCursors();
    const QStringList* childFields = pointReads ? nullptr : &ChildFieldNames(child);
    if (pointReads ? !ChildTableHasFields(child) : childFields->isEmpty()) {
        AErrorText = QStringLiteral("Child-Table does not exist or has no primary key");
        return false;
    }
    // childFields is captured by reference: once the prefix step below loads the sorted names,
    // later lookups search them in memory and no longer ask the database.
    auto isChildField = [&](const QString& AName) {
        return childFields ? std::binary_search(childFields->cbegin(), childFields->cend(), AName)
                           : ChildTableHasField(child, AName);
    };

    const bool fromParentKey = working.isEmpty();
    if (fromParentKey)
        for (const QString& k : ParentKeyFieldNames(ARule.DD_PARENT_TABLENAME())) {
            // Effective dating is the parent's own business unless the rule asks for it.
            const bool drop = psoft && ((k == u"EFFDT" && !options.contains(S::grelRBSR_IncPSoft_EFFDT)) ||
                                        (k == u"EFFSEQ" && !options.contains(S::grelRBSR_IncPSoft_EFFSEQ)));
            // A dropped field leaves an empty entry, not a gap closed up: the key SETID, ITEM,
            // EFFDT becomes SETID, ITEM, "", so the remaining names keep their positions.
            working << (drop ? QString() : k);
        }

    // The optional form skips substitutes the key already has. With key A, B, C and substitute B
    // nothing changes, whereas plain +REPLLAST would give A, B, B.
    if (options.contains(S::grelRBSR_ReplLastOpt))
        replacement.removeIf([&](const QString& r) { return working.contains(r); });
    // Both lists are consumed from the end: key A, B, C with substitutes X;Y becomes A, X, Y.
    // Empty entries are passed over, so with key A, B, "" a single X replaces B. Substitutes left
    // over when the key is used up are ignored.
    if (repl)
        for (int i = static_cast<int>(working.size()) - 1; i >= 0 && !replacement.isEmpty(); --i)
            if (!working[i].isEmpty())
                working[i] = replacement.takeLast();

    for (QString& name : working) {
        if (name.isEmpty() || IsQuoted(name) || isChildField(name))
            continue;
        // A child table without SETID is acceptable in PeopleSoft: the position is blanked and the
        // rule goes on. With +SETID the rule insists on the field and ends in the error below.
        if (psoft && name == u"SETID" && !options.contains(S::grelRBSR_IncPSoft_SETID)) {
            name.clear();
            continue;
        }
        QString tried = name;
        if (ExtractorERPType() == TERPType::ERPTypeJDED && fromParentKey) {
            if (!childFields)
                childFields = &ChildFieldNames(child);
            // JD Edwards column names start with a two-character table prefix. The child's is read
            // off its first field: with child field SDDOCO, the parent key field SHDOCO is tried
            // as SDDOCO. The earlier check that the table has fields ensures there is a first one.
            tried = childFields->first().left(2) + name.mid(2);
            if (isChildField(tried)) {
                name = tried;
                continue;
            }
        }
        AErrorText = QStringLiteral("Child-Field '") + tried + QStringLiteral("' does not exist");
        return false;
    }
    AList = working;
    return true;
}

// Loads and checks all rules, then resolves and adds them one by one. A malformed rule stops the
// run before anything is added; a rule that merely does not fit the dictionary costs a warning and
// the loop goes on.
void TExtractorStep_GenerateRelatsRuleBased::ExecuteInternal()
{
    FNoOfAddedRelats = 0;
    TLogTreeMessageKW* previous =
        AddChildProcessLogToCurrent(QStringLiteral("Creation of Relationships based on ") + RuleSourceText());
    std::unique_ptr<TDD_RelationshipList> rules;
    // Shared by the normal and the failing exit. The caches are emptied so that the next run reads
    // the dictionary anew, and the log node is closed last, after everything else is released.
    auto finish = [&] {
        rules.reset();
        FqryFields.reset();
        FqryPKFields.reset();
        FreeCursors();
        FChildFields.clear();
        FChildHasFields.clear();
        FParentKeys.clear();
        FreeWriteObjects();
        FinalizeCurrentChildProcessLog(previous);
    };
    try {
        rules = LoadRuleBasedRelatsFromTalvexSettings();
        const int n = rules->Count();
        CurrentLogTreeMessage()->AddChildSingleLog(
            TLogTreeMessageResultKW::ltrNone, QStringLiteral("No of Rules loaded: ") + QString::number(n), {}, true);
        if (!CheckRules(*rules))
            SchemabankError(QStringLiteral("Rules check returned errors!"));
        QElapsedTimer status;
        TADxQueryVarKW pkQuery;
        for (int k = 1; k <= n; ++k) {
            TDD_Relationship& rule = RuleAt(*rules, k - 1);
            const QString child = rule.DD_CHILD_TABLENAME();
            const QString parent = rule.DD_PARENT_TABLENAME();
            QStringList list = BuildChildFieldList(rule.ERP_TempGenerateRelatsRuleBased_ChildFieldNames);
            if (StatusDue(status))
                StatusText(QStringLiteral("Apply Rule: ") + QString::number(k) + u'/' + QString::number(n) +
                           QStringLiteral(" / Child Table ") + child + QStringLiteral(" ..."));
            QString err;
            if (CheckChildFieldList(rule, list, err)) {
                if (!AddRelationship(child, parent, list, true, pkQuery, err, &ParentKeyFieldNames(parent)))
                    CurrentLogTreeMessage()->AddChildSingleLog(
                        TLogTreeMessageResultKW::ltrWarning,
                        rule.ERP_TempGenerateRelatsRuleBased_RuleAsText() +
                            QStringLiteral(" / insert of relationship failed with error: ") + err,
                        {}, false);
            } else
                CurrentLogTreeMessage()->AddChildSingleLog(
                    TLogTreeMessageResultKW::ltrWarning,
                    rule.ERP_TempGenerateRelatsRuleBased_RuleAsText() +
                        QStringLiteral(" / child table field list check failed with error: ") + err,
                    {}, false);
        }
        // Has to come before finish, which frees the write objects, and before the count is logged
        // as the result.
        ApplyPendingWrites();
        LogInfo(QStringLiteral("No of relationships added: ") + QString::number(FNoOfAddedRelats));
    } catch (const std::exception& e) {
        LogError(QStringLiteral("Exception occured!"), QStringLiteral("Error-Msg: ") + QString::fromUtf8(e.what()));
        // The error is logged first, while the rules' own log node is still current; finish then
        // closes that node, and the rethrow lets the caller see the failure.
        finish();
        throw;
    }
    finish();
}

// ---- The workbook's rule sheet ------------------------------------------------------------------------

std::unique_ptr<TDD_RelationshipList> TExtractorStep_GenerateRelatsRuleBasedXLS::LoadRuleBasedRelatsFromTalvexSettings()
{
    QString xls;
    const WorkbookSheet sheet = TalvexRepoSetting->RuleBasedRelats_OpenDataSetFromTalvexSettings(xls);
    // The rows are handed over as functions, so the parsing does not depend on the workbook class.
    // They refer to the local sheet and are valid only during this call; the file name serves the
    // error text.
    return LoadRulesFromSheet(
        sheet.RowCount(), [&](int ARow, const QString& AColumn) { return sheet.Value(ARow, AColumn); },
        [&](const QString& AColumn) { return sheet.HasColumn(AColumn); }, xls);
}

// A row with a child table name starts a rule; a row without one adds its field names to the rule
// above. Any error is raised again with line, sheet and file, and the rules read so far are
// discarded.
std::unique_ptr<TDD_RelationshipList> TExtractorStep_GenerateRelatsRuleBasedXLS::LoadRulesFromSheet(
    int ARowCount, const std::function<QString(int, const QString&)>& AValue,
    const std::function<bool(const QString&)>& AHasColumn, const QString& AFileName) const
{
    const QString sheetName = ERPTypeAsUniqueID(ExtractorERPType()) + QStringLiteral("RuleBasedRelationships");
    auto rules = std::make_unique<TDD_RelationshipList>();
    int line = 1;
    try {
        for (const char* col : {"ChildTableName", "ChildFieldNames", "ParentTableName", "RuleNotActive"})
            if (!AHasColumn(QLatin1String(col)))
                SchemabankError(QStringLiteral("Field '") + QLatin1String(col) + QStringLiteral("' not found"));
        TDD_Relationship* current = nullptr;
        for (int r = 0; r < ARowCount; ++r) {
            line = r + 2;
            const QString child = AValue(r, QStringLiteral("ChildTableName"));
            const QString names = AValue(r, QStringLiteral("ChildFieldNames"));
            const QString parent = AValue(r, QStringLiteral("ParentTableName"));
            const QString notActive = AValue(r, QStringLiteral("RuleNotActive"));
            if (!notActive.isEmpty() && notActive != u"X")
                SchemabankError(QStringLiteral("RuleNotActive Flag has to be empty or set to 'X'"));
            if (!child.isEmpty()) {
                // Forgetting the previous rule first matters for inactive ones: with current null,
                // the rows that follow are skipped and not appended to the last active rule.
                current = nullptr;
                if (notActive == u"X")
                    continue; // its continuation rows go with it
                auto rule = std::make_unique<TDD_Relationship>();
                // Upper case is needed because CheckRules compares option tokens such as
                // "+REPLLAST" exactly.
                rule->SetDD_CHILD_TABLENAME(child.toUpper());
                rule->SetDD_PARENT_TABLENAME(parent.toUpper());
                rule->ERP_TempGenerateRelatsRuleBased_ChildFieldNames = names.toUpper();
                rule->ERP_TempGenerateRelatsRuleBased_RuleLine = line;
                // Taken before the move, which leaves the unique_ptr empty; the continuation rows
                // reach the rule through this pointer.
                current = rule.get();
                rules->AddEntityObj(std::move(rule));
            } else if (current) {
                QString& text = current->ERP_TempGenerateRelatsRuleBased_ChildFieldNames;
                // Joins the parts with exactly one separator: "A;B" and "A;B;" followed by "C"
                // both give "A;B;C". An empty continuation leaves a trailing ';', whose empty
                // token CheckRules drops.
                if (!text.isEmpty() && !text.endsWith(u';'))
                    text += u';';
                text = (text + names).toUpper();
            }
        }
    } catch (const std::exception& e) {
        SchemabankError(QStringLiteral("TExtractorStep_GenerateRelatsRuleBased.LoadRuleBasedRelatsFromTalvexSettings: "
                                       "Error reading line ") +
                        QString::number(line) + QStringLiteral(" - Sheet: '") + sheetName + QStringLiteral("' XLS: '") +
                        AFileName + QStringLiteral("' / Error: ") + QString::fromUtf8(e.what()));
    }
    return rules;
}
