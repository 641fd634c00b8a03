// A JACK client that records every frame of the first two output ports of the engine's
// stream.
#pragma once

#include <jack/jack.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace korvex::instrumenttest {

class JackCapture {
public:
    explicit JackCapture(size_t capacityFrames) : _left(capacityFrames, 0.0f), _right(capacityFrames, 0.0f) {}
    ~JackCapture() { close(); }

    JackCapture(const JackCapture&) = delete;
    JackCapture& operator=(const JackCapture&) = delete;

    // Joins the server named by JACK_DEFAULT_SERVER under a name of this process's own and
    // connects to the first two output ports of the JACK client named stream (the
    // engine's PortAudio). False when the server or those ports are missing.
    bool open(const std::string& stream)
    {
        const std::string name = "kxcapture-" + std::to_string(getpid());
        _client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (_client == nullptr) {
            _error = "cannot join the server";
            return false;
        }
        for (int i = 0; i < 2; ++i)
            _inputs[i] = jack_port_register(_client, i == 0 ? "left" : "right", JACK_DEFAULT_AUDIO_TYPE,
                                            JackPortIsInput, 0);
        jack_set_process_callback(_client, &JackCapture::process, this);
        if (_inputs[0] == nullptr || _inputs[1] == nullptr || jack_activate(_client) != 0) {
            _error = "cannot register or activate";
            return false;
        }
        for (int i = 0; i < 2; ++i) {
            const std::string source = stream + ":out_" + std::to_string(i);
            if (jack_connect(_client, source.c_str(), jack_port_name(_inputs[i])) != 0) {
                _error = "cannot connect " + source + "; output ports:";
                if (const char** ports = jack_get_ports(_client, nullptr, nullptr, JackPortIsOutput)) {
                    for (int j = 0; ports[j] != nullptr; ++j)
                        _error += std::string(" ") + ports[j];
                    jack_free(ports);
                }
                return false;
            }
        }
        return true;
    }

    void close()
    {
        if (_client != nullptr) {
            jack_client_close(_client);
            _client = nullptr;
        }
    }

    // Why open failed.
    const std::string& error() const { return _error; }

    // Frames recorded so far (at most the capacity).
    size_t frames() const { return _written.load(std::memory_order_acquire); }
    // The last `length` recorded frames of a channel (fewer when fewer were recorded).
    std::vector<float> last(int channel, size_t length) const
    {
        const size_t end = frames();
        const size_t begin = end > length ? end - length : 0;
        const std::vector<float>& samples = channel == 0 ? _left : _right;
        return std::vector<float>(samples.begin() + static_cast<long>(begin), samples.begin() + static_cast<long>(end));
    }

private:
    static int process(jack_nframes_t frames, void* self)
    {
        auto* capture = static_cast<JackCapture*>(self);
        const size_t at = capture->_written.load(std::memory_order_relaxed);
        const size_t room = capture->_left.size() - at;
        const size_t count = frames < room ? frames : room;
        const auto* left = static_cast<const float*>(jack_port_get_buffer(capture->_inputs[0], frames));
        const auto* right = static_cast<const float*>(jack_port_get_buffer(capture->_inputs[1], frames));
        for (size_t i = 0; i < count; ++i) {
            capture->_left[at + i] = left[i];
            capture->_right[at + i] = right[i];
        }
        capture->_written.store(at + count, std::memory_order_release);
        return 0;
    }

    jack_client_t* _client = nullptr;
    jack_port_t* _inputs[2] = {nullptr, nullptr};
    std::vector<float> _left;
    std::vector<float> _right;
    std::atomic<size_t> _written{0};
    std::string _error;
};

}  // namespace korvex::instrumenttest
