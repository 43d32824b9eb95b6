/*
 * Exercises clean-up of a folder by age, creation of sub-folders in the standard folders, folder
 * tests and removal of single files, all on real files. Clean-up tests write entries, set their
 * access times relative to the fixture's clock, then call removeFilesIn and look at what is left.
 * That call does its work at most once a day for a given folder text, so a test that needs a
 * second run moves the wall clock or changes the text. Permission tests hand their check to a
 * forked child without root's rights and read the answer from its exit code.
 */
#include "Core/Helper/FileSystemHelper.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/StandardFolders.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace dorrik {
namespace {

namespace fs = std::filesystem;
using platform::StandardFolders;

constexpr double kDay = 86400;

// Root ignores permission bits, so permission cases run in a forked child with the ids of
// "nobody" (when the tests run as root). The child's exit code tells how the check went.
constexpr uid_t kUnprivilegedId = 65534;
constexpr int kCheckPassed = 0;
constexpr int kCheckFailed = 1;
// Kept apart from failure so that a test can be skipped where the child cannot be set up, instead
// of being reported as broken.
constexpr int kCannotDropPrivileges = 2;

// Runs the check in a child process and returns one of the codes above. The child works on a copy
// of memory, so variables it changes are lost to the parent, while its changes to files remain.
// The check reports through its return value, because a test assertion recorded in the child would
// not reach the parent's results.
int runUnprivileged(const std::string& root, const std::function<bool()>& check) {
    ::chmod(root.c_str(), 0755);  // the child must reach the fixture's folder
    const pid_t pid = ::fork();
    if (pid < 0) return kCannotDropPrivileges;
    // The child ends through _exit, which skips the exit handlers and buffered output inherited
    // from the parent and keeps it from running on into the remaining tests.
    if (pid == 0) {
        if (::geteuid() == 0) {
            const gid_t group = kUnprivilegedId;
            // The order matters: once the user id is given up, the process may no longer change
            // its groups. setgroups also replaces root's supplementary groups, which could
            // otherwise still grant access.
            if (::setgroups(1, &group) != 0 || ::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0)
                ::_exit(kCannotDropPrivileges);
        }
        // A parent of the root folder may be closed to this user. The check would then fail for a
        // reason unrelated to the helper, so this counts as a setup problem.
        if (::access(root.c_str(), X_OK) != 0) ::_exit(kCannotDropPrivileges);
        ::_exit(check() ? kCheckPassed : kCheckFailed);
    }
    int status = 0;
    // A child killed by a signal has no exit code. Counting it as failed means that a crash inside
    // the check is not mistaken for a skip.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return kCheckFailed;
    return WEXITSTATUS(status);
}

class FileSystemHelperTest : public platform::PlatformTestFixture {
protected:
    // Read from the fixture's clock, which the tests can move. A newly written file is dated by
    // the system instead, so tests that depend on age set the access time themselves.
    double now() const { return clock->wallNow(); }

    // Moves the wall clock (what Date::now() reads) without firing anything.
    void moveWallClock(double seconds) { clock->setWallTimeOrigin(clock->wallTimeOrigin() + seconds); }

    // Creates missing parents as well and accepts a folder that already exists. The path has no
    // trailing slash unless the name brings one, which matters where the folder's text serves as a
    // key.
    std::string makeFolder(const std::string& name) {
        std::string path = rootFolder() + "/" + name;
        fs::create_directories(path);
        return path;
    }
    // The temporary stream is closed at the end of the statement, so the text is written out
    // before the caller goes on.
    static void writeFile(const std::string& path, const std::string& text = "x") { std::ofstream(path) << text; }

    // Sets the item's own access time (a link's, not its target's) to `seconds` since 1970.
    static void setAccessTime(const std::string& path, double seconds) {
        struct timespec times[2];
        // The first entry is the access time, cut to whole seconds; the second is the modification
        // time, which UTIME_OMIT leaves as it is.
        times[0].tv_sec = static_cast<time_t>(seconds);
        times[0].tv_nsec = 0;
        times[1].tv_sec = 0;
        times[1].tv_nsec = UTIME_OMIT;
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
    }

    // Lists one level only, hidden names included, with links under their own names. The set makes
    // comparisons independent of the order in which the system lists the folder.
    static std::set<std::string> entries(const std::string& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    // A folder with one file of each given age (seconds from now, negative = in the past).
    std::string folderWithFiles(const std::string& name, const std::vector<std::pair<std::string, double>>& files) {
        std::string folder = makeFolder(name);
        for (const auto& [file, offset] : files) {
            writeFile(folder + "/" + file);
            // The date is set after the write, since creating the file gives it the system's
            // current time.
            setAccessTime(folder + "/" + file, now() + offset);
        }
        return folder;
    }
};

// ---- clean-up ----------------------------------------------------------------------------

TEST_F(FileSystemHelperTest, CleanupDeletesEntriesOutsideTheAgeLimitOnly) {
    // Lies beside the cleaned folder and is reached from it only through links, so losing keep.txt
    // would mean that a link was followed.
    const std::string outside = makeFolder("outside");
    writeFile(outside + "/keep.txt");
    const std::string folder = makeFolder("cache");
    for (const char* name : {"old", "recent", "future", ".hidden-old", "at-limit", "just-over", "recent-link-target"})
        writeFile(folder + "/" + name);
    fs::create_directory(folder + "/old-folder");
    writeFile(folder + "/old-folder/fresh");
    fs::create_directory_symlink(outside, folder + "/old-folder/link-inside");  // deleting the folder must not descend here
    fs::create_directory_symlink(outside, folder + "/old-link");
    fs::create_symlink(folder + "/recent-link-target", folder + "/recent-link");

    // Read once, so that all the ages below are measured from the same moment.
    const double t = now();
    setAccessTime(folder + "/old", t - 3 * kDay);
    setAccessTime(folder + "/recent", t - 3600);
    // The limit applies in both directions: an entry dated 3 days ahead is as far outside a 2-day
    // limit as one 3 days old.
    setAccessTime(folder + "/future", t + 3 * kDay);
    setAccessTime(folder + "/.hidden-old", t - 3 * kDay);
    // Exactly 2 days, or 172800 seconds, is still within the limit; one second more, as for
    // just-over, is not.
    setAccessTime(folder + "/at-limit", t - 2 * kDay);
    setAccessTime(folder + "/just-over", t - 2 * kDay - 1);
    setAccessTime(folder + "/recent-link-target", t);
    setAccessTime(folder + "/old-folder/fresh", t);
    // The folder's own date decides for everything in it, so the fresh file inside goes too.
    setAccessTime(folder + "/old-folder", t - 3 * kDay);
    // The links' own dates decide, not their targets'.
    setAccessTime(outside, t);
    setAccessTime(folder + "/old-link", t - 3 * kDay);
    setAccessTime(folder + "/recent-link", t - 60);

    FileSystemHelper::removeFilesIn(folder, 2);

    // The hidden file is gone like the others. old-link went although its target is fresh, and its
    // target stayed.
    EXPECT_EQ(entries(folder), (std::set<std::string>{"recent", "at-limit", "recent-link", "recent-link-target"}));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt")) << "a link to an outside folder was followed";
}

struct DailyLimitCase {
    const char* name;
    double secondCallOffset;  // seconds after the first call
    bool secondCallRuns;
};

class FileSystemHelperDailyLimitTest : public FileSystemHelperTest,
                                       public ::testing::WithParamInterface<DailyLimitCase> {};

// The first call finds an empty folder and only starts the day. The file is created after the
// clock has moved and is 5 days old by the new time, so its age alone would have it deleted; if it
// survives, the second call was skipped.
TEST_P(FileSystemHelperDailyLimitTest, RunsAtMostOncePer24HoursInEitherDirection) {
    const std::string folder = makeFolder("daily");
    FileSystemHelper::removeFilesIn(folder, 1);  // records the run

    moveWallClock(GetParam().secondCallOffset);
    writeFile(folder + "/old");
    setAccessTime(folder + "/old", now() - 5 * kDay);
    FileSystemHelper::removeFilesIn(folder, 1);

    EXPECT_EQ(!fs::exists(folder + "/old"), GetParam().secondCallRuns);
}

// The distance between the calls counts, not its sign: 86399 seconds either way is skipped and
// 86400 either way runs. Counting a clock set far back as a new day keeps clean-up from stalling
// until the old time is reached again.
INSTANTIATE_TEST_SUITE_P(Boundaries, FileSystemHelperDailyLimitTest,
                         ::testing::Values(DailyLimitCase{"JustBefore", kDay - 1, false},
                                           DailyLimitCase{"Exactly", kDay, true},
                                           DailyLimitCase{"ClockBackJustUnder", -(kDay - 1), false},
                                           DailyLimitCase{"ClockBackADay", -kDay, true},
                                           DailyLimitCase{"Immediately", 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileSystemHelperTest, SkippedCallKeepsTheRecordedTime) {
    const std::string folder = folderWithFiles("daily", {});
    FileSystemHelper::removeFilesIn(folder, 1);
    moveWallClock(kDay / 2);
    FileSystemHelper::removeFilesIn(folder, 1);  // skipped; must not move the record
    // The third call comes 24 hours after the first but only 12 after the skipped one. It runs
    // only if the record still holds the first call's time.
    moveWallClock(kDay / 2);
    writeFile(folder + "/old");
    setAccessTime(folder + "/old", now() - 5 * kDay);
    FileSystemHelper::removeFilesIn(folder, 1);
    EXPECT_FALSE(fs::exists(folder + "/old"));
}

TEST_F(FileSystemHelperTest, FolderTextIsTheKeySoATrailingSlashIsAnotherFolder) {
    const std::string folder = makeFolder("keyed");
    FileSystemHelper::removeFilesIn(folder, 1);
    writeFile(folder + "/old");
    setAccessTime(folder + "/old", now() - 5 * kDay);

    // Skipped, since the text is the same as before. The next call reaches the same folder on
    // disk, but its extra slash makes it a different key with no run recorded.
    FileSystemHelper::removeFilesIn(folder, 1);
    EXPECT_TRUE(fs::exists(folder + "/old"));
    FileSystemHelper::removeFilesIn(folder + "/", 1);
    EXPECT_FALSE(fs::exists(folder + "/old"));
}

TEST_F(FileSystemHelperTest, MissingFolderCountsAsTheDaysRun) {
    const std::string folder = rootFolder() + "/later";
    // The folder does not exist yet, but the call still uses up the day. The old file created next
    // therefore survives the second call.
    FileSystemHelper::removeFilesIn(folder, 1);
    folderWithFiles("later", {{"old", -5 * kDay}});
    FileSystemHelper::removeFilesIn(folder, 1);
    EXPECT_TRUE(fs::exists(folder + "/old"));
    FileSystemHelper::removeFilesIn("", 1);  // nothing to do, nothing recorded
}

struct DaysCase {
    const char* name;
    int64_t days;
    std::set<std::string> remaining;
};

class FileSystemHelperDaysTest : public FileSystemHelperTest, public ::testing::WithParamInterface<DaysCase> {};

TEST_P(FileSystemHelperDaysTest, AgeLimitFollowsTheNumberOfDays) {
    // One entry on each side of the limits tested below: no age at all, a second, and about ten
    // years in both directions.
    const std::string folder = folderWithFiles(
        "days", {{"now", 0}, {"second-ago", -1}, {"ten-years-ago", -3650 * kDay}, {"far-future", 3650 * kDay}});
    FileSystemHelper::removeFilesIn(folder, GetParam().days);
    EXPECT_EQ(entries(folder), GetParam().remaining);
}

// The most days whose length in seconds still fits in 64 bits: 106751991167300. One more day
// overflows the product.
const int64_t kLargestFittingDays = std::numeric_limits<int64_t>::max() / 86400;

// Zero days keeps only an entry of age 0, and a negative limit is exceeded even by that. Overflow
// must act as a limit without end in its own direction: a product that wrapped around would turn a
// huge positive limit negative and delete everything.
INSTANTIATE_TEST_SUITE_P(
    Limits, FileSystemHelperDaysTest,
    ::testing::Values(DaysCase{"Zero", 0, {"now"}}, DaysCase{"Negative", -1, {}},
                      DaysCase{"OneDay", 1, {"now", "second-ago"}},
                      DaysCase{"LargestFitting", kLargestFittingDays, {"now", "second-ago", "ten-years-ago", "far-future"}},
                      DaysCase{"OverflowPositive", kLargestFittingDays + 1,
                               {"now", "second-ago", "ten-years-ago", "far-future"}},
                      DaysCase{"Maximum", std::numeric_limits<int64_t>::max(),
                               {"now", "second-ago", "ten-years-ago", "far-future"}},
                      DaysCase{"OverflowNegative", -kLargestFittingDays - 1, {}},
                      DaysCase{"Minimum", std::numeric_limits<int64_t>::min(), {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileSystemHelperTest, ConcurrentCallsForOneFolderRunOnce) {
    const std::string folder = folderWithFiles("shared", {{"old", -5 * kDay}});
    // Serves as a starting gate: each thread adds itself and waits until all eight have arrived,
    // so that the calls overlap as far as possible.
    std::atomic<int> ready{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([&] {
            ++ready;
            while (ready < 8) std::this_thread::yield();
            FileSystemHelper::removeFilesIn(folder, 1);
        });
    }
    // All threads must have finished before the folder is examined, and a thread object destroyed
    // while still joinable would end the program.
    for (auto& caller : callers) caller.join();
    EXPECT_FALSE(fs::exists(folder + "/old"));

    // All eight calls fell within one day, so none of them left the day open.
    writeFile(folder + "/old-again");
    setAccessTime(folder + "/old-again", now() - 5 * kDay);
    FileSystemHelper::removeFilesIn(folder, 1);
    // The file is old enough to be deleted, so its survival shows that the day's run was recorded.
    EXPECT_TRUE(fs::exists(folder + "/old-again"));
}

// ---- sub-paths ---------------------------------------------------------------------------

TEST_F(FileSystemHelperTest, SubPathMakesFoldersOfSeveralLevels) {
    auto path = FileSystemHelper::subPathForCacheDirectory("images/thumbs/large");
    // Stops the test here on an empty result, because the path is dereferenced below.
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, StandardFolders::caches() + "/images/thumbs/large");
    EXPECT_TRUE(fs::is_directory(*path));

    // An existing folder comes back as it is, contents kept.
    writeFile(*path + "/kept");
    EXPECT_EQ(FileSystemHelper::subPathForCacheDirectory("images/thumbs/large"), path);
    EXPECT_TRUE(fs::exists(*path + "/kept"));
}

TEST_F(FileSystemHelperTest, SubPathReplacesAFileOfTheSameName) {
    const std::string file = StandardFolders::documents() + "/Projects";
    // The file stands exactly where the last folder is wanted. It is deleted to make room, so its
    // contents are lost.
    writeFile(file, "not a folder");
    auto path = FileSystemHelper::subPathForDocumentDirectory("Projects");
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, file);
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(FileSystemHelperTest, SubPathNormalisesTheComponentAndJoinsWithOneSlash) {
    // A trailing slash on the standard folder must not lead to a double one. The expected paths
    // below drop it from base before adding their own.
    StandardFolders::setTemporary(StandardFolders::temporary() + "/");
    const std::string base = StandardFolders::temporary();
    EXPECT_EQ(FileSystemHelper::subPathForTemporaryDirectory("export"), base.substr(0, base.size() - 1) + "/export");
    // Single dots, doubled slashes and the final slash all disappear, leaving a/b/c. An empty
    // component leaves just the folder itself.
    EXPECT_EQ(FileSystemHelper::subPathForTemporaryDirectory("a/./b//c/"),
              base.substr(0, base.size() - 1) + "/a/b/c");
    EXPECT_EQ(FileSystemHelper::subPathForTemporaryDirectory("x/../y"), base.substr(0, base.size() - 1) + "/y");
    EXPECT_EQ(FileSystemHelper::subPathForTemporaryDirectory(""), base.substr(0, base.size() - 1));
    // base still ends in a slash, so this is the folder x. The component must be resolved as text
    // before any folder is created.
    EXPECT_FALSE(fs::exists(base + "x")) << "a step undone by \"..\" was made anyway";
}

TEST_F(FileSystemHelperTest, SubPathRefusesComponentsThatLeaveTheFolder) {
    // A file of the same name is normally replaced by a folder, so accepting a path that leads
    // here could destroy it.
    const std::string outsideFile = rootFolder() + "/victim";
    writeFile(outsideFile, "keep me");
    const std::string documents = StandardFolders::documents();
    // Covers climbing out directly, climbing out after a step inwards, absolute paths and an
    // embedded zero byte. That string needs its explicit length of 3, as it would otherwise end
    // after the first letter and be a valid name.
    for (const std::string& component :
         {std::string("../victim"), std::string(".."), std::string("a/../../victim"), outsideFile,
          std::string("/tmp/elsewhere"), std::string("a\0b", 3), std::string("../Caches/new")}) {
        EXPECT_EQ(FileSystemHelper::subPathForDocumentDirectory(component), std::nullopt) << component;
    }
    EXPECT_TRUE(fs::is_regular_file(outsideFile));
    // A refusal must come before anything is created: not even the leading a of a/../../victim may
    // be left behind.
    EXPECT_TRUE(fs::is_empty(documents));
    EXPECT_FALSE(fs::exists(StandardFolders::caches() + "/new"));
}

TEST_F(FileSystemHelperTest, SubPathGivesNoneWhenTheFolderCannotBeMadeOrIsUnknown) {
    const std::string documents = StandardFolders::documents();
    writeFile(documents + "/plain");
    // Here the file is in the way as a parent, not as the last step. Unlike a file with the final
    // name, it is kept and the call gives none.
    EXPECT_EQ(FileSystemHelper::subPathForDocumentDirectory("plain/inner"), std::nullopt);
    EXPECT_TRUE(fs::is_regular_file(documents + "/plain"));

    // An empty text marks the standard folder as unknown. Joining onto it would otherwise give a
    // path at the root of the file system.
    StandardFolders::setCaches("");
    StandardFolders::setDocuments("");
    StandardFolders::setTemporary("");
    EXPECT_EQ(FileSystemHelper::subPathForCacheDirectory("x"), std::nullopt);
    EXPECT_EQ(FileSystemHelper::subPathForDocumentDirectory("x"), std::nullopt);
    EXPECT_EQ(FileSystemHelper::subPathForTemporaryDirectory("x"), std::nullopt);
    EXPECT_EQ(FileSystemHelper::pathForDocumentDirectory(), std::nullopt);
}

TEST_F(FileSystemHelperTest, DocumentFolderPathIsTheStandardFolder) {
    EXPECT_EQ(FileSystemHelper::pathForDocumentDirectory(), StandardFolders::documents());
}

// ---- folder tests and single removals ----------------------------------------------------

TEST_F(FileSystemHelperTest, FolderTests) {
    const std::string folder = makeFolder("probe");
    makeFolder("probe/empty");
    makeFolder("probe/hidden-only");
    writeFile(folder + "/hidden-only/.secret");
    writeFile(folder + "/file");
    fs::create_directory_symlink(folder + "/hidden-only", folder + "/link-to-folder");

    struct Case {
        std::string path;
        bool isDirectory;
        bool isEmptyDirectory;
    };
    // A missing path and a plain file are not folders, yet they count as empty. So an answer of
    // empty does not show that a folder exists. Links to folders are followed, and a hidden file
    // is enough to make a folder non-empty.
    for (const auto& item : {Case{folder + "/missing", false, true}, Case{folder + "/file", false, true},
                             Case{folder + "/empty", true, true}, Case{folder + "/hidden-only", true, false},
                             Case{folder + "/link-to-folder", true, false}, Case{folder, true, false}}) {
        EXPECT_EQ(FileSystemHelper::isDirectory(item.path), item.isDirectory) << item.path;
        EXPECT_EQ(FileSystemHelper::isEmptyDirectory(item.path), item.isEmptyDirectory) << item.path;
    }
}

TEST_F(FileSystemHelperTest, UnlistableFolderCountsAsEmpty) {
    const std::string folder = makeFolder("locked");
    writeFile(folder + "/inside");
    ::chmod(folder.c_str(), 0);
    // With all permission bits cleared, the child cannot list the folder. The file inside stays
    // unseen, so the expected answer is empty although the folder is not.
    const int outcome = runUnprivileged(rootFolder(), [&] { return FileSystemHelper::isEmptyDirectory(folder); });
    ::chmod(folder.c_str(), 0755);
    // The permissions are restored before this point, so neither a skip nor a failure leaves a
    // locked folder behind.
    if (outcome == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(outcome, kCheckPassed);
}

TEST_F(FileSystemHelperTest, RemoveFileDeletesFilesAndLinksButNeverFolders) {
    const std::string folder = makeFolder("single");
    writeFile(folder + "/file");
    writeFile(folder + "/target");
    makeFolder("single/sub");
    writeFile(folder + "/sub/inner");
    fs::create_symlink(folder + "/target", folder + "/link-to-file");
    fs::create_directory_symlink(folder + "/sub", folder + "/link-to-folder");

    FileSystemHelper::removeFileAt(folder + "/file");
    FileSystemHelper::removeFileAt(folder + "/link-to-file");
    FileSystemHelper::removeFileAt(folder + "/sub");
    // The link leads to a folder, so it is left alone, whereas the link to a file was removed
    // without touching its target.
    FileSystemHelper::removeFileAt(folder + "/link-to-folder");
    FileSystemHelper::removeFileAt(folder + "/missing");
    // A missing file and an empty path must pass quietly; the calls return nothing that could
    // report them.
    FileSystemHelper::removeFileAt("");

    EXPECT_EQ(entries(folder), (std::set<std::string>{"target", "sub", "link-to-folder"}));
    EXPECT_TRUE(fs::exists(folder + "/sub/inner"));
}

TEST_F(FileSystemHelperTest, RemoveFileLeavesFilesTheUserMayNotDelete) {
    // A read-only folder of the user's own, and a shared sticky folder holding someone else's file.
    const std::string readOnly = makeFolder("read-only");
    writeFile(readOnly + "/file");
    const std::string sticky = makeFolder("sticky");
    writeFile(sticky + "/others");
    // When run as root, the read-only folder and its file go to the child's user, so that the
    // folder's mode is what forbids the deletion. The sticky folder and its file stay with root
    // and so belong to someone else.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(readOnly.c_str(), kUnprivilegedId, kUnprivilegedId), 0);
        ASSERT_EQ(::chown((readOnly + "/file").c_str(), kUnprivilegedId, kUnprivilegedId), 0);
    }
    ::chmod(readOnly.c_str(), 0555);
    ::chmod(sticky.c_str(), 01777);
    // Deleting a file needs write permission on its folder, which mode 0555 denies even to the
    // owner. Mode 01777 lets everyone write, but the sticky bit reserves deletion for the owner of
    // the file or folder and for root.
    const int outcome = runUnprivileged(rootFolder(), [&] {
        FileSystemHelper::removeFileAt(readOnly + "/file");
        FileSystemHelper::removeFileAt(sticky + "/others");
        return ::access((readOnly + "/file").c_str(), F_OK) == 0 && ::access((sticky + "/others").c_str(), F_OK) == 0;
    });
    ::chmod(readOnly.c_str(), 0755);
    ::chmod(sticky.c_str(), 0755);
    if (outcome == kCannotDropPrivileges) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_EQ(outcome, kCheckPassed);
    // The child shares the file system with the parent, so a deletion there would show here too.
    // The permissions are back to normal by now, so a file reported missing is really gone.
    EXPECT_TRUE(fs::exists(readOnly + "/file"));
    EXPECT_TRUE(fs::exists(sticky + "/others"));
}

}  // namespace
}  // namespace dorrik
