/*
 * Converts enhancement tasks between field values and dictionaries, derives their absolute paths
 * and passes store calls to one shared manager. Dictionary input runs through tolerant converters,
 * and a required field keeps its default when its key is missing or cannot be converted. Only
 * relative paths sit in a record; each read of an absolute path joins them to a folder. The store
 * calls keep no state here: two of the fetches filter the manager's full list, and the rest pass
 * its answer on unchanged.
 */
#include "Core/Public/OVAIGCEnhanceInformation.h"

#include <cmath>
#include <limits>

#include "Core/Manager/OVAIGCDataMigrationManager.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/StandardFolders.h"
#include "Platform/Foundation/URL.h"

namespace nuvarin {

using platform::RuntimeKind;
using platform::RuntimeValue;

namespace {

// A number of the platform's variant type read as an integer: fractions cut toward zero,
// NaN gives 0, values beyond the range saturate.
std::optional<int64_t> integerFrom(const RuntimeValue& value) {
    switch (value.kind()) {
        case RuntimeKind::integer: return value.intValue();
        case RuntimeKind::boolean: return *value.boolValue() ? 1 : 0;
        case RuntimeKind::real: {
            double number = *value.doubleValue();
            // NaN has to be caught first: it fails both range tests below and would reach the
            // cast, which is undefined for it.
            if (std::isnan(number)) return 0;
            // 2^63 is one above the largest int64_t, hence >= here, while -2^63 itself fits, hence
            // the strict < on the next line. In between, 2.9 becomes 2 and -2.9 becomes -2.
            if (number >= 0x1p63) return std::numeric_limits<int64_t>::max();
            if (number < -0x1p63) return std::numeric_limits<int64_t>::min();
            return static_cast<int64_t>(number);
        }
        // Text is not parsed, so a string "3" gives none and the caller keeps its default.
        default: return std::nullopt;
    }
}

// Unlike integerFrom this has no special case for NaN or infinity; they pass through as they are.
// Integers beyond 2^53 may lose their lowest digits as doubles.
std::optional<double> doubleFrom(const RuntimeValue& value) {
    switch (value.kind()) {
        case RuntimeKind::integer:
        case RuntimeKind::real: return value.doubleValue();
        case RuntimeKind::boolean: return *value.boolValue() ? 1.0 : 0.0;
        default: return std::nullopt;
    }
}

// Any non-zero number counts as true, so 0.5 and -1 do, and NaN too because it compares unequal to
// 0.0.
std::optional<bool> boolFrom(const RuntimeValue& value) {
    switch (value.kind()) {
        case RuntimeKind::boolean: return value.boolValue();
        case RuntimeKind::integer: return *value.intValue() != 0;
        case RuntimeKind::real: return *value.doubleValue() != 0.0;
        default: return std::nullopt;
    }
}

// The pointer leads into the dictionary itself, so use it only while that dictionary lives
// unchanged. Null means the key is absent.
const RuntimeValue* find(const OVAIGCEnhanceInformation::Dictionary& dictionary, const char* key) {
    auto found = dictionary.find(key);
    return found == dictionary.end() ? nullptr : &found->second;
}

std::optional<std::string> pathUnder(const std::string& folder, const std::string& relative) {
    // An empty folder text stands for an unknown folder; without this exit the relative text would
    // be joined to nothing and still look like a path. An empty relative text is not turned away
    // here.
    if (folder.empty()) return std::nullopt;
    return platform::URL::fileURLWithPath(folder, true).appendingPathComponent(relative).path();
}

}  // namespace

std::shared_ptr<OVAIGCEnhanceInformation> OVAIGCEnhanceInformation::make() {
    return platform::make<OVAIGCEnhanceInformation>();
}

// Fields without a parameter keep their defaults. In particular isMainBundle stays true, so
// relativeFileUrl resolves under the bundle until the caller sets it to false.
std::shared_ptr<OVAIGCEnhanceInformation> OVAIGCEnhanceInformation::make(const std::string& taskId,
                                                                         const std::string& method,
                                                                         const std::string& relativeFileUrl,
                                                                         const std::string& /*absoluteFileUrl*/,
                                                                         const std::string& relativeResultFilePath) {
    auto information = make();
    information->taskId = taskId;
    information->method = method;
    information->relativeFileUrl = relativeFileUrl;
    information->relativeResultFilePath = relativeResultFilePath;
    return information;
}

std::shared_ptr<OVAIGCEnhanceInformation> OVAIGCEnhanceInformation::make(const Dictionary& dictionary) {
    auto information = make();
    auto text = [&](const char* key) -> std::optional<std::string> {
        const RuntimeValue* value = find(dictionary, key);
        return value ? value->stringValue() : std::nullopt;
    };
    // Numbers may arrive as integer, real or boolean: true for mediaType is stored as 1.
    auto integer = [&](const char* key) -> std::optional<int64_t> {
        const RuntimeValue* value = find(dictionary, key);
        return value ? integerFrom(*value) : std::nullopt;
    };
    if (auto value = text("taskId")) information->taskId = *value;
    if (auto value = integer("sourceFlag")) information->sourceFlag = *value;
    if (auto value = integer("mediaType")) information->mediaType = *value;
    if (auto value = integer("channelType")) information->channelType = *value;
    // A real is cut to an integer before it is mapped to a status, so 2.7 is looked up as 2.
    if (auto value = integer("status")) information->status = OVAIGCEnhanceStatusFromNumber(*value);
    if (auto value = text("method")) information->method = *value;
    if (auto value = text("relativeFileUrl")) information->relativeFileUrl = *value;
    // A missing flag leaves true in place; only a value that converts to false, such as 0, moves
    // the source file to documents.
    if (const RuntimeValue* value = find(dictionary, "isMainBundle")) {
        if (auto flag = boolFrom(*value)) information->isMainBundle = *flag;
    }
    // Start and end are taken independently: a dictionary with just startOnSource 0.25 gives the
    // pair 0.25 and 1.0.
    if (const RuntimeValue* value = find(dictionary, "startOnSource")) {
        if (auto number = doubleFrom(*value)) information->startOnSource = *number;
    }
    if (const RuntimeValue* value = find(dictionary, "endOnSource")) {
        if (auto number = doubleFrom(*value)) information->endOnSource = *number;
    }
    if (auto value = text("relativeResultFilePath")) information->relativeResultFilePath = *value;
    // These three are assigned without a test because none is already their default, which matches
    // toDictionary leaving their keys out.
    information->referenceId = text("referenceId");
    information->localIdentifier = text("localIdentifier");
    information->pathOnWorkspace = text("pathOnWorkspace");
    return information;
}

// The bundle is consulted only when the flag asks for it. A missing bundle and a missing resource
// folder both end as none, with no fallback to documents.
std::optional<std::string> OVAIGCEnhanceInformation::absolutePathForFile(bool isMainBundle, const std::string& relative) {
    if (!isMainBundle) return pathUnder(platform::StandardFolders::documents(), relative);
    auto bundle = platform::Bundle::main();
    if (!bundle) return std::nullopt;
    auto folder = bundle->resourcePath();
    if (!folder) return std::nullopt;
    return pathUnder(*folder, relative);
}

// There is no bundle flag here: a task whose source lies in the bundle still has its result under
// documents.
std::optional<std::string> OVAIGCEnhanceInformation::absolutePathForResult(const std::string& relative) {
    return pathUnder(platform::StandardFolders::documents(), relative);
}

std::optional<std::string> OVAIGCEnhanceInformation::absoluteFileUrl() const {
    return absolutePathForFile(isMainBundle, relativeFileUrl);
}

std::optional<std::string> OVAIGCEnhanceInformation::absoluteResultFilePath() const {
    return absolutePathForResult(relativeResultFilePath);
}

std::optional<std::string> OVAIGCEnhanceInformation::fileName() const {
    if (relativeResultFilePath.empty()) return std::nullopt;
    auto end = relativeResultFilePath.find_last_not_of('/');
    // This must precede the substr: npos + 1 wraps to 0, so "//" would otherwise come out as an
    // empty name.
    if (end == std::string::npos) return std::string("/");
    // For "out/a.png/" end is 8, the trimmed text is "out/a.png", the slash is at 3 and the result
    // is "a.png".
    auto trimmed = relativeResultFilePath.substr(0, end + 1);
    auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// Absolute paths and the file name are left out because they follow from the relative texts, so a
// record rebuilt from this dictionary derives them from the folders current at that time.
OVAIGCEnhanceInformation::Dictionary OVAIGCEnhanceInformation::toDictionary() const {
    Dictionary dictionary;
    dictionary["taskId"] = taskId;
    dictionary["sourceFlag"] = sourceFlag;
    dictionary["mediaType"] = mediaType;
    dictionary["channelType"] = channelType;
    dictionary["status"] = rawValue(status);
    dictionary["method"] = method;
    dictionary["relativeFileUrl"] = relativeFileUrl;
    dictionary["relativeResultFilePath"] = relativeResultFilePath;
    dictionary["isMainBundle"] = isMainBundle;
    dictionary["startOnSource"] = startOnSource;
    dictionary["endOnSource"] = endOnSource;
    // A missing optional leaves no key at all, while an empty text that is present is written as
    // "".
    if (referenceId) dictionary["referenceId"] = *referenceId;
    if (localIdentifier) dictionary["localIdentifier"] = *localIdentifier;
    if (pathOnWorkspace) dictionary["pathOnWorkspace"] = *pathOnWorkspace;
    return dictionary;
}

std::string OVAIGCEnhanceInformation::description() const {
    // A present but empty text prints as nothing after the colon, which keeps it apart from a
    // missing one. Status and the start and end values are not part of this text.
    auto orNone = [](const std::optional<std::string>& value) { return value ? *value : std::string("None"); };
    std::string text = "OVAIGCEnhanceInformation:";
    text += "\n- Task ID: " + taskId;
    text += "\n- Method: " + method;
    text += "\n- Media Type: " + std::to_string(mediaType);
    text += "\n- sourceFlag: " + std::to_string(sourceFlag);
    text += "\n- Channel Type: " + std::to_string(channelType);
    text += "\n- Relative File URL: " + relativeFileUrl;
    text += "\n- Absolute File URL: " + orNone(absoluteFileUrl());
    text += "\n- Relative Result Path: " + relativeResultFilePath;
    text += "\n- Absolute Result Path: " + orNone(absoluteResultFilePath());
    text += std::string("\n- Is Main Bundle: ") + (isMainBundle ? "true" : "false");
    text += "\n- Reference ID: " + orNone(referenceId);
    text += "\n- Local Identifier: " + orNone(localIdentifier);
    text += "\n- Path on Workspace: " + orNone(pathOnWorkspace);
    return text;
}

std::shared_ptr<OVAIGCEnhanceInformation> OVAIGCEnhanceInformation::fetchEnhanceInformationByTaskId(
    const std::string& taskId) {
    // The manager overloads this name on the argument type, a string for the task id and a status
    // for the list below; localIdentifier is a string as well and so has a call of its own.
    return OVAIGCDataMigrationManager::shared()->fetchEnhanceInformationBy(taskId);
}

std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> OVAIGCEnhanceInformation::fetchEnhanceInformationByStatus(
    OVAIGCEnhanceStatus status) {
    return OVAIGCDataMigrationManager::shared()->fetchEnhanceInformationBy(status);
}

std::vector<std::shared_ptr<OVAIGCEnhanceInformation>>
OVAIGCEnhanceInformation::fetchEnhanceInformationByLocalIdentifier(const std::string& localIdentifier) {
    return OVAIGCDataMigrationManager::shared()->fetchEnhanceInformationByLocalIdentifier(localIdentifier);
}

std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> OVAIGCEnhanceInformation::fetchAllEnhanceInformation() {
    return OVAIGCDataMigrationManager::shared()->fetchAllEnhanceInformation();
}

// Filters in memory after fetching everything, so the cost grows with the whole store. The order
// of the full list is kept.
std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> OVAIGCEnhanceInformation::fetchAllValidEnhanceInformation() {
    std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> valid;
    for (auto& information : fetchAllEnhanceInformation()) {
        bool hasLocal = information->localIdentifier && !information->localIdentifier->empty();
        bool hasReference = information->referenceId && !information->referenceId->empty();
        // Moving is fine because the fetched list is a temporary that ends with the loop; the two
        // flags are read before the pointer is moved out.
        if (hasLocal || hasReference) valid.push_back(std::move(information));
    }
    return valid;
}

std::vector<std::shared_ptr<OVAIGCEnhanceInformation>>
OVAIGCEnhanceInformation::fetchAllWorkSpaceEnhanceInformation() {
    std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> inWorkspace;
    for (auto& information : fetchAllEnhanceInformation()) {
        // An empty text counts like a missing one, so clearing pathOnWorkspace either way takes
        // the record out of this list.
        if (information->pathOnWorkspace && !information->pathOnWorkspace->empty())
            inWorkspace.push_back(std::move(information));
    }
    return inWorkspace;
}

bool OVAIGCEnhanceInformation::deleteByTaskId(const std::string& taskId) {
    return OVAIGCDataMigrationManager::shared()->deleteEnhanceInformationBy(taskId);
}

bool OVAIGCEnhanceInformation::deleteAll() { return OVAIGCDataMigrationManager::shared()->clearAllEnhanceInformation(); }

// The manager gets the fields as they stand at this call; changing a field afterwards needs
// another save or update to be passed on.
bool OVAIGCEnhanceInformation::save() const { return OVAIGCDataMigrationManager::shared()->saveEnhanceInformation(*this); }

bool OVAIGCEnhanceInformation::update() const {
    return OVAIGCDataMigrationManager::shared()->updateEnhanceInformation(*this);
}

// The underscore is there because delete is a C++ keyword. Only taskId is handed over, so the
// other fields play no part in which row is meant, and this object keeps its values.
bool OVAIGCEnhanceInformation::delete_() const {
    return OVAIGCDataMigrationManager::shared()->deleteEnhanceInformationBy(taskId);
}

}  // namespace nuvarin
