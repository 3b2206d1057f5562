#pragma once

// Puts a decoded picture into a frame, as the loader and the decoding effect do.

#include <framework/DataVideo.h>
#include <framework/PixFmt.h>

#include <QImage>
#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace Vexaro::Lite {

// The picture converted to the first of the output formats that fits it: one that Qt
// has a layout for and the factory offers, and, when alpha is kept and the picture
// has alpha, one with an alpha channel. Reuses the offered frame when it already has
// that format and size. Throws Vexaro::Exception when no format fits.
boost::intrusive_ptr<Proc::IDataVideo> PictureToFrame(const QImage& picture, const std::vector<PixFmt>& outputFormats,
                                                      bool keepAlpha,
                                                      const boost::intrusive_ptr<Proc::IDataVideo>& reuse);

} // namespace Vexaro::Lite
