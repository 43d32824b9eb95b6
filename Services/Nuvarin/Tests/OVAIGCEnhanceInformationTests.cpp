// The record: dictionary form in both directions, text form, derived paths and file name.
#include <cmath>
#include <limits>
#include <random>

#include "NuvarinTestSupport.h"
#include "Platform/Foundation/StandardFolders.h"

namespace nuvarin::testing {
namespace {

using platform::RuntimeValue;
using Dictionary = OVAIGCEnhanceInformation::Dictionary;

// Needs the base fixture for its folders, since derived paths are built from rootFolder() and
// documents(). The tests below call no store operation.
class RecordTest : public NuvarinStoreTest {};

// Each case changes a default record to what the dictionary should give. An empty function
// therefore means the input is ignored and the defaults stay.
TEST_F(RecordTest, DictionaryValuesOfEveryKind) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        const char* name;
        Dictionary input;
        std::function<void(OVAIGCEnhanceInformation&)> expected;  // applied to a default record
    };
    // Kinds are not converted between text and number: "5" for a number or 5 for a text leaves the
    // default. A status of 4.7 is cut to 4, while 5 and -1 lie outside the enum and leave the
    // default. For isMainBundle any non-zero number is true, so 0.5 is not cut to 0 first.
    const Case cases[] = {
        {"empty", {}, [](auto&) {}},
        {"texts", {{"taskId", "t"}, {"method", "m"}, {"relativeFileUrl", "a/b"}, {"relativeResultFilePath", "c"}},
         [](auto& r) {
             r.taskId = "t";
             r.method = "m";
             r.relativeFileUrl = "a/b";
             r.relativeResultFilePath = "c";
         }},
        {"number as text", {{"taskId", int64_t(5)}, {"method", true}}, [](auto&) {}},
        {"text as number", {{"sourceFlag", "5"}, {"status", "2"}, {"isMainBundle", "false"}, {"startOnSource", "1"}},
         [](auto&) {}},
        {"integers", {{"sourceFlag", int64_t(-7)}, {"mediaType", int64_t(40000)}, {"channelType", kMin}},
         [&](auto& r) {
             // The record keeps full 64-bit numbers: 40000 is past the 16-bit range and still
             // arrives unchanged, as does the smallest int64_t.
             r.sourceFlag = -7;
             r.mediaType = 40000;
             r.channelType = kMin;
         }},
        {"fractions cut toward zero", {{"sourceFlag", 2.9}, {"mediaType", -2.9}, {"channelType", true}},
         [](auto& r) {
             // Cut toward zero, not rounded down: -2.9 gives -2 and not -3. A boolean counts as 0
             // or 1.
             r.sourceFlag = 2;
             r.mediaType = -2;
             r.channelType = 1;
         }},
        {"NaN and saturation", {{"sourceFlag", std::nan("")}, {"mediaType", 1e300}, {"channelType", -1e300}},
         [&](auto& r) {
             // Converting NaN or an out-of-range double to an integer is undefined in C++, so
             // these cases must be caught first: NaN gives 0, and 1e300 and -1e300 stop at the
             // limits.
             r.sourceFlag = 0;
             r.mediaType = kMax;
             r.channelType = kMin;
         }},
        {"status 4", {{"status", int64_t(4)}}, [](auto& r) { r.status = OVAIGCEnhanceStatus::status4; }},
        {"status 4.7", {{"status", 4.7}}, [](auto& r) { r.status = OVAIGCEnhanceStatus::status4; }},
        {"status 5", {{"status", int64_t(5)}}, [](auto&) {}},
        {"status -1", {{"status", int64_t(-1)}}, [](auto&) {}},
        {"status true", {{"status", true}}, [](auto& r) { r.status = OVAIGCEnhanceStatus::status1; }},
        {"isMainBundle 0", {{"isMainBundle", int64_t(0)}}, [](auto& r) { r.isMainBundle = false; }},
        {"isMainBundle 0.5", {{"isMainBundle", 0.5}}, [](auto& r) { r.isMainBundle = true; }},
        {"isMainBundle false", {{"isMainBundle", false}}, [](auto& r) { r.isMainBundle = false; }},
        {"source numbers", {{"startOnSource", int64_t(3)}, {"endOnSource", -0.5}},
         [](auto& r) {
             r.startOnSource = 3.0;
             r.endOnSource = -0.5;
         }},
        {"optionals", {{"referenceId", ""}, {"localIdentifier", "L"}, {"pathOnWorkspace", int64_t(1)}},
         [](auto& r) {
             // Empty text is a value of its own and is not turned into an absent one. The number
             // given for pathOnWorkspace is ignored, so that field stays absent.
             r.referenceId = "";
             r.localIdentifier = "L";
         }},
        {"null values", {{"taskId", RuntimeValue()}, {"referenceId", RuntimeValue()}}, [](auto&) {}},
        {"unknown keys", {{"absoluteFileUrl", "/x"}, {"fileName", "f"}}, [](auto&) {}},
    };
    for (const auto& c : cases) {
        auto expected = OVAIGCEnhanceInformation::make();
        c.expected(*expected);
        // The case name goes along as a label, so a failure tells which row of the table it
        // belongs to.
        expectSameFields(*OVAIGCEnhanceInformation::make(c.input), *expected, c.name);
    }
}

TEST_F(RecordTest, DictionaryRoundTripKeepsEveryField) {
    // A fixed seed, so a round that fails comes up again on the next run.
    std::mt19937_64 random(7);
    auto text = [&] {
        std::string value;
        // Up to five bytes of any value, among them zero bytes and sequences that are not valid
        // UTF-8, so text has to be carried by length and unchanged.
        for (int i = random() % 6; i > 0; --i) value.push_back(static_cast<char>(random() % 256));
        return value;
    };
    for (int round = 0; round < 200; ++round) {
        auto original = OVAIGCEnhanceInformation::make();
        original->taskId = text();
        original->sourceFlag = static_cast<int64_t>(random());
        original->mediaType = static_cast<int64_t>(random());
        original->channelType = static_cast<int64_t>(random() % 65536) - 32768;
        // Stays within 0 to 4, because a status outside the enum would come back as the default
        // and break the comparison.
        original->status = static_cast<OVAIGCEnhanceStatus>(random() % 5);
        original->method = text();
        original->relativeFileUrl = text();
        original->relativeResultFilePath = text();
        original->isMainBundle = random() % 2;
        // text() can return an empty string, so these fields take three forms: absent, present but
        // empty, and filled. The round trip must keep them apart.
        if (random() % 2) original->referenceId = text();
        if (random() % 2) original->localIdentifier = text();
        if (random() % 2) original->pathOnWorkspace = text();
        // A whole number divided by a power of two up to 2^19 is exact in a double, for example 3
        // / 2 = 1.5, so the value can be compared without a tolerance.
        original->startOnSource = std::ldexp(static_cast<double>(random() % 100000) - 50000, -(int)(random() % 20));
        // Infinity in rounds 0, 7, 14 and so on; otherwise an exact multiple of a quarter, such as
        // -0.25 in round 1.
        original->endOnSource = round % 7 == 0 ? std::numeric_limits<double>::infinity() : -0.25 * round;
        auto dictionary = original->toDictionary();
        // Absent optionals get no key at all, not a null value. With only referenceId set, the
        // dictionary has 11 + 1 = 12 entries.
        size_t optionals = (original->referenceId ? 1 : 0) + (original->localIdentifier ? 1 : 0) +
                           (original->pathOnWorkspace ? 1 : 0);
        EXPECT_EQ(dictionary.size(), 11 + optionals);
        // Derived values are left out: they depend on the current folders, and reading a
        // dictionary ignores these keys anyway.
        EXPECT_FALSE(dictionary.count("absoluteFileUrl") || dictionary.count("absoluteResultFilePath") ||
                     dictionary.count("fileName"));
        expectSameFields(*OVAIGCEnhanceInformation::make(dictionary), *original, "round " + std::to_string(round));
    }
}

TEST_F(RecordTest, DictionaryKindsOfANewRecord) {
    auto dictionary = OVAIGCEnhanceInformation::make()->toDictionary();
    // Checked before the look-ups, since operator[] on a standard map adds a key that is missing.
    ASSERT_EQ(dictionary.size(), 11u);
    EXPECT_EQ(dictionary["taskId"], RuntimeValue(""));
    // The expected values are written as int64_t, bool and double on purpose, so that each is
    // compared with a RuntimeValue made from that type.
    EXPECT_EQ(dictionary["status"], RuntimeValue(int64_t(0)));
    EXPECT_EQ(dictionary["isMainBundle"], RuntimeValue(true));
    EXPECT_EQ(dictionary["startOnSource"], RuntimeValue(0.0));
    EXPECT_EQ(dictionary["endOnSource"], RuntimeValue(1.0));
}

TEST_F(RecordTest, DescriptionWithFoldersSetChangedAndAbsent) {
    // The fourth argument, /elsewhere/a.mp4, shows up nowhere in the expected text; the absolute
    // path comes from the folder and the relative path.
    auto information = OVAIGCEnhanceInformation::make("T-1", "deblur", "clips/a.mp4", "/elsewhere/a.mp4", "out/a.mp4");
    information->sourceFlag = -3;
    information->mediaType = 2;
    information->channelType = 9;
    information->status = OVAIGCEnhanceStatus::status3;
    information->startOnSource = 0.5;
    // Builds the whole text, so the order of the lines counts too. Status and the source range
    // have no line, although the record sets both status and startOnSource.
    auto expected = [&](const std::string& absoluteFile, const std::string& absoluteResult, const char* isMain,
                        const char* reference = "None") {
        return "OVAIGCEnhanceInformation:\n- Task ID: T-1\n- Method: deblur\n- Media Type: 2\n- sourceFlag: -3\n"
               "- Channel Type: 9\n- Relative File URL: clips/a.mp4\n- Absolute File URL: " +
               absoluteFile + "\n- Relative Result Path: out/a.mp4\n- Absolute Result Path: " + absoluteResult +
               "\n- Is Main Bundle: " + isMain + "\n- Reference ID: " + reference +
               "\n- Local Identifier: None\n- Path on Workspace: None";
    };
    const std::string app = rootFolder() + "/App";
    EXPECT_EQ(information->description(), expected(app + "/clips/a.mp4", documents() + "/out/a.mp4", "true"));

    information->isMainBundle = false;
    // An empty reference prints as nothing after the colon, whereas an absent one prints None.
    information->referenceId = "";
    EXPECT_EQ(information->description(),
              expected(documents() + "/clips/a.mp4", documents() + "/out/a.mp4", "false", ""));

    platform::StandardFolders::setDocuments(rootFolder() + "/Other");
    information->referenceId.reset();
    EXPECT_EQ(information->description(),
              expected(rootFolder() + "/Other/clips/a.mp4", rootFolder() + "/Other/out/a.mp4", "false"));

    platform::StandardFolders::setDocuments("");
    // Without a Documents folder both absolute paths are absent, the file's as well because
    // isMainBundle is false at this point.
    EXPECT_EQ(information->description(), expected("None", "None", "false"));
    information->isMainBundle = true;
    EXPECT_EQ(information->absoluteFileUrl(), app + "/clips/a.mp4");
    // The search starts at the last character, so this checks only that the text does not end in a
    // line break.
    EXPECT_EQ(information->description().find('\n', information->description().size() - 1), std::string::npos);
}

TEST_F(RecordTest, DerivedPathsAreAppendedNotResolved) {
    auto information = OVAIGCEnhanceInformation::make();
    // An empty relative path gives the folder itself, a trailing slash is dropped and a leading
    // one is not doubled. ".." stays as written, and spaces, "%" and "?" are not encoded.
    const std::pair<std::string, std::string> cases[] = {
        {"a/b.mp4", "/a/b.mp4"},
        {"", ""},
        {"dir/", "/dir"},
        {"/lead", "/lead"},
        {"../up/x", "/../up/x"},
        {"with space/ü.mp4", "/with space/ü.mp4"},
        {"p%20q?#", "/p%20q?#"},
    };
    for (const auto& [relative, suffix] : cases) {
        information->relativeResultFilePath = relative;
        information->relativeFileUrl = relative;
        information->isMainBundle = false;
        EXPECT_EQ(information->absoluteResultFilePath(), documents() + suffix) << relative;
        EXPECT_EQ(information->absoluteFileUrl(), documents() + suffix) << relative;
        // The flag moves only the file path to the bundle folder; the result path stays under
        // Documents.
        information->isMainBundle = true;
        EXPECT_EQ(information->absoluteFileUrl(), rootFolder() + "/App" + suffix) << relative;
        EXPECT_EQ(information->absoluteResultFilePath(), documents() + suffix) << relative;
    }
}

TEST_F(RecordTest, FileNameIsTheLastComponentOfAnyText) {
    // Trailing slashes are skipped before the last component is taken, so "dir/sub/" gives "sub".
    // Text made only of slashes gives "/", empty text gives no name, and "%2F" is not decoded into
    // a separator.
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"", std::nullopt},
        {"a/b/c.mp4", "c.mp4"},
        {"c.mp4", "c.mp4"},
        {"with space.mp4", "with space.mp4"},
        {"dir/ünï.mov", "ünï.mov"},
        {"dir/sub/", "sub"},
        {"dir//", "dir"},
        {"/", "/"},
        {"///", "/"},
        {"a%2Fb", "a%2Fb"},
        {"x/..", ".."},
    };
    // One record serves every case, which works because the name is worked out from the current
    // text at each call.
    auto information = OVAIGCEnhanceInformation::make();
    for (const auto& [text, expected] : cases) {
        information->relativeResultFilePath = text;
        EXPECT_EQ(information->fileName(), expected) << text;
    }
}

TEST_F(RecordTest, TheFourthInitialiserArgumentIsNotKept) {
    // The two records differ only in the fourth argument, so equal absolute paths show that it has
    // no effect.
    auto a = OVAIGCEnhanceInformation::make("id", "m", "r.mp4", "/somewhere/else.mp4", "out.mp4");
    auto b = OVAIGCEnhanceInformation::make("id", "m", "r.mp4", "", "out.mp4");
    EXPECT_EQ(a->absoluteFileUrl(), b->absoluteFileUrl());
    EXPECT_EQ(a->absoluteFileUrl(), rootFolder() + "/App/r.mp4");
    // Fields the initialiser does not take keep the defaults of a new record.
    EXPECT_EQ(a->endOnSource, 1.0);
    EXPECT_TRUE(a->isMainBundle);
    EXPECT_EQ(a->status, OVAIGCEnhanceStatus::status0);
}

}  // namespace
}  // namespace nuvarin::testing
