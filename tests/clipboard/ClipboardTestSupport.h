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

// Whether Qt's clipboard is Windows' (the Windows build's suites). What the
// tests see of it differs from the offscreen one's in two ways:
// - Qt tells of a change (QClipboard::dataChanged) when the event loop delivers
//   the update message the system posts to Qt's clipboard window as the change
//   ends, not inside the change itself;
// - the native layer's request for CF_DIBV5 or CF_DIB makes Qt render it from
//   this process's content, reading its image data.
bool OnWindowsClipboard();
// Delivers the change messages posted so far (nothing to do offscreen).
void DeliverClipboardChanges();

// A content whose own conduct a test examines (what is asked of it, what it
// throws, what vanishes): it acts so only once armed. Qt's Windows clipboard
// lists and reads a content itself when it is put (OLE is offered every format
// it converts to), which is no call of the library's.
class ArmedContent : public QMimeData
{
public:
    bool Armed() const { return m_armed; }
    void Arm() { m_armed = true; }

private:
    bool m_armed = false;
};
// Hands the content to the clipboard, then arms it.
void PutArmed(ArmedContent* content);

} // namespace PhotoUtilTest
