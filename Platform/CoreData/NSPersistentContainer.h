#pragma once
// A named data stack: a model, one SQLite store and its contexts. The store file is
// "<name>.sqlite" in the application-support folder (read when the container is made)
// unless the description names another; with no such folder known the load fails.
// viewContext is the main-queue context (with its own read connection); each
// newBackgroundContext() is a new private-queue context.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/CoreData/NSManagedObjectContext.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "Platform/CoreData/NSPersistentStoreDescription.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/URL.h"

namespace platform {

class NSPersistentContainer : public NSObject {
public:
    NSPersistentContainer(std::string name, std::shared_ptr<NSManagedObjectModel> model);
    static std::shared_ptr<NSPersistentContainer> make(const std::string& name,
                                                       std::shared_ptr<NSManagedObjectModel> managedObjectModel);

    // The folder of stores: the current application-support folder.
    static URL defaultDirectoryURL();

    const std::string& name() const { return name_; }
    const std::shared_ptr<NSManagedObjectModel>& managedObjectModel() const { return model_; }
    const std::shared_ptr<NSPersistentStoreCoordinator>& persistentStoreCoordinator() const { return coordinator_; }

    // One description by default, for "<defaultDirectoryURL>/<name>.sqlite".
    std::vector<NSPersistentStoreDescription> persistentStoreDescriptions;

    // Loads the first description's store synchronously and calls `handler` once with the
    // description and the error (none on success) before returning.
    void loadPersistentStoresCompletionHandler(
        const std::function<void(const NSPersistentStoreDescription&, const std::optional<NSError>&)>& handler);

    const std::shared_ptr<NSManagedObjectContext>& viewContext() const { return viewContext_; }
    std::shared_ptr<NSManagedObjectContext> newBackgroundContext() const;

    std::string className() const override { return "NSPersistentContainer"; }

private:
    std::string name_;
    std::shared_ptr<NSManagedObjectModel> model_;
    std::shared_ptr<NSPersistentStoreCoordinator> coordinator_;
    std::shared_ptr<NSManagedObjectContext> viewContext_;
};

}  // namespace platform
