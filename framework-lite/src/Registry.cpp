/*
 * Answers format lookups by name, extension or codec id, and lists a group's extensions, from
 * whatever content RegistryState holds at the moment of the call. Nothing from that content is
 * cached here, so swapped content shows at the next call. Found formats are returned as references
 * into it and must not be kept across a swap.
 */
#include "RegistryState.h"

#include <framework/Exception.h>

#include <boost/exception/info.hpp>
#include <framework/FormatConfig.h>
#include <framework/FormatRegistry.h>

#include <algorithm>
#include <cctype>

namespace Vexaro::PhotoUtil {

const std::string FormatHelper::FORMAT_JPEG = Lite::kJpegFormat;

namespace {

// What a lookup that matches nothing returns when it must not throw: an empty
// name, and no codec, so that a caller comparing the codec id sees none.
const FormatHelper::FormatPair& Missing()
{
    // Static because callers receive a reference to it, which has to stay valid after the lookup
    // returns.
    static const FormatHelper::FormatPair missing = [] {
        FormatHelper::FormatRecord record;
        record.codecId = Lite::kNoCodec;
        return FormatHelper::FormatPair(std::string(), record);
    }();
    return missing;
}

// The key is quoted in the message, as in: Unknown image format: "XYZ".
const FormatHelper::FormatPair& Miss(bool throwIfMissing, const char* what, const std::string& key)
{
    if (throwIfMissing) {
        throw Exception() << TagDescription(std::string(what) + ": \"" + key + "\"");
    }
    return Missing();
}

bool EqualIgnoringCase(const std::string& left, const std::string& right)
{
    // Sizes are compared first because this form of std::equal would read past the end of a
    // shorter right side. The lambda takes unsigned char since std::tolower is undefined for
    // negative values other than EOF.
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); });
}

const FormatHelper::FormatMap& Formats()
{
    return Lite::RegistryState().formats;
}

} // namespace

const FormatHelper::FormatPair& FormatHelper::GetFormatDescription(const std::string& name, bool throwIfMissing)
{
    const auto found = Formats().find(name);
    if (found != Formats().end()) {
        return *found;
    }
    return Miss(throwIfMissing, "Unknown image format", name);
}

const FormatHelper::FormatPair& FormatHelper::GetFormatDescriptionForExtension(const std::string& extension,
                                                                               bool throwIfMissing)
{
    // The first match in map order wins. Extensions are stored without a dot, so with the built-in
    // content "TIF" finds TIFF but ".tif" finds nothing.
    for (const FormatPair& format : Formats()) {
        const auto& extensions = format.second.extensions;
        if (std::any_of(extensions.begin(), extensions.end(),
                        [&](const std::string& candidate) { return EqualIgnoringCase(candidate, extension); })) {
            return format;
        }
    }
    return Miss(throwIfMissing, "No image format has the extension", extension);
}

const FormatHelper::FormatPair& FormatHelper::GetFormatDescriptionForCodec(const std::string& codecId,
                                                                           bool throwIfMissing)
{
    // "No codec" names no format, even though some formats have none.
    if (!codecId.empty() && codecId != Lite::kNoCodec) {
        // The comparison is exact, and the first format in map order wins if several share a
        // codec.
        for (const FormatPair& format : Formats()) {
            if (format.second.codecId == codecId) {
                return format;
            }
        }
    }
    return Miss(throwIfMissing, "No image format uses the codec", codecId);
}

std::vector<std::string> FormatHelper::GetSupportedFormatExtensionsForGroup(const std::string& group)
{
    const Lite::GroupLists& groups = Lite::RegistryState().groups;
    const auto found = groups.find(group);
    // An unknown group gives an empty list rather than an exception; a known one is returned as a
    // copy.
    return found != groups.end() ? found->second : std::vector<std::string>();
}

FormatHelper::const_iterator FormatHelper::begin()
{
    // Pairs with end(): both must be taken from the same content, so no swap may happen during an
    // iteration.
    return Formats().cbegin();
}

FormatHelper::const_iterator FormatHelper::end()
{
    return Formats().cend();
}

} // namespace Vexaro::PhotoUtil
