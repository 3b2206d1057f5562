#pragma once

// What the X11 suites work with: the clipboard suites' client and checks, the
// waits that keep serving, and the client's private type as the other
// processes of the exchange see it.

#include "PasteProcess.h"
#include "ServeWhile.h"

#include "clipboard/ClipboardTestSupport.h"

#include <QString>

namespace PhotoUtilTest {

// The private pixmap type of ClientName and ClientNumber, as written on the wire.
inline const QString OwnPrivateType = QStringLiteral("application/x-vexaro-Editor-3-pixmap");

} // namespace PhotoUtilTest
