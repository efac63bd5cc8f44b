// Builds the user guide PDF from its Markdown text at build time.
//
//     talvex_userguide <user-guide.md> <output.pdf>
#include "UserGuidePdf.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: talvex_userguide <user-guide.md> <output.pdf>\n");
        return 2;
    }
    QString error;
    if (!WriteUserGuidePdf(args.at(1), args.at(2), error)) {
        std::fprintf(stderr, "talvex_userguide: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
