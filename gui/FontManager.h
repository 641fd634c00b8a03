// The process's font cache: fonts shared by name, size, face and flags, counted by use.
// One instance lives in the toolkit library (getInstance is defined there), so the
// engine and the program share it.
//
// Application thread only; the cache takes no lock.
#pragma once

#include <map>
#include <string>

#include "gui/Font.h"
#include "runtime/Singleton.h"

namespace korvex::KVX {

class FontManager : public Singleton<FontManager> {
public:
    static FontManager* getInstance();
    static void destroyInstance();

    // The cached font with all four values equal (its use count goes up), or a new one
    // entered with count 1. The caller gives it back with releaseFont.
    Font* getFont(const std::wstring& name, int size, const std::wstring& face, int flags);
    // One use less; the last use deletes the font. A font not in the cache is ignored.
    void releaseFont(Font* font);

    // Deletes every cached font, whatever its count.
    ~FontManager() override;

private:
    friend class Singleton<FontManager>;
    FontManager() = default;

    struct FontKey {
        std::wstring name;
        int size;
        std::wstring face;
        int flags;
        bool operator<(const FontKey& other) const;
    };
    struct Entry {
        Font* font;
        int count;
    };

    std::map<FontKey, Entry> _fonts;
};

}  // namespace korvex::KVX
