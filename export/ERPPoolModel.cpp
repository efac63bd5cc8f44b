/*
 * Turns the columns of an ERP table into the text that tells the pool reader how a packed row is
 * laid out, and carries single decoded values into dataset fields. A column's descriptor comes
 * from its domain's ERP type, length and decimals; the string for a table is one header followed
 * by those descriptors.
 */
#include "ERPPoolModel.h"

#include "db/Field.h"
#include "utils/kwError.h"

QString PoolTable_DataTypeStringOfField(const TDomainGenERP& ADomain, int iLen, int iDec)
{
    const QString desc = PoolFieldDescOfDDICType(ADomain.DD_DataType_ERP, iLen, iDec);
    if (desc.isEmpty())
        SchemabankError(QStringLiteral("Internal Error in PoolTable_DataTypeCharacterOfField: SAPDataType unknown ") +
                        ADomain.DD_DataType_ERP);
    return desc;
}

QString PoolTable_DataTypeStringOfField(const TEntityGenERP& /*AEntity*/, const TAttributeLinkGenERP* oAttrL)
{
    const TDomainGenERP* dom = oAttrL ? oAttrL->Domain() : nullptr;
    // SchemabankError raises, so the dereference below is reached only with a domain. A null link
    // ends here too.
    if (!dom)
        SchemabankError(QStringLiteral("Internal Error in PoolTable_DataTypeCharacterOfField: column without domain"));
    return PoolTable_DataTypeStringOfField(*dom, dom->Len(), dom->Dec());
}

QString PoolTable_VarDataFieldDescs(const TEntityGenERP& AEntity, bool lHasPCByteOrder,
                                    TSAPServerTypeForPoolReader ASAPServerType)
{
    QString out = PoolFieldDescsHeader(lHasPCByteOrder, ASAPServerType);
    for (int i = 0; i < AEntity.AttributeLinksCount(); ++i) {
        const TAttributeLinkGenERP* link = AEntity.GetAttributeLinks(i);
        // Columns left out leave no placeholder in the string, so later descriptors move up.
        if (link->IsPoolVarDataField())
            out += PoolTable_DataTypeStringOfField(AEntity, link);
    }
    return out;
}

TSapPoolReaderError SetFieldValueFromPoolReader(TSapPoolReader& oSapPoolReader, int FieldNo, db::Field& oFld)
{
    // Nulls are reported apart from the value; without the flag a null number could not be told
    // from 0, nor a null text from an empty one.
    bool isNull = false;
    TSapPoolReaderError result;
    switch (oFld.DataType()) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedWideChar: {
        QString value;
        result = oSapPoolReader.GetPoolFieldAsString(FieldNo, value, isNull);
        if (result == TSapPoolReaderError::sappreaderror_none)
            isNull ? oFld.Clear() : oFld.SetAsString(value);
        break;
    }
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: {
        int value = 0;
        result = oSapPoolReader.GetPoolFieldAsInteger(FieldNo, value, isNull);
        if (result == TSapPoolReaderError::sappreaderror_none)
            isNull ? oFld.Clear() : oFld.SetAsInteger(value);
        break;
    }
    case TFieldType::ftFloat: {
        double value = 0;
        result = oSapPoolReader.GetPoolFieldAsDouble(FieldNo, value, isNull);
        if (result == TSapPoolReaderError::sappreaderror_none)
            isNull ? oFld.Clear() : oFld.SetAsFloat(value);
        break;
    }
    // Types outside the cases above, such as ftDate, have no transfer: the reader's answer is
    // passed on and oFld keeps its content.
    default:
        result = oSapPoolReader.GetPoolFieldAsUnknown(FieldNo);
        break;
    }
    return result;
}
