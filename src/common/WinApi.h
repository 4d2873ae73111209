#pragma once

// The Windows headers, included in one place. <windows.h> defines macros
// named like functions (MessageBox, CreateWindow, ...) that would rename our
// own members of the same name in every file that sees it; the ones we
// collide with are removed here and the wide functions are called by their
// explicit names (MessageBoxW).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// windows.h first: the others rely on its types.
#include <ole2.h>
#include <oleauto.h>

#undef MessageBox
