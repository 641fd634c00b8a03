/*
 * Builds the preferences dialog in memory as five rows of a label and a drop-down list plus an OK
 * button; the lists start empty and are filled once the dialog runs.
 */
#include "app/windows/PrefsTemplate.h"

#include <windows.h>

namespace korvex::samplerapp {

kx::DialogTemplate makePrefsTemplate()
{
    constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
    constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
    constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;

    // Without WS_SYSMENU the caption has no close box, which leaves OK as the visible way out.
    kx::DialogTemplate t(WS_POPUP | WS_CAPTION | DS_CENTER | DS_SYSMODAL, 0, 0, 0, 306, 300, L"Preferences",
                         L"MS Sans Serif", 8);
    // Tab follows the order of these calls, so the API list, topmost at y 90, comes after OK. A
    // combo box's height includes its opened list: Buffer Size at y 194 reaches 274 of the 300
    // units.
    t.control(KX_DLG_STATIC, L"Audio Device", kPrefsAudioDeviceLabel, 53, 119, 44, 8, kLabel)
        .control(KX_DLG_COMBOBOX, L"", kPrefsAudioDevice, 117, 116, 124, 80, kList)
        .control(KX_DLG_STATIC, L"Stereo Pair", kPrefsStereoPairLabel, 53, 146, 36, 8, kLabel)
        .control(KX_DLG_COMBOBOX, L"", kPrefsStereoPair, 117, 142, 124, 80, kList)
        .control(KX_DLG_STATIC, L"Sample Rate", kPrefsSampleRateLabel, 53, 172, 42, 8, kLabel)
        .control(KX_DLG_COMBOBOX, L"", kPrefsSampleRate, 117, 168, 124, 80, kList)
        // 42 units wide, not 35: the platform's face is wider than the template's, and
        // the label would wrap to "Buffer" alone.
        .control(KX_DLG_STATIC, L"Buffer Size", kPrefsBufferSizeLabel, 53, 197, 42, 8, kLabel)
        .control(KX_DLG_COMBOBOX, L"", kPrefsBufferSize, 117, 194, 124, 80, kList)
        .control(KX_DLG_BUTTON, L"OK", kPrefsOk, 118, 250, 50, 14, kButton)
        .control(KX_DLG_STATIC, L"Audio Device API", kPrefsHostApiLabel, 53, 93, 57, 8, kLabel)
        .control(KX_DLG_COMBOBOX, L"", kPrefsHostApi, 118, 90, 123, 67, kList);
    return t;
}

}  // namespace korvex::samplerapp
