#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ClipboardSources_p.h"
#include "PhotoUtil/Log_p.h"

namespace Vexaro::PhotoUtil {

// What a paste would yield. Loads no file and decodes nothing: the host probes
// on every clipboard change, so only the format list is looked at, and the
// URLs when there are some (each file is looked up, never opened).
void CheckClipboardHasData(IClipboardUser& client)
{
    SourceReads reads(client);
    reads.Reader().LogFormats();
    const ClipboardSource* decided = WalkProbe([&reads](const ClipboardSource& source) {
        return source.present(reads) ? SourceYield::Taken : SourceYield::Nothing;
    });
    if (decided == nullptr) {
        Log::Verbose(Log::Sites::ClipboardDataNotValid, Log::VerboseDetails, "Clipboard data is not valid");
        client.OnClipboardHasData(ClipboardDataKind::NoData);
        return;
    }
    client.OnClipboardHasData(decided->probeAnswer);
}

} // namespace Vexaro::PhotoUtil
