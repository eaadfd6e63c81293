#pragma once
// Where the application keeps its persistent data (save file, analytics
// outbox). Set once at start-up from --data-dir or the platform default.
#include <string>

namespace eng {

struct AppPaths {
    static inline std::string persistentDataPath;
    static inline std::string assetsPath;
};

}  // namespace eng
