#pragma once
// How a context treats stored changes arriving for objects it has changed itself.
// Only the property-by-property policy with the context's own values winning is offered
// besides the default, which refuses nothing here either (the store is written row-wise).
namespace platform {

enum class NSMergePolicy { errorMergePolicy, mergeByPropertyObjectTrump };

inline constexpr NSMergePolicy NSMergeByPropertyObjectTrumpMergePolicy = NSMergePolicy::mergeByPropertyObjectTrump;
inline constexpr NSMergePolicy NSErrorMergePolicy = NSMergePolicy::errorMergePolicy;

}  // namespace platform
