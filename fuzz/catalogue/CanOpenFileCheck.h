#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PhotoUtilFuzz {

// The open-file test on an arbitrary path. The input's first byte chooses how the
// rest becomes a path:
//   bit 0  the rest is UTF-16 (otherwise UTF-8)
//   bit 1  the path lies in the fixture folder (a folder of awkward file names
//          made on first use)
//   bit 2  the path begins with a fixture name chosen by the second byte
// The answer must be: the file exists, its suffix is not empty and equals one of
// the all-images extensions, ignoring case.
namespace CanOpenFileInput {
inline constexpr uint8_t Utf16 = 1;
inline constexpr uint8_t InFixture = 2;
inline constexpr uint8_t FixtureName = 4;
} // namespace CanOpenFileInput

// Empty when the answer was right; otherwise what went wrong.
std::string CheckCanOpenFile(const uint8_t* data, std::size_t size);

// The input of a path relative to the fixture folder, or with a fixture name first.
QByteArray EncodeFixturePath(const QString& relativePath);
QByteArray EncodeFixtureNamePath(uint8_t nameIndex, const QString& tail);

// The names in the fixture folder, in the order bit 2 indexes them.
const std::vector<QString>& CanOpenFileFixtureNames();

std::vector<QByteArray> CanOpenFileSeeds();

} // namespace PhotoUtilFuzz
