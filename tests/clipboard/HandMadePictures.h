#pragma once

// Pictures written byte by byte, for the formats and the oddities that Qt's
// writers do not make: containers whose directory disagrees with what they
// hold, tiles larger than their page, GIF frames beyond their screen.

#include <QByteArray>
#include <cstdint>

namespace PhotoUtilTest {

// An ICO (or, with `cursor`, a CUR) of one entry holding `picture` (a PNG or a
// bitmap without its file header); the directory lists it as listedWidth x
// listedHeight, 256 written as 0.
QByteArray IconAround(const QByteArray& picture, int listedWidth, int listedHeight, bool cursor = false);

// A PNG that declares a size and holds one row of pixels: what a decoder would
// allocate for it is all the harm, so the header alone must refuse it.
QByteArray DeclaringPng(uint32_t width, uint32_t height);

// An 8-bit grey TIFF of width x height stored in tiles of tile x tile pixels,
// every pixel `grey`.
QByteArray TiledGreyTiff(uint32_t width, uint32_t height, uint32_t tile, uint8_t grey);

// A GIF whose logical screen is screenWidth x screenHeight (0 x 0 lets the frame
// decide) and whose one frame is frameWidth x frameHeight.
QByteArray GifWithFrame(uint16_t screenWidth, uint16_t screenHeight, uint16_t frameWidth, uint16_t frameHeight);

// An uncompressed 24-bit TGA of width x height, every pixel the same, with an
// identification field of `id`. Without one its first bytes are also an icon
// directory's, and Qt's readers, judging by content, take it for one.
QByteArray GreyTga(uint16_t width, uint16_t height, uint8_t grey, const QByteArray& id = QByteArray());

// An MNG that declares a frame of width x height and holds nothing else.
QByteArray DeclaringMng(uint32_t width, uint32_t height);

} // namespace PhotoUtilTest
