// The example host end to end: runs demo_host as a child process (bounded in time) into a
// fresh folder, then reads its "[Demo]" lines and its pictures.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/CoreGraphics/CGImage.h"

namespace {

using platform::CGImage;

constexpr double kRunBoundSeconds = 600;  // generous: sanitizer builds are slow
constexpr int kScale = 2;
// Pictures are measured in pixels and the view tree in points: 390 by 844 points become 780 by
// 1688 pixels.
constexpr int kWidth = 390 * kScale;
constexpr int kHeight = 844 * kScale;
// The editor's region of the window, in points.
constexpr int kEditorTop = 100, kEditorBottom = 320;

// The status stays -1 when the pipe could not be made, and is also -1 when a signal ended the
// program; timedOut tells a kill at the bound from the other cases.
struct DemoRun {
    int status = -1;
    bool timedOut = false;
    std::vector<std::string> lines;  // every output line
    std::vector<std::string> demo;   // the "[Demo]" lines only, without the prefix
    std::string out;
};

// Runs the program with its output on a pipe; kills it at the bound.
DemoRun runDemo(const std::string& out) {
    DemoRun run;
    run.out = out;
    int fds[2];
    if (pipe(fds) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        // Both output streams share one pipe, so error text lands among the ordinary lines and the
        // parent has a single descriptor to wait on.
        dup2(fds[1], STDOUT_FILENO);
        dup2(fds[1], STDERR_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(DEMO_HOST_PATH, DEMO_HOST_PATH, "--out", out.c_str(), static_cast<char*>(nullptr));
        // Reached only when the program could not be started. The plain _exit skips the exit
        // handlers and buffered output copied from the test process, and 127 then shows up as the
        // status.
        _exit(127);
    }
    // The parent must drop its own write end, or read would never report the end of the output
    // after the child has gone.
    close(fds[1]);
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kRunBoundSeconds);
    char buffer[65536];
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            run.timedOut = true;
            // SIGKILL cannot be caught or ignored, so the waitpid below gets its child; the text
            // read so far is still split into lines.
            kill(child, SIGKILL);
            break;
        }
        pollfd pfd{fds[0], POLLIN, 0};
        // Waits at most a second at a time. A quiet second and an interrupted poll both go back to
        // the deadline check, so a silent program cannot hold the loop past the bound.
        if (poll(&pfd, 1, static_cast<int>(std::min<int64_t>(left.count(), 1000))) <= 0) continue;
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        // Zero means that every write end is closed, a negative value that the read failed; both
        // end the collecting.
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // A program killed by a signal has no exit code, so it is reported as -1 and can never look
    // like a success.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        run.lines.push_back(line);
        // Searching backwards from position 0 can match only at the start of the line. The prefix
        // with its space is 7 characters long, which is what substr removes.
        if (line.rfind("[Demo] ", 0) == 0) run.demo.push_back(line.substr(7));
    }
    return run;
}

// The demo runs once for the whole suite and the tests only read that result, so they can run in
// any order. Later demo steps build on earlier ones, though, so one broken step can fail several
// tests.
class DemoHostEndToEnd : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/demo-host-test-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so it needs a writable buffer with
        // its own terminator.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        root_ = buffer.data();
        // A folder the program must make itself.
        run_ = new DemoRun(runDemo(root_ + "/pictures"));
    }
    static void TearDownTestSuite() {
        std::error_code error;
        // The overload with an error code does not throw for a file system error, so a failed
        // clean-up does not fail the suite.
        std::filesystem::remove_all(root_, error);
        delete run_;
        run_ = nullptr;
    }

    const DemoRun& run() const { return *run_; }

    // The "[Demo]" lines of the step whose name ends in `name` (up to the next step line).
    std::vector<std::string> step(const std::string& name) const {
        std::vector<std::string> lines;
        bool inside = false;
        for (const auto& line : run().demo) {
            if (line.rfind("step ", 0) == 0) {
                // The space before the name makes it match as a whole word: "download" does not
                // pick a line that ends in "picker-download". The size test comes first because
                // the subtraction after it would wrap round on a shorter line. Each step line sets
                // the flag anew, which also ends the previous step.
                inside = line.size() >= name.size() + 1 &&
                         line.compare(line.size() - name.size() - 1, name.size() + 1, " " + name) == 0;
            } else if (inside) {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // Each pattern matches a line after the previous pattern's line; names the first missing.
    static ::testing::AssertionResult inOrder(const std::vector<std::string>& lines,
                                              const std::vector<std::string>& patterns) {
        // The position only moves forward and steps past each match, so one line cannot serve two
        // patterns. Two equal patterns in a row need two matching lines, while unrelated lines in
        // between are allowed.
        size_t at = 0;
        for (const auto& pattern : patterns) {
            const std::regex expression(pattern);
            while (at < lines.size() && !std::regex_search(lines[at], expression)) ++at;
            if (at == lines.size()) return ::testing::AssertionFailure() << "no line (in order) matches " << pattern;
            ++at;
        }
        return ::testing::AssertionSuccess();
    }

    // The groups of the first line matching `pattern`.
    static std::optional<std::vector<std::string>> find(const std::vector<std::string>& lines,
                                                        const std::string& pattern) {
        const std::regex expression(pattern);
        for (const auto& line : lines) {
            std::smatch match;
            if (!std::regex_search(line, match, expression)) continue;
            std::vector<std::string> groups;
            // Entry 0 is the whole match, so the captures in the pattern start at index 1.
            for (const auto& group : match) groups.push_back(group.str());
            return groups;
        }
        return std::nullopt;
    }

    // A frame "x,y,w,h" (points, window coordinates) printed by the demo after `key=`.
    struct Frame {
        double x, y, w, h;
    };
    static std::optional<Frame> frameAfter(const std::vector<std::string>& lines, const std::string& key) {
        // The space before the key keeps "frame" from matching the tail of a longer key. The first
        // line with all four numbers wins.
        auto groups = find(lines, " " + key + "=([-0-9.]+),([-0-9.]+),([-0-9.]+),([-0-9.]+)");
        if (!groups) return std::nullopt;
        return Frame{std::stod((*groups)[1]), std::stod((*groups)[2]), std::stod((*groups)[3]),
                     std::stod((*groups)[4])};
    }

    // Empty when the file is missing or cannot be read as a PNG, so callers assert on it before
    // they sample.
    std::optional<CGImage> picture(const std::string& name) const {
        return CGImage::makeWithPNGFile(run().out + "/" + name);
    }

    static CGImage::Pixel at(const CGImage& image, double x, double y) {
        // Takes a point position, so x = 10.5 reads pixel column 21. A position outside the image
        // gives a default pixel rather than a failure, so a wrong frame shows up as an unexpected
        // colour.
        return image.pixelAt(static_cast<int>(x * kScale), static_cast<int>(y * kScale)).value_or(CGImage::Pixel{});
    }
    static int distance(const CGImage::Pixel& a, const CGImage::Pixel& b) {
        // The sum of the three channel differences, without alpha: (200, 10, 10) against (190, 20,
        // 10) gives 20.
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    // Sample points of the editor's region (every 2 points) that differ between two pictures.
    static int editorDifference(const CGImage& a, const CGImage& b) {
        // The region gives 110 rows of 195 samples, 21450 in all. A sample counts only when its
        // distance is above 30, so slight shading differences are ignored.
        int differing = 0;
        for (int y = kEditorTop; y < kEditorBottom; y += 2)
            for (int x = 0; x < 390; x += 2) differing += distance(at(a, x, y), at(b, x, y)) > 30;
        return differing;
    }
    static size_t editorColours(const CGImage& image) {
        std::set<uint32_t> colours;
        for (int y = kEditorTop; y < kEditorBottom; y += 2)
            for (int x = 0; x < 390; x += 2) {
                const auto p = at(image, x, y);
                // Keeps the top four bits of each channel, so near shades mostly fall together and
                // do not inflate the count. The colour d03020 becomes the key d32.
                colours.insert((uint32_t(p.r) >> 4) << 8 | (uint32_t(p.g) >> 4) << 4 | (uint32_t(p.b) >> 4));
            }
        return colours.size();
    }

    static DemoRun* run_;
    static std::string root_;
};

DemoRun* DemoHostEndToEnd::run_ = nullptr;
std::string DemoHostEndToEnd::root_;

TEST_F(DemoHostEndToEnd, ExitsCleanlyAndNamesItsFolderLast) {
    EXPECT_FALSE(run().timedOut);
    EXPECT_EQ(run().status, 0);
    for (const auto& line : run().demo) EXPECT_NE(line.rfind("ERROR", 0), 0u) << line;
    // Stops here when there was no output, because back() on an empty vector is undefined.
    ASSERT_FALSE(run().lines.empty());
    // Looks at the full output and not only the "[Demo]" lines, so anything printed after this
    // line, error output included, fails the test.
    EXPECT_EQ(run().lines.back(), "[Demo] pictures: " + run().out);
}

TEST_F(DemoHostEndToEnd, EditorCallbacksArriveInOrderPerStep) {
    // Left open at the end so that each use can add the state it expects.
    const std::string seek = "^cb vantrelViewSeekTo time=[0-9.]+ state=";
    struct Case {
        const char* step;
        std::vector<std::string> patterns;
    };
    // The end anchors tell apart callbacks that share a beginning: the select case wants the plain
    // line first and then the one with the interaction. The numbers carry over between steps,
    // since the trim leaves pip-video 3 s long from 1 s, and the split then gives 1 s from 1 s and
    // 2 s from 2 s. The name new-2 likewise follows the new-1 made by the copy.
    const Case cases[] = {
        {"scroll",
         {seek + "start$", seek + "change$", seek + "change$", seek + "end$", "^cb vantrelViewDidEndScroll$"}},
        {"select",
         {"^cb vantrelViewDidTapAtTime time=", "^cb vantrelViewDidSelectEffect effect=pip-video$",
          "^cb vantrelViewDidSelectEffect effect=pip-video interaction=tap\\(effect\\(pip-video\\)\\)$"}},
        {"drag",
         {"^cb vantrelViewDidDeselectEffect effect=none$",
          "^cb vantrelViewDidDeselectEffect effect=none interaction=drag$",
          "^cb vantrelViewDidStartLongPressEffect effect=gif$",
          "^cb vantrelViewDidMoveEffect effect=gif track=0 previous=pip-video$",
          // The first clip ends at 4 s: the snap puts the item's start there exactly.
          "^cb vantrelViewDidEndLongPressEffect effect=gif track=0 start=4\\.000$", "^info haptic style="}},
        // The right end snaps to the first clip's end at 4 s: 3 s long from its start at 1 s.
        {"trim",
         {"^cb vantrelViewDidSelectEffect effect=pip-video interaction=tap\\(effect\\(pip-video\\)\\)$",
          "^cb vantrelViewDidBeginAdjustingEffect effect=pip-video side=right$",
          "^cb vantrelViewAdjustingEffect effect=pip-video side=right length=",
          "^cb vantrelViewAdjustingEffect effect=pip-video side=right length=",
          "^cb vantrelViewDidEndAdjustingEffect effect=pip-video side=right length=3\\.000$",
          "^info pip-video length=3\\.000 end=4\\.000$"}},
        // Each edit succeeds, new items get new names, and the selection stays on its item.
        {"add", {"^info answer state=success check=added-image result=added-image$",
                 "^info place added-image track=", "^info selected=pip-video$"}},
        {"copy", {"^info answer state=success check=pip-video result=new-1$", "^info place new-1 track=",
                  "^info selected=pip-video$"}},
        {"split", {"^cb vantrelViewDidEndScroll$", "^info answer state=success check=pip-video ",
                   "^info halves left=pip-video right=new-2$", "^info place pip-video track=0 start=1\\.000 length=1\\.000$",
                   "^info place new-2 track=0 start=2\\.000 length=2\\.000$", "^info selected=pip-video$"}},
        {"delete", {"^cb vantrelViewDidDeselectEffect effect=none$",
                    "^cb vantrelViewDidDeselectEffect effect=none interaction=invoke$",
                    "^info answer deleted=pip-video$", "^info selected=none$"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // An expectation and not an assertion, so the remaining steps are still checked after one
        // fails; the trace names the step.
        EXPECT_TRUE(inOrder(step(c.step), c.patterns));
    }
}

TEST_F(DemoHostEndToEnd, ThePinchSendsNoSeekAndDoublesTheTrack) {
    const auto lines = step("zoom");
    for (const auto& line : lines) EXPECT_EQ(line.find("vantrelViewSeekTo"), std::string::npos) << line;
    // Only the two track widths are captured, so index 1 is the width before the pinch and index 2
    // the width after it. The content width is matched but not compared.
    auto zoom = find(lines, "^info contentWidth before=[0-9.]+ after=[0-9.]+ trackWidth before=([0-9.]+) "
                            "after=([0-9.]+) seeks=0$");
    ASSERT_TRUE(zoom);
    // Needed because zero before and zero after would pass the doubling check.
    EXPECT_GT(std::stod((*zoom)[1]), 0);
    EXPECT_NEAR(std::stod((*zoom)[2]), 2 * std::stod((*zoom)[1]), 0.1);
}

TEST_F(DemoHostEndToEnd, EverySeekLiesWithinTheVideo) {
    // The pattern accepts a minus sign so that a negative time is caught by the range check and
    // not skipped as a line that does not match.
    const std::regex seek("^cb vantrelViewSeekTo time=([-0-9.]+) ");
    int seeks = 0;
    for (const auto& line : run().demo) {
        std::smatch match;
        if (!std::regex_search(line, match, seek)) continue;
        ++seeks;
        const double time = std::stod(match[1]);
        EXPECT_GE(time, 0) << line;
        // The upper bound comes to about 11.9988, with 0.0005 of it allowing for rounding in the
        // printed time: 11.998 passes and 12.000 fails.
        EXPECT_LE(time, 12.0 - 1.0 / 600 + 0.0005) << line;
    }
    // Keeps the test from passing on a run that printed few seeks or none; the scroll step alone
    // expects four.
    EXPECT_GT(seeks, 3);
}

TEST_F(DemoHostEndToEnd, TheOtherLibrariesAnswer) {
    const auto& lines = run().demo;
    // The served configuration (version 7), not the shipped default (version 0).
    EXPECT_TRUE(find(lines, "^info configuration version=7 groups=Warm,Cool$"));

    EXPECT_TRUE(inOrder(step("picker-download"), {"^cb backgroundMaterialPickerWillDownload material=warm-2$"}));
    // The selection's path lies under the configured root and ends in the material's file; the
    // second tap selects without a download.
    const auto selected = step("picker-selected");
    // The "wrote" line between the two selections shows that the second one came after the picture
    // was taken, so it belongs to the second tap.
    EXPECT_TRUE(inOrder(selected,
                        {"^cb backgroundMaterialPickerDidSelect material=warm-2 "
                         "path=Documents/EffectMaterial/Background/Warm/warm_02\\.png$",
                         "^wrote 11-picker-selected\\.png$",
                         "^cb backgroundMaterialPickerDidSelect material=warm-2 path=Documents/EffectMaterial/",
                         "^info second tap downloads=0$"}));
    // The download was announced in the step before, so no such callback may appear anywhere in
    // this one.
    for (const auto& line : selected) EXPECT_EQ(line.find("WillDownload"), std::string::npos) << line;

    EXPECT_TRUE(inOrder(step("store"),
                        {"^info store byTaskId task-2 found=1 method=denoise status=3 result=Results/two\\.mp4$",
                         "^info store byStatus 1 count=1 tasks=task-1$", "^info store after deleteAll count=0$"}));

    // The demo prints both the text and its digest, so the digest is worked out again here with
    // OpenSSL and no expected value has to be stored.
    auto md5 = find(step("utilities"), "^info md5 text=\"([^\"]*)\" digest=([0-9a-f]{32})$");
    ASSERT_TRUE(md5);
    const std::string text = (*md5)[1];
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    ASSERT_EQ(EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr), 1);
    std::string hex;
    for (unsigned i = 0; i < size; ++i) {
        // Room for two hex digits and the terminator. Small bytes keep their leading zero, so 16
        // bytes always give the 32 characters the pattern asks for.
        char two[3];
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    EXPECT_EQ((*md5)[2], hex);
}

TEST_F(DemoHostEndToEnd, PicturesShowEachStep) {
    // The index in this list equals the step number in the name, and the comparison of neighbours
    // below relies on that.
    const std::vector<std::string> names = {"00-project.png", "01-scroll.png", "02-select.png", "03-drag.png",
                                            "04-trim.png", "05-zoom.png", "06-add.png", "07-copy.png",
                                            "08-split.png", "09-delete.png", "10-picker-download.png", "11-picker-selected.png"};
    std::vector<CGImage> pictures;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        auto image = picture(name);
        // Stops at the first missing picture, since skipping it would shift the later ones against
        // their step numbers.
        ASSERT_TRUE(image) << "missing or not a PNG";
        EXPECT_EQ(image->width(), kWidth);
        EXPECT_EQ(image->height(), kHeight);
        // Counts coarse colours, so an area painted in one or two flat shades fails even when the
        // file itself is a valid PNG.
        EXPECT_GT(editorColours(*image), 6u) << "the editor's region is (nearly) blank";
        EXPECT_NE(std::find(run().demo.begin(), run().demo.end(), "wrote " + name), run().demo.end());
        pictures.push_back(*image);
    }
    // Each editing step changes the editor's region.
    for (size_t i = 1; i <= 9; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_GT(editorDifference(pictures[i - 1], pictures[i]), 20);
    }
    // This picture belongs to no step and has no fixed size here, so it only has to exist and be
    // readable.
    auto first = picture("first-frame.png");
    ASSERT_TRUE(first);
    EXPECT_GT(first->width(), 0);
}

TEST_F(DemoHostEndToEnd, VideoTilesShowTheirOwnSeconds) {
    // The position comes from the demo's own output, so the samples follow the item if the layout
    // moves.
    auto frame = frameAfter(step("project"), "frame");
    ASSERT_TRUE(frame);
    auto image = picture("00-project.png");
    ASSERT_TRUE(image);
    // One tile per second of the item, and the video changes colour every second.
    const double y = frame->y + frame->h / 2;
    // The samples lie 48 points apart on the item's middle line, meant to fall in two neighbouring
    // tiles; a change of the tile width means changing both offsets.
    const auto first = at(*image, frame->x + 24, y);
    const auto second = at(*image, frame->x + 72, y);
    EXPECT_GT(distance(first, second), 40);
    // The channels are widened and added up, so a tile left dark fails here even if it differs
    // from its neighbour.
    EXPECT_GT(int(first.r) + first.g + first.b, 120) << "the first tile is empty";
    EXPECT_GT(int(second.r) + second.g + second.b, 120) << "the second tile is empty";
}

TEST_F(DemoHostEndToEnd, PickerPicturesShowTheRingThenTheMask) {
    const auto lines = step("picker-download");
    auto tile = frameAfter(lines, "frame");
    auto ring = frameAfter(lines, "ring");
    // Both frames are read below, so the test stops if either one was not printed.
    ASSERT_TRUE(tile && ring);
    auto downloading = picture("10-picker-download.png");
    auto selected = picture("11-picker-selected.png");
    ASSERT_TRUE(downloading && selected);
    // Half the file has arrived: the progress arc (white) covers the ring's right side; the
    // ring is gone once the file is in.
    const double cx = ring->x + ring->w / 2, cy = ring->y + ring->h / 2, r = ring->w / 2;
    // One point inside the ring's right edge, at half its height. A ring at x = 100 that is 30
    // wide has its centre at 115 and radius 15, so the sample is at 129, within the stroke.
    const auto arc = at(*downloading, cx + r - 1, cy);
    // The smallest channel must be high, which only a nearly white pixel satisfies; a bright but
    // coloured one fails.
    EXPECT_GT(std::min({arc.r, arc.g, arc.b}), 200);
    // Reads the same spot in the later picture, so a ring still drawn there would give almost no
    // difference.
    EXPECT_GT(distance(arc, at(*selected, cx + r - 1, cy)), 60);
    // The selection mask changes the tile away from the ring and the check mark.
    const double px = tile->x + 8, py = tile->y + tile->h / 2;
    // Taken 8 points in from the tile's left edge at half height, so the difference comes from the
    // mask over the picture.
    EXPECT_GT(distance(at(*downloading, px, py), at(*selected, px, py)), 30);
}

}  // namespace
