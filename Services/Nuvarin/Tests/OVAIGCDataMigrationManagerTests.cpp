// The store manager: record operations with their results and lines, refused records,
// failing look-ups, the store-less state, the fatal set-up stops and schema migration.
#include <cmath>
#include <limits>
#include <regex>
#include <thread>

#include "NuvarinTestSupport.h"
#include "Platform/Foundation/Date.h"

namespace nuvarin::testing {
namespace {

// Drives one manager against a real SQLite file and judges an operation by up to three signs: its
// return value, the lines it logged, and what raw SQL or a later query finds in the store.
// ManagerTest opens the manager during set-up, while StoreSetUpTest leaves that to the test so
// that a model or an old, newer or damaged file can be put in place first. takeLines() hands over
// the captured lines and empties the buffer, so its place among the calls decides which operations
// an expected list covers. Tests that compare the file's bytes close the manager first.
constexpr const char* kTable = "OVAIGCEnhanceEntity";

class ManagerTest : public NuvarinStoreTest {
protected:
    // Taking the success line here both proves that the store loaded and empties the buffer, so
    // the lists in the tests hold lines of their own operations and nothing from the opening.
    void SetUp() override {
        NuvarinStoreTest::SetUp();
        openManager();
        EXPECT_EQ(takeLines(), std::vector<std::string>{kSuccessLine});
    }
    // Reads the file past the manager, one text per row. Rows that the manager's queries skip,
    // such as one without a method, are therefore still visible here.
    std::vector<std::string> column(const std::string& sql) { return rawQuery(storePath(), sql); }
    std::string rowCount() { return column("SELECT count(*) FROM OVAIGCEnhanceEntity").at(0); }
    // The switches that make fetches and commits fail sit on this coordinator. It is reached
    // through the manager, so the manager must be open.
    platform::NSPersistentStoreCoordinator& coordinator() {
        return *manager->persistentContainer()->persistentStoreCoordinator();
    }
};

// Saving an identifier that is already stored must change its row and not add a second one.
// createdAt keeps the time of the first save, while updatedAt takes that of the second.
TEST_F(ManagerTest, ASecondSaveReplacesValuesKeepsCreatedAtAndMovesUpdatedAt) {
    auto information = record("task");
    information->referenceId = "ref";
    ASSERT_TRUE(manager->saveEnhanceInformation(*information));
    double first = platform::Date::now().secondsSince1970;
    // Without this step both dates would be equal, and a save that overwrote createdAt would go
    // unnoticed.
    advance(90);
    // Three kinds of change at once: a new value, an optional text taken away, and a required text
    // made empty. The second must wipe the stored "ref" and not leave it behind.
    information->status = OVAIGCEnhanceStatus::status4;
    information->referenceId.reset();
    information->method = "";
    ASSERT_TRUE(manager->saveEnhanceInformation(*information));
    double second = platform::Date::now().secondsSince1970;

    EXPECT_EQ(rowCount(), "1");
    // The two dates come back as one text in the format used for the expected value, so nothing
    // has to be parsed.
    auto dates = column("SELECT printf('%.17g %.17g', createdAt, updatedAt) FROM OVAIGCEnhanceEntity");
    // A %.17g text has at most 24 characters (sign, 17 digits, point and an exponent such as
    // e-308), so two of them, the space and the end mark need 50.
    char expected[80];
    std::snprintf(expected, sizeof expected, "%.17g %.17g", first, second);
    EXPECT_EQ(dates.at(0), expected);
    auto fetched = manager->fetchEnhanceInformationBy("task");
    ASSERT_NE(fetched, nullptr);
    // A query must build an object of its own; getting the caller's object back would make the
    // field comparison below meaningless.
    EXPECT_NE(fetched.get(), information.get());
    expectSameFields(*fetched, *information);
    EXPECT_FALSE(fetched->referenceId.has_value());
    EXPECT_TRUE(takeLines().empty());
}

// Uses values at the edge of what the store accepts. RecordsTheStoreCannotHoldAreRefused covers
// the values just beyond it.
TEST_F(ManagerTest, EveryFieldRoundTrips) {
    auto information = OVAIGCEnhanceInformation::make();
    // The length is needed because a plain literal would end at the nul: 2 characters, the nul and
    // 8 more make 11.
    information->taskId = std::string("id\0with nul", 11);
    information->sourceFlag = -32768;
    information->mediaType = 32767;
    information->channelType = -1;
    information->status = OVAIGCEnhanceStatus::status2;
    // Empty is not the same as absent: a row whose method is NULL is skipped by queries, whereas
    // this one must come back with an empty method.
    information->method = "";
    information->relativeFileUrl = "ü/ß.mp4";
    information->relativeResultFilePath = "../x";
    information->isMainBundle = false;
    information->referenceId = "";
    information->localIdentifier = std::string("L\0", 2);
    information->pathOnWorkspace = "ws";
    // Infinities are stored like other numbers; NaN is the floating-point value that gets refused.
    information->startOnSource = -std::numeric_limits<double>::infinity();
    information->endOnSource = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(manager->saveEnhanceInformation(*information));
    auto fetched = manager->fetchEnhanceInformationBy(information->taskId);
    ASSERT_NE(fetched, nullptr);
    expectSameFields(*fetched, *information);
    // The text before the nul must not match, which shows that look-ups compare the full length.
    // The local identifier is checked the same way below.
    EXPECT_EQ(manager->fetchEnhanceInformationBy(std::string("id")), nullptr);
    EXPECT_EQ(taskIds(manager->fetchEnhanceInformationByLocalIdentifier(std::string("L\0", 2))),
              std::vector<std::string>{information->taskId});
    EXPECT_TRUE(manager->fetchEnhanceInformationByLocalIdentifier("L").empty());
}

// A missing identifier is reported differently by each operation: update returns false and logs a
// line, delete returns false silently, and a query gives null. Clearing an empty store counts as
// success.
TEST_F(ManagerTest, UnknownIdentifiersAndEmptyStores) {
    EXPECT_FALSE(manager->updateEnhanceInformation(*record("missing")));
    EXPECT_EQ(takeLines(), std::vector<std::string>{"OVAIGCDataMigrationManager: No existing entity found for taskId: missing"});
    EXPECT_FALSE(manager->deleteEnhanceInformationBy("missing"));
    EXPECT_TRUE(manager->clearAllEnhanceInformation());
    EXPECT_EQ(manager->fetchEnhanceInformationBy("missing"), nullptr);
    EXPECT_TRUE(manager->fetchAllEnhanceInformation().empty());
    EXPECT_TRUE(takeLines().empty());
    EXPECT_EQ(rowCount(), "0");
}

TEST_F(ManagerTest, UpdateDeleteAndClear) {
    for (const char* id : {"a", "b", "c"}) ASSERT_TRUE(manager->saveEnhanceInformation(*record(id)));
    auto changed = record("b", OVAIGCEnhanceStatus::status3);
    changed->pathOnWorkspace = "w";
    EXPECT_TRUE(manager->updateEnhanceInformation(*changed));
    expectSameFields(*manager->fetchEnhanceInformationBy("b"), *changed);
    EXPECT_TRUE(manager->deleteEnhanceInformationBy("a"));
    // The result of a delete tells whether there was a row to remove, so repeating it gives false,
    // still without a line.
    EXPECT_FALSE(manager->deleteEnhanceInformationBy("a"));
    EXPECT_EQ(taskIds(manager->fetchAllEnhanceInformation()), (std::vector<std::string>{"b", "c"}));
    EXPECT_TRUE(manager->clearAllEnhanceInformation());
    EXPECT_TRUE(manager->fetchAllEnhanceInformation().empty());
    EXPECT_TRUE(takeLines().empty());
}

// The identifiers are saved in the order z, a, m, so a result sorted by identifier would be
// caught. Of the seven rows in the table, the three that lack a taskId, method or result path are
// left out of queries without a line.
TEST_F(ManagerTest, QueriesKeepStoreOrderAndSkipRowsWithoutRequiredTexts) {
    ASSERT_TRUE(manager->saveEnhanceInformation(*record("z", OVAIGCEnhanceStatus::status0)));
    ASSERT_TRUE(manager->saveEnhanceInformation(*record("a", OVAIGCEnhanceStatus::status2)));
    // Raw SQL gets around the checks that a save makes, which is the way to obtain a status of 99
    // and missing texts. The dates stay NULL too, and that alone does not hide a row.
    rawSQL(storePath(),
           "INSERT INTO OVAIGCEnhanceEntity (taskId, method, status, sourceFlag, mediaType, channelType, "
           "relativeFileUrl, relativeResultFilePath, isMainBundle, localIdentifier, sourceStart, sourceEnd) VALUES "
           "('odd', 'm', 99, 0, 0, 0, 'r', 'p', 1, 'L', 0, 1),"
           "('nomethod', NULL, 0, 0, 0, 0, 'r', 'p', 1, 'L', 0, 1),"
           "(NULL, 'm', 0, 0, 0, 0, 'r', 'p', 1, NULL, 0, 1),"
           "('noresult', 'm', 0, 0, 0, 0, 'r', NULL, 1, NULL, 0, 1)");
    ASSERT_TRUE(manager->saveEnhanceInformation(*record("m", OVAIGCEnhanceStatus::status0)));
    EXPECT_EQ(taskIds(manager->fetchAllEnhanceInformation()), (std::vector<std::string>{"z", "a", "odd", "m"}));
    // 99 lies outside 0...4 and so reads as status0.
    EXPECT_EQ(manager->fetchEnhanceInformationBy("odd")->status, OVAIGCEnhanceStatus::status0);
    // The filter compares the stored number, not the status a record shows. "odd" reads as status0
    // but holds 99, so it is absent here.
    EXPECT_EQ(taskIds(manager->fetchEnhanceInformationBy(OVAIGCEnhanceStatus::status0)),
              (std::vector<std::string>{"z", "m"}));
    // "nomethod" has the same local identifier and is dropped because of its missing method.
    EXPECT_EQ(taskIds(manager->fetchEnhanceInformationByLocalIdentifier("L")), std::vector<std::string>{"odd"});
    EXPECT_EQ(manager->fetchEnhanceInformationBy("nomethod"), nullptr);
    EXPECT_TRUE(takeLines().empty());
}

// A value that does not fit must be refused whole: not cut down, not stored in part, and reported
// with the attribute's name.
TEST_F(ManagerTest, RecordsTheStoreCannotHoldAreRefused) {
    auto kept = record("kept");
    ASSERT_TRUE(manager->saveEnhanceInformation(*kept));
    // The number columns joined into one text, so that the same expression at the end shows a
    // change in any of them.
    const std::string before = column("SELECT quote(status) || quote(sourceFlag) || quote(mediaType) || "
                                      "quote(channelType) || quote(sourceStart) || quote(sourceEnd) FROM OVAIGCEnhanceEntity")
                                   .at(0);
    // A case spoils one field of an otherwise valid record; the reason is the end of the line that
    // both save and update must log.
    struct Case {
        std::function<void(OVAIGCEnhanceInformation&)> spoil;
        std::string reason;
    };
    // Limits are tested one step outside and far outside. The largest 64-bit number matters
    // because its low 16 bits alone read as -1, which would fit: a check made after narrowing
    // would let it through. A NaN is refused whatever its sign.
    const Case cases[] = {
        {[](auto& r) { r.sourceFlag = 32768; }, "NSValidationNumberTooLargeError: the value is larger than 32767 (attribute sourceFlag)"},
        {[](auto& r) { r.mediaType = -32769; }, "NSValidationNumberTooSmallError: the value is smaller than -32768 (attribute mediaType)"},
        {[](auto& r) { r.channelType = std::numeric_limits<int64_t>::max(); }, "NSValidationNumberTooLargeError: the value is larger than 32767 (attribute channelType)"},
        {[](auto& r) { r.startOnSource = std::nan(""); }, "NSManagedObjectValidationError: NaN cannot be stored (attribute sourceStart)"},
        {[](auto& r) { r.endOnSource = -std::nan(""); }, "NSManagedObjectValidationError: NaN cannot be stored (attribute sourceEnd)"},
        {[](auto& r) { r.status = static_cast<OVAIGCEnhanceStatus>(5); }, "NSValidationNumberTooLargeError: the value is larger than 4 (attribute status)"},
        {[](auto& r) { r.status = static_cast<OVAIGCEnhanceStatus>(std::numeric_limits<int64_t>::max()); }, "NSValidationNumberTooLargeError: the value is larger than 4 (attribute status)"},
        {[](auto& r) { r.status = static_cast<OVAIGCEnhanceStatus>(-1); }, "NSValidationNumberTooSmallError: the value is smaller than 0 (attribute status)"},
    };
    for (const auto& c : cases) {
        // "kept" has a row and "new" has none. Updating "new" still reports the bad value and not
        // a missing entity, so the values are checked before the row is looked up.
        for (const char* id : {"kept", "new"}) {
            auto spoiled = record(id);
            c.spoil(*spoiled);
            EXPECT_FALSE(manager->saveEnhanceInformation(*spoiled));
            EXPECT_FALSE(manager->updateEnhanceInformation(*spoiled));
            EXPECT_EQ(takeLines(), (std::vector<std::string>{
                                       "OVAIGCDataMigrationManager: Failed to save enhance information: " + c.reason,
                                       "OVAIGCDataMigrationManager: Failed to update enhance information: " + c.reason}));
        }
    }
    // 8 cases, 2 identifiers and 2 operations make 32 refused calls, and none of them may have
    // added a row.
    EXPECT_EQ(rowCount(), "1");
    EXPECT_EQ(column("SELECT quote(status) || quote(sourceFlag) || quote(mediaType) || quote(channelType) || "
                     "quote(sourceStart) || quote(sourceEnd) FROM OVAIGCEnhanceEntity")
                  .at(0),
              before);
}

// A look-up that fails is not the same as one that finds nothing. If a save took it that way, it
// would go on to insert a row for an identifier that may already have one.
TEST_F(ManagerTest, AFailedLookUpInsertsNothing) {
    coordinator().failNextFetchesForTesting(1);
    EXPECT_FALSE(manager->saveEnhanceInformation(*record("x")));
    // The look-up logs its own line first, then the save that depended on it reports the same
    // error.
    EXPECT_EQ(takeLines(),
              (std::vector<std::string>{
                  "OVAIGCDataMigrationManager: Failed to fetch enhance entity in context: SQLITE_IOERR: disk I/O error",
                  "OVAIGCDataMigrationManager: Failed to save enhance information: SQLITE_IOERR: disk I/O error"}));
    EXPECT_EQ(rowCount(), "0");
    // The earlier failure was used up by the save's look-up, so it has to be armed again for this
    // query.
    coordinator().failNextFetchesForTesting(1);
    EXPECT_TRUE(manager->fetchAllEnhanceInformation().empty());
    EXPECT_EQ(takeLines(), std::vector<std::string>{
                               "OVAIGCDataMigrationManager: Failed to fetch all enhance information: SQLITE_IOERR: disk I/O error"});
}

// A failed commit must also drop the change held in memory. Otherwise later queries would show it,
// or a later commit would write it after the caller was told it had failed.
TEST_F(ManagerTest, FailedCommitsLeaveNothing) {
    ASSERT_TRUE(manager->saveEnhanceInformation(*record("a")));
    const std::string io = "SQLITE_IOERR: disk I/O error";
    coordinator().failNextCommitsForTesting(1);
    EXPECT_FALSE(manager->saveEnhanceInformation(*record("b")));
    coordinator().failNextCommitsForTesting(1);
    EXPECT_FALSE(manager->updateEnhanceInformation(*record("a", OVAIGCEnhanceStatus::status4)));
    coordinator().failNextCommitsForTesting(1);
    EXPECT_FALSE(manager->deleteEnhanceInformationBy("a"));
    coordinator().failNextCommitsForTesting(1);
    EXPECT_FALSE(manager->clearAllEnhanceInformation());
    EXPECT_EQ(takeLines(), (std::vector<std::string>{
                               "OVAIGCDataMigrationManager: Failed to save enhance information: " + io,
                               "OVAIGCDataMigrationManager: Failed to update enhance information: " + io,
                               "OVAIGCDataMigrationManager: Failed to delete enhance information: " + io,
                               "OVAIGCDataMigrationManager: Failed to clear all enhance information: " + io}));
    // After four failures the one committed record is left: "b" was not added, "a" was neither
    // deleted nor cleared, and its status is still the first one, not the status4 of the failed
    // update.
    auto all = manager->fetchAllEnhanceInformation();
    ASSERT_EQ(taskIds(all), std::vector<std::string>{"a"});
    EXPECT_EQ(all[0]->status, OVAIGCEnhanceStatus::status1);
}

// A query from another thread is answered through the main queue, so the main thread has to keep
// its loop turning while the worker waits.
TEST_F(ManagerTest, AWorkerQueryEqualsTheMainThreadQuery) {
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(manager->saveEnhanceInformation(*record("t" + std::to_string(i))));
    std::vector<std::string> fromWorker;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fromWorker = taskIds(manager->fetchAllEnhanceInformation());
        done = true;
    });
    // Joining first would block the main thread while the worker waits for it. The loop therefore
    // runs until the flag is set, and the join then has little left to wait for.
    EXPECT_TRUE(runUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(fromWorker, taskIds(manager->fetchAllEnhanceInformation()));
    EXPECT_EQ(fromWorker.size(), 5u);
}

// The opposite of the test before: the main thread blocks, and the worker's queries must give up
// with a line and not hang.
TEST_F(ManagerTest, AWorkerQueryWhileNothingDrivesTheMainLoopFailsWithItsLine) {
    ASSERT_TRUE(manager->saveEnhanceInformation(*record("a")));
    // A short limit makes the two queries fail quickly. It is a static setting that would outlast
    // this test, hence the return to 30 after the join.
    platform::NSManagedObjectContext::setMainQueueWaitLimit(0.05);
    // Both results start out filled, so finding them null and empty later proves that the queries
    // returned and assigned them.
    std::shared_ptr<OVAIGCEnhanceInformation> byId = record("sentinel");
    std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> all{record("sentinel")};
    std::thread worker([&] {
        byId = manager->fetchEnhanceInformationBy("a");
        all = manager->fetchAllEnhanceInformation();
    });
    // This join is what keeps the main loop from running while the worker asks.
    worker.join();
    platform::NSManagedObjectContext::setMainQueueWaitLimit(30);
    EXPECT_EQ(byId, nullptr);
    EXPECT_TRUE(all.empty());
    const std::string p = "OVAIGCDataMigrationManager: ";
    EXPECT_EQ(takeLines(),
              (std::vector<std::string>{p + "Failed to fetch enhance information by taskId: the main run loop is not running",
                                        p + "Failed to fetch all enhance information: the main run loop is not running"}));
    // Lets anything still queued for the main thread run, then checks that the store kept its row
    // and answers again.
    runUntilIdle();
    EXPECT_EQ(rowCount(), "1");
    EXPECT_EQ(taskIds(manager->fetchAllEnhanceInformation()), std::vector<std::string>{"a"});
}

class StoreSetUpTest : public NuvarinStoreTest {};

// A failed load leaves a manager that can still be called. Its operations return false, null or an
// empty list, and none of them creates a new store in place of the bad file.
TEST_F(StoreSetUpTest, AStoreThatCannotLoadFailsEveryOperationWithItsLine) {
    std::filesystem::create_directories(storeFolder);
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before the manager opens it. The bytes lack the header SQLite looks for.
    std::ofstream(storePath(), std::ios::binary) << std::string(8192, '\x5a');
    openManager();
    const std::string error = "SQLITE_NOTADB: file is not a database";
    const std::string notLoaded = "NSCoreDataError: the persistent store is not loaded";
    EXPECT_EQ(takeLines(), std::vector<std::string>{"OVAIGCDataMigrationManager: Failed to load store: " + error});
    EXPECT_FALSE(manager->saveEnhanceInformation(*record("a")));
    EXPECT_FALSE(manager->updateEnhanceInformation(*record("a")));
    EXPECT_FALSE(manager->deleteEnhanceInformationBy("a"));
    EXPECT_FALSE(manager->clearAllEnhanceInformation());
    EXPECT_EQ(manager->fetchEnhanceInformationBy("a"), nullptr);
    EXPECT_TRUE(manager->fetchAllEnhanceInformation().empty());
    EXPECT_TRUE(manager->fetchEnhanceInformationBy(OVAIGCEnhanceStatus::status1).empty());
    EXPECT_TRUE(manager->fetchEnhanceInformationByLocalIdentifier("L").empty());
    const std::string p = "OVAIGCDataMigrationManager: ";
    // Eight calls give ten lines. Save logs the look-up and itself, update logs the look-up and
    // then the missing entity, delete logs the look-up alone, and clear and the four queries log
    // one line apiece.
    EXPECT_EQ(takeLines(), (std::vector<std::string>{
                               p + "Failed to fetch enhance entity in context: " + notLoaded,
                               p + "Failed to save enhance information: " + notLoaded,
                               p + "Failed to fetch enhance entity in context: " + notLoaded,
                               p + "No existing entity found for taskId: a",
                               p + "Failed to fetch enhance entity in context: " + notLoaded,
                               p + "Failed to clear all enhance information: " + notLoaded,
                               p + "Failed to fetch enhance information by taskId: " + notLoaded,
                               p + "Failed to fetch all enhance information: " + notLoaded,
                               p + "Failed to fetch enhance information by status: " + notLoaded,
                               p + "Failed to fetch enhance information by localIdentifier: " + notLoaded,
                           }));
    // The unreadable file must remain as it was, so that its content is not lost.
    EXPECT_EQ(fileContents(storePath()), std::string(8192, '\x5a'));
}

// Goes through bundle, URL, model and attribute check one at a time. A step uses the result of the
// one before, which is why the first three stop the test on failure.
TEST_F(StoreSetUpTest, TheModelIsInstalledBesideTheLibrary) {
    auto bundle = platform::Bundle::forLibrary("Nuvarin");
    ASSERT_NE(bundle, nullptr);
    auto url = OVAIGCDataMigrationManager::findModelURLIn(bundle);
    ASSERT_TRUE(url.has_value());
    auto model = platform::NSManagedObjectModel::make(*url);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(OVAIGCEnhanceEntity::modelMatches(*model));
}

// Makes a pattern that matches the text literally and as the whole output, with the line break
// that ends it. Special characters get a backslash, so "a.b" becomes "^a\.b" followed by the line
// break and "$".
std::string regexFor(const std::string& text) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return "^" + std::regex_replace(text, special, R"(\$&)") + "\n$";
}

// Without a usable model the constructor ends the process, unlike an unreadable store, which only
// makes the operations fail.
TEST_F(StoreSetUpTest, IncompleteResourcesStopTheProcessWithTheirMessage) {
    const std::string model = fileContents(modelResourceFolder() + "/Nuvarin.momd/model.json");
    auto fifteen = model;
    // Cuts the model from the updatedAt attribute onwards; the next line adds an attribute "x" and
    // the closing brackets. If the text were not found, erase() would throw, so the case cannot
    // run with an unspoiled model by accident.
    fifteen.erase(fifteen.find(R"(        {"name": "updatedAt")"));
    fifteen += "{\"name\": \"x\", \"type\": \"string\"}]}]}";
    struct Case {
        const char* name;
        std::function<void(const std::string& folder)> prepare;
        std::string message;
    };
    const std::string resources = rootFolder() + "/resources";
    // The re-run child of a death test has a folder of its own, so the URL's folder varies.
    const std::string kLoadFailure = "OVAIGCDataMigrationManager: Failed to load managed object model from file://";
    // The first three cases stop at the search for Nuvarin.momd, with a message of their own if a
    // .mom or .omo file is there instead. The last two get past the search and fail while loading.
    const Case cases[] = {
        {"missing", [](const std::string&) {}, "OVAIGCDataMigrationManager: Failed to find Nuvarin.momd in bundle"},
        {"mom only",
         [&](const std::string& folder) { std::ofstream(folder + "/Nuvarin.mom") << model; },
         "OVAIGCDataMigrationManager: Failed to find Nuvarin.momd in bundle. Its mom extension\xEF\xBC\x81"},
        {"omo only",
         [&](const std::string& folder) { std::ofstream(folder + "/Nuvarin.omo") << model; },
         "OVAIGCDataMigrationManager: Failed to find Nuvarin.momd in bundle. Its omo extension\xEF\xBC\x81"},
        {"not JSON",
         [](const std::string& folder) {
             std::filesystem::create_directories(folder + "/Nuvarin.momd");
             std::ofstream(folder + "/Nuvarin.momd/model.json") << "{ not json";
         },
         kLoadFailure},
        {"not the 16 attributes",
         [&](const std::string& folder) {
             std::filesystem::create_directories(folder + "/Nuvarin.momd");
             std::ofstream(folder + "/Nuvarin.momd/model.json") << fifteen;
         },
         kLoadFailure},
    };
    for (const auto& c : cases) {
        // Starts from an empty folder for each case, because a file left by the one before, such
        // as Nuvarin.mom, would change the message.
        std::filesystem::remove_all(resources);
        std::filesystem::create_directories(resources);
        c.prepare(resources);
        std::string pattern = regexFor(c.message);
        // The load message goes on with a path, so the last two characters of the pattern, the
        // line break and "$", are taken off and put back after the path. The middle of the path is
        // left open.
        if (c.message == kLoadFailure) pattern = pattern.substr(0, pattern.size() - 2) + "/.*/resources/Nuvarin\\.momd/\n$";
        // The constructor runs in a child process, so its end does not stop the loop here.
        EXPECT_DEATH(OVAIGCDataMigrationManager(storeFolder, resources), pattern) << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(storePath()));
}

// The store of an earlier model: no "pathOnWorkspace" and "sourceEnd" yet, an indexed
// "legacyNote" column since removed.
void makeOlderStore(const std::string& path) {
    // SQLite creates a missing file but not a missing folder.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // user_version is not set and so stays 0, which marks the store as older than model version 1.
    // The index on legacyNote matters because SQLite refuses to drop a column that an index still
    // uses, so a migration has to deal with the index first.
    rawSQL(path,
           "CREATE TABLE OVAIGCEnhanceEntity (id INTEGER PRIMARY KEY AUTOINCREMENT, taskId TEXT, method TEXT, "
           "status INTEGER NOT NULL, sourceFlag INTEGER NOT NULL, mediaType INTEGER NOT NULL, channelType INTEGER "
           "NOT NULL, relativeFileUrl TEXT, relativeResultFilePath TEXT, isMainBundle INTEGER NOT NULL, referenceId "
           "TEXT, localIdentifier TEXT, legacyNote TEXT, sourceStart REAL NOT NULL, createdAt REAL, updatedAt REAL);"
           "CREATE INDEX legacy_note ON OVAIGCEnhanceEntity (legacyNote);"
           "CREATE UNIQUE INDEX old_task ON OVAIGCEnhanceEntity (taskId);"
           "INSERT INTO OVAIGCEnhanceEntity (taskId, method, status, sourceFlag, mediaType, channelType, "
           "relativeFileUrl, relativeResultFilePath, isMainBundle, referenceId, localIdentifier, legacyNote, "
           "sourceStart, createdAt, updatedAt) VALUES ('old', 'm', 3, -5, 6, 7, 'r', 'p', 0, 'ref', 'L', 'note', "
           "0.5, 100, 200);");
}

TEST_F(StoreSetUpTest, AnOlderStoreMigratesKeepingValues) {
    makeOlderStore(storePath());
    openManager();
    EXPECT_EQ(takeLines(), std::vector<std::string>{kSuccessLine});
    auto old = manager->fetchEnhanceInformationBy("old");
    ASSERT_NE(old, nullptr);
    // Mirrors the row that makeOlderStore() inserts. pathOnWorkspace is not set here, since the
    // old table had no such column to take a value from.
    auto expected = OVAIGCEnhanceInformation::make("old", "m", "r", "", "p");
    expected->status = OVAIGCEnhanceStatus::status3;
    expected->sourceFlag = -5;
    expected->mediaType = 6;
    expected->channelType = 7;
    expected->isMainBundle = false;
    expected->referenceId = "ref";
    expected->localIdentifier = "L";
    expected->startOnSource = 0.5;
    expected->endOnSource = 1.0;  // the added column's default
    expectSameFields(*old, *expected);
    EXPECT_EQ(rawQuery(storePath(), "PRAGMA user_version"), std::vector<std::string>{"1"});
    EXPECT_EQ(rawQuery(storePath(), "SELECT count(*) FROM pragma_table_info('OVAIGCEnhanceEntity') WHERE name = 'legacyNote'"),
              std::vector<std::string>{"0"});
    // Migrating is not an update of the record: both dates keep the values from the old row.
    EXPECT_EQ(rawQuery(storePath(), "SELECT createdAt || ' ' || updatedAt FROM OVAIGCEnhanceEntity"),
              std::vector<std::string>{"100.0 200.0"});
    // The store is current now: a second opening changes nothing.
    closeManager();
    // The bytes are read with the manager closed, before and after, so that no open connection is
    // still holding changes outside the main file.
    const std::string bytes = fileContents(storePath());
    openManager();
    EXPECT_EQ(takeLines(), std::vector<std::string>{kSuccessLine});
    closeManager();
    EXPECT_EQ(fileContents(storePath()), bytes);
}

// A store with a higher version than the model's 1 must be left alone, since this model cannot
// know what the newer layout means. The old columns would give a migration something to do, so an
// unwanted one would change the bytes.
TEST_F(StoreSetUpTest, ANewerStoreFailsAndStaysUntouched) {
    makeOlderStore(storePath());
    rawSQL(storePath(), "PRAGMA user_version = 2");
    const std::string bytes = fileContents(storePath());
    openManager();
    EXPECT_EQ(takeLines(), std::vector<std::string>{
                               "OVAIGCDataMigrationManager: Failed to load store: NSPersistentStoreIncompatibleVersionHashError: "
                               "the store was made by a newer model (version 2, model version 1)"});
    EXPECT_FALSE(manager->saveEnhanceInformation(*record("x")));
    closeManager();
    EXPECT_EQ(fileContents(storePath()), bytes);
}

TEST_F(StoreSetUpTest, AChangedAttributeTypeFailsTheLoad) {
    std::filesystem::create_directories(storeFolder);
    makeOlderStore(storePath());
    // Replaces the text column by a REAL one of the same name. The version stays 0, so the load
    // tries to migrate and meets the conflict.
    rawSQL(storePath(), "ALTER TABLE OVAIGCEnhanceEntity DROP COLUMN method; ALTER TABLE OVAIGCEnhanceEntity ADD COLUMN method REAL");
    openManager();
    EXPECT_EQ(takeLines(), std::vector<std::string>{
                               "OVAIGCDataMigrationManager: Failed to load store: NSMigrationError: the type of an "
                               "attribute changed (attribute method)"});
    closeManager();
    // Version 0 together with the remaining legacyNote column shows that the failed migration left
    // nothing half done.
    EXPECT_EQ(rawQuery(storePath(), "PRAGMA user_version"), std::vector<std::string>{"0"});
    EXPECT_EQ(rawQuery(storePath(), "SELECT count(*) FROM pragma_table_info('OVAIGCEnhanceEntity') WHERE name = 'legacyNote'"),
              std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace nuvarin::testing
