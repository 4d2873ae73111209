/*
 * Renders the window models on Win32. MainForm is a resizable window with a group box holding a
 * read-only log edit, plus a status panel along the bottom. ClockForm is a topmost borderless
 * popup with a title and a status label on white. Both forms register the two classes once and
 * route line-list and caption listeners into Win32 text calls. Each mirrors its model through
 * Follow whenever the model changes. The main window keeps its MainForm pointer in GWLP_USERDATA,
 * so its procedure can pass timer ticks to the application and size changes to Layout.
 */
#include "ui/win32/Forms.h"

#include <algorithm>

#include "common/WinApi.h"

namespace quelvar::ui::win32 {
namespace {

constexpr wchar_t kMainClass[] = L"QuelvarTfmMain";
constexpr wchar_t kClockClass[] = L"QuelvarTfQuelVar";
constexpr UINT_PTR kTimerId = 1;
// How often the model timers are looked at; their own intervals decide.
constexpr UINT kTimerPeriodMs = 100;
constexpr int kPanelHeight = 28;
// Where the log view sits inside the group box, below its caption.
constexpr int kMemoLeft = 2;
constexpr int kMemoTop = 15;
constexpr int kMinClientWidth = 200;
constexpr int kMinClientHeight = 120;
// Resizable, so the log view can be made larger. The parent does not clip
// its children: the group box is transparent and relies on the parent's
// background under it.
constexpr DWORD kMainStyle = WS_OVERLAPPEDWINDOW;

// Relies on wchar_t holding UTF-16 on Windows; the pointer lives only as long as text, so each use
// passes it straight into a call.
const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

// A negative height asks for the character height in pixels; each form deletes its fonts in its
// destructor.
HFONT Font(const wchar_t* face, int pixels, bool bold) {
  return CreateFontW(-pixels, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face);
}

HWND Child(HWND parent, const wchar_t* kind, const wchar_t* text, DWORD style, int x, int y, int w,
           int h, HFONT font) {
  HWND child = CreateWindowExW(0, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return child;
}

}  // namespace

struct FormProcedures {
  static LRESULT CALLBACK Main(HWND window, UINT message, WPARAM w, LPARAM l) {
    // GWLP_USERDATA stays zero until the constructor stores the form after CreateWindowExW
    // returns, so messages sent during creation, such as WM_GETMINMAXINFO, see a null form; hence
    // each check.
    auto* form = reinterpret_cast<MainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_TIMER:
        // Each 100 ms tick goes to the application, where the model timers' own intervals decide
        // what runs.
        if (form && w == kTimerId) form->app_.TimerMessage();
        return 0;
      case WM_SIZE:
        if (form) form->Layout(LOWORD(l), HIWORD(l));
        return 0;
      case WM_GETMINMAXINFO: {
        // Small enough for any screen, large enough to keep the caption and
        // a few log lines readable.
        RECT smallest{0, 0, kMinClientWidth, kMinClientHeight};
        // The minimum track size is an outer size, so the 200 by 120 client rectangle is first
        // grown by the frame.
        AdjustWindowRectEx(&smallest, kMainStyle, FALSE, 0);
        auto* limits = reinterpret_cast<MINMAXINFO*>(l);
        limits->ptMinTrackSize.x = smallest.right - smallest.left;
        limits->ptMinTrackSize.y = smallest.bottom - smallest.top;
        return 0;
      }
      case WM_CTLCOLORSTATIC:
        // The group box does not paint the strip behind its caption itself:
        // it takes the window's face colour from here.
        if (form && reinterpret_cast<HWND>(l) == form->group_) {
          SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_BTNFACE));
          return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        }
        return DefWindowProcW(window, message, w, l);
      case WM_CLOSE:
        DestroyWindow(window);
        return 0;
      // Destroying the main window, whether through a close or through the destructor, posts the
      // quit message for the thread's message loop.
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
      default:
        return DefWindowProcW(window, message, w, l);
    }
  }
  static LRESULT CALLBACK Clock(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CTLCOLORSTATIC) {
      // Labels on the white panel.
      SetBkColor(reinterpret_cast<HDC>(w), RGB(255, 255, 255));
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    return DefWindowProcW(window, message, w, l);
  }
};

void RegisterFormClasses() {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW main{};
  main.cbSize = sizeof main;
  main.lpfnWndProc = FormProcedures::Main;
  main.hInstance = GetModuleHandleW(nullptr);
  main.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  // The system-colour index plus one is how Win32 names a system colour as a class brush.
  main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  main.lpszClassName = kMainClass;
  RegisterClassExW(&main);
  WNDCLASSEXW clock = main;
  clock.lpfnWndProc = FormProcedures::Clock;
  clock.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  clock.lpszClassName = kClockClass;
  RegisterClassExW(&clock);
  registered = true;
}

MainForm::MainForm(Window& model, TextList& log, Caption& status, Win32Application& app)
    : app_(app) {
  RegisterFormClasses();
  tahoma_ = Font(L"Tahoma", 11, false);
  memo_font_ = Font(L"Arial Rounded MT Bold", 11, false);

  // The model's size is the client area; the frame comes on top of it.
  RECT outer{0, 0, model.Width(), model.Height()};
  AdjustWindowRectEx(&outer, kMainStyle, FALSE, 0);
  window_ = CreateWindowExW(0, kMainClass, Wide(model.Caption()), kMainStyle, model.Left(),
                            model.Top(), outer.right - outer.left, outer.bottom - outer.top,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(tahoma_), FALSE);

  group_ = Child(window_, L"BUTTON", L"Hist\u00f3rico de comunica\u00e7\u00e3o", BS_GROUPBOX, 0, 0,
                 0, 0, tahoma_);
  memo_ = Child(window_, L"EDIT", L"",
                WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_BORDER, 0, 0, 0, 0,
                memo_font_);
  SendMessageW(memo_, EM_SETLIMITTEXT, 0, 0);  // no 32K cap on a long pass
  panel_ =
      Child(window_, L"STATIC", L"", SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN, 0, 0, 0, 0, tahoma_);
  // The children were made after the main window got its first size, so they are placed here.
  Layout(model.Width(), model.Height());

  // The listeners are set first, and then the lines already in the log are replayed.
  log.OnAdd([this](const std::u16string& line) { AppendLine(line); });
  log.OnClear([this] {
    SetWindowTextW(memo_, L"");
    memo_empty_ = true;
  });
  for (const auto& line : log.Lines()) AppendLine(line);
  status.OnChange([this](const std::u16string& text) { SetWindowTextW(panel_, Wide(text)); });
  // OnChange fires only on later Set calls, so the current text is shown now.
  SetWindowTextW(panel_, Wide(status.Get()));
  model.OnChange([this](const Window& changed) { Follow(changed); });

  app.SetMainWindow(window_);
  SetTimer(window_, kTimerId, kTimerPeriodMs, nullptr);
  // The main style has no WS_VISIBLE, so the window appears only once Follow sees the model
  // visible.
  Follow(model);
}

MainForm::~MainForm() {
  // After WM_CLOSE the window is already destroyed, which IsWindow reports.
  if (IsWindow(window_)) DestroyWindow(window_);
  DeleteObject(tahoma_);
  DeleteObject(memo_font_);
}

void MainForm::Layout(int width, int height) {
  // The status panel keeps its height along the bottom; the group box and
  // the log view in it take the rest.
  const int group_height = std::max(0, height - kPanelHeight);
  MoveWindow(group_, 0, 0, width, group_height, TRUE);
  MoveWindow(memo_, kMemoLeft, kMemoTop, std::max(0, width - 2 * kMemoLeft),
             std::max(0, group_height - kMemoTop - kMemoLeft), TRUE);
  MoveWindow(panel_, 0, group_height, width, kPanelHeight, TRUE);
}

void MainForm::AppendLine(const std::u16string& line) {
  // A multiline edit breaks lines on CR LF; only the first line after an empty view goes without
  // one.
  std::u16string text = memo_empty_ ? line : u"\r\n" + line;
  memo_empty_ = false;
  // Putting the caret at the end and replacing the empty selection appends the line without
  // resending the whole text; the view then scrolls to it.
  const LRESULT end = SendMessageW(memo_, WM_GETTEXTLENGTH, 0, 0);
  SendMessageW(memo_, EM_SETSEL, end, end);
  SendMessageW(memo_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(text)));
  SendMessageW(memo_, EM_SCROLLCARET, 0, 0);
}

void MainForm::Follow(const Window& model) {
  if (!IsWindow(window_)) return;
  RECT r;
  GetWindowRect(window_, &r);
  // GetWindowRect gives the outer window's screen position; the window is moved only when that
  // differs from the model.
  if (r.left != model.Left() || r.top != model.Top()) {
    SetWindowPos(window_, nullptr, model.Left(), model.Top(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const bool visible = IsWindowVisible(window_) != FALSE;
  if (visible != model.Visible()) ShowWindow(window_, model.Visible() ? SW_SHOW : SW_HIDE);
  // Each Repaint on the model bumps its counter; RDW_UPDATENOW paints the window and its children
  // before returning, so new text shows while the thread stays busy.
  if (model.RepaintCount() != repaints_seen_) {
    repaints_seen_ = model.RepaintCount();
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

void ClockForm::Attach(Window& model, Caption& status) {
  // The form has no owner but the model: the model's OnDestroy deletes it after the model's own
  // members are gone.
  auto* form = new ClockForm(model, status);
  model.OnDestroy([form] { delete form; });
}

ClockForm::ClockForm(Window& model, Caption& status) {
  RegisterFormClasses();
  title_font_ = Font(L"Tahoma", 13, true);
  status_font_ = Font(L"Tahoma", 11, false);
  window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClockClass, Wide(model.Caption()),
                            WS_POPUP, model.Left(), model.Top(), model.Width(), model.Height(),
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  Child(window_, L"STATIC", L"Rel\u00f3gio Quel Var", 0, 8, -1, model.Width() - 16, 16,
        title_font_);
  status_ =
      Child(window_, L"STATIC", Wide(status.Get()), 0, 8, 15, model.Width() - 16, 14, status_font_);
  status.OnChange([this](const std::u16string& text) { SetWindowTextW(status_, Wide(text)); });
  model.OnChange([this](const Window& changed) { Follow(changed); });
  Follow(model);
}

ClockForm::~ClockForm() {
  // The model is going away: its captions no longer call us.
  if (IsWindow(window_)) DestroyWindow(window_);
  DeleteObject(title_font_);
  DeleteObject(status_font_);
}

void ClockForm::Follow(const Window& model) {
  // Unlike MainForm, it sets position, top-most order and visibility on every change without
  // comparing first.
  SetWindowPos(window_, HWND_TOPMOST, model.Left(), model.Top(), 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | (model.Visible() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  if (model.RepaintCount() != repaints_seen_) {
    repaints_seen_ = model.RepaintCount();
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

}  // namespace quelvar::ui::win32
