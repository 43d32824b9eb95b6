#pragma once
// The demo's output: every line starts with "[Demo]". Items print by a readable name (the
// host's table from modelID, with "new-1", "new-2"... for identifiers first met in a
// callback), times in seconds with three decimals, paths relative to the working folder, and
// absent values as "none", so two runs print the same text.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Core/EffectInteractionType.h"
#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Platform/CoreMedia/CMTime.h"

namespace demo {

class DemoLog {
public:
    explicit DemoLog(std::string workFolder);

    // "[Demo] <kind> <text>"; kind is cb, step, info, wrote or ERROR.
    void print(const std::string& kind, const std::string& text);
    void info(const std::string& text) { print("info", text); }
    void error(const std::string& text);
    bool hadError() const { return errors_ > 0; }

    // The host's name for an item it made.
    void name(const std::string& modelID, const std::string& name);
    // The item's name ("none" for null); an unknown identifier gets the next "new-N".
    std::string nameOf(const std::shared_ptr<vantrel::VantrelBaseModel>& model);
    std::string nameOf(const std::string& modelID);

    // "tap(effect(<name>))", "tap(background)", "invoke", "drag", ...
    std::string interaction(const vantrel::EffectInteractionType& interaction);

    static std::string seconds(const platform::CMTime& time);
    static std::string seconds(double value);
    // A path under the working folder without it; other paths as they are; none as "none".
    std::string path(const std::optional<std::string>& path) const;

private:
    std::string workFolder_;
    std::map<std::string, std::string> names_;
    int newNames_ = 0;
    int errors_ = 0;
};

}  // namespace demo
