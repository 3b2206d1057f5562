/*
 * Keeps what the library reports to its clipboard client, so that a command can look at the kind,
 * pixmap or scene items afterwards.
 */
#include "ToolClient.h"

namespace PhotoUtilTool {

using Vexaro::PhotoUtil::ClipboardDataKind;

ToolClient::ToolClient(const GlobalOptions& globals)
    : m_name(globals.appName.toUtf8().toStdString()), m_number(globals.appNumber)
{
}

void ToolClient::OnClipboardHasData(ClipboardDataKind kind)
{
    ++m_reports;
    m_kind = kind;
}

// A second report replaces the first, but the count shows both: two pixmaps leave one stored and
// Reports() at 2.
void ToolClient::OnClipboardPixmap(const QPixmap& pixmap)
{
    ++m_reports;
    m_pixmap = pixmap;
}

void ToolClient::OnClipboardSceneItems(const std::string& items)
{
    ++m_reports;
    m_sceneItems = items;
}

QString KindName(ClipboardDataKind kind)
{
    switch (kind) {
    case ClipboardDataKind::NoData:
        return QStringLiteral("NoData");
    case ClipboardDataKind::Image:
        return QStringLiteral("Image");
    case ClipboardDataKind::SceneItems:
        return QStringLiteral("SceneItems");
    }
    // Reached by a value outside the enumeration: 7 gives "unknown kind 7".
    return QStringLiteral("unknown kind %1").arg(static_cast<int>(kind));
}

} // namespace PhotoUtilTool
