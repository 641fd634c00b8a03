// A JACK client that listens to what the engine's stream sends to the server's playback
// ports: for each physical playback port it finds the port of this process's stream
// connected to it and records that port's latest sample. Streams of other processes on
// the same server are left alone.
#pragma once

#include <jack/jack.h>
#include <pa_jack.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <string>
#include <vector>

namespace korvex::audiotest {

class JackOutputProbe {
public:
    static constexpr int kMaxPorts = 8;

    JackOutputProbe() = default;
    ~JackOutputProbe() { close(); }

    JackOutputProbe(const JackOutputProbe&) = delete;
    JackOutputProbe& operator=(const JackOutputProbe&) = delete;

    // Joins the server named by JACK_DEFAULT_SERVER and connects to every stream port
    // that feeds a playback port. False when the server cannot be reached.
    bool open()
    {
        // The name under which PortAudio's JACK host joined the server in this process.
        const char* streamClient = nullptr;
        if (PaJack_GetClientName(&streamClient) != paNoError || streamClient == nullptr)
            return false;
        _streamClient = streamClient;
        // Client names of their own: jackd refuses clients of one name that join different
        // servers at the same moment, and other tests run beside this one.
        const std::string name = "kxprobe-" + std::to_string(getpid());
        _client = jack_client_open(name.c_str(), JackNoStartServer, nullptr);
        if (_client == nullptr)
            return false;
        const char** physical = jack_get_ports(_client, "^system:playback_", nullptr, JackPortIsInput);
        for (int i = 0; physical != nullptr && physical[i] != nullptr && i < kMaxPorts; ++i) {
            jack_port_t* playback = jack_port_by_name(_client, physical[i]);
            std::string source;
            if (const char** feeding = jack_port_get_all_connections(_client, playback)) {
                for (int j = 0; feeding[j] != nullptr; ++j)
                    if (isOwnStreamPort(feeding[j]))
                        source = feeding[j];
                jack_free(feeding);
            }
            _sources.push_back(source);
            _inputs[i] = jack_port_register(_client, ("in_" + std::to_string(i + 1)).c_str(),
                                            JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }
        if (physical != nullptr)
            jack_free(physical);
        _ports = static_cast<int>(_sources.size());
        jack_set_process_callback(_client, &JackOutputProbe::process, this);
        if (jack_activate(_client) != 0)
            return false;
        for (int i = 0; i < _ports; ++i) {
            if (!_sources[i].empty())
                jack_connect(_client, _sources[i].c_str(), jack_port_name(_inputs[i]));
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

    // Playback ports of the server.
    int playbackPorts() const { return _ports; }
    // Whether a stream port feeds playback port `channel` (0-based).
    bool fed(int channel) const { return channel < _ports && !_sources[channel].empty(); }
    // The latest sample the stream sent to playback port `channel`.
    float level(int channel) const { return _levels[channel].load(); }
    uint64_t cycles() const { return _cycles.load(); }

    // The number of output ports the stream registered.
    int streamOutputPorts() const
    {
        int count = 0;
        if (const char** ports = jack_get_ports(_client, ":out_", nullptr, JackPortIsOutput)) {
            for (int i = 0; ports[i] != nullptr; ++i)
                count += isOwnStreamPort(ports[i]) ? 1 : 0;
            jack_free(ports);
        }
        return count;
    }

private:
    // A port of this process's PortAudio client.
    bool isOwnStreamPort(const std::string& port) const { return port.rfind(_streamClient + ":", 0) == 0; }

    static int process(jack_nframes_t frames, void* self)
    {
        auto* probe = static_cast<JackOutputProbe*>(self);
        for (int i = 0; i < probe->_ports; ++i) {
            const auto* samples = static_cast<const float*>(jack_port_get_buffer(probe->_inputs[i], frames));
            if (samples != nullptr && frames > 0)
                probe->_levels[i].store(samples[frames - 1]);
        }
        probe->_cycles.fetch_add(1);
        return 0;
    }

    std::string _streamClient;
    jack_client_t* _client = nullptr;
    int _ports = 0;
    std::vector<std::string> _sources;
    std::array<jack_port_t*, kMaxPorts> _inputs{};
    std::array<std::atomic<float>, kMaxPorts> _levels{};
    std::atomic<uint64_t> _cycles{0};
};

}  // namespace korvex::audiotest
