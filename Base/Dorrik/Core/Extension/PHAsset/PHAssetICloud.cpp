/*
 * Decides whether a photo asset still has to be downloaded by reading one stored value of its
 * first resource, and offers that answer to C++ callers and to the object runtime. The synchronous
 * function does the work; the callback form runs it on the global queue, then passes the answer to
 * the main queue. Both runtime handlers check the asset argument first, so an object of another
 * type ends in an error before a resource is looked up.
 */
#include "Core/Extension/PHAsset/PHAssetICloud.h"

#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Foundation/ObjectRuntime.h"
#include "Platform/Photos/PHAssetResource.h"

namespace dorrik {
namespace {

using platform::DispatchQueue;
using platform::NSError;
using platform::ObjectRuntime;
using platform::PHAsset;
using platform::Result;
using platform::RuntimeKind;
using platform::RuntimeValue;

// The platform's reading of a stored value as a Boolean: numbers by being non-zero,
// anything else (a missing value included) as false.
bool boolReading(const RuntimeValue& value) {
    // The first reader that yields a value decides: a stored integer 0 gives false here without
    // the double reader being asked.
    if (auto flag = value.boolValue()) return *flag;
    if (auto integer = value.intValue()) return *integer != 0;
    if (auto real = value.doubleValue()) return *real != 0;
    return false;
}

// The asset argument: null stays null; an object of another type is a wrong kind.
Result<std::shared_ptr<PHAsset>> assetArgument(const RuntimeValue& value, const std::string& selector) {
    if (value.isNull()) return std::shared_ptr<PHAsset>();
    auto asset = value.objectAs<PHAsset>();
    if (!asset)
        return NSError(platform::ObjectRuntimeErrorDomain, platform::ObjectRuntimeErrorWrongArgumentKind,
                       "PHAsset " + selector + ": argument 1 is not a PHAsset");
    return asset;
}

}  // namespace

bool isNetworkAccessAllowed(const std::shared_ptr<PHAsset>& asset) {
    auto resources = platform::PHAssetResource::assetResourcesFor(asset);
    // This test must come before front(), which is undefined on an empty list.
    if (resources.empty()) return false;
    // The stored flag is inverted: 1 means the data is on the device and gives false, while a
    // missing value gives true.
    return !boolReading(resources.front()->valueForKey("locallyAvailable"));
}

void isNetworkAccessAllowed(const std::shared_ptr<PHAsset>& asset, std::function<void(bool)> complete) {
    // The shared pointer keeps the asset alive until the background work runs. The lambda is
    // mutable so that the callback can be moved on into the main-queue closure.
    DispatchQueue::global().async([asset, complete = std::move(complete)]() mutable {
        bool answer = isNetworkAccessAllowed(asset);
        DispatchQueue::main().async([answer, complete = std::move(complete)] {
            // Calling an empty std::function would throw, so a caller without a callback gets no
            // call.
            if (complete) complete(answer);
        });
    });
}

void registerPHAssetICloudCategory(ObjectRuntime& runtime) {
    runtime.registerClassMethod(
        "PHAsset", "isNetworkAccessAllowed:", {platform::nullable(RuntimeKind::object)},
        [](const ObjectRuntime::Arguments& arguments) -> Result<RuntimeValue> {
            auto asset = assetArgument(arguments[0], "isNetworkAccessAllowed:");
            if (!asset.ok()) return asset.error();
            return RuntimeValue(isNetworkAccessAllowed(asset.value()));
        },
        "iCloud");
    runtime.registerClassMethod(
        "PHAsset", "isNetworkAccessAllowed:complete:",
        {platform::nullable(RuntimeKind::object), platform::nullable(RuntimeKind::block)},
        [](const ObjectRuntime::Arguments& arguments) -> Result<RuntimeValue> {
            auto asset = assetArgument(arguments[0], "isNetworkAccessAllowed:complete:");
            if (!asset.ok()) return asset.error();
            std::function<void(bool)> complete;
            // With a null block `complete` stays empty and the lookup still runs. Otherwise the
            // closure holds its own copy of the block, because the call happens after this handler
            // has returned.
            if (auto block = arguments[1].blockValue())
                complete = [block = *block](bool answer) { (void)block({RuntimeValue(answer)}); };
            isNetworkAccessAllowed(asset.value(), std::move(complete));
            return RuntimeValue();
        },
        "iCloud");
}

}  // namespace dorrik
