// Rendering a screen-sized view tree shaped like the timeline editor plus the material
// picker (about 250 views: rounded and bordered containers, text chips, aspect-fill tiles,
// progress rings), against the same primitives drawn directly with Cairo and Pango from a
// prepared list. Prints the ratio of the two medians; also measures PNG encoding of the result.
#include <benchmark/benchmark.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Benchmarks/Support/MedianReporter.h"
#include "Platform/CoreGraphics/CGMutablePath.h"
#include "Platform/Dispatch/RunLoop.h"
#include "Platform/QuartzCore/CAShapeLayer.h"
#include "Platform/UIKit/Render.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"

using namespace platform;

namespace {

// Pixels per point for both sides. The surface in BM_ReferenceCairoPango spells out the same 3 in
// its size, so the two must stay equal or the sides would paint different numbers of pixels.
constexpr CGFloat kScale = 3;
// These give 4 * 16 = 64 containers of three views each and 24 tiles of two, 241 views with the
// root. The reference list gets 1 + 64 * 4 + 24 * 3 = 329 primitives.
constexpr int kTracks = 4, kItemsPerTrack = 16, kTiles = 24;

// One primitive of the reference list.
struct Primitive {
    // makeScene fills these fields by position, and radius, width and fraction share one type, so
    // reordering them would still compile but draw something else.
    enum Kind { roundedFill, border, image, ring, text } kind;
    CGRect rect;
    // The radius is a corner radius for fills, borders and images, and the arc's own radius for a
    // ring. The width is the border's or the ring's line, and fraction is the part of the circle a
    // ring covers.
    CGFloat radius = 0, width = 0, fraction = 1;
    CGColor color;
    std::string string;
    CGFloat fontSize = 0;
};

const CGImage& tileBitmap() {
    // Built on the first call, which makeScene makes before any timed loop. The tree's tiles and
    // the reference then draw the same pixels.
    static const CGImage bitmap = [] {
        std::vector<uint8_t> rgba;
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 128; ++x)
                rgba.insert(rgba.end(), {uint8_t(x * 2), uint8_t(y * 2), 160, 255});
        return *CGImage::makeWithRGBAPixels(128, 96, rgba);
    }();
    return bitmap;
}

// The tree and, beside it, the reference list of what it draws.
struct Scene {
    std::shared_ptr<UIView> root;
    // Kept in paint order, back to front, in root coordinates, because drawReference walks it once
    // and has no notion of parents.
    std::vector<Primitive> primitives;
};

// Each change to a view here needs the same change to the primitives pushed beside it, or the
// ratio would compare different pictures.
Scene makeScene() {
    Scene s;
    s.root = UIView::make({0, 0, 390, 844});
    s.root->setBackgroundColor(UIColor::white());
    s.primitives.push_back({Primitive::roundedFill, {0, 0, 390, 844}, 0, 0, 1, {1, 1, 1, 1}, "", 0});
    // At scale 2 the 128 x 96 bitmap measures 64 x 48 points. The reference works from the pixel
    // size instead, which gives the same fit because the proportions are equal.
    auto image = UIImage::make(tileBitmap(), 2);
    // The editor: tracks of rounded, bordered containers with a name chip each.
    for (int t = 0; t < kTracks; ++t) {
        for (int i = 0; i < kItemsPerTrack; ++i) {
            // For example, t = 1 and i = 2 give a container at (72, 140). From i = 12 on, x is at
            // least 392, past the 390-point root, so those items are in the tree and the list but
            // outside the picture.
            const CGRect frame{8.0 + i * 32, 100.0 + t * 40, 30, 34};
            auto container = UIView::make(frame);
            container->setBackgroundColor(UIColor::make(207 / 255.0, 253 / 255.0, 168 / 255.0, 1));
            container->layer()->setCornerRadius(4);
            container->layer()->setBorderWidth(2);
            container->setClipsToBounds(true);
            auto chip = UIView::make({0, 0, 26, 13});
            chip->setBackgroundColor(UIColor::make(0, 0, 0, 0.5));
            chip->layer()->setCornerRadius(4);
            auto label = UILabel::make({2, 1, 22, 11});
            label->setFont(UIFont::systemFontOfSize(8, UIFont::Weight::medium()));
            label->setTextColor(UIColor::white());
            label->setText("Clip " + std::to_string(i));
            chip->addSubview(label);
            container->addSubview(chip);
            s.root->addSubview(container);
            s.primitives.push_back({Primitive::roundedFill, frame, 4, 0, 1, {207 / 255.0, 253 / 255.0, 168 / 255.0, 1}, "", 0});
            s.primitives.push_back({Primitive::roundedFill, {frame.minX(), frame.minY(), 26, 13}, 4, 0, 1, {0, 0, 0, 0.5}, "", 0});
            // The label sits at (2, 1) in a chip at its container's origin, so its place in the
            // root is the container's corner plus (2, 1).
            s.primitives.push_back({Primitive::text, {frame.minX() + 2, frame.minY() + 1, 22, 11}, 0, 0, 1, {1, 1, 1, 1},
                                    "Clip " + std::to_string(i), 8});
            // Pushed after the chip and the text because a layer's border is drawn over its
            // contents and sublayers.
            s.primitives.push_back({Primitive::border, frame, 4, 2, 1, {0, 0, 0, 1}, "", 0});
        }
    }
    // The picker: tiles with an aspect-fill image, a title and a progress ring.
    for (int i = 0; i < kTiles; ++i) {
        // Six columns and four rows: i = 7 gives column 1, row 1, at (71, 490).
        const CGRect frame{8.0 + (i % 6) * 63, 400.0 + (i / 6) * 90, 58, 58};
        auto tile = UIImageView::make(frame);
        tile->setImage(image);
        tile->setContentMode(UIViewContentMode::scaleAspectFill);
        tile->setClipsToBounds(true);
        tile->layer()->setCornerRadius(6);
        auto ring = CAShapeLayer::make();
        ring->setFrame({20.5, 20.5, 17, 17});
        CGMutablePath path;
        // The path is a full circle starting at the top. strokeEnd cuts it to 0.6, which the
        // reference gets by shortening the arc itself.
        path.addArcCenter({8.5, 8.5}, 7.5, -M_PI / 2, 3 * M_PI / 2, true);
        ring->path = path;
        ring->fillColor = std::nullopt;
        ring->strokeColor = CGColor{0, 122 / 255.0, 1, 1};
        ring->lineWidth = 2;
        ring->strokeEnd = 0.6;
        tile->layer()->addSublayer(ring);
        auto title = UILabel::make({frame.minX(), frame.maxY() + 4, 58, 14});
        title->setFont(UIFont::systemFontOfSize(11));
        title->setText("Material " + std::to_string(i));
        s.root->addSubview(tile);
        // The title goes on the root, not the tile: it lies 4 points below the tile, where the
        // tile's clipping would hide it.
        s.root->addSubview(title);
        s.primitives.push_back({Primitive::image, frame, 6, 0, 1, {}, "", 0});
        s.primitives.push_back({Primitive::ring, {frame.minX() + 20.5, frame.minY() + 20.5, 17, 17}, 7.5, 2, 0.6,
                                {0, 122 / 255.0, 1, 1}, "", 0});
        s.primitives.push_back({Primitive::text, {frame.minX(), frame.maxY() + 4, 58, 14}, 0, 0, 1, {0, 0, 0, 1},
                                "Material " + std::to_string(i), 11});
    }
    return s;
}

void roundedRect(cairo_t* cr, const CGRect& r, CGFloat radius) {
    const double x = r.minX(), y = r.minY(), w = r.width(), h = r.height();
    // Starts a separate subpath, so the first arc is not joined by a line to an earlier point and
    // two calls can build one path, as the border case needs. A radius of 0 shrinks the arcs to
    // corner points and leaves a plain rectangle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - radius, y + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, x + w - radius, y + h - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, x + radius, y + h - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, x + radius, y + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void drawReference(cairo_t* cr, const std::vector<Primitive>& list) {
    for (const Primitive& p : list) {
        switch (p.kind) {
            case Primitive::roundedFill:
                roundedRect(cr, p.rect, p.radius);
                cairo_set_source_rgba(cr, p.color.red(), p.color.green(), p.color.blue(), p.color.alpha());
                cairo_fill(cr);
                break;
            case Primitive::border:
                roundedRect(cr, p.rect, p.radius);
                // The inner outline is inset by the border's width and its radius shrinks as much,
                // here from 4 to 2, which keeps the band evenly thick round the corners.
                roundedRect(cr, p.rect.insetBy(p.width, p.width), p.radius - p.width);
                // Both outlines run the same way round, so the winding rule would fill the middle
                // too. Even-odd leaves just the band between them, and the rule is put back
                // afterwards because it stays set on the context.
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_set_source_rgba(cr, 0, 0, 0, 1);
                cairo_fill(cr);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
                break;
            case Primitive::image: {
                const CGImage& bitmap = tileBitmap();
                cairo_save(cr);
                roundedRect(cr, p.rect, p.radius);
                cairo_clip(cr);
                // The larger ratio makes the image cover the tile: max(58 / 128, 58 / 96) is about
                // 0.604, so it is about 77 points wide and the clip cuts nearly 10 from each side.
                const double s = std::max(p.rect.width() / bitmap.width(), p.rect.height() / bitmap.height());
                cairo_translate(cr, p.rect.midX() - bitmap.width() * s / 2, p.rect.midY() - bitmap.height() * s / 2);
                cairo_scale(cr, s, s);
                // Set after the translate and scale, since Cairo fixes a source to the transform
                // in force when it is set. The filter belongs to this source, so it has to follow.
                cairo_set_source_surface(cr, bitmap.cairoSurface(), 0, 0);
                cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
                cairo_paint(cr);
                cairo_restore(cr);
                break;
            }
            case Primitive::ring:
                // Drops any current point left by earlier drawing, such as a text's move;
                // otherwise the arc would begin with a line from there.
                cairo_new_path(cr);
                // With a fraction of 0.6 the arc runs 216 degrees clockwise from the top.
                cairo_arc(cr, p.rect.midX(), p.rect.midY(), p.radius, -M_PI / 2, -M_PI / 2 + 2 * M_PI * p.fraction);
                cairo_set_line_width(cr, p.width);
                cairo_set_source_rgba(cr, p.color.red(), p.color.green(), p.color.blue(), 1);
                cairo_stroke(cr);
                break;
            case Primitive::text: {
                // The layout is made and freed for each text in each frame, so the reference pays
                // for text layout every time, as the tree does in BM_RenderTree.
                PangoLayout* layout = pango_cairo_create_layout(cr);
                PangoFontDescription* font = pango_font_description_from_string("DejaVu Sans");
                // An absolute size is in the context's units and not scaled by the font
                // resolution, so 8 means 8 of the scene's points.
                pango_font_description_set_absolute_size(font, p.fontSize * PANGO_SCALE);
                pango_layout_set_font_description(layout, font);
                pango_layout_set_text(layout, p.string.c_str(), -1);
                // Ellipsizing takes effect only with a width set, and Pango wants it in its own
                // units, hence the factor.
                pango_layout_set_width(layout, static_cast<int>(p.rect.width() * PANGO_SCALE));
                pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
                cairo_move_to(cr, p.rect.minX(), p.rect.minY());
                cairo_set_source_rgba(cr, p.color.red(), p.color.green(), p.color.blue(), 1);
                pango_cairo_show_layout(cr, layout);
                pango_font_description_free(font);
                g_object_unref(layout);
                break;
            }
        }
    }
}

// Walks the whole tree, since the chips' labels are two levels below the root. It reaches 64 chip
// labels and 24 titles.
void markLabels(UIView& view) {
    if (dynamic_cast<UILabel*>(&view)) view.setNeedsDisplay();
    for (auto& child : view.subviews()) markLabels(*child);
}

// The whole frame: labels are displayed again each time, like the reference lays out text.
void BM_RenderTree(benchmark::State& state) {
    Scene scene = makeScene();
    for (auto _ : state) {
        markLabels(*scene.root);
        auto image = render(scene.root, kScale);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RenderTree)->Unit(benchmark::kMillisecond);

// Steady state: nothing to display again, only compositing.
void BM_RenderTreeDisplayed(benchmark::State& state) {
    Scene scene = makeScene();
    for (auto _ : state) {
        auto image = render(scene.root, kScale);
        benchmark::DoNotOptimize(image);
    }
}
BENCHMARK(BM_RenderTreeDisplayed)->Unit(benchmark::kMillisecond);

void BM_ReferenceCairoPango(benchmark::State& state) {
    // Built outside the loop, so creating the views and the list is not timed.
    Scene scene = makeScene();
    for (auto _ : state) {
        // The surface is created and destroyed inside the loop, so its allocation and clearing
        // count towards the reference's time.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 390 * 3, 844 * 3);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, kScale, kScale);
        drawReference(cr, scene.primitives);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_ReferenceCairoPango)->Unit(benchmark::kMillisecond);

void BM_PNGEncode(benchmark::State& state) {
    Scene scene = makeScene();
    // Rendered once before the loop, which leaves the encoding as the timed work.
    auto image = render(scene.root, kScale);
    for (auto _ : state) {
        auto data = image->cgImage().pngData();
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_PNGEncode)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    RunLoop::main().bindToCurrentThread();
    UIScreen::main()->setScale(kScale);
    // The vector must outlive Initialize, which works on its pointers in place and lowers count as
    // it takes out the flags it knows.
    auto arguments = MedianReporter::repeatedByDefault(argc, argv);
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The keys are the benchmark functions' names, so renaming one means changing it here. A
    // filter on the command line can leave either out, and then no ratio is printed.
    const auto tree = reporter.milliseconds.find("BM_RenderTree");
    const auto reference = reporter.milliseconds.find("BM_ReferenceCairoPango");
    if (tree != reporter.milliseconds.end() && reference != reporter.milliseconds.end() && reference->second > 0)
        std::printf("ui_render ratio of medians (tree render / direct Cairo+Pango): %.2f (%.2f ms / %.2f ms, target <= 2)\n",
                    tree->second / reference->second, tree->second, reference->second);
    benchmark::Shutdown();
    return 0;
}
