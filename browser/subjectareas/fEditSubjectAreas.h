#pragma once
// The modal name dialog of a subject area: a new one, or a new name for an existing one. OK checks the
// name (not empty, unique ignoring letter case, at most 30 characters) and writes the row.
#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class TDD_SubjectArea;

enum class TEditSubjectAreaMode { tedt_Edit, tedt_New };

class TfrmEditSubjectAreas : public QDialog
{
public:
    explicit TfrmEditSubjectAreas(QWidget* AParent = nullptr);
    ~TfrmEditSubjectAreas() override;

    void Init(int ASubjectAreaID, TEditSubjectAreaMode AEditMode);
    // The id of the edited or created subject area.
    int GetSubjectAreaID() const;
    // Checks and writes; closes with OK only when both succeed (a refused name shows its box).
    void btnOKClick();
    // The message that refuses ANewName for the area AOwnID (-1: a new one), empty when it is fine.
    static QString CheckName(const QString& ANewName, int AOwnID);

    QLabel* lblTitle;
    QLineEdit* edtSubjectAreaName;

private:
    std::unique_ptr<TDD_SubjectArea> FDD_SubjectArea;
    TEditSubjectAreaMode FEditMode = TEditSubjectAreaMode::tedt_New;
};
