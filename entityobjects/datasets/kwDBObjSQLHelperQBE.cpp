/*
 * Tests entity objects in memory against the condition rows of a QBE dataset and stores the
 * outcome in their InQBE flag. Columns combine as AND: the first column that fails settles the
 * object. Within a column, MatchesColumn walks the dataset's rows, which is why controls are
 * disabled meanwhile.
 */
#include "entities/kwDBObjSQLHelperRoutines.h"

#include "datasets/kwDBTables.h"
#include "entities/kwDBObj.h"
#include "schemabank/kwSchBankFieldHelper.h"
#include "schemabank/kwSchBankFieldOps.h"

namespace {

bool IsEditing(const db::DataSet& ADataSet)
{
    return ADataSet.State() == db::DataSetState::Edit || ADataSet.State() == db::DataSetState::Insert;
}

// Whether AObj meets the conditions of AField's column: the first row with a condition decides in a string
// or foreign-key column and in a column with one condition; otherwise every row with a condition must
// match. The current row of the dataset moves.
bool MatchesColumn(TEntityObjKW& AObj, TQBEDataSetKW& AQBEDataSet, db::Field& AField)
{
    const bool several = AQBEDataSet.HasGrpInColumn(AField);
    const TAttributeLinkKW* link = TFieldSkemaHelperKW::AttributeLink(AField);
    TAttributeLinkObjKW* attr = link ? AObj.GetAttributeLinkObjByAttributeLink(link) : nullptr;
    bool match = true;
    for (AQBEDataSet.First(); !AQBEDataSet.Eof(); AQBEDataSet.Next()) {
        if (!TFieldSkemaHelperKW::QBEConditionDefined(AField))
            continue;
        // Raised only once a row really holds a condition; a column without one leaves match at
        // true.
        if (!attr)
            RaiseEntityObjError(QStringLiteral("QBE-Field not found in TEntityObjSQLHelperKW!"), &AObj);
        match = attr->CompareToQBEField(AField);
        // With two conditions such as > 5 and < 10 on a number column that is no foreign key, 12
        // passes the first row, fails the second and ends as no match.
        const bool firstDecides = !several || attr->DomType() == TDomainKW_Type::DomainKW_Type_String
                                  || attr->AttributeLink()->FKey();
        if (firstDecides || !match)
            break;
    }
    return match;
}

} // namespace

void TEntityObjSQLHelperKW::SetQBEFlagByQBEDataSet(Obj& AObj, TQBEDataSetKW& AQBEDataSet, bool AValue)
{
    // Posts a condition row still being edited, before the row walk moves away from it.
    if (IsEditing(AQBEDataSet))
        AQBEDataSet.Post();
    db::DisableControlsGuard controls(AQBEDataSet);
    const db::FieldList& fields = AQBEDataSet.Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        db::Field& field = fields[i];
        const TFieldSkemaHelperImplKW* h = TFieldSkemaHelperImplKW::GetSkemaHelperImpl(&field);
        if ((h && h->QBEUseFldForRelatStmt()) || !AQBEDataSet.HasValueInColumn(field))
            continue;
        if (!MatchesColumn(AObj, AQBEDataSet, field)) {
            // AValue false turns the marking round: matching objects get false, the others true.
            AObj.SetInQBE(!AValue);
            return;
        }
    }
    AQBEDataSet.First();
    AObj.SetInQBE(AValue);
}

void TEntityObjListSQLHelperKW::SetQBEFlagByQBEDataSet(List& AList, TQBEDataSetKW& AQBEDataSet, bool AValue)
{
    db::DisableControlsGuard controls(AQBEDataSet);
    for (int i = 0; i < AList.Count(); ++i)
        TEntityObjSQLHelperKW::SetQBEFlagByQBEDataSet(*AList.GetEntityObj(i), AQBEDataSet, AValue);
}
