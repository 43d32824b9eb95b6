#pragma once
// Which side of the selected item a trim handle sits on.
namespace vantrel {

enum class EffectHandlerType { left, right };

}  // namespace vantrel
