#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ClipboardReaders_p.h"
#include "PhotoUtil/Clipboard/Native/ClipWrapper_p.h"
#include "PhotoUtil/Log_p.h"

namespace Vexaro::PhotoUtil {

namespace {

// What a paste would yield. Loads no file and decodes nothing: the host probes
// on every clipboard change, so only the format list is looked at, and the
// URLs when there are some (each file is looked up, never opened).
ClipboardDataKind ProbeClipboard(IClipboardUser& client)
{
    ClipboardReader reader;
    reader.LogFormats();
    if (reader.HasFormat(PrivatePixmapMimeType(client))) {
        return ClipboardDataKind::Image;
    }
    if (reader.HasFormat(SceneItemsMimeType)) {
        return ClipboardDataKind::SceneItems;
    }
    const QList<QUrl> urls = reader.ReadUrls();
    for (const QUrl& url : urls) {
        if (IsOpenableLocalFile(url)) {
            return ClipboardDataKind::Image;
        }
    }
    if (HasNativeBitmap()) {
        return ClipboardDataKind::Image;
    }
    if (reader.HasImage()) {
        return ClipboardDataKind::Image;
    }
    LogNoImageData();
    Log::Verbose(Log::Sites::ClipboardDataNotValid, Log::VerboseDetails, "Clipboard data is not valid");
    return ClipboardDataKind::NoData;
}

} // namespace

void CheckClipboardHasData(IClipboardUser& client)
{
    client.OnClipboardHasData(ProbeClipboard(client));
}

} // namespace Vexaro::PhotoUtil
