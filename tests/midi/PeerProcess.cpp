#include "PeerProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

PeerProcess::PeerProcess(const std::vector<std::string>& arguments)
{
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    _pid = fork();
    if (_pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[0]); close(in[1]); close(out[0]); close(out[1]);
        std::vector<char*> argv;
        std::string program = KX_PEER_PATH;
        argv.push_back(program.data());
        std::vector<std::string> copies(arguments);
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    _toPeer = in[1];
    _fromPeer = out[0];
    _reader = std::thread(&PeerProcess::readLines, this);
    std::string line = nextLine("ready ", std::chrono::seconds(10));
    if (!line.empty()) {
        _ready = true;
        _clientName = line.substr(6);
    }
}

PeerProcess::~PeerProcess()
{
    if (_toPeer >= 0) {
        (void)!write(_toPeer, "quit\n", 5);
        close(_toPeer);
    }
    if (_pid > 0) {
        int status;
        for (int i = 0; i < 300 && waitpid(_pid, &status, WNOHANG) == 0; ++i) usleep(10000);
        if (waitpid(_pid, &status, WNOHANG) == 0) {
            kill(_pid, SIGKILL);
            waitpid(_pid, &status, 0);
        }
    }
    if (_reader.joinable()) _reader.join();
    if (_fromPeer >= 0) close(_fromPeer);
}

void PeerProcess::readLines()
{
    std::string partial;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(_fromPeer, buffer, sizeof buffer);
        if (n <= 0) break;
        partial.append(buffer, size_t(n));
        size_t end;
        while ((end = partial.find('\n')) != std::string::npos) {
            std::lock_guard<std::mutex> lock(_mutex);
            _lines.push_back(partial.substr(0, end));
            partial.erase(0, end + 1);
            _arrived.notify_all();
        }
    }
    std::lock_guard<std::mutex> lock(_mutex);
    _ended = true;
    _arrived.notify_all();
}

std::string PeerProcess::nextLine(const std::string& prefix, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(_mutex);
    auto limit = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        for (auto it = _lines.begin(); it != _lines.end(); ++it) {
            if (it->compare(0, prefix.size(), prefix) == 0) {
                std::string line = *it;
                _lines.erase(it);
                return line;
            }
        }
        if (_ended || std::chrono::steady_clock::now() >= limit) return "";
        _arrived.wait_until(lock, limit);
    }
}

bool PeerProcess::command(const std::string& line)
{
    std::string text = line + "\n";
    if (write(_toPeer, text.data(), text.size()) != ssize_t(text.size())) return false;
    // Answers come in command order; "recv" lines may come in between.
    std::unique_lock<std::mutex> lock(_mutex);
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        for (auto it = _lines.begin(); it != _lines.end(); ++it) {
            if (*it == "ok" || it->compare(0, 6, "error ") == 0) {
                bool ok = *it == "ok";
                _lines.erase(it);
                return ok;
            }
        }
        if (_ended || std::chrono::steady_clock::now() >= limit) return false;
        _arrived.wait_until(lock, limit);
    }
}

std::string PeerProcess::nextReceived(const std::string& port, std::chrono::milliseconds timeout)
{
    std::string prefix = "recv " + port + " ";
    std::string line = nextLine(prefix, timeout);
    return line.empty() ? "" : line.substr(prefix.size());
}
