/*
 * Holds the update state that the interface observes and drives the checks. check fetches the feed
 * through requestFeed; on success it stores the check time and publishes available_ when the
 * release qualifies. checkIfDue runs check only when the stored time and the automatic setting
 * allow it, and checkNow wraps check to record a ManualResult. skip and remindLater put the
 * published release away, and the open methods hand only web locations to the settings opener. The
 * defaults store keeps the three keys below across runs, and isChecking_ brackets each request.
 */
#include "quorvanekit/UpdateChecker.h"

#include "platform/machine/Clock.h"
#include "shared/DefaultsStore.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <utility>

namespace harborlite {

namespace {

const QString kAutomaticallyChecksKey = QStringLiteral("QuorvaneKit.update.automaticallyChecks");
const QString kLastCheckKey = QStringLiteral("QuorvaneKit.update.lastCheck");
const QString kSkippedBuildKey = QStringLiteral("QuorvaneKit.update.skippedBuild");

QString versionOf(const QJsonObject& information)
{
    const QJsonValue value = information.value(QStringLiteral("CFBundleShortVersionString"));
    // A missing or non-string version reads as "0".
    return value.isString() ? value.toString() : QStringLiteral("0");
}

qint64 buildOf(const QJsonObject& information)
{
    const QJsonValue value = information.value(QStringLiteral("CFBundleVersion"));
    // A build that is not a decimal integer, such as "12a", reads as 0, so any feed build above 0
    // counts as newer.
    return value.isString() ? platform::decimalInteger(value.toString()).value_or(0) : 0;
}

// The feed's location when the build names a server to ask (an http or https
// site with a host); empty otherwise, and then no check ever asks anyone.
QUrl feedOf(const QuorvaneConfiguration& configuration)
{
    const QUrl& site = configuration.siteURL;
    const bool web = site.scheme() == QLatin1String("https") || site.scheme() == QLatin1String("http");
    // An empty QUrl here makes hasUpdateSite() false for the checker's whole life, since feedURL_
    // is set only in the constructor.
    return site.isValid() && web && !site.host().isEmpty() ? configuration.updateFeedURL() : QUrl();
}

double secondsSince1970(const QDateTime& date)
{
    // Whole seconds with the milliseconds kept as the fraction, the same unit in which
    // kLastCheckKey is stored and compared.
    return static_cast<double>(date.toMSecsSinceEpoch()) / 1000.0;
}

bool isWebLocation(const QUrl& url)
{
    const QString scheme = url.scheme();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

} // namespace

QJsonObject UpdateChecker::mainBundleInformation()
{
    return {
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(HARBORLITE_VERSION)},
        {QStringLiteral("CFBundleVersion"), QStringLiteral(HARBORLITE_BUILD_NUMBER)},
    };
}

UpdateChecker::UpdateChecker(const QuorvaneConfiguration& configuration, const QJsonObject& bundleInformation,
                             DefaultsStore& defaults, platform::OperatingSystemVersion systemVersion, Settings settings,
                             QObject* parent)
    : Observable(parent)
    , defaults_(defaults)
    , currentVersion_(versionOf(bundleInformation))
    , currentBuild_(buildOf(bundleInformation))
    , feedURL_(feedOf(configuration))
    , systemVersion_(systemVersion)
    , settings_(std::move(settings))
    , network_(std::make_unique<QNetworkAccessManager>())
{
    // An opener passed in Settings is kept; only an empty one is replaced.
    if (!settings_.opener) {
        settings_.opener = [](const QUrl& url, std::function<void(const platform::OpenFailure&)> failed) {
            return platform::openUrl(url, {}, std::move(failed));
        };
    }
}

UpdateChecker::~UpdateChecker() = default;

bool UpdateChecker::automaticallyChecks() const
{
    // When nothing is stored, checks are on.
    return defaults_.boolean(kAutomaticallyChecksKey).value_or(true);
}

void UpdateChecker::setAutomaticallyChecks(bool checks)
{
    defaults_.setValue(kAutomaticallyChecksKey, checks);
    // Both signals follow the store, so observers already read the new value.
    emit objectWillChange();
    emit didChange();
}

void UpdateChecker::checkIfDue(std::function<void()> done)
{
    const double lastCheck = defaults_.doubleValue(kLastCheckKey);
    // With a last check at 1,000,000 and the clock at 1,050,000, the difference is 50,000, below
    // 86,400, so the check is recent. A stored time ahead of the clock gives a negative difference
    // and also counts as recent. A stored 0 is never recent.
    const bool recent = lastCheck > 0 && secondsSince1970(platform::now()) - lastCheck < interval;
    if (!hasUpdateSite() || !automaticallyChecks() || recent) {
        if (done) {
            done();
        }
        return;
    }
    check(false, [done = std::move(done)](const CheckResult&) {
        if (done) {
            done();
        }
    });
}

void UpdateChecker::check(bool ignoringSkip, std::function<void(CheckResult)> done)
{
    // A build without a site asks no one and finds nothing, storing nothing.
    if (!hasUpdateSite()) {
        if (done) {
            done(std::optional<AppUpdate>());
        }
        return;
    }
    // Set before the request and cleared in its callback on both the failure and the success path.
    publish(isChecking_, true);
    requestFeed(*network_, feedURL_, settings_.limits, [this, ignoringSkip, done = std::move(done)](FeedResult result) {
        CheckResult outcome = std::optional<AppUpdate>();
        if (auto* error = std::get_if<FeedError>(&result)) {
            outcome = *error;
        } else {
            const AppUpdate& update = std::get<AppUpdate>(result);
            // The time is stored only on success, so after a failure checkIfDue tries again at its
            // next call.
            defaults_.setValue(kLastCheckKey, secondsSince1970(platform::now()));
            // With our build at 41 and the feed at 42, a skipped build of 42 keeps the release
            // back unless ignoringSkip is set, while a skipped build of 41 lets it through.
            const bool qualifies = update.build > currentBuild_ && canRun(update)
                && (ignoringSkip || defaults_.integerValue(kSkippedBuildKey) < update.build);
            std::optional<AppUpdate> offered = qualifies ? std::optional<AppUpdate>(update) : std::nullopt;
            // A release that does not qualify publishes none, clearing any release offered
            // earlier.
            publish(available_, offered);
            outcome = std::move(offered);
        }
        publish(isChecking_, false);
        if (done) {
            done(std::move(outcome));
        }
    });
}

void UpdateChecker::checkNow(std::function<void()> done)
{
    // Without a site there is no outcome to record: the sheet says the build
    // has no update site, never that a check failed.
    if (feedURL_.isEmpty()) {
        if (done) {
            done();
        }
        return;
    }
    check(true, [this, done = std::move(done)](const CheckResult& result) {
        if (const auto* error = std::get_if<FeedError>(&result)) {
            // A failure records the feed error's description; a successful check records
            // updateAvailable or upToDate depending on whether a release qualified.
            publish(lastManualResult_, ManualResult::failed(error->description));
        } else if (std::get<std::optional<AppUpdate>>(result)) {
            publish(lastManualResult_, ManualResult::updateAvailable());
        } else {
            publish(lastManualResult_, ManualResult::upToDate());
        }
        if (done) {
            done();
        }
    });
}

void UpdateChecker::clearManualResult()
{
    publish(lastManualResult_, std::nullopt);
}

bool UpdateChecker::canRun(const AppUpdate& update) const
{
    if (!update.minimumSystemVersion) {
        return true;
    }
    // No minimum means any system can run it. A minimum of "12.x" reads as 12.0.0 and is compared
    // major first, so 12.1.0 passes.
    return systemVersion_ >= platform::versionFromText(*update.minimumSystemVersion);
}

void UpdateChecker::skip(const AppUpdate& update)
{
    defaults_.setValue(kSkippedBuildKey, update.build);
    // A different release that is currently available stays; only the skipped build is stored.
    if (available_ == update) {
        publish(available_, std::nullopt);
    }
}

void UpdateChecker::remindLater()
{
    publish(available_, std::nullopt);
}

bool UpdateChecker::openDownload(const AppUpdate& update)
{
    return open(update.downloadUrl);
}

bool UpdateChecker::openReleaseNotes(const AppUpdate& update)
{
    // Release notes first, then the page, then the download location.
    return open(update.releaseNotesUrl.value_or(update.pageUrl.value_or(update.downloadUrl)));
}

QString UpdateChecker::openFailureTitle(const QUrl& url)
{
    // Only the host is shown, not the full location.
    return tr("Could not open %1").arg(url.host());
}

bool UpdateChecker::open(const QUrl& url)
{
    // A location that is not http or https never reaches the opener. The failure callback holds a
    // QPointer, so a checker destroyed before the opener reports back is not touched.
    return isWebLocation(url)
        && settings_.opener(url, [self = QPointer<UpdateChecker>(this), url](const platform::OpenFailure& failure) {
               if (self) {
                   emit self->openFailed(url, failure.description());
               }
           });
}

} // namespace harborlite
