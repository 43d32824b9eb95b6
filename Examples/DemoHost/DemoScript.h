#pragma once
// The demo's script: builds the screen (a header, the timeline editor under a host-drawn
// playhead, room for the picker), shows the project, then runs each step (act, settle,
// render the window at scale 2, write "NN-name.png") and briefly uses the configuration
// service, the task store and two utilities. Touch points come from the view tree, never
// from guessed coordinates. A real host has a real screen and real fingers instead.
#include <memory>
#include <string>
#include <vector>

#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialGroupModel.h"
#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPicker.h"
#include "Core/Model/EffectModel/VantrelMusicBoxModel.h"
#include "Core/Model/EffectModel/VantrelMusicModel.h"
#include "Core/Model/EffectModel/VantrelPIPModel.h"
#include "Core/Model/EffectModel/VantrelViewCheckResultModel.h"
#include "Core/VantrelView.h"
#include "DemoHost.h"
#include "DemoLog.h"
#include "DemoMedia.h"
#include "LoopbackContent.h"
#include "Platform/AVFoundation/AVURLAsset.h"
#include "Platform/Testing/LoopbackHTTPServer.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIWindow.h"

namespace demo {

class DemoScript {
public:
    DemoScript(DemoLog& log, std::string workFolder, std::string outFolder);
    ~DemoScript();

    // Every step in order; false when one could not run (an ERROR line says why).
    bool run();

private:
    bool setUp();
    void buildScreen();
    void showProject();
    void configuration();
    void taskStore();
    void utilities();
    void tearDown();

    // The editor steps.
    void stepScroll();
    void stepSelect();
    void stepDrag();
    void stepTrim();
    void stepZoom();
    void stepAdd();
    void stepCopy();
    void stepSplit();
    void stepDelete();
    // "answer state=... check=<name> result=<name>" for an edit's answer.
    void printAnswer(const std::shared_ptr<vantrel::VantrelViewCheckResultModel>& answer);
    // Settles, prints the placements and the selection, then finishes the step.
    void finishEdit(int number, const std::string& name);
    void stepPickerDownload();
    void stepPickerSelected();

    // Settles, updates the header, renders the window and writes "NN-name.png".
    void finishStep(int number, const std::string& name);
    void startStep(int number, const std::string& name);
    bool settleOrError(const std::string& what);
    bool writePicture(const std::string& fileName, std::shared_ptr<const platform::UIImage> image = nullptr);

    // The cell that shows `item`, in window coordinates; an ERROR and none when missing.
    std::optional<platform::CGRect> itemFrame(const std::shared_ptr<vantrel::VantrelBaseModel>& item);
    std::optional<platform::CGRect> tileFrame(const std::shared_ptr<brisquel::BackgroundMaterialModel>& model);
    platform::CGRect windowFrameOf(const platform::UIView& view) const;
    void printPlacements();
    void printNewImpacts();
    std::string materialName(const std::shared_ptr<brisquel::BackgroundMaterialModel>& model) const;

    DemoLog& log_;
    std::string workFolder_;
    std::string outFolder_;
    std::shared_ptr<DemoHost> host_;
    DemoMedia media_;
    LoopbackContent content_;
    std::unique_ptr<platform::LoopbackHTTPServer> server_;
    std::shared_ptr<platform::AVURLAsset> videoAsset_;

    std::shared_ptr<platform::UIWindow> window_;
    std::shared_ptr<platform::UILabel> header_;
    std::shared_ptr<vantrel::VantrelView> editor_;
    std::shared_ptr<brisquel::BackgroundMaterialPicker> picker_;
    std::string stepTitle_;

    std::shared_ptr<vantrel::VantrelPIPModel> pipVideo_;
    std::shared_ptr<vantrel::VantrelPIPModel> image_;
    std::shared_ptr<vantrel::VantrelPIPModel> gif_;
    std::shared_ptr<vantrel::VantrelMusicModel> music_;
    std::shared_ptr<vantrel::VantrelMusicBoxModel> musicBox_;
    std::vector<std::shared_ptr<vantrel::VantrelBaseModel>> items_;

    std::vector<std::string> groupNames_;
    std::vector<std::shared_ptr<brisquel::BackgroundMaterialGroupModel>> groups_;
    std::shared_ptr<brisquel::BackgroundMaterialModel> gatedMaterial_;
    size_t impactsSeen_ = 0;
};

}  // namespace demo
