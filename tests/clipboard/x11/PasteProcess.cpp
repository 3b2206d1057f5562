/*
 * Runs both ends of a paste between two processes. The child probes, pastes once, prints its
 * answers as lines of words on stdout and writes pixels to a file. The parent starts this same
 * executable with a temporary file path, serves the clipboard until the child ends, then parses
 * those lines into a PasteReport. The printed words and the pixel layout must match on both sides.
 */
#include "PasteProcess.h"

#include "ServeWhile.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace PhotoUtilTest {

namespace {

using Vexaro::PhotoUtil::ClipboardDataKind;

// Keeps what the clipboard calls answer, so that it can be printed afterwards. The initial values,
// -1 and 0, remain when no callback comes.
class ReportingClient : public Vexaro::PhotoUtil::IClipboardUser
{
public:
    ReportingClient(std::string name, int32_t number) : m_name(std::move(name)), m_number(number) {}

    void OnClipboardHasData(ClipboardDataKind kind) override { probe = static_cast<int>(kind); }
    void OnClipboardPixmap(const QPixmap& pixmap) override
    {
        ++callbacks;
        this->pixmap = pixmap;
    }
    void OnClipboardSceneItems(const std::string& items) override
    {
        ++callbacks;
        sceneItems = items;
    }
    int32_t GetApplicationNumber() override { return m_number; }
    std::string GetApplicationName() override { return m_name; }

    int probe = -1;
    int callbacks = 0;
    QPixmap pixmap;
    std::optional<std::string> sceneItems;

private:
    std::string m_name;
    int32_t m_number;
};

} // namespace

// Exits with 0 after a full report, 2 on wrong arguments and 3 when the pixels file cannot be
// opened; the parent treats a nonzero code as failure. Answers are printed straight after the
// paste call, so only callbacks made before it returns are counted.
int RunPasteProcess(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s %s NAME NUMBER PIXELS-FILE\n", argv[0], PasteProcessArgument);
        return 2;
    }
    ReportingClient client(argv[2], static_cast<int32_t>(std::strtol(argv[3], nullptr, 10)));
    Vexaro::PhotoUtil::CheckClipboardHasData(client);
    const Vexaro::Util::ImageUtils converter;
    Vexaro::PhotoUtil::GetClipboardData(client, converter);

    std::printf("probe %d\ncallbacks %d\n", client.probe, client.callbacks);
    if (client.sceneItems) {
        // Hex keeps spaces and newlines in the items from breaking the parent's split into lines
        // and words.
        std::printf("items %s\n", QByteArray::fromStdString(*client.sceneItems).toHex().constData());
    } else if (client.pixmap.isNull()) {
        // Also printed when no callback came at all; the callbacks line tells the two apart.
        std::printf("pixmap null\n");
    } else {
        // Raw premultiplied pixels: no encoding between the paste and the test.
        const QImage image = client.pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QFile file(QString::fromLocal8Bit(argv[4]));
        if (!file.open(QIODevice::WriteOnly)) {
            return 3;
        }
        for (int y = 0; y < image.height(); ++y) {
            file.write(reinterpret_cast<const char*>(image.constScanLine(y)), image.width() * 4);
        }
        std::printf("pixmap %d %d\n", image.width(), image.height());
    }
    std::fflush(stdout);
    return 0;
}

PasteReport PasteInAnotherProcess(const std::string& name, int32_t number)
{
    PasteReport report;
    QTemporaryDir folder;
    const QString pixelsPath = folder.filePath(QStringLiteral("pixels"));
    // The child's paste needs this process to answer as clipboard owner, so the wait has to run
    // the event loop.
    const ProcessOutcome outcome = RunWhileServing(
        QCoreApplication::applicationFilePath(),
        {QString::fromLatin1(PasteProcessArgument), QString::fromStdString(name), QString::number(number), pixelsPath});
    if (!outcome.finished || outcome.exitCode != 0) {
        report.failure = QStringLiteral("paste process: ") + outcome.Describe();
        return report;
    }
    for (const QByteArray& line : outcome.out.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        // Drops the empty piece after the last newline. Empty items still pass: "items " splits
        // into two words, the second empty.
        if (words.size() < 2) {
            continue;
        }
        if (words[0] == "probe") {
            report.probe = words[1].toInt();
        } else if (words[0] == "callbacks") {
            report.callbacks = words[1].toInt();
        } else if (words[0] == "items") {
            // "pixmap null" has only two words, so it misses the branch below and nullPixmap stays
            // true.
            report.sceneItems = QByteArray::fromHex(words[1]).toStdString();
        } else if (words[0] == "pixmap" && words.size() == 3) {
            const int width = words[1].toInt();
            const int height = words[2].toInt();
            QFile file(pixelsPath);
            if (!file.open(QIODevice::ReadOnly)) {
                report.failure = QStringLiteral("no pixels file");
                return report;
            }
            const QByteArray bytes = file.readAll();
            // A 31 by 19 picture must give 31 * 19 * 4 = 2356 bytes; the row copies below rely on
            // this.
            if (bytes.size() != width * height * 4) {
                report.failure = QStringLiteral("pixels file of the wrong size");
                return report;
            }
            report.nullPixmap = false;
            report.pixels = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
            for (int y = 0; y < height; ++y) {
                memcpy(report.pixels.scanLine(y), bytes.constData() + y * width * 4, static_cast<size_t>(width) * 4);
            }
        }
    }
    // Set last, so every early return above leaves it false with a failure text.
    report.ran = true;
    return report;
}

} // namespace PhotoUtilTest
