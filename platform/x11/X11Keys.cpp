#include "x11/X11Keys.h"

#include <X11/keysym.h>

namespace korvex::win {

UINT virtualKeyOfKeysym(unsigned long ks, bool* extended)
{
    *extended = false;
    if (ks >= XK_a && ks <= XK_z) {
        return static_cast<UINT>('A' + (ks - XK_a));
    }
    if (ks >= XK_A && ks <= XK_Z) {
        return static_cast<UINT>('A' + (ks - XK_A));
    }
    if (ks >= XK_0 && ks <= XK_9) {
        return static_cast<UINT>('0' + (ks - XK_0));
    }
    if (ks >= XK_KP_0 && ks <= XK_KP_9) {
        return static_cast<UINT>(VK_NUMPAD0 + (ks - XK_KP_0));
    }
    if (ks >= XK_F1 && ks <= XK_F24) {
        return static_cast<UINT>(VK_F1 + (ks - XK_F1));
    }
    switch (ks) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return: return VK_RETURN;
    case XK_KP_Enter: *extended = true; return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Pause: return VK_PAUSE;
    case XK_Scroll_Lock: return VK_SCROLL;
    case XK_Print: *extended = true; return VK_SNAPSHOT;
    case XK_Home: *extended = true; return VK_HOME;
    case XK_Left: *extended = true; return VK_LEFT;
    case XK_Up: *extended = true; return VK_UP;
    case XK_Right: *extended = true; return VK_RIGHT;
    case XK_Down: *extended = true; return VK_DOWN;
    case XK_Prior: *extended = true; return VK_PRIOR;
    case XK_Next: *extended = true; return VK_NEXT;
    case XK_End: *extended = true; return VK_END;
    case XK_Insert: *extended = true; return VK_INSERT;
    case XK_Delete: *extended = true; return VK_DELETE;
    case XK_Menu: *extended = true; return VK_APPS;
    case XK_Num_Lock: *extended = true; return VK_NUMLOCK;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Separator: return VK_SEPARATOR;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: *extended = true; return VK_DIVIDE;
    case XK_KP_Home: return VK_HOME;
    case XK_KP_Left: return VK_LEFT;
    case XK_KP_Up: return VK_UP;
    case XK_KP_Right: return VK_RIGHT;
    case XK_KP_Down: return VK_DOWN;
    case XK_KP_Prior: return VK_PRIOR;
    case XK_KP_Next: return VK_NEXT;
    case XK_KP_End: return VK_END;
    case XK_KP_Insert: return VK_INSERT;
    case XK_KP_Delete: return VK_DELETE;
    case XK_Shift_L: return VK_SHIFT;
    case XK_Shift_R: *extended = true; return VK_SHIFT;
    case XK_Control_L: return VK_CONTROL;
    case XK_Control_R: *extended = true; return VK_CONTROL;
    case XK_Alt_L:
    case XK_Meta_L: return VK_MENU;
    case XK_Alt_R:
    case XK_Meta_R:
    case XK_ISO_Level3_Shift: *extended = true; return VK_MENU;
    case XK_Super_L: *extended = true; return VK_LWIN;
    case XK_Super_R: *extended = true; return VK_RWIN;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_semicolon: return VK_OEM_1;
    case XK_equal: return VK_OEM_PLUS;
    case XK_comma: return VK_OEM_COMMA;
    case XK_minus: return VK_OEM_MINUS;
    case XK_period: return VK_OEM_PERIOD;
    case XK_slash: return VK_OEM_2;
    case XK_grave: return VK_OEM_3;
    case XK_bracketleft: return VK_OEM_4;
    case XK_backslash: return VK_OEM_5;
    case XK_bracketright: return VK_OEM_6;
    case XK_apostrophe: return VK_OEM_7;
    default: return 0;
    }
}

WCHAR characterOfKeysym(unsigned long ks)
{
    if ((ks >= 0x20 && ks <= 0x7E) || (ks >= 0xA0 && ks <= 0xFF)) {
        return static_cast<WCHAR>(ks);
    }
    if ((ks & 0xFF000000ul) == 0x01000000ul) {
        // Key symbols of the Unicode range carry the code point.
        return static_cast<WCHAR>(ks & 0x00FFFFFFul);
    }
    if (ks >= XK_KP_0 && ks <= XK_KP_9) {
        return static_cast<WCHAR>(L'0' + (ks - XK_KP_0));
    }
    switch (ks) {
    case XK_BackSpace: return 8;
    case XK_Tab:
    case XK_ISO_Left_Tab: return L'\t';
    case XK_Return:
    case XK_KP_Enter: return L'\r';
    case XK_Escape: return 0x1B;
    case XK_KP_Multiply: return L'*';
    case XK_KP_Add: return L'+';
    case XK_KP_Subtract: return L'-';
    case XK_KP_Decimal: return L'.';
    case XK_KP_Divide: return L'/';
    case XK_KP_Space: return L' ';
    case XK_EuroSign: return 0x20AC;
    default: return 0;
    }
}

}  // namespace korvex::win
