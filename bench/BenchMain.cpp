// The benchmark program's main: a Qt GUI application (offscreen unless the
// environment picks a platform) for pixmaps and the clipboard, Google
// Benchmark's runner with repetitions, and the ratio table at the end.
#include "RatioTable.h"
#include "X11Peer.h"

#include <QGuiApplication>
#include <QThread>
#include <glog/logging.h>

#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    FLAGS_logtostderr = true;
    google::InitGoogleLogging(argv[0]);
    // Started again by the cross-process case, on its X server.
    if (argc > 1 && std::strcmp(argv[1], PhotoUtilBench::X11PeerArgument) == 0) {
        return PhotoUtilBench::RunX11Peer(argc, argv);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);

    // Ratios are taken between medians of repetitions; the library's case and its
    // baseline are interleaved at random so that a slow moment of the machine
    // does not fall on one side only. Arguments given on the command line come
    // later and so override these.
    std::vector<std::string> defaults = {"--benchmark_repetitions=15", "--benchmark_report_aggregates_only=true",
                                         "--benchmark_enable_random_interleaving=true"};
    std::vector<char*> arguments = {argv[0]};
    for (std::string& option : defaults) {
        arguments.push_back(option.data());
    }
    for (int i = 1; i < argc; ++i) {
        arguments.push_back(argv[i]);
    }
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);

    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) {
        return 2;
    }
    benchmark::AddCustomContext("nproc", std::to_string(QThread::idealThreadCount()));
    benchmark::AddCustomContext("Qt", qVersion());
    benchmark::AddCustomContext("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").toStdString());

    PhotoUtilBench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PhotoUtilBench::StopX11Exchange();
    benchmark::Shutdown();
    return 0;
}
