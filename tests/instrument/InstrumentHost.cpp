// A tiny host for the instrument's failure tests: initialises the engine and adds the
// instrument, as the program does at start. The engine ends the process itself when the
// installation is unusable; reaching the end prints "instrument added" and exits with 0.
#include <unistd.h>

#include <cstring>

#include <KorvexEngine.h>

int main()
{
    if (engineOpcode(KE_ENGINE_INITIALIZE, 0, 0, 0, 0, 0, 0.0f) != KE_RESULT_DONE)
        return 3;
    engineOpcode(KE_ENGINE_INSTRUMENT_ADD, 0, 0, 0, 0, 0, 0.0f);
    const char text[] = "instrument added\n";
    // Standard output belongs to the engine's log now; the parent reads the descriptor.
    if (write(STDOUT_FILENO, text, std::strlen(text)) < 0)
        return 4;
    engineOpcode(KE_ENGINE_SHUTDOWN, 0, 0, 0, 0, 0, 0.0f);
    return 0;
}
