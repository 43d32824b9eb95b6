#include "Core/General/EMPrint.h"

#include "Platform/Foundation/Log.h"

namespace brisquel {

void em_print(const std::vector<std::string>& items, std::string_view separator, std::string_view terminator) {
    std::string line = "[EMPicker]";
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) line += separator;
        line += items[i];
    }
    line += terminator;
    // The log writes each line with its own line feed, in one write: a terminator's final
    // line feed is that one.
    if (!line.empty() && line.back() == '\n') line.pop_back();
    platform::logLine(line);
}

}  // namespace brisquel
