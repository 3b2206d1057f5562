#pragma once

// The image copy's content when a private pixmap goes with it. The private
// pixmap is kept as a pixmap and becomes PNG bytes only when its type is asked
// for: encoding a camera-sized picture takes most of a second, and most copies
// are never pasted into another application of the suite. A paste in the
// copying process takes the kept pixmap itself (see KeptPrivatePixmap).
//
// Internal: not installed.

#include <QByteArray>
#include <QMimeData>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <cstdint>
#include <optional>
#include <string>

namespace Vexaro::PhotoUtil {

class PrivatePixmapMimeData final : public QMimeData
{
public:
    // The pixmap is copied (implicitly shared): the host may drop its own. The
    // copying client's name and number are kept: the type is built from them,
    // and a paste in this process tells its own copy by them.
    PrivatePixmapMimeData(const QPixmap& privatePixmap, const std::string& name, int32_t number);

    // The base class's formats, then the private type.
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;

    // Built on first use: a copy that no program asks about never needs it.
    const QString& PrivateType() const;
    // Whether the copy was made for exactly this name and number.
    bool IsFor(const std::string& name, int32_t number) const { return number == m_number && name == m_name; }
    const QPixmap& PrivatePixmap() const { return m_privatePixmap; }

    // How many private pixmaps have been encoded as PNG in this process, by any
    // object of this class: lets the tests see that a paste encoded nothing.
    static uint64_t EncodeCount();

protected:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;
#else
    QVariant retrieveData(const QString& mimeType, QVariant::Type type) const override;
#endif

private:
    // The PNG bytes, encoded on the first request and kept for the later ones.
    const QByteArray& Png() const;

    QPixmap m_privatePixmap;
    std::string m_name;
    int32_t m_number;
    mutable std::optional<QString> m_privateType;
    mutable std::optional<QByteArray> m_png;
};

// The private pixmap type for a name (UTF-8) and a number, as
// PrivatePixmapMimeType builds it from a client's answers.
QString PrivatePixmapTypeFor(const std::string& name, int32_t number);

// The private pixmap of one of our own contents that holds exactly this
// private type; empty for any other content, among them whatever Qt's
// clipboard holds for another process.
std::optional<QPixmap> KeptPrivatePixmap(const QMimeData* content, const QString& privateType);

} // namespace Vexaro::PhotoUtil
