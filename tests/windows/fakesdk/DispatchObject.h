#pragma once

// A small automation object: methods registered by name, called through
// IDispatch. The test servers are built from it.

#include "common/WinApi.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace quelvar::fakesdk {

// The arguments of one call, in the caller's order (first to last), and a
// strict reader for each kind: a wrong VARTYPE throws ArgumentError.
class Arguments {
 public:
  explicit Arguments(const DISPPARAMS& params) : params_(params) {}
  size_t Count() const { return params_.cArgs; }
  std::u16string Text(size_t index) const;
  std::int32_t Integer(size_t index) const;
  bool Boolean(size_t index) const;

 private:
  const VARIANT& At(size_t index, VARTYPE expected) const;
  const DISPPARAMS& params_;
};

struct ArgumentError {
  UINT position;  // as Invoke reports it: counted from the last argument
};

// Thrown by a method to make Invoke answer DISP_E_EXCEPTION with a text.
struct MethodFailure {
  std::u16string description;
};

// Result setters for methods.
void SetInteger(VARIANT* result, std::int32_t value);
void SetText(VARIANT* result, const std::u16string& value);

class DispatchObject : public IDispatch {
 public:
  using Method = std::function<void(const Arguments&, VARIANT* result)>;

  // Registers a method; `arity` arguments exactly are accepted.
  void Add(std::u16string name, UINT arity, Method method);

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception,
                                   UINT* argument_error) override;

 protected:
  virtual ~DispatchObject() = default;

 private:
  struct Entry {
    std::u16string name;
    UINT arity;
    Method method;
  };
  std::vector<Entry> methods_;
  std::atomic<ULONG> references_{1};
};

}  // namespace quelvar::fakesdk
