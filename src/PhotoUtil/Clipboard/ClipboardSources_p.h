#pragma once

// The clipboard's sources, in the one order that both the probe and the paste
// follow. Each row names a source, says whether and how the probe counts it and
// how the paste reads it; the two walks below apply the rows' rules, so the
// order is written nowhere else. docs/clipboard.md lists the same names in the
// same order, and the fuzz check of the paste predicts through the same walks
// (once for each answer a source it cannot be sure of may give).
//
// Internal: not installed.

#include "PhotoUtil/Clipboard/Clipboard.h"
#include "PhotoUtil/Clipboard/ClipboardReaders_p.h"

#include <framework/DataVideo.h>

#include <QString>
#include <boost/intrusive_ptr.hpp>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vexaro::PhotoUtil {

// What one probe or one paste has found out so far.
class SourceReads
{
public:
    explicit SourceReads(IClipboardUser& client) : m_client(client) {}

    IClipboardUser& Client() { return m_client; }
    // The format list, asked for on first use: the own copy needs none.
    ClipboardReader& Reader();
    // The client's name and number, asked for once per call (the name first).
    const std::pair<std::string, int32_t>& Identity();
    // The private pixmap type of that identity.
    const QString& PrivateType();

    // The frame a paste keeps until no later source delivers first.
    boost::intrusive_ptr<Proc::IDataVideo> frame;

private:
    IClipboardUser& m_client;
    std::optional<ClipboardReader> m_reader;
    std::optional<std::pair<std::string, int32_t>> m_identity;
    std::optional<QString> m_privateType;
};

// What asking a source gave.
enum class SourceYield : uint8_t
{
    Nothing,  // not there, or nothing usable: the walk goes on
    Taken,    // the probe found it; the paste delivered it, or kept its frame
    Vanished, // listed, but gone by the time it was read
};

// The rules a row carries beside its place in the order.
namespace SourceRule {
inline constexpr uint8_t None = 0;
// One of the suite's own formats: once one of them vanishes before its read,
// the rest belong to the same copy and are passed over.
inline constexpr uint8_t SuiteFormat = 0x01;
// The probe tests it before every other source.
inline constexpr uint8_t ProbedFirst = 0x02;
// Read as a frame, which the paste converts only when no later source
// delivers first; the first frame kept is the one converted.
inline constexpr uint8_t GivesFrame = 0x04;
// Read only while no frame has been kept.
inline constexpr uint8_t OnlyWithoutFrame = 0x08;
} // namespace SourceRule

struct ClipboardSource
{
    const char* name;
    // The probe's answer when the source is there; NoData: the probe does not count it.
    ClipboardDataKind probeAnswer;
    uint8_t rules;
    // The probe's test: looks at the list, looks files up and asks the native
    // clipboard, but loads and decodes nothing. Null where the probe does not count it.
    bool (*present)(SourceReads& reads);
    // The paste's read: Taken once it has answered the client or kept its frame.
    SourceYield (*read)(SourceReads& reads);

    bool Has(uint8_t rule) const { return (rules & rule) != 0; }
};

// The sources in order.
const std::vector<ClipboardSource>& ClipboardSources();

using SourceQuestion = std::function<SourceYield(const ClipboardSource& source)>;

// Each walk gives the source that decides, or null when none does (NoData, a
// null pixmap).
// The probe: the counted sources, those probed first ahead of the others; the
// first that is there decides.
const ClipboardSource* WalkProbe(const SourceQuestion& ask);
// The paste: every source in order under its rules; the first that delivers
// decides, else the kept frame's source.
const ClipboardSource* WalkPaste(const SourceQuestion& ask);

} // namespace Vexaro::PhotoUtil
