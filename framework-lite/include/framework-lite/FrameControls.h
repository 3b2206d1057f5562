#pragma once

// Scoped test controls of the light framework's frames, loader and effects.
// Only tests include this header. Each control changes the framework's behaviour
// while it lives and puts the previous state back when it is destroyed, so
// controls nest. They are not thread-safe: tests set them on the test's thread.

#include <framework/PixFmt.h>

#include <optional>
#include <string>
#include <vector>

namespace Vexaro::Lite {

// Restricts the frame factory to the given pixel formats: GetSupportedPixFmts lists
// only those the framework really has, and creating a frame of any other format
// throws Vexaro::Exception.
class ScopedSupportedPixFmts
{
public:
    explicit ScopedSupportedPixFmts(std::vector<PixFmt> formats);
    ~ScopedSupportedPixFmts();
    ScopedSupportedPixFmts(const ScopedSupportedPixFmts&) = delete;
    ScopedSupportedPixFmts& operator=(const ScopedSupportedPixFmts&) = delete;

private:
    std::optional<std::vector<PixFmt>> m_previous;
};

// Where an armed ScopedThrow raises its exception.
enum class ThrowSite
{
    FrameCreation, // IFactoryDataVideo::CreateFrame and DataVideoFF::Create
    PlaneCopy,     // Proc::CopyPlane
    Loader,        // PhotoUtil::ImageLoader::LoadFrame
    Decoding,      // the decoding effect's GetOutput
    LoaderSetup,   // the PhotoUtil::ImageLoader constructor
};

// What an armed ScopedThrow raises.
enum class ThrownKind
{
    FrameworkWithDescription,    // Vexaro::Exception carrying the text as TagDescription
    FrameworkWithoutDescription, // Vexaro::Exception without a description
    StdException,                // std::runtime_error with the text
    NonStandard,                 // Lite::NonStandardError, not derived from std::exception
};

// The exception type of ThrownKind::NonStandard.
struct NonStandardError
{
    std::string text;
};

// Makes every call that reaches the site throw the chosen exception while it lives.
// Arming a site again replaces the earlier kind and text until the inner control ends.
class ScopedThrow
{
public:
    ScopedThrow(ThrowSite site, ThrownKind kind, std::string text = "Injected failure");
    ~ScopedThrow();
    ScopedThrow(const ScopedThrow&) = delete;
    ScopedThrow& operator=(const ScopedThrow&) = delete;

    struct Armed
    {
        ThrownKind kind;
        std::string text;
    };

private:
    ThrowSite m_site;
    std::optional<Armed> m_previous;
};

// What the effect factory hands out.
enum class EffectMode
{
    Normal,                   // the real effects
    NoEffect,                 // CreateEffect returns an empty pointer
    WithoutDecodingInterface, // CreateEffect returns an effect that is no IEffectVideoIO
};

class ScopedEffectFactoryMode
{
public:
    explicit ScopedEffectFactoryMode(EffectMode mode);
    ~ScopedEffectFactoryMode();
    ScopedEffectFactoryMode(const ScopedEffectFactoryMode&) = delete;
    ScopedEffectFactoryMode& operator=(const ScopedEffectFactoryMode&) = delete;

private:
    EffectMode m_previous;
};

} // namespace Vexaro::Lite
