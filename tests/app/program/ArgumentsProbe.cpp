// Hands the process's arguments to the engine as the program entry does, reads the
// engine's copy back and prints it: one argument a line, each byte as two hexadecimal
// digits, so that blanks, quotes and line ends survive.
#include <cstdio>

#include "app/program/EngineCall.h"
#include "app/program/ProgramEntry.h"

int main()
{
    using namespace korvex::samplerapp;
    const korvex::EngineArgumentList given = programArguments();
    callEngine(KE_ENGINE_APP_ARGUMENTS_SET, argument(&given));
    korvex::EngineArgumentList kept;
    callEngine(KE_ENGINE_APP_ARGUMENTS_GET, argument(&kept));
    callEngine(KE_ENGINE_SHUTDOWN);
    for (const std::string& word : kept) {
        for (unsigned char byte : word)
            std::printf("%02x", byte);
        std::printf("\n");
    }
    return 0;
}
