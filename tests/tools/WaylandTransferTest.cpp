// The tool's Wayland transfers on real pipes: a write that the reader takes in
// small pieces still arrives whole, and a read is bounded in time (an owner
// that never writes, or never closes) and in bytes.
#include "Wayland/Transfer.h"

#include <QElapsedTimer>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace PhotoUtilTest {
namespace {

using PhotoUtilTool::Wayland::OutgoingTransfer;
using PhotoUtilTool::Wayland::ReadAll;
using PhotoUtilTool::Wayland::ReadEnd;

QByteArray Bytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    }
    return bytes;
}

struct Pipe
{
    int read = -1;
    int write = -1;
    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            read = ends[0];
            write = ends[1];
        }
    }
};

// Far more than a pipe's buffer (64 KiB): the write must come back for more.
TEST(WaylandTransfer, AWriteLargerThanThePipeArrivesWhole)
{
    const QByteArray bytes = Bytes(3 << 20);
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    QByteArray got;
    std::thread reader([&] {
        char block[4096];
        for (;;) {
            const ssize_t n = ::read(pipe.read, block, sizeof block);
            if (n <= 0) {
                break;
            }
            got.append(block, static_cast<int>(n));
        }
        ::close(pipe.read);
    });
    OutgoingTransfer transfer(pipe.write, bytes);
    int rounds = 0;
    while (transfer.WriteSome()) {
        ++rounds;
        pollfd item{transfer.Fd(), POLLOUT, 0};
        ASSERT_GE(::poll(&item, 1, 5000), 1);
    }
    reader.join();
    EXPECT_TRUE(transfer.Finished());
    EXPECT_EQ(transfer.Written(), bytes.size());
    EXPECT_GT(rounds, 0) << "the pipe took it all at once: the test proves nothing";
    EXPECT_TRUE(got == bytes);
}

TEST(WaylandTransfer, AReaderThatLeavesEndsTheWrite)
{
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    ::close(pipe.read);
    ::signal(SIGPIPE, SIG_IGN);
    OutgoingTransfer transfer(pipe.write, Bytes(1 << 20));
    EXPECT_FALSE(transfer.WriteSome());
    EXPECT_TRUE(transfer.Finished());
}

struct ReadCase
{
    const char* label;
    int written;   // bytes the owner writes
    bool closes;   // then closes its end
    qint64 limit;  // bytes the read takes at most
    ReadEnd end;   // how the read ends
    int atLeastMs; // it waited this long at least
};

class WaylandRead : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P(WaylandRead, EndsAsBounded)
{
    const ReadCase& c = GetParam();
    Pipe pipe;
    ASSERT_GE(pipe.read, 0);
    const QByteArray bytes = Bytes(c.written);
    std::thread owner([&] {
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(pipe.write, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (n <= 0) {
                break;
            }
            done += n;
        }
        if (c.closes) {
            ::close(pipe.write);
        }
    });
    QElapsedTimer timer;
    timer.start();
    const auto result = ReadAll(pipe.read, c.limit, 300, 5000);
    const qint64 took = timer.elapsed();
    owner.join();
    if (!c.closes) {
        ::close(pipe.write);
    }
    EXPECT_EQ(result.end, c.end);
    EXPECT_GE(took, c.atLeastMs);
    EXPECT_LT(took, 4000);
    if (c.end == ReadEnd::Complete) {
        EXPECT_TRUE(result.bytes == bytes);
    } else {
        EXPECT_TRUE(result.bytes.isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, WaylandRead,
                         ::testing::Values(ReadCase{"Whole", 2 << 20, true, 4 << 20, ReadEnd::Complete, 0},
                                           ReadCase{"Empty", 0, true, 100, ReadEnd::Complete, 0},
                                           ReadCase{"OwnerNeverWrites", 0, false, 100, ReadEnd::Silent, 300},
                                           ReadCase{"OwnerNeverCloses", 1000, false, 4 << 20, ReadEnd::Silent, 300},
                                           ReadCase{"PastTheLimit", 1 << 20, true, 1000, ReadEnd::TooBig, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace PhotoUtilTest
