#pragma once
// How a context treats saved changes merged into objects it has changed itself. Both keep
// the context's own changed attributes and take the others from the store (rows are
// written whole, so no save is refused for a conflict).
namespace platform {

enum class NSMergePolicy { errorMergePolicy, mergeByPropertyObjectTrump };

inline constexpr NSMergePolicy NSMergeByPropertyObjectTrumpMergePolicy = NSMergePolicy::mergeByPropertyObjectTrump;
inline constexpr NSMergePolicy NSErrorMergePolicy = NSMergePolicy::errorMergePolicy;

}  // namespace platform
