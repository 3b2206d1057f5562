#include "Pictures.h"

#include "Console.h"

#include <PhotoUtil/Clipboard/Clipboard.h>
#include <PhotoUtil/Clipboard/PictureMeasure_p.h>
#include <PhotoUtil/Clipboard/Png/PngChunks_p.h>
#include <PhotoUtil/Clipboard/Png/PngEncoder_p.h>
#include <PhotoUtil/ImageUtils.h>

#include <QBuffer>
#include <QColorSpace>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <algorithm>
#include <cstdint>
#include <glog/logging.h>
#include <limits>
#include <map>

namespace PhotoUtilTool {

using Vexaro::PhotoUtil::ByteArrayAt;
using Vexaro::PhotoUtil::FileAt;
using Vexaro::PhotoUtil::MeasurePicture;
using Vexaro::PhotoUtil::PictureBytesAt;
using Vexaro::PhotoUtil::PictureMeasure;

LastProblem::LastProblem()
{
    google::AddLogSink(this);
}

LastProblem::~LastProblem()
{
    google::RemoveLogSink(this);
}

void LastProblem::send(google::LogSeverity severity, const char* fullName, const char*, int line,
                       const google::LogMessageTime&, const char* message, size_t length)
{
    if (severity >= google::GLOG_WARNING) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_text.assign(message, length);
        m_sites.emplace_back(fullName, line);
    }
}

QString LastProblem::Text() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return QString::fromStdString(m_text);
}

bool LastProblem::Saw(const char* source, int line) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return std::find(m_sites.begin(), m_sites.end(), std::pair<std::string, int>(source, line)) != m_sites.end();
}

namespace {

// The most bytes an encoded picture within the decode budget may take: 16
// bytes a pixel (four 32-bit float channels, stored without compression) and
// room for what a file carries besides its pixels (colour profiles, metadata,
// a preview). Standard input past this is no picture that would be loaded.
constexpr uint64_t MostBytesPerPixel = 16;
constexpr uint64_t MostBytesBesidesPixels = 16 * 1024 * 1024;

qint64 PictureInputLimit(uint64_t budget)
{
    if (budget >= static_cast<uint64_t>(MaxInputBytes) / MostBytesPerPixel) {
        return MaxInputBytes;
    }
    return static_cast<qint64>(
        std::min<uint64_t>(budget * MostBytesPerPixel + MostBytesBesidesPixels, static_cast<uint64_t>(MaxInputBytes)));
}

const QString LiftBudget = QStringLiteral("--decode-budget unlimited lifts it");

// Why the picture on the device is not decoded: the picture its reader would
// decode (for a container, the one inside) is over the decode budget, or of a
// size that cannot be told before decoding. The library's paste measures the
// same way. Empty when it fits, when the budget is lifted, or when the header
// does not read (the loader then says it cannot read the picture).
QString BudgetProblem(QIODevice& device, const PictureBytesAt& bytesAt, const QString& what, uint64_t budget)
{
    QImageReader reader(&device);
    // Measured first: the reader settles on its format before it reads the header.
    const PictureMeasure measure = MeasurePicture(reader, bytesAt, budget);
    const QSize declared = reader.size();
    switch (measure.verdict) {
    case PictureMeasure::Fits:
        return {};
    case PictureMeasure::TooLarge: {
        const bool asDeclared = declared.width() == measure.width && declared.height() == measure.height;
        return QStringLiteral("%1 %2 %3x%4 pixels, more than the decode budget of %5 pixels (%6)")
            .arg(what, asDeclared ? QStringLiteral("is") : QStringLiteral("holds a picture of"))
            .arg(measure.width)
            .arg(measure.height)
            .arg(budget)
            .arg(LiftBudget);
    }
    case PictureMeasure::SizeUnknown:
        if (measure.unreadableHeader || budget == std::numeric_limits<uint64_t>::max()) {
            return {};
        }
        return QStringLiteral("%1 is in %2 format, whose size cannot be told before decoding (%3)")
            .arg(what, QString::fromLatin1(measure.format.toUpper()), LiftBudget);
    }
    return {};
}

// The header chunks of a PNG that say its colour space, read up to the first
// pixels, and Qt's reading of them from a one-pixel PNG that carries them:
// the colour space Qt's reader would give the whole picture.
QColorSpace PngColourSpace(QIODevice& device)
{
    constexpr qint64 MostChunkBytes = 16 * 1024 * 1024;
    if (device.read(8) != Vexaro::PhotoUtil::Png::Signature()) {
        return {};
    }
    QByteArray chunks;
    bool any = false;
    for (;;) {
        const QByteArray head = device.read(8);
        if (head.size() != 8) {
            return {};
        }
        const auto* b = reinterpret_cast<const uchar*>(head.constData());
        const qint64 size = (qint64(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
        const QByteArray type = head.mid(4, 4);
        if (type == "IDAT" || type == "IEND" || size > MostChunkBytes) {
            break;
        }
        const QByteArray data = device.read(size + 4); // and its CRC
        if (data.size() != size + 4) {
            return {};
        }
        if (type == "iCCP" || type == "sRGB" || type == "gAMA" || type == "cHRM") {
            Vexaro::PhotoUtil::Png::AppendChunk(chunks, type.constData(), data.constData(), static_cast<size_t>(size));
            any = true;
        }
    }
    if (!any) {
        return {};
    }
    return QImage::fromData(Vexaro::PhotoUtil::Png::OnePixelPng(false, chunks), "PNG").colorSpace();
}

// A JPEG's ICC profile: the APP2 segments marked ICC_PROFILE, in their order,
// read up to the first scan.
QColorSpace JpegColourSpace(QIODevice& device)
{
    if (device.read(2) != QByteArray("\xff\xd8", 2)) {
        return {};
    }
    static const QByteArray mark("ICC_PROFILE\0", 12);
    std::map<int, QByteArray> parts;
    for (;;) {
        const QByteArray marker = device.read(2);
        if (marker.size() != 2 || uchar(marker[0]) != 0xff) {
            break;
        }
        const uchar kind = uchar(marker[1]);
        if (kind == 0xd8 || (kind >= 0xd0 && kind <= 0xd7) || kind == 0x01 || kind == 0xff) {
            continue;
        }
        if (kind == 0xda || kind == 0xd9) {
            break;
        }
        const QByteArray length = device.read(2);
        if (length.size() != 2) {
            break;
        }
        const int size = (uchar(length[0]) << 8 | uchar(length[1])) - 2;
        if (size < 0) {
            break;
        }
        const QByteArray segment = device.read(size);
        if (segment.size() != size) {
            break;
        }
        if (kind == 0xe2 && segment.startsWith(mark) && segment.size() > 14) {
            parts[uchar(segment[12])] = segment.mid(14);
        }
    }
    QByteArray profile;
    for (const auto& part : parts) {
        profile += part.second;
    }
    return profile.isEmpty() ? QColorSpace() : QColorSpace::fromIccProfile(profile);
}

// The colour space a PNG or JPEG file says it is in, which the library's
// loader does not carry into its pixmap; invalid when it says none.
QColorSpace DeclaredColourSpace(QIODevice& device)
{
    if (!device.seek(0)) {
        return {};
    }
    const QByteArray start = device.peek(2);
    if (start == QByteArray("\xff\xd8", 2)) {
        return JpegColourSpace(device);
    }
    return PngColourSpace(device);
}

QPixmap WithColourSpace(const QPixmap& pixmap, const QColorSpace& space)
{
    if (pixmap.isNull() || !space.isValid()) {
        return pixmap;
    }
    QImage image = pixmap.toImage();
    image.setColorSpace(space);
    return QPixmap::fromImage(std::move(image));
}

} // namespace

QPixmap LoadPicture(const Console& console, const QString& path, QString& reason)
{
    const uint64_t budget = Vexaro::PhotoUtil::ClipboardDecodeBudget();
    const LastProblem problem;
    QPixmap pixmap;
    if (IsStandardStream(path)) {
        QByteArray bytes;
        const qint64 limit = PictureInputLimit(budget);
        const QString whyLimit =
            limit < MaxInputBytes
                ? QStringLiteral(", more than a picture within the decode budget of %1 pixels takes (%2)")
                      .arg(budget)
                      .arg(LiftBudget)
                : QString();
        reason = ReadInput(console, path, bytes, limit, whyLimit);
        if (!reason.isEmpty()) {
            return {};
        }
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        reason = BudgetProblem(buffer, ByteArrayAt(bytes), QStringLiteral("the picture on standard input"), budget);
        if (!reason.isEmpty()) {
            return {};
        }
        const QColorSpace space = DeclaredColourSpace(buffer);
        buffer.close();
        pixmap = WithColourSpace(Vexaro::PhotoUtil::ImageUtils::LoadPixmap(bytes), space);
    } else {
        // The loader would tell a file it cannot open as missing; say what it is.
        QFile file;
        reason = OpenInputFile(path, file);
        if (reason.isEmpty()) {
            reason = BudgetProblem(file, FileAt(file), Quoted(path), budget);
        }
        if (!reason.isEmpty()) {
            return {};
        }
        const QColorSpace space = DeclaredColourSpace(file);
        file.close();
        pixmap = WithColourSpace(Vexaro::PhotoUtil::ImageUtils::LoadPixmap(path), space);
    }
    if (pixmap.isNull()) {
        const QString why = problem.Text();
        reason = IsStandardStream(path) ? QStringLiteral("cannot read an image from standard input")
                                        : QStringLiteral("cannot read an image from %1").arg(Quoted(path));
        if (!why.isEmpty()) {
            reason += QStringLiteral(": ") + why;
        }
    }
    return pixmap;
}

QByteArray OutputFormat(const QString& out, const QString& type, QString& reason)
{
    const QList<QByteArray> writable = QImageWriter::supportedImageFormats();
    if (!type.isEmpty()) {
        if (type.contains(QLatin1Char('/'))) {
            const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(type.toLatin1());
            if (!formats.isEmpty()) {
                return formats.first();
            }
        } else if (writable.contains(type.toLower().toLatin1())) {
            return type.toLower().toLatin1();
        }
        QStringList types;
        for (const QByteArray& mime : QImageWriter::supportedMimeTypes()) {
            types << QString::fromLatin1(mime);
        }
        reason = QStringLiteral("Qt has no writer for the type %1 (it writes %2)")
                     .arg(Quoted(type), types.join(QStringLiteral(", ")));
        return {};
    }
    const QString suffix = IsStandardStream(out) ? QString() : QFileInfo(out).suffix().toLower();
    if (suffix.isEmpty()) {
        return QByteArrayLiteral("png");
    }
    if (writable.contains(suffix.toLatin1())) {
        return suffix.toLatin1();
    }
    QStringList names;
    for (const QByteArray& format : writable) {
        names << QString::fromLatin1(format);
    }
    reason = QStringLiteral("Qt has no writer for the extension '.%1' of %2 (it writes %3; or give -t TYPE)")
                 .arg(suffix, Quoted(out), names.join(QStringLiteral(", ")));
    return {};
}

QByteArray EncodePicture(const QPixmap& pixmap, const QByteArray& format)
{
    // PNG goes through the library's own writer, the one its copies serve.
    if (format == "png") {
        return Vexaro::PhotoUtil::EncodePng(pixmap.toImage());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!pixmap.save(&buffer, format.constData())) {
        return {};
    }
    return bytes;
}

QString SizeText(const QPixmap& pixmap)
{
    return QStringLiteral("%1x%2").arg(pixmap.width()).arg(pixmap.height());
}

} // namespace PhotoUtilTool
