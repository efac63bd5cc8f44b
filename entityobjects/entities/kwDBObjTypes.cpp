/*
 * Backs the class references and the error raisers of the entity-object layer. A class reference
 * pairs a factory pointer with a type index, so objects and lists can be made and tested without
 * naming their C++ class. The RaiseEntityObjError overloads put the message together here and end
 * in SchemabankError, which does the raising.
 */
#include "entities/kwDBObjTypes.h"

#include "entities/kwDBObjAttr.h"
#include "entities/kwDBObjEntity.h"
#include "entities/kwDBObjList.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBank.h"

std::unique_ptr<TEntityObjKW> TEntityObjClassKW::Create() const
{
    return FFactory();
}

std::unique_ptr<TEntityObjListKW> TEntityObjListClassKW::Create() const
{
    return FFactory();
}

bool TEntityObjClassKW::IsClassOf(const TEntityObjKW* AObj) const
{
    // Only the exact class passes: an object of a derived class gives false, and so does null,
    // which is tested before typeid dereferences it.
    return AObj && std::type_index(typeid(*AObj)) == FType;
}

const TEntityObjClassKW* TEntityObjListClassKW::EntityObjClass() const
{
    // The answer costs a whole temporary list, so it is kept. The reference must outlive that
    // temporary, as the static ones of EntityObjClassOf do.
    if (!FItemClass)
        FItemClass = Create()->EntityObjClass();
    return FItemClass;
}

TMetaKW* SchemabankMeta(const TSchemabankKW* ASchemabank)
{
    if (!ASchemabank)
        SchemabankError(QStringLiteral("Schemabank has to be connected for this action"));
    ASchemabank->CheckConnected();
    return ASchemabank->Meta();
}

void RaiseMethodHasToBeOverwritten()
{
    SchemabankError(QStringLiteral("method has to be overwritten"));
}

namespace {

// The entity's name, or "?" when the object's class cannot reach its meta model.
template <class F>
QString EntityNameOf(F AEntity)
{
    // This runs while another error is being reported; a std::exception escaping from here would
    // replace that error.
    try {
        const TEntityKW* e = AEntity();
        return e ? e->Name() : QStringLiteral("?");
    } catch (const std::exception&) {
        return QStringLiteral("?");
    }
}

} // namespace

void RaiseEntityObjError(const QString& AMsg, const TEntityObjKW* AObj)
{
    if (!AObj)
        SchemabankError(AMsg);
    SchemabankError(AMsg + QStringLiteral("\nObject: EntityObj\nEntity: ") + EntityNameOf([&] { return AObj->Entity(); }));
}

void RaiseEntityObjError(const QString& AMsg, const TEntityObjListKW* AObj)
{
    if (!AObj)
        SchemabankError(AMsg);
    SchemabankError(AMsg + QStringLiteral("\nObject: EntityObjList\nEntity: ") +
                    EntityNameOf([&] { return AObj->Entity(); }));
}

void RaiseEntityObjError(const QString& AMsg, const TAttributeLinkObjKW* AObj)
{
    if (!AObj)
        SchemabankError(AMsg);
    SchemabankError(AMsg + QStringLiteral("\nObject: TAttributeLinkObj\nEntity: ") +
                    EntityNameOf([&] { return AObj->Entity(); }) + QStringLiteral("\nAttributeLink: ") +
                    AObj->AttributeLink()->Name());
}

void RaiseEntityObjError(const QString& AMsg)
{
    SchemabankError(AMsg);
}
