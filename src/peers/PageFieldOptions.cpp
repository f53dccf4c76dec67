/*
 * Keeps one table that ties each page option to its bit, property number, name and accessors, so
 * that the peers using it agree on them.
 */
#include "peers/PageFieldOptions.h"

#include "fields/FieldFlags.h"
#include "fields/PageField.h"

namespace TheTovrik {

const std::array<PageFieldOption, 6>& PageFieldOptions() {
    // Lambdas without captures convert to the plain function pointers of the struct. Switches are
    // read as 0 or 1, and a non-zero number sets them, so 5 turns word wrap on. The array size is
    // part of the declared return type and must change along with the entries.
    static const std::array<PageFieldOption, 6> options = {{
        {FieldFlags::F_CUSTOM1, 22, "Maximum Columns", [](const PageField& f) { return f.GetMaximumColumns(); },
         [](PageField& f, int v) { f.SetMaximumColumns(v); }},
        {FieldFlags::F_CUSTOM2, 44, "Maximum Rows", [](const PageField& f) { return f.GetMaximumRows(); },
         [](PageField& f, int v) { f.SetMaximumRows(v); }},
        {FieldFlags::F_FORECOLOR, 16, "Scroll Buttons Enabled",
         [](const PageField& f) { return static_cast<int>(f.GetScrollButtonsEnabled()); },
         [](PageField& f, int v) { f.SetScrollButtonsEnabled(v != 0); }},
        {FieldFlags::F_BACKCOLOR, 17, "Word Wrap Enabled",
         [](const PageField& f) { return static_cast<int>(f.GetWordWrapEnabled()); },
         [](PageField& f, int v) { f.SetWordWrapEnabled(v != 0); }},
        {FieldFlags::F_FONTTYPE, 13, "Buffered Rows", [](const PageField& f) { return f.GetBufferedRows(); },
         [](PageField& f, int v) { f.SetBufferedRows(v); }},
        {FieldFlags::F_JUSTIFY, 5, "Hide Hyperlinks",
         [](const PageField& f) { return static_cast<int>(f.GetHideHyperlinks()); },
         [](PageField& f, int v) { f.SetHideHyperlinks(v != 0); }},
    }};
    return options;
}

// The first match wins, so the bits in the table must stay distinct. The pointer leads into the
// static table and is not the caller's to free.
const PageFieldOption* FindPageFieldOption(int bit) {
    for (const PageFieldOption& option : PageFieldOptions())
        if (option.bit == bit)
            return &option;
    return nullptr;
}

} // namespace TheTovrik
