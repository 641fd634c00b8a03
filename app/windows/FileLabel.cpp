/*
 * Cuts a path down to its label; a name such as ".wav" is all extension and gives an empty label.
 */
#include "app/windows/FileLabel.h"

namespace korvex {

std::wstring fileLabel(const std::wstring& path)
{
    const size_t slash = path.rfind(L'/');
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos)
        name.erase(dot);
    return name;
}

}  // namespace korvex
