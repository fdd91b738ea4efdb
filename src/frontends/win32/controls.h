#pragma once

#include "app/control_tables.h"

#include <windows.h>

#include <span>
#include <string_view>
#include <vector>

namespace vantoli::win32
{

// A font made for one dpi, deleted with its owner.
class Font
{
public:
    Font() = default;
    Font(const FontSpec& wanted, int dpi);
    ~Font();
    Font(Font&& other) noexcept;
    Font& operator=(Font&& other) noexcept;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    HFONT handle() const { return m_font; }

private:
    HFONT m_font = nullptr;
};

// Makes the controls of a table as the platform's own controls of their kinds, with control ids from
// `firstId` on in table order; a frame's controls are made as the frame's siblings, since a group box
// passes no notification on. Placed by PlaceControl.
std::vector<HWND> CreateControls(HWND parent, std::span<const ControlSpec> table, int firstId);

// The control that CreateControls made into `controls` for the table's entry `name`; null for a name
// the table does not hold, and before the controls are made.
HWND ControlNamed(std::span<const ControlSpec> table, const std::vector<HWND>& controls, std::string_view name);

// Puts the control at its table place, scaled to `dpi`, with `font`: a frame's controls at the
// frame's place plus their own. A combo box keeps its closed height at the table's, with room for its
// list below.
void PlaceControl(HWND control, const ControlSpec& entry, std::span<const ControlSpec> table, int dpi, HFONT font);

// Makes a label as large as its text on one line in `font`, its top-left corner where it was.
void SizeToText(HWND label, HFONT font);

// The height of one row of an owner-drawn list or combo box in `font`, room for a small icon included.
int RowHeight(HFONT font, int dpi);

} // namespace vantoli::win32
