// Writes the seed corpus of every fuzz target: FOLDER/<target>/seed-<n>. The seeds
// are built from code (pictures drawn by Qt, headers written field by field), so
// the repository holds no binary inputs.
#include "catalogue/CanOpenFileCheck.h"
#include "dib/DibReadingCheck.h"
#include "paste/ClipboardPasteCheck.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The name doubles as the subfolder. The seeds are held as a function so that they are built only
// when WriteSeeds calls it, after main has created the Qt application.
struct Target
{
    const char* name;
    std::function<std::vector<QByteArray>()> seeds;
};

// Stops at the first file that fails and leaves those already written in place.
bool WriteSeeds(const QString& folder, const Target& target)
{
    const QString dir = folder + QLatin1Char('/') + QLatin1String(target.name);
    if (!QDir().mkpath(dir)) {
        fprintf(stderr, "cannot create %s\n", qPrintable(dir));
        return false;
    }
    const std::vector<QByteArray> seeds = target.seeds();
    for (std::size_t index = 0; index < seeds.size(); ++index) {
        // Pads the number to at least three digits: 7 gives seed-007, 1000 gives seed-1000.
        QFile file(QStringLiteral("%1/seed-%2").arg(dir).arg(index, 3, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(seeds[index]) != seeds[index].size()) {
            fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return false;
        }
    }
    printf("%s: %zu seeds\n", target.name, seeds.size());
    // A target without seeds counts as a failure, so main exits with 1.
    return !seeds.empty();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // Must come before the QGuiApplication, which picks its platform plugin while it is
    // constructed. A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);

    const std::vector<Target> targets = {
        {"DibReadingFuzzer", PhotoUtilFuzz::DibReadingSeeds},
        {"ClipboardPasteFuzzer", PhotoUtilFuzz::ClipboardPasteSeeds},
        {"CanOpenFileFuzzer", PhotoUtilFuzz::CanOpenFileSeeds},
    };
    for (const Target& target : targets) {
        if (!WriteSeeds(folder, target)) {
            return 1;
        }
    }
    return 0;
}
