#pragma once
// The framework's about box: product, version and copyright lines, an address area and the framework line.
#include <QDialog>

class QLineEdit;
class QPushButton;
class QTextEdit;
class TApplFileVersionInfoKW;

class TfrmAboutKW : public QDialog
{
public:
    explicit TfrmAboutKW(QWidget* parent = nullptr);

    // Fills the lines from FileInfo; an empty AAddress keeps the designed address text.
    void Init(TApplFileVersionInfoKW& FileInfo, const QString& AAddress);

    QLineEdit* edProductName;
    QLineEdit* edVersion;
    QLineEdit* edCopyright;
    QTextEdit* rtfAddress;
    QLineEdit* edSkemaVersion;
    QPushButton* btnOk;

private:
    void FormCreate();
    // Every line wide enough for its text.
    void FitLines();
};
