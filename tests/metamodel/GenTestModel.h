/*
 * Assembles a complete generator model in memory with a single call. Construction runs from the
 * bottom up, because each step uses pointers returned by an earlier one: columns take a domain,
 * indexes and the relationship take column links. A caller can add objects of its own through a
 * callback, which runs after the fixed content is in place and before the model is completed. The
 * caller receives the model through a unique_ptr, while the objects inside it are handled by plain
 * pointers that are not deleted here.
 */
#pragma once
// A small repository-like model built with the generator model, for the tests of the schema bank, the
// generator model and the comparison.
//
//   domains  CODE (Varchar 30), NUM (Integer32), FLAG (Y/N value list)
//   DD_TABLE (TABLENAME CODE pk, TABLETYPE FLAG)          index PK_DD_TABLE
//   DD_FIELD (TABLENAME CODE pk, FIELDNAME CODE pk, POS NUM) indexes PK_DD_FIELD, IE_DD_FIELD_POS
//   R_TABLE_FIELD: DD_TABLE.TABLENAME -> DD_FIELD.TABLENAME; security area SA01
#include "generator/kwMetObjGen.h"

#include <functional>
#include <memory>

namespace talvex::test {

// AProject reaches only the project definition; the entities, domains and indexes keep the same
// names whatever project is passed.
inline std::unique_ptr<TModelsmithKW> BuildGenModel(const QString& AProject = QStringLiteral("TALVEX"),
                                                    TLanguageKW ALanguage = TLanguageKW::language_default,
                                                    const std::function<void(TModelsmithKW&)>& ABeforeComplete = {})
{
    auto m = std::make_unique<TModelsmithKW>();
    TMetaProjectDefKW def(AProject);
    def.SetLanguage(ALanguage);
    // The connection name is fixed and does not follow AProject: a model built for "METAVIEW"
    // still names "TALVEX" as its default connection.
    def.SetDefaultConnectionDefName(QStringLiteral("TALVEX"));
    def.SQLServerDefForDesign().SetSQLServerType(TSQLServerTypeKW::SQLServerSQLite);
    m->ModelCreationPrepare(def);

    TDomainGenKW* code = m->AddDomainGen(QStringLiteral("CODE"));
    code->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Varchar);
    code->SetLen(30);
    code->SetLbl(QStringLiteral("Code"));
    TDomainGenKW* num = m->AddDomainGen(QStringLiteral("NUM"));
    num->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Integer32);
    TDomainGenKW* flag = m->AddDomainGen(QStringLiteral("FLAG"));
    flag->SetDomSubType(TDomainKW_SubType::DomainKW_SubType_Char);
    flag->SetLen(1);
    flag->SetLbl(QStringLiteral("Flag"));
    flag->ValueListCreateAndInit(QStringLiteral("TFlag"), QStringLiteral("flag_"));
    flag->ValueListAddItem(QStringLiteral("Y"), QStringLiteral("Yes"), QStringLiteral("Yes"), {}, {},
                           {TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_BoolTrue});
    // N carries two special types at once, false value and default, while Y carries just the true
    // value.
    flag->ValueListAddItem(QStringLiteral("N"), QStringLiteral("No"), QStringLiteral("No"), {}, {},
                           {TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_BoolFalse,
                            TDomainValueListItemSpecialTypeKW::domValueListItemSpecialType_Default});

    TEntityGenKW* table = m->AddEntityGen(QStringLiteral("DD_TABLE"));
    TAttributeLinkGenKW* tName = m->AddColumn(table, QStringLiteral("TABLENAME"), code);
    m->AddColumn(table, QStringLiteral("TABLETYPE"), flag);
    // The key flag sits on the physical attribute, not on the link that AddColumn returns. The
    // unchecked cast relies on the generator model creating its attributes as TAttributeGenKW.
    static_cast<TAttributeGenKW*>(tName->AttributePhys())->SetPKey(true);
    m->AddIndexGen(table, QStringLiteral("PK_DD_TABLE"), TIndexKW_Type::IndexKW_Type_PK, {tName});

    TEntityGenKW* field = m->AddEntityGen(QStringLiteral("DD_FIELD"));
    TAttributeLinkGenKW* fTable = m->AddColumn(field, QStringLiteral("TABLENAME"), code);
    TAttributeLinkGenKW* fName = m->AddColumn(field, QStringLiteral("FIELDNAME"), code);
    TAttributeLinkGenKW* fPos = m->AddColumn(field, QStringLiteral("POS"), num);
    // Both columns form the key, so both attributes are flagged, and the PK index below lists the
    // same two columns.
    for (TAttributeLinkGenKW* pk : {fTable, fName})
        static_cast<TAttributeGenKW*>(pk->AttributePhys())->SetPKey(true);
    m->AddIndexGen(field, QStringLiteral("PK_DD_FIELD"), TIndexKW_Type::IndexKW_Type_PK, {fTable, fName});
    m->AddIndexGen(field, QStringLiteral("IE_DD_FIELD_POS"), TIndexKW_Type::IndexKW_Type_IE, {fPos});

    // Each pair is parent column first, child column second, matching the order of the two entity
    // arguments.
    m->AddRelatGen(table, field, QStringLiteral("R_TABLE_FIELD"), {{tName, fTable}});

    TSecurityAreaGenKW* area = m->AddSecurityAreaGen();
    area->SetSecID(QStringLiteral("SA01"));
    area->SetSecDescr(QStringLiteral("Tables"));
    area->SetSortID(1);

    // An empty std::function tests false and is skipped. Additions have to happen here, before
    // CompleteModel, to be part of what it completes.
    if (ABeforeComplete)
        ABeforeComplete(*m);
    m->CompleteModel();
    return m;
}

} // namespace talvex::test
