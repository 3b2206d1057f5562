#pragma once

// A device-independent bitmap read off the clipboard: the block fetched and
// locked through the native seam, then converted as DibConversion_p.h says.

#include "PhotoUtil/Clipboard/Native/DibConversion_p.h"

#include <framework/DataVideo.h>

#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <optional>

namespace Vexaro::PhotoUtil::Native {

// One clipboard format's bitmap as a frame; empty when the format is absent,
// yields no data or is refused, with *overBudget as ConvertDibBlock sets it.
// Called with the clipboard open.
boost::intrusive_ptr<Proc::IDataVideo> ReadDibFormat(uint32_t format,
                                                     std::optional<DibOverBudget>* overBudget = nullptr);

} // namespace Vexaro::PhotoUtil::Native
