#include "PhotoUtil/Clipboard/ImageCopyMimeData_p.h"

#include "PhotoUtil/Clipboard/X11RequestDeferral_p.h"
#include "PhotoUtil/Log_p.h"

#include <QGuiApplication>
#include <QImage>

namespace Vexaro::PhotoUtil {

namespace {

const QString ImageDataType = QStringLiteral("application/x-qt-image");
const QString PngType = QStringLiteral("image/png");

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
bool AsksForBytes(QMetaType type)
{
    return type.id() == QMetaType::QByteArray;
}
#else
bool AsksForBytes(QVariant::Type type)
{
    return type == QVariant::ByteArray;
}
#endif

bool ImageDataAsBytes()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

ImageCopyMimeData::ImageCopyMimeData(const QPixmap& pixmap, const QPixmap& privatePixmap, const std::string& name,
                                     int32_t number)
    : m_name(name), m_number(number), m_imageAsBytes(ImageDataAsBytes())
{
    setImageData(QVariant(pixmap));
    // A pixmap becomes a picture a worker may read here, on the GUI thread;
    // for Qt's raster pixmaps this shares the pixels, it copies nothing.
    m_png = Png::PendingPng::Start(pixmap.toImage());
    if (!privatePixmap.isNull()) {
        m_privatePixmap = privatePixmap;
        // The host usually passes the same picture twice: one encode serves both.
        m_privatePng =
            privatePixmap.cacheKey() == pixmap.cacheKey() ? m_png : Png::PendingPng::Start(privatePixmap.toImage());
    }
    X11RequestDeferral::CopyMade(this);
}

ImageCopyMimeData::~ImageCopyMimeData()
{
    X11RequestDeferral::CopyGone(this);
    m_png->Cancel();
    if (m_privatePng) {
        m_privatePng->Cancel();
    }
}

const QString& ImageCopyMimeData::PrivateType() const
{
    if (!m_privateType) {
        m_privateType = HasPrivatePixmap() ? PrivatePixmapTypeFor(m_name, m_number) : QString();
    }
    return *m_privateType;
}

QStringList ImageCopyMimeData::formats() const
{
    QStringList list = QMimeData::formats();
    if (!list.contains(PngType)) {
        list.append(PngType);
    }
    if (HasPrivatePixmap() && !list.contains(PrivateType())) {
        list.append(PrivateType());
    }
    return list;
}

bool ImageCopyMimeData::hasFormat(const QString& mimeType) const
{
    if (mimeType == PngType || (HasPrivatePixmap() && mimeType == PrivateType())) {
        return true;
    }
    if (m_imageAsBytes && mimeType == ImageDataType) {
        // Listed, and served as the PNG's bytes, but not "image data": Qt's
        // Wayland plugin would encode the picture again on the GUI thread.
        return false;
    }
    // The base class's own list, not formats(): that would build a list with
    // the private type in it on every test of a type.
    return QMimeData::formats().contains(mimeType);
}

std::shared_ptr<Png::PendingPng> ImageCopyMimeData::EncodeFor(const QString& mimeType) const
{
    if (mimeType == PngType || mimeType == ImageDataType) {
        return m_png;
    }
    if (HasPrivatePixmap() && mimeType == PrivateType()) {
        return m_privatePng;
    }
    return nullptr;
}

QByteArray ImageCopyMimeData::ServedPng(Png::PendingPng& encode) const
{
    QByteArray png = encode.Wait();
    if (png.isEmpty()) {
        Log::Warning(Log::Sites::ClipboardPngEncodeFailed,
                     "Clipboard picture could not be encoded as PNG; nothing served");
    }
    return png;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
QVariant ImageCopyMimeData::retrieveData(const QString& mimeType, QMetaType type) const
#else
QVariant ImageCopyMimeData::retrieveData(const QString& mimeType, QVariant::Type type) const
#endif
{
    // Qt's image data asked for as bytes is what every platform plugin would
    // turn the picture into for another program: PNG.
    if (mimeType != ImageDataType || AsksForBytes(type)) {
        if (const std::shared_ptr<Png::PendingPng> encode = EncodeFor(mimeType)) {
            return QVariant(ServedPng(*encode));
        }
    }
    return QMimeData::retrieveData(mimeType, type);
}

std::optional<QPixmap> KeptPrivatePixmap(const QMimeData* content, const QString& privateType)
{
    // In the copying process Qt's clipboard hands back the very object the copy
    // put there; anywhere else it is one of Qt's own.
    const auto* own = dynamic_cast<const ImageCopyMimeData*>(content);
    if (own == nullptr || !own->HasPrivatePixmap() || own->PrivateType() != privateType) {
        return std::nullopt;
    }
    return own->PrivatePixmap();
}

} // namespace Vexaro::PhotoUtil
