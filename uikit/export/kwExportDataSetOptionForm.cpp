/*
 * Builds the "Data Export" dialog widget by widget and offers its state as pairs of getters and
 * setters, so a caller can fill it, run it and read it back. The widgets themselves hold the
 * settings; besides them there is the dataset, the preset export fields and a few flags. Changes
 * to the choices run through UpdateControls, which sets what can be edited and ends in UpdateOK,
 * which decides whether OK is available. For the field list the order of calls matters:
 * OnGetFieldName and the preset fields come first, then InitFieldList, and RelevantFields is read
 * at the end.
 */
#include "export/kwExportDataSetOptionForm.h"

#include "application/kwLook.h"
#include "stdcontrols/kwStdCtrFolder.h"
#include "utils/kwError.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using Sep = TDatasetExportFieldSeparatorKW;

// The parent goes last, so AArgs takes whatever the widget's constructor wants before it, such as
// the caption of a check box. The parent also owns the widget, which is why the plain pointers
// kept by the dialog are not deleted anywhere.
template <class W, class... Args> W* Make(QWidget* AParent, const char* AName, Args&&... AArgs)
{
    auto* w = new W(std::forward<Args>(AArgs)..., AParent);
    w->setObjectName(QLatin1String(AName));
    return w;
}

// With DragDrop and MoveAction a field can be dragged within its list to change the order, or
// across to the other list, without leaving a copy behind. Single selection matches MoveSelected,
// which moves one current item.
QListWidget* MakeFieldList(QWidget* AParent, const char* AName)
{
    auto* l = Make<QListWidget>(AParent, AName);
    l->setDragDropMode(QAbstractItemView::DragDrop);
    l->setDefaultDropAction(Qt::MoveAction);
    l->setSelectionMode(QAbstractItemView::SingleSelection);
    return l;
}

QToolButton* MakeMoveButton(QWidget* AParent, const char* AName, const char* AIcon, const QString& ATip)
{
    auto* b = Make<QToolButton>(AParent, AName);
    b->setIcon(S_ThemeIcon(QLatin1String(AIcon)));
    b->setToolTip(ATip);
    return b;
}

} // namespace

TfrmExportDataSetOptionsKW::TfrmExportDataSetOptionsKW(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmExportDataSetOptionsKW"));
    setWindowTitle(QStringLiteral("Data Export"));

    // Target and file name.
    pnlTop = Make<QWidget>(this, "pnlTop");
    grpFileName = Make<QGroupBox>(pnlTop, "grpFileName", QStringLiteral("Export:"));
    rbExportToFile = Make<QRadioButton>(grpFileName, "rbExportToFile", QStringLiteral("to File:"));
    rbExportToClipboard = Make<QRadioButton>(grpFileName, "rbExportToClipboard", QStringLiteral("to Clipboard"));
    edtFileName = Make<TFileDirEditKW>(grpFileName, "edtFileName");
    edtFileName->Style = TFileDirEditStyleKW::sdfFileSave;
    edtFileName->DefaultExt = QStringLiteral("CSV");
    edtFileName->Filter = QStringLiteral(
        "CSV Files (*.CSV)|*.CSV|Ascii Files (*.ASC)|*.ASC|Text Files (*.TXT)|*.TXT|All Files (*.*)|*.*");
    // The width is measured in characters and so follows the font: with an average character of 7
    // pixels the edit is at least 48 * 7 = 336 pixels wide.
    edtFileName->setMinimumWidth(fontMetrics().averageCharWidth() * 48);
    lblStreamEncoding = Make<QLabel>(grpFileName, "lblStreamEncoding", QStringLiteral("Output Encoding:"));
    cboxStreamEncoding = Make<QComboBox>(grpFileName, "cboxStreamEncoding");
    // The position in this list is the setting: StreamEncoding casts the current index to
    // TDatasetExportStreamEncodingKW and SetStreamEncoding casts back. The entries have to keep
    // the order of the enum.
    cboxStreamEncoding->addItems({QStringLiteral("ANSI"), QStringLiteral("UTF16"), QStringLiteral("UTF8")});
    lblStreamEncoding->setBuddy(cboxStreamEncoding);
    rbExportToFile->setChecked(true);
    auto* targetLayout = new QGridLayout(grpFileName);
    targetLayout->addWidget(rbExportToFile, 0, 0);
    targetLayout->addWidget(edtFileName, 0, 1, 1, 2);
    targetLayout->addWidget(rbExportToClipboard, 1, 0);
    targetLayout->addWidget(lblStreamEncoding, 2, 0);
    targetLayout->addWidget(cboxStreamEncoding, 2, 1);
    targetLayout->setColumnStretch(2, 1);
    auto* topLayout = new QVBoxLayout(pnlTop);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(grpFileName);

    // Header.
    grpFileHeader = Make<QGroupBox>(this, "grpFileHeader", QStringLiteral("Header"));
    cbWriteHeader = Make<QCheckBox>(grpFileHeader, "cbWriteHeader", QStringLiteral("Write Header"));
    cbColumnNamesInHeader = Make<QCheckBox>(grpFileHeader, "cbColumnNamesInHeader", QStringLiteral("Column Names"));
    rbLogicalNames = Make<QRadioButton>(grpFileHeader, "rbLogicalNames", QStringLiteral("Logical"));
    rbPhysicalNames = Make<QRadioButton>(grpFileHeader, "rbPhysicalNames", QStringLiteral("Physical"));
    cbRecordCounterInHeader =
        Make<QCheckBox>(grpFileHeader, "cbRecordCounterInHeader", QStringLiteral("Record Counter"));
    auto* headerLayout = new QVBoxLayout(grpFileHeader);
    headerLayout->addWidget(cbWriteHeader);
    headerLayout->addWidget(cbColumnNamesInHeader);
    // The two radio buttons are indented below "Column Names", on which they depend. The indent is
    // the style's check box width plus 6, for example 13 + 6 = 19 pixels.
    for (QRadioButton* rb : {rbLogicalNames, rbPhysicalNames}) {
        auto* row = new QHBoxLayout;
        row->addSpacing(style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6);
        row->addWidget(rb);
        headerLayout->addLayout(row);
    }
    headerLayout->addWidget(cbRecordCounterInHeader);
    headerLayout->addStretch(1);

    // Field separator.
    rgFieldSeparator = Make<QGroupBox>(this, "rgFieldSeparator", QStringLiteral("Field Separator"));
    // The group adds no widget of its own; it maps each radio button to a number, so that the
    // chosen separator can be read as one id.
    FSeparatorGroup = new QButtonGroup(this);
    auto* sepLayout = new QGridLayout(rgFieldSeparator);
    // Each entry holds the address of a member pointer, so the loop below can create the button
    // and store it in the member in one go. The second part is its object name and caption.
    const std::pair<QRadioButton**, std::pair<const char*, const char*>> seps[] = {
        {&rbSepNone, {"rbSepNone", "None"}},
        {&rbSepComma, {"rbSepComma", "Comma"}},
        {&rbSepSemicolon, {"rbSepSemicolon", "Semicolon"}},
        {&rbSepSpace, {"rbSepSpace", "Space"}},
        {&rbSepTab, {"rbSepTab", "Tab"}},
        {&rbSepOther, {"rbSepOther", "Other:"}}};
    // Runs parallel to the table above and is read by the same row number. A separator added or
    // moved in one of them has to be added or moved in the other at the same place.
    const Sep sepValues[] = {Sep::defsNONEkw,  Sep::defsCOMMAkw, Sep::defsSEMICOLONkw,
                             Sep::defsSPACEkw, Sep::defsTABkw,   Sep::defsOTHERkw};
    int row = 0;
    for (const auto& [slot, names] : seps) {
        *slot = Make<QRadioButton>(rgFieldSeparator, names.first, QString::fromLatin1(names.second));
        // The enum value becomes the button's id, which FieldSeparator casts back. This line has
        // to read sepValues[row] before the next one increments row.
        FSeparatorGroup->addButton(*slot, int(sepValues[row]));
        sepLayout->addWidget(*slot, row++, 0);
    }
    edtFieldSeparator = Make<QLineEdit>(rgFieldSeparator, "edtFieldSeparator");
    edtFieldSeparator->setMaxLength(1);
    edtFieldSeparator->setMaximumWidth(fontMetrics().averageCharWidth() * 6);
    // After six buttons row is 6, so row - 1 = 5 is the grid row of "Other:" and the edit lands
    // beside it. This relies on "Other:" being the last entry of the table.
    sepLayout->addWidget(edtFieldSeparator, row - 1, 1);
    sepLayout->setColumnStretch(2, 1);

    // Values.
    pnlExport = Make<QGroupBox>(this, "pnlExport", QStringLiteral("Export"));
    lblTrue = Make<QLabel>(pnlExport, "lblTrue", QStringLiteral("Boolean 'True' as:"));
    lblFalse = Make<QLabel>(pnlExport, "lblFalse", QStringLiteral("Boolean 'False' as:"));
    edtTrue = Make<QLineEdit>(pnlExport, "edtTrue");
    edtFalse = Make<QLineEdit>(pnlExport, "edtFalse");
    rbExportAsDisplayText =
        Make<QRadioButton>(pnlExport, "rbExportAsDisplayText", QStringLiteral("Data as Display-Texts:"));
    rbExportAsDBValue = Make<QRadioButton>(pnlExport, "rbExportAsDBValue", QStringLiteral("Data as Database-Values:"));
    rbExportAsDBValue->setChecked(true);
    auto* exportLayout = new QFormLayout(pnlExport);
    exportLayout->addRow(lblTrue, edtTrue);
    exportLayout->addRow(lblFalse, edtFalse);
    exportLayout->addRow(rbExportAsDisplayText);
    exportLayout->addRow(rbExportAsDBValue);

    // Record separator and delimiter.
    pnlRecordSep = Make<QGroupBox>(this, "pnlRecordSep", QStringLiteral("Record Separator / Field Delimiter"));
    lblRecSep = Make<QLabel>(pnlRecordSep, "lblRecSep", QStringLiteral("Record Separator"));
    lblFieldDelim = Make<QLabel>(pnlRecordSep, "lblFieldDelim", QStringLiteral("Field Delimiter"));
    cboxRecSep = Make<QComboBox>(pnlRecordSep, "cboxRecSep");
    // As with the encoding, the index is cast to TDatasetExportRecSepKW, so the order of these
    // entries is part of the setting and not just of the display.
    cboxRecSep->addItems({QStringLiteral("CR LF"), QStringLiteral("CR"), QStringLiteral("LF")});
    cboxFieldDelim = Make<QComboBox>(pnlRecordSep, "cboxFieldDelim");
    // The index stands for the TDatasetExportFieldDelimiterKW value. "< none >" is a regular
    // choice with index 2, unlike index -1, which means that nothing is selected.
    cboxFieldDelim->addItems({QStringLiteral("\""), QStringLiteral("'"), QStringLiteral("< none >")});
    auto* recLayout = new QFormLayout(pnlRecordSep);
    recLayout->addRow(lblRecSep, cboxRecSep);
    recLayout->addRow(lblFieldDelim, cboxFieldDelim);

    // Fields.
    pnlFields = Make<QWidget>(this, "pnlFields");
    lvDatasetFields = MakeFieldList(pnlFields, "lvDatasetFields");
    lvRelevantFields = MakeFieldList(pnlFields, "lvRelevantFields");
    btnAddFields = MakeMoveButton(pnlFields, "btnAddFields", "go-next", QStringLiteral("Add the selected field"));
    btnAddAllFields = MakeMoveButton(pnlFields, "btnAddAllFields", "go-last", QStringLiteral("Add all fields"));
    btnRemoveFields =
        MakeMoveButton(pnlFields, "btnRemoveFields", "go-previous", QStringLiteral("Remove the selected field"));
    btnRemoveAllFields =
        MakeMoveButton(pnlFields, "btnRemoveAllFields", "go-first", QStringLiteral("Remove all fields"));
    auto* fieldsLayout = new QGridLayout(pnlFields);
    fieldsLayout->setContentsMargins(0, 0, 0, 0);
    fieldsLayout->addWidget(new QLabel(QStringLiteral("Available fields"), pnlFields), 0, 0);
    fieldsLayout->addWidget(new QLabel(QStringLiteral("Export fields"), pnlFields), 0, 2);
    fieldsLayout->addWidget(lvDatasetFields, 1, 0);
    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch(1);
    for (QToolButton* b : {btnAddFields, btnAddAllFields, btnRemoveFields, btnRemoveAllFields})
        moveButtons->addWidget(b);
    moveButtons->addStretch(1);
    fieldsLayout->addLayout(moveButtons, 1, 1);
    fieldsLayout->addWidget(lvRelevantFields, 1, 2);
    // The field lists take no room until SetFieldsShowing opens them, either by the "Fields..."
    // button or by a call from outside.
    pnlFields->setVisible(false);

    buttons = Make<QDialogButtonBox>(this, "buttons");
    btnOK = buttons->addButton(QDialogButtonBox::Ok);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = buttons->addButton(QDialogButtonBox::Cancel);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // ActionRole keeps this button out of accepted and rejected: a click opens or closes the field
    // lists and leaves the dialog running. InitFieldList makes the button visible when there are
    // fields to offer.
    btnFields = buttons->addButton(QStringLiteral("Fields..."), QDialogButtonBox::ActionRole);
    btnFields->setObjectName(QStringLiteral("btnFields"));
    btnFields->setVisible(false);

    auto* grid = new QGridLayout;
    grid->addWidget(grpFileHeader, 0, 0);
    grid->addWidget(rgFieldSeparator, 0, 1);
    grid->addWidget(pnlExport, 1, 0);
    grid->addWidget(pnlRecordSep, 1, 1);
    auto* main = new QVBoxLayout(this);
    main->addWidget(pnlTop);
    main->addLayout(grid);
    main->addWidget(pnlFields, 1);
    main->addWidget(buttons);
    // The dialog cannot be made smaller than its layout needs, but it can be enlarged; the extra
    // height goes to the field lists, which have the stretch factor.
    main->setSizeConstraint(QLayout::SetMinimumSize);

    // Presets of a fresh dialog; the exporter's values replace them.
    rbSepComma->setChecked(true);
    cboxStreamEncoding->setCurrentIndex(int(TDatasetExportStreamEncodingKW::de_encode_UTF16));
    cboxFieldDelim->setCurrentIndex(int(TDatasetExportFieldDelimiterKW::defdSINGLEQUOTEkw));
    cboxRecSep->setCurrentIndex(int(TDatasetExportRecSepKW::dersCRLFkw));
    cbWriteHeader->setChecked(true);
    cbColumnNamesInHeader->setChecked(true);
    rbLogicalNames->setChecked(true);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnFields, &QPushButton::clicked, this, [this] { SetFieldsShowing(!FFieldsShowing); });
    // The list type is spelled out because radio buttons and check boxes are different pointer
    // types, from which the compiler cannot deduce a common one.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{rbExportToFile, rbExportToClipboard,
                                                                      cbWriteHeader, cbColumnNamesInHeader})
        connect(b, &QAbstractButton::toggled, this, [this] { UpdateControls(); });
    // idClicked comes from a user's click, not from setChecked, so the focus jumps to the edit
    // when the user picks "Other:" but not while a caller fills the dialog. UpdateControls goes
    // first because a disabled edit would not take the focus.
    connect(FSeparatorGroup, &QButtonGroup::idClicked, this, [this](int AId) {
        UpdateControls();
        if (Sep(AId) == Sep::defsOTHERkw)
            edtFieldSeparator->setFocus();
    });
    // Covers changes made by code and by keyboard. One change of separator reports two toggles,
    // one button going off and one coming on; UpdateControls computes everything afresh, so the
    // repeat does no harm.
    connect(FSeparatorGroup, &QButtonGroup::idToggled, this, [this] { UpdateControls(); });
    // One of the two buttons is enough to watch: they share a parent and exclude each other, so a
    // switch to "Physical" also toggles "Logical".
    connect(rbLogicalNames, &QRadioButton::toggled, this, [this] { UpdateCaptions(); });
    // textEdited reports typing but not setText. A caller can therefore store a comma as the other
    // separator without the dialog switching to "Comma".
    connect(edtFieldSeparator, &QLineEdit::textEdited, this, [this](const QString& t) { OtherSeparatorEdited(t); });
    // The cast gives the list a single element type. textChanged, unlike textEdited, also reports
    // texts set by code, so OK follows the setters too.
    for (QLineEdit* e : {edtTrue, edtFalse, edtFieldSeparator, static_cast<QLineEdit*>(edtFileName)})
        connect(e, &QLineEdit::textChanged, this, [this] { UpdateOK(); });
    for (QComboBox* c : {cboxRecSep, cboxFieldDelim, cboxStreamEncoding})
        connect(c, &QComboBox::currentIndexChanged, this, [this] { UpdateOK(); });
    connect(btnAddFields, &QToolButton::clicked, this, [this] { MoveSelected(lvDatasetFields, lvRelevantFields); });
    connect(btnRemoveFields, &QToolButton::clicked, this, [this] { MoveSelected(lvRelevantFields, lvDatasetFields); });
    connect(btnAddAllFields, &QToolButton::clicked, this, [this] { MoveAll(lvDatasetFields, lvRelevantFields); });
    connect(btnRemoveAllFields, &QToolButton::clicked, this, [this] { MoveAll(lvRelevantFields, lvDatasetFields); });
    UpdateControls();
}

TfrmExportDataSetOptionsKW::~TfrmExportDataSetOptionsKW() = default;

// --- Values

QString TfrmExportDataSetOptionsKW::FileName() const
{
    return edtFileName->text();
}
void TfrmExportDataSetOptionsKW::SetFileName(const QString& AValue)
{
    S_SetOfferedPath(*edtFileName, AValue);
}
bool TfrmExportDataSetOptionsKW::FileNameVisible() const
{
    // isHidden tells whether the panel was hidden explicitly. isVisible would also be false as
    // long as the dialog itself is not yet on screen.
    return !pnlTop->isHidden();
}

void TfrmExportDataSetOptionsKW::SetFileNameVisible(bool AValue)
{
    // A hidden target panel lifts the need for a file name, so OK has to be worked out again;
    // after that the dialog is fitted to the new content.
    pnlTop->setVisible(AValue);
    UpdateOK();
    adjustSize();
}

void TfrmExportDataSetOptionsKW::SetFileNameReadOnly(bool AValue)
{
    S_SetReadOnlyLook(*edtFileName, AValue);
}

void TfrmExportDataSetOptionsKW::SetClipboardAllowed(bool AValue)
{
    // Enables or greys the choice without changing it; the target itself is set by
    // SetExportToClipBoard.
    rbExportToClipboard->setEnabled(AValue);
}
bool TfrmExportDataSetOptionsKW::ExportToClipBoard() const
{
    return rbExportToClipboard->isChecked();
}

// Checks the button that is wanted instead of unchecking the other: Qt refuses to uncheck the
// checked button of an exclusive set, so setChecked(false) would have no effect.
void TfrmExportDataSetOptionsKW::SetExportToClipBoard(bool AValue)
{
    (AValue ? rbExportToClipboard : rbExportToFile)->setChecked(true);
}

bool TfrmExportDataSetOptionsKW::WriteHeader() const
{
    return cbWriteHeader->isChecked();
}
void TfrmExportDataSetOptionsKW::SetWriteHeader(bool AValue)
{
    cbWriteHeader->setChecked(AValue);
}
bool TfrmExportDataSetOptionsKW::ColumnNamesInHeader() const
{
    return cbColumnNamesInHeader->isChecked();
}
void TfrmExportDataSetOptionsKW::SetColumnNamesInHeader(bool AValue)
{
    cbColumnNamesInHeader->setChecked(AValue);
}
bool TfrmExportDataSetOptionsKW::LogicalNames() const
{
    return rbLogicalNames->isChecked();
}

// A real change toggles rbLogicalNames and thereby runs UpdateCaptions, which renames the fields
// in both lists.
void TfrmExportDataSetOptionsKW::SetLogicalNames(bool AValue)
{
    (AValue ? rbLogicalNames : rbPhysicalNames)->setChecked(true);
}

bool TfrmExportDataSetOptionsKW::RecordCountInHeader() const
{
    return cbRecordCounterInHeader->isChecked();
}
void TfrmExportDataSetOptionsKW::SetRecordCountInHeader(bool AValue)
{
    cbRecordCounterInHeader->setChecked(AValue);
}
QString TfrmExportDataSetOptionsKW::TrueString() const
{
    return edtTrue->text();
}
void TfrmExportDataSetOptionsKW::SetTrueString(const QString& AValue)
{
    edtTrue->setText(AValue);
}
QString TfrmExportDataSetOptionsKW::FalseString() const
{
    return edtFalse->text();
}
void TfrmExportDataSetOptionsKW::SetFalseString(const QString& AValue)
{
    edtFalse->setText(AValue);
}
bool TfrmExportDataSetOptionsKW::ExportDisplayTexts() const
{
    return rbExportAsDisplayText->isChecked();
}

void TfrmExportDataSetOptionsKW::SetExportDisplayTexts(bool AValue)
{
    (AValue ? rbExportAsDisplayText : rbExportAsDBValue)->setChecked(true);
}

TDatasetExportFieldSeparatorKW TfrmExportDataSetOptionsKW::FieldSeparator() const
{
    // checkedId is -1 when no button is checked. That must not be cast to the enum, so it ends in
    // an error instead.
    const int id = FSeparatorGroup->checkedId();
    if (id < 0)
        SchemabankError(QStringLiteral("Export Dataset: Unknown field separator!"));
    return Sep(id);
}

// AValue has to be one of the six values registered in the constructor, because the button is
// looked up by that id and used at once.
void TfrmExportDataSetOptionsKW::SetFieldSeparator(TDatasetExportFieldSeparatorKW AValue)
{
    FSeparatorGroup->button(int(AValue))->setChecked(true);
}

TDatasetExportStreamEncodingKW TfrmExportDataSetOptionsKW::StreamEncoding() const
{
    // A combo box without a selection has index -1, which is no encoding; the same guard stands in
    // FieldDelimiter and RecordSeparator.
    if (cboxStreamEncoding->currentIndex() < 0)
        SchemabankError(QStringLiteral("Export Dataset: Stream Encoding!"));
    return TDatasetExportStreamEncodingKW(cboxStreamEncoding->currentIndex());
}

void TfrmExportDataSetOptionsKW::SetStreamEncoding(TDatasetExportStreamEncodingKW AValue)
{
    cboxStreamEncoding->setCurrentIndex(int(AValue));
}

// Returns the character whatever separator is chosen. It has a meaning together with
// FieldSeparator() == defsOTHERkw.
QString TfrmExportDataSetOptionsKW::OtherFieldSeparator() const
{
    return edtFieldSeparator->text();
}
void TfrmExportDataSetOptionsKW::SetOtherFieldSeparator(const QString& AValue)
{
    // The edit holds one character, so a longer text is cut: ";;" becomes ";". The change is
    // reported as textChanged and not as textEdited, so the chosen separator stays.
    edtFieldSeparator->setText(AValue);
}

TDatasetExportFieldDelimiterKW TfrmExportDataSetOptionsKW::FieldDelimiter() const
{
    if (cboxFieldDelim->currentIndex() < 0)
        SchemabankError(QStringLiteral("Export Dataset: Unknown field delimiter!"));
    return TDatasetExportFieldDelimiterKW(cboxFieldDelim->currentIndex());
}

void TfrmExportDataSetOptionsKW::SetFieldDelimiter(TDatasetExportFieldDelimiterKW AValue)
{
    cboxFieldDelim->setCurrentIndex(int(AValue));
}

TDatasetExportRecSepKW TfrmExportDataSetOptionsKW::RecordSeparator() const
{
    if (cboxRecSep->currentIndex() < 0)
        SchemabankError(QStringLiteral("Export Dataset: Unknown record separator!"));
    return TDatasetExportRecSepKW(cboxRecSep->currentIndex());
}

void TfrmExportDataSetOptionsKW::SetRecordSeparator(TDatasetExportRecSepKW AValue)
{
    cboxRecSep->setCurrentIndex(int(AValue));
}

// --- Rules

void TfrmExportDataSetOptionsKW::UpdateControls()
{
    // The enabled states are derived from the checked states and nothing is unchecked here. A
    // choice that is greyed out for a while therefore comes back as it was.
    const bool toFile = rbExportToFile->isChecked();
    edtFileName->setEnabled(toFile);
    cboxStreamEncoding->setEnabled(toFile);
    lblStreamEncoding->setEnabled(toFile);
    const bool header = cbWriteHeader->isChecked();
    cbRecordCounterInHeader->setEnabled(header);
    cbColumnNamesInHeader->setEnabled(header);
    // The name kind counts only with both boxes set. With "Write Header" off and "Column Names"
    // still checked, names is false and both radio buttons are greyed.
    const bool names = header && cbColumnNamesInHeader->isChecked();
    rbLogicalNames->setEnabled(names);
    rbPhysicalNames->setEnabled(names);
    edtFieldSeparator->setEnabled(rbSepOther->isChecked());
    UpdateOK();
}

// Works out the OK button from scratch on each call, so handlers may call it in any order and as
// often as they like.
void TfrmExportDataSetOptionsKW::UpdateOK()
{
    bool ok = !edtTrue->text().isEmpty() && !edtFalse->text().isEmpty() && FSeparatorGroup->checkedId() >= 0 &&
              cboxFieldDelim->currentIndex() >= 0 && cboxRecSep->currentIndex() >= 0;
    // "Other:" needs its character; with another separator the content of the edit does not
    // matter.
    if (rbSepOther->isChecked() && edtFieldSeparator->text().isEmpty())
        ok = false;
    // A file name is required when the target panel is shown and the file target is chosen. With
    // the clipboard as target, or the panel hidden, an empty name is accepted.
    if (!pnlTop->isHidden() && rbExportToFile->isChecked() && edtFileName->text().isEmpty())
        ok = false;
    btnOK->setEnabled(ok);
}

// Turns a typed character that has its own radio button into that choice. Typing ";" under
// "Other:" clears the edit, checks "Semicolon" and moves the focus there; typing "|" falls to the
// default branch and stays as the other separator.
void TfrmExportDataSetOptionsKW::OtherSeparatorEdited(const QString& AText)
{
    if (AText.isEmpty())
        return;
    QRadioButton* target = nullptr;
    switch (AText[0].unicode()) {
    case '\t':
        target = rbSepTab;
        break;
    case ' ':
        target = rbSepSpace;
        break;
    case ',':
        target = rbSepComma;
        break;
    case ';':
        target = rbSepSemicolon;
        break;
    default:
        return;
    }
    // clear() does not emit textEdited, so this handler is not entered again. OK goes off for a
    // moment, as "Other:" is still checked with an empty edit, and setChecked below puts it right.
    edtFieldSeparator->clear();
    target->setChecked(true);
    // Checking the other button has just disabled the edit the user was typing in, so the focus
    // needs a new place.
    target->setFocus();
}

void TfrmExportDataSetOptionsKW::UpdateCaptions()
{
    const bool logical = rbLogicalNames->isChecked();
    if (logical == FLastLogicalNamesSetting)
        return;
    // Remembered before the early return below, so the flag matches the radio buttons even while
    // no field list is offered.
    FLastLogicalNamesSetting = logical;
    if (btnFields->isHidden())
        return;
    // A field can be in either list, so both are renamed in place; order and selection stay. An
    // item whose number no longer leads to a field keeps its text.
    for (QListWidget* list : {lvDatasetFields, lvRelevantFields})
        for (int i = 0; i < list->count(); ++i)
            if (db::Field* f = FieldOf(list->item(i)->data(Qt::UserRole).toInt()))
                list->item(i)->setText(OnGetFieldName ? OnGetFieldName(f, logical) : f->FieldName());
}

// --- Field lists

db::Field* TfrmExportDataSetOptionsKW::FieldOf(int AIndex) const
{
    // Turns an item's stored number back into a field. A missing dataset or a number outside 0 to
    // Count() - 1 gives null, which the callers skip. The pointer leads into the dataset's own
    // field list.
    if (!FDataSet || AIndex < 0 || AIndex >= FDataSet->Fields().Count())
        return nullptr;
    return &FDataSet->Fields()[AIndex];
}

void TfrmExportDataSetOptionsKW::InitFieldList(db::DataSet* ADataset, bool AShowFieldList)
{
    FDataSet = ADataset;
    lvDatasetFields->clear();
    lvRelevantFields->clear();
    // The captions below are built with the current name kind, so the remembered value is set to
    // match; otherwise UpdateCaptions could take a later switch for no change.
    FLastLogicalNamesSetting = rbLogicalNames->isChecked();
    const bool offered = ADataset && AShowFieldList;
    btnFields->setVisible(offered);
    // Returning here leaves FFieldListInitialized untouched. If no list was ever offered,
    // RelevantFields then hands back the preset fields as they were given.
    if (!offered) {
        SetFieldsShowing(false);
        return;
    }
    const QIcon icon = S_ThemeIcon(QStringLiteral("view-list"));
    const db::FieldList& fields = ADataset->Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        db::Field* f = &fields[i];
        auto* item = new QListWidgetItem(icon, OnGetFieldName ? OnGetFieldName(f, LogicalNames()) : f->FieldName());
        // The item carries the field's index and not its caption, so it can be renamed and moved
        // between the lists and still be traced to its field.
        item->setData(Qt::UserRole, i);
        // Items accept no drop onto themselves, so a dragged field goes between two items.
        item->setFlags(item->flags() & ~Qt::ItemIsDropEnabled);
        lvDatasetFields->addItem(item);
    }
    // Walks the presets in their order, which becomes the export order. With fields A, B, C and
    // presets C, A, the first round moves C and the second A: "Export fields" reads C, A and B
    // stays available. A field listed twice is found once, as its item is already gone in the
    // second round.
    for (db::Field* f : std::as_const(FRelevantFields)) {
        const int idx = fields.IndexOf(f);
        for (int i = 0; i < lvDatasetFields->count(); ++i)
            if (lvDatasetFields->item(i)->data(Qt::UserRole).toInt() == idx) {
                // takeItem hands the item over and addItem gives it to the other list. It also
                // shortens the list being searched, so the loop has to stop here.
                lvRelevantFields->addItem(lvDatasetFields->takeItem(i));
                break;
            }
    }
    // From now on RelevantFields reads the list on screen and no longer the presets.
    FFieldListInitialized = true;
}

void TfrmExportDataSetOptionsKW::SetFieldsShowing(bool AValue)
{
    FFieldsShowing = AValue;
    pnlFields->setVisible(AValue);
    adjustSize();
}

void TfrmExportDataSetOptionsKW::MoveSelected(QListWidget* AFrom, QListWidget* ATo)
{
    // currentRow is -1 when nothing is current, for instance in an empty list; the button then
    // does nothing.
    const int row = AFrom->currentRow();
    if (row < 0)
        return;
    QListWidgetItem* item = AFrom->takeItem(row);
    ATo->addItem(item);
    ATo->setCurrentItem(item);
    ATo->scrollToItem(item);
}

void TfrmExportDataSetOptionsKW::MoveAll(QListWidget* AFrom, QListWidget* ATo)
{
    // Taking from the top keeps the order: moving A, B to a list holding X gives X, A, B with B
    // current. The loop ends because each round removes one item.
    while (AFrom->count() > 0) {
        QListWidgetItem* item = AFrom->takeItem(0);
        ATo->addItem(item);
        ATo->setCurrentItem(item);
    }
    // Both lists may have been empty, and then there is no current item to scroll to.
    if (ATo->currentItem())
        ATo->scrollToItem(ATo->currentItem());
}

TExportDataSetRelevantFieldListKW TfrmExportDataSetOptionsKW::RelevantFields() const
{
    // Without an initialized list there is nothing on screen to read, and an empty result would
    // lose the caller's presets.
    if (!FFieldListInitialized)
        return FRelevantFields;
    TExportDataSetRelevantFieldListKW fields;
    // The order of the items is the order of the export, including what the user changed by
    // dragging. An empty list gives an empty result.
    for (int i = 0; i < lvRelevantFields->count(); ++i)
        if (db::Field* f = FieldOf(lvRelevantFields->item(i)->data(Qt::UserRole).toInt()))
            fields.append(f);
    return fields;
}
