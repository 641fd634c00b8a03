// The preferences dialog's template (106), built in memory, and the ids of its controls
// and of the two check lists that the dialog adds at run time.
#pragma once

#include <kx/DialogTemplate.h>

namespace korvex::samplerapp {

enum PrefsControlId {
    kPrefsAudioDevice = 1001,
    kPrefsStereoPair = 1002,
    kPrefsSampleRate = 1003,
    kPrefsBufferSize = 1004,
    kPrefsOk = 1005,
    kPrefsHostApi = 1006,
    kPrefsHostApiLabel = 1013,
    kPrefsAudioDeviceLabel = 1014,
    kPrefsStereoPairLabel = 1015,
    kPrefsSampleRateLabel = 1016,
    kPrefsBufferSizeLabel = 1017,
    kPrefsMidiInputs = 2200,
    kPrefsMidiOutputs = 2201
};

// "Preferences", 306 x 300 dialog units, "MS Sans Serif" 8 point: the labels, the five
// drop-down lists and the OK button, in tab order.
kx::DialogTemplate makePrefsTemplate();

}  // namespace korvex::samplerapp
