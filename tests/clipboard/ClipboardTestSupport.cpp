/*
 * Runs single clipboard operations for the suites and returns what the strict mock client heard. A
 * test places content with Content or PutArmed, then probes or pastes; each such helper expects
 * one callback, makes the library call and verifies the mock before returning. Verifying also
 * clears the client's expectations, so identity queries have to be expected anew before each
 * operation that makes them.
 */
#include "ClipboardTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

namespace PhotoUtilTest {

using ::testing::_;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::SaveArg;

// For "Editor" and 3 this gives "application/x-vexaro-Editor-3-pixmap".
QString PrivateTypeFor(const std::string& name, int32_t number)
{
    return QStringLiteral("application/x-vexaro-") + QString::fromStdString(name) + QLatin1Char('-') +
           QString::number(number) + QStringLiteral("-pixmap");
}

void ExpectIdentity(StrictClient& client, int times, const std::string& name, int32_t number)
{
    // Forces name before number in every round; the expectations stay in force after this object
    // goes out of scope.
    InSequence order;
    for (int i = 0; i < times; ++i) {
        EXPECT_CALL(client, GetApplicationName()).WillOnce(Return(name));
        EXPECT_CALL(client, GetApplicationNumber()).WillOnce(Return(number));
    }
}

ClipboardDataKind Probe(StrictClient& client)
{
    // Starts at a value cast from -1, so that a callback that never came isn't mistaken for a
    // reported kind.
    auto kind = static_cast<ClipboardDataKind>(-1);
    EXPECT_CALL(client, OnClipboardHasData(_)).WillOnce(SaveArg<0>(&kind));
    Vexaro::PhotoUtil::CheckClipboardHasData(client);
    ::testing::Mock::VerifyAndClearExpectations(&client);
    return kind;
}

QPixmap PastePixmap(StrictClient& client)
{
    QPixmap pixmap;
    EXPECT_CALL(client, OnClipboardPixmap(_)).WillOnce(SaveArg<0>(&pixmap));
    const Vexaro::Util::ImageUtils converter;
    Vexaro::PhotoUtil::GetClipboardData(client, converter);
    ::testing::Mock::VerifyAndClearExpectations(&client);
    return pixmap;
}

std::string PasteSceneItems(StrictClient& client)
{
    // Tells a missing callback apart from one that delivered an empty string.
    std::string items = "(not called)";
    EXPECT_CALL(client, OnClipboardSceneItems(_)).WillOnce(SaveArg<0>(&items));
    const Vexaro::Util::ImageUtils converter;
    Vexaro::PhotoUtil::GetClipboardData(client, converter);
    ::testing::Mock::VerifyAndClearExpectations(&client);
    return items;
}

QImage Pixels(const QImage& image)
{
    // Comparing in the premultiplied format applies the same rounding of translucent colours to
    // both sides.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage Pixels(const QPixmap& pixmap)
{
    return Pixels(pixmap.toImage());
}

Content::Content() : m_data(std::make_unique<QMimeData>()) {}

Content& Content::SceneItems(const QByteArray& bytes)
{
    return Data(QStringLiteral("application/x-vexaro-pe-scene-items"), bytes);
}

Content& Content::Data(const QString& type, const QByteArray& bytes)
{
    m_data->setData(type, bytes);
    return *this;
}

Content& Content::ImageData(const QVariant& image)
{
    m_data->setImageData(image);
    return *this;
}

Content& Content::Urls(const QList<QUrl>& urls)
{
    m_data->setUrls(urls);
    return *this;
}

void Content::Put()
{
    // The clipboard takes ownership, hence the release. The fresh object on the next line keeps
    // the builder usable for another content.
    QGuiApplication::clipboard()->setMimeData(m_data.release(), QClipboard::Clipboard);
    m_data = std::make_unique<QMimeData>();
}

void ClearClipboard()
{
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
}

bool OnWindowsClipboard()
{
    return QGuiApplication::platformName() == QLatin1String("windows");
}

void DeliverClipboardChanges()
{
    QCoreApplication::processEvents();
}

void PutArmed(ArmedContent* content)
{
    QGuiApplication::clipboard()->setMimeData(content, QClipboard::Clipboard);
    // Armed only after the put, so that reads made by Qt while placing the content don't trigger
    // its special conduct. The clipboard owns the content by then.
    content->Arm();
}

const QMimeData* ClipboardContent()
{
    return QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard);
}

} // namespace PhotoUtilTest
