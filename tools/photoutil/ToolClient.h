#pragma once

#include "CommandLine.h"

#include <PhotoUtil/Clipboard/Clipboard.h>

#include <QPixmap>
#include <optional>
#include <string>

namespace PhotoUtilTool {

// The tool's clipboard client: answers the name and number given on the
// command line and keeps what the library reports.
class ToolClient final : public Vexaro::PhotoUtil::IClipboardUser
{
public:
    explicit ToolClient(const GlobalOptions& globals);

    void OnClipboardHasData(Vexaro::PhotoUtil::ClipboardDataKind kind) override;
    void OnClipboardPixmap(const QPixmap& pixmap) override;
    void OnClipboardSceneItems(const std::string& items) override;
    int32_t GetApplicationNumber() override { return m_number; }
    std::string GetApplicationName() override { return m_name; }

    // How many of the three report operations were called.
    int Reports() const { return m_reports; }
    const std::optional<Vexaro::PhotoUtil::ClipboardDataKind>& Kind() const { return m_kind; }
    const std::optional<QPixmap>& Pixmap() const { return m_pixmap; }
    const std::optional<std::string>& SceneItems() const { return m_sceneItems; }

private:
    std::string m_name;
    int32_t m_number;
    int m_reports = 0;
    std::optional<Vexaro::PhotoUtil::ClipboardDataKind> m_kind;
    std::optional<QPixmap> m_pixmap;
    std::optional<std::string> m_sceneItems;
};

// "NoData", "Image" or "SceneItems".
QString KindName(Vexaro::PhotoUtil::ClipboardDataKind kind);

} // namespace PhotoUtilTool
