#include "platform/backends/sdl/sdl_window.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/core/log.h"

namespace gc {

SdlWindow::~SdlWindow() {
  // Released in reverse order of creation: the context, its window, then the video subsystem.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (window_ || context_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlWindow::displayAvailable() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

bool SdlWindow::open(const WindowOptions& o) {
  // The driver is chosen when the video subsystem starts, so this hint must precede
  // SDL_InitSubSystem.
  if (o.offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  fullscreen_ = o.fullscreen;
  // OpenGL ES 2.0 first; desktop GL 2.1 where a driver has no ES.
  const int attempts[2][3] = {{SDL_GL_CONTEXT_PROFILE_ES, 2, 0}, {0, 2, 1}};
  // SDL reads the GL attributes when it creates a window, so each attempt sets them first and
  // makes a new window; one whose context failed is destroyed before the next try.
  for (auto& a : attempts) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a[0]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a[1]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a[2]);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                               o.height, flags);
    if (!window_) continue;
    context_ = SDL_GL_CreateContext(window_);
    if (context_) break;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!window_ || !context_) {
    error_ = std::string("cannot open a window with OpenGL ES 2.0: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  SDL_GL_SetSwapInterval(o.offscreen ? 0 : 1);
  updateSize();
  return true;
}

void SdlWindow::updateSize() {
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  SDL_GetWindowSize(window_, &windowW_, &windowH_);
  // toPixels() divides by these, so they never drop below 1.
  if (windowW_ <= 0) windowW_ = 1;
  if (windowH_ <= 0) windowH_ = 1;
}

Vec2 SdlWindow::toPixels(int x, int y) const {
  // Window points, origin top left, to drawable pixels, origin bottom left.
  float sx = float(width_) / windowW_, sy = float(height_) / windowH_;
  // With a 1280x720 window and a 2560x1440 drawable both scales are 2, so point (100, 50) becomes
  // pixel (200, 1340).
  return {x * sx, height_ - y * sy};
}

void SdlWindow::toggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  updateSize();
}

bool SdlWindow::pollEvents(Input& in) {
  SDL_Event e;
  bool open = true;
  bool extraChanged = false;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            updateSize();
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
            focused_ = false;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED:
            focused_ = true;
            break;
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        // Kept because motion events pass it on, which makes a drag stay pressed between button
        // events.
        mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
        in.feedPointer(toPixels(e.button.x, e.button.y), mouseDown_);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || pointerFinger_ >= 0) break;
        in.feedPointer(toPixels(e.motion.x, e.motion.y), mouseDown_);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // SDL gives finger positions as fractions of the window from the top left: (0.25, 0.25) on
        // a 1920x1080 drawable becomes (480, 810).
        Vec2 p{e.tfinger.x * width_, (1 - e.tfinger.y) * height_};
        bool down = e.type != SDL_FINGERUP;
        // Only a new touch can claim the pointer. When the pointer finger lifts, fingers already
        // down stay extras, so the pointer does not jump to one of them.
        if (pointerFinger_ < 0 && e.type == SDL_FINGERDOWN) pointerFinger_ = e.tfinger.fingerId;
        if (e.tfinger.fingerId == pointerFinger_) {
          in.feedPointer(p, down, true);
          if (!down) pointerFinger_ = -1;
        } else {
          if (down)
            extra_[e.tfinger.fingerId] = p;
          else
            extra_.erase(e.tfinger.fingerId);
          extraChanged = true;
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        SDL_Keycode k = e.key.keysym.sym;
        // Codes 32 to 126 are printable ASCII and fit a char. F11 is used up here, and its repeats
        // are ignored so that holding it toggles once.
        if (k == SDLK_ESCAPE || k == SDLK_AC_BACK)
          in.feedBack(down);
        else if (k == SDLK_F11 && down && !e.key.repeat)
          toggleFullscreen();
        else if (k >= 32 && k < 127)
          in.feedKey(char(k), down);
        break;
      }
      default:
        break;
    }
  }
  // Sends the whole set, which is empty once the last extra finger has lifted.
  if (extraChanged) {
    std::vector<Vec2> extra;
    for (auto& [id, p] : extra_) extra.push_back(p);
    in.feedExtraTouches(std::move(extra));
  }
  SDL_ShowCursor(in.cursorVisible ? SDL_ENABLE : SDL_DISABLE);
  return open;
}

void SdlWindow::present() {
  // The frame's commands go to the driver now. A swap of the offscreen driver's surface
  // shows nothing and flushes nothing, and without this the driver kept every frame's
  // commands queued, with the vertex data and uploads they name (gigabytes over a path).
  glFlush();
  SDL_GL_SwapWindow(window_);
}

}  // namespace gc
