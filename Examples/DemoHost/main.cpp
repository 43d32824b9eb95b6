// demo_host [--out DIR]: the libraries' worked example. Runs the editor, the picker, the
// configuration service, the task store and two utilities headless on built-in media and a
// loopback server, prints every callback as one "[Demo]" line and writes a picture of the
// screen after each step. Read DemoScript.cpp first; DemoHost.cpp is the host's side of the
// protocols. Exit status 1 when anything went wrong (an ERROR line says what).
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "DemoLog.h"
#include "DemoScript.h"
#include "Platform/Foundation/StandardFolders.h"

namespace {

int usage() {
    std::cerr << "usage: demo_host [--out DIR]\n";
    return 2;
}

// A new mkdtemp folder (mode 0700) under `parent`; empty when it cannot be made.
std::string makeTemporaryFolder(const std::string& parent, const std::string& prefix) {
    std::string pattern = parent + "/" + prefix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) return {};
    return buffer.data();
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--out" && i + 1 < argc) out = argv[++i];
        else return usage();
    }

    // The temporary folder as the platform knows it, before the demo replaces it.
    const std::string temporary = platform::StandardFolders::temporary();
    const std::string work = makeTemporaryFolder(temporary, "demo-host-work-");
    demo::DemoLog log(work);
    if (work.empty()) {
        log.error("could not make a working folder under " + temporary);
        return 1;
    }

    // --out is made when missing; an existing non-folder is refused. Nothing there is deleted.
    std::error_code error;
    if (out.empty()) {
        out = makeTemporaryFolder(temporary, "demo-host-pictures-");
        if (out.empty()) log.error("could not make a pictures folder under " + temporary);
    } else if (std::filesystem::exists(std::filesystem::symlink_status(out, error)) &&
               !std::filesystem::is_directory(out, error)) {
        log.error("--out " + out + " exists and is not a folder");
        out.clear();
    } else {
        std::filesystem::create_directories(out, error);
        if (error) {
            log.error("could not make --out " + out);
            out.clear();
        }
    }

    bool ok = false;
    if (!out.empty()) {
        out = std::filesystem::absolute(out).lexically_normal().string();
        demo::DemoScript script(log, work, out);
        ok = script.run();
    }

    // The working folder goes without following links (remove_all removes a link, not its
    // target).
    std::filesystem::remove_all(work, error);
    if (error) log.error("could not remove the working folder");
    if (!out.empty()) log.print("pictures:", out);
    return ok && !log.hadError() ? 0 : 1;
}
