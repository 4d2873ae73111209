/*
 * Builds the Win32 forms over the platform-neutral Window, TextList and Caption models and reads
 * the result back through the window system: titles, sizes, positions, styles and child controls.
 * TextOf and ChildOfClass fetch a control's text and the n-th child of a class. ChildRect maps a
 * child into its parent's client coordinates for the layout checks. Each test changes a model and
 * then looks at the native window, so model changes are seen to reach the screen without calls on
 * the form itself. Without a DISPLAY the fixture skips every test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/WinApi.h"
#include "ui/EventLoop.h"
#include "ui/TextList.h"
#include "ui/VirtualClock.h"
#include "ui/Window.h"
#include "ui/win32/Forms.h"
#include "ui/win32/Win32Application.h"

namespace quelvar::ui::win32 {
namespace {

std::wstring TextOf(HWND window) {
  // GetWindowTextLengthW sizes the string, and the count passed is one larger so the terminating
  // null has room and no character is cut.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)), L'\0');
  GetWindowTextW(window, text.data(), static_cast<int>(text.size() + 1));
  return text;
}

HWND ChildOfClass(HWND parent, const wchar_t* kind, int index = 0) {
  HWND child = nullptr;
  // Each FindWindowExW call resumes after the previous match, so index 1 yields the second child
  // of that class.
  for (int i = 0; i <= index; ++i) child = FindWindowExW(parent, child, kind, nullptr);
  return child;
}

// The main window and the clock window as the operator sees them, read back
// through the window system itself.
class FormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Wine draws windows only on an X display; without one there is nothing
    // to read back.
    if (GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0) GTEST_SKIP() << "no display";
  }
  VirtualClock clock_;
  EventLoop loop_{clock_};
  Win32Application app_{clock_, loop_};
};

TEST_F(FormsTest, MainWindowFollowsItsModel) {
  Window model(u"Comunica\u00e7\u00e3o Quelvar", 330, 300);
  model.MoveTo(1254, 211);
  TextList log;
  Caption status;
  MainForm form(model, log, status, app_);
  HWND window = form.Handle();

  EXPECT_EQ(TextOf(window), L"Comunica\u00e7\u00e3o Quelvar");
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right - client.left, 330);
  EXPECT_EQ(client.bottom - client.top, 300);
  RECT outer;
  GetWindowRect(window, &outer);
  EXPECT_EQ(outer.left, 1254);
  EXPECT_EQ(outer.top, 211);
  EXPECT_FALSE(IsWindowVisible(window));
  model.Show();
  EXPECT_TRUE(IsWindowVisible(window));

  HWND group = ChildOfClass(window, L"Button");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(TextOf(group), L"Hist\u00f3rico de comunica\u00e7\u00e3o");
  HWND memo = ChildOfClass(window, L"Edit");
  ASSERT_NE(memo, nullptr);
  EXPECT_TRUE(GetWindowLongW(memo, GWL_STYLE) & WS_VSCROLL);
  HWND panel = ChildOfClass(window, L"Static");
  RECT panel_rect;  // outer: the sunken edge is part of the 28 pixels
  GetWindowRect(panel, &panel_rect);
  EXPECT_EQ(panel_rect.bottom - panel_rect.top, 28);

  // Lines arrive one by one, a long pass does not hit the edit's default cap,
  // and clearing starts the view afresh.
  log.Add(u"14:05:09,123 - Verificando: 1 - Portaria");
  std::u16string longa(40000, u'x');
  log.Add(longa);
  log.Add(u"14:05:10,001 - Tudo sincronizado");
  const std::wstring shown = TextOf(memo);
  EXPECT_EQ(shown.substr(0, 41), L"14:05:09,123 - Verificando: 1 - Portaria\r");
  // The total is 40 characters of the first line, its CR LF, the 40000 x's, another CR LF and the
  // 32-character last line: 40076 in all. Lines are therefore joined by CR LF, with none after the
  // last.
  EXPECT_EQ(shown.size(), 40u + 2 + 40000 + 2 + 32);
  EXPECT_EQ(shown.substr(shown.size() - 32), L"14:05:10,001 - Tudo sincronizado");
  log.Clear();
  log.Add(u"nova");
  // After Clear the earlier text is gone entirely, not kept above the new line.
  EXPECT_EQ(TextOf(memo), L"nova");

  status.Set(u"Coletando NSR 42");
  EXPECT_EQ(TextOf(panel), L"Coletando NSR 42");
}

// Client rectangle of a child, in its parent's client coordinates.
RECT ChildRect(HWND parent, HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  // The rectangle's two corners are mapped as two POINTs from screen coordinates into the parent's
  // client coordinates.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST_F(FormsTest, MainWindowResizesWithTheLogViewFollowing) {
  Window model(u"Comunica\u00e7\u00e3o Quelvar", 330, 300);
  TextList log;
  Caption status;
  MainForm form(model, log, status, app_);
  HWND window = form.Handle();
  model.Show();
  ASSERT_TRUE(GetWindowLongW(window, GWL_STYLE) & WS_THICKFRAME);
  HWND memo = ChildOfClass(window, L"Edit");
  HWND panel = ChildOfClass(window, L"Static");
  HWND group = ChildOfClass(window, L"Button");

  struct Size {
    int width, height;
  };
  for (const Size size : {Size{800, 600}, Size{330, 300}, Size{500, 200}}) {
    RECT outer{0, 0, size.width, size.height};
    // Turns the wanted client size into the outer size for this window's style, with no menu and
    // no extended style, so the client area comes out exactly at the size asked for.
    AdjustWindowRectEx(&outer, GetWindowLongW(window, GWL_STYLE), FALSE, 0);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    GetClientRect(window, &client);
    ASSERT_EQ(client.right, size.width);
    ASSERT_EQ(client.bottom, size.height);

    const RECT p = ChildRect(window, panel);
    EXPECT_EQ(p.bottom, size.height) << size.width << "x" << size.height;
    EXPECT_EQ(p.bottom - p.top, 28);
    EXPECT_EQ(p.right - p.left, size.width);
    const RECT g = ChildRect(window, group);
    EXPECT_EQ(g.bottom, p.top);
    EXPECT_EQ(g.right, size.width);
    // The log view fills the group box below its caption, 2 pixels in.
    const RECT m = ChildRect(window, memo);
    EXPECT_EQ(m.left, 2);
    EXPECT_EQ(m.top, 15);
    // For 800x600, the panel spans rows 572 to 600, the group ends at 572, and the log view runs
    // from (2,15) to (798,570).
    EXPECT_EQ(m.right, size.width - 2);
    EXPECT_EQ(m.bottom, p.top - 2);
  }
}

TEST_F(FormsTest, ClockWindowIsBorderlessOnTopAndGoesWithItsModel) {
  auto model = std::make_unique<Window>(u"fQuelVar", 234, 33);
  Caption lbStatus(u"Comunicando...");
  ClockForm::Attach(*model, lbStatus);
  // Attach creates the native window itself, so the test finds it by class name and title.
  HWND window = FindWindowW(L"QuelvarTfQuelVar", L"fQuelVar");
  ASSERT_NE(window, nullptr);

  const LONG style = GetWindowLongW(window, GWL_STYLE);
  EXPECT_FALSE(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER));
  EXPECT_TRUE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST);
  RECT r;
  GetWindowRect(window, &r);
  EXPECT_EQ(r.right - r.left, 234);
  EXPECT_EQ(r.bottom - r.top, 33);

  model->MoveTo(300, 200);
  model->Show();
  GetWindowRect(window, &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 200);
  EXPECT_TRUE(IsWindowVisible(window));

  HWND title = ChildOfClass(window, L"Static", 0);
  HWND status = ChildOfClass(window, L"Static", 1);
  EXPECT_EQ(TextOf(title), L"Rel\u00f3gio Quel Var");
  EXPECT_EQ(TextOf(status), L"Comunicando...");
  lbStatus.Set(u"Aguarde..");
  model->Repaint();
  EXPECT_EQ(TextOf(status), L"Aguarde..");

  // Close only hides the native window; it is destroyed when the model object is.
  model->Close();
  EXPECT_FALSE(IsWindowVisible(window));
  model.reset();
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
}  // namespace quelvar::ui::win32
