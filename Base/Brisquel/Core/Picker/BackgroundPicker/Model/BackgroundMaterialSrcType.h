#pragma once
// Where a material comes from. Only `url` materials are cached and downloaded; the payload
// of `custom` is the host's own and never read by the picker.
#include <optional>
#include <string>
#include <utility>

namespace brisquel {

class BackgroundMaterialSrcType {
public:
    enum class Kind { url, custom, clipBlur };

    // A path under the global base URL, or an absolute http or https URL.
    static BackgroundMaterialSrcType url(std::string path) {
        return BackgroundMaterialSrcType(Kind::url, std::move(path));
    }
    static BackgroundMaterialSrcType custom(std::optional<std::string> payload = std::nullopt) {
        return BackgroundMaterialSrcType(Kind::custom, std::move(payload));
    }
    static BackgroundMaterialSrcType clipBlur() { return BackgroundMaterialSrcType(Kind::clipBlur, std::nullopt); }

    Kind kind() const { return kind_; }
    // The material path of a `url` source; none for the other kinds.
    std::optional<std::string> urlPath() const {
        return kind_ == Kind::url ? payload_ : std::nullopt;
    }
    // The payload of a `custom` source; none for the other kinds.
    std::optional<std::string> customPayload() const {
        return kind_ == Kind::custom ? payload_ : std::nullopt;
    }

private:
    BackgroundMaterialSrcType(Kind kind, std::optional<std::string> payload)
        : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    std::optional<std::string> payload_;
};

}  // namespace brisquel
