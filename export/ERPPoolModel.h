#pragma once
// What the export model knows of SAP pool and cluster tables, put into the terms of the pool decoder:
// the field descriptors of a logical table's columns, the description string of its VARDATA fields,
// and the transfer of one decoded field into a dataset field. They sit beside the model because the
// decoder belongs to the connectivity layer above it.
#include "SapPoolReader.h"
#include "TalvexMetObjGen.h"

namespace db {
class Field;
}

// The descriptor of a field of the domain's ERP type with that length and decimals. A type without
// one raises "Internal Error in PoolTable_DataTypeCharacterOfField: SAPDataType unknown <type>".
QString PoolTable_DataTypeStringOfField(const TDomainGenERP& ADomain, int iLen, int iDec);
// The descriptor of a column of the entity, from its domain's length and decimals.
QString PoolTable_DataTypeStringOfField(const TEntityGenERP& AEntity, const TAttributeLinkGenERP* oAttrL);
// The header for the byte order and database type, then the descriptor of every non-key column in
// attribute order, with no separators.
QString PoolTable_VarDataFieldDescs(const TEntityGenERP& AEntity, bool lHasPCByteOrder,
                                    TSAPServerTypeForPoolReader ASAPServerType);
// Copies decoded pool field FieldNo into oFld by the field's data type (text, integer, floating point; a
// null clears it). The reader's result: sappreaderror_none on success; on failure oFld is untouched.
TSapPoolReaderError SetFieldValueFromPoolReader(TSapPoolReader& oSapPoolReader, int FieldNo, db::Field& oFld);
