// Build-time generator of the security tables' classes:
//   talvex_secgen <generated-source folder>
// builds the security tables' meta model (SecAddSecurityModel) and writes its value classes and the
// entity, list and pool-link classes (SEC_domobj_*, SEC_objpoollink_*) into the folder. Files whose text
// is unchanged are left alone, so a run at every build recompiles nothing that did not change.
#include "kwSecModel.h"

#include "Exception.h"
#include "generator/kwMetObjGen.h"

#include <cstdio>

namespace {

// What the classes are called and what of them is written by hand.
void NameClasses(TModelsmithKW& AModel)
{
    for (int i = 0; i < AModel.EntitiesCount(); ++i) {
        TEntityGenKW* e = AModel.GetEntities(i);
        const QString name = u'T' + e->Name();
        e->ObjClassName = name + QStringLiteral("KWBase");
        e->ObjListClassName = name + QStringLiteral("ListKWBase");
        // Users are registered through their base class: their behaviour lives in a class of its own.
        const bool users = e->Name() == QLatin1String("ProdUsers");
        e->UserClassName = users ? e->ObjClassName : name + QStringLiteral("KW");
        e->UserListClassName = users ? e->ObjListClassName : name + QStringLiteral("ListKW");
        // The stored settings of users have hand-written classes (kwSecUsers.h).
        e->UserClassesByHand = e->Name() == QLatin1String("ProdUserSettings");
    }
    // The three enumerations are declared by hand (kwSecTypes.h).
    for (int i = 0; i < AModel.DomainsCount(); ++i)
        AModel.GetDomains(i)->ValueListClassByHand = AModel.GetDomains(i)->ValueList() != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: talvex_secgen <source folder>\n");
        return 2;
    }
    try {
        // Generated names never depend on the settings of whoever runs the build.
        CodeGenCfg().SetDefaults();
        TModelsmithKW model;
        TMetaProjectDefKW def(QStringLiteral("SEC"));
        def.SetDefaultConnectionDefName(QStringLiteral("SEC"));
        def.SQLServerDefForDesign().SetSQLServerType(TSQLServerTypeKW::SQLServerSQLite);
        model.ModelCreationPrepare(def);
        SecAddSecurityModel(model);
        model.CompleteModel();
        NameClasses(model);
        model.ClassGenerationPoolLink(QString::fromLocal8Bit(argv[1]), QStringLiteral("kwSec"),
                                      {QStringLiteral("kwSecTypes.h")},
                                      {QStringLiteral("kwSecObj.h"), QStringLiteral("kwSecUsers.h")});
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "talvex_secgen: %s\n", e.what());
        return 1;
    }
}
