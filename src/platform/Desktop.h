#pragma once

#include <string>

namespace nelumo {

// Hands files and addresses to the desktop's own programs. No shell is involved: the
// argument reaches the program as it is.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Opens a text file in the desktop's text editor; false when nothing could be started.
    virtual bool OpenTextFile(const std::string& path) = 0;
    // Opens a web address in the desktop's browser; false when nothing could be started.
    virtual bool OpenUrl(const std::string& url) = 0;
};

} // namespace nelumo
