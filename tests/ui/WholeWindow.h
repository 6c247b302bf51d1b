#pragma once

#include "WindowFixture.h"
#include "model/SystemTools.h"
#include "support/EventWait.h"
#include "ui/shell/RootView.h"
#include "ui/theme/Motion.h"

#include <QApplication>

namespace harborlite::test {

// A root view whose services do nothing and whose banners stay until dismissed.
inline RootView::Setup quietRootSetup()
{
    RootView::Setup setup;
    setup.services = {[](const QStringList&) {}, [](const QString&) { return QIcon(); }, {}};
    setup.bannerWait = [](QObject*, std::function<void()>) {};
    return setup;
}

// The whole window with everything a user can meet at its top showing: the
// update banner and the Full Disk Access card, motion reduced, the window
// active. Walk it with `eachScreen`.
struct WholeWindow {
    WindowFixture fixture;
    std::unique_ptr<RootView> root;

    WholeWindow()
    {
        Motion::setReduceMotion(true);
        fixture.access->store(false);
        fixture.makeModel();
        root = std::make_unique<RootView>(*fixture.model, quietRootSetup());
        fixture.makeAvailable();
        root->resize(1180, 780);
        root->show();
        QApplication::setActiveWindow(root.get());
        waitFor([&] { return root->isActiveWindow() && !fixture.model->systemTools().hasFullDiskAccess(); });
    }

    ~WholeWindow()
    {
        root.reset();
        Motion::setReduceMotion(std::nullopt);
    }

    WholeWindow(const WholeWindow&) = delete;
    WholeWindow& operator=(const WholeWindow&) = delete;

    // Shows each screen in turn and calls `look` on it.
    template <typename Look>
    void eachScreen(Look look)
    {
        for (Route route : Routes::allCases) {
            SCOPED_TRACE(rawValue(route).toStdString());
            fixture.model->setRoute(route);
            WindowFixture::settle();
            look();
        }
    }
};

} // namespace harborlite::test
