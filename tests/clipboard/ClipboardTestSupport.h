#pragma once

// What the clipboard suites share: a strict mock host, a builder for clipboard
// contents, and pixel comparison that survives Qt's premultiplication.

#include "PhotoUtil/Clipboard/Clipboard.h"
#include "clipboard/MockClipboardUser.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <gmock/gmock.h>
#include <memory>
#include <string>

namespace PhotoUtilTest {

using Vexaro::PhotoUtil::ClipboardDataKind;
using Vexaro::PhotoUtil::IClipboardUser;

// The identity of the client in every suite unless a test says otherwise.
inline const std::string ClientName = "Editor";
inline constexpr int32_t ClientNumber = 3;

// The private pixmap type as the other side of the exchange spells it.
QString PrivateTypeFor(const std::string& name, int32_t number);

// Expects `times` identity queries, each the name and then the number.
void ExpectIdentity(StrictClient& client, int times, const std::string& name = ClientName,
                    int32_t number = ClientNumber);

// One probe; returns what the client heard.
ClipboardDataKind Probe(StrictClient& client);
// One paste expected to deliver a pixmap; returns it.
QPixmap PastePixmap(StrictClient& client);
// One paste expected to deliver scene items; returns them.
std::string PasteSceneItems(StrictClient& client);

// Pixels in one format, so that a picture compares equal to its pixmap.
QImage Pixels(const QImage& image);
QImage Pixels(const QPixmap& pixmap);

// Builds a clipboard content and hands it to the application's clipboard.
class Content
{
public:
    Content();
    Content& SceneItems(const QByteArray& bytes);
    Content& Data(const QString& type, const QByteArray& bytes);
    Content& ImageData(const QVariant& image);
    Content& Urls(const QList<QUrl>& urls);
    // Hands the content to the clipboard; the builder is empty afterwards.
    void Put();

private:
    std::unique_ptr<QMimeData> m_data;
};

void ClearClipboard();
const QMimeData* ClipboardContent();

} // namespace PhotoUtilTest
