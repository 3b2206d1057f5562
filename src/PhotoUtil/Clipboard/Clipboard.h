#pragma once

#include <PhotoUtil/PhotoUtilExport.h>
#include <framework/QtImageUtils.h>

#include <QMetaObject>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>

namespace Vexaro::PhotoUtil {

/// What a paste would yield.
enum class ClipboardDataKind : int32_t
{
    NoData = 0,
    Image = 1,
    SceneItems = 2,
};

/// Implemented by the host; the clipboard functions report through it.
/// References passed in are valid only during the call.
class IClipboardUser
{
public:
    virtual void OnClipboardHasData(ClipboardDataKind kind) = 0;
    virtual void OnClipboardPixmap(const QPixmap& pixmap) = 0;
    virtual void OnClipboardSceneItems(const std::string& items) = 0;
    virtual int32_t GetApplicationNumber() = 0;
    virtual std::string GetApplicationName() = 0;
    virtual ~IClipboardUser() = default;
};

/// "application/x-vexaro-pe-scene-items".
PHOTOUTIL_EXPORT extern const QString SceneItemsMimeType;
/// Fragments of native format names whose image data the paste prefers to files.
PHOTOUTIL_EXPORT extern const QStringList PreferredNativeFormats;

/// The MIME type of this client's private pixmap.
PHOTOUTIL_EXPORT QString PrivatePixmapMimeType(IClipboardUser& client);

/// Puts the bytes on the clipboard as scene items. Does nothing without a Qt GUI
/// application; throws std::length_error for more bytes than a QByteArray holds.
PHOTOUTIL_EXPORT void CopyToClipboard(IClipboardUser& client, const std::string& sceneItems);
/// Puts pixmap on the clipboard, and privatePixmap (when not null) as this application's own PNG.
/// Does nothing when pixmap is null or there is no Qt GUI application.
PHOTOUTIL_EXPORT void CopyToClipboard(IClipboardUser& client, const QPixmap& pixmap, const QPixmap& privatePixmap);

/// Calls client.OnClipboardHasData exactly once.
PHOTOUTIL_EXPORT void CheckClipboardHasData(IClipboardUser& client);
/// Calls exactly one of client.OnClipboardSceneItems and client.OnClipboardPixmap, once.
PHOTOUTIL_EXPORT void GetClipboardData(IClipboardUser& client, const Util::ImageUtils& converter);

/// The largest picture, in pixels (width times height), that a probe or a paste
/// decodes from the clipboard: the private PNG, Qt's image data from another
/// program, a pasted file and a Windows bitmap are each measured from their
/// header first and passed over above it, with one WARNING record. The default
/// is 2^28 (16384x16384, 1 GiB as 32-bit pixels); UINT64_MAX lifts the limit.
/// It leaves Qt's own process-wide settings alone, and LoadFrame/LoadPixmap
/// calls of the host are never limited by it. May be called from any thread.
PHOTOUTIL_EXPORT void SetClipboardDecodeBudget(uint64_t pixels);
PHOTOUTIL_EXPORT uint64_t ClipboardDecodeBudget();

/// Calls callback on every clipboard change until the connection is disconnected.
/// An empty callback, or no Qt GUI application, gives an invalid connection.
PHOTOUTIL_EXPORT QMetaObject::Connection SubscribeOnClipboardDataChanged(std::function<void()> callback);

} // namespace Vexaro::PhotoUtil
