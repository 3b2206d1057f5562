// The main of the suite that runs without a Qt GUI application object: the
// tests create a plain QCoreApplication themselves, or none at all.
#include <glog/logging.h>
#include <gmock/gmock.h>

int main(int argc, char** argv)
{
    FLAGS_logtostderr = true;
    google::InitGoogleLogging(argv[0]);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
