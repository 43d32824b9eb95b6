// The configuration document: strict decoding, order, encoding and reading a file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "Core/Model/ImageBgConfig.h"
#include "HalcetTestFixture.h"
#include "Platform/Foundation/JSONDecodingError.h"
#include "Platform/Foundation/JSONEncoder.h"

namespace halcet {
namespace {

using platform::DecodingError;

// One malformed document with the error it must raise. The path is the expected coding path, empty
// when the failure concerns the document as a whole.
struct FailureCase {
    const char* name;
    const char* document;
    DecodingError::Kind kind;
    const char* path;
};

// Test names and failure messages show the row's name, not its bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ImageBgConfigDecodingFailureTest : public ::testing::TestWithParam<FailureCase> {};

// Decoding without an error counts as a failure too, and an exception of another type escapes the
// catch and fails the test.
TEST_P(ImageBgConfigDecodingFailureTest, FailsAsAWholeNamingThePath) {
    const FailureCase& c = GetParam();
    try {
        (void)ImageBgConfig::parseFrom(std::string_view(c.document));
        ADD_FAILURE() << "decoded";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.codingPath(), c.path);
    }
}

// The kinds separate four situations: text that isn't one complete JSON value is dataCorrupted, an
// absent key is keyNotFound, a null is valueNotFound and a value of the wrong type is
// typeMismatch. Keys match exactly, so "Version" leaves "version" missing. 99999999999999999999 is
// above the int64_t maximum of 9223372036854775807 and is therefore a mismatch, not a wrapped
// number. Indices in paths count from zero: the second item of the second group is
// image[1].imageList[1], and its one missing key fails the whole document.
INSTANTIATE_TEST_SUITE_P(
    Table, ImageBgConfigDecodingFailureTest,
    ::testing::Values(
        FailureCase{"NotJSON", "{", DecodingError::Kind::dataCorrupted, ""},
        FailureCase{"Empty", "", DecodingError::Kind::dataCorrupted, ""},
        FailureCase{"TopLevelArray", "[]", DecodingError::Kind::typeMismatch, ""},
        FailureCase{"TopLevelNumber", "5", DecodingError::Kind::typeMismatch, ""},
        FailureCase{"TopLevelNull", "null", DecodingError::Kind::valueNotFound, ""},
        FailureCase{"CapitalisedKey", R"({"Version":1,"image":[]})", DecodingError::Kind::keyNotFound, "version"},
        FailureCase{"NullVersion", R"({"version":null,"image":[]})", DecodingError::Kind::valueNotFound, "version"},
        FailureCase{"NullImage", R"({"version":1,"image":null})", DecodingError::Kind::valueNotFound, "image"},
        FailureCase{"NullGroupName", R"({"version":1,"image":[{"groupName":null,"imageList":[]}]})",
                    DecodingError::Kind::valueNotFound, "image[0].groupName"},
        FailureCase{"StringVersion", R"({"version":"1","image":[]})", DecodingError::Kind::typeMismatch, "version"},
        FailureCase{"BooleanVersion", R"({"version":true,"image":[]})", DecodingError::Kind::typeMismatch, "version"},
        FailureCase{"FractionalVersion", R"({"version":4.5,"image":[]})", DecodingError::Kind::typeMismatch, "version"},
        FailureCase{"HugeVersion", R"({"version":99999999999999999999,"image":[]})",
                    DecodingError::Kind::typeMismatch, "version"},
        FailureCase{"ObjectForImage", R"({"version":1,"image":{}})", DecodingError::Kind::typeMismatch, "image"},
        FailureCase{"OneItemWithoutPreview",
                    R"({"version":1,"image":[{"groupName":"a","imageList":[{"srcFile":"s","previewFile":"p"}]},)"
                    R"({"groupName":"b","imageList":[{"srcFile":"s","previewFile":"p"},{"srcFile":"s"}]}]})",
                    DecodingError::Kind::keyNotFound, "image[1].imageList[1].previewFile"},
        FailureCase{"TrailingText", R"({"version":1,"image":[]} x)", DecodingError::Kind::dataCorrupted, ""}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(ImageBgConfigTest, DecodesEmptyListsExtraKeysAndKeepsOrder) {
    const ImageBgConfig empty = ImageBgConfig::parseFrom(std::string_view(R"({"version":7,"image":[]})"));
    EXPECT_EQ(empty.version, 7);
    EXPECT_TRUE(empty.image.empty());

    // Unknown keys appear at the top level, in a group and in an item, one of them with a null
    // value, and none may disturb decoding. The version 4.0 has no fractional part and is accepted
    // as 4, while the failure table refuses 4.5. Group "z" before "a" and item "2" before "1"
    // would expose any sorting.
    const ImageBgConfig config = ImageBgConfig::parseFrom(std::string_view(
        R"({"extra":1,"version":4.0,"image":[{"groupName":"z","imageList":[],"x":null},)"
        R"({"groupName":"a","imageList":[{"srcFile":"2","previewFile":"2p","more":[1]},{"srcFile":"1","previewFile":"1p"}]}]})"));
    EXPECT_EQ(config.version, 4);
    // The size checks that guard indexing are ASSERTs, because going on after a mismatch would
    // read past the end of the vector.
    ASSERT_EQ(config.image.size(), 2u);
    EXPECT_EQ(config.image[0].groupName, "z");
    EXPECT_TRUE(config.image[0].imageList.empty());
    EXPECT_EQ(config.image[1].groupName, "a");
    ASSERT_EQ(config.image[1].imageList.size(), 2u);
    EXPECT_EQ(config.image[1].imageList[0], ImageItem("2", "2p"));
    EXPECT_EQ(config.image[1].imageList[1], ImageItem("1", "1p"));
}

TEST(ImageBgConfigTest, EncodesInFieldOrderAndRoundTrips) {
    // A negative version and a group without items are both legal values and must survive the
    // round trip.
    const ImageBgConfig config(-3, {ImageGroup("g", {ImageItem("s", "p")}), ImageGroup("h", {})});
    const std::string text = platform::JSONEncoder().encode(config);
    // Comparing the exact text pins the key order and the absence of whitespace, which comparing
    // decoded values would miss.
    EXPECT_EQ(text, R"({"version":-3,"image":[{"groupName":"g","imageList":[{"srcFile":"s","previewFile":"p"}]},)"
                    R"({"groupName":"h","imageList":[]}]})");
    EXPECT_EQ(ImageBgConfig::parseFrom(std::string_view(text)), config);
}

class ImageBgConfigFileTest : public platform::PlatformTestFixture {};

// Callers tell the two failures apart by type: a file that can't be read gives NSError, and one
// that was read but doesn't fit the model gives DecodingError.
TEST_F(ImageBgConfigFileTest, AReadErrorIsNotADecodingError) {
    const std::string missing = rootFolder() + "/missing.json";
    EXPECT_THROW((void)ImageBgConfig::parseFrom(platform::URL::fileURLWithPath(missing, false)), platform::NSError);
    // A folder exists at this path but has no document to read, so it counts as a read error as
    // well.
    EXPECT_THROW((void)ImageBgConfig::parseFrom(platform::URL::fileURLWithPath(rootFolder(), true)), platform::NSError);

    // A valid document over the size limit is a read error too, not read into memory whole.
    const std::string oversized = rootFolder() + "/oversized.json";
    std::string big = document(9);
    // The padding goes in front of the closing brace as one more unknown key, which decoding would
    // ignore, so size is the only reason left to refuse the file. The 16 * 1024 * 1024 filler
    // characters alone equal the limit of 16777216 bytes, and the rest of the document pushes it
    // over.
    big.insert(big.size() - 1, ",\"pad\":\"" + std::string(16 * 1024 * 1024, 'x') + "\"");
    HalcetTestFixture::writeFile(oversized, big);
    EXPECT_THROW((void)ImageBgConfig::parseFrom(platform::URL::fileURLWithPath(oversized, false)), platform::NSError);

    const std::string bad = rootFolder() + "/bad.json";
    // Small, readable and valid JSON, but without the required "image", so the failure moves from
    // reading to decoding.
    HalcetTestFixture::writeFile(bad, "{\"version\":1}");
    EXPECT_THROW((void)ImageBgConfig::parseFrom(platform::URL::fileURLWithPath(bad, false)), DecodingError);

    const std::string good = rootFolder() + "/good.json";
    HalcetTestFixture::writeFile(good, document(9));
    // The same base document without padding loads, which shows that the oversized case failed
    // because of its length.
    EXPECT_EQ(ImageBgConfig::parseFrom(platform::URL::fileURLWithPath(good, false)).version, 9);
}

// An installed copy is replaced only by a strictly higher version, so with the default at 0 a
// download of version 1 already wins, whereas one of version 0 is dropped.
TEST(ImageBgConfigTest, TheShippedDefaultDecodesWithVersionZero) {
    // Reads the resource from the source tree; the bundle lookup further down checks the built
    // copy separately.
    const std::string path = std::string(PROJECT_SOURCE_DIR) + "/Services/Halcet/Resources/Halcet.bundle/ImageBgConfig.json";
    const ImageBgConfig config = ImageBgConfig::parseFrom(platform::URL::fileURLWithPath(path, false));
    EXPECT_EQ(config.version, 0);
    EXPECT_FALSE(config.image.empty());

    // And the built library's bundle lookup finds it in the nested bundle.
    auto bundle = platform::Bundle::forLibrary("Halcet");
    // Each step of the lookup needs the previous result, so a miss stops the test before an empty
    // value is dereferenced.
    ASSERT_TRUE(bundle);
    auto nestedPath = bundle->pathForResource("Halcet", "bundle");
    ASSERT_TRUE(nestedPath.has_value());
    auto nested = platform::Bundle::make(*nestedPath);
    ASSERT_TRUE(nested);
    EXPECT_TRUE(nested->pathForResource("ImageBgConfig", "json").has_value());
}

}  // namespace
}  // namespace halcet
