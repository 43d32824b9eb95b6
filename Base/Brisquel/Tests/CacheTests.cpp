// The material cache: memory first, then the root folder under the documents folder; never a
// URL whose file has gone, never a file outside the root folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "HelperPickerFixture.h"
#include "Platform/Foundation/NotificationCenter.h"

namespace brisquel {
namespace {

namespace fs = std::filesystem;

class CacheQuery : public HelperPickerFixture {
protected:
    // With the default root, "a/b.png" gives documents() + "/EffectMaterial/a/b.png". An empty
    // root drops its segment altogether, so the expected text has no doubled slash and can be
    // compared with a found path as a string.
    std::string materialFile(const std::string& key, const std::string& root = "EffectMaterial") {
        return root.empty() ? documents() + "/" + key : documents() + "/" + root + "/" + key;
    }
};

TEST_F(CacheQuery, FindsOnDiskRemembersInMemoryAndDropsStaleEntries) {
    EXPECT_EQ(cache()->queryKey("a/b.png"), std::nullopt);
    writeFile(materialFile("a/b.png"), "x");
    auto found = cache()->queryKey("a/b.png");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->path(), materialFile("a/b.png"));
    ASSERT_TRUE(cache()->memoryCache->objectForKey("a/b.png"));

    // The file is removed behind the cache's back, so the memory entry still points at it. The
    // next query has to check the disk before trusting that entry, and must then drop it.
    fs::remove(materialFile("a/b.png"));
    EXPECT_EQ(cache()->queryKey("a/b.png"), std::nullopt);
    EXPECT_FALSE(cache()->memoryCache->objectForKey("a/b.png"));  // the stale entry went
}

TEST_F(CacheQuery, WithoutMemoryCacheNeitherReadsNorWritesIt) {
    manager()->globleConfig.enableMemoryCache = false;
    // The planted entry points to a file that exists but lies outside the root folder. Reading
    // memory would therefore give a hit, and the miss below can only come from the switch being
    // off.
    const auto elsewhere = platform::URL::fileURLWithPath(documents() + "/elsewhere.png");
    writeFile(elsewhere.path(), "x");
    cache()->memoryCache->setObjectForKey(elsewhere, "m.png");
    EXPECT_EQ(cache()->queryKey("m.png"), std::nullopt);  // the memory entry is not read
    writeFile(materialFile("n.png"), "x");
    EXPECT_TRUE(cache()->queryKey("n.png"));
    EXPECT_FALSE(cache()->memoryCache->objectForKey("n.png"));
}

TEST_F(CacheQuery, MemoryEntriesOutliveARootChangeWhileTheirFileExists) {
    writeFile(materialFile("k.png"), "old root");
    ASSERT_TRUE(cache()->queryKey("k.png"));
    writeFile(materialFile("j.png", "Other"), "new root");
    // No query has asked for "j.png" yet, so it must be looked up under the new root, while
    // "k.png" was remembered under the old one and exists only there.
    manager()->globleConfig.rootPath = "Other";
    EXPECT_EQ(cache()->queryKey("k.png")->path(), materialFile("k.png"));  // from memory
    EXPECT_EQ(cache()->queryKey("j.png")->path(), materialFile("j.png", "Other"));
    manager()->globleConfig.rootPath = "";
    writeFile(materialFile("top.png", ""), "x");
    EXPECT_EQ(cache()->queryKey("top.png")->path(), materialFile("top.png", ""));
}

TEST_F(CacheQuery, AbsoluteURLKeysAreSubFoldersOfTheRoot) {
    const std::string key = "https://cdn.example/bg/sea.jpg";
    writeFile(documents() + "/EffectMaterial/https:/cdn.example/bg/sea.jpg", "x");
    auto found = cache()->queryKey(key);
    ASSERT_TRUE(found);
    // The found path may keep the doubled slash of the key, so the two are compared as files, not
    // as text.
    EXPECT_TRUE(fs::equivalent(found->path(), documents() + "/EffectMaterial/https:/cdn.example/bg/sea.jpg"));
}

TEST_F(CacheQuery, KeysThatLeaveTheRootOrNameNoFileAreNeverFound) {
    writeFile(documents() + "/secret.txt", "x");
    writeFile(fs::path(documents()).parent_path().string() + "/outside.txt", "x");
    // The folder "sub" has to exist, or "sub/../../secret.txt" would fail on disk for want of a
    // folder instead of being refused for leaving the root.
    fs::create_directories(documents() + "/EffectMaterial/sub");
    // The first three keys climb out of the root towards files that were written above, so a plain
    // existence check would find them. The last four name no file below the root at all.
    for (const std::string key : {"../secret.txt", "sub/../../secret.txt", "../../outside.txt", "", "/", ".", "./"}) {
        EXPECT_EQ(cache()->queryKey(key), std::nullopt) << key;
    }
    manager()->globleConfig.rootPath = "../..";
    EXPECT_EQ(cache()->queryKey("outside.txt"), std::nullopt);
}

TEST_F(CacheQuery, AMemoryWarningEmptiesTheMemoryCache) {
    writeFile(materialFile("w.png"), "x");
    ASSERT_TRUE(cache()->queryKey("w.png"));
    platform::NotificationCenter::defaultCenter()->post(platform::UIApplicationDidReceiveMemoryWarningNotification);
    // The run loop is not turned between the post and this check, so the cache must have been
    // emptied by the time post() returns.
    EXPECT_FALSE(cache()->memoryCache->objectForKey("w.png"));
    EXPECT_TRUE(cache()->queryKey("w.png"));  // from disk again
}

TEST_F(CacheQuery, KeepsAtMostOneHundredURLs) {
    // Only the configured limit is checked here; no entries are added to see which one goes first.
    EXPECT_EQ(cache()->memoryCache->countLimit(), 100);
}

TEST_F(CacheQuery, OnlyARegularFileCountsAsTheMaterialAfterFollowingALink) {
    // A file, a link to a file, a folder, a link to a folder and a dangling link, each at a
    // material's place.
    const std::string elsewhere = documents() + "/elsewhere";
    writeFile(elsewhere + "/file.png", "x");
    fs::create_directories(elsewhere + "/folder");
    writeFile(materialFile("file.png"), "x");
    fs::create_symlink(elsewhere + "/file.png", materialFile("link-to-file.png"));
    fs::create_directories(materialFile("folder.png"));
    fs::create_symlink(elsewhere + "/folder", materialFile("link-to-folder.png"));
    // Creating a link does not require its target, so this one exists as a link although nothing
    // lies behind it.
    fs::create_symlink(elsewhere + "/gone.png", materialFile("dangling.png"));
    struct Case {
        const char* key;
        bool found;
    };
    for (const Case& c : {Case{"file.png", true}, Case{"link-to-file.png", true}, Case{"folder.png", false},
                          Case{"link-to-folder.png", false}, Case{"dangling.png", false}}) {
        auto found = cache()->queryKey(c.key);
        EXPECT_EQ(found.has_value(), c.found) << c.key;
        if (found) {
            // The link is followed only to judge what it leads to. The URL returned is still the
            // material's own place, not the target's path.
            EXPECT_EQ(found->path(), materialFile(c.key));
        }
        // Refused keys must leave no memory entry either, so this holds the entry's presence to
        // the same expectation as the query.
        EXPECT_EQ(static_cast<bool>(cache()->memoryCache->objectForKey(c.key)), c.found) << c.key;
    }
}

TEST_F(CacheQuery, AMemoryEntryWhoseFileBecameAFolderIsDropped) {
    writeFile(materialFile("swap.png"), "x");
    ASSERT_TRUE(cache()->queryKey("swap.png"));
    ASSERT_TRUE(cache()->memoryCache->objectForKey("swap.png"));
    fs::remove(materialFile("swap.png"));
    // Something still exists at the remembered path after this, so checking mere existence would
    // keep the entry. It has to be checked again as a regular file.
    fs::create_directories(materialFile("swap.png"));
    EXPECT_EQ(cache()->queryKey("swap.png"), std::nullopt);
    EXPECT_FALSE(cache()->memoryCache->objectForKey("swap.png"));
    EXPECT_TRUE(fs::is_directory(materialFile("swap.png")));  // looked at, never touched
}

}  // namespace
}  // namespace brisquel
