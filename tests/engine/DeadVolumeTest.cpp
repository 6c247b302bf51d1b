#include "engine/scanners/ContentWalk.h"
#include "engine/scanners/DuplicatesScanner.h"
#include "engine/scanners/RuvozEzazScanner.h"
#include "engine/scanners/TrashScanner.h"
#include "platform/machine/HomeFolder.h"
#include "shared/FileSystem.h"
#include "support/DeadVolumes.h"
#include "support/QtPrinters.h"
#include "support/WriteFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace harborlite;

namespace {

// Writes a file below `root`, its folders made; the room it takes.
qint64 writeFile(const QString& root, const QString& relative, const QByteArray& content)
{
    const QString file = root + "/" + relative;
    EXPECT_TRUE(test::writeFile(file, content)) << file.toStdString();
    return FS::allocatedSize(file);
}

// Each test runs with a share of each of these types: FUSE clients of a
// server, those no list names among them.
class DeadVolume : public ::testing::TestWithParam<const char*> {
protected:
    // Runs `body` with a home, ~/mnt/server in it a share of this type whose
    // server went away, mounted in the real mount table.
    void inAHomeWithADeadShare(const std::function<void(const QString& home)>& body) const
    {
        test::belowDeadVolumes({"home/mnt/server"},
                               [&body](const QString& root) {
                                   const QString home = root + "/home";
                                   const platform::Seam<QString>::Override homeFolder(platform::homeFolder(), home);
                                   body(home);
                               },
                               {QString::fromUtf8(GetParam())});
    }
};

} // namespace

INSTANTIATE_TEST_SUITE_P(NetworkTypes, DeadVolume,
                         ::testing::Values("fuse.sshfs", "fuse.gcsfuse", "fuse.s3fs", "fuse.smbnetfs", "fuse"),
                         [](const ::testing::TestParamInfo<const char*>& type) {
                             std::string name = type.param;
                             std::replace(name.begin(), name.end(), '.', '_');
                             return name;
                         });

// A user's share at ~/mnt/server whose server went away, mounted in the real
// mount table: the Trash Bins scan lists the home's Trash and ends, its look
// at the mounted volumes passing the share by (no request ever reaches its
// server).
TEST_P(DeadVolume, TheTrashScanEndsWithoutLookingBelowIt)
{
    inAHomeWithADeadShare([](const QString& home) {
        writeFile(home, ".local/share/Trash/files/old.txt", QByteArray(4096, 't'));
        writeFile(home, ".local/share/Trash/info/old.txt.trashinfo", "[Trash Info]\nPath=/old.txt\n");

        const CategoryResult trash = TrashScanner().scan({}, {});
        ASSERT_EQ(trash.groups.size(), 1);
        EXPECT_EQ(trash.groups[0].title, "Trash");
        ASSERT_EQ(trash.groups[0].items.size(), 1);
        EXPECT_EQ(trash.groups[0].items[0].displayName, "old.txt");
    });
}

// The same share: the size of the home, a listing of ~/mnt, the content
// scans' walk, the duplicates search and the disk map of the home all end,
// and none of them looks below the share.
TEST_P(DeadVolume, EveryWalkOfTheHomeEndsWithoutLookingBelowIt)
{
    inAHomeWithADeadShare([](const QString& home) {
        const QByteArray copy(4096, 'c');
        const qint64 first = writeFile(home, "Documents/copy-1.bin", copy);
        const qint64 second = writeFile(home, "mnt/copy-2.bin", copy);

        EXPECT_EQ(FS::size(home), first + second);
        EXPECT_EQ(FS::children(home + "/mnt", {.includingHidden = true}), QStringList{home + "/mnt/copy-2.bin"});

        QStringList met;
        ContentWalk walk({});
        walk.walk(home, [&](const ContentEntry& entry) {
            met << entry.path.mid(home.size() + 1);
            return true;
        });
        EXPECT_EQ(met, (QStringList{"Documents", "Documents/copy-1.bin", "mnt", "mnt/copy-2.bin"}));

        // One set of copies, its oldest file kept out of the list.
        const CategoryResult duplicates = DuplicatesScanner(1, QStringList{home}).scan({}, {});
        EXPECT_EQ(duplicates.itemCount(), 1);

        EXPECT_EQ(RuvozEzazScanner(1, 4).buildTree(home).size, first + second);
    });
}
