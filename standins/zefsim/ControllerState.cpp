#include "ControllerState.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace korvex::zefsim {

namespace {
// Factory set-ups: the values the controller leaves the factory with.
constexpr std::array<uint8_t, 6> kFactorySensor{0x40, 0x40, 0x40, 0x40, 0x07, 0x7F};
constexpr std::array<uint8_t, 11> kFactoryController{0x00, 0x00, 0x40, 0x78, 0x02, 0x7F,
                                                     0x00, 0x7F, 0x00, 0x7F, 0x7F};
constexpr uint8_t kFamily[2] = {0x6D, 0x00};
constexpr uint8_t kModel = 0x01;

std::string hexBytes(const uint8_t* bytes, size_t size)
{
    std::string text;
    char digits[4];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02X", bytes[i]);
        if (i)
            text += ' ';
        text += digits;
    }
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
} // namespace

ControllerState::ControllerState() : _sensor(kFactorySensor), _controller(kFactoryController)
{
    _channel = _controller[0];
}

int ControllerState::blockSize(int block)
{
    switch (block) {
    case kSensorBlock: return int(kFactorySensor.size());
    case kControllerBlock: return int(kFactoryController.size());
    default: return 0;
    }
}

bool ControllerState::setFirmware(std::string_view text)
{
    const size_t point = text.find('.');
    const std::string_view whole = text.substr(0, point);
    const std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() || whole.size() > 2 || fraction.size() > 2)
        return false;
    if (point != std::string_view::npos && fraction.empty())
        return false;
    if (!std::all_of(whole.begin(), whole.end(), isDigit) ||
        !std::all_of(fraction.begin(), fraction.end(), isDigit))
        return false;
    std::array<uint8_t, 4> digits{0, 0, 0, 0};
    if (whole.size() == 2)
        digits[0] = uint8_t(whole[0] - '0');
    digits[1] = uint8_t(whole.back() - '0');
    for (size_t i = 0; i < fraction.size(); ++i)
        digits[2 + i] = uint8_t(fraction[i] - '0');
    _firmware = digits;
    return true;
}

std::string ControllerState::firmwareText() const
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u%u", unsigned(_firmware[0] * 10 + _firmware[1]),
                  unsigned(_firmware[2]), unsigned(_firmware[3]));
    return text;
}

bool ControllerState::acceptsDevice(uint8_t deviceByte) const
{
    return deviceByte == kAllDevices || deviceByte == _channel;
}

uint8_t* ControllerState::valueSlot(int number)
{
    const int sensorFirst = firstParameter(kSensorBlock);
    const int controllerFirst = firstParameter(kControllerBlock);
    if (number >= sensorFirst && number < sensorFirst + int(_sensor.size()))
        return &_sensor[size_t(number - sensorFirst)];
    if (number >= controllerFirst && number < controllerFirst + int(_controller.size()))
        return &_controller[size_t(number - controllerFirst)];
    return nullptr;
}

bool ControllerState::setParameter(int number, uint8_t value)
{
    value &= 0x7F;
    if (number == kModeParameter) {
        _mode = value;
        return true;
    }
    uint8_t* slot = valueSlot(number);
    if (!slot)
        return false;
    *slot = value;
    if (number == kChannelParameter && value <= 15)
        _channel = value;
    return true;
}

int ControllerState::parameter(int number) const
{
    if (number == kModeParameter)
        return _mode;
    const uint8_t* slot = const_cast<ControllerState*>(this)->valueSlot(number);
    return slot ? int(*slot) : -1;
}

bool ControllerState::applyDump(int block, const uint8_t* values, int count)
{
    if (count < 1 || count > blockSize(block))
        return false;
    const int first = firstParameter(block);
    for (int i = 0; i < count; ++i)
        setParameter(first + i, values[i]);
    return true;
}

size_t ControllerState::buildDump(int block, uint8_t deviceByte, uint8_t* out) const
{
    const int count = blockSize(block);
    if (count == 0)
        return 0;
    size_t size = 0;
    out[size++] = 0xF0;
    out[size++] = kManufacturer;
    out[size++] = deviceByte & 0x7F;
    out[size++] = kCommandTag;
    out[size++] = uint8_t(block);
    out[size++] = 0x00;
    out[size++] = uint8_t(count);
    for (int i = 0; i < count; ++i)
        out[size++] = uint8_t(parameter(firstParameter(block) + i));
    out[size++] = 0xF7;
    return size;
}

size_t ControllerState::buildIdentityReply(uint8_t* out) const
{
    std::fill(out, out + kIdentityReplySize, uint8_t(0));
    out[0] = 0xF0;
    out[1] = 0x7E;
    out[2] = _channel;
    out[3] = 0x06;
    out[4] = 0x02;
    out[5] = kManufacturer;
    out[6] = kFamily[0];
    out[7] = kFamily[1];
    out[8] = kModel;
    std::copy(_firmware.begin(), _firmware.end(), out + 9);
    out[kIdentityReplySize - 1] = 0xF7;
    return kIdentityReplySize;
}

void ControllerState::reject(std::string_view reason)
{
    ++_activity.rejected;
    _activity.lastRejected = reason;
}

void ControllerState::describe(std::ostream& out) const
{
    const ControllerActivity& a = _activity;
    out << "channel=" << unsigned(_channel) << '\n'
        << "firmware=" << firmwareText() << '\n'
        << "mode=" << (_mode < 0 ? std::string("none") : std::to_string(_mode)) << '\n'
        << "sensor=" << hexBytes(_sensor.data(), _sensor.size()) << '\n'
        << "controller=" << hexBytes(_controller.data(), _controller.size()) << '\n'
        << "identityRequests=" << a.identityRequests << '\n'
        << "dumpRequests=" << a.dumpRequests << '\n'
        << "dumpsApplied=" << a.dumpsApplied << '\n'
        << "parameterChanges=" << a.parameterChanges << '\n'
        << "unknownParameters=" << a.unknownParameters << '\n'
        << "notForMe=" << a.notForMe << '\n'
        << "rejected=" << a.rejected << '\n';
    out << "lastParameter=";
    if (a.lastParameter < 0)
        out << "none";
    else
        out << a.lastParameter << ' ' << a.lastValue << ' ' << a.lastChannel;
    out << '\n' << "lastRejected=" << (a.lastRejected.empty() ? "none" : a.lastRejected) << '\n';
}

} // namespace korvex::zefsim
