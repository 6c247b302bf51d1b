#pragma once

namespace harborlite::platform {

// Whether a kind of tray is there to show the item, as one of the watches
// that follow the desktop's trays last heard.
enum class TrayPresence {
    // No answer yet.
    unknown,
    absent,
    present,
};

} // namespace harborlite::platform
