// The entity's class-level queries in a context of the caller's choosing: exact matches,
// store order, counts per stored status, derived-path look-ups and expiry by calendar days.
#include <cstdlib>
#include <ctime>
#include <limits>

#include "NuvarinTestSupport.h"
#include "Platform/Foundation/StandardFolders.h"

namespace nuvarin::testing {
namespace {

using Entity = OVAIGCEnhanceEntity;

std::vector<std::string> ids(const Entity::Entities& entities) {
    std::vector<std::string> result;
    for (const auto& e : entities) result.push_back(e->taskId().value_or("<none>"));
    return result;
}

// Sets TZ for one test.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may no longer be valid once the environment changes.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        // setenv alone changes only the environment; tzset makes the C library's local-time
        // functions use the new zone. Both act on the whole process, hence the restoring
        // destructor.
        tzset();
    }
    ~TimeZone() {
        // A TZ that was unset and one that was set to empty text are different states, so the
        // optional decides between setting it back and removing it.
        if (previous_)
            setenv("TZ", previous_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> previous_;
};

class EntityTest : public NuvarinStoreTest {
protected:
    // The base fixture has to be set up before the manager opens. Lines captured while opening are
    // dropped, so that a later takeLines() returns just what the test itself caused.
    void SetUp() override {
        NuvarinStoreTest::SetUp();
        openManager();
        clearCapturedLines();
        view = manager->persistentContainer()->viewContext();
    }

    void saveAt(double secondsSince1970, const std::string& id, OVAIGCEnhanceStatus status = OVAIGCEnhanceStatus::status1) {
        // The origin is chosen so that origin plus clock->now() gives the wanted time: with now()
        // at 5 and 1000 wanted, it becomes 995. The clock stays there after the save, so tests
        // that save at several times call setNow() before they expire anything.
        clock->setWallTimeOrigin(secondsSince1970 - clock->now());
        ASSERT_TRUE(manager->saveEnhanceInformation(*record(id, status)));
    }
    void setNow(double secondsSince1970) { clock->setWallTimeOrigin(secondsSince1970 - clock->now()); }
    // Goes around the manager with plain SQL to make rows the tests do not get from a record: a
    // NULL taskId, a status of 99 or -5, a NULL updatedAt. The text may hold several bracketed
    // rows, each with 13 values in the column order below.
    void insertRaw(const std::string& values) {
        rawSQL(storePath(),
               "INSERT INTO OVAIGCEnhanceEntity (taskId, method, status, sourceFlag, mediaType, channelType, "
               "relativeFileUrl, relativeResultFilePath, isMainBundle, localIdentifier, sourceStart, sourceEnd, "
               "updatedAt) VALUES " +
                   values);
    }
    // Reads the database file and not the context, so deletions that are still pending in the
    // context do not lower this number.
    std::string count() { return rawQuery(storePath(), "SELECT count(*) FROM OVAIGCEnhanceEntity").at(0); }

    std::shared_ptr<platform::NSManagedObjectContext> view;
};

TEST_F(EntityTest, ExactQueriesInStoreOrder) {
    ASSERT_TRUE(manager->saveEnhanceInformation(*record("b", OVAIGCEnhanceStatus::status3)));
    // The first row differs from record "b" in the case of its file path and carries a status
    // outside the enum; the second shares both paths and the status with "b" but has no taskId.
    // Together they show whether a query matches exactly.
    insertRaw("('', NULL, 99, 0, 0, 0, 'in/B.mp4', 'p', 1, 'L', 0, 1, NULL),"
              "(NULL, 'm', 3, 0, 0, 0, 'in/b.mp4', 'out/b.mp4', 0, 'L', 0, 1, NULL)");
    ASSERT_TRUE(manager->saveEnhanceInformation(*record("a", OVAIGCEnhanceStatus::status3)));

    // Insertion order, not sorted by taskId: "b" was saved first and "a" last, with the two raw
    // rows between them.
    EXPECT_EQ(ids(Entity::fetchAllEntitiesIn(view)), (std::vector<std::string>{"b", "", "<none>", "a"}));
    EXPECT_EQ(Entity::findEntityBy("a", view)->taskId(), "a");
    EXPECT_EQ(Entity::findEntityBy("", view)->status(), 99);
    // Matching is case-sensitive, and a miss gives a null pointer. The check for captured lines
    // further down shows that a miss is not logged as a failure.
    EXPECT_EQ(Entity::findEntityBy("A", view), nullptr);
    EXPECT_EQ(ids(Entity::findEntitiesBy(3, view)), (std::vector<std::string>{"b", "<none>", "a"}));
    EXPECT_EQ(ids(Entity::findEntitiesBy(99, view)), std::vector<std::string>{""});
    // The row with 'in/B.mp4' stays out because of its capital letter, while the row without a
    // taskId is still found by its path.
    EXPECT_EQ(ids(Entity::findEntitiesByRelativeFileUrl("in/b.mp4", view)), (std::vector<std::string>{"b", "<none>"}));
    EXPECT_EQ(ids(Entity::findEntitiesByRelativeResultFilePath("out/b.mp4", view)),
              (std::vector<std::string>{"b", "<none>"}));
    EXPECT_EQ(ids(Entity::findEntitiesByLocalIdentifier("L", view)), (std::vector<std::string>{"", "<none>"}));
    EXPECT_TRUE(Entity::findEntitiesByLocalIdentifier("l", view).empty());

    auto counts = Entity::countByStatusIn(view);
    // Keys are the stored numbers, not enum values: "b", the row without a taskId and "a" make
    // three for 3, and the raw 99 keeps an entry of its own.
    EXPECT_EQ(counts, (std::map<int16_t, int64_t>{{3, 3}, {99, 1}}));
    EXPECT_TRUE(takeLines().empty());

    // The same in a background context's own block.
    auto background = manager->persistentContainer()->newBackgroundContext();
    // performAndWait returns after the block has run, so capturing by reference is fine and the
    // expectations are finished before the test ends.
    background->performAndWait([&] {
        EXPECT_EQ(ids(Entity::fetchAllEntitiesIn(background)).size(), 4u);
        EXPECT_EQ(Entity::findEntityBy("b", background)->status(), 3);
    });
}

TEST_F(EntityTest, CountsOfAnEmptyStoreAndOfSeveralStatuses) {
    EXPECT_TRUE(Entity::countByStatusIn(view).empty());
    saveAt(1e9, "x", OVAIGCEnhanceStatus::status1);
    saveAt(1e9, "y", OVAIGCEnhanceStatus::status1);
    saveAt(1e9, "z", OVAIGCEnhanceStatus::status3);
    insertRaw("('w', 'm', -5, 0, 0, 0, 'r', 'p', 1, NULL, 0, 1, NULL)");
    // Statuses without rows get no entry, so 0, 2 and 4 are absent instead of being counted as
    // zero. The negative status -5 is kept as stored.
    EXPECT_EQ(Entity::countByStatusIn(view), (std::map<int16_t, int64_t>{{-5, 1}, {1, 2}, {3, 1}}));
}

// Both records share the relative path x.mp4 and differ in isMainBundle, so only the folder chosen
// for each row can tell them apart.
TEST_F(EntityTest, AbsolutePathLookUpsDeriveEachRowsPath) {
    auto inBundle = record("bundle");
    inBundle->relativeFileUrl = "x.mp4";
    inBundle->relativeResultFilePath = "out/x.mp4";
    auto inDocuments = record("documents");
    inDocuments->relativeFileUrl = "x.mp4";
    inDocuments->relativeResultFilePath = "out/y.mp4";
    inDocuments->isMainBundle = false;
    ASSERT_TRUE(manager->saveEnhanceInformation(*inBundle));
    ASSERT_TRUE(manager->saveEnhanceInformation(*inDocuments));
    // A row with NULL paths must match nothing. An empty relative path would derive to the
    // Documents folder itself, so the look-up of documents() below would find this row if NULL
    // were treated as empty text.
    insertRaw("('nopaths', 'm', 0, 0, 0, 0, NULL, NULL, 0, NULL, 0, 1, NULL)");

    const std::string app = rootFolder() + "/App";
    EXPECT_EQ(ids(Entity::findEntitiesByAbsoluteFileUrl(app + "/x.mp4", view)), std::vector<std::string>{"bundle"});
    EXPECT_EQ(ids(Entity::findEntitiesByAbsoluteFileUrl(documents() + "/x.mp4", view)),
              std::vector<std::string>{"documents"});
    // Paths are compared as text: a doubled slash is not folded into one, although the file system
    // would treat both as the same file.
    EXPECT_TRUE(Entity::findEntitiesByAbsoluteFileUrl(documents() + "//x.mp4", view).empty());
    EXPECT_TRUE(Entity::findEntitiesByAbsoluteFileUrl(documents(), view).empty());
    // Result paths lie under Documents whatever isMainBundle says, so even the bundle row is found
    // there.
    EXPECT_EQ(ids(Entity::findEntitiesByAbsoluteResultFilePath(documents() + "/out/x.mp4", view)),
              std::vector<std::string>{"bundle"});
    EXPECT_EQ(ids(Entity::findEntitiesByAbsoluteResultFilePath(documents() + "/out/y.mp4", view)),
              std::vector<std::string>{"documents"});

    // The absolute path is worked out at the time of the query, so moving the folder moves the
    // rows without any change in the store. documents() still names the earlier folder here, which
    // is why the old path finds nothing.
    platform::StandardFolders::setDocuments(rootFolder() + "/Moved");
    EXPECT_TRUE(Entity::findEntitiesByAbsoluteFileUrl(documents() + "/x.mp4", view).empty());
    EXPECT_EQ(ids(Entity::findEntitiesByAbsoluteFileUrl(rootFolder() + "/Moved/x.mp4", view)),
              std::vector<std::string>{"documents"});
    // With no Documents folder there is no derived path at all. Merely joining an empty folder to
    // the relative path would give "/out/x.mp4" and match wrongly. Bundle paths do not depend on
    // this folder.
    platform::StandardFolders::setDocuments("");
    EXPECT_TRUE(Entity::findEntitiesByAbsoluteResultFilePath("/out/x.mp4", view).empty());
    EXPECT_EQ(ids(Entity::findEntitiesByAbsoluteFileUrl(app + "/x.mp4", view)), std::vector<std::string>{"bundle"});
}

TEST_F(EntityTest, FailedFetchesWriteTheirLines) {
    auto& coordinator = *manager->persistentContainer()->persistentStoreCoordinator();
    const std::string io = "SQLITE_IOERR: disk I/O error";
    // Each call is paired with the start of the line it must write, and checks for itself that the
    // failure comes back as null, an empty result or 0.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { EXPECT_EQ(Entity::findEntityBy("a", view), nullptr); }, "Failed to find entity by taskId: "},
        {[&] { EXPECT_TRUE(Entity::findEntitiesBy(1, view).empty()); }, "Failed to find entities by status: "},
        {[&] { EXPECT_TRUE(Entity::fetchAllEntitiesIn(view).empty()); }, "Failed to fetch all entities: "},
        {[&] { EXPECT_EQ(Entity::deleteExpiredEntitiesOlderThan(1, view), 0); }, "Failed to delete expired entities: "},
        {[&] { EXPECT_TRUE(Entity::countByStatusIn(view).empty()); }, "Failed to count by status: "},
        {[&] { EXPECT_TRUE(Entity::findEntitiesByRelativeFileUrl("r", view).empty()); },
         "Failed to find entities by relativeFileUrl: "},
        {[&] { EXPECT_TRUE(Entity::findEntitiesByAbsoluteFileUrl("/r", view).empty()); },
         "Failed to find entities by absoluteFileUrl: "},
        {[&] { EXPECT_TRUE(Entity::findEntitiesByRelativeResultFilePath("r", view).empty()); },
         "Failed to find entities by relativeResultFilePath: "},
        {[&] { EXPECT_TRUE(Entity::findEntitiesByAbsoluteResultFilePath("/r", view).empty()); },
         "Failed to find entities by absoluteResultFilePath: "},
        {[&] { EXPECT_TRUE(Entity::findEntitiesByLocalIdentifier("L", view).empty()); },
         "Failed to find entities by localIdentifier: "},
    };
    // The store holds a row on purpose: findEntityBy("a") and fetchAllEntitiesIn would return it
    // if the fetch worked, so their empty results come from the failure.
    ASSERT_TRUE(manager->saveEnhanceInformation(*record("a")));
    for (const auto& [call, line] : cases) {
        // Armed anew for each case and for one fetch only, so a case cannot use up the failure
        // meant for the next.
        coordinator.failNextFetchesForTesting(1);
        call();
        EXPECT_EQ(takeLines(), std::vector<std::string>{"OVAIGCEnhanceEntity: " + line + io});
    }
    EXPECT_EQ(count(), "1");
}

// In UTC a calendar day is exactly 86400 seconds, which puts the cutoff for one day at now -
// 86400. A row goes only if it is strictly older, so the one at the cutoff stays.
TEST_F(EntityTest, ExpiryAtTheExactBoundary) {
    TimeZone utc("UTC0");
    const double now = 1.7e9;
    saveAt(now - 86400.001, "just-before");
    saveAt(now - 86400, "at-cutoff");
    saveAt(now - 86399.999, "just-after");
    // With no updatedAt there is nothing to compare with the cutoff, so this row outlives both
    // expiry calls.
    insertRaw("('never', 'm', 0, 0, 0, 0, 'r', 'p', 1, NULL, 0, 1, NULL)");
    setNow(now);
    EXPECT_EQ(Entity::deleteExpiredEntitiesOlderThan(1, view), 1);
    EXPECT_EQ(ids(Entity::fetchAllEntitiesIn(view)), (std::vector<std::string>{"at-cutoff", "just-after", "never"}));
    // Zero days moves the cutoff to now, which both remaining dated rows precede.
    EXPECT_EQ(Entity::deleteExpiredEntitiesOlderThan(0, view), 2);
    EXPECT_EQ(ids(Entity::fetchAllEntitiesIn(view)), std::vector<std::string>{"never"});
    EXPECT_TRUE(takeLines().empty());
}

TEST_F(EntityTest, ExpiryWithZeroNegativeAndExtremeCounts) {
    TimeZone utc("UTC0");
    const double now = 1.7e9;
    saveAt(now - 10, "past");
    saveAt(now, "now");
    saveAt(now + 3600, "future");
    insertRaw("('never', 'm', 0, 0, 0, 0, 'r', 'p', 1, NULL, 0, 1, NULL)");
    setNow(now);
    // Day counts no calendar can step by. The smallest int64_t has no positive counterpart, so
    // simply negating it would overflow.
    for (int64_t days : {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(),
                         -std::numeric_limits<int64_t>::max(), int64_t(1) << 40, -(int64_t(1) << 40)}) {
        // Zero for the negative extremes too: a cutoff in the far future would take the three
        // dated rows, so a count out of reach deletes nothing instead of being clamped. No line is
        // written either.
        EXPECT_EQ(Entity::deleteExpiredEntitiesOlderThan(days, view), 0) << days;
    }
    EXPECT_EQ(count(), "4");
    // Only "past" goes, since the row stamped exactly now is not older than now.
    EXPECT_EQ(Entity::deleteExpiredEntitiesOlderThan(0, view), 1);
    // A negative count puts the cutoff ahead: -1 gives now + 86400, which takes both "now" and
    // "future", the latter being only 3600 seconds ahead.
    EXPECT_EQ(Entity::deleteExpiredEntitiesOlderThan(-1, view), 2);
    EXPECT_EQ(ids(Entity::fetchAllEntitiesIn(view)), std::vector<std::string>{"never"});
    EXPECT_EQ(Entity::deleteExpiredEntitiesOlderThan(-1, view), 0);
    EXPECT_TRUE(takeLines().empty());

    // An empty store: nothing to delete, the save still succeeds.
    ASSERT_TRUE(manager->clearAllEnhanceInformation());
    auto background = manager->persistentContainer()->newBackgroundContext();
    background->performAndWait([&] { EXPECT_EQ(Entity::deleteExpiredEntitiesOlderThan(0, background), 0); });
    EXPECT_TRUE(takeLines().empty());
}

TEST_F(EntityTest, ExpiryCountsCalendarDaysAcrossADaylightSavingChange) {
    // Central European time; 2024-03-31 has 23 hours.
    TimeZone cet("CET-1CEST,M3.5.0,M10.5.0/3");
    const double now = 1711879200;  // 2024-03-31 12:00 CEST
    // One calendar day before noon on 31 March is noon on 30 March, only 23 hours earlier. This
    // row falls at 11:30 that day and expires; with a fixed 24 hours it would stay. The next row
    // falls at 12:30 and is kept.
    saveAt(now - 23.5 * 3600, "older-than-a-calendar-day");
    saveAt(now - 22.5 * 3600, "within-the-day");
    setNow(now);
    EXPECT_EQ(Entity::deleteExpiredEntitiesOlderThan(1, view), 1);
    EXPECT_EQ(ids(Entity::fetchAllEntitiesIn(view)), std::vector<std::string>{"within-the-day"});
}

TEST_F(EntityTest, AFailedExpirySaveLeavesTheDeletionsPending) {
    TimeZone utc("UTC0");
    saveAt(1000, "old-1");
    saveAt(2000, "old-2");
    setNow(1e9);
    // Armed after the two saves, which would otherwise use up the single failure.
    manager->persistentContainer()->persistentStoreCoordinator()->failNextCommitsForTesting(1);
    // Returns 0 although two entities were marked as deleted, because the result counts only what
    // was saved.
    EXPECT_EQ(Entity::deleteExpiredEntitiesOlderThan(1, view), 0);
    EXPECT_EQ(takeLines(), std::vector<std::string>{
                               "OVAIGCEnhanceEntity: Failed to delete expired entities: SQLITE_IOERR: disk I/O error"});
    EXPECT_EQ(view->deletedObjects().size(), 2u);
    EXPECT_EQ(count(), "2");
    EXPECT_TRUE(Entity::fetchAllEntitiesIn(view).empty());  // pending deletions hide the rows here
    // save() gives an error or nothing, so no value means success. Only one commit was set to
    // fail, so this second save carries out the pending deletions.
    EXPECT_FALSE(view->save().has_value());
    EXPECT_EQ(count(), "0");
}

}  // namespace
}  // namespace nuvarin::testing
