#pragma once
// What the demo's loopback server serves from memory in place of the content server: the
// background configuration document (a version above the shipped default's, two groups of
// three materials) and the material and preview PNGs it names. One material is held part-way
// at a gate so the picture of its download shows the ring. A real host talks to the real
// content server and serves nothing itself.
#include <memory>
#include <string>
#include <vector>

#include "Platform/Testing/LoopbackHTTPServer.h"

namespace demo {

struct LoopbackContent {
    static constexpr const char* kDocumentPath = "/olvex/Edit/Background/ImageBgConfig.json";
    static constexpr int kVersion = 7;

    struct Material {
        std::string group;
        std::string name;         // e.g. "warm-2"
        std::string srcFile;      // relative to the base URL
        std::string previewFile;  // relative to the base URL
    };
    std::vector<Material> materials;
    // The material held at the gate, and its gate.
    std::string gatedSrcFile;
    std::shared_ptr<platform::LoopbackHTTPServer::Gate> gate;

    // Registers every route on `server`; false when a picture cannot be drawn.
    bool install(platform::LoopbackHTTPServer& server);
    // The configuration document's JSON text.
    std::string document() const;
};

}  // namespace demo
