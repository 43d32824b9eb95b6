/*
 * Keeps the shared cache behind a heap pointer that is not freed, so code running at exit can
 * still reach it.
 */
#include "Core/CustomView/EffecMusic/EffectMusicResourceCache.h"

namespace vantrel {

std::shared_ptr<EffectMusicResourceCache> EffectMusicResourceCache::sharedInstance() {
    static auto* instance = new std::shared_ptr<EffectMusicResourceCache>(std::make_shared<EffectMusicResourceCache>());
    return *instance;
}

}  // namespace vantrel
