#pragma once

// The light framework's save-settings kinds. The registry holds one prototype
// of each kind a format offers; tests include this header to read and change
// the values that the settings carry.

#include <framework-lite/RefCounted.h>
#include <framework/FormatSettings.h>

#include <boost/intrusive_ptr.hpp>
#include <string>
#include <vector>

namespace Vexaro::Lite {

// Identifiers of the kinds the built-in registry uses.
namespace SettingsId {
inline const std::string JpegQuality = "JpegQuality";
inline const std::string PngCompression = "PngCompression";
inline const std::string WebpQuality = "WebpQuality";
inline const std::string TiffCompression = "TiffCompression";
} // namespace SettingsId

// A whole number within a range (a quality, a compression level).
class IntegerSaveSetting final : public RefCounted<PhotoUtil::IFormatSettings>
{
public:
    // The value is clamped into [minimum, maximum].
    IntegerSaveSetting(std::string id, int minimum, int maximum, int value);

    const std::string& GetSettingsId() const override { return m_id; }
    std::string Describe() const override;
    // Takes the value of this kind's prototype in the format's record; the
    // kind's own value stays when the format has no such prototype.
    void InitFromFormat(const PhotoUtil::FormatHelper::FormatPair& format) override;
    // Takes the value of another whole-number setting, clamped into this range;
    // throws Vexaro::Exception for any other kind of object.
    void InitFromSettings(const boost::intrusive_ptr<PhotoUtil::IFormatSettings>& settings) override;
    boost::intrusive_ptr<PhotoUtil::IFormatSettings> Clone() const override;

    int Value() const { return m_value; }
    void SetValue(int value);
    int Minimum() const { return m_minimum; }
    int Maximum() const { return m_maximum; }

private:
    std::string m_id;
    int m_minimum;
    int m_maximum;
    int m_value;
};

// One of a fixed list of named choices (a compression scheme).
class ChoiceSaveSetting final : public RefCounted<PhotoUtil::IFormatSettings>
{
public:
    // Throws Vexaro::Exception when the value is not one of the choices.
    ChoiceSaveSetting(std::string id, std::vector<std::string> choices, std::string value);

    const std::string& GetSettingsId() const override { return m_id; }
    std::string Describe() const override;
    void InitFromFormat(const PhotoUtil::FormatHelper::FormatPair& format) override;
    // Takes the value of another choice setting when it is one of this one's
    // choices; throws Vexaro::Exception otherwise.
    void InitFromSettings(const boost::intrusive_ptr<PhotoUtil::IFormatSettings>& settings) override;
    boost::intrusive_ptr<PhotoUtil::IFormatSettings> Clone() const override;

    const std::string& Value() const { return m_value; }
    // Throws Vexaro::Exception when the value is not one of the choices.
    void SetValue(const std::string& value);
    const std::vector<std::string>& Choices() const { return m_choices; }

private:
    std::string m_id;
    std::vector<std::string> m_choices;
    std::string m_value;
};

} // namespace Vexaro::Lite
