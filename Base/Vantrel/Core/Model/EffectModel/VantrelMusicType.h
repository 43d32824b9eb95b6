#pragma once
// The kind of a piece of music; stored for the host.

namespace vantrel {

enum class VantrelMusicType { normal, hasRhythm };

}  // namespace vantrel
