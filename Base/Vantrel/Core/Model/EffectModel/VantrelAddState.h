#pragma once
// The outcome of an edit rule; the view acts on success only.

namespace vantrel {

enum class VantrelAddState { success, fail, hasEffect, minLimitDuration };

}  // namespace vantrel
