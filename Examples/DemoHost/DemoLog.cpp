/*
 * Writes the demo's lines to standard output and turns items, interactions, times and paths into
 * short text. The name table is state shared by the printing calls: name() fills it, and nameOf()
 * adds to it, so the order in which unknown identifiers are first printed decides their numbers.
 * error() counts as well as prints, and hadError() reads that count.
 */
#include "DemoLog.h"

#include <cmath>
#include <cstdio>
#include <iostream>

namespace demo {

DemoLog::DemoLog(std::string workFolder) : workFolder_(std::move(workFolder)) {}

void DemoLog::print(const std::string& kind, const std::string& text) {
    // Flushed per line: library log lines go to the same stream and interleave in order.
    std::cout << "[Demo] " << kind << (text.empty() ? "" : " ") << text << std::endl;
}

void DemoLog::error(const std::string& text) {
    ++errors_;
    print("ERROR", text);
}

void DemoLog::name(const std::string& modelID, const std::string& name) { names_[modelID] = name; }

std::string DemoLog::nameOf(const std::shared_ptr<vantrel::VantrelBaseModel>& model) {
    return model ? nameOf(model->modelID) : "none";
}

std::string DemoLog::nameOf(const std::string& modelID) {
    auto found = names_.find(modelID);
    if (found != names_.end()) return found->second;
    // The new name is stored, so the same identifier prints as new-1 again later while the next
    // unknown one becomes new-2.
    const std::string name = "new-" + std::to_string(++newNames_);
    names_[modelID] = name;
    return name;
}

std::string DemoLog::interaction(const vantrel::EffectInteractionType& interaction) {
    const std::string text = interaction.description();
    const auto& click = interaction.click();
    if (!click) return text;
    // Keeps the part before the parenthesis; without one, find() gives npos and substr() returns
    // the whole text.
    const std::string kind = text.substr(0, text.find('('));
    if (click->kind() == vantrel::EffectInteractionClickType::Case::background) return kind + "(background)";
    return kind + "(effect(" + nameOf(click->model()) + "))";
}

std::string DemoLog::seconds(const platform::CMTime& time) {
    // Non-finite seconds would otherwise print as nan or inf.
    if (!time.isValid() || !std::isfinite(time.seconds())) return "none";
    return seconds(time.seconds());
}

std::string DemoLog::seconds(double value) {
    char text[64];
    // -0.000 reads like a fault; print it as 0.000.
    if (std::fabs(value) < 0.0005) value = 0;
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

std::string DemoLog::path(const std::optional<std::string>& path) const {
    if (!path) return "none";
    // The closing slash keeps a sibling folder from matching: with /a/w, the path /a/w/tmp/x
    // becomes tmp/x but /a/w2/x stays whole.
    const std::string prefix = workFolder_ + "/";
    if (path->rfind(prefix, 0) == 0) return path->substr(prefix.size());
    return *path;
}

}  // namespace demo
