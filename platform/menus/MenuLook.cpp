#include "menus/MenuLook.h"

#include <algorithm>
#include <cwctype>
#include <string>

#include "controls/ControlLook.h"

namespace korvex::menus::look {

namespace cl = korvex::controls::look;

namespace {

constexpr int kBarPadding = 8;       // each side of a bar item's text
constexpr int kCheckColumn = 20;     // room for the check mark before the text
constexpr int kArrowColumn = 18;     // room for the submenu arrow after the text
constexpr int kAccelGap = 24;        // between the text and its accelerator
constexpr int kSeparatorHeight = 8;

// The text before and after a tab (the accelerator, drawn right-aligned).
void splitText(const std::wstring& s, std::wstring& label, std::wstring& accel)
{
    const size_t tab = s.find(L'\t');
    label = s.substr(0, tab);
    accel = tab == std::wstring::npos ? std::wstring() : s.substr(tab + 1);
}

int itemHeight(HDC dc)
{
    return std::max(cl::lineHeight(dc, cl::defaultFont()) + 6, 18);
}

// Width of a text as DrawText shows it ("&&" is one ampersand, "&x" underlines x).
int labelWidth(HDC dc, const std::wstring& label)
{
    RECT r{0, 0, 0, 0};
    HGDIOBJ old = SelectObject(dc, cl::defaultFont());
    DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    return r.right - r.left;
}

void drawCheck(HDC dc, const RECT& box, COLORREF color)
{
    // A tick of two strokes, centred in the check column.
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    HPEN pen = CreatePen(PS_SOLID, 2, color);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, cx - 4, cy, nullptr);
    LineTo(dc, cx - 1, cy + 3);
    LineTo(dc, cx + 4, cy - 3);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Room after a popup's texts: the arrow column when some item has a submenu, else half
// of it. The layout measures with it and the painting ends the texts there.
int textTail(const MenuSnapshot& menu)
{
    const bool anySub = std::any_of(menu.items.begin(), menu.items.end(),
                                    [](const MenuItem& it) { return it.submenu != nullptr; });
    return anySub ? kArrowColumn : kArrowColumn / 2;
}

}  // namespace

std::vector<RECT> layBar(HDC dc, const MenuSnapshot& menu, int width)
{
    std::vector<RECT> out;
    int x = 0;
    for (const MenuItem& it : menu.items) {
        int w = 0;
        if (it.separator()) {
            w = kBarPadding;
        } else {
            std::wstring label;
            std::wstring accel;
            splitText(it.text, label, accel);
            w = labelWidth(dc, label) + 2 * kBarPadding;
        }
        out.push_back(RECT{x, 0, std::min(x + w, std::max(x, width)), kBarHeight});
        x += w;
    }
    return out;
}

std::vector<RECT> layPopup(HDC dc, const MenuSnapshot& menu, SIZE& windowSize)
{
    std::vector<RECT> out;
    const int h = itemHeight(dc);
    int labels = 0;
    int accels = 0;
    for (const MenuItem& it : menu.items) {
        if (it.separator()) {
            continue;
        }
        std::wstring label;
        std::wstring accel;
        splitText(it.text, label, accel);
        labels = std::max(labels, labelWidth(dc, label));
        if (!accel.empty()) {
            accels = std::max(accels, labelWidth(dc, accel));
        }
    }
    const int inner = std::max(60, kCheckColumn + labels + (accels > 0 ? kAccelGap + accels : 0) +
                                        textTail(menu));
    int y = kPopupBorder;
    for (const MenuItem& it : menu.items) {
        const int ih = it.separator() ? kSeparatorHeight : h;
        out.push_back(RECT{kPopupBorder, y, kPopupBorder + inner, y + ih});
        y += ih;
    }
    windowSize.cx = inner + 2 * kPopupBorder;
    windowSize.cy = std::max(y + kPopupBorder, 2 * kPopupBorder + 4);
    return out;
}

void paintBar(HDC dc, const RECT& area, const MenuSnapshot& menu, const std::vector<RECT>& items, int hot)
{
    cl::fillSys(dc, area, COLOR_MENU);
    for (size_t i = 0; i < menu.items.size() && i < items.size(); ++i) {
        const MenuItem& it = menu.items[i];
        if (it.separator()) {
            continue;
        }
        RECT r = items[i];
        OffsetRect(&r, area.left, area.top);
        const bool isHot = static_cast<int>(i) == hot;
        if (isHot) {
            cl::fillSys(dc, r, COLOR_HIGHLIGHT);
        }
        std::wstring label;
        std::wstring accel;
        splitText(it.text, label, accel);
        const COLORREF color = it.grayed()  ? GetSysColor(COLOR_GRAYTEXT)
                               : isHot      ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                            : GetSysColor(COLOR_MENUTEXT);
        cl::text(dc, cl::defaultFont(), label, r, DT_SINGLELINE | DT_CENTER | DT_VCENTER, color);
    }
}

void paintPopup(HDC dc, SIZE size, const MenuSnapshot& menu, const std::vector<RECT>& items, int hot)
{
    RECT all{0, 0, size.cx, size.cy};
    cl::fillSys(dc, all, COLOR_MENU);
    const int tail = textTail(menu);
    RECT edge = all;
    DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    for (size_t i = 0; i < menu.items.size() && i < items.size(); ++i) {
        const MenuItem& it = menu.items[i];
        const RECT& r = items[i];
        if (it.separator()) {
            RECT line{r.left + 2, (r.top + r.bottom) / 2 - 1, r.right - 2, (r.top + r.bottom) / 2 + 1};
            DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
            continue;
        }
        const bool isHot = static_cast<int>(i) == hot;
        if (isHot) {
            cl::fillSys(dc, r, COLOR_HIGHLIGHT);
        }
        const COLORREF color = it.grayed()  ? GetSysColor(COLOR_GRAYTEXT)
                               : isHot      ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                            : GetSysColor(COLOR_MENUTEXT);
        if (it.state & MFS_CHECKED) {
            drawCheck(dc, RECT{r.left, r.top, r.left + kCheckColumn, r.bottom}, color);
        }
        std::wstring label;
        std::wstring accel;
        splitText(it.text, label, accel);
        const UINT fmt = DT_SINGLELINE | DT_VCENTER;
        RECT tr{r.left + kCheckColumn, r.top, r.right - tail, r.bottom};
        cl::text(dc, cl::defaultFont(), label, tr, fmt | DT_LEFT, color);
        if (!accel.empty()) {
            cl::text(dc, cl::defaultFont(), accel, tr, fmt | DT_RIGHT, color);
        }
        if (it.submenu != nullptr) {
            RECT ar{r.right - kArrowColumn, r.top, r.right - 4, r.bottom};
            cl::arrow(dc, ar, cl::Arrow::Right, !it.grayed());
        }
    }
}

int itemAt(const std::vector<RECT>& items, POINT pt)
{
    for (size_t i = 0; i < items.size(); ++i) {
        if (PtInRect(&items[i], pt)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

WCHAR mnemonicOf(const MenuItem& item)
{
    const std::wstring& s = item.text;
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        if (s[i] == L'&') {
            if (s[i + 1] == L'&') {
                ++i;
                continue;
            }
            return static_cast<WCHAR>(std::towlower(s[i + 1]));
        }
    }
    return 0;
}

}  // namespace korvex::menus::look
