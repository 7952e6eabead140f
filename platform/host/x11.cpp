// The live window on an X display: a thread copies the screen into it and
// turns its mouse and key events into driver input.
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>

#include "win16.h"
#include "win16/host.h"
#include "win16/task.h"
#if __has_include("win16/display.h")
#include "win16/display.h"
#define WIN16_HAVE_DISPLAY 1
#endif

// X's headers come last: their macros (None, Bool ...) clash with names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace win16::host {
namespace {

// Letters, digits and F1 to F12 each have consecutive keysyms, so the distance from the first
// gives the key: XK_c is 2 past XK_a and becomes 'C'. Both cases of a letter share one key. 0
// means the key has no mapping, and Handle then drops it.
BYTE VirtualKey(KeySym sym) {
  if (sym >= XK_a && sym <= XK_z) return static_cast<BYTE>('A' + (sym - XK_a));
  if (sym >= XK_A && sym <= XK_Z) return static_cast<BYTE>('A' + (sym - XK_A));
  if (sym >= XK_0 && sym <= XK_9) return static_cast<BYTE>('0' + (sym - XK_0));
  if (sym >= XK_F1 && sym <= XK_F12) return static_cast<BYTE>(VK_F1 + (sym - XK_F1));
  switch (sym) {
    case XK_Return: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_BackSpace: return VK_BACK;
    case XK_Tab: return VK_TAB;
    case XK_space: return VK_SPACE;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R: return VK_MENU;
    case XK_Left: return VK_LEFT;
    case XK_Right: return VK_RIGHT;
    case XK_Up: return VK_UP;
    case XK_Down: return VK_DOWN;
    case XK_Home: return VK_HOME;
    case XK_End: return VK_END;
    case XK_Prior: return VK_PRIOR;
    case XK_Next: return VK_NEXT;
    case XK_Insert: return VK_INSERT;
    case XK_Delete: return VK_DELETE;
    case XK_aring:
    case XK_Aring: return 0xDD;
    case XK_adiaeresis:
    case XK_Adiaeresis: return 0xDE;
    case XK_odiaeresis:
    case XK_Odiaeresis: return 0xC0;
    case XK_comma: return 0xBC;
    case XK_period: return 0xBE;
    case XK_minus: return 0xBD;
    default: return 0;
  }
}

class X11Mirror : public Mirror {
 public:
  // Takes over the connection and closes it in the destructor.
  X11Mirror(Display* display, int width, int height) : display_(display), width_(width), height_(height) {
    int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, width, height, 0,
                                  BlackPixel(display_, screen), BlackPixel(display_, screen));
    XStoreName(display_, window_, "Kinoglyph");
    XSelectInput(display_, window_,
                 ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                     ButtonReleaseMask | PointerMotionMask);
    // Equal minimum and maximum ask the window manager for a fixed size, which keeps window and
    // screen coordinates the same.
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = width;
    hints.min_height = hints.max_height = height;
    XSetWMNormalHints(display_, window_, &hints);
    gc_ = XCreateGC(display_, window_, 0, nullptr);
    XMapWindow(display_, window_);
    XFlush(display_);
    pixels_.assign(static_cast<size_t>(width) * height * 4, 0);
    // Started last, because the loop uses the window, the graphics context and the pixel buffer at
    // once.
    thread_ = std::thread([this] { Loop(); });
  }

  ~X11Mirror() override {
    stop_ = true;
    // The thread may wait for the session to run its refresh.
    while (!finished_) {
      // A plain join could hang: the thread would wait for the session while the session waited
      // for the thread.
      kernel::RunUntilIdle();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (thread_.joinable()) thread_.join();
    // Freed only after the join, as the loop draws with these until it ends. The connection closes
    // last because the other two calls need it.
    XFreeGC(display_, gc_);
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
  }

  // Runs in the session, handed over by Loop. The screen is read before the lock is taken, so the
  // lock covers only the copying.
  void Refresh() override {
    std::string rgb;
#ifdef WIN16_HAVE_DISPLAY
    display::ReadScreenRgb(&rgb, true);
#endif
    std::lock_guard lock(mutex_);
    size_t n = static_cast<size_t>(width_) * height_;
    // A picture that is too short, or empty when there is no display header, leaves the old pixels
    // and the flag as they were.
    if (rgb.size() < n * 3) return;
    for (size_t i = 0; i < n; ++i) {
      // From red, green, blue to blue, green, red and a spare byte: 11 22 33 becomes 33 22 11 00,
      // which a little-endian 32-bit pixel reads as 0x112233.
      pixels_[4 * i + 0] = static_cast<char>(rgb[3 * i + 2]);
      pixels_[4 * i + 1] = static_cast<char>(rgb[3 * i + 1]);
      pixels_[4 * i + 2] = static_cast<char>(rgb[3 * i + 0]);
      pixels_[4 * i + 3] = 0;
    }
    dirty_ = true;
  }

  unsigned long WindowId() const override { return window_; }

 private:
  void Loop() {
    // One second in the past, so the first pass refreshes at once.
    auto last = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    while (!stop_) {
      // XNextEvent blocks on an empty queue, so it is called only while events are pending;
      // otherwise the loop could miss stop_.
      while (XPending(display_)) {
        XEvent e;
        XNextEvent(display_, &e);
        Handle(e);
      }
      auto now = std::chrono::steady_clock::now();
      // At most about 25 refreshes a second, while input is looked at every few milliseconds.
      if (now - last > std::chrono::milliseconds(40)) {
        last = now;
        kernel::RunInSession([this] { Refresh(); });
        Paint();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The last thing the thread does; the destructor keeps the session running until it sees this.
    finished_ = true;
  }

  void Paint() {
    std::lock_guard lock(mutex_);
    // Nothing is sent to the server unless a refresh or an expose has happened since the last
    // paint.
    if (!dirty_) return;
    dirty_ = false;
    Visual* visual = DefaultVisual(display_, DefaultScreen(display_));
    int depth = DefaultDepth(display_, DefaultScreen(display_));
    // The image borrows pixels_ instead of copying it, with rows of width * 4 bytes, so the lock
    // must be held until the image has been put.
    XImage* image = XCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, 0,
                                 pixels_.data(), static_cast<unsigned>(width_),
                                 static_cast<unsigned>(height_), 32, width_ * 4);
    if (!image) return;
    XPutImage(display_, window_, gc_, image, 0, 0, 0, 0, static_cast<unsigned>(width_),
              static_cast<unsigned>(height_));
    // XDestroyImage frees the data it finds, and this memory belongs to the vector.
    image->data = nullptr;  // the pixels are ours
    XDestroyImage(image);
    XFlush(display_);
  }

  void Handle(const XEvent& e) {
    switch (e.type) {
      case Expose: {
        std::lock_guard lock(mutex_);
        // The pixels are still right but the window has lost them, so the next Paint sends them
        // again.
        dirty_ = true;
        break;
      }
      case MotionNotify: {
        int x = e.xmotion.x, y = e.xmotion.y;
        // Input goes through the session because this is the mirror's thread. The lambda copies
        // plain values and doesn't refer to the event.
        kernel::RunInSession([x, y] { drivers::MouseInput(x, y, 0); });
        break;
      }
      case ButtonPress:
      case ButtonRelease: {
        bool down = e.type == ButtonPress;
        DWORD flag = 0;
        // X counts the middle button as 2 and the right one as 3.
        switch (e.xbutton.button) {
          case Button1: flag = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP; break;
          case Button2: flag = down ? MOUSEEVENTF_MIDDLEDOWN : MOUSEEVENTF_MIDDLEUP; break;
          case Button3: flag = down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP; break;
          // Other buttons, among them 4 and 5 that X uses for the wheel, are ignored.
          default: return;
        }
        int x = e.xbutton.x, y = e.xbutton.y;
        kernel::RunInSession([x, y, flag] { drivers::MouseInput(x, y, flag); });
        break;
      }
      case KeyPress:
      case KeyRelease: {
        // XLookupKeysym wants a pointer it may write through, and the event here is const.
        XKeyEvent key = e.xkey;
        // Index 0 is the key without Shift; Shift itself reaches the session as a key of its own.
        KeySym sym = XLookupKeysym(&key, 0);
        BYTE vk = VirtualKey(sym);
        if (!vk) return;
        bool up = e.type == KeyRelease;
        // X keycodes start at 8, so keycode 38 gives scan code 30. The test keeps smaller values
        // from wrapping.
        BYTE scan = static_cast<BYTE>(key.keycode > 8 ? key.keycode - 8 : 0);
        kernel::RunInSession([vk, scan, up] { drivers::KeyboardInput(vk, scan, up); });
        break;
      }
      default: break;
    }
  }

  Display* display_;
  int width_, height_;
  Window window_;
  GC gc_;
  std::vector<char> pixels_;
  // Guards pixels_ and dirty_, which the session writes in Refresh and the thread reads in Paint.
  std::mutex mutex_;
  bool dirty_ = false;
  // Atomic because one thread sets these two flags and the other reads them without the mutex.
  std::atomic<bool> stop_{false};
  std::atomic<bool> finished_{false};
  std::thread thread_;
};

}  // namespace

// Returns null if the display can't be opened; otherwise the mirror is already running.
std::unique_ptr<Mirror> OpenX11Mirror(const std::string& name, int width, int height) {
  static std::once_flag threads;
  // XInitThreads has to come before other Xlib calls, as the connection is used from two threads;
  // the flag limits it to once per process.
  std::call_once(threads, [] { XInitThreads(); });
  // With a null name Xlib takes the display from DISPLAY.
  Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (!display) return nullptr;
  return std::make_unique<X11Mirror>(display, width, height);
}

}  // namespace win16::host
