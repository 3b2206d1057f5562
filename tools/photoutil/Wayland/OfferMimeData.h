#pragma once

#include <QHash>
#include <QStringList>
#include <QtGui/private/qinternalmimedata_p.h>
#include <optional>

namespace PhotoUtilTool::Wayland {

// Another program's clipboard content as Qt's own platform plugins show it
// (Qt's internal mime data: the library treats it as foreign, measures it
// before decoding, and Qt turns image types into image data): the types are
// known, and each type's bytes are read from the compositor only when asked
// for, once, within the session's time bounds.
class OfferMimeData final : public QInternalMimeData
{
public:
    // selection: the session's count of the selection this content is.
    OfferMimeData(quint64 selection, QStringList types);

protected:
    bool hasFormat_sys(const QString& mimeType) const override;
    QStringList formats_sys() const override;
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    QVariant retrieveData_sys(const QString& mimeType, QMetaType type) const override;
#else
    QVariant retrieveData_sys(const QString& mimeType, QVariant::Type type) const override;
#endif

private:
    quint64 m_selection;
    QStringList m_types;
    // Each type is asked for once: an owner that did not answer is not asked again.
    mutable QHash<QString, std::optional<QByteArray>> m_read;
};

} // namespace PhotoUtilTool::Wayland
