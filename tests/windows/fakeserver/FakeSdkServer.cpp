// An in-process automation server of our own that answers the clock SDK's
// calls from the clock simulator. It is registered in a Wine prefix under the
// vendor's ProgID so that the COM adapter, the clock window and the whole
// executable are exercised through real COM creation and IDispatch calls.
//
// The fleet comes from QuelvarFakeSdkUseFleet (tests) or from the fleet file
// named by the environment variable QUELVAR_FAKE_SDK_FLEET (the executable).

#include <atomic>
#include <memory>
#include <string>

#include "common/Mutex.h"
#include "common/Utf.h"
#include "external/sdk/com/ComRepSdk.h"
#include "external/sdk/simulator/FleetFile.h"
#include "fakesdk/SdkDispatch.h"

namespace {

// {6D1D3C6E-5B8A-4C0E-9F2A-51A7E0C4B901}
const CLSID kClsid = {0x6d1d3c6e, 0x5b8a, 0x4c0e, {0x9f, 0x2a, 0x51, 0xa7, 0xe0, 0xc4, 0xb9, 0x01}};
const wchar_t kClsidText[] = L"{6D1D3C6E-5B8A-4C0E-9F2A-51A7E0C4B901}";

HMODULE module_handle = nullptr;
quelvar::Mutex fleet_mutex;
std::shared_ptr<quelvar::sdk::simulator::Fleet> fleet GUARDED_BY(fleet_mutex);

std::shared_ptr<quelvar::sdk::simulator::Fleet> CurrentFleet() {
  quelvar::MutexLock lock(fleet_mutex);
  if (!fleet) {
    wchar_t path[MAX_PATH * 2];
    const DWORD length = GetEnvironmentVariableW(L"QUELVAR_FAKE_SDK_FLEET", path, MAX_PATH * 2);
    if (length == 0 || length >= MAX_PATH * 2) return nullptr;
    fleet = quelvar::sdk::simulator::LoadFleet(std::filesystem::path(path));
  }
  return fleet;
}

class ClassFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The factory is a static object: its lifetime is the DLL's.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    try {
      auto clocks = CurrentFleet();
      if (!clocks) return E_FAIL;
      quelvar::sdk::simulator::SimulatorFactory simulator(clocks);
      IDispatch* server = quelvar::fakesdk::NewSdkDispatch(simulator.Create());
      const HRESULT hr = server->QueryInterface(riid, object);
      server->Release();
      return hr;
    } catch (const quelvar::sdk::SdkError&) {
      // The simulator's "component cannot be created" fault.
      return REGDB_E_CLASSNOTREG;
    } catch (...) {
      return E_FAIL;
    }
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

ClassFactory class_factory;

LONG SetValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value) {
  HKEY handle = nullptr;
  LONG rc = RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return rc;
}

std::wstring ProgId() {
  return std::wstring(reinterpret_cast<const wchar_t*>(quelvar::sdk::com::kProgIdPadrao.data()),
                      quelvar::sdk::com::kProgIdPadrao.size());
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) module_handle = instance;
  return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualCLSID(clsid, kClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  return class_factory.QueryInterface(riid, object);
}

STDAPI DllCanUnloadNow() {
  // The simulated clocks live for the whole process, like the real fleet.
  return S_FALSE;
}

// Registers the server machine-wide (HKLM): Wine does not look up classes
// registered per user.
STDAPI DllRegisterServer() {
  wchar_t path[MAX_PATH];
  if (GetModuleFileNameW(module_handle, path, MAX_PATH) == 0) return E_FAIL;
  const std::wstring classes = L"Software\\Classes\\";
  const std::wstring clsid_key = classes + L"CLSID\\" + kClsidText;
  const LONG results[] = {
      SetValue(HKEY_LOCAL_MACHINE, classes + ProgId(), nullptr, L"Quelvar fake clock SDK"),
      SetValue(HKEY_LOCAL_MACHINE, classes + ProgId() + L"\\CLSID", nullptr, kClsidText),
      SetValue(HKEY_LOCAL_MACHINE, clsid_key, nullptr, L"Quelvar fake clock SDK"),
      SetValue(HKEY_LOCAL_MACHINE, clsid_key + L"\\ProgID", nullptr, ProgId()),
      SetValue(HKEY_LOCAL_MACHINE, clsid_key + L"\\InprocServer32", nullptr, path),
      SetValue(HKEY_LOCAL_MACHINE, clsid_key + L"\\InprocServer32", L"ThreadingModel",
               L"Apartment"),
  };
  for (LONG rc : results) {
    if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  }
  return S_OK;
}

STDAPI DllUnregisterServer() {
  const std::wstring classes = L"Software\\Classes\\";
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, (classes + ProgId()).c_str());
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, (classes + L"CLSID\\" + kClsidText).c_str());
  return S_OK;
}

// Tests: the fleet every later creation reaches, from a fleet file's JSON
// text (UTF-8). Returns false with the reason in `error` when the text is not
// a fleet.
__declspec(dllexport) BOOL
    QuelvarFakeSdkUseFleet(const char* json, char* error, unsigned error_size) {
  try {
    auto parsed = quelvar::sdk::simulator::ParseFleet(json);
    quelvar::MutexLock lock(fleet_mutex);
    fleet = std::move(parsed);
    return TRUE;
  } catch (const std::exception& e) {
    if (error && error_size > 0) {
      lstrcpynA(error, e.what(), static_cast<int>(error_size));
    }
    return FALSE;
  }
}

}  // extern "C"
