#include "dib/DibReadingCheck.h"

#include <algorithm>

namespace PhotoUtilFuzz {
namespace {

void PutU32(QByteArray& bytes, std::size_t offset, uint32_t value)
{
    for (int k = 0; k < 4; ++k) {
        bytes[static_cast<int>(offset) + k] = static_cast<char>(value >> (8 * k));
    }
}

void AppendU32(QByteArray& bytes, uint32_t value)
{
    bytes.append(4, '\0');
    PutU32(bytes, static_cast<std::size_t>(bytes.size()) - 4, value);
}

} // namespace

QByteArray MakeDibBlock(const DibBlockShape& shape)
{
    QByteArray block(static_cast<int>(std::max<uint32_t>(shape.headerSize, 16)), '\0');
    PutU32(block, 0, shape.headerSize);
    PutU32(block, 4, static_cast<uint32_t>(shape.width));
    PutU32(block, 8, static_cast<uint32_t>(shape.height));
    if (block.size() >= 36) {
        block[12] = 1; // planes
        block[14] = static_cast<char>(shape.bitCount & 0xFF);
        block[15] = static_cast<char>(shape.bitCount >> 8);
        PutU32(block, 16, shape.compression);
        PutU32(block, 32, shape.coloursUsed);
    }
    for (int k = 0; k < 4; ++k) {
        if (shape.headerSize >= 44u + 4u * k) {
            PutU32(block, 40 + 4 * k, shape.masks[k]);
        }
    }
    if (shape.masksAfterHeader) {
        for (int k = 0; k < 3; ++k) {
            AppendU32(block, shape.masks[k]);
        }
    }
    for (uint32_t i = 0; i < shape.paletteEntries; ++i) {
        // Blue, green, red, reserved: distinct colours.
        block.append(static_cast<char>(i));
        block.append(static_cast<char>(255 - i));
        block.append(static_cast<char>(i * 7));
        block.append(static_cast<char>(shape.paletteReserved));
    }
    const int64_t rows = shape.height < 0 ? -static_cast<int64_t>(shape.height) : shape.height;
    const int64_t rowLength = static_cast<int64_t>(shape.bitCount / 8) * std::max(shape.width, 0);
    const int64_t stride = (rowLength + 3) & ~int64_t{3};
    for (int64_t row = 0; row < rows && row < 4096 && rowLength <= 4096; ++row) {
        for (int64_t k = 0; k < stride; ++k) {
            char byte = static_cast<char>(0xEE); // padding
            if (k < rowLength) {
                byte = (shape.bitCount == 32 && k % 4 == 3) ? static_cast<char>(shape.fourthByte)
                                                            : static_cast<char>(row * 31 + k * 3 + 1);
            }
            block.append(byte);
        }
    }
    block.chop(std::min(shape.droppedTailBytes, static_cast<int32_t>(block.size())));
    return block;
}

std::vector<QByteArray> DibReadingSeeds()
{
    std::vector<DibBlockShape> blocks;
    auto add = [&blocks](DibBlockShape shape) { blocks.push_back(shape); };

    DibBlockShape rgb24;
    rgb24.width = 3;
    rgb24.height = 2;
    add(rgb24);
    DibBlockShape topDown = rgb24;
    topDown.height = -3;
    add(topDown);
    DibBlockShape narrow = rgb24;
    narrow.width = 1;
    add(narrow);
    DibBlockShape bgra = rgb24;
    bgra.bitCount = 32;
    add(bgra);
    DibBlockShape noAlpha = bgra;
    noAlpha.fourthByte = 0;
    add(noAlpha);
    DibBlockShape fields24 = rgb24;
    fields24.compression = 3;
    fields24.masks[0] = 0x00FF0000;
    fields24.masks[1] = 0x0000FF00;
    fields24.masks[2] = 0x000000FF;
    fields24.masksAfterHeader = true;
    add(fields24);
    DibBlockShape rgba = bgra;
    rgba.compression = 3;
    rgba.masks[0] = 0x000000FF;
    rgba.masks[1] = 0x0000FF00;
    rgba.masks[2] = 0x00FF0000;
    rgba.masksAfterHeader = true;
    add(rgba);
    DibBlockShape noRed = rgba;
    noRed.masks[0] = 0x0000FF00;
    add(noRed);
    DibBlockShape v5 = bgra;
    v5.headerSize = 124;
    add(v5);
    DibBlockShape v5Fields = rgba;
    v5Fields.headerSize = 124;
    v5Fields.masks[3] = 0xFF000000;
    v5Fields.masksAfterHeader = false;
    add(v5Fields);
    DibBlockShape v5Repeated = v5Fields;
    v5Repeated.masks[3] = 0;
    v5Repeated.masksAfterHeader = true;
    add(v5Repeated);
    DibBlockShape v4 = v5Fields;
    v4.headerSize = 108;
    add(v4);
    DibBlockShape pal8;
    pal8.width = 5;
    pal8.height = 3;
    pal8.bitCount = 8;
    pal8.coloursUsed = 16;
    pal8.paletteEntries = 16;
    add(pal8);
    DibBlockShape pal8Alpha = pal8;
    pal8Alpha.paletteReserved = 0x40;
    add(pal8Alpha);
    DibBlockShape pal8Full = pal8;
    pal8Full.coloursUsed = 0;
    pal8Full.paletteEntries = 256;
    pal8Full.height = -2;
    add(pal8Full);
    DibBlockShape tooManyColours = pal8;
    tooManyColours.coloursUsed = 300;
    add(tooManyColours);
    DibBlockShape bits16 = rgb24;
    bits16.bitCount = 16;
    add(bits16);
    DibBlockShape rle = pal8;
    rle.compression = 1;
    add(rle);
    DibBlockShape png = rgb24;
    png.compression = 5;
    add(png);
    DibBlockShape truncated = rgb24;
    truncated.droppedTailBytes = 3;
    add(truncated);
    DibBlockShape noPadding = rgb24;
    noPadding.droppedTailBytes = 1; // the last row without its padding byte
    add(noPadding);
    DibBlockShape shortHeader = rgb24;
    shortHeader.headerSize = 12;
    add(shortHeader);
    DibBlockShape oddHeader = fields24;
    oddHeader.headerSize = 44;
    add(oddHeader);
    DibBlockShape zeroWidth = rgb24;
    zeroWidth.width = 0;
    add(zeroWidth);
    DibBlockShape negativeWidth = rgb24;
    negativeWidth.width = -2;
    add(negativeWidth);
    DibBlockShape mostNegative = rgb24;
    mostNegative.height = INT32_MIN;
    add(mostNegative);
    DibBlockShape hugeWidth = rgb24;
    hugeWidth.width = 0x40000000;
    add(hugeWidth);

    // True-colour bitmaps with a colour table before their rows: after the
    // header, after the masks of a 40-byte header, after a long header; one cut
    // a byte into its last row, one naming more entries than any block holds.
    DibBlockShape colourTable = rgb24;
    colourTable.coloursUsed = 4;
    colourTable.paletteEntries = 4;
    add(colourTable);
    DibBlockShape fieldsTable = rgba;
    fieldsTable.coloursUsed = 2;
    fieldsTable.paletteEntries = 2;
    add(fieldsTable);
    DibBlockShape v5Table = v5Repeated;
    v5Table.coloursUsed = 3;
    v5Table.paletteEntries = 3;
    add(v5Table);
    DibBlockShape tableCut = colourTable;
    tableCut.droppedTailBytes = 4;
    add(tableCut);
    DibBlockShape hugeTable = colourTable;
    hugeTable.coloursUsed = 0xFFFFFFFF;
    add(hugeTable);

    std::vector<QByteArray> seeds;
    // Every block alone in each format.
    for (const DibBlockShape& shape : blocks) {
        const QByteArray block = MakeDibBlock(shape);
        DibInput asDib;
        asDib.dib = DibOffer::Block;
        asDib.dibBlock = block;
        seeds.push_back(EncodeDibInput(asDib));
        DibInput asV5;
        asV5.v5 = DibOffer::Block;
        asV5.v5Block = block;
        seeds.push_back(EncodeDibInput(asV5));
    }

    // Both formats, one refused; announced without data; failed locks; a lying
    // size; a busy owner; failures of the platform.
    const QByteArray good = MakeDibBlock(rgb24);
    const QByteArray refused = MakeDibBlock(bits16);
    DibInput both;
    both.v5 = DibOffer::Block;
    both.v5Block = refused;
    both.dib = DibOffer::Block;
    both.dibBlock = good;
    seeds.push_back(EncodeDibInput(both));
    DibInput noData = both;
    noData.v5 = DibOffer::WithoutData;
    seeds.push_back(EncodeDibInput(noData));
    DibInput lockFails = both;
    lockFails.v5Block = good;
    lockFails.v5 = DibOffer::LockFails;
    seeds.push_back(EncodeDibInput(lockFails));
    DibInput lying = both;
    lying.dibShortfall = 4;
    seeds.push_back(EncodeDibInput(lying));
    for (uint8_t busy : {2, 4, 5, 7}) {
        DibInput waiting = both;
        waiting.busyAttempts = busy;
        seeds.push_back(EncodeDibInput(waiting));
    }
    for (uint8_t call = 0; call < 6; ++call) {
        for (DibFault fault : {DibFault::RuntimeError, DibFault::LogicError}) {
            DibInput failing = both;
            failing.v5Block = good;
            failing.fault = fault;
            failing.faultCall = call;
            failing.busyAttempts = call == 5 ? 1 : 0; // Sleep only runs after a failed attempt
            seeds.push_back(EncodeDibInput(failing));
        }
    }
    // A factory that lists only some formats, and frames whose creation fails.
    for (uint8_t formats : {0x01, 0x02, 0x04, 0x10, 0x17}) {
        DibInput restricted = both;
        restricted.v5Block = MakeDibBlock(rgba);
        restricted.factoryFormats = formats;
        seeds.push_back(EncodeDibInput(restricted));
    }
    for (FrameFault fault : {FrameFault::FrameworkError, FrameFault::RuntimeError, FrameFault::NonStandard}) {
        DibInput failing = both;
        failing.frameFault = fault;
        seeds.push_back(EncodeDibInput(failing));
    }
    // Decode budgets: both formats over it, CF_DIBV5 over it and CF_DIB within,
    // nothing within a budget of 0, and exactly the picture's pixels.
    DibInput large;
    large.v5 = DibOffer::Block;
    large.v5Block = MakeDibBlock(v5);
    large.dib = DibOffer::Block;
    large.dibBlock = MakeDibBlock(colourTable);
    for (uint16_t pixels : {0, 5, 6}) {
        DibInput budgeted = large;
        budgeted.decodeBudget = pixels;
        seeds.push_back(EncodeDibInput(budgeted));
    }
    DibInput narrowWithin = large;
    narrowWithin.dibBlock = MakeDibBlock(narrow);
    narrowWithin.decodeBudget = 2;
    seeds.push_back(EncodeDibInput(narrowWithin));
    return seeds;
}

} // namespace PhotoUtilFuzz
