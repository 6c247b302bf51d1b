#pragma once

#include "platform/machine/HomeFolder.h"
#include "platform/machine/MountTable.h"
#include "platform/machine/XdgDataHome.h"
#include "support/FixtureTree.h"
#include "support/Mounts.h"

#include <QStringList>

namespace harborlite::test {

// For as long as it lives: the home folder is the tree's "home", its data
// folder "home/.local/share", and the mount table lists `mountPoints` (the
// root alone unless told), as the removal's tests want their world.
struct FixtureHome {
    explicit FixtureHome(const FixtureTree& tree, const QStringList& mountPoints = {QStringLiteral("/")})
        : home(platform::homeFolder(), tree.path(QStringLiteral("home")))
        , data(platform::xdgDataHome(), tree.path(QStringLiteral("home/.local/share")))
        , mounts(platform::mountTable(), mountsAt(mountPoints))
    {
    }

    platform::Seam<QString>::Override home;
    platform::Seam<QString>::Override data;
    platform::Seam<QList<platform::MountEntry>>::Override mounts;
};

} // namespace harborlite::test
