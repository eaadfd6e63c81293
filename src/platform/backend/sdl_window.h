#pragma once
// The desktop backend: an SDL2 window with an OpenGL 3.3 core context (GLES 3.0
// where only that is offered), mouse, first-touch and key input, and pause on
// minimise or when the system sends the app to the background. With
// BackendConfig::offscreen it uses SDL's offscreen video driver, which renders
// on Mesa's software rasteriser without any display.
//
// SDL types stay out of this header so that nothing outside the platform
// library ever sees them.
#include <cstdint>

#include "platform/backend/app_backend.h"
#include "platform/backend/touch_pointer.h"
#include "platform/input/input.h"

struct SDL_Window;

namespace eng {

class SdlWindow final : public AppBackend {
public:
    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool init(const BackendConfig& config, std::string& error) override;
    void pollEvents(BackendEvents& events) override;
    void swap() override;
    void shutdown() override;

private:
    // The engine's name for an SDL key code; KeyCode::None for keys the game
    // has no name for.
    static KeyCode keyCodeFromSdl(int32_t sdlKey);
    void updateDrawableSize();
    Vec2 windowPointToScreen(int x, int y) const;
    Vec2 touchToScreen(float x, float y) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;  // SDL_GLContext
    bool sdlStarted_ = false;
    bool offscreen_ = false;
    bool vsync_ = false;
    uint64_t lastSwapTicks_ = 0;
    int windowW_ = 0, windowH_ = 0;
    TouchPointer touch_;
};

}  // namespace eng
