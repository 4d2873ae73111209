#include "external/sdk/RepSdk.h"

// Nothing but the interfaces' home unit: their vtables are emitted here once.
