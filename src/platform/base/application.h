#pragma once
// Facts about the running application that components may ask.
namespace eng {

struct Application {
    // True while the game runs its frame loop; false for authoring actions run
    // from the command line (such as clearing saves).
    static inline bool isPlaying = false;
};

}  // namespace eng
