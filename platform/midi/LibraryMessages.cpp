#include "LibraryMessages.h"

#include "MidiClock.h"

#include <windows.h>

#include <alsa/asoundlib.h>
#include <cpuid.h>
#include <jack/jack.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

namespace korvex::midi {

namespace {

thread_local bool t_quiet = false;

void writeLine(const char* source, const char* text)
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    std::string message(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    char head[64];
    std::snprintf(head, sizeof head, "W:0x%4x:%4ld:%u:", unsigned(ebx >> 16), long(gettid()),
                  monotonicMillis());
    std::string line = std::string(head) + source + message + "\n";
    std::cout.write(line.data(), std::streamsize(line.size()));
    std::cout.flush();
}

void alsaHandler(const char* file, int line, const char* function, int err, const char* fmt, ...)
{
    if (t_quiet) return;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    char full[768];
    if (err)
        std::snprintf(full, sizeof full, "%s:%d:(%s) %s: %s", file, line, function, text, snd_strerror(err));
    else
        std::snprintf(full, sizeof full, "%s:%d:(%s) %s", file, line, function, text);
    writeLine("ALSA: ", full);
}

void jackError(const char* text)
{
    if (!t_quiet) writeLine("JACK: ", text);
}
void jackInfo(const char*) {}

}  // namespace

void writeWarningLine(const char* source, const char* text) { writeLine(source, text); }

void routeAlsaMessages()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(alsaHandler); });
}

void routeJackMessages()
{
    static std::once_flag once;
    std::call_once(once, [] {
        jack_set_error_function(jackError);
        jack_set_info_function(jackInfo);
    });
}

}  // namespace korvex::midi

KXAPI void kxRouteSoundLibraryMessages(void)
{
    korvex::midi::routeAlsaMessages();
    korvex::midi::routeJackMessages();
}

KXAPI BOOL kxQuietSoundLibraryMessages(BOOL quiet)
{
    const BOOL previous = korvex::midi::t_quiet ? TRUE : FALSE;
    korvex::midi::t_quiet = quiet != FALSE;
    return previous;
}
