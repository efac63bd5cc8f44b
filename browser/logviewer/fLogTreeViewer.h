#pragma once
// The log tree viewer: shows a saved extraction log (the XML log file of a full extraction run) as a
// tree, with the details of a message in a read-only memo. Modeless; it frees itself when it closes.
#include <QDialog>

class QMenu;
class QPushButton;
class TGroupBoxKW;
class TLogTreeKW;
class TLogTreeMessageKW;
class TPanelKW;

enum class TTreeLogViewerMode { TreeLogViewerMode_ExtractionLog };

class TfrmLogTreeViewer : public QDialog
{
public:
    explicit TfrmLogTreeViewer(QWidget* AParent = nullptr);

    // Asks for the log file and loads it; false when the user cancelled. A file that cannot be read
    // raises its error.
    bool Init(TTreeLogViewerMode AMode);
    // Loads AFileName (the part of Init after the file choice).
    void LoadLogFile(const QString& AFileName);

    // The node text of a message: title, start time, the duration from one second on, a mark for
    // messages with text lines.
    static QString LogNodeText(const TLogTreeMessageKW& AMessage);

    const QString& LogFileName() const { return FLogFileName; }
    TLogTreeKW* LogTree() const { return FLogTree; }

    TGroupBoxKW* gbFileName;
    TPanelKW* pnlProcessStatusTree;
    QPushButton* btnCancel;
    QMenu* mnuPopupLogTree;
    QAction* mnuLogTree_ShowDetails;
    QAction* mnuLogTree_ExpandAll;
    QAction* mnuLogTree_CollapseAll;

    void mnuPopupLogTreePopup();
    void mnuLogTree_ShowDetailsClick();
    void mnuLogTree_ExpandAllClick();
    void mnuLogTree_CollapseAllClick();

private:
    TTreeLogViewerMode FMode = TTreeLogViewerMode::TreeLogViewerMode_ExtractionLog;
    QString FLogFileName;
    TLogTreeKW* FLogTree = nullptr;
};
