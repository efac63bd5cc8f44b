// The property pages of the meta-model viewer: their controls, what each shows of the selected object,
// which values the user may change, the checks of typed values and the transfer into the model.
#include "metawindows/kwFSchemabankEditor.h"

#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "generator/kwMetObjGen.h"
#include "stdcontrols/kwStdCtrFrames.h"
#include "utils/kwError.h"
#include "utils/kwStrUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Tag 1: always read-only; tag 2: never touched by the read-only switch.
const char* const cTag = "kwTag";
constexpr int cMaxTextLen = 255;

// Hands the widget back so that creating, naming and tagging fit into one expression. With ATag 0
// the property stays unset, which SetControlsReadOnly reads as 0, an ordinary control that follows
// the page's state.
template <class W> W* Named(W* AWidget, const char* AName, int ATag = 0)
{
    AWidget->setObjectName(QLatin1String(AName));
    if (ATag)
        AWidget->setProperty(cTag, ATag);
    return AWidget;
}

// Without a tag the field follows the read-only switch; with ATag 1 it stays a display field even
// while the rest of its page is editable.
QLineEdit* Edit(QWidget* AParent, const char* AName, int ATag = 0)
{
    return Named(new QLineEdit(AParent), AName, ATag);
}

// A text the user may change, limited as the meta file's fields are.
QLineEdit* TextEdit(QWidget* AParent, const char* AName)
{
    QLineEdit* e = Edit(AParent, AName);
    e->setMaxLength(cMaxTextLen);
    return e;
}

QCheckBox* Check(QWidget* AParent, const char* AName, const char* AText, int ATag = 0)
{
    return Named(new QCheckBox(QString::fromLatin1(AText), AParent), AName, ATag);
}

QComboBox* Combo(QWidget* AParent, const char* AName)
{
    return Named(new QComboBox(AParent), AName);
}

TRadioGroupKW* Radios(QWidget* AParent, const char* AName, const char* ACaption, const QStringList& AItems)
{
    // The item order is part of the data contract: the bindings store the chosen index, so
    // DSTypeIndex, DSTypeOf and EditModeIndex must change together with the lists passed in.
    auto* r = Named(new TRadioGroupKW(AParent), AName);
    r->SetCaption(QString::fromLatin1(ACaption));
    r->SetItems(AItems);
    // One column per item puts the choices on a single line, for example 3 columns for Edit,
    // Insert Only and Read Only.
    r->SetColumns(static_cast<int>(AItems.size()));
    return r;
}

// A small button beside a field: the theme icon AIcon, its text and the tool tip AHint for those who ask.
QToolButton* Button(QWidget* AParent, const char* AName, const char* AText, const char* AIcon, const char* AHint)
{
    // Tag 2 makes SetControlsReadOnly pass the button by, so the page's editable state does not
    // reach it; a handler that changes something must test that state itself, as ResetToInherited
    // does.
    auto* b = Named(new QToolButton(AParent), AName, 2);
    b->setText(QString::fromLatin1(AText));
    b->setIcon(S_ThemeIcon(QLatin1String(AIcon)));
    b->setToolTip(QString::fromLatin1(AHint));
    return b;
}

// Goes to the object the field beside it names.
QToolButton* GoButton(QWidget* AParent, const char* AName)
{
    return Button(AParent, AName, "...", "go-jump", "Go to");
}

// Puts back the text the domain gives.
QToolButton* DefaultButton(QWidget* AParent, const char* AName)
{
    return Button(AParent, AName, "D", "document-revert", "Default from the domain");
}

QListWidget* List(QWidget* AParent, const char* AName)
{
    auto* l = Named(new QListWidget(AParent), AName, 2);
    l->setMaximumHeight(90);
    return l;
}

QPlainTextEdit* Memo(QWidget* AParent, const char* AName)
{
    auto* m = Named(new QPlainTextEdit(AParent), AName, 1);
    // SetControlsReadOnly switches line edits, combo boxes, check boxes and radio buttons but not
    // memos, so the read-only look has to be given here, once, when the memo is created.
    S_SetReadOnlyLook(*m);
    m->setMaximumHeight(70);
    return m;
}

// The controls side by side, the first one stretching; check boxes keep to the left, side by side.
QWidget* Row(std::initializer_list<QWidget*> AControls)
{
    // Adding the controls to this layout makes the row their parent instead of the page. Code that
    // walks a page must therefore search below its direct children, as SetControlsReadOnly and
    // HookChangeDetection do.
    auto* row = new QWidget;
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // A mixed row does not count as a row of check boxes: Row({edRelCardinality, chkRelNoNulls})
    // stretches the edit field, whereas Row({chkAttPK, chkAttFK, chkAttNotNull}) gives each box
    // stretch 0 and leaves the spare width to the stretch added at the end.
    const bool checks = std::all_of(AControls.begin(), AControls.end(),
                                    [](const QWidget* c) { return qobject_cast<const QCheckBox*>(c) != nullptr; });
    int stretch = checks ? 0 : 1;
    for (QWidget* c : AControls) {
        layout->addWidget(c, stretch);
        stretch = 0;
    }
    if (checks)
        layout->addStretch(1);
    return row;
}

// The page's rows at the top: the room below stays free instead of pulling labels and fields apart.
QFormLayout* Form(QWidget* APage)
{
    auto* page = new QVBoxLayout(APage);
    auto* f = new QFormLayout;
    // Without this policy some platform styles keep fields at their preferred width, and the rows
    // would not fill the pane.
    f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    page->addLayout(f);
    page->addStretch(1);
    return f;
}

void AddRow(QFormLayout* AForm, const char* ALabel, QWidget* AField)
{
    AForm->addRow(QString::fromLatin1(ALabel), AField);
}

// Bindings exchange every kind of value as a string, so getters and ControlValue must use the same
// spelling. A flag is "1" or "0"; any other spelling would make an untouched check box look
// changed.
QString B(bool AValue)
{
    return AValue ? QStringLiteral("1") : QStringLiteral("0");
}
bool IsB(const QString& AValue)
{
    return AValue == u'1';
}
// A text that is not a number gives 0, the first entry, while "-1", the value of a combo box
// without a selection, stays -1.
int Ix(const QString& AValue)
{
    return AValue.toInt();
}

// Up to 15 significant digits without trailing zeros: 2.50 becomes "2.5" and 1000 becomes "1000".
// The getters of Min and Max and CheckFloat share this format, so a checked entry equal to the
// stored number also equals it as text.
QString FloatText(double AValue)
{
    return QString::number(AValue, 'g', 15);
}

// Reads a control into the same text form that the binding's Get produces; PageDiffers and
// StoreEdits compare the two directly. A new kind of control needs a branch here and in
// SetControlValue, otherwise it reads as an empty text and is never filled.
QString ControlValue(const QWidget* AControl)
{
    if (const auto* e = qobject_cast<const QLineEdit*>(AControl))
        return e->text();
    if (const auto* c = qobject_cast<const QCheckBox*>(AControl))
        return B(c->isChecked());
    if (const auto* c = qobject_cast<const QComboBox*>(AControl))
        return QString::number(c->currentIndex());
    if (const auto* m = qobject_cast<const QPlainTextEdit*>(AControl))
        return m->toPlainText();
    if (const auto* r = dynamic_cast<const TRadioGroupKW*>(AControl))
        return QString::number(r->ItemIndex());
    return {};
}

// The setters emit the usual change signals, so handlers cannot tell this from typing; they rely
// on FUpdating for that. The order of the branches does not matter because the control classes
// tested exclude each other.
void SetControlValue(QWidget* AControl, const QString& AValue)
{
    if (auto* e = qobject_cast<QLineEdit*>(AControl))
        e->setText(AValue);
    else if (auto* c = qobject_cast<QCheckBox*>(AControl))
        c->setChecked(IsB(AValue));
    else if (auto* c = qobject_cast<QComboBox*>(AControl))
        c->setCurrentIndex(Ix(AValue));
    else if (auto* m = qobject_cast<QPlainTextEdit*>(AControl))
        m->setPlainText(AValue);
    else if (auto* r = dynamic_cast<TRadioGroupKW*>(AControl))
        r->SetItemIndex(Ix(AValue));
}

// A setter for a writable (generator) object; none for the read-only meta classes.
template <class G, class O, class F> std::function<void(const QString&)> Setter(O& AObj, F ASet)
{
    // The run-time type decides whether a value can be stored. For a read-only meta class the cast
    // fails and the returned function is empty; PageDiffers and StoreEdits test for that and leave
    // the value alone.
    auto* gen = dynamic_cast<G*>(&AObj);
    if (!gen)
        return nullptr;
    // Holds a plain pointer to the model object, so the binding must be dropped before that object
    // is freed. FillPage replaces the bindings each time it runs.
    return [gen, ASet](const QString& AValue) { ASet(*gen, AValue); };
}

// The text of an enumeration value by its ordinal; AOther for a value outside the texts.
template <class E, std::size_t N>
QString OrdinalText(E AValue, const std::array<const char*, N>& ATexts, const char* AOther)
{
    // Converting to an unsigned type lets one comparison catch both ends: a negative ordinal
    // becomes a huge number and, like 3 with three texts, gives AOther.
    const auto i = static_cast<std::size_t>(AValue);
    return QString::fromLatin1(i < N ? ATexts[i] : AOther);
}

QString IndexTypeText(TIndexKW_Type AType)
{
    // The position in the array is the ordinal of TIndexKW_Type, so a change to the enumeration's
    // order must be repeated here; ordinals from 4 upwards read "Unknown Key".
    static constexpr std::array<const char*, 4> texts{"Primary Key", "Alternate Key", "Foreign Key",
                                                      "Inversion Entry Key"};
    return OrdinalText(AType, texts, "Unknown Key");
}

QString ObjTypeText(TEntityKW_ObjType AType)
{
    // Indexed by the ordinal of TEntityKW_ObjType, so the order must follow the enumeration.
    static constexpr std::array<const char*, 3> texts{"Entity", "View", "ADT"};
    return OrdinalText(AType, texts, "?");
}

QString NameOr(const TEntityKW* AEntity, const QString& ANone = QString())
{
    // Accepts null because many of the model's links are optional; the caller chooses whether a
    // missing one shows as blank, a dash or a word.
    return AEntity ? AEntity->Name() : ANone;
}

QString NameOr(const TAttributeLinkKW* ALink, const QString& ANone = QString())
{
    return ALink ? ALink->Name() : ANone;
}

int DSTypeIndex(TDataSetTypeKW AType)
{
    // Every type other than the in-memory one shows as Query. Because StoreEdits writes only a
    // changed index, a further type would be shown as Query but kept in the model until the user
    // changes the choice.
    return AType == TDataSetTypeKW::DataSetTypeKW_InMemDataSet ? 0 : 1;
}
TDataSetTypeKW DSTypeOf(const QString& AValue)
{
    return Ix(AValue) == 0 ? TDataSetTypeKW::DataSetTypeKW_InMemDataSet : TDataSetTypeKW::DataSetTypeKW_Query;
}

int EditModeIndex(const TAttributeLinkKW& ALink)
{
    // Edit wins when both flags are set, so the pair (true, true) also shows as index 0; neither
    // flag gives 2, Read Only. The setter in FillAttribute writes the flags back by the same
    // numbering.
    return ALink.Edit() ? 0 : ALink.EditInsOnly() ? 1 : 2;
}

template <class T> T* ComboObject(const QComboBox* ACombo, int AIndex)
{
    // No selection and an entry holding a null pointer both come back as null, which the setters
    // pass on as "no object". The cast from void* is unchecked, so the list must hold objects of
    // type T.
    return AIndex < 0 ? nullptr : static_cast<T*>(ACombo->itemData(AIndex).value<void*>());
}

QVariant ObjData(const void* AObj)
{
    // QVariant needs one fixed pointer type for storing and for searching: findData matches an
    // entry only when both sides were wrapped as void* here. The const is dropped for storage
    // only.
    return QVariant::fromValue(const_cast<void*>(AObj));
}

} // namespace

// ---- building the pages ----

void TfrmSchemabankEditorKW::BuildEntityPage()
{
    // Controls created with tag 1 stay display fields whatever the entity; the untagged ones are
    // those that have a setter in FillEntity. Keep tag and setter in step when adding a field, or
    // the user can type a value that is never stored.
    tsEntity = Named(new QWidget, "tsEntity");
    QWidget* p = tsEntity;
    edEntLbl = TextEdit(p, "edEntLbl");
    edEntName = Edit(p, "edEntName", 1);
    edEntExtDataType = Edit(p, "edEntExtDataType", 1);
    edEntTag = Edit(p, "edEntTag", 1);
    edEntIncludeAlias = Edit(p, "edEntIncludeAlias", 1);
    edEntDiscrEntity = Edit(p, "edEntDiscrEntity", 1);
    edEntDiscrAttr = Edit(p, "edEntDiscrAttr", 1);
    edEntDiscrKey = Edit(p, "edEntDiscrKey", 1);
    edEntObjType = Edit(p, "edEntObjType", 1);
    cbEntAssistEntity = Combo(p, "cbEntAssistEntity");
    btnGoAssistEntity = GoButton(p, "btnGoAssistEntity");
    cbEntAssistStyle = Combo(p, "cbEntAssistStyle");
    // Index 0 has to remain the in-memory type: DSTypeIndex and DSTypeOf convert by position, and
    // the check on the assist style tests for 0.
    const QStringList dsTypes{QStringLiteral("InMem"), QStringLiteral("Query")};
    rgEntAssistDSType = Radios(p, "rgEntAssistDSType", "Assist DataSet", dsTypes);
    rgEntResolveDSType = Radios(p, "rgEntResolveDSType", "Resolve DataSet", dsTypes);
    chkEntIncSearch = Check(p, "chkEntIncSearch", "Incremental Search");
    chkEntSyncFieldOrder = Check(p, "chkEntSyncFieldOrder", "Sync Field Order");
    memEntStatistics = Memo(p, "memEntStatistics");

    QFormLayout* f = Form(p);
    AddRow(f, "Label:", edEntLbl);
    AddRow(f, "Name:", edEntName);
    AddRow(f, "Extended Data Type:", edEntExtDataType);
    AddRow(f, "Tag:", edEntTag);
    AddRow(f, "Include Project:", edEntIncludeAlias);
    AddRow(f, "Discriminator:", Row({edEntDiscrEntity, edEntDiscrAttr, edEntDiscrKey}));
    AddRow(f, "Object Type:", edEntObjType);
    AddRow(f, "Assist/Resolve Entity:", Row({cbEntAssistEntity, btnGoAssistEntity}));
    AddRow(f, "Assist Style:", cbEntAssistStyle);
    f->addRow(Row({rgEntAssistDSType, rgEntResolveDSType}));
    f->addRow(Row({chkEntIncSearch, chkEntSyncFieldOrder}));
    AddRow(f, "Statistics:", memEntStatistics);
}

void TfrmSchemabankEditorKW::BuildAttributePage()
{
    tsAttribute = Named(new QWidget, "tsAttribute");
    QWidget* p = tsAttribute;
    edAttName = Edit(p, "edAttName", 1);
    edAttLbl = TextEdit(p, "edAttLbl");
    edAttLblShort = TextEdit(p, "edAttLblShort");
    edAttUnitLbl = TextEdit(p, "edAttUnitLbl");
    edAttHint = TextEdit(p, "edAttHint");
    btnDefLbl = DefaultButton(p, "btnDefLbl");
    btnDefLblShort = DefaultButton(p, "btnDefLblShort");
    btnDefUnitLbl = DefaultButton(p, "btnDefUnitLbl");
    btnDefHint = DefaultButton(p, "btnDefHint");
    edAttDomain = Edit(p, "edAttDomain", 1);
    btnGoDomain = GoButton(p, "btnGoDomain");
    edAttFKEntity = Edit(p, "edAttFKEntity", 1);
    btnGoFKEntity = GoButton(p, "btnGoFKEntity");
    edAttFKAttr = Edit(p, "edAttFKAttr", 1);
    btnGoFKAttr = GoButton(p, "btnGoFKAttr");
    edAttViewEntity = Edit(p, "edAttViewEntity", 1);
    edAttViewAttr = Edit(p, "edAttViewAttr", 1);
    btnGoViewParent = GoButton(p, "btnGoViewParent");
    // These three describe the database structure and have no setter, hence tag 1; the three boxes
    // that follow are display settings that can be stored.
    chkAttPK = Check(p, "chkAttPK", "PK", 1);
    chkAttFK = Check(p, "chkAttFK", "FK", 1);
    chkAttNotNull = Check(p, "chkAttNotNull", "not NULL", 1);
    chkAttAssist = Check(p, "chkAttAssist", "Assist");
    chkAttBrowse = Check(p, "chkAttBrowse", "Browse");
    chkAttUpperCase = Check(p, "chkAttUpperCase", "Search UpperCase");
    // Positions 0, 1 and 2 are the values EditModeIndex returns and the setter in FillAttribute
    // decodes.
    rgAttEditMode = Radios(p, "rgAttEditMode", "Edit Mode",
                           {QStringLiteral("Edit"), QStringLiteral("Insert Only"), QStringLiteral("Read Only")});
    cbAttResolveAttr = Combo(p, "cbAttResolveAttr");
    btnGoResolveAttr = GoButton(p, "btnGoResolveAttr");
    // Plain text field for a number; ConnectEditChecks attaches the integer check that runs when
    // the user leaves it.
    edAttResolveWidth = Edit(p, "edAttResolveWidth");
    chkAttResolveIncFunc = Check(p, "chkAttResolveIncFunc", "Include Function");

    QFormLayout* f = Form(p);
    AddRow(f, "Name:", edAttName);
    AddRow(f, "Label:", Row({edAttLbl, btnDefLbl}));
    AddRow(f, "Short Label:", Row({edAttLblShort, btnDefLblShort}));
    AddRow(f, "Unit Label:", Row({edAttUnitLbl, btnDefUnitLbl}));
    AddRow(f, "Hint:", Row({edAttHint, btnDefHint}));
    AddRow(f, "Domain:", Row({edAttDomain, btnGoDomain}));
    AddRow(f, "FK Entity:", Row({edAttFKEntity, btnGoFKEntity}));
    AddRow(f, "FK Attribute:", Row({edAttFKAttr, btnGoFKAttr}));
    AddRow(f, "View Parent:", Row({edAttViewEntity, edAttViewAttr, btnGoViewParent}));
    f->addRow(Row({chkAttPK, chkAttFK, chkAttNotNull}));
    f->addRow(Row({chkAttAssist, chkAttBrowse, chkAttUpperCase}));
    f->addRow(rgAttEditMode);
    AddRow(f, "Resolve Attribute:", Row({cbAttResolveAttr, btnGoResolveAttr}));
    AddRow(f, "Resolve Width:", Row({edAttResolveWidth, chkAttResolveIncFunc}));
}

void TfrmSchemabankEditorKW::BuildIndexPage()
{
    tsIndex = Named(new QWidget, "tsIndex");
    QWidget* p = tsIndex;
    edIdxType = Edit(p, "edIdxType", 1);
    edIdxName = Edit(p, "edIdxName", 1);
    chkIdxUnique = Check(p, "chkIdxUnique", "Unique", 1);
    // The one value of this page that can be stored, so it is left untagged; ApplyPageEditable
    // enables or disables it on its own.
    chkIdxMostUsed = Check(p, "chkIdxMostUsed", "Most Used");
    lbIdxMembers = List(p, "lbIdxMembers");
    QFormLayout* f = Form(p);
    AddRow(f, "Type:", edIdxType);
    AddRow(f, "Name:", edIdxName);
    f->addRow(Row({chkIdxUnique, chkIdxMostUsed}));
    AddRow(f, "Members:", lbIdxMembers);
}

void TfrmSchemabankEditorKW::BuildRelatPage()
{
    tsRelat = Named(new QWidget, "tsRelat");
    QWidget* p = tsRelat;
    edRelName = Edit(p, "edRelName", 1);
    edRelParent = Edit(p, "edRelParent", 1);
    btnGoRelParent = GoButton(p, "btnGoRelParent");
    edRelChild = Edit(p, "edRelChild", 1);
    btnGoRelChild = GoButton(p, "btnGoRelChild");
    edRelType = Edit(p, "edRelType", 1);
    edRelParentDelete = Edit(p, "edRelParentDelete", 1);
    edRelParentInsert = Edit(p, "edRelParentInsert", 1);
    edRelParentUpdate = Edit(p, "edRelParentUpdate", 1);
    edRelChildDelete = Edit(p, "edRelChildDelete", 1);
    edRelChildInsert = Edit(p, "edRelChildInsert", 1);
    edRelChildUpdate = Edit(p, "edRelChildUpdate", 1);
    edRelCardinality = Edit(p, "edRelCardinality", 1);
    // Tagged 1 like the page's edit fields: FillRelat gives no setter to a relationship's values,
    // and ApplyPageEditable has no branch for this page.
    chkRelNoNulls = Check(p, "chkRelNoNulls", "No Nulls", 1);
    lbRelMembers = List(p, "lbRelMembers");
    QFormLayout* f = Form(p);
    AddRow(f, "Name:", edRelName);
    AddRow(f, "Parent:", Row({edRelParent, btnGoRelParent}));
    AddRow(f, "Child:", Row({edRelChild, btnGoRelChild}));
    AddRow(f, "Type:", edRelType);
    AddRow(f, "Parent Delete/Insert/Update:", Row({edRelParentDelete, edRelParentInsert, edRelParentUpdate}));
    AddRow(f, "Child Delete/Insert/Update:", Row({edRelChildDelete, edRelChildInsert, edRelChildUpdate}));
    AddRow(f, "Cardinality:", Row({edRelCardinality, chkRelNoNulls}));
    AddRow(f, "Members:", lbRelMembers);
}

void TfrmSchemabankEditorKW::BuildDomainPage()
{
    tsDomain = Named(new QWidget, "tsDomain");
    QWidget* p = tsDomain;
    edDomVirtual = Edit(p, "edDomVirtual", 1);
    edDomName = Edit(p, "edDomName", 1);
    edDomType = Edit(p, "edDomType", 1);
    edDomSubType = Edit(p, "edDomSubType", 1);
    edDomLen = Edit(p, "edDomLen", 1);
    edDomDec = Edit(p, "edDomDec", 1);
    edDomLbl = TextEdit(p, "edDomLbl");
    edDomLblShort = TextEdit(p, "edDomLblShort");
    edDomUnitLbl = TextEdit(p, "edDomUnitLbl");
    edDomHint = TextEdit(p, "edDomHint");
    edDomPicture = TextEdit(p, "edDomPicture");
    edDomEditFormat = Edit(p, "edDomEditFormat");
    edDomDisplayFormat = Edit(p, "edDomDisplayFormat");
    edDomMin = Edit(p, "edDomMin");
    edDomMax = Edit(p, "edDomMax");
    edDomDisplayWidth = Edit(p, "edDomDisplayWidth");
    cbDomAlignment = Combo(p, "cbDomAlignment");
    // The entries stand in the order of TDomainKW_Alignment, because FillDomain casts between the
    // list index and the enumeration value in both directions.
    cbDomAlignment->addItems(
        {QStringLiteral("Standard"), QStringLiteral("Center"), QStringLiteral("Left"), QStringLiteral("Right")});
    // Style and sort order are also exchanged by ordinal, so whatever fills these two lists must
    // keep the order of their enumerations.
    cbDomStyle = Combo(p, "cbDomStyle");
    cbDomSortOrder = Combo(p, "cbDomSortOrder");
    chkDomUserButton = Check(p, "chkDomUserButton", "User Button");
    edDomTag = Edit(p, "edDomTag", 1);
    edDomIncludeAlias = Edit(p, "edDomIncludeAlias", 1);
    edDomLookupEntity = Edit(p, "edDomLookupEntity", 1);
    btnGoLookupEntity = GoButton(p, "btnGoLookupEntity");
    lbDomUsedBy = List(p, "lbDomUsedBy");
    btnGoUsedBy = GoButton(p, "btnGoUsedBy");
    btnDomValueList = Named(new QPushButton(QStringLiteral("Domain &Value List ..."), p), "btnDomValueList", 2);
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then open
    // the value list instead of pressing the dialog's default button.
    btnDomValueList->setAutoDefault(false);

    QFormLayout* f = Form(p);
    AddRow(f, "Name:", Row({edDomName, edDomVirtual}));
    AddRow(f, "Type / Sub Type:", Row({edDomType, edDomSubType}));
    AddRow(f, "Length / Decimals:", Row({edDomLen, edDomDec}));
    AddRow(f, "Label:", edDomLbl);
    AddRow(f, "Short Label:", edDomLblShort);
    AddRow(f, "Unit Label:", edDomUnitLbl);
    AddRow(f, "Hint:", edDomHint);
    AddRow(f, "Picture:", edDomPicture);
    AddRow(f, "Edit / Display Format:", Row({edDomEditFormat, edDomDisplayFormat}));
    AddRow(f, "Min / Max:", Row({edDomMin, edDomMax}));
    AddRow(f, "Display Width:", Row({edDomDisplayWidth, cbDomAlignment}));
    AddRow(f, "Style / Sort Order:", Row({cbDomStyle, cbDomSortOrder}));
    AddRow(f, "Tag / Include Project:", Row({edDomTag, edDomIncludeAlias, chkDomUserButton}));
    AddRow(f, "Main Lookup Entity:", Row({edDomLookupEntity, btnGoLookupEntity}));
    AddRow(f, "Used by:", Row({lbDomUsedBy, btnGoUsedBy}));
    f->addRow(btnDomValueList);
}

void TfrmSchemabankEditorKW::BuildGroupPage()
{
    tsGroup = Named(new QWidget, "tsGroup");
    lblGroupTitle = Named(new QLabel(tsGroup), "lblGroupTitle");
    QFont font = lblGroupTitle->font();
    font.setBold(true);
    lblGroupTitle->setFont(font);
    memGroup = Memo(tsGroup, "memGroup");
    // Lifts the height limit of 70 that Memo sets, so that the statistics can take the whole rest
    // of the page.
    memGroup->setMaximumHeight(QWIDGETSIZE_MAX);
    auto* layout = new QVBoxLayout(tsGroup);
    layout->addWidget(lblGroupTitle);
    layout->addWidget(memGroup, 1);
}

// Must run after the page is built, since it connects the controls it finds at that moment. The
// search is recursive and so includes controls that Row has moved into its containers.
void TfrmSchemabankEditorKW::HookChangeDetection(QWidget* APage)
{
    const auto changed = [this] { DetectChanges(); };
    for (auto* e : APage->findChildren<QLineEdit*>())
        connect(e, &QLineEdit::textChanged, this, changed);
    for (auto* c : APage->findChildren<QCheckBox*>())
        connect(c, &QCheckBox::toggled, this, changed);
    for (auto* c : APage->findChildren<QComboBox*>())
        connect(c, &QComboBox::currentIndexChanged, this, changed);
    // Radio groups are searched for as group boxes and then narrowed by a cast, which skips
    // ordinary group boxes.
    for (auto* r : APage->findChildren<QGroupBox*>())
        if (auto* radios = dynamic_cast<TRadioGroupKW*>(r)) {
            // OnClick holds a single handler, so the present one is copied and called first
            // instead of being lost. ConnectEditChecks chains in the same way, which lets both be
            // installed on the same group.
            auto previous = radios->OnClick;
            radios->OnClick = [previous, changed](TRadioGroupKW& ASender) {
                if (previous)
                    previous(ASender);
                changed();
            };
        }
}

// ---- filling the pages ----

void TfrmSchemabankEditorKW::ShowBindings()
{
    // Each write triggers the control's change handlers, so the caller has to hold FUpdating, as
    // FillPage does. Otherwise the edit checks would judge, and perhaps alter, a page that still
    // shows parts of the previous object.
    for (const Binding& b : FBindings)
        SetControlValue(b.Control, b.Get());
}

// Each binding pairs a control with a getter that reads the object afresh on every call and, if
// the value can be stored, a setter. The same list serves to show the page, to detect changes and
// to store them, so a new value needs just one entry.
void TfrmSchemabankEditorKW::FillEntity(TEntityKW& AEntity)
{
    using G = TEntityGenKW;
    TEntityKW* e = &AEntity;
    // The discriminator fields are meaningful for these two kinds of entity only; for others they
    // are shown blank. The flag is copied into the getters, which is sound because this page
    // cannot change the kind.
    const bool discr = e->ExtendedDataType() == TMetaExtendedDataTypeKW::MetaExtendedDataType_ERwinSubType ||
                       e->ExtendedDataType() == TMetaExtendedDataTypeKW::MetaExtendedDataType_PoolTableView;
    FBindings = {
        {edEntLbl, [e] { return e->Lbl(); }, Setter<G>(*e, [](G& g, const QString& v) { g.SetLbl(v); })},
        {edEntName, [e] { return e->Name(); }, nullptr},
        {edEntExtDataType, [e] { return e->ExtendedDataTypeAsString(); }, nullptr},
        {edEntTag, [e] { return e->Tag(); }, nullptr},
        {edEntIncludeAlias, [e] { return e->IncludeProjectAlias(); }, nullptr},
        {edEntDiscrEntity, [e, discr] { return discr ? NameOr(e->DiscriminatorEntity()) : QString(); }, nullptr},
        {edEntDiscrAttr, [e, discr] { return discr ? NameOr(e->DiscriminatorAttributeLink()) : QString(); }, nullptr},
        {edEntDiscrKey, [e, discr] { return discr ? e->DiscriminatorKeyValue() : QString(); }, nullptr},
        {edEntObjType, [e] { return ObjTypeText(e->ObjType()); }, nullptr},
        {cbEntAssistEntity,
         [this, e] {
             // findData gives -1 for an entity missing from the list, and that is shown as entry
             // 0, like no entity at all. An entity found at position 3 gives "3".
             const int i = cbEntAssistEntity->findData(ObjData(e->AssistResolveEntity()));
             return QString::number(e->AssistResolveEntity() && i > 0 ? i : 0);
         },
         Setter<G>(*e,
                   [this](G& g, const QString& v) {
                       // Turns the chosen position back into the object stored with the entry, so
                       // the list must not be refilled between choosing and storing.
                       g.SetAssistResolveEntity(ComboObject<TEntityKW>(cbEntAssistEntity, Ix(v)));
                   })},
        {cbEntAssistStyle, [e] { return QString::number(static_cast<int>(e->AssistType())); },
         Setter<G>(*e, [](G& g, const QString& v) { g.SetAssistType(static_cast<TAssistStyleKW>(Ix(v))); })},
        {rgEntAssistDSType, [e] { return QString::number(DSTypeIndex(e->AssistDSType())); },
         Setter<G>(*e, [](G& g, const QString& v) { g.SetAssistDSType(DSTypeOf(v)); })},
        {rgEntResolveDSType, [e] { return QString::number(DSTypeIndex(e->ResolveDSType())); },
         Setter<G>(*e, [](G& g, const QString& v) { g.SetResolveDSType(DSTypeOf(v)); })},
        {chkEntIncSearch, [e] { return B(e->AssistIncSearch()); },
         Setter<G>(*e, [](G& g, const QString& v) { g.SetAssistIncSearch(IsB(v)); })},
        {chkEntSyncFieldOrder, [e] { return B(e->SyncFieldOrder()); },
         Setter<G>(*e, [](G& g, const QString& v) { g.SetSyncFieldOrder(IsB(v)); })},
        {memEntStatistics,
         [e] {
             // Relationships are counted on both sides: an entity with 2 to children and 3 from
             // parents shows 5.
             return QStringLiteral("No. of Attributes:\t%1\nNo. of Indexes:\t%2\nNo. of Relations:\t%3")
                 .arg(e->AttributeLinksCount())
                 .arg(e->IndexesCount())
                 .arg(e->RelatToChildCount() + e->RelatFromParentCount());
         },
         nullptr},
    };
}

void TfrmSchemabankEditorKW::FillAttribute(TAttributeLinkKW& ALink)
{
    using G = TAttributeLinkGenKW;
    TAttributeLinkKW* l = &ALink;
    const TEntityKW* entity = l->Entity();
    // Clearing and refilling change the current index and emit signals, which are harmless here
    // because FillPage already holds FUpdating.
    cbAttResolveAttr->clear();
    // Entry 0 with a null pointer stands for "no resolve attribute". It is present for every
    // column, so a count of 2 or more means there is something to choose, which ApplyPageEditable
    // relies on.
    cbAttResolveAttr->addItem(QStringLiteral("(none)"), ObjData(nullptr));
    // Only a primary key column is offered the entity's other columns. In an entity of 4 columns
    // its list has 4 entries, "(none)" and 3 names; for any other column it has just "(none)".
    if (l->PKey())
        for (TAttributeLinkKW* other : entity->AttributeLinksEnum())
            if (other != l)
                cbAttResolveAttr->addItem(other->Name(), ObjData(other));
    // Both the parent entity and the parent column must be found, otherwise both fields show a
    // dash rather than half a reference.
    const bool inView = entity->ObjType() == TEntityKW_ObjType::EntityKW_View && l->GetTrueViewParentEntity() &&
                        l->GetTrueViewParentAttrLink();
    const QString dash = QStringLiteral("-");
    // The order within the foreign key getters matters: FKey is asked before FKeyRelat is
    // followed, so a column without a relationship yields a dash and its relationship is not
    // touched.
    FBindings = {
        {edAttName, [l] { return l->Name(); }, nullptr},
        {edAttLbl, [l] { return l->Lbl(); }, Setter<G>(*l, [](G& g, const QString& v) { g.SetLbl(v); })},
        {edAttLblShort, [l] { return l->LblShort(); }, Setter<G>(*l, [](G& g, const QString& v) { g.SetLblShort(v); })},
        {edAttUnitLbl, [l] { return l->UnitLbl(); }, Setter<G>(*l, [](G& g, const QString& v) { g.SetUnitLbl(v); })},
        {edAttHint, [l] { return l->Hint(); }, Setter<G>(*l, [](G& g, const QString& v) { g.SetHint(v); })},
        {edAttDomain, [l] { return l->Domain() ? l->Domain()->Name() : QString(); }, nullptr},
        {edAttFKEntity, [l, dash] { return l->FKey() ? NameOr(l->FKeyRelat()->Entity_Parent(), dash) : dash; },
         nullptr},
        {edAttFKAttr, [l, dash] { return l->FKey() ? NameOr(l->FKeyAttrLink_Parent(), dash) : dash; }, nullptr},
        {edAttViewEntity, [l, inView, dash] { return inView ? NameOr(l->GetTrueViewParentEntity()) : dash; }, nullptr},
        {edAttViewAttr, [l, inView, dash] { return inView ? NameOr(l->GetTrueViewParentAttrLink()) : dash; }, nullptr},
        {chkAttPK, [l] { return B(l->PKey()); }, nullptr},
        {chkAttFK, [l] { return B(l->FKey()); }, nullptr},
        {chkAttNotNull, [l] { return B(l->Required()); }, nullptr},
        {chkAttAssist, [l] { return B(l->ShowAssi()); },
         Setter<G>(*l, [](G& g, const QString& v) { g.SetShowAssi(IsB(v)); })},
        {chkAttBrowse, [l] { return B(l->ShowBrow()); },
         Setter<G>(*l, [](G& g, const QString& v) { g.SetShowBrow(IsB(v)); })},
        {chkAttUpperCase, [l] { return B(l->SearchUpperCase()); },
         Setter<G>(*l, [](G& g, const QString& v) { g.SetSearchUpperCase(IsB(v)); })},
        {rgAttEditMode, [l] { return QString::number(EditModeIndex(*l)); },
         Setter<G>(*l,
                   [](G& g, const QString& v) {
                       // One index sets two flags: 0 gives (true, false), 1 gives (false, true)
                       // and 2 gives (false, false). Both are written each time so that the flag
                       // of the earlier mode does not survive.
                       g.SetEdit(Ix(v) == 0);
                       g.SetEditInsOnly(Ix(v) == 1);
                   })},
        {cbAttResolveAttr,
         [this, l] {
             // A resolve attribute that is not in the list, and a missing one, both show as entry
             // 0. Since StoreEdits compares with this same answer, merely viewing such a column
             // does not overwrite its link.
             const int i = cbAttResolveAttr->findData(ObjData(l->ResolveAttributeLink()));
             return QString::number(l->ResolveAttributeLink() && i > 0 ? i : 0);
         },
         Setter<G>(
             *l,
             [this](G& g, const QString& v) { g.SetResolveAttributeLink(ComboObject<G>(cbAttResolveAttr, Ix(v))); })},
        {edAttResolveWidth, [l] { return QString::number(l->ResolveWidth()); },
         Setter<G>(*l, [](G& g, const QString& v) { g.SetResolveWidth(static_cast<quint8>(v.toInt())); })},
        {chkAttResolveIncFunc, [l] { return B(l->ResolveIncFunc()); },
         Setter<G>(*l, [](G& g, const QString& v) { g.SetResolveIncFunc(IsB(v)); })},
    };
}

void TfrmSchemabankEditorKW::FillIndex(TIndexKW& AIndex)
{
    TIndexKW* i = &AIndex;
    FBindings = {
        {edIdxType, [i] { return IndexTypeText(i->Typ()); }, nullptr},
        {edIdxName, [i] { return i->Name(); }, nullptr},
        {chkIdxUnique, [i] { return B(i->Unique()); }, nullptr},
        {chkIdxMostUsed, [i] { return B(i->MostUsed()); },
         Setter<TIndexGenKW>(*i, [](TIndexGenKW& g, const QString& v) { g.SetMostUsed(IsB(v)); })},
    };
    // The page is reused for every index, so the members of the one shown before have to go first.
    lbIdxMembers->clear();
    for (const TIndexMemberKW* m : *i) {
        const char* dir = m->Direction() == TIndexMemberDirection::TIndexMemberAscend    ? "ASC"
                          : m->Direction() == TIndexMemberDirection::TIndexMemberDescend ? "DESC"
                                                                                         : "UNKNW";
        // A member without a column gives an empty name in front of the tab; a normal line reads
        // name, tab, ASC or DESC.
        lbIdxMembers->addItem(NameOr(m->AttributeLink()) + u'\t' + QLatin1String(dir));
    }
}

void TfrmSchemabankEditorKW::FillRelat(TRelatKW& ARelat)
{
    TRelatKW* r = &ARelat;
    // Builds a getter from one of the six rule methods, so that the rows differ only in the method
    // named. The relationship and the method pointer are captured by value because the getter
    // outlives this call.
    const auto rule = [r](TRelatRuleKW (TRelatKW::*ARule)() const) {
        return [r, ARule] { return RelatRuleToStr((r->*ARule)()); };
    };
    FBindings = {
        {edRelName, [r] { return r->Name(); }, nullptr},
        {edRelParent, [r] { return NameOr(r->Entity_Parent()); }, nullptr},
        {edRelChild, [r] { return NameOr(r->Entity_Child()); }, nullptr},
        {edRelType, [r] { return RelatTypeToStr(r->Typ()); }, nullptr},
        {edRelParentDelete, rule(&TRelatKW::ParentDeleteRule), nullptr},
        {edRelParentInsert, rule(&TRelatKW::ParentInsertRule), nullptr},
        {edRelParentUpdate, rule(&TRelatKW::ParentUpdateRule), nullptr},
        {edRelChildDelete, rule(&TRelatKW::ChildDeleteRule), nullptr},
        {edRelChildInsert, rule(&TRelatKW::ChildInsertRule), nullptr},
        {edRelChildUpdate, rule(&TRelatKW::ChildUpdateRule), nullptr},
        {edRelCardinality, [r] { return RelatCardinalityToStr(r->Cardinality()); }, nullptr},
        {chkRelNoNulls, [r] { return B(r->NoNulls()); }, nullptr},
    };
    lbRelMembers->clear();
    // Each line pairs the parent's column with the child's; a missing child column shows as "?", a
    // missing parent column as blank.
    for (const TRelatMemberKW* m : *r)
        lbRelMembers->addItem(NameOr(m->AttrLink_Parent()) + QStringLiteral(" -> ") +
                              NameOr(m->AttrLink_Child(), QStringLiteral("?")));
}

void TfrmSchemabankEditorKW::FillDomain(TDomainKW& ADomain)
{
    using G = TDomainGenKW;
    TDomainKW* d = &ADomain;
    // Shortens the rows whose method returns a const QString&. The inner lambda returns a copy, so
    // a text already fetched does not change when a setter later alters the object.
    const auto text = [d](const QString& (TDomainKW::*AGet)() const) { return [d, AGet] { return (d->*AGet)(); }; };
    // Lengths, widths and limits are compared as text. Typing "1.50" over a stored 1.5 counts as a
    // difference until the field is left, when CheckFloat rewrites it as "1.5"; the getter and the
    // check must therefore keep the same format.
    FBindings = {
        {edDomVirtual, [d] { return d->VirtualDom() ? QStringLiteral("Virtual") : QString(); }, nullptr},
        {edDomName, text(&TDomainKW::Name), nullptr},
        {edDomType, [d] { return d->DomTypeAsString(); }, nullptr},
        {edDomSubType, [d] { return d->DomSubTypeAsString(); }, nullptr},
        {edDomLen, [d] { return QString::number(d->Len()); }, nullptr},
        {edDomDec, [d] { return QString::number(d->Dec()); }, nullptr},
        {edDomLbl, text(&TDomainKW::Lbl), Setter<G>(*d, [](G& g, const QString& v) { g.SetLbl(v); })},
        {edDomLblShort, text(&TDomainKW::LblShort), Setter<G>(*d, [](G& g, const QString& v) { g.SetLblShort(v); })},
        {edDomUnitLbl, text(&TDomainKW::UnitLbl), Setter<G>(*d, [](G& g, const QString& v) { g.SetUnitLbl(v); })},
        {edDomHint, text(&TDomainKW::Hint), Setter<G>(*d, [](G& g, const QString& v) { g.SetHint(v); })},
        {edDomPicture, text(&TDomainKW::Picture), Setter<G>(*d, [](G& g, const QString& v) { g.SetPicture(v); })},
        {edDomEditFormat, text(&TDomainKW::EditFormat),
         Setter<G>(*d, [](G& g, const QString& v) { g.SetEditFormat(v); })},
        {edDomDisplayFormat, text(&TDomainKW::DisplayFormat),
         Setter<G>(*d, [](G& g, const QString& v) { g.SetDisplayFormat(v); })},
        {edDomMin, [d] { return FloatText(d->MinValue()); },
         Setter<G>(*d, [](G& g, const QString& v) { g.SetMinValue(v.toDouble()); })},
        {edDomMax, [d] { return FloatText(d->MaxValue()); },
         Setter<G>(*d, [](G& g, const QString& v) { g.SetMaxValue(v.toDouble()); })},
        {edDomDisplayWidth, [d] { return QString::number(d->DisplayWidth()); },
         Setter<G>(*d, [](G& g, const QString& v) { g.SetDisplayWidth(static_cast<quint8>(v.toInt())); })},
        {cbDomAlignment, [d] { return QString::number(static_cast<int>(d->Alignment())); },
         Setter<G>(*d, [](G& g, const QString& v) { g.SetAlignment(static_cast<TDomainKW_Alignment>(Ix(v))); })},
        {cbDomStyle, [d] { return QString::number(static_cast<int>(d->Style())); },
         Setter<G>(*d, [](G& g, const QString& v) { g.SetStyle(static_cast<TDomainKW_Style>(Ix(v))); })},
        {cbDomSortOrder, [d] { return QString::number(static_cast<int>(d->LookupSortOrder())); },
         Setter<G>(*d,
                   [](G& g, const QString& v) { g.SetLookupSortOrder(static_cast<TDomainLookupSortOrderKW>(Ix(v))); })},
        {chkDomUserButton, [d] { return B(d->UserButton()); },
         Setter<G>(*d, [](G& g, const QString& v) { g.SetUserButton(IsB(v)); })},
        {edDomTag, text(&TDomainKW::Tag), nullptr},
        {edDomIncludeAlias, text(&TDomainKW::IncludeProjectAlias), nullptr},
        {edDomLookupEntity,
         [d] {
             // A domain without a lookup column shows "none"; the entity is asked for only after
             // the link has been tested.
             const TAttributeLinkKW* lookup = d->LookupAttributeLink();
             return NameOr(lookup ? lookup->Entity() : nullptr, QStringLiteral("none"));
         },
         nullptr},
    };
    lbDomUsedBy->clear();
    // The users of a domain are found by going through the model's attributes and comparing domain
    // pointers, so the cost grows with the size of the model each time a domain is selected.
    for (const TAttributeKW* a : FMeta->AttributesEnum())
        if (a->Domain() == d) {
            // Passing the list as parent both appends the item and gives the list ownership, so
            // the clear above frees the items of the previous domain.
            auto* item = new QListWidgetItem(NameOr(a->Entity()) + QStringLiteral(" - ") + a->Name(), lbDomUsedBy);
            // Keeps the attribute itself, not its name, because the same column name can occur in
            // several entities. The pointer is good only as long as the model's objects are.
            item->setData(Qt::UserRole, ObjData(a));
        }
    // Selects the first user so that a non-empty list has a current entry from the start; -1 means
    // no selection.
    lbDomUsedBy->setCurrentRow(lbDomUsedBy->count() > 0 ? 0 : -1);
    lbDomUsedBy->setToolTip(QStringLiteral("Used by %1 Attribute(s)").arg(lbDomUsedBy->count()));
    btnDomValueList->setEnabled(d->ValueList() != nullptr);
}

void TfrmSchemabankEditorKW::FillGroup(QTreeWidgetItem& ANode)
{
    // A title has nothing to edit; with no bindings PageDiffers answers false and StoreEdits does
    // nothing.
    FBindings.clear();
    lblGroupTitle->setText(ANode.text(0));
    const TSkemaTreeLevelKW level = tvMeta->GetSkemaTreeLevel(&ANode);
    QStringList lines;
    if (level == TSkemaTreeLevelKW::skematlvlEntityTitle) {
        // The entity title counts over the whole model and shows 0 when no model is bound, whereas
        // the other titles count the nodes directly below them.
        lines << QStringLiteral("No. of Entities:\t%1").arg(FMeta ? FMeta->EntitiesCount() : 0)
              << QStringLiteral("No. of Attributes:\t%1").arg(FMeta ? FMeta->AttributesCount() : 0)
              << QStringLiteral("No. of Relations:\t%1").arg(FMeta ? FMeta->RelatsCount() : 0);
    } else {
        // Domains is the fallback, so a new kind of title node needs its own case here or it will
        // be labelled as domains.
        const char* what = level == TSkemaTreeLevelKW::skematlvlAttributeTitle  ? "Attributes"
                           : level == TSkemaTreeLevelKW::skematlvlIndexTitle    ? "Indexes"
                           : level == TSkemaTreeLevelKW::skematlvlRelationTitle ? "Relations"
                                                                                : "Domains";
        lines << QStringLiteral("No. of %1:\t%2").arg(QLatin1String(what)).arg(ANode.childCount());
    }
    memGroup->setPlainText(lines.join(u'\n'));
}

void TfrmSchemabankEditorKW::FillPage(QTreeWidgetItem* ANode)
{
    // Marks the following changes as the program's own. The earlier value returns on every way
    // out, also when a getter throws, so the page cannot be left ignoring the user's edits.
    const QScopedValueRollback<bool> updating(FUpdating, true);
    // Drops the bindings of the previous object before anything else, so that an empty page does
    // not keep getters that point to it.
    FBindings.clear();
    const TSkemaTreeMetaObjKW obj = TSchemabankTreeKW::NodeMetaObj(ANode);
    const auto fill = [this](auto AFill, auto* AObj, QWidget* APage) {
        (this->*AFill)(*AObj);
        return APage;
    };
    // Every branch yields the page to show, having filled its lists and bindings first. The
    // visitor has a branch for each kind of meta object, and the empty alternative covers both
    // title nodes and no node.
    QWidget* page = std::visit(
        TMetaObjVisitorKW{
            [&](std::monostate) {
                // The null test has to come first, since the tree is asked for the level of an
                // existing node only.
                if (!ANode || tvMeta->GetSkemaTreeLevel(ANode) == TSkemaTreeLevelKW::skematlvlUnknown)
                    return tsEmpty;
                FillGroup(*ANode);
                return tsGroup;
            },
            [&](TEntityKW* E) { return fill(&TfrmSchemabankEditorKW::FillEntity, E, tsEntity); },
            [&](TAttributeLinkKW* L) { return fill(&TfrmSchemabankEditorKW::FillAttribute, L, tsAttribute); },
            [&](TIndexKW* I) { return fill(&TfrmSchemabankEditorKW::FillIndex, I, tsIndex); },
            [&](TRelatKW* R) { return fill(&TfrmSchemabankEditorKW::FillRelat, R, tsRelat); },
            [&](TDomainKW* D) { return fill(&TfrmSchemabankEditorKW::FillDomain, D, tsDomain); }},
        obj);
    // Comes after the fill methods because an index can be set only once the combo box has its
    // entries; FillAttribute rebuilds such a list for each column.
    ShowBindings();
    const int image = TSchemabankTreeKW::NodeImageIndex(ANode);
    imgNode->setPixmap(image >= 0 && page != tsEmpty ? tvMeta->ImagesLarge().value(image) : QPixmap());
    pgcMain->setCurrentWidget(page);
    // Must follow ShowBindings: the rules read the current entries of the resolve and style lists,
    // which would otherwise still belong to the object shown before. FUpdating is still held at
    // this point.
    ApplyPageEditable(ANode);
}

// ---- editing ----

bool TfrmSchemabankEditorKW::PageDiffers() const
{
    // Display-only values are skipped, so the answer is false for an object without setters,
    // whatever its controls contain.
    return std::any_of(FBindings.begin(), FBindings.end(),
                       [](const Binding& b) { return b.Set && ControlValue(b.Control) != b.Get(); });
}

void TfrmSchemabankEditorKW::StoreEdits()
{
    // Walks the bindings in their listed order and writes only what differs. An untouched value is
    // therefore not sent to the model, even where the control can show it only roughly, such as a
    // list entry that stands for "not found".
    for (const Binding& b : FBindings)
        if (b.Set) {
            const QString value = ControlValue(b.Control);
            if (value != b.Get())
                b.Set(value);
        }
}

void TfrmSchemabankEditorKW::DetectChanges()
{
    // Changes made while a page is being filled are not the user's, and without a current node
    // there is no object to compare with.
    if (FIsReadOnly || FUpdating || !tvMeta->currentItem())
        return;
    // This only ever switches Apply on; typing the old value back does not switch it off again.
    if (PageDiffers())
        btnApply->setEnabled(true);
}

void TfrmSchemabankEditorKW::SetControlsReadOnly(QWidget* AControl, bool AReadOnly) const
{
    // An untagged control has no such property, and the invalid value converts to 0.
    const int tag = AControl->property(cTag).toInt();
    // Returning here also skips the children, so a tag 2 container shields its whole content.
    if (tag == 2)
        return;
    // Tag 1 overrides the request: with AReadOnly false on tsEntity, edEntLbl becomes editable
    // while edEntName stays read-only.
    const bool ro = AReadOnly || tag == 1;
    // Radio groups are reached through their buttons below.
    if (qobject_cast<QLineEdit*>(AControl) || qobject_cast<QComboBox*>(AControl) ||
        qobject_cast<QCheckBox*>(AControl) || qobject_cast<QRadioButton*>(AControl))
        S_SetReadOnlyLook(*AControl, ro);
    // Passes AReadOnly on, not ro, so tag 1 on a container does not spread to its children. The
    // descent is needed because Row nests the controls and radio buttons sit inside their group.
    for (QObject* child : AControl->children())
        if (child->isWidgetType())
            SetControlsReadOnly(static_cast<QWidget*>(child), AReadOnly);
}


void TfrmSchemabankEditorKW::ApplyPageEditable(QTreeWidgetItem* ANode)
{
    // On a read-only viewer nothing may be unlocked, and the calls below with AReadOnly false
    // would do just that.
    if (FIsReadOnly)
        return;
    const TSkemaTreeMetaObjKW obj = TSchemabankTreeKW::NodeMetaObj(ANode);
    if (auto* const* e = std::get_if<TEntityKW*>(&obj)) {
        // An entity that is a pool table view is display-only as a whole; for other kinds the
        // untagged fields open up.
        SetControlsReadOnly(tsEntity,
                            (*e)->ExtendedDataType() == TMetaExtendedDataTypeKW::MetaExtendedDataType_PoolTableView);
    } else if (auto* const* l = std::get_if<TAttributeLinkKW*>(&obj)) {
        const bool exists = (*l)->ExistsInERwin();
        // The whole page is set first and single controls afterwards. The other way round, this
        // recursive call would undo the narrower rules.
        SetControlsReadOnly(tsAttribute, !exists);
        // Two entries are the minimum because the first is "(none)". With 4 entries and "(none)"
        // chosen, the list is editable but the width and the function box below stay locked until
        // a column is picked.
        SetControlsReadOnly(cbAttResolveAttr, !(exists && cbAttResolveAttr->count() >= 2));
        const bool resolved = exists && cbAttResolveAttr->currentIndex() > 0;
        SetControlsReadOnly(edAttResolveWidth, !resolved);
        SetControlsReadOnly(chkAttResolveIncFunc, !resolved);
    } else if (auto* const* i = std::get_if<TIndexKW*>(&obj)) {
        // Uses the enabled state directly, as this is the only control on the page that ever
        // changes.
        chkIdxMostUsed->setEnabled((*i)->Entity()->ExistsInERwin());
    } else if (auto* const* d = std::get_if<TDomainKW*>(&obj)) {
        const TDomainKW& dom = **d;
        // Unlocks the page, then locks what does not suit the domain's type. This clears the locks
        // left by the domain shown before, which may have had another type.
        SetControlsReadOnly(tsDomain, false);
        // Pictures apply to strings and dates or times, edit format and limits to numbers, and the
        // display format to numbers and dates or times. A string domain thus keeps only the
        // picture of these open.
        SetControlsReadOnly(edDomPicture, !(dom.IsStringType() || dom.IsDateTimeType()));
        for (QLineEdit* numeric : {edDomEditFormat, edDomMin, edDomMax})
            SetControlsReadOnly(numeric, !dom.IsNumType());
        SetControlsReadOnly(edDomDisplayFormat, !(dom.IsNumType() || dom.IsDateTimeType()));
        // A value list fixes the style, so neither the style nor, below, the sort order can be
        // chosen by hand.
        SetControlsReadOnly(cbDomStyle, dom.ValueList() != nullptr);
        // Sorting has a meaning only for the lookup style. The handler of cbDomStyle repeats this
        // condition when the user changes the style, so the two must be kept the same.
        SetControlsReadOnly(cbDomSortOrder,
                            !(cbDomStyle->currentIndex() == static_cast<int>(TDomainKW_Style::DomainKW_Style_Lookup) &&
                              !dom.ValueList()));
    }
}

namespace {

// A typed number must convert; otherwise the field becomes "0", keeps the focus and the error is raised.
template <class F> void CheckNumber(QLineEdit* AEdit, const char* AWhat, F ANormalise)
{
    bool ok = false;
    // Surrounding blanks are forgiven, but an empty field does not convert and is treated as an
    // error.
    const QString text = AEdit->text().trimmed();
    const QString normalised = ANormalise(text, ok);
    if (!ok) {
        // The field is repaired before the error is raised, because nothing after SchemabankError
        // runs. The message still quotes the typed text, which was copied beforehand.
        AEdit->setText(QStringLiteral("0"));
        AEdit->setFocus();
        AEdit->selectAll();
        SchemabankError(u'\'' + text + QStringLiteral("' is not a valid ") + QLatin1String(AWhat));
    }
    // Writes back the standard spelling, for example "007" as "7", so that the comparison with the
    // stored value is not misled. Setting text by program does not emit editingFinished, so the
    // check does not call itself.
    AEdit->setText(normalised);
}

void CheckFloat(QLineEdit* AEdit)
{
    CheckNumber(AEdit, "floating point value", [](const QString& AText, bool& AOk) {
        // QString reads numbers in the C locale whatever the user's settings: "1.50" is accepted
        // and becomes "1.5", "1,5" is refused.
        const double v = AText.toDouble(&AOk);
        return FloatText(v);
    });
}

void CheckInteger(QLineEdit* AEdit)
{
    CheckNumber(AEdit, "integer value", [](const QString& AText, bool& AOk) {
        // Fractions such as "3.5" and numbers beyond the range of int do not convert and end in
        // the error.
        const int v = AText.toInt(&AOk);
        return QString::number(v);
    });
}

} // namespace

void TfrmSchemabankEditorKW::ConnectEditChecks()
{
    // Each check runs only on a page the user may edit, and never while a page is filled.
    const auto editing = [this] { return !FIsReadOnly && !FUpdating; };
    // CheckNumber reports by raising an error, and Qt does not support exceptions that leave a
    // slot during signal delivery. Running the check inside S_ShowErrors deals with the error
    // within the handler.
    const auto guarded = [](const std::function<void()>& AAction) { return [AAction] { S_ShowErrors(AAction); }; };

    connect(edDomPicture, &QLineEdit::editingFinished, this, guarded([this, editing] {
                TDomainKW* dom = SelectedDomain();
                QString msg;
                // The object is looked up when the user leaves the field, not when the check is
                // connected, since the selection changes meanwhile. A picture that fails only
                // brings up the warning; the text stays as typed.
                if (editing() && dom && !edDomPicture->isReadOnly() && !dom->ValidPicture(edDomPicture->text(), msg))
                    S_WBox(msg);
            }));
    for (QLineEdit* e : {edDomMin, edDomMax})
        connect(e, &QLineEdit::editingFinished, this, guarded([e, editing] {
                    if (editing() && !e->isReadOnly())
                        CheckFloat(e);
                }));
    for (QLineEdit* e : {edDomDisplayWidth, edAttResolveWidth})
        connect(e, &QLineEdit::editingFinished, this, guarded([e, editing] {
                    if (editing() && !e->isReadOnly())
                        CheckInteger(e);
                }));

    connect(chkAttUpperCase, &QCheckBox::toggled, this, [this, editing](bool AOn) {
        TAttributeLinkKW* link = SelectedLink();
        // Switching the box off is always accepted. Switching it on needs a column whose domain is
        // of string type, so a column without a domain is refused too.
        if (!editing() || !AOn || !link || (link->Domain() && link->Domain()->IsStringType()))
            return;
        S_EBox(QStringLiteral("Search UpperCase can only be used with Attributes of type \"String\""));
        // Calls this handler again with AOn false, which returns at the test above, so the message
        // appears once.
        chkAttUpperCase->setChecked(false);
    });

    constexpr int cStdGrid = static_cast<int>(TAssistStyleKW::AssistStyleKW_StdGrid);
    constexpr int cStdForm = static_cast<int>(TAssistStyleKW::AssistStyleKW_StdForm);
    connect(cbEntAssistStyle, &QComboBox::currentIndexChanged, this, [=, this](int AIndex) {
        // Index 0 of the group is InMem. Together with the group's own handler below, this keeps
        // the pair InMem and Standard Form from being chosen from either side.
        if (!editing() || AIndex != cStdForm || rgEntAssistDSType->ItemIndex() != 0)
            return;
        S_EBox(QStringLiteral("Not allowed to set style to \"Standard Form\" when Assist DataSet is of type "
                              "\"InMem\".\r\nSetting the style back to \"Standard Grid\"."));
        // Triggers the handler a second time, which ends at once because the index is no longer
        // that of the form style.
        cbEntAssistStyle->setCurrentIndex(cStdGrid);
    });
    const auto assistDSClick = rgEntAssistDSType->OnClick;
    // Choosing InMem moves a form style to the grid without a message. The rule runs before the
    // saved handler, so that one already sees the corrected style.
    rgEntAssistDSType->OnClick = [=, this](TRadioGroupKW& ASender) {
        if (editing() && ASender.ItemIndex() == 0 && cbEntAssistStyle->currentIndex() == cStdForm)
            cbEntAssistStyle->setCurrentIndex(cStdGrid);
        if (assistDSClick)
            assistDSClick(ASender);
    };

    connect(cbAttResolveAttr, &QComboBox::currentIndexChanged, this, [this, editing](int AIndex) {
        TAttributeLinkKW* link = SelectedLink();
        if (!editing() || !link)
            return;
        // Width and function belong to a chosen column, so both lock on "(none)" and on no
        // selection, the same rule ApplyPageEditable applies when the page is filled.
        SetControlsReadOnly(edAttResolveWidth, AIndex <= 0);
        SetControlsReadOnly(chkAttResolveIncFunc, AIndex <= 0);
        // Also resets both values, otherwise the locked fields would keep the settings of the
        // column just removed and StoreEdits would store them.
        if (AIndex <= 0) {
            edAttResolveWidth->setText(QStringLiteral("0"));
            chkAttResolveIncFunc->setChecked(false);
            return;
        }
        const TEntityKW* assist = link->Entity()->AssistResolveEntity();
        // A warning only, the choice stands. It appears when the entity names another entity as
        // its assist and resolve source; none, or the entity itself, causes no message.
        if (assist && assist != link->Entity())
            S_WBox(QStringLiteral("This ResolveAttribute definition will be ignored.\r\nReason: You have defined the "
                                  "entity \"%1\" to be the Resolve/Assist DataSet.\r\nOnly ResloveAttribute "
                                  "definitions in this entity will be used.")
                       .arg(S_ProperCase(assist->Name())));
    });

    connect(cbDomStyle, &QComboBox::currentIndexChanged, this, [this, editing](int AIndex) {
        TDomainKW* dom = SelectedDomain();
        if (!editing() || !dom)
            return;
        using S = TDomainKW_Style;
        if (AIndex == static_cast<int>(S::DomainKW_Style_Checkbox)) {
            S_EBox(QStringLiteral("\"CheckBox\" style can not be set manually in the editor! Please define a value "
                                  "list for the Domain in the additional Excel Sheet."));
            // Falls back to the style stored in the model, not to the entry chosen before. If this
            // changes the index, the handler runs again for the restored style and sets the sort
            // order, which is why this call simply returns.
            cbDomStyle->setCurrentIndex(static_cast<int>(dom->Style()));
            return;
        }
        const bool lookup = AIndex == static_cast<int>(S::DomainKW_Style_Lookup);
        // Leaving the lookup style clears the sort order, so that no order is stored for a style
        // that does not use it.
        if (!lookup)
            cbDomSortOrder->setCurrentIndex(static_cast<int>(TDomainLookupSortOrderKW::domLookupSortOrder_None));
        SetControlsReadOnly(cbDomSortOrder, !(lookup && !dom->ValueList()));
    });

    // Pairs each default button with its field and the method that gives the inherited text, so
    // one loop connects them and a further field needs just one more row.
    const std::array<std::pair<QToolButton*, std::pair<QLineEdit*, QString (TAttributeLinkKW::*)() const>>, 4> defaults{
        {{btnDefLbl, {edAttLbl, &TAttributeLinkKW::LblInherited}},
         {btnDefLblShort, {edAttLblShort, &TAttributeLinkKW::LblShortInherited}},
         {btnDefUnitLbl, {edAttUnitLbl, &TAttributeLinkKW::UnitLblInherited}},
         {btnDefHint, {edAttHint, &TAttributeLinkKW::HintInherited}}}};
    // The table is local to this method, so the field and the method pointer are copied into each
    // handler and not referred to.
    for (const auto& [button, target] : defaults)
        connect(button, &QToolButton::clicked, this,
                [this, edit = target.first, inherited = target.second] { ResetToInherited(edit, inherited); });
}

void TfrmSchemabankEditorKW::ResetToInherited(QLineEdit* AEdit, QString (TAttributeLinkKW::*AInherited)() const)
{
    TAttributeLinkKW* link = SelectedLink();
    // Needed because the default buttons carry tag 2 and are not reached by the read-only switch.
    if (FIsReadOnly || !link)
        return;
    const QString inherited = (link->*AInherited)();
    // Equal texts end the method before the question is asked, so the user is not bothered when
    // nothing would change.
    if (AEdit->text() == inherited ||
        S_DBoxYesNo(QStringLiteral("Reset the text to the inherited default text?")) != mrYes)
        return;
    // Changes only the field; the model receives the text when StoreEdits runs, and until then the
    // object still holds the old one.
    AEdit->setText(inherited);
    // Set directly, because DetectChanges compares with the model and would stay silent if the
    // inherited text equals the stored one, for instance after the user typed over it and then
    // reset it.
    btnApply->setEnabled(true);
    AEdit->setFocus();
    AEdit->selectAll();
}
