/*
 * Calls the category methods by class name and selector string and checks both what they return
 * and which errors they refuse bad calls with. Each test gets its own runtime with the categories
 * registered in it; a call carries boxed arguments in and brings back a result that holds either a
 * value or an error. The main bundle path, the chosen language bundle and the photo library are
 * shared by the whole process, so the fixture resets them before and after each test. Answers
 * given to a block arrive only once the main queue has been run.
 */
#include "Core/Extension/DorrikCategories.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "Core/Extension/NSBundle/NSBundleLanguage.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/Foundation/ObjectRuntime.h"
#include "Platform/Photos/PHAsset.h"
#include "Platform/Photos/PHAssetResource.h"
#include "Platform/Photos/PHPhotoLibrary.h"
#include "Platform/Testing/PlatformTestFixture.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UITableView.h"
#include "Platform/QuartzCore/CAShapeLayer.h"

namespace dorrik {
namespace {

namespace fs = std::filesystem;
using platform::AVAsset;
using platform::AVURLAsset;
using platform::Bundle;
using platform::ObjectRuntime;
using platform::PHAsset;
using platform::PHAssetResource;
using platform::PHPhotoLibrary;
using platform::RuntimeValue;
using platform::CGSize;
using platform::UIImage;

// The file need not exist or be a video. clip("missing.mp4") still gives an asset that can receive
// a selector, and the failure shows only when a frame is asked for.
std::shared_ptr<AVURLAsset> clip(const std::string& name) {
    return AVURLAsset::make(
        platform::URL::fileURLWithPath(std::string(PROJECT_SOURCE_DIR) + "/Base/Dorrik/Tests/Media/" + name));
}

class DorrikCategoriesTest : public platform::PlatformTestFixture {
protected:
    void SetUp() override {
        PlatformTestFixture::SetUp();
        // Registers into the fixture's own runtime, the one the by-selector tests call. The
        // registry test asks ObjectRuntime::shared() instead.
        registerRuntimeCategories(*runtime);
        // Makes App as well as fr.lproj. The folder has to be on disk before a test chooses "fr",
        // because a language without a folder gives the main bundle.
        fs::create_directories(rootFolder() + "/App/fr.lproj");
        Bundle::setMainBundlePath(rootFolder() + "/App");
        // Comes after the main bundle path is set, so a bundle chosen by an earlier test cannot
        // outlive the folder it came from.
        detail::resetCurrentBundle();
        PHPhotoLibrary::sharedPhotoLibrary()->removeAllAssets();
    }
    // Undoes the shared state first and the base fixture last, since the bundle paths lie under
    // the root folder that the base fixture provides.
    void TearDown() override {
        PHPhotoLibrary::sharedPhotoLibrary()->removeAllAssets();
        detail::resetCurrentBundle();
        Bundle::resetMainBundle();
        PlatformTestFixture::TearDown();
    }

    // GoogleTest constructs a new fixture object for each test, so registrations and calls in one
    // test do not reach the runtime of the next.
    std::shared_ptr<ObjectRuntime> runtime = ObjectRuntime::make();
};

TEST_F(DorrikCategoriesTest, CategoriesAreInTheSharedRegistryOnceLoaded) {
    struct Expected {
        const char* className;
        const char* selector;
        const char* category;
    };
    for (const auto& item : {Expected{"AVAsset", "getFirstFrameFromVideoWithMaximumSize:completion:", "Dorrik"},
                             Expected{"AVAsset", "getFirstFrameFromVideoSyncWithMaximumSize:", "Dorrik"},
                             Expected{"UITableView", "shearTableViewSection:IndexPath:fillColor:cornerRadius:width:",
                                      "Rounded"},
                             Expected{"NSBundle", "getCurrentBundle", "Language"},
                             Expected{"NSBundle", "changeCurrentBundle:", "Language"},
                             Expected{"PHAsset", "isNetworkAccessAllowed:", "iCloud"},
                             Expected{"PHAsset", "isNetworkAccessAllowed:complete:", "iCloud"}}) {
        const std::string className = item.className;
        // The table has no column for the kind of method, so it is derived from the class: the
        // NSBundle and PHAsset selectors listed are class methods, those of AVAsset and
        // UITableView are instance methods. A row that breaks this pattern needs its own flag.
        const bool isClassMethod = className == "NSBundle" || className == "PHAsset";
        // Looks in the shared registry rather than in the fixture's runtime, so the registration
        // done in SetUp is not what this lookup relies on.
        auto info = ObjectRuntime::shared()->methodInfo(item.className, item.selector, isClassMethod);
        ASSERT_TRUE(info.has_value()) << item.selector;
        EXPECT_EQ(info->category, item.category) << item.selector;
    }
}

TEST_F(DorrikCategoriesTest, LanguageBundleBySelector) {
    auto current = runtime->callClassMethod("NSBundle", "getCurrentBundle");
    ASSERT_TRUE(current.ok());
    // Compares pointers: before a language is chosen the answer is the main bundle object itself,
    // not another bundle with the same path.
    EXPECT_EQ(current.value().objectAs<Bundle>(), Bundle::main());

    ASSERT_TRUE(runtime->callClassMethod("NSBundle", "changeCurrentBundle:", {"fr"}).ok());
    auto french = runtime->callClassMethod("NSBundle", "getCurrentBundle").value().objectAs<Bundle>();
    ASSERT_NE(french, nullptr);
    EXPECT_EQ(french->bundlePath(), rootFolder() + "/App/fr.lproj");
}

TEST_F(DorrikCategoriesTest, PhotoTestBySelector) {
    // The only resource says it is not available locally, so the asset needs the network and the
    // answer below is true. A null asset is accepted and answers false instead of giving an error.
    auto remote = PHAsset::make();
    PHPhotoLibrary::sharedPhotoLibrary()->addAsset(
        remote, {PHAssetResource::make(platform::PHAssetResourceType::photo, "a.jpg", {{"locallyAvailable", false}})});

    EXPECT_EQ(runtime->callClassMethod("PHAsset", "isNetworkAccessAllowed:", {remote}).value(), RuntimeValue(true));
    EXPECT_EQ(runtime->callClassMethod("PHAsset", "isNetworkAccessAllowed:", {nullptr}).value(), RuntimeValue(false));

    std::optional<RuntimeValue> answer;
    // The block writes into the local through a reference, so the queue must deliver the answer
    // before this test returns. It hands back an empty value because a block has to return a
    // RuntimeValue.
    RuntimeValue block = RuntimeValue::block([&answer](const std::vector<RuntimeValue>& arguments) {
        answer = arguments.at(0);
        return RuntimeValue();
    });
    ASSERT_TRUE(runtime->callClassMethod("PHAsset", "isNetworkAccessAllowed:complete:", {remote, block}).ok());
    // The call must return before the block runs. An answer already present here would mean the
    // completion was called directly instead of on a later turn of the main queue.
    EXPECT_FALSE(answer.has_value());
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer, RuntimeValue(true));
}

TEST_F(DorrikCategoriesTest, FirstFrameBySelector) {
    auto asset = clip("colours.mp4");
    // The clip is 64 by 36, so a box of 32 by 32 is limited by the width: the factor is 32/64 =
    // 0.5, which gives 32 by 18.
    auto sync = runtime->callInstanceMethod(asset, "getFirstFrameFromVideoSyncWithMaximumSize:", {CGSize{32, 32}});
    ASSERT_TRUE(sync.ok()) << sync.error().description();
    auto image = sync.value().objectAs<UIImage>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size().width, 32);
    EXPECT_EQ(image->size().height, 18);

    // An unreadable asset answers null; the base class answers too.
    EXPECT_EQ(runtime->callInstanceMethod(clip("not_a_video.mp4"), "getFirstFrameFromVideoSyncWithMaximumSize:",
                                          {CGSize{0, 0}})
                  .value(),
              RuntimeValue());
    EXPECT_EQ(runtime->callInstanceMethod(AVAsset::make(), "getFirstFrameFromVideoSyncWithMaximumSize:",
                                          {CGSize{0, 0}})
                  .value(),
              RuntimeValue());

    std::vector<RuntimeValue> answers;
    // Both calls with a completion share this block, so the position in the vector tells which
    // call was answered.
    RuntimeValue block = RuntimeValue::block([&answers](const std::vector<RuntimeValue>& arguments) {
        answers.push_back(arguments.at(0));
        return RuntimeValue();
    });
    ASSERT_TRUE(runtime->callInstanceMethod(asset, "getFirstFrameFromVideoWithMaximumSize:completion:",
                                            {CGSize{0, 0}, block})
                    .ok());
    ASSERT_TRUE(runtime->callInstanceMethod(clip("missing.mp4"), "getFirstFrameFromVideoWithMaximumSize:completion:",
                                            {CGSize{0, 0}, block})
                    .ok());
    // A null completion is allowed: the frame is still made, nobody is told.
    ASSERT_TRUE(runtime->callInstanceMethod(asset, "getFirstFrameFromVideoWithMaximumSize:completion:",
                                            {CGSize{0, 0}, nullptr})
                    .ok());
    // Three calls have been made by now and none may have answered, not even the one whose file is
    // missing.
    EXPECT_TRUE(answers.empty());
    // Drains the queue instead of waiting for a second answer. That also lets the call with the
    // null completion finish, and an unexpected third answer would show in the count below.
    runUntilIdle();
    ASSERT_EQ(answers.size(), 2u);
    auto first = answers[0].objectAs<UIImage>();
    ASSERT_NE(first, nullptr);
    // A zero box sets no limit, so the frame keeps its natural width of 64.
    EXPECT_EQ(first->size().width, 64);
    EXPECT_TRUE(answers[1].isNull());
}

TEST_F(DorrikCategoriesTest, WrongArgumentsGiveErrorValues) {
    struct Case {
        const char* className;
        const char* selector;
        ObjectRuntime::Arguments arguments;
        int64_t code;
    };
    // Null is judged per parameter: a language name refuses it as the wrong kind, while a null
    // asset is accepted by isNetworkAccessAllowed: in the photo test. An object of another class,
    // such as a bundle in place of an asset, is the wrong kind just as a string is.
    const Case cases[] = {
        {"NSBundle", "changeCurrentBundle:", {}, platform::ObjectRuntimeErrorWrongArgumentCount},
        {"NSBundle", "changeCurrentBundle:", {1}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {"NSBundle", "changeCurrentBundle:", {nullptr}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {"NSBundle", "getCurrentBundle", {"fr"}, platform::ObjectRuntimeErrorWrongArgumentCount},
        {"PHAsset", "isNetworkAccessAllowed:", {"asset"}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {"PHAsset", "isNetworkAccessAllowed:", {Bundle::main()}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {"PHAsset", "isNetworkAccessAllowed:complete:", {PHAsset::make(), "not a block"},
         platform::ObjectRuntimeErrorWrongArgumentKind},
        {"PHAsset", "isNetworkAccessAllowed:complete:", {PHAsset::make()},
         platform::ObjectRuntimeErrorWrongArgumentCount},
    };
    for (const auto& item : cases) {
        auto result = runtime->callClassMethod(item.className, item.selector, item.arguments);
        // Has to be an assertion that ends the test, because error() is read next and a successful
        // result has no error to give.
        ASSERT_FALSE(result.ok()) << item.selector;
        EXPECT_EQ(result.error().domain(), platform::ObjectRuntimeErrorDomain) << item.selector;
        EXPECT_EQ(result.error().code(), item.code) << item.selector;
    }
}

// The table of the rounding tests by selector: one section of three rows, 200 points wide.
class OneSection : public platform::UITableViewDataSource {
public:
    // With three rows, index 0 is the first row, 1 a middle one and 2 the last, which decides the
    // corners that get rounded.
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 3; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAt(platform::UITableView& table,
                                                                     const platform::IndexPath&) override {
        return table.dequeueReusableCellWithIdentifier("row");
    }
};

TEST_F(DorrikCategoriesTest, RoundedSectionBySelector) {
    auto table = platform::UITableView::make(platform::CGRect{0, 0, 200, 300});
    auto rows = std::make_shared<OneSection>();
    // The local pointer keeps the data source alive to the end of the test, whichever kind of
    // reference the table holds.
    table->dataSource = rows;
    auto cell = platform::UITableViewCell::make(platform::CGRect{0, 0, 200, 44});
    // The cast drops the const of the colour so that it can be passed as a runtime argument;
    // nothing here changes the colour through it.
    auto fill = std::const_pointer_cast<platform::UIColor>(platform::UIColor::make(1, 0, 0, 1));
    const char* selector = "shearTableViewSection:IndexPath:fillColor:cornerRadius:width:";

    // Radius and width as integers or real numbers; the first row gets rounded top corners.
    auto result = runtime->callInstanceMethod(
        table, selector, {cell, RuntimeValue::array({0, 0}), fill, 10, 15.0});
    ASSERT_TRUE(result.ok()) << result.error().description();
    EXPECT_TRUE(result.value().isNull());
    ASSERT_NE(cell->backgroundView(), nullptr);
    // The shape is expected as the first sublayer of the background view's layer. The cast gives
    // null for any other kind of layer, which the next line catches.
    auto shape = std::dynamic_pointer_cast<platform::CAShapeLayer>(cell->backgroundView()->layer()->sublayers().at(0));
    ASSERT_NE(shape, nullptr);
    ASSERT_TRUE(shape->path.has_value());
    // The width argument is the inset on the left and right: x starts at 15 and 200 - 2 * 15 = 170
    // remains. The height stays that of the cell.
    EXPECT_EQ(shape->path->boundingBox(), (platform::CGRect{15, 0, 170, 44}));
    // With radius 10 the top-left corner is centred on (25, 10). The point (16, 1) is 9 away in
    // both directions, about 12.7 in all, so it falls outside the curve.
    EXPECT_FALSE(shape->path->contains({16, 1}));
    // One point above the bottom edge and one inside the left edge. It is filled only if the
    // bottom corners of the first row stay square.
    EXPECT_TRUE(shape->path->contains({16, 43}));

    // A middle row: the plain inset rectangle.
    ASSERT_TRUE(runtime->callInstanceMethod(table, selector, {cell, RuntimeValue::array({0, 1}), fill, 10, 15}).ok());
    // Fetched again because the old pointer would go on showing the first row's path if the call
    // put a new layer in place.
    shape = std::dynamic_pointer_cast<platform::CAShapeLayer>(cell->backgroundView()->layer()->sublayers().at(0));
    ASSERT_NE(shape, nullptr);
    // Half a point from the corner of the inset rectangle. A corner rounded with radius 10 would
    // leave this point out, so it proves the corner is square.
    EXPECT_TRUE(shape->path->contains({15.5, 0.5}));

    // Null cell and null colour are allowed.
    EXPECT_TRUE(
        runtime->callInstanceMethod(table, selector, {nullptr, RuntimeValue::array({0, 1}), fill, 10, 15}).ok());
    EXPECT_TRUE(
        runtime->callInstanceMethod(table, selector, {cell, RuntimeValue::array({0, 2}), nullptr, 10, 15}).ok());
}

TEST_F(DorrikCategoriesTest, WrongReceiversAndArgumentsOfInstanceSelectorsGiveErrorValues) {
    const char* async = "getFirstFrameFromVideoWithMaximumSize:completion:";
    const char* sync = "getFirstFrameFromVideoSyncWithMaximumSize:";
    const char* shear = "shearTableViewSection:IndexPath:fillColor:cornerRadius:width:";
    // Does nothing when called; the cases only need a value of the block kind, in the right place
    // or the wrong one.
    RuntimeValue block = RuntimeValue::block([](const std::vector<RuntimeValue>&) { return RuntimeValue(); });
    auto table = platform::UITableView::make(platform::CGRect{0, 0, 200, 300});
    auto cell = platform::UITableViewCell::make(platform::CGRect{0, 0, 200, 44});
    auto fill = std::const_pointer_cast<platform::UIColor>(platform::UIColor::make(1, 0, 0, 1));
    const RuntimeValue path = RuntimeValue::array({0, 0});
    struct Case {
        RuntimeValue receiver;
        const char* selector;
        ObjectRuntime::Arguments arguments;
        int64_t code;
    };
    // The receiver decides the first group of errors: null or a plain string is an invalid
    // receiver, a cell has no class known to the runtime, and a bundle or table is known but lacks
    // the selector asked for. An index path must be an array of two integers, so {0}, {0, "1"} and
    // {0, 1.5} are all the wrong kind. Null is refused for the size and the width, although a null
    // cell or colour is allowed.
    const Case cases[] = {
        {clip("colours.mp4"), sync, {}, platform::ObjectRuntimeErrorWrongArgumentCount},
        {clip("colours.mp4"), sync, {CGSize{1, 1}, CGSize{1, 1}}, platform::ObjectRuntimeErrorWrongArgumentCount},
        {clip("colours.mp4"), sync, {"32x32"}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {clip("colours.mp4"), sync, {nullptr}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {clip("colours.mp4"), sync, {platform::CGRect{{0, 0}, {1, 1}}}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {clip("colours.mp4"), async, {CGSize{1, 1}}, platform::ObjectRuntimeErrorWrongArgumentCount},
        {clip("colours.mp4"), async, {block, CGSize{1, 1}}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {clip("colours.mp4"), async, {CGSize{1, 1}, "done"}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {RuntimeValue(), sync, {CGSize{1, 1}}, platform::ObjectRuntimeErrorInvalidReceiver},
        {RuntimeValue("asset"), sync, {CGSize{1, 1}}, platform::ObjectRuntimeErrorInvalidReceiver},
        {Bundle::main(), sync, {CGSize{1, 1}}, platform::ObjectRuntimeErrorUnknownSelector},
        {table, shear, {cell, path, fill, 10, 15, 0}, platform::ObjectRuntimeErrorWrongArgumentCount},
        {table, shear, {cell, path, fill, 10}, platform::ObjectRuntimeErrorWrongArgumentCount},
        {table, shear, {table, path, fill, 10, 15}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {table, shear, {"cell", path, fill, 10, 15}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {table, shear, {cell, 0, fill, 10, 15}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {table, shear, {cell, RuntimeValue::array({0}), fill, 10, 15}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {table, shear, {cell, RuntimeValue::array({0, "1"}), fill, 10, 15},
         platform::ObjectRuntimeErrorWrongArgumentKind},
        {table, shear, {cell, RuntimeValue::array({0, 1.5}), fill, 10, 15},
         platform::ObjectRuntimeErrorWrongArgumentKind},
        {table, shear, {cell, path, cell, 10, 15}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {table, shear, {cell, path, "#FF0000", 10, 15}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {table, shear, {cell, path, fill, "10", 15}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {table, shear, {cell, path, fill, 10, nullptr}, platform::ObjectRuntimeErrorWrongArgumentKind},
        {cell, shear, {cell, path, fill, 10, 15}, platform::ObjectRuntimeErrorUnknownClass},
        {clip("colours.mp4"), shear, {cell, path, fill, 10, 15}, platform::ObjectRuntimeErrorUnknownSelector},
        {table, sync, {CGSize{1, 1}}, platform::ObjectRuntimeErrorUnknownSelector},
    };
    for (const auto& item : cases) {
        // Many cases share one selector, so the receiver is named as well to narrow down a failing
        // row.
        SCOPED_TRACE(item.receiver.description() + " " + item.selector);
        auto result = runtime->callInstanceMethod(item.receiver, item.selector, item.arguments);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().domain(), platform::ObjectRuntimeErrorDomain);
        EXPECT_EQ(result.error().code(), item.code) << result.error().description();
    }
    // Runs whatever is queued before looking at the log, so a refused asynchronous call that had
    // started work anyway would be noticed.
    runUntilIdle();
    EXPECT_TRUE(capturedLines().empty());
    // Refused calls changed nothing.
    EXPECT_EQ(cell->backgroundView(), nullptr);
}

}  // namespace
}  // namespace dorrik
