/*
 * Asks for the name of a subject area and writes its row to the repository. Init must run before
 * the dialog is shown: it sets the mode and loads the row into the one TDD_SubjectArea object the
 * dialog owns. On OK the name passes CheckName, goes into that object and is updated or inserted.
 * The same object then answers GetSubjectAreaID, so the caller can ask for the id after the dialog
 * has closed.
 */
#include "fEditSubjectAreas.h"

#include "TalvexObj.h"
#include "application/kwDialogUtils.h"
#include "connections/kwADx.h"
#include "entities/kwDBObjSQLHelperRoutines.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

using TEnt = TEntityObjSQLHelperKW;

namespace {

// The refusal text in CheckName spells out the 30 itself; change both together.
constexpr int MaxNameLength = 30;

} // namespace

TfrmEditSubjectAreas::TfrmEditSubjectAreas(QWidget* AParent)
    : QDialog(AParent), FDD_SubjectArea(std::make_unique<TDD_SubjectArea>())
{
    setObjectName(QStringLiteral("frmEditSubjectAreas"));
    auto* lay = new QVBoxLayout(this);
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont f = lblTitle->font();
    f.setBold(true);
    lblTitle->setFont(f);
    lay->addWidget(lblTitle);
    auto* form = new QFormLayout;
    edtSubjectAreaName = new QLineEdit(this);
    edtSubjectAreaName->setObjectName(QStringLiteral("edtSubjectAreaName"));
    // Wider than the permitted length, so an overlong name can be typed and is refused with a
    // message instead of being cut off silently.
    edtSubjectAreaName->setMaxLength(255);
    edtSubjectAreaName->setMinimumWidth(edtSubjectAreaName->fontMetrics().averageCharWidth() * 34);
    form->addRow(QStringLiteral("Subject Area:"), edtSubjectAreaName);
    lay->addLayout(form);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    lay->addWidget(box);
    // Connected to btnOKClick and not to accept(), so a refused name keeps the dialog open.
    connect(box, &QDialogButtonBox::accepted, this, [this] { btnOKClick(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Defined here because the header only forward-declares TDD_SubjectArea, and unique_ptr needs the
// complete type to delete it.
TfrmEditSubjectAreas::~TfrmEditSubjectAreas() = default;

void TfrmEditSubjectAreas::Init(int ASubjectAreaID, TEditSubjectAreaMode AEditMode)
{
    FEditMode = AEditMode;
    // Clears what an earlier Init left in the object. A negative id reads nothing and leaves it
    // blank.
    FDD_SubjectArea->ClearAllAttrValues();
    if (ASubjectAreaID >= 0) {
        FDD_SubjectArea->SetDD_SUBJECTAREA_ID(ASubjectAreaID);
        TEnt::DBReadWhereFlds(*FDD_SubjectArea);
    }
    const QString caption = AEditMode == TEditSubjectAreaMode::tedt_Edit ? QStringLiteral("Edit Subject Area")
                                                                         : QStringLiteral("Create New Subject Area");
    setWindowTitle(caption);
    lblTitle->setText(caption);
    edtSubjectAreaName->setText(AEditMode == TEditSubjectAreaMode::tedt_Edit ? FDD_SubjectArea->DD_SUBJECTAREANAME()
                                                                             : QString());
}

int TfrmEditSubjectAreas::GetSubjectAreaID() const
{
    return FDD_SubjectArea->DD_SUBJECTAREA_ID();
}

QString TfrmEditSubjectAreas::CheckName(const QString& ANewName, int AOwnID)
{
    const QString name = ANewName.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Please define a name for the subject area!");
    TDD_SubjectArea probe;
    TADxQueryVarKW qry = TEnt::SQLCreateQuery(probe);
    // The row of AOwnID is left out of the count, so area 7 named "Sales" may be saved again as
    // "Sales" or "SALES", while another area may not take either.
    qry->SetSQLText(
        QStringLiteral("SELECT COUNT(*) FROM DD_SUBJECTAREA WHERE UPPER(DD_SUBJECTAREANAME) = UPPER(:P_NAME) "
                       "AND DD_SUBJECTAREA_ID <> :P_ID"));
    qry->ParamByName(QStringLiteral("P_NAME")).Value = name;
    qry->ParamByName(QStringLiteral("P_ID")).Value = AOwnID;
    qry->Open();
    if (!qry->Eof() && qry->Fields()[0].AsInteger() > 0)
        return QStringLiteral("There is already a subject area named \"") + name + QStringLiteral("\".\r\n") +
               QStringLiteral("Please define a another name for the subject area.");
    // Exactly 30 characters pass and 31 are refused, counted after trimming.
    if (name.size() > MaxNameLength)
        return QStringLiteral("The name for the subject area may not be longer than 30 characters");
    return {};
}

void TfrmEditSubjectAreas::btnOKClick()
{
    const QString name = edtSubjectAreaName->text().trimmed();
    const int ownID = FEditMode == TEditSubjectAreaMode::tedt_Edit ? FDD_SubjectArea->DD_SUBJECTAREA_ID() : -1;
    const QString refused = CheckName(name, ownID);
    if (!refused.isEmpty()) {
        S_EBox(refused);
        edtSubjectAreaName->setFocus();
        return;
    }
    FDD_SubjectArea->SetDD_SUBJECTAREANAME(name);
    if (FEditMode == TEditSubjectAreaMode::tedt_Edit) {
        TEnt::DBWrite(*FDD_SubjectArea, TEntityObjDBWriteMode::objdbUpdate);
    } else {
        // Another writer may take the same id between reading the highest one and inserting.
        for (int attempt = 1;; ++attempt) {
            // The id is fetched anew on each attempt, since repeating the insert with a taken id
            // would fail again. The last one set is the id that was inserted.
            FDD_SubjectArea->SetDD_SUBJECTAREA_ID(FDD_SubjectArea->GetNewSubject_Area_Id());
            try {
                TEnt::DBWrite(*FDD_SubjectArea, TEntityObjDBWriteMode::objdbInsert);
                break;
            } catch (const std::exception&) {
                // Any exception counts as a failed attempt. The first two each wait half a second,
                // blocking the calling thread; the third is passed on to the caller, and accept()
                // is not reached.
                if (attempt >= 3)
                    throw;
                QThread::msleep(500);
            }
        }
    }
    accept();
}
