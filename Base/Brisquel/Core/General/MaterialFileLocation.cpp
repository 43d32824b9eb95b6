/*
 * Supplies the documents folder and judges path texts by their "/"-separated components alone,
 * without touching the file system. Both tests share one splitter.
 */
#include "Core/General/MaterialFileLocation.h"

#include <string>

#include "Platform/Foundation/StandardFolders.h"

namespace brisquel {

std::optional<platform::URL> documentsFolderURL() {
    const std::string documents = platform::StandardFolders::documents();
    if (documents.empty()) return std::nullopt;
    return platform::URL::fileURLWithPath(documents, true);
}

namespace {

// Visits the components of `text` split at "/"; stops when `visit` returns false.
template <typename Visit>
void forEachComponent(std::string_view text, Visit visit) {
    size_t start = 0;
    // The <= lets an empty text, or one ending in "/", yield a last empty component: "a/" gives
    // "a" and "". After that, start is size + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        if (!visit(text.substr(start, end - start))) return;
        start = end + 1;
    }
}

}  // namespace

bool hasParentComponent(std::string_view text) {
    bool parent = false;
    forEachComponent(text, [&](std::string_view component) {
        // Whole components are compared, so "a..b" passes while "a/../b" is caught.
        parent = component == "..";
        return !parent;
    });
    return parent;
}

bool isContainedMaterialPath(std::string_view text) {
    bool named = false;
    forEachComponent(text, [&](std::string_view component) {
        if (!component.empty() && component != ".") named = true;
        return true;
    });
    return named && !hasParentComponent(text);
}

}  // namespace brisquel
