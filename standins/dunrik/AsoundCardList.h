// The sound cards the kernel lists in /proc/asound/cards: index and name (the short
// name ALSA reports for the card, e.g. "Zef USB").
#pragma once

#include <string>
#include <vector>

namespace korvex::dunrik {

struct AsoundCard {
    int index;
    std::string name;
};

class AsoundCardList {
public:
    // Reads /proc/asound/cards; empty where there is none.
    static std::vector<AsoundCard> read();
    // The text of that file: "NN [id        ]: driver - name" lines, each followed by a
    // line of the long name.
    static std::vector<AsoundCard> parse(const std::string& text);
};

}  // namespace korvex::dunrik
