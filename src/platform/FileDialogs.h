#pragma once

#include <optional>
#include <string>

namespace nelumo {

// One filter of a file dialog: its name and the pattern it matches.
struct FileFilter {
    std::string name;    // e.g. "config File (*.cfg)"
    std::string pattern; // e.g. "*.cfg"
};

// The open and save file dialogs. Each returns the chosen full path, or nothing on Cancel.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // Only an existing file can be chosen.
    virtual std::optional<std::string> OpenFile(const FileFilter& filter,
                                                const std::string& offeredName) = 0;
    // Asks before an existing file is overwritten. A name typed without an extension gets
    // defaultSuffix (without its dot) before that question is asked.
    virtual std::optional<std::string> SaveFile(const FileFilter& filter,
                                                const std::string& offeredName,
                                                const std::string& defaultSuffix) = 0;
};

} // namespace nelumo
