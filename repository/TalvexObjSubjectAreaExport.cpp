// A subject area filled from an export model (the subject-area expansion reads its result this way).
#include "TalvexMetObjGen.h"
#include "TalvexObj.h"

// Turns each entity of the model into a table or view member, taking the description from the
// entity's label instead of the database, and writes nothing back. Entities already in
// ANotInSubjectArea are left out; null excludes none. That area needs its items loaded and must be
// a different object, because this one is emptied first.
void TDD_SubjectArea::ReadItems(const TModelsmithERP& AMeta, const TDD_SubjectArea* ANotInSubjectArea)
{
    ClearItems();
    for (int i = 0; i < AMeta.EntitiesCount(); ++i) {
        const TEntityGenERP* ent = AMeta.GetEntities(i);
        std::unique_ptr<TDD_SubjectAreaItem> item;
        if (ent->IsView()) {
            if (ANotInSubjectArea && ANotInSubjectArea->ExistViewItem(ent->DD_ViewType, ent->Name()))
                continue;
            auto v = std::make_unique<TDD_SubjectArea_View>();
            v->SetDD_VIEWTYPE(ent->DD_ViewType);
            item = std::move(v);
        } else {
            if (ANotInSubjectArea && ANotInSubjectArea->ExistTableItem(ent->Name()))
                continue;
            item = std::make_unique<TDD_SubjectArea_Table>();
        }
        item->SetSubjectAreaID(DD_SUBJECTAREA_ID());
        item->SetItemName(ent->Name());
        item->Short_Desc = ent->Lbl();
        if (ent->IsView())
            SubjectArea_Views()->AddEntityObj(std::move(item));
        else
            SubjectArea_Tables()->AddEntityObj(std::move(item));
    }
}
