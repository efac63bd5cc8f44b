#pragma once
// The first opening of a shipped Demo repository, as the user sees it: the window behind is painted first,
// then a progress window names the repository, its ERP type and its sample source and follows the
// extraction's steps until the fill has ended.
#include <QString>

class QWidget;

// Fills the open Demo repository when it needs it (FillDemoRepositoryIfEmpty) with the progress window over
// AOwner. True when nothing had to be done or the fill succeeded; false with the reason in AError.
bool FillDemoRepositoryShowingProgress(QWidget* AOwner, QString& AError);
