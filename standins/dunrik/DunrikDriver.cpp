// The exported entry points of the driver library (<dunrik/YldDriverApi.h>).
#include <dunrik/YldDriverApi.h>

#include "DunrikDeviceList.h"
#include "DunrikInput.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

using namespace korvex::dunrik;

namespace {

// The inputs as the first call after loading found them.
const std::vector<DunrikDevice>& devices()
{
    static const std::vector<DunrikDevice> list = DunrikDeviceList::scan();
    return list;
}

struct OpenInputs {
    std::mutex mutex;
    std::map<DWORD_PTR, std::shared_ptr<DunrikInput>> byHandle;
    DWORD_PTR next = 1;  // handles are never reused while the library is loaded
};

OpenInputs& openInputs()
{
    static OpenInputs inputs;
    return inputs;
}

std::shared_ptr<DunrikInput> find(DWORD_PTR handle)
{
    OpenInputs& inputs = openInputs();
    std::lock_guard<std::mutex> lock(inputs.mutex);
    auto it = inputs.byHandle.find(handle);
    return it == inputs.byHandle.end() ? nullptr : it->second;
}

}  // namespace

KXAPI UINT YldDriverInGetNumDevs(void) { return UINT(devices().size()); }

KXAPI UINT YldDriverOutGetNumDevs(void) { return 0; }

KXAPI UINT YldDriverInGetDevCaps(UINT_PTR uDeviceID, LPMIDIINCAPSA pmic, UINT cbmic)
{
    if (!pmic || cbmic == 0) return MMSYSERR_INVALPARAM;
    if (uDeviceID >= devices().size()) return MMSYSERR_BADDEVICEID;
    MIDIINCAPSA caps{};
    caps.vDriverVersion = 0x0100;
    const std::string& name = devices()[uDeviceID].name;
    std::memcpy(caps.szPname, name.data(), name.size() < 31 ? name.size() : 31);
    std::memcpy(pmic, &caps, cbmic < sizeof caps ? cbmic : sizeof caps);
    return MMSYSERR_NOERROR;
}

KXAPI UINT YldDriverOutGetDevCaps(UINT_PTR, LPMIDIOUTCAPSA, UINT) { return MMSYSERR_BADDEVICEID; }

KXAPI DWORD_PTR YldDriverInOpen(UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance)
{
    if (uDeviceID >= devices().size()) return 0;
    std::shared_ptr<DunrikInput> input =
        DunrikInput::open(devices()[uDeviceID].path, reinterpret_cast<MIDIINPROC>(dwCallback), dwInstance);
    if (!input) return 0;
    DWORD_PTR handle;
    {
        OpenInputs& inputs = openInputs();
        std::lock_guard<std::mutex> lock(inputs.mutex);
        handle = inputs.next++;
        inputs.byHandle[handle] = input;
    }
    input->begin(handle);
    return handle;
}

KXAPI DWORD_PTR YldDriverOutOpen(UINT) { return 0; }

KXAPI UINT YldDriverInClose(DWORD_PTR handle)
{
    std::shared_ptr<DunrikInput> input;
    {
        OpenInputs& inputs = openInputs();
        std::lock_guard<std::mutex> lock(inputs.mutex);
        auto it = inputs.byHandle.find(handle);
        if (it == inputs.byHandle.end()) return MMSYSERR_INVALHANDLE;
        input = std::move(it->second);
        inputs.byHandle.erase(it);
    }
    input->close();
    return MMSYSERR_NOERROR;
}

KXAPI UINT YldDriverOutClose(DWORD_PTR) { return MMSYSERR_INVALHANDLE; }

KXAPI UINT YldDriverInStart(DWORD_PTR handle)
{
    auto input = find(handle);
    return input ? input->start() : MMSYSERR_INVALHANDLE;
}

KXAPI UINT YldDriverInStop(DWORD_PTR handle)
{
    auto input = find(handle);
    return input ? input->stop() : MMSYSERR_INVALHANDLE;
}

KXAPI UINT YldDriverInReset(DWORD_PTR handle)
{
    auto input = find(handle);
    return input ? input->stop() : MMSYSERR_INVALHANDLE;
}

KXAPI UINT YldDriverOutReset(DWORD_PTR) { return MMSYSERR_INVALHANDLE; }

KXAPI UINT YldDriverOutShortMsg(DWORD_PTR, DWORD) { return MMSYSERR_INVALHANDLE; }

KXAPI UINT YldDriverSetIoPair(UINT, UINT) { return MMSYSERR_BADDEVICEID; }

KXAPI UINT YldDriverGetIoPairInput(UINT) { return YldDriverInGetNumDevs(); }

KXAPI UINT YldDriverMidMessage(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { return MMSYSERR_NOTSUPPORTED; }

KXAPI UINT YldDriverModMessage(UINT, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) { return MMSYSERR_NOTSUPPORTED; }
