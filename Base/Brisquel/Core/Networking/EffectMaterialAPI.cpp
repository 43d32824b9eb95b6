/*
 * Describes a material download as a GET whose body goes to the destination fixed at construction,
 * with the size limit handed over in the task.
 */
#include "Core/Networking/EffectMaterialAPI.h"

namespace brisquel {

platform::HTTPMethod EffectMaterialAPI::method() const { return platform::HTTPMethod::get; }

platform::TargetTask EffectMaterialAPI::task() const {
    return platform::TargetTask::downloadDestination(makeDestinationPath(destinationURL), kMaximumMaterialBytes);
}

platform::DownloadDestinationFunction EffectMaterialAPI::makeDestinationPath(const platform::URL& destinationURL) {
    // The URL is captured by value, so the function does not need the target that made it to exist
    // still.
    return [destinationURL](const platform::URL&, const platform::HTTPResponse&) {
        platform::DownloadOptions options;
        options.removePreviousFile = true;
        options.createIntermediateDirectories = true;
        return platform::DownloadDestination{destinationURL, options};
    };
}

}  // namespace brisquel
