#pragma once
// delete_(list, element): removes the first element equal to `element`, if any. Timeline
// items held by pointer compare by modelID, not by pointer.
#include <algorithm>
#include <concepts>
#include <memory>
#include <vector>

#include "Core/Model/EffectModel/VantrelBaseModel.h"

namespace vantrel {

namespace detail {

template <typename T>
bool deleteElementsEqual(const T& a, const T& b) {
    return a == b;
}

template <typename T>
    requires std::derived_from<T, VantrelBaseModel>
bool deleteElementsEqual(const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
    if (!a || !b) return a == b;
    return *a == *b;
}

}  // namespace detail

template <typename T, typename Allocator>
void delete_(std::vector<T, Allocator>& list, const T& element) {
    auto found = std::find_if(list.begin(), list.end(),
                              [&](const T& candidate) { return detail::deleteElementsEqual(candidate, element); });
    if (found != list.end()) list.erase(found);
}

}  // namespace vantrel
