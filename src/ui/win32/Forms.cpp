#include "ui/win32/Forms.h"

#include "common/WinApi.h"

namespace quelvar::ui::win32 {
namespace {

constexpr wchar_t kMainClass[] = L"QuelvarTfmMain";
constexpr wchar_t kClockClass[] = L"QuelvarTfQuelVar";
constexpr UINT_PTR kTimerId = 1;
// How often the model timers are looked at; their own intervals decide.
constexpr UINT kTimerPeriodMs = 100;
constexpr int kPanelHeight = 28;

const wchar_t* Wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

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
    auto* form = reinterpret_cast<MainForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
      case WM_TIMER:
        if (form && w == kTimerId) form->app_.TimerMessage();
        return 0;
      case WM_CLOSE:
        DestroyWindow(window);
        return 0;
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
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  RECT outer{0, 0, model.Width(), model.Height()};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  window_ = CreateWindowExW(0, kMainClass, Wide(model.Caption()), style, model.Left(), model.Top(),
                            outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(tahoma_), FALSE);

  const int width = model.Width();
  const int group_height = model.Height() - kPanelHeight;
  group_ = Child(window_, L"BUTTON", L"Hist\u00f3rico de comunica\u00e7\u00e3o", BS_GROUPBOX, 0, 0,
                 width, group_height, tahoma_);
  memo_ = Child(window_, L"EDIT", L"",
                WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_BORDER, 2, 15,
                width - 4, group_height - 17, memo_font_);
  SendMessageW(memo_, EM_SETLIMITTEXT, 0, 0);  // no 32K cap on a long pass
  panel_ = Child(window_, L"STATIC", L"", SS_CENTER | SS_CENTERIMAGE | SS_SUNKEN, 0, group_height,
                 width, kPanelHeight, tahoma_);

  log.OnAdd([this](const std::u16string& line) { AppendLine(line); });
  log.OnClear([this] {
    SetWindowTextW(memo_, L"");
    memo_empty_ = true;
  });
  for (const auto& line : log.Lines()) AppendLine(line);
  status.OnChange([this](const std::u16string& text) { SetWindowTextW(panel_, Wide(text)); });
  SetWindowTextW(panel_, Wide(status.Get()));
  model.OnChange([this](const Window& changed) { Follow(changed); });

  app.SetMainWindow(window_);
  SetTimer(window_, kTimerId, kTimerPeriodMs, nullptr);
  Follow(model);
}

MainForm::~MainForm() {
  if (IsWindow(window_)) DestroyWindow(window_);
  DeleteObject(tahoma_);
  DeleteObject(memo_font_);
}

void MainForm::AppendLine(const std::u16string& line) {
  std::u16string text = memo_empty_ ? line : u"\r\n" + line;
  memo_empty_ = false;
  const LRESULT end = SendMessageW(memo_, WM_GETTEXTLENGTH, 0, 0);
  SendMessageW(memo_, EM_SETSEL, end, end);
  SendMessageW(memo_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(text)));
  SendMessageW(memo_, EM_SCROLLCARET, 0, 0);
}

void MainForm::Follow(const Window& model) {
  if (!IsWindow(window_)) return;
  RECT r;
  GetWindowRect(window_, &r);
  if (r.left != model.Left() || r.top != model.Top()) {
    SetWindowPos(window_, nullptr, model.Left(), model.Top(), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  const bool visible = IsWindowVisible(window_) != FALSE;
  if (visible != model.Visible()) ShowWindow(window_, model.Visible() ? SW_SHOW : SW_HIDE);
  if (model.RepaintCount() != repaints_seen_) {
    repaints_seen_ = model.RepaintCount();
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

void ClockForm::Attach(Window& model, Caption& status) {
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
  SetWindowPos(window_, HWND_TOPMOST, model.Left(), model.Top(), 0, 0,
               SWP_NOSIZE | SWP_NOACTIVATE | (model.Visible() ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  if (model.RepaintCount() != repaints_seen_) {
    repaints_seen_ = model.RepaintCount();
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

}  // namespace quelvar::ui::win32
