// The OLE services the dialogs need: per-thread initialisation and the task memory
// that item lists are allocated from.
#include <windows.h>

#include <cstdlib>

namespace {

thread_local int t_oleDepth = 0;

}  // namespace

KXAPI HRESULT OleInitialize(LPVOID)
{
    return t_oleDepth++ == 0 ? S_OK : S_FALSE;
}

KXAPI void OleUninitialize()
{
    if (t_oleDepth > 0) {
        --t_oleDepth;
    }
}

KXAPI LPVOID CoTaskMemAlloc(SIZE_T cb)
{
    return std::malloc(cb != 0 ? cb : 1);
}

KXAPI void CoTaskMemFree(LPVOID pv)
{
    std::free(pv);
}
