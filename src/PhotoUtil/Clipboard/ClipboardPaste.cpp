/*
 * Runs one paste: the walk reads the sources in order, and one that delivers has answered the
 * client itself, leaving two outcomes to answer here.
 */
#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ClipboardSources_p.h"

#include <QPixmap>

namespace Vexaro::PhotoUtil {

void GetClipboardData(IClipboardUser& client, const Util::ImageUtils& converter)
{
    SourceReads reads(client);
    const ClipboardSource* decided = WalkPaste([&reads](const ClipboardSource& source) { return source.read(reads); });
    if (decided == nullptr) {
        // Tells the client that no source delivered.
        client.OnClipboardPixmap(QPixmap());
    } else if (decided->Has(SourceRule::GivesFrame)) {
        client.OnClipboardPixmap(converter.FrameToPixmap(reads.frame));
    }
}

} // namespace Vexaro::PhotoUtil
