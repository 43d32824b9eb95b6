#pragma once
// Layer transactions. There are no implicit animations anywhere in this stand-in, so a
// transaction only groups changes: begin/commit nest, and the disable-actions flag is stored
// for the innermost open transaction (and read back) without changing what is drawn.
namespace platform {

class CATransaction {
public:
    static void begin();
    // Closes the innermost transaction; a commit without a begin is a usage error.
    static void commit();
    static void setDisableActions(bool flag);
    static bool disableActions();
    // Open transactions (0 outside any).
    static int depth();
};

}  // namespace platform
