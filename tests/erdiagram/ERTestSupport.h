#pragma once
// Small diagrams for the ER diagram tests.
#include "kwTMS_ER_StdObj.h"

namespace talvex::test {

// CUSTOMER (ID pk, NAME) -> ORDER (ID pk, CUSTOMER_ID fk, AMOUNT), member ID -> CUSTOMER_ID; a view over
// ORDER with one linked row and one calculated row.
struct TSmallDiagram
{
    TTMS_ER_DiagramKW D;
    TTMS_ER_EntityKW* Customer;
    TTMS_ER_EntityKW* Order;
    TTMS_ER_ViewKW* View;
    TTMS_ER_RelationshipKW* Rel;

    TSmallDiagram()
    {
        Customer = D.AddEntity(QStringLiteral("Customer"), QStringLiteral("KNA1"));
        Customer->AddAttribute("Customer id", "ID", "NUMBER(10)", "ID", true, false, false);
        Customer->AddAttribute("Name", "NAME", "VARCHAR(40)", "TEXT", false, false, true);
        Order = D.AddEntity(QStringLiteral("Order"), QStringLiteral("VBAK"));
        Order->AddAttribute("Order id", "ID", "NUMBER(10)", "ID", true, false, false);
        Order->AddAttribute("Customer", "CUSTOMER_ID", "NUMBER(10)", "ID", false, true, false);
        Order->AddAttribute("Amount", "AMOUNT", "DECIMAL(15,2)", "", false, false, true);
        Rel = D.AddRelationship(QStringLiteral("places"), QStringLiteral("R_CUST_ORD"),
                                TTMS_ER_CardinalityTypeKW::ctOneOrMoreKW);
        Rel->SetParentEntity(Customer);
        Rel->SetChildEntity(Order);
        Rel->SetIsIdentifying(false);
        Rel->Members().Add(0, 1);
        View = D.AddView(QStringLiteral("Big orders"), QStringLiteral("V_BIG"));
        View->AddLinkAttribute(Order->Attributes().Items(2), "Amount", "AMOUNT");
        View->AddCalcField("Tax", "TAX", "NUMBER", "", "AMOUNT * 0.2");
        D.AutoLayout(nullptr);
    }
};

} // namespace talvex::test
