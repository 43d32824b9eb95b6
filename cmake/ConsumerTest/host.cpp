// A host using one call of each library, built against the installed libraries only. It
// binds nothing: main() runs on the process's initial thread, which is the main thread.
#include <iostream>

#include "Core/Extension/String/StringExtension.h"
#include "Core/Model/EffectModel/VantrelBaseModel.h"
#include "Core/Model/EffectModel/VantrelSectionModel.h"
#include "Core/Model/EffectModel/VantrelVideoClip.h"
#include "Core/Model/EffectModel/VantrelViewCheckModel.h"
#include "Core/Model/EffectModel/VantrelViewCheckResultModel.h"
#include "Core/Picker/EffectMaterialPickerConfig.h"
#include "Core/Public/OVAIGCEnhanceInformation.h"
#include "Core/Service/RemoteConfigService.h"

int main() {
    using platform::CMTimeMakeWithSeconds;

    std::cout << "dorrik md5: " << dorrik::md5("abc") << "\n";

    for (const char* id : {"a", "b", "c"}) {
        auto record = nuvarin::OVAIGCEnhanceInformation::make(id, "enhance", "in.mp4", "", "out.mp4");
        if (!record->save()) std::cout << "nuvarin: save of " << id << " failed\n";
    }
    auto found = nuvarin::OVAIGCEnhanceInformation::fetchEnhanceInformationByTaskId("b");
    std::cout << "nuvarin query: " << (found ? found->taskId + " " + found->method : "none") << "\n";

    auto service = halcet::RemoteConfigService::shared();
    service->setup();
    auto config = service->fetchImageBgConfig().get();
    std::cout << "halcet first fetch: " << (config ? "version " + std::to_string(config->version) : "none") << "\n";

    auto item = vantrel::VantrelBaseModel::make();
    item->duration = CMTimeMakeWithSeconds(3, 600);
    auto clip = vantrel::VantrelVideoClip::make();
    clip->endClipTime = CMTimeMakeWithSeconds(10, 600);
    auto request = vantrel::VantrelViewCheckModel::make();
    request->checkModel = item;
    request->videoClipList = {clip};
    request->effectSectionList = {vantrel::VantrelSectionModel::make()};
    request->addStartTime = CMTimeMakeWithSeconds(2, 600);
    auto added = vantrel::VantrelBaseModel::addEffectWithCheckModel(request);
    std::cout << "vantrel add: " << (added->state == vantrel::VantrelAddState::success ? "success" : "refused")
              << " on track " << item->layerIndex << " at " << item->startTime.seconds() << " s\n";

    auto picker = brisquel::EffectMaterialPickerConfig::createBaseUrl("https://cdn.example.com/olvex", "Materials", true);
    std::cout << "brisquel base: " << (picker ? picker->baseURL.absoluteString() : "refused") << "\n";
    return 0;
}
