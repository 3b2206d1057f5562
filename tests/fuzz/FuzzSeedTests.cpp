// Every seed of every fuzz target through the target's checks, so that a fault
// the seeds already show fails the unit suites, with or without sanitizers.
#include "catalogue/CanOpenFileCheck.h"
#include "dib/DibReadingCheck.h"
#include "paste/ClipboardPasteCheck.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace {

// Runs the seeds of the listed fuzz targets through the target's own check, first whole and then
// cut short. A check returns text describing what is wrong, so an empty string means a pass.
struct FuzzTarget
{
    const char* name;
    std::function<std::vector<QByteArray>()> seeds;
    std::function<std::string(const uint8_t*, std::size_t)> check;
};

const FuzzTarget Targets[] = {
    {"DibReading", PhotoUtilFuzz::DibReadingSeeds,
     [](const uint8_t* data, std::size_t size) { return PhotoUtilFuzz::CheckDibReading(data, size); }},
    {"ClipboardPaste", PhotoUtilFuzz::ClipboardPasteSeeds,
     [](const uint8_t* data, std::size_t size) { return PhotoUtilFuzz::CheckClipboardPaste(data, size); }},
    {"CanOpenFile", PhotoUtilFuzz::CanOpenFileSeeds, PhotoUtilFuzz::CheckCanOpenFile},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FuzzTarget's namespace;
// otherwise the parameter is printed as raw bytes.
void PrintTo(const FuzzTarget& target, std::ostream* out)
{
    *out << target.name;
}

class FuzzSeedTest : public ::testing::TestWithParam<FuzzTarget>
{
};

TEST_P(FuzzSeedTest, EverySeedPassesTheChecks)
{
    const std::vector<QByteArray> seeds = GetParam().seeds();
    // Without seeds the loop would check nothing and the test would pass.
    ASSERT_FALSE(seeds.empty());
    for (std::size_t index = 0; index < seeds.size(); ++index) {
        const QByteArray& seed = seeds[index];
        EXPECT_EQ(GetParam().check(reinterpret_cast<const uint8_t*>(seed.constData()), seed.size()), "")
            << "seed " << index;
    }
}

// Prefixes of a seed are inputs too: cut every seed everywhere.
TEST_P(FuzzSeedTest, EveryPrefixOfEverySeedPassesTheChecks)
{
    for (const QByteArray& seed : GetParam().seeds()) {
        // Seeds under 16 bytes are cut at each length. Longer ones are cut in steps, which keeps
        // it to 16 cuts at most: 100 bytes give a step of 7, so 0, 7 and on to 98.
        for (int length = 0; length < seed.size(); length += 1 + seed.size() / 16) {
            EXPECT_EQ(GetParam().check(reinterpret_cast<const uint8_t*>(seed.constData()), length), "")
                << "prefix of " << length << " bytes of " << seed.toHex().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzSeedTest, ::testing::ValuesIn(Targets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) { return info.param.name; });

} // namespace
