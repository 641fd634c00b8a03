#include "DunrikDeviceList.h"

#include "AsoundCardList.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <kx/Utf8Prefix.h>

namespace korvex::dunrik {

namespace {

std::string cut(std::string name)
{
    name.resize(kxUtf8PrefixLength(name.data(), name.size(), 31));
    return name;
}

// Raw MIDI device numbers of a card, ascending.
std::vector<int> rawMidiDevices(int card)
{
    std::vector<int> devices;
    DIR* dir = opendir("/dev/snd");
    if (!dir) return devices;
    while (dirent* entry = readdir(dir)) {
        int c, d;
        char tail;
        if (std::sscanf(entry->d_name, "midiC%dD%d%c", &c, &d, &tail) == 2 && c == card)
            devices.push_back(d);
    }
    closedir(dir);
    std::sort(devices.begin(), devices.end());
    return devices;
}

}  // namespace

std::vector<DunrikDevice> DunrikDeviceList::scan()
{
    std::vector<DunrikDevice> list;
    for (const AsoundCard& card : AsoundCardList::read()) {
        if (card.name.find(kProductName) == std::string::npos) continue;
        std::vector<int> devices = rawMidiDevices(card.index);
        for (size_t i = 0; i < devices.size(); ++i) {
            std::string name = card.name;
            if (devices.size() > 1) name += " " + std::to_string(i + 1);
            list.push_back({cut(name), "/dev/snd/midiC" + std::to_string(card.index) + "D" +
                                           std::to_string(devices[i])});
        }
    }
    if (const char* fifos = std::getenv(kFifoVariable)) {
        std::string all(fifos);
        size_t start = 0;
        while (start <= all.size()) {
            size_t end = all.find(':', start);
            if (end == std::string::npos) end = all.size();
            std::string path = all.substr(start, end - start);
            if (!path.empty()) {
                std::string base = path.substr(path.find_last_of('/') + 1);
                list.push_back({cut(std::string(kProductName) + " (" + base + ")"), path});
            }
            start = end + 1;
        }
    }
    return list;
}

}  // namespace korvex::dunrik
