#pragma once

#include <memory>

#include "DispatchObject.h"
#include "external/sdk/RepSdk.h"

namespace quelvar::fakesdk {

// An automation object that answers every SDK operation by name from the
// given component, taking arguments strictly by their automation kinds
// (BSTR, VT_I4, VARIANT_BOOL). A failure of the component becomes
// DISP_E_EXCEPTION with its message. The object starts with one reference.
IDispatch* NewSdkDispatch(std::unique_ptr<sdk::RepSdk> component);

}  // namespace quelvar::fakesdk
