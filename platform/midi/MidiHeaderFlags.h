// MIDIHDR.dwFlags is read by the application (polling MHDR_DONE) while a delivery
// thread changes it: every change and test goes through these atomic helpers.
#pragma once

#include <windows.h>

#include <atomic>

namespace korvex::midi {

inline DWORD headerFlags(MIDIHDR* header)
{
    return std::atomic_ref<DWORD>(header->dwFlags).load(std::memory_order_acquire);
}

inline void setHeaderFlags(MIDIHDR* header, DWORD set, DWORD clear)
{
    std::atomic_ref<DWORD> flags(header->dwFlags);
    DWORD old = flags.load(std::memory_order_relaxed);
    while (!flags.compare_exchange_weak(old, (old & ~clear) | set, std::memory_order_acq_rel)) {
    }
}

// Checks a header handed to a prepare, unprepare, add or send call.
inline bool headerUsable(const MIDIHDR* header, UINT size)
{
    return header && size >= sizeof(MIDIHDR) && header->lpData && header->dwBufferLength > 0;
}

}  // namespace korvex::midi
