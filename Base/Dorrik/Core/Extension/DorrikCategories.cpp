#include "Core/Extension/DorrikCategories.h"

#include "Core/Extension/AVAsset/AVAssetDorrik.h"
#include "Core/Extension/NSBundle/NSBundleLanguage.h"
#include "Core/Extension/PHAsset/PHAssetICloud.h"
#include "Core/Extension/UITableView/UITableViewRounded.h"
#include "Platform/Foundation/ObjectRuntime.h"

namespace dorrik {

void registerRuntimeCategories(platform::ObjectRuntime& runtime) {
    registerAVAssetDorrikCategory(runtime);
    registerNSBundleLanguageCategory(runtime);
    registerPHAssetICloudCategory(runtime);
    registerUITableViewRoundedCategory(runtime);
}

namespace {

// Attaches the categories to the shared registry once the library is loaded.
const bool kCategoriesRegistered = [] {
    registerRuntimeCategories(*platform::ObjectRuntime::shared());
    return true;
}();

}  // namespace

}  // namespace dorrik
