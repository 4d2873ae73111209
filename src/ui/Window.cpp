/*
 * Each mutator updates the state and then tells the one listener; Repaint only bumps a counter
 * that front ends compare.
 */
#include "ui/Window.h"

namespace quelvar::ui {

void Window::MoveTo(int left, int top) {
  left_ = left;
  top_ = top;
  Changed();
}

void Window::Show() {
  visible_ = true;
  Changed();
}

void Window::Hide() {
  visible_ = false;
  Changed();
}

void Window::Repaint() {
  ++repaints_;
  Changed();
}

void Window::Changed() {
  if (on_change_) on_change_(*this);
}

}  // namespace quelvar::ui
