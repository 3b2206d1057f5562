#include "PhotoUtil/Clipboard/PictureMeasure_p.h"

#include <QFile>
#include <QImageReader>
#include <QRegularExpression>
#include <QSize>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <vector>

namespace Vexaro::PhotoUtil {

namespace {

struct Dimensions
{
    int64_t width;
    int64_t height;
};

// Formats whose reader decodes exactly the picture its header declares, which
// QImageReader::size() reads: the size is the whole cost. (GIF frames are
// clipped to the logical screen, or widen a screen of size 0, and size() says
// so; a multi-page format is read one page at a time, the first here.)
const char* const HeaderSizedFormats[] = {"png",    "jpeg",   "jpg",    "bmp", "dib", "gif", "pbm",  "pgm", "ppm",
                                          "pbmraw", "pgmraw", "ppmraw", "xbm", "xpm", "tga", "webp", "wbmp"};

// An SVG is parsed whole to tell its size; larger ones are not.
constexpr int64_t MaxSvgBytes = int64_t{32} << 20;
// An icon directory lists at most this many entries (a 16-bit count).
constexpr int MaxIconEntries = 65535;
constexpr int MaxTiffEntries = 65535;

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

uint64_t Unsigned(const QByteArray& bytes, int at, int size, bool bigEndian)
{
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        const auto byte = static_cast<uint8_t>(bytes.at(at + (bigEndian ? i : size - 1 - i)));
        value = (value << 8) | byte;
    }
    return value;
}

uint64_t LittleEndian(const QByteArray& bytes, int at, int size)
{
    return Unsigned(bytes, at, size, false);
}

uint64_t BigEndian(const QByteArray& bytes, int at, int size)
{
    return Unsigned(bytes, at, size, true);
}

// A PNG's size from its IHDR, when the bytes begin with one.
std::optional<Dimensions> PngHeaderSize(const QByteArray& head)
{
    if (head.size() < 24 || !head.startsWith(PngSignature) || head.mid(12, 4) != "IHDR") {
        return std::nullopt;
    }
    return Dimensions{static_cast<int64_t>(BigEndian(head, 16, 4)), static_cast<int64_t>(BigEndian(head, 20, 4))};
}

// Every picture an ICO or CUR holds, each by its own header as well as by the
// directory's word for it: an entry may be a PNG of any size behind a directory
// that says 256x256 (0), and the reader decodes the PNG. A bitmap entry's
// header counts its AND mask in its height.
std::optional<std::vector<Dimensions>> IconPictures(const PictureBytesAt& bytesAt)
{
    const QByteArray head = bytesAt(0, 6);
    if (head.size() < 6) {
        return std::nullopt;
    }
    const int count = static_cast<int>(LittleEndian(head, 4, 2));
    const QByteArray directory = bytesAt(6, int64_t{16} * count);
    if (count == 0 || count > MaxIconEntries || directory.size() < 16 * count) {
        return std::nullopt;
    }
    std::vector<Dimensions> pictures;
    for (int i = 0; i < count; ++i) {
        const int entry = 16 * i;
        const auto listedWidth = static_cast<uint8_t>(directory.at(entry));
        const auto listedHeight = static_cast<uint8_t>(directory.at(entry + 1));
        pictures.push_back({listedWidth == 0 ? 256 : listedWidth, listedHeight == 0 ? 256 : listedHeight});
        const auto offset = static_cast<int64_t>(LittleEndian(directory, entry + 12, 4));
        const QByteArray inner = bytesAt(offset, 24);
        if (const std::optional<Dimensions> png = PngHeaderSize(inner)) {
            pictures.push_back(*png);
        } else if (inner.size() >= 12) {
            const auto width = static_cast<int32_t>(LittleEndian(inner, 4, 4));
            const auto height = static_cast<int32_t>(LittleEndian(inner, 8, 4));
            pictures.push_back({std::abs(int64_t{width}), std::abs(int64_t{height}) / 2});
        }
    }
    return pictures;
}

// A TIFF's first page as its directory declares it, and its tiles: the reader
// holds a whole tile in memory, and a tile may declare more pixels than the page.
std::optional<std::vector<Dimensions>> TiffPictures(const PictureBytesAt& bytesAt)
{
    const QByteArray head = bytesAt(0, 16);
    if (head.size() < 8 || (!head.startsWith("II") && !head.startsWith("MM"))) {
        return std::nullopt;
    }
    const bool bigEndian = head.startsWith("MM");
    const auto read = [bigEndian](const QByteArray& bytes, int at, int size) {
        return Unsigned(bytes, at, size, bigEndian);
    };
    const uint64_t version = read(head, 2, 2);
    // 42: classic TIFF, 32-bit offsets; 43: BigTIFF, 64-bit offsets.
    if (version != 42 && !(version == 43 && head.size() >= 16)) {
        return std::nullopt;
    }
    const bool bigTiff = version == 43;
    const int countSize = bigTiff ? 8 : 2;
    const int entrySize = bigTiff ? 20 : 12;
    const int valueAt = bigTiff ? 12 : 8;
    const uint64_t directory = bigTiff ? read(head, 8, 8) : read(head, 4, 4);
    if (directory > static_cast<uint64_t>(INT64_MAX)) {
        return std::nullopt;
    }
    const QByteArray countBytes = bytesAt(static_cast<int64_t>(directory), countSize);
    if (countBytes.size() < countSize) {
        return std::nullopt;
    }
    const uint64_t count = read(countBytes, 0, countSize);
    if (count == 0 || count > MaxTiffEntries) {
        return std::nullopt;
    }
    const QByteArray entries =
        bytesAt(static_cast<int64_t>(directory) + countSize, static_cast<int64_t>(count) * entrySize);
    if (entries.size() < static_cast<int>(count) * entrySize) {
        return std::nullopt;
    }
    int64_t values[4] = {-1, -1, -1, -1}; // width, length, tile width, tile length
    for (int i = 0; i < static_cast<int>(count); ++i) {
        const int entry = i * entrySize;
        const uint64_t tag = read(entries, entry, 2);
        const uint64_t type = read(entries, entry + 2, 2);
        int slot = -1;
        switch (tag) {
        case 256:
            slot = 0;
            break;
        case 257:
            slot = 1;
            break;
        case 322:
            slot = 2;
            break;
        case 323:
            slot = 3;
            break;
        default:
            continue;
        }
        // SHORT (3) or LONG (4), or LONG8 (16) in a BigTIFF; the value sits in the entry.
        const int size = type == 3 ? 2 : type == 4 ? 4 : (type == 16 && bigTiff) ? 8 : 0;
        if (size == 0) {
            return std::nullopt;
        }
        const uint64_t value = read(entries, entry + valueAt, size);
        values[slot] = value > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(value);
    }
    if (values[0] < 0 || values[1] < 0) {
        return std::nullopt;
    }
    std::vector<Dimensions> pictures{{values[0], values[1]}};
    if (values[2] >= 0 || values[3] >= 0) {
        if (values[2] < 0 || values[3] < 0) {
            return std::nullopt;
        }
        pictures.push_back({values[2], values[3]});
    }
    return pictures;
}

// Whether an SVG draws only what its own size bounds. Qt's renderer decodes an
// embedded picture (a data URL of any size) and opens a file that an image
// element names, whatever it is, and entities can build such elements; so an
// SVG with either, a compressed one and one in another encoding than an
// ASCII-compatible one are refused.
bool SvgDrawsOnlyItself(const PictureBytesAt& bytesAt)
{
    const QByteArray text = bytesAt(0, MaxSvgBytes + 1);
    if (text.size() > MaxSvgBytes || text.startsWith("\x1f\x8b") || text.contains('\0')) {
        return false;
    }
    static const QRegularExpression image(QStringLiteral("<([A-Za-z_][-\\w.]*:)?image[\\s/>]"));
    return !text.contains("<!ENTITY") && !image.match(QString::fromLatin1(text)).hasMatch();
}

} // namespace

PictureBytesAt ByteArrayAt(const QByteArray& bytes)
{
    return [&bytes](int64_t offset, int64_t length) -> QByteArray {
        const int64_t size = bytes.size();
        if (offset < 0 || offset >= size || length <= 0) {
            return {};
        }
        return bytes.mid(static_cast<int>(offset), static_cast<int>(std::min(length, size - offset)));
    };
}

PictureBytesAt FileAt(QFile& file)
{
    return [&file](int64_t offset, int64_t length) -> QByteArray {
        if (offset < 0 || length <= 0 || !file.seek(offset)) {
            return {};
        }
        return file.read(length);
    };
}

PictureMeasure MeasurePicture(QImageReader& reader, const PictureBytesAt& bytesAt, uint64_t budget)
{
    PictureMeasure measure;
    measure.format = reader.format().toLower();
    if (measure.format.isEmpty()) {
        return measure;
    }
    const QSize size = reader.size();
    std::vector<Dimensions> pictures;
    if (size.isValid()) {
        pictures.push_back({size.width(), size.height()});
    }
    const bool headerSized = std::find(std::begin(HeaderSizedFormats), std::end(HeaderSizedFormats), measure.format) !=
                             std::end(HeaderSizedFormats);
    std::optional<std::vector<Dimensions>> inside;
    if (measure.format == "ico" || measure.format == "cur") {
        inside = IconPictures(bytesAt);
    } else if (measure.format == "tiff" || measure.format == "tif") {
        inside = TiffPictures(bytesAt);
    } else if (headerSized || (measure.format == "svg" && SvgDrawsOnlyItself(bytesAt))) {
        inside.emplace();
    }
    // A header the reader cannot read tells no size either (a PNG cut inside
    // its IHDR): refused as well, the decoder is not tried.
    if (!inside || (!size.isValid() && inside->empty())) {
        measure.verdict = PictureMeasure::SizeUnknown;
        measure.unreadableHeader = headerSized && !size.isValid();
        return measure;
    }
    pictures.insert(pictures.end(), inside->begin(), inside->end());
    for (const Dimensions& picture : pictures) {
        const bool fits = picture.width <= 0 || picture.height <= 0 ||
                          static_cast<uint64_t>(picture.width) <= budget / static_cast<uint64_t>(picture.height);
        if (!fits) {
            measure.verdict = PictureMeasure::TooLarge;
            measure.width = picture.width;
            measure.height = picture.height;
            return measure;
        }
    }
    return measure;
}

} // namespace Vexaro::PhotoUtil
