/*
 * Asks for the text file of a subject area import or export; the reading and writing of members is
 * left to the caller. Init sets the mode, which decides the captions, the offered path, the kind
 * of file dialog and the final checks. Whether typed or picked through ChooseFile, the path lives
 * in the edit field alone, and btnStartClick normalises it there before accepting, so GetFileName
 * returns the checked form. The folder of an accepted file is stored in the program settings and
 * offered by the next Init.
 */
#include "fImpExpSubAreaMembers.h"

#include "application/kwDialogUtils.h"
#include "application/kwLook.h"
#include "settings/TalvexProgSettings.h"
#include "stdcontrols/kwStdCtrFolder.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString LastFolder()
{
    return TalvexProgSetting ? TalvexProgSetting->ImpExpSubMembersFilePath : QString();
}

// "/data" becomes "/data/". An empty folder stays empty, since adding the slash would turn it into
// the root directory.
QString WithDelimiter(const QString& AFolder)
{
    if (AFolder.isEmpty() || AFolder.endsWith(u'/'))
        return AFolder;
    return AFolder + u'/';
}

} // namespace

TfrmImpExpSubAreaMembers::TfrmImpExpSubAreaMembers(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmImpExpSubAreaMembers"));
    auto* lay = new QVBoxLayout(this);
    edtHeader = new QLineEdit(this);
    edtHeader->setObjectName(QStringLiteral("edtHeader"));
    edtHeader->setReadOnly(true);
    QFont f = edtHeader->font();
    f.setBold(true);
    edtHeader->setFont(f);
    edtHeader->setFrame(false);
    lay->addWidget(edtHeader);
    lay->addWidget(new QLabel(QStringLiteral("Choose File Name and Location"), this));
    auto* row = new QHBoxLayout;
    edtFileName = new QLineEdit(this);
    edtFileName->setObjectName(QStringLiteral("edtFileName"));
    edtFileName->setMinimumWidth(edtFileName->fontMetrics().averageCharWidth() * 60);
    btnFile = new QToolButton(this);
    btnFile->setObjectName(QStringLiteral("btnFile"));
    btnFile->setIcon(S_ThemeIcon(QStringLiteral("document-open")));
    row->addWidget(edtFileName, 1);
    row->addWidget(btnFile);
    lay->addLayout(row);
    lay->addStretch(1);
    auto* box = new QDialogButtonBox(this);
    btnStart = box->addButton(QStringLiteral("Start Import"), QDialogButtonBox::AcceptRole);
    btnStart->setObjectName(QStringLiteral("btnStart"));
    btnStart->setDefault(true);
    box->addButton(QDialogButtonBox::Cancel);
    lay->addWidget(box);
    // The click of the button itself starts the checks; accepted() of the box is not connected, so
    // only btnStartClick can close the dialog with success.
    connect(btnStart, &QPushButton::clicked, this, [this] { btnStartClick(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnFile, &QToolButton::clicked, this, [this] { ChooseFile(); });
}

void TfrmImpExpSubAreaMembers::Init(TImportExportMode AMoveKind)
{
    FMode = AMoveKind;
    const bool import = AMoveKind == TImportExportMode::tie_Import;
    setWindowTitle(import ? QStringLiteral("Import Subject Area") : QStringLiteral("Export Subject Area"));
    edtHeader->setText(import ? QStringLiteral("Import Subject Areas") : QStringLiteral("Export Subject Areas"));
    btnStart->setText(import ? QStringLiteral("Start Import") : QStringLiteral("Start Export"));
    const QString folder = LastFolder();
    // An import is offered just the folder. Ending in a slash, it is refused by btnStartClick
    // until a file name follows. An export gets a complete default name, or nothing new in the
    // field when no folder is remembered.
    if (import)
        S_SetOfferedPath(*edtFileName, WithDelimiter(folder));
    else if (!folder.isEmpty())
        S_SetOfferedPath(*edtFileName, WithDelimiter(folder) + QStringLiteral("Talvex_SubjectAreas.txt"));
    // The dialog opens in the one field to fill, not in its heading.
    edtFileName->setFocus();
}

QString TfrmImpExpSubAreaMembers::GetFileName() const
{
    return edtFileName->text();
}

void TfrmImpExpSubAreaMembers::ChooseFile()
{
    TFileDialogRequestKW req;
    const bool import = FMode == TImportExportMode::tie_Import;
    req.Kind = import ? TFileDialogKindKW::fdkOpen : TFileDialogKindKW::fdkSave;
    req.Title = import ? QStringLiteral("Choose Import File") : QStringLiteral("Define Export File");
    // Splits the current text to preset the file dialog: "/data/areas.txt" opens in "/data" with
    // "areas.txt" filled in.
    const QFileInfo current(edtFileName->text());
    req.Directory = current.absolutePath();
    req.FileName = current.fileName();
    req.NameFilters = {QStringLiteral("Text Documents (*.txt)")};
    req.DefaultExt = QStringLiteral("txt");
    // A cancelled dialog gives no value, and the field keeps its text.
    if (const std::optional<QString> chosen = S_RunFileDialog(req))
        edtFileName->setText(*chosen);
}

void TfrmImpExpSubAreaMembers::btnStartClick()
{
    auto refuse = [this](const QString& AText) {
        S_EBox(AText);
        edtFileName->setFocus();
    };
    QString name = edtFileName->text().trimmed();
    if (name.isEmpty() || name.endsWith(u'/')) {
        refuse(QStringLiteral("Please define a valid filename!"));
        return;
    }
    // Unified before QFileInfo takes the path apart, because a backslash is not a separator to it
    // on every platform.
    name.replace(u'\\', u'/');
    QFileInfo info(name);
    // Only the last extension is replaced, so "/data/areas.v2.csv" becomes "/data/areas.v2.txt"; a
    // name without an extension gains ".txt".
    name = QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".txt"));
    edtFileName->setText(name);
    // Built again from the new name, so the existence checks below look at the ".txt" file and not
    // at what was typed.
    info = QFileInfo(name);
    if (!QFileInfo(info.path()).isDir()) {
        refuse(QStringLiteral("Please define a valid file path!"));
        return;
    }
    if (FMode == TImportExportMode::tie_Import) {
        if (!info.isFile()) {
            refuse(QStringLiteral("Please define an existing file name!"));
            return;
        }
    } else if (info.exists()) {
        // Any answer but Yes returns to the field with the dialog still open.
        if (S_DBoxYesNoRes(QStringLiteral("The file %s already exists. Do you want to replace the existing file?"),
                           {info.fileName()}) != mrYes) {
            edtFileName->setFocus();
            return;
        }
    }
    // Reached only after all checks passed, so a refused path does not replace the remembered
    // folder. Without a settings object the folder is not kept, yet the dialog still closes with
    // success.
    if (TalvexProgSetting) {
        TalvexProgSetting->ImpExpSubMembersFilePath = info.absolutePath();
        TalvexProgSetting->WriteToReg_Options_ImpExpSubjectAreaMembers();
    }
    accept();
}
