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
// factory, which must be the user-interface thread that runs every clock
// operation, and uninitialised when the factory is destroyed. Creation
// failures (an unknown ProgID, a server that does not start) throw SdkError.
class ComSdkFactory : public RepSdkFactory {
 public:
  explicit ComSdkFactory(std::u16string prog_id);
  ~ComSdkFactory() override;
  ComSdkFactory(const ComSdkFactory&) = delete;
  ComSdkFactory& operator=(const ComSdkFactory&) = delete;

  std::unique_ptr<RepSdk> Create() override;

 private:
  std::u16string prog_id_;
  bool uninitialize_ = false;
};

}  // namespace quelvar::sdk::com
