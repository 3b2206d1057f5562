// Building, defaulting and merging save settings, with settings objects that
// record every operation called on them.
#include "CatalogueNames.h"

#include <framework-lite/RefCounted.h>
#include <framework-lite/SaveSettings.h>

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>

namespace PhotoUtilTest {
namespace {

using Settings = boost::intrusive_ptr<IFormatSettings>;
using Calls = std::vector<std::string>;

// What happened to the test's settings objects.
struct Journal
{
    // In call order. Tests compare the whole vector, so an extra, missing or reordered call fails
    // them.
    Calls calls;
    // Recorders constructed and not yet destroyed, clones and prototypes included. It counts
    // objects, not pointers to them.
    int alive = 0;
    // Must equal the whole recorded text, arguments included, as in "qa'.InitFromFormat(Q)". It
    // stays set until a test overwrites it.
    std::string failAt; // a call that throws after being recorded
};

// Named objects: a clone of "x" is "x'". Reads of the identifier are not recorded.
class Recorder final : public Vexaro::Lite::RefCounted<IFormatSettings>
{
public:
    // Keeps a reference to the journal, which must therefore outlive the recorder and its clones:
    // the destructor still writes to it.
    Recorder(Journal& journal, std::string id, std::string name)
        : m_journal(journal), m_id(std::move(id)), m_name(std::move(name))
    {
        ++m_journal.alive;
    }
    ~Recorder() override { --m_journal.alive; }

    // Since this leaves no trace, the expected calls don't depend on how often the catalogue
    // compares identifiers.
    const std::string& GetSettingsId() const override { return m_id; }
    // Not recorded either, so Names() can inspect a result without changing the journal that is
    // compared next.
    std::string Describe() const override { return m_name; }
    // Changes nothing in the object. What it was initialised from shows only in the journal, never
    // in its name.
    void InitFromFormat(const FormatHelper::FormatPair& format) override
    {
        Record(m_name + ".InitFromFormat(" + format.first + ")");
    }
    void InitFromSettings(const Settings& settings) override
    {
        Record(m_name + ".InitFromSettings(" + (settings ? settings->Describe() : "null") + ")");
    }
    Settings Clone() const override
    {
        // Recorded before the copy is allocated: when this call is the one set to fail, no object
        // comes into being and the alive count doesn't move.
        Record(m_name + ".Clone");
        // The copy keeps the identifier and the journal and gets a longer name, so "qa" yields
        // "qa'". The returned intrusive_ptr owns it.
        return new Recorder(m_journal, m_id, m_name + "'");
    }

private:
    void Record(const std::string& call) const
    {
        // The entry is stored before the throw, so a failing call is the last one in the journal;
        // the exception test relies on that.
        m_journal.calls.push_back(call);
        if (call == m_journal.failAt) {
            throw std::runtime_error(call);
        }
    }

    Journal& m_journal;
    std::string m_id;
    std::string m_name;
};

// Empty pointers appear as "null" and so keep their position in the comparison.
Calls Names(const FormatSettingsList& list)
{
    Calls names;
    for (const Settings& settings : list) {
        names.push_back(settings ? settings->Describe() : "null");
    }
    return names;
}

// Formats:
//   Q (codec "qc", extension "q"): prototypes qa (id a) and qb (id b, linked to L)
//   N (codec "nc", extension "n"): no prototypes
//   M (codec "mc", extension "m"): mx (id x), my (id y, linked L1), mz (id z, linked L2)
//   E (codec "ec", extension "e"): an entry without prototype, then ea (id a)
class SaveSettings : public ::testing::Test
{
protected:
    // Makes six prototypes: two for Q, three for M and one for E. The baseline is read last, once
    // they all exist, so that tests can count just the objects they add.
    SaveSettings()
    {
        FormatHelper::FormatMap formats;
        // Each entry pairs a prototype with a link, the identifier of another kind whose object
        // can supply its values. Here qb can be initialised from an object with id "L", while qa
        // has no link.
        formats["Q"] = Format("qc", "q", {{Make("a", "qa"), ""}, {Make("b", "qb"), "L"}});
        formats["N"] = Format("nc", "n", {});
        formats["M"] = Format("mc", "m", {{Make("x", "mx"), ""}, {Make("y", "my"), "L1"}, {Make("z", "mz"), "L2"}});
        // The empty entry's link equals the identifier of the host objects used in the test, so a
        // catalogue that looked at links before checking for a prototype would be caught.
        formats["E"] = Format("ec", "e", {{Settings(), "a"}, {Make("a", "ea"), ""}});
        m_registry.emplace(formats);
        m_baseline = m_journal.alive;
    }

    Settings Make(const std::string& id, const std::string& name) { return new Recorder(m_journal, id, name); }

    // The codec and the extension differ from the format's name, which lets a test tell by which
    // of the three a function looks a format up.
    static FormatHelper::FormatRecord Format(const std::string& codec, const std::string& extension,
                                             std::vector<FormatSettingsEntry> entries)
    {
        FormatHelper::FormatRecord record;
        record.codecId = codec;
        record.extensions = {extension};
        record.defaultSettings = std::move(entries);
        return record;
    }

    // Declared before the registry and thus destroyed after it: recorders released with the
    // registry still count themselves out here.
    Journal m_journal;
    // Optional because the formats it is built from are put together only in the constructor's
    // body.
    std::optional<Vexaro::Lite::ScopedRegistryContent> m_registry;
    int m_baseline = 0; // the prototypes
};

// Pins the order as well as the outcome: each prototype is cloned and its clone initialised before
// the next entry is begun. The Init calls go to the primed names, so the shared prototypes stay
// unchanged.
TEST_F(SaveSettings, DefaultsAreFreshClonesInitialisedFromTheFormat)
{
    const FormatSettingsList current = {Make("a", "host-a")};
    const FormatSettingsList result = FormatHelperQt::GetSaveOptionsDefault("Q", current);
    EXPECT_EQ(Names(result), (Calls{"qa'", "qb'"}));
    // The host's object of the same kind does not count here: only links do.
    EXPECT_EQ(m_journal.calls, (Calls{"qa.Clone", "qa'.InitFromFormat(Q)", "qb.Clone", "qb'.InitFromFormat(Q)"}));
    EXPECT_EQ(Names(current), Calls{"host-a"});
}

TEST_F(SaveSettings, DefaultsTakeTheFirstLinkedObject)
{
    const Settings first = Make("L", "L#1");
    // Three near misses come before the match: an empty pointer, an id in lower case and one with
    // a trailing space. Links are compared exactly, and of the two objects with id "L" the one at
    // index 3 wins over the one at index 4.
    const FormatSettingsList current = {Settings(), Make("l", "lower"), Make("L ", "longer"), first, Make("L", "L#2")};
    const FormatSettingsList result = FormatHelperQt::GetSaveOptionsDefault("Q", current);
    EXPECT_EQ(Names(result), (Calls{"qa'", "qb'"}));
    EXPECT_EQ(m_journal.calls, (Calls{"qa.Clone", "qa'.InitFromFormat(Q)", "qb.Clone", "qb'.InitFromSettings(L#1)"}));
    EXPECT_EQ(Names(current), (Calls{"null", "lower", "longer", "L#1", "L#2"}));
    // Compares pointers, since an equal name alone wouldn't prove that the object is still the
    // same one.
    EXPECT_EQ(current[3], first);
}

TEST_F(SaveSettings, DefaultsOfAFormatWithoutPrototypesOrOfNoFormatAreEmpty)
{
    const FormatSettingsList current = {Make("a", "host-a"), Make("L", "L#1")};
    // "N" exists but has no prototypes. "q" is Q's extension and finds nothing because this
    // function goes by format name, whereas SetSaveSettings accepts it.
    for (const char* name : {"N", "Unknown", "", "q"}) {
        EXPECT_TRUE(FormatHelperQt::GetSaveOptionsDefault(name, current).empty()) << name;
    }
    EXPECT_TRUE(m_journal.calls.empty());
}

TEST_F(SaveSettings, AnEntryWithoutPrototypeIsPassedOver)
{
    // The same format is reached by name, by extension and by codec in these three checks, and
    // each path has to skip the empty entry.
    EXPECT_EQ(Names(FormatHelperQt::GetSaveOptionsDefault("E", {})), Calls{"ea'"});
    EXPECT_EQ(Names(FormatHelperQt::SetSaveSettings("e", {Make("a", "host-a")})), Calls{"host-a'"});
    EXPECT_EQ(Names(FormatHelperQt::FilterSaveOptions("ec", {Make("a", "host-a"), Make("b", "host-b")})),
              Calls{"host-b"});
}

TEST_F(SaveSettings, SetSaveSettingsClonesTheHostsOwnObjectUntouched)
{
    const Settings own = Make("a", "host-a#1");
    const FormatSettingsList current = {Settings(), own, Make("a", "host-a#2")};
    const FormatSettingsList result = FormatHelperQt::SetSaveSettings("q", current);
    EXPECT_EQ(Names(result), (Calls{"host-a#1'", "qb'"}));
    // The prototype qa is cloned even though the host's object then takes its place, and that host
    // clone gets no Init call, which would overwrite the host's values.
    EXPECT_EQ(m_journal.calls, (Calls{"qa.Clone", "host-a#1.Clone", "qb.Clone", "qb'.InitFromFormat(Q)"}));
    EXPECT_NE(result[0], own);
    EXPECT_EQ(current[1], own);
    // The clone of the prototype that the host's object replaced is gone.
    EXPECT_EQ(m_journal.alive, m_baseline + 2 + 2);
}

// For each entry the source is chosen in order: a host object of the same kind, then the first
// object its link names, then the format itself.
TEST_F(SaveSettings, SetSaveSettingsInitialisesFromALinkedObjectElseFromTheFormat)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> current; // id, name
        Calls calls;
        Calls result;
    };
    // In the third case the linked object stands first in the list and still loses to host-b. In
    // the last one "B" differs by case and "a " by a trailing space, so neither counts as a match
    // and both clones start from the format.
    const Case cases[] = {
        {{}, {"qa.Clone", "qa'.InitFromFormat(Q)", "qb.Clone", "qb'.InitFromFormat(Q)"}, {"qa'", "qb'"}},
        {{{"L", "L#1"}, {"L", "L#2"}},
         {"qa.Clone", "qa'.InitFromFormat(Q)", "qb.Clone", "qb'.InitFromSettings(L#1)"},
         {"qa'", "qb'"}},
        // Its own kind wins over the link.
        {{{"L", "L#1"}, {"b", "host-b"}},
         {"qa.Clone", "qa'.InitFromFormat(Q)", "qb.Clone", "host-b.Clone"},
         {"qa'", "host-b'"}},
        {{{"B", "upper"}, {"a ", "longer"}},
         {"qa.Clone", "qa'.InitFromFormat(Q)", "qb.Clone", "qb'.InitFromFormat(Q)"},
         {"qa'", "qb'"}},
    };
    for (const Case& c : cases) {
        // The journal belongs to the fixture and would otherwise carry the calls of the previous
        // case over. Make() records nothing, so building the list afterwards leaves it empty.
        m_journal.calls.clear();
        FormatSettingsList current;
        for (const auto& [id, name] : c.current) {
            current.push_back(Make(id, name));
        }
        const FormatSettingsList result = FormatHelperQt::SetSaveSettings("Q", current);
        EXPECT_EQ(Names(result), c.result);
        EXPECT_EQ(m_journal.calls, c.calls);
        for (const Settings& settings : result) {
            // A pointer from the host's list in the result would let a later change to one alter
            // the other.
            EXPECT_EQ(std::find(current.begin(), current.end(), settings), current.end()) << "shared, not cloned";
        }
    }
}

// "n" is a known extension whose format has no prototypes. The host's object isn't carried over,
// as results are built from the format's entries and not from the list.
TEST_F(SaveSettings, SetSaveSettingsForNoFormatIsEmpty)
{
    const FormatSettingsList current = {Make("a", "host-a")};
    EXPECT_TRUE(FormatHelperQt::SetSaveSettings("zz", current).empty());
    EXPECT_TRUE(FormatHelperQt::SetSaveSettings("", current).empty());
    EXPECT_TRUE(FormatHelperQt::SetSaveSettings("n", current).empty());
    EXPECT_TRUE(m_journal.calls.empty());
}

// At most one slot changes: x#1 at index 2 is replaced and x#2 stays. The empty journal shows that
// the object goes in without being cloned or initialised.
TEST_F(SaveSettings, SetFormatSettingReplacesTheFirstOfItsKindByTheObjectItself)
{
    const Settings given = Make("x", "new");
    FormatSettingsList list = {Settings(), Make("y", "y#1"), Make("x", "x#1"), Make("x", "x#2")};
    FormatHelperQt::SetFormatSettingForFormat(list, given, "M");
    EXPECT_EQ(Names(list), (Calls{"null", "y#1", "new", "x#2"}));
    EXPECT_EQ(list[2], given);
    EXPECT_TRUE(m_journal.calls.empty());
}

// The given object has id "w", which occurs in none of these lists, so replacement by kind can't
// apply and the links of the format decide.
TEST_F(SaveSettings, SetFormatSettingReplacesAnObjectOfTheFirstFoundLink)
{
    struct Case
    {
        const char* format;
        std::vector<std::pair<std::string, std::string>> list; // id, name
        Calls expected;
    };
    // With L2 at index 0 and L1 at index 1, the link L1 is searched through the whole list first,
    // so index 1 is replaced although index 0 would match the later link.
    const Case cases[] = {
        {"M", {}, {"new"}},
        {"M", {{"L1", "l1"}}, {"new"}},
        {"M", {{"o", "other"}, {"L2", "l2"}}, {"other", "new"}},
        // Entries are walked in order: y's link L1 comes before z's link L2.
        {"M", {{"L2", "l2"}, {"L1", "l1#1"}, {"L1", "l1#2"}}, {"l2", "new", "l1#2"}},
        // No link, or no format: appended.
        {"M", {{"o", "other"}}, {"other", "new"}},
        {"Unknown", {{"L1", "l1"}}, {"l1", "new"}},
        {"N", {{"L1", "l1"}}, {"l1", "new"}},
        // An entry without link names nothing, even an object whose id is empty.
        {"M", {{"", "empty-id"}}, {"empty-id", "new"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        FormatSettingsList list;
        for (const auto& [id, name] : c.list) {
            list.push_back(Make(id, name));
        }
        const Settings given = Make("w", "new");
        FormatHelperQt::SetFormatSettingForFormat(list, given, c.format);
        EXPECT_EQ(Names(list), c.expected);
        EXPECT_NE(std::find(list.begin(), list.end(), given), list.end()) << "the object itself, not a clone";
    }
    EXPECT_TRUE(m_journal.calls.empty());
}

// An empty given pointer is neither stored nor appended. An empty slot in the list is no match and
// no free place: "new" takes the slot of l1, found through the link L1, and index 0 stays null.
TEST_F(SaveSettings, SetFormatSettingPassesOverEmptyPointers)
{
    FormatSettingsList list = {Settings(), Make("L1", "l1")};
    FormatHelperQt::SetFormatSettingForFormat(list, Settings(), "M");
    EXPECT_EQ(Names(list), (Calls{"null", "l1"}));
    FormatHelperQt::SetFormatSettingForFormat(list, Make("w", "new"), "M");
    EXPECT_EQ(Names(list), (Calls{"null", "new"}));

    FormatSettingsList empty;
    FormatHelperQt::SetFormatSettingForFormat(empty, Settings(), "M");
    EXPECT_TRUE(empty.empty());
}

// The argument is an element of the list being changed, so the slot written may be the one read
// from. The first call puts x#2 in both slots; the second replaces slot 0 by its own content.
TEST_F(SaveSettings, SetFormatSettingWithAnObjectOfTheListItself)
{
    FormatSettingsList list = {Make("x", "x#1"), Make("x", "x#2")};
    const Settings second = list[1];
    FormatHelperQt::SetFormatSettingForFormat(list, list[1], "M");
    EXPECT_EQ(list, (FormatSettingsList{second, second}));
    FormatHelperQt::SetFormatSettingForFormat(list, list[0], "M");
    EXPECT_EQ(list, (FormatSettingsList{second, second}));
    // x#1 lost its last owner when its slot was overwritten. What remains beyond the prototypes is
    // one object, held by both slots and by the local pointer.
    EXPECT_EQ(m_journal.alive, m_baseline + 1);
}

TEST_F(SaveSettings, FilterRemovesTheCodecsKindsAndSharesTheRest)
{
    const FormatSettingsList list = {Make("a", "a#1"), Make("o", "o#1"),   Make("b", "b#1"), Settings(),
                                     Make("a", "a#2"), Make("A", "upper"), Make("o", "o#2")};
    const FormatSettingsList filtered = FormatHelperQt::FilterSaveOptions("qc", list);
    // Both objects of kind "a" and the one of kind "b" go, at indexes 0, 2 and 4. The empty
    // pointer and "A" stay, in their old order and as the same objects.
    EXPECT_EQ(filtered, (FormatSettingsList{list[1], list[3], list[5], list[6]}));
    EXPECT_EQ(list.size(), 7u);
    EXPECT_TRUE(m_journal.calls.empty());
}

TEST_F(SaveSettings, FilterKeepsEverythingForNoFormatOrNoKinds)
{
    const FormatSettingsList list = {Make("a", "a#1"), Settings(), Make("b", "b#1"), Make("x", "x#1")};
    // "nc" is a real codec without prototypes, and "QC" misses "qc" by case alone.
    for (const char* codec : {"zz", "", "none", "nc", "QC"}) {
        EXPECT_EQ(FormatHelperQt::FilterSaveOptions(codec, list), list) << codec;
    }
    EXPECT_EQ(FormatHelperQt::FilterSaveOptions("mc", list), (FormatSettingsList{list[0], list[1], list[2]}));
    EXPECT_TRUE(FormatHelperQt::FilterSaveOptions("qc", {}).empty());
}

// Whichever operation throws, the exception reaches the caller, the caller's
// list is as it was and nothing built so far is left alive.
TEST_F(SaveSettings, AThrowingOperationLeavesTheCallersListAsItWas)
{
    struct Case
    {
        const char* failAt;
        std::function<void(const FormatSettingsList&)> call;
    };
    // The failures fall at different stages. When qb.Clone or host-a.Clone throws, the clone qa'
    // already exists and must be released; when an Init call throws, the clone being initialised
    // must go as well.
    const Case cases[] = {
        {"qb.Clone", [](const FormatSettingsList& l) { FormatHelperQt::GetSaveOptionsDefault("Q", l); }},
        {"qa'.InitFromFormat(Q)", [](const FormatSettingsList& l) { FormatHelperQt::GetSaveOptionsDefault("Q", l); }},
        {"qb'.InitFromSettings(host-L)",
         [](const FormatSettingsList& l) { FormatHelperQt::GetSaveOptionsDefault("Q", l); }},
        {"host-a.Clone", [](const FormatSettingsList& l) { FormatHelperQt::SetSaveSettings("q", l); }},
        {"qb'.InitFromSettings(host-L)", [](const FormatSettingsList& l) { FormatHelperQt::SetSaveSettings("q", l); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failAt);
        const FormatSettingsList current = {Make("a", "host-a"), Settings(), Make("L", "host-L")};
        const FormatSettingsList before = current;
        m_journal.calls.clear();
        // Set anew for each case, before the call under test; neither Make() nor copying the list
        // records anything that could trigger it early.
        m_journal.failAt = c.failAt;
        EXPECT_THROW(c.call(current), std::runtime_error);
        ASSERT_FALSE(m_journal.calls.empty());
        // Being last also shows that nothing more was called on any settings object after the
        // throw.
        EXPECT_EQ(m_journal.calls.back(), c.failAt);
        EXPECT_EQ(current, before);
        // Only host-a and host-L are left beside the prototypes; the copy in "before" shares these
        // two and adds no objects.
        EXPECT_EQ(m_journal.alive, m_baseline + 2);
    }
}

// The merge over the built-in registry's real settings kinds.
TEST(SaveSettingsOfTheBuiltInRegistry, CarryTheHostsValuesAcrossFormats)
{
    using Vexaro::Lite::IntegerSaveSetting;
    FormatSettingsList jpeg = FormatHelperQt::GetSaveOptionsDefault("JPEG", {});
    ASSERT_EQ(Names(jpeg), Calls{"JpegQuality=90"});
    // 55 differs from the defaults 90 and 80, so each value checked below tells where it came
    // from. The cast to a reference throws if the setting is of another type.
    dynamic_cast<IntegerSaveSetting&>(*jpeg[0]).SetValue(55);

    // WebP quality follows the host's JPEG quality through its link.
    EXPECT_EQ(Names(FormatHelperQt::SetSaveSettings("webp", jpeg)), Calls{"WebpQuality=55"});
    EXPECT_EQ(Names(FormatHelperQt::GetSaveOptionsDefault("WebP", jpeg)), Calls{"WebpQuality=55"});
    EXPECT_EQ(Names(FormatHelperQt::SetSaveSettings("webp", {})), Calls{"WebpQuality=80"});

    // The host's own JPEG quality, as a copy of its own.
    const FormatSettingsList again = FormatHelperQt::SetSaveSettings("JPG", jpeg);
    ASSERT_EQ(Names(again), Calls{"JpegQuality=55"});
    EXPECT_NE(again[0], jpeg[0]);
    // Changing the copy to 10 must leave the host's 55 alone.
    dynamic_cast<IntegerSaveSetting&>(*again[0]).SetValue(10);
    EXPECT_EQ(Names(jpeg), Calls{"JpegQuality=55"});

    // A WebP quality set by the host stands in for its JPEG quality in the host's list.
    FormatSettingsList host = {jpeg[0], FormatHelperQt::GetSaveOptionsDefault("PNG", {}).at(0)};
    const FormatSettingsList webp = FormatHelperQt::SetSaveSettings("webp", {});
    // The host has no WebP quality, so WebP's link leads to the JPEG quality in slot 0, which is
    // replaced. The PNG setting in slot 1 is unrelated and stays.
    FormatHelperQt::SetFormatSettingForFormat(host, webp[0], "WebP");
    EXPECT_EQ(host, (FormatSettingsList{webp[0], host[1]}));

    EXPECT_EQ(Names(FormatHelperQt::FilterSaveOptions("png", host)), Calls{"WebpQuality=80"});
    EXPECT_EQ(Names(FormatHelperQt::FilterSaveOptions("webp", host)), Calls{"PngCompression=6"});
    // Both stay: the JPEG quality left this list when the WebP one took its slot, and neither
    // remaining kind belongs to this codec.
    EXPECT_EQ(Names(FormatHelperQt::FilterSaveOptions("mjpeg", host)), (Calls{"WebpQuality=80", "PngCompression=6"}));
}

} // namespace
} // namespace PhotoUtilTest
