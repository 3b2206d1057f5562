// The application-private pixmap type and the two clipboard constants.
#include "ClipboardTestSupport.h"

#include <cctype>
#include <gtest/gtest.h>
#include <limits>

namespace PhotoUtilTest {
namespace {

using Vexaro::PhotoUtil::PreferredNativeFormats;
using Vexaro::PhotoUtil::PrivatePixmapMimeType;
using Vexaro::PhotoUtil::SceneItemsMimeType;

// The length is checked beside the text, so the name and its 35 characters are pinned separately
// and an edit to one literal alone fails the test.
TEST(ClipboardConstants, SceneItemsTypeIsTheSuitesOwn)
{
    EXPECT_EQ(SceneItemsMimeType, QStringLiteral("application/x-vexaro-pe-scene-items"));
    EXPECT_EQ(SceneItemsMimeType.size(), 35);
}

TEST(ClipboardConstants, OnePreferredNativeFragmentNamingPng)
{
    // An ASSERT, because front() on an empty list is undefined. The fragment itself is 12
    // characters long: the semicolon, value, the equals sign, and PNG in its two quotes.
    ASSERT_EQ(PreferredNativeFormats.size(), 1);
    EXPECT_EQ(PreferredNativeFormats.front(), QStringLiteral(";value=\"PNG\""));
    EXPECT_EQ(PreferredNativeFormats.front().size(), 12);
}

struct TypeCase
{
    // Serves as the printed value and, with other characters turned into underscores, as the
    // test's name. Two labels must therefore still differ after that change.
    const char* label;
    const char* nameUtf8;
    int32_t number;
    const char* expectedUtf8;
};

// GoogleTest finds this overload by argument lookup and prints the label instead of the raw bytes
// of the struct.
void PrintTo(const TypeCase& c, std::ostream* out)
{
    *out << c.label;
}

// The number is written in plain decimal with its sign. A negative one thus gives two dashes in a
// row, the separator and then the minus: -3 after Editor becomes Editor--3.
const TypeCase TypeCases[] = {
    {"number 3", "Editor", 3, "application/x-vexaro-Editor-3-pixmap"},
    {"number -3", "Editor", -3, "application/x-vexaro-Editor--3-pixmap"},
    {"number 0", "Editor", 0, "application/x-vexaro-Editor-0-pixmap"},
    {"no leading zeros", "Editor", 7, "application/x-vexaro-Editor-7-pixmap"},
    {"largest number", "Editor", std::numeric_limits<int32_t>::max(), "application/x-vexaro-Editor-2147483647-pixmap"},
    {"smallest number", "Editor", std::numeric_limits<int32_t>::min(),
     "application/x-vexaro-Editor--2147483648-pixmap"},
    {"empty name", "", 4, "application/x-vexaro--4-pixmap"},
    {"non-ASCII name", "Bildb\xc3\xa4r \xe5\x86\x99\xe7\x9c\x9f", 1,
     "application/x-vexaro-Bildb\xc3\xa4r \xe5\x86\x99\xe7\x9c\x9f-1-pixmap"},
    // A placeholder inside the name is text, not a second place for the number.
    {"name holding %2", "a%2b", 5, "application/x-vexaro-a%2b-5-pixmap"},
    {"name holding %1", "%1", 6, "application/x-vexaro-%1-6-pixmap"},
    {"name like the scene-items type", "pe-scene-items", 0, "application/x-vexaro-pe-scene-items-0-pixmap"},
};

class PrivateType : public ::testing::TestWithParam<TypeCase>
{
};

TEST_P(PrivateType, NameThenNumberThenSuffix)
{
    const TypeCase& c = GetParam();
    StrictClient client;
    ExpectIdentity(client, 1, c.nameUtf8, c.number);
    const QString type = PrivatePixmapMimeType(client);
    EXPECT_EQ(type, QString::fromUtf8(c.expectedUtf8));
    // Even a client named pe-scene-items stays apart from the scene-items type, because the number
    // and the suffix still follow its name.
    EXPECT_NE(type, SceneItemsMimeType);
}

INSTANTIATE_TEST_SUITE_P(Clients, PrivateType, ::testing::ValuesIn(TypeCases),
                         [](const ::testing::TestParamInfo<TypeCase>& info) {
                             std::string name;
                             for (const char* p = info.param.label; *p != '\0'; ++p) {
                                 // Test names may hold letters, digits and underscores, so "number
                                 // -3" becomes number__3. The cast matters because isalnum is
                                 // undefined for a negative char.
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             }
                             return name;
                         });

// The two clients share their name, so the number alone has to keep one from taking the other's
// private pixmap for its own.
TEST(PrivateTypeClients, DifferingOnlyInNumberGetDifferentTypes)
{
    StrictClient first;
    StrictClient second;
    ExpectIdentity(first, 1, "Editor", 1);
    ExpectIdentity(second, 1, "Editor", 2);
    EXPECT_NE(PrivatePixmapMimeType(first), PrivatePixmapMimeType(second));
}

} // namespace
} // namespace PhotoUtilTest
