#pragma once

// The largest picture the library decodes from the clipboard. Whatever another
// program offers can declare any size (a PNG of 2.6 MB may declare
// 30000x30000), so every clipboard source is measured from its header first and
// refused above this many pixels, before a byte is decoded.
//
// Standard library and the export macro only: the Windows bitmap reader is
// built on its own too.

#include <PhotoUtil/PhotoUtilExport.h>

#include <cstdint>

namespace Vexaro::PhotoUtil {

// 2^28 pixels: 16384x16384, 1 GiB as 32-bit pixels.
inline constexpr uint64_t DefaultClipboardDecodeBudget = uint64_t{1} << 28;

// The budget in force, in pixels, and its setting: the exported pair that
// Clipboard.h declares for hosts (which says what the budget covers), defined
// in DecodeBudget.cpp beside the value.
PHOTOUTIL_EXPORT void SetClipboardDecodeBudget(uint64_t pixels);
PHOTOUTIL_EXPORT uint64_t ClipboardDecodeBudget();

// Whether a picture of width x height fits the budget; a negative or zero side
// declares nothing to decode and fits.
bool FitsClipboardDecodeBudget(int64_t width, int64_t height);

} // namespace Vexaro::PhotoUtil
