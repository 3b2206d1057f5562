/*
 * Implements two kinds of save settings, a bounded integer and a choice from a fixed list. Both
 * can take their value from a format's prototype or from other settings of their own kind, through
 * shared templates that finish in SetValue, so the receiver's own limits apply to copied values
 * too. An integer out of range is clamped, whereas an unknown choice throws.
 */
#include <framework-lite/SaveSettings.h>

#include <framework/Exception.h>

#include <boost/exception/info.hpp>

#include <algorithm>
#include <utility>

namespace Vexaro::Lite {

namespace {

[[noreturn]] void Fail(const std::string& description)
{
    throw Exception() << TagDescription(description);
}

// The prototype of the given kind in a format's record, or none.
template <class Kind> const Kind* PrototypeOf(const PhotoUtil::FormatHelper::FormatPair& format, const std::string& id)
{
    for (const PhotoUtil::FormatSettingsEntry& entry : format.second.defaultSettings) {
        // The cast gives null for an empty prototype or one of the other kind, so such entries are
        // skipped even if the id is the same.
        const auto* prototype = dynamic_cast<const Kind*>(entry.prototype.get());
        if (prototype && prototype->GetSettingsId() == id) {
            return prototype;
        }
    }
    return nullptr;
}

std::string NameOf(const boost::intrusive_ptr<PhotoUtil::IFormatSettings>& settings)
{
    return settings ? "\"" + settings->GetSettingsId() + "\"" : std::string("no settings");
}

// Both kinds take their value from their own kind only: the format's prototype
// of that id, or other settings of that kind.
template <class Kind> void TakeFromFormat(Kind& setting, const PhotoUtil::FormatHelper::FormatPair& format)
{
    // A format without a matching prototype leaves the value as it was; it is not an error.
    if (const Kind* prototype = PrototypeOf<Kind>(format, setting.GetSettingsId())) {
        setting.SetValue(prototype->Value());
    }
}

template <class Kind>
void TakeFromSettings(Kind& setting, const boost::intrusive_ptr<PhotoUtil::IFormatSettings>& settings)
{
    // Null settings also end up here as a failed cast, and NameOf words the message for them. Ids
    // are not compared, so the value may come from settings with another id.
    const auto* other = dynamic_cast<const Kind*>(settings.get());
    if (!other) {
        Fail("Settings \"" + setting.GetSettingsId() + "\" cannot take their value from " + NameOf(settings));
    }
    setting.SetValue(other->Value());
}

} // namespace

// Bounds may come in either order, since std::clamp needs the lower one first: 9 and 0 give the
// range 0 to 9.
IntegerSaveSetting::IntegerSaveSetting(std::string id, int minimum, int maximum, int value)
    : m_id(std::move(id)), m_minimum(std::min(minimum, maximum)), m_maximum(std::max(minimum, maximum)),
      m_value(m_minimum)
{
    SetValue(value);
}

void IntegerSaveSetting::SetValue(int value)
{
    // With a range of 0 to 100, 120 becomes 100 and -5 becomes 0.
    m_value = std::clamp(value, m_minimum, m_maximum);
}

std::string IntegerSaveSetting::Describe() const
{
    return m_id + "=" + std::to_string(m_value);
}

void IntegerSaveSetting::InitFromFormat(const PhotoUtil::FormatHelper::FormatPair& format)
{
    TakeFromFormat(*this, format);
}

void IntegerSaveSetting::InitFromSettings(const boost::intrusive_ptr<PhotoUtil::IFormatSettings>& settings)
{
    TakeFromSettings(*this, settings);
}

boost::intrusive_ptr<PhotoUtil::IFormatSettings> IntegerSaveSetting::Clone() const
{
    return new IntegerSaveSetting(m_id, m_minimum, m_maximum, m_value);
}

ChoiceSaveSetting::ChoiceSaveSetting(std::string id, std::vector<std::string> choices, std::string value)
    : m_id(std::move(id)), m_choices(std::move(choices))
{
    // The initial value is checked as well, so an empty list of choices makes construction throw.
    SetValue(value);
}

void ChoiceSaveSetting::SetValue(const std::string& value)
{
    // Checked before the assignment, so a rejected value leaves the previous one in place.
    if (std::find(m_choices.begin(), m_choices.end(), value) == m_choices.end()) {
        Fail("\"" + value + "\" is not a choice of the settings \"" + m_id + "\"");
    }
    m_value = value;
}

std::string ChoiceSaveSetting::Describe() const
{
    return m_id + "=" + m_value;
}

void ChoiceSaveSetting::InitFromFormat(const PhotoUtil::FormatHelper::FormatPair& format)
{
    TakeFromFormat(*this, format);
}

void ChoiceSaveSetting::InitFromSettings(const boost::intrusive_ptr<PhotoUtil::IFormatSettings>& settings)
{
    TakeFromSettings(*this, settings);
}

boost::intrusive_ptr<PhotoUtil::IFormatSettings> ChoiceSaveSetting::Clone() const
{
    return new ChoiceSaveSetting(m_id, m_choices, m_value);
}

} // namespace Vexaro::Lite
