#include "ProcessObject.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace korvex::platform {

ProcessObject::ProcessObject(pid_t pid) : Waitable(ObjectKind::Process), _pid(pid)
{
}

bool ProcessObject::isSignalled(DWORD) const
{
    return _ended;
}

bool ProcessObject::acquire(DWORD)
{
    return false;
}

bool ProcessObject::terminate(DWORD code)
{
    if (_ended)
        return false;
    if (kill(_pid, SIGKILL) != 0)
        return false;
    _terminated = true;
    _terminationCode = code;
    return true;
}

void ProcessObject::watch()
{
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(_pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    WaitHub& hub = WaitHub::instance();
    std::lock_guard<std::mutex> lock(hub.mutex());
    int status = 0;
    while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (_terminated)
        _exitCode = _terminationCode;
    else if (WIFEXITED(status))
        _exitCode = static_cast<DWORD>(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        _exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
    else
        _exitCode = 1;
    _ended = true;
    hub.notifyAll();
}

std::shared_ptr<ProcessObject> ProcessObject::spawn(const std::string& file, const std::vector<std::string>& arguments,
                                                    const std::vector<std::string>* environment,
                                                    const std::string& folder, DWORD& error)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    if (argv.empty())
        argv.push_back(const_cast<char*>(file.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    if (environment) {
        for (const std::string& e : *environment)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The new program starts with default signal handling and nothing blocked,
    // whatever this process has set up for itself.
    sigset_t defaults, none;
    sigemptyset(&defaults);
    for (int s = 1; s < 32; ++s)
        if (s != SIGKILL && s != SIGSTOP)
            sigaddset(&defaults, s);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = 0;
    char** env = environment ? envp.data() : environ;
    int result = file.find('/') != std::string::npos
                     ? posix_spawn(&pid, file.c_str(), &actions, &attributes, argv.data(), env)
                     : posix_spawnp(&pid, file.c_str(), &actions, &attributes, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        switch (result) {
        case ENOENT: error = ERROR_FILE_NOT_FOUND; break;
        case EACCES:
        case EPERM: error = ERROR_ACCESS_DENIED; break;
        case ENOEXEC: error = ERROR_BAD_EXE_FORMAT; break;
        case ENOTDIR: error = ERROR_PATH_NOT_FOUND; break;
        case ENOMEM:
        case EAGAIN: error = ERROR_NOT_ENOUGH_MEMORY; break;
        default: error = ERROR_GEN_FAILURE; break;
        }
        return nullptr;
    }
    auto process = std::make_shared<ProcessObject>(pid);
    std::thread([process] { process->watch(); }).detach();
    error = ERROR_SUCCESS;
    return process;
}

} // namespace korvex::platform
