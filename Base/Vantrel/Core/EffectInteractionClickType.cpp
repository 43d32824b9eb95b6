/*
 * Compares and prints click values, looking into the model only when the case and null checks
 * allow it.
 */
#include "Core/EffectInteractionClickType.h"

namespace vantrel {

bool EffectInteractionClickType::operator==(const EffectInteractionClickType& other) const {
    if (case_ != other.case_) return false;
    // If either model is null, the values are equal only when both are.
    if (!model_ || !other.model_) return !model_ && !other.model_;
    return *model_ == *other.model_;
}

std::string EffectInteractionClickType::description() const {
    if (case_ == Case::background) return "background";
    return "effect(" + (model_ ? model_->modelID : std::string("nil")) + ")";
}

std::ostream& operator<<(std::ostream& os, const EffectInteractionClickType& click) {
    return os << click.description();
}

}  // namespace vantrel
