// The clipboard's owner asked of the X server itself, over xcb.
#include "Selection.h"

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace PhotoUtilTool {

// Owns the xcb connection, so that dropping the object disconnects it, also when the constructor
// gives up halfway.
struct SelectionOwner::Connection
{
    xcb_connection_t* connection = nullptr;
    xcb_atom_t clipboard = XCB_NONE;

    ~Connection()
    {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
    }
};

SelectionOwner::SelectionOwner()
{
    auto connection = std::make_unique<Connection>();
    // xcb_connect does not return null on failure; the error is asked for separately, and a failed
    // connection must still be disconnected, which the local object does on return.
    connection->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection->connection) != 0) {
        return;
    }
    const char name[] = "CLIPBOARD";
    // The 0 asks the server to create the atom if it does not exist yet. The reply is allocated by
    // xcb and must be freed here.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection->connection,
        xcb_intern_atom(connection->connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    if (atom == nullptr) {
        return;
    }
    connection->clipboard = atom->atom;
    std::free(atom);
    m_connection = std::move(connection);
}

SelectionOwner::~SelectionOwner() = default;

std::optional<uint32_t> SelectionOwner::Owner()
{
    if (!m_connection) {
        return std::nullopt;
    }
    xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
        m_connection->connection, xcb_get_selection_owner(m_connection->connection, m_connection->clipboard), nullptr);
    // No reply means the server could not be asked, which callers must tell apart from owner 0, a
    // clipboard that nobody owns.
    if (reply == nullptr) {
        return std::nullopt;
    }
    const uint32_t owner = reply->owner;
    std::free(reply);
    return owner;
}

bool SelectionOwner::Clear()
{
    if (!m_connection) {
        return false;
    }
    // True from here says that the server answered, not that the clipboard is still without an
    // owner.
    xcb_set_selection_owner(m_connection->connection, XCB_NONE, m_connection->clipboard, XCB_CURRENT_TIME);
    // The owner query after it is the round trip that makes the server act first.
    return Owner().has_value();
}

} // namespace PhotoUtilTool
