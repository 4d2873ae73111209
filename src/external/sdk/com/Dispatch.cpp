/*
 * Carries out late-bound calls on an automation object and turns every failure into SdkError with
 * readable text. A call resolves the method's DISPID once per name and converts the arguments to
 * VARIANTs in the reversed order Invoke expects. It then invokes the method and checks that the
 * result VARIANT has the kind the caller asked for. RAII holders free the BSTRs of arguments,
 * results and exception information whether the call returns or throws.
 */
#include "external/sdk/com/Dispatch.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <optional>

#include "common/Utf.h"
#include "external/sdk/RepSdk.h"

namespace quelvar::sdk::com {
namespace {

// The pointer is valid only while text lives. It need not be null-terminated, so callers pass an
// explicit length.
const OLECHAR* Ole(std::u16string_view text) {
  return reinterpret_cast<const OLECHAR*>(text.data());
}

std::u16string FromBstr(BSTR text) {
  if (!text) return {};
  // SysStringLen reads the BSTR's length prefix, so embedded null characters are kept; a null
  // BSTR, which COM treats as empty, gives an empty string.
  return std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

// The BSTRs an EXCEPINFO may carry, freed whatever happens.
struct ExcepInfoOwner {
  EXCEPINFO info{};
  ~ExcepInfoOwner() {
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrHelpFile);
  }
};

// Arguments converted for Invoke; cleared (BSTRs freed) on destruction.
class ArgumentList {
 public:
  explicit ArgumentList(const std::vector<Argument>& arguments) : values_(arguments.size()) {
    // Invoke expects the arguments from the last to the first.
    for (size_t i = 0; i < arguments.size(); ++i) {
      // Example: for arguments (a, b, c), values_ holds c, b, a, so values_[0] is the last
      // argument.
      VARIANT& v = values_[arguments.size() - 1 - i];
      VariantInit(&v);
      if (const auto* text = std::get_if<std::u16string_view>(&arguments[i])) {
        v.vt = VT_BSTR;
        v.bstrVal = SysAllocStringLen(Ole(*text), static_cast<UINT>(text->size()));
        if (!v.bstrVal) throw SdkError("SDK COM: memória insuficiente para um texto");
      } else if (const auto* number = std::get_if<std::int32_t>(&arguments[i])) {
        v.vt = VT_I4;
        v.lVal = *number;
      } else {
        v.vt = VT_BOOL;
        v.boolVal = std::get<bool>(arguments[i]) ? VARIANT_TRUE : VARIANT_FALSE;
      }
    }
  }
  ~ArgumentList() {
    for (auto& v : values_) VariantClear(&v);
  }
  ArgumentList(const ArgumentList&) = delete;
  ArgumentList& operator=(const ArgumentList&) = delete;

  // The returned structure points into values_, so the list must outlive the Invoke that uses it;
  // no named arguments are passed.
  DISPPARAMS Params() {
    DISPPARAMS params{};
    params.rgvarg = values_.empty() ? nullptr : values_.data();
    params.cArgs = static_cast<UINT>(values_.size());
    return params;
  }

 private:
  std::vector<VARIANT> values_;
};

// The value of an integer VARIANT of any width; empty for other kinds.
std::optional<long long> IntegerValue(const VARIANT& v) {
  // Widening every signed and unsigned integer kind to long long loses nothing, so the 32-bit
  // range test happens once, in CallInteger. VT_BOOL and all other kinds are refused.
  switch (v.vt) {
    case VT_I1:
      return v.cVal;
    case VT_I2:
      return v.iVal;
    case VT_I4:
      return v.lVal;
    case VT_INT:
      return v.intVal;
    case VT_UI1:
      return v.bVal;
    case VT_UI2:
      return v.uiVal;
    case VT_UI4:
      return v.ulVal;
    case VT_UINT:
      return v.uintVal;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::string DescribeHresult(std::string_view what, HRESULT hr) {
  char code[16];
  // Example: E_FAIL prints as 0x80004005; the cast keeps the bits of a negative HRESULT.
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  std::string message = std::string(what) + " (HRESULT " + code + ")";
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the lpBuffer
  // argument, hence the cast of &text; language 0 lets the system pick.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (length > 0 && text) {
    std::u16string system(reinterpret_cast<const char16_t*>(text), length);
    // System texts end in a period and CR LF: "Unspecified error.\r\n" becomes "Unspecified
    // error", giving "what (HRESULT 0x80004005): Unspecified error".
    while (!system.empty() && (system.back() == u'\r' || system.back() == u'\n' ||
                               system.back() == u' ' || system.back() == u'.')) {
      system.pop_back();
    }
    if (!system.empty()) message += ": " + Utf16ToUtf8(system);
  }
  // The allocated buffer is freed with LocalFree even when it held no usable text.
  if (text) LocalFree(text);
  return message;
}

DispatchCaller::DispatchCaller(IDispatch* object) : object_(object) {
  if (!object) throw SdkError("SDK COM: componente vazio");
  object->AddRef();
}

DISPID DispatchCaller::IdOf(std::u16string_view name) {
  // The transparent comparator finds a string_view key without building a string. A failed lookup
  // is not cached, so it is retried on the next call.
  if (auto found = ids_.find(name); found != ids_.end()) return found->second;
  std::u16string owned(name);  // GetIDsOfNames wants a terminated, writable name
  LPOLESTR names[] = {reinterpret_cast<LPOLESTR>(owned.data())};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
  if (FAILED(hr)) {
    throw SdkError(
        DescribeHresult("SDK COM: o componente não tem o método " + Utf16ToUtf8(name), hr));
  }
  ids_.emplace(std::move(owned), id);
  return id;
}

void DispatchCaller::Call(std::u16string_view name, const std::vector<Argument>& arguments,
                          Variant& result) {
  const DISPID id = IdOf(name);
  ArgumentList list(arguments);
  DISPPARAMS params = list.Params();
  ExcepInfoOwner exception;
  UINT bad_argument = 0;
  const HRESULT hr = object_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params,
                                     result.Get(), &exception.info, &bad_argument);
  if (FAILED(hr)) {
    std::string what = "SDK COM: falha em " + Utf16ToUtf8(name);
    if (hr == DISP_E_EXCEPTION) {
      // The server may defer filling EXCEPINFO; calling its fill-in function first makes the
      // description and codes available.
      if (exception.info.pfnDeferredFillIn) exception.info.pfnDeferredFillIn(&exception.info);
      const std::u16string description = FromBstr(exception.info.bstrDescription);
      if (!description.empty()) what += ": " + Utf16ToUtf8(description);
      // The server's own code is preferred: scode, then wCode widened, and only then the
      // DISP_E_EXCEPTION returned by Invoke.
      const HRESULT inner =
          exception.info.scode != 0 ? exception.info.scode : HRESULT(exception.info.wCode);
      throw SdkError(DescribeHresult(what, inner != 0 ? inner : hr));
    }
    if (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND) {
      // puArgErr indexes the reversed array, so size minus it is the 1-based position. With three
      // arguments, index 0 names argument 3.
      what += " (argumento " + std::to_string(arguments.size() - bad_argument) + ")";
    }
    throw SdkError(DescribeHresult(what, hr));
  }
}

std::int32_t DispatchCaller::CallInteger(std::u16string_view name,
                                         const std::vector<Argument>& arguments) {
  Variant result;
  Call(name, arguments, result);
  const std::optional<long long> value = IntegerValue(*result);
  if (!value) {
    throw SdkError("SDK COM: " + Utf16ToUtf8(name) + " não devolveu um número (VARTYPE " +
                   std::to_string((*result).vt) + ")");
  }
  // Example: a VT_UI4 of 3000000000 passes IntegerValue but is refused here.
  if (*value < INT32_MIN || *value > INT32_MAX) {
    throw SdkError("SDK COM: resultado de " + Utf16ToUtf8(name) +
                   " fora do alcance de 32 bits: " + std::to_string(*value));
  }
  return static_cast<std::int32_t>(*value);
}

std::u16string DispatchCaller::CallText(std::u16string_view name,
                                        const std::vector<Argument>& arguments) {
  Variant result;
  Call(name, arguments, result);
  if ((*result).vt != VT_BSTR) {
    throw SdkError("SDK COM: " + Utf16ToUtf8(name) + " não devolveu um texto (VARTYPE " +
                   std::to_string((*result).vt) + ")");
  }
  return FromBstr((*result).bstrVal);
}

void DispatchCaller::CallVoid(std::u16string_view name, const std::vector<Argument>& arguments) {
  Variant result;
  // Any result the method does return is ignored and cleared by the Variant's destructor.
  Call(name, arguments, result);
}

}  // namespace quelvar::sdk::com
