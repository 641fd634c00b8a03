// The offline render dialog's template (116), built in memory, and the ids of its
// controls.
#pragma once

#include <kx/DialogTemplate.h>

namespace korvex::samplerapp {

enum RenderOfflineControlId {
    kRenderChooseMidi = 1008,
    kRenderChooseAudio = 1009,
    kRenderStart = 1010,
    kRenderMidiLabel = 1011,
    kRenderAudioLabel = 1012
};

// "Render Offline", 224 x 154 dialog units, "MS Shell Dlg" 8 point: the two captions, the
// two file labels, the two "..." buttons and the disabled "Render" button, in tab order.
kx::DialogTemplate makeRenderOfflineTemplate();

}  // namespace korvex::samplerapp
