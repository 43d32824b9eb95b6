#pragma once
// The picker's log function: the items' texts joined by `separator`, "[EMPicker]" directly
// in front, then `terminator`; one write to standard output. Callers pass " " and "\n".
#include <string>
#include <string_view>
#include <vector>

namespace brisquel {

void em_print(const std::vector<std::string>& items, std::string_view separator = " ",
              std::string_view terminator = "\n");

}  // namespace brisquel
