// What a host does with the installed library: its catalogue, its version
// header, its translations, and its log records through the host's own glog
// settings (FLAGS_v and a LogSink). Prints one labelled line per check and
// exits 1 when one of them fails.
#include <PhotoUtil/Clipboard/Clipboard.h>
#include <PhotoUtil/FormatHelperQt.h>
#include <PhotoUtil/PhotoUtilVersion.h>
#include <framework/FormatConfig.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPixmap>
#include <QTranslator>
#include <cstdio>
#include <cstring>
#include <glog/logging.h>
#include <string>
#include <vector>

namespace {

namespace PU = Vexaro::PhotoUtil;

// Keeps each record as "file:line message" for searching later. The vector has no lock of its own;
// main reads it after the sink has been removed.
class RecordingSink final : public google::LogSink
{
public:
    void send(google::LogSeverity, const char* fullFilename, const char*, int line, const struct ::tm*,
              const char* message, size_t messageLength) override
    {
        // The message comes with a length and need not end in a zero, so the length bounds the
        // copy.
        records.push_back(std::string(fullFilename) + ":" + std::to_string(line) + " " +
                          std::string(message, messageLength));
    }

    // Matches any part of a record, so the directories in front of the file name do not matter.
    bool Has(const std::string& text) const
    {
        for (const std::string& record : records) {
            if (record.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::vector<std::string> records;
};

// Receives the probe's answer. The data callbacks stay empty because main probes the clipboard and
// does not paste from it.
class HostClipboard final : public PU::IClipboardUser
{
public:
    void OnClipboardHasData(PU::ClipboardDataKind probed) override { kind = probed; }
    void OnClipboardPixmap(const QPixmap&) override {}
    void OnClipboardSceneItems(const std::string&) override {}
    int32_t GetApplicationNumber() override { return 1; }
    std::string GetApplicationName() override { return "photoutil_host"; }

    // Starts as a kind the check does not expect, so a probe that never calls back fails instead
    // of passing as NoData.
    PU::ClipboardDataKind kind = PU::ClipboardDataKind::Image;
};

// Returns its argument so that callers can write Check(...) && good. With the call on the left, a
// check runs and prints its line even after an earlier one failed.
bool Check(const char* label, bool good)
{
    std::printf("%s: %s\n", label, good ? "ok" : "FAILED");
    return good;
}

} // namespace

int main(int argc, char** argv)
{
    google::InitGoogleLogging(argv[0]);
    // Needed before the clipboard is used, which in Qt belongs to the GUI application.
    QGuiApplication application(argc, argv);
    bool good = true;

    using PU::FormatHelperQt;
    const QString all =
        FormatHelperQt::GetSupportedFormatExtensionsForGroup(Vexaro::Conf::IFormatFile::GROUP_ALL_IMAGES, " ");
    const QString save = FormatHelperQt::GetExtFilterForSaveDialog();
    std::printf("%s\n%s\n", all.toUtf8().constData(), save.toUtf8().constData());
    good = Check("catalogue", !all.isEmpty() && !save.isEmpty()) && good;

    std::printf("version %s for Qt %d\n", PHOTOUTIL_VERSION_STRING, PHOTOUTIL_QT_MAJOR_VERSION);
    // The installed header must agree with the version the host was built to expect, be at least
    // 0.1.0, and name the Qt major version this host compiles against.
    good = Check("version header", std::strcmp(PHOTOUTIL_VERSION_STRING, HOST_EXPECTED_VERSION) == 0 &&
                                       PHOTOUTIL_VERSION >= PHOTOUTIL_VERSION_CHECK(0, 1, 0) &&
                                       PHOTOUTIL_QT_MAJOR_VERSION == QT_VERSION_MAJOR) &&
           good;

    QTranslator translator;
    // The translator is installed only if its file loaded. It is a local of main because Qt keeps
    // a pointer to it and does not take ownership.
    good =
        Check("translations", translator.load(QStringLiteral("photoutil_de"), QStringLiteral(HOST_TRANSLATIONS_DIR)) &&
                                  QCoreApplication::installTranslator(&translator)) &&
        good;

    // The host's verbosity and sink see the library's records: an empty
    // clipboard probed at verbosity 20.
    RecordingSink sink;
    google::AddLogSink(&sink);
    // Set before the probe, since glog tests the verbosity at the moment a statement is reached.
    FLAGS_v = 20;
    HostClipboard clipboard;
    PU::CheckClipboardHasData(clipboard);
    // glog holds a bare pointer to the sink, so it has to be removed before the sink goes out of
    // scope.
    google::RemoveLogSink(&sink);
    for (const std::string& record : sink.records) {
        std::printf("record %s\n", record.c_str());
    }
    good = Check("log records", clipboard.kind == PU::ClipboardDataKind::NoData &&
                                    sink.Has("Clipboard/Clipboard:280 Clipboard data is not valid")) &&
           good;

    return good ? 0 : 1;
}
