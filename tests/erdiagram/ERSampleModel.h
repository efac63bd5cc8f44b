/*
 * Builds one connected model in memory, in the order its parts refer to each other: domains first,
 * then tables whose columns use them, then relations that look those columns up by name, and last
 * a view over columns of two tables. Small local lambdas do the repeated work, and all of them
 * write into the same model object. The company code and material tables tie the sales chain to
 * the purchasing chain, so following the relations reaches all nine tables. The view takes part in
 * no relation.
 */
#pragma once
// A sales-and-purchasing slice of an ERP dictionary as a generator model: what a user exports into the
// diagrammer. Labels are the logical names.
#include "generator/kwMetObjGen.h"

#include <memory>

namespace talvex::test {

// Each call builds a new model, and the caller owns it through the returned pointer. The function
// is inline so that several test sources can include this header without defining it twice.
inline std::unique_ptr<TModelsmithKW> BuildSalesModel()
{
    auto m = std::make_unique<TModelsmithKW>();
    TMetaProjectDefKW def(QStringLiteral("TALVEX"));
    def.SetDefaultConnectionDefName(QStringLiteral("TALVEX"));
    def.SQLServerDefForDesign().SetSQLServerType(TSQLServerTypeKW::SQLServerSQLite);
    // Preparation comes before the first domain is added and CompleteModel after the last view
    // column; put new tables, relations or views between the two calls.
    m->ModelCreationPrepare(def);
    auto dom = [&](const char* name, TDomainKW_SubType sub, int len, int dec = 0) {
        TDomainGenKW* d = m->AddDomainGen(QLatin1String(name));
        d->SetDomSubType(sub);
        // The casts narrow without a check: a length of 65536 would become 0, as would 256
        // decimals. The values below stay far inside both ranges.
        d->SetLen(quint16(len));
        d->SetDec(quint8(dec));
        return d;
    };
    using ST = TDomainKW_SubType;
    TDomainGenKW* client = dom("MANDT", ST::DomainKW_SubType_Char, 3);
    TDomainGenKW* kunnr = dom("KUNNR", ST::DomainKW_SubType_Char, 10);
    TDomainGenKW* vbeln = dom("VBELN", ST::DomainKW_SubType_Char, 10);
    // Shared by three columns: the item numbers of VBAP and EKPO and also MTART of MARA. Changing
    // its length changes all of them.
    TDomainGenKW* posnr = dom("POSNR", ST::DomainKW_SubType_Char, 6);
    TDomainGenKW* matnr = dom("MATNR", ST::DomainKW_SubType_Char, 18);
    TDomainGenKW* text = dom("TEXT40", ST::DomainKW_SubType_Varchar, 40);
    TDomainGenKW* amount = dom("WERTV8", ST::DomainKW_SubType_Numeric, 15, 2);
    TDomainGenKW* date = dom("DATUM", ST::DomainKW_SubType_Date, 0);
    TDomainGenKW* lifnr = dom("LIFNR", ST::DomainKW_SubType_Char, 10);
    TDomainGenKW* ebeln = dom("EBELN", ST::DomainKW_SubType_Char, 10);
    TDomainGenKW* bukrs = dom("BUKRS", ST::DomainKW_SubType_Char, 4);

    struct TCol
    {
        const char* Name;
        const char* Label;
        TDomainKW* Dom;
        bool PK;
    };
    // Columns are added in the order of the list, so the key columns stand first in every table
    // here. The returned pointer is what the relations and the view use later to find columns.
    auto table = [&](const char* name, const char* label, std::initializer_list<TCol> cols) {
        TEntityGenKW* e = m->AddEntityGen(QLatin1String(name));
        e->SetLbl(QLatin1String(label));
        std::vector<TAttributeLinkKW*> pk;
        for (const TCol& c : cols) {
            TAttributeLinkGenKW* l = m->AddColumn(e, QLatin1String(c.Name), c.Dom);
            l->SetLbl(QLatin1String(c.Label));
            if (c.PK) {
                // Key and required are set on the physical attribute behind the column link, not
                // on the link itself, which carries the label. The static_cast is unchecked and
                // relies on AddColumn having made an attribute of the generator type.
                static_cast<TAttributeGenKW*>(l->AttributePhys())->SetPKey(true);
                static_cast<TAttributeGenKW*>(l->AttributePhys())->SetRequired(true);
                pk.push_back(l);
            }
        }
        return e;
    };
    TEntityGenKW* t001 = table("T001", "Company code",
                               {{"MANDT", "Client", client, true},
                                {"BUKRS", "Company code", bukrs, true},
                                {"BUTXT", "Company name", text, false}});
    TEntityGenKW* kna1 = table("KNA1", "Customer master",
                               {{"MANDT", "Client", client, true},
                                {"KUNNR", "Customer", kunnr, true},
                                {"NAME1", "Name", text, false},
                                {"ORT01", "City", text, false}});
    TEntityGenKW* mara = table("MARA", "Material master",
                               {{"MANDT", "Client", client, true},
                                {"MATNR", "Material", matnr, true},
                                {"MTART", "Material type", posnr, false}});
    TEntityGenKW* makt = table(
        "MAKT", "Material description",
        {{"MANDT", "Client", client, true}, {"MATNR", "Material", matnr, true}, {"MAKTX", "Description", text, false}});
    TEntityGenKW* vbak = table("VBAK", "Sales document header",
                               {{"MANDT", "Client", client, true},
                                {"VBELN", "Sales document", vbeln, true},
                                {"KUNNR", "Sold-to party", kunnr, false},
                                {"BUKRS", "Company code", bukrs, false},
                                {"ERDAT", "Created on", date, false},
                                {"NETWR", "Net value", amount, false}});
    TEntityGenKW* vbap = table("VBAP", "Sales document item",
                               {{"MANDT", "Client", client, true},
                                {"VBELN", "Sales document", vbeln, true},
                                {"POSNR", "Item", posnr, true},
                                {"MATNR", "Material", matnr, false},
                                {"NETWR", "Net value", amount, false}});
    TEntityGenKW* lfa1 =
        table("LFA1", "Vendor master",
              {{"MANDT", "Client", client, true}, {"LIFNR", "Vendor", lifnr, true}, {"NAME1", "Name", text, false}});
    TEntityGenKW* ekko = table("EKKO", "Purchasing document header",
                               {{"MANDT", "Client", client, true},
                                {"EBELN", "Purchasing document", ebeln, true},
                                {"LIFNR", "Vendor", lifnr, false},
                                {"BUKRS", "Company code", bukrs, false},
                                {"BEDAT", "Document date", date, false}});
    TEntityGenKW* ekpo = table("EKPO", "Purchasing document item",
                               {{"MANDT", "Client", client, true},
                                {"EBELN", "Purchasing document", ebeln, true},
                                {"EBELP", "Item", posnr, true},
                                {"MATNR", "Material", matnr, false},
                                {"NETWR", "Net value", amount, false}});
    auto col = [](TEntityKW* e, const char* n) { return e->GetAttributeLinkByName(QLatin1String(n)); };
    // The first entity is the parent and the second the child, and each pair names the parent
    // column before the child column. Both tables must already have the named columns, since they
    // are looked up by name here.
    auto rel = [&](TEntityKW* p, TEntityKW* c, const char* name,
                   std::initializer_list<std::pair<const char*, const char*>> cols, bool identifying) {
        TRelatGenKW* r = m->AddRelatGen(p, c, QLatin1String(name), {});
        for (const auto& [pc, cc] : cols) {
            auto* member = static_cast<TRelatMemberGenKW*>(m->AddRelatMember(r));
            member->SetAttrLink_Parent(col(p, pc));
            member->SetAttrLink_Child(col(c, cc));
        }
        r->SetTyp(identifying ? TRelatKW_Type::RelatKW_Type_ID : TRelatKW_Type::RelatKW_Type_NI);
    };
    rel(kna1, vbak, "R_KNA1_VBAK", {{"MANDT", "MANDT"}, {"KUNNR", "KUNNR"}}, false);
    rel(t001, vbak, "R_T001_VBAK", {{"MANDT", "MANDT"}, {"BUKRS", "BUKRS"}}, false);
    // Identifying, because both linked columns belong to the child's own key: VBAP is keyed by
    // MANDT, VBELN and POSNR, and the first two come from VBAK.
    rel(vbak, vbap, "R_VBAK_VBAP", {{"MANDT", "MANDT"}, {"VBELN", "VBELN"}}, true);
    // Not identifying: MANDT is in the key of VBAP but MATNR is not, so an item is told apart
    // without its material.
    rel(mara, vbap, "R_MARA_VBAP", {{"MANDT", "MANDT"}, {"MATNR", "MATNR"}}, false);
    rel(mara, makt, "R_MARA_MAKT", {{"MANDT", "MANDT"}, {"MATNR", "MATNR"}}, true);
    rel(lfa1, ekko, "R_LFA1_EKKO", {{"MANDT", "MANDT"}, {"LIFNR", "LIFNR"}}, false);
    rel(t001, ekko, "R_T001_EKKO", {{"MANDT", "MANDT"}, {"BUKRS", "BUKRS"}}, false);
    rel(ekko, ekpo, "R_EKKO_EKPO", {{"MANDT", "MANDT"}, {"EBELN", "EBELN"}}, true);
    rel(mara, ekpo, "R_MARA_EKPO", {{"MANDT", "MANDT"}, {"MATNR", "MATNR"}}, false);
    TEntityGenKW* view = m->AddEntityGen(QStringLiteral("V_ORDER_ITEMS"));
    view->SetObjType(TEntityKW_ObjType::EntityKW_View);
    view->SetLbl(QStringLiteral("Order items"));
    // The first element spells out std::pair because a bare braced list gives the loop no type to
    // deduce; the later ones convert to that type. The order here is the order in which the view's
    // columns are added. NETWR exists in both VBAK and VBAP, and naming vbap picks the item's
    // value rather than the header's.
    for (auto [e, c] : {std::pair{vbap, "VBELN"}, {vbap, "POSNR"}, {vbap, "MATNR"}, {makt, "MAKTX"}, {vbap, "NETWR"}})
        m->AddViewColumn(view, col(e, c));
    m->CompleteModel();
    return m;
}

} // namespace talvex::test
