#pragma once

#include <functional>
#include <string>

namespace quelvar::ui {

// The model of a window: position, outer size, visibility and repaints. A
// front end listens and renders; tests read the state.
class Window {
 public:
  using Listener = std::function<void(const Window&)>;

  Window(std::u16string caption, int width, int height)
      : caption_(std::move(caption)), width_(width), height_(height) {}
  virtual ~Window() {
    if (on_destroy_) on_destroy_();
  }
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::u16string& Caption() const { return caption_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Visible() const { return visible_; }
  int RepaintCount() const { return repaints_; }

  void MoveTo(int left, int top);
  void Show();
  void Hide();
  // Closing a window hides it; it still exists until its owner frees it.
  void Close() { Hide(); }
  // Paints the window at once, so a blocked thread still shows its latest text.
  void Repaint();

  // One listener per window, set by the front end that renders it.
  void OnChange(Listener listener) { on_change_ = std::move(listener); }
  // Called as the window is freed (its members are already gone), so a
  // front end can drop what renders it.
  void OnDestroy(std::function<void()> listener) { on_destroy_ = std::move(listener); }

 private:
  void Changed();

  std::u16string caption_;
  int left_ = 0;
  int top_ = 0;
  int width_;
  int height_;
  bool visible_ = false;
  int repaints_ = 0;
  Listener on_change_;
  std::function<void()> on_destroy_;
};

}  // namespace quelvar::ui
