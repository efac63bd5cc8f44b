// Comparing two comparison files.
#include "application/kwLook.h"
#include "fCompareModels.h"

#include "settings/TalvexProgSettings.h"

#include "ERPModelExport.h"
#include "application/kwDialogUtils.h"
#include "generator/kwMetObjGen.h"
#include "stdcontrols/kwStdCtrFolder.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Compares two meta files and shows the differences as plain text. LoadModel reads each file into
// a model of its own, named Ref or New for the compare messages; CompareModelFiles owns both
// models for the length of the call, lets them append to one list of lines and returns that list.
// In the dialog, btnCompareClick checks the two paths before it asks for the report, and an error
// raised while loading leaves through CompareModelFiles to the S_ShowErrors call around the click.
std::unique_ptr<TModelsmithKW> LoadModel(const QString& AFile, const QString& AName)
{
    auto meta = std::make_unique<TModelsmithKW>();
    meta->SetProjectDefNameForCompareFeedback(AName);
    meta->SetMetaStreamFileName(AFile);
    meta->ReadFromStream(false);
    return meta;
}

// Returns the row widget for the form and hands the line edit out through AEdit, which is how the
// dialog's edRefModel and edNewModel get their values. The parent owns the row, and the row owns
// both controls.
QWidget* FileEdit(QLineEdit*& AEdit, const QString& AName, QWidget* AParent)
{
    auto* box = new QWidget(AParent);
    auto* lay = new QHBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    AEdit = new QLineEdit(box);
    AEdit->setObjectName(AName);
    AEdit->setMinimumWidth(AEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 48);
    auto* browse = new QToolButton(box);
    browse->setIcon(S_ThemeIcon(QStringLiteral("document-open")));
    browse->setToolTip(QStringLiteral("Browse"));
    // The click handler runs long after this function has returned, so it keeps the pointer itself
    // and not the reference parameter.
    QLineEdit* edit = AEdit;
    QObject::connect(browse, &QToolButton::clicked, box, [edit, box] {
        const QString f = QFileDialog::getOpenFileName(box, {}, edit->text(), QStringLiteral("Meta Files (*.mta);;All Files (*.*)"));
        // A cancelled file dialog returns an empty name, and the path typed before stays.
        if (!f.isEmpty())
            edit->setText(f);
    });
    lay->addWidget(AEdit, 1);
    lay->addWidget(browse);
    return box;
}

} // namespace

QStringList CompareModelFiles(const QString& ARefFile, const QString& ANewFile, bool ACompareOnlyExisting)
{
    const QString dashes(77, u'-');
    QStringList out{TTalvexProgSetting::OemVersionExecuteName() + QStringLiteral(" Meta-Model Compare"), dashes,
                    QStringLiteral("Ref Model: ") + ARefFile, QStringLiteral("New Model: ") + ANewFile,
                    QStringLiteral("New <> Ref"), dashes};
    // Both files are loaded before anything is compared, so an error in either one means no report
    // at all instead of half of one.
    std::unique_ptr<TModelsmithKW> ref = LoadModel(ARefFile, QStringLiteral("Ref"));
    std::unique_ptr<TModelsmithKW> neu = LoadModel(ANewFile, QStringLiteral("New"));
    TMetaCompareModeSetKW mode{TMetaCompareModeKW::mtacmp_CompareSkipSecurity, TMetaCompareModeKW::mtacmp_CompareLimitedOutput};
    if (ACompareOnlyExisting)
        mode.Include(TMetaCompareModeKW::mtacmp_CompareOnlyExisting);
    // The new model is the one asked and the reference is the argument, in line with the "New <>
    // Ref" heading above.
    neu->CompareToMeta(*ref, out, mode);
    // Objects that only one model holds are outside a comparison of existing objects, so the
    // second pass and its heading are left out.
    if (!ACompareOnlyExisting) {
        out << QString() << dashes << QStringLiteral("Searching for objects present in the Ref Model but no longer exist")
            << QStringLiteral("in the New Model") << dashes;
        // The roles are swapped here: the reference is asked against the new model, for missing
        // objects only. A table that was dropped from the new model belongs to this part of the
        // report.
        ref->CompareToMeta(*neu, out,
                           TMetaCompareModeSetKW{TMetaCompareModeKW::mtacmp_CompareOnlyMissing,
                                                 TMetaCompareModeKW::mtacmp_CompareSkipSecurity,
                                                 TMetaCompareModeKW::mtacmp_CompareLimitedOutput});
    }
    return out;
}

TfrmCompareSubmodels::TfrmCompareSubmodels(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmCompareSubmodels"));
    setWindowTitle(QStringLiteral("Compare Subject Areas"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    auto* files = new QGroupBox(QStringLiteral("Choose Comparison Files"), this);
    auto* form = new QFormLayout(files);
    form->addRow(QStringLiteral("Reference Model:"), FileEdit(edRefModel, QStringLiteral("edRefModel"), files));
    form->addRow(QStringLiteral("New Model:"), FileEdit(edNewModel, QStringLiteral("edNewModel"), files));
    cbCompareOnlyExisting = new QCheckBox(QStringLiteral("compare only objects existing in both models"), files);
    cbCompareOnlyExisting->setObjectName(QStringLiteral("cbCompareOnlyExisting"));
    form->addRow(cbCompareOnlyExisting);
    auto* start = new QPushButton(QStringLiteral("&Start Compare"), files);
    start->setObjectName(QStringLiteral("btnCompare"));
    form->addRow(start);
    lay->addWidget(files);
    auto* result = new QGroupBox(QStringLiteral("Result"), this);
    auto* rlay = new QVBoxLayout(result);
    mmoResult = new QPlainTextEdit(result);
    mmoResult->setObjectName(QStringLiteral("mmoResult"));
    mmoResult->setReadOnly(true);
    // Long lines scroll sideways, which keeps the rules of 77 dashes and the fixed-width text in
    // shape.
    mmoResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoResult->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    rlay->addWidget(mmoResult);
    auto* copy = new QPushButton(S_ThemeIcon(QStringLiteral("edit-copy")), QStringLiteral("Copy to Clipboard"), result);
    copy->setObjectName(QStringLiteral("btnCopyClipboard"));
    rlay->addWidget(copy, 0, Qt::AlignLeft);
    lay->addWidget(result, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    lay->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(start, &QPushButton::clicked, this, [this] { S_ShowErrors([this] { btnCompareClick(); }); });
    connect(copy, &QPushButton::clicked, this, [this] { btnCopyClipboardClick(); });
    // Without program settings both fields simply start empty.
    if (TTalvexProgSetting* prog = ERPModelExportEnvironment().ProgSetting) {
        const QString folder = QFileInfo(prog->ExpMTACompareFileName).path();
        if (!prog->ExpMTACompareFileName.isEmpty()) {
            // Only the folder of the last comparison file is offered: from /exports/sales.mta both
            // fields get /exports/, and the user picks the two files there.
            S_SetOfferedPath(*edRefModel, folder + u'/');
            S_SetOfferedPath(*edNewModel, folder + u'/');
        }
    }
}

void TfrmCompareSubmodels::btnCompareClick()
{
    const QString ref = edRefModel->text().trimmed();
    const QString neu = edNewModel->text().trimmed();
    if (ref.isEmpty() || neu.isEmpty()) {
        S_EBox(QStringLiteral("Please verify that path for reference and new model file name is filled."));
        return;
    }
    // A folder fails this test as well, so an offered folder without a file name added stops here
    // with a message.
    if (!QFileInfo(ref).isFile()) {
        S_EBox(QStringLiteral("Reference model file does not exist! (") + u'\'' + ref + QStringLiteral("')"));
        return;
    }
    if (!QFileInfo(neu).isFile()) {
        S_EBox(QStringLiteral("New model file does not exist! (") + u'\'' + neu + QStringLiteral("')"));
        return;
    }
    // The old report goes first; if loading then raises an error, no result of earlier files is
    // left standing under the new names.
    mmoResult->clear();
    mmoResult->setPlainText(CompareModelFiles(ref, neu, cbCompareOnlyExisting->isChecked()).join(u'\n'));
}

void TfrmCompareSubmodels::btnCopyClipboardClick()
{
    QApplication::clipboard()->setText(mmoResult->toPlainText());
}
