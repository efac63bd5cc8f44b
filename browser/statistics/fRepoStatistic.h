#pragma once
// The repository statistics window: shows the text the action module builds (name, description, one row
// count per repository table, the definition summary) read-only, and closes with "&Ok".
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmRepoStatistic : public QDialog
{
public:
    explicit TfrmRepoStatistic(QWidget* AParent = nullptr);

    // The memo's lines become AText, split at its line breaks.
    void Init(const QString& AText);

    QWidget* pnlHeader;
    QLabel* imgStatistic;
    QLabel* Label1;
    QPlainTextEdit* MmStatistic;
    QPushButton* btnOk;

protected:
    // There is no cancel button: Escape does not close the window.
    void keyPressEvent(QKeyEvent* e) override;
};
