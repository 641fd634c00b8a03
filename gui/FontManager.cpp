#include "gui/FontManager.h"

#include <tuple>

namespace korvex::KVX {

FontManager* FontManager::getInstance() { return Singleton<FontManager>::getInstance(); }

void FontManager::destroyInstance() { Singleton<FontManager>::destroyInstance(); }

bool FontManager::FontKey::operator<(const FontKey& other) const
{
    return std::tie(name, size, face, flags) < std::tie(other.name, other.size, other.face, other.flags);
}

Font* FontManager::getFont(const std::wstring& name, int size, const std::wstring& face, int flags)
{
    FontKey key{name, size, face, flags};
    auto found = _fonts.find(key);
    if (found != _fonts.end()) {
        ++found->second.count;
        return found->second.font;
    }
    Font* font = new Font(name, size, face, flags);
    _fonts.emplace(std::move(key), Entry{font, 1});
    return font;
}

void FontManager::releaseFont(Font* font)
{
    if (font == nullptr)
        return;
    auto found = _fonts.find(FontKey{font->getName(), font->getSize(), font->getFace(), font->getFlags()});
    if (found == _fonts.end() || found->second.font != font)
        return;
    if (found->second.count == 1) {
        delete found->second.font;
        _fonts.erase(found);
    } else {
        --found->second.count;
    }
}

FontManager::~FontManager()
{
    for (auto& entry : _fonts)
        delete entry.second.font;
    _fonts.clear();
}

}  // namespace korvex::KVX
