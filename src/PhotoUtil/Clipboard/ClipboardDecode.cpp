#include "PhotoUtil/Clipboard/ClipboardDecode_p.h"

#include "PhotoUtil/Clipboard/DecodeBudget_p.h"
#include "PhotoUtil/Clipboard/PictureMeasure_p.h"
#include "PhotoUtil/Clipboard/Png/PngBandDecoder_p.h"
#include "PhotoUtil/Log_p.h"
#include "PhotoUtil/RegularFile_p.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSize>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vexaro::PhotoUtil {

namespace {

const QByteArray PngSignature("\x89PNG\r\n\x1a\n", 8);

void WarnSizeUnknown(const QByteArray& format)
{
    Log::Warning(Log::Sites::ClipboardPictureSizeUnknown, "Clipboard picture in " + format.toUpper().toStdString() +
                                                              " format of a size that cannot be told before "
                                                              "decoding; not decoded");
}

std::function<void(const QString&)>& FileCheckedHook()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

} // namespace

bool PictureWithinBudget(QImageReader& reader, const PictureBytesAt& bytesAt)
{
    const PictureMeasure measure = MeasurePicture(reader, bytesAt, ClipboardDecodeBudget());
    switch (measure.verdict) {
    case PictureMeasure::Fits:
        return true;
    case PictureMeasure::SizeUnknown:
        WarnSizeUnknown(measure.format);
        return false;
    case PictureMeasure::TooLarge:
        Log::WarnPictureTooLarge(measure.width, measure.height, ClipboardDecodeBudget());
        return false;
    }
    return false;
}

namespace {

// The picture, measured already: a PNG of this library's writer is read on
// every core, anything else by Qt's reader.
QImage ReadMeasured(QImageReader& reader, const QByteArray& bytes)
{
    QImage image;
    if (bytes.startsWith(PngSignature) && Png::ReadBanded(bytes, image) == Png::BandedRead::Read) {
        return image;
    }
    return reader.read();
}

} // namespace

bool DecodePrivatePng(const QByteArray& png, QPixmap& pixmap)
{
    // Only PNG: a picture in another format under the private type is no copy
    // of this suite's.
    if (!png.startsWith(PngSignature)) {
        return false;
    }
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    if (!PictureWithinBudget(reader, ByteArrayAt(png))) {
        return false;
    }
    QImage image = ReadMeasured(reader, png);
    if (image.isNull()) {
        return false;
    }
    pixmap = QPixmap::fromImage(std::move(image));
    return !pixmap.isNull();
}

QVariant DecodeForeignImage(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // No format given: the bytes say what they are, as they do for Qt's own
    // image data.
    QImageReader reader(&buffer);
    if (!PictureWithinBudget(reader, ByteArrayAt(bytes))) {
        return {};
    }
    return QVariant(ReadMeasured(reader, bytes));
}

std::unique_ptr<OpenFileName> OpenFileWithinBudget(const QString& path, QFile& file)
{
    switch (OpenRegularFile(path, file)) {
    case OpenedFile::NotRegular:
        return nullptr;
    case OpenedFile::Failed: {
        const QByteArray name = path.toUtf8();
        Log::Warning(Log::Sites::ClipboardFileNotOpened,
                     "Clipboard file not opened, passed over: " +
                         Log::EscapeForeignText(std::string_view(name.constData(), static_cast<size_t>(name.size()))));
        return nullptr;
    }
    case OpenedFile::Regular:
        break;
    }
    auto name = std::make_unique<OpenFileName>(path, file);
    // Measured as the loader will read it: a reader made from the same name,
    // which opens the same file and takes the same hint from its suffix.
    bool fits = false;
    {
        QImageReader reader(name->Path());
        fits = PictureWithinBudget(reader, FileAt(file));
    }
    if (!fits) {
        name.reset();
        file.close();
    }
    return name;
}

void SetFileCheckedHookForTesting(std::function<void(const QString& path)> hook)
{
    FileCheckedHook() = std::move(hook);
}

void RunFileCheckedHook(const QString& path)
{
    if (FileCheckedHook()) {
        FileCheckedHook()(path);
    }
}

} // namespace Vexaro::PhotoUtil
