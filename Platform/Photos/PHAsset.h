#pragma once
// One asset of the photo library, known by its local identifier. Two asset objects with the
// same identifier stand for the same library entry; what the asset holds (its resources)
// lives in PHPhotoLibrary.
#include <memory>
#include <string>

#include "Platform/Foundation/NSObject.h"

namespace platform {

class PHAsset : public NSObject {
public:
    static std::shared_ptr<PHAsset> make(std::string localIdentifier);
    // A fresh identifier in the platform's form "<UUID>/L0/001".
    static std::shared_ptr<PHAsset> make();

    explicit PHAsset(std::string localIdentifier) : localIdentifier_(std::move(localIdentifier)) {}

    const std::string& localIdentifier() const { return localIdentifier_; }

    std::string className() const override { return "PHAsset"; }

private:
    const std::string localIdentifier_;
};

}  // namespace platform
