#pragma once
// One AI-enhancement task as the host sees it: plain values, the absolute paths derived from
// the current folders at every read, a dictionary form and a text form, and the store
// operations (each a synchronous call into the one store). Derived paths are not normalised:
// ".." and leading "/" in the relative texts are kept, so a host validates a derived path
// before deleting what it names.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/ObjectRuntime.h"
#include "Platform/Foundation/RuntimeValue.h"
#include "Core/Public/OVAIGCEnhanceStatus.h"

namespace nuvarin {

class OVAIGCEnhanceInformation : public platform::NSObject {
public:
    using Dictionary = platform::RuntimeValue::Dictionary;

    std::string taskId;
    int64_t sourceFlag = 0;
    int64_t mediaType = 0;
    int64_t channelType = 0;
    OVAIGCEnhanceStatus status = OVAIGCEnhanceStatus::status0;
    std::string method;
    std::string relativeFileUrl;
    std::string relativeResultFilePath;
    bool isMainBundle = true;
    std::optional<std::string> referenceId;
    std::optional<std::string> localIdentifier;
    std::optional<std::string> pathOnWorkspace;
    double startOnSource = 0.0;
    double endOnSource = 1.0;

    OVAIGCEnhanceInformation() = default;

    // init()
    static std::shared_ptr<OVAIGCEnhanceInformation> make();
    // init(taskId:method:relativeFileUrl:absoluteFileUrl:relativeResultFilePath:); the
    // absolute path is always derived, so `absoluteFileUrl` is not kept.
    static std::shared_ptr<OVAIGCEnhanceInformation> make(const std::string& taskId, const std::string& method,
                                                          const std::string& relativeFileUrl,
                                                          const std::string& absoluteFileUrl,
                                                          const std::string& relativeResultFilePath);
    // init(dictionary:): never fails; a value of another kind than expected counts as missing.
    static std::shared_ptr<OVAIGCEnhanceInformation> make(const Dictionary& dictionary);

    // Under the main bundle's resource folder when isMainBundle, else under documents.
    std::optional<std::string> absoluteFileUrl() const;
    // Under documents.
    std::optional<std::string> absoluteResultFilePath() const;
    // The text after the last "/" of relativeResultFilePath once trailing slashes are
    // stripped ("/" when it holds only slashes); none only for "".
    std::optional<std::string> fileName() const;

    // `relative` appended as a path component to the folder (none when the folder is unknown).
    static std::optional<std::string> absolutePathForFile(bool isMainBundle, const std::string& relative);
    static std::optional<std::string> absolutePathForResult(const std::string& relative);

    // The eleven keys always, the three optional ones when present.
    Dictionary toDictionary() const;
    // Fourteen lines joined by "\n".
    std::string description() const;
    std::string className() const override { return "OVAIGCEnhanceInformation"; }

    // Store operations.
    static std::shared_ptr<OVAIGCEnhanceInformation> fetchEnhanceInformationByTaskId(const std::string& taskId);
    static std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> fetchEnhanceInformationByStatus(
        OVAIGCEnhanceStatus status);
    static std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> fetchEnhanceInformationByLocalIdentifier(
        const std::string& localIdentifier);
    static std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> fetchAllEnhanceInformation();
    // Records with a non-empty localIdentifier or referenceId.
    static std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> fetchAllValidEnhanceInformation();
    // Records with a non-empty pathOnWorkspace.
    static std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> fetchAllWorkSpaceEnhanceInformation();
    static bool deleteByTaskId(const std::string& taskId);
    static bool deleteAll();
    bool save() const;
    bool update() const;
    bool delete_() const;

    // Registers the class "OVAIGCEnhanceInformation" with its initialisers, properties and
    // selectors (done in the process-wide runtime when the library loads). Creates no store
    // and touches no file.
    static void registerInObjectRuntime(platform::ObjectRuntime& runtime);
};

}  // namespace nuvarin
