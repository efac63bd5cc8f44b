#pragma once
// Shared by the meta-aware dataset tests: a relationship link whose parent rows are keys given in code, so
// that foreign keys can be checked without a database, a guard for the registered link class, the cases
// of the options that decide the read-only and required flags of fields, and conditions typed into a
// query-by-example dataset.
#include "datasets/kwDBTablBase.h"
#include "datasets/kwDBTables.h"
#include "schemabank/kwSchBankFieldOps.h"

namespace talvex::test {

// A relationship link whose parent rows are the keys it is given.
class TTestRelatLink : public TRelatLinkKW
{
public:
    TTestRelatLink(db::DataSet& ADataSet, QVariantList AKeys) : TRelatLinkKW(ADataSet), FKeys(std::move(AKeys)) {}

protected:
    std::unique_ptr<db::DataSet> CreateAssistDataSet() override { return nullptr; }
    std::unique_ptr<db::DataSet> CreateResolveDataSet() override { return nullptr; }
    void SyncAssistDataSet(TRelatLinkMemberKW&, db::DataSet*, int) override {}
    bool SyncAssistDataSetAndLocateRecord(TRelatLinkMemberKW&, db::DataSet*, int) override { return false; }
    void ReleaseAssistDataSet(TRelatLinkMemberKW&, db::DataSet*) override {}
    bool SyncResolveDataSet(TRelatLinkMemberKW& AMember) override { return FKeys.contains(AMember.Value()); }
    bool SyncResolveDataSetAllAssistFields(TRelatLinkMemberKW&) override { return false; }
    void FillDBLookupValues(TRelatLinkMemberKW&, QStringList&, QStringList&) override {}

private:
    QVariantList FKeys;
};

// Links whose parent entity holds the rows of AKeys.
inline TRelatLinkClassKW LinksTo(const QVariantList& AKeys)
{
    return [AKeys](db::DataSet& ADataSet) { return std::make_unique<TTestRelatLink>(ADataSet, AKeys); };
}

// Restores the link class of the unit when the test ends.
class RelatLinkClassGuard
{
public:
    explicit RelatLinkClassGuard(TRelatLinkClassKW AClass) : FSaved(SetDBRelatLinkClass(std::move(AClass))) {}
    ~RelatLinkClassGuard() { SetDBRelatLinkClass(FSaved); }
    RelatLinkClassGuard(const RelatLinkClassGuard&) = delete;
    RelatLinkClassGuard& operator=(const RelatLinkClassGuard&) = delete;

private:
    TRelatLinkClassKW FSaved;
};

// Without ogReadonlyFields no field is read-only, without ogRequiredFields none is required: the flags of a
// column that is not editable and of a required one.
struct ReadOnlyRequiredCase
{
    TOptDataSetKWSet Without;
    bool ReadOnly, Required;
};

inline const ReadOnlyRequiredCase kReadOnlyRequiredCases[] = {
    {{}, true, true},
    {{TOptDataSetKW::ogReadonlyFields}, false, true},
    {{TOptDataSetKW::ogRequiredFields}, true, false},
};

// Row ARow (from 1, appended when missing) of the QBE dataset searches AField with AOp for AValue.
inline void Cell(TQBEDataSetKW& AQbe, int ARow, const char* AField, TSQLCompOperator AOp,
                 const QVariant& AValue = {})
{
    while (AQbe.RecordCount() < ARow) {
        AQbe.Append();
        AQbe.Post();
    }
    AQbe.SetRecNo(ARow);
    AQbe.Edit();
    db::Field& field = AQbe.FieldByName(QString::fromLatin1(AField));
    if (AValue.isValid())
        field.SetValue(AValue);
    else
        field.Clear();
    TFieldSkemaHelperKW::SetSQLCompOperator(field, AOp);
    AQbe.Post();
}

} // namespace talvex::test
