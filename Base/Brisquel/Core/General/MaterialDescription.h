#pragma once
// How the picker names a material in the error texts it makes itself (and so in its log):
// the source text cut at its first "?" or "#", so that a query or fragment (which may carry
// a token) is never printed, with every control character replaced by a space, so that the
// text cannot forge further log lines.
#include <string>
#include <string_view>

namespace brisquel {

std::string describeMaterialText(std::string_view text);

}  // namespace brisquel
