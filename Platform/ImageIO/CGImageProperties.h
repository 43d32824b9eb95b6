#pragma once
// Property dictionaries of image-source frames and the keys they use. Values are numbers
// (double), texts or nested dictionaries; a reader checks the kind it expects.
#include <any>
#include <map>
#include <string>

namespace platform {

using CGImagePropertyDictionary = std::map<std::string, std::any>;

inline constexpr const char* kCGImagePropertyPixelWidth = "PixelWidth";
inline constexpr const char* kCGImagePropertyPixelHeight = "PixelHeight";
// The nested dictionary of GIF frame properties.
inline constexpr const char* kCGImagePropertyGIFDictionary = "{GIF}";
// Seconds: the delay as written (centiseconds ÷ 100), and the same raised to 0.1.
inline constexpr const char* kCGImagePropertyGIFUnclampedDelayTime = "UnclampedDelayTime";
inline constexpr const char* kCGImagePropertyGIFDelayTime = "DelayTime";

}  // namespace platform
