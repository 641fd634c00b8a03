// The root object of the host engine.
#pragma once

#include <cstdint>
#include <string>

#include <KorvexEngine.h>

#include "runtime/ConsoleLogger.h"
#include "runtime/Singleton.h"

namespace korvex {

class GraphManager;
class Instance;

// Made by the first engineOpcode call (which opens the log file) and destroyed after
// KE_ENGINE_SHUTDOWN (which closes it). While it lives it owns the log, the host's
// callback and user data, the program's argument list and the engine instance; the opcode
// table (engine/opcodes) runs every opcode against it.
//
// Everything here runs on the thread that calls engineOpcode, one call at a time; the
// host callback and the idle listeners run synchronously on it.
class EngineManager : public Singleton<EngineManager> {
public:
    // Opens the log file in the firm's and product's application-data folder (in the
    // current folder when there is none).
    EngineManager();
    // Closes the log file. The instance is gone by then (KE_ENGINE_SHUTDOWN).
    ~EngineManager() override;

    EngineManager(const EngineManager&) = delete;
    EngineManager& operator=(const EngineManager&) = delete;

    // The initialise sequence: stores the callback and user data, makes and initialises
    // the instance and the engine's managers. Refused (error line, false, nothing done)
    // while a callback, user data or an instance exists.
    bool initialize(EngineHostCallback callback, void* userData);
    // The shutdown sequence, once audio has stopped (KE_ENGINE_SHUTDOWN stops it first):
    // forgets the callback, destroys the managers and the instance. The manager itself is
    // destroyed by engineOpcode afterwards.
    void shutdown();
    // Reports to the host callback (when one is stored) and ticks the idle generators
    // (once initialised).
    void statusPoll();
    // Reports code 0 with i1, i2 and value to the host callback, when one is stored.
    void notifyHost(int32_t i1, int32_t i2, float value);

    void setAppArguments(const EngineArgumentList& arguments);
    void getAppArguments(EngineArgumentList& arguments) const;

    // The engine instance; null until initialised and after shutdown.
    Instance* getEngineInstance() const { return _instance; }
    // The graph of the instance; null while not initialised (opcodes that need it then
    // answer their failure without making one).
    GraphManager* getGraph() const;

    // "v1.027".
    static const char* getVersionText();

private:
    // The folder of the engine library, or of the program when the engine is part of it.
    static std::string getEngineFolder();

    std::wstring _appSupportPath;
    EngineHostCallback _hostCallback;
    EngineArgumentList _appArguments;
    void* _hostUserData;
    ConsoleLogger* _logger;
    Instance* _instance;
};

}  // namespace korvex
