#include "controls.h"
#include "wide_text.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace vantoli::win32
{

namespace
{

struct PlatformControl
{
    const wchar_t* windowClass;
    DWORD style;
    DWORD extendedStyle;
};

// The lists are drawn by the window, so that a long path keeps its start and its last names in view
// and the browser shows its tree; they keep their strings, which the platform's readers take.
constexpr DWORD kOwnerDrawnList
    = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;

PlatformControl platformControl(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label:
        return {WC_STATICW, SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::TextBox:
        return {WC_EDITW, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE};
    case ControlKind::Button:
        return {WC_BUTTONW, BS_PUSHBUTTON | WS_TABSTOP, 0};
    case ControlKind::ListBox:
    case ControlKind::DirList:
        return {WC_LISTBOXW, kOwnerDrawnList, WS_EX_CLIENTEDGE};
    case ControlKind::ComboBox:
        return {WC_COMBOBOXW, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, 0};
    case ControlKind::DriveList:
        return {WC_COMBOBOXW, CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 0};
    case ControlKind::Frame:
        return {WC_BUTTONW, BS_GROUPBOX, 0};
    case ControlKind::Picture:
        // Statics and group boxes let clicks through to the window, which decides what a click hit.
        return {WC_STATICW, SS_BITMAP | SS_REALSIZECONTROL, 0};
    }
    return {WC_STATICW, 0, 0};
}

bool isComboBox(ControlKind kind)
{
    return kind == ControlKind::ComboBox || kind == ControlKind::DriveList;
}

// A combo box's window height is the closed box and its dropped list together.
constexpr int kDroppedRows = 8;

} // namespace

Font::Font(const FontSpec& wanted, int dpi)
{
    LOGFONTW font{};
    font.lfHeight = -static_cast<LONG>(std::lround(wanted.points * dpi / 72.0));
    font.lfWeight = wanted.bold ? FW_BOLD : FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfQuality = CLEARTYPE_QUALITY;
    const std::wstring family = Widen(wanted.family);
    family.copy(font.lfFaceName, std::min<std::size_t>(family.size(), LF_FACESIZE - 1));
    m_font = CreateFontIndirectW(&font);
}

Font::~Font()
{
    if (m_font != nullptr) {
        DeleteObject(m_font);
    }
}

Font::Font(Font&& other) noexcept
    : m_font(std::exchange(other.m_font, nullptr))
{ }

Font& Font::operator=(Font&& other) noexcept
{
    if (this != &other) {
        if (m_font != nullptr) {
            DeleteObject(m_font);
        }
        m_font = std::exchange(other.m_font, nullptr);
    }
    return *this;
}

std::vector<HWND> CreateControls(HWND parent, std::span<const ControlSpec> table, int firstId)
{
    std::vector<HWND> made;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const PlatformControl control = platformControl(table[i].kind);
        const std::wstring caption = Widen(table[i].caption);
        const auto id = static_cast<INT_PTR>(firstId) + static_cast<INT_PTR>(i);
        made.push_back(CreateWindowExW(control.extendedStyle, control.windowClass, caption.c_str(),
            WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | control.style, 0, 0, 0, 0, parent, reinterpret_cast<HMENU>(id),
            GetModuleHandleW(nullptr), nullptr));
    }
    // Where controls overlap, the one made first is drawn: the labels come after the controls, as
    // they were drawn beneath them, and a frame goes beneath what it holds.
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].kind == ControlKind::Frame) {
            SetWindowPos(made[i], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    }
    return made;
}

HWND ControlNamed(std::span<const ControlSpec> table, const std::vector<HWND>& controls, std::string_view name)
{
    const ControlSpec* entry = FindControl(table, name);
    if (entry == nullptr || controls.size() != table.size()) {
        return nullptr;
    }
    return controls[static_cast<std::size_t>(entry - table.data())];
}

void PlaceControl(HWND control, const ControlSpec& entry, std::span<const ControlSpec> table, int dpi, HFONT font)
{
    int left = TwipsToPixels(entry.place.left, dpi);
    int top = TwipsToPixels(entry.place.top, dpi);
    if (const ControlSpec* frame = entry.parent.empty() ? nullptr : FindControl(table, entry.parent)) {
        left += TwipsToPixels(frame->place.left, dpi);
        top += TwipsToPixels(frame->place.top, dpi);
    }
    const int width = TwipsToPixels(entry.place.width, dpi);
    const int height = TwipsToPixels(entry.place.height, dpi);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (!isComboBox(entry.kind)) {
        SetWindowPos(control, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        return;
    }
    const int rowHeight = RowHeight(font, dpi);
    if (entry.kind == ControlKind::DriveList) {
        SendMessageW(control, CB_SETITEMHEIGHT, 0, rowHeight);
    }
    SetWindowPos(control, nullptr, left, top, width, height + kDroppedRows * rowHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    // The closed height follows the selection field's, by an offset of the platform's: a few steps
    // find it (the system's own answer to the field's height is not always the height it was given).
    auto field = static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
    for (int step = 0; step < 4; ++step) {
        RECT closed{};
        GetWindowRect(control, &closed);
        const int correction = height - static_cast<int>(closed.bottom - closed.top);
        if (correction == 0 || field + correction <= 0) {
            break;
        }
        field += correction;
        SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), field);
    }
}

void SizeToText(HWND label, HFONT font)
{
    const int length = GetWindowTextLengthW(label);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(label, text.data(), length + 1)));
    HDC dc = GetDC(label);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    ReleaseDC(label, dc);
    SetWindowPos(label, nullptr, 0, 0, extent.cx, extent.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int RowHeight(HFONT font, int dpi)
{
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int icon = MulDiv(16, dpi, 96);
    return std::max(static_cast<int>(metrics.tmHeight), icon) + 2;
}

} // namespace vantoli::win32
