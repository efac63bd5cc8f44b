/*
 * Expands SQL templates and builds query-by-example conditions, both as lists of lines that are
 * joined with CR LF at the end. The scanner loops over the template: it classifies the area at the
 * current position, then copies it, skips it or has the owner's evaluator supply its value, and
 * each of these steps moves the position on. The builder appends fragments through AddStmt; flags
 * set by OpenGrp, ResetGrp and the separators decide whether the next condition gets a column
 * name, a comma, AND or OR, so its group calls must come in that order. The two meet in the QBE
 * macro, whose text a cloned builder writes. The last part renders field lists, ORDER BY lists and
 * master conditions from plain name lists.
 */
#include "datasets/kwDBTablesFillSQL.h"

#include "db/DataSet.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <algorithm>

namespace {

using Area = TFillSQLForQueryAreaKW;
using Grp = TSQLGrpOperator;
using Style = TSQLStmtFormatStyleKW;

// A parameter's name and a macro's name end at the first of these.
const QString NameEnds = QStringLiteral("\n\r (){}");
// A plain-text area ends before the first of these.
const QString NormalEnds = QStringLiteral("\r\"%':{}");

// Without one leading and one trailing line break (CR LF, or a single CR or LF).
QString StripOuterBreak(QString AText)
{
    // CR LF is tested before the single characters, otherwise only its CR would go and the LF
    // would stay at the start of the line. One break goes at each end, so a second one survives as
    // part of the text.
    if (AText.startsWith(QStringLiteral("\r\n")))
        AText.remove(0, 2);
    else if (AText.startsWith(u'\r') || AText.startsWith(u'\n'))
        AText.remove(0, 1);
    if (AText.endsWith(QStringLiteral("\r\n")))
        AText.chop(2);
    else if (AText.endsWith(u'\r') || AText.endsWith(u'\n'))
        AText.chop(1);
    return AText;
}

// Adds no quotes, so it also serves "*" and order entries that are already written as SQL.
QString QualifiedName(const QString& AName, const QString& AAlias)
{
    return AAlias.isEmpty() ? AName : AAlias + u'.' + AName;
}

// A column name of the dictionary as the statement takes it: quoted where it is no plain identifier
// (SAP BW's "/BIC/ZCOLOR"), as the conditions quote it.
QString ColumnName(const QString& AName, const QString& AAlias)
{
    return QualifiedName(TFieldSkemaHelperKW::SQLQuotedIdentifier(S_Trim(AName)), AAlias);
}

} // namespace

// ---- Template scanner

QString TFillSQLForQueryBaseKW::ExpandMacroStr(const QString& ASourceStr)
{
    // The whole scan state lives in members, so an evaluator must not call ExpandMacroStr on the
    // same object while it runs; a nested expansion needs an object of its own.
    FTextTo.clear();
    FTextFrom = ASourceStr;
    FMacroArea = Area::fillSQLforQueryArea_Normal;
    FCurPos = 0;
    for (;;) {
        ClassifyArea();
        switch (FMacroArea) {
        case Area::fillSQLforQueryArea_End:
            // An empty macro value can leave an empty line, when it starts the list or follows a
            // line of more than 60 characters. Such lines are dropped here.
            FTextTo.removeAll(QString());
            return S_JoinLinesCrLf(FTextTo);
        case Area::fillSQLforQueryArea_Macro:
            ExpandMacro();
            break;
        case Area::fillSQLforQueryArea_If:
        case Area::fillSQLforQueryArea_Ifn:
            ExpandIf();
            break;
        case Area::fillSQLforQueryArea_BeginIf:
        case Area::fillSQLforQueryArea_EndIf:
            // The "}" met here ends a block that was kept; ExpandIf has already stepped over the
            // braces of a skipped one.
            FCurPos = FCurAreaEnd;
            break;
        default:
            CopyArea();
            break;
        }
    }
}

// Gives the text length when none of the characters follows, so callers can use the result as an
// end position without a test for -1.
qsizetype TFillSQLForQueryBaseKW::IndexOfAny(const QString& AChars, qsizetype AFrom) const
{
    for (qsizetype i = AFrom; i < FTextFrom.size(); ++i)
        if (AChars.contains(FTextFrom[i]))
            return i;
    return FTextFrom.size();
}

// Sets the kind of the area at FCurPos and, for areas that are copied or skipped, FCurAreaEnd. For
// the two conditions it also moves FCurPos behind the keyword, where ExpandIf expects it.
void TFillSQLForQueryBaseKW::ClassifyArea()
{
    const qsizetype len = FTextFrom.size();
    if (FCurPos >= len) {
        FMacroArea = Area::fillSQLforQueryArea_End;
        return;
    }
    const QChar c = FTextFrom[FCurPos];
    FCurAreaEnd = FCurPos + 1;
    if (c == u':') {
        FMacroArea = Area::fillSQLforQueryArea_SQLParam;
        // The terminator is copied with the parameter, hence the + 1: ":ID)" is one area of four
        // characters. At the end of the text there is no terminator, and the minimum keeps the end
        // inside the text.
        FCurAreaEnd = std::min(IndexOfAny(NameEnds, FCurPos + 1) + 1, len);
    } else if (c == u'"' || c == u'\'') {
        FMacroArea = c == u'"' ? Area::fillSQLforQueryArea_DoubleQuote : Area::fillSQLforQueryArea_SingleQuote;
        // A doubled quote stands for one inside the quoted text and does not close it.
        qsizetype close = FTextFrom.indexOf(c, FCurPos + 1);
        // For 'it''s' the first hit is position 3, and the quote at 4 doubles it, so the search
        // goes on at 5 and finds the closing quote at 6; the area ends at 7. A literal that is
        // never closed runs to the end of the text.
        while (close >= 0 && close + 1 < len && FTextFrom[close + 1] == c)
            close = FTextFrom.indexOf(c, close + 2);
        FCurAreaEnd = close < 0 ? len : close + 1;
    } else if (c == u'{') {
        FMacroArea = Area::fillSQLforQueryArea_BeginIf;
    } else if (c == u'}') {
        FMacroArea = Area::fillSQLforQueryArea_EndIf;
    } else if (c == u'%') {
        // "ifn" must be tested before "if", which is its prefix. The test looks at no more than
        // these letters, so an ordinary macro name cannot begin with "if" in upper or lower case.
        if (FTextFrom.mid(FCurPos + 1, 3).compare(QStringLiteral("ifn"), Qt::CaseInsensitive) == 0) {
            FMacroArea = Area::fillSQLforQueryArea_Ifn;
            FCurPos += 4;
        } else if (FTextFrom.mid(FCurPos + 1, 2).compare(QStringLiteral("if"), Qt::CaseInsensitive) == 0) {
            FMacroArea = Area::fillSQLforQueryArea_If;
            FCurPos += 3;
        } else {
            FMacroArea = Area::fillSQLforQueryArea_Macro;
        }
    } else {
        // The first character may itself be a carriage return: the line it begins belongs to this area.
        FMacroArea = Area::fillSQLforQueryArea_Normal;
        FCurAreaEnd = IndexOfAny(NormalEnds, FCurPos + 1);
    }
}

// The break between two template lines belongs to the copied text, while the list already stands
// for line ends; stripping it avoids doubled breaks. Other blanks stay, so "FROM " still separates
// the macro value that joins it.
void TFillSQLForQueryBaseKW::CopyArea()
{
    const QString text = StripOuterBreak(FTextFrom.mid(FCurPos, FCurAreaEnd - FCurPos));
    if (!S_Trim(text).isEmpty())
        FTextTo.append(text);
    FCurPos = FCurAreaEnd;
}

// Raises when the evaluator leaves AMacroOk false, and likewise when no evaluator is set.
void TFillSQLForQueryBaseKW::Evaluate(TFillSQLForQueryCallType ACallType, bool& AIsTrue)
{
    bool ok = false;
    AIsTrue = false;
    if (OnMacroEval)
        OnMacroEval(*this, ACallType, ok, AIsTrue);
    if (!ok)
        SchemabankError(QStringLiteral("TFillSQLForQueryBaseKW / OnMacroEval was unable to evaluate Macro '") +
                        FMacroName + u'\'');
}

// Finds name and parameters, then lets the evaluator answer through ReplaceMacro. In "%Fields(A)
// X" the name ends at 7 and the ")" stands at 9, so FMacroPosEnds is 9 and the scan goes on at 10.
// Without parameters it is the last character of the name, which leaves the following blank to the
// template.
void TFillSQLForQueryBaseKW::ExpandMacro()
{
    const qsizetype start = FCurPos + 1;
    const qsizetype nameEnd = IndexOfAny(NameEnds, start);
    FMacroName = S_Trim(FTextFrom.mid(start, nameEnd - start));
    FMacroParams.clear();
    FMacroPosEnds = nameEnd - 1;
    if (nameEnd < FTextFrom.size() && FTextFrom[nameEnd] == u'(') {
        // The first ")" ends the parameters, so they cannot contain parentheses themselves.
        // Without one they reach to the end of the text.
        qsizetype close = FTextFrom.indexOf(u')', nameEnd + 1);
        if (close < 0)
            close = FTextFrom.size();
        FMacroParams = S_Trim(FTextFrom.mid(nameEnd + 1, close - nameEnd - 1));
        FMacroPosEnds = std::min(close, FTextFrom.size() - 1);
    }
    bool isTrue = false;
    Evaluate(TFillSQLForQueryCallType::fillSQL_CallType_Fill, isTrue);
    // Also when the evaluator gave no value: the scan never stands still.
    FCurPos = FMacroPosEnds + 1;
}

// A kept block is not copied here: the position is set behind its "{" and the main loop scans the
// content, macros included. A skipped block is jumped over as a whole, so its macros are never
// evaluated.
void TFillSQLForQueryBaseKW::ExpandIf()
{
    const bool negated = FMacroArea == Area::fillSQLforQueryArea_Ifn;
    // FCurPos stands on the "(" behind the keyword.
    qsizetype close = FTextFrom.indexOf(u')', FCurPos + 1);
    if (close < 0)
        close = FTextFrom.size();
    FMacroName = S_Trim(FTextFrom.mid(FCurPos + 1, close - FCurPos - 1));
    FMacroParams.clear();
    bool isTrue = false;
    Evaluate(TFillSQLForQueryCallType::fillSQL_CallType_IsTrue, isTrue);
    FCurPos = close + 1;

    // Text between the condition and its "{" is passed over. Without a "{" the rest of the
    // template is dropped.
    const qsizetype open = FTextFrom.indexOf(u'{', FCurPos);
    if (open < 0) {
        FCurPos = FTextFrom.size();
        return;
    }
    FCurPos = open + 1;
    // Keeps the block for %if with true and for %ifn with false, the two cases where the values
    // differ.
    if (isTrue != negated)
        return;
    const qsizetype end = FTextFrom.indexOf(u'}', FCurPos);
    const qsizetype nested = FTextFrom.indexOf(u'{', FCurPos);
    if (nested >= 0 && (end < 0 || nested < end))
        SchemabankError(QStringLiteral("TFillSQLForQueryBaseKW / Nested if statements not supported"));
    FCurPos = end < 0 ? FTextFrom.size() : end + 1;
}

// The length is tested before joining: a last line of 60 characters still takes the text, however
// long, and one of 61 does not. Fragments are never split, and ABlankBefore has no effect when a
// new line begins.
void TFillSQLForQueryBaseKW::JoinToLastLine(QStringList& ALines, const QString& AText, bool ABlankBefore)
{
    if (ALines.isEmpty() || ALines.last().size() > JoinLineLength)
        ALines.append(AText);
    else
        ALines.last() += ABlankBefore ? u' ' + AText : AText;
}

// The first line of the value continues the last output line without a blank; further lines stand
// alone. An evaluator may call this several times for one macro, since the position is computed
// from FMacroPosEnds each time.
void TFillSQLForQueryBaseKW::ReplaceMacro(const QString& AStmt)
{
    if (!AStmt.contains(u'\n')) {
        JoinToLastLine(FTextTo, AStmt, false);
    } else {
        const QStringList lines = S_SplitLines(AStmt);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i == 0)
                JoinToLastLine(FTextTo, lines[i], false);
            else
                FTextTo.append(lines[i]);
        }
    }
    FCurPos = FMacroPosEnds + 1;
}

// ---- Statement builder

std::unique_ptr<TFillSQLForQueryKW> TFillSQLForQueryKW::CreateClone() const
{
    auto clone = std::make_unique<TFillSQLForQueryKW>(FSQLStmtFormatStyle);
    clone->FAddAliasName = FAddAliasName;
    clone->FUniqueDataSetNr = FUniqueDataSetNr;
    return clone;
}

QString TFillSQLForQueryKW::SQLStmtText() const
{
    return S_JoinLinesCrLf(FSQLStmt);
}

void TFillSQLForQueryKW::SetSQLStmtText(const QString& AText)
{
    FSQLStmt = S_SplitLines(AText);
}

// The lines are replaced after the expansion has finished. During it the evaluator still sees the
// template in SQLStmt, and anything it adds to this builder with AddStmt is overwritten.
void TFillSQLForQueryKW::ExpandMacrosInStmt()
{
    SetSQLStmtText(ExpandMacroStr(SQLStmtText()));
}

void TFillSQLForQueryKW::AddSQLStmtFrom(const TFillSQLForQueryKW& AFillSQL)
{
    if (AFillSQL.FSQLStmt.isEmpty())
        return;
    // Keeps the first taken line apart from the last own line. Each line is added with a wrap
    // behind it, so the fragment after the last one starts a new line too.
    ForceWrapLineBeforeNextStmt();
    for (const QString& line : AFillSQL.FSQLStmt)
        AddStmt(line, true, true);
}

// A wrap is only noted in FForceWrapLineAfter and takes effect with the next fragment, so a
// statement gets no empty last line.
void TFillSQLForQueryKW::AddStmt(const QString& AStmt, bool AWrapAfter, bool ABlankBefore)
{
    const QString crlf = QStringLiteral("\r\n");
    QString stmt = AStmt;
    if (stmt.startsWith(crlf))
        stmt.remove(0, 2);
    if (stmt.endsWith(crlf))
        stmt.chop(2);
    if (FSQLStmt.isEmpty() || FForceWrapLineAfter) {
        FSQLStmt.append(stmt);
        FForceWrapLineAfter = false;
    } else {
        JoinToLastLine(FSQLStmt, stmt, ABlankBefore);
    }
    if (AWrapAfter)
        FForceWrapLineAfter = true;
}

bool TFillSQLForQueryKW::IsResolvedStyle() const
{
    return FSQLStmtFormatStyle == Style::SQLStmtFormatStyleTextResolved ||
           FSQLStmtFormatStyle == Style::SQLStmtFormatStyleQBETextResolved;
}

// Gives WHERE or nothing for the first block, depending on FIsFirstStmtWhere, and AND for later
// ones. The first call uses up FIsFirstStmt even when it writes nothing.
void TFillSQLForQueryKW::AddWhereOrAnd()
{
    QString prefix = QStringLiteral("AND");
    if (FIsFirstStmt) {
        prefix = FIsFirstStmtWhere ? QStringLiteral("WHERE") : QString();
        FIsFirstStmt = false;
    }
    if (IsResolvedStyle())
        prefix = prefix.toLower();
    if (!prefix.isEmpty())
        AddStmt(prefix, false, true);
}

void TFillSQLForQueryKW::AddFieldCondition(db::Field& AField)
{
    if (!TFieldSkemaHelperKW::QBEConditionDefined(AField))
        return;
    // The separator comes after the test above, so a row without a condition leaves no stray comma
    // or AND.
    AddGrpSeparator();
    AddCondition(AField);
}

void TFillSQLForQueryKW::AddCondition(db::Field& AField)
{
    using H = TFieldSkemaHelperKW;
    // Without an operator the value would stand bare after the column (a syntax error at the server).
    if (H::SQLCompOperator(AField) == TSQLCompOperator::SQLCompOp_Undefined)
        SchemabankError(QStringLiteral("QBE-Field %1 has no valid compare operator!").arg(AField.FieldName()));
    QString text;
    // A new style needs a case here, otherwise its conditions come out as empty text.
    switch (FSQLStmtFormatStyle) {
    case Style::SQLStmtFormatStyleExecute:
    case Style::SQLStmtFormatStyleQBEExecute:
        text = H::SQLLiteralCondition(AField, FAddFieldName, FAddAliasName);
        break;
    case Style::SQLStmtFormatStyleParams:
        // Data set number and row line make the parameter name unique, as in QBE_DD_TABLENAME_0_1.
        // The owner must advance the line per row, or two rows of one column would share a name.
        text = H::SQLParamCondition(AField, FUniqueDataSetNr, FUniqueDataSetLine, FAddFieldName, FAddAliasName);
        break;
    case Style::SQLStmtFormatStyleText:
        text = H::SQLValueCondition(AField, FAddFieldName, FAddAliasName);
        break;
    case Style::SQLStmtFormatStyleTextResolved:
    case Style::SQLStmtFormatStyleQBETextResolved:
        text = H::SQLDisplayCondition(AField, FAddFieldName, FAddAliasName);
        break;
    }
    AddStmt(text, false, true);
}

// For IN and BETWEEN the column is written once here and FAddFieldName is switched off, so the
// rows add bare values: 5 and 7 give "COL IN( 5, 7)". Other groups get a parenthesis, and each
// condition names its column.
void TFillSQLForQueryKW::OpenGrp(db::Field& AField, bool AIsGrp)
{
    FAddFieldName = true;
    if (!AIsGrp)
        return;
    QString opening;
    switch (FGrpOp) {
    case Grp::SQLGrpOperator_In:
        opening = QStringLiteral(" IN(");
        break;
    case Grp::SQLGrpOperator_NotIn:
        opening = QStringLiteral(" NOT IN(");
        break;
    case Grp::SQLGrpOperator_Between:
        opening = QStringLiteral(" BETWEEN");
        break;
    case Grp::SQLGrpOperator_NotBetween:
        opening = QStringLiteral(" NOT BETWEEN");
        break;
    default:
        AddStmt(QStringLiteral("("), false, true);
        return;
    }
    const QString column = IsResolvedStyle() ? TFieldSkemaHelperKW::QualifiedLabel(AField, FAddAliasName)
                                             : TFieldSkemaHelperKW::SQLColumnName(AField, FAddAliasName);
    AddStmt(column + opening, false, true);
    FAddFieldName = false;
}

void TFillSQLForQueryKW::ResetGrp()
{
    FFirstInGrp = true;
    FFirstInRelatGrp = true;
}

void TFillSQLForQueryKW::AddGrpSeparator()
{
    if (FFirstInGrp) {
        FFirstInGrp = false;
        return;
    }
    switch (FGrpOp) {
    case Grp::SQLGrpOperator_Or:
        AddStmt(QStringLiteral("OR"), false, true);
        break;
    case Grp::SQLGrpOperator_In:
    case Grp::SQLGrpOperator_NotIn:
        AddStmt(QStringLiteral(","), false, false);
        break;
    default:
        AddStmt(QStringLiteral("AND"), false, true);
        break;
    }
}

// BETWEEN opened no parenthesis, so none is closed. AIsGrp and the group operator must be the same
// as in the OpenGrp call.
void TFillSQLForQueryKW::CloseGrp(bool AIsGrp)
{
    if (AIsGrp && FGrpOp != Grp::SQLGrpOperator_Between && FGrpOp != Grp::SQLGrpOperator_NotBetween)
        AddStmt(QStringLiteral(")"), false, false);
}

// Only the first column of a foreign key yields members, so one field stands for the whole key.
// Columns that the dataset lacks, or whose field has no schema helper, are left out; the order is
// that of the relationship.
QList<db::Field*> TFillSQLForQueryKW::RelatMemberFields(db::Field& AField) const
{
    QList<db::Field*> fields;
    const TAttributeLinkKW* link = TFieldSkemaHelperKW::AttributeLink(AField);
    const db::DataSet* ds = AField.GetDataSet();
    if (!link || !ds || !link->IsFKeyFirstAttributeLink())
        return fields;
    const TRelatKW* relat = link->FKeyRelat();
    for (int i = 0; i < relat->RelatMembersCount(); ++i) {
        db::Field* f = ds->FindField(relat->GetRelatMembers(i)->AttrLink_Child()->Name());
        if (f && TFieldSkemaHelperKW::FindSkemaHelperIntf(*f))
            fields.append(f);
    }
    return fields;
}

bool TFillSQLForQueryKW::RelatGrpDefined(db::Field& AField) const
{
    const TAttributeLinkKW* link = TFieldSkemaHelperKW::AttributeLink(AField);
    if (!link || !link->IsFKeyFirstAttributeLink())
        return false;
    if (TFieldSkemaHelperKW::QBEConditionDefined(AField))
        return true;
    const QList<db::Field*> members = RelatMemberFields(AField);
    return std::any_of(members.begin(), members.end(),
                       [](const db::Field* f) { return TFieldSkemaHelperKW::QBEConditionDefined(*f); });
}

// Writes one row's key as a parenthesis. Rows with conditions a, b and c, d give "( a AND b)" and,
// on a new line, "OR ( c AND d)", provided the group operator separates with AND.
void TFillSQLForQueryKW::AddRelatCondition(db::Field& AField)
{
    ForceWrapLineBeforeNextStmt();
    if (!RelatGrpDefined(AField))
        return;
    OpenRelatGrp();
    // Restarts the separators per row, so the first member follows the parenthesis directly.
    // FFirstInRelatGrp is left alone, because it tells the first row from those that need OR.
    FFirstInGrp = true;
    for (db::Field* f : RelatMemberFields(AField))
        AddFieldCondition(*f);
    CloseRelatGrp();
}

void TFillSQLForQueryKW::OpenRelatGrp()
{
    if (FFirstInRelatGrp) {
        AddStmt(QStringLiteral("("), false, false);
        FFirstInRelatGrp = false;
    } else {
        AddStmt(QStringLiteral("OR ("), false, true);
    }
}

void TFillSQLForQueryKW::CloseRelatGrp()
{
    AddStmt(QStringLiteral(")"), false, false);
}

// The clone keeps this builder's lines and flags untouched. It starts as a first statement without
// WHERE, so the first block has no prefix and later ones begin with AND; the template supplies the
// word before the macro.
QString TFillSQLForQueryKW::QBEMacroText(const QString& AAlias, const QList<IQBEClauseWriterKW*>& ADataSets) const
{
    const std::unique_ptr<TFillSQLForQueryKW> clone = CreateClone();
    clone->SetAddAliasName(AAlias);
    clone->SetIsFirstStmtWhere(false);
    clone->WriteQBEClauses(ADataSets);
    return clone->SQLStmtText();
}

void TFillSQLForQueryKW::WriteQBEClauses(const QList<IQBEClauseWriterKW*>& ADataSets)
{
    for (qsizetype i = 0; i < ADataSets.size(); ++i) {
        // Asked before writing, since it may post pending input that the clause then reads.
        if (!ADataSets[i]->QBEClauseDefined())
            continue;
        // The number is the position in the list, not a count of written blocks: with the second
        // of three datasets empty, the others get 0 and 2. A dataset's parameter names thus do not
        // depend on which others hold conditions.
        SetUniqueDataSetNr(int(i));
        ADataSets[i]->WriteQBEClause(*this);
    }
}

// ---- Texts of the query macros

QStringList TFillSQLMacroTextKW::NameListLines(const QStringList& ANames, const QString& AAlias,
                                               const QString& AFirstPrefix)
{
    QStringList lines;
    QString line = AFirstPrefix;
    for (qsizetype i = 0; i < ANames.size(); ++i) {
        // Seven names with alias A and prefix "SELECT " give "SELECT A.N1,A.N2,A.N3,A.N4,A.N5" and
        // ",A.N6,A.N7". Exactly five stay on one line, and an empty list gives the prefix alone.
        if (i > 0 && i % 5 == 0) {
            lines.append(line);
            line.clear();
        }
        if (i > 0)
            line += u',';
        line += ColumnName(ANames[i], AAlias);
    }
    lines.append(line);
    return lines;
}

QStringList TFillSQLMacroTextKW::FieldListLines(const TEntityKW& AEntity, TMetaEntityViewKW AView,
                                                const QString& AAlias, const QString& AFirstPrefix)
{
    using V = TMetaEntityViewKW;
    // The star goes through QualifiedName, because it is no column name and must not be quoted.
    if (AView == V::MetaEntityViewAll || AView == V::MetaEntityViewNorm)
        return {AFirstPrefix + u' ' + QualifiedName(QStringLiteral("*"), AAlias)};
    QStringList names;
    for (const TAttributeLinkKW* link : AEntity.AttributeLinksEnum()) {
        // Views other than those named here fall to the resolve columns, including any added to
        // the enum later.
        const bool shown = AView == V::MetaEntityViewAssi     ? link->InAssiDataSet()
                           : AView == V::MetaEntityViewBrowse ? link->ShowBrow()
                                                              : link->InResolveDataSet();
        if (shown)
            names.append(link->Name());
    }
    return NameListLines(names, AAlias, AFirstPrefix);
}

QString TFillSQLMacroTextKW::OrderListText(const QString& AOrderFieldNames, const QString& AAlias)
{
    QString list = AOrderFieldNames;
    list.replace(u';', u',');
    if (S_Trim(list).isEmpty())
        return list;
    QStringList entries = list.split(u',');
    for (QString& entry : entries) {
        QString name = S_Trim(entry);
        QString direction;
        for (const QString& word : {QStringLiteral(" ASC"), QStringLiteral(" DESC")})
            if (name.endsWith(word, Qt::CaseInsensitive)) {
                // The direction keeps its leading blank and its case, so it can be appended as it
                // is: "NAME desc" with alias A becomes "A.NAME desc".
                direction = name.right(word.size());
                name = S_Trim(name.chopped(word.size()));
                break;
            }
        // An entry the caller already quoted or wrote as an expression stays as written.
        const bool written = name.contains(u'"') || name.contains(u'(') || name.contains(u'.');
        entry = (written ? QualifiedName(name, AAlias) : ColumnName(name, AAlias)) + direction;
    }
    return entries.join(u',');
}

QStringList TFillSQLMacroTextKW::MasterRelatLines(const QString& AMasterFields, const QString& AMasterSyncFields,
                                                  const QString& AAlias)
{
    const QStringList master = AMasterFields.split(u';');
    const QStringList sync = AMasterSyncFields.split(u';');
    // Extra sync fields are ignored. An empty AMasterFields still counts as one field, because
    // split returns one empty entry, so callers need at least one master field.
    if (sync.size() < master.size())
        SchemabankError(QStringLiteral("MasterSyncFields '") + AMasterSyncFields +
                        QStringLiteral("' name fewer fields than MasterFields '") + AMasterFields + u'\'');
    QStringList lines;
    // "ID;NR" and "P_ID;P_NR" with alias A give "A.P_ID=:ID" and " AND A.P_NR=:NR". The master
    // name becomes a parameter name and is neither trimmed nor quoted, so the list must hold no
    // blanks around ";".
    for (qsizetype i = 0; i < master.size(); ++i)
        lines.append((i > 0 ? QStringLiteral(" AND ") : QString()) + ColumnName(sync[i], AAlias) +
                     QStringLiteral("=:") + master[i]);
    return lines;
}
