#pragma once
// Where an asset reader is in its one pass over the asset.

namespace platform {

enum class AVAssetReaderStatus { unknown, reading, completed, failed, cancelled };

}  // namespace platform
