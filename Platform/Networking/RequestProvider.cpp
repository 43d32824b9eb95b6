/*
 * Translates a request target into a client request and the client's outcome back into a target
 * response. The target is read in full before the request is returned, so it needn't outlive the
 * call. The completion wrapper then either loads the body into memory or hands on the file's URL,
 * depending on the task kind captured with it.
 */
#include "Platform/Networking/RequestProvider.h"

#include <fstream>
#include <iterator>

namespace platform {

DownloadRequest makeDownloadRequest(const RequestTarget& target, std::shared_ptr<DispatchQueue> callbackQueue,
                                    ProgressHandler progress, TargetCompletion completion) {
    DownloadRequest request;
    request.url = endpointURL(target);
    request.method = rawValue(target.method());
    if (auto headers = target.headers()) request.headers = *headers;
    request.validation = target.validation();
    request.callbackQueue = std::move(callbackQueue);
    request.progress = std::move(progress);

    TargetTask task = target.task();
    request.maximumBodySize = task.maximumSize;
    const bool plain = task.kind == TargetTask::Kind::requestPlain;
    // A destination is passed on for download tasks only.
    if (!plain) request.destination = std::move(task.destination);
    // Plain tasks: the body stays at its temporary file, is read here and removed.
    request.completion = [plain, completion = std::move(completion)](const DownloadResponse& outcome) {
        if (!completion) return;
        if (!outcome.result.ok()) {
            // On failure only the error is handed on, without status or headers.
            completion(Result<TargetResponse>(outcome.result.error()));
            return;
        }
        TargetResponse response;
        // Without a response the status code stays 0.
        if (outcome.response) {
            response.response = *outcome.response;
            response.statusCode = outcome.response->statusCode;
        }
        if (plain) {
            const std::string path = outcome.result.value().path();
            std::ifstream in(path, std::ios::binary);
            response.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            FileManager::removeItem(path);
        } else {
            response.fileURL = outcome.result.value();
        }
        completion(Result<TargetResponse>(std::move(response)));
    };
    return request;
}

}  // namespace platform
