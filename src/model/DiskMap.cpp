/*
 * Builds a size tree of a folder on a background worker and lists further directories on demand.
 * Each build gets a run from treeRuns_; progress and the finished tree come back through a
 * ProgressChannel and are dropped unless that run is still current. Listings of expanded
 * directories are kept by URL in expandedChildren_, and their URLs sit in expandingDirectories_
 * while they are in flight. One closing_ flag, set only by end(), stops every listing.
 */
#include "model/DiskMap.h"

#include "model/ProgressChannel.h"

namespace harborlite {

namespace {

using TreeChannel = ProgressChannel<DiskMap::TreeProgress, DiskNode>;

// Unread progress values kept for the GUI thread.
constexpr std::size_t treeProgressBuffer = 2;

} // namespace

// closing_ lives as long as the store and is shared by every listing it starts.
DiskMap::DiskMap(Engine engine, std::shared_ptr<BackgroundRunner> runner, QObject* parent)
    : Observable(parent)
    , engine_(std::move(engine))
    , closing_(std::make_shared<CancellationFlag>())
    , runner_(std::move(runner))
{
}

DiskMap::~DiskMap()
{
    end();
}

void DiskMap::end()
{
    treeRuns_.cancel();
    // The flag is never cleared, so after end() no listing result is published, even one already
    // finished.
    closing_->set();
}

void DiskMap::buildDiskTree(const QString& root)
{
    // A build requested while one runs is ignored, not queued.
    if (isBuildingTree_) {
        return;
    }
    // Listings from the previous tree are cleared along with the in-flight set before the new
    // build starts.
    assign(expandedChildren_, Listings{}, &DiskMap::expandedChildrenChanged);
    assign(expandingDirectories_, Locations{}, &DiskMap::expandingDirectoriesChanged);
    assign(isBuildingTree_, true, &DiskMap::isBuildingTreeChanged);
    assign(treeProgress_, TreeProgress{}, &DiskMap::treeProgressChanged);
    // Both channel callbacks capture this run's generation, so a later build makes this one's
    // progress and tree be dropped.
    const RunGeneration::Run run = treeRuns_.start();
    const quint64 generation = run.generation;
    auto channel = TreeChannel::open(
        treeProgressBuffer, this,
        [this, generation](TreeProgress value) {
            if (treeRuns_.isCurrent(generation)) {
                assign(treeProgress_, std::move(value), &DiskMap::treeProgressChanged);
            }
        },
        [this, generation](DiskNode tree) {
            // A stopped build holds only part of the folder, with a total that
            // is not the folder's: the map it would replace stays.
            if (!treeRuns_.isCurrent(generation) || treeRuns_.isCancelled()) {
                return;
            }
            // The tree is published before isBuildingTree_ turns false, so a view that sees the
            // build end finds the new tree.
            assign(diskTree_, std::optional<DiskNode>(std::move(tree)), &DiskMap::diskTreeChanged);
            assign(isBuildingTree_, false, &DiskMap::isBuildingTreeChanged);
        });
    // The worker gets the engine function, the shared channel and the cancellation test by value;
    // it never touches the store.
    runner_->start(TaskPriority::utility,
                   [build = engine_.buildDiskTree, root, channel, isCancelled = run.isCancelled()] {
                       channel->finish(build(
                           root,
                           [channel](double fraction, const QString& name) {
                               channel->send({fraction, name});
                           },
                           isCancelled));
                   });
}

void DiskMap::stopBuild()
{
    treeRuns_.cancel();
    // Building is reported over at once, without waiting for the worker; its partial tree is
    // discarded when it arrives.
    assign(isBuildingTree_, false, &DiskMap::isBuildingTreeChanged);
}

void DiskMap::expandChildren(const DiskNode& node)
{
    // Skips files, nodes the build already filled, directories already listed and ones whose
    // listing is in flight, so each directory is listed at most once.
    if (!node.isDirectory || !node.children.empty() || expandedChildren_.contains(node.url)
        || expandingDirectories_.contains(node.url)) {
        return;
    }
    // The set is copied, changed and assigned whole, so the change passes through assign and its
    // signal.
    Locations expanding = expandingDirectories_;
    expanding.insert(node.url);
    assign(expandingDirectories_, std::move(expanding), &DiskMap::expandingDirectoriesChanged);
    runner_->run(
        TaskPriority::utility, this,
        [list = engine_.listDirectory, url = node.url, closing = CancellationFlag::test(closing_)] {
            return list(url, closing);
        },
        [this, url = node.url](std::vector<DiskNode> nodes) {
            // The runner already drops the result when the store is gone; this also drops it after
            // end().
            if (closing_->isSet()) {
                return;
            }
            Listings listings = expandedChildren_;
            // Stores the listing under the URL and clears the in-flight mark only when the result
            // arrives.
            listings.insert_or_assign(url, std::move(nodes));
            assign(expandedChildren_, std::move(listings), &DiskMap::expandedChildrenChanged);
            Locations remaining = expandingDirectories_;
            remaining.erase(url);
            assign(expandingDirectories_, std::move(remaining), &DiskMap::expandingDirectoriesChanged);
        });
}

// Children come from the build first, then from an expanded listing; nullopt means not yet listed,
// unlike an empty listing.
std::optional<std::vector<DiskNode>> DiskMap::children(const DiskNode& node) const
{
    if (!node.children.empty()) {
        return node.children;
    }
    const auto found = expandedChildren_.find(node.url);
    if (found != expandedChildren_.end()) {
        return found->second;
    }
    return std::nullopt;
}

} // namespace harborlite
