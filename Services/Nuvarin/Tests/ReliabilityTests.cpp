// The store under stress: processes killed while writing, clearing or migrating, threads
// racing on shared identifiers, reopening after an abrupt exit, damaged files, read-only
// files and folders, a full disk and a large volume of records.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "NuvarinTestSupport.h"

namespace nuvarin::testing {
namespace {

#ifdef __SANITIZE_ADDRESS__
// Strains the store with killed processes, racing threads and damaged or locked files, then judges
// it with raw SQL, integrity checks and a fresh manager. In tests that fork, the parent holds no
// open manager at that moment and the child opens its own, because an SQLite connection must not
// be carried across a fork. Pipes bring back acknowledgements or a text report, as a child's
// memory is lost when it ends. generationRecord() spreads one number over the fields and
// generationOf() recovers it, which exposes a row mixed from two writes. Under the address
// sanitizer the volumes shrink.
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

using Record = OVAIGCEnhanceInformation;

std::string number(int64_t value) { return std::to_string(value); }

// A record whose every field encodes one generation, so a torn row shows.
std::shared_ptr<Record> generationRecord(int id, int64_t generation) {
    auto r = Record::make();
    r->taskId = "task-" + number(id);
    r->method = "m" + number(generation);
    // The remainders keep the three numbers inside the 16-bit range that the store accepts. For
    // generation 32769 they are 1, 7 and -1; the texts still carry the full number, so two
    // generations with equal remainders stay distinct.
    r->sourceFlag = generation % 32768;
    r->mediaType = (generation * 7) % 32768;
    r->channelType = -(generation % 32768);
    r->status = static_cast<OVAIGCEnhanceStatus>(generation % 5);
    r->relativeFileUrl = "f/" + number(generation);
    r->relativeResultFilePath = "r/" + number(generation);
    r->isMainBundle = generation % 2 == 0;
    r->referenceId = "ref" + number(generation);
    r->localIdentifier = "loc" + number(generation);
    r->pathOnWorkspace = "ws" + number(generation);
    r->startOnSource = static_cast<double>(generation);
    r->endOnSource = static_cast<double>(generation) + 0.5;
    return r;
}

// Answers with a bool and makes no test assertion, so it can be used from worker threads and as a
// plain question. The stored dates are not part of a record and are not compared.
bool sameFields(const Record& a, const Record& b) {
    return a.taskId == b.taskId && a.sourceFlag == b.sourceFlag && a.mediaType == b.mediaType &&
           a.channelType == b.channelType && a.status == b.status && a.method == b.method &&
           a.relativeFileUrl == b.relativeFileUrl && a.relativeResultFilePath == b.relativeResultFilePath &&
           a.isMainBundle == b.isMainBundle && a.referenceId == b.referenceId &&
           a.localIdentifier == b.localIdentifier && a.pathOnWorkspace == b.pathOnWorkspace &&
           a.startOnSource == b.startOnSource && a.endOnSource == b.endOnSource;
}

// The generation a record encodes, or -1 when its fields disagree.
int64_t generationOf(const Record& r) {
    // The method text proposes a generation, and the whole record is then rebuilt from it and
    // compared. "m17" whose startOnSource is 18 gives -1, and so does "m17x", because the rebuilt
    // method is "m17".
    if (r.method.size() < 2 || r.method[0] != 'm') return -1;
    int64_t generation = std::strtoll(r.method.c_str() + 1, nullptr, 10);
    // Skips the five characters of "task-", so the identifier must have been made by
    // generationRecord().
    int id = std::atoi(r.taskId.c_str() + 5);
    return sameFields(r, *generationRecord(id, generation)) ? generation : -1;
}

// A pipe may take fewer bytes than offered, so the rest is sent in further rounds. An interrupted
// call is repeated; on any other error it gives up without a word and the reader sees the data end
// early.
void writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = ::write(fd, bytes, size);
        if (written <= 0) {
            if (written < 0 && errno == EINTR) continue;
            return;
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
}

// Returns false when the pipe ends before the full size has arrived, so a message cut short is not
// used. The end is reported only once the writing ends are closed, which is why the parent closes
// its own copy after the fork.
bool readExactly(int fd, void* data, size_t size) {
    char* bytes = static_cast<char*>(data);
    while (size > 0) {
        ssize_t got = ::read(fd, bytes, size);
        if (got == 0) return false;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

// Collects text until the writing end closes; after an error it returns what has arrived so far.
std::string readAll(int fd) {
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (got < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    return text;
}

void killAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    // Waiting matters as much as killing: once waitpid() returns, the process is gone and its file
    // locks with it, so the store can be examined.
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

class ReliabilityTest : public NuvarinStoreTest {
protected:
    // SQLite answers with the single row "ok" when it finds nothing wrong; otherwise this is the
    // first problem it names.
    std::string integrity() { return rawQuery(storePath(), "PRAGMA integrity_check").at(0); }
    // Identifiers held by more than one row. The table is asked directly, as a look-up through the
    // manager would not show a second row.
    std::vector<std::string> duplicates() {
        return rawQuery(storePath(), "SELECT taskId FROM OVAIGCEnhanceEntity GROUP BY taskId HAVING count(*) > 1");
    }
    int64_t rowCount() { return std::stoll(rawQuery(storePath(), "SELECT count(*) FROM OVAIGCEnhanceEntity").at(0)); }

    // Rows made with raw SQL in one transaction: ids "bulk-<n>", status n % 5, updatedAt n.
    void bulkInsert(int64_t count) {
        // The table must exist already, so a manager has to have opened the store once. The
        // recursion starts with one row before the limit is tested, so a count below 1 would still
        // insert one. With 20000 rows, each status has 4000 and each local identifier 200.
        rawSQL(storePath(),
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + number(count) +
                   ") INSERT INTO OVAIGCEnhanceEntity (taskId, method, status, sourceFlag, mediaType, channelType, "
                   "relativeFileUrl, relativeResultFilePath, isMainBundle, localIdentifier, sourceStart, sourceEnd, "
                   "createdAt, updatedAt) SELECT 'bulk-' || i, 'm', i % 5, 0, 0, 0, 'f', 'r', 1, 'loc-' || (i % 100), "
                   "0, 1, i, i FROM n");
    }
};

// A save that was acknowledged must survive the kill, and the one in flight must be there in full
// or not at all.
TEST_F(ReliabilityTest, KilledWhileSavingLeavesTheLastOrNextGeneration) {
    constexpr int kIds = 8;
    const int rounds = kSanitized ? 4 : 12;
    // The fixed seed repeats the same kill points; where exactly the child is at that moment still
    // depends on timing.
    std::mt19937 random(20240101);
    std::map<int, int64_t> acknowledged;  // over all rounds: generations only grow
    int64_t nextGeneration = 1;
    for (int round = 0; round < rounds; ++round) {
        closeManager();
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const int64_t firstGeneration = nextGeneration;
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            // The child's loop is far longer than the time it is given, so it normally ends by the
            // kill.
            OVAIGCDataMigrationManager child(storeFolder, modelResourceFolder());
            for (int64_t g = firstGeneration; g < firstGeneration + 100000; ++g) {
                for (int id = 0; id < kIds; ++id) {
                    // The message is sent after the save has returned, so receiving it proves that
                    // the save was reported as done. A refused save sends -1 in place of the
                    // generation.
                    int64_t message[2] = {id, child.saveEnhanceInformation(*generationRecord(id, g)) ? g : -1};
                    writeAll(pipeFds[1], message, sizeof message);
                }
            }
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        // Between 1 and 300 acknowledgements at 8 per pass, so the kill falls somewhere in the
        // first 38 passes over the identifiers.
        const int acksBeforeKill = 1 + static_cast<int>(random() % 300);
        int64_t message[2];
        bool failedSave = false;
        for (int i = 0; i < acksBeforeKill && readExactly(pipeFds[0], message, sizeof message); ++i) {
            if (message[1] < 0) failedSave = true;
            // An identifier not met before starts at 0, so a refused save leaves 0 and does not
            // lower a known generation.
            acknowledged[static_cast<int>(message[0])] = std::max(acknowledged[static_cast<int>(message[0])], message[1]);
        }
        ::usleep(random() % 3000);
        killAndReap(pid);
        // The pipe keeps what the child wrote before it died. These saves had returned as well;
        // ignoring them would set the expected generations too low and make correct rows look too
        // new.
        while (readExactly(pipeFds[0], message, sizeof message)) {
            if (message[1] < 0) failedSave = true;
            acknowledged[static_cast<int>(message[0])] = std::max(acknowledged[static_cast<int>(message[0])], message[1]);
        }
        ::close(pipeFds[0]);
        EXPECT_FALSE(failedSave) << "round " << round;

        // Checked before the manager reopens the file, so the result speaks of what the kill left
        // behind.
        ASSERT_EQ(integrity(), "ok") << "round " << round;
        EXPECT_TRUE(duplicates().empty()) << "round " << round;
        openManager();
        EXPECT_EQ(takeLines(), std::vector<std::string>{kSuccessLine}) << "round " << round;
        int64_t highest = 0;
        auto records = manager->fetchAllEnhanceInformation();
        EXPECT_LE(records.size(), static_cast<size_t>(kIds));
        std::set<std::string> seen;
        for (const auto& r : records) {
            int id = std::atoi(r->taskId.c_str() + 5);
            int64_t generation = generationOf(*r);
            ASSERT_GE(generation, 0) << "torn row " << r->description();
            seen.insert(r->taskId);
            const int64_t last = acknowledged.count(id) ? acknowledged[id] : 0;
            // The save in flight may or may not have committed; its generation is the next
            // one after the last acknowledged (which is a later pass over the ids).
            EXPECT_GE(generation, last) << r->taskId << " round " << round;
            // The part with firstGeneration covers a commit whose message was not sent. If this
            // round began at 41 and the last acknowledgement for the identifier is 38, a row at 41
            // is right: max(38, 40) + 1.
            EXPECT_LE(generation, std::max(last, firstGeneration - 1) + 1) << r->taskId << " round " << round;
            highest = std::max(highest, generation);
        }
        // A 0 means that no save of this identifier was acknowledged, so its row may be missing.
        for (const auto& [id, generation] : acknowledged)
            EXPECT_TRUE(generation == 0 || seen.count("task-" + number(id))) << "acknowledged row lost: " << id;
        // Starts above whatever is stored, including an unacknowledged commit, so a generation
        // number is not used in two rounds. It grows even if the child was killed before its first
        // save.
        nextGeneration = std::max(highest, nextGeneration) + 1;
    }
}

// Clearing must be one transaction: a kill in the middle may not leave some of the rows.
TEST_F(ReliabilityTest, KilledWhileClearingLeavesAllOrNone) {
    const int64_t rows = kSanitized ? 20000 : 60000;
    std::mt19937 random(7);
    // Opening once creates the table that bulkInsert() needs, and closing again leaves no
    // connection open at the fork.
    openManager();
    closeManager();
    clearCapturedLines();
    for (int round = 0; round < 3; ++round) {
        // Refills only after a clear that was committed; after an interrupted one the full set is
        // still there. The count is therefore the same at the start of each round.
        if (rowCount() == 0) bulkInsert(rows);
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(pipeFds[0]);
            OVAIGCDataMigrationManager child(storeFolder, modelResourceFolder());
            char ready = 'r';
            // The byte is sent once the manager is open, so the random delay is measured from the
            // start of the clearing and not spent on loading the store.
            writeAll(pipeFds[1], &ready, 1);
            child.clearAllEnhanceInformation();
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        char ready;
        ASSERT_TRUE(readExactly(pipeFds[0], &ready, 1));
        ::usleep(random() % 40000);
        killAndReap(pid);
        ::close(pipeFds[0]);
        ASSERT_EQ(integrity(), "ok");
        int64_t left = rowCount();
        EXPECT_TRUE(left == 0 || left == rows) << left;
    }
    openManager();
    EXPECT_EQ(takeLines(), std::vector<std::string>{kSuccessLine});
}

// The child has up to 30 milliseconds before the kill, so it may die before, during or after the
// migration. The file must then be entirely old or entirely new, with no row missing.
TEST_F(ReliabilityTest, KilledWhileMigratingLeavesTheOldStoreIntact) {
    const int64_t rows = kSanitized ? 20000 : 80000;
    std::mt19937 random(11);
    std::filesystem::create_directories(storeFolder);
    // An older schema with an extra column, filled.
    rawSQL(storePath(),
           "PRAGMA journal_mode=WAL;"
           "CREATE TABLE OVAIGCEnhanceEntity (id INTEGER PRIMARY KEY AUTOINCREMENT, taskId TEXT, method TEXT, status "
           "INTEGER NOT NULL, sourceFlag INTEGER NOT NULL, mediaType INTEGER NOT NULL, channelType INTEGER NOT NULL, "
           "relativeFileUrl TEXT, relativeResultFilePath TEXT, isMainBundle INTEGER NOT NULL, referenceId TEXT, "
           "localIdentifier TEXT, extra TEXT, sourceStart REAL NOT NULL, sourceEnd REAL NOT NULL, createdAt REAL, "
           "updatedAt REAL);"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               number(rows) +
               ") INSERT INTO OVAIGCEnhanceEntity (taskId, method, status, sourceFlag, mediaType, channelType, "
               "relativeFileUrl, relativeResultFilePath, isMainBundle, extra, sourceStart, sourceEnd) SELECT 'old-' || "
               "i, 'm', 1, 0, 0, 0, 'f', 'r', 1, hex(randomblob(16)), 0, 1 FROM n;");
    bool sawOld = false;
    for (int round = 0; round < 3; ++round) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            OVAIGCDataMigrationManager child(storeFolder, modelResourceFolder());
            ::_exit(0);
        }
        ::usleep(random() % 30000);
        killAndReap(pid);
        ASSERT_EQ(integrity(), "ok");
        EXPECT_EQ(rowCount(), rows);
        auto version = rawQuery(storePath(), "PRAGMA user_version").at(0);
        auto extra =
            rawQuery(storePath(), "SELECT count(*) FROM pragma_table_info('OVAIGCEnhanceEntity') WHERE name = 'extra'").at(0);
        // Version and columns have to change together. Version 1 with the extra column would be
        // taken as current and stay unfinished, and version 0 without it would be migrated a
        // second time.
        EXPECT_TRUE((version == "0" && extra == "1") || (version == "1" && extra == "0")) << version << " " << extra;
        if (version == "0") sawOld = true;
        // Once a migration has been committed there is nothing left to interrupt.
        if (version == "1") break;
    }
    // If the store is still old, this opening does the migration and must succeed on what the
    // kills left behind.
    openManager();
    EXPECT_EQ(takeLines(), std::vector<std::string>{kSuccessLine});
    EXPECT_EQ(manager->fetchAllEnhanceInformation().size(), static_cast<size_t>(rows));
    (void)sawOld;
}

TEST_F(ReliabilityTest, ConcurrentWritersAndReadersSeeWholeRecords) {
    openManager();
    constexpr int kIds = 16;
    const int perWriter = kSanitized ? 60 : 200;
    constexpr int kWriters = 4;
    std::atomic<int> falseResults{0}, tornRecords{0}, duplicateIds{0}, finishedWriters{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < perWriter; ++i) {
                // The remainder by 4 is the writer's own number, so writers do not share
                // identifiers: writer 1 saves 1, 5, 9, 13 and then 1 again. Together the four
                // writers cover the 16 rows expected at the end.
                int id = (i * kWriters + w) % kIds;
                if (!manager->saveEnhanceInformation(*generationRecord(id, 1 + i * kWriters + w))) falseResults++;
            }
            finishedWriters++;
        });
    }
    // Looks at one query result by itself: a mixed record or an identifier that occurs twice
    // within it is counted. It touches only its argument, locals and atomic counters, so the
    // threads can call it at the same time.
    auto check = [&](const std::vector<std::shared_ptr<Record>>& records) {
        std::set<std::string> ids;
        for (const auto& r : records) {
            if (generationOf(*r) < 0) tornRecords++;
            if (!ids.insert(r->taskId).second) duplicateIds++;
        }
    };
    for (int r = 0; r < 2; ++r) {
        threads.emplace_back([&] {
            while (!stop.load()) {
                check(manager->fetchAllEnhanceInformation());
                // The results of these two look-ups are not examined; they add other kinds of
                // query to the load.
                manager->fetchEnhanceInformationBy(OVAIGCEnhanceStatus::status2);
                manager->fetchEnhanceInformationBy(std::string("task-3"));
            }
        });
    }
    // The readers' queries are answered through the main queue, so the main thread must run its
    // loop here. Its own query takes part in the race as well.
    EXPECT_TRUE(runUntil([&] {
        check(manager->fetchAllEnhanceInformation());
        return finishedWriters.load() == kWriters;
    }, 120));
    stop = true;
    // Readers may be waiting for the main queue: keep it running until they are done.
    std::atomic<int> joined{0};
    // The blocking joins are moved to a thread of their own, which leaves the main thread free to
    // serve a reader still waiting for an answer.
    std::thread joiner([&] {
        for (auto& thread : threads) thread.join();
        joined = 1;
    });
    EXPECT_TRUE(runUntil([&] { return joined.load() == 1; }, 60));
    joiner.join();
    EXPECT_EQ(falseResults.load(), 0);
    EXPECT_EQ(tornRecords.load(), 0);
    EXPECT_EQ(duplicateIds.load(), 0);
    auto records = manager->fetchAllEnhanceInformation();
    EXPECT_EQ(records.size(), static_cast<size_t>(kIds));
    EXPECT_TRUE(duplicates().empty());
}

// Looking for a row and inserting it must act as one step. If two threads could both find nothing
// before either inserts, the identifier would get two rows or one save would fail.
TEST_F(ReliabilityTest, ManyThreadsSavingOneNewIdentifierMakeOneRow) {
    openManager();
    constexpr int kThreads = 16;
    const int rounds = kSanitized ? 8 : 25;
    for (int round = 0; round < rounds; ++round) {
        std::atomic<int> waiting{0}, falseResults{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                auto information = record("race-" + number(round));
                information->sourceFlag = t;
                // Holds the threads until the last has arrived, with their records already built,
                // so that the saves start as close together as possible.
                waiting++;
                while (waiting.load() < kThreads) std::this_thread::yield();
                if (!manager->saveEnhanceInformation(*information)) falseResults++;
            });
        }
        // The main thread blocks here and does not run its loop, yet the saves must succeed:
        // unlike queries from a worker, they may not depend on the main queue.
        for (auto& thread : threads) thread.join();
        EXPECT_EQ(falseResults.load(), 0) << round;
        EXPECT_EQ(rawQuery(storePath(), "SELECT count(*) FROM OVAIGCEnhanceEntity WHERE taskId = 'race-" +
                                            number(round) + "'"),
                  std::vector<std::string>{"1"})
            << round;
    }
}

// A commit must last without an orderly close. The reopened store has to read the log left behind
// and return even unusual values unchanged.
TEST_F(ReliabilityTest, RecordsSurviveAnAbruptExit) {
    auto full = Record::make();
    // The explicit length keeps the nul inside the text: 4 + 1 + 2 characters.
    full->taskId = std::string("full\0id", 7);
    full->sourceFlag = -32768;
    full->mediaType = 32767;
    full->channelType = 0;
    full->status = OVAIGCEnhanceStatus::status4;
    full->method = std::string("a\0b", 3);
    full->relativeFileUrl = "ü/x.mp4";
    full->relativeResultFilePath = "";
    full->isMainBundle = false;
    full->referenceId = "";
    full->localIdentifier = "L";
    full->pathOnWorkspace = std::string(3000, 'w');
    full->startOnSource = -std::numeric_limits<double>::infinity();
    full->endOnSource = std::numeric_limits<double>::infinity();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        OVAIGCDataMigrationManager child(storeFolder, modelResourceFolder());
        bool ok = child.saveEnhanceInformation(*full);
        // Once a call has failed, "ok &&" skips the ones after it, and the exit status tells the
        // parent.
        for (int i = 0; i < 20; ++i) ok = ok && child.saveEnhanceInformation(*record("extra-" + number(i)));
        ok = ok && child.deleteEnhanceInformationBy("extra-3");
        ::_exit(ok ? 0 : 1);  // no clean-up: connections stay open, the WAL is not checkpointed
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Read before the manager opens the store, so the comparison at the end shows that reopening
    // did not rewrite the dates.
    const auto dates = rawQuery(storePath(), "SELECT printf('%.17g/%.17g', createdAt, updatedAt) FROM OVAIGCEnhanceEntity");
    openManager();
    auto fetched = manager->fetchEnhanceInformationBy(full->taskId);
    ASSERT_NE(fetched, nullptr);
    expectSameFields(*fetched, *full);
    EXPECT_EQ(manager->fetchEnhanceInformationBy(std::string("extra-3")), nullptr);
    // 1 full record and 20 extra ones, less the deleted one.
    EXPECT_EQ(manager->fetchAllEnhanceInformation().size(), 20u);
    EXPECT_EQ(rawQuery(storePath(), "SELECT printf('%.17g/%.17g', createdAt, updatedAt) FROM OVAIGCEnhanceEntity"), dates);
}

// The same store is damaged in six ways. Opening must log exactly one line, and what follows must
// either work or say that it failed.
TEST_F(ReliabilityTest, DamagedFilesGiveTheirLinesAndNoCrash) {
    openManager();
    for (int i = 0; i < 400; ++i) {
        auto information = record("r" + number(i));
        // The padding makes the file grow past the 16 pages asserted below, so that the damage
        // hits real content.
        information->pathOnWorkspace = std::string(200, 'p');
        ASSERT_TRUE(manager->saveEnhanceInformation(*information));
    }
    closeManager();
    clearCapturedLines();
    // Closing has brought the saved rows into the main file, so this copy is the whole store.
    const std::string pristine = fileContents(storePath());
    ASSERT_GT(pristine.size(), 16u * 4096);
    std::mt19937 random(3);
    auto garbage = [&](size_t size) {
        std::string bytes(size, '\0');
        for (auto& b : bytes) b = static_cast<char>(random());
        return bytes;
    };
    auto writeFile = [](const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    // The task id index's top page with its cell count cut: look-ups by id would miss rows.
    const int64_t indexRoot = std::stoll(
        rawQuery(storePath(), "SELECT rootpage FROM sqlite_schema WHERE name = 'OVAIGCEnhanceEntity_taskId_unique'").at(0));
    std::string damagedIndex = pristine;
    // Page n starts at (n - 1) * 4096, and the two bytes at offset 3 of an index page hold its
    // number of cells, high byte first. A root page of 5 gives 16384 + 3 = 16387. Zeroing the high
    // byte and halving the low one turns 10 cells into 5.
    const size_t cellCount = static_cast<size_t>(indexRoot - 1) * 4096 + 3;
    ASSERT_GT(damagedIndex.size(), cellCount + 1);
    damagedIndex[cellCount] = 0;
    damagedIndex[cellCount + 1] = static_cast<char>(static_cast<unsigned char>(damagedIndex[cellCount + 1]) / 2);
    // How the opening has to end. The last value accepts success or a corruption error, for damage
    // that need not be noticed while loading.
    enum class Load { succeeds, failsNotADatabase, failsDamaged, succeedsOrFailsCorrupt };
    struct Case {
        const char* name;
        std::function<void()> damage;
        Load load;
        // SIZE_MAX switches the row count check off, for cases where the number of rows that
        // survive is not fixed.
        size_t intactRows;  // when the data must be intact
    };
    // SQLite takes an empty file for a new database, so that case loads with no rows. A log
    // without a valid header is ignored, so garbage there leaves the 400 rows readable.
    const Case cases[] = {
        {"random bytes", [&] { writeFile(storePath(), garbage(pristine.size())); }, Load::failsNotADatabase, 0},
        {"cut in half", [&] { writeFile(storePath(), pristine.substr(0, pristine.size() / 2)); },
         Load::succeedsOrFailsCorrupt, SIZE_MAX},
        {"page overwritten",
         [&] { writeFile(storePath(), pristine.substr(0, 4096 * 3) + garbage(4096) + pristine.substr(4096 * 4)); },
         Load::succeedsOrFailsCorrupt, SIZE_MAX},
        {"index page damaged", [&] { writeFile(storePath(), damagedIndex); }, Load::failsDamaged, 0},
        {"empty file", [&] { writeFile(storePath(), ""); }, Load::succeeds, 0},
        {"garbage WAL",
         [&] {
             // The main file still holds the result of the case before, so it has to be put back
             // before the log beside it is spoiled.
             writeFile(storePath(), pristine);
             writeFile(storePath() + "-wal", garbage(64 * 1024));
         },
         Load::succeeds, 400},
    };
    for (const auto& c : cases) {
        // A log left by the previous case could be replayed into the newly written file. This has
        // to come before the damage, because the last case writes a log of its own.
        std::filesystem::remove(storePath() + "-wal");
        std::filesystem::remove(storePath() + "-shm");
        c.damage();
        openManager();
        auto lines = takeLines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        const std::string failed = "OVAIGCDataMigrationManager: Failed to load store: ";
        switch (c.load) {
            case Load::succeeds: EXPECT_EQ(lines[0], kSuccessLine) << c.name; break;
            case Load::failsNotADatabase:
                EXPECT_EQ(lines[0], failed + "SQLITE_NOTADB: file is not a database") << c.name;
                break;
            case Load::failsDamaged:
                // Compares the beginning only, as the integrity check's own wording follows the
                // colon.
                EXPECT_EQ(lines[0].rfind(failed + "SQLITE_CORRUPT: the store failed its integrity check: ", 0), 0u)
                    << c.name << ": " << lines[0];
                // The damaged file is reported but neither repaired nor replaced.
                EXPECT_EQ(fileContents(storePath()), damagedIndex) << c.name;
                break;
            case Load::succeedsOrFailsCorrupt:
                EXPECT_TRUE(lines[0] == kSuccessLine || lines[0].rfind(failed + "SQLITE_CORRUPT", 0) == 0)
                    << c.name << ": " << lines[0];
                break;
        }
        auto all = manager->fetchAllEnhanceInformation();
        lines = takeLines();
        if (c.intactRows != SIZE_MAX) {
            EXPECT_EQ(all.size(), c.intactRows) << c.name;
        }
        // A damaged store answers or fails with its line; never a half answer without one.
        if (!lines.empty()) {
            EXPECT_TRUE(all.empty()) << c.name;
            EXPECT_EQ(lines[0].rfind("OVAIGCDataMigrationManager: Failed to fetch all enhance information: ", 0), 0u)
                << c.name << ": " << lines[0];
        }
        bool saved = manager->saveEnhanceInformation(*record("new"));
        lines = takeLines();
        // A save succeeds without a line or fails with at least one; success with a complaint and
        // silent failure are both wrong.
        EXPECT_EQ(saved, lines.empty()) << c.name;
        for (const auto& line : lines) EXPECT_EQ(line.rfind("OVAIGCDataMigrationManager: Failed to ", 0), 0u) << line;
        // The manager must let go of the file before the next case overwrites it.
        closeManager();
    }
}

// Runs `body` in a child with the privileges of "nobody" (when running as root); the child's
// report comes back as text ("" when all went well).
std::string asUnprivilegedChild(const std::function<std::string()>& body, bool& skipped) {
    // Tells the caller that the privileges could not be dropped, which is a reason to skip the
    // test and not to fail it.
    skipped = false;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    pid_t pid = ::fork();
    if (pid < 0) return "fork failed";
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string report;
        // Root is not held back by permission bits, so the folder and file modes would have no
        // effect. A process that is not root runs the body as it is.
        if (::geteuid() == 0) {
            gid_t group = 65534;
            // The order matters: after setuid() the process may no longer change its groups. The
            // one-byte report stands apart from the readable texts that the bodies return.
            if (::setgroups(1, &group) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) report = "\x01";
        }
        if (report.empty()) report = body();
        writeAll(pipeFds[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    // Read to the end before waiting. A report larger than the pipe's buffer would keep the child
    // blocked in its write, and waiting for its exit first would then never end.
    std::string report = readAll(pipeFds[0]);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (report == "\x01") {
        skipped = true;
        return {};
    }
    // The child did not reach its own exit, for example because of a crash; whatever it managed to
    // send is added.
    if (!WIFEXITED(status)) return "child died: " + report;
    return report;
}

// A copy of the model resources that an unprivileged child can read, whatever the
// permissions of the folders the source tree sits in.
std::string modelFolderReadableByAnyone(const std::string& root) {
    const std::filesystem::path copy = std::filesystem::path(root) / "model-resources";
    std::filesystem::remove_all(copy);
    std::filesystem::copy(modelResourceFolder(), copy, std::filesystem::copy_options::recursive);
    // Folders need the execute bit to be entered, files do not. The iterator does not yield the
    // top folder itself, so that one is set after the loop.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(copy))
        ::chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
    ::chmod(copy.c_str(), 0755);
    return copy.string();
}

// Returns the difference as text and makes no assertion: it runs in a forked child, where a
// recorded test failure would not reach the parent.
std::string expectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                        const std::string& what) {
    if (actual == expected) return {};
    std::string report = what + ": lines differ:\n";
    for (const auto& line : actual) report += "  got " + line + "\n";
    for (const auto& line : expected) report += "  want " + line + "\n";
    return report;
}

TEST_F(ReliabilityTest, AnUnwritableFolderWithoutAStoreFailsCleanly) {
    std::filesystem::create_directories(storeFolder);
    ::chmod(rootFolder().c_str(), 0755);
    // Copied while the process still has its own rights; the child may not be able to read the
    // original.
    const std::string resources = modelFolderReadableByAnyone(rootFolder());
    ::chmod(storeFolder.c_str(), 0555);
    bool skipped;
    auto report = asUnprivilegedChild(
        [&] {
            // The fork also copies the lines captured so far, so the child begins with an empty
            // buffer of its own.
            clearCapturedLines();
            OVAIGCDataMigrationManager child(storeFolder, resources);
            const std::string p = "OVAIGCDataMigrationManager: ";
            const std::string cannotOpen = "SQLITE_CANTOPEN: unable to open database file";
            const std::string notLoaded = "NSCoreDataError: the persistent store is not loaded";
            std::string problems = expectLines(takeLines(), {p + "Failed to load store: " + cannotOpen}, "load");
            // The && stops at the first call that wrongly succeeds; the later calls then log
            // nothing, and the list below differs as well.
            bool results = !child.saveEnhanceInformation(*record("a")) && child.fetchAllEnhanceInformation().empty() &&
                           !child.fetchEnhanceInformationBy(std::string("a")) && !child.clearAllEnhanceInformation();
            if (!results) problems += "an operation succeeded\n";
            // Five lines for four calls, because the save logs its failed look-up and then itself.
            problems += expectLines(takeLines(),
                                    {p + "Failed to fetch enhance entity in context: " + notLoaded,
                                     p + "Failed to save enhance information: " + notLoaded,
                                     p + "Failed to fetch all enhance information: " + notLoaded,
                                     p + "Failed to fetch enhance information by taskId: " + notLoaded,
                                     p + "Failed to clear all enhance information: " + notLoaded},
                                    "operations");
            return problems;
        },
        skipped);
    ::chmod(storeFolder.c_str(), 0755);
    // The folder's mode has been put back by now, so neither the skip nor a failed check leaves it
    // locked.
    if (skipped) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(report, "");
    EXPECT_FALSE(std::filesystem::exists(storePath()));
}

// A read-only file must still load and answer queries; the refusal comes with the first write and
// leaves the bytes as they were.
TEST_F(ReliabilityTest, AnUnwritableStoreFileAnswersQueriesAndRefusesSaves) {
    openManager();
    ASSERT_TRUE(manager->saveEnhanceInformation(*record("kept")));
    closeManager();
    // No log may remain beside the file, so that the bytes compared at the end hold the whole
    // store.
    ASSERT_FALSE(std::filesystem::exists(storePath() + "-wal"));
    ::chmod(rootFolder().c_str(), 0755);
    ::chmod(storePath().c_str(), 0444);
    // SQLite places its log and shared-memory files next to the store, so the child must be able
    // to write to the folder even though the store file itself is read-only.
    if (::geteuid() == 0) {
        // The folder belongs to the unprivileged user; the file stays root's.
        ASSERT_EQ(::chown(storeFolder.c_str(), 65534, 65534), 0);
    }
    const std::string before = fileContents(storePath());
    const std::string resources = modelFolderReadableByAnyone(rootFolder());
    bool skipped;
    auto report = asUnprivilegedChild(
        [&] {
            clearCapturedLines();
            OVAIGCDataMigrationManager child(storeFolder, resources);
            std::string problems = expectLines(takeLines(), {kSuccessLine}, "load");
            auto kept = child.fetchEnhanceInformationBy(std::string("kept"));
            if (!kept || child.fetchAllEnhanceInformation().size() != 1) problems += "queries do not answer\n";
            if (child.saveEnhanceInformation(*record("new"))) problems += "a save succeeded\n";
            if (child.clearAllEnhanceInformation()) problems += "a clear succeeded\n";
            auto lines = takeLines();
            bool saveLine = false, clearLine = false;
            // Looks for the two refusals by their beginnings, so that other lines and the rest of
            // the message do not matter.
            for (const auto& line : lines) {
                if (line.rfind("OVAIGCDataMigrationManager: Failed to save enhance information: SQLITE_READONLY", 0) == 0)
                    saveLine = true;
                if (line.rfind("OVAIGCDataMigrationManager: Failed to clear all enhance information: SQLITE_READONLY",
                               0) == 0)
                    clearLine = true;
            }
            // The two names in angle brackets are not compared with anything useful; they make the
            // lists differ, so that the report shows the lines that did arrive.
            if (!saveLine || !clearLine) problems += expectLines(lines, {"<save line>", "<clear line>"}, "refusals");
            return problems;
        },
        skipped);
    if (::geteuid() == 0) ::chown(storeFolder.c_str(), 0, 0);
    ::chmod(storePath().c_str(), 0644);
    if (skipped) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(report, "");
    EXPECT_EQ(fileContents(storePath()), before);
}

TEST_F(ReliabilityTest, AFullDiskRefusesSavesUntilThereIsRoomAgain) {
    openManager();
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(manager->saveEnhanceInformation(*record("r" + number(i))));
    clearCapturedLines();
    auto& coordinator = *manager->persistentContainer()->persistentStoreCoordinator();
    // SQLite does not set the limit below the present size, so asking for 1 page freezes the file
    // as it is. An empty result means that there was no error.
    ASSERT_FALSE(coordinator.setMaximumPageCountForTesting(1).has_value());  // never below the current size
    auto big = record("big");
    // 256 KiB fill 64 pages of 4096 bytes, more than the frozen file is expected to have free.
    big->pathOnWorkspace = std::string(256 * 1024, 'x');
    EXPECT_FALSE(manager->saveEnhanceInformation(*big));
    EXPECT_EQ(takeLines(), std::vector<std::string>{
                               "OVAIGCDataMigrationManager: Failed to save enhance information: SQLITE_FULL: database or "
                               "disk is full"});
    // The refused save must be rolled back completely, with a sound file and the 20 earlier rows.
    EXPECT_EQ(integrity(), "ok");
    EXPECT_EQ(rowCount(), 20);
    EXPECT_TRUE(manager->saveEnhanceInformation(*record("r3", OVAIGCEnhanceStatus::status4)));  // no growth needed
    // 0 lifts the limit, and the same record then fits without reopening the store.
    ASSERT_FALSE(coordinator.setMaximumPageCountForTesting(0).has_value());
    EXPECT_TRUE(manager->saveEnhanceInformation(*big));
    EXPECT_EQ(rowCount(), 21);
}

TEST_F(ReliabilityTest, ALargeVolumeQueriesExactlyAndKeepsTheLogBounded) {
    const int64_t rows = kSanitized ? 20000 : 100000;
    openManager();
    closeManager();
    // Filled while the manager is closed, after the opening above has created the table.
    bulkInsert(rows);
    openManager();
    clearCapturedLines();
    EXPECT_EQ(manager->fetchAllEnhanceInformation().size(), static_cast<size_t>(rows));
    auto byStatus = manager->fetchEnhanceInformationBy(OVAIGCEnhanceStatus::status3);
    EXPECT_EQ(byStatus.size(), static_cast<size_t>(rows / 5));
    // Results follow store order, so the first row with status 3 is number 3.
    EXPECT_EQ(byStatus.front()->taskId, "bulk-3");
    EXPECT_EQ(manager->fetchEnhanceInformationByLocalIdentifier("loc-7").size(), static_cast<size_t>(rows / 100));
    EXPECT_EQ(manager->fetchEnhanceInformationBy(std::string("bulk-" + number(rows / 2)))->taskId,
              "bulk-" + number(rows / 2));

    // Saves among the reads: the write-ahead log stays bounded (checkpoints are not pinned).
    for (int i = 0; i < 3000; ++i) {
        // Goes through the first 500 rows six times. They exist already, so the number of rows
        // stays the same while the log has to take 3000 commits.
        ASSERT_TRUE(manager->saveEnhanceInformation(*record("bulk-" + number(1 + i % 500))));
        // Reads from the far end of the table, from rows that these saves do not touch.
        if (i % 10 == 0) manager->fetchEnhanceInformationBy(std::string("bulk-" + number(rows - i)));
    }
    EXPECT_LT(std::filesystem::file_size(storePath() + "-wal"), 8u * 1024 * 1024);

    // Half the rows expire: updatedAt of the bulk rows is their number.
    auto view = manager->persistentContainer()->viewContext();
    // Sets the present to half the row count plus 0.5, so that no date falls exactly on the limit.
    // With 100000 rows it is 50000.5: rows 1 to 50000 are older, and without the 500 saved again
    // 49500 are deleted.
    clock->setWallTimeOrigin(static_cast<double>(rows / 2) + 0.5 - clock->now());
    // The 500 rows saved again above carry the clock's own time and stay.
    EXPECT_EQ(OVAIGCEnhanceEntity::deleteExpiredEntitiesOlderThan(0, view), rows / 2 - 500);
    EXPECT_TRUE(manager->clearAllEnhanceInformation());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(takeLines().empty());
}

}  // namespace
}  // namespace nuvarin::testing
