#include "platform/backend/app_backend.h"

namespace eng {

void BackendEvents::notePause(bool paused) {
    // Repeats say nothing new: the world sends each change once anyway.
    if (pauseNoticeCount > 0 && pauseNotices[pauseNoticeCount - 1] == paused) return;
    if (pauseNoticeCount == kMaxPauseNotices) {
        // A burst of flips within one frame: keep the first ones and the final state.
        pauseNotices[kMaxPauseNotices - 1] = paused;
        return;
    }
    pauseNotices[pauseNoticeCount++] = paused;
}

}  // namespace eng
