/*
 * Describes the request and where its body goes. The task carries a function that names the target
 * file once a response is there; the downloader reports success with the same destinationURL, so
 * the reported URL and the requested place agree.
 */
#include "Core/Networking/EffectMaterialAPI.h"

#include "Core/General/MaterialFileLocation.h"

namespace brisquel {

platform::HTTPMethod EffectMaterialAPI::method() const { return platform::HTTPMethod::get; }

platform::TargetTask EffectMaterialAPI::task() const {
    return platform::TargetTask::downloadDestination(makeDestination(destinationPath));
}

platform::URL EffectMaterialAPI::destinationURL(const std::string& path) {
    // Callers check that the documents folder is known before a download starts.
    auto documents = documentsFolderURL().value_or(platform::URL::fileURLWithPath("/nonexistent/", true));
    return documents.appendingPathComponent(path);
}

platform::DownloadDestinationFunction EffectMaterialAPI::makeDestination(const std::string& path) {
    // Captures the path by value, because the returned function outlives this call.
    return [path](const platform::URL&, const platform::HTTPResponse&) {
        platform::DownloadOptions options;
        options.removePreviousFile = true;
        options.createIntermediateDirectories = true;
        return platform::DownloadDestination{destinationURL(path), options};
    };
}

}  // namespace brisquel
