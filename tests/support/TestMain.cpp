// The main of every test program: glog to standard error, and a Qt GUI
// application (offscreen unless the test's environment picks a platform) so
// that pixmaps and the clipboard work as in a host.
#include <QGuiApplication>
#include <glog/logging.h>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    FLAGS_logtostderr = true;
    google::InitGoogleLogging(argv[0]);
    ::testing::InitGoogleMock(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
