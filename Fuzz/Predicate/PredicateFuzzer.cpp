// Fetch conditions whose format text or argument comes from outside, run against a small
// store. A format the condition does not understand, or an argument that does not fit the
// attribute, fails the fetch; any other returns only matching rows; nothing in the text or
// argument changes the store.
// Input: one byte choosing the arguments (a text, an integer, a date, a Boolean, none, two),
// the format text, a newline, then the text argument or the bytes of the number.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Fuzz/FuzzCheck.h"
#include "Fuzz/TempFolder.h"
#include "Platform/CoreData/NSPersistentContainer.h"
#include "Platform/Dispatch/RunLoop.h"

namespace {

using namespace platform;

constexpr int kRows = 3;

const char* kModel = R"({"version": 1, "entities": [{"name": "Item",
  "attributes": [
    {"name": "key", "type": "string", "optional": true},
    {"name": "count", "type": "integer16", "optional": false, "default": 0, "indexed": true},
    {"name": "stamp", "type": "date", "optional": true}]}]})";

// The store, made once per process in a temporary folder.
std::shared_ptr<NSPersistentContainer> store() {
    static TempFolder folder("predicate-fuzz");
    static std::shared_ptr<NSPersistentContainer> container = [] {
        RunLoop::main().bindToCurrentThread();
        auto made = NSPersistentContainer::make("Item", NSManagedObjectModel::makeFromJSONText(kModel));
        made->persistentStoreDescriptions[0].url = URL::fileURLWithPath(folder.path() + "/Item.sqlite");
        bool loaded = false;
        made->loadPersistentStoresCompletionHandler(
            [&](const NSPersistentStoreDescription&, const std::optional<NSError>& error) { loaded = !error; });
        FUZZ_CHECK(loaded);
        auto context = made->viewContext();
        const char* keys[kRows] = {"a", "'; DROP TABLE Item; --", ""};
        for (int i = 0; i < kRows; ++i) {
            auto object = NSManagedObject::make(made->persistentStoreCoordinator()->entityNamed("Item"), context);
            object->setValueForKey(std::string(keys[i]), "key");
            object->setValueForKey(int64_t(i), "count");
            object->setValueForKey(Date{1000.0 * i}, "stamp");
        }
        FUZZ_CHECK(!context->save().has_value());
        return made;
    }();
    return container;
}

int64_t numberFrom(std::string_view bytes) {
    int64_t number = 0;
    if (!bytes.empty()) std::memcpy(&number, bytes.data(), std::min(bytes.size(), sizeof number));
    return number;
}

// Whether the store takes the condition: a known attribute, with an argument of its kind.
bool fitsTheStore(const NSPredicate& predicate) {
    if (predicate.formatError()) return false;
    const AttributeValue& argument = predicate.argument();
    const bool equal = predicate.comparison() == NSPredicate::Operator::equalTo;
    if (predicate.attributeName() == "key") return equal && std::holds_alternative<std::string>(argument);
    if (predicate.attributeName() == "count") return equal && std::holds_alternative<int64_t>(argument);
    if (predicate.attributeName() == "stamp") return std::holds_alternative<Date>(argument);
    return false;
}

// Whether a fetched row answers the condition.
bool matches(const NSPredicate& predicate, const NSManagedObject& object) {
    const AttributeValue value = object.valueForKey(predicate.attributeName());
    const AttributeValue& argument = predicate.argument();
    if (value.index() != argument.index()) return false;
    if (predicate.comparison() == NSPredicate::Operator::lessThan)
        return std::get<Date>(value).secondsSince1970 < std::get<Date>(argument).secondsSince1970;
    if (auto* date = std::get_if<Date>(&argument)) return std::get<Date>(value).secondsSince1970 == date->secondsSince1970;
    return value == argument;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t newline = input.find('\n');
    const std::string format(input.substr(0, newline));
    const std::string_view rest = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);
    std::vector<AttributeValue> arguments;
    switch (data[0] % 6) {
        case 0: arguments = {std::string(rest)}; break;
        case 1: arguments = {numberFrom(rest)}; break;
        case 2: arguments = {Date{static_cast<double>(numberFrom(rest))}}; break;
        case 3: arguments = {!rest.empty()}; break;
        case 4: break;
        default: arguments = {std::string(rest), numberFrom(rest)}; break;
    }
    const NSPredicate predicate(format, arguments);
    FUZZ_CHECK(predicate.predicateFormat() == format);

    auto context = store()->viewContext();
    NSFetchRequest request("Item");
    request.predicate = predicate;
    const auto found = context->fetch(request);
    FUZZ_CHECK(found.ok() == fitsTheStore(predicate));
    if (found.ok())
        for (const auto& object : found.value()) FUZZ_CHECK(matches(predicate, *object));

    const auto all = context->fetch(NSFetchRequest("Item"));
    FUZZ_CHECK(all.ok() && all.value().size() == kRows);
    return 0;
}
