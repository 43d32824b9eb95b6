#pragma once
// What a tap or double tap hit, as the editor reports it: an item (or none) or the
// background.
#include <memory>
#include <ostream>
#include <string>

#include "Core/Model/EffectModel/VantrelBaseModel.h"

namespace vantrel {

class EffectInteractionClickType {
public:
    enum class Case { effect, background };

    static EffectInteractionClickType effect(std::shared_ptr<VantrelBaseModel> model) {
        return EffectInteractionClickType(Case::effect, std::move(model));
    }
    static EffectInteractionClickType background() { return EffectInteractionClickType(Case::background, nullptr); }

    Case kind() const { return case_; }
    // The payload of `effect`; null for none and for `background`.
    const std::shared_ptr<VantrelBaseModel>& model() const { return model_; }

    // Same case; for `effect`, both none or items with equal modelIDs.
    bool operator==(const EffectInteractionClickType& other) const;
    // "effect(<modelID>)", "effect(nil)" or "background".
    std::string description() const;

private:
    EffectInteractionClickType(Case c, std::shared_ptr<VantrelBaseModel> model) : case_(c), model_(std::move(model)) {}
    Case case_;
    std::shared_ptr<VantrelBaseModel> model_;
};

std::ostream& operator<<(std::ostream& os, const EffectInteractionClickType& click);

}  // namespace vantrel
