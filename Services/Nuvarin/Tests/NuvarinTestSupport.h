/*
 * Gives the store tests two independent views of one SQLite file: the manager under test, and
 * plain SQLite calls that bypass it. NuvarinStoreTest lays out its paths under rootFolder() in
 * SetUp but opens no manager, so a test can first plant a broken or older store at storePath() and
 * then call openManager(). Log lines pile up until takeLines() removes them, so each check covers
 * what was written since the one before. Tests that compare the file's bytes close the manager
 * first.
 */
#pragma once
// Shared set-up of the store tests: fresh folders per test, a manager over a store in the
// test's own folder with the library's model, raw SQLite access for rows the record API
// cannot make, and field-by-field record comparison.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Core/Manager/OVAIGCDataMigrationManager.h"
#include "Core/Public/OVAIGCEnhanceInformation.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Testing/PlatformTestFixture.h"

namespace nuvarin::testing {

inline std::string modelResourceFolder() { return std::string(PROJECT_SOURCE_DIR) + "/Services/Nuvarin/Resources"; }

// The checks are non-fatal, so one run reports each field that differs. Doubles are compared
// exactly: an infinity equals itself, a NaN never does. The createdAt and updatedAt columns are
// not covered here; tests read them with rawQuery.
inline void expectSameFields(const OVAIGCEnhanceInformation& a, const OVAIGCEnhanceInformation& b,
                             const std::string& context = {}) {
    EXPECT_EQ(a.taskId, b.taskId) << context;
    EXPECT_EQ(a.sourceFlag, b.sourceFlag) << context;
    EXPECT_EQ(a.mediaType, b.mediaType) << context;
    EXPECT_EQ(a.channelType, b.channelType) << context;
    EXPECT_EQ(a.status, b.status) << context;
    EXPECT_EQ(a.method, b.method) << context;
    EXPECT_EQ(a.relativeFileUrl, b.relativeFileUrl) << context;
    EXPECT_EQ(a.relativeResultFilePath, b.relativeResultFilePath) << context;
    EXPECT_EQ(a.isMainBundle, b.isMainBundle) << context;
    EXPECT_EQ(a.referenceId, b.referenceId) << context;
    EXPECT_EQ(a.localIdentifier, b.localIdentifier) << context;
    EXPECT_EQ(a.pathOnWorkspace, b.pathOnWorkspace) << context;
    EXPECT_EQ(a.startOnSource, b.startOnSource) << context;
    EXPECT_EQ(a.endOnSource, b.endOnSource) << context;
}

inline std::shared_ptr<OVAIGCEnhanceInformation> record(const std::string& taskId,
                                                        OVAIGCEnhanceStatus status = OVAIGCEnhanceStatus::status1) {
    auto information = OVAIGCEnhanceInformation::make(taskId, "enhance", "in/" + taskId + ".mp4", "ignored",
                                                      "out/" + taskId + ".mp4");
    information->status = status;
    return information;
}

inline std::vector<std::string> taskIds(const std::vector<std::shared_ptr<OVAIGCEnhanceInformation>>& records) {
    std::vector<std::string> ids;
    for (const auto& r : records) ids.push_back(r->taskId);
    return ids;
}

// Runs SQL on its own connection (outside the store's).
inline void rawSQL(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Waits up to 5000 ms for a lock held by another connection, such as the manager's, instead of
    // failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db, 5000);
    char* message = nullptr;
    int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    // Checked last, after the message is copied and freed and the connection closed, because
    // ASSERT_EQ returns at once. It leaves only this helper; the calling test goes on.
    ASSERT_EQ(code, SQLITE_OK) << text << " in " << sql;
}

// The first column of each row of `sql`, as text ("NULL" for none).
inline std::vector<std::string> rawQuery(const std::string& path, const std::string& sql) {
    std::vector<std::string> values;
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is reported as a value and not created as an empty
    // database.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {"<cannot open>"};
    }
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        values.push_back(std::string("<error ") + sqlite3_errmsg(db) + ">");
    } else {
        int code;
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            // The byte count keeps any text after an embedded NUL, which a plain C string would
            // cut off.
            values.push_back(text ? std::string(text, sqlite3_column_bytes(statement, 0)) : "NULL");
        }
        if (code != SQLITE_DONE) values.push_back(std::string("<error ") + sqlite3_errmsg(db) + ">");
    }
    // sqlite3_close refuses while a statement is still open, so finalize goes first; it accepts
    // the null left by a failed prepare.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return values;
}

inline std::string fileContents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

class NuvarinStoreTest : public platform::PlatformTestFixture {
protected:
    void SetUp() override {
        PlatformTestFixture::SetUp();
        storeFolder = rootFolder() + "/store";
        platform::Bundle::setMainBundlePath(rootFolder() + "/App");
        std::filesystem::create_directories(rootFolder() + "/App");
    }
    void TearDown() override {
        // The fixture lets go of the manager while the main bundle setting and the base fixture
        // are still in place.
        manager.reset();
        platform::Bundle::resetMainBundle();
        PlatformTestFixture::TearDown();
    }

    std::shared_ptr<OVAIGCDataMigrationManager> openManager() {
        // The new manager is built before the assignment lets go of the old one, so call
        // closeManager() first when two must not have the store open together.
        manager = std::make_shared<OVAIGCDataMigrationManager>(storeFolder, modelResourceFolder());
        return manager;
    }
    void closeManager() { manager.reset(); }

    std::string storePath() const { return storeFolder + "/Nuvarin.sqlite"; }
    std::string documents() const { return rootFolder() + "/Documents"; }

    // Lines of the store's prefixes written since the last call.
    std::vector<std::string> takeLines() {
        auto lines = capturedLines();
        clearCapturedLines();
        return lines;
    }

    std::string storeFolder;
    std::shared_ptr<OVAIGCDataMigrationManager> manager;
};

inline const char* kSuccessLine = "OVAIGCDataMigrationManager: Core Data stack initialized successfully";

}  // namespace nuvarin::testing
