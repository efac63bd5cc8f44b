/*
 * Gives code that holds only a plain dataset access to its meta objects, and lets it remember a
 * record by primary key and find it again. The meta lookups share one cast: without the interface
 * the getters answer null or an empty set, while the meta link and key checks raise an error. To
 * return to a record, call PKValues while the dataset is open on it, then pass both results to
 * LocateByPK, which tests the rows with RecordMatchesPK. The class keeps no state, so the caller
 * holds the saved key.
 */
#include "datasets/kwDatasetSkemaHelper.h"

#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBankFieldOps.h"
#include "utils/kwError.h"

#include "db/DataSet.h"

// Doubles each apostrophe so that the end of the quoted name stays clear in a message: Cust's
// becomes 'Cust''s'.
QString TDataSetSkemaHelperKW::QuotedName(const db::DataSet& ADataSet)
{
    QString n = ADataSet.Name();
    n.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + n + QLatin1Char('\'');
}

IDataSetSkemaHelperIntfKW* TDataSetSkemaHelperKW::FindSkemaHelperIntf(db::DataSet& ADataSet)
{
    // A cross-cast from the dataset base to the interface beside it; it gives null when the
    // dataset's class does not implement the interface.
    return dynamic_cast<IDataSetSkemaHelperIntfKW*>(&ADataSet);
}

IDataSetSkemaHelperIntfKW& TDataSetSkemaHelperKW::GetSkemaHelperIntf(db::DataSet& ADataSet)
{
    IDataSetSkemaHelperIntfKW* intf = FindSkemaHelperIntf(ADataSet);
    if (!intf)
        SchemabankError(QStringLiteral("TDataSetSkemaHelperKW: DataSet ") + QuotedName(ADataSet) +
                        QStringLiteral(" has no IDataSetSkemaHelperIntfKW"));
    return *intf;
}

TSchemabankKW* TDataSetSkemaHelperKW::Schemabank(db::DataSet& ADataSet)
{
    IDataSetSkemaHelperIntfKW* intf = FindSkemaHelperIntf(ADataSet);
    return intf ? intf->Schemabank() : nullptr;
}

TEntityKW* TDataSetSkemaHelperKW::MetaEntity(db::DataSet& ADataSet)
{
    IDataSetSkemaHelperIntfKW* intf = FindSkemaHelperIntf(ADataSet);
    return intf ? intf->MetaEntity() : nullptr;
}

TMetaSourceKW* TDataSetSkemaHelperKW::MetaSource(db::DataSet& ADataSet)
{
    IDataSetSkemaHelperIntfKW* intf = FindSkemaHelperIntf(ADataSet);
    return intf ? intf->MetaSource() : nullptr;
}

TOptDataSetKWSet TDataSetSkemaHelperKW::OptionsKW(db::DataSet& ADataSet)
{
    IDataSetSkemaHelperIntfKW* intf = FindSkemaHelperIntf(ADataSet);
    return intf ? intf->OptionsKW() : TOptDataSetKWSet{};
}

void TDataSetSkemaHelperKW::CheckMetaLinkActive(db::DataSet& ADataSet)
{
    GetSkemaHelperIntf(ADataSet).CheckMetaLinkActive();
}

void TDataSetSkemaHelperKW::CheckPKIndex(db::DataSet& ADataSet)
{
    GetSkemaHelperIntf(ADataSet).CheckPKIndex();
}

void TDataSetSkemaHelperKW::CheckActive(const db::DataSet& ADataSet)
{
    if (!ADataSet.Active())
        SchemabankError(QStringLiteral("TDataSetSkemaHelperKW: DataSet ") + QuotedName(ADataSet) +
                        QStringLiteral(" has no be active to perform this action"));
}

void TDataSetSkemaHelperKW::CheckInactive(const db::DataSet& ADataSet)
{
    if (ADataSet.Active())
        SchemabankError(QStringLiteral("TDataSetSkemaHelperKW: DataSet ") + QuotedName(ADataSet) +
                        QStringLiteral(" has no be inactive to perform this action"));
}

void TDataSetSkemaHelperKW::PKValues(db::DataSet& ADataSet, QVariant& AFieldIndexes, QVariant& AValues)
{
    CheckMetaLinkActive(ADataSet);
    CheckActive(ADataSet);
    const TEntityKW* entity = GetSkemaHelperIntf(ADataSet).MetaEntity();
    const TIndexKW* pk = entity ? entity->IndexPK() : nullptr;
    // Both results are assigned only at the very end, so after this or an earlier error the
    // caller's variants are unchanged.
    if (!pk || pk->IndexMembersCount() == 0)
        SchemabankError(QStringLiteral("No valid PK Index found or IndexMembers not filled correctly"));
    QVariantList indexes;
    QVariantList values;
    for (const TIndexMemberKW* m : *pk) {
        const db::Field& f = ADataSet.FieldByName(m->AttributeLink()->Name());
        indexes << f.Index();
        values << f.Value();
    }
    // Key fields at positions 0 and 2 holding 7 and A give the lists (0, 2) and (7, A); a single
    // key field at position 0 gives the plain values 0 and 7. RecordMatchesPK tells the two forms
    // apart by the variant's type.
    if (pk->IndexMembersCount() == 1) {
        AFieldIndexes = indexes.first();
        AValues = values.first();
    } else {
        AFieldIndexes = indexes;
        AValues = values;
    }
}

// Fields are addressed by position, not by name, so the dataset must have the same field order as
// when PKValues ran.
bool TDataSetSkemaHelperKW::RecordMatchesPK(const db::DataSet& ADataSet, const QVariant& AFieldIndexes,
                                            const QVariant& AValues)
{
    const auto matches = [&](const QVariant& AIndex, const QVariant& AValue) {
        return !db::IsNullValue(AValue) && ADataSet.Fields()[AIndex.toInt()].Value() == AValue;
    };
    if (AFieldIndexes.metaType().id() != QMetaType::QVariantList)
        return matches(AFieldIndexes, AValues);
    const QVariantList indexes = AFieldIndexes.toList();
    const QVariantList values = AValues.toList();
    for (qsizetype i = 0; i < indexes.size(); ++i)
        if (i >= values.size() || !matches(indexes.at(i), values.at(i)))
            return false;
    return true;
}

bool TDataSetSkemaHelperKW::LocateByPK(db::DataSet& ADataSet, const QVariant& AFieldIndexes, const QVariant& AValues)
{
    // The search walks the rows one by one, so its cost grows with their number; the guard lasts
    // until either return.
    db::DisableControlsGuard guard(ADataSet);
    for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
        if (RecordMatchesPK(ADataSet, AFieldIndexes, AValues))
            return true;
    ADataSet.First();
    return false;
}

db::Field* TDataSetSkemaHelperKW::FieldByAttributeLink(const db::DataSet& ADataSet, const TAttributeLinkKW* AAttrLink)
{
    return TFieldSkemaHelperKW::FindFieldByAttributeLink(ADataSet, AAttrLink);
}
