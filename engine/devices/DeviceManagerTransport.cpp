// The device manager's transport: play and stop requests under the context's play lock,
// the offline switch, and the steps around every processed block.
#include "engine/DSPInfo.h"
#include "engine/Instance.h"
#include "engine/devices/AudioDevice.h"
#include "engine/devices/DeviceManager.h"
#include "engine/devices/OfflineThread.h"
#include "runtime/LogLine.h"

namespace korvex {

bool DeviceManager::playStopRequest(Context* context, bool play)
{
    ContextRecord* record = findRecord(context);
    if (record == nullptr)
        return false;
    record->playLock.lock();
    KX_LOG_I << "###### PSR LOCK ACQUIRED ######";
    bool result = false;
    if (play) {
        if (record->playing) {
            KX_LOG_E << "no play when playing";
        } else {
            KX_LOG_I << "playReq 1";
            context->beforePlay();
            KX_LOG_I << "playReq 2";
            result = privPlay(*record);
            KX_LOG_I << "playReq 3";
        }
    } else {
        if (!record->playing) {
            KX_LOG_E << "no stop when not playing";
        } else {
            KX_LOG_I << "stopReq 1";
            result = privStop(*record);
            KX_LOG_I << "stopReq 2";
            context->afterStop();
            KX_LOG_I << "stopReq 3";
        }
    }
    KX_LOG_I << "###### PSR LOCK RELEASED ###### sc:" << (result ? 1 : 0);
    record->playLock.unlock();
    return result;
}

bool DeviceManager::privPlay(ContextRecord& record)
{
    KX_LOG_I << "DeviceManager::privPlay()";
    bool result = false;
    DSPInfo* dspInfo = record.context->getDSPInfo();
    if (dspInfo != nullptr && dspInfo->offline) {
        if (record.offlineThread != nullptr)
            result = record.offlineThread->start(record.context);
    } else {
        for (AudioDeviceInfo* info : _audioDevices) {
            if (!info->available && info->infoValid && info->device != nullptr)
                result = info->device->onPlay();
        }
    }
    record.playing = result;
    return result;
}

bool DeviceManager::privStop(ContextRecord& record)
{
    KX_LOG_I << "DeviceManager::privStop()";
    bool result = false;
    DSPInfo* dspInfo = record.context->getDSPInfo();
    if (dspInfo != nullptr && dspInfo->offline) {
        if (record.offlineThread != nullptr && record.offlineThread->isRunning())
            result = record.offlineThread->stop();
    } else {
        for (AudioDeviceInfo* info : _audioDevices) {
            if (!info->available && info->infoValid && info->device != nullptr)
                result = info->device->onStop();
        }
    }
    if (result)
        record.cpuLoad = 0.0f;
    record.playing = !result;
    KX_LOG_I << "DeviceManager::privStop(), exiting, stateChanged:" << (result ? 1 : 0);
    return result;
}

void DeviceManager::endOfflineThread(ContextRecord& record)
{
    OfflineThread* thread = record.offlineThread;
    if (thread == nullptr)
        return;
    record.offlineThread = nullptr;
    // stop returns once no block is in progress; after requestExit the thread ends and
    // deletes itself without touching the context again.
    thread->stop();
    thread->requestExit();
}

void DeviceManager::setOffline(Context* context, bool offline)
{
    ContextRecord* record = findRecord(context);
    if (record == nullptr)
        return;
    record->playLock.lock();
    KX_LOG_I << "###### PSR LOCK ACQUIRED for setOffline ######";
    KX_LOG_I << "DeviceManager::setOffline(" << (offline ? 1 : 0) << ")";
    endOfflineThread(*record);
    if (offline)
        record->offlineThread = new OfflineThread();
    KX_LOG_I << "###### PSR LOCK RELEASED for setOffline ######";
    record->playLock.unlock();
}

bool DeviceManager::isPlaying(Context* context, bool lock)
{
    ContextRecord* record = findRecord(context);
    if (record == nullptr)
        return false;
    if (!lock)
        return record->playing;
    record->playLock.lock();
    const bool playing = record->playing;
    record->playLock.unlock();
    return playing;
}

void DeviceManager::preProcess(Context* context)
{
    ContextRecord* record = findRecord(context);
    Instance* instance = dynamic_cast<Instance*>(context);
    if (record == nullptr || instance == nullptr)
        return;
    instance->notifyClockPre(record->samplePosition.load(std::memory_order_relaxed));
}

void DeviceManager::postProcess(Context* context)
{
    ContextRecord* record = findRecord(context);
    Instance* instance = dynamic_cast<Instance*>(context);
    if (record == nullptr || instance == nullptr)
        return;
    const uint64_t position = record->samplePosition.load(std::memory_order_relaxed);
    instance->notifyClockPost(position);
    record->samplePosition.store(position + instance->getDSPInfo()->bufferSize,
                                 std::memory_order_relaxed);
}

void DeviceManager::setCpuLoad(Context* context, float load)
{
    ContextRecord* record = findRecord(context);
    if (record != nullptr)
        record->cpuLoad.store(load, std::memory_order_relaxed);
}

float DeviceManager::getCpuLoad(Context* context)
{
    ContextRecord* record = findRecord(context);
    return record != nullptr ? record->cpuLoad.load(std::memory_order_relaxed) : 0.0f;
}

uint64_t DeviceManager::getSamplePosition(Context* context)
{
    ContextRecord* record = findRecord(context);
    return record != nullptr ? record->samplePosition.load(std::memory_order_relaxed) : 0;
}

void DeviceManager::resetSamplePosition(Context* context)
{
    ContextRecord* record = findRecord(context);
    if (record != nullptr)
        record->samplePosition.store(0, std::memory_order_relaxed);
}

}  // namespace korvex
