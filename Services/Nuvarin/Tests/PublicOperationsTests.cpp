// The record's store operations as the host calls them, through the one shared store, and
// the same by selector through the object runtime.
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

#include "NuvarinTestSupport.h"
#include "Platform/Foundation/ObjectRuntime.h"
#include "Platform/Foundation/StandardFolders.h"

namespace nuvarin::testing {
namespace {

using platform::ObjectRuntime;
using platform::RuntimeValue;
using Record = OVAIGCEnhanceInformation;

// The shared store lives for the whole process, in a folder of its own.
const std::string& sharedStoreFolder() {
    // Kept until exit (never destroyed, so the exit handler can still read it).
    static const std::string* folder = [] {
        // mkdtemp writes the final name over the X characters, so it needs this writable string
        // and not a literal.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/nuvarin-shared-XXXXXX";
        // The copy is made after mkdtemp has filled in the name. If no folder could be made, the
        // path is empty, and the exit handler checks for that before it removes anything.
        auto* made = new std::string(mkdtemp(pattern.data()) ? pattern : std::string());
        // atexit takes a plain function without captures, so the handler gets the path by calling
        // sharedStoreFolder() again. The error code keeps a failed removal from throwing during
        // exit.
        std::atexit([] {
            std::error_code ignored;
            if (!sharedStoreFolder().empty()) std::filesystem::remove_all(sharedStoreFolder(), ignored);
        });
        return made;
    }();
    return *folder;
}

// Holds the lines written when the shared store was first opened. SetUp fills it once per process,
// so a test can check them whichever test ran first.
std::vector<std::string>& firstTouchLines() {
    static std::vector<std::string> lines;
    return lines;
}

// What each of the threads that raced to touch the store first was given.
std::vector<std::shared_ptr<OVAIGCDataMigrationManager>>& firstTouchManagers() {
    static std::vector<std::shared_ptr<OVAIGCDataMigrationManager>> managers;
    return managers;
}

// These tests share one store for the whole process, so none may rely on rows from another; SetUp
// empties the store before each.
class PublicOperationsTest : public NuvarinStoreTest {
protected:
    void SetUp() override {
        NuvarinStoreTest::SetUp();
        // Static, so only the first test to run in this process goes through the race; later ones
        // find the store open.
        static bool touched = false;
        if (!touched) {
            touched = true;
            // The base fixture has set a folder for this test alone. It is put back after the
            // race, so that only the shared store opens in the process-long folder.
            const std::string perTest = platform::StandardFolders::applicationSupport();
            platform::StandardFolders::setApplicationSupport(sharedStoreFolder());
            // The first touch is a race of several threads released together.
            constexpr int kThreads = 8;
            // A countdown used as a starting gate: each thread lowers it and then waits for zero,
            // so none asks for the store before the eighth has arrived.
            std::atomic<int> waiting{kThreads};
            // Sized in advance, so each thread writes its own element and the vector never grows
            // while they run; no lock is needed.
            std::vector<std::shared_ptr<OVAIGCDataMigrationManager>> seen(kThreads);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i) {
                // The index is captured by value because the loop changes it. The other two are
                // references to locals that outlive the threads thanks to the joins below.
                threads.emplace_back([&waiting, &seen, i] {
                    --waiting;
                    while (waiting.load() > 0) std::this_thread::yield();
                    seen[i] = OVAIGCDataMigrationManager::shared();
                });
            }
            // Every thread must have finished before the results are moved and the captured lines
            // are taken.
            for (auto& thread : threads) thread.join();
            firstTouchManagers() = std::move(seen);
            firstTouchLines() = takeLines();
            platform::StandardFolders::setApplicationSupport(perTest);
        }
        // A fatal failure here keeps the test body from running against leftover rows. Lines
        // captured up to this point are then dropped, so tests see only their own.
        ASSERT_TRUE(Record::deleteAll());
        clearCapturedLines();
    }
    static std::string sharedStorePath() { return sharedStoreFolder() + "/Nuvarin.sqlite"; }
};

TEST_F(PublicOperationsTest, TheStoreOpensOnceInTheApplicationSupportFolder) {
    // Eight threads asked for the store at once, yet the success line was written a single time,
    // so it was opened only once.
    EXPECT_EQ(firstTouchLines(), std::vector<std::string>{kSuccessLine});
    for (const auto& manager : firstTouchManagers()) {
        EXPECT_NE(manager, nullptr);
        // Each thread got the very instance that later callers get, so no second manager was made
        // and thrown away.
        EXPECT_EQ(manager, OVAIGCDataMigrationManager::shared());
    }
    // The file is in the shared folder even though the application support folder has since been
    // set back to the per-test one.
    EXPECT_TRUE(std::filesystem::exists(sharedStorePath()));
    ASSERT_TRUE(record("x")->save());
    EXPECT_NE(Record::fetchEnhanceInformationByTaskId("x"), nullptr);
    EXPECT_TRUE(takeLines().empty());
}

TEST_F(PublicOperationsTest, SaveFetchUpdateAndDeleteOfOneRecord) {
    auto information = record("job");
    information->localIdentifier = "asset";
    ASSERT_TRUE(information->save());
    auto fetched = Record::fetchEnhanceInformationByTaskId("job");
    ASSERT_NE(fetched, nullptr);
    expectSameFields(*fetched, *information);

    information->status = OVAIGCEnhanceStatus::status2;
    // Saving a taskId that is already stored changes its row and adds none, as the count of one
    // below shows.
    ASSERT_TRUE(information->save());
    EXPECT_EQ(Record::fetchAllEnhanceInformation().size(), 1u);
    EXPECT_EQ(Record::fetchEnhanceInformationByTaskId("job")->status, OVAIGCEnhanceStatus::status2);
    EXPECT_EQ(taskIds(Record::fetchEnhanceInformationByStatus(OVAIGCEnhanceStatus::status2)),
              std::vector<std::string>{"job"});
    EXPECT_EQ(taskIds(Record::fetchEnhanceInformationByLocalIdentifier("asset")), std::vector<std::string>{"job"});

    information->method = "other";
    EXPECT_TRUE(information->update());
    EXPECT_EQ(Record::fetchEnhanceInformationByTaskId("job")->method, "other");

    // A copy taken through the dictionary before the deletion, to compare the record with
    // afterwards.
    auto copy = OVAIGCEnhanceInformation::make(information->toDictionary());
    EXPECT_TRUE(information->delete_());
    expectSameFields(*information, *copy);  // store operations leave the record as it was
    EXPECT_EQ(Record::fetchEnhanceInformationByTaskId("job"), nullptr);
    // The row is already gone, so a second delete reports false; the record object itself is still
    // usable and can be saved again.
    EXPECT_FALSE(information->delete_());
    EXPECT_TRUE(information->save());  // saved again as a new row
    EXPECT_EQ(Record::fetchAllEnhanceInformation().size(), 1u);
    EXPECT_TRUE(Record::deleteByTaskId("job"));
    EXPECT_FALSE(Record::deleteByTaskId("job"));
}

TEST_F(PublicOperationsTest, UpdateAndDeleteOfANeverSavedRecordFail) {
    auto information = record("never");
    EXPECT_FALSE(information->update());
    EXPECT_FALSE(information->delete_());
    // The two failing calls together write a single line, not one each.
    EXPECT_EQ(takeLines(), std::vector<std::string>{"OVAIGCDataMigrationManager: No existing entity found for taskId: never"});
}

TEST_F(PublicOperationsTest, FilteredListsKeepOrderAndNeedOneCharacter) {
    struct Row {
        const char* id;
        std::optional<std::string> local, reference, workspace;
    };
    // The optional fields come absent, empty, as one space and as a letter, which tells the rule
    // "at least one character" from "present" and from "not blank".
    const Row rows[] = {
        {"empty-local", "", std::nullopt, ""},
        {"reference", std::nullopt, "r", " "},
        {"neither", std::nullopt, std::nullopt, std::nullopt},
        {"space-local", " ", "", "w"},
        {"both", "l", "r", std::nullopt},
    };
    for (const auto& row : rows) {
        auto information = record(row.id);
        information->localIdentifier = row.local;
        information->referenceId = row.reference;
        information->pathOnWorkspace = row.workspace;
        ASSERT_TRUE(information->save());
    }
    // A row is listed if its local identifier or its reference has at least one character.
    // "space-local" counts through its single space, while "empty-local" has only empty text and
    // is left out.
    EXPECT_EQ(taskIds(Record::fetchAllValidEnhanceInformation()),
              (std::vector<std::string>{"reference", "space-local", "both"}));
    // Only the workspace path matters here: " " and "w" qualify, empty and absent do not.
    EXPECT_EQ(taskIds(Record::fetchAllWorkSpaceEnhanceInformation()),
              (std::vector<std::string>{"reference", "space-local"}));
    EXPECT_TRUE(Record::deleteAll());
    // Deleting from a store that is already empty also counts as success.
    EXPECT_TRUE(Record::deleteAll());
    EXPECT_TRUE(Record::fetchAllEnhanceInformation().empty());
    EXPECT_TRUE(Record::fetchAllValidEnhanceInformation().empty());
    EXPECT_TRUE(Record::fetchAllWorkSpaceEnhanceInformation().empty());
    EXPECT_EQ(Record::fetchEnhanceInformationByTaskId("both"), nullptr);
}

TEST_F(PublicOperationsTest, StatusZeroDoesNotIncludeStoredStatusesOutOfRange) {
    ASSERT_TRUE(record("zero", OVAIGCEnhanceStatus::status0)->save());
    // Written to the shared store's file, not to storePath(). Raw SQL is needed because the enum
    // has no value for a status of 7.
    rawSQL(sharedStorePath(),
           "INSERT INTO OVAIGCEnhanceEntity (taskId, method, status, sourceFlag, mediaType, channelType, "
           "relativeFileUrl, relativeResultFilePath, isMainBundle, sourceStart, sourceEnd) VALUES "
           "('seven', 'm', 7, 0, 0, 0, 'r', 'p', 1, 0, 1)");
    // The query compares the stored number, so 7 does not match 0, although the fetched record
    // below shows that same row as status0. Filtering after the conversion would return both rows.
    EXPECT_EQ(taskIds(Record::fetchEnhanceInformationByStatus(OVAIGCEnhanceStatus::status0)),
              std::vector<std::string>{"zero"});
    EXPECT_EQ(Record::fetchEnhanceInformationByTaskId("seven")->status, OVAIGCEnhanceStatus::status0);
}

TEST_F(PublicOperationsTest, EverythingBySelector) {
    auto& runtime = *ObjectRuntime::shared();
    ASSERT_TRUE(runtime.classExists("OVAIGCEnhanceInformation"));
    // The initialiser is called on the class and returns the new object. The selector's five
    // colons match the five arguments in order.
    auto made = runtime.callClassMethod("OVAIGCEnhanceInformation",
                                        "initWithTaskId:method:relativeFileUrl:absoluteFileUrl:relativeResultFilePath:",
                                        {"rt", "m", "in.mp4", "/ignored", "out/r.mp4"});
    ASSERT_TRUE(made.ok()) << made.error().description();
    auto object = made.value();
    // Uses EXPECT and returns an empty value on failure, because the ASSERT macros cannot be used
    // in a function that returns a value. A selector that fails is reported by name and the test
    // goes on.
    auto call = [&](const std::string& selector, ObjectRuntime::Arguments arguments = {}) {
        auto result = runtime.callInstanceMethod(object, selector, arguments);
        EXPECT_TRUE(result.ok()) << selector << ": " << (result.ok() ? "" : result.error().description());
        return result.ok() ? result.value() : RuntimeValue();
    };
    // A status outside the enum is not an error of the call, which still reports success; the
    // property reads 0 afterwards.
    call("setStatus:", {int64_t(9)});
    EXPECT_EQ(call("status"), RuntimeValue(int64_t(0)));
    call("setStatus:", {int64_t(3)});
    call("setLocalIdentifier:", {"L"});
    // An integer is accepted for this floating-point property and reads back as 2.0.
    call("setStartOnSource:", {int64_t(2)});
    EXPECT_EQ(call("startOnSource"), RuntimeValue(2.0));
    EXPECT_EQ(call("fileName"), RuntimeValue("r.mp4"));
    EXPECT_EQ(call("absoluteResultFilePath"), RuntimeValue(documents() + "/out/r.mp4"));
    EXPECT_EQ(call("referenceId"), RuntimeValue());
    // The absolute path is derived from the folder and the relative path, so it has no setter.
    EXPECT_FALSE(runtime.respondsToSelector("OVAIGCEnhanceInformation", "setAbsoluteFileUrl:", false));
    EXPECT_EQ(call("description"), RuntimeValue(object.objectAs<Record>()->description()));
    EXPECT_EQ(call("save"), RuntimeValue(true));

    auto byId = runtime.callClassMethod("OVAIGCEnhanceInformation", "fetchEnhanceInformationByTaskId:", {"rt"});
    ASSERT_TRUE(byId.ok());
    auto fetched = byId.value().objectAs<Record>();
    ASSERT_NE(fetched, nullptr);
    expectSameFields(*fetched, *object.objectAs<Record>());
    auto byStatus = runtime.callClassMethod("OVAIGCEnhanceInformation", "fetchEnhanceInformationByStatus:", {int64_t(3)});
    ASSERT_TRUE(byStatus.ok());
    ASSERT_EQ(byStatus.value().arrayPointer()->size(), 1u);
    // The second list includes the row only because setLocalIdentifier: gave it "L" above; with
    // neither a local identifier nor a reference it would be left out.
    for (const char* selector : {"fetchAllEnhanceInformation", "fetchAllValidEnhanceInformation"}) {
        auto list = runtime.callClassMethod("OVAIGCEnhanceInformation", selector);
        ASSERT_TRUE(list.ok());
        EXPECT_EQ(list.value().arrayPointer()->size(), 1u) << selector;
    }
    auto dictionary = call("toDictionary");
    // The dictionary returned by one call goes straight into the next, so the round trip works
    // through the runtime as well.
    auto rebuilt = runtime.callClassMethod("OVAIGCEnhanceInformation", "initWithDictionary:", {dictionary});
    ASSERT_TRUE(rebuilt.ok());
    expectSameFields(*rebuilt.value().objectAs<Record>(), *object.objectAs<Record>());
    EXPECT_EQ(call("update"), RuntimeValue(true));
    EXPECT_EQ(call("delete"), RuntimeValue(true));
    // The call itself succeeds and answers false, since the instance's delete has already removed
    // the row.
    EXPECT_EQ(runtime.callClassMethod("OVAIGCEnhanceInformation", "deleteByTaskId:", {"rt"}).value(), RuntimeValue(false));
    EXPECT_EQ(runtime.callClassMethod("OVAIGCEnhanceInformation", "deleteAll").value(), RuntimeValue(true));
    // Text in place of a number makes the call fail, unlike a dictionary, where a value of the
    // wrong kind is ignored.
    EXPECT_FALSE(runtime.callClassMethod("OVAIGCEnhanceInformation", "fetchEnhanceInformationByStatus:", {"3"}).ok());
}

// Kept apart from PublicOperationsTest, whose SetUp opens the shared store and would defeat the
// check.
class RegistrationTest : public NuvarinStoreTest {};

// The child exits with 0 only if the calls worked, the application support folder is still empty
// and no line was captured. It uses a runtime of its own, and std::_Exit skips exit handlers, so
// the child cannot run the one that removes the shared folder.
TEST_F(RegistrationTest, RegisteringAndPureSelectorsTouchNoStore) {
    // A fresh process, so nothing has opened the shared store before.
    EXPECT_EXIT(
        {
            auto runtime = ObjectRuntime::make();
            OVAIGCEnhanceInformation::registerInObjectRuntime(*runtime);
            auto made = runtime->callClassMethod("OVAIGCEnhanceInformation", "init");
            bool ok = made.ok() && runtime->callInstanceMethod(made.value(), "setTaskId:", {"a"}).ok() &&
                      runtime->callInstanceMethod(made.value(), "toDictionary").ok() &&
                      runtime->callInstanceMethod(made.value(), "description").ok();
            bool untouched = std::filesystem::is_empty(platform::StandardFolders::applicationSupport()) &&
                             capturedLines().empty();
            std::_Exit(ok && untouched ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace nuvarin::testing
