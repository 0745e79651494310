// The window's SDL2 side is a module of its own (valomire-window.so), loaded when a window
// opens, so that a process that shows no window loads none of SDL2. Its one entry point
// gives the operations that need SDL.
#pragma once
#include <string>

#include "platform/window/window.h"

namespace valomire {

struct WindowFunctions {
    bool (*start)(WindowFrontEnd& window, bool squarePixels, std::string& problem);
    void (*stop)(WindowFrontEnd& window);
    void (*present)(WindowFrontEnd& window, const Screen& screen);
    void (*wait)(WindowFrontEnd& window, int milliseconds);
};

inline constexpr const char* windowModuleName = "valomire-window.so";

} // namespace valomire

extern "C" const valomire::WindowFunctions* valomireWindowFunctions();
