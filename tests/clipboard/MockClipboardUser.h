#pragma once

// The host's client object as a strict mock: shared by the in-process and the
// cross-process clipboard suites.

#include "PhotoUtil/Clipboard/Clipboard.h"

#include <QPixmap>
#include <cstdint>
#include <gmock/gmock.h>
#include <string>

namespace PhotoUtilTest {

class MockClipboardUser : public Vexaro::PhotoUtil::IClipboardUser
{
public:
    MOCK_METHOD(void, OnClipboardHasData, (Vexaro::PhotoUtil::ClipboardDataKind kind), (override));
    MOCK_METHOD(void, OnClipboardPixmap, (const QPixmap& pixmap), (override));
    MOCK_METHOD(void, OnClipboardSceneItems, (const std::string& items), (override));
    MOCK_METHOD(int32_t, GetApplicationNumber, (), (override));
    MOCK_METHOD(std::string, GetApplicationName, (), (override));
};

// Any call the test did not expect fails it: exactly one callback per probe and paste.
using StrictClient = ::testing::StrictMock<MockClipboardUser>;

} // namespace PhotoUtilTest
