#include "PhotoUtil/Clipboard/PrivatePixmapMimeData_p.h"

#include <QBuffer>
#include <QIODevice>
#include <atomic>

namespace Vexaro::PhotoUtil {

namespace {

std::atomic<uint64_t> g_encodeCount{0};

} // namespace

PrivatePixmapMimeData::PrivatePixmapMimeData(const QPixmap& privatePixmap, const std::string& name, int32_t number)
    : m_privatePixmap(privatePixmap), m_name(name), m_number(number)
{
}

const QString& PrivatePixmapMimeData::PrivateType() const
{
    if (!m_privateType) {
        m_privateType = PrivatePixmapTypeFor(m_name, m_number);
    }
    return *m_privateType;
}

QStringList PrivatePixmapMimeData::formats() const
{
    QStringList list = QMimeData::formats();
    if (!list.contains(PrivateType())) {
        list.append(PrivateType());
    }
    return list;
}

bool PrivatePixmapMimeData::hasFormat(const QString& mimeType) const
{
    // The base class's own list, not formats(): that would build a list with the
    // private type in it on every test of a type.
    return mimeType == PrivateType() || QMimeData::formats().contains(mimeType);
}

uint64_t PrivatePixmapMimeData::EncodeCount()
{
    return g_encodeCount.load(std::memory_order_relaxed);
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
QVariant PrivatePixmapMimeData::retrieveData(const QString& mimeType, QMetaType type) const
#else
QVariant PrivatePixmapMimeData::retrieveData(const QString& mimeType, QVariant::Type type) const
#endif
{
    if (mimeType == PrivateType()) {
        return QVariant(Png());
    }
    return QMimeData::retrieveData(mimeType, type);
}

const QByteArray& PrivatePixmapMimeData::Png() const
{
    if (!m_png) {
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // A failed encoding leaves the bytes empty; a paste elsewhere then
            // falls back to the image data beside them.
            m_privatePixmap.save(&buffer, "PNG", -1);
            buffer.close();
        }
        g_encodeCount.fetch_add(1, std::memory_order_relaxed);
        m_png = std::move(png);
    }
    return *m_png;
}

std::optional<QPixmap> KeptPrivatePixmap(const QMimeData* content, const QString& privateType)
{
    // In the copying process Qt's clipboard hands back the very object the copy
    // put there; anywhere else it is one of Qt's own.
    const auto* own = dynamic_cast<const PrivatePixmapMimeData*>(content);
    if (own == nullptr || own->PrivateType() != privateType) {
        return std::nullopt;
    }
    return own->PrivatePixmap();
}

} // namespace Vexaro::PhotoUtil
