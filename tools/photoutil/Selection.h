#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace PhotoUtilTool {

// Who owns the X server's CLIPBOARD selection, asked over a connection of the
// tool's own. Qt's ownsClipboard() is no answer to that: when another program
// clears the clipboard (sets no owner), Qt 5 still says this process owns it.
class SelectionOwner
{
public:
    // Connects to DISPLAY; without X11 support or a server, Owner() knows nothing.
    SelectionOwner();
    ~SelectionOwner();
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;

    // The owner's window, 0 when nobody owns the clipboard; nothing when the
    // server cannot be asked.
    std::optional<uint32_t> Owner();

    // Sets no owner, as xsel --clear does (the owner is told it lost the
    // clipboard). False when the server cannot be asked.
    bool Clear();

private:
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace PhotoUtilTool
