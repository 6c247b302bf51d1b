/*
 * Builds the update row and mirrors UpdateChecker's state in it. The constructor fills the caption
 * once from the checker's version, build and feed host, wires the switch to setAutomaticallyChecks
 * and the button to checkNow, then calls refresh(). refresh() alone sets the switch, whether it
 * can be flipped, and the failure line, so it must run again whenever the checker changes.
 */
#include "ui/dashboard/UpdatesRow.h"

#include "quorvanekit/UpdateChecker.h"
#include "ui/components/GlassCompatButton.h"
#include "ui/components/RoleLabel.h"
#include "ui/components/SwitchToggle.h"
#include "ui/theme/TypeStyle.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <utility>

namespace harborlite {

QString UpdatesRow::caption(const QString& version, qint64 build, const QString& host)
{
    // An empty host picks the wording for a build that never checks.
    if (host.isEmpty()) {
        return QCoreApplication::translate("UpdatesRow",
                                           "Version %1 (%2) \u00B7 this build has no update site and never checks")
            .arg(version, QString::number(build));
    }
    return QCoreApplication::translate("UpdatesRow",
                                       "Version %1 (%2) \u00B7 checks %3 once a day, sending nothing about you")
        .arg(version, QString::number(build), host);
}

UpdatesRow::UpdatesRow(UpdateChecker& updates, std::function<void()> openSheet, QWidget* parent)
    : QWidget(parent)
    , updates_(updates)
    , openSheet_(std::move(openSheet))
{
    setObjectName(QStringLiteral("updatesRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new RoleLabel(tr("Updates"), Palette::ink(), TypeStyle::font(12, QFont::DemiBold), this);
    title->setObjectName(QStringLiteral("title"));
    caption_ = new RoleLabel(caption(updates_.currentVersion(), updates_.currentBuild(), updates_.feedURL().host()),
                             Palette::inkTertiary(), TypeStyle::font(10.5, QFont::Normal), this);
    caption_->setObjectName(QStringLiteral("caption"));
    caption_->setWordWrap(true);
    // An ignored width lets the wrapped text take the row's width instead of pushing it wider.
    caption_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    failure_ = new RoleLabel(QString(), Palette::danger(), TypeStyle::font(10.5, QFont::Medium), this);
    failure_->setObjectName(QStringLiteral("failure"));
    failure_->setWordWrap(true);
    failure_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Stays hidden until refresh() finds a failed manual result.
    failure_->hide();
    texts->addWidget(title);
    texts->addWidget(caption_);
    texts->addWidget(failure_);
    row->addLayout(texts, 1);
    row->addSpacing(8);

    automatic_ = new SwitchToggle(false, SwitchToggle::ControlSize::small, Palette::accent(), this);
    automatic_->setObjectName(QStringLiteral("automaticSwitch"));
    automatic_->setLabel(
        SwitchToggle::Label{tr("Check automatically"), TypeStyle::font(11, QFont::Normal), std::nullopt, QFont(), 1});
    // Flipping writes the preference at once; refresh() later sets the switch from what is stored.
    connect(automatic_, &SwitchToggle::flipped, this, [this](bool on) { updates_.setAutomaticallyChecks(on); });
    row->addWidget(automatic_, 0, Qt::AlignVCenter);

    checkNow_ = new GlassCompatButton(tr("Check Now"), false, Palette::accent(), this);
    checkNow_->setObjectName(QStringLiteral("checkNowButton"));
    connect(checkNow_, &QAbstractButton::clicked, this, &UpdatesRow::checkNow);
    row->addWidget(checkNow_, 0, Qt::AlignVCenter);
    refresh();
}

void UpdatesRow::checkNow()
{
    // Cleared first, so the previous manual outcome is gone before the sheet opens and the check
    // starts.
    updates_.clearManualResult();
    openSheet_();
    // The check runs on; the window never waits for it.
    updates_.checkNow();
}

void UpdatesRow::refresh()
{
    // A build that never checks has no automatic check to switch: the switch
    // shows it off and cannot be flipped, beside the caption saying why.
    const bool on = updates_.hasUpdateSite() && updates_.automaticallyChecks();
    // Set only on a change, so a refresh with nothing new leaves the switch alone.
    if (automatic_->isOn() != on) {
        automatic_->setOn(on);
    }
    automatic_->setEnabled(updates_.hasUpdateSite());
    const std::optional<UpdateChecker::ManualResult>& result = updates_.lastManualResult();
    // Only a failed result shows text; any other result, or none, leaves the label empty and
    // hidden.
    const bool failed = result && result->kind == UpdateChecker::ManualResult::Kind::failed;
    const QString text = failed ? result->description : QString();
    if (failure_->text() != text) {
        failure_->setText(text);
    }
    // Hidden matching failed means the label is in the wrong state: failed and hidden is shown,
    // not failed and visible is hidden.
    if (failure_->isHidden() == failed) {
        failure_->setVisible(failed);
    }
}

} // namespace harborlite
