/*
 * Test doubles for the clock, desktop and file dialogs: each hands back a value the test sets
 * beforehand and records what the program asked for, so a test can check both.
 */
#pragma once

#include "platform/Clock.h"
#include "platform/Desktop.h"
#include "platform/FileDialogs.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace nelumo::test {

// A clock that shows whatever time the test sets.
class FakeClock : public Clock {
public:
    // Returns the field as it stands, so a test moves time by assigning to now.
    LocalTime Now() const override { return now; }
    LocalTime now{2006, 7, 4, 18, 5, 9};
};

// Records the files and addresses handed to the desktop.
class FakeDesktop : public Desktop {
public:
    bool OpenTextFile(const std::string& path) override {
        openedFiles.push_back(path);
        // Both opens return starts, so setting it false makes the desktop report a failed launch;
        // the path or address is recorded either way.
        return starts;
    }
    bool OpenUrl(const std::string& url) override {
        openedUrls.push_back(url);
        return starts;
    }
    std::vector<std::string> openedFiles, openedUrls;
    bool starts = true;
};

// Answers file dialogs from a queue (Cancel when empty) and records what they offered.
class FakeFileDialogs : public FileDialogs {
public:
    struct Asked {
        bool save;
        FileFilter filter;
        std::string offeredName;
        std::string defaultSuffix;
    };
    std::optional<std::string> OpenFile(const FileFilter& filter,
                                        const std::string& offeredName) override {
        // An open dialog takes no suffix, so it is recorded empty, and save tells the two kinds
        // apart in asked.
        return Answer(false, filter, offeredName, {});
    }
    std::optional<std::string> SaveFile(const FileFilter& filter, const std::string& offeredName,
                                        const std::string& defaultSuffix) override {
        return Answer(true, filter, offeredName, defaultSuffix);
    }
    std::vector<Asked> asked;
    std::deque<std::optional<std::string>> answers;

private:
    std::optional<std::string> Answer(bool save, const FileFilter& filter,
                                      const std::string& offeredName,
                                      const std::string& defaultSuffix) {
        // The request is recorded before the queue is checked, so a dialog answered Cancel by an
        // empty queue still appears in asked.
        asked.push_back(Asked{save, filter, offeredName, defaultSuffix});
        if (answers.empty())
            return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

} // namespace nelumo::test
