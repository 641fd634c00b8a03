/*
 * Lays out the render dialog in memory: two file rows, each with a caption, a sunken label and a
 * "..." button, above a large "Render" button.
 */
#include "app/windows/RenderOfflineTemplate.h"

#include <windows.h>

namespace korvex::samplerapp {

kx::DialogTemplate makeRenderOfflineTemplate()
{
    constexpr DWORD kLabel = SS_LEFT | WS_VISIBLE;
    constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE;
    // A static control without an id of its own.
    constexpr WORD kNoId = 0xFFFF;

    // WS_SYSMENU supplies the close box, whose WM_CLOSE ends the dialog; no button here does that.
    kx::DialogTemplate t(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 224, 154, L"Render Offline",
                         L"MS Shell Dlg", 8);
    // "Render" starts disabled to match the two choice flags, which start false;
    // updateRenderButton enables it later.
    t.control(KX_DLG_STATIC, L"MIDI file :", kNoId, 18, 36, 32, 8, kLabel)
        .control(KX_DLG_STATIC, L"No selection", kRenderMidiLabel, 52, 31, 143, 12, kLabel, WS_EX_CLIENTEDGE)
        .control(KX_DLG_STATIC, L"Audio file :", kNoId, 15, 51, 35, 8, kLabel)
        .control(KX_DLG_STATIC, L"No selection", kRenderAudioLabel, 52, 49, 143, 12, kLabel, WS_EX_CLIENTEDGE)
        .control(KX_DLG_BUTTON, L"...", kRenderChooseMidi, 200, 31, 17, 14, kButton)
        .control(KX_DLG_BUTTON, L"...", kRenderChooseAudio, 200, 47, 17, 14, kButton)
        .control(KX_DLG_BUTTON, L"Render", kRenderStart, 71, 78, 146, 70, kButton | WS_DISABLED);
    return t;
}

}  // namespace korvex::samplerapp
