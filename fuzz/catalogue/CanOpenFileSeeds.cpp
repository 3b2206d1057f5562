/*
 * Collects starting inputs for the open-file check: one for each fixture name a byte can index,
 * then hand-picked paths that are missing, indirect, relative or awkward to decode.
 */
#include "catalogue/CanOpenFileCheck.h"

#include "support/FuzzBytes.h"

namespace PhotoUtilFuzz {

std::vector<QByteArray> CanOpenFileSeeds()
{
    std::vector<QByteArray> seeds;
    const std::vector<QString>& names = CanOpenFileFixtureNames();
    // The index travels in one byte, so 256 would wrap to 0 and repeat the first name.
    for (std::size_t index = 0; index < names.size() && index < 256; ++index) {
        seeds.push_back(EncodeFixtureNamePath(static_cast<uint8_t>(index), QString()));
    }
    seeds.push_back(EncodeFixturePath(QStringLiteral("missing.png")));
    seeds.push_back(EncodeFixturePath(QStringLiteral("dir.d/../image.png")));
    seeds.push_back(EncodeFixturePath(QStringLiteral("./photo.jpg")));
    // Index 1 is image.png, so this asks for a file's path with a trailing slash.
    seeds.push_back(EncodeFixtureNamePath(1, QStringLiteral("/")));
    seeds.push_back(ByteWriter().Byte(0).Raw("/nonexistent/photo.png").Data());
    seeds.push_back(ByteWriter().Byte(0).Raw("relative.png").Data());
    // The explicit length of 7 keeps the zero byte and the "b" after it.
    seeds.push_back(ByteWriter().Byte(0).Raw(QByteArray("a.png\0b", 7)).Data());
    seeds.push_back(ByteWriter().Byte(0).Raw("\xff\xfe.png").Data());
    const QString utf16 = QStringLiteral("image.png");
    // Code units go in as they lie in memory, two bytes each: 9 units make 18 bytes.
    seeds.push_back(ByteWriter()
                        .Byte(CanOpenFileInput::InFixture | CanOpenFileInput::Utf16)
                        .Raw(QByteArray(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2))
                        .Data());
    // A lone surrogate in the suffix.
    seeds.push_back(ByteWriter()
                        .Byte(CanOpenFileInput::InFixture | CanOpenFileInput::Utf16)
                        .Raw(QByteArray("a\0.\0\x00\xd8", 6))
                        .Data());
    return seeds;
}

} // namespace PhotoUtilFuzz
