#pragma once

// Late-bound calls on an automation object: methods found by name
// (GetIDsOfNames) and called through IDispatch::Invoke. Windows only.

#include "common/WinApi.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quelvar::sdk::com {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "BSTR text is UTF-16 on Windows");

// A message for SdkError: what failed, the HRESULT in hex and the system's
// text for it. UTF-8.
std::string DescribeHresult(std::string_view what, HRESULT hr);

// Owns one reference to a COM interface.
template <typename T>
class ComRef {
 public:
  ComRef() = default;
  explicit ComRef(T* adopted) : ptr_(adopted) {}
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& other) noexcept : ptr_(other.ptr_) { other.ptr_ = nullptr; }
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) {
      Reset();
      ptr_ = other.ptr_;
      other.ptr_ = nullptr;
    }
    return *this;
  }
  ~ComRef() { Reset(); }

  void Reset() {
    if (ptr_) ptr_->Release();
    ptr_ = nullptr;
  }
  T* Get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  // For out-parameters of creation functions.
  T** Receive() {
    Reset();
    return &ptr_;
  }

 private:
  T* ptr_ = nullptr;
};

// Owns one VARIANT and clears it (freeing a BSTR, releasing an object).
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  ~Variant() { VariantClear(&v_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* Get() { return &v_; }
  const VARIANT& operator*() const { return v_; }

 private:
  VARIANT v_;
};

// The argument kinds the clock SDK takes: wide text (BSTR), 32-bit integer
// (VT_I4) and the 16-bit Boolean (VARIANT_BOOL, true = -1).
using Argument = std::variant<std::u16string_view, std::int32_t, bool>;

// Calls methods of one automation object by name. Names are looked up once
// per object and kept. Every failure throws SdkError.
class DispatchCaller {
 public:
  // Takes its own reference to `object`.
  explicit DispatchCaller(IDispatch* object);

  // Calls the method and returns its result (VT_EMPTY for a method without).
  void Call(std::u16string_view name, const std::vector<Argument>& arguments, Variant& result);

  std::int32_t CallInteger(std::u16string_view name, const std::vector<Argument>& arguments);
  std::u16string CallText(std::u16string_view name, const std::vector<Argument>& arguments);
  void CallVoid(std::u16string_view name, const std::vector<Argument>& arguments);

 private:
  DISPID IdOf(std::u16string_view name);

  ComRef<IDispatch> object_;
  std::map<std::u16string, DISPID, std::less<>> ids_;
};

}  // namespace quelvar::sdk::com
