/*
 * Assembles a model, a coordinator and a main-queue context into one stack, and gives out further
 * contexts on the same coordinator. The constructor opens no store, so the descriptions can be
 * changed before loadPersistentStoresCompletionHandler passes the first one to the coordinator.
 */
#include "Platform/CoreData/NSPersistentContainer.h"

#include "Platform/Foundation/StandardFolders.h"

namespace platform {

NSPersistentContainer::NSPersistentContainer(std::string name, std::shared_ptr<NSManagedObjectModel> model)
    : name_(std::move(name)), model_(std::move(model)) {
    // Built from the member, because the parameter has been moved from by now.
    coordinator_ = std::make_shared<NSPersistentStoreCoordinator>(model_);
    viewContext_ =
        NSManagedObjectContext::make(NSManagedObjectContextConcurrencyType::mainQueueConcurrencyType, coordinator_);
    // With no application-support folder known there is no default place: loading then fails.
    NSPersistentStoreDescription description;
    if (!StandardFolders::applicationSupport().empty())
        description.url = defaultDirectoryURL().appendingPathComponent(name_ + ".sqlite");
    persistentStoreDescriptions.push_back(std::move(description));
}

std::shared_ptr<NSPersistentContainer> NSPersistentContainer::make(
    const std::string& name, std::shared_ptr<NSManagedObjectModel> managedObjectModel) {
    // A null model gives a null container, since the coordinator reads the model while loading.
    if (!managedObjectModel) return nullptr;
    return platform::make<NSPersistentContainer>(name, std::move(managedObjectModel));
}

URL NSPersistentContainer::defaultDirectoryURL() {
    return URL::fileURLWithPath(StandardFolders::applicationSupport(), true);
}

void NSPersistentContainer::loadPersistentStoresCompletionHandler(
    const std::function<void(const NSPersistentStoreDescription&, const std::optional<NSError>&)>& handler) {
    // With no descriptions the handler is not called at all. A second load reports an error,
    // because the coordinator accepts one attempt.
    if (persistentStoreDescriptions.empty()) return;
    const auto& description = persistentStoreDescriptions.front();
    auto error = coordinator_->addPersistentStore(description);
    if (handler) handler(description, error);
}

std::shared_ptr<NSManagedObjectContext> NSPersistentContainer::newBackgroundContext() const {
    return NSManagedObjectContext::make(NSManagedObjectContextConcurrencyType::privateQueueConcurrencyType,
                                        coordinator_);
}

}  // namespace platform
