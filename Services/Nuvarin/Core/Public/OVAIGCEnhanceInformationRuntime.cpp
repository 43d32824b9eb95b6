// The record's names in the object runtime: initialisers and class selectors, properties
// (status as a plain integer, derived paths read-only) and instance selectors.
#include "Core/Public/OVAIGCEnhanceInformation.h"

namespace nuvarin {

using platform::ObjectRuntime;
using platform::Result;
using platform::RuntimeKind;
using platform::RuntimeValue;

namespace {

// Every registration below is filed under this text, which equals what className() returns; change
// the two together.
constexpr const char* kClass = "OVAIGCEnhanceInformation";
using Record = OVAIGCEnhanceInformation;
using RecordPointer = std::shared_ptr<Record>;

// None becomes an empty runtime value and not "", so a reader can tell a missing text from an
// empty one.
RuntimeValue optionalText(const std::optional<std::string>& value) { return value ? RuntimeValue(*value) : RuntimeValue(); }

// Keeps the order of the list, and an empty list becomes an empty array, not an empty value.
RuntimeValue records(const std::vector<RecordPointer>& list) {
    RuntimeValue::Array array;
    array.reserve(list.size());
    for (const auto& record : list) array.emplace_back(record);
    return RuntimeValue(std::move(array));
}

// All methods registered below answer through this success wrapper. A store operation that fails
// therefore shows up in its value, such as false from save, and not as an error of the call.
Result<RuntimeValue> ok(RuntimeValue value) { return Result<RuntimeValue>(std::move(value)); }

// The lambdas capture the member pointer by value because they outlive this call, which lets one
// helper serve every plain text field. Setting a value without text stores "", whereas the
// dictionary initialiser would leave the field as it was.
void textProperty(ObjectRuntime& runtime, const char* name, std::string Record::*field) {
    runtime.registerPropertyOf<Record>(
        kClass, name, RuntimeKind::string, [field](const RecordPointer& r) { return RuntimeValue((*r).*field); },
        [field](const RecordPointer& r, const RuntimeValue& value) { (*r).*field = value.stringValue().value_or(""); });
}

// The kind is nullable, and a value without text clears the field to none instead of storing "".
void optionalTextProperty(ObjectRuntime& runtime, const char* name, std::optional<std::string> Record::*field) {
    runtime.registerPropertyOf<Record>(
        kClass, name, platform::nullable(RuntimeKind::string),
        [field](const RecordPointer& r) { return optionalText((*r).*field); },
        [field](const RecordPointer& r, const RuntimeValue& value) { (*r).*field = value.stringValue(); });
}

// Setters read intValue directly and do not use the dictionary initialiser's converter. A value
// that yields no integer stores 0.
void integerProperty(ObjectRuntime& runtime, const char* name, int64_t Record::*field) {
    runtime.registerPropertyOf<Record>(
        kClass, name, RuntimeKind::integer, [field](const RecordPointer& r) { return RuntimeValue((*r).*field); },
        [field](const RecordPointer& r, const RuntimeValue& value) { (*r).*field = value.intValue().value_or(0); });
}

// The fallback is 0.0 for both fields registered through this, also for endOnSource, which starts
// at 1.0 in a new record.
void realProperty(ObjectRuntime& runtime, const char* name, double Record::*field) {
    runtime.registerPropertyOf<Record>(
        kClass, name, RuntimeKind::real, [field](const RecordPointer& r) { return RuntimeValue((*r).*field); },
        [field](const RecordPointer& r, const RuntimeValue& value) { (*r).*field = value.doubleValue().value_or(0.0); });
}

}  // namespace

// Builds the class entry first, then attaches initialisers and class selectors, properties and
// instance selectors to it by name. Each lambda only forwards to the C++ member, so behaviour is
// changed there and this list changes when a name, an argument or a field does.
void OVAIGCEnhanceInformation::registerInObjectRuntime(ObjectRuntime& runtime) {
    runtime.registerClass(kClass, "NSObject");

    runtime.registerClassMethod(kClass, "init", {}, [](const ObjectRuntime::Arguments&) { return ok(Record::make()); });
    // The kinds listed here and the unwrapping in the lambda belong together: arguments are
    // dereferenced without a test, so each index used needs an entry of the matching kind. The
    // same holds for every selector below that takes an argument.
    runtime.registerClassMethod(
        kClass, "initWithTaskId:method:relativeFileUrl:absoluteFileUrl:relativeResultFilePath:",
        {RuntimeKind::string, RuntimeKind::string, RuntimeKind::string, RuntimeKind::string, RuntimeKind::string},
        [](const ObjectRuntime::Arguments& a) {
            return ok(Record::make(*a[0].stringValue(), *a[1].stringValue(), *a[2].stringValue(), *a[3].stringValue(),
                                   *a[4].stringValue()));
        });
    runtime.registerClassMethod(kClass, "initWithDictionary:", {RuntimeKind::dictionary},
                                [](const ObjectRuntime::Arguments& a) {
                                    // The initialiser reads the dictionary during the call and
                                    // keeps no pointer into it.
                                    return ok(Record::make(*a[0].dictionaryPointer()));
                                });

    runtime.registerClassMethod(kClass, "fetchEnhanceInformationByTaskId:", {RuntimeKind::string},
                                [](const ObjectRuntime::Arguments& a) {
                                    return ok(Record::fetchEnhanceInformationByTaskId(*a[0].stringValue()));
                                });
    runtime.registerClassMethod(kClass, "fetchEnhanceInformationByStatus:", {RuntimeKind::integer},
                                [](const ObjectRuntime::Arguments& a) {
                                    // Callers pass a plain number, which goes through the same
                                    // mapping as the status property, so a value set there and a
                                    // value queried here are read alike.
                                    auto status = OVAIGCEnhanceStatusFromNumber(*a[0].intValue());
                                    return ok(records(Record::fetchEnhanceInformationByStatus(status)));
                                });
    runtime.registerClassMethod(kClass, "fetchEnhanceInformationByLocalIdentifier:", {RuntimeKind::string},
                                [](const ObjectRuntime::Arguments& a) {
                                    return ok(records(Record::fetchEnhanceInformationByLocalIdentifier(*a[0].stringValue())));
                                });
    // The list fetches go through records() so that the runtime receives one array value whose
    // elements are record objects.
    runtime.registerClassMethod(kClass, "fetchAllEnhanceInformation", {}, [](const ObjectRuntime::Arguments&) {
        return ok(records(Record::fetchAllEnhanceInformation()));
    });
    runtime.registerClassMethod(kClass, "fetchAllValidEnhanceInformation", {}, [](const ObjectRuntime::Arguments&) {
        return ok(records(Record::fetchAllValidEnhanceInformation()));
    });
    runtime.registerClassMethod(kClass, "fetchAllWorkSpaceEnhanceInformation", {}, [](const ObjectRuntime::Arguments&) {
        return ok(records(Record::fetchAllWorkSpaceEnhanceInformation()));
    });
    // The boolean from the store call is the whole answer; no record object is needed to delete by
    // id.
    runtime.registerClassMethod(kClass, "deleteByTaskId:", {RuntimeKind::string}, [](const ObjectRuntime::Arguments& a) {
        return ok(Record::deleteByTaskId(*a[0].stringValue()));
    });
    runtime.registerClassMethod(kClass, "deleteAll", {},
                                [](const ObjectRuntime::Arguments&) { return ok(Record::deleteAll()); });

    // The stored fields carry the same names here as their keys in toDictionary, so a host can use
    // one set of names for both. Keep them equal when adding a field.
    textProperty(runtime, "taskId", &Record::taskId);
    integerProperty(runtime, "sourceFlag", &Record::sourceFlag);
    integerProperty(runtime, "mediaType", &Record::mediaType);
    integerProperty(runtime, "channelType", &Record::channelType);
    // Status is registered by hand because its field is an enum, which integerProperty cannot
    // point to. Reading gives the raw number; writing maps the number back, with 0 used when the
    // value holds no integer.
    runtime.registerPropertyOf<Record>(
        kClass, "status", RuntimeKind::integer, [](const RecordPointer& r) { return RuntimeValue(rawValue(r->status)); },
        [](const RecordPointer& r, const RuntimeValue& value) {
            r->status = OVAIGCEnhanceStatusFromNumber(value.intValue().value_or(0));
        });
    textProperty(runtime, "method", &Record::method);
    textProperty(runtime, "relativeFileUrl", &Record::relativeFileUrl);
    textProperty(runtime, "relativeResultFilePath", &Record::relativeResultFilePath);
    // A value without a boolean stores false, although a new record starts with true, and that
    // switches absoluteFileUrl from the bundle to documents.
    runtime.registerPropertyOf<Record>(
        kClass, "isMainBundle", RuntimeKind::boolean, [](const RecordPointer& r) { return RuntimeValue(r->isMainBundle); },
        [](const RecordPointer& r, const RuntimeValue& value) { r->isMainBundle = value.boolValue().value_or(false); });
    optionalTextProperty(runtime, "referenceId", &Record::referenceId);
    optionalTextProperty(runtime, "localIdentifier", &Record::localIdentifier);
    optionalTextProperty(runtime, "pathOnWorkspace", &Record::pathOnWorkspace);
    realProperty(runtime, "startOnSource", &Record::startOnSource);
    realProperty(runtime, "endOnSource", &Record::endOnSource);

    // No setter is passed for the three derived properties. Each read works from the current
    // fields, so after relativeResultFilePath is set to "out/b.png" the next fileName is "b.png".
    runtime.registerPropertyOf<Record>(kClass, "absoluteFileUrl", RuntimeKind::string,
                                       [](const RecordPointer& r) { return optionalText(r->absoluteFileUrl()); });
    runtime.registerPropertyOf<Record>(kClass, "absoluteResultFilePath", RuntimeKind::string,
                                       [](const RecordPointer& r) { return optionalText(r->absoluteResultFilePath()); });
    runtime.registerPropertyOf<Record>(kClass, "fileName", RuntimeKind::string,
                                       [](const RecordPointer& r) { return optionalText(r->fileName()); });

    // Builds a new dictionary at each call, so later changes to the record do not show in one
    // already handed out.
    runtime.registerInstanceMethodOf<Record>(kClass, "toDictionary", {},
                                             [](const RecordPointer& r, const ObjectRuntime::Arguments&) {
                                                 return ok(RuntimeValue(r->toDictionary()));
                                             });
    runtime.registerInstanceMethodOf<Record>(kClass, "description", {},
                                             [](const RecordPointer& r, const ObjectRuntime::Arguments&) {
                                                 return ok(RuntimeValue(r->description()));
                                             });
    // Setting properties changes the object in memory only; save or update is the step that passes
    // its fields to the store.
    runtime.registerInstanceMethodOf<Record>(
        kClass, "save", {}, [](const RecordPointer& r, const ObjectRuntime::Arguments&) { return ok(r->save()); });
    runtime.registerInstanceMethodOf<Record>(
        kClass, "update", {}, [](const RecordPointer& r, const ObjectRuntime::Arguments&) { return ok(r->update()); });
    // The runtime name has no underscore, since the C++ keyword rule does not apply to a selector
    // text.
    runtime.registerInstanceMethodOf<Record>(
        kClass, "delete", {}, [](const RecordPointer& r, const ObjectRuntime::Arguments&) { return ok(r->delete_()); });
}

namespace {

// Known to the process-wide runtime from the moment the library is loaded; the store itself
// opens only at the first record operation.
const bool registeredInRuntime = [] {
    // Runs during static initialisation, whose order between source files is not fixed, so
    // registration should not come to depend on globals set up elsewhere. What it uses from this
    // file is ready by then: a constant class name, functions and member pointers. The bool exists
    // to give this call a place to run.
    OVAIGCEnhanceInformation::registerInObjectRuntime(*ObjectRuntime::shared());
    return true;
}();

}  // namespace

}  // namespace nuvarin
