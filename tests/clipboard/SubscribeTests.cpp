// Clipboard change subscription on the application's clipboard. Each change is
// followed by a pass of the event loop, which delivers Qt's dataChanged where
// the platform tells of a change by a message (Windows).
#include "ClipboardTestSupport.h"

#include <QObject>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace PhotoUtilTest {
namespace {

using Vexaro::PhotoUtil::CopyToClipboard;
using Vexaro::PhotoUtil::SubscribeOnClipboardDataChanged;

class Subscription : public ::testing::Test
{
protected:
    // Changes of earlier tests are told before this test subscribes.
    void SetUp() override { DeliverClipboardChanges(); }
    void TearDown() override
    {
        for (const QMetaObject::Connection& connection : m_connections) {
            QObject::disconnect(connection);
        }
        ClearClipboard();
        DeliverClipboardChanges();
    }

    QMetaObject::Connection Subscribe(std::function<void()> callback)
    {
        QMetaObject::Connection connection = SubscribeOnClipboardDataChanged(std::move(callback));
        m_connections.push_back(connection);
        return connection;
    }

    static void Put() { Content().Data(QStringLiteral("text/plain"), "changed").Put(); }
    static void Change()
    {
        Put();
        DeliverClipboardChanges();
    }

    int calls = 0;

private:
    std::vector<QMetaObject::Connection> m_connections;
};

TEST_F(Subscription, CallbackRunsOncePerChange)
{
    const QMetaObject::Connection connection = Subscribe([this] { ++calls; });
    EXPECT_TRUE(connection);
    Put();
    if (!OnWindowsClipboard()) {
        EXPECT_EQ(calls, 1) << "inside the change";
    }
    DeliverClipboardChanges();
    EXPECT_EQ(calls, 1);
    Change();
    EXPECT_EQ(calls, 2);
}

TEST_F(Subscription, LibraryCopiesAreChangesToo)
{
    StrictClient client;
    Subscribe([this] { ++calls; });
    CopyToClipboard(client, std::string("items"));
    DeliverClipboardChanges();
    EXPECT_EQ(calls, 1);
}

TEST_F(Subscription, SameCallbackTwiceRunsTwicePerChange)
{
    const std::function<void()> callback = [this] { ++calls; };
    Subscribe(callback);
    Subscribe(callback);
    Change();
    EXPECT_EQ(calls, 2);
}

TEST_F(Subscription, DisconnectEndsOnlyThatSubscription)
{
    int other = 0;
    const QMetaObject::Connection ended = Subscribe([this] { ++calls; });
    Subscribe([&other] { ++other; });
    EXPECT_TRUE(QObject::disconnect(ended));
    Change();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(other, 1);
}

TEST_F(Subscription, DroppedConnectionKeepsTheSubscription)
{
    // No handle is kept, so this subscription lasts as long as the clipboard;
    // the counter it shares outlives the test.
    auto dropped = std::make_shared<int>(0);
    SubscribeOnClipboardDataChanged([dropped] { ++*dropped; });
    Change();
    EXPECT_EQ(*dropped, 1);
    Change();
    EXPECT_EQ(*dropped, 2);
}

TEST_F(Subscription, EmptyCallbackIsRefused)
{
    const QMetaObject::Connection connection = Subscribe(std::function<void()>());
    EXPECT_FALSE(connection);
    Change(); // an accepted empty callback would throw std::bad_function_call here
}

TEST_F(Subscription, CallbackIsACopy)
{
    auto callback = std::make_unique<std::function<void()>>([this] { ++calls; });
    Subscribe(*callback);
    callback.reset();
    Change();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace PhotoUtilTest
