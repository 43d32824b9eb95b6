/*
 * Carries a download event to the handlers as a kind plus the value that belongs to it. The
 * constructor is private, so a status is made through the named factories, which fill only the
 * field their kind uses. Readers look at kind() first and then take the matching value.
 */
#pragma once
// One event of a material download. After a final event (failed, successed, cancel) the
// downloader forgets the URL.
#include <optional>

#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/URL.h"

namespace brisquel {

class EffectMaterialDownloadStatus {
public:
    enum class Kind { progress, failed, successed, possible, begin, cancel };

    static EffectMaterialDownloadStatus progress(float fraction) {
        EffectMaterialDownloadStatus status(Kind::progress);
        status.fraction_ = fraction;
        return status;
    }
    // The error may be absent; the downloader's handlers then put a general one in its place.
    static EffectMaterialDownloadStatus failed(std::optional<platform::NSError> error) {
        EffectMaterialDownloadStatus status(Kind::failed);
        status.error_ = std::move(error);
        return status;
    }
    static EffectMaterialDownloadStatus successed(platform::URL fileURL) {
        EffectMaterialDownloadStatus status(Kind::successed);
        status.fileURL_ = std::move(fileURL);
        return status;
    }
    static EffectMaterialDownloadStatus possible() { return EffectMaterialDownloadStatus(Kind::possible); }
    static EffectMaterialDownloadStatus begin() { return EffectMaterialDownloadStatus(Kind::begin); }
    static EffectMaterialDownloadStatus cancel() { return EffectMaterialDownloadStatus(Kind::cancel); }

    Kind kind() const { return kind_; }
    // Decides when the downloader drops a URL's handlers and task, so a new kind that ends a
    // download must be added here.
    bool isFinal() const { return kind_ == Kind::failed || kind_ == Kind::successed || kind_ == Kind::cancel; }
    float fraction() const { return fraction_; }
    const std::optional<platform::NSError>& error() const { return error_; }
    const platform::URL& fileURL() const { return fileURL_; }

private:
    explicit EffectMaterialDownloadStatus(Kind kind) : kind_(kind) {}

    Kind kind_;
    // Holds 0 for kinds other than progress; the getters do not check the kind.
    float fraction_ = 0;
    std::optional<platform::NSError> error_;
    platform::URL fileURL_;
};

}  // namespace brisquel
