#include "support/OrdinaryUser.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace harborlite;

// A test acting as an ordinary user has Qt's runtime folder in a place of its
// own, which it owns and no one else may enter: given none, Qt would make
// runtime-<user> in the run's temporary folder and leave it there.
TEST(OrdinaryUser, TheTestHasARuntimeFolderOfItsOwn)
{
    test::asOrdinaryUser([] {
        const QString given = qEnvironmentVariable("XDG_RUNTIME_DIR");
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(given).constData(), &st), 0) << given.toStdString();
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation), given);
    });
}
