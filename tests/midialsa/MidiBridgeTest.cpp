// One controller seen through both backends: as an ALSA sequencer hardware port (the
// stand-in's) and again as a JACK port of a desktop's bridge (a JACK client of this test
// on the shared server, with physical ports named as bridges name them). A first start
// enables every MIDI device whose name holds the product name, "-" and "_" read as
// blanks, so the device must be listed once in each direction.
#include "AlsaSeqTestSupport.h"

#include <jack/jack.h>

#include <algorithm>
#include <cctype>

using namespace korvex::test;

namespace {

std::string folded(std::string name)
{
    for (char& c : name) c = c == '-' || c == '_' ? ' ' : char(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// The devices a first start would enable: inputs, then outputs.
std::pair<int, int> productMatches()
{
    int ins = 0, outs = 0;
    for (UINT i = 0, n = midiInGetNumDevs(); i < n; ++i) {
        MIDIINCAPSA caps;
        if (midiInGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR)
            ins += folded(caps.szPname).find("zef usb") != std::string::npos;
    }
    for (UINT i = 0, n = midiOutGetNumDevs(); i < n; ++i) {
        MIDIOUTCAPSA caps;
        if (midiOutGetDevCapsA(i, &caps, sizeof caps) == MMSYSERR_NOERROR)
            outs += folded(caps.szPname).find("zef usb") != std::string::npos;
    }
    return {ins, outs};
}

// A JACK client with one MIDI port each way, as a bridge (physical) or an application.
class JackPorts {
public:
    JackPorts(const std::string& capture, const std::string& playback, bool physical, const std::string& alias)
    {
        jack_status_t status;
        _client = jack_client_open(uniqueSeqName("bridge").c_str(), JackNoStartServer, &status);
        if (!_client) return;
        unsigned long flags = physical ? JackPortIsPhysical | JackPortIsTerminal : 0;
        jack_port_t* out = jack_port_register(_client, capture.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput | flags, 0);
        jack_port_t* in = jack_port_register(_client, playback.c_str(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput | flags, 0);
        if (!alias.empty() && out && in) {
            jack_port_set_alias(out, (alias + "/midi_capture_1").c_str());
            jack_port_set_alias(in, (alias + "/midi_playback_1").c_str());
        }
        jack_activate(_client);
    }
    ~JackPorts()
    {
        if (_client) jack_client_close(_client);
    }
    bool ok() const { return _client != nullptr; }

private:
    jack_client_t* _client = nullptr;
};

TEST_F(AlsaSeqTest, AControllerSeenThroughBothBackendsIsListedOnce)
{
    KX_NEED_SEQ_STAND_IN();
    struct Case {
        const char* what;
        bool sequencer;        // the device is a sequencer hardware port
        const char* capture;   // JACK port names
        const char* playback;
        bool physical;
        const char* alias;
        std::pair<int, int> expected;
    } cases[] = {
        {"a bridge that names the device in its alias", true, "capture_1", "playback_1", true, "alsa_pcm:Zef-USB",
         {1, 1}},
        {"a bridge that names the device in its port name", true, "Zef USB [20] (capture): Zef USB MIDI 1",
         "Zef USB [20] (playback): Zef USB MIDI 1", true, "", {1, 1}},
        {"a bridge whose device the sequencer does not list", false, "capture_1", "playback_1", true,
         "alsa_pcm:Zef-USB", {1, 1}},
        {"an application's own ports of that name", true, "Zef USB app out", "Zef USB app in", false, "", {2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int card = 0;
        if (c.sequencer) {
            card = standIn().addHardwareClient("Zef USB", "Zef USB MIDI 1", kSeqReadable | kSeqWritable, 4096, 0);
            ASSERT_GT(card, 0);
        }
        {
            JackPorts jack(c.capture, c.playback, c.physical, c.alias);
            ASSERT_TRUE(jack.ok());
            kxMidiRefreshPorts();
            EXPECT_EQ(productMatches(), c.expected);
            if (c.sequencer) {
                EXPECT_GE(findMidiInput("Zef USB MIDI 1"), 0);
                EXPECT_GE(findMidiOutput("Zef USB MIDI 1"), 0);
            }
        }
        if (card > 0) standIn().removeClient(card);
    }
    kxMidiRefreshPorts();
}

}  // namespace
