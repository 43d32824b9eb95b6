#pragma once
// The media kind of a picture-in-picture item: it picks the thumbnail provider and the
// trim limits.

namespace vantrel {

enum class EffectSourceType { image, video, gif };

}  // namespace vantrel
