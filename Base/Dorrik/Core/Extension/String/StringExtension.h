#pragma once
// Digests of text.
#include <string>

namespace dorrik {

// The MD5 digest of the text's bytes (UTF-8) as 32 lower-case hexadecimal characters: a
// checksum for names and cache keys, not for security. Empty only when the crypto library
// offers no MD5 at all.
std::string md5(const std::string& text);

}  // namespace dorrik
