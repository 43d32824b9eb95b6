// The task store on 100k records against raw SQLite doing the same work: the same file,
// schema and pragmas, the same statement sequence, statements prepared once, without the
// context and record layers.
//   save:   one call per record (new identifiers, then replacing every row)
//   query:  by status, a fifth of the rows, records built
//   expiry: delete-older-than with half the rows expired
//   open:   loading a store of 100k records (schema check and the pages' integrity check)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Core/Manager/OVAIGCDataMigrationManager.h"
#include "Core/Model/OVAIGCEnhanceEntity.h"
#include "Platform/Dispatch/ManualClock.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Log.h"

namespace {

using nuvarin::OVAIGCDataMigrationManager;
using nuvarin::OVAIGCEnhanceInformation;
using nuvarin::OVAIGCEnhanceStatus;

// Measures each operation twice, once through the library's manager and once through RawStore, a
// thin layer of prepared statements over the same table. The library creates the schema first;
// bulkInsert then fills the table in one statement where a benchmark needs existing rows, and only
// after that is the measured connection opened. Filling and closing are kept out of the timed
// parts, and the row counters let the two sides be checked against each other. The expiry pair
// relies on main fixing the clock at kNow before any benchmark runs.
constexpr int64_t kRecords = 100000;
// RawStore::read picks columns by position, from id at 0 to updatedAt at 16, so a change in this
// order has to be made there too.
constexpr const char* kColumns =
    "id, taskId, method, status, sourceFlag, mediaType, channelType, relativeFileUrl, relativeResultFilePath, "
    "isMainBundle, referenceId, localIdentifier, pathOnWorkspace, sourceStart, sourceEnd, createdAt, updatedAt";

// The library's installed resources.
std::string resources() {
    auto bundle = platform::Bundle::forLibrary("Nuvarin");
    return bundle ? bundle->bundlePath() : std::string();
}

// A fresh folder per run, removed afterwards.
class Folder {
public:
    Folder() {
        // mkdtemp writes the generated name over the X characters, so it needs a mutable buffer,
        // and the same string then holds the real path.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/nuvarin-bench-XXXXXX";
        path_ = mkdtemp(pattern.data()) ? pattern : "/tmp";
    }
    ~Folder() {
        // The overload with an error code reports a failed removal there instead of throwing out
        // of a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    std::string store() const { return path_ + "/Nuvarin.sqlite"; }

private:
    std::string path_;
};

// Makes the store (schema and indexes) through the library, then closes it.
void createStore(const Folder& folder) { OVAIGCDataMigrationManager(folder.path(), resources()); }

// The index fixes the task identifier and the variant changes the contents, so saving variant 2
// after variant 1 hits the same rows with different values. For i = 7, variant 1 gives status 8 %
// 5 = 3 and start 0.25, variant 2 gives status 4 and start 0.5.
std::shared_ptr<OVAIGCEnhanceInformation> record(int64_t i, int64_t variant) {
    auto r = OVAIGCEnhanceInformation::make("task-" + std::to_string(i), "enhance", "in/" + std::to_string(i) + ".mp4",
                                            "", "out/" + std::to_string(i) + ".mp4");
    r->status = static_cast<OVAIGCEnhanceStatus>((i + variant) % 5);
    r->sourceFlag = variant;
    r->localIdentifier = "asset-" + std::to_string(i % 1000);
    r->startOnSource = 0.25 * static_cast<double>(variant);
    return r;
}

// Needs the table to exist already. The recursive query counts from 0 to kRecords - 1, and as one
// INSERT it is one transaction, not 100,000. Status i % 5 puts 20,000 rows in each of five
// statuses. Even rows get an updatedAt 1000 below expiredBelow and odd rows 2e9, so a cutoff
// between the two selects exactly half. The columns left out, such as referenceId, stay NULL.
void bulkInsert(const std::string& path, int64_t expiredBelow) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string sql =
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRecords - 1) +
        ") INSERT INTO OVAIGCEnhanceEntity (taskId, method, status, sourceFlag, mediaType, channelType, "
        "relativeFileUrl, relativeResultFilePath, isMainBundle, localIdentifier, sourceStart, sourceEnd, createdAt, "
        "updatedAt) SELECT 'task-' || i, 'enhance', i % 5, 0, 0, 0, 'in/' || i || '.mp4', 'out/' || i || '.mp4', 1, "
        "'asset-' || (i % 1000), 0, 1, 1e9, CASE WHEN i % 2 = 0 THEN " +
        std::to_string(expiredBelow - 1000) + " ELSE 2e9 END FROM n";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// The reference: one connection with the store's pragmas and prepared statements.
class RawStore {
public:
    explicit RawStore(const std::string& path) {
        // Without the create flag a missing file is an error, so the store has to be made
        // beforehand; the statements below also need its table.
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db_, 5000);
        // In WAL mode, synchronous=1 (NORMAL) does not sync the log at every commit, which weighs
        // heavily in save, where each record is a transaction of its own.
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=1", nullptr, nullptr, nullptr);
        // The second parameter is the row limit: save passes 1, while byStatus and deleteBefore
        // pass -1, which SQLite takes as no limit.
        prepare(byTask_, std::string("SELECT ") + kColumns +
                             " FROM OVAIGCEnhanceEntity WHERE taskId = ?1 ORDER BY id LIMIT ?2");
        prepare(byStatus_, std::string("SELECT ") + kColumns +
                               " FROM OVAIGCEnhanceEntity WHERE status = ?1 ORDER BY id LIMIT ?2");
        prepare(before_, std::string("SELECT ") + kColumns +
                             " FROM OVAIGCEnhanceEntity WHERE updatedAt < ?1 ORDER BY id LIMIT ?2");
        // The sixteen parameters come in the same order as the first sixteen of the UPDATE, so
        // save can bind either statement with the same calls.
        prepare(insert_,
                "INSERT INTO OVAIGCEnhanceEntity (taskId, method, status, sourceFlag, mediaType, channelType, "
                "relativeFileUrl, relativeResultFilePath, isMainBundle, referenceId, localIdentifier, pathOnWorkspace, "
                "sourceStart, sourceEnd, createdAt, updatedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        prepare(update_,
                "UPDATE OVAIGCEnhanceEntity SET taskId = ?, method = ?, status = ?, sourceFlag = ?, mediaType = ?, "
                "channelType = ?, relativeFileUrl = ?, relativeResultFilePath = ?, isMainBundle = ?, referenceId = ?, "
                "localIdentifier = ?, pathOnWorkspace = ?, sourceStart = ?, sourceEnd = ?, createdAt = ?, updatedAt = ? "
                "WHERE id = ?");
        prepare(deleteByID_, "DELETE FROM OVAIGCEnhanceEntity WHERE id = ?");
        prepare(begin_, "BEGIN IMMEDIATE");
        prepare(commit_, "COMMIT");
    }
    ~RawStore() {
        // Statements go before the connection, because sqlite3_close refuses to close one that
        // still has unfinalized statements. Finalizing a null statement does nothing.
        for (auto* s : {byTask_, byStatus_, before_, insert_, update_, deleteByID_, begin_, commit_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }

    // Owns copies of its texts, since the pointers SQLite returns for a column do not outlive the
    // next step or reset. The optional fields keep NULL apart from an empty text or a zero.
    struct Row {
        int64_t id = 0;
        std::string taskId, method, relativeFileUrl, relativeResultFilePath;
        std::optional<std::string> referenceId, localIdentifier, pathOnWorkspace;
        int64_t status = 0, sourceFlag = 0, mediaType = 0, channelType = 0;
        bool isMainBundle = true;
        double sourceStart = 0, sourceEnd = 1;
        std::optional<double> createdAt, updatedAt;
    };

    // Inserts or updates by taskId inside one transaction. BEGIN IMMEDIATE takes the write lock
    // before the lookup, so no other connection can add or remove the row between the SELECT and
    // the write.
    void save(const OVAIGCEnhanceInformation& r, double now) {
        run(begin_);
        sqlite3_bind_text(byTask_, 1, r.taskId.data(), static_cast<int>(r.taskId.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(byTask_, 2, 1);
        std::vector<Row> found;
        read(byTask_, found);
        // The lookup asks for one row in id order, so among duplicates of a taskId the one with
        // the lowest id is updated.
        sqlite3_stmt* write = found.empty() ? insert_ : update_;
        bindText(write, 1, r.taskId);
        bindText(write, 2, r.method);
        sqlite3_bind_int64(write, 3, static_cast<int64_t>(r.status));
        sqlite3_bind_int64(write, 4, r.sourceFlag);
        sqlite3_bind_int64(write, 5, r.mediaType);
        sqlite3_bind_int64(write, 6, r.channelType);
        bindText(write, 7, r.relativeFileUrl);
        bindText(write, 8, r.relativeResultFilePath);
        sqlite3_bind_int64(write, 9, r.isMainBundle ? 1 : 0);
        bindOptional(write, 10, r.referenceId);
        bindOptional(write, 11, r.localIdentifier);
        bindOptional(write, 12, r.pathOnWorkspace);
        sqlite3_bind_double(write, 13, r.startOnSource);
        sqlite3_bind_double(write, 14, r.endOnSource);
        // An update keeps the creation time already stored: a record saved at 1e9 and again at
        // 1.5e9 ends with createdAt 1e9 and updatedAt 1.5e9. A new row, or one whose createdAt is
        // NULL, gets now.
        sqlite3_bind_double(write, 15, found.empty() || !found[0].createdAt ? now : *found[0].createdAt);
        sqlite3_bind_double(write, 16, now);
        // Only the UPDATE has a seventeenth parameter, the id in its WHERE clause.
        if (!found.empty()) sqlite3_bind_int64(write, 17, found[0].id);
        run(write);
        run(commit_);
    }

    std::vector<Row> byStatus(int64_t status) {
        std::vector<Row> rows;
        sqlite3_bind_int64(byStatus_, 1, status);
        sqlite3_bind_int64(byStatus_, 2, -1);
        read(byStatus_, rows);
        return rows;
    }

    // Reads every matching row in full and then deletes one id at a time, all in one transaction.
    // The SELECT is finished before the first DELETE, so the table does not change under a running
    // query. The comparison is strict, so a row exactly at the cutoff stays, as does one whose
    // updatedAt is NULL. The result is the number of rows matched.
    int64_t deleteBefore(double cutoff) {
        run(begin_);
        std::vector<Row> rows;
        sqlite3_bind_double(before_, 1, cutoff);
        sqlite3_bind_int64(before_, 2, -1);
        read(before_, rows);
        for (const auto& row : rows) {
            sqlite3_bind_int64(deleteByID_, 1, row.id);
            run(deleteByID_);
        }
        run(commit_);
        return static_cast<int64_t>(rows.size());
    }

private:
    void prepare(sqlite3_stmt*& statement, const std::string& sql) {
        sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    }
    // For statements that return no rows: a single step does all the work. The reset is needed
    // before parameters can be bound again, and since a reset keeps the old values, they are
    // cleared separately.
    static void run(sqlite3_stmt* statement) {
        sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, so the string may change or go away before the
    // statement runs. Parameters count from 1, whereas the columns in read count from 0.
    static void bindText(sqlite3_stmt* s, int i, const std::string& text) {
        sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    static void bindOptional(sqlite3_stmt* s, int i, const std::optional<std::string>& text) {
        if (text)
            bindText(s, i, *text);
        else
            sqlite3_bind_null(s, i);
    }
    static std::string text(sqlite3_stmt* s, int i) {
        // The text is fetched before its length, so that sqlite3_column_bytes gives the size of
        // that UTF-8 form. A NULL column becomes an empty string; columns where the difference
        // matters go through optionalText.
        auto* value = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return value ? std::string(value, static_cast<size_t>(sqlite3_column_bytes(s, i))) : std::string();
    }
    static std::optional<std::string> optionalText(sqlite3_stmt* s, int i) {
        // The type has to be asked before the value is read, because a conversion by
        // sqlite3_column_text can leave the reported type undefined.
        if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
        return text(s, i);
    }
    static std::optional<double> optionalReal(sqlite3_stmt* s, int i) {
        // sqlite3_column_double returns 0.0 for NULL, so without this check a missing time would
        // look like a time of zero.
        if (sqlite3_column_type(s, i) == SQLITE_NULL) return std::nullopt;
        return sqlite3_column_double(s, i);
    }
    // Appends to rows without clearing them, and expects the parameters to be bound already. It
    // leaves the statement reset and unbound, ready for the next caller.
    static void read(sqlite3_stmt* s, std::vector<Row>& rows) {
        while (sqlite3_step(s) == SQLITE_ROW) {
            Row row;
            row.id = sqlite3_column_int64(s, 0);
            row.taskId = text(s, 1);
            row.method = text(s, 2);
            row.status = sqlite3_column_int64(s, 3);
            row.sourceFlag = sqlite3_column_int64(s, 4);
            row.mediaType = sqlite3_column_int64(s, 5);
            row.channelType = sqlite3_column_int64(s, 6);
            row.relativeFileUrl = text(s, 7);
            row.relativeResultFilePath = text(s, 8);
            row.isMainBundle = sqlite3_column_int64(s, 9) != 0;
            row.referenceId = optionalText(s, 10);
            row.localIdentifier = optionalText(s, 11);
            row.pathOnWorkspace = optionalText(s, 12);
            row.sourceStart = sqlite3_column_double(s, 13);
            row.sourceEnd = sqlite3_column_double(s, 14);
            row.createdAt = optionalReal(s, 15);
            row.updatedAt = optionalReal(s, 16);
            rows.push_back(std::move(row));
        }
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt *byTask_ = nullptr, *byStatus_ = nullptr, *before_ = nullptr, *insert_ = nullptr, *update_ = nullptr,
                 *deleteByID_ = nullptr, *begin_ = nullptr, *commit_ = nullptr;
};

// With argument 0 the timed loop inserts new identifiers; with 1 the same identifiers are first
// saved untimed as variant 1, then the timed loop replaces them with variant 2.
void BM_SaveStore(benchmark::State& state) {
    const bool replacing = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        Folder folder;
        auto manager = std::make_shared<OVAIGCDataMigrationManager>(folder.path(), resources());
        std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> records;
        for (int64_t i = 0; i < kRecords; ++i) records.push_back(record(i, 1));
        if (replacing) {
            for (const auto& r : records) manager->saveEnhanceInformation(*r);
            for (int64_t i = 0; i < kRecords; ++i) records[i] = record(i, 2);
        }
        state.ResumeTiming();
        for (const auto& r : records) benchmark::DoNotOptimize(manager->saveEnhanceInformation(*r));
        state.PauseTiming();
        // Closing the store is not part of a save, so it happens with the timer stopped, and
        // before the folder under it is removed. The timer has to run again when the loop takes
        // its next turn.
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SaveRaw(benchmark::State& state) {
    const bool replacing = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        Folder folder;
        createStore(folder);
        auto raw = std::make_unique<RawStore>(folder.store());
        std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> records;
        for (int64_t i = 0; i < kRecords; ++i) records.push_back(record(i, 1));
        if (replacing) {
            // The earlier time 1e9 becomes the createdAt that the timed updates must read back and
            // keep.
            for (const auto& r : records) raw->save(*r, 1e9);
            for (int64_t i = 0; i < kRecords; ++i) records[i] = record(i, 2);
        }
        state.ResumeTiming();
        for (const auto& r : records) raw->save(*r, platform::Date::now().secondsSince1970);
        state.PauseTiming();
        // Closing the last connection to a WAL database normally moves the log into the main file;
        // the stopped timer leaves that work out.
        raw.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_QueryByStatusStore(benchmark::State& state) {
    Folder folder;
    createStore(folder);
    // The rows are written before the manager opens the store. Expiry plays no part in this query,
    // so any bound will do.
    bulkInsert(folder.store(), 0);
    OVAIGCDataMigrationManager manager(folder.path(), resources());
    size_t found = 0;
    for (auto _ : state) {
        auto records = manager.fetchEnhanceInformationBy(OVAIGCEnhanceStatus::status2);
        found = records.size();
        benchmark::DoNotOptimize(records);
    }
    // Of 100,000 rows, those with i % 5 == 2 make 20,000; the raw benchmark reports the same
    // counter for comparison.
    state.counters["rows"] = static_cast<double>(found);
}

void BM_QueryByStatusRaw(benchmark::State& state) {
    Folder folder;
    createStore(folder);
    bulkInsert(folder.store(), 0);
    RawStore raw(folder.store());
    size_t found = 0;
    for (auto _ : state) {
        auto rows = raw.byStatus(2);
        found = rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(found);
}

// The wall time that main gives to the manual clock. The expiry data and the raw cutoff are
// computed from it, so all of them move together.
constexpr double kNow = 1.5e9;

void BM_DeleteExpiredStore(benchmark::State& state) {
    int64_t deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Folder folder;
        createStore(folder);
        // Deleting uses up the rows, so each iteration needs a fresh store. Even rows are dated
        // 1.5e9 - 259200 - 1000 = 1499739800, which lies below the two-day cutoff 1.5e9 - 172800 =
        // 1499827200; odd rows at 2e9 lie above it.
        bulkInsert(folder.store(), static_cast<int64_t>(kNow) - 86400 * 3);
        auto manager = std::make_shared<OVAIGCDataMigrationManager>(folder.path(), resources());
        auto context = manager->persistentContainer()->newBackgroundContext();
        state.ResumeTiming();
        context->performAndWait(
            [&] { deleted = nuvarin::OVAIGCEnhanceEntity::deleteExpiredEntitiesOlderThan(2, context); });
        state.PauseTiming();
        // The context came from the manager's container, so it is let go first.
        context.reset();
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["deleted"] = static_cast<double>(deleted);
}

void BM_DeleteExpiredRaw(benchmark::State& state) {
    int64_t deleted = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Folder folder;
        createStore(folder);
        bulkInsert(folder.store(), static_cast<int64_t>(kNow) - 86400 * 3);
        auto raw = std::make_unique<RawStore>(folder.store());
        state.ResumeTiming();
        // The cutoff is two days before kNow, matching the 2 passed on the store's side; half the
        // rows, 50,000, fall below it.
        deleted = raw->deleteBefore(kNow - 86400 * 2);
        state.PauseTiming();
        raw.reset();
        state.ResumeTiming();
    }
    state.counters["deleted"] = static_cast<double>(deleted);
}

void BM_OpenStore(benchmark::State& state) {
    Folder folder;
    createStore(folder);
    bulkInsert(folder.store(), 0);
    // Opening uses up no rows, so one filled store serves all the iterations. Only the opening is
    // timed, not the closing.
    for (auto _ : state) {
        auto manager = std::make_unique<OVAIGCDataMigrationManager>(folder.path(), resources());
        benchmark::DoNotOptimize(manager);
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(folder.store()));
}

// The integrity check alone, on its own connection.
void BM_QuickCheckRaw(benchmark::State& state) {
    Folder folder;
    createStore(folder);
    bulkInsert(folder.store(), 0);
    for (auto _ : state) {
        // A new connection per iteration starts with an empty page cache of its own, as an opening
        // store does. Opening and closing it are part of the time.
        sqlite3* db = nullptr;
        sqlite3_open_v2(folder.store().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        // The argument 1 ends the check at the first problem found; with no callback the result
        // rows are discarded.
        sqlite3_exec(db, "PRAGMA quick_check(1)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
}

// Fixed iteration counts stop the library from repeating a benchmark until enough time has been
// measured. That matters most for the save and expiry pairs, where each further iteration means
// building a whole store again.
BENCHMARK(BM_SaveStore)->Arg(0)->Arg(1)->ArgName("replacing")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRaw)->Arg(0)->Arg(1)->ArgName("replacing")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryByStatusStore)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QueryByStatusRaw)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteExpiredStore)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteExpiredRaw)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStore)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuickCheckRaw)->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The store's main context belongs to this thread; the clock stands still at a fixed
    // wall time so the expiry cutoff is known.
    platform::RunLoop::main().bindToCurrentThread();
    platform::ManualClock::install(kNow);
    // Swallows the log lines while the benchmarks run, so they do not mix with the results; the
    // empty argument at the end takes the capture away.
    platform::setLogCapture([](const std::string&) {});
    // Initialize removes the flags it knows from argv, so whatever the next check finds is a
    // mistyped or foreign argument, and nothing is run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    platform::setLogCapture({});
    return 0;
}
