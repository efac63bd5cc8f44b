#pragma once
// The repository's table classes: one row class TDD_<Name> and one list class TDD_<Name>List per DD_
// table, generated from data/schema with a typed property per column (and its value object, <COL>_Obj).
// Where the program extends a class, the generated one is named <class>Base (<class>ListBase for lists)
// and the class of the plain name below derives from it; the pool registers and creates the derived one.
#include "TalvexDomainObj.h"

#include "kwDBObjList.h"

// The common base of the members of a subject area (its tables and its views).
class TDD_SubjectAreaItem : public TEntityObjKW
{
};

#include "TALVEX_TAB1_entobj_intf.h"
#include "TALVEX_TAB2_entobj_intf.h"

class TDD_DataElement : public TDD_DataElementBase
{
};

class TDD_Domain : public TDD_DomainBase
{
};

class TDD_Field : public TDD_FieldBase
{
};

class TDD_FieldList : public TDD_FieldListBase
{
};

class TDD_Index : public TDD_IndexBase
{
};

class TDD_IndexList : public TDD_IndexListBase
{
};

class TDD_Relationship : public TDD_RelationshipBase
{
};

class TDD_RelationshipList : public TDD_RelationshipListBase
{
};

class TDD_SubjectArea : public TDD_SubjectAreaBase
{
};

class TDD_SubjectArea_Table : public TDD_SubjectArea_TableBase
{
};

class TDD_SubjectArea_View : public TDD_SubjectArea_ViewBase
{
};

class TDD_Table : public TDD_TableBase
{
};

class TDD_TableList : public TDD_TableListBase
{
};

class TDD_Tree : public TDD_TreeBase
{
};

class TDD_TreeNode : public TDD_TreeNodeBase
{
};

class TDD_TreeNodeList : public TDD_TreeNodeListBase
{
};

class TDD_View : public TDD_ViewBase
{
};

class TDD_ViewList : public TDD_ViewListBase
{
};

class TDD_ViewField : public TDD_ViewFieldBase
{
};

class TDD_ViewFieldList : public TDD_ViewFieldListBase
{
};
