// The main of the tool's Windows suite: Qt's windows platform, set here
// because Wine does not hand QT_* variables of the Unix environment to Windows
// programs (the test kit's main would fall back to offscreen, whose clipboard
// is this process's own).
#include <QGuiApplication>
#include <glog/logging.h>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "windows");
    FLAGS_logtostderr = true;
    google::InitGoogleLogging(argv[0]);
    ::testing::InitGoogleMock(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
