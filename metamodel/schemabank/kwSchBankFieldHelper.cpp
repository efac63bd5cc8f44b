/*
 * Gives a database field the behaviour that its meta attribute and schema bank prescribe: display
 * text, letter case, validation, defaults, the compare operator of a query-by-example field, width
 * and alignment. HookToSkema stores the attribute link and the meta source, and the domain and
 * schema bank are looked up through them on every call. Where a domain rule applies, it is worked
 * out first, and the schema bank's event handler then gets the result by reference or reads it
 * from the field. Relationship links attach as members; the one for the field's own foreign key
 * can turn the key into a readable text.
 */
#include "schemabank/kwSchBankFieldHelper.h"

#include "application/kwAppl.h"
#include "db/DataSet.h"
#include "metaobjects/kwMetObj.h"
#include "schemabank/kwSchBank.h"
#include "utils/kwError.h"

#include <QScopedValueRollback>

namespace {

using Op = TSQLCompOperator;
using Style = TDomainKW_Style;

// Leaves out SetKey, which SetSQLCompOperator therefore tests separately.
bool IsEditState(db::DataSetState AState)
{
    return AState == db::DataSetState::Edit || AState == db::DataSetState::Insert;
}

bool IsMemoType(TFieldType AType)
{
    return AType == TFieldType::ftMemo || AType == TFieldType::ftFmtMemo || AType == TFieldType::ftOraClob ||
           AType == TFieldType::ftWideMemo;
}

} // namespace

TFieldSkemaHelperImplKW::TFieldSkemaHelperImplKW(db::Field* AField) : FField(AField) {}

TFieldSkemaHelperImplKW::~TFieldSkemaHelperImplKW()
{
    // Attached members point to this field, so they are told before it goes.
    ReleaseRelatLinkMembers();
}

db::DataSet* TFieldSkemaHelperImplKW::DataSet() const
{
    return FField ? FField->GetDataSet() : nullptr;
}

TSchemabankKW* TFieldSkemaHelperImplKW::Schemabank() const
{
    return FMetaSource ? FMetaSource->Schemabank() : nullptr;
}

// Null without an attribute link, and callers also expect null from a link, so a non-null domain
// proves that FAttributeLink is set.
TDomainKW* TFieldSkemaHelperImplKW::Domain() const
{
    return FAttributeLink ? FAttributeLink->Domain() : nullptr;
}

void TFieldSkemaHelperImplKW::HookToSkema(TAttributeLinkKW* AAttrLink, TMetaSourceKW* AMetaSource)
{
    FAttributeLink = AAttrLink;
    FMetaSource = AMetaSource;
    // Both null unhooks the field; exactly one null is an error, because the domain comes from the
    // link and the event handlers from the source.
    if ((AAttrLink == nullptr) != (AMetaSource == nullptr)) {
        const db::DataSet* ds = DataSet();
        SchemabankError(QStringLiteral("TFieldSkemaHelperImplKW.HookToSkema ") +
                        QuotedMetaText((ds ? ds->Name() : QString()) + u'/' + FField->FieldName()) +
                        QStringLiteral(" AttributeLink and MetaSource have to be assigned at the same time"));
    }
}

// ---- The compare operator of a QBE field

void TFieldSkemaHelperImplKW::CheckQBEField() const
{
    if (FExtendedFieldType != TExtendedFieldTypeKW::extFType_QBE)
        SchemabankErrorFmt(QStringLiteral("Field: %S is not connected to a QBE-DataSet. This is the reason that it "
                                          "cannot provide any information about the SQL-Compare Operator!"),
                           {FField->FullName()});
}

void TFieldSkemaHelperImplKW::SetSQLCompOperator(TSQLCompOperator AOp)
{
    CheckQBEField();
    db::DataSet* ds = DataSet();
    if (!ds) {
        const QScopedValueRollback flag(FInExtendedModeReadWriteFlag, true);
        FField->SetValue(QByteArray(1, char(AOp))); // raises: a field without dataset holds nothing
        return;
    }
    db::DisableControlsGuard controls(*ds);
    const db::DataSetState state = ds->State();
    // A dataset that is already in Edit, Insert or SetKey state keeps that state; any other is put
    // into edit first.
    if (!IsEditState(state) && state != db::DataSetState::SetKey)
        ds->Edit();
    // Set only after Edit(), so that whatever Edit() triggers still sees the flag as it was. The
    // rollback restores it even when SetValue raises.
    const QScopedValueRollback flag(FInExtendedModeReadWriteFlag, true);
    FField->SetValue(QByteArray(1, char(AOp)));
}

// Reads back the single byte written by SetSQLCompOperator. Any other content, such as a null
// value, counts as Like.
TSQLCompOperator TFieldSkemaHelperImplKW::GetSQLCompOperator() const
{
    CheckQBEField();
    const QScopedValueRollback flag(FInExtendedModeReadWriteFlag, true);
    const QVariant v = FField->Value();
    if (v.typeId() != QMetaType::QByteArray)
        return Op::SQLCompOp_Like;
    const QByteArray b = v.toByteArray();
    // The unsigned cast matters where char is signed: byte 0xFF would become -1 and pass a signed
    // comparison, but as 255 it is above the range and yields Like. Undefined itself is accepted.
    if (b.size() != 1 || quint8(b[0]) > quint8(Op::SQLCompOp_Undefined))
        return Op::SQLCompOp_Like;
    return static_cast<Op>(quint8(b[0]));
}

// ---- Texts

void TFieldSkemaHelperImplKW::SkemaGetText(QString& AText, bool ADisplayText)
{
    const db::DataSet* ds = DataSet();
    // A record being inserted counts even while the dataset is still empty.
    const bool hasRecord = ds && ds->Active() && (ds->State() == db::DataSetState::Insert || !ds->IsEmpty());
    if (ADisplayText && FAttributeLink && hasRecord) {
        // A memo shows a marker instead of its content, the plus sign meaning that it holds
        // something. This branch also skips the compare operator prefix.
        if (IsMemoType(FField->DataType())) {
            AText = FField->IsNull() ? QStringLiteral("(Memo)") : QStringLiteral("(Memo)+");
        } else {
            const TDomainKW* dom = Domain();
            const Style style = dom ? dom->Style() : Style::DomainKW_Style_Normal;
            if (style == Style::DomainKW_Style_Lookup || style == Style::DomainKW_Style_CustomLookup) {
                // A value list takes precedence over the relationship link. A key missing from the
                // list leaves AText as it came in.
                if (dom->ValueList()) {
                    if (const TDomainValueListItemKW* item = dom->ValueList()->GetItemByKey(AText, false))
                        AText = item->DescText();
                } else if (FRelatLinkMember) {
                    FRelatLinkMember->GetDisplayText(AText);
                }
            } else if (FShowResolve && FRelatLinkMember) {
                FRelatLinkMember->GetDisplayText(AText);
            }
            if (FExtendedFieldType == TExtendedFieldTypeKW::extFType_QBE && FShowSQLCompOperator)
                AText = QBEDisplayText(AText);
        }
    }
    // Runs for edit texts and without a record too, so a handler must check ADisplayText and be
    // ready for a null domain.
    if (TSchemabankKW* sb = Schemabank(); sb && sb->OnFldGetText)
        sb->OnFldGetText(Domain(), FField, AText, ADisplayText);
}

QString TFieldSkemaHelperImplKW::QBEDisplayText(const QString& AText) const
{
    const Op op = GetSQLCompOperator();
    const QString symbol = S_SQLCompOperatorSymbol(op);
    // A condition without a value still shows its operator.
    if (AText.isEmpty())
        return symbol;
    const TApplicationSkemaKW& appl = ApplicationSkema();
    QString text = AText;
    // Just the two Like operators convert the search string, limited by the domain's length or,
    // without a domain, the field's size. The wildcard step below works on the converted string.
    if (op == Op::SQLCompOp_Like || op == Op::SQLCompOp_n_Like) {
        const TDomainKW* dom = Domain();
        text = appl.SQL_ConvertQBESearchString(text, dom ? dom->Len() : FField->Size());
    }
    if (appl.OptionsKW.testFlag(TOptApplicationKW::ogQBEWildCards))
        text = S_SQLLikeToWildcards(text);
    return symbol + QStringLiteral("  ") + text;
}

// True exactly when SkemaSetText would call a handler.
bool TFieldSkemaHelperImplKW::SkemaHasSetText() const
{
    const TSchemabankKW* sb = Schemabank();
    return sb && sb->OnFldSetText;
}

void TFieldSkemaHelperImplKW::SkemaSetText(QString& AText)
{
    if (TSchemabankKW* sb = Schemabank(); sb && sb->OnFldSetText)
        sb->OnFldSetText(Domain(), FField, AText);
}

// ---- Field events for the dataset layer

void TFieldSkemaHelperImplKW::SkemaFormatField()
{
    // Null fields return here, so neither the case rule nor OnFldFormat sees them.
    const db::DataSet* ds = DataSet();
    if (!FAttributeLink || !ds || !IsEditState(ds->State()) || FField->IsNull())
        return;
    TDomainKW* dom = Domain();
    const TDomainKW_SpecialPict pict = dom ? dom->SpecialPict() : TDomainKW_SpecialPict::DomainKW_SpecialPictNone;
    if (pict != TDomainKW_SpecialPict::DomainKW_SpecialPictNone) {
        const QString text = FField->AsString();
        // With an all-upper domain "Abc" is written back as "ABC"; formatting that again finds no
        // difference and writes nothing.
        const QString cased =
            pict == TDomainKW_SpecialPict::DomainKW_SpecialPictAllUpper ? text.toUpper() : text.toLower();
        // The dataset formats after every change: writing only a real change keeps that from recursing.
        if (cased != text)
            FField->SetAsString(cased);
    }
    // Comes after the case change, so the handler reads the converted value from the field.
    if (TSchemabankKW* sb = Schemabank(); sb && sb->OnFldFormat)
        sb->OnFldFormat(dom, FField);
}

void TFieldSkemaHelperImplKW::SkemaValidateField()
{
    const db::DataSet* ds = DataSet();
    if (!FAttributeLink || !ds || !IsEditState(ds->State()))
        return;
    // Starts as false, so without a handler the value passes; only a handler that sets it leads to
    // Abort().
    bool error = false;
    if (TSchemabankKW* sb = Schemabank(); sb && sb->OnFldValid)
        sb->OnFldValid(Domain(), FField, error);
    if (error)
        Abort();
}

void TFieldSkemaHelperImplKW::SkemaFillFieldDefault()
{
    if (TSchemabankKW* sb = Schemabank(); sb && sb->OnFldDefault)
        sb->OnFldDefault(Domain(), FField);
}

TSQLCompOperator TFieldSkemaHelperImplKW::SkemaOptimalStartSQLCompOperator(bool AFirstLine)
{
    const TDomainKW* dom = Domain();
    Op op;
    // The choice goes from the field's data type when there is no domain, to equality for a
    // foreign key, to the domain's own preference. The handler below may replace the result.
    if (!dom)
        op = S_SQLStartCompOperator(FField->DataType(), AFirstLine);
    else if (FAttributeLink->FKey())
        op = Op::SQLCompOp_Eq;
    else
        op = dom->OptimalStartSQLCompOperator(AFirstLine);
    if (TSchemabankKW* sb = Schemabank(); sb && sb->OnQBECompOperator)
        sb->OnQBECompOperator(Domain(), FField, op, AFirstLine);
    return op;
}

TSQLCompOperatorSet TFieldSkemaHelperImplKW::SkemaAllowedSQLCompOperatorSet()
{
    const TDomainKW* dom = Domain();
    TSQLCompOperatorSet ops = dom ? dom->AllowedSQLCompOperatorSet() : S_SQLAllowedCompOperators(FField->DataType());
    // The handler gets the set by reference and may add or remove operators.
    if (TSchemabankKW* sb = Schemabank(); sb && sb->OnQBECompOperatorSet)
        sb->OnQBECompOperatorSet(Domain(), FField, ops);
    return ops;
}

bool TFieldSkemaHelperImplKW::SkemaUserAssist(TEntityKW* AAssistEntity)
{
    TSchemabankKW* sb = Schemabank();
    if (!sb || !sb->OnUserAssist)
        return false;
    sb->OnUserAssist(FField, AAssistEntity);
    // Reports that a handler was called, not that it changed the field.
    return true;
}

// ---- Relationship-link members

void TFieldSkemaHelperImplKW::AttachRelatLinkMember(IRelatLinkMemberKW* AMember)
{
    // The member for the field's own foreign key supplies display texts; the others are kept only
    // to be notified. The sorting uses the attribute link of this moment and is not repeated by
    // HookToSkema, so hook the field before attaching members.
    const TRelatKW* own = FAttributeLink ? FAttributeLink->FKeyRelat() : nullptr;
    if (own == AMember->RelatLinkRelat())
        FRelatLinkMember = AMember;
    else
        FLxtAdditionalRelatLinkMembers.append(AMember);
}

void TFieldSkemaHelperImplKW::DetachRelatLinkMember(IRelatLinkMemberKW* AMember)
{
    if (FRelatLinkMember == AMember)
        FRelatLinkMember = nullptr;
    else
        FLxtAdditionalRelatLinkMembers.removeOne(AMember);
}

void TFieldSkemaHelperImplKW::ReleaseRelatLinkMembers()
{
    if (FRelatLinkMember)
        FRelatLinkMember->FieldFreed();
    FRelatLinkMember = nullptr;
    // The list is emptied before the loop, so a member that detaches itself from within
    // FieldFreed() cannot change the list being iterated.
    const QList<IRelatLinkMemberKW*> members = std::exchange(FLxtAdditionalRelatLinkMembers, {});
    for (IRelatLinkMemberKW* m : members)
        m->FieldFreed();
}

void TFieldSkemaHelperImplKW::ApplyDisplayWidthAndAlignment()
{
    // When the field shows resolved text, width and alignment follow the attribute that the
    // foreign key resolves to, not the key: a numeric key shown as a name is laid out like the
    // name.
    const TAttributeLinkKW* source =
        FShowResolve && FAttributeLink ? FAttributeLink->GetFKeyResolveAttributeLink() : FAttributeLink;
    if (!source)
        return;
    // Setting the width tells bound controls about the layout even when it stays the same.
    FField->SetDisplayWidth(source->GetDisplayWidth(FShowResolve));
    const TDomainKW* dom = source->Domain();
    if (!dom)
        return;
    const bool standard = dom->Alignment() == TDomainKW_Alignment::DomainKW_Align_Std;
    // Standard alignment puts numbers right and everything else left; any other setting is taken
    // from the domain. Vertical centring is added in both cases.
    const Qt::Alignment h = standard ? (dom->IsNumType() ? Qt::AlignRight : Qt::AlignLeft) : dom->NativeAlignment();
    FField->SetAlignment(h | Qt::AlignVCenter);
}
