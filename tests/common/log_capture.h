/*
 * Installs a callback with eng::Debug that copies the log lines it is handed into `lines`, in
 * arrival order, and takes it out again on destruction. The queries search that list by whole
 * text, channel or substring.
 */
#pragma once
// Collects debug log lines for the lifetime of the object.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/log.h"

namespace gstest {

struct LogCapture {
    struct Line {
        eng::LogChannel channel;
        std::string text;
    };
    std::vector<Line> lines;

    LogCapture() {
        // The callback holds `this`, so the object must not move while capturing. The text arrives
        // as a view, hence the copy into a string.
        eng::Debug::SetCapture([this](eng::LogChannel c, std::string_view t) { lines.push_back({c, std::string(t)}); });
    }
    ~LogCapture() { eng::Debug::SetCapture({}); }

    int count(const std::string& text) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return l.text == text; }));
    }
    int countChannel(eng::LogChannel c) const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const Line& l) { return l.channel == c; }));
    }
    bool contains(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.text.find(part) != std::string::npos; });
    }
};

}  // namespace gstest
