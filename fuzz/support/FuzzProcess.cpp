#include "FuzzProcess.h"

#include <QGuiApplication>
#include <glog/logging.h>

namespace PhotoUtilFuzz {
namespace {

void DropQtMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "Qt fatal: %s\n", qPrintable(message));
        abort();
    }
}

} // namespace

void InitFuzzProcess(const char* programName)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    qInstallMessageHandler(DropQtMessage);

    // Records are still built and streamed; none is written anywhere.
    FLAGS_logtostderr = true;
    FLAGS_minloglevel = google::GLOG_FATAL;
    FLAGS_v = 30;
    google::InitGoogleLogging(programName);

    // Lives as long as the process: libFuzzer never returns from its loop normally.
    static int argc = 1;
    static char* argv[] = {const_cast<char*>(programName), nullptr};
    if (QCoreApplication::instance() == nullptr) {
        new QGuiApplication(argc, argv);
    }
}

} // namespace PhotoUtilFuzz
