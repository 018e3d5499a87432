#pragma once

#include "platform/Desktop.h"

namespace nelumo {

// Opens files and addresses with the desktop's default programs (Qt's desktop services,
// which start them without a shell).
class QtDesktop : public Desktop {
public:
    bool OpenTextFile(const std::string& path) override;
    bool OpenUrl(const std::string& url) override;
};

} // namespace nelumo
