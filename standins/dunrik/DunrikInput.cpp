#include "DunrikInput.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvex::dunrik {

namespace {

constexpr DWORD kBlockBytes = 8192;

}  // namespace

DunrikInput::DunrikInput(const std::string& path, MIDIINPROC callback, DWORD_PTR instance)
    : _path(path), _callback(callback), _instance(instance), _block(std::make_unique<char[]>(kBlockBytes))
{
    _header.lpData = _block.get();
    _header.dwBufferLength = kBlockBytes;
}

std::unique_ptr<DunrikInput> DunrikInput::open(const std::string& path, MIDIINPROC callback, DWORD_PTR instance)
{
    std::unique_ptr<DunrikInput> input(new DunrikInput(path, callback, instance));
    // Non-blocking: a named pipe opens at once, with or without a writer.
    input->_fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (input->_fd < 0) return nullptr;
    input->_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (input->_wake < 0) return nullptr;
    return input;
}

DunrikInput::~DunrikInput()
{
    if (_thread.joinable()) {
        uint64_t one = 1;
        (void)!write(_wake, &one, sizeof one);
        _thread.join();
    }
    if (_fd >= 0) ::close(_fd);
    if (_wake >= 0) ::close(_wake);
}

void DunrikInput::begin(DWORD_PTR handle)
{
    _handle = handle;
    notify(MIM_OPEN, 0, 0);
    _thread = std::thread(&DunrikInput::run, this);
}

void DunrikInput::close()
{
    stop();
    if (_thread.joinable()) {
        uint64_t one = 1;
        (void)!write(_wake, &one, sizeof one);
        _thread.join();
    }
    notify(MIM_CLOSE, 0, 0);
}

void DunrikInput::notify(UINT message, DWORD_PTR param1, DWORD_PTR param2)
{
    if (_callback) _callback(reinterpret_cast<HMIDIIN>(_handle), message, _instance, param1, param2);
}

UINT DunrikInput::start()
{
    std::lock_guard<std::recursive_mutex> lock(_delivery);
    if (_started) return MMSYSERR_NOERROR;
    _parser.reset();
    _header.dwBytesRecorded = 0;
    _startMs = timeGetTime();
    _started = true;
    return MMSYSERR_NOERROR;
}

UINT DunrikInput::stop()
{
    std::lock_guard<std::recursive_mutex> lock(_delivery);
    _started = false;
    _parser.reset();
    _header.dwBytesRecorded = 0;
    return MMSYSERR_NOERROR;
}

void DunrikInput::reopen()
{
    ::close(_fd);
    _fd = ::open(_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

void DunrikInput::run()
{
    uint8_t bytes[4096];
    for (;;) {
        pollfd fds[2] = {{_wake, POLLIN, 0}, {_fd, POLLIN, 0}};
        if (poll(fds, _fd >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents) return;
        if (!fds[1].revents) continue;
        if (fds[1].revents & (POLLERR | POLLNVAL) && !(fds[1].revents & POLLIN)) {
            // The device went away: nothing more will come.
            ::close(_fd);
            _fd = -1;
            continue;
        }
        ssize_t n = read(_fd, bytes, sizeof bytes);
        if (n > 0) {
            uint32_t stamp = timeGetTime();
            std::lock_guard<std::recursive_mutex> lock(_delivery);
            if (!_started) continue;
            _stamp = stamp;
            _parser.feed(bytes, size_t(n), *this);
        } else if (n == 0) {
            reopen();  // the writer closed its end
        } else if (errno != EAGAIN && errno != EINTR) {
            ::close(_fd);
            _fd = -1;
        }
    }
}

void DunrikInput::shortMessage(uint32_t packed)
{
    if (!_started) return;
    notify(MIM_DATA, packed, _stamp - _startMs);
}

void DunrikInput::deliverBlock(UINT message)
{
    _header.dwFlags = MHDR_DONE | MHDR_PREPARED;
    notify(message, reinterpret_cast<DWORD_PTR>(&_header), _blockStamp - _startMs);
    _header.dwBytesRecorded = 0;
}

void DunrikInput::sysexBytes(const uint8_t* bytes, size_t count)
{
    while (count > 0 && _started) {
        if (_header.dwBytesRecorded == 0) _blockStamp = _stamp;
        size_t room = kBlockBytes - _header.dwBytesRecorded;
        size_t take = count < room ? count : room;
        std::memcpy(_block.get() + _header.dwBytesRecorded, bytes, take);
        _header.dwBytesRecorded += DWORD(take);
        bytes += take;
        count -= take;
        if (_header.dwBytesRecorded == kBlockBytes) deliverBlock(MIM_LONGDATA);
    }
}

void DunrikInput::sysexEnd(bool complete)
{
    if (_started && _header.dwBytesRecorded > 0) deliverBlock(complete ? MIM_LONGDATA : MIM_LONGERROR);
}

}  // namespace korvex::dunrik
