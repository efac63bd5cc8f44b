// The dictionary steps of the SAP BW extractor: the R/3 members with the BW selections, reading only what the
// BW tables use.
#include "ExtractSAPBW.h"

#include "TalvexObj.h"
#include "connections/kwADx.h"
#include "dac/DacSQLiteFunction.h"
#include "entities/kwDBObjAttr.h"
#include "logging/kwLogTreeMsg.h"

#include <QScopeGuard>

#include <exception>
#include <string>

using TT = TDD_TableType;

// ---- Dictionary steps -------------------------------------------------------------------------------

template <class TBase>
QString TSAPBWDictionaryStep<TBase>::TableClassSQLCondition(const QString& AAlias) const
{
    return TSAPBWSource::TableClassCondition(this->AliasPrefix(AAlias));
}

template <class TBase>
QString TSAPBWDictionaryStep<TBase>::ActiveFieldsFromClause() const
{
    return FKeptFields.isEmpty() ? TSAPBWSource::DD03L(this->Owner()) : FKeptFields;
}

namespace {

// The length of a text attribute of the row (0: none).
int DomainLength(TEntityObjKW& ARow, const char* AName)
{
    const TAttributeLinkObjKW* a = ARow.GetAttributeLinkObjByAttrLinkName(QLatin1String(AName));
    return a && a->Domain() ? a->Domain()->Len() : 0;
}

} // namespace

template <class TBase>
bool TSAPBWDictionaryStep<TBase>::UsedDomainsAtHand() const
{
    auto* run = dynamic_cast<TExtractorSAPBW*>(this->Extractor());
    if (!run || !run->UsedDomainsKept())
        return false;
    auto q = this->OpenRepoQueryFetchAll(QStringLiteral("SELECT EXISTS (SELECT 1 FROM temp.sqlite_master WHERE "
                                                        "type='table' AND name='") +
                                             SAPBW_UsedDomainsTable + QStringLiteral("')"),
                                         0);
    return q->Fields()[0].AsInteger() != 0;
}

template <class TBase>
bool TSAPBWDictionaryStep<TBase>::ReadUsingUsedDomains(
    const std::function<QString(const QString& AUsedDomains)>& AFromWhereOrderBy,
    const std::function<bool()>& AInOneStatement)
{
    if (!this->AttachSourceToRepo())
        return false;
    auto detach = qScopeGuard([this] { this->DetachSourceFromRepo(); });
    auto* run = dynamic_cast<TExtractorSAPBW*>(this->Extractor());
    try {
        if (!UsedDomainsAtHand()) {
            this->DropTempTables({SAPBW_UsedDomainsTable});
            // The fields stay for the field step of the run.
            {
                // The copy is written through the load's larger cache.
                auto cache = qScopeGuard(this->EnlargeRepoCacheForLoad());
                FKeptFields = SAPBW_KeepFields(*this, this->Owner());
            }
            auto forget = qScopeGuard([this] { FKeptFields.clear(); });
            // The data elements stay for the data element steps of the run.
            this->PrepareUsedDataElements(true);
            // Kept distinct by its key (a null name is left out: no domain has it).
            this->ExecRepoSQL(QStringLiteral("CREATE TEMP TABLE ") + SAPBW_UsedDomainsTable +
                              QStringLiteral(" (DOMNAME PRIMARY KEY) WITHOUT ROWID"));
            this->ExecRepoSQL(QStringLiteral("INSERT OR IGNORE INTO temp.") + SAPBW_UsedDomainsTable +
                              QStringLiteral(" SELECT DOMNAME ") +
                              this->SubstituteTestMarkers(TSAPBWSource::DD04L(
                                  this->Owner(), QStringLiteral("SELECT ROLLNAME FROM temp.talvex_used"))));
            if (run)
                run->SetUsedDomainsKept(true);
            auto q = this->OpenRepoQueryFetchAll(
                QStringLiteral("SELECT COUNT(*) FROM temp.") + SAPBW_UsedDomainsTable, 0);
            this->LogInfo(QStringLiteral("DD_DOMAIN: ") + q->Fields()[0].AsString() +
                          QStringLiteral(" domains of the data elements in use, kept for the dictionary steps"));
        }
    } catch (const std::exception& e) {
        this->DropTempTables({SAPBW_UsedDomainsTable});
        if (run)
            run->SetUsedDomainsKept(false);
        this->LogInfo(QStringLiteral("The domains in use cannot be worked out in the repository; the source is read "
                                     "as usual: ") +
                      QString::fromUtf8(e.what()));
        return false;
    }
    if (AInOneStatement) {
        // The load attaches the source itself.
        this->DetachSourceFromRepo();
        if (AInOneStatement())
            return true;
        if (!this->AttachSourceToRepo())
            return false;
    }
    this->MoveRepoRowsToRepo(this->SubstituteTestMarkers(QStringLiteral("SELECT ") + this->SourceSelectList({}) +
                                                         u' ' + AFromWhereOrderBy(SAPBW_UsedDomainsSelect)));
    return true;
}

template class TSAPBWDictionaryStep<TExtractorStepSAP_DD01L>;
template class TSAPBWDictionaryStep<TExtractorStepSAP_DD01T>;
template class TSAPBWDictionaryStep<TExtractorStepSAP_DD07L>;
template class TSAPBWDictionaryStep<TExtractorStepSAP_DD07T>;
template class TSAPBWDictionaryStep<TExtractorStepSAP_DD04L>;
template class TSAPBWDictionaryStep<TExtractorStepSAP_DD04T>;

QString TExtractorStepSAPBW_DD02L::TableClassSQLCondition(const QString& AAlias) const
{
    return TSAPBWSource::TableClassCondition(AliasPrefix(AAlias));
}

QString TExtractorStepSAPBW_DD03L::TableClassSQLCondition(const QString& AAlias) const
{
    return TSAPBWSource::TableClassCondition(AliasPrefix(AAlias));
}

void TExtractorStepSAPBW_DD01L::DoExtract()
{
    FMapping = QStringList{"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_DATATYPE_ERP=DATATYPE;TEXT Width 4",
                           "DATA_LENGTH=LENG;TEXT Width 6", "DATA_DECIMALS=DECIMALS;TEXT Width 6",
                           "DD_LOOKUP_ENTITYNAME=ENTITYTAB;TEXT Width 30"};
    auto fromWhere = [this](const QString& AUsed) {
        return TSAPBWSource::DD01L(Owner(), AUsed) + QStringLiteral("%TESTA%ORDER BY DOMNAME");
    };
    DoSAPExtract(fromWhere({}),
                 [this, fromWhere] { return ReadUsingUsedDomains(fromWhere, [this] { return SetBasedLoad(); }); });
}

bool TExtractorStepSAPBW_DD01L::SetBasedLoad()
{
    if (!SetBasedWays())
        return false;
    // The row as the row way fills it from the source values, then by the step's own rule (the data type
    // from the mapping of the ERP type, the origin, a blank value table none).
    std::unique_ptr<TEntityObjKW> row = CreatePreparedRepoEntityObj();
    if (!row)
        return false;
    const int lenDom = DomainLength(*row, "DD_DOMAINNAME");
    const char* const bound[] = {"DD_DATATYPE_ERP", "DATA_LENGTH", "DATA_DECIMALS", "DD_LOOKUP_ENTITYNAME"};
    const QStringList worked{"DD_DATATYPE_ERP",      "DATA_LENGTH", "DATA_DECIMALS",
                             "DD_LOOKUP_ENTITYNAME", "DD_DATATYPE", "DD_ORIGIN"};
    // The source values of the row worked out last, each a null mark or its text.
    std::string last, values;
    bool filled = false;
    const DacSQLiteFunction column(
        RepoConnection().Dac(), QStringLiteral("talvex_bw_domain_column"), 5,
        [&](const DacSQLiteArgs& AArgs, DacSQLiteResult& AResult) {
            try {
                values.clear();
                for (int i = 0; i < 4; ++i) {
                    if (AArgs.IsNull(i)) {
                        values += '\x01';
                        continue;
                    }
                    const QByteArrayView text = AArgs.Utf8(i);
                    values += '\x02';
                    values += std::to_string(text.size());
                    values += ':';
                    values.append(text.data() ? text.data() : "", size_t(text.size()));
                }
                // Each column of a row asks in turn: the row is worked out once.
                if (!filled || values != last) {
                    row->ClearAllAttrValues();
                    for (int i = 0; i < 4; ++i) {
                        TAttributeLinkObjKW* link = row->GetAttributeLinkObjByAttrLinkName(QLatin1String(bound[i]));
                        const TDomainKW_Type type = link->DomType();
                        if (AArgs.IsNull(i)) {
                            link->Clear();
                            continue;
                        }
                        QString text = QString::fromUtf8(AArgs.Utf8(i));
                        if (type == TDomainKW_Type::DomainKW_Type_String ||
                            type == TDomainKW_Type::DomainKW_Type_Memo) {
                            while (text.endsWith(u' '))
                                text.chop(1);
                            link->SetAsStringLimitedToDomLen(text, false, 0);
                        } else
                            link->SetAsVariant(text);
                    }
                    bool skip = false;
                    MapSourceRow(row.get(), skip, nullptr);
                    last.swap(values);
                    filled = true;
                }
                TAttributeLinkObjKW* link = row->GetAttributeLinkObjByAttrLinkName(worked.value(AArgs.Int(4)));
                if (!link || link->IsNull()) {
                    AResult.SetNull();
                    return;
                }
                const QVariant v = link->AsVariant();
                switch (v.typeId()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Bool:
                    AResult.SetInt64(v.toLongLong());
                    break;
                case QMetaType::Double:
                    AResult.SetDouble(v.toDouble());
                    break;
                default:
                    AResult.SetUtf8(v.toString().toUtf8());
                }
            } catch (const std::exception& e) {
                // The statement fails and writes nothing; the row way takes the step.
                AResult.SetError(QString::fromUtf8(e.what()));
            }
        });
    TSetLoad load;
    load.Columns = QStringList{"DD_DOMAINNAME"} + worked;
    load.Activated = QStringList{"DD_DATATYPE", "DD_ORIGIN"};
    load.FromWhere = [this] { return TSAPBWSource::DD01L(Owner(), SAPBW_UsedDomainsSelect); };
    load.OrderBy = QStringLiteral("DOMNAME");
    load.Key =
        QStringList{QStringLiteral("upper(substr(rtrim(DOMNAME),1,") + QString::number(lenDom) + QStringLiteral("))")};
    load.RawKey = QStringList{QStringLiteral("DOMNAME")};
    load.Exists = QStringLiteral("EXISTS (SELECT 1 FROM main.DD_DOMAIN D WHERE D.DD_DOMAINNAME=rtrim(Y.DOMNAME))");
    // Plain: a name the row way copies as it stands, the other values null or text (lengths of digits).
    auto textOrNull = [](const char* ACol) {
        return QStringLiteral(" AND (%1 IS NULL OR typeof(%1)='text')").arg(QLatin1String(ACol));
    };
    auto digitsOrNull = [](const char* ACol) {
        return QStringLiteral(" AND (%1 IS NULL OR typeof(%1)='text' AND %1<>'' AND %1 NOT GLOB '*[^0-9]*' AND "
                              "length(%1)<=9)")
            .arg(QLatin1String(ACol));
    };
    load.Plain = QStringLiteral("typeof(DOMNAME)='text' AND rtrim(DOMNAME)<>'' AND length(CAST(rtrim(DOMNAME) AS "
                                "BLOB))<=") +
                 QString::number(lenDom) + textOrNull("DATATYPE") + digitsOrNull("LENG") + digitsOrNull("DECIMALS") +
                 textOrNull("ENTITYTAB");
    QStringList select{QStringLiteral("rtrim(L.DOMNAME)")};
    for (int c = 0; c < worked.size(); ++c)
        select << QStringLiteral("talvex_bw_domain_column(L.DATATYPE,L.LENG,L.DECIMALS,L.ENTITYTAB,%1)").arg(c);
    load.Select = select.join(u',');
    return LoadSetBased(load);
}

void TExtractorStepSAPBW_DD01T::DoExtract()
{
    FMapping = QStringList{"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_LANGUAGE_ID=DDLANGUAGE;TEXT Width 1",
                           "SHORT_DESC=DDTEXT;TEXT Width 60"};
    auto fromWhere = [this](const QString& AUsed) {
        return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD01T WHERE DOMNAME IN (") +
               (AUsed.isEmpty() ? QStringLiteral("SELECT DISTINCT DOMNAME ") + TSAPBWSource::DD01L(Owner()) : AUsed) +
               QStringLiteral(") AND ") + SourceLanguageCondition({}) + QStringLiteral(" AND ") + TSAPBWSource::Active() +
               QStringLiteral("%TESTA%ORDER BY DOMNAME,DDLANGUAGE");
    };
    DoSAPExtract(fromWhere({}), [this, fromWhere] { return SetBasedLoad() || ReadUsingUsedDomains(fromWhere); });
}

// The text of a domain in each selected language, as the row way copies it (trailing blanks off), read
// through the domains in use the domain step worked out. The row way wrote the 40,000 texts of a large BW
// source one by one through the repository connection, the most of the step's time.
bool TExtractorStepSAPBW_DD01T::SetBasedLoad()
{
    if (!SetBasedWays() || !UsedDomainsAtHand())
        return false;
    auto obj = CreateRepoEntityObj();
    const int lenDom = DomainLength(*obj, "DD_DOMAINNAME"), lenLang = DomainLength(*obj, "DD_LANGUAGE_ID"),
              lenShort = DomainLength(*obj, "SHORT_DESC");
    using namespace SAPSetLoadSQL;
    TSetLoad load;
    load.Columns = QStringList{"DD_DOMAINNAME", "DD_LANGUAGE_ID", "SHORT_DESC"};
    // The repository language of each source language, as the language rule gives it (none: the row way).
    const QString languages = LanguageJoin(lenLang);
    load.FromWhere = [this, languages] {
        return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD01T ") + languages +
               QStringLiteral("WHERE DOMNAME IN (") + SAPBW_UsedDomainsSelect + QStringLiteral(") AND ") +
               SourceLanguageCondition({}) + QStringLiteral(" AND ") + TSAPBWSource::Active() + QStringLiteral("%TESTA%");
    };
    load.OrderBy = QStringLiteral("DOMNAME,DDLANGUAGE");
    load.WorkTables = QStringList{QStringLiteral("talvex_lang")};
    load.Prepare = [this, lenLang] { PrepareLanguages(lenLang); };
    load.Key = QStringList{QStringLiteral("upper(") + Copied(QStringLiteral("DOMNAME"), lenDom) + u')',
                           QStringLiteral("upper(LG)")};
    load.RawKey = QStringList{QStringLiteral("DOMNAME"), QStringLiteral("DDLANGUAGE")};
    load.Exists = QStringLiteral("EXISTS (SELECT 1 FROM main.DD_DOMAIN_DESC D WHERE D.DD_DOMAINNAME=rtrim(Y.DOMNAME) "
                                 "AND D.DD_LANGUAGE_ID=Y.LG)");
    load.Derived = QStringLiteral("LANG.REPO AS LG");
    // Plain: names and language keys the row way copies as they stand, a language the rule gives, and the
    // text null or text that is not blank and that no column length cuts.
    load.Plain = PlainName(QStringLiteral("DOMNAME"), lenDom) + QStringLiteral(" AND ") +
                 PlainName(QStringLiteral("DDLANGUAGE"), lenLang) +
                 QStringLiteral(" AND LG IS NOT NULL AND (DDTEXT IS NULL OR ") +
                 PlainName(QStringLiteral("DDTEXT"), lenShort) + u')';
    load.Select = QStringLiteral("rtrim(L.DOMNAME), L.LG, rtrim(L.DDTEXT)");
    return LoadSetBased(load);
}

void TExtractorStepSAPBW_DD07L::DoExtract()
{
    FMapping = QStringList{"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_DOMAINVALUE_KEY=DOMVALUE_L;TEXT Width 10",
                           "?=DOMVALUE_H;TEXT Width 10", "POSIT=VALPOS;TEXT Width 4"};
    auto fromWhere = [this](const QString& AUsed) {
        return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD07L WHERE DOMNAME IN (") +
               (AUsed.isEmpty() ? QStringLiteral("SELECT DISTINCT DOMNAME ") + TSAPBWSource::DD01L(Owner()) : AUsed) +
               QStringLiteral(")  AND ") + TSAPBWSource::Active() + QStringLiteral("%TESTA%ORDER BY DOMNAME");
    };
    DoSAPExtract(fromWhere({}), [this, fromWhere] { return ReadUsingUsedDomains(fromWhere); });
}

void TExtractorStepSAPBW_DD07T::DoExtract()
{
    FMapping = QStringList{"DD_DOMAINNAME=DOMNAME;TEXT Width 30", "DD_LANGUAGE_ID=DDLANGUAGE;TEXT Width 1",
                           "DD_DOMAINVALUE_KEY=DOMVALUE_L;TEXT Width 10", "SHORT_DESC=DDTEXT;TEXT Width 60",
                           "?=VALPOS;TEXT Width 4"};
    auto fromWhere = [this](const QString& AUsed) {
        return QStringLiteral("FROM ") + Owner() + QStringLiteral("DD07T WHERE DOMNAME IN (") +
               (AUsed.isEmpty() ? QStringLiteral("SELECT DISTINCT DOMNAME ") + TSAPBWSource::DD01L(Owner()) : AUsed) +
               QStringLiteral(") AND ") + SourceLanguageCondition({}) + QStringLiteral(" AND ") + TSAPBWSource::Active() +
               QStringLiteral("%TESTA%ORDER BY DOMNAME,DDLANGUAGE");
    };
    DoSAPExtract(fromWhere({}), [this, fromWhere] { return ReadUsingUsedDomains(fromWhere); });
}

void TExtractorStepSAPBW_DD04L::DoExtract()
{
    FMapping = QStringList{"DD_DATAELEMENTNAME=ROLLNAME;TEXT Width 30", "DD_DOMAINNAME=DOMNAME;TEXT Width 30",
                           "?=DATATYPE;TEXT Width 4", "?=LENG;TEXT Width 6", "?=DECIMALS;TEXT Width 6"};
    // The load in a few statements of the R/3 member, over the data elements of the BW fields.
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                     QStringLiteral("DD04L WHERE ROLLNAME IN (SELECT DISTINCT ROLLNAME ") +
                     TSAPBWSource::DD03L(Owner()) + QStringLiteral(") AND ") + TSAPBWSource::Active() +
                     QStringLiteral("%TESTA%ORDER BY ROLLNAME"),
                 [this] { return SetBasedLoad(); });
}

void TExtractorStepSAPBW_DD04T::DoExtract()
{
    FMapping = QStringList{"DD_DATAELEMENTNAME=ROLLNAME;TEXT Width 30",
                           "DD_LANGUAGE_ID=DDLANGUAGE;TEXT Width 1",
                           "?=DDTEXT;TEXT Width 60",
                           "?=SCRTEXT_S;TEXT Width 10",
                           "?=SCRTEXT_M;TEXT Width 20",
                           "?=SCRTEXT_L;TEXT Width 40"};
    DoSAPExtract(QStringLiteral("FROM ") + Owner() +
                     QStringLiteral("DD04T WHERE ROLLNAME IN (SELECT DISTINCT ROLLNAME ") +
                     TSAPBWSource::DD03L(Owner()) + QStringLiteral(") AND ") + SourceLanguageCondition({}) +
                     QStringLiteral(" AND ") + TSAPBWSource::Active() + QStringLiteral("%TESTA%ORDER BY ROLLNAME,DDLANGUAGE"),
                 [this] { return SetBasedLoad(); });
}

void TExtractorStepSAPBW_DD02L::DoExtract()
{
    FMapping = QStringList{"DD_TABLENAME=TABNAME;TEXT Width 30", "PHYSICAL_TABLENAME=SQLTAB;TEXT Width 30",
                           "?=TABCLASS;TEXT Width 8"};
    DoSAPExtract(TSAPBWSource::DD02L(Owner()) + QStringLiteral(" ORDER BY TABNAME"),
                 [this] { return SetBasedWays() && SetBasedLoad(); });
}

bool TExtractorStepSAPBW_DD02L::SetBasedLoad()
{
    auto obj = CreateRepoEntityObj();
    auto length = [&](const char* AName) {
        const TAttributeLinkObjKW* a = obj->GetAttributeLinkObjByAttrLinkName(QLatin1String(AName));
        return a && a->Domain() ? a->Domain()->Len() : 0;
    };
    const QString lenTab = QString::number(length("DD_TABLENAME")), lenPhys = QString::number(length("PHYSICAL_TABLENAME"));
    TSetLoad load;
    load.Columns = QStringList{"DD_TABLENAME", "PHYSICAL_TABLENAME", "DD_TABLETYPE"};
    load.Activated = QStringList{"DD_TABLETYPE"};
    load.FromWhere = [this] { return TSAPBWSource::DD02L(Owner()); };
    load.OrderBy = QStringLiteral("TABNAME");
    load.Key = QStringList{QStringLiteral("upper(substr(rtrim(TABNAME),1,") + lenTab + QStringLiteral("))")};
    load.RawKey = QStringList{QStringLiteral("TABNAME")};
    load.Exists = QStringLiteral("EXISTS (SELECT 1 FROM main.DD_TABLE T WHERE T.DD_TABLENAME=rtrim(Y.TABNAME))");
    // Plain: a name of printable ASCII that fits, whose kind letter is one of the BW kinds as the row way
    // reads it (the clause's LIKE also lets small letters through, which the row way refuses), a table
    // class the row way reads as it stands, and a physical name of printable ASCII that fits.
    load.Plain = QStringLiteral("typeof(TABNAME)='text' AND TABNAME NOT GLOB '*[^ -~]*' AND rtrim(TABNAME)<>'' AND "
                                "length(rtrim(TABNAME))<=") +
                 lenTab +
                 QStringLiteral(" AND substr(TABNAME,6,1) IN ('F','D','R','S','P','Q','T','A') AND "
                                "TABCLASS IN ('TRANSP','VIEW','INTTAB') AND (SQLTAB IS NULL OR typeof(SQLTAB)='text' "
                                "AND SQLTAB NOT GLOB '*[^ -~]*' AND length(rtrim(SQLTAB))<=") +
                 lenPhys + u')';
    auto kind = [](TT AType, TT AIntTab) {
        return QStringLiteral("CASE WHEN L.TABCLASS='INTTAB' THEN ") + SAPBW_QuotedTableTypeCode(AIntTab) +
               QStringLiteral(" ELSE ") + SAPBW_QuotedTableTypeCode(AType) + QStringLiteral(" END");
    };
    load.Select = QStringLiteral("rtrim(L.TABNAME), NULLIF(rtrim(L.SQLTAB),''), CASE substr(L.TABNAME,6,1) WHEN 'F' "
                                 "THEN ") +
                  kind(TT::dd_tabletype_SAPBW_Fact, TT::dd_tabletype_SAPBW_FactMP) + QStringLiteral(" WHEN 'D' THEN ") +
                  kind(TT::dd_tabletype_SAPBW_Dim, TT::dd_tabletype_SAPBW_DimMP) + QStringLiteral(" WHEN 'R' THEN ") +
                  SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharSIDView) + QStringLiteral(" WHEN 'S' THEN ") +
                  SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharSID) + QStringLiteral(" WHEN 'P' THEN ") +
                  SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharAttrP) + QStringLiteral(" WHEN 'Q' THEN ") +
                  SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharAttrQ) + QStringLiteral(" WHEN 'T' THEN ") +
                  SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_CharAttrT) + QStringLiteral(" ELSE ") +
                  SAPBW_QuotedTableTypeCode(TT::dd_tabletype_SAPBW_ODS) + QStringLiteral(" END");
    return LoadSetBased(load);
}

void TExtractorStepSAPBW_DD02L::MapSourceRow(TEntityObjKW* AEntObj, bool&, TDBArrayStmtsForEntObjKW*)
{
    auto& table = static_cast<TDD_Table&>(*AEntObj);
    if (FTabClassColumn < 0) {
        FTabClassColumn = SourceDataSet().ColumnIndex(QStringLiteral("TABCLASS"));
        table.GetAttributeLinkObjByAttrLinkName(QStringLiteral("DD_TABLETYPE"))->SetActive(true);
    }
    // A blank physical name is none.
    TAttributeLinkObjKW* phys = table.GetAttributeLinkObjByAttrLinkName(QStringLiteral("PHYSICAL_TABLENAME"));
    if (!phys->IsNull() && phys->AsString().trimmed().isEmpty())
        phys->Clear();
    table.SetDD_TABLETYPE(
        TExtractorStepSAPBW::SAP_TabNameToDD_TableType(table.DD_TABLENAME(), SourceDataSet().Text(FTabClassColumn)));
}

void TExtractorStepSAPBW_DD03L::DoExtract()
{
    FMapping = QStringList{"DD_TABLENAME=TABNAME;TEXT Width 30",
                           "DD_FIELDNAME=FIELDNAME;TEXT Width 30",
                           "POSIT=POSITION;TEXT Width 4",
                           "DD_DATAELEMENTNAME=ROLLNAME;TEXT Width 30",
                           "?=KEYFLAG;TEXT Width 1",
                           "?=MANDATORY;TEXT Width 1",
                           "?=DATATYPE;TEXT Width 4",
                           "?=INTLEN;TEXT Width 6",
                           "?=DECIMALS;TEXT Width 6"};
    // The fields load in a few statements where the source and repository allow it; a fact table's field that
    // may be a line-item dimension's SID column goes the row way, whose rule leaves it out. The fields get
    // their data elements' domains as they go in: the reorganisation then finds them in place instead of
    // writing every field of the repository again (the logical tables copy them). They are read from the copy
    // kept for the run (this step is the last to read it).
    DoSAPExtract(TSAPBWSource::DD03L(Owner()) + QStringLiteral("%TESTA%ORDER BY TABNAME,POSITION"), [this] {
        auto drop = qScopeGuard([this] { SAPBW_DropKeptFields(*this); });
        return SetBasedLoad(
            [this] {
                const QString kept = SAPBW_KeepFields(*this, Owner());
                return kept.isEmpty() ? TSAPBWSource::DD03L(Owner()) : kept;
            },
            QStringLiteral("upper(substr(ltrim(TABNAME),6,1))='F' AND upper(COALESCE(ROLLNAME,'')) LIKE '%RSSID%'"),
            SetBasedWays());
    });
    CheckTablesHaveFields();
}

void TExtractorStepSAPBW_DD03L::MapSourceRow(TEntityObjKW* AEntObj, bool& ASkip, TDBArrayStmtsForEntObjKW* AArrayStmts)
{
    auto& fld = static_cast<TDD_Field&>(*AEntObj);
    // The SID columns of the line-item dimensions in a fact table are no fields of the star.
    const TAttributeLinkObjKW* de = fld.GetAttributeLinkObjByAttrLinkName(QStringLiteral("DD_DATAELEMENTNAME"));
    const bool sidOfFact = TExtractorStepSAPBW::IsFactTableName(fld.DD_TABLENAME()) &&
                           !SAPFlagIsX(SourceDataSet().Text(SourceDataSet().ColumnIndex(QStringLiteral("KEYFLAG")))) &&
                           !de->IsNull() && const_cast<TAttributeLinkObjKW*>(de)->AsString() == QLatin1String("RSSID");
    TExtractorStepSAP_DD03L::MapSourceRow(AEntObj, ASkip, AArrayStmts);
    if (sidOfFact)
        ASkip = true;
}
