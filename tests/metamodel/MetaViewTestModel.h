#pragma once
// The repository-like generator model (GenTestModel.h) with customers and orders, for the tests of the
// meta search and the meta-model viewer:
//
//   domains  AMOUNT (Double: Amount/Amt/EUR, hint "Money amount", edit "#0.00", display "#,##0.00")
//            NAME (Varchar 40, picture "@U", label "Customer name")
//            YNX (Char 1, value list Y Yes (Default,BoolTrue) / N No (BoolFalse) / "" Unknown, sorted Asc)
//   CUSTOMER "Customer": CUSTOMER_NO NUM pk ("Customer number", "Cust. no", hint "the customer's number",
//            resolved by CUST_NAME, width 20), CUST_NAME NAME, BALANCE AMOUNT     PK_CUSTOMER
//   ORDERS   "Orders": ORDER_NO NUM pk, CUSTOMER_NO NUM -> CUSTOMER, PAID YNX     PK_ORDERS, IF_ORDERS_CUSTOMER
//            R_CUSTOMER_ORDERS (not identifying)
//   V_ORDERS view: ORDER_NO, CUSTOMER_NO of ORDERS
#include "GenTestModel.h"
#include "metawindows/kwMetCtr.h"

namespace talvex::test {

inline std::unique_ptr<TModelsmithKW> BuildViewModel(const QString& AProject = QStringLiteral("METAVIEW"))
{
    return BuildGenModel(AProject, TLanguageKW::language_default, [](TModelsmithKW& g) {
        using S = TDomainKW_SubType;
        using ST = TDomainValueListItemSpecialTypeKW;
        TDomainGenKW* amount = g.AddDomainGen(QStringLiteral("AMOUNT"));
        amount->SetDomSubType(S::DomainKW_SubType_Double);
        amount->SetLbl(QStringLiteral("Amount"));
        amount->SetLblShort(QStringLiteral("Amt"));
        amount->SetUnitLbl(QStringLiteral("EUR"));
        amount->SetHint(QStringLiteral("Money amount"));
        amount->SetEditFormat(QStringLiteral("#0.00"));
        amount->SetDisplayFormat(QStringLiteral("#,##0.00"));
        TDomainGenKW* name = g.AddDomainGen(QStringLiteral("NAME"));
        name->SetDomSubType(S::DomainKW_SubType_Varchar);
        name->SetLen(40);
        name->SetPicture(QStringLiteral("@U"));
        name->SetLbl(QStringLiteral("Customer name"));
        TDomainGenKW* ynx = g.AddDomainGen(QStringLiteral("YNX"));
        ynx->SetDomSubType(S::DomainKW_SubType_Char);
        ynx->SetLen(1);
        ynx->SetLookupSortOrder(TDomainLookupSortOrderKW::domLookupSortOrder_Ascending);
        ynx->ValueListCreateAndInit(QStringLiteral("TYesNo"), QStringLiteral("yn_"));
        ynx->ValueListAddItem(QStringLiteral("Y"), QStringLiteral("Yes"), QStringLiteral("Yes"), QStringLiteral("Set"),
                              QStringLiteral("T1"),
                              {ST::domValueListItemSpecialType_Default, ST::domValueListItemSpecialType_BoolTrue});
        ynx->ValueListAddItem(QStringLiteral("N"), QStringLiteral("No"), QStringLiteral("No"), {}, QStringLiteral("T2"),
                              {ST::domValueListItemSpecialType_BoolFalse});
        ynx->ValueListAddItem({}, QStringLiteral("Unknown"), QStringLiteral("Unknown"), {}, {}, {});
        TDomainKW* num = g.GetDomainByName(QStringLiteral("NUM"));

        TEntityGenKW* customer = g.AddEntityGen(QStringLiteral("CUSTOMER"));
        customer->SetLbl(QStringLiteral("Customer"));
        TAttributeLinkGenKW* custNo = g.AddColumn(customer, QStringLiteral("CUSTOMER_NO"), num);
        auto* custNoAttr = static_cast<TAttributeGenKW*>(custNo->AttributePhys());
        custNoAttr->SetPKey(true);
        custNoAttr->SetLbl(QStringLiteral("Customer number"));
        custNoAttr->SetLblShort(QStringLiteral("Cust. no"));
        custNoAttr->SetHint(QStringLiteral("the customer's number"));
        TAttributeLinkGenKW* custName = g.AddColumn(customer, QStringLiteral("CUST_NAME"), name);
        g.AddColumn(customer, QStringLiteral("BALANCE"), amount);
        custNo->SetResolveAttributeLink(custName);
        custNo->SetResolveWidth(20);
        g.AddIndexGen(customer, QStringLiteral("PK_CUSTOMER"), TIndexKW_Type::IndexKW_Type_PK, {custNo});

        TEntityGenKW* orders = g.AddEntityGen(QStringLiteral("ORDERS"));
        orders->SetLbl(QStringLiteral("Orders"));
        TAttributeLinkGenKW* orderNo = g.AddColumn(orders, QStringLiteral("ORDER_NO"), num);
        static_cast<TAttributeGenKW*>(orderNo->AttributePhys())->SetPKey(true);
        TAttributeLinkGenKW* ref = g.AddColumn(orders, QStringLiteral("CUSTOMER_NO"), num);
        g.AddColumn(orders, QStringLiteral("PAID"), ynx);
        g.AddIndexGen(orders, QStringLiteral("PK_ORDERS"), TIndexKW_Type::IndexKW_Type_PK, {orderNo});
        g.AddIndexGen(orders, QStringLiteral("IF_ORDERS_CUSTOMER"), TIndexKW_Type::IndexKW_Type_IF, {ref});
        g.AddRelatGen(customer, orders, QStringLiteral("R_CUSTOMER_ORDERS"), {{custNo, ref}})
            ->SetTyp(TRelatKW_Type::RelatKW_Type_NI);

        TEntityGenKW* view = g.AddEntityGen(QStringLiteral("V_ORDERS"));
        view->SetObjType(TEntityKW_ObjType::EntityKW_View);
        g.AddViewColumn(view, orderNo);
        g.AddViewColumn(view, ref);
    });
}

// A meta object by reference: "E:entity", "L:entity.column", "I:entity.index", "R:relationship", "D:domain".
inline TSkemaTreeMetaObjKW MetaObj(const TMetaKW& AMeta, const char* ARef)
{
    const QString name = QString::fromUtf8(ARef + 2);
    const QStringList parts = name.split(u'.');
    switch (ARef[0]) {
    case 'E':
        return AMeta.GetEntityByName(name);
    case 'L':
        return AMeta.GetEntityByName(parts[0])->GetAttributeLinkByName(parts[1]);
    case 'I':
        return AMeta.GetEntityByName(parts[0])->GetIndexByName(parts[1]);
    case 'D':
        return AMeta.GetDomainByName(name);
    default:
        for (TRelatKW* r : AMeta.RelatsEnum())
            if (r->Name() == name)
                return r;
        return std::monostate{};
    }
}

// The reference of a meta object, "-" for none.
inline QString MetaObjRef(const TSkemaTreeMetaObjKW& AObj)
{
    return std::visit(
        TMetaObjVisitorKW{
            [](std::monostate) { return QStringLiteral("-"); },
            [](TEntityKW* E) { return QStringLiteral("E:") + E->Name(); },
            [](TAttributeLinkKW* L) { return QStringLiteral("L:%1.%2").arg(L->Entity()->Name(), L->Name()); },
            [](TIndexKW* I) { return QStringLiteral("I:%1.%2").arg(I->Entity()->Name(), I->Name()); },
            [](TRelatKW* R) { return QStringLiteral("R:") + R->Name(); },
            [](TDomainKW* D) { return QStringLiteral("D:") + D->Name(); }},
        AObj);
}

} // namespace talvex::test
