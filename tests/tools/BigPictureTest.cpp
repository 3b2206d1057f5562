// photoutil loads pictures bigger than Qt 6's default allocation limit of
// 128 MiB: the tool lifts Qt's process-wide limit when it starts. A 5793x5793
// RGBA picture is 134 MB of pixels, just over that limit.
#include "ChildProcess.h"

#include "support/TestFiles.h"

#include <QColor>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

namespace PhotoUtilTest {
namespace {

constexpr int Side = 5793;

// Plain areas, so that the PNG stays small and quick to write.
QImage BigPicture()
{
    QImage image(Side, Side, QImage::Format_ARGB32);
    image.fill(QColor(20, 120, 220, 200));
    for (int x = 0; x < Side; ++x) {
        image.setPixelColor(x, Side / 2, QColor(255, 0, 0, 255));
    }
    return image;
}

TEST(ToolBigPicture, LoadsAPictureOverQtsDefaultAllocationLimit)
{
    TestFolder folder;
    ASSERT_TRUE(folder.IsValid());
    const QString picture = folder.Save("big.png", BigPicture(), "PNG");
    ASSERT_FALSE(picture.isEmpty());
    const QString out = folder.Path("out.png");

    // The deadline only keeps a hanging child from blocking the suite.
    const auto load = RunChild(ToolPath(), {"load", picture, out}, ChildEnvironment({}), {}, 600000);
    ASSERT_TRUE(load.ended);
    EXPECT_EQ(load.code, 0) << load.err.toStdString();
    // Standard output is for data: the report goes to standard error.
    EXPECT_TRUE(load.out.isEmpty()) << load.out.toStdString();
    EXPECT_EQ(QString::fromUtf8(load.err).trimmed(), QStringLiteral("Image %1x%1").arg(Side));

    // Only the header is read here: the test's own process keeps Qt's limit.
    QImageReader written(out);
    EXPECT_EQ(written.format(), QByteArray("png"));
    EXPECT_EQ(written.size(), QSize(Side, Side));
}

} // namespace
} // namespace PhotoUtilTest
