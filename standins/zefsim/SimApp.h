#pragma once
// The zef-sim program: command line, the control loop and the controller's answers.
//
//   zef-sim [--server NAME] [--client-name NAME] [--firmware X.YZ]
//           [--state-file PATH] [--print-state] [--play SCRIPT] [--no-control]
//   zef-sim --write-defaults DIR
//
// Control commands, one per line on standard input; each reply ends with a line "ok"
// or "error <reason>" on standard output:
//   state          the state as "key=value" lines, then "ok"
//   play <script>  starts a phrase; "ok <n> events"
//   quit           "ok", then the program ends
// The end of standard input also ends the program (unless --no-control).
// SIGUSR1 writes the state file (--state-file) and, with --print-state, prints the
// state; both happen again when the program ends. SIGINT and SIGTERM end it.
//
// Threads: everything here runs on the main (control) thread; only SimClient's
// process callback runs elsewhere.

#include "ControllerState.h"
#include "ProtocolParser.h"
#include "SimClient.h"

#include <memory>
#include <string>
#include <vector>

namespace korvex::zefsim {

class SimApp : private ReplySink {
public:
    SimApp();
    int run(int argc, char** argv);

private:
    struct Options {
        std::string server;
        std::string clientName = "Zef USB";
        std::string stateFile;
        std::string playScript;
        std::string writeDefaultsDir;
        bool printState = false;
        bool control = true;
    };

    bool parseOptions(int argc, char** argv, std::string& error);
    int writeDefaults(const std::string& dir);
    int loop();
    void handleLine(const std::string& line);
    bool readControlInput();
    void handleSignal(int signalNumber);
    void serviceInput();
    void serviceIdle();
    bool play(const std::string& path, std::string& reply);
    std::unique_ptr<Phrase> makePhrase(const std::string& path, std::string& error) const;
    void describe(std::ostream& out) const;
    void reportState();
    bool writeStateFile() const;

    void sendReply(const uint8_t* bytes, size_t size) override;

    Options _options;
    ControllerState _state;
    ProtocolParser _parser;
    SimClient _client;

    std::vector<uint8_t> _inputBuffer;
    std::string _controlText;      // standard input not yet ended by a line break
    std::unique_ptr<Phrase> _startupPhrase;
    unsigned _phrasesPlayed = 0;
    unsigned _replyOverflows = 0;
    bool _quit = false;
    int _exitCode = 0;
    int _signalFd = -1;
};

} // namespace korvex::zefsim
