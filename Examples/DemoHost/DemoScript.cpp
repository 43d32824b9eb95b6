/*
 * Plays a fixed editing session with simulated touches and prints what the editor, the picker, the
 * task store and two utilities answer. The order in run() matters: setUp() places the folders,
 * clock and server before they are used, showProject() makes the items that are later dragged and
 * trimmed, and the editing steps work on the selection and playhead left by those before them. A
 * failure inside a step logs an ERROR and the session goes on; only a failed setUp() ends it
 * early. DemoHost receives the callbacks, and its counters and lists serve as the script's wait
 * conditions.
 */
#include "DemoScript.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>

#include "Core/Extension/CMTimeExtension.h"
#include "Core/Extension/String/StringExtension.h"
#include "Core/Extension/AVAsset/AVAssetDorrik.h"
#include "Core/Model/ImageBgConfig.h"
#include "Core/Networking/ContentServerOrigin.h"
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialModel.h"
#include "Core/Picker/BackgroundPicker/Model/BackgroundMaterialPickerConfig.h"
#include "Core/Picker/BackgroundPicker/View/BackgroundMaterialPickerCell.h"
#include "Core/Picker/CommonViews/CircleProgressView.h"
#include "Core/Picker/EffectMaterialPicker.h"
#include "Core/Picker/EffectMaterialPickerConfig.h"
#include "Core/Public/OVAIGCEnhanceInformation.h"
#include "Core/Service/RemoteConfigService.h"
#include "Platform/Dispatch/ManualClock.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/Foundation/StandardFolders.h"
#include "Platform/Networking/HTTPClient.h"
#include "Platform/Testing/Settle.h"
#include "Platform/Testing/TouchDriver.h"
#include "Platform/UIKit/Render.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImpactFeedbackGenerator.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITapGestureRecognizer.h"

namespace demo {

using platform::CGFloat;
using platform::CGPoint;
using platform::CGRect;
using platform::CMTime;
using platform::CMTimeMakeWithSeconds;

namespace {

// Every wait is bounded: a settle at most 10 s of real time.
constexpr double kSettleSeconds = 10;
// A fixed wall-time origin (2026-01-01 00:00:00 UTC) so dates print the same on every run.
constexpr double kWallTimeOrigin = 1767225600.0;
// One frame at 60 Hz, in seconds. The loops that give up after about 600 frames therefore cover 10
// s of driven time.
constexpr double kFrame = 1.0 / 60;

// A timescale of 600 holds the script's halves and tenths of a second exactly: 6.5 s is 3900/600.
CMTime secondsTime(double seconds) { return CMTimeMakeWithSeconds(seconds, 600); }

// "x,y,width,height" in points, one decimal.
std::string frameText(const CGRect& frame) {
    char text[96];
    std::snprintf(text, sizeof text, "%.1f,%.1f,%.1f,%.1f", frame.origin.x, frame.origin.y, frame.size.width,
                  frame.size.height);
    return text;
}

// Pads to two digits so that picture files sort in step order: 3 gives 03 and 10 stays 10. Meant
// for 0 to 99.
std::string twoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

// Every view under `view`, depth first.
void forEachView(const std::shared_ptr<platform::UIView>& view,
                 const std::function<void(const std::shared_ptr<platform::UIView>&)>& visit) {
    // The root is visited first and then its children in subview order. The view is dereferenced,
    // so the root must not be null.
    visit(view);
    for (const auto& child : view->subviews()) forEachView(child, visit);
}

// A view counts as shown when neither it nor an ancestor is hidden; a hidden container hides what
// it holds even though the inner view's own flag is false. The walk ends at the topmost view and
// does not check that this is a window.
bool shownInWindow(const platform::UIView& view) {
    for (const platform::UIView* v = &view; v; v = v->superview().get()) {
        if (v->isHidden()) return false;
    }
    return true;
}

}  // namespace

DemoScript::DemoScript(DemoLog& log, std::string workFolder, std::string outFolder)
    : log_(log), workFolder_(std::move(workFolder)), outFolder_(std::move(outFolder)) {}

// Covers the early return in run(), where setUp() may have left a running server. After a full
// run, tearDown() finds nothing left and returns at once.
DemoScript::~DemoScript() { tearDown(); }

bool DemoScript::run() {
    if (!setUp()) return false;
    buildScreen();
    configuration();
    showProject();
    stepScroll();
    stepSelect();
    stepDrag();
    stepTrim();
    stepZoom();
    stepAdd();
    stepCopy();
    stepSplit();
    stepDelete();
    stepPickerDownload();
    stepPickerSelected();
    taskStore();
    utilities();
    tearDown();
    // Asked after tearDown(), so an error logged while the views are being released still turns
    // the result to false.
    return !log_.hadError();
}

bool DemoScript::setUp() {
    // Before any library touches a folder: the working folder holds all four.
    const std::string folders[] = {"Documents", "Caches", "Application Support", "tmp", "media"};
    for (const auto& name : folders) {
        std::error_code error;
        // An existing directory is not an error here, so a working folder can be used again. The
        // parent must exist, because create_directory makes one level only.
        std::filesystem::create_directory(workFolder_ + "/" + name, error);
        if (error) {
            log_.error("could not make " + name + " in the working folder");
            return false;
        }
    }
    platform::StandardFolders::setDocuments(workFolder_ + "/Documents");
    platform::StandardFolders::setCaches(workFolder_ + "/Caches");
    platform::StandardFolders::setApplicationSupport(workFolder_ + "/Application Support");
    platform::StandardFolders::setTemporary(workFolder_ + "/tmp");
    platform::ManualClock::install(kWallTimeOrigin);

    std::string error;
    // Needs the media folder made above, since prepare() writes its two files there without
    // creating the folder.
    auto media = DemoMedia::prepare(workFolder_ + "/media", error);
    if (!media) {
        log_.error(error);
        return false;
    }
    media_ = *media;

    server_ = std::make_unique<platform::LoopbackHTTPServer>();
    if (!server_->isRunning()) {
        log_.error("the loopback server did not start");
        return false;
    }
    if (!content_.install(*server_)) {
        log_.error("could not draw the served pictures");
        return false;
    }
    // Both origins are set before first use, so nothing leaves loopback.
    platform::HTTPClient::shared()->setTrustedCertificatesFile(platform::LoopbackHTTPServer::certificateFile());
    // Library-internal, and this is the one program outside the tests allowed to call it: a
    // real host builds with its content server's origin (CONTENT_SERVER_ORIGIN) instead.
    if (!halcet::setContentServerOrigin(server_->tlsOrigin())) {
        log_.error("the loopback origin was refused");
        return false;
    }
    log_.info("server on 127.0.0.1 (plain and TLS ports)");

    // Made before the screen because buildScreen() hands this one object to the editor as both
    // delegate and data source, and the picker gets it later.
    host_ = std::make_shared<DemoHost>(log_);
    // The lambda holds a plain pointer to the script, so the host must not ask for a material name
    // once the script is gone.
    host_->materialName = [this](const std::shared_ptr<brisquel::BackgroundMaterialModel>& model) {
        return materialName(model);
    };
    return true;
}

void DemoScript::buildScreen() {
    const CGRect screen = platform::UIScreen::main()->bounds();
    window_ = platform::UIWindow::make(screen);
    window_->setBackgroundColor(platform::UIColor::make(0.07, 0.07, 0.09, 1));
    window_->makeKeyAndVisible();

    header_ = platform::UILabel::make({16, 48, screen.size.width - 32, 28});
    header_->setTextColor(platform::UIColor::white());
    header_->setFont(platform::UIFont::systemFontOfSize(17));
    window_->addSubview(header_);

    // As wide as the screen: only then is the playhead at the screen's centre.
    editor_ = vantrel::VantrelView::make({0, 100, screen.size.width, 220});
    // With 1 s per thumbnail, 48 points are one second of timeline. stepDrag() and stepTrim() rely
    // on this scale through their own constant 48, so a change here must be made there too.
    editor_->setPerThumbWidth(48);
    editor_->setPerThumbDuration(platform::CMTimeMake(1, 1));
    editor_->defaultEffectHeight = 30;
    editor_->enbalePanGesture = true;
    // Connected before showProject() loads anything, so callbacks raised by the loading are
    // printed as well.
    editor_->delegate = host_;
    editor_->dataSource = host_;
    window_->addSubview(editor_);

    // The playhead is the host's to draw: a thin line over the editor's centre.
    auto playhead = platform::UIView::make({screen.size.width / 2 - 1, 96, 2, 228});
    playhead->setBackgroundColor(platform::UIColor::white());
    // Drawn only: touches go through it to the editor below (a handle may sit under it).
    playhead->isUserInteractionEnabled = false;
    // Added after the editor, so as a later subview it is drawn above it.
    window_->addSubview(playhead);
    // Works off what building the views has queued on the main loop, before a step measures a
    // frame.
    platform::RunLoop::main().runUntilIdle();
}

// Fetches the background groups and keeps them in groups_, with the one material whose download
// the server holds back in gatedMaterial_. If the fetch fails, both stay empty and
// stepPickerDownload() reports the missing material instead of crashing on it.
void DemoScript::configuration() {
    auto service = halcet::RemoteConfigService::shared();
    service->setup();
    settleOrError("the configuration's set-up");
    auto future = service->fetchImageBgConfig();
    // Measured with the real steady clock, which the installed ManualClock does not drive, so the
    // wait ends even if demo time stands still.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // A zero wait only asks whether the answer is there. Between the questions settle() lets
    // pending work proceed; blocking on the future would hold up the main thread, where part of
    // the answer may have to run.
    while (future.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        if (std::chrono::steady_clock::now() >= deadline) {
            log_.error("the configuration fetch did not answer in 10 s");
            return;
        }
        platform::settle(0.05);
    }
    auto config = future.get();
    if (!config) {
        log_.error("no configuration");
        return;
    }
    std::string names;
    for (const auto& group : config->image) {
        groupNames_.push_back(group.groupName);
        names += (names.empty() ? "" : ",") + group.groupName;
        std::vector<std::shared_ptr<brisquel::BackgroundMaterialModel>> models;
        for (const auto& item : group.imageList) {
            models.push_back(brisquel::BackgroundMaterialModel::make(
                group.groupName, brisquel::BackgroundMaterialPreviewType::url(item.previewFile),
                brisquel::BackgroundMaterialSrcType::url(item.srcFile)));
            // Recognised by its source path. The pointer is the very object stored in the group,
            // which lets the picker steps find its tile by comparing pointers. If several items
            // had this path, the last would win.
            if (item.srcFile == content_.gatedSrcFile) gatedMaterial_ = models.back();
        }
        // The list is moved into the group; gatedMaterial_ holds its own reference and stays
        // valid.
        groups_.push_back(brisquel::BackgroundMaterialGroupModel::make(group.groupName, std::move(models)));
    }
    log_.info("configuration version=" + std::to_string(config->version) + " groups=" + names);
}

// Builds the starting project: three clips and five items on three tracks. It starts at 48 points
// per second with the first clip ending at 4 s, and the later steps compute their touch positions
// from both.
void DemoScript::showProject() {
    startStep(0, "project");
    // The host's main video: three clips of one 12 s file.
    std::vector<std::shared_ptr<vantrel::VantrelVideoClip>> clips;
    double from = 0;
    int index = 1;
    // Laid end to end, the lengths give clips at 0 to 4 s, 4 to 7 s and 7 to 12 s, using up the 12
    // s file. The first boundary, 4 s, is the one the drag and the trim aim at.
    for (double length : {4.0, 3.0, 5.0}) {
        auto clip = vantrel::VantrelVideoClip::make();
        clip->clipID = "clip-" + std::to_string(index++);
        clip->startClipTime = secondsTime(from);
        clip->endClipTime = secondsTime(from + length);
        from += length;
        clips.push_back(clip);
    }

    // The option asks for exact timing instead of an estimate. The asset is shared with the video
    // item and used again by utilities() for the first frame.
    videoAsset_ = platform::AVURLAsset::make(platform::URL::fileURLWithPath(media_.videoPath, false),
                                             {{platform::AVURLAssetPreferPreciseDurationAndTimingKey, true}});
    // Each item plays its source from `sourceStart` at its left edge; the whole source is usable.
    auto media = [](vantrel::VantrelMediaModel& model, double start, double length, double sourceStart,
                    double sourceLength) {
        model.startTime = secondsTime(start);
        model.duration = secondsTime(length);
        // The position in the source and the position on the timeline are separate values; an item
        // can start at 6.5 s and still play its file from 0.
        model.mediaFileStartTime = secondsTime(sourceStart);
        model.mediaClipStartTime = CMTime::zero();
        model.originMediaClipStartTime = CMTime::zero();
        model.mediaClipDuration = secondsTime(sourceLength);
        model.mediaDuration = secondsTime(sourceLength);
    };

    pipVideo_ = vantrel::VantrelPIPModel::make(platform::URL::fileURLWithPath(media_.videoPath, false),
                                               vantrel::EffectSourceType::video);
    pipVideo_->modelID = "item-pip-video";
    pipVideo_->asset = videoAsset_;
    pipVideo_->layerIndex = 0;
    pipVideo_->effectType = vantrel::VantrelType::pip;
    // Shows seconds 1 to 3 of a 12 s source. One second stays unused before it and nine after, so
    // stepTrim() has material to extend the right edge into.
    media(*pipVideo_, 1.0, 2.0, 1.0, DemoMedia::kVideoSeconds);

    image_ = vantrel::VantrelPIPModel::make(platform::URL::fileURLWithPath(media_.imagePath, false),
                                            vantrel::EffectSourceType::image);
    image_->modelID = "item-image";
    image_->layerIndex = 0;
    image_->effectType = vantrel::VantrelType::pip;
    media(*image_, 6.5, 2.0, 0, 2.0);

    gif_ = vantrel::VantrelPIPModel::make(platform::URL::fileURLWithPath(media_.gifPath, false),
                                          vantrel::EffectSourceType::gif);
    gif_->modelID = "item-gif";
    gif_->layerIndex = 1;
    gif_->effectType = vantrel::VantrelType::pip;
    // Sits on track 1 from 3.5 s to 5.5 s, which leaves its left edge half a second before the 4 s
    // boundary it is dragged to.
    media(*gif_, 3.5, 2.0, 0, DemoMedia::kGIFSeconds);

    music_ = vantrel::VantrelMusicModel::make();
    music_->modelID = "item-music";
    music_->musicName = "Swell";
    music_->setAudioURL(platform::URL::fileURLWithPath(media_.audioPath, false));
    music_->layerIndex = 1;
    music_->effectType = vantrel::VantrelType::music;
    // Uses 4 s of the 8 s tone, so the item runs from 6.5 s to 10.5 s.
    media(*music_, 6.5, 4.0, 0, DemoMedia::kAudioSeconds);

    musicBox_ = vantrel::VantrelMusicBoxModel::make();
    musicBox_->modelID = "item-music-box";
    musicBox_->normalTitle = "Soundtrack";
    musicBox_->isMusicEmety = false;
    // The box refers to the same music_ object that is an item of its own on track 1, so a change
    // to that model shows through both. The box covers the same span on track 2.
    musicBox_->musicModels = std::vector<std::shared_ptr<vantrel::VantrelMusicModel>>{music_};
    musicBox_->layerIndex = 2;
    musicBox_->effectType = vantrel::VantrelType::musicBox;
    media(*musicBox_, 6.5, 4.0, 0, DemoMedia::kAudioSeconds);

    const std::pair<std::shared_ptr<vantrel::VantrelBaseModel>, std::string> named[] = {
        {pipVideo_, "pip-video"}, {image_, "image"}, {gif_, "gif"}, {music_, "music"}, {musicBox_, "music-box"}};
    for (const auto& [item, name] : named) {
        // Names go in before the editor sees the items. An item first met in a callback would
        // otherwise be printed as new-N.
        log_.name(item->modelID, name);
        items_.push_back(item);
    }

    editor_->updateWithVideoClipList(clips, false);
    editor_->updateWithEffectModelList(items_);
    // Pictures and cell frames are read right after this, so the asynchronous loading has to be
    // finished first.
    settleOrError("the project's thumbnails and waveform");
    printPlacements();
    log_.info("playhead=" + DemoLog::seconds(editor_->currentVideoTime()));
    if (auto frame = itemFrame(pipVideo_)) log_.info("cell pip-video frame=" + frameText(*frame));
    finishStep(0, "project");
}

void DemoScript::stepScroll() {
    startStep(1, "scroll");
    // A finger on the empty lower part of the editor: a slow drag, then a short flick.
    const CGRect frame = windowFrameOf(*editor_);
    platform::TouchDriver finger(window_);
    // The finger moves right, so the playhead goes back in time (towards the first clip's end).
    CGPoint point{150, frame.origin.y + frame.size.height - 20};
    finger.down(point);
    // Eight moves of 1 point, one per frame, are 60 points per second. With the three that follow,
    // the finger travels 12.5 points, about 0.26 s of timeline at this scale.
    for (int i = 0; i < 8; ++i) {
        finger.advance(kFrame);
        point.x += 1;
        finger.move(point);
    }
    // Ends faster, at 90 points per second, and lifts without a pause, so the view still has speed
    // to decelerate from.
    for (int i = 0; i < 3; ++i) {
        finger.advance(kFrame);
        point.x += 1.5;
        finger.move(point);
    }
    finger.up();
    // Read after the lift: only an end reported from here on stops the loop below.
    const int ends = host_->endScrollCount;
    for (int frames = 0; host_->endScrollCount == ends; ++frames) {
        // Each turn moves driven time on by one frame. The bound turns a scroll that never ends
        // into an error instead of a hang.
        if (frames > 600) {
            log_.error("the deceleration did not end in 10 s");
            break;
        }
        finger.advance(kFrame);
    }
    log_.info("playhead=" + DemoLog::seconds(editor_->currentVideoTime()));
    finishStep(1, "scroll");
}

void DemoScript::stepSelect() {
    startStep(2, "select");
    auto frame = itemFrame(pipVideo_);
    // When no cell was found, itemFrame() has already logged the error; the step still prints the
    // selection and writes its picture.
    if (frame) {
        platform::TouchDriver finger(window_);
        finger.tap({frame->midX(), frame->midY()});
        // The single tap is recognised once the double tap has failed.
        finger.advance(platform::UITapGestureRecognizer::maximumTapInterval + 0.05);
    }
    log_.info("selected=" + log_.nameOf(editor_->selectedModel()));
    finishStep(2, "select");
}

// Picks up the GIF with a long press, carries it from track 1 to track 0 and drops it near 4 s.
// Callbacks, haptics and placements printed on the way show how the editor snapped and placed it.
void DemoScript::stepDrag() {
    startStep(3, "drag");
    auto gifFrame = itemFrame(gif_);
    auto pipFrame = itemFrame(pipVideo_);
    if (gifFrame && pipFrame) {
        // The snap candidate: the end of the first clip (4 s), on track 0's time axis.
        const CMTime candidate = secondsTime(4.0);
        const CGFloat pointsPerSecond = 48;
        // The item's left edge stands for 1 s, so 4 s lies 3 times 48, or 144 points, to its
        // right.
        const CGFloat candidateX = pipFrame->origin.x + (candidate.seconds() - pipVideo_->startTime.seconds()) * pointsPerSecond;
        // Aims the GIF's left edge 3 points past the candidate, 0.0625 s off. A printed start of
        // exactly 4.000 therefore comes from snapping and not from the finger. With the GIF at 3.5
        // s, 120 points from the item's edge, dx is 144 + 3 - 120 = 27 points.
        const CGFloat dx = candidateX + 3 - gifFrame->origin.x;
        // Moves the finger from the middle of one track's row to the middle of the other.
        const CGFloat dy = pipFrame->midY() - gifFrame->midY();
        platform::TouchDriver finger(window_);
        CGPoint start{gifFrame->midX(), gifFrame->midY()};
        finger.down(start);
        // Holds still for half a second, the usual long-press time in UIKit, before the first
        // move. Moving at once would read as a pan.
        finger.advance(0.5);
        const int steps = 16;
        // Each position is computed from the start point, not added to the last one, so no
        // rounding builds up and the sixteenth move lands exactly on the target.
        for (int i = 1; i <= steps; ++i) {
            finger.advance(kFrame);
            finger.move({start.x + dx * i / steps, start.y + dy * i / steps});
        }
        finger.advance(0.1);
        finger.up();
        finger.advance(0.3);
    }
    // Reads the host's own model object, so the line shows whether the editor wrote the new track
    // and start back into it.
    log_.info("gif track=" + std::to_string(gif_->layerIndex) + " start=" + DemoLog::seconds(gif_->startTime));
    printNewImpacts();
    printPlacements();
    finishStep(3, "drag");
}

void DemoScript::stepTrim() {
    startStep(4, "trim");
    // The drag cleared the selection: tap the video item again.
    auto frame = itemFrame(pipVideo_);
    // itemFrame() has logged the error; finishStep() still settles and writes the picture, so the
    // series of files keeps its number 04.
    if (!frame) return finishStep(4, "trim");
    platform::TouchDriver finger(window_);
    finger.tap({frame->midX(), frame->midY()});
    finger.advance(platform::UITapGestureRecognizer::maximumTapInterval + 0.05);
    // The selected item's two handles; the right one lies further right.
    std::shared_ptr<vantrel::EffectHandlerView> right;
    // Keeps the shown handle whose centre lies furthest right. Hidden ones are skipped because
    // they have frames too and could win by position.
    forEachView(editor_, [&](const std::shared_ptr<platform::UIView>& view) {
        auto handle = std::dynamic_pointer_cast<vantrel::EffectHandlerView>(view);
        if (handle && shownInWindow(*handle) &&
            (!right || windowFrameOf(*handle).midX() > windowFrameOf(*right).midX()))
            right = handle;
    });
    if (!right) {
        log_.error("no right handle on the selected item");
        return finishStep(4, "trim");
    }
    // Grab the handle (a small vertical move begins its pan without moving the edge), then
    // move right in 4-point steps 0.2 s apart (20 points per second) to 2 points short of the
    // first clip's end at 4 s, where the end snaps.
    const CGRect handle = windowFrameOf(*right);
    // The right edge stands at 3 s and 48 points are one second, so this is 2 points before 4 s,
    // about 0.04 s short. As in the drag, the last bit is left to snapping.
    const CGFloat target = frame->origin.x + frame->size.width + 48 - 2;
    finger.down({handle.midX(), handle.midY()});
    finger.advance(0.1);
    finger.moveBy(0, 10);
    CGFloat edge = frame->origin.x + frame->size.width;
    while (edge < target) {
        // The distance is 46 points: eleven steps of 4 and a last one of 2, which min() cuts down
        // so the finger does not overshoot the target.
        const CGFloat dx = std::min<CGFloat>(4, target - edge);
        finger.advance(0.2);
        finger.moveBy(dx, 0);
        // Follows the finger, not the model: edge is where the item's end would be without
        // snapping.
        edge += dx;
    }
    finger.advance(0.2);
    finger.up();
    finger.advance(0.3);
    printNewImpacts();
    log_.info("pip-video length=" + DemoLog::seconds(pipVideo_->duration) +
              " end=" + DemoLog::seconds(pipVideo_->endTime()));
    printPlacements();
    finishStep(4, "trim");
}

void DemoScript::stepZoom() {
    startStep(5, "zoom");
    // A host forwards its pinch recognizer's states and scales; here three changes down to
    // 0.5 s per thumbnail, which doubles the track's width.
    using State = platform::UIGestureRecognizer::State;
    // Taken before the first change, since the widths are overwritten by the zoom and only the
    // comparison is printed.
    const CGFloat before = editor_->contentWidth();
    const CGFloat trackBefore = editor_->timelineTrackWidth();
    const int seeks = host_->seekCount;
    // The start and the end of a pinch carry no duration of their own, so nullopt is passed; only
    // the changed states give a value.
    editor_->updatePerThumbDurationWithPerThumbDuration(std::nullopt, State::began);
    platform::RunLoop::main().runUntilIdle();
    // At 0.5 s per 48-point thumbnail the scale is 96 points per second, so 12 s of clips grow
    // from 576 to 1152 points. From here on the constant 48 used in the drag and trim steps no
    // longer fits the timeline.
    for (double value : {0.8, 0.65, 0.5}) {
        editor_->updatePerThumbDurationWithPerThumbDuration(secondsTime(value), State::changed);
        // Lets the editor work off each change before the next one, as it would between two touch
        // events.
        platform::RunLoop::main().runUntilIdle();
    }
    editor_->updatePerThumbDurationWithPerThumbDuration(std::nullopt, State::ended);
    settleOrError("the pinch");
    char text[160];
    std::snprintf(text, sizeof text, "contentWidth before=%.1f after=%.1f trackWidth before=%.1f after=%.1f seeks=%d",
                  before, editor_->contentWidth(), trackBefore, editor_->timelineTrackWidth(),
                  host_->seekCount - seeks);
    log_.info(text);
    finishStep(5, "zoom");
}

void DemoScript::stepAdd() {
    startStep(6, "add");
    // A 2 s picture at the playhead, as a host's "add sticker" button would place it.
    auto added = vantrel::VantrelPIPModel::make(platform::URL::fileURLWithPath(media_.imagePath, false),
                                                vantrel::EffectSourceType::image);
    added->modelID = "item-added-image";
    added->effectType = vantrel::VantrelType::pip;
    // Placed where the earlier steps left the playhead, so a change to the scroll or the zoom can
    // move this item. Its track is not set here, unlike the project's items; the placement lines
    // show where it landed.
    added->startTime = editor_->currentVideoTime();
    added->duration = secondsTime(2);
    added->mediaClipDuration = secondsTime(2);
    added->mediaDuration = secondsTime(2);
    // Named before the add, so callbacks raised during it already print added-image.
    log_.name(added->modelID, "added-image");
    printAnswer(editor_->addEffectAddModel(added));
    finishEdit(6, "add");
}

void DemoScript::stepCopy() {
    startStep(7, "copy");
    // No item is passed: the editor copies whatever is selected at this point. If the copy has an
    // identifier of its own, the log prints it as new-N.
    printAnswer(editor_->copySelectEffect());
    finishEdit(7, "copy");
}

void DemoScript::stepSplit() {
    startStep(8, "split");
    // Into the selected item (the video item, 1 s to 4 s), then split it under the playhead.
    auto selected = editor_->selectedModel();
    if (selected) {
        // Taken before the scroll starts, so an end reported during the call itself is counted
        // too.
        const int ends = host_->endScrollCount;
        // One second into the item puts the playhead inside it, not on an edge: for an item from 1
        // s to 4 s it stops at 2 s, leaving 1 s to the left and 2 s to the right.
        editor_->scrollToMillisecondAnimated(selected->startTime + secondsTime(1), true, false);
        // Used only to move time on frame by frame; no finger goes down.
        platform::TouchDriver clock(window_);
        for (int frames = 0; host_->endScrollCount == ends && frames <= 600; ++frames) clock.advance(kFrame);
        if (host_->endScrollCount == ends) log_.error("the scroll into the item did not end in 10 s");
        log_.info("playhead=" + DemoLog::seconds(editor_->currentVideoTime()));
    }
    auto answer = editor_->splitSelectedEffect();
    printAnswer(answer);
    // The answer may lack the pair of halves, and the answer itself may be null when nothing was
    // split; printAnswer() prints none for that.
    if (answer && answer->splitResultModel) {
        log_.info("halves left=" + log_.nameOf(answer->splitResultModel->first) +
                  " right=" + log_.nameOf(answer->splitResultModel->second));
    }
    finishEdit(8, "split");
}

void DemoScript::stepDelete() {
    startStep(9, "delete");
    auto removed = editor_->deleteSelectedEffect();
    // A null result prints deleted=none, so a delete without effect shows in the output but counts
    // as no error.
    log_.info("answer deleted=" + log_.nameOf(removed));
    finishEdit(9, "delete");
}

void DemoScript::printAnswer(const std::shared_ptr<vantrel::VantrelViewCheckResultModel>& answer) {
    if (!answer) {
        log_.info("answer none");
        return;
    }
    // The state's integer value is the index, so the names must stand in the enum's order with no
    // state left out. A value beyond the fourth would read past the array.
    const char* states[] = {"success", "fail", "hasEffect", "minLimitDuration"};
    log_.info(std::string("answer state=") + states[static_cast<int>(answer->state)] +
              " check=" + log_.nameOf(answer->checkModel) + " result=" + log_.nameOf(answer->resultModel));
}

// Common end of the editing steps. Settling comes first, so the placements and the selection are
// printed after the edit's follow-up work has run.
void DemoScript::finishEdit(int number, const std::string& name) {
    settleOrError(name);
    printPlacements();
    log_.info("selected=" + log_.nameOf(editor_->selectedModel()));
    finishStep(number, name);
}

// Opens the picker on the groups from configuration(), taps the material whose download the server
// holds back, and takes the picture while the progress ring is showing. It leaves that download
// open on purpose: stepPickerSelected() releases it.
void DemoScript::stepPickerDownload() {
    startStep(10, "picker-download");
    auto config = brisquel::EffectMaterialPickerConfig::createBaseUrl(server_->url("/olvex"), "EffectMaterial", true);
    if (!config) {
        log_.error("the picker refused the loopback base URL");
        return;
    }
    // Applied before the picker is made, so the picker does not start without its base URL.
    brisquel::EffectMaterialPicker::applyGlobleConfig(*config);
    picker_ = brisquel::EffectMaterialPicker::backgroundPickerWith(brisquel::BackgroundMaterialPickerConfig::make(groups_));
    picker_->setFrame({0, 560, window_->bounds().size.width, 80});
    picker_->delegate = host_;
    window_->addSubview(picker_);
    // Tile frames are looked up next, so the previews and the layout have to be done by then.
    settleOrError("the picker's previews");
    if (!gatedMaterial_) {
        log_.error("the configuration names no gated material");
        return;
    }
    auto frame = tileFrame(gatedMaterial_);
    if (!frame) return;
    platform::TouchDriver finger(window_);
    finger.tap({frame->midX(), frame->midY()});
    // The material's server holds half of it at a gate: wait (bounded) for the ring.
    std::shared_ptr<brisquel::BackgroundMaterialPickerCell> tile;
    // Waits for a condition instead of settling, since the download cannot finish while the gate
    // is closed. The loop keeps running, so progress can still reach the ring.
    const bool ringShows = platform::RunLoop::main().runUntil(
        [&] {
            bool shows = false;
            // The cell is looked up anew on each check instead of being remembered, because a
            // picker's cell may be reused for another material in between.
            forEachView(picker_, [&](const std::shared_ptr<platform::UIView>& view) {
                auto cell = std::dynamic_pointer_cast<brisquel::BackgroundMaterialPickerCell>(view);
                if (cell && cell->viewModel() && cell->viewModel()->model == gatedMaterial_ &&
                    shownInWindow(*cell->circleView) && cell->circleView->progressValue() > 0)
                    shows = true;
            });
            return shows;
        },
        kSettleSeconds);
    if (!ringShows) {
        log_.error("the download ring showed no progress in 10 s");
    } else {
        forEachView(picker_, [&](const std::shared_ptr<platform::UIView>& view) {
            auto cell = std::dynamic_pointer_cast<brisquel::BackgroundMaterialPickerCell>(view);
            if (cell && cell->viewModel() && cell->viewModel()->model == gatedMaterial_) {
                log_.info("tile " + materialName(gatedMaterial_) + " frame=" + frameText(windowFrameOf(*cell)) +
                          " ring=" + frameText(windowFrameOf(*cell->circleView)) +
                          " progress=" + DemoLog::seconds(cell->circleView->progressValue()));
            }
        });
    }
    // Done here and not through finishStep(), which would first settle while the download is still
    // held at the gate.
    header_->setText(stepTitle_);
    platform::RunLoop::main().runUntilIdle();
    writePicture(twoDigits(10) + "-picker-download.png");
}

void DemoScript::stepPickerSelected() {
    startStep(11, "picker-selected");
    // The earlier step can stop before it makes the picker, and the material is null when the
    // configuration did not name it. Without the gate there is nothing to release.
    if (!picker_ || !gatedMaterial_ || !content_.gate) return;
    // Taken before the release, since the selection can arrive as soon as the loop runs again.
    const size_t before = host_->pickerSelections.size();
    content_.gate->release();
    if (!platform::RunLoop::main().runUntil([&] { return host_->pickerSelections.size() > before; }, kSettleSeconds)) {
        log_.error("no selection within 10 s of the gate opening");
    }
    settleOrError("the selection");
    // Tested again instead of relying on the wait's result: a selection that came late, during the
    // settling, is still printed.
    if (host_->pickerSelections.size() > before) {
        const auto& selection = host_->pickerSelections.back();
        log_.info("selected " + materialName(selection.model) + " path=" + log_.path(selection.localPath));
        // The host only records a selection; the script passes it back to the picker, before
        // finishStep() takes the picture.
        picker_->selectModel(selection.model);
    }
    finishStep(11, "picker-selected");

    // A second tap on the tile: its file is on the device now, so a selection only.
    const int downloads = host_->willDownloadCount;
    if (auto frame = tileFrame(gatedMaterial_)) {
        platform::TouchDriver finger(window_);
        finger.tap({frame->midX(), frame->midY()});
        settleOrError("the second tap");
    }
    log_.info("second tap downloads=" + std::to_string(host_->willDownloadCount - downloads));
}

// Saves two records, finds one by its identifier and one by its status, and empties the store. It
// uses neither the editor nor the picker, so it does not depend on how the earlier steps went.
void DemoScript::taskStore() {
    log_.print("step", "store");
    using nuvarin::OVAIGCEnhanceInformation;
    using nuvarin::OVAIGCEnhanceStatus;
    auto first = OVAIGCEnhanceInformation::make("task-1", "enhance", "Input/one.mp4", "", "Results/one.mp4");
    first->status = OVAIGCEnhanceStatus::status1;
    auto second = OVAIGCEnhanceInformation::make("task-2", "denoise", "Input/two.mp4", "", "Results/two.mp4");
    // A different status from the first record, so the query for status1 below must leave this one
    // out and list task-1.
    second->status = OVAIGCEnhanceStatus::status3;
    if (!first->save() || !second->save()) log_.error("a task record was not saved");
    auto byId = OVAIGCEnhanceInformation::fetchEnhanceInformationByTaskId("task-2");
    log_.info("store byTaskId task-2 found=" + std::string(byId ? "1" : "0") +
              (byId ? " method=" + byId->method + " status=" + std::to_string(nuvarin::rawValue(byId->status)) +
                          " result=" + byId->relativeResultFilePath
                    : ""));
    auto byStatus = OVAIGCEnhanceInformation::fetchEnhanceInformationByStatus(OVAIGCEnhanceStatus::status1);
    std::string ids;
    for (const auto& record : byStatus) ids += (ids.empty() ? "" : ",") + record->taskId;
    log_.info("store byStatus 1 count=" + std::to_string(byStatus.size()) + " tasks=" + (ids.empty() ? "none" : ids));
    // Leaves no records behind; the count printed next is read from the store again and is 0 when
    // the deletion worked.
    if (!OVAIGCEnhanceInformation::deleteAll()) log_.error("the task store was not emptied");
    log_.info("store after deleteAll count=" +
              std::to_string(OVAIGCEnhanceInformation::fetchAllEnhanceInformation().size()));
}

void DemoScript::utilities() {
    log_.print("step", "utilities");
    const std::string text = "The quick brown fox jumps over the lazy dog";
    // The digest of this sentence is a common MD5 test value, so the printed line can be compared
    // with any other implementation.
    log_.info("md5 text=\"" + text + "\" digest=" + dorrik::md5(text));
    // Needs the asset made in showProject(). The size is an upper bound, so the dimensions printed
    // below are those of the picture that came back, not necessarily 128 by 128.
    auto frame = dorrik::getFirstFrameFromVideoSyncWithMaximumSize(videoAsset_, {128, 128});
    if (!frame) {
        log_.error("no first frame of the video");
        return;
    }
    log_.info("first frame " + std::to_string(frame->cgImage().width()) + "x" +
              std::to_string(frame->cgImage().height()));
    // Passing a picture makes writePicture() save it as it is instead of rendering the window.
    writePicture("first-frame.png", frame);
}

void DemoScript::tearDown() {
    // Makes a second call do nothing. One of the two is enough to go on, because a failed set-up
    // can leave a server without a window.
    if (!window_ && !server_) return;
    // Release the editor and the picker, let their last work finish, then stop the server.
    if (picker_) picker_->removeFromSuperview();
    // The window holds a reference to each subview, so resetting the pointer alone would not
    // release the editor.
    if (editor_) editor_->removeFromSuperview();
    picker_.reset();
    editor_.reset();
    if (window_) window_->setHidden(true);
    window_.reset();
    header_.reset();
    // Runs after the views are let go and before the server stops, so requests still under way can
    // be answered. The result is ignored, and host_ is not reset here, so it outlives this work.
    platform::settle(kSettleSeconds);
    if (server_) server_->stop();
    server_.reset();
}

void DemoScript::startStep(int number, const std::string& name) {
    // Kept for the header text: finishStep() and the download step show it in their pictures. Step
    // 4 gives 04 trim.
    stepTitle_ = twoDigits(number) + " " + name;
    log_.print("step", stepTitle_);
}

// Lets pending work finish, for at most kSettleSeconds. Reaching the bound logs an error naming
// what was awaited; callers here ignore the result and go on, and the error count fails the run at
// the end.
bool DemoScript::settleOrError(const std::string& what) {
    if (platform::settle(kSettleSeconds)) return true;
    log_.error("settle bound reached (" + what + ")");
    return false;
}

void DemoScript::finishStep(int number, const std::string& name) {
    // Comes before the header is set, since work still pending could move the playhead whose time
    // is shown there.
    settleOrError(name);
    if (editor_) {
        header_->setText(stepTitle_ + "  " + vantrel::formattedString(editor_->currentVideoTime()));
    }
    // Gives the new header text a chance to be laid out before the window is rendered.
    platform::RunLoop::main().runUntilIdle();
    writePicture(twoDigits(number) + "-" + name + ".png");
}

bool DemoScript::writePicture(const std::string& fileName, std::shared_ptr<const platform::UIImage> image) {
    // Without a picture the whole window is rendered at two pixels per point.
    if (!image) image = platform::render(window_, 2);
    const std::string path = outFolder_ + "/" + fileName;
    // One error covers a failed render and a failed write. The null test must come first because
    // the write goes through the picture.
    if (!image || !image->cgImage().writePNG(path)) {
        log_.error("could not write " + fileName);
        return false;
    }
    log_.print("wrote", fileName);
    return true;
}

platform::CGRect DemoScript::windowFrameOf(const platform::UIView& view) const {
    // Gives the view's bounds in window coordinates, the ones TouchDriver's points are given in.
    // It must not be called after tearDown() has reset the window.
    return view.convertTo(view.bounds(), window_.get());
}

std::optional<CGRect> DemoScript::itemFrame(const std::shared_ptr<vantrel::VantrelBaseModel>& item) {
    std::optional<CGRect> found;
    forEachView(editor_, [&](const std::shared_ptr<platform::UIView>& view) {
        auto cell = std::dynamic_pointer_cast<vantrel::VantrelViewEffectCell>(view);
        // Takes the first shown cell whose model is this very object, not an equal one. The walk
        // cannot stop early, so the test on found keeps later matches from replacing it.
        if (!found && cell && cell->containerView && cell->containerView->model == item && shownInWindow(*cell)) {
            found = windowFrameOf(*cell);
        }
    });
    // Logged here, so callers need only test the result and do not report a missing cell again.
    if (!found) log_.error("no cell shows " + log_.nameOf(item));
    return found;
}

std::optional<CGRect> DemoScript::tileFrame(const std::shared_ptr<brisquel::BackgroundMaterialModel>& model) {
    std::optional<CGRect> found;
    forEachView(picker_, [&](const std::shared_ptr<platform::UIView>& view) {
        auto cell = std::dynamic_pointer_cast<brisquel::BackgroundMaterialPickerCell>(view);
        // Works as itemFrame() does, on the picker's tiles: the model must be the object held in
        // groups_, which is why configuration() keeps a pointer and not a copy.
        if (!found && cell && cell->viewModel() && cell->viewModel()->model == model && shownInWindow(*cell)) {
            found = windowFrameOf(*cell);
        }
    });
    if (!found) log_.error("no tile shows " + materialName(model));
    return found;
}

void DemoScript::printPlacements() {
    // Asks the editor for its list and does not use items_, so added, copied, split and deleted
    // items are reflected too.
    for (const auto& item : editor_->getEffectModelList()) {
        log_.info("place " + log_.nameOf(item) + " track=" + std::to_string(item->layerIndex) +
                  " start=" + DemoLog::seconds(item->startTime) + " length=" + DemoLog::seconds(item->duration));
    }
}

void DemoScript::printNewImpacts() {
    const auto impacts = platform::UIImpactFeedbackGenerator::recordedImpacts();
    // The generator returns its whole history, and impactsSeen_ marks how much of it was printed.
    // With 2 seen and 3 recorded, only the entry at index 2 is printed.
    for (size_t i = impactsSeen_; i < impacts.size(); ++i) {
        // Indexed by the style's integer value, so the names must follow the enum's order.
        const char* styles[] = {"light", "medium", "heavy"};
        log_.info(std::string("haptic style=") + styles[static_cast<int>(impacts[i].style)] +
                  " at=" + DemoLog::seconds(impacts[i].time));
    }
    if (impacts.size() == impactsSeen_) log_.info("haptic none");
    // Moved on after the comparison above, which needs the old value to tell whether anything new
    // was recorded.
    impactsSeen_ = impacts.size();
}

// Finds the name by comparing the model's source path with those of the served materials. A null
// model gives none; a source without a URL path, or with one the content does not list, gives
// unknown.
std::string DemoScript::materialName(const std::shared_ptr<brisquel::BackgroundMaterialModel>& model) const {
    if (!model) return "none";
    if (auto path = model->materialSrc.urlPath()) {
        for (const auto& material : content_.materials) {
            if (material.srcFile == *path) return material.name;
        }
    }
    return "unknown";
}

}  // namespace demo
