#include "AsoundCardList.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace korvex::dunrik {

std::vector<AsoundCard> AsoundCardList::read()
{
    std::ifstream file("/proc/asound/cards");
    if (!file) return {};
    std::stringstream text;
    text << file.rdbuf();
    return parse(text.str());
}

std::vector<AsoundCard> AsoundCardList::parse(const std::string& text)
{
    std::vector<AsoundCard> cards;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        int index;
        int used = 0;
        if (std::sscanf(line.c_str(), " %d [%*[^]]]:%n", &index, &used) != 1 || used == 0) continue;
        size_t dash = line.find(" - ", size_t(used));
        if (dash == std::string::npos) continue;
        std::string name = line.substr(dash + 3);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
        cards.push_back({index, name});
    }
    return cards;
}

}  // namespace korvex::dunrik
