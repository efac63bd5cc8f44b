#pragma once
// The progress window a TProcessLogKW drives: description with the result picture, main and sub step,
// an animation, the history list and the Cancel/Ok button.
#include "logging/kwProcessLog.h"

#include <QDialog>
#include <QIcon>
#include <QPointer>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QMovie;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// A small looping animation: one of the standard ones, drawn from the style's icons, or the frames of
// a movie file (any format the image plugins read).
class TAnimateKW : public QWidget
{
public:
    explicit TAnimateKW(QWidget* parent = nullptr);
    ~TAnimateKW() override;

    TStdAnimationKW CommonAVI() const { return FCommonAVI; }
    void SetCommonAVI(TStdAnimationKW AValue);
    QString FileName() const { return FFileName; }
    // An empty name or a file that cannot be read falls back to the standard animation.
    void SetFileName(const QString& AValue);
    void Play();
    void Stop();
    bool Active() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    TStdAnimationKW FCommonAVI = TStdAnimationKW::saCopyFile;
    QString FFileName;
    std::unique_ptr<QMovie> FMovie;
    QTimer* FTimer;
    int FFrame = 0;
};

class TfrmProcessLogKW : public QDialog
{
public:
    explicit TfrmProcessLogKW(TProcessLogKW& AController);
    ~TfrmProcessLogKW() override;

    TProcessLogFormStatusKW Status() const { return FStatus; }
    bool BackgroundLocked() const { return FLocked; }

    void ShowForm();
    void HideForm();

    void btnCloseOrCancelClick();
    void lvHistoryDblClick();
    void mnuSaveToFileClick();
    void mnuPopSaveToFilePopup();

    // The history rows as records, in display order.
    std::vector<TProcessLogRecordKW> HistoryRecords() const;
    void AddHistoryRow(const QString& AText, const QString& ADateTime, TProcessLogHistoryDisplayTypeKW AType);
    void ClearHistory();
    // Shows the information or the error picture.
    void ShowResultPicture(bool AError);
    // The client height that fits the visible panels.
    int PanelsHeight() const;
    // The progress bar and the animation for a running or an ended process.
    void ShowRunning(bool ARunning, bool AFinished = false);

    QFrame* pnlDescription;
    QLabel* lblDescription;
    QWidget* pnlImages;
    QLabel* imgInfo;
    QLabel* imgError;
    QLabel* pnlProgressHeader;
    QFrame* pnlProgress;
    QLabel* lblMainProcess;
    QLabel* lblMainText;
    QLabel* lblSubProcess;
    QLabel* lblSubText;
    // Busy while the process runs, full when it has finished.
    QProgressBar* pbProgress;
    QFrame* pnlAVI;
    TAnimateKW* Animate;
    QFrame* pnlHistory;
    QLabel* pnlHistoryTitle;
    QTreeWidget* lvHistory;
    QMenu* mnuPopHistory;
    QAction* mnuShowText;
    QAction* mnuSaveToFile;
    QFrame* pnlButton;
    QPushButton* btnCloseOrCancel;

    // Escape while running presses the Cancel button; otherwise it closes the window like the frame.
    void reject() override;
    // Closing the results enables the background windows again.
    void done(int r) override;

protected:
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormClose(QCloseEvent* e);
    void FormResize();
    void LockBackgroundWindows();
    void UnlockBackgroundWindows();

    TProcessLogKW& FController;
    TProcessLogFormStatusKW FStatus = TProcessLogFormStatusKW::frstHidden;
    QPointer<QWidget> FForegroundWindow;
    QList<QPointer<QWidget>> FDisabledWindows;
    bool FLocked = false;
    QIcon FKindIcons[3];
};
