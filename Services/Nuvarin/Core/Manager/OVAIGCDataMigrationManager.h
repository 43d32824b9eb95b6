#pragma once
// The owner of the task store: finds the data model among the library's resources, opens
// the container "Nuvarin" over "Nuvarin.sqlite" (WAL, synchronous 1, automatic migration)
// and moves records in and out of it. Internal: the host reaches it through the record.
//
// Every operation is synchronous. Queries run in the main context: at once on the main
// thread, otherwise posted to the main queue while the caller waits. Writes run on the
// caller's thread, each in a new background context holding the store's write lock from
// its look-up to its commit.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Model/OVAIGCEnhanceEntity.h"
#include "Core/Public/OVAIGCEnhanceInformation.h"
#include "Platform/CoreData/NSPersistentContainer.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/URL.h"

namespace nuvarin {

class OVAIGCDataMigrationManager {
public:
    // The one manager, created on first use (opening the store on that thread) and never
    // destroyed.
    static std::shared_ptr<OVAIGCDataMigrationManager> shared();

    // A manager over "<storeFolder>/Nuvarin.sqlite" with the model looked up in the bundle
    // at `resourceFolder` (tests). Without arguments: the application-support folder and the
    // library's own bundle.
    OVAIGCDataMigrationManager(std::optional<std::string> storeFolder, std::optional<std::string> resourceFolder);
    OVAIGCDataMigrationManager();
    OVAIGCDataMigrationManager(const OVAIGCDataMigrationManager&) = delete;
    OVAIGCDataMigrationManager& operator=(const OVAIGCDataMigrationManager&) = delete;

    const std::shared_ptr<platform::NSPersistentContainer>& persistentContainer() const { return persistentContainer_; }

    bool saveEnhanceInformation(const OVAIGCEnhanceInformation& information);
    bool updateEnhanceInformation(const OVAIGCEnhanceInformation& information);
    std::shared_ptr<OVAIGCEnhanceInformation> fetchEnhanceInformationBy(const std::string& taskId);
    std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> fetchAllEnhanceInformation();
    std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> fetchEnhanceInformationBy(OVAIGCEnhanceStatus status);
    std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> fetchEnhanceInformationByLocalIdentifier(
        const std::string& localIdentifier);
    bool deleteEnhanceInformationBy(const std::string& taskId);
    bool clearAllEnhanceInformation();

    // The model's URL in `bundle`; ends the process when only "Nuvarin.mom" or "Nuvarin.omo" is there.
    static std::optional<platform::URL> findModelURLIn(const std::shared_ptr<platform::Bundle>& bundle);

private:
    void setUpContainer(std::optional<std::string> storeFolder, std::shared_ptr<platform::Bundle> bundle);
    std::shared_ptr<OVAIGCEnhanceEntity> fetchEnhanceEntityBy(const std::string& taskId,
                                                               const OVAIGCEnhanceEntity::Context& context);
    static void updateEnhanceEntityWith(OVAIGCEnhanceEntity& entity, const OVAIGCEnhanceInformation& information);
    static std::shared_ptr<OVAIGCEnhanceInformation> convertEntityToModel(const OVAIGCEnhanceEntity& entity);
    // A record the 16-bit and NaN-free attributes cannot hold gives the error naming the attribute.
    static std::optional<platform::NSError> unstorable(const OVAIGCEnhanceInformation& information);
    std::vector<std::shared_ptr<OVAIGCEnhanceInformation>> fetchRecords(const platform::NSFetchRequest& request,
                                                                        const char* failureLine);

    std::shared_ptr<platform::NSPersistentContainer> persistentContainer_;
};

}  // namespace nuvarin
