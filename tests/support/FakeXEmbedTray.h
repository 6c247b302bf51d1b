#pragma once

#include "platform/desktop/XEmbedTray.h"

namespace harborlite::test {

// An XEmbed tray the test starts and ends, announced as a display would.
class FakeXEmbedTray : public platform::XEmbedTray {
public:
    explicit FakeXEmbedTray(bool present)
        : XEmbedTray(std::nullopt)
    {
        setPresent(present);
    }

    void setPresent(bool present) { settle(present ? State::present : State::absent); }
};

} // namespace harborlite::test
