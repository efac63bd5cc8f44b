#pragma once
// Shared by the fuzz harnesses: one Qt application object, a scratch file per process for the readers
// that take a file name, and the seed corpus.
//
// Every harness defines LLVMFuzzerTestOneInput and talvex::fuzz::WriteSeeds. Run with the environment
// variable TALVEX_FUZZ_SEEDS=<folder>, a harness writes its seeds there with the system's own writers and
// exits; scripts/fuzz.sh does that before it fuzzes.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#ifdef TALVEX_FUZZ_GUI
#include <QGuiApplication>
#endif

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace talvex::fuzz {

// Writes the harness's seeds into ADir (which exists).
void WriteSeeds(const QString& ADir);

inline void SaveFile(const QString& APath, const QByteArray& ABytes)
{
    QFile f(APath);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(ABytes) != ABytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(APath));
        std::abort();
    }
}

// Seeds of harnesses whose input is one type byte and a text: each C string holds the byte, then the text (the
// byte may be NUL, so the text's length is taken from behind it).
template <std::size_t N>
inline void SaveTypedTextSeeds(const QString& ADir, const char* const (&ATexts)[N])
{
    int n = 0;
    for (const char* t : ATexts)
        SaveFile(QStringLiteral("%1/seed%2").arg(ADir).arg(++n), QByteArray(t, 1 + int(std::strlen(t + 1))));
}

inline QByteArray LoadFile(const QString& APath)
{
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One file per process (parallel fuzzing jobs do not share it), rewritten for every input.
inline QString ScratchFile(const char* AExtension)
{
    return QDir::temp().filePath(
        QStringLiteral("talvex_fuzz_%1.%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(AExtension)));
}

inline QByteArray Bytes(const uint8_t* AData, size_t ASize)
{
    return QByteArray(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
}

// For the readers that take a file name: the input as this process's scratch file; returns its path.
inline QString InputFile(const char* AExtension, const uint8_t* AData, size_t ASize)
{
    const QString path = ScratchFile(AExtension);
    SaveFile(path, Bytes(AData, ASize));
    return path;
}

} // namespace talvex::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
#ifdef TALVEX_FUZZ_GUI
    // Readers that measure text need a GUI application; no display is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
#else
    static QCoreApplication app(*argc, *argv);
#endif
    if (const char* dir = std::getenv("TALVEX_FUZZ_SEEDS")) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        talvex::fuzz::WriteSeeds(QString::fromLocal8Bit(dir));
        std::exit(0);
    }
    return 0;
}
