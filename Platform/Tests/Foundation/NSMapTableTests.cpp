/*
 * Checks a string-keyed table that refers to its objects without keeping them alive. Objects are
 * stored, allowed to die by leaving scope, and then looked up to see that their entries no longer
 * show. The ordering test follows one key list through replacement, removal and death of an
 * object, so each of its steps depends on the one before. The last two tests cover a large number
 * of dead entries and use from several threads.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Foundation/NSMapTable.h"

using namespace platform;

namespace {
using Table = NSMapTable<std::string, std::string>;
using Keys = std::vector<std::string>;
std::shared_ptr<std::string> object(const char* text) { return std::make_shared<std::string>(text); }
}  // namespace

TEST(NSMapTable, ValuesVanishWhenTheirObjectDiesAndAreNeverKeptAlive) {
    Table table;
    auto kept = object("kept");
    std::weak_ptr<std::string> watch;
    {
        // The only strong reference, so leaving this block destroys the object unless the table
        // had kept it alive.
        auto temporary = object("temporary");
        watch = temporary;
        table.setObjectForKey(temporary, "t");
        table.setObjectForKey(kept, "k");
        EXPECT_EQ(*table.objectForKey("t"), "temporary");
    }
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(table.objectForKey("t"), nullptr);
    EXPECT_EQ(table.objectForKey("k"), kept);
    EXPECT_EQ(table.allKeys(), Keys{"k"});
    EXPECT_EQ(table.count(), 1u);
    EXPECT_EQ(table.allValues(), std::vector<std::shared_ptr<std::string>>{kept});
}

TEST(NSMapTable, KeysStayInFirstStoredOrder) {
    Table table;
    auto a = object("a"), b = object("b"), c = object("c"), b2 = object("b2");
    table.setObjectForKey(a, "a");
    table.setObjectForKey(b, "b");
    table.setObjectForKey(c, "c");
    // The old object b is still held by the test, so this entry is live when it is replaced.
    table.setObjectForKey(b2, "b");  // replacing a live entry keeps its place
    EXPECT_EQ(table.allKeys(), (Keys{"a", "b", "c"}));
    EXPECT_EQ(table.objectForKey("b"), b2);

    table.removeObjectForKey("a");
    table.setObjectForKey(a, "a");  // removed then stored again: now last
    EXPECT_EQ(table.allKeys(), (Keys{"b", "c", "a"}));

    {
        auto dying = object("dying");
        // Takes over the live entry for c, then dies at the closing brace and leaves that key
        // without an object.
        table.setObjectForKey(dying, "c");
    }
    table.setObjectForKey(c, "c");  // its object had died: counts as a new key
    EXPECT_EQ(table.allKeys(), (Keys{"b", "a", "c"}));

    table.setObjectForKey(nullptr, "b");  // storing none removes
    EXPECT_EQ(table.allKeys(), (Keys{"a", "c"}));
    table.removeAllObjects();
    EXPECT_TRUE(table.allKeys().empty());
}

TEST(NSMapTable, ManyDeadEntriesAreSweptWithoutLosingLiveOnes) {
    Table table;
    auto survivor = object("s");
    table.setObjectForKey(survivor, "survivor");
    // Each temporary dies at the end of its own statement, so all 1000 entries are dead by the
    // time the keys are listed.
    for (int i = 0; i < 1000; ++i) table.setObjectForKey(object("x"), "dead" + std::to_string(i));
    EXPECT_EQ(table.allKeys(), Keys{"survivor"});
    EXPECT_EQ(table.objectForKey("survivor"), survivor);
}

TEST(NSMapTable, ObjectsDyingOnOtherThreadsLookUpAsNoneOrTheObject) {
    Table table;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&table, t] {
            for (int i = 0; i < 2000; ++i) {
                const std::string key = std::to_string((i + t) % 13);
                auto value = std::make_shared<std::string>(key);
                table.setObjectForKey(value, key);
                // The returned shared_ptr keeps the object alive during the comparison. Another
                // thread may have replaced the entry, but every value stored under a key has the
                // key's own text. Finding none is also valid, because the replacement may already
                // have died.
                if (auto found = table.objectForKey(key)) {
                    EXPECT_EQ(*found, key);
                }
                table.allKeys();
            }
        });
    for (auto& thread : threads) thread.join();
}
