// The cross-process clipboard suite: its own X server, Qt's xcb platform, and
// this program run a second time as the other application of the exchange.
#include "PasteProcess.h"
#include "support/XvfbServer.h"

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <glog/logging.h>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], PhotoUtilTest::PasteProcessArgument) == 0) {
        // Started by a test, on the test's display.
        google::InitGoogleLogging(argv[0]);
        FLAGS_logtostderr = true;
        QGuiApplication app(argc, argv);
        return PhotoUtilTest::RunPasteProcess(argc, argv);
    }

    PhotoUtilTest::XvfbServer server;
    if (!server.Start()) {
        std::fprintf(stderr, "cannot start Xvfb: %s\n", qPrintable(server.Problem()));
        return 1;
    }
    setenv("DISPLAY", server.Display().toLocal8Bit().constData(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);

    FLAGS_logtostderr = true;
    google::InitGoogleLogging(argv[0]);
    ::testing::InitGoogleMock(&argc, argv);
    int result = 0;
    {
        // The application, and with it the X connection, ends before the server.
        QGuiApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    server.Stop();
    return result;
}
