/*
 * One helper describes the bitmap to the test kit's writer, and the two builders serialise that
 * description as a bare block or as a file, so both carry the same rows for the same alpha choice.
 */
#include "DibBlock.h"

#include "support/DibBlock.h"
#include "support/NativeBitmapBlocks.h"

namespace PhotoUtilBench {
namespace {

using PhotoUtilTest::BiBitFields;
using PhotoUtilTest::BiRgb;
using PhotoUtilTest::DibBlock;

DibBlock V5Block(const QImage& picture, DibAlpha alpha)
{
    const bool withAlpha = alpha == DibAlpha::WithAlpha;
    DibBlock block = DibBlock::V5(picture.width(), picture.height(), 32, withAlpha ? BiBitFields : BiRgb);
    if (withAlpha) {
        block.HeaderMasks(0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
    } else {
        block.FourthBytes(0);
    }
    block.rowBytes = PhotoUtilTest::BottomUpArgbRows(picture);
    return block;
}

} // namespace

std::size_t DibPixelBytes(const QImage& picture)
{
    // Widening before multiplying keeps the product out of int arithmetic; 6000x4000 gives
    // 96,000,000 bytes.
    return static_cast<std::size_t>(picture.width()) * 4 * static_cast<std::size_t>(picture.height());
}

std::vector<uint8_t> MakeDibV5Block(const QImage& picture, DibAlpha alpha)
{
    return V5Block(picture, alpha).Build();
}

QByteArray MakeBmpFile(const QImage& picture, DibAlpha alpha)
{
    const std::vector<uint8_t> file = V5Block(picture, alpha).BmpFile();
    // QByteArray copies the bytes, so the local vector may go.
    return QByteArray(reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size()));
}

} // namespace PhotoUtilBench
