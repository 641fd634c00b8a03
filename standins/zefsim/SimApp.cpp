#include "SimApp.h"

#include "PhraseScript.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

namespace korvex::zefsim {

namespace {
constexpr int kPollIntervalMs = 10;
constexpr size_t kMaxInputEvent = 64 * 1024;
constexpr const char* kSensorDefaultsFile = "SensorSetupDefaults.syx";
constexpr const char* kControllerDefaultsFile = "ControllerSetupDefaults.syx";

const char* const kUsage =
    "usage: zef-sim [--server NAME] [--client-name NAME] [--firmware X.YZ]\n"
    "               [--state-file PATH] [--print-state] [--play SCRIPT] [--no-control]\n"
    "       zef-sim --write-defaults DIR\n"
    "The simulated Zef USB wind controller: a JACK MIDI client with the ports\n"
    "\"<client>:Zef USB MIDI In\" and \"<client>:Zef USB MIDI Out\".\n"
    "  --server NAME        JACK server (default: JACK_DEFAULT_SERVER or the default)\n"
    "  --client-name NAME   JACK client name (default \"Zef USB\")\n"
    "  --firmware X.YZ      firmware version in the identity reply (0 to 99.99; 1.00)\n"
    "  --state-file PATH    write the state there on SIGUSR1 and at the end\n"
    "  --print-state        print the state on SIGUSR1 and at the end\n"
    "  --play SCRIPT        play the phrase once the output port is connected\n"
    "  --no-control         ignore standard input; run until SIGINT or SIGTERM\n"
    "  --write-defaults DIR write the factory set-ups as " "SensorSetupDefaults.syx and\n"
    "                       ControllerSetupDefaults.syx into DIR, then end\n"
    "Commands on standard input: state | play <script> | quit\n";

void printLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

bool writeFileAtomically(const std::string& path, const std::string& contents)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << contents;
        if (!out.flush())
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}
} // namespace

SimApp::SimApp() : _parser(_state, *this), _inputBuffer(kMaxInputEvent) {}

bool SimApp::parseOptions(int argc, char** argv, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        std::string value;
        bool hasValue = false;
        const size_t equals = name.find('=');
        if (name.rfind("--", 0) == 0 && equals != std::string::npos) {
            value = name.substr(equals + 1);
            name = name.substr(0, equals);
            hasValue = true;
        }
        auto takeValue = [&](std::string& target) {
            if (!hasValue) {
                if (i + 1 >= argc) {
                    error = name + " needs a value";
                    return false;
                }
                value = argv[++i];
            }
            target = value;
            return true;
        };
        if (name == "--server") {
            if (!takeValue(_options.server))
                return false;
        } else if (name == "--client-name") {
            if (!takeValue(_options.clientName))
                return false;
            if (_options.clientName.empty()) {
                error = "the client name must not be empty";
                return false;
            }
        } else if (name == "--state-file") {
            if (!takeValue(_options.stateFile))
                return false;
        } else if (name == "--play") {
            if (!takeValue(_options.playScript))
                return false;
        } else if (name == "--write-defaults") {
            if (!takeValue(_options.writeDefaultsDir))
                return false;
        } else if (name == "--firmware") {
            std::string firmware;
            if (!takeValue(firmware))
                return false;
            if (!_state.setFirmware(firmware)) {
                error = "firmware must be a version from 0 to 99.99, such as 1.23";
                return false;
            }
        } else if (name == "--print-state" && !hasValue) {
            _options.printState = true;
        } else if (name == "--no-control" && !hasValue) {
            _options.control = false;
        } else {
            error = "unknown option " + std::string(argv[i]);
            return false;
        }
    }
    return true;
}

int SimApp::run(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    std::string error;
    if (!parseOptions(argc, argv, error)) {
        std::fprintf(stderr, "zef-sim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (!_options.writeDefaultsDir.empty())
        return writeDefaults(_options.writeDefaultsDir);
    if (!_options.playScript.empty()) {
        _startupPhrase = makePhrase(_options.playScript, error);
        if (!_startupPhrase) {
            std::fprintf(stderr, "zef-sim: %s\n", error.c_str());
            return 2;
        }
    }

    // Signals arrive through a descriptor of the control loop; blocked before JACK
    // starts its threads, so that none of them takes a signal.
    sigset_t signals;
    sigemptyset(&signals);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGUSR1})
        sigaddset(&signals, number);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    _signalFd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
    if (_signalFd < 0) {
        std::fprintf(stderr, "zef-sim: cannot watch signals: %s\n", std::strerror(errno));
        return 1;
    }

    if (!_client.open(_options.clientName, _options.server, error)) {
        std::fprintf(stderr, "zef-sim: %s\n", error.c_str());
        return 1;
    }
    if (_startupPhrase) {
        // The phrase was timed before the sample rate was known; time it again.
        _startupPhrase = makePhrase(_options.playScript, error);
    }
    printLine("ready client=" + _client.clientName() + " input=" + _client.inputPortName() +
              " output=" + _client.outputPortName() + " firmware=" + _state.firmwareText());
    const int code = loop();
    reportState();
    _client.close();
    ::close(_signalFd);
    return code;
}

int SimApp::writeDefaults(const std::string& dir)
{
    const struct {
        int block;
        const char* file;
    } files[] = {{ControllerState::kSensorBlock, kSensorDefaultsFile},
                 {ControllerState::kControllerBlock, kControllerDefaultsFile}};
    const ControllerState factory;
    for (const auto& entry : files) {
        uint8_t dump[ControllerState::kMaxDumpSize];
        const size_t size = factory.buildDump(entry.block, ControllerState::kAllDevices, dump);
        const std::string path = dir + "/" + entry.file;
        if (!writeFileAtomically(path, std::string(reinterpret_cast<const char*>(dump), size))) {
            std::fprintf(stderr, "zef-sim: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}

int SimApp::loop()
{
    bool controlOpen = _options.control;
    while (!_quit) {
        pollfd fds[3];
        nfds_t count = 0;
        fds[count++] = {_client.wakeFd(), POLLIN, 0};
        fds[count++] = {_signalFd, POLLIN, 0};
        if (controlOpen)
            fds[count++] = {STDIN_FILENO, POLLIN, 0};
        if (poll(fds, count, kPollIntervalMs) < 0 && errno != EINTR) {
            std::fprintf(stderr, "zef-sim: poll failed: %s\n", std::strerror(errno));
            return 1;
        }
        if (fds[0].revents & POLLIN)
            _client.drainWake();
        if (fds[1].revents & POLLIN) {
            signalfd_siginfo info;
            while (read(_signalFd, &info, sizeof info) == sizeof info)
                handleSignal(int(info.ssi_signo));
        }
        serviceInput();
        serviceIdle();
        if (controlOpen && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)))
            controlOpen = readControlInput();
        if (_options.control && !controlOpen)
            _quit = true; // the driving process has gone
        if (_client.serverGone()) {
            std::fprintf(stderr, "zef-sim: the JACK server has gone\n");
            _exitCode = 1;
            _quit = true;
        }
    }
    serviceInput();
    return _exitCode;
}

bool SimApp::readControlInput()
{
    char buffer[4096];
    const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0)
        return errno == EINTR || errno == EAGAIN;
    if (got == 0)
        return false;
    _controlText.append(buffer, size_t(got));
    for (size_t end = _controlText.find('\n'); end != std::string::npos && !_quit;
         end = _controlText.find('\n')) {
        std::string line = _controlText.substr(0, end);
        _controlText.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        handleLine(line);
    }
    return true;
}

void SimApp::handleLine(const std::string& line)
{
    std::istringstream words(line);
    std::string command;
    if (!(words >> command))
        return;
    // Messages that came in before the command count as part of the state.
    serviceInput();
    if (command == "state") {
        std::ostringstream out;
        describe(out);
        std::fputs(out.str().c_str(), stdout);
        printLine("ok");
    } else if (command == "play") {
        std::string path;
        std::getline(words >> std::ws, path);
        std::string reply;
        if (path.empty())
            printLine("error play needs a script file");
        else if (play(path, reply))
            printLine("ok " + reply);
        else
            printLine("error " + reply);
    } else if (command == "quit") {
        printLine("ok");
        _quit = true;
    } else {
        printLine("error unknown command " + command);
    }
}

void SimApp::handleSignal(int signalNumber)
{
    if (signalNumber == SIGUSR1)
        reportState();
    else
        _quit = true;
}

void SimApp::serviceInput()
{
    for (;;) {
        const size_t size = _client.takeInput(_inputBuffer.data(), _inputBuffer.size());
        if (size == 0)
            break;
        _parser.feedEvent(_inputBuffer.data(), size);
    }
}

void SimApp::serviceIdle()
{
    while (Phrase* finished = _client.takeFinishedPhrase()) {
        delete finished;
        ++_phrasesPlayed;
    }
    if (_startupPhrase && !_client.phraseInFlight() && _client.outputConnected()) {
        if (_client.startPhrase(_startupPhrase.get()))
            _startupPhrase.release();
    }
}

std::unique_ptr<Phrase> SimApp::makePhrase(const std::string& path, std::string& error) const
{
    PhraseScript script;
    if (!script.load(path, error))
        return nullptr;
    auto phrase = std::make_unique<Phrase>();
    const uint64_t rate = _client.sampleRate();
    const uint8_t channel = _state.channel();
    for (const ScriptEvent& source : script.events()) {
        Phrase::Event event;
        event.frame = uint32_t(uint64_t(source.timeMs) * rate / 1000);
        event.size = source.size;
        for (size_t i = 0; i < source.size; ++i)
            event.bytes[i] = source.bytes[i];
        event.bytes[0] = uint8_t(source.bytes[0] | channel);
        phrase->events.push_back(event);
    }
    return phrase;
}

bool SimApp::play(const std::string& path, std::string& reply)
{
    if (_client.phraseInFlight() || _startupPhrase) {
        reply = "a phrase is still playing";
        return false;
    }
    std::unique_ptr<Phrase> phrase = makePhrase(path, reply);
    if (!phrase)
        return false;
    const size_t events = phrase->events.size();
    if (!_client.startPhrase(phrase.get())) {
        reply = "a phrase is still playing";
        return false;
    }
    phrase.release();
    reply = std::to_string(events) + " events";
    return true;
}

void SimApp::describe(std::ostream& out) const
{
    out << "client=" << _client.clientName() << '\n';
    _state.describe(out);
    out << "inputOverflows=" << _client.inputOverflows() << '\n'
        << "replyOverflows=" << _replyOverflows << '\n'
        << "playing=" << ((_client.phraseInFlight() || _startupPhrase) ? 1 : 0) << '\n'
        << "phrasesPlayed=" << _phrasesPlayed << '\n';
}

bool SimApp::writeStateFile() const
{
    std::ostringstream out;
    describe(out);
    return writeFileAtomically(_options.stateFile, out.str());
}

void SimApp::reportState()
{
    serviceInput();
    if (!_options.stateFile.empty() && !writeStateFile())
        std::fprintf(stderr, "zef-sim: cannot write the state file %s\n", _options.stateFile.c_str());
    if (_options.printState) {
        std::ostringstream out;
        describe(out);
        std::fputs(out.str().c_str(), stdout);
        printLine("end of state");
    }
}

void SimApp::sendReply(const uint8_t* bytes, size_t size)
{
    if (!_client.send(bytes, size))
        ++_replyOverflows;
}

} // namespace korvex::zefsim
