#pragma once
// A value or an error, handed to completions.
#include <utility>
#include <variant>

#include "Platform/Foundation/NSError.h"

namespace platform {

template <typename T>
class Result {
public:
    Result(T value) : storage_(std::in_place_index<0>, std::move(value)) {}
    Result(NSError error) : storage_(std::in_place_index<1>, std::move(error)) {}

    static Result success(T value) { return Result(std::move(value)); }
    static Result failure(NSError error) { return Result(std::move(error)); }

    bool ok() const { return storage_.index() == 0; }
    explicit operator bool() const { return ok(); }
    // Only call value() when ok(), error() when not.
    const T& value() const& { return std::get<0>(storage_); }
    T& value() & { return std::get<0>(storage_); }
    T&& value() && { return std::get<0>(std::move(storage_)); }
    const NSError& error() const { return std::get<1>(storage_); }

private:
    std::variant<T, NSError> storage_;
};

}  // namespace platform
