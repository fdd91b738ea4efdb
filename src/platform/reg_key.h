#pragma once

#ifdef _WIN32
#include <windows.h>
#endif

namespace vantoli::RegAccess
{

// The platform's key handle: Windows' own HKEY, pointer-sized; elsewhere an opaque pointer of the
// same size so that the one algorithm serves both.
#ifdef _WIN32
using KeyHandle = HKEY;
inline KeyHandle CurrentUserKey()
{
    return HKEY_CURRENT_USER;
}
#else
struct StandInKey;
using KeyHandle = const StandInKey*;
KeyHandle CurrentUserKey();
#endif

} // namespace vantoli::RegAccess
