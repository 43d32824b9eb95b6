// A program over the platform's object store alone: it stores and fetches one object from
// main() and loads no media, drawing or HTTP library.
#include <cstdlib>
#include <iostream>

#include "MappedLibraries.h"
#include "Platform/CoreData/NSPersistentContainer.h"

int main() {
    using namespace platform;
    auto model = NSManagedObjectModel::makeFromJSONText(
        R"({"version": 1, "entities": [{"name": "Item", "attributes": [{"name": "key", "type": "string", "optional": true}]}]})");
    auto container = NSPersistentContainer::make("Item", model);
    container->persistentStoreDescriptions[0].url = URL::fileURLWithPath(std::string(std::getenv("HOME")) + "/Item.sqlite");
    bool loaded = false;
    container->loadPersistentStoresCompletionHandler(
        [&](const NSPersistentStoreDescription&, const std::optional<NSError>& error) { loaded = !error; });
    auto context = container->newBackgroundContext();
    bool saved = false;
    context->performAndWait([&] {
        auto object = NSManagedObject::make(context->persistentStoreCoordinator()->entityNamed("Item"), context);
        object->setValueForKey(std::string("x"), "key");
        saved = !context->save();
    });
    auto fetched = container->viewContext()->fetch(NSFetchRequest("Item"));
    const bool found = fetched.ok() && fetched.value().size() == 1;
    const std::string mapped =
        firstMappedLibrary({"libavformat", "libavcodec", "libswscale", "libcairo", "libpango", "libcurl"});
    std::cout << "coredata only: " << (loaded && saved && found ? "saved and fetched" : "failed")
              << (mapped.empty() ? "" : ", maps " + mapped) << "\n";
    return loaded && saved && found && mapped.empty() ? 0 : 1;
}
