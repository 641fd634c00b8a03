/*
 * Takes the program from its command line to its exit code: the arguments go to the engine first,
 * then the application object is made, initialised, run and shut down. The signal watcher lives in
 * the inner block, so the message queue has to exist before it and it is gone before the
 * application object is deleted. exit() runs whether or not init() succeeded; only a failed init()
 * gives the exit code 1.
 */
#include "app/program/ProgramEntry.h"

#include <cstdio>
#include <cstring>

#include <KorvexProduct.h>
#include <kx/WindowPresenter.h>

#include "app/program/EngineCall.h"
#include "app/program/SamplerApplication.h"
#include "app/program/ShutdownSignals.h"
#include "runtime/TextConversion.h"

namespace korvex::samplerapp {

EngineArgumentList programArguments()
{
    EngineArgumentList arguments;
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
    // Without a word list there is nothing to free, and the caller gets an empty argument list.
    if (words == nullptr)
        return arguments;
    for (int i = 0; i < count; ++i)
        arguments.push_back(toNarrow(words[i]));
    // CommandLineToArgvW hands over one block for all the words, so a single free follows the last
    // conversion.
    LocalFree(words);
    return arguments;
}

std::wstring mainWindowTitle() { return toWide(productCaption()); }

}  // namespace korvex::samplerapp

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    using namespace korvex;
    using namespace korvex::samplerapp;

    // The first call of the engine: it makes the engine's manager, which opens the log.
    const EngineArgumentList arguments = programArguments();
    callEngine(KE_ENGINE_APP_ARGUMENTS_SET, argument(&arguments));

    auto* application = new SamplerApplication();
    KVX::Application::setInstance(instance);
    setProgramInstance(instance);

    // The thread's message queue exists before anything may post to it.
    MSG message{};
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    if (std::strcmp(kxGetPresenterName(), "headless") == 0)
        std::fprintf(stderr, "zef-usb: no display; running headless as the sound source, "
                             "end it with an interrupt (Ctrl+C) or a terminate signal\n");

    int result = 0;
    {
        ShutdownSignals signals(GetCurrentThreadId(), mainWindowTitle());
        if (application->init()) {
            application->run();
        } else {
            std::fprintf(stderr, "zef-usb: the instrument's main window could not be shown; ending\n");
            result = 1;
        }
        application->exit();
    }
    delete application;
    return result;
}
