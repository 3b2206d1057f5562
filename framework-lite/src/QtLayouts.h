#pragma once

// The pixel formats whose memory layout Qt has as a QImage format.

#include <framework/PixFmt.h>

#include <QImage>

namespace Vexaro::Lite {

// The QImage format laid out in memory exactly as the PixFmt, or Format_Invalid.
QImage::Format QtFormatOf(PixFmt format);

} // namespace Vexaro::Lite
