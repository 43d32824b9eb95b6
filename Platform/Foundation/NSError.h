/*
 * Holds its texts by value and its cause through a shared const pointer, so a cause can have a
 * cause of its own and copies of an error share it.
 */
#pragma once
// An error value: domain, code, readable description and an optional underlying cause.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {

inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";
inline constexpr const char* NSURLErrorDomain = "NSURLErrorDomain";
inline constexpr const char* AVFoundationErrorDomain = "AVFoundationErrorDomain";
inline constexpr const char* NSSQLiteErrorDomain = "NSSQLiteErrorDomain";

class NSError {
public:
    NSError() = default;
    NSError(std::string domain, int64_t code, std::string description = {},
            std::shared_ptr<const NSError> underlying = nullptr)
        : domain_(std::move(domain)), code_(code), description_(std::move(description)),
          underlying_(std::move(underlying)) {}

    const std::string& domain() const { return domain_; }
    int64_t code() const { return code_; }
    // The text used in log lines; falls back to domain and code when none was given.
    std::string description() const {
        // With no text, domain NSURLErrorDomain and code 5 give "The operation couldn't be
        // completed. (NSURLErrorDomain error 5.)".
        if (!description_.empty()) return description_;
        return "The operation couldn't be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
    }
    // Returns the stored text without the fallback that description() has, so it is empty when
    // none was given.
    const std::string& localizedDescription() const { return description_; }
    const std::shared_ptr<const NSError>& underlyingError() const { return underlying_; }

    // The underlying error takes no part: two errors that differ just in their cause compare
    // equal.
    bool operator==(const NSError& other) const {
        return domain_ == other.domain_ && code_ == other.code_ && description_ == other.description_;
    }

private:
    std::string domain_;
    int64_t code_ = 0;
    std::string description_;
    std::shared_ptr<const NSError> underlying_;
};

}  // namespace platform
