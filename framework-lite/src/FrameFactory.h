#pragma once

// The frame factory's work, shared by IFactoryDataVideo and DataVideoFF::Create.

#include <framework/DataVideo.h>

#include <boost/intrusive_ptr.hpp>
#include <vector>

namespace Vexaro::Lite {

// The formats frames can be created in, as far as the test controls allow.
std::vector<PixFmt> SupportedPixFmts();

// A frame with zero-filled planes. Throws std::invalid_argument for a size that is not
// positive, Vexaro::Exception for a format the factory does not offer.
boost::intrusive_ptr<Proc::IDataVideo> CreateFrame(PixFmt format, const Conf::FrameInfo& info);

} // namespace Vexaro::Lite
