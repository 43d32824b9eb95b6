// A host that only stores task records: it saves and queries from main() and must not load
// the HTTP library.
#include <iostream>

#include "Core/Public/OVAIGCEnhanceInformation.h"
#include "MappedLibraries.h"

int main() {
    auto record = nuvarin::OVAIGCEnhanceInformation::make("only", "enhance", "in.mp4", "", "out.mp4");
    const bool saved = record->save();
    const bool found = nuvarin::OVAIGCEnhanceInformation::fetchEnhanceInformationByTaskId("only") != nullptr;
    const std::string mapped = firstMappedLibrary({"libcurl"});
    std::cout << "store only: " << (saved && found ? "saved and found" : "failed")
              << (mapped.empty() ? "" : ", maps " + mapped) << "\n";
    return saved && found && mapped.empty() ? 0 : 1;
}
