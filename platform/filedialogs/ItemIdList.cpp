#include "filedialogs/ItemIdList.h"

#include <cstring>

#include "posix/PlatformText.h"

namespace korvex::filedialogs {

namespace {

void putSize(std::vector<BYTE>& out, size_t cb)
{
    const auto v = static_cast<USHORT>(cb);
    out.push_back(static_cast<BYTE>(v & 0xFF));
    out.push_back(static_cast<BYTE>(v >> 8));
}

// Item lists hold at most this many names, which no real path reaches.
constexpr size_t kMaxItems = 4096;

}  // namespace

std::vector<BYTE> encodeItemList(const std::wstring& path)
{
    std::vector<BYTE> out;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find(L'/', i);
        if (j == std::wstring::npos) {
            j = path.size();
        }
        if (j > i) {
            const std::string name = platform::toUtf8(path.substr(i, j - i));
            const size_t cb = std::min<size_t>(name.size(), 0xFFFF - 2) + 2;
            putSize(out, cb);
            out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(cb - 2));
        }
        i = j + 1;
    }
    putSize(out, 0);
    return out;
}

bool decodeItemList(const ITEMIDLIST* list, std::wstring& path)
{
    if (list == nullptr) {
        return false;
    }
    const auto* p = reinterpret_cast<const BYTE*>(list);
    std::string native;
    for (size_t items = 0;; ++items) {
        USHORT cb = 0;
        std::memcpy(&cb, p, sizeof cb);
        if (cb == 0) {
            break;
        }
        if (cb <= 2 || items >= kMaxItems) {
            return false;
        }
        const std::string name(reinterpret_cast<const char*>(p + 2), cb - 2u);
        if (name == "." || name == ".." || name.find('/') != std::string::npos ||
            name.find('\0') != std::string::npos) {
            return false;
        }
        native += "/";
        native += name;
        p += cb;
    }
    path = native.empty() ? L"/" : platform::fromUtf8(native);
    return true;
}

}  // namespace korvex::filedialogs
