// Runs kx-jack-midi-peer as a child process and talks to it through its standard input
// and output (the commands and lines its source describes).
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class PeerProcess {
public:
    // Starts the peer with these arguments (client name first) and waits for "ready".
    explicit PeerProcess(const std::vector<std::string>& arguments);
    ~PeerProcess();
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    bool ready() const { return _ready; }
    const std::string& clientName() const { return _clientName; }
    // Sends one command and waits for its "ok"; false on "error ..." or no answer.
    bool command(const std::string& line);
    // The next "recv PORT ..." line's bytes part ("90 40 7f"), or "" after the timeout.
    std::string nextReceived(const std::string& port, std::chrono::milliseconds timeout = std::chrono::seconds(3));

private:
    void readLines();
    std::string nextLine(const std::string& prefix, std::chrono::milliseconds timeout);

    int _pid = -1;
    int _toPeer = -1;
    int _fromPeer = -1;
    bool _ready = false;
    std::string _clientName;
    std::thread _reader;
    std::mutex _mutex;
    std::condition_variable _arrived;
    std::deque<std::string> _lines;
    bool _ended = false;
};
