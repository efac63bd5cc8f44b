// The meta file records of every meta object and the model body that strings them together.
#include "metaobjects/kwMetObjMeta.h"
#include "metaobjects/kwMetObjStream.h"
#include "utils/kwError.h"

namespace {

// Exclusive upper bounds for ReadMetaEnum: with AlignmentCount 4 the bytes 0 to 3 are accepted and
// 4 raises. The writers store the ordinal without a check, so an enumerator added at the end needs
// its count raised here, or a file written with it is refused on reading. Moving enumerators
// changes the meaning of existing files.
constexpr int DomainStyleCount = 17;
constexpr int AlignmentCount = 4;
constexpr int LookupSortOrderCount = 3;
constexpr int EntityObjTypeCount = 3;
constexpr int ExtendedDataTypeCount = 4;
constexpr int AssistStyleCount = 3;
constexpr int LinkTypeCount = 2;
constexpr int IndexTypeCount = 4;
constexpr int DirectionCount = 2;
constexpr int RelatTypeCount = 3;
constexpr int RelatRuleCount = 6;
constexpr int CardinalityCount = 4;
constexpr int LanguageCount = 6;
constexpr int ServerTypeCount = 10;
constexpr int CaseSensCount = 4;

// Returns the text by value, so it can be passed straight to setters such as SetTableOwner as well
// as assigned to members.
QString Text(TMetaFileStreamKW& S)
{
    return S.ReadMetaText();
}

void Put(TMetaFileStreamKW& S, const QString& AText)
{
    WriteMetaString(S, AText);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Domains and value lists

void TDomainValueListItemKW::WriteToMetaStream(TMetaFileStreamKW& AStream) const
{
    Put(AStream, FKey);
    Put(AStream, FTypeName);
    // The set of special types is packed into one byte. The width 3 must be the same in the
    // reader.
    AStream.WriteMetaByte(static_cast<quint8>(
        MetaSetToBits<TDomainValueListItemSpecialTypeSetKW, TDomainValueListItemSpecialTypeKW>(FSpecialType, 3)));
    Put(AStream, FDescText);
    Put(AStream, FHintText);
    Put(AStream, FTag);
}

// Records carry no field tags or lengths. The reads must therefore follow the order and widths of
// the writes exactly; one field out of step shifts everything after it.
void TDomainValueListItemKW::ReadFromMetaStream(TMetaFileStreamKW& AStream)
{
    FKey = Text(AStream);
    FTypeName = Text(AStream);
    FSpecialType = MetaSetFromBits<TDomainValueListItemSpecialTypeSetKW, TDomainValueListItemSpecialTypeKW>(
        AStream.ReadMetaByte(), 3);
    FDescText = Text(AStream);
    FHintText = Text(AStream);
    FTag = Text(AStream);
}

void TDomainValueListKW::WriteToMetaStream(TMetaFileStreamKW& AStream) const
{
    Put(AStream, FTypeName);
    Put(AStream, FTypeItemPrefix);
    // The count goes ahead of the items because the reader has no other way to tell where the list
    // ends.
    AStream.WriteMetaInteger(ItemsCount());
    for (const TDomainValueListItemKW* item : FValueListInternal)
        item->WriteToMetaStream(AStream);
}

// Adds to whatever the list already holds, so it expects an empty one.
// TDomainKW::ReadFromMetaStream provides that by creating a new list for each read.
void TDomainValueListKW::ReadFromMetaStream(TMetaFileStreamKW& AStream)
{
    FTypeName = Text(AStream);
    FTypeItemPrefix = Text(AStream);
    const int n = AStream.ReadMetaCount("value list items");
    for (int i = 0; i < n; ++i)
        AddItem()->ReadFromMetaStream(AStream);
    // Has to wait for the last item, because the special types are only known once the item
    // records are read.
    CheckAndHookDefaultItem();
}

void TDomainKW::WriteToMetaStream(TMetaFileStreamKW& AStream) const
{
    Put(AStream, FName);
    AStream.WriteMetaEnum(FDomSubType);
    AStream.WriteMetaWord(FLen);
    AStream.WriteMetaByte(FDec);
    Put(AStream, FLbl);
    Put(AStream, FLblShort);
    Put(AStream, FTag);
    Put(AStream, FUnitLbl);
    Put(AStream, FHint);
    Put(AStream, FPicture);
    Put(AStream, FDisplayFormat);
    Put(AStream, FEditFormat);
    AStream.WriteMetaEnum(FAlignment);
    AStream.WriteMetaByte(FDisplayWidth);
    AStream.WriteMetaFloat(FMinValue);
    AStream.WriteMetaFloat(FMaxValue);
    AStream.WriteMetaEnum(FStyle);
    AStream.WriteMetaByte(static_cast<quint8>(MetaSetToBits<TDomainKWOptSet, TDomainKWOpt>(FOptionsKW, 3)));
    AStream.WriteMetaEnum(FLookupSortOrder);
    // The flag tells the reader whether a value list record follows. Without it the next text
    // could not be told from the start of a list.
    AStream.WriteMetaBoolean(FValueList != nullptr);
    if (FValueList)
        FValueList->WriteToMetaStream(AStream);
    Put(AStream, FIncludeProjectAlias);
}

// Fills a new domain or overwrites an existing one, so each field is assigned whatever it held
// before. The entity of an abstract data type is not part of this record; ReadModel sets it once
// the entities exist.
void TDomainKW::ReadFromMetaStream(TMetaFileStreamKW& AStream)
{
    FName = Text(AStream);
    // Sub-types beyond the known ones are kept as read and classify as unknown.
    FDomSubType = static_cast<TDomainKW_SubType>(AStream.ReadMetaByte());
    FLen = AStream.ReadMetaWord();
    FDec = AStream.ReadMetaByte();
    FLbl = Text(AStream);
    FLblShort = Text(AStream);
    FTag = Text(AStream);
    FUnitLbl = Text(AStream);
    FHint = Text(AStream);
    FPicture = Text(AStream);
    FDisplayFormat = Text(AStream);
    FEditFormat = Text(AStream);
    FAlignment = AStream.ReadMetaEnum<TDomainKW_Alignment>(AlignmentCount, "domain alignment");
    FDisplayWidth = AStream.ReadMetaByte();
    FMinValue = AStream.ReadMetaFloat();
    FMaxValue = AStream.ReadMetaFloat();
    FStyle = AStream.ReadMetaEnum<TDomainKW_Style>(DomainStyleCount, "domain style");
    FOptionsKW = MetaSetFromBits<TDomainKWOptSet, TDomainKWOpt>(AStream.ReadMetaByte(), 3);
    FLookupSortOrder =
        AStream.ReadMetaEnum<TDomainLookupSortOrderKW>(LookupSortOrderCount, "domain lookup sort order");
    // The old list goes before the flag is read, so a domain that no longer has a list ends up
    // with none. On a re-read, pointers to the earlier list or its items do not stay valid, though
    // the domain object itself is kept.
    FValueList.reset();
    if (AStream.ReadMetaBoolean()) {
        FValueList = std::make_unique<TDomainValueListKW>(this);
        FValueList->ReadFromMetaStream(AStream);
    }
    FIncludeProjectAlias = Text(AStream);
}

// ---------------------------------------------------------------------------------------------------------
// Attributes and attribute links

void TAttributeKW::WriteToMetaStream(TMetaFileStreamKW& AStream) const
{
    Put(AStream, FName);
    Put(AStream, FLbl);
    Put(AStream, FLblShort);
    Put(AStream, FUnitLbl);
    Put(AStream, FHint);
    // Seven options still fit into one byte; the override definition below has twelve and needs a
    // word.
    AStream.WriteMetaByte(static_cast<quint8>(MetaSetToBits<TAttributeKWOptSet, TAttributeKWOpt>(FOptionsKW, 7)));
}

void TAttributeKW::ReadFromMetaStream(TMetaFileStreamKW& AStream)
{
    // Old-version files have one more byte ahead of the name. It is read only to move past it;
    // left in place, it would be taken as the first byte of the name's length.
    if (AStream.IsOldVersion())
        AStream.ReadMetaByte();
    FName = Text(AStream);
    FLbl = Text(AStream);
    FLblShort = Text(AStream);
    FUnitLbl = Text(AStream);
    FHint = Text(AStream);
    FOptionsKW = MetaSetFromBits<TAttributeKWOptSet, TAttributeKWOpt>(AStream.ReadMetaByte(), 7);
}

void TAttributeLinkOverrideDefKW::WriteToMetaStream(TMetaFileStreamKW& AStream) const
{
    Put(AStream, FName);
    Put(AStream, FLbl);
    Put(AStream, FLblShort);
    Put(AStream, FUnitLbl);
    Put(AStream, FHint);
    // Twelve options need more than eight bits, hence a word here and in the reader. Changing only
    // one side would shift the rest of the file by a byte.
    AStream.WriteMetaWord(static_cast<quint16>(
        MetaSetToBits<TAttributeLinkOverrideDefOptSetKW, TAttributeLinkOverrideDefOptKW>(FOptionsKW, 12)));
}

void TAttributeLinkOverrideDefKW::ReadFromMetaStream(TMetaFileStreamKW& AStream)
{
    FName = Text(AStream);
    FLbl = Text(AStream);
    FLblShort = Text(AStream);
    FUnitLbl = Text(AStream);
    FHint = Text(AStream);
    FOptionsKW = MetaSetFromBits<TAttributeLinkOverrideDefOptSetKW, TAttributeLinkOverrideDefOptKW>(
        AStream.ReadMetaWord(), 12);
}

// Writes only what the column holds itself. Which attribute or column it points to is written
// later by WriteModel, as the target may belong to an entity further down the file.
void TAttributeLinkKW::WriteToMetaStream(TMetaFileStreamKW& AStream) const
{
    AStream.WriteMetaEnum(FObjLinkType);
    // The three search and resolve fields are stored only if there is a resolve column or
    // upper-case search is on. With neither, a FResolveWidth of 20 is not written and reads back
    // as 0.
    const bool ext = FResolveAttributeLink || FSearchUpperCase;
    AStream.WriteMetaBoolean(ext);
    if (ext) {
        AStream.WriteMetaBoolean(FSearchUpperCase);
        AStream.WriteMetaBoolean(FResolveIncFunc);
        AStream.WriteMetaByte(FResolveWidth);
    }
    // An override definition without data is written as absent, so after reading the column has no
    // definition object at all.
    const bool over = FOverrideDef && FOverrideDef->HasOverrideData();
    AStream.WriteMetaBoolean(over);
    if (over)
        FOverrideDef->WriteToMetaStream(AStream);
}

void TAttributeLinkKW::ReadFromMetaStream(TMetaFileStreamKW& AStream)
{
    // Must be read first: IsOtherLink() below depends on it, and so does the choice in ReadModel
    // between one and two target indexes.
    FObjLinkType = AStream.ReadMetaEnum<TAttributeLinkKW_ObjLinkType>(LinkTypeCount, "column link type");
    if (AStream.ReadMetaBoolean()) {
        FSearchUpperCase = AStream.ReadMetaBoolean();
        FResolveIncFunc = AStream.ReadMetaBoolean();
        FResolveWidth = AStream.ReadMetaByte();
    } else {
        // The defaults are set explicitly because on a re-read the column still holds the values
        // of the earlier read.
        FSearchUpperCase = false;
        FResolveIncFunc = false;
        FResolveWidth = 0;
    }
    // The override is the last part of the record, so returning here leaves the stream at the
    // start of the next one.
    if (!AStream.ReadMetaBoolean()) {
        FOverrideDef.reset();
        return;
    }
    // Only a column that links to another column may override its texts and options. On a physical
    // column the flag means a damaged file.
    if (!IsOtherLink())
        AStream.RaiseDamaged(QStringLiteral("override definition on a physical column"));
    // An existing definition is reused, so a re-read keeps its address. A new one is created
    // through Meta(), so the column must already belong to a model when it is read.
    if (!FOverrideDef)
        FOverrideDef = Meta()->CreateAttributeLinkOverrideDef();
    FOverrideDef->ReadFromMetaStream(AStream);
}

// ---------------------------------------------------------------------------------------------------------
// Indexes, entities, relationships, security areas

void TIndexKW::WriteToMetaStream(TMetaFileStreamKW& AStream) const
{
    Put(AStream, FName);
    AStream.WriteMetaEnum(FTyp);
    AStream.WriteMetaBoolean(FUnique);
    AStream.WriteMetaInteger(IndexMembersCount());
    // Only the sort direction is stored with each member. The entity writes the member columns
    // right after the index record, as positions in its own column list.
    for (const TIndexMemberKW* m : FLxtIndexMembers)
        AStream.WriteMetaEnum(m->Direction());
    AStream.WriteMetaBoolean(FMostUsed);
}

// With AReRead the member count must match and the present members are filled again; otherwise
// members are added. Either way their columns stay unset or outdated until
// TEntityKW::ReadFromMetaStream has read the positions that follow.
void TIndexKW::ReadFromMetaStream(TMetaFileStreamKW& AStream, bool AReRead)
{
    FName = Text(AStream);
    FTyp = AStream.ReadMetaEnum<TIndexKW_Type>(IndexTypeCount, "index type");
    FUnique = AStream.ReadMetaBoolean();
    const int n = AStream.ReadMetaCountFor("index members", AReRead, IndexMembersCount());
    for (int i = 0; i < n; ++i) {
        TIndexMemberKW* m = AReRead ? GetIndexMembers(i) : AddIndexMember();
        m->FDirection = AStream.ReadMetaEnum<TIndexMemberDirection>(DirectionCount, "index member direction");
    }
    FMostUsed = AStream.ReadMetaBoolean();
}

void TEntityKW::WriteToMetaStream(TMetaFileStreamKW& AStream) const
{
    AStream.WriteMetaEnum(FObjType);
    AStream.WriteMetaEnum(FExtendedDataType);
    Put(AStream, FName);
    AStream.WriteMetaInteger(AttributeLinksCount());
    for (const TAttributeLinkKW* l : FLxtAttributeLinks)
        l->WriteToMetaStream(AStream);
    AStream.WriteMetaInteger(IndexesCount());
    for (const TIndexKW* i : FLxtIndexes) {
        i->WriteToMetaStream(AStream);
        // Member columns are stored one higher than their index, with 0 for none: column 2 is
        // written as 3. The model body uses another scheme, the plain index with -1 for none, so
        // the two must not be mixed.
        for (const TIndexMemberKW* m : *i)
            AStream.WriteMetaInteger(m->AttributeLink() ? m->AttributeLink()->Idx() + 1 : 0);
    }
    Put(AStream, FLbl);
    Put(AStream, FTag);
    AStream.WriteMetaEnum(FAssistType);
    AStream.WriteMetaEnum(FAssistDSType);
    AStream.WriteMetaEnum(FResolveDSType);
    AStream.WriteMetaByte(static_cast<quint8>(MetaSetToBits<TEntityKWOptSet, TEntityKWOpt>(FOptionsKW, 2)));
    Put(AStream, FDiscriminatorKeyValue);
    Put(AStream, FIncludeProjectAlias);
}

// AReRead is passed on to the indexes, so that columns, indexes and index members are either all
// reused or all created. References to other entities are not set here but in ReadModel.
void TEntityKW::ReadFromMetaStream(TMetaFileStreamKW& AStream, bool AReRead)
{
    FObjType = AStream.ReadMetaEnum<TEntityKW_ObjType>(EntityObjTypeCount, "entity type");
    FExtendedDataType =
        AStream.ReadMetaEnum<TMetaExtendedDataTypeKW>(ExtendedDataTypeCount, "entity extended data type");
    FName = Text(AStream);
    // Columns come before indexes because the index members are resolved against them further
    // down.
    const int links = AStream.ReadMetaCountFor("columns", AReRead, AttributeLinksCount());
    for (int i = 0; i < links; ++i)
        (AReRead ? FLxtAttributeLinks.Items(i) : AddAttributeLink())->ReadFromMetaStream(AStream);
    const int indexes = AStream.ReadMetaCountFor("indexes", AReRead, IndexesCount());
    for (int i = 0; i < indexes; ++i) {
        TIndexKW* idx = AReRead ? FLxtIndexes.Items(i) : AddIndex();
        idx->ReadFromMetaStream(AStream, AReRead);
        for (TIndexMemberKW* m : *idx) {
            const qint32 pos = AStream.ReadMetaInteger();
            // Undoes the shift made on writing: 3 becomes column 2, and 0 becomes no column.
            m->FAttributeLink = pos == 0 ? nullptr : GetAttributeLinks(pos - 1);
        }
    }
    FLbl = Text(AStream);
    FTag = Text(AStream);
    FAssistType = AStream.ReadMetaEnum<TAssistStyleKW>(AssistStyleCount, "entity assist type");
    // Unlike the other enumerations this one has no range check: 0 is the in-memory data set and
    // every other byte is taken as a query.
    const auto dsType = [&AStream] {
        return AStream.ReadMetaByte() == 0 ? TDataSetTypeKW::DataSetTypeKW_InMemDataSet
                                           : TDataSetTypeKW::DataSetTypeKW_Query;
    };
    FAssistDSType = dsType();
    FResolveDSType = dsType();
    FOptionsKW = MetaSetFromBits<TEntityKWOptSet, TEntityKWOpt>(AStream.ReadMetaByte(), 2);
    FDiscriminatorKeyValue = Text(AStream);
    FIncludeProjectAlias = Text(AStream);
}

void TRelatKW::WriteToMetaStream(TMetaFileStreamKW& AStream) const
{
    Put(AStream, FName);
    AStream.WriteMetaEnum(FTyp);
    // The six rules have no labels in the file. This order, parent delete, insert, update and then
    // the same for the child, must stay equal to the list in the reader.
    for (TRelatRuleKW r : {FParentDeleteRule, FParentInsertRule, FParentUpdateRule, FChildDeleteRule,
                           FChildInsertRule, FChildUpdateRule})
        AStream.WriteMetaEnum(r);
    AStream.WriteMetaEnum(FCardinality);
    AStream.WriteMetaInteger(FCardinalityExactlyNo);
    AStream.WriteMetaBoolean(FNoNulls);
    // Only the number of members is stored here. Their column pairs follow in WriteModel, after
    // the indexes of the parent and child entity they depend on.
    AStream.WriteMetaInteger(RelatMembersCount());
}

void TRelatKW::ReadFromMetaStream(TMetaFileStreamKW& AStream, bool AReRead)
{
    FName = Text(AStream);
    FTyp = AStream.ReadMetaEnum<TRelatKW_Type>(RelatTypeCount, "relationship type");
    for (TRelatRuleKW* r : {&FParentDeleteRule, &FParentInsertRule, &FParentUpdateRule, &FChildDeleteRule,
                            &FChildInsertRule, &FChildUpdateRule})
        *r = AStream.ReadMetaEnum<TRelatRuleKW>(RelatRuleCount, "relationship rule");
    FCardinality = AStream.ReadMetaEnum<TRelatCardinalityKW>(CardinalityCount, "relationship cardinality");
    FCardinalityExactlyNo = AStream.ReadMetaInteger();
    FNoNulls = AStream.ReadMetaBoolean();
    const int n = AStream.ReadMetaCountFor("relationship members", AReRead, RelatMembersCount());
    // Creates empty members for ReadModel to fill with columns. On a re-read the count has already
    // been matched, so the present members are used.
    if (!AReRead)
        for (int i = 0; i < n; ++i)
            AddRelatMember();
}

void TSecurityAreaKW::WriteToMetaStream(TMetaFileStreamKW& AStream) const
{
    Put(AStream, FSecID);
    Put(AStream, FSecDescr);
    AStream.WriteMetaWord(FSortID);
    Put(AStream, FSpez1Descr);
    Put(AStream, FSpez2Descr);
    Put(AStream, FSpez3Descr);
}

void TSecurityAreaKW::ReadFromMetaStream(TMetaFileStreamKW& AStream)
{
    FSecID = Text(AStream);
    FSecDescr = Text(AStream);
    FSortID = AStream.ReadMetaWord();
    FSpez1Descr = Text(AStream);
    FSpez2Descr = Text(AStream);
    FSpez3Descr = Text(AStream);
}

// ---------------------------------------------------------------------------------------------------------
// The model body

namespace {

// Turns an entity pointer into its file form, -1 standing for none. ReadModel turns it back with
// entityOrNone where an entity may be missing.
int IdxOrNone(const TEntityKW* AEntity)
{
    return AEntity ? AEntity->Idx() : -1;
}

} // namespace

// Writes in two stages: first the domains, attributes and entities with their own data, then
// tables of indexes that connect them. Entities can refer to each other in both directions, so no
// single order of records would let the reader resolve each reference at once. ReadModel must
// mirror any change made here.
void TMetaKW::WriteModel(TMetaFileStreamKW& AStream)
{
    Put(AStream, FProjectDefName);
    Put(AStream, FErwinDataModel);
    Put(AStream, FConnectionName);
    Put(AStream, FSerialNr);
    AStream.WriteMetaEnum(FLanguage);
    // Only the design definition of the SQL server is stored; the runtime one is copied from it on
    // reading.
    AStream.WriteMetaEnum(FSQLServerDefForDesign->SQLServerType());
    Put(AStream, FSQLServerDefForDesign->TableOwner());
    AStream.WriteMetaEnum(FSQLServerDefForDesign->MetaDataCaseSens());
    AStream.WriteMetaEnum(FSQLServerDefForDesign->SeekCaseSens());

    AStream.WriteMetaInteger(DomainsCount());
    for (const TDomainKW* d : FLxtDomains)
        d->WriteToMetaStream(AStream);
    AStream.WriteMetaInteger(AttributesCount());
    for (const TAttributeKW* a : FLxtAttributes) {
        a->WriteToMetaStream(AStream);
        // The domain index can stand right beside the attribute, because the domains come earlier
        // in the file and already exist when it is read.
        AStream.WriteMetaInteger(a->DomainIdxForStream());
    }
    AStream.WriteMetaInteger(EntitiesCount());
    for (const TEntityKW* e : FLxtEntities)
        e->WriteToMetaStream(AStream);
    // Each reference table starts with its own count and holds one number per object in list
    // order, so the position in the table says which object a number belongs to.
    AStream.WriteMetaInteger(EntitiesCount());
    for (const TEntityKW* e : FLxtEntities)
        AStream.WriteMetaInteger(IdxOrNone(e->AssistResolveEntity()));
    AStream.WriteMetaInteger(DomainsCount());
    for (const TDomainKW* d : FLxtDomains)
        AStream.WriteMetaInteger(IdxOrNone(d->ADT_Entity()));
    AStream.WriteMetaInteger(AttributesCount());
    for (const TAttributeKW* a : FLxtAttributes)
        AStream.WriteMetaInteger(a->EntityIdxForStream());

    AStream.WriteMetaInteger(EntitiesCount());
    for (const TEntityKW* e : FLxtEntities) {
        const TAttributeLinkKW* disc = e->DiscriminatorAttributeLink();
        AStream.WriteMetaInteger(disc ? IdxOrNone(disc->Entity()) : -1);
        // The column index is written only if an entity index other than -1 went before it. Column
        // 2 of entity 4 gives 4, 2, while no discriminator gives a single -1. The reader makes the
        // same choice from the first number.
        if (disc && disc->Entity())
            AStream.WriteMetaInteger(disc->Idx());
        for (const TAttributeLinkKW* l : e->AttributeLinksEnum()) {
            // A physical column takes one number, the attribute; a linked one takes two, entity
            // and column. The link type in the entity record tells the reader which form to
            // expect.
            if (l->ObjLinkType() == TAttributeLinkKW_ObjLinkType::AttributeLinkKW_LinkPhysical)
                AStream.WriteMetaInteger(l->AttributePhys() ? l->AttributePhys()->Idx() : -1);
            else {
                AStream.WriteMetaInteger(l->AttributeLinkEntityIdxForStream());
                AStream.WriteMetaInteger(l->AttributeLinkIdxForStream());
            }
            // No entity is stored with the resolve column, since the reader looks it up among the
            // columns of this same entity.
            AStream.WriteMetaInteger(l->ResolveAttributeLink() ? l->ResolveAttributeLink()->Idx() : -1);
        }
    }

    AStream.WriteMetaInteger(RelatsCount());
    for (const TRelatKW* r : FLxtRelats) {
        r->WriteToMetaStream(AStream);
        // Both entities go ahead of the members, whose column indexes count within the parent and
        // the child entity.
        AStream.WriteMetaInteger(IdxOrNone(r->Entity_Parent()));
        AStream.WriteMetaInteger(IdxOrNone(r->Entity_Child()));
        for (const TRelatMemberKW* m : *r) {
            AStream.WriteMetaInteger(m->AttrLink_Parent() ? m->AttrLink_Parent()->Idx() : -1);
            AStream.WriteMetaInteger(m->AttrLink_Child() ? m->AttrLink_Child()->Idx() : -1);
        }
    }

    AStream.WriteMetaInteger(SecurityAreasCount());
    for (const TSecurityAreaKW* s : FLxtSecurityAreas)
        s->WriteToMetaStream(AStream);
}

namespace {

// Lists of names that are sought by binary search must be strictly in name order.
template <typename T>
void CheckNameOrder(TMetaFileStreamKW& AStream, const TObjectListKW<T>& AList, const char* AWhat)
{
    // Compares neighbours only, which is enough to prove the whole list. Equal names fail too, and
    // case does not count: "Order" next to "ORDER" raises. A list of none or one passes.
    for (int i = 1; i < AList.Count(); ++i)
        if (CompareMetaNames(AList[i - 1]->Name(), AList[i]->Name()) >= 0)
            AStream.RaiseDamaged(QStringLiteral("%1 not in name order at %2 ('%3' after '%4')")
                                     .arg(QLatin1String(AWhat))
                                     .arg(i)
                                     .arg(AList[i]->Name(), AList[i - 1]->Name()));
}

} // namespace

// With AReRead the present domains, attributes, entities and relationships are filled again in
// place, so pointers to them stay valid, and their counts must equal those in the file. Otherwise
// they are created. Object records are read first and references resolved afterwards, in the order
// WriteModel uses.
void TMetaKW::ReadModel(TMetaFileStreamKW& AStream, bool AReRead)
{
    FProjectDefName = Text(AStream);
    FErwinDataModel = Text(AStream);
    FConnectionName = Text(AStream);
    FSerialNr = Text(AStream);
    FLanguage = AStream.ReadMetaEnum<TLanguageKW>(LanguageCount, "language");
    FSQLServerDefForDesign->SetSQLServerType(
        AStream.ReadMetaEnum<TSQLServerTypeKW>(ServerTypeCount, "SQL server type"));
    FSQLServerDefForDesign->SetTableOwner(Text(AStream));
    FSQLServerDefForDesign->SetMetaDataCaseSens(
        AStream.ReadMetaEnum<TSQLServerCaseSensitivityKW>(CaseSensCount, "metadata case sensitivity"));
    FSQLServerDefForDesign->SetSeekCaseSens(
        AStream.ReadMetaEnum<TSQLServerCaseSensitivityKW>(CaseSensCount, "seek case sensitivity"));
    // Copied only after all design values are read, so that both definitions start out the same.
    FSQLServerDefForRuntime->AssignFrom(*FSQLServerDefForDesign);

    const int domains = AStream.ReadMetaCountFor("domains", AReRead, DomainsCount());
    for (int i = 0; i < domains; ++i) {
        if (AReRead)
            Domains(i)->ReadFromMetaStream(AStream);
        else {
            // The domain is held here until fully read, so an error on the way destroys it and the
            // model never receives it. Entities cannot be handled like this, as they need the
            // model while reading.
            std::unique_ptr<TDomainKW> d = CreateDomain();
            d->ReadFromMetaStream(AStream);
            AppendDomain(std::move(d));
        }
    }
    // Checked on a re-read as well, since the names were overwritten in place and may have
    // changed.
    CheckNameOrder(AStream, FLxtDomains, "domains");

    const int attributes = AStream.ReadMetaCountFor("attributes", AReRead, AttributesCount());
    for (int i = 0; i < attributes; ++i) {
        TAttributeKW* a = AReRead ? Attributes(i) : AddAttribute(nullptr);
        a->ReadFromMetaStream(AStream);
        a->FDomain = Domains(AStream.ReadMetaInteger());
    }

    const int entities = AStream.ReadMetaCountFor("entities", AReRead, EntitiesCount());
    for (int i = 0; i < entities; ++i) {
        if (AReRead)
            Entities(i)->ReadFromMetaStream(AStream, true);
        else {
            // Appended before reading, so that its columns and indexes are created through this model.
            AppendEntity(CreateEntity());
            FLxtEntities.Last()->ReadFromMetaStream(AStream, false);
        }
    }
    CheckNameOrder(AStream, FLxtEntities, "entities");

    // For references that may be absent: -1 gives null, any other number is looked up as an entity
    // index.
    const auto entityOrNone = [this](qint32 AIdx) { return AIdx == -1 ? nullptr : Entities(AIdx); };
    const int assists = AStream.ReadMetaCount("assist/resolve entities");
    for (int i = 0; i < assists; ++i)
        Entities(i)->FAssistResolveEntity = entityOrNone(AStream.ReadMetaInteger());
    const int adts = AStream.ReadMetaCount("abstract data type entities");
    for (int i = 0; i < adts; ++i)
        Domains(i)->FADT_Entity = entityOrNone(AStream.ReadMetaInteger());
    const int owners = AStream.ReadMetaCount("attribute entities");
    for (int i = 0; i < owners; ++i)
        Attributes(i)->FEntity = Entities(AStream.ReadMetaInteger());

    // Column targets can be resolved only now: a link may lead to a column of any entity, so all
    // entities and their columns must exist first.
    const int targets = AStream.ReadMetaCount("column targets");
    for (int i = 0; i < targets; ++i) {
        TEntityKW* e = Entities(i);
        const qint32 discEntity = AStream.ReadMetaInteger();
        // The second number is read only if the first is not -1, just as it was written. Reading
        // it regardless would take the first column's target instead.
        e->FDiscriminatorAttributeLink =
            discEntity == -1 ? nullptr : Entities(discEntity)->GetAttributeLinks(AStream.ReadMetaInteger());
        for (TAttributeLinkKW* l : e->AttributeLinksEnum()) {
            if (l->IsPhysical()) {
                l->FAttributePhys = Attributes(AStream.ReadMetaInteger());
                // The pointer of the other kind is cleared, since on a re-read the column may have
                // changed its link type.
                l->FAttributeLink = nullptr;
            } else {
                TEntityKW* other = Entities(AStream.ReadMetaInteger());
                l->FAttributeLink = other->GetAttributeLinks(AStream.ReadMetaInteger());
                l->FAttributePhys = nullptr;
            }
            const qint32 resolve = AStream.ReadMetaInteger();
            l->SetResolveAttributeLink(resolve == -1 ? nullptr : e->GetAttributeLinks(resolve));
        }
    }
    // A linked column must end in a physical one; a cycle of links would never resolve.
    for (const TEntityKW* e : FLxtEntities)
        for (const TAttributeLinkKW* l : e->AttributeLinksEnum()) {
            const TAttributeLinkKW* cur = l;
            // Follows the links until a physical column or null is reached. The step limit stands
            // in for a record of visited columns: with 3 attributes and 2 entities it is 5, so six
            // links may be followed and an error is raised if the column reached is still a linked
            // one. Runs after the loop above, because a chain may pass through entities later in
            // the list.
            for (int steps = 0; cur && cur->IsOtherLink(); ++steps) {
                if (steps > AttributesCount() + EntitiesCount())
                    AStream.RaiseDamaged(QStringLiteral("the column links of %1.%2 form a cycle")
                                             .arg(e->Name())
                                             .arg(l->Idx()));
                cur = cur->FAttributeLink;
            }
        }

    const int relats = AStream.ReadMetaCountFor("relationships", AReRead, RelatsCount());
    for (int i = 0; i < relats; ++i) {
        // A new relationship starts without entities; both are set below, before its members need
        // them.
        TRelatKW* r = AReRead ? Relats(i) : AddRelat(nullptr, nullptr);
        r->ReadFromMetaStream(AStream, AReRead);
        r->FEntity_Parent = Entities(AStream.ReadMetaInteger());
        r->FEntity_Child = Entities(AStream.ReadMetaInteger());
        for (TRelatMemberKW* m : *r) {
            m->FAttrLink_Parent = r->FEntity_Parent->GetAttributeLinks(AStream.ReadMetaInteger());
            const qint32 child = AStream.ReadMetaInteger();
            // The child column may be missing, stored as -1. A found column belongs to the child
            // entity, as the parent column belongs to the parent entity.
            m->FAttrLink_Child = child == -1 ? nullptr : r->FEntity_Child->GetAttributeLinks(child);
        }
    }

    // Placed after the relationships, when the references between the objects are set. The
    // security areas that follow hold no references.
    CreateSpeedPointers();

    // Security areas are the exception on a re-read: they are dropped and created anew, so their
    // number may differ from before, but pointers to the earlier ones are not kept.
    if (AReRead)
        ClearSecurityAreas();
    const int areas = AStream.ReadMetaCount("security areas");
    for (int i = 0; i < areas; ++i)
        AddSecurityArea()->ReadFromMetaStream(AStream);
}
