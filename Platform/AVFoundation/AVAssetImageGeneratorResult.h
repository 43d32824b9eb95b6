#pragma once
// How an image generator's request for one time ended.
namespace platform {

enum class AVAssetImageGeneratorResult { succeeded, failed, cancelled };

}  // namespace platform
