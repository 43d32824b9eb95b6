#pragma once
// The process-wide list of calls the platform would reject (a view added to its own
// descendant, a constraint cycle, a layout that never settles, ...). Such a call leaves the
// state as it was and appends one line here instead of stopping the process; the UI test
// fixture fails a test that leaves entries behind.
#include <string>
#include <vector>

namespace platform {

class UsageErrors {
public:
    static void record(const std::string& message);
    static std::vector<std::string> entries();
    static void clear();
};

}  // namespace platform
