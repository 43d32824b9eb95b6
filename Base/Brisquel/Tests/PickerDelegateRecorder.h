/*
 * Keeps the picker's callbacks in one list, so that a test can check their order, number and
 * arguments after the fact. The picker refers to its delegate weakly, so the test must hold the
 * recorder for as long as it wants events.
 */
#pragma once
// A picker delegate for the tests: records every will-download and did-select in order.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPickerDelegate.h"

namespace brisquel {

class PickerDelegateRecorder : public BackgroundMaterialPickerDelegate {
public:
    using Material = std::shared_ptr<BackgroundMaterialModel>;
    struct Event {
        std::string kind;  // "willDownload" or "didSelect"
        Material model;
        // Empty for "willDownload"; for "didSelect" it is whatever the picker passed.
        std::optional<std::string> localPath;
        // Not owned: use it only while that picker is alive.
        BackgroundMaterialPicker* picker = nullptr;
    };
    void backgroundMaterialPickerWillDownload(BackgroundMaterialPicker& picker, const Material& model) override {
        events.push_back({"willDownload", model, std::nullopt, &picker});
    }
    void backgroundMaterialPickerDidSelect(BackgroundMaterialPicker& picker, const Material& model,
                                           const std::optional<std::string>& localPath) override {
        events.push_back({"didSelect", model, localPath, &picker});
    }
    size_t count(const std::string& kind) const {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& event : events) n += event.kind == kind;
        return n;
    }
    std::vector<Event> events;
};

}  // namespace brisquel
