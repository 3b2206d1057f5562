// Without xcb the tool cannot ask the X server: it knows no owner and trusts Qt.
#include "Selection.h"

namespace PhotoUtilTool {

struct SelectionOwner::Connection
{
};

SelectionOwner::SelectionOwner() = default;
SelectionOwner::~SelectionOwner() = default;

std::optional<uint32_t> SelectionOwner::Owner()
{
    return std::nullopt;
}

bool SelectionOwner::Clear()
{
    return false;
}

} // namespace PhotoUtilTool
