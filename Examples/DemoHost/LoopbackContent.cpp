/*
 * Draws a small set of background pictures, registers each with the loopback server and describes
 * them in a JSON document served beside them. The install step fills the material list first and
 * builds the document from it last, so the document names the files that were given routes. One
 * full picture goes behind a gate, which stays in the struct for the caller to open.
 */
#include "LoopbackContent.h"

#include <nlohmann/json.hpp>

#include "DemoMedia.h"

namespace demo {

std::string LoopbackContent::document() const {
    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
    for (const auto& material : materials) {
        // Only the last group is compared, so materials of one group must stay next to each other.
        // Warm, Warm, Cool gives two groups, but Warm, Cool, Warm would give three.
        if (groups.empty() || groups.back()["groupName"] != material.group) {
            groups.push_back({{"groupName", material.group}, {"imageList", nlohmann::ordered_json::array()}});
        }
        groups.back()["imageList"].push_back({{"srcFile", material.srcFile}, {"previewFile", material.previewFile}});
    }
    nlohmann::ordered_json root;
    root["version"] = kVersion;
    root["image"] = groups;
    return root.dump();
}

bool LoopbackContent::install(platform::LoopbackHTTPServer& server) {
    struct Group {
        const char* name;
        const char* folder;
        unsigned colours[3][2];
    };
    const Group groups[] = {
        {"Warm", "warm", {{0xd03020, 0xf0b040}, {0xe06080, 0xf0d0a0}, {0xa02040, 0xf08030}}},
        {"Cool", "cool", {{0x2040c0, 0x40d0e0}, {0x208060, 0xa0e0c0}, {0x402080, 0x60a0f0}}},
    };
    // Without this a second call would list every material twice in the document.
    materials.clear();
    for (const auto& group : groups) {
        for (int i = 0; i < 3; ++i) {
            const std::string stem = std::string("Background/") + group.name + "/" + group.folder + "_0" +
                                     std::to_string(i + 1);
            Material material{group.name, std::string(group.folder) + "-" + std::to_string(i + 1), stem + ".png",
                              stem + "_preview.png"};
            auto full = DemoMedia::drawnPNG(240, 240, group.colours[i][0], group.colours[i][1]);
            auto preview = DemoMedia::drawnPNG(60, 60, group.colours[i][0], group.colours[i][1]);
            // Leaves early with the routes and materials added so far still in place, and without
            // a document route.
            if (!full || !preview) return false;
            const std::string body(full->begin(), full->end());
            if (group.folder == std::string("warm") && i == 1) {
                // Half the file, then nothing until the script opens the gate.
                gatedSrcFile = material.srcFile;
                gate = server.addGated("/olvex/" + material.srcFile, body, body.size() / 2);
            } else {
                server.addBody("/olvex/" + material.srcFile, body, 200, "image/png");
            }
            server.addBody("/olvex/" + material.previewFile, std::string(preview->begin(), preview->end()), 200,
                           "image/png");
            // The move comes last because the routes above still read the paths from this object.
            materials.push_back(std::move(material));
        }
    }
    server.addBody(kDocumentPath, document(), 200, "application/json");
    return true;
}

}  // namespace demo
