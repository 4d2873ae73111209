/*
 * Implements a minimal IDispatch whose methods are registered at run time with Add. Each method's
 * DISPID is its position in registration order plus one. GetIDsOfNames maps a name to that DISPID,
 * ignoring case. Invoke checks the DISPID, the call kind, named arguments and the argument count,
 * then runs the stored function with an Arguments view. A wrong argument type becomes
 * DISP_E_TYPEMISMATCH, and a MethodFailure becomes DISP_E_EXCEPTION carrying its text. The
 * reference count starts at one, and the object deletes itself when Release brings it to zero.
 */
#include "DispatchObject.h"

namespace quelvar::fakesdk {
namespace {

// Walks `a` while checking for the end of the null-terminated `b`, so a `b` that is shorter or
// longer fails. For example, "abc" against L"ABCD" matches every character, but b[3] is not zero,
// so the result is false.
bool SameNameIgnoringCase(const std::u16string& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == 0) return false;
    if (towlower(static_cast<wint_t>(a[i])) != towlower(static_cast<wint_t>(b[i]))) return false;
  }
  return b[i] == 0;
}

}  // namespace

// COM stores arguments last to first, so index 0 of 3 arguments reads rgvarg[2]. The position
// thrown is that rgvarg index, which is what Invoke reports to its caller.
const VARIANT& Arguments::At(size_t index, VARTYPE expected) const {
  // Invoke hands the arguments over from the last to the first.
  const UINT position = static_cast<UINT>(params_.cArgs - 1 - index);
  const VARIANT& v = params_.rgvarg[position];
  if (v.vt != expected) throw ArgumentError{position};
  return v;
}

std::u16string Arguments::Text(size_t index) const {
  const VARIANT& v = At(index, VT_BSTR);
  // A null BSTR reads as empty text rather than being dereferenced.
  if (!v.bstrVal) return {};
  return std::u16string(reinterpret_cast<const char16_t*>(v.bstrVal), SysStringLen(v.bstrVal));
}

std::int32_t Arguments::Integer(size_t index) const {
  return At(index, VT_I4).lVal;
}

bool Arguments::Boolean(size_t index) const {
  const VARIANT& v = At(index, VT_BOOL);
  // Automation knows exactly two values; anything else is a caller's bug.
  if (v.boolVal != VARIANT_TRUE && v.boolVal != VARIANT_FALSE) {
    // Reports the same reversed position that At uses for a type mismatch.
    throw ArgumentError{static_cast<UINT>(params_.cArgs - 1 - index)};
  }
  return v.boolVal == VARIANT_TRUE;
}

void SetInteger(VARIANT* result, std::int32_t value) {
  // A null result means the caller wants no value, so the setter does nothing.
  if (!result) return;
  result->vt = VT_I4;
  result->lVal = value;
}

void SetText(VARIANT* result, const std::u16string& value) {
  if (!result) return;
  // The new BSTR goes to the VARIANT, so whoever receives Invoke's result owns it and frees it.
  result->vt = VT_BSTR;
  result->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(value.data()),
                                      static_cast<UINT>(value.size()));
}

void DispatchObject::Add(std::u16string name, UINT arity, Method method) {
  methods_.push_back({std::move(name), arity, std::move(method)});
}

HRESULT DispatchObject::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DispatchObject::AddRef() {
  return ++references_;
}

ULONG DispatchObject::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT DispatchObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT DispatchObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT DispatchObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0) return E_INVALIDARG;
  HRESULT hr = S_OK;
  // Every id starts unknown, so unmatched slots still hold a defined value.
  for (UINT n = 0; n < count; ++n) ids[n] = DISPID_UNKNOWN;
  for (size_t i = 0; i < methods_.size(); ++i) {
    if (SameNameIgnoringCase(methods_[i].name, names[0])) {
      // Ids start at 1, which keeps 0 out of use; Invoke subtracts 1 to index methods_.
      ids[0] = static_cast<DISPID>(i + 1);
      break;
    }
  }
  // Only names[0] is resolved, so any extra names, such as argument names, make the call fail even
  // when the method itself was found.
  if (ids[0] == DISPID_UNKNOWN || count > 1) hr = DISP_E_UNKNOWNNAME;
  return hr;
}

HRESULT DispatchObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                               VARIANT* result, EXCEPINFO* exception, UINT* argument_error) {
  if (id < 1 || static_cast<size_t>(id) > methods_.size()) return DISP_E_MEMBERNOTFOUND;
  // Only method calls are served; property gets and puts are refused.
  if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
  if (!params) return E_INVALIDARG;
  if (params->cNamedArgs != 0) return DISP_E_NONAMEDARGS;
  const Entry& entry = methods_[static_cast<size_t>(id) - 1];
  if (params->cArgs != entry.arity) return DISP_E_BADPARAMCOUNT;
  // The result starts as VT_EMPTY, so a method that sets nothing returns an empty value.
  if (result) VariantInit(result);
  try {
    entry.method(Arguments(*params), result);
    return S_OK;
  } catch (const ArgumentError& error) {
    if (argument_error) *argument_error = error.position;
    return DISP_E_TYPEMISMATCH;
  } catch (const MethodFailure& failure) {
    if (exception) {
      *exception = EXCEPINFO{};
      exception->scode = E_FAIL;
      exception->bstrDescription =
          SysAllocStringLen(reinterpret_cast<const OLECHAR*>(failure.description.data()),
                            static_cast<UINT>(failure.description.size()));
    }
    return DISP_E_EXCEPTION;
  }
}

}  // namespace quelvar::fakesdk
