/*
 * Answers Qt's questions about another program's clipboard content: the type list comes from
 * memory, the bytes from Session::Read on first demand.
 */
#include "Wayland/OfferMimeData.h"

#include "Wayland/Session.h"

#include <utility>

namespace PhotoUtilTool::Wayland {

OfferMimeData::OfferMimeData(quint64 selection, QStringList types) : m_selection(selection), m_types(std::move(types))
{
}

bool OfferMimeData::hasFormat_sys(const QString& mimeType) const
{
    return m_types.contains(mimeType);
}

QStringList OfferMimeData::formats_sys() const
{
    return m_types;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
QVariant OfferMimeData::retrieveData_sys(const QString& mimeType, QMetaType) const
#else
QVariant OfferMimeData::retrieveData_sys(const QString& mimeType, QVariant::Type) const
#endif
{
    // A type that was not announced is answered without a request to the owner.
    if (!m_types.contains(mimeType)) {
        return {};
    }
    auto found = m_read.find(mimeType);
    if (found == m_read.end()) {
        // The selection count goes along so that the session can refuse a read once the clipboard
        // has changed. A failed read is stored too, as an empty optional.
        found = m_read.insert(mimeType, Session::Instance().Read(m_selection, mimeType));
    }
    if (!found->has_value()) {
        return {};
    }
    return QVariant(**found);
}

} // namespace PhotoUtilTool::Wayland
