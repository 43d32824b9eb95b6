#pragma once
// Whether the running process maps a shared library whose file name starts with one of the
// given prefixes ("libcurl"), read from /proc/self/maps.
#include <fstream>
#include <initializer_list>
#include <string>

inline std::string firstMappedLibrary(std::initializer_list<const char*> prefixes) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const auto slash = line.rfind('/');
        if (slash == std::string::npos) continue;
        const std::string file = line.substr(slash + 1);
        for (const char* prefix : prefixes) {
            if (file.rfind(prefix, 0) == 0) return file;
        }
    }
    return {};
}
