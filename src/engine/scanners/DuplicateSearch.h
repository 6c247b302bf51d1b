#pragma once

#include "engine/safety/SafetyGuard.h"
#include "engine/scanners/Cancellation.h"
#include "engine/scanners/CategoryScanner.h"
#include "engine/scanners/DuplicateCandidate.h"
#include "engine/scanners/FolderChain.h"
#include "engine/scanners/IndexedFile.h"
#include "engine/scanners/NameStore.h"
#include "platform/files/PlannedLocation.h"
#include "shared/TreeWalker.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

namespace harborlite {

// One search of DuplicatesScanner, pass by pass: each pass narrows the
// groups the one before left. Runs on the scan's thread and hands its work
// to the process's I/O threads.
class DuplicateSearch {
public:
    // A set of identical files as checked last.
    struct CopySet {
        struct Member {
            QString path;
            qint64 modified; // milliseconds
            // The file as its contents were compared.
            platform::PlannedLocation::Seen seen;
        };
        qint64 sum = 0;
        qint64 size = 0;
        const IndexedFile* kept = nullptr;
        std::vector<Member> members; // the kept copy first
    };

    // Folder names whose contents are never searched (compared exactly).
    static constexpr std::array<std::string_view, 11> prunedNames = {
        "node_modules", ".git",     ".build",  ".venv", "venv",        "__pycache__",
        "Pods",         "Carthage", ".gradle", ".tox",  "DerivedData",
    };

    DuplicateSearch(qint64 minimumSize, const ProgressCallback& progress, const CancelPredicate& isCancelled);
    DuplicateSearch(const DuplicateSearch&) = delete;
    DuplicateSearch& operator=(const DuplicateSearch&) = delete;

    // The sets of copies below `roots`, largest first. What the search held
    // to find them is given back before it returns.
    std::vector<CopySet> run(const QStringList& roots);

private:
    using Group = std::vector<DuplicateCandidate*>;

    // A folder the search was asked for: as named, and its real path, walked
    // unless it is missing, not a folder or inside a root walked before.
    struct Root {
        QString named;
        QByteArray real;
        bool walked = false;
    };

    void index(const QStringList& roots);
    std::vector<IndexedFile*> distinctFiles();
    std::vector<Group> sizeBuckets(std::vector<IndexedFile*> entries);
    void reportStep(double start, size_t done, size_t count, const QString& text) const;
    void judge(DuplicateCandidate& file) const;
    void judgeBuckets(std::vector<Group>& bySize);
    std::vector<Group> compareSignatures(std::vector<Group> bySize);
    std::vector<Group> compareContents(std::vector<Group> bySignature);
    std::optional<CopySet> checkedSet(Group members, FolderChain& chain) const;
    std::vector<CopySet> checkedSets(const std::vector<Group>& byContent) const;
    void release();

    const qint64 minimumSize_;
    const ProgressCallback& progress_;
    Cancellation cancelled_;
    const SafetyGuard::Context context_;
    std::vector<Root> roots_;
    std::optional<FS::TreeWalker> walker_;
    std::vector<std::deque<IndexedFile>> found_;
    std::vector<NameStore> names_;
    std::vector<DuplicateCandidate> candidates_;
};

} // namespace harborlite
