#pragma once

#include "Require.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace nelumo::fuzz {

// The folder in which a target keeps the files it reads and writes: made once per process,
// in memory where the machine offers a memory file system (a target writes at every input,
// and a saved file is synced), and removed when the process ends normally.
class ScratchFolder {
public:
    static const std::string& Path() {
        static const ScratchFolder folder;
        return folder.path_;
    }
    static std::string File(const std::string& name) { return Path() + "/" + name; }

    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

private:
    ScratchFolder() {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::path base = "/dev/shm";
        if (!fs::is_directory(base, error) || ::access(base.c_str(), W_OK) != 0) {
            base = fs::temp_directory_path(error);
        }
        std::string pattern = (base / "nelumo-fuzz-XXXXXX").string();
        Require(::mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    std::string path_;
};

} // namespace nelumo::fuzz
