#pragma once
// The state of one asset value that is loaded asynchronously.
namespace platform {

enum class AVKeyValueStatus { unknown, loading, loaded, failed, cancelled };

}  // namespace platform
