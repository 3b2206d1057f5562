// The host's exit while a copy's encode runs: no hang, no crash.
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace PhotoUtilTest {
namespace {

TEST(ExitDuringEncode, TheHostEndsAtOnceAndCleanly)
{
    for (int round = 0; round < 3; ++round) {
        QProcess host;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the host run without a display server.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        host.setProcessEnvironment(environment);
        host.start(QStringLiteral(PHOTOUTIL_EXIT_DURING_ENCODE_HOST), QStringList());
        // Also false when the host could not be started at all.
        ASSERT_TRUE(host.waitForFinished(30000)) << "the host did not end";
        // A crash shows in the exit status. The exit code below has a meaning only after a normal
        // exit.
        EXPECT_EQ(host.exitStatus(), QProcess::NormalExit) << host.readAllStandardError().toStdString();
        EXPECT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
        // Shows that the host got past the copy before it ended.
        EXPECT_EQ(host.readAllStandardOutput(), "copied\n");
    }
}

} // namespace
} // namespace PhotoUtilTest
