#pragma once

// The other application of an exchange: this test program started again with
// PasteProcessArgument. It probes and pastes once as the client it is told to
// be and reports what it heard.

#include "PhotoUtil/Clipboard/Clipboard.h"

#include <QImage>
#include <QString>
#include <optional>
#include <string>

namespace PhotoUtilTest {

inline constexpr const char* PasteProcessArgument = "--paste-process";

// The child's side: argv holds the argument, the name, the number and a file
// for the pasted pixels.
int RunPasteProcess(int argc, char** argv);

struct PasteReport
{
    bool ran = false;                      // the process finished and reported
    QString failure;                       // why not
    int probe = -1;                        // the ClipboardDataKind the probe answered
    int callbacks = 0;                     // answers to the paste: exactly one is right
    bool nullPixmap = true;                // when the paste delivered a pixmap
    QImage pixels;                         // its pixels, premultiplied ARGB32
    std::optional<std::string> sceneItems; // when the paste delivered scene items
};

// The parent's side: runs the child while this process keeps serving the
// clipboard through its event loop.
PasteReport PasteInAnotherProcess(const std::string& name, int32_t number);

} // namespace PhotoUtilTest
