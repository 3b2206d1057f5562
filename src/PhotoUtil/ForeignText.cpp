/*
 * Turns control characters in UTF-8 text into visible backslash escapes in one pass over the
 * bytes; everything else, malformed sequences included, is copied unchanged.
 */
#include "PhotoUtil/ForeignText_p.h"

namespace Vexaro::PhotoUtil {

namespace {

void AppendHex(std::string& out, const char* prefix, unsigned value, int digits)
{
    static const char Digits[] = "0123456789abcdef";
    out += prefix;
    // Highest digit first, padded with zeros: 0x1B with two digits shifts by 4, then by 0, and
    // gives "1b".
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
        out += Digits[(value >> shift) & 0xF];
    }
}

} // namespace

std::string EscapeForeignText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            AppendHex(out, "\\x", byte, 2);
        } else if (byte == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: CSI (U+009B) alone starts an escape sequence on many terminals.
            AppendHex(out, "\\u", static_cast<unsigned char>(utf8[i + 1]), 4);
            ++i;
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

} // namespace Vexaro::PhotoUtil
