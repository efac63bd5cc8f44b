#pragma once
// The small borderless window shown while the data modules load.
#include <QWidget>

class QLabel;

class TfrmSplash : public QWidget
{
public:
    TfrmSplash();

    QWidget* pnlBackground;
    QWidget* pnlTop;
    QLabel* lblTop;
    QWidget* pnlClient;
};

// Shows a new splash window with the short product name (freeing one still shown) and lets it paint.
void ShowSplash();
// Removes the splash window; does nothing when none is shown and never raises.
void HideSplash();
// The splash window shown, nullptr when none.
TfrmSplash* CurrentSplash();
