// The file types of a file dialog: the pairs of an OPENFILENAMEW filter ("text",
// "pattern;pattern"), each pattern matched as FindFirstFileW matches names, without
// regard to case. Used on the dialog's thread.
#pragma once

#include <string>
#include <vector>

#include "posix/WildcardPattern.h"

namespace korvex::filedialogs {

class FileFilter {
public:
    // pairs: "text\0patterns\0" repeated, ending with an extra null; null or empty gives
    // no types. A pair without its pattern ends the list.
    static std::vector<FileFilter> parseList(const wchar_t* pairs);
    // One pair of a custom filter buffer ("text\0patterns\0"), or none.
    static std::vector<FileFilter> parseCustom(const wchar_t* pair);

    FileFilter(std::wstring text, const std::wstring& patterns);

    const std::wstring& text() const { return _text; }
    // Whether a file of that name is listed; an empty pattern list lists every file.
    bool matches(const std::wstring& name) const;

private:
    std::wstring _text;
    std::vector<platform::WildcardPattern> _patterns;
};

}  // namespace korvex::filedialogs
