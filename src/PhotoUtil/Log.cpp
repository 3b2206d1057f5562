/*
 * Builds the text of the oversized clipboard picture warning and hands it to Warning under a fixed
 * site, whatever this function's own position.
 */
#include "PhotoUtil/Log_p.h"

namespace Vexaro::PhotoUtil::Log {

void WarnPictureTooLarge(int64_t width, int64_t height, uint64_t budget)
{
    Warning(Sites::ClipboardPictureTooLarge, "Clipboard picture of " + std::to_string(width) + "x" +
                                                 std::to_string(height) + " pixels exceeds the decode budget of " +
                                                 std::to_string(budget) + " pixels; not decoded");
}

} // namespace Vexaro::PhotoUtil::Log
