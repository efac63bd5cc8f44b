#pragma once
// What the picture tools share: writing a picture into the output folder, and a window shot as it shows.
#include <QDir>
#include <QImage>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <functional>

namespace shots {

// Writes AImage as AOutDir/AName.png and says so; a picture that cannot be written counts in AFailures.
inline void Save(const QImage& AImage, const QString& AOutDir, const QString& AName, int& AFailures)
{
    const QString path = QDir(AOutDir).filePath(AName + QStringLiteral(".png"));
    if (!AImage.save(path, "PNG", 9)) {
        ++AFailures;
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return;
    }
    std::printf("%s %dx%d\n", qPrintable(path), AImage.width(), AImage.height());
}

// The window as it shows, in front and settled (ASettle lets the events through), its frame left to the
// desktop.
inline void Shoot(QWidget& AWindow, const QString& AOutDir, const QString& AName, int& AFailures,
                  const std::function<void()>& ASettle)
{
    if (!AWindow.isVisible())
        AWindow.show();
    AWindow.raise();
    ASettle();
    Save(AWindow.grab().toImage(), AOutDir, AName, AFailures);
}

} // namespace shots
