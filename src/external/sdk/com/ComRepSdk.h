#pragma once

// The clock SDK reached through the vendor's automation server (Windows
// only). No COM type appears here; see Dispatch.h for the calls.

#include <memory>
#include <string>

#include "external/sdk/RepSdk.h"

struct IDispatch;

namespace quelvar::sdk::com {

// The ProgID the vendor's type library names its component class by; a
// different installation is set with `sdkProgID` in SISTEMA.INI.
inline constexpr std::u16string_view kProgIdPadrao = u"SDK_Lumar_Rep.LumarRepPlus_V5";

// One SDK component over an automation object. Takes its own reference to
// `object` and releases it when destroyed.
std::unique_ptr<RepSdk> WrapDispatch(IDispatch* object);

// Creates one server object per clock operation from its ProgID. COM is
// initialised (single-threaded apartment) on the thread that constructs the
// factory (the user-interface thread) and uninitialised when the factory is
// destroyed; every other thread that calls Create holds a PreparaThread
// scope. Creation
// failures (an unknown ProgID, a server that does not start) throw SdkError.
class ComSdkFactory : public RepSdkFactory {
 public:
  explicit ComSdkFactory(std::u16string prog_id);
  ~ComSdkFactory() override;
  ComSdkFactory(const ComSdkFactory&) = delete;
  ComSdkFactory& operator=(const ComSdkFactory&) = delete;

  std::unique_ptr<RepSdk> Create() override;
  // A worker's own single-threaded apartment, entered on the calling thread
  // and left when the scope is destroyed there. A server registered with the
  // "Single" threading model then answers through the apartment of the
  // thread that made this factory, which must keep pumping its messages
  // while workers wait on it.
  std::unique_ptr<EscopoThread> PreparaThread() override;

 private:
  std::u16string prog_id_;
  // The constructing thread's apartment.
  std::unique_ptr<EscopoThread> apartamento_;
};

}  // namespace quelvar::sdk::com
