// The exchange between Windows processes under Wine: Qt's windows platform, and
// this program run a second time as the other application (it pastes, or reads
// one format's bytes as any Windows program would).
#include "WindowsPeer.h"
#include "clipboard/x11/PasteProcess.h"

#include <QGuiApplication>
#include <cstring>
#include <glog/logging.h>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "windows");
    FLAGS_logtostderr = true;
    google::InitGoogleLogging(argv[0]);
    if (argc > 1 && std::strcmp(argv[1], PhotoUtilTest::PasteProcessArgument) == 0) {
        QGuiApplication app(argc, argv);
        return PhotoUtilTest::RunPasteProcess(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], PhotoUtilTest::ReadProcessArgument) == 0) {
        QGuiApplication app(argc, argv);
        return PhotoUtilTest::RunReadProcess(argc, argv);
    }
    ::testing::InitGoogleMock(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
