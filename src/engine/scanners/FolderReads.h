#pragma once

#include "engine/scanners/DuplicateCandidate.h"
#include "engine/scanners/FolderChain.h"
#include "engine/scanners/ReadBuffer.h"
#include "shared/FolderTree.h"
#include "shared/IoThreads.h"

#include <QtGlobal>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

// Reading the duplicate search's candidates on the I/O threads, folder by folder.
namespace harborlite::FolderReads {

// Runs work(folderFd, file, scratch) for every file on the I/O threads, with
// one read buffer for each piece of the work, released when the piece ends
// (held for the rest of the scan, one per thread would add up). The files are
// taken in path order, the files of one folder together: opening each file by
// its own path would look all its folders up again for every file. They are
// cut into pieces of about equal cost, a fixed share for opening a file plus
// the bytes `bytesRead(file)` of it, so that a few folders of large files
// still spread over the threads, at most `mostThreads` of them.
template <typename BytesRead, typename Work>
void forEach(std::vector<DuplicateCandidate*>& files, int mostThreads, BytesRead bytesRead, Work work)
{
    constexpr qint64 kOpenCost = 32 * 1024;
    constexpr qint64 kLeastPiece = 4 * 1024 * 1024;
    std::sort(files.begin(), files.end(), [](const DuplicateCandidate* a, const DuplicateCandidate* b) {
        return a->entry->folder < b->entry->folder;
    });
    struct Run {
        std::string path;
        std::size_t begin;
        std::size_t end;
    };
    std::vector<Run> runs;
    qint64 total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i == 0 || files[i]->entry->folder != files[i - 1]->entry->folder) {
            runs.push_back({FS::FolderTree::path(*files[i]->entry->folder), i, i});
        }
        runs.back().end = i + 1;
        total += kOpenCost + bytesRead(*files[i]);
    }
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.path < b.path; });

    // Each piece is a stretch of the runs in path order: from (run, file) to
    // the start of the next piece.
    struct Piece {
        std::size_t run;
        std::size_t file;
    };
    const qint64 target = std::max(kLeastPiece, total / (qint64(std::min(mostThreads, IoThreads::budget())) * 4));
    std::vector<Piece> pieces;
    qint64 cost = target;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        for (std::size_t i = runs[r].begin; i < runs[r].end; ++i) {
            if (cost >= target) {
                pieces.push_back({r, i});
                cost = 0;
            }
            cost += kOpenCost + bytesRead(*files[i]);
        }
    }
    IoThreads::forEach(
        pieces.size(),
        [&](std::size_t k) {
            const Piece end = k + 1 < pieces.size() ? pieces[k + 1] : Piece{runs.size(), 0};
            FolderChain chain;
            ReadBuffer scratch;
            for (std::size_t r = pieces[k].run; r < std::min(end.run + 1, runs.size()); ++r) {
                const std::size_t first = r == pieces[k].run ? pieces[k].file : runs[r].begin;
                const std::size_t last = r == end.run ? end.file : runs[r].end;
                if (first >= last) {
                    continue;
                }
                const int folder = chain.open(runs[r].path);
                for (std::size_t i = first; i < last; ++i) {
                    work(folder, *files[i], scratch);
                }
            }
        },
        mostThreads);
}

} // namespace harborlite::FolderReads
