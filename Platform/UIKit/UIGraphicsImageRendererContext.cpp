/*
 * Keeps a stack of borrowed context pointers per thread; a pushed context must outlive its
 * matching pop, after which drawing returns to the one outside it.
 */
#include "Platform/UIKit/UIGraphicsImageRendererContext.h"

#include <vector>

namespace platform {

namespace {

std::vector<CGContext*>& stack() {
    thread_local std::vector<CGContext*> contexts;
    return contexts;
}

}  // namespace

CGContext* UIGraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back(); }

void UIGraphicsPushContext(CGContext& context) { stack().push_back(&context); }

void UIGraphicsPopContext() {
    if (!stack().empty()) stack().pop_back();
}

}  // namespace platform
