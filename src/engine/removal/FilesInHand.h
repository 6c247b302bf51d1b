#pragma once

#include "platform/files/FileDescriptor.h"

#include <QString>

#include <list>
#include <mutex>
#include <vector>

#include <sys/stat.h>

namespace harborlite {

// The files that shreds are overwriting at this moment, where the
// application's end reaches them. A shred holds its file here while it
// overwrites it and passes a gate before each chunk; the end cuts: the gate
// closes for good, so no chunk starts after it, and the end is told of every
// file still held, of the chunk under way if there was one, and of what the
// file was before. Between two chunks a held file has its length and date, so
// only a chunk under way at the cut leaves something to put back: the kernel
// dates a write when it starts, and a chunk over the slack of the last block
// lengthens the file until it is cut back. Shared by the removals' workers
// and the end; nothing here waits on a file system.
class FilesInHand {
    // One file held.
    struct Entry {
        int fd = -1;
        struct stat before { };
        qint64 total = 0;
        qint64 overwritten = 0;
        qint64 writing = 0;
    };

public:
    // A shred's hold on one file, from before its first chunk to its flush.
    class Hold {
    public:
        // Holds the file open at `fd`, as `before` says it was, with `total`
        // bytes to overwrite. With no `hand`, nothing holds it and every chunk
        // may start.
        Hold(FilesInHand* hand, int fd, const struct stat& before, qint64 total);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        // Whether a chunk of `size` bytes may be written now: not once the end
        // has cut.
        bool startChunk(qint64 size);
        // The chunk started last is written, and the file has its length and
        // date back.
        void chunkDone();
        // Lets the file go once it is overwritten and flushed: false when the
        // end cut while it was held, and nothing more may be done to it (the
        // end has said what it holds). The hold lets go when it goes too.
        bool letGo();

    private:
        FilesInHand* hand_;
        std::list<Entry>::iterator entry_;
        bool held_ = false;
    };

    // A file held when the end cut.
    struct Cut {
        // A descriptor of the file of its own.
        platform::FileDescriptor file;
        // Where the file is, as the kernel names it now.
        QString path;
        // Its length and modification time before the shred.
        off_t length = 0;
        struct timespec modified { };
        // The bytes of the chunks written whole, of `total` to overwrite.
        qint64 overwritten = 0;
        qint64 total = 0;
        // The bytes of the chunk under way; 0 between two chunks.
        qint64 writing = 0;
    };

    // Closes the gate for good and answers every file held now.
    std::vector<Cut> cut();

private:
    std::mutex mutex_;
    bool cut_ = false;
    std::list<Entry> entries_;
};

} // namespace harborlite
