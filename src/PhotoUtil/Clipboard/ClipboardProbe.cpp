#include "PhotoUtil/Clipboard/ClipWrapper.h"
#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ClipboardReaders.h"
#include "PhotoUtil/Log.h"

namespace Vexaro::PhotoUtil {

namespace {

// What a paste would yield. Loads no file and decodes no private pixmap: the
// host probes on every clipboard change, so only presence is tested, and Qt's
// image data, the dearest test, comes last.
ClipboardDataKind ProbeClipboard(IClipboardUser& client)
{
    LogClipboardFormats();
    if (HasClipboardFormat(PrivatePixmapMimeType(client))) {
        return ClipboardDataKind::Image;
    }
    if (HasClipboardFormat(SceneItemsMimeType)) {
        return ClipboardDataKind::SceneItems;
    }
    const QList<QUrl> urls = ReadClipboardUrls();
    for (const QUrl& url : urls) {
        if (IsOpenableLocalFile(url)) {
            return ClipboardDataKind::Image;
        }
    }
    if (HasNativeBitmap()) {
        return ClipboardDataKind::Image;
    }
    if (ReadClipboardImage().isValid()) {
        return ClipboardDataKind::Image;
    }
    Log::Verbose(Log::Sites::ClipboardDataNotValid, Log::VerboseDetails, "Clipboard data is not valid");
    return ClipboardDataKind::NoData;
}

} // namespace

void CheckClipboardHasData(IClipboardUser& client)
{
    client.OnClipboardHasData(ProbeClipboard(client));
}

} // namespace Vexaro::PhotoUtil
