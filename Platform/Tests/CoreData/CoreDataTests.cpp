// The persistent container over SQLite: model documents, loading and migration, fetches
// with predicates, saves (all or nothing), batch deletion, merging and the writer lock.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "Platform/CoreData/NSPersistentContainer.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/StandardFolders.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace platform {
namespace {

// The tests lean on details here: count is the second attribute with default 7, key is unique, and
// flag is mandatory with a default, which is what lets a migrated row receive a value.
const char* kModelV2 = R"({"version": 2, "entities": [{"name": "Item",
  "uniquenessConstraints": [["key"]],
  "attributes": [
    {"name": "key", "type": "string", "optional": true},
    {"name": "count", "type": "integer16", "optional": false, "default": 7, "indexed": true},
    {"name": "flag", "type": "boolean", "optional": false, "default": true},
    {"name": "amount", "type": "double", "optional": false, "default": 1.5},
    {"name": "stamp", "type": "date", "optional": true, "indexed": true}]}]})";

// Version 1 had "legacy" and no "flag".
const char* kModelV1 = R"({"version": 1, "entities": [{"name": "Item",
  "uniquenessConstraints": [["key"]],
  "attributes": [
    {"name": "key", "type": "string", "optional": true},
    {"name": "count", "type": "integer16", "optional": false, "default": 7, "indexed": true},
    {"name": "amount", "type": "double", "optional": false, "default": 1.5},
    {"name": "stamp", "type": "date", "optional": true, "indexed": true},
    {"name": "legacy", "type": "string", "optional": true, "indexed": true}]}]})";

// Binary mode keeps the bytes as they are, for before-and-after comparisons. A file that cannot be
// opened gives an empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The store path is fixed within a test, so a second open() there meets the file the first one
// left. That is how the migration and damage tests are built.
class CoreDataTest : public PlatformTestFixture {
protected:
    std::string storePath() const { return rootFolder() + "/store/Item.sqlite"; }

    std::shared_ptr<NSPersistentContainer> open(const char* modelText, std::optional<NSError>* loadError = nullptr) {
        auto container = NSPersistentContainer::make("Item", NSManagedObjectModel::makeFromJSONText(modelText));
        container->persistentStoreDescriptions[0].url = URL::fileURLWithPath(storePath());
        container->persistentStoreDescriptions[0].setValueForPragmaNamed("WAL", "journal_mode");
        container->persistentStoreDescriptions[0].setValueForPragmaNamed("1", "synchronous");
        int calls = 0;
        container->loadPersistentStoresCompletionHandler(
            [&](const NSPersistentStoreDescription&, const std::optional<NSError>& error) {
                ++calls;
                if (loadError) *loadError = error;
            });
        // The handler must have run exactly once by the time the load returns. This also makes it
        // sound for the lambda to capture locals by reference.
        EXPECT_EQ(calls, 1);
        return container;
    }

    // Gives all five attributes a value and leaves the saving to the caller. The stamp follows
    // from the count, so date predicates can be worked out by hand: count 2 gives Date 1002.
    static std::shared_ptr<NSManagedObject> insertItem(const std::shared_ptr<NSManagedObjectContext>& context,
                                                       const std::string& key, int64_t count) {
        auto entity = context->persistentStoreCoordinator()->entityNamed("Item");
        auto object = NSManagedObject::make(entity, context);
        object->setValueForKey(key, "key");
        object->setValueForKey(count, "count");
        object->setValueForKey(true, "flag");
        object->setValueForKey(0.25, "amount");
        object->setValueForKey(Date{1000.0 + static_cast<double>(count)}, "stamp");
        return object;
    }

    static std::vector<std::string> keys(const Result<std::vector<std::shared_ptr<NSManagedObject>>>& objects) {
        std::vector<std::string> result;
        if (!objects.ok()) return {"<error " + objects.error().description() + ">"};
        for (const auto& object : objects.value()) {
            auto value = object->valueForKey("key");
            result.push_back(hasValue(value) ? std::get<std::string>(value) : "<none>");
        }
        return result;
    }
};

// The model cases each break one rule, among them version 0, an unknown type, a space in a name,
// the name "id", a mandatory attribute without default, a default of 40000 beyond 16 bits, a
// repeated attribute and a constraint on an attribute that does not exist.
TEST(NSManagedObjectModelTest, DocumentsThatAreNotModels) {
    const char* cases[] = {
        "",
        "not json",
        "[]",
        R"({"version": 1})",
        R"({"version": 0, "entities": [{"name": "A", "attributes": [{"name": "a", "type": "string"}]}]})",
        R"({"version": 1, "entities": [{"name": "A", "attributes": [{"name": "a", "type": "text"}]}]})",
        R"({"version": 1, "entities": [{"name": "A", "attributes": [{"name": "a b", "type": "string"}]}]})",
        R"({"version": 1, "entities": [{"name": "A", "attributes": [{"name": "id", "type": "string"}]}]})",
        R"({"version": 1, "entities": [{"name": "A", "attributes": [{"name": "a", "type": "integer16", "optional": false}]}]})",
        R"({"version": 1, "entities": [{"name": "A", "attributes": [{"name": "a", "type": "integer16", "optional": false, "default": 40000}]}]})",
        R"({"version": 1, "entities": [{"name": "A", "attributes": [{"name": "a", "type": "string"}, {"name": "a", "type": "string"}]}]})",
        R"({"version": 1, "entities": [{"name": "A", "uniquenessConstraints": [["b"]], "attributes": [{"name": "a", "type": "string"}]}]})",
    };
    for (const char* text : cases) EXPECT_EQ(NSManagedObjectModel::makeFromJSONText(text), nullptr) << text;
    auto model = NSManagedObjectModel::makeFromJSONText(kModelV2);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->version, 2);
    auto entity = model->entityNamed("Item");
    ASSERT_NE(entity, nullptr);
    ASSERT_EQ(entity->attributes.size(), 5u);
    // An integer16 attribute still holds its value as int64_t, so a comparison must use that type.
    EXPECT_EQ(entity->attributes[1].defaultValue, AttributeValue(int64_t(7)));
    EXPECT_EQ(NSManagedObjectModel::make(URL::fileURLWithPath("/nonexistent/model.momd")), nullptr);
}

// Checks the format text and the kind and number of arguments without any model. Surrounding and
// missing spaces are accepted; other operators, literals in the text and compound conditions are
// not, so values enter a query only as arguments.
TEST(NSPredicateTest, OnlyTheThreeFormsWithFittingArguments) {
    struct Case {
        const char* format;
        std::vector<AttributeValue> arguments;
        bool valid;
    };
    const Case cases[] = {
        {"key == %@", {std::string("a")}, true},
        {"  count==%d ", {int64_t(3)}, true},
        {"stamp < %@", {Date{5}}, true},
        {"stamp == %@", {Date{5}}, true},
        {"key < %@", {std::string("a")}, false},
        {"count == %d", {std::string("3")}, false},
        {"key == %@", {}, false},
        {"key == %@", {std::string("a"), std::string("b")}, false},
        {"key != %@", {std::string("a")}, false},
        {"key == 'a'", {}, false},
        {"key == %@ OR 1 == 1", {std::string("a")}, false},
        {"count <= %d", {int64_t(1)}, false},
        {"", {}, false},
    };
    // formatError() is empty for an accepted predicate, hence the negation before comparing with
    // valid.
    for (const auto& c : cases) EXPECT_EQ(!NSPredicate(c.format, c.arguments).formatError(), c.valid) << c.format;
}

// The keys go in as z, a NUL-bearing one and m, which is not alphabetical, so the order that comes
// back shows insertion order and not sorting. The counts include both ends of the 16-bit range.
TEST_F(CoreDataTest, SavesFetchesInStoreOrderAndRoundTripsValues) {
    auto container = open(kModelV2);
    auto context = container->newBackgroundContext();
    // The length is given because the constructor from a plain C string would stop at the NUL and
    // keep just "a".
    std::string withNul("a\0b", 3);
    context->performAndWait([&] {
        insertItem(context, "z", 2);
        auto special = insertItem(context, withNul, -32768);
        special->setValueForKey(std::numeric_limits<double>::infinity(), "amount");
        insertItem(context, "m", 32767)->setValueForKey(-std::numeric_limits<double>::infinity(), "amount");
        EXPECT_FALSE(context->save().has_value());
    });
    auto view = container->viewContext();
    NSFetchRequest all("Item");
    EXPECT_EQ(keys(view->fetch(all)), (std::vector<std::string>{"z", withNul, "m"}));

    NSFetchRequest byKey("Item");
    byKey.predicate = NSPredicate("key == %@", {withNul});
    auto found = view->fetch(byKey);
    ASSERT_TRUE(found.ok());
    ASSERT_EQ(found.value().size(), 1u);
    EXPECT_EQ(found.value()[0]->valueForKey("count"), AttributeValue(int64_t(-32768)));
    EXPECT_EQ(found.value()[0]->valueForKey("amount"), AttributeValue(std::numeric_limits<double>::infinity()));
    // insertItem adds the count to 1000, so the count -32768 gives the stamp -31768.
    EXPECT_EQ(found.value()[0]->valueForKey("stamp"), AttributeValue(Date{1000.0 - 32768}));

    NSFetchRequest before("Item");
    before.predicate = NSPredicate("stamp < %@", {Date{1002.0}});
    // The stamps are 1002, -31768 and 33767. The comparison is strict, so z at exactly 1002 stays
    // out and one row is left.
    EXPECT_EQ(keys(view->fetch(before)), (std::vector<std::string>{withNul}));
    NSFetchRequest limited("Item");
    limited.fetchLimit = 2;
    EXPECT_EQ(keys(view->fetch(limited)).size(), 2u);
}

// Rows are read asking for a column's type only when its value could be a NULL's: zeros,
// false and empty texts must come back as values, and absent optional values as none.
TEST_F(CoreDataTest, ZerosAndEmptyTextsAreValuesAndAbsentOptionalsAreNone) {
    struct Case {
        std::optional<std::string> key;
        int64_t count;
        bool flag;
        double amount;
        std::optional<Date> stamp;
    };
    const std::vector<Case> cases = {
        {"", 0, false, 0.0, Date{0.0}},
        {std::nullopt, 0, false, -0.0, std::nullopt},
        {"0", 1, true, 0.5, Date{-1.0}},
    };
    auto container = open(kModelV2);
    auto context = container->newBackgroundContext();
    context->performAndWait([&] {
        auto entity = context->persistentStoreCoordinator()->entityNamed("Item");
        for (const auto& c : cases) {
            auto object = NSManagedObject::make(entity, context);
            // An absent optional is never set at all, which keeps it apart from the first case,
            // where the key is set to an empty text.
            if (c.key) object->setValueForKey(*c.key, "key");
            object->setValueForKey(c.count, "count");
            object->setValueForKey(c.flag, "flag");
            object->setValueForKey(c.amount, "amount");
            if (c.stamp) object->setValueForKey(*c.stamp, "stamp");
        }
        EXPECT_FALSE(context->save().has_value());
    });
    auto fetched = container->viewContext()->fetch(NSFetchRequest("Item"));
    ASSERT_TRUE(fetched.ok());
    // The rows are matched to the cases by position below, so the sizes must agree before any
    // indexing.
    ASSERT_EQ(fetched.value().size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& object = fetched.value()[i];
        const auto& c = cases[i];
        EXPECT_EQ(object->valueForKey("key"), c.key ? AttributeValue(*c.key) : AttributeValue()) << i;
        EXPECT_EQ(object->valueForKey("count"), AttributeValue(c.count)) << i;
        EXPECT_EQ(object->valueForKey("flag"), AttributeValue(c.flag)) << i;
        // Doubles compare -0.0 equal to 0.0, so the second case proves that a zero is present, not
        // which sign it has.
        EXPECT_EQ(object->valueForKey("amount"), AttributeValue(c.amount)) << i;
        EXPECT_EQ(object->valueForKey("stamp"), c.stamp ? AttributeValue(*c.stamp) : AttributeValue()) << i;
    }
}

// A predicate that does not suit the entity can still be constructed and set on a request; the
// failure appears as the result of the fetch. The cases cover an unknown attribute, arguments of
// the wrong kind for the column and an unsupported operator.
TEST_F(CoreDataTest, FetchErrorsForUnknownAttributesAndFormats) {
    auto container = open(kModelV2);
    auto view = container->viewContext();
    const std::pair<const char*, AttributeValue> cases[] = {
        {"absoluteKey == %@", std::string("x")},
        {"count == %@", std::string("x")},
        {"key == %d", int64_t(1)},
        {"amount == %d", int64_t(1)},
        {"key LIKE %@", std::string("x")},
    };
    for (const auto& [format, argument] : cases) {
        NSFetchRequest request("Item");
        request.predicate = NSPredicate(format, {argument});
        EXPECT_FALSE(view->fetch(request).ok()) << format;
    }
    EXPECT_FALSE(view->fetch(NSFetchRequest("Nothing")).ok());
}

// One good row is committed first. Each case then saves a valid object together with a spoiled
// one, so a save applied in part would show up as "first" in the store.
TEST_F(CoreDataTest, AFailedSaveLeavesNothingInTheStoreAndKeepsItsChanges) {
    auto container = open(kModelV2);
    auto context = container->newBackgroundContext();
    context->performAndWait([&] {
        insertItem(context, "kept", 1);
        EXPECT_FALSE(context->save().has_value());
    });
    struct Case {
        // What spoils the second object, and a piece of text that the error description must
        // contain.
        const char* name;
        std::function<void(const std::shared_ptr<NSManagedObject>&)> spoil;
        std::string expected;
    };
    // SQLite stores NaN as NULL, which is why that case ends in a NOT NULL failure. 32768 is one
    // past the largest 16-bit value, and "kept" collides with the row committed above.
    const Case cases[] = {
        {"NaN", [](auto& o) { o->setValueForKey(std::nan(""), "amount"); }, "SQLITE_CONSTRAINT_NOTNULL"},
        {"too large", [](auto& o) { o->setValueForKey(int64_t(32768), "count"); }, "NSValidationNumberTooLargeError"},
        {"missing", [](auto& o) { o->setValueForKey(AttributeValue(), "flag"); }, "NSValidationMissingMandatoryPropertyError"},
        {"duplicate key", [](auto& o) { o->setValueForKey(std::string("kept"), "key"); }, "SQLITE_CONSTRAINT_UNIQUE"},
        {"wrong kind", [](auto& o) { o->setValueForKey(std::string("1"), "count"); }, "NSManagedObjectValidationError"},
    };
    for (const auto& c : cases) {
        context->performAndWait([&] {
            insertItem(context, "first", 3);
            auto spoiled = insertItem(context, "second", 4);
            c.spoil(spoiled);
            auto error = context->save();
            // An ASSERT inside a lambda leaves just the lambda, so the store check after the block
            // still runs.
            ASSERT_TRUE(error.has_value()) << c.name;
            EXPECT_NE(error->description().find(c.expected), std::string::npos) << c.name << ": " << error->description();
            // The failed changes stay pending in the context, so a caller could correct them and
            // save again.
            EXPECT_TRUE(context->hasChanges());
            // Drops those pending objects; otherwise the next case's save would carry this case's
            // spoiled one along and fail for the wrong reason.
            context->reset();
        });
        EXPECT_EQ(keys(container->viewContext()->fetch(NSFetchRequest("Item"))), (std::vector<std::string>{"kept"}))
            << c.name;
    }
}

// Follows one set of rows through a single delete, an explicit merge, a batch delete and a new
// insert. The objects in held stay referenced throughout, so their identifiers can still be
// compared after the rows are gone.
TEST_F(CoreDataTest, UpdatesDeletesAndBatchDeletionWithIdentifiers) {
    auto container = open(kModelV2);
    auto context = container->newBackgroundContext();
    context->performAndWait([&] {
        for (int i = 0; i < 5; ++i) insertItem(context, "k" + std::to_string(i), i);
        EXPECT_FALSE(context->save().has_value());
    });
    auto view = container->viewContext();
    // The fetch returns insertion order, so held[i] has the key "k" followed by i.
    auto held = view->fetch(NSFetchRequest("Item")).value();
    ASSERT_EQ(held.size(), 5u);
    // A background delete merged explicitly makes the main context drop the object.
    NSManagedObjectID removed;
    context->performAndWait([&] {
        NSFetchRequest request("Item");
        request.predicate = NSPredicate("key == %@", {std::string("k1")});
        auto objects = context->fetch(request).value();
        ASSERT_EQ(objects.size(), 1u);
        // The identifier is taken before the delete, for use in the merge and the look-ups that
        // follow.
        removed = objects[0]->objectID();
        context->delete_(objects[0]);
        EXPECT_FALSE(context->save().has_value());
    });
    // Automatic merging was not switched on, so the main context still knows the object although
    // its row has left the store.
    EXPECT_EQ(view->registeredObject(removed), held[1]);
    NSManagedObjectContext::mergeChangesFromRemoteContextSave({{NSDeletedObjectsKey, {removed}}}, {view});
    EXPECT_EQ(view->registeredObject(removed), nullptr);
    EXPECT_TRUE(held[1]->isDeleted());

    NSBatchDeleteRequest batch(NSFetchRequest("Item"));
    // Asks for the identifiers of the deleted rows. Four remain to be reported, since k1 is
    // already gone, and the first belongs to k0.
    batch.resultType = NSBatchDeleteRequestResultType::resultTypeObjectIDs;
    auto result = context->execute(batch);
    ASSERT_TRUE(result.ok());
    ASSERT_TRUE(result.value().objectIDs.has_value());
    EXPECT_EQ(result.value().objectIDs->size(), 4u);
    EXPECT_EQ(result.value().objectIDs->front(), held[0]->objectID());
    EXPECT_TRUE(view->fetch(NSFetchRequest("Item")).value().empty());
    // Row identities are never reused.
    context->performAndWait([&] {
        auto fresh = insertItem(context, "new", 9);
        EXPECT_FALSE(context->save().has_value());
        // held[4] had the highest row number and the table is now empty. A plain SQLite rowid
        // table would start again at 1 here, and an old identifier could then point to a new row.
        EXPECT_GT(fresh->objectID().rowID, held[4]->objectID().rowID);
    });
}

// The main context holds an unsaved amount while a background save changes both count and amount.
// The merge policy decides attribute by attribute: count has no local change and takes the stored
// 5, amount keeps the local 0.75 over the stored 9.0.
TEST_F(CoreDataTest, AutomaticMergeRefreshesHeldObjectsKeepingTheirOwnChanges) {
    auto container = open(kModelV2);
    auto view = container->viewContext();
    view->setAutomaticallyMergesChangesFromParent(true);
    view->setMergePolicy(NSMergeByPropertyObjectTrumpMergePolicy);
    auto context = container->newBackgroundContext();
    context->performAndWait([&] {
        insertItem(context, "a", 1);
        EXPECT_FALSE(context->save().has_value());
    });
    auto held = view->fetch(NSFetchRequest("Item")).value().at(0);
    held->setValueForKey(0.75, "amount");
    context->performAndWait([&] {
        auto object = context->fetch(NSFetchRequest("Item")).value().at(0);
        object->setValueForKey(int64_t(5), "count");
        object->setValueForKey(9.0, "amount");
        EXPECT_FALSE(context->save().has_value());
    });
    EXPECT_EQ(held->valueForKey("count"), AttributeValue(int64_t(5)));
    EXPECT_EQ(held->valueForKey("amount"), AttributeValue(0.75));
}

TEST_F(CoreDataTest, MigrationAddsAndDropsColumnsKeepingValues) {
    {
        // The inner scope ends the version 1 container before the same file is opened with the
        // version 2 model.
        auto old = open(kModelV1);
        auto context = old->newBackgroundContext();
        context->performAndWait([&] {
            auto object = NSManagedObject::make(context->persistentStoreCoordinator()->entityNamed("Item"), context);
            object->setValueForKey(std::string("old"), "key");
            object->setValueForKey(int64_t(-3), "count");
            object->setValueForKey(2.5, "amount");
            object->setValueForKey(std::string("gone"), "legacy");
            EXPECT_FALSE(context->save().has_value());
        });
    }
    std::optional<NSError> error;
    auto container = open(kModelV2, &error);
    ASSERT_FALSE(error.has_value()) << error->description();
    auto objects = container->viewContext()->fetch(NSFetchRequest("Item")).value();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->valueForKey("count"), AttributeValue(int64_t(-3)));
    EXPECT_EQ(objects[0]->valueForKey("amount"), AttributeValue(2.5));
    // The old row never had a flag, so its value can come only from the default that filled the
    // new column.
    EXPECT_EQ(objects[0]->valueForKey("flag"), AttributeValue(true));  // the model's default
    // Asking for a dropped attribute gives no value; it is not an error.
    EXPECT_FALSE(hasValue(objects[0]->valueForKey("legacy")));
}

// Covers two files that must be refused: a store written by version 2 and opened with the version
// 1 model, and a file that is not a database.
TEST_F(CoreDataTest, NewerStoresAndGarbageFilesFailToLoadUntouched) {
    { open(kModelV2); }
    std::string before = fileBytes(storePath());
    std::optional<NSError> error;
    auto older = open(kModelV1, &error);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), NSPersistentStoreIncompatibleVersionHashError);
    // The container is released before the bytes are compared, so anything written while closing
    // would be noticed too.
    older.reset();
    EXPECT_EQ(fileBytes(storePath()), before);

    std::filesystem::remove(storePath());
    // A page of x has no SQLite header, which gives the NOTADB error expected below.
    std::ofstream(storePath(), std::ios::binary) << std::string(4096, 'x');
    auto garbage = open(kModelV2, &error);
    ASSERT_TRUE(error.has_value());
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error->description().rfind("SQLITE_NOTADB", 0), 0u) << error->description();
    EXPECT_FALSE(garbage->viewContext()->fetch(NSFetchRequest("Item")).ok());
    // A container whose store failed to load still hands out contexts; fetches fail on them, and
    // so does a save, even with nothing to save.
    EXPECT_TRUE(garbage->newBackgroundContext()->save().has_value());
}

// Builds a healthy store, edits one byte of an index page by hand and expects the load to report
// the damage without repairing it. The steps between check the assumed file layout, so a different
// layout fails there and not in a confusing way later.
TEST_F(CoreDataTest, ADamagedIndexFailsToLoadUntouched) {
    {
        auto container = open(kModelV2);
        auto context = container->newBackgroundContext();
        context->performAndWait([&] {
            for (int i = 0; i < 20; ++i) insertItem(context, "key-" + std::to_string(i), i);
            EXPECT_FALSE(context->save().has_value());
        });
    }
    // The unique index on "key" fits one leaf page; cutting its cell count hides half of its
    // entries, so a look-up by key would find nothing while the table still holds the row.
    int64_t root = 0;
    {
        sqlite3* db = nullptr;
        // Opened directly through SQLite once the inner scope above has dropped its container and
        // context.
        ASSERT_EQ(sqlite3_open_v2(storePath().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // Everything into the main file, so the damage below is what a reader sees.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        // The schema table records the page at which each index starts.
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_schema WHERE name = 'Item_key_unique'", -1, &statement,
                           nullptr);
        if (sqlite3_step(statement) == SQLITE_ROW) root = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    // root stays 0 if the look-up found nothing. Page 1 is excluded as well, because it starts
    // with the file header and its page header would sit at another offset.
    ASSERT_GT(root, 1);
    // With no write-ahead log left, the main file is the whole database and editing it is enough.
    ASSERT_FALSE(std::filesystem::exists(storePath() + "-wal"));
    std::string bytes = fileBytes(storePath());
    // Pages count from 1 and are taken to be 4096 bytes, so root 5 would start at byte 16384.
    const size_t page = static_cast<size_t>(root - 1) * 4096;
    ASSERT_GT(bytes.size(), page + 4096);
    ASSERT_EQ(static_cast<unsigned char>(bytes[page]), 0x0A);  // an index leaf
    // Bytes 3 and 4 of a page header are the number of cells, high byte first: 0 and 20 for the
    // twenty rows.
    ASSERT_EQ(bytes[page + 3], 0);
    ASSERT_EQ(bytes[page + 4], 20);
    // Half the entries vanish from the count while their bytes stay in place, so the page still
    // looks well formed by itself.
    bytes[page + 4] = 10;
    std::ofstream(storePath(), std::ios::binary | std::ios::trunc) << bytes;

    std::optional<NSError> error;
    auto damaged = open(kModelV2, &error);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->domain(), NSSQLiteErrorDomain);
    // SQLite's first finding names the page.
    const std::string prefix = "SQLITE_CORRUPT: the store failed its integrity check: ";
    EXPECT_EQ(error->description().rfind(prefix, 0), 0u) << error->description();
    EXPECT_NE(error->description().find("page " + std::to_string(root)), std::string::npos) << error->description();
    EXPECT_FALSE(damaged->viewContext()->fetch(NSFetchRequest("Item")).ok());
    EXPECT_TRUE(damaged->newBackgroundContext()->save().has_value());
    damaged.reset();
    // The comparison is with the damaged bytes, so a silent rebuild of the index would fail the
    // test.
    EXPECT_EQ(fileBytes(storePath()), bytes);
}

// Eight threads look up the same key and insert it if it is missing. A fetch in a background
// context takes the writer, so look-up, insert and save form one unit; otherwise several threads
// could find nothing and then fail on the unique key.
TEST_F(CoreDataTest, LookUpAndInsertOfOneKeyFromManyThreadsMakeOneRow) {
    auto container = open(kModelV2);
    constexpr int kThreads = 8;
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto context = container->newBackgroundContext();
            // Each thread waits until all eight have a context, so that they start on the look-up
            // at about the same moment.
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            context->performAndWait([&] {
                NSFetchRequest request("Item");
                request.predicate = NSPredicate("key == %@", {std::string("shared")});
                request.fetchLimit = 1;
                auto found = context->fetch(request);
                if (!found.ok()) {
                    failures.fetch_add(1);
                    return;
                }
                // The first thread to get the writer inserts the row, and the later ones find it
                // and update its count.
                auto object = found.value().empty() ? insertItem(context, "shared", t) : found.value()[0];
                object->setValueForKey(int64_t(t), "count");
                // save() returns an optional error, so a true value here means failure.
                if (context->save()) failures.fetch_add(1);
            });
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    // Just the number of rows is checked, since the final count depends on which thread came last.
    EXPECT_EQ(container->viewContext()->fetch(NSFetchRequest("Item")).value().size(), 1u);
}

// Who is the main thread, who calls the main context, and whether anyone drives the loop.
struct MainQueueCase {
    const char* name;
    // Which thread the main loop is bound to: the test thread as set by the test main, the
    // process's initial thread without an explicit bind, or a separate thread that runs the loop.
    enum class Main { testMainBind, initialThread, driverThread } main;
    bool callFromWorker;
    bool driven;  // the test thread drives the loop while the worker waits
    // The expected outcome: whether the block runs, and with it the result of performAndWait.
    bool ran;
};

// GoogleTest finds this by its name and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const MainQueueCase& c, std::ostream* out) { *out << c.name; }

class MainQueueContextTest : public CoreDataTest, public ::testing::WithParamInterface<MainQueueCase> {
protected:
    // The binding and the wait limit are process-wide, so both are put back for the tests that
    // follow. This comes before the base class's teardown, so that it runs with the loop bound to
    // this thread again.
    void TearDown() override {
        RunLoop::main().bindToCurrentThread();
        NSManagedObjectContext::setMainQueueWaitLimit(30);
        CoreDataTest::TearDown();
    }
};

// Runs one block on the main context for the arrangement given by the parameter, then checks
// whether it ran, on which thread, and what the caller was told.
TEST_P(MainQueueContextTest, BlocksRunOnTheMainThreadOrFailWhenNobodyDrivesIt) {
    const auto& param = GetParam();
    auto container = open(kModelV2);
    auto context = container->viewContext();
    // Long enough for a driven loop, short for an undriven one: the failure path waits it out.
    NSManagedObjectContext::setMainQueueWaitLimit(param.ran ? 30 : 0.05);
    std::atomic<bool> driverStop{false}, driverBound{false};
    std::thread driver;
    switch (param.main) {
    case MainQueueCase::Main::testMainBind:
        break;
    case MainQueueCase::Main::initialThread:
        RunLoop::main().bindToInitialThread();
        break;
    case MainQueueCase::Main::driverThread:
        // The driver binds the loop to itself and serves it until told to stop, with 60 seconds as
        // the upper limit.
        driver = std::thread([&] {
            RunLoop::main().bindToCurrentThread();
            // Set after the bind, so that the test thread, which waits for it, cannot make its
            // call while the old binding is still in place.
            driverBound = true;
            RunLoop::main().runUntil([&] { return driverStop.load(); }, 60);
        });
        while (!driverBound.load()) std::this_thread::yield();
        break;
    }
    const auto initial = std::this_thread::get_id();
    std::atomic<bool> ran{false}, returned{false}, result{false};
    std::thread::id ranOn;
    auto call = [&] {
        result = context->performAndWait([&] {
            ranOn = std::this_thread::get_id();
            ran = true;
        });
        // Set last, so whoever sees it true can also rely on result.
        returned = true;
    };
    if (param.callFromWorker) {
        std::thread worker(call);
        // When driven, this thread serves the loop until the worker has its answer. When not, it
        // goes straight to the join and the worker has to give up after the 0.05 second limit.
        if (param.driven) {
            EXPECT_TRUE(runUntil([&] { return returned.load(); }));
        }
        worker.join();
    } else {
        call();
    }
    if (driver.joinable()) {
        // The driver is stopped and joined before the loop is bound back, so two threads never
        // serve it at once and runUntilIdle below runs on the bound thread.
        driverStop = true;
        driver.join();
        RunLoop::main().bindToCurrentThread();
    }
    // A dropped block stays dropped when the loop runs later.
    runUntilIdle();
    // The caller's answer and the actual run must agree: a block reported as failed must not have
    // run, not even late.
    EXPECT_EQ(result.load(), param.ran);
    EXPECT_EQ(ran.load(), param.ran);
    if (param.ran) {
        const bool onDriver = param.main == MainQueueCase::Main::driverThread;
        // The block ran on the test thread exactly when no driver had taken over the loop.
        EXPECT_EQ(ranOn == initial, !onDriver);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainQueueContextTest,
    ::testing::Values(
        MainQueueCase{"InitialThreadWithoutBindRunsInline", MainQueueCase::Main::initialThread, false, false, true},
        MainQueueCase{"WorkerWhileTheLoopIsDrivenIsAnswered", MainQueueCase::Main::testMainBind, true, true, true},
        MainQueueCase{"WorkerWhileNothingDrivesTheLoopFails", MainQueueCase::Main::testMainBind, true, false, false},
        MainQueueCase{"AnExplicitBindTakesPrecedence", MainQueueCase::Main::driverThread, false, false, true}),
    [](const ::testing::TestParamInfo<MainQueueCase>& info) { return std::string(info.param.name); });

// No location is set on the description here, so the container has to choose one from its name and
// the standard folder.
TEST_F(CoreDataTest, TheDefaultStoreLivesInTheApplicationSupportFolder) {
    auto model = NSManagedObjectModel::makeFromJSONText(kModelV2);
    auto container = NSPersistentContainer::make("Item", model);
    std::optional<NSError> error;
    container->loadPersistentStoresCompletionHandler(
        [&](const NSPersistentStoreDescription&, const std::optional<NSError>& e) { error = e; });
    EXPECT_FALSE(error.has_value());
    EXPECT_TRUE(std::filesystem::exists(rootFolder() + "/Application Support/Item.sqlite"));

    StandardFolders::setApplicationSupport("");
    auto nowhere = NSPersistentContainer::make("Item", model);
    nowhere->loadPersistentStoresCompletionHandler(
        [&](const NSPersistentStoreDescription&, const std::optional<NSError>& e) { error = e; });
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code(), NSPersistentStoreOpenError);
    // A failed load must not fall back to a file in the working directory.
    EXPECT_FALSE(std::filesystem::exists("Item.sqlite"));
}

// Nests one context's block inside another's on the same thread. Waiting for the writer there
// would never end, because the thread that must release it is the one waiting, so the inner save
// has to fail at once.
TEST_F(CoreDataTest, AThreadAlreadyWritingCannotStartASecondWrite) {
    auto container = open(kModelV2);
    auto first = container->newBackgroundContext();
    auto second = container->newBackgroundContext();
    first->performAndWait([&] {
        ASSERT_TRUE(first->fetch(NSFetchRequest("Item")).ok());  // holds the writer from here on
        second->performAndWait([&] {
            insertItem(second, "nested", 1);
            auto error = second->save();
            ASSERT_TRUE(error.has_value());
            // SQLITE_MISUSE marks this as a calling mistake and not as a busy store that might be
            // retried.
            EXPECT_EQ(error->code(), SQLITE_MISUSE);
        });
        insertItem(first, "outer", 2);
        // The refused inner write does not disturb the outer one, which still holds the writer and
        // commits; the store then contains "outer" alone.
        EXPECT_FALSE(first->save().has_value());
    });
    EXPECT_EQ(keys(container->viewContext()->fetch(NSFetchRequest("Item"))), std::vector<std::string>{"outer"});
}

}  // namespace
}  // namespace platform
