#include "filedialogs/FileFilter.h"

#include <cwchar>

namespace korvex::filedialogs {

std::vector<FileFilter> FileFilter::parseList(const wchar_t* pairs)
{
    std::vector<FileFilter> out;
    if (pairs == nullptr) {
        return out;
    }
    const wchar_t* p = pairs;
    while (*p != L'\0') {
        std::wstring text = p;
        p += text.size() + 1;
        if (*p == L'\0') {
            break;   // a text without its pattern
        }
        std::wstring patterns = p;
        p += patterns.size() + 1;
        out.emplace_back(std::move(text), patterns);
    }
    return out;
}

std::vector<FileFilter> FileFilter::parseCustom(const wchar_t* pair)
{
    std::vector<FileFilter> out;
    if (pair == nullptr) {
        return out;
    }
    std::wstring text = pair;
    const wchar_t* patterns = pair + text.size() + 1;
    if (*patterns != L'\0') {
        out.emplace_back(std::move(text), std::wstring(patterns));
    }
    return out;
}

FileFilter::FileFilter(std::wstring text, const std::wstring& patterns) : _text(std::move(text))
{
    size_t i = 0;
    while (i <= patterns.size()) {
        size_t j = patterns.find(L';', i);
        if (j == std::wstring::npos) {
            j = patterns.size();
        }
        std::wstring one = patterns.substr(i, j - i);
        while (!one.empty() && one.front() == L' ') {
            one.erase(one.begin());
        }
        while (!one.empty() && one.back() == L' ') {
            one.pop_back();
        }
        if (!one.empty()) {
            _patterns.emplace_back(one);
        }
        i = j + 1;
    }
}

bool FileFilter::matches(const std::wstring& name) const
{
    if (_patterns.empty()) {
        return true;
    }
    for (const platform::WildcardPattern& p : _patterns) {
        if (p.matches(name)) {
            return true;
        }
    }
    return false;
}

}  // namespace korvex::filedialogs
