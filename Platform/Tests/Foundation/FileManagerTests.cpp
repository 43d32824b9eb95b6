/*
 * Exercises file operations on a real temporary folder: queries, creation, removal, moving,
 * copying, listing, reading, writing and atomic replacement. Calls that change something return an
 * optional error, so a false result means success and a true one means failure; calls that give
 * data return a result to be asked with ok(). Injected failures imitate a full disk, a refused
 * rename or a second filesystem, and are armed just before the call they should hit. Several tests
 * end by listing the folder, so that a leftover temporary file shows up.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/FileManager.h"

using namespace platform;

namespace {

// Gives each test an empty folder of its own, with helpers that take paths relative to it.
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/files-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        // Failures are armed for the whole class of operations, not for one test, so one that was
        // never used up would hit the next test. An error of 0 disarms the point.
        FileManager::injectFailure(FileManager::FaultPoint::write, 0);
        FileManager::injectFailure(FileManager::FaultPoint::rename, 0);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::string at(const std::string& relative) const { return root + "/" + relative; }
    // A fatal check in a helper ends only the helper: the test is marked as failed but its body
    // carries on.
    void write(const std::string& relative, const std::string& text) {
        ASSERT_FALSE(FileManager::writeData(at(relative), text).has_value());
    }
    // A failed read returns the error text in angle brackets, so a comparison with the expected
    // contents fails and shows the reason.
    std::string read(const std::string& path) {
        auto data = FileManager::contentsAtPath(path);
        if (!data.ok()) return "<" + data.error().description() + ">";
        return std::string(data.value().begin(), data.value().end());
    }
    // Names in the folder, sorted; shows leftover temporary files.
    std::vector<std::string> names(const std::string& folder) {
        // A listing that fails gives an empty list, the same as an empty folder.
        std::vector<std::string> result;
        auto list = FileManager::contentsOfDirectory(folder);
        if (list.ok())
            for (const auto& entry : list.value()) result.push_back(entry.name);
        return result;
    }

    std::string root;
};

TEST_F(FileManagerTest, QueriesTellKindsApartAndLinksAreSeenAsLinks) {
    write("file", "x");
    ASSERT_FALSE(FileManager::createDirectory(at("dir"), false));
    ASSERT_EQ(::symlink(at("dir").c_str(), at("linkToDir").c_str()), 0);
    ASSERT_EQ(::symlink(at("missing").c_str(), at("dangling").c_str()), 0);

    EXPECT_TRUE(FileManager::isRegularFile(at("file")));
    EXPECT_FALSE(FileManager::isDirectory(at("file")));
    EXPECT_TRUE(FileManager::isDirectory(at("dir")));
    // This query follows the link to the folder while the next one looks at the link itself, so
    // both are true for the same path.
    EXPECT_TRUE(FileManager::isDirectory(at("linkToDir")));
    EXPECT_TRUE(FileManager::isSymbolicLink(at("linkToDir")));
    // The link exists but its target does not: fileExists follows the link and says no, itemExists
    // looks at the link and says yes.
    EXPECT_FALSE(FileManager::fileExists(at("dangling")));
    EXPECT_TRUE(FileManager::itemExists(at("dangling")));
    EXPECT_FALSE(FileManager::fileExists(at("missing")));
    // The explicit length of 7 keeps the zero byte inside the string. Cut off there, the path
    // would be /tmp, which exists, so the answer must come from the whole string.
    EXPECT_FALSE(FileManager::fileExists(std::string("/tmp\0/x", 7)));
    EXPECT_FALSE(FileManager::fileExists(""));
}

TEST_F(FileManagerTest, CreateDirectoryRules) {
    // With false the missing parents "a" and "a/b" are not created, so the call fails; with true
    // they are.
    auto error = FileManager::createDirectory(at("a/b/c"), false);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "NSCocoaErrorDomain");
    EXPECT_EQ(error->code(), NSFileNoSuchFileError);

    EXPECT_FALSE(FileManager::createDirectory(at("a/b/c"), true));
    EXPECT_TRUE(FileManager::isDirectory(at("a/b/c")));
    EXPECT_FALSE(FileManager::createDirectory(at("a/b/c"), true));  // existing folder is fine
    // The same existing folder that passes with true is an error with false.
    EXPECT_EQ(FileManager::createDirectory(at("a/b/c"), false)->code(), NSFileWriteFileExistsError);

    write("plain", "x");
    // Even with true, a plain file does not count as the wanted folder, nor can it serve as a
    // parent in the next line.
    EXPECT_TRUE(FileManager::createDirectory(at("plain"), true));
    EXPECT_TRUE(FileManager::createDirectory(at("plain/sub"), true));
}

TEST_F(FileManagerTest, RemovalNeverFollowsLinksOutOfTheFolder) {
    // Outside the folder being removed: a folder with a file that must survive.
    ASSERT_FALSE(FileManager::createDirectory(at("outside"), false));
    write("outside/keep.txt", "precious");
    ASSERT_FALSE(FileManager::createDirectory(at("victim/deeper"), true));
    write("victim/file", "x");
    // Deleting through this link would empty the outside folder. The next link tries the same one
    // level deeper, with a file as its target.
    ASSERT_EQ(::symlink(at("outside").c_str(), at("victim/linkToOutside").c_str()), 0);
    ASSERT_EQ(::symlink(at("outside/keep.txt").c_str(), at("victim/deeper/linkToFile").c_str()), 0);
    // This one is removed under a name with a trailing slash, which in path look-up normally means
    // the folder behind the link.
    ASSERT_EQ(::symlink(at("outside").c_str(), at("topLink").c_str()), 0);

    EXPECT_FALSE(FileManager::removeItem(at("victim")));
    EXPECT_FALSE(FileManager::itemExists(at("victim")));
    // A link asked about is removed itself, also when written with a trailing slash.
    EXPECT_FALSE(FileManager::removeItem(at("topLink") + "/"));
    EXPECT_FALSE(FileManager::itemExists(at("topLink")));

    EXPECT_EQ(read(at("outside/keep.txt")), "precious");
}

TEST_F(FileManagerTest, RemovingWhatIsNotThereIsAnError) {
    auto error = FileManager::removeItem(at("nothing"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), "NSCocoaErrorDomain");
    EXPECT_EQ(error->code(), NSFileNoSuchFileError);
    // The outer error carries the Cocoa code and keeps the system's errno underneath, here ENOENT.
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->code(), ENOENT);
    // The root folder and a path ending in "." are refused with an error; the latter would name
    // the test's own folder.
    EXPECT_TRUE(FileManager::removeItem("/"));
    EXPECT_TRUE(FileManager::removeItem(at(".")));
}

TEST_F(FileManagerTest, MoveRefusesAnExistingDestinationAndKeepsBoth) {
    write("from", "new");
    write("to", "old");
    // A plain POSIX rename would silently replace the existing file, so the test checks the
    // contents of both files after the refusal.
    auto error = FileManager::moveItem(at("from"), at("to"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileWriteFileExistsError);
    EXPECT_EQ(read(at("from")), "new");
    EXPECT_EQ(read(at("to")), "old");
    EXPECT_EQ(FileManager::moveItem(at("absent"), at("x"))->code(), NSFileNoSuchFileError);
}

// A rename that fails with EXDEV takes the copy-then-rename path, for files and folders.
TEST_F(FileManagerTest, MoveAcrossFilesystemsThroughTheSeam) {
    write("file", "payload");
    ASSERT_FALSE(FileManager::createDirectory(at("tree/sub"), true));
    write("tree/sub/leaf", "leaf");
    // The target is relative, so the copied link leads to the leaf in the new tree and can still
    // be read once the old tree is gone.
    ASSERT_EQ(::symlink("sub/leaf", at("tree/link").c_str()), 0);
    ASSERT_FALSE(FileManager::createDirectory(at("dest"), false));

    // One arming must fail just one rename: the fallback ends with a rename of its own, which has
    // to succeed. It is therefore armed again for the second move.
    FileManager::injectFailure(FileManager::FaultPoint::rename, EXDEV);
    EXPECT_FALSE(FileManager::moveItem(at("file"), at("dest/file")));
    FileManager::injectFailure(FileManager::FaultPoint::rename, EXDEV);
    EXPECT_FALSE(FileManager::moveItem(at("tree"), at("dest/tree")));

    EXPECT_FALSE(FileManager::itemExists(at("file")));
    EXPECT_FALSE(FileManager::itemExists(at("tree")));
    EXPECT_EQ(read(at("dest/file")), "payload");
    EXPECT_EQ(read(at("dest/tree/link")), "leaf");
    EXPECT_TRUE(FileManager::isSymbolicLink(at("dest/tree/link")));
    // Just the two moved items may remain; a temporary name used during the copy would appear
    // here.
    EXPECT_EQ(names(at("dest")), (std::vector<std::string>{"file", "tree"}));
}

// A write failing during the cross-filesystem copy leaves the source and no partial file.
TEST_F(FileManagerTest, FailedCrossFilesystemCopyLeavesNothingBehind) {
    write("file", "payload");
    ASSERT_FALSE(FileManager::createDirectory(at("dest"), false));
    FileManager::injectFailure(FileManager::FaultPoint::rename, EXDEV);
    // Both failures are needed: the rename error forces the copy, and the write error then strikes
    // inside that copy.
    FileManager::injectFailure(FileManager::FaultPoint::write, ENOSPC);
    auto error = FileManager::moveItem(at("file"), at("dest/file"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSFileWriteOutOfSpaceError);
    EXPECT_EQ(read(at("file")), "payload");
    EXPECT_TRUE(names(at("dest")).empty());
}

TEST_F(FileManagerTest, MoveAcrossARealSecondFilesystem) {
    struct stat here {}, there {};
    // Different device numbers mean different filesystems. Where they are equal, or /dev/shm is
    // absent, a rename would not cross anything and the test is skipped.
    if (::stat(root.c_str(), &here) != 0 || ::stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second filesystem";
    std::string pattern = "/dev/shm/files-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "cannot write to /dev/shm";
    write("file", "across");
    auto error = FileManager::moveItem(at("file"), pattern + "/file");
    // The result is read and the second folder removed before anything is checked, because the
    // fixture's teardown only clears its own folder.
    std::string moved = read(pattern + "/file");
    FileManager::removeItem(pattern);
    EXPECT_FALSE(error);
    EXPECT_EQ(moved, "across");
    EXPECT_FALSE(FileManager::itemExists(at("file")));
}

TEST_F(FileManagerTest, CopyKeepsTheSourceAndLinksStayLinks) {
    ASSERT_FALSE(FileManager::createDirectory(at("src/sub"), true));
    write("src/sub/a", "A");
    // The target does not exist, so a copy that followed the link would have nothing to read; the
    // link itself has to be recreated.
    ASSERT_EQ(::symlink("/nonexistent/target", at("src/dangling").c_str()), 0);
    EXPECT_FALSE(FileManager::copyItem(at("src"), at("copy")));
    EXPECT_EQ(read(at("copy/sub/a")), "A");
    EXPECT_EQ(read(at("src/sub/a")), "A");
    EXPECT_TRUE(FileManager::isSymbolicLink(at("copy/dangling")));
    // An existing destination is refused, and the two trees are not merged.
    EXPECT_EQ(FileManager::copyItem(at("src"), at("copy"))->code(), NSFileWriteFileExistsError);
}

TEST_F(FileManagerTest, ListingGivesKindsAndDatesWithoutFollowingLinks) {
    write("b.txt", "12345");
    ASSERT_FALSE(FileManager::createDirectory(at("a"), false));
    ASSERT_EQ(::symlink(at("b.txt").c_str(), at("c").c_str()), 0);
    // The nanoseconds give a fraction, 1000 s + 500000000 ns = 1000.5, so the check below also
    // shows that dates are not cut to whole seconds.
    struct timespec times[2] = {{1000, 500000000}, {2000, 0}};  // access, modification
    ASSERT_EQ(::utimensat(AT_FDCWD, at("b.txt").c_str(), times, 0), 0);
    struct timespec linkTimes[2] = {{3000, 0}, {4000, 0}};
    // Without the no-follow flag this would change the dates of b.txt and spoil the values set
    // just above.
    ASSERT_EQ(::utimensat(AT_FDCWD, at("c").c_str(), linkTimes, AT_SYMLINK_NOFOLLOW), 0);

    auto list = FileManager::contentsOfDirectory(root);
    ASSERT_TRUE(list.ok());
    const auto& entries = list.value();
    ASSERT_EQ(entries.size(), 3u);
    // Entries are expected sorted by name, so "a", "b.txt" and "c" have fixed places.
    EXPECT_EQ(entries[0].name, "a");
    EXPECT_EQ(entries[0].kind, DirectoryEntry::Kind::directory);
    EXPECT_EQ(entries[1].name, "b.txt");
    EXPECT_EQ(entries[1].path, at("b.txt"));
    EXPECT_EQ(entries[1].kind, DirectoryEntry::Kind::regularFile);
    EXPECT_EQ(entries[1].size, 5u);
    EXPECT_DOUBLE_EQ(entries[1].accessDate, 1000.5);
    EXPECT_DOUBLE_EQ(entries[1].modificationDate, 2000.0);
    EXPECT_EQ(entries[2].kind, DirectoryEntry::Kind::symbolicLink);
    EXPECT_DOUBLE_EQ(entries[2].modificationDate, 4000.0);  // the link's own date

    auto missing = FileManager::contentsOfDirectory(at("none"));
    ASSERT_FALSE(missing.ok());
    // A missing folder gives the reading variant of the code here, while removing or moving a
    // missing item gives NSFileNoSuchFileError.
    EXPECT_EQ(missing.error().code(), NSFileReadNoSuchFileError);
}

TEST_F(FileManagerTest, ReadAndWriteData) {
    // The explicit length of 4 keeps the zero byte and what follows it. Reading the same four
    // bytes back shows that the data is not treated as text.
    std::string binary("a\0b\xff", 4);
    EXPECT_FALSE(FileManager::writeData(at("bin"), binary));
    EXPECT_EQ(read(at("bin")), binary);
    auto missing = FileManager::contentsAtPath(at("none"));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().domain(), "NSCocoaErrorDomain");
    EXPECT_EQ(missing.error().code(), NSFileReadNoSuchFileError);
    // A folder has no contents to read, so this is an error; in the next line writing fails
    // because missing parent folders are not created.
    EXPECT_FALSE(FileManager::contentsAtPath(root).ok());
    EXPECT_TRUE(FileManager::writeData(at("no/such/folder/file"), "x"));
}

// A reader in a loop sees either the whole old document or the whole new one, never a
// missing or partial file, while the writer replaces it over and over.
TEST_F(FileManagerTest, AtomicReplaceIsNeverSeenMissingOrPartial) {
    // The two documents differ in length and in letter, so a shortened or mixed one equals
    // neither.
    const std::string first(20000, 'a');
    const std::string second(35000, 'b');
    ASSERT_FALSE(FileManager::replaceItemAtomically(at("doc"), first));

    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        while (!done.load()) {
            auto data = FileManager::contentsAtPath(at("doc"));
            // A failed read becomes an empty text, which matches neither document, so a moment in
            // which the file is missing counts as bad too.
            std::string text = data.ok() ? std::string(data.value().begin(), data.value().end()) : "";
            if (text != first && text != second) ++bad;
            ++reads;
        }
    });
    // The file starts as the first text, round 0 writes the second and round 1 the first again, so
    // each round really changes the contents.
    for (int i = 0; i < 300; ++i) ASSERT_FALSE(FileManager::replaceItemAtomically(at("doc"), i % 2 ? first : second));
    // Let the reader finish a few more rounds against the last document.
    const int seen = reads.load();
    while (reads.load() < seen + 3) std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
    // After 301 replacements only the document itself may be left.
    EXPECT_EQ(names(root), std::vector<std::string>{"doc"});
}

// One row of the fault table: where the failure strikes, the errno it reports and the Cocoa code
// expected from it.
struct FaultCase {
    FileManager::FaultPoint point;
    int error;
    int64_t code;
};

class AtomicReplaceFaults : public FileManagerTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(AtomicReplaceFaults, KeepTheOldFileAndLeaveNoTemporary) {
    // The old file is written before the failure is armed, so the failure is left for the
    // replacement.
    write("doc", "old");
    FileManager::injectFailure(GetParam().point, GetParam().error);
    auto error = FileManager::replaceItemAtomically(at("doc"), "new contents");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), GetParam().code);
    EXPECT_EQ(read(at("doc")), "old");
    // A write failure strikes while the new contents are being stored, a rename failure when they
    // are complete. In both cases the temporary file must be gone.
    EXPECT_EQ(names(root), std::vector<std::string>{"doc"});
}

// A full disk and a refused permission have codes of their own, while EIO is expected as the
// general write error.
INSTANTIATE_TEST_SUITE_P(Table, AtomicReplaceFaults,
                         ::testing::Values(FaultCase{FileManager::FaultPoint::write, ENOSPC, NSFileWriteOutOfSpaceError},
                                           FaultCase{FileManager::FaultPoint::write, EIO, NSFileWriteUnknownError},
                                           FaultCase{FileManager::FaultPoint::rename, EACCES,
                                                     NSFileWriteNoPermissionError}));

TEST_F(FileManagerTest, AtomicReplaceKeepsModeAndRefusesAFolder) {
    write("doc", "old");
    // The replacement puts a new file under the old name, so the mode of the old one has to be
    // carried over to it.
    ASSERT_EQ(::chmod(at("doc").c_str(), 0640), 0);
    EXPECT_FALSE(FileManager::replaceItemAtomically(at("doc"), "new"));
    struct stat info {};
    ASSERT_EQ(::stat(at("doc").c_str(), &info), 0);
    // The mask drops the file type bits and leaves only the permission bits for the comparison.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    ASSERT_FALSE(FileManager::createDirectory(at("folder"), false));
    // A folder is not replaced by a file: the call gives an error and the folder stays.
    EXPECT_TRUE(FileManager::replaceItemAtomically(at("folder"), "x"));
    EXPECT_TRUE(FileManager::isDirectory(at("folder")));
}

TEST_F(FileManagerTest, ReplaceItemPutsAFileInPlaceAlsoAcrossFilesystems) {
    write("target", "old");
    write("download", "fresh");
    EXPECT_FALSE(FileManager::replaceItem(at("target"), at("download")));
    EXPECT_EQ(read(at("target")), "fresh");
    // The new file is moved into place, not copied, so its old name must be gone.
    EXPECT_FALSE(FileManager::itemExists(at("download")));

    write("download2", "fresher");
    // The failed rename makes the replacement go by way of a copy, with the same outcome: new
    // contents, source gone, no temporary file.
    FileManager::injectFailure(FileManager::FaultPoint::rename, EXDEV);
    EXPECT_FALSE(FileManager::replaceItem(at("target"), at("download2")));
    EXPECT_EQ(read(at("target")), "fresher");
    EXPECT_EQ(names(root), std::vector<std::string>{"target"});

    ASSERT_FALSE(FileManager::createDirectory(at("folder"), false));
    write("download3", "x");
    EXPECT_TRUE(FileManager::replaceItem(at("folder"), at("download3")));
    // After a refusal the source is still there, so the caller does not lose the downloaded data.
    EXPECT_EQ(read(at("download3")), "x");
}

}  // namespace
