// Identifies the platform layer library at run time (its own folder is where the
// machine registry file and sibling libraries are found).
#include <windows.h>

KXAPI const char* kxPlatformName()
{
    return "KorvexPlatform";
}
