// The controller's messages and ".syx" files: value coding, the messages the module
// sends, the parsing of the controller's answers, and saving and reading dumps.
#include <sys/stat.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/devices/MIDIDevice.h"
#include "engine/graph/ZefModule.h"
#include "runtime/LogLine.h"
#include "runtime/TextConversion.h"

namespace korvex {

namespace {

constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExEnd = 0xF7;
constexpr uint8_t kManufacturer = 0x47;
constexpr uint8_t kUniversal = 0x7E;
constexpr uint8_t kCommandTag = 0x6D;
constexpr uint8_t kAllDevices = 0x7F;
constexpr uint8_t kDumpRequestFlag = 0x40;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kNrpnHigh = 0x63;
constexpr uint8_t kNrpnLow = 0x62;
constexpr uint8_t kDataEntry = 0x06;
// F0 47 dev 6D block countHigh countLow: the values follow, then F7.
constexpr uint32_t kDumpHeaderSize = 7;
constexpr uint32_t kDumpOverhead = kDumpHeaderSize + 1;
constexpr uint32_t kIdentityReplySize = 35;
// How far an identity reply's F7 is looked for.
constexpr uint32_t kIdentitySearchEnd = 129;

constexpr uint8_t kIdentityRequest[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

// The factory set-ups, sent by a reset when a default file cannot be used.
constexpr uint8_t kDefaultSensorSetup[] = {0xF0, 0x47, 0x7F, 0x6D, 0x00, 0x00, 0x06,
                                           0x40, 0x40, 0x40, 0x40, 0x07, 0x7F, 0xF7};
constexpr uint8_t kDefaultControllerSetup[] = {0xF0, 0x47, 0x7F, 0x6D, 0x02, 0x00, 0x0B,
                                               0x00, 0x00, 0x40, 0x78, 0x02, 0x7F, 0x00,
                                               0x7F, 0x00, 0x7F, 0x7F, 0xF7};
static_assert(sizeof(kDefaultSensorSetup) == 14 && sizeof(kDefaultControllerSetup) == 19);

// The first answer too short to be ours is logged once in the program's run.
std::atomic<bool> shortMessageLogged{false};

// Values in a block's dump; 0 for a block without one.
uint32_t blockValues(uint8_t block)
{
    switch (block) {
    case ZefModule::kSensorBlock: return 6;
    case ZefModule::kControllerBlock: return 11;
    default: return 0;
    }
}

// A rounded or truncated value as a data byte: below 0 (and not a number) gives 0, above
// top gives top.
uint8_t toDataByte(double value, double top = 127.0)
{
    if (!(value > 0.0))
        return 0;
    if (value >= top)
        return static_cast<uint8_t>(top);
    return static_cast<uint8_t>(value);
}

// The first F0 at or after from; size when there is none.
uint32_t nextSysExStart(const uint8_t* bytes, uint32_t size, uint32_t from)
{
    for (uint32_t i = from; i < size; ++i)
        if (bytes[i] == kSysExStart)
            return i;
    return size;
}

bool endsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

// --- Value coding ---

uint8_t ZefModule::encodeScaled(float value) { return toDataByte(std::floor(double(value) * 127.0 + 0.5)); }

float ZefModule::decodeScaled(uint8_t byte) { return byte * 0.007874016f; }

uint8_t ZefModule::encodeParameter(int32_t number, float value)
{
    if (number == 4)
        return toDataByte(std::floor(double(value) * 15.0 + 0.5));
    if (number == kModeParameter) {
        if (value < 0.1f)
            return 0;
        if (value < 0.5f)
            return 16;
        return 32;  // also for a value that is not a number
    }
    if (number == 38)
        return toDataByte(std::floor(double(value) * 127.0 + 0.5), 119.0);
    if (number >= 32 && number <= 42)
        return toDataByte(std::trunc(double(value)));
    return encodeScaled(value);
}

float ZefModule::decodeParameter(int32_t number, uint8_t byte)
{
    if (number == 4)
        return byte * 0.06666667f;
    // Parameter 38 is decoded as the encoder's inverse, so that a dump saved to a file
    // keeps its value.
    if (number >= 32 && number <= 42 && number != 38)
        return static_cast<float>(byte);
    return decodeScaled(byte);
}

uint8_t ZefModule::encodeAndFollow(int32_t number, float value)
{
    const uint8_t byte = encodeParameter(number, value);
    if (number == kChannelParameter)
        _nrpnChannel = byte & 0x0F;
    return byte;
}

uint32_t ZefModule::countSysExStarts(const uint8_t* bytes, uint32_t size)
{
    uint32_t count = 0;
    for (uint32_t i = 0; bytes != nullptr && i < size; ++i)
        count += bytes[i] == kSysExStart ? 1 : 0;
    return count;
}

uint32_t ZefModule::findSysExStart(const uint8_t* bytes, uint32_t size)
{
    return bytes != nullptr ? nextSysExStart(bytes, size, 0) : size;
}

bool ZefModule::isParameterDump(const uint8_t* bytes, uint32_t size, uint8_t block)
{
    if (bytes == nullptr || size < kDumpOverhead + 1)
        return false;
    if (bytes[0] != kSysExStart || bytes[size - 1] != kSysExEnd)
        return false;
    for (uint32_t i = 1; i + 1 < size; ++i)
        if (bytes[i] & 0x80)
            return false;
    if (bytes[1] != kManufacturer || bytes[3] != kCommandTag || bytes[4] != block)
        return false;
    // The count is two bytes, high first.
    const uint32_t count = bytes[5] * 256u + bytes[6];
    return count >= 1 && count <= blockValues(block) && size == count + kDumpOverhead;
}

// --- Sending ---

void ZefModule::sendNRPN(MIDIDevice* output, int32_t number, float value)
{
    // One channel for all three: the controller pairs the value with the number selected
    // on that channel.
    const uint8_t status = kControlChange | (_nrpnChannel.load() & 0x0F);
    const uint8_t data = encodeAndFollow(number, value);
    const uint8_t controllers[3] = {kNrpnHigh, kNrpnLow, kDataEntry};
    const uint8_t values[3] = {static_cast<uint8_t>((number >> 4) & 0x7F), static_cast<uint8_t>(number & 0x0F),
                               data};
    for (uint32_t i = 0; i < 3; ++i) {
        MIDIEvent& event = _nrpnEvents[i];
        event.status = status;
        event.data1 = controllers[i];
        event.data2 = values[i];
        event.spare = 0;
        event.frameOffset = i;
        event.timeStamp = 0;
        event.value = 0.0f;
    }
    output->putEvents(_nrpnEvents);
}

bool ZefModule::sendIdentityRequest(MIDIDevice* output)
{
    sendNRPN(output, kModeParameter, 0.6f);
    const bool sent = output->putSysex(kIdentityRequest, sizeof(kIdentityRequest));
    _lastSendSucceeded = sent;
    return sent;
}

bool ZefModule::sendDumpRequest(MIDIDevice* output, uint8_t blockParameter)
{
    sendNRPN(output, kModeParameter, 0.6f);
    const uint8_t request[] = {kSysExStart, kManufacturer, kAllDevices, kCommandTag,
                               static_cast<uint8_t>(kDumpRequestFlag | ((blockParameter >> 4) & 0x0F)),
                               0x00, 0x00, kSysExEnd};
    const bool sent = output->putSysex(request, sizeof(request));
    _lastSendSucceeded = sent;
    return sent;
}

void ZefModule::sendDefaultSetup(MIDIDevice* output, int32_t number)
{
    // Both set-ups were read when the reset was queued.
    if (number == kSensorReset) {
        const SysExBlock& setup = _resetRequest.sensorSetup;
        if (setup.size != 0)
            _lastSendSucceeded = output->putSysex(setup.bytes, setup.size);
        number = kControllerReset;
    }
    if (number == kControllerReset) {
        const SysExBlock& setup = _resetRequest.controllerSetup;
        if (setup.size != 0)
            _lastSendSucceeded = output->putSysex(setup.bytes, setup.size);
    }
}

void ZefModule::loadSysExFile(MIDIDevice* output)
{
    const SysExBlock& file = _fileRequest.file;
    // Checked when the file was read: a dump of the block with 1 to 11 values, at most
    // 19 bytes.
    std::memcpy(_sysexFileBuffer, file.bytes, file.size);
    const uint32_t count = _sysexFileBuffer[6];
    uint8_t* values = _sysexFileBuffer + kDumpHeaderSize;
    if (_fileRequest.type == kControllerFirstPart) {
        // The file gives 32 to 34; the rest comes from the table.
        for (uint32_t i = 3; i < count; ++i)
            values[i] = encodeAndFollow(32 + int32_t(i), getParameter(32 + int32_t(i)));
    } else if (_fileRequest.type == kControllerSecondPart) {
        // The file gives 35 to 42; 32 to 34 come from the table.
        for (uint32_t i = 0; i < 3 && i < count; ++i)
            values[i] = encodeAndFollow(32 + int32_t(i), getParameter(32 + int32_t(i)));
    }
    _lastSendSucceeded = output->putSysex(_sysexFileBuffer, file.size);
}

// --- Parsing the controller's answers ---

void ZefModule::parseSysEx(const uint8_t* bytes, uint32_t size)
{
    const uint32_t messages = countSysExStarts(bytes, size);
    if (messages == 0) {
        KX_LOG_E << "Didn't find MIDI_SYSEX in SysEx buffer.";
        return;
    }
    if (messages > 1)
        KX_LOG_I << "More than one SysEx message in SysEx buffer. (" << messages << " messages)";

    uint32_t start = findSysExStart(bytes, size);
    uint32_t left = messages;
    while (left > 0) {
        if (start + 8 >= size) {
            if (!shortMessageLogged.exchange(true))
                KX_LOG_E << "This Message is not for me...";
            return;
        }
        const uint8_t* message = bytes + start;
        const uint32_t rest = size - start;
        if (message[1] == kManufacturer) {
            KX_LOG_I << "Zef USB Device ID: " << static_cast<int>(message[2]);
            if (message[3] != kCommandTag) {
                KX_LOG_E << "Didn't find the command tag.";
            } else {
                const uint32_t length = message[5] * 256u + message[6];
                if (length + kDumpOverhead <= rest) {
                    parseParameterDump(message, length + kDumpOverhead);
                    --left;
                    start = nextSysExStart(bytes, size, start + length + kDumpOverhead);
                    KX_LOG_I << "MessageOffset = " << start;
                    continue;
                }
                KX_LOG_E << "Error messageSize(" << length << ") + offset(" << start + 6 << ") >= bufsize("
                         << size << ")";
            }
        } else if (message[1] == kUniversal) {
            const uint32_t length = parseIdentityReply(message, rest);
            --left;
            start = nextSysExStart(bytes, size, start + length);
            KX_LOG_I << "MessageOffset = " << start;
            continue;
        } else {
            KX_LOG_I << "This Manufacturer ID is not from Ovak: " << static_cast<int>(message[1]);
        }
        // Skipped: counted as done; the next message starts at the next F0.
        --left;
        start = nextSysExStart(bytes, size, start + 1);
    }
}

void ZefModule::parseParameterDump(const uint8_t* message, uint32_t length)
{
    if (length <= kDumpOverhead)
        return;
    const uint8_t block = message[4];
    if (!isParameterDump(message, length, block)) {
        KX_LOG_E << "Refused parameter dump of block " << static_cast<int>(block) << ", " << length << " bytes";
        return;
    }
    _nrpnChannel = message[2] & 0x0F;
    const int32_t first = block * 16;
    KX_LOG_I << "commandId = " << first;
    const uint32_t count = message[6];
    for (uint32_t i = 0; i < count; ++i)
        storeParameter(first + int32_t(i), decodeParameter(first + int32_t(i), message[kDumpHeaderSize + i]));
    storeParameter(first + 15, 0.0f);
}

uint32_t ZefModule::parseIdentityReply(const uint8_t* message, uint32_t available)
{
    const uint32_t limit = available < kIdentitySearchEnd ? available : kIdentitySearchEnd;
    uint32_t length = limit;
    for (uint32_t i = 1; i < limit; ++i) {
        if (message[i] == kSysExEnd) {
            length = i + 1;
            break;
        }
    }
    if (length == kIdentityReplySize && message[length - 1] == kSysExEnd) {
        // Only a whole reply: a status byte inside means a cut message.
        for (uint32_t i = 1; i + 1 < length; ++i)
            if (message[i] & 0x80)
                return length;
        const float version = message[9] * 10.0f + message[10] + message[11] * 0.1f + message[12] * 0.01f;
        storeParameter(kFirmwareParameter, version);
    }
    return length;
}

// --- Files ---

bool ZefModule::saveSysExFile(const std::wstring& path, int32_t blockParameter)
{
    if (blockParameter != 0 && blockParameter != 32)
        return false;
    const uint8_t block = static_cast<uint8_t>(blockParameter >> 4);
    const uint32_t count = blockValues(block);
    // The application thread's own buffer: the block thread may be sending meanwhile.
    uint8_t dump[kSysExFileSize];
    uint32_t size = 0;
    dump[size++] = kSysExStart;
    dump[size++] = kManufacturer;
    dump[size++] = kAllDevices;
    dump[size++] = kCommandTag;
    dump[size++] = block;
    dump[size++] = 0x00;
    dump[size++] = static_cast<uint8_t>(count);
    for (uint32_t i = 0; i < count; ++i)
        dump[size++] = encodeAndFollow(blockParameter + int32_t(i), getParameter(blockParameter + int32_t(i)));
    dump[size++] = kSysExEnd;

    std::wstring file = path;
    if (!endsWith(file, L".syx"))
        file += L".syx";
    FILE* stream = std::fopen(toNarrow(file).c_str(), "wb");
    if (stream == nullptr) {
        KX_LOG_E << "_sysexFileBuffer write error2";
        return false;
    }
    bool written = std::fwrite(dump, 1, size, stream) == size;
    written = std::fclose(stream) == 0 && written;
    if (!written)
        KX_LOG_E << "_sysexFileBuffer write error1";
    return written;
}

ZefModule::SysExBlock ZefModule::readDefaultSetup(const wchar_t* fileName, uint8_t block)
{
    SysExBlock setup{};
    const std::wstring path = _dataFolder + L"/" + fileName;
    setup.size = getSysExBufferFromFile(path, setup.bytes, kSysExFileSize);
    if (setup.size != 0 && !isParameterDump(setup.bytes, setup.size, block)) {
        KX_LOG_I << (block == kSensorBlock ? "bad SENSOR_SETUP_PARAMETERS file"
                                           : "bad CONTROLLER_SETUP_PARAMETERS file");
        setup.size = 0;
    }
    if (setup.size == 0) {
        const uint8_t* builtIn = block == kSensorBlock ? kDefaultSensorSetup : kDefaultControllerSetup;
        setup.size = block == kSensorBlock ? sizeof(kDefaultSensorSetup) : sizeof(kDefaultControllerSetup);
        std::memcpy(setup.bytes, builtIn, setup.size);
    }
    return setup;
}

uint32_t getSysExBufferFromFile(const std::wstring& path, uint8_t* buffer, uint32_t maximum)
{
    if (buffer == nullptr || path.empty())
        return 0;
    FILE* stream = std::fopen(toNarrow(path).c_str(), "rb");
    if (stream == nullptr)
        return 0;
    struct stat status {};
    uint32_t size = 0;
    if (fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<uint64_t>(status.st_size) <= maximum) {
        size = static_cast<uint32_t>(status.st_size);
        if (std::fread(buffer, 1, size, stream) != size)
            size = 0;
    }
    std::fclose(stream);
    return size;
}

}  // namespace korvex
