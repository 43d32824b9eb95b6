#pragma once
// The error strict JSON decoding throws: what went wrong and where, as a coding path such
// as image[0].imageList[2].previewFile.
#include <exception>
#include <string>

namespace platform {

class DecodingError : public std::exception {
public:
    enum class Kind {
        dataCorrupted,  // not JSON (or trailing text, comments, bad UTF-8)
        typeMismatch,   // a value of another JSON type, or an integer out of range
        keyNotFound,    // a required key is missing
        valueNotFound,  // a required value is null
    };

    DecodingError(Kind kind, std::string codingPath, std::string debugDescription);

    Kind kind() const { return kind_; }
    // Dotted path to the offending value; empty for the top level.
    const std::string& codingPath() const { return codingPath_; }
    const std::string& debugDescription() const { return debugDescription_; }
    // One line: kind, coding path and what was expected.
    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    static const char* kindName(Kind kind);

private:
    Kind kind_;
    std::string codingPath_;
    std::string debugDescription_;
    std::string description_;
};

}  // namespace platform
