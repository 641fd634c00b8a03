// Opening documents: executables are started, everything else goes to xdg-open.
#include "CommandLine.h"
#include "HandleTable.h"
#include "PlatformText.h"
#include "ProcessObject.h"

#include <cctype>
#include <climits>
#include <cwctype>
#include <sys/stat.h>
#include <unistd.h>

using namespace korvex::platform;

namespace {

HINSTANCE instAppCode(intptr_t code)
{
    return reinterpret_cast<HINSTANCE>(code);
}

// "scheme:..." with a scheme of at least two characters (so no drive letter).
bool isUrl(const std::wstring& text)
{
    size_t colon = text.find(L':');
    if (colon == std::wstring::npos || colon < 2 || !iswalpha(text[0]))
        return false;
    for (size_t i = 1; i < colon; ++i)
        if (!iswalnum(text[i]) && text[i] != L'+' && text[i] != L'.' && text[i] != L'-')
            return false;
    return true;
}

bool fail(SHELLEXECUTEINFOW* info, DWORD error, intptr_t code)
{
    info->hInstApp = instAppCode(code);
    SetLastError(error);
    return false;
}

} // namespace

KXAPI BOOL ShellExecuteExW(SHELLEXECUTEINFOW* pExecInfo)
{
    if (!pExecInfo || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOW) || !pExecInfo->lpFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SHELLEXECUTEINFOW* info = pExecInfo;
    info->hProcess = nullptr;
    std::wstring verb = info->lpVerb ? info->lpVerb : L"";
    for (wchar_t& c : verb)
        c = static_cast<wchar_t>(towlower(c));
    if (!verb.empty() && verb != L"open" && verb != L"explore")
        return fail(info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);

    std::string folder = info->lpDirectory && *info->lpDirectory ? nativePath(info->lpDirectory) : std::string();
    std::wstring target = info->lpFile;
    std::string file;
    std::vector<std::string> arguments;
    if (isUrl(target)) {
        file = "xdg-open";
        arguments = {file, toUtf8(target)};
    } else {
        std::string path = nativePath(target.c_str());
        if (!path.empty() && path[0] != '/') {
            std::string base = folder;
            if (base.empty()) {
                char cwd[PATH_MAX];
                base = getcwd(cwd, sizeof cwd) ? cwd : ".";
            }
            path = base + "/" + path;
        }
        struct stat st;
        if (path.empty() || stat(path.c_str(), &st) != 0)
            return fail(info, ERROR_FILE_NOT_FOUND, SE_ERR_FNF);
        if (S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0 && verb != L"explore") {
            file = path;
            arguments.push_back(path);
            if (info->lpParameters && *info->lpParameters)
                for (const std::wstring& a : CommandLine::split(info->lpParameters, false))
                    arguments.push_back(toUtf8(a));
        } else {
            file = "xdg-open";
            arguments = {file, path};
        }
    }

    DWORD error = ERROR_SUCCESS;
    auto process = ProcessObject::spawn(file, arguments, nullptr, folder, error);
    if (!process) {
        if (file == "xdg-open")
            return fail(info, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC);
        return fail(info, error, error == ERROR_ACCESS_DENIED ? SE_ERR_ACCESSDENIED : SE_ERR_FNF);
    }
    info->hInstApp = instAppCode(33);
    if (info->fMask & SEE_MASK_NOCLOSEPROCESS)
        info->hProcess = HandleTable::instance().insert(process);
    return TRUE;
}

KXAPI HINSTANCE ShellExecuteW(HWND hwnd, LPCWSTR lpOperation, LPCWSTR lpFile, LPCWSTR lpParameters,
                              LPCWSTR lpDirectory, INT nShowCmd)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.hwnd = hwnd;
    info.lpVerb = lpOperation;
    info.lpFile = lpFile;
    info.lpParameters = lpParameters;
    info.lpDirectory = lpDirectory;
    info.nShow = nShowCmd;
    ShellExecuteExW(&info);
    return info.hInstApp;
}
