// The light framework's decoding effect and effect factory.

#include "support/ExceptionDescription.h"
#include "support/FrameTestUtils.h"
#include "support/TestFiles.h"

#include <framework-lite/FrameControls.h>
#include <framework/CoreManager.h>
#include <framework/Effects.h>
#include <framework/Exception.h>

#include <gtest/gtest.h>

namespace PhotoUtilTest {
namespace {

using namespace Vexaro;

// Returns null when the factory has no effect for the pair of class and implementation, or when a
// mode withholds it.
boost::intrusive_ptr<Proc::IOneInputEffectVideo> CreateDecodingEffect()
{
    return Core::CoreManager::Instance().GetEffectFactory()->CreateEffect(Proc::SettingsEffectVideoIO::CLASS_ID,
                                                                          Proc::ImplPhotoNames::OPENCV, {});
}

// Runs a whole decode on a new effect, with settings and input in place before the output is asked
// for. An empty result means the bytes gave no picture.
boost::intrusive_ptr<Proc::IDataVideo> Decode(const QByteArray& bytes)
{
    // The cast gives null both without an effect and without the decoding interface. The temporary
    // lives to the end of this statement, by which time effect holds its own reference.
    const boost::intrusive_ptr<Proc::IEffectVideoIO> effect =
        dynamic_cast<Proc::IEffectVideoIO*>(CreateDecodingEffect().get());
    if (!effect) {
        ADD_FAILURE() << "no decoding effect";
        return {};
    }
    effect->SetSettings(Proc::SettingsEffectVideoIO(Proc::SettingsEffectVideoIO::Decode, std::string()));
    // The blob refers to the caller's bytes without copying them, so they must outlive
    // GetOutput().
    effect->SetInput(Proc::BlobFF::Create(bytes.constData(), bytes.size()));
    // Passing in a real 1x1 frame instead of null lets callers see that a failed decode clears it.
    boost::intrusive_ptr<Proc::IDataVideo> frame = Proc::DataVideoFF::Create(PIX_FMT_BGRA, {1, 1, 1, 1});
    effect->GetOutput(frame);
    return frame;
}

TEST(EffectFactory, GivesADecodingEffectThatIsBothInterfaces)
{
    const auto effect = CreateDecodingEffect();
    ASSERT_TRUE(effect);
    EXPECT_NE(dynamic_cast<Proc::IEffectVideoIO*>(effect.get()), nullptr);
    const auto factory = Core::CoreManager::Instance().GetEffectFactory();
    EXPECT_FALSE(factory->CreateEffect("SomeOtherEffect", Proc::ImplPhotoNames::OPENCV, {}));
    EXPECT_FALSE(factory->CreateEffect(Proc::SettingsEffectVideoIO::CLASS_ID, "SomeOtherImplementation", {}));
}

// Checks after each scope that the mode before it is back: no effect after the inner one, the
// normal effect after the outer.
TEST(EffectFactory, ModesGiveNoEffectOrOneWithoutDecodingAndAreRestored)
{
    {
        Lite::ScopedEffectFactoryMode mode(Lite::EffectMode::NoEffect);
        EXPECT_FALSE(CreateDecodingEffect());
        {
            Lite::ScopedEffectFactoryMode inner(Lite::EffectMode::WithoutDecodingInterface);
            const auto effect = CreateDecodingEffect();
            ASSERT_TRUE(effect);
            EXPECT_EQ(dynamic_cast<Proc::IEffectVideoIO*>(effect.get()), nullptr);
            // It is still a working frame effect: it hands its input on.
            const auto input = Proc::DataVideoFF::Create(PIX_FMT_RGB24, {2, 2, 1, 1});
            effect->SetInput(input);
            boost::intrusive_ptr<Proc::IDataVideo> output;
            effect->GetOutput(output);
            // Same pointer, so the frame is passed through and not copied.
            EXPECT_EQ(output, input);
        }
        EXPECT_FALSE(CreateDecodingEffect());
    }
    EXPECT_NE(dynamic_cast<Proc::IEffectVideoIO*>(CreateDecodingEffect().get()), nullptr);
}

struct DecodeCase
{
    const char* qtFormat;
    QImage::Format pictureFormat;
    PixFmt expected;
};

class DecodingEffect : public ::testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodingEffect, DecodesEncodedBytesIntoAFrame)
{
    const QByteArray bytes = Encode(MakePattern(13, 5, GetParam().pictureFormat), GetParam().qtFormat);
    ASSERT_FALSE(bytes.isEmpty());
    const auto frame = Decode(bytes);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetPixFmt(), GetParam().expected);
    // Compared with Qt's reading of the same bytes, not with the pattern, because JPG does not
    // keep the pixels exactly.
    EXPECT_TRUE(FrameHoldsPicture(*frame, QImage::fromData(bytes).convertToFormat(QtLayout(GetParam().expected))));
}

// Alpha in the encoded picture decides between the PNG cases: ARGB32 decodes to BGRA, RGB32 to
// BGR24.
INSTANTIATE_TEST_SUITE_P(Formats, DecodingEffect,
                         ::testing::Values(DecodeCase{"PNG", QImage::Format_ARGB32, PIX_FMT_BGRA},
                                           DecodeCase{"PNG", QImage::Format_RGB32, PIX_FMT_BGR24},
                                           DecodeCase{"JPG", QImage::Format_RGB32, PIX_FMT_BGR24},
                                           DecodeCase{"BMP", QImage::Format_RGB888, PIX_FMT_BGR24}));

TEST(DecodingEffectOutput, IsEmptyWhenTheBytesDecodeToNothing)
{
    EXPECT_FALSE(Decode(QByteArray("not a picture at all")));
    EXPECT_FALSE(Decode(QByteArray()));
    QByteArray truncated = Encode(MakePattern(8, 8), "PNG");
    // A PNG has an 8-byte signature and a 25-byte header chunk, so 30 bytes end inside that chunk,
    // before any pixel data.
    truncated.truncate(30);
    EXPECT_FALSE(Decode(truncated));
}

TEST(DecodingEffectOutput, NeedsDecodeSettingsAndBytesNotFrames)
{
    const auto created = CreateDecodingEffect();
    const boost::intrusive_ptr<Proc::IEffectVideoIO> effect = dynamic_cast<Proc::IEffectVideoIO*>(created.get());
    ASSERT_TRUE(effect);
    boost::intrusive_ptr<Proc::IDataVideo> frame;
    // This call comes before any SetSettings(), so the missing settings are what it reports. The
    // refusals are told apart by their text.
    EXPECT_EQ(DescriptionOf([&] { effect->GetOutput(frame); }), "The effect has no settings");
    EXPECT_EQ(DescriptionOf([&] {
                  effect->SetSettings(Proc::SettingsEffectVideoIO(Proc::SettingsEffectVideoIO::Encode, "png"));
              }),
              "This effect only decodes");
    EXPECT_EQ(DescriptionOf([&] {
                  // Through the general interface a frame is a valid argument, so the refusal has
                  // to happen at run time.
                  created->SetInput(Proc::DataVideoFF::Create(PIX_FMT_BGRA, {1, 1, 1, 1}));
              }),
              "The decoding effect takes encoded bytes, not a frame");
}

TEST(DecodingEffectOutput, DecodingThrowControlReachesTheCaller)
{
    const QByteArray bytes = Encode(MakePattern(4, 4), "PNG");
    {
        Lite::ScopedThrow thrower(Lite::ThrowSite::Decoding, Lite::ThrownKind::FrameworkWithDescription, "decoder");
        EXPECT_EQ(DescriptionOf([&] { Decode(bytes); }), "decoder");
    }
    // The same bytes decode once the control is gone, so the exception came from the control and
    // not from the input.
    EXPECT_TRUE(Decode(bytes));
}

} // namespace
} // namespace PhotoUtilTest
