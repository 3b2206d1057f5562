#pragma once

// The content an image copy puts on the clipboard. The picture is Qt's image
// data, as before; its PNG, which other programs ask for most ("image/png",
// and the suite's private type when the private pixmap is the same picture),
// is encoded once, on a worker, from the moment of the copy, and every request
// is served from those bytes. A request that comes before the encode is done
// waits for it; on X11 the request itself is held back until then (see
// X11RequestDeferral_p.h), so the event loop never waits for an encoder.
//
// A paste in the copying process takes the kept pixmaps themselves (see
// KeptPrivatePixmap): nothing is decoded there.
//
// Internal: not installed.

#include "PhotoUtil/Clipboard/Png/PendingPng_p.h"

#include <QByteArray>
#include <QMimeData>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Vexaro::PhotoUtil {

class ImageCopyMimeData final : public QMimeData
{
public:
    // Starts the encodes. The pixmaps are copied (implicitly shared): the host
    // may drop its own. A null private pixmap means none; otherwise the copying
    // client's name and number are kept: the type is built from them, and a
    // paste in this process tells its own copy by them.
    ImageCopyMimeData(const QPixmap& pixmap, const QPixmap& privatePixmap, const std::string& name, int32_t number);
    // Cancels the encodes still running: nobody waits for them.
    ~ImageCopyMimeData() override;

    ImageCopyMimeData(const ImageCopyMimeData&) = delete;
    ImageCopyMimeData& operator=(const ImageCopyMimeData&) = delete;

    // The image data, "image/png", and the private type when there is one.
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    bool HasPrivatePixmap() const { return m_privatePixmap.has_value(); }
    // Built on first use: a copy that no program asks about never needs it.
    // Empty without a private pixmap.
    const QString& PrivateType() const;
    // Whether the copy was made with a private pixmap for exactly this name and number.
    bool IsFor(const std::string& name, int32_t number) const
    {
        return HasPrivatePixmap() && number == m_number && name == m_name;
    }
    const QPixmap& PrivatePixmap() const { return *m_privatePixmap; }

    // The encode that serves a request for the type, or null for a type whose
    // bytes are not encoded here.
    std::shared_ptr<Png::PendingPng> EncodeFor(const QString& mimeType) const;

protected:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;
#else
    QVariant retrieveData(const QString& mimeType, QVariant::Type type) const override;
#endif

private:
    // The encode's bytes, waited for; an encode that failed gives none and
    // one WARNING record for the request.
    QByteArray ServedPng(Png::PendingPng& encode) const;

    std::optional<QPixmap> m_privatePixmap;
    std::string m_name;
    int32_t m_number = 0;
    mutable std::optional<QString> m_privateType;
    std::shared_ptr<Png::PendingPng> m_png;        // of the image data
    std::shared_ptr<Png::PendingPng> m_privatePng; // the same one when both are one picture
    // Qt's Wayland plugin encodes image data itself whenever the content says it
    // has some; there the picture is offered as bytes only (see formats()).
    bool m_imageAsBytes = false;
};

// The private pixmap type for a name (UTF-8) and a number, as
// PrivatePixmapMimeType builds it from a client's answers.
QString PrivatePixmapTypeFor(const std::string& name, int32_t number);

// The private pixmap of one of our own contents that holds exactly this
// private type; empty for any other content, among them whatever Qt's
// clipboard holds for another process.
std::optional<QPixmap> KeptPrivatePixmap(const QMimeData* content, const QString& privateType);

} // namespace Vexaro::PhotoUtil
