/*
 * Walks the source table for a probe or a paste, asking a callback about each row and applying the
 * row's rules. The result pairs a flag with the deciding source; the flag is false when an Unknown
 * answer leaves the decision open.
 */
#include "PhotoUtil/Clipboard/ClipboardSources_p.h"

namespace Vexaro::PhotoUtil {

SourceChoice WalkProbe(const SourceQuestion& ask)
{
    // Two passes over one table: the private pixmap is asked before the scene items, although its
    // row comes later.
    for (const bool first : {true, false}) {
        for (const ClipboardSource& source : ClipboardSources()) {
            if (source.probeAnswer == ClipboardDataKind::NoData || source.Has(SourceRule::ProbedFirst) != first) {
                continue;
            }
            switch (ask(source)) {
            case SourceYield::Taken:
                return {true, &source};
            case SourceYield::Unknown:
                return {false, nullptr};
            case SourceYield::Nothing:
            case SourceYield::Vanished:
                break;
            }
        }
    }
    return {};
}

SourceChoice WalkPaste(const SourceQuestion& ask)
{
    // A frame source that answered Unknown may or may not have kept one.
    enum class Frame
    {
        None,
        Kept,
        Perhaps,
    } frame = Frame::None;
    const ClipboardSource* framed = nullptr;
    bool suiteFormatsGone = false;
    for (const ClipboardSource& source : ClipboardSources()) {
        if (source.Has(SourceRule::OnlyWithoutFrame) && frame != Frame::None) {
            // Whether this row is read at all hangs on the uncertain frame.
            if (frame == Frame::Perhaps) {
                return {false, nullptr};
            }
            continue;
        }
        if (source.Has(SourceRule::SuiteFormat) && suiteFormatsGone) {
            continue;
        }
        switch (ask(source)) {
        case SourceYield::Nothing:
            break;
        case SourceYield::Vanished:
            // Vanished scene items rule out the private pixmap, but the local file is still asked.
            suiteFormatsGone = suiteFormatsGone || source.Has(SourceRule::SuiteFormat);
            break;
        case SourceYield::Taken:
            if (!source.Has(SourceRule::GivesFrame)) {
                return {true, &source};
            }
            if (frame == Frame::None) {
                frame = Frame::Kept;
                framed = &source;
            }
            break;
        case SourceYield::Unknown:
            if (!source.Has(SourceRule::GivesFrame)) {
                return {false, nullptr};
            }
            // Not final yet: a later source that delivers outright, such as the preferred native
            // format, still decides for certain.
            if (frame == Frame::None) {
                frame = Frame::Perhaps;
            }
            break;
        }
    }
    if (frame == Frame::Perhaps) {
        return {false, nullptr};
    }
    // A null source here means that certainly nothing was delivered or kept.
    return {true, framed};
}

} // namespace Vexaro::PhotoUtil
